#pragma once

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace nfe::transmission {

// "ACERTO DE INFORMACAO DA NFE": the access key, receipt and transmitted flag
// of a saved note typed by hand (GravaAcertoNFe). Modal; Esc closes it.
class FRMACERTANFE : public QDialog {
    Q_OBJECT
public:
    explicit FRMACERTANFE(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void salvar();
    void limpar();

    QLineEdit* txtchave;
    QLineEdit* txtrecibo;
    QComboBox* cmbstatus;
    QPushButton* CMDSALVAR;
    QPushButton* CMDLIMPAR;
};

// Registers "FRMACERTANFE" in the form registry.
void registraFrmAcertaNFe();

} // namespace nfe::transmission
