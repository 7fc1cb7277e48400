#pragma once

#include "frmintegridade.h"

namespace schema {

// The maintenance steps behind the tool window's buttons.
AcoesManutencao acoesManutencao();

} // namespace schema
