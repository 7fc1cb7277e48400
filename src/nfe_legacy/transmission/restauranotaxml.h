#pragma once

#include <QString>

class QWidget;

namespace nfe_legacy::transmission {

// Restores a deleted issued note of the older NF-e window from its XML file;
// the text to show: one beginning with "ERRO:" is an error, an empty one means
// the restore went through.
QString ImportaNotaXmlEmitida(QWidget* parent, const QString& caminho);

} // namespace nfe_legacy::transmission
