#pragma once

#include "historico.h"

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QString>
#include <QStringList>

namespace stock {

// The reports of the history tab without a window: the rows of each report
// (the history filters as bound conditions), the layouts they fill and the
// code the layouts run when they start.

// The title the production and loss report shows ("RELATÓRIO DE PRODUÇÃO",
// "RELATÓRIO DE PERDA" or empty): set by its buttons before the report and
// emptied after it.
QString& TITULO_RELATORIO_MOTIVO();
inline const QString TITULO_PRODUCAO = QStringLiteral("RELATÓRIO DE PRODUÇÃO");
inline const QString TITULO_PERDA = QStringLiteral("RELATÓRIO DE PERDA");

// "Rel. Detalhado": the loss report's rows when the filters tick "Perda",
// otherwise one row per item of the matching operations (operations whose
// operator is not registered left out).
core::Registros ConsultaRelatorioDetalhado(const FiltrosHistorico& filtros);
// "Rel. Resumido": with "Perda" the quantity lost per product, otherwise one
// row per operation with its note total, by supplier.
core::Registros ConsultaRelatorioResumido(const FiltrosHistorico& filtros);
// "Rel. Espelho Nota": every item of the matching operations with its note's
// totals, by supplier, issue date, note and item.
core::Registros ConsultaEspelhoNota(const FiltrosHistorico& filtros);
// The layout each of the three opens for these filters.
QString LayoutDetalhado(const FiltrosHistorico& filtros);
QString LayoutResumido(const FiltrosHistorico& filtros);

// "Rel. Simples" groups the production or loss report by sector and product,
// "Rel. Produção" by product alone.
enum class AgrupamentoMotivo { SetorEProduto, Produto };
struct ConsultaMotivo {
    core::Registros linhas;
    // The dates of the last complete range, in the header's start and end fields.
    QString inicio = QStringLiteral("00/00/0000");
    QString fim = QStringLiteral("00/00/0000");
};
// Lines of the production (producao) or loss report: per product, the items'
// quantity, cost and sale value summed; the issue, validity and operation
// ranges in that order and the reason; only the marked operations when any id
// is given; at most 30000 lines, newest first, without an operation range.
ConsultaMotivo ConsultaRelatorioMotivo(const FiltrosHistorico& filtros, bool producao, AgrupamentoMotivo agrupamento,
                                       const QStringList& marcadas);
constexpr int LIMITE_LINHAS_MOTIVO = 30000;
// The footer summary of that report: one line per sector and unit over the same
// ranges (neither the reason nor the marks narrow it), each ended by CR LF.
QString ResumoRodapeMotivo(const FiltrosHistorico& filtros, bool producao);

// A layout of the area filled with the rows and today's date, with its start
// code: the footer's issue text with the date and time of platform::agora()
// and, for the production and loss report, its title.
reports::Relatorio PreparaRelatorioAcerto(const QString& layout, core::Registros linhas);
// The footer summary into the production and loss report, one printed line each.
void PoeResumoMotivo(reports::Relatorio& relatorio, const QString& resumo);

} // namespace stock
