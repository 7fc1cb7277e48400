#pragma once

namespace products {

// Registers the forms of the products area in the form registry.
void registraFormularios();

} // namespace products
