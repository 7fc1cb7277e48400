/*
 * Turns field values, screen texts and SQL texts into one another, with Decimal as the middle form
 * for amounts and QDate or QDateTime for dates. A text is first parsed into the middle form and
 * then written in the form wanted. NuloParaVazio supplies the text the default-value functions
 * test, and LeDataHora does the parsing behind the date functions. Unreadable text gives an empty
 * optional from the parsers, while the formatters fall back to zero, a given default or the text
 * itself.
 */
#include "conversoes.h"

#include "conexao.h"

#include "platform/relogio.h"

#include <QRegularExpression>

namespace core {
namespace {

// Reads hour, minute and second from three consecutive groups starting at primeiro. A missing time
// means midnight, not failure; "25:00" fits the patterns but fails here as an invalid QTime.
std::optional<QTime> horaDeConversoes(const QRegularExpressionMatch& m, int primeiro)
{
    if (m.captured(primeiro).isEmpty())
        return QTime(0, 0);
    const int s = m.captured(primeiro + 2).isEmpty() ? 0 : m.captured(primeiro + 2).toInt();
    const QTime t(m.captured(primeiro).toInt(), m.captured(primeiro + 1).toInt(), s);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Fills the field from its last digit back, so short values get leading zeros (7 in two places is
// "07"), then leaves p just past it for the next piece. The caller's buffer must have room for
// quantos characters.
void poeDigitosConversoes(QChar*& p, int valor, int quantos)
{
    for (int i = quantos - 1; i >= 0; --i, valor /= 10)
        p[i] = QChar(u'0' + valor % 10);
    p += quantos;
}

// dd/MM/yyyy of a date of the years 1 to 9999.
void poeDataConversoes(QChar*& p, const QDate& d)
{
    poeDigitosConversoes(p, d.day(), 2);
    *p++ = u'/';
    poeDigitosConversoes(p, d.month(), 2);
    *p++ = u'/';
    poeDigitosConversoes(p, d.year(), 4);
}

// A date and time as lists show it, in the short date format. The usual
// "dd/MM/yyyy" and the time are written digit by digit: lists turn thousands
// of values at a time and the calendar's general formatter is slow.
QString textoData(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const QDate d = dt.date();
    const QTime t = dt.time();
    const bool comHora = t != QTime(0, 0);
    // The digit writer knows one layout and four year digits, so any other format or year goes to
    // Qt's formatter.
    if (FORMATO_DATA_CURTA() != QLatin1String("dd/MM/yyyy") || d.year() < 1 || d.year() > 9999) {
        const QString data = d.toString(FORMATO_DATA_CURTA());
        return comHora ? data + u' ' + t.toString(QStringLiteral("hh:mm:ss")) : data;
    }
    // Ten characters for the date, plus a blank and eight for the time. The buffer starts
    // uninitialized, so the writes below must fill it exactly.
    QString texto(comHora ? 19 : 10, Qt::Uninitialized);
    QChar* p = texto.data();
    poeDataConversoes(p, d);
    if (comHora) {
        *p++ = u' ';
        poeDigitosConversoes(p, t.hour(), 2);
        *p++ = u':';
        poeDigitosConversoes(p, t.minute(), 2);
        *p++ = u':';
        poeDigitosConversoes(p, t.second(), 2);
    }
    return texto;
}

} // namespace

std::optional<QDateTime> LeDataHora(const QString& texto)
{
    static const QRegularExpression br(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    // Date groups come in another order here, but the time stays in groups 4 to 6 as in the
    // pattern above, so one call reads it for both.
    static const QRegularExpression sql(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QString t = texto.trimmed();
    int d = 0, m = 0, a = 0;
    QRegularExpressionMatch r = br.match(t);
    if (r.hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(2).toInt();
        a = r.captured(3).toInt();
        // Two-digit years pivot at 30: "29" is 2029 and "30" is 1930. The length of the text
        // decides, so "0029" stays year 29.
        if (r.captured(3).size() == 2)
            a += a < 30 ? 2000 : 1900;
    } else {
        r = sql.match(t);
        if (!r.hasMatch())
            return std::nullopt;
        a = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
    }
    const QDate data(a, m, d);
    const auto hora = horaDeConversoes(r, 4);
    // The patterns check only the shape; 31/02/2024 gets this far and is refused by QDate.
    if (!data.isValid() || !hora)
        return std::nullopt;
    return QDateTime(data, *hora);
}

std::optional<QDate> LeData(const QString& texto)
{
    const auto dt = LeDataHora(texto);
    if (!dt)
        return std::nullopt;
    return dt->date();
}

std::optional<Decimal> NumeroDoValor(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    // Decimal's type id is assigned at run time, so it can't be a case label and is tested before
    // the switch.
    if (valor.metaType() == QMetaType::fromType<Decimal>())
        return valor.value<Decimal>();
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::deDouble(valor.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Decimal(valor.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned 64-bit values can exceed qlonglong, so they go through their digits instead of
        // toLongLong.
        return Decimal::leSql(valor.toString());
    default:
        // Texts are read in the screen form, where points are skipped: "1.005" gives 1005.
        // Booleans become words and so give no number.
        return Decimal::le(NuloParaVazio(valor));
    }
}

std::optional<Decimal> LeNumeroTelaOuSql(QStringView texto)
{
    const QStringView t = texto.trimmed();
    // Two or more points can only be grouping: "1.234.567" goes to le() and gives 1234567, while
    // "1234.56" goes to leSql().
    if (!t.contains(u',') && t.count(u'.') == 1)
        return Decimal::leSql(t);
    return Decimal::le(t);
}

QString NuloParaVazio(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    // a text, the commonest value, as it is, without a conversion
    const int tipo = valor.typeId();
    if (tipo == QMetaType::QString)
        return *static_cast<const QString*>(valor.constData());
    if (valor.metaType() == QMetaType::fromType<Decimal>())
        return valor.value<Decimal>().textoExato();
    switch (tipo) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Passing through 15 significant digits hides binary noise: 0.1 + 0.2 shows as "0,3".
        return Decimal::deDouble(valor.toDouble()).texto();
    case QMetaType::QDate: {
        const QDate d = valor.toDate();
        return FORMATO_DATA_CURTA() == QLatin1String("dd/MM/yyyy") ? TextoDataBr(d) : d.toString(FORMATO_DATA_CURTA());
    }
    case QMetaType::QDateTime:
        return textoData(valor.toDateTime());
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    default:
        return valor.toString();
    }
}

QString TextoDataBr(const QDate& data)
{
    if (!data.isValid())
        return {};
    if (data.year() < 1 || data.year() > 9999)
        return data.toString(QStringLiteral("dd/MM/yyyy"));
    QString texto(10, Qt::Uninitialized);
    QChar* p = texto.data();
    poeDataConversoes(p, data);
    return texto;
}

QString NuloParaDataZero(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return QStringLiteral("0000-00-00");
    return NuloParaVazio(valor);
}

QString ValorOuPadrao(const QVariant& valor, const QString& padrao)
{
    const QString texto = NuloParaVazio(valor);
    // A text of blanks alone also takes the default; any other text is returned untrimmed.
    if (valor.isNull() || !valor.isValid() || texto.trimmed().isEmpty())
        return padrao;
    return texto;
}

QString NumeroOuPadrao(const QVariant& valor, const QString& padrao)
{
    const QString texto = ValorOuPadrao(valor, padrao);
    return Decimal::ehNumero(texto) ? texto : padrao;
}

double TextoParaNumero(const QString& texto)
{
    const auto n = Decimal::le(texto);
    return n ? n->paraDouble() : 0.0;
}

// Both arguments may be rewritten: "abc" with empty casas leaves "0,00" and "2" in the caller's
// variables. A casas that is no number counts as 2 but keeps its text.
QString FormataNumero(QString& texto, QString& casas)
{
    if (casas.isEmpty())
        casas = QStringLiteral("2");
    if (!Decimal::ehNumero(texto))
        texto = QStringLiteral("0,00");
    const auto n = Decimal::le(casas);
    return FormataNumero(texto, n ? int(n->paraInteiro()) : 2);
}

QString FormataNumero(const QString& texto, int casas) { return Decimal::formataTela(texto, casas); }

QString FormataTresCasas(const QString& texto) { return FormataNumero(texto, 3); }

QString ValorParaSql(QString& texto)
{
    if (!Decimal::ehNumero(texto))
        texto = QStringLiteral("0,00");
    return Decimal::formataTela(texto, 2, true);
}

QString ValorParaSql(const QString& texto) { return Decimal::formataTela(texto, 2, true); }

QString ValorParaSqlCasas(const QVariant& valor, int casas)
{
    // Null and non-numbers become zero, written with the decimals asked: "0.00" for two.
    return NumeroDoValor(valor).value_or(Decimal()).paraSql(casas);
}

QString VirgulaParaPonto(QString& texto)
{
    // Reads the screen form, so "1.234,5" becomes "1234.500". Passing that result in again would
    // drop its point as grouping and give "1234500.000".
    texto = Decimal::le(texto).value_or(Decimal()).paraSql(3);
    return texto;
}

QString VirgulaParaPonto(const QString& texto)
{
    QString copia = texto;
    return VirgulaParaPonto(copia);
}

QString FormataDataSql(const QString& data)
{
    const auto d = LeData(data);
    // A time part is dropped; a text that is no date comes back unchanged.
    return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : data;
}

QString FormataDataBr(const QString& data)
{
    const auto d = LeData(data);
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : data;
}

QString DataAtual() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }
QString DataAtualSql() { return platform::hoje().toString(QStringLiteral("yyyy-MM-dd")); }
QString HoraAtual() { return platform::agora().time().toString(QStringLiteral("hh:mm:ss")); }

QString CarimboDataHora()
{
    // Day first and no century, so these stamps do not sort by time as text.
    return platform::agora().toString(QStringLiteral("ddMMyyhhmmss"));
}

QString SqlSemMascara(const QString& coluna)
{
    return QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(") + coluna
        + QStringLiteral(",'-',''),'(',''),')',''),'.','')");
}

std::optional<qlonglong> InteiroDigitado(const QString& texto)
{
    const QString t = texto.trimmed();
    // Ten characters keep toLongLong from overflowing; longer texts are refused even when zeros
    // lead them.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    // Signs and digits outside ASCII are refused too.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qlonglong n = t.toLongLong();
    if (n > 2147483647LL)
        return std::nullopt;
    return n;
}

} // namespace core
