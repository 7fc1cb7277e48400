#include "cadastros.h"

#include "abatransmissao.h"
#include "frminutilizacao.h"
#include "frmrelatnfe.h"

namespace nfe::transmission {

void registraFormularios()
{
    instalaLadoTransmissao();
    registraFrmRelatNFE();
    registraFrmInutilizacao();
}

} // namespace nfe::transmission
