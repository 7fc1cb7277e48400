// The quantity, unit value and total of the older NF-e window's item line,
// derived from each other when a box is left: the Part's eighteen rows.
#include "nfe_legacy/entry/itemnotafisc.h"

#include "support/impressao.h"

#include <gtest/gtest.h>

using nfe_legacy::entry::CaixaItemNotaFisc;
using nfe_legacy::entry::DerivaValoresItem;
using nfe_legacy::entry::ValoresItemNotaFisc;

namespace {

// Checks how quantity, unit value and total are worked out from each other when one of the three
// boxes is left, with text going in and coming out and no window opened. Each case goes through
// DerivaValoresItem, and junta() joins the three results with bars, so one comparison covers both
// the numbers and their written form. The second test changes the number of decimals and the
// complementary flag.
QString junta(const ValoresItemNotaFisc& v) { return v.quantidade + "|" + v.unitario + "|" + v.total; }

TEST(ItemNotaFisc, AsDezoitoLinhasDaDerivacao)
{
    using C = CaixaItemNotaFisc;
    struct Caso {
        const char* nome;
        C saiu;
        ValoresItemNotaFisc antes;   // quantity, unit, total
        // A whole quantity is written without decimals, as 4, and a fractional one with them, as
        // 2,50; unit and total carry the decimals at all times.
        QString depois;
    };
    // The box left decides which value gives way. Leaving the unit in 3, 2, 1 makes the total 3 x
    // 2 = 6,00; leaving the total in 4, 9, 100 makes the unit 100 / 4 = 25,00.
    const Caso casos[] = {
        {"q_q_u", C::Quantidade, {"2", "1,5", ""}, "2|1,50|3,00"},
        {"q_q_t", C::Quantidade, {"4", "0", "10"}, "4|2,50|10,00"},
        {"q_q_nada", C::Quantidade, {"4", "", ""}, "4|0,00|0,00"},
        {"q_nada", C::Quantidade, {"0", "0", "9"}, "0|0,00|9,00"},
        {"q_u_t", C::Quantidade, {"", "2", "5"}, "2,50|2,00|5,00"},
        {"q_u", C::Quantidade, {"-1", "2", ""}, "0|2,00|0,00"},
        {"u_u_q", C::Unitario, {"3", "2", "1"}, "3|2,00|6,00"},
        {"u_u_t", C::Unitario, {"0", "4", "10"}, "2,50|4,00|10,00"},
        {"u_u", C::Unitario, {"", "4", ""}, "0|4,00|0,00"},
        {"u_nada", C::Unitario, {"", "", "7"}, "0|0,00|7,00"},
        {"u_q_t", C::Unitario, {"4", "", "10"}, "4|2,50|10,00"},
        {"u_q", C::Unitario, {"4", "-3", ""}, "4|0,00|0,00"},
        {"t_nada", C::Total, {"5", "", ""}, "5|0,00|0,00"},
        {"t_u_q", C::Total, {"5", "2", "0"}, "5|2,00|10,00"},
        {"t_u", C::Total, {"", "2", ""}, "0|2,00|0,00"},
        {"t_t_q", C::Total, {"4", "9", "100"}, "4|25,00|100,00"},
        {"t_t_u", C::Total, {"", "8", "100"}, "12,50|8,00|100,00"},
        {"t_t", C::Total, {"", "", "100"}, "0|0,00|100,00"},
        // The Part's examples and the boxes' own forms.
        {"3_por_10_5", C::Quantidade, {"3", "10,5", ""}, "3|10,50|31,50"},
        {"100_por_4", C::Total, {"4", "", "100"}, "4|25,00|100,00"},
        {"milhares_sem_ponto", C::Quantidade, {"1.000", "1,5", ""}, "1000|1,50|1500,00"},
        {"quantidade_com_fracao", C::Quantidade, {"1,5", "10", ""}, "1,50|10,00|15,00"},
        {"letras", C::Quantidade, {"abc", "x", "1'2"}, "0|0,00|0,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(junta(DerivaValoresItem(c.antes, c.saiu, 2, false)), c.depois);
    }
}

TEST(ItemNotaFisc, ComTresCasasENotaComplementar)
{
    // The third argument sets the decimals of unit and total, while the whole quantity stays 3.
    EXPECT_EQ(junta(DerivaValoresItem({"3", "10,5", ""}, CaixaItemNotaFisc::Quantidade, 3, false)), "3|10,500|31,500");
    // A complementary note derives nothing: each box only in its own form.
    EXPECT_EQ(junta(DerivaValoresItem({"3", "10,5", ""}, CaixaItemNotaFisc::Quantidade, 2, true)), "3|10,50|0,00");
    EXPECT_EQ(junta(DerivaValoresItem({"4", "", "100"}, CaixaItemNotaFisc::Total, 2, true)), "4|0,00|100,00");
}

} // namespace
