// The main of the test programs that link only the data core: no window, no
// display, no GUI library.
#include "support/execucao.h"

#include "platform/fim.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("korvanto_test"));
    platform::encerramentoLancaExcecao();
    return testsupport::executaTestes();
}
