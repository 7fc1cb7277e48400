#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// "Etiq. Transp.": the carrier labels window, modal over the older NF-e window.
void AbreEtiquetasTransp(nfe_legacy::entry::FrmNotaFisc& form);

// "Etiquetas Transportadora": the volumes' typed data and "Emitir Etiquetas",
// which labels each marked transmitted note of the window it was opened over,
// two labels a page (ActvEtiqTransp), each note's volumes numbered from 1.
class frmEtiq_Trans : public QDialog {
    Q_OBJECT
public:
    explicit frmEtiq_Trans(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void btnetiquetrans_Click();
    // The pages of one note; false when the run stops there.
    bool imprimeNota(const QString& codigo, const QString& destinatario, int porCaixa);

    nfe_legacy::entry::FrmNotaFisc* m_nota = nullptr;
    QLineEdit* TXTQTDPCAIXA = nullptr;
    QLineEdit* txtQtd = nullptr;
    QLineEdit* txtDesc = nullptr;
    QLineEdit* txtcodcor = nullptr;
    QLineEdit* txtdescor = nullptr;
    QLineEdit* TXTEAN = nullptr;
    QLineEdit* txtpedido = nullptr;
    QLineEdit* txtref = nullptr;
    QPushButton* btnetiquetrans = nullptr;
};

} // namespace nfe_legacy::transmission
