#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace taxation {

// The output CFOPs for which an NF-e lowers stock (CFOP_BAIXA_ESTOQUE).
class FrmCfopBaixaEstoque : public QDialog {
    Q_OBJECT
public:
    explicit FrmCfopBaixaEstoque(QWidget* parent = nullptr);

    void CarregaLista();
    void cmdADD_Click();
    void gridCfop_DblClick();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    QLineEdit* m_txtCFOP;
    QPushButton* m_cmdADD;
    core::Grade* m_gridCfop;
};

} // namespace taxation
