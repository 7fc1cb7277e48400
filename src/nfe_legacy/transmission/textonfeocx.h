#pragma once

#include <QString>

// The texts of the NF-e XML the older NF-e window's control writes.
namespace nfe_legacy::transmission {

// A text as the layout takes it: characters from "!" to "ÿ" and inner blanks
// only (control characters become blanks, typographic quotes and dashes plain
// ones, another letter its base letter, other signs are dropped), no blank at
// either end, cut to maximo characters (0: no cut).
QString TextoLeiauteNFe(const QString& valor, int maximo);

} // namespace nfe_legacy::transmission
