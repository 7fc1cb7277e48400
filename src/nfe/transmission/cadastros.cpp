#include "cadastros.h"

#include "abatransmissao.h"
#include "frmacertanfe.h"
#include "frmrelatnfe.h"

namespace nfe::transmission {

void registraFormularios()
{
    instalaLadoTransmissao();
    registraFrmRelatNFE();
    registraFrmAcertaNFe();
}

} // namespace nfe::transmission
