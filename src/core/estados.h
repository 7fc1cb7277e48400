#pragma once

#include <QStringList>

namespace core {

// The 27 state letters in the order of the states' names (AC, AL, AP, AM, ...),
// as the state combos of the registers list them.
const QStringList& SiglasEstados();

} // namespace core
