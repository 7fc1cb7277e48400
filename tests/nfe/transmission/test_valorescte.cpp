/*
 * Checks the functions that turn typed values into the text sections of a CT-e, each a "[name]"
 * line followed by key=value lines ending in CRLF. The first tests cover the number forms on their
 * own; the later ones call one section builder at a time and compare its whole text, or single
 * keys picked out with Valor. The builders return the text together with a list of messages, so a
 * bad value can be reported while its section is still written. The tests share no state and can
 * run in any order.
 */
#include "ctefixture.h"

#include "nfe/transmission/modulocte.h"

#include <gtest/gtest.h>

using namespace nfe::transmission;
using ctefixture::Valor;

namespace {

// One input with its expected result in five forms. M2 and M4 use a decimal point and no thousands
// separator; S2 and S3 use the screen form with points for thousands and a comma; m2Positivo is
// M2, but empty unless the value is above zero.
struct CasoForma {
    const char* nome;
    const char16_t* valor;
    const char* m2;
    const char* m4;
    const char16_t* s2;
    const char16_t* s3;
    const char* m2Positivo;
};

// gtest finds this by argument type and prints the case name in failures instead of the bytes of
// the struct.
void PrintTo(const CasoForma& c, std::ostream* os) { *os << c.nome; }

class Formas : public testing::TestWithParam<CasoForma> {};

TEST_P(Formas, DoValorEmFormaDeTela)
{
    const CasoForma& c = GetParam();
    // A nullptr becomes a null QString, so null and empty text are separate cases.
    const QString valor = c.valor ? QString::fromUtf16(c.valor) : QString();
    EXPECT_EQ(FormaM2(valor), QLatin1String(c.m2));
    EXPECT_EQ(FormaM4(valor), QLatin1String(c.m4));
    EXPECT_EQ(FormaS2(valor), QString::fromUtf16(c.s2));
    EXPECT_EQ(FormaS3(valor), QString::fromUtf16(c.s3));
    EXPECT_EQ(FormaM2Positivo(valor), QLatin1String(c.m2Positivo));
}

// Input is read in the screen form: 1.500,00 loses its point and the comma marks the decimals.
// Halves round away from zero, so 0,005 gives 0.01 and -12,345 gives -12.35. Outer blanks are
// ignored. Text that is no number, such as a second comma or an inner line break, counts as zero.
// The lambda builds the test names, for which gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Valores, Formas, testing::Values(
    CasoForma{"exemplo", u"1234,5", "1234.50", "1234.5000", u"1.234,50", u"1.234,500", "1234.50"},
    CasoForma{"com_milhares", u"1.500,00", "1500.00", "1500.0000", u"1.500,00", u"1.500,000", "1500.00"},
    CasoForma{"inteiro", u"1500", "1500.00", "1500.0000", u"1.500,00", u"1.500,000", "1500.00"},
    CasoForma{"arredonda_metade_para_cima", u"0,005", "0.01", "0.0050", u"0,01", u"0,005", "0.01"},
    CasoForma{"milhoes", u"1.234.567,891", "1234567.89", "1234567.8910", u"1.234.567,89", u"1.234.567,891",
              "1234567.89"},
    CasoForma{"negativo", u"-12,345", "-12.35", "-12.3450", u"-12,35", u"-12,345", ""},
    CasoForma{"zero", u"0", "0.00", "0.0000", u"0,00", u"0,000", ""},
    CasoForma{"nao_numerico", u"doze", "0.00", "0.0000", u"0,00", u"0,000", ""},
    CasoForma{"vazio", u"", "0.00", "0.0000", u"0,00", u"0,000", ""},
    CasoForma{"nulo", nullptr, "0.00", "0.0000", u"0,00", u"0,000", ""},
    CasoForma{"com_brancos", u" 2,5 ", "2.50", "2.5000", u"2,50", u"2,500", "2.50"},
    CasoForma{"duas_virgulas", u"1,2,3", "0.00", "0.0000", u"0,00", u"0,000", ""},
    CasoForma{"com_quebra", u"1\r\n2", "0.00", "0.0000", u"0,00", u"0,000", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Valores, PrestacaoEComponentes)
{
    EXPECT_EQ(vPrestCTe(QStringLiteral("1.500,00"), QStringLiteral("1500")).texto,
              QStringLiteral("[vPrest]\r\nvTPrest=1500.00\r\nvRec=1500.00\r\n"));
    // The name is cut to 15 characters, which ends it at "FRETE PESO E DE". The point in 1.200
    // separates thousands, so the value is 1200.00 and not 1.20.
    EXPECT_EQ(CompCTe(1, QStringLiteral("FRETE PESO E DESPACHO"), QStringLiteral("1.200")).texto,
              QStringLiteral("[Comp001]\r\nxNome=FRETE PESO E DE\r\nvComp=1200.00\r\n"));
    // The section number is padded to three digits, and a longer one is kept whole rather than
    // cut.
    EXPECT_TRUE(CompCTe(12, QString(), QString()).texto.startsWith(QStringLiteral("[Comp012]\r\n")));
    EXPECT_TRUE(CompCTe(1000, QString(), QString()).texto.startsWith(QStringLiteral("[Comp1000]\r\n")));
}

TEST(Icms, SeteSecoesComSuasLinhasFixas)
{
    EXPECT_EQ(ICMS00CTe(QStringLiteral("1.000"), QStringLiteral("12"), QStringLiteral("120")).texto,
              QStringLiteral("[ICMS00]\r\nCST=00\r\nvBC=1000.00\r\npICMS=12.00\r\nvICMS=120.00\r\n"));
    EXPECT_EQ(ICMS20CTe(QStringLiteral("33,33"), QStringLiteral("1.000"), QStringLiteral("12"),
                        QStringLiteral("80"))
                  .texto,
              QStringLiteral("[ICMS20]\r\nCST=20\r\npRedBC=33.33\r\nvBC=1000.00\r\npICMS=12.00\r\nvICMS=80.00\r\n"));
    EXPECT_EQ(ICMS45CTe(QStringLiteral("41")).texto, QStringLiteral("[ICMS45]\r\nCST=41\r\n"));
    // A credit of 0 leaves vCred empty, but the line itself stays. The other amounts are always
    // written as numbers, as the next check shows the contrast with 3,5.
    EXPECT_EQ(ICMS60CTe(QStringLiteral("100"), QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("0")).texto,
              QStringLiteral("[ICMS60]\r\nCST=60\r\nvBCSTRet=100.00\r\npICMSSTRet=12.00\r\nvICMSSTRet=12.00\r\n"
                             "vCred=\r\n"));
    EXPECT_EQ(Valor(ICMS60CTe({}, {}, {}, QStringLiteral("3,5")).texto, "vCred"), QStringLiteral("3.50"));
    // The reduction and the credit follow the rule for positive values: 0 and a null text both
    // leave the key empty.
    EXPECT_EQ(ICMS90CTe(QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("7"), QStringLiteral("35"),
                        QString())
                  .texto,
              QStringLiteral("[ICMS90]\r\nCST=90\r\npRedBC=\r\nvBC=500.00\r\npICMS=7.00\r\nvICMS=35.00\r\nvCred=\r\n"));
    EXPECT_EQ(Valor(ICMS90CTe(QStringLiteral("10"), {}, {}, {}, QStringLiteral("1,255")).texto, "pRedBC"),
              QStringLiteral("10.00"));
    EXPECT_EQ(Valor(ICMS90CTe(QStringLiteral("10"), {}, {}, {}, QStringLiteral("1,255")).texto, "vCred"),
              QStringLiteral("1.26"));
    // A negative reduction is left empty like a zero. The CST is 90 although the section has a
    // name of its own.
    EXPECT_EQ(ICMSOutraUFCTe(QStringLiteral("-1"), QStringLiteral("200"), QStringLiteral("12"),
                             QStringLiteral("24"))
                  .texto,
              QStringLiteral("[ICMSOutraUF]\r\nCST=90\r\npRedBCOutraUF=\r\nvBCOutraUF=200.00\r\n"
                             "pICMSOutraUF=12.00\r\nvICMSOutraUF=24.00\r\n"));
    // Text that is no number leaves vTotTrib empty instead of 0.00, and indSN is 1 without being
    // passed in.
    EXPECT_EQ(ICMSSNCTe(QStringLiteral("abc"), QStringLiteral("Simples Nacional")).texto,
              QStringLiteral("[ICMSSN]\r\nindSN=1\r\nvTotTrib=\r\ninfAdFisco=Simples Nacional\r\n"));
    EXPECT_EQ(Valor(ICMSSNCTe(QStringLiteral("12,3"), QString(3000, QLatin1Char('f'))).texto, "infAdFisco").size(),
              2000);
}

TEST(Carga, CargaQuantidadeESeguro)
{
    // Overlong texts are cut, not refused: proPred at 60 characters, xOutCat at 30.
    EXPECT_EQ(infCargaCTe(QStringLiteral("25.430,9"), QString(70, QLatin1Char('p')), QString(40, QLatin1Char('o')))
                  .texto,
              QStringLiteral("[infCarga]\r\nvCarga=25430.90\r\nproPred=") + QString(60, QLatin1Char('p'))
                  + QStringLiteral("\r\nxOutCat=") + QString(30, QLatin1Char('o')) + QStringLiteral("\r\n"));
    // The unit code is padded to two digits, and the quantity has four decimals where amounts of
    // money have two.
    EXPECT_EQ(infQCTe(1, 1, QStringLiteral("PESO BRUTO"), QStringLiteral("2,26")).texto,
              QStringLiteral("[infQ001]\r\ncUnid=01\r\ntpMed=PESO BRUTO\r\nqCarga=2.2600\r\n"));
    EXPECT_EQ(Valor(infQCTe(2, 3, QString(30, QLatin1Char('m')), QString()).texto, "tpMed").size(), 20);
    EXPECT_EQ(Valor(infQCTe(2, 3, {}, {}).texto, "cUnid"), QStringLiteral("03"));
    EXPECT_EQ(infSegCTe(1, 4, QString(40, QLatin1Char('s')), QString(25, QLatin1Char('1')),
                        QString(25, QLatin1Char('2')), QStringLiteral("10.000"))
                  .texto,
              QStringLiteral("[infSeg001]\r\nrespSeg=4\r\nxSeg=") + QString(30, QLatin1Char('s'))
                  + QStringLiteral("\r\nnApol=") + QString(20, QLatin1Char('1')) + QStringLiteral("\r\nnAver=")
                  + QString(20, QLatin1Char('2')) + QStringLiteral("\r\nvCarga=10000.00\r\n"));
}

TEST(DocumentosTransportados, ChaveDaNFe)
{
    // Blanks are taken out before the key is checked. The last digit is the modulo 11 check digit:
    // weights 2 to 9 from the right over the first 43 digits sum to 261, the remainder is 8, and
    // 11 - 8 = 3. The date changes from year-first to day/month/year.
    const SecaoCTe comBrancos = infNFeCTe(1, QStringLiteral(" 3520 0112 2233 3000 1815 5001 0000 0001 2100 0000 0003 "),
                                          QStringLiteral("12.345"), QStringLiteral("2026-03-06"));
    EXPECT_EQ(comBrancos.texto, QStringLiteral("[infNFe001]\r\nchave=35200112223330001815500100000001210000000003"
                                               "\r\nPIN=12345\r\ndPrev=06/03/2026\r\n"));
    EXPECT_TRUE(comBrancos.mensagens.isEmpty());

    // A 4 in place of the check digit 3 gives a message, yet the section is written with the key
    // as typed. The unreadable date leaves dPrev present but empty.
    const SecaoCTe digitoErrado =
        infNFeCTe(2, QStringLiteral("35200112223330001815500100000001210000000004"), QString(), QStringLiteral("x"));
    EXPECT_EQ(digitoErrado.mensagens, QStringList{QStringLiteral("INFORMAÇÕES/NFE - CHAVE INVÁLIDA")});
    EXPECT_EQ(Valor(digitoErrado.texto, "chave"), QStringLiteral("35200112223330001815500100000001210000000004"));
    EXPECT_TRUE(ctefixture::TemChave(digitoErrado.texto, "dPrev"));
    EXPECT_EQ(Valor(digitoErrado.texto, "dPrev"), QString(""));

    // A 45th digit makes it no key, even when the first 44 check.
    EXPECT_EQ(infNFeCTe(3, QStringLiteral("352001122233300018155001000000012100000000031"), {}, {}).mensagens,
              QStringList{QStringLiteral("INFORMAÇÕES/NFE - CHAVE INVÁLIDA")});
    EXPECT_EQ(infNFeCTe(3, QString(), {}, {}).mensagens,
              QStringList{QStringLiteral("INFORMAÇÕES/NFE - CHAVE INVÁLIDA")});
}

TEST(DocumentosTransportados, NotaDePapel)
{
    InfNFCTe nf;
    nf.serie = QStringLiteral("001");
    nf.nDoc = QStringLiteral("012");
    nf.dEmi = QStringLiteral("01/03/2026");
    nf.nCFOP = QStringLiteral("5102");
    nf.mod = QStringLiteral("01");
    nf.nRoma = QStringLiteral("R1");
    nf.nPed = QStringLiteral("P9");
    nf.dPrev = QStringLiteral("06/03/2026");
    nf.vBC = QStringLiteral("1000");
    nf.vICMS = QStringLiteral("120");
    nf.vBCST = QString();
    nf.vST = QStringLiteral("abc");
    nf.nPeso = QStringLiteral("12,3456");
    nf.pin = QStringLiteral("007");
    nf.vProd = QStringLiteral("1.234,5");
    nf.vNF = QStringLiteral("1.234,5");
    // Amounts here are in screen form, 1.234,50 and not 1234.50, and a null or unreadable one
    // gives 0,00. The weight is rounded to three decimals, 12,3456 to 12,346. Series and number
    // lose their leading zeros, while mod and PIN keep theirs.
    EXPECT_EQ(infNFCTe(1, nf).texto,
              QStringLiteral("[infNF001]\r\nnRoma=R1\r\nnPed=P9\r\nmod=01\r\nserie=1\r\nnDoc=12\r\n"
                             "dEmi=01/03/2026\r\nvBC=1.000,00\r\nvICMS=120,00\r\nvBCST=0,00\r\nvST=0,00\r\n"
                             "VProd=1.234,50\r\nvNF=1.234,50\r\nnCFOP=5102\r\nnPeso=12,346\r\nPIN=007\r\n"
                             "dPrev=06/03/2026\r\n"));
}

struct CasoInteiro {
    const char* nome;
    const char16_t* texto;
    const char* escrito;
};

void PrintTo(const CasoInteiro& c, std::ostream* os) { *os << c.nome; }

class SerieENumeroDaNota : public testing::TestWithParam<CasoInteiro> {};

TEST_P(SerieENumeroDaNota, NumeroInteiroSemZerosOuVazio)
{
    InfNFCTe nf;
    // The same text goes into both fields, since one rule has to hold for the two.
    nf.serie = nf.nDoc = GetParam().texto ? QString::fromUtf16(GetParam().texto) : QString();
    const QString t = infNFCTe(1, nf).texto;
    EXPECT_EQ(Valor(t, "serie"), QLatin1String(GetParam().escrito));
    EXPECT_EQ(Valor(t, "nDoc"), QLatin1String(GetParam().escrito));
}

// The sign is dropped, 000 keeps one zero, and text that is no whole number gives an empty value.
// In the last case this also keeps "[x]" from starting a section of its own.
INSTANTIATE_TEST_SUITE_P(Textos, SerieENumeroDaNota, testing::Values(
    CasoInteiro{"zeros_a_esquerda", u"001", "1"},
    CasoInteiro{"negativo_absoluto", u"-12", "12"},
    CasoInteiro{"zero", u"000", "0"},
    CasoInteiro{"com_brancos", u" 7 ", "7"},
    CasoInteiro{"grande", u"999999999", "999999999"},
    CasoInteiro{"vazio", u"", ""},
    CasoInteiro{"nulo", nullptr, ""},
    CasoInteiro{"letras", u"A1", ""},
    CasoInteiro{"quebra_de_linha", u"1\r\n[x]", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DocumentosTransportados, OutrosComoPassados)
{
    InfOutrosCTe o;
    o.tpDoc = QStringLiteral("99");
    o.descOutros = QStringLiteral("DECLARAÇÃO");
    o.nDoc = QStringLiteral("0001");
    o.dEmi = QStringLiteral("qualquer");
    o.vDocFisc = QStringLiteral("1.234,5");
    o.dPrev = QString();
    // Nothing is converted here, unlike in infNF: the number keeps its zeros, the amount its
    // single decimal, and a date that is none is written as it came. The null date leaves an empty
    // key.
    EXPECT_EQ(infOutrosCTe(7, o).texto,
              QStringLiteral("[infOutros007]\r\ntpDoc=99\r\ndescOutros=DECLARAÇÃO\r\nnDoc=0001\r\ndEmi=qualquer\r\n"
                             "vDocFisc=1.234,5\r\ndPrev=\r\n"));
}

TEST(Unidades, BrancoAntesDoIgualEQuantidadeRateada)
{
    // These keys end in a blank before the equals sign, except qtdRat. That key has two decimals
    // for a transport unit but a plain 1 for a cargo unit.
    EXPECT_EQ(infUnidTranspCTe(1, 1, QStringLiteral("ABC1D23"), QStringLiteral("1")).texto,
              QStringLiteral("[infUnidTransp001]\r\ntpUnidTransp =1\r\nidUnidTransp =ABC1D23\r\nqtdRat=1,00\r\n"));
    EXPECT_EQ(infUnidCargaCTe(1, 2, QStringLiteral("CONT-01"), QStringLiteral("1")).texto,
              QStringLiteral("[infUnidCarga001]\r\ntpUnidCarga =2\r\nidUnidCarga =CONT-01\r\nqtdRat=1\r\n"));
    EXPECT_EQ(lacUnidTranspCTe(2, QStringLiteral("L-77")).texto, QStringLiteral("[lacUnidTransp002]\r\nnLacre =L-77\r\n"));
    EXPECT_EQ(lacUnidCargaCTe(3, QStringLiteral("L-78")).texto, QStringLiteral("[lacUnidCarga003]\r\nnLacre =L-78\r\n"));
    EXPECT_EQ(Valor(infUnidTranspCTe(1, 1, {}, QStringLiteral("x")).texto, "qtdRat"), QStringLiteral("0,00"));
}

TEST(Rodoviario, SecaoRodo)
{
    // The time of day is dropped from the date.
    EXPECT_EQ(RodoCTe(QStringLiteral("12345678"), QStringLiteral("2026-03-06 10:00:00"), 1, QStringLiteral("C1")).texto,
              QStringLiteral("[Rodo]\r\nRNTRC=12345678\r\ndPrev=06/03/2026\r\nlota=1\r\nCIOT=C1\r\n"));
    EXPECT_EQ(RodoCTe({}, QStringLiteral("nunca"), 0, {}).texto,
              QStringLiteral("[Rodo]\r\nRNTRC=\r\ndPrev=\r\nlota=0\r\nCIOT=\r\n"));
}

TEST(EntradaRuimValores, MontantesEnormesOuEstranhosNaoQuebram)
{
    // At 10,000 digits only the shape is checked: two decimals and no comma.
    const QString enorme = QString(10000, QLatin1Char('9'));
    const QString m2 = FormaM2(enorme);
    EXPECT_TRUE(m2.endsWith(QStringLiteral(".00")));
    EXPECT_FALSE(m2.contains(QLatin1Char(',')));
    // 1e5, NaN, inf and 0x10 are numbers to the C library's strtod, but here they have to count as
    // zero like any other text.
    for (const QString& estranho : {QStringLiteral("1e5"), QStringLiteral("NaN"), QStringLiteral("inf"),
                                    QStringLiteral("0x10"), QStringLiteral("1.2.3,4,5"), QStringLiteral("=1"),
                                    QStringLiteral("[1]"), QString(10000, QLatin1Char('x'))}) {
        EXPECT_EQ(FormaM2(estranho), QStringLiteral("0.00")) << estranho.left(20).toStdString();
        EXPECT_EQ(FormaS2(estranho), QStringLiteral("0,00")) << estranho.left(20).toStdString();
        EXPECT_EQ(FormaM2Positivo(estranho), QString()) << estranho.left(20).toStdString();
    }
    // Line breaks inside values must not add lines to the section. CR and LF each become a blank,
    // which gives the two blanks in "a  lota=1", so no key lota and no second section appear. The
    // broken amount counts as zero.
    const SecaoCTe s = infCargaCTe(QStringLiteral("1\r\n[Rodo]"), QStringLiteral("a\r\nlota=1"), QStringLiteral("b\n["));
    ctefixture::ConfereLinhas(s.texto);
    EXPECT_EQ(ctefixture::ContaSecoes(s.texto), 1);
    EXPECT_EQ(Valor(s.texto, "vCarga"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(s.texto, "proPred"), QStringLiteral("a  lota=1"));
    EXPECT_FALSE(ctefixture::TemChave(s.texto, "lota"));
}

} // namespace
