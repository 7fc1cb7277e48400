#include "cadastros.h"

#include "frmnotafisc.h"

#include "widgets/formularios.h"

namespace nfe_legacy::entry {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmNotaFisc"), [](QWidget* parent) { return new FrmNotaFisc(parent); });
}

} // namespace nfe_legacy::entry
