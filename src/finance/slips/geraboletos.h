#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QString>

namespace finance::slips {

// The amounts of a slip: the amount itself, a fine of 2 % and an interest of
// 0.067 % a day of it, each rounded to two decimals (half away from zero).
struct ValoresBoleto {
    core::Decimal valor, taxa, juros;
};
ValoresBoleto CalculaValoresBoleto(const core::Decimal& valor);

// Makes the slip of the firm's receivable numbered so (a whole number), or
// refreshes its amounts and due date when it exists; the receivable's
// COR_DOCUMENTO becomes its COR_ID in 13 digits and the slip ends "U". All in
// one transaction. False (nothing written) when there is no such receivable of
// the firm with an active customer, or the number is no whole number.
bool GeraBoletoDaConta(const QString& codigoEmpresa, const QString& numero);

// Whether firm 1 has slips waiting to be printed (BOLETO2 with confirmado "N").
bool ExistemBoletosNaFila();

struct ResultadoMensal {
    int gerados = 0;
    int jaFaturados = 0;   // customers skipped: a firm-1 receivable of that month exists
};
// The monthly run of firm 1 for the month of the date: for every active
// customer billed by slip with a monthly amount (CLILIMITE not null nor 0), in
// name order, a receivable due on the 20th and its slip in BOLETO2; a customer
// who already has a firm-1 receivable "MENSALIDADE REF. <due date>" is skipped.
// The slip's id_pedido and the receivable's COR_DOCUMENTO are the COR_ID the
// database gave it. One transaction: a failure leaves nothing.
ResultadoMensal GeraBoletosMes(const QDate& data);

} // namespace finance::slips
