#pragma once

#include "core/erros.h"

#include <QString>

#include <optional>

class QWidget;

namespace finance::slips {

// Installation setting: seconds one request to the geocoding service may take
// in all (the customer register waits for it after every save).
inline constexpr const char* ChaveTempoLocalizacao = "TEMPO_LOCALIZACAO";
inline constexpr int TempoLocalizacaoPadrao = 5;
// The longest answer taken from the service.
inline constexpr qint64 MaximoRespostaLocalizacao = 1024 * 1024;

// A GET that brought no usable answer: unreachable, too slow, refused by the
// service or too long. Its text never holds the address or what it carries.
class ErroRequisicao : public core::Erro {
public:
    using core::Erro::Erro;
};

// A synchronous HTTP GET of the address; the answer's text (UTF-8). Raises
// ErroRequisicao.
QString EnviaRequisicaoGet(const QString& url);

// The customer's address as the service is asked it: street and number, ",",
// city, "," and the postal code without its points, the accents removed.
QString TextoEnderecoCliente(const QString& endereco, const QString& cidade, const QString& cep);
// The request: the service's base address joined with "/geocode/v1/xml" and
// the query q (the address text), key, language "pt" and pretty "0", each value
// percent-encoded.
QString UrlLocalizacao(const QString& servidor, const QString& endereco, const QString& chave);

struct PosicaoCliente {
    QString latitude;
    QString longitude;
};
// The position the answer gives: the <lat> and <lng> texts inside its first
// <geometry>; none unless both are decimal numbers within their ranges.
std::optional<PosicaoCliente> PosicaoDaResposta(const QString& resposta);

// Geocodes the customer with this code, or with an empty code every customer
// without a latitude (NULL or empty); each position found is written at once. Any error stops
// the run with "Erro na busca de latitude-longitude do cliente. " and its
// description. Nothing is asked while no service address is configured.
void AtualizaLatitudeLongitudeCliente(const QString& codigo, QWidget* parent = nullptr);

} // namespace finance::slips
