#pragma once

namespace nfe_legacy::transmission {

// Installs the transmission side of the older NF-e window and registers its forms.
void registraFormularios();

} // namespace nfe_legacy::transmission
