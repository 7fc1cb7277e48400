#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace core {
class Grade;
}

namespace products {

// After a stock entry: the operator chooses, item by item, whether the entry's
// cost, margin and sale price replace the product's. The caller sets Aliquota
// to 0 and COD_ACERTO to the entry's REQ_ID, then shows the dialog modally.
class FrmAtualizacaoPrecos : public QDialog {
    Q_OBJECT
public:
    explicit FrmAtualizacaoPrecos(QWidget* parent = nullptr);

    QString COD_ACERTO;
    int Aliquota = 0;

    void CarregaPendenciasPreco();
    // F1 (marked items) and F2 (all items); the dialog closes once written.
    void AplicaAtualizacaoPrecos(bool todos);
    void grid_DblClick();

protected:
    void showEvent(QShowEvent* ev) override;
    void done(int resultado) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void MontaGridAtualizacao();
    bool teclaDoFormulario(int tecla);
    void editaPreco(int linha);

    core::Grade* m_grid;
    QPushButton* m_cmdatualizar;
    QPushButton* m_CMDATUALIZARTODOS;
    QCheckBox* m_chkAltPreco;
    QLabel* m_Label1;
    bool m_carregado = false;
};

} // namespace products
