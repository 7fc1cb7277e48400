#include "ligacao.h"

#include "schema/acoesmanutencao.h"
#include "schema/larguras.h"
#include "schema/reparo.h"
#include "shell/direitos.h"
#include "shell/inicio.h"

namespace programa {

void LigaPrograma()
{
    schema::instalaLarguras();
    shell::registraFormularios();
    schema::registraRotinasManutencao();
    schema::registraFormularios(schema::acoesManutencao());
    shell::instalaPortaoDeAcesso();
    shell::ligaGanchosPrincipal();
}

} // namespace programa
