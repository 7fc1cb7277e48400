/*
 * Computes the ICMS and ICMS ST cells of an item grid in place, reading texts into Decimal values
 * and writing texts back. The constructor fixes the column positions, celulaInvalida looks for
 * cells that do not read as numbers, and recalcula does the work, relying on that check because it
 * takes such cells as 0. Both sort an item into one of four groups by the code at the start of its
 * CST cell, and the group decides which cells are read. Later steps of a line read cells that
 * earlier ones wrote, so their order matters.
 */
#include "recalculonotafisc.h"

#include "core/decimal.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QStringList>

namespace nfe_legacy::entry {
namespace {

using core::Decimal;

// Which taxes are computed for an item: none, its own ICMS, ICMS ST alone, or both, with the own
// value deducted from the ST value.
enum class GrupoIcmsNotaFisc { SemIcms, Proprio, SoSubstituicao, ProprioESubstituicao };

// Compares the whole code, so callers cut the cell to three characters and trim it: "00 - x" gives
// "00 " and then "00". A code in no list, such as "10", "70", "90", "900" or an empty one, falls
// to the group with both taxes.
GrupoIcmsNotaFisc grupoRecalculoNotaFisc(const QString& codigo)
{
    static const QStringList semIcms {QStringLiteral("40"),  QStringLiteral("41"),  QStringLiteral("50"),
                                      QStringLiteral("60"),  QStringLiteral("101"), QStringLiteral("102"),
                                      QStringLiteral("103"), QStringLiteral("300"), QStringLiteral("400"),
                                      QStringLiteral("500")};
    static const QStringList proprio {QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("51")};
    static const QStringList substituicao {QStringLiteral("30"), QStringLiteral("201"), QStringLiteral("202"),
                                           QStringLiteral("203")};
    if (semIcms.contains(codigo))
        return GrupoIcmsNotaFisc::SemIcms;
    if (proprio.contains(codigo))
        return GrupoIcmsNotaFisc::Proprio;
    if (substituicao.contains(codigo))
        return GrupoIcmsNotaFisc::SoSubstituicao;
    return GrupoIcmsNotaFisc::ProprioESubstituicao;
}

// Gives -1 for a caption the grid lacks. The cell helpers of the class test for it, so a missing
// column reads as empty or 0 and is not written.
int colunaRecalculoNotaFisc(const core::Grade& g, const char16_t* titulo)
{
    const QString c = core::ColunaPorTitulo(&g, QString::fromUtf16(titulo));
    return c.isEmpty() ? -1 : c.toInt();
}

// A number cell read without a test (checked before the run), or a tested
// one: 0 when it is not a number.
Decimal valorRecalculoNotaFisc(const QString& texto) { return Decimal::le(texto).value_or(Decimal()); }

const QString& zeroRecalculoNotaFisc()
{
    static const QString z = QStringLiteral("0,00");
    return z;
}

} // namespace

QString MensagemCelulaInvalidaNotaFisc(const CelulaInvalidaNotaFisc& c)
{
    // The caption goes in last, so a percent sign inside it is not taken for a place marker.
    return QStringLiteral("A linha %1 dos itens tem um valor inválido na coluna %2, verifique.")
        .arg(c.linha)
        .arg(c.coluna);
}

// The positions are taken once, so the grid must outlive this object and keep its column order
// meanwhile. m_cargas has to follow CargaNotaFisc, whose values index it.
RecalculoItensNotaFisc::RecalculoItensNotaFisc(core::Grade& itens)
    : m_itens(itens)
    , m_valTotal(colunaRecalculoNotaFisc(itens, u"VAL.TOTAL"))
    , m_cst(colunaRecalculoNotaFisc(itens, u"CST"))
    , m_redBc(colunaRecalculoNotaFisc(itens, u"RED. BC ICMS"))
    , m_aliqIcms(colunaRecalculoNotaFisc(itens, u"ALIQ. ICMS"))
    , m_bcIcms(colunaRecalculoNotaFisc(itens, u"BC ICMS"))
    , m_valIcms(colunaRecalculoNotaFisc(itens, u"VAL. ICMS"))
    , m_redBcSt(colunaRecalculoNotaFisc(itens, u"RED. BC ICMS ST"))
    , m_margem(colunaRecalculoNotaFisc(itens, u"MARG. VALOR ADIC"))
    , m_aliqSt(colunaRecalculoNotaFisc(itens, u"ALIQ. ICMS ST"))
    , m_bcSt(colunaRecalculoNotaFisc(itens, u"BC ICMS ST"))
    , m_valSt(colunaRecalculoNotaFisc(itens, u"VAL. ICMS ST"))
    , m_ipi(colunaRecalculoNotaFisc(itens, u"TOTAL IPI"))
    , m_cargas {colunaRecalculoNotaFisc(itens, u"SEGURO"), colunaRecalculoNotaFisc(itens, u"FRETE"),
                colunaRecalculoNotaFisc(itens, u"DESCONTO"), colunaRecalculoNotaFisc(itens, u"OUTRAS DESPESAS")}
{
}

std::optional<CelulaInvalidaNotaFisc> RecalculoItensNotaFisc::celulaInvalida(const Entrada& e) const
{
    const int n = m_itens.Rows() - 2;
    const auto texto = [this](int linha, int coluna) {
        return coluna < 0 ? QString() : m_itens.TextMatrix(linha, coluna);
    };
    const auto titulo = [this](int coluna) { return m_itens.TextMatrix(0, coluna); };
    // All lines are tested before any other cell because the sum of VAL.TOTAL weighs each share. A
    // missing column has no header cell to quote, so its caption is spelled out.
    for (int i = 1; i <= n; ++i)
        if (!Decimal::ehNumero(texto(i, m_valTotal)))
            return CelulaInvalidaNotaFisc {i, m_valTotal < 0 ? QStringLiteral("VAL.TOTAL") : titulo(m_valTotal)};
    for (int i = 1; i <= n; ++i) {
        const GrupoIcmsNotaFisc grupo = grupoRecalculoNotaFisc(texto(i, m_cst).left(3).trimmed());
        // recalcula takes no charge, reduction or margin as a number for this group, so a bad text
        // there does not stop the run.
        if (grupo == GrupoIcmsNotaFisc::SemIcms)
            continue;
        QList<int> lidas;
        for (int k = 0; k < 4; ++k)
            if (!e.rateia[k])   // a spread charge is written before it is read
                lidas << m_cargas[k];
        if (grupo != GrupoIcmsNotaFisc::SoSubstituicao)
            lidas << m_redBc;
        if (grupo != GrupoIcmsNotaFisc::Proprio)
            lidas << m_redBcSt << m_margem;
        for (int c : lidas) {
            const QString t = texto(i, c);
            // An empty cell passes: recalcula fills an empty charge with "0,00" and skips an empty
            // reduction or margin. A missing column also reads as empty, so titulo gets only valid
            // positions here.
            if (!t.isEmpty() && !Decimal::ehNumero(t))
                return CelulaInvalidaNotaFisc {i, titulo(c)};
        }
    }
    return std::nullopt;
}

void RecalculoItensNotaFisc::recalcula(const Entrada& e)
{
    core::Grade& g = m_itens;
    const int n = g.Rows() - 2;
    if (n < 1)
        return;
    const auto le = [&g](int linha, int coluna) {
        return coluna < 0 ? Decimal() : valorRecalculoNotaFisc(g.TextMatrix(linha, coluna));
    };
    const auto celula = [&g](int linha, int coluna) { return coluna < 0 ? QString() : g.TextMatrix(linha, coluna); };
    const auto poe = [&g](int linha, int coluna, const QString& t) {
        if (coluna >= 0)
            g.setTextMatrix(linha, coluna, t);
    };
    const auto dois = [](const Decimal& d) { return d.formata(2); };

    // Weight, percentages and remainders of the spreading.
    Decimal peso;
    for (int i = 1; i <= n; ++i)
        peso += le(i, m_valTotal);
    std::array<Decimal, 4> pct, resto;
    for (int k = 0; k < 4; ++k) {
        const Decimal s = valorRecalculoNotaFisc(e.caixas[k]);
        // The charge as a percentage of the summed totals, to four decimals. The test avoids a
        // division by zero; with a zero weight the whole charge reaches the last line through
        // resto.
        pct[k] = s.ehZero() || peso.ehZero() ? Decimal() : (s * 100 / peso).arredonda(4);
        resto[k] = s;
    }

    std::optional<QString> regime;
    // Called only behind comMargem, so a note without margins does not ask for the regime. An
    // unset function counts as a regime other than "3".
    const auto normal = [&] {
        if (!regime)
            regime = e.regime ? e.regime() : QString();
        return *regime == QLatin1String("3");
    };

    for (int i = 1; i <= n; ++i) {
        // The taxed groups overwrite these four cells in any note. The group without ICMS zeroes
        // them too, except in a complementary note, where they keep what they held.
        if (!e.complementar)
            for (int c : {m_bcIcms, m_valIcms, m_bcSt, m_valSt})
                poe(i, c, QStringLiteral("CALCULAR"));
        const Decimal vt = le(i, m_valTotal);
        for (int k = 0; k < 4; ++k) {
            if (!e.rateia[k])
                continue;
            // The last line takes the remainder instead of a share, so the parts add up to the
            // charge. With two decimals, freight 10 over three items of 100 gives 3.3333 percent,
            // shares of 3.33 and 3.33, and 3.34 here.
            if (i == n) {
                poe(i, m_cargas[k], resto[k].texto());
                resto[k] = Decimal();
            } else {
                const Decimal parte = (vt.arredonda(4) * pct[k] / 100).arredonda(e.casas);
                poe(i, m_cargas[k], parte.formata(e.casas));
                resto[k] = resto[k].arredonda(2) - parte;
            }
        }
        for (int c : m_cargas)
            if (celula(i, c).isEmpty())
                poe(i, c, zeroRecalculoNotaFisc());

        const GrupoIcmsNotaFisc grupo = grupoRecalculoNotaFisc(celula(i, m_cst).left(3).trimmed());
        if (grupo == GrupoIcmsNotaFisc::SemIcms) {
            if (!e.complementar)
                for (int c : {m_bcIcms, m_valIcms, m_bcSt, m_valSt})
                    poe(i, c, zeroRecalculoNotaFisc());
            continue;
        }
        // Reads the charge cells back from the grid, so it must follow the spreading. Total 100,
        // discount 5, insurance 2, expenses 3 and freight 10 give 110.
        const Decimal bruto = vt - le(i, m_cargas[DescontoNotaFisc]) + le(i, m_cargas[SeguroNotaFisc])
            + le(i, m_cargas[DespesasNotaFisc]) + le(i, m_cargas[FreteNotaFisc]);
        const Decimal ipi = le(i, m_ipi);
        const Decimal aliqSt = le(i, m_aliqSt);
        // Base 200 with a reduction of 25 gives 150. Without a positive reduction the base returns
        // untouched, so the callers round it beforehand.
        const auto reduzida = [&](Decimal base, int coluna) {
            if (!celula(i, coluna).isEmpty()) {
                const Decimal reducao = le(i, coluna);
                if (reducao > Decimal())
                    base = (base - base * reducao / 100).arredonda(2);
            }
            return base;
        };
        const bool comMargem = !celula(i, m_margem).isEmpty() && le(i, m_margem) > Decimal();
        const auto margem = [&](const Decimal& base) {
            return (base * (Decimal(1) + le(i, m_margem) / 100)).arredonda(2);
        };
        const auto imposto = [](const Decimal& base, const Decimal& aliquota) {
            return aliquota > Decimal() ? (base * aliquota / 100).arredonda(2) : Decimal();
        };

        if (grupo == GrupoIcmsNotaFisc::SoSubstituicao) {
            poe(i, m_bcIcms, zeroRecalculoNotaFisc());
            poe(i, m_valIcms, zeroRecalculoNotaFisc());
            Decimal bst = reduzida((bruto + ipi).arredonda(2), m_redBcSt);
            poe(i, m_bcSt, dois(bst));
            poe(i, m_valSt, dois(imposto(bst, aliqSt)));
            if (comMargem && !normal()) {
                bst = margem(bst);
                poe(i, m_bcSt, dois(bst));
            }
            continue;
        }

        // Own ICMS.
        const Decimal base = reduzida(bruto.arredonda(2), m_redBc);
        poe(i, m_bcIcms, dois(base));
        // Kept optional to tell a rate of 0, which also clears the base cell below, from a text
        // that is no number, which leaves the base and gives a tax of 0.
        const std::optional<Decimal> aliq = Decimal::le(celula(i, m_aliqIcms));
        const Decimal proprio = imposto(base, aliq.value_or(Decimal()));
        poe(i, m_valIcms, dois(proprio));
        if (aliq && aliq->ehZero() && proprio.ehZero())
            poe(i, m_bcIcms, zeroRecalculoNotaFisc());
        if (grupo == GrupoIcmsNotaFisc::Proprio) {
            poe(i, m_bcSt, zeroRecalculoNotaFisc());
            poe(i, m_valSt, zeroRecalculoNotaFisc());
            continue;
        }

        // ICMS ST after the own value.
        Decimal bst = reduzida((bruto + ipi).arredonda(2), m_redBcSt);
        poe(i, m_bcSt, dois(bst));
        // For regime "3" the margin must enter before the tax. Total 100 without charges, IPI 10,
        // margin 40 and both rates 18: the base 110 becomes 154, its tax is 27.72, and less the
        // own 18.00 the ST value is 9.72.
        if (comMargem && normal()) {
            bst = margem(bst);
            poe(i, m_bcSt, dois(bst));
        }
        Decimal vst = imposto(bst, aliqSt);
        if (proprio > Decimal()) {
            vst = (vst - proprio).arredonda(2);
            // An own value above the ST tax gives 0, not a negative cell.
            if (vst.negativo())
                vst = Decimal();
        }
        poe(i, m_valSt, dois(vst));
        const QString codigo = celula(i, m_cst).left(3).trimmed();
        // bst is reset along with the cell, because the margin step below multiplies bst and would
        // otherwise write a base back.
        if ((codigo == QLatin1String("90") || codigo == QLatin1String("900")) && vst <= Decimal()) {
            bst = Decimal();
            poe(i, m_bcSt, zeroRecalculoNotaFisc());
        }
        if (comMargem && !normal()) {
            bst = margem(bst);
            poe(i, m_bcSt, dois(bst));
        }
    }
}

} // namespace nfe_legacy::entry
