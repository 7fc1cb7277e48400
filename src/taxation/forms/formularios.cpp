#include "formularios.h"

#include "cargastributacao.h"
#include "frmcadastrotributacao.h"

#include "core/formularios.h"

namespace taxation {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmCadastroTributacao"),
                             [](QWidget* parent) { return new FrmCadastroTributacao(parent); });
    shell::instalaCargasReferencia(&cargasTributacao());
}

} // namespace taxation
