#pragma once

#include <QString>

namespace platform {

// The workstation's name as the platform reports it (cut at 255 characters).
QString nomeComputadorSistema();
void setNomeComputador(const QString& name);   // tests; empty returns to the platform's

// The host name as the sockets layer reports it; 0, or the error number.
int nomeHostSockets(QString& nome);
void simulaErroHost(int erro);   // tests: the next calls fail with this number (0: real)

// The running program's file name without folder or extension ("korvanto").
QString nomeExecutavel();
void setNomeExecutavel(const QString& name);   // tests

} // namespace platform
