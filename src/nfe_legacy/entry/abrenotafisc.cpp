/*
 * Builds the note window by its registered name, loads it, lets the caller fill it and then blocks
 * until it closes.
 */
#include "abrenotafisc.h"

#include "frmnotafisc.h"

#include "platform/interaction.h"
#include "widgets/formularios.h"

#include <memory>

namespace nfe_legacy::entry {

bool AbreNotaFiscPorOutroFormulario(QWidget* parent, const std::function<void(FrmNotaFisc&)>& prepara)
{
    std::unique_ptr<QDialog> dialogo(
        core::criaFormulario(QStringLiteral("FrmNotaFisc"), QStringLiteral("NOTA FISCAL ELETRONICA"), parent));
    auto* form = qobject_cast<FrmNotaFisc*>(dialogo.get());
    // A null dialog and one of another class both end here, before prepara runs.
    if (!form)
        return false;
    form->abreSemPortao();
    if (prepara)
        prepara(*form);
    platform::interaction().runModal(form);
    return true;
}

} // namespace nfe_legacy::entry
