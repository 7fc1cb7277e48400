#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// The one Windows-1252 codec for every file the system reads or writes in that code page.
QString deCp1252(const QByteArray& bytes);
// Characters the code page lacks become "?".
QByteArray paraCp1252(const QString& texto);
bool cabeEmCp1252(QChar c);
// The character's Windows-1252 code, -1 when the code page lacks it.
int codigoCp1252(QChar c);

// Case changes as the platform makes them for Windows-1252 letters: accented
// letters change too, a letter whose other case the code page lacks stays.
QString maiusculas(const QString& texto);
QString minusculas(const QString& texto);

// Lines of a text file: CR LF, lone CR and lone LF all end a line; a last line
// without an ending still counts.
QStringList linhasDoTexto(const QString& texto);

} // namespace core
