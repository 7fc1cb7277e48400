#pragma once

#include "core/codigos.h"

#include <QString>

namespace taxation {

// The chooser of a new register row for core::GravaComNovoCodigo: the proposed
// code while no row holds it, else the highest ABS(coluna) plus one, stepping
// past codes already taken; with a locking read inside a transaction.
core::EscolheCodigo EscolheCodigoLivre(const QString& proposto, const QString& tabela, const QString& coluna);

// A whole number from 1 to the largest INT the code columns hold.
bool CodigoInteiroValido(const QString& codigo);

} // namespace taxation
