#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace taxation {

// The tax category register: named bundles of taxation (ICMS CST and rule,
// origin, SAT taxation, IPI and ISSQN rules, a rule list by kind and direction,
// CFOP pairs) that a product takes over in one step; one of them the default.
class FrmCadastroCategoria : public QDialog {
    Q_OBJECT
public:
    explicit FrmCadastroCategoria(QWidget* parent = nullptr);
    ~FrmCadastroCategoria() override;

    void AtualizaListasCategoria();
    void ListaCategorias();
    void CarregaListaTributacaoSat();
    void CarregaCategoria();
    void cmdNovo_Click();
    void cmdSalvar_Click();
    void cmdExcluir_Click();
    void CmdTributacao_Click();
    void CMDADDTRIB_Click();
    void CMDADDCFOP_Click();
    void grid_DblClick();
    void GRIDTRIBICMS_DblClick();
    void GRIDCFOP_DblClick();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    void montaTela();
    void ligaEventos();
    void reiniciaGradeRegras();
    void reiniciaGradeCfop();
    void CarregaTributacoesCategoria(const QString& codigo);
    void CarregaCfopsCategoria(const QString& codigo);
    void CMBTRIBICMS_Click();
    void tribAdd_Click(bool daRegra);
    // The fit of the add boxes' CST and PIS/COFINS rule; false after its message.
    bool confereCompatibilidade();
    void confereCfop(QLineEdit* campo);
    void enterNoCodigo();

    QLineEdit* m_TXTCOD;
    QLineEdit* m_TXTDSCPRO;
    QComboBox* m_cmbcst;
    QComboBox* m_CMBTRIBICMS;
    QComboBox* m_cmbOrigemMercadoria;
    QComboBox* m_cmbTribSat;
    QComboBox* m_cmbIPI;
    QComboBox* m_cmbISSQN;
    QCheckBox* m_chkPadraoProd;
    QComboBox* m_cmbTipoTrib;
    QComboBox* m_cmbcstadd;
    QComboBox* m_cmdtribadd;
    QPushButton* m_CMDADDTRIB;
    core::Grade* m_GRIDTRIBICMS;
    QLineEdit* m_txtcfop;
    QLineEdit* m_txtcfopfora;
    QPushButton* m_CMDADDCFOP;
    core::Grade* m_GRIDCFOP;
    core::Grade* m_grid;
    QPushButton* m_cmdNovo;
    QPushButton* m_cmdSalvar;
    QPushButton* m_cmdExcluir;
    QPushButton* m_CmdTributacao;
    QPushButton* m_cmdSair;

    QString m_tipoLembrado;        // the kind shown at the last list refresh
    QString m_codigoProposto;      // the code NOVO showed
    bool m_ativadoUmaVez = false;
};

} // namespace taxation
