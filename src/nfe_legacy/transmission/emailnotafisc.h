#pragma once

#include "shell/formularioprotegido.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// The start-up configuration keys of the older NF-e path's e-mail.
namespace chavesemail {
inline constexpr const char* Servidor = "NFE_EMAIL_SERVIDOR:";   // "host" or "host:port" (else 587)
inline constexpr const char* Usuario = "NFE_EMAIL_USUARIO:";     // the account, also the sender
inline constexpr const char* Senha = "NFE_EMAIL_SENHA:";         // sealed (core::Cifra)
inline constexpr const char* Portal = "NFE_PORTAL_CONSULTA:";    // scheme and host of the consultation page
} // namespace chavesemail

// The value of a key of the start-up configuration file (empty when missing).
QString LeChaveEmailNotaFisc(const char* chave);

// "Envio de Email": one message of an issued note (its DANFE PDF and
// authorised XML, and a correction letter's two files), composed by hand
// (F1 the emitter, F2 the customer, the note's code) or filled and sent by the
// transmitted list's batch, which presses "Anexar" and "Enviar" itself.
class FrmEmailNotaFisc : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmEmailNotaFisc(QWidget* parent = nullptr);

    // The form unloads itself after a send.
    bool saidepoisenvio = false;
    // The correction letter's files (empty: none).
    QString ANEXO_XML_CCE;
    QString ANEXO_PDF_CCE;
    // Set true after a message went out (the batch reads it).
    bool* email_enviado_com_sucesso = nullptr;

    // The emitter by name: its label, the copy address and the subject.
    void poeEmitente(const QString& nome);
    void carrega_notas();
    void EnvioDeEmail();

    QLabel* lblEmitenteNome;
    QLineEdit* cc;
    QLabel* lblclientenome;
    QLineEdit* Para;
    QLineEdit* Assunto;
    QComboBox* CMDNOTAS;
    QLineEdit* ANEXO;
    QCheckBox* Check1;
    QLineEdit* anexo1;
    QCheckBox* Check2;
    QPlainTextEdit* Mensagem;
    QLabel* Label2;
    QPushButton* CMDANEXAR;
    QPushButton* cmdTeste;
    QPushButton* cmdpesq1;

protected:
    void carrega() override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CMDANEXAR_Click();
    void cmdpesq1_Click();
    void limpaCampos();
    QString codigoEmitente() const;
    QString codigoCliente() const;
    QList<QWidget*> m_campos;   // Enter moves along them
};

// The click of "Enviar XML/PDF Email" on the transmitted list of the older
// NF-e window: the marked authorised notes e-mailed one by one, or the form
// for a message composed by hand.
void EnviaEmailNotasTransmitidas(nfe_legacy::entry::FrmNotaFisc& form);

} // namespace nfe_legacy::transmission
