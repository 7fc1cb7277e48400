#include "cadastros.h"

#include "frmcadcontas.h"
#include "frmcaddesccont.h"
#include "frmcontas.h"
#include "frmgrupocontaspagar.h"

#include "widgets/formularios.h"

namespace finance::payables {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmContas"), [](QWidget* parent) { return new FrmContas(parent); });
    core::registraFormulario(QStringLiteral("FrmCadContas"), [](QWidget* parent) { return new FrmCadContas(parent); });
    core::registraFormulario(QStringLiteral("FrmCadDescCont"),
                             [](QWidget* parent) { return new FrmCadDescCont(parent); });
    core::registraFormulario(QStringLiteral("FRMGRUPOCONTASPAGAR"),
                             [](QWidget* parent) { return new FRMGRUPOCONTASPAGAR(parent); });
}

} // namespace finance::payables
