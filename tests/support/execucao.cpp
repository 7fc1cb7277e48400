#include "execucao.h"

#include "platform/instalacao.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

int executaTestes()
{
    // Installation settings, the drives root and the data folder of this run live
    // in a private temporary folder: a test never writes into a real C:\ or the
    // user's own data.
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("KORVANTO_INSTALACAO"))
        qputenv("KORVANTO_INSTALACAO", (dir.path() + "/instalacao.ini").toLocal8Bit());
    qputenv("KORVANTO_DRIVES", (dir.path() + "/drives").toLocal8Bit());
    qputenv("KORVANTO_DADOS", (dir.path() + "/dados").toLocal8Bit());
    platform::Instalacao::setArquivo(qEnvironmentVariable("KORVANTO_INSTALACAO"));
    return RUN_ALL_TESTS();
}

} // namespace testsupport
