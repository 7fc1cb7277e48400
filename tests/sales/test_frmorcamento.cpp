/*
 * Checks the quote form from its opening to its stored items, mostly by typing as an operator
 * would and then reading boxes, focus, grid and messages. The tests on the Orcamento fixture
 * follow the path of an entry: customer, entry line, stock box, grid row, totals. Each check of
 * the path has its own message and its own box to return to, so a test fails when either changes.
 * Loops over cases reset m_form to begin each round on a new form, while the database keeps its
 * rows until the next test. The last tests leave the form aside and call the saving of items and
 * the reading of typed amounts directly.
 */
#include "formorcamento.h"

#include "sales/frmconsultaorcamento.h"
#include "sales/frmorcamento.h"
#include "sales/orcamento.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "products/frmprodutos.h"
#include "programa/ligacao.h"
#include "registers/frmcadcli.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace salestest;

// ---------------------------------------------------------------- opening

TEST(OrcamentoPeloMenu, AbreOFormularioRealPeloPortaoOuAvisaESemForm)
{
    // This test opens the form from the menu and not through the fixture, so it does the linking,
    // the schema and the reset of the globals itself.
    testsupport::AmbienteTemporario amb;
    programa::LigaPrograma();
    testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
    core::reiniciaGlobais();
    for (const bool comDireito : {true, false}) {
        SCOPED_TRACE(comDireito);
        // The refused case has no row at all for the form, which is more than a flag of "N": the
        // refusal itself must then leave a row with "N", as the query below checks.
        concede(comDireito ? QList<std::pair<QString, QString>> {{"frmOrcamento", "S"}}
                           : QList<std::pair<QString, QString>> {},
                todosOsBotoes());
        shell::MDICadastros principal;
        ScriptedInteraction r;
        bool aberto = false;
        if (comDireito)
            r.expectModal("frmOrcamento", [&](QDialog* d) {
                aberto = qobject_cast<sales::frmOrcamento*>(d) != nullptr;
                EXPECT_EQ(d->windowTitle(), TITULO);
                // Returning a result ends the modal window, so the trigger of the menu action can
                // return.
                return int(QDialog::Rejected);
            });
        else
            r.expect(Icon::Critical, u"Atenção", u"Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
        principal.acao("Orcamento")->trigger();
        r.verifyDone();
        EXPECT_EQ(aberto, comDireito);
        if (!comDireito) {
            // Recorded for the operator with the right denied.
            EXPECT_EQ(cx().consulta("SELECT UPPER(MOD_FLAG) FROM FRM_AUTORIZADOS WHERE MODULO = 'FRMORCAMENTO'")
                          .texto(0),
                      "N");
        }
    }
}

TEST_F(Orcamento, AoAbrirPropoeNumeroMontaGradesEListas)
{
    // The stored numbers leave a gap, and the form must propose 3, the lowest free one, and not 5,
    // the one after the highest. The rows go in before form(), because the number is chosen on
    // opening.
    cx().executa("INSERT INTO ORCAMENTO (ORC_COD) VALUES ('1'), ('2'), ('4')");
    form();
    EXPECT_EQ(form().windowTitle(), TITULO);
    EXPECT_EQ(texto("txtPed"), "3");
    EXPECT_EQ(w<QComboBox>("cmbStatus")->currentText(), "PEDIDO");
    EXPECT_TRUE(w<QComboBox>("cmbStatus")->isEditable());
    EXPECT_EQ(w<core::MascaraEdit>("mskData")->text(), platform::hoje().toString("dd/MM/yyyy"));
    EXPECT_EQ(texto("TXTFRETE"), "0,00");
    EXPECT_TRUE(w<QRadioButton>("optNada")->isChecked());
    EXPECT_EQ(w<QRadioButton>("optNada")->text(), "Boletos");
    EXPECT_EQ(w<QRadioButton>("optEletronica")->text(), "Nota Eletronica ");
    const auto itens = [](QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    EXPECT_EQ(itens(w<QComboBox>("CMBESTOQUE")), (QStringList {"SIM", "NAO"}));
    // The stock box opens with no choice although its list has two entries; an item entered that
    // way is stored in the grid as "NÃO".
    EXPECT_EQ(w<QComboBox>("CMBESTOQUE")->currentText(), "");
    EXPECT_EQ(itens(w<QComboBox>("CMBFORNECEDORES")), (QStringList {"ALFA", "BETA", "GAMA"}));
    EXPECT_EQ(linhaDaGrade(0), (QStringList {"SELECT", u"CÓDIGO."_qs, "DESCRICAO", "QTD", u"VALOR UNITÁRIO TOVIN"_qs,
                                              u"VALOR UNITÁRIO CLIENTE"_qs, "TOTAL TOVIN", "TOTAL CLIENTE",
                                              "FORNECEDOR", "ESTOQUE"}));
    // An empty grid has two rows, the titles and one blank row. The other tests count from this:
    // one item makes three rows and two items make four.
    EXPECT_EQ(grade()->Rows(), 2);
    auto* parcelas = w<core::Grade>("GRIDPARCELA");
    EXPECT_EQ(parcelas->Rows(), 2);
    EXPECT_EQ(parcelas->TextMatrix(0, 0), "PARC.");
    EXPECT_EQ(parcelas->TextMatrix(0, 3), u"Nº DOC."_qs);
    for (const char* oculto : {"TXTALTERARPARCELA", "MSKALTERADATA", "TXTALTERAVALOR", "TXTALTERARDOC", "BTNALTERAR"})
        EXPECT_FALSE(w<QWidget>(oculto)->isVisible()) << oculto;
    const QStringList legendas {"Novo", "Salvar", "Excluir", u"Impressão"_qs, "Concluir", "Sair"};
    // The index runs along with the button names, so both lists must keep the same order and
    // length.
    int i = 0;
    for (const char* b : {"cmdNovo", "cmdSalvar", "cmdExcluir", "cmdVisualiza", "cmdconcluir", "cmdFechar"})
        EXPECT_EQ(w<QPushButton>(b)->text(), legendas[i++]);
}

// A button the operator's rights disable stays disabled when the form
// enables it (taking an item back enables "Alterar"); an allowed one is enabled.
TEST_F(Orcamento, BotaoNegadoFicaDesabilitadoAoRetomarItem)
{
    for (const bool negado : {true, false}) {
        SCOPED_TRACE(negado);
        // The old form goes before the rights change; cliente() then opens a new one under the
        // rights just written.
        m_form.reset();
        concede({{"frmOrcamento", "S"}}, todosOsBotoes(negado ? "BTNALTERAR" : ""));
        ScriptedInteraction r;
        cliente();
        linha("P1", "100,00", "50", "1");
        adiciona(r, Button::No);
        // Disabled by hand first, so that in the allowed round an enabled button can only be the
        // work of taking the item back.
        w<QPushButton>("BTNALTERAR")->setEnabled(false);
        retoma(r, 1);
        r.verifyDone();
        EXPECT_EQ(w<QPushButton>("BTNALTERAR")->isEnabled(), !negado);
        EXPECT_EQ(w<QPushButton>("BTNEXCLUISELEC")->isEnabled(), true);
    }
}

// ---------------------------------------------------------------- entry line

TEST_F(Orcamento, MargemDaPrecoAoClienteERetomadaMostraMargemSobreOTotal)
{
    // The price to the customer is 100,00 plus 50 percent, 150,00, for both quantities. The margin
    // shown on taking the item back is not the 50 typed but the customer's unit price as a
    // percentage of the company's total: 150 of 100 gives 150 for one piece, 150 of 200 gives 75
    // for two.
    struct Caso {
        const char* qtd;
        const char* totalEmpresa;
        const char* totalCliente;
        const char* margemRetomada;
    };
    const Caso casos[] = {{"1", "100,00", "150,00", "150"}, {"2", "200,00", "300,00", "75"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.qtd);
        m_form.reset();
        ScriptedInteraction r;
        cliente();
        EXPECT_EQ(foco(), "txtNomeCli");
        digita("txtProd", "P1");
        EXPECT_EQ(texto("TXTPRODUTONOME"), "ROTEADOR");
        // The price comes from the register without decimals; typing over it below gives the two
        // decimals that the grid is expected to show.
        EXPECT_EQ(texto("txtval"), "100");
        EXPECT_EQ(w<QComboBox>("CMBFORNECEDORES")->currentText(), "ALFA");
        EXPECT_EQ(foco(), "CMBFORNECEDORES");
        tecla(Qt::Key_Return);
        EXPECT_EQ(foco(), "txtval");
        digita("txtval", "100,00");
        EXPECT_EQ(foco(), "TXTPORCENTAGEM");
        digita("TXTPORCENTAGEM", "50");
        EXPECT_EQ(texto("TXTVALORVENDA"), "150,00");
        EXPECT_EQ(foco(), "txtQtd");
        digita("txtQtd", c.qtd);
        EXPECT_EQ(texto("TXTTOTATOVIN"), c.totalEmpresa);
        EXPECT_EQ(texto("TXTTOTALCLIENTE"), c.totalCliente);
        EXPECT_EQ(foco(), "CMBESTOQUE");
        adiciona(r, Button::No);
        // The first column stays empty and the stock column reads "NÃO", because Enter was pressed
        // in the stock box without a choice.
        EXPECT_EQ(linhaDaGrade(1), (QStringList {"", "P1", "ROTEADOR", c.qtd, "100,00", "150,00", c.totalEmpresa,
                                                  c.totalCliente, "ALFA", u"NÃO"_qs}));
        // The supplier and the stock answer are not in this list; the boxes checked here are the
        // ones that must be empty before the next item.
        for (const char* vazio : {"txtProd", "TXTPRODUTONOME", "txtval", "TXTVALORVENDA", "txtQtd", "TXTTOTATOVIN",
                                  "TXTTOTALCLIENTE", "TXTPORCENTAGEM"})
            EXPECT_EQ(texto(vazio), "") << vazio;
        EXPECT_EQ(foco(), "txtProd");
        retoma(r, 1);
        r.verifyDone();
        EXPECT_EQ(texto("TXTPORCENTAGEM"), c.margemRetomada);
        EXPECT_EQ(texto("txtProd"), "P1");
        EXPECT_EQ(texto("txtQtd"), c.qtd);
        EXPECT_EQ(texto("txtval"), "100,00");
        EXPECT_EQ(texto("TXTVALORVENDA"), "150,00");
        EXPECT_EQ(w<QComboBox>("CMBESTOQUE")->currentText(), u"NÃO"_qs);
        EXPECT_EQ(grade()->Rows(), 2);   // the row left the grid
    }
}

TEST_F(Orcamento, QuantidadeAcimaDeDezPerguntaAoSair)
{
    // The two values lie on either side of the limit: 11 raises the question and 10 does not.
    for (const char* qtd : {"11", "10"}) {
        SCOPED_TRACE(qtd);
        m_form.reset();
        ScriptedInteraction r;
        cliente();
        // Scripted before linha, whose last step types the quantity and so raises the question.
        // The answer No empties the box and keeps the focus there; with 10 the focus goes on to
        // the stock box.
        if (QString(qtd) == "11")
            r.expect(Icon::Question, u"ATENÇÃO", u"CONFIRMA A QUANTIDADE ACIMA DE 10 ITENS? ", Button::No, Button::Yes);
        linha("P1", "100,00", "50", qtd);
        r.verifyDone();
        if (QString(qtd) == "11") {
            EXPECT_EQ(texto("txtQtd"), "");
            EXPECT_EQ(foco(), "txtQtd");
        } else {
            EXPECT_EQ(texto("txtQtd"), "10");
            EXPECT_EQ(foco(), "CMBESTOQUE");
        }
    }
}

// Each check of the stock box shows its message and moves the focus; with
// several wrong at once the first in the order wins.
TEST_F(Orcamento, ChecagensDoEstoqueNaOrdem)
{
    // A case spoils one field of an entry line that was valid, then names the message and the box
    // expected to have the focus after Enter in the stock box.
    struct Caso {
        const char* nome;
        std::function<void(Orcamento&)> estraga;
        Icon icone;
        QString titulo;
        QString texto;
        const char* foco;
    };
    // setText changes the box without focus or key events, so the clean-up done on leaving a box
    // does not run. Typed in the normal way, "abc" in a price box would be emptied before the
    // stock box could check it.
    const auto poe = [](const char* campo, const char* t) {
        return [=](Orcamento& o) { o.w(campo)->setText(t); };
    };
    // The order of this list is the order of the checks. The rounds that spoil several fields rely
    // on it, so a new check has to be put at its own place and not at the end.
    const QList<Caso> casos {
        {"produto", poe("txtProd", "NAOEXISTE"), Icon::Critical, u"ATENÇÃO"_qs,
         u"IMPOSSÍVEL REALIZAR UM LANÇAMENTO SEM UM PRODUTO PRÉ SELECIONADO"_qs, "txtProd"},
        {"fornecedor", [](Orcamento& o) { o.w<QComboBox>("CMBFORNECEDORES")->setCurrentIndex(-1); }, Icon::Critical,
         u"ATENÇÃO"_qs, u"IMPOSSÍVEL REALIZAR UM LANÇAMENTO SEM O FORNECEDOR PRÉ SELECIONADO"_qs, "CMBFORNECEDORES"},
        {"preco_empresa", poe("txtval", "1.2.3"), Icon::Critical, "Erro...", PRECO_INVALIDO, "txtval"},
        {"preco_cliente", poe("TXTVALORVENDA", "abc"), Icon::Critical, "Erro...", PRECO_INVALIDO, "TXTPORCENTAGEM"},
        {"quantidade", poe("txtQtd", "1x"), Icon::None, "KORVANTO",
         u"A QUANTIDADE DIGITADA ESTÁ INCORRETA, POR FAVOR CORRIGIR"_qs, "txtQtd"},
        {"totais", poe("TXTTOTALCLIENTE", "'"), Icon::Critical, "Erro...", PRECO_INVALIDO, "txtQtd"},
    };
    // One case alone, then every case from it to the last at once.
    for (int i = 0; i < casos.size(); ++i)
        for (const bool juntos : {false, true}) {
            // The trace names the case and says whether the later ones were spoiled too, since
            // both rounds expect the same message.
            SCOPED_TRACE(std::string(casos[i].nome) + (juntos ? " com os seguintes" : ""));
            m_form.reset();
            ScriptedInteraction r;
            cliente();
            linha("P1", "100,00", "50", "2");
            // With i = 2, the round alone spoils only the company's price, while the joint round
            // spoils entries 2 to 5. The message of entry 2 is expected both times. For the last
            // entry the two rounds are the same.
            for (int k = i; k < (juntos ? casos.size() : i + 1); ++k)
                casos[k].estraga(*this);
            w<QWidget>("CMBESTOQUE")->setFocus();
            r.expect(casos[i].icone, casos[i].titulo, casos[i].texto, Button::Ok);
            tecla("CMBESTOQUE", Qt::Key_Return);
            r.verifyDone();
            EXPECT_EQ(foco(), casos[i].foco);
            // Two rows means that the refused item did not reach the grid.
            EXPECT_EQ(grade()->Rows(), 2);
        }
}

TEST_F(Orcamento, EstoqueVazioEntraComoNAOComTilEEscolhidoComoNaLista)
{
    ScriptedInteraction r;
    cliente();
    linha("P1", "100,00", "50", "1");
    adiciona(r, Button::Yes);
    linha("P1", "100,00", "50", "1");
    // Index 1 is the entry without the tilde. A choice from the list keeps its spelling in the
    // grid, while an empty box becomes "NÃO", so the column can hold two forms of the same answer.
    w<QComboBox>("CMBESTOQUE")->setCurrentIndex(1);   // "NAO" picked from the list
    adiciona(r, Button::Yes);
    r.verifyDone();
    EXPECT_EQ(grade()->TextMatrix(1, 9), "NAO");   // the newest row is on top
    EXPECT_EQ(grade()->TextMatrix(2, 9), u"NÃO"_qs);
    // The four rows are the titles, two items and the blank row; the same product entered twice is
    // not merged.
    EXPECT_EQ(grade()->Rows(), 4);
}

TEST_F(Orcamento, LetraNoEstoqueComDadosValidosNaoAvisaNemAdiciona)
{
    ScriptedInteraction r;
    cliente();
    linha("P1", "100,00", "50", "1");
    // The loop covers a letter that begins a list entry, one that begins none, a quote and a
    // backslash. None of them may add the item or clear the entry line; only Enter does that.
    for (const char* tecla : {"S", "x", "\"", "\\"})
        QTest::keyClicks(w<QWidget>("CMBESTOQUE"), tecla);
    r.verifyDone();
    EXPECT_EQ(grade()->Rows(), 2);
    // Nothing typed gets into the answer, which comes from the list only.
    EXPECT_EQ(w<QComboBox>("CMBESTOQUE")->currentText(), u"NÃO"_qs);
    EXPECT_EQ(texto("txtProd"), "P1");
}

// ---------------------------------------------------------------- totals

TEST_F(Orcamento, TotaisSoMudamDepoisDoNaoAMaisProdutos)
{
    ScriptedInteraction r;
    cliente();
    linha("P1", "100,00", "50", "1");
    adiciona(r, Button::Yes);
    // After Yes the item is in the grid but in no total. The company's total still shows its
    // opening value and both customer boxes are still blank.
    EXPECT_EQ(w<core::EditMonetario>("msktotal")->textoFormatado(), "0,00");
    EXPECT_EQ(texto("TXTTOTALCLIENTEPAGAR"), "");
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "");
    EXPECT_EQ(foco(), "txtProd");
    // P2 brings no listed supplier, so the last argument picks the first one, ALFA, which the grid
    // must then show.
    linha("P2", "10,00", "10", "3", true);
    adiciona(r, Button::No);
    EXPECT_EQ(grade()->TextMatrix(1, 1), "P2");
    EXPECT_EQ(grade()->TextMatrix(1, 8), "ALFA");
    r.verifyDone();
    // The company's side is 1 x 100 + 3 x 10 = 130. The customer's side is 150 + 3 x 11 = 183,
    // where 11 is 10,00 plus the margin of 10 percent. The first item is counted too, although it
    // was added before the answer No.
    EXPECT_EQ(w<core::EditMonetario>("msktotal")->textoFormatado(), "130,00");
    EXPECT_EQ(texto("TXTTOTALCLIENTEPAGAR"), "183,00");
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "183,00");
}

TEST_F(Orcamento, FreteDuasVezesSomaUmaVezEInstalacaoEntraNoTotalAoCliente)
{
    ScriptedInteraction r;
    cliente();
    linha("P1", "100,00", "50", "1");
    adiciona(r, Button::No);
    // Enter on the same freight twice must leave 110,00; adding it again would give 120,00.
    for (int vez = 0; vez < 2; ++vez) {
        digita("TXTFRETE", "10,00");
        EXPECT_EQ(w<core::EditMonetario>("msktotal")->textoFormatado(), "110,00") << vez;
        EXPECT_EQ(foco(), "txtValorImp");
    }
    // A new freight replaces the one added before.
    digita("TXTFRETE", "4,50");
    // The 10,00 added before is taken out first: 100 + 4,50 = 104,50 and not 114,50.
    EXPECT_EQ(w<core::EditMonetario>("msktotal")->textoFormatado(), "104,50");
    digita("txtValorImp", "12.50");
    r.verifyDone();
    // In this box the point is not a decimal sign, so "12.50" is read as 1250.
    EXPECT_EQ(texto("txtValorImp"), "1.250,00");
    // The sum is 150,00 for the items and 1.250,00 for the installation. The freight of 4,50 goes
    // only into the company's total.
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "1.400,00");
    // This box keeps the customer's items alone, without the installation.
    EXPECT_EQ(texto("TXTTOTALCLIENTEPAGAR"), "150,00");
    EXPECT_EQ(foco(), "txtValorManut");
    digita("txtValorManut", "30");
    EXPECT_EQ(texto("txtValorManut"), "30,00");
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "1.400,00");   // maintenance enters no total
    EXPECT_EQ(foco(), "mskdtvenc");
}

TEST_F(Orcamento, FreteZeroPerguntaENaoSoma)
{
    ScriptedInteraction r;
    cliente();
    linha("P1", "100,00", "50", "1");
    adiciona(r, Button::No);
    r.expect(Icon::Question, u"Orçamento", u"DESEJA PROSSEGUIR SEM O VALOR DE FRETE?", Button::No, Button::Yes);
    // The box opens with "0,00" and typing an empty text deletes nothing, so it is cleared here to
    // test Enter in a box that is really empty.
    w<QLineEdit>("TXTFRETE")->clear();
    digita("TXTFRETE", "");
    r.verifyDone();
    EXPECT_EQ(texto("TXTFRETE"), "0,00");
    EXPECT_EQ(w<core::EditMonetario>("msktotal")->textoFormatado(), "100,00");
    // The answer No keeps the operator at the freight, with the zero written back and the total
    // unchanged.
    EXPECT_EQ(foco(), "TXTFRETE");
}

TEST_F(Orcamento, InstalacaoSemItensSomadosAvisaEVaiAoCliente)
{
    ScriptedInteraction r;
    cliente();
    // No item has been added, so there is no customer total for the installation to join. The
    // amount typed is dropped and the total stays blank instead of becoming 100,00.
    r.expect(Icon::None, "KORVANTO", u"IMPOSSÍVEL CONTINUAR NÃO EXISTEM PRODUTOS AO CLIENTE", Button::Ok);
    digita("txtValorImp", "100");
    // An empty installation gives a different message, and this one leaves the focus in the same
    // box. The test after this one checks where the first message leads.
    r.expect(Icon::None, "KORVANTO", u"DIGITE O VALOR DA INSTALAÇÃO DO SISTEMA, DEPOIS PROSSIGA", Button::Ok);
    digita("txtValorImp", "");
    r.verifyDone();
    EXPECT_EQ(texto("txtValorImp"), "");
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "");
    EXPECT_EQ(foco(), "txtValorImp");
}

TEST_F(Orcamento, InstalacaoAntesDeSomarLevaOFocoAoCodigoDoCliente)
{
    ScriptedInteraction r;
    cliente();
    r.expect(Icon::None, "KORVANTO", u"IMPOSSÍVEL CONTINUAR NÃO EXISTEM PRODUTOS AO CLIENTE", Button::Ok);
    digita("txtValorImp", "100");
    r.verifyDone();
    // The warning about missing products sends the operator back to the start of the entry, not to
    // the product box.
    EXPECT_EQ(foco(), "txtCodCliente");
}

// Leaving a number box: a number is rewritten with two decimals; anything
// else becomes zero, except in the price boxes of the entry line, which are
// emptied so that a mistyped price is never taken as zero.
TEST_F(Orcamento, SaidaDasCaixasDeNumero)
{
    cliente();
    struct Caso {
        const char* caixa;
        const char* digitado;
        const char* fica;
    };
    // The same bad text ends differently by box: "abc" leaves txtval empty but makes
    // TXTTOTALCLIENTEPAGAR "0,00". A point counts as a thousands mark, so "1.234" becomes
    // "1.234,00", and extra decimals are cut to two, so "3,333" becomes "3,33".
    const Caso casos[] = {
        {"txtval", "12,5", "12,50"},           {"txtval", "abc", ""},
        {"TXTVALORVENDA", "1.234", "1.234,00"}, {"TXTVALORVENDA", "1.2.3", ""},
        {"TXTTOTATOVIN", "7", "7,00"},          {"TXTTOTALCLIENTE", "x", ""},
        {"TXTTOTALCLIENTEPAGAR", "abc", "0,00"}, {"TXTFRETE", "'", "0,00"},
        {"MSKVALORTOTALCLIENTE", "3,333", "3,33"}, {"MSKVALORTOTALCLIENTE", "", "0,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.digitado);
        // The text is set while the box has the focus, and moving to txtCond then makes it a real
        // leaving of the box, which is when the rewriting happens.
        w(c.caixa)->setFocus(Qt::TabFocusReason);
        w(c.caixa)->setText(c.digitado);
        w("txtCond")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(texto(c.caixa), c.fica);
    }
}

TEST_F(Orcamento, NumeroPerdeVirgulasEMaisAoDigitar)
{
    // The proposed number is removed first and no Enter follows, so the text seen is the work of
    // the typing alone: comma and plus are dropped and the letter is put in capitals.
    w("txtPed")->clear();
    digita("txtPed", "1,2+3a", false);
    EXPECT_EQ(texto("txtPed"), "123A");
}

// ---------------------------------------------------------------- customer

TEST_F(Orcamento, CasosDoCliente)
{
    // The four boxes are compared together, because an incomplete register must leave none of them
    // filled, while a code not found leaves 0 in the code box and the focus on the name.
    struct Caso {
        const char* nome;
        const char* codigo;
        QString mensagem;       // "" none
        QStringList campos;     // code, name, phone, city after Enter
        const char* foco;
    };
    const QString incompleto1 = u"CADASTRO DO CLIENTE ESTÁ INCOMPLETO, PREENCHA E TENTE NOVAMENTE"_qs;
    const QString incompleto2 = u"CADASTRO DESTE CLIENTE ESTÁ INCOMPLETO, POR FAVOR COMPLETE E TENTE NOVAMENTE"_qs;
    const Caso casos[] = {
        {"zeros_a_esquerda", "0012", "", {"12", "PADARIA ESTRELA", "(11)3333-4444", "SANTOS"}, "txtNomeCli"},
        {"virgula_e_apostrofo", "1,2'", "", {"12", "PADARIA ESTRELA", "(11)3333-4444", "SANTOS"}, "txtNomeCli"},
        {"sem_digitos", "ABC", "NENHUM CLIENTE ENCONTRADO", {"0", "", "", ""}, "txtNomeCli"},
        {"sem_cidade", "20", incompleto1, {"", "", "", ""}, "txtCodCliente"},
        {"sem_telefone", "21", incompleto2, {"", "", "", ""}, "txtCodCliente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_form.reset();
        ScriptedInteraction r;
        // A code that finds nobody and a register that is incomplete use different icons, so the
        // expectation has to be chosen by the message.
        if (c.mensagem == u"NENHUM CLIENTE ENCONTRADO")
            r.expect(Icon::None, "KORVANTO", c.mensagem, Button::Ok);
        else if (!c.mensagem.isEmpty())
            r.expect(Icon::Information, "KORVANTO", c.mensagem, Button::Ok);
        digita("txtCodCliente", c.codigo);
        r.verifyDone();
        EXPECT_EQ((QStringList {texto("txtCodCliente"), texto("txtNomeCli"), texto("txtFone"), texto("txtCidade")}),
                  c.campos);
        EXPECT_EQ(foco(), c.foco);
    }
}

TEST_F(Orcamento, ClienteForaDoCadastroFicaComCodigoZeroENomeDigitado)
{
    ScriptedInteraction r;
    r.expect(Icon::None, "KORVANTO", u"NENHUM CLIENTE ENCONTRADO", Button::Ok);
    digita("txtCodCliente", "77");
    // With code 0 the name, phone and city are free text. Name and city are put in capitals, and
    // Enter in the city leads to the product, so a quote can go on without a registered customer.
    digita("txtNomeCli", "joao da silva");
    EXPECT_EQ(foco(), "mskData");
    digita("txtFone", "(11)9999-0000");
    EXPECT_EQ(foco(), "txtCidade");
    digita("txtCidade", "sao paulo");
    r.verifyDone();
    EXPECT_EQ(texto("txtCodCliente"), "0");
    EXPECT_EQ(texto("txtNomeCli"), "JOAO DA SILVA");
    EXPECT_EQ(texto("txtFone"), "(11)9999-0000");
    EXPECT_EQ(texto("txtCidade"), "SAO PAULO");
    EXPECT_EQ(foco(), "txtProd");
    // A registered code keeps its number on Enter in the city box.
    m_form.reset();
    digita("txtCodCliente", "12");
    digita("txtCidade", "");
    // Enter in the city box must not put the 0 of an unregistered customer over a code that was
    // found.
    EXPECT_EQ(texto("txtCodCliente"), "12");
}

TEST_F(Orcamento, DataVaziaRecebeHojeEValidadeInvalidaAvisa)
{
    ScriptedInteraction r;
    cliente();
    // Today's date is already in the box, so it is emptied to see Enter fill it in again.
    w<core::MascaraEdit>("mskData")->setText("");
    digita("mskData", "");
    EXPECT_EQ(w<core::MascaraEdit>("mskData")->text(), platform::hoje().toString("dd/MM/yyyy"));
    EXPECT_EQ(foco(), "txtProd");
    r.expect(Icon::None, "KORVANTO", u"DATA E VALIDADE É INVÁLIDA", Button::Ok);
    // The mask supplies the slashes, so only digits are typed. 31/02 is not a day of the calendar:
    // the box is blanked and keeps the focus, while 28/02/2019 below is accepted.
    digita("mskdtvenc", "31022019");
    r.verifyDone();
    EXPECT_EQ(w<core::MascaraEdit>("mskdtvenc")->text(), "__/__/____");
    EXPECT_EQ(foco(), "mskdtvenc");
    digita("mskdtvenc", "28022019");
    EXPECT_EQ(foco(), "txtCond");
}

TEST_F(Orcamento, ProdutoSemClienteAvisa)
{
    ScriptedInteraction r;
    form();
    r.expect(Icon::None, "KORVANTO", u"VOCÊ NÃO PODE INICIAR UM DOCUMENTO SEM CLIENTES", Button::Ok);
    // One letter without Enter is enough: the customer is asked for at the first key, the letter
    // is removed and the focus goes to the customer code.
    digita("txtProd", "P", false);
    r.verifyDone();
    EXPECT_EQ(texto("txtProd"), "");
    EXPECT_EQ(foco(), "txtCodCliente");
}

// F5 and F6 open the registers through the rights gate on the code in hand.
TEST_F(Orcamento, F5EF6AbremOsCadastrosPeloPortao)
{
    concede({{"frmOrcamento", "S"}, {"FrmCadCli", "S"}, {"FrmProdutos", "S"}}, todosOsBotoes());
    cliente();
    {
        ScriptedInteraction r;
        QString codigo;
        r.expectModal("FrmCadCli", [&](QDialog* d) {
            // The window is shown before the code is read and hidden again before the callback
            // returns, so what is compared is its state on the screen.
            d->show();
            codigo = d->findChild<QLineEdit*>("txtCod")->text();
            d->hide();
            return int(QDialog::Rejected);
        });
        tecla(Qt::Key_F5);
        r.verifyDone();
        EXPECT_EQ(codigo, "12");
    }
    {
        ScriptedInteraction r;
        // Starts with a mark because the expected code is empty; an empty start would pass even if
        // the window never opened.
        QString codigo = "<nada>";
        r.expectModal("FrmProdutos", [&](QDialog* d) {
            d->show();
            codigo = static_cast<products::FrmProdutos*>(d)->TXTCODPRO()->text();
            d->hide();
            return int(QDialog::Rejected);
        });
        tecla(Qt::Key_F6);   // an empty grid
        r.verifyDone();
        EXPECT_EQ(codigo, "");
    }
    // Without the right to the product register: the rights message, no form.
    concede({{"frmOrcamento", "S"}}, todosOsBotoes());
    // The form is still the one opened under the wider rights, so the refusal shows that the right
    // is looked up when F6 is pressed and not kept from the opening.
    ScriptedInteraction r;
    r.expect(Icon::Critical, u"Atenção", u"Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    tecla(Qt::Key_F6);
    r.verifyDone();
}

TEST_F(Orcamento, F2PesquisaProdutoEF3Cliente)
{
    ScriptedInteraction r;
    cliente();
    r.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "PESQUISA DE PRODUTOS");
        // The search hands its choice back through this global, so the script writes it there and
        // accepts the dialog in place of an operator picking a row.
        core::RESULTADO_PESQUISA_AVANCADA() = "P2";
        return int(QDialog::Accepted);
    });
    tecla(Qt::Key_F2);
    EXPECT_EQ(texto("txtProd"), "P2");
    EXPECT_EQ(texto("TXTPRODUTONOME"), "CABO");
    // The price is shown as the register has it, with one decimal, since the box has not been left
    // yet.
    EXPECT_EQ(texto("txtval"), "12,5");
    EXPECT_EQ(w<QComboBox>("CMBFORNECEDORES")->currentIndex(), -1);   // its supplier is not in the list
    EXPECT_EQ(foco(), "txtProd");
    r.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "PESQUISA DE CLIENTES");
        core::RESULTADO_PESQUISA_AVANCADA() = "12";
        return int(QDialog::Accepted);
    });
    // A wrong code is put in first, so the 12 seen afterwards must come from the search. F3 is
    // pressed with the focus on the product box, which keeps it.
    w<QLineEdit>("txtCodCliente")->setText("99");
    tecla(Qt::Key_F3);
    r.verifyDone();
    EXPECT_EQ(texto("txtCodCliente"), "12");
    EXPECT_EQ(texto("txtNomeCli"), "PADARIA ESTRELA");
    EXPECT_EQ(foco(), "txtProd");
}

TEST_F(Orcamento, F4FechaEAbreAConsultaSemEsperar)
{
    concede({{"frmOrcamento", "S"}, {"FrmConsultaOrcamento", "S"}}, todosOsBotoes());
    // The list window is not a child that the form could be asked for, so it is searched among the
    // visible top-level windows. It is looked up anew at each check because its presence changes
    // during the test.
    const auto listas = [] {
        QList<QWidget*> l;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == u"FrmConsultaOrcamento" && t->isVisible())
                l << t;
        return l;
    };
    ScriptedInteraction r;
    // No quote is stored in this test, so the list warns that it is empty and opens all the same.
    r.expect(Icon::None, "KORVANTO", u"NÃO FORAM ENCONTRADOS REGISTROS PARA A CONSULTA", Button::Ok);
    form();
    tecla("txtCodCliente", Qt::Key_F4);
    r.verifyDone();
    EXPECT_FALSE(form().isVisible());
    ASSERT_EQ(listas().size(), 1);
    EXPECT_NE(qobject_cast<sales::FrmConsultaOrcamento*>(listas().first()), nullptr);
    EXPECT_EQ(listas().first()->windowTitle(), u"Consulta de Orçamentos"_qs);
    // With the list shown, F4 of another quote form only closes that form.
    m_form.reset();
    // No second warning is scripted and still one list is visible: the window already open is kept
    // and no new one is made.
    tecla("txtCodCliente", Qt::Key_F4);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(listas().size(), 1);
    // The list outlives the form that opened it, so it is deleted here; otherwise a later test
    // could find it still open.
    qDeleteAll(listas());
}

// ---------------------------------------------------------------- removing an item

TEST_F(Orcamento, ExcluirItemDeOrcamentoNovoNaoTocaItensGuardadosComONumeroProposto)
{
    // Items stored elsewhere under the number this form proposes.
    cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD) VALUES ('1', '1', 'OUTRO')");
    ScriptedInteraction r;
    cliente();
    r.expect(Icon::None, "KORVANTO", u" Dois cliques no item para excluir", Button::Ok);
    // No item has been taken back yet, so the button only explains how to choose one.
    w<QPushButton>("BTNEXCLUISELEC")->click();
    linha("P1", "100,00", "50", "1");
    adiciona(r, Button::No);
    retoma(r, 1);
    // Taking the item back has already removed its row from the grid, so the button only has to
    // empty the entry line.
    QTest::mouseClick(w<QPushButton>("BTNEXCLUISELEC"), Qt::LeftButton);
    r.verifyDone();
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(texto("txtProd"), "");
    EXPECT_EQ(foco(), "txtProd");
    EXPECT_EQ(cx().consulta("SELECT ITORC_PROD FROM ITEM_ORCAMENTO WHERE ITORC_COD = '1'").texto(0), "OUTRO");
    // The stored item has the same number as the unsaved quote. A delete by number alone would
    // remove it, so both the product and the count are checked.
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 1);
}

// ---------------------------------------------------------------- bad input

TEST_F(Orcamento, PrecoInvalidoNaoViraZeroNemAdiciona)
{
    for (const char* preco : {"1.2.3", "abc", "1'0", "\\"}) {
        SCOPED_TRACE(preco);
        m_form.reset();
        ScriptedInteraction r;
        cliente();
        digita("txtProd", "P1");
        tecla("CMBFORNECEDORES", Qt::Key_Return);
        digita("txtval", preco);
        // Leaving the box empties a bad price without a message. The three steps that follow,
        // margin, quantity and stock box, must each notice the missing price by themselves.
        EXPECT_EQ(texto("txtval"), "");
        r.expect(Icon::Critical, "Erro...", PRECO_INVALIDO, Button::Ok);
        digita("TXTPORCENTAGEM", "50");
        // The refused margin sends the focus back to the price and computes no sale price; 50
        // percent on a price taken as zero would have given a valid looking 0,00.
        EXPECT_EQ(foco(), "txtval");
        EXPECT_EQ(texto("TXTVALORVENDA"), "");
        r.expect(Icon::None, "KORVANTO",
                 u"IMPOSSÍVEL PROSSEGUIR VALOR DE PREÇO UNITÁRIO À TOVIN/CLIENTE NÃO EXISTEM, PARA PROSSEGUIR "
                 u"DIGITE OS VALORES",
                 Button::Ok);
        digita("txtQtd", "1");
        EXPECT_EQ(foco(), "txtval");
        r.expect(Icon::Critical, "Erro...", PRECO_INVALIDO, Button::Ok);
        // The key goes straight to the stock box although the focus was sent to the price, which
        // shows that the last check does not rely on the ones before.
        tecla("CMBESTOQUE", Qt::Key_Return);
        r.verifyDone();
        EXPECT_EQ(grade()->Rows(), 2);
    }
    // Counted after all the rounds, so a row written by an earlier bad price would show as well.
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 0);
    EXPECT_EQ(linhas("ORCAMENTO"), 0);
}

TEST_F(Orcamento, MargemEQuantidadeInvalidas)
{
    ScriptedInteraction r;
    cliente();
    digita("txtProd", "P1");
    tecla("CMBFORNECEDORES", Qt::Key_Return);
    digita("txtval", "100,00");
    r.expect(Icon::None, "KORVANTO", u"VALOR DIGITADO INVÁLIDO)", Button::Ok);
    // The last character is the letter O and not a zero. The margin is set to 0 and no sale price
    // is computed, so a partly readable number is not taken as 5.
    digita("TXTPORCENTAGEM", "5O");
    EXPECT_EQ(texto("TXTPORCENTAGEM"), "0");
    EXPECT_EQ(texto("TXTVALORVENDA"), "");
    digita("TXTPORCENTAGEM", "10");
    // A valid margin after the bad one works on the same line: 100,00 plus 10 percent.
    EXPECT_EQ(texto("TXTVALORVENDA"), "110,00");
    for (const char* qtd : {"", "2'", "1.2.3", "\"\\"}) {
        SCOPED_TRACE(qtd);
        // The expectation is inside the loop because the warning comes once for each bad quantity,
        // the empty one included.
        r.expect(Icon::None, "KORVANTO", u"QUANTIDADE DIGITADA É INVÁLIDA", Button::Ok);
        digita("txtQtd", qtd);
        EXPECT_EQ(texto("txtQtd"), "");
        EXPECT_EQ(foco(), "txtQtd");
    }
    r.verifyDone();
    EXPECT_EQ(grade()->Rows(), 2);
}

TEST_F(Orcamento, AspasEBarrasSaoLimpasENomeCabeNaColuna)
{
    ScriptedInteraction r;
    cliente();
    // Typed without Enter, so the cleaning checked below happens during typing or when the focus
    // leaves, not on confirming the box.
    digita("txtNomeCli", "O'BRIEN \"X\" \\ [A]", false);
    digita("txtCond", "obs 'a' \"b\" \\c", false);
    w<QWidget>("txtProd")->setFocus(Qt::TabFocusReason);
    // An apostrophe becomes a space, while double quotes, backslash and brackets are dropped. The
    // two spaces before the A are those that stood on either side of the backslash.
    EXPECT_EQ(texto("txtNomeCli"), "O BRIEN X  A");
    EXPECT_EQ(texto("txtCond"), "obs  a  b c");
    digita("txtCidade", "S'O \"PAULO\"\\");
    EXPECT_EQ(texto("txtCidade"), "S O PAULO");
    // 300 characters typed: the box holds the column's 200.
    w<QLineEdit>("txtNomeCli")->clear();
    digita("txtNomeCli", QString(300, u'A'), false);
    EXPECT_EQ(texto("txtNomeCli").size(), 200);
    // A product code with quotes finds nothing: the search opens, left without a choice.
    r.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        // The global may still hold the choice of an earlier search, so it is cleared before the
        // dialog is rejected.
        core::RESULTADO_PESQUISA_AVANCADA().clear();
        return int(QDialog::Rejected);
    });
    digita("txtProd", "P1'\"\\");
    r.verifyDone();
    EXPECT_EQ(texto("TXTPRODUTONOME"), "");
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 0);
    EXPECT_EQ(linhas("ORCAMENTO"), 0);
}

// ---------------------------------------------------------------- stored items

struct ItensGuardados : Base {};

TEST_F(ItensGuardados, SALVAITENSReescreveOsItensDoOrcamentoNumeradosDeCima)
{
    // Quote 5 has items 1 and 7, so rows left over would show as an old product or as a number
    // outside 1 and 2. The row of quote 6 must survive.
    cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD) VALUES ('5', '1', 'VELHO'), "
                 "('5', '7', 'VELHO'), ('6', '1', 'DO SEIS')");
    // The fields are product, quantity, unit price and customer's unit price, total and customer's
    // total, supplier and stock. The numbers are given as the screen writes them and must be
    // stored as plain values: "1.100,00" as 1100 and "1,5" as 1.5.
    sales::SALVAITENS(cx(), "5",
                      {{"P1", "2", "1.100,00", "1.650,00", "2.200,00", "3.300,00", "ALFA", "SIM"},
                       {"P'2", "1,5", "10,00", "11,00", "15,00", "16,50", "BETA", ""}});
    const core::Registros r = cx().consulta(
        "SELECT ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_UNIT_CLI, ITORC_TOTAL, ITORC_TOTAL_CLI, "
        "ITORC_FORN, ITORC_ESTOQUE FROM ITEM_ORCAMENTO WHERE ITORC_COD = '5' ORDER BY ITORC_ITEM");
    QList<QStringList> lidas;
    for (const auto& l : r.linhas()) {
        QStringList c;
        for (const QVariant& v : l)
            c << v.toString();
        lidas << c;
    }
    // The apostrophe in "P'2" is removed without leaving a space, unlike in the text boxes of the
    // form, and an empty stock answer is stored as "0".
    EXPECT_EQ(lidas, (QList<QStringList> {{"1", "P1", "2", "1100", "1650", "2200", "3300", "ALFA", "SIM"},
                                          {"2", "P2", "1.5", "10", "11", "15", "16.5", "BETA", "0"}}));
    EXPECT_EQ(cx().consulta("SELECT ITORC_PROD FROM ITEM_ORCAMENTO WHERE ITORC_COD = '6'").texto(0), "DO SEIS");
}

// A connection of its own on the test database whose inserts fail.
class ConexaoQueFalha final : public core::Conexao {
public:
    // The connection has its own name and session on the same database, so its failure does not
    // disturb the general connection that the test uses to look at the result.
    ConexaoQueFalha() : core::Conexao(QStringLiteral("QUE_FALHA"))
    {
        const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
        QString erro;
        EXPECT_TRUE(abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                              testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                              s.porta}),
                         &erro))
            << erro.toStdString();
    }
    // Both ways of running a statement are overridden, so the insert is refused whether the items
    // go in as a batch or one at a time. Other statements, such as a delete of the old items,
    // still reach the database. The match is on the exact beginning of the text, capitals
    // included.
    qint64 executaLote(const QString& sql, std::span<const QVariantList> linhas) override
    {
        if (sql.startsWith(QStringLiteral("INSERT INTO")))
            throw std::runtime_error("insert refused");
        return core::Conexao::executaLote(sql, linhas);
    }
    // The default argument is repeated because C++ takes it from the static type of the object,
    // not from the overridden method.
    qint64 executa(const QString& sql, const QVariantList& valores = {}) override
    {
        if (sql.startsWith(QStringLiteral("INSERT INTO")))
            throw std::runtime_error("insert refused");
        return core::Conexao::executa(sql, valores);
    }
};

TEST_F(ItensGuardados, FalhaNaInsercaoDeixaOsItensComoEstavam)
{
    cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD) VALUES ('5', '1', 'VELHO')");
    {
        // The inner block destroys the failing connection before the checks, which then read the
        // table through the general one. If the old items had been removed for good before the
        // insert failed, the product would be missing there.
        ConexaoQueFalha falha;
        EXPECT_ANY_THROW(sales::SALVAITENS(falha, "5", {{"P1", "1", "1", "1", "1", "1", "ALFA", "SIM"}}));
    }
    EXPECT_EQ(cx().consulta("SELECT ITORC_PROD FROM ITEM_ORCAMENTO WHERE ITORC_COD = '5'").texto(0), "VELHO");
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 1);
}

struct CasoValor {
    const char* texto;
    const char* esperado;   // "" no amount
};
class ValorDigitadoTest : public testing::TestWithParam<CasoValor> {};
TEST_P(ValorDigitadoTest, LeSoValoresDaTela)
{
    const auto v = sales::ValorDigitado(QString::fromUtf8(GetParam().texto));
    // An absent amount gives a null QString, which Qt treats as equal to the empty expected text,
    // so one comparison covers both outcomes.
    EXPECT_EQ(v ? v->formata(2) : QString(), QString::fromUtf8(GetParam().esperado));
}
// Points are accepted only between full groups of three digits: "1.234.567" passes, while "12.50"
// and "1234.567" give no amount. One comma is allowed and needs a digit after it but not before
// it, so ",5" is 0,50 and "1," is refused. Spaces around the number are ignored and a minus sign
// is kept.
INSTANTIATE_TEST_SUITE_P(Casos, ValorDigitadoTest,
                         testing::Values(CasoValor {"100", "100,00"}, CasoValor {" 1.250,5 ", "1.250,50"},
                                         CasoValor {"-3,25", "-3,25"}, CasoValor {"1.234.567", "1.234.567,00"},
                                         CasoValor {"1.2.3", ""}, CasoValor {"12.50", ""}, CasoValor {"abc", ""},
                                         CasoValor {"", ""}, CasoValor {"1,", ""}, CasoValor {",5", "0,50"},
                                         CasoValor {"1,2,3", ""}, CasoValor {"1'0", ""}, CasoValor {"1234.567", ""}));

} // namespace
