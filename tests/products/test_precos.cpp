/*
 * Pins the price arithmetic of the product form: text typed in the cost, margin and price boxes
 * goes through RecalculaPrecos, which is told which box was left and returns all three texts
 * again. The same cases run with 2 to 5 decimals, because cost and price follow that setting while
 * the margin keeps its own format. Further tests cover rounding, the margin as loaded and as
 * saved, number text for SQL, the cost calculator and the key filter. They need no database and
 * share no state.
 */
#include "products/precos.h"

#include <gtest/gtest.h>

using core::Decimal;
using products::CaixaPreco;
using products::Precos;

namespace {

// A case's amount as the boxes show it with `casas` decimals: its digits with
// zeros added after the comma ("12,5" with 3 decimals is "12,500").
QString em(const char* numero, int casas)
{
    // Pads only, never rounds or cuts: "12,5" has one digit after the comma, so 3 decimals add two
    // zeros. A number with more decimals than `casas` comes back unchanged, so the table's costs
    // and prices must fit in the smallest setting, 2.
    QString t = QString::fromUtf8(numero);
    if (!t.contains(u','))
        t += u',';
    while (t.size() - t.indexOf(u',') - 1 < casas)
        t += u'0';
    return t;
}

// The first three texts are what the boxes hold when `deixada` is left. That box matters: the same
// cost, margin and price can give another result when a different one was left.
struct CasoPreco {
    const char* nome;
    CaixaPreco deixada;
    const char* custo;
    const char* margem;
    const char* venda;
    // Expected: cost and price as numbers (shown with the case's decimals), the margin as shown.
    const char* custoFinal;
    const char* margemFinal;
    const char* vendaFinal;
};

class Recalculo : public testing::TestWithParam<std::tuple<CasoPreco, int>> {};

TEST_P(Recalculo, MantemPrecoIgualCustoMaisMargem)
{
    const auto& [c, casas] = GetParam();
    const Precos p = products::RecalculaPrecos({QString::fromUtf8(c.custo), QString::fromUtf8(c.margem),
                                                QString::fromUtf8(c.venda)},
                                               c.deixada, casas);
    EXPECT_EQ(p.custo, em(c.custoFinal, casas));
    // Compared without padding, since the margin ignores `casas`: whole values show no comma
    // ("30") and others show two decimals ("30,50").
    EXPECT_EQ(p.margem.toStdString(), c.margemFinal);
    EXPECT_EQ(p.venda, em(c.vendaFinal, casas));
}

// Each row must hold for all the decimals tested. With cost 12,5 and price 15 the margin is 2,5 /
// 12,5 = 20; with no cost, price 100 and margin 25 give 100 / 1,25 = 80. `nome` becomes part of
// the test name, so it must be unique and use only letters, digits and underscores.
const CasoPreco casosPreco[] = {
    // A new product: a cost alone moves nothing; a price then gives the margin.
    {"custo_novo_nao_mexe_no_resto", CaixaPreco::Custo, "12,5", "0", "0", "12,5", "0", "0"},
    {"preco_depois_do_custo_da_a_margem", CaixaPreco::Venda, "12,5", "0", "15", "12,5", "20", "15"},
    {"custo_com_margem_move_o_preco", CaixaPreco::Custo, "10", "50", "0", "10", "50", "15"},
    {"preco_novo_move_a_margem", CaixaPreco::Venda, "10", "50", "20", "10", "100", "20"},
    {"preco_sem_custo_da_o_custo", CaixaPreco::Venda, "0", "25", "100", "80", "25", "100"},
    {"preco_abaixo_do_custo_margem_negativa", CaixaPreco::Venda, "10", "0", "8", "10", "-20", "8"},
    {"custo_sem_margem_com_preco_da_a_margem", CaixaPreco::Custo, "10", "0", "12", "10", "20", "12"},
    {"custo_zero_com_margem_e_preco_da_o_custo", CaixaPreco::Custo, "0", "25", "100", "80", "25", "100"},
    {"margem_com_custo_move_o_preco", CaixaPreco::Margem, "10", "20", "0", "10", "20", "12"},
    {"margem_sem_custo_da_o_custo", CaixaPreco::Margem, "0", "20", "60", "50", "20", "60"},
    {"margem_zero_com_custo_e_preco_da_a_margem", CaixaPreco::Margem, "10", "0", "15", "10", "50", "15"},
    {"preco_zero_com_custo_e_margem_da_o_preco", CaixaPreco::Venda, "10", "10", "0", "10", "10", "11"},
    {"margem_com_decimais_fica_com_duas", CaixaPreco::Margem, "0", "33,333", "0", "0", "33,33", "0"},
    {"margem_inteira_fica_inteira", CaixaPreco::Margem, "0", "30,00", "0", "0", "30", "0"},
    {"margem_com_uma_casa_ganha_duas", CaixaPreco::Margem, "0", "30,5", "0", "0", "30,50", "0"},
    {"letras_viram_zero", CaixaPreco::Custo, "abc", "x", "12", "0", "0", "12"},
    {"milhares_saem", CaixaPreco::Custo, "1.234,5", "0", "0", "1234,5", "0", "0"},
    // −100 leaves nothing to divide by: the cost stays zero.
    {"margem_menos_cem_nao_divide_por_zero", CaixaPreco::Venda, "0", "-100", "50", "0", "-100", "50"},
    {"margem_menos_cem_deixada", CaixaPreco::Margem, "0", "-100", "50", "0", "-100", "50"},
};

// Range leaves out its end, so the decimals are 2, 3, 4 and 5. The suffix keeps names apart, as in
// "letras_viram_zero_D3"; GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Casos, Recalculo, testing::Combine(testing::ValuesIn(casosPreco), testing::Range(2, 6)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).nome) + "_D"
                                 + std::to_string(std::get<1>(i.param));
                         });

// The price is rounded before the margin is taken from it. With 2 decimals that is 3,33 / 10 =
// 33,30; from 3 decimals on, 3,333 / 10 = 33,33. Taking the margin from the typed text would give
// 33,33 in the first row too.
TEST(Recalculo, ExemploDaMargemComTresCasas)
{
    // Cost 10, price 13,333 typed and left: with 2 decimals 13,33 and 33,30.
    const struct { int casas; const char* custo; const char* venda; const char* margem; } casos[] = {
        {2, "10,00", "13,33", "33,30"},
        {3, "10,000", "13,333", "33,33"},
        {4, "10,0000", "13,3330", "33,33"},
        {5, "10,00000", "13,33300", "33,33"},
    };
    for (const auto& c : casos) {
        const Precos p = products::RecalculaPrecos({"10", "0", "13,333"}, CaixaPreco::Venda, c.casas);
        EXPECT_EQ(p.venda.toStdString(), c.venda) << c.casas;
        EXPECT_EQ(p.margem.toStdString(), c.margem) << c.casas;
        EXPECT_EQ(p.custo.toStdString(), c.custo) << c.casas;
    }
}

TEST(Recalculo, ArredondaMetadeParaLongeDoZero)
{
    // Rounding to even would give 10,00 here, and the negative twin rules out rounding halves
    // upwards. Empty text counts as zero, padded for a value but bare for a margin.
    EXPECT_EQ(products::ArrumaValor("10,005", 2).toStdString(), "10,01");
    EXPECT_EQ(products::ArrumaValor("-10,005", 2).toStdString(), "-10,01");
    EXPECT_EQ(products::ArrumaValor("10,123456", 5).toStdString(), "10,12346");
    EXPECT_EQ(products::ArrumaValor("", 3).toStdString(), "0,000");
    EXPECT_EQ(products::ArrumaMargem("").toStdString(), "0");
}

TEST(Margens, CarregadaEGravada)
{
    // A zero cost cannot be divided by and gives a fixed -100; a zero price reaches -100 through
    // the formula, (0 - 10) / 10.
    const struct { int custo; int venda; const char* carregada; } casos[] = {
        {10, 13, "30"}, {0, 5, "-100"}, {10, 0, "-100"}, {3, 10, "233,33"}, {10, 8, "-20"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(products::MargemCarregada(Decimal(c.custo), Decimal(c.venda)).toStdString(), c.carregada)
            << c.custo << "/" << c.venda;
    EXPECT_EQ(products::MargemGravada("10", "13").toStdString(), "30");
    EXPECT_EQ(products::MargemGravada("10", "8").toStdString(), "-20");
    // The saved margin keeps more decimals than the two shown on loading. Only the first ten
    // characters are compared, so its full length is not fixed here.
    EXPECT_EQ(products::MargemGravada("3", "10").left(10).toStdString(), "233,333333");
    EXPECT_EQ(products::MargemGravada("10", "10").toStdString(), "0");
}

TEST(NumerosParaSql, ComAsCasasConfiguradas)
{
    EXPECT_EQ(products::NumeroParaSql("1.234,5", 3).value().toStdString(), "1234.500");
    EXPECT_EQ(products::NumeroParaSql("10,12345", 4).value().toStdString(), "10.1235");
    EXPECT_EQ(products::NumeroParaSql("10,12345", 5).value().toStdString(), "10.12345");
    EXPECT_EQ(products::NumeroParaSql("10", 2).value().toStdString(), "10.00");
    // Unlike the boxes, where letters become zero, text that is no number yields no value here, so
    // callers must check before using the result.
    EXPECT_FALSE(products::NumeroParaSql("12a", 2));
    EXPECT_EQ(products::CasasDecimais(4), 4);
    // Settings outside the supported range fall back to 2 decimals.
    EXPECT_EQ(products::CasasDecimais(0), 2);
    EXPECT_EQ(products::CasasDecimais(6), 2);
}

TEST(CalculadoraDeCusto, ValorIpiEFrete)
{
    const auto d = [](int n) { return std::optional<Decimal>(Decimal(n)); };
    // Freight is charged as its share of the total, on the cost with IPI already in it: 100 plus
    // 10% is 110, and 50 / 1000 = 5% of 110 adds 5,50. On the bare 100 it would end at 115,00. A
    // missing or zero total leaves the freight out, which also avoids dividing by zero.
    const struct { const char* nome; std::optional<Decimal> ipi, frete, total; const char* custo; } casos[] = {
        {"exemplo", d(10), d(50), d(1000), "115,50"},
        {"ipi_ignorado", std::nullopt, d(50), d(1000), "105,00"},
        {"sem_frete", d(10), std::nullopt, d(1000), "110,00"},
        {"total_zero_nao_soma_frete", d(10), d(50), d(0), "110,00"},
        {"sem_total", d(10), d(50), std::nullopt, "110,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(products::CalculaCusto(Decimal(100), c.ipi, c.frete, c.total).formata(2).toStdString(), c.custo)
            << c.nome;
}

TEST(TeclasDePreco, SoDigitosVirgulaEBackspace)
{
    // 8 is the character code of Backspace; without it typed text could not be erased.
    for (int c : {int('0'), int('9'), int(','), 8})
        EXPECT_TRUE(products::TeclaDePreco(c)) << c;
    for (int c : {'a', '.', '-', ' ', 'X'})
        EXPECT_FALSE(products::TeclaDePreco(c)) << c;
}

} // namespace
