#pragma once

#include "anexosnfe.h"
#include "itensnfe.h"
#include "rascunhonfe.h"
#include "tributosnfe.h"
#include "platform/interaction.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace core {
class Conexao;
class Grade;
class MascaraEdit;
class Registros;
}

namespace nfe::entry {

struct CodigoNotaNFe;
struct NotaGravadaNFe;

// The NF-e window "Nota Fiscal Eletrônica Versão - 4.0": the typing of a note
// (tab 0), the lists of notes being typed and the register buttons (tab 1) and
// the transmission side (tab 2). It opens on the default issuing firm with its
// next series and number; its controls are found by name.
class FrmNotaFiscalEletronica : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmNotaFiscalEletronica(QWidget* parent = nullptr);
    ~FrmNotaFiscalEletronica() override;

    // The note on the screen as one value, and back. A stored note whose
    // series, number or issuer was changed on the screen comes back as new.
    RascunhoNFe rascunho() const;
    void mostraRascunho(const RascunhoNFe& nota);
    // "SALVAR": checks, confirmation, the write in one transaction, the reset.
    void cmdConfirmar_Click();
    // The sale-type and payment-means combos hold one of their accepted texts.
    bool ValidaTipoVenda() const;
    bool ValidaFormaPagamento() const;

    // The whole screen back to an empty note.
    void LimpaNota();
    // The note's body emptied; the issuer stays.
    void LimpaCorpoNota();
    void LimpaCamposEmitente();
    void LimpaCamposDestinatario();
    void LimpaCamposCabecalho();
    void LimpaCamposCupom();
    void ConfiguraGradeVeiculos();
    // The exit of every "SAIR" button, the transmission tab's included.
    void CMDSAIR_Click();

    // Issuing firm and numbering.
    void SelecionaEmitentePadrao();
    void MOSTRA_EMI_EMPRESA(const QString& codigo);
    void ProximoNumeroNFe();
    // Refills the list of notes being typed of the issuer with this CNPJ.
    void ListaNotasEmDigitacao(const QString& cnpj);
    // The cities of the UF in cmbUF, as the list of CMBCIDADES.
    void CarregaCidadesUF();

    // The item line, the totals, the instalments, the coupons, the transport and
    // the crash copy of the note being typed: the window calls them at its
    // moments; they are completed with those parts of the note.
    virtual void LimpaLinhaItem();
    virtual void Config_Grade();
    virtual void RecalculaTributosItens();
    virtual void SomaTotaisNota(const QString& tipoRateio);
    virtual void ZeraTotaisNota();
    virtual void LimpaDuplicatasNota();
    virtual void LimpaVolumesNota();
    // A typed or stored amount as a screen amount with the NF-e decimals (the argument too).
    QString NormalizaValorNFe(QString& texto) const;
    virtual void ConfiguraGradeDuplicatas();
    virtual void ConfiguraGradeCupons();
    virtual void ConfiguraGradeVolumes();
    virtual void GravaNotaQueda();
    virtual void ApagaNotaQueda();
    virtual void RecuperaNotaQueda();
    virtual void PesquisaDestinatario(bool fornecedor);
    virtual void CarregaProdutoItem();
    virtual void PesquisaTransportadoraNFe();
    virtual void PesquisaCfopNatureza();
    virtual QString RETORNA_ULTIMO_UTILIZADO(const QString& opcao);
    // "Duplicar " of the transmission tab: copies the note marked in the list of
    // transmitted notes into a new note on the typing tab.
    virtual void DuplicaNotaTransmitida(const core::Grade& transmitidas);
    // The double click of the list of notes being typed: the note of the
    // current row opened again for editing.
    void GRIDNOTAMANUTENCAO_DblClick();
    // "EXCLUIR": the stored note on the screen deleted, then the screen emptied.
    void CMDEXCLUIR_Click();

    // Header fields: the nature's completion from stored notes and its keys,
    // and the remembered choices file (written by the save; a failure is shown
    // and the caller goes on: false).
    void AutoCompletaTexto(QLineEdit* caixa, const QString& coluna, const QString& tabela);
    bool TeclaAutoCompleta(QLineEdit* caixa, int tecla);
    bool GRAVA_OPCOES_COMBO();

    // Recipient: a customer (or a stored note's supplier) by code, a supplier
    // chosen with F7; the state registration check and the firm data lookup.
    void CarregaDestinatario(const QString& codigo, bool fornecedor);
    void CarregaFornecedorDestinatario(const QString& codigo);
    bool VerificarInscEstadual(const QString& inscricao) const;
    bool BuscarDadosPJ(const QString& uf, const QString& cnpj) const;

    // Texts made plain for the NF-e data.
    QString REPARA_DESCRICAO_PRODUTO_NFE(const QString& texto) const;
    QString REPARA_ACENTUACAO(const QString& texto) const;
    QString REPARA_ACENTUACAO2(const QString& texto) const;

    // The item grid and the item line.
    void RenumeraItens();
    // The rows from the current one on whose NCM (other than "00") is not in
    // the NCM table, one line each; "" when every NCM exists.
    QString VERIFICA_NCM_INCORRETO(core::Registros& registros, const QString& colunaNcm,
                                   const QString& colunaCodigo);
    virtual void AjustaItensCupomNFe();

    // Instalments: "GERAR DUPLICATAS" (by dates, handing over to the generation
    // by days), a parcel's date or value changed, the rows written again (false
    // when a stored note refused them), "ZERAR DUPLICATAS", the payment form.
    void btnduplc_Click();
    void GeraDuplicatasNFe(const QString& dias, const QString& quantidade);
    void GRIDDUPLICATAS_DblClick();
    bool RegravaDuplicatasNFe();
    // The parcel numbers follow the note number shown ("457/2" becomes "458/2").
    void RenumeraParcelasNFe();
    void CMDZERADUPL_Click();
    void cmbFormaPag_Click();
    // The instalment and coupon grids refilled in their orders.
    void CarregaDuplicatasNFe();
    void CarregaCuponsNFe();
    // Referenced coupons: "Adicionar", "Excluir", a coupon taken back.
    void cmdAddCupom_Click();
    void cmdExcluirCupom_Click();
    void gridcupom_DblClick();
    // Transport: the freight mode, a vehicle marked, volumes added, edited or removed.
    void CMBMODALIDADEFRETE_Click();
    void GRIDVEICULOS_DblClick();
    void cmdAddVolume_Click();
    void gridVolumes_DblClick();
    void RenumeraVolumes();
    // The item rows of griditens as values, and back in one step.
    ItensNFe ItensDaGrade() const;
    void PoeItensNaGrade(const ItensNFe& itens);
    // The item total from the unit value and the quantity (kept as typed in a
    // complementary note).
    void RecalculaTotalItem();

    // The choice of an item's tax rules among the product's rule list; false
    // (after its message) when the item cannot be added. The chosen rows come
    // back in escolhida.
    bool EscolheTributacaoIcmsProduto(const QString& produto, const QString& regimeEmitente,
                                      core::Registros& escolhida);
    // tipoImposto: "PIS" or "COFINS".
    bool EscolheTributacaoPisCofins(const QString& produto, const QString& tipoImposto,
                                    const QString& regimeEmitente, core::Registros& escolhida);
    bool EscolheTributacaoIssqnProduto(const QString& produto, core::Registros& escolhida);

    // The items frame: "ADICIONAR", the grid's double click, "EXCLUIR", the
    // moves and "APLICAR CFOP À CST".
    void cmdAdicionar_Click();
    void griditens_DblClick();
    void cmdExcluirItem_Click();
    void CMDCIMA_Click();
    void CMDBAIXO_Click();
    void CMDAPLICAATODOS_Click();
    // The register dialogs of the second tab.
    void cmdCodArmamento_Click();
    void cmdCadANP_Click();
    // The pickup and delivery places dialog; its closing rewrites the crash copy.
    void cmdEnderecos_Click();
    // The referenced documents and producer notes of the first tab; the crash
    // copy is written when they close.
    void cmdConhecimentoReferenciado_Click();
    void cmdReferenciaProdutor_Click();

    // The item being edited in the item line.
    bool ITEM_EM_EDICAO = false;
    int LINHA_ITEM_EDITADO = 0;
    // Caption -> cell of the edited row's taxes; empty when no item is edited.
    QMap<QString, QString> TRIBUTOS_ITEM_EDITADO;
    bool REVISAR_TRIBUTOS_ITEM = false;
    bool ULT_APLICA_ICMS_ST = false;

    // Form state read by the item taxes and the totals.
    bool IPI_FORA_BC_ICMS() const { return m_ipiForaBcIcms; }
    QString ARREDONDA_TOTAL_NFE() const { return m_arredondaTotal; }
    bool RATEAR_SEGURO = false;
    bool RATEAR_FRETE = false;
    bool RATEAR_DESCONTO = false;
    bool RATEAR_DESPESAS = false;
    // The weapon serial of the item taken back into the item line.
    QString SERIE_ARMA_ITEM;

    // True once the load has finished and the window is on screen: before that
    // the crash copy is neither written nor dropped.
    bool visivelParaQueda() const;

    // The issuer shown (empty CNPJ: no issuer).
    QString cnpjEmitente() const;
    QString nomeEmitente() const;

protected:
    void carrega() override;
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void monta();
    QWidget* montaAbaDigitacao();
    QWidget* montaAbaManutencao();
    void ligaCampos();
    bool trataTecla(int tecla);
    void abaExternaMudou(int aba);
    void abaInternaMudou(int aba);
    void cmdNovaNota_Click();
    void saiuDoCampo(QWidget* campo);
    void serieSaiu();
    void numeroSaiu();
    void numeroMudou();
    void habilitaQuadrosDaNota();
    void abreCadastro(const QString& formulario, const QString& titulo);
    void teclaF1();
    void destinatarioTransmissao(bool fornecedor);
    // Header fields and the recipient.
    void ligaCabecalho();
    void ligaReferencias();
    bool filtraCabecalho(QObject* objeto, QEvent* evento);
    void cabecalhoSaiu(QWidget* campo);
    void chkCredito_Click(bool marcado);
    void chkDevolucao_Click(bool marcado);
    void limitaInfoAdicional(int posicao, int removidos, int adicionados);
    void carregaDestinatario(const QString& codigo, bool fornecedor, bool escolhidoComF7);
    // The item line's fields.
    void ligaItens();
    bool filtraItens(QObject* objeto, QEvent* evento);
    void cfopItemSaiu();
    // The totals frame's fields.
    void ligaTotais();
    bool filtraTotais(QObject* objeto, QEvent* evento);
    void cargaSaiu(QLineEdit* campo, const QString& tipo);
    TotaisNota totaisDaTela() const;
    void poeTotaisNaTela(const TotaisNota& totais);
    // Adding, editing and moving items.
    void adicionaItem();
    void editaLinhaItem(int linha);
    void renumeraItemDigitado(int linha);
    void moveLinhaItem(int deslocamento);
    // The direction, foreign-trade and UF checks of an item's CFOP, with their messages.
    bool confereCfopItem(const QString& cfop, bool mesmoEstado);
    bool destinatarioNoEstado() const;
    QString regimeDoEmitente() const;
    core::Registros consultaIcmsProduto(const QString& produto, const QString& regime, const QString* nome);

    // A stored note read back (for editing or as a copy) and the delete.
    void ligaCarga();
    bool filtraCarga(QObject* objeto, QEvent* evento);
    void esvaziaParaCarga();
    bool carregaNotaGravada(const CodigoNotaNFe& codigo, bool copia);
    void mostraTransporte(const NotaGravadaNFe& nota, bool comVeiculos);
    // Instalments, coupons and transport.
    void ligaTransporte();
    bool filtraTransporte(QObject* objeto, QEvent* evento);
    void saiuDoVolume(QLineEdit* campo);
    bool perguntaAtencao(const QString& texto, platform::Button padrao, const QString& titulo = {});
    void recusaAtencao(const QString& texto);
    QString pedeTexto(const QString& prompt, const QString& titulo, const QString& proposta, bool* cancelado = nullptr);
    // The screen holds the stored note it was loaded from (same series, number and issuer).
    bool notaGravadaNaTela() const;
    // Series and number padded to 3 and 9 digits.
    QString codigoNotaAnexos() const;
    // Runs a write on the stored note after locking its header; false (after
    // its message) when the note was transmitted or changed elsewhere.
    bool escreveNaNotaGravada(const std::function<void(core::Conexao&)>& escreve);
    QVector<DuplicataNFe> duplicatasDaGrade() const;
    QString somaValoresDuplicatas() const;
    bool apagaDuplicatasDaNota();
    bool gravaParcela(const DuplicataNFe& parcela);
    bool totalDuplicatasBate();

    void GravaRegistroNFe(const RascunhoNFe& nota);
    void atualizaListasNotas();
    void poeCombo(QComboBox* caixa, const QString& texto);

    bool m_carregada = false;
    // The stored note the screen holds (none: a new note).
    IdentidadeNFe m_identidade;
    // A new note's coupons, written by the save (a stored note's are in CUPOM_NFE).
    QVector<CupomNFe> m_cuponsNovos;
    // The issuer's certificate serial, kept for the settings the save writes.
    QString m_serieCertificado;
    bool m_ipiForaBcIcms = false;
    QString m_arredondaTotal = QStringLiteral("S");
    QSet<QWidget*> m_camposQueda;   // leaving them rewrites the crash copy
    bool SUPRIME_AUTOCOMPLETA = false;   // the next change of the nature is not completed
    bool m_limitandoInfo = false;

    QTabWidget* SSTab2 = nullptr;
    QTabWidget* SSTabNFe = nullptr;
    QLabel* lblEmitenteNome = nullptr;
    QLabel* lblEmitenteCNPJ = nullptr;
    QLabel* lblEmitenteIE = nullptr;

    // Note data.
    QGroupBox* frameDadosNota = nullptr;
    QLineEdit* txtSerie = nullptr;
    QLineEdit* txtNumeroNFe = nullptr;
    core::MascaraEdit* mskDtEmissao = nullptr;
    QLineEdit* txtNaturezaOperacao = nullptr;
    QComboBox* cmbTipoDucumento = nullptr;
    core::MascaraEdit* mskSaidaEntrada = nullptr;
    core::MascaraEdit* MSKHORASAIDAENTRADA = nullptr;
    QComboBox* cmbFormaPag = nullptr;
    QComboBox* cmbFormaEmiss = nullptr;
    QComboBox* cmbFinalidadeEmiss = nullptr;
    QComboBox* cmbUF = nullptr;
    QComboBox* CMBCIDADES = nullptr;
    QCheckBox* chkDevolucao = nullptr;
    QComboBox* cmbTipoVenda = nullptr;
    QComboBox* cmbTipoConsumidor = nullptr;
    QComboBox* CMBMODALIDADEFRETE = nullptr;
    QCheckBox* chkCredito = nullptr;
    QLineEdit* txtPedidoNfe = nullptr;
    QCheckBox* chkZerarTributos = nullptr;
    QGroupBox* frameDadosAdd = nullptr;
    QPlainTextEdit* TXTINFOADICIONAL = nullptr;
    QGroupBox* Frame3 = nullptr;
    QPushButton* cmdNovaNota = nullptr;
    QPushButton* cmdConfirmar = nullptr;
    QPushButton* CMDEXCLUIR = nullptr;
    QPushButton* CMDSAIR1 = nullptr;
    QGroupBox* Frame10 = nullptr;
    QLabel* LBLTOTALNOTA = nullptr;

    // Recipient.
    QGroupBox* frmDadosCli = nullptr;
    QLabel* LBLCLICOD = nullptr;
    QLabel* lblTipoDocumento = nullptr;
    QLabel* lblNumeroDucumento = nullptr;
    QLabel* LBLREGIME = nullptr;
    QLabel* lblRazaoNome = nullptr;
    QLabel* lblEndereco = nullptr;
    QLabel* lblNumero = nullptr;
    QLabel* lblBairro = nullptr;
    QLabel* lblUF = nullptr;
    QLabel* lblMunicipio = nullptr;
    QPushButton* cmdEnderecos = nullptr;
    QPushButton* cmdConhecimentoReferenciado = nullptr;
    QPushButton* cmdReferenciaProdutor = nullptr;

    // Items.
    QGroupBox* frameProdutos = nullptr;
    QLineEdit* TXTPRODCOD = nullptr;
    QLineEdit* TXTPRODDESCRICAO = nullptr;
    QLineEdit* TXTPRODVALUNI = nullptr;
    QLineEdit* TXTPRODQTD = nullptr;
    QLineEdit* lblProdValTot = nullptr;
    QLineEdit* TXTNCMPROD = nullptr;
    QLineEdit* CMBPRODCFOP = nullptr;
    QCheckBox* chkNaoCompoe = nullptr;
    QCheckBox* chkZeraTribItem = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdExcluirItem = nullptr;
    QPushButton* CMDAPLICAATODOS = nullptr;
    QPushButton* CMDCIMA = nullptr;
    QPushButton* CMDBAIXO = nullptr;
    core::Grade* griditens = nullptr;

    // Transport and volumes.
    QGroupBox* frmVolumes = nullptr;
    QLabel* lblRazaoTransp = nullptr;
    core::Grade* GRIDVEICULOS = nullptr;
    QLineEdit* txtQtd = nullptr;
    QLineEdit* txtEspecie = nullptr;
    QLineEdit* txtMarca = nullptr;
    QLineEdit* txtNumero = nullptr;
    QLineEdit* txtPesoBruto = nullptr;
    QLineEdit* txtPesoLiquido = nullptr;
    QPushButton* cmdAddVolume = nullptr;
    core::Grade* gridVolumes = nullptr;

    // Totals and instalments.
    QGroupBox* frameValores = nullptr;
    QLineEdit* TXTTOTALPRODUTOS = nullptr;
    QLineEdit* txtTotServicos = nullptr;
    QLineEdit* TXTVALORSEGURO = nullptr;
    QLineEdit* TXTVALORFRETE = nullptr;
    QLineEdit* txtValDesconto = nullptr;
    QLineEdit* TXTOUTRASDESPESAS = nullptr;
    QLineEdit* TXTBASECALCULOICMS = nullptr;
    QLineEdit* TXTVALORICMS = nullptr;
    QLineEdit* TXTBASECALCULOICMSST = nullptr;
    QLineEdit* TXTVALORICMSST = nullptr;
    QLineEdit* TXTTOTALIPI = nullptr;
    QLineEdit* TXTTOTPIS = nullptr;
    QLineEdit* TXTTOTCOFINS = nullptr;
    QLineEdit* TXTISSQN = nullptr;
    QLabel* lblTotTributos = nullptr;
    QGroupBox* FrameDuplicatas = nullptr;
    core::Grade* GRIDDUPLICATAS = nullptr;
    QLineEdit* txttotduplic = nullptr;
    QPushButton* btnduplc = nullptr;
    QPushButton* CMDZERADUPL = nullptr;

    // Coupons.
    QGroupBox* FRMCUPOM = nullptr;
    QComboBox* cmbmodelocupom = nullptr;
    QLineEdit* txtnumeroecf = nullptr;
    QLineEdit* txtnumerocupom = nullptr;
    QPushButton* cmdAddCupom = nullptr;
    QPushButton* cmdExcluirCupom = nullptr;
    core::Grade* gridcupom = nullptr;

    // Maintenance tab.
    core::Grade* GRIDNOTAMANUTENCAO = nullptr;
    core::Grade* gridexportados = nullptr;
    QPushButton* cmdEmpresas = nullptr;
    QPushButton* cmdClientes = nullptr;
    QPushButton* cmdFornecedor = nullptr;
    QPushButton* cmdProdutos = nullptr;
    QPushButton* cmdcadtransp = nullptr;
    QPushButton* cmdCodArmamento = nullptr;
    QPushButton* cmdCadANP = nullptr;
    QGroupBox* frameOutros = nullptr;
    QPushButton* CMDSAIR = nullptr;
    QPushButton* cmdImportExport = nullptr;
    QPushButton* cmdGerarnota = nullptr;
    QWidget* abaTransmissao = nullptr;
};

} // namespace nfe::entry
