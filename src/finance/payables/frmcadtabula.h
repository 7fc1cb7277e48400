#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace finance::payables {

// The print positions of pre-printed documents (TABULACAO): per document,
// each field's column and line in twips, and a test print of the fields'
// names at their places.
class FrmCadTabula : public QDialog {
    Q_OBJECT
public:
    explicit FrmCadTabula(QWidget* parent = nullptr);

    void MontaGridTabulacao();
    void CarregaNotasTabulacao();
    void CarregaCamposTabulacao();
    void LimpaCamposTabulacao();

    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void cmdnovo_Click();
    void CmdSalva_Click();
    void GRID_DblClick();
    void cmdExcluCampo_Click();
    void cmdExclu_Click();
    void cmdTeste_Click();

    QComboBox* CmbNota;
    QLineEdit* txtCampo;
    QLineEdit* txtCOLUNA;
    QLineEdit* txtLINHA;
    core::Grade* GRID;
    QPushButton* cmdnovo;
    QPushButton* cmdExclu;
    QPushButton* CmdSalva;
    QPushButton* cmdExcluCampo;
    QPushButton* cmdTeste;
    bool m_saindo = false;
};

} // namespace finance::payables
