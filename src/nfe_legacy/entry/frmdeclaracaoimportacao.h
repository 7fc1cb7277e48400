#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace nfe_legacy::entry {

// "Declaração de Importação": the import declarations of one item of the
// older NF-e window and their additions, edited as lists. The caller puts the
// item's tagged text in TEXTO_DI_CARREGAR, shows the dialog modally and reads
// the edited text back from it; nothing is written to the database here.
class frmDeclaracaoImportacao : public QDialog {
    Q_OBJECT
public:
    explicit frmDeclaracaoImportacao(QWidget* parent = nullptr);

    QString TEXTO_DI_CARREGAR;

    void AdicionaDeclaracaoImportacao();
    void AdicionaAdicaoDI();
    // The list's rows as the tagged text.
    QString MontaTextoDI() const;

    QLineEdit* txtDi;
    core::MascaraEdit* mskDataRegistro;
    QLineEdit* txtCodExport;
    QComboBox* cmbViaTransp;
    QLineEdit* txtValAFRMM;
    QComboBox* cmbTipoImp;
    QComboBox* cmbUFdesembaraco;
    QLineEdit* txtLocal;
    core::MascaraEdit* mskDataDesembaraco;
    QComboBox* cmbUFadiquirente;
    core::MascaraEdit* mskCnpj;
    QLineEdit* txtNumeroAdicao;
    QLineEdit* txtCodFabricante;
    QLineEdit* txtValDesconto;
    QLineEdit* txtNumeroDrawback;
    core::Grade* GRIDDI;
    core::Grade* grid;
    QPushButton* cmdIncluirDI;
    QPushButton* cmdExcluirDI;
    QPushButton* cmdIncluir;
    QPushButton* cmdExcluir;
    QPushButton* CMDSAIR;

public slots:
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void cabecalhoDeclaracoes();
    void cabecalhoAdicoes();
    void limpaDeclaracao();
    void limpaAdicao();
    void viaTranspSaiu();
    void saiu(QWidget* campo);
    void GRIDDI_DblClick(int linha);
    void grid_DblClick(int linha);
    void cmdExcluirDI_Click();
    void cmdExcluir_Click();
    bool confereDeclaracao();
    int quantasDeclaracoes() const { return quantas(GRIDDI); }
    int quantasAdicoes() const { return quantas(grid); }
    static int quantas(const core::Grade* g);

    QString m_declaracaoEmEdicao;
    QString m_adicaoEmEdicao;
    bool m_ativado = false;
};

} // namespace nfe_legacy::entry
