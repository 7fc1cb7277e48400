/*
 * Declares a dialog that edits one tax rule at a time, with header fields common to the five kinds
 * and a separate set of widgets for each tab. PIS and COFINS go through the same methods, told
 * apart by a flag, and share the CamposAliquota trio with IPI. Loading a rule leaves its code and
 * its row in members, because a later update is checked against that row. The previous tab and the
 * last sort are kept between calls as well.
 */
#pragma once

#include "core/gravacao.h"

#include <QDialog>
#include <QString>

// Forward declarations are enough for classes the dialog only points to. m_carregada is held by
// value, so core/gravacao.h has to be included in full.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace core {
class Grade;
}

namespace taxation {

// The tax rule register: rules of the five kinds (ICMS, PIS, COFINS, IPI,
// ISSQN) typed, loaded from the list, saved and deleted. The tab shown decides
// the kind of the rule being saved.
class FrmCadastroTributacao : public QDialog {
    Q_OBJECT
public:
    explicit FrmCadastroTributacao(QWidget* parent = nullptr);
    ~FrmCadastroTributacao() override;

    // The values are written out because the tab is also handled as a plain int, as in abaMudou
    // and m_abaAnterior. A new order here has to agree with the order of the tabs.
    enum Aba { AbaIcms = 0, AbaPis = 1, AbaCofins = 2, AbaIpi = 3, AbaIssqn = 4 };

    void ListaTributacoes();
    void CarregaTributacao();
    void CmdNovaTributacao_Click();
    void CmdSalvarTributacao_Click();
    void CmdExcluirCategoria_Click();
    void gridtributacao_DblClick();
    void OrdenaGradeTributacoes(int coluna);

    void LimpaCamposIcmsTributacao();
    void LimpaCamposPisTributacao();
    void LimpaCamposCofinsTributacao();
    void LimpaCamposIpiTributacao();
    void LimpaCamposIssqnTributacao();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    // Groups the three widgets of one rate so that RegraTipoAliquota can take PIS, COFINS or IPI
    // alike. It only points to the widgets and does not delete them.
    struct CamposAliquota {
        QComboBox* tipo;
        QLineEdit* porcentagem;
        QLineEdit* reais;
    };

    void montaTela();
    void montaOrdemDeTabulacao();
    void ligaEventos();
    void MontaGradeTributacoes();
    void CarregaCstIcmsTributacao();

    bool calculaCreditoIcms() const;
    void ConfiguraCamposCstCadastro();
    void ConfiguraCamposPisCofins(bool cofins);
    void RegraTipoAliquota(const CamposAliquota& a);
    void ConfiguraCamposIpi();
    void CarregaCstPisCofinsIpi();
    void condicaoClicada();
    void CMBTIPO_Click();
    void abaMudou(int nova);
    void limpaPisCofins(bool cofins);

    // The save's checks in order: false after showing the first that fails.
    bool validaIcms();
    bool validaPisCofins(bool cofins);
    bool validaIpi();
    bool validaIssqn();
    bool validaCabecalho();
    void camposDaRegra(const QString& codigo);

    bool aoSairDe(QObject* obj);
    bool aoEnter(QObject* obj);
    void focaSeAberto(QWidget* w);

    // The widget pointers have no initialisers, so the constructor must set each one before
    // anything reads it.
    QLineEdit* m_TXTCOD;
    QLineEdit* m_txtDescricao;
    QComboBox* m_CMBTIPO;
    QTabWidget* m_SSTab1;

    QComboBox* m_cmbcst;
    QLineEdit* m_txtAliquotaAplicavel;
    QLineEdit* m_txtCreditoICMSAproveitado;
    QComboBox* m_cmbModalidadeICMS;
    QLineEdit* m_txtReducaoBCICMS;
    QLineEdit* m_txtAliqICMS;
    QComboBox* m_CMBMOTIVO;
    QCheckBox* m_chkProdIcmsSt;
    QComboBox* m_cmbModalidadeICMSST;
    QLineEdit* m_txtReducaoBCICMSST;
    QLineEdit* m_txtMargemValAdicICMSST;
    QLineEdit* m_txtAliqICMSST;
    QLineEdit* m_txtBCICMSSTRetido;
    QLineEdit* m_txtICMSSTRetido;
    QRadioButton* m_optNenhuma;
    QRadioButton* m_optRegimeNormal;
    QRadioButton* m_optSimplesNacional;
    QRadioButton* m_optForaEst;
    QRadioButton* m_optPessoaFisica;
    QComboBox* m_cmbUF;

    QComboBox* m_CMBCSTPIS;
    QLabel* m_lblListaCSTPis;
    CamposAliquota m_pis;
    QRadioButton* m_optPiSN;
    QRadioButton* m_optPisRN;

    QComboBox* m_CMBCSTCOFINS;
    QLabel* m_lblListaCSTCofins;
    CamposAliquota m_cofins;
    QRadioButton* m_optCofinsRN;
    QRadioButton* m_optCofinsSN;

    QComboBox* m_cmbCSTipi;
    CamposAliquota m_ipi;

    QComboBox* m_cmbListaServico;
    QComboBox* m_CMBEXIGIBILIDADE;
    QLineEdit* m_txtAliquotaISSQN;

    QPushButton* m_CmdNovaTributacao;
    QPushButton* m_CmdSalvarTributacao;
    QPushButton* m_CmdExcluirCategoria;
    core::Grade* m_gridtributacao;

    int m_abaAnterior = AbaIcms;
    bool m_ativadoUmaVez = false;
    // -1 is no column index, so before the first sort no column matches the last one sorted.
    int m_ultimaColunaOrdenada = -1;
    bool m_ultimaOrdemDecrescente = false;
    QString m_codigoProposto;          // the code New rule showed
    QString m_codigoCarregado;         // the code of the rule loaded
    core::LinhaCarregada m_carregada;  // its row as loaded, for the update's check
};

} // namespace taxation
