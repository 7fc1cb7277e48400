#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "platform/caminhos.h"

namespace nfe_legacy::transmission {

QString CaminhoProtocoloGuardado(const QString& chave44)
{
    return platform::caminho(LeRegistroNfe(registronfe::PathPrincipal) + QStringLiteral("\\nfe\\arquivos\\assinado\\NFe")
                             + chave44 + QStringLiteral("-protNFe.xml"));
}

QString OCXNFe::GerarChave(const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&, const QString&, const QString&)
{
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::GerarNFe(DadosNFeControle&)
{
    return QString::fromUtf8(RespostaNaoDisponivel);
}

} // namespace nfe_legacy::transmission
