// The referenced documents and producer notes dialogs of the NF-e window,
// opened from its buttons through the program's wiring and driven offscreen
// with their keys; the arrays they leave through the save, the load and the
// crash copy, on the test server.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/frmreferencianfe.h"
#include "nfe/entry/frmreferencianfeprodutor.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// googletest finds PrintTo by argument-dependent lookup, so the overloads must sit in the
// namespace of the Qt types. The macros open it when Qt was built inside a namespace and expand to
// nothing otherwise. Without the overloads a failed comparison would not show the texts readably.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" ; ").toStdString() << ']'; }
QT_END_NAMESPACE

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::MatrizTexto;
using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Access keys with their check digits right.
const QString CHAVE_1 = QStringLiteral("35260311222333000181550010000007771000000171");
// Listed as a CT-e in the tests. Its digits 21 and 22 are 57, the model of a CT-e, where CHAVE_1
// has 55, the model of an NF-e.
const QString CHAVE_2 = QStringLiteral("41260211222333000181570010000001231000000012");
const QString CHAVE_3 = QStringLiteral("35260311222333000181570010000000011000000016");

// Replaces only the listing of notes not transmitted, which does nothing here, so no such list
// gets in the way of the scripts; the rest of the transmission side is inherited.
struct LadoMudo : nfe::entry::LadoTransmissao {
    void ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica&, const QString&) override {}
};

// The search goes through all descendants and needs both the object name and the class to match. A
// miss is recorded as a failure without stopping the test, and null is returned. Where only the
// focus is compared, W is plain QWidget and the class no longer matters.
template <class W = QLineEdit>
W* em(QWidget* d, const char* nome)
{
    W* c = d->findChild<W*>(nome);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// The dialog on screen and active, so that focus moves as the operator's do.
void ativa(QDialog* d)
{
    // QApplication::focusWidget() answers only for the active window, and offscreen nobody clicks
    // the dialog to activate it. Without this the key helpers would have no widget to send to.
    d->show();
    QApplication::setActiveWindow(d);
    d->activateWindow();
}

// The field gets the focus, then Tab leaves it the way the operator does.
void foca(QWidget* w)
{
    // Pending events are run at once, so whatever the field does on receiving the focus is over
    // before the next key. Leaving the field is up to tab().
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}
// Keys go to whichever widget holds the focus, not to a named one, so a test also proves where the
// previous step left the focus. Some widget must hold it.
void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
void tecla(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

// The data rows of a grid, cells joined by "|". Row 0 holds the headings and the last row is the
// empty trailing one, so both are skipped: a grid with Rows() equal to 2 gives an empty list.
QStringList linhas(const core::Grade* g)
{
    QStringList l;
    for (int i = 1; i < g->Rows() - 1; ++i) {
        QStringList c;
        for (int k = 0; k < g->Cols(); ++k)
            c << g->TextMatrix(i, k);
        l << c.join('|');
    }
    return l;
}

QStringList cabecalho(const core::Grade* g)
{
    QStringList c;
    for (int k = 0; k < g->Cols(); ++k)
        c << g->TextMatrix(0, k);
    return c;
}

// Every row of an array from row 1 that holds anything, all its columns.
QStringList linhas(const MatrizTexto& m)
{
    // celula() takes the column first and the row second. The row number is put in front of each
    // line, so a hole shows: with rows 1 and 3 filled the result starts "1:" and then "3:".
    QStringList l;
    for (int i = 1; i < m.linhas(); ++i) {
        QStringList c;
        bool algo = false;
        for (int k = 0; k < m.colunas(); ++k) {
            c << m.celula(k, i);
            algo = algo || !m.celula(k, i).isEmpty();
        }
        if (algo)
            l << QString::number(i) + ":" + c.join('|');
    }
    return l;
}

// The rows of linhas() without their positions, sorted; the positions must
// run 1, 2, 3 ... without a gap.
QStringList semOrdem(const QStringList& l)
{
    // Only the first colon separates the position from the cells; section(':', 1) returns
    // everything after it, so a colon inside a cell would survive. The check runs before the sort,
    // while index i still matches row i + 1.
    QStringList r;
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].section(':', 0, 0), QString::number(i + 1)) << l[i].toStdString();
        r << l[i].section(':', 1);
    }
    r.sort();
    return r;
}

// Columns past the end of celulas keep what they held, so a short list fills only the first cells
// of the row.
void poeLinha(MatrizTexto& m, int linha, const QStringList& celulas)
{
    for (int c = 0; c < celulas.size(); ++c)
        m.setCelula(c, linha, celulas[c]);
}

QStringList textos(const ScriptedInteraction& r)
{
    QStringList l;
    for (const platform::Message& m : r.messages())
        l << m.text;
    return l;
}

// Refusals of the dialogs: error icon, "Atenção", answered with OK.
void recusas(ScriptedInteraction& r, const QStringList& mensagens)
{
    for (const QString& m : mensagens)
        r.expect(Icon::Critical, "Atenção", m, Button::Ok);
}

// Both functions return the program's own arrays by reference: what a test writes through them is
// what the dialog loads, and what the dialog stores on closing is what the test reads back.
MatrizTexto& referencias() { return nfe::entry::VET_NOTAS_REFERENCIADAS(); }
MatrizTexto& produtor() { return nfe::entry::VET_NOTAS_PRODUTOR(); }

// The window is not opened by the constructor: each test calls abre() itself, because what it puts
// in the arrays or in the database has to come after or before that moment.
struct ReferenciasTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> janela;
    FrmNotaFiscalEletronica* frm = nullptr;

    ReferenciasTest()
    {
        // The wiring comes first, since abre() asks for the window by name through the form
        // factory. The connection must be set before the tables are emptied and filled.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        esvaziaTabelas();
        poeCadastros({.firma = {{"EMP_CST_PADRAO", " 40 - Isenta"}}, .cliente = CLIENTE_COM_ENDERECO});
        // P1 is the product that the note of the save and crash tests refers to in its only added
        // item.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_NCM, PROD_CST) VALUES "
                     "('P1', 'PAO FRANCES', '19052090', '500 - ICMS')");
        preparaJanela(std::make_unique<LadoMudo>(), amb.raiz() + "/registro.reg", "CAIXA-01");
    }
    ~ReferenciasTest() override
    {
        // The window goes before the surroundings that preparaJanela() set up are undone.
        janela.reset();
        desfazJanela();
    }

    void abre()
    {
        // Emptied on a line of its own: in a single reset() the new window would be created while
        // the old one was still alive, and the old one would be destroyed after it.
        janela.reset();
        janela.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        frm = qobject_cast<FrmNotaFiscalEletronica*>(janela.get());
        // ASSERT_NE leaves only this function, not the calling test, and frm stays null in that
        // case.
        ASSERT_NE(frm, nullptr);
        frm->show();
    }
    void clica(const char* botao)
    {
        auto* b = em<QPushButton>(janela.get(), botao);
        // click() on a disabled button does nothing. Without this check the failure would show
        // only later, as a dialog that never ran.
        ASSERT_TRUE(b->isEnabled()) << botao;
        b->click();
    }

    // Runs the dialog from its button: prepara fills the script's messages,
    // age drives the dialog, which then closes with Esc.
    template <class D>
    QStringList dialogo(const char* botao, const char* nome, const QStringList& mensagens,
                        const std::function<void(D*)>& age)
    {
        // The modal handler and the refusals are all scripted before the button is clicked,
        // because the click returns only after the dialog has closed. age runs inside that click,
        // and its refusals are answered from the same script.
        ScriptedInteraction r;
        bool rodou = false;
        r.expectModal(nome, [&](QDialog* d) {
            rodou = true;
            ativa(d);
            // The handler receives a plain QDialog; the cast proves that the button opened the
            // expected class. With another class age is skipped, and the dialog is still closed so
            // that the click can return.
            auto* f = dynamic_cast<D*>(d);
            EXPECT_NE(f, nullptr);
            if (f)
                age(f);
            // age may have closed the dialog already, through "Sair" or the close box; Esc is sent
            // only when it is still open.
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        });
        recusas(r, mensagens);
        clica(botao);
        r.verifyDone();
        // A second check that the handler was entered: without it the expectations inside age
        // could be skipped unnoticed.
        EXPECT_TRUE(rodou);
        return textos(r);
    }
    // A lambda that takes a QDialog* fits here too, since std::function converts the derived
    // pointer on the call. Tests that need nothing of the specific class use that form.
    QStringList documentos(const QStringList& mensagens, const std::function<void(nfe::entry::frmReferenciaNFe*)>& age)
    {
        return dialogo<nfe::entry::frmReferenciaNFe>("cmdConhecimentoReferenciado", "frmReferenciaNFe", mensagens, age);
    }
    QStringList produtores(const QStringList& mensagens,
                           const std::function<void(nfe::entry::frmReferenciaNFeProdutor*)>& age)
    {
        return dialogo<nfe::entry::frmReferenciaNFeProdutor>("cmdReferenciaProdutor", "frmReferenciaNFeProdutor",
                                                              mensagens, age);
    }

    static int conta(const QString& tabela)
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt();
    }
};

// ---------------------------------------------------------------- referenced documents

TEST_F(ReferenciasTest, DocumentosVetorVazioAbreEFechaVazio)
{
    // With nothing in the array the dialog opens on its defaults: the NF-e option, the key open,
    // the paper note's fields closed, and two grid rows, the headings and the trailing empty one.
    abre();
    documentos({}, [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Notas e Conhecimentos Fiscais Referenciados");
        auto* g = em<core::Grade>(d, "GRID");
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(cabecalho(g),
                  (QStringList {"TIPO", "CHAVE DE ACESSO", "UF", "EMISSÃO", "CNPJ", "MODELO", "SÉRIE", "NÚMERO"}));
        EXPECT_EQ(g->ColWidth(1), 5100);
        EXPECT_TRUE(em<QRadioButton>(d, "optNFe")->isChecked());
        EXPECT_TRUE(em(d, "TXTCHAVE")->isEnabled());
        EXPECT_FALSE(em<QGroupBox>(d, "frameNotaFiscal")->isEnabled());
        EXPECT_FALSE(em(d, "txtModelo")->isEnabled());
        EXPECT_EQ(em(d, "txtModelo")->text(), "01");
        EXPECT_EQ(em<core::MascaraEdit>(d, "mskMesAno")->text(), "__/__");
        EXPECT_EQ(em<core::MascaraEdit>(d, "mskCnpj")->text(), "__.___.___/____-__");
        EXPECT_EQ(em<QComboBox>(d, "cmbUF")->count(), 28);
        EXPECT_EQ(QApplication::focusWidget(), em(d, "TXTCHAVE"));
    });
    EXPECT_TRUE(referencias().vazia());
}

// Loading stops at the first row whose type is empty, here row 3, so the CT-e in row 4 is not
// listed. Closing stores the grid back over the array, and what was not listed is lost with it.
// The grid has eight columns and the array nine, which is how the "X" in the ninth disappears.
TEST_F(ReferenciasTest, DocumentosDepoisDaPrimeiraLinhaSemTipoSePerdemAoFechar)
{
    // The window empties the arrays as it opens: they are filled afterwards.
    abre();
    poeLinha(referencias(), 1, {"NF-e", CHAVE_1});
    poeLinha(referencias(), 2, {"Nota Fiscal", "", "SP", "02/26", CNPJ_CLIENTE, "01", "003", "000000777", "X"});
    poeLinha(referencias(), 3, {"", CHAVE_2});
    poeLinha(referencias(), 4, {"CT-e", CHAVE_2});
    documentos({}, [](QDialog* d) {
        EXPECT_EQ(linhas(em<core::Grade>(d, "GRID")),
                  (QStringList {"NF-e|" + CHAVE_1 + "||||||",
                                "Nota Fiscal||SP|02/26|" + CNPJ_CLIENTE + "|01|003|000000777"}));
    });
    // The ninth column and everything after the row without a type are gone.
    EXPECT_EQ(linhas(referencias()),
              (QStringList {"1:NF-e|" + CHAVE_1 + "|||||||",
                            "2:Nota Fiscal||SP|02/26|" + CNPJ_CLIENTE + "|01|003|000000777|"}));
}

TEST_F(ReferenciasTest, ChavesConferidasAoSairEAoAdicionar)
{
    abre();
    poeLinha(referencias(), 1, {"CT-e", CHAVE_2});
    // The same 43 digits as CHAVE_1, whose right check digit is 1; the 2 in its place makes the
    // key wrong while its length stays right.
    const QString chaveErrada = CHAVE_1.left(43) + "2";
    // The messages in the order the steps raise them: the wrong digit on leaving, 43 digits and
    // then 45 on adding, the wrong digit on adding, the repeated key. Steps not in this list must
    // pass in silence.
    const QStringList mostradas = documentos(
        {"Chave digitada invalida, verifique.", "Verifique a chave de acesso.", "Verifique a chave de acesso.",
         "Chave digitada invalida, verifique.", "Chave digitada já adicionada, verifique."},
        [&](nfe::entry::frmReferenciaNFe* d) {
            auto* chave = em(d, "TXTCHAVE");
            auto* g = em<core::Grade>(d, "GRID");
            // Only digits can be typed.
            foca(chave);
            // The letter, the dot, the blank and the dash are dropped as they are typed, leaving
            // 3526.
            QTest::keyClicks(chave, "35a.2 6-");
            EXPECT_EQ(chave->text(), "3526");
            // A key pasted with dots and blanks keeps its digits on leaving.
            chave->clear();
            // insert() puts the text in without key presses, as a paste does, so the typing filter
            // does not see it. The text has 44 digits and 10 separators: the field must hold all
            // 54 characters, or the last digits would be cut off before the cleaning.
            chave->insert("3526.0311.2223 3300 0181-5500 1000 0007 7710 0000 0171");
            tab();
            EXPECT_EQ(chave->text(), CHAVE_1);
            EXPECT_NE(QApplication::focusWidget(), chave);
            // 44 digits with a wrong check digit: refused on leaving, the focus stays.
            chave->setText(chaveErrada);
            // The refusal happens on leaving, so the field needs the focus before Tab can take it
            // away.
            foca(chave);
            tab();
            EXPECT_EQ(QApplication::focusWidget(), chave);
            // 43 digits: nothing on leaving, refused on adding; 45 as well.
            chave->setText(CHAVE_1.left(43));
            // The refusal above kept the focus in the key, so this Tab leaves from there. An
            // incomplete key may be left; its length is judged only on adding.
            tab();
            EXPECT_NE(QApplication::focusWidget(), chave);
            // F2 is pressed from another widget here, and the refusal brings the focus back to the
            // key.
            tecla(Qt::Key_F2);
            EXPECT_EQ(QApplication::focusWidget(), chave);
            chave->setText(CHAVE_1 + "1");
            tecla(Qt::Key_F2);
            // The wrong check digit is refused on adding too (F2 does not leave the field).
            chave->setText(chaveErrada);
            tecla(Qt::Key_F2);
            // A key listed as a CT-e cannot come in again as an NF-e.
            chave->setText(CHAVE_2);
            // The NF-e option is on while the list has the key as a CT-e: the comparison goes by
            // the key alone, whatever the type.
            tecla(Qt::Key_F2);
            EXPECT_EQ(linhas(g).size(), 1);
            // Enter goes to "Adicionar", whose Enter adds.
            chave->setText(CHAVE_1);
            tecla(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), em<QPushButton>(d, "cmdAdicionar"));
            // This Enter goes to the button that the first one reached, and it is this second
            // Enter that adds the document.
            tecla(Qt::Key_Return);
            // On top; the field emptied, the type kept, the focus back in the key.
            EXPECT_EQ(linhas(g), (QStringList {"NF-e|" + CHAVE_1 + "||||||", "CT-e|" + CHAVE_2 + "||||||"}));
            EXPECT_EQ(chave->text(), "");
            EXPECT_TRUE(em<QRadioButton>(d, "optNFe")->isChecked());
            EXPECT_EQ(QApplication::focusWidget(), chave);
            // A CT-e by its option.
            em<QRadioButton>(d, "optCTe")->click();
            chave->setText(CHAVE_3);
            tecla(Qt::Key_F2);
        });
    EXPECT_EQ(mostradas.size(), 5);
    EXPECT_EQ(linhas(referencias()),
              (QStringList {"1:CT-e|" + CHAVE_3 + "|||||||", "2:NF-e|" + CHAVE_1 + "|||||||",
                            "3:CT-e|" + CHAVE_2 + "|||||||"}));
}

// Each F2 is stopped by the first field that fails, in the order series, number, UF, month and
// year, CNPJ. The test fills one field at a time, so each refusal proves that the fields before it
// were accepted.
TEST_F(ReferenciasTest, NotaDePapelConferidaCampoACampo)
{
    abre();
    // Month and year, and the CNPJ, have two texts each: the longer one comes on leaving the field
    // with a wrong value, the shorter one on adding with the field empty.
    const QStringList mostradas = documentos(
        {"Verifique a série.", "Verifique o número.", "Verifique a UF.", "Verifique a UF.",
         "Verifique o mês e ano de emissão dessa nota fiscal.", "Verifique o mês e ano da emissão.",
         "Verifique o CNPJ do emitente dessa nota fiscal.", "Verifique o CNPJ."},
        [&](nfe::entry::frmReferenciaNFe* d) {
            auto* serie = em(d, "txtSerie");
            auto* numero = em(d, "txtNumero");
            auto* uf = em<QComboBox>(d, "cmbUF");
            auto* mes = em<core::MascaraEdit>(d, "mskMesAno");
            auto* cnpj = em<core::MascaraEdit>(d, "mskCnpj");
            auto* g = em<core::Grade>(d, "GRID");
            em<QRadioButton>(d, "optNF")->click();
            EXPECT_FALSE(em<QGroupBox>(d, "frameChave")->isEnabled());
            EXPECT_TRUE(serie->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), serie);
            tecla(Qt::Key_F2);   // no series
            QTest::keyClicks(serie, "7x");
            EXPECT_EQ(serie->text(), "7");
            tecla(Qt::Key_Return);   // Enter moves on and the series takes its zeros
            // Events still pending after Enter are run before the text is read. The series is
            // filled to three digits, 7 becoming 007; the number further down goes to nine, 42
            // becoming 000000042.
            QApplication::processEvents();
            EXPECT_EQ(serie->text(), "007");
            EXPECT_EQ(QApplication::focusWidget(), numero);
            tecla(Qt::Key_F2);   // no number
            QTest::keyClicks(numero, "42");
            tab();
            EXPECT_EQ(numero->text(), "000000042");
            tecla(Qt::Key_F2);   // no UF
            // The text is set without key presses, so it stays in lower case and reaches the check
            // made on adding.
            uf->setEditText("sp");
            tecla(Qt::Key_F2);   // lower case is no UF
            uf->setCurrentIndex(uf->findText("SP"));
            // Month 13 refused on leaving, the mask emptied, the focus kept.
            foca(mes);
            QTest::keyClicks(mes, "1319");
            tab();
            EXPECT_EQ(mes->text(), "__/__");
            EXPECT_EQ(QApplication::focusWidget(), mes);
            tecla(Qt::Key_F2);   // empty month and year
            // Home puts the cursor on the first position of the emptied mask, so the digits fill
            // it from the start: 0226 becomes 02/26.
            QTest::keyClick(mes, Qt::Key_Home);
            QTest::keyClicks(mes, "0226");
            tab();
            EXPECT_EQ(QApplication::focusWidget(), cnpj);
            // A wrong check digit refused on leaving; an empty CNPJ on adding.
            QTest::keyClicks(cnpj, "11444777000162");
            tab();
            EXPECT_EQ(cnpj->text(), "__.___.___/____-__");
            EXPECT_EQ(QApplication::focusWidget(), cnpj);
            tecla(Qt::Key_F2);
            QTest::keyClick(cnpj, Qt::Key_Home);
            QTest::keyClicks(cnpj, "11444777000161");
            // Enter on the last field only moves to the button; it is the F2 after it that adds
            // the note.
            tecla(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), em<QPushButton>(d, "cmdAdicionar"));
            tecla(Qt::Key_F2);
            // The paper type stays chosen, with the focus on the series.
            EXPECT_TRUE(em<QRadioButton>(d, "optNF")->isChecked());
            EXPECT_EQ(QApplication::focusWidget(), serie);
            EXPECT_EQ(serie->text(), "");
            EXPECT_EQ(em(d, "txtModelo")->text(), "01");
            // The same paper note again is no duplicate.
            serie->setText("007");
            // setText() goes past the typing and the leaving of the field, so the zeros are
            // written out here.
            numero->setText("000000042");
            uf->setCurrentIndex(uf->findText("SP"));
            mes->setText("02/26");
            cnpj->setText(CNPJ_CLIENTE);
            tecla(Qt::Key_F2);
            // Two equal rows are accepted: a paper note has no access key, and the refusal of
            // duplicates seen above concerns keys.
            EXPECT_EQ(linhas(g).size(), 2);
        });
    EXPECT_EQ(mostradas.size(), 8);
    const QString papel = "Nota Fiscal||SP|02/26|" + CNPJ_CLIENTE + "|01|007|000000042|";
    EXPECT_EQ(linhas(referencias()), (QStringList {"1:" + papel, "2:" + papel}));
}

// F1 goes round the three types, NF-e, CT-e, paper note and back to NF-e, which is why three
// presses return to the start. The focus follows the type: the key for the first two, the series
// for the paper note.
TEST_F(ReferenciasTest, TeclasDoDialogo)
{
    abre();
    documentos({}, [](QDialog* d) {
        auto* nfe = em<QRadioButton>(d, "optNFe");
        auto* cte = em<QRadioButton>(d, "optCTe");
        auto* nf = em<QRadioButton>(d, "optNF");
        auto* chave = em(d, "TXTCHAVE");
        auto* g = em<core::Grade>(d, "GRID");
        tecla(Qt::Key_F1);
        EXPECT_TRUE(cte->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), chave);
        tecla(Qt::Key_F1);
        EXPECT_TRUE(nf->isChecked());
        EXPECT_FALSE(chave->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), em(d, "txtSerie"));
        // F3 discards what is typed and goes back to the NF-e.
        em(d, "txtSerie")->setText("5");
        tecla(Qt::Key_F3);
        EXPECT_TRUE(nfe->isChecked());
        EXPECT_EQ(em(d, "txtSerie")->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), chave);
        tecla(Qt::Key_F1);
        tecla(Qt::Key_F1);
        tecla(Qt::Key_F1);
        EXPECT_TRUE(nfe->isChecked());
        // F2 from the grid adds as well.
        chave->setText(CHAVE_1);
        // With the focus on the grid the key is not handled by an input field, which shows that F2
        // works for the whole dialog.
        foca(g);
        tecla(Qt::Key_F2);
        EXPECT_EQ(linhas(g).size(), 1);
        // "Sair" closes and stores as Esc does.
        em<QPushButton>(d, "cmdSair")->click();
    });
    // "Sair" had already closed the dialog, so the helper sent no Esc: what is in the array was
    // stored by the button.
    EXPECT_EQ(referencias().celula(1, 1), CHAVE_1);
}

// A double click moves a row out of the grid and into the fields. What is not added again before
// the dialog closes is no longer in the grid, and so it leaves the array too. Of the four rows
// only the NF-e, never clicked, and the CT-e, added again, remain.
TEST_F(ReferenciasTest, DocumentoTiradoDaGradeENaoAdicionadoSaiDoVetor)
{
    abre();
    const QStringList papel {"Nota Fiscal", "", "RJ", "11/25", CNPJ_CLIENTE, "01", "004", "000000888"};
    poeLinha(referencias(), 1, {"NF-e", CHAVE_1});
    poeLinha(referencias(), 2, papel);
    poeLinha(referencias(), 3, {"CT-e", CHAVE_2});
    poeLinha(referencias(), 4, {"CF-e", "XYZ"});
    documentos({}, [&](nfe::entry::frmReferenciaNFe* d) {
        auto* g = em<core::Grade>(d, "GRID");
        // The trailing empty row does nothing.
        cenarionfe::duploClique(g, 5, 0);
        EXPECT_EQ(linhas(g).size(), 4);
        // A paper note back into its fields, by a real double click.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(1, 0)).center());
        EXPECT_TRUE(em<QRadioButton>(d, "optNF")->isChecked());
        EXPECT_EQ(em(d, "txtSerie")->text(), "004");
        EXPECT_EQ(em(d, "txtNumero")->text(), "000000888");
        EXPECT_EQ(em<QComboBox>(d, "cmbUF")->currentText(), "RJ");
        EXPECT_EQ(em<core::MascaraEdit>(d, "mskMesAno")->text(), "11/25");
        EXPECT_EQ(em<core::MascaraEdit>(d, "mskCnpj")->text(), CNPJ_CLIENTE);
        EXPECT_EQ(QApplication::focusWidget(), em(d, "txtSerie"));
        EXPECT_EQ(linhas(g).size(), 3);
        // Then a CT-e: the paper note is discarded from the fields, the key comes in.
        cenarionfe::duploClique(g, 2, 0);
        // The paper note has left, so the CT-e moved up from row 3 to row 2. When it leaves in
        // turn, the CF-e takes row 2, and the next double click on the same number reaches that
        // one.
        EXPECT_TRUE(em<QRadioButton>(d, "optCTe")->isChecked());
        EXPECT_EQ(em(d, "TXTCHAVE")->text(), CHAVE_2);
        EXPECT_EQ(em(d, "txtSerie")->text(), "");
        // Another type only leaves the grid.
        cenarionfe::duploClique(g, 2, 0);
        // The CF-e has no option of its own: its text is not brought to the fields, the key still
        // waiting there is discarded, and the option stays as it was.
        EXPECT_EQ(em(d, "TXTCHAVE")->text(), "");
        EXPECT_TRUE(em<QRadioButton>(d, "optCTe")->isChecked());
        // The CT-e added again comes back on top.
        em(d, "TXTCHAVE")->setText(CHAVE_2);
        tecla(Qt::Key_F2);
    });
    EXPECT_EQ(linhas(referencias()), (QStringList {"1:CT-e|" + CHAVE_2 + "|||||||", "2:NF-e|" + CHAVE_1 + "|||||||"}));
}

// One hundred rows are loaded and a valid key, not yet listed, is typed, so that nothing but the
// limit can refuse it. The 102 grid rows are the hundred documents, the headings and the trailing
// empty row. The array must come through the closing unchanged.
TEST_F(ReferenciasTest, CentesimoPrimeiroDocumentoRecusado)
{
    abre();
    for (int i = 1; i <= 100; ++i)
        poeLinha(referencias(), i, {"Nota Fiscal", "", "SP", "02/26", CNPJ_CLIENTE, "01", "001",
                                    QString::number(i).rightJustified(9, '0')});
    const QStringList antes = linhas(referencias());
    const QStringList mostradas =
        documentos({"Limite de 100 documentos referenciados atingido, verifique."}, [](QDialog* d) {
            em(d, "TXTCHAVE")->setText(CHAVE_1);
            tecla(Qt::Key_F2);
            EXPECT_EQ(em<core::Grade>(d, "GRID")->Rows(), 102);
        });
    EXPECT_EQ(mostradas, QStringList {"Limite de 100 documentos referenciados atingido, verifique."});
    EXPECT_EQ(linhas(referencias()), antes);
}

// ---------------------------------------------------------------- producer notes

TEST_F(ReferenciasTest, ProdutorRecarregadoPeloTamanhoDoDocumentoEIsencao)
{
    // Loading stops at the first row without a UF, row 3, so row 4 is dropped although it is
    // complete. The type of document is not stored in the array: it is told from the length of the
    // formatted number, 18 characters for a CNPJ and 14 for a CPF.
    abre();
    poeLinha(produtor(), 1, {"SP", "01/26", "123.456.789-09", "ISENTO", "04", "000000555", "002"});
    poeLinha(produtor(), 2, {"MG", "12/25", CNPJ_CLIENTE, "0620000000012", "01", "000000001", "001", "X"});
    poeLinha(produtor(), 3, {"", "01/26"});
    poeLinha(produtor(), 4, {"SP", "01/26", "123.456.789-09", "", "04", "000000556", "002"});
    produtores({}, [](nfe::entry::frmReferenciaNFeProdutor* d) {
        EXPECT_EQ(d->windowTitle(), "Notas Fiscais Referenciadas de Produtor");
        auto* g = em<core::Grade>(d, "GRID");
        EXPECT_EQ(cabecalho(g), (QStringList {"UF", "EMISSÃO", "CPF/CNPJ", "IE", "MODELO", "NÚMERO", "SÉRIE"}));
        // In this lambda ASSERT_EQ returns from the lambda alone; the helper then closes the
        // dialog as usual.
        ASSERT_EQ(linhas(g).size(), 2);
        auto* tipo = em<QComboBox>(d, "cmbTipoDoc");
        auto* doc = em<core::MascaraEdit>(d, "mskCnpj");
        auto* ie = em(d, "txtIE");
        auto* isento = em<QCheckBox>(d, "chkIsento");
        // Until a type of document is chosen there is no mask to type into, so the field stays
        // empty and closed.
        EXPECT_FALSE(doc->isEnabled());
        EXPECT_EQ(doc->text(), "");
        // 18 characters: a CNPJ with its registration.
        cenarionfe::duploClique(g, 2, 0);
        EXPECT_EQ(tipo->currentText(), "CNPJ");
        EXPECT_EQ(doc->Mask(), "##.###.###/####-##");
        EXPECT_EQ(doc->text(), CNPJ_CLIENTE);
        EXPECT_TRUE(doc->isEnabled());
        EXPECT_FALSE(isento->isChecked());
        EXPECT_EQ(ie->text(), "0620000000012");
        EXPECT_EQ(em<QComboBox>(d, "cmbUF")->currentText(), "MG");
        EXPECT_EQ(em<core::MascaraEdit>(d, "mskMesAno")->text(), "12/25");
        EXPECT_EQ(em<QComboBox>(d, "txtModelo")->currentText(), "01");
        EXPECT_EQ(em(d, "txtNumero")->text(), "000000001");
        EXPECT_EQ(em(d, "txtSerie")->text(), "001");
        EXPECT_EQ(QApplication::focusWidget(), em(d, "txtSerie"));
        // 14 characters: a CPF; exempt: ticked, the IE empty and closed.
        cenarionfe::duploClique(g, 1, 0);
        EXPECT_EQ(tipo->currentText(), "CPF");
        EXPECT_EQ(doc->text(), "123.456.789-09");
        EXPECT_TRUE(isento->isChecked());
        EXPECT_EQ(ie->text(), "");
        EXPECT_FALSE(ie->isEnabled());
        // The second double click replaced the fields of the first note without putting it back,
        // so the grid is now empty and only the fields hold a note.
        EXPECT_EQ(linhas(g).size(), 0);
        // Unticking opens the IE again, empty.
        isento->click();
        EXPECT_TRUE(ie->isEnabled());
        // "Remover" discards the fields.
        tecla(Qt::Key_F3);
        EXPECT_EQ(tipo->currentText(), "");
        EXPECT_FALSE(doc->isEnabled());
        EXPECT_EQ(em<core::MascaraEdit>(d, "mskMesAno")->text(), "__/__");
        // The window's close box stores as Esc does.
        d->close();
    });
    // Both taken out and not added again: gone.
    EXPECT_TRUE(produtor().vazia());
}

// These checks belong to the fields themselves, on typing, on choosing and on leaving. F2 is never
// pressed, so nothing reaches the grid and the array is still empty at the end.
TEST_F(ReferenciasTest, ProdutorCamposComSuasTeclas)
{
    abre();
    const QStringList mostradas = produtores(
        {"Modelo não selecionado, verifique.", "Verifique a UF", "Verifique o CPF do emitente dessa nota fiscal."},
        [](nfe::entry::frmReferenciaNFeProdutor* d) {
            auto* ie = em(d, "txtIE");
            auto* tipo = em<QComboBox>(d, "cmbTipoDoc");
            auto* doc = em<core::MascaraEdit>(d, "mskCnpj");
            auto* modelo = em<QComboBox>(d, "txtModelo");
            auto* uf = em<QComboBox>(d, "cmbUF");
            // The IE takes digits and the capital P only.
            foca(ie);
            // The small p, the x and the dot are dropped; the capital P stays where it was typed,
            // giving 1P2.
            QTest::keyClicks(ie, "p1P2x.");
            EXPECT_EQ(ie->text(), "1P2");
            // Typed characters never choose the document type.
            foca(tipo);
            QTest::keyClicks(tipo, "C");
            EXPECT_EQ(tipo->currentText(), "");
            // CNPJ typed, then CPF: emptied; CPF typed, then CPF again: kept.
            cenarionfe::escolheNaLista(tipo, 2);
            // Positions in this list are 0 for the empty choice, 1 for CPF and 2 for CNPJ.
            // Choosing a different type changes the mask and empties the number; choosing the same
            // one again leaves it alone.
            EXPECT_TRUE(doc->isEnabled());
            doc->setText("11444777000161");
            cenarionfe::escolheNaLista(tipo, 1);
            EXPECT_EQ(doc->text(), "___.___.___-__");
            doc->setText("12345678909");
            cenarionfe::escolheNaLista(tipo, 1);
            EXPECT_EQ(doc->text(), "123.456.789-09");
            // The empty choice empties and closes the field.
            cenarionfe::escolheNaLista(tipo, 0);
            EXPECT_EQ(doc->text(), "");
            EXPECT_FALSE(doc->isEnabled());
            // Model "1" refused on leaving and emptied; "04" kept.
            foca(modelo);
            // The model must match an entry of the list in full: "1" is refused although "01" is
            // there.
            QTest::keyClicks(modelo, "1");
            tab();
            EXPECT_EQ(modelo->currentText(), "");
            EXPECT_EQ(QApplication::focusWidget(), modelo);
            // The refusal emptied the box and kept the focus, so these keys make a new text
            // instead of being added to the old one.
            QTest::keyClicks(modelo, "04");
            tab();
            EXPECT_EQ(modelo->currentText(), "04");
            // A UF in lower case refused on leaving and emptied.
            foca(uf);
            QTest::keyClicks(uf, "sp");
            tab();
            EXPECT_EQ(uf->currentText(), "");
            EXPECT_EQ(QApplication::focusWidget(), uf);
            uf->setEditText("SP");
            tab();
            // A CPF with a wrong check digit refused on leaving.
            cenarionfe::escolheNaLista(tipo, 1);
            foca(doc);
            // The right ending of this CPF is 09; 00 fails on the check digit with the mask full.
            QTest::keyClicks(doc, "12345678900");
            tab();
            EXPECT_EQ(doc->text(), "___.___.___-__");
            EXPECT_EQ(QApplication::focusWidget(), doc);
            // An empty mask is left without a word.
            tab();
            EXPECT_NE(QApplication::focusWidget(), doc);
        });
    // Only the three wrong values spoke; the steps between them, the empty mask included, had to
    // pass without a message.
    EXPECT_EQ(mostradas, (QStringList {"Modelo não selecionado, verifique.", "Verifique a UF",
                                       "Verifique o CPF do emitente dessa nota fiscal."}));
    EXPECT_TRUE(produtor().vazia());
}

TEST_F(ReferenciasTest, ProdutorConferidoAoAdicionar)
{
    abre();
    poeLinha(produtor(), 1, {"SP", "01/26", "123.456.789-09", "ISENTO", "04", "000000555", "002"});
    // In the order in which adding checks the fields, which is not the order of the grid columns:
    // series, number, month and year, model, type of document, number of the document, UF, IE.
    const QStringList mensagens {"Verifique a série.",
                                 "Verifique o número.",
                                 "Verifique o mês e ano da emissão.",
                                 "Modelo não selecionado, verifique.",
                                 "Selecione o tipo do documento.",
                                 "Verifique o CNPJ do emitente dessa nota fiscal.",
                                 "Verifique a UF.",
                                 "Verifique o IE do emitente dessa nota fiscal."};
    const QStringList mostradas = produtores(mensagens, [](nfe::entry::frmReferenciaNFeProdutor* d) {
        auto* g = em<core::Grade>(d, "GRID");
        auto* tipo = em<QComboBox>(d, "cmbTipoDoc");
        auto* ie = em(d, "txtIE");
        auto* isento = em<QCheckBox>(d, "chkIsento");
        // Presses F2 and checks that the refusal left the focus on the field to correct; with
        // nullptr the note is expected to go in and the focus is not checked.
        const auto adiciona = [&](QWidget* foco) {
            tecla(Qt::Key_F2);
            if (foco) {
                EXPECT_EQ(QApplication::focusWidget(), foco);
            }
        };
        adiciona(em(d, "txtSerie"));
        // One digit is enough to pass the check; the note ends up in the array with series 001.
        em(d, "txtSerie")->setText("1");
        adiciona(em(d, "txtNumero"));
        em(d, "txtNumero")->setText("000000010");
        adiciona(em<QWidget>(d, "mskMesAno"));
        em<core::MascaraEdit>(d, "mskMesAno")->setText("03/26");
        adiciona(em<QWidget>(d, "txtModelo"));
        // Position 1 of the list is model 01, position 2 is 04.
        em<QComboBox>(d, "txtModelo")->setCurrentIndex(1);
        adiciona(tipo);
        cenarionfe::escolheNaLista(tipo, 2);
        adiciona(em<QWidget>(d, "mskCnpj"));
        em<core::MascaraEdit>(d, "mskCnpj")->setText("11444777000161");
        adiciona(em<QWidget>(d, "cmbUF"));
        em<QComboBox>(d, "cmbUF")->setEditText("SP");
        ie->setText("123");
        // "123" is refused as an IE for SP, whereas the empty IE further down is accepted: the
        // check concerns a number that was given.
        adiciona(ie);
        // A rural producer's registration of São Paulo.
        ie->setText("P011004243002");
        adiciona(nullptr);
        EXPECT_EQ(linhas(g).size(), 2);
        EXPECT_EQ(tipo->currentText(), "");
        // An empty IE without the exemption is stored empty; the same note twice is no duplicate.
        for (int vez = 0; vez < 2; ++vez) {
            // Adding empties the fields, the type of document included, so each round has to fill
            // them again from the start.
            em(d, "txtSerie")->setText("003");
            em(d, "txtNumero")->setText("000000011");
            em<core::MascaraEdit>(d, "mskMesAno")->setText("04/26");
            em<QComboBox>(d, "txtModelo")->setCurrentIndex(2);
            cenarionfe::escolheNaLista(tipo, 1);
            em<core::MascaraEdit>(d, "mskCnpj")->setText("12345678909");
            em<QComboBox>(d, "cmbUF")->setEditText("MG");
            tecla(Qt::Key_F2);
        }
        // Exempt: "ISENTO" whatever the field held.
        em(d, "txtSerie")->setText("004");
        em(d, "txtNumero")->setText("000000012");
        em<core::MascaraEdit>(d, "mskMesAno")->setText("05/26");
        em<QComboBox>(d, "txtModelo")->setCurrentIndex(2);
        cenarionfe::escolheNaLista(tipo, 1);
        em<core::MascaraEdit>(d, "mskCnpj")->setText("12345678909");
        em<QComboBox>(d, "cmbUF")->setEditText("SP");
        // Left in the field without the exemption this number would be subject to the IE check;
        // ticking the box makes the stored value ISENTO.
        ie->setText("999");
        isento->click();
        tecla(Qt::Key_F2);
    });
    // Equality here also proves that the later notes, the repeated one among them, were added
    // without any message.
    EXPECT_EQ(mostradas, mensagens);
    // The newest note is on top, so the list reads backwards through the steps above, with the
    // note that was there before the dialog opened in the last row.
    EXPECT_EQ(linhas(produtor()),
              (QStringList {"1:SP|05/26|123.456.789-09|ISENTO|04|000000012|004|",
                            "2:MG|04/26|123.456.789-09||04|000000011|003|",
                            "3:MG|04/26|123.456.789-09||04|000000011|003|",
                            "4:SP|03/26|" + CNPJ_CLIENTE + "|P011004243002|01|000000010|001|",
                            "5:SP|01/26|123.456.789-09|ISENTO|04|000000555|002|"}));
}

// F2 is pressed with the fields still empty, yet the message is about the limit and not about the
// series: the limit is checked before any field.
TEST_F(ReferenciasTest, CentesimaPrimeiraNotaDeProdutorRecusada)
{
    abre();
    for (int i = 1; i <= 100; ++i)
        poeLinha(produtor(), i, {"SP", "01/26", "123.456.789-09", "ISENTO", "04",
                                 QString::number(i).rightJustified(9, '0'), "001"});
    const QStringList antes = linhas(produtor());
    const QStringList mostradas =
        produtores({"Limite de 100 notas de produtor atingido, verifique."}, [](QDialog* d) {
            tecla(Qt::Key_F2);
            EXPECT_EQ(em<core::Grade>(d, "GRID")->Rows(), 102);
        });
    EXPECT_EQ(mostradas, QStringList {"Limite de 100 notas de produtor atingido, verifique."});
    EXPECT_EQ(linhas(produtor()), antes);
}

// ---------------------------------------------------------------- save, load and crash copy

struct ReferenciasNaNotaTest : ReferenciasTest {
    static RascunhoNFe nota()
    {
        RascunhoNFe r = notaDeVenda();
        r.modalidadeFrete = "9=Sem Ocorrência de Transporte;";
        r.credCiap = true;
        r.totais.produtos = "15,00";
        r.totais.totalNota = "15,00";
        poeItemDoSimples(r, "1", "P1", "PAO FRANCES");
        return r;
    }
    // Loads through the window's own editing, so the arrays come back the way the operator would
    // get them.
    void abreNotaGravada() { editaPrimeiraNota(*frm); }
    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        return em<W>(frm, nome);
    }
    // The confirmation and the answers to it are scripted before the click, which runs the whole
    // save before returning.
    void salva()
    {
        ScriptedInteraction r;
        confirmaGravacao(r);
        QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton);
    }
    // The program killed with the dialogs' lists typed, and the next window.
    void derrubaEReabre()
    {
        // The window is destroyed without passing through the save or the dialogs. frm is cleared
        // because it pointed into that window; abre() sets it again. The notice of the restored
        // copy appears during the opening, so it has to be scripted before.
        janela.reset();
        frm = nullptr;
        ScriptedInteraction r;
        r.expect(Icon::Information, "Atenção", RESTAURA, Button::Ok);
        abre();
    }
    // What the dialogs are typed with in these tests.
    void digitaDocumentos()
    {
        // One document of each type, since each type is saved in a table of its own. New rows go
        // on top, so the array ends with the paper note in row 1, the CT-e in row 2 and the NF-e
        // in row 3.
        documentos({}, [](QDialog* d) {
            em(d, "TXTCHAVE")->setText(CHAVE_1);
            tecla(Qt::Key_F2);
            em<QRadioButton>(d, "optCTe")->click();
            em(d, "TXTCHAVE")->setText(CHAVE_2);
            tecla(Qt::Key_F2);
            em<QRadioButton>(d, "optNF")->click();
            em(d, "txtSerie")->setText("003");
            em(d, "txtNumero")->setText("000000777");
            em<QComboBox>(d, "cmbUF")->setEditText("RJ");
            em<core::MascaraEdit>(d, "mskMesAno")->setText("02/26");
            em<core::MascaraEdit>(d, "mskCnpj")->setText("22333444000181");
            tecla(Qt::Key_F2);
        });
    }
    void digitaProdutores()
    {
        produtores({}, [](QDialog* d) {
            auto* tipo = em<QComboBox>(d, "cmbTipoDoc");
            // The type is chosen before the document is written, because choosing it opens the
            // field and sets the mask. The exemption is toggled by a click, so it relies on the
            // box being unticked when a note starts.
            const auto uma = [&](const QString& serie, int tipoDoc, const QString& doc, const QString& ie, bool isento) {
                em(d, "txtSerie")->setText(serie);
                em(d, "txtNumero")->setText("000000555");
                em<core::MascaraEdit>(d, "mskMesAno")->setText("01/26");
                em<QComboBox>(d, "txtModelo")->setCurrentIndex(2);
                cenarionfe::escolheNaLista(tipo, tipoDoc);
                em<core::MascaraEdit>(d, "mskCnpj")->setText(doc);
                em<QComboBox>(d, "cmbUF")->setEditText("SP");
                em(d, "txtIE")->setText(ie);
                if (isento)
                    em<QCheckBox>(d, "chkIsento")->click();
                tecla(Qt::Key_F2);
            };
            // Three states of the IE: exempt, a rural registration and empty. The save and the
            // crash copy must keep the exempt note apart from the one with no IE.
            uma("002", 1, "12345678909", "", true);
            uma("003", 2, "11444777000161", "P011004243002", false);
            uma("004", 1, "12345678909", "", false);
        });
    }
};

TEST_F(ReferenciasNaNotaTest, ListasVoltamIguaisDepoisDeSalvarECarregar)
{
    // The note is written directly, without the window, only to have one to open. It must exist
    // before editaPrimeiraNota() looks for it.
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), nota(), "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    abre();
    abreNotaGravada();
    digitaDocumentos();
    digitaProdutores();
    // Copied before the save, which empties both arrays, as checked further down.
    const QStringList docs = linhas(referencias());
    const QStringList prods = linhas(produtor());
    ASSERT_EQ(docs.size(), 3);
    ASSERT_EQ(prods.size(), 3);
    salva();
    // The three documents are spread over three tables by type, while the three producer notes
    // share one.
    EXPECT_EQ(conta("NOTA_FISCAL_CHAVES_NFE_VINCULADAS"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_CHAVES_CTE_VINCULADAS"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_NF_VINCULADAS"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_NFP_VINCULADAS"), 3);
    EXPECT_TRUE(referencias().vazia());
    EXPECT_TRUE(produtor().vazia());
    abreNotaGravada();
    // The same documents and notes; the load lists them table by table, so
    // their order may differ from the typed one.
    EXPECT_EQ(semOrdem(linhas(referencias())), semOrdem(docs));
    EXPECT_EQ(semOrdem(linhas(produtor())), semOrdem(prods));
    // Opening and closing the dialog over loaded documents must change nothing: here the order
    // counts as well, so the lists are compared with their positions.
    const QStringList carregados = linhas(referencias());
    documentos({}, [&](QDialog* d) { EXPECT_EQ(linhas(em<core::Grade>(d, "GRID")).size(), 3); });
    EXPECT_EQ(linhas(referencias()), carregados);
}

TEST_F(ReferenciasNaNotaTest, ListasVoltamIguaisDepoisDeUmFechamentoForcado)
{
    abre();
    digitaDocumentos();
    digitaProdutores();
    const QStringList docs = linhas(referencias());
    const QStringList prods = linhas(produtor());
    ASSERT_EQ(docs.size(), 3);
    ASSERT_EQ(prods.size(), 3);
    // Each closing wrote the copy.
    EXPECT_EQ(conta("QUEDA_NFE_REFERENCIAS"), 6);
    nfe::entry::reiniciaEstadoNFe();
    derrubaEReabre();
    // Opening the window empties the arrays, so equal lists after it can only have come from the
    // copy. Unlike the load of a saved note, the copy must also keep the order, so the rows are
    // compared with their positions.
    EXPECT_EQ(linhas(referencias()), docs);
    EXPECT_EQ(linhas(produtor()), prods);
}

} // namespace
