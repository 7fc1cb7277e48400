#pragma once

#include <QStringList>

class QComboBox;

namespace core {

// The 27 state letters in the order of the states' names (AC, AL, AP, AM, ...),
// as the state combos of the registers list them.
const QStringList& SiglasEstados();

// Lists in the city combo the cities of the state (those with an IBGE code), as
// the registers do when a state is chosen; the typed city stays in the box. A
// state that ESTADOS does not hold leaves the list alone and returns false.
bool CarregaCidadesDoEstado(QComboBox* cidades, const QString& uf);

} // namespace core
