#pragma once

#include "shell/formularioprotegido.h"

#include <QString>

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

namespace finance::slips {

// The slip control form: the slips of one firm by filter, their marks, and
// the way to the slip making, printing, numbering and remittance.
class FrmControleBoletos : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmControleBoletos(QWidget* parent = nullptr);

    void CarregaEmpresasBoleto();
    void MontaGridBoletos();
    void PesquisaBoletos(const QString& codigoEmpresa);
    void SelecionaTodosBoletos();
    void gridBoletos_DblClick();
    // The firm code of the entry shown in the firm list.
    QString codigoEmpresa() const;
    QString tabela() const;

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void pesquisa();
    void cmbEmpresa_Click();
    void cmdLimpar_Click();
    void txtCodCliente_Enter();
    void txtNumero_Enter();
    void cmdGerarMes_Click();
    void cmdImprimir_Click();
    void cmdRemessa_Click();
    void pesquisaCliente();
    bool clienteDigitado() const;

    QComboBox* m_cmbEmpresa;
    QLineEdit* m_txtCodCliente;
    QLabel* m_lblClienteNome;
    QRadioButton* m_optTodos;
    QRadioButton* m_optPagos;
    QRadioButton* m_optPendentes;
    QRadioButton* m_optOffline;
    QRadioButton* m_optRemessa;
    QCheckBox* m_chkImpresso;
    QLineEdit* m_txtNumero;
    QRadioButton* m_optVencimento;
    QRadioButton* m_optEmissao;
    core::MascaraEdit* m_mskDataInicio;
    core::MascaraEdit* m_mskDataFinal;
    QPushButton* m_cmdPesquisar;
    QPushButton* m_cmdLimpar;
    QPushButton* m_cmdGerarMes;
    QPushButton* m_cmdImprimir;
    QPushButton* m_cmdRemessa;
    QPushButton* m_cmdEmail;
    QCheckBox* m_chkSelecionarTodos;
    core::Grade* m_gridBoletos;
    QLabel* m_lblValorTotal;
};

} // namespace finance::slips
