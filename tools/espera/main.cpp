// The wait window. Arguments: the message file and the close file; without them the
// system's own C:\ESPERA.TXT and C:\FECHAESPERA.TXT.
#include "janelaespera.h"

#include "core/arquivos.h"
#include "widgets/espera.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("espera"));
    const QStringList args = app.arguments();
    const QString mensagem = args.size() > 1 ? args[1] : core::caminhoLocal(core::arquivoMensagemEspera());
    const QString fecha = args.size() > 2 ? args[2] : core::caminhoLocal(core::arquivoFechaEspera());

    JanelaEspera janela(mensagem, fecha);
    QObject::connect(&janela, &JanelaEspera::fechada, &app, &QApplication::quit, Qt::QueuedConnection);
    janela.adjustSize();
    if (const QScreen* tela = app.primaryScreen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
    janela.show();
    return app.exec();
}
