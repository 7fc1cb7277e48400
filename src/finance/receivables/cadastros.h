#pragma once

namespace finance::receivables {

// Registers the receivables windows in the form registry.
void registraFormularios();

} // namespace finance::receivables
