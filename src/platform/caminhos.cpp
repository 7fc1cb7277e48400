/*
 * Rewrites Windows paths as paths under a drives root and finds the folders the program reads and
 * writes. Each folder lookup tries the value held in memory first and falls back from there, so an
 * empty text passed to a setter undoes it. caminho() picks the root and leaves the rewriting to
 * caminhoSobRaiz(), which depends on its two arguments alone.
 */
#include "caminhos.h"

#include "instalacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {
QString g_raiz;
QString g_pastaPrograma;
QString g_pastaDados;

QString pastaDadosDoUsuario()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/korvanto";
}
}

QString raizDrivesExplicita()
{
    if (!g_raiz.isEmpty())
        return g_raiz;
    const QString env = qEnvironmentVariable("KORVANTO_DRIVES");
    if (!env.isEmpty())
        return env;
    return Instalacao::valor(chaves::RaizDrives).trimmed();
}

QString raizDrives()
{
    const QString raiz = raizDrivesExplicita();
    return raiz.isEmpty() ? pastaDadosDoUsuario() + "/drives" : raiz;
}

void setRaizDrives(const QString& folder) { g_raiz = folder; }

QString caminhoSobRaiz(const QString& windowsPath, const QString& raiz)
{
    QString p = windowsPath;
    p.replace('\\', '/');
    // A path without a letter and colon in front just has its backslashes turned. With root "/d/",
    // "C:\ESPERA.TXT" becomes "/d/c/ESPERA.TXT", "C:" becomes "/d/c", and "C:x" is taken as
    // "C:/x".
    if (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) {
        QString base = raiz;
        base.replace('\\', '/');
        while (base.size() > 1 && base.endsWith('/'))
            base.chop(1);
        const QString drive = p.left(1).toLower();
        QString rest = p.mid(2);
        if (!rest.startsWith('/'))
            rest.prepend('/');
        if (rest == "/")
            return base + "/" + drive;
        return base + "/" + drive + rest;
    }
    return p;
}

QString caminho(const QString& windowsPath)
{
#ifdef Q_OS_WIN
    const QString raiz = raizDrivesExplicita();
    if (raiz.isEmpty())
        return windowsPath;
    return caminhoSobRaiz(windowsPath, raiz);
#else
    return caminhoSobRaiz(windowsPath, raizDrives());
#endif
}

QString pastaDados()
{
    if (!g_pastaDados.isEmpty())
        return g_pastaDados;
    const QString env = qEnvironmentVariable("KORVANTO_DADOS");
    return env.isEmpty() ? pastaDadosDoUsuario() : env;
}

void setPastaDados(const QString& folder) { g_pastaDados = folder; }

QString nomeBaseSeguro(const QString& name)
{
    QString base = name;
    base.replace('\\', '/');
    base = base.section('/', -1);
    // A drive with no slash after it survives the cut above: "C:a.txt" still needs its first two
    // characters removed to give "a.txt".
    if (base.size() >= 2 && base[1] == ':')
        base = base.mid(2);
    QString out;
    for (QChar c : base) {
        if (c.unicode() < 32 || QStringLiteral("<>:\"|?*").contains(c))
            continue;
        out += c;
    }
    // Dropping the leading dots turns ".." into an empty text, so a caller must be ready for an
    // empty name.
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
