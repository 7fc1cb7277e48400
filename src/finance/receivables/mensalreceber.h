#pragma once

#include <QDateTime>
#include <QString>

namespace core {
class Conexao;
}

namespace finance::receivables {

// The month's charges of the monthly generators (GER_FORMA_PAG 'M', active):
// one open installment for each generator that has none in the month yet,
// written in one transaction under a server lock, so two workstations running
// it at once still give one charge per generator. mes is "MM/YY"; the count
// of charges written.
int IncluiContasMensais(core::Conexao& cx, const QString& mes, const QString& loja, const QString& operador,
                        const QDateTime& agora);

} // namespace finance::receivables
