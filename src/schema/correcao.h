#pragma once

#include "ferramenta.h"

#include <QString>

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

// Whether the schema's table has a primary key (CONEXAO_SCHEMA).
bool TemChavePrimaria(const QString& tabela);

// The button "Criar Tabelas/Campos": acts on the (table, column) pairs that
// ERRO_TAB.TXT names, with the types and flags of the declarations (the
// program's when empty); lines that name nothing declared are skipped.
void CriaTabelasCampos(Painel& painel, const QStringList& declaracoes = {});

} // namespace schema
