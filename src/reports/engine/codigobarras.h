#pragma once

#include "layout.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace reports {

// Draws `dados` as a barcode filling `caixa` (quiet zones included), through zint.
// Raises core::Erro with zint's reason when the data does not fit the symbology
// (letters in Interleaved 2 of 5, a wrong EAN-13 check digit, ...).
void desenhaCodigoBarras(QPainter& pintor, const QRectF& caixa, Simbologia simbologia, const QString& dados,
                         bool textoLegivel);

// Checks the data without drawing.
void confereCodigoBarras(Simbologia simbologia, const QString& dados);

} // namespace reports
