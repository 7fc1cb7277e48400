#pragma once

#include "core/cbanco.h"
#include "core/estados.h"
#include "core/insertupdate.h"
#include "core/registros.h"

#include <QString>

class QComboBox;
class QListWidget;

namespace core {

// The box emptied, then one item per row: the first field's text (NuloParaVazio).
void PreencheListaRecordset(Registros& rs, QComboBox* caixa);
void PreencheListaRecordset(Registros& rs, QListWidget* lista);

// Lists in the city combo the cities of the state (those with an IBGE code), as
// the registers do when a state is chosen; the typed city stays in the box. A
// state that ESTADOS does not hold leaves the list alone and returns false.
bool CarregaCidadesDoEstado(QComboBox* cidades, const QString& uf);

} // namespace core
