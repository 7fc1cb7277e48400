/*
 * Sends the notices of a call: a text message queued as a row in a separate database, and mails
 * about a new call or a changed forecast. For the message, GeraSmsChamado reads the customer's
 * phone, MontaSms picks the recipient and wording, and a connection opened just for this inserts
 * the row; configuration, connection and insert failures reach the caller as ErroSms. For mails,
 * the address field comes from SENHA_ABERTURA, is split by destinatariosDoCampo, and the composed
 * body goes to EnviaEmailPadrao. Without an address on file the mail functions return quietly.
 */
#include "avisoschamado.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/segredos.h"
#include "finance/slips/modemail.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"

#include <QDebug>

namespace helpdesk {
namespace {

core::Conexao& cxAvisos() { return core::CONEXAO_GERAL(); }

// Trimming makes a setting of blanks count as empty. SenhaSms reads its setting without this
// helper, so blanks in a password survive.
QString configuracaoSms(const char* chave) { return platform::Instalacao::valor(QString::fromLatin1(chave)).trimmed(); }

// Step 2 of the holder's mail: the text after the first ";" goes first as a
// recipient of its own; the text before it is the message's recipient.
QString destinatariosDoCampo(const QString& campo)
{
    // Splits at the first ";" only: "X;Y;Z" adds "Y;Z" as one recipient and returns "X". Because
    // it adds to the message being made, it has to run before the mail is sent.
    const qsizetype i = campo.indexOf(u';');
    if (i < 0)
        return campo.trimmed();
    const QString resto = campo.mid(i + 1).trimmed();
    if (!resto.isEmpty())
        finance::slips::AdicionaDestinatarioEmail(resto);
    return campo.left(i).trimmed();
}

} // namespace

bool DefineSenhaSms(const QString& senha)
{
    return platform::Instalacao::setValor(QString::fromLatin1(chavesSms::Senha), core::Cifra(senha));
}

QString SenhaSms()
{
    const QString guardada = platform::Instalacao::valor(QString::fromLatin1(chavesSms::Senha));
    if (guardada.isEmpty())
        return {};
    // A stored value that cannot be deciphered counts as no password, so the failure shows up when
    // the connection is opened.
    if (core::EhCifrado(guardada))
        return core::Decifra(guardada).value_or(QString());
    // A value still in plain text is stored again in ciphered form the first time it is read.
    // Should that write fail, the password is returned all the same and the next read tries again.
    DefineSenhaSms(guardada);
    return guardada;
}

MensagemSms MontaSms(const QString& telefoneCliente, const QString& nomeCliente, const QString& codigoChamado)
{
    const QString numero = core::Digitos(telefoneCliente).trimmed();
    const QString assinatura = configuracaoSms(chavesSms::Assinatura);
    // Only a number of exactly eleven digits, counted without punctuation, gets the customer's
    // message. Ten digits, or none, send the team's phone a notice that the customer's number is
    // wrong and the message was not sent. The name is cut to 20 characters in both.
    if (numero.size() == 11)
        return {numero, nomeCliente.left(20) + QStringLiteral(" Seu chamado foi aberto! Anote Numero da sua O.S N° ")
                            + codigoChamado + u' ' + assinatura};
    return {core::Digitos(configuracaoSms(chavesSms::CelularEquipe)),
            nomeCliente.left(20) + QStringLiteral(" Prob. Cad. do Cel. O.S N° ") + codigoChamado
                + QStringLiteral(" Não foi enviada ") + assinatura};
}

void GeraSmsChamado(qlonglong codigoCliente, const QString& nomeCliente, const QString& codigoChamado)
{
    const core::Registros cliente =
        cxAvisos().consulta(QStringLiteral("SELECT CLITELTRAB FROM CLIENTES WHERE CLICOD = ?"), {codigoCliente});
    // A customer without a row is treated as one without a phone, so the notice goes to the team.
    const MensagemSms sms = MontaSms(cliente.eof() ? QString() : cliente.texto(0), nomeCliente, codigoChamado);

    core::ParametrosConexao p;
    p.driver = platform::Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    p.servidor = configuracaoSms(chavesSms::Servidor);
    p.porta = configuracaoSms(chavesSms::Porta);
    p.banco = configuracaoSms(chavesSms::Banco);
    p.usuario = configuracaoSms(chavesSms::Usuario);
    bool ok = false;
    const int espera = configuracaoSms(chavesSms::TempoConexao).toInt(&ok);
    // Text that is not a number, zero and negative values all fall back to the default wait.
    p.espera = ok && espera > 0 ? espera : chavesSms::TempoConexaoPadrao;
    // Names the server in logs and messages, as "host:port" or just the host; user and password
    // stay out of it.
    const QString local = p.servidor + (p.porta.isEmpty() ? QString() : u':' + p.porta);
    if (p.servidor.isEmpty() || p.banco.isEmpty())
        throw ErroSms(QStringLiteral("O servidor e o banco de dados do SMS não estão configurados."));
    // Checks the settings before they are joined into one connection text. The password is fetched
    // after this, so it is not yet in p when either check throws.
    if (const QString motivo = core::MotivoValorConexaoInvalido(p); !motivo.isEmpty())
        throw ErroSms(motivo);
    p.senha = SenhaSms();
    core::Conexao cx(QStringLiteral("SMS_CHAMADO"));
    QString erro;
    const bool aberta = cx.abre(core::TextoConexao(p), &erro);
    // Overwritten as soon as the attempt is over and ahead of the branch that throws, so p does
    // not hold the password on either path.
    p.senha.fill(u'\0');
    if (!aberta) {
        // The driver's own error goes to the log, while the exception names only the database and
        // server.
        qWarning().noquote() << "conexão do SMS com" << local << "falhou:" << erro;
        throw ErroSms(QStringLiteral("Não foi possível conectar ao banco de dados do SMS (") + p.banco
                      + QStringLiteral(" em ") + local + QStringLiteral(")."));
    }
    try {
        cx.executa(QStringLiteral("INSERT INTO SMS (sms_tel, sms_msg, sms_status, sms_user, sms_data) "
                                  "VALUES (?, ?, 'TP', ?, ?)"),
                   {sms.telefone, sms.texto, configuracaoSms(chavesSms::Remetente),
                    platform::agora().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    } catch (const core::ErroBanco&) {
        // Closes before throwing, since the close after the block is skipped on this path. The
        // database error is replaced by ErroSms, so callers have one type to catch.
        cx.fecha();
        throw ErroSms(QStringLiteral("Não foi possível gravar o SMS na fila do banco de dados ") + p.banco
                      + QStringLiteral(" em ") + local + u'.');
    }
    cx.fecha();
}

void EnviaEmailNovoChamado(const QString& responsavel, const QString& codigo, const QString& relato,
                           const QString& cliente, QWidget* parent)
{
    // The conditions fold three cases into an empty result: an unknown name, a person who did not
    // ask for these mails, and one without an address.
    const core::Registros rs = cxAvisos().consulta(
        QStringLiteral("SELECT SHEND FROM SENHA_ABERTURA WHERE SHNOM = ? AND SH_RECEBE_EMAIL_CHAMADO = 'S' "
                       "AND COALESCE(SHEND, '') <> ''"),
        {responsavel});
    if (rs.eof())
        return;
    // Further recipients are added during this call, which is why it stands before the send.
    const QString para = destinatariosDoCampo(rs.texto(0));
    const QString corpo = QStringLiteral("Ola, voce recebeu um novo chamado! \nCLIENTE: ") + cliente
        + QStringLiteral("\nRELATIVO AO CHAMADO ") + codigo + QStringLiteral("\n\n") + relato;
    bool enviado = false;
    finance::slips::EnviaEmailPadrao(responsavel, para, QStringLiteral("NOVO CHAMADO Nº") + codigo, corpo, enviado, {},
                                     parent);
}

QString TextoEmailPrevisao(const QString& empresa, const QString& codigo, const QString& cliente,
                           const QString& operador, const QDateTime& quando, const QString& motivo,
                           const QString& anterior, const QString& nova, const QString& relato)
{
    QString t = QStringLiteral("A PREVISAO DO CHAMADO ") + codigo + QStringLiteral(" FOI ALTERADA! \n");
    t += QStringLiteral("CLIENTE: ") + cliente + u'\n';
    t += u'\n';
    t += QStringLiteral("PREVISAO ALTERADA DE: ") + anterior + QStringLiteral("   PARA: ") + nova + u'\n';
    t += QStringLiteral("POR: ") + operador + QStringLiteral(" em ") + quando.toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral(" as ") + quando.toString(QStringLiteral("hh:mm:ss")) + u'\n';
    t += QStringLiteral("MOTIVO: ") + motivo + u'\n';
    t += QStringLiteral("\n\n");
    t += QStringLiteral("RELATO:\n");
    t += relato + u'\n';
    const core::Registros rs = cxAvisos().consulta(
        QStringLiteral("SELECT CH_PREVISAOANTERIOR, CH_NOVAPREVISAO, CH_MOTIVO, CH_OPERADOR, CH_DATAALT "
                       "FROM CHAMADOS_PREVISOES WHERE CH_EMP = ? AND CH_COD = ?"),
        {empresa, codigo});
    // A single stored change adds no history; the section starts with two rows.
    if (rs.quantidade() > 1) {
        t += QStringLiteral("\n\nHISTORICO DE ALTERAÇÃO: \n");
        // Walks a copy because rs is const and proximo moves the position.
        for (core::Registros r = rs; !r.eof(); r.proximo()) {
            // The change being announced already stands at the top of the text and is recognised
            // here by its reason, so rows with that same reason are not listed.
            if (r.texto(2) == motivo)
                continue;
            const QString alterada = r.texto(4);
            // Date and time are cut from one stored text: "yyyy-MM-dd hh:mm:ss" gives the part
            // before the first blank and the last eight characters. The date therefore appears as
            // stored, not as dd/MM/yyyy like the one above.
            t += QStringLiteral("PREVISAO ALTERADA DE: ") + r.texto(0) + QStringLiteral("   PARA: ") + r.texto(1)
                + QStringLiteral("\nMOTIVO: ") + r.texto(2) + QStringLiteral("\nPOR: ") + r.texto(3)
                + QStringLiteral(" em ") + alterada.section(u' ', 0, 0) + QStringLiteral(" as ") + alterada.right(8)
                + QStringLiteral("\n\n");
        }
    }
    return t;
}

void EnviaEmailPrevisaoChamado(const QString& numeroOperador, const QString& empresa, const QString& codigo,
                               const QString& cliente, const QString& motivo, const QString& anterior,
                               const QString& nova, const QString& relato, QWidget* parent)
{
    // The operator who is looked up by number is also the one who receives the mail, and the name
    // from the same row appears after "POR:" in the body.
    const core::Registros rs = cxAvisos().consulta(
        QStringLiteral("SELECT SHEMAIL, SHNOM FROM SENHA_ABERTURA WHERE SHNROPER = ? AND COALESCE(SHEMAIL, '') <> ''"),
        {numeroOperador});
    if (rs.eof())
        return;
    const QString operador = rs.texto(1);
    const QString para = destinatariosDoCampo(rs.texto(0));
    // The time in the text is the moment the mail is composed, not one read from the stored
    // change.
    const QString corpo =
        TextoEmailPrevisao(empresa, codigo, cliente, operador, platform::agora(), motivo, anterior, nova, relato);
    bool enviado = false;
    finance::slips::EnviaEmailPadrao(operador, para, QStringLiteral("ALTERACAO NA PREVISAO DO CHAMADO Nº") + codigo,
                                     corpo, enviado, {}, parent);
}

} // namespace helpdesk
