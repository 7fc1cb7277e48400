/*
 * Drives the CFOP form through its widgets and checks the effect on the CFOP_NOTA table, the grid
 * and the text box. The fixture links the program, connects the test database and empties the
 * table; the form is created at the first call to form(), so a row inserted earlier is already
 * there when it opens. Expected messages are scripted with ScriptedInteraction before the key
 * press or double click that should raise them.
 */
#include "taxation/forms/frmcadcfop.h"

#include "outroterminal.h"

#include "core/conexao.h"
#include "core/formularios.h"
#include "core/grade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("ATENÇÃO");

QStringList cfops()
{
    QStringList l;
    // Reads the table directly, not through the form. The ORDER BY gives the comparisons a fixed
    // order whatever the order of insertion.
    for (core::Registros r = cx().consulta("SELECT CFOP FROM CFOP_NOTA ORDER BY CFOP"); !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

struct CadCfop : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> m_form;

    CadCfop()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM CFOP_NOTA");
    }
    // Destroys the form in the destructor body, while amb still exists.
    ~CadCfop() override { m_form.reset(); }

    // Opened by its name, as the older note form opens it.
    taxation::FrmCadCfop& form()
    {
        // Later calls return the same form, so a test keeps its state between steps. caixa() and
        // grade() go through here too and may be what creates it.
        if (!m_form) {
            m_form.reset(core::criaFormulario("FRMCADCFOP", "CFOP"));
            EXPECT_NE(dynamic_cast<taxation::FrmCadCfop*>(m_form.get()), nullptr) << "the real form";
        }
        return *static_cast<taxation::FrmCadCfop*>(m_form.get());
    }
    QLineEdit* caixa() { return form().findChild<QLineEdit*>("txtcfop"); }
    core::Grade* grade() { return form().findChild<core::Grade*>("gridcfop"); }
    QStringList linhas()
    {
        QStringList l;
        // Row 0 is the heading, so codes start at row 1. The blank last row is included: an empty
        // table gives one empty string.
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0);
        return l;
    }
    void digitaEEnter(const QString& texto, const char* mensagem = nullptr)
    {
        // A refused code stays in the box, so it is cleared before the next one is typed.
        caixa()->clear();
        QTest::keyClicks(caixa(), texto);
        testsupport::ScriptedInteraction roteiro;
        // Without a mensagem nothing is scripted, which is how the tests state that the code
        // should be accepted silently.
        if (mensagem)
            roteiro.expect(Icon::Information, ATENCAO, mensagem, Button::Ok);
        QTest::keyClick(caixa(), Qt::Key_Return);
        roteiro.verifyDone();
    }
};

TEST_F(CadCfop, AdicionaUmaVezSegundaJaInserido)
{
    EXPECT_EQ(form().windowTitle(), "CFOP");
    EXPECT_EQ(grade()->TextMatrix(0, 0), "CFOP");
    EXPECT_EQ(linhas(), QStringList {""});
    digitaEEnter("5102");
    EXPECT_EQ(cfops(), QStringList {"5102"});
    EXPECT_EQ(linhas(), (QStringList {"5102", ""}));
    EXPECT_EQ(caixa()->text(), "") << "emptied after the add";
    digitaEEnter("5102", "CFOP JÁ INSERIDO");
    EXPECT_EQ(cfops(), QStringList {"5102"});
    EXPECT_EQ(caixa()->text(), "");
    digitaEEnter("6102");
    EXPECT_EQ(cfops(), (QStringList {"5102", "6102"}));
    // Two codes and the blank row; the refused repeat of 5102 added no line.
    EXPECT_EQ(linhas().size(), 3);
}

// Only four digits go in: an empty box and other lengths are refused (no
// note's CFOP could ever match them); letters and quotes are never typed.
TEST_F(CadCfop, SoQuatroDigitosEntram)
{
    form();
    digitaEEnter("", "CFOP não digitado, verifique.");
    digitaEEnter("510", "CFOP deve ter 4 digitos, verifique.");
    EXPECT_EQ(caixa()->text(), "510") << "kept for the operator to correct";
    EXPECT_TRUE(cfops().isEmpty());
    caixa()->clear();
    // Sent as key presses, so the box can filter each one: the quotes and the letter are dropped
    // and 5, 1, 0, 2 remain, a full code that Return then accepts.
    QTest::keyClicks(caixa(), "5'1a02\"");
    EXPECT_EQ(caixa()->text(), "5102");
    QTest::keyClick(caixa(), Qt::Key_Return);
    EXPECT_EQ(cfops(), QStringList {"5102"});
}

TEST_F(CadCfop, ExcluirOUnicoDeixaALinhaVazia)
{
    // Inserted before form() is called, so the grid must load it on opening: row 1 holds 5102 and
    // row 2 is blank.
    cx().executa("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102')");
    form();
    ASSERT_EQ(linhas(), (QStringList {"5102", ""}));
    {
        testsupport::ScriptedInteraction roteiro;
        grade()->setRow(2);
        form().gridcfop_DblClick();   // the empty row: nothing
        grade()->setRow(1);
        roteiro.expect(Icon::Question, ATENCAO, "DESEJA EXCLUIR ?", Button::No);
        form().gridcfop_DblClick();
        roteiro.verifyDone();
    }
    EXPECT_EQ(cfops(), QStringList {"5102"});
    // Row 1 is still current after the No answer, so the second double click asks about the same
    // code.
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, "DESEJA EXCLUIR ?", Button::Yes);
    form().gridcfop_DblClick();
    roteiro.verifyDone();
    EXPECT_TRUE(cfops().isEmpty());
    EXPECT_EQ(linhas(), QStringList {""});
    // The heading and the blank row remain.
    EXPECT_EQ(grade()->Rows(), 2);
}

TEST_F(CadCfop, MesmoCfopAoMesmoTempoEmOutroTerminal)
{
    form();
    QTest::keyClicks(caixa(), "5102");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP JÁ INSERIDO", Button::Ok);
    // The other terminal's INSERT competes with this Return for the same code. The form must
    // answer with the ordinary duplicate message, leaving one row in the table.
    testsupport::AoMesmoTempoQueOutroTerminal("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102')", {},
                                              [&] { QTest::keyClick(caixa(), Qt::Key_Return); });
    roteiro.verifyDone();
    EXPECT_EQ(cfops(), QStringList {"5102"});
    // The grid must show the code even though it was the other terminal that stored it.
    EXPECT_EQ(linhas(), (QStringList {"5102", ""}));
}

} // namespace
