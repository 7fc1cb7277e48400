#pragma once

#include "ferramenta.h"

#include <QString>
#include <QStringList>

namespace schema {

// What the server holds for one declared column when its statement is built.
struct EstadoCampo {
    bool tabelaExiste = false;
    bool colunaExiste = false;
    bool temChavePrimaria = false;   // asked only when an auto-increment column is changed
};

// The statement that creates the table with this column, changes the column to
// its declared type or adds it; empty for a type of no known class.
// autoIncremento: the column is numbered by the server.
QString ComandoCriaCorrigeCampo(const QString& tabela, const Coluna& coluna, bool autoIncremento,
                                const EstadoCampo& estado);

// The stored values of a present column that its change to a numeric type
// would alter (round, cut to a whole number or overflow): how many, and a few
// of them as the server shows them. Nothing for a change to another class.
struct ValoresAlterados {
    qint64 quantidade = 0;
    QStringList exemplos;
};
ValoresAlterados ValoresQueMudariam(core::Conexao& cx, const QString& tabela, const Coluna& coluna);
// The condition, on the expression x, that a value changes when stored as this
// numeric type; empty for a type that keeps every value of x.
QString CondicaoValorMuda(const QString& tipo, const QString& x);

// Whether the schema's table has a primary key (CONEXAO_SCHEMA).
bool TemChavePrimaria(const QString& tabela);

// The button "Criar Tabelas/Campos": acts on the (table, column) pairs that
// ERRO_TAB.TXT names, with the types and flags of the declarations (the
// program's when empty); lines that name nothing declared are skipped.
void CriaTabelasCampos(Painel& painel, const QStringList& declaracoes = {});

} // namespace schema
