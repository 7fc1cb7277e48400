/*
 * Makes the slip windows available by name and connects customer saves to the geocoding of this
 * module. Each registration pairs a name with a function that builds the window for a given
 * parent, so registering creates no window by itself. The names are plain text the compiler cannot
 * check: a name changed here must also change wherever a window is asked for by it.
 * AtualizaLatitudeLongitudeCliente is handed over as a callback that receives the customer's code,
 * so registration must run before a save can reach it.
 */
#include "cadastros.h"

#include "frmboletos.h"
#include "frmconfiguraboleto.h"
#include "frmconfservidorboleto.h"
#include "frmcontroleboletos.h"
#include "frmemissaonfse.h"
#include "frmemissaoboletos.h"
#include "frmimport.h"
#include "modlocalizacaows.h"

#include "registers/frmcadcli.h"

#include "widgets/formularios.h"

namespace finance::slips {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmControleBoletos"),
                             [](QWidget* parent) { return new FrmControleBoletos(parent); });
    core::registraFormulario(QStringLiteral("FrmBoletos"), [](QWidget* parent) { return new FrmBoletos(parent); });
    core::registraFormulario(QStringLiteral("Boletos_php"), [](QWidget* parent) { return new Boletos_php(parent); });
    core::registraFormulario(QStringLiteral("Boletos_php2"), [](QWidget* parent) { return new Boletos_php2(parent); });
    core::registraFormulario(QStringLiteral("FrmEmissaoNFSE"),
                             [](QWidget* parent) { return new FrmEmissaoNFSE(parent); });
    core::registraFormulario(QStringLiteral("Frmimport"), [](QWidget* parent) { return new Frmimport(parent); });
    core::registraFormulario(QStringLiteral("FrmConfiguraBoleto"),
                             [](QWidget* parent) { return new FrmConfiguraBoleto(parent); });
    core::registraFormulario(QStringLiteral("FrmConfServidorBoleto"),
                             [](QWidget* parent) { return new FrmConfServidorBoleto(parent); });
    // The customer register asks for the customer's position after every save.
    registers::instalaGeocodificacaoCliente([](const QString& codigo) { AtualizaLatitudeLongitudeCliente(codigo); });
}

} // namespace finance::slips
