#include "cadastros.h"

#include "frmcontasreceber.h"

#include "widgets/formularios.h"

namespace finance::receivables {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("frmContasReceber"),
                             [](QWidget* parent) { return new frmContasReceber(parent); });
}

} // namespace finance::receivables
