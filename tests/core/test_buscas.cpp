
/*
 * Runs single-value lookups, next-code generators and field-to-text conversion against a real
 * database server, through the connection that conectaGeral() opens before anything else. Tests
 * build the tables they read, so expected values follow from a few visible rows. Besides return
 * values, they check state shared through accessors: TEXTO_SQL() holds the text of the latest
 * lookup, while TABELA_CADASTRO() and PROXIMO_CODIGO() carry the input and output of
 * ProximoCodigoCadastro().
 */
#include "core/buscas.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/insertupdate.h"

#include "support/bancodeteste.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::BancoDeTeste;

namespace {

Conexao& geral() { return CONEXAO_GERAL(); }

// A code table of a given column type holding the given codes.
void tabelaDeCodigos(const QString& tipo, const QStringList& codigos)
{
    geral().executa("DROP TABLE IF EXISTS CODIGOS");
    geral().executa("CREATE TABLE CODIGOS (COD " + tipo + ", NOME VARCHAR(20)) CHARACTER SET latin1");
    // Codes are bound as text whatever the column type, so the server converts them for INT and
    // DECIMAL columns. NOME stays NULL.
    for (const QString& c : codigos)
        geral().executa("INSERT INTO CODIGOS (COD) VALUES (?)", {c});
}

} // namespace

// Rebuilds CLIENTES before each test. The three rows differ in CLIOBS on purpose: NULL, only
// blanks, and a real value.
struct Buscas : testing::Test {
    static void SetUpTestSuite() { BancoDeTeste::instancia().conectaGeral(); }
    void SetUp() override
    {
        geral().executa("DROP TABLE IF EXISTS CLIENTES");
        geral().executa("CREATE TABLE CLIENTES (CLICOD INT PRIMARY KEY, CLINOM VARCHAR(60), CLIOBS VARCHAR(20)) "
                        "CHARACTER SET latin1");
        geral().executa("INSERT INTO CLIENTES VALUES (1, 'ANA', NULL), (2, 'O BRIEN', '   '), (3, 'BIA', 'X')");
    }
};

TEST_F(Buscas, BuscaCampoPorTextoEPorNumero)
{
    // The last argument says whether the value is text: false puts a bare 3 in the statement, true
    // a quoted 'ANA'.
    EXPECT_EQ(BuscaCampo("CLICOD", "CLINOM", "CLIENTES", "3", false), "BIA");
    EXPECT_EQ(TEXTO_SQL(), "SELECT CLINOM FROM CLIENTES WHERE CLICOD = 3");
    EXPECT_EQ(BuscaCampo("CLINOM", "CLICOD", "CLIENTES", "ANA", true), "1");
    EXPECT_EQ(TEXTO_SQL(), "SELECT CLICOD FROM CLIENTES WHERE CLINOM = 'ANA'");
    // Blanks around a number are accepted, and the field may be any SQL expression, with an alias
    // or with commas and quotes of its own.
    EXPECT_EQ(BuscaCampo("CLICOD", "COUNT(*) AS CONTAGEM", "CLIENTES", " 2 ", false), "1");
    EXPECT_EQ(BuscaCampo("CLICOD", "CONCAT_WS('-',CLICOD,CLINOM)", "CLIENTES", "2", false), "2-O BRIEN");
}

TEST_F(Buscas, SemLinhaNuloEBrancoDaoVazioOuOPadrao)
{
    // Code 9 has no row, code 1 holds NULL and code 2 holds three blanks. BuscaCampo gives an
    // empty text for all three; BuscaCampoPadrao uses "P" only for the first two and returns the
    // blanks untouched.
    struct Caso { const char* cod; const char* campo; const char* busca; const char* padrao; };
    for (const Caso& c : {Caso{"9", "CLINOM", "", "P"}, Caso{"1", "CLIOBS", "", "P"}, Caso{"2", "CLIOBS", "", "   "}}) {
        EXPECT_EQ(BuscaCampo("CLICOD", c.campo, "CLIENTES", c.cod, false).toStdString(), c.busca) << c.cod;
        EXPECT_EQ(BuscaCampoPadrao("CLICOD", c.campo, "CLIENTES", c.cod, false, "P").toStdString(), c.padrao)
            << c.cod;
    }
    // The bound values leave only client 3 (code above 1 and CLIOBS 'X'). A NULL field yields the
    // default, and an empty condition searches the whole table, so MAX gives 3.
    EXPECT_EQ(BuscaCampoCondicao("CLINOM", "CLIENTES", "CLICOD > ? AND CLIOBS = ?", "NINGUEM", {1, "X"}), "BIA");
    EXPECT_EQ(BuscaCampoCondicao("CLIOBS", "CLIENTES", "CLICOD = 1", "NULO"), "NULO");
    EXPECT_EQ(BuscaCampoCondicao("MAX(CLICOD)", "CLIENTES", "", ""), "3");
}

TEST_F(Buscas, ValorQueDeveSerNumeroSoViaJaComoNumero)
{
    // With false the value must be a plain number: an empty text, a decimal comma, hexadecimal, an
    // exponent or trailing characters throw ErroConversao instead of reaching the server.
    for (const char* v : {"1 OR 1=1", "", "1,5", "0x10", "1e3", "3;"})
        EXPECT_THROW(BuscaCampo("CLICOD", "CLINOM", "CLIENTES", v, false), ErroConversao) << v;
    // As text, the same kind of input is just a name that no client has. "-0" passes as a number
    // and finds no client 0.
    EXPECT_EQ(BuscaCampo("CLINOM", "CLICOD", "CLIENTES", "' OR '1'='1", true), "");
    EXPECT_EQ(BuscaCampo("CLICOD", "CLINOM", "CLIENTES", "-0", false), "");
    EXPECT_EQ(numeroEstrito("2.50").toDouble(), 2.5);
    EXPECT_EQ(numeroEstrito("+7").typeId(), QMetaType::LongLong);
}

TEST_F(Buscas, ConsultaValorDaPrimeiraLinha)
{
    // Only the first row counts, so descending order gives client 3. NULL and no row both become
    // an empty text, whereas an unknown column throws ErroBanco.
    EXPECT_EQ(ExecutaConsultaValor("SELECT CLINOM FROM CLIENTES ORDER BY CLICOD DESC"), "BIA");
    EXPECT_EQ(ExecutaConsultaValor("SELECT CLIOBS FROM CLIENTES WHERE CLICOD = ?", {1}), "");
    EXPECT_EQ(ExecutaConsultaValor2("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?", {7}), "");
    EXPECT_THROW(ExecutaConsultaValor("SELECT NADA FROM CLIENTES"), ErroBanco);
}

// One generator case. gera is a function rather than a value because the call must wait until the
// table exists; nome becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
struct CasoCodigo {
    const char* nome;
    const char* tipo;
    QStringList codigos;
    std::function<QString()> gera;
    const char* esperado;
};
class GeradoresDeCodigo : public testing::TestWithParam<CasoCodigo> {
public:
    static void SetUpTestSuite() { BancoDeTeste::instancia().conectaGeral(); }
};

TEST_P(GeradoresDeCodigo, DaOCodigoEsperado)
{
    tabelaDeCodigos(GetParam().tipo, GetParam().codigos);
    EXPECT_EQ(GetParam().gera().toStdString(), GetParam().esperado);
}

// ProximoCodigo adds 1 to the highest code (12.5 gives 13.5) but skips the 13-digit one in the
// text column. ProximoCodigoLivre also goes above the highest, leaving the gap at 3 and 4 to
// answer 6; it compares absolute values, so -7 leads to 8, and non-numeric codes count for
// nothing. ProximoCodigoLivreAPartir takes the first gap from its start: 1000, 1001, 1003 give
// 1002, and repeats do no harm. PrimeiroCodigoLivre fills the first gap from 1.
INSTANTIATE_TEST_SUITE_P(Casos, GeradoresDeCodigo, testing::Values(
    CasoCodigo{"proximo_tabela_vazia", "VARCHAR(20)", {}, [] { return ProximoCodigo("COD", "CODIGOS"); }, "1"},
    CasoCodigo{"proximo_ignora_codigo_de_barras", "VARCHAR(20)", {"1", "2", "7891234567895"},
               [] { return ProximoCodigo("COD", "CODIGOS"); }, "3"},
    CasoCodigo{"proximo_coluna_numerica", "INT", {"8", "12"}, [] { return ProximoCodigo("COD", "CODIGOS"); }, "13"},
    CasoCodigo{"proximo_coluna_decimal", "DECIMAL(19,3)", {"8", "12.5"},
               [] { return ProximoCodigo("COD", "CODIGOS"); }, "13.5"},
    CasoCodigo{"livre_coluna_decimal", "DECIMAL(19,3)", {"1", "2.5"},
               [] { return ProximoCodigoLivre("CODIGOS", "COD"); }, "3.5"},
    CasoCodigo{"livre_acima_do_maior", "VARCHAR(20)", {"1", "2", "5"},
               [] { return ProximoCodigoLivre("CODIGOS", "COD"); }, "6"},
    CasoCodigo{"livre_so_nao_numericos", "VARCHAR(20)", {"ABC", "X1"},
               [] { return ProximoCodigoLivre("CODIGOS", "COD"); }, "1"},
    CasoCodigo{"livre_pelo_valor_absoluto", "VARCHAR(20)", {"-7", "0002"},
               [] { return ProximoCodigoLivre("CODIGOS", "COD"); }, "8"},
    CasoCodigo{"a_partir_com_buraco", "VARCHAR(20)", {"1000", "1001", "1003"},
               [] { return ProximoCodigoLivreAPartir("CODIGOS", "COD", 1000); }, "1002"},
    CasoCodigo{"a_partir_sem_codigos_acima", "VARCHAR(20)", {"5", "999"},
               [] { return ProximoCodigoLivreAPartir("CODIGOS", "COD", 1000); }, "1000"},
    CasoCodigo{"a_partir_repetidos_e_seguidos", "VARCHAR(20)", {"1000", "1000", "1001", "1002"},
               [] { return ProximoCodigoLivreAPartir("CODIGOS", "COD", 1000); }, "1003"},
    CasoCodigo{"primeiro_livre", "INT", {"1", "2", "4"}, [] { return PrimeiroCodigoLivre("CODIGOS", "COD"); }, "3"},
    CasoCodigo{"primeiro_livre_vazia", "INT", {}, [] { return PrimeiroCodigoLivre2("CODIGOS", "COD"); }, "1"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(ProximoCodigoCadastro, ContagemMaisUmPulandoOsUsados)
{
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    cx.executa("DROP TABLE IF EXISTS PRODUTOS");
    cx.executa("CREATE TABLE PRODUTOS (PROD_CODIGO VARCHAR(20)) CHARACTER SET latin1");
    cx.executa("INSERT INTO PRODUTOS VALUES ('1'), ('3'), ('4'), ('5')");
    // The lower-case name goes into the statement as given, so the server must match table names
    // regardless of case.
    TABELA_CADASTRO() = "produtos";
    ProximoCodigoCadastro();
    EXPECT_EQ(PROXIMO_CODIGO(), "6");   // 4 rows: 5 is taken, 6 is free
    // TEXTO_SQL() keeps the last probe, the one that found no row. The code is quoted for PRODUTOS
    // and bare for CLIENTES.
    EXPECT_EQ(TEXTO_SQL(), "SELECT PROD_CODIGO FROM produtos WHERE PROD_CODIGO='6'");

    // This CLIENTES has a single column; the Buscas tests are unaffected because their SetUp
    // recreates the table.
    cx.executa("DROP TABLE IF EXISTS CLIENTES");
    cx.executa("CREATE TABLE CLIENTES (CLICOD INT)");
    cx.executa("INSERT INTO CLIENTES VALUES (1), (2)");
    TABELA_CADASTRO() = "clientes";
    ProximoCodigoCadastro();
    EXPECT_EQ(PROXIMO_CODIGO(), "3");
    EXPECT_EQ(TEXTO_SQL(), "SELECT CLICOD FROM clientes WHERE CLICOD=3");
}

TEST(TextoDoCampo, NumerosComVirgulaEDatasNoFormatoCurto)
{
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    cx.executa("DROP TABLE IF EXISTS VALORES");
    cx.executa("CREATE TABLE VALORES (ID INT, LIMITE DOUBLE(19,3), DIA DATE, MOMENTO DATETIME, HORA TIME, "
               "TEXTO VARCHAR(10))");
    cx.executa("INSERT INTO VALORES VALUES (1, 1500.5, '2026-12-15', '2026-12-15 09:05:07', '09:05:07', '1.5'), "
               "(2, 0.125, NULL, '2026-12-15 00:00:00', NULL, NULL)");
    struct Caso { const char* id; const char* coluna; const char* texto; };
    for (const Caso& c : {Caso{"1", "LIMITE", "1500,5"}, Caso{"2", "LIMITE", "0,125"}, Caso{"1", "DIA", "15/12/2026"},
                          Caso{"1", "MOMENTO", "15/12/2026 09:05:07"}, Caso{"2", "MOMENTO", "15/12/2026"},
                          Caso{"1", "HORA", "09:05:07"}, Caso{"1", "TEXTO", "1.5"}, Caso{"1", "ID", "1"},
                          Caso{"2", "DIA", ""}})
        EXPECT_EQ(BuscaCampo("ID", c.coluna, "VALORES", c.id, false).toStdString(), c.texto) << c.coluna;
}
