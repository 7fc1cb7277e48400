#include "support/bancodeteste.h"
#include "support/execucao.h"

#include "platform/fim.h"

#include <QApplication>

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

    const int result = testsupport::executaTestes();
    testsupport::liberaBancoDeTeste();
    return result;
}
