#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace core {

class Conexao;

// Many rows of one table in multi-row INSERTs, every value bound: one statement
// per group of rows, each group kept below the server's packet size and the
// limit of bound values. All rows or none: the groups run in one transaction
// (the caller's, when one is open). Table and column names are checked as
// identifiers; every row must have one value per column. Returns the rows
// inserted.
qint64 InsereVarios(Conexao& conexao, const QString& tabela, const QStringList& colunas,
                    const QList<QVariantList>& linhas);

} // namespace core
