#pragma once

#include <QString>
#include <QStringList>

// The NCM of a product: the check against the table NCM and the item genres
// of the SPED fiscal file.
namespace products {

// The 100 item genres of the SPED fiscal file EFD ICMS/IPI (its table 4.2.1),
// "00-Serviço" to "99-Operações especiais (...)", in ascending code order:
// 01 to 97 are the chapters of the NCM.
const QStringList& GenerosSped();

// The NCM code a text names as a number, without leading zeros ("0101.21.00",
// "1012100" and "-01012100" give "1012100"); empty when the text is not a
// whole number (letters, "%", decimals).
QString NcmComoNumero(const QString& texto);

// Whether the table NCM holds any row with a code: without one nothing is checked.
bool TabelaNcmPreenchida();
// Whether a row of NCM has the same numeric value as the text (leading zeros
// do not matter); a text that is not a whole number exists nowhere.
bool NcmCadastrado(const QString& texto);

// The code a service's NCM box takes.
inline constexpr const char* NCM_SERVICO = "00000000";

} // namespace products
