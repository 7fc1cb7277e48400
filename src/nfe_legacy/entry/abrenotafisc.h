#pragma once

#include <functional>

class QWidget;

namespace nfe_legacy::entry {

class FrmNotaFisc;

// The older NF-e window as other forms open it: created through the form
// registry, loaded (without the gate: the caller's own right brought the
// operator here), handed to prepara (which loads an issuer and a quote or a
// call into it) and shown modally. False when the window could not be made.
bool AbreNotaFiscPorOutroFormulario(QWidget* parent, const std::function<void(FrmNotaFisc&)>& prepara);

} // namespace nfe_legacy::entry
