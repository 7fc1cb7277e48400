#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace stock {

// "Seleção de Margem": the registered margin sets (cash, term and promotion
// percentages over cost) for the product of the stock entry's item line. A
// double click marks one set and prices the cost in the box by it;
// "Confirmar" hands the cost, the cash margin and the cash price to the item
// line and replaces the product's term and promotion prices.
class FrmSelMargem : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString formCall MEMBER formCall)
public:
    explicit FrmSelMargem(QWidget* parent = nullptr);

    // "acerto": opened by the stock entry window, whose item line it reads and fills.
    QString formCall;

    void MontaGridMargens();
    void CarregaMargens();

    core::Grade* grid = nullptr;
    QLineEdit* TXTPCUSTO = nullptr;
    QLabel *lblvista = nullptr, *lblprazo = nullptr, *lblpromocao = nullptr;
    QPushButton *cmdconf = nullptr, *CMDSAIR = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void grid_DblClick();
    void TXTPCUSTO_LostFocus();
    void cmdconf_Click();
    void precifica(int linha);
    QLineEdit* campoDoChamador(const char* nome) const;
    bool m_aberta = false;
    bool m_confirmada = false;
};

} // namespace stock
