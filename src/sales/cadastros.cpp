/*
 * Ties form names to factories that build each form on request with the parent they are given.
 */
#include "cadastros.h"

#include "frmconsultaorcamento.h"
#include "frmorcamento.h"
#include "frmpedidosonline.h"
#include "frmpedonlineconf.h"

#include "widgets/formularios.h"

namespace sales {

void registraFormularios()
{
    // The key must match the name callers open the form by: the double click in
    // FrmConsultaOrcamento asks for "frmOrcamento".
    core::registraFormulario(QStringLiteral("frmOrcamento"), [](QWidget* parent) { return new frmOrcamento(parent); });
    core::registraFormulario(QStringLiteral("FrmConsultaOrcamento"),
                             [](QWidget* parent) { return new FrmConsultaOrcamento(parent); });
    core::registraFormulario(QStringLiteral("FrmPedidosOnline"), [](QWidget* parent) { return new FrmPedidosOnline(parent); });
    core::registraFormulario(QStringLiteral("FrmPedOnLineConf"), [](QWidget* parent) { return new FrmPedOnLineConf(parent); });
}

} // namespace sales
