/*
 * Drives cMapeiaForm against a real dialog: it wraps the form's boxes in cControles objects, and
 * the tests check how those boxes then react to focus, typing, Backspace and Enter. The FormTest
 * fixture builds a fresh dialog for each test. A test then wraps the whole form with mapeia, or a
 * single box with envolve when it needs one particular treatment, sends key events and reads the
 * boxes back. Tests that move the focus call mostra first, because focus changes take effect only
 * in an active window.
 */
#include "widgets/campos.h"
#include "widgets/mapeiaform.h"
#include "widgets/mascara.h"
#include "widgets/twips.h"

#include "platform/interaction.h"
#include "support/scriptedinteraction.h"

#include "support/impressao.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

// Runs the events already queued, so that work a key press has posted to the event loop is done
// before the checks read the focus.
void processa() { QCoreApplication::processEvents(); }

// A form as register forms are laid out: text boxes, a masked box, a combo
// with its own edit, a label, and boxes inside a frame.
struct FormTest : testing::Test {
    // The boxes are created without a parent and become the form's property through the layouts
    // built in the constructor. Members are destroyed in reverse order, so mapa, declared last,
    // goes first, while the boxes it wraps still exist.
    QDialog form;
    QLineEdit* codigo = caixa("txtCod");
    QLineEdit* nome = caixa("txtNome");
    core::MascaraEdit* cep = new core::MascaraEdit("##.###.###");
    QComboBox* uf = new QComboBox;
    QLabel* rotulo = new QLabel("Nome");
    QGroupBox* quadro = new QGroupBox("Contato");
    QLineEdit* telefone = caixa("txtTel");
    QLineEdit* data = caixa("txtData");
    QPlainTextEdit* obs = new QPlainTextEdit;
    QLineEdit* semNome = new QLineEdit;
    core::cMapeiaForm mapa;

    static QLineEdit* caixa(const char* nome)
    {
        auto* c = new QLineEdit;
        c->setObjectName(nome);
        return c;
    }

    FormTest()
    {
        form.setObjectName("FrmTeste");
        cep->setObjectName("TxtCep");
        uf->setObjectName("cmbUF");
        // Being editable gives the combo an inner QLineEdit, which is how the tests can tell
        // whether mapeia takes a box that belongs to another control.
        uf->setEditable(true);
        rotulo->setObjectName("lblNome");
        quadro->setObjectName("Frame1");
        obs->setObjectName("txtObs");
        auto* l = new QVBoxLayout(&form);
        // semNome has no object name on purpose: it is the box that mapeia must pass over.
        // addWidget also makes the form the parent of each widget.
        for (QWidget* w : std::initializer_list<QWidget*> {rotulo, codigo, nome, cep, uf, quadro, obs, semNome})
            l->addWidget(w);
        // telefone and data become children of the frame, not of the form, so a walk that looked
        // only at the form's direct children would miss them.
        auto* lq = new QVBoxLayout(quadro);
        lq->addWidget(telefone);
        lq->addWidget(data);
    }
    // A failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void mostra()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Wraps one box without walking the form. The tests pass 2 for a phone, 3 for a date and 4 for
    // a type that gets no treatment name.
    core::cControles* envolve(QWidget* w, int tipo) { return mapa.Obj()->AddObjeto(w, tipo); }
};

} // namespace

TEST_F(FormTest, MapeiaColetaOsControlesEEnvolveCaixasDeTextoEMascaradas)
{
    // The size is given as text and must be set before mapeia, which applies it while wrapping.
    mapa.TamanhoFonteTextBox = "11";
    mapa.mapeia(&form);
    // Named controls only: the combo's own edit and the unnamed box are not the form's controls.
    EXPECT_EQ(mapa.contaObj, 9);
    // Of the nine controls counted, the label, the combo and the frame are not wrapped. That
    // leaves codigo, nome, cep, telefone, data and obs, numbered from 1.
    ASSERT_EQ(mapa.Obj()->Count(), 6);
    for (int i = 1; i <= mapa.Obj()->Count(); ++i)
        EXPECT_EQ(mapa.Obj()->Item(i)->tipoTratamento, "NORMAL");
    EXPECT_EQ(mapa.Obj()->Item(3)->clControlMask(), cep);
    EXPECT_EQ(mapa.Obj()->Item(1)->ClControl(), codigo);
    EXPECT_EQ(codigo->font().pointSize(), 11);
    EXPECT_EQ(telefone->font().pointSize(), 11);
    EXPECT_NE(uf->lineEdit()->font().pointSize(), 11);

    // A second mapper that was given no size sets the boxes of the same form to 8 points.
    core::cMapeiaForm padrao;
    padrao.mapeia(&form);
    EXPECT_EQ(nome->font().pointSize(), 8);
}

TEST_F(FormTest, EnterEmQualquerCaixaEnvolvidaVaiAoProximoControleSemDigitar)
{
    mapa.mapeia(&form);
    ASSERT_NO_FATAL_FAILURE(mostra());
    codigo->setFocus();
    QTest::keyClicks(codigo, "7");
    QTest::keyClick(codigo, Qt::Key_Return);
    processa();
    EXPECT_TRUE(nome->hasFocus());
    obs->setFocus();
    QTest::keyClicks(obs, "ok");
    // In a plain QPlainTextEdit this key would add a line break; the text staying "ok" shows that
    // the wrapper consumed it.
    QTest::keyClick(obs, Qt::Key_Return);
    processa();
    EXPECT_FALSE(obs->hasFocus());
    EXPECT_EQ(obs->toPlainText(), "ok");
    EXPECT_EQ(codigo->text(), "7");
}

TEST_F(FormTest, CaixaNormalTemCoresDeFocoELimpaOTextoAoSair)
{
    mapa.mapeia(&form);
    ASSERT_NO_FATAL_FAILURE(mostra());
    // Taken before any focus change, as the reference for the masked box at the end of the test.
    const int fundoAntes = core::corFundoDoCampo(cep);
    nome->setFocus();
    EXPECT_EQ(core::corFundoDoCampo(nome), core::CorRGB(0, 255, 0));
    EXPECT_EQ(core::corTextoDoCampo(nome), core::CorRGB(0, 0, 0));
    // Losing the focus cleans the text: the apostrophe becomes a space, while &, !, < and > are
    // dropped. The spaces on both sides of & remain, hence the two before "Cia"; the parentheses
    // and the semicolon are kept.
    nome->setText(u"D'Ávila & Cia! (matriz); <1>"_qs);
    cep->setFocus();
    EXPECT_EQ(nome->text(), u"D Ávila  Cia (matriz); 1"_qs);
    EXPECT_EQ(core::corFundoDoCampo(nome), core::CorRGB(0, 0, 0));
    EXPECT_EQ(core::corTextoDoCampo(nome), core::CorRGB(0, 255, 0));
    // Masked boxes move on with Enter but take no colours.
    EXPECT_EQ(core::corFundoDoCampo(cep), fundoAntes);
}

TEST_F(FormTest, TelefoneEDataNaoTemCoresDeFoco)
{
    envolve(telefone, 2);
    envolve(data, 3);
    ASSERT_NO_FATAL_FAILURE(mostra());
    // Both boxes gain and lose the focus before the check, so a colour set on entry or on exit
    // would show against this value.
    const int fundo = core::corFundoDoCampo(telefone);
    telefone->setFocus();
    data->setFocus();
    codigo->setFocus();
    EXPECT_EQ(core::corFundoDoCampo(telefone), fundo);
    EXPECT_EQ(core::corFundoDoCampo(data), fundo);
}

namespace {

// nome becomes part of the test's name, so it may hold only letters, digits and underscores.
struct CasoTelefone {
    const char* nome;
    const char* digitado;
    const char* esperado;
};

class TelefoneDigitado : public FormTest, public testing::WithParamInterface<CasoTelefone> {};

} // namespace

TEST_P(TelefoneDigitado, FicaNoFormatoDoNumero)
{
    envolve(telefone, 2);
    ASSERT_NO_FATAL_FAILURE(mostra());
    telefone->setFocus();
    // Keys arrive one at a time, so the format is rebuilt on a partial number too. In these cases
    // a 9 after the area code gives a five-digit first group: 1198765 already ends in a dash, as
    // 113333 does after four digits.
    QTest::keyClicks(telefone, GetParam().digitado);
    processa();
    EXPECT_EQ(telefone->text(), GetParam().esperado);
    // The cursor has to end after the last character, or the next digit typed would land inside
    // the number.
    EXPECT_EQ(telefone->cursorPosition(), telefone->text().size());
}

INSTANTIATE_TEST_SUITE_P(Telefones, TelefoneDigitado, testing::Values(
    CasoTelefone {"celular", "11987654321", "(11)98765-4321"},
    CasoTelefone {"fixo", "1133334444", "(11)3333-4444"},
    CasoTelefone {"letras_recusadas", "1a1b-3 3x", "(11)33"},
    CasoTelefone {"parcial_celular", "1198765", "(11)98765-"},
    CasoTelefone {"parcial_fixo", "113333", "(11)3333-"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(FormTest, TelefoneEscritoDeUmaVezEFormatado)
{
    envolve(telefone, 2);
    // No key is pressed and no window is shown here, so the formatting must follow from the change
    // of text itself.
    telefone->setText("11987654321");
    EXPECT_EQ(telefone->text(), "(11)98765-4321");
    telefone->clear();
    telefone->setText("1133334444");
    EXPECT_EQ(telefone->text(), "(11)3333-4444");
    // Twelve digits fit neither form and stay as they are.
    telefone->clear();
    telefone->setText("(119876543210");
    EXPECT_EQ(telefone->text(), "(119876543210");
}

TEST_F(FormTest, BackspaceNoTelefoneTiraOTracoOuOParenteseComODigitoAnterior)
{
    envolve(telefone, 2);
    ASSERT_NO_FATAL_FAILURE(mostra());
    telefone->setFocus();
    QTest::keyClicks(telefone, "113333");
    ASSERT_EQ(telefone->text(), "(11)3333-");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    // One key takes the dash and the 3 before it. Were only the dash removed, the four digits left
    // would bring it straight back.
    EXPECT_EQ(telefone->text(), "(11)333");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    EXPECT_EQ(telefone->text(), "(11)33");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    QTest::keyClick(telefone, Qt::Key_Backspace);
    EXPECT_EQ(telefone->text(), "(11)");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    // The closing parenthesis goes together with the second digit of the area code, for the same
    // reason as the dash.
    EXPECT_EQ(telefone->text(), "(1");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    EXPECT_EQ(telefone->text(), "(");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    EXPECT_EQ(telefone->text(), "");
    QTest::keyClick(telefone, Qt::Key_Backspace);
    EXPECT_EQ(telefone->text(), "");
    // Typing again after the box was emptied starts the number over.
    QTest::keyClicks(telefone, "2133");
    processa();
    EXPECT_EQ(telefone->text(), "(21)33");
}

TEST_F(FormTest, DataDigitadaGanhaAsBarras)
{
    envolve(data, 3);
    ASSERT_NO_FATAL_FAILURE(mostra());
    data->setFocus();
    QTest::keyClicks(data, "12012019");
    EXPECT_EQ(data->text(), "12/01/2019");
    // Backspace over a slash takes the slash; over a digit, the digit.
    data->setText("");
    // The second slash appears as soon as the fourth digit is in, without waiting for the year.
    QTest::keyClicks(data, "1201");
    ASSERT_EQ(data->text(), "12/01/");
    QTest::keyClick(data, Qt::Key_Backspace);
    EXPECT_EQ(data->text(), "12/01");
    QTest::keyClick(data, Qt::Key_Backspace);
    EXPECT_EQ(data->text(), "12/0");
    QTest::keyClick(data, Qt::Key_Backspace);
    EXPECT_EQ(data->text(), "12/");
    QTest::keyClick(data, Qt::Key_Backspace);
    EXPECT_EQ(data->text(), "12");
}

TEST_F(FormTest, DataInvalidaAvisaESelecionaOTexto)
{
    testsupport::ScriptedInteraction roteiro;
    // The warning has to be scripted before the typing that raises it, since it is answered from
    // this list.
    roteiro.expect(Icon::Critical, "KORVANTO", u"Data digitada inválida !"_qs, Button::Ok);
    envolve(data, 3);
    ASSERT_NO_FATAL_FAILURE(mostra());
    data->setFocus();
    // 31 February has all eight digits but is no date. The check runs when the last digit
    // completes the text, without the box losing the focus.
    QTest::keyClicks(data, "31022019");
    EXPECT_EQ(data->text(), "31/02/2019");
    // With the whole text selected, the next key typed replaces the bad date.
    EXPECT_EQ(data->selectedText(), "31/02/2019");
    EXPECT_EQ(roteiro.messages().value(0).text, u"Data digitada inválida !"_qs);
}

TEST_F(FormTest, TipoSemRegrasSoAvancaComEnter)
{
    core::cControles* c = envolve(nome, 4);
    EXPECT_EQ(c->tipoTratamento, "");
    // A treatment name that has no typing rules: the letter and the point get in, and Backspace
    // takes just the last character, so "12a." becomes "12a".
    c->tipoTratamento = "CPF";
    ASSERT_NO_FATAL_FAILURE(mostra());
    nome->setFocus();
    QTest::keyClicks(nome, "12a.");
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(nome->text(), "12a");
    QTest::keyClick(nome, Qt::Key_Return);
    processa();
    EXPECT_TRUE(cep->hasFocus());
}

TEST_F(FormTest, TelefoneMascaradoNuncaRecebeTextoForaDaMascara)
{
    // The mask has 13 places, counting both parentheses. The phone treatment would write shorter
    // texts such as "(1", so the length staying at 13 shows that it leaves masked boxes alone.
    auto* cel = new core::MascaraEdit("(##)#########");
    cel->setObjectName("MskCEL");
    form.layout()->addWidget(cel);
    envolve(cel, 2);
    ASSERT_NO_FATAL_FAILURE(mostra());
    cel->setFocus();
    QTest::keyClicks(cel, "11");
    QTest::keyClick(cel, Qt::Key_Backspace);
    EXPECT_EQ(cel->Text().size(), 13);
    EXPECT_TRUE(cel->Text().startsWith("("));
}

TEST_F(FormTest, LimpaTextBoxEsvaziaCaixasETiraAMascara)
{
    mapa.mapeia(&form);
    codigo->setText("10");
    cep->setText("12.345.678");
    obs->setPlainText("nota");
    mapa.LimpaTextBox();
    EXPECT_EQ(codigo->text(), "");
    EXPECT_EQ(obs->toPlainText(), "");
    // The mask itself is removed, not just the digits; with it still on, Text() would return the
    // prompt characters instead of an empty text.
    EXPECT_EQ(cep->Mask(), "");
    EXPECT_EQ(cep->Text(), "");
    EXPECT_EQ(uf->currentText(), "");
}

TEST_F(FormTest, FecharOFormLiberaAColecao)
{
    mapa.mapeia(&form);
    ASSERT_NO_FATAL_FAILURE(mostra());
    // Without this check the zeros expected after closing would also pass on a form that was never
    // mapped.
    ASSERT_GT(mapa.contaObj, 0);
    form.reject();
    EXPECT_EQ(mapa.contaObj, 0);
    EXPECT_EQ(mapa.Obj()->Count(), 0);
    // The boxes are plain again: Enter no longer moves on from them.
    mapa.mapeia(&form);
    ASSERT_NO_FATAL_FAILURE(mostra());
    // The same release is expected when the window is closed rather than rejected, this time on a
    // form mapped for the second time.
    form.close();
    processa();
    EXPECT_EQ(mapa.contaObj, 0);
}
