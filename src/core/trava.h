#pragma once

#include <QString>

namespace core {

class Conexao;

// A named lock of the server, taken inside the caller's transaction and held
// until that transaction ends (commit or rollback): workstations that run the
// same read-then-write under the same name run it one after the other. It waits
// up to esperaSegundos for a workstation holding it; false when it was not
// taken (the caller goes on without it). Taken once per transaction and name.
bool TravaAteFimDaTransacao(Conexao& cx, const QString& nome, int esperaSegundos = 10);

} // namespace core
