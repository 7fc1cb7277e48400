#pragma once

#include <QString>

// Codes shared by every NF-e path: the federative units with their IBGE state
// codes and the check digit of an access key. Pure: they read only their
// arguments and touch no database.
namespace nfe::entry {

// True when the text is one of the 27 UF abbreviations, exactly (upper case,
// nothing trimmed).
bool ValidaUF(const QString& uf);
// The two-digit IBGE code of an abbreviation ("DF" gives "53"); empty for
// anything that is not one of the 27, compared exactly.
QString CodigoUF(const QString& uf);
// The abbreviation of a two-digit IBGE code ("11" gives "RO"); empty for
// anything that is not one of the 27 codes, compared exactly.
QString SiglaUF(const QString& codigo);
// True when the 44th character is the modulo 11 check digit of the first 43
// (weights 2 to 9 from the right, remainder 0 or 1 giving 0). A text shorter
// than 44 characters, or with anything but 0-9 among the first 44, is false;
// characters after the 44th are not read. NF-e and CT-e keys alike.
bool ValidaChaveNFe(const QString& chave);
// True for a month and year of issue as the "##/##" mask shows it ("MM/AA"):
// the first two characters are the month, 01 to 12, and the last two the
// year, both all digits. A half-typed mask ("1_/26") is not a month and year.
bool ValidaMesAno(const QString& mesAno);

} // namespace nfe::entry
