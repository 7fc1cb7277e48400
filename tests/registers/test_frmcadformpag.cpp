/*
 * Drives the payment-method form through its own widgets against a test database, then checks the
 * rows of FORMAS_PGT, the grid and the dialogs that result. The base fixture empties the table and
 * restarts its numbering, which is why the tests can expect codes such as 1 and 2. The derived
 * fixture grants the rights and opens the form on first use, so a test can put rows in place
 * before the form reads them. For a save or a delete, the dialogs and their answers are queued
 * first and the button is clicked afterwards, because the answers are needed while the click is
 * still running.
 */
#include "abertura.h"

#include "registers/frmcadformpag.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/sessao.h"
#include "widgets/twips.h"
#include "programa/ligacao.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");
const char* const SALVAR = "Deseja salvar esse registro ?";
// Expected when the unit stored with the account differs from LOJA_ATUAL at the time of the save.
const QString OUTRA_LOJA = u"Esta conta não pertence à loja atual; nada foi alterado."_qs;

// The condition is pasted into the SQL, and values with quotes belong in valores, bound to its ?
// marks. The default 1=1 keeps the WHERE valid when the whole table is counted.
int contagem(const QString& condicao = "1=1", const QVariantList& valores = {})
{
    return cx().consulta("SELECT COUNT(*) FROM FORMAS_PGT WHERE " + condicao, valores).campo(0).toInt();
}

// Description, type, account, agency and unit of an account.
QStringList conta(int codigo)
{
    const core::Registros r = cx().consulta(
        "SELECT FPG_DSC, FPG_TIPO, FPG_CON, FPG_AGE, FPG_LOJA FROM FORMAS_PGT WHERE FPG_COD = ?", {codigo});
    // The marker keeps a deleted row apart from a row whose columns are empty; a test finds it in
    // value(0).
    if (r.eof())
        return {"<sem linha>"};
    QStringList l;
    // NULL gets a marker of its own, so an expected "" means that an empty string was really
    // stored.
    for (int i = 0; i < 5; ++i)
        l << (r.campo(i).isNull() ? QStringLiteral("<nulo>") : r.texto(i));
    return l;
}

// Writes the row without going through the form. The explicit code also moves the table's
// AUTO_INCREMENT on: after codes 1 to 4 the next automatic one is 5. Account and agency are '0',
// the same value the form stores for blank boxes.
void insere(int codigo, const QString& dsc, const QString& loja = "", const QString& tipo = "Dinheiro")
{
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_CON, FPG_AGE, FPG_LOJA) "
                 "VALUES (?, ?, ?, '0', '0', ?)",
                 {codigo, dsc, tipo, loja});
}

// The temporary environment is a member, so it is built before the constructor body connects to
// the database and runs the first statements.
struct BaseFormPag : testing::Test {
    testsupport::AmbienteTemporario amb;
    BaseFormPag()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM FORMAS_PGT");
        // DELETE leaves the counter where it was; without this step the first automatic code would
        // depend on the tests that ran earlier.
        cx().executa("ALTER TABLE FORMAS_PGT AUTO_INCREMENT = 1");
        // Globals outlive a test within the same process, and tests here assign LOJA_ATUAL, so
        // they are reset for each fixture.
        core::reiniciaGlobais();
    }
};

// The form as the menu opens it, for an operator granted it and its three buttons.
struct FormPag : BaseFormPag {
    std::unique_ptr<registers::FrmCadFormPag> m_form;
    // The rights have to be in place before abre() passes the gate. The form is not opened yet,
    // which leaves the test free to insert rows.
    FormPag() { registerstest::concedeDireitos("FrmCadFormPag", {"cmdExcluir", "cmdnovo", "CMDSALVAR"}); }
    // Gives a new form owned by the caller, apart from m_form; one test uses this to hold two
    // forms on the same table.
    static std::unique_ptr<registers::FrmCadFormPag> abre()
    {
        return registerstest::abrePeloPortao<registers::FrmCadFormPag>("FrmCadFormPag",
                                                                        "Cadastro de Formas de Pagamento");
    }
    // Opens the form on the first call and returns the same one afterwards. The helpers below all
    // come through here, so even reading a text opens it: rows that the grid should show on
    // opening must be inserted earlier.
    registers::FrmCadFormPag& form()
    {
        if (!m_form)
            m_form = abre();
        return *m_form;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // findChild returns null when the name or the type does not match, and the callers use the
    // pointer at once. Names are case-sensitive: txtConta, but TxtAg.
    template <class W = QLineEdit>
    W* w(const char* nome) { return form().findChild<W*>(nome); }
    QString texto(const char* nome) { return w(nome)->text(); }
    QComboBox* tipo() { return w<QComboBox>("cmbTipo"); }
    core::Grade* grade() { return w<core::Grade>("GrdFormas"); }
    // Delivers the focus-out event directly and synchronously, so the box's leave handling has run
    // on return, without the box needing focus or the window being shown.
    void sai(const char* nome)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w(nome), &fe);
    }
    // Leaves the code box alone, so the test decides which account is meant. setEditText puts in a
    // type without picking a list item, so types outside the list can be tried too.
    void preenche(const QString& desc, const QString& tp, const QString& con = "", const QString& age = "")
    {
        w("txtDesc")->setText(desc);
        tipo()->setEditText(tp);
        w("txtConta")->setText(con);
        w("TxtAg")->setText(age);
    }
    // A script whose first answer is Yes to the save's confirmation; the test adds what follows.
    static void confirma(testsupport::ScriptedInteraction& roteiro)
    {
        roteiro.expect(Icon::Question, ATENCAO, SALVAR, Button::Yes, Button::No);
    }
    // For saves that bring more than the confirmation: the caller queues the whole sequence, since
    // the dialogs are answered during the click.
    void salva(testsupport::ScriptedInteraction& roteiro)
    {
        clica("CMDSALVAR");
        roteiro.verifyDone();
    }
    // For saves expected to go through: one Yes and no further dialog.
    void salva()
    {
        testsupport::ScriptedInteraction roteiro;
        confirma(roteiro);
        salva(roteiro);
    }
    QStringList linhaGrade(int linha)
    {
        QStringList l;
        for (int c = 0; c < grade()->Cols(); ++c)
            l << grade()->TextMatrix(linha, c);
        return l;
    }
};

TEST_F(FormPag, TabelaVaziaNovoPropoeUmEGradeSoCabecalho)
{
    EXPECT_EQ(form().windowTitle(), "Cadastro de Formas de Pagamento");
    // The grid holds a header and one blank last row around the accounts, so n accounts give n + 2
    // rows: 2 here, 5 with three accounts.
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(linhaGrade(0).join('|'), u"Cód.|Descrição|Tipo|Conta|Agencia"_qs);
    EXPECT_EQ(linhaGrade(1).join(""), "");
    // At 15 twips a pixel, 4300 is 286.67 pixels; a whole number of them gives 4290 or 4305, both
    // within the tolerance of one pixel.
    EXPECT_NEAR(grade()->ColWidth(1), 4300, 15);   // twips through whole pixels
    EXPECT_EQ(grade()->ColAlignment(4), 1);
    QStringList tipos;
    for (int i = 0; i < tipo()->count(); ++i)
        tipos << tipo()->itemText(i);
    EXPECT_EQ(tipos.join('|'), u"Cartão de Credito|Cartão de Débito|Conta Corrente|Conta Poupança|"
                               u"Debito Automatico|Dinheiro"_qs);
    clica("cmdnovo");
    EXPECT_EQ(texto("txtCod"), "1");
    // Proposing a code stores nothing, so the grid is as before.
    EXPECT_EQ(grade()->Rows(), 2);
}

TEST_F(FormPag, GradeEmOrdemInversaECarregaPeloCodigo)
{
    insere(1, "CAIXA");
    insere(2, "BANCO DO BRASIL", "", "Conta Corrente");
    insere(3, "ITAU");
    form();
    ASSERT_EQ(grade()->Rows(), 5);
    // Highest code first: with codes 1 to 3, row 1 shows 3, row 2 shows 2 and row 3 shows 1.
    EXPECT_EQ(grade()->TextMatrix(1, 0), "3");
    EXPECT_EQ(grade()->TextMatrix(3, 0), "1");
    EXPECT_EQ(linhaGrade(2), (QStringList {"2", "BANCO DO BRASIL", "Conta Corrente", "0", "0"}));

    w("txtCod")->setText("2");
    QTest::keyClick(w("txtCod"), Qt::Key_Return);
    EXPECT_EQ(texto("txtDesc"), "BANCO DO BRASIL");
    EXPECT_EQ(tipo()->currentText(), "Conta Corrente");
    EXPECT_EQ(texto("txtConta"), "0");
    // CellBackColor speaks of the current cell, so row and column are set first. Row 2 holds code
    // 2, the account just loaded, and is green; row 1 stays white.
    grade()->setRow(2);
    grade()->setCol(0);
    EXPECT_EQ(grade()->CellBackColor(), core::CorRGB(0, 255, 0));
    grade()->setRow(1);
    EXPECT_EQ(grade()->CellBackColor(), core::CorRGB(255, 255, 255));

    // Unknown code: Enter leaves the fields as they are; leaving the box empties them.
    w("txtCod")->setText("9");
    QTest::keyClick(w("txtCod"), Qt::Key_Return);
    EXPECT_EQ(texto("txtDesc"), "BANCO DO BRASIL");
    sai("txtCod");
    EXPECT_EQ(texto("txtDesc"), "");
    EXPECT_EQ(tipo()->currentText(), "");
}

TEST_F(FormPag, SairDaCaixaDeCodigoLeAGradeNaoOBanco)
{
    insere(1, "CAIXA");
    form();
    // Changed after the grid was filled, so grid and table now differ and the text that appears
    // tells which of them was read.
    cx().executa("UPDATE FORMAS_PGT SET FPG_DSC = 'MUDADO NO BANCO' WHERE FPG_COD = 1");
    w("txtCod")->setText("1");
    sai("txtCod");
    EXPECT_EQ(texto("txtDesc"), "CAIXA");
    // The grid was older than the row: its save does not overwrite the other workstation's change.
    w("txtDesc")->setText("CAIXA LOJA");
    testsupport::ScriptedInteraction roteiro;
    confirma(roteiro);
    roteiro.expect(Icon::Warning, ATENCAO,
                   "Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.",
                   Button::Ok);
    salva(roteiro);
    // The refused save leaves both sides alone: the row keeps the other change and the box keeps
    // what was typed.
    EXPECT_EQ(conta(1).value(0), "MUDADO NO BANCO");
    EXPECT_EQ(texto("txtDesc"), "CAIXA LOJA");

    // An empty code acts as "Novo".
    w("txtCod")->clear();
    sai("txtCod");
    // Highest code 1 plus one, with the fields emptied.
    EXPECT_EQ(texto("txtCod"), "2");
    EXPECT_EQ(texto("txtDesc"), "");
}

TEST_F(FormPag, CodigoDigitadoQueNaoExisteGanhaOAutoIncremento)
{
    // Codes 1 to 4 bring the automatic numbering to 5. The typed 50 only marks the account as new;
    // the stored row gets 5.
    for (int i = 1; i <= 4; ++i)
        insere(i, QString("CONTA %1").arg(i));
    form();
    w("txtCod")->setText("50");
    sai("txtCod");
    preenche("NOVA", "Dinheiro", "123", "45");
    salva();
    EXPECT_EQ(contagem(), 5);
    EXPECT_EQ(contagem("FPG_COD = 50"), 0);
    EXPECT_EQ(conta(5), (QStringList {"NOVA", "Dinheiro", "123", "45", ""}));
    // Cleared, the next code proposed, the grid refilled.
    EXPECT_EQ(texto("txtCod"), "6");
    EXPECT_EQ(texto("txtDesc"), "");
    // Five accounts plus the header and the blank row.
    EXPECT_EQ(grade()->Rows(), 7);
}

TEST_F(FormPag, ContaEAgenciaVaziasViramZeroETipoDigitadoEmMaiusculas)
{
    clica("cmdnovo");
    w("txtDesc")->setText("CHEQUES DA LOJA");
    // Real keystrokes are needed here: capitals are applied to typed text, while a type set by
    // setEditText keeps its case, as "Dinheiro" does in the other tests.
    QTest::keyClicks(tipo()->lineEdit(), "cheque");
    EXPECT_EQ(tipo()->currentText(), "CHEQUE");
    // Spaces alone count as blank, like the agency box that is left empty.
    w("txtConta")->setText("   ");
    // Set after the form was opened and still stored as "A", so the unit is taken at the time of
    // the save.
    core::LOJA_ATUAL() = "A";
    salva();
    EXPECT_EQ(conta(1), (QStringList {"CHEQUES DA LOJA", "CHEQUE", "0", "0", "A"}));
    EXPECT_EQ(linhaGrade(1), (QStringList {"1", "CHEQUES DA LOJA", "CHEQUE", "0", "0"}));

    // Shown as "0" in the fields too (a save refused keeps them on screen).
    registerstest::duploClique(grade(), 1);
    w("txtConta")->clear();
    w("TxtAg")->clear();
    // The switch to unit B serves to get the save refused. A successful one would empty the boxes
    // before the zeros could be read.
    core::LOJA_ATUAL() = "B";
    testsupport::ScriptedInteraction roteiro;
    confirma(roteiro);
    roteiro.expect(Icon::Warning, ATENCAO, OUTRA_LOJA, Button::Ok);
    salva(roteiro);
    EXPECT_EQ(texto("txtConta"), "0");
    EXPECT_EQ(texto("TxtAg"), "0");
}

TEST_F(FormPag, ContaDeOutraLojaFicaComoEstavaEAvisa)
{
    core::LOJA_ATUAL() = "A";
    clica("cmdnovo");
    preenche("BRADESCO", "Conta Corrente", "1234", "99");
    salva();
    ASSERT_EQ(conta(1).value(4), "A");

    core::LOJA_ATUAL() = "B";
    // Loading an account of unit A is allowed under unit B; the refusal comes with the save, after
    // the operator's Yes.
    w("txtCod")->setText("1");
    QTest::keyClick(w("txtCod"), Qt::Key_Return);
    w("txtDesc")->setText("BRADESCO B");
    testsupport::ScriptedInteraction roteiro;
    confirma(roteiro);
    roteiro.expect(Icon::Warning, ATENCAO, OUTRA_LOJA, Button::Ok);
    salva(roteiro);
    EXPECT_EQ(conta(1), (QStringList {"BRADESCO", "Conta Corrente", "1234", "99", "A"}));
    EXPECT_EQ(contagem(), 1);
    EXPECT_EQ(texto("txtCod"), "1");   // the form stays as it was
    EXPECT_EQ(texto("txtDesc"), "BRADESCO B");

    // Under its own unit the same save goes through.
    core::LOJA_ATUAL() = "A";
    // No reload in between: the refused save left the form able to store the same typed text once
    // the unit matches.
    salva();
    EXPECT_EQ(conta(1).value(0), "BRADESCO B");
    EXPECT_EQ(texto("txtCod"), "2");
}

TEST_F(FormPag, ValidacoesNaOrdemENadaGravam)
{
    // One round of the check: what goes into code, description and type, the message expected, and
    // the widget that must have the focus afterwards.
    struct Caso { const char* nome; const char* cod; const char* desc; const char* tp; const char* msg; const char* foco; };
    const Caso casos[] = {
        {"sem_codigo", " ", "X", "Dinheiro", "Favor digitar o código", "txtCod"},
        {"sem_descricao", "1", "  ", "Dinheiro", "Favor digitar descrição", "txtDesc"},
        {"sem_tipo", "1", "X", " ", "Favor selecionar o tipo", "cmbTipo"},
        // Two at once: only the earlier check speaks.
        {"sem_codigo_nem_descricao", " ", " ", "Dinheiro", "Favor digitar o código", "txtCod"},
        {"sem_descricao_nem_tipo", "1", " ", " ", "Favor digitar descrição", "txtDesc"},
    };
    form().show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        w("txtCod")->setText(c.cod);
        preenche(c.desc, c.tp);
        testsupport::ScriptedInteraction roteiro;
        // The question comes before the checks, so each case answers Yes first and then gets the
        // message.
        confirma(roteiro);
        roteiro.expect(Icon::Critical, ATENCAO, c.msg, Button::Ok);
        salva(roteiro);
        EXPECT_EQ(contagem(), 0);
        // The focus of an editable combo may be reported on its inner line edit, so the parent is
        // accepted as well.
        QWidget* foco = form().focusWidget();
        ASSERT_NE(foco, nullptr);
        EXPECT_TRUE(foco == w<QWidget>(c.foco) || foco->parentWidget() == w<QWidget>(c.foco))
            << foco->objectName().toStdString();
    }
    // No to the question writes nothing and asks nothing more.
    w("txtCod")->setText("1");
    preenche("X", "Dinheiro");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SALVAR, Button::No, Button::No);
    clica("CMDSALVAR");
    EXPECT_EQ(contagem(), 0);
}

TEST_F(FormPag, ExcluiFisicamenteSoComSim)
{
    insere(1, "CAIXA");
    insere(2, "ITAU");
    form();
    // The code is put in the box without loading the account by Enter or sai(); that is enough for
    // the delete question to be asked.
    w("txtCod")->setText("2");
    {
        // The block ends this script before the one with the opposite answer begins.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir permanentemente esse registro ?", Button::No,
                       Button::No);
        clica("cmdExcluir");
    }
    EXPECT_EQ(contagem(), 2);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir permanentemente esse registro ?", Button::Yes,
                       Button::No);
        clica("cmdExcluir");
    }
    EXPECT_EQ(contagem(), 1);
    // The row itself is gone, not marked as inactive.
    EXPECT_EQ(conta(2).value(0), "<sem linha>");
    EXPECT_EQ(texto("txtCod"), "2");   // step "Novo": highest plus one
    EXPECT_EQ(grade()->Rows(), 3);
}

TEST_F(FormPag, DuploCliqueCarregaALinhaEOSalvarAtualiza)
{
    insere(1, "CAIXA");
    insere(2, "ITAU", "", "Conta Corrente");
    form();
    // A marker text: if the double-click on the blank row loaded or emptied the fields, it would
    // disappear.
    w("txtDesc")->setText("INALTERADO");
    // With two accounts, row 0 is the header, rows 1 and 2 are accounts and row 3 is blank.
    registerstest::duploClique(grade(), 3);   // the empty last row
    EXPECT_EQ(texto("txtDesc"), "INALTERADO");

    // The order is reversed, so row 1 is code 2.
    registerstest::duploClique(grade(), 1);
    EXPECT_EQ(texto("txtCod"), "2");
    EXPECT_EQ(texto("txtDesc"), "ITAU");
    EXPECT_EQ(tipo()->currentText(), "Conta Corrente");
    w("TxtAg")->setText("777");
    salva();
    // Still two rows: a loaded account is updated, not inserted again.
    EXPECT_EQ(contagem(), 2);
    EXPECT_EQ(conta(2), (QStringList {"ITAU", "Conta Corrente", "0", "777", ""}));
}

// The proposed code that another workstation used meanwhile: a new account, the
// other one untouched.
TEST_F(FormPag, CodigoPropostoUsadoEmOutroTerminalViraContaNova)
{
    insere(1, "CAIXA");
    clica("cmdnovo");
    ASSERT_EQ(texto("txtCod"), "2");
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    // No code is given, so this insert takes the automatic 2, the very code the form is showing.
    outra.executa("INSERT INTO FORMAS_PGT (FPG_DSC, FPG_TIPO, FPG_CON, FPG_AGE, FPG_LOJA) "
                  "VALUES ('DA OUTRA', 'Dinheiro', '0', '0', '')");
    // Makes sure the clash really exists before the save is tried.
    ASSERT_EQ(conta(2).value(0), "DA OUTRA");
    preenche("DESTA", "Dinheiro");
    // No conflict message is queued: the form never loaded account 2, so its data goes in as a new
    // row, which gets 3.
    salva();
    EXPECT_EQ(conta(2).value(0), "DA OUTRA");
    EXPECT_EQ(conta(3).value(0), "DESTA");

    // Two forms proposing the same code both keep their account.
    const std::unique_ptr<registers::FrmCadFormPag> outro = abre();
    registerstest::clica(outro.get(), "cmdnovo");
    clica("cmdnovo");
    // With codes 1 to 3 stored, both forms propose 4.
    ASSERT_EQ(texto("txtCod"), outro->findChild<QLineEdit*>("txtCod")->text());
    preenche("PRIMEIRA", "Dinheiro");
    outro->findChild<QLineEdit*>("txtDesc")->setText("SEGUNDA");
    outro->findChild<QComboBox*>("cmbTipo")->setEditText("Dinheiro");
    salva();
    {
        testsupport::ScriptedInteraction roteiro;
        // salva() works on m_form, so the second form needs its script written out.
        roteiro.expect(Icon::Question, ATENCAO, SALVAR, Button::Yes, Button::No);
        registerstest::clica(outro.get(), "CMDSALVAR");
    }
    // Three accounts from before plus one from each form; neither save replaced the other's row.
    EXPECT_EQ(contagem(), 5);
    EXPECT_EQ(contagem("FPG_DSC IN ('PRIMEIRA', 'SEGUNDA')"), 2);
}

TEST_F(FormPag, TextosRuinsEmCadaCaixa)
{
    clica("cmdnovo");
    // Both kinds of quote are dropped on saving and the rest closes up: 12"3 becomes 123 and 0'1
    // becomes 01, with its leading zero kept because the value is text.
    preenche(u"D'AVILA \"BANCO\""_qs, u"CONTA'X"_qs, u"12\"3"_qs, u"0'1"_qs);
    salva();
    EXPECT_EQ(conta(1), (QStringList {"DAVILA BANCO", "CONTAX", "123", "01", ""}));

    // Of 120 typed letters each box keeps 100, so what is on screen is what gets stored.
    for (QLineEdit* caixa : {w("txtDesc"), tipo()->lineEdit(), w("txtConta"), w("TxtAg")}) {
        caixa->clear();
        QTest::keyClicks(caixa, QString(120, u'A'));
        EXPECT_EQ(caixa->text().size(), 100) << caixa->objectName().toStdString();
    }
    salva();
    EXPECT_EQ(conta(2).value(0), QString(100, u'A'));

    // A text the table cannot hold: refused naming the field, nothing written.
    preenche(u"BANCO ✓"_qs, "Dinheiro");
    // The character is reported after the Yes, and the count stays at the two accounts saved
    // above.
    testsupport::ScriptedInteraction roteiro;
    confirma(roteiro);
    roteiro.expect(Icon::Critical, ATENCAO,
                   u"O campo Descrição contém o caractere \"✓\", que não pode ser gravado, verifique."_qs, Button::Ok);
    salva(roteiro);
    EXPECT_EQ(contagem(), 2);
    EXPECT_EQ(texto("txtDesc"), u"BANCO ✓"_qs);
}

TEST_F(FormPag, SairEEscPerguntamCadaUmOSeu)
{
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    {
        testsupport::ScriptedInteraction roteiro;
        // The button's question has the word "realmente" and the Esc one does not, so the two
        // texts cannot share a constant.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente sair desse formulario?", Button::No, Button::No);
        clica("CMDSAIR");
    }
    EXPECT_TRUE(form().isVisible());
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja sair desse formulario?", Button::No, Button::No);
        QTest::keyClick(w("txtDesc"), Qt::Key_Escape);
    }
    EXPECT_TRUE(form().isVisible());
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja sair desse formulario?", Button::Yes, Button::No);
        QTest::keyClick(w("txtDesc"), Qt::Key_Escape);
    }
    EXPECT_FALSE(form().isVisible());
    // Closing only hides the form; m_form still owns it, which is why it can be shown again for
    // the last question.
    form().show();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente sair desse formulario?", Button::Yes, Button::No);
        clica("CMDSAIR");
    }
    EXPECT_FALSE(form().isVisible());
}

// The menu entry opens the real form through the rights gate, with the
// operator's rights on its three protected buttons.
TEST_F(BaseFormPag, MenuAbreOFormularioVerdadeiroComDireitos)
{
    // Based on the plain fixture because the other one grants all three buttons; here the rights
    // rows are written by hand to withhold one.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    core::reiniciaSessao();
    core::sessao().NRO_OPERADOR = "7";
    // MOD_ID 41 is the link to the button rights below, which carry the same number in ID_MOD for
    // the same operator.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('Cadastro de Formas de Pagamento', '7', 41, 'FrmCadFormPag', 'S')");
    // Only the delete button has 'N'. The names are in capitals while the widgets are cmdExcluir
    // and cmdnovo, so matching them must not depend on case.
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) VALUES "
                 "('7', 41, 'CMDEXCLUIR', 'N', 'CAPTION', 'Excluir'), ('7', 41, 'CMDSALVAR', 'S', 'CAPTION', 'Salvar'), "
                 "('7', 41, 'CMDNOVO', 'S', 'CAPTION', 'Novo')");
    insere(1, "CAIXA");
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    // Stays false if the dialog never opens or is of another class, so the check at the end covers
    // both.
    bool verdadeiro = false;
    // The handler runs while the dialog is open and has to return a result to close it; the
    // widgets can be inspected only in here.
    roteiro.expectModal("FrmCadFormPag", [&](QDialog* d) {
        verdadeiro = qobject_cast<registers::FrmCadFormPag*>(d) != nullptr;
        if (verdadeiro) {
            EXPECT_EQ(d->findChild<core::Grade*>("GrdFormas")->Rows(), 3);
            EXPECT_FALSE(d->findChild<QPushButton*>("cmdExcluir")->isEnabled());
            EXPECT_TRUE(d->findChild<QPushButton*>("CMDSALVAR")->isEnabled());
            EXPECT_TRUE(d->findChild<QPushButton*>("cmdnovo")->isEnabled());
        }
        return int(QDialog::Rejected);
    });
    principal.acao("btnforma")->trigger();
    EXPECT_TRUE(verdadeiro);
}

} // namespace
