#pragma once

#include <QString>

namespace platform {

// The workstation's name as the platform reports it (cut at 255 characters).
QString nomeComputadorSistema();
void setNomeComputador(const QString& name);   // tests; empty returns to the platform's

// The host name as the sockets layer reports it; 0, or the error number.
int nomeHostSockets(QString& nome);
void simulaErroHost(int erro);   // tests: the next calls fail with this number (0: real)

// Whether a server address is a host name ("servidor", "srv-01.loja.local") or an
// IP address (IPv4 or IPv6), and nothing else: what may go on a command line.
bool enderecoServidorValido(const QString& endereco);

// The running program's file name without folder or extension ("korvanto").
QString nomeExecutavel();
void setNomeExecutavel(const QString& name);   // tests

} // namespace platform
