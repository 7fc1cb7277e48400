/*
 * Registers the six windows of electronic invoice entry by name, each with a function that builds
 * it. registraFormularios has to run before one of them is asked for by name.
 */
#include "cadastros.h"

#include "frmnotafiscaleletronica.h"
#include "frmcodigoanp.h"
#include "frmenderecosnfe.h"
#include "frmreferencianfe.h"
#include "frmreferencianfeprodutor.h"
#include "frmseriearmamento.h"

#include "widgets/formularios.h"

namespace nfe::entry {

void registraFormularios()
{
    // Nothing is built here: each function creates a new window when called, and Qt deletes it
    // with its parent if it has one. The text is the key for finding the window, so renaming a
    // class does not require changing it, but changing the text affects every place that asks for
    // it.
    core::registraFormulario(QStringLiteral("FrmNotaFiscalEletronica"),
                             [](QWidget* parent) { return new FrmNotaFiscalEletronica(parent); });
    core::registraFormulario(QStringLiteral("frmSerieArmamento"),
                             [](QWidget* parent) { return new frmSerieArmamento(parent); });
    core::registraFormulario(QStringLiteral("frmCodigoANP"), [](QWidget* parent) { return new frmCodigoANP(parent); });
    core::registraFormulario(QStringLiteral("frmEnderecosNFe"),
                             [](QWidget* parent) { return new frmEnderecosNFe(parent); });
    core::registraFormulario(QStringLiteral("frmReferenciaNFe"),
                             [](QWidget* parent) { return new frmReferenciaNFe(parent); });
    core::registraFormulario(QStringLiteral("frmReferenciaNFeProdutor"),
                             [](QWidget* parent) { return new frmReferenciaNFeProdutor(parent); });
}

} // namespace nfe::entry
