#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace sales {

// Concluding a quote into an invoice (the quote form, the quote's number);
// empty until the area of the invoice form installs it.
using ConclusaoOrcamento = std::function<void(QWidget* janela, const QString& numero)>;
ConclusaoOrcamento& ConcluiOrcamentoNaNota();

} // namespace sales
