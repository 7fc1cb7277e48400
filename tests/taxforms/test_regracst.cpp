/*
 * Drives the CST conversion rule form through its own controls and checks the result both in the
 * grid and in REGRAS_CST. The fixture connects to the test schema and empties the tables involved,
 * so a test puts in its own firms and rules before opening the form where it needs them. naTela
 * then grants the rights, opens the form from the menu and runs the test's steps while it is
 * shown. The helpers for combos, grid and buttons work through the form pointer naTela sets, so
 * they belong inside those steps. Expected message boxes are scripted before the click that raises
 * them.
 */
#include "taxforms/frmregracst.h"

#include "support/outroterminal.h"
#include "support/pelomenu.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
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

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");

// Every stored rule as "CST>CSTNEW@EMPRESA", in key order.
QStringList regras()
{
    QStringList l;
    // A rate is appended after a percent sign only when it is stored: CST 60, CSTNEW 500, firm 7
    // gives "60>500@7", and with rate 12 "60>500@7%12". Tests that expect no suffix therefore also
    // check that the form stored no rate. Ordering by all four columns keeps list comparisons
    // independent of insertion order.
    for (core::Registros r = cx().consulta("SELECT CST, CSTNEW, EMPRESA, ALIQUOTA FROM REGRAS_CST "
                                           "ORDER BY CST, CSTNEW, EMPRESA, ALIQUOTA");
         !r.eof(); r.proximo())
        l << r.texto(0) + ">" + r.texto(1) + "@" + r.texto(2) + (r.texto(3).isEmpty() ? "" : "%" + r.texto(3));
    return l;
}

// Shared ground for the form's tests. Reading the grid and working the combos go through m_form,
// while regras() reads the database directly, so a test can tell a display error from a storage
// error.
struct RegraCst : testing::Test {
    // A member, so it is set up before the constructor body wires the program and connects.
    testsupport::AmbienteTemporario amb;
    // Set only while naTela runs its steps and null otherwise; form() dereferences it without a
    // check.
    taxation::FrmRegraCst* m_form = nullptr;

    RegraCst()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The rights tables are emptied too, so grants left by another test can neither open the
        // form nor upset the count of CMDADD rows in the last test.
        for (const char* t : {"REGRAS_CST", "EMPRESAS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        core::sessao().NRO_OPERADOR = "1";
    }

    // The form opened from its menu entry through the rights gate, for an
    // operator granted it and its controls (or the rights given); acoes work it
    // while it is shown.
    void naTela(const std::function<void()>& acoes,
                std::initializer_list<testsupport::Direito> direitos = {{"CMDADD", "S", "Add"}, {"GRID", "S"}})
    {
        // The rights must be stored before the menu entry is used, since the form is opened
        // through them.
        testsupport::concedeFormulario("FRMREGRACST", QStringLiteral("REGRA DE CONVERSÃO DE CST"), direitos);
        // The steps run inside this call. The pointer is cleared as soon as they return, so a
        // helper used later meets null instead of a form that may be gone.
        const bool aberta = testsupport::abrePeloMenu<taxation::FrmRegraCst>("MNUCST", "frmRegraCst",
                                                                            [&](taxation::FrmRegraCst& f) {
                                                                                m_form = &f;
                                                                                acoes();
                                                                                m_form = nullptr;
                                                                            });
        // Without this check a form that never opened would skip all the steps and the test would
        // pass with nothing verified.
        EXPECT_TRUE(aberta);
    }
    taxation::FrmRegraCst& form() { return *m_form; }
    QComboBox* combo(const char* nome) { return form().findChild<QComboBox*>(nome); }
    core::Grade* grade() { return form().findChild<core::Grade*>("GRID"); }
    QStringList itens(const char* nome)
    {
        QStringList l;
        for (int i = 0; i < combo(nome)->count(); ++i)
            l << combo(nome)->itemText(i);
        return l;
    }
    void escolhe(const char* nome, const QString& item)
    {
        const int i = combo(nome)->findText(item);
        // findText gives -1 for a missing item. The assertion leaves only this helper: the test is
        // marked failed, but the caller goes on with the combo unchanged.
        ASSERT_GE(i, 0) << item.toStdString();
        combo(nome)->setCurrentIndex(i);
    }
    // The grid's data rows, "CST Nota|CST Venda|Empresa", and its last row.
    QStringList linhas()
    {
        QStringList l;
        // Row 0 holds the headings, so entry i of the list is grid row i + 1. Callers add 1 when
        // they turn an index into a row to double-click.
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0) + "|" + grade()->TextMatrix(r, 1) + "|" + grade()->TextMatrix(r, 2);
        return l;
    }
    void add() { testsupport::clica(form(), "cmdAdd"); }
    // An empty argument leaves that combo as it is instead of clearing it. Consecutive calls rely
    // on the form emptying the combos after an add, whether the rule was inserted or already
    // there.
    void adiciona(const QString& cst, const QString& venda, const QString& empresa, const char* resposta)
    {
        if (!cst.isEmpty())
            escolhe("cmbCst", cst);
        if (!venda.isEmpty())
            escolhe("CMBCSTNEW", venda);
        if (!empresa.isEmpty())
            escolhe("cmbEmpresa", empresa);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, resposta, Button::Ok);
        add();
        roteiro.verifyDone();
    }
    void excluiLinha(int linha, Button resposta = Button::Yes)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir essa regra ?", resposta, Button::No);
        // Only Yes leads to a second message. With No the script ends after the question, so a
        // deletion announced anyway would not match it.
        if (resposta == Button::Yes)
            roteiro.expect(Icon::Information, ATENCAO, "Regra excluida com sucesso", Button::Ok);
        testsupport::duploClique(*grade(), linha);
        roteiro.verifyDone();
    }
};

TEST_F(RegraCst, TelaCodigosGradeEEmpresasPorNome)
{
    // The codes run against the names on purpose: ALFA ME has code 2 and must still come before
    // ZETA LTDA with code 1.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ZETA LTDA'), (2, 'ALFA ME')");
    naTela([&] {
        EXPECT_EQ(form().windowTitle(), u"Regra de Conversão de CST"_qs);
        const QStringList codigos {"00",  "10",  "20",  "30",  "40",  "41",  "50",  "51",  "60",  "70", "90",
                                   "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
        EXPECT_EQ(itens("cmbCst"), codigos);
        EXPECT_EQ(itens("CMBCSTNEW"), codigos);
        EXPECT_EQ(itens("cmbEmpresa"), (QStringList {"2 - ALFA ME", "1 - ZETA LTDA"}));
        for (const char* c : {"cmbCst", "CMBCSTNEW", "cmbEmpresa"})
            EXPECT_EQ(combo(c)->currentText(), "") << c;
        // Three empty cells joined by two bars give "||", the one data row of an empty list.
        EXPECT_EQ(linhas(), QStringList {"||"}) << "only the empty row";
        EXPECT_EQ(grade()->TextMatrix(0, 0) + "|" + grade()->TextMatrix(0, 1) + "|" + grade()->TextMatrix(0, 2),
                  "CST Nota|CST Venda|Empresa");
        EXPECT_NEAR(grade()->ColWidth(2), 5945, 15);
        auto* add = form().findChild<QPushButton*>("cmdAdd");
        EXPECT_TRUE(add->isEnabled());
        EXPECT_EQ(add->text(), "Add");
        // Codes and firms come from the lists: typed characters are dropped.
        QTest::keyClicks(combo("cmbCst")->lineEdit(), "6x");
        EXPECT_EQ(combo("cmbCst")->currentText(), "");
    });
}

// Enter moves from combo to combo and on to Add; Esc closes the form.
TEST_F(RegraCst, EnterAvancaEscFecha)
{
    naTela([&] {
        combo("cmbCst")->setFocus();
        QTest::keyClick(combo("cmbCst")->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(combo("CMBCSTNEW")->hasFocus());
        QTest::keyClick(combo("CMBCSTNEW")->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(combo("cmbEmpresa")->hasFocus());
        QTest::keyClick(combo("cmbEmpresa")->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form().findChild<QPushButton*>("cmdAdd"));
        // The key goes straight to the combo's edit field, although the focus has already moved on
        // to the button.
        QTest::keyClick(combo("cmbEmpresa")->lineEdit(), Qt::Key_Escape);
        EXPECT_FALSE(form().isVisible());
    });
}

// A rule without firm: empty EMPRESA, an empty cell, found again by the
// check, deleted through that empty cell.
TEST_F(RegraCst, RegraSemEmpresaGravaListaAchaEExclui)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (7, 'LOJA')");
    naTela([&] {
        adiciona("60", "500", "", "Regra inserida com sucesso");
        EXPECT_EQ(regras(), QStringList {"60>500@"});
        EXPECT_EQ(linhas(), (QStringList {"60|500|", "||"}));
        for (const char* c : {"cmbCst", "CMBCSTNEW", "cmbEmpresa"})
            EXPECT_EQ(combo(c)->currentText(), "") << c << " emptied after the add";
        EXPECT_TRUE(combo("cmbCst")->hasFocus());

        adiciona("60", "500", "", "Regra já inserida");
        EXPECT_EQ(regras(), QStringList {"60>500@"});
        EXPECT_EQ(combo("cmbCst")->currentText(), "");

        adiciona("60", "500", "7 - LOJA", "Regra inserida com sucesso");
        EXPECT_EQ(regras(), (QStringList {"60>500@", "60>500@7"}));
        // Three rows are the two rules and the empty last one. A failed assertion here leaves only
        // the lambda, so naTela still clears its pointer.
        ASSERT_EQ(linhas().size(), 3);
        EXPECT_TRUE(linhas().contains("60|500|7 - LOJA"));

        // indexOf compares whole entries, so "60|500|" does not match "60|500|7 - LOJA" and the
        // row picked is the one without firm.
        excluiLinha(linhas().indexOf("60|500|") + 1);
        EXPECT_EQ(regras(), QStringList {"60>500@7"}) << "the firm's rule stays";
        EXPECT_EQ(linhas(), (QStringList {"60|500|7 - LOJA", "||"}));
    });
}

// Listed by the numeric CST (00 before 101, 60 before 500), rules that differ
// only in the sale CST side by side.
TEST_F(RegraCst, ListaPorCstNumericoERegrasDeVendaDiferentesLadoALado)
{
    naTela([&] {
        adiciona("500", "60", "", "Regra inserida com sucesso");
        adiciona("60", "500", "", "Regra inserida com sucesso");
        adiciona("101", "00", "", "Regra inserida com sucesso");
        adiciona("60", "102", "", "Regra inserida com sucesso");
        adiciona("00", "00", "", "Regra inserida com sucesso");
        const QStringList l = linhas();
        ASSERT_EQ(l.size(), 6);
        QStringList cst;
        for (const QString& x : l)
            cst << x.section('|', 0, 0);
        // Compared as text the order would be 00, 101, 500, 60, 60; by number both 60s come before
        // 101. The empty last entry is the grid's blank row.
        EXPECT_EQ(cst, (QStringList {"00", "60", "60", "101", "500", ""}));
        // Entries 1 and 2 are the two rules for 60. Counting them leaves open which of the sale
        // codes 500 and 102 comes first.
        EXPECT_EQ(l.mid(1, 2).join(' ').count("60|"), 2);
        EXPECT_EQ(regras().size(), 5);
    });
}

// Without any firm registered every rule is a rule without firm.
TEST_F(RegraCst, SemEmpresasCadastradasTodaRegraSemEmpresa)
{
    naTela([&] {
        EXPECT_TRUE(itens("cmbEmpresa").isEmpty());
        adiciona("10", "60", "", "Regra inserida com sucesso");
        adiciona("20", "60", "", "Regra inserida com sucesso");
        EXPECT_EQ(regras(), (QStringList {"10>60@", "20>60@"}));
    });
}

// Both codes missing: only the note's CST is named; once it is chosen, the
// sale CST. The focus goes to the box named.
TEST_F(RegraCst, CodigosFaltandoRecusadosNaOrdem)
{
    naTela([&] {
        {
            // The block ends this script before the next one starts, so each refusal is matched
            // against its own message.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "CST da nota não selecionado, verifique", Button::Ok);
            add();
            roteiro.verifyDone();
        }
        EXPECT_TRUE(combo("cmbCst")->hasFocus());
        escolhe("cmbCst", "60");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "CST de venda não selecionado, verifique", Button::Ok);
            add();
            roteiro.verifyDone();
        }
        EXPECT_TRUE(combo("CMBCSTNEW")->hasFocus());
        EXPECT_TRUE(regras().isEmpty());
        EXPECT_EQ(combo("cmbCst")->currentText(), "60") << "kept after a refusal";
    });
}

// Deleting goes by the row's three values whatever the rate; the empty last
// row and No do nothing.
TEST_F(RegraCst, ExclusaoPorTresValoresQualquerAliquota)
{
    // Two rules without firm differ only in the rate, which the grid does not show, and the third
    // differs by firm. Deleting one of the first two must take both.
    cx().executa("INSERT INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES "
                 "('60', '500', '', ''), ('60', '500', '12', ''), ('60', '500', '', '3')");
    naTela([&] {
        // The three rules plus the empty row.
        EXPECT_EQ(linhas().size(), 4);
        {
            // Nothing is expected, so the double click must raise no message at all.
            testsupport::ScriptedInteraction roteiro;
            testsupport::duploClique(*grade(), grade()->Rows() - 1);   // the empty row: no question
            roteiro.verifyDone();
        }
        excluiLinha(1, Button::No);
        EXPECT_EQ(regras().size(), 3);
        const int semEmpresa = linhas().indexOf("60|500|") + 1;
        // A row not found gives -1 + 1 = 0, the heading row; the test stops before double-clicking
        // that.
        ASSERT_GT(semEmpresa, 0);
        excluiLinha(semEmpresa);
        EXPECT_EQ(regras(), QStringList {"60>500@3"});
        // EMPRESAS is empty here, so firm 3 has no name and the cell keeps the code and the
        // separator, "3 - ".
        EXPECT_EQ(linhas(), (QStringList {"60|500|3 - ", "||"})) << "a firm no longer registered: code alone";
    });
}

// The same rule added on another workstation at the same moment: the key
// refuses this one, which says the rule is there; the program goes on.
TEST_F(RegraCst, MesmaRegraAoMesmoTempoEmOutroTerminal)
{
    naTela([&] {
        escolhe("cmbCst", "60");
        escolhe("CMBCSTNEW", "500");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Regra já inserida", Button::Ok);
        // The other workstation's insert is handed over with the click, so that both fall
        // together. One rule is left at the end, and the form clears its combos as it does for any
        // rule already there.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "INSERT INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES ('60', '500', '', '')", {}, [&] { add(); });
        roteiro.verifyDone();
        EXPECT_EQ(regras(), QStringList {"60>500@"});
        EXPECT_EQ(combo("cmbCst")->currentText(), "");
    });
}

// A firm text that is not a code, and quotes pasted into the combos: refused or
// stored as the check looked them up, never a failed statement.
TEST_F(RegraCst, EmpresaInvalidaEAspasNasCaixas)
{
    naTela([&] {
        escolhe("cmbCst", "60");
        escolhe("CMBCSTNEW", "500");
        for (const char* empresa : {"ABC - X", "1' - X"}) {
            SCOPED_TRACE(empresa);
            // setEditText puts the text in directly, past the filter that drops typed characters.
            // The firm "1'" is refused outright, whereas quotes in the CST boxes below are only
            // removed.
            combo("cmbEmpresa")->setEditText(empresa);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Empresa invalida, verifique.", Button::Ok);
            add();
            roteiro.verifyDone();
        }
        EXPECT_TRUE(regras().isEmpty());
        combo("cmbEmpresa")->setEditText("");
        // Without the quotes these are 60 and 500, and the rule is stored that way.
        combo("cmbCst")->setEditText("6'0");
        combo("CMBCSTNEW")->setEditText("5\"00");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Information, ATENCAO, "Regra inserida com sucesso", Button::Ok);
            add();
            roteiro.verifyDone();
        }
        // "60'" also comes down to 60, so the check finds the rule just stored and no second one
        // is written.
        combo("cmbCst")->setEditText("60'");
        combo("CMBCSTNEW")->setEditText("500");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Information, ATENCAO, "Regra já inserida", Button::Ok);
            add();
            roteiro.verifyDone();
        }
        EXPECT_EQ(regras(), QStringList {"60>500@"});
    });
}

// The rights: Add refused shows its caption between marks and does nothing
// when pressed; the grid takes its own right, so no double click deletes.
TEST_F(RegraCst, DireitosDoAddEDaGrade)
{
    // Gives the double click a real rule in row 1; on the empty row nothing would happen even with
    // the right granted.
    cx().executa("INSERT INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES ('60', '500', '', '')");
    naTela(
        [&] {
            auto* add = form().findChild<QPushButton*>("cmdAdd");
            EXPECT_FALSE(add->isEnabled());
            EXPECT_EQ(add->text(), "#Add#");
            EXPECT_FALSE(grade()->isEnabled());
            // Both codes are filled in, so a missing code cannot be the reason that nothing is
            // added.
            escolhe("cmbCst", "10");
            escolhe("CMBCSTNEW", "60");
            testsupport::ScriptedInteraction roteiro;
            testsupport::clica(form(), "cmdAdd");
            testsupport::duploClique(*grade(), 1);
            roteiro.verifyDone();
            EXPECT_EQ(regras(), QStringList {"60>500@"});
        },
        {{"CMDADD", "N", "Add"}, {"GRID", "N"}});
    // The table started empty and the grant wrote one CMDADD row; opening the form must not have
    // added another.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE AUTORIZA = 'CMDADD'").campo(0).toInt(), 1);
}

} // namespace
