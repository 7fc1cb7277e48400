// The idle-technician reminder the main window's 10-second timer runs: who is
// watched, the 15 minutes after a closing or a dismissal, midnight, the
// pop-up's slide and its buttons.
#include "cenariochamados.h"

#include "helpdesk/frmnotify.h"
#include "helpdesk/ocioso.h"

#include "shell/mdicadastros.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

using cenario::cx;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// The full reminder text, compared both with the shared message and with the pop-up's label.
const QString AVISO = "Sr(a) Técnico Faz Mais De 15 Minutos que Sr(a) Não Fecha Uma O.S, Colabore Obrigado!";

// Fixture that builds the main window and calls its timer routine by hand at a chosen moment, so
// no test waits for real time. The pop-up is a separate top-level window, which is why it has to
// be searched for and closed here.
struct Ocioso : cenario::Chamados {
    Ocioso()
    {
        cx().executa("DELETE FROM TEMPO_ESPERA");
        cenario::empresa({1});
        principal.reset(core::criaFormulario(QStringLiteral("MDICadastros"), QStringLiteral("Korvanto")));
    }
    ~Ocioso() override { fechaAviso(); }
    // The main window's timer tick at a moment.
    void tick(const QDateTime& quando)
    {
        platform::fixaAgora(quando);
        auto* mdi = qobject_cast<shell::MDICadastros*>(principal.get());
        // In a helper, a failed ASSERT leaves just the helper; the test that called it goes on.
        ASSERT_NE(mdi, nullptr);
        mdi->Timer2_Timer();
    }
    static helpdesk::FrmNotify* aviso()
    {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<helpdesk::FrmNotify*>(t); n && n->isVisible())
                return n;
        return nullptr;
    }
    static void fechaAviso()
    {
        // Closes pop-ups until none is visible, then delivers the pending deletions, which
        // processEvents alone may leave waiting. Without this a pop-up of one case could be found
        // by the next.
        while (helpdesk::FrmNotify* n = aviso()) {
            n->close();
            QApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Adds the row that makes an operator watched, using the same number for the row's code and
    // the operator.
    static void vigia(int operador) { cx().executa("INSERT INTO TEMPO_ESPERA (TMCOD, TMCODOP) VALUES (?, ?)", {operador, operador}); }
    static void fechado(const QString& tecnico, const QString& data, const QString& fimTrabalho)
    {
        // The counter is static, so codes go on rising from 101 across cases and tests and the
        // UPDATE below meets just the call inserted here. That UPDATE adds the time of day, which
        // the closing date lacks.
        static int codigo = 100;
        cenario::chamado({.codigo = ++codigo, .situacao = "F", .tecnico = tecnico, .fechamento = data});
        cx().executa("UPDATE CHAMADOS SET CH_DATFIMTRAB = ? WHERE CH_CODIGO = ?", {fimTrabalho, codigo});
    }
};

TEST_F(Ocioso, QuemEVigiadoEOsQuinzeMinutos)
{
    const QDate hoje(2024, 5, 20);
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QDateTime agora;
        bool avisa;
    };
    // The silence needs a closing by the same technician, on the same day, at most 15 minutes old.
    // Around midnight the day decides: at 00:05 a closing at 00:02 keeps the reminder away, but
    // one at 23:58, seven minutes old, does not. A dismissal at 23:58 is treated alike.
    const Caso casos[] = {
        {"not watched", [] { fechado("JOSE", "2024-05-20", "2024-05-20 08:00:00"); }, QDateTime(hoje, QTime(10, 0)), false},
        {"closed 14 minutes ago", [] { vigia(7); fechado("MARIA", "2024-05-20", "2024-05-20 09:46:00"); },
         QDateTime(hoje, QTime(10, 0)), false},
        {"closed 16 minutes ago", [] { vigia(7); fechado("MARIA", "2024-05-20", "2024-05-20 09:44:00"); },
         QDateTime(hoje, QTime(10, 0)), true},
        {"another technician's closing", [] { vigia(7); fechado("JOSE", "2024-05-20", "2024-05-20 09:55:00"); },
         QDateTime(hoje, QTime(10, 0)), true},
        {"closed today at 00:02, at 00:05", [] { vigia(7); fechado("MARIA", "2024-05-20", "2024-05-20 00:02:00"); },
         QDateTime(hoje, QTime(0, 5)), false},
        {"closed yesterday at 23:58, at 00:05", [] { vigia(7); fechado("MARIA", "2024-05-19", "2024-05-19 23:58:00"); },
         QDateTime(hoje, QTime(0, 5)), true},
        {"dismissed yesterday at 23:58, at 00:05",
         [] {
             vigia(7);
             cx().executa("UPDATE TEMPO_ESPERA SET TMTEMP = '2024-05-19 23:58:00'");
         },
         QDateTime(hoje, QTime(0, 5)), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied for each case, since a leftover row could silence or cause the
        // next reminder.
        cx().executa("DELETE FROM TEMPO_ESPERA");
        cx().executa("DELETE FROM CHAMADOS");
        c.prepara();
        ScriptedInteraction roteiro;
        tick(c.agora);
        roteiro.verifyDone();
        EXPECT_EQ(aviso() != nullptr, c.avisa);
        // The shared message must be empty again in a silent case, even when the case before it
        // showed the reminder.
        EXPECT_EQ(helpdesk::MENSAGEM_AVISO(), c.avisa ? AVISO : QString());
        if (helpdesk::FrmNotify* n = aviso()) {
            EXPECT_EQ(n->findChild<QLabel*>("Label1")->text(), AVISO);
        }
        fechaAviso();
    }
}

TEST_F(Ocioso, FecharSilenciaAteQuinzeMinutosDepois)
{
    vigia(7);
    const QDate hoje(2024, 5, 20);
    tick(QDateTime(hoje, QTime(10, 0, 0)));
    helpdesk::FrmNotify* n = aviso();
    ASSERT_NE(n, nullptr);
    testsupport::clica(*n, "Command1");
    EXPECT_EQ(cenario::linhas("SELECT TMCOD, TMCODOP, CAST(TMTEMP AS CHAR) FROM TEMPO_ESPERA"),
              (QStringList {"7|7|2024-05-20 10:00:00"}));
    EXPECT_EQ(aviso(), n) << "the pop-up stays until it slides out";
    fechaAviso();
    // The limit is exact: dismissed at 10:00:00, the reminder is still silent at 10:15:00 and
    // returns at 10:15:01.
    for (const auto& [hora, avisa] : {std::pair {QTime(10, 0, 10), false}, std::pair {QTime(10, 15, 0), false},
                                      std::pair {QTime(10, 15, 1), true}}) {
        tick(QDateTime(hoje, hora));
        EXPECT_EQ(aviso() != nullptr, avisa) << hora.toString().toStdString();
        fechaAviso();
    }
}

TEST_F(Ocioso, FecharSemALinhaInsereComNovoCodigoEDuasVezesDeixaUma)
{
    cx().executa("INSERT INTO TEMPO_ESPERA (TMCOD, TMCODOP) VALUES (3, 7), (5, 9)");
    tick(QDateTime(QDate(2024, 5, 20), QTime(11, 0)));
    helpdesk::FrmNotify* n = aviso();
    ASSERT_NE(n, nullptr);
    // The row went away meanwhile (another workstation): "FECHAR" puts it back with a new code.
    cx().executa("DELETE FROM TEMPO_ESPERA WHERE TMCODOP = 7");
    ScriptedInteraction roteiro;
    testsupport::clica(*n, "Command1");
    // Twice in the same second: the row holds that moment already, no second row.
    testsupport::clica(*n, "Command1");
    roteiro.verifyDone();
    // The new row takes the highest code plus one, 5 + 1 = 6, and operator 9's row keeps its zero
    // date.
    EXPECT_EQ(cenario::linhas("SELECT TMCOD, TMCODOP, CAST(TMTEMP AS CHAR) FROM TEMPO_ESPERA ORDER BY TMCOD"),
              (QStringList {"5|9|0000-00-00 00:00:00", "6|7|2024-05-20 11:00:00"}));
}

// While a modal dialog is open the tick does nothing, but the reminder is not lost: the next tick,
// ten seconds later, shows it.
TEST_F(Ocioso, ComDialogoModalAbertoEsperaOProximoTick)
{
    vigia(7);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    ScriptedInteraction roteiro;
    tick(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    roteiro.verifyDone();
    EXPECT_EQ(aviso(), nullptr);
    modal.hide();
    tick(QDateTime(QDate(2024, 5, 20), QTime(10, 0, 10)));
    EXPECT_NE(aviso(), nullptr);
}

TEST_F(Ocioso, SobeFicaEDesceFechandoNoFim)
{
    vigia(7);
    tick(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    helpdesk::FrmNotify* n = aviso();
    ASSERT_NE(n, nullptr);
    const QRect tela = n->screen()->geometry();
    // Height of a taskbar at the bottom of the screen, 0 if there is none. The pop-up must come to
    // rest above it.
    const int barra = tela.bottom() - n->screen()->availableGeometry().bottom();
    // QRect::bottom() is the last row inside the rectangle, so the first row off the screen is one
    // more.
    EXPECT_EQ(n->y(), tela.bottom() + 1) << "starts below the screen";
    EXPECT_EQ(n->geometry().right(), tela.right() - core::TwipsParaPixels(50, n));
    int subidas = 0;
    // Each call is one step of the slide up. The count of 10000 just stops the test from hanging
    // if the pop-up does not move.
    while (n->geometry().bottom() + barra > tela.bottom() && subidas < 10000) {
        n->Timer1_Timer();
        ++subidas;
    }
    n->Timer1_Timer();
    EXPECT_TRUE(n->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_LE(n->geometry().bottom() + barra, tela.bottom());
    n->Timer2_Timer();
    EXPECT_FALSE(n->windowFlags() & Qt::WindowStaysOnTopHint);
    // Closing may delete the window, so it is followed through a QPointer, which turns null then,
    // and is tested again after each step.
    QPointer<helpdesk::FrmNotify> vivo(n);
    QList<int> passos;
    for (int i = 0; i < 200 && vivo && vivo->isVisible(); ++i) {
        vivo->Timer3_Timer();
        if (vivo && vivo->isVisible())
            passos << vivo->passos();
    }
    EXPECT_FALSE(vivo && vivo->isVisible()) << "closed after sliding out";
    ASSERT_GE(passos.size(), 2);
    // The step counter falls by two at a time on the way down, read here after the first and
    // second steps.
    EXPECT_EQ(passos[0], 98);
    EXPECT_EQ(passos[1], 96);
    // The background bands: yellow to white.
    EXPECT_EQ(helpdesk::FrmNotify::corDaFaixa(0), QColor(255, 255, 0));
    // Red and green stay at 255 in these bands while blue rises, and not in step with the band
    // number: band 100 has blue 130.
    EXPECT_EQ(helpdesk::FrmNotify::corDaFaixa(100), QColor(255, 255, 130));
    EXPECT_EQ(helpdesk::FrmNotify::corDaFaixa(255), QColor(255, 255, 255));
}

TEST_F(Ocioso, VerMostraOFormularioDeChamadosEUmCliqueFecha)
{
    vigia(7);
    tick(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    helpdesk::FrmNotify* n = aviso();
    ASSERT_NE(n, nullptr);
    ScriptedInteraction roteiro;
    testsupport::clica(*n, "Command2");
    roteiro.verifyDone();
    // The forms are counted, not just looked for, so a second one opened by the second "VER" would
    // give 2 and fail.
    int vistos = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        vistos += t->objectName() == u"FRMCHAMADOS" && t->isVisible();
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(aviso(), n) << "the pop-up stays";
    // A second "VER" with the form shown opens no other.
    testsupport::clica(*n, "Command2");
    vistos = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        vistos += t->objectName() == u"FRMCHAMADOS" && t->isVisible();
    EXPECT_EQ(vistos, 1);
    QTest::mouseClick(n->findChild<QLabel*>("Label1"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(aviso(), nullptr);
    // fechaAviso closes just the pop-ups, so the call form that "VER" opened is closed here.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == u"FRMCHAMADOS")
            t->close();
}

} // namespace
