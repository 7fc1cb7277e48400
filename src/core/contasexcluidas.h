#pragma once

namespace core {

class Conexao;

// The table that keeps the receivables taken out of CONTAS_RECEBER (those of
// a cancelled note), made when missing as an empty copy of CONTAS_RECEBER's
// columns. Its creation commits what the connection has open, so it is never
// made inside a transaction: there, a missing table raises Erro and nothing
// is made. Errors of the server go to the caller.
void CriaContasExcluidasBackup(Conexao& cx);

} // namespace core
