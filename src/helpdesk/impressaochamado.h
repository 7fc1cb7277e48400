#pragma once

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

} // namespace helpdesk
