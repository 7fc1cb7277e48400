#pragma once

#include "nfe/entry/anexosnfe.h"
#include "nfe/entry/rascunhonfe.h"
#include "products/produtostributacao.h"
#include "shell/formularioprotegido.h"
#include "taxforms/frmconferetributacao.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace core {
class Conexao;
class Grade;
class MascaraEdit;
}

namespace nfe_legacy::entry {

struct ItemOrigemNotaFisc;

// The older NF-e window "NOTA FISCAL ELETRONICA": the typing of a note (tab
// 0), the notes being typed and the register buttons (tab 1) and the
// transmission side (tab 2). No menu opens it: other forms hand a note to it
// (AbreNotaFiscPorOutroFormulario). Its controls are found by name.
class FrmNotaFisc : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmNotaFisc(QWidget* parent = nullptr);
    ~FrmNotaFisc() override;

    // The whole note emptied; the same without the issuer labels.
    void LimpaNota();
    void LimpaCorpoNota();
    void LimpaCabecalhoNota();
    void LimpaValoresNota();
    void LimpaEmitente();
    void LimpaDestinatario();

    // Issuer and numbering.
    void MOSTRA_EMI_EMPRESA(const QString& codigo);
    void SelecionaEmitentePadrao();
    void ProximoNumeroNFe();
    // The series and number of a note to a supplier, set while one of them is empty.
    void NumeracaoDoFornecedor();
    // EMP_COD of the issuer shown (by its CNPJ and name labels); empty when none.
    QString codigoEmitente() const;
    QString cnpjEmitente() const;
    QString nomeEmitente() const;
    // The certificate serial kept with the issuer.
    const QString& serieCertificado() const { return m_serieCertificado; }

    // The grid set-ups.
    void Config_Grade();
    void ConfiguraGradeCupons();
    void ConfiguraGradeDuplicatas();
    void ConfiguraGradeVeiculos();
    // The reset routines of the item, installment, coupon and volume frames.
    void LimpaLinhaItem();
    void LimpaLinhaDuplicata();
    void LimpaVolumes();
    void LimpaCamposCupom();

    // The stored note the screen holds (gravada false for a new note), as
    // the note load and the crash-copy restore set it.
    const nfe::entry::IdentidadeNFe& identidade() const { return m_identidade; }
    void setIdentidade(const nfe::entry::IdentidadeNFe& identidade) { m_identidade = identidade; }
    // True when the screen shows the stored note of the identity (same issuer, series and number).
    bool notaGravadaNaTela() const;
    // The note code of the child rows: series "000" and number "000000000".
    QString codigoNota() const;

    // The city list of the state in cmbUF (the Click of cmbUF).
    void cmbUF_Click();
    // The payment form chosen (the Click of cmbFormaPag).
    void cmbFormaPag_Click();
    void cmbTipoDucumento_Click();
    // The note's installments dropped: a new note's held ones, a stored note's
    // rows (after the checks of a stored note; false with its message).
    bool ApagaDuplicatasDaNota();

    // Installments: generation by dialogue, ADD, the grid edit, EXCLUIR and
    // ZERAR. A new note's are held in the grid until the save; a note in edit
    // writes its rows at once through its checks.
    void GeraDuplicatas();
    void AdicionaDuplicata();
    void CarregaDuplicatas();
    void AlteraDuplicataGrade(int linha, int coluna);
    bool GravaDuplicatasGrade();
    void ExcluiDuplicata();
    void ZeraDuplicatas();
    // The installments shown (rows 1 to Rows - 2), as the grid holds them.
    QVector<nfe::entry::DuplicataNFe> duplicatasDaGrade() const;
    // Referenced coupons. A new note's are held here until the save (the grid
    // shows them, less the one a double click took into the boxes).
    void AdicionaCupom();
    void CarregaCupons();
    void EditaCupomGrade(int linha);
    void ExcluiCupom();
    const QVector<nfe::entry::CupomNFe>& cuponsNovos() const { return m_cuponsNovos; }

    // The double click on the list of notes being typed: after the question,
    // the note of its current row back on the typing side as the note in
    // edit (its stored emission stamp kept for the save); a note with
    // installments gets the term payment, on screen and in its header row.
    // The frames end enabled and the crash copy rewritten in every case.
    void GRIDNOTAMANUTENCAO_DblClick();
    // "Duplicar NFe": the one marked rejected, authorised or cancelled note of
    // the transmitted list, after the question, copied into a new note under
    // its series and the issuer's next number, its installments held on the
    // screen under that number until the save.
    void CMDDUPLICARNFE_Click();

    // This terminal's crash copy: rewritten from the screen, deleted (the
    // seven tables); both do nothing while the window is hidden.
    virtual void GravaNotaQueda();
    virtual void ApagaNotaQueda();
    // The screen as the crash copy keeps it.
    nfe::entry::RascunhoNFe rascunhoQueda() const;
    // This terminal's crash copy put back on the screen (the load's last
    // step); nothing without one.
    virtual void RecuperaNotaQueda();
    // The totals frame summed from the item rows; tipo names the note-level
    // charge just typed ("SEGURO", "FRETE", "DESCONTO", "DESPESAS"), which keeps
    // its typed value and sets its spread flag when it differs from the items'.
    void SomaTotaisNota(const QString& tipo);
    // The IPI CST list by the document type, the previous choice selected again.
    void CarregaCstIpi();
    void cmbCSTipi_Click();
    void CMBTIPOIPI_Click();
    void CalculaIpiItem();
    // The ICMS cells of every item row from its taxation row, when it fits the
    // issuer's regime (the items of a quote or service call).
    void CarregaTributacaoProdutoVinculado();
    virtual void VerificaDivergenciasNFe();
    // Recipient: F2/F5 on the typing tab, a customer (or a stored note's
    // supplier) by code, F5's supplier.
    virtual void PesquisaDestinatario(bool fornecedor);
    void CarregaDestinatarioNota(const QString& codigo, bool fornecedor);
    void CarregaFornecedorDestinatario(const QString& codigo);
    // F3 on the typing tab: a product into the entry line.
    virtual void CarregaProdutoItem();
    // Item numbers 1, 2, ... of rows 1 to Rows - 2.
    void RenumeraItens();
    // The double click on a cell of the item grid: a charge, fuel,
    // declaration or import-tax cell of that item edited; any other column
    // takes the item back into the entry line.
    void griditens_DblClick(int linha, int coluna);
    // The flagged charges spread over the items and every item's ICMS
    // recomputed, then the totals; a number cell holding none stops it before
    // anything changes, with its message.
    virtual void RecalculaTributosItens();
    // The note's item, declaration and addition rows replaced by the grid's,
    // the series and number boxes padded first; inside the save's transaction.
    void GravaItensNFe(core::Conexao& cx, const QString& emitente);
    // The note's referenced documents rewritten from the two arrays.
    void GravaDocumentosReferenciados(core::Conexao& cx, const QString& emitente);
    // The whole note written in one transaction (references, header with its
    // key, items, a new note's held installments and coupons, the crash copy
    // dropped); false, with its message, when refused or failed.
    bool GravaNotaNFe();
    // CNPJ and certificate serial of the issuer into the registry key nfe.
    void GravaRegistroNFe();
    // The state code of the access key: the registry value
    // UnidadeFederadaCodigo when it is a state's code, else the issuer's state.
    QString CodigoUfDaChave(core::Conexao& cx, const QString& emitente) const;
    // The coupon CFOPs of the items (and the complement nature) by the note's coupons.
    void AjustaItensCupomNFe();
    // F4: the carrier and its active vehicles, while the freight modality carries freight.
    void SelecionaTransportadora();
    // The freight modality chosen: the transport frame opened or closed (freight zeroed).
    void TrocaModalidadeFrete();
    // The vehicle of a grid row marked as the only one, or unmarked.
    void MarcaVeiculo(int linha);
    // F9 and "F9-IPI": the IPI frame shown or hidden.
    void MostraQuadroIpi();
    // A new note filled from a stored quote (the issuer's CFOPs) or from the
    // firm's service call: the customer as recipient, one item row per product
    // above the rows already there, their ICMS cells and the totals, then the
    // check message. False, with "OS NÃO ENCONTRADA OU HÁ APENAS SERVICOS NA
    // OS", when nothing came: the form keeps what it had.
    bool mostra_pedido(const QString& codigo, const QString& emitente);
    bool mostra_chamado(const QString& numero, const QString& emitente);
    // The hand-offs of the quote form and of a closed call: the firm as
    // issuer (without one the form says so and brings nothing), then the quote
    // with its number after the additional text, or the call on tab 0.
    void recebeOrcamento(const QString& empresa, const QString& codigo);
    void recebeChamado(const QString& empresa, const QString& codigo);

    // The item taken out of the grid for editing, as the grid's double-click
    // sets them: its taxation cells (what the taxation dialog starts from;
    // all empty for a new item), its import-declaration text, import taxes
    // and fuel cells (carried into the row ADICIONAR builds), the flag and
    // its item number (ADICIONAR puts it back at that row).
    taxation::VariaveisNotaFisc NFE_TRIBUTOS;
    QString NFE_di;
    QString NFE_II_BC;
    QString NFE_II_DESP;
    QString NFE_II_IOF;
    QString NFE_II_TOT;
    QString CODIGO_ANP_ITEM;
    QString UF_COMBUSTIVEL_ITEM;
    bool PASSAPELONUMERO = false;
    int NUMEROITEMALTERADO = 0;
    // A note-level charge typed that differs from its items' sum: the next
    // recomputation spreads it over the items.
    bool RATEAR_SEGURO = false;
    bool RATEAR_FRETE = false;
    bool RATEAR_DESCONTO = false;
    bool RATEAR_DESPESAS = false;

    // The folder of the older path's files, set at load.
    QString arquivo_xml_nfe;
    // The next change of the nature is not completed.
    bool SuprimeAutoCompletar = false;

    // Controls, by their names.
    QTabWidget* SSTab2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblEmitenteNome = nullptr;
    QLabel* lblEmitenteCNPJ = nullptr;
    QLabel* lblEmitenteIE = nullptr;

    // tab 0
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
    QComboBox* cmbTipoVenda = nullptr;
    QComboBox* cmbTipoConsumidor = nullptr;
    QComboBox* CMBMODALIDADEFRETE = nullptr;
    QLineEdit* txtPedidoNfe = nullptr;
    QLabel* lblos = nullptr;
    QPushButton* cmdConhecimentoReferenciado = nullptr;
    QPushButton* cmdReferenciaProdutor = nullptr;

    QGroupBox* frmDadosCli = nullptr;
    QLabel* LBLCLICOD = nullptr;
    QLabel* LBLREGIME = nullptr;
    QLabel* lblTipoDocumento = nullptr;
    QLabel* lblNumeroDucumento = nullptr;
    QLabel* lblRazaoNome = nullptr;
    QLabel* lblEndereco = nullptr;
    QLabel* lblNumero = nullptr;
    QLabel* lblBairro = nullptr;
    QLabel* lblUF = nullptr;
    QLabel* lblMunicipio = nullptr;

    QGroupBox* frameProdutos = nullptr;
    QLineEdit* TXTPRODCOD = nullptr;
    QLineEdit* TXTPRODDESCRICAO = nullptr;
    QLineEdit* TXTNCMPROD = nullptr;
    QLineEdit* TXTPRODVALUNI = nullptr;
    QLineEdit* TXTPRODQTD = nullptr;
    QLineEdit* TXTVALTOT = nullptr;
    QLineEdit* txtNotaEntrada = nullptr;
    QLineEdit* txtSetor = nullptr;
    QLineEdit* txtOps = nullptr;
    QLineEdit* txtModelo = nullptr;
    QLineEdit* txtMaoDeObra = nullptr;
    QLineEdit* txtTotalMaoDeObra = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdExcluirItem = nullptr;
    QCheckBox* chkNaoCompoe = nullptr;
    QPushButton* CMDCIMA = nullptr;
    QPushButton* CMDBAIXO = nullptr;
    QPushButton* cmdIPI = nullptr;
    QPushButton* CMDAPLICAATODOS = nullptr;
    QGroupBox* frameIPI = nullptr;
    QComboBox* cmbCSTipi = nullptr;
    QComboBox* CMBTIPOIPI = nullptr;
    QLineEdit* txtBCIPI = nullptr;
    QLineEdit* txtAliqIPI = nullptr;
    QLineEdit* txtQTDIPI = nullptr;
    QLineEdit* txtUniIPI = nullptr;
    QLabel* lblValIPI = nullptr;
    core::Grade* griditens = nullptr;

    QGroupBox* frameValores = nullptr;
    QLineEdit* TXTBASECALCULOICMS = nullptr;
    QLineEdit* TXTVALORICMS = nullptr;
    QLineEdit* TXTBASECALCULOICMSST = nullptr;
    QLineEdit* TXTVALORICMSST = nullptr;
    QLineEdit* TXTTOTALPRODUTOS = nullptr;
    QLineEdit* TXTVALORFRETE = nullptr;
    QLineEdit* TXTVALORSEGURO = nullptr;
    QLineEdit* txtValDesconto = nullptr;
    QLineEdit* TXTOUTRASDESPESAS = nullptr;
    QLineEdit* TXTTOTALIPI = nullptr;
    QLineEdit* txtTotalII = nullptr;
    QLineEdit* TXTTOTALNOTA = nullptr;
    QGroupBox* Frame10 = nullptr;
    QLabel* LBLTOTALNOTA = nullptr;
    QLabel* lblTotTributos = nullptr;

    QGroupBox* FrameDuplicatas = nullptr;
    core::MascaraEdit* mskdtvencduplicata = nullptr;
    QLineEdit* txtnumeroduplicata = nullptr;
    QLineEdit* txtvalorduplicata = nullptr;
    QLineEdit* txttotduplic = nullptr;
    QPushButton* btnduplc = nullptr;
    QPushButton* CMDZERADUPL = nullptr;
    core::Grade* GRIDDUPLICATAS = nullptr;
    QPushButton* cmdAdicionarDuplicata = nullptr;
    QPushButton* cmdExcluirDuplicata = nullptr;

    QGroupBox* FRMCUPOM = nullptr;
    QComboBox* cmbmodelocupom = nullptr;
    QLineEdit* txtnumeroecf = nullptr;
    QLineEdit* txtnumerocupom = nullptr;
    core::Grade* gridcupom = nullptr;
    QPushButton* cmdAddCupom = nullptr;
    QPushButton* cmdExcluirCupom = nullptr;

    QGroupBox* frmVolumes = nullptr;
    QLabel* lblRazaoTransp = nullptr;
    QLineEdit* txtQtd = nullptr;
    QLineEdit* txtEspecie = nullptr;
    QLineEdit* txtMarca = nullptr;
    QLineEdit* txtNumero = nullptr;
    QLineEdit* txtPesoBruto = nullptr;
    QLineEdit* txtPesoLiquido = nullptr;
    core::Grade* GRIDVEICULOS = nullptr;

    QGroupBox* frameDadosAdd = nullptr;
    QPlainTextEdit* TXTINFOADICIONAL = nullptr;

    QGroupBox* Frame3 = nullptr;
    QPushButton* cmdNovaNota = nullptr;
    QPushButton* cmdConfirmar = nullptr;
    QPushButton* cmdExcluir = nullptr;
    QPushButton* CMDSAIR1 = nullptr;

    // tab 1
    QGroupBox* Frame2 = nullptr;
    core::Grade* GRIDNOTAMANUTENCAO = nullptr;
    QGroupBox* Frame4 = nullptr;
    core::Grade* gridexportados = nullptr;
    QGroupBox* Frame8 = nullptr;
    QPushButton* cmdcadtransp = nullptr;
    QPushButton* cmdCadProdutos = nullptr;
    QPushButton* cmdCadEmpresas = nullptr;
    QPushButton* cmdCadCliente = nullptr;
    QGroupBox* frameAcoes = nullptr;
    QPushButton* cmdImportExport = nullptr;
    QPushButton* CMDSAIR = nullptr;
    QGroupBox* Frame7 = nullptr;
    QLineEdit* txtcodclipesq = nullptr;
    QLabel* lblrazaocli = nullptr;
    QLabel* lblProdPesq = nullptr;
    QPushButton* cmdImportaEmpresa = nullptr;
    QPushButton* CMDIMPORTARCLI = nullptr;

    // tab 2
    QLabel* txtrazconsulta = nullptr;
    core::MascaraEdit* MSKDTINICIO = nullptr;
    core::MascaraEdit* MSKDTFINAL = nullptr;
    QPushButton* Command2 = nullptr;
    QGroupBox* Frame5 = nullptr;
    core::Grade* gridNotas = nullptr;
    QGroupBox* Frame6 = nullptr;
    QPushButton* CMDEXPORT = nullptr;
    QPushButton* CMDEXPORTASELEC = nullptr;
    QPushButton* cmdvisualizadanfe = nullptr;
    QGroupBox* Frame9 = nullptr;
    core::Grade* gridtransmitidas = nullptr;
    QPushButton* cmdconsultar = nullptr;
    QPushButton* cmdimprimirdanfe = nullptr;
    QPushButton* CmdCancelarnota = nullptr;
    QPushButton* CMDDUPLICARNFE = nullptr;
    QPushButton* CMDXML = nullptr;
    QGroupBox* Frame11 = nullptr;
    QPushButton* CMDCADCFOP = nullptr;

protected:
    void carrega() override;
    void reject() override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void monta();
    QWidget* montaAbaDigitacao();
    QWidget* montaAbaManutencao();
    QWidget* montaAbaTransmissao();
    void liga();
    void ligaItens();
    void protegeBotoes();

    void habilitaQuadrosDaNota();
    void ligaCarga();
    bool filtraCarga(QObject* objeto, QEvent* evento);
    // The stored note of this code (of the issuer shown) on the emptied
    // typing side, opened again or as a copy; false when it is not stored.
    bool carregaNotaGravada(const QString& codigo, bool copia);
    // The installment frame open unless the payment is "0", the transport
    // frame unless the freight mode is "9", each with its look.
    void abreQuadrosPelaNota();
    // A combo shows the text even when it is none of its entries.
    static void poeNaCaixa(QComboBox* caixa, const QString& texto);
    // The background of a box or grid of a frame that is open or closed.
    static void pintaAberto(QWidget* campo, bool aberto);
    void poeItensDaOrigem(const QVector<ItemOrigemNotaFisc>& itens);
    void confiraTributacaoDaOrigem();
    bool emitenteDaEntrega(const QString& empresa);
    void propoeNaturezaPeloEstado();
    void esvaziaNatureza();
    bool enderecoDoDestinatario(const QString& nome, const QString& endereco, const QString& bairro, const QString& uf,
                                const QString* cidade);
    void SSTab2_Click(int aba);
    bool trataTecla(int tecla);
    void teclaF1();
    void filtroDeCliente();
    void filtroDeProduto();
    void teclaF6();
    void cmdNovaNota_Click();
    void ligaGravacao();
    bool confereGravacao();
    void cmdConfirmar_Click();
    void cmdExcluir_Click();
    void cmdConhecimentoReferenciado_Click();
    void cmdReferenciaProdutor_Click();
    QPair<QStringList, QVariantList> ColunasCabecalhoNFe(core::Conexao& cx, const QString& emitente);
    void Command2_Click();
    void abreCadastro(const QString& formulario, const QString& titulo);
    bool podeFechar() const;

    bool filtraCabecalho(QObject* objeto, QEvent* evento);
    bool filtraLinhaItem(QObject* objeto, QEvent* evento);
    bool teclaLinhaItem(QLineEdit* caixa, const QKeyEvent* k);
    void linhaItemGanhouFoco(QLineEdit* caixa);
    void txtMaoDeObra_Enter();
    void cmdAdicionar_Click();
    bool confereLinhaItem();
    std::optional<products::TributacaoEmpresa> tributacaoConferida();
    bool confereCadastroProduto();
    QStringList celulasDoItem(const products::TributacaoEmpresa& t) const;
    void cmdExcluirItem_Click();
    void griditens_Click(int linha);
    bool filtraEdicaoItem(QObject* objeto, QEvent* evento);
    void retiraItemDaGrade(int linha);
    void destacaItem(int linha);
    void moveItem(int passo);
    void ligaTributos();
    void ligaTransporte();
    void ligaDuplicatasECupons();
    bool filtraDuplicatasECupons(QObject* objeto, QEvent* evento);
    // After generating, adding or zeroing installments: the volumes when the
    // transport frame is open, else the coupon question.
    void sequenciaGuiadaDuplicatas();
    void mostraDuplicatas(const QVector<nfe::entry::DuplicataNFe>& linhas);
    QString somaDuplicatasDaGrade() const;
    bool duplicatasBatemComNota();
    bool filtraTransporte(QObject* objeto, QEvent* evento);
    bool filtraTributos(QObject* objeto, QEvent* evento);
    void CMDAPLICAATODOS_Click();
    bool filtraTotais(QObject* objeto, QEvent* evento);
    void totalSaiu(QLineEdit* caixa);
    // A write to the note in edit through its checks; false (with the message)
    // when it was transmitted or changed elsewhere, or the write failed.
    bool escreveNaNotaEmEdicao(const std::function<void()>& escrita);
    void cabecalhoGanhouFoco(QWidget* campo);
    void cabecalhoPerdeuFoco(QWidget* campo);
    void txtSerie_LostFocus();
    void txtNumeroNFe_LostFocus();
    void txtNumeroNFe_Change();
    void txtNaturezaOperacao_Change();
    void TXTINFOADICIONAL_Enter();

    QString m_serieCertificado;
    nfe::entry::IdentidadeNFe m_identidade;
    QSet<QWidget*> m_camposCabecalho;
    QSet<QWidget*> m_camposQueda;
    QList<QLineEdit*> m_linhaItem;
    QList<QWidget*> m_quadroIpi;
    QList<QLineEdit*> m_totais;
    QList<QLineEdit*> m_volumes;
    QVector<nfe::entry::CupomNFe> m_cuponsNovos;
    bool m_gravandoQueda = false;
    // The load finished (the copy restored): the crash copy may be written.
    bool m_carregada = false;
    // The program sets the nature: no completion of its text.
    bool m_naturezaPeloPrograma = false;
};

} // namespace nfe_legacy::entry
