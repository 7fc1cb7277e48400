#pragma once

// The three Galera nodes scripts/test starts on loopback (their ports in
// KORVANTO_TEST_GALERA_PORTS). A test of the cluster calls PulaSemCluster()
// first: without the cluster it is skipped with the reason scripts/test gave.
#include "core/conexao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

// The ports of the three nodes; empty when the cluster is not running.
QStringList portasDoCluster();
// Why the cluster is not running, as scripts/test said.
QString motivoSemCluster();

#define PulaSemCluster()                                                                            \
    do {                                                                                            \
        if (testsupport::portasDoCluster().size() < 3)                                              \
            GTEST_SKIP() << "no Galera cluster: " << testsupport::motivoSemCluster().toStdString(); \
    } while (0)

// Points this program's test database (BancoDeTeste) at node 1.
void usaNoUm();

// Opens cx on node n (1 to 3), on this program's test database.
void abreNoNo(core::Conexao& cx, int no);

// A workstation on one node: a thread with a connection of its own, running
// its work once; the operator's message of whatever it threw is kept.
struct EstacaoNoNo {
    std::optional<std::string> erro;
    std::thread fio;
    void roda(int no, std::function<void(core::Conexao&)> trabalho);
    void espera();
    ~EstacaoNoNo() { espera(); }
};

// The rows of a statement on node n, one line a row, the fields joined by "|".
QStringList linhasNoNo(int no, const QString& sql);

} // namespace testsupport
