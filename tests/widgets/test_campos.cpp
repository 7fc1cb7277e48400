/*
 * Checks the helpers that data-entry fields rely on: colour schemes, what a field does on focus
 * and Enter, synthetic keys, control type names and a form's key preview. Most tests build a small
 * real window, make it active and send it input, because focus and key delivery depend on the
 * active window. Keys sent by the helpers are posted, not delivered at once, so a test has to run
 * the event loop through processa() before it looks at their effect.
 */
#include "widgets/campos.h"
#include "widgets/editmonetario.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/twips.h"

#include "support/impressao.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using core::CorRGB;

namespace {

const int kVerde = CorRGB(0, 255, 0);
const int kPreto = CorRGB(0, 0, 0);

// A small data-entry form, shown and active, with three fields in tab order.
struct Formulario {
    // The window is held by value and the fields by raw pointer. Adding the fields to its layout
    // makes them its children, so they are deleted with it and must not be deleted here.
    QWidget janela;
    QLineEdit* codigo = new QLineEdit;
    QPlainTextEdit* obs = new QPlainTextEdit;
    QLineEdit* nome = new QLineEdit;

    Formulario()
    {
        codigo->setObjectName("txtCod");
        obs->setObjectName("txtObs");
        nome->setObjectName("txtNome");
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(codigo);
        l->addWidget(obs);
        l->addWidget(nome);
    }
    // A failed ASSERT returns only from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void mostra()
    {
        janela.show();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
};

// Delivers the events posted so far; until then a synthetic key has had no effect.
void processa() { QCoreApplication::processEvents(); }

// One scheme: the function that applies it to a field and up to three shapes, and the background
// and text colours it must leave. The shapes take the background colour for both fill and border.
struct CasoEsquema {
    const char* nome;
    void (*aplica)(QWidget*, core::Forma*, core::Forma*, core::Forma*);
    int fundo;
    int texto;
};

class EsquemaDeCores : public testing::TestWithParam<CasoEsquema> {};

} // namespace

TEST_P(EsquemaDeCores, PintaOCampoEAsFormasPresentes)
{
    core::IniciaCores();
    QLineEdit campo;
    core::Forma f1, f2;
    // The null in the middle checks that a missing shape is skipped and the one after it is still
    // painted.
    GetParam().aplica(&campo, &f1, nullptr, &f2);
    EXPECT_EQ(core::corFundoDoCampo(&campo), GetParam().fundo);
    EXPECT_EQ(core::corTextoDoCampo(&campo), GetParam().texto);
    for (core::Forma* f : {&f1, &f2}) {
        EXPECT_EQ(f->FillColor(), GetParam().fundo);
        EXPECT_EQ(f->BorderColor(), GetParam().fundo);
    }
}

TEST_P(EsquemaDeCores, SoComOCampoNaoPintaMaisNada)
{
    QLineEdit campo;
    // This shape is not passed to the scheme, so its colours must come out as they went in.
    core::Forma solta;
    const int preenchimento = solta.FillColor(), borda = solta.BorderColor();
    GetParam().aplica(&campo, nullptr, nullptr, nullptr);
    EXPECT_EQ(core::corFundoDoCampo(&campo), GetParam().fundo);
    EXPECT_EQ(solta.FillColor(), preenchimento);
    EXPECT_EQ(solta.BorderColor(), borda);
}

// Both parameterised tests run once for each scheme, giving eight tests. The scheme's name becomes
// the test's suffix, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Esquemas, EsquemaDeCores, testing::Values(
    CasoEsquema {"CorComFoco", core::CorComFoco, kVerde, kPreto},
    CasoEsquema {"CorSemFoco", core::CorSemFoco, kPreto, kVerde},
    CasoEsquema {"CorComFocoAzul", core::CorComFocoAzul, CorRGB(0, 80, 160), CorRGB(255, 255, 255)},
    CasoEsquema {"CorSemFocoBranco", core::CorSemFocoBranco, CorRGB(255, 255, 255), kPreto}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(CoresDosCampos, DefineCoresLeNumerosEmTextoERecusaOResto)
{
    QLineEdit campo;
    // The first number is the text colour and the second the background.
    core::DefineCores(&campo, QString::number(CorRGB(255, 0, 0)), QString::number(CorRGB(0, 0, 255)));
    EXPECT_EQ(core::corTextoDoCampo(&campo), CorRGB(255, 0, 0));
    EXPECT_EQ(core::corFundoDoCampo(&campo), CorRGB(0, 0, 255));
    EXPECT_THROW(core::DefineCores(&campo, "vermelho", "0"), core::ErroConversao);
    // The rejected call must leave the earlier red in place, so the text has to be converted
    // before it is applied.
    EXPECT_EQ(core::corTextoDoCampo(&campo), CorRGB(255, 0, 0));
    EXPECT_EQ(core::NumeroDaCor(core::CorDoNumero(0xE0E0E0)), 0xE0E0E0);
}

TEST(ComportamentoDosCampos, FocoSelecionaTudoEPintaESaidaDevolveAsCores)
{
    Formulario f;
    core::ComportamentoCampo::aplica(f.codigo);
    core::ComportamentoCampo::aplica(f.nome);
    f.codigo->setText("123");
    f.nome->setText("ANA");
    ASSERT_NO_FATAL_FAILURE(f.mostra());
    f.codigo->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(f.codigo->selectedText(), "123");
    EXPECT_EQ(core::corFundoDoCampo(f.codigo), kVerde);
    EXPECT_EQ(core::corTextoDoCampo(f.codigo), kPreto);
    f.nome->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(core::corFundoDoCampo(f.codigo), kPreto);
    EXPECT_EQ(core::corTextoDoCampo(f.codigo), kVerde);
    EXPECT_EQ(core::corFundoDoCampo(f.nome), kVerde);
    // QLineEdit selects its text by itself when focus comes from Tab, but not for a mouse reason,
    // so this selection has to come from the applied behaviour.
    EXPECT_EQ(f.nome->selectedText(), "ANA");
}

TEST(ComportamentoDosCampos, EnterVaiAoProximoCampoSemDigitarNada)
{
    Formulario f;
    for (QWidget* w : std::initializer_list<QWidget*> {f.codigo, f.obs, f.nome})
        core::ComportamentoCampo::aplica(w);
    ASSERT_NO_FATAL_FAILURE(f.mostra());
    f.codigo->setFocus();
    QTest::keyClicks(f.codigo, "12");
    QTest::keyClick(f.codigo, Qt::Key_Return);
    // The Tab is posted: it acts once the key's own event is over.
    EXPECT_TRUE(f.codigo->hasFocus());
    processa();
    EXPECT_TRUE(f.obs->hasFocus());
    QTest::keyClicks(f.obs, "linha");
    // Key_Enter is the keypad key and Key_Return the main one; both must move on. A plain text
    // edit would otherwise insert a line break here.
    QTest::keyClick(f.obs, Qt::Key_Enter);
    processa();
    EXPECT_TRUE(f.nome->hasFocus());
    EXPECT_EQ(f.obs->toPlainText(), "linha");     // no line break typed
    EXPECT_EQ(f.codigo->text(), "12");
}

TEST(ComportamentoDosCampos, EnterNumFormularioFilhoFicaNoProprioFormulario)
{
    // Declared before the forms so that it is destroyed after them. The area takes their windows
    // as children, and would otherwise try to delete objects that live on the stack.
    QMdiArea area;
    Formulario a, b;
    for (Formulario* f : {&a, &b}) {
        for (QWidget* w : std::initializer_list<QWidget*> {f->codigo, f->obs, f->nome})
            core::ComportamentoCampo::aplica(w);
        area.addSubWindow(&f->janela);
    }
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    a.nome->setFocus();
    QTest::keyClick(a.nome, Qt::Key_Return);
    processa();
    // From the last field of the first form the focus wraps within that form.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    // Only staying inside the first form is required; which of its widgets receives the focus is
    // left open.
    EXPECT_TRUE(a.janela.isAncestorOf(foco)) << foco->objectName().toStdString();
}

TEST(ComportamentoDosCampos, EsquemaAzulEComboQueAbreAListaNaEntrada)
{
    Formulario f;
    auto* combo = new QComboBox;
    combo->addItems({"A", "B"});
    f.janela.layout()->addWidget(combo);
    core::ComportamentoCampo::Opcoes azul;
    azul.cores = core::ComportamentoCampo::Cores::AzulBranco;
    azul.abreLista = true;
    core::ComportamentoCampo::aplica(combo, azul);
    ASSERT_NO_FATAL_FAILURE(f.mostra());
    combo->setFocus();
    EXPECT_EQ(core::corFundoDoCampo(combo), CorRGB(0, 80, 160));
    // The list must already be open when setFocus returns, as no events are processed in between.
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}

TEST(ComportamentoDosCampos, SelecionaTextoEmCaixaVaziaMascaradaEComboFixo)
{
    QLineEdit vazio;
    core::SelecionaTexto(&vazio);
    EXPECT_FALSE(vazio.hasSelectedText());
    core::MascaraEdit data("##/##/####");
    core::SelecionaTexto(&data);
    // The selection covers the whole displayed mask, placeholders and slashes alike: ten
    // characters for this mask.
    EXPECT_EQ(data.selectedText(), "__/__/____");
    // A combo that is not editable has no line edit, so lineEdit() is null for it.
    QComboBox fixo;
    fixo.addItem("X");
    core::SelecionaTexto(&fixo);     // nothing to select, no failure
    QComboBox editavel;
    editavel.setEditable(true);
    editavel.setEditText("abc");
    core::SelecionaTexto(&editavel);
    EXPECT_EQ(editavel.lineEdit()->selectedText(), "abc");
}

TEST(TeclasSinteticas, VaoSoParaOCampoComFocoDoProprioPrograma)
{
    Formulario f;
    Formulario outro;
    ASSERT_NO_FATAL_FAILURE(outro.mostra());
    // Shown second, so this form is the active one and the keys must go to its field, not to the
    // other form's.
    ASSERT_NO_FATAL_FAILURE(f.mostra());
    f.nome->setFocus();
    core::cSendKeys teclas;
    for (QChar c : QStringLiteral("Ab1"))
        teclas.KeyDown(teclas.KeyCode(c));
    EXPECT_EQ(f.nome->text(), "");
    processa();
    // No shift state: the upper-case letter types its key's own letter.
    EXPECT_EQ(f.nome->text(), "ab1");
    EXPECT_EQ(outro.nome->text(), "");
    core::EnviaEnd();
    // End is already queued when the cursor goes back to 0, so it acts last and leaves the cursor
    // at 3, the length of "ab1".
    f.nome->setCursorPosition(0);
    processa();
    EXPECT_EQ(f.nome->cursorPosition(), 3);
}

namespace {
// Counts every key event the application delivers, to any object.
struct ContaTeclas : QObject {
    int teclas = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // An application-wide filter may see one key several times as it passes from object to
        // object, so the total is useful only as zero or more than zero.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            ++teclas;
        // Returning false lets the event carry on, so counting does not change what is delivered.
        return false;
    }
};
int teclasEntregues(const std::function<void()>& envia)
{
    ContaTeclas conta;
    qApp->installEventFilter(&conta);
    envia();
    // The posted keys must be processed while the filter is still installed, or they would go
    // uncounted.
    processa();
    qApp->removeEventFilter(&conta);
    return conta.teclas;
}
} // namespace

TEST(TeclasSinteticas, SemCampoComFocoNenhumaTeclaChegaANada)
{
    QWidget janela;
    auto* caixa = new QLineEdit(&janela);
    janela.show();
    const auto envia = [] {
        core::EnviaTab();
        core::cSendKeys().KeyDown(0x41);
        core::cSendKeys().KeyUp(0x41);
    };
    caixa->setFocus();
    processa();
    ASSERT_EQ(QApplication::focusWidget(), caixa);
    // Without this first run, a count of zero below could just mean that the counter sees nothing.
    EXPECT_GT(teclasEntregues(envia), 0);   // the counter sees what reaches a box

    caixa->clear();
    caixa->clearFocus();
    if (QWidget* foco = QApplication::focusWidget())
        foco->clearFocus();
    // The case rests on no widget having the focus, so the test stops here if one still does.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(teclasEntregues(envia), 0);
    EXPECT_EQ(caixa->text(), "");
}

TEST(TeclasSinteticas, KeyCodeDaTeclaSemOEstadoDoShift)
{
    const core::cSendKeys k;
    EXPECT_EQ(k.KeyCode("A"), 0x41);
    EXPECT_EQ(k.KeyCode("a"), 0x41);
    EXPECT_EQ(k.KeyCode("1"), 0x31);
    // The result names the key, not the character: "!" shares a key with "1", just as "a" does
    // with "A".
    EXPECT_EQ(k.KeyCode("!"), 0x31);
    EXPECT_EQ(k.KeyCode(" "), 0x20);
    EXPECT_EQ(k.KeyCode("-"), 0xBD);
    // A character with no key of its own in the mapping gives 0xFF, and so does an empty string.
    EXPECT_EQ(k.KeyCode(u"ç"_qs), 0xFF);
    EXPECT_EQ(k.KeyCode(""), 0xFF);
}

TEST(TipoObjeto, NomesDosControles)
{
    QLineEdit texto;
    core::MascaraEdit mascara;
    core::EditMonetario dinheiro;
    QComboBox combo;
    core::Grade grade;
    core::Forma forma;
    QPlainTextEdit obs;
    EXPECT_EQ(core::TipoObjeto(&texto), "TEXTBOX");
    EXPECT_EQ(core::TipoObjeto(&obs), "TEXTBOX");
    // The masked and money boxes must report their own names rather than the general TEXTBOX.
    EXPECT_EQ(core::TipoObjeto(&mascara), "MASKEDBOX");
    EXPECT_EQ(core::TipoObjeto(&dinheiro), "MASKMONETARIA");
    EXPECT_EQ(core::TipoObjeto(&combo), "COMBOBOX");
    EXPECT_EQ(core::TipoObjeto(&grade), "MSFLEXGRID");
    EXPECT_EQ(core::TipoObjeto(&forma), "SHAPE");
}

namespace {

// A form whose key preview takes F2, acts on F3 without taking it and knows
// no other key; it counts what its handler and its field receive.
struct FormComPrevia : QObject {
    QDialog janela;
    QLineEdit* campo = new QLineEdit(&janela);
    core::PreviaDeTeclas previa;
    QList<int> vistas;
    QList<int> noCampo;
    struct Campo : QObject {
        QList<int>* teclas;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                teclas->append(static_cast<QKeyEvent*>(e)->key());
            return false;
        }
    } sonda;

    FormComPrevia()
    {
        // The probe writes through this pointer, so it is set before the filter is installed and
        // the first key can arrive.
        sonda.teclas = &noCampo;
        campo->installEventFilter(&sonda);
        // Filters on the application run before those on a single object, so the preview can stop
        // a key before the probe on the field sees it.
        qApp->installEventFilter(this);
        janela.show();
        QApplication::setActiveWindow(&janela);
        campo->setFocus();
    }
    // Removed before the members go: previa is destroyed before janela, and events sent while the
    // window is torn down would still pass through this filter.
    ~FormComPrevia() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The handler answers in two ways. Setting tecla to 0 takes the key, as with F2; returning
        // true with tecla unchanged, as with F3, means it acted but the key still goes on to the
        // field. Other keys return false.
        return previa.filtra(&janela, objeto, evento, [this](int& tecla) {
            vistas.append(tecla);
            if (tecla == Qt::Key_F2)
                tecla = 0;
            return tecla == 0 || tecla == Qt::Key_F3;
        });
    }
};

} // namespace

// Taken keys stop at the form; a key acted on but not taken reaches the field
// once and the handler once, although the field ignores it and it travels up
// to the form; other keys go their way; keys of another window never reach
// the handler.
TEST(PreviaDeTeclas, TomadaRepassadaOuIgnorada)
{
    FormComPrevia f;
    QTest::keyClick(f.campo, Qt::Key_F2);
    QTest::keyClick(f.campo, Qt::Key_F3);
    QTest::keyClick(f.campo, Qt::Key_A);
    EXPECT_EQ(f.noCampo, QList<int>({Qt::Key_F3, Qt::Key_A}));
    EXPECT_EQ(f.campo->text(), "a");
    EXPECT_EQ(f.vistas, QList<int>({Qt::Key_F2, Qt::Key_F3, Qt::Key_A}));
    QDialog outra;
    auto* c = new QLineEdit(&outra);
    outra.show();
    QTest::keyClick(c, Qt::Key_F2);
    // The filter sees the whole application, so this F2 passes through it too; the count stays at
    // 3 because the key belongs to another window.
    EXPECT_EQ(f.vistas.size(), 3);
    EXPECT_EQ(c->text(), "");
}
