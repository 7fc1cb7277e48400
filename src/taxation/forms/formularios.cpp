#include "formularios.h"

#include "frmcadastrotributacao.h"

#include "core/formularios.h"
#include "cargastributacao.h"

namespace taxation {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmCadastroTributacao"),
                             [](QWidget* parent) { return new FrmCadastroTributacao(parent); });
    shell::instalaCargasReferencia(&cargasTributacao());
}

} // namespace taxation
