/*
 * Drives the CFOP conversion form with simulated keys and clicks, and compares the outcome in
 * three places: the rows of TABELA_CONV_CFOP, the cells of the grid and the texts of the input
 * boxes. The fixture empties the tables and sets the operator before each test. A test then hands
 * its actions to naTela, which opens the form and keeps m_form set only while they run, so the
 * helpers that reach for the form work only inside that callback. Message boxes are scripted
 * before the click that raises them and checked afterwards with verifyDone.
 */
#include "taxforms/frmtabelaconversao.h"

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
#include <tuple>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");
const char* const SUCESSO = "Registro efetuado com sucesso !";
const char* const INCORRETOS = "Existem campos preenchidos incorretamente, verifique !";

// Every stored rule as "ORIG>ENTRADA>VENDA@EMPRESA", in key order.
QStringList regras()
{
    QStringList l;
    // Sorting by all five columns lets the tests compare whole lists. The CST is appended after
    // "#" only when it is not empty, so a row with CST 60 reads "5102>1102>5405@0#60" and one
    // without ends at the firm.
    for (core::Registros r = cx().consulta(
             "SELECT TABCONV_CFOPORIG, TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA, TABCONV_EMPRESA, TABCONV_CSTORIG "
             "FROM TABELA_CONV_CFOP ORDER BY 1, 2, 3, 4, 5");
         !r.eof(); r.proximo())
        l << r.texto(0) + ">" + r.texto(1) + ">" + r.texto(2) + "@" + r.texto(3)
                + (r.texto(4).isEmpty() ? "" : "#" + r.texto(4));
    return l;
}

struct TabelaConversao : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Null outside the callback of naTela. form() dereferences it without a check, as do the
    // helpers built on form().
    taxation::FrmTabelaConversao* m_form = nullptr;

    TabelaConversao()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The two rights tables are emptied along with the data, because a test below counts exact
        // rows in IT_AUTORIZADOS and rows from an earlier test would change the figure.
        for (const char* t : {"TABELA_CONV_CFOP", "EMPRESAS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        core::sessao().NRO_OPERADOR = "1";
    }

    // The form opened from a menu entry through the rights gate, for an
    // operator granted it and its controls (or the rights given); acoes work it
    // while it is shown.
    void naTela(const std::function<void()>& acoes,
                std::initializer_list<testsupport::Direito> direitos = {{"CMDNOVO", "S", "Novo"},
                                                                        {"CMDSALVAR", "S", "Salvar"},
                                                                        {"CMDSAIR", "S", "Sair"},
                                                                        {"GRID", "S"}},
                const char* entrada = "MNUCFOP")
    {
        testsupport::concedeFormulario("FRMTABELACONVERSAO", QStringLiteral("REGRA DE CONVERSÃO DE CFOP"), direitos);
        const bool aberta = testsupport::abrePeloMenu<taxation::FrmTabelaConversao>(
            entrada, "FrmTabelaConversao", [&](taxation::FrmTabelaConversao& f) {
                // The pointer is lent for the length of the callback only and cleared before the
                // form can go away.
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        // Without this check a form that never opened would let the test pass, since the
        // expectations inside acoes would not have run.
        EXPECT_TRUE(aberta);
    }
    taxation::FrmTabelaConversao& form() { return *m_form; }
    // findChild matches the object name exactly and gives null when nothing matches. The callers
    // use the result straight away, so a control renamed in the form has to be renamed here as
    // well.
    QLineEdit* caixa(const char* nome) { return form().findChild<QLineEdit*>(nome); }
    QComboBox* empresa() { return form().findChild<QComboBox*>("cmbEmpresa"); }
    core::Grade* grade() { return form().findChild<core::Grade*>("GRID"); }
    QStringList linhas()
    {
        QStringList l;
        // Row 0 holds the column titles, so the data starts at 1. The blank row that ends the grid
        // is included: its four empty cells joined with bars read "|||".
        for (int r = 1; r < grade()->Rows(); ++r) {
            QStringList c;
            for (int k = 0; k < grade()->Cols(); ++k)
                c << grade()->TextMatrix(r, k);
            l << c.join('|');
        }
        return l;
    }
    QString caixas()
    {
        // Same layout as a grid line, so three empty boxes and an empty firm also read "|||".
        return caixa("txtCfopOrig")->text() + "|" + caixa("txtCfopEntrada")->text() + "|"
            + caixa("txtCfopVenda")->text() + "|" + empresa()->currentText();
    }
    void digita(QLineEdit* c, const QString& texto)
    {
        // keyClicks adds to what is already there, hence the clearing first. Typing instead of
        // setting the text also puts the length limit and the key handling of the box to work.
        c->clear();
        QTest::keyClicks(c, texto);
    }
    // The three CFOPs and the firm typed in as the operator types them.
    void preenche(const QString& orig, const QString& ent, const QString& venda, const QString& emp = {})
    {
        digita(caixa("txtCfopOrig"), orig);
        digita(caixa("txtCfopEntrada"), ent);
        digita(caixa("txtCfopVenda"), venda);
        // The combo is editable, so the firm is typed into its line edit. With the default empty
        // emp the field is only cleared, which is how a rule without a firm is entered.
        digita(empresa()->lineEdit(), emp);
    }
    void salva(Icon icone, const char* resposta)
    {
        testsupport::ScriptedInteraction roteiro;
        // The answer has to be queued before the click, because the box appears while the click is
        // still being handled.
        roteiro.expect(icone, ATENCAO, resposta, Button::Ok);
        testsupport::clica(form(), "cmdSalvar");
        roteiro.verifyDone();
    }
    void salva(const QString& orig, const QString& ent, const QString& venda, const QString& emp = {})
    {
        preenche(orig, ent, venda, emp);
        salva(Icon::Information, SUCESSO);
    }
    void enter(const char* nome)
    {
        // Focus is set first because the callers go on to check where Enter has moved it, or that
        // it stayed.
        caixa(nome)->setFocus();
        QTest::keyClick(caixa(nome), Qt::Key_Return);
    }
    void exclui(const QString& linha, Button resposta)
    {
        // linhas() leaves out the title row, so index 0 is grid row 1. A text that is not found
        // gives -1 + 1 = 0, the title row, which the assertion stops before it is double-clicked.
        // ASSERT_GT leaves only this helper; the calling test goes on.
        const int r = linhas().indexOf(linha) + 1;
        ASSERT_GT(r, 0) << linha.toStdString();
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir esse registro ?", resposta, Button::No);
        testsupport::duploClique(*grade(), r);
        roteiro.verifyDone();
    }
};

// Both menu entries open it.
TEST_F(TabelaConversao, TelaEmpresasEGrade)
{
    // The codes run against the names, so the expected "2 - ALFA" before "1 - ZETA" can only come
    // from sorting by name.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ZETA'), (2, 'ALFA')");
    for (const char* entrada : {"MNUCFOP", "mnuconv"}) {
        SCOPED_TRACE(entrada);
        naTela(
            [&] {
                EXPECT_EQ(form().windowTitle(), u"Regra de Conversão de CFOP"_qs);
                QStringList itens;
                for (int i = 0; i < empresa()->count(); ++i)
                    itens << empresa()->itemText(i);
                EXPECT_EQ(itens, (QStringList {"2 - ALFA", "1 - ZETA"}));
                EXPECT_EQ(caixas(), "|||");
                // An empty table still shows one blank row.
                EXPECT_EQ(linhas(), QStringList {"|||"});
                QStringList titulos;
                for (int k = 0; k < grade()->Cols(); ++k)
                    titulos << grade()->TextMatrix(0, k);
                EXPECT_EQ(titulos.join('|'), "Cfop. Orig.|Cfop. Ent.|Cfop. Vend.|Empresa");
                EXPECT_EQ(caixa("txtCfopOrig")->maxLength(), 4);
                // The names follow the spelling of the form's objects, "cmdnovo" beside
                // "cmdSalvar", because the lookup is case-sensitive. The rights are written in
                // capitals.
                for (const auto& [nome, texto] : {std::pair {"cmdnovo", "Novo"}, std::pair {"cmdSalvar", "Salvar"},
                                                  std::pair {"cmdsair", "Sair"}}) {
                    auto* b = form().findChild<QPushButton*>(nome);
                    EXPECT_TRUE(b->isEnabled()) << nome;
                    EXPECT_EQ(b->text(), texto);
                }
            },
            {{"CMDNOVO", "S", "Novo"}, {"CMDSALVAR", "S", "Salvar"}, {"CMDSAIR", "S", "Sair"}, {"GRID", "S"}}, entrada);
    }
}

// Without a firm: "0", listed "0 - ", deleted through that cell; a firm
// chosen is stored by its code and listed with its name.
TEST_F(TabelaConversao, SemEmpresaGravaZeroListaEExclui)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (4, 'LOJA')");
    naTela([&] {
        salva("5102", "1102", "5405");
        EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
        // No firm 0 exists in EMPRESAS, so the name after "0 - " stays empty and the cell ends in
        // a space. exclui needs that exact text further down.
        EXPECT_EQ(linhas(), (QStringList {"5102|1102|5405|0 - ", "|||"}));
        EXPECT_EQ(caixas(), "|||") << "emptied after the save";
        preenche("5102", "1102", "5405");
        // Picked from the list this time, after preenche has left the firm blank.
        empresa()->setCurrentIndex(empresa()->findText("4 - LOJA"));
        salva(Icon::Information, SUCESSO);
        // The same three CFOPs under another firm make a second rule instead of replacing the
        // first.
        EXPECT_EQ(regras(), (QStringList {"5102>1102>5405@0", "5102>1102>5405@4"}));
        EXPECT_TRUE(linhas().contains("5102|1102|5405|4 - LOJA"));

        exclui("5102|1102|5405|0 - ", Button::Yes);
        EXPECT_EQ(regras(), QStringList {"5102>1102>5405@4"});
        EXPECT_EQ(linhas(), (QStringList {"5102|1102|5405|4 - LOJA", "|||"}));
        {
            testsupport::ScriptedInteraction roteiro;
            testsupport::duploClique(*grade(), grade()->Rows() - 1);   // the empty row: no question
            roteiro.verifyDone();
        }
        EXPECT_EQ(regras().size(), 1);
    });
}

// Saving a rule that exists: success, one row; rules differing only in the
// sale CFOP are kept apart; the delete ignores the CST limit.
TEST_F(TabelaConversao, RegraExistenteUmaLinhaEVendaDiferenteSeparada)
{
    // Two rows that differ only in the CST, one empty and one 60.
    cx().executa("INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, "
                 "TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA) VALUES ('0', '', '5102', '1102', '5405'), "
                 "('0', '60', '5102', '1102', '5405')");
    naTela([&] {
        salva("5102", "1102", "5405");
        // Still two rows: the save matched the one with the empty CST and left the one with 60
        // alone.
        EXPECT_EQ(regras(), (QStringList {"5102>1102>5405@0", "5102>1102>5405@0#60"}));
        salva("5102", "1102", "5102");
        EXPECT_EQ(regras(), (QStringList {"5102>1102>5102@0", "5102>1102>5405@0", "5102>1102>5405@0#60"}));
        // Three rules and the blank row.
        EXPECT_EQ(linhas().size(), 4);

        // The grid has no CST column, so two of its lines read the same here and indexOf takes the
        // first.
        exclui("5102|1102|5405|0 - ", Button::No);
        EXPECT_EQ(regras().size(), 3) << "No keeps it";
        exclui("5102|1102|5405|0 - ", Button::Yes);
        // One confirmed delete takes both rows with these CFOPs, whatever their CST: three rules
        // become one.
        EXPECT_EQ(regras(), QStringList {"5102>1102>5102@0"});
        EXPECT_EQ(linhas(), (QStringList {"5102|1102|5102|0 - ", "|||"}));
    });
}

// Letters are typed in, then refused on Enter (box emptied, focus kept) and
// on saving (nothing written, the boxes emptied all the same).
TEST_F(TabelaConversao, LetrasRecusadasNoEnterENaGravacao)
{
    naTela([&] {
        caixa("txtCfopOrig")->setFocus();
        QTest::keyClicks(caixa("txtCfopOrig"), "51a2");
        EXPECT_EQ(caixa("txtCfopOrig")->text(), "51a2") << "any key is accepted while typing";
        // A letter, a code one digit short and a quote mark. All fit the limit of four characters,
        // so it is the check on Enter that refuses them.
        for (const char* c : {"51a2", "510", "5'02"}) {
            SCOPED_TRACE(c);
            digita(caixa("txtCfopOrig"), c);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Valor Invalido, Verifique", Button::Ok);
            enter("txtCfopOrig");
            roteiro.verifyDone();
            EXPECT_EQ(caixa("txtCfopOrig")->text(), "");
            EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopOrig"));
        }
        // With valid codes Enter walks through the boxes in order: origin, entry, sale and then
        // the firm.
        digita(caixa("txtCfopOrig"), "5102");
        enter("txtCfopOrig");
        EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopEntrada"));
        digita(caixa("txtCfopEntrada"), "1102");
        enter("txtCfopEntrada");
        EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopVenda"));
        digita(caixa("txtCfopVenda"), "5405");
        enter("txtCfopVenda");
        EXPECT_TRUE(empresa()->hasFocus());

        // Each of the three boxes is the bad one at least once: a letter in the origin, an empty
        // entry, a short sale code and a quote in the entry.
        for (const auto& [orig, ent, venda] : std::initializer_list<std::tuple<const char*, const char*, const char*>> {
                 {"51a2", "1102", "5405"}, {"5102", "", "5405"}, {"5102", "1102", "540"}, {"5102", "1'02", "5405"}}) {
            SCOPED_TRACE(std::string(orig) + " " + ent + " " + venda);
            // preenche never presses Enter, so the check made there does not run and the bad value
            // reaches the one made on saving.
            preenche(orig, ent, venda);
            salva(Icon::Critical, INCORRETOS);
            EXPECT_EQ(caixas(), "|||") << "emptied after the refused save";
            EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopOrig"));
        }
        EXPECT_TRUE(regras().isEmpty());
    });
}

// "Novo" empties the boxes and the firm; Enter in the firm goes to "Salvar";
// Esc does what "Sair" does.
TEST_F(TabelaConversao, NovoEnterNaEmpresaEEsc)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (4, 'LOJA')");
    naTela([&] {
        preenche("5102", "1102", "5405", "4 - LOJA");
        empresa()->setFocus();
        QTest::keyClick(empresa()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form().findChild<QPushButton*>("cmdSalvar"));
        testsupport::clica(form(), "cmdnovo");
        EXPECT_EQ(caixas(), "|||");
        EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopOrig"));
        EXPECT_TRUE(regras().isEmpty());
        QTest::keyClick(caixa("txtCfopOrig"), Qt::Key_Escape);
        EXPECT_FALSE(form().isVisible());
    });
    // Esc has closed the first form, so "Sair" needs a second opening.
    naTela([&] {
        testsupport::clica(form(), "cmdsair");
        EXPECT_FALSE(form().isVisible());
    });
}

// A firm typed by hand: without " - " it is firm 0; with something other than
// a number before " - " it is refused and nothing is written.
TEST_F(TabelaConversao, EmpresaDigitadaAMao)
{
    naTela([&] {
        salva("5102", "1102", "5405", "LOJA SEM CODIGO");
        EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
        // Letters, a digit followed by a quote, and nothing at all before the separator.
        for (const char* emp : {"ABC - X", "1' - X", " - X"}) {
            SCOPED_TRACE(emp);
            preenche("6102", "2102", "6405", emp);
            salva(Icon::Critical, "Empresa invalida, verifique.");
            EXPECT_EQ(caixas(), "|||");
        }
        // "012" is stored as 12, so the code passes through a number. EMPRESAS is empty in this
        // test, which shows that a firm need not be registered to be accepted.
        salva("6102", "2102", "6405", "012 - OUTRA");
        EXPECT_EQ(regras(), (QStringList {"5102>1102>5405@0", "6102>2102>6405@12"}));
    });
}

// The same rule saved on another workstation at the same moment: the key
// refuses this insert, which becomes the update it would have been.
TEST_F(TabelaConversao, MesmaRegraAoMesmoTempoEmOutroTerminal)
{
    naTela([&] {
        preenche("5102", "1102", "5405");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, SUCESSO, Button::Ok);
        // The click is passed in as a callback so that the other terminal's insert can be timed
        // against the save. That is why the salva helper is not used here.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, TABCONV_CFOPENTRADA, "
            "TABCONV_CFOPVENDA) VALUES ('0', '', '5102', '1102', '5405')",
            {}, [&] { testsupport::clica(form(), "cmdSalvar"); });
        roteiro.verifyDone();
        EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
        // One rule and the blank row: the clash left no duplicate behind.
        EXPECT_EQ(linhas().size(), 2);
    });
}

// Refused buttons show their captions between marks and do nothing when
// pressed; a refused grid deletes nothing on a double click.
TEST_F(TabelaConversao, BotoesRecusadosMostramMarcasENadaFazem)
{
    cx().executa("INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, "
                 "TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA) VALUES ('0', '', '5102', '1102', '5405')");
    naTela(
        [&] {
            EXPECT_EQ(form().findChild<QPushButton*>("cmdSalvar")->text(), "#Salvar#");
            EXPECT_FALSE(form().findChild<QPushButton*>("cmdSalvar")->isEnabled());
            EXPECT_TRUE(form().findChild<QPushButton*>("cmdnovo")->isEnabled());
            EXPECT_FALSE(grade()->isEnabled());
            preenche("6102", "2102", "6405");
            // Nothing is queued: neither the refused button nor the refused grid may raise a box.
            testsupport::ScriptedInteraction roteiro;
            testsupport::clica(form(), "cmdSalvar");
            // Row 1 holds the rule inserted above, which would bring up the delete question if the
            // grid were enabled.
            testsupport::duploClique(*grade(), 1);
            roteiro.verifyDone();
            // A save empties the boxes whether it succeeds or is refused, so text that is still
            // there proves it did not start.
            EXPECT_EQ(caixas(), "6102|2102|6405|") << "Salvar did not run";
            EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
        },
        {{"CMDSALVAR", "N", "Salvar"}, {"CMDNOVO", "S", "Novo"}, {"GRID", "N"}});
    // The rights passed above leave out CMDSAIR, so its row with flag 'N' shows that the button is
    // registered without having been granted.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE AUTORIZA = 'CMDSAIR' AND MOD_FLAG = 'N'")
                  .campo(0)
                  .toInt(),
              1)
        << "the three buttons are registered";
}

} // namespace
