#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace core {

class Conexao;

// Many rows of one table, every value bound: one INSERT of one row, run for all
// rows in as few commands as the server's packet size allows (one, for the rows
// of a form). All rows or none: the commands run in one transaction
// (the caller's, when one is open). Table and column names are checked as
// identifiers; every row must have one value per column. Returns the rows
// inserted.
qint64 InsereVarios(Conexao& conexao, const QString& tabela, const QStringList& colunas,
                    const QList<QVariantList>& linhas);

} // namespace core
