#pragma once

#include "orcamento.h"

#include "shell/formularioprotegido.h"

#include <QList>
#include <QPointer>
#include <QSet>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class EditMonetario;
class Grade;
class MascaraEdit;
}

namespace sales {

// The quote form: one customer, product items priced at the firm's level and
// at the customer's, freight, installation and maintenance values, and the
// total to the customer.
class frmOrcamento : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmOrcamento(QWidget* parent = nullptr);
    ~frmOrcamento() override;

    // Public operations of the form.
    void MOSTRA_clientes();
    void MOSTRA_produtos();
    void Config_Grade();
    void Config_GradeParcelas();
    void SomaTotalEmpresa();
    void SomaTotalCliente();
    void MostraOrc();
    // The quote list's way in: the number into txtPed, then MostraOrc.
    void abreOrcamento(const QString& numero);
    void Limpaorcamento();
    void MostraParcelas();
    void ConfereParcelas();
    // The items of the grid, from the top.
    QList<ItemOrcamento> itensDaGrade() const;
    // The installments the save writes: the rows from the top, as many as the
    // count box says (all of them when it is empty), none when the first has
    // no label.
    QList<Parcela> parcelasDaGrade() const;

    // The number of the quote loaded from the database ("" for a new quote):
    // only such a quote has its stored items rewritten by the item "Excluir".
    const QString& numeroCarregado() const { return m_numeroCarregado; }

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void monta();
    void liga();
    // Enables a control unless the operator's rights disabled it.
    void habilita(QWidget* controle, bool ligado);
    bool trataTecla(QWidget* w, QKeyEvent* k);
    bool trataEnter(QWidget* w);
    void saiDoCampo(QWidget* w);

    void teclaF2();
    void teclaF3();
    void teclaF4();
    void teclaF5();
    void teclaF6();

    void txtCodCliente_Enter();
    void txtCidade_Enter();
    void mskData_Enter();
    void mskdtvenc_Enter();
    void txtProd_Enter();
    void TXTPORCENTAGEM_Enter();
    void txtQtd_Enter();
    void txtQtd_LostFocus();
    bool CMBESTOQUE_KeyPress(bool enter);
    void TXTFRETE_Enter();
    void txtValorImp_Enter();
    void txtValorManut_Enter();
    void saiNumero(QLineEdit* caixa);
    void limpaLinhaDeEntrada();
    void CarregaFornecedores();
    void GrdCD_DblClick();
    void BTNEXCLUISELEC_Click();
    void cmdNovo_Click();
    void cmdSalvar_Click();
    void cmdExcluir_Click();
    // "Concluir": with "Nota Eletronica " chosen, the stored quote handed to a new invoice.
    void cmdconcluir_Click();
    void txtPed_Enter();
    void GeraParcelas();
    void GRIDPARCELA_DblClick();
    void BTNALTERAR_Click();
    void cmblimpa_Click();
    void escondeAlteracao();
    // Whether the number shown is the quote loaded from the database.
    bool orcamentoCarregado() const;

    QLineEdit* txtPed;
    QComboBox* cmbStatus;
    QGroupBox* fraDadosChamada;
    QGroupBox* Frame12;
    QRadioButton* optEletronica;
    QRadioButton* optNada;
    QLineEdit* txtCodCliente;
    QLineEdit* txtNomeCli;
    core::MascaraEdit* mskData;
    QLineEdit* txtFone;
    QLineEdit* txtCidade;
    QGroupBox* FRAPRODUTOS;
    QLineEdit* txtProd;
    QLineEdit* TXTPRODUTONOME;
    QComboBox* CMBFORNECEDORES;
    QLineEdit* txtval;
    QLineEdit* TXTPORCENTAGEM;
    QLineEdit* TXTVALORVENDA;
    QLineEdit* txtQtd;
    QLineEdit* TXTTOTATOVIN;
    QLineEdit* TXTTOTALCLIENTE;
    QComboBox* CMBESTOQUE;
    QPushButton* BTNEXCLUISELEC;
    core::Grade* GrdCD;
    core::EditMonetario* msktotal;
    QLineEdit* TXTTOTALCLIENTEPAGAR;
    QLineEdit* TXTFRETE;
    QLineEdit* txtValorImp;
    QLineEdit* txtValorManut;
    QLineEdit* txtCond;
    core::MascaraEdit* mskdtvenc;
    QGroupBox* FRAMECONDICAO;
    QLineEdit* MSKVALORTOTALCLIENTE;
    QLineEdit* TXTPARCELAS;
    core::Grade* GRIDPARCELA;
    QLabel* lblAlterarParcela;
    QLineEdit* TXTALTERARPARCELA;
    core::MascaraEdit* MSKALTERADATA;
    QLineEdit* TXTALTERAVALOR;
    QLineEdit* TXTALTERARDOC;
    QPushButton* BTNALTERAR;
    QPushButton* cmblimpa;
    QGroupBox* FRAMECOMANDOS;
    QPushButton* cmdNovo;
    QPushButton* cmdSalvar;
    QPushButton* cmdExcluir;
    QPushButton* cmdVisualiza;
    QPushButton* cmdconcluir;
    QPushButton* cmdFechar;
    QList<QWidget*> m_grupoAlteracao;

    // The protected buttons the operator's rights disabled.
    QSet<QWidget*> m_negados;
    // The freight included in the firm total since it was last summed: a new
    // Enter in the freight box replaces it instead of adding it again.
    core::Decimal m_freteNoTotal;
    QString m_numeroCarregado;
    core::LinhaCarregada m_carregada;   // its row as loaded, for the edit's check
    bool m_tratando = false;   // a handler is showing a message: no focus-out handling meanwhile
};

} // namespace sales
