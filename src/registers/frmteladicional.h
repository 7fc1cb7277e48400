#pragma once

#include "shell/formularioprotegido.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace registers {

// "Telefones Adicionais": the extra phone numbers of one customer (TELEFONES).
// The caller gives the customer: the register its code box, the service-call
// message window its call's customer (defineCliente, or the dynamic property
// "codcliente" of the dialog before it opens).
class FrmTelAdicional : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmTelAdicional(QWidget* parent = nullptr);

    void defineCliente(const QString& codigo) { m_cliente = codigo.trimmed(); }
    QString clienteAtual() const { return m_cliente; }
    QString emEdicao() const { return m_editando; }

    void CarregaTelefones();
    void cmdAdd_Click();
    void cmdSair_Click();
    // A click on a cell of the grid (row and column of the grid, caption row 0).
    void GRIDTELEFONES_Click(int linha, int coluna);

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QString m_cliente;
    QString m_editando;    // tel_id of the number being edited
    QLineEdit* m_TxtTFCli;
    QPushButton* m_cmdAdd;
    QPushButton* m_cmdSair;
    core::Grade* m_GRIDTELEFONES;
    QLabel* m_lblEdicao;
};

} // namespace registers
