/*
 * Checks the object that gathers tables, fields, conditions and values through separate calls,
 * then turns them into one statement and clears them for the next. The first group of tests points
 * it at a recording connection, which keeps each statement with its bound values and hands back
 * queued answers, so exact SQL can be compared without a server. The second group runs on the real
 * server, where the object uses the general connection unless INDICA_CONEXAO names another.
 * Expected texts are exact, down to letter case and trailing blanks.
 */
#include "conexaogravada.h"

#include "widgets/listas.h"
#include "core/cbanco.h"
#include "core/insertupdate.h"

#include "platform/instalacao.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace core;
using testsupport::BancoDeTeste;

// cx is declared before b so that it is destroyed after the object that uses it. INDICA_CONEXAO
// must come before any statement, or b would use the general connection.
struct TextosDoObjeto : testing::Test {
    ConexaoGravada cx;
    cBANCO b;
    void SetUp() override { b.INDICA_CONEXAO(cx); }
};

TEST_F(TextosDoObjeto, InsertComTabelaVaziaUsaAListaFromEDevolveONome)
{
    b.TABELA("CONFIGURA");
    b.GRAVAR("CONF_COD_EMPRESA", "1");
    // An empty name makes INSERT take the table from the TABELA list and write it back into this
    // variable, which is why it is not a literal.
    QString tabela;
    b.INSERT(tabela);
    EXPECT_EQ(tabela, "CONFIGURA");
    EXPECT_EQ(cx.ultimo(), "INSERT INTO CONFIGURA(CONF_COD_EMPRESA) VALUES(?) ");
    EXPECT_EQ(b.QTD_GRAVA(), 0);
    EXPECT_EQ(b.QTD_TABELAS(), 0);
}

TEST_F(TextosDoObjeto, UpdateCondicaoDeleteCondicaoEApaga)
{
    b.TABELA("EMPRESAS");
    b.CAMPO("EMP_NOM");
    b.GRAVAR("EMP_NOM", "LOJA D'ÁGUA");
    b.CONDICAO("EMP_COD = ?", {4});
    QString tabela;
    b.UPDATE_CONDICAO(tabela);
    EXPECT_EQ(tabela, "EMPRESAS");
    EXPECT_EQ(cx.ultimo(), "UPDATE EMPRESAS SET EMP_NOM = ? Where EMP_COD = ?");
    // Values follow the order of the markers: first those of SET, then those of the condition.
    // GRAVAR's text loses its apostrophe on the way.
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{QStringLiteral("LOJA DÁGUA"), 4}));
    // CAMPO plays no part in the UPDATE text, yet its list is emptied with the others.
    EXPECT_EQ(b.QTD_CAMPOS() + b.QTD_CONDICOES() + b.QTD_GRAVA() + b.QTD_TABELAS(), 0);

    b.CONDICAO("EMP_COD = ?", {5});
    b.DELETE_CONDICAO("EMPRESAS");
    // Conditions gathered by CONDICAO are joined with "Where", while a condition passed as an
    // argument gets "WHERE"; the expected texts tell the two paths apart.
    EXPECT_EQ(cx.ultimo(), "DELETE FROM EMPRESAS Where EMP_COD = ?");
    b.DELETE("EMPRESAS", "EMP_COD = ?", {6});
    EXPECT_EQ(cx.ultimo(), "DELETE FROM EMPRESAS WHERE EMP_COD = ?");
    b.APAGA("EMPRESAS");   // no condition: the server refuses the text
    EXPECT_EQ(cx.ultimo(), "DELETE FROM EMPRESAS WHERE ");
}

// These variants hand back the text and values as an Instrucao. Each one still uses up the pending
// GRAVAR values, so A must be given again before the next statement.
TEST_F(TextosDoObjeto, VariantesGeraSqlDevolvemSemExecutar)
{
    b.GRAVAR("A", "1");
    const Instrucao ins = b.INSERT_GERASQL("T");
    EXPECT_EQ(ins.sql.toStdString(), "INSERT INTO T(A) VALUES(?) ");
    b.GRAVAR("A", "2");
    const Instrucao up = b.UPDATE_GERASQL("T", "B = ?", {3});
    EXPECT_EQ(up.sql.toStdString(), "UPDATE T SET A = ? WHERE B = ?");
    EXPECT_EQ(up.valores, (QVariantList{"2", 3}));
    b.GRAVAR("A", "3");
    b.CONDICAO("B = 1");
    EXPECT_EQ(b.UPDATE_CONDICAO_GERASQL("T").sql.toStdString(), "UPDATE T SET A = ? Where B = 1");
    b.CAMPO("A");
    b.TABELA("T");
    b.GROUP("A");
    EXPECT_EQ(b.SELECIONE_GERASQL().sql.toStdString(), "Select A From T Group By A");
    EXPECT_EQ(b.Query2(), "Select A From T Group By A");
    // The previous UPDATE consumed the last value, and an insert with nothing to write comes back
    // empty.
    EXPECT_TRUE(b.INSERT_GERASQL("T").vazia());
    EXPECT_TRUE(cx.chamadas.isEmpty());
}

// With true the lists survive the count, so the second call repeats the same query without
// refilling them; with false they are cleared. A count of 2 means true, 0 means false.
TEST_F(TextosDoObjeto, VerExist2ContaComAsClausulasEGuardaAsListasQuandoPedido)
{
    b.TABELA("T");
    b.CONDICAO("A = ?", {"x"});
    b.ORDER("A");
    cx.respostas << ConexaoGravada::umValor(2);
    EXPECT_TRUE(b.VER_EXIST2(true));
    EXPECT_EQ(cx.ultimo(), "Select COUNT(*) From T Where A = ? Order By A");
    EXPECT_EQ(b.QTD_TABELAS(), 1);
    cx.respostas << ConexaoGravada::umValor(0);
    EXPECT_FALSE(b.VER_EXIST2(false));
    EXPECT_EQ(b.QTD_TABELAS() + b.QTD_CONDICOES() + b.QTD_ORDENS(), 0);
}

TEST_F(TextosDoObjeto, Selecione2ComOutroNumeroNaoFazNada)
{
    b.CAMPO("A");
    b.TABELA("T");
    // Number 3 selects nothing: no statement runs and the gathered lists stay. Number 2 then uses
    // those same lists, fills REC2 and clears them.
    b.SELECIONE2(3);
    EXPECT_TRUE(cx.chamadas.isEmpty());
    EXPECT_EQ(b.QTD_CAMPOS(), 1);
    cx.respostas << Registros({"A"}, {{1}, {2}});
    b.SELECIONE2(2);
    EXPECT_EQ(b.REC2().quantidade(), 2);
    EXPECT_EQ(b.REGISTROS(), 2);
    EXPECT_EQ(b.QTD_CAMPOS(), 0);
}

TEST_F(TextosDoObjeto, BuscasDlinkComEsemWhere)
{
    // Answers are consumed in order, one for each of the first four lookups. The fifth has none
    // because its value fails conversion first.
    cx.respostas << ConexaoGravada::umValor("ANA") << ConexaoGravada::umValor(QVariant())
                 << ConexaoGravada::umValor(QVariant()) << Registros({"C"}, {});
    EXPECT_EQ(b.DLINK("CLICOD", "CLINOM", "CLIENTES", "12", false), "ANA");
    // The statement that runs has a marker and a bound integer 12; TEXTO_SQL() holds a readable
    // form with the value written in.
    EXPECT_EQ(cx.ultimo(), "SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{qlonglong(12)}));
    EXPECT_EQ(TEXTO_SQL(), "SELECT CLINOM FROM CLIENTES WHERE CLICOD = 12");
    // An empty key column leaves out the WHERE altogether, and the NULL answer becomes an empty
    // text.
    EXPECT_EQ(b.DLINK("", "MAX(CLICOD)", "CLIENTES", "", false), "");
    EXPECT_EQ(cx.ultimo(), "SELECT MAX(CLICOD) FROM CLIENTES");
    // As text the whole value is bound to one marker. DLINK2 gives its default for NULL, and
    // DLINK3 does so when there is no row.
    EXPECT_EQ(b.DLINK2("CLICOD", "CLINOM", "CLIENTES", "1 OR 1=1", true, "NADA"), "NADA");
    EXPECT_EQ(cx.chamadas.last().valores, (QVariantList{"1 OR 1=1"}));
    EXPECT_EQ(b.DLINK3("CLINOM", "CLIENTES", "CLIUF = ?", "PADRAO", {"SP"}), "PADRAO");
    EXPECT_EQ(cx.ultimo(), "SELECT CLINOM FROM CLIENTES WHERE CLIUF = ?");
    EXPECT_THROW(b.DLINK("CLICOD", "CLINOM", "CLIENTES", "1 OR 1=1", false), ErroConversao);
}

// Despite its name, REC_EOF returns true when there are rows. With none it returns false after
// showing the warning, which must be scripted beforehand.
TEST_F(TextosDoObjeto, RecEofAvisaQuandoNaoHaLinha)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(platform::Icon::Warning, "KORVANTO", "Atenção, nenhuma informação encontrada nessa consulta !",
                   platform::Button::Ok);
    EXPECT_FALSE(b.REC_EOF(Registros({"A"}, {})));
    EXPECT_TRUE(b.REC_EOF(Registros({"A"}, {{1}})));
}

TEST_F(TextosDoObjeto, CarregaComboComOPrimeiroCampoDeCadaLinha)
{
    QComboBox combo;
    combo.addItem("VELHO");
    Registros rs({"A", "B"}, {{"SP", 1}, {QVariant(), 2}, {"RJ", 3}});
    b.CARREGA_COMBO(rs, &combo);
    // Three items, not four: the old one is removed first. A NULL still takes a place, as a blank
    // item, so item positions match row positions. The record set is read through to its end.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "SP");
    EXPECT_EQ(combo.itemText(1), "");
    EXPECT_TRUE(rs.eof());
}

// On the real server.
struct ObjetoNoServidor : testing::Test {
    // The table is created once for the group and only its rows are deleted before each test.
    static void SetUpTestSuite()
    {
        Conexao& cx = BancoDeTeste::instancia().conectaGeral();
        cx.executa("DROP TABLE IF EXISTS CONFIGURA");
        cx.executa("CREATE TABLE CONFIGURA (CONF_COD_EMPRESA VARCHAR(10), CONF_OBS VARCHAR(40)) "
                   "ENGINE=InnoDB CHARACTER SET latin1");
    }
    void SetUp() override { CONEXAO_GERAL().executa("DELETE FROM CONFIGURA"); }
};

TEST_F(ObjetoNoServidor, InsertPelaListaFromGravaNaTabela)
{
    cBANCO b;
    b.TABELA("CONFIGURA");
    b.GRAVAR("CONF_COD_EMPRESA", "1");
    QString tabela;
    b.INSERT(tabela);
    EXPECT_EQ(tabela, "CONFIGURA");
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT CONF_COD_EMPRESA FROM CONFIGURA").texto(0), "1");
    EXPECT_EQ(b.QTD_GRAVA() + b.QTD_TABELAS(), 0);
}

TEST_F(ObjetoNoServidor, VerExistSemLinhaEFalsoEGuardaOTexto)
{
    cBANCO b;
    EXPECT_FALSE(b.VER_EXIST("CONFIGURA", "CONF_COD_EMPRESA = ?", {"9"}));
    // SQL_EXECUCAO() shows the condition with its value written in and quoted, though it was
    // passed separately.
    EXPECT_EQ(b.SQL_EXECUCAO(), "SELECT COUNT(0) FROM CONFIGURA WHERE CONF_COD_EMPRESA = '9'");
    // The condition only looks for the row; it does not supply its code, so the code must also be
    // given through GRAVAR when the row is new.
    b.GRAVAR("CONF_COD_EMPRESA", "9");
    b.INSERT_OU_UPDATE("CONFIGURA", "CONF_COD_EMPRESA = ?", {"9"});
    b.GRAVAR("CONF_OBS", "DE NOVO");
    b.INSERT_OU_UPDATE("CONFIGURA", "CONF_COD_EMPRESA = ?", {"9"});
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT COUNT(*) FROM CONFIGURA WHERE CONF_OBS = 'DE NOVO'").campo(0), 1);
}

TEST_F(ObjetoNoServidor, Dlink2DaOPadraoNoNuloEDlinkDaVazio)
{
    CONEXAO_GERAL().executa("INSERT INTO CONFIGURA VALUES ('5', NULL)");
    cBANCO b;
    // The row exists but CONF_OBS is NULL: DLINK2 answers with its default, DLINK with an empty
    // text.
    EXPECT_EQ(b.DLINK2("CONF_COD_EMPRESA", "CONF_OBS", "CONFIGURA", "5", true, "PADRAO"), "PADRAO");
    EXPECT_EQ(b.DLINK("CONF_COD_EMPRESA", "CONF_OBS", "CONFIGURA", "5", true), "");
    EXPECT_EQ(b.DLINK5("CONF_COD_EMPRESA", "CONF_COD_EMPRESA", "CONFIGURA", "5", false), "5");
    b.CAMPO("CONF_COD_EMPRESA");
    b.TABELA("CONFIGURA");
    // RETORNA builds the SELECT from the lists and gives back a single value; the table holds just
    // one row here, so no condition is needed.
    EXPECT_EQ(b.RETORNA(), "5");
}

TEST_F(ObjetoNoServidor, OutraConexaoRecebeOsComandosEAGeralNaoEnxerga)
{
    const auto s = testsupport::servidorDeTeste();
    Conexao outra("OUTRA_CBANCO");
    cBANCO::ABRE_BANCO2(outra, s.host, BancoDeTeste::instancia().nome(), s.usuario, s.senha, s.porta);
    // A temporary table is visible only to the session that created it. The insert and the count
    // of 1 therefore prove that b used outra, and the failure on the general connection proves the
    // two sessions are separate.
    outra.executa("CREATE TEMPORARY TABLE SO_NA_OUTRA (A VARCHAR(5))");
    cBANCO b;
    EXPECT_EQ(&b.CONEXAO(), &CONEXAO_GERAL());
    b.INDICA_CONEXAO(outra);
    b.GRAVAR("A", "x");
    b.INSERT("SO_NA_OUTRA");
    b.CAMPO("COUNT(*)");
    b.TABELA("SO_NA_OUTRA");
    EXPECT_EQ(b.RETORNA(), "1");
    EXPECT_THROW(CONEXAO_GERAL().consulta("SELECT * FROM SO_NA_OUTRA"), ErroBanco);
    outra.fecha();
}

TEST_F(ObjetoNoServidor, AbreBancoUsaOAdministradorDasConfiguracoesEFalhaSobe)
{
    const auto s = testsupport::servidorDeTeste();
    // ABRE_BANCO receives no user name, so the administrator's is stored in the settings first. It
    // is removed at the end because the setting would outlive the test.
    platform::Instalacao::setValor(chaves::UsuarioAdminBanco, s.usuario);
    Conexao adm("ADM_CBANCO");
    cBANCO::ABRE_BANCO(adm, s.host, "information_schema", "");
    // The name is compared in lower case because servers may report it in capitals.
    EXPECT_EQ(adm.consulta("SELECT DATABASE()").texto(0).toLower(), "information_schema");
    adm.fecha();

    Conexao errada("ERRADA_CBANCO");
    try {
        cBANCO::ABRE_BANCO2(errada, s.host, BancoDeTeste::instancia().nome(), s.usuario, "senha-errada", s.porta);
        FAIL() << "a wrong password opened the connection";
    } catch (const ErroBanco& e) {
        // A failed opening must reach the caller as ErroBanco with the connection-failure number,
        // and its text must not reveal the password that was tried.
        EXPECT_EQ(e.numero(), ErroFalhaConexao);
        EXPECT_FALSE(e.texto().contains("senha-errada"));
    }
    platform::Instalacao::remove(chaves::UsuarioAdminBanco);
}
