#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace shell {

// Result globals of the password prompts; each prompt empties the ones it answers.
QString& OPERADOR_AUTORIZADOR();   // code typed in FrmSenha by whoever authorised
QString& NIVEL_AUTORIZADOR();      // that operator's level (STATUS)
QString& TITULO_SENHA();           // caption of FrmSenha
QString& MENSAGEM_SENHA();         // refusal text of FrmSenha
QString& SENHA_CAPTURADA();        // typed in FrmCaptSenha
QString& SENHA_INVISIVEL();        // typed in frmsenhainvisivel
void reiniciaGlobaisSenha();       // tests

// Authorisation by a second operator (FrmSenha, modal).
bool PedeSenhaAdm();
bool PedeSenhaNivel(const QString& nivel, const QString& titulo, const QString& recusa);
// The levels split on commas and blanks.
bool PedeSenhaNiveis(const QString& niveis, const QString& titulo, const QString& recusa);
// The text typed in FrmCaptSenha, in upper case; empty when the box was closed.
QString PedeSenha();

// The master password: an installation setting kept as a salted hash; never
// set, it is the shipped one. Compared without regard to case; a value written
// by hand in the clear still works.
namespace chaves {
inline constexpr const char* SenhaMestra = "SENHA_MESTRA";
}
bool ConfereSenhaMestra(const QString& digitada);
// Stores a new master password (its hash); an empty one matches nothing.
bool DefineSenhaMestra(const QString& senha);
// frmsenhainvisivel, then the check; a wrong text shows "Senha invalida".
bool PedeSenhaMestra(QWidget* parent = nullptr);

// The operator prompt: any active operator's code and password.
class FrmSenha : public QDialog {
    Q_OBJECT
public:
    explicit FrmSenha(QWidget* parent = nullptr);
    void txtcod_LostFocus();
    void TXTSENHA_Enter();
    int erros() const { return m_erros; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void recusa(const QString& padrao);
    QLineEdit* m_txtcod;
    QLineEdit* m_TXTSENHA;
    QLabel* m_lblnom;
    QString m_codigoConferido;   // the code text of the last lookup
    bool m_conferido = false;
    bool m_achado = false;
    bool m_fechando = false;   // refused or closing: leaving the code box looks nothing up
    QString m_registro;          // password record of the operator found
    QString m_nivel;
    int m_erros = 0;
};

// Captures a text for the caller to compare (SENHA_CAPTURADA).
class FrmCaptSenha : public QDialog {
    Q_OBJECT
public:
    explicit FrmCaptSenha(QWidget* parent = nullptr);
protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
private:
    QLineEdit* m_txtSenha;
};

// The master-password box (SENHA_INVISIVEL).
class frmsenhainvisivel : public QDialog {
    Q_OBJECT
public:
    explicit frmsenhainvisivel(QWidget* parent = nullptr);
protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
private:
    QLineEdit* m_txtsenha;
};

} // namespace shell
