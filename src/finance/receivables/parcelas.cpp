/*
 * Splits one amount into installments in a single pass, carrying the sum of the values already
 * given so that the last one can close the total, with documents built on the part before the
 * slash of what DocumentoDaGeracao returns.
 */
#include "parcelas.h"

#include "core/extenso.h"

namespace finance {

QString RotuloParcela(int numero, int quantidade)
{
    return QString::number(numero).rightJustified(2, u' ') + u'/' + QString::number(quantidade).rightJustified(2, u' ');
}

QString DocumentoDaGeracao(const QString& documento)
{
    if (documento.isEmpty())
        return QStringLiteral("1/1");
    if (!documento.contains(u'/'))
        return documento + QStringLiteral("/1");
    return documento;
}

QVector<ParcelaGerada> GeraParcelas(const core::Decimal& total, int quantidade, const QDate& primeiro,
                                    const QString& documento)
{
    QVector<ParcelaGerada> parcelas;
    if (quantidade < 1)
        return parcelas;
    const QString base = DocumentoDaGeracao(documento).section(u'/', 0, 0);
    bool numerica = false;
    const qlonglong numeroBase = base.toLongLong(&numerica);
    const core::Decimal valor = (total / core::Decimal(quantidade)).arredonda(2);
    core::Decimal anteriores;
    parcelas.reserve(quantidade);
    for (int i = 1; i <= quantidade; ++i) {
        ParcelaGerada p;
        p.numero = i;
        p.quantidade = quantidade;
        p.vencimento = core::VencimentoDaParcela(primeiro, i);
        // The last installment absorbs the rounding: 100.00 in 3 gives 33.33, 33.33 and 100.00 -
        // 66.66 = 33.34.
        p.valor = i < quantidade ? valor : (total - anteriores).arredonda(2);
        anteriores += p.valor;
        // Base "500" gives 500/1, 501/2, 502/3, while "A5" gives A5/1, A5/2; a numeric base loses
        // its leading zeros.
        p.documento = (numerica ? QString::number(numeroBase + i - 1) : base) + u'/' + QString::number(i);
        parcelas.append(p);
    }
    return parcelas;
}

} // namespace finance
