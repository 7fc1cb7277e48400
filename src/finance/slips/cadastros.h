#pragma once

namespace finance::slips {

// Registers the slip windows in the form registry.
void registraFormularios();

} // namespace finance::slips
