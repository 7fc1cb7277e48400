#pragma once

namespace sales {

// Registers the quote and order forms in the form registry.
void registraFormularios();

} // namespace sales
