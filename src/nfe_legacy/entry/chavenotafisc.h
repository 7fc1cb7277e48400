#pragma once

#include <QString>

// The NF-e access key of the older NF-e path, worked out by the program.
namespace nfe_legacy::entry {

// The 44 digits of the published layout: state code (2), year and month of
// issue as AAMM, issuer CNPJ (14 digits), model (2), series (3), number (9),
// emission type (1), numeric code (8), then the modulus-11 check digit
// (remainders 0 and 1 give 0). Empty when a part holds anything but digits or
// does not fit its width.
QString GerarChave(const QString& codigoUf, const QString& aamm, const QString& cnpj, int modelo, qint64 serie,
                   qint64 numero, int tipoEmissao, qint64 codigoNumerico);

} // namespace nfe_legacy::entry
