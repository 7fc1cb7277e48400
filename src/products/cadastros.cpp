/*
 * Ties three form names to factories; registering creates no window, as each form is built with
 * the given parent only when its factory runs.
 */
#include "cadastros.h"

#include "frmprodutos.h"
#include "frmatualizacaoprecos.h"
#include "frmetiq.h"

#include "widgets/formularios.h"

namespace products {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmProdutos"), [](QWidget* parent) { return new FrmProdutos(parent); });
    // Spelled with a small "f", like the dialog's own objectName.
    core::registraFormulario(QStringLiteral("frmAtualizacaoPrecos"),
                             [](QWidget* parent) { return new FrmAtualizacaoPrecos(parent); });
    core::registraFormulario(QStringLiteral("FrmEtiq"), [](QWidget* parent) { return new FrmEtiq(parent); });
}

} // namespace products
