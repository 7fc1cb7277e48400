/*
 * Pins the fixed tax lists offered by the program: their sizes, order, blank entries and exact
 * wording. It also covers the helpers that take the code out of a list text, label a PIS/COFINS
 * kind with its CST codes and choose the IPI list by direction. Positions matter as much as texts
 * here, so an entry inserted in the middle of a list breaks the index checks after it.
 */
#include "taxation/catalogos.h"

#include <gtest/gtest.h>

using namespace taxation;

namespace {

// Converts to std::string so that a failed comparison prints readable text.
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

TEST(Catalogos, ListaIcmsTemOs21CodigosNaOrdemComOsTextosGravados)
{
    const QStringList& l = ListaCstIcms();
    // An assertion that stops the test, since the indexes used below need the full list.
    ASSERT_EQ(l.size(), 21);
    EXPECT_EQ(s(l.first()), "00 - Tributada integralmente");
    // Compared letter by letter, including "caálculo" here and "po ST" in the next two, so a
    // change of spelling in the list shows up as a failure.
    EXPECT_EQ(l[9], QString::fromUtf16(u"70 - Com redução da base de caálculo e cobrança do ICMS por ST"));
    EXPECT_EQ(l[14], QString::fromUtf16(u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST"));
    EXPECT_EQ(l[15], QString::fromUtf16(u"202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST"));
    EXPECT_EQ(l[16], QString::fromUtf16(u"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST"));
    EXPECT_EQ(s(l.last()), "900 - Outros");
    QStringList codigos;
    for (const QString& t : l)
        codigos.append(CodigoDaLista(t));
    // The 21 codes are the 11 two-digit ones of the normal regime, 00 to 90, followed by the 10
    // CSOSN codes, 101 to 900; the sizes checked below add up to the same total.
    EXPECT_EQ(s(codigos.join(u',')), "00,10,20,30,40,41,50,51,60,70,90,101,102,103,201,202,203,300,400,500,900");
    EXPECT_EQ(ListaCstRegimeNormal().size(), 11);
    EXPECT_EQ(s(ListaCstRegimeNormal().last()), "90 - Outras");
    EXPECT_EQ(ListaCsosn().size(), 10);
    EXPECT_EQ(s(CodigoDaLista(ListaCsosn().first())), "101");
}

TEST(Catalogos, TiposPisCofinsERotulosDosCst)
{
    const QStringList& l = ListaTiposCstPisCofins();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(s(l.join(u'|')),
              "ISENTO|ALIQUOTA EM PORCENTAGEM|ALIQUOTA EM REAIS|ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS");
    EXPECT_EQ(s(RotuloCstPisCofins("ISENTO")), "CST 04 06 07 08 09");
    EXPECT_EQ(s(RotuloCstPisCofins("ALIQUOTA EM PORCENTAGEM")), "CST 01 02");
    EXPECT_EQ(s(RotuloCstPisCofins("ALIQUOTA EM REAIS")), "CST 03");
    EXPECT_EQ(s(RotuloCstPisCofins("ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS")),
              "CST 05 49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98 99");
    // The kind is matched exactly: the same words in lower case get no label.
    EXPECT_TRUE(RotuloCstPisCofins("aliquota em reais").isEmpty());
}

TEST(Catalogos, ListaIpiPorDirecaoTerminaComEntradaVazia)
{
    const QStringList entrada = ListaCstIpi("ENTRADA");
    // Seven codes and a blank entry, which comes last in the IPI lists and not first as in several
    // lists of the next test.
    ASSERT_EQ(entrada.size(), 8);
    EXPECT_EQ(entrada.first(), QString::fromUtf16(u"00 - Entrada com Recuperação de Crédito"));
    EXPECT_EQ(entrada[6], QStringLiteral("49 - Outras Entradas"));
    EXPECT_TRUE(entrada.last().isEmpty());

    const QStringList saida = ListaCstIpi("SAIDA");
    ASSERT_EQ(saida.size(), 8);
    EXPECT_EQ(saida.first(), QString::fromUtf16(u"50 - Saída Tributada"));
    EXPECT_EQ(saida[1], QString::fromUtf16(u"51 - Saída Tributável com Alíquota Zero"));
    EXPECT_EQ(saida[6], QString::fromUtf16(u"99 - Outras Saídas"));
    EXPECT_TRUE(saida.last().isEmpty());

    // Anything but the exact upper-case direction gives both lists, entries before exits, with a
    // single blank at the end: 7 + 7 + 1 = 15. Lower-case "saida" counts as unknown.
    for (const char* outra : {"", "saida", "X"}) {
        const QStringList todas = ListaCstIpi(outra);
        ASSERT_EQ(todas.size(), 15) << outra;
        EXPECT_EQ(todas.mid(0, 7), CstIpiEntrada());
        EXPECT_EQ(todas.mid(7, 7), CstIpiSaida());
        EXPECT_TRUE(todas.last().isEmpty());
    }
}

TEST(Catalogos, ListasDoCadastroComContagensEVazioNaFrente)
{
    EXPECT_EQ(s(ListaDirecoes().join(u',')), "SAIDA,ENTRADA");
    EXPECT_EQ(s(ListaTiposAliquota().join(u',')), "PORCENTAGEM,VALOR");

    const QStringList& mod = ListaModalidadesIcms();
    ASSERT_EQ(mod.size(), 5);
    EXPECT_TRUE(mod.first().isEmpty());
    EXPECT_EQ(mod[3], QString::fromUtf16(u"Preço Tabelado Máx. (valor)"));
    EXPECT_EQ(mod[4], QString::fromUtf16(u"Valor da Operação"));

    const QStringList& st = ListaModalidadesIcmsSt();
    ASSERT_EQ(st.size(), 7);
    EXPECT_TRUE(st.first().isEmpty());
    EXPECT_EQ(st[1], QString::fromUtf16(u"Preço Tabelado ou Máximo Sugerido"));
    EXPECT_EQ(s(st[2]), "Lista Negativa(valor)");
    EXPECT_EQ(s(st[5]), "Margem Valor Agregado (%)");
    EXPECT_EQ(s(st[6]), "Pauta (valor)");

    const QStringList& mot = ListaMotivosDesoneracao();
    ASSERT_EQ(mot.size(), 9);
    EXPECT_TRUE(mot.first().isEmpty());
    EXPECT_EQ(s(mot[5]), "5 - Diplomatico/Consular");
    EXPECT_EQ(mot[6], QString::fromUtf16(u"6 - Utilit. e Motoc. da Amazônia Ocid. e Áreal de Livre Comércio"));
    // Index and code part ways in this list: the entry at 5 has code 5, but the one at 8 has code
    // 9. The code must therefore be read from the text, not from the position.
    EXPECT_EQ(s(mot[8]), "9 - Outros");

    const QStringList& exi = ListaExigibilidadeIss();
    ASSERT_EQ(exi.size(), 8);
    EXPECT_TRUE(exi.first().isEmpty());
    EXPECT_EQ(exi[1], QString::fromUtf16(u"1 - Exígivel"));
    // Here too the position is not the code: index 5 holds code 6 and index 7 holds code 8.
    EXPECT_EQ(s(CodigoDaLista(exi[5])), "6");
    EXPECT_EQ(s(exi[7]), "8 - Imunidade");

    const QStringList& ufs = ListaUfsDestino();
    ASSERT_EQ(ufs.size(), 28);
    EXPECT_TRUE(ufs.first().isEmpty());
    // RO comes right after RS, so the list is not in alphabetical order and must not be searched
    // as if it were.
    EXPECT_EQ(ufs.indexOf("RS") + 1, ufs.indexOf("RO"));
    EXPECT_EQ(s(ufs.last()), "TO");
}

TEST(Catalogos, ListaDeServicosTem193SubitensDaLei116DeOrigem)
{
    const QStringList& l = ListaServicos();
    // 193 subitems and the blank first entry, which mid(1) skips below.
    ASSERT_EQ(l.size(), 194);
    EXPECT_TRUE(l.first().isEmpty());
    EXPECT_EQ(l[1], QString::fromUtf16(u"01.01 - Análise e desenvolvimento de sistemas."));
    EXPECT_EQ(s(l.last()), "40.01 - Obras de arte sob encomenda.");

    QStringList numeros;
    for (const QString& t : l.mid(1)) {
        const qsizetype i = t.indexOf(QStringLiteral(" - "));
        // Each number must have the five-character form "01.01", with the separator right behind
        // it; left(5) and the text sort below depend on that.
        ASSERT_EQ(i, 5) << s(t);
        numeros.append(t.left(5));
    }
    // Subitems vetoed in 2003 or added by later laws stay out.
    for (const char* ausente : {"01.09", "03.01", "07.14", "07.15", "13.01", "14.14", "17.07", "17.25"})
        EXPECT_FALSE(numeros.contains(ausente)) << ausente;
    for (const char* presente : {"01.08", "03.02", "04.23", "07.13", "07.16", "12.17", "14.13", "15.18", "17.24", "25.04"})
        EXPECT_TRUE(numeros.contains(presente)) << presente;
    // Both parts of a number are padded to two digits, so sorting as text is the same as sorting
    // by number: "04.23" comes before "12.17".
    QStringList ordenados = numeros;
    ordenados.sort();
    EXPECT_EQ(ordenados, numeros);
    // removeDuplicates() returns how many entries it removed, so 0 means that no number is
    // repeated.
    EXPECT_EQ(numeros.removeDuplicates(), 0);
    // The texts travel in latin1 columns of 1000 characters.
    for (const QString& t : l) {
        EXPECT_LE(t.size(), 1000);
        // A character outside latin1 is lost in toLatin1(), so the text would not come back equal.
        EXPECT_EQ(QString::fromLatin1(t.toLatin1()), t) << s(t);
    }
}

// One list text, the code expected from it, and whether that code counts as numeric.
struct CasoCodigo { const char* texto; const char* codigo; bool numerico; };
class CodigoDeLista : public testing::TestWithParam<CasoCodigo> {};
// The code is what stands before the first hyphen, trimmed at both ends; the same text is then
// given to TemCodigoNumerico().
TEST_P(CodigoDeLista, TextoAntesDoPrimeiroHifenAparado)
{
    EXPECT_EQ(s(CodigoDaLista(QString::fromUtf8(GetParam().texto))), GetParam().codigo);
    EXPECT_EQ(TemCodigoNumerico(QString::fromUtf8(GetParam().texto)), GetParam().numerico);
}
// "  20  - x - y" gives 20 because the first hyphen decides. "00" has no hyphen and " - 00" has
// nothing before it, so both give an empty code. "AB" is a code but not numeric, and "1 2" keeps
// its inner space, which also makes it non-numeric.
INSTANTIATE_TEST_SUITE_P(Casos, CodigoDeLista, testing::Values(
    CasoCodigo{"00 - Tributada integralmente", "00", true},
    CasoCodigo{"101 - Tributada com permissão de crédito", "101", true},
    CasoCodigo{"  20  - x - y", "20", true},
    CasoCodigo{"00", "", false},
    CasoCodigo{"- 00", "", false},
    CasoCodigo{" - 00", "", false},
    CasoCodigo{"", "", false},
    CasoCodigo{"AB - texto", "AB", false},
    CasoCodigo{"1 2 - texto", "1 2", false}));
