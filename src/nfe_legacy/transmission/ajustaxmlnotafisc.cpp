#include "ajustaxmlnotafisc.h"

#include "vetoresnotafisc.h"

namespace nfe_legacy::transmission {

QString AjustaXmlGeradoOCX(const QString&, const QString&, const QString&, const DadosNFeControle&)
{
    return QStringLiteral("Erro: não disponível");
}

} // namespace nfe_legacy::transmission
