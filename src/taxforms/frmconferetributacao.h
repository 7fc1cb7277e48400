#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace taxation {

// The item values the older NF-e form hands in when one of its items is
// reopened (the item's grid cells; all empty for a new item). A non-empty
// NFE_CST marks the reopening. Amounts and rates with a decimal comma.
struct VariaveisNotaFisc {
    QString NFE_CFOP_DENTRO;          // "CFOP DENTRO"
    QString NFE_CFOP_FORA;            // "CFOP FORA"
    QString NFE_CST;                  // "CST"
    QString NFE_ALIQUOTA_APLICAVEL;   // "ALIQUOTA APLICAVEL"
    QString NFE_CREDITO_ICMS;         // "CREDITO ICMS"
    QString NFE_MOTIVO_DESONERACAO;   // "MOTIVO DESONERAÇÃO"
    QString NFE_MODAL_ICMS;           // "MODAL. ICMS"
    QString NFE_RED_BC_ICMS;          // "RED. BC ICMS"
    QString NFE_ALIQ_ICMS;            // "ALIQ. ICMS"
    QString NFE_BC_ICMS;              // "BC ICMS"
    QString NFE_VAL_ICMS;             // "VAL. ICMS"
    QString NFE_BC_ICMS_ST_RETIDO;    // "BC ICMS ST RETIDO"
    QString NFE_ICMS_ST_RETIDO;       // "ICMS ST RETIDO"
    QString NFE_MODAL_ICMS_ST;        // "MODAL. ICMS ST"
    QString NFE_RED_BC_ICMS_ST;       // "RED. BC ICMS ST"
    QString NFE_MARG_VALOR_ADIC;      // "MARG. VALOR ADIC"
    QString NFE_ALIQ_ICMS_ST;         // "ALIQ. ICMS ST"
    QString NFE_BC_ICMS_ST;           // "BC ICMS ST"
    QString NFE_VAL_ICMS_ST;          // "VAL. ICMS ST"
};

// FRMCONFERETRIBUTACAO: while an item is typed on the older NF-e form, the
// operator checks and corrects the product's ICMS taxation for the issuing
// firm; what is confirmed becomes the product's company row of
// PRODUTOS_TRIBUTACAO for that firm, which the note form then copies into the
// item. The caller sets the public members, shows the dialog modally and reads
// its result: Confirmado after a save, Abandonado when the operator cancelled
// the item (Esc or "ESC - CANCELAR"), Fechado when it closed without saving
// (no product, a deleted product not reactivated, the window closed).
class FrmConfereTributacao : public QDialog {
    Q_OBJECT
public:
    enum Resultado { Fechado = QDialog::Rejected, Confirmado = QDialog::Accepted, Abandonado = 2 };

    explicit FrmConfereTributacao(QWidget* parent = nullptr);

    // Set by the caller before the dialog is shown.
    QString PRODUTO_EXIBE_TRIBUTACAO;    // product code as typed on the note
    QString EMPRESA_EXIBE_TRIBUTACAO;    // EMP_COD of the issuing firm, empty when none was found
    QString BASE_CALCULO_DICA;           // the item total, offered as the base hint
    VariaveisNotaFisc NOTA_FISC;         // the reopened item's values

    // The load of the first activation (later calls do nothing).
    void Form_Activate();
    void cmbregime_Click();
    void ConfiguraCamposCstConferencia();
    void cmdConfirmar_Click();
    void CMDAPLICARBC_Click();
    void CMDAPLICARBCST_Click();
    void CMDCANCELAR_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    void montaTela();
    void montaOrdemDeTabulacao();
    void ligaEventos();

    void RegimeDaEmpresa();
    void limpaTudo();
    void mostraProduto();
    void carregaCfopsDaNota();
    void carregaItemReaberto();
    void carregaLinha();

    bool teclaAceita(QObject* obj, const QKeyEvent* k) const;
    bool aoEnter(QObject* obj);
    void aoSairDe(QObject* obj);
    void saiNumero(QLineEdit* caixa);
    void saiBaseOuAliquotaIcms(QLineEdit* caixa);
    void saiValorIcms();
    void saiCamposSt(QLineEdit* caixa);
    void saiMotivo();
    void saiCfop(QComboBox* caixa, QChar a, QChar b);

    bool confere();
    void grava();

    QLabel* m_lblProduto;
    QLabel* m_LBLBASECALCULODICA;
    QLabel* m_Label38;
    QComboBox* m_cmbregime;
    QComboBox* m_cmbcst;
    QComboBox* m_CMBCFOP;
    QComboBox* m_cmbcfopfora;
    QLineEdit* m_txtAliquotaAplicavel;
    QLineEdit* m_txtCreditoICMSAproveitado;
    QComboBox* m_cmbModalidadeICMS;
    QLineEdit* m_txtReducaoBCICMS;
    QLineEdit* m_txtAliqICMS;
    QLineEdit* m_txtBCICMS;
    QLineEdit* m_txtValorICMS;
    QComboBox* m_CMBMOTIVO;
    QComboBox* m_cmbModalidadeICMSST;
    QLineEdit* m_txtReducaoBCICMSST;
    QLineEdit* m_txtMargemValAdicICMSST;
    QLineEdit* m_txtAliqICMSST;
    QLineEdit* m_txtBCICMSST;
    QLineEdit* m_txtValorICMSST;
    QLineEdit* m_txtBCICMSSTRetido;
    QLineEdit* m_txtICMSSTRetido;
    QPushButton* m_cmdConfirmar;
    QPushButton* m_CMDAPLICARBC;
    QPushButton* m_CMDAPLICARBCST;
    QPushButton* m_CMDCANCELAR;

    // The thirteen number boxes in the order of the company row's number
    // columns (and of the note's values).
    std::array<QLineEdit*, 13> m_numeros {};
    bool m_carregando = false;
    bool m_ativado = false;
};

} // namespace taxation
