#include "cadastros.h"

#include "ladonotafisc.h"

namespace nfe_legacy::transmission {

void registraFormularios()
{
    nfe_legacy::entry::instalaLadoTransmissaoNotaFisc(std::make_unique<LadoTransmissaoLegado>());
}

} // namespace nfe_legacy::transmission
