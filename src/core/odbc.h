#pragma once

#include "registros.h"

#include <QVariantList>

#include <memory>
#include <span>

class QSqlDatabase;

namespace core::odbc {

// Runs one statement on the ODBC connection under a Qt SQL connection, with its
// values bound in order, binding and fetching through the ODBC API itself (exact
// string lengths, decimals as text, row sets fetched whole, a block of rows per
// fetch call).
struct Resultado {
    Registros registros;
    qint64 afetados = -1;
};

// The statements one connection has prepared, kept by their text so that a
// statement run again is not prepared again. Emptied before the connection
// closes: its handles die with the connection.
class Comandos {
public:
    Comandos();
    ~Comandos();
    Comandos(const Comandos&) = delete;
    Comandos& operator=(const Comandos&) = delete;
    void limpa();
    // Forgets the statements without freeing them: their connection is already
    // gone (the process is ending), and freeing them would touch freed memory.
    void abandona();
    int quantidade() const;
    struct Dados;
private:
    std::unique_ptr<Dados> m_d;
    friend Resultado executa(const QSqlDatabase&, const QString&, const QVariantList&, Comandos*);
    friend qint64 executaLote(const QSqlDatabase&, const QString&, std::span<const QVariantList>, Comandos*);
};

Resultado executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores,
                  Comandos* comandos = nullptr);

// Runs a statement that returns no rows once for every row of values (each with
// one value per marker). The values go bound in column arrays, so the driver
// sends many rows in one command; rows whose arrays would outgrow a few
// megabytes go in further commands. Returns the rows affected.
qint64 executaLote(const QSqlDatabase& db, const QString& sql, std::span<const QVariantList> linhas,
                   Comandos* comandos = nullptr);

// Commits the transaction of the ODBC connection under a Qt SQL connection and
// gives the session its autocommit again. A commit the server refuses (on a
// Galera cluster, a write set that lost its certification: 1213) raises
// ErroBanco with the server's native number and SQLSTATE; the transaction is
// then still counted open, for the caller to roll back.
void confirma(const QSqlDatabase& db);

} // namespace core::odbc
