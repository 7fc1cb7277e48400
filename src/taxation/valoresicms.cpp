/*
 * Computes ICMS and ICMS ST values from the texts of the form's boxes and turns the results back
 * into box text. Both calculations read base and rate through positivoValoresicms, so unreadable
 * text, zero and a negative number all lead to a value of 0. FormataValorIcms writes each result
 * for its box. Separate from the arithmetic, a CST text decides where Enter leads, and the two
 * CFOP lists are filtered from CfopOficiais and kept.
 */
#include "valoresicms.h"

#include "catalogos.h"
#include "referencias.h"

#include <algorithm>

namespace taxation {

std::optional<core::Decimal> NumeroDaCaixa(const QString& texto) { return core::Decimal::le(texto); }

QString NormalizaNumeroIcms(const QString& texto)
{
    const auto n = NumeroDaCaixa(texto);
    return (n ? *n : core::Decimal(0)).formata(2, false);
}

namespace {

std::optional<core::Decimal> positivoValoresicms(const QString& texto)
{
    const auto n = NumeroDaCaixa(texto);
    if (n && *n > core::Decimal(0))
        return n;
    return std::nullopt;
}

core::Decimal naoNegativo(const core::Decimal& v) { return v.negativo() ? core::Decimal(0) : v; }

} // namespace

core::Decimal CalculaValorIcms(const QString& base, const QString& aliquota)
{
    const auto b = positivoValoresicms(base);
    const auto a = positivoValoresicms(aliquota);
    if (!b || !a)
        return core::Decimal(0);
    // A base of "1.000,00" at a rate of "18" gives 1000 × 18 / 100 = 180.
    return naoNegativo(*b * *a / core::Decimal(100));
}

core::Decimal CalculaValorIcmsSt(const QString& baseSt, const QString& aliquotaSt, bool valorIcmsAberto,
                                 const QString& valorIcms)
{
    const auto b = positivoValoresicms(baseSt);
    const auto a = positivoValoresicms(aliquotaSt);
    if (!b || !a)
        return core::Decimal(0);
    core::Decimal st = *b * *a / core::Decimal(100);
    // With an ST base of 1500 at 18 the tax is 270, and an own ICMS of 180 leaves 90. An own ICMS
    // of 300 would leave -30, which comes back as 0. A blank or unreadable own value subtracts
    // nothing.
    if (valorIcmsAberto)
        if (const auto proprio = positivoValoresicms(valorIcms))
            st -= *proprio;
    return naoNegativo(st);
}

QString FormataValorIcms(const core::Decimal& valor, bool milhares)
{
    return naoNegativo(valor).formata(2, milhares);
}

QString ValorIcmsProduto(const QString& base, const QString& aliquota)
{
    return FormataValorIcms(CalculaValorIcms(base, aliquota), false);
}

QString ValorIcmsStProduto(const QString& baseSt, const QString& aliquotaSt, bool valorIcmsAberto,
                           const QString& valorIcms)
{
    return FormataValorIcms(CalculaValorIcmsSt(baseSt, aliquotaSt, valorIcmsAberto, valorIcms), true);
}

bool EnterVaiParaSalvar(CaixaEnterIcms caixa, const QString& textoCst)
{
    const QString codigo = CodigoDaLista(textoCst);
    const auto em = [&](std::initializer_list<const char*> codigos) {
        return std::any_of(codigos.begin(), codigos.end(), [&](const char* c) { return codigo == QLatin1String(c); });
    };
    switch (caixa) {
    case CaixaEnterIcms::Cst:
        return textoCst.trimmed().isEmpty() || em({"102", "103", "300", "400"});
    case CaixaEnterIcms::ValorIcms:
        return em({"00", "20", "40", "41", "50", "51"});
    case CaixaEnterIcms::ValorSt:
        return em({"10", "30", "70", "90", "201", "202", "203", "900"});
    case CaixaEnterIcms::StRetido:
        return em({"60", "500"});
    case CaixaEnterIcms::Credito:
        return em({"101"});
    }
    return false;
}

namespace {

// The codes of the official table, group headings included, whose first
// digit is one of the two, up to the x.949 of the second group (that group's
// codes from x.950 on are not offered), each written as a digit, a point and
// three digits.
QStringList listaCfop(QChar primeiro, QChar segundo)
{
    const QString ultimo = QString(segundo) + QStringLiteral("949");
    QStringList l;
    for (const QStringList& linha : CfopOficiais()) {
        // The size test comes before c[0], which needs a non-empty string, and it also makes the
        // text comparison with ultimo agree with numeric order. For groups 1 and 5 the limit is
        // "5949": "1102" becomes "1.102", while "5950" is left out.
        const QString c = linha.value(0).trimmed();
        if (c.size() != 4 || (c[0] != primeiro && c[0] != segundo) || c > ultimo)
            continue;
        l << c.left(1) + QLatin1Char('.') + c.mid(1);
    }
    return l;
}

} // namespace

const QStringList& ListaCfopDentroUf()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QStringList l = listaCfop(QLatin1Char('1'), QLatin1Char('5'));
    return l;
}

const QStringList& ListaCfopForaUf()
{
    static const QStringList l = listaCfop(QLatin1Char('2'), QLatin1Char('6'));
    return l;
}

} // namespace taxation
