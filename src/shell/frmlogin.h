#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// What the login makes of the operator text when it leaves the box: without
// "'" and ".", and a number in its own text ("007" -> "7").
QString NormalizaOperador(const QString& texto);
// Name shown beside the operator number.
QString NomeDoOperador(const QString& operador);

// The operator login: first-access account, terminal name, version, quick
// login, service words and the number-and-password check with three tries.
class FrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogin(QWidget* parent = nullptr);

    void ativa();               // what the window does when it is first activated
    void txtShOp_LostFocus();
    void btnChave_Click();
    int tentativasFalhas() const { return m_falhas; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void carrega();
    void criaPrimeiroAcesso();
    void entradaRapida();
    void ferramenta(const QString& nome, const QString& titulo);
    void concluiLogin(const QString& codigo, const QString& nivel, const QString& nome);
    void avisaBaseDesatualizada();

    QLineEdit* m_txtShOp;
    QLineEdit* m_txtPass;
    QPushButton* m_btnChave;
    QLabel* m_lblTerminal;
    QLabel* m_txtoper;
    int m_falhas = 0;
    bool m_rapida = false;
    bool m_ativada = false;
    bool m_concluido = false;
};

// The program's version as shown in captions: "major.minor.revision".
QString VersaoSistema();

} // namespace shell
