/*
 * Checks amounts and dates written in words, month lengths, due dates of installments, percentages
 * and clock-driven random numbers. Most functions return their result, but MontaDataVencimento
 * changes its arguments and leaves the date text in the global VENCIMENTO_PARCELA, so those tests
 * read both. Its message boxes are answered by a ScriptedInteraction that must exist before the
 * call. The random tests pin the platform clock to chosen instants.
 */
#include "core/extenso.h"
#include "core/globais.h"

#include "platform/relogio.h"
#include "support/scriptedinteraction.h"

#include "support/impressao.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace core;
using platform::Button;
using platform::Icon;

namespace {

struct CasoExtenso { const char* nome; const char16_t* valor; const char16_t* palavras; };

class ValorPorExtensoTeste : public testing::TestWithParam<CasoExtenso> {};

TEST_P(ValorPorExtensoTeste, EscreveOValor)
{
    const Decimal v = Decimal::le(QStringView(GetParam().valor)).value();
    EXPECT_EQ(ValorPorExtenso(v), QString::fromUtf16(GetParam().palavras));
}

// The amount is rounded to cents before the limit is tested: 999999,995 becomes 1000000,00 and
// gets the refusal text, and 0,575 becomes fifty-eight cents. Zero gives empty text and a negative
// gets the refusal text. The wording is pinned as it stands, including "um mil", the plural "um
// centavos" and the "e" between thousands and hundreds.
INSTANTIATE_TEST_SUITE_P(Casos, ValorPorExtensoTeste, testing::Values(
    CasoExtenso{"um", u"1", u"um real"},
    CasoExtenso{"dois", u"2", u"dois reais"},
    CasoExtenso{"um_e_meio", u"1,5", u"um real e cinquenta centavos"},
    CasoExtenso{"so_centavos", u"0,05", u"cinco centavos"},
    CasoExtenso{"um_centavo_no_plural", u"0,01", u"um centavos"},
    CasoExtenso{"zero", u"0", u""},
    CasoExtenso{"treze", u"13", u"treze reais"},
    CasoExtenso{"trinta_e_cinco", u"35", u"trinta e cinco reais"},
    CasoExtenso{"tres", u"3", u"três reais"},
    CasoExtenso{"cem", u"100", u"cem reais"},
    CasoExtenso{"cento_e_um", u"101", u"cento e um reais"},
    CasoExtenso{"cento_e_dez", u"110", u"cento e dez reais"},
    CasoExtenso{"duzentos", u"200", u"duzentos reais"},
    CasoExtenso{"um_mil", u"1000", u"um mil reais"},
    CasoExtenso{"um_mil_e_um", u"1001", u"um mil e um reais"},
    CasoExtenso{"dois_mil_e_dez", u"2010", u"dois mil e dez reais"},
    CasoExtenso{"dois_mil_e_cem", u"2100", u"dois mil e cem reais"},
    CasoExtenso{"dez_mil", u"10000", u"dez mil reais"},
    CasoExtenso{"cem_mil", u"100000", u"cem mil reais"},
    CasoExtenso{"cento_e_um_mil", u"101000", u"cento e um mil reais"},
    CasoExtenso{"completo", u"1234,56", u"um mil e duzentos e trinta e quatro reais e cinquenta e seis centavos"},
    CasoExtenso{"maior", u"999999,99",
                u"novecentos e noventa e nove mil e novecentos e noventa e nove reais e noventa e nove centavos"},
    CasoExtenso{"acima_do_limite", u"1000000", u"Número fora dos padrões válidos !"},
    CasoExtenso{"arredonda_para_acima_do_limite", u"999999,995", u"Número fora dos padrões válidos !"},
    CasoExtenso{"centavos_arredondados", u"0,575", u"cinquenta e oito centavos"},
    CasoExtenso{"negativo", u"-5", u"Número fora dos padrões válidos !"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DatasEmPalavras, MesesEDataPorExtenso)
{
    EXPECT_EQ(DataPorExtenso("05/03/2019", "Itu"), u"Itu, 05 de Março de 2019"_qs);
    // The date may come as text with the day first or in ISO order; the day keeps its two digits.
    EXPECT_EQ(DataPorExtenso("2019-12-31", "Sorocaba"), "Sorocaba, 31 de Dezembro de 2019");
    EXPECT_EQ(NomeMes(1), "Janeiro");
    EXPECT_EQ(NomeMes(12), "Dezembro");
    EXPECT_EQ(NomeMes(13), u"Inválido"_qs);
    EXPECT_EQ(NomeMes(0), u"Inválido"_qs);
    // The two month functions differ outside 1 to 12: NomeMes gives "Inválido", NomeMes2 gives
    // "erro".
    EXPECT_EQ(NomeMes2(0), "erro");
    EXPECT_EQ(NomeMes2(3), u"Março"_qs);
    EXPECT_EQ(NomeMesData("15/08/2020"), "Agosto");
    // Text that is no date gives an empty name and not one of the error words.
    EXPECT_EQ(NomeMesData("abc"), "");
}

TEST(DiasDoMesTeste, TrintaOuTrintaEUmEFevereiroTrinta)
{
    // February counts as 30 days in leap and common years alike, so this is not the calendar
    // length of the month.
    EXPECT_EQ(DiasDoMes(QDate(2024, 2, 10)), 30);
    EXPECT_EQ(DiasDoMes(QDate(2023, 2, 10)), 30);
    EXPECT_EQ(DiasDoMes(QDate(2023, 1, 31)), 31);
    EXPECT_EQ(DiasDoMes(QDate(2023, 4, 1)), 30);
    EXPECT_EQ(DiasDoMes(QDate(2023, 12, 1)), 31);
    // Text is read with the day first: November gives 30, where October would give 31.
    EXPECT_EQ(DiasDoMes("10/11/2023"), 30);
    // An invalid date gives 0, which a caller dividing by the result must handle.
    EXPECT_EQ(DiasDoMes(QDate()), 0);
}

// Each installment falls on the first's day of its own month, cut to the
// month's last day; nothing is chained from the installment before.
TEST(VencimentoDaParcelaTeste, DiaDaPrimeiraCortadoAoFimDoMes)
{
    struct Caso { QDate primeiro; QList<QDate> esperadas; };
    // After 31 January comes 28 February and then 31 March: the day returns because it is always
    // taken from the first date. The other rows cross the end of a year and reach a leap February.
    const QList<Caso> casos {
        {QDate(2025, 1, 31), {QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)}},
        {QDate(2025, 11, 15), {QDate(2025, 11, 15), QDate(2025, 12, 15), QDate(2026, 1, 15)}},
        {QDate(2024, 1, 31), {QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31)}},
        {QDate(2025, 8, 31), {QDate(2025, 8, 31), QDate(2025, 9, 30)}},
        {QDate(2025, 12, 30), {QDate(2025, 12, 30), QDate(2026, 1, 30), QDate(2026, 2, 28), QDate(2026, 3, 30)}},
    };
    for (const Caso& c : casos)
        for (int i = 1; i <= c.esperadas.size(); ++i) {
            SCOPED_TRACE(c.primeiro.toString("dd/MM/yyyy").toStdString() + " #" + std::to_string(i));
            // Installments are numbered from 1, and number 1 is the first date itself, hence the i
            // - 1 into the list.
            EXPECT_EQ(VencimentoDaParcela(c.primeiro, i), c.esperadas[i - 1]);
        }
    EXPECT_FALSE(VencimentoDaParcela(QDate(), 1).isValid());
    // Number 0 lies before the first installment and gives an invalid date, as does an invalid
    // first date.
    EXPECT_FALSE(VencimentoDaParcela(QDate(2025, 1, 31), 0).isValid());
}

// dia, mes and ano go in by reference; the three Depois fields hold what they must be after the
// call. The year has two digits, and the text adds the 20.
struct CasoVencimento { const char* nome; int dia, mes, ano; const char* vencimento; int diaDepois, mesDepois, anoDepois; };

class MontaDataVencimentoTeste : public testing::TestWithParam<CasoVencimento> {};

TEST_P(MontaDataVencimentoTeste, AjustaODiaEAvancaOMes)
{
    const auto& c = GetParam();
    testsupport::ScriptedInteraction roteiro;
    // VENCIMENTO_PARCELA outlives each case, so the globals are reset before the call.
    reiniciaGlobais();
    // The parameters are constant and the function writes to its arguments, so it works on copies.
    int dia = c.dia, mes = c.mes, ano = c.ano;
    MontaDataVencimento(dia, mes, ano);
    EXPECT_EQ(VENCIMENTO_PARCELA(), c.vencimento);
    EXPECT_EQ(dia, c.diaDepois);
    EXPECT_EQ(mes, c.mesDepois);
    EXPECT_EQ(ano, c.anoDepois);
}

// The day is cut only in the text: 31 in April gives 30/04/2019 while dia stays 31, ready for May.
// Day 0 is different, becoming 1 in both. December moves to month 1 of the next year. Day 32 in
// January is not corrected and appears in the text as given.
INSTANTIATE_TEST_SUITE_P(Casos, MontaDataVencimentoTeste, testing::Values(
    CasoVencimento{"fevereiro_bissexto", 31, 2, 20, "29/02/2020", 31, 3, 20},
    CasoVencimento{"fevereiro_comum", 30, 2, 21, "28/02/2021", 30, 3, 21},
    CasoVencimento{"fevereiro_de_2000", 29, 2, 0, "29/02/2000", 29, 3, 0},
    CasoVencimento{"abril_31_vira_30", 31, 4, 19, "30/04/2019", 31, 5, 19},
    CasoVencimento{"dezembro_vira_o_ano", 10, 12, 19, "10/12/2019", 10, 1, 20},
    CasoVencimento{"dia_zero_vira_um", 0, 7, 5, "01/07/2005", 1, 8, 5},
    CasoVencimento{"janeiro_32_fica_como_montado", 32, 1, 22, "32/01/2022", 32, 2, 22}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(MontaDataVencimentoMensagem, DiaImpossivelEmMesDeTrintaAvisaESegue)
{
    testsupport::ScriptedInteraction roteiro;
    // Day 31 in a 30-day month is lowered silently, but 35 brings up this message. After it the
    // text still holds the day as given and the month still advances.
    roteiro.expect(Icon::None, "KORVANTO", "erro, data errada", Button::Ok);
    int dia = 35, mes = 6, ano = 24;
    MontaDataVencimento(dia, mes, ano);
    EXPECT_EQ(VENCIMENTO_PARCELA(), "35/06/2024");
    EXPECT_EQ(mes, 7);
    EXPECT_EQ(ano, 24);
}

TEST(Percentuais, CalculaEDevolveNoFormatoPadrao)
{
    // The result is the first value times the second over 100: 25 × 10 / 100 = 2,5, without
    // trailing zeros.
    EXPECT_EQ(CalculaPercentual("25", "10"), "2,5");
    EXPECT_EQ(CalculaPercentual("1,15", "50"), "0,575");
    EXPECT_EQ(CalculaPercentual("1.000,00", "7,5"), "75");
    // A text that is no number gives "0,00", distinct from the plain "0" of a computed zero.
    EXPECT_EQ(CalculaPercentual("25", "dez"), "0,00");
    // The first argument is the whole and the second the part: 1 of 4 is 25 percent.
    EXPECT_EQ(PercentualDe("4", "1"), "25");
    EXPECT_EQ(PercentualDe("3", "1"), "33,3333333333333");
    // A whole of zero gives "0" and does not reach the division, which for Decimal would throw.
    EXPECT_EQ(PercentualDe("0", "5"), "0");
    EXPECT_EQ(PercentualDe("10", "0"), "0");
    EXPECT_EQ(PercentualDe("10", "abc"), "0,00");
}

// Pins the platform clock for one scope. The destructor clears it on each way out, including the
// early return of a failed ASSERT, so a pinned time does not leak into later tests.
struct RelogioFixo {
    explicit RelogioFixo(const QDateTime& t) { platform::fixaAgora(t); }
    ~RelogioFixo() { platform::fixaAgora(std::nullopt); }
};

TEST(Aleatorios, NumeroDentroDosLimitesEVariandoComAHora)
{
    QSet<double> vistos;
    for (int ms = 0; ms < 500; ++ms) {
        // The instants are 37 ms apart and span about 18 seconds, enough variety for all six
        // values to turn up below.
        RelogioFixo r(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0).addMSecs(ms * 37)));
        // The upper limit comes first and the lower second; both can be drawn.
        const QVariant n = NumeroAleatorio(6, 1);
        ASSERT_TRUE(n.isValid());
        EXPECT_GE(n.toDouble(), 1);
        EXPECT_LE(n.toDouble(), 6);
        EXPECT_EQ(n.toDouble(), std::floor(n.toDouble()));
        vistos.insert(n.toDouble());
    }
    EXPECT_EQ(vistos.size(), 6);
    RelogioFixo r(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0)));
    EXPECT_LE(NumeroAleatorio(99999999, 0).toDouble(), 99999999);
}

TEST(Aleatorios, GeraRandomCemDigitosQueMudamAPartirDaDecimaPosicao)
{
    const CLCRIPT cript;
    QString a, b;
    {
        // The two blocks release the first clock before the second is set, one millisecond later.
        RelogioFixo r(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0, 1)));
        a = cript.GERARANDOM1();
    }
    {
        RelogioFixo r(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0, 2)));
        b = cript.GERARANDOM1();
    }
    EXPECT_EQ(a.size(), 100);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](QChar c) { return c >= '0' && c <= '9'; }));
    // Index 9 is the tenth character. From there a single millisecond must already change the
    // digits; nothing is required of the nine before it.
    EXPECT_NE(a.mid(9, 3), b.mid(9, 3));
    EXPECT_NE(a.mid(9, 8), b.mid(9, 8));
}

} // namespace
