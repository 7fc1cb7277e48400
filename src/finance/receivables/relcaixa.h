#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

namespace finance::receivables {

// The cash book's printouts.

// A day of cash lines (ITCX_DT, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALSAI,
// ITCX_VALENT, ITCX_SALDO): each line shows its exit or its entry (its entry
// when both are zero); the sums, the result and the balance only while the
// cash book shows a month.
reports::Relatorio RelatorioAnaliticoCaixa(core::Registros linhas, const QDate& hoje);
// "C:\" + the computer name in capitals keeping only digits, A-Z and "Ç" + " "
// + the moment as "YYYY-MM-DD HH-MM-SS" + ".xls", as a local path.
QString ArquivoAnaliticoCaixa(const QString& computador, const QDateTime& agora);
// The analytic report's export offer on close (always asked); the file
// written, or "".
QString OfereceExportacaoAnalitico(QWidget* pai, reports::Relatorio& relatorio);

// The cash flow of the print table's rows (IMC_DATA, IMC_MOTIVO,
// IMC_DESCRICAO, IMC_TIPO, IMC_VALOR, IMC_SALDO) with the header texts and the
// eight totals (already formatted), in the order of their captions.
struct CabecalhoMovimentoCaixa {
    QString emissao, inicio, final, conta;
};
reports::Relatorio RelatorioMovimentoCaixa(core::Registros linhas, const CabecalhoMovimentoCaixa& cabecalho,
                                           const QStringList& totais);

} // namespace finance::receivables
