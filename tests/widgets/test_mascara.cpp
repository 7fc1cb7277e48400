/*
 * Tests two input boxes, the masked MascaraEdit and the money box EditMonetario, together with the
 * text function FormataArroba. Tests on the Janela fixture type, paste and move the focus in a
 * shown window, so they call mostra first; the plain tests only set texts and masks and need no
 * window. In both boxes the stored text must stay valid at every step: input that does not fit is
 * refused and leaves the old text as it was, or for some set texts gives the empty value.
 */
#include "widgets/editmonetario.h"
#include "core/erros.h"
#include "widgets/mascara.h"

#include "support/impressao.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using core::MascaraEdit;

namespace {

// A masked box and a second field to move the focus to, shown and active.
struct Janela : testing::Test {
    // Owns the three boxes once the layout has taken them in, so the fixture deletes nothing
    // itself.
    QWidget janela;
    MascaraEdit* msk = new MascaraEdit("##/##/####");
    core::EditMonetario* valor = new core::EditMonetario;
    QLineEdit* outro = new QLineEdit;

    Janela()
    {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(msk);
        l->addWidget(valor);
        l->addWidget(outro);
    }
    void mostra()
    {
        janela.show();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    // Pastes through the real clipboard and Ctrl+V, so the box's own paste handling runs. The text
    // goes to the caret or selection the caller has left in the box.
    void cola(QWidget* w, const QString& texto)
    {
        QApplication::clipboard()->setText(texto);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

TEST_F(Janela, CaixaVaziaMostraOPromptEDigitosPreenchemPulandoAsBarras)
{
    EXPECT_EQ(msk->Text(), "__/__/____");
    EXPECT_EQ(msk->ClipText(), "");
    ASSERT_NO_FATAL_FAILURE(mostra());
    msk->setFocus();
    // Typing fills places from the caret onwards, so it is put at the start instead of wherever
    // setFocus left it.
    msk->setCursorPosition(0);
    QTest::keyClicks(msk, "1201");
    EXPECT_EQ(msk->Text(), "12/01/____");
    QTest::keyClicks(msk, "2019");
    EXPECT_EQ(msk->Text(), "12/01/2019");
    EXPECT_EQ(msk->ClipText(), "12012019");
    // Past the end nothing more gets in.
    QTest::keyClicks(msk, "77");
    EXPECT_EQ(msk->Text(), "12/01/2019");
}

TEST_F(Janela, LetrasERepeticaoDaBarraNaoEstragamAData)
{
    ASSERT_NO_FATAL_FAILURE(mostra());
    msk->setFocus();
    msk->setCursorPosition(0);
    // The 1 and 2 fill the day, the typed slash falls on the mask's own, a and x are refused, and
    // the 0 takes the first place of the month.
    QTest::keyClicks(msk, "1a2/x0");
    EXPECT_EQ(msk->Text(), "12/0_/____");
    QTest::keyClick(msk, Qt::Key_Backspace);
    EXPECT_EQ(msk->Text(), "12/__/____");
    QTest::keyClick(msk, Qt::Key_Backspace);      // over the slash, to the digit before it
    EXPECT_EQ(msk->Text(), "1_/__/____");
    EXPECT_EQ(msk->Text().size(), 10);
    msk->selectAll();
    // Typing over a selection empties the selected places first, so just the 3 is left and the
    // slashes stay.
    QTest::keyClicks(msk, "3");
    EXPECT_EQ(msk->Text(), "3_/__/____");
    msk->selectAll();
    QTest::keyClick(msk, Qt::Key_Delete);
    EXPECT_EQ(msk->Text(), "__/__/____");
}

TEST_F(Janela, ColarSoEntraQuandoTudoCabeNaMascara)
{
    ASSERT_NO_FATAL_FAILURE(mostra());
    msk->setFocus();
    msk->setCursorPosition(0);
    // The spaces around the text are ignored, and the slashes in it are matched with those of the
    // mask.
    cola(msk, " 31/12/2019 ");
    EXPECT_EQ(msk->Text(), "31/12/2019");
    msk->selectAll();
    cola(msk, "abc");
    EXPECT_EQ(msk->Text(), "31/12/2019");
    // Nine digits for eight places: the paste is refused as a whole, not cut to fit.
    cola(msk, "12/01/20190");
    EXPECT_EQ(msk->Text(), "31/12/2019");
    msk->selectAll();
    cola(msk, "01022020");
    EXPECT_EQ(msk->Text(), "01/02/2020");
    // The box's own text reaches nothing else.
    EXPECT_EQ(outro->text(), "");
}

TEST(MascaraEdit, TextoDefinidoPrecisaCaberNaMascara)
{
    MascaraEdit tel("(##)####-####");
    tel.setText("(11)3333-4444");
    EXPECT_EQ(tel.Text(), "(11)3333-4444");
    tel.setText("1155556666");
    EXPECT_EQ(tel.Text(), "(11)5555-6666");
    // The bare prompt is accepted as a text and counts as empty.
    tel.setText("(__)____-____");
    EXPECT_EQ(tel.ClipText(), "");
    tel.setText("(11)3333-4444");
    // Eleven digits for ten places. Unlike a paste, which is dropped silently, a set text that
    // does not fit throws; the previous text survives the exception.
    EXPECT_THROW(tel.setText("(11)93333-4444"), core::Erro);
    EXPECT_THROW(tel.setText("abc"), core::Erro);
    EXPECT_EQ(tel.Text(), "(11)3333-4444");
    tel.setText("");
    EXPECT_EQ(tel.Text(), "(__)____-____");
}

TEST(MascaraEdit, MascaraEsvaziadaEPostaDeNovo)
{
    MascaraEdit d("##/##/####");
    d.setText("15/12/2026");
    // Taking the mask off leaves the box free to hold any text, as the next lines use it.
    d.setMask("");
    EXPECT_EQ(d.Text(), "15/12/2026");       // the text stays while the mask is off
    d.setText("");
    EXPECT_EQ(d.Text(), "");
    d.setText("qualquer coisa");
    EXPECT_EQ(d.Text(), "qualquer coisa");
    d.setText("");
    d.setMask("##/##/####");
    EXPECT_EQ(d.Text(), "__/__/____");
    // A text that fits the new mask is kept; one that does not gives the prompt.
    d.setMask("");
    d.setText("01012000");
    d.setMask("##/##/####");
    EXPECT_EQ(d.Text(), "01/01/2000");
    d.setMask("");
    d.setText("xyz");
    // Here a text that does not fit raises nothing: setMask replaces it with the prompt, where
    // setText would throw.
    d.setMask("(##)####-####");
    EXPECT_EQ(d.Text(), "(__)____-____");
}

TEST(MascaraEdit, LiteraisEscapadosEMarcadoresOpcionais)
{
    // The mask read by the box is \###-9. The backslash makes the first # a plain character, the
    // next two are digit places, and the 9 is a place that may be left blank.
    MascaraEdit m("\\###-9");
    EXPECT_EQ(m.Text(), "#__-_");
    m.setText("#12- ");
    // The blank typed in the optional place is kept, so the result is "12 " with a space at the
    // end, while the literals are left out.
    EXPECT_EQ(m.ClipText(), "12 ");
    MascaraEdit rg("##.###.###-");
    EXPECT_EQ(rg.Text(), "__.___.___-");
    EXPECT_EQ(rg.Text().size(), 11);
}

struct CasoArroba {
    const char* texto;
    const char* formato;
    const char* esperado;
};

class Arroba : public testing::TestWithParam<CasoArroba> {};

TEST_P(Arroba, PreencheDaDireita)
{
    // Characters go into the @ places from the right. "133334444" is one short for ten places, so
    // the leftmost becomes a space, "( 1)3333-4444"; "12345" with three places keeps its extra
    // characters in front.
    EXPECT_EQ(core::FormataArroba(GetParam().texto, GetParam().formato), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Formatos, Arroba, testing::Values(
    CasoArroba {"123", "@@@@@", "  123"},
    CasoArroba {"1133334444", "(@@)@@@@-@@@@", "(11)3333-4444"},
    CasoArroba {"133334444", "(@@)@@@@-@@@@", "( 1)3333-4444"},
    CasoArroba {"11987654321", "(@@)@@@@@-@@@@", "(11)98765-4321"},
    CasoArroba {"12345678", "@@.@@@.@@@", "12.345.678"},
    CasoArroba {"12345", "@@@", "12345"},
    CasoArroba {"", "@@", "  "}));

TEST_F(Janela, DinheiroComFocoPerdeOsPontosESelecionaTudo)
{
    // Without the focus the box shows thousands points; with it they are taken out, so that the
    // user edits plain digits.
    valor->setText("1234,56");
    EXPECT_EQ(valor->Text(), "1.234,56");
    ASSERT_NO_FATAL_FAILURE(mostra());
    valor->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(valor->Text(), "1234,56");
    EXPECT_EQ(valor->selectedText(), "1234,56");
    outro->setFocus();
    EXPECT_EQ(valor->Text(), "1.234,56");
    // The selection must follow from any way of gaining the focus, so a reason other than Tab is
    // tried too.
    valor->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(valor->selectedText(), "1234,56");
}

TEST_F(Janela, DinheiroDigitadoSoAceitaUmValor)
{
    ASSERT_NO_FATAL_FAILURE(mostra());
    valor->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(valor, "-12a34.5,6x7");
    EXPECT_EQ(valor->Text(), "-1234,56");       // "." is the decimal comma; a second comma, letters and a third decimal stay out
    outro->setFocus();
    EXPECT_EQ(valor->Text(), "-1.234,56");
    valor->setFocus(Qt::TabFocusReason);
    // Tab selected the old value, so the 9 replaces it all. The minus is refused because it comes
    // after a digit.
    QTest::keyClicks(valor, "9-");
    EXPECT_EQ(valor->Text(), "9");
    outro->setFocus();
    EXPECT_EQ(valor->Text(), "9,00");
    valor->setFocus(Qt::TabFocusReason);
    // Deletes the selected value. An empty box turns into zero when the focus leaves.
    QTest::keyClick(valor, Qt::Key_Backspace);
    outro->setFocus();
    EXPECT_EQ(valor->Text(), "0,00");
}

TEST_F(Janela, DinheiroColadoEntraSoQuandoEValor)
{
    ASSERT_NO_FATAL_FAILURE(mostra());
    valor->setFocus(Qt::TabFocusReason);
    // The currency sign and the thousands point are removed before the value is judged.
    cola(valor, "R$ 1.234,56");
    EXPECT_EQ(valor->Text(), "1234,56");
    valor->selectAll();
    cola(valor, "doze reais");
    EXPECT_EQ(valor->Text(), "1234,56");
    valor->selectAll();
    // A single point with no comma is read as the decimal mark, so this is 99,5 and not 995.
    cola(valor, "99.5");
    EXPECT_EQ(valor->Text(), "99,5");
    outro->setFocus();
    EXPECT_EQ(valor->Text(), "99,50");
}

TEST(EditMonetario, TextoDefinidoEArredondadoNasCasas)
{
    core::EditMonetario v;
    EXPECT_EQ(v.Text(), "0,00");
    // The third decimal is rounded half up, from 1234.565 to 1.234,57; the point is again the
    // decimal mark.
    v.setText("1234.565");
    EXPECT_EQ(v.Text(), "1.234,57");
    v.setText("abc");
    EXPECT_EQ(v.Text(), "0,00");
    // Set before the text, so that the value is padded to the new number of places: -0,5 becomes
    // -0,500.
    v.setCasasDecimais(3);
    v.setText("-0,5");
    EXPECT_EQ(v.Text(), "-0,500");
}

