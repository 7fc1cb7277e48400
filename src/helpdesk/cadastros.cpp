#include "cadastros.h"

#include "frmcadsistemas.h"
#include "frmajuda.h"
#include "frmchamados.h"
#include "frmrelvendas.h"

#include "widgets/formularios.h"

namespace helpdesk {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FRMCHAMADOS"), [](QWidget* parent) { return new FRMCHAMADOS(parent); });
    core::registraFormulario(QStringLiteral("frmrelvendas"), [](QWidget* parent) { return new frmrelvendas(parent); });
    core::registraFormulario(QStringLiteral("frmCadSistemas"), [](QWidget* parent) { return new frmCadSistemas(parent); });
    core::registraFormulario(QStringLiteral("frmCadModulos"), [](QWidget* parent) { return new frmCadModulos(parent); });
    core::registraFormulario(QStringLiteral("FrmAjuda"), [](QWidget* parent) { return new FrmAjuda(parent); });
}

} // namespace helpdesk
