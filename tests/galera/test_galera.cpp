// Two workstations on different nodes of a Galera cluster: every node takes
// writes and a commit that conflicts with another node's is refused at its
// certification (1213). What the operator sees is what one server gives, and
// the three nodes hold the same rows afterwards.
#include "cluster.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/gravacao.h"
#include "core/registros.h"
#include "core/configini.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "shell/inicio.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <vector>

using testsupport::BancoDeTeste;
using testsupport::EstacaoNoNo;
using testsupport::linhasNoNo;

namespace {

struct ClusterTest : testing::Test {
    void SetUp() override
    {
        PulaSemCluster();
        testsupport::usaNoUm();
        BancoDeTeste::instancia().conectaGeral();
    }
    static void criaTabela(const QString& nome, const QString& colunas)
    {
        core::Conexao& cx = core::CONEXAO_GERAL();
        cx.executa(QStringLiteral("DROP TABLE IF EXISTS %1").arg(nome));
        cx.executa(QStringLiteral("CREATE TABLE %1 (%2) ENGINE=InnoDB").arg(nome, colunas));
    }
    // The rows of sql on each node, which must be the same; one line a row.
    static std::string mesmasLinhasNosTres(const QString& sql)
    {
        const std::string um = linhasNoNo(1, sql).join(u'\n').toStdString();
        EXPECT_EQ(linhasNoNo(2, sql).join(u'\n').toStdString(), um) << "node 2 differs from node 1";
        EXPECT_EQ(linhasNoNo(3, sql).join(u'\n').toStdString(), um) << "node 3 differs from node 1";
        return um;
    }
};

// A commit the cluster refuses carries the server's number and SQLSTATE, and
// the operator reads a Portuguese line, never the driver's English text.
TEST_F(ClusterTest, ConfirmacaoRecusadaTrazNumeroEEstadoDoServidor)
{
    criaTabela("CONFIRMA", "ID int NOT NULL PRIMARY KEY, V int NOT NULL");
    core::CONEXAO_GERAL().executa("INSERT INTO CONFIRMA VALUES (1, 0)");
    std::latch escreveu(1), confirmou(1);
    std::optional<core::ErroConfirmacao> recusa;
    EstacaoNoNo b;
    b.roda(2, [&](core::Conexao& cx) {
        core::Transacao t(cx);
        cx.executa("UPDATE CONFIRMA SET V = 2 WHERE ID = 1");
        escreveu.count_down();
        confirmou.wait();
        try {
            t.commit();
        } catch (const core::ErroConfirmacao& e) {
            recusa = e;
        }
    });
    escreveu.wait();
    core::CONEXAO_GERAL().executa("UPDATE CONFIRMA SET V = 1 WHERE ID = 1");   // node 1, committed at once
    confirmou.count_down();
    b.espera();
    ASSERT_FALSE(b.erro) << *b.erro;
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->numero(), "1213");
    EXPECT_EQ(recusa->estado(), "40001");
    EXPECT_EQ(core::MensagemParaOperador(*recusa),
              "O banco de dados recusou a operação, que não foi concluída (erro 1213).");
    EXPECT_EQ(mesmasLinhasNosTres("SELECT ID, V FROM CONFIRMA"), "1|1");
    // The refused session goes on: its next transaction commits.
    EstacaoNoNo c;
    c.roda(2, [](core::Conexao& cx) {
        core::EmTransacao(cx, [&](core::Transacao& t) {
            cx.executa("UPDATE CONFIRMA SET V = V + 10 WHERE ID = 1");
            t.commit();
        });
    });
    c.espera();
    ASSERT_FALSE(c.erro) << *c.erro;
    EXPECT_EQ(mesmasLinhasNosTres("SELECT ID, V FROM CONFIRMA"), "1|11");
}

// Two workstations load one record, each on its node, and save it at the same
// moment: one is saved, the other is told the record changed, every time.
TEST_F(ClusterTest, DuasEdicoesDoMesmoRegistroEmNosDiferentes)
{
    criaTabela("EDICAO", "ID int NOT NULL PRIMARY KEY, NOME varchar(40) NOT NULL");
    core::CONEXAO_GERAL().executa("INSERT INTO EDICAO VALUES (1, 'INICIO')");
    const QString mensagem = "Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.";
    for (int rodada = 1; rodada <= 10; ++rodada) {
        SCOPED_TRACE(rodada);
        const QString antes = linhasNoNo(1, "SELECT NOME FROM EDICAO WHERE ID = 1").value(0);
        core::LinhaCarregada carregada {{"NOME"}, {antes}};
        std::latch gravaram(2);
        EstacaoNoNo a, b;
        std::atomic<int> gravou[2] {0, 0};
        auto edita = [&](int quem, const QString& nome) {
            return [&, quem, nome](core::Conexao& cx) {
                core::GravaEdicao(cx, "EDICAO", carregada, "ID = ?", {1}, [&] {
                    cx.executa("UPDATE EDICAO SET NOME = ? WHERE ID = 1", {nome});
                    // Both have written before either commits, on the first try.
                    if (gravou[quem]++ == 0)
                        gravaram.arrive_and_wait();
                });
            };
        };
        a.roda(1, edita(0, QStringLiteral("A%1").arg(rodada)));
        b.roda(2, edita(1, QStringLiteral("B%1").arg(rodada)));
        a.espera();
        b.espera();
        const int recusadas = int(a.erro.has_value()) + int(b.erro.has_value());
        ASSERT_EQ(recusadas, 1) << (a.erro ? *a.erro : std::string()) << " / " << (b.erro ? *b.erro : std::string());
        EXPECT_EQ(QString::fromStdString(a.erro ? *a.erro : *b.erro), mensagem);
        const QString vencedor = QStringLiteral("%1%2").arg(a.erro ? "B" : "A").arg(rodada);
        EXPECT_EQ(mesmasLinhasNosTres("SELECT ID, NOME FROM EDICAO"), ("1|" + vencedor).toStdString());
    }
}

// A base with MyISAM tables on a cluster node is told at login, with what to
// do; InnoDB tables alone say nothing.
TEST_F(ClusterTest, TabelasMyIsamNumNoDoClusterSaoAvisadasNoLogin)
{
    criaTabela("VELHA_B", "ID int NOT NULL PRIMARY KEY");
    criaTabela("VELHA_A", "ID int NOT NULL PRIMARY KEY");
    {
        testsupport::ScriptedInteraction roteiro;
        shell::AvisaMyIsamNoCluster();
        roteiro.verifyDone();
    }
    core::CONEXAO_GERAL().executa("ALTER TABLE VELHA_B ENGINE=MyISAM");
    core::CONEXAO_GERAL().executa("ALTER TABLE VELHA_A ENGINE=MyISAM");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(platform::Icon::Warning, "Atenção",
                   "O servidor " + core::ini().INI_IP + " é um nó de um cluster Galera e a base de dados "
                       + core::ini().INI_BANCO
                       + " tem 2 tabelas MyISAM (VELHA_A, VELHA_B), cujas linhas não passam aos outros nós.\r\n"
                         "Converta-as para InnoDB num servidor sozinho, antes que ele entre no cluster, com o sistema "
                         "fechado em todas as estações e uma cópia de segurança feita: no cluster a conversão muda só "
                         "a cópia de cada nó.",
                   platform::Button::Ok);
    shell::AvisaMyIsamNoCluster();
    roteiro.verifyDone();
    core::CONEXAO_GERAL().executa("DROP TABLE VELHA_A, VELHA_B");
}

// Workstations spread over the nodes take new codes at once, each save in a
// shape the program uses: none is refused, and the codes are 1 to n, once
// each, on every node.
struct NovosCodigosTest : ClusterTest, testing::WithParamInterface<int> {};

enum FormaDoCodigo { ForaDeTransacao, NaTransacaoDoFormulario, SemTravaDaTabela };

TEST_P(NovosCodigosTest, OitoEstacoesNosTresNosSemRecusa)
{
    const int forma = GetParam();
    criaTabela("CODIGOS_NOS", "CODIGO int NOT NULL PRIMARY KEY, ESTACAO int NOT NULL");
    mesmasLinhasNosTres("SELECT COUNT(*) FROM CODIGOS_NOS");   // the table on every node first
    // two firms' registers at once in a form's transaction; eight workstations
    // of the allocator
    const int estacoes = forma == NaTransacaoDoFormulario ? 2 : 8;
    const int porEstacao = forma == NaTransacaoDoFormulario ? 30 : 200;
    std::vector<EstacaoNoNo> e(estacoes);
    std::atomic<int> recusas {0};
    std::string primeira;
    std::mutex m;
    for (int i = 0; i < estacoes; ++i)
        e[i].roda(i % 3 + 1, [&, i](core::Conexao& cx) {
            const auto grava = [&](const QString& codigo) {
                cx.executa("INSERT INTO CODIGOS_NOS (CODIGO, ESTACAO) VALUES (?, ?)", {codigo, i});
            };
            for (int n = 0; n < porEstacao; ++n) {
                try {
                    if (forma == ForaDeTransacao)
                        core::GravaComNovoCodigo(cx, "CODIGOS_NOS", "CODIGO", grava);
                    else if (forma == SemTravaDaTabela)
                        core::InsereComNovoCodigo(cx, "CODIGOS_NOS", "CODIGO", grava);
                    else
                        core::EmTransacaoDeNovoCodigo(cx, [&](core::Transacao& t) {
                            core::GravaComNovoCodigo(cx, "CODIGOS_NOS", "CODIGO", grava);
                            t.commit();
                        });
                } catch (const std::exception& erro) {
                    if (recusas++ == 0) {
                        std::lock_guard l(m);
                        primeira = core::MensagemParaOperador(erro).toStdString();
                    }
                }
            }
        });
    for (auto& x : e)
        x.espera();
    for (auto& x : e)
        EXPECT_FALSE(x.erro) << *x.erro;
    EXPECT_EQ(recusas.load(), 0) << "first refusal shown: " << primeira;
    const int total = estacoes * porEstacao;
    EXPECT_EQ(mesmasLinhasNosTres("SELECT COUNT(*), COUNT(DISTINCT CODIGO), MIN(CODIGO), MAX(CODIGO) FROM CODIGOS_NOS"),
              QStringLiteral("%1|%1|1|%1").arg(total).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Formas, NovosCodigosTest,
                         testing::Values(ForaDeTransacao, NaTransacaoDoFormulario, SemTravaDaTabela));

// A cluster that requires a primary key on every table (wsrep_mode) gets the
// whole schema from "korvanto --cria-tabelas": every declared table has one,
// and the three nodes hold the same tables.
TEST_F(ClusterTest, CriaTabelasNumClusterQueExigeChavePrimaria)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    for (core::Registros r = cx.consulta("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
         !r.eof(); r.proximo())
        cx.executa("DROP TABLE `" + r.texto(0) + "`");
    const QString modo = cx.consulta("SELECT @@GLOBAL.wsrep_mode").texto(0);
    cx.executa("SET GLOBAL wsrep_mode = 'REQUIRED_PRIMARY_KEY'");
    struct Volta {
        core::Conexao& cx;
        QString modo;
        ~Volta() { cx.executa("SET GLOBAL wsrep_mode = ?", {modo}); }
    } volta {cx, modo};

    const QStringList criadas = schema::CriaTabelasAusentes(cx);
    const qsizetype total = schema::tabelasDeclaradas().size();
    EXPECT_EQ(criadas.size(), total);
    const std::string comChave = mesmasLinhasNosTres(
        "SELECT COUNT(DISTINCT t.TABLE_NAME), COUNT(DISTINCT s.TABLE_NAME) FROM information_schema.TABLES t "
        "LEFT JOIN information_schema.STATISTICS s ON s.TABLE_SCHEMA = t.TABLE_SCHEMA AND s.TABLE_NAME = t.TABLE_NAME "
        "AND s.INDEX_NAME = 'PRIMARY' WHERE t.TABLE_SCHEMA = DATABASE()");
    EXPECT_EQ(comChave, QStringLiteral("%1|%1").arg(total).toStdString());
    // a table keyed by the program's own column shows the columns it always had
    cx.executa("INSERT INTO CONFIGURA () VALUES ()");
    EXPECT_EQ(cx.consulta("SELECT * FROM CONFIGURA").colunas(),
              cx.consulta("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                          "TABLE_NAME = 'CONFIGURA' AND COLUMN_NAME <> 'CHAVE_LINHA'")
                  .campo(0)
                  .toInt());
}

} // namespace
