#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace core {

// A clearly marked stand-in for a form whose area is not built yet; it carries
// the real form name (objectName) and caption.
QDialog* criaFormularioProvisorio(QWidget* parent, const QString& nomeForm, const QString& titulo);

} // namespace core
