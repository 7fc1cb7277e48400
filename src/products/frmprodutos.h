#pragma once

#include "produto.h"
#include "produtostributacao.h"

#include "core/gravacao.h"
#include "core/registros.h"
#include "reports/engine/relatorio.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace core {
class Grade;
class MascaraEdit;
}

namespace products {

// The listing's rows: every product not deleted (todos) or those whose stock
// is not zero, ordered by name.
core::Registros ConsultaListagemProdutos(bool todos);
// The listing ActvProdutos over those rows, dated today.
reports::Relatorio RelatorioProdutos(core::Registros linhas);

// "O código N já está cadastrado em outro produto; o produto não foi gravado."
QString MensagemCodigoOcupado(const QString& codigo);

// The product register: the catalogue's products and services.
class FrmProdutos : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmProdutos(QWidget* parent = nullptr);

    void INCLUIR_PRODUTOS();
    void MOSTRA_produtos();
    void Limpa_Prod();
    // Rebuilds the CST box for the regime shown, keeping the CST when it
    // belongs to the regime's range.
    void cmbregime_Click();

    // The register's boxes as a product value, and back.
    Produto produto() const;
    void mostraProduto(const Produto& p);

    // Members the quote form and the stock entry use: the code box (set it,
    // then MOSTRA_produtos), and a new product pre-filled from a note item,
    // whose code counts as proposed when it is the free number offered.
    // Touching the form from another one loads it first, so its own start
    // (clearing, proposing a code) never undoes what the caller set.
    QLineEdit* TXTCODPRO()
    {
        garanteCarregado();
        return m_TXTCODPRO;
    }
    void preencheNovoProduto(const Produto& p);

    void btnNovo_Click();
    void btnExcluir_Click();
    void btnrelprod_Click();
    void cmdForn_Click();
    void cmdcalculacusto_Click();
    void TXTCODPRO_Enter();
    void CMBUNIDADE_LostFocus();
    void precoDeixado(int caixa);   // 0 cost, 1 margin, 2 price
    void pesquisaProduto();         // F3
    void pesquisaFornecedor(bool razao);   // F4 (trade name), F5 (legal name)
    void TXTBUSCA_Change();
    void ordemClicada(bool crescente);
    void GRIDPRODUTOS_DblClick();
    void AtualizaListaUnidades();
    void CarregaFornecedoresProduto();

    // Taxation tabs: the company row of the firm chosen, the product's
    // company rows and rule list, the category, the lists.
    void CarregaTributacaoEmpresa();
    void CarregaTributacoesProduto();
    // Checks and saves the company row of the firm chosen, in a transaction
    // of its own (the product save does the same inside its own). False
    // when a check refused it or nothing was written.
    bool cmdsalvartributacao_Click();
    void cmdnovatributacao_Click();
    void cmdVoltar_Click();
    void CarregaRegrasProduto(const QString& codigo);
    void CarregaRegrasCategoria(const QString& codigo);
    void CMBCATEGORIA_Click();
    void LocalizaCategoriaProduto();
    void CarregaEmpresas();
    void CarregaCategorias();
    void ListaNaturezasReceita();
    void SelecionaGeneroSped();
    void MontaGridTributacoes();
    void MontaGridRegras();
    void LimpaCamposIcms();
    void gridtributacao_DblClick();
    void cmdCadTribut_Click();
    void CMDCATEGORIA_Click();
    // ICMS fields: the field rules for the CST shown, and the lists.
    void ConfiguraCamposIcms();
    void CarregaListasCst();
    // NCM: completion, its Backspace and Delete handling, the check.
    void CompletaNcm();
    void ConfereNcmProduto();
    void CarregaCapitulosNcm();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void changeEvent(QEvent* ev) override;

private:
    void garanteCarregado()
    {
        if (!carregado())
            abreSemPortao();
    }
    int casas() const;
    void montaELista();
    bool teclaDoFormulario(int tecla);
    bool recusa(const QString& texto, QWidget* foco, bool erro = false, const QString& titulo = {});
    void marcaTipo(QCheckBox* marcada);
    QString proximoCodigoLivre() const;
    void propoe(const QString& codigo);
    // Taxation tabs (frmprodutostributacao.cpp).
    void montaAbasTributacao(QWidget* dadosNfe, QWidget* tributacao);
    void ligaAbasTributacao();
    bool teclaDaTributacao(QObject* obj, QKeyEvent* k);
    void focoDaTributacao(QObject* obj, bool entrou);
    QString codigoEmpresa() const;
    void regimeDaEmpresa(const QString& codEmp);
    // The company row from the boxes, for the product code given; nothing
    // (after the message) when a check refuses it.
    std::optional<TributacaoEmpresa> tributacaoDaTela(const QString& codigo);
    QList<RegraProduto> regrasDaGrade() const;
    void avisaGravacaoEmpresa(GravacaoEmpresa g);
    void mostraAbaNfe();
    void deixaCfopLista(QComboBox* caixa, bool dentro);
    void deixaValorIcms();
    void deixaValorSt();
    void deixaMotivo();
    bool teclaNumero(QObject* obj, int codigo);
    void enterIcms(QWidget* caixa, int tipoCaixa);

    QTabWidget* m_SSTab1;
    QLineEdit* m_TXTCODPRO;
    QLineEdit* m_TXTDSCPRO;
    QLineEdit* m_TXTEAN;
    core::MascaraEdit* m_mskDtCad;
    QComboBox* m_CMBUNIDADE;
    QLineEdit* m_TXTPCUSTO;
    QLineEdit* m_txtLucro;
    QLineEdit* m_TXTPVENDA;
    QPushButton* m_cmdcalculacusto;
    QComboBox* m_CMBFORNECEDORES;
    QLineEdit* m_TxtSaldo;
    QLineEdit* m_TXTESTOQUEMINIMO;
    QLineEdit* m_txtSetor;
    QLineEdit* m_txtarmario;
    QLineEdit* m_txtprateleira;
    QLineEdit* m_txtespaco;
    QLineEdit* m_TxtObs;
    QCheckBox* m_CHKUTILNOTA;
    QCheckBox* m_chkservico;
    QCheckBox* m_chkoutro;
    QPushButton* m_btnNovo;
    QPushButton* m_btnSalvar;
    QPushButton* m_btnExcluir;
    QPushButton* m_btnrelprod;
    QPushButton* m_cmdForn;
    QPushButton* m_btnExit;
    QLineEdit* m_TXTBUSCA;
    QCheckBox* m_chkcrescente;
    QCheckBox* m_chkdecrescente;
    QCheckBox* m_chkExcluido;
    core::Grade* m_GRIDPRODUTOS;
    // Second tab.
    QLineEdit* m_txtncm;
    QPushButton* m_cmdVoltar;
    // Taxation tab: the boxes the save writes.
    QLineEdit* m_MSKNCM;
    QLineEdit* m_txtcfop;
    QLineEdit* m_txtcfopfora;
    QComboBox* m_cmbregime;
    QComboBox* m_cmbcst;
    QComboBox* m_CMBTRIBICMS;
    QComboBox* m_cmbTribIPI;
    QComboBox* m_cmbtribissqn;
    QComboBox* m_CMBCATEGORIA;
    QComboBox* m_cmbOrigemMercadoria;
    QComboBox* m_cmbTribSat;
    QComboBox* m_cmbGenSped;
    QComboBox* m_CMBNATRECEITA = nullptr;
    QPushButton* m_cmdCadTribut = nullptr;
    QPushButton* m_CMDCATEGORIA = nullptr;
    QComboBox* m_cmbTipoTrib = nullptr;
    QComboBox* m_cmdtribadd = nullptr;
    QComboBox* m_cmbcstadd = nullptr;
    QPushButton* m_CMDADDTRIB = nullptr;
    core::Grade* m_GRIDTRIBICMS = nullptr;
    // "Dados para NF-e": the company row.
    QComboBox* m_cmbEmpresa = nullptr;
    QComboBox* m_CMBCFOP = nullptr;
    QComboBox* m_cmbcfopfora = nullptr;
    QComboBox* m_CMBMOTIVO = nullptr;
    QComboBox* m_cmbModalidadeICMS = nullptr;
    QComboBox* m_cmbModalidadeICMSST = nullptr;
    // The thirteen number fields, in the order of ColunasNumericasEmpresa().
    std::array<QLineEdit*, 13> m_numeros {};
    QLabel* m_Label38 = nullptr;
    core::Grade* m_gridtributacao = nullptr;
    QPushButton* m_cmdsalvartributacao = nullptr;
    QPushButton* m_cmdnovatributacao = nullptr;
    QString m_tipoLembrado;       // the rule kind of the last list refresh

    bool m_suprimeCompletamento = false;
    QString m_codigoProposto;     // the free number this form offered for a new product
    QString m_codigoCarregado;    // the product loaded, the only one a save may change
    core::LinhaCarregada m_carregada;
    // The regime and the CST as stored and as the loaded form shows them: the
    // form cannot show every stored value, and a save keeps what it did not show.
    struct RegimeECst {
        QString regime, cst;
    };
    RegimeECst m_regimeCstGravados, m_regimeCstMostrados;
};

} // namespace products
