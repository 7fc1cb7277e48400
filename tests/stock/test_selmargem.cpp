// The margin dialog opened by "Margem" of the stock entry's item line: the
// registered sets, the prices of the marked one for the cost, the cost box,
// "Cancelar", and "Confirmar" with its checks, the item line filled and the
// product's term and promotion prices replaced; two workstations at once.
#include "cenarioitens.h"

#include "stock/frmselmargem.h"

#include "core/codigos.h"
#include "support/outroterminal.h"

using namespace cenarioitens;

namespace {

using stock::FrmSelMargem;
using testsupport::ScriptedInteraction;

const QString ATENCAO = QStringLiteral("Atenção");
const QString USA_MARGEM = QStringLiteral("Deseja realmente utilizar a margem selecionada ?");

struct Margem : cenarioitens::Itens {
    Margem()
    {
        for (const char* t : {"cad_margem", "PRECOS"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("INSERT INTO cad_margem (mg_cod, mg_desc, mg_vista, mg_prazo, mg_outro) VALUES "
                        "(1, 'VAREJO', 30, 50, 20), (2, 'ATACADO', 35, 40, 10)");
        banco().executa("INSERT INTO PRECOS (PRECO_ID, PRECO_PROD, PRECO_PRECO, PRECO_PRAZO, PRECO_DESC) VALUES "
                        "(1, 'P1', 9, 'S', 'PRAZO'), (2, 'P1', 8, '', 'PROMOÇÃO'), (3, 'P2', 5, 'S', 'PRAZO'), "
                        "(4, 'P2', 4, '', 'PROMOÇÃO')");
    }
    // The item line with product P1 and the cost typed; "Margem" pressed and
    // the dialog worked while it is open.
    void naMargem(const QString& custo, const std::function<void(FrmSelMargem&)>& acoes)
    {
        naTela([&] {
            marca("optSoma");
            carrega("P1");
            digitaCombo("txtcst", "00");
            w("txtCusto")->setText(custo);
            antes = {texto("txtCusto"), texto("txtLucro"), texto("txtVenda")};
            ScriptedInteraction r;
            noSeletor<FrmSelMargem>(r, "frmselmargem", acoes);
            clicaCom("btnMargem", r);
            EXPECT_EQ(texto("txtCod"), "P1");
            resultado = {texto("txtCusto"), texto("txtLucro"), texto("txtVenda")};
        });
    }
    static QStringList rotulos(const FrmSelMargem& d)
    {
        return {d.lblvista->text(), d.lblprazo->text(), d.lblpromocao->text()};
    }
    static QStringList marcas(const FrmSelMargem& d)
    {
        QStringList l;
        for (int r = 1; r < d.grid->Rows() - 1; ++r)
            l << core::CelulaPorTitulo(d.grid, r, "Selec.");
        return l;
    }
    static void confirma(FrmSelMargem& d, ScriptedInteraction& r)
    {
        QTest::mouseClick(d.cmdconf, Qt::LeftButton);
        r.verifyDone();
    }
    static QStringList precos()
    {
        QStringList l;
        for (core::Registros r = banco().consulta("SELECT CONCAT_WS('|', PRECO_PROD, PRECO_PRECO, PRECO_PRAZO, "
                                                  "PRECO_DESC) FROM PRECOS ORDER BY PRECO_PROD, PRECO_DESC");
             !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }
    QStringList antes, resultado;
};

// The sets as the grid shows them; marking prices the cost, a second set
// unmarks the first, the marked set clicked again unmarks it; the cost box
// left recomputes; a cost of 0 or of letters prices nothing.
TEST_F(Margem, MarcacaoEPrecos)
{
    naMargem("10,00", [&](FrmSelMargem& d) {
        EXPECT_EQ(d.TXTPCUSTO->text(), "10,00");
        ASSERT_EQ(d.grid->Rows(), 4);
        QStringList linha;
        for (int c = 0; c < d.grid->Cols(); ++c)
            linha << d.grid->TextMatrix(0, c) + "=" + d.grid->TextMatrix(1, c);
        EXPECT_EQ(linha.join("; "), "Selec.=; Cod.=1; Desc.=VAREJO; À vista=30,00 %; À Prazo=50,00 %; "
                                    "Promoção=20,00 %");
        EXPECT_EQ(rotulos(d), QStringList({"0,00", "0,00", "0,00"}));
        testsupport::duploClique(*d.grid, 1, 2);
        EXPECT_EQ(marcas(d), QStringList({"X", ""}));
        EXPECT_EQ(rotulos(d), QStringList({"13,00", "15,00", "12,00"}));
        testsupport::duploClique(*d.grid, 2, 2);
        EXPECT_EQ(marcas(d), QStringList({"", "X"}));
        EXPECT_EQ(rotulos(d), QStringList({"13,50", "14,00", "11,00"}));
        testsupport::duploClique(*d.grid, 2, 2);
        EXPECT_EQ(marcas(d), QStringList({"", ""}));
        EXPECT_EQ(rotulos(d), QStringList({"0,00", "0,00", "0,00"}));
        // The cost box: typed, left with Enter-then-Tab; 0 and letters price nothing.
        testsupport::duploClique(*d.grid, 1, 2);
        const struct {
            const char* custo;
            QStringList rotulos;
        } custos[] = {{"20", {"26,00", "30,00", "24,00"}},
                      {"0", {"0,00", "0,00", "0,00"}},
                      {"abc", {"0,00", "0,00", "0,00"}},
                      {"10,5", {"13,65", "15,75", "12,60"}}};
        for (const auto& c : custos) {
            SCOPED_TRACE(c.custo);
            d.TXTPCUSTO->setFocus();
            d.TXTPCUSTO->selectAll();
            QTest::keyClicks(d.TXTPCUSTO, c.custo);
            QTest::keyClick(d.TXTPCUSTO, Qt::Key_Return);
            EXPECT_NE(QApplication::focusWidget(), d.TXTPCUSTO) << "Enter moves on";
            EXPECT_EQ(rotulos(d), c.rotulos);
        }
        // "Cancelar": No keeps it open, Yes closes it.
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja realmente cancelara seleção de margem ?", Button::No, Button::No);
        QTest::mouseClick(d.CMDSAIR, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        r.expect(Icon::Question, ATENCAO, "Deseja realmente cancelara seleção de margem ?", Button::Yes, Button::No);
        QTest::mouseClick(d.CMDSAIR, Qt::LeftButton);
        r.verifyDone();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(resultado, antes) << "cancelled: the item line as it was";
}

// Confirmar: no set marked, then letters in the cost, write nothing; No keeps
// the dialog open; Yes fills the item line and leaves the product exactly one
// term and one promotion price, other products' untouched.
TEST_F(Margem, ConfirmaPrecosDoProduto)
{
    const QStringList antes = precos();
    naMargem("10,00", [&](FrmSelMargem& d) {
        ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, "Selecione uma margem para confirmar", Button::Ok);
        confirma(d, r);
        testsupport::duploClique(*d.grid, 2, 2);
        d.TXTPCUSTO->setText("1O,00");
        r.expect(Icon::Critical, ATENCAO, "Digite um valor de custo!", Button::Ok);
        confirma(d, r);
        d.TXTPCUSTO->setText("10,00");
        r.expect(Icon::Question, ATENCAO, USA_MARGEM, Button::No, Button::No);
        confirma(d, r);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(precos(), antes);
        r.expect(Icon::Question, ATENCAO, USA_MARGEM, Button::Yes, Button::No);
        confirma(d, r);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(resultado, QStringList({"10,00", "35,00", "13,50"}));
    EXPECT_EQ(precos(), QStringList({"P1|14.000|S|PRAZO", "P1|11.000||PROMOÇÃO", "P2|5.000|S|PRAZO",
                                     "P2|4.000||PROMOÇÃO"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PRECOS WHERE PRECO_ID IN (3, 4) AND PRECO_PROD = 'P2'"), 2);
}

// No registered sets: an empty grid that a double click leaves alone; a
// cost of 0 confirmed stores prices of 0,00.
TEST_F(Margem, SemMargensECustoZero)
{
    banco().executa("DELETE FROM cad_margem WHERE mg_cod = 2");
    naMargem("0", [&](FrmSelMargem& d) {
        testsupport::duploClique(*d.grid, 1, 2);
        EXPECT_EQ(rotulos(d), QStringList({"0,00", "0,00", "0,00"}));
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, USA_MARGEM, Button::Yes, Button::No);
        confirma(d, r);
    });
    EXPECT_EQ(resultado, QStringList({"0,00", "30,00", "0,00"}));
    EXPECT_EQ(precos().mid(0, 2), QStringList({"P1|0.000|S|PRAZO", "P1|0.000||PROMOÇÃO"}));
    banco().executa("DELETE FROM cad_margem");
    naMargem("10,00", [&](FrmSelMargem& d) {
        EXPECT_EQ(d.grid->Rows(), 2);
        QTest::mouseDClick(d.grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(rotulos(d), QStringList({"0,00", "0,00", "0,00"}));
        ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, "Selecione uma margem para confirmar", Button::Ok);
        confirma(d, r);
    });
}

// Another workstation writes a price row under the allocator at the moment
// this one confirms: both rows in, with distinct ids.
TEST_F(Margem, DuasEstacoesConfirmandoAoMesmoTempo)
{
    naMargem("10,00", [&](FrmSelMargem& d) {
        testsupport::duploClique(*d.grid, 1, 2);
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outro) {
                core::GravaComNovoCodigo(
                    outro, "PRECOS", "PRECO_ID",
                    [&](const QString& id) {
                        outro.executa("INSERT INTO PRECOS (PRECO_ID, PRECO_PROD, PRECO_PRECO, PRECO_PRAZO, PRECO_DESC) "
                                      "VALUES (?, 'P3', 7, 'S', 'PRAZO')",
                                      {id});
                    },
                    [](core::Conexao& c, bool) {
                        return c.consulta("SELECT COALESCE(MAX(ABS(PRECO_ID)), 0) + 1 FROM PRECOS FOR UPDATE").texto(0);
                    });
            },
            [&] {
                ScriptedInteraction r;
                r.expect(Icon::Question, ATENCAO, USA_MARGEM, Button::Yes, Button::No);
                confirma(d, r);
            });
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PRECOS"), 5);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT PRECO_ID) FROM PRECOS"), 5);
    EXPECT_EQ(precos().filter("P1|").size(), 2);
}

} // namespace
