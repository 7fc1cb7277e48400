#include "valoresicms.h"

#include "catalogos.h"
#include "referencias.h"

#include <QSet>

#include <algorithm>

namespace taxation {

std::optional<core::Decimal> NumeroDaCaixa(const QString& texto) { return core::Decimal::le(texto); }

QString NormalizaNumeroIcms(const QString& texto)
{
    const auto n = NumeroDaCaixa(texto);
    return (n ? *n : core::Decimal(0)).formata(2, false);
}

namespace {

std::optional<core::Decimal> positivo(const QString& texto)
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
    const auto b = positivo(base);
    const auto a = positivo(aliquota);
    if (!b || !a)
        return core::Decimal(0);
    return naoNegativo(*b * *a / core::Decimal(100));
}

core::Decimal CalculaValorIcmsSt(const QString& baseSt, const QString& aliquotaSt, bool valorIcmsAberto,
                                 const QString& valorIcms)
{
    const auto b = positivo(baseSt);
    const auto a = positivo(aliquotaSt);
    if (!b || !a)
        return core::Decimal(0);
    core::Decimal st = *b * *a / core::Decimal(100);
    if (valorIcmsAberto)
        if (const auto proprio = positivo(valorIcms))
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

// The codes of the table whose first digit is one of the two, with the
// headings of their groups: d.000, d.h00 for each hundred used, and d.h50 for
// each half hundred used below 900 (the table's subgroups).
QStringList listaCfop(QChar primeiro, QChar segundo)
{
    QSet<int> codigos;
    for (const QStringList& linha : CfopEmbutidos()) {
        const QString c = linha.value(0).trimmed();
        if (c.size() != 4 || (c[0] != primeiro && c[0] != segundo))
            continue;
        bool ok = false;
        const int n = c.toInt(&ok);
        if (!ok)
            continue;
        codigos.insert(n);
        codigos.insert(n / 1000 * 1000);
        const int centena = n / 100 * 100;
        codigos.insert(centena);
        if (n % 100 >= 50 && (n / 100) % 10 < 9)
            codigos.insert(centena + 50);
    }
    QList<int> ordenados(codigos.begin(), codigos.end());
    std::sort(ordenados.begin(), ordenados.end());
    QStringList l;
    for (int n : ordenados) {
        const QString c = QString::number(n);
        l << c.left(1) + QLatin1Char('.') + c.mid(1);
    }
    return l;
}

} // namespace

const QStringList& ListaCfopDentroUf()
{
    static const QStringList l = listaCfop(QLatin1Char('1'), QLatin1Char('5'));
    return l;
}

const QStringList& ListaCfopForaUf()
{
    static const QStringList l = listaCfop(QLatin1Char('2'), QLatin1Char('6'));
    return l;
}

} // namespace taxation
