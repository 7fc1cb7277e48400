#pragma once

#include <QString>

#include <optional>

// The manual correction of a note's tax-authority data: the access key, the
// receipt and the transmitted flag written on the saved note the key designates.
namespace nfe::transmission {

inline const QString StatusTransmitido = QStringLiteral("TRANSMITIDO");
inline const QString StatusNaoTransmitido = QStringLiteral("NÃO TRANSMITIDO");

struct AcertoNFe {
    QString chave;    // the 44-character access key, without "NFe"
    QString recibo;   // 15 characters
    QString status;   // StatusTransmitido or StatusNaoTransmitido
};

// Why a correction was refused, and the field that takes the focus.
struct RecusaAcertoNFe {
    enum class Campo { Nenhum, Chave, Recibo, Status };
    QString mensagem;
    Campo campo = Campo::Nenhum;
};

// The CNPJ of key positions 7 to 20 as EMPRESAS holds it: "@@.@@@.@@@/@@@@-@@".
QString CnpjDaChaveNFe(const QString& chave);

// The checks of the typed values, in order, before any lookup: the key's
// length, its digits and check digit, the receipt's length (and no quote
// characters, which the statement builder would delete), the status text.
std::optional<RecusaAcertoNFe> ConfereAcertoNFe(const AcertoNFe& acerto);

// The checks, the issuer by the key's CNPJ, the note by the key's series and
// number read as numbers, then one update of NFE_CHAVEACESSO ("NFe" and the
// key), NFE_RECIBO, NFE_CODNUMERICO (key positions 41 to 43) and NFE_STATUS
// ('S' transmitted, 'N' not). Nothing is written when it is refused.
std::optional<RecusaAcertoNFe> GravaAcertoNFe(const AcertoNFe& acerto);

} // namespace nfe::transmission
