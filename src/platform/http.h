#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Installation settings of the HTTP exchanges: seconds to wait for the peer to
// accept the connection, and for the whole exchange.
namespace chaves {
inline constexpr const char* TempoConexaoHttp = "TEMPO_CONEXAO_HTTP";
inline constexpr int TempoConexaoHttpPadrao = 10;
inline constexpr const char* TempoTotalHttp = "TEMPO_TOTAL_HTTP";
inline constexpr int TempoTotalHttpPadrao = 60;
} // namespace chaves

struct RespostaHttp {
    // The peer answered (whatever its status); false: erro says why not.
    bool respondeu = false;
    long status = 0;
    QByteArray corpo;
    QString erro;
    // The same reason in general words that never name the peer, its address
    // or what the address carries (for a message whose address holds a key).
    QString erroGeral;
    // The answer grew past LimitesHttp::maximoBytes and was dropped.
    bool grandeDemais = false;
    // No answer for want of a connection (host not found, refused, no answer
    // in time), a TLS refusal (either side's certificate) or the total time
    // running out, as opposed to an answer dropped for its size.
    bool semRede = false;
};

// Limits a caller sets for one exchange: seconds to wait for the connection
// and for the whole exchange (0: the installation's settings), and the
// longest answer taken (0: no limit).
struct LimitesHttp {
    int segundosConexao = 0;
    int segundosTotal = 0;
    qint64 maximoBytes = 0;
};

// The TLS side of one exchange: a client certificate with its key (the bytes
// of a PKCS#12 file and its password; none when empty), and a file of
// certificate authorities (PEM) that alone vouch for the server (empty: the
// installation's ARQUIVO_CA_TLS, else the system's store). The server's
// certificate and name are checked either way.
struct TlsHttp {
    QByteArray certificadoPkcs12;
    QString senhaCertificado;
    QString arquivoCa;
};

// Synchronous HTTP and HTTPS exchanges through libcurl, as the system makes
// them: one request, the answer or the reason there is none, nothing raised.
// Only http:// and https:// are reached; an address with blanks or control
// characters is refused before anything is sent; redirects are not followed;
// https peers' certificates and names are always checked. Headers are whole
// lines ("SOAPAction: x"); a POST without a "Content-Type" header sends none.
RespostaHttp PostHttp(const QString& endereco, const QByteArray& corpo = {},
                      const QList<QByteArray>& cabecalhos = {});
RespostaHttp GetHttp(const QString& endereco, const QList<QByteArray>& cabecalhos = {});
RespostaHttp GetHttp(const QString& endereco, const LimitesHttp& limites, const QList<QByteArray>& cabecalhos = {});
RespostaHttp PostHttp(const QString& endereco, const QByteArray& corpo, const QList<QByteArray>& cabecalhos,
                      const LimitesHttp& limites, const TlsHttp& tls = {});

// A base address followed by a page: duplicate slashes of the base's path
// become one, the scheme's "//" stays, and exactly one "/" lies between the
// base and the page ("http://h//a/" + "p.php" -> "http://h/a/p.php").
QString JuntaUrl(const QString& base, const QString& pagina);

} // namespace platform
