#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace finance::slips {

// Per bank, the address of the slip server's page and the remittance folder,
// written into every configuration row of the bank.
class FrmConfServidorBoleto : public QDialog {
    Q_OBJECT
public:
    explicit FrmConfServidorBoleto(QWidget* parent = nullptr);

    void LimpaServidorBoleto();
    void CarregaServidorBoleto();
    void cmdSalvar_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    QComboBox* m_cbBanco;
    QLineEdit* m_txtEndereco;
    QLineEdit* m_txtDiretorio;
    QPushButton* m_cmdSalvar;
    QPushButton* m_cmdNovo;
};

} // namespace finance::slips
