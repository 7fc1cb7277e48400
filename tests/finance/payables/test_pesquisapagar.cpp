// The search of the payables window by the supplier's trade name, opened from
// its menu entry: F11, the text typed and Enter, the two grids and totals read
// back.
#include "janelapagar.h"

using namespace janelapagar;

namespace {

QStringList linhaDaGrade(const core::Grade* g, int linha)
{
    QStringList l;
    for (int c = 0; c < g->Cols(); ++c)
        l << g->TextMatrix(linha, c);
    return l;
}

// Six bills over five suppliers, with supplier 5, firm 1 and a parcel of 100 where nothing else is
// set: 1, 2, 4 and 5 are open, 3 and 6 are paid. The totals expected in the tests add up from
// these.
struct PesquisaPagar : ContasPagar {
    PesquisaPagar()
    {
        fornecedor(6, "PAPELARIA CENTRAL");
        fornecedor(7, "MERCADO");
        // The stored name has an acute accent, not an apostrophe; the search for "d'av" depends on
        // that.
        fornecedor(8, "D´AVILA");
        fornecedor(13, "GRAFICA");
        // The first three numbers are the bill's code, the parcel and the number of parcels: {1,
        // 1, 3} shows as code 1 and " 1/ 3".
        Conta a {1, 1, 3, ""};
        a.venc = "2019-02-10";
        grava(a);
        Conta b {2, 1, 1, ""};
        b.venc = "2019-03-10";
        b.credor = 6;
        b.loja = "2";
        b.varpac = "50.00";
        grava(b);
        Conta paga {3, 2, 3, ""};
        paga.status = "S";
        paga.venc = "2019-01-20";
        paga.pag = "2019-02-05";
        // Amount paid: 100 - 10 + 2,50 = 92,50, the figure that the paid grid and its total show.
        paga.desconto = "10";
        paga.acresc = "2.50";
        paga.obs = "PAGO NO CAIXA";
        grava(paga);
        Conta mercado {4, 1, 1, ""};
        mercado.credor = 7;
        grava(mercado);
        Conta avila {5, 1, 1, ""};
        avila.credor = 8;
        avila.venc = "2019-05-01";
        grava(avila);
        Conta grafica {6, 1, 1, ""};
        grafica.credor = 13;
        grafica.status = "S";
        grafica.pag = "2019-06-01";
        grava(grafica);
    }
    // Goes the user's way: F11 from the month box shows the search box and its label, and Return
    // runs the search. The firm has to be chosen before the call, since it limits the result.
    void pesquisa(const QString& teclas)
    {
        tecla(Qt::Key_F11, Qt::NoModifier, "MskMes");
        EXPECT_TRUE(w("TxtPesq")->isVisible());
        EXPECT_EQ(w<QLabel>("lbl13")->text(), "Pesquisa por nome fantasia");
        QTest::keyClicks(w("TxtPesq"), teclas);
        QTest::keyClick(w("TxtPesq"), Qt::Key_Return);
    }
    QString texto(const char* caixa) { return w<QLineEdit>(caixa)->text(); }
};

TEST_F(PesquisaPagar, NomeFantasiaCodigoFirmaETotais)
{
    concede();
    struct Caso {
        const char* firma;
        const char* teclas;
        QStringList pagar;   // codes after the empty first row, "-" for none
        QStringList pagas;
        const char* devedor;
        const char* pago;
        const char* credor;
    };
    // The supplier box ends on the supplier of the first open bill in the grid: bill 2 gives 006,
    // bill 4 gives 007. The open total adds the parcels, 100 + 50 = 150,00 in the first case.
    const QList<Caso> casos {
        // Both PAPELARIA suppliers, every firm; latest due first.
        {"", "papelaria", {"", "2", "1"}, {"", "3"}, "150,00", "92,50", "006 - PAPELARIA CENTRAL"},
        // Code 5 searched by its trade name, in firm 1.
        {"1 - LOJA CENTRO", "5", {"", "1"}, {"", "3"}, "100,00", "92,50", "005 - PAPELARIA"},
        // An empty text: every bill of the firm.
        {"2 - ARMAZEM SUL", "", {"", "2"}, {"-"}, "50,00", "0,00", "006 - PAPELARIA CENTRAL"},
        {"", "", {"", "4", "5", "2", "1"}, {"", "3", "6"}, "350,00", "192,50", "007 - MERCADO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.firma) + "|" + c.teclas);
        EXPECT_TRUE(naTela([&] {
            w<QComboBox>("CMBEMPRESAS3")->setEditText(c.firma);
            pesquisa(c.teclas);
            auto* pagar = w<core::Grade>("GrdPagar");
            // celulas leaves out the last row, so that one is added here. With two rows the grid
            // has just the heading and the empty row, which is marked "-".
            QStringList abertas = celulas(pagar, 0);
            if (pagar->Rows() > 2)
                abertas << pagar->TextMatrix(pagar->Rows() - 1, 0);
            else
                abertas = {"-"};
            EXPECT_EQ(abertas, c.pagar);
            auto* pagas = w<core::Grade>("GrdPagas");
            QStringList pagasAchadas = celulas(pagas, 0);
            if (pagas->Rows() > 2)
                pagasAchadas << pagas->TextMatrix(pagas->Rows() - 1, 0);
            else
                pagasAchadas = {"-"};
            EXPECT_EQ(pagasAchadas, c.pagas);
            EXPECT_EQ(texto("MskTdev"), c.devedor);
            EXPECT_EQ(texto("MskTpago"), c.pago);
            EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), c.credor);
            // After a search the box hides itself and is emptied for the next F11.
            EXPECT_FALSE(w("TxtPesq")->isVisible());
            EXPECT_EQ(texto("TxtPesq"), "");
            EXPECT_EQ(w<QLabel>("lbl13")->text(), "");
        }));
    }
}

TEST_F(PesquisaPagar, LinhasDasGradesMesAtualEGradesComOResultado)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("1 - LOJA CENTRO");
        digita("MskMes", "0219");
        QTest::keyClick(w("MskMes"), Qt::Key_Return);
        tecla(Qt::Key_F11, Qt::NoModifier, "MskMes");
        QTest::keyClicks(w("TxtPesq"), "abc");
        EXPECT_EQ(texto("TxtPesq"), "ABC");
        // Without this, "papel" would be typed after "ABC".
        w<QLineEdit>("TxtPesq")->clear();
        QTest::keyClicks(w("TxtPesq"), "papel");
        QTest::keyClick(w("TxtPesq"), Qt::Key_Return);
        // 300,00 is the whole bill, three parcels of 100,00. The open grid writes the supplier's
        // code bare, while the paid grid pads it to 005.
        EXPECT_EQ(linhaDaGrade(w<core::Grade>("GrdPagar"), 2),
                  (QStringList {"1", " 1/ 3", "  7 - ALUGUEL", "10/02/2019", "300,00", "100,00", "NF 1", "Boleto",
                                "5 - PAPELARIA", ""}));
        EXPECT_EQ(linhaDaGrade(w<core::Grade>("GrdPagas"), 2),
                  (QStringList {"3", " 2\\ 3", "  7 - ALUGUEL", "20/01/2019", "05/02/2019", "92,50", "100,00", "10",
                                "2,50", "NF 1", "005 - PAPELARIA", ""}));
        // Open 100,00 plus paid 92,50, both in firm 1.
        EXPECT_EQ(texto("MskTtotal"), "192,50");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->palette().color(QPalette::Text), QColor(0, 255, 0));
        // The month box shows the current month; the grids keep the result.
        EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), "12/26");
        EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 3);
    }));
}

// Only GRAFICA's bill matches and it is paid, so the open grid keeps its two rows without a bill
// and the window must stand on tab 0.
TEST_F(PesquisaPagar, SoPagasMudaParaAAbaPagas)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        pesquisa("graf");
        EXPECT_EQ(abas()->currentIndex(), 0);
        EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 2);
        EXPECT_EQ(w<core::Grade>("GrdPagas")->TextMatrix(2, 0), "6");
        EXPECT_EQ(texto("MskTdev"), "0,00");
        EXPECT_EQ(texto("MskTpago"), "100,00");
    }));
}

TEST_F(PesquisaPagar, ApostrofoViraAcentoEOTextoEPadraoLiteral)
{
    // The pairs tell a literal match from a wildcard one: if % and _ worked as in SQL LIKE, "50%"
    // would also find 50X OFF and "a_b" would also find AXB.
    fornecedor(20, "50% OFF");
    fornecedor(21, "50X OFF");
    fornecedor(22, "A_B");
    fornecedor(23, "AXB");
    fornecedor(24, "D\"ALVA");
    for (int credor = 20; credor <= 24; ++credor) {
        // Bill codes are the supplier's code plus 100, so bill 120 belongs to 50% OFF.
        Conta c {credor + 100, 1, 1, ""};
        c.credor = credor;
        grava(c);
    }
    concede();
    struct Caso {
        const char* teclas;
        const char* achado;
    };
    for (const Caso& c : {Caso {"d'av", "5"}, Caso {"50%", "120"}, Caso {"a_b", "122"}, Caso {"d\"a", "124"}}) {
        SCOPED_TRACE(c.teclas);
        EXPECT_TRUE(naTela([&] {
            w<QComboBox>("CMBEMPRESAS3")->setEditText("");
            testsupport::ScriptedInteraction roteiro;
            pesquisa(c.teclas);
            roteiro.verifyDone();
            auto* pagar = w<core::Grade>("GrdPagar");
            // ASSERT leaves the lambda here, because row 2, read next, exists only when a bill was
            // found.
            ASSERT_EQ(pagar->Rows(), 3);
            EXPECT_EQ(pagar->TextMatrix(2, 0), c.achado);
        }));
    }
}

TEST_F(PesquisaPagar, SemResultadoVoltaAoMesAtual)
{
    Conta dezembro {40, 1, 1, ""};
    dezembro.venc = "2026-12-20";
    grava(dezembro);
    concede();
    // An unknown trade name, a number that is no supplier's code, a text
    // longer than any name, and a firm without bills of the supplier.
    struct Caso {
        const char* firma;
        QString teclas;
    };
    for (const Caso& c : {Caso {"", "zzz"}, Caso {"", "99"}, Caso {"", QString(200, 'X')},
                          Caso {"2 - ARMAZEM SUL", "mercado"}}) {
        SCOPED_TRACE(c.teclas.toStdString());
        EXPECT_TRUE(naTela([&] {
            w<QComboBox>("CMBEMPRESAS3")->setEditText(c.firma);
            // Moving to February 2019 first makes the return to 12/26 visible.
            digita("MskMes", "0219");
            QTest::keyClick(w("MskMes"), Qt::Key_Return);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Information, platform::programTitle(), "Não há resultados para essa pesquisa",
                           Button::Ok);
            pesquisa(c.teclas);
            roteiro.verifyDone();
            EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), "12/26");
            EXPECT_FALSE(w("TxtPesq")->isVisible());
            EXPECT_EQ(texto("TxtPesq"), "");
            // December's view.
            auto* pagar = w<core::Grade>("GrdPagar");
            // Bills 4 and 40 belong to firm 1, so with firm 2 chosen there is no such row to
            // compare.
            if (std::string(c.firma).empty())
                EXPECT_EQ(pagar->TextMatrix(pagar->Rows() - 1, 0), "4");
        }));
    }
}

} // namespace
