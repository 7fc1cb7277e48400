#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace helpdesk {

// The state text of a call's printout: "ABERTA", "FECHADO", "CANCELADO".
QString SituacaoImpressa(const QString& situacao);

// Prints one call of a firm without asking: with its product lines on
// ACTVCHAMADOCOMPRODUTO, without them on ACTVCHAMADO, as a modal preview. A
// call that is gone prints nothing and says nothing. With tipoComSubtipo the
// occurrence shows "type / sub-type" when the call has a sub-type.
void ImprimeChamadoSemPerguntar(QWidget* pai, const QString& empresa, qlonglong codigo, bool tipoComSubtipo = false);

// "Imprimir" of the advanced printing: the listed calls of the firm, those
// with product lines first on ACTVCHAMADOCOMPRODUTO, then the others on
// ACTVCHAMADO, each run a modal preview whose status and forecast captions
// come from its first row. A number listed twice prints once. False (and
// nothing more is printed) as soon as a run finds no call of the firm.
bool ImprimeChamadosEmSequencia(QWidget* pai, const QString& empresa, const QList<qlonglong>& codigos);

} // namespace helpdesk
