#pragma once

#include "nfe_legacy/transmission/assinaturanfe.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The tax authority's web services as the older NF-e control reaches them:
// SOAP 1.2 over the program's HTTP client, the issuing firm's certificate as
// the TLS client certificate, the server checked against a CA bundle.
namespace nfe_legacy::transmission {

// Installation settings of these exchanges.
namespace chavessefaz {
// PEM file of the authorities that vouch for the tax authority's servers
// (empty: ARQUIVO_CA_TLS, else the system's store). The check is never off.
inline constexpr const char* ArquivoCa = "NFE_LEGADO_ARQUIVO_CA";
inline constexpr const char* TempoConexao = "NFE_LEGADO_TEMPO_CONEXAO";   // seconds
inline constexpr int TempoConexaoPadrao = 10;
inline constexpr const char* TempoTotal = "NFE_LEGADO_TEMPO_TOTAL";       // seconds
inline constexpr int TempoTotalPadrao = 60;
inline constexpr const char* MaximoResposta = "NFE_LEGADO_MAXIMO_RESPOSTA";   // bytes
inline constexpr qint64 MaximoRespostaPadrao = 4 * 1024 * 1024;
} // namespace chavessefaz

// The services, each reached at its registry value (NfeAutorizacao,
// NfeRetAutorizacao, NfeConsultaProtocolo, NfeRecepcaoEvento).
enum class ServicoSefaz { Autorizacao, RetAutorizacao, ConsultaProtocolo, RecepcaoEvento };

// A protocol of the answer (protNFe/infProt or retEvento/infEvento).
struct ProtocoloSefaz {
    int cStat = 0;
    QString xMotivo;
    QString nProt;
    QString chNFe;
    QByteArray xml;   // the element, on its own, with its namespace
};

struct RetornoSefaz {
    bool respondeu = false;   // a readable answer of the service came
    bool semRede = false;     // no connection, a TLS refusal or a time-out
    QString erro;             // why there is no readable answer
    int cStat = 0;            // of the answer itself (the lot's, the query's, the event lot's)
    QString xMotivo;
    QString nRec;
    std::optional<ProtocoloSefaz> protNFe;
    std::optional<ProtocoloSefaz> retEvento;
};

// Posts the service's message (an XML element, without declaration) inside
// its SOAP envelope, and reads the answer (no DTD, no entities, no network,
// at most the size of the setting).
RetornoSefaz TrocaSefaz(ServicoSefaz servico, const QByteArray& mensagem, const CertificadoEmitente& certificado);

} // namespace nfe_legacy::transmission
