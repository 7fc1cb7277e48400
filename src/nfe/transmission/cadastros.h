#pragma once

namespace nfe::transmission {

// Installs the transmission side of the NF-e window (its tab "TRANSMISSÃO DE
// NOTAS" and the frame "Outros :") and registers the NF-e report window
// and the manual note correction.
void registraFormularios();

} // namespace nfe::transmission
