/*
 * Checks how a value and a format string become printed text in Brazilian style, with a point for
 * thousands and a comma for decimals. A table of cases drives aplica() over numbers, dates and
 * text masks. Separate tests cover format strings that are refused and quantiaDe(), which turns a
 * value into an exact decimal or into nothing.
 */
#include "reports/engine/formato.h"

#include "core/erros.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using reports::Formato;
using reports::quantiaDe;

namespace {

// nome becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct CasoFormato {
    const char* nome;
    QVariant valor;
    const char* formato;
    const char16_t* esperado;
};

class FormatoAplica : public testing::TestWithParam<CasoFormato> {};

TEST_P(FormatoAplica, ImprimeComoEsperado)
{
    const CasoFormato& c = GetParam();
    EXPECT_EQ(Formato(QString::fromUtf8(c.formato)).aplica(c.valor), QString::fromUtf16(c.esperado));
}

// Halves round away from zero on the decimal value: 2.675 is stored in binary slightly below that,
// yet must print 2,68. In dates, mm means minutes after hh and months elsewhere. A mask fills its
// @ from the right: 8471 in the eight places of @@.@@.@@.@.@ leaves four blanks in front, while
// ten digits put the two spare ones before the first group. Text that is neither number nor date
// comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Casos, FormatoAplica, testing::Values(
    CasoFormato{"double_milhar", 1234.5, "#,##0.00", u"1.234,50"},
    CasoFormato{"texto_ponto_tres_casas", QString("1234.5"), "#,##0.000", u"1.234,500"},
    CasoFormato{"texto_ja_brasileiro", QString("1.234,50"), "#,##0.00", u"1.234,50"},
    CasoFormato{"negativo_arredonda_para_longe", -1234.565, "#,##0.00", u"-1.234,57"},
    CasoFormato{"double_2675_meio_para_cima", 2.675, "#,##0.00", u"2,68"},
    CasoFormato{"negativo_que_vira_zero_sem_sinal", -0.004, "#,##0.00", u"0,00"},
    CasoFormato{"meio_sem_casas", 0.5, "#,##0", u"1"},
    CasoFormato{"menos_meio_sem_casas", -0.5, "#,##0", u"-1"},
    CasoFormato{"zeros_a_esquerda", 52019, "000000000", u"000052019"},
    CasoFormato{"sem_milhar", 1234567.891, "0.00", u"1234567,89"},
    CasoFormato{"grande_sem_perda", QString("123456789012345.67"), "#,##0.00", u"123.456.789.012.345,67"},
    CasoFormato{"texto_nao_numerico_fica", QString("abc"), "#,##0.00", u"abc"},
    CasoFormato{"nulo_vazio", QVariant(), "#,##0.00", u""},
    CasoFormato{"percentual", 0.125, "0.00%", u"12,50%"},
    CasoFormato{"secao_negativa", -5, "#,##0.00;(#,##0.00)", u"(5,00)"},
    CasoFormato{"prefixo_tres_casas", 150, "R$ #,##0.000", u"R$ 150,000"},
    CasoFormato{"casas_opcionais", 2.5, "#,##0.##", u"2,5"},
    CasoFormato{"data_qdate", QDate(2024, 5, 3), "dd/mm/yyyy", u"03/05/2024"},
    CasoFormato{"data_texto_sql_maiusculas", QString("2024-05-03"), "DD/MM/YYYY", u"03/05/2024"},
    CasoFormato{"data_hora", QString("2024-05-03 10:30:15"), "dd/mm/yyyy hh:mm:ss", u"03/05/2024 10:30:15"},
    CasoFormato{"minutos_junto_da_hora", QDateTime(QDate(2024, 5, 3), QTime(10, 7)), "hh:mm", u"10:07"},
    CasoFormato{"mes_e_ano", QString("2024-05-03"), "mm/yyyy", u"05/2024"},
    CasoFormato{"ano_curto", QDate(2024, 5, 3), "dd/mm/yy", u"03/05/24"},
    CasoFormato{"data_zero_vazia", QString("0000-00-00"), "dd/mm/yyyy", u""},
    CasoFormato{"nao_data_fica", QString("sem data"), "dd/mm/yyyy", u"sem data"},
    CasoFormato{"sem_formato_data", QDate(2024, 5, 3), "", u"03/05/2024"},
    CasoFormato{"mascara_de_texto_cheia", QString("84713012"), "@@.@@.@@.@.@", u"84.71.30.1.2"},
    CasoFormato{"mascara_de_texto_curta_branco_a_esquerda", QString("8471"), "@@.@@.@@.@.@", u"  .  .84.7.1"},
    CasoFormato{"mascara_de_texto_longa_sobra_na_frente", QString("8471301299"), "@@.@@.@@.@.@", u"8471.30.12.9.9"},
    CasoFormato{"mascara_de_texto_vazia", QString(""), "@@.@@", u"  .  "}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Formato, FormatoDesconhecidoOuComTresSecoesRecusado)
{
    for (const char* f : {"abc", "#,##0.00;0;0", "x.y", "#,##0.0000000"})
        EXPECT_THROW(Formato(QString::fromUtf8(f)), core::Erro) << f;
}

TEST(Quantia, SomaDeDecimaisBinariosFicaExata)
{
    core::Decimal soma;
    // Ten times 0.1 added as doubles gives 0.9999999999999999; converting each to a decimal first
    // makes the sum exactly 1.
    for (int i = 0; i < 10; ++i)
        soma += *quantiaDe(0.1);
    EXPECT_TRUE(soma == core::Decimal(1));
    EXPECT_EQ(Formato(QStringLiteral("#,##0.00")).aplica(soma), QStringLiteral("1,00"));
    EXPECT_TRUE(*quantiaDe(QVariant::fromValue(*core::Decimal::leSql(u"1234.5"))) == *quantiaDe(QString("1.234,5")));
    EXPECT_TRUE(*quantiaDe(QString("1.005")) == *core::Decimal::leSql(u"1.005"));   // one point: the SQL form
    // Null, a boolean, a second comma and trailing letters give no amount, so a caller has to test
    // the result before dereferencing it.
    for (const QVariant& v : {QVariant(), QVariant(true), QVariant(QString("1,2,3")), QVariant(QString("12a"))})
        EXPECT_FALSE(quantiaDe(v)) << v.toString().toStdString();
}

} // namespace
