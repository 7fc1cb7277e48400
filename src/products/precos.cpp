/*
 * Converts the cost, margin and price texts of the product register to numbers and back, and
 * derives one of the three from the other two. RecalculaPrecos is the centre: it tidies the texts
 * through ArrumaValor and ArrumaMargem, computes with PercentualDe and tidies again. The other
 * functions serve loading, saving, the SQL form and the cost calculator. Apart from the configured
 * decimals, results depend on the arguments alone.
 */
#include "precos.h"

#include "core/configini.h"

namespace products {

using core::Decimal;

int CasasDecimais(int configurado) { return configurado >= 2 && configurado <= 5 ? configurado : 2; }

int CasasDoProgramaConfigurado() { return CasasDecimais(core::ini().INI_NFE_CASAS_APOS_VIRGULA); }

QString ArrumaValor(const QString& texto, int casas, bool zeroSeInvalido)
{
    const std::optional<Decimal> v = Decimal::le(texto);
    if (!v)
        return zeroSeInvalido ? Decimal(0).formata(casas, false) : texto;
    return v->formata(casas, false);
}

QString TextoMargem(const Decimal& margem)
{
    // Only a comma in the text brings in the two decimals: 33,3333 becomes 33,33, while 30 stays
    // 30.
    const QString t = margem.texto();
    return t.contains(u',') ? margem.formata(2, false) : t;
}

QString ArrumaMargem(const QString& texto, bool zeroSeInvalido)
{
    const std::optional<Decimal> v = Decimal::le(texto);
    if (!v)
        return zeroSeInvalido ? QStringLiteral("0") : texto;
    return TextoMargem(*v);
}

Decimal PercentualDe(const Decimal& total, const Decimal& parte)
{
    if (total.ehZero() || parte.ehZero())
        return Decimal(0);
    return parte.arredonda(4) * Decimal(100) / total;
}

namespace {

Decimal valor(const QString& t) { return Decimal::le(t).value_or(Decimal(0)); }

Precos arruma(const Precos& p, int casas)
{
    return {ArrumaValor(p.custo, casas), ArrumaMargem(p.margem), ArrumaValor(p.venda, casas)};
}

} // namespace

Precos RecalculaPrecos(const Precos& precos, CaixaPreco deixada, int casas)
{
    // The numbers come from the tidied texts, so the result follows from the rounded values, and
    // an unreadable text counts as zero. One call recomputes at most one box.
    Precos p = arruma(precos, casas);
    const Decimal c = valor(p.custo), m = valor(p.margem), v = valor(p.venda);
    const Decimal zero(0), cem(100);
    const auto venda = [&] { p.venda = (c + c * m / cem).formata(casas, false); };
    // Cost 10 and price 13 give 130 − 100, a margin of 30.
    const auto margem = [&] { p.margem = TextoMargem(PercentualDe(c, v) - cem); };
    const auto custo = [&] {
        // A margin of −100 leaves nothing to divide by: the cost stays.
        if ((m + cem).ehZero())
            return;
        // Price 13 at margin 30 gives 1300 / 130, a cost of 10.
        p.custo = (v * cem / (m + cem)).formata(casas, false);
    };
    switch (deixada) {
    case CaixaPreco::Custo:
        if (c > zero && m > zero)
            venda();
        else if (c > zero && m <= zero && v > zero)
            margem();
        else if (c <= zero && m > zero && v > zero)
            custo();
        break;
    case CaixaPreco::Margem:
        // With cost and price above zero, a margin of zero or less is replaced by the one they
        // give.
        if (m > zero && c > zero)
            venda();
        else if (m > zero && c <= zero && v > zero)
            custo();
        else if (m <= zero && c > zero && v > zero)
            margem();
        break;
    case CaixaPreco::Venda:
        if (v > zero && c > zero)
            margem();
        else if (v > zero && c <= zero)
            custo();
        else if (v <= zero && c > zero && m > zero)
            venda();
        break;
    }
    return arruma(p, casas);
}

QString MargemCarregada(const Decimal& custo, const Decimal& venda)
{
    return TextoMargem(PercentualDe(custo, venda) - Decimal(100));
}

QString MargemGravada(const QString& custo, const QString& venda)
{
    const Decimal c = valor(custo), v = valor(venda);
    // Taking the percentage of the difference makes a zero cost store 0, where MargemCarregada
    // shows −100.
    return PercentualDe(c, v - c).texto();
}

std::optional<QString> NumeroParaSql(const QString& texto, int casas)
{
    const std::optional<Decimal> v = Decimal::le(texto);
    if (!v)
        return std::nullopt;
    return v->paraSql(casas);
}

Decimal CalculaCusto(const Decimal& valor, const std::optional<Decimal>& ipi, const std::optional<Decimal>& frete,
                     const std::optional<Decimal>& total)
{
    // Freight is spread over the cost with IPI included: 100 plus 10% is 110, and freight 50 on a
    // total of 1000 adds 5% of it, giving 115,5.
    Decimal custo = valor;
    if (ipi)
        custo = valor + valor * *ipi / Decimal(100);
    Decimal parte(0);
    if (frete && total && !total->ehZero())
        parte = *frete / *total;
    if (parte > Decimal(0))
        custo = custo + parte * custo;
    return custo;
}

bool TeclaDePreco(int codigo) { return codigo == 8 || codigo == ',' || (codigo >= '0' && codigo <= '9'); }

} // namespace products
