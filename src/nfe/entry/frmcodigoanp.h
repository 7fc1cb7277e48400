#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace nfe::entry {

// "Código ANP": the fuel regulator's product code and the UF of consumption,
// one row per product of CODIGO_ANP; every change goes to the table at once.
class frmCodigoANP : public QDialog {
    Q_OBJECT
public:
    explicit frmCodigoANP(QWidget* parent = nullptr);

    void ListaCodigosANP();
    void LimpaCamposANP();
    void cmdAdicionar_Click();
    void cmdExcluir_Click();
    void grid_DblClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void mostraProduto();

    QLineEdit* txtCodProd;
    QLabel* lblProd;
    QComboBox* cmbUF;
    QLineEdit* txtANP;
    QPushButton* cmdAdicionar;
    QPushButton* cmdExcluir;
    core::Grade* grid;
};

} // namespace nfe::entry
