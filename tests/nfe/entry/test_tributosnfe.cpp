// The item taxes and the note totals of the NF-e window as plain functions
// over the item rows: tables of rows with the figures each must give.
#include "nfe/entry/itensnfe.h"
#include "nfe/entry/tributosnfe.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using nfe::entry::ItensNFe;
using nfe::entry::OpcoesTributosNFe;
using nfe::entry::RateioNota;
using nfe::entry::TotaisNota;

namespace {

using Celulas = std::initializer_list<std::pair<const char*, const char*>>;

// Writes the listed cells into one row, finding each column by its title. Columns that are not
// listed keep what they held, which lets a test change one share of a filled row later on. The row
// must already exist.
void poe(ItensNFe& itens, int linha, Celulas celulas)
{
    // Titles and texts are decoded as UTF-8 because some carry accents, such as "NÃO COMPÕE
    // TOTAL"; read as Latin-1 they would name another column.
    for (const auto& [titulo, texto] : celulas)
        itens.setCelula(linha, QString::fromUtf8(titulo), QString::fromUtf8(texto));
}

// Appends a row and fills it, returning its index so that a test can address it afterwards. Cells
// not given stay as a new row has them.
int adiciona(ItensNFe& itens, Celulas celulas)
{
    const int i = itens.adiciona();
    poe(itens, i, celulas);
    return i;
}

// One table entry: the cells typed into a single row, the options in force and the cells to check
// after the recalculation. Columns missing from esperado are not checked. Celulas is an
// initializer_list and does not own its pairs, so entries must be written in place in the braces
// of an array that outlives their use, not copied out of it.
struct CasoTributo {
    const char* nome;
    Celulas linha;
    OpcoesTributosNFe opcoes;
    Celulas esperado;
};

// Builds the options by position: IPI kept out of the ICMS base, credit calculated, ST applied.
// With three bools in a row the compiler cannot notice a swapped pair, so check the order when
// adding a case.
OpcoesTributosNFe opcoes(bool ipiFora, bool credito, bool aplicaSt)
{
    OpcoesTributosNFe o;
    o.ipiForaBcIcms = ipiFora;
    o.calculaCreditoIcms = credito;
    o.aplicaIcmsSt = aplicaSt;
    return o;
}

// With these options IPI enters the ICMS base, a typed CREDITO ICMS is left as it stands and CST
// 201 takes the result without aplicaIcmsSt.
const OpcoesTributosNFe padrao = opcoes(false, false, false);

} // namespace

// Each case recalculates a single row and compares cell texts. With CST 20, 100,00 plus IPI 10,00
// less the 10% reduction gives a base of 99,00 and 17,82 at 18%; with IPI outside it is 90,00 and
// 16,20. With CST 10, the margin of 40 makes the ST base 140,00, and 18% of it, 25,20, less the
// own ICMS of 18,00 leaves 7,20. A filled MUNICIPIO ISSQN makes the row a service, so its ICMS is
// zero even under CST 00.
TEST(TributosNFe, CadaLinhaDaTabelaDaOsValoresDoItem)
{
    // Pairs of cases hold close distinctions: an empty ALIQ. ICMS keeps the base while "0,00"
    // clears it, and a zero ST rate clears the ST base for CST 90 but not for 10. The PIS base
    // stops at zero, yet the ICMS base may go negative. PIS by value uses the quantity as base:
    // 2,5 x 0,125 is 0,3125, but 0,33 is expected, which is what the unit value rounded first to
    // 0,13 gives (0,325). The thirty-digit total needs exact decimal arithmetic, as a double keeps
    // only about 17 digits.
    const CasoTributo casos[] = {
        {"40 com credito",
         {{"CST", "40 - Isenta"}, {"VAL.TOTAL", "100,00"}, {"TOTAL IPI", "10,00"}, {"ALIQUOTA APLICAVEL", "2,5"},
          {"CREDITO ICMS", "7,77"}, {"ALIQ. ICMS", "18"}},
         opcoes(false, true, false),
         {{"BC ICMS", "0,00"}, {"VAL. ICMS", "0,00"}, {"BC ICMS ST", "0,00"}, {"VAL. ICMS ST", "0,00"},
          {"CREDITO ICMS", "2,75"}, {"SEGURO", "0,00"}, {"FRETE", "0,00"}, {"DESCONTO", "0,00"},
          {"OUTRAS DESPESAS", "0,00"}, {"BC PIS/QTD PIS", "0,00"}, {"TOTAL PIS", "0,00"},
          {"BC COFINS/QTD COFINS", "0,00"}, {"TOTAL COFINS", "0,00"}, {"BC ISSQN", "100,00"},
          {"TOTAL ISSQN", "0,00"}}},
        {"40 sem credito",
         {{"CST", "40 - Isenta"}, {"VAL.TOTAL", "100,00"}, {"ALIQUOTA APLICAVEL", "2,5"}, {"CREDITO ICMS", "7,77"}},
         padrao,
         {{"BC ICMS", "0,00"}, {"CREDITO ICMS", "7,77"}}},
        {"servico com CST 00",
         {{"CST", "00 - Tributada integralmente"}, {"MUNICIPIO ISSQN", "3550308"}, {"VAL.TOTAL", "200,00"},
          {"ALIQ. ICMS", "18"}, {"ALIQ. ISSQN", "5,00"}},
         padrao,
         {{"BC ICMS", "0,00"}, {"VAL. ICMS", "0,00"}, {"BC ICMS ST", "0,00"}, {"BC ISSQN", "200,00"},
          {"TOTAL ISSQN", "10,00"}}},
        {"20 com reducao e IPI na base",
         {{"CST", "20 - Com redução"}, {"VAL.TOTAL", "100,00"}, {"TOTAL IPI", "10,00"}, {"RED. BC ICMS", "10"},
          {"ALIQ. ICMS", "18"}},
         padrao,
         {{"BC ICMS", "99,00"}, {"VAL. ICMS", "17,82"}, {"BC ICMS ST", "0,00"}, {"VAL. ICMS ST", "0,00"}}},
        {"20 com IPI fora da base",
         {{"CST", "20"}, {"VAL.TOTAL", "100,00"}, {"TOTAL IPI", "10,00"}, {"RED. BC ICMS", "10"}, {"ALIQ. ICMS", "18"}},
         opcoes(true, false, false),
         {{"BC ICMS", "90,00"}, {"VAL. ICMS", "16,20"}}},
        {"aliquota vazia mantem a base",
         {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", ""}},
         padrao,
         {{"BC ICMS", "100,00"}, {"VAL. ICMS", "0,00"}}},
        {"aliquota zero zera a base",
         {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "0,00"}},
         padrao,
         {{"BC ICMS", "0,00"}, {"VAL. ICMS", "0,00"}}},
        {"10 com margem",
         {{"CST", "10 - Com ST"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "18"}, {"MARG. VALOR ADIC", "40"},
          {"ALIQ. ICMS ST", "18"}},
         padrao,
         {{"BC ICMS", "100,00"}, {"VAL. ICMS", "18,00"}, {"BC ICMS ST", "140,00"}, {"VAL. ICMS ST", "7,20"}}},
        {"201 sem aplicar ST",
         {{"CST", "201 - Com ST"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "18"}, {"MARG. VALOR ADIC", "40"},
          {"ALIQ. ICMS ST", "18"}},
         padrao,
         {{"BC ICMS", "0,00"}, {"VAL. ICMS", "0,00"}, {"BC ICMS ST", "140,00"}, {"VAL. ICMS ST", "18,00"}}},
        {"201 aplicando ST",
         {{"CST", "201 - Com ST"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "18"}, {"MARG. VALOR ADIC", "40"},
          {"ALIQ. ICMS ST", "18"}},
         opcoes(false, false, true),
         {{"BC ICMS ST", "140,00"}, {"VAL. ICMS ST", "7,20"}}},
        {"90 sem aliquota de ST",
         {{"CST", "90 - Outras"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "18"}, {"MARG. VALOR ADIC", "40"},
          {"ALIQ. ICMS ST", "0"}},
         padrao,
         {{"VAL. ICMS", "18,00"}, {"BC ICMS ST", "0,00"}, {"VAL. ICMS ST", "0,00"}}},
        {"10 sem aliquota de ST",
         {{"CST", "10"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "18"}, {"MARG. VALOR ADIC", "40"},
          {"ALIQ. ICMS ST", "0"}},
         padrao,
         {{"BC ICMS ST", "140,00"}, {"VAL. ICMS ST", "0,00"}}},
        {"base do PIS nunca negativa",
         {{"CST", "30"}, {"VAL.TOTAL", "100,00"}, {"TOTAL IPI", "60,00"}, {"ALIQ. ICMS ST", "50"},
          {"TIPO PIS", "PORCENTAGEM"}, {"ALIQ. PIS/VAL. UNI.", "1,65"}, {"TIPO COFINS", "PORCENTAGEM"},
          {"ALIQ. COFINS/VAL. UNI.", "7,6"}},
         padrao,
         {{"BC ICMS ST", "160,00"}, {"VAL. ICMS ST", "80,00"}, {"BC PIS/QTD PIS", "0,00"}, {"TOTAL PIS", "0,00"},
          {"BC COFINS/QTD COFINS", "0,00"}, {"TOTAL COFINS", "0,00"}}},
        {"PIS por percentual",
         {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"TOTAL IPI", "10,00"}, {"FRETE", "20,00"},
          {"TIPO PIS", "PORCENTAGEM"}, {"ALIQ. PIS/VAL. UNI.", "1,65"}},
         padrao,
         {{"BC PIS/QTD PIS", "110,00"}, {"TOTAL PIS", "1,82"}, {"BC ICMS", "130,00"}}},
        {"PIS por valor",
         {{"CST", "00"}, {"QTD", "2,5"}, {"VAL.TOTAL", "10,00"}, {"TIPO PIS", "VALOR"},
          {"ALIQ. PIS/VAL. UNI.", "0,125"}, {"TIPO COFINS", "ISENTO"}, {"ALIQ. COFINS/VAL. UNI.", "3"}},
         padrao,
         {{"BC PIS/QTD PIS", "2,5000"}, {"TOTAL PIS", "0,33"}, {"BC COFINS/QTD COFINS", "0,00"},
          {"TOTAL COFINS", "0,00"}}},
        {"meio centavo arredondado para cima",
         {{"CST", "00 - Tributada integralmente"}, {"VAL.TOTAL", "10,25"}, {"ALIQ. ICMS", "18"}},
         padrao,
         {{"BC ICMS", "10,25"}, {"VAL. ICMS", "1,85"}}},
        {"letras contam zero",
         {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"FRETE", "abc"}, {"TOTAL IPI", "x1"}, {"ALIQ. ICMS", "dezoito"},
          {"ALIQ. ISSQN", "1.2.3,4,5"}},
         padrao,
         {{"BC ICMS", "100,00"}, {"VAL. ICMS", "0,00"}, {"FRETE", "abc"}, {"TOTAL ISSQN", "0,00"}}},
        {"valores negativos saem como calculados",
         {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"DESCONTO", "150,00"}, {"ALIQ. ICMS", "10"},
          {"TIPO PIS", "PORCENTAGEM"}, {"ALIQ. PIS/VAL. UNI.", "1"}},
         padrao,
         {{"BC ICMS", "-50,00"}, {"VAL. ICMS", "-5,00"}, {"BC PIS/QTD PIS", "0,00"}, {"BC ISSQN", "-50,00"}}},
        {"trinta digitos",
         {{"CST", "00"}, {"VAL.TOTAL", "123456789012345678901234567890"}, {"ALIQ. ICMS", "10"}},
         padrao,
         {{"VAL. ICMS", "12.345.678.901.234.567.890.123.456.789,00"}}},
    };
    for (const CasoTributo& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh grid for each case, so the case's row is row 0 and nothing computed earlier
        // leaks into it.
        ItensNFe itens;
        adiciona(itens, caso.linha);
        // Nothing is to be spread here, so the charges come from the row's own cells: FRETE 20,00
        // enters the ICMS base of 130,00 in the percentage case.
        nfe::entry::RecalculaTributosItens(itens, caso.opcoes, TotaisNota {}, RateioNota {});
        // The comparison is on the formatted text, so separators and the number of decimals count:
        // a quantity base must read "2,5000", not "2,50".
        for (const auto& [titulo, texto] : caso.esperado)
            EXPECT_EQ(itens.celula(0, QString::fromUtf8(titulo)).toStdString(), texto) << titulo;
    }
}

// With no rows there is nothing to divide a charge by and no last row to take a remainder, even
// with the four spreading flags raised. Both passes must still run and leave zeros.
TEST(TributosNFe, GradeVaziaSomaZero)
{
    ItensNFe itens;
    nfe::entry::RecalculaTributosItens(itens, padrao, TotaisNota {}, RateioNota {true, true, true, true});
    TotaisNota t;
    RateioNota r {true, true, true, true};
    // The empty charge name means that no charge was just typed, so the charges are taken from the
    // rows and the pending flags are dropped.
    nfe::entry::SomaTotaisNota(itens, QString(), t, r, 2, true);
    for (const QString* campo : {&t.produtos, &t.servicos, &t.seguro, &t.frete, &t.desconto, &t.despesas, &t.bcIcms,
                                 &t.icms, &t.bcIcmsSt, &t.icmsSt, &t.ipi, &t.pis, &t.cofins, &t.issqn, &t.totalNota})
        EXPECT_EQ(*campo, QStringLiteral("0,00"));
    EXPECT_FALSE(r.seguro || r.frete || r.desconto || r.despesas);
}

namespace {

// Types a freight into the frame and runs the two passes of leaving the field.
TotaisNota digitaFrete(ItensNFe& itens, TotaisNota t, const QString& frete, RateioNota& rateio)
{
    // t is a copy, so the caller sees the new totals only through the return value, while rateio
    // is changed in place.
    t.frete = frete;
    // Naming FRETE keeps the typed amount instead of replacing it with the sum of the rows, and
    // raises rateio.frete when the two differ. This must come first, as the next call reads that
    // flag.
    nfe::entry::SomaTotaisNota(itens, QStringLiteral("FRETE"), t, rateio, 2, true);
    // Spreads the freight over the rows if flagged and recalculates their taxes, whose bases
    // include each row's share.
    nfe::entry::RecalculaTributosItens(itens, padrao, t, rateio);
    // Sums again because the taxes have just changed. Without a named charge, the freight is now
    // the sum of the shares and the flag is cleared, so a later pass does not spread it again.
    nfe::entry::SomaTotaisNota(itens, QString(), t, rateio, 2, true);
    return t;
}

} // namespace

// Freight is shared in proportion to VAL.TOTAL in whole cents, and the last row takes what is
// left. For 10,00 over three equal rows that is 3,33, 3,33 and 3,34; for 0,03 over 1, 1, 1 and 97,
// the first three shares come to 0,00 and the last row gets 0,03.
TEST(TributosNFe, FreteRateadoPelasLinhas)
{
    struct Caso {
        QStringList valores;
        QString frete;
        QStringList partes;
    } casos[] = {
        {{"100,00", "100,00", "100,00"}, "10,00", {"3,33", "3,33", "3,34"}},
        {{"10,00", "20,00", "70,00"}, "100,00", {"10,00", "20,00", "70,00"}},
        {{"100,00"}, "0,01", {"0,01"}},
        {{"1,00", "1,00", "1,00", "97,00"}, "0,03", {"0,00", "0,00", "0,00", "0,03"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.frete.toStdString());
        ItensNFe itens;
        for (const QString& v : caso.valores)
            itens.setCelula(itens.adiciona(), QStringLiteral("VAL.TOTAL"), v);
        RateioNota rateio;
        TotaisNota t;
        // Gives t the totals shown before the operator types, with the freight still at the rows'
        // sum of zero.
        nfe::entry::SomaTotaisNota(itens, QString(), t, rateio, 2, true);
        t = digitaFrete(itens, t, caso.frete, rateio);
        // partes is indexed by row, so it needs one entry for each of valores.
        for (int i = 0; i < itens.quantidade(); ++i)
            EXPECT_EQ(itens.celula(i, QStringLiteral("FRETE")), caso.partes[i]) << i;
        // The typed amount survives the trip through the rows only because the remainder is given
        // out; three shares of 3,33 would come back as 9,99.
        EXPECT_EQ(t.frete, caso.frete);
        EXPECT_FALSE(rateio.frete);
    }
}

// Spreading depends on the amount differing from the sum of the rows, not on the field having been
// left. Shares typed by hand therefore survive when the same freight is entered again, while the
// taxes are still brought up to date.
TEST(TributosNFe, MesmoFreteNaoRateiaDeNovoMasRecalculaOsTributos)
{
    ItensNFe itens;
    for (int i = 0; i < 3; ++i)
        adiciona(itens, {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"ALIQ. ICMS", "10"}, {"FRETE", "5,00"}});
    // Shares typed by hand that add up to the freight the frame shows.
    poe(itens, 2, {{"FRETE", "0,00"}});
    RateioNota rateio;
    TotaisNota t;
    nfe::entry::SomaTotaisNota(itens, QString(), t, rateio, 2, true);
    EXPECT_EQ(t.frete, QStringLiteral("10,00"));
    // "10,000" differs from "10,00" as text but is the same amount, so the shares 5,00, 5,00 and
    // 0,00 must stay.
    t = digitaFrete(itens, t, QStringLiteral("10,000"), rateio);
    EXPECT_EQ(itens.celula(0, QStringLiteral("FRETE")), QStringLiteral("5,00"));
    EXPECT_EQ(itens.celula(2, QStringLiteral("FRETE")), QStringLiteral("0,00"));
    EXPECT_EQ(itens.celula(0, QStringLiteral("BC ICMS")), QStringLiteral("105,00"));
    EXPECT_EQ(itens.celula(2, QStringLiteral("VAL. ICMS")), QStringLiteral("10,00"));
    // The bases are 105,00, 105,00 and 100,00, so at 10% the ICMS is 10,50 + 10,50 + 10,00.
    EXPECT_EQ(t.icms, QStringLiteral("31,00"));
    EXPECT_EQ(t.totalNota, QStringLiteral("310,00"));

    // A different amount is spread again.
    t = digitaFrete(itens, t, QStringLiteral("9"), rateio);
    // Equal rows give 9,00 / 3, and the zero typed by hand is overwritten.
    EXPECT_EQ(itens.celula(2, QStringLiteral("FRETE")), QStringLiteral("3,00"));
    EXPECT_EQ(t.frete, QStringLiteral("9,00"));
}

// Only the summing pass runs here, so the tax cells are inputs taken as typed and need not agree
// with the row's value or rate.
TEST(TributosNFe, TabelaDosTotais)
{
    // A row marked NÃO COMPÕE TOTAL loses only its value from the products: its freight and taxes
    // still count, giving 100,00 + 10,00 = 110,00. CST 400 and 500 add no VAL. ICMS, though the
    // 400 row's base is summed and the 500 row's ST enters the total: 30,00 + 1,50 + 2,00 = 33,50.
    // ISSQN counts only from service rows, and those add no ICMS. PIS does not enter the note
    // total, and a discount may push it below zero: 100,00 - 150,00 + 1,00 + 2,00 = -47,00.
    struct Caso {
        const char* nome;
        std::initializer_list<Celulas> linhas;
        // Decimals for fields such as products, freight and ICMS; IPI and the note total keep two,
        // as the three-place case shows.
        int casas;
        // Whether the note total is rounded or cut to two places: 1234,5678 gives 1.234,57 or
        // 1.234,56.
        bool arredonda;
        Celulas esperado;   // field -> text
    } casos[] = {
        {"linha fora do total",
         {{{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"FRETE", "5,00"}, {"BC ICMS", "105,00"}, {"VAL. ICMS", "10,50"},
           {"TOTAL PIS", "1,00"}},
          {{"CST", "00"}, {"VAL.TOTAL", "100,00"}, {"FRETE", "5,00"}, {"BC ICMS", "105,00"}, {"VAL. ICMS", "10,50"},
           {"TOTAL PIS", "1,00"}, {"NÃO COMPÕE TOTAL", "S"}}},
         2, true,
         {{"produtos", "100,00"}, {"frete", "10,00"}, {"bcIcms", "210,00"}, {"icms", "21,00"}, {"pis", "2,00"},
          {"total", "110,00"}}},
        {"400 e 500 sem ICMS no quadro",
         {{{"CST", "400 - Não tributada"}, {"VAL.TOTAL", "10,00"}, {"VAL. ICMS", "1,00"}, {"BC ICMS", "10,00"}},
          {{"CST", "500 - ICMS cobrado anteriormente por ST ou por antecipação"}, {"VAL.TOTAL", "10,00"},
           {"VAL. ICMS", "1,00"}, {"VAL. ICMS ST", "2,00"}, {"BC ICMS ST", "12,00"}},
          {{"CST", "00"}, {"VAL.TOTAL", "10,00"}, {"VAL. ICMS", "1,00"}, {"TOTAL IPI", "1,50"}}},
         2, true,
         {{"icms", "1,00"}, {"bcIcms", "10,00"}, {"icmsSt", "2,00"}, {"bcIcmsSt", "12,00"}, {"ipi", "1,50"},
          {"total", "33,50"}}},
        {"servicos",
         {{{"MUNICIPIO ISSQN", "3550308"}, {"VAL.TOTAL", "50,00"}, {"TOTAL ISSQN", "2,50"}, {"VAL. ICMS", "9,00"}},
          {{"CST", "00"}, {"VAL.TOTAL", "10,00"}, {"TOTAL ISSQN", "7,00"}}},
         2, true,
         {{"servicos", "50,00"}, {"produtos", "10,00"}, {"issqn", "2,50"}, {"icms", "0,00"}, {"total", "60,00"}}},
        {"total arredondado", {{{"VAL.TOTAL", "1234,5678"}}}, 4, true,
         {{"produtos", "1.234,5678"}, {"total", "1.234,57"}}},
        {"total cortado", {{{"VAL.TOTAL", "1234,5678"}}}, 4, false, {{"total", "1.234,56"}}},
        {"tres casas numa nota vazia", {}, 3, true,
         {{"produtos", "0,000"}, {"frete", "0,000"}, {"icms", "0,000"}, {"ipi", "0,00"}, {"total", "0,00"}}},
        {"desconto maior que as mercadorias",
         {{{"VAL.TOTAL", "100,00"}, {"DESCONTO", "150,00"}, {"SEGURO", "1,00"}, {"OUTRAS DESPESAS", "2,00"}}},
         2, true,
         {{"desconto", "150,00"}, {"seguro", "1,00"}, {"despesas", "2,00"}, {"total", "-47,00"}}},
        {"letras e negativos nas celulas",
         {{{"VAL.TOTAL", "abc"}, {"VAL. ICMS", "1.2.x"}, {"TOTAL PIS", "-3,00"}}, {{"VAL.TOTAL", "5"}}},
         2, true,
         {{"produtos", "5,00"}, {"icms", "0,00"}, {"pis", "-3,00"}, {"total", "5,00"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ItensNFe itens;
        for (const Celulas& linha : caso.linhas)
            adiciona(itens, linha);
        TotaisNota t;
        RateioNota r;
        nfe::entry::SomaTotaisNota(itens, QString(), t, r, caso.casas, caso.arredonda);
        // The pointers lead into t, which ties the names used in the table to the fields just
        // summed.
        const std::pair<const char*, const QString*> campos[] = {
            {"produtos", &t.produtos}, {"servicos", &t.servicos}, {"seguro", &t.seguro}, {"frete", &t.frete},
            {"desconto", &t.desconto}, {"despesas", &t.despesas}, {"bcIcms", &t.bcIcms}, {"icms", &t.icms},
            {"bcIcmsSt", &t.bcIcmsSt}, {"icmsSt", &t.icmsSt}, {"ipi", &t.ipi}, {"pis", &t.pis},
            {"cofins", &t.cofins}, {"issqn", &t.issqn}, {"total", &t.totalNota}};
        // Names in esperado must be spelled as in campos, since a name that matches none of them
        // compares nothing.
        for (const auto& [nome, texto] : caso.esperado)
            for (const auto& [campo, valor] : campos)
                if (QLatin1String(campo) == QLatin1String(nome)) {
                    EXPECT_EQ(valor->toStdString(), texto) << nome;
                }
    }
}

// The named charge keeps its typed amount, reformatted, and is flagged because 2,5 differs from
// the row's 1,00. The total already uses it: 100,00 + 2,50 = 102,50, before any row has received
// its share.
TEST(TributosNFe, CargaDigitadaFicaEMarcaORateio)
{
    ItensNFe itens;
    adiciona(itens, {{"VAL.TOTAL", "100,00"}, {"SEGURO", "1,00"}});
    TotaisNota t;
    t.seguro = QStringLiteral("2,5");
    t.frete = QStringLiteral("99,00");   // not the charge typed: takes the sum of the shares
    RateioNota r {false, true, false, false};
    nfe::entry::SomaTotaisNota(itens, QStringLiteral("SEGURO"), t, r, 2, true);
    EXPECT_TRUE(r.seguro);
    EXPECT_FALSE(r.frete);
    EXPECT_EQ(t.seguro, QStringLiteral("2,50"));
    EXPECT_EQ(t.frete, QStringLiteral("0,00"));
    EXPECT_EQ(t.totalNota, QStringLiteral("102,50"));
    t.seguro = QStringLiteral("1,00001");
    nfe::entry::SomaTotaisNota(itens, QStringLiteral("SEGURO"), t, r, 2, true);
    // The row still holds 1,00, and a difference of 0,00001 is too small to count, so the flag
    // raised by the earlier call is taken down again.
    EXPECT_FALSE(r.seguro);
}

// When both separators appear, the last one marks the decimals, so "1.234,56" and "1,234.56" are
// the same amount; a lone dot, as in "12.5", is also decimal. A separator repeated without the
// other kind, or a letter anywhere, turns the whole text into zero rather than keeping the digits
// before it.
TEST(TributosNFe, NormalizaValor)
{
    struct Caso {
        QString entrada;
        int casas;
        QString saida;
    } casos[] = {
        {"1.234,56", 2, "1.234,56"}, {"1,234.56", 2, "1.234,56"}, {"12.5", 2, "12,50"},   {"12.5", 3, "12,500"},
        {"1234", 2, "1.234,00"},     {"0,5", 4, "0,5000"},        {"abc", 2, "0,00"},     {"", 2, "0,00"},
        {"1.2.3", 2, "0,00"},        {"1,2,3", 2, "0,00"},        {"-7.25", 2, "-7,25"},  {"12a.5", 2, "0,00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.entrada.toStdString());
        // The function rewrites its argument as well as returning the result, so it works on a
        // copy and both are checked.
        QString texto = caso.entrada;
        EXPECT_EQ(nfe::entry::NormalizaValorNFe(texto, caso.casas), caso.saida);
        EXPECT_EQ(texto, caso.saida);
    }
}
