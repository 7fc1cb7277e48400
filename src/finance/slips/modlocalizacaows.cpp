/*
 * Looks up customers' latitude and longitude at an HTTP geocoding service and stores them in the
 * clientes table. AtualizaLatitudeLongitudeCliente drives it: it selects the customers and, for
 * each, builds the address text and the URL, sends the GET, cuts the position out of the XML reply
 * and updates the row. An address that yields no position is skipped, while a failed request is
 * raised as an exception. The select and update go through the core builder, whose lists outlive a
 * call and therefore have to be emptied around each use.
 */
#include "modlocalizacaows.h"

#include "core/configura.h"
#include "core/filtros.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "platform/http.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "shell/frmconfgerais.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace finance::slips {
namespace {

// Missing, non-numeric, zero and negative settings all fall back to the default: "15" gives 15,
// while "0", "-3" and "abc" give TempoLocalizacaoPadrao.
int segundosLocalizacao()
{
    bool ok = false;
    const int v = platform::Instalacao::valor(ChaveTempoLocalizacao).trimmed().toInt(&ok);
    return ok && v > 0 ? v : TempoLocalizacaoPadrao;
}

// Encodes reserved characters too, so an "&" in an address becomes "%26" and cannot start a new
// parameter. The result is plain ASCII, which makes the Latin-1 conversion lossless.
QString valorDeConsulta(const QString& texto) { return QString::fromLatin1(QUrl::toPercentEncoding(texto)); }

// The text between the first abre and the following fecha; none when either is missing.
std::optional<QString> entreMarcas(const QString& texto, const QString& abre, const QString& fecha)
{
    const qsizetype i = texto.indexOf(abre);
    if (i < 0)
        return std::nullopt;
    // The closing mark is searched for only behind the opening one. In "<lat>-23.5</lat>" the text
    // starts at 5 and the closing mark is at 10, which gives the five characters "-23.5".
    const qsizetype inicio = i + abre.size();
    const qsizetype fim = texto.indexOf(fecha, inicio);
    if (fim < 0)
        return std::nullopt;
    return texto.mid(inicio, fim - inicio);
}

// A coordinate as the service writes it: a point as decimal separator, "-"
// for south and west, within its range; the text kept as it came.
std::optional<QString> coordenada(const std::optional<QString>& texto, double limite)
{
    if (!texto)
        return std::nullopt;
    // Accepts "-23.5505" but not "-23,55", "1e2" or ".5", so what gets stored is a plain decimal.
    // The range check below includes the limit itself: 90 passes as a latitude, 90.1 does not.
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{1,30})?$"));
    const QString t = texto->trimmed();
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    if (std::abs(t.toDouble()) > limite)
        return std::nullopt;
    return t;
}

// Compares with '0' to '9' because QChar::isDigit would also accept the digits of other scripts.
// Empty text is false, so the caller has to test for it separately.
bool codigoSoDeDigitos(const QString& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString EnviaRequisicaoGet(const QString& url)
{
    platform::LimitesHttp limites;
    // One setting bounds both the connection and the whole exchange.
    limites.segundosConexao = segundosLocalizacao();
    limites.segundosTotal = segundosLocalizacao();
    limites.maximoBytes = MaximoRespostaLocalizacao;
    const platform::RespostaHttp r = platform::GetHttp(url, limites);
    if (!r.respondeu)
        throw ErroRequisicao(r.erroGeral);
    // An error page is also an answer. Without this check it would be read as a reply without a
    // position, and the customer would be skipped with no message.
    if (r.status < 200 || r.status > 299)
        throw ErroRequisicao(QStringLiteral("O serviço respondeu com o código HTTP %1.").arg(r.status));
    return QString::fromUtf8(r.corpo);
}

// Only the dots leave the postal code: "01.310-100" becomes "01310-100". The copy is needed
// because remove changes the string in place.
QString TextoEnderecoCliente(const QString& endereco, const QString& cidade, const QString& cep)
{
    return core::RemoveAcentos(endereco + u',' + cidade + u',' + QString(cep).remove(u'.'));
}

QString UrlLocalizacao(const QString& servidor, const QString& endereco, const QString& chave)
{
    return platform::JuntaUrl(servidor, QStringLiteral("/geocode/v1/xml")) + QStringLiteral("?q=")
        + valorDeConsulta(endereco) + QStringLiteral("&key=") + valorDeConsulta(chave)
        + QStringLiteral("&language=pt&pretty=0");
}

// Uses the first geometry block of the reply and looks for both values inside it, so a <lat>
// elsewhere is ignored. If either value is missing or invalid there is no position at all, never
// half of one.
std::optional<PosicaoCliente> PosicaoDaResposta(const QString& resposta)
{
    const auto geometria = entreMarcas(resposta, QStringLiteral("<geometry>"), QStringLiteral("</geometry>"));
    if (!geometria)
        return std::nullopt;
    const auto lat = coordenada(entreMarcas(*geometria, QStringLiteral("<lat>"), QStringLiteral("</lat>")), 90);
    const auto lng = coordenada(entreMarcas(*geometria, QStringLiteral("<lng>"), QStringLiteral("</lng>")), 180);
    if (!lat || !lng)
        return std::nullopt;
    return PosicaoCliente {*lat, *lng};
}

void AtualizaLatitudeLongitudeCliente(const QString& codigo, QWidget* parent)
{
    // The builder's lists are emptied on every end.
    struct Limpa {
        // Runs on the early returns as well, so whatever a caller had put in the builder is lost
        // even when no lookup takes place.
        ~Limpa()
        {
            core::LimpaSelect();
            core::LimpaCamposValores();
        }
    } limpa;
    const QString servidor = core::LeConfigura(QStringLiteral("CONF_LOCALIZACAO_SERVIDOR")).trimmed();
    if (servidor.isEmpty())
        return;
    // An empty code means every customer without a position; a given code looks that customer up
    // again even if a position is already stored.
    const QString cod = codigo.trimmed();
    if (!cod.isEmpty() && !codigoSoDeDigitos(cod))
        return;   // no customer has such a code
    try {
        core::LimpaSelect();
        core::AdicionaCampo(QStringLiteral("CLICID, CLICOD, CLIUF, CLIBAI, CLIEND, CLICEP"));
        core::AdicionaTabela(QStringLiteral("clientes"));
        // Without a position the column is NULL, or empty where it was declared
        // with an empty default.
        if (cod.isEmpty())
            core::AdicionaCondicao(QStringLiteral("COALESCE(TRIM(CLI_LATITUDE), '') = ''"));
        else
            core::AdicionaCondicao(QStringLiteral("CLICOD = ?"), {cod});
        core::AdicionaOrdem(QStringLiteral("CLICOD"));
        core::Registros rs;
        core::ExecutaSelect(rs);
        if (rs.vazio())
            return;
        const QString chave = shell::LeConfiguraSelada(QStringLiteral("CONF_LOCALIZACAO_CHAVE"));
        for (; !rs.eof(); rs.proximo()) {
            const QString url = UrlLocalizacao(
                servidor, TextoEnderecoCliente(rs.texto("CLIEND"), rs.texto("CLICID"), rs.texto("CLICEP")), chave);
            // An exception here leaves the loop: later customers are not tried, and nothing here
            // undoes the updates already made.
            const auto posicao = PosicaoDaResposta(EnviaRequisicaoGet(url));
            if (!posicao)
                continue;   // the customer keeps no position; the next run tries again
            // Emptied for each row, otherwise the previous customer's values would still be in the
            // list for this update.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CLI_LATITUDE"), posicao->latitude);
            core::AdicionaCampoValor(QStringLiteral("CLI_LONGITUDE"), posicao->longitude);
            core::ExecutaUpdate(QStringLiteral("clientes"), QStringLiteral("clicod = ?"), {rs.campo("CLICOD")});
        }
    } catch (const core::Erro& e) {
        platform::aviso(parent, QStringLiteral("Erro na busca de latitude-longitude do cliente. ") + e.texto(),
                        platform::Icon::Critical);
    }
}

} // namespace finance::slips
