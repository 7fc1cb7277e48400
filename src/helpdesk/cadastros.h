#pragma once

namespace helpdesk {

// Registers the helpdesk forms in the form registry.
void registraFormularios();

} // namespace helpdesk
