#pragma once

#include <QStringList>

namespace core {
class Grade;
}
namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// The transmitted list's "Visualizar" and "Etiq. Transp." buttons, put on the
// window's transmission tab.
void MontaBotoesDanfeEtiquetas(nfe_legacy::entry::FrmNotaFisc& form);

// "Visualizar": the one marked transmitted note as the DANFE-shaped preview
// without fiscal value ACTVVISUALIZADANFE, shown modally; nothing is written.
void VisualizaDanfeNotaFisc(nfe_legacy::entry::FrmNotaFisc& form);

// The rows of a notes grid whose "SELEC" cell is "X" (rows 1 to the one before
// the empty last row).
QList<int> LinhasMarcadasNotaFisc(const core::Grade* grade);

} // namespace nfe_legacy::transmission
