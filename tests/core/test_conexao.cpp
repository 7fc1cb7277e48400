/*
 * Tests the connection layer against a running MySQL-type server: building the ODBC connection
 * text, opening or refusing a session, binding values and reading rows back as typed QVariants.
 * The plain TEST cases send no query; the fixtures ConexaoTest and TipoDeColuna call conectaGeral
 * first and work through the shared global connection. Session settings, ini fields and
 * installation values outlive a test, so several cases restore them or close the connection at the
 * end. Expected dialogs are queued in a ScriptedInteraction before the call that shows them. The
 * bulk-read tests work out expected rows with the SQL formula repeated in C++, or compare two
 * readings of the same data.
 */
#include "core/conexao.h"
#include "core/configini.h"
#include "core/decimal.h"
#include "core/erros.h"

#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/sistema.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

TEST(TextoConexao, FormatoDaConexaoComValoresSimples)
{
    // The last field, the port, is empty, so no PORT attribute is written; the timeout and SSL
    // attributes are absent as well because espera and tls keep their defaults.
    const core::ParametrosConexao p {"MySQL ODBC 3.51 Driver", "192.168.0.1", "LOJA", "caixa", "qolfen", {}};
    EXPECT_EQ(core::TextoConexao(p).toStdString(),
              "DRIVER={MySQL ODBC 3.51 Driver};SERVER=192.168.0.1;DATABASE=LOJA;UID=caixa;PWD=qolfen;OPTION=3");
    EXPECT_FALSE(core::TextoConexao(p, true).contains("qolfen"));
}

TEST(TextoConexao, PontoEVirgulaNumValorNaoAcrescentaAtributo)
{
    // A value holding ; or } is wrapped in braces and its own } is doubled, so this password
    // becomes {a;DATABASE=outra}}}. Without that the driver would end PWD at the semicolon and
    // read DATABASE=outra as a second database attribute. The port, given this time, goes after
    // OPTION=3.
    const core::ParametrosConexao p {"MySQL ODBC 3.51 Driver", "h", "LOJA", "caixa", "a;DATABASE=outra}", "3307"};
    EXPECT_EQ(core::TextoConexao(p).toStdString(),
              "DRIVER={MySQL ODBC 3.51 Driver};SERVER=h;DATABASE=LOJA;UID=caixa;PWD={a;DATABASE=outra}}};"
              "OPTION=3;PORT=3307");
}

TEST(TextoConexao, EsperaPropriaETlsVerificado)
{
    core::ParametrosConexao p {"D", "h", "B", "u", "s", {}};
    // One wait in seconds feeds three attributes: connect, read and write timeouts all become 7.
    p.espera = 7;
    p.tls = true;
    // The certificate path holds ; and =, so it goes through the same brace quoting as a password.
    p.ca = "/etc/ca;X=1.pem";
    EXPECT_EQ(core::TextoConexao(p).toStdString(),
              "DRIVER={D};SERVER=h;DATABASE=B;UID=u;PWD=s;OPTION=3;CONN_TIMEOUT=7;READ_TIMEOUT=7;WRITE_TIMEOUT=7;"
              "SSLVERIFY=1;FORCETLS=1;SSLCA={/etc/ca;X=1.pem}");
}

// nome becomes part of the test's name, so it must be unique in the list and made of letters,
// digits and underscores, as gtest requires. antes is the format before the check and depois the
// one expected after it.
struct FormatoCaso { const char* nome; const char* antes; const char* depois; };
class FormatoData : public testing::TestWithParam<FormatoCaso> {};
TEST_P(FormatoData, FormatoCurtoOuSemBarraViraDiaMesAno)
{
    // FORMATO_DATA_CURTA() returns a reference to a shared setting, so the case plants its format
    // by assignment and VerificaFormatoData then corrects it in place.
    core::FORMATO_DATA_CURTA() = GetParam().antes;
    core::VerificaFormatoData();
    EXPECT_EQ(core::FORMATO_DATA_CURTA().toStdString(), GetParam().depois);
    // The setting is shared by the whole program: without this line the format of the last case
    // would stay, and SeparadorVazioAvisaENaoMuda expects to find dd/MM/yyyy.
    core::FORMATO_DATA_CURTA() = "dd/MM/yyyy";
}
// The first two cases are rewritten, for a two-digit year and for a hyphen. The last two must come
// out untouched: slashes with a four-digit year are enough, even with the month first.
INSTANTIATE_TEST_SUITE_P(Casos, FormatoData, testing::Values(
    FormatoCaso{"ano_com_dois_digitos", "dd/MM/yy", "dd/MM/yyyy"},
    FormatoCaso{"separador_hifen", "dd-MM-yyyy", "dd/MM/yyyy"},
    FormatoCaso{"ja_certo", "dd/MM/yyyy", "dd/MM/yyyy"},
    FormatoCaso{"mes_dia_ano_com_barra", "MM/dd/yyyy", "MM/dd/yyyy"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(FormatoData, SeparadorVazioAvisaENaoMuda)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::None, "KORVANTO", "Digite um separador válido", Button::Ok);
    // Three blanks count as an empty separator: the dialog is shown and the shared format keeps
    // the value it had on entry.
    core::DefineFormatoData("   ");
    EXPECT_EQ(core::FORMATO_DATA_CURTA(), "dd/MM/yyyy");
}

TEST(NomeComputador, EmMinusculasComDigitosEHifens)
{
    platform::setNomeComputador("CAIXA-02B");
    EXPECT_EQ(core::NomeComputador(), "caixa-02b");
    // Clears the name set above so that later tests do not run as CAIXA-02B.
    platform::setNomeComputador({});
}

TEST(TrataErroConexao, OutroNumeroNaoFazNada)
{
    testsupport::ScriptedInteraction roteiro;   // any message would fail the test
    core::TrataErroConexao("0");
    core::TrataErroConexao("3705");
}

// SetUp runs before every case, which is why a case may close the global connection, or end with a
// failed login, without reopening it.
struct ConexaoTest : testing::Test {
    void SetUp() override { BancoDeTeste::instancia().conectaGeral(); }

    // A statement over the rows of n(i), i from 1 to ate, with whatever it
    // adds after that first common table.
    static core::Registros sobreNumeros(int ate, const QString& resto)
    {
        core::Conexao& cx = core::CONEXAO_GERAL();
        // The recursion adds one row per step, so a series of 5000 needs a limit above that or it
        // would end early. The limit belongs to the session and is sent on every call, since
        // another test may have closed the connection.
        cx.executa("SET SESSION max_recursive_iterations = 10000");
        // With ate = 3 the rows are 1, 2, 3: a step is added while i is below 3. The number is
        // filled in before resto is joined, so % operators in resto are not touched by arg. resto
        // starts either with SELECT or with a comma and a further common table.
        return cx.consulta(
            QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(ate) + resto);
    }
};

TEST_F(ConexaoTest, BoaConexaoResponde)
{
    ASSERT_TRUE(core::CONEXAO_GERAL().aberta());
    const core::Registros r = core::CONEXAO_GERAL().consulta("SELECT DATABASE() AS BANCO");
    // Both names are lowered because a server may fold the case of database names. Asking for
    // "banco" when the column is BANCO also shows that field lookup ignores case.
    EXPECT_EQ(r.texto("banco").toLower(), BancoDeTeste::instancia().nome().toLower());
}

TEST_F(ConexaoTest, SegundaAberturaNaoMudaNadaENaoMostraNada)
{
    // The server gives each session its own id, so the same id before and after AbreConexao proves
    // the open session was kept, not replaced by a new one.
    const auto id = core::CONEXAO_GERAL().consulta("SELECT CONNECTION_ID()").campo(0);
    testsupport::ScriptedInteraction roteiro;
    core::AbreConexao();
    EXPECT_EQ(core::CONEXAO_GERAL().consulta("SELECT CONNECTION_ID()").campo(0), id);
    EXPECT_TRUE(roteiro.shown().isEmpty());
}

TEST_F(ConexaoTest, SenhaErradaDaMensagemDeTresLinhasEEncerra)
{
    // AbreConexao leaves an open connection as it is, so it must be closed first for the wrong
    // password to be tried.
    core::CONEXAO_GERAL().fecha();
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, "senha-errada");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção erro de conexão.",
                   "Sistema não responde a conexão.\r\n"
                   "Verifique  sua rede, ela não responde a conexão.\r\n"
                   " Por esta razão o sistema será Suspenso.",
                   Button::Ok);
    // The end of the program arrives here as an exception, which lets the test go on to check that
    // one message was shown and that the connection stayed closed.
    EXPECT_THROW(core::AbreConexao(), platform::ProgramaEncerrado);
    ASSERT_EQ(roteiro.messages().size(), 1);
    EXPECT_FALSE(core::CONEXAO_GERAL().aberta());
}

TEST_F(ConexaoTest, BancoInexistenteTemMensagemPropriaEEncerra)
{
    core::CONEXAO_GERAL().fecha();
    // Only the database name is changed here, and the text expected below must name that database
    // and the server instead of giving the general network message used for a refused password.
    core::ini().INI_BANCO = "NAO_EXISTE_KV";
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção erro de conexão.",
                   u"O banco de dados \"NAO_EXISTE_KV\" não existe no servidor "_qs + core::ini().INI_IP
                       + u".\r\nVerifique o nome do banco no arquivo de configuração (BANCO) ou crie o banco de dados "
                         u"no servidor.\r\n Por esta razão o sistema será Suspenso."_qs,
                   Button::Ok);
    EXPECT_THROW(core::AbreConexao(), platform::ProgramaEncerrado);
    ASSERT_EQ(roteiro.messages().size(), 1);
    EXPECT_FALSE(core::CONEXAO_GERAL().aberta());
}

TEST_F(ConexaoTest, TextoAcentuadoIdaEVoltaNumaTabelaLatin1)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("CREATE TABLE NOMES (NOME VARCHAR(60)) CHARACTER SET latin1");
    cx.executa("INSERT INTO NOMES (NOME) VALUES (?)", {QString("José Conceição")});
    // HEX shows the stored bytes themselves: é is the single byte E9, ç is E7 and ã is E3. Reading
    // the text back would not be enough, because a wrong conversion on the way in can be undone by
    // the same one on the way out. The table name is in lower case here, so the server must ignore
    // case in table names.
    const core::Registros r = cx.consulta("SELECT NOME, HEX(NOME) AS H FROM nomes");
    EXPECT_EQ(r.texto("NOME"), u"José Conceição");
    EXPECT_EQ(r.texto("H").toStdString(), "4A6F73E920436F6E636569E7E36F");
}

// Every letter of the tables' character set is stored as its one byte, nothing
// added: upper-case accented letters ("AÇÃO", "JOSÉ", "ÚNICO") are the common case.
TEST_F(ConexaoTest, CadaLetraDoLatin1GravadaComSeuByteSemNadaAMais)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("CREATE TABLE LETRAS (N INT, TEXTO VARCHAR(200)) CHARACTER SET latin1");
    QStringList textos = {u"ÇÚ"_qs, u"AÇÃO"_qs, u"JOSÉ"_qs, u"ÚNICO"_qs, u"É"_qs, u"SÃO"_qs};
    QString todas;
    // From A0 to FF the Unicode code equals the Latin-1 byte, which gives 96 letters and signs in
    // one text. The range 80 to 9F is left out because MySQL's latin1 follows cp1252 there, where
    // code and byte differ.
    for (int c = 0xA0; c <= 0xFF; ++c)
        todas += QChar(c);
    textos << todas;
    for (int i = 0; i < textos.size(); ++i)
        cx.executa("INSERT INTO LETRAS (N, TEXTO) VALUES (?, ?)", {i, textos[i]});
    core::Registros r = cx.consulta("SELECT N, TEXTO, HEX(TEXTO), LENGTH(TEXTO) FROM LETRAS ORDER BY N");
    for (int i = 0; i < textos.size(); ++i, r.proximo()) {
        SCOPED_TRACE(textos[i].toStdString());
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.texto(1), textos[i]);
        // toLatin1 gives one byte a letter, so É must be stored as C9; as UTF-8 it would be C389.
        // LENGTH counts bytes, so it matches the number of characters only when nothing was added.
        EXPECT_EQ(r.texto(2).toStdString(), textos[i].toLatin1().toHex().toUpper().toStdString());
        EXPECT_EQ(r.texto(3).toInt(), textos[i].size());
    }
    // The same letters written in the statement itself.
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        // The text is put straight between quotes, which works because none of these texts holds
        // an apostrophe or a backslash. The letters now travel inside the statement, not as a
        // bound value.
        const QString sql = QStringLiteral("SELECT HEX(CONVERT('%1' USING latin1))").arg(t);
        EXPECT_EQ(cx.consulta(sql).texto(0).toStdString(), t.toLatin1().toHex().toUpper().toStdString());
    }
}

TEST_F(ConexaoTest, SenhaComPontoEVirgulaConectaDeVerdade)
{
    core::Conexao& admin = BancoDeTeste::instancia().admin();
    // A run that stopped halfway may have left the user behind, and CREATE USER would then fail.
    admin.executa("DROP USER IF EXISTS 'pv_teste'@'127.0.0.1'");
    admin.executa("CREATE USER 'pv_teste'@'127.0.0.1' IDENTIFIED BY 'a;b}c=d'");
    const auto s = testsupport::servidorDeTeste();
    core::Conexao cx("PV_TESTE");
    QString erro;
    // The password goes out as {a;b}}c=d} and the driver must turn it back into a;b}c=d for the
    // login to work. The database is left empty since the new user has no rights on one. EXPECT is
    // used so that a failed login still reaches the DROP USER below.
    EXPECT_TRUE(cx.abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host, "", "pv_teste",
                                             "a;b}c=d", s.porta}),
                        &erro))
        << erro.toStdString();
    cx.fecha();
    admin.executa("DROP USER 'pv_teste'@'127.0.0.1'");
}

// A session is prepared in one statement: the mode is set only when the server
// took utf8mb4 both ways; otherwise the session is refused and says which went wrong.
TEST_F(ConexaoTest, SessaoSemUtf8OuComModoInvalidoERecusada)
{
    core::Conexao& admin = BancoDeTeste::instancia().admin();
    admin.executa("DROP USER IF EXISTS 'cs_teste'@'127.0.0.1'");
    admin.executa("CREATE USER 'cs_teste'@'127.0.0.1' IDENTIFIED BY 'cs'");
    const auto s = testsupport::servidorDeTeste();
    const QString texto = core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host, "", "cs_teste", "cs", s.porta});
    // Kept so the end of the test can put the installation's SQL mode back; an empty result stands
    // for a mode that was not set.
    const QString modoAntes = platform::Instalacao::valor(platform::chaves::SqlMode, QString());
    // init_connect runs only for users without administrative rights: the other tests' sessions never see it.
    const QString inicioAntes = admin.consulta("SELECT @@GLOBAL.init_connect").texto(0);
    // initConnect is what the server runs at login, modo the SQL mode the application asks for,
    // and motivo a part of the expected refusal. A null motivo means the session must open.
    struct Caso { const char* nome; const char* initConnect; const char* modo; const char* motivo; };
    const Caso casos[] = {
        {"resultados_latin1", "SET character_set_results = latin1", "", "não aceitou o conjunto de caracteres utf8mb4"},
        {"cliente_latin1", "SET character_set_client = latin1", "", "não aceitou o conjunto de caracteres utf8mb4"},
        {"modo_desconhecido", "", "NAO_EXISTE_ESSE_MODO", "não pôde ser preparada"},
        {"tudo_certo", "", "STRICT_ALL_TABLES", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // init_connect is a global setting read at login, so it must be in place before abre. An
        // empty text switches it off for the last two cases.
        admin.executa("SET GLOBAL init_connect = ?", {QString::fromUtf8(c.initConnect)});
        platform::Instalacao::setValor(platform::chaves::SqlMode, QString::fromUtf8(c.modo));
        core::Conexao cx("CS_TESTE");
        QString erro;
        const bool abriu = cx.abre(texto, &erro);
        if (c.motivo) {
            EXPECT_FALSE(abriu);
            // A refused session must also be closed, not left open with the wrong character set or
            // mode.
            EXPECT_FALSE(cx.aberta());
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.motivo))) << erro.toStdString();
        } else {
            ASSERT_TRUE(abriu) << erro.toStdString();
            EXPECT_EQ(cx.consulta("SELECT @@SESSION.sql_mode").texto(0), "STRICT_ALL_TABLES");
        }
        cx.fecha();
    }
    admin.executa("SET GLOBAL init_connect = ?", {inicioAntes});
    // With no mode stored before, the key is removed instead of being written back as an empty
    // value.
    if (modoAntes.isEmpty())
        platform::Instalacao::remove(platform::chaves::SqlMode);
    else
        platform::Instalacao::setValor(platform::chaves::SqlMode, modoAntes);
    admin.executa("DROP USER 'cs_teste'@'127.0.0.1'");
}

TEST_F(ConexaoTest, NuloSeparadoDeVazio)
{
    const core::Registros r = core::CONEXAO_GERAL().consulta("SELECT NULL AS A, '' AS B");
    EXPECT_TRUE(r.nulo("a"));
    EXPECT_FALSE(r.nulo("b"));
    // texto gives "" for Null as well as for an empty text, so nulo is what tells the two apart.
    EXPECT_EQ(r.texto("a"), "");
}

TEST_F(ConexaoTest, DecimalIdaEVoltaSemPassarPorDouble)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("CREATE TABLE VALORES (V DECIMAL(18,4), T VARCHAR(20))");
    // Near 1.2 million million a double moves in steps of about 0.0002, so the fourth decimal
    // place could not be trusted to survive. le reads the screen form, with a comma.
    const core::Decimal v = *core::Decimal::le(u"1234567890123,4567");
    cx.executa("INSERT INTO VALORES (V, T) VALUES (?, ?)", {QVariant::fromValue(v), QVariant::fromValue(v)});
    const core::Registros r = cx.consulta("SELECT V, T FROM VALORES");
    // The type is checked before the value, so a column that came back as a double or a text fails
    // here.
    ASSERT_EQ(r.campo("V").metaType(), QMetaType::fromType<core::Decimal>());
    EXPECT_TRUE(r.campo("V").value<core::Decimal>() == v);
    EXPECT_EQ(r.texto("T"), "1234567890123.4567");     // bound in the SQL form
    EXPECT_EQ(r.texto("V"), "1234567890123,4567");     // shown in the screen form
}

// A server or database holding ; { } = is refused with a message, never connected to.
TEST_F(ConexaoTest, ServidorOuBaseComCaracteresDeAtributoSaoRecusados)
{
    // A copy of all the settings, put back before every case and at the end, so that a case has
    // one bad field and its message can only be about that field.
    const core::ConfiguracaoIni original = core::ini();
    // campo is a pointer to member: it picks the ini field to spoil, and the same pointer reads
    // that field again when the expected message is built.
    struct Caso { const char* nome; QString core::ConfiguracaoIni::*campo; const char* valor; const char* mensagem; };
    const Caso casos[] = {
        {"servidor", &core::ConfiguracaoIni::INI_IP, ";X=1", "O endereço do servidor"},
        {"servidor_chave", &core::ConfiguracaoIni::INI_IP, "{127.0.0.1}", "O endereço do servidor"},
        {"base", &core::ConfiguracaoIni::INI_BANCO, "LOJA;SERVER=10.0.0.9", "O nome da base de dados"},
        {"usuario", &core::ConfiguracaoIni::INI_USUARIO, "root}", "O usuário"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        core::CONEXAO_GERAL().fecha();
        core::ini() = original;
        core::ini().*c.campo = (c.campo == &core::ConfiguracaoIni::INI_IP ? original.INI_IP : QString()) + c.valor;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção erro de conexão.",
                       QString::fromUtf8(c.mensagem) + " \"" + core::ini().*c.campo
                           + u"\" do arquivo de configuração não pode conter ; { } ou =, verifique."_qs,
                       Button::Ok);
        EXPECT_THROW(core::AbreConexao(), platform::ProgramaEncerrado);
        // Checked inside the loop, so a dialog that was not shown is reported under the case it
        // belongs to.
        roteiro.verifyDone();
        EXPECT_FALSE(core::CONEXAO_GERAL().aberta());
    }
    core::ini() = original;
}

// Every column type the tables use comes back as the same value, whether the
// row set is read in blocks (short columns) or field by field (a long text in
// the statement).
struct CasoTipo {
    const char* nome;
    const char* tipo;       // column type
    const char* valor;      // SQL literal stored
    QVariant esperado;      // invalid QVariant: Null
};

class TipoDeColuna : public testing::TestWithParam<CasoTipo> {
protected:
    void SetUp() override { BancoDeTeste::instancia().conectaGeral(); }
};

TEST_P(TipoDeColuna, VoltaComOMesmoValorEmBlocoECampoACampo)
{
    const CasoTipo& c = GetParam();
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Every parameter uses the same table name with another column type, so the table of the case
    // before has to go first.
    cx.executa("DROP TABLE IF EXISTS TIPOS");
    cx.executa(QString("CREATE TABLE TIPOS (V %1, L MEDIUMTEXT) CHARACTER SET latin1").arg(c.tipo));
    // 70000 characters pass the 65535 bytes a TEXT column holds, hence MEDIUMTEXT for L.
    cx.executa(QString("INSERT INTO TIPOS (V, L) VALUES (%1, REPEAT('x', 70000))").arg(c.valor));
    // The same row is read twice: V alone goes through the block reading, and V beside the long L
    // through the field-by-field one. Both must give the same type and value.
    for (const char* sql : {"SELECT V FROM TIPOS", "SELECT V, L FROM TIPOS"}) {
        SCOPED_TRACE(sql);
        const core::Registros r = cx.consulta(sql);
        ASSERT_EQ(r.quantidade(), 1);
        const QVariant v = r.campo(0);
        // An invalid QVariant stands for Null. QVariant(QDate()) is something else: a valid
        // variant holding an invalid date, which is how a zero date comes back, so it goes on to
        // the checks below.
        if (!c.esperado.isValid()) {
            EXPECT_TRUE(v.isNull());
            continue;
        }
        EXPECT_FALSE(v.isNull());
        // QVariant's comparison converts between number types, so an integer read as a double
        // could still compare equal; the type is therefore checked by itself.
        ASSERT_EQ(v.metaType(), c.esperado.metaType()) << v.metaType().name();
        if (c.esperado.metaType() == QMetaType::fromType<core::Decimal>())
            EXPECT_TRUE(v.value<core::Decimal>() == c.esperado.value<core::Decimal>());
        else
            EXPECT_EQ(v, c.esperado) << v.toString().toStdString();
        if (r.colunas() == 2) {
            EXPECT_EQ(r.texto(1).size(), 70000);
        }
    }
}

// Some values sit on an edge. 9007199254740993 is 2^53 + 1, the first integer a double cannot
// hold. CHAR drops its trailing blank. A TIME of 100 hours fits no QTime and comes back invalid,
// not Null. The .678 of DATETIME(3) is dropped. The binary values carry an explicit length because
// one of them begins with a zero byte. The long texts end in "fim", so a cut at the end would
// show.
INSTANTIATE_TEST_SUITE_P(Casos, TipoDeColuna, testing::Values(
    CasoTipo{"texto_acentuado", "VARCHAR(60)", "'José Conceição Ñandú'", QString::fromUtf8("José Conceição Ñandú")},
    CasoTipo{"texto_euro_cp1252", "VARCHAR(10)", "'€ 5'", QString::fromUtf8("€ 5")},
    CasoTipo{"texto_vazio", "VARCHAR(10)", "''", QString("")},
    CasoTipo{"texto_nulo", "VARCHAR(10)", "NULL", QVariant()},
    CasoTipo{"char_sem_brancos_do_fim", "CHAR(5)", "'ãb '", QString::fromUtf8("ãb")},
    CasoTipo{"inteiro_negativo", "INT(10)", "-42", QVariant(qlonglong(-42))},
    CasoTipo{"inteiro_nulo", "INT(10)", "NULL", QVariant()},
    CasoTipo{"bigint", "BIGINT", "9007199254740993", QVariant(qlonglong(9007199254740993LL))},
    CasoTipo{"real", "DOUBLE", "0.5", QVariant(0.5)},
    CasoTipo{"decimal", "DECIMAL(18,4)", "-1234567890123.4567",
             QVariant::fromValue(*core::Decimal::le(u"-1234567890123,4567"))},
    CasoTipo{"decimal_nulo", "DECIMAL(10,2)", "NULL", QVariant()},
    CasoTipo{"data", "DATE", "'2024-02-29'", QVariant(QDate(2024, 2, 29))},
    CasoTipo{"data_zero", "DATE", "'0000-00-00'", QVariant(QDate())},
    CasoTipo{"data_nula", "DATE", "NULL", QVariant()},
    CasoTipo{"data_hora", "DATETIME", "'2023-12-31 23:59:58'",
             QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)))},
    CasoTipo{"data_hora_zero", "DATETIME", "'0000-00-00 00:00:00'", QVariant(QDateTime())},
    CasoTipo{"hora", "TIME", "'07:08:09'", QVariant(QTime(7, 8, 9))},
    CasoTipo{"hora_acima_de_um_dia", "TIME", "'100:00:00'", QVariant(QTime())},
    CasoTipo{"data_hora_com_fracao", "DATETIME(3)", "'2023-01-02 03:04:05.678'",
             QVariant(QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)))},
    CasoTipo{"blob", "BLOB", "X'00FF0041'", QVariant(QByteArray("\x00\xff\x00\x41", 4))},
    CasoTipo{"varbinary", "VARBINARY(8)", "X'0102'", QVariant(QByteArray("\x01\x02", 2))},
    CasoTipo{"texto_longo", "TEXT", "CONCAT(REPEAT('ç', 5000), 'fim')",
             QString(QString(5000, QChar(0xE7)) + "fim")},
    CasoTipo{"varchar_longo_cheio", "VARCHAR(7000)", "CONCAT(REPEAT('ç', 6997), 'fim')",
             QString(QString(6997, QChar(0xE7)) + "fim")}),
    [](const auto& i) { return std::string(i.param.nome); });

// Long VARCHAR columns are read in blocks too: a few rows a block, each text
// whole, in its row, whatever its length and its accents.
TEST_F(ConexaoTest, TextosLongosEmBlocosVoltamInteirosNaSuaLinha)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS LONGOS");
    cx.executa("CREATE TABLE LONGOS (N INT PRIMARY KEY, T VARCHAR(7000), C VARCHAR(10)) CHARACTER SET latin1");
    QStringList esperados;
    for (int i = 0; i < 100; ++i) {
        // Row 3 is 210 times ç followed by "3"; even rows use a. The longest, row 98, has 6862
        // characters and fits the column. Rows ending in 9 are bound as Null, and their expected
        // text is empty because a Null variant converts to "".
        const QString t = i % 10 == 9 ? QString() : QString(i * 70, i % 2 ? QChar(0xE7) : QChar('a')) + QString::number(i);
        esperados << t;
        cx.executa("INSERT INTO LONGOS (N, T, C) VALUES (?, ?, ?)",
                   {i, i % 10 == 9 ? QVariant() : QVariant(t), QString::number(i)});
    }
    const core::Registros r = cx.consulta("SELECT N, T, C FROM LONGOS ORDER BY N");
    ASSERT_EQ(r.quantidade(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.linha(i)[0].toInt(), i);
        EXPECT_EQ(r.linha(i)[1].isNull(), i % 10 == 9) << i;
        EXPECT_EQ(r.linha(i)[1].toString(), esperados[i]) << i;
        EXPECT_EQ(r.linha(i)[2].toString(), QString::number(i)) << i;
    }
    cx.executa("DROP TABLE LONGOS");
}

// Block reads: more rows than one block holds, Null and values mixed.
TEST_F(ConexaoTest, MuitasLinhasEmBlocosNaOrdemComNulos)
{
    // The series starts at 1 and the row index at 0, so index 6 holds i = 7, the first Null. That
    // is why the checks below use i + 1.
    const core::Registros r =
        sobreNumeros(5000, "SELECT i, IF(i % 7 = 0, NULL, CONCAT('linha ', i, ' ç')) AS t FROM n ORDER BY i");
    ASSERT_EQ(r.quantidade(), 5000);
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(r.linha(i)[0].toLongLong(), i + 1);
        if ((i + 1) % 7 == 0)
            EXPECT_TRUE(r.linha(i)[1].isNull());
        else
            EXPECT_EQ(r.linha(i)[1].toString(), QString::fromUtf8("linha %1 ç").arg(i + 1));
    }
}

// Decimals of every width and sign come back as the value of their text, the
// usual ones through the quick reading and the widest through the general one.
TEST_F(ConexaoTest, DecimaisDeTodasAsLargurasIguaisAoSeuTexto)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS DECIMAIS");
    // Eighteen digits still fit a signed 64-bit integer, while the 30 digits of D do not. E has no
    // digit before the point, so its values lie between -0.99999 and 0.99999.
    cx.executa("CREATE TABLE DECIMAIS (N INT, A DECIMAL(12,2), B DECIMAL(18,0), C DECIMAL(18,4), "
               "D DECIMAL(30,10), E DECIMAL(5,5))");
    // The rows hold zero, the smallest negative step of each column, all nines, mixed negatives
    // and Null.
    cx.executa("INSERT INTO DECIMAIS VALUES (1, 0, 0, 0, 0, 0), (2, -0.01, -1, -0.0001, -0.0000000001, -0.00001), "
               "(3, 9999999999.99, 999999999999999999, 99999999999999.9999, "
               "99999999999999999999.9999999999, 0.99999), (4, -1234.5, -123456789012345678, "
               "-12345678901234.5678, -12345678901234567890.1234567890, -0.5), (5, NULL, NULL, NULL, NULL, NULL)");
    // The server's own text of each column stands five places to its right, so field c is compared
    // with field c + 5.
    const core::Registros r = cx.consulta("SELECT A, B, C, D, E, CAST(A AS CHAR), CAST(B AS CHAR), CAST(C AS CHAR), "
                                          "CAST(D AS CHAR), CAST(E AS CHAR) FROM DECIMAIS ORDER BY N");
    ASSERT_EQ(r.quantidade(), 5);
    for (int i = 0; i < r.quantidade(); ++i)
        for (int c = 0; c < 5; ++c) {
            const QVariant v = r.linha(i)[c];
            const QString texto = r.linha(i)[c + 5].toString();
            SCOPED_TRACE(texto.toStdString());
            // The fifth row is all Null and has no text to compare.
            if (i == 4) {
                EXPECT_TRUE(v.isNull());
                continue;
            }
            ASSERT_EQ(v.metaType(), QMetaType::fromType<core::Decimal>());
            EXPECT_TRUE(v.value<core::Decimal>() == *core::Decimal::leSql(texto));
            EXPECT_EQ(v.value<core::Decimal>().textoExato(12, true), core::Decimal::leSql(texto)->textoExato(12, true));
        }
}

// A long result whose decimals repeat out of order (prices and quantities
// seen again, more of them than the reader keeps, negatives among them) gives
// each row the value of its own text.
TEST_F(ConexaoTest, DecimaisRepetidosForaDeOrdemIguaisAoSeuTexto)
{
    // 601 is prime and does not divide 7919, so any 601 rows in a row give every value from -3.00
    // to 3.00 once, in mixed order: i = 1 gives (106 - 300) / 100 = -1.94. b does the same with
    // 997 values, while c has three values and a Null every fifth row.
    const core::Registros r = sobreNumeros(
        3000, ", t AS (SELECT i, CAST(((i * 7919) % 601 - 300) / 100 AS DECIMAL(12,2)) AS a, "
              "CAST(((i * 104729) % 997) / 1000 AS DECIMAL(12,3)) AS b, "
              "CAST(IF(i % 5 = 0, NULL, (i % 3) * 100000000000) AS DECIMAL(18,0)) AS c FROM n) "
              "SELECT a, b, c, CAST(a AS CHAR), CAST(b AS CHAR), CAST(c AS CHAR) FROM t ORDER BY i");
    ASSERT_EQ(r.quantidade(), 3000);
    for (int i = 0; i < r.quantidade(); ++i)
        for (int c = 0; c < 3; ++c) {
            const QVariant v = r.linha(i)[c], texto = r.linha(i)[c + 3];
            SCOPED_TRACE(QString("linha %1: %2").arg(i).arg(texto.toString()).toStdString());
            // Once both are known to be Null or both not, testing texto alone is enough to skip
            // the row.
            ASSERT_EQ(v.isNull(), texto.isNull());
            if (texto.isNull())
                continue;
            ASSERT_EQ(v.metaType(), QMetaType::fromType<core::Decimal>());
            ASSERT_EQ(v.value<core::Decimal>().textoExato(12, true),
                      core::Decimal::leSql(texto.toString())->textoExato(12, true));
        }
}

// A field that repeats the one above shares its value; a field of another
// length, Null or "" between them, or a new block, is read for itself.
TEST_F(ConexaoTest, ValoresRepetidosNaColunaVoltamCadaUmComOSeu)
{
    // The columns repeat in runs of different lengths: d changes every 4 rows, dt every 7 and dh
    // every 3. 'ação' and 'açãoX' begin alike, so a comparison that ignored the length would take
    // one for the other.
    const core::Registros r = sobreNumeros(4000,
        "SELECT i, CASE WHEN i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN '' WHEN i % 5 < 2 THEN 'ação' "
        "ELSE 'açãoX' END AS t, CAST(i DIV 4 AS DECIMAL(10,2)) + 0.5 AS d, "
        "DATE('2024-01-01') + INTERVAL (i DIV 7) DAY AS dt, "
        "IF(i % 9 = 0, NULL, TIMESTAMP('2024-03-04 05:06:07') + INTERVAL (i DIV 3) SECOND) AS dh, "
        "CAST(IF(i % 6 < 3, 'ab', 'abc') AS BINARY(3)) AS b FROM n ORDER BY i");
    ASSERT_EQ(r.quantidade(), 4000);
    for (int i = 1; i <= 4000; ++i) {
        const QVector<QVariant>& l = r.linha(i - 1);
        SCOPED_TRACE(i);
        if (i % 11 == 0)
            EXPECT_TRUE(l[1].isNull());
        else
            EXPECT_EQ(l[1].toString(), i % 13 == 0 ? QString("") : i % 5 < 2 ? QString::fromUtf8("ação")
                                                                          : QString::fromUtf8("açãoX"));
        // toString gives "" for Null too, so this line is what fails if the '' of every 13th row
        // comes back as Null.
        EXPECT_FALSE(i % 11 != 0 && l[1].isNull());
        // DIV and the C++ division both drop the remainder, so rows 4 to 7 all hold 1.5.
        EXPECT_TRUE(l[2].value<core::Decimal>() == core::Decimal(i / 4) + *core::Decimal::leSql(u"0.5"));
        EXPECT_EQ(l[3].toDate(), QDate(2024, 1, 1).addDays(i / 7));
        if (i % 9 == 0)
            EXPECT_TRUE(l[4].isNull());
        else
            EXPECT_EQ(l[4].toDateTime(), QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)).addSecs(i / 3));
        // BINARY(3) fills 'ab' up with a zero byte, which must be kept in the value.
        EXPECT_EQ(l[5].toByteArray(), i % 6 < 3 ? QByteArray("ab\0", 3) : QByteArray("abc"));
    }
}

// Short texts seen again out of order, more of them than the reader keeps
// (some the same length, some around the length it keeps), beside a
// VARCHAR(10000) column of every length: each row gets its own texts, Null
// and "" apart.
TEST_F(ConexaoTest, TextosRepetidosForaDeOrdemEColunaLongaVoltamCadaUmComOSeu)
{
    // For i = 1, k is 106, and the text is 106 % 50 = 6 times ç followed by "106". Lengths
    // therefore repeat among different texts. The long column reaches at most 9006 characters,
    // within the 10000 of its type.
    const core::Registros r = sobreNumeros(3000,
        ", t AS (SELECT i, (i * 7919) % 601 AS k FROM n) "
        "SELECT i, CASE WHEN i % 17 = 0 THEN NULL WHEN i % 19 = 0 THEN '' "
        "ELSE CONCAT(REPEAT('ç', k % 50), k) END AS c, "
        "CAST(IF(i % 23 = 0, NULL, CONCAT(REPEAT('x', (i * 31) % 9000), 'fim', i)) AS CHAR(10000)) AS l "
        "FROM t ORDER BY i");
    ASSERT_EQ(r.quantidade(), 3000);
    for (int i = 1; i <= 3000; ++i) {
        const QVector<QVariant>& l = r.linha(i - 1);
        SCOPED_TRACE(i);
        const int k = (i * 7919) % 601;
        // The order of the tests follows the CASE in the statement: row 323 divides by both 17 and
        // 19 and is Null.
        if (i % 17 == 0) {
            EXPECT_TRUE(l[1].isNull());
        } else {
            ASSERT_FALSE(l[1].isNull());
            EXPECT_EQ(l[1].toString(), i % 19 == 0 ? QString("") : QString(k % 50, QChar(0xE7)) + QString::number(k));
        }
        if (i % 23 == 0) {
            EXPECT_TRUE(l[2].isNull());
        } else {
            ASSERT_FALSE(l[2].isNull());
            EXPECT_EQ(l[2].toString(), QString((i * 31) % 9000, u'x') + "fim" + QString::number(i));
        }
    }
}

// A column whose texts and decimals do not repeat for the first rows (a
// name, a price of every row), then repeat a few values over and over, and a
// column that does the opposite: every row gets its own values, Null and ""
// apart, across blocks.
TEST_F(ConexaoTest, ColunasDeValoresUnicosDepoisRepetidosVoltamCadaUmComOSeu)
{
    // Up to row 1500 u is the row number and v one of five values; after that they change places.
    // Row 1 has u = 1 and v = 2, row 1501 has u = 2 and v = 1501. A reader that adapts to what it
    // has seen must stay right on both sides of the change.
    const core::Registros r = sobreNumeros(4000,
        ", t AS (SELECT i, IF(i <= 1500, i, (i * 7) % 5) AS u, IF(i <= 1500, (i * 7) % 5, i) AS v FROM n) "
        "SELECT i, IF(i % 31 = 0, NULL, IF(i % 37 = 0, '', CONCAT('nome ç ', u))) AS a, "
        "CAST(u AS DECIMAL(12,2)) + 0.25 AS b, "
        "IF(i % 41 = 0, NULL, CONCAT('cidade ', v)) AS c, CAST(IF(i % 43 = 0, NULL, v) AS DECIMAL(12,3)) AS d "
        "FROM t ORDER BY i");
    ASSERT_EQ(r.quantidade(), 4000);
    // Builds the expected value from text, so no double takes part: decimal(7, ".25") is 7.25.
    const auto decimal = [](int n, const char* fracao) {
        return *core::Decimal::leSql(QString::number(n) + QString::fromLatin1(fracao));
    };
    for (int i = 1; i <= 4000; ++i) {
        const QVector<QVariant>& l = r.linha(i - 1);
        SCOPED_TRACE(i);
        // Must stay the same as the two IF expressions of the statement, limit 1500 included.
        const int u = i <= 1500 ? i : (i * 7) % 5, v = i <= 1500 ? (i * 7) % 5 : i;
        if (i % 31 == 0) {
            EXPECT_TRUE(l[1].isNull());
        } else {
            ASSERT_FALSE(l[1].isNull());
            EXPECT_EQ(l[1].toString(), i % 37 == 0 ? QString("") : QString::fromUtf8("nome ç %1").arg(u));
        }
        ASSERT_EQ(l[2].metaType(), QMetaType::fromType<core::Decimal>());
        EXPECT_EQ(l[2].value<core::Decimal>().textoExato(12, true), decimal(u, ".25").textoExato(12, true));
        EXPECT_EQ(l[3].isNull(), i % 41 == 0);
        if (i % 41 != 0) {
            EXPECT_EQ(l[3].toString(), QString("cidade %1").arg(v));
        }
        ASSERT_EQ(l[4].isNull(), i % 43 == 0);
        if (i % 43 != 0) {
            ASSERT_EQ(l[4].metaType(), QMetaType::fromType<core::Decimal>());
            EXPECT_EQ(l[4].value<core::Decimal>().textoExato(12, true), decimal(v, "").textoExato(12, true));
        }
    }
}

// Dates and times all different, from 1900 to past 2038, in a block and read
// field by field (a long text column beside them), each the same local date
// and time that QDateTime builds from its parts: equal, in local time, with
// the same offset and text; Null and the zero date as before.
TEST_F(ConexaoTest, DataHoraLocalComoQDateTimeDasPartes)
{
    // The step is about 30.7 days, so date and time of day both change from row to row, and 5000
    // steps reach the year 2320. The %1 takes an extra column, empty for the block reading and a
    // long text for the other.
    const QString sql =
        "SELECT IF(i % 97 = 0, NULL, IF(i % 89 = 0, CAST('0000-00-00 00:00:00' AS DATETIME), "
        "TIMESTAMP('1900-01-01 00:00:00') + INTERVAL (i * 2654435) SECOND)) AS dh%1 FROM n ORDER BY i";
    // Replaces the session's whole mode, so that a NO_ZERO_DATE in it cannot turn the zero date
    // into Null.
    core::CONEXAO_GERAL().executa("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
    const core::Registros bloco = sobreNumeros(5000, sql.arg(""));
    const core::Registros campos = sobreNumeros(5000, sql.arg(", REPEAT('x', 3000) AS l"));
    ASSERT_EQ(bloco.quantidade(), 5000);
    ASSERT_EQ(campos.quantidade(), 5000);
    // Counting in UTC keeps daylight saving out of the sum, as the server's DATETIME arithmetic
    // has no time zone. The parts are then used to build the local time that the reader should
    // give.
    const QDateTime inicio(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 1; i <= 5000; ++i) {
        SCOPED_TRACE(i);
        for (const core::Registros* r : {&bloco, &campos}) {
            const QVariant v = r->linha(i - 1)[0];
            if (i % 97 == 0) {
                EXPECT_TRUE(v.isNull());
                continue;
            }
            ASSERT_EQ(v.metaType(), QMetaType::fromType<QDateTime>());
            const QDateTime lido = v.toDateTime();
            if (i % 89 == 0) {
                // A zero date keeps the QDateTime type and is invalid; Null was already dealt with
                // above.
                EXPECT_FALSE(lido.isValid());
                continue;
            }
            const QDateTime partes = inicio.addSecs(qint64(i) * 2654435);
            const QDateTime local(partes.date(), partes.time());
            EXPECT_EQ(lido, local);
            EXPECT_EQ(lido.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(lido.offsetFromUtc(), local.offsetFromUtc());
            EXPECT_EQ(lido.toString(Qt::ISODate), local.toString(Qt::ISODate));
        }
    }
    core::CONEXAO_GERAL().fecha();   // the next test gets the session's own settings back
}

// Zero dates, Null, dates with a zero month or day, days a month does not
// have, and real dates mixed in one block, and again in a second block and after a row that is not a date:
// each comes back as the field-by-field reading gives it (a zero date is an
// invalid date, never Null).
TEST_F(ConexaoTest, DatasZeradasNulasEReaisNoMesmoBloco)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS DATAS_BLOCO");
    cx.executa("CREATE TABLE DATAS_BLOCO (N INT PRIMARY KEY, D DATE, DH DATETIME(3), L MEDIUMTEXT)");
    // Needed before the inserts: this mode accepts days such as 31 February, and replacing the old
    // mode also lets zero dates and zero months in.
    cx.executa("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
    // Each pair is the SQL literal for D and for DH, quotes included, so that NULL can be written
    // without them.
    const char* valores[][2] = {
        {"'0000-00-00'", "'0000-00-00 00:00:00'"}, {"NULL", "NULL"},
        {"'2024-02-29'", "'2024-02-29 23:59:59.999'"}, {"'0000-00-00'", "NULL"},
        {"NULL", "'0000-00-00 00:00:00'"}, {"'2024-00-00'", "'2024-03-00 01:02:03'"},
        {"'2024-05-00'", "'0000-00-00 05:06:07'"}, {"'1000-01-01'", "'9999-12-31 23:59:59'"},
        {"'2024-02-31'", "'2023-02-29 10:00:00'"}, {"'0000-00-00'", "'0000-00-00 00:00:00'"}};
    for (int i = 0; i < 2100; ++i) {
        // The ten pairs repeat over the 2100 rows: row 12 holds the pair of index 2 again.
        const auto& v = valores[i % std::size(valores)];
        cx.executa(QString("INSERT INTO DATAS_BLOCO VALUES (%1, %2, %3, 'x')").arg(i).arg(v[0], v[1]));
    }
    // The same rows without and with the long text column L, which makes the second query be read
    // field by field.
    const core::Registros bloco = cx.consulta("SELECT D, DH FROM DATAS_BLOCO ORDER BY N");
    const core::Registros campos = cx.consulta("SELECT D, DH, L FROM DATAS_BLOCO ORDER BY N");
    ASSERT_EQ(bloco.quantidade(), 2100);
    ASSERT_EQ(campos.quantidade(), 2100);
    for (int i = 0; i < 2100; ++i)
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(QString("linha %1, coluna %2: %3").arg(i).arg(c).arg(valores[i % std::size(valores)][c])
                             .toStdString());
            const QVariant a = bloco.linha(i)[c], b = campos.linha(i)[c];
            ASSERT_EQ(a.isNull(), b.isNull());
            ASSERT_EQ(a.metaType(), b.metaType());
            if (c == 0)
                ASSERT_EQ(a.toDate(), b.toDate());
            else
                ASSERT_EQ(a.toDateTime(), b.toDateTime());
        }
    // The loop shows only that the two readings agree, so these lines fix the actual results: zero
    // date invalid but not Null, Null kept, and the .999 of a second cut off, not rounded up to
    // the next day.
    EXPECT_FALSE(bloco.linha(0)[0].isNull());
    EXPECT_FALSE(bloco.linha(0)[0].toDate().isValid());
    EXPECT_TRUE(bloco.linha(1)[0].isNull());
    EXPECT_EQ(bloco.linha(2)[1].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    cx.fecha();   // the next test gets the session's own settings back
}

// A bound statement run again is prepared once and reused, with other values
// (Null included) each time.
TEST_F(ConexaoTest, InstrucaoRepetidaPreparaUmaVezEReusa)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS REUSO");
    cx.executa("CREATE TABLE REUSO (N INT, T VARCHAR(20)) CHARACTER SET latin1");
    // Closing drops what was prepared before, so the count below starts from zero.
    cx.fecha();
    BancoDeTeste::instancia().conectaGeral();
    const QString sql = "INSERT INTO REUSO (N, T) VALUES (?, ?)";
    for (int i = 0; i < 50; ++i)
        cx.executa(sql, {i, i % 5 == 0 ? QVariant() : QVariant(QString::fromUtf8("ação %1").arg(i))});
    EXPECT_EQ(cx.comandosPreparados(), 1);
    const core::Registros r = cx.consulta("SELECT COUNT(*), COUNT(T), MAX(T) FROM REUSO WHERE N >= ?", {0});
    EXPECT_EQ(r.campo(0).toInt(), 50);
    // COUNT(T) skips Null, and the ten rows where i divides by 5 have none: 50 - 10 = 40.
    EXPECT_EQ(r.campo(1).toInt(), 40);
    // The maximum is taken by text, where "9" comes after "49".
    EXPECT_EQ(r.texto(2), u"ação 9");
    // a failed run leaves the prepared statement usable
    cx.executa("SET SESSION sql_mode = 'STRICT_ALL_TABLES'");
    EXPECT_THROW(cx.executa(sql, {1, QString(30, 'y')}), core::ErroBanco);
    cx.executa(sql, {99, QString("fim")});
    EXPECT_EQ(cx.consulta("SELECT T FROM REUSO WHERE N = ?", {99}).texto(0), "fim");
    // The three are the INSERT, the COUNT query and the SELECT by N. The SET above carries no
    // values and is not counted, and the failed run did not make the INSERT be prepared again.
    EXPECT_EQ(cx.comandosPreparados(), 3);
    cx.fecha();   // the next test gets the session's own settings back
    EXPECT_EQ(cx.comandosPreparados(), 0);
}
