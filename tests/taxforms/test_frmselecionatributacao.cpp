/*
 * Drives the tax-rule picker and the product's tax-rule list as an operator would, against a
 * seeded test database and a script of expected dialogs. The Selecao fixture reseeds the tables
 * and resets the shared picker state before each test. Its helpers queue the modal, then the
 * messages that appear inside it, and only then call the function that opens the form. The
 * callbacks run while the form is open, find widgets by object name and copy what they see into
 * locals, which are checked once the form has closed. Outcomes are read from the returned pair,
 * the shared chosen pair and the rows of PRODUTOS_TRIBUTACAO.
 */
#include "taxforms/frmselecionatributacao.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/grade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "support/pelomenu.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::Button;
using platform::Icon;
using taxation::FrmSelecionaTributacao;
using taxation::ParCstTributacao;

namespace {

// Usable only after the fixture's constructor has run conectaGeral(), which is why the seeding
// comes after that call.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

std::string s(const QString& t) { return t.toStdString(); }
// The literals carry accents, so they are decoded as UTF-8 here and encoded back by s() for
// comparison; a Latin-1 conversion would garble "redução".
QString u8(const char* t) { return QString::fromUtf8(t); }

const char* const CST_00 = "00 - Tributada integralmente";
const char* const CST_20 = "20 - Com redução da base de cálculo";
// A rule name the old comma-list hand-over split and unquoted.
const char* const NOME_DIFICIL = "ICMS 18, 'BASE' \"CHEIA\"";

// Adds one rule as the tests need it: the usage is fixed to 'SAIDA', while tipoCst and cst vary.
// The values are bound, not pasted into the SQL, so a name with quotes and a comma is stored
// whole.
void regra(const char* codigo, const QString& nome, const char* tipoCst, const char* cst)
{
    cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST) "
                 "VALUES (?,?,'SAIDA',?,?)",
                 {codigo, nome, tipoCst, u8(cst)});
}

// The grid's data rows, top first, as "CST|RULE".
std::vector<std::string> linhas(const FrmSelecionaTributacao& f)
{
    const auto* g = f.findChild<core::Grade*>("GRIDTRIBICMS");
    std::vector<std::string> l;
    // Row 0 is the heading and the last row is the grid's empty one, so both are left out: a grid
    // of 5 rows yields data rows 1 to 3.
    for (int i = 1; i < g->Rows() - 1; ++i)
        l.push_back(s(g->TextMatrix(i, 0) + u'|' + g->TextMatrix(i, 1)));
    return l;
}

// The product's rule rows, in the order stored, as "KIND:CST|RULE".
std::vector<std::string> regrasGravadas(const char* produto)
{
    std::vector<std::string> l;
    // Both product columns must match, which keeps out the company row that has an empty
    // PRODTRIB_COD. The query has no ORDER BY, so the expected lists depend on the order in which
    // rows were written.
    for (core::Registros r = cx().consulta("SELECT PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB FROM PRODUTOS_TRIBUTACAO "
                                           "WHERE COD_PROD = ? AND PRODTRIB_COD = ?",
                                           {produto, produto});
         !r.eof(); r.proximo())
        l.push_back(s(r.texto(0) + u':' + r.texto(1) + u'|' + r.texto(2)));
    return l;
}

// The double-click of the operator on a row (1 is the top data row).
void duploClique(FrmSelecionaTributacao& f, int linha)
{
    testsupport::duploClique(*f.findChild<core::Grade*>("GRIDTRIBICMS"), linha);
}

// googletest builds a new fixture for each test, so the constructor's cleaning and seeding give
// each one the same starting point whatever the previous test stored or chose.
struct Selecao : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;

    Selecao()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"TRIBUTACAO", "PRODUTOS", "PRODUTOS_TRIBUTACAO", "CONFIGURA"})
            cx().executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The row has to exist before the configuration is reset, so that the forms work from 'S'
        // and not from a value left by an earlier test.
        cx().executa("INSERT INTO CONFIGURA (CONF_NOVA_VERSAO_NFE) VALUES ('S')");
        core::reiniciaConfiguracaoGeral();
        // The last-used rules and the chosen pair live outside the form and outlast it; without
        // this reset one test's choice could change the row order in the next.
        taxation::reiniciaSelecaoTributacao();
        // The product's own rule and CST, ICMS M and 20, are what the list form shows on opening,
        // before anything is chosen.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_TRIB_ICMS, prodcst) "
                     "VALUES ('7', 'PARAFUSO', 'ICMS M', ?)",
                     {u8(CST_20)});
        // The names go in as Z, A, M on purpose for the ordering tests: a list in insertion order
        // would not match the expected A, M, Z.
        regra("1", "ICMS Z", "ICMS", CST_00);
        regra("2", "ICMS A", "ICMS", CST_00);
        regra("3", "ICMS M", "ICMS", CST_20);
        regra("4", u8(NOME_DIFICIL), "ICMS", CST_00);
        // Covers two edge cases at once: the kind is in lower case yet the rule must still be
        // offered among the ICMS ones, and it has no CST to hand over.
        regra("5", "ICMS SEM CST", "icms", "");
        regra("6", "PIS X", "PIS", "ISENTO");
    }

    // Changing the row alone is not enough; the reset must follow it for the next form opened to
    // work from the new value.
    void configura(const char* novaVersao)
    {
        cx().executa("UPDATE CONFIGURA SET CONF_NOVA_VERSAO_NFE = ?", {novaVersao});
        core::reiniciaConfiguracaoGeral();
    }

    // The NF-e form's ICMS choice; act drives the picker as the operator would.
    // mensagens queues what the operator sees inside the picker.
    std::optional<ParCstTributacao> icms(const QStringList& candidatos,
                                         const std::function<int(FrmSelecionaTributacao&)>& act,
                                         const std::function<void()>& mensagens = {})
    {
        // The callback holds act by reference, so it has to run before this helper returns; it
        // does, because the selection call below blocks until the picker closes. The value act
        // returns is the dialog's result.
        roteiro.expectModal("FrmSelecionaTributacao", [&](QDialog* d) {
            auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
            // Shown explicitly because the tests ask for isVisible(), and a child widget counts as
            // visible only when its window is shown.
            f.show();
            return act(f);
        });
        // Queued after the modal since that is the order in which they appear: the picker opens
        // first, and its questions come from inside it.
        if (mensagens)
            mensagens();
        auto r = taxation::SelecionaTributacaoIcms(nullptr, QStringLiteral("7"), candidatos);
        roteiro.verifyDone();
        return r;
    }

    // The product's list as the NF-e form opens it to be corrected.
    void lista(const std::function<void(FrmSelecionaTributacao&)>& act, const std::function<void()>& mensagens = {})
    {
        roteiro.expectModal("FrmSelecionaTributacao", [&](QDialog* d) {
            auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
            f.show();
            act(f);
            // The list is left with Rejected even after additions and removals. The tests still
            // expect the changes in the table, so saving must not come to depend on the dialog
            // being accepted.
            return int(QDialog::Rejected);
        });
        if (mensagens)
            mensagens();
        taxation::EditaTributacoesProduto(nullptr, QStringLiteral("7"));
        roteiro.verifyDone();
    }

    void escolheRegra(FrmSelecionaTributacao& f, const QString& nome)
    {
        auto* c = f.findChild<QComboBox*>("CMBTRIBICMS");
        const int i = c->findText(nome);
        // ASSERT leaves only this helper, which must therefore return void; the caller carries on,
        // with the test already marked as failed.
        ASSERT_GE(i, 0) << s(nome);
        c->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand to let the form react and bring in the rule's CST.
        emit c->activated(i);
    }

    void adiciona(FrmSelecionaTributacao& f, const QString& nome, const QString& cst = {})
    {
        escolheRegra(f, nome);
        // The CST is overwritten after the rule is chosen, because choosing a rule fills the label
        // with that rule's own CST. An empty cst keeps the one the rule brought.
        if (!cst.isEmpty())
            f.findChild<QLabel*>("cmbCst")->setText(cst);
        f.findChild<QPushButton*>("cmdConfirmar")->click();
    }
};

// With ICMS M as the last one used, the expected order is M, A, Z; with no last rule it is plain
// A, M, Z. Only the last-used rule jumps the queue, and the others keep their order.
TEST_F(Selecao, IcmsPoeAUltimaRegraUsadaPrimeiroEAsOutrasEmOrdem)
{
    struct Caso { const char* ultima; std::vector<std::string> esperado; };
    for (const Caso& c : {Caso {"ICMS M", {"20 - Com redução da base de cálculo|ICMS M", "00 - Tributada integralmente|ICMS A",
                                          "00 - Tributada integralmente|ICMS Z"}},
                          Caso {"", {"00 - Tributada integralmente|ICMS A", "20 - Com redução da base de cálculo|ICMS M",
                                     "00 - Tributada integralmente|ICMS Z"}}}) {
        taxation::ULT_TRIB_UTILIZADA_NFE() = u8(c.ultima);
        std::vector<std::string> vistas;
        std::string titulo;
        icms({"ICMS A", "ICMS M", "ICMS Z"}, [&](FrmSelecionaTributacao& f) {
            vistas = linhas(f);
            titulo = s(f.windowTitle());
            // One form class serves as picker and as editable list; in picker mode the controls
            // for adding a pair must stay hidden.
            EXPECT_FALSE(f.findChild<QPushButton*>("cmdConfirmar")->isVisible());
            EXPECT_FALSE(f.findChild<QComboBox*>("CMBTRIBICMS")->isVisible());
            EXPECT_TRUE(f.findChild<QLabel*>("Label1(3)")->text().startsWith(u8("Duplo clique para selecionar a tributação.")));
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(vistas, c.esperado) << c.ultima;
        EXPECT_EQ(titulo, "Seleção de Tributação ICMS");
    }
}

// The two last-used values differ, so the top row reveals which one was read: with 'S' it is ICMS
// Z, and with 'N' it is ICMS M from the ANTIGA variable.
TEST_F(Selecao, UltimaRegraVemDoFormularioQueAConfiguracaoIndica)
{
    taxation::ULT_TRIB_UTILIZADA_NFE() = QStringLiteral("ICMS Z");
    taxation::ULT_TRIB_UTILIZADA_NFE_ANTIGA() = QStringLiteral("ICMS M");
    const auto primeira = [&] {
        std::string topo;
        icms({"ICMS A", "ICMS M", "ICMS Z"}, [&](FrmSelecionaTributacao& f) {
            topo = linhas(f).at(0);
            return int(QDialog::Rejected);
        });
        return topo;
    };
    EXPECT_EQ(primeira(), "00 - Tributada integralmente|ICMS Z");
    configura("N");
    EXPECT_EQ(primeira(), "20 - Com redução da base de cálculo|ICMS M");
}

TEST_F(Selecao, EscolhaPerguntaEDevolveARegraInteira)
{
    // No: the picker stays open; Yes: the rule comes back whole, comma and quotes included.
    bool abertoDepoisDoNao = false;
    const auto r = icms(
        {"ICMS A", u8(NOME_DIFICIL)},
        [&](FrmSelecionaTributacao& f) {
            EXPECT_EQ(linhas(f).size(), 2u);
            // Row 1 is the difficult name, since "ICMS 18" sorts before "ICMS A". The same row is
            // clicked twice: the first scripted answer is No and the second is Yes.
            duploClique(f, 1);
            abertoDepoisDoNao = f.isVisible();
            duploClique(f, 1);
            return f.result();
        },
        [&] {
            roteiro.expect(Icon::Question, "Atenção", "Deseja selecionar essa tributação ?", Button::No, Button::No);
            roteiro.expect(Icon::Question, "Atenção", "Deseja selecionar essa tributação ?", Button::Yes, Button::No);
        });
    EXPECT_TRUE(abertoDepoisDoNao);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(s(r->tributacao), NOME_DIFICIL);
    EXPECT_EQ(s(r->cst), CST_00);
    // The choice is delivered twice, as the return value and in this shared variable, and both
    // must hold the same rule.
    ASSERT_TRUE(taxation::TRIBUTACAO_ESCOLHIDA().has_value());
    EXPECT_EQ(s(taxation::TRIBUTACAO_ESCOLHIDA()->tributacao), NOME_DIFICIL);
}

TEST_F(Selecao, EscEVaziosNaoDevolvemNada)
{
    // A stale value is planted so that the check below proves a cancelled selection clears it, and
    // does not merely leave it unset.
    taxation::TRIBUTACAO_ESCOLHIDA() = ParCstTributacao {"01", "PIS X"};   // left by an earlier choice
    const auto esc = icms({"ICMS A", "ICMS M"}, [](FrmSelecionaTributacao& f) {
        QTest::keyClick(f.findChild<core::Grade*>("GRIDTRIBICMS"), Qt::Key_Escape);
        return f.result();
    });
    EXPECT_FALSE(esc.has_value());
    EXPECT_FALSE(taxation::TRIBUTACAO_ESCOLHIDA().has_value());

    // Candidates that match no rule: an empty list, and a double-click on it or
    // on the last, empty row asks nothing.
    const auto vazio = icms({"NAO EXISTE", "OUTRA"}, [](FrmSelecionaTributacao& f) {
        EXPECT_TRUE(linhas(f).empty());
        // With no data rows, row 1 is already the empty last row. No question is queued, so the
        // click has to pass without one.
        duploClique(f, 1);
        return f.result();
    });
    EXPECT_FALSE(vazio.has_value());
    const auto ultimaLinha = icms({"ICMS A", "ICMS M"}, [](FrmSelecionaTributacao& f) {
        // Two candidates fill rows 1 and 2, which makes row 3 the empty last one.
        duploClique(f, 3);
        return f.result();
    });
    EXPECT_FALSE(ultimaLinha.has_value());
}

// The entries are shown as they were passed in, last one first: "SEM CST" appears although no such
// rule is in TRIBUTACAO, and an empty CST is accepted. Three entries put the first of them on row
// 3, so a click there must return ("01", "PIS X") and not the entry at that position counted from
// the top.
TEST_F(Selecao, PisMostraAsEntradasAoContrarioEDevolveOParEscolhido)
{
    const QList<ParCstTributacao> entradas {{"01", "PIS X"}, {"02", u8(NOME_DIFICIL)}, {"", "SEM CST"}};
    for (bool pis : {true, false}) {
        std::vector<std::string> vistas;
        std::string titulo, dica;
        roteiro.expectModal("FrmSelecionaTributacao", [&](QDialog* d) {
            auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
            f.show();
            vistas = linhas(f);
            titulo = s(f.windowTitle());
            dica = s(f.findChild<QLabel*>("Label1(3)")->text());
            duploClique(f, 3);   // (01, PIS X), the first entry, at the bottom
            return f.result();
        });
        roteiro.expect(Icon::Question, "Atenção", "Deseja selecionar essa tributação ?", Button::Yes, Button::No);
        const auto r = taxation::SelecionaTributacaoPisCofins(nullptr, pis, QStringLiteral("7"), entradas);
        roteiro.verifyDone();
        // The extra parentheses keep the commas of the braced list from being taken as separate
        // macro arguments.
        EXPECT_EQ(vistas, (std::vector<std::string> {"|SEM CST", std::string("02|") + NOME_DIFICIL, "01|PIS X"}));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(s(r->cst), "01");
        EXPECT_EQ(s(r->tributacao), "PIS X");
        if (pis) {
            EXPECT_EQ(titulo, "Seleção de Tributação PIS");
            // The hint is compared whole, including the run of spaces before "ESC - Sair": 72 for
            // PIS and 67 for COFINS. Rewording or realigning it in the form means changing these
            // counts too.
            EXPECT_EQ(dica, "Duplo clique para selecionar a tributação de PIS." + std::string(72, ' ') + "ESC - Sair");
        } else {
            EXPECT_EQ(titulo, "Seleção de Tributação COFINS");
            EXPECT_EQ(dica, "Duplo clique para selecionar a tributação de COFINS." + std::string(67, ' ') + "ESC - Sair");
        }
    }
    // The chosen entry with a comma and quotes comes back as it went.
    roteiro.expectModal("FrmSelecionaTributacao", [&](QDialog* d) {
        auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
        f.show();
        // Row 2 is the middle of three entries, so it is the same one in either direction.
        duploClique(f, 2);
        return f.result();
    });
    roteiro.expect(Icon::Question, "Atenção", "Deseja selecionar essa tributação ?", Button::Yes, Button::No);
    const auto r = taxation::SelecionaTributacaoPisCofins(nullptr, true, QStringLiteral("7"), entradas);
    roteiro.verifyDone();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(s(r->cst), "02");
    EXPECT_EQ(s(r->tributacao), NOME_DIFICIL);
}

TEST_F(Selecao, ListaDoProdutoAbreComOsParesSemTipoESoOsSubstitui)
{
    // Two pairs stored before, a per-kind row and a company row that no save may touch.
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB, "
                 "COD_EMP) VALUES ('7','7','',?,'ICMS Z',''), ('7','7','',?,'ICMS M',''), "
                 "('7','7','PIS SAIDA','01','PIS X',''), ('7','','','','','1')",
                 {u8(CST_00), u8(CST_20)});
    // Gives the company row a recognisable CST, so the count at the end can tell that it was
    // neither deleted nor overwritten.
    cx().executa("UPDATE PRODUTOS_TRIBUTACAO SET PROD_CST = ? WHERE COD_EMP = '1'", {u8(CST_00)});

    std::vector<std::string> abertas, depoisDeDuas;
    std::string produto, cstDoProduto, regraDoProduto, titulo;
    // The script shows that the duplicate check comes after the confirmation: the second addition
    // is first answered Yes and only then refused. The third passes because a pair is a duplicate
    // only when CST and rule both match.
    const auto mensagens = [&] {
        roteiro.expect(Icon::Question, "Atenção", "Deseja realmente adicionar essa tributação ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Deseja realmente adicionar essa tributação ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "ATENÇÃO", "TRIBUTAÇÃO JÁ ADICIONADA", Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", "Deseja realmente adicionar essa tributação ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Deseja remover essa tributação ?", Button::Yes, Button::No);
    };
    lista([&](FrmSelecionaTributacao& f) {
        abertas = linhas(f);
        titulo = s(f.windowTitle());
        produto = s(f.findChild<QLabel*>("lblproduto")->text());
        cstDoProduto = s(f.findChild<QLabel*>("cmbCst")->text());
        regraDoProduto = s(f.findChild<QComboBox*>("CMBTRIBICMS")->currentText());
        adiciona(f, "ICMS A");                               // its CST comes from the rule
        adiciona(f, "ICMS A");                               // the same pair again
        // The refused duplicate must also clear the CST, leaving nothing half-filled for the next
        // addition.
        EXPECT_TRUE(f.findChild<QLabel*>("cmbCst")->text().isEmpty());
        adiciona(f, "ICMS A", u8(CST_20));                   // the same rule under another CST
        depoisDeDuas = linhas(f);
        // New pairs go on top, so the rows are now (20, ICMS A), (00, ICMS A), (00, ICMS Z) and
        // (20, ICMS M), the last being row 4.
        duploClique(f, 4);                                   // removes (20, ICMS M)
    }, mensagens);
    EXPECT_EQ(titulo, "Seleção de Tributação");
    EXPECT_EQ(produto, "7 - PARAFUSO");
    EXPECT_EQ(cstDoProduto, CST_20);
    EXPECT_EQ(regraDoProduto, "ICMS M");
    EXPECT_EQ(abertas, (std::vector<std::string> {std::string(CST_00) + "|ICMS Z", std::string(CST_20) + "|ICMS M"}));
    EXPECT_EQ(depoisDeDuas.size(), 4u);
    // The PIS row was inserted third but is expected first: the pairs without a kind are written
    // anew behind it, top row first, while it stays in place. An empty kind gives the leading
    // colon.
    EXPECT_EQ(regrasGravadas("7"),
              (std::vector<std::string> {"PIS SAIDA:01|PIS X", std::string(":") + CST_20 + "|ICMS A",
                                         std::string(":") + CST_00 + "|ICMS A", std::string(":") + CST_00 + "|ICMS Z"}));
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE COD_EMP = '1' AND PROD_CST = ?",
                            {u8(CST_00)})
                  .campo(0)
                  .toInt(),
              1);

    // Opened again, the list shows what was saved, in the same order.
    std::vector<std::string> reaberta;
    lista([&](FrmSelecionaTributacao& f) { reaberta = linhas(f); });
    EXPECT_EQ(reaberta, (std::vector<std::string> {std::string(CST_20) + "|ICMS A", std::string(CST_00) + "|ICMS A",
                                                   std::string(CST_00) + "|ICMS Z"}));
}

TEST_F(Selecao, AdicionarSemCstOuSemRegraAvisaEGuardaOPar)
{
    // The product's own rule and CST are emptied so that the form opens blank; otherwise the label
    // would start with CST 20 and the rule without CST would leave it there, hiding the first
    // warning.
    cx().executa("UPDATE PRODUTOS SET PROD_TRIB_ICMS = '', prodcst = ''");
    std::string cstSemRegra, depoisDoNao;
    lista([&](FrmSelecionaTributacao& f) {
        auto* cst = f.findChild<QLabel*>("cmbCst");
        auto* ok = f.findChild<QPushButton*>("cmdConfirmar");
        escolheRegra(f, "ICMS SEM CST");           // a rule without CST leaves the CST shown
        cstSemRegra = s(cst->text());
        ok->click();
        auto* regras = f.findChild<QComboBox*>("CMBTRIBICMS");
        // Index and text are both cleared, since the combo is editable and the form could
        // otherwise still find a rule name in it.
        regras->setCurrentIndex(-1);
        regras->setEditText(QString());
        cst->setText(u8(CST_00));
        ok->click();
        escolheRegra(f, "ICMS A");
        ok->click();                               // No: the pair is cleared, nothing added
        depoisDoNao = s(cst->text() + u'|' + f.findChild<QComboBox*>("CMBTRIBICMS")->currentText());
        EXPECT_TRUE(linhas(f).empty());
    }, [&] {
        // No confirmation is queued ahead of the two warnings: a missing CST or rule has to be
        // caught before the operator is asked. Only the third click, with both present, reaches
        // the question.
        roteiro.expect(Icon::Critical, "Atenção", "CST invalido, verifique.", Button::Ok);
        roteiro.expect(Icon::Critical, "Atenção", "Tributação não selecionada, verifique.", Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", "Deseja realmente adicionar essa tributação ?", Button::No, Button::No);
    });
    EXPECT_EQ(cstSemRegra, "");
    EXPECT_EQ(depoisDoNao, "|");
    EXPECT_TRUE(regrasGravadas("7").empty());
}

TEST_F(Selecao, ParQueATabelaNaoGuardaEhRecusadoEAListaVoltaAoGravado)
{
    // A rule name longer than the product's rule column: refused before anything runs.
    const QString longa = QStringLiteral("ICMS ") + QString(600, u'X');
    regra("8", longa, "ICMS", CST_00);
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB) "
                 "VALUES ('7','7','',?,'ICMS Z')",
                 {u8(CST_00)});
    std::vector<std::string> depois;
    lista([&](FrmSelecionaTributacao& f) {
        adiciona(f, longa);
        // Read while the form is still open, to prove that the refused pair has left the grid as
        // well as never reaching the table.
        depois = linhas(f);
    }, [&] {
        roteiro.expect(Icon::Question, "Atenção", "Deseja realmente adicionar essa tributação ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "PRODTRIB_TRIB aceita no máximo 500 caracteres, verifique.", Button::Ok);
    });
    EXPECT_EQ(depois, (std::vector<std::string> {std::string(CST_00) + "|ICMS Z"}));
    EXPECT_EQ(regrasGravadas("7"), (std::vector<std::string> {std::string(":") + CST_00 + "|ICMS Z"}));
}

TEST_F(Selecao, ProdutoInexistenteMostraSoOCodigo)
{
    std::string produto;
    // Scripted directly instead of through lista(), which is fixed to product 7. With no PRODUTOS
    // row for 99, the name, CST and rule are all empty, hence "99 - " followed by two bare
    // separators.
    roteiro.expectModal("FrmSelecionaTributacao", [&](QDialog* d) {
        auto& f = dynamic_cast<FrmSelecionaTributacao&>(*d);
        produto = s(f.findChild<QLabel*>("lblproduto")->text() + u'|' + f.findChild<QLabel*>("cmbCst")->text() + u'|'
                    + f.findChild<QComboBox*>("CMBTRIBICMS")->currentText());
        return int(QDialog::Rejected);
    });
    taxation::EditaTributacoesProduto(nullptr, QStringLiteral("99"));
    roteiro.verifyDone();
    EXPECT_EQ(produto, "99 - ||");
}

TEST_F(Selecao, CadastroDeTributacaoRecarregaAsRegras)
{
    int antes = 0, depois = 0;
    lista([&](FrmSelecionaTributacao& f) {
        auto* c = f.findChild<QComboBox*>("CMBTRIBICMS");
        antes = c->count();
        // The click opens the registration form inside the list's own modal, so the rule is
        // inserted by the inner callback before click() returns and the combo can be counted right
        // after.
        f.findChild<QPushButton*>("cmdCadTribut")->click();
        depois = c->count();
        EXPECT_GE(c->findText("ICMS NOVA"), 0);
    }, [&] {
        roteiro.expectModal("FrmCadastroTributacao", [](QDialog*) {
            regra("9", QStringLiteral("ICMS NOVA"), "ICMS", CST_00);
            // Registration closes with Rejected although a rule was added, so the reload must not
            // depend on the result of that form.
            return int(QDialog::Rejected);
        });
    });
    EXPECT_EQ(depois, antes + 1);
}

} // namespace
