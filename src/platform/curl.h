#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace platform {

// Installation settings shared by every exchange made through libcurl.
namespace chaves {
// A file of certificate authorities (PEM) that TLS peers are checked against;
// empty: the system's store. Certificates and host names are always checked.
inline constexpr const char* ArquivoCaTls = "ARQUIVO_CA_TLS";
} // namespace chaves

// One libcurl exchange (an "easy" handle), the one way the program reaches
// outside services (HTTP, SMTP, FTP). Built with the options every exchange
// shares: no signals, a connection and a total time-out, TLS peers and host
// names checked (against ARQUIVO_CA_TLS when set), the error's description
// kept. The protocol layers (http.h, smtp.h, ...) set the rest on handle().
// Nothing here logs an address, an account or a password.
class SessaoCurl {
public:
    // Time-outs in seconds; 0 leaves that time-out off (never do so for a total).
    SessaoCurl(int segundosConexao, int segundosTotal);
    ~SessaoCurl();
    SessaoCurl(const SessaoCurl&) = delete;
    SessaoCurl& operator=(const SessaoCurl&) = delete;

    // Null when libcurl could not make a handle (executa() then says so).
    CURL* handle() const { return m_handle; }
    // Limits the exchange to these protocols ("http,https", "smtp", ...).
    void limitaProtocolos(const char* protocolos);
    // Collects what the peer sends into recebido() (the body of an HTTP answer,
    // a listing or a downloaded file); with a maximum, an answer growing past
    // it ends the exchange (excedeuMaximo()) and is dropped.
    void recebeNaMemoria(qint64 maximo = 0);
    bool excedeuMaximo() const { return m_excedeu; }
    // Only the authorities of this PEM file vouch for the peer (not the
    // system's store, nor ARQUIVO_CA_TLS); the checks stay on.
    void confiaSomenteEm(const QString& arquivoCa);
    // A TLS client certificate with its key: the bytes of a PKCS#12 file and
    // its password, kept in memory only (no file is written).
    void certificadoCliente(const QByteArray& pkcs12, const QString& senha);
    // Whether the last executa() failed in the TLS handshake (a certificate
    // refused by either side, no common protocol).
    bool falhaTls() const;
    // Headers sent with the request; kept until the session ends.
    void adicionaCabecalho(const QByteArray& linha);
    // Runs the exchange. Empty on success, else the error's description
    // (libcurl's own text, with its detail when it gave one).
    QString executa();
    // The last failure in libcurl's general words alone, without the detail
    // that may name the host or the address.
    QString descricaoGeral() const;

    const QByteArray& recebido() const { return m_recebido; }
    // libcurl's code of the last executa() (CURLE_OK after a success).
    CURLcode codigo() const { return m_codigo; }
    // Whether the last executa() failed for want of a connection: the host was
    // not found, refused the connection or did not answer in time.
    bool semConexao() const;
    // The peer's last answer code (HTTP status, SMTP or FTP reply); 0 when none came.
    long codigoResposta() const;

private:
    static size_t guarda(char* dados, size_t tamanho, size_t quantos, void* sessao);
    CURL* m_handle = nullptr;
    QByteArray m_pkcs12;
    QByteArray m_senhaCertificado;
    curl_slist* m_cabecalhos = nullptr;
    QByteArray m_recebido;
    qint64 m_maximo = 0;
    bool m_excedeu = false;
    CURLcode m_codigo = CURLE_OK;
    char m_erro[CURL_ERROR_SIZE] = {};
};

// Why a text cannot be an address for an exchange: empty, or holding blanks
// or control characters (a CR LF would add a line to the request). Empty when
// it can go to libcurl, which still refuses what it cannot parse.
QString MotivoEnderecoInvalido(const QString& endereco);

} // namespace platform
