#pragma once

#include <QString>
#include <QStringList>

namespace platform {

namespace chaves {
// Seconds the whole SMTP exchange may take (the connection itself: 20).
inline constexpr const char* TempoTotalSmtp = "TEMPO_TOTAL_SMTP";
inline constexpr int TempoTotalSmtpPadrao = 120;
} // namespace chaves

inline constexpr int PortaSmtpPadrao = 587;
inline constexpr int TempoConexaoSmtp = 20;

struct MensagemSmtp {
    QString servidor;          // "host", or "host:port" (else port 587)
    QString usuario;           // the account, also the From address
    QString senha;             // used for the exchange only; never logged or shown
    QStringList para;          // To addresses
    QStringList copia;         // CC addresses
    QString responderPara;     // Reply-To; empty: none
    QString assunto;
    QString corpo;             // plain text, sent as UTF-8
    QStringList anexos;        // files, attached in this order
};

struct ResultadoSmtp {
    bool enviado = false;
    // The server could not be reached (not found, refused, no answer in time).
    bool semConexao = false;
    // Why not: our own text for a refused message, else libcurl's description.
    QString erro;
};

// Why an address cannot go into a message (empty when it can): one local
// part, "@", a domain; no blanks, control characters or <>,;:"() ; at most
// 254 characters.
QString MotivoEnderecoEmailInvalido(const QString& endereco);

// Sends one message synchronously over SMTP through libcurl: STARTTLS is
// required before the login (the server's certificate and name checked
// against ARQUIVO_CA_TLS or the system's store), so a server without it is
// refused and the password never sent; then AUTH with the account. Subject,
// addresses and Reply-To lose CR and LF, the subject is RFC 2047-encoded, the
// body goes as UTF-8 text, the attachments as base64 MIME parts in order.
// Everything is checked before a connection is made: a bad address, no
// recipient, a missing attachment or folder, an empty server send nothing.
ResultadoSmtp EnviaSmtp(const MensagemSmtp& mensagem);

} // namespace platform
