/*
 * Cleans texts for NF-e files one character at a time, building a new string and leaving the input
 * as it was. The public repairs share one accent table, and the description repair runs it before
 * dropping its own list of characters.
 */
#include "reparosnfe.h"

namespace nfe::entry {

namespace {

// The plain letter of an accented one; the character itself when it has none,
// a null character for one that is removed.
QChar LetraSemAcento(QChar c)
{
    switch (c.unicode()) {
    case u'á': case u'à': case u'â': case u'ã': return QLatin1Char('a');
    case u'é': case u'è': case u'ê': return QLatin1Char('e');
    case u'í': case u'ì': case u'î': return QLatin1Char('i');
    case u'ó': case u'ò': case u'ô': case u'õ': return QLatin1Char('o');
    case u'ú': case u'ù': case u'û': return QLatin1Char('u');
    case u'Á': case u'À': case u'Â': case u'Ã': return QLatin1Char('A');
    case u'É': case u'È': case u'Ê': return QLatin1Char('E');
    case u'Í': case u'Ì': case u'Î': return QLatin1Char('I');
    case u'Ó': case u'Ò': case u'Ô': case u'Õ': return QLatin1Char('O');
    case u'Ú': case u'Ù': case u'Û': return QLatin1Char('U');
    case u'ç': return QLatin1Char('c');
    case u'Ç': return QLatin1Char('C');
    // The null character is the signal REPARA_ACENTUACAO reads as "leave this one out".
    case u'º': return QChar();
    default: return c;
    }
}

} // namespace

QString REPARA_ACENTUACAO(const QString& texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        const QChar p = LetraSemAcento(c);
        if (!p.isNull())
            saida += p;
    }
    return saida;
}

QString REPARA_ACENTUACAO2(const QString& texto)
{
    return REPARA_ACENTUACAO(texto);
}

QString ReparaTextoNFe(const QString& texto, QStringView removidos)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : REPARA_ACENTUACAO(texto)) {
        // The apostrophe is tested before removidos, so it becomes a blank even when that list
        // holds it: "D'ÁGUA" gives "D AGUA".
        if (c == QLatin1Char('\''))
            saida += QLatin1Char(' ');
        else if (!removidos.contains(c))
            saida += c;
    }
    return saida;
}

QString REPARA_DESCRICAO_PRODUTO_NFE(const QString& texto)
{
    // "Nº: 5" gives "N 5": the accent repair drops the "º", this list the colon.
    return ReparaTextoNFe(texto, u"\"][{}^~*\\|!@#$¨&;?´`<>+º:=");
}

} // namespace nfe::entry
