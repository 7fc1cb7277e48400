/*
 * Ties the helpdesk windows to the rest of the program by name. Each form is entered in the core
 * registry as a text key with a small factory, so a window can be created from its key alone. The
 * same call fills the main window's hook for the idle technician notice, so it must run before a
 * key is looked up or that hook is needed.
 */
#include "cadastros.h"

#include "contachamados.h"
#include "frmavaliacao.h"
#include "frmcadsistemas.h"
#include "frmchamadorapido.h"
#include "frmajuda.h"
#include "frmchamados.h"
#include "frmrelvendas.h"
#include "ocioso.h"

#include "shell/mdicadastros.h"

#include "widgets/formularios.h"

namespace helpdesk {

void registraFormularios()
{
    // The keys repeat the class names letter for letter, mixed case included, but they are plain
    // text: renaming a class leaves its key as it was.
    core::registraFormulario(QStringLiteral("FRMCHAMADOS"), [](QWidget* parent) { return new FRMCHAMADOS(parent); });
    core::registraFormulario(QStringLiteral("frmrelvendas"), [](QWidget* parent) { return new frmrelvendas(parent); });
    core::registraFormulario(QStringLiteral("frmCadSistemas"), [](QWidget* parent) { return new frmCadSistemas(parent); });
    core::registraFormulario(QStringLiteral("frmCadModulos"), [](QWidget* parent) { return new frmCadModulos(parent); });
    core::registraFormulario(QStringLiteral("FrmAjuda"), [](QWidget* parent) { return new FrmAjuda(parent); });
    core::registraFormulario(QStringLiteral("FrmChamadoRapido"),
                             [](QWidget* parent) { return new FrmChamadoRapido(parent); });
    core::registraFormulario(QStringLiteral("FrmAvaliacao"), [](QWidget* parent) { return new FrmAvaliacao(parent); });
    core::registraFormulario(QStringLiteral("frmContaChamados"),
                             [](QWidget* parent) { return new frmContaChamados(parent); });
    core::registraFormulario(QStringLiteral("FRMVERIFICACHAMADOS"),
                             [](QWidget* parent) { return new FRMVERIFICACHAMADOS(parent); });
    // The main window's 10-second timer.
    shell::ganchosPrincipal().AvisaTecnicoOcioso = [] { AvisaTecnicoOcioso(); };
}

} // namespace helpdesk
