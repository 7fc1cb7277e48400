#pragma once

#include <QString>

#include <functional>

namespace core {

class Conexao;
class Construtor;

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

// For a save whose one write is the row with the new code, and that needs the
// lock for nothing else (no check of other rows made under it): where the code
// column alone has a unique key and no transaction is open, no lock is taken.
// The code is chosen as GravaComNovoCodigo chooses it and grava(codigo) writes
// the row; when another workstation saved that code in between, the server
// refuses the row (a duplicate key), the code is chosen again and grava runs
// again. grava must therefore write nothing before the row itself. A duplicate
// on another key (the code chosen again is the same) goes to the caller. In a
// transaction, or without such a key, this is GravaComNovoCodigo.
QString InsereComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                            const EscolheCodigo& escolhe = {});

// The same for a row whose other columns are a pair list of a builder (its
// values checked as every typed value is); the list is emptied once the row is
// written. Where the code column is a whole number with a unique key of its
// own and no transaction is open, one statement chooses the code and writes
// the row: an INSERT ... SELECT that reads the ends of the column's index,
// first as a plain read of the committed rows (run again when the key refuses
// a code another workstation took meanwhile), then, for a workstation that
// keeps losing, with those ends locked until the row is in. Elsewhere the code
// is chosen and the row written as above.
QString InsereComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, Construtor& linha,
                            int lista = 1);

// Whether the column alone has a unique key (primary or unique, whole column);
// read once per session.
bool TemChaveUnica(Conexao& cx, const QString& tabela, const QString& coluna);

// The module builder's INSERT of the first pair list with the code column added
// and a new code in it (InsereComNovoCodigo of that list); returns the code.
QString ExecutaInsertNovoCodigo(const QString& tabela, const QString& colunaCodigo);

// Seconds a save waits for another workstation's code before giving up.
inline constexpr int EsperaCodigoSegundos = 30;

} // namespace core
