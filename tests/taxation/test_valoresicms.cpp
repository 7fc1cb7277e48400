/*
 * Runs tables of cases through the ICMS arithmetic, where numbers go in and come out as text with
 * a decimal comma and two places. The plain ICMS value and the normaliser leave out thousands
 * points, while the ST value writes them. Text that is not a number counts as zero instead of
 * raising an error. The remaining tests check in which box Enter leads to saving for a given tax
 * code, and the content and order of the two CFOP suggestion lists.
 */
#include "taxation/valoresicms.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace taxation;

namespace {

// One row of the table. nome becomes the suffix of the test's name, so gtest needs it unique in
// the suite and made of ASCII letters, digits and underscores.
struct CasoIcms {
    const char* nome;
    const char16_t* base;
    const char16_t* aliquota;
    const char16_t* valor;
};
class ValorIcms : public testing::TestWithParam<CasoIcms> {};
TEST_P(ValorIcms, BaseVezesAliquotaSemMilhares)
{
    const CasoIcms& c = GetParam();
    EXPECT_EQ(ValorIcmsProduto(QString::fromUtf16(c.base), QString::fromUtf16(c.aliquota)),
              QString::fromUtf16(c.valor));
}
// 6172,5 x 20 / 100 is 1234,5, written 1234,50 with no point. 0,25 x 10 / 100 is 0,025, and the
// half cent goes up to 0,03. A negative rate gives 0,00 rather than -18,00, and a percent sign
// spoils the whole text, so a base of 100% counts as zero.
INSTANTIATE_TEST_SUITE_P(Casos, ValorIcms, testing::Values(
    CasoIcms{"cem_a_dezoito", u"100", u"18", u"18,00"},
    CasoIcms{"mil_a_doze", u"1000", u"12", u"120,00"},
    CasoIcms{"virgula_e_milhares_na_base", u"1.000,00", u"12,5", u"125,00"},
    CasoIcms{"resultado_1234_5_sem_pontos", u"6172,5", u"20", u"1234,50"},
    CasoIcms{"meio_centavo_arredonda_para_cima", u"0,25", u"10", u"0,03"},
    CasoIcms{"base_texto_colado", u"abc", u"18", u"0,00"},
    CasoIcms{"base_zero", u"0", u"18", u"0,00"},
    CasoIcms{"aliquota_negativa", u"100", u"-18", u"0,00"},
    CasoIcms{"aliquota_vazia", u"100", u"", u"0,00"},
    CasoIcms{"porcentagem_no_texto", u"100%", u"18", u"0,00"}),
    [](const auto& i) { return std::string(i.param.nome); });

// icmsAberto decides whether valorIcms is taken off the ST value; when it is false the amount is
// ignored even if filled in.
struct CasoSt {
    const char* nome;
    const char16_t* baseSt;
    const char16_t* aliquotaSt;
    bool icmsAberto;
    const char16_t* valorIcms;
    const char16_t* valorSt;
};
class ValorSt : public testing::TestWithParam<CasoSt> {};
TEST_P(ValorSt, StMenosIcmsProprioComMilhares)
{
    const CasoSt& c = GetParam();
    EXPECT_EQ(ValorIcmsStProduto(QString::fromUtf16(c.baseSt), QString::fromUtf16(c.aliquotaSt), c.icmsAberto,
                                 QString::fromUtf16(c.valorIcms)),
              QString::fromUtf16(c.valorSt));
}
// 150 at 18 % is 27,00, less 18,00 of own ICMS leaves 9,00. 100 at 10 % is 10,00, and taking off
// 50,00 would give -40,00, so the result stops at 0,00. An unreadable own ICMS takes nothing off.
INSTANTIATE_TEST_SUITE_P(Casos, ValorSt, testing::Values(
    CasoSt{"cst10_abate_o_icms_proprio", u"150", u"18", true, u"18,00", u"9,00"},
    CasoSt{"cst30_icms_fechado_nao_abate", u"150", u"18", false, u"18,00", u"27,00"},
    CasoSt{"abaixo_de_zero_fica_zero", u"100", u"10", true, u"50,00", u"0,00"},
    CasoSt{"icms_proprio_texto_nao_abate", u"150", u"18", true, u"x", u"27,00"},
    CasoSt{"resultado_1234_5_com_pontos", u"6172,5", u"20", true, u"0", u"1.234,50"},
    CasoSt{"base_st_texto", u"abc", u"18", true, u"0", u"0,00"},
    CasoSt{"conferencia_mil_e_quinhentos", u"1500,00", u"18", true, u"180,00", u"90,00"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(NormalizaNumeroIcms, DuasCasasSemMilharesOuZero)
{
    // Halves round away from zero on both sides, and a negative number keeps its sign here, unlike
    // in the two calculations above. A point is dropped as a thousands mark even when three digits
    // do not follow it, so 12.5 reads as 125.
    const std::pair<const char16_t*, const char16_t*> casos[] = {
        {u"1234,5", u"1234,50"}, {u"1.234,5", u"1234,50"}, {u"18", u"18,00"}, {u"0,125", u"0,13"},
        {u"-0,125", u"-0,13"},   {u"abc", u"0,00"},        {u"", u"0,00"},    {u"%", u"0,00"},
        {u"12.5", u"125,00"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(NormalizaNumeroIcms(QString::fromUtf16(texto)), QString::fromUtf16(esperado))
            << QString::fromUtf16(texto).toStdString();
}

TEST(EnterVaiParaSalvar, UltimaCaixaDeCadaCodigo)
{
    struct Caso {
        CaixaEnterIcms caixa;
        const char16_t* cst;
        bool salvar;
    };
    // An empty code and a text without a code differ: in the Cst box the first goes to save and
    // the second does not. Code 20 ends at ValorIcms, whereas 10 still has ST boxes to fill and
    // ends at ValorSt.
    const Caso casos[] = {
        {CaixaEnterIcms::Cst, u"", true},
        {CaixaEnterIcms::Cst, u"102 - Tributada sem permissão de crédito", true},
        {CaixaEnterIcms::Cst, u"400 - Não tributada", true},
        {CaixaEnterIcms::Cst, u"00 - Tributada integralmente", false},
        {CaixaEnterIcms::Cst, u"sem codigo", false},
        {CaixaEnterIcms::ValorIcms, u"20 - Com redução da base de cálculo", true},
        {CaixaEnterIcms::ValorIcms, u"51 - Diferimento", true},
        {CaixaEnterIcms::ValorIcms, u"10 - Tributada com cobrança do ICMS por ST", false},
        {CaixaEnterIcms::ValorIcms, u"0 - Tributada integralmente", false},
        {CaixaEnterIcms::ValorSt, u"10 - Tributada com cobrança do ICMS por ST", true},
        {CaixaEnterIcms::ValorSt, u"900 - Outros", true},
        {CaixaEnterIcms::ValorSt, u"00 - Tributada integralmente", false},
        {CaixaEnterIcms::StRetido, u"60 - ICMS cobrado anteriormente por ST", true},
        {CaixaEnterIcms::StRetido, u"500 - ICMS cobrado anteriormente", true},
        {CaixaEnterIcms::StRetido, u"", false},
        {CaixaEnterIcms::Credito, u"101 - Tributada com permissão de crédito", true},
        {CaixaEnterIcms::Credito, u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EnterVaiParaSalvar(c.caixa, QString::fromUtf16(c.cst)), c.salvar)
            << int(c.caixa) << " " << QString::fromUtf16(c.cst).toStdString();
}

// The suggestion lists hold every code of the current official CFOP table in
// groups 1 and 5 up to 5.949, and in groups 2 and 6 up to 6.949, group
// headings included: 132 + 152 and 123 + 147 codes.
TEST(ListasCfop, CodigosDaTabelaOficialComCabecalhosAteX949)
{
    const QStringList& dentro = ListaCfopDentroUf();
    const QStringList& fora = ListaCfopForaUf();
    EXPECT_EQ(dentro.size(), 284);
    EXPECT_EQ(fora.size(), 270);
    // Fatal, because the lines below read index 1 and size() - 2, which a shorter list does not
    // have.
    ASSERT_GE(dentro.size(), 2);
    ASSERT_GE(fora.size(), 2);
    EXPECT_EQ(dentro.first(), "1.000");
    EXPECT_EQ(dentro[1], "1.100");
    EXPECT_EQ(dentro[dentro.size() - 2], "5.938");
    EXPECT_EQ(dentro.last(), "5.949");
    EXPECT_EQ(fora.first(), "2.000");
    EXPECT_EQ(fora[1], "2.100");
    EXPECT_EQ(fora[fora.size() - 2], "6.938");
    EXPECT_EQ(fora.last(), "6.949");
    // Headings, codes of the official table that the 535-code register table
    // lacks, and the last codes of groups 1 and 2.
    for (const char* c : {"1.150", "1.650", "1.900", "1.128", "1.954", "5.000", "5.100", "5.102", "5.650", "5.900",
                          "5.126", "5.938"})
        EXPECT_TRUE(dentro.contains(QString::fromLatin1(c))) << c;
    for (const char* c : {"2.150", "2.952", "2.102", "6.000", "6.102", "6.900", "6.938"})
        EXPECT_TRUE(fora.contains(QString::fromLatin1(c))) << c;
    // Not offered: beyond x.949 of the second group, other groups, and codes of
    // the register table that the official table no longer has (x.400 subgroup).
    for (const char* c : {"5.950", "5.953", "2.102", "6.102", "3.101", "7.101", "1.401", "5.405"})
        EXPECT_FALSE(dentro.contains(QString::fromLatin1(c))) << c;
    for (const char* c : {"6.950", "1.102", "5.102", "3.101", "7.101", "2.401", "6.403"})
        EXPECT_FALSE(fora.contains(QString::fromLatin1(c))) << c;
    // The fixed width of one digit, a point and three digits makes plain text comparison agree
    // with numeric order.
    const QRegularExpression forma(QStringLiteral("^[0-9]\\.[0-9]{3}$"));
    QString anterior;
    for (const QStringList* l : {&dentro, &fora}) {
        // Reset for each list, because 2.000 would otherwise be compared with the 5.949 that ends
        // the first one. Empty text sorts before any code, so the first entry passes.
        anterior.clear();
        for (const QString& c : *l) {
            EXPECT_TRUE(forma.match(c).hasMatch()) << c.toStdString();
            EXPECT_LT(anterior, c) << "ascending, no repeats";
            anterior = c;
        }
    }
}

} // namespace
