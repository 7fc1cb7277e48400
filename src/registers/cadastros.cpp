#include "cadastros.h"

#include "frmagenda.h"
#include "frmcadcli.h"
#include "frmteladicional.h"

#include "core/formularios.h"

namespace registers {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmAgenda"), [](QWidget* parent) { return new FrmAgenda(parent); });
    core::registraFormulario(QStringLiteral("FrmCadCli"), [](QWidget* parent) { return new FrmCadCli(parent); });
    core::registraFormulario(QStringLiteral("FrmTelAdicional"),
                             [](QWidget* parent) { return new FrmTelAdicional(parent); });
}

} // namespace registers
