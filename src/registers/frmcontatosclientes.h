#pragma once

#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace registers {

class ComboOperadora;

// The contact persons of one customer (CONTATOS_CLI), at most eight. The caller
// sets cliente (or the dynamic property "cliente" before the form opens).
class frmcontatosclientes : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmcontatosclientes(QWidget* parent = nullptr);

    QString cliente;

    void CarregaGrid();
    void LimpaCampos();
    void CarregaContato();   // Enter in the code
    void gridcontatos_DblClick(int linha);
    void cmdnovo_Click();
    void cmdsalvar_Click();
    void cmdexcluir_Click();
    void cmdsair_Click();

protected:
    void carrega() override;
    void changeEvent(QEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    int contaContatos();

    QString m_proposto;   // the number "NOVO" proposed, until saved or another is loaded
    QLineEdit* m_txtcodigo;
    QLineEdit* m_txtnome;
    QLineEdit* m_txtdepartamento;
    core::MascaraEdit* m_TxtTelefone;
    core::MascaraEdit* m_txtcelular;
    QComboBox* m_CMDOPERADORA;
    QLineEdit* m_txtemail;
    core::Grade* m_gridcontatos;
    QPushButton* m_cmdnovo;
    QPushButton* m_cmdsalvar;
    QPushButton* m_cmdexcluir;
    QPushButton* m_cmdsair;
    ComboOperadora* m_operadoras;
};

} // namespace registers
