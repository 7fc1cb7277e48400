#pragma once

#include "reports/engine/relatorio.h"

namespace finance::receivables {

// The receipt layout (ActiveRECIBO); the caller gives it a row set with the
// fields ID, DESCR, OBS, PAG, PAGO, PARCELA, PAGA and RECEBE (the payables
// give their own) and shows it.
reports::Relatorio RelatorioRecibo();

} // namespace finance::receivables
