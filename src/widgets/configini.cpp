#include "configini.h"

#include "formularios.h"

#include <QObject>

namespace core {

void abreFrmConfigIni(QWidget* parent)
{
    abreFormularioModal(QStringLiteral("FrmConfigIni"), QObject::tr("Configuração do Arquivo INI"), parent);
}

namespace {
// Loading the widgets layer lets the reader open the editor.
const bool g_definido = (defineAbreFrmConfigIni(abreFrmConfigIni), true);
} // namespace

} // namespace core
