/*
 * Fills the form registry with the windows of this area and adds two customer routines that open
 * no registered form. Nothing is built here: each entry pairs a text key with a lambda that runs
 * when the registry calls it. LigaPrograma runs this before the first window, so a form left out
 * here is not in the registry when the program starts.
 */
#include "cadastros.h"

#include "frmagenda.h"
#include "frmcadforn.h"
#include "frmcadtransp.h"
#include "frmcadfunc.h"
#include "frmcadcentrocusto.h"
#include "frmcadformpag.h"
#include "frmcadcli.h"
#include "frmteladicional.h"
#include "frmfolhapag.h"
#include "frmadvetencia.h"
#include "frmcadclicomplemento.h"
#include "frmcontatosclientes.h"
#include "mapaclientes.h"
#include "exportaclientes.h"

#include "widgets/formularios.h"

#include <QApplication>

namespace registers {

void registraFormularios()
{
    // In each entry the key is the class name exactly as spelled, small first letters included
    // (frmcadtransp, frmCadCentroCusto). Keep the two alike when adding or renaming a form.
    core::registraFormulario(QStringLiteral("FrmAgenda"), [](QWidget* parent) { return new FrmAgenda(parent); });
    core::registraFormulario(QStringLiteral("FrmCadForn"), [](QWidget* parent) { return new FrmCadForn(parent); });
    core::registraFormulario(QStringLiteral("frmcadtransp"), [](QWidget* parent) { return new frmcadtransp(parent); });
    core::registraFormulario(QStringLiteral("FrmCadFunc"), [](QWidget* parent) { return new FrmCadFunc(parent); });
    core::registraFormulario(QStringLiteral("FrmCadFormPag"), [](QWidget* parent) { return new FrmCadFormPag(parent); });
    core::registraFormulario(QStringLiteral("frmCadCentroCusto"),
                             [](QWidget* parent) { return new frmCadCentroCusto(parent); });
    core::registraFormulario(QStringLiteral("FrmCadCli"), [](QWidget* parent) { return new FrmCadCli(parent); });
    core::registraFormulario(QStringLiteral("FrmTelAdicional"),
                             [](QWidget* parent) { return new FrmTelAdicional(parent); });
    core::registraFormulario(QStringLiteral("FrmFolhaPag"), [](QWidget* parent) { return new FrmFolhaPag(parent); });
    core::registraFormulario(QStringLiteral("FrmAdvetencia"), [](QWidget* parent) { return new FrmAdvetencia(parent); });
    core::registraFormulario(QStringLiteral("FrmCadCliComplemento"),
                             [](QWidget* parent) { return new FrmCadCliComplemento(parent); });
    core::registraFormulario(QStringLiteral("frmcontatosclientes"),
                             [](QWidget* parent) { return new frmcontatosclientes(parent); });
    // These keys join a form's name and a control's name. The active window is asked for inside
    // the lambda, when the routine runs, because at registration there is no window yet to act as
    // parent.
    core::registraRotina(QStringLiteral("FrmCadCli.cmdMapa"), [] { GeraMapaClientes(QApplication::activeWindow()); });
    core::registraRotina(QStringLiteral("FrmCadCli.cmdRelExact"),
                         [] { GeraPlanilhaClientesCRM(QApplication::activeWindow()); });
}

} // namespace registers
