#include "ligacao.h"

#include "core/faltaesquema.h"
#include "platform/fim.h"

#include "schema/acoesmanutencao.h"
#include "schema/reparo.h"
#include "shell/direitos.h"
#include "shell/inicio.h"

namespace programa {

void LigaPrograma()
{
    shell::registraFormularios();
    schema::registraRotinasManutencao();
    schema::registraFormularios(schema::acoesManutencao());
    shell::instalaPortaoDeAcesso();
    shell::ligaGanchosPrincipal();
    // A form that meets a column or table the database lacks closes; the program goes on.
    platform::setTratadorErroEvento(core::TrataFaltaNoEsquema);
}

} // namespace programa
