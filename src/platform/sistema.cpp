#include "sistema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace platform {
namespace {
QString g_nome;
QString g_exe;
}

QString nomeComputadorSistema()
{
    QString n = g_nome.isEmpty() ? QSysInfo::machineHostName() : g_nome;
    const int nul = n.indexOf(QChar(0));
    if (nul >= 0)
        n.truncate(nul);
    return n.left(255);
}

void setNomeComputador(const QString& name) { g_nome = name; }

QString nomeExecutavel()
{
    if (!g_exe.isEmpty())
        return g_exe;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setNomeExecutavel(const QString& name) { g_exe = name; }

} // namespace platform
