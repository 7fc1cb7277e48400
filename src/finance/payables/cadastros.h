#pragma once

namespace finance::payables {

// Registers the payables windows in the form registry.
void registraFormularios();

} // namespace finance::payables
