#include "cadastros.h"

#include "frmorcamento.h"

#include "widgets/formularios.h"

namespace sales {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("frmOrcamento"), [](QWidget* parent) { return new frmOrcamento(parent); });
}

} // namespace sales
