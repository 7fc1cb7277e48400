#pragma once

#include "core/registros.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace taxation {

// What the item taxation dialog hands back to the NF-e form.
struct RetornoTributacaoEmTela {
    enum class Tipo {
        Nenhum,     // closed without saving: the item stays out of the note
        Cadastro,   // UTILIZAR CADASTRO: apply the product's registered rules again
        Manual,     // SALVAR: the five rows below
    };
    Tipo tipo = Tipo::Nenhum;
    // One row each, shaped like the rule rows the NF-e form reads from the
    // register (column names in order, values as texts); no row when the tax
    // has none. Only Manual fills them.
    core::Registros icms, pis, cofins, ipi, issqn;
};

// What the NF-e form sets before each opening.
struct EntradaTributacaoEmTela {
    QString REGIME_EMPRESA;   // "NORMAL" (issuer's regime 3) or "SIMPLES"
    QString TIPO_OPERACAO;    // "ENTRADA" (document type 0) or "SAIDA"
    bool PROD_SERVICO = false;
    // The item's values, each a list of fields after a leading "|", every
    // value followed by "|" (field 1 is empty; a missing field reads empty).
    QString RETORNO_ICMS, RETORNO_PIS, RETORNO_COFINS, RETORNO_IPI, RETORNO_ISSQN;
};

// The item taxation dialog: the operator confirms or overrides one NF-e item's
// ICMS, PIS, COFINS, IPI and ISSQN taxation. It writes nothing to the database.
class frmTributacaoEmTela : public QDialog {
    Q_OBJECT
public:
    explicit frmTributacaoEmTela(QWidget* parent = nullptr);
    ~frmTributacaoEmTela() override;

    // Members the opener sets before Form_Load.
    QString REGIME_EMPRESA;
    QString TIPO_OPERACAO;
    bool PROD_SERVICO = false;
    QString RETORNO_ICMS, RETORNO_PIS, RETORNO_COFINS, RETORNO_IPI, RETORNO_ISSQN;
    // The outcome, set when the dialog closes.
    RetornoTributacaoEmTela RETORNO;

    // Loading (tabs and code lists from the members) and the first activation
    // (the incoming values spread over the fields; runs once, when first shown).
    void Form_Load();
    void Form_Activate();

    void ConfiguraCamposCstTela();
    void ConfiguraCamposPisTela();
    void ConfiguraCamposCofinsTela();
    void ConfiguraCamposIpi();
    void CarregaCstIpiTela();
    void MontaTributacaoManual();
    void cmdBuscarCad_Click();

    void done(int r) override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    struct Aliquota {
        QComboBox* cst;
        QComboBox* tipo;
        QLineEdit* porcentagem;
        QLineEdit* reais;
        QLabel* rotuloTipo = nullptr;
        QLabel* rotuloPorcentagem = nullptr;
        QLabel* rotuloReais = nullptr;
    };
    void montaTela();
    void ligaEventos();
    void configuraPisCofins(const Aliquota& a);
    void regraTipoAliquota(const Aliquota& a);
    void selecionaCst(QComboBox* c, int indice);
    void escreveTipo(const Aliquota& a, const QString& tipo);
    bool teclaDeAba(int tecla);
    bool aoEnter(QWidget* w);
    void aoSair(QObject* obj);
    void vaiParaAba(int aba);
    void abaMudou(int aba);
    core::Registros linhaPisCofins(const Aliquota& a);

    QTabWidget* m_SSTab1;
    QComboBox* m_cmbCst;
    QLineEdit* m_txtAliquotaAplicavel;
    QLineEdit* m_txtCreditoICMSAproveitado;
    QComboBox* m_CMBMOTIVO;
    QComboBox* m_cmbModalidadeICMS;
    QLineEdit* m_txtReducaoBCICMS;
    QLineEdit* m_txtAliqICMS;
    QLineEdit* m_txtBCICMSSTRetido;
    QLineEdit* m_txtICMSSTRetido;
    QComboBox* m_cmbModalidadeICMSST;
    QLineEdit* m_txtReducaoBCICMSST;
    QLineEdit* m_txtMargemValAdicICMSST;
    QLineEdit* m_txtAliqICMSST;
    QCheckBox* m_chkProdIcmsSt;
    Aliquota m_pis;
    Aliquota m_cofins;
    Aliquota m_ipi;
    QComboBox* m_cmbListaServico;
    QLineEdit* m_txtAliquotaISSQN;
    QComboBox* m_CMBEXIGIBILIDADE;
    QPushButton* m_cmdBuscarCad;
    QPushButton* m_CmdSalvarTributacao;

    bool m_retornado = false;
    bool m_primeiraAtivacao = true;
};

// The opener the NF-e form uses: the registered dialog, loaded with the
// item's values and shown modally; what the operator decided.
RetornoTributacaoEmTela MostraTributacaoEmTela(QWidget* parent, const EntradaTributacaoEmTela& entrada);

} // namespace taxation
