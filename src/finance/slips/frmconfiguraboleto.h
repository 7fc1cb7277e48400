#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace finance::slips {

// The slip configuration of one bank (CONFIGURA_BOLETO, one row per bank):
// which firm collects through it, with which account, slip data, remittance
// data and instructions.
class FrmConfiguraBoleto : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmConfiguraBoleto(QWidget* parent = nullptr);

    void CarregaEmpresaPadraoBoleto();
    void NovaConfiguracaoBoleto();
    void CarregaConfiguracaoBoleto();
    void cbBanco_Click();
    void chkMulta_Click();
    void chkJuros_Click();
    void chkProtesto_Click();
    void chkDevolucao_Click();
    void txtCodEmpresaBanco_LostFocus();
    void cmdSalvar_Click();
    void cmdExcluir_Click();
    void cmdConfigurarServidor_Click();
    void cmdTaxaJuros_Click();
    void pesquisaEmpresa();
    void pesquisaConfiguracao();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    bool validaBanco();
    bool ValidaBradesco();
    bool ValidaCaixa();
    bool ValidaSicredi();
    bool ValidaSicoob();
    bool ValidaCarteira();
    bool recusa(const QString& texto, QWidget* foco);
    bool GravaConfiguracaoBoleto();
    void mostraNomeEmpresa();
    void defineBanco(const QString& banco);

    QLineEdit* m_txtEmpresa;
    QLabel* m_lblNomeEmpresa;
    QLineEdit* m_txtCodigo;
    QComboBox* m_cbBanco;
    QLineEdit* m_txtCodBanco;
    QLineEdit* m_txtAgencia;
    QLineEdit* m_txtConta;
    QLineEdit* m_txtDigito;
    QLineEdit* m_txtCarteira;
    QLineEdit* m_txtPosto;
    QLineEdit* m_txtCodCedente;
    QLineEdit* m_txtConvenio;
    QLineEdit* m_txtContrato;
    QLineEdit* m_txtVarCarteira;
    QLineEdit* m_txtNossoNumero;
    QLineEdit* m_txtEspecie;
    QLineEdit* m_txtAceite;
    QLineEdit* m_txtUsoBanco;
    QLineEdit* m_txtCodEmpresaBanco;
    QCheckBox* m_chkMulta;
    QLabel* m_lblMulta;
    QLineEdit* m_txtMulta;
    QCheckBox* m_chkJuros;
    QLabel* m_lblJuros;
    QLineEdit* m_txtJuros;
    QCheckBox* m_chkProtesto;
    QCheckBox* m_chkDevolucao;
    QLineEdit* m_txtDias;
    QCheckBox* m_chkCalculoInstrucoes;
    QLineEdit* m_txtInstrucoes;
    QLineEdit* m_txtInstrucoes2;
    QPushButton* m_cmdNovo;
    QPushButton* m_cmdSalvar;
    QPushButton* m_cmdExcluir;
    QPushButton* m_cmdConfigurarServidor;
    QPushButton* m_cmdTaxaJuros;
    // The configuration shown, as it was loaded: only it is updated; any other
    // code is a new configuration.
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
};

// "Cadastrar Taxa de Juros": the interest rate per day of delay of the
// configuration on screen, typed in a small modal window.
class FrmTaxaJurosBoleto : public QDialog {
    Q_OBJECT
public:
    FrmTaxaJurosBoleto(const QString& taxa, QWidget* parent = nullptr);
    QString taxa() const;
    void cmdOk_Click();

private:
    QLineEdit* m_txtTaxa;
};

} // namespace finance::slips
