#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <boost/multiprecision/cpp_dec_float.hpp>

#include <compare>
#include <optional>

namespace core {

// Money, rates and quantities: a decimal number, never binary floating point.
// Texts in the screen form use the decimal comma and thousands dots; the SQL
// form uses the decimal point and no grouping.
class Decimal {
public:
    using Valor = boost::multiprecision::number<boost::multiprecision::cpp_dec_float<40>>;

    Decimal() = default;
    Decimal(int n) : m_v(n) {}                    // NOLINT: whole numbers convert freely
    Decimal(long long n) : m_v(n) {}              // NOLINT
    explicit Decimal(const Valor& v) : m_v(v) {}

    // Whether a text is a number in the screen form: blanks around it, an
    // optional sign, digits with thousands dots anywhere in the whole part,
    // at most one decimal comma with digits after it; at least one digit.
    static bool ehNumero(QStringView texto);
    // The number a screen-form text denotes; empty when it is not a number.
    static std::optional<Decimal> le(QStringView texto);
    // The number an SQL-form text denotes ("-1234.5"); empty otherwise.
    static std::optional<Decimal> leSql(QStringView texto);
    // mantissa / 10^casas exactly (casas >= 0): the quick way to the value of
    // a column's SQL text whose digits fit a whole number.
    static Decimal deMantissa(long long mantissa, int casas);
    // A binary double taken at the 15 significant digits it carries.
    static Decimal deDouble(double d);

    // The text le(texto).value_or(Decimal()) gives through formata(casas,
    // milhares), or through paraSql(casas) when sql is true, worked out on the
    // text's own digits without building the number (the decimal type only
    // for more digits than an amount has).
    static QString formataTela(QStringView texto, int casas, bool sql = false, bool milhares = true);
    // The same for deDouble(d): its 15 significant digits rounded as text.
    static QString formataDouble(double d, int casas, bool sql = false, bool milhares = true);
    // deDouble(d).texto(), the same way.
    static QString textoDeDouble(double d);

    // Half away from zero on the decimal value, or cut towards zero.
    Decimal arredonda(int casas) const;
    Decimal trunca(int casas) const;
    Decimal parteInteira() const { return trunca(0); }

    // Screen form with a fixed number of decimals, rounded half away from zero:
    // "1.234,50", "-0,500", "0,58". A result of zero never carries a sign.
    QString formata(int casas, bool milhares = true) const;
    // SQL form with a fixed number of decimals: "1234.50".
    QString paraSql(int casas) const;
    // The default number-to-text form: decimal comma, no grouping, no trailing
    // zeros, at most 15 significant digits ("2,5", "25", "0,575").
    QString texto() const;
    // Every digit up to `casas` decimals, without grouping or trailing zeros:
    // "1234567890123,4567", the text of a value read from a DECIMAL column; in
    // the SQL form ("1234.5") when `sql` is true.
    QString textoExato(int casas = 18, bool sql = false) const;

    double paraDouble() const { return m_v.convert_to<double>(); }
    long long paraInteiro() const { return m_v.convert_to<long long>(); }   // cut
    const Valor& valor() const { return m_v; }

    bool ehZero() const { return m_v.is_zero(); }
    bool negativo() const { return m_v < 0; }
    Decimal abs() const { return Decimal(m_v < 0 ? Valor(-m_v) : m_v); }

    Decimal operator-() const { return Decimal(Valor(-m_v)); }
    Decimal& operator+=(const Decimal& o) { m_v += o.m_v; return *this; }
    Decimal& operator-=(const Decimal& o) { m_v -= o.m_v; return *this; }
    Decimal& operator*=(const Decimal& o) { m_v *= o.m_v; return *this; }
    // Division by zero raises ErroConversao.
    Decimal& operator/=(const Decimal& o);
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
    friend Decimal operator/(Decimal a, const Decimal& b) { return a /= b; }
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.m_v == b.m_v; }
    friend std::partial_ordering operator<=>(const Decimal& a, const Decimal& b)
    {
        if (a.m_v < b.m_v) return std::partial_ordering::less;
        if (a.m_v > b.m_v) return std::partial_ordering::greater;
        return std::partial_ordering::equivalent;
    }

private:
    // Digits of |value| rounded to casas decimals: whole part and decimals.
    void digitos(int casas, QString& inteiros, QString& decimais, bool& negativo) const;
    Valor m_v;
};

} // namespace core

Q_DECLARE_METATYPE(core::Decimal)

namespace core {
// Lets a QVariant holding a Decimal convert to text (screen form) and to double.
void registraConversoesDecimal();
} // namespace core
