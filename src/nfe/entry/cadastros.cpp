#include "cadastros.h"

#include "frmnotafiscaleletronica.h"

#include "core/formularios.h"

namespace nfe::entry {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmNotaFiscalEletronica"),
                             [](QWidget* parent) { return new FrmNotaFiscalEletronica(parent); });
}

} // namespace nfe::entry
