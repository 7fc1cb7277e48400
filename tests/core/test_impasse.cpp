// Two connections of the test server that lock the same two rows in opposite
// orders: the server ends one of them for the deadlock, and the data core runs
// that transaction, or that single statement, again instead of giving up.
#include "core/conexao.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "support/bancodeteste.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>

using testsupport::BancoDeTeste;

namespace {

// The other workstation: a thread with a connection of its own (a connection
// is used by the thread that opened it), running its work once. Whatever it
// throws is kept; the main thread's latch is released if it never got there.
struct OutraEstacao {
    std::optional<std::string> erro;
    std::thread fio;

    void roda(std::latch* aguardada, std::function<void(core::Conexao&)> trabalho)
    {
        fio = std::thread([this, aguardada, trabalho = std::move(trabalho)] {
            core::Conexao cx(QStringLiteral("OUTRA_ESTACAO"));
            const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
            QString falha;
            bool chegou = false;
            try {
                if (!cx.abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                                 BancoDeTeste::instancia().nome(), s.usuario, s.senha, s.porta}),
                             &falha))
                    throw core::Erro(falha);
                trabalho(cx);
                chegou = true;
            } catch (const std::exception& e) {
                erro = core::MensagemParaOperador(e).toStdString();
            }
            if (!chegou && aguardada && !aguardada->try_wait())
                aguardada->count_down();
            cx.fecha();
        });
    }
    void espera()
    {
        if (fio.joinable())
            fio.join();
    }
    ~OutraEstacao() { espera(); }
};

struct ImpasseTest : testing::Test {
    void SetUp() override
    {
        core::Conexao& cx = BancoDeTeste::instancia().conectaGeral();
        cx.executa("DROP TABLE IF EXISTS IMPASSE");
        cx.executa("CREATE TABLE IMPASSE (ID int NOT NULL PRIMARY KEY, V int NOT NULL) ENGINE=InnoDB");
        cx.executa("INSERT INTO IMPASSE (ID, V) VALUES (1, 0), (2, 0)");
    }
    void TearDown() override { core::CONEXAO_GERAL().executa("DROP TABLE IF EXISTS IMPASSE"); }

    static QString valores()
    {
        QStringList l;
        for (core::Registros r = core::CONEXAO_GERAL().consulta("SELECT ID, V FROM IMPASSE ORDER BY ID"); !r.eof();
             r.proximo())
            l << r.texto(0) + "=" + r.texto(1);
        return l.join(u' ');
    }
};

} // namespace

TEST_F(ImpasseTest, TransacaoDesfeitaPeloImpasseRodaDeNovoEAsDuasTerminam)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    std::latch cadaUmComOPrimeiro(2);   // both hold their first row before they ask for the second
    int vezesAqui = 0;
    std::atomic<int> vezesAli = 0;
    OutraEstacao ali;
    ali.roda(&cadaUmComOPrimeiro, [&](core::Conexao& outra) {
        core::EmTransacao(outra, [&](core::Transacao& tx) {
            ++vezesAli;
            outra.executa("UPDATE IMPASSE SET V = V + 1 WHERE ID = 2");
            if (vezesAli == 1)
                cadaUmComOPrimeiro.arrive_and_wait();
            outra.executa("UPDATE IMPASSE SET V = V + 1 WHERE ID = 1");
            tx.commit();
        });
    });
    try {
        core::EmTransacao(cx, [&](core::Transacao& tx) {
            ++vezesAqui;
            cx.executa("UPDATE IMPASSE SET V = V + 1 WHERE ID = 1");
            if (vezesAqui == 1)
                cadaUmComOPrimeiro.arrive_and_wait();
            cx.executa("UPDATE IMPASSE SET V = V + 1 WHERE ID = 2");
            tx.commit();
        });
    } catch (const core::ErroBanco& e) {
        ADD_FAILURE() << "this side gave up: " << e.detalhe().toStdString();
    }
    ali.espera();
    EXPECT_FALSE(ali.erro) << "the other side gave up: " << ali.erro.value_or("");
    EXPECT_EQ(vezesAqui + vezesAli, 3) << "one of them, and only one, ran twice";
    EXPECT_EQ(valores(), "1=2 2=2") << "each committed once";
}

// A statement outside any transaction, chosen as the deadlock's victim, runs again.
TEST_F(ImpasseTest, InstrucaoAvulsaVitimaDoImpasseRodaDeNovo)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Many rows changed here: the server picks the other, lighter side as the victim.
    for (int id = 3; id <= 60; ++id)
        cx.executa("INSERT INTO IMPASSE (ID, V) VALUES (?, 0)", {id});
    std::atomic<bool> terminou = false;
    OutraEstacao ali;
    {
        core::Transacao tx(cx);
        cx.executa("UPDATE IMPASSE SET V = V + 1 WHERE ID = 1 OR ID >= 3");
        ali.roda(nullptr, [&](core::Conexao& outra) {
            // Row 2 first, then row 1, which this side holds.
            outra.executa("UPDATE IMPASSE SET V = V + 10 WHERE ID IN (1, 2) ORDER BY ID DESC");
            terminou = true;
        });
        // The other side holds row 2 (a third connection cannot take it at
        // once) and waits for row 1; asking for row 2 closes the circle.
        core::Conexao& terceira = BancoDeTeste::instancia().admin();
        bool esperando = false;
        for (int i = 0; i < 3000 && !esperando && !terminou; ++i) {
            try {
                const core::ErroEsperado ocupada(terceira, QStringLiteral("1205"));
                terceira.consulta("SELECT ID FROM IMPASSE WHERE ID = 2 FOR UPDATE NOWAIT");
                QThread::msleep(10);
            } catch (const core::ErroBanco& e) {
                esperando = e.numero() == QLatin1String("1205");
            }
        }
        EXPECT_TRUE(esperando) << "the other side never waited for row 1";
        try {
            cx.executa("UPDATE IMPASSE SET V = V + 1 WHERE ID = 2");
        } catch (const core::ErroBanco& e) {
            ADD_FAILURE() << "this side was the victim: " << e.detalhe().toStdString();
        }
        tx.commit();
        ali.espera();
    }
    EXPECT_FALSE(ali.erro) << "the statement gave up: " << ali.erro.value_or("");
    EXPECT_EQ(core::CONEXAO_GERAL().consulta("SELECT V FROM IMPASSE WHERE ID = 1").texto(0), "11");
    EXPECT_EQ(core::CONEXAO_GERAL().consulta("SELECT V FROM IMPASSE WHERE ID = 2").texto(0), "11");
}
