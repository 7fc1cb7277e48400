#include "cadastros.h"

#include "etiquetastransp.h"
#include "frmclientesparanota.h"
#include "frmdadosregistro.h"
#include "ladonotafisc.h"

#include "widgets/formularios.h"

namespace nfe_legacy::transmission {

void registraFormularios()
{
    nfe_legacy::entry::instalaLadoTransmissaoNotaFisc(std::make_unique<LadoTransmissaoLegado>());
    core::registraFormulario(QStringLiteral("frmDadosRegistro"),
                             [](QWidget* parent) { return new frmDadosRegistro(parent); });
    core::registraFormulario(QStringLiteral("FRMCLIENTESPARANOTA"),
                             [](QWidget* parent) { return new FRMCLIENTESPARANOTA(parent); });
    core::registraFormulario(QStringLiteral("frmEtiq_Trans"), [](QWidget* parent) { return new frmEtiq_Trans(parent); });
}

} // namespace nfe_legacy::transmission
