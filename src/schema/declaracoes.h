#pragma once

#include "registro.h"

#include <QList>
#include <QStringList>

namespace schema {

// The program's declarations of every table and column, in registry order.
// The first group holds the tables of the original layout; the second the
// tables and columns the screens use beyond them (further tables after the
// last table of the first group, further columns at the end of their table),
// and columns of the first group declared again with the index the program
// adds to them (the terminal columns of the crash copy, and the columns the
// searches and the note lists read by), in their place.
struct Declaracoes {
    QStringList base;
    QStringList adicionais;
    QStringList todas() const { return base + adicionais; }
};
const Declaracoes& declaracoesDoPrograma();

// The declared tables with their columns, as the registry orders them.
QList<Tabela> tabelasDasLinhas(const QStringList& linhas);
const QList<Tabela>& tabelasDeclaradas();

// Registers the program's declarations in the program's registry and writes REG_TAB.TXT.
void RegistraTabelas(const PainelRegistro& painel = {});

} // namespace schema
