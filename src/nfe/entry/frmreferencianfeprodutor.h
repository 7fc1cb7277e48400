#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace nfe::entry {

// "Notas Fiscais Referenciadas de Produtor": the rural producer notes (models
// 01 and 04) the note being typed refers to. It works on VET_NOTAS_PRODUTOR
// only: the grid is built from the array when the dialog opens and the array
// from the grid when it closes.
class frmReferenciaNFeProdutor : public QDialog {
    Q_OBJECT
public:
    explicit frmReferenciaNFeProdutor(QWidget* parent = nullptr);

    void MontaGradeProdutor();
    void CarregaReferenciasProdutor();
    void LimpaCamposProdutor();
    // The document type chosen in cmbTipoDoc: the mask of the document field.
    void cmbTipoDoc_Click();
    void cmdAdicionar_Click();
    void cmdRemover_Click();
    void GRID_DblClick();
    void GuardaReferenciasProdutor();

    void done(int r) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void saiuDoCampo(QWidget* campo);
    void recusa(QWidget* campo, const QString& texto);
    bool teclaDoDialogo(int tecla);

    bool m_fechando = false;
    bool m_saindo = false;

    QGroupBox* frameNotaFiscal;
    QLineEdit* txtSerie;
    QLineEdit* txtNumero;
    core::MascaraEdit* mskMesAno;
    QComboBox* txtModelo;
    QComboBox* cmbTipoDoc;
    core::MascaraEdit* mskCnpj;
    QComboBox* cmbUF;
    QLineEdit* txtIE;
    QCheckBox* chkIsento;
    QPushButton* cmdAdicionar;
    QPushButton* cmdRemover;
    QPushButton* cmdSair;
    core::Grade* GRID;
};

} // namespace nfe::entry
