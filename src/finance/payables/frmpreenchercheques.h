#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace finance::payables {

// Cheques typed, kept waiting, printed on pre-printed bank cheques four to a
// sheet at the positions of the document "cheque", and listed by issue date.
class FrmPreencherCheques : public QDialog {
    Q_OBJECT
public:
    explicit FrmPreencherCheques(QWidget* parent = nullptr);

    // Both lists' headers, empty.
    void ConfGRCheq();

    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CarregaCheques();
    void AutoCompletaCheque(QLineEdit* caixa);
    bool ApagaSelecaoCheque(QLineEdit* caixa, int tecla);
    void cmdlimpa_Click();
    void cmdinsere_Click();
    void GrdCheq_DblClick();
    void Grdimpresso_Click();
    void cmdimprimir_Click();
    void cmdRelatorio_Click();
    bool teclaDoValor(const QString& texto);
    void txtvalor_LostFocus();

    QLineEdit* txtport;
    QLineEdit* txtvalor;
    QLineEdit* txtcidade;
    core::MascaraEdit* mskdtemiss;
    core::MascaraEdit* mskdtpre;
    core::Grade* GrdCheq;
    core::Grade* Grdimpresso;
    core::MascaraEdit* mskdt1;
    core::MascaraEdit* mskdt2;
    QPushButton* cmdinsere;
    QPushButton* cmdlimpa;
    QPushButton* cmdimprimir;
    QPushButton* cmdRelatorio;
    QPushButton* cmdsair;
    bool m_saindo = false;
};

} // namespace finance::payables
