#include "formularios.h"

#include "cargastributacao.h"

namespace taxation {

void registraFormularios()
{
    shell::instalaCargasReferencia(&cargasTributacao());
}

} // namespace taxation
