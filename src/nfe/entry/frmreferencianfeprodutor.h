#include "widgets/mascara.h"
#pragma once

#include "dialogoreferencias.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace core {
class MascaraEdit;
}

namespace nfe::entry {

// "Notas Fiscais Referenciadas de Produtor": the rural producer notes (models
// 01 and 04) the note being typed refers to. It works on VET_NOTAS_PRODUTOR
// only: the grid is built from the array when the dialog opens and the array
// from the grid when it closes.
class frmReferenciaNFeProdutor : public DialogoReferencias {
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

protected:
    void saiuDoCampo(QWidget* campo) override;
    bool filtraTecla(QObject* objeto, QKeyEvent* tecla) override;

private:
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
};

} // namespace nfe::entry
