#pragma once

#include <QString>
#include <QStringList>

namespace finance::receivables {

// The items of the receivables window's lists, read as each filler reads them.

// Firms by name: EMP_COD " - " EMP_NOM.
QStringList ItensEmpresas();
// Money accounts, highest code first: code in five, " - ", description, " - ",
// type, " - Agência:", agency, " /  Conta:", account.
QStringList ItensContasRecebimento();
// The cheque accounts as document types: "Cheque -" code in five, " - ",
// description, " AGENCIA ", agency, " CONTA ", account.
QStringList ItensChequesTipoDocumento();
// The document types of the launch, in the order the box lists them.
QStringList ItensTipoDocumento();
// Customers by name: code in five, " - ", CLINOM.
QStringList ItensCredores();
// Descriptions not of payables, by text: DSC_COD " - " DSC_DSC.
QStringList ItensDescricoes();

// The report window's lists. Active customers with receivables, by name: code
// right-aligned in five with the filling blanks written "_", " - ", CLINOM.
QStringList ItensClientesComReceber();
// The money accounts of one store, highest code first: code right-aligned in
// three, " - ", description, " - ", type, " - Agência:", agency, " /  Conta:",
// account.
QStringList ItensContasDaLoja(const QString& loja);
// Cost centres by description: CCUSTO_COD " - " CCUSTO_DSC.
QStringList ItensCentrosCusto();

// Every installment without an issue date gets its launch date as issue date.
void AcertaDatasEntrada();

// The number column as the lists show it: its digits only when whole.
QString CodigoNumerico(const QVariant& valor);

} // namespace finance::receivables
