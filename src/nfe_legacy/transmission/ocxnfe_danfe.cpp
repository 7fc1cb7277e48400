#include "nfe_legacy/transmission/ocxnfe.h"

namespace nfe_legacy::transmission {

QString OCXNFe::XmlAutorizado(const QString&)
{
    return QString();
}

QString OCXNFe::ImprimirDanfe(const QString&, const QString&, int, int, bool& ok)
{
    ok = false;
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::ImprimirDocumentoEvento(const QString&, const QString&, int, bool& ok)
{
    ok = false;
    return QString::fromUtf8(RespostaNaoDisponivel);
}

} // namespace nfe_legacy::transmission
