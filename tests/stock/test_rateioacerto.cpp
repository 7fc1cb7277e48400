// Note values spread over the lines of the window opened from the menu: the
// charges into their share columns and "Total Geral", the bonus through the
// bonus dialog, only "+" lines taking part.
#include "cenarioitens.h"

#include "stock/frmselecionarateiobonificacao.h"
#include "widgets/formularios.h"

using namespace cenarioitens;

namespace {

using core::Decimal;
using testsupport::ScriptedInteraction;

Decimal d(const char* t) { return *Decimal::le(QString::fromUtf8(t)); }

struct Rateio : cenarioitens::Itens {
    // Entry lines added by "ADICIONAR": code, batch value, quantity.
    void adiciona(const QString& codigo, const QString& lote, const QString& quantidade)
    {
        linhaDeEntrada(codigo, lote, quantidade);
        ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
    }
    // An exit line added by "ADICIONAR".
    void adicionaSaida(const QString& codigo, const QString& quantidade)
    {
        marca("optSubtrair");
        carrega(codigo);
        digita("txtQtd", quantidade);
        foca("txtCod");
        ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
        marca("optSoma");
    }
    QStringList coluna(const QString& titulo) const
    {
        QStringList c;
        for (int r = 1; r <= grade()->Rows() - 2; ++r)
            c << celula(r, titulo);
        return c;
    }
    // The bonus dialog as the bonus check opens it, worked while it is shown.
    void noDialogo(const Decimal& valor, const std::function<void(stock::FrmSelecionaRateioBonificacao&)>& acoes)
    {
        std::unique_ptr<QDialog> d(core::criaFormulario("frmSelecionaRateioBonificacao", "RATEIO DE BONIFICAÇÃO", frm));
        auto* dialogo = qobject_cast<stock::FrmSelecionaRateioBonificacao*>(d.get());
        ASSERT_NE(dialogo, nullptr);
        dialogo->valor_ratear = valor;
        ScriptedInteraction roteiro;
        noSeletor<stock::FrmSelecionaRateioBonificacao>(roteiro, "frmSelecionaRateioBonificacao", acoes);
        platform::interaction().runModal(dialogo);
        roteiro.verifyDone();
    }
};

// Freight, changed freight and discount over the "+" lines; "-" lines untouched.
TEST_F(Rateio, ValoresDaNotaPelosItens)
{
    naTela([&] {
        adiciona("P1", "10", "1");
        adicionaSaida("P3", "4");
        adiciona("P2", "10", "1");
        adiciona("P1", "10", "1");
        ASSERT_EQ(itens(), 4);
        QStringList linhaSaida;
        for (int c = 0; c < grade()->Cols(); ++c)
            linhaSaida << grade()->TextMatrix(2, c);

        frm->RateiaValorItens(d("10,00"), "Qtde", "Total Geral", "Valor Frete", true);
        EXPECT_EQ(coluna("Valor Frete"), QStringList({"3,33", "0,00", "3,33", "3,34"}));
        EXPECT_EQ(coluna("Total Geral"), QStringList({"13,33", "0,00", "13,33", "13,34"}));

        frm->RateiaValorItens(d("6,00"), "Qtde", "Total Geral", "Valor Frete", true);
        EXPECT_EQ(coluna("Valor Frete"), QStringList({"2,00", "0,00", "2,00", "2,00"}));
        EXPECT_EQ(coluna("Total Geral"), QStringList({"12,00", "0,00", "12,00", "12,00"}));

        frm->RateiaValorItens(Decimal(), "Qtde", "Total Geral", "Valor Frete", true);
        EXPECT_EQ(coluna("Valor Frete"), QStringList({"2,00", "0,00", "2,00", "2,00"})) << "0 changes nothing";

        QStringList depois;
        for (int c = 0; c < grade()->Cols(); ++c)
            depois << grade()->TextMatrix(2, c);
        EXPECT_EQ(depois, linhaSaida) << "the exit line";
    });
}

TEST_F(Rateio, DescontoSubtraiDoTotal)
{
    naTela([&] {
        adiciona("P1", "10", "1");
        adiciona("P2", "20", "2");
        frm->RateiaValorItens(d("3,00"), "Qtde", "Total Geral", "Valor Desconto", false);
        EXPECT_EQ(coluna("Valor Desconto"), QStringList({"1,00", "2,00"}));
        EXPECT_EQ(coluna("Total Geral"), QStringList({"9,00", "18,00"}));
    });
}

// The remainder goes to the last line reached; large quantities keep their
// proportion.
TEST_F(Rateio, RestoNaUltimaLinha)
{
    naTela([&] {
        adiciona("P1", "100", "100");
        adiciona("P2", "200", "200");
        frm->RateiaValorItens(d("10,00"), "Qtde", "Total Geral", "Despesas", true);
        EXPECT_EQ(coluna("Despesas"), QStringList({"3,33", "6,67"}));
        EXPECT_EQ(coluna("Total Geral"), QStringList({"103,33", "206,67"}));
    });
}

// The dialog lists the "+" lines, all marked; F2 and Esc change nothing; F1
// spreads the bonus over the marked lines; confirming again with another
// choice gives the earlier bonus back first.
TEST_F(Rateio, BonificacaoPeloDialogo)
{
    naTela([&] {
        adiciona("P1", "50", "10");
        adiciona("P2", "100", "20");
        adicionaSaida("P3", "1");
        adiciona("P3", "10", "1");
        const auto grade0 = [&] {
            QStringList g;
            for (int r = 1; r <= grade()->Rows() - 2; ++r)
                for (int c = 0; c < grade()->Cols(); ++c)
                    g << grade()->TextMatrix(r, c);
            return g;
        };
        const QStringList antes = grade0();
        for (Qt::Key tecla : {Qt::Key_F2, Qt::Key_Escape}) {
            noDialogo(d("30,00"), [&](stock::FrmSelecionaRateioBonificacao& f) {
                EXPECT_EQ(f.windowTitle(), "RATEIO DE BONIFICAÇÃO");
                QStringList linhas;
                for (int r = 0; r < f.GRID->Rows(); ++r) {
                    QStringList l;
                    for (int c = 0; c < f.GRID->Cols(); ++c)
                        l << f.GRID->TextMatrix(r, c);
                    linhas << l.join('|');
                }
                EXPECT_EQ(linhas, QStringList({"SELEC.|ITEM|CÓD.|DESC.", "X|1|P1|PARAFUSO", "X|2|P2|PORCA",
                                               "X|4|P3|ARRUELA", "|||"}));
                QTest::keyClick(f.GRID, tecla);
                EXPECT_FALSE(f.isVisible());
            });
            EXPECT_EQ(grade0(), antes);
        }
        // Only the first two marked: the third unmarked by a click.
        noDialogo(d("30,00"), [&](stock::FrmSelecionaRateioBonificacao& f) {
            QTest::mouseClick(f.GRID->viewport(), Qt::LeftButton, {},
                              f.GRID->visualRect(f.GRID->model()->index(2, 1)).center());
            EXPECT_EQ(f.GRID->TextMatrix(3, 0), "");
            QTest::keyClick(f.GRID, Qt::Key_F1);
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(coluna("Bonific. $"), QStringList({"10,00", "20,00", "0,00", "0,00"}));
        EXPECT_EQ(coluna("Custo $").mid(0, 2), QStringList({"4,00", "4,00"}));
        EXPECT_EQ(celula(1, "Margem"), "275,0");
        EXPECT_EQ(celula(4, "Custo $"), "10,00");
        EXPECT_EQ(coluna("Total Geral"), QStringList({"50,00", "100,00", "0,00", "10,00"})) << "totals unchanged";

        // Only the first: the second gets its cost back.
        noDialogo(d("30,00"), [&](stock::FrmSelecionaRateioBonificacao& f) {
            f.GRID->setFocus();
            f.GRID->setRow(2);
            QTest::keyClick(f.GRID, Qt::Key_Return);
            f.GRID->setRow(3);
            QTest::keyClick(f.GRID, Qt::Key_Return);
            EXPECT_EQ(f.GRID->TextMatrix(2, 0), "");
            f.findChild<QPushButton*>("cmdConfirmar")->click();
        });
        EXPECT_EQ(coluna("Bonific. $"), QStringList({"30,00", "0,00", "0,00", "0,00"}));
        EXPECT_EQ(coluna("Custo $").mid(0, 2), QStringList({"2,00", "5,00"}));
        EXPECT_EQ(celula(4, "Custo $"), "10,00");
    });
}

// Costs are rewritten with 2 decimals: 5,1234 with a bonus of 1,00 a unit
// becomes 4,12 and comes back as 5,12.
TEST_F(Rateio, BonificacaoReescreveOCustoComDuasCasas)
{
    naTela([&] {
        adiciona("P1", "512,34", "100");
        ASSERT_EQ(celula(1, "Custo $"), "5,1234");
        frm->RateiaBonificacao(d("100,00"), {1});
        EXPECT_EQ(celula(1, "Custo $"), "4,12");
        frm->RateiaBonificacao(d("100,00"), {});
        EXPECT_EQ(celula(1, "Custo $"), "5,12");
        EXPECT_EQ(celula(1, "Bonific. $"), "0,00");
        frm->RateiaBonificacao(Decimal(), {1});
        EXPECT_EQ(celula(1, "Custo $"), "5,12") << "0 gives nothing";
    });
}

} // namespace
