/*
 * Drives the CFOP conversion rule form against a test database and compares the rows in
 * TABELA_CONV_CFOP, the grid lines and the text left in the boxes. The fixture empties the tables
 * it uses before each test. The form is created on the first call to form(), so rows it needs on
 * opening must be inserted before that. Messages are answered by a ScriptedInteraction, which has
 * to be set up before the action that raises them. The last test leaves the shared form aside and
 * opens its own through the permission gate.
 */
#include "taxation/forms/frmtabelaconversao.h"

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

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");
const char* const SUCESSO = "Registro efetuado com sucesso !";
const char* const INCORRETOS = "Existem campos preenchidos incorretamente, verifique !";

// Every stored rule as "ORIG>ENTRADA>VENDA@EMPRESA", in key order.
QStringList regras()
{
    // The CST is appended, as in "#60", only when it is not empty, so an expected text without "#"
    // also shows that the form stored no CST.
    QStringList l;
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
    std::unique_ptr<QDialog> m_form;

    // The test database is one shared instance, so rows would carry over from test to test if they
    // were not deleted here, and the connection must be open before the DELETEs run. Operator "1"
    // is the one the permission rows further down are written for (MOD_OPER '1').
    TabelaConversao()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"TABELA_CONV_CFOP", "EMPRESAS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        core::sessao().NRO_OPERADOR = "1";
    }
    // The form is destroyed first, while amb and the rest of the fixture still exist.
    ~TabelaConversao() override { m_form.reset(); }

    // Creates the form on the first call and hands back the same one afterwards, so abreSemPortao
    // runs once per test. The type is checked at creation, and the static_cast on later calls
    // relies on that.
    taxation::FrmTabelaConversao& form()
    {
        if (!m_form) {
            m_form.reset(core::criaFormulario("FrmTabelaConversao", "Regra de Conversão de CFOP"));
            auto* f = dynamic_cast<taxation::FrmTabelaConversao*>(m_form.get());
            EXPECT_NE(f, nullptr) << "the real form, not a placeholder";
            f->abreSemPortao();
        }
        return *static_cast<taxation::FrmTabelaConversao*>(m_form.get());
    }
    QLineEdit* caixa(const char* nome) { return form().findChild<QLineEdit*>(nome); }
    QComboBox* empresa() { return form().findChild<QComboBox*>("cmbEmpresa"); }
    core::Grade* grade() { return form().findChild<core::Grade*>("GRID"); }
    // Gives one string per grid row, with the cells joined by "|". Row 0 holds the titles, so the
    // string at index i comes from grid row i + 1. The grid keeps a blank row at the end, whose
    // four empty cells read "|||".
    QStringList linhas()
    {
        QStringList l;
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
        return caixa("txtCfopOrig")->text() + "|" + caixa("txtCfopEntrada")->text() + "|"
            + caixa("txtCfopVenda")->text() + "|" + empresa()->currentText();
    }
    // setEditText puts free text in the editable firm box without picking a list item, so a test
    // can pass a firm that is not registered.
    void preenche(const QString& orig, const QString& ent, const QString& venda, const QString& emp = {})
    {
        form();
        caixa("txtCfopOrig")->setText(orig);
        caixa("txtCfopEntrada")->setText(ent);
        caixa("txtCfopVenda")->setText(venda);
        empresa()->setEditText(emp);
    }
    void salva(Icon icone, const char* resposta)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(icone, ATENCAO, resposta, Button::Ok);
        form().cmdSalvar_Click();
        roteiro.verifyDone();
    }
    void salva(const QString& orig, const QString& ent, const QString& venda, const QString& emp = {})
    {
        preenche(orig, ent, venda, emp);
        salva(Icon::Information, SUCESSO);
    }
    void enter(const char* nome)
    {
        caixa(nome)->setFocus();
        QTest::keyClick(caixa(nome), Qt::Key_Return);
    }
};

TEST_F(TabelaConversao, TelaEmpresasEGrade)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ZETA'), (2, 'ALFA')");
    EXPECT_EQ(form().windowTitle(), u"Regra de Conversão de CFOP"_qs);
    QStringList itens;
    for (int i = 0; i < empresa()->count(); ++i)
        itens << empresa()->itemText(i);
    EXPECT_EQ(itens, (QStringList {"2 - ALFA", "1 - ZETA"}));
    EXPECT_EQ(caixas(), "|||");
    EXPECT_EQ(linhas(), QStringList {"|||"});
    QStringList titulos;
    for (int k = 0; k < grade()->Cols(); ++k)
        titulos << grade()->TextMatrix(0, k);
    EXPECT_EQ(titulos.join('|'), "Cfop. Orig.|Cfop. Ent.|Cfop. Vend.|Empresa");
    EXPECT_EQ(caixa("txtCfopOrig")->maxLength(), 4);
}

// Without a firm: "0", listed "0 - ", deleted through that cell; a firm
// chosen is stored by its code and listed with its name.
TEST_F(TabelaConversao, SemEmpresaGravaZeroListaEExclui)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (4, 'LOJA')");
    salva("5102", "1102", "5405");
    EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
    EXPECT_EQ(linhas(), (QStringList {"5102|1102|5405|0 - ", "|||"}));
    EXPECT_EQ(caixas(), "|||") << "emptied after the save";
    // Same three CFOPs under firm 4: the firm is part of what identifies a rule, so this adds a
    // row instead of replacing the one for firm 0.
    salva("5102", "1102", "5405", "4 - LOJA");
    EXPECT_EQ(regras(), (QStringList {"5102>1102>5405@0", "5102>1102>5405@4"}));
    EXPECT_TRUE(linhas().contains("5102|1102|5405|4 - LOJA"));

    // linhas() leaves out the title row, hence the + 1: index 0 is grid row 1. The double click
    // acts on the current row, so it must be set first.
    grade()->setRow(linhas().indexOf("5102|1102|5405|0 - ") + 1);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir esse registro ?", Button::Yes);
    form().GRID_DblClick();
    roteiro.verifyDone();
    EXPECT_EQ(regras(), QStringList {"5102>1102>5405@4"});
    EXPECT_EQ(linhas(), (QStringList {"5102|1102|5405|4 - LOJA", "|||"}));
}

// Saving a rule that exists: success, one row; rules differing only in the
// sale CFOP are kept apart; the delete ignores the CST limit.
TEST_F(TabelaConversao, RegraExistenteUmaLinhaEVendaDiferenteSeparada)
{
    salva("5102", "1102", "5405");
    salva("5102", "1102", "5405");
    EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
    salva("5102", "1102", "5102");
    EXPECT_EQ(regras(), (QStringList {"5102>1102>5102@0", "5102>1102>5405@0"}));
    EXPECT_EQ(linhas().size(), 3);

    // Written straight to the table to get a rule with a CST, so ListaRegras has to reload the
    // grid. The grid has no CST column: this rule and the one already stored read the same there,
    // and one Yes removes both, taking the table from three rows to one.
    cx().executa("INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, "
                 "TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA) VALUES ('0', '60', '5102', '1102', '5405')");
    form().ListaRegras();
    grade()->setRow(linhas().indexOf("5102|1102|5405|0 - ") + 1);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir esse registro ?", Button::No);
    roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir esse registro ?", Button::Yes);
    form().GRID_DblClick();
    EXPECT_EQ(regras().size(), 3) << "No keeps it";
    grade()->setRow(linhas().indexOf("5102|1102|5405|0 - ") + 1);
    form().GRID_DblClick();
    roteiro.verifyDone();
    EXPECT_EQ(regras(), QStringList {"5102>1102>5102@0"});
}

// Letters are typed in, then refused on Enter (box emptied, focus kept) and
// on saving (nothing written, the boxes emptied all the same).
TEST_F(TabelaConversao, LetrasRecusadasNoEnterENaGravacao)
{
    // focusWidget() reports nothing unless a window of the application is active, so the focus
    // checks below depend on this wait.
    form().show();
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    caixa("txtCfopOrig")->setFocus();
    QTest::keyClicks(caixa("txtCfopOrig"), "51a2");
    EXPECT_EQ(caixa("txtCfopOrig")->text(), "51a2") << "any key is accepted while typing";
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Valor Invalido, Verifique", Button::Ok);
        enter("txtCfopOrig");
        roteiro.verifyDone();
    }
    EXPECT_EQ(caixa("txtCfopOrig")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopOrig"));
    // "510" is one digit short; "5'02" has the full four characters but one is a quote, so
    // checking the length alone would let it through.
    for (const char* c : {"510", "5'02"}) {
        caixa("txtCfopOrig")->setText(c);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Valor Invalido, Verifique", Button::Ok);
        enter("txtCfopOrig");
        roteiro.verifyDone();
    }
    caixa("txtCfopOrig")->setText("5102");
    enter("txtCfopOrig");
    EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopEntrada"));
    caixa("txtCfopEntrada")->setText("1102");
    enter("txtCfopEntrada");
    EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopVenda"));
    caixa("txtCfopVenda")->setText("5405");
    enter("txtCfopVenda");
    EXPECT_TRUE(QApplication::focusWidget() == empresa() || QApplication::focusWidget() == empresa()->lineEdit());

    // Each case spoils one box only: a letter in the first, an empty entry CFOP, a three-digit
    // sale CFOP and a quote in the entry CFOP. One bad box is enough to refuse the whole rule.
    for (const auto& [orig, ent, venda] : std::initializer_list<std::tuple<const char*, const char*, const char*>> {
             {"51a2", "1102", "5405"}, {"5102", "", "5405"}, {"5102", "1102", "540"}, {"5102", "1'02", "5405"}}) {
        SCOPED_TRACE(std::string(orig) + " " + ent + " " + venda);
        preenche(orig, ent, venda);
        salva(Icon::Critical, INCORRETOS);
        EXPECT_EQ(caixas(), "|||") << "emptied after the refused save";
    }
    EXPECT_TRUE(regras().isEmpty());
}

// "Novo" empties the boxes and the firm; Enter in the firm goes to "Salvar";
// Esc does what "Sair" does.
TEST_F(TabelaConversao, NovoEnterNaEmpresaEEsc)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (4, 'LOJA')");
    // Grants operator 1 the form and its save button, and must be in place before the form is
    // created. A disabled button cannot take focus, and Enter in the firm is expected to land on
    // cmdSalvar.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('REGRA DE CONVERSÃO DE CFOP', '1', 1, 'FRMTABELACONVERSAO', 'S')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                 "VALUES ('1', 1, 'CMDSALVAR', 'S', 'Salvar', 'CAPTION')");
    form().show();
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    preenche("5102", "1102", "5405", "4 - LOJA");
    empresa()->setFocus();
    QTest::keyClick(empresa()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form().findChild<QPushButton*>("cmdSalvar"));
    form().cmdnovo_Click();
    EXPECT_EQ(caixas(), "|||");
    EXPECT_EQ(QApplication::focusWidget(), caixa("txtCfopOrig"));
    EXPECT_TRUE(regras().isEmpty());
    QTest::keyClick(caixa("txtCfopOrig"), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
}

// A firm typed by hand: without " - " it is firm 0; with something other than
// a number before " - " it is refused and nothing is written.
TEST_F(TabelaConversao, EmpresaDigitadaAMao)
{
    salva("5102", "1102", "5405", "LOJA SEM CODIGO");
    EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
    // What stands before " - " is, in turn, letters, a digit followed by a quote, and nothing at
    // all.
    for (const char* emp : {"ABC - X", "1' - X", " - X"}) {
        SCOPED_TRACE(emp);
        // These CFOPs differ from the rule saved above, so a refused save that wrote anyway would
        // show as an extra row in the final check.
        preenche("6102", "2102", "6405", emp);
        salva(Icon::Critical, "Empresa invalida, verifique.");
        EXPECT_EQ(caixas(), "|||");
    }
    // The leading zero is dropped and 12 is stored. EMPRESAS is empty in this test, so the code
    // comes from the typed text and needs no registered firm.
    salva("6102", "2102", "6405", "012 - OUTRA");
    EXPECT_EQ(regras(), (QStringList {"5102>1102>5405@0", "6102>2102>6405@12"}));
}

// The same rule saved on another workstation at the same moment: the key
// refuses this insert, which becomes the update it would have been.
TEST_F(TabelaConversao, MesmaRegraAoMesmoTempoEmOutroTerminal)
{
    // The other terminal's row has firm '0' and an empty CST, the same key the form writes when no
    // firm is given. The user must still get the plain success message, and the grid ends with
    // that one rule and the blank row, hence 2.
    preenche("5102", "1102", "5405");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, SUCESSO, Button::Ok);
    testsupport::AoMesmoTempoQueOutroTerminal(
        "INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, TABCONV_CFOPENTRADA, "
        "TABCONV_CFOPVENDA) VALUES ('0', '', '5102', '1102', '5405')",
        {}, [&] { form().cmdSalvar_Click(); });
    roteiro.verifyDone();
    EXPECT_EQ(regras(), QStringList {"5102>1102>5405@0"});
    EXPECT_EQ(linhas().size(), 2);
}

// Opens through abrePeloPortao with permission rows already in place: 'N' disables a control and
// puts "#" around the save button's caption, 'S' leaves the button usable. ID_MOD 1 ties the rows
// to the form's MOD_ID 1.
TEST_F(TabelaConversao, BotoesRecusadosMostramMarcas)
{
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('REGRA DE CONVERSÃO DE CFOP', '1', 1, 'FRMTABELACONVERSAO', 'S')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                 "VALUES ('1', 1, 'CMDSALVAR', 'N', 'Salvar', 'CAPTION'), ('1', 1, 'CMDNOVO', 'S', 'Novo', 'CAPTION'),"
                 " ('1', 1, 'GRID', 'N', '', 'CAPTION')");
    std::unique_ptr<QDialog> d(core::criaFormulario("FrmTabelaConversao", "Regra de Conversão de CFOP"));
    auto* f = dynamic_cast<shell::FormularioProtegido*>(d.get());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->abrePeloPortao(true));
    EXPECT_EQ(d->findChild<QPushButton*>("cmdSalvar")->text(), "#Salvar#");
    EXPECT_FALSE(d->findChild<QPushButton*>("cmdSalvar")->isEnabled());
    EXPECT_TRUE(d->findChild<QPushButton*>("cmdnovo")->isEnabled());
    EXPECT_FALSE(d->findChild<core::Grade*>("GRID")->isEnabled());
    // CMDSAIR is not among the rows inserted above, so finding it with 'N' shows that opening the
    // form added it.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE AUTORIZA = 'CMDSAIR' AND MOD_FLAG = 'N'")
                  .campo(0)
                  .toInt(),
              1)
        << "the three buttons are registered";
}

} // namespace
