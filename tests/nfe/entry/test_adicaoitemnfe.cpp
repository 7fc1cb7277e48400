// Adding items to the NF-e window's grid, and editing, moving and removing
// them, driven offscreen through the program's wiring on the test server.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/frmseriearmamento.h"
#include "nfe/entry/itensnfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "taxforms/frmselecionatributacao.h"
#include "taxforms/frmtributacaoemtela.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::ItensNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// The program's global connection, so the rows a test writes here are on the same connection the
// fixture points at the test database.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using cenarionfe::TITULO;
// Shared by the customers of this suite. They differ in code and UF, so a check that depends on
// the customer depends on the state and not on the document number.
const QString CNPJ_VALIDO = QStringLiteral("11.444.777/0001-61");
// Comes at the end of a successful addition. The tests answer No, and a refused line is recognised
// by this question not being in its script.
const QString OUTRO = QStringLiteral("Deseja adicionar outro produto?");

// One row of TRIBUTACAO for regra(). Rates are text with a decimal point, as the database takes
// them, while the window shows them with a comma: "7.6" here is 7,6 there. The initializers that
// name fields must follow the order of declaration, so a new field belongs where the callers'
// order still holds.
struct Regra {
    QString codigo;
    QString nome;
    QString tipoCst;
    QString cst;
    QString tipoAliquota = {};
    QString porcentagem = "0";
    QString reais = "0";
    QString aliqIcms = "0";
    QString aliqSt = "0";
    QString regime = {};
    QString aplicaSt = {};
};

// One row of PRODUTOS. The defaults are product P1 exactly as linha() types it in most tests, with
// "12.5" matching "12,50", so changing a default here changes what counts as unaltered in the
// tests of the product register.
struct Produto {
    QString codigo = "P1";
    QString nome = "FARINHA DE TRIGO";
    QString venda = "12.5";
    QString cfop = "5102";
    QString cfopFora = "6102";
    QString ncm = "11010010";
    QString servico = "N";
    QString issqn = {};
    QString ipi = {};
};

// The window, with the cells the recomputation found when it started.
struct FormAnotado : FrmNotaFiscalEletronica {
    // One entry per item of the grid, indexed like ItensNFe from 0, so grid row 1 is entry 0. Each
    // recomputation refills it, which ends the life of a reference taken into it before.
    QList<QStringList> antesDoCalculo;
    void RecalculaTributosItens() override
    {
        // Keeps the rows of the latest run alone. Without it the entries of earlier additions
        // would pile up, and index 1 would no longer be the second item.
        antesDoCalculo.clear();
        const ItensNFe itens = ItensDaGrade();
        for (int i = 0; i < itens.quantidade(); ++i)
            antesDoCalculo << itens.linha(i);
        // Runs after the copy, because it replaces placeholders such as CALCULAR with amounts, and
        // those placeholders are what the tests want to see.
        FrmNotaFiscalEletronica::RecalculaTributosItens();
    }
};

// Each test starts from emptied tables, an issuer of regime 3 in São Paulo, customer 1 in SP,
// customer 2 in MG and product P1 with its taxes. The window is not open yet: a test first writes
// the rows it needs and then calls abre(). JanelaNFe lends the dialog, the form pointer and the
// lookup of controls by name.
struct AdicaoTest : testing::Test, cenarionfe::JanelaNFe {
    // Being a member, it is in place before the constructor's body runs and is destroyed after the
    // destructor's body has closed the window.
    testsupport::AmbienteTemporario amb;

    AdicaoTest()
    {
        programa::LigaPrograma();
        // Has to come before the first cx() statement, since the deletes and inserts below go
        // through the global connection.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database object is one shared instance, so rows of an earlier test could still be
        // there. They would clash with the codes inserted again below or change what a check
        // finds, as a filled NCM table does.
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CIDADES", "ESTADOS", "CONFIGURA", "CLIENTES",
                              "CFOP", "PRODUTOS", "PRODUTOS_TRIBUTACAO", "TRIBUTACAO", "NCM", "NUMERO_SERIE_ARMAMENTO",
                              "CODIGO_ANP", "QUEDA_NFE_PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // CONF_NFE_NAO_ALTERA_CAD_PROD at 'S' keeps the window from asking whether a changed
        // product should be saved to the register. Without it, many additions here would raise a
        // second question that adicionaSemOutro() does not expect.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_NFE_RETORNA_ULTIMO_UTILIZADO, "
                     "CONF_FORMATA_NUMERO_ITEM_NFE, CONF_NFE_NAO_ALTERA_CAD_PROD) VALUES ('N', 'N', 'N', 'S')");
        // Follows the insert, as it follows the update in configura(), so that the settings in use
        // are those of the new row.
        core::reiniciaConfiguracaoGeral();
        cenarionfe::poeSaoPaulo();
        // Regime 3 is also the regime written in the PIS and COFINS rules of produtoTributado().
        // The two must agree for the rules to be the issuer's.
        emitente("3");
        // One customer in the issuer's state and one outside it. CFOP 5102 passes for the first
        // and is refused for the second.
        cliente(1, "SP");
        cliente(2, "MG");
        core::UNIDADE_CONEXAO() = "C:";
        // These two hold state outside the window object, so a new window alone would not clear
        // what an earlier test left in them.
        nfe::entry::reiniciaEstadoNFe();
        taxation::reiniciaSelecaoTributacao();
        produtoTributado({});
    }
    // The dialog belongs to the JanelaNFe base, which C++ destroys after this class's own members.
    // Closing it here makes the window go while amb still exists.
    ~AdicaoTest() override { dialogo.reset(); }

    // Deletes first so that there is a single issuer, which lets a test call it again with the
    // window open to change regime, as the coupon test does with "1".
    static void emitente(const QString& regime)
    {
        cx().executa("DELETE FROM EMPRESAS");
        cenarionfe::poeFirma({{"EMP_REGIME", regime}});
    }
    // The city and the regime are the same for each customer; cod and uf are what varies. A
    // customer of MG therefore still carries the city code of São Paulo.
    static void cliente(int cod, const QString& uf)
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICPF, CLICNPJ, CLIREGIME, CLIEND, CLIBAI, CLIUF, CLICID) "
                     "VALUES (?, 'mercado bom', '', ?, '3', 'Rua das Flores 1234', 'Centro', ?, '3550308')",
                     {cod, CNPJ_VALIDO, uf});
    }
    // The cost is fixed at 0 and the status at 'A'. The ISSQN and IPI columns take a rule as code
    // and name joined by a hyphen, such as "7-ISS SERV".
    static void produto(const Produto& p)
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_PRECOCUSTO, PROD_CFOP, "
                     "PROD_CFOPFORA, PROD_NCM, PROD_SERVICO, PROD_TRIB_ISSQN, PROD_TRIB_IPI, PROD_STATUS) "
                     "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 'A')",
                     {p.codigo, p.nome, p.venda, p.cfop, p.cfopFora, p.ncm, p.servico, p.issqn, p.ipi});
    }
    // Adds a rule but ties it to no product. For ICMS, PIS and COFINS the tie is a row of lista();
    // for ISSQN and IPI it is a column of the product itself.
    static void regra(const Regra& r, const QString& tipo = "SAIDA")
    {
        cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST, "
                     "TRIB_TIPO_ALIQUOTA_PIS_COFINS, TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS, "
                     "TRIB_ALIQUOTA_REAIS_PIS_COFINS, TRIB_ALIQUOTA_ICMS, TRIB_ALIQUOTA_ICMS_ST, "
                     "TRIB_REGIME_PIS_COFINS, TRIB_APLICA_CALC_ICMS, TRIB_CONDICAO_USO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')",
                     {r.codigo, r.nome, tipo, r.tipoCst, r.cst, r.tipoAliquota, r.porcentagem, r.reais, r.aliqIcms,
                      r.aliqSt, r.regime, r.aplicaSt});
    }
    // Ties a product to a rule by the rule's description, not by its code: "ICMS P1" is the name
    // of rule IP1. The type joins the tax and the direction, as in "PIS SAIDA", and cst is the
    // product's own code for that tax.
    static void lista(const QString& produto, const QString& tipo, const QString& cst, const QString& nome)
    {
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB) "
                     "VALUES (?, ?, ?, ?)",
                     {produto, tipo, cst, nome});
    }
    // A product with an ICMS rule of the given rate, PIS per unit 0,50 and COFINS 7,6 %.
    static void produtoTributado(const Produto& p, const QString& aliqIcms = "18")
    {
        produto(p);
        // The product code ends each rule's code and name, so several products can be set up in
        // one test without sharing rules: P1 gets IP1, PP1 and CP1.
        const QString sufixo = p.codigo;
        regra({.codigo = "I" + sufixo, .nome = "ICMS " + sufixo, .tipoCst = "ICMS", .cst = "00 - Tributada integralmente",
               .aliqIcms = aliqIcms});
        // The type VALOR makes the tax an amount per unit: 3 units at 0,50 give 1,50, whatever the
        // price.
        regra({.codigo = "P" + sufixo, .nome = "PIS " + sufixo, .tipoCst = "PIS", .cst = "ALIQUOTA EM REAIS",
               .tipoAliquota = "VALOR", .reais = "0.5", .regime = "3"});
        // The type PORCENTAGEM takes the rate on the item's total: 7,6 % of 37,50 is 2,85.
        regra({.codigo = "C" + sufixo, .nome = "COFINS " + sufixo, .tipoCst = "COFINS",
               .cst = "ALIQUOTA EM PORCENTAGEM", .tipoAliquota = "PORCENTAGEM", .porcentagem = "7.6", .regime = "3"});
        // For PIS and COFINS the CST given here differs from the one in the rule, and this is the
        // one that reaches the grid: the CST PIS cell shows 01, the head of "01 - Operação
        // Tributável".
        lista(p.codigo, "ICMS SAIDA", "00 - Tributada integralmente", "ICMS " + sufixo);
        lista(p.codigo, "PIS SAIDA", "01 - Operação Tributável", "PIS " + sufixo);
        lista(p.codigo, "COFINS SAIDA", "01 - Operação Tributável", "COFINS " + sufixo);
    }
    // A column name cannot be a bound parameter, so it is put into the statement's text and must
    // be a name written in the test; the value is bound. It changes the settings after the fixture
    // has set them and may be called with the window open.
    static void configura(const char* coluna, const char* valor)
    {
        cx().executa(QString("UPDATE CONFIGURA SET %1 = ?").arg(coluna), {QString(valor)});
        core::reiniciaConfiguracaoGeral();
    }

    // Opens the window ready for an item: outgoing note, customer 1, item page in front. A form
    // passed in is owned by dialogo from then on; null takes the registered form. It hides the
    // base's abre(), hence the qualified call inside.
    FrmNotaFiscalEletronica& abre(FrmNotaFiscalEletronica* proprio = nullptr)
    {
        JanelaNFe::abre(proprio);
        // Qt gives the keyboard focus to a widget of the active window, and a widget on a hidden
        // tab page cannot take it. The tests that check hasFocus() need this line and the two page
        // changes below.
        QApplication::setActiveWindow(frm);
        frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(0);
        frm->findChild<QTabWidget*>("SSTabNFe")->setCurrentIndex(1);
        // The amounts expected throughout, such as 12,50 and 37,50, are written with two decimals.
        nfe::entry::CASAS_DECIMAIS_NFE() = 2;
        // The document type and the customer's state are what the CFOP is checked against, so both
        // are set before a line is added: an outgoing note within SP accepts 5102.
        poe("cmbTipoDucumento", "1-Saida");
        destinatario(1);
        return *frm;
    }
    QString texto(const char* nome) const { return w(nome)->text(); }
    // Works for a text that is in the list and for one that is not. When findText() gives -1 the
    // selection is cleared, and setEditText() still writes the text if the box is editable.
    void poe(const char* nome, const QString& t) const
    {
        auto* c = w<QComboBox>(nome);
        c->setCurrentIndex(c->findText(t));
        c->setEditText(t);
    }
    // Loads the customer as a step with no questions expected, hence the empty script. Tests call
    // it again to move the note from one state to another.
    void destinatario(int cod)
    {
        ScriptedInteraction roteiro;
        frm->CarregaDestinatario(QString::number(cod), false);
        roteiro.verifyDone();
    }
    // Hides the base's grade(name). In this grid row 0 holds the captions and the last row is an
    // empty one, so n items make n + 2 rows and item n is in row n.
    core::Grade* grade() const { return w<core::Grade>("griditens"); }
    // Looks the column up by its caption, so the tests do not depend on the order of the columns.
    QString celula(int linha, const QString& titulo) const { return core::CelulaPorTitulo(grade(), linha, titulo); }
    // Fills the item line without adding it. The defaults for NCM and CFOP pass the checks for
    // customer 1 on an outgoing note, so a test names just the value it wants to go wrong.
    void linha(const QString& codigo, const QString& descricao, const QString& valor, const QString& qtd,
               const QString& ncm = "11010010", const QString& cfop = "5102")
    {
        w("TXTPRODCOD")->setText(codigo);
        w("TXTPRODDESCRICAO")->setText(descricao);
        w("TXTPRODVALUNI")->setText(valor);
        w("TXTPRODQTD")->setText(qtd);
        w("TXTNCMPROD")->setText(ncm);
        // Found as a line edit in spite of its prefix, so it takes setText() and not a choice from
        // a list.
        w("CMBPRODCFOP")->setText(cfop);
        // setText() is not typing and does not emit textEdited or editingFinished, so the total is
        // worked out by an explicit call once price and quantity are both in.
        frm->RecalculaTotalItem();
    }
    // The order of these six fields is repeated in the list of names in VerificacoesDaLinha, which
    // finds a field's place in it. Change both together.
    QStringList linhaAtual() const
    {
        return {texto("TXTPRODCOD"), texto("TXTPRODDESCRICAO"), texto("TXTPRODVALUNI"), texto("TXTPRODQTD"),
                texto("TXTNCMPROD"), texto("CMBPRODCFOP")};
    }
    // click() returns after the button's handlers have run, dialogs included, so the script with
    // the answers must exist before this call and be checked after it.
    void adiciona() const { w<QPushButton>("cmdAdicionar")->click(); }
    // Adds the line answering No to adding another product.
    void adicionaSemOutro()
    {
        ScriptedInteraction r;
        // Expecting this question and nothing else is itself a check: a refusal, a tax dialog or a
        // question about the register would not match the script.
        r.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        adiciona();
        r.verifyDone();
    }
    // Takes the row as the grid counts it, captions being row 0, and the column by caption. What
    // happens depends on the column: some cells ask for a new value, others take the row back to
    // the item line.
    void duploClique(int linha, const QString& titulo) const
    {
        cenarionfe::duploClique(grade(), linha, core::ColunaPorTitulo(grade(), titulo).toInt());
    }
    // n item rows of P1 at 100,00 with ICMS at 10 %; distintas: a distinct text in every other cell.
    void itens(int n, const std::function<void(ItensNFe&, int)>& ajusta = {}, bool distintas = false)
    {
        // Builds the rows directly, skipping the checks and the tax rules of an addition. That
        // makes 990 rows cheap, but leaves cells not set here, such as the description, empty.
        ItensNFe it;
        for (int i = 0; i < n; ++i) {
            const int k = it.adiciona();
            // The flag is part of the loop's condition, so without it no cell is filled. The text
            // tells where a cell came from: r0c5 is row 0, column 5, which shows up a cell that
            // was lost or swapped in a move.
            for (int c = 0; distintas && c < ItensNFe::COLUNAS; ++c)
                it.setCelulaEm(k, c, QStringLiteral("r%1c%2").arg(i).arg(c));
            // Set after the distinct texts, which they overwrite: the code, the total, the CST and
            // the rate must be real values for the window to compute with them.
            it.setCelula(k, "CÓDIGO.", "P1");
            it.setCelula(k, "VAL.TOTAL", "100,00");
            it.setCelula(k, "CST", "00 - Tributada integralmente");
            it.setCelula(k, "ALIQ. ICMS", "10");
            // Emptied because the totals of the note add these charges up, and a text such as r0c5
            // is not an amount.
            for (const char* carga : {"SEGURO", "FRETE", "DESCONTO", "OUTRAS DESPESAS"})
                it.setCelula(k, carga, "");
            // Runs last, so a test can override whatever was set above. k is the item's index from
            // 0, one less than its row in the grid.
            if (ajusta)
                ajusta(it, k);
        }
        // Replaces the grid's items and does not append: itens(989) after itens(990) leaves 989.
        // The totals are not recomputed here; a test that reads them calls
        // RecalculaTributosItens() itself.
        frm->PoeItensNaGrade(it);
    }
};

// ---------------------------------------------------------------- the checks

TEST_F(AdicaoTest, VerificacoesDaLinha)
{
    // A customer in MG for the case where a CFOP of the state, 5102, goes to another state.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICPF, CLICNPJ, CLIREGIME, CLIEND, CLIBAI, CLIUF, CLICID) "
                 "VALUES (3, 'fora', '', ?, '3', 'Rua 1', 'Centro', 'MG', '3550308')",
                 {CNPJ_VALIDO});
    abre();
    // The defaults form a line that passes, and each case spoils one thing about the note or the
    // line. campo is null where the window reports without touching a field, as for the CFOP. For
    // the NCM cases fica stays a null string, which Qt compares as equal to an empty one, so the
    // field is expected to be emptied.
    const struct Caso {
        const char* nome;
        QString tipo = "1-Saida";
        int cliente = 1;
        QString descricao = "FARINHA DE TRIGO";
        QString valor = "12,50";
        QString qtd = "2";
        QString ncm = "11010010";
        QString cfop = "5102";
        Icon icone = Icon::Critical;
        QString titulo = "Atenção";
        QString mensagem = {};
        const char* campo = nullptr;   // the field emptied or reset
        QString fica = {};
    } casos[] = {
        {.nome = "descricao_branca", .descricao = "   ", .mensagem = "Descrição do produto é invalida, verifique.",
         .campo = "TXTPRODDESCRICAO", .fica = ""},
        {.nome = "ncm_curto", .ncm = "1101001", .mensagem = "NCM do produto é invalido, verifique.", .campo = "TXTNCMPROD"},
        {.nome = "ncm_letras", .ncm = "1101001A", .mensagem = "NCM do produto é invalido, verifique.", .campo = "TXTNCMPROD"},
        {.nome = "valor_letras", .valor = "doze", .mensagem = "Valor unitario do produto é invalido, verifique.",
         .campo = "TXTPRODVALUNI", .fica = "0,00"},
        {.nome = "valor_negativo", .valor = "-1", .mensagem = "Valor unitario do produto é invalido, verifique.",
         .campo = "TXTPRODVALUNI", .fica = "0,00"},
        {.nome = "qtd_letras", .qtd = "dois", .mensagem = "Quantidade total do produto é invalida, verifique.",
         .campo = "TXTPRODQTD", .fica = "0"},
        {.nome = "qtd_negativa", .qtd = "-2", .mensagem = "Quantidade do produto é invalida, verifique.",
         .campo = "TXTPRODQTD", .fica = "0"},
        {.nome = "sem_cfop", .cfop = "", .titulo = "ATENÇÃO", .mensagem = "FALTA O CFOP DO PRODUTO, VERIFIQUE"},
        {.nome = "entrada_de_saida", .cfop = "1102", .titulo = "ATENÇÃO",
         .mensagem = "O CFOP DESSE PRODUTO NÃO CONFERE COM O TIPO DE DOCUMENTO A SER GERADO, VERIFIQUE"},
        {.nome = "saida_de_entrada", .tipo = "0-Entrada", .cfop = "5102", .titulo = "ATENÇÃO",
         .mensagem = "O CFOP DESSE PRODUTO NÃO CONFERE COM O TIPO DE DOCUMENTO A SER GERADO, VERIFIQUE"},
        {.nome = "exterior_entrada", .tipo = "0-Entrada", .cfop = "3102", .titulo = "ATENÇÃO",
         .mensagem = "O CFOP DESSE PRODUTO É PARA OPERAÇÕES DO EXTERIOR , VERIFIQUE"},
        {.nome = "exterior_saida", .cfop = "7102", .titulo = "ATENÇÃO",
         .mensagem = "O CFOP DESSE PRODUTO É PARA OPERAÇÕES DO EXTERIOR , VERIFIQUE"},
        {.nome = "estadual_para_fora", .cliente = 3, .cfop = "5102", .titulo = "ATENÇÃO",
         .mensagem = "O CFOP DESSE PRODUTO É PARA OPERAÇÕES NO ESTADO , VERIFIQUE"},
        {.nome = "interestadual_no_estado", .cfop = "6102", .titulo = "ATENÇÃO",
         .mensagem = "O CFOP DESSE PRODUTO É PARA OPERAÇÕES PARA OUTROS ESTADOS , VERIFIQUE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set again for each case, since an earlier one may have left an incoming note or a
        // customer outside the state.
        poe("cmbTipoDucumento", c.tipo);
        destinatario(c.cliente);
        linha("P1", c.descricao, c.valor, c.qtd, c.ncm, c.cfop);
        // Read back from the window and not built from the case, so the comparison starts from
        // what the fields really held just before the click.
        QStringList esperada = linhaAtual();
        if (c.campo) {
            // This list must keep the order of linhaAtual(), because the index found here is used
            // on its result.
            const int i = QStringList {"TXTPRODCOD", "TXTPRODDESCRICAO", "TXTPRODVALUNI", "TXTPRODQTD", "TXTNCMPROD",
                                       "CMBPRODCFOP"}
                              .indexOf(c.campo);
            esperada[i] = c.fica;
        }
        ScriptedInteraction r;
        r.expect(c.icone, c.titulo, c.mensagem, Button::Ok);
        adiciona();
        r.verifyDone();
        // A refusal may change the field at fault and must leave the other five as typed, so that
        // the operator can mend the line and not type it again.
        EXPECT_EQ(linhaAtual(), esperada);
        // Captions and empty row, so nothing was added.
        EXPECT_EQ(grade()->Rows(), 2);
        if (c.campo) {
            EXPECT_TRUE(w<QWidget>(c.campo)->hasFocus());
        }
    }

    // A zero quantity passes; so does an NCM while the NCM table is empty.
    poe("cmbTipoDucumento", "1-Saida");
    destinatario(1);
    // The NCM has eight digits but is not 11010010. It is accepted here because there is no list
    // to look it up in, and the same number is refused below once the table has rows.
    linha("P1", "FARINHA DE TRIGO", "12,50", "0", "12345678");
    adicionaSemOutro();
    EXPECT_EQ(grade()->Rows(), 3);
    // The quantity is kept as typed, without decimals being added.
    EXPECT_EQ(celula(1, "QTD"), "0");

    // With NCMs registered an unknown one is refused.
    cx().executa("INSERT INTO NCM (NCM) VALUES (''), ('11010010')");
    linha("P1", "FARINHA DE TRIGO", "12,50", "1", "12345678");
    {
        ScriptedInteraction r;
        // This refusal comes as Information, while the checks in the table above come as Critical.
        r.expect(Icon::Information, "Atenção", "NCM inexistente, verifique.", Button::Ok);
        adiciona();
        r.verifyDone();
    }
    EXPECT_EQ(grade()->Rows(), 3);
    linha("P1", "FARINHA DE TRIGO", "12,50", "1", "11010010");
    adicionaSemOutro();
    EXPECT_EQ(grade()->Rows(), 4);
}

// Two checks of the line failing at once: only the earlier one is told and
// nothing is added; with that one mended, the later one. Over every two
// consecutive checks, from the full grid to the NCM table.
TEST_F(AdicaoTest, DuasVerificacoesDaLinhaSoAAnteriorFalaEMendadaFalaASeguinte)
{
    // The last check of the list, the unknown NCM, can fail only when the table has rows. 11010010
    // is the good number, 11010099 the unknown one.
    cx().executa("INSERT INTO NCM (NCM) VALUES ('11010010')");
    // As it stands this is a line that passes on an outgoing note to customer 1. Each fault below
    // changes one of its fields.
    struct Linha {
        bool cheia = false;
        QString tipo = "1-Saida";
        int cliente = 1;
        QString descricao = "FARINHA DE TRIGO";
        QString valor = "12,50";
        QString qtd = "2";
        QString ncm = "11010010";
        QString cfop = "5102";
    };
    // The order of the entries is the order in which the window makes its checks, and that order
    // is what the test proves, so a new check goes in its place and not at the end. Two neighbours
    // must not set the same field, or the second would undo the first; this is why the two NCM
    // faults and the two CFOP faults stand apart.
    const struct Falta {
        std::function<void(Linha&)> quebra;
        Icon icone;
        QString titulo;
        QString texto;
    } faltas[] = {
        {[](Linha& l) { l.cheia = true; }, Icon::Critical, "Atenção",
         "Quantidade limite de itens atingida, impossivel adicionar mais itens."},
        {[](Linha& l) { l.descricao = "   "; }, Icon::Critical, "Atenção", "Descrição do produto é invalida, verifique."},
        {[](Linha& l) { l.ncm = "1101001"; }, Icon::Critical, "Atenção", "NCM do produto é invalido, verifique."},
        {[](Linha& l) { l.valor = "doze"; }, Icon::Critical, "Atenção", "Valor unitario do produto é invalido, verifique."},
        {[](Linha& l) { l.qtd = "dois"; }, Icon::Critical, "Atenção", "Quantidade total do produto é invalida, verifique."},
        {[](Linha& l) { l.cfop = ""; }, Icon::Critical, "ATENÇÃO", "FALTA O CFOP DO PRODUTO, VERIFIQUE"},
        {[](Linha& l) { l.tipo = "0-Entrada"; }, Icon::Critical, "ATENÇÃO",
         "O CFOP DESSE PRODUTO NÃO CONFERE COM O TIPO DE DOCUMENTO A SER GERADO, VERIFIQUE"},
        {[](Linha& l) { l.cfop = "7102"; }, Icon::Critical, "ATENÇÃO",
         "O CFOP DESSE PRODUTO É PARA OPERAÇÕES DO EXTERIOR , VERIFIQUE"},
        {[](Linha& l) { l.cliente = 2; }, Icon::Critical, "ATENÇÃO",
         "O CFOP DESSE PRODUTO É PARA OPERAÇÕES NO ESTADO , VERIFIQUE"},
        {[](Linha& l) { l.ncm = "11010099"; }, Icon::Information, "Atenção", "NCM inexistente, verifique."},
    };
    abre();
    // Adds a line with the given faults and expects a single message, that of fala, and no new
    // row.
    const auto adicionaCom = [&](std::initializer_list<const Falta*> quebradas, const Falta& fala) {
        Linha l;
        for (const Falta* q : quebradas)
            q->quebra(l);
        // Also clears what the previous round left in the grid, so each round starts with either a
        // full grid or an empty one.
        itens(l.cheia ? 990 : 0);
        // Counted after the filling, so the comparison holds for 2 rows as well as for 992.
        const int linhas = grade()->Rows();
        poe("cmbTipoDucumento", l.tipo);
        destinatario(l.cliente);
        linha("P1", l.descricao, l.valor, l.qtd, l.ncm, l.cfop);
        ScriptedInteraction r;
        r.expect(fala.icone, fala.titulo, fala.texto, Button::Ok);
        adiciona();
        r.verifyDone();
        EXPECT_EQ(grade()->Rows(), linhas);
    };
    // Stops one short of the end because each round also uses the next entry: 10 faults give 9
    // pairs.
    for (size_t i = 0; i + 1 < std::size(faltas); ++i) {
        SCOPED_TRACE((faltas[i].texto + " / " + faltas[i + 1].texto).toStdString());
        // For example, an incoming note with CFOP 7102 fails on the document type and on the
        // foreign CFOP, and the document type alone is told.
        adicionaCom({&faltas[i], &faltas[i + 1]}, faltas[i]);
        // The earlier fault is mended and the later one is left. With the note outgoing again,
        // 7102 is refused as a foreign operation, which shows that it was really wrong in the
        // first call too.
        adicionaCom({&faltas[i + 1]}, faltas[i + 1]);
    }
}

TEST_F(AdicaoTest, LimiteDeNovecentosENoventaItens)
{
    abre();
    // The limit counts items and not grid rows: 990 is the last number accepted, so with 990 in
    // the grid one more is refused.
    itens(990);
    linha("P1", "FARINHA DE TRIGO", "12,50", "1");
    {
        ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", "Quantidade limite de itens atingida, impossivel adicionar mais itens.",
                 Button::Ok);
        adiciona();
        r.verifyDone();
    }
    // Unlike the refusals of a faulty field, this one clears the line, the CFOP excepted, since no
    // change to the line could make it fit.
    EXPECT_EQ(linhaAtual(), (QStringList {"", "", "", "", "", "5102"}));
    // 990 items, the captions and the empty row.
    EXPECT_EQ(grade()->Rows(), 992);

    // One below the limit: the addition that follows is the 990th and goes through, and its row
    // and its item number are both 990.
    itens(989);
    linha("P1", "FARINHA DE TRIGO", "12,50", "1");
    adicionaSemOutro();
    EXPECT_EQ(grade()->Rows(), 992);
    EXPECT_EQ(celula(990, "DESCRICAO"), "FARINHA DE TRIGO");
    EXPECT_EQ(celula(990, "ITEM"), "990");
}

TEST_F(AdicaoTest, SemCodigoAbreAPesquisaDeProdutos)
{
    abre();
    // The code is left out and the description is a leftover, which lets the end of the test show
    // that the line was cleared.
    linha("", "RESTO", "1", "1");
    ScriptedInteraction r;
    // Stands for the operator closing the search without a choice. The result is shared by the
    // whole program, so it is cleared in case an earlier search left something in it.
    r.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA().clear();
        return int(QDialog::Rejected);
    });
    adiciona();
    r.verifyDone();
    EXPECT_EQ(texto("TXTPRODDESCRICAO"), "");
    EXPECT_EQ(grade()->Rows(), 2);
}

// ---------------------------------------------------------------- the product register

TEST_F(AdicaoTest, PerguntaDoCadastroDoProduto)
{
    // Turns on the question that the fixture switches off. It is set before the window is opened.
    configura("CONF_NFE_NAO_ALTERA_CAD_PROD", "N");
    // Registered in another form than it will be typed: a dotted CFOP and an NCM of seven digits
    // that lacks its leading 0.
    produtoTributado({.codigo = "P0", .nome = "ACUCAR", .venda = "3", .cfop = "5.102", .ncm = "1701999"});
    abre();
    // Reads the row afresh on each call. The positions used below are 0 name, 1 price, 2 NCM, 3
    // CFOP and 4 CFOP for other states.
    const auto produtoP1 = [] {
        return cx().consulta("SELECT PROD_NOME, PROD_PRECOVENDA, PROD_NCM, PROD_CFOP, PROD_CFOPFORA FROM PRODUTOS "
                             "WHERE PROD_CODIGO = 'P1'")
            .linha(0);
    };
    const auto antes = produtoP1();

    // Everything as registered: nothing asked (NCM with a leading 0 and a dotted CFOP included).
    linha("P0", " acucar ", "3,00", "1", "01701999", "5102");
    // The outer spaces and the lower case of " acucar " do not count as a change either, so the
    // one question expected is that of another product.
    adicionaSemOutro();
    linha("P1", "FARINHA DE TRIGO", "12,50", "1");
    adicionaSemOutro();

    // Price and NCM changed: listed in that order, answered No: nothing written.
    linha("P1", "FARINHA DE TRIGO", "13,00", "1", "11010020");
    {
        ScriptedInteraction r;
        // The question about the register comes before the one about another product, and
        // answering No to it does not stop the addition.
        r.expect(Icon::Question, "ALTERAÇÃO DE PRODUTO",
                 "DESEJA SALVAR AS ALTERAÇÕES FEITAS NESSE PRODUTO ('PREÇO DE VENDA','NCM') ?", Button::No, Button::No);
        r.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        adiciona();
        r.verifyDone();
    }
    EXPECT_EQ(produtoP1(), antes);

    // Yes writes all four fields; the description keeps its quotes and backslashes, the tab goes.
    linha("P1", "FARINHA \"ESPECIAL\" \\ 1kg", "13,456", "1", "11010020", "5405");
    {
        ScriptedInteraction r;
        // The changed fields are named in a fixed order: price, description, NCM, CFOP. The price
        // is first although the line has the description before it.
        r.expect(Icon::Question, "ALTERAÇÃO DE PRODUTO",
                 "DESEJA SALVAR AS ALTERAÇÕES FEITAS NESSE PRODUTO ('PREÇO DE VENDA','DESCRIÇÃO','NCM','CFOP') ?",
                 Button::Yes, Button::No);
        r.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        adiciona();
        r.verifyDone();
    }
    const auto depois = produtoP1();
    // 13,456 was typed and 13,46 is stored: the price is rounded to two decimals on its way to the
    // register.
    EXPECT_EQ(core::NuloParaVazio(depois[1]), "13,46");
    EXPECT_EQ(depois[2].toString(), "11010020");
    EXPECT_EQ(depois[3].toString(), "5405");
    // 5405 is a CFOP for operations within the state, so it went to the in-state column and the
    // one for other states keeps its value.
    EXPECT_EQ(depois[4].toString(), "6102");
    // Row 4 because this was the fourth addition, after P0 once and P1 twice. The answer No above
    // had added its item all the same.
    EXPECT_EQ(celula(4, "DESCRICAO"), "FARINHA \"ESPECIAL\" \\ 1kg");

    // The setting: never asked, never written.
    configura("CONF_NFE_NAO_ALTERA_CAD_PROD", "S");
    // Taken after the answer Yes, as the register no longer holds the fixture's values.
    const auto fixo = produtoP1();
    linha("P1", "OUTRO NOME", "99,00", "1", "11010030", "5101");
    adicionaSemOutro();
    EXPECT_EQ(produtoP1(), fixo);
    // Five additions went through, the last one with four fields unlike the register's.
    EXPECT_EQ(grade()->Rows(), 7);
}

TEST_F(AdicaoTest, TabulacaoSaiDasCelulas)
{
    abre();
    // The tab is taken out and no space is put in its place, so the words on both sides of it
    // join.
    linha("P1", "FARINHA\tDE TRIGO", "12,50", "1");
    adicionaSemOutro();
    EXPECT_EQ(celula(1, "DESCRICAO"), "FARINHADE TRIGO");
}

// ---------------------------------------------------------------- the cells

TEST_F(AdicaoTest, CelulasDeUmProduto)
{
    // The same set of taxes as P1 but with an ICMS rate of 0, for the case at the end where there
    // is nothing to compute.
    produtoTributado({.codigo = "Z", .nome = "ISENTO"}, "0");
    // Not deleted in the test: abre() hands it to the dialog's owner, and this pointer stays good
    // until the fixture closes the window.
    auto* anotado = new FormAnotado;
    abre(anotado);
    linha("P1", "FARINHA DE TRIGO", "12,50", "3");
    adicionaSemOutro();
    // An ASSERT because the next line indexes the list. One entry means that one item was in the
    // grid when the recomputation began.
    ASSERT_EQ(anotado->antesDoCalculo.size(), 1);
    const QStringList& antes = anotado->antesDoCalculo[0];
    const auto em = [&](const char* t) { return antes[ItensNFe::coluna(QString::fromUtf8(t))]; };
    // The addition leaves base and value as a marker when the rate is above 0, and the
    // recomputation turns them into 37,50 and 6,75. The rate is already final at this point.
    EXPECT_EQ(em("BC ICMS"), "CALCULAR");
    EXPECT_EQ(em("VAL. ICMS"), "CALCULAR");
    EXPECT_EQ(em("BC ICMS ST"), "0,00");
    EXPECT_EQ(em("ALIQ. ICMS"), "18,00");
    // After the recomputation.
    EXPECT_EQ(celula(1, "BC ICMS"), "37,50");
    // 3 x 12,50 = 37,50, and 18 % of that is 6,75.
    EXPECT_EQ(celula(1, "VAL. ICMS"), "6,75");
    EXPECT_EQ(celula(1, "CST"), "00 - Tributada integralmente");
    EXPECT_EQ(celula(1, "TRIB."), "ICMS P1");
    EXPECT_EQ(celula(1, "TIPO"), "NORMAL");
    EXPECT_EQ(celula(1, "VAL.TOTAL"), "37,50");
    // The addition's cells, before the recomputation.
    EXPECT_EQ((QStringList {em("CST PIS"), em("TIPO PIS"), em("BC PIS/QTD PIS"), em("ALIQ. PIS/VAL. UNI."),
                            em("TOTAL PIS")}),
              (QStringList {"01", "VALOR", "3,00", "0,50", "1,50"}));
    // Here the base is the item's total and not the quantity: 37,50 x 7,6 % = 2,85. For PIS above,
    // the same kind of cell holds the quantity 3,00.
    EXPECT_EQ((QStringList {em("TIPO COFINS"), em("BC COFINS/QTD COFINS"), em("TOTAL COFINS")}),
              (QStringList {"PORCENTAGEM", "37,50", "2,85"}));
    // P1 names no IPI rule and is not a service, so the texts of both taxes are empty and their
    // amounts are zeros.
    EXPECT_EQ((QStringList {em("CST IPI"), em("TIPO IPI"), em("BC IPI/QTD IPI"), em("TOTAL IPI")}),
              (QStringList {"", "", "0,00", "0,00"}));
    EXPECT_EQ((QStringList {em("BC ISSQN"), em("TOTAL ISSQN"), em("MUNICIPIO ISSQN"), em("INCENTIVO ISSQN")}),
              (QStringList {"0,00", "0,00", "", ""}));
    // The recomputation leaves the PIS and COFINS of the addition as they were.
    EXPECT_EQ(celula(1, "TOTAL PIS"), "1,50");
    EXPECT_EQ(celula(1, "TOTAL COFINS"), "2,85");
    EXPECT_EQ(celula(1, "ITEM"), "1");

    // Rate 0: both cells the zero from the start.
    linha("Z", "ISENTO", "1,00", "1");
    adicionaSemOutro();
    // Index 1 because the recomputation goes through the whole grid and P1 is still its first
    // item.
    const QStringList& zero = anotado->antesDoCalculo[1];
    EXPECT_EQ(zero[ItensNFe::coluna("BC ICMS")], "0,00");
    EXPECT_EQ(zero[ItensNFe::coluna("VAL. ICMS")], "0,00");
}

TEST_F(AdicaoTest, DescontoDaCopiaDoTerminalEIpiDoProduto)
{
    // The code cut from the CST is what the grid shows: "50 - Saida tributada" becomes 50.
    regra({.codigo = "IPI5", .nome = "IPI 5", .tipoCst = "IPI", .cst = "50 - Saida tributada",
           .tipoAliquota = "PORCENTAGEM", .porcentagem = "5"});
    // The IPI is named in the product's own column, code and name joined, and needs no row in
    // PRODUTOS_TRIBUTACAO.
    produtoTributado({.codigo = "D1", .nome = "DESCONTADO", .ipi = "IPI5-IPI 5"});
    // Two terminals hold a crash copy of the same product with different discounts. If the
    // terminal were ignored, 9,99 could turn up in place of 1,25.
    cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_CODIGO, QNFEPROD_DESCONTO) "
                 "VALUES ('OUTRO-TERMINAL', 'D1', '9,99'), (?, 'D1', '1,25')",
                 {core::NomeComputador()});
    auto* anotado = new FormAnotado;
    abre(anotado);
    // Indexes the list anew on each call, since the second addition replaces its contents.
    const auto antes = [&](int item, const char* t) {
        return anotado->antesDoCalculo[item][ItensNFe::coluna(QString::fromUtf8(t))];
    };
    // No discount on the note: the cell stays empty.
    linha("D1", "DESCONTADO", "10,00", "2");
    adicionaSemOutro();
    EXPECT_EQ(antes(0, "DESCONTO"), "");
    // 2 x 10,00 = 20,00, and 5 % of that is 1,00.
    EXPECT_EQ((QStringList {antes(0, "CST IPI"), antes(0, "TIPO IPI"), antes(0, "BC IPI/QTD IPI"),
                            antes(0, "ALIQ. IPI/VAL. UNI."), antes(0, "TOTAL IPI")}),
              (QStringList {"50", "PORCENTAGEM", "20,00", "5,00", "1,00"}));
    // With one, this terminal's crash copy gives the item's share (the copy the
    // first addition wrote, its discount changed since).
    ASSERT_EQ(cx().executa("UPDATE QUEDA_NFE_PRODUTOS SET QNFEPROD_DESCONTO = '1,25' WHERE QNFEPROD_TERMINAL = ? "
                           "AND QNFEPROD_CODIGO = 'D1'",
                           {core::NomeComputador()}),
              1);
    // The discount of the whole note. With this field filled, the next addition looks for the
    // item's share in the crash copy.
    w("txtValDesconto")->setText("1,25");
    linha("D1", "DESCONTADO", "10,00", "2");
    adicionaSemOutro();
    ASSERT_EQ(anotado->antesDoCalculo.size(), 2);
    EXPECT_EQ(antes(1, "DESCONTO"), "1,25");
}

TEST_F(AdicaoTest, NotaComCuponsECreditoCiap)
{
    abre();
    auto* cupons = w<core::Grade>("gridcupom");
    // A filled first cell in row 1 is what makes this a note with coupons. Emptying it below
    // undoes that.
    cupons->setRows(3);
    cupons->setTextMatrix(1, 0, "1");
    linha("P1", "FARINHA DE TRIGO", "10,00", "1");
    adicionaSemOutro();
    // The coupons decide the ICMS and not the product: P1's rule of 18 % is passed over and the
    // item is exempt with rate 0.
    EXPECT_EQ(celula(1, "CST"), "40 - Isenta");
    EXPECT_EQ(celula(1, "MOTIVO DESONERAÇÃO"), "9 - Outros");
    EXPECT_EQ(celula(1, "ALIQ. ICMS"), "0,00");
    EXPECT_EQ(celula(1, "MODAL. ICMS"), "");

    // A Simples Nacional issuer.
    emitente("1");
    // The PIS and COFINS rules of the fixture are of regime 3. The issuer of regime 1 gets its
    // own, tied to P1 beside the others, and the line added next takes these.
    regra({.codigo = "PSN", .nome = "PIS SN", .tipoCst = "PIS", .cst = "ISENTO", .regime = "1"});
    regra({.codigo = "CSN", .nome = "COFINS SN", .tipoCst = "COFINS", .cst = "ISENTO", .regime = "1"});
    regra({.codigo = "ISN", .nome = "ICMS SN", .tipoCst = "ICMS", .cst = "102 - Tributada sem permissão de crédito"});
    lista("P1", "PIS SAIDA", "49 - Outras", "PIS SN");
    lista("P1", "COFINS SAIDA", "49 - Outras", "COFINS SN");
    lista("P1", "ICMS SAIDA", "102 - Tributada sem permissão de crédito", "ICMS SN");
    linha("P1", "FARINHA DE TRIGO", "10,00", "1");
    adicionaSemOutro();
    // The coupons still decide: the item gets 400, the Simples counterpart of the exemption, and
    // not the 102 of the rule just tied to the product. No reason is given for it, unlike the 40
    // above.
    EXPECT_EQ(celula(2, "CST"), "400 - Não tributada");
    EXPECT_EQ(celula(2, "MOTIVO DESONERAÇÃO"), "");
    EXPECT_EQ(celula(2, "TIPO PIS"), "ISENTO");

    // The fixed-asset credit: a numeric ICMS value asked, the fixed cells kept, nothing recomputed.
    cupons->setTextMatrix(1, 0, "");
    cupons->setRows(2);
    {
        // Ticks the box without running what the window does when it is toggled. The blocker ends
        // with these braces, so later signals get through.
        QSignalBlocker b(w<QCheckBox>("chkCredito"));
        w<QCheckBox>("chkCredito")->setChecked(true);
    }
    linha("P1", "FARINHA DE TRIGO", "10,00", "1");
    {
        ScriptedInteraction r;
        // A text that is not a number is refused and the value asked again. Cancelling the second
        // time ends the addition, with the line kept and no row added.
        r.expectInput("Digite o valor do ICMS:", "dez");
        r.expect(Icon::Critical, "Atenção", "Valor ICMS invalido, verifique.", Button::Ok);
        r.expectInput("Digite o valor do ICMS:", std::nullopt);
        adiciona();
        r.verifyDone();
    }
    EXPECT_EQ(grade()->Rows(), 4);
    EXPECT_EQ(texto("TXTPRODCOD"), "P1");
    {
        ScriptedInteraction r;
        r.expectInput("Digite o valor do ICMS:", "1,80");
        r.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        adiciona();
        r.verifyDone();
    }
    EXPECT_EQ(grade()->Rows(), 5);
    // The cells are fixed for this kind of note: CST 900 and zeros for the base and PIS, although
    // the line is worth 10,00.
    EXPECT_EQ(celula(3, "CST"), "900 - Outros");
    EXPECT_EQ(celula(3, "BC ICMS"), "0,00");
    EXPECT_EQ(celula(3, "TOTAL PIS"), "0,00");
}

TEST_F(AdicaoTest, ServicoComESemIssqn)
{
    // Three cells of the item are cut from this rule: 01.07 from the CST, 1 from the rate type and
    // 5,00 from the percentage.
    regra({.codigo = "7", .nome = "ISS SERV", .tipoCst = "ISSQN", .cst = "01.07 - Suporte", .tipoAliquota = "1 - Exigivel",
           .porcentagem = "5"});
    produtoTributado({.codigo = "S1", .nome = "SUPORTE", .servico = "S", .issqn = "7-ISS SERV"});
    // A service with no ISSQN rule, refused at the end of the test.
    produtoTributado({.codigo = "S2", .nome = "SEM ISS", .servico = "S"});
    abre();
    auto* cidades = w<QComboBox>("CMBCIDADES");
    // addItem() appends, so the city just added is the last index, whatever the list already held.
    cidades->addItem("SAO PAULO - 3550308");
    cidades->setCurrentIndex(cidades->count() - 1);
    linha("S1", "SUPORTE", "200,00", "1", "00");
    // The field is disabled here because linha() just writes its text. With it enabled, the two
    // digits of 00 would meet the check for eight that goods have to pass.
    w("TXTNCMPROD")->setEnabled(false);
    adicionaSemOutro();
    // 200,00 x 5 % = 10,00. A service has no ICMS CST, and the TRIB. cell names the ISSQN rule in
    // place of the ICMS one.
    EXPECT_EQ((QStringList {celula(1, "NCM"), celula(1, "CST"), celula(1, "BC ISSQN"), celula(1, "ALIQ. ISSQN"),
                            celula(1, "TOTAL ISSQN"), celula(1, "SERVICO ISSQN"), celula(1, "ISS ISSQN"),
                            celula(1, "INCENTIVO ISSQN"), celula(1, "TRIB.")}),
              (QStringList {"00", "", "200,00", "5,00", "10,00", "01.07", "1", "2", "7-ISS SERV"}));

    linha("S2", "SEM ISS", "50,00", "1", "00");
    w("TXTNCMPROD")->setEnabled(false);
    ScriptedInteraction r;
    // The line stays filled after this refusal, and the first service stays the only item.
    r.expect(Icon::Critical, "Atenção", "Tributação ISSQN não preenchida, verifique.", Button::Ok);
    adiciona();
    r.verifyDone();
    EXPECT_EQ(grade()->Rows(), 3);
    EXPECT_EQ(texto("TXTPRODCOD"), "S2");
}

TEST_F(AdicaoTest, ItemEditadoVoltaParaSuaLinha)
{
    abre();
    for (const char* d : {"UM", "DOIS", "TRES", "QUATRO"}) {
        linha("P1", "FARINHA DE TRIGO", "12,50", "1");
        adicionaSemOutro();
        // The four items are the same product, so the additional information is what tells them
        // apart. The item just added is in row Rows() - 2, above the empty row.
        grade()->setTextMatrix(grade()->Rows() - 2, core::ColunaPorTitulo(grade(), "INF.ADICIONAL").toInt(), d);
    }
    // The next-to-last, the last and the first row, each back where it was.
    for (int linhaEditada : {3, 4, 1}) {
        SCOPED_TRACE(linhaEditada);
        const QString info = celula(linhaEditada, "INF.ADICIONAL");
        // Takes the row out of the grid and into the item line: four items are 6 rows and become
        // 5. The form remembers the row number for the way back.
        duploClique(linhaEditada, "DESCRICAO");
        EXPECT_EQ(grade()->Rows(), 5);
        EXPECT_TRUE(frm->ITEM_EM_EDICAO);
        EXPECT_EQ(frm->LINHA_ITEM_EDITADO, linhaEditada);
        EXPECT_EQ(texto("TXTPRODCOD"), "P1");
        // A half-typed item line stops a second edit.
        duploClique(1, "DESCRICAO");
        EXPECT_EQ(grade()->Rows(), 5);
        // Changes the item while it is out, so that the check below tells a row that was put back
        // from one that never left.
        w("TXTPRODQTD")->setText("2");
        frm->RecalculaTotalItem();
        adicionaSemOutro();
        EXPECT_EQ(grade()->Rows(), 6);
        // Additional information has no field among those that linha() fills, so finding it again
        // shows that the edit carries along cells the operator does not retype.
        EXPECT_EQ(celula(linhaEditada, "INF.ADICIONAL"), info);
        EXPECT_EQ(celula(linhaEditada, "QTD"), "2");
        EXPECT_FALSE(frm->ITEM_EM_EDICAO);
        // 0 is the captions' row and so stands for no row being edited. Were the old number kept,
        // the next new item would be put in that row and not at the end.
        EXPECT_EQ(frm->LINHA_ITEM_EDITADO, 0);
    }
    // The trailing empty row takes no double click.
    duploClique(5, "DESCRICAO");
    EXPECT_EQ(texto("TXTPRODCOD"), "");
}

// ---------------------------------------------------------------- return notes

TEST_F(AdicaoTest, DevolucaoPassaPeloDialogoDeTributacao)
{
    abre();
    // For a return note the addition goes through the dialog where the taxes can be changed.
    poe("cmbFinalidadeEmiss", "4-Devolução/Retorno");
    QStringList vistos;
    // Makes a handler that notes what the dialog was given and then lets the test fill in RETORNO.
    // It always returns Accepted: the outcome is in RETORNO.tipo, and a handler that leaves the
    // type alone stands for cancelling. vistos is held by reference and must outlive the script.
    const auto dialogo = [&](std::function<void(taxation::frmTributacaoEmTela&)> responde) {
        return [&vistos, responde](QDialog* d) {
            auto& f = dynamic_cast<taxation::frmTributacaoEmTela&>(*d);
            vistos << f.RETORNO_ICMS + " " + f.RETORNO_PIS + " " + f.TIPO_OPERACAO + " " + f.REGIME_EMPRESA;
            responde(f);
            return int(QDialog::Accepted);
        };
    };
    linha("P1", "FARINHA DE TRIGO", "12,50", "3");
    {
        ScriptedInteraction r;
        // Added with the register's rules, reopened, "UTILIZAR CADASTRO" twice, then cancelled.
        r.expectModal("frmTributacaoEmTela", dialogo([](auto& f) { f.RETORNO.tipo = taxation::RetornoTributacaoEmTela::Tipo::Cadastro; }));
        r.expectModal("frmTributacaoEmTela", dialogo([](auto& f) { f.RETORNO.tipo = taxation::RetornoTributacaoEmTela::Tipo::Cadastro; }));
        r.expectModal("frmTributacaoEmTela", dialogo([](auto&) {}));
        adiciona();
        r.verifyDone();
    }
    ASSERT_EQ(vistos.size(), 3);
    // The fields are packed between bars: the ICMS with its CST and the rate 18,00, the PIS with
    // 01, VALOR and 0,50 per unit, then the direction and the regime. These are the values of P1's
    // rules.
    EXPECT_EQ(vistos[0], "|00 - Tributada integralmente|0,00|0,00|||0,00|18,00|0,00|0,00||0,00|0,00|0,00|| "
                         "|01|VALOR||0,50| SAIDA NORMAL");
    // Reopening after two answers of "UTILIZAR CADASTRO" shows the same values, so going through
    // the grid and back does not alter the taxes.
    EXPECT_EQ(vistos[2], vistos[0]);
    // Cancelled: the item is in the line, out of the grid and of the totals.
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(texto("TXTPRODCOD"), "P1");
    // Cancelling leaves the item as if its row had been opened for editing, so a later addition
    // puts it back in its place.
    EXPECT_TRUE(frm->ITEM_EM_EDICAO);
    EXPECT_EQ(w<QLabel>("LBLTOTALNOTA")->text(), "0,00");

    // Adding again shows the kept values; the typed taxes are saved.
    {
        ScriptedInteraction r;
        // The Manual answer brings its own records in place of the register's. The column names
        // are those of the tax tables, which is how the window reads them.
        r.expectModal("frmTributacaoEmTela", dialogo([](auto& f) {
            using R = core::Registros;
            f.RETORNO.tipo = taxation::RetornoTributacaoEmTela::Tipo::Manual;
            f.RETORNO.icms = R({"TRIB_CST", "TRIB_ALIQUOTA_ICMS", "TRIB_DESCRICAO"},
                               {{"41 - Não tributada", "0", "MANUAL"}});
            f.RETORNO.pis = R({"PRODTRIB_CST", "TRIB_CST", "TRIB_TIPO_ALIQUOTA_PIS_COFINS",
                               "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", "TRIB_ALIQUOTA_REAIS_PIS_COFINS"},
                              {{"07", "ISENTO", "", "0", "0"}});
            // 3 % of the item's 37,50 is 1,125, which reaches the grid as 1,13.
            f.RETORNO.cofins = R({"PRODTRIB_CST", "TRIB_CST", "TRIB_TIPO_ALIQUOTA_PIS_COFINS",
                                  "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", "TRIB_ALIQUOTA_REAIS_PIS_COFINS"},
                                 {{"01", "ALIQUOTA EM PORCENTAGEM", "PORCENTAGEM", "3", "0"}});
        }));
        r.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        adiciona();
        r.verifyDone();
    }
    // One more dialog and not two: an answer with typed taxes is taken at once, while the
    // register's answer had reopened it.
    EXPECT_EQ(vistos.size(), 4);
    EXPECT_EQ(grade()->Rows(), 3);
    EXPECT_EQ((QStringList {celula(1, "CST"), celula(1, "TRIB."), celula(1, "CST PIS"), celula(1, "TIPO PIS"),
                            celula(1, "CST COFINS"), celula(1, "TOTAL COFINS")}),
              (QStringList {"41 - Não tributada", "MANUAL", "07", "ISENTO", "01", "1,13"}));
    // Both marks must be down again, or the next item would be taken for this one.
    EXPECT_FALSE(frm->REVISAR_TRIBUTOS_ITEM);
    EXPECT_FALSE(frm->ITEM_EM_EDICAO);
}

TEST_F(AdicaoTest, DevolucaoDeServicoSemIssqnRecusada)
{
    // The product does have an ISSQN rule, unlike S2 in the test of services, so what is missing
    // later is missing from the dialog's answer.
    regra({.codigo = "7", .nome = "ISS SERV", .tipoCst = "ISSQN", .cst = "01.07 - Suporte", .tipoAliquota = "1 - Exigivel",
           .porcentagem = "5"});
    produtoTributado({.codigo = "S1", .nome = "SUPORTE", .servico = "S", .issqn = "7-ISS SERV"});
    abre();
    poe("cmbFinalidadeEmiss", "4-Devolução/Retorno");
    linha("S1", "SUPORTE", "200,00", "1", "00");
    w("TXTNCMPROD")->setEnabled(false);
    ScriptedInteraction r;
    r.expectModal("frmTributacaoEmTela", [](QDialog* d) {
        auto& f = dynamic_cast<taxation::frmTributacaoEmTela&>(*d);
        EXPECT_TRUE(f.PROD_SERVICO);
        // The dialog does receive the register's ISSQN: service 01.07, type 1, rate 5,00.
        EXPECT_EQ(f.RETORNO_ISSQN, "|01.07|1|5,00|");
        using R = core::Registros;
        // Fills ICMS, PIS and COFINS and leaves the ISSQN out. With typed taxes the window does
        // not go back to the register for it and refuses the item.
        f.RETORNO.tipo = taxation::RetornoTributacaoEmTela::Tipo::Manual;
        f.RETORNO.icms = R({"TRIB_CST", "TRIB_DESCRICAO"}, {{"", "MANUAL"}});
        f.RETORNO.pis = R({"PRODTRIB_CST", "TRIB_CST"}, {{"07", "ISENTO"}});
        f.RETORNO.cofins = R({"PRODTRIB_CST", "TRIB_CST"}, {{"07", "ISENTO"}});
        return int(QDialog::Accepted);
    });
    // "não localizada" is the message for an answer without the tax; a product without a rule gets
    // "não preenchida".
    r.expect(Icon::Critical, "Atenção", "Tributação ISSQN não localizada, verifique.", Button::Ok);
    adiciona();
    r.verifyDone();
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(texto("TXTPRODCOD"), "S1");
}

// ---------------------------------------------------------------- weapons

TEST_F(AdicaoTest, ArmamentoPedeSerie)
{
    produtoTributado({.codigo = "ARMA", .nome = "PISTOLA"});
    produtoTributado({.codigo = "VENDIDA", .nome = "REVOLVER"});
    // Having rows in this table is what makes a product a weapon here; the product rows carry no
    // mark of it. ARMA has two serials still for sale, and the one of VENDIDA is sold.
    cx().executa("INSERT INTO NUMERO_SERIE_ARMAMENTO (NSA_PROD, NSA_TIPO, NSA_SER_ARMA, NSA_SER_CANO, NSA_DESC, "
                 "NSA_STATUS) VALUES ('ARMA', '0', 'A1', 'C1', 'PRIMEIRA', 'N'), ('ARMA', '0', 'A2', 'C2', 'SEGUNDA', 'N'), "
                 "('VENDIDA', '1', 'V1', 'V1', 'JA VENDIDA', 'S')");
    // The database gives the code, so it is read back and not assumed. The grid keeps this code
    // and not the serial A2.
    const QString a2 = cx().consulta("SELECT NSA_COD FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_SER_ARMA = 'A2'").texto(0);
    abre();
    // Makes a handler that double-clicks the rows with the given serial and closes the picker. An
    // empty serial matches no row and stands for closing without a choice.
    const auto marca = [](const QString& arma) {
        return [arma](QDialog* d) {
            auto& f = dynamic_cast<nfe::entry::frmSerieArmamento&>(*d);
            // The clicks are aimed at positions on the screen, so the picker has to be shown and
            // laid out first.
            f.show();
            auto* g = f.findChild<core::Grade*>("grid");
            // Starts after the captions and stops before the empty last row.
            for (int i = 1; i < g->Rows() - 1; ++i)
                if (g->TextMatrix(i, 1) == arma)
                    cenarionfe::duploClique(g, i, 1);
            // Closed as rejected even after a choice. The window goes by the rows marked in the
            // picker, as the A2 case shows.
            f.reject();
            return int(QDialog::Rejected);
        };
    };
    linha("ARMA", "PISTOLA", "12,50", "1");
    {
        ScriptedInteraction r;
        // The first round picks nothing, is told that the serial is required and is offered
        // another try; the second picks A2, and only then does the addition go on.
        r.expectModal("frmSerieArmamento", marca(""));
        r.expect(Icon::Critical, "Atenção", "Esse produto é armamento e obrigatóriamente deve-se informar o número de série cadastrado, verifique.",
                 Button::Ok);
        r.expect(Icon::Question, "Atenção", "Deseja selecionar o número de série novamente ?", Button::Yes, Button::No);
        r.expectModal("frmSerieArmamento", marca("A2"));
        r.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        adiciona();
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "CODIGO ARMA"), a2);

    // The double click on the cell picks again; an empty answer keeps it.
    {
        ScriptedInteraction r;
        r.expectModal("frmSerieArmamento", [](QDialog* d) {
            auto* g = d->findChild<core::Grade*>("grid");
            // Exactly one of the two rows is marked, whichever order they come in: the picker
            // opens with the item's present serial already chosen.
            EXPECT_EQ(g->TextMatrix(1, 0) + g->TextMatrix(2, 0), "X");
            // Clears the mark directly in the grid, which leaves the picker with no choice when it
            // closes.
            for (int i = 1; i < g->Rows() - 1; ++i)
                g->setTextMatrix(i, 0, "");
            d->reject();
            return int(QDialog::Rejected);
        });
        r.expect(Icon::Information, "Atenção", "Impossível tirar a seleção.", Button::Ok);
        duploClique(1, "CODIGO ARMA");
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "CODIGO ARMA"), a2);

    // Only sold serials: the picker is empty, and No ends the loop with nothing added.
    linha("VENDIDA", "REVOLVER", "12,50", "1");
    {
        ScriptedInteraction r;
        r.expectModal("frmSerieArmamento", marca(""));
        r.expect(Icon::Critical, "Atenção", "Esse produto é armamento e obrigatóriamente deve-se informar o número de série cadastrado, verifique.",
                 Button::Ok);
        r.expect(Icon::Question, "Atenção", "Deseja selecionar o número de série novamente ?", Button::No, Button::No);
        // Answering No calls the addition off with a message of its own, and the line keeps the
        // product.
        r.expect(Icon::Critical, "Atenção", "Operação cancelada", Button::Ok);
        adiciona();
        r.verifyDone();
    }
    EXPECT_EQ(grade()->Rows(), 3);
    EXPECT_EQ(texto("TXTPRODCOD"), "VENDIDA");
}

// ---------------------------------------------------------------- editing cells

TEST_F(AdicaoTest, CargasRecalculamOsTotais)
{
    abre();
    itens(2);
    // The rows were put straight into the grid, so the note's total is not summed until this call:
    // 2 x 100,00.
    frm->RecalculaTributosItens();
    EXPECT_EQ(w<QLabel>("LBLTOTALNOTA")->text(), "200,00");
    {
        ScriptedInteraction r;
        r.expectInput("Novo seguro:", "10");
        duploClique(1, "SEGURO");
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "SEGURO"), "10,00");
    // The field of the note is the sum of the column, here 10,00 + nothing.
    EXPECT_EQ(texto("TXTVALORSEGURO"), "10,00");
    EXPECT_EQ(w<QLabel>("LBLTOTALNOTA")->text(), "210,00");
    // The insurance enters the ICMS base of its item: 100,00 + 10,00.
    EXPECT_EQ(celula(1, "BC ICMS"), "110,00");

    // Text leaves the cell, but the totals are summed again.
    w("TXTVALORSEGURO")->setText("99,00");
    {
        ScriptedInteraction r;
        r.expectInput("Novo seguro:", "dez");
        duploClique(1, "SEGURO");
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "SEGURO"), "10,00");
    EXPECT_EQ(texto("TXTVALORSEGURO"), "10,00");

    // An empty answer or Cancel: nothing at all.
    w("TXTVALORFRETE")->setText("77,00");
    const struct {
        const char* titulo;
        const char* pergunta;
        std::optional<QString> resposta;
    } vazios[] = {{"FRETE", "Novo frete:", ""}, {"DESCONTO", "Novo desconto:", std::nullopt},
                  {"OUTRAS DESPESAS", "Nova despesa:", ""}};
    // An accepted empty text and a Cancel are treated alike here, unlike in the additional
    // information, where the empty text counts as an answer.
    for (const auto& v : vazios) {
        SCOPED_TRACE(v.titulo);
        ScriptedInteraction r;
        r.expectInput(v.pergunta, v.resposta);
        duploClique(2, v.titulo);
        r.verifyDone();
        EXPECT_EQ(texto("TXTVALORFRETE"), "77,00");
    }
    ScriptedInteraction r;
    r.expectInput("Nova despesa:", "2,5");
    duploClique(2, "OUTRAS DESPESAS");
    r.verifyDone();
    // Typed as 2,5 and written with two decimals in the cell and in the note's field.
    EXPECT_EQ(celula(2, "OUTRAS DESPESAS"), "2,50");
    EXPECT_EQ(texto("TXTOUTRASDESPESAS"), "2,50");
}

TEST_F(AdicaoTest, InformacaoAdicional)
{
    abre();
    itens(1);
    const QString msg = "Informação adicional limitada a 500 caracteres, verifique.";
    {
        ScriptedInteraction r;
        // Far above the limit, then one above it: each is refused and asked again. The third has
        // 498 letters, a tab and an apostrophe, 500 in all, and is taken.
        r.expectInput("Inf. Adic.: ", QString(5000, 'x'));
        r.expect(Icon::None, "KORVANTO", msg, Button::Ok);
        r.expectInput("Inf. Adic.: ", QString(501, 'y'));
        r.expect(Icon::None, "KORVANTO", msg, Button::Ok);
        r.expectInput("Inf. Adic.: ", QString(498, 'z') + "\t'");
        duploClique(1, "INF.ADICIONAL");
        r.verifyDone();
    }
    // The tab is dropped and the apostrophe kept, which leaves 499 characters.
    EXPECT_EQ(celula(1, "INF.ADICIONAL"), QString(498, 'z') + "'");
    // Cancel keeps the text; an accepted empty answer empties it.
    {
        ScriptedInteraction r;
        r.expectInput("Inf. Adic.: ", std::nullopt);
        duploClique(1, "INF.ADICIONAL");
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "INF.ADICIONAL").size(), 499);
    {
        ScriptedInteraction r;
        r.expectInput("Inf. Adic.: ", "");
        duploClique(1, "INF.ADICIONAL");
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "INF.ADICIONAL"), "");
}

TEST_F(AdicaoTest, CodigoAnpEUfDoCombustivel)
{
    abre();
    // Both rows are of P1. The table keeps one row per product, so what is typed on either item
    // goes to the same place.
    itens(2);
    const auto anp = [] {
        return cx().consulta("SELECT CANP_PROD, CANP_CODIGO, CANP_UF FROM CODIGO_ANP ORDER BY CANP_PROD");
    };
    {
        ScriptedInteraction r;
        // Ten digits fail on the length. The next two answers are short enough and fail on not
        // being numbers. Nine digits is the longest code taken.
        r.expectInput("Digite o código:", "1234567890");
        r.expect(Icon::Critical, "Atenção", "Código ANP deve ter no maximo 9 números, verifique.", Button::Ok);
        r.expectInput("Digite o código:", "12a4");
        r.expect(Icon::Critical, "Atenção", "Código ANP deve ser numerico, verifique.", Button::Ok);
        r.expectInput("Digite o código:", "1' OR '1");
        r.expect(Icon::Critical, "Atenção", "Código ANP deve ser numerico, verifique.", Button::Ok);
        r.expectInput("Digite o código:", "123456789");
        duploClique(1, "CODIGO ANP");
        r.verifyDone();
    }
    EXPECT_EQ(celula(1, "CODIGO ANP"), "123456789");
    core::Registros a = anp();
    // The code is stored for the product as well as in the cell, which is what a later addition
    // reads.
    ASSERT_EQ(a.quantidade(), 1);
    EXPECT_EQ(a.texto("CANP_PROD"), "P1");
    EXPECT_EQ(a.texto("CANP_CODIGO"), "123456789");
    {
        ScriptedInteraction r;
        // The answer is turned to capitals. MG is accepted although the table of states holds just
        // SP in this test, so the check does not rest on that table.
        r.expectInput("Digite o UF:", "xx");
        r.expect(Icon::Critical, "Atenção", "UF invalido, verifique.", Button::Ok);
        r.expectInput("Digite o UF:", "mg");
        duploClique(2, "UF COMBUSTIVEL");
        r.verifyDone();
    }
    EXPECT_EQ(celula(2, "UF COMBUSTIVEL"), "MG");
    a = anp();
    // Typed on the second item, the state joined the row the first item had made and left its code
    // alone.
    ASSERT_EQ(a.quantidade(), 1);
    EXPECT_EQ(a.texto("CANP_CODIGO"), "123456789");
    EXPECT_EQ(a.texto("CANP_UF"), "MG");
    // An empty answer ends with nothing changed.
    {
        ScriptedInteraction r;
        r.expectInput("Digite o código:", std::nullopt);
        duploClique(2, "CODIGO ANP");
        r.verifyDone();
    }
    // Row 2 never received the code typed on row 1: storing it for the product does not fill the
    // other items already in the grid.
    EXPECT_EQ(celula(2, "CODIGO ANP"), "");

    // The next addition of the product reads its row.
    frm->Config_Grade();
    linha("P1", "FARINHA DE TRIGO", "12,50", "1");
    adicionaSemOutro();
    EXPECT_EQ(celula(1, "CODIGO ANP"), "123456789");
    EXPECT_EQ(celula(1, "UF COMBUSTIVEL"), "MG");
}

TEST_F(AdicaoTest, MoverLinhasLevaAsSessentaCelulas)
{
    abre();
    // Distinct texts in the cells, so that a column left behind by a move is noticed.
    itens(3, {}, true);
    const QStringList primeira = frm->ItensDaGrade().linha(0);
    const QStringList segunda = frm->ItensDaGrade().linha(1);
    // The item number belongs to the position and not to the item: it is written anew after a
    // move, so it is left out of the comparison.
    const auto semItem = [](QStringList l) {
        l[0].clear();
        return l;
    };
    grade()->setRow(1);
    // The first row has nowhere to go up to.
    w<QPushButton>("CMDCIMA")->click();
    EXPECT_EQ(frm->ItensDaGrade().linha(0), primeira);
    grade()->setRow(1);
    w<QPushButton>("CMDBAIXO")->click();
    EXPECT_EQ(semItem(frm->ItensDaGrade().linha(1)), semItem(primeira));
    EXPECT_EQ(semItem(frm->ItensDaGrade().linha(0)), semItem(segunda));
    EXPECT_EQ(celula(1, "ITEM"), "1");
    EXPECT_EQ(celula(2, "ITEM"), "2");
    // The selection follows the moved row, so pressing the button again would move the same item
    // further.
    EXPECT_EQ(grade()->Row(), 2);
    // The last row does not go down; the empty row does not move.
    grade()->setRow(3);
    // Taken before the three clicks that must change nothing, and compared whole, item numbers
    // included.
    const ItensNFe antes = frm->ItensDaGrade();
    w<QPushButton>("CMDBAIXO")->click();
    // With three items, row 4 is the empty one. Moving it up would leave a gap among the items.
    grade()->setRow(4);
    w<QPushButton>("CMDCIMA")->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frm->ItensDaGrade().linha(i), antes.linha(i));
    w<QPushButton>("CMDCIMA")->click();
    EXPECT_EQ(grade()->Rows(), 5);
}

TEST_F(AdicaoTest, RenumeracaoDeCincoCaracteresEExcluir)
{
    configura("CONF_FORMATA_NUMERO_ITEM_NFE", "S");
    abre();
    itens(5);
    // The rows get their numbers in the call that follows, not when they are put in the grid.
    frm->RenumeraItens();
    const auto numeros = [&] {
        QStringList l;
        for (int i = 1; i <= 5; ++i)
            l << celula(i, "ITEM");
        return l;
    };
    // With the setting on, an item number is shown ten times as large and padded to five
    // characters: item 3 is 00030. The operator types and sees the plain 3.
    EXPECT_EQ(numeros(), (QStringList {"00010", "00020", "00030", "00040", "00050"}));
    {
        ScriptedInteraction r;
        // Each refused answer is asked again until Cancel. The range is 1 to 9999, and 9999 is the
        // largest number that still fits in five characters as 99990.
        r.expectInput("Digite o novo número do item:", "sete");
        r.expect(Icon::Critical, "Atenção", "Valor digitado invalido, verifique.", Button::Ok);
        r.expectInput("Digite o novo número do item:", "");
        r.expect(Icon::Critical, "Atenção", "Valor digitado invalido, verifique.", Button::Ok);
        r.expectInput("Digite o novo número do item:", "0");
        r.expect(Icon::Critical, "Atenção", "Valor digitado menor que 1, verifique.", Button::Ok);
        r.expectInput("Digite o novo número do item:", "10000");
        r.expect(Icon::Critical, "Atenção", "Valor digitado maior que 9999, verifique.", Button::Ok);
        r.expectInput("Digite o novo número do item:", std::nullopt);
        duploClique(3, "ITEM");
        r.verifyDone();
        // The question offers the item's present number, without the zero and the padding of the
        // cell.
        EXPECT_EQ(r.shown().first().input.defaultText, "3");
    }
    EXPECT_EQ(numeros(), (QStringList {"00010", "00020", "00030", "00040", "00050"}));
    {
        ScriptedInteraction r;
        // 2 is taken by the row above. This refusal cancels at once and does not ask again, so the
        // new number needs another double click.
        r.expectInput("Digite o novo número do item:", "2");
        r.expect(Icon::Critical, "Atenção", "Já existe esse número de item para um anterior da lista. Processo cancelado.",
                 Button::Ok);
        duploClique(3, "ITEM");
        r.expectInput("Digite o novo número do item:", "7");
        duploClique(3, "ITEM");
        r.verifyDone();
    }
    // Row 3 took 7 and the rows after it went on from there as 8 and 9; the rows before it are
    // untouched. The numbers therefore keep growing down the grid.
    EXPECT_EQ(numeros(), (QStringList {"00010", "00020", "00070", "00080", "00090"}));
    {
        // Not above a previous row's number.
        ScriptedInteraction r;
        // No row has number 3, but row 3 already has 7, and taking it would put a smaller number
        // after a larger one.
        r.expectInput("Digite o novo número do item:", "3");
        r.expect(Icon::Critical, "Atenção", "Já existe um número de item superior para um item anterior da lista. Processo cancelado.",
                 Button::Ok);
        duploClique(4, "ITEM");
        r.verifyDone();
        EXPECT_EQ(r.shown().first().input.defaultText, "8");
    }
    EXPECT_EQ(numeros(), (QStringList {"00010", "00020", "00070", "00080", "00090"}));

    // "EXCLUIR" numbers the rows plainly and discards the item line.
    linha("P1", "FARINHA", "1", "1");
    w<QPushButton>("cmdExcluirItem")->click();
    EXPECT_EQ(numeros(), (QStringList {"1", "2", "3", "4", "5"}));
    EXPECT_EQ(texto("TXTPRODCOD"), "");

    // Without the setting the item cell is a row edit.
    configura("CONF_FORMATA_NUMERO_ITEM_NFE", "N");
    // The same double click that asked for a number now takes row 2 to the item line, which leaves
    // 4 items in 6 rows.
    duploClique(2, "ITEM");
    EXPECT_EQ(grade()->Rows(), 6);
    EXPECT_EQ(texto("TXTPRODCOD"), "P1");
    // "EXCLUIR" then removes it from the note, the next addition taking its place.
    w<QPushButton>("cmdExcluirItem")->click();
    EXPECT_TRUE(frm->TRIBUTOS_ITEM_EDITADO.isEmpty());
    // The taxes kept for the item are dropped but its row number is not, and that is what sends
    // the next addition to row 2.
    EXPECT_EQ(frm->LINHA_ITEM_EDITADO, 2);
    linha("P1", "FARINHA DE TRIGO", "12,50", "1");
    adicionaSemOutro();
    EXPECT_EQ(grade()->Rows(), 7);
    // The rows made by itens() have no description, so this text can only be the new item's.
    EXPECT_EQ(celula(2, "DESCRICAO"), "FARINHA DE TRIGO");
}

TEST_F(AdicaoTest, AplicarCfopACst)
{
    abre();
    // Chosen around the code 40: it begins 400, and 041 and the empty cell are near misses. Only
    // the first and the last row have exactly 40 before the hyphen.
    const QStringList csts {"40 - Isenta", "400 - Não tributada", "041 - Outra", "", "40 - Isenta"};
    itens(5, [&](ItensNFe& it, int k) {
        it.setCelula(k, "CST", csts[k]);
        it.setCelula(k, "CFOP", "5101");
    });
    const auto cfops = [&] {
        QStringList l;
        for (int i = 1; i <= 5; ++i)
            l << celula(i, "CFOP");
        return l;
    };
    // The CFOP to apply is read from the item line, with no product needed there.
    w("CMBPRODCFOP")->setText("5405");
    {
        ScriptedInteraction r;
        // Four digits are too many, and a Cancel is treated as an invalid CST too, so leaving
        // takes a No to the question that follows.
        r.expectInput("Digite o CST do(s) produto(s) a ser(em) alterado(s)", "4000");
        r.expect(Icon::Question, "Atenção", "CST invalida, deseja verificar ?", Button::Yes, Button::No);
        r.expectInput("Digite o CST do(s) produto(s) a ser(em) alterado(s)", std::nullopt);
        r.expect(Icon::Question, "Atenção", "CST invalida, deseja verificar ?", Button::Yes, Button::No);
        r.expectInput("Digite o CST do(s) produto(s) a ser(em) alterado(s)", "40");
        w<QPushButton>("CMDAPLICAATODOS")->click();
        r.verifyDone();
    }
    // Rows 1 and 5 changed. The code is compared whole, so 400 is not taken for 40.
    EXPECT_EQ(cfops(), (QStringList {"5405", "5101", "5101", "5101", "5405"}));
    {
        ScriptedInteraction r;
        r.expectInput("Digite o CST do(s) produto(s) a ser(em) alterado(s)", "a");
        r.expect(Icon::Question, "Atenção", "CST invalida, deseja verificar ?", Button::No, Button::No);
        r.expect(Icon::Critical, "Atenção", "Operação cancelada", Button::Ok);
        w<QPushButton>("CMDAPLICAATODOS")->click();
        // The CFOP is checked as the addition does.
        w("CMBPRODCFOP")->setText("6102");
        // The CST is asked first and the CFOP checked afterwards. 6102 is for other states and
        // customer 1 is in SP, so no row is changed.
        r.expectInput("Digite o CST do(s) produto(s) a ser(em) alterado(s)", "41");
        r.expect(Icon::Critical, "ATENÇÃO", "O CFOP DESSE PRODUTO É PARA OPERAÇÕES PARA OUTROS ESTADOS , VERIFIQUE",
                 Button::Ok);
        w<QPushButton>("CMDAPLICAATODOS")->click();
        r.verifyDone();
    }
    EXPECT_EQ(cfops(), (QStringList {"5405", "5101", "5101", "5101", "5405"}));
}

} // namespace
