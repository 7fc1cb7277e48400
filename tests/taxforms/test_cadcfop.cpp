/*
 * Works the small CFOP register window through its own widgets and checks both what it shows and
 * what it leaves in CFOP_NOTA. The fixture wires the program, connects to the test database and
 * empties the table; naTela then opens the window and runs the test's steps while it is up. The
 * widget helpers depend on that open window. Message boxes are scripted before the key or double
 * click that raises them and verified afterwards.
 */
#include "taxforms/frmcadcfop.h"

#include "support/outroterminal.h"
#include "support/pelomenu.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;

namespace {

// A function rather than a stored reference, so the connection is fetched at the time of use,
// after the fixture has connected it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("ATENÇÃO");

// Reads the table and not the grid, so a test can tell a stored code from one that is merely
// shown.
QStringList cfops()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT CFOP FROM CFOP_NOTA ORDER BY CFOP"); !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

struct CadCfop : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Borrowed, not owned: naTela sets it while the window is open and clears it afterwards, so
    // form() and the helpers built on it may be called only from inside acoes.
    taxation::FrmCadCfop* m_form = nullptr;

    CadCfop()
    {
        // The order matters: the DELETE needs the schema and the connection made on the line
        // before it.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM CFOP_NOTA");
    }

    // Opened by its name, modally, as the older note form opens it; acoes work
    // it while it is shown.
    void naTela(const std::function<void()>& acoes)
    {
        const bool aberta = testsupport::abrePeloRegistro<taxation::FrmCadCfop>("FRMCADCFOP", "CFOP",
                                                                               [&](taxation::FrmCadCfop& f) {
                                                                                   m_form = &f;
                                                                                   acoes();
                                                                                   m_form = nullptr;
                                                                               });
        // The checks live inside acoes, so a window that never opened would otherwise let the test
        // pass without checking anything.
        EXPECT_TRUE(aberta);
    }
    taxation::FrmCadCfop& form() { return *m_form; }
    QLineEdit* caixa() { return form().findChild<QLineEdit*>("txtcfop"); }
    core::Grade* grade() { return form().findChild<core::Grade*>("gridcfop"); }
    // Row 0 is the heading and is skipped. The empty last row is kept, so an empty table gives one
    // empty text and a single code gives {"5102", ""}.
    QStringList linhas()
    {
        QStringList l;
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0);
        return l;
    }
    void digitaEEnter(const QString& texto, const char* mensagem = nullptr)
    {
        caixa()->clear();
        QTest::keyClicks(caixa(), texto);
        // The answer has to be in place before the key, because the box comes up while keyClick is
        // still running. Without mensagem nothing is scripted, so no box is expected.
        testsupport::ScriptedInteraction roteiro;
        if (mensagem)
            roteiro.expect(Icon::Information, ATENCAO, mensagem, Button::Ok);
        QTest::keyClick(caixa(), Qt::Key_Return);
        roteiro.verifyDone();
    }
    // Only for rows that hold a code: the empty last row raises no question, and the one scripted
    // here would stay unused.
    void exclui(int linha, Button resposta)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "DESEJA EXCLUIR ?", resposta, Button::No);
        testsupport::duploClique(*grade(), linha);
        roteiro.verifyDone();
    }
};

TEST_F(CadCfop, AdicionaUmaVezSegundaJaInserido)
{
    naTela([&] {
        EXPECT_EQ(form().windowTitle(), "CFOP");
        EXPECT_EQ(grade()->TextMatrix(0, 0), "CFOP");
        EXPECT_EQ(linhas(), QStringList {""});
        digitaEEnter("5102");
        EXPECT_EQ(cfops(), QStringList {"5102"});
        EXPECT_EQ(linhas(), (QStringList {"5102", ""}));
        EXPECT_EQ(caixa()->text(), "") << "emptied after the add";
        EXPECT_EQ(QApplication::focusWidget(), caixa());
        digitaEEnter("5102", "CFOP JÁ INSERIDO");
        EXPECT_EQ(cfops(), QStringList {"5102"});
        EXPECT_EQ(caixa()->text(), "");
        digitaEEnter("6102");
        EXPECT_EQ(cfops(), (QStringList {"5102", "6102"}));
        // Two codes and the empty row.
        EXPECT_EQ(linhas().size(), 3);
    });
}

// Only four digits go in: an empty box and other lengths are refused (no
// note's CFOP could ever match them); letters and quotes are never typed.
TEST_F(CadCfop, SoQuatroDigitosEntram)
{
    naTela([&] {
        digitaEEnter("", "CFOP não digitado, verifique.");
        digitaEEnter("510", "CFOP deve ter 4 digitos, verifique.");
        EXPECT_EQ(caixa()->text(), "510") << "kept for the operator to correct";
        EXPECT_TRUE(cfops().isEmpty());
        // The refused 510 is still in the box, so it must go before the next typing.
        caixa()->clear();
        QTest::keyClicks(caixa(), "5'1a02\"");
        EXPECT_EQ(caixa()->text(), "5102");
        QTest::keyClick(caixa(), Qt::Key_Return);
        EXPECT_EQ(cfops(), QStringList {"5102"});
    });
}

TEST_F(CadCfop, ExcluirOUnicoDeixaALinhaVaziaEscFecha)
{
    cx().executa("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102')");
    naTela([&] {
        // Fatal, because the row numbers below rely on this layout. It leaves only the lambda, so
        // naTela still clears m_form.
        ASSERT_EQ(linhas(), (QStringList {"5102", ""}));
        {
            testsupport::ScriptedInteraction roteiro;
            testsupport::duploClique(*grade(), 2);   // the empty row: nothing
            roteiro.verifyDone();
        }
        exclui(1, Button::No);
        EXPECT_EQ(cfops(), QStringList {"5102"});
        exclui(1, Button::Yes);
        EXPECT_TRUE(cfops().isEmpty());
        EXPECT_EQ(linhas(), QStringList {""});
        // The heading and the empty row.
        EXPECT_EQ(grade()->Rows(), 2);
        QTest::keyClick(caixa(), Qt::Key_Escape);
        EXPECT_FALSE(form().isVisible());
    });
}

TEST_F(CadCfop, MesmoCfopAoMesmoTempoEmOutroTerminal)
{
    naTela([&] {
        // Typed beforehand, so only the Return competes with the other terminal's insert. The
        // clash must give the same message as an ordinary repeat, and the grid must then show the
        // row that the other terminal wrote.
        QTest::keyClicks(caixa(), "5102");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "CFOP JÁ INSERIDO", Button::Ok);
        testsupport::AoMesmoTempoQueOutroTerminal("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102')", {},
                                                  [&] { QTest::keyClick(caixa(), Qt::Key_Return); });
        roteiro.verifyDone();
        EXPECT_EQ(cfops(), QStringList {"5102"});
        EXPECT_EQ(linhas(), (QStringList {"5102", ""}));
    });
}

} // namespace
