#include "cadastros.h"

#include "frmchamados.h"

#include "widgets/formularios.h"

namespace helpdesk {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FRMCHAMADOS"), [](QWidget* parent) { return new FRMCHAMADOS(parent); });
}

} // namespace helpdesk
