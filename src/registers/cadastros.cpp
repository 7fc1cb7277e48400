#include "cadastros.h"

#include "frmagenda.h"
#include "frmcadcentrocusto.h"
#include "frmcadformpag.h"

#include "core/formularios.h"

namespace registers {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmAgenda"), [](QWidget* parent) { return new FrmAgenda(parent); });
    core::registraFormulario(QStringLiteral("FrmCadFormPag"), [](QWidget* parent) { return new FrmCadFormPag(parent); });
    core::registraFormulario(QStringLiteral("frmCadCentroCusto"),
                             [](QWidget* parent) { return new frmCadCentroCusto(parent); });
}

} // namespace registers
