#pragma once

#include "manutencao.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace schema {

// "REPAIR TABLE " and every registered table once, in registry order, separated by ",".
QString ComandoReparo(const QList<Tabela>& tabelas);

// What the server answered for one table that it could not repair.
struct FalhaReparo {
    QString tabela;
    QString texto;
};

// Repairs every registered table as the server's administrator on the configured
// database (through the client program, whose answer the ODBC driver cannot read),
// reads the server's answer per table and says whether the base was repaired or
// which tables failed. A failure to connect or to run the statement raises core::Erro.
QList<FalhaReparo> ReparaTabelas(const PainelManutencao& painel = {}, QWidget* parent = nullptr);

// RegistraTabelas, then ReparaTabelas. Runs with or without the tool window; an
// error is shown, not raised.
void ReparaBaseDados(const PainelManutencao& painel = {}, QWidget* parent = nullptr);

// Registers the maintenance routines reached by name (ReparaBaseDados, run by
// the login's repair word).
void registraRotinasManutencao();

} // namespace schema
