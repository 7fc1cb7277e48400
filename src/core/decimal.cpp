#include "decimal.h"

#include "erros.h"

#include <QObject>

#include <array>
#include <cmath>
#include <string>

namespace core {
namespace {

using Valor = Decimal::Valor;

int limitaCasas(int casas) { return casas < 0 ? 0 : (casas > 30 ? 30 : casas); }

// 10^casas, for the casas limitaCasas lets through.
const Valor& potencia10(int casas)
{
    static const std::array<Valor, 31> potencias = [] {
        std::array<Valor, 31> p;
        p[0] = 1;
        for (size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    return potencias[size_t(limitaCasas(casas))];
}

// Digits of a whole, non-negative value.
QString digitosInteiros(const Valor& inteiro)
{
    static const Valor maiorInteiro(1000000000000000000LL);
    if (inteiro < maiorInteiro)
        return QString::number(inteiro.convert_to<long long>());
    const std::string s = inteiro.str(0, std::ios_base::fixed);
    QString out = QString::fromStdString(s);
    const qsizetype ponto = out.indexOf('.');
    if (ponto >= 0)
        out.truncate(ponto);
    return out.isEmpty() ? QStringLiteral("0") : out;
}

QString agrupa(const QString& inteiros)
{
    QString out;
    const qsizetype n = inteiros.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += '.';
        out += inteiros[i];
    }
    return out;
}

} // namespace

bool Decimal::ehNumero(QStringView texto) { return le(texto).has_value(); }

std::optional<Decimal> Decimal::le(QStringView texto)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negativo = t[i] == '-';
        ++i;
    }
    std::string inteiros, decimais;
    bool virgula = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= '0' && c <= '9')
            (virgula ? decimais : inteiros) += char(c);
        else if (c == '.' && !virgula)
            continue;
        else if (c == ',' && !virgula)
            virgula = true;
        else
            return std::nullopt;
    }
    if (inteiros.empty() && decimais.empty())
        return std::nullopt;
    std::string s = (negativo ? "-" : "") + (inteiros.empty() ? std::string("0") : inteiros);
    if (!decimais.empty())
        s += "." + decimais;
    return Decimal(Valor(s));
}

std::optional<Decimal> Decimal::leSql(QStringView texto)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    std::string s;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-')
            s += '-';
        ++i;
    }
    bool ponto = false, digito = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= '0' && c <= '9') {
            s += char(c);
            digito = true;
        } else if (c == '.' && !ponto) {
            ponto = true;
            s += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digito)
        return std::nullopt;
    if (s == "." || s == "-." || s.front() == '.' || (s.size() > 1 && s[0] == '-' && s[1] == '.'))
        s.insert(s.find('.'), "0");
    if (s.back() == '.')
        s.pop_back();
    return Decimal(Valor(s));
}

Decimal Decimal::deMantissa(long long mantissa, int casas)
{
    // A division by a power of ten that fits one digit group of the decimal
    // float is a single pass, and exact: the quotient ends within its digits.
    static constexpr unsigned long long potencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    Valor v(mantissa);
    while (casas > 0) {
        const int k = casas < 7 ? casas : 7;
        v /= potencias[k];
        casas -= k;
    }
    return Decimal(v);
}

Decimal Decimal::deDouble(double d)
{
    if (!std::isfinite(d))
        return Decimal();
    return Decimal(Valor(QString::number(d, 'g', 15).toStdString()));
}

Decimal Decimal::arredonda(int casas) const
{
    casas = limitaCasas(casas);
    const Valor& p = potencia10(casas);
    Valor x = m_v * p;
    x = x < 0 ? Valor(-boost::multiprecision::trunc(Valor(-x + Valor(0.5)))) // half away from zero
              : Valor(boost::multiprecision::trunc(Valor(x + Valor(0.5))));
    return Decimal(Valor(x / p));
}

Decimal Decimal::trunca(int casas) const
{
    casas = limitaCasas(casas);
    const Valor& p = potencia10(casas);
    return Decimal(Valor(boost::multiprecision::trunc(Valor(m_v * p)) / p));
}

Decimal& Decimal::operator/=(const Decimal& o)
{
    if (o.m_v.is_zero())
        throw ErroConversao(QObject::tr("Divisão por zero"));
    m_v /= o.m_v;
    return *this;
}

void Decimal::digitos(int casas, QString& inteiros, QString& decimais, bool& negativo) const
{
    casas = limitaCasas(casas);
    const Valor& p = potencia10(casas);
    const Valor a = m_v < 0 ? Valor(-m_v) : m_v;
    const Valor escalado = boost::multiprecision::trunc(Valor(a * p + Valor(0.5)));
    QString s = digitosInteiros(escalado);
    while (s.size() < casas + 1)
        s.prepend('0');
    inteiros = s.left(s.size() - casas);
    decimais = s.right(casas);
    negativo = m_v < 0 && !escalado.is_zero();
}

QString Decimal::formata(int casas, bool milhares) const
{
    QString inteiros, decimais;
    bool neg = false;
    digitos(casas, inteiros, decimais, neg);
    QString out = neg ? QStringLiteral("-") : QString();
    out += milhares ? agrupa(inteiros) : inteiros;
    if (!decimais.isEmpty())
        out += ',' + decimais;
    return out;
}

QString Decimal::paraSql(int casas) const
{
    QString inteiros, decimais;
    bool neg = false;
    digitos(casas, inteiros, decimais, neg);
    QString out = neg ? QStringLiteral("-") : QString();
    out += inteiros;
    if (!decimais.isEmpty())
        out += '.' + decimais;
    return out;
}

QString Decimal::texto() const
{
    if (m_v.is_zero())
        return QStringLiteral("0");
    const std::string cientifico = m_v.str(15, std::ios_base::scientific);
    const auto e = cientifico.find('e');
    const int expoente = e == std::string::npos ? 0 : std::stoi(cientifico.substr(e + 1));
    const QString out = textoExato(limitaCasas(14 - expoente));
    return out == QLatin1String("-0") ? QStringLiteral("0") : out;
}

QString Decimal::textoExato(int casas, bool sql) const
{
    const QChar separador = sql ? u'.' : u',';
    QString out = sql ? paraSql(casas) : formata(casas, false);
    if (out.contains(separador)) {
        while (out.endsWith(u'0'))
            out.chop(1);
        if (out.endsWith(separador))
            out.chop(1);
    }
    return out;
}

void registraConversoesDecimal()
{
    static const bool feito = [] {
        // A value read from a DECIMAL column keeps every digit it has.
        QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.textoExato(); });
        QMetaType::registerConverter<Decimal, double>(&Decimal::paraDouble);
        return true;
    }();
    (void)feito;
}

} // namespace core
