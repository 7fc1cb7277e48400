/*
 * Puts the factories of the two windows in the form registry under the names they are asked for
 * by, then installs the entry points, so it must run before either is used.
 */
#include "cadastros.h"

#include "entradasnotafisc.h"
#include "frmdeclaracaoimportacao.h"
#include "frmnotafisc.h"

#include "widgets/formularios.h"

namespace nfe_legacy::entry {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmNotaFisc"), [](QWidget* parent) { return new FrmNotaFisc(parent); });
    core::registraFormulario(QStringLiteral("frmDeclaracaoImportacao"),
                             [](QWidget* parent) { return new frmDeclaracaoImportacao(parent); });
    instalaEntradasNotaFisc();
}

} // namespace nfe_legacy::entry
