#include "cadastros.h"

#include "frmagenda.h"
#include "frmcadfunc.h"

#include "core/formularios.h"

namespace registers {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmAgenda"), [](QWidget* parent) { return new FrmAgenda(parent); });
    core::registraFormulario(QStringLiteral("FrmCadFunc"), [](QWidget* parent) { return new FrmCadFunc(parent); });
}

} // namespace registers
