#pragma once

#include "ferramenta.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace schema {

// The declared primary key of a table: the names of its "+PRI" columns in the
// lines of REG_TAB.TXT (table name compared with its letter case), in file
// order, joined by ","; empty when none.
QString ChavePrimariaDeclarada(const QStringList& linhasRegistro, const QString& tabela);
// The declared indexes of a table, in file order: each "+MUL" column alone, each
// "+MUL(...)" as its columns joined by "," (its line's column first).
QStringList IndicesDeclarados(const QStringList& linhasRegistro, const QString& tabela);

// A table's keys as the server holds them.
struct EstadoChaves {
    bool existe = false;
    bool temChavePrimaria = false;
    QStringList indices;   // the other indexes, by name
    QHash<QString, QStringList> colunas;   // the columns of each of them, in index order
};
// One query on CONEXAO_SCHEMA: every table of the schema, or only the one named;
// keys are the upper-cased table names.
QHash<QString, EstadoChaves> leEstadoChaves(core::Conexao& cxSchema, const QString& esquema,
                                            const QString& tabela = {});

// The statements that make the table's primary key exactly the declared one (left
// alone when none is declared), drop every other index and add each declared
// index (its columns joined by ","); none for a table that does not exist.
QStringList ComandosRecriaChavesIndices(const QString& tabela, const QString& chaveDeclarada,
                                        const QStringList& indicesDeclarados, const EstadoChaves& estado);

// Rebuilds the keys and indexes of one table on CONEXAO_GERAL; the server's state
// is read on CONEXAO_SCHEMA unless given. Refused statements go to falhas; the
// panel's report names every index dropped, with its columns.
void RecriaChavesIndices(const QString& tabela, const QStringList& linhasRegistro, QList<Falha>& falhas,
                         Painel* painel = nullptr, const EstadoChaves* estado = nullptr);

// The button "Recriar Chaves/Índices": every registered table (declaracoes: the
// program's when empty).
void RecriaChavesIndicesDaBase(Painel& painel, const QStringList& declaracoes = {});

} // namespace schema
