#include "core/conexao.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/inserevarios.h"

#include "support/bancodeteste.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::BancoDeTeste;

namespace {

struct InsereVariosTest : testing::Test {
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    void SetUp() override
    {
        cx.executa("DROP TABLE IF EXISTS ITENS");
        cx.executa("CREATE TABLE ITENS (N INT PRIMARY KEY, T VARCHAR(200), V DECIMAL(12,2), L MEDIUMTEXT) "
                   "CHARACTER SET latin1 ENGINE=InnoDB");
    }
    qint64 contagem() { return cx.consulta("SELECT COUNT(*) FROM ITENS").campo(0).toLongLong(); }
    static QList<QVariantList> linhas(int n, int inicio = 1, const QString& longo = {})
    {
        QList<QVariantList> r;
        for (int i = inicio; i < inicio + n; ++i)
            r.append({i, i % 3 ? QVariant(QString::fromUtf8("peça nº %1").arg(i)) : QVariant(), QString("%1.25").arg(i),
                      longo.isEmpty() ? QVariant() : QVariant(longo)});
        return r;
    }
};

TEST_F(InsereVariosTest, MaisValoresQueUmaInstrucaoChegamInteiros)
{
    // more values than one statement may bind: the rows go in several groups
    EXPECT_EQ(InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(17000)), 17000);
    EXPECT_EQ(contagem(), 17000);
    const Registros r = cx.consulta("SELECT T, V FROM ITENS WHERE N IN (16998, 16999, 17001) ORDER BY N");
    ASSERT_EQ(r.quantidade(), 2);
    EXPECT_TRUE(r.linha(0)[0].isNull());
    EXPECT_EQ(r.linha(1)[0].toString(), QString::fromUtf8("peça nº 16999"));
    EXPECT_EQ(r.linha(1)[1].value<Decimal>().textoExato(2, true), "16999.25");
}

TEST_F(InsereVariosTest, LinhasMaioresQueUmPacoteVaoEmVariasInstrucoes)
{
    const qint64 pacote = cx.consulta("SELECT @@max_allowed_packet").campo(0).toLongLong();
    const QString longo(200000, QChar(0xE3));
    const int n = int(pacote / (longo.size() * 2)) + 10;   // well above one packet
    EXPECT_EQ(InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(n, 1, longo)), n);
    EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM ITENS WHERE L = ?", {longo}).campo(0).toInt(), n);
}

TEST_F(InsereVariosTest, GrupoQueFalhaNaoDeixaNenhumaLinha)
{
    cx.executa("INSERT INTO ITENS (N) VALUES (16500)");
    EXPECT_THROW(InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(17000)), ErroBanco);
    EXPECT_EQ(contagem(), 1);
    // inside the caller's transaction, the caller's rollback takes them back too
    {
        Transacao tx(cx);
        InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(10, 1));
    }
    EXPECT_EQ(contagem(), 1);
}

// Columns named as reserved words go in as names.
TEST_F(InsereVariosTest, ColunasComNomeDePalavraReservada)
{
    cx.executa("DROP TABLE IF EXISTS ALIQUOTAS_TESTE");
    cx.executa("CREATE TABLE ALIQUOTAS_TESTE (`FROM` CHAR(2), `TO` CHAR(2), `ORDER` INT) CHARACTER SET latin1");
    EXPECT_EQ(InsereVarios(cx, "ALIQUOTAS_TESTE", {"FROM", "TO", "ORDER"}, {{"SP", "RJ", 1}, {"MG", "BA", 2}}), 2);
    const Registros r = cx.consulta("SELECT `FROM`, `TO` FROM ALIQUOTAS_TESTE ORDER BY `ORDER`");
    ASSERT_EQ(r.quantidade(), 2);
    EXPECT_EQ(r.linha(1)[0].toString() + r.linha(1)[1].toString(), "MGBA");
    cx.executa("DROP TABLE ALIQUOTAS_TESTE");
}

TEST_F(InsereVariosTest, NomesOuLinhasErradosRecusadosAntesDeRodar)
{
    EXPECT_THROW(InsereVarios(cx, "ITENS; DROP TABLE ITENS", {"N"}, {{1}}), Erro);
    EXPECT_THROW(InsereVarios(cx, "ITENS", {"N", "T) VALUES (1,'x')#"}, {{1, "a"}}), Erro);
    EXPECT_THROW(InsereVarios(cx, "ITENS", {"N", "T"}, {{1, "a"}, {2}}), Erro);
    EXPECT_THROW(InsereVarios(cx, "ITENS", {}, {{1}}), Erro);
    EXPECT_EQ(InsereVarios(cx, "ITENS", {"N"}, {}), 0);
    EXPECT_EQ(contagem(), 0);
}

} // namespace
