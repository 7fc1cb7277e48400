#pragma once

namespace stock {

// Registers the stock entry window in the form registry.
void registraFormularios();

} // namespace stock
