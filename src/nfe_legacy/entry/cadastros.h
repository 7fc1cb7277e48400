#pragma once

namespace nfe_legacy::entry {

// Registers the older NF-e window in the form registry.
void registraFormularios();

} // namespace nfe_legacy::entry
