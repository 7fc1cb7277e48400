#pragma once

#include <QString>

// Value helpers of the NF-e data file: the GTIN check digit, the codes of the
// ICMS base modes and the state names. Pure: they read only their arguments.
namespace nfe::transmission {

// True when the last digit of the code is its GS1 modulo 10 check digit. The
// text is trimmed and only its digits 0-9 are read, so blanks and dashes typed
// inside the code do not count. Fewer than two digits is no valid GTIN.
bool ValidaGTIN(const QString& codigo);
// The ICMS base-mode code "0" to "3" of an item's stored text, the whole text
// compared without regard to case and nothing trimmed; empty for anything else.
QString CodigoModBC(const QString& modalidade);
// The ICMS-ST base-mode code "0" to "5", compared the same way; empty otherwise.
QString CodigoModBCST(const QString& modalidade);
// The state's name with a leading blank (" Estado de São Paulo" for "SP");
// the abbreviation is compared exactly, so "sp" gives the empty text.
QString NomeEstadoPorUF(const QString& uf);

} // namespace nfe::transmission
