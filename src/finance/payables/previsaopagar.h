#pragma once

#include "core/registros.h"

#include <QDate>
#include <QString>

namespace core {
class Conexao;
}

namespace finance::payables {

// The filters of a forecast run as the forecast tab holds them.
struct FiltroPrevisao {
    bool pagas = false;     // paid bills by payment date; else open ones by due date
    QDate inicio;
    QDate fim;
    QString empresa;        // firm code; "" every firm
    QString credor;         // the supplier's trade name contains it
    QString conta;          // money account code; "" any (paid mode only)
    QString descricao;      // the bill's description contains it
    QString centro;         // cost centre code
    QString mes;            // the month box, MM/YY: where the plan's projection starts
};

// A forecast run of one workstation: its rows of CONTAS_TMP emptied, the chosen
// bills copied in and, in open mode, the plan's monthly bills of the period
// not yet in CONTAS added with the status 'M'; one transaction, the rows in
// one insert. Other workstations' rows are left alone.
void PreparaPrevisao(core::Conexao& cx, const FiltroPrevisao& filtro, const QString& terminal);
// The workstation's copied bills (not the projected ones), with the creditor
// as CREDOR (code " - " trade name): latest due first for the grid; oldest due
// first, with the parcel as PARC, for the print.
core::Registros LinhasDaPrevisao(core::Conexao& cx, const QString& terminal);
core::Registros LinhasDaImpressaoPrevisao(core::Conexao& cx, const QString& terminal);

} // namespace finance::payables
