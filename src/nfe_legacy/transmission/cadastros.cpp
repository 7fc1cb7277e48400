/*
 * Plugs the transmission side into the rest of the program: the entry window gets its transmission
 * object, the form registry gets a factory under each name, and the correction-letter hook gets a
 * function that draws the letter and reports a failure.
 */
#include "cadastros.h"

#include "cartacorrecaonotafisc.h"
#include "etiquetastransp.h"
#include "frmclientesparanota.h"
#include "emailnotafisc.h"
#include "frmdadosregistro.h"
#include "ladonotafisc.h"

#include "platform/interaction.h"
#include "widgets/formularios.h"

namespace nfe_legacy::transmission {

void registraFormularios()
{
    // The unique_ptr hands ownership of the object to the entry side; nothing here keeps a pointer
    // to it.
    nfe_legacy::entry::instalaLadoTransmissaoNotaFisc(std::make_unique<LadoTransmissaoLegado>());
    core::registraFormulario(QStringLiteral("frmDadosRegistro"),
                             [](QWidget* parent) { return new frmDadosRegistro(parent); });
    core::registraFormulario(QStringLiteral("FRMCLIENTESPARANOTA"),
                             [](QWidget* parent) { return new FRMCLIENTESPARANOTA(parent); });
    core::registraFormulario(QStringLiteral("frmEtiq_Trans"), [](QWidget* parent) { return new frmEtiq_Trans(parent); });
    // The correction letter of either NF-e window is drawn on this path's layout.
    nfe::transmission::defineExibeCartaCorrecao([](const nfe::transmission::DadosCCe& carta) {
        // An empty text means the letter came out, so a box appears just for a failure.
        const QString erro = GeraCartaCorrecao(carta);
        if (!erro.isEmpty())
            platform::aviso(nullptr, erro, platform::Icon::Critical, QStringLiteral("Atenção"));
    });
    core::registraFormulario(QStringLiteral("email"), [](QWidget* parent) { return new FrmEmailNotaFisc(parent); });
}

} // namespace nfe_legacy::transmission
