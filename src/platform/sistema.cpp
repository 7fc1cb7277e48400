#include "sistema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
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

#ifdef Q_OS_WIN
// Winsock must be started before any of its calls; once for the whole program
// (it stays started until the process ends). 0, or the error number.
int iniciaWinsock()
{
    static const int erro = [] {
        WSADATA dados;
        return WSAStartup(MAKEWORD(2, 2), &dados);
    }();
    return erro;
}
#endif
}

int nomeHostSockets(QString& nome)
{
    if (g_erroHost)
        return g_erroHost;
    char buf[256] = {};
#ifdef Q_OS_WIN
    if (const int erro = iniciaWinsock())
        return erro;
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

bool enderecoServidorValido(const QString& endereco)
{
    // Labels of letters, digits, "_" and "-" (never first or last), dot-separated;
    // IPv4 addresses are names of this form. IPv6: hex digits, ":" and ".".
    static const QRegularExpression nome(QStringLiteral(
        "^(?=.{1,253}$)[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?"
        "(?:\\.[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?)*$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f]*:[0-9A-Fa-f:.]*:[0-9A-Fa-f.]*$"));
    return nome.match(endereco).hasMatch() || (endereco.size() <= 45 && ipv6.match(endereco).hasMatch());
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
