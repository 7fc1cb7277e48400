#include "decimal.h"

#include "erros.h"

#include <QObject>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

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

// The digits of a value's magnitude as text: `digitos` (ASCII, no sign, no
// separators), the decimal point after the first `ponto` of them (which may
// be beyond them: zeros follow; or before them: zeros lead).
struct Algarismos {
    bool negativo = false;
    char digitos[48];
    int quantos = 0;
    int ponto = 0;
};

// The most significant digits the quick path takes, and the most the value
// may reach scaled to its decimals: well inside the decimal type's 40, so
// both ways give the same digits.
constexpr int MaisAlgarismos = 30;

// The text formata() or paraSql() write for the value, rounded half away from
// zero to casas decimals; false (nothing written) when the value is too long
// for the quick path.
bool escreveArredondado(const Algarismos& a, int casas, bool sql, bool milhares, QString& out)
{
    casas = limitaCasas(casas);
    int inicio = 0;   // the first significant digit
    while (inicio < a.quantos && a.digitos[inicio] == '0')
        ++inicio;
    if (a.quantos - inicio > MaisAlgarismos || a.ponto - inicio + casas > MaisAlgarismos)
        return false;
    // Digit j of the value weighs 10^(ponto - 1 - j). Kept are the whole
    // places (none below 1) and casas decimals, after one place for a carry:
    // kept place p is digit p + desloca (a zero outside the digits).
    const int inteiros = a.ponto > 0 ? a.ponto : 0;
    const int desloca = a.ponto - inteiros;
    char k[1 + 2 * MaisAlgarismos + 48];
    int n = 0;
    k[n++] = '0';
    for (int p = 0; p < inteiros + casas; ++p) {
        const int j = p + desloca;
        k[n++] = j >= 0 && j < a.quantos ? a.digitos[j] : '0';
    }
    // Half away from zero: the first digit left out decides.
    const int seguinte = inteiros + casas + desloca;
    if (seguinte >= 0 && seguinte < a.quantos && a.digitos[seguinte] >= '5') {
        int i = n - 1;
        while (k[i] == '9')
            k[i--] = '0';
        ++k[i];
    }
    // The whole part without leading zeros (one zero at least), then the decimals.
    const int fimInteiros = n - casas;
    int c = 0;
    while (c < fimInteiros - 1 && k[c] == '0')
        ++c;
    bool zero = true;
    for (int i = c; i < n && zero; ++i)
        zero = k[i] == '0';
    char16_t t[2 * (1 + 2 * MaisAlgarismos + 48)];
    int m = 0;
    if (a.negativo && !zero)
        t[m++] = u'-';
    for (int i = c; i < fimInteiros; ++i) {
        if (milhares && !sql && i > c && (fimInteiros - i) % 3 == 0)
            t[m++] = u'.';
        t[m++] = char16_t(k[i]);
    }
    if (casas > 0) {
        t[m++] = sql ? u'.' : u',';
        for (int i = fimInteiros; i < n; ++i)
            t[m++] = char16_t(k[i]);
    }
    out = QString(reinterpret_cast<const QChar*>(t), m);
    return true;
}

// The digits of a screen-form text as le() reads it; false when it is no
// number (no digit, or a character le() refuses) or holds more digits than
// the quick path takes.
bool algarismosDaTela(QStringView texto, Algarismos& a, bool& numero)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    numero = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        a.negativo = t[i] == u'-';
        ++i;
    }
    bool virgula = false, algum = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            algum = true;
            if (!virgula && a.quantos == 0 && c == u'0')
                continue;   // leading zeros of the whole part carry nothing
            if (a.quantos == int(sizeof a.digitos))
                return false;
            a.digitos[a.quantos++] = char(c);
            if (!virgula)
                ++a.ponto;
        } else if (c == u'.' && !virgula) {
            continue;
        } else if (c == u',' && !virgula) {
            virgula = true;
        } else {
            return true;   // no number
        }
    }
    numero = algum;
    return true;
}

} // namespace

QString Decimal::formataTela(QStringView texto, int casas, bool sql, bool milhares)
{
    Algarismos a;
    bool numero = false;
    QString out;
    if (algarismosDaTela(texto, a, numero)) {
        if (!numero)
            a = Algarismos();   // zero
        if (escreveArredondado(a, casas, sql, milhares, out))
            return out;
    }
    const Decimal v = le(texto).value_or(Decimal());
    return sql ? v.paraSql(casas) : v.formata(casas, milhares);
}

namespace {

// The 15 significant digits deDouble() takes of a finite, non-zero double.
// The shortest digits that read back as the double are those digits, without
// their trailing zeros, whenever there are at most 15 of them (the double
// lies within half a unit of the fifteenth digit of them); else the same text
// deDouble() reads gives them.
void algarismosDoDouble(double d, Algarismos& a)
{
    // A whole number of thousandths below 10^12 (a stored amount of three
    // decimals): the double nearest to it is d, and within the rounding of a
    // double of that size no other number of at most three decimals lies, so
    // the thousandths are the digits, read without building the text.
    if (std::abs(d) < 1e12) {
        const long long milesimos = std::llround(d * 1000.0);
        if (milesimos != 0 && double(milesimos) / 1000.0 == d) {
            unsigned long long u = milesimos < 0 ? 0ULL - static_cast<unsigned long long>(milesimos)
                                                 : static_cast<unsigned long long>(milesimos);
            char invertidos[20];
            int n = 0;
            for (; u != 0; u /= 10)
                invertidos[n++] = char('0' + u % 10);
            a.negativo = milesimos < 0;
            for (int i = n - 1; i >= 0; --i)
                a.digitos[a.quantos++] = invertidos[i];
            a.ponto = n - 3;
            return;
        }
    }
    char curto[64];
    const auto [fim, erro] = std::to_chars(curto, curto + sizeof curto, d, std::chars_format::scientific);
    std::string_view t(curto, erro == std::errc() ? size_t(fim - curto) : 0);
    std::string quinze;
    const auto digitos = [](std::string_view m) {
        int n = 0;
        for (const char c : m.substr(0, m.find('e')))
            n += c >= '0' && c <= '9';
        return n;
    };
    if (t.empty() || digitos(t) > 15) {
        quinze = QString::number(d, 'e', 14).toStdString();   // "-1.23456789012345e+03"
        t = quinze;
    }
    size_t i = 0;
    if (i < t.size() && t[i] == '-') {
        a.negativo = true;
        ++i;
    }
    for (; i < t.size() && t[i] != 'e'; ++i)
        if (t[i] != '.')
            a.digitos[a.quantos++] = t[i];
    int expoente = 0;
    if (i + 1 < t.size())
        std::from_chars(t.data() + i + 1 + (t[i + 1] == '+'), t.data() + t.size(), expoente);
    a.ponto = expoente + 1;
}

// Thousandths as text with casas decimals (0 to 30), rounded half away from
// zero, the whole part in groups of three (with points) when milhares; a
// result of zero carries no sign.
QString textoDeMilesimos(long long milesimos, int casas, char16_t separador, bool milhares)
{
    unsigned long long a = milesimos < 0 ? 0ULL - static_cast<unsigned long long>(milesimos)
                                         : static_cast<unsigned long long>(milesimos);
    const int kept = casas < 3 ? casas : 3;   // the decimals the thousandths give
    if (kept < 3) {
        const unsigned long long passo = kept == 2 ? 10 : (kept == 1 ? 100 : 1000);
        a = (a + passo / 2) / passo;
    }
    char16_t t[64];
    int i = 64;
    for (int z = casas - kept; z > 0; --z)
        t[--i] = u'0';
    for (int k = 0; k < kept; ++k) {
        t[--i] = char16_t(u'0' + a % 10);
        a /= 10;
    }
    if (casas > 0)
        t[--i] = separador;
    const bool zero = [&] {
        for (int k = i; k < 64; ++k)
            if (t[k] != u'0' && t[k] != separador)
                return false;
        return a == 0;
    }();
    int inteiros = 0;
    do {
        if (milhares && inteiros > 0 && inteiros % 3 == 0)
            t[--i] = u'.';
        t[--i] = char16_t(u'0' + a % 10);
        a /= 10;
        ++inteiros;
    } while (a != 0);
    if (milesimos < 0 && !zero)
        t[--i] = u'-';
    return QString(reinterpret_cast<const QChar*>(t + i), 64 - i);
}

} // namespace

QString Decimal::formataDouble(double d, int casas, bool sql, bool milhares)
{
    // A whole number of thousandths below 10^12: the thousandths rounded to
    // the decimals asked, straight into the text.
    if (std::abs(d) < 1e12) {
        const long long milesimos = std::llround(d * 1000.0);
        if (double(milesimos) / 1000.0 == d)
            return textoDeMilesimos(milesimos, limitaCasas(casas), sql ? u'.' : u',', milhares && !sql);
    }
    Algarismos a;
    if (std::isfinite(d) && d != 0)
        algarismosDoDouble(d, a);
    QString out;
    if (escreveArredondado(a, casas, sql, milhares, out))
        return out;
    const Decimal v = deDouble(d);
    return sql ? v.paraSql(casas) : v.formata(casas, milhares);
}

QString Decimal::textoDeDouble(double d)
{
    if (!std::isfinite(d) || d == 0)
        return QStringLiteral("0");
    // A whole number of thousandths below 10^12 (not zero): its three
    // decimals without the zeros that end them.
    if (std::abs(d) < 1e12) {
        const long long milesimos = std::llround(d * 1000.0);
        if (milesimos != 0 && double(milesimos) / 1000.0 == d) {
            QString out = textoDeMilesimos(milesimos, 3, u',', false);
            qsizetype fim = out.size();
            while (out[fim - 1] == u'0')
                --fim;
            if (out[fim - 1] == u',')
                --fim;
            out.truncate(fim);
            return out;
        }
    }
    Algarismos a;
    algarismosDoDouble(d, a);
    // texto(): every decimal down to the fifteenth digit (at most 30), no
    // grouping, the zeros after the separator dropped.
    QString out;
    if (!escreveArredondado(a, limitaCasas(15 - a.ponto), false, false, out))
        return deDouble(d).texto();
    if (out.contains(u',')) {
        while (out.endsWith(u'0'))
            out.chop(1);
        if (out.endsWith(u','))
            out.chop(1);
    }
    return out == QLatin1String("-0") ? QStringLiteral("0") : out;
}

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
