/*
 * Registers the module's three forms by name, each with a function that builds it for a given
 * parent, and hands the tax reference loads to the shell.
 */
#include "formularios.h"

#include "cargastributacao.h"
#include "frmcadastrocategoria.h"
#include "frmcadastrotributacao.h"
#include "frmtribsat.h"

#include "core/formularios.h"

namespace taxation {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmCadastroTributacao"),
                             [](QWidget* parent) { return new FrmCadastroTributacao(parent); });
    // Passes a pointer, so the object behind cargasTributacao() must outlive the shell's use of
    // it.
    shell::instalaCargasReferencia(&cargasTributacao());
    core::registraFormulario(QStringLiteral("FrmCadastroCategoria"),
                             [](QWidget* parent) { return new FrmCadastroCategoria(parent); });
    core::registraFormulario(QStringLiteral("frmTribSAT"), [](QWidget* parent) { return new frmTribSAT(parent); });
}

} // namespace taxation
