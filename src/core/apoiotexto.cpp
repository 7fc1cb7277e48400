/*
 * Converts numbers, field values and names to the text shown on screen, and strips unwanted
 * characters from typed text. A number text is split by leNumero into sign, integer and fraction
 * digits, which formata then rounds, pads and groups. Numeric field values are first written out
 * in the SQL form, so they take the same path as text. The arithmetic is done on strings of
 * digits, so the length of a number is not limited by a numeric type.
 */
#include "apoiotexto.h"

#include "cp1252.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace core::apoio {

namespace {

// Sign, integer digits and fraction digits of a number text.
struct Numero {
    // Digits only, without dots or sign. One of the two parts may be empty, as in ",5", but
    // leNumero never returns both empty.
    bool negativo = false;
    QString inteiro;
    QString fracao;
};

// True for an empty text as well, which lets leNumero accept ",5" and "5,". Only ASCII digits
// pass.
bool soDigitos(QStringView t)
{
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Digits grouped by thousands dots: "1.234.567" (at least one dot).
bool agrupado(QStringView t)
{
    const qsizetype ponto = t.indexOf(u'.');
    // The first group has one to three digits; after it the loop takes a dot and three digits at a
    // time. "1.234.567" passes as "1", ".234", ".567", while "1.23.456" stops at ".23.".
    if (ponto < 1 || ponto > 3 || !soDigitos(t.left(ponto)))
        return false;
    QStringView resto = t.mid(ponto);
    while (!resto.isEmpty()) {
        if (resto.size() < 4 || resto[0] != u'.' || !soDigitos(resto.mid(1, 3)))
            return false;
        resto = resto.mid(4);
    }
    return true;
}

// The comma decides the reading: "1.234,56" gives 1234 and 56, but "1.234" has a single point and
// no comma, so it gives 1 and 234.
std::optional<Numero> leNumero(QStringView t)
{
    t = t.trimmed();
    Numero n;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        n.negativo = t.startsWith(u'-');
        t = t.mid(1).trimmed();
    }
    const qsizetype virgula = t.indexOf(u',');
    if (virgula < 0 && t.count(u'.') == 1) {
        // One point and no comma: the SQL form, the point is the decimal point.
        const qsizetype ponto = t.indexOf(u'.');
        // ".5" is accepted and "5." is refused.
        if (!soDigitos(t.left(ponto)) || !soDigitos(t.mid(ponto + 1)) || ponto + 1 == t.size())
            return std::nullopt;
        n.inteiro = t.left(ponto).toString();
        n.fracao = t.mid(ponto + 1).toString();
    } else {
        const QStringView inteiro = virgula < 0 ? t : t.left(virgula);
        const QStringView fracao = virgula < 0 ? QStringView() : t.mid(virgula + 1);
        if (!soDigitos(fracao))
            return std::nullopt;
        if (soDigitos(inteiro))
            n.inteiro = inteiro.toString();
        else if (agrupado(inteiro))
            n.inteiro = inteiro.toString().remove(u'.');
        else
            return std::nullopt;
        n.fracao = fracao.toString();
    }
    // Refuses an empty text, a lone sign and a lone comma, which pass the digit checks above.
    if (n.inteiro.isEmpty() && n.fracao.isEmpty())
        return std::nullopt;
    return n;
}

// Adds one unit to a string of decimal digits.
QString somaUm(QString digitos)
{
    // Carries from the right: "199" becomes "200". When every digit was 9, or there was none, i
    // ends at -1 and a 1 goes in front: "999" becomes "1000".
    int i = int(digitos.size()) - 1;
    for (; i >= 0; --i) {
        if (digitos[i] == u'9') {
            digitos[i] = u'0';
        } else {
            digitos[i] = QChar(digitos[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digitos.prepend(u'1');
    return digitos;
}

QString formata(Numero n, int casas)
{
    casas = qMax(0, casas);
    QString fracao = n.fracao;
    QString inteiro = n.inteiro;
    if (fracao.size() > casas) {
        // The first dropped digit is enough to round half away from zero, since the sign is kept
        // apart.
        const bool sobe = fracao[casas] >= u'5';
        fracao.truncate(casas);
        if (sobe) {
            // Both parts are joined so that the carry can cross the decimal comma: 9,996 with two
            // places adds one to "999", and "1000" splits into 10 and 00.
            QString tudo = somaUm(inteiro + fracao);
            inteiro = tudo.left(tudo.size() - casas);
            fracao = tudo.right(casas);
        }
    }
    fracao = fracao.leftJustified(casas, u'0');
    while (inteiro.size() > 1 && inteiro.startsWith(u'0'))
        inteiro.remove(0, 1);
    if (inteiro.isEmpty())
        inteiro = QStringLiteral("0");
    QString agrupado;
    for (int i = 0; i < inteiro.size(); ++i) {
        // A dot goes where the digits still to come are a multiple of three: with seven digits,
        // before positions 1 and 4.
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado += u'.';
        agrupado += inteiro[i];
    }
    // Checked after rounding, so that -0,004 with two places shows "0,00" without a sign.
    bool zero = true;
    for (QChar c : inteiro + fracao)
        zero = zero && c == u'0';
    QString r = (n.negativo && !zero ? QStringLiteral("-") : QString()) + agrupado;
    if (casas > 0)
        r += u',' + fracao;
    return r;
}

bool ehNumerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A number value in the SQL form ("-1234.5"), without exponent.
QString textoSqlDoNumero(const QVariant& v)
{
    // A plain conversion to text may use an exponent for very large or small values, which
    // leNumero would refuse.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString();
}

} // namespace

std::optional<QString> numeroNaTela(const QString& texto, int casas)
{
    const auto n = leNumero(texto);
    if (!n)
        return std::nullopt;
    return formata(*n, casas);
}

std::optional<QString> numeroNaTela(const QVariant& valor, int casas)
{
    if (valor.isNull())
        return std::nullopt;
    if (ehNumerico(valor))
        return numeroNaTela(textoSqlDoNumero(valor), casas);
    return numeroNaTela(valor.toString(), casas);
}

QString textoDoCampo(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Keeps the value's own decimals and adds no thousands dots: 1234.5 becomes "1234,5".
        return textoSqlDoNumero(valor).replace(u'.', u',');
    default:
        return valor.toString();
    }
}

QString valorOuPadrao(const QVariant& valor, const QString& padrao)
{
    if (valor.isNull())
        return padrao;
    const QString t = textoDoCampo(valor);
    // The trimming serves only the test; the text is returned with its blanks.
    return t.trimmed().isEmpty() ? padrao : t;
}

QString nomeProprio(const QString& texto)
{
    QStringList palavras = texto.split(u' ', Qt::SkipEmptyParts);
    for (QString& p : palavras)
        p = maiusculas(p.left(1)) + minusculas(p.mid(1));
    static const QStringList ligacoes {QStringLiteral("de"), QStringLiteral("do"), QStringLiteral("da"),
                                       QStringLiteral("das"), QStringLiteral("dos")};
    // Skips the first and the last word, which stay capitalised: "JOAO DA SILVA" gives "Joao da
    // Silva", but "DA SILVA" gives "Da Silva".
    for (int i = 1; i + 1 < palavras.size(); ++i)
        if (ligacoes.contains(minusculas(palavras[i])))
            palavras[i] = minusculas(palavras[i]);
    return palavras.join(u' ');
}

QString limpaTextoLeve(const QString& texto)
{
    static const QString apagados = QStringLiteral("][{}^~|!$%\u00A8&?\u00B4`<>");
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // A blank keeps the two sides apart: "D'AGUA" becomes "D AGUA".
        if (c == u'\'')
            r += u' ';
        else if (!apagados.contains(c))
            r += c;
    }
    return r;
}

} // namespace core::apoio
