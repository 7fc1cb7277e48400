#pragma once

#include "relreceber.h"

#include "shell/formularioprotegido.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace finance::receivables {

// "Relatorio de Contas a Receber": the receivables of a selection in a preview
// grid and printed through its layout.
class FrmRel_ContasRec : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmRel_ContasRec(QWidget* parent = nullptr);
    ~FrmRel_ContasRec() override;

    // The selection of the window's state (neither status ticked: both are
    // ticked first); the grid is emptied to its headers.
    core::Registros PESQ_REL();
    void CARREGA_GRID();
    // The state as the selection reads it.
    FiltroRelReceber filtro() const;

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void CONFIG_GRADE_REL();
    void CARREGA_CLIENTES();
    void CarregaContas();
    void CarregaEmpresas();
    void CarregaCentrosCusto();
    void BtnImprimir_Click();
    void MskFimPlan_LostFocus();
    void escolheData(core::MascaraEdit* caixa);
    void pesquisaCliente(bool razao);

    bool m_saindo = false;

    QComboBox* CMBEMPRESAS3;
    QRadioButton* optTodos;
    QRadioButton* optLancamento;
    QRadioButton* optNota;
    QComboBox* CMDCENTROCUSTO;
    QCheckBox* chkbrundela;
    QRadioButton* OPTPAGAMENTO;
    QRadioButton* OPTVENC;
    QRadioButton* OPTENTRADA;
    core::MascaraEdit* MskIniplan;
    core::MascaraEdit* MskFimPlan;
    QLabel* Picture1;
    QLabel* Picture2;
    QCheckBox* chkequip;
    QLineEdit* txtFant;
    QComboBox* cmbTipo;
    QCheckBox* ChkReceber;
    QCheckBox* ChkRecebidas;
    QComboBox* CmbClientes;
    core::Grade* GRDPlanCon;
    QLabel* lblTerminal;
    QPushButton* BtnImprimir;
    QPushButton* btnExit;
};

} // namespace finance::receivables
