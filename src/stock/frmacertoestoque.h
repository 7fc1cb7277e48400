#pragma once

#include "acertoestoque.h"
#include "historico.h"

#include "shell/formularioprotegido.h"
#include "widgets/campos.h"

#include <QHash>
#include <QSet>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace core {
class Grade;
class MascaraEdit;
}

namespace stock {

enum class AgrupamentoMotivo;

// The window "Acerto de Estoque": stock operations typed item by item (tab 0),
// the history of saved operations (tab 1) and the supplier NF-e XML import
// (tab 2, through the import side). Its controls are found by name.
class FrmAcertoEstoque : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmAcertoEstoque(QWidget* parent = nullptr);
    ~FrmAcertoEstoque() override;

    // Window state.
    bool CONFERENCIA_NOTA = false;
    bool ALTERACAO = false;
    bool SENHA_CONFERENCIA = false;
    bool DESATIVA_CAMPO = false;
    QString cod_alteracao;
    bool naosenha = false;
    QString CFOPENTSELEC;
    QString CFOPSAISELEC;
    QString aliquotaselecionada;
    // Set by the import tab's "Salvar e sair": the closing asks nothing and
    // keeps both crash copies.
    bool SairMantendoCopias = false;

    // The item line's remembered values (texts, full precision).
    std::array<QString, QtdExtras> ExtrasLembrados;
    QString ValorLoteCalculado;
    QString VinculoLinhaEditada;
    QString CstLinhaEditada, CfopOrigLinhaEditada, CfopEntLinhaEditada, CfopSaiLinhaEditada;
    // The accepted header: note number, supplier code and emission date that
    // the items in the grid carry.
    QString NotaDigitada, FornecedorDigitado, EmissaoDigitada;
    bool IgnoraCliqueCombo = false;
    // The product code in txtCod came from a scale label; cleared by ADICIONAR.
    bool CODIGO_DE_BALANCA = false;
    // REQ_DATA of the operation loaded for alteration, saved with it again.
    QString DataLancamentoOriginal;
    // The row count the batch-total timer summed last.
    int LINHAS_SOMADAS = 2;

    // Buttons and events of the window.
    void btnnovo_Click();
    void cmdLimpar_Click();
    void cmdaltera_Click();
    void btnsair_Click();
    void SSTab1_Click();
    // The cancel question while ALTERACAO is set: true to go on (nothing was
    // asked, or Yes, after which the alteration is cancelled).
    bool CancelaAlteracao();

    // Locking, clearing and enabling of the entry fields.
    void HabilitaCamposAcerto();
    void DesabilitaCamposAcerto();
    void AjustaCamposOperacao();
    void LimpaAcerto();
    void MontaGridAcerto();

    // Routines the item line and the save call.
    bool VerificaLimiteTotais();
    void NomeFornecedor();
    void RecalculaMargemItem();
    void TotalizaPelosItens(QLineEdit* total, const QString& coluna);
    void ZeraValorNosItens(const QString& colunaLote, const QString& colunaValor, bool subtrai);
    void ZeraValoresLoteItem();
    void CarregaMotivosPerda();
    void CarregaUnidades(QComboBox* caixa);
    static bool TeclaTabPressionada();
    void AtualizaValorLote();
    void SomaImpostosItens();
    // Leaving the batch value: a typed value other than ValorLoteCalculado
    // starts it again from that value, every extra to be folded in in full;
    // the products value follows it (or is asked about).
    void txtTotal_LostFocus();

    // The item line: the product loaded, the unit cost and the weighted cost,
    // packages.
    void CarregaProdutoAcerto();
    void CalculaCustoItem();
    void CarregaPacoteProduto(const QString& produto, const QString& pacote, const QString& fornecedor);
    void CalculaQtdPacotes(const QString& valorLote, const QString& pacotes, const QString& porPacote,
                           const QString& valorLote2);
    void OptUnid_Click();
    void OptEmb_Click();
    void chkNaoAltera_Click();
    void chkalteraqtd_Click();
    void btnMargem_Click();
    void cmdCalcQtde_Click();
    // The click of the entry CST: the rate and exit-CST lists from the CST rules.
    void txtcst_Click();
    // A rate or an exit CST chosen: the other list narrowed by the CST rules.
    void CMBALIQUOTANOVA_Click();
    void CMBCSTSAIDA_Click();
    // Enter in the product code: an empty code refused; a scale label decoded
    // into product and quantity (the focus to ADICIONAR); any other code loaded
    // (the focus to the entry CST).
    void txtCod_Enter();
    // The product of txtCod loaded; the link of a line taken back kept only
    // with its own product.
    void CarregaCodigoComVinculo();

    // "SALVAR": the checks in order, the questions, then the save in one
    // transaction and the form reset.
    void btnsalvar_Click();

    // "ADICIONAR": the item line checked, completed and added to the grid.
    void btnAdicionar_Click();
    // A double click or Enter in the entry grid: the current line's rate or
    // CFOPs confirmed, or the line taken back into the item line.
    void grid_DblClick();
    QString PACOTE_CODIGO, PACOTE_QTD, QTD_CALCULADA, CUSTO_CALCULADO;

    // Taxes and charges: a money box normalised ("." read as ","; 2 decimals,
    // or "0,00" and false), the two lists of the item line, the item size check.
    bool ValidaValorCampo(QLineEdit* caixa);
    void CarregaCstRegras();
    void CarregaCfopConversao();
    bool VerificaLimiteValoresItem();

    // The entry grid's cells by caption (any letter case). A line is built
    // cell by cell in column order from the captions given (the others
    // empty, tab characters removed) and inserted above the empty last row.
    QString Celula(int linha, const QString& titulo) const;
    void PoeCelula(int linha, const QString& titulo, const QString& texto);
    // (linha: the row it goes in as; 0: above the empty last row.)
    void AdicionaLinhaAcerto(const QHash<QString, QString>& celulas, int linha = 0);

    // The crash copy of the entry tab: written after each change the Parts
    // name, restored while the window loads.
    void GravaAcertoTemp();
    void RecuperaAcertoTemp();

    // A note value spread over the "+" lines by their quantities into a share
    // column, the target column losing each line's old share and taking the new
    // one (the other way round when soma is false); then the crash copy.
    void RateiaValorItens(const core::Decimal& valor, const QString& colunaPeso, const QString& colunaAlvo,
                          const QString& colunaParte, bool soma);
    // The note's bonus: every "+" line takes its earlier bonus back, then the
    // lines given (entry grid rows, in that order) share the value by their
    // quantities, each lowering its unit cost by its share per unit.
    void RateiaBonificacao(const core::Decimal& valor, const QList<int>& linhas);
    // A note total compared with its items' share column (the quantity and
    // total columns "Qtde" and "Total Geral"): true when equal to 4 decimals;
    // otherwise the operator is offered to spread, total or zero it, and false.
    bool VerificaRateioTotal(QLineEdit* nota, const QString& colunaItem, const QString& colunaQtd,
                             const QString& colunaTotal, const QString& palavra, bool soma);
    // The same for the note's bonus against "Bonific. $".
    bool VerificaRateioBonificacao();
    // The five note totals checked in order, each whatever the one before gave.
    void cmdRatear_Click();
    // The bonus check; nothing while the grid holds no item.
    void cmdverificabonificacao_Click();
    // The bonus total from the "+" lines.
    void SomaBonificacaoItens();
    // The products total and the note total from the grid.
    void SomaTotalLotes();
    // The grid watcher's work: the sums made again when the row count changed.
    void Timer1_Timer();
    // The note total written; a change refreshes the remaining value.
    void DefineTotalNota(const QString& texto);
    // The note total of lblTotal and the header's charges, to the cent.
    QString TotalNotaCalculado() const;
    // The box the note's word names: "frete", "seguro", "desconto", "despesas", "IPI".
    QLineEdit* caixaTotalNota(const QString& palavra) const;

    // The parcels grid, a parcel added by hand (Insert), the generation by
    // payment form ("Gerar Parcelas") and the edit of a parcel (double click).
    void MontaGridDuplicatas();
    void cmdRedefinirParc_Click();
    void geraDuplicata();
    void gridDuplicata_DblClick();
    QString CelulaParcela(int linha, const QString& titulo) const;
    // The note's payables (CONTAS) that the last generation replaced: the save
    // deletes them in its own transaction; nothing is deleted before.
    bool ParcelasSubstituidas = false;
    QString NotaParcelasSubstituidas, FornecedorParcelasSubstituidas;

    // Leaving the supplier, the note number and the issue date: the header
    // against the lines, and each box's own check.
    enum class CampoCabecalho { Fornecedor, Nota, Emissao };
    void ConsistenciaCabecalho(CampoCabecalho campo);
    void txtForn_LostFocus();
    void txtNota_LostFocus();
    void mskdtemiss_LostFocus();

    // Load step 8: the history filters, grids and the silent search.
    virtual void PreparaHistorico();

    // The history tab: its two lists, the status colours of pending mode, the
    // filters and their rules, the search, the row click, the payables of a
    // note, the buttons and the reversal.
    bool PesquisaSilenciosa = false;
    int LinhaAnteriorHistorico = 0;
    int LinhaAtualHistorico = 0;
    void MontaGridRequisicoes();
    void MontaGridItensOperacao();
    void PintaGridRequisicoes();
    void LimpaFiltrosPesquisa();
    void AjustaFiltrosOperacao();
    // The filters as the tab holds them (the reports use them too).
    FiltrosHistorico FiltrosDaTela() const;
    // Leaving a loaded alteration or conference before a search or a row
    // click: true to go on.
    bool SaiDaAlteracaoHistorico();
    void cmdPesquisar_Click();
    void gridoperacoes_Click(int linha, int coluna);
    void gridoperacoes_DblClick();
    void cmdLimpa_Click();
    void CMDLIMPA2_Click();
    void cmdultimos_Click();
    void cmdestorna_Click();
    // "Alterar": the selected operation loaded back for its alteration or,
    // in pending mode, its conference.
    void cmdeditar_Click();
    // The reports of the history tab.
    void CmdRelDet_Click();
    void cmdRelRes_Click();
    void CMDRELATORIO_Click();
    void cmdrelsimples_Click();
    void cmdRelProducaoPerda_Click();
    // A note chosen in cmbNFE (or written into it) put on the entry tab.
    void CarregaNotaImportada();
    // "Visulisar NFE Web": the consultation page of the selected key.
    void Command1_Click();
    // Load step 10: the CST-rule and CFOP-conversion lists of the item line.
    virtual void CarregaListasTributacao();

    // The key preview: every key pressed in the window, before the control
    // that has the focus; the key code set to 0 when the window consumed it.
    // True when the window acted on the key.
    bool Form_KeyDown(int& tecla);

    // The controls other parts of the program reach.
    core::Grade* grid = nullptr;
    core::Grade* GridImportaItens = nullptr;
    QLabel* lblEmitenteNome = nullptr;
    QLabel* lblEmitenteCnpj = nullptr;
    QComboBox* cmbNFE = nullptr;
    QTabWidget* SSTab1 = nullptr;
    // The access key of the operation last clicked in the history list.
    QLineEdit* Text3 = nullptr;

protected:
    void carrega() override;
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    enum class Foco { Seleciona, SelecionaSePuder, Cores, CoresSeleciona, SemPontos };

    QWidget* montaAbaEntrada();
    QWidget* montaAbaHistorico();
    void ligaCampos();
    void foco(QWidget* campo, Foco comportamento);
    QList<QWidget*> camposTravaveis() const;
    void desmarcaOperacao();
    QLineEdit* caixa(const char* nome);
    void entrouNoCampo(QWidget* campo);
    void saiuDoCampo(QWidget* campo);
    bool teclaNoCampo(QWidget* campo, QKeyEvent* tecla);
    void enterEmFornecedor();
    void enterEmEmissao();
    void pintaSemFoco(QWidget* campo);
    void regraData(core::MascaraEdit* caixa);
    void focaSePuder(QWidget* campo);
    void btnAdicionar_LostFocus();
    bool teclaNosTotais(QWidget* campo, QKeyEvent* tecla);
    bool saiuDosTotais(QWidget* campo);
    void ligaTotais();
    bool teclaNasParcelas(QWidget* campo, QKeyEvent* tecla);
    void insereParcela();
    void adicionaParcela(const QStringList& celulas);
    bool saiuDoCabecalho(QWidget* campo);
    void verificaNotaUsada();
    // The accepted header: note number, emission date and supplier code.
    bool teclaNoItem(QWidget* campo, QKeyEvent* tecla);
    bool saiuDoItem(QWidget* campo);
    void ligaItem();
    void txtCusto_LostFocus();
    void txtQtd_LostFocus();
    void txtLucro_Enter();
    void lblncm_LostFocus();
    void pintaOpcao(QWidget* opcao);
    bool teclaNosImpostos(QWidget* campo, QKeyEvent* tecla);
    bool teclaMonetariaRecusadaImposto(QWidget* campo, int codigo);
    bool saiuDosImpostos(QWidget* campo);
    void saiuDoValor(QLineEdit* aliquota, QLineEdit* base, QLineEdit* valor);
    void saiuDoCst();
    bool validaOuAvisa(QLineEdit* caixa);
    void cadeiaRecalculo();
    core::Decimal deducaoIcmsSt();
    void regraIcmsSt(const core::Decimal& deducao);
    void conciliaIcmsSt(const core::Decimal& deducao);
    bool verificaItem(QString& operacao);
    void conversaoCfop(QHash<QString, QString>& celulas);
    bool abreSeletorCfop(const QList<RegraCfop>& regras, bool inverso);
    bool confirmaAliquota(int linha);
    bool escolheCfop(int linha);
    void rateiaProducao(const QString& vinculo, const core::Decimal& custo);
    void limpaLinhaAdicionada();
    void reconstroiRegrasCst();
    void escolheOperacao(QRadioButton* opcao);
    void devolveLinha(int linha);
    void ligaHistorico();
    bool saiuDoHistorico(QWidget* campo);
    bool teclaNoHistorico(QWidget* campo, QKeyEvent* tecla);
    void marcaSomenteCompra(QCheckBox* marcada);
    void habilitaAcoesHistorico(bool habilitadas);
    void ligaRelatorios();
    void RelatorioMotivo(AgrupamentoMotivo agrupamento);
    void teclaEsc();
    bool teclaEntrada(int& tecla);
    bool teclaHistorico(int& tecla);
    void teclaCadastroProdutos();

    // Tab 0: header.
    QLineEdit *txtNota, *txtForn, *TXTCHAVE, *txtNatOPer, *TxtObs, *txtTotalPredef;
    core::MascaraEdit *mskdtemiss, *MSKDATAVALIDADE;
    QLabel *lblForn, *lblTotal, *lblTotNota, *lblVlRestante;
    QCheckBox *chkverificacst;
    QCheckBox *chkNaoAltera, *chkalteraqtd, *chkdespesainterna, *chkBonificacao, *CHKPRODUCAO, *chkPerda,
        *chkitembonif;
    QComboBox *CMBMOTIVO, *cmbFormaPag;
    QGroupBox *Frame1, *Frame5, *FraPacote, *framecor;
    QLabel *lblcoresp, *lblcoraut, *lblcorrej;
    QRadioButton *optSoma, *optSubtrair, *optSubstituir, *OptUnid, *OptEmb;
    QButtonGroup *grupoOperacao, *grupoPacote;
    // Tab 0: item line.
    QLineEdit *txtCod, *txtNumLote, *lblncm, *txtQtd, *txtTotal, *TXTTOTALPRODUTOS, *txtCusto, *txtLucro, *txtVenda,
        *txtValBonificacao, *TXTTOTBONIFIC, *TxtCodPct, *TxtPct, *txtQtdPct;
    QLineEdit *txtAliqICMS, *txtBCICMS, *TxtVIcms, *txtredbcicmsst, *txtAliqICMSST, *txtBCICMSST, *txtIcmsProd,
        *txtIpiProd, *TxtAliqPis, *TxtBcPis, *TxtPis, *TxtAliqCofins, *TxtBCCofins, *TxtCofins, *txtFreteProd,
        *txtSeguroProd, *txtDescontoProd, *txtDespesasProd;
    QLineEdit *TxtTBcICMS, *TxtTotICMS, *TxtTBcIcmsST, *txtIcms, *TxtTPis, *TxtTCofins, *txtFrete, *txtSeguro,
        *txtDesconto, *txtDespesas, *txtIpi;
    QComboBox *CMBUNIDADE, *txtcst, *CMBCSTSAIDA, *CMBALIQUOTANOVA, *CMBCFOP;
    QLabel *lblDsc, *lblEst, *lblCustoAtual, *lblMargAnterior, *lblcustocalc;
    QPushButton *btnnovo, *cmdLimpar, *cmdaltera, *btnsair, *btnsalvar, *btnAdicionar, *btnMargem, *cmdCalcQtde,
        *cmdRedefinirParc, *cmdRatear, *cmdverificabonificacao;
    core::Grade* gridDuplicata;
    // Tab 1.
    QRadioButton *optSAIDA, *optENTRADA, *optALTERACAO, *optTodos;
    QLineEdit *Text2, *txtprod, *txtoper, *Text1;
    QLabel *Label19, *lblprod, *lbloper, *lblnumeronota;
    core::MascaraEdit *mskDtEmissao, *mskdtemissao1, *mskdtvalidade, *mskdtvalidade1, *mskdatainicial, *mskDataFinal,
        *mskdatpag, *mskdatpag2;
    QComboBox* cmbmotivo2;
    QCheckBox *chkCompra, *CHKDESPINTPESQ, *chkBonif, *chkProducaoRel, *chkRelPerda, *chkitbonif;
    QPushButton *cmdPesquisar, *cmdLimpa, *CMDLIMPA2, *cmdultimos, *cmdeditar, *cmdestorna, *cmdRelSimples,
        *cmdRelProducao, *cmdRelResumido, *cmdRelDetalhado, *cmdRelEspelho, *CMDSAIR;
    core::Grade *gridoperacoes, *gridlista;
    QPushButton* Command1;
    QTimer* Timer1;

    QSet<QWidget*> m_familiaImpostos;
    QHash<QWidget*, Foco> m_foco;
    QSet<QWidget*> m_comCores;
    bool m_carregando = false;
    core::PreviaDeTeclas m_previa;
};

} // namespace stock
