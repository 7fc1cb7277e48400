/*
 * Drives the shell's password prompts through a scripted operator and checks the answer, the
 * messages and the authoriser values left behind. A test first queues in the script the dialog it
 * expects, with a callback that types into it, and then the messages; the shell function called
 * afterwards consumes them in that order. The callback's return value stands as the dialog's
 * result. The operators come from rows the fixture inserts before the test body runs, and the
 * shell's results are read from its return value and from global accessors such as
 * OPERADOR_AUTORIZADOR.
 */
#include "shell/senhas.h"

#include "core/conexao.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// PedeSenhaAdm shows this on top of what the prompt itself said, so a refusal inside the prompt
// gives two messages in a row, while a right password with the wrong level gives this one alone.
const QString SenhaIncorretaOuNivel = QStringLiteral(u"SENHA INCORRETA OU O NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !");

// Five operators cover the cases: an administrator, a plain user, an auxiliary, one whose level is
// in lower case and one inactive. Code and login number differ on purpose for joana, who has code
// 2 but number 1, the same digit as the administrator's code.
struct Senhas : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    Senhas()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM SENHA_ABERTURA");
        // The authoriser values are global and outlive a test, so without this reset the checks
        // for an empty value could see what an earlier test left.
        shell::reiniciaGlobaisSenha();
        operador(1, 11, "Administrador 1", "Abc123", "ADM");
        operador(2, 1, "joana", "77", "USU");
        operador(3, 3, "Aux", "55", "AUX");
        operador(4, 4, "minusculo", "44", "adm");
        operador(5, 5, "Antigo", "99", "ADM", "I");
    }
    // The password goes in through core::RegistroSenha, not as plain text. The status defaults to
    // "A"; the inactive operator passes "I".
    static void operador(int cod, int numero, const QString& nome, const QString& senha, const QString& nivel,
                         const QString& situacao = "A")
    {
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, SENHA, STATUS, SHSTATUS) VALUES (?, ?, ?, ?, ?, ?)",
                     {cod, numero, nome, core::RegistroSenha(senha), nivel, situacao});
    }
    static QLineEdit* caixa(QDialog* d, const char* nome) { return d->findChild<QLineEdit*>(nome); }
    // The prompt on the screen with the code typed, left with Enter as the operator does.
    static void digitaCodigo(QDialog* d, const QString& codigo)
    {
        if (!d->isVisible()) {
            d->show();
            // Focus can be given to a box only in an active window, so activation is awaited
            // before setFocus. A dialog already visible skips this.
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        }
        caixa(d, "txtcod")->setFocus();
        EXPECT_TRUE(caixa(d, "txtcod")->hasFocus());
        caixa(d, "txtcod")->setText(codigo);
        QTest::keyClick(caixa(d, "txtcod"), Qt::Key_Return);
    }
    // The prompt answered with a code and the passwords typed in turn, each with Enter.
    std::function<int(QDialog*)> responde(const QString& codigo, const QStringList& senhas)
    {
        // Captures by copy because the callback runs when the prompt opens, after responde has
        // returned and its arguments are gone.
        return [=](QDialog* d) {
            digitaCodigo(d, codigo);
            for (const QString& s : senhas) {
                caixa(d, "TXTSENHA")->setText(s);
                QTest::keyClick(caixa(d, "TXTSENHA"), Qt::Key_Return);
            }
            return d->result();
        };
    }
};

TEST_F(Senhas, AdministradorAutorizaPeloCodigoSemDiferencaDeCaixa)
{
    QString rotulo;
    roteiro.expectModal("FrmSenha", [&](QDialog* d) {
        digitaCodigo(d, "1");
        rotulo = d->findChild<QLabel*>("lblnom")->text();
        // Stored as Abc123: other letter case and surrounding spaces must still match.
        caixa(d, "TXTSENHA")->setText("  aBC123 ");
        QTest::keyClick(caixa(d, "TXTSENHA"), Qt::Key_Return);
        return d->result();
    });
    EXPECT_TRUE(shell::PedeSenhaAdm());
    // The label is made of the code, the name in capitals and the level.
    EXPECT_EQ(rotulo, "1 - ADMINISTRADOR 1=ADM");
    EXPECT_EQ(shell::OPERADOR_AUTORIZADOR(), "1");
    EXPECT_EQ(shell::NIVEL_AUTORIZADOR(), "ADM");
}

TEST_F(Senhas, CodigoIdentificaPeloShcodNaoPeloNumeroDeLogin)
{
    // Code 1 is the administrator; operator number 1 (joana, code 2) does not count here.
    roteiro.expectModal("FrmSenha", responde("1", {"77"}));
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral(u"SENHA DIGITADA INVÁLIDA"), Button::Ok);
    roteiro.expect(Icon::Critical, "KORVANTO", SenhaIncorretaOuNivel, Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaAdm());
    EXPECT_TRUE(shell::OPERADOR_AUTORIZADOR().isEmpty());
}

TEST_F(Senhas, NivelAdmEmMinusculasNaoServe)
{
    roteiro.expectModal("FrmSenha", responde("4", {"44"}));
    roteiro.expect(Icon::Critical, "KORVANTO", SenhaIncorretaOuNivel, Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaAdm());
    // The level is filled in although authorisation was refused, so a filled value does not prove
    // consent; the return value does.
    EXPECT_EQ(shell::NIVEL_AUTORIZADOR(), "adm");
}

TEST_F(Senhas, CodigoQueNaoEhNumeroViraZeroEInativoNaoAutoriza)
{
    // What is typed, what the code box holds after Enter, and the message expected. A null message
    // means the operator was found; an empty title means the program's title is shown.
    struct Caso {
        const char* digitado;
        const char* fica;
        const char16_t* mensagem;
        const char16_t* titulo;
    };
    const Caso casos[] = {
        {"abc", "", u"NENHUM OPERADOR CADASTRADO COM ESSE CÓDIGO !", u""},
        {"", "", u"NENHUM OPERADOR CADASTRADO COM ESSE CÓDIGO !", u""},
        {"9", "", u"NENHUM OPERADOR CADASTRADO COM ESSE CÓDIGO !", u""},
        {"5", "", u"Operador Inativo", u"Atenção"},
        {"02x", "2", nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        testsupport::ScriptedInteraction r;
        if (c.mensagem)
            r.expect(Icon::Critical, *c.titulo ? QString::fromUtf16(c.titulo) : platform::programTitle(),
                     QString::fromUtf16(c.mensagem), Button::Ok);
        shell::FrmSenha f;
        digitaCodigo(&f, c.digitado);
        EXPECT_EQ(caixa(&f, "txtcod")->text(), c.fica) << c.digitado;
        if (c.mensagem) {
            // The script matches the title as shown but records the one passed in, so an empty
            // title is expected as the program's and read back as empty.
            EXPECT_EQ(r.messages().value(0).title, QString::fromUtf16(c.titulo)) << c.digitado;
        }
        // With nobody found, Enter in the password box does nothing.
        caixa(&f, "TXTSENHA")->setText("99");
        // Skipped for "02x": joana was found, and 99 would raise a wrong-password message this
        // script does not hold. For code 5, 99 is the operator's own password, yet the inactive
        // state still stops it.
        if (c.mensagem)
            QTest::keyClick(caixa(&f, "TXTSENHA"), Qt::Key_Return);
    }
}

TEST_F(Senhas, TresErrosEOProximoEnterRecusaComAMensagemDoChamador)
{
    // The fourth entry is joana's right password and USU is her level, so the refusal can come
    // only from the three errors before it.
    roteiro.expectModal("FrmSenha", responde("2", {"1", "2", "3", "77"}));
    for (int i = 0; i < 3; ++i)
        roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral(u"SENHA DIGITADA INVÁLIDA"), Button::Ok);
    // The caller's text follows a fixed prefix.
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral(u"Senha Inválida! Estoque bloqueado"), Button::Ok);
    // Nobody authorised: no second message.
    EXPECT_FALSE(shell::PedeSenhaNivel("USU", "Liberar estoque", "Estoque bloqueado"));
    EXPECT_TRUE(shell::NIVEL_AUTORIZADOR().isEmpty());
    EXPECT_EQ(roteiro.messages().last().text, QStringLiteral(u"Senha Inválida! Estoque bloqueado"));
}

TEST_F(Senhas, EscRecusaComMensagemOuTextoPadrao)
{
    QString titulo;
    roteiro.expectModal("FrmSenha", [&](QDialog* d) {
        titulo = d->windowTitle();
        QTest::keyClick(caixa(d, "txtcod"), Qt::Key_Escape);
        return d->result();
    });
    // With a refusal text from the caller, that text replaces the default one and no second
    // message follows.
    roteiro.expect(Icon::Critical, "KORVANTO", "Sem estorno", Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaNivel("ADM", "Estorno", "Sem estorno"));
    EXPECT_EQ(titulo, "Estorno");

    roteiro.expectModal("FrmSenha", [&](QDialog* d) {
        QTest::keyClick(caixa(d, "txtcod"), Qt::Key_Escape);
        return d->result();
    });
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral(u"VOCÊ NÃO ESTÁ AUTORIZADO A EFETUAR ESTA OPERAÇÃO !"), Button::Ok);
    roteiro.expect(Icon::Critical, "KORVANTO", SenhaIncorretaOuNivel, Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaAdm());
}

TEST_F(Senhas, ListaDeNiveisAceitaQualquerUmDeles)
{
    roteiro.expectModal("FrmSenha", responde("3", {"55"}));
    EXPECT_TRUE(shell::PedeSenhaNiveis("ADM,AUX", "t", "r"));
    EXPECT_EQ(shell::OPERADOR_AUTORIZADOR(), "3");
    roteiro.expectModal("FrmSenha", responde("3", {"55"}));
    // A space separates levels as well as a comma.
    EXPECT_TRUE(shell::PedeSenhaNiveis("ADM AUX", "t", "r"));
    roteiro.expectModal("FrmSenha", responde("2", {"77"}));
    // The password is right but USU is not in the list, so the level message appears and the
    // caller's "r" is not used.
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral(u"NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !"), Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaNiveis("ADM,AUX", "t", "r"));
    EXPECT_EQ(roteiro.messages().last().title, "");
}

TEST_F(Senhas, PedeSenhaDevolveMaiusculasOuVazio)
{
    roteiro.expectModal("FrmCaptSenha", [](QDialog* d) {
        QTest::keyClicks(caixa(d, "txtSenha"), "qolfen");
        QTest::keyClick(caixa(d, "txtSenha"), Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(shell::PedeSenha(), "QOLFEN");
    // The captured text is handed over in capitals and the global is emptied.
    EXPECT_TRUE(shell::SENHA_CAPTURADA().isEmpty());
    roteiro.expectModal("FrmCaptSenha", [](QDialog* d) {
        QTest::keyClicks(caixa(d, "txtSenha"), "abc");
        // Nothing closed the dialog, so the callback gives the result itself; the typed text must
        // not come back.
        return int(QDialog::Rejected);   // closed without Enter
    });
    EXPECT_EQ(shell::PedeSenha(), "");
}

TEST_F(Senhas, SenhaMestraPadraoTrocadaGuardadaComoHash)
{
    EXPECT_TRUE(shell::ConfereSenhaMestra("qolfen"));
    EXPECT_TRUE(shell::ConfereSenhaMestra("QOLFEN"));
    EXPECT_FALSE(shell::ConfereSenhaMestra(""));
    ASSERT_TRUE(shell::DefineSenhaMestra("Outra9"));
    const QString guardado = platform::Instalacao::valor("SENHA_MESTRA");
    // Compared without case, since the password might be stored in capitals.
    EXPECT_FALSE(guardado.contains("OUTRA9", Qt::CaseInsensitive));
    EXPECT_TRUE(core::RegistroEhHash(guardado));
    EXPECT_TRUE(shell::ConfereSenhaMestra("outra9"));
    EXPECT_FALSE(shell::ConfereSenhaMestra("QOLFEN"));
    // Setting an empty password does not bring the default back: afterwards both the empty text
    // and the default are refused.
    ASSERT_TRUE(shell::DefineSenhaMestra(""));
    EXPECT_FALSE(shell::ConfereSenhaMestra(""));
    EXPECT_FALSE(shell::ConfereSenhaMestra("QOLFEN"));
}

TEST_F(Senhas, CaixaInvisivelSoAbreComEnterESenhaCerta)
{
    roteiro.expectModal("frmsenhainvisivel", [](QDialog* d) {
        QTest::keyClicks(caixa(d, "txtsenha"), "qolfen");
        QTest::keyClick(caixa(d, "txtsenha"), Qt::Key_Return);
        return d->result();
    });
    EXPECT_TRUE(shell::PedeSenhaMestra());
    // Kept as typed, unlike PedeSenha, which returns capitals.
    EXPECT_EQ(shell::SENHA_INVISIVEL(), "qolfen");
    // Closed without Enter after a good use: empty, refused.
    roteiro.expectModal("frmsenhainvisivel", [](QDialog* d) {
        QTest::keyClicks(caixa(d, "txtsenha"), "qolfen");
        return int(QDialog::Rejected);
    });
    roteiro.expect(Icon::Critical, "Atenção", "Senha invalida", Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaMestra());
    EXPECT_TRUE(shell::SENHA_INVISIVEL().isEmpty());
    EXPECT_EQ(roteiro.messages().last().title, u"Atenção");
}

} // namespace

// The prompt shown and focused as the program shows it: Esc in the code box gives the
// prompt's one refusal and the caller's, not a lookup of the empty code as the box loses focus.
TEST_F(Senhas, EscComOPromptNaTelaNaoProcuraOCodigo)
{
    QString titulo;
    roteiro.expectModal("FrmSenha", [&](QDialog* d) {
        titulo = d->windowTitle();
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        caixa(d, "txtcod")->setFocus();
        EXPECT_TRUE(caixa(d, "txtcod")->hasFocus());
        QTest::keyClick(caixa(d, "txtcod"), Qt::Key_Escape);   // the empty code would be "not found"
        // Lets queued events run, so that a lookup set off by the focus change would show its
        // message before the result is read.
        QApplication::processEvents();
        return d->result();
    });
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral(u"VOCÊ NÃO ESTÁ AUTORIZADO A EFETUAR ESTA OPERAÇÃO !"), Button::Ok);
    roteiro.expect(Icon::Critical, "KORVANTO", SenhaIncorretaOuNivel, Button::Ok);
    EXPECT_FALSE(shell::PedeSenhaAdm());
    // Checks that the script was used up; the count of two then rules out an extra "not found"
    // message.
    roteiro.verifyDone();
    EXPECT_EQ(roteiro.messages().size(), 2);
    EXPECT_EQ(titulo, QStringLiteral(u"Solicitação de Senha"));
}
