#pragma once

#include <QString>

namespace platform {

// The workstation's name as the platform reports it (cut at 255 characters).
QString nomeComputadorSistema();
void setNomeComputador(const QString& name);   // tests; empty returns to the platform's

// The running program's file name without folder or extension ("korvanto").
QString nomeExecutavel();
void setNomeExecutavel(const QString& name);   // tests

} // namespace platform
