#pragma once

#include <QString>

namespace core {

// Result globals of the file and printer helpers: the caller reads them right after the call.

// Set by CopiaArquivo: false after a completed copy, true when the copy was interrupted.
bool& COPIA_INTERROMPIDA();

// The printer picked in FrmEscolheImpressora; empty when none was picked.
QString& IMPRESSORA_ESCOLHIDA();

// Tests: both back to their start values.
void reiniciaGlobaisArquivos();

} // namespace core
