#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace core {
class Grade;
}

namespace nfe_legacy::transmission {

// "SELEÇÃO DE CLIENTES PARA EMISSÃO DE NOTAS": the customers the monthly
// service notes may bill, each marked or not for this month's run. A double
// click on a row marks or unmarks its customer at once (CLIENTES.CLINOTA);
// the form keeps nothing of its own.
class FRMCLIENTESPARANOTA : public QDialog {
    Q_OBJECT
public:
    explicit FRMCLIENTESPARANOTA(QWidget* parent = nullptr);

    void ConfiguraGradeClientes();
    // The list in the ticked order (name, code, else amount), then the total.
    void CarregaClientes();
    void AtualizaTotalEmitir();
    void GRIDCLIENTES_DblClick(int linha);

    core::Grade* GRIDCLIENTES = nullptr;
    QCheckBox* CHKDESCRICAO = nullptr;
    QCheckBox* CHKCODIGO = nullptr;
    QPushButton* CMDATUALIZAR = nullptr;
    QLabel* lbltotal = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

} // namespace nfe_legacy::transmission
