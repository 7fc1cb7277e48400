/*
 * Exercises the database integrity check and its repairs against a live test server, along with
 * the small functions that build their SQL and the window that starts them. The fixture rebuilds
 * the declared tables before a test; the test then damages them through the admin connection and
 * runs the check, which lists the declarations that don't match in C:\ERRO_TAB.TXT. The creation
 * step takes its work from that file, so the check, or a hand-written file, has to come before it.
 * Results are read back from information_schema. Dialogs are scripted beforehand, in the order in
 * which they should appear.
 */
#include "schema/chaves.h"
#include "schema/correcao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/frmintegridade.h"
#include "schema/integridade.h"

#include "core/buscas.h"
#include "core/configini.h"
#include "core/conexao.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace schema;
using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

// Heads a table's group of lines in ERRO_TAB.TXT, so a file about two tables holds it twice. It
// carries its own line end, which the error count in Divergencias relies on.
const QString Sep = QString(49, u'=') + "\r\n";
const QString SemErro = QStringLiteral("Nenhum erro encontrado nessa Base de Dados !");
const QString VerifiqueArquivo = QStringLiteral("Verifique o Arquivo texto gerado !");
const QString Criados = QStringLiteral("Campos Criados com sucesso !");
const QString PerguntaCamposSemUso = QStringLiteral("DESEJA VERIFICAR OS CAMPOS SEM USO ?, ESSE PROCESSO PODE DEMORAR");
const QString PerguntaChaves = QStringLiteral("Atenção esse processo pode levar vários minutos para ser concluído, deseja "
                                              "realmente prosseguir ?");
// Put together at call time because the question quotes the base and host that the ini object
// holds at that moment.
QString perguntaVerifica()
{
    return u"Atenção Sistema irá verificar a Integridade da Base de Dados: "_qs + core::ini().INI_BANCO + "@"
        + core::ini().INI_IP + u"\r\nEsse processo pode demorar algum tempo, confirma essa operação ?"_qs;
}

// A line reads TABLE:COLUMN*type followed by flags: +PRI puts the column in the primary key,
// +AUTO_INCR numbers it, +MUL asks for an index on it, and +MUL(M_B) asks for an index on the
// column itself followed by M_B. The order of the lines matters to the tests that compare column
// order, and the key order of TESTE_B and TESTE_K follows it too.
const QStringList Decl {
    "TESTE_A:A_ID*int(5)+PRI+AUTO_INCR",
    "TESTE_A:A_NOME*varchar(100)",
    "TESTE_A:A_VALOR*double(19,3)+MUL",
    "TESTE_A:A_DATA*date",
    "TESTE_B:B_COD*varchar(10)+PRI",
    "TESTE_B:B_LOJA*varchar(10)+PRI",
    "TESTE_B:B_DESC*varchar(50)",
    "TESTE_B:B_QTD*int(11)",
    "TESTE_B:B_HORA*datetime",
    "TESTE_C:A*int(5)+PRI+AUTO_INCR",
    "TESTE_C:B*varchar(100)",
    "TESTE_C:C*double(19,3)",
    "TESTE_C:D*date",
    "TESTE_K:CON_ID*int(11)+PRI+AUTO_INCR",
    "TESTE_K:CON_LOJA*varchar(10)+PRI",
    "TESTE_K:CON_X*varchar(10)",
    "TESTE_S:S_A*varchar(10)",
    "TESTE_S:S_B*varchar(10)",
    "TESTE_M:M_A*varchar(10)+MUL(M_B)",
    "TESTE_M:M_B*varchar(10)",
    "TESTE_M:M_C*varchar(10)",
    "TRIBUTACAO:TRIB_CODIGO*varchar(100)",
    "TRIBUTACAO:TRIB_DESCRICAO*varchar(100)",
    "TRIBUTACAO:TRIB_CODIGO_NUM*double+MUL",
};

// What information_schema.COLUMNS says of one column. A column that doesn't exist gives empty
// texts, so tests compare tipo with "" to show that a column is absent.
struct Definicao {
    QString tipo, nulo, padrao, extra;
    // The server counts positions from 1, so 0 can't be mistaken for a real one.
    int posicao = 0;
};

// Base of the tests that need the server. The admin connection is separate from
// core::CONEXAO_GERAL(): one test changes the session mode of the latter and another kills it,
// while admin goes on reading the results.
struct Integridade : testing::Test {
    testsupport::AmbienteTemporario ambiente;
    testsupport::LancadorGravado lancador;
    core::Conexao& admin = BancoDeTeste::instancia().admin();

    void SetUp() override
    {
        core::UNIDADE_CONEXAO() = "C:";
        BancoDeTeste::instancia().conectaGeral();
        platform::Instalacao::setValor(chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
        // Tables are dropped before they are created because an earlier test may have left them
        // altered. IF EXISTS covers those that a test has dropped itself.
        for (const Tabela& t : tabelasDasLinhas(Decl))
            admin.executa("DROP TABLE IF EXISTS `" + t.nome + "`");
        CriaTabelas(admin, tabelasDasLinhas(Decl));
    }

    // Decoded as Latin-1, the encoding in which the tests also write this file. An up-to-date base
    // gives an empty text, without even a separator.
    QString erroTab() const { return QString::fromLatin1(ambiente.le("C:\\ERRO_TAB.TXT")); }

    // The whole check through its questions, ending with the closing message final.
    void verifica(const testsupport::Esperado& final, bool camposSemUso = false, const AcoesVerificacao& acoes = {})
    {
        Painel painel;
        // The script must list the dialogs in the order the check raises them: confirmation,
        // question about unused fields, closing message. The fourth argument of a question is the
        // answer given to it.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", perguntaVerifica(), Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", PerguntaCamposSemUso, camposSemUso ? Button::Yes : Button::No,
                       Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", final, Button::Ok);
        VerificaIntegridade(painel, acoes, Decl);
        // The panel dies with this function, so its error count is copied to the fixture for the
        // test to read afterwards.
        ultimoPainelErros = painel.erros();
    }
    QString ultimoPainelErros;

    // "Criar Tabelas/Campos", ending with the closing message texto; that message.
    platform::Message cria(const testsupport::Esperado& texto, Icon icone = Icon::Information)
    {
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(icone, "KORVANTO", texto, Button::Ok);
        CriaTabelasCampos(painel, Decl);
        // The script may match just a part of the text, through contendo(). The whole message is
        // handed back so that a test can also check how it begins and which commands or values it
        // names.
        return roteiro.messages().last();
    }

    Definicao definicao(const QString& tabela, const QString& coluna)
    {
        core::Registros r = admin.consulta(
            "SELECT COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, ORDINAL_POSITION FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?",
            {tabela, coluna});
        if (r.eof())
            return {};
        // The default comes back as the server writes it: texts and dates keep their quotes, as in
        // '' or '0000-00-00', while a number such as 0 has none. Expected values in the tests
        // follow this form.
        return {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4).toInt()};
    }
    // Column names in their physical order. A missing table gives an empty list, which tests use
    // to tell whether the table exists.
    QStringList ordem(const QString& tabela)
    {
        QStringList l;
        core::Registros r = admin.consulta("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                           "DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                                           {tabela});
        for (; !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }
    // Index name -> its columns, in order.
    QMap<QString, QStringList> indices(const QString& tabela)
    {
        QMap<QString, QStringList> m;
        // The server gives one row for a column of an index. Sorting by SEQ_IN_INDEX lets the loop
        // append the columns in key order, so (M_A, M_B) and (M_B, M_A) give different lists.
        // Column names are upper-cased to keep letter case out of the comparison; index names stay
        // as they are.
        core::Registros r = admin.consulta("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX",
                                           {tabela});
        for (; !r.eof(); r.proximo())
            m[r.texto(0)] << r.texto(1).toUpper();
        return m;
    }
};

} // namespace

// With nothing to report the file is emptied and the text viewer is not started, so no launch
// request may be recorded.
TEST_F(Integridade, BaseEmDiaDaArquivoVazioEMensagemSemErro)
{
    verifica(SemErro);
    EXPECT_EQ(erroTab(), "");
    EXPECT_EQ(ultimoPainelErros, "0");
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

// One way of damaging the base. The statements in preparo run in order before the check, and an
// empty esperado means that the damage doesn't count as a mismatch. The name becomes part of the
// test name, so it must be unique and made of letters, digits and underscores.
struct CasoDivergencia {
    const char* nome;
    QStringList preparo;
    QString esperado;   // ERRO_TAB.TXT
};

// Uses WithParamInterface rather than TestWithParam because Integridade already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class Divergencias : public Integridade, public testing::WithParamInterface<CasoDivergencia> {};

TEST_P(Divergencias, ErroTabListaOQueNaoConfere)
{
    for (const QString& sql : GetParam().preparo)
        admin.executa(sql);
    // The closing message depends on whether anything was listed, so the expected file content
    // also decides which message is scripted.
    verifica(GetParam().esperado.isEmpty() ? SemErro : VerifiqueArquivo);
    EXPECT_EQ(erroTab().toStdString(), GetParam().esperado.toStdString());
    if (!GetParam().esperado.isEmpty()) {
        // A fatal check, since the lines below index the first request and would read outside the
        // list if the viewer had not been started.
        ASSERT_EQ(lancador.pedidos.size(), 1);
        EXPECT_EQ(lancador.pedidos[0].programa, visualizadorTextoPadrao());
        EXPECT_TRUE(lancador.pedidos[0].argumentos.value(0).endsWith("ERRO_TAB.TXT"));
        // The counter shows columns, not lines of the file. With two columns of TESTE_B and one of
        // TESTE_S the file has five line ends, two of which belong to separators, so the panel
        // must show 5 - 2 = 3.
        EXPECT_EQ(ultimoPainelErros.toInt(), GetParam().esperado.count("\r\n") - GetParam().esperado.count(Sep));
    }
}

// A plain +MUL is met by an index that holds the column in any place, so (A_NOME, A_VALOR)
// satisfies A_VALOR. The form with a list is strict: the columns of M_A+MUL(M_B) must be exactly
// (M_A, M_B), and two separate indexes don't add up to it. A missing table lists its declared
// columns one by one, and a column that sits in the primary key without being declared there is
// not reported.
INSTANTIATE_TEST_SUITE_P(Casos, Divergencias, testing::Values(
    CasoDivergencia{"outra_largura", {"ALTER TABLE TESTE_B MODIFY B_DESC varchar(150) NOT NULL DEFAULT ''"},
                    Sep + "TESTE_B:B_DESC*varchar(50)\r\n"},
    CasoDivergencia{"coluna_ausente", {"ALTER TABLE TESTE_A DROP A_DATA"}, Sep + "TESTE_A:A_DATA*date\r\n"},
    CasoDivergencia{"tabela_ausente", {"DROP TABLE TESTE_C"},
                    Sep + "TESTE_C:A*int(5)+PRI+AUTO_INCR\r\nTESTE_C:B*varchar(100)\r\nTESTE_C:C*double(19,3)\r\n"
                          "TESTE_C:D*date\r\n"},
    CasoDivergencia{"indice_ausente", {"ALTER TABLE TESTE_A DROP INDEX A_VALOR"},
                    Sep + "TESTE_A:A_VALOR*double(19,3)+MUL\r\n"},
    CasoDivergencia{"indice_como_segunda_coluna_conta",
                    {"ALTER TABLE TESTE_A DROP INDEX A_VALOR, ADD INDEX composto (A_NOME, A_VALOR)"}, ""},
    CasoDivergencia{"chave_nao_declarada_nao_conta",
                    {"ALTER TABLE TESTE_B DROP PRIMARY KEY, ADD PRIMARY KEY (B_COD, B_LOJA, B_DESC)"}, ""},
    CasoDivergencia{"sem_auto_incremento", {"ALTER TABLE TESTE_A MODIFY A_ID int(5) NOT NULL"},
                    Sep + "TESTE_A:A_ID*int(5)+PRI+AUTO_INCR\r\n"},
    CasoDivergencia{"fora_da_chave", {"ALTER TABLE TESTE_B DROP PRIMARY KEY, ADD PRIMARY KEY (B_COD)"},
                    Sep + "TESTE_B:B_LOJA*varchar(10)+PRI\r\n"},
    CasoDivergencia{"duas_da_mesma_tabela_e_outra_tabela",
                    {"ALTER TABLE TESTE_B MODIFY B_QTD int(5) NOT NULL DEFAULT '0', DROP B_HORA",
                     "ALTER TABLE TESTE_S DROP S_B"},
                    Sep + "TESTE_B:B_QTD*int(11)\r\nTESTE_B:B_HORA*datetime\r\n" + Sep + "TESTE_S:S_B*varchar(10)\r\n"},
    // an index of several columns: those columns in that order, under any name
    CasoDivergencia{"composto_ausente", {"ALTER TABLE TESTE_M DROP INDEX M_A"},
                    Sep + "TESTE_M:M_A*varchar(10)+MUL(M_B)\r\n"},
    CasoDivergencia{"composto_em_outra_ordem", {"ALTER TABLE TESTE_M DROP INDEX M_A, ADD INDEX x (M_B, M_A)"},
                    Sep + "TESTE_M:M_A*varchar(10)+MUL(M_B)\r\n"},
    CasoDivergencia{"composto_com_coluna_a_mais", {"ALTER TABLE TESTE_M DROP INDEX M_A, ADD INDEX x (M_A, M_B, M_C)"},
                    Sep + "TESTE_M:M_A*varchar(10)+MUL(M_B)\r\n"},
    CasoDivergencia{"composto_so_com_a_primeira", {"ALTER TABLE TESTE_M DROP INDEX M_A, ADD INDEX (M_A), ADD INDEX (M_B)"},
                    Sep + "TESTE_M:M_A*varchar(10)+MUL(M_B)\r\n"},
    CasoDivergencia{"composto_com_outro_nome_conta", {"ALTER TABLE TESTE_M DROP INDEX M_A, ADD INDEX outro (M_A, M_B)"},
                    ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TiposConferem, InteirosSemLarguraSoQuandoOServidorNaoAMostra)
{
    // The declared type comes first and the server's second. Some servers report integers without
    // a display width, and then the declared width is disregarded; when the server does show one,
    // 5 and 11 differ. Letter case doesn't matter, but lengths and decimals of other types do.
    EXPECT_TRUE(tiposConferem("int(11)", "int"));
    EXPECT_TRUE(tiposConferem("INT(5)", "int"));
    EXPECT_TRUE(tiposConferem("int(5)", "INT(5)"));
    EXPECT_FALSE(tiposConferem("int(5)", "int(11)"));
    EXPECT_FALSE(tiposConferem("varchar(10)", "varchar(100)"));
    EXPECT_FALSE(tiposConferem("double(19,3)", "double(19,2)"));
    EXPECT_FALSE(tiposConferem("int(11)", "double"));
    EXPECT_TRUE(tiposConferem("Double", "double"));
}

TEST_F(Integridade, CamposSemUsoMudaOContadorMasAMensagemSegueAsDivergencias)
{
    QStringList chamados;
    // The hooks are filled in by position. The second one writes 7 to the panel, standing for
    // unused fields found by a later search.
    AcoesVerificacao acoes {[&](Painel&) { chamados << "tabelas"; },
                            [&](Painel& p) { chamados << "campos"; p.setErros(7); }};
    // The closing message still reports no errors and no viewer opens, because both follow the
    // mismatches of the declarations, which are zero here. The 7 changes nothing but the displayed
    // counter.
    verifica(SemErro, true, acoes);
    EXPECT_EQ(chamados, QStringList({"tabelas", "campos"}));
    EXPECT_EQ(ultimoPainelErros, "7");
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Integridade, PortaDoArquivoEAceitaSoComoNumero)
{
    const QString porta = testsupport::servidorDeTeste().porta;
    Painel painel;
    {
        // The line end after the number must not make the port invalid: the server's real port
        // followed by CR and LF is accepted and announced.
        ambiente.escreve("C:\\porta.txt", porta.toLatin1() + "\r\n");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO",
                       QString::fromUtf16(u"Atenção, sistema foi configurado para se conectar ao banco de dados utilizando a porta: ") + porta,
                       Button::Ok);
        {
            // The session opens the schema connection when constructed and closes it when
            // destroyed. The inner block ends its life so that both states can be observed while
            // the script is still in place.
            SessaoSchema sessao(painel);
            EXPECT_TRUE(CONEXAO_SCHEMA().aberta());
        }
        EXPECT_FALSE(CONEXAO_SCHEMA().aberta());
    }
    // These values cover a letter O among the digits, the two neighbours of the range 1 to 65535,
    // a number followed by other text, and a sign. A prefix that happens to be numeric is not
    // enough: the whole line must be a port.
    for (const char* ruim : {"33O6", "0", "65536", "3306; DRIVER=x", "-1"}) {
        SCOPED_TRACE(ruim);
        ambiente.escreve("C:\\porta.txt", QByteArray(ruim) + "\r\n");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Warning, "KORVANTO",
                       u"Atenção, o arquivo C:\\porta.txt não contém uma porta válida (1 a 65535) e foi ignorado."_qs,
                       Button::Ok);
        EXPECT_EQ(PortaDoArquivo(nullptr), "");
    }
    // A blank line is treated as no port set: the result is empty and, unlike for the values
    // above, no warning is scripted.
    ambiente.escreve("C:\\porta.txt", "\r\n");
    EXPECT_EQ(PortaDoArquivo(nullptr), "");
}

struct CasoComando {
    const char* nome;
    const char* tabela;
    const char* declaracao;
    // Three answers about the server's table, as the cases show: the table exists, the column
    // exists, the table has a primary key. Together they choose between CREATE TABLE, ADD and
    // CHANGE, and whether the old key is dropped on the way.
    EstadoCampo estado;
    const char* esperado;
};
class ComandoCampo : public testing::TestWithParam<CasoComando> {};
TEST_P(ComandoCampo, FormaDoComando)
{
    const CasoComando& c = GetParam();
    // The declaration here starts at the column name; the table is passed apart, as it is not part
    // of what is parsed.
    const Coluna coluna = colunaDaDeclaracao(c.declaracao);
    EXPECT_EQ(ComandoCriaCorrigeCampo(c.tabela, coluna, coluna.autoIncremento, c.estado).toStdString(), c.esperado);
}
// A varchar that is added or changed becomes nullable and keeps its place or goes to the end,
// while numbers, dates and times are NOT NULL with a zero default and move to the front through
// FIRST. The default follows the decimals, so double(19,3) gets '0.000'. CHANGE drops an existing
// key before setting an automatic number, whereas ADD doesn't. An unsupported type, or a type with
// text after it, yields an empty command.
INSTANTIATE_TEST_SUITE_P(Casos, ComandoCampo, testing::Values(
    CasoComando{"cria_varchar", "T", "B*varchar(100)", {false, false, false},
                "CREATE TABLE `T` (`B` varchar(100) NOT NULL DEFAULT '' ) ENGINE=InnoDB DEFAULT CHARSET=latin1"},
    CasoComando{"cria_auto", "T", "A*int(5)+PRI+AUTO_INCR", {false, false, false},
                "CREATE TABLE `T` (`A` int(5) NOT NULL AUTO_INCREMENT PRIMARY KEY ) ENGINE=InnoDB DEFAULT CHARSET=latin1"},
    CasoComando{"cria_datetime", "T", "H*datetime", {false, false, false},
                "CREATE TABLE `T` (`H` datetime NOT NULL DEFAULT '0000-00-00 00:00:00' ) ENGINE=InnoDB DEFAULT "
                "CHARSET=latin1"},
    CasoComando{"cria_blob", "T", "F*longblob", {false, false, false},
                "CREATE TABLE `T` (`F` longblob ) ENGINE=InnoDB DEFAULT CHARSET=latin1"},
    CasoComando{"muda_varchar", "T", "B*varchar(100)", {true, true, false},
                "ALTER TABLE `T` CHANGE `B` `B` varchar(100) NULL DEFAULT ''"},
    CasoComando{"muda_int", "T", "Q*int(11)", {true, true, false},
                "ALTER TABLE `T` CHANGE `Q` `Q` int(11) NOT NULL DEFAULT '0' FIRST"},
    CasoComando{"muda_auto_sem_chave", "T", "A*int(5)+PRI+AUTO_INCR", {true, true, false},
                "ALTER TABLE `T` CHANGE `A` `A` int(5) NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST"},
    CasoComando{"muda_auto_com_chave", "T", "A*int(5)+PRI+AUTO_INCR", {true, true, true},
                "ALTER TABLE `T` DROP PRIMARY KEY , CHANGE `A` `A` int(5) NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST"},
    CasoComando{"adiciona_varchar", "T", "B*varchar(100)", {true, false, false},
                "ALTER TABLE `T` ADD `B` varchar(100) NULL DEFAULT ''"},
    CasoComando{"adiciona_double", "T", "C*double(19,3)", {true, false, false},
                "ALTER TABLE `T` ADD `C` double(19,3) NOT NULL DEFAULT '0.000' FIRST"},
    CasoComando{"adiciona_date", "T", "D*date", {true, false, false},
                "ALTER TABLE `T` ADD `D` date NOT NULL DEFAULT '0000-00-00' FIRST"},
    CasoComando{"adiciona_time", "T", "H*time", {true, false, false},
                "ALTER TABLE `T` ADD `H` time NOT NULL DEFAULT '00:00:00' FIRST"},
    CasoComando{"adiciona_auto", "T", "A*double(15,0)+PRI+AUTO_INCR", {true, false, true},
                "ALTER TABLE `T` ADD `A` double(15,0) NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST"},
    CasoComando{"tipo_sem_classe", "T", "X*text", {true, false, false}, ""},
    CasoComando{"tipo_com_texto_a_mais", "T", "X*int(5) DEFAULT 1", {true, false, false}, ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Integridade, TabelaAusenteECriadaComAsColunasNaOrdemDosComandos)
{
    admin.executa("DROP TABLE TESTE_C");
    verifica(VerifiqueArquivo);
    cria(Criados);
    // The order follows from one command per column. A creates the table, B is added at the end
    // giving A, B, then C and D are each put first: C, A, B and finally D, C, A, B.
    EXPECT_EQ(ordem("TESTE_C"), QStringList({"D", "C", "A", "B"}));
    EXPECT_EQ(definicao("TESTE_C", "A").extra, "auto_increment");
    // B was added to a table that A had already created, so it got the nullable form; as the first
    // column of a new table it would have been NOT NULL.
    EXPECT_EQ(definicao("TESTE_C", "B").nulo, "YES");
    EXPECT_EQ(definicao("TESTE_C", "D").padrao, "'0000-00-00'");
    EXPECT_EQ(indices("TESTE_C"), (QMap<QString, QStringList>{{"PRIMARY", {"A"}}}));
    EXPECT_EQ(admin.consulta("SELECT ENGINE, TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                             "DATABASE() AND TABLE_NAME = 'TESTE_C'").texto(0),
              "InnoDB");
    // Checking again shows that the repair settles what the check reports, and that column order
    // and nullability are not compared: the table now differs from the declared order A, B, C, D.
    verifica(SemErro);
}

TEST_F(Integridade, ColunaMudadaNoLugarOuPrimeiraConformeOTipo)
{
    // Three kinds of damage in one table: a narrower text with another default, a narrower
    // integer, and a missing column. They need a CHANGE in place, a CHANGE with FIRST and an ADD
    // with FIRST.
    admin.executa("ALTER TABLE TESTE_B MODIFY B_DESC varchar(20) NOT NULL DEFAULT 'x', "
                  "MODIFY B_QTD int(5) NOT NULL DEFAULT '0', DROP B_HORA");
    // A stored row makes the server carry data through the changes, so that the test can see the
    // text survive them.
    admin.executa("INSERT INTO TESTE_B (B_COD, B_LOJA, B_DESC, B_QTD) VALUES ('1', '1', 'abc', 4)");
    verifica(VerifiqueArquivo);
    cria(Criados);
    const Definicao desc = definicao("TESTE_B", "B_DESC");
    EXPECT_EQ(desc.tipo, "varchar(50)");
    EXPECT_EQ(desc.nulo, "YES");
    EXPECT_EQ(desc.padrao, "''");
    const Definicao qtd = definicao("TESTE_B", "B_QTD");
    EXPECT_EQ(qtd.tipo, "int(11)");
    EXPECT_EQ(qtd.nulo, "NO");
    EXPECT_EQ(qtd.padrao, "0");
    // B_DESC stays where it was. B_QTD is moved to the front first, then B_HORA is added before
    // it, which leaves the two in the reverse of their declared order.
    EXPECT_EQ(ordem("TESTE_B"), QStringList({"B_HORA", "B_QTD", "B_COD", "B_LOJA", "B_DESC"}));
    EXPECT_EQ(definicao("TESTE_B", "B_HORA").padrao, "'0000-00-00 00:00:00'");
    EXPECT_EQ(admin.consulta("SELECT B_DESC, B_QTD FROM TESTE_B").texto(0), "abc");
    verifica(SemErro);
}

TEST_F(Integridade, AutoIncrementoMudadoComChaveExistenteTiraAChaveAntes)
{
    // CON_ID loses its automatic numbering in the same statement that takes it out of the key, as
    // the server requires an automatic column to be indexed. The key left behind holds CON_LOJA
    // alone.
    admin.executa("ALTER TABLE TESTE_K MODIFY CON_ID int(11) NOT NULL, DROP PRIMARY KEY, ADD PRIMARY KEY (CON_LOJA)");
    verifica(VerifiqueArquivo);
    EXPECT_EQ(erroTab().toStdString(), (Sep + "TESTE_K:CON_ID*int(11)+PRI+AUTO_INCR\r\n").toStdString());
    cria(Criados);
    EXPECT_EQ(definicao("TESTE_K", "CON_ID").extra, "auto_increment");
    // A table can have just one primary key, so the old one is dropped in the statement that makes
    // CON_ID the key. That leaves CON_ID alone in it; the key rebuild that follows brings back
    // CON_LOJA, as declared.
    EXPECT_EQ(indices("TESTE_K").value("PRIMARY"), QStringList({"CON_ID", "CON_LOJA"}));
}

TEST_F(Integridade, AutoIncrementoAcrescentadoATabelaComChaveFalhaEEInformado)
{
    // The column is now absent while the table still has a key. ADD carries PRIMARY KEY but no
    // DROP, so the server refuses a second primary key.
    admin.executa("ALTER TABLE TESTE_K DROP PRIMARY KEY, DROP CON_ID, ADD PRIMARY KEY (CON_LOJA)");
    verifica(VerifiqueArquivo);
    // each command is followed by the server's own words
    const platform::Message m =
        cria(testsupport::contendo(u"Atenção, 2 comando(s) não foram executados pelo servidor:\r\n\r\n"
                                   u"ALTER TABLE `TESTE_K` ADD `CON_ID` int(11) NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST\r\n"_qs),
             Icon::Critical);
    // The script matched the text anywhere in the message; this pins it to the beginning. Two
    // failures are counted: the ADD itself and the key rebuild that depends on it.
    EXPECT_TRUE(m.text.startsWith(u"Atenção, 2 comando(s) não foram executados pelo servidor:\r\n\r\n"_qs)) << m.text.toStdString();
    // The key rebuild that follows cannot name the missing column either.
    EXPECT_TRUE(m.text.contains("ALTER TABLE `TESTE_K` DROP PRIMARY KEY , ADD PRIMARY KEY (`CON_ID`,`CON_LOJA`)"));
    EXPECT_EQ(definicao("TESTE_K", "CON_ID").tipo, "");
}

TEST_F(Integridade, ErroTabVazioOuAusenteNaoFazNada)
{
    // The missing file must be tried first, since the second pass leaves an empty one behind.
    for (bool existe : {false, true}) {
        SCOPED_TRACE(existe);
        if (existe)
            ambiente.escreve("C:\\ERRO_TAB.TXT", "");
        // There is a real mismatch in the base, yet nothing is repaired, because the creation step
        // works from the listed lines and doesn't compare the tables by itself.
        admin.executa("ALTER TABLE TESTE_A DROP A_DATA");
        cria("Nenhum Campo/Tabela encontrado para ser corrigido/criado !");
        EXPECT_EQ(definicao("TESTE_A", "A_DATA").tipo, "");
        // Puts the column back so that the DROP of the next pass finds it.
        admin.executa("ALTER TABLE TESTE_A ADD A_DATA date NOT NULL DEFAULT '0000-00-00'");
    }
}

TEST_F(Integridade, ErroTabEditadoSoAgeSobreOQueEstaDeclarado)
{
    admin.executa("ALTER TABLE TESTE_B MODIFY B_DESC varchar(20) NOT NULL DEFAULT ''");
    // From a line of the file, the table and column names are looked up among the declarations,
    // and type and flags are taken from there. Of these lines just TESTE_B:B_DESC finds a match,
    // so it becomes varchar(50) outside the key, not varchar(5)+PRI. The other lines name an
    // undeclared table, hold more than a name, or have no colon, and are passed over.
    ambiente.escreve("C:\\ERRO_TAB.TXT", (Sep + "TESTE_X:FOO*int(5)\r\n"
                                                 "TESTE_B:B_DESC*varchar(5)+PRI\r\n"
                                                 "TESTE_B:B_COD`; DROP TABLE TESTE_A; --*int(5)\r\n"
                                                 "TESTE_A; DROP TABLE TESTE_S:A_ID*int(5)\r\n"
                                                 "sem dois pontos\r\n")
                                                    .toLatin1());
    cria(Criados);
    EXPECT_EQ(definicao("TESTE_B", "B_DESC").tipo, "varchar(50)");
    EXPECT_EQ(indices("TESTE_B").value("PRIMARY"), QStringList({"B_COD", "B_LOJA"}));
    // Still varchar(10): the line that begins with B_COD and asks for int(5) does not name that
    // column exactly.
    EXPECT_EQ(definicao("TESTE_B", "B_COD").tipo, "varchar(10)");
    EXPECT_FALSE(ordem("TESTE_A").isEmpty());
    EXPECT_FALSE(ordem("TESTE_S").isEmpty());
    EXPECT_EQ(admin.consulta("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                             "TABLE_NAME = 'TESTE_X'").texto(0),
              "0");
}

TEST_F(Integridade, MudancaQueCortariaDadosERecusadaEInformada)
{
    admin.executa("ALTER TABLE TESTE_B MODIFY B_DESC varchar(100) NOT NULL DEFAULT ''");
    // Eighty characters fit the present varchar(100) but not the declared varchar(50), so applying
    // the declaration would lose thirty of them.
    const QString longo(80, u'x');
    admin.executa("INSERT INTO TESTE_B (B_COD, B_LOJA, B_DESC) VALUES ('1', '1', ?)", {longo});
    verifica(VerifiqueArquivo);
    // With an empty mode the server would shorten the text and merely warn. The refusal expected
    // below therefore shows that the change runs under a strict mode whatever the session had
    // before.
    core::CONEXAO_GERAL().executa("SET SESSION sql_mode = ''");
    // the command is followed by the server's own words
    const platform::Message m =
        cria(testsupport::contendo(u"Atenção, 1 comando(s) não foram executados pelo servidor:\r\n\r\n"_qs), Icon::Critical);
    EXPECT_TRUE(m.text.startsWith(u"Atenção, 1 comando(s) não foram executados pelo servidor:\r\n\r\n"_qs)) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("CHANGE `B_DESC` `B_DESC` varchar(50)"));
    EXPECT_EQ(definicao("TESTE_B", "B_DESC").tipo, "varchar(100)");
    EXPECT_EQ(admin.consulta("SELECT B_DESC FROM TESTE_B").texto(0), longo);
    // The session must get its own mode back, even after a failed command, because other work
    // shares this connection.
    EXPECT_EQ(core::CONEXAO_GERAL().consulta("SELECT @@SESSION.sql_mode").texto(0), "");
}

TEST(ChavesDeclaradas, ListasDaTabelaComALetraExata)
{
    // The list mixes in what must be skipped: a separator, an empty line, a table that differs
    // just by letter case, a flag that merely begins with MUL, and a column list with no closing
    // parenthesis. Column W asks for three indexes at once.
    const QStringList linhas {QString(49, u'='), "T:CON_ID*int(11)+PRI+AUTO_INCR", "T:CON_LOJA*varchar(10)+MUL+PRI",
                              "T:X*varchar(10)+MUL", "t:Y*varchar(10)+PRI", "U:Z*int(5)+PRI",
                              "T:W*varchar(10)+MUL(X, CON_ID)+MUL+MUL(Y)", "U:V*int(5)+MULX+MUL(Z", ""};
    EXPECT_EQ(ChavePrimariaDeclarada(linhas, "T"), "CON_ID,CON_LOJA");
    // An index list starts with the column that declares it, and spaces inside the parentheses are
    // dropped: MUL(X, CON_ID) on W gives "W,X,CON_ID". CON_LOJA appears both here and in the key
    // because it carries both flags.
    EXPECT_EQ(IndicesDeclarados(linhas, "T"), QStringList({"CON_LOJA", "X", "W,X,CON_ID", "W", "W,Y"}));
    EXPECT_EQ(ChavePrimariaDeclarada(linhas, "U"), "Z");
    EXPECT_EQ(IndicesDeclarados(linhas, "U"), QStringList());
}

TEST(ComandosChaves, FormaDosComandos)
{
    // The last argument describes the server's table: whether it exists, whether it has a primary
    // key, and its present index names. Old indexes go in one statement and the declared ones come
    // in the next, so a name such as C is free again when its index is rebuilt.
    EXPECT_EQ(ComandosRecriaChavesIndices("T", "A,B", {"C", "D"}, {true, true, {"X", "C"}}),
              QStringList({"ALTER TABLE `T` DROP PRIMARY KEY , ADD PRIMARY KEY (`A`,`B`)",
                           "ALTER TABLE `T` DROP INDEX `X`, DROP INDEX `C`",
                           "ALTER TABLE `T` ADD INDEX (`C`), ADD INDEX (`D`)"}));
    // A comma inside an entry makes one index of several columns, while separate entries make
    // separate indexes.
    EXPECT_EQ(ComandosRecriaChavesIndices("T", "", {"C,D", "D"}, {true, false, {}}),
              QStringList({"ALTER TABLE `T` ADD INDEX (`C`,`D`), ADD INDEX (`D`)"}));
    EXPECT_EQ(ComandosRecriaChavesIndices("T", "A", {}, {true, false, {}}),
              QStringList({"ALTER TABLE `T` ADD PRIMARY KEY (`A`)"}));
    // With no key declared, an existing primary key is left alone and just the index is dropped.
    EXPECT_EQ(ComandosRecriaChavesIndices("T", "", {}, {true, true, {"U"}}),
              QStringList({"ALTER TABLE `T` DROP INDEX `U`"}));
    // A table that doesn't exist yields no commands, even though a key and an index are declared
    // for it.
    EXPECT_TRUE(ComandosRecriaChavesIndices("T", "A", {"C"}, {false, false, {}}).isEmpty());
}

TEST_F(Integridade, RecriarChavesDeixaExatamenteAsDeclaradas)
{
    // The key is replaced within one statement because CON_ID numbers itself and can't be without
    // an index. The unique and the composite index are not declared, so the rebuild must remove
    // both.
    admin.executa("ALTER TABLE TESTE_K DROP PRIMARY KEY, ADD PRIMARY KEY (CON_ID), ADD UNIQUE INDEX unico (CON_X), "
                  "ADD INDEX composto (CON_LOJA, CON_X)");
    admin.executa("ALTER TABLE TESTE_S ADD PRIMARY KEY (S_A), ADD INDEX (S_B)");
    admin.executa("ALTER TABLE TESTE_A DROP INDEX A_VALOR, ADD INDEX outro (A_NOME)");
    admin.executa("DROP TABLE TESTE_C");
    Painel painel;
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", PerguntaChaves, Button::Yes, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", QString::fromUtf16(u"Chaves e Índices recriados com sucesso !"), Button::Ok);
        RecriaChavesIndicesDaBase(painel, Decl);
    }
    EXPECT_EQ(indices("TESTE_K"), (QMap<QString, QStringList>{{"PRIMARY", {"CON_ID", "CON_LOJA"}}}));
    // TESTE_S declares no key, so the one added above survives, while its undeclared index on S_B
    // is gone.
    EXPECT_EQ(indices("TESTE_S"), (QMap<QString, QStringList>{{"PRIMARY", {"S_A"}}}));
    EXPECT_EQ(indices("TESTE_A"), (QMap<QString, QStringList>{{"PRIMARY", {"A_ID"}}, {"A_VALOR", {"A_VALOR"}}}));
    // Rebuilding keys doesn't create tables; a missing one is passed over and the step still ends
    // with success.
    EXPECT_TRUE(ordem("TESTE_C").isEmpty());
    EXPECT_EQ(painel.relatorio().value(0), "Registro de Tabelas CONCLUIDO");
    EXPECT_EQ(painel.percorrido(), "100%");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", PerguntaChaves, Button::No, Button::Yes);
        // Added while the script is waiting, just before the step runs with No as its answer. The
        // two indexes then counted are the primary key and this one, so refusing leaves undeclared
        // indexes in place.
        admin.executa("ALTER TABLE TESTE_S ADD INDEX (S_B)");
        RecriaChavesIndicesDaBase(painel, Decl);
        EXPECT_EQ(indices("TESTE_S").size(), 2);
    }
}

// The computed value twin of a text code: an older base without it gets it
// (codes with letters do not stop the strict change) with its index; a plain
// column of that name is not trusted for new codes, is listed, and is put
// back as the computed column.
TEST_F(Integridade, GemeaDoCodigoAcrescentadaEPostaDeVoltaComoCalculada)
{
    const std::string divergencia = (Sep + "TRIBUTACAO:TRIB_CODIGO_NUM*double+MUL\r\n").toStdString();
    admin.executa("ALTER TABLE TRIBUTACAO DROP TRIB_CODIGO_NUM");
    // Codes of several kinds: plain numbers, letters alone, digits followed by a letter, a very
    // long number and a negative one. The next code expected is 41, one above the 40 of '-40'
    // taken without its sign, so the long number has no part in it.
    admin.executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO) VALUES ('12'), ('ABC'), ('7X'), ('7891234567895'), ('-40')");
    // Without the twin column the next code is worked out by an expression over the text; once the
    // computed column exists the rule changes to Gemea, and both must give 41.
    EXPECT_EQ(core::regraDoCodigo(admin, "TRIB_CODIGO", "TRIBUTACAO"), core::RegraCodigo::Expressao);
    EXPECT_EQ(core::proximoCodigoEm(admin, "TRIB_CODIGO", "TRIBUTACAO", false), "41");
    verifica(VerifiqueArquivo);
    EXPECT_EQ(erroTab().toStdString(), divergencia);
    cria(Criados);
    EXPECT_EQ(definicao("TRIBUTACAO", "TRIB_CODIGO_NUM").extra, "VIRTUAL GENERATED");
    EXPECT_EQ(indices("TRIBUTACAO").value("TRIB_CODIGO_NUM"), QStringList({"TRIB_CODIGO_NUM"}));
    verifica(SemErro);
    core::Conexao& geral = core::CONEXAO_GERAL();
    EXPECT_EQ(core::regraDoCodigo(geral, "TRIB_CODIGO", "TRIBUTACAO"), core::RegraCodigo::Gemea);
    EXPECT_EQ(core::proximoCodigoEm(geral, "TRIB_CODIGO", "TRIBUTACAO", false), "41");

    // The replacement has the declared type and an index, so those two comparisons would pass. It
    // is listed all the same, because it is not computed; the declaration text itself doesn't show
    // that difference.
    admin.executa("ALTER TABLE TRIBUTACAO DROP TRIB_CODIGO_NUM, ADD TRIB_CODIGO_NUM double, ADD KEY (TRIB_CODIGO_NUM)");
    // A value that the codes don't justify. If the plain column were trusted, the next code would
    // follow 5000 instead of being 41.
    admin.executa("UPDATE TRIBUTACAO SET TRIB_CODIGO_NUM = 5000");
    EXPECT_EQ(core::regraDoCodigo(admin, "TRIB_CODIGO", "TRIBUTACAO"), core::RegraCodigo::Expressao);
    EXPECT_EQ(core::proximoCodigoEm(admin, "TRIB_CODIGO", "TRIBUTACAO", false), "41");
    verifica(VerifiqueArquivo);
    EXPECT_EQ(erroTab().toStdString(), divergencia);
    cria(Criados);
    EXPECT_EQ(definicao("TRIBUTACAO", "TRIB_CODIGO_NUM").extra, "VIRTUAL GENERATED");
    // The stored 5000 must be gone from the rows, which shows that the column was really replaced
    // by one that computes its values.
    EXPECT_EQ(admin.consulta("SELECT COUNT(*) FROM TRIBUTACAO WHERE TRIB_CODIGO_NUM = 5000").texto(0), "0");
    verifica(SemErro);
    EXPECT_EQ(core::proximoCodigoEm(geral, "TRIB_CODIGO", "TRIBUTACAO", false), "41");
}

// A long step lets its window repaint at most every 50 ms, not once per item,
// and still ends showing 100%.
TEST(PainelComJanela, RepintaNoMaximoACada50msETerminaEm100)
{
    QWidget janela;
    QLabel status, erros, percorrido;
    QProgressBar barra;
    QListWidget lista;
    // the bar repaints itself at once on a new value: its paints are counted too
    struct ContaPinturas : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The comparison adds 1 for a paint event and 0 otherwise. Returning false afterwards
            // lets the bar handle the event as usual.
            n += e->type() == QEvent::Paint;
            return false;
        }
    } pinturas;
    barra.installEventFilter(&pinturas);
    // A hidden widget gets no paint events, so without this the paint count would prove nothing.
    barra.show();
    Painel p;
    p.liga(&janela, &status, &erros, &percorrido, &barra, &lista);
    int passagens = 0;
    QTimer contador;
    QObject::connect(&contador, &QTimer::timeout, [&] { ++passagens; });
    contador.start(0);   // fires once per pass of the event loop
    QElapsedTimer relogio;
    relogio.start();
    constexpr int n = 2486;
    // Runs up to n itself, so the last call reports n of n. That final state has to reach the
    // labels even if the previous repaint was less than one interval ago.
    for (int i = 0; i <= n; ++i) {
        p.setStatus(QString("item %1").arg(i));
        p.repinta();
        p.progresso(i, n);
    }
    const qint64 ms = relogio.elapsed();
    // The limit grows with the time the loop took, which keeps the test independent of the
    // machine's speed. With a 50 ms interval and a 200 ms loop it allows 200 / 50 + 3 = 7 passes,
    // far below the 2487 items; paints may be twice that.
    EXPECT_LE(passagens, ms / Painel::IntervaloRepinturaMs + 3) << ms << " ms";
    EXPECT_LE(pinturas.n, 2 * (ms / Painel::IntervaloRepinturaMs + 3)) << ms << " ms";
    // Guards the other side: a panel that didn't let the event loop run at all would pass the
    // upper limits.
    EXPECT_GE(passagens, 1);
    EXPECT_EQ(percorrido.text(), "100%");
    EXPECT_EQ(barra.value(), 100);
    EXPECT_EQ(status.text(), QString("item %1").arg(n));
    p.progresso(1, 3);
    EXPECT_EQ(percorrido.text(), "33%");   // whole numbers
}

TEST(PainelSemJanela, GuardaOsValoresEArredondaAPorcentagem)
{
    Painel p;
    // Without widgets the panel keeps its values itself. One third is 33.3 and two thirds 66.7, so
    // the results 33 and 67 show rounding to the nearest whole number rather than cutting off.
    p.progresso(1, 3);
    EXPECT_EQ(p.percorrido(), "33%");
    EXPECT_EQ(p.barra(), 33);
    p.progresso(2, 3);
    EXPECT_EQ(p.percorrido(), "67%");
    // A total of zero leaves the last percentage standing instead of dividing by it.
    p.progresso(1, 0);
    EXPECT_EQ(p.percorrido(), "67%");
    // The counter accepts text, and text that is not a number counts as zero errors.
    p.setErros("x");
    EXPECT_EQ(p.numeroErros(), 0);
}

// The window is a member, so it is constructed before SetUp has prepared the tables. Its
// constructor therefore gets by without them, and the database is used when a button is clicked.
struct Janela : Integridade {
    FrmIntegridade frm {{}, nullptr, Decl};
    // The click is delivered at once, so the step behind the button has finished when this
    // returns. The name must belong to an existing button, as the lookup gives null otherwise.
    void clica(const char* botao) { QTest::mouseClick(frm.findChild<QPushButton*>(botao), Qt::LeftButton); }
    QString texto(const char* rotulo) { return frm.findChild<QLabel*>(rotulo)->text(); }
};

TEST_F(Janela, ControlesComNomesELegendas)
{
    EXPECT_EQ(frm.objectName(), "FrmIntegridade");
    EXPECT_EQ(frm.windowTitle(), u"Verificação de Integridade dos Dados");
    // Object names are what the other tests use to find the buttons, so renaming one breaks more
    // than this test. Captions are UTF-16 literals because of their accented letters.
    const std::pair<const char*, const char16_t*> botoes[] = {
        {"CmdIncia", u"Verificar Integridade dos Dados"}, {"CmdRepara", u"Reparar Base de Dados"},
        {"cmdRestaura", u"Restaurar Backup Base de Dados"}, {"cmdCriaCampTabela", u"Criar Tabelas/Campos"},
        {"cmdRecriaChaveIndice", u"Recriar Chaves/Índices"}, {"cmdCamposSemUso", u"Verif. Campos sem uso"},
        {"cmdApagCampTabela", u"Apaga Tabelas/Campos sem uso"}, {"cmdCorrCadastro", u"Corrige Data Cadastro"}};
    for (const auto& [nome, legenda] : botoes) {
        auto* b = frm.findChild<QPushButton*>(nome);
        // Fatal, since the caption is read through this pointer on the next line.
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->text(), QString::fromUtf16(legenda));
    }
    EXPECT_EQ(texto("lblStatus"), "Status");
    EXPECT_EQ(texto("Label1"), "Erros Encontrados:");
    EXPECT_EQ(texto("lblErros"), "0");
    EXPECT_NE(frm.findChild<QProgressBar*>("BARRA"), nullptr);
    EXPECT_NE(frm.findChild<QListWidget*>("lstRelatorio"), nullptr);
}

namespace {
// Qt takes a plain function as message handler, which can't capture local variables, so the
// collected texts live at file level. The test clears them before installing the handler.
QStringList g_avisosQt;
void guardaAviso(QtMsgType, const QMessageLogContext&, const QString& texto) { g_avisosQt << texto; }
} // namespace

TEST(JanelaIntegridade, TabPassaPelosBotoesNaOrdemSemAvisoDoQt)
{
    g_avisosQt.clear();
    // The handler is in place just while the window is built, and the previous one is restored
    // before the checks so that later messages take their usual way.
    const QtMessageHandler anterior = qInstallMessageHandler(guardaAviso);
    FrmIntegridade janela;
    qInstallMessageHandler(anterior);
    EXPECT_EQ(g_avisosQt, QStringList());
    const char* ordem[] = {"CmdIncia", "CmdRepara", "cmdRestaura", "cmdCriaCampTabela", "cmdRecriaChaveIndice",
                           "cmdCamposSemUso", "cmdApagCampTabela", "cmdCorrCadastro"};
    // Compares neighbours, seven pairs for eight buttons. The next widget in the focus chain must
    // be the next button itself, so another widget slipped in between two of them would fail this
    // too.
    for (size_t i = 1; i < std::size(ordem); ++i)
        EXPECT_EQ(janela.findChild<QPushButton*>(ordem[i - 1])->nextInFocusChain(),
                  janela.findChild<QPushButton*>(ordem[i]))
            << ordem[i - 1];
}

TEST_F(Janela, VerificarMostraContadorProgressoERelatorio)
{
    admin.executa("ALTER TABLE TESTE_A DROP A_DATA, DROP A_NOME");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "KORVANTO", perguntaVerifica(), Button::Yes, Button::Yes);
    roteiro.expect(Icon::Question, "KORVANTO", PerguntaCamposSemUso, Button::No, Button::Yes);
    roteiro.expect(Icon::Information, "KORVANTO", "Verifique o Arquivo texto gerado !", Button::Ok);
    // A second step asked for while one runs is not started (it would prompt).
    bool ligadoDurante = true;
    // The timer fires once the running step lets the event loop turn, which puts this code in the
    // middle of the check. ligadoDurante starts as true, so the test also fails if that moment
    // doesn't come before the check ends.
    QTimer::singleShot(0, [&] {
        ligadoDurante = frm.findChild<QPushButton*>("cmdCriaCampTabela")->isEnabled();
        clica("cmdCriaCampTabela");
    });
    clica("CmdIncia");
    EXPECT_FALSE(ligadoDurante);
    // Two columns of the same table were dropped, and the label counts columns rather than tables.
    EXPECT_EQ(texto("lblErros"), "2");
    EXPECT_EQ(texto("lblPercorrido"), "100%");
    EXPECT_EQ(frm.findChild<QProgressBar*>("BARRA")->value(), 100);
    auto* lista = frm.findChild<QListWidget*>("lstRelatorio");
    // Fatal, because the two entries are read by index below.
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->text(), "Registro de Tabelas CONCLUIDO");
    EXPECT_EQ(lista->item(1)->text(), u"Verificação de Tabelas Concluído");
    // The buttons disabled during the step must be usable again after it.
    EXPECT_TRUE(frm.findChild<QPushButton*>("CmdIncia")->isEnabled());
}

TEST_F(Janela, ConexaoPerdidaNoMeioDaMensagemEAJanelaContinua)
{
    admin.executa("ALTER TABLE TESTE_A DROP A_DATA");
    // Runs first to fill ERRO_TAB.TXT; without a listed column the creation step would have
    // nothing to do.
    verifica(VerifiqueArquivo);
    // The server's number for the connection that the step uses. The admin connection can end it
    // from outside, and the timer makes that happen once the step lets the event loop run.
    const QString id = core::CONEXAO_GERAL().consulta("SELECT CONNECTION_ID()").texto(0);
    QTimer::singleShot(0, [&] { admin.executa("KILL " + id); });
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "KORVANTO",
                       u"Atenção, a conexão com o banco de dados foi perdida e a operação foi interrompida.\r\n"
                       u"A conexão com o banco de dados foi perdida e a operação não foi concluída; o que ela gravava foi "
                       u"desfeito. Confira os dados e tente de novo."_qs,
                       Button::Ok);
        clica("cmdCriaCampTabela");
    }
    EXPECT_FALSE(frm.ocupado());
    EXPECT_TRUE(frm.findChild<QPushButton*>("cmdCriaCampTabela")->isEnabled());
    // The lost connection left the missing column uncreated, and the file still lists it, so the
    // next click can work from the same list without another check.
    EXPECT_EQ(definicao("TESTE_A", "A_DATA").tipo, "");
    // The next step connects again and works.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", "Campos Criados com sucesso !", Button::Ok);
        clica("cmdCriaCampTabela");
    }
    EXPECT_EQ(definicao("TESTE_A", "A_DATA").tipo, "date");
}

TEST_F(Janela, FalhaAoConectarAoInformationSchemaDaMensagemEAJanelaContinua)
{
    // Spoils the stored admin password, so opening the schema connection fails after the user has
    // confirmed.
    platform::Instalacao::setValor(chaves::SenhaAdmin, "senha errada");
    {
        testsupport::ScriptedInteraction roteiro;
        // One question is scripted, not two: the connection is tried between the confirmation and
        // the question about unused fields, so the second is not reached.
        roteiro.expect(Icon::Question, "KORVANTO", perguntaVerifica(), Button::Yes, Button::Yes);
        // the driver's own words follow
        roteiro.expect(Icon::Critical, "KORVANTO",
                       testsupport::contendo(u"Atenção, a operação foi interrompida.\r\nNão foi possível conectar ao "
                                             u"information_schema do servidor "_qs + core::ini().INI_IP + ": "),
                       Button::Ok);
        clica("CmdIncia");
    }
    EXPECT_FALSE(frm.ocupado());
    EXPECT_TRUE(frm.findChild<QPushButton*>("CmdIncia")->isEnabled());
    // SetUp sets the admin user but not the password, so the wrong one has to be removed here to
    // keep it from later tests.
    platform::Instalacao::remove(chaves::SenhaAdmin);
}

TEST_F(Janela, BotoesDasOutrasRotinasChamamSeusGanchos)
{
    QStringList chamados;
    AcoesManutencao acoes;
    // The five hooks stand for routines supplied from outside. They record their names, so the
    // final list shows both that a button reaches its own hook and that a click calls it once.
    acoes.CmdRepara = [&](Painel&) { chamados << "CmdRepara"; };
    acoes.cmdRestaura = [&](Painel&) { chamados << "cmdRestaura"; };
    acoes.cmdCamposSemUso = [&](Painel&) { chamados << "cmdCamposSemUso"; };
    // A hook also receives the window through the panel, which it can use as the parent of its own
    // dialogs.
    acoes.cmdApagCampTabela = [&](Painel& p) { chamados << "cmdApagCampTabela"; EXPECT_EQ(p.janela() != nullptr, true); };
    acoes.cmdCorrCadastro = [&](Painel&) { chamados << "cmdCorrCadastro"; };
    // A second window is needed because the fixture's own was built without hooks.
    FrmIntegridade outra(acoes, nullptr, Decl);
    for (const char* b : {"CmdRepara", "cmdRestaura", "cmdCamposSemUso", "cmdApagCampTabela", "cmdCorrCadastro"})
        QTest::mouseClick(outra.findChild<QPushButton*>(b), Qt::LeftButton);
    EXPECT_EQ(chamados, QStringList({"CmdRepara", "cmdRestaura", "cmdCamposSemUso", "cmdApagCampTabela",
                                     "cmdCorrCadastro"}));
    clica("CmdRepara");   // not wired: nothing happens
}

// A numeric column whose declared type differs from the one the server holds:
// the change is applied only when every stored value comes through unchanged.
struct CasoNumerico {
    const char* nome;
    const char* tabela;
    const char* coluna;
    const char* antes;             // the column as an older database holds it
    // Statements run after the column has taken its older type, so the values are stored just as
    // an old database would hold them.
    QStringList insercoes;
    bool recusado;
    QStringList citados;           // values the refusal names
};
class MudancaNumerica : public Integridade, public testing::WithParamInterface<CasoNumerico> {};
TEST_P(MudancaNumerica, SoAplicaQuandoNenhumValorMuda)
{
    const CasoNumerico& c = GetParam();
    // The column is put back to its older type while the table is empty, so this change itself
    // can't alter a value.
    admin.executa(QString("ALTER TABLE %1 MODIFY %2 %3").arg(c.tabela, c.coluna, c.antes));
    for (const QString& i : c.insercoes)
        admin.executa(i);
    // Values as numbers: 2.5 in double(19,4) shows as 2.5000, in double(19,3) as 2.500.
    const QString leitura =
        QString("SELECT CAST(CAST(%1 AS DOUBLE) AS CHAR) FROM %2 ORDER BY 1").arg(c.coluna, c.tabela);
    // Reads through a cast to double, so the texts '1.5' and '7' and their numeric forms compare
    // equal. The values are sorted, which makes the list taken before and the one taken after
    // comparable entry by entry.
    const auto valores = [&] {
        QStringList l;
        for (core::Registros r = admin.consulta(leitura); !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    };
    const QStringList antes = valores();
    const QString tipoAntes = definicao(c.tabela, c.coluna).tipo;
    verifica(VerifiqueArquivo);
    // A refusal counts one failed command however many values stand in its way; those are named
    // inside the message.
    const platform::Message m =
        c.recusado ? cria(testsupport::contendo(u"Atenção, 1 comando(s) não foram executados pelo servidor:\r\n\r\n"_qs),
                          Icon::Critical)
                   : cria(Criados);
    if (c.recusado) {
        // The number quoted is that of the values that would change. With 1.2345, 2.5 and -0.0004
        // going to three decimals it is 2, because 2.5 stays the same.
        EXPECT_TRUE(m.text.contains(QString("%1 valor(es) gravado(s) em %2.%3").arg(c.citados.size()).arg(c.tabela, c.coluna)))
            << m.text.toStdString();
        for (const QString& v : c.citados)
            EXPECT_TRUE(m.text.contains(v)) << v.toStdString() << " in " << m.text.toStdString();
        EXPECT_EQ(definicao(c.tabela, c.coluna).tipo, tipoAntes);
    } else {
        EXPECT_NE(definicao(c.tabela, c.coluna).tipo, tipoAntes);
    }
    // Holds in both outcomes: a refused change leaves the values alone, and an accepted one has to
    // carry them over unchanged.
    EXPECT_EQ(valores(), antes);
}
// The refused values break in different ways. 1.2345 would be rounded at three decimals; 1e17 has
// eighteen whole digits where double(19,3) leaves room for sixteen; 1.5 has no integer form;
// 3000000000 is above the int limit of 2147483647. The accepted cases show that a wider or
// different older type is no obstacle by itself when the stored values fit.
INSTANTIATE_TEST_SUITE_P(Casos, MudancaNumerica, testing::Values(
    CasoNumerico{"quatro_casas_para_tres_arredondaria", "TESTE_A", "A_VALOR", "double(19,4) NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_A (A_VALOR) VALUES (1.2345), (2.5), (-0.0004)"}, true, {"1.2345", "-0.0004"}},
    CasoNumerico{"quatro_casas_com_valores_de_tres", "TESTE_A", "A_VALOR", "double(19,4) NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_A (A_VALOR) VALUES (1.234), (2.5), (0)"}, false, {}},
    CasoNumerico{"duplo_sem_casas_estouraria", "TESTE_A", "A_VALOR", "double NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_A (A_VALOR) VALUES (1e17), (3.5)"}, true, {"1e17"}},
    CasoNumerico{"duas_casas_para_tres", "TESTE_A", "A_VALOR", "double(15,2) NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_A (A_VALOR) VALUES (1234567890123.45), (0.1)"}, false, {}},
    CasoNumerico{"fracao_para_inteiro", "TESTE_B", "B_QTD", "double NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_B (B_COD, B_LOJA, B_QTD) VALUES ('1', '1', 1.5), ('2', '1', 4)"}, true, {"1.5"}},
    CasoNumerico{"inteiros_guardados_como_duplo", "TESTE_B", "B_QTD", "double NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_B (B_COD, B_LOJA, B_QTD) VALUES ('1', '1', 4), ('2', '1', -7)"}, false, {}},
    CasoNumerico{"inteiro_grande_demais", "TESTE_B", "B_QTD", "bigint NOT NULL DEFAULT '0'",
                 {"INSERT INTO TESTE_B (B_COD, B_LOJA, B_QTD) VALUES ('1', '1', 3000000000)"}, true, {"3000000000"}},
    CasoNumerico{"texto_com_casas_demais", "TESTE_A", "A_VALOR", "varchar(20) NOT NULL DEFAULT ''",
                 {"INSERT INTO TESTE_A (A_VALOR) VALUES ('1.23456'), ('7')"}, true, {"1.23456"}},
    CasoNumerico{"texto_que_cabe", "TESTE_A", "A_VALOR", "varchar(20) NOT NULL DEFAULT ''",
                 {"INSERT INTO TESTE_A (A_VALOR) VALUES ('1.5'), ('7')"}, false, {}}),
    [](const auto& i) { return std::string(i.param.nome); });

// An older database's crash-copy tables (amounts with three decimals, no
// positions, no identity) are brought to the program's declarations, values kept.
TEST_F(Integridade, CopiaDeQuedaAntigaGanhaPosicoesEDecimais)
{
    QStringList novas;
    // The colon is part of both prefixes, otherwise the first would also take in the lines of
    // QUEDA_NFE_PRODUTOS.
    for (const QString& l : declaracoesDoPrograma().todas())
        if (l.startsWith(QLatin1String("QUEDA_NFE:")) || l.startsWith(QLatin1String("QUEDA_NFE_PRODUTOS:")))
            novas << l;
    QStringList antigas;
    // Takes a copy of the line because replace() changes it in place and novas must stay as
    // declared.
    for (QString l : novas) {
        if (l.contains(QLatin1String("_ORDEM*")) || l.contains(QLatin1String("QNFE_ORIGEM*")))
            continue;
        antigas << l.replace(QLatin1String("double(19,6)"), QLatin1String("double(19,3)"));
    }
    // Makes sure that exactly two columns were left out. If the declarations changed so that the
    // filter matched none, the rest of the test would no longer cover adding them.
    ASSERT_EQ(novas.size() - antigas.size(), 2);
    // These tables are not in Decl, so SetUp doesn't clear them and a former run may have left
    // them behind.
    admin.executa("DROP TABLE IF EXISTS QUEDA_NFE, QUEDA_NFE_PRODUTOS");
    CriaTabelas(admin, tabelasDasLinhas(antigas));
    admin.executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_QTD) VALUES ('caixa', 2.125)");

    {
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", perguntaVerifica(), Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", PerguntaCamposSemUso, Button::No, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", "Verifique o Arquivo texto gerado !", Button::Ok);
        // Called directly with its own script, since the fixture's verifica() is tied to Decl and
        // these tables have other declarations.
        VerificaIntegridade(painel, {}, novas);
    }
    // For both tables the list names one column that is absent and one whose decimals differ, so
    // the two kinds of mismatch are seen in the header and in the products.
    for (const char* c : {"QUEDA_NFE:QNFE_ORIGEM*", "QUEDA_NFE:QNFE_VALOR_FRETE*", "QUEDA_NFE_PRODUTOS:QNFEPROD_ORDEM*",
                          "QUEDA_NFE_PRODUTOS:QNFEPROD_UNITARIO*"})
        EXPECT_TRUE(erroTab().contains(QLatin1String(c))) << c;
    {
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", "Campos Criados com sucesso !", Button::Ok);
        CriaTabelasCampos(painel, novas);
    }
    EXPECT_EQ(definicao("QUEDA_NFE_PRODUTOS", "QNFEPROD_QTD").tipo, "double(19,6)");
    EXPECT_EQ(definicao("QUEDA_NFE", "QNFE_VALOR_ICMS_ST").tipo, "double(19,6)");
    // This amount is declared with three decimals and must stay that way: the repair follows the
    // declaration of a column and doesn't widen amounts in general.
    EXPECT_EQ(definicao("QUEDA_NFE", "QNFE_VALOR_IPI").tipo, "double(19,3)");
    EXPECT_EQ(definicao("QUEDA_NFE_PRODUTOS", "QNFEPROD_ORDEM").tipo, "int(11)");
    EXPECT_EQ(definicao("QUEDA_NFE", "QNFE_ORIGEM").tipo, "varchar(100)");
    // Multiplied by 1000, the stored 2.125 gives the whole number 2125, so the comparison doesn't
    // depend on how many decimals the server prints after the change.
    EXPECT_EQ(admin.consulta("SELECT QNFEPROD_QTD * 1000 FROM QUEDA_NFE_PRODUTOS").campo(0).toInt(), 2125);
    {
        // A second check finds nothing left, so one pass of the creation step was enough for the
        // added columns and the widened ones.
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", perguntaVerifica(), Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", PerguntaCamposSemUso, Button::No, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", "Nenhum erro encontrado nessa Base de Dados !", Button::Ok);
        VerificaIntegridade(painel, {}, novas);
    }
}
