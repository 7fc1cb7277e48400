#pragma once

#include <QString>

namespace taxation {

// Whether a state registration (IE) is valid for the state UF (two capital
// letters, compared exactly) by recomputing that state's check digits. "ISENTO"
// and "EX", blanks trimmed, are valid for any UF. Dots, dashes, slashes and blanks
// in IE are ignored; a "P" counts only as the first character of a São Paulo
// rural producer's registration. Pure: reads and shows nothing.
bool ValidaInscricaoEstadual(const QString& UF, const QString& IE);

} // namespace taxation
