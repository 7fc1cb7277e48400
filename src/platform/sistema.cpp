#include "sistema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace platform {
namespace {
QString g_nome;
QString g_exe;
int g_erroHost = 0;
}

int nomeHostSockets(QString& nome)
{
    if (g_erroHost)
        return g_erroHost;
    char buf[256] = {};
#ifdef Q_OS_WIN
    if (gethostname(buf, sizeof(buf)) != 0)
        return WSAGetLastError();
#else
    if (gethostname(buf, sizeof(buf) - 1) != 0)
        return errno;
#endif
    nome = QString::fromLocal8Bit(buf);
    return 0;
}

void simulaErroHost(int erro) { g_erroHost = erro; }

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
