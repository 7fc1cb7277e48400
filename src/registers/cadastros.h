#pragma once

namespace registers {

// Registers the forms of the registers area in the form registry.
void registraFormularios();

} // namespace registers
