#pragma once

#include "registros.h"

#include <QVariantList>

class QSqlDatabase;

namespace core::odbc {

// Runs one statement on the ODBC connection under a Qt SQL connection, with its
// values bound in order, binding and fetching through the ODBC API itself (exact
// string lengths, decimals as text, row sets fetched whole).
struct Resultado {
    Registros registros;
    qint64 afetados = -1;
};
Resultado executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores);

} // namespace core::odbc
