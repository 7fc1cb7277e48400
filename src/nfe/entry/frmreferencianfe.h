#include "widgets/mascara.h"
#pragma once

#include "dialogoreferencias.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace core {
class MascaraEdit;
}

namespace nfe::entry {

// "Notas e Conhecimentos Fiscais Referenciados": the NF-e and CT-e (by access
// key) and the paper notes of model 1/1A the note being typed refers to. It
// works on VET_NOTAS_REFERENCIADAS only: the grid is built from the array when
// the dialog opens and the array from the grid when it closes.
class frmReferenciaNFe : public DialogoReferencias {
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

protected:
    // What leaving a field does; a refusal sends the focus back to it.
    void saiuDoCampo(QWidget* campo) override;
    // F1 changes the type of reference.
    bool teclaPropria(int tecla) override;
    bool filtraTecla(QObject* objeto, QKeyEvent* tecla) override;

private:
    void escolheTipo(QRadioButton* opcao);
    bool tipoChave() const;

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
};

} // namespace nfe::entry
