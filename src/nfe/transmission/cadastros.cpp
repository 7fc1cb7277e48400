/*
 * Single entry point that installs the transmission side, then registers the report, correction
 * and FrmInutilizacao windows.
 */
#include "cadastros.h"

#include "abatransmissao.h"
#include "frmacertanfe.h"
#include "frminutilizacao.h"
#include "frmrelatnfe.h"

namespace nfe::transmission {

void registraFormularios()
{
    instalaLadoTransmissao();
    registraFrmRelatNFE();
    registraFrmAcertaNFe();
    registraFrmInutilizacao();
}

} // namespace nfe::transmission
