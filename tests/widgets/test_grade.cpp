/*
 * Checks the grid widget and the helper functions that forms use to build, fill, paint and type
 * into it. Columns and cells are first queued in shared lists, and a later call builds the header
 * or adds the row from them and uses the list up, so the order of calls matters and the fixture
 * resets the lists first. Row 0 is the caption row and the last row stays empty, so data runs from
 * 1 to Rows() - 2. Later cases cover loading from record sets, the wheel, and how little is
 * rebuilt, repainted or measured again.
 */
#include "core/erros.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "widgets/twips.h"

#include "support/bancodeteste.h"

#include "support/impressao.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using core::Grade;

namespace {

// A grid built as list forms build theirs: three columns, the header and the empty row.
struct GradeTest : testing::Test {
    Grade g;

    GradeTest()
    {
        // The column and cell lists are global, so whatever an earlier test left queued would
        // otherwise become extra columns here.
        core::reiniciaListasGrade();
        core::DefineColunaGrid(QStringLiteral("CÓDIGO"), 1500, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("NOME"), 3000, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("VALOR"), 1200, QStringLiteral("D"));
        core::MontaCabecalhoGrid(&g, QStringLiteral("Tahoma"), 9);
    }

    // Queues three cells and turns them into one row at indice: 1 puts it right under the
    // captions, Rows() - 1 just above the empty last row.
    void linha(const QString& a, const QString& b, const QString& c, int indice)
    {
        core::AdicionaCelulaGrid(a);
        core::AdicionaCelulaGrid(b);
        core::AdicionaCelulaGrid(c);
        core::AdicionaLinhaGrid(&g, indice);
    }
    // Starts below the captions but includes the empty last row, so expected lists end in "".
    QStringList coluna(int c) const
    {
        QStringList r;
        for (int i = 1; i < g.Rows(); ++i)
            r << g.TextMatrix(i, c);
        return r;
    }
    QStringList linhaDaGrade(int r) const
    {
        QStringList t;
        for (int c = 0; c < g.Cols(); ++c)
            t << g.TextMatrix(r, c);
        return t;
    }
    // The grid shown and focused, typing through DigitaNaGrid as forms wire it.
    void digitavel(void (*digita)(Grade*, int) = core::DigitaNaGrid)
    {
        // KeyPress passes the key by pointer; the typing function under test gets its value. Tests
        // pass DigitaNaCelula instead to try the unguarded variant.
        QObject::connect(&g, &Grade::KeyPress, &g, [this, digita](int* k) { digita(&g, *k); });
        g.show();
        QApplication::setActiveWindow(&g);
        // A failed ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
        g.setFocus();
    }
};

} // namespace

TEST_F(GradeTest, CabecalhoMontadoTemTresColunasDuasLinhasELinhaVazia)
{
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(linhaDaGrade(0), (QStringList {u"CÓDIGO"_qs, "NOME", "VALOR"}));
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"", "", ""}));
    // Widths are given in twips but held in whole pixels, so reading one back can be off by part
    // of a pixel. At 96 dpi a pixel is 1440 / 96 = 15 twips.
    EXPECT_NEAR(g.ColWidth(0), 1500, 15);
    EXPECT_NEAR(g.ColWidth(1), 3000, 15);
    EXPECT_EQ(g.columnWidth(1), core::TwipsParaPixels(3000, &g));
    EXPECT_EQ(core::TwipsParaPixels(1440, &g), g.logicalDpiX());
    EXPECT_EQ(core::PixelsParaTwips(g.logicalDpiX(), &g), 1440);
    // "E" is left-top; any other code, "D" included, is left-centre, not right.
    EXPECT_EQ(g.ColAlignment(0), 0);
    EXPECT_EQ(g.ColAlignment(2), 1);
    EXPECT_EQ(g.alinhamentoQt(2, "12,50"), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_FALSE(g.font().bold());
}

TEST_F(GradeTest, MontarDeNovoLimpaLinhasECoresEDeixaSoAsNovasColunas)
{
    linha("1", "ANA", "5", 1);
    g.setRow(1);
    g.setCellBackColor(core::CorRGB(255, 0, 0));
    core::DefineColunaGrid("PLACA", 1400, "E");
    core::DefineColunaGrid("UF", 900, "E");
    core::MontaCabecalhoGrid(&g, "Tahoma", 11);
    // Two columns, not five: the first build used up its definitions, so the new header holds only
    // what was queued since.
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(linhaDaGrade(0), (QStringList {"PLACA", "UF"}));
    g.setRow(1);
    g.setCol(0);
    EXPECT_EQ(g.Text(), "");
    // -1 stands for a cell without a colour of its own, here and in the painting tests below.
    EXPECT_EQ(g.CellBackColor(), -1);
    EXPECT_EQ(g.font().pointSize(), 11);
}

TEST_F(GradeTest, LinhasNoIndiceUmFicamMaisNovaPrimeiroENoFimNaOrdemComLinhaVaziaNoFim)
{
    linha("1", "ANA", "", 1);
    linha("2", "BIA", "", 1);
    EXPECT_EQ(coluna(0), (QStringList {"2", "1", ""}));
    // The grid has four rows now: captions, 2, 1 and the empty one. Index 3 puts the new row where
    // the empty one is and pushes that to the end.
    linha("3", "CAIO", "", g.Rows() - 1);
    linha("4", "DORA", "", g.Rows() - 1);
    EXPECT_EQ(coluna(0), (QStringList {"2", "1", "3", "4", ""}));
    EXPECT_EQ(g.Rows() - 2, 4);
    EXPECT_EQ(linhaDaGrade(g.Rows() - 1), (QStringList {"", "", ""}));
}

TEST_F(GradeTest, TabulacaoNumaCelulaERemovidaENaoDeslocaAsOutras)
{
    // AddItem splits its text at tabs, so a tab kept inside a cell would move every later cell one
    // column to the right. It is dropped instead, giving "12" and "ANAMARIA".
    linha("1\t2", "ANA\tMARIA", "10", 1);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"12", "ANAMARIA", "10"}));
    // Texts beyond the columns are dropped; a short row leaves the rest empty.
    g.AddItem("a\tb\tc\td", 1);
    g.AddItem("x", 1);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"x", "", ""}));
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"a", "b", "c"}));
}

TEST_F(GradeTest, CelulaPorTituloIgnoraCaixaInclusiveDeLetrasAcentuadas)
{
    linha("7", "ANA", "3,50", 1);
    // The column number comes back as text, so column 0 and "no such caption", which is an empty
    // text, stay distinct.
    EXPECT_EQ(core::ColunaPorTitulo(&g, u"código"_qs), "0");
    EXPECT_EQ(core::CelulaPorTitulo(&g, 1, u"código"_qs), "7");
    EXPECT_EQ(core::CelulaPorTitulo(&g, 1, "nome"), "ANA");
    EXPECT_EQ(core::ColunaPorTitulo(&g, "PRECO"), "");
    EXPECT_EQ(core::CelulaPorTitulo(&g, 1, "PRECO"), "");
    // Accents are part of the caption: "CODIGO" is another caption.
    EXPECT_EQ(core::ColunaPorTitulo(&g, "CODIGO"), "");
}

TEST_F(GradeTest, DeDoisTitulosIguaisAchaOPrimeiro)
{
    // Renames the VALOR caption, so columns 1 and 2 differ only in letter case and the leftmost
    // must win.
    g.setTextMatrix(0, 2, "nome");
    linha("1", "ANA", "BIA", 1);
    EXPECT_EQ(core::ColunaPorTitulo(&g, "Nome"), "1");
    EXPECT_EQ(core::CelulaPorTitulo(&g, 1, "NOME"), "ANA");
}

TEST_F(GradeTest, GradePlanaUsaOsVetoresDeTitulosLargurasEAlinhamentos)
{
    Grade p;
    // Three parallel lists describe the columns by position, with widths in twips and alignments
    // as number codes in text form; the 2 passed below says how many columns to take.
    core::GRID_TITULOS() = QStringList {"ITEM", "TOTAL"};
    core::GRID_LARGURAS() = QStringList {"600", "1440"};
    core::GRID_ALINHAMENTOS() = QStringList {"1", "7"};
    core::MontaGridPlano(&p, 2, "Arial", 8);
    EXPECT_EQ(p.Rows(), 2);
    EXPECT_EQ(p.FixedRows(), 1);
    EXPECT_EQ(p.FixedCols(), 0);
    EXPECT_EQ(p.TextMatrix(0, 1), "TOTAL");
    EXPECT_EQ(p.columnWidth(1), core::TwipsParaPixels(1440, &p));
    EXPECT_EQ(p.ColAlignment(1), 7);
    EXPECT_EQ(p.alinhamentoQt(1, "x"), Qt::AlignRight | Qt::AlignVCenter);

    // A code that is not a number is a conversion error, while a list shorter than the column
    // count raises the general one.
    core::GRID_ALINHAMENTOS() = QStringList {"1", "direita"};
    EXPECT_THROW(core::MontaGridPlano(&p, 2, "Arial", 8), core::ErroConversao);
    core::GRID_ALINHAMENTOS() = QStringList {"1"};
    EXPECT_THROW(core::MontaGridPlano(&p, 2, "Arial", 8), core::Erro);
}

TEST_F(GradeTest, IndicesForaDaGradeSaoRecusadosSemMudarNada)
{
    linha("1", "ANA", "", 1);
    // With three rows and three columns the valid indices are 0 to 2, so 3 is the first one
    // outside in either direction.
    EXPECT_THROW(g.TextMatrix(3, 0), core::Erro);
    EXPECT_THROW(g.TextMatrix(1, 3), core::Erro);
    EXPECT_THROW(g.setTextMatrix(-1, 0, "x"), core::Erro);
    EXPECT_THROW(g.AddItem("x", 0), core::Erro);          // not into the caption row
    EXPECT_THROW(g.AddItem("x", g.Rows() + 1), core::Erro);
    EXPECT_THROW(g.setColAlignment(0, 10), core::Erro);
    // Each refusal must come before any change, so the row count and the data are compared after
    // all of them.
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"1", "ANA", ""}));
}

TEST_F(GradeTest, SemLinhaFixaOsTitulosViramALinhaZero)
{
    linha("1", "ANA", "", 1);
    // Without a fixed row the captions become an ordinary row 0. Rows() counted them before as
    // well, so the total stays at 3 and ANA stays in row 1.
    g.setFixedRows(0);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(0, 1), "NOME");
    EXPECT_EQ(g.TextMatrix(1, 1), "ANA");
    g.setFixedRows(1);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(core::CelulaPorTitulo(&g, 1, "NOME"), "ANA");
}

// A double click on the viewport names the grid row under it, the caption row
// counted as the fixed rows are; outside the cells or for another event, none.
TEST_F(GradeTest, LinhaDoCliqueContaALinhaFixaEForaDasCelulasNaoDaLinha)
{
    linha("1", "ANA", "", 1);
    linha("2", "BETO", "", 2);
    g.resize(600, 300);
    g.show();
    // Model rows leave out the captions, so model row 1 is grid row 2, the one with BETO.
    const QPoint naSegunda = g.visualRect(g.model()->index(1, 1)).center();
    const QMouseEvent clique(QEvent::MouseButtonDblClick, naSegunda, g.viewport()->mapToGlobal(naSegunda),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(g.LinhaDoClique(&clique), 2);
    EXPECT_EQ(g.TextMatrix(g.LinhaDoClique(&clique), 1), "BETO");
    // The captions now take the first row of the viewport and push the data down. The same point
    // lies on model row 1, which is now grid row 1.
    g.setFixedRows(0);
    EXPECT_EQ(g.LinhaDoClique(&clique), 1);

    // Four short rows do not fill a window 300 pixels high, so a point just above the bottom edge
    // lies below the last of them.
    const QPoint abaixo(5, g.viewport()->height() - 2);
    const QMouseEvent fora(QEvent::MouseButtonDblClick, abaixo, g.viewport()->mapToGlobal(abaixo), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(g.LinhaDoClique(&fora), -1);
    const QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(g.LinhaDoClique(&tecla), -1);
}

namespace {

// One row-painting function with the results that set it apart from the others; the two
// parameterised tests below run against every case.
struct CasoPintura {
    const char* nome;
    // Arguments in order: row, grid, last column to paint, background colour, text colour.
    void (*pinta)(int, Grade*, int, int, int);
    // False for the functions that colour the text and leave the background alone, though they are
    // given a background too.
    bool pintaFundo;
    // Where the current column ends up when the last column painted is 2: either there or back at
    // 0.
    int colunaFinal;
    // True if the other data rows are reset to black text on white as a side effect.
    bool brancoNasOutras;
};

// Joins the ready-made grid of the fixture with the case under test, so each case starts on a
// fresh grid.
class PinturaDeLinha : public GradeTest, public testing::WithParamInterface<CasoPintura> {};

} // namespace

TEST_P(PinturaDeLinha, PintaAteAUltimaColunaPedidaEDeixaACelulaAtualCerta)
{
    linha("1", "ANA", "", 1);
    linha("2", "BIA", "", 1);
    const int azul = core::CorRGB(0, 0, 255), vermelho = core::CorRGB(255, 0, 0);
    // Paints row 2 up to column 1, which leaves column 2 to show that painting stops where asked.
    GetParam().pinta(2, &g, 1, azul, vermelho);
    for (int c = 0; c < 3; ++c) {
        g.setRow(2);
        g.setCol(c);
        EXPECT_EQ(g.CellForeColor(), c <= 1 ? vermelho : -1) << c;
        EXPECT_EQ(g.CellBackColor(), c <= 1 && GetParam().pintaFundo ? azul : -1) << c;
    }
    // Row 1 was not the one asked for. Its text must stay without a colour, or turn black where
    // the function resets the other rows.
    g.setRow(1);
    g.setCol(0);
    EXPECT_EQ(g.CellForeColor(), GetParam().brancoNasOutras ? core::CorRGB(0, 0, 0) : -1);
}

TEST_P(PinturaDeLinha, TerminaNaColunaDoContrato)
{
    linha("1", "ANA", "", 1);
    GetParam().pinta(1, &g, 2, 0, 0);
    EXPECT_EQ(g.Row(), 1);
    // Callers may go on working with the current cell after painting, so its final place is part
    // of what each function promises.
    EXPECT_EQ(g.Col(), GetParam().colunaFinal);
}

// The name in each case becomes part of the test name, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Pinturas, PinturaDeLinha, testing::Values(
    CasoPintura {"PintaLinhaGrid2", core::PintaLinhaGrid2, false, 2, false},
    CasoPintura {"PintaLinhaGrid3", core::PintaLinhaGrid3, false, 0, false},
    CasoPintura {"PintaLinhaGridFundo", core::PintaLinhaGridFundo, true, 0, false},
    CasoPintura {"PintaLinhaGridFundo2", core::PintaLinhaGridFundo2, true, 2, false},
    CasoPintura {"PintaGridBranco", core::PintaGridBranco, true, 2, true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(GradeTest, PintaLinhaGridPintaOTextoDeTodasAsColunas)
{
    linha("1", "ANA", "", 1);
    core::PintaLinhaGrid(&g, 1, core::CorRGB(0, 128, 0));
    // The current column is left on the last one painted, and there is no last-column argument:
    // the whole row is coloured.
    EXPECT_EQ(g.Col(), 2);
    for (int c = 0; c < 3; ++c) {
        g.setCol(c);
        EXPECT_EQ(g.CellForeColor(), core::CorRGB(0, 128, 0));
        EXPECT_EQ(g.CellBackColor(), -1);
    }
}

TEST_F(GradeTest, LinhasFeitasComCorTemTodasAsCelulasNaCorDaSuaLinhaSemMoverACelulaAtual)
{
    linha("0", "ZECA", "1,00", 1);
    // Puts the current cell somewhere other than the origin, so a fill that moves it would be
    // noticed.
    g.setRow(1);
    g.setCol(1);
    const int verde = core::CorRGB(0, 128, 0), vermelho = core::CorRGB(255, 0, 0);
    // The first row has two texts for three columns and the second an empty one in the middle;
    // both kinds of gap must still take the row's colour.
    const QList<QStringList> linhas {{"1", "ANA"}, {"2", "", "3,00"}, {"3", "CAIO", "4,00"}};
    // Adds three rows from index 1. The first callback fills in the cells of row l, the second
    // gives its text colour; l counts from 0, so l == 1 is grid row 2.
    g.adicionaLinhas(3, 1, [&](int l, QStringList& c) { c = linhas[l]; },
                     [&](int l) { return l == 1 ? vermelho : verde; });
    EXPECT_EQ(coluna(0), (QStringList {"1", "2", "3", "0", ""}));
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"2", "", "3,00"}));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    // Empty and missing cells are coloured too; the row that was there and
    // the empty row at the end are not.
    for (int r = 1; r <= 5; ++r)
        for (int c = 0; c < 3; ++c) {
            g.setRow(r);
            g.setCol(c);
            // Rows 1 and 3 are green and row 2 red. Row 4 is the old ZECA row, pushed down, and
            // row 5 the empty one.
            EXPECT_EQ(g.CellForeColor(), r == 2 ? vermelho : r <= 3 ? verde : -1) << r << "," << c;
            EXPECT_EQ(g.CellBackColor(), -1) << r << "," << c;
        }
    // A colour given to one cell afterwards is that cell's alone.
    g.setRow(1);
    g.setCol(0);
    // The row's cells got their colour together, so this makes sure that changing one does not
    // change its neighbours.
    g.setCellForeColor(core::CorRGB(1, 2, 3));
    g.setCol(1);
    EXPECT_EQ(g.CellForeColor(), verde);
    g.setRow(3);
    EXPECT_EQ(g.CellForeColor(), verde);
}

// Rows made painted as PintaLinhaGridFundo paints them: the columns up to the
// row's last one (empty cells too) in its text colour on its background, the
// others and the unpainted rows in the grid's colours. What is written into
// a cell afterwards (text, colours, a colour taken away) is that cell's alone.
TEST_F(GradeTest, LinhasFeitasPintadasAteUmaColunaEDepoisCadaCelulaMudaSozinha)
{
    linha("0", "ZECA", "1,00", 1);
    g.setRow(1);
    g.setCol(2);
    const int vermelho = core::CorRGB(255, 0, 0), verde = core::CorRGB(0, 255, 0), preto = 0;
    const QList<QStringList> linhas {{"1", "", "2,00"}, {"2", "", "3,00"}, {"", "CAIO"}};
    // Each entry gives the last column, the text colour and the background. The first stops at
    // column 1, the empty one paints nothing, and the third asks for column 5 of a grid that ends
    // at 2, so it covers the whole row and keeps the grid's background.
    const Grade::CoresDaLinha cores[] = {{1, vermelho, preto}, {}, {5, verde, std::nullopt}};
    g.adicionaLinhasPintadas(3, 1, [&](int l, QStringList& c) { c = linhas[l]; }, [&](int l) { return cores[l]; });
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"1", "", "2,00"}));
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"2", "", "3,00"}));
    EXPECT_EQ(linhaDaGrade(3), (QStringList {"", "CAIO", ""}));
    EXPECT_EQ(linhaDaGrade(4), (QStringList {"0", "ZECA", "1,00"}));
    // Has to be checked before cor is used, because cor moves the current cell to read its
    // colours.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 2);
    const auto cor = [&](int r, int c) {
        g.setRow(r);
        g.setCol(c);
        return std::pair {g.CellForeColor(), g.CellBackColor()};
    };
    using Cores = std::pair<int, int>;
    const Cores nenhuma {-1, -1}, vermelhaNoPreto {vermelho, preto}, verdeSoTexto {verde, -1};
    // One line per grid row from 1 to 5: the three new ones, the ZECA row pushed down, and the
    // empty row.
    const Cores esperadas[5][3] = {{vermelhaNoPreto, vermelhaNoPreto, nenhuma},
                                   {nenhuma, nenhuma, nenhuma},
                                   {verdeSoTexto, verdeSoTexto, verdeSoTexto},
                                   {nenhuma, nenhuma, nenhuma},
                                   {nenhuma, nenhuma, nenhuma}};
    for (int r = 1; r <= 5; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cor(r, c), esperadas[r - 1][c]) << r << "," << c;

    // Writing a text, or emptying one, must leave the cell's paint as it was.
    g.setTextMatrix(1, 1, "ANA");
    g.setTextMatrix(3, 1, "");
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"1", "ANA", "2,00"}));
    EXPECT_EQ(linhaDaGrade(3), (QStringList {"", "", ""}));
    EXPECT_EQ(cor(1, 1), vermelhaNoPreto);
    EXPECT_EQ(cor(3, 1), verdeSoTexto);
    const int azul = core::CorRGB(0, 0, 255);
    g.setRow(1);
    g.setCol(0);
    g.setCellForeColor(azul);
    // Reaches grid row 1, column 1 through the Qt item. An invalid value takes the background away
    // for this cell, and reading it must then give none instead of falling back to the paint of
    // its row.
    g.item(0, 1)->setData(Qt::BackgroundRole, QVariant());
    g.setRow(3);
    g.setCol(2);
    g.setCellBackColor(azul);
    // Column 0 has the new text colour on the old background, column 1 lost only its background,
    // and column 2 was never painted. In row 3 just the last cell gains a background.
    EXPECT_EQ(cor(1, 0), (Cores {azul, preto}));
    EXPECT_EQ(cor(1, 1), (Cores {vermelho, -1}));
    EXPECT_EQ(cor(1, 2), nenhuma);
    EXPECT_EQ(cor(3, 1), verdeSoTexto);
    EXPECT_EQ(cor(3, 2), (Cores {verde, azul}));
    EXPECT_EQ(g.item(0, 0)->text(), "1");
    EXPECT_EQ(g.item(1, 2)->text(), "3,00");
    // A copy of a cell is the cell as it shows.
    std::unique_ptr<QTableWidgetItem> copia(g.item(0, 1)->clone());
    EXPECT_EQ(copia->text(), "ANA");
    EXPECT_EQ(copia->foreground().color(), QColor(255, 0, 0));
    // The background taken away above must not come back in the copy.
    EXPECT_FALSE(copia->data(Qt::BackgroundRole).isValid());
}

TEST_F(GradeTest, PintaGridBrancoVoltaAsOutrasLinhasAoBrancoENaoPintaALinhaVazia)
{
    linha("1", "ANA", "", 1);
    linha("2", "BIA", "", 1);
    const int amarelo = core::CorRGB(255, 255, 0);
    core::PintaGridBranco(1, &g, 2, amarelo, 0);
    // Painting row 2 sends row 1 from yellow back to white. Row 3, the empty one at the end, is
    // passed over and keeps no colour.
    core::PintaGridBranco(2, &g, 2, amarelo, 0);
    g.setRow(1);
    EXPECT_EQ(g.CellBackColor(), core::CorRGB(255, 255, 255));
    g.setRow(2);
    EXPECT_EQ(g.CellBackColor(), amarelo);
    g.setRow(3);
    EXPECT_EQ(g.CellBackColor(), -1);
}

TEST_F(GradeTest, PintaGridBrancoSoComALinhaVaziaPintaSoALinhaDada)
{
    // Row 1 is the empty last row here. It is painted all the same, because it is the row asked
    // for.
    core::PintaGridBranco(1, &g, 2, core::CorRGB(1, 2, 3), core::CorRGB(4, 5, 6));
    g.setRow(1);
    g.setCol(0);
    EXPECT_EQ(g.CellBackColor(), core::CorRGB(1, 2, 3));
    EXPECT_EQ(g.CellForeColor(), core::CorRGB(4, 5, 6));
}

TEST_F(GradeTest, DigitaNaGridEscreveApagaEAvancaComEnter)
{
    linha("", "", "", 1);
    ASSERT_NO_FATAL_FAILURE(digitavel());
    g.setRow(1);
    g.setCol(0);
    // Each character is added to the end of the current cell and Backspace takes the last one off:
    // "12a" becomes "12".
    QTest::keyClicks(&g, "12a");
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(g.TextMatrix(1, 0), "12");
    // Enter moves to the next column instead of being typed.
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(g.Col(), 1);
    QTest::keyClicks(&g, "Jos");
    // Sent with an unknown key code, so the letter can only come from the event's text.
    QTest::sendKeyEvent(QTest::Click, &g, Qt::Key_unknown, u"é"_qs, Qt::NoModifier);
    EXPECT_EQ(g.TextMatrix(1, 1), u"José"_qs);
    EXPECT_EQ(g.TextMatrix(1, 0), "12");     // Enter typed nothing
    // The operator's arrow keys and clicks move the current cell too.
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Col(), 2);
    // item(0, 0) is grid row 1, since items do not count the captions.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(0, 0)).center());
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    // Typing continues the text already in the cell, giving "123", and does not replace it.
    QTest::keyClicks(&g, "3");
    EXPECT_EQ(g.TextMatrix(1, 0), "123");
}

TEST_F(GradeTest, DigitaNaGridNaoEscreveNaLinhaVaziaDoFim)
{
    linha("", "", "", 1);
    ASSERT_NO_FATAL_FAILURE(digitavel());
    g.setRow(1);
    g.setCol(2);
    // From the last column Enter goes to column 0 of the next row, even when that is the empty
    // one.
    QTest::keyClick(&g, Qt::Key_Return);       // last column of the last data row
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 0);
    // The empty last row must stay empty, as rows are added in front of it, so keys typed there
    // are dropped.
    QTest::keyClicks(&g, "99");
    EXPECT_EQ(g.TextMatrix(2, 0), "");
    g.setCol(2);
    // There is no row after this one, so Enter neither moves nor adds a row.
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Rows(), 3);
}

TEST_F(GradeTest, BackspaceNumaCelulaVaziaNaoMudaNada)
{
    linha("", "ANA", "", 1);
    ASSERT_NO_FATAL_FAILURE(digitavel());
    g.setRow(1);
    g.setCol(0);
    // There is no character to take off, and the neighbouring cell must not lose one in its place.
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"", "ANA", ""}));
}

TEST_F(GradeTest, EntradaRuimFicaNaCelulaAtualSemTocarAsOutras)
{
    linha("1", "ANA", "10,00", 1);
    linha("2", "BIA", "20,00", g.Rows() - 1);
    ASSERT_NO_FATAL_FAILURE(digitavel());
    g.setRow(1);
    g.setCol(2);
    // Letters in the amount column: the grid types what it is given; checking is the form's.
    QTest::keyClicks(&g, "abc");
    EXPECT_EQ(g.TextMatrix(1, 2), "10,00abc");
    // A very long text stays in its one cell.
    const QString longo(500, u'x');
    g.setCol(1);
    QTest::keyClicks(&g, longo);
    EXPECT_EQ(g.TextMatrix(1, 1), "ANA" + longo);
    // Paste and other control keys put nothing into a cell.
    QApplication::clipboard()->setText("COLADO\t9");
    QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&g, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(g.TextMatrix(1, 1), "ANA" + longo);
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"2", "BIA", "20,00"}));
    EXPECT_EQ(g.TextMatrix(1, 0), "1");
    // Captions, two data rows and the empty row: nothing typed above added another.
    EXPECT_EQ(g.Rows(), 4);
}

TEST_F(GradeTest, DigitaNaCelulaEscreveEmQualquerLinhaInclusiveOEnter)
{
    // Uses the variant without the checks of DigitaNaGrid. The fixture has no data rows, so row 1
    // is the empty last row, and it can be written to here.
    ASSERT_NO_FATAL_FAILURE(digitavel(core::DigitaNaCelula));
    g.setRow(1);
    g.setCol(1);
    QTest::keyClicks(&g, "ab");
    QTest::keyClick(&g, Qt::Key_Return);
    // Enter is stored as its character, a carriage return, and the column does not advance. The
    // two Backspaces below take off the "\r" and then the "b".
    EXPECT_EQ(g.TextMatrix(1, 1), "ab\r");
    EXPECT_EQ(g.Col(), 1);
    QTest::keyClick(&g, Qt::Key_Backspace);
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(g.TextMatrix(1, 1), "a");
}

TEST_F(GradeTest, AlternaMarcaCelulaMarcaEDesmarca)
{
    linha("", "ANA", "", 1);
    g.setRow(1);
    // The row is the current one and the column comes as an argument. "X" becomes empty and
    // anything else becomes "X", so "ANA" is overwritten by the last call.
    core::AlternaMarcaCelula(&g, 0);
    EXPECT_EQ(g.TextMatrix(1, 0), "X");
    core::AlternaMarcaCelula(&g, 0);
    EXPECT_EQ(g.TextMatrix(1, 0), "");
    core::AlternaMarcaCelula(&g, 1);
    EXPECT_EQ(g.TextMatrix(1, 1), "X");
}

namespace {

// Four records picked for their edges: a double space and a tab, all nulls, a text of blanks only,
// and amounts that end exactly on a half.
core::Registros conjunto()
{
    return core::Registros(
        {"COD", "NOME", "VALOR", "OBS"},
        {{1, QStringLiteral("MARIA  DAS DORES"), QStringLiteral("1234.5"), QStringLiteral("a\tb")},
         {QVariant(), QVariant(), QVariant(), QVariant()},
         {3, QStringLiteral("  "), 0.125, QString()},
         {4, QStringLiteral("joão da silva"), QStringLiteral("1.005"), QStringLiteral("fim")}});
}

} // namespace

TEST_F(GradeTest, CarregaRecordsetFormataCadaColunaEMantemALinhaVazia)
{
    // Replaces the fixture's three columns with five, one for each field loaded below.
    core::DefineColunaGrid("COD", 600, "E");
    core::DefineColunaGrid("NOME", 2000, "E");
    core::DefineColunaGrid("VALOR", 1000, "E");
    core::DefineColunaGrid("VALOR3", 1000, "E");
    core::DefineColunaGrid("OBS", 1000, "E");
    core::MontaCabecalhoGrid(&g, "Tahoma", 9);
    // The load list is separate from the header list and pairs a field with a format, one pair per
    // column in order. A field may appear twice, as VALOR does.
    core::DefineColunaCarga("COD", "");
    core::DefineColunaCarga("NOME", "pm");               // lower case works too
    core::DefineColunaCarga("VALOR", "VALOR2CASAS");
    core::DefineColunaCarga("VALOR", "valor3casas");
    core::DefineColunaCarga("OBS", "");
    core::Registros rs = conjunto();
    core::CarregaGridRecordset(&g, rs);
    EXPECT_TRUE(rs.eof());
    // Four records plus the captions and the empty last row.
    ASSERT_EQ(g.Rows(), 6);
    // Proper case joins the double space into one and keeps "das" in lower case, and the tab in
    // the last field is dropped.
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"1", "Maria das Dores", "1.234,50", "1.234,500", "ab"}));
    // Null: empty text, "0" in proper case, zero amounts.
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"", "0", "0,00", "0,000", ""}));
    EXPECT_EQ(linhaDaGrade(3), (QStringList {"3", "0", "0,13", "0,125", ""}));
    // 1.005 rounds to 1,01, as the decimal text says. As a binary double it lies slightly below
    // the half and would give 1,00.
    EXPECT_EQ(linhaDaGrade(4), (QStringList {"4", u"João da Silva"_qs, "1,01", "1,005", "fim"}));
    EXPECT_EQ(linhaDaGrade(5), (QStringList {"", "", "", "", ""}));
}

TEST_F(GradeTest, FormatoDesconhecidoNaoAcrescentaCelulaEAListaSeEsvazia)
{
    core::DefineColunaCarga("COD", "");
    // MOEDA is not a known format, so this field yields no cell and the next one slides left: OBS,
    // "ab", lands in column 1 and column 2 stays empty.
    core::DefineColunaCarga("NOME", "MOEDA");
    core::DefineColunaCarga("OBS", "");
    core::Registros rs = conjunto();
    core::CarregaGridRecordset(&g, rs);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"1", "ab", ""}));
    // The pairs were used up: a second load adds empty rows only.
    core::Registros outro = conjunto();
    core::CarregaGridRecordset(&g, outro);
    // Six rows after the first load and four more from the second. Row 5 is the first of those and
    // is empty, because no fields were queued any more.
    EXPECT_EQ(g.Rows(), 10);
    EXPECT_EQ(linhaDaGrade(5), (QStringList {"", "", ""}));
}

TEST_F(GradeTest, CarregaRecordsetDoBancoComDecimalDataENulo)
{
    auto& cx = testsupport::BancoDeTeste::instancia().conectaGeral();
    // Typed values from the database instead of texts: a decimal, a date, a null and a double,
    // with nulls for the decimal and the date in the second row.
    core::Registros rs = cx.consulta(
        "SELECT 7 AS COD, CAST(1234.565 AS DECIMAL(12,3)) AS VALOR, DATE '2026-12-15' AS DATA, "
        "NULL AS NADA, CAST(-0.5 AS DOUBLE) AS REAL_ UNION ALL "
        "SELECT 8, NULL, NULL, 'x', 2.675");
    core::DefineColunaCarga("COD", "");
    core::DefineColunaCarga("VALOR", "VALOR2CASAS");
    core::DefineColunaCarga("DATA", "");
    core::DefineColunaCarga("NADA", "");
    core::DefineColunaCarga("REAL_", "VALOR3CASAS");
    // The grid has three columns, and texts beyond the last column are dropped, so it is widened
    // before the load.
    g.setCols(5);
    core::CarregaGridRecordset(&g, rs);
    ASSERT_EQ(g.Rows(), 4);
    // 1234.565 rounds up at the half to 1.234,57, and the date appears as day/month/year.
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"7", "1.234,57", "15/12/2026", "", "-0,500"}));
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"8", "0,00", "", "x", "2,675"}));
}

TEST_F(GradeTest, RodaUmaLinhaPorEntalheSoNaGradeAtiva)
{
    Grade outra;
    g.setRows(102);
    for (Grade* x : {&g, &outra}) {
        // Far more rows than fit in 200 pixels, so the scroll bar has room to move.
        x->setRows(102);
        x->resize(300, 200);
        x->show();
    }
    auto roda = [](Grade& x, int delta) {
        const QPointF p(10, 10);
        // The angle delta is 120 for one notch of a common wheel, negative when turned towards the
        // user.
        QWheelEvent e(p, x.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(x.viewport(), &e);
    };
    // Line-by-line rolling belongs to one grid at a time. Switching it on for another takes it
    // from this one, as the check on rolagemPorLinha below shows.
    core::AtivaRolagemGrid(&g);
    roda(g, -120);
    EXPECT_EQ(g.verticalScrollBar()->value(), 1);
    roda(g, -360);                      // a big delta is still one line
    EXPECT_EQ(g.verticalScrollBar()->value(), 2);
    roda(g, 120);
    EXPECT_EQ(g.verticalScrollBar()->value(), 1);
    // Another grid taking the wheel releases the first one.
    core::AtivaRolagemGrid(&outra);
    EXPECT_FALSE(g.rolagemPorLinha());
    core::RestauraRolagemGrid(&g);      // not the active one: nothing happens
    EXPECT_TRUE(outra.rolagemPorLinha());
    core::RestauraRolagemGrid(&outra);
    EXPECT_FALSE(outra.rolagemPorLinha());
}

namespace {

// Counts the events of one type a widget receives.
struct ContaEventos : QObject {
    QEvent::Type tipo;
    int vezes = 0;
    // Installs itself on the widget, so creating the object starts the count. QObject removes the
    // filter when the counter is destroyed.
    ContaEventos(QWidget* w, QEvent::Type t) : tipo(t) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == tipo)
            ++vezes;
        // False lets the event go on to the widget, so counting changes nothing.
        return false;
    }
};

} // namespace

// A search builds the same header again at every keystroke: the grid ends as
// a new one (two rows, empty cells, no colours, in caption or cell), enters its
// first cell as before, and is neither reset nor given its font again.
TEST_F(GradeTest, MontarDeNovoOMesmoCabecalhoDeixaAGradeComoNova)
{
    linha("1", "ANA", "5", 1);
    linha("2", "BIA", "6", 1);
    // Colours one cell in the captions, one in the data and one in the last data row; all three
    // must be gone after the rebuild.
    g.setRow(0);
    g.setCol(1);
    g.setCellForeColor(core::CorRGB(0, 0, 255));
    g.setRow(1);
    g.setCellBackColor(core::CorRGB(0, 255, 0));
    g.setRow(2);
    g.setCellBackColor(core::CorRGB(255, 0, 0));
    int reinicios = 0, entradas = 0;
    QObject::connect(g.model(), &QAbstractItemModel::modelReset, &g, [&] { ++reinicios; });
    // Counts only arrivals at a real cell. A change to row -1, meaning no current cell, is left
    // out.
    QObject::connect(&g, &QTableWidget::currentCellChanged, &g, [&](int linha) { entradas += linha >= 0; });
    ContaEventos fontes(&g, QEvent::FontChange);
    // The earlier build used up the definitions, so the same three columns are queued again.
    core::DefineColunaGrid(QStringLiteral("CÓDIGO"), 1500, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("NOME"), 3000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("VALOR"), 1200, QStringLiteral("D"));
    core::MontaCabecalhoGrid(&g, QStringLiteral("Tahoma"), 9);
    // A model reset would show that the grid was thrown away and made anew instead of being
    // brought back to its first state.
    EXPECT_EQ(reinicios, 0);
    EXPECT_EQ(entradas, 1);
    EXPECT_EQ(fontes.vezes, 0);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(linhaDaGrade(0), (QStringList {u"CÓDIGO"_qs, "NOME", "VALOR"}));
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"", "", ""}));
    for (int c = 0; c < g.Cols(); ++c) {
        g.setCol(c);
        for (int r = 0; r < g.Rows(); ++r) {
            g.setRow(r);
            EXPECT_EQ(g.CellBackColor(), -1) << r << "," << c;
            EXPECT_EQ(g.CellForeColor(), -1) << r << "," << c;
        }
    }
    // built again on a grid like it, the captions are not even touched
    int legendas = 0;
    // Connected after the first rebuild, which had a coloured caption to clean, so this counts
    // only the next one, where nothing differs.
    QObject::connect(g.model(), &QAbstractItemModel::headerDataChanged, &g, [&] { ++legendas; });
    core::DefineColunaGrid(QStringLiteral("CÓDIGO"), 1500, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("NOME"), 3000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("VALOR"), 1200, QStringLiteral("D"));
    core::MontaCabecalhoGrid(&g, QStringLiteral("Tahoma"), 9);
    EXPECT_EQ(legendas, 0);
    EXPECT_EQ(linhaDaGrade(0), (QStringList {u"CÓDIGO"_qs, "NOME", "VALOR"}));
    core::MontaCabecalhoGrid(&g, QStringLiteral("Arial"), 9);   // a new font still goes in
    EXPECT_EQ(g.font().family(), "Arial");
    // The counter has been running since before the first rebuild, so 1 means that the two builds
    // with the same font added nothing.
    EXPECT_EQ(fontes.vezes, 1);
}

// Redraw off and on again draws the cells again, not the scroll bars that did
// not change.
TEST_F(GradeTest, RedesenharPintaAsCelulasSemPintarAsBarras)
{
    // Narrower than the three columns, which take 5700 twips or 380 pixels at 96 dpi, so the
    // horizontal bar is needed.
    g.resize(200, 150);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QTest::qWait(50);   // the first paint done
    // A hidden bar is never painted, and the zero expected below would then prove nothing.
    ASSERT_TRUE(g.horizontalScrollBar()->isVisible());
    // Installed after the first paint, so only what the redraw causes is counted.
    ContaEventos barra(g.horizontalScrollBar(), QEvent::Paint);
    ContaEventos celulas(g.viewport(), QEvent::Paint);
    g.setRedraw(false);
    linha("1", "ANA", "5", 1);
    g.setRedraw(true);
    // Repaints asked for by setRedraw wait in the event queue; this delivers them before the
    // counts are read.
    QCoreApplication::processEvents();
    EXPECT_GE(celulas.vezes, 1);
    EXPECT_EQ(barra.vezes, 0);
    EXPECT_EQ(g.TextMatrix(1, 1), "ANA");
}

// The caption row keeps its measured height while rows come and go, and is
// measured again when what it shows changes: a caption of two lines, a larger
// font, a caption back to one line.
TEST_F(GradeTest, AlturaDosTitulosSegueLegendaEFonte)
{
    QHeaderView* cabecalho = g.horizontalHeader();
    // The height for one line at the fixture's font, the reference for the checks below.
    const int uma = cabecalho->sizeHint().height();
    linha("1", "ANA", "5", 1);
    g.setRows(2);
    EXPECT_EQ(cabecalho->sizeHint().height(), uma);
    g.setTextMatrix(0, 1, "NOME\nCOMPLETO");
    const int duas = cabecalho->sizeHint().height();
    EXPECT_GT(duas, uma);
    g.setFontSize(20);
    // The caption still has two lines here, so the growth comes from the font alone.
    EXPECT_GT(cabecalho->sizeHint().height(), duas);
    g.setFontSize(9);
    g.setTextMatrix(0, 1, "NOME");
    // Font and caption are both back, so a height kept from the larger state would show up as a
    // difference.
    EXPECT_EQ(cabecalho->sizeHint().height(), uma);
    g.setCols(4);
    // Three lines in a column added just now, at the small font again, must be taller than the two
    // lines measured earlier.
    g.setTextMatrix(0, 3, "A\nB\nC");
    EXPECT_GT(cabecalho->sizeHint().height(), duas);
}
