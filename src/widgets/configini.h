#pragma once

#include "core/configini.h"

class QWidget;

namespace core {

// The configuration editor FrmConfigIni, opened through the form registry.
void abreFrmConfigIni(QWidget* parent);

} // namespace core
