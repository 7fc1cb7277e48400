/*
 * Parses a layout's format text once and then applies it to values of several types. The
 * constructor settles the kind: text placeholders are looked for first, then digits, then dates.
 * Number formats become one or two sections of limits, and date formats are rewritten in Qt's
 * notation. Applying a format goes by that kind, and numbers pass through an exact decimal, so
 * rounding works on decimal digits.
 */
#include "formato.h"

#include "core/conversoes.h"
#include "core/erros.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QRegularExpression>
#include <QTime>

namespace reports {

std::optional<core::Decimal> quantiaDe(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid() || valor.typeId() == QMetaType::Bool)
        return std::nullopt;
    if (valor.typeId() == QMetaType::QString)
        return core::LeNumeroTelaOuSql(valor.toString());
    return core::NumeroDoValor(valor);
}

// ---------------------------------------------------------------------------

Formato::Formato(const QString& formato)
    : m_texto(formato)
{
    if (formato.isEmpty())
        return;
    // Tested before the digits, so a format with both "@" and "0" is a text format and its "0"
    // prints as it is.
    if (formato.contains(u'@')) {
        m_tipo = Tipo::Texto;
        return;
    }
    if (formato.contains(u'0') || formato.contains(u'#')) {
        m_tipo = Tipo::Numero;
        const QStringList secoes = formato.split(u';');
        if (secoes.size() > 2)
            throw core::Erro(QObject::tr("formato \"%1\" com mais de duas seções").arg(formato));
        m_positivo = leSecao(secoes[0]);
        if (secoes.size() == 2)
            m_negativo = leSecao(secoes[1]);
        return;
    }
    // Checks the whole format, so one stray letter makes it unknown; the token expression below
    // only splits what passed here.
    static const QRegularExpression data(QStringLiteral("^(d{1,2}|m{1,2}|y{2}|y{4}|h{1,2}|n{1,2}|s{1,2}|[/:. -])+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!data.match(formato).hasMatch())
        throw core::Erro(QObject::tr("formato \"%1\" desconhecido").arg(formato));
    m_tipo = Tipo::Data;
    // Tokens; "m" next to an hour or a second means minutes.
    static const QRegularExpression token(QStringLiteral("d{1,2}|m{1,2}|y{4}|y{2}|h{1,2}|n{1,2}|s{1,2}|[/:. -]"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList tokens;
    for (auto it = token.globalMatch(formato); it.hasNext();)
        tokens << it.next().captured().toLower();
    // Nearest token made of letters in the given direction, skipping separators; empty at either
    // end.
    auto vizinho = [&](int i, int passo) -> QString {
        for (int j = i + passo; j >= 0 && j < tokens.size(); j += passo)
            if (tokens[j][0].isLetter())
                return tokens[j];
        return {};
    };
    for (int i = 0; i < tokens.size(); ++i) {
        const QString t = tokens[i];
        if (t[0] == u'm') {
            // In "dd/mm/yyyy hh:mm:ss" the first "mm" stands between "dd" and "yyyy" and becomes
            // the month "MM"; the second follows "hh" and stays minutes. In "mm:ss" the seconds
            // after it decide.
            const bool minutos = vizinho(i, -1).startsWith(u'h') || vizinho(i, 1).startsWith(u's');
            m_qtFormato += minutos ? QString(t.size(), u'm') : QString(t.size(), u'M');
        } else if (t[0] == u'n') {
            m_qtFormato += QString(t.size(), u'm');
        } else if (t[0] == u'h') {
            // Upper-case H gives the 24-hour clock whatever the rest of the format holds.
            m_qtFormato += QString(t.size(), u'H');
        } else if (t[0].isLetter()) {
            m_qtFormato += t;
        } else {
            // Quoted, so Qt prints the separator literally.
            m_qtFormato += u'\'' + t + u'\'';
        }
    }
}

// Splits a section into prefix, digit pattern and suffix: "R$ #,##0.00" gives the prefix "R$ ",
// thousands points, at least one whole digit and exactly two decimals. A section without a digit
// pattern raises core::Erro.
Formato::Secao Formato::leSecao(const QString& texto)
{
    Secao s;
    static const QRegularExpression nucleo(QStringLiteral("[#0][#0,.]*|\\.[#0]+"));
    const QRegularExpressionMatch m = nucleo.match(texto);
    if (!m.hasMatch())
        throw core::Erro(QObject::tr("formato \"%1\" sem dígitos").arg(texto));
    QString num = m.captured();
    // A trailing comma or a second point is punctuation, not pattern: "0.00." leaves "0.00", and
    // the last point goes to the suffix.
    while (num.endsWith(u',') || (num.endsWith(u'.') && num.count(u'.') > 1))
        num.chop(1);
    s.prefixo = texto.left(m.capturedStart());
    s.sufixo = texto.mid(m.capturedStart() + num.size());
    s.percentual = s.prefixo.contains(u'%') || s.sufixo.contains(u'%');
    const int ponto = int(num.indexOf(u'.'));
    const QString inteira = ponto < 0 ? num : num.left(ponto);
    const QString decimais = ponto < 0 ? QString() : num.mid(ponto + 1);
    if (decimais.contains(u',') || decimais.contains(u'.') || decimais.size() > kCasasMaximas)
        throw core::Erro(QObject::tr("formato \"%1\" com casas decimais inválidas").arg(texto));
    s.milhar = inteira.contains(u',');
    s.minInteiros = int(inteira.count(u'0'));
    s.maxDecimais = int(decimais.size());
    // Decimals up to the first "#" are fixed, the rest optional: "0.00##" prints two to four.
    s.minDecimais = int(decimais.indexOf(u'#') < 0 ? decimais.size() : decimais.indexOf(u'#'));
    return s;
}

QString Formato::aplica(const QVariant& valor) const
{
    if (valor.isNull() || !valor.isValid())
        return {};
    switch (m_tipo) {
    case Tipo::Nenhum:
        return core::NuloParaVazio(valor);
    case Tipo::Numero:
        if (const auto q = quantiaDe(valor))
            return aplicaNumero(*q);
        // Not a number: printed as it came.
        return valor.toString();
    case Tipo::Data:
        return aplicaData(valor);
    case Tipo::Texto:
        return aplicaTexto(core::NuloParaVazio(valor));
    }
    return {};
}

// Walks format and value from the right. "@@-@" turns "12" into " 1-2", and "1234" into "23-4"
// with the left-over "1" put in front: "123-4".
QString Formato::aplicaTexto(const QString& valor) const
{
    const qsizetype lugares = m_texto.count(u'@');
    qsizetype proximo = valor.size() - 1;
    QString r;
    for (qsizetype i = m_texto.size() - 1; i >= 0; --i) {
        if (m_texto[i] != u'@')
            r.prepend(m_texto[i]);
        else
            r.prepend(proximo >= 0 ? valor[proximo--] : QChar(u' '));
    }
    if (valor.size() > lugares)
        r.prepend(valor.left(valor.size() - lugares));
    return r;
}

QString Formato::aplica(const core::Decimal& valor) const
{
    if (m_tipo == Tipo::Numero)
        return aplicaNumero(valor);
    if (m_tipo == Tipo::Texto)
        return aplicaTexto(valor.texto());
    // Reached without a format and also under a date format: a plain number with up to six
    // decimals, 1234.5 as "1234,5".
    Formato simples(QStringLiteral("0.######"));
    return simples.aplicaNumero(valor);
}

QString Formato::aplicaNumero(const core::Decimal& valor) const
{
    const bool negativo = valor.negativo();
    // A negative section brings its own sign marks, such as parentheses, so no minus is added for
    // it further down.
    const Secao& s = (negativo && m_negativo) ? *m_negativo : m_positivo;
    const core::Decimal v = s.percentual ? valor * 100 : valor;
    // Digits of the absolute value rounded half away from zero: whole part and decimals.
    const QString digitos = v.abs().formata(s.maxDecimais, false);
    const qsizetype virgula = digitos.indexOf(u',');
    QString inteira = virgula < 0 ? digitos : digitos.left(virgula);
    QString decimais = virgula < 0 ? QString() : digitos.mid(virgula + 1);
    while (decimais.size() > s.minDecimais && decimais.endsWith(u'0'))
        decimais.chop(1);
    // A pattern without "0" before the point drops a zero whole part: 0.5 under "#.00" prints
    // ",50".
    if (inteira == u"0" && s.minInteiros == 0)
        inteira.clear();
    inteira = inteira.rightJustified(s.minInteiros, u'0');
    // Inserted from the right, so the positions still to come do not shift: "1234567" becomes
    // "1234.567", then "1.234.567".
    if (s.milhar)
        for (int i = int(inteira.size()) - 3; i > 0; i -= 3)
            inteira.insert(i, u'.');
    QString r = inteira;
    if (!decimais.isEmpty())
        r += u',' + decimais;
    else if (r.isEmpty())
        r = QStringLiteral("0");
    // Looks at the digits before the prefix and suffix join them. -0.004 under "0.00" rounds to
    // "0,00" and must not print as "-0,00".
    const bool zeroImpresso = std::none_of(r.cbegin(), r.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    r = s.prefixo + r + s.sufixo;
    // The minus goes ahead of the prefix: "-R$ 5,00".
    if (negativo && !m_negativo && !zeroImpresso)
        r.prepend(u'-');
    return r;
}

QString Formato::aplicaData(const QVariant& valor) const
{
    QDateTime dt;
    if (valor.typeId() == QMetaType::QDate) {
        dt = QDateTime(valor.toDate(), QTime(0, 0));
    } else if (valor.typeId() == QMetaType::QDateTime) {
        dt = valor.toDateTime();
    } else if (valor.typeId() == QMetaType::QTime) {
        // A time alone needs some date to form a QDateTime; 30/12/1899 is day zero of Automation
        // dates.
        dt = QDateTime(QDate(1899, 12, 30), valor.toTime());
    } else {
        const QString t = valor.toString().trimmed();
        // Caught before parsing: there is no year zero in QDate, so the zero date would fail to
        // parse and be printed as text.
        if (t.isEmpty() || t.startsWith(QStringLiteral("0000-00-00")) || t == u"00/00/0000")
            return {};
        static const char* const formas[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                             "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"};
        // Each form has to match the whole text, so a date with a time is not taken by a date-only
        // form.
        for (const char* f : formas) {
            dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                break;
        }
        if (!dt.isValid()) {
            const QTime h = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
            if (!h.isValid())
                return valor.toString();
            dt = QDateTime(QDate(1899, 12, 30), h);
        }
    }
    if (!dt.isValid())
        return {};
    return dt.toString(m_qtFormato);
}

// Parses the format on each call and raises as the constructor does; for many values under one
// format, keep a Formato.
QString formataValor(const QVariant& valor, const QString& formato)
{
    return Formato(formato).aplica(valor);
}

} // namespace reports
