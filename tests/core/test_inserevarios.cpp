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

// Every kind of value lands as a one-row INSERT with the same values stores
// it: the rows of one command are bound column by column, each column in one
// type, with Nulls and widths that vary from row to row.
TEST_F(InsereVariosTest, CadaValorChegaComoNaInsercaoDeUmaLinha)
{
    const char* colunas = "(K INT PRIMARY KEY, I BIGINT, D DOUBLE, X DECIMAL(19,6), T VARCHAR(80), "
                          "U VARCHAR(80) CHARACTER SET utf8mb4, DT DATE, DH DATETIME, H TIME, B BLOB, "
                          "L MEDIUMTEXT, M VARCHAR(40)) CHARACTER SET latin1";
    cx.executa("DROP TABLE IF EXISTS LOTE_A");
    cx.executa("DROP TABLE IF EXISTS LOTE_B");
    cx.executa(QStringLiteral("CREATE TABLE LOTE_A ") + colunas);
    cx.executa(QStringLiteral("CREATE TABLE LOTE_B ") + colunas);
    const QStringList nomes{"K", "I", "D", "X", "T", "U", "DT", "DH", "H", "B", "L", "M"};
    const QByteArray binario("\0\x01'\\\xff", 6);
    const QString longo = QString(5000, QChar(0xE9)) + u'"';
    const QList<QVariantList> linhas{
        {1, qint64(9007199254740993LL), 0.1 + 0.2, QVariant::fromValue(*Decimal::leSql(u"-1234.567891")),
         QString::fromUtf8("São João d'El-Rei"), QString::fromUtf8("ação €"), QDate(2026, 2, 28),
         QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)), QTime(7, 5, 0), binario, longo, 7},
        {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant()},
        {3, 0, -0.0, QString("0.5"), QString(""), QString(), QString("0000-00-00"), QString("2026-00-15 10:00:00"),
         QString("838:59:59"), QByteArray(), QString("x"), QString("7")},
        {4, true, 1e300, QString("12.5"), QString(79, u'a') + u'\\', QString(80, u'Z'), QString(""), QVariant(),
         QString("-01:30:00"), QByteArray(3000, '\xaa'), QString(), 2.5},
    };
    EXPECT_EQ(InsereVarios(cx, "LOTE_A", nomes, linhas), linhas.size());
    for (const QVariantList& l : linhas)
        cx.executa("INSERT INTO LOTE_B (K, I, D, X, T, U, DT, DH, H, B, L, M) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", l);
    const QString todas = "SELECT " + nomes.join(", ") + " FROM %1 ORDER BY K";
    const Registros a = cx.consulta(todas.arg("LOTE_A")), b = cx.consulta(todas.arg("LOTE_B"));
    ASSERT_EQ(a.quantidade(), linhas.size());
    ASSERT_EQ(b.quantidade(), linhas.size());
    for (int r = 0; r < a.quantidade(); ++r)
        for (int c = 0; c < nomes.size(); ++c) {
            EXPECT_EQ(a.linha(r)[c].isNull(), b.linha(r)[c].isNull()) << "linha " << r + 1 << " " << nomes[c].toStdString();
            EXPECT_EQ(a.linha(r)[c].toString(), b.linha(r)[c].toString()) << "linha " << r + 1 << " " << nomes[c].toStdString();
        }
    EXPECT_EQ(a.linha(0)[1].toLongLong(), 9007199254740993LL);
    EXPECT_EQ(a.linha(0)[2].toDouble(), 0.1 + 0.2);
    EXPECT_EQ(a.linha(0)[9].toByteArray(), binario);
    EXPECT_EQ(a.linha(0)[10].toString(), longo);
    EXPECT_FALSE(a.linha(2)[4].isNull());   // an empty text is not Null
    cx.executa("DROP TABLE LOTE_A");
    cx.executa("DROP TABLE LOTE_B");
}

// The rows of a form go in one command, however many there are; a text the
// tables cannot hold is refused before anything is sent.
TEST_F(InsereVariosTest, UmComandoParaUmaOuMilLinhasETextoImpossivelRecusado)
{
    auto perguntas = [&] {
        return cx.consulta("SHOW SESSION STATUS LIKE 'Questions'").linha(0)[1].toLongLong();
    };
    InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(1, 1));   // the packet size is read once
    qint64 antes = perguntas();
    InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(1, 2));
    const qint64 uma = perguntas() - antes;
    antes = perguntas();
    InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(1000, 3));
    EXPECT_EQ(perguntas() - antes, uma);
    EXPECT_EQ(contagem(), 1002);

    QList<QVariantList> comEmoji = linhas(3, 2000);
    comEmoji[1][1] = QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_THROW(InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, comEmoji), ErroValorRecusado);
    EXPECT_EQ(contagem(), 1002);
}

// Deletes of several sets: only the sets holding a row run a DELETE (the
// existence of all is read in one statement), each deletes exactly its own
// rows, and the sets run in the order given.
TEST_F(InsereVariosTest, ApagaOndeHouverRodaSoOsConjuntosComLinhas)
{
    InsereVarios(cx, "ITENS", {"N", "T", "V", "L"}, linhas(10));
    cx.executa("DROP TABLE IF EXISTS OUTROS");
    cx.executa("CREATE TABLE OUTROS (N INT PRIMARY KEY, `FROM` CHAR(2)) CHARACTER SET latin1");
    cx.executa("INSERT INTO OUTROS VALUES (1, 'SP'), (2, 'RJ'), (3, 'MG')");
    const auto contador = [&](const char* nome) {
        return cx.consulta(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QLatin1String(nome))).campo(1).toLongLong();
    };
    const struct {
        const char* nome;
        QList<Apagamento> conjuntos;
        qint64 apagadas, deletes;
        const char* itens;    // what ITENS keeps
        const char* outros;   // what OUTROS keeps
    } casos[] = {
        {"nothing to delete", {{"ITENS", "N > ?", {100}}, {"OUTROS", "`FROM` = ?", {"BA"}}}, 0, 0,
         "1,2,3,4,5,6,7,8,9,10", "1,2,3"},
        {"two of four sets hold rows",
         {{"ITENS", "N <= ?", {3}}, {"OUTROS", "N > ?", {100}}, {"OUTROS", "`FROM` = ?", {"RJ"}}, {"ITENS", "N = ?", {99}}},
         4, 2, "4,5,6,7,8,9,10", "1,3"},
        // both read as holding rows before the first runs: the second deletes none
        {"a set the one before emptied", {{"ITENS", "N = ?", {4}}, {"ITENS", "N BETWEEN ? AND ?", {4, 4}}}, 1, 2,
         "5,6,7,8,9,10", "1,3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 selects = contador("Com_select"), deletes = contador("Com_delete");
        EXPECT_EQ(ApagaOndeHouver(cx, c.conjuntos), c.apagadas);
        EXPECT_EQ(contador("Com_select") - selects, 1);
        EXPECT_EQ(contador("Com_delete") - deletes, c.deletes);
        EXPECT_EQ(cx.consulta("SELECT GROUP_CONCAT(N ORDER BY N) FROM ITENS").texto(0), c.itens);
        EXPECT_EQ(cx.consulta("SELECT GROUP_CONCAT(N ORDER BY N) FROM OUTROS").texto(0), c.outros);
    }
    // a table name that is no name is refused before anything runs
    EXPECT_THROW(ApagaOndeHouver(cx, {{"OUTROS", "N = ?", {1}}, {"OUTROS; DROP TABLE ITENS", "1", {}}}), Erro);
    EXPECT_EQ(cx.consulta("SELECT GROUP_CONCAT(N ORDER BY N) FROM OUTROS").texto(0), "1,3");
    cx.executa("DROP TABLE OUTROS");
}

} // namespace
