#pragma once

#include "core/registros.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace finance::payables {

// The month views of the payables: the open bills due in a month and the bills
// paid in it, with their supplier's trade name, of one firm ("" every firm).

// Open bills whose due date's characters 3 to 7 are the month as yy-mm
// (a bill due in February 2019 is listed under 02/19), latest due first.
core::Registros ConsultaContasPagar(const QString& mes, const QString& empresa);
// Bills paid within the month of 20YY, earliest payment first.
core::Registros ConsultaContasPagas(const QString& mes, const QString& empresa);

// The search: bills of one status ('N' open, latest due first; 'S' paid, by
// payment) whose supplier's trade name begins with texto (every bill for an
// empty text), of one firm ("" every firm); and whether any bill of any status
// matches.
core::Registros ConsultaPesquisaPagar(const QString& texto, const QString& empresa, bool pagas);
bool ExistePesquisaPagar(const QString& texto, const QString& empresa);
// The trade name of the supplier with that code; empty when there is none.
std::optional<QString> FantasiaDoFornecedorPagar(const QString& codigo);

// The cells of one row of each grid, and the amount the row adds to its total,
// in thousandths (each rounded to two decimals first).
QStringList CelulasContaPagar(const core::Registros& r);
QStringList CelulasContaPaga(const core::Registros& r);
qint64 MilesimosPagar(const core::Registros& r);
qint64 MilesimosPagos(const core::Registros& r);

} // namespace finance::payables
