#pragma once

#include "shell/formularioprotegido.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace taxation {

// The CFOP conversion rules (TABELA_CONV_CFOP): for a firm, the CFOP on a
// supplier's note and the CFOPs of the entry and of the sale. The stock entry
// applies them; here they are listed, saved and deleted.
class FrmTabelaConversao : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmTabelaConversao(QWidget* parent = nullptr);

    void ListaRegras();
    void GravaRegraConversaoCfop();
    void cmdnovo_Click();
    void cmdSalvar_Click();
    void cmdsair_Click();
    void GRID_DblClick();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void montaGrade();
    void limpaCampos();
    void enterNaCaixa(QLineEdit* caixa);

    QLineEdit* m_txtCfopOrig;
    QLineEdit* m_txtCfopEntrada;
    QLineEdit* m_txtCfopVenda;
    QComboBox* m_cmbEmpresa;
    QPushButton* m_cmdnovo;
    QPushButton* m_cmdSalvar;
    QPushButton* m_cmdsair;
    core::Grade* m_GRID;
};

} // namespace taxation
