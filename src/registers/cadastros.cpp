#include "cadastros.h"

#include "frmagenda.h"

#include "core/formularios.h"

namespace registers {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmAgenda"), [](QWidget* parent) { return new FrmAgenda(parent); });
}

} // namespace registers
