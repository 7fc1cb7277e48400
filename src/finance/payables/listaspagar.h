#pragma once

#include <QString>
#include <QStringList>

namespace finance::payables {

// The items of the payables window's lists, read as each filler reads them.

// Standard descriptions not of receivables, by text: the code right-aligned in
// three, " - ", the text.
QStringList ItensDescricoesPagar();
// The bills' descriptions without their leading code (the text after the
// first " - ", or the whole text), each once, in text order.
QStringList ItensDescricoesPlano();
// Suppliers by trade name: the code with zeros to three digits, " - ", the
// trade name (for the launch); and the trade names alone (for the forecast).
struct CredoresPagar {
    QStringList lancamento;
    QStringList previsao;
};
CredoresPagar ItensCredoresPagar();
// The document types of a launch, in the order the box lists them.
QStringList ItensTipoDocumentoPagar();
// Money accounts, highest code first: code right-aligned in three, " - ",
// description, " - ", type, " - Agência:", agency, " /  Conta:", account.
QStringList ItensFormasPagamento();
// The entry of one money account as ItensFormasPagamento writes it; "" when
// no account has that code.
QString ItemFormaPagamento(const QString& codigo);
// Cost centres by description: code " - " description.
QStringList ItensCentrosCusto();
// The description of a cost centre, "" when no centre has that code.
QString DescricaoCentroCusto(const QString& codigo);

// A code as the lists show it: right-aligned in three, or with zeros to three.
QString CodigoEmTres(const QString& codigo);
QString CodigoComZeros(const QString& codigo);
// The text of a box before its first " - ", trimmed (the whole text when it
// has none).
QString CodigoDoItem(const QString& texto);

} // namespace finance::payables
