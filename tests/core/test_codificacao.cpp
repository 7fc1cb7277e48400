#include "core/codificacao.h"
#include "core/cp1252.h"

#include "support/impressao.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// UTF-8 text as it looks once read one byte per character as Windows-1252.
QString lidoComoWindows1252(const QString& texto) { return deCp1252(texto.toUtf8()); }

struct CasoUtf8 { const char* nome; const char16_t* entrada; const char16_t* saida; };

class DecodificaUtf8Teste : public testing::TestWithParam<CasoUtf8> {};

TEST_P(DecodificaUtf8Teste, DecodificaSoQuandoHaMarcador)
{
    EXPECT_EQ(DecodificaUtf8(QString::fromUtf16(GetParam().entrada)), QString::fromUtf16(GetParam().saida));
}

INSTANTIATE_TEST_SUITE_P(Casos, DecodificaUtf8Teste, testing::Values(
    CasoUtf8{"cidade", u"SÃ£o JosÃ©", u"São José"},
    CasoUtf8{"sem_marcador_fica_igual", u"São José", u"São José"},
    CasoUtf8{"sem_marcador_nem_o_par_solto", u"Ãx", u"Ãx"},
    CasoUtf8{"par_invalido_com_marcador", u"JosÃ© Ãx", u"José ¿x"},
    CasoUtf8{"euro_de_tres_bytes", u"Ã© â‚¬", u"é ¿"},
    CasoUtf8{"grau", u"25Â°C", u"25°C"},
    CasoUtf8{"marcador_sem_distinguir_caixa", u"Sã£o", u"S¿o"},   // "ã£" is a marker ignoring case; ã (227) leads no pair
    CasoUtf8{"continuacao_solta", u"Ã© \u00A9", u"é ¿"},
    CasoUtf8{"letra_alem_do_latin1", u"Ã© Å¡", u"é š"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DecodificaUtf8Ida, TextoPortuguesVoltaInteiro)
{
    const QString original = QStringLiteral(u"Ação, coração, órgão, pé, água, Ônibus, ÇÃO, nº 5, 10°");
    EXPECT_EQ(DecodificaUtf8(lidoComoWindows1252(original)), original);
    EXPECT_EQ(DecodificaUtf8(original), original);   // plain Portuguese carries no marker
    EXPECT_EQ(DecodificaUtf8(""), "");
}

TEST(Hexadecimal, IdaEVolta)
{
    EXPECT_EQ(TextoParaHex("AB"), "4142");
    EXPECT_EQ(TextoParaHex("A\r\nB"), "410D0A42");
    EXPECT_EQ(TextoParaHex(QString(QChar(10))), "0A");
    EXPECT_EQ(TextoParaHex(u"é€"_qs), "E980");
    EXPECT_EQ(TextoParaHex(""), "");
    EXPECT_EQ(HexParaTexto("41420D0A"), "AB\r\n");
    EXPECT_EQ(HexParaTexto("e980"), u"é€"_qs);
    EXPECT_EQ(HexParaTexto("414"), "A" + QString(QChar(4)));   // a last single digit read alone
    EXPECT_EQ(HexParaTexto("41ZZ42"), "A" + QString(QChar(0)) + "B");
    EXPECT_EQ(HexParaTexto(""), "");
    const QString tudo = deCp1252([] { QByteArray b; for (int i = 1; i < 256; ++i) b += char(i); return b; }());
    EXPECT_EQ(HexParaTexto(TextoParaHex(tudo)), tudo);
}

} // namespace
