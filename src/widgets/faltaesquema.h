#pragma once

#include "core/faltaesquema.h"

#include <exception>

class QObject;
class QWidget;

namespace core {

// An error that left an event handler: when it is a missing column or table,
// tells the operator and closes the window it happened in (never the main
// window), and the program goes on; true then. False for any other error.
bool TrataFaltaNoEsquema(QObject* receptor, const std::exception& erro);

// The program's main window: closing it ends the program, so a missing column
// met there only shows the message.
void marcaJanelaPrincipal(QWidget* janela);

// Whether the program itself is closing this window (a missing column or
// table): a window that asks before it closes asks nothing then.
bool FechadaPeloSistema(const QWidget* janela);

} // namespace core
