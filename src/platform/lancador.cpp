/*
 * Starts outside programs, either detached or waited for to the end, through a Lancador that can
 * be replaced. lancador() returns the installed replacement or else the real one, which checks the
 * name with programaPermitido before it starts anything. abreComProgramaPadrao builds on this: it
 * takes the opener from the settings and starts it with the path as its single argument.
 */
#include "lancador.h"

#include "instalacao.h"

#include <QDir>

#include <QProcess>

namespace platform {
namespace {

class LancadorReal final : public Lancador {
public:
    bool inicia(const QString& programa, const QStringList& argumentos, const QString& pasta) override
    {
        // A batch file's danger is its arguments, which its interpreter reads as
        // commands: one started without any may run.
        if (!programaPermitido(programa) && !argumentos.isEmpty())
            return false;
        return QProcess::startDetached(programa, argumentos, pasta);
    }

    Execucao executa(const QString& programa, const QStringList& argumentos, const QString& entrada,
                     const QString& saida, const QStringList& ambienteExtra) override
    {
        // A refusal looks like a failed start: iniciou false and codigoSaida -1.
        if (!programaPermitido(programa))
            return {};
        QProcess p;
        if (!entrada.isEmpty())
            p.setStandardInputFile(entrada);
        if (!saida.isEmpty())
            p.setStandardOutputFile(saida);
        if (!ambienteExtra.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The split is at the first "=", so "A=b=c" sets A to "b=c"; a variable the system
            // already has is overridden.
            for (const QString& kv : ambienteExtra)
                env.insert(kv.section('=', 0, 0), kv.section('=', 1));
            p.setProcessEnvironment(env);
        }
        p.start(programa, argumentos);
        Execucao r;
        // -1 means no time limit, here and below: the caller is blocked until the program ends.
        if (!p.waitForStarted(-1))
            return r;
        r.iniciou = true;
        p.waitForFinished(-1);
        // A crash has no usable exit code and is reported as -1, with iniciou true to tell it from
        // a failed start.
        r.codigoSaida = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.saidaErro = p.readAllStandardError();
        return r;
    }
};

LancadorReal g_real;
Lancador* g_instalado = nullptr;

} // namespace

bool programaPermitido(const QString& programa)
{
    // Works on a copy, from the end: "run.BAT. " loses the blank, then the dot, and is refused as
    // "run.BAT".
    QString nome = programa;
    while (!nome.isEmpty() && (nome.endsWith(u'.') || nome.endsWith(u' ')))
        nome.chop(1);
    return !nome.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive)
        && !nome.endsWith(QStringLiteral(".cmd"), Qt::CaseInsensitive);
}

Lancador& lancador() { return g_instalado ? *g_instalado : g_real; }

QString programaAbrirArquivo()
{
#ifdef Q_OS_WIN
    const QString padrao = QStringLiteral("explorer.exe");
#else
    const QString padrao = QStringLiteral("xdg-open");
#endif
    const QString valor = Instalacao::valor(QLatin1String(ChaveProgramaAbrirArquivo), padrao).trimmed();
    // A setting that is present but blank also gives the default.
    return valor.isEmpty() ? padrao : valor;
}

bool abreComProgramaPadrao(const QString& caminho, const QString& pasta)
{
    if (caminho.isEmpty())
        return false;
    // A relative path that begins like an option is given as a full path, so the
    // opening program reads it as the file it is.
    QString alvo = caminho;
    // In the folder /tmp, "-x.txt" becomes "/tmp/-x.txt".
    if (alvo.startsWith(u'-'))
        alvo = QDir::current().absoluteFilePath(alvo);
    return lancador().inicia(programaAbrirArquivo(), {QDir::toNativeSeparators(alvo)}, pasta);
}
// The replacement is not owned: it must stay alive until another, or nullptr, is installed.
void instalaLancador(Lancador* replacement) { g_instalado = replacement; }

} // namespace platform
