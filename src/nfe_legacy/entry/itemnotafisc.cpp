/*
 * Settles quantity, unit value and total after the operator leaves one of the three boxes. Each
 * text is read as a number above zero or as nothing, and rewritten in its display form. The box
 * just left and the numbers present then decide which value is calculated and which is set to
 * zero.
 */
#include "itemnotafisc.h"

#include "core/decimal.h"

namespace nfe_legacy::entry {
namespace {

using core::Decimal;

// A quantity as the box shows it: its plain number, with the decimals only when it has a fraction.
QString quantidadeItemNotaFisc(const Decimal& q, int casas)
{
    const QString simples = q.texto();
    return simples.contains(QLatin1Char(',')) ? q.formata(casas) : simples;
}

} // namespace

ValoresItemNotaFisc DerivaValoresItem(ValoresItemNotaFisc v, CaixaItemNotaFisc saiu, int casas, bool complementar)
{
    const Decimal zero;
    // Unreadable, zero and negative texts all become an empty optional, so the cases below only
    // ask whether a number is there, and no division meets a zero divisor.
    const auto positivo = [](const QString& t) {
        const std::optional<Decimal> d = Decimal::le(t);
        return d && !d->negativo() && !d->ehZero() ? d : std::nullopt;
    };
    // Steps 1 to 3: each box in its own form.
    std::optional<Decimal> u = positivo(v.unitario);
    v.unitario = u ? u->formata(casas) : zero.formata(casas);
    std::optional<Decimal> q = positivo(v.quantidade);
    v.quantidade = q ? quantidadeItemNotaFisc(*q, casas) : QStringLiteral("0");
    std::optional<Decimal> t = positivo(v.total);
    v.total = t ? t->formata(casas) : zero.formata(casas);
    if (!complementar) {
        // The calculations use the numbers read from the boxes, not the texts already formatted
        // above.
        const auto produto = [&] { return (*q * *u).formata(casas); };
        const auto unidade = [&] { return (*t / *q).formata(casas); };
        const auto quantidade = [&] { return quantidadeItemNotaFisc(*t / *u, casas); };
        const QString z = zero.formata(casas);
        // With quantity 4, unit value 3, total 10 and two decimals, leaving the quantity or the
        // unit value makes the total 12,00, while leaving the total keeps 10 and makes the unit
        // value 2,50.
        switch (saiu) {
        case CaixaItemNotaFisc::Quantidade:
            if (q && u)
                v.total = produto();
            else if (q && t)
                v.unitario = unidade();
            else if (q)
                v.unitario = v.total = z;
            else if (!u)
                v.quantidade = QStringLiteral("0"), v.unitario = z;
            else if (t)
                v.quantidade = quantidade();
            else
                v.quantidade = QStringLiteral("0"), v.total = z;
            break;
        case CaixaItemNotaFisc::Unitario:
            if (u && q)
                v.total = produto();
            else if (u && t)
                v.quantidade = quantidade();
            else if (u)
                v.quantidade = QStringLiteral("0"), v.total = z;
            else if (!q)
                v.quantidade = QStringLiteral("0"), v.unitario = z;
            else if (t)
                v.unitario = unidade();
            else
                v.unitario = v.total = z;
            break;
        case CaixaItemNotaFisc::Total:
            // A total left empty is calculated again when the other two are present.
            if (!t && !u)
                v.unitario = v.total = z;
            else if (!t && q)
                v.total = produto();
            else if (!t)
                v.quantidade = QStringLiteral("0"), v.total = z;
            else if (q)
                v.unitario = unidade();
            else if (u)
                v.quantidade = quantidade();
            else
                v.quantidade = QStringLiteral("0"), v.unitario = z;
            break;
        }
    }
    // Done for a complementary note as well: "1.234,50" leaves as "1234,50".
    for (QString* c : {&v.quantidade, &v.unitario, &v.total})
        c->remove(QLatin1Char('.'));
    return v;
}

} // namespace nfe_legacy::entry
