#include "cadastros.h"

#include "frmcontas.h"

#include "widgets/formularios.h"

namespace finance::payables {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmContas"), [](QWidget* parent) { return new FrmContas(parent); });
}

} // namespace finance::payables
