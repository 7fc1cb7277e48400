/*
 * Links the name of each payables window to a function that builds it, so that code holding only
 * the name can open the window through the registry.
 */
#include "cadastros.h"

#include "frmcadcontas.h"
#include "frmcaddesccont.h"
#include "frmcadtabula.h"
#include "frmcontas.h"
#include "frmgrupocontaspagar.h"
#include "frmpreenchercheques.h"

#include "widgets/formularios.h"

namespace finance::payables {

// Nothing is built here: each lambda creates a new window with the given parent when it is called.
// The names are lookup keys, so they must match the text used to open the window, including its
// letter case.
void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmContas"), [](QWidget* parent) { return new FrmContas(parent); });
    core::registraFormulario(QStringLiteral("FrmCadContas"), [](QWidget* parent) { return new FrmCadContas(parent); });
    core::registraFormulario(QStringLiteral("FrmCadDescCont"),
                             [](QWidget* parent) { return new FrmCadDescCont(parent); });
    core::registraFormulario(QStringLiteral("FRMGRUPOCONTASPAGAR"),
                             [](QWidget* parent) { return new FRMGRUPOCONTASPAGAR(parent); });
    core::registraFormulario(QStringLiteral("FrmCadTabula"), [](QWidget* parent) { return new FrmCadTabula(parent); });
    core::registraFormulario(QStringLiteral("FrmPreencherCheques"),
                             [](QWidget* parent) { return new FrmPreencherCheques(parent); });
}

} // namespace finance::payables
