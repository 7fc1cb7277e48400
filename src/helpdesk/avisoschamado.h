#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QWidget;

namespace helpdesk {

// Installation settings of the SMS queue: the remote database (its password
// sealed with the installation key, never kept in the clear), the signature
// of every message, the sender identification and the staff mobile number
// that gets the message when the customer's number is unusable.
namespace chavesSms {
inline constexpr const char* Servidor = "SMS_SERVIDOR";
inline constexpr const char* Porta = "SMS_PORTA";            // empty: the driver's default
inline constexpr const char* Banco = "SMS_BANCO";
inline constexpr const char* Usuario = "SMS_USUARIO";
inline constexpr const char* Senha = "SMS_SENHA";
inline constexpr const char* Assinatura = "SMS_ASSINATURA";
inline constexpr const char* Remetente = "SMS_REMETENTE";
inline constexpr const char* CelularEquipe = "SMS_CELULAR_EQUIPE";
inline constexpr const char* TempoConexao = "SMS_TEMPO_CONEXAO";   // seconds, default 5
inline constexpr int TempoConexaoPadrao = 5;
} // namespace chavesSms

// Stores the SMS database password sealed.
bool DefineSenhaSms(const QString& senha);
// The SMS database password opened; a value stored in the clear (an older
// setting) is sealed in place first.
QString SenhaSms();

// An SMS that could not be queued: what the operator is told.
class ErroSms : public std::runtime_error {
public:
    explicit ErroSms(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }
private:
    QString m_texto;
};

// The row of the queue for a new call.
struct MensagemSms {
    QString telefone;
    QString texto;
};
// The message for the customer's work phone: its digits when they are 11,
// else the staff number with the text about the unusable number.
MensagemSms MontaSms(const QString& telefoneCliente, const QString& nomeCliente, const QString& codigoChamado);
// Queues the SMS of a new call on a connection of its own, opened for it and
// closed after it; ErroSms when it cannot.
void GeraSmsChamado(qlonglong codigoCliente, const QString& nomeCliente, const QString& codigoChamado);

// The e-mails of a call, through the program's one sender.
void EnviaEmailNovoChamado(const QString& responsavel, const QString& codigo, const QString& relato,
                           const QString& cliente, QWidget* parent = nullptr);
// The body of the forecast change mail: the change, the report and the
// earlier changes of the call (company and code) when it has more than one.
QString TextoEmailPrevisao(const QString& empresa, const QString& codigo, const QString& cliente,
                           const QString& operador, const QDateTime& quando, const QString& motivo,
                           const QString& anterior, const QString& nova, const QString& relato);
void EnviaEmailPrevisaoChamado(const QString& numeroOperador, const QString& empresa, const QString& codigo,
                               const QString& cliente, const QString& motivo, const QString& anterior,
                               const QString& nova, const QString& relato, QWidget* parent = nullptr);

} // namespace helpdesk
