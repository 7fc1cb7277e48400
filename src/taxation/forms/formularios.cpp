#include "formularios.h"

namespace taxation {

void registraFormularios()
{
}

} // namespace taxation
