// The product register as the program wires it: the form from the registry,
// on the test server, driven offscreen.
#include "products/completacampo.h"
#include "products/frmprodutos.h"
#include "products/listaprodutos.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using products::FrmProdutos;

namespace {

// The connection the form itself works through, so what these helpers read and write is what the
// register sees. Tests that need a second workstation write through
// BancoDeTeste::instancia().admin() instead.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral(u"Atenção");

// Reads one value of one product as text. The column goes into the statement as it stands, so an
// expression such as CONCAT(...) works too, while the code is bound. The text uses the program's
// notation: 12.5 comes back as "12,5" and dates as dd/MM/yyyy.
std::string campo(const QString& coluna, const QString& codigo)
{
    const core::Registros r = cx().consulta("SELECT " + coluna + " FROM PRODUTOS WHERE PROD_CODIGO = ?", {codigo});
    // A missing row gives its own marker, so a failed lookup cannot pass for an empty column.
    return r.eof() ? "<sem linha>" : r.texto(0).toStdString();
}

// Counts rows whatever their status, so products marked "E" are included. That is why a test can
// use it to show that nothing was inserted as well as that nothing was removed.
int contagem(const QString& condicao = "1=1")
{
    return cx().consulta("SELECT COUNT(*) FROM PRODUTOS WHERE " + condicao).campo(0).toInt();
}

// Puts a product straight into the table, past the form and its checks, so tests can create states
// the save refuses, such as cost 0. Status "C" is a live product and "E" a deleted one. The fixed
// registration date is the 05/03/2024 that the loading test expects. A form already open does not
// list the row until it reads the table again.
void produto(const QString& codigo, const QString& nome, const QVariant& custo = 10, const QVariant& venda = 15,
             const QString& status = "C", const QVariant& estoque = 1)
{
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_PRECOVENDA, PROD_STATUS, "
                 "PROD_ESTOQUE, PROD_UNIDADE, PROD_FORNECEDORES, PROD_UTIL_NOTA, PROD_SERVICO, PROD_OUTRO, "
                 "PROD_DTCAD) VALUES (?, ?, ?, ?, ?, ?, 'UN', 'FORNECEDOR X', 'S', 'N', 'N', '2024-03-05')",
                 {codigo, nome, custo, venda, status, estoque});
}

// Shared ground for the tests. The constructor leaves empty tables, two decimal places and
// operator "1" with full rights; the form is built only when a test first touches it through
// form(), w(), texto() or poe(). Rows and settings that must be there at opening therefore have to
// be written before that first touch, or be followed by novoForm(). Prompts are answered by a
// ScriptedInteraction that each test sets up before the action that raises them.
struct Produtos : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<FrmProdutos> m_form;

    Produtos()
    {
        // Must come before a form is asked for: form() gets the register by name from the registry
        // and expects the real class behind that name.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Each emptied table carries an expectation. No units means the form seeds its own five,
        // no company row means the CFOP notice appears at each save that passes the checks, and no
        // CONFIGURA row means the cost calculator is off.
        for (const char* t : {"PRODUTOS", "UNIDADES", "FORNECEDORES", "FRM_AUTORIZADOS", "IT_AUTORIZADOS", "EMPRESAS",
                              "CONFIGURA"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // The setting is global to the process and some tests change it, so it is put back to 2
        // here. Otherwise "0,00" in one test would depend on which test ran before it.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        core::reiniciaSessao();
        // The same "1" that direitos() writes in MOD_OPER; the rights rows count only for the
        // operator they name.
        core::sessao().NRO_OPERADOR = "1";
        core::sessao().COD_OPERADOR = "1";
        core::sessao().NIVEL_OPERADOR = "USU";
        // Runs after the tables are emptied, since the loop above would delete the rights again.
        direitos("S");
    }
    ~Produtos() override
    {
        // Members are destroyed only after this body ends, so without the explicit reset the form
        // would still be alive while the gate and the form registry are cleared below it.
        m_form.reset();
        core::instalaPortao({});
        core::esqueceFormularios();
    }
    // The operator may open the form; its buttons as given (S or N).
    static void direitos(const QString& flagBotoes, const QStringList& negados = {})
    {
        // Adds rows without replacing old ones. The constructor has already called this once, so a
        // test that wants other rights must first delete from both tables, as the F1/F2 test does.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('CADASTROS DE PRODUTOS', '1', 1, 'FRMPRODUTOS', 'S')");
        for (const char* b : {"btnNovo", "btnSalvar", "btnExcluir", "btnrelprod", "cmdForn"}) {
            const QString nome = QString::fromLatin1(b);
            // A button named in negados gets "N" whatever the general flag says. With flag "S" and
            // btnNovo denied, btnNovo gets "N" and the other four get "S".
            const QString flag = negados.contains(nome) ? QStringLiteral("N") : flagBotoes;
            // ID_MOD 1 ties the button to the form row with MOD_ID 1 written above. The button
            // name is stored in capitals in AUTORIZA and as written in CAPTION.
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 1, ?, ?, ?, 'CAPTION')",
                         {nome.toUpper(), flag, nome});
        }
    }
    // Builds the form on first use and hands back the same one until novoForm() drops it. The late
    // start lets a test insert products and change settings first, because the proposed code, the
    // list and the number of decimals are settled when the form opens.
    FrmProdutos& form()
    {
        if (!m_form) {
            QDialog* d = core::criaFormulario("FrmProdutos", "CADASTROS DE PRODUTOS");
            // The cast gives null both when the registry returns nothing and when it returns
            // another dialog class. In the second case m_form does not own the dialog, hence the
            // delete below; deleting null does nothing.
            m_form.reset(qobject_cast<FrmProdutos*>(d));
            EXPECT_NE(m_form, nullptr) << "the registry gives the real product register";
            if (!m_form) {
                delete d;
                // A reference must be returned and there is no form to refer to. The exception
                // ends the test at once, where EXPECT_NE alone would let it run on.
                throw std::runtime_error("no form");
            }
            // Opens without asking for the operator's rights, so most tests do not depend on them.
            // The test about denied buttons builds its own dialog and goes through abrePeloPortao.
            m_form->abreSemPortao();
        }
        return *m_form;
    }
    // Only drops the current form. The next access opens another one, which reads the tables and
    // settings as they are by then.
    void novoForm() { m_form.reset(); }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // Finds a child by object name and type. Both must match: asking for a QLineEdit under the
        // name of a combo box finds nothing, and the failure message then gives the name asked
        // for.
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }
    // Opens the form if none is open, so even a plain reading can be the step that fixes the
    // proposed code.
    QString texto(const char* nome) { return w(nome)->text(); }
    // setText bypasses the keyboard, so text that the boxes drop when typed, such as "12abc" in a
    // price, does get in. The checks of the save can be tested only this way. The maximum length
    // of the box still applies.
    void poe(const char* nome, const QString& t) { w(nome)->setText(t); }
    // The save button pressed.
    void salva() { QTest::mouseClick(w<QPushButton>("btnSalvar"), Qt::LeftButton); }
    // The code typed and confirmed with Enter, which loads its product.
    void carrega(const QString& codigo)
    {
        poe("TXTCODPRO", codigo);
        QTest::keyClick(w("TXTCODPRO"), Qt::Key_Return);
    }
    // The operator leaves a box for the next one.
    void sai(const char* nome)
    {
        // The event is sent straight to the widget, so the code that runs on leaving a box is
        // exercised without a visible window. The real focus does not move.
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w<QWidget>(nome), &fe);
    }
    QComboBox* combo(const char* nome) { return w<QComboBox>(nome); }
    core::Grade* grade() { return w<core::Grade>("GRIDPRODUTOS"); }
    // A product that passes every check of the save.
    void preenche(const QString& nome = "PARAFUSO", const QString& custo = "10", const QString& venda = "13")
    {
        // Sets only name, cost, sale price and supplier. Code, date, unit and product type come
        // from the defaults of a freshly opened form, so after a test has changed those this alone
        // does not make the product valid. With the default prices the margin is (13 - 10) / 10,
        // or 30 percent.
        poe("TXTDSCPRO", nome);
        poe("TXTPCUSTO", custo);
        poe("TXTPVENDA", venda);
        combo("CMBFORNECEDORES")->setEditText("FORNECEDOR X");
    }
    QStringList nomesDaLista()
    {
        QStringList l;
        // Row 0 is the header and the last row is kept empty, so both are skipped. A list without
        // products has 2 rows and gives an empty result. Column 2 holds the name.
        for (int r = 1; r < grade()->Rows() - 1; ++r)
            l << grade()->TextMatrix(r, 2);
        return l;
    }
    // A double click on a row of the product list, as a mouse gives it.
    void duploClique(int linha)
    {
        // Grid rows count the fixed header but model rows do not, so row 1 of the grid is row 0 of
        // the model when there is one fixed row.
        const QModelIndex i = grade()->model()->index(linha - grade()->FixedRows(), 1);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(i.isValid()) << linha;
        const QPoint ponto = grade()->visualRect(i).center();
        // A double click reaches a widget as an ordinary click followed by the double click, so
        // both are sent, to the viewport, which is where item views receive the mouse.
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade()->viewport(), Qt::LeftButton, {}, ponto);
    }
    std::string celula(int linha, const char* titulo)
    {
        // Looks the column up by its heading, so the tests on prices and stock do not depend on
        // the column order.
        return core::CelulaPorTitulo(grade(), linha, QString::fromUtf8(titulo)).toStdString();
    }
    // The grid row of a code; -1 when it is not listed.
    int linhaDe(const QString& codigo)
    {
        // Column 1 holds the code. Unlike nomesDaLista this goes through the last row too, so an
        // empty code would find the empty row.
        for (int r = 1; r < grade()->Rows(); ++r)
            if (grade()->TextMatrix(r, 1) == codigo)
                return r;
        return -1;
    }
};

// --- starting, clearing, new ------------------------------------------------------

TEST_F(Produtos, AbrePropondoOPrimeiroCodigoLivreComOsPadroes)
{
    // Taken codes are 1, 2 and 4, so the proposal must be the gap at 3 and not 5, the highest plus
    // one. If the deleted product did not count, it would be 2.
    produto("1", "A");
    produto("2", "B", 10, 15, "E");   // a deleted product keeps its code
    produto("4", "C");
    // This first reading opens the form, after the three products are in place.
    EXPECT_EQ(texto("TXTCODPRO").toStdString(), "3");
    EXPECT_EQ(texto("TXTPCUSTO").toStdString(), "0,00");
    EXPECT_EQ(texto("TXTPVENDA").toStdString(), "0,00");
    EXPECT_EQ(texto("txtLucro").toStdString(), "0");
    EXPECT_EQ(texto("TxtSaldo").toStdString(), "0");
    EXPECT_EQ(texto("TXTESTOQUEMINIMO").toStdString(), "0");
    EXPECT_EQ(combo("CMBUNIDADE")->currentText().toStdString(), "UN");
    EXPECT_EQ(w<core::MascaraEdit>("mskDtCad")->text(), platform::hoje().toString("dd/MM/yyyy"));
    EXPECT_TRUE(w<QCheckBox>("CHKUTILNOTA")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chkservico")->isChecked());
    EXPECT_FALSE(w<QTabWidget>("SSTab1")->isTabVisible(1)) << "the NF-e data tab stays hidden";
    // The empty unit table was seeded, listed Z to A.
    QStringList unidades;
    // The items are read in display order, since the comparison below covers the order as well as
    // the content.
    for (int i = 0; i < combo("CMBUNIDADE")->count(); ++i)
        unidades << combo("CMBUNIDADE")->itemText(i);
    EXPECT_EQ(unidades, (QStringList {"UN", "PC", "MT", "LT", "KG"}));
    // F1 proposes the first free number again.
    QTest::keyClick(w("TXTDSCPRO"), Qt::Key_F1);
    EXPECT_EQ(texto("TXTCODPRO").toStdString(), "3");
}

TEST_F(Produtos, TituloComAEmpresa)
{
    // Has to precede form(), because the title is checked on the newly opened form.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'LOJA MODELO')");
    EXPECT_EQ(form().windowTitle().toStdString(), "CADASTROS DE PRODUTOS - LOJA MODELO");
}

// Esc closes the register, but Esc in an open list closes only the list:
// the name typed is still there.
TEST_F(Produtos, EscNaListaAbertaSoFechaALista)
{
    // The other tests leave the form hidden. Here it must be visible and active, because an open
    // list and the closing of the form are the very things observed.
    form().show();
    QApplication::setActiveWindow(&form());
    QTRY_VERIFY(form().isActiveWindow());
    poe("TXTDSCPRO", "PAO DE QUEIJO");
    auto* unidade = w<QComboBox>("CMBUNIDADE");
    unidade->showPopup();
    QTRY_VERIFY(unidade->view()->isVisible());
    // Nothing is scripted, so a question raised by either Esc would fail the test.
    testsupport::ScriptedInteraction nada;
    // The key goes to the list's view, which is where the keyboard acts while the list is open,
    // and not to the form.
    QTest::keyClick(unidade->view(), Qt::Key_Escape);
    QTRY_VERIFY(!unidade->view()->isVisible());
    EXPECT_TRUE(form().isVisible()) << "the register stays open";
    EXPECT_EQ(texto("TXTDSCPRO"), "PAO DE QUEIJO");
    // With no list open, Esc closes the register.
    QTest::keyClick(w("TXTDSCPRO"), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(Produtos, CheckDeTipoDesmarcaOsOutros)
{
    w<QCheckBox>("chkservico")->click();
    EXPECT_FALSE(w<QCheckBox>("CHKUTILNOTA")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("chkservico")->isChecked());
    // The second click clears the box without restoring CHKUTILNOTA, so the form can be left with
    // no type at all. That is the state the save must refuse.
    w<QCheckBox>("chkservico")->click();   // none checked now
    preenche();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, QStringLiteral(u"ATENÇÃO"),
                   QStringLiteral(u"SELECIONE SE O PRODUTO É DE NFE, SERVICO OU OUTRO."), Button::Ok);
    salva();
    EXPECT_EQ(contagem(), 0);
}

// --- saving ---------------------------------------------------------------------------

TEST_F(Produtos, NovoProdutoGravaTudoEProporOProximo)
{
    // Opens the form before the boxes are filled, on an empty table, so "1" is also the code it
    // proposes.
    form();
    poe("TXTCODPRO", "1");
    preenche("  PARAFUSO SEXTAVADO ", "10", "13");
    // Cost 10 and sale 13 give (13 - 10) / 10 * 100 = 30, the margin expected in the table below.
    poe("txtLucro", "99");   // replaced by the margin of cost and price
    poe("TXTEAN", "789123");
    poe("txtSetor", " A1 ");
    poe("txtarmario", "B2");
    poe("TxtSaldo", "12,5");
    poe("TxtObs", " FRAGIL ");
    poe("MSKNCM", "01012100");
    // Also unchecks CHKUTILNOTA, which is on by default. The three flags, read in the order
    // invoice, service, other, are then "NNS".
    w<QCheckBox>("chkoutro")->click();
    {
        testsupport::ScriptedInteraction roteiro;
        // Messages are expected in this order. The CFOP notice only informs: the save goes on and
        // reports success.
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
        roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
        // F2 is pressed in the name box, which shows that the key saves from inside a field as the
        // button does.
        QTest::keyClick(w("TXTDSCPRO"), Qt::Key_F2);
    }
    EXPECT_EQ(campo("PROD_NOME", "1"), "PARAFUSO SEXTAVADO");
    EXPECT_EQ(campo("PROD_PRECOCUSTO", "1"), "10");
    EXPECT_EQ(campo("PROD_PRECOVENDA", "1"), "13");
    EXPECT_EQ(campo("PROD_MARGEM", "1"), "30");
    EXPECT_EQ(campo("PROD_EAN", "1"), "789123");
    EXPECT_EQ(campo("PROD_SETOR", "1"), "A1");
    EXPECT_EQ(campo("PROD_ESTOQUE", "1"), "12,5");
    EXPECT_EQ(campo("PROD_OBSERVACAO", "1"), "FRAGIL");
    EXPECT_EQ(campo("PROD_NCM", "1"), "01012100");
    EXPECT_EQ(campo("PROD_STATUS", "1"), "C");
    EXPECT_EQ(campo("CONCAT(PROD_UTIL_NOTA, PROD_SERVICO, PROD_OUTRO)", "1"), "NNS");
    EXPECT_EQ(campo("PROD_DTCAD", "1"), platform::hoje().toString("dd/MM/yyyy").toStdString());
    // Cleared, listed and the next number proposed.
    EXPECT_EQ(texto("TXTCODPRO").toStdString(), "2");
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "");
    EXPECT_EQ(nomesDaLista(), QStringList {"PARAFUSO SEXTAVADO"});
}

TEST_F(Produtos, CodigoEmMinusculasGravadoEmMaiusculas)
{
    form();
    poe("TXTCODPRO", "abc-1");
    preenche();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
    salva();
    // No WHERE is needed as this is the only row, and filtering by code could hide a difference in
    // case if the column compares without regard to it.
    EXPECT_EQ(cx().consulta("SELECT PROD_CODIGO FROM PRODUTOS").texto(0).toStdString(), "ABC-1");
}

TEST_F(Produtos, CasasConfiguradasVaoNaInstrucaoEOBancoGuardaTres)
{
    // For cost 12,34567 the statement carries 12.3457 with four places and 12.34567 with five. The
    // column keeps three places, so both end up as 12,346.
    for (int casas : {4, 5}) {
        SCOPED_TRACE(casas);
        // Both rounds use code 7, so the row of the first must go before the second is inserted.
        cx().executa("DELETE FROM PRODUTOS");
        // Set before novoForm(), because the number of zeros shown at opening follows it.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = casas;
        novoForm();
        EXPECT_EQ(texto("TXTPCUSTO"), casas == 4 ? "0,0000" : "0,00000");
        poe("TXTCODPRO", "7");
        preenche("PRODUTO", "12,34567", "20");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
        roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
        salva();
        // Taken straight after the save and before campo() sends a query of its own. In the
        // statement the decimal sign is a point, although the boxes use a comma.
        const std::string enviado = core::SQL_EXECUCAO().toStdString();
        EXPECT_NE(enviado.find(casas == 4 ? "'12.3457'" : "'12.34567'"), std::string::npos) << enviado;
        EXPECT_EQ(campo("PROD_PRECOCUSTO", "7"), "12,346");
    }
}

struct CasoRecusa {
    // One way to make a valid form invalid: nome labels the failure, prepara spoils a single field
    // after preenche(), and mensagem and foco are the text and the object name of the box expected
    // to hold the focus afterwards.
    const char* nome;
    std::function<void(Produtos&)> prepara;
    const char* mensagem;
    const char* foco;
};

TEST_F(Produtos, CadaVerificacaoDoSalvarRecusaComSuaMensagem)
{
    // Every case spoils one field only, so the message can come from no other check. Blanks count
    // as empty, 31 February is refused though it fits the mask, and "12abc" must not be read as
    // 12.
    const CasoRecusa casos[] = {
        {"sem_descricao", [](Produtos& t) { t.poe("TXTDSCPRO", "   "); }, "Descrição não preenchida, verifique",
         "TXTDSCPRO"},
        {"data_invalida", [](Produtos& t) { t.w<core::MascaraEdit>("mskDtCad")->setText("31/02/2024"); },
         "Data de cadastro invalida, verifique", "mskDtCad"},
        {"sem_unidade", [](Produtos& t) { t.combo("CMBUNIDADE")->setEditText(" "); },
         "Unidade não preenchida, verifique", "CMBUNIDADE"},
        {"custo_zero", [](Produtos& t) { t.poe("TXTPCUSTO", "0,00"); }, "Preço de custo invalido, verifique",
         "TXTPCUSTO"},
        {"letras_coladas_no_custo", [](Produtos& t) { t.poe("TXTPCUSTO", "12abc"); },
         "Preço de custo invalido, verifique", "TXTPCUSTO"},
        {"venda_zero", [](Produtos& t) { t.poe("TXTPVENDA", ""); }, "Preço de venda invalido, verifique",
         "TXTPVENDA"},
        {"letras_coladas_na_venda", [](Produtos& t) { t.poe("TXTPVENDA", "R$ 5"); },
         "Preço de venda invalido, verifique", "TXTPVENDA"},
        {"sem_fornecedor", [](Produtos& t) { t.combo("CMBFORNECEDORES")->setEditText(""); },
         "Forncedor não preenchida, verifique", "CMBFORNECEDORES"},
    };
    for (const CasoRecusa& c : casos) {
        SCOPED_TRACE(c.nome);
        novoForm();
        preenche();
        // Leaves the first tab on purpose. The refusal has to bring tab 0 back, or the box it puts
        // the focus on would be out of sight; starting on tab 0 would prove nothing.
        w<QTabWidget>("SSTab1")->setCurrentIndex(2);
        c.prepara(*this);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, QString::fromUtf8(c.mensagem), Button::Ok);
        salva();
        roteiro.verifyDone();
        EXPECT_EQ(roteiro.messages().size(), 1) << "no success message after a refusal";
        EXPECT_EQ(contagem(), 0);
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 0);
        // focusWidget() gives the child last given the focus within the form, even while the
        // window is hidden. It may be null, which becomes an empty name and fails the comparison
        // instead of crashing.
        EXPECT_EQ(form().focusWidget() ? form().focusWidget()->objectName().toStdString() : std::string(), c.foco);
    }
}

// Two checks of the save failing at once: only the earlier one speaks; mended,
// the later one speaks. The code question comes before every check.
TEST_F(Produtos, DoisChecksFalhandoSoOPrimeiroAvisaEDepoisOSegundo)
{
    // Unlike CasoRecusa this also carries conserta, which undoes quebra, so the first fault of a
    // pair can be mended on the same form while the second stays.
    struct Check {
        const char* nome;
        std::function<void(Produtos&)> quebra;
        std::function<void(Produtos&)> conserta;
        const char* mensagem;
        const char* foco;
    };
    // The order of the entries is part of the test: it must follow the order in which the save
    // checks, because each entry is paired with the one after it. A new check belongs at its own
    // place in the sequence, not at the end.
    const Check checks[] = {
        {"codigo", [](Produtos& t) { t.poe("TXTCODPRO", ""); }, [](Produtos& t) { t.poe("TXTCODPRO", "1"); },
         "Verifique o código", "TXTCODPRO"},
        {"descricao", [](Produtos& t) { t.poe("TXTDSCPRO", " "); }, [](Produtos& t) { t.poe("TXTDSCPRO", "PREGO"); },
         "Descrição não preenchida, verifique", "TXTDSCPRO"},
        {"data", [](Produtos& t) { t.w<core::MascaraEdit>("mskDtCad")->setText("31/02/2024"); },
         [](Produtos& t) { t.w<core::MascaraEdit>("mskDtCad")->setText("05/03/2024"); },
         "Data de cadastro invalida, verifique", "mskDtCad"},
        {"unidade", [](Produtos& t) { t.combo("CMBUNIDADE")->setEditText(""); },
         [](Produtos& t) { t.combo("CMBUNIDADE")->setEditText("UN"); }, "Unidade não preenchida, verifique",
         "CMBUNIDADE"},
        {"custo", [](Produtos& t) { t.poe("TXTPCUSTO", "0"); }, [](Produtos& t) { t.poe("TXTPCUSTO", "10"); },
         "Preço de custo invalido, verifique", "TXTPCUSTO"},
        {"venda", [](Produtos& t) { t.poe("TXTPVENDA", "0"); }, [](Produtos& t) { t.poe("TXTPVENDA", "13"); },
         "Preço de venda invalido, verifique", "TXTPVENDA"},
        {"fornecedor", [](Produtos& t) { t.combo("CMBFORNECEDORES")->setEditText(""); },
         [](Produtos& t) { t.combo("CMBFORNECEDORES")->setEditText("FORNECEDOR X"); },
         "Forncedor não preenchida, verifique", "CMBFORNECEDORES"},
        {"tipo", [](Produtos& t) { t.w<QCheckBox>("CHKUTILNOTA")->click(); },
         [](Produtos& t) { t.w<QCheckBox>("CHKUTILNOTA")->click(); },
         "SELECIONE SE O PRODUTO É DE NFE, SERVICO OU OUTRO.", "CHKUTILNOTA"},
    };
    // Scripts what one failing check says. "codigo" gives two prompts, the question answered No
    // and then the notice, because the second test below is not excluded by the first. "tipo"
    // differs in icon and in the capitals of its title.
    const auto espera = [&](testsupport::ScriptedInteraction& r, const Check& c) {
        if (QByteArray(c.nome) == "codigo")
            r.expect(Icon::Question, ATENCAO, "Código do produto não preenchido, deseja gerar um código ?",
                     Button::No, Button::No);
        if (QByteArray(c.nome) == "tipo")
            r.expect(Icon::Critical, QStringLiteral(u"ATENÇÃO"), QString::fromUtf8(c.mensagem), Button::Ok);
        else
            r.expect(Icon::Information, ATENCAO, QString::fromUtf8(c.mensagem), Button::Ok);
    };
    // Eight checks give seven neighbouring pairs. Neighbours are enough to fix the order: if each
    // check speaks before the next one, the whole sequence is settled.
    for (size_t i = 0; i + 1 < std::size(checks); ++i) {
        const Check& primeiro = checks[i];
        const Check& segundo = checks[i + 1];
        SCOPED_TRACE(std::string(primeiro.nome) + " + " + segundo.nome);
        novoForm();
        poe("TXTCODPRO", "1");
        preenche();
        primeiro.quebra(*this);
        segundo.quebra(*this);
        {
            testsupport::ScriptedInteraction r;
            espera(r, primeiro);
            salva();
            r.verifyDone();
            // Two messages for the code, one for the others. More would mean that the second fault
            // spoke as well.
            EXPECT_EQ(r.messages().size(), QByteArray(primeiro.nome) == "codigo" ? 2 : 1);
        }
        EXPECT_EQ(form().focusWidget() ? form().focusWidget()->objectName().toStdString() : "", primeiro.foco);
        // Only the first fault is mended. The second is still there from before and must now be
        // the one reported.
        primeiro.conserta(*this);
        {
            testsupport::ScriptedInteraction r;
            espera(r, segundo);
            salva();
            r.verifyDone();
            // A fixed 1 is right here, because "codigo" is the first entry and so is never the
            // second of a pair.
            EXPECT_EQ(r.messages().size(), 1);
        }
        EXPECT_EQ(form().focusWidget() ? form().focusWidget()->objectName().toStdString() : "", segundo.foco);
        EXPECT_EQ(contagem(), 0);
    }
}

TEST_F(Produtos, CodigoVazioPerguntaSeGera)
{
    produto("1", "A");
    produto("2", "B", 10, 15, "E");
    form();
    poe("TXTCODPRO", "");
    preenche();
    {
        testsupport::ScriptedInteraction roteiro;
        // The first button given is the operator's answer. Answering No leaves the code missing,
        // so the save stops with a notice and adds nothing.
        roteiro.expect(Icon::Question, ATENCAO, "Código do produto não preenchido, deseja gerar um código ?",
                       Button::No, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "Verifique o código", Button::Ok);
        salva();
    }
    EXPECT_EQ(contagem(), 2);
    {
        testsupport::ScriptedInteraction roteiro;
        // The same form is saved again, this time with Yes. Codes 1 and 2 are taken, the latter by
        // a deleted product, so 3 is generated and the save carries on.
        roteiro.expect(Icon::Question, ATENCAO, "Código do produto não preenchido, deseja gerar um código ?",
                       Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
        roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
        salva();
    }
    EXPECT_EQ(campo("PROD_NOME", "3"), "PARAFUSO") << "deleted codes are never proposed";
}

TEST_F(Produtos, TextoQueATabelaNaoGuardaERecusadoSemGravar)
{
    form();
    poe("TXTCODPRO", "5");
    // The snowman is a character the table cannot hold. It must be refused by name of field and
    // character, not stored as something else.
    preenche(QStringLiteral(u"PREGO \u2603"));
    testsupport::ScriptedInteraction roteiro;
    // The CFOP notice comes first, so the character is caught after the ordinary checks have
    // passed but before a row is written.
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    roteiro.expect(Icon::Critical, ATENCAO,
                   QStringLiteral(u"O campo Produto / Serviço contém o caractere \"\u2603\", que não pode ser gravado, "
                                  u"verifique."),
                   Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(roteiro.messages().size(), 2);
    EXPECT_EQ(contagem(), 0);
    EXPECT_EQ(texto("TXTDSCPRO"), QStringLiteral(u"PREGO \u2603")) << "the form keeps what was typed";
}

TEST_F(Produtos, DescricaoLongaNaoPassaDaLarguraDaColuna)
{
    // 150 characters against a limit of 100. QLineEdit cuts text set by code as well as typed
    // text, so the rest is gone before the save.
    const QString longa(150, u'X');
    poe("TXTDSCPRO", longa);
    EXPECT_EQ(w("TXTDSCPRO")->maxLength(), 100);
    EXPECT_EQ(texto("TXTDSCPRO").size(), 100);
    poe("TXTCODPRO", "9");
    // Passes on what the box already holds, because the default name would replace the long one.
    preenche(texto("TXTDSCPRO"));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
    salva();
    EXPECT_EQ(campo("PROD_NOME", "9"), std::string(100, 'X')) << "what the box shows is what is stored";
}

// --- changing a loaded product ---------------------------------------------------------

TEST_F(Produtos, CarregaEAlteraSoDepoisDaPergunta)
{
    // The margin shown after loading is (2000.25 - 1234.5) / 1234.5 * 100 = 62.029..., which
    // rounds to 62,03. The stock has one decimal and is shown as 12,5, without padding.
    produto("10", "MARTELO", 1234.5, 2000.25, "C", 12.5);
    form();
    poe("TXTCODPRO", "10");
    QTest::keyClick(w("TXTCODPRO"), Qt::Key_Return);
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "MARTELO");
    EXPECT_EQ(texto("TXTPCUSTO").toStdString(), "1.234,50");
    EXPECT_EQ(texto("TXTPVENDA").toStdString(), "2.000,25");
    EXPECT_EQ(texto("txtLucro").toStdString(), "62,03");
    EXPECT_EQ(texto("TxtSaldo").toStdString(), "12,5");
    EXPECT_EQ(w<core::MascaraEdit>("mskDtCad")->text().toStdString(), "05/03/2024");
    poe("TXTDSCPRO", "MARTELO DE UNHA");
    {
        testsupport::ScriptedInteraction roteiro;
        // With No the table keeps the old name and the box keeps the new one, so the next save
        // asks the same question again and can still write the change.
        roteiro.expect(Icon::Information, ATENCAO, "Deseja salvar as alterações?", Button::No, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "O produto não sofreu alterações.", Button::Ok);
        salva();
    }
    EXPECT_EQ(campo("PROD_NOME", "10"), "MARTELO");
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "MARTELO DE UNHA") << "the form is left as it was";
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Deseja salvar as alterações?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
        roteiro.expect(Icon::None, "KORVANTO", "Produto alterado com sucesso.", Button::Ok);
        salva();
    }
    EXPECT_EQ(campo("PROD_NOME", "10"), "MARTELO DE UNHA");
    EXPECT_EQ(contagem(), 1);
}

TEST_F(Produtos, CustoZeroCarregaMargemMenosCem)
{
    // The margin divides by the cost, which is impossible with cost 0. The form shows -100 for
    // that case, whatever the sale price.
    produto("3", "BRINDE", 0, 5);
    form();
    carrega("3");
    EXPECT_EQ(texto("txtLucro").toStdString(), "-100");
}

TEST_F(Produtos, CodigoSemProdutoDeixaOCodigoNumFormularioLimpo)
{
    produto("1", "A");
    form();
    // Leftovers of an unsaved product. Loading an unknown code must clear them, or they would be
    // saved under that code, yet keep the code so that a new product can be entered with it.
    preenche("SOBRA");
    carrega("XYZ");
    EXPECT_EQ(texto("TXTCODPRO").toStdString(), "XYZ");
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "");
    preenche("NOVO");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
    salva();
    EXPECT_EQ(campo("PROD_NOME", "XYZ"), "NOVO");
}

TEST_F(Produtos, ProdutoExcluidoPedeReativacao)
{
    produto("8", "SERROTE", 10, 15, "E");
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Esse produto foi excluido, Deseja reativalo ?", Button::No,
                       Button::No);
        // Answering No empties the code box, so the deleted product is not left half loaded, and
        // its status stays "E".
        carrega("8");
    }
    EXPECT_EQ(texto("TXTCODPRO").toStdString(), "");
    EXPECT_EQ(campo("PROD_STATUS", "8"), "E");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Esse produto foi excluido, Deseja reativalo ?", Button::Yes,
                       Button::No);
        carrega("8");
    }
    EXPECT_EQ(campo("PROD_STATUS", "8"), "C") << "written at once, before any save";
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "SERROTE");
}

// --- two workstations ---------------------------------------------------------------------

TEST_F(Produtos, CodigoPropostoTomadoPorOutroTerminalVaiParaOProximo)
{
    produto("1", "A");
    form();
    // The test rests on 2 being proposed by the form and not typed, so it stops here if that
    // fails.
    ASSERT_EQ(texto("TXTCODPRO").toStdString(), "2");
    preenche("MEU PRODUTO");
    // Written through the other connection after the form has opened, so the form still believes 2
    // is free.
    testsupport::BancoDeTeste::instancia().admin().executa(
        "INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES ('2', 'DO OUTRO TERMINAL', 'C')");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
        roteiro.expect(Icon::Information, ATENCAO,
                       "O código 2 já foi usado em outro terminal; o registro foi gravado com o código 3.",
                       Button::Ok);
        roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
        // Because the code was only a proposal, the clash is settled by moving to the next free
        // number, 3, and telling the operator. The other terminal's row is left alone.
        salva();
    }
    EXPECT_EQ(campo("PROD_NOME", "2"), "DO OUTRO TERMINAL");
    EXPECT_EQ(campo("PROD_NOME", "3"), "MEU PRODUTO");
}

TEST_F(Produtos, CodigoDigitadoTomadoPorOutroTerminalERecusado)
{
    form();
    // Here the code is the operator's own choice. The same clash is refused instead of renumbered,
    // since another code would not be what was asked for, and the form keeps its contents.
    poe("TXTCODPRO", "A100");
    preenche("MEU PRODUTO");
    testsupport::BancoDeTeste::instancia().admin().executa(
        "INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES ('A100', 'DO OUTRO TERMINAL', 'C')");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    roteiro.expect(Icon::Critical, ATENCAO,
                   "O código A100 já está cadastrado em outro produto; o produto não foi gravado.", Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(roteiro.messages().size(), 2) << "no success message";
    EXPECT_EQ(campo("PROD_NOME", "A100"), "DO OUTRO TERMINAL");
    EXPECT_EQ(contagem(), 1);
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "MEU PRODUTO");
}

TEST_F(Produtos, EdicaoNaoSobrescreveMudancaDeOutroTerminal)
{
    produto("10", "MARTELO");
    form();
    carrega("10");
    poe("TXTDSCPRO", "MARTELO MEU");
    // Changes the row between loading and saving. Writing the operator's version now would
    // silently undo the other terminal's change, so the save has to notice that the row is no
    // longer the one it loaded.
    testsupport::BancoDeTeste::instancia().admin().executa(
        "UPDATE PRODUTOS SET PROD_NOME = 'MARTELO DO OUTRO' WHERE PROD_CODIGO = '10'");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "Deseja salvar as alterações?", Button::Yes, Button::No);
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    roteiro.expect(Icon::Warning, ATENCAO,
                   "Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.",
                   Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(campo("PROD_NOME", "10"), "MARTELO DO OUTRO");
}

// --- deleting -----------------------------------------------------------------------------

TEST_F(Produtos, ExcluirMarcaEQuandoNadaMudaDizPorque)
{
    produto("4", "ALICATE");
    form();
    // The code is only typed, not loaded. Deleting needs no more than what is in the code box.
    poe("TXTCODPRO", "4");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir este produto?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "O produto foi excluído com sucesso", Button::Ok);
        w<QPushButton>("btnExcluir")->click();
    }
    // Deleting changes the status to "E" and keeps the row, which is why the code stays taken when
    // free numbers are looked for.
    EXPECT_EQ(campo("PROD_STATUS", "4"), "E") << "the row and its code stay";
    EXPECT_EQ(texto("TXTCODPRO").toStdString(), "");
    EXPECT_EQ(linhaDe("4"), -1);
    poe("TXTCODPRO", "99");
    {
        testsupport::ScriptedInteraction roteiro;
        // The question comes before the code is looked up, so an unknown code is reported only
        // after Yes.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir este produto?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "Nenhum produto tem o código 99; nada foi excluído.",
                       Button::Ok);
        w<QPushButton>("btnExcluir")->click();
    }
    {
        testsupport::ScriptedInteraction roteiro;
        // After No there is no further message.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir este produto?", Button::No, Button::No);
        poe("TXTCODPRO", "4");
        w<QPushButton>("btnExcluir")->click();
    }
}

// --- units -------------------------------------------------------------------------------------

TEST_F(Produtos, UnidadeNovaCurtaLongaEVazia)
{
    form();
    // A short unknown unit can be added on leaving the box. It is turned to capitals and goes both
    // into the table and into the list of the combo.
    combo("CMBUNIDADE")->setEditText("cx");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Unidade não cadastrada, deseja adiciona-la ?", Button::Yes,
                       Button::No);
        sai("CMBUNIDADE");
    }
    EXPECT_EQ(combo("CMBUNIDADE")->currentText().toStdString(), "CX");
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM UNIDADES WHERE UNI_UNI = 'CX'").campo(0).toInt(), 1);
    EXPECT_NE(combo("CMBUNIDADE")->findText("CX"), -1);
    combo("CMBUNIDADE")->setEditText("BD");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Unidade não cadastrada, deseja adiciona-la ?", Button::No,
                       Button::No);
        sai("CMBUNIDADE");
    }
    // Refusing to add the unit puts back the default and does not leave an unknown one in the box.
    EXPECT_EQ(combo("CMBUNIDADE")->currentText().toStdString(), "UN");
    // Too long for a unit. It is refused without being offered for adding, and the text stays for
    // the operator to correct.
    combo("CMBUNIDADE")->setEditText("CAIXA");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Unidade invalida, verifique", Button::Ok);
        sai("CMBUNIDADE");
    }
    EXPECT_EQ(combo("CMBUNIDADE")->currentText().toStdString(), "CAIXA") << "nothing cut";
    // The five seeded units plus CX; neither BD nor CAIXA was stored.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM UNIDADES").campo(0).toInt(), 6);
    // With the apostrophe and the blanks taken away nothing remains, so this counts as no unit at
    // all.
    combo("CMBUNIDADE")->setEditText(" ' ");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Unidade não selecionada, verifique", Button::Ok);
        sai("CMBUNIDADE");
    }
}

// --- location completion ----------------------------------------------------------------------

TEST_F(Produtos, LocalCompletaComCuringasLiterais)
{
    produto("1", "A");
    produto("2", "B");
    produto("3", "C");
    produto("4", "D");
    // The values are chosen to expose wildcards: if _ stood for any character, "A_" would also fit
    // AXB, and if % did, a lone "%" would fit every location.
    cx().executa("UPDATE PRODUTOS SET PROD_SETOR = CASE PROD_CODIGO WHEN '1' THEN 'DEPOSITO A' "
                 "WHEN '2' THEN 'AXB' WHEN '3' THEN 'A_B' ELSE 'AB%C' END");
    QLineEdit* setor = w("txtSetor");
    // Typed letters become capitals and the rest of the match is added as selected text: "dep"
    // gives "DEP" plus the selected "OSITO A". The cursor stays at 3, so the next key typed
    // replaces the offer.
    QTest::keyClicks(setor, "dep");
    EXPECT_EQ(setor->text().toStdString(), "DEPOSITO A");
    EXPECT_EQ(setor->selectedText().toStdString(), "OSITO A");
    EXPECT_EQ(setor->cursorPosition(), 3);
    // Backspace removes only the selected rest. If the lookup ran again on "DEP" it would bring
    // the same rest back and the operator could not get rid of it.
    QTest::keyClick(setor, Qt::Key_Backspace);
    EXPECT_EQ(setor->text().toStdString(), "DEP") << "the offered rest is removed and not offered again at once";
    setor->clear();
    QTest::keyClicks(setor, "A_");
    EXPECT_EQ(setor->text().toStdString(), "A_B") << "_ matches only itself";
    setor->clear();
    QTest::keyClicks(setor, "AB%");
    EXPECT_EQ(setor->text().toStdString(), "AB%C");
    setor->clear();
    QTest::keyClicks(setor, "%");
    EXPECT_EQ(setor->text().toStdString(), "%") << "% matches only itself";
    setor->clear();
    QTest::keyClicks(setor, "'D");
    EXPECT_EQ(setor->text().toStdString(), "DEPOSITO A") << "apostrophes are left out of the lookup";
    // A character the table cannot hold matches no stored value, so the answer is empty.
    EXPECT_EQ(products::PrimeiroValorQueComeca("PRODUTOS", "PROD_SETOR", QStringLiteral(u"\u2603")), "");
    // Delete with a selection past the start empties the box.
    setor->setText("DEPOSITO A");
    // Four characters from position 3 on are selected, yet Delete clears the whole text and not
    // just those four.
    setor->setSelection(3, 4);
    QTest::keyClick(setor, Qt::Key_Delete);
    EXPECT_EQ(setor->text().toStdString(), "");
}

// --- the list and the search --------------------------------------------------------------------

TEST_F(Produtos, ListaArredondaDinheiroEMostraQuantidades)
{
    // Money is rounded to two places and then shown with the configured number: 10.125 becomes
    // 10.13 and appears as 10,130 with three places, and 1234.568 appears as 1.234,570. Quantities
    // follow other rules: 12.5 is shown as 12,50 and a whole 1234 as it is, without a thousands
    // point.
    produto("1", "BETA", 10.125, 1234.568, "C", 12.5);
    produto("2", "ALFA", 1, 2, "C", 1234);
    produto("3", "GAMA", 1, 2, "E");
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    form();
    EXPECT_EQ(nomesDaLista(), (QStringList {"ALFA", "BETA"})) << "deleted products are left out";
    EXPECT_EQ(grade()->TextMatrix(grade()->Rows() - 1, 1), "") << "the empty row stays last";
    const int beta = linhaDe("1");
    EXPECT_EQ(celula(beta, "PRECO CUSTO"), "10,130");
    EXPECT_EQ(celula(beta, "PRECO VENDA"), "1.234,570");
    EXPECT_EQ(celula(beta, "ESTOQUE"), "12,50");
    EXPECT_EQ(celula(linhaDe("2"), "ESTOQUE"), "1234");
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
    // The setting alone does not redraw a list already filled, so the form is opened anew.
    novoForm();
    EXPECT_EQ(celula(linhaDe("1"), "PRECO CUSTO"), "10,13");
    // Z to A.
    w<QCheckBox>("chkdecrescente")->click();
    // The two order boxes exclude each other; choosing one clears the other and lists again.
    EXPECT_FALSE(w<QCheckBox>("chkcrescente")->isChecked());
    EXPECT_EQ(nomesDaLista(), (QStringList {"BETA", "ALFA"}));
}

TEST_F(Produtos, BuscaLiteralEExcluidosSoComAMarca)
{
    produto("1", "A_B", 1, 2);
    produto("2", "AXB", 1, 2);
    produto("3", "PARAFUSO", 1, 2);
    produto("4", "PARAFUSO VELHO", 1, 2, "E");
    QLineEdit* busca = w("TXTBUSCA");
    // As a wildcard, _ would match every name. As a plain character it is found only in A_B.
    busca->setText("_");
    EXPECT_EQ(nomesDaLista(), QStringList {"A_B"});
    busca->setText("PA'R%A\"");
    EXPECT_EQ(busca->text().toStdString(), "PARA") << "quotes and % are deleted from the text";
    EXPECT_EQ(nomesDaLista(), QStringList {"PARAFUSO"});
    // The mark switches the search to the deleted products and does not add them to the live ones:
    // PARAFUSO also begins with PARAF but must not appear.
    w<QCheckBox>("chkExcluido")->setChecked(true);
    busca->setText("PARAF");
    EXPECT_EQ(nomesDaLista(), QStringList {"PARAFUSO VELHO"});
    // The mark is still on here, so with an empty text it has no effect.
    busca->setText("");
    QStringList outros = nomesDaLista();
    // Sorted because only the content matters at this point. X comes before _ in character order,
    // hence AXB first.
    outros.sort();
    EXPECT_EQ(outros, (QStringList {"AXB", "A_B", "PARAFUSO"})) << "an empty text lists the others";
    busca->setText(QStringLiteral(u"\u2603"));
    EXPECT_TRUE(nomesDaLista().isEmpty()) << "a character the tables cannot hold finds nothing";
    // Typed characters of the list are dropped, letters become capitals.
    busca->clear();
    QTest::keyClicks(busca, "a'%b");
    EXPECT_EQ(busca->text().toStdString(), "AB");
}

TEST_F(Produtos, DuploCliqueCarregaOProduto)
{
    form();
    // The header and the empty last row.
    EXPECT_EQ(grade()->Rows(), 2);
    {
        testsupport::ScriptedInteraction roteiro;   // nothing to ask on the empty row
        duploClique(1);
    }
    // Inserted behind the form's back, so novoForm() is needed for it to be listed.
    produto("5", "SERRA");
    novoForm();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, QStringLiteral(u"ATENÇÃO"), "DESEJA ALTERAR O ITEM? ", Button::Yes, Button::Yes);
    duploClique(linhaDe("5"));
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "SERRA");
}

// --- keys, searches and rights --------------------------------------------------------------------

TEST_F(Produtos, F3CarregaOProdutoEscolhidoF4EF5OFornecedor)
{
    produto("7", "TALHADEIRA");
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN) VALUES (3, 'FERRAGENS LTDA', 'FERRAGENS')");
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        // The handler plays the operator in the search window: it leaves the chosen code in the
        // shared result and returns Accepted, which the form then reads.
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = "7";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w("TXTEAN"), Qt::Key_F3);
    }
    EXPECT_EQ(texto("TXTDSCPRO").toStdString(), "TALHADEIRA");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = "3";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w("TXTEAN"), Qt::Key_F4);
    }
    // The supplier is found by its number 3, and the box takes the trade name in FORFAN, not the
    // FORNOM.
    EXPECT_EQ(combo("CMBFORNECEDORES")->currentText().toStdString(), "FERRAGENS");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada");
        QTest::keyClick(w("TXTEAN"), Qt::Key_F5);
    }
    EXPECT_EQ(combo("CMBFORNECEDORES")->currentText().toStdString(), "") << "closed without a choice";
}

TEST_F(Produtos, F1EF2InertesSemDireitoAosBotoes)
{
    // The constructor has already granted every button, and direitos() only adds rows, so the old
    // ones must go first.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    direitos("S", {"btnNovo", "btnSalvar"});
    // Built by hand because form() opens without the gate, and it is the gate that applies the
    // rights. The helpers w() and poe() would open another form, so the children are looked up on
    // this one.
    std::unique_ptr<QDialog> d(core::criaFormulario("FrmProdutos", "CADASTROS DE PRODUTOS"));
    auto* f = qobject_cast<FrmProdutos*>(d.get());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->abrePeloPortao(true));
    auto* novo = f->findChild<QPushButton*>("btnNovo");
    auto* salvar = f->findChild<QPushButton*>("btnSalvar");
    EXPECT_FALSE(novo->isEnabled());
    // A denied button has its caption put between # signs as well as being disabled.
    EXPECT_EQ(novo->text().toStdString(), "#F1 - Novo#");
    EXPECT_EQ(salvar->text().toStdString(), "#F2 - Salvar#");
    EXPECT_TRUE(f->findChild<QPushButton*>("btnExcluir")->isEnabled());
    // The form is filled so that the save would pass its field checks. If F2 does nothing, only
    // the missing right can be the cause.
    f->findChild<QLineEdit*>("TXTCODPRO")->setText("77");
    f->findChild<QLineEdit*>("TXTDSCPRO")->setText("PRODUTO");
    f->findChild<QLineEdit*>("TXTPCUSTO")->setText("1");
    f->findChild<QLineEdit*>("TXTPVENDA")->setText("2");
    f->findChild<QComboBox*>("CMBFORNECEDORES")->setEditText("X");
    testsupport::ScriptedInteraction roteiro;   // any prompt fails the test
    QTest::keyClick(f->findChild<QLineEdit*>("TXTDSCPRO"), Qt::Key_F2);
    QTest::keyClick(f->findChild<QLineEdit*>("TXTDSCPRO"), Qt::Key_F1);
    EXPECT_EQ(contagem(), 0);
    // The table is empty, so a working F1 would have put 1 in place of 77.
    EXPECT_EQ(f->findChild<QLineEdit*>("TXTCODPRO")->text().toStdString(), "77");
}

TEST_F(Produtos, FornecedorAbreOCadastroPeloNome)
{
    // The supplier form has a rights row of its own, with id 2, since the constructor grants only
    // the product register.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('CADASTRO DE FORNECEDORES', '1', 2, 'FRMCADFORN', 'S')");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmCadForn");
    w<QPushButton>("cmdForn")->click();
}

// --- the cost calculator --------------------------------------------------------------------------

TEST_F(Produtos, CalculadoraDeCusto)
{
    form();
    EXPECT_FALSE(w<QPushButton>("cmdcalculacusto")->isEnabled()) << "off unless the setting says S";
    cx().executa("INSERT INTO CONFIGURA (CONF_HABILITA_CALCULA_CUSTO) VALUES ('S')");
    // The setting is read when the form opens, so the row just added needs a new form to show.
    novoForm();
    ASSERT_TRUE(w<QPushButton>("cmdcalculacusto")->isEnabled());
    {
        testsupport::ScriptedInteraction roteiro;
        // 100 plus 10 percent IPI is 110. The freight is 50 on a note of 1000, or 5 percent, and 5
        // percent of 110 is 5.50, giving 115,50.
        roteiro.expectInput("Digite o valor do produto", "100", "")
            .expectInput("Digite a porcentagem do ipi", "10", "0")
            .expectInput("Digite o valor do frete", "50", "")
            .expectInput("Digite o valor total da nota com IPI", "1000", "");
        QTest::mouseClick(w<QPushButton>("cmdcalculacusto"), Qt::LeftButton);
    }
    EXPECT_EQ(texto("TXTPCUSTO").toStdString(), "115,50");
    {
        testsupport::ScriptedInteraction roteiro;
        // "1.000" is one thousand, with a point for thousands. The IPI cannot be read, and
        // answering No goes on without it. The note total of 0 cannot be divided by, so no freight
        // is added.
        roteiro.expectInput("Digite o valor do produto", "1.000", "")
            .expectInput("Digite a porcentagem do ipi", "abc", "0");
        roteiro.expect(Icon::Question, ATENCAO, "Valor invalido. Deseja verificar ?", Button::No, Button::Yes);
        roteiro.expectInput("Digite o valor do frete", "50", "")
            .expectInput("Digite o valor total da nota com IPI", "0", "");
        QTest::mouseClick(w<QPushButton>("cmdcalculacusto"), Qt::LeftButton);
    }
    EXPECT_EQ(texto("TXTPCUSTO").toStdString(), "1.000,00") << "IPI ignored, a zero total adds no freight";
    {
        testsupport::ScriptedInteraction roteiro;
        // Without a product value there is nothing to calculate, so No cancels here instead of
        // going on, and the cost box keeps the result of the run before.
        roteiro.expectInput("Digite o valor do produto", "cem", "");
        roteiro.expect(Icon::Question, ATENCAO, "Valor invalido. Deseja verificar ?", Button::No, Button::Yes);
        roteiro.expect(Icon::Critical, ATENCAO, "Calculo cancelado", Button::Ok);
        QTest::mouseClick(w<QPushButton>("cmdcalculacusto"), Qt::LeftButton);
    }
    EXPECT_EQ(texto("TXTPCUSTO").toStdString(), "1.000,00");
}

TEST_F(Produtos, PrecosSeguemAoSairDasCaixas)
{
    form();
    // Setting the texts recalculates nothing that is checked here; leaving the box does. Cost 10
    // with margin 50 gives 15,00.
    poe("TXTPCUSTO", "10");
    poe("txtLucro", "50");
    sai("TXTPCUSTO");
    EXPECT_EQ(texto("TXTPVENDA").toStdString(), "15,00");
    // The other direction: leaving the sale price keeps the cost and works out the margin, (20 -
    // 10) / 10 * 100 = 100.
    poe("TXTPVENDA", "20");
    sai("TXTPVENDA");
    EXPECT_EQ(texto("txtLucro").toStdString(), "100");
    // Letters typed into a price box are dropped.
    w("TXTPVENDA")->clear();
    // Sent key by key, as the filter works on typing. Digits and the decimal comma stay, so
    // "1a2,5x" ends as 12,5.
    QTest::keyClicks(w("TXTPVENDA"), "1a2,5x");
    EXPECT_EQ(texto("TXTPVENDA").toStdString(), "12,5");
}

// --- the listing ------------------------------------------------------------------------------------

const char* const PERGUNTA_LISTAGEM =
    "PARA VISUALIZAR SOMENTE OS QUE TEM EM ESTOQUE DIGITE NÃO OU DIGITE SIM PARA TODOS!";

TEST_F(Produtos, ListagemPerguntaEAbreAPrevia)
{
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        // Yes lists every live product and No only those with stock. The table is still empty, so
        // even Yes finds nothing.
        roteiro.expect(Icon::Information, "KORVANTO", PERGUNTA_LISTAGEM, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "KORVANTO", "NÃO HÁ INFORMAÇÕES PARA O SOLICITADO.", Button::Ok);
        w<QPushButton>("btnrelprod")->click();
    }
    // Stock 0: left out with No, listed with Yes. The same form is used throughout, so each press
    // of the button must query the table again.
    produto("1", "SERRA", 1, 2, "C", 0);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", PERGUNTA_LISTAGEM, Button::No, Button::No);
        roteiro.expect(Icon::Information, "KORVANTO", "NÃO HÁ INFORMAÇÕES PARA O SOLICITADO.", Button::Ok);
        w<QPushButton>("btnrelprod")->click();
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", PERGUNTA_LISTAGEM, Button::Yes, Button::No);
        roteiro.expectModal("ActvProdutos");
        w<QPushButton>("btnrelprod")->click();
    }
}

TEST_F(Produtos, ListagemEmPdfSoComEstoqueNaoZero)
{
    // An older database whose stock column takes Null.
    cx().executa("ALTER TABLE PRODUTOS MODIFY PROD_ESTOQUE DOUBLE(19,3) NULL");
    // One product for each side of the stock filter: positive, negative, zero, Null and deleted. A
    // negative stock is not zero and must be listed.
    produto("1", "ARRUELA", 1, 2, "C", 1234.5);
    produto("2", "BROCA", 1, 2, "C", -2);
    produto("3", "CHAVE", 1, 2, "C", 0);
    produto("4", "DISCO", 1, 2, "C", QVariant());
    produto("5", "ESMERIL", 1, 2, "E", 5);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("produtos.pdf");
    // Builds the report directly, without form or prompts. The argument false asks only for
    // products with stock, as the answer No does.
    ASSERT_TRUE(products::RelatorioProdutos(products::ConsultaListagemProdutos(false)).geraPdf(pdf));
    const QString texto = testsupport::paginasPdf(pdf).join("\n");
    EXPECT_TRUE(texto.contains("PRODUTOS")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(platform::hoje().toString("dd/MM/yyyy")));
    EXPECT_TRUE(texto.contains("ARRUELA"));
    EXPECT_TRUE(texto.contains("1.234,500"));
    EXPECT_TRUE(texto.contains("BROCA"));
    EXPECT_TRUE(texto.contains("-2,000"));
    EXPECT_FALSE(texto.contains("CHAVE")) << "stock 0 left out";
    EXPECT_FALSE(texto.contains("DISCO")) << "stock Null left out";
    EXPECT_FALSE(texto.contains("ESMERIL")) << "deleted products never appear";
    const QString todos = dir.filePath("todos.pdf");
    // With true the stock no longer matters, so zero and Null appear, but the deleted product
    // stays out.
    ASSERT_TRUE(products::RelatorioProdutos(products::ConsultaListagemProdutos(true)).geraPdf(todos));
    const QString t2 = testsupport::paginasPdf(todos).join("\n");
    EXPECT_TRUE(t2.contains("CHAVE"));
    EXPECT_TRUE(t2.contains("DISCO"));
    EXPECT_FALSE(t2.contains("ESMERIL"));
}

// --- the stock entry's pre-fill --------------------------------------------------------------------

TEST_F(Produtos, EntradaDeEstoquePreencheUmProdutoNovo)
{
    produto("1", "A");
    // Neither of the opening calls used elsewhere is made here: the caller fills the form before
    // it is opened.
    std::unique_ptr<QDialog> d(core::criaFormulario("FrmProdutos", "CADASTROS DE PRODUTOS"));
    auto* f = qobject_cast<FrmProdutos*>(d.get());
    ASSERT_NE(f, nullptr);
    products::Produto p;
    // Also the first free number, as only 1 is taken. That matters for the clash below.
    p.codigo = "2";
    p.ean = "7891234567895";
    p.nome = "CABO FLEXIVEL";
    p.unidade = "MT";
    p.custo = "3,75";
    p.fornecedor = "CABOS SA";
    p.ncm = "85444900";
    f->preencheNovoProduto(p);
    EXPECT_EQ(f->TXTCODPRO()->text().toStdString(), "2");
    EXPECT_EQ(f->findChild<QLineEdit*>("txtncm")->text().toStdString(), "85444900");
    EXPECT_EQ(f->findChild<QLineEdit*>("TXTPCUSTO")->text().toStdString(), "3,75");
    // The pre-fill has no sale price here, and the save refuses a product without one.
    f->findChild<QLineEdit*>("TXTPVENDA")->setText("5");
    // Another terminal takes number 2 meanwhile: the free number moves on.
    testsupport::BancoDeTeste::instancia().admin().executa(
        "INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES ('2', 'OUTRO', 'C')");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);   // no company row
    // A code that came with the pre-fill is treated as a proposal, so it moves on to 3. The typed
    // A100 in the earlier test was refused instead.
    roteiro.expect(Icon::Information, ATENCAO,
                   "O código 2 já foi usado em outro terminal; o registro foi gravado com o código 3.", Button::Ok);
    roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
    QTest::mouseClick(f->findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
    EXPECT_EQ(campo("PROD_NOME", "3"), "CABO FLEXIVEL");
    EXPECT_EQ(campo("PROD_UNIDADE", "3"), "MT");
}

} // namespace

namespace {

// The quote form sets the code and loads the product before showing the form.
TEST_F(Produtos, OrcamentoCarregaUmProdutoAntesDeMostrar)
{
    produto("10", "MARTELO");
    std::unique_ptr<QDialog> d(core::criaFormulario("FrmProdutos", "CADASTROS DE PRODUTOS"));
    auto* f = qobject_cast<FrmProdutos*>(d.get());
    ASSERT_NE(f, nullptr);
    f->TXTCODPRO()->setText("10");
    // Loads by the code just set, with the form still hidden and not yet started.
    f->MOSTRA_produtos();
    testsupport::ScriptedInteraction roteiro;
    // The handler runs in place of the modal loop. It shows the form so that its start code runs,
    // and reads the name afterwards; had the start cleared the boxes, MARTELO would be gone. Its
    // parameter d hides the outer d and is the dialog given to runModal.
    roteiro.expectModal("FrmProdutos", [](QDialog* d) {
        d->show();   // the form's own start does not clear what the caller loaded
        EXPECT_EQ(d->findChild<QLineEdit*>("TXTDSCPRO")->text().toStdString(), "MARTELO");
        d->hide();
        return int(QDialog::Rejected);
    });
    platform::interaction().runModal(f);
}

} // namespace
