#include "nfe_legacy/transmission/ocxnfe.h"

namespace nfe_legacy::transmission {

QString OCXNFe::EnviarLote(const QString&)
{
    m_resposta = RespostaAutoridade{};
    return QString();
}

QString OCXNFe::ConsultarRecibo(const QString&)
{
    m_resposta = RespostaAutoridade{};
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::ConsultarChave(const QString&)
{
    m_resposta = RespostaAutoridade{};
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::CancelarNota(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    m_resposta = RespostaAutoridade{};
    return QString::fromUtf8(RespostaNaoDisponivel);
}

QString OCXNFe::RegistrarEvento(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    m_resposta = RespostaAutoridade{};
    return QString::fromUtf8(RespostaNaoDisponivel);
}

} // namespace nfe_legacy::transmission
