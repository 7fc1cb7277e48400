/*
 * Checks the statement builder, whose pending fields, tables, conditions and values sit in
 * module-wide lists: the Adiciona functions fill the lists, and an Executa or Monta call turns
 * them into one statement with its bound values. The first fixture installs a recording connection
 * and compares texts and parameter order, with answers queued in respostas and errors set in
 * falhaSeguinte. The second makes the same kind of calls against the test server and reads the
 * table back. Since the lists outlive a test, both fixtures empty them before each one.
 */
#include "conexaogravada.h"

#include "core/insertupdate.h"

#include "support/bancodeteste.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::BancoDeTeste;

namespace {

// Puts the state shared by all tests back to empty: the select lists, both lists of values and the
// two displayed texts. Counts stay after a failed statement, so a test that ends on an expected
// error would otherwise hand its entries to the next one.
void zeraModulo()
{
    LimpaSelect();
    LimpaCamposValores();
    LimpaCamposValores2();
    SQL_EXECUCAO().clear();
    ULTIMO_SELECT().clear();
}

// Gathers the seven counters so that one comparison with a vector of seven zeros proves that
// nothing is pending. A counter added here changes the size those comparisons expect.
std::vector<int> contagens()
{
    return {QTD_CAMPOS(), QTD_TABELAS(), QTD_CONDICOES(), QTD_AGRUPAMENTOS(), QTD_ORDENS(), QTD_GRAVA(), QTD_GRAVA2()};
}

} // namespace

// Statement texts and parameter order, seen through a recording connection.
struct TextosDoConstrutor : testing::Test {
    ConexaoGravada cx;
    void SetUp() override
    {
        zeraModulo();
        defineConexaoDoModulo(&cx);
    }
    void TearDown() override
    {
        // The module was given the address of cx, which dies with the fixture, so the pointer is
        // withdrawn before that happens.
        defineConexaoDoModulo(nullptr);
        zeraModulo();
    }
};

TEST_F(TextosDoConstrutor, SelectComCondicaoEOrdemZeraAsContagens)
{
    AdicionaCampo("CLICOD");
    AdicionaCampo("CLINOM");
    AdicionaTabela("CLIENTES");
    AdicionaCondicao("CLISTATUS = 'A'");
    AdicionaOrdem("CLINOM");
    // Queued before the call: ExecutaSelect gets these two rows as its result, which is where the
    // 2 in REGISTROS_AFETADOS comes from.
    cx.respostas << Registros({"CLICOD", "CLINOM"}, {{1, "ANA"}, {2, "BIA"}});
    Registros rs;
    ExecutaSelect(rs);
    EXPECT_EQ(cx.ultimo(), "Select CLICOD,CLINOM From CLIENTES Where CLISTATUS = 'A' Order By CLINOM");
    EXPECT_TRUE(cx.chamadas.last().valores.isEmpty());
    EXPECT_EQ(REGISTROS_AFETADOS(), 2);
    // The column is found whatever the case of the name, and the result stands on its first row
    // right after the select.
    EXPECT_EQ(rs.texto("clinom"), "ANA");
    // A select that succeeds uses up its lists, so the next statement starts from nothing.
    EXPECT_EQ(contagens(), std::vector<int>(7, 0));
    EXPECT_EQ(ULTIMO_SELECT(), cx.chamadas.last().sql);
}

// Values are bound in the order their markers appear in the finished text: the one of the join
// first, because From precedes Where, then those of each condition in turn.
TEST_F(TextosDoConstrutor, ValoresDeJuncaoCondicoesEAgrupamentosNaOrdemDoTexto)
{
    AdicionaCampo("C.CLICOD");
    AdicionaCampo("COUNT(*) AS CONTAGEM");
    AdicionaTabela("CLIENTES C LEFT JOIN CHAMADOS H ON H.CLICOD = C.CLICOD AND H.STATUS = ?", {"A"});
    AdicionaCondicao("C.CLINOM LIKE ?", {"%JO%"});
    // The condition brings its own parentheses. The builder joins conditions with AND and adds
    // none, so without them AND would bind tighter and the LIKE would restrict only the first half
    // of the OR.
    AdicionaCondicao("(C.CLICID = ? OR C.CLIUF = ?)", {"SANTOS", "SP"});
    AdicionaAgrupamento("C.CLICOD");
    AdicionaAgrupamento("C.CLINOM");
    AdicionaOrdem("CONTAGEM DESC");
    AdicionaOrdem("C.CLINOM");
    Registros rs;
    ExecutaSelect(rs);
    EXPECT_EQ(cx.ultimo(), "Select C.CLICOD,COUNT(*) AS CONTAGEM From CLIENTES C LEFT JOIN CHAMADOS H ON "
                           "H.CLICOD = C.CLICOD AND H.STATUS = ? Where C.CLINOM LIKE ? AND (C.CLICID = ? OR "
                           "C.CLIUF = ?) Group By C.CLICOD,C.CLINOM Order By CONTAGEM DESC,C.CLINOM");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"A", "%JO%", "SANTOS", "SP"}));
    // The displayed text is a second rendering, with each marker replaced by its value in quotes;
    // what goes to the connection keeps the markers.
    EXPECT_EQ(ULTIMO_SELECT().toStdString(),
              "Select C.CLICOD,COUNT(*) AS CONTAGEM From CLIENTES C LEFT JOIN CHAMADOS H ON H.CLICOD = C.CLICOD "
              "AND H.STATUS = 'A' Where C.CLINOM LIKE '%JO%' AND (C.CLICID = 'SANTOS' OR C.CLIUF = 'SP') "
              "Group By C.CLICOD,C.CLINOM Order By CONTAGEM DESC,C.CLINOM");
}

// Single and double quotes are deleted from a typed value before it is bound, so O'Brien "Jr" is
// stored as OBrien Jr.
TEST_F(TextosDoConstrutor, InsertDeDoisParesComAspasApagadas)
{
    AdicionaCampoValor("CLICOD", "7");
    AdicionaCampoValor("CLINOM", "O'Brien \"Jr\"");
    ExecutaInsert("CLIENTES");
    // The blank after the last parenthesis belongs to the text an insert produces, and the exact
    // comparisons count on it.
    EXPECT_EQ(cx.ultimo(), "INSERT INTO CLIENTES(CLICOD,CLINOM) VALUES(?,?) ");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"7", "OBrien Jr"}));
    // Digits typed as text stay text; turning them into a number is left to the column's type in
    // the database.
    EXPECT_EQ(cx.chamadas.last().valores[0].typeId(), QMetaType::QString);
    EXPECT_EQ(QTD_GRAVA(), 0);
    EXPECT_EQ(SQL_EXECUCAO().toStdString(), "INSERT INTO CLIENTES(CLICOD,CLINOM) VALUES('7','OBrien Jr') ");
}

// A star at the start of a typed value means nothing special and is bound as data. SQL gets into
// the SET list only through AdicionaCampoExpressao, whose values take their place among the other
// pairs and ahead of the WHERE value.
TEST_F(TextosDoConstrutor, ValorDigitadoComEstrelaEDadoEExpressaoVaiPelaChamadaPropria)
{
    AdicionaCampoValor("PROD_OBS", "*PROD_ESTOQUE + 1");
    AdicionaCampoExpressao("PROD_ESTOQUE", "PROD_ESTOQUE + ?", {QString("2.500")});
    ExecutaUpdate("PRODUTOS", "PROD_CODIGO = ?", {"123"});
    EXPECT_EQ(cx.ultimo(), "UPDATE PRODUTOS SET PROD_OBS = ?,PROD_ESTOQUE = PROD_ESTOQUE + ? WHERE PROD_CODIGO = ?");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"*PROD_ESTOQUE + 1", "2.500", "123"}));
    EXPECT_EQ(QTD_GRAVA(), 0);
}

TEST_F(TextosDoConstrutor, UpdateSemWhereEUpdateComAsCondicoesDaLista)
{
    AdicionaCampoValor("CLISTATUS", "I");
    ExecutaUpdate("CLIENTES", "");
    EXPECT_EQ(cx.ultimo(), "UPDATE CLIENTES SET CLISTATUS = ?");

    // ExecutaUpdateCondicoes takes its WHERE from the pending conditions instead of an argument.
    // The SET values are bound before those of the conditions, giving A and then 5.
    AdicionaCampoValor("CLISTATUS", "A");
    AdicionaCondicao("CLICOD = ?", {5});
    AdicionaCondicao("CLISTATUS = 'I'");
    ExecutaUpdateCondicoes("CLIENTES");
    EXPECT_EQ(cx.ultimo(), "UPDATE CLIENTES SET CLISTATUS = ? Where CLICOD = ? AND CLISTATUS = 'I'");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"A", 5}));
    EXPECT_EQ(contagens(), std::vector<int>(7, 0));
}

TEST_F(TextosDoConstrutor, DeletesComWhereComCondicoesESemTabela)
{
    ExecutaDelete("CLIENTES", "CLICOD = ?", {9});
    EXPECT_EQ(cx.ultimo(), "DELETE FROM CLIENTES WHERE CLICOD = ?");
    // An empty table name makes both forms of delete return without sending anything, so after
    // three calls only the first is recorded.
    ExecutaDelete("", "CLICOD = 1");
    AdicionaCondicao("CLICOD = ?", {3});
    ExecutaDeleteCondicoes("");
    EXPECT_EQ(cx.chamadas.size(), 1);
    EXPECT_EQ(QTD_CONDICOES(), 1);   // no table: the conditions stay
    ExecutaDeleteCondicoes("CLIENTES");
    EXPECT_EQ(cx.ultimo(), "DELETE FROM CLIENTES Where CLICOD = ?");
    EXPECT_EQ(QTD_CONDICOES(), 0);
    // The call before used up the conditions, so the same call now deletes every row: an empty
    // list means no WHERE, not no delete.
    ExecutaDeleteCondicoes("CLIENTES");
    EXPECT_EQ(cx.ultimo(), "DELETE FROM CLIENTES");
}

// Each call first counts the rows that match and then picks the statement: a count of 1 leads to
// an UPDATE, a count of 0 to an INSERT. The queued answers play the part of those counts.
TEST_F(TextosDoConstrutor, InsereOuAtualizaPelosDoisCaminhos)
{
    cx.respostas << ConexaoGravada::umValor(1);
    AdicionaCampoValor("CONF_X", "S");
    InsereOuAtualiza("CONFIGURA", "CONF_ID = ?", {1});
    cx.respostas << ConexaoGravada::umValor(0);
    AdicionaCampoValor("CONF_X", "N");
    InsereOuAtualiza("CONFIGURA", "CONF_ID = ?", {1});
    ASSERT_EQ(cx.chamadas.size(), 4);
    EXPECT_EQ(cx.textos(), (QStringList{"SELECT COUNT(0) FROM CONFIGURA WHERE CONF_ID = ?",
                                        "UPDATE CONFIGURA SET CONF_X = ? WHERE CONF_ID = ?",
                                        "SELECT COUNT(0) FROM CONFIGURA WHERE CONF_ID = ?",
                                        "INSERT INTO CONFIGURA(CONF_X) VALUES(?) "}));
    EXPECT_EQ(cx.chamadas[1].valores, (QVariantList{"S", 1}));
    // The insert carries only the pairs added. The value of the WHERE is not turned into a column,
    // so a caller who wants CONF_ID in the new row must add it as a pair too.
    EXPECT_EQ(cx.chamadas[3].valores, (QVariantList{"N"}));
}

// Only the first insert has a pair to write. It uses up the list, so the second insert and the
// update send nothing, and MontaInsert returns an empty statement.
TEST_F(TextosDoConstrutor, InsertSemParesNaoFazNadaMesmoDepoisDeOutrosComandos)
{
    AdicionaCampoValor("A", "1");
    ExecutaInsert("T");
    ExecutaInsert("T");
    ExecutaUpdate("T", "");
    EXPECT_EQ(cx.chamadas.size(), 1);
    EXPECT_TRUE(MontaInsert("T").vazia());
}

// The second list is filled, run and emptied twice while the NOTA pair of the first one stays
// pending, so rows of one table can be written before the row of another is finished.
TEST_F(TextosDoConstrutor, SegundaListaEsperaAPrimeira)
{
    AdicionaCampoValor("NOTA", "10");
    AdicionaCampoValor2("ITEM", "1");
    ExecutaInsert2("ITENS");
    AdicionaCampoValor2("ITEM", "2");
    ExecutaInsert2("ITENS");
    EXPECT_EQ(QTD_GRAVA(), 1);
    // Building the statement uses up the first list just as running it does, though nothing is
    // sent: NOTAS is not among the recorded texts.
    const Instrucao i = MontaInsert("NOTAS");
    EXPECT_EQ(i.sql.toStdString(), "INSERT INTO NOTAS(NOTA) VALUES(?) ");
    EXPECT_EQ(i.valores, (QVariantList{"10"}));
    EXPECT_EQ(QTD_GRAVA(), 0);
    EXPECT_EQ(cx.textos(), (QStringList{"INSERT INTO ITENS(ITEM) VALUES(?) ", "INSERT INTO ITENS(ITEM) VALUES(?) "}));
    EXPECT_EQ(cx.chamadas[1].valores, (QVariantList{"2"}));
}

// Masking touches only the displayed texts; the connection still gets the real value. The mask is
// four stars here for a value of eight characters, so it does not tell the length.
TEST_F(TextosDoConstrutor, TextoMostradoEscondeSenhas)
{
    AdicionaCampoValor("NOME", "ANA");
    AdicionaCampoValor("SENHA", "segredo1");
    ExecutaInsert("SENHA_ABERTURA");
    EXPECT_EQ(SQL_EXECUCAO().toStdString(), "INSERT INTO SENHA_ABERTURA(NOME,SENHA) VALUES('ANA','****') ");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"ANA", "segredo1"}));

    // A value compared with the SENHA column in a condition is hidden as well, while the number
    // bound to NUMERO in the same statement stays readable.
    AdicionaCampo("NOME");
    AdicionaTabela("SENHA_ABERTURA");
    AdicionaCondicao("NUMERO = ?", {3});
    AdicionaCondicao("SENHA = ?", {"segredo2"});
    Registros rs;
    ExecutaSelect(rs);
    EXPECT_FALSE(ULTIMO_SELECT().contains("segredo2"));
    EXPECT_TRUE(ULTIMO_SELECT().contains("NUMERO = 3"));
}

// Names of tables and columns cannot be bound as values, so they are checked and refused with
// Erro. The record of calls stays empty, which shows that every refusal, even that of the
// existence check, comes before anything is sent.
TEST_F(TextosDoConstrutor, NomesQueNaoSaoIdentificadoresNaoChegamAoBanco)
{
    AdicionaCampoValor("CLINOM", "x");
    EXPECT_THROW(ExecutaInsert("CLIENTES(CLINOM) VALUES('a');DROP TABLE CLIENTES;--"), Erro);
    EXPECT_THROW(ExecutaUpdate("CLIENTES WHERE 1=1;--", ""), Erro);
    EXPECT_THROW(ExecutaDelete("CLIENTES;", ""), Erro);
    EXPECT_THROW(ExisteRegistro("CLIENTES --", ""), Erro);
    AdicionaCampoValor("CLINOM) VALUES(1);--", "x");
    EXPECT_THROW(ExecutaInsert("CLIENTES"), Erro);
    // A column without a name is refused too, rather than silently left out of the insert.
    AdicionaCampoValor("", "x");
    EXPECT_THROW(ExecutaInsert("CLIENTES"), Erro);
    EXPECT_TRUE(cx.chamadas.isEmpty());
}

TEST_F(TextosDoConstrutor, MarcadoresEValoresPrecisamBater)
{
    AdicionaCampo("A");
    AdicionaTabela("T");
    AdicionaCondicao("B = ?");   // a marker with no value
    Registros rs;
    EXPECT_THROW(ExecutaSelect(rs), Erro);
    AdicionaCampo("A");
    AdicionaTabela("T");
    // Of the four question marks only the last asks for a value; the others stand inside single
    // quotes, double quotes and backticks. The select succeeds with one value only because the
    // unmatched condition of the failed select was dropped.
    AdicionaCondicao("B = '?' AND C = \"?\" AND `D?` = ?", {1});   // quoted marks are not markers
    ExecutaSelect(rs);
    EXPECT_EQ(cx.chamadas.size(), 1);
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{1}));
    // An expression is checked when it is added, before any statement is built.
    EXPECT_THROW(AdicionaCampoExpressao("E", "E + ?", {}), Erro);
}

// A list takes at most 99 entries. The loop adds A0 to A98, and the next one throws and leaves the
// count at 99.
TEST_F(TextosDoConstrutor, CentesimaEntradaEstouraALista)
{
    for (int i = 0; i < 99; ++i)
        AdicionaCondicao(QString("A%1 = 1").arg(i));
    EXPECT_THROW(AdicionaCondicao("A = 1"), Erro);
    EXPECT_EQ(QTD_CONDICOES(), 99);
    QTD_CONDICOES() = 0;   // zeroing the count clears the list
    AdicionaCondicao("B = 1");
    AdicionaCampo("*");
    AdicionaTabela("T");
    Registros rs;
    ExecutaSelect(rs);
    EXPECT_EQ(cx.ultimo(), "Select * From T Where B = 1");
}

// After a failure the counts can still be read, but the entries are spent: the first entry added
// afterwards begins a new list. Insert, select and InsereOuAtualiza are each put through it.
TEST_F(TextosDoConstrutor, DepoisDeUmaFalhaAsContagensFicamMasNadaPassaAoProximoComando)
{
    AdicionaCampoValor("CLICOD", "1");
    AdicionaCampoValor("CLINOM", "ANA");
    cx.falhaSeguinte = ErroBanco("Duplicate entry '1' for key 'PRIMARY'", "1062");
    EXPECT_THROW(ExecutaInsert("CLIENTES"), ErroBanco);
    EXPECT_EQ(QTD_GRAVA(), 2);

    AdicionaCampoValor("FORCOD", "3");
    ExecutaInsert("FORNECEDORES");
    EXPECT_EQ(cx.ultimo(), "INSERT INTO FORNECEDORES(FORCOD) VALUES(?) ");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"3"}));

    AdicionaCampo("A");
    AdicionaTabela("T");
    AdicionaCondicao("B = ?", {1});
    cx.falhaSeguinte = ErroBanco("lost connection");
    Registros rs;
    EXPECT_THROW(ExecutaSelect(rs), ErroBanco);
    EXPECT_EQ(REGISTROS_AFETADOS(), 0);
    EXPECT_EQ(QTD_CONDICOES(), 1);
    AdicionaCampo("C");
    AdicionaTabela("U");
    // The condition still counted above must not come back: this select adds none, and its text
    // ends after the table.
    ExecutaSelect(rs);
    EXPECT_EQ(cx.ultimo(), "Select C From U");

    AdicionaCampoValor("X", "1");
    cx.falhaSeguinte = ErroBanco("lost connection");
    // The error strikes the count that InsereOuAtualiza runs first, before the pair X was used in
    // any statement. X must still not travel with Y in the next insert.
    EXPECT_THROW(InsereOuAtualiza("T", "ID = ?", {1}), ErroBanco);
    AdicionaCampoValor("Y", "2");
    ExecutaInsert("T");
    EXPECT_EQ(cx.ultimo(), "INSERT INTO T(Y) VALUES(?) ");
}

// No rows and a Null both come out as an empty text. With several rows and columns the first field
// of the first row is returned, here x.
TEST_F(TextosDoConstrutor, PrimeiroValorDoSelect)
{
    struct Caso { Registros resposta; const char* esperado; };
    const Caso casos[] = {{Registros({"A"}, {}), ""},
                          {ConexaoGravada::umValor(QVariant()), ""},
                          {Registros({"A", "B"}, {{"x", "y"}, {"z", "w"}}), "x"}};
    for (const Caso& c : casos) {
        cx.respostas << c.resposta;
        AdicionaCampo("A");
        AdicionaTabela("T");
        EXPECT_EQ(SelectPrimeiroValor().toStdString(), c.esperado);
    }
}

// Effects on the real server.
struct ConstrutorNoServidor : testing::Test {
    // The table is made once for all the tests of the fixture and only emptied between them, so a
    // test must leave its structure alone.
    static void SetUpTestSuite()
    {
        Conexao& cx = BancoDeTeste::instancia().conectaGeral();
        cx.executa("DROP TABLE IF EXISTS CLIENTES");
        cx.executa("CREATE TABLE CLIENTES (CLICOD INT NOT NULL PRIMARY KEY, CLINOM VARCHAR(60), "
                   "CLISTATUS CHAR(1), CLIOBS TEXT) ENGINE=InnoDB CHARACTER SET latin1");
    }
    void SetUp() override
    {
        zeraModulo();
        CONEXAO_GERAL().executa("DELETE FROM CLIENTES");
    }
    // The condition is pasted into the statement as it stands, so it is meant for literals written
    // in the tests. The default counts the whole table.
    static qint64 contagem(const QString& where = "1=1")
    {
        return CONEXAO_GERAL().consulta("SELECT COUNT(*) FROM CLIENTES WHERE " + where).campo(0).toLongLong();
    }
    // Reads through the connection and not through the builder, so a check in the middle of a test
    // leaves the pending lists untouched.
    static QString obs(int cod)
    {
        return CONEXAO_GERAL().consulta("SELECT CLIOBS FROM CLIENTES WHERE CLICOD = ?", {cod}).texto(0);
    }
    // Uses the shared list of values: a pair still pending when this is called would go into the
    // same insert.
    static void insere(int cod, const QString& nome, const QString& status = "A")
    {
        AdicionaCampoValor("CLICOD", QString::number(cod));
        AdicionaCampoValor("CLINOM", nome);
        AdicionaCampoValor("CLISTATUS", status);
        ExecutaInsert("CLIENTES");
    }
};

TEST_F(ConstrutorNoServidor, InsereSelecionaAtualizaEApaga)
{
    insere(1, QStringLiteral("JOSÉ"));
    insere(2, "ANA");
    insere(3, "BIA", "I");
    AdicionaCampo("CLICOD");
    AdicionaCampo("CLINOM");
    AdicionaTabela("CLIENTES");
    AdicionaCondicao("CLISTATUS = 'A'");
    AdicionaOrdem("CLINOM");
    Registros rs;
    ExecutaSelect(rs);
    ASSERT_EQ(rs.quantidade(), 2);
    EXPECT_EQ(REGISTROS_AFETADOS(), 2);
    EXPECT_EQ(rs.texto("CLINOM"), "ANA");
    rs.proximo();
    EXPECT_EQ(rs.texto(1), QStringLiteral("JOSÉ"));

    // The sum is done by the server: ANA has code 2 and ends with 12.
    AdicionaCampoExpressao("CLICOD", "CLICOD + ?", {10});
    ExecutaUpdate("CLIENTES", "CLINOM = ?", {"ANA"});
    EXPECT_EQ(contagem("CLICOD = 12"), 1);

    AdicionaCampoValor("CLISTATUS", "X");
    ExecutaUpdate("CLIENTES", "");
    EXPECT_EQ(contagem("CLISTATUS = 'X'"), 3);

    // The codes are now 1, 12 and 3, so the condition takes two rows and leaves one.
    AdicionaCondicao("CLICOD > ?", {2});
    ExecutaDeleteCondicoes("CLIENTES");
    EXPECT_EQ(contagem(), 1);
    ExecutaDelete("CLIENTES", "");
    EXPECT_EQ(contagem(), 0);
}

TEST_F(ConstrutorNoServidor, ExisteRegistroEInsereOuAtualiza)
{
    EXPECT_FALSE(ExisteRegistro("CLIENTES", ""));
    AdicionaCampoValor("CLICOD", "1");
    AdicionaCampoValor("CLINOM", "ANA");
    InsereOuAtualiza("CLIENTES", "");   // empty table: inserts
    EXPECT_EQ(contagem(), 1);
    insere(2, "BIA");
    EXPECT_TRUE(ExisteRegistro("CLIENTES", "CLINOM = ?", {"BIA"}));
    AdicionaCampoValor("CLISTATUS", "Z");
    InsereOuAtualiza("CLIENTES", "");   // rows and no WHERE: all of them updated
    EXPECT_EQ(contagem("CLISTATUS = 'Z'"), 2);
    AdicionaCampoValor("CLINOM", "CIDA");
    InsereOuAtualiza("CLIENTES", "CLICOD = ?", {2});
    EXPECT_EQ(contagem("CLINOM = 'CIDA'"), 1);
    EXPECT_EQ(contagem(), 2);
}

TEST_F(ConstrutorNoServidor, ValoresHostisSaoGravadosComoDadoENadaMaisMuda)
{
    insere(1, "TESTEMUNHA");
    // Three characters repeated 1666 times make 4998, and the two at the end bring the text to
    // 5000, the size asserted below.
    const QString longo = QStringLiteral("ção").repeated(1666) + "ab";
    // What each value must be stored as: quote characters deleted, nothing else touched.
    const struct { QString digitado, gravado; } hostis[] = {
        {"' OR '1'='1", " OR 1=1"},
        {"*1", "*1"},
        {"*CLICOD + 1", "*CLICOD + 1"},
        {"final com barra\\", "final com barra\\"},
        {"\\", "\\"},
        {"\"aspas\" duplas", "aspas duplas"},
        {"100%", "100%"},
        {"a_b", "a_b"},
        {"x'); DELETE FROM CLIENTES; --", "x); DELETE FROM CLIENTES; --"},
        {longo, longo},
    };
    int cod = 10;
    for (const auto& h : hostis) {
        AdicionaCampoValor("CLICOD", QString::number(cod));
        AdicionaCampoValor("CLINOM", "H");
        AdicionaCampoValor("CLIOBS", h.digitado);
        ExecutaInsert("CLIENTES");
        EXPECT_EQ(obs(cod).toStdString(), h.gravado.toStdString()) << h.digitado.left(40).toStdString();
        ++cod;
    }
    EXPECT_EQ(longo.size(), 5000);
    // The witness row plus one for each value: a value that ran as SQL and removed or added rows
    // would change this sum.
    EXPECT_EQ(contagem(), 1 + qsizetype(std::size(hostis)));
    EXPECT_EQ(contagem("CLICOD = 1 AND CLINOM = 'TESTEMUNHA' AND CLIOBS IS NULL"), 1);

    // A hostile WHERE value changes no other row.
    AdicionaCampoValor("CLINOM", "MUDOU");
    // Unlike a typed field value, a WHERE value keeps its quotes. The stored text lost them, so
    // nothing is equal to it and no row changes.
    ExecutaUpdate("CLIENTES", "CLIOBS = ?", {"' OR '1'='1"});
    EXPECT_EQ(contagem("CLINOM = 'MUDOU'"), 0);
    AdicionaCampoValor("CLINOM", "MUDOU");
    ExecutaUpdate("CLIENTES", "CLIOBS = ?", {" OR 1=1"});
    EXPECT_EQ(contagem("CLINOM = 'MUDOU'"), 1);
}

// escapaLike makes the wildcards literal and ClausulaEscape declares the escape character it uses,
// so the two must go together. Each mark then finds only the name that contains it, while 100
// finds both 100% and 100 REAIS.
TEST_F(ConstrutorNoServidor, PorcentagemESublinhadoNumaBuscaLikeCasamSoElesMesmos)
{
    const char* nomes[] = {"100%", "100 REAIS", "A_B", "AXB", "BARRA\\", "BARRAS", "OI!", "OI"};
    int cod = 1;
    for (const char* n : nomes)
        insere(cod++, n);
    struct Caso { const char* digitado; int achados; };
    for (const Caso& c : {Caso{"%", 1}, Caso{"_", 1}, Caso{"\\", 1}, Caso{"!", 1}, Caso{"100", 2}}) {
        AdicionaCampo("COUNT(*)");
        AdicionaTabela("CLIENTES");
        AdicionaCondicao("CLINOM LIKE ?" + ClausulaEscape(), {"%" + escapaLike(c.digitado) + "%"});
        EXPECT_EQ(SelectPrimeiroValor().toInt(), c.achados) << c.digitado;
    }
}

TEST_F(ConstrutorNoServidor, ChaveDuplicadaSobeAoChamadorEMantemAContagem)
{
    insere(1, "ANA");
    AdicionaCampoValor("CLICOD", "1");
    AdicionaCampoValor("CLINOM", "OUTRA");
    try {
        ExecutaInsert("CLIENTES");
        FAIL() << "the duplicate key was accepted";
    } catch (const ErroBanco& e) {
        // 1062 is the server's number for a duplicate key, kept as text in the error.
        EXPECT_EQ(e.numero(), "1062");
    }
    EXPECT_EQ(QTD_GRAVA(), 2);
    insere(2, "BIA");   // the next statement carries nothing of the failed one
    EXPECT_EQ(contagem(), 2);
    EXPECT_EQ(contagem("CLINOM = 'OUTRA'"), 0);
}

// NAO_EXISTE is a well-formed name, so it passes the builder's own check and it is the server that
// refuses it. The pair stays counted but does not enter the next update.
TEST_F(ConstrutorNoServidor, UpdateComNomeDeColunaInexistenteSobeEListaNaoVaza)
{
    insere(1, "ANA");
    AdicionaCampoValor("NAO_EXISTE", "1");
    EXPECT_THROW(ExecutaUpdate("CLIENTES", ""), ErroBanco);
    EXPECT_EQ(QTD_GRAVA(), 1);
    AdicionaCampoValor("CLINOM", "BIA");
    ExecutaUpdate("CLIENTES", "CLICOD = ?", {1});
    EXPECT_EQ(contagem("CLINOM = 'BIA'"), 1);
}
