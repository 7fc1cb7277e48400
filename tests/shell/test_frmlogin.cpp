#include "shell/frmlogin.h"
#include "shell/instalacao_shell.h"
#include "schema/ferramenta.h"
#include "schema/frmintegridade.h"

#include "core/conexao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "core/configini.h"
#include "widgets/formularios.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

struct LoginTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    int principais = 0;

    LoginTest()
    {
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        // With the table empty the form would make a first account and announce it, so tests about
        // something else add an operador() before building the form.
        cx().executa("DELETE FROM SENHA_ABERTURA");
        core::reiniciaSessao();
        // Turned off here; EntradaRapidaTest sets it to S in its own constructor, which runs after
        // this one.
        core::ini().INI_ENTRADARAPIDA = "N";
        // The lambda holds this, so the registration must not outlive the fixture; the destructor
        // drops it first.
        core::registraFormulario("MDICadastros", [this](QWidget* parent) {
            ++principais;
            auto* d = new QDialog(parent);
            d->setObjectName("MDICadastros");
            return d;
        });
    }
    ~LoginTest() override
    {
        core::esqueceFormularios();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "MDICadastros")
                delete w;
        platform::simulaErroHost(0);
    }
    static core::Conexao& cx() { return core::CONEXAO_GERAL(); }
    static void operador(int cod, int numero, const QString& senhaGuardada, const QString& nivel = "USU",
                         const QString& situacao = "A", const QString& nome = "Operador")
    {
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM, SENHA, SHNROPER, STATUS, SHSTATUS) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {cod, nome, senhaGuardada, numero, nivel, situacao});
    }
    static QLineEdit* caixa(QWidget& f, const char* nome) { return f.findChild<QLineEdit*>(nome); }
    static void digita(QWidget& f, const QString& operador, const QString& senha)
    {
        caixa(f, "txtShOp")->setText(operador);
        caixa(f, "txtPass")->setText(senha);
    }
    static void entra(QWidget& f) { QTest::mouseClick(f.findChild<QPushButton*>("btnChave"), Qt::LeftButton); }
    // The login on the screen, the operator's number left with Enter.
    static void saiDoOperador(QWidget& f)
    {
        // A test may call this twice on one form; the window is shown and activated just the first
        // time. It has to be active, or the focus check below fails.
        if (!f.isVisible()) {
            f.show();
            QApplication::setActiveWindow(&f);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        }
        caixa(f, "txtShOp")->setFocus();
        ASSERT_TRUE(caixa(f, "txtShOp")->hasFocus());
        QTest::keyClick(caixa(f, "txtShOp"), Qt::Key_Return);
    }
};

} // namespace

TEST_F(LoginTest, TabelaVaziaGanhaUmaContaDePrimeiroAcessoUmaVezSo)
{
    {
        // The inner block ends the first form and its script, so the second form further down
        // meets a fresh, empty script and must not announce a new account.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "ATENÇÃO",
                       QStringLiteral(u"FOI CRIADA UMA CONTA PARA PRIMEIRO ACESSO, O OPERADOR É 1 E A SENHA É 1 !"),
                       Button::Ok);
        shell::FrmLogin login;
        EXPECT_EQ(roteiro.messages().value(0).title, u"ATENÇÃO");
    }
    const core::Registros r = cx().consulta("SELECT SHCOD, SHNOM, SENHA, SHNROPER, SHLIBER, STATUS, TRAB FROM SENHA_ABERTURA");
    ASSERT_EQ(r.quantidade(), 1);
    EXPECT_EQ(r.texto("SHNOM"), "Administrador 1");
    EXPECT_EQ(r.texto("STATUS"), "ADM");
    EXPECT_EQ(r.texto("SHLIBER"), "N");
    EXPECT_TRUE(core::ConfereSenha("1", r.texto("SENHA")));
    EXPECT_NE(r.texto("SENHA"), "1");
    testsupport::ScriptedInteraction nada;
    shell::FrmLogin outra;
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM SENHA_ABERTURA").campo(0).toInt(), 1);
}

TEST_F(LoginTest, CarregaTerminalEVersaoNoTitulo)
{
    operador(1, 1, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral(u" Korvanto - Versão 0.1.0 - Login"));
    EXPECT_FALSE(login.findChild<QLabel*>("lblTerminal")->text().isEmpty());
    EXPECT_EQ(core::sessao().VERSAO_SISTEMA, "0.1.0");
}

TEST_F(LoginTest, FalhaDoNomeDoHostDeixaJanelaSemVersaoNemEntradaRapida)
{
    operador(1, 1, core::RegistroSenha("x"));
    // Set before the form is built, because the host name is read in the constructor. The failure
    // also keeps the program's name and version out of the title.
    platform::simulaErroHost(10093);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "KORVANTO", "Windows Sockets error 10093", Button::Ok);
    shell::FrmLogin login;
    EXPECT_TRUE(login.findChild<QLabel*>("lblTerminal")->text().isEmpty());
    EXPECT_FALSE(login.windowTitle().contains("Korvanto"));
}

TEST_F(LoginTest, ZeroZeroSeteEntraComoOperadorSete)
{
    operador(7, 7, core::RegistroSenha("Abc'1"), "TEC", "A", "Maria");
    // The two archive tables are dropped to make the login create them again. The warning below
    // counts 7 fields and names the first five, with dots for the other two.
    cx().executa("DROP TABLE IF EXISTS CONTAS_EXCLUIDAS_BACKUP");
    cx().executa("DROP TABLE IF EXISTS CONTAS_PAGAR_EXCLUIDAS");
    testsupport::ScriptedInteraction roteiro;
    // Made from the tables they copy, without their declared keys: the base is behind.
    roteiro.expect(Icon::Warning, "Atenção",
                   u"A base de dados desta instalação não está atualizada: 7 campo(s) não conferem com o sistema "
                   u"(CONTAS_PAGAR_EXCLUIDAS:CON_ID, CONTAS_PAGAR_EXCLUIDAS:CON_LOJA, CONTAS_PAGAR_EXCLUIDAS:CON_DOCUMENTO, "
                   u"CONTAS_EXCLUIDAS_BACKUP:COR_ID, CONTAS_EXCLUIDAS_BACKUP:COR_LOJA, ...).\r\n"
                   u"A instalação precisa ser atualizada com a ferramenta de integridade da base de dados. Até lá, uma tela que "
                   u"precisar do que falta avisará e será fechada."_qs,
                   Button::Ok);
    shell::FrmLogin login;
    // 007 is read as the number 7, and abc'1 matches the hash of Abc'1 because case does not count
    // in a password. The quote goes along as an ordinary character.
    digita(login, "007", "abc'1");
    saiDoOperador(login);
    EXPECT_EQ(caixa(login, "txtShOp")->text(), "7");
    EXPECT_EQ(login.findChild<QLabel*>("txtoper")->text(), "Maria");
    entra(login);
    EXPECT_EQ(core::sessao().NRO_OPERADOR, "7");
    EXPECT_EQ(core::sessao().COD_OPERADOR, "7");
    EXPECT_EQ(core::sessao().NIVEL_OPERADOR, "TEC");
    EXPECT_EQ(core::sessao().USUARIO_LOG, "Maria");
    EXPECT_EQ(principais, 1);
    // the two archive tables now exist, empty
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS_EXCLUIDAS_BACKUP").campo(0).toInt(), 0);
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS_PAGAR_EXCLUIDAS").campo(0).toInt(), 0);
    // The declared tables back for the next tests of this database.
    QList<schema::Tabela> arquivos;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome == "CONTAS_EXCLUIDAS_BACKUP" || t.nome == "CONTAS_PAGAR_EXCLUIDAS") {
            // The copies made by the login lack the declared keys and the schema is shared, so
            // they are dropped and made again from the declarations; otherwise later logins would
            // show the same warning.
            cx().executa("DROP TABLE " + t.nome);
            arquivos << t;
        }
    schema::CriaTabelas(cx(), arquivos);
}

TEST_F(LoginTest, NomeDoOperadorNaoCadastrado)
{
    operador(7, 7, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    caixa(login, "txtShOp")->setText("8");
    saiDoOperador(login);
    EXPECT_EQ(login.findChild<QLabel*>("txtoper")->text(), u"NÃO CADASTRADO");
    // A word that is not a number gets a blank name, where the unknown number 8 got NÃO
    // CADASTRADO.
    caixa(login, "txtShOp")->setText("bravelk");
    saiDoOperador(login);
    EXPECT_EQ(login.findChild<QLabel*>("txtoper")->text(), "");
}

TEST_F(LoginTest, TresSenhasErradasTerminamOPrograma)
{
    operador(7, 7, core::RegistroSenha("certa"));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", QStringLiteral(u"Operador ou Senha não conferem, você tem mais 2 tentativas"), Button::Ok)
        .expect(Icon::Critical, "Atenção", QStringLiteral(u"Operador ou Senha não conferem, você tem mais 1 tentativas"), Button::Ok)
        .expect(Icon::Critical, "Atenção", "Tentativas esgotadas, o sistema será finalizado", Button::Ok);
    shell::FrmLogin login;
    digita(login, "7", "errada");
    entra(login);
    entra(login);
    // Three wrong tries end the program, so the count is read after two; the third throws from
    // inside the click.
    EXPECT_EQ(login.tentativasFalhas(), 2);
    EXPECT_THROW(entra(login), platform::ProgramaEncerrado);
    EXPECT_EQ(roteiro.messages().value(0).title, u"Atenção");
    EXPECT_EQ(principais, 0);
}

TEST_F(LoginTest, CasosQueNaoContamComoTentativa)
{
    operador(7, 7, core::RegistroSenha("certa"), "USU", "I");
    testsupport::ScriptedInteraction roteiro;
    // One message for each entra() below, in the same order: inactive operator, a word as number,
    // a password of blanks, an overlong operator, a service word with another password. None may
    // raise the count of failed tries.
    roteiro.expect(Icon::Critical, "Atenção", "Operador Inativo", Button::Ok)
        .expect(Icon::Critical, "Atenção", "Operador invalido, verifique", Button::Ok)
        .expect(Icon::Critical, "Atenção", QStringLiteral(u"Senha não digitada, verifique"), Button::Ok)
        .expect(Icon::Critical, "Atenção", "Operador invalido, verifique", Button::Ok)
        .expect(Icon::Critical, "Atenção", "Operador invalido, verifique", Button::Ok);
    shell::FrmLogin login;
    digita(login, "7", "CERTA");
    entra(login);
    digita(login, "sete", "x");
    entra(login);
    digita(login, "7", "   ");
    entra(login);
    digita(login, QString(5000, 'a'), "x");
    entra(login);
    digita(login, "BRAVELK", "outra");        // a service word only as operator
    entra(login);
    EXPECT_EQ(login.tentativasFalhas(), 0);
    EXPECT_EQ(principais, 0);
}

TEST_F(LoginTest, SenhaAntigaEmTextoViraHashNoLogin)
{
    // Stored in the clear, with quotes that would alter an SQL text they were pasted into. The
    // login must treat it as plain characters, match it without regard to case and put a hash in
    // its place.
    operador(3, 3, "segredo' or '1'='1");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    digita(login, "3", "SEGREDO' OR '1'='1");
    entra(login);
    EXPECT_EQ(principais, 1);
    const QString guardada = cx().consulta("SELECT SENHA FROM SENHA_ABERTURA WHERE SHCOD = 3").texto(0);
    EXPECT_TRUE(core::RegistroEhHash(guardada));
    EXPECT_TRUE(core::ConfereSenha("segredo' or '1'='1", guardada));
}

// A password left in the clear by an earlier installation, in a column of this
// width: both logins work, and the hash is stored only when it is stored whole.
struct CasoLargura { const char* nome; int largura; bool corta; bool viraHash; };
class SenhaEmTextoNaColuna : public LoginTest, public testing::WithParamInterface<CasoLargura> {
public:
    ~SenhaEmTextoNaColuna() override
    {
        // The trigger and the column width belong to the shared schema and outlast the test, so
        // both are put back here, even when a check has failed.
        cx().executa("DROP TRIGGER IF EXISTS corta_senha");
        cx().executa("ALTER TABLE SENHA_ABERTURA MODIFY SENHA varchar(100) NOT NULL DEFAULT ''");
    }
};
TEST_P(SenhaEmTextoNaColuna, DuasEntradasFuncionamEOHashSoFicaInteiro)
{
    const CasoLargura& c = GetParam();
    cx().executa(QString("ALTER TABLE SENHA_ABERTURA MODIFY SENHA varchar(%1) NOT NULL DEFAULT ''").arg(c.largura));
    if (c.corta)   // a server that keeps less than it was given
        cx().executa("CREATE TRIGGER corta_senha BEFORE UPDATE ON SENHA_ABERTURA FOR EACH ROW "
                     "SET NEW.SENHA = LEFT(NEW.SENHA, 20)");
    // At 7 characters the password fits the narrowest column, 10, and passes the trigger's cut at
    // 20 unharmed. A hash is longer than 20, which is what tells the cases apart.
    operador(4, 4, "segredo");
    // The second round is the real proof: a hash cut short by the first login would refuse the
    // right password.
    for (int vez = 1; vez <= 2; ++vez) {
        testsupport::ScriptedInteraction roteiro;
        if (c.largura < 100)   // narrower than declared: told once at each login
            roteiro.expect(Icon::Warning, "Atenção",
                           u"A base de dados desta instalação não está atualizada: 1 campo(s) não conferem com o sistema "
                           u"(SENHA_ABERTURA:SENHA).\r\nA instalação precisa ser atualizada com a ferramenta de integridade "
                           u"da base de dados. Até lá, uma tela que precisar do que falta avisará e será fechada."_qs,
                           Button::Ok);
        shell::FrmLogin login;
        digita(login, "4", "SEGREDO");
        entra(login);
        EXPECT_EQ(principais, vez) << "login " << vez;
    }
    const QString guardada = cx().consulta("SELECT SENHA FROM SENHA_ABERTURA WHERE SHCOD = 4").texto(0);
    if (c.viraHash) {
        EXPECT_TRUE(core::RegistroEhHash(guardada));
        EXPECT_TRUE(core::ConfereSenha("segredo", guardada));
    } else {
        EXPECT_EQ(guardada, "segredo");
    }
}
// The hash stays only at width 100 with no cutting trigger; in the other three cases the clear
// password is still there after both logins.
INSTANTIATE_TEST_SUITE_P(Casos, SenhaEmTextoNaColuna, testing::Values(
    CasoLargura{"coluna_de_10", 10, false, false},
    CasoLargura{"coluna_de_20", 20, false, false},
    CasoLargura{"coluna_de_100", 100, false, true},
    CasoLargura{"servidor_que_corta", 100, true, false}),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoPalavra { const char* nome; const char* operador; const char* senha; const char* ferramenta; };
class PalavrasDeServico : public LoginTest, public testing::WithParamInterface<CasoPalavra> {};
TEST_P(PalavrasDeServico, AbremSuaFerramentaETerminam)
{
    operador(1, 1, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal(GetParam().ferramenta);
    shell::FrmLogin login;
    digita(login, GetParam().operador, GetParam().senha);
    EXPECT_THROW(entra(login), platform::ProgramaEncerrado);
}
// The first three words are taken in mixed case. PLONDUKE is listed in all capitals and in all
// small letters because a mix is refused, as ChecagemEmCaixaMistaNaoAbreNada shows.
INSTANTIATE_TEST_SUITE_P(Casos, PalavrasDeServico, testing::Values(
    CasoPalavra{"integridade_misturada", "BraVelk", "bravelk", "FrmIntegridade"},
    CasoPalavra{"reparo", "tomild", "TOMILD", "ReparaBaseDados"},
    CasoPalavra{"contador", "Glastev", "gLASTEV", "frmContaChamados"},
    CasoPalavra{"checagem_maiuscula", "PLONDUKE", "PLONDUKE", "FRMVERIFICACHAMADOS"},
    CasoPalavra{"checagem_minuscula", "plonduke", "plonduke", "FRMVERIFICACHAMADOS"}),
    [](const auto& i) { return std::string(i.param.nome); });

// The service words with the program's own wiring: the real tool window and the real repair.
struct LoginDoPrograma : LoginTest {
    LoginDoPrograma()
    {
        core::esqueceFormularios();
        programa::LigaPrograma();
        core::UNIDADE_CONEXAO() = "C:";
        platform::Instalacao::setValor(schema::chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
    }
};

TEST_F(LoginDoPrograma, PalavraDaIntegridadeAbreAFerramentaDeVerdade)
{
    operador(1, 1, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    bool real = false;
    // The name alone would also fit a placeholder, so the class of the dialog is checked before it
    // is closed.
    roteiro.expectModal("FrmIntegridade", [&](QDialog* d) {
        real = qobject_cast<schema::FrmIntegridade*>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    shell::FrmLogin login;
    digita(login, "BRAVELK", "bravelk");
    EXPECT_THROW(entra(login), platform::ProgramaEncerrado);
    EXPECT_TRUE(real);
}

TEST_F(LoginDoPrograma, PalavraDoReparoReparaABaseEAvisa)
{
    operador(1, 1, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    // No modal is scripted here: with the real wiring the repair runs at once and reports in a
    // message, not through a ReparaBaseDados window.
    roteiro.expect(Icon::Information, "KORVANTO",
                   "Base " + core::ini().INI_BANCO + "@" + core::ini().INI_IP + " foi reparada com Sucesso", Button::Ok);
    shell::FrmLogin login;
    digita(login, "tomild", "TOMILD");
    EXPECT_THROW(entra(login), platform::ProgramaEncerrado);
}

TEST_F(LoginDoPrograma, LoginAbreAJanelaPrincipalDeVerdade)
{
    operador(7, 7, core::RegistroSenha("certa"));
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    digita(login, "7", "certa");
    entra(login);
    QWidget* principal = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "MDICadastros" && w->isVisible())
            principal = w;
    ASSERT_NE(principal, nullptr);
    EXPECT_NE(principal->metaObject()->className(), QByteArray("QDialog"));
    delete principal;   // with the windows it owns, before the suite looks for leftovers
}

TEST_F(LoginTest, JanelaPrincipalQueNaoAbreEAvisadaEOProgramaTermina)
{
    operador(7, 7, core::RegistroSenha("certa"));
    // Takes the place of the fixture's factory; the null result stands for a form that cannot be
    // made.
    core::registraFormulario("MDICadastros", [](QWidget*) -> QDialog* { return nullptr; });
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, QStringLiteral(u"Atenção"),
                   QStringLiteral(u"Não foi possível abrir a janela principal, o sistema será finalizado.\r\n"
                                  u"A tela MDICadastros não pôde ser criada."),
                   Button::Ok);
    shell::FrmLogin login;
    digita(login, "7", "certa");
    // Written out instead of EXPECT_THROW because the exit code has to be read as well.
    try {
        entra(login);
        ADD_FAILURE() << "the program went on without its main window";
    } catch (const platform::ProgramaEncerrado& e) {
        EXPECT_EQ(e.code(), 1);
    }
}

TEST_F(LoginTest, ChecagemEmCaixaMistaNaoAbreNada)
{
    operador(1, 1, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", "Operador invalido, verifique", Button::Ok)
        .expect(Icon::Critical, "Atenção", "Operador invalido, verifique", Button::Ok);
    shell::FrmLogin login;
    // First a mixed spelling in both boxes, then two pure spellings that differ from each other:
    // the word counts only when both boxes are all small or both all capitals.
    digita(login, "Plonduke", "Plonduke");
    entra(login);
    digita(login, "plonduke", "PLONDUKE");
    entra(login);
}

TEST_F(LoginTest, PalavraTrocadaGuardadaComoHashEPalavraVaziaDesliga)
{
    operador(1, 1, core::RegistroSenha("x"));
    ASSERT_TRUE(shell::DefinePalavraServico(shell::chaves::PalavraIntegridade, "NovaPalavra"));
    ASSERT_TRUE(shell::DefinePalavraServico(shell::chaves::PalavraReparo, ""));
    QFile f(platform::Instalacao::arquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Raised to capitals so that the word is found in whatever case it was stored.
    const QByteArray conteudo = f.readAll().toUpper();
    EXPECT_FALSE(conteudo.contains("NOVAPALAVRA"));
    EXPECT_TRUE(shell::EhPalavraServico(shell::chaves::PalavraIntegridade, "novapalavra"));
    // A new word replaces the built-in one, which stops working; an empty one leaves the tool with
    // no word at all, not even the empty text.
    EXPECT_FALSE(shell::EhPalavraServico(shell::chaves::PalavraIntegridade, "BRAVELK"));
    EXPECT_FALSE(shell::EhPalavraServico(shell::chaves::PalavraReparo, "TOMILD"));
    EXPECT_FALSE(shell::EhPalavraServico(shell::chaves::PalavraReparo, ""));
}

struct EntradaRapidaTest : LoginTest {
    EntradaRapidaTest()
    {
        core::ini().INI_ENTRADARAPIDA = "S";
        operador(5, 5, core::RegistroSenha("rapida"));
    }
};

TEST_F(EntradaRapidaTest, SoALinhaUmPreencheOOperadorEEspera)
{
    amb.escreve("C:\\ENTRADARAPIDA.INI", "5\r\n");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    // The form is not shown in these tests, so the activation that reads the file is called
    // directly.
    login.ativa();
    EXPECT_EQ(caixa(login, "txtShOp")->text(), "5");
    EXPECT_EQ(principais, 0);
}

TEST_F(EntradaRapidaTest, DuasLinhasEntramSozinhasComSenhaProtegida)
{
    // The second line is unsealed before use, and with both lines present the login goes through
    // without a click.
    amb.escreve("C:\\ENTRADARAPIDA.INI", ("005\r\n" + core::Cifra("rapida") + "\r\n").toLatin1());
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    login.ativa();
    EXPECT_EQ(principais, 1);
    EXPECT_EQ(core::sessao().NRO_OPERADOR, "5");
}

TEST_F(EntradaRapidaTest, SenhaEmTextoAindaValeEErradaContaTentativa)
{
    amb.escreve("C:\\ENTRADARAPIDA.INI", "5\r\nerrada\r\n");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", "Operador ou Senha não conferem, você tem mais 2 tentativas", Button::Ok);
    shell::FrmLogin login;
    // A login from the file counts like a typed one: a wrong password uses up a try.
    login.ativa();
    EXPECT_EQ(login.tentativasFalhas(), 1);
}

TEST_F(EntradaRapidaTest, LinhaProtegidaCorrompidaAvisaENaoEntra)
{
    // The KV1: prefix marks a sealed value, so the rest is not tried as a clear password: the
    // operator is filled in, the user is warned and no try is lost.
    amb.escreve("C:\\ENTRADARAPIDA.INI", "5\r\nKV1:AAAAlixo\r\n");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Warning, "Atenção",
                   "A senha do arquivo de entrada rápida não pôde ser lida: o arquivo está danificado ou foi preparado em "
                   "outra instalação.",
                   Button::Ok);
    shell::FrmLogin login;
    login.ativa();
    EXPECT_EQ(caixa(login, "txtShOp")->text(), "5");
    EXPECT_TRUE(caixa(login, "txtPass")->text().isEmpty());
    EXPECT_EQ(login.tentativasFalhas(), 0);
    EXPECT_EQ(principais, 0);
}

TEST_F(EntradaRapidaTest, ArquivoAusenteNaoPreencheNada)
{
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    login.ativa();
    EXPECT_TRUE(caixa(login, "txtShOp")->text().isEmpty());
}

TEST_F(LoginTest, EscFechaETerminaOPrograma)
{
    operador(1, 1, core::RegistroSenha("x"));
    testsupport::ScriptedInteraction roteiro;
    shell::FrmLogin login;
    EXPECT_THROW(QTest::keyClick(&login, Qt::Key_Escape), platform::ProgramaEncerrado);
}

TEST_F(LoginTest, NenhumaSenhaNemPalavraFicaEmTextoClaroNoBancoOuNaInstalacao)
{
    const QString senhaOperador = "Operador-Secreto-42";
    const QString palavra = "PalavraSecreta77";
    operador(9, 9, "Operador-Secreto-42");   // left in the clear by an earlier installation
    ASSERT_TRUE(shell::DefinePalavraServico(shell::chaves::PalavraIntegridade, palavra));
    amb.escreve("C:\\ENTRADARAPIDA.INI", ("9\r\n" + core::Cifra(senhaOperador) + "\r\n").toLatin1());
    {
        testsupport::ScriptedInteraction roteiro;
        shell::FrmLogin login;
        // Typed in small letters, the clear password still matches. This login is what turns it
        // into a hash, so the search below must come after it.
        digita(login, "9", senhaOperador.toLower());
        entra(login);
        ASSERT_EQ(principais, 1);
    }
    // Every row of every table of the database, as text.
    QString tudo;
    // The table list is taken from the database itself, so a table added to the schema later is
    // searched without touching the test.
    const core::Registros tabelas = cx().consulta(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
    for (int i = 0; i < tabelas.quantidade(); ++i) {
        const core::Registros r = cx().consulta("SELECT * FROM `" + tabelas.linha(i)[0].toString() + "`");
        for (int l = 0; l < r.quantidade(); ++l)
            for (const QVariant& v : r.linha(l))
                tudo += v.toString() + '\n';
    }
    QFile instalacao(platform::Instalacao::arquivo());
    ASSERT_TRUE(instalacao.open(QIODevice::ReadOnly));
    tudo += QString::fromLatin1(instalacao.readAll());
    tudo += QString::fromLatin1(amb.le("C:\\ENTRADARAPIDA.INI"));
    // Case is ignored because the password and the word are themselves matched without it; a copy
    // in small letters would give away as much.
    EXPECT_FALSE(tudo.contains(senhaOperador, Qt::CaseInsensitive));
    EXPECT_FALSE(tudo.contains(palavra, Qt::CaseInsensitive));
    // Guards the two checks above: an empty dump would pass them, but it would hold no hash.
    EXPECT_TRUE(tudo.contains("$argon2id$"));
}
