#include "caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {
QString g_raiz;
QString g_pastaPrograma;
}

QString raizDrives()
{
    if (!g_raiz.isEmpty())
        return g_raiz;
    const QString env = qEnvironmentVariable("KORVANTO_DRIVES");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/korvanto/drives";
}

void setRaizDrives(const QString& folder) { g_raiz = folder; }

QString caminho(const QString& windowsPath)
{
#ifdef Q_OS_WIN
    return windowsPath;
#else
    QString p = windowsPath;
    p.replace('\\', '/');
    if (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) {
        const QString drive = p.left(1).toLower();
        QString rest = p.mid(2);
        if (!rest.startsWith('/'))
            rest.prepend('/');
        if (rest == "/")
            return raizDrives() + "/" + drive;
        return raizDrives() + "/" + drive + rest;
    }
    return p;
#endif
}

QString nomeBaseSeguro(const QString& name)
{
    QString base = name;
    base.replace('\\', '/');
    base = base.section('/', -1);
    if (base.size() >= 2 && base[1] == ':')
        base = base.mid(2);
    QString out;
    for (QChar c : base) {
        if (c.unicode() < 32 || QStringLiteral("<>:\"|?*").contains(c))
            continue;
        out += c;
    }
    while (out.startsWith('.'))
        out.remove(0, 1);
    return out.trimmed();
}

QString pastaPrograma()
{
    if (!g_pastaPrograma.isEmpty())
        return g_pastaPrograma;
    return QCoreApplication::applicationDirPath();
}

void setPastaPrograma(const QString& folder) { g_pastaPrograma = folder; }

} // namespace platform
