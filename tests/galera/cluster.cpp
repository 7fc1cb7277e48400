/*
 * Runs test work against a chosen Galera node, on threads that each own one connection. The ports
 * are read from the environment at every call, and node n takes entry n - 1 of the comma-separated
 * list. A station's thread opens its connection, runs the work and leaves an exception's text in
 * erro, which may be read only after espera has joined the thread. linhasNoNo takes this whole
 * path and throws the text again in its caller.
 */
#include "cluster.h"

#include "core/erros.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "support/bancodeteste.h"

#include <atomic>

namespace testsupport {

QStringList portasDoCluster()
{
    return qEnvironmentVariable("KORVANTO_TEST_GALERA_PORTS").split(u',', Qt::SkipEmptyParts);
}

QString motivoSemCluster()
{
    const QString motivo = qEnvironmentVariable("KORVANTO_TEST_GALERA_MOTIVO");
    return motivo.isEmpty() ? QStringLiteral("KORVANTO_TEST_GALERA_PORTS is not set (scripts/test starts the cluster)")
                            : motivo;
}

void usaNoUm() { qputenv("KORVANTO_TEST_DB_PORT", portasDoCluster().value(0).toUtf8()); }

void abreNoNo(core::Conexao& cx, int no)
{
    const ServidorDeTeste s = servidorDeTeste();
    QString falha;
    if (!cx.abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host, BancoDeTeste::instancia().nome(),
                                     s.usuario, s.senha, portasDoCluster().value(no - 1)}),
                 &falha))
        throw core::Erro(QStringLiteral("node %1: %2").arg(no).arg(falha));
}

void EstacaoNoNo::roda(int no, std::function<void(core::Conexao&)> trabalho)
{
    // Shared by all stations, so connection names never repeat within a run: ESTACAO_1, ESTACAO_2
    // and so on.
    static std::atomic<int> serie {0};
    fio = std::thread([this, no, trabalho = std::move(trabalho)] {
        core::Conexao cx(QStringLiteral("ESTACAO_%1").arg(++serie));
        try {
            abreNoNo(cx, no);
            trabalho(cx);
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the whole test program, so it
            // is kept as text.
            erro = core::MensagemParaOperador(e).toStdString();
        }
        cx.fecha();
    });
}

void EstacaoNoNo::espera()
{
    // Makes a second call harmless: tests call espera themselves and the destructor calls it
    // again.
    if (fio.joinable())
        fio.join();
}

QStringList linhasNoNo(int no, const QString& sql)
{
    QStringList linhas;
    EstacaoNoNo e;
    e.roda(no, [&](core::Conexao& cx) {
        // What the node holds once it has applied every commit of the cluster.
        cx.executa(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        for (core::Registros r = cx.consulta(sql); !r.eof(); r.proximo()) {
            QStringList campos;
            for (int i = 0; i < r.colunas(); ++i)
                campos << r.texto(i);
            linhas << campos.join(u'|');
        }
    });
    e.espera();
    if (e.erro)
        throw core::Erro(QString::fromStdString(*e.erro));
    return linhas;
}

} // namespace testsupport
