/*
 * Exercises start-up in stages: reading the connection unit from UNIDADE.TXT, loading the
 * configuration, the splash ticks that connect and open the login, and the warning about absent
 * tables. One fixture works on temporary folders, the other on a test database with a login dialog
 * that merely counts its openings. Paths that end the program are observed as a ProgramaEncerrado
 * exception following a queued message. Unit, executable name, connection and form registry are
 * shared by the whole process, so the tests set or reset them around each case.
 */
#include "shell/frmabertura.h"
#include "shell/inicio.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/sistema.h"
#include "schema/criacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

struct InicioTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    // The unit is global; clearing it keeps a value read by an earlier test from passing for a
    // fresh one.
    InicioTest() { core::UNIDADE_CONEXAO().clear(); }
    void unidade(const QByteArray& conteudo)
    {
        // Opened without text translation, so line endings reach the disk exactly as given.
        // WriteOnly truncates earlier content, and the file is closed when f goes out of scope.
        QFile f(amb.pastaPrograma() + "/UNIDADE.TXT");
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
    }
};

} // namespace

// The program folder may not be writable by a standard user (Program Files):
// the first run writes its UNIDADE.TXT into the data folder and names it.
TEST_F(InicioTest, UnidadeAusenteEhCriadaComCNaPastaDeDadosEOProgramaTermina)
{
    roteiro.expect(Icon::Information, "KORVANTO",
                   "CONFIGURE O ARQUIVO " + QDir::toNativeSeparators(amb.pastaDados()) + QDir::separator()
                       + QStringLiteral(u"UNIDADE.TXT COM A UNIDADE DE CONEXÃO exemplo: c:, h:, etc..."),
                   Button::Ok);
    EXPECT_THROW(shell::LeUnidadeConexao(), platform::ProgramaEncerrado);
    QFile f(amb.pastaDados() + "/UNIDADE.TXT");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("C:\r\n"));
    EXPECT_FALSE(QFile::exists(amb.pastaPrograma() + "/UNIDADE.TXT"));
    // Confirms the message was consumed before the second read, which must succeed without one.
    roteiro.verifyDone();
    shell::LeUnidadeConexao();   // the next start reads it
    EXPECT_EQ(core::UNIDADE_CONEXAO(), "C:");
    // The data folder still holds "C:", so getting "H:" proves which file takes precedence.
    unidade("H:\r\n");           // one beside the program wins
    shell::LeUnidadeConexao();
    EXPECT_EQ(core::UNIDADE_CONEXAO(), "H:");
}

// An empty first line gives the same message as a missing file and writes nothing anywhere.
TEST_F(InicioTest, UnidadeVaziaPedeConfiguracaoENaoEscreve)
{
    // In the second case a usable "D:" on line two does not help, as only the first line counts;
    // in the third, blanks alone count as empty.
    for (const QByteArray& conteudo : {QByteArray(""), QByteArray("\r\nD:\r\n"), QByteArray("   \r\n")}) {
        SCOPED_TRACE(conteudo.toStdString());
        unidade(conteudo);
        // Taken after unidade() has written its file, so any difference found later comes from the
        // read itself.
        const QStringList antes = QDir(amb.drives()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        roteiro.expect(Icon::Information, "KORVANTO",
                       "CONFIGURE O ARQUIVO " + QDir::toNativeSeparators(amb.pastaPrograma()) + QDir::separator()
                           + QStringLiteral(u"UNIDADE.TXT COM A UNIDADE DE CONEXÃO exemplo: c:, h:, etc..."),
                       Button::Ok);
        EXPECT_THROW(shell::LeUnidadeConexao(), platform::ProgramaEncerrado);
        roteiro.verifyDone();
        QFile f(amb.pastaPrograma() + "/UNIDADE.TXT");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), conteudo) << "left as it was";
        EXPECT_EQ(QDir(amb.drives()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);
    }
}

// nome becomes part of the test name, where gtest accepts only letters, digits and underscores.
struct CasoUnidade { const char* nome; const char* conteudo; const char* unidade; };
class LinhaDaUnidade : public InicioTest, public testing::WithParamInterface<CasoUnidade> {};
// Only the line ending is removed: "H:  " keeps its two trailing blanks, and text after the first
// line is ignored.
TEST_P(LinhaDaUnidade, PrimeiraLinhaComoLida)
{
    unidade(GetParam().conteudo);
    shell::LeUnidadeConexao();
    EXPECT_EQ(core::UNIDADE_CONEXAO().toStdString(), GetParam().unidade);
}
INSTANTIATE_TEST_SUITE_P(Casos, LinhaDaUnidade, testing::Values(
    CasoUnidade{"drive_h", "H:\r\n", "H:"},
    CasoUnidade{"brancos_no_fim_ficam", "H:  \r\noutra\r\n", "H:  "},
    CasoUnidade{"pasta_de_rede", "\\\\servidor\\dados\r\n", "\\\\servidor\\dados"},
    CasoUnidade{"sem_fim_de_linha", "D:", "D:"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(InicioTest, ErroAoLerConfiguracaoEhMostradoAntesDeTerminar)
{
    unidade("C:\r\n");
    // The unit has to be read first: "C:" and the executable name korvanto together lead to the
    // configuration file written below.
    shell::LeUnidadeConexao();
    platform::setNomeExecutavel("korvanto");
    amb.escreve("C:\\CONFIG_korvanto.INI", "IP:x\r\nNFE_CASAS_APOS_VIRGULA:duas\r\n");
    roteiro.expect(Icon::Critical, "KORVANTO", "Valor inválido para NFE_CASAS_APOS_VIRGULA: \"duas\"", Button::Ok);
    EXPECT_THROW(shell::IniciaSistema(), platform::ProgramaEncerrado);
    // The name is process-wide, so it is emptied again for the tests that follow.
    platform::setNomeExecutavel({});
}

struct AberturaTest : testing::Test {
    testsupport::ScriptedInteraction roteiro;
    int loginsAbertos = 0;
    AberturaTest()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().configura();
        // Closed on purpose, so that the first tick has to open the connection itself.
        core::CONEXAO_GERAL().fecha();
        // The callback captures this, so the registration must not outlive the fixture; the
        // destructor drops it.
        core::registraFormulario("FrmLogin", [this](QWidget* parent) {
            ++loginsAbertos;
            auto* d = new QDialog(parent);
            d->setObjectName("FrmLogin");
            return d;
        });
    }
    ~AberturaTest() override { core::esqueceFormularios(); }
};

TEST_F(AberturaTest, LoginSoNoQuinquagesimoQuartoTiqueEConexaoAbertaUmaVez)
{
    shell::FrmAbertura splash;
    splash.Timer1_Timer();
    ASSERT_TRUE(core::CONEXAO_GERAL().aberta());
    EXPECT_EQ(splash.tamanhoFonte(), 8);
    // The server gives each connection its own id, so an equal id at the end shows that no later
    // tick reconnected.
    const auto id = core::CONEXAO_GERAL().consulta("SELECT CONNECTION_ID()").campo(0);
    // Tick 1 has already run, so this loop brings the total to 53, one short of the login. The
    // font grows from 8 to 25 over these 52 ticks, so not every tick enlarges it.
    for (int i = 2; i <= 53; ++i)
        splash.Timer1_Timer();
    EXPECT_EQ(loginsAbertos, 0);
    EXPECT_EQ(splash.tamanhoFonte(), 25);
    EXPECT_FALSE(splash.terminou());
    splash.Timer1_Timer();
    EXPECT_EQ(splash.tiques(), 54);
    EXPECT_EQ(splash.tamanhoFonte(), 26);
    EXPECT_TRUE(splash.terminou());
    EXPECT_EQ(loginsAbertos, 1);
    EXPECT_EQ(splash.findChild<QLabel*>("Label1")->text(), u"Seja bem vindo ao mundo da Automação");
    EXPECT_EQ(splash.findChild<QLabel*>("Label1")->font().pointSize(), 26);
    EXPECT_EQ(core::CONEXAO_GERAL().consulta("SELECT CONNECTION_ID()").campo(0), id);
    splash.Timer1_Timer();   // a late tick changes nothing
    EXPECT_EQ(loginsAbertos, 1);
    // A dialog is a top-level window even with a parent, so the login is found here by name.
    // deleteLater leaves its destruction to the event loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FrmLogin")
            w->deleteLater();
}

// Missing declared tables are named with the way to create them; without the
// operators' table the program ends before the login's first query would fail.
TEST_F(AberturaTest, TabelasAusentesSaoAvisadasAntesDoLogin)
{
    core::Conexao& cx = testsupport::BancoDeTeste::instancia().conectaGeral();
    // TEMPO_ESPERA alone is not essential: the call warns and returns normally.
    cx.executa("DROP TABLE TEMPO_ESPERA");
    const QString base = u"A base de dados "_qs + core::ini().INI_BANCO;
    const QString comoCriar = u"Para criá-las, rode neste computador \"korvanto --cria-tabelas\" ou use \"Criar "
                              u"Tabelas/Campos\" na ferramenta de integridade."_qs;
    roteiro.expect(Icon::Warning, "Atenção", base + u" não tem 1 das tabelas do sistema (TEMPO_ESPERA).\r\n"_qs + comoCriar,
                   Button::Ok);
    shell::AvisaTabelasAusentes();
    roteiro.verifyDone();

    // The first table is still absent, so the count becomes 2. The names are listed with
    // SENHA_ABERTURA first, although it was dropped last.
    cx.executa("DROP TABLE SENHA_ABERTURA");
    roteiro.expect(Icon::Critical, "Atenção",
                   base + u" não tem 2 das tabelas do sistema (SENHA_ABERTURA, TEMPO_ESPERA).\r\n"_qs + comoCriar
                       + u"\r\nSem elas o sistema não pode continuar."_qs,
                   Button::Ok);
    EXPECT_THROW(shell::AvisaTabelasAusentes(), platform::ProgramaEncerrado);
    roteiro.verifyDone();

    // Creates exactly the two dropped tables, which also leaves the schema complete again.
    EXPECT_EQ(schema::CriaTabelasAusentes(cx).size(), 2);
    shell::AvisaTabelasAusentes();   // complete again: nothing is shown
}
