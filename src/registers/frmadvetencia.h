#pragma once

#include "shell/formularioprotegido.h"

class QLineEdit;
class QPushButton;

namespace registers {

// Warnings given to an employee: records a new one and prints its letter,
// reprints one by number, lists the employee's warnings.
class FrmAdvetencia : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmAdvetencia(QWidget* parent = nullptr);

    // Shows the name of the employee whose code stands in txtCod.
    void MOSTRA_FUNC();

    void btnImpr_Click();
    void btnImpAdv_Click();
    void btnlistagem_Click();
    void BtnExit_Click();
    void pesquisaF5();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void mostraFuncionario(bool podePesquisar);

    QLineEdit* m_txtCod;
    QLineEdit* m_TXTNOMFU;
    QLineEdit* m_txtCid;
    QLineEdit* m_TxtObs;
    QLineEdit* m_txtNadv;
    QPushButton* m_btnImpr;
    QPushButton* m_btnImpAdv;
    QPushButton* m_btnlistagem;
    QPushButton* m_BtnExit;
};

} // namespace registers
