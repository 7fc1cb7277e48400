#pragma once

#include <QString>

namespace core {

// The mask of a mobile box: a two-digit area code and nine digits.
inline constexpr char16_t MascaraCelular[] = u"(##)#########";

// A stored mobile number as its box shows it, in "(@@)@@@@@@@@@": a number
// kept in the older eight-digit layout with a dash gets a 9 after the area
// code, ten digits without a dash leave the ninth place open ("_"), eleven
// digits show as they are; nothing to show gives the empty prompt "(__)_________".
QString CelularParaExibir(const QString& armazenado);

} // namespace core
