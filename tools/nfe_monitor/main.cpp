// The NF-e monitor stand-in. Arguments: the drives root and a JSON scenario
// (see monitornfe.h). It answers the request files until it is stopped.
#include "monitornfe.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("nfe_monitor"));
    const QStringList args = app.arguments();
    QTextStream erro(stderr);
    if (args.size() < 2) {
        erro << "usage: nfe_monitor <drives root> [scenario.json]\n";
        return 2;
    }
    QJsonObject cenario;
    if (args.size() > 2) {
        QString motivo;
        const auto lido = MonitorNfe::leCenario(args[2], &motivo);
        if (!lido) {
            erro << "nfe_monitor: " << motivo << "\n";
            return 2;
        }
        cenario = *lido;
    }
    MonitorNfe monitor(args[1], cenario);
    monitor.criaPastas();
    QTextStream saida(stdout);
    qsizetype registrados = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        monitor.passo();
        for (; registrados < monitor.registro().size(); ++registrados)
            saida << "nfe_monitor: " << monitor.registro()[registrados] << Qt::endl;
    });
    timer.start(50);
    return app.exec();
}
