#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace finance::slips {

// The one sender of the program's outgoing e-mail. Callers queue the
// recipients and attachments of the next message, then call one send, which
// empties both lists whatever its end. The lists are shared by every caller.
inline constexpr int MaximoItensEmail = 100;

// Appends an address (an entry may hold several, separated by ";"); false,
// with a message, when the list already holds 100 entries.
bool AdicionaDestinatarioEmail(const QString& endereco);
// Appends a file path to attach; false, with a message, past 100 entries.
bool AdicionaAnexoEmail(const QString& caminho);
const QStringList& DestinatariosEmail();
const QStringList& AnexosEmail();

// Appends the recipient and sends with the installation's account
// (CONF_EMAIL_SERVIDOR_SMTP, CONF_EMAIL_USUARIO_SMTP, the sealed
// CONF_EMAIL_SENHA_SMTP opened for the exchange only). The name is not used;
// the message carries no Reply-To (the last parameter is not used either).
void EnviaEmailPadrao(const QString& nome, const QString& destinatario, const QString& assunto, const QString& corpo,
                      bool& enviado, const QString& responderPara = {}, QWidget* parent = nullptr);
// Sends one message of the lists with this account: entry 1 To, the others CC
// (each entry split at ";"), From the account, Reply-To when given. Failures
// are shown: no connection "Verifique a conexão com a Internet e tente
// novamente!" (critical), else the reason; the flag says whether it went.
void EnviaEmailCdo(const QString& servidor, const QString& usuario, const QString& senha, const QString& assunto,
                   const QString& corpo, bool& enviado, const QString& responderPara = {},
                   QWidget* parent = nullptr);

// The account password as stored: opened when sealed, else as it is.
QString SenhaEmailSmtp();

} // namespace finance::slips
