/*
 * Drives the form that edits the CST conversion rules against a test database and checks the
 * stored rows, the grid and the dialogs after its actions. The fixture empties the tables and
 * opens the form at its first use, so rows that the form should load go into the tables before
 * that point. Clicks are direct calls to the form's handlers, with a script that names the
 * expected dialogs and their answers. The results are then read from two sides: regras() from the
 * table, linhas() from the grid. The rights test builds its own form, because it must open through
 * the access check.
 */
#include "taxation/forms/frmregracst.h"

#include "outroterminal.h"

#include "core/conexao.h"
#include "core/formularios.h"
#include "core/grade.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

// The general connection, which the tests use to seed and read the tables directly, without going
// through the form.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Title that the scripted dialogs must carry, whether information, question or refusal.
const QString ATENCAO = QStringLiteral("Atenção");

// Every stored rule as "CST>CSTNEW@EMPRESA", in key order.
QStringList regras()
{
    // A rule with a rate gets "%" and the rate appended, so a rule 60 to 500 with rate 12 and no
    // firm reads "60>500@%12". Rules added through the form are expected without that suffix,
    // which also proves that their rate is stored empty.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT CST, CSTNEW, EMPRESA, ALIQUOTA FROM REGRAS_CST "
                                           "ORDER BY CST, CSTNEW, EMPRESA, ALIQUOTA");
         !r.eof(); r.proximo())
        l << r.texto(0) + ">" + r.texto(1) + "@" + r.texto(2) + (r.texto(3).isEmpty() ? "" : "%" + r.texto(3));
    return l;
}

// The form is created lazily and kept for the whole test, so the combos, the grid and their
// contents carry over from one helper call to the next.
struct RegraCst : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> m_form;

    RegraCst()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Rows left by another test would change the lists, the grid and the rights, so the tables
        // start empty each time.
        for (const char* t : {"REGRAS_CST", "EMPRESAS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // The rights test grants and refuses for this same operator number in MOD_OPER.
        core::sessao().NRO_OPERADOR = "1";
    }
    // The form goes first, while the temporary environment and the rest of the fixture still
    // exist.
    ~RegraCst() override { m_form.reset(); }

    // The form as the program makes it, opened as another form would open it.
    taxation::FrmRegraCst& form()
    {
        // The first call opens the form, and with it the lists and the grid are filled; a row
        // inserted in EMPRESAS or REGRAS_CST afterwards is not what these tests expect to see on
        // it.
        if (!m_form) {
            m_form.reset(core::criaFormulario("frmRegraCst", "Regra de Conversão de CST"));
            auto* f = dynamic_cast<taxation::FrmRegraCst*>(m_form.get());
            EXPECT_NE(f, nullptr) << "the real form, not a placeholder";
            f->abreSemPortao();
        }
        return *static_cast<taxation::FrmRegraCst*>(m_form.get());
    }
    QComboBox* combo(const char* nome) { return form().findChild<QComboBox*>(nome); }
    core::Grade* grade() { return form().findChild<core::Grade*>("GRID"); }
    QStringList itens(const char* nome)
    {
        QStringList l;
        for (int i = 0; i < combo(nome)->count(); ++i)
            l << combo(nome)->itemText(i);
        return l;
    }
    // Picks an entry that is in the list. A missing entry fails the assertion, which leaves only
    // this helper and not the calling test; texts outside the lists have to be set with
    // setEditText instead.
    void escolhe(const char* nome, const QString& item)
    {
        const int i = combo(nome)->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        combo(nome)->setCurrentIndex(i);
    }
    // The grid's data rows, "CST Nota|CST Venda|Empresa", and its last row.
    QStringList linhas()
    {
        // Row 0 holds the headings, so the list starts at grid row 1: position 0 here is row 1
        // there. The last element is the empty row "||".
        QStringList l;
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0) + "|" + grade()->TextMatrix(r, 1) + "|" + grade()->TextMatrix(r, 2);
        return l;
    }
    // Adds one rule and expects exactly one information dialog with the given text. An empty
    // argument leaves that combo as it is, so it means "no firm" only while the firm combo is
    // already empty. Refusals use another icon and are scripted in their own tests.
    void adiciona(const QString& cst, const QString& venda, const QString& empresa, const char* resposta)
    {
        // Opens the form before the script begins, even when all three texts are empty.
        form();
        if (!cst.isEmpty())
            escolhe("cmbCst", cst);
        if (!venda.isEmpty())
            escolhe("CMBCSTNEW", venda);
        if (!empresa.isEmpty())
            escolhe("cmbEmpresa", empresa);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, resposta, Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    // Takes a grid row, counted from 1 below the headings. Yes brings a second dialog that
    // confirms the deletion; after No the question is the only one.
    void excluiLinha(int linha, Button resposta = Button::Yes)
    {
        grade()->setRow(linha);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir essa regra ?", resposta);
        if (resposta == Button::Yes)
            roteiro.expect(Icon::Information, ATENCAO, "Regra excluida com sucesso", Button::Ok);
        form().GRID_DblClick();
        roteiro.verifyDone();
    }
};

TEST_F(RegraCst, TelaCodigosGradeEEmpresasPorNome)
{
    // The names run against the codes: by code ZETA would come first, by name ALFA does, so the
    // order expected below can only come from the name.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ZETA LTDA'), (2, 'ALFA ME')");
    EXPECT_EQ(form().windowTitle(), u"Regra de Conversão de CST"_qs);
    const QStringList codigos {"00",  "10",  "20",  "30",  "40",  "41",  "50",  "51",  "60",  "70", "90",
                               "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    EXPECT_EQ(itens("cmbCst"), codigos);
    EXPECT_EQ(itens("CMBCSTNEW"), codigos);
    EXPECT_EQ(itens("cmbEmpresa"), (QStringList {"2 - ALFA ME", "1 - ZETA LTDA"}));
    for (const char* c : {"cmbCst", "CMBCSTNEW", "cmbEmpresa"})
        EXPECT_EQ(combo(c)->currentText(), "") << c;
    EXPECT_EQ(linhas(), QStringList {"||"}) << "only the empty row";
    EXPECT_EQ(grade()->TextMatrix(0, 0) + "|" + grade()->TextMatrix(0, 1) + "|" + grade()->TextMatrix(0, 2),
              "CST Nota|CST Venda|Empresa");
    EXPECT_NEAR(grade()->ColWidth(2), 5945, 15);
    // Codes and firms come from the lists: typed characters are dropped.
    QTest::keyClicks(combo("cmbCst")->lineEdit(), "6x");
    EXPECT_EQ(combo("cmbCst")->currentText(), "");
}

// Enter moves from combo to combo and on to Add; Esc closes the form.
TEST_F(RegraCst, EnterAvancaEscFecha)
{
    // A widget reports focus only inside the active window, so the form is shown and activated
    // first, and the test stops here if that does not happen.
    form().show();
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    combo("cmbCst")->setFocus();
    QTest::keyClick(combo("cmbCst")->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(combo("CMBCSTNEW")->hasFocus());
    QTest::keyClick(combo("CMBCSTNEW")->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(combo("cmbEmpresa")->hasFocus());
    QTest::keyClick(combo("cmbEmpresa")->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
}

// A rule without firm: empty EMPRESA, an empty cell, found again by the
// check, deleted through that empty cell.
TEST_F(RegraCst, RegraSemEmpresaGravaListaAchaEExclui)
{
    // The firm is registered before the form opens, so that "7 - LOJA" is in the combo when the
    // third add picks it.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (7, 'LOJA')");
    adiciona("60", "500", "", "Regra inserida com sucesso");
    EXPECT_EQ(regras(), QStringList {"60>500@"});
    EXPECT_EQ(linhas(), (QStringList {"60|500|", "||"}));
    for (const char* c : {"cmbCst", "CMBCSTNEW", "cmbEmpresa"})
        EXPECT_EQ(combo(c)->currentText(), "") << c << " emptied after the add";

    // The second attempt has to find the rule although its firm is empty. It stores nothing, and
    // the combos are cleared as after a successful add.
    adiciona("60", "500", "", "Regra já inserida");
    EXPECT_EQ(regras(), QStringList {"60>500@"});
    EXPECT_EQ(combo("cmbCst")->currentText(), "");

    // The firm is part of what makes a rule distinct, so the same pair of codes is accepted for
    // firm 7. The table keeps the code "7" alone, while the grid shows code and name.
    adiciona("60", "500", "7 - LOJA", "Regra inserida com sucesso");
    EXPECT_EQ(regras(), (QStringList {"60>500@", "60>500@7"}));
    ASSERT_EQ(linhas().size(), 3);
    EXPECT_TRUE(linhas().contains("60|500|7 - LOJA"));

    // The list position plus 1 gives the grid row, because of the headings in row 0.
    excluiLinha(linhas().indexOf("60|500|") + 1);
    EXPECT_EQ(regras(), QStringList {"60>500@7"}) << "the firm's rule stays";
    EXPECT_EQ(linhas(), (QStringList {"60|500|7 - LOJA", "||"}));
}

// Listed by the numeric CST (00 before 101, 60 before 500), rules that differ
// only in the sale CST side by side.
TEST_F(RegraCst, ListaPorCstNumericoERegrasDeVendaDiferentesLadoALado)
{
    // Added out of order on purpose. As text, "101" and "500" would come before "60"; as numbers
    // the order is 0, 60, 60, 101, 500.
    adiciona("500", "60", "", "Regra inserida com sucesso");
    adiciona("60", "500", "", "Regra inserida com sucesso");
    adiciona("101", "00", "", "Regra inserida com sucesso");
    adiciona("60", "102", "", "Regra inserida com sucesso");
    adiciona("00", "00", "", "Regra inserida com sucesso");
    const QStringList l = linhas();
    // Five rules and the empty last row.
    ASSERT_EQ(l.size(), 6);
    QStringList cst;
    for (const QString& x : l)
        cst << x.section('|', 0, 0);
    EXPECT_EQ(cst, (QStringList {"00", "60", "60", "101", "500", ""}));
    // Only the neighbourhood of the two rules for 60 is checked, at positions 1 and 2; which of
    // them comes first is left open.
    EXPECT_EQ(l.mid(1, 2).join(' ').count("60|"), 2);
    EXPECT_EQ(regras().size(), 5);
}

// Without any firm registered every rule is a rule without firm.
TEST_F(RegraCst, SemEmpresasCadastradasTodaRegraSemEmpresa)
{
    EXPECT_TRUE(itens("cmbEmpresa").isEmpty());
    adiciona("10", "60", "", "Regra inserida com sucesso");
    adiciona("20", "60", "", "Regra inserida com sucesso");
    EXPECT_EQ(regras(), (QStringList {"10>60@", "20>60@"}));
}

// With both codes missing only the note's CST is reported; the sale CST gets its own message once
// the first is chosen.
TEST_F(RegraCst, CodigosFaltandoRecusadosNaOrdem)
{
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "CST da nota não selecionado, verifique", Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    escolhe("cmbCst", "60");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "CST de venda não selecionado, verifique", Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    EXPECT_TRUE(regras().isEmpty());
    EXPECT_EQ(combo("cmbCst")->currentText(), "60") << "kept after a refusal";
}

// Deleting goes by the row's three values whatever the rate; the empty last
// row and No do nothing.
TEST_F(RegraCst, ExclusaoPorTresValoresQualquerAliquota)
{
    // Three rows with the same pair of codes: two without firm that differ in the rate, and one
    // for firm 3, which is not in EMPRESAS.
    cx().executa("INSERT INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES "
                 "('60', '500', '', ''), ('60', '500', '12', ''), ('60', '500', '', '3')");
    form();
    EXPECT_EQ(linhas().size(), 4);
    {
        testsupport::ScriptedInteraction roteiro;
        grade()->setRow(grade()->Rows() - 1);
        form().GRID_DblClick();   // the empty row: no question
        roteiro.verifyDone();
    }
    excluiLinha(1, Button::No);
    EXPECT_EQ(regras().size(), 3);
    // Both rows without firm look alike in the grid, so either will do: deleting one removes the
    // two rates together and takes the count from 3 to 1.
    const int semEmpresa = linhas().indexOf("60|500|") + 1;
    ASSERT_GT(semEmpresa, 0);
    excluiLinha(semEmpresa);
    EXPECT_EQ(regras(), QStringList {"60>500@3"});
    EXPECT_EQ(linhas(), (QStringList {"60|500|3 - ", "||"})) << "a firm no longer registered: code alone";
}

// The same rule added on another workstation at the same moment: the key
// refuses this one, which says the rule is there; the program goes on.
TEST_F(RegraCst, MesmaRegraAoMesmoTempoEmOutroTerminal)
{
    // The form opens while the table is still empty, so the grid cannot show the rival rule before
    // the click.
    form();
    escolhe("cmbCst", "60");
    escolhe("CMBCSTNEW", "500");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "Regra já inserida", Button::Ok);
    testsupport::AoMesmoTempoQueOutroTerminal(
        "INSERT INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES ('60', '500', '', '')", {},
        [&] { form().cmdAdd_Click(); });
    roteiro.verifyDone();
    EXPECT_EQ(regras(), QStringList {"60>500@"});
    EXPECT_EQ(combo("cmbCst")->currentText(), "");
}

// A firm text that is not a code, and quotes in the combos: refused or
// stored as the check looked them up, never a failed statement.
TEST_F(RegraCst, EmpresaInvalidaEAspasNasCaixas)
{
    // setEditText puts in texts that neither the list nor the keyboard would let through.
    form();
    escolhe("cmbCst", "60");
    escolhe("CMBCSTNEW", "500");
    combo("cmbEmpresa")->setEditText("ABC - X");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Empresa invalida, verifique.", Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    // The leading digit does not help: the quote makes the firm invalid and is not stripped to
    // leave firm 1.
    combo("cmbEmpresa")->setEditText("1' - X");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Empresa invalida, verifique.", Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    EXPECT_TRUE(regras().isEmpty());
    // The refusals left the texts in the combos, so the firm is emptied by hand.
    combo("cmbEmpresa")->setEditText("");
    // Both kinds of quote are dropped before storing: 6'0 becomes 60 and 5"00 becomes 500, as the
    // final check shows.
    combo("cmbCst")->setEditText("6'0");
    combo("CMBCSTNEW")->setEditText("5\"00");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Regra inserida com sucesso", Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    // Cleaned the same way for the lookup, 60' meets the stored 60 and counts as a duplicate.
    combo("cmbCst")->setEditText("60'");
    combo("CMBCSTNEW")->setEditText("500");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Regra já inserida", Button::Ok);
        form().cmdAdd_Click();
        roteiro.verifyDone();
    }
    EXPECT_EQ(regras(), QStringList {"60>500@"});
}

// The rights: Add refused shows its caption between marks, disabled; the
// grid takes its own right.
TEST_F(RegraCst, DireitosDoAddEDaGrade)
{
    // The form itself is allowed with 'S'; the items below are tied to it by ID_MOD 1 and refused
    // with 'N'.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('REGRA DE CONVERSÃO DE CST', '1', 1, 'FRMREGRACST', 'S')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                 "VALUES ('1', 1, 'CMDADD', 'N', 'Add', 'CAPTION'), ('1', 1, 'GRID', 'N', '', 'CAPTION')");
    // form() opens without the access check, so this test creates the dialog itself and opens it
    // with abrePeloPortao.
    std::unique_ptr<QDialog> d(core::criaFormulario("frmRegraCst", "Regra de Conversão de CST"));
    auto* f = dynamic_cast<shell::FormularioProtegido*>(d.get());
    ASSERT_NE(f, nullptr);
    testsupport::ScriptedInteraction roteiro;
    ASSERT_TRUE(f->abrePeloPortao(false));
    roteiro.verifyDone();
    auto* add = d->findChild<QPushButton*>("cmdAdd");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->text(), "#Add#");
    EXPECT_FALSE(d->findChild<core::Grade*>("GRID")->isEnabled());
    // Opening the form must leave the item's rights row in place and add no second one.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE AUTORIZA = 'CMDADD'").campo(0).toInt(), 1);
}

} // namespace
