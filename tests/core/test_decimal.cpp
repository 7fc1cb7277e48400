/*
 * Checks Decimal from two sides: fixed tables of texts and expected results, then broad
 * comparisons in which a quick route must write what the ordinary one writes. Typed text goes
 * through le, database text through leSql, and the result is seen through formata (screen form),
 * paraSql and texto. The quick static functions skip the Decimal object for the caller, so their
 * tests build one from the same input and use its output as the expected answer. The inputs are
 * fixed or come from a seeded generator, so a failure can be repeated.
 */
#include "core/decimal.h"
#include "core/erros.h"

#include "support/impressao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using core::Decimal;

namespace {

// Unwraps the reading without checking it, so it suits only literals known to be numbers; refused
// texts are tested through le itself.
Decimal d(const char16_t* texto) { return Decimal::le(QStringView(texto)).value(); }

struct CasoLeitura { const char* nome; const char16_t* texto; const char* sql; };   // sql "" = not a number

class LeituraPtBr : public testing::TestWithParam<CasoLeitura> {};

TEST_P(LeituraPtBr, AceitaOFormatoDaTelaERecusaOResto)
{
    const auto& c = GetParam();
    const auto n = Decimal::le(QStringView(c.texto));
    // An empty expected text marks a refusal row, where ehNumero has to agree with le.
    if (*c.sql == 0) {
        EXPECT_FALSE(n.has_value());
        EXPECT_FALSE(Decimal::ehNumero(QStringView(c.texto)));
    } else {
        // ASSERT leaves the test here when the reading failed, so the dereference below never
        // touches an empty result.
        ASSERT_TRUE(n.has_value());
        // Four places are asked for in each row, which is why "7" is expected as "7.0000".
        EXPECT_EQ(n->paraSql(4), c.sql);
    }
}

// A point before the comma is dropped wherever it stands, so "12.34" reads as 1234 and not as
// 12.34; a point after the comma refuses the whole text. Blanks are accepted around the number but
// not inside it, and a sign or a comma needs at least one digit with it. The first field becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, LeituraPtBr, testing::Values(
    CasoLeitura{"inteiro", u"7", "7.0000"},
    CasoLeitura{"virgula_decimal", u"1234,5", "1234.5000"},
    CasoLeitura{"milhares", u"1.234,56", "1234.5600"},
    CasoLeitura{"milhares_fora_do_lugar", u"12.34", "1234.0000"},
    CasoLeitura{"negativo", u"-0,5", "-0.5000"},
    CasoLeitura{"sinal_mais_e_brancos", u"  +3,25 ", "3.2500"},
    CasoLeitura{"so_decimais", u",5", "0.5000"},
    CasoLeitura{"virgula_no_fim", u"5,", "5.0000"},
    CasoLeitura{"vazio", u"", ""},
    CasoLeitura{"brancos", u"   ", ""},
    CasoLeitura{"letras", u"abc", ""},
    CasoLeitura{"digito_e_letra", u"12a", ""},
    CasoLeitura{"duas_virgulas", u"1,2,3", ""},
    CasoLeitura{"ponto_depois_da_virgula", u"1,234.5", ""},
    CasoLeitura{"so_sinal", u"-", ""},
    CasoLeitura{"so_virgula", u",", ""},
    CasoLeitura{"branco_no_meio", u"1 234", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// One input with three expected results at the same number of places: tela is the rounded screen
// text, sql the same rounding with a point and no grouping, and cortado the screen text after
// cutting instead of rounding.
struct CasoArredonda { const char* nome; const char16_t* texto; int casas; const char16_t* tela; const char* sql; const char16_t* cortado; };

class Arredondamento : public testing::TestWithParam<CasoArredonda> {};

TEST_P(Arredondamento, MetadeParaLongeDoZeroECorte)
{
    const auto& c = GetParam();
    const Decimal v = d(c.texto);
    EXPECT_EQ(v.formata(c.casas), QString::fromUtf16(c.tela));
    EXPECT_EQ(v.paraSql(c.casas), c.sql);
    // trunca runs first, so formata finds nothing left to round: 0,575 is cut to 0,57 and stays
    // there, while rounding the same value gives 0,58.
    EXPECT_EQ(v.trunca(c.casas).formata(c.casas), QString::fromUtf16(c.cortado));
}

// Halves move away from zero on both sides: 0,575 becomes 0,58 and -0,575 becomes -0,58. In
// 999,995 the carry runs through the nines and opens a new group, 1.000,00, while the cut stays at
// 999,99. A negative that rounds to zero loses its sign, so -0,001 is written 0,00.
INSTANTIATE_TEST_SUITE_P(Casos, Arredondamento, testing::Values(
    CasoArredonda{"meio_sobe", u"0,575", 2, u"0,58", "0.58", u"0,57"},
    CasoArredonda{"meio_negativo_desce", u"-0,575", 2, u"-0,58", "-0.58", u"-0,57"},
    CasoArredonda{"abaixo_do_meio", u"2,344999", 2, u"2,34", "2.34", u"2,34"},
    CasoArredonda{"meio_em_inteiro", u"2,5", 0, u"3", "3", u"2"},
    CasoArredonda{"vai_um_nos_milhares", u"999,995", 2, u"1.000,00", "1000.00", u"999,99"},
    CasoArredonda{"milhoes", u"1234567,891", 2, u"1.234.567,89", "1234567.89", u"1.234.567,89"},
    CasoArredonda{"zero_negativo_sem_sinal", u"-0,001", 2, u"0,00", "0.00", u"0,00"},
    CasoArredonda{"completa_zeros", u"7", 4, u"7,0000", "7.0000", u"7,0000"},
    CasoArredonda{"menor_que_um", u"0,5", 3, u"0,500", "0.500", u"0,500"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Decimal, ContaDeDinheiroNaoSofreComBinario)
{
    // 1,15 × 50 / 100 = 0,575 exactly; a binary double gives 0,57499999…
    const Decimal r = d(u"1,15") * 50 / 100;
    // This holds only if the half is exact: a value a hair below 0,575 would round to 0,57.
    EXPECT_EQ(r.formata(2), "0,58");
    EXPECT_EQ(r.texto(), "0,575");
    EXPECT_EQ((d(u"0,1") + d(u"0,2")).texto(), "0,3");
    // Equality is exact, with no tolerance, so the sum must be the very number that reading "0,3"
    // gives.
    EXPECT_EQ(d(u"0,1") + d(u"0,2"), d(u"0,3"));
}

TEST(Decimal, TextoPadraoSemZerosEComQuinzeAlgarismos)
{
    // texto drops trailing zeros and, unlike formata, puts no points between thousands.
    EXPECT_EQ(d(u"2,50").texto(), "2,5");
    EXPECT_EQ(Decimal(25).texto(), "25");
    EXPECT_EQ(Decimal().texto(), "0");
    EXPECT_EQ(d(u"-1234,5").texto(), "-1234,5");
    EXPECT_EQ((Decimal(1) / 3).texto(), "0,333333333333333");
    // The fifteen digits count from the first nonzero one, on both sides of the comma: two before
    // it and thirteen after, the last rounded up to 7. In the third above, the leading 0 is not
    // counted.
    EXPECT_EQ((Decimal(200) / 3).texto(), "66,6666666666667");
    // The double nearest to 0.1 is not exactly 0.1; the conversion has to give the short decimal
    // and not the binary tail.
    EXPECT_EQ(Decimal::deDouble(0.1).texto(), "0,1");
    EXPECT_EQ(Decimal::deDouble(1234.5).formata(2), "1.234,50");
}

TEST(Decimal, LeituraSqlEDivisaoPorZero)
{
    // The SQL form takes a point as the decimal mark, the opposite of le: a comma is refused, and
    // so is empty text. The integer part may be missing, as in ".5".
    EXPECT_EQ(Decimal::leSql(u"-1234.5")->formata(2), "-1.234,50");
    EXPECT_EQ(Decimal::leSql(u".5")->texto(), "0,5");
    EXPECT_FALSE(Decimal::leSql(u"1,5").has_value());
    EXPECT_FALSE(Decimal::leSql(u"").has_value());
    EXPECT_THROW(Decimal(1) / Decimal(), core::ErroConversao);
}

// The quick reading of a column's digits gives the value and the text the
// SQL form gives, decimals beyond one division step included.
TEST(Decimal, MantissaIgualALeituraSql)
{
    // Each value is the mantissa divided by ten to the power casas: 123456 with 2 gives 1234.56.
    // The long negative is divided by ten in integers first, dropping its last digit, and four
    // places then give -12345678901234.5678. With 20 places the power of ten no longer fits in 64
    // bits, so it cannot be applied as one integer divisor.
    const struct { long long mantissa; int casas; const char16_t* sql; } casos[] = {
        {0, 0, u"0"}, {0, 2, u"0.00"}, {5, 0, u"5"}, {-5, 0, u"-5"}, {1, 2, u"0.01"}, {-1, 2, u"-0.01"},
        {123456, 2, u"1234.56"}, {-1234567890123456789LL / 10, 4, u"-12345678901234.5678"},
        {999999999999999999LL, 18, u"0.999999999999999999"}, {123, 7, u"0.0000123"}, {123, 8, u"0.00000123"},
        {7, 20, u"0.00000000000000000007"}, {100, 2, u"1.00"}, {-250, 3, u"-0.250"},
    };
    for (const auto& c : casos) {
        const Decimal esperado = *Decimal::leSql(c.sql);
        const Decimal lido = Decimal::deMantissa(c.mantissa, c.casas);
        EXPECT_TRUE(lido == esperado) << QString::fromUtf16(c.sql).toStdString();
        // The written text is compared as well as the value, so a reading that is equal but prints
        // differently is caught too.
        EXPECT_EQ(lido.textoExato(), esperado.textoExato()) << QString::fromUtf16(c.sql).toStdString();
        EXPECT_EQ(lido.textoExato(30, true), esperado.textoExato(30, true));
    }
}

// The quick forms of a typed text and of a double write what the number
// writes: the same rounding, grouping, sign of zero and "0" for no number.
TEST(Decimal, FormasRapidasComoONumero)
{
    // Text that le refuses is written as zero with the places asked for: "abc" with 2 gives 0,00
    // and "" with 3 gives 0,000. The other rows cover a carry into a new group, a lost minus sign,
    // leading zeros, a half with no integer part (",5" at 0 places gives 1) and numbers with very
    // many digits.
    const struct { const char16_t* texto; int casas; const char16_t* tela; const char* sql; } casos[] = {
        {u"1.234,565", 2, u"1.234,57", "1234.57"},
        {u"-1.234,565", 2, u"-1.234,57", "-1234.57"},
        {u"999,995", 2, u"1.000,00", "1000.00"},
        {u"-0,004", 2, u"0,00", "0.00"},
        {u"0,005", 2, u"0,01", "0.01"},
        {u"007,5", 3, u"7,500", "7.500"},
        {u" +12.34 ", 0, u"1.234", "1234"},
        {u",5", 0, u"1", "1"},
        {u"5,", 2, u"5,00", "5.00"},
        {u"abc", 2, u"0,00", "0.00"},
        {u"", 3, u"0,000", "0.000"},
        {u"1,2.3", 2, u"0,00", "0.00"},
        {u"123456789012345678,9", 1, u"123.456.789.012.345.678,9", "123456789012345678.9"},
        {u"0,00000000000000000000000000001", 30, u"0,000000000000000000000000000010",
         "0.000000000000000000000000000010"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QString::fromUtf16(c.texto).toStdString() + " " + std::to_string(c.casas));
        EXPECT_EQ(Decimal::formataTela(QStringView(c.texto), c.casas), QString::fromUtf16(c.tela));
        // The third argument switches to the SQL form, with a point and no grouping.
        EXPECT_EQ(Decimal::formataTela(QStringView(c.texto), c.casas, true), c.sql);
    }
    // With both flags false the comma stays but the thousands are not grouped.
    EXPECT_EQ(Decimal::formataTela(u"1.234.567,5", 1, false, false), "1234567,5");

    // Against the number itself over many texts and doubles: amounts of every
    // size and sign, halves at each place, more digits than the quick path takes.
    QStringList textos {u"1234567890123456789012345678901234567890,5"_qs, u"-0,0000000000000000000000000000000000000049"_qs,
                        u"99999999999999999999999999999,995"_qs, u"0,"_qs, u"-"_qs, u"1 234"_qs};
    // Beside ordinary amounts there are both zeros, values very near zero, values beyond 64-bit
    // integers, halves that binary cannot hold exactly, a NaN and an infinity. No text is written
    // down for them; the quick form only has to agree with the Decimal made from the same double.
    std::vector<double> doubles {0.0, -0.0, 0.005, 1.005, 2.675, -2.675, 1e-300, 1e20, 1e30, -1e22, 123456789.125,
                                 0.1 + 0.2, 1.0 / 3, 2.0 / 3, 1e15 + 0.5, 9.995, std::nan(""), HUGE_VAL,
                                 std::ldexp(1.0, -22), 1.5e-20, 123456789012345678.0, 0.30000000000000004};
    unsigned semente = 12345;
    // Unsigned arithmetic wraps by definition, so this small generator yields the same sequence on
    // each run.
    const auto sorteio = [&semente] { return semente = semente * 1103515245u + 12345u; };
    for (int i = 0; i < 3000; ++i) {
        // One draw decides the shape of the sample through its remainders: by 3 for a large
        // amount, by 9 for the number of decimals, by 5 for the minus sign of the text and by 2
        // for the sign of the double.
        const unsigned r = sorteio();
        const long long inteiro = (long long)(sorteio() % 1000000000u) * (r % 3 == 0 ? 1000000LL : 1);
        const int decimais = int(r % 9);
        QString t = QString::number(inteiro);
        // Padding to nine digits keeps leading zeros in the fraction: a draw of 42 becomes
        // 000000042, and three decimals of it are 000.
        if (decimais)
            t += u',' + QString::number(sorteio() % 1000000000u).rightJustified(9, u'0').left(decimais);
        if (r % 5 == 0)
            t.prepend(u'-');
        textos << t;
        doubles.push_back((r % 2 ? -1.0 : 1.0) * double(inteiro) / std::pow(10.0, double(decimais)));
    }
    for (const QString& t : textos)
        for (int casas : {0, 1, 2, 3, 6, 10}) {
            // Texts such as "-" and "1 234" are refused by le; the zero put in their place is what
            // the quick form must write for them.
            const Decimal v = Decimal::le(t).value_or(Decimal());
            EXPECT_EQ(Decimal::formataTela(t, casas), v.formata(casas)) << t.toStdString() << " " << casas;
            EXPECT_EQ(Decimal::formataTela(t, casas, true), v.paraSql(casas)) << t.toStdString() << " " << casas;
        }
    for (const double d : doubles)
        for (int casas : {0, 2, 3, 6}) {
            const Decimal v = Decimal::deDouble(d);
            EXPECT_EQ(Decimal::formataDouble(d, casas), v.formata(casas)) << d << " " << casas;
            EXPECT_EQ(Decimal::formataDouble(d, casas, true), v.paraSql(casas)) << d << " " << casas;
        }
    for (const double d : doubles)
        EXPECT_EQ(Decimal::textoDeDouble(d), Decimal::deDouble(d).texto()) << d;
    // As a double this sum is 0.30000000000000004; fifteen digits bring it back to 0,3.
    EXPECT_EQ(Decimal::textoDeDouble(0.1 + 0.2), "0,3");
    EXPECT_EQ(Decimal::textoDeDouble(-1234.5), "-1234,5");
    // The stored value lies just below the half, yet the result goes up: rounding works on the
    // short decimal 2,675 and not on the exact binary value.
    EXPECT_EQ(Decimal::formataDouble(2.675, 2), "2,68");   // 2,67499999999999982236431605997495353221893310546875
    // stored amounts of three decimals: the half goes away from zero, a carry runs through every nine
    const struct {
        // The sign is dropped only when the rounded result is zero: -0.4 at 0 places gives 0, but
        // -0.5 gives -1. In 999999999999.995 the carry crosses all the nines and makes the number
        // one digit longer.
        double valor;
        int casas;
        const char* tela;
        const char* sql;
    } milesimos[] = {
        {1.005, 2, "1,01", "1.01"},          // 1,00499999999999989341858963598497211933135986328125
        {-2.675, 2, "-2,68", "-2.68"},
        {-0.004, 2, "0,00", "0.00"},
        {-0.005, 2, "-0,01", "-0.01"},
        {999999999999.995, 2, "1.000.000.000.000,00", "1000000000000.00"},
        {123456.5, 0, "123.457", "123457"},
        {0.001, 4, "0,0010", "0.0010"},
        {0.0005, 3, "0,001", "0.001"},       // not a whole number of thousandths
        {1234.5678, 2, "1.234,57", "1234.57"},
        {1e12, 2, "1.000.000.000.000,00", "1000000000000.00"},
        {-9.995, 2, "-10,00", "-10.00"},
        {0.0, 2, "0,00", "0.00"},
        {-0.4, 0, "0", "0"},
        {-0.5, 0, "-1", "-1"},
        {5.05, 1, "5,1", "5.1"},
        {-7.25, 3, "-7,250", "-7.250"},
        {1234567.891, 6, "1.234.567,891000", "1234567.891000"},
        {999.5, 0, "1.000", "1000"},         // the carry opens a group
        {-1234567.5, 2, "-1.234.567,50", "-1234567.50"},
        {100000.0, 1, "100.000,0", "100000.0"},
        {-999.999, 3, "-999,999", "-999.999"},
    };
    for (const auto& c : milesimos) {
        EXPECT_EQ(Decimal::formataDouble(c.valor, c.casas), c.tela) << c.valor;
        EXPECT_EQ(Decimal::formataDouble(c.valor, c.casas, true, false), c.sql) << c.valor;
        // the screen form without grouping
        EXPECT_EQ(Decimal::formataDouble(c.valor, c.casas, false, false), QString(c.tela).remove(u'.')) << c.valor;
    }
    EXPECT_EQ(Decimal::textoDeDouble(17.5), "17,5");
    EXPECT_EQ(Decimal::textoDeDouble(-0.125), "-0,125");
    // whole numbers of thousandths: every decimal they hold, no zero after them, no grouping
    const struct {
        // The thousandths are stripped of trailing zeros but keep the inner ones: 100.1 gives
        // 100,1 and 0.001 gives 0,001, while the zeros of 1000 stay.
        double valor;
        const char* texto;
    } inteiros[] = {{1.0, "1"},       {1000.0, "1000"},      {-2.5, "-2,5"},
                    {0.001, "0,001"}, {-0.01, "-0,01"},      {999999999999.999, "999999999999,999"},
                    {100.1, "100,1"}, {-123456.78, "-123456,78"}, {1e12, "1000000000000"}};
    for (const auto& c : inteiros)
        EXPECT_EQ(Decimal::textoDeDouble(c.valor), c.texto) << c.valor;
}

} // namespace
