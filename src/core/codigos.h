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
// chosen (by default as ProximoCodigo does) from the current rows (a locking
// read), so a code another workstation has not committed yet is waited for,
// never reused, and grava(codigo) writes the row. Inside a transaction the
// lock is held until it ends. Outside one the choice and grava run in a
// transaction of their own, the lock held until its commit: nothing is left
// half-written, and when another workstation took the code meanwhile (a
// refusal of the code's key, or of a cluster's certification) the whole save
// runs again with the code chosen again, so grava may run more than once and
// must do nothing but its statements and what it computes from them. Errors
// of grava go to the caller. The lock covers all that grava does, so a check
// of other rows made in it (a row of the same name, a count of rows) holds
// until the row is in on one server; where the code column has a key of its
// own the lock is a courtesy (see EsperaCortesiaCodigoSegundos) and the key
// decides. A save that needs the lock only for the code goes through
// InsereComNovoCodigo, without it.
using GravaComCodigo = std::function<void(const QString& codigo)>;
using EscolheCodigo = std::function<QString(Conexao& cx, bool leituraAtual)>;
QString GravaComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                           const EscolheCodigo& escolhe = {});

// For a save whose one write with the code is the row itself, and that needs
// the lock for nothing else (no check of other rows made under it), in or
// outside a transaction: where the code column alone has a unique key, no
// table lock is taken. The code is chosen as GravaComNovoCodigo chooses it,
// but from a plain read, and reserved for this workstation until its row is
// committed (at the end of the transaction, or right after grava outside
// one): a workstation choosing meanwhile takes the next code instead of
// waiting. grava(codigo) writes the row; when another workstation saved that
// code in between, the server refuses the row (a duplicate key) and, outside
// a transaction, the code is chosen again from the current rows and grava
// runs again; inside one that had read or written no table before the save
// (where the server tells it: MariaDB 10.3 on), that transaction, which holds
// nothing yet, is committed and another of the same level begun at once, and
// the code is chosen again from its snapshot; inside any other the save goes
// on as GravaComNovoCodigo's, under the table's lock, and so does a save
// whose chooser gives a code another workstation holds reserved. grava must therefore write nothing before the
// row itself. A duplicate on another key (the code chosen again is the same)
// goes to the caller. Without such a key this is GravaComNovoCodigo.
//
// Inside a transaction the code comes from the transaction's snapshot; a
// chooser of its own (escolhe) cannot be asked again from the current rows
// there without locking them to the end, so with one the save takes the
// table's lock as GravaComNovoCodigo does. A transaction that ends without
// its row frees its code; a workstation that took the next one meanwhile
// keeps it, so that code stays free until it is typed.
QString InsereComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                            const EscolheCodigo& escolhe = {});

// The same with the code a form proposed (or the operator typed) kept while no
// row holds it and no other workstation is saving it: a whole number above
// zero of at most nine digits, blanks around it ignored; else the next code.
// The code returned is the proposed text (trimmed) when it was kept. Inside a
// transaction a save with a chooser of its own (InsereComNovoCodigo with
// escolhe) takes the table's lock; this one does not.
QString InsereComCodigoProposto(Conexao& cx, const QString& tabela, const QString& coluna, const QString& proposto,
                                const GravaComCodigo& grava);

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

// Seconds a save waits for another workstation's code before giving up, where
// the code column has no key of its own; with one, the seconds it waits before
// it goes on without the lock, the key deciding.
inline constexpr int EsperaCodigoSegundos = 30;
inline constexpr int EsperaCortesiaCodigoSegundos = 3;
// How many times in all a save whose code another workstation took meanwhile
// is run (each with the code chosen again).
inline constexpr int TentativasCodigoTomado = 8;

} // namespace core
