/*
 * Carries out one blocking HTTP or HTTPS request per call and hands the outcome back as a value.
 * The public PostHttp and GetHttp overloads only choose arguments; they all end in trocaHttp,
 * which checks the address, sets up a SessaoCurl, runs it and turns the session's state into a
 * RespostaHttp. Nothing is kept between calls. JuntaUrl stands apart: it only builds address text
 * and sends nothing.
 */
#include "http.h"

#include "curl.h"
#include "instalacao.h"

namespace platform {
namespace {
// A setting that is missing, not a number, zero or negative gives padrao: "abc" or "0" for
// TEMPO_TOTAL_HTTP yields 60.
int segundos(const char* chave, int padrao)
{
    bool ok = false;
    const int v = Instalacao::valor(chave).trimmed().toInt(&ok);
    return ok && v > 0 ? v : padrao;
}

RespostaHttp trocaHttp(const QString& endereco, const QByteArray* corpoPost, const QList<QByteArray>& cabecalhos,
                       const LimitesHttp& limites = {}, const TlsHttp& tls = {})
{
    RespostaHttp resposta;
    resposta.erro = MotivoEnderecoInvalido(endereco);
    if (!resposta.erro.isEmpty()) {
        resposta.erroGeral = resposta.erro;
        return resposta;
    }
    // The two limits are settled separately, so a caller may set one and leave the other to the
    // settings.
    SessaoCurl sessao(limites.segundosConexao > 0 ? limites.segundosConexao
                                                  : segundos(chaves::TempoConexaoHttp, chaves::TempoConexaoHttpPadrao),
                      limites.segundosTotal > 0 ? limites.segundosTotal
                                                : segundos(chaves::TempoTotalHttp, chaves::TempoTotalHttpPadrao));
    CURL* h = sessao.handle();
    const QByteArray url = endereco.toUtf8();
    if (h) {
        sessao.limitaProtocolos("http,https");
        // For an address without a scheme libcurl would otherwise guess the protocol from the host
        // name.
        curl_easy_setopt(h, CURLOPT_DEFAULT_PROTOCOL, "http");
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        sessao.recebeNaMemoria(limites.maximoBytes);
        if (!tls.arquivoCa.isEmpty())
            sessao.confiaSomenteEm(tls.arquivoCa);
        if (!tls.certificadoPkcs12.isEmpty())
            sessao.certificadoCliente(tls.certificadoPkcs12, tls.senhaCertificado);
        bool temTipo = false;
        for (const QByteArray& linha : cabecalhos) {
            if (linha.contains('\r') || linha.contains('\n'))
                continue;   // a header never brings another line with it
            temTipo = temTipo || linha.trimmed().toLower().startsWith("content-type:");
            sessao.adicionaCabecalho(linha);
        }
        // The pointer, not the length, selects the method: an empty body is still sent as a POST,
        // of 0 bytes.
        if (corpoPost) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which copies the body at once; without
            // it libcurl would stop at the first NUL byte.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpoPost->size()));
            curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, corpoPost->constData());
            // A name with nothing after the colon makes libcurl leave out the header it would add
            // itself, here its form content type.
            if (!temTipo)
                sessao.adicionaCabecalho("Content-Type:");
            // Keeps libcurl from announcing a larger body and waiting for the peer's go-ahead
            // before sending it.
            sessao.adicionaCabecalho("Expect:");
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
    }
    resposta.erro = sessao.executa();
    resposta.grandeDemais = sessao.excedeuMaximo();
    // Size is tested before the general error so that its own message wins, and semRede stays
    // false.
    if (resposta.grandeDemais) {
        resposta.erro = QStringLiteral("A resposta passou de %1 bytes e foi descartada.").arg(limites.maximoBytes);
        resposta.erroGeral = resposta.erro;
    } else if (!resposta.erro.isEmpty()) {
        resposta.erroGeral = sessao.descricaoGeral();
        resposta.semRede = sessao.semConexao() || sessao.falhaTls() || sessao.codigo() == CURLE_OPERATION_TIMEDOUT
                           || sessao.codigo() == CURLE_RECV_ERROR || sessao.codigo() == CURLE_SEND_ERROR
                           || sessao.codigo() == CURLE_GOT_NOTHING;
    }
    // Any status counts as an answer: a 404 or 500 gives respondeu true together with its body.
    resposta.respondeu = resposta.erro.isEmpty();
    resposta.status = sessao.codigoResposta();
    if (resposta.respondeu)
        resposta.corpo = sessao.recebido();
    return resposta;
}
} // namespace

RespostaHttp PostHttp(const QString& endereco, const QByteArray& corpo, const QList<QByteArray>& cabecalhos)
{
    return trocaHttp(endereco, &corpo, cabecalhos);
}

RespostaHttp PostHttp(const QString& endereco, const QByteArray& corpo, const QList<QByteArray>& cabecalhos,
                      const LimitesHttp& limites, const TlsHttp& tls)
{
    return trocaHttp(endereco, &corpo, cabecalhos, limites, tls);
}

RespostaHttp GetHttp(const QString& endereco, const QList<QByteArray>& cabecalhos)
{
    return trocaHttp(endereco, nullptr, cabecalhos);
}

RespostaHttp GetHttp(const QString& endereco, const LimitesHttp& limites, const QList<QByteArray>& cabecalhos)
{
    return trocaHttp(endereco, nullptr, cabecalhos, limites);
}

QString JuntaUrl(const QString& base, const QString& pagina)
{
    QString esquema;
    QString resto = base.trimmed();
    const qsizetype fim = resto.indexOf(QStringLiteral("://"));
    // Setting the scheme aside protects its "//" from the loop below.
    if (fim > 0) {
        esquema = resto.left(fim + 3);
        resto = resto.mid(fim + 3);
    }
    // One pass is not enough for longer runs: "a////b" becomes "a//b" and only then "a/b".
    while (resto.contains(QStringLiteral("//")))
        resto.replace(QStringLiteral("//"), QStringLiteral("/"));
    QString p = pagina;
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    if (!resto.isEmpty() && !resto.endsWith(u'/') && !p.isEmpty())
        resto += u'/';
    return esquema + resto + p;
}

} // namespace platform
