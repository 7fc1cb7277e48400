/*
 * Ties the text names of the receivables forms to small functions that create them, so that a form
 * can be opened by name without its caller including its header.
 */
#include "cadastros.h"

#include "frmcobranca.h"
#include "frmcontcorret.h"
#include "frmmov.h"
#include "frmcontasreceber.h"
#include "frmrel_contasrec.h"
#include "frmverificanotas.h"

#include "widgets/formularios.h"

namespace finance::receivables {

// Nothing is built here: each function runs when its form is asked for and makes a new one with
// the given parent.
void registraFormularios()
{
    core::registraFormulario(QStringLiteral("frmContasReceber"),
                             [](QWidget* parent) { return new frmContasReceber(parent); });
    core::registraFormulario(QStringLiteral("FrmRel_ContasRec"),
                             [](QWidget* parent) { return new FrmRel_ContasRec(parent); });
    // The registered name has a cedilla while the class does not, so callers must use the accented
    // text.
    core::registraFormulario(QStringLiteral("FrmCobrança"), [](QWidget* parent) { return new FrmCobranca(parent); });
    core::registraFormulario(QStringLiteral("FrmContCorret"),
                             [](QWidget* parent) { return new FrmContCorret(parent); });
    core::registraFormulario(QStringLiteral("FrmMov"), [](QWidget* parent) { return new FrmMov(parent); });
    core::registraFormulario(QStringLiteral("frmVerificaNotas"),
                             [](QWidget* parent) { return new frmVerificaNotas(parent); });
}

} // namespace finance::receivables
