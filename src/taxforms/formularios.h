#pragma once

namespace taxation {

// Registers the tax forms in the form registry and installs what the main window
// and the settings form ask of this area.
void registraFormularios();

} // namespace taxation
