#include "cadastros.h"

#include "frmchamados.h"
#include "frmrelvendas.h"

#include "widgets/formularios.h"

namespace helpdesk {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FRMCHAMADOS"), [](QWidget* parent) { return new FRMCHAMADOS(parent); });
    core::registraFormulario(QStringLiteral("frmrelvendas"), [](QWidget* parent) { return new frmrelvendas(parent); });
}

} // namespace helpdesk
