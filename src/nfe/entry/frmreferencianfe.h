#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace nfe::entry {

// "Notas e Conhecimentos Fiscais Referenciados": the NF-e and CT-e (by access
// key) and the paper notes of model 1/1A the note being typed refers to. It
// works on VET_NOTAS_REFERENCIADAS only: the grid is built from the array when
// the dialog opens and the array from the grid when it closes.
class frmReferenciaNFe : public QDialog {
    Q_OBJECT
public:
    explicit frmReferenciaNFe(QWidget* parent = nullptr);

    void MontaGradeReferencias();
    void CarregaReferenciasNFe();
    void LimpaCamposReferencia();
    void AjustaTipoReferencia();
    void AlternaTipoReferencia();
    void cmdAdicionar_Click();
    void cmdRemover_Click();
    void GRID_DblClick();
    void GuardaReferenciasNFe();

    void done(int r) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void escolheTipo(QRadioButton* opcao);
    bool tipoChave() const;
    // What leaving a field does; a refusal sends the focus back to it.
    void saiuDoCampo(QWidget* campo);
    void recusa(QWidget* campo, const QString& texto);
    bool teclaDoDialogo(int tecla);

    bool m_fechando = false;
    bool m_saindo = false;

    QRadioButton* optNFe;
    QRadioButton* optCTe;
    QRadioButton* optNF;
    QGroupBox* frameChave;
    QLineEdit* TXTCHAVE;
    QGroupBox* frameNotaFiscal;
    QComboBox* cmbUF;
    core::MascaraEdit* mskMesAno;
    core::MascaraEdit* mskCnpj;
    QLineEdit* txtModelo;
    QLineEdit* txtSerie;
    QLineEdit* txtNumero;
    QPushButton* cmdAdicionar;
    QPushButton* cmdRemover;
    QPushButton* cmdSair;
    core::Grade* GRID;
};

} // namespace nfe::entry
