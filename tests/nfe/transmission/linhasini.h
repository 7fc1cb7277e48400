// Reading back the monitor's INI-like data files in tests: the keys of a
// section and the section headers of a text, in file order.
#pragma once

#include <QString>
#include <QStringList>

namespace linhasini {

inline QStringList Chaves(const QString& secao)
{
    QStringList chaves;
    for (const QString& l : secao.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1Char('[')))
            chaves << l.section(QLatin1Char('='), 0, 0);
    return chaves;
}

inline QStringList Cabecalhos(const QString& texto)
{
    QStringList c;
    for (const QString& l : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (l.startsWith(QLatin1Char('[')))
            c << l;
    return c;
}

} // namespace linhasini
