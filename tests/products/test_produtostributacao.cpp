// The product's taxation rows on the test server: company rows and rule rows
// kept apart, their reads and writes, and the lock of the company-row save.
#include "products/produtostributacao.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "platform/instalacao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace products;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The condition is pasted into the SQL as it stands, so pass only literals written in the tests.
// It counts company and rule rows alike.
int conta(const QString& condicao)
{
    return cx().consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE " + condicao).campo(0).toInt();
}

// Builds a company row with the fields the tests read back. An empty `empresa` makes it the
// product's general row, the one used for firms without their own. The fractional amounts show
// whether decimals survive the trip to the server.
TributacaoEmpresa linha(const QString& produto, const QString& empresa, const QString& cst)
{
    TributacaoEmpresa t;
    t.COD_PROD = produto;
    t.COD_EMP = empresa;
    t.PROD_CFOP = "5.102";
    t.PROD_CFOPFORA = "6102";
    t.PROD_REGIME = u"Tributação Normal"_qs;
    t.PROD_CST = cst;
    t.PROD_ALIQUOTA_ICMS = 18;
    t.PROD_BC_ICMS = *core::Decimal::le(u"100,5");
    t.PROD_VALOR_ICMS = *core::Decimal::le(u"18,09");
    t.PROD_MODALIDADE_ICMS = "Valor da Operação";
    return t;
}

// Gives each test the real schema with both tables empty. The general connection must be open
// before the deletes, because they run through cx().
struct ProdutosTributacao : testing::Test {
    testsupport::AmbienteTemporario amb;
    ProdutosTributacao()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"PRODUTOS", "PRODUTOS_TRIBUTACAO"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
    }
    // Inserts with plain SQL, so a rule can be set up without the functions under test. COD_EMP is
    // not given and takes the column's default. Note that `trib` comes before `cst` in the
    // parameters.
    static void regra(const QString& produto, const QString& tipo, const QString& trib, const QString& cst = "01")
    {
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_CST, "
                     "PRODTRIB_TRIB) VALUES (?, ?, ?, ?, ?)",
                     {produto, produto, tipo, cst, trib});
    }
};

TEST(LinhaDeRegra, TipoOuNomePreenchidoFazLinhaDeRegra)
{
    // Blanks count as empty, so a row holding only spaces in both fields is still no rule row.
    EXPECT_FALSE(EhLinhaDeRegra("", ""));
    EXPECT_FALSE(EhLinhaDeRegra("  ", " "));
    EXPECT_TRUE(EhLinhaDeRegra("PIS SAIDA", ""));
    EXPECT_TRUE(EhLinhaDeRegra("", "ICMS 18"));
    EXPECT_TRUE(EhLinhaDeRegra("ICMS SAIDA", "ICMS 18"));
}

TEST_F(ProdutosTributacao, LinhaDeEmpresaInsereDepoisAlteraSemTocarRegras)
{
    regra("P1", "ICMS SAIDA", "ICMS 18");
    regra("P1", "", "ICMS PAR");   // a picker pair: a rule row without kind
    EXPECT_EQ(ContaTributacoesEmpresa(cx(), "P1", "3"), 0) << "rule rows are no company rows";
    EXPECT_FALSE(TributacaoEmpresaDoProduto(cx(), "P1", ""));

    EXPECT_EQ(GravaTributacaoEmpresa(cx(), linha("P1", "3", "00 - Tributada integralmente")),
              GravacaoEmpresa::Inserida);
    EXPECT_EQ(GravaTributacaoEmpresa(cx(), linha("P1", "", "20 - Com redução da base de cálculo")),
              GravacaoEmpresa::Inserida)
        << "the general row is a row of its own";
    // Same product and firm as the first save, so that row is updated. The zero amount checks that
    // an update also writes zeros and does not keep the old 18,09.
    TributacaoEmpresa outra = linha("P1", "3", "10 - Tributada com cobrança do ICMS por ST");
    outra.PROD_VALOR_ICMS = 0;
    EXPECT_EQ(GravaTributacaoEmpresa(cx(), outra), GravacaoEmpresa::Alterada);

    // Two rules, firm 3's row and the general row: the second save for firm 3 added nothing.
    EXPECT_EQ(conta("COD_PROD = 'P1'"), 4);
    EXPECT_EQ(ContaTributacoesEmpresa(cx(), "P1", "3"), 1);
    const auto lida = TributacaoEmpresaDoProduto(cx(), "P1", "3");
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->PROD_CST, "10 - Tributada com cobrança do ICMS por ST");
    EXPECT_EQ(lida->PROD_CFOP, "5.102");
    EXPECT_EQ(lida->PROD_BC_ICMS.formata(3, false), "100,500");
    EXPECT_TRUE(lida->PROD_VALOR_ICMS.ehZero());
    EXPECT_EQ(lida->PROD_MODALIDADE_ICMS, u"Valor da Operação"_qs);
    EXPECT_EQ(cx().consulta("SELECT PRODTRIB_COD, PRODTRIB_TIPO FROM PRODUTOS_TRIBUTACAO WHERE COD_EMP = '3'").texto(1),
              "");

    // Firm 9 has no row and gets the general one; firm 3's own row wins over it; a product with
    // neither gives no result.
    const auto geral = TributacaoEmpresaOuGeral(cx(), "P1", "9");
    ASSERT_TRUE(geral);
    EXPECT_TRUE(geral->geral());
    EXPECT_EQ(geral->PROD_CST, u"20 - Com redução da base de cálculo"_qs);
    EXPECT_EQ(TributacaoEmpresaOuGeral(cx(), "P1", "3")->COD_EMP, "3");
    EXPECT_FALSE(TributacaoEmpresaOuGeral(cx(), "P2", "3"));
    EXPECT_EQ(TributacoesEmpresaDoProduto(cx(), "P1").size(), 2);
    EXPECT_EQ(RegrasDoProduto(cx(), "P1").size(), 2) << "company rows are no rule rows";
}

TEST_F(ProdutosTributacao, LinhaDeEmpresaSoComProdutoCadastrado)
{
    GravaTributacaoEmpresa(cx(), linha("P9", "", "00 - Tributada integralmente"));
    EXPECT_TRUE(TributacaoEmpresaDoProduto(cx(), "P9", ""));
    // The last argument makes the read also require the product in PRODUTOS, which the fixture
    // left empty. The taxation row alone is then not enough until the insert below.
    EXPECT_FALSE(TributacaoEmpresaDoProduto(cx(), "P9", "", true));
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ('P9', 'NOVE')");
    EXPECT_TRUE(TributacaoEmpresaDoProduto(cx(), "P9", "", true));
}

TEST_F(ProdutosTributacao, ValorRecusadoNadaGrava)
{
    TributacaoEmpresa t = linha("P1", "", "00 - Tributada integralmente");
    // Text too long for its column must be refused, not cut. The emoji further down cannot be
    // stored either, and the count over the whole table proves that neither attempt left a row
    // behind.
    t.PROD_CFOP = QString(101, QChar('5'));
    EXPECT_THROW(GravaTributacaoEmpresa(cx(), t), core::ErroValorRecusado);
    t = linha("P1", "", u"00 - Tributada \u20ac integralmente"_qs);
    t.PROD_CST = u"00 \U0001F600"_qs;
    EXPECT_THROW(GravaTributacaoEmpresa(cx(), t), core::ErroValorRecusado);
    EXPECT_EQ(conta("1=1"), 0);
}

TEST_F(ProdutosTributacao, AspasSaemComoNoConstrutor)
{
    TributacaoEmpresa t = linha("P1", "", "00 - Tributada integralmente");
    // Both kinds of quote are dropped from the text, not escaped, so what is read back differs
    // from what was given. Rules go through the same treatment.
    t.PROD_CFOP = "5.1'0\"2";
    GravaTributacaoEmpresa(cx(), t);
    EXPECT_EQ(TributacaoEmpresaDoProduto(cx(), "P1", "")->PROD_CFOP, "5.102");
    GravaRegrasProduto(cx(), "P1", {{"PIS SAIDA", "01 - 'a'", "PIS \"X\""}});
    const auto r = RegrasDoProduto(cx(), "P1");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].PRODTRIB_CST, "01 - a");
    EXPECT_EQ(r[0].PRODTRIB_TRIB, "PIS X");
}

TEST_F(ProdutosTributacao, RegrasReescritasNaOrdemDadaComCodigoNasDuasColunas)
{
    GravaTributacaoEmpresa(cx(), linha("P1", "", "00 - Tributada integralmente"));
    regra("P1", "ICMS SAIDA", "VELHA");
    regra("P2", "ICMS SAIDA", "DO OUTRO");
    // The given list replaces the product's old rules. The wholly blank entry is skipped, but the
    // last one stays because its name is filled in, even without a kind.
    GravaRegrasProduto(cx(), "P1",
                       {{"PIS SAIDA", "01 - B", "B"}, {"", "", ""}, {"ICMS SAIDA", "00 - A", "A"}, {"", "00", "PAR"}});
    const auto r = RegrasDoProduto(cx(), "P1");
    ASSERT_EQ(r.size(), 3) << "an entry without kind and name is left out";
    EXPECT_EQ(r[0].PRODTRIB_TRIB, "B");
    EXPECT_EQ(r[1].PRODTRIB_TRIB, "A");
    EXPECT_EQ(r[2].PRODTRIB_TRIB, "PAR");
    // These rules have an empty COD_EMP, just like the general company row. That column alone
    // therefore cannot tell the two sorts apart; a delete or count relying on it would mix them.
    EXPECT_EQ(conta("COD_PROD = 'P1' AND PRODTRIB_COD = 'P1' AND COD_EMP = ''"), 3);
    EXPECT_EQ(ContaTributacoesEmpresa(cx(), "P1", ""), 1) << "the company row stays";
    EXPECT_EQ(RegrasDoProduto(cx(), "P2").size(), 1) << "another product's rules stay";

    // The kind passed as an argument wins over the one in the entry: NOVO PAR is stored without
    // kind although its entry says PIS SAIDA. It replaces PAR, so there are still three rules and
    // still one of kind PIS SAIDA.
    SubstituiRegrasDoTipo(cx(), "P1", "", {{"PIS SAIDA", "10", "NOVO PAR"}});
    const auto depois = RegrasDoProduto(cx(), "P1");
    ASSERT_EQ(depois.size(), 3);
    EXPECT_EQ(RegrasDoProdutoDoTipo(cx(), "P1", "").size(), 1);
    EXPECT_EQ(RegrasDoProdutoDoTipo(cx(), "P1", "")[0].PRODTRIB_TRIB, "NOVO PAR");
    EXPECT_EQ(RegrasDoProdutoDoTipo(cx(), "P1", "PIS SAIDA").size(), 1);

    // Inserting adds to the three existing rules, whereas saving an empty list afterwards removes
    // them all and leaves the company row alone.
    InsereRegrasProduto(cx(), "P1", {{"COFINS ENTRADA", "50", "COFINS E"}});
    EXPECT_EQ(RegrasDoProduto(cx(), "P1").size(), 4);
    GravaRegrasProduto(cx(), "P1", {});
    EXPECT_TRUE(RegrasDoProduto(cx(), "P1").isEmpty());
    EXPECT_EQ(ContaTributacoesEmpresa(cx(), "P1", ""), 1);
}

TEST_F(ProdutosTributacao, FalhaNasRegrasDesfazTudoNaTransacaoDoChamador)
{
    regra("P1", "ICMS SAIDA", "VELHA");
    {
        // This transaction is never committed, so leaving the block rolls it back. The company row
        // saved before the failure must vanish with it, leaving only the old rule; the counts
        // therefore come after the block.
        core::Transacao t(cx());
        GravaTributacaoEmpresa(cx(), linha("P1", "", "00 - Tributada integralmente"));
        EXPECT_THROW(GravaRegrasProduto(cx(), "P1", {{"PIS SAIDA", QString(501, QChar('x')), "B"}}),
                     core::ErroValorRecusado);
    }
    EXPECT_EQ(conta("1=1"), 1);
    EXPECT_EQ(RegrasDoProduto(cx(), "P1")[0].PRODTRIB_TRIB, "VELHA");
}

// Two workstations save the same product's row for the same firm at once: the
// second waits for the first one's lock, then finds its row and updates it.
TEST_F(ProdutosTributacao, DoisTerminaisAoMesmoTempoDeixamUmaLinha)
{
    const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
    const core::ParametrosConexao p {platform::chaves::DriverOdbcPadrao, s.host,
                                     testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha, s.porta};
    // An exception leaving the thread would end the whole test program, so its text is carried out
    // here and checked after the join.
    std::string falha;
    // Starts as the wrong answer, so a thread that never reaches its save cannot pass for an
    // update.
    GravacaoEmpresa doOutro = GravacaoEmpresa::Inserida;
    // Opened before the first save so that its lock lasts until the commit further down.
    core::Transacao t(cx());
    EXPECT_EQ(GravaTributacaoEmpresa(cx(), linha("P1", "3", "00 - Tributada integralmente")),
              GravacaoEmpresa::Inserida);
    std::thread outro([&] {
        try {
            core::Conexao c(QStringLiteral("OUTRO_TERMINAL"));
            QString erro;
            if (!c.abre(core::TextoConexao(p), &erro))
                throw core::Erro(erro);
            core::Transacao tx(c);
            // A read before the save fixes this transaction's snapshot.
            c.consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO");
            // Waits here while the first transaction is open. Afterwards the save must look at the
            // current row: a plain read from the older snapshot would miss what was just committed
            // and lead to a second insert.
            doOutro = GravaTributacaoEmpresa(c, linha("P1", "3", "20 - Com redução da base de cálculo"));
            tx.commit();
            c.fecha();
        } catch (const std::exception& e) {
            falha = e.what();
        }
    });
    // Gives the other connection time to reach its save while the lock is held. If the commit came
    // first, the test could pass without the two ever meeting.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    t.commit();
    // The commit has to come before the join, or this thread would wait for one that is itself
    // waiting for the lock. Only after the join may `falha` and `doOutro` be read.
    outro.join();
    EXPECT_EQ(falha, "");
    EXPECT_EQ(doOutro, GravacaoEmpresa::Alterada);
    EXPECT_EQ(ContaTributacoesEmpresa(cx(), "P1", "3"), 1);
    EXPECT_EQ(TributacaoEmpresaDoProduto(cx(), "P1", "3")->PROD_CST, u"20 - Com redução da base de cálculo"_qs);
}

} // namespace
