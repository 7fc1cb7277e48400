#pragma once

#include "decimal.h"

#include <QList>

namespace core {

// An amount spread over lines in proportion to their weights: the rate is
// taken once from the whole amount and the whole weight (a percentage with 4
// decimals), each line takes weight × rate with 2 decimals until what remains
// is not above its share, or it is the last line, and then takes what remains
// (2 decimals); the lines after it take 0. The shares add up to the amount.
// With no line nothing is returned; with a total weight of 0 the last line
// takes the whole amount.
QList<Decimal> RateiaPorPeso(const Decimal& valor, const QList<Decimal>& pesos);

} // namespace core
