/*
 * Splits an amount over weighted lines, letting one line absorb the rounding difference.
 */
#include "rateio.h"

namespace core {

QList<Decimal> RateiaPorPeso(const Decimal& valor, const QList<Decimal>& pesos)
{
    Decimal total;
    for (const Decimal& p : pesos)
        total += p;
    Decimal percentual;
    if (!valor.ehZero() && !total.ehZero())
        percentual = (valor * 100 / total).arredonda(4);
    Decimal resto = valor;
    bool esgotado = false;
    QList<Decimal> partes;
    partes.reserve(pesos.size());
    for (qsizetype i = 0; i < pesos.size(); ++i) {
        if (esgotado) {
            partes.append(Decimal());
            continue;
        }
        const Decimal parte = (pesos[i] * percentual / 100).arredonda(2);
        // With 100 over weights 1, 1, 1 the rate is 3333.3333 and each share 33.33. The last line
        // takes the remaining 33.34, so the sum stays 100.
        if (resto - parte <= Decimal() || i == pesos.size() - 1) {
            partes.append(resto.arredonda(2));
            resto = Decimal();
            esgotado = true;
        } else {
            partes.append(parte);
            resto -= parte;
        }
    }
    return partes;
}

} // namespace core
