/*
 * Wraps one libcurl easy handle: the constructor sets the shared options, the other methods add to
 * them, executa() runs the exchange, and the query methods then read the code and buffers it left.
 * Several members are handed to libcurl by pointer (the error buffer, the PKCS#12 bytes, the
 * header list, the session itself), so they must stay in place for as long as the handle is used.
 * When no handle could be made, the setters do nothing and executa() reports it.
 */
#include "curl.h"

#include "instalacao.h"

#include <QFile>

#include <mutex>

namespace platform {
namespace {
void iniciaCurlUmaVez()
{
    // libcurl's global set-up has to come before any handle; call_once also makes a second thread
    // wait until the first has finished it.
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

SessaoCurl::SessaoCurl(int segundosConexao, int segundosTotal)
{
    iniciaCurlUmaVez();
    m_handle = curl_easy_init();
    if (!m_handle)
        return;
    // Without this libcurl may use signals for its time-outs, which does not go well with threads.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_erro);
    if (segundosConexao > 0)
        curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(segundosConexao));
    if (segundosTotal > 0)
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT, static_cast<long>(segundosTotal));
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const QString ca = Instalacao::valor(chaves::ArquivoCaTls).trimmed();
    // libcurl copies text options, so the temporary from encodeName() may die at the end of the
    // statement.
    if (!ca.isEmpty())
        curl_easy_setopt(m_handle, CURLOPT_CAINFO, QFile::encodeName(ca).constData());
    // Never follow a redirect: an exchange goes where the caller said.
    curl_easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, 0L);
}

SessaoCurl::~SessaoCurl()
{
    m_senhaCertificado.fill('\0');
    if (m_handle)
        curl_easy_cleanup(m_handle);
    // The list is freed after the handle, which points to it without owning it.
    if (m_cabecalhos)
        curl_slist_free_all(m_cabecalhos);
}

void SessaoCurl::confiaSomenteEm(const QString& arquivoCa)
{
    if (!m_handle)
        return;
    curl_easy_setopt(m_handle, CURLOPT_CAINFO, QFile::encodeName(arquivoCa).constData());
    // libcurl may have a default folder of authorities; left set, it would vouch for peers besides
    // the given file.
    curl_easy_setopt(m_handle, CURLOPT_CAPATH, nullptr);
}

void SessaoCurl::certificadoCliente(const QByteArray& pkcs12, const QString& senha)
{
    if (!m_handle)
        return;
    // The bytes go into the member first because NOCOPY makes libcurl read them from there during
    // the exchange. Changing m_pkcs12 later without setting the option again would leave libcurl
    // with a stale pointer.
    m_pkcs12 = pkcs12;
    m_senhaCertificado.fill('\0');
    m_senhaCertificado = senha.toUtf8();
    curl_blob blob {};
    blob.data = m_pkcs12.data();
    blob.len = static_cast<size_t>(m_pkcs12.size());
    blob.flags = CURL_BLOB_NOCOPY;   // kept alive by the session
    curl_easy_setopt(m_handle, CURLOPT_SSLCERT_BLOB, &blob);
    curl_easy_setopt(m_handle, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(m_handle, CURLOPT_KEYPASSWD, m_senhaCertificado.constData());
}

bool SessaoCurl::falhaTls() const
{
    switch (m_codigo) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

void SessaoCurl::limitaProtocolos(const char* protocolos)
{
    if (m_handle)
        curl_easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, protocolos);
}

size_t SessaoCurl::guarda(char* dados, size_t tamanho, size_t quantos, void* sessao)
{
    auto* s = static_cast<SessaoCurl*>(sessao);
    const qint64 n = static_cast<qint64>(tamanho * quantos);
    // Checked before appending, so the buffer never grows past the maximum: with 100 allowed and
    // 60 held, 40 more bytes fit, while 50 more drop everything. A maximum of 0 means no limit.
    if (s->m_maximo > 0 && s->m_recebido.size() + n > s->m_maximo) {
        s->m_excedeu = true;
        s->m_recebido.clear();
        return 0;   // libcurl ends the exchange
    }
    s->m_recebido.append(dados, static_cast<qsizetype>(n));
    return tamanho * quantos;
}

void SessaoCurl::recebeNaMemoria(qint64 maximo)
{
    m_maximo = maximo;
    if (!m_handle)
        return;
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &SessaoCurl::guarda);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
}

void SessaoCurl::adicionaCabecalho(const QByteArray& linha)
{
    if (!m_handle)
        return;
    m_cabecalhos = curl_slist_append(m_cabecalhos, linha.constData());
    // Set again after each append because the first one turns the null list into a real head.
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_cabecalhos);
}

QString SessaoCurl::executa()
{
    if (!m_handle)
    {
        m_codigo = CURLE_FAILED_INIT;
        return QStringLiteral("Não foi possível iniciar a conexão de rede.");
    }
    // libcurl need not write a detail for every failure, so text left from an earlier run could be
    // reported as this one's.
    m_erro[0] = '\0';
    m_recebido.clear();
    m_excedeu = false;
    const CURLcode r = curl_easy_perform(m_handle);
    m_codigo = r;
    if (r == CURLE_OK)
        return {};
    QString texto = QString::fromUtf8(curl_easy_strerror(r));
    const QString detalhe = QString::fromUtf8(m_erro).trimmed();
    if (!detalhe.isEmpty() && detalhe != texto)
        texto += QStringLiteral(": ") + detalhe;
    return texto;
}

QString SessaoCurl::descricaoGeral() const
{
    if (m_codigo == CURLE_OK)
        return {};
    if (m_codigo == CURLE_FAILED_INIT && !m_handle)
        return QStringLiteral("Não foi possível iniciar a conexão de rede.");
    return QString::fromUtf8(curl_easy_strerror(m_codigo));
}

bool SessaoCurl::semConexao() const
{
    if (m_codigo == CURLE_COULDNT_RESOLVE_HOST || m_codigo == CURLE_COULDNT_CONNECT)
        return true;
    if (m_codigo != CURLE_OPERATION_TIMEDOUT || !m_handle)
        return false;
    curl_off_t conexao = 0;   // a time-out before the connection was made
    // A time-out alone does not tell whether the peer was reached; a connect time of 0 means the
    // connection was never completed.
    curl_easy_getinfo(m_handle, CURLINFO_CONNECT_TIME_T, &conexao);
    return conexao == 0;
}

long SessaoCurl::codigoResposta() const
{
    long codigo = 0;
    if (m_handle)
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &codigo);
    return codigo;
}

QString MotivoEnderecoInvalido(const QString& endereco)
{
    if (endereco.trimmed().isEmpty())
        return QStringLiteral("Endereço vazio.");
    // Blanks at the ends count too: the trimming above only serves the test for an empty text, so
    // " x" is refused here.
    for (QChar c : endereco)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("Endereço inválido: contém espaços ou caracteres de controle.");
    return {};
}

} // namespace platform
