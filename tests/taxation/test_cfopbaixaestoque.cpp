/*
 * Tests the form that maintains the CFOPs held in CFOP_BAIXA_ESTOQUE, by filling its box and
 * calling its click handlers directly. The fixture connects the general connection to the test
 * database and empties the table; the form is created at its first use, so rows inserted before
 * that are already in the grid when it opens. The dialogs a handler should raise are scripted
 * beforehand, and the tests then compare the grid, the box and the table itself with what they
 * expect.
 */
#include "taxation/forms/frmcfopbaixaestoque.h"

#include "outroterminal.h"

#include "core/conexao.h"
#include "core/formularios.h"
#include "core/grade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QLabel>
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

// Reads the table rather than the grid, so what was saved is checked apart from what is shown. The
// sort makes the result independent of the order of adding: 7101 then 5102 comes back as 5102,
// 7101.
QStringList cfops()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT CFOPBAIXA_CFOP FROM CFOP_BAIXA_ESTOQUE ORDER BY 1"); !r.eof();
         r.proximo())
        l << r.texto(0);
    return l;
}

struct CfopBaixa : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> m_form;

    CfopBaixa()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM CFOP_BAIXA_ESTOQUE");
    }
    ~CfopBaixa() override { m_form.reset(); }

    // Opened by its name, as the NF-e form opens it.
    taxation::FrmCfopBaixaEstoque& form()
    {
        // Built once and kept, so later calls reach the same window. A test that wants rows in the
        // opening grid has to insert them before its first call here, or to a helper that comes
        // here.
        if (!m_form) {
            m_form.reset(core::criaFormulario("FRMCFOPBAIXAESTOQUE", "CFOP BAIXA ESTOQUE"));
            EXPECT_NE(dynamic_cast<taxation::FrmCfopBaixaEstoque*>(m_form.get()), nullptr) << "the real form";
        }
        return *static_cast<taxation::FrmCfopBaixaEstoque*>(m_form.get());
    }
    QLineEdit* caixa() { return form().findChild<QLineEdit*>("txtCFOP"); }
    core::Grade* grade() { return form().findChild<core::Grade*>("gridCfop"); }
    QStringList linhas()
    {
        // Row 0 is the heading, so data starts at 1. The empty last row is included and shows up
        // as "" at the end of the list.
        QStringList l;
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0);
        return l;
    }
    void adiciona(const QString& cfop, const char* mensagem = nullptr)
    {
        form();
        caixa()->setText(cfop);
        // The script must exist before the click, because the handler raises its message while it
        // runs. With a null mensagem nothing is scripted, and verifyDone has no dialog to wait
        // for.
        testsupport::ScriptedInteraction roteiro;
        if (mensagem)
            roteiro.expect(Icon::Information, ATENCAO, mensagem, Button::Ok);
        form().cmdADD_Click();
        roteiro.verifyDone();
    }
};

TEST_F(CfopBaixa, TelaEGradeEmTahoma20)
{
    EXPECT_EQ(form().windowTitle(), "CFOP BAIXA ESTOQUE");
    EXPECT_EQ(form().findChild<QPushButton*>("cmdADD")->text(), "Adicionar");
    EXPECT_EQ(form().findChild<QLabel*>("Label2")->text(), "CFOP para baixa de estoque na NFE");
    EXPECT_EQ(form().findChild<QLabel*>("Label1")->text(), "CFOP:");
    EXPECT_EQ(grade()->TextMatrix(0, 0), "CFOP");
    EXPECT_EQ(grade()->font().family(), "Tahoma");
    EXPECT_EQ(grade()->font().pointSize(), 20);
    EXPECT_NEAR(grade()->ColWidth(0), 2555, 15);
    // With an empty table the grid still has two rows: the heading and the empty line.
    EXPECT_EQ(grade()->Rows(), 2);
    // Typed key by key because a filter on keystrokes would not act on setText. The letter,
    // apostrophe, hyphen and dot are dropped, which leaves 5102.
    QTest::keyClicks(caixa(), "5a'1-0.2");
    EXPECT_EQ(caixa()->text(), "5102") << "digits only";
}

// The checks in order, with their texts; 7101 (export) goes in; 5102 twice.
TEST_F(CfopBaixa, VerificacoesNaOrdem)
{
    // The inputs get one check further each time: "" stops at the first, 510 has three digits and
    // stops at the length, 1102 has four but is no outgoing code.
    adiciona("", "CFOP não digitado, verifique.");
    adiciona("510", "CFOP deve ter 4 digitos, verifique.");
    EXPECT_EQ(caixa()->text(), "510");
    adiciona("1102", "CFOP digitado não é de saida, verifique.");
    adiciona("7101");
    EXPECT_EQ(caixa()->text(), "");
    adiciona("5102");
    EXPECT_EQ(cfops(), (QStringList {"5102", "7101"}));
    adiciona("5102", "CFOP já cadastrado.");
    EXPECT_EQ(caixa()->text(), "") << "emptied before the message";
    EXPECT_EQ(cfops(), (QStringList {"5102", "7101"}));
}

TEST_F(CfopBaixa, ListaCrescenteComALinhaVazia)
{
    adiciona("6102");
    adiciona("5101");
    EXPECT_EQ(linhas(), (QStringList {"5101", "6102", ""}));
}

TEST_F(CfopBaixa, ExclusaoLinhaVaziaNaoENaoMantem)
{
    cx().executa("INSERT INTO CFOP_BAIXA_ESTOQUE (CFOPBAIXA_CFOP) VALUES ('5101'), ('6102')");
    form();
    ASSERT_EQ(linhas(), (QStringList {"5101", "6102", ""}));
    testsupport::ScriptedInteraction roteiro;
    // Rows are 1 = 5101, 2 = 6102 and 3 = the empty line.
    grade()->setRow(3);
    form().gridCfop_DblClick();   // the empty last row: no question
    grade()->setRow(1);
    roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o CFOP selecionado ?", Button::No);
    form().gridCfop_DblClick();
    EXPECT_EQ(cfops(), (QStringList {"5101", "6102"}));
    roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o CFOP selecionado ?", Button::Yes);
    grade()->setRow(2);
    form().gridCfop_DblClick();
    roteiro.verifyDone();
    EXPECT_EQ(cfops(), QStringList {"5101"});
    EXPECT_EQ(linhas(), (QStringList {"5101", ""}));
}

TEST_F(CfopBaixa, MesmoCfopAoMesmoTempoEmOutroTerminal)
{
    // The form opens before the other terminal inserts 5102, so its grid cannot show the code yet.
    // The clash must still end in the ordinary duplicate message, with one row in the table.
    form();
    caixa()->setText("5102");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP já cadastrado.", Button::Ok);
    testsupport::AoMesmoTempoQueOutroTerminal("INSERT INTO CFOP_BAIXA_ESTOQUE (CFOPBAIXA_CFOP) VALUES ('5102')", {},
                                              [&] { form().cmdADD_Click(); });
    roteiro.verifyDone();
    EXPECT_EQ(cfops(), QStringList {"5102"});
    EXPECT_EQ(caixa()->text(), "");
}

} // namespace
