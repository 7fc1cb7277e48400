#pragma once

#include <QString>

namespace core {

// Text that arrived as UTF-8 but was read as Windows-1252 ("SÃ£o JosÃ©")
// decoded back ("São José"); text without such pairs comes back unchanged.
QString DecodificaUtf8(const QString& texto);
// Windows-1252 codes as two upper-case hexadecimal digits per character.
QString TextoParaHex(const QString& texto);
// Two digits per character; a last single digit is read alone; a pair that is
// not hexadecimal gives the character of code 0.
QString HexParaTexto(const QString& texto);

} // namespace core
