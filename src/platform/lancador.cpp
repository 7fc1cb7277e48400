#include "lancador.h"

#include <QProcess>

namespace platform {
namespace {

class LancadorReal final : public Lancador {
public:
    bool inicia(const QString& programa, const QStringList& argumentos, const QString& pasta) override
    {
        if (!programaPermitido(programa))
            return false;
        return QProcess::startDetached(programa, argumentos, pasta);
    }

    Execucao executa(const QString& programa, const QStringList& argumentos, const QString& entrada,
                     const QString& saida, const QStringList& ambienteExtra) override
    {
        if (!programaPermitido(programa))
            return {};
        QProcess p;
        if (!entrada.isEmpty())
            p.setStandardInputFile(entrada);
        if (!saida.isEmpty())
            p.setStandardOutputFile(saida);
        if (!ambienteExtra.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString& kv : ambienteExtra)
                env.insert(kv.section('=', 0, 0), kv.section('=', 1));
            p.setProcessEnvironment(env);
        }
        p.start(programa, argumentos);
        Execucao r;
        if (!p.waitForStarted(-1))
            return r;
        r.iniciou = true;
        p.waitForFinished(-1);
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
    QString nome = programa;
    while (!nome.isEmpty() && (nome.endsWith(u'.') || nome.endsWith(u' ')))
        nome.chop(1);
    return !nome.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive)
        && !nome.endsWith(QStringLiteral(".cmd"), Qt::CaseInsensitive);
}

Lancador& lancador() { return g_instalado ? *g_instalado : g_real; }
void instalaLancador(Lancador* replacement) { g_instalado = replacement; }

} // namespace platform
