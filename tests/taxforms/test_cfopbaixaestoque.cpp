/*
 * Works the window that keeps the outgoing CFOPs of CFOP_BAIXA_ESTOQUE, by typing in its box,
 * clicking its add button and double-clicking its grid. The fixture empties the table first, and
 * naTela opens the window and runs each test's steps while it is shown. Results are read twice,
 * from the grid through linhas and from the table through cfops. A scripted set of answers covers
 * each message box and must be queued before the action that raises it.
 */
#include "taxforms/frmcfopbaixaestoque.h"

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
#include <QLabel>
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

// Mixed case, unlike the capitals that the CFOP register window puts in its titles.
const QString ATENCAO = QStringLiteral("Atenção");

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
    // Valid only while naTela is running acoes; null before and after, so the helpers below cannot
    // be used outside it.
    taxation::FrmCfopBaixaEstoque* m_form = nullptr;

    CfopBaixa()
    {
        // Program wiring and connection come before the DELETE, which needs both the schema and an
        // open connection.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM CFOP_BAIXA_ESTOQUE");
    }

    // Opened by its name, modally, as the NF-e form opens it; acoes work it
    // while it is shown.
    void naTela(const std::function<void()>& acoes)
    {
        const bool aberta = testsupport::abrePeloRegistro<taxation::FrmCfopBaixaEstoque>(
            "FRMCFOPBAIXAESTOQUE", "CFOP BAIXA ESTOQUE", [&](taxation::FrmCfopBaixaEstoque& f) {
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        // Without this, a window that failed to open would skip all the checks inside acoes
        // unnoticed.
        EXPECT_TRUE(aberta);
    }
    taxation::FrmCfopBaixaEstoque& form() { return *m_form; }
    QLineEdit* caixa() { return form().findChild<QLineEdit*>("txtCFOP"); }
    core::Grade* grade() { return form().findChild<core::Grade*>("gridCfop"); }
    // Leaves out the heading in row 0 but keeps the empty last row, which the expected lists
    // therefore end with.
    QStringList linhas()
    {
        QStringList l;
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0);
        return l;
    }
    // Sends keys rather than calling setText, which would bypass the box's filter on typed
    // characters. It is apart from adiciona so that a test can type first and click later.
    void digita(const QString& cfop)
    {
        caixa()->clear();
        QTest::keyClicks(caixa(), cfop);
    }
    // Adds through the button. Focus must be back in the box afterwards whether the code was
    // accepted or refused, so the operator can go on typing.
    void adiciona(const QString& cfop, const char* mensagem = nullptr)
    {
        digita(cfop);
        testsupport::ScriptedInteraction roteiro;
        if (mensagem)
            roteiro.expect(Icon::Information, ATENCAO, mensagem, Button::Ok);
        testsupport::clica(form(), "cmdADD");
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), caixa());
    }
    // linha counts from 1, below the heading, and must hold a code, since the empty row asks
    // nothing.
    void exclui(int linha, Button resposta)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o CFOP selecionado ?", resposta, Button::No);
        testsupport::duploClique(*grade(), linha);
        roteiro.verifyDone();
    }
};

TEST_F(CfopBaixa, TelaEGradeEmTahoma20)
{
    naTela([&] {
        EXPECT_EQ(form().windowTitle(), "CFOP BAIXA ESTOQUE");
        EXPECT_EQ(form().findChild<QPushButton*>("cmdADD")->text(), "Adicionar");
        EXPECT_EQ(form().findChild<QLabel*>("Label2")->text(), "CFOP para baixa de estoque na NFE");
        EXPECT_EQ(form().findChild<QLabel*>("Label1")->text(), "CFOP:");
        EXPECT_EQ(grade()->TextMatrix(0, 0), "CFOP");
        EXPECT_EQ(grade()->font().family(), "Tahoma");
        EXPECT_EQ(grade()->font().pointSize(), 20);
        EXPECT_NEAR(grade()->ColWidth(0), 2555, 15);
        EXPECT_EQ(grade()->Rows(), 2);
        // The letter, quote, hyphen and point are dropped, which leaves 5, 1, 0 and 2.
        QTest::keyClicks(caixa(), "5a'1-0.2");
        EXPECT_EQ(caixa()->text(), "5102") << "digits only";
        QTest::keyClick(caixa(), Qt::Key_Escape);
        EXPECT_FALSE(form().isVisible());
    });
}

// The checks in order, with their texts: a CFOP failing two of them is told
// only the first; 7101 (export) goes in; 5102 twice.
TEST_F(CfopBaixa, VerificacoesNaOrdem)
{
    naTela([&] {
        adiciona("", "CFOP não digitado, verifique.");
        // 110 is both too short and not outgoing, so getting the length message shows that length
        // is checked first. 1102 has four digits, passes that check and is stopped by the next
        // one.
        adiciona("110", "CFOP deve ter 4 digitos, verifique.");
        adiciona("510", "CFOP deve ter 4 digitos, verifique.");
        // A code of the wrong length stays for correction, while a repeated one is cleared from
        // the box.
        EXPECT_EQ(caixa()->text(), "510");
        adiciona("1102", "CFOP digitado não é de saida, verifique.");
        adiciona("7101");
        EXPECT_EQ(caixa()->text(), "");
        adiciona("5102");
        EXPECT_EQ(cfops(), (QStringList {"5102", "7101"}));
        adiciona("5102", "CFOP já cadastrado.");
        EXPECT_EQ(caixa()->text(), "") << "emptied before the message";
        EXPECT_EQ(cfops(), (QStringList {"5102", "7101"}));
    });
}

TEST_F(CfopBaixa, ListaCrescenteComALinhaVazia)
{
    naTela([&] {
        // Added in descending order, so the ascending list below cannot come from the order of
        // insertion.
        adiciona("6102");
        adiciona("5101");
        EXPECT_EQ(linhas(), (QStringList {"5101", "6102", ""}));
    });
}

TEST_F(CfopBaixa, ExclusaoLinhaVaziaNaoENaoMantem)
{
    cx().executa("INSERT INTO CFOP_BAIXA_ESTOQUE (CFOPBAIXA_CFOP) VALUES ('5101'), ('6102')");
    naTela([&] {
        // Fatal, as the double clicks below address rows 1, 2 and 3 of exactly this layout.
        ASSERT_EQ(linhas(), (QStringList {"5101", "6102", ""}));
        {
            testsupport::ScriptedInteraction roteiro;
            testsupport::duploClique(*grade(), 3);   // the empty last row: no question
            roteiro.verifyDone();
        }
        exclui(1, Button::No);
        EXPECT_EQ(cfops(), (QStringList {"5101", "6102"}));
        // Row 2 holds 6102; with 5101 surviving, the clicked row is shown to be the one deleted.
        exclui(2, Button::Yes);
        EXPECT_EQ(cfops(), QStringList {"5101"});
        EXPECT_EQ(linhas(), (QStringList {"5101", ""}));
    });
}

TEST_F(CfopBaixa, MesmoCfopAoMesmoTempoEmOutroTerminal)
{
    naTela([&] {
        // The code is typed before the race, leaving only the click to meet the other terminal's
        // insert. The form must answer with the usual message for a repeat and leave a single row
        // in the table.
        digita("5102");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "CFOP já cadastrado.", Button::Ok);
        testsupport::AoMesmoTempoQueOutroTerminal("INSERT INTO CFOP_BAIXA_ESTOQUE (CFOPBAIXA_CFOP) VALUES ('5102')",
                                                  {}, [&] { testsupport::clica(form(), "cmdADD"); });
        roteiro.verifyDone();
        EXPECT_EQ(cfops(), QStringList {"5102"});
        EXPECT_EQ(caixa()->text(), "");
    });
}

} // namespace
