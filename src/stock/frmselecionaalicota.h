#pragma once

#include <QDialog>

class QComboBox;

namespace stock {

// "Seleção de Aliquota": the ICMS rates of the CST rules of an item, put in
// its box by the stock entry window that opens it. Enter in the box, Esc and
// the window's close button all close it through one rule that hands the
// box's text to that window (aliquotaselecionada), asking first when the box
// is empty.
class FrmSelecionaAlicota : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelecionaAlicota(QWidget* parent = nullptr);

    QComboBox* cmbAliquota = nullptr;

protected:
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool m_fechando = false;
};

} // namespace stock
