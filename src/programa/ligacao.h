#pragma once

namespace programa {

// Everything the program installs before its first window: the forms of every
// area in the form registry, the maintenance routines, the rights gate and the
// main window's hooks. main() calls it, and so do the tests that drive forms, so
// both run the same wiring.
void LigaPrograma();

} // namespace programa
