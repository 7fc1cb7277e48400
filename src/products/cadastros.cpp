#include "cadastros.h"

#include "frmprodutos.h"

#include "core/formularios.h"

namespace products {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmProdutos"), [](QWidget* parent) { return new FrmProdutos(parent); });
}

} // namespace products
