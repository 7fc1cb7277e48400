#pragma once

namespace nfe::entry {

// Registers the NF-e window in the form registry.
void registraFormularios();

} // namespace nfe::entry
