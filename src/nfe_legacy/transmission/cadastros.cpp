#include "cadastros.h"

namespace nfe_legacy::transmission {

// The window's transmission side still does nothing: the lists come with it.
void registraFormularios() {}

} // namespace nfe_legacy::transmission
