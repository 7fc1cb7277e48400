#include "nfe_legacy/transmission/ocxnfe.h"

namespace nfe_legacy::transmission {

QString OCXNFe::AssinarXml(const QString&, const QString&)
{
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::ValidarXml(const QString&, const QString&, bool)
{
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::GerarLote(const QString&, const QString&)
{
    return QString();
}

} // namespace nfe_legacy::transmission
