/*
 * Reads what the operator types for installments and proposes their values and due dates. Input
 * that cannot be read comes back as an empty optional. Proposals are asked for in order, since
 * later ones depend on what was confirmed before.
 */
#include "parcelaspagar.h"

#include "core/extenso.h"

#include <QRegularExpression>

#include <limits>

namespace finance::payables {

std::optional<int> QuantidadeDeParcelas(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 1;
    // The number conversion alone would let a sign through, as in -3. Zero passes.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

std::optional<QDate> DataDigitadaPagar(const QString& texto)
{
    static const QRegularExpression comBarras(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    static const QRegularExpression semBarras(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QString t = texto.trimmed();
    QRegularExpressionMatch m = comBarras.match(t);
    if (!m.hasMatch())
        m = semBarras.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString DataDaGradePagar(const QString& texto)
{
    const std::optional<QDate> d = DataDigitadaPagar(texto);
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

core::Decimal ValorPropostoPagar(const core::Decimal& total, int quantidade, int i,
                                 const core::Decimal& somaAnteriores)
{
    // 100.00 in three gives 33.33, 33.33 and then 33.34 as the rest.
    if (i >= quantidade)
        return (total - somaAnteriores).arredonda(2);
    return (total / core::Decimal(quantidade)).trunca(2);
}

QDate VencimentosPropostos::proposta(int i) const
{
    // With the base moved to installment 3, installment 5 is the third date counted from it.
    return core::VencimentoDaParcela(m_base, i - m_indiceBase + 1);
}

void VencimentosPropostos::confirma(int i, const QDate& data)
{
    // Keeping the old base matters at month ends: a 31 proposed as 28/02 and accepted still gives
    // 31/03 next.
    if (data == proposta(i))
        return;
    m_base = data;
    m_indiceBase = i;
}

} // namespace finance::payables
