// The NF-e window's item grid and item line, and the choice of an item's tax
// rules, driven offscreen through the program's wiring on the test server.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/itensnfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "core/registros.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "taxforms/frmselecionatributacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::ItensNFe;
using platform::Button;
using platform::Icon;
using taxation::FrmSelecionaTributacao;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using cenarionfe::TITULO;
// Both numbers are punctuated and have consistent check digits. A case passes one of them and
// leaves the other document empty, which decides whether the recipient is a person or a company.
const QString CPF_VALIDO = QStringLiteral("529.982.247-25");
const QString CNPJ_VALIDO = QStringLiteral("11.444.777/0001-61");

// The defaults describe a complete product, so a case names just the columns it depends on through
// designated initializers. Prices are written with a decimal comma, as the window shows them.
// Empty CFOP fields leave the window to find a code itself.
struct Produto {
    QString codigo = "P1";
    QString nome = "Farinha de trigo";
    QString venda = "12,5";
    QString custo = "7,25";
    QString cfop;
    QString cfopFora;
    QString ncm = "11010010";
    QString servico = "N";
    QString issqn;
};

// Combines the window scenario of JanelaNFe with a fresh database state for each test. The helpers
// split in two: the static ones write rows, and the others act on the open window or read its
// fields.
struct ItensTest : testing::Test, cenarionfe::JanelaNFe {
    testsupport::AmbienteTemporario amb;

    // The order matters: the program's wiring and the connection come first, then the tables are
    // emptied, and after that the base rows go in. Tests add their own products, clients and rules
    // before or after opening the window.
    ItensTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is reached through a single shared instance, so rows left by an
        // earlier test would still be there. Deleting rows keeps the schema in place.
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CIDADES", "ESTADOS", "CONFIGURA", "CLIENTES",
                              "CFOP", "PRODUTOS", "PRODUTOS_TRIBUTACAO", "TRIBUTACAO", "NCM"})
            cx().executa(QString("DELETE FROM ") + t);
        // One CONFIGURA row has to exist, because configura() changes settings with an UPDATE,
        // which would touch nothing in an empty table.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_NFE_RETORNA_ULTIMO_UTILIZADO) "
                     "VALUES ('N', 'N')");
        // The reset comes after the insert so that settings held from an earlier test do not hide
        // the new row. configura() keeps the same order.
        core::reiniciaConfiguracaoGeral();
        cenarionfe::poeSaoPaulo();
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3548500', 'SP', 'SANTOS')");
        cenarionfe::poeFirma({{"EMP_REGIME", "3"}});
        core::UNIDADE_CONEXAO() = "C:";
        // Values such as ULT_TRIB_UTILIZADA() and TRIBUTACAO_ESCOLHIDA() live outside the fixture
        // and outlast a test. Without these two resets, a rule used or picked in one test could
        // show up in the next.
        nfe::entry::reiniciaEstadoNFe();
        taxation::reiniciaSelecaoTributacao();
    }
    // The window is destroyed here because amb, a member of this struct, is destroyed before the
    // JanelaNFe base. Left to the base, the window would outlive the temporary environment it ran
    // in.
    ~ItensTest() override { dialogo.reset(); }

    // Takes its argument by value because QString::replace changes the string in place: "12,5"
    // becomes "12.5" in the copy, and the caller's product keeps its comma.
    static void produto(Produto p)
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_PRECOCUSTO, PROD_CFOP, "
                     "PROD_CFOPFORA, PROD_NCM, PROD_SERVICO, PROD_TRIB_ISSQN, PROD_STATUS) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'A')",
                     {p.codigo, p.nome, p.venda.replace(',', '.'), p.custo.replace(',', '.'), p.cfop, p.cfopFora,
                      p.ncm, p.servico, p.issqn});
    }
    // A client: regime as the register keeps it; empty CPF means a CNPJ recipient.
    static void cliente(int cod, const QString& cpf, const QString& cnpj, const QString& regime, const QString& uf)
    {
        // Each client gets city 3548500, the Santos row added by the constructor, even when uf is
        // "mg". In-state and out-of-state cases therefore differ by CLIUF alone.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICPF, CLICNPJ, CLIREGIME, CLIEND, CLIBAI, CLIUF, CLICID) "
                     "VALUES (?, 'mercado bom', ?, ?, ?, 'Rua das Flores 1234', 'Centro', ?, '3548500')",
                     {cod, cpf, cnpj, regime, uf});
    }
    // Adds a tax rule. ICMS cases use condicao and uf, while PIS and COFINS cases use tipo and
    // regimePisCofins. The rate is fixed at 2.5, which the ISSQN test later reads back as text
    // beginning with "2,5".
    static void regra(const QString& codigo, const QString& nome, const QString& tipoCst, const QString& cst,
                      const QString& condicao = {}, const QString& uf = {}, const QString& tipo = "SAIDA",
                      const QString& regimePisCofins = {})
    {
        cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST, "
                     "TRIB_CONDICAO_USO, TRIB_CONDICAO_USO_UF, TRIB_REGIME_PIS_COFINS, TRIB_TIPO_ALIQUOTA_PIS_COFINS, "
                     "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'PORCENTAGEM', 2.5)",
                     {codigo, nome, tipo, tipoCst, cst, condicao, uf, regimePisCofins});
    }
    // Ties a rule to a product by the rule's name, not by its code, so nome must equal the
    // TRIB_DESCRICAO given to regra(). The type is empty for ICMS and holds tax and direction for
    // the others, such as "PIS SAIDA".
    static void lista(const QString& produto, const QString& tipo, const QString& cst, const QString& nome)
    {
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB) "
                     "VALUES (?, ?, ?, ?)",
                     {produto, tipo, cst, nome});
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text and callers pass a
    // literal. The value itself is bound. The settings are reset afterwards so the open window
    // works with the new value.
    static void configura(const char* coluna, const char* valor)
    {
        cx().executa(QString("UPDATE CONFIGURA SET %1 = ?").arg(coluna), {QString(valor)});
        core::reiniciaConfiguracaoGeral();
    }

    // Hides the base method of the same name and adds what the item tests need: the items page in
    // front, where F3 means a product search, and two decimals, which turn a price of 12.5 into
    // "12,50".
    FrmNotaFiscalEletronica& abre()
    {
        JanelaNFe::abre();
        frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(0);
        frm->findChild<QTabWidget*>("SSTabNFe")->setCurrentIndex(1);
        nfe::entry::CASAS_DECIMAIS_NFE() = 2;
        return *frm;
    }
    QString texto(const char* nome) const { return w(nome)->text(); }
    // For a text that is not in the list, findText returns -1 and the selection is dropped.
    // setEditText then still puts the text into an editable combo, so a case can also use a value
    // the list does not offer, including an empty one.
    void poe(const char* nome, const QString& t) const
    {
        auto* c = w<QComboBox>(nome);
        c->setCurrentIndex(c->findText(t));
        c->setEditText(t);
    }
    // Sends the event directly instead of moving the real focus, which makes the field's leave
    // handling run before this call returns, whatever the window system does with focus offscreen.
    // Any prompt it raises must already be scripted.
    void sai(const char* nome) const
    {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w<QWidget>(nome), &ev);
    }
    void entra(const char* nome) const
    {
        QFocusEvent ev(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w<QWidget>(nome), &ev);
    }
    void destinatario(int cod)
    {
        // The script holds no answers: loading a recipient is expected to ask nothing.
        testsupport::ScriptedInteraction roteiro;
        frm->CarregaDestinatario(QString::number(cod), false);
        roteiro.verifyDone();
    }
    // F3 on the items tab with the product search answered.
    void f3(const QString& escolha, testsupport::ScriptedInteraction& roteiro)
    {
        // The search hands over its result in two parts, the chosen code in a global and the
        // dialog's return code. The handler sets both, and an empty escolha stands for closing the
        // search without choosing.
        roteiro.expectModal("FrmPesquisaAvancada", [=](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = escolha;
            return int(escolha.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
        // The modal search opens inside this key press, so its answer has to be registered first.
        // By the time the call returns, the search is closed and the item line is filled or
        // cleared.
        QTest::keyClick(w("TXTPRODQTD"), Qt::Key_F3);
    }
    // Snapshot of the item line in the order used by the expected lists: code, description, unit
    // value, CFOP, NCM, and whether the NCM field is enabled. The last entry tells a service from
    // goods.
    QStringList linha() const
    {
        return {texto("TXTPRODCOD"), texto("TXTPRODDESCRICAO"), texto("TXTPRODVALUNI"), texto("CMBPRODCFOP"),
                texto("TXTNCMPROD"), w("TXTNCMPROD")->isEnabled() ? "habilitado" : "desabilitado"};
    }
};

// ---------------------------------------------------------------- the grid as values

TEST_F(ItensTest, GradeVaziaTemDuasLinhasESessentaTitulosEOsValoresVoltamIguais)
{
    abre();
    auto* g = w<core::Grade>("griditens");
    // An empty grid has the title row and one blank line. The blank line is not an item, so the
    // grid reads back as an empty list further down.
    ASSERT_EQ(g->Rows(), 2);
    ASSERT_EQ(g->Cols(), 60);
    QStringList titulos;
    for (int c = 0; c < g->Cols(); ++c)
        titulos << g->TextMatrix(0, c);
    // The whole title row is compared with the list held by ItensNFe, and a few titles are then
    // pinned by position. The pinned ones catch a change made to the shared list itself, which the
    // first comparison would not notice.
    EXPECT_EQ(titulos, ItensNFe::titulos());
    EXPECT_EQ(titulos.first(), "ITEM");
    EXPECT_EQ(titulos[6], "NÃO COMPÕE TOTAL");
    EXPECT_EQ(titulos[31], "TRIB.");
    EXPECT_EQ(titulos.last(), "ZERA TRIB");
    EXPECT_EQ(g->ColWidth(2), 4650);
    EXPECT_EQ(g->ColWidth(59), 1200);
    EXPECT_TRUE(ItensNFe::daGrade(*g).vazio());

    // Captions are found without case; unknown ones read empty and write nothing.
    ItensNFe itens;
    // The second item alone gets "S", so a value landing in the wrong row would show. The captions
    // are written in mixed case on purpose.
    for (int i = 0; i < 3; ++i) {
        const int n = itens.adiciona();
        itens.setCelula(n, "código.", QString("P%1").arg(i));
        itens.setCelula(n, "Não Compõe Total", i == 1 ? "S" : "");
        itens.setCelula(n, "NAO EXISTE", "x");
    }
    EXPECT_EQ(itens.celula(1, "NÃO COMPÕE TOTAL"), "S");
    EXPECT_EQ(itens.celula(1, "NAO EXISTE"), "");
    // Row 7 does not exist, since there are three items. Reading past the end gives an empty text,
    // not a failure.
    EXPECT_EQ(itens.celula(7, "CFOP"), "");
    frm->PoeItensNaGrade(itens);
    // Five rows are one title row, three items and the blank line at the end. Item index i sits in
    // grid row i + 1, so "P1", the second item, is in row 2, and row 4 is the blank line.
    EXPECT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(2, 1), "P1");
    EXPECT_EQ(g->TextMatrix(4, 1), "");
    const ItensNFe volta = frm->ItensDaGrade();
    ASSERT_EQ(volta.quantidade(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(volta.linha(i), itens.linha(i));

    // A new note sets the grid up empty again.
    frm->Config_Grade();
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->Cols(), 60);
}

TEST_F(ItensTest, RenumeraPelaConfiguracao)
{
    abre();
    auto* g = w<core::Grade>("griditens");
    frm->RenumeraItens();   // an empty note: nothing written
    EXPECT_EQ(g->TextMatrix(1, 0), "");
    ItensNFe itens;
    for (int i = 0; i < 12; ++i)
        itens.adiciona();
    frm->PoeItensNaGrade(itens);
    // Only an upper case "S" turns on the formatted numbering, which is the position times ten
    // padded to five digits: item 3 becomes "00030" and item 12 becomes "00120". An empty setting
    // or a lower case "s" gives plain numbers.
    const struct {
        const char* valor;
        QString terceiro;
        QString decimo_segundo;
    } casos[] = {{"S", "00030", "00120"}, {"N", "3", "12"}, {"", "3", "12"}, {"s", "3", "12"}};
    // The grid is filled once and renumbered for each setting, so every run must replace the
    // numbers of the run before it. Row 13 is the blank line after the twelve items and must stay
    // without a number.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        configura("CONF_FORMATA_NUMERO_ITEM_NFE", c.valor);
        frm->RenumeraItens();
        EXPECT_EQ(g->TextMatrix(3, 0), c.terceiro);
        EXPECT_EQ(g->TextMatrix(12, 0), c.decimo_segundo);
        EXPECT_EQ(g->TextMatrix(13, 0), "");
    }
}

// ---------------------------------------------------------------- loading a product

TEST_F(ItensTest, ProdutoCarregadoNaLinha)
{
    // 5102 is left out of the table although several cases expect it. The default code for a
    // product without a CFOP is thus shown not to depend on a CFOP row.
    cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('5101', 'Venda de producao propria'), "
                 "('5405', 'Venda com substituicao'), ('6102', 'Venda fora')");
    // The register keeps the codes with a dot, while the item line is expected to show them
    // without it: "5.101" becomes "5101".
    produto({.codigo = "FORA", .cfop = "5.101", .cfopFora = "6.102"});
    produto({.codigo = "SEM", .ncm = "19059090"});
    produto({.codigo = "SERV", .nome = "Conserto", .ncm = "19059090", .servico = "S"});
    // The code holds a quote, both LIKE wildcards and a backslash. It must be found as plain text,
    // neither breaking the SQL nor acting as a pattern.
    produto({.codigo = "A'B%_\\", .nome = "Caixa d'agua 100%"});
    // The two clients differ by state alone. The state is stored in lower case, and "sp" must
    // still count as the issuer's own state.
    cliente(30, CPF_VALIDO, "", "", "sp");
    cliente(31, CPF_VALIDO, "", "", "mg");
    // The CFOP comes from the product when it has one, with the inside or outside code chosen by
    // the recipient's state. Otherwise a code whose description matches the operation text wins,
    // and failing that it is 5102 inside the state or 6102 outside. "Venda com" therefore gives
    // 5405 even for the client in "mg", where the default would be 6102.
    const struct Caso {
        const char* nome;
        QString codigo;
        int cliente;
        // The default matches no CFOP description, so it leaves the choice to the product or the
        // state. "Venda_c%" would fit a description if it were used as a LIKE pattern, and must
        // not.
        QString natureza = "REMESSA";
        // The issuer's default NCM, when filled, wins over the product's own. A service ignores
        // both: it gets "00" and its NCM field is disabled.
        QString ncmPadrao = {};
        // A return note takes the cost price, 7,25, in place of the sale price, 12,50.
        bool devolucao = false;
        QStringList esperado;
    } casos[] = {
        {"cfop_fora_sem_ponto", "FORA", 31, "REMESSA", {}, false,
         {"FORA", "Farinha de trigo", "12,50", "6102", "11010010", "habilitado"}},
        {"cfop_dentro_sem_ponto", "FORA", 30, "REMESSA", {}, false,
         {"FORA", "Farinha de trigo", "12,50", "5101", "11010010", "habilitado"}},
        {"sem_cfop_mesmo_estado", "SEM", 30, "REMESSA", {}, false,
         {"SEM", "Farinha de trigo", "12,50", "5102", "19059090", "habilitado"}},
        {"sem_cfop_outro_estado", "SEM", 31, "REMESSA", {}, false,
         {"SEM", "Farinha de trigo", "12,50", "6102", "19059090", "habilitado"}},
        {"sem_cfop_natureza_casa", "SEM", 31, "Venda com", {}, false,
         {"SEM", "Farinha de trigo", "12,50", "5405", "19059090", "habilitado"}},
        {"natureza_com_coringa_nao_casa", "SEM", 30, "Venda_c%", {}, false,
         {"SEM", "Farinha de trigo", "12,50", "5102", "19059090", "habilitado"}},
        {"ncm_do_emitente_vence", "SEM", 30, "REMESSA", "22021000", false,
         {"SEM", "Farinha de trigo", "12,50", "5102", "22021000", "habilitado"}},
        {"servico_00_desabilitado", "SERV", 30, "REMESSA", "22021000", false,
         {"SERV", "Conserto", "12,50", "5102", "00", "desabilitado"}},
        {"devolucao_preco_de_custo", "SEM", 30, "REMESSA", {}, true,
         {"SEM", "Farinha de trigo", "7,25", "5102", "19059090", "habilitado"}},
        {"codigo_com_aspas_e_coringas", "A'B%_\\", 30, "REMESSA", {}, false,
         {"A'B%_\\", "Caixa d'agua 100%", "12,50", "5102", "11010010", "habilitado"}},
        {"codigo_sem_produto", "NADA", 30, "REMESSA", {}, false, {"", "", "", "", "", "habilitado"}},
        {"pesquisa_sem_escolha", "", 30, "REMESSA", {}, false, {"", "", "", "", "", "habilitado"}},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The window is already open at this point, so the product load has to pick up an issuer
        // default changed after opening.
        cx().executa("UPDATE EMPRESAS SET EMP_NCMPADRAO = ?", {c.ncmPadrao});
        destinatario(c.cliente);
        w("txtNaturezaOperacao")->setText(c.natureza);
        w<QCheckBox>("chkDevolucao")->setChecked(c.devolucao);
        // The CFOP is emptied so that an expected code cannot be one left by the previous case.
        w("CMBPRODCFOP")->clear();
        // A leftover code is planted so the last two cases prove something: when the search finds
        // or returns nothing, the item line is emptied and "VELHO" does not survive.
        w("TXTPRODCOD")->setText("VELHO");
        testsupport::ScriptedInteraction roteiro;
        f3(c.codigo, roteiro);
        roteiro.verifyDone();
        EXPECT_EQ(linha(), c.esperado);
        // The focus goes to the description in every case, including those where no product was
        // loaded.
        EXPECT_EQ(frm->focusWidget(), w("TXTPRODDESCRICAO"));
    }
    // The same four products remain after all the cases, so loading, with quotes in a code too,
    // neither adds nor removes rows.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PRODUTOS").campo(0).toInt(), 4);
}

TEST_F(ItensTest, SemEmitenteOuDestinatarioRecusaSemPesquisar)
{
    produto({});
    cliente(30, CPF_VALIDO, "", "", "sp");
    abre();
    {
        testsupport::ScriptedInteraction roteiro;
        // The message is the only interaction scripted. With the recipient missing, F3 must stop
        // here and not open the product search.
        roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O DESTINATARIO PRIMEIRO", Button::Ok);
        QTest::keyClick(w("TXTPRODQTD"), Qt::Key_F3);
        roteiro.verifyDone();
    }
    destinatario(30);
    // The issuer is cleared after a recipient has been loaded, so the refusal that follows can
    // only be about the issuer.
    frm->LimpaCamposEmitente();
    w("TXTPRODCOD")->setText("X");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
        QTest::keyClick(w("TXTPRODQTD"), Qt::Key_F3);
        roteiro.verifyDone();
    }
}

// ---------------------------------------------------------------- the item line's fields

TEST_F(ItensTest, TotalDoItemECampos)
{
    abre();
    auto* valor = w("TXTPRODVALUNI");
    auto* qtd = w("TXTPRODQTD");
    auto* total = w("lblProdValTot");
    w("TXTPRODCOD")->setText("P1");
    valor->setText("3,5");
    qtd->setText("4");
    sai("TXTPRODVALUNI");
    EXPECT_EQ(valor->text(), "3,50");
    // Leaving a field both formats it and recalculates: 3,50 times 4 gives 14,00.
    EXPECT_EQ(total->text(), "14,00");
    // Text that is not a number counts as zero. The quantity shows a plain "0", while the unit
    // value shows "0,00" with its decimals.
    qtd->setText("dois");
    sai("TXTPRODQTD");
    EXPECT_EQ(qtd->text(), "0");
    EXPECT_EQ(total->text(), "0,00");
    valor->setText("abc");
    sai("TXTPRODVALUNI");
    EXPECT_EQ(valor->text(), "0,00");

    // Without a code the value and the quantity are emptied.
    w("TXTPRODCOD")->clear();
    valor->setText("3");
    qtd->setText("x");
    sai("TXTPRODVALUNI");
    sai("TXTPRODQTD");
    EXPECT_EQ(valor->text(), "");
    EXPECT_EQ(qtd->text(), "");

    // A complementary note keeps the typed total through the three fields.
    poe("cmbFinalidadeEmiss", "2-NF-e complementar");
    w("TXTPRODCOD")->setText("P1");
    valor->setText("1");
    qtd->setText("1");
    // Value and quantity are both 1, so a recalculation would give 1,00. Keeping 250,50 shows that
    // the typed total is formatted but not replaced.
    total->setText("250,5");
    sai("TXTPRODVALUNI");
    sai("TXTPRODQTD");
    entra("lblProdValTot");
    EXPECT_EQ(total->text(), "250,50");
    sai("lblProdValTot");
    EXPECT_EQ(total->text(), "250,50");

    // The code is turned to upper case as typed; the description stops at its column's width.
    auto* codigo = w("TXTPRODCOD");
    codigo->clear();
    codigo->setFocus();
    // The characters are sent as key presses, because the rule under test is about text as it is
    // typed.
    QTest::keyClicks(codigo, "ab1c");
    EXPECT_EQ(codigo->text(), "AB1C");
    EXPECT_EQ(w("TXTPRODDESCRICAO")->maxLength(), 100);

    // The item line empties whole.
    w<QCheckBox>("chkNaoCompoe")->setChecked(true);
    // This is the state a service leaves behind. Clearing the line has to enable the NCM field
    // again, or the next product would find it locked.
    w("TXTNCMPROD")->setEnabled(false);
    // The serial is kept in the window object and not in one of the visible fields, so clearing
    // the line has to reset it as well.
    frm->SERIE_ARMA_ITEM = "123";
    frm->LimpaLinhaItem();
    EXPECT_EQ(linha(), (QStringList {"", "", "", "", "", "habilitado"}));
    EXPECT_EQ(total->text(), "");
    EXPECT_FALSE(w<QCheckBox>("chkNaoCompoe")->isChecked());
    EXPECT_EQ(frm->SERIE_ARMA_ITEM, "");
}

TEST_F(ItensTest, CfopDoItemAoSair)
{
    cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('5102', 'Venda')");
    abre();
    // The length is checked before the table: texts of one to three characters are called invalid,
    // and longer ones are looked up. "5'1" therefore fails by length, while the longer text with
    // quotes is searched as a plain value and not found. A refused code is always removed from the
    // field.
    const struct {
        const char* nome;
        QString digitado;
        QString mensagem;   // empty: accepted
        QString fica;
    } casos[] = {
        {"vazio", "", "O CFOP não digitado, verifique", ""},
        {"dois_digitos", "51", "O CFOP digitado é invalido, verifique", ""},
        {"tres_digitos", "510", "O CFOP digitado é invalido, verifique", ""},
        {"inexistente", "5999", "O CFOP digitado inexistente, verifique", ""},
        {"aspas", "5'1", "O CFOP digitado é invalido, verifique", ""},
        {"injecao", "1' OR '1'='1", "O CFOP digitado inexistente, verifique", ""},
        {"existe", "5102", "", "5102"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        w("CMBPRODCFOP")->setText(c.digitado);
        testsupport::ScriptedInteraction roteiro;
        if (!c.mensagem.isEmpty())
            roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
        sai("CMBPRODCFOP");
        roteiro.verifyDone();
        EXPECT_EQ(texto("CMBPRODCFOP"), c.fica);
    }
    // The fixed-asset credit mode enters 1604.
    {
        // The blocker keeps the check box's own signal handling from running, so just its state
        // changes. The 1604 that follows must come from entering the CFOP field, which still held
        // the accepted 5102.
        QSignalBlocker bloqueio(w<QCheckBox>("chkCredito"));
        w<QCheckBox>("chkCredito")->setChecked(true);
    }
    entra("CMBPRODCFOP");
    EXPECT_EQ(texto("CMBPRODCFOP"), "1604");
}

TEST_F(ItensTest, NcmIncorreto)
{
    cx().executa("INSERT INTO NCM (NCM) VALUES ('11010010')");
    abre();
    // "00" is the code the item line gives to services. It is accepted although the NCM table has
    // no such row.
    core::Registros soServicos({"COD", "NCMX"}, {{"A", "00"}, {"B", "00"}});
    EXPECT_EQ(frm->VERIFICA_NCM_INCORRETO(soServicos, "NCMX", "COD"), "");
    // "A" passes as a service and "B" is in the table, so just the last two are reported, one per
    // line and with no line break at the end. The call below names the columns in lower case, so
    // column lookup ignores case.
    core::Registros mistura({"COD", "NCMX"},
                            {{"A", "00"}, {"B", "11010010"}, {"C'1", "9999' OR '1'='1"}, {"D", "12345678"}});
    EXPECT_EQ(frm->VERIFICA_NCM_INCORRETO(mistura, "ncmx", "cod"),
              "PRODUTO: C'1 NCM INEXISTENTE: 9999' OR '1'='1\r\nPRODUTO: D NCM INEXISTENTE: 12345678");
    // From the current row on.
    core::Registros doMeio({"COD", "NCMX"}, {{"A", "1"}, {"B", "2"}});
    // Moves to the second row. "A" also has an unknown code but lies before the current row, so it
    // is not reported.
    doMeio.proximo();
    EXPECT_EQ(frm->VERIFICA_NCM_INCORRETO(doMeio, "NCMX", "COD"), "PRODUTO: B NCM INEXISTENTE: 2");
}

// ---------------------------------------------------------------- choosing the tax rules

struct Regra {
    // The name comes first so that a rule without conditions can be written as {"ICMS LIVRE"}.
    QString nome;
    // A code of 00 belongs to the normal regime, so a rule left at the default suits an issuer of
    // regime "3" and not one of regime "1".
    QString cst = "00 - Tributada integralmente";
    QString condicao = {};
    // Narrows an interstate condition to one destination state. Left empty, the interstate
    // condition fits another state without naming it.
    QString uf = {};
    QString listado = {};   // the code as listed for the product; empty: the rule's own
};

// The picker in selection mode: the candidates it was given and its caption are
// recorded, and the named row is double-clicked and confirmed.
void escolheNoPicker(testsupport::ScriptedInteraction& r, QStringList* candidatos, QString* titulo,
                     const QString& escolha)
{
    // The handler runs later, when the picker opens, so it keeps its own copy of the pointers and
    // of the name. The objects the pointers refer to must still exist then, and either pointer may
    // be null.
    r.expectModal("FrmSelecionaTributacao", [=](QDialog* d) {
        auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
        f.show();
        if (candidatos)
            *candidatos = f.TRIBUTACOES_SELECIONAR;
        if (titulo)
            *titulo = f.windowTitle();
        // An empty name closes the picker without a choice, so the confirmation question is not
        // scripted either.
        if (escolha.isEmpty())
            return int(QDialog::Rejected);
        auto* g = f.findChild<core::Grade*>("GRIDTRIBICMS");
        for (int i = 1; i < g->Rows(); ++i)
            if (g->TextMatrix(i, 1) == escolha) {
                // The double click raises the confirmation while the picker is still open. The
                // value returned below is then whatever result the dialog itself has set.
                cenarionfe::duploClique(g, i, 1);
                break;
            }
        return f.result();
    });
    // Registered after the picker because the question is asked from inside it. If the named row
    // were not in the grid, the question would never come and the script would be left unfinished.
    if (!escolha.isEmpty())
        r.expect(Icon::Question, "Atenção", "Deseja selecionar essa tributação ?", Button::Yes, Button::No);
}

const QString SO_UMA = QStringLiteral("Esse produto tem apenas uma tributação cadastrada e a condição de uso dessa "
                                      "tributação não permite sua utilização, verifique.");

// The rules listed for the product are first limited to the issuer's regime, and then to those
// whose condition of use fits the recipient. One rule left is taken without asking, and several
// open the picker. When none can be used, a message or question may lead to the product's rule
// list, after which the choice is tried once more and then fails.
TEST_F(ItensTest, EscolhaDaRegraIcms)
{
    struct Caso {
        const char* nome;
        QString cpf;
        QString cnpj;
        QString regimeCliente;
        QString uf;
        QVector<Regra> regras;
        // With "1" the listed codes must be above 90, such as 102 or 500. With "3" they are the
        // two-digit ones, such as 00.
        QString regimeEmitente;
        // Scripts the prompts in order; candidatos and titulo receive what the picker got.
        std::function<void(testsupport::ScriptedInteraction&, QStringList*, QString*)> roteiro;
        // Kept sorted because the test sorts what the picker received. When it is not empty, the
        // picker's caption is checked as well.
        QStringList candidatos;   // sorted; empty: no selection picker
        QString tomada;           // empty: the choice fails
    };
    const auto nada = [](testsupport::ScriptedInteraction&, QStringList*, QString*) {};
    // Plays the editor of the product's rule list. It checks the mode and the product, may run faz
    // to change the tables, and closes with Rejected. A rule found afterwards thus comes from
    // reading the tables again, not from the dialog's result.
    const auto edita = [](testsupport::ScriptedInteraction& r, const std::function<void()>& faz = {}) {
        r.expectModal("FrmSelecionaTributacao", [=](QDialog* d) {
            auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
            EXPECT_EQ(f.modo, taxation::ModoSelecaoTributacao::ListaDoProduto);
            EXPECT_EQ(f.PRODUTO_ALTERAR, "P1");
            if (faz)
                faz();
            return int(QDialog::Rejected);
        });
    };
    const QString naoTem = "Esse produto não tem nenhuma tributação cadastrada, deseja verificar ?";
    // Shown when the listed code passes the regime filter but the rule's own code does not. One
    // case lists the rule as 00 for an issuer of regime "3" while the rule itself is 101.
    const QString mn = "Esse produto tem uma tributação do Regime Simples Nacional, impossivel utilizar essa "
                       "tributação para o emitente selecionado, deseja verificar ?";
    // In the first case a person in "mg" fits both PESSOA_FISICA and the interstate condition,
    // written in lower case, so the picker offers two rules and leaves out the SIMPLES_NACIONAL
    // one. In the third, a company under that regime drops the REGIME_NORMAL rule, and the single
    // rule left is taken with no prompt.
    const Caso casos[] = {
        {"pessoa_fisica_outra_uf", CPF_VALIDO, "", "", "mg",
         {{.nome = "ICMS PF", .condicao = "PESSOA_FISICA"}, {.nome = "ICMS INTER", .condicao = "interestadual"},
          {.nome = "ICMS SN", .condicao = "SIMPLES_NACIONAL"}},
         "3", [](auto& r, QStringList* c, QString* t) { escolheNoPicker(r, c, t, "ICMS INTER"); },
         {"ICMS INTER", "ICMS PF"}, "ICMS INTER"},
        {"cnpj_simples_tres_regras", "", CNPJ_VALIDO, "SIMPLES NACIONAL", "sp",
         {{.nome = "ICMS SN", .condicao = "SIMPLES_NACIONAL"}, {.nome = "ICMS RN", .condicao = "REGIME_NORMAL"}, {"ICMS LIVRE"}},
         "3", [](auto& r, QStringList* c, QString* t) { escolheNoPicker(r, c, t, "ICMS LIVRE"); },
         {"ICMS LIVRE", "ICMS SN"}, "ICMS LIVRE"},
        {"cnpj_simples_duas_regras_sem_perguntar", "", CNPJ_VALIDO, "SIMPLES NACIONAL", "sp",
         {{.nome = "ICMS SN", .condicao = "SIMPLES_NACIONAL"}, {.nome = "ICMS RN", .condicao = "REGIME_NORMAL"}}, "3", nada, {},
         "ICMS SN"},
        {"uma_interestadual_sp_para_mg", "", CNPJ_VALIDO, "3", "mg",
         {{.nome = "ICMS INTER", .condicao = "INTERESTADUAL", .uf = "SP"}}, "3",
         [=](auto& r, QStringList*, QString*) {
             // The rule is interstate but limited to SP, and the recipient is in MG. The message
             // sets the rule's condition beside what the note needs, each with its state in
             // brackets.
             const QString texto = SO_UMA + "\nCondição de uso atual: INTERESTADUAL(SP)\nTipo de nota: INTERESTADUAL(MG)";
             r.expect(Icon::Critical, "Atenção", texto, Button::Ok);
             edita(r);
             r.expect(Icon::Critical, "Atenção", texto, Button::Ok);   // then fails silently
         },
         {}, ""},
        {"uma_interestadual_para_a_uf", "", CNPJ_VALIDO, "3", "mg",
         {{.nome = "ICMS INTER", .condicao = "INTERESTADUAL", .uf = "MG"}}, "3", nada, {}, "ICMS INTER"},
        {"uma_pessoa_fisica_para_cnpj", "", CNPJ_VALIDO, "3", "sp", {{.nome = "ICMS PF", .condicao = "PESSOA_FISICA"}}, "3",
         [=](auto& r, QStringList*, QString*) {
             // A company recipient with regime "3" is described as REGIME_NORMAL, which a rule for
             // PESSOA_FISICA does not fit.
             const QString texto = SO_UMA + "\nCondição de uso atual: PESSOA_FISICA\nTipo de nota: REGIME_NORMAL";
             r.expect(Icon::Critical, "Atenção", texto, Button::Ok);
             edita(r);
             r.expect(Icon::Critical, "Atenção", texto, Button::Ok);
         },
         {}, ""},
        {"uma_sem_condicao_so_o_regime", CPF_VALIDO, "", "", "mg", {{"ICMS LIVRE"}}, "3", nada, {}, "ICMS LIVRE"},
        {"uma_sem_condicao_de_outro_regime", CPF_VALIDO, "", "", "sp",
         {{.nome = "ICMS CSOSN", .cst = "101 - Tributada com permissão de crédito", .listado = "00"}}, "3",
         [=](auto& r, QStringList*, QString*) {
             // Answering No skips the editor and goes straight to the cancel message.
             r.expect(Icon::Question, "Atenção", mn, Button::No, Button::No);
             r.expect(Icon::Critical, "Atenção", "Processo cancelado.", Button::Ok);
         },
         {}, ""},
        {"regime_1_so_codigos_ate_90", CPF_VALIDO, "", "", "sp",
         {{"ICMS 00"}, {.nome = "ICMS 90", .cst = "90 - Outros"}}, "1",
         [=](auto& r, QStringList*, QString*) {
             // The product does list two rules, but 00 and 90 are both outside the codes of regime
             // "1", so the prompt is the one for a product with no rule at all.
             r.expect(Icon::Question, "Atenação", naoTem, Button::No, Button::No);
             r.expect(Icon::Critical, "Atenção", "Processo cancelado.", Button::Ok);
         },
         {}, ""},
        {"regime_1_csosn", CPF_VALIDO, "", "", "sp",
         {{"ICMS 00"}, {.nome = "ICMS 102", .cst = "102 - Tributada sem permissão de crédito"}}, "1", nada, {}, "ICMS 102"},
        {"cst_curto_ou_sem_numero_le_zero", CPF_VALIDO, "", "", "sp",
         {{.nome = "ICMS X", .cst = "X", .listado = "500"}}, "1",
         [=](auto& r, QStringList*, QString*) {
             // The listed code 500 passes the filter for regime "1". The rule's own code, "X", has
             // no number and reads as zero, which puts it in the normal regime.
             r.expect(Icon::Question, "Atenção", "Esse produto tem uma tributação do Regime Normal, impossivel utilizar essa tributação para o emitente "
                      "selecionado, deseja verificar ?",
                      Button::No, Button::No);
             r.expect(Icon::Critical, "Atenção", "Processo cancelado.", Button::Ok);
         },
         {}, ""},
        {"edicao_acha_a_regra_nova", CPF_VALIDO, "", "", "sp", {}, "3",
         [=](auto& r, QStringList*, QString*) {
             r.expect(Icon::Question, "Atenação", naoTem, Button::Yes, Button::No);
             // The rule and its listing are added while the editor is open. The second attempt
             // finds one usable rule and takes it with no further prompt.
             edita(r, [] {
                 regra("50", "ICMS NOVA", "ICMS", "00 - Tributada integralmente");
                 lista("P1", "", "00 - Tributada integralmente", "ICMS NOVA");
             });
         },
         {}, "ICMS NOVA"},
        {"segunda_edicao_falha_calada", CPF_VALIDO, "", "", "sp", {}, "3",
         [=](auto& r, QStringList*, QString*) {
             r.expect(Icon::Question, "Atenação", naoTem, Button::Yes, Button::No);
             edita(r);
             // The question comes back after the editor, but answering Yes a second time does not
             // open it again. The choice ends as failed with no other message.
             r.expect(Icon::Question, "Atenação", naoTem, Button::Yes, Button::No);
         },
         {}, ""},
        {"nenhuma_candidata", "", CNPJ_VALIDO, "SIMPLES NACIONAL", "sp",
         {{.nome = "ICMS PF", .condicao = "PESSOA_FISICA"}, {.nome = "ICMS RN", .condicao = "REGIME_NORMAL"}}, "3",
         [=](auto& r, QStringList*, QString*) {
             r.expect(Icon::Critical, "Atenção",
                      "Nenhuma das tributações cadastradas para esse produto tem as condições de uso corretas, verifique.",
                      Button::Ok);
             edita(r);
             r.expect(Icon::Critical, "Atenção",
                      "Nenhuma das tributações cadastradas para esse produto tem as condições de uso corretas, verifique.",
                      Button::Ok);
         },
         {}, ""},
        {"picker_sem_escolha", CPF_VALIDO, "", "", "sp", {{"ICMS A"}, {"ICMS B"}}, "3",
         [=](auto& r, QStringList* c, QString* t) {
             escolheNoPicker(r, c, t, "");
             r.expect(Icon::Critical, "Atenção", "Nenhuma tributação selecionada, processo cancelado.", Button::Ok);
         },
         {"ICMS A", "ICMS B"}, ""},
        {"nomes_com_virgula_aspas_e_barra", CPF_VALIDO, "", "", "sp",
         {{"ICMS A', 'B"}, {"ICMS C,D"}, {"ICMS 100% \\ X'); DELETE FROM TRIBUTACAO; --"}}, "3",
         [](auto& r, QStringList* c, QString* t) { escolheNoPicker(r, c, t, "ICMS A', 'B"); },
         {"ICMS 100% \\ X'); DELETE FROM TRIBUTACAO; --", "ICMS A', 'B", "ICMS C,D"}, "ICMS A', 'B"},
    };
    int cod = 100;
    // Clients are numbered from 101 in the order of the cases. The main loop restarts cod at 100
    // and counts the same way, so case and client stay paired as long as both loops follow the
    // same order.
    for (const Caso& c : casos)
        cliente(++cod, c.cpf, c.cnpj, c.regimeCliente, c.uf);
    produto({.codigo = "P1"});
    produto({.codigo = "P2"});
    abre();
    poe("cmbUF", "SP");
    w("TXTPRODCOD")->setText("P1");
    cod = 100;
    int codigoRegra = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without rules, and codigoRegra keeps rising so that codes are not
        // reused. The last case leaves its three rules plus number 999, the four rows counted at
        // the end.
        cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
        cx().executa("DELETE FROM TRIBUTACAO");
        for (const Regra& rg : c.regras) {
            regra(QString::number(++codigoRegra), rg.nome, "ICMS", rg.cst, rg.condicao, rg.uf);
            lista("P1", "", rg.listado.isEmpty() ? rg.cst : rg.listado, rg.nome);
        }
        // Another product's rule is never offered.
        regra("999", "ICMS OUTRO", "ICMS", "00 - Tributada integralmente");
        lista("P2", "", "00 - Tributada integralmente", "ICMS OUTRO");
        destinatario(++cod);
        // A marker for the last rule used: a successful choice must replace it with the rule
        // taken, and a failed one must leave it as it is.
        nfe::entry::ULT_TRIB_UTILIZADA() = "ANTERIOR";
        QStringList candidatos;
        QString titulo;
        core::Registros escolhida;
        bool ok = false;
        {
            testsupport::ScriptedInteraction roteiro;
            c.roteiro(roteiro, &candidatos, &titulo);
            ok = frm->EscolheTributacaoIcmsProduto("P1", c.regimeEmitente, escolhida);
            roteiro.verifyDone();
        }
        // The order in which the picker receives the rules is not part of the expectation, so both
        // sides are compared sorted.
        candidatos.sort();
        EXPECT_EQ(candidatos, c.candidatos);
        if (!c.candidatos.isEmpty()) {
            EXPECT_EQ(titulo, "Seleção de Tributação ICMS");
        }
        EXPECT_EQ(ok, !c.tomada.isEmpty());
        // The picker returns its choice through this global. It must be empty after success and
        // after failure, or a later choice could take up an old answer.
        EXPECT_FALSE(taxation::TRIBUTACAO_ESCOLHIDA().has_value());
        if (ok) {
            ASSERT_EQ(escolhida.quantidade(), 1);
            // The record returned joins three tables: the rule, the product, and the listing that
            // ties them together.
            EXPECT_EQ(escolhida.texto("TRIB_DESCRICAO"), c.tomada);
            EXPECT_EQ(escolhida.texto("PROD_CODIGO"), "P1");
            EXPECT_EQ(escolhida.texto("PRODTRIB_TRIB"), c.tomada);
            EXPECT_EQ(nfe::entry::ULT_TRIB_UTILIZADA(), c.tomada);
        } else {
            EXPECT_EQ(nfe::entry::ULT_TRIB_UTILIZADA(), "ANTERIOR");
        }
    }
    // Nothing was written by the choice: the rules of the last case are all there.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM TRIBUTACAO").campo(0).toInt(), 4);
}

TEST_F(ItensTest, EscolhaPisCofinsEIssqn)
{
    // The code has a quote and a percent sign, so each lookup below also checks that the product
    // code is compared literally.
    produto({.codigo = "P'1%"});
    // The ISSQN rule is kept on the product itself as code, hyphen and name. S2 has no reference,
    // and S3 refers to a rule that does not exist.
    produto({.codigo = "S1", .servico = "S", .issqn = "7-ISS SERV, 5%"});
    produto({.codigo = "S2", .servico = "S"});
    produto({.codigo = "S3", .servico = "S", .issqn = "8-ISS QUE NAO EXISTE"});
    // Regime "3" gets two sale rules for PIS, so a choice is needed there. Regime "1", the entry
    // direction and COFINS get one each, so those can be taken directly.
    regra("1", "PIS A, 'X'", "PIS", "01 - Operação Tributável", {}, {}, "SAIDA", "3");
    regra("2", "PIS B", "PIS", "02 - Operação Tributável diferenciada", {}, {}, "SAIDA", "3");
    regra("3", "PIS SN", "PIS", "49 - Outras", {}, {}, "SAIDA", "1");
    regra("4", "PIS ENT", "PIS", "50 - Credito", {}, {}, "ENTRADA", "3");
    regra("5", "COFINS A", "COFINS", "01 - Operação Tributável", {}, {}, "SAIDA", "3");
    regra("7", "ISS SERV, 5%", "ISSQN", "01 - Lista");
    lista("P'1%", "PIS SAIDA", "01 - Operação Tributável", "PIS A, 'X'");
    lista("P'1%", "PIS SAIDA", "02 - Operação Tributável diferenciada", "PIS B");
    lista("P'1%", "PIS SAIDA", "49 - Outras", "PIS SN");
    lista("P'1%", "PIS ENTRADA", "50 - Credito", "PIS ENT");
    lista("P'1%", "COFINS SAIDA", "01 - Operação Tributável", "COFINS A");
    abre();
    // The document type gives the direction, and with it which listings count: "PIS SAIDA" here,
    // "PIS ENTRADA" for an entry.
    poe("cmbTipoDucumento", "1-Saida");

    // Two sale entries: listed as code and name, the choice narrowing to that entry.
    {
        QList<taxation::ParCstTributacao> vistas;
        QString titulo;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmSelecionaTributacao", [&](QDialog* d) {
            auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
            vistas = f.TRIBUTACOES_SELECIONAR_PIS_COFINS;
            titulo = f.windowTitle();
            // The choice is put straight into the global that the picker fills, as a pair of code
            // and name, with Accepted as the result. No row is clicked, so no confirmation
            // question is scripted.
            taxation::TRIBUTACAO_ESCOLHIDA() = taxation::ParCstTributacao {"01 - Operação Tributável", "PIS A, 'X'"};
            return int(QDialog::Accepted);
        });
        core::Registros r;
        EXPECT_TRUE(frm->EscolheTributacaoPisCofins("P'1%", "PIS", "3", r));
        roteiro.verifyDone();
        std::sort(vistas.begin(), vistas.end(), [](const auto& a, const auto& b) { return a.cst < b.cst; });
        EXPECT_EQ(vistas, (QList<taxation::ParCstTributacao> {{"01 - Operação Tributável", "PIS A, 'X'"},
                                                               {"02 - Operação Tributável diferenciada", "PIS B"}}));
        EXPECT_EQ(titulo, "Seleção de Tributação PIS");
        // Two rules were offered, and the pair picked must narrow the result to one record.
        ASSERT_EQ(r.quantidade(), 1);
        EXPECT_EQ(r.texto("PRODTRIB_TRIB"), "PIS A, 'X'");
        EXPECT_EQ(r.texto("TRIB_CODIGO"), "1");
        EXPECT_FALSE(taxation::TRIBUTACAO_ESCOLHIDA().has_value());
    }
    // One entry for the regime and direction: taken without asking.
    {
        // No answers are scripted for either call, so a picker or a message here would be
        // unexpected.
        testsupport::ScriptedInteraction roteiro;
        core::Registros r;
        EXPECT_TRUE(frm->EscolheTributacaoPisCofins("P'1%", "PIS", "1", r));
        EXPECT_EQ(r.texto("PRODTRIB_TRIB"), "PIS SN");
        EXPECT_TRUE(frm->EscolheTributacaoPisCofins("P'1%", "COFINS", "3", r));
        EXPECT_EQ(r.texto("TRIB_DESCRICAO"), "COFINS A");
        roteiro.verifyDone();
    }
    // The picker left without a choice.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmSelecionaTributacao");
        roteiro.expect(Icon::Critical, "Atenção", "Nenhuma tributação PIS(saida) selecionada, processo cancelado.",
                       Button::Ok);
        core::Registros r;
        EXPECT_FALSE(frm->EscolheTributacaoPisCofins("P'1%", "PIS", "3", r));
        roteiro.verifyDone();
    }
    // Missing entries name the tax, the direction and the regime.
    const struct {
        // An empty document type leaves the direction out of the message, as in the last case,
        // where "PIS" is followed directly by the regime.
        const char* tipoDocumento;
        const char* imposto;
        const char* regime;
        // "P'1" is the start of the existing code, and "P_1%" would match it as a LIKE pattern.
        // Neither may find the rules of "P'1%".
        const char* produto;
        QString mensagem;
    } faltas[] = {
        {"1-Saida", "COFINS", "1", "P'1%", "Esse produto não tem nenhuma tributação COFINS(saida) para o regime SIMPLES NACIONAL cadastrada, verifique."},
        {"0-Entrada", "COFINS", "3", "P'1%", "Esse produto não tem nenhuma tributação COFINS(entrada) para o regime NORMAL cadastrada, verifique."},
        {"1-Saida", "PIS", "3", "P'1", "Esse produto não tem nenhuma tributação PIS(saida) para o regime NORMAL cadastrada, verifique."},
        {"1-Saida", "PIS", "3", "P_1%", "Esse produto não tem nenhuma tributação PIS(saida) para o regime NORMAL cadastrada, verifique."},
        {"", "PIS", "3", "NADA", "Esse produto não tem nenhuma tributação PIS para o regime NORMAL cadastrada, verifique."},
    };
    for (const auto& f : faltas) {
        SCOPED_TRACE(f.mensagem.toStdString());
        poe("cmbTipoDucumento", f.tipoDocumento);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", f.mensagem, Button::Ok);
        core::Registros r;
        EXPECT_FALSE(frm->EscolheTributacaoPisCofins(f.produto, f.imposto, f.regime, r));
        roteiro.verifyDone();
    }
    // An entry: the one entry rule.
    {
        poe("cmbTipoDucumento", "0-Entrada");
        testsupport::ScriptedInteraction roteiro;
        core::Registros r;
        EXPECT_TRUE(frm->EscolheTributacaoPisCofins("P'1%", "PIS", "3", r));
        EXPECT_EQ(r.texto("PRODTRIB_TRIB"), "PIS ENT");
        roteiro.verifyDone();
    }

    // ISSQN: the product's rule by its code-name reference.
    {
        testsupport::ScriptedInteraction roteiro;
        core::Registros r;
        EXPECT_TRUE(frm->EscolheTributacaoIssqnProduto("S1", r));
        ASSERT_EQ(r.quantidade(), 1);
        EXPECT_EQ(r.texto("PROD_TRIB_ISSQN"), "7-ISS SERV, 5%");
        EXPECT_EQ(r.texto("TRIB_CST"), "01 - Lista");
        // The ISSQN rate is read from the same rate columns that PIS and COFINS use. Only the
        // first three characters are compared, so the number of decimals that follow does not
        // matter.
        EXPECT_EQ(r.texto("TRIB_TIPO_ALIQUOTA_PIS_COFINS"), "PORCENTAGEM");
        EXPECT_EQ(r.texto("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS").left(3), "2,5");
        roteiro.verifyDone();
    }
    // No reference, a reference to a missing rule, an unknown product and a text with quotes all
    // end in the same message.
    for (const char* p : {"S2", "S3", "NADA", "S1' OR '1'='1"}) {
        SCOPED_TRACE(p);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", "Tributação ISSQN não preenchida, verifique.", Button::Ok);
        core::Registros r;
        EXPECT_FALSE(frm->EscolheTributacaoIssqnProduto(p, r));
        roteiro.verifyDone();
    }
}

} // namespace

// ---------------------------------------------------------------- the totals frame

TEST_F(ItensTest, FreteDigitadoERateadoPelosItens)
{
    abre();
    // abre() leaves the items page in front, so the totals page is brought forward before its
    // freight field is given the focus.
    frm->findChild<QTabWidget*>("SSTabNFe")->setCurrentIndex(3);
    auto* g = w<core::Grade>("griditens");
    ItensNFe itens;
    // Three equal items do not divide a freight of 10,00 evenly, which brings out how the
    // remaining cent is handled.
    for (int i = 0; i < 3; ++i) {
        const int n = itens.adiciona();
        itens.setCelula(n, "VAL.TOTAL", "100,00");
        itens.setCelula(n, "CST", "00 - Tributada integralmente");
        itens.setCelula(n, "ALIQ. ICMS", "10");
    }
    frm->PoeItensNaGrade(itens);
    // Fills the totals from the items before any freight is typed: three times 100,00 gives
    // 300,00.
    frm->RecalculaTributosItens();
    EXPECT_EQ(texto("TXTTOTALPRODUTOS"), "300,00");
    EXPECT_EQ(texto("TXTVALORFRETE"), "0,00");

    // Letters and a second separator never get in.
    auto* frete = w("TXTVALORFRETE");
    frete->setFocus();
    // The field already shows "0,00". Selecting it all makes the typed text replace that value
    // instead of joining it.
    frete->selectAll();
    // The letters are dropped, the first point becomes a comma, and the later separators are
    // refused, so these keys leave "10,05".
    QTest::keyClicks(frete, "1a0x.0,5.");
    EXPECT_EQ(frete->text(), "10,05");
    frete->selectAll();
    QTest::keyClicks(frete, "10.00");
    EXPECT_EQ(frete->text(), "10,00");
    // Leaving the field spreads the freight over the items and recalculates their taxes and the
    // totals.
    sai("TXTVALORFRETE");

    const ItensNFe volta = frm->ItensDaGrade();
    ASSERT_EQ(volta.quantidade(), 3);
    // 10,00 divided by three is 3,33 each, which adds up to 9,99. The last item takes the missing
    // cent, so the parts sum to exactly the typed value.
    const QStringList partes {"3,33", "3,33", "3,34"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(volta.celula(i, "FRETE"), partes[i]) << i;
    // The item's share of the freight is part of its ICMS base: 100,00 plus 3,34.
    EXPECT_EQ(volta.celula(2, "BC ICMS"), "103,34");
    EXPECT_EQ(texto("TXTVALORFRETE"), "10,00");
    // The tax is rounded for each item before it is summed. Ten percent of 103,33 or of 103,34 is
    // 10,33, and three times that is 30,99, not the 31,00 that ten percent of 310,00 would give.
    EXPECT_EQ(texto("TXTVALORICMS"), "30,99");
    EXPECT_EQ(w<QLabel>("LBLTOTALNOTA")->text(), "310,00");
    // The flag must be down again once the freight has been spread.
    EXPECT_FALSE(frm->RATEAR_FRETE);
    // The items are updated in place: still one title row, three items and the blank line.
    EXPECT_EQ(g->Rows(), 5);

    // Letters typed past the filter count as nothing.
    auto* seguro = w("TXTVALORSEGURO");
    seguro->setText("abc");
    sai("TXTVALORSEGURO");
    EXPECT_EQ(seguro->text(), "0,00");
    EXPECT_EQ(w<QLabel>("LBLTOTALNOTA")->text(), "310,00");

    // The reset empties the frame and sums it again from an empty grid.
    frm->Config_Grade();
    frm->ZeraTotaisNota();
    EXPECT_EQ(texto("TXTVALORFRETE"), "0,00");
    EXPECT_EQ(w<QLabel>("LBLTOTALNOTA")->text(), "0,00");
}
