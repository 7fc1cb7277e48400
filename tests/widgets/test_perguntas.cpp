/*
 * Tests the modal dialogs that ask the user to pick one of up to three options or to type a text.
 * Each test registers a function under the dialog's object name before calling the question
 * function. When that call opens its dialog, ScriptedInteraction runs the registered function in
 * the user's place: it checks the controls, shows the dialog, clicks or types, and hands back the
 * dialog's result. The call then returns the answer as text, which the test compares last.
 */
#include "widgets/perguntas.h"
#include "widgets/twips.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds a button by its object name, cmd1 to cmd3; a hidden button is found as well, which the
// tests for two options need.
QPushButton* botao(QDialog* d, int n) { return d->findChild<QPushButton*>(QStringLiteral("cmd%1").arg(n)); }

// The functions that play the user call this before any click or key, since key events need an
// active window. Checks on the initial state can come before it.
void mostra(QDialog* d)
{
    d->show();
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
}

} // namespace

TEST(Pergunta, BotaoClicadoOuJanelaFechada)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPergunta", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text().toStdString(), "Imprimir como?");
        EXPECT_EQ(botao(d, 1)->text().toStdString(), "Tela");
        // The third button exists with two options too and is merely hidden. isHidden works before
        // the dialog is shown, when isVisible would be false for every button.
        EXPECT_TRUE(botao(d, 3)->isHidden());
        mostra(d);
        QTest::mouseClick(botao(d, 2), Qt::LeftButton);
        return d->result();
    });
    // The answer is the number of the clicked button as text, not its caption.
    EXPECT_EQ(core::Pergunta2Opcoes("Tela", "Impressora", "Imprimir como?", "5000", "2500").toStdString(), "2");
    roteiro.expectModal("FrmPergunta", [](QDialog* d) {
        EXPECT_FALSE(botao(d, 3)->isHidden());
        mostra(d);
        // Leaving without a click gives "0", a value that none of the three buttons returns.
        d->close();   // the window's close button
        return d->result();
    });
    EXPECT_EQ(core::Pergunta3Opcoes("A", "B", "C", "?", "5000", "2500").toStdString(), "0");
    roteiro.expectModal("FrmPergunta", [](QDialog* d) {
        EXPECT_TRUE(botao(d, 3)->isHidden()) << "an empty third caption shows two buttons";
        mostra(d);
        QTest::mouseClick(botao(d, 1), Qt::LeftButton);
        return d->result();
    });
    EXPECT_EQ(core::Pergunta3Opcoes("A", "B", "", "?", "5000", "2500").toStdString(), "1");
    roteiro.expectModal("FrmPergunta", [](QDialog* d) {
        mostra(d);
        QTest::mouseClick(botao(d, 3), Qt::LeftButton);
        return d->result();
    });
    // A width and a height that are not numbers must not keep the dialog from opening and
    // answering.
    EXPECT_EQ(core::Pergunta3Opcoes("A", "B", "C", "?", "x", "").toStdString(), "3");
}

TEST(Pergunta, LarguraEAlturaPosicionamOsBotoes)
{
    core::FrmPergunta f("A", "B", "C", "?", "6000", "3000");
    // Sizes are given in twips. Converting the expected values with the same function and the same
    // dialog keeps the test independent of the screen's resolution and of rounding.
    auto px = [&](int t) { return core::TwipsParaPixels(t, &f); };
    EXPECT_EQ(f.width(), px(6000));
    EXPECT_EQ(f.height(), px(3000));
    EXPECT_EQ(f.findChild<QLabel*>("lblMsg")->width(), px(6000));
    // The buttons stand 600 twips apart and differ only in their top edge; left edge, width and
    // height are shared.
    const int topos[] = {630, 1230, 1830};
    for (int n = 1; n <= 3; ++n) {
        QPushButton* b = botao(&f, n);
        EXPECT_EQ(b->geometry(), QRect(px(1800), px(topos[n - 1]), px(2415), px(345))) << n;
    }
    core::FrmPergunta padrao("A", "B", "", "?", "largo", "alto");
    // Sizes that cannot be read as numbers must give the same dialog as 5000 by 2800, so the two
    // are compared directly.
    core::FrmPergunta projetado("A", "B", "", "?", "5000", "2800");
    EXPECT_EQ(padrao.size(), projetado.size());
    EXPECT_EQ(botao(&padrao, 1)->geometry(), botao(&projetado, 1)->geometry());
}

TEST(SolicitaTexto, ContadorMaiusculasEConfirmacao)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("frmSolicitaTexto", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Observação");
        EXPECT_EQ(d->findChild<QLabel*>("LBLDESCRICAO")->text().toStdString(), "Motivo:");
        auto* caixa = d->findChild<QLineEdit*>("TXTCONTEUDO");
        auto* restante = d->findChild<QLabel*>("LBLRESTANTE");
        // The counter stays blank until the text first changes, rather than starting at zero.
        EXPECT_EQ(restante->text(), QString());
        mostra(d);
        QTest::keyClicks(caixa, "a");
        EXPECT_EQ(restante->text().toStdString(), "1/1000");
        // The accented letters are sent as hand-made events with an unknown key code, so the
        // capitals can come only from the event's text: ç, ã and o must give ÇÃO.
        for (const QString& c : {QStringLiteral("ç"), QStringLiteral("ã"), QStringLiteral("o")}) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
            QCoreApplication::sendEvent(caixa, &tecla);
        }
        EXPECT_EQ(caixa->text(), QStringLiteral("AÇÃO"));
        caixa->insert("xyz");   // pasted text keeps its case
        EXPECT_EQ(caixa->text(), QStringLiteral("AÇÃOxyz"));
        EXPECT_EQ(caixa->maxLength(), 1000);
        // F1 confirms the dialog in the same way as the OK button.
        QTest::keyClick(caixa, Qt::Key_F1);
        return d->result();
    });
    // The argument true asks for capitals, and 1000 is both the longest text allowed and the
    // second number in the counter.
    EXPECT_EQ(core::SolicitaTexto(QStringLiteral("Observação"), "Motivo:", 10, true, 1000), QStringLiteral("AÇÃOxyz"));
}

TEST(SolicitaTexto, SemLimiteOContadorFicaVazioEEscDevolveVazio)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("frmSolicitaTexto", [](QDialog* d) {
        auto* caixa = d->findChild<QLineEdit*>("TXTCONTEUDO");
        mostra(d);
        QTest::keyClicks(caixa, "abc");
        EXPECT_EQ(caixa->text().toStdString(), "abc");
        // With a limit of 0 there is nothing to count against, so the counter stays blank even
        // after typing.
        EXPECT_EQ(d->findChild<QLabel*>("LBLRESTANTE")->text(), QString());
        QTest::keyClick(caixa, Qt::Key_Escape);
        return d->result();
    });
    // Escape discards the typed "abc"; the caller gets an empty text.
    EXPECT_EQ(core::SolicitaTexto("T", "L", 0, false, 0), QString());
    roteiro.expectModal("frmSolicitaTexto", [](QDialog* d) {
        mostra(d);
        QTest::keyClicks(d->findChild<QLineEdit*>("TXTCONTEUDO"), "ok");
        QTest::mouseClick(d->findChild<QPushButton*>("CMDOK"), Qt::LeftButton);
        return d->result();
    });
    EXPECT_EQ(core::SolicitaTexto("T", "L", 0, false, 0).toStdString(), "ok");
}

TEST(SolicitaTexto, TextoPropostoVemSelecionadoEODigitadoOSubstitui)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("frmSolicitaTexto", [](QDialog* d) {
        auto* caixa = d->findChild<QLineEdit*>("TXTCONTEUDO");
        EXPECT_EQ(caixa->text(), "antigo");
        // The proposed text is already selected before the dialog is shown, which is why "novo"
        // replaces it instead of being added to it.
        EXPECT_EQ(caixa->selectedText(), "antigo");
        mostra(d);
        QTest::keyClicks(caixa, "novo");
        QTest::keyClick(caixa, Qt::Key_F1);
        return d->result();
    });
    EXPECT_EQ(core::SolicitaTexto("T", "L", 0, false, 0, "antigo").toStdString(), "novo");
    roteiro.expectModal("frmSolicitaTexto", [](QDialog* d) {
        mostra(d);
        // Confirming without typing returns the proposed text unchanged.
        QTest::keyClick(d->findChild<QLineEdit*>("TXTCONTEUDO"), Qt::Key_F1);
        return d->result();
    });
    EXPECT_EQ(core::SolicitaTexto("T", "L", 0, false, 0, "fica").toStdString(), "fica");
}
