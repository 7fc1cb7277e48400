#pragma once

#include <QString>
#include <QVector>

namespace core {

// The settings row: the single row of CONFIGURA, one column per setting.

// The current value, read from the database every time; Null and no row give "".
// A name that is not a column raises the database error.
QString LeConfigura(const QString& coluna);

// The value from the cache loaded once per run; a name the cache lacks (exact,
// case-sensitive) tells the operator and ends the program.
QString LeConfiguracaoGeral(const QString& coluna);
void CarregaConfiguracaoGeral();

struct ItemConfiguracao {
    QString nome;
    QString valor;
};
// The cache, in column order; empty until loaded.
const QVector<ItemConfiguracao>& CONFIGURACAO_GERAL();
int QTD_CONFIGURACAO_GERAL();
void reiniciaConfiguracaoGeral();   // tests: the next read loads again

} // namespace core
