/*
 * Loads the receipt layout only; rows and display are left to the caller.
 */
#include "recibo.h"

namespace finance::receivables {

reports::Relatorio RelatorioRecibo()
{
    return reports::Relatorio::daArea(QStringLiteral("receivables"), QStringLiteral("ActiveRECIBO"));
}

} // namespace finance::receivables
