#include "support/bancodeteste.h"

#include "platform/fim.h"
#include "platform/instalacao.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("korvanto_test"));
    platform::encerramentoLancaExcecao();

    // Installation settings of this run live in a private temporary file.
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("KORVANTO_INSTALACAO"))
        qputenv("KORVANTO_INSTALACAO", (dir.path() + "/instalacao.ini").toLocal8Bit());
    platform::Instalacao::setArquivo(qEnvironmentVariable("KORVANTO_INSTALACAO"));
    const int result = RUN_ALL_TESTS();
    testsupport::liberaBancoDeTeste();
    return result;
}
