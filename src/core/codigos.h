#pragma once

#include <QString>

#include <functional>

namespace core {

class Conexao;

// The one way to take a new "highest plus one" code and save the row that uses
// it, so that two workstations saving at once never get the same code.
//
// Under a server lock named after the database and the table, the code is
// chosen (by default as ProximoCodigo does) and grava(codigo) writes the row.
// Outside a transaction the lock ends right after grava; inside one it is held
// until the transaction ends, and the code is chosen from the current rows
// (a locking read), so a code another workstation has not committed yet is
// waited for, never reused. Errors of grava go to the caller.
using GravaComCodigo = std::function<void(const QString& codigo)>;
using EscolheCodigo = std::function<QString(Conexao& cx, bool leituraAtual)>;
QString GravaComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                           const EscolheCodigo& escolhe = {});

// The module builder's INSERT of the first pair list with the code column added
// and a new code in it; returns the code.
QString ExecutaInsertNovoCodigo(const QString& tabela, const QString& colunaCodigo);

// Seconds a save waits for another workstation's code before giving up.
inline constexpr int EsperaCodigoSegundos = 30;

} // namespace core
