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

// The rows of one table that match a condition (with ? marks for its values).
struct Apagamento {
    QString tabela;
    QString condicao;
    QVariantList valores;
};

// Deletes the rows of each set, in the order given, running the DELETE only of
// the sets that hold a row: which do is read first, all in one statement, so
// that sets that are empty cost no trip each. Returns the rows deleted.
qint64 ApagaOndeHouver(Conexao& conexao, const QList<Apagamento>& conjuntos);

} // namespace core
