#include "cadastros.h"

#include "abatransmissao.h"
#include "frmrelatnfe.h"

namespace nfe::transmission {

void registraFormularios()
{
    instalaLadoTransmissao();
    registraFrmRelatNFE();
}

} // namespace nfe::transmission
