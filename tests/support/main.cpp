#include "support/bancodeteste.h"

#include "platform/fim.h"
#include "platform/instalacao.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// As the program's application: an error that leaves an event handler goes to
// the handler the program's wiring installed first; any other goes on to the test.
class AplicacaoDeTeste final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override
    {
        try {
            return QApplication::notify(receptor, evento);
        } catch (const std::exception& e) {
            if (platform::trataErroEvento(receptor, e))
                return true;
            throw;
        }
    }
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    AplicacaoDeTeste app(argc, argv);
    app.setApplicationName(QStringLiteral("korvanto_test"));
    platform::encerramentoLancaExcecao();

    // Installation settings, the drives root and the data folder of this run live
    // in a private temporary folder: a test never writes into a real C:\ or the
    // user's own data.
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("KORVANTO_INSTALACAO"))
        qputenv("KORVANTO_INSTALACAO", (dir.path() + "/instalacao.ini").toLocal8Bit());
    qputenv("KORVANTO_DRIVES", (dir.path() + "/drives").toLocal8Bit());
    qputenv("KORVANTO_DADOS", (dir.path() + "/dados").toLocal8Bit());
    platform::Instalacao::setArquivo(qEnvironmentVariable("KORVANTO_INSTALACAO"));
    const int result = RUN_ALL_TESTS();
    testsupport::liberaBancoDeTeste();
    return result;
}
