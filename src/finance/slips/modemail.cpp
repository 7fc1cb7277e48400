/*
 * Queues recipients and attachments in two process-wide lists and turns them into one SMTP
 * message. EnviaEmailCdo copies the lists into the message and empties them before it sends, so a
 * failed attempt leaves nothing behind for the next one and a retry must queue everything again.
 * EnviaEmailPadrao is the shorter way in: it adds one recipient and takes server, user and
 * password from the configuration.
 */
#include "modemail.h"

#include "core/configura.h"
#include "shell/frmconfgerais.h"
#include "platform/interaction.h"
#include "platform/smtp.h"

namespace finance::slips {
namespace {
// Built on the first call and returned by reference, so the adding functions and the send all work
// on the same list.
QStringList& destinatarios()
{
    static QStringList lista;
    return lista;
}
QStringList& anexos()
{
    static QStringList lista;
    return lista;
}

// The limit counts entries, not addresses: "a;b" is one entry here and becomes two addresses only
// when the message is built. A refused item leaves the list as it was.
bool adicionaItemEmail(QStringList& lista, const QString& item, const QString& nomeLista)
{
    if (lista.size() >= MaximoItensEmail) {
        platform::aviso(nullptr,
                        QStringLiteral("A lista de %1 do e-mail já tem %2 itens; este não foi incluído.")
                            .arg(nomeLista)
                            .arg(MaximoItensEmail),
                        platform::Icon::Warning);
        return false;
    }
    lista << item;
    return true;
}

QStringList separaEntrada(const QString& entrada) { return entrada.split(u';'); }
} // namespace

bool AdicionaDestinatarioEmail(const QString& endereco)
{
    return adicionaItemEmail(destinatarios(), endereco, QStringLiteral("destinatários"));
}

bool AdicionaAnexoEmail(const QString& caminho) { return adicionaItemEmail(anexos(), caminho, QStringLiteral("anexos")); }

// These are references to the live lists, not snapshots; a caller that needs the contents after a
// send must copy them first.
const QStringList& DestinatariosEmail() { return destinatarios(); }
const QStringList& AnexosEmail() { return anexos(); }

QString SenhaEmailSmtp() { return shell::LeConfiguraSelada(QStringLiteral("CONF_EMAIL_SENHA_SMTP")); }

void EnviaEmailCdo(const QString& servidor, const QString& usuario, const QString& senha, const QString& assunto,
                   const QString& corpo, bool& enviado, const QString& responderPara, QWidget* parent)
{
    platform::MensagemSmtp m;
    m.servidor = servidor;
    m.usuario = usuario;
    m.senha = senha;
    m.assunto = assunto;
    m.corpo = corpo;
    m.responderPara = responderPara;
    // The index is that of the entry, not of the address. With the entries "a;b" and "c", both a
    // and b go to To and c goes to CC.
    const QStringList lista = destinatarios();
    for (int i = 0; i < lista.size(); ++i)
        (i == 0 ? m.para : m.copia) << separaEntrada(lista[i]);
    m.anexos = anexos();
    // The lists go with this attempt, whatever its end.
    destinatarios().clear();
    anexos().clear();
    const platform::ResultadoSmtp r = platform::EnviaSmtp(m);
    m.senha.fill(u'\0');
    // Set before the messages are shown, on success and failure alike, so the caller need not
    // initialise it.
    enviado = r.enviado;
    if (r.enviado)
        return;
    if (r.semConexao)
        platform::aviso(parent, QStringLiteral("Verifique a conexão com a Internet e tente novamente!"),
                        platform::Icon::Critical);
    else
        platform::aviso(parent, r.erro, platform::Icon::None);
}

// The recipient is appended behind whatever is already queued, so it is the To address only when
// the list was empty; otherwise it goes out as CC.
void EnviaEmailPadrao(const QString& nome, const QString& destinatario, const QString& assunto, const QString& corpo,
                      bool& enviado, const QString& responderPara, QWidget* parent)
{
    Q_UNUSED(nome);
    Q_UNUSED(responderPara);
    AdicionaDestinatarioEmail(destinatario);
    QString senha = SenhaEmailSmtp();
    EnviaEmailCdo(core::LeConfigura(QStringLiteral("CONF_EMAIL_SERVIDOR_SMTP")),
                  core::LeConfigura(QStringLiteral("CONF_EMAIL_USUARIO_SMTP")), senha, assunto, corpo, enviado, {},
                  parent);
    // Qt strings share their buffer until one is written to, so the fill in EnviaEmailCdo acts on
    // the message's string and this one has to be overwritten separately.
    senha.fill(u'\0');
}

} // namespace finance::slips
