// The stand-in for the local HTTP services (see servicoslocais.h).
// servicos_locais [--porta N] [--opcoes file.json]
// The database: the ODBC connection string in KORVANTO_SERVICOS_CONEXAO (kept
// out of the argument list, which every user of the machine can read).
// It prints "porta: N" once it listens and one line per slip-page request.
#include "servicoslocais.h"

#include "core/conexao.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("servicos_locais"));
    QTextStream erro(stderr);
    QTextStream saida(stdout);
    const QStringList args = app.arguments();
    quint16 porta = 0;
    QJsonObject opcoes;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--porta" && i + 1 < args.size()) {
            porta = static_cast<quint16>(args[++i].toUInt());
        } else if (args[i] == "--opcoes" && i + 1 < args.size()) {
            QFile f(args[++i]);
            if (!f.open(QIODevice::ReadOnly)) {
                erro << "servicos_locais: cannot read " << f.fileName() << "\n";
                return 2;
            }
            opcoes = QJsonDocument::fromJson(f.readAll()).object();
        } else {
            erro << "usage: servicos_locais [--porta N] [--opcoes file.json]\n";
            return 2;
        }
    }
    const QString texto = qEnvironmentVariable("KORVANTO_SERVICOS_CONEXAO");
    if (texto.isEmpty()) {
        erro << "servicos_locais: KORVANTO_SERVICOS_CONEXAO (the ODBC connection string) is not set\n";
        return 2;
    }
    core::Conexao cx(QStringLiteral("SERVICOS_LOCAIS"));
    QString motivo;
    if (!cx.abre(texto, &motivo)) {
        erro << "servicos_locais: no database connection: " << motivo << "\n";
        return 1;
    }
    ServicosLocais servicos(cx);
    servicos.defineOpcoes(opcoes);
    if (!servicos.escuta(porta)) {
        erro << "servicos_locais: cannot listen on 127.0.0.1:" << porta << "\n";
        return 1;
    }
    saida << "porta: " << servicos.porta() << Qt::endl;
    qsizetype escritos = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (escritos > servicos.registro().size())
            escritos = 0;   // the log was emptied
        // A geocoding request's key stays out of the output.
        static const QRegularExpression chave(QStringLiteral("([?&]key=)[^&]*"));
        for (; escritos < servicos.registro().size(); ++escritos)
            saida << "servicos_locais: " << QString(servicos.registro()[escritos]).replace(chave, QStringLiteral("\\1****"))
                  << Qt::endl;
    });
    timer.start(100);
    return app.exec();
}
