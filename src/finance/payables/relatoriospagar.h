#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QString>

class QWidget;

namespace finance::payables {

// The printouts of the payables window, each layout with its hooks (detail
// rows on alternating light grey and white, the computed fields and totals).

// The forecast's copied bills (LinhasDaImpressaoPrevisao), with its heading,
// today's date and the firm line.
reports::Relatorio RelatorioPrevisao(core::Registros linhas, const QString& titulo, const QString& empresa);
// The bills paid in a month (the paid month view's rows).
reports::Relatorio RelatorioContasPagas(core::Registros linhas);

// The summary by plan code and description of the open bills due, or the paid
// bills paid, within a period, of one firm ("" every firm).
core::Registros ConsultaResumoPagar(bool pagas, const QDate& inicio, const QDate& fim, const QString& empresa);
reports::Relatorio RelatorioResumoPagar(core::Registros linhas, bool pagas, const QString& inicio, const QString& fim);

// The printed cheques (PORTADOR, VALOR, CIDADE, EMISSAO, PREDATADO).
reports::Relatorio RelatorioCheques(core::Registros linhas);

// "Deseja exportar este relatório para o excel?" and, on Yes, the report's
// pages as <program folder>/<layout>.xlsx; the file written, or empty.
QString PerguntaExportacaoPagar(QWidget* pai, reports::Relatorio& relatorio);

} // namespace finance::payables
