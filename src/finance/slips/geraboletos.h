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

// The slip issue windows' write of a receivable's slip (firm 2 in BOLETO,
// firm 1 in BOLETO2): a new slip "U", an existing one refreshed (amounts and
// due date, payer, address and dates kept) and put in the print queue ("N");
// instrucoes2 when the message is not empty; the receivable's COR_DOCUMENTO
// its COR_ID in 13 digits. One transaction.
enum class EscritaBoleto { NaoEncontrado, Inserido, Atualizado };
struct EmissaoConta {
    QString codigoEmpresa;
    QString separadorSacado;   // between the customer's code and name in sacado
    QString instrucoes;
};
EscritaBoleto EmiteBoletoDaConta(const EmissaoConta& emissao, qlonglong numero);

// The waste-collection slips (firm 2, BOLETO) of the receivables of
// collection customers whose COR_LOG holds the collection date (dd/mm/yy at
// characters 21 to 28) and whose COR_OBS is empty: amount less the service
// tax withheld plus freight, the quantities' instruction text, the slip
// written or refreshed, COR_DOCUMENTO set. One transaction; the slips written.
int GeraBoletosGerador(const QDate& dataColeta);
// The instruction text of a collection slip (quantities with three decimals,
// the receivable's value with two, decimal comma and thousands dots).
QString InstrucaoBoletoGerador(const core::Decimal& coletado, const core::Decimal& limite, const core::Decimal& peso,
                               const core::Decimal& valorConta);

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
