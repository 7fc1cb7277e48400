#include "cadastros.h"

#include "frmacertoestoque.h"

#include "widgets/formularios.h"

namespace stock {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmAcertoEstoque"),
                             [](QWidget* parent) { return new FrmAcertoEstoque(parent); });
}

} // namespace stock
