/*
 * Computes the taxes of the note's items and adds them up into its totals, with the item grid's
 * text cells as the shared state. RecalculaTributosItens spreads the header charges and rewrites
 * each row's tax cells; SomaTotaisNota reads those cells back, so it gives current totals only
 * after the rows are computed. It also raises the flags telling the next recalculation which
 * charge to spread. Amounts are decimals while computing and go back to the cells as formatted
 * text.
 */
#include "tributosnfe.h"

#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/rateio.h"

#include <array>

namespace nfe::entry {

namespace {

using core::Decimal;

// Text that cannot be read as a number counts as zero, so empty cells do not stop a computation.
Decimal le(const QString& texto) { return Decimal::le(texto).value_or(Decimal()); }
QString f2(const Decimal& d) { return d.formata(2); }
const QString& zero2()
{
    static const QString z = QStringLiteral("0,00");
    return z;
}

// The positions of every caption the computation touches, resolved once per run.
struct Colunas {
    int qtd = ItensNFe::coluna(QStringLiteral("QTD"));
    int valTotal = ItensNFe::coluna(QStringLiteral("VAL.TOTAL"));
    int naoCompoe = ItensNFe::coluna(QStringLiteral("NÃO COMPÕE TOTAL"));
    // The order is insurance, freight, discount, other expenses. The arrays in
    // RecalculaTributosItens and SomaTotaisNota use the same positions, so a change here must be
    // made there too.
    std::array<int, 4> cargas {ItensNFe::coluna(QStringLiteral("SEGURO")), ItensNFe::coluna(QStringLiteral("FRETE")),
                               ItensNFe::coluna(QStringLiteral("DESCONTO")),
                               ItensNFe::coluna(QStringLiteral("OUTRAS DESPESAS"))};
    int cst = ItensNFe::coluna(QStringLiteral("CST"));
    int municipio = ItensNFe::coluna(QStringLiteral("MUNICIPIO ISSQN"));
    int aliqAplicavel = ItensNFe::coluna(QStringLiteral("ALIQUOTA APLICAVEL"));
    int credito = ItensNFe::coluna(QStringLiteral("CREDITO ICMS"));
    int redBc = ItensNFe::coluna(QStringLiteral("RED. BC ICMS"));
    int aliqIcms = ItensNFe::coluna(QStringLiteral("ALIQ. ICMS"));
    int bcIcms = ItensNFe::coluna(QStringLiteral("BC ICMS"));
    int valIcms = ItensNFe::coluna(QStringLiteral("VAL. ICMS"));
    int redBcSt = ItensNFe::coluna(QStringLiteral("RED. BC ICMS ST"));
    int margem = ItensNFe::coluna(QStringLiteral("MARG. VALOR ADIC"));
    int aliqSt = ItensNFe::coluna(QStringLiteral("ALIQ. ICMS ST"));
    int bcSt = ItensNFe::coluna(QStringLiteral("BC ICMS ST"));
    int valSt = ItensNFe::coluna(QStringLiteral("VAL. ICMS ST"));
    int ipi = ItensNFe::coluna(QStringLiteral("TOTAL IPI"));
    int tipoPis = ItensNFe::coluna(QStringLiteral("TIPO PIS"));
    int aliqPis = ItensNFe::coluna(QStringLiteral("ALIQ. PIS/VAL. UNI."));
    int bcPis = ItensNFe::coluna(QStringLiteral("BC PIS/QTD PIS"));
    int totPis = ItensNFe::coluna(QStringLiteral("TOTAL PIS"));
    int tipoCofins = ItensNFe::coluna(QStringLiteral("TIPO COFINS"));
    int aliqCofins = ItensNFe::coluna(QStringLiteral("ALIQ. COFINS/VAL. UNI."));
    int bcCofins = ItensNFe::coluna(QStringLiteral("BC COFINS/QTD COFINS"));
    int totCofins = ItensNFe::coluna(QStringLiteral("TOTAL COFINS"));
    int aliqIss = ItensNFe::coluna(QStringLiteral("ALIQ. ISSQN"));
    int bcIss = ItensNFe::coluna(QStringLiteral("BC ISSQN"));
    int totIss = ItensNFe::coluna(QStringLiteral("TOTAL ISSQN"));
};

const Colunas& colunas()
{
    static const Colunas c;
    return c;
}

// A row with a municipality of service is a service row.
bool ehServico(const ItensNFe& itens, int i, const Colunas& c)
{
    // Only the first three characters count, and a blank start makes it a goods row.
    return !itens.celulaEm(i, c.municipio).left(3).trimmed().isEmpty();
}

// Lowers a base by a percentage: 1000,00 with 33,33 loses 333,30 and gives 666,70. A reduction of
// zero or less returns the base as it came, without rounding.
Decimal reduz(Decimal base, const Decimal& reducao)
{
    if (reducao > Decimal())
        base = (base - base * reducao / 100).arredonda(2);
    return base;
}

// Raises a base by the added value margin: 100,00 with 40 gives 140,00. A margin of zero or less
// leaves it unchanged.
Decimal aplicaMargem(Decimal base, const Decimal& margem)
{
    if (margem > Decimal())
        base = (base * (Decimal(1) + margem / 100)).arredonda(2);
    return base;
}

// The tax on a base, rounded to cents: 200,00 at 18 gives 36,00. A rate of zero or less gives
// zero, never a negative tax.
Decimal imposto(const Decimal& base, const Decimal& aliquota)
{
    return aliquota > Decimal() ? (base * aliquota / 100).arredonda(2) : Decimal();
}

// Serves PIS and COFINS alike, the caller passing the columns. The type cell decides between a
// percentage of the row's value and an amount per unit; any other type writes zeros.
void calculaContribuicao(ItensNFe& itens, int i, int colTipo, int colAliq, int colBase, int colTotal,
                         const Decimal& g, const Decimal& ipi, const OpcoesTributosNFe& opcoes, const Colunas& c)
{
    const QString tipo = itens.celulaEm(i, colTipo).trimmed();
    if (tipo == QLatin1String("PORCENTAGEM")) {
        Decimal base = opcoes.ipiForaBcIcms ? g : g - ipi - le(itens.celulaEm(i, c.valSt));
        base = base.arredonda(2);
        // A discount larger than the value can push the base below zero; it is then written as
        // zero, and so is the tax.
        if (base.negativo())
            base = Decimal();
        itens.setCelulaEm(i, colBase, f2(base));
        itens.setCelulaEm(i, colTotal, f2((base * le(itens.celulaEm(i, colAliq)) / 100).arredonda(2)));
    } else if (tipo == QLatin1String("VALOR")) {
        // Here the base column holds the quantity, with four places, and the rate column a unit
        // amount in cents: 10 units at 0,15 give 1,50.
        const Decimal quantidade = le(itens.celulaEm(i, c.qtd)).arredonda(4);
        itens.setCelulaEm(i, colBase, quantidade.formata(4));
        const Decimal unitario = le(itens.celulaEm(i, colAliq)).arredonda(2);
        itens.setCelulaEm(i, colTotal, f2((quantidade * unitario).arredonda(2)));
    } else {
        itens.setCelulaEm(i, colBase, zero2());
        itens.setCelulaEm(i, colTotal, zero2());
    }
}

// Computes one row in a fixed order: gross value, ICMS and ICMS ST by tax code, PIS and COFINS,
// then ISSQN. The charge cells must already hold their final values.
void calculaLinha(ItensNFe& itens, int i, const OpcoesTributosNFe& opcoes, const Colunas& c)
{
    // A marker only: every path below overwrites all eight cells, and a new branch must do the
    // same or the word stays in the grid.
    for (int col : {c.bcIcms, c.valIcms, c.bcSt, c.valSt, c.bcPis, c.totPis, c.bcCofins, c.totCofins})
        itens.setCelulaEm(i, col, QStringLiteral("CALCULAR"));
    for (int col : c.cargas)
        if (itens.celulaEm(i, col).isEmpty())
            itens.setCelulaEm(i, col, zero2());

    // The row's gross value: 100 plus 5 expenses, 2 insurance and 10 freight, less a discount of
    // 7, gives 110.
    const Decimal g = le(itens.celulaEm(i, c.valTotal)) + le(itens.celulaEm(i, c.cargas[3]))
        + le(itens.celulaEm(i, c.cargas[0])) + le(itens.celulaEm(i, c.cargas[1])) - le(itens.celulaEm(i, c.cargas[2]));
    const Decimal ipi = le(itens.celulaEm(i, c.ipi));
    const QString codigo = itens.celulaEm(i, c.cst).left(3).trimmed();
    // IPI joins the own ICMS base only when the option does not keep it out, but always joins the
    // ST base: with 110 and an IPI of 11, 110 or 121 for the first, 121 for the second.
    const Decimal baseIcms = (opcoes.ipiForaBcIcms ? g : g + ipi).arredonda(2);
    const Decimal baseSubstituicao = (g + ipi).arredonda(2);
    const Decimal aliqSt = le(itens.celulaEm(i, c.aliqSt));

    static const QStringList semIcms {QStringLiteral("40"),  QStringLiteral("41"),  QStringLiteral("50"),
                                      QStringLiteral("60"),  QStringLiteral("101"), QStringLiteral("102"),
                                      QStringLiteral("103"), QStringLiteral("300"), QStringLiteral("400"),
                                      QStringLiteral("500")};
    static const QStringList soProprio {QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("51")};
    static const QStringList soSubstituicao {QStringLiteral("30"), QStringLiteral("201"), QStringLiteral("202"),
                                             QStringLiteral("203")};

    // The own ICMS of a row: base and amount written, the amount returned.
    auto icmsProprio = [&]() {
        const Decimal base = reduz(baseIcms, le(itens.celulaEm(i, c.redBc)));
        itens.setCelulaEm(i, c.bcIcms, f2(base));
        const QString& textoAliq = itens.celulaEm(i, c.aliqIcms);
        const std::optional<Decimal> aliq = Decimal::le(textoAliq);
        const Decimal valor = imposto(base, aliq.value_or(Decimal()));
        itens.setCelulaEm(i, c.valIcms, f2(valor));
        // A rate typed as zero clears the base too, while an empty or unreadable rate keeps the
        // base on the row with a zero amount.
        if (aliq && aliq->ehZero() && valor.ehZero())
            itens.setCelulaEm(i, c.bcIcms, zero2());
        return valor;
    };

    // Service rows come here whatever their code. The credit uses the unreduced ICMS base: 110,00
    // at 2,5 gives 2,75; with the option off the credit cell keeps its text.
    if (ehServico(itens, i, c) || semIcms.contains(codigo)) {
        for (int col : {c.bcIcms, c.valIcms, c.bcSt, c.valSt})
            itens.setCelulaEm(i, col, zero2());
        if (opcoes.calculaCreditoIcms)
            itens.setCelulaEm(i, c.credito,
                              f2((baseIcms * le(itens.celulaEm(i, c.aliqAplicavel)) / 100).arredonda(2)));
    } else if (soProprio.contains(codigo)) {
        icmsProprio();
        itens.setCelulaEm(i, c.bcSt, zero2());
        itens.setCelulaEm(i, c.valSt, zero2());
    } else if (soSubstituicao.contains(codigo)) {
        itens.setCelulaEm(i, c.bcIcms, zero2());
        itens.setCelulaEm(i, c.valIcms, zero2());
        Decimal s = reduz(baseSubstituicao, le(itens.celulaEm(i, c.redBcSt)));
        // Taken before the margin is added, because this is the amount deducted below. For a base
        // of 100, rate 18 and margin 40, v is 18,00 and the base becomes 140,00; with aplicaIcmsSt
        // the ST is 25,20 - 18,00 = 7,20, otherwise 18,00.
        const Decimal v = imposto(s, aliqSt);
        s = aplicaMargem(s, le(itens.celulaEm(i, c.margem)));
        itens.setCelulaEm(i, c.bcSt, f2(s));
        Decimal valorSt = v;
        if (opcoes.aplicaIcmsSt)
            valorSt = (s * aliqSt / 100 - v).arredonda(2);
        itens.setCelulaEm(i, c.valSt, f2(valorSt));
    } else {
        // Codes in none of the lists, such as 10, 70, 90 and 900, carry both taxes. The own amount
        // is deducted from the ST: 25,20 less 18,00 leaves 7,20, and a negative difference becomes
        // zero.
        const Decimal proprio = icmsProprio();
        Decimal s = reduz(baseSubstituicao, le(itens.celulaEm(i, c.redBcSt)));
        s = aplicaMargem(s, le(itens.celulaEm(i, c.margem)));
        Decimal v = imposto(s, aliqSt);
        if (proprio > Decimal()) {
            v = (v - proprio).arredonda(2);
            if (v.negativo())
                v = Decimal();
        }
        itens.setCelulaEm(i, c.valSt, f2(v));
        // For these two codes an ST base is shown only when there is ST to pay.
        const bool zeraBase = (codigo == QLatin1String("90") || codigo == QLatin1String("900")) && v <= Decimal();
        itens.setCelulaEm(i, c.bcSt, zeraBase ? zero2() : f2(s));
    }

    // Must stay after the ICMS branches, since the percentage base may read VAL. ICMS ST, which
    // they have just written.
    calculaContribuicao(itens, i, c.tipoPis, c.aliqPis, c.bcPis, c.totPis, g, ipi, opcoes, c);
    calculaContribuicao(itens, i, c.tipoCofins, c.aliqCofins, c.bcCofins, c.totCofins, g, ipi, opcoes, c);

    // Written on goods rows as well; SomaTotaisNota adds the ISSQN of service rows only.
    const Decimal baseIss = g.arredonda(2);
    itens.setCelulaEm(i, c.bcIss, f2(baseIss));
    itens.setCelulaEm(i, c.totIss, f2((baseIss * le(itens.celulaEm(i, c.aliqIss)) / 100).arredonda(2)));
}

} // namespace

// The zero text for 3, 4 or 5 places; any other count gives two places.
QString ZeroNFe(int casas)
{
    switch (casas) {
    case 3: return QStringLiteral("0,000");
    case 4: return QStringLiteral("0,0000");
    case 5: return QStringLiteral("0,00000");
    default: return QStringLiteral("0,00");
    }
}

// Recomputes every row, first replacing the charges whose flag is set in rateio. Charges without
// the flag keep what the row already has.
void RecalculaTributosItens(ItensNFe& itens, const OpcoesTributosNFe& opcoes, const TotaisNota& cargas,
                            const RateioNota& rateio)
{
    const Colunas& c = colunas();
    const int n = itens.quantidade();
    QList<Decimal> pesos;
    // One weight per row, zero included, so that part i of a spread charge belongs to row i.
    for (int i = 0; i < n; ++i)
        pesos.append(le(itens.celulaEm(i, c.valTotal)));

    // In the order insurance, freight, discount, other expenses; each charge
    // spread by the items' values, the remainder on the last item reached.
    const std::array<bool, 4> rateia {rateio.seguro, rateio.frete, rateio.desconto, rateio.despesas};
    const std::array<const QString*, 4> textos {&cargas.seguro, &cargas.frete, &cargas.desconto, &cargas.despesas};
    std::array<QList<Decimal>, 4> partes;
    for (int k = 0; k < 4; ++k)
        if (rateia[k])
            partes[k] = core::RateiaPorPeso(le(*textos[k]), pesos);

    for (int i = 0; i < n; ++i) {
        // The shares go in before calculaLinha, which reads them back from the cells for the row's
        // gross value.
        for (int k = 0; k < 4; ++k)
            if (rateia[k])
                itens.setCelulaEm(i, c.cargas[k], f2(partes[k][i]));
        calculaLinha(itens, i, opcoes, c);
    }
}

// Adds the rows into totais. The charge named by tipo keeps its header value and is flagged when
// the rows do not add up to it; the other charges are replaced by the sum of their rows.
void SomaTotaisNota(const ItensNFe& itens, const QString& tipo, TotaisNota& totais, RateioNota& rateio, int casas,
                    bool arredondaTotal)
{
    const Colunas& c = colunas();
    const QString z = ZeroNFe(casas);
    std::array<QString*, 4> campos {&totais.seguro, &totais.frete, &totais.desconto, &totais.despesas};
    for (QString* campo : campos)
        if (campo->isEmpty())
            *campo = z;

    Decimal bens, servicos, issqn, bcIcms, icms, bcSt, st, ipi, pis, cofins;
    std::array<Decimal, 4> partes;
    for (int i = 0, n = itens.quantidade(); i < n; ++i) {
        // "S" keeps a row's value out of the goods or services sum, but its taxes and charges are
        // still added.
        const bool compoe = itens.celulaEm(i, c.naoCompoe).trimmed() != QLatin1String("S");
        if (ehServico(itens, i, c)) {
            if (compoe)
                servicos += le(itens.celulaEm(i, c.valTotal));
            issqn += le(itens.celulaEm(i, c.totIss));
        } else {
            if (compoe)
                bens += le(itens.celulaEm(i, c.valTotal));
            bcIcms += le(itens.celulaEm(i, c.bcIcms));
            // Two characters also catch 400 and 500, whose ICMS calculaLinha writes as zero
            // anyway.
            const QString dois = itens.celulaEm(i, c.cst).left(2);
            if (dois != QLatin1String("40") && dois != QLatin1String("41") && dois != QLatin1String("50"))
                icms += le(itens.celulaEm(i, c.valIcms));
            bcSt += le(itens.celulaEm(i, c.bcSt));
            st += le(itens.celulaEm(i, c.valSt));
            ipi += le(itens.celulaEm(i, c.ipi));
        }
        pis += le(itens.celulaEm(i, c.totPis));
        cofins += le(itens.celulaEm(i, c.totCofins));
        for (int k = 0; k < 4; ++k)
            partes[k] += le(itens.celulaEm(i, c.cargas[k]));
    }

    static const std::array<QString, 4> palavras {QStringLiteral("SEGURO"), QStringLiteral("FRETE"),
                                                  QStringLiteral("DESCONTO"), QStringLiteral("DESPESAS")};
    std::array<bool*, 4> flags {&rateio.seguro, &rateio.frete, &rateio.desconto, &rateio.despesas};
    std::array<Decimal, 4> cargas;
    for (int k = 0; k < 4; ++k) {
        // With tipo "FRETE", a header of 30,00 and rows adding up to 20,00, the 30,00 stays and
        // the freight flag goes up, so the next recalculation spreads it. If tipo is none of the
        // four words, all flags go down.
        if (tipo == palavras[k]) {
            cargas[k] = le(*campos[k]);
            *flags[k] = cargas[k].arredonda(4) != partes[k].arredonda(4);
        } else {
            cargas[k] = partes[k];
            *flags[k] = false;
        }
    }

    // Uses the header value of the charge named by tipo, even before it is spread. ICMS, PIS,
    // COFINS and ISSQN are not added.
    const Decimal total = bens + servicos - cargas[2] + cargas[0] + cargas[3] + st + cargas[1] + ipi;
    totais.produtos = bens.formata(casas);
    totais.servicos = servicos.formata(casas);
    for (int k = 0; k < 4; ++k)
        *campos[k] = cargas[k].formata(casas);
    totais.bcIcms = bcIcms.formata(casas);
    totais.icms = icms.formata(casas);
    totais.bcIcmsSt = bcSt.formata(casas);
    totais.icmsSt = st.formata(casas);
    totais.ipi = f2(ipi);
    totais.pis = f2(pis);
    totais.cofins = f2(cofins);
    totais.issqn = f2(issqn);
    // A total of 10,019 becomes 10,02 when rounded and 10,01 when cut.
    totais.totalNota = f2(arredondaTotal ? total.arredonda(2) : total.trunca(2));
}

// Rewrites a typed value in place with a decimal comma and returns it as well. The separators
// decide the reading: "1,234.56" and "1.234,56" both become "1234,56" before formatting.
QString NormalizaValorNFe(QString& texto, int casas)
{
    int separadores = 0;
    QChar ultimo;
    for (QChar ch : texto)
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.')) {
            ++separadores;
            ultimo = ch;
        }
    QString t = texto;
    // A single separator is taken as the decimal one, so "1.234" is read as 1,234 and not as a
    // thousand.
    if (separadores < 2) {
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    } else if (ultimo == QLatin1Char('.')) {
        t.remove(QLatin1Char(','));
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    } else {
        t.remove(QLatin1Char('.'));
    }
    // Text that is no number becomes zero with two places, whatever casas asks for.
    if (!Decimal::ehNumero(t)) {
        texto = QStringLiteral("0,00");
        return texto;
    }
    texto = core::FormataNumero(t, casas);
    return texto;
}

} // namespace nfe::entry
