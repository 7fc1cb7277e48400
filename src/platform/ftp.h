#pragma once

#include <QString>
#include <QStringList>

namespace platform {

namespace chaves {
// Seconds to wait for the FTP server to accept the connection, and for one
// whole exchange (login, folder changes and the transfer).
inline constexpr const char* TempoConexaoFtp = "TEMPO_CONEXAO_FTP";
inline constexpr int TempoConexaoFtpPadrao = 15;
inline constexpr const char* TempoTotalFtp = "TEMPO_TOTAL_FTP";
inline constexpr int TempoTotalFtpPadrao = 120;
} // namespace chaves

inline constexpr int PortaFtpPadrao = 21;

// An FTP account: the server as "host" or "host:port" (else port 21).
// The password is used for the exchange only; never logged or shown.
struct ContaFtp {
    QString servidor;
    QString usuario;
    QString senha;
};

struct ResultadoFtp {
    bool ok = false;
    // What went wrong, in Portuguese for the operator: the server not reached,
    // the login refused, a folder or file missing, the transfer cut short.
    QString erro;
    // The names a listing found, in the server's order.
    QStringList nomes;
};

// Synchronous FTP exchanges through libcurl, each with the connection and the
// total time-out of the settings above: passive mode, the account's login,
// only ftp:// reached. A remote path is a folder below the login folder
// ("testing/retorno/"), its parts joined with "/"; each part is sent as
// written (percent-encoded), so a part holding "/", "\\", ".." or a control
// character is refused before anything is sent.

// Logs in and changes into the folder (checks that it can be reached).
ResultadoFtp EntraNaPastaFtp(const ContaFtp& conta, const QStringList& pasta);
// The names of the folder's entries (name-only listing); none is not an error.
ResultadoFtp ListaNomesFtp(const ContaFtp& conta, const QStringList& pasta);
// Downloads the folder's file into destino: the bytes go into a temporary file
// beside it, which takes destino's name (replacing a file there) only when the
// whole transfer succeeded; a failed transfer leaves nothing behind. ASCII
// mode when texto, else binary; in ASCII mode a file holding NUL bytes is no
// text and is refused.
ResultadoFtp BaixaArquivoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome,
                             const QString& destino, bool texto);
// Uploads the local file into the folder under the name, in binary mode.
ResultadoFtp EnviaArquivoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome,
                             const QString& origem);
// Deletes the folder's file on the server.
ResultadoFtp ApagaArquivoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome);

// Why a text cannot be one part of a remote path (empty when it can).
QString MotivoNomeFtpInvalido(const QString& parte);

} // namespace platform
