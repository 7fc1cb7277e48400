#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The 27 state letters in the order of the states' names (AC, AL, AP, AM, ...),
// as the state combos of the registers list them.
const QStringList& SiglasEstados();

// The cities of the state (those with an IBGE code), in the table's order; empty
// when ESTADOS does not hold the state.
std::optional<QStringList> CidadesDoEstado(const QString& uf);

} // namespace core
