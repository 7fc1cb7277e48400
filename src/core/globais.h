#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace core {

// Result globals: helpers that answer through them leave their result here and
// the caller reads it right after the call, before any other writer runs.
QString& TEXTO_FILTRADO();        // digit-only and letter-only filters
QVariant& TEXTO_AUXILIAR();       // boleto filter; shared scratch of other areas too
QStringList& PARTES_TEXTO();      // parts of the last split; cell 1 is PARTES_TEXTO()[0]
int& QTD_PARTES();
QString& VENCIMENTO_PARCELA();    // due date of MontaDataVencimento, dd/mm/yyyy

// Record pickers and date prompts.
QStringList& COLUNAS_VALOR_PESQUISA();   // advanced search: first entry's column shown with 2 decimals
QString& PESQUISA_INICIAL();             // what a detailed search returns when nothing is picked
QVariant& DATA_CALENDARIO();             // calendar dialog: start day, then the picked day (dd/mm/yyyy)
QString& DATA_ESCOLHIDA();               // calendar dialog: the picked day; empty when none

// The business-unit letter the payables form chose last; empty until it does.
QString& LOJA_ATUAL();

// True while the receivables window's lists are loaded, so that its activation
// does not load them again; the windows that change receivables elsewhere (the
// report, the bank-file imports) set it when they close.
bool& RECEBER_CARREGADO();

// Cell n (from 1) of the last split; empty outside 1..QTD_PARTES.
QString ParteTexto(int n);

// Every result global back to its empty start (tests).
void reiniciaGlobais();

} // namespace core
