/*
 * Builds and drives the window where an electronic invoice is typed, looked up and handed to the
 * transmission side, on three outer tabs. The constructor creates the controls and connects them;
 * carrega then resets the note, picks an issuer and fills the lists. The CNPJ shown in the issuer
 * label is the shared key: numbering, lists and enabled frames all follow it. An application-wide
 * event filter turns keys into searches and tab changes, and rewrites the crash copy of the note
 * when certain fields are left. ladoTransmissao does the work of the transmission tab.
 */
#include "frmnotafiscaleletronica.h"

#include "emitentenfe.h"
#include "estadonfe.h"
#include "ladotransmissao.h"
#include "numeracaonfe.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/configura.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "core/registros.h"
#include "widgets/twips.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace nfe::entry {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString MASCARA_DATA_NOTAFISCALELETRONICA = QStringLiteral("##/##/####");
const QString MASCARA_HORA_NOTAFISCALELETRONICA = QStringLiteral("##:##:##");
const QString FRETE_SEM_TRANSPORTE = QStringLiteral("9=Sem Ocorrência de Transporte");
const QString DINHEIRO = QStringLiteral("01=Dinheiro");

// Makes an editable combo whose list does not grow from typing. The initial text is only written
// into the edit field, so currentIndex stays -1 even when an item matches it; read these combos by
// currentText.
QComboBox* caixa(const char* nome, const QStringList& itens, const QString& inicial = {})
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(itens);
    // Filling an empty combo selects its first item, which would otherwise show up as a choice
    // nobody made.
    c->setCurrentIndex(-1);
    c->setEditText(inicial);
    return c;
}

// Shows a text in a combo whether or not its list holds it. For an unknown text findText gives -1,
// and setting that index blanks the edit field, so the text must be written after it and not
// before.
void poeNotafiscaleletronica(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto);
    c->setCurrentIndex(i);
    c->setEditText(texto);
}

QLineEdit* textoNotafiscaleletronica(const char* nome) { return nomeado(new QLineEdit, nome); }

QLabel* rotulo(const char* nome) { return nomeado(new QLabel, nome); }

QGroupBox* quadro(const char* nome, const QString& legenda) { return nomeado(new QGroupBox(legenda), nome); }

core::Grade* grade(const char* nome) { return nomeado(new core::Grade, nome); }

// The header of a list of notes: the five columns of the lists of tab 1.
void montaGradeNotas(core::Grade* g)
{
    g->Clear();
    // Row 0 is the header and row 1 starts blank. ListaNotasEmDigitacao counts on that blank row
    // being the last one when it inserts notes.
    g->setRows(2);
    g->setCols(5);
    const struct {
        const char16_t* titulo;
        int largura;
    } colunas[] = {{u"CÓDIGO", 1200}, {u"DESTINATARIO", 3000}, {u"DESCRICAO", 2500}, {u"VAL. TOTAL", 1200},
                   {u"DT. EMISS", 1200}};
    for (int c = 0; c < 5; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(colunas[c].titulo));
        g->setColWidth(c, colunas[c].largura);
        g->setColAlignment(c, 1);
    }
}

} // namespace

FrmNotaFiscalEletronica::FrmNotaFiscalEletronica(QWidget* parent)
    : shell::FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("FrmNotaFiscalEletronica"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica Versão - 4.0"));
    // The controls must exist before ligaCampos, which connects them through their member
    // pointers.
    monta();
    ligaCampos();
    // From here on the filter sees the events of the whole application, other windows included.
    // Each branch of eventFilter must therefore make sure that the object concerns this window.
    qApp->installEventFilter(this);
}

// Takes the filter off the application while the window is still whole, so that events raised
// during its destruction do not come back to it.
FrmNotaFiscalEletronica::~FrmNotaFiscalEletronica() { qApp->removeEventFilter(this); }

void FrmNotaFiscalEletronica::monta()
{
    auto* raiz = new QVBoxLayout(this);
    auto* emitente = new QHBoxLayout;
    lblEmitenteNome = rotulo("lblEmitenteNome");
    lblEmitenteCNPJ = rotulo("lblEmitenteCNPJ");
    lblEmitenteIE = rotulo("lblEmitenteIE");
    emitente->addWidget(new QLabel(QStringLiteral("EMITENTE:")));
    emitente->addWidget(lblEmitenteNome, 3);
    emitente->addWidget(new QLabel(QStringLiteral("CNPJ:")));
    emitente->addWidget(lblEmitenteCNPJ, 1);
    emitente->addWidget(new QLabel(QStringLiteral("IE:")));
    emitente->addWidget(lblEmitenteIE, 1);
    raiz->addLayout(emitente);

    // The order of the pages fixes the indexes used elsewhere: 0 typing, 1 maintenance, 2
    // transmission. The key handling, the refresh of the lists and the buttons that change tabs
    // all rely on them.
    SSTab2 = nomeado(new QTabWidget, "SSTab2");
    SSTab2->addTab(montaAbaDigitacao(), QStringLiteral("GERADOR DE NOTAS"));
    SSTab2->addTab(montaAbaManutencao(), QStringLiteral("MANUTENÇÃO DE NOTAS"));
    abaTransmissao = nomeado(new QWidget, "abaTransmissao");
    SSTab2->addTab(abaTransmissao, QStringLiteral("TRANSMISSÃO DE NOTAS"));
    raiz->addWidget(SSTab2);
    // The transmission side adds its own controls to the third page and to frameOutros. The frame
    // is created by montaAbaManutencao, so this call has to follow it.
    ladoTransmissao().montaAbas(*this, abaTransmissao, frameOutros);

    // Connected only now because adding the first page to a tab widget already emits
    // currentChanged, which would start list queries and focus moves in a half-built window.
    connect(SSTab2, &QTabWidget::currentChanged, this, &FrmNotaFiscalEletronica::abaExternaMudou);
    connect(SSTabNFe, &QTabWidget::currentChanged, this, &FrmNotaFiscalEletronica::abaInternaMudou);
}

// Builds the typing page: the header frame on top, five inner tabs in the middle, and the
// additional information, the actions and the total below. It returns the page without adding it
// to SSTab2, which monta does.
QWidget* FrmNotaFiscalEletronica::montaAbaDigitacao()
{
    auto* aba = new QWidget;
    auto* layout = new QGridLayout(aba);

    // "DADOS DA NF-E"
    frameDadosNota = quadro("frameDadosNota", QStringLiteral("DADOS DA NF-E"));
    txtSerie = textoNotafiscaleletronica("txtSerie");
    txtNumeroNFe = textoNotafiscaleletronica("txtNumeroNFe");
    mskDtEmissao = nomeado(new core::MascaraEdit(MASCARA_DATA_NOTAFISCALELETRONICA), "mskDtEmissao");
    txtNaturezaOperacao = textoNotafiscaleletronica("txtNaturezaOperacao");
    cmbTipoDucumento = caixa("cmbTipoDucumento", {QStringLiteral("0-Entrada"), QStringLiteral("1-Saida")},
                             QStringLiteral("1-Saida"));
    mskSaidaEntrada = nomeado(new core::MascaraEdit(MASCARA_DATA_NOTAFISCALELETRONICA), "mskSaidaEntrada");
    MSKHORASAIDAENTRADA = nomeado(new core::MascaraEdit(MASCARA_HORA_NOTAFISCALELETRONICA), "MSKHORASAIDAENTRADA");
    cmbFormaPag = caixa("cmbFormaPag",
                        {DINHEIRO, QStringLiteral("02=Cheque"), QStringLiteral("03=Cartão de Crédito"),
                         QStringLiteral("04=Cartão de Débito"), QStringLiteral("05=Crédito Loja"),
                         QStringLiteral("10=Vale Alimentação"), QStringLiteral("11=Vale Refeição"),
                         QStringLiteral("12=Vale Presente"), QStringLiteral("13=Vale Combustível"),
                         QStringLiteral("15=Boleto Bancário"), QStringLiteral("90= Sem pagamento"),
                         QStringLiteral("99=Outros")},
                        DINHEIRO);
    // The starting text "1 - Normal" is not one of the entries, so it shows with no item selected.
    // ProximoNumeroNFe writes the same text.
    cmbFormaEmiss = caixa("cmbFormaEmiss",
                          {QStringLiteral("1-Emissão normal"), QStringLiteral("2-Contingência FS-IA"),
                           QStringLiteral("3-Contingência SCAN"), QStringLiteral("4-Contingência DPEC"),
                           QStringLiteral("5-Contingência FS-DA"), QStringLiteral("6-Contingência SVC-AN"),
                           QStringLiteral("7-Contingência SVC-RS"), QStringLiteral("9-Contingência off-line da NFC-e")},
                          QStringLiteral("1 - Normal"));
    cmbFinalidadeEmiss = caixa("cmbFinalidadeEmiss",
                               {QStringLiteral("1-NF-e normal"), QStringLiteral("2-NF-e complementar"),
                                QStringLiteral("3-NF-e de ajuste"), QStringLiteral("4-Devolução/Retorno")},
                               QStringLiteral("1-NF-e normal"));
    cmbUF = caixa("cmbUF", {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                            "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"});
    CMBCIDADES = caixa("CMBCIDADES", {});
    chkDevolucao = nomeado(new QCheckBox(QStringLiteral("Devolução")), "chkDevolucao");
    cmbTipoVenda = caixa("cmbTipoVenda",
                         {QStringLiteral("0=Não se aplica;"), QStringLiteral("1=Operação presencial;"),
                          QStringLiteral("2=Operação não presencial, pela Internet;"),
                          QStringLiteral("3=Operação não presencial, Teleatendimento;"),
                          QStringLiteral("4=NFC-e em operação com entrega a domicílio;"),
                          QStringLiteral("5=Operação presencial, fora do estabelecimento;"),
                          QStringLiteral("9=Operação não presencial, outros;")},
                         QStringLiteral("1=Operação presencial;"));
    cmbTipoConsumidor = caixa("cmbTipoConsumidor",
                              {QStringLiteral("0-Não é consumidor final"), QStringLiteral("1-É consumidor Final")},
                              QStringLiteral("1-É consumidor Final"));
    CMBMODALIDADEFRETE =
        caixa("CMBMODALIDADEFRETE",
              {QStringLiteral("0=Contratação do Frete por conta do Remetente (CIF);"),
               QStringLiteral("1=Contratação do Frete por conta do Destinatário (FOB);"),
               QStringLiteral("2=Contratação do Frete por conta de Terceiros;"),
               QStringLiteral("3=Transporte Próprio por conta do Remetente;"),
               QStringLiteral("4=Transporte Próprio por conta do Destinatário;"), FRETE_SEM_TRANSPORTE},
              FRETE_SEM_TRANSPORTE);
    chkCredito = nomeado(new QCheckBox(QStringLiteral("Cred. CIAP")), "chkCredito");
    txtPedidoNfe = textoNotafiscaleletronica("txtPedidoNfe");
    chkZerarTributos = nomeado(new QCheckBox(QStringLiteral("Zerar Tributos")), "chkZerarTributos");

    auto* dados = new QGridLayout(frameDadosNota);
    dados->addWidget(core::ComLegenda(QStringLiteral("* SÉRIE"), txtSerie), 0, 0);
    dados->addWidget(core::ComLegenda(QStringLiteral("* NÚMERO"), txtNumeroNFe), 0, 1);
    dados->addWidget(core::ComLegenda(QStringLiteral("* DT. EMISSÃO"), mskDtEmissao), 0, 2);
    auto* natureza = core::ComLegenda(QStringLiteral("* NATUREZA DA OPERAÇÃO"), txtNaturezaOperacao);
    // The cast relies on ComLegenda giving its box a vertical layout; the search hint then lands
    // under the field.
    static_cast<QVBoxLayout*>(natureza->layout())->addWidget(new QLabel(QStringLiteral("F8 - PESQUISA CFOP/NAT.")));
    dados->addWidget(natureza, 0, 3, 1, 3);
    dados->addWidget(core::ComLegenda(QStringLiteral("* TIPO DOCUMENTO"), cmbTipoDucumento), 1, 0);
    auto* saida = new QWidget;
    auto* saidaLayout = new QHBoxLayout(saida);
    saidaLayout->setContentsMargins(0, 0, 0, 0);
    saidaLayout->addWidget(mskSaidaEntrada);
    saidaLayout->addWidget(MSKHORASAIDAENTRADA);
    dados->addWidget(core::ComLegenda(QStringLiteral("DATA/HORA DA SAIDA/ENTR."), saida), 1, 1, 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("* FORMA PAGAMENTO"), cmbFormaPag), 1, 3);
    dados->addWidget(core::ComLegenda(QStringLiteral("* FORMA EMISSÃO"), cmbFormaEmiss), 1, 4);
    dados->addWidget(core::ComLegenda(QStringLiteral("* FINALIDADE EMISSÃO"), cmbFinalidadeEmiss), 1, 5);
    dados->addWidget(core::ComLegenda(QStringLiteral("* UF"), cmbUF), 2, 0);
    dados->addWidget(core::ComLegenda(QStringLiteral("* MUNICIPIO DE OCORRENCIA"), CMBCIDADES), 2, 1, 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("* TIPO VENDA"), cmbTipoVenda), 2, 3);
    dados->addWidget(core::ComLegenda(QStringLiteral("* TIPO CONSUMIDOR"), cmbTipoConsumidor), 2, 4);
    dados->addWidget(core::ComLegenda(QStringLiteral("* MODALIDADE DO FRETE "), CMBMODALIDADEFRETE), 2, 5);
    dados->addWidget(core::ComLegenda(QStringLiteral("PEDIDO"), txtPedidoNfe), 3, 0);
    dados->addWidget(chkDevolucao, 3, 1);
    dados->addWidget(chkCredito, 3, 2);
    dados->addWidget(chkZerarTributos, 3, 3);
    layout->addWidget(frameDadosNota, 0, 0, 1, 3);

    // Inner tabs.
    SSTabNFe = nomeado(new QTabWidget, "SSTabNFe");

    // 0: recipient.
    frmDadosCli = quadro("frmDadosCli", QString());
    LBLCLICOD = rotulo("LBLCLICOD");
    lblTipoDocumento = rotulo("lblTipoDocumento");
    lblNumeroDucumento = rotulo("lblNumeroDucumento");
    LBLREGIME = rotulo("LBLREGIME");
    lblRazaoNome = rotulo("lblRazaoNome");
    lblEndereco = rotulo("lblEndereco");
    lblNumero = rotulo("lblNumero");
    lblBairro = rotulo("lblBairro");
    lblUF = rotulo("lblUF");
    lblMunicipio = rotulo("lblMunicipio");
    cmdEnderecos = core::BotaoSemPadrao("cmdEnderecos", QStringLiteral("Endereço de Retirada Endereço de Entrega"));
    cmdConhecimentoReferenciado =
        core::BotaoSemPadrao("cmdConhecimentoReferenciado", QStringLiteral("Notas e Conhecimentos Fiscais Referenciados"));
    cmdReferenciaProdutor = core::BotaoSemPadrao("cmdReferenciaProdutor", QStringLiteral("Notas Fiscais Referenciadas de Produtor"));
    {
        auto* g = new QGridLayout(frmDadosCli);
        g->addWidget(new QLabel(QStringLiteral("F2 - PESQUISA DE CLIENTE")), 0, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("F7 - PESQUISA DE FORNECEDOR")), 0, 2, 1, 2);
        // Captions and labels go into the grid in pairs, two pairs to a row. Item 0 takes row 1,
        // columns 0 and 1; item 1 takes row 1, columns 2 and 3; the tenth, item 9, ends at row 5,
        // columns 2 and 3. Row 7 is left for the buttons.
        const std::pair<const char*, QLabel*> linhas[] = {
            {"CÓDIGO", LBLCLICOD}, {"DOCUMENTO", lblTipoDocumento}, {"Nº DOCUMENTO", lblNumeroDucumento},
            {"REGIME", LBLREGIME}, {"RAZÃO SOCIAL / NOME", lblRazaoNome}, {"ENDEREÇO", lblEndereco},
            {"NÚMERO", lblNumero}, {"BAIRRO", lblBairro}, {"UF", lblUF}, {"MUNICÍPIO", lblMunicipio}};
        int i = 0;
        for (const auto& [legenda, l] : linhas) {
            g->addWidget(new QLabel(QString::fromUtf8(legenda) + QStringLiteral(":")), 1 + i / 2, (i % 2) * 2);
            g->addWidget(l, 1 + i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(cmdEnderecos);
        botoes->addWidget(cmdConhecimentoReferenciado);
        botoes->addWidget(cmdReferenciaProdutor);
        g->addLayout(botoes, 7, 0, 1, 4);
    }
    // The order of these addTab calls gives the inner indexes: 0 recipient, 1 items, 2 transport,
    // 3 totals, 4 coupons. trataTecla and the targets in abaInternaMudou use the same numbers.
    SSTabNFe->addTab(frmDadosCli, QStringLiteral("F2 - Destinatário"));

    // 1: items.
    frameProdutos = quadro("frameProdutos", QStringLiteral("F3 - Pesquisa De Produtos"));
    TXTPRODCOD = textoNotafiscaleletronica("TXTPRODCOD");
    TXTPRODDESCRICAO = textoNotafiscaleletronica("TXTPRODDESCRICAO");
    TXTPRODVALUNI = textoNotafiscaleletronica("TXTPRODVALUNI");
    TXTPRODQTD = textoNotafiscaleletronica("TXTPRODQTD");
    // This is an edit field in spite of its prefix, and it takes part in the Tab order of the item
    // line.
    lblProdValTot = textoNotafiscaleletronica("lblProdValTot");
    TXTNCMPROD = textoNotafiscaleletronica("TXTNCMPROD");
    CMBPRODCFOP = textoNotafiscaleletronica("CMBPRODCFOP");
    chkNaoCompoe = nomeado(new QCheckBox(QStringLiteral("Não Compõe o Total")), "chkNaoCompoe");
    chkZeraTribItem = nomeado(new QCheckBox(QStringLiteral("Zera Tributos")), "chkZeraTribItem");
    cmdAdicionar = core::BotaoSemPadrao("cmdAdicionar", QStringLiteral("ADICIONAR"));
    cmdExcluirItem = core::BotaoSemPadrao("cmdExcluirItem", QStringLiteral("EXCLUIR"));
    CMDAPLICAATODOS = core::BotaoSemPadrao("CMDAPLICAATODOS", QStringLiteral("APLICAR CFOP À CST"));
    CMDCIMA = core::BotaoSemPadrao("CMDCIMA", QStringLiteral("▲"));
    CMDBAIXO = core::BotaoSemPadrao("CMDBAIXO", QStringLiteral("▼"));
    griditens = grade("griditens");
    {
        auto* g = new QGridLayout(frameProdutos);
        g->addWidget(core::ComLegenda(QStringLiteral("* CÓDIGO"), TXTPRODCOD), 0, 0);
        g->addWidget(core::ComLegenda(QStringLiteral("* DESCRIÇÃO"), TXTPRODDESCRICAO), 0, 1, 1, 3);
        g->addWidget(core::ComLegenda(QStringLiteral("* VAL. UNI."), TXTPRODVALUNI), 0, 4);
        g->addWidget(core::ComLegenda(QStringLiteral("* QTD."), TXTPRODQTD), 0, 5);
        g->addWidget(core::ComLegenda(QStringLiteral("* VAL. TOT"), lblProdValTot), 0, 6);
        g->addWidget(core::ComLegenda(QStringLiteral("* NCM"), TXTNCMPROD), 1, 0);
        g->addWidget(core::ComLegenda(QStringLiteral("* CFOP"), CMBPRODCFOP), 1, 1);
        g->addWidget(chkNaoCompoe, 1, 2);
        g->addWidget(chkZeraTribItem, 1, 3);
        g->addWidget(cmdAdicionar, 1, 4);
        g->addWidget(cmdExcluirItem, 1, 5);
        g->addWidget(CMDAPLICAATODOS, 1, 6);
        auto* mover = new QVBoxLayout;
        mover->addWidget(CMDCIMA);
        mover->addWidget(CMDBAIXO);
        mover->addStretch();
        g->addWidget(griditens, 2, 0, 1, 7);
        g->addLayout(mover, 2, 7);
    }
    SSTabNFe->addTab(frameProdutos, QStringLiteral("F3 - Produtos e Serviços"));

    // 2: transport and volumes.
    frmVolumes = quadro("frmVolumes", QStringLiteral("TRANSPORTADORA / VOLUMES TRANSPORTADOS: "));
    lblRazaoTransp = rotulo("lblRazaoTransp");
    GRIDVEICULOS = grade("GRIDVEICULOS");
    txtQtd = textoNotafiscaleletronica("txtQtd");
    txtEspecie = textoNotafiscaleletronica("txtEspecie");
    txtMarca = textoNotafiscaleletronica("txtMarca");
    txtNumero = textoNotafiscaleletronica("txtNumero");
    txtPesoBruto = textoNotafiscaleletronica("txtPesoBruto");
    txtPesoLiquido = textoNotafiscaleletronica("txtPesoLiquido");
    cmdAddVolume = core::BotaoSemPadrao("cmdAddVolume", QStringLiteral("ADICIONAR"));
    gridVolumes = grade("gridVolumes");
    {
        auto* g = new QGridLayout(frmVolumes);
        g->addWidget(new QLabel(QStringLiteral("F4 - TRANSPORTADORA:")), 0, 0);
        g->addWidget(lblRazaoTransp, 0, 1, 1, 4);
        g->addWidget(GRIDVEICULOS, 0, 5, 2, 2);
        g->addWidget(core::ComLegenda(QStringLiteral("QTD."), txtQtd), 2, 0);
        g->addWidget(core::ComLegenda(QStringLiteral("ESPÉCIE"), txtEspecie), 2, 1);
        g->addWidget(core::ComLegenda(QStringLiteral("MARCA"), txtMarca), 2, 2);
        g->addWidget(core::ComLegenda(QStringLiteral("NUMERO"), txtNumero), 2, 3);
        g->addWidget(core::ComLegenda(QStringLiteral("PESO BRUTO"), txtPesoBruto), 2, 4);
        g->addWidget(core::ComLegenda(QStringLiteral("PESO LIQUIDO"), txtPesoLiquido), 2, 5);
        g->addWidget(cmdAddVolume, 2, 6);
        g->addWidget(gridVolumes, 3, 0, 1, 7);
        g->addWidget(new QLabel(QStringLiteral("Duplo clique para remover")), 4, 0, 1, 7);
    }
    SSTabNFe->addTab(frmVolumes, QStringLiteral("F4 - Transportadora / Volumes"));

    // 3: totals and instalments.
    auto* abaTotais = new QWidget;
    frameValores = quadro("frameValores", QStringLiteral("VALORES :"));
    {
        auto* g = new QGridLayout(frameValores);
        const std::pair<const char*, const char16_t*> campos[] = {
            {"TXTTOTALPRODUTOS", u"VAL. PRODUTOS "}, {"txtTotServicos", u"VAL. SERVIÇOS"},
            {"TXTVALORSEGURO", u"* VAL. SEGURO "}, {"TXTVALORFRETE", u"* VAL. FRETE "},
            {"txtValDesconto", u"* VAL. DESCONTO"}, {"TXTOUTRASDESPESAS", u"* VAL. DESPESAS "},
            {"TXTBASECALCULOICMS", u"B. C. ICMS "}, {"TXTVALORICMS", u"ICMS "},
            {"TXTBASECALCULOICMSST", u"B. C. ICMS ST "}, {"TXTVALORICMSST", u"ICMS ST "},
            {"TXTTOTALIPI", u"VAL. IPI "}, {"TXTTOTPIS", u"TOTAL PIS"}, {"TXTTOTCOFINS", u"TOTAL COFINS"},
            {"TXTISSQN", u"VAL. ISSQN"}};
        // Runs parallel to campos: entry i receives the field named in campos[i]. The addresses of
        // the members are listed so that the loop can create and assign them, and a new total
        // needs an entry in both arrays and a higher loop count.
        QLineEdit** destinos[] = {&TXTTOTALPRODUTOS, &txtTotServicos, &TXTVALORSEGURO,    &TXTVALORFRETE,
                                  &txtValDesconto,   &TXTOUTRASDESPESAS, &TXTBASECALCULOICMS, &TXTVALORICMS,
                                  &TXTBASECALCULOICMSST, &TXTVALORICMSST, &TXTTOTALIPI, &TXTTOTPIS,
                                  &TXTTOTCOFINS, &TXTISSQN};
        // Five fields to a row: the fourteenth, i = 13, lands at row 2, column 3. That leaves row
        // 2, column 4 for the tax total placed after the loop.
        for (int i = 0; i < 14; ++i) {
            *destinos[i] = textoNotafiscaleletronica(campos[i].first);
            (*destinos[i])->setText(QStringLiteral("0,00"));
            g->addWidget(core::ComLegenda(QString::fromUtf16(campos[i].second), *destinos[i]), i / 5, i % 5);
        }
        lblTotTributos = rotulo("lblTotTributos");
        lblTotTributos->setText(QStringLiteral("0,00"));
        g->addWidget(core::ComLegenda(QStringLiteral("VAL. TRIBUTOS"), lblTotTributos), 2, 4);
    }
    FrameDuplicatas = quadro("FrameDuplicatas", QStringLiteral("DUPLICATAS :"));
    GRIDDUPLICATAS = grade("GRIDDUPLICATAS");
    txttotduplic = textoNotafiscaleletronica("txttotduplic");
    btnduplc = core::BotaoSemPadrao("btnduplc", QStringLiteral("GERAR DUPLICATAS"));
    CMDZERADUPL = core::BotaoSemPadrao("CMDZERADUPL", QStringLiteral("ZERAR DUPLICATAS"));
    {
        auto* g = new QVBoxLayout(FrameDuplicatas);
        g->addWidget(GRIDDUPLICATAS);
        g->addWidget(new QLabel(QStringLiteral("DUPLO CLIQUE SOBRE O VENCIMENTO OU VALOR PARA ALTERA-LOS")));
        g->addWidget(core::ComLegenda(QStringLiteral("TOTAL DUPL."), txttotduplic));
    }
    {
        auto* g = new QGridLayout(abaTotais);
        g->addWidget(frameValores, 0, 0, 2, 1);
        g->addWidget(FrameDuplicatas, 0, 1);
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(btnduplc);
        botoes->addWidget(CMDZERADUPL);
        g->addLayout(botoes, 1, 1);
    }
    SSTabNFe->addTab(abaTotais, QStringLiteral("F5 - Totais / Duplicatas"));

    // 4: coupons.
    FRMCUPOM = quadro("FRMCUPOM", QStringLiteral("CUPOM: "));
    cmbmodelocupom = caixa("cmbmodelocupom", {QStringLiteral("2B"), QStringLiteral("2C"), QStringLiteral("2D")});
    txtnumeroecf = textoNotafiscaleletronica("txtnumeroecf");
    txtnumerocupom = textoNotafiscaleletronica("txtnumerocupom");
    cmdAddCupom = core::BotaoSemPadrao("cmdAddCupom", QStringLiteral("Adicionar"));
    cmdExcluirCupom = core::BotaoSemPadrao("cmdExcluirCupom", QStringLiteral("Excluir"));
    gridcupom = grade("gridcupom");
    {
        auto* g = new QGridLayout(FRMCUPOM);
        g->addWidget(core::ComLegenda(QStringLiteral("Modelo"), cmbmodelocupom), 0, 0);
        g->addWidget(core::ComLegenda(QStringLiteral("Nº ECF"), txtnumeroecf), 0, 1);
        g->addWidget(core::ComLegenda(QStringLiteral("Nº Cupom"), txtnumerocupom), 0, 2);
        g->addWidget(cmdAddCupom, 0, 3);
        g->addWidget(cmdExcluirCupom, 0, 4);
        g->addWidget(gridcupom, 1, 0, 1, 5);
    }
    SSTabNFe->addTab(FRMCUPOM, QStringLiteral("F6 - Cupons Vinculados"));
    layout->addWidget(SSTabNFe, 1, 0, 1, 3);

    // Additional information, actions and the total.
    frameDadosAdd = quadro("frameDadosAdd", QStringLiteral("INFORMAÇÕES ADICIONAIS: "));
    TXTINFOADICIONAL = nomeado(new QPlainTextEdit, "TXTINFOADICIONAL");
    // Tab leaves the box instead of typing a tab character, which keeps the keyboard path going
    // and lets the field's FocusOut rewrite the crash copy.
    TXTINFOADICIONAL->setTabChangesFocus(true);
    (new QVBoxLayout(frameDadosAdd))->addWidget(TXTINFOADICIONAL);
    Frame3 = quadro("Frame3", QStringLiteral("AÇÕES: "));
    cmdNovaNota = core::BotaoSemPadrao("cmdNovaNota", QStringLiteral("NOVO"));
    cmdConfirmar = core::BotaoSemPadrao("cmdConfirmar", QStringLiteral("SALVAR"));
    CMDEXCLUIR = core::BotaoSemPadrao("CMDEXCLUIR", QStringLiteral("EXCLUIR"));
    CMDSAIR1 = core::BotaoSemPadrao("CMDSAIR1", QStringLiteral("SAIR"));
    {
        auto* g = new QHBoxLayout(Frame3);
        g->addWidget(cmdNovaNota);
        g->addWidget(cmdConfirmar);
        g->addWidget(CMDEXCLUIR);
        g->addWidget(CMDSAIR1);
    }
    Frame10 = quadro("Frame10", QStringLiteral("TOTAL DA NOTA"));
    LBLTOTALNOTA = rotulo("LBLTOTALNOTA");
    LBLTOTALNOTA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (new QVBoxLayout(Frame10))->addWidget(LBLTOTALNOTA);
    layout->addWidget(frameDadosAdd, 2, 0);
    layout->addWidget(Frame3, 2, 1);
    layout->addWidget(Frame10, 2, 2);

    // The order Tab follows through the header.
    QWidget* ordem[] = {txtSerie,     txtNumeroNFe,     mskDtEmissao,       txtNaturezaOperacao, cmbTipoDucumento,
                        mskSaidaEntrada, MSKHORASAIDAENTRADA, cmbFormaPag, cmbFormaEmiss,     cmbFinalidadeEmiss,
                        cmbUF,        CMBCIDADES,       cmbTipoVenda,       cmbTipoConsumidor,   CMBMODALIDADEFRETE,
                        txtPedidoNfe, chkDevolucao,     chkCredito,         chkZerarTributos};
    // Tab order is set pair by pair along the array, so a field is moved or added by changing the
    // array alone. setTabOrder needs both widgets in one window, which holds here because the
    // layouts have already placed them under the page.
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    QWidget* itens[] = {TXTPRODCOD, TXTPRODDESCRICAO, TXTPRODVALUNI, TXTPRODQTD, lblProdValTot, TXTNCMPROD,
                        CMBPRODCFOP, chkNaoCompoe, chkZeraTribItem, cmdAdicionar};
    for (size_t i = 1; i < std::size(itens); ++i)
        setTabOrder(itens[i - 1], itens[i]);
    QWidget* volumes[] = {txtQtd, txtEspecie, txtMarca, txtNumero, txtPesoBruto, txtPesoLiquido, cmdAddVolume};
    for (size_t i = 1; i < std::size(volumes); ++i)
        setTabOrder(volumes[i - 1], volumes[i]);
    return aba;
}

// Builds the maintenance page: the notes being typed, the transmitted ones, the buttons that open
// the registers, and the actions. The lists get only their headers here; their rows come once an
// issuer is known.
QWidget* FrmNotaFiscalEletronica::montaAbaManutencao()
{
    auto* aba = new QWidget;
    auto* layout = new QGridLayout(aba);

    auto* emDigitacao = new QGroupBox(QStringLiteral("Lista de notas em digitação :"));
    GRIDNOTAMANUTENCAO = grade("GRIDNOTAMANUTENCAO");
    {
        auto* l = new QVBoxLayout(emDigitacao);
        l->addWidget(new QLabel(QStringLiteral(" DE DOIS CLIQUES SOBRE A NOTA QUE DESEJA EDITAR")));
        l->addWidget(GRIDNOTAMANUTENCAO);
    }
    auto* exportadas = new QGroupBox(QStringLiteral("Lista de Notas transmitidas :"));
    gridexportados = grade("gridexportados");
    (new QVBoxLayout(exportadas))->addWidget(gridexportados);
    montaGradeNotas(GRIDNOTAMANUTENCAO);
    montaGradeNotas(gridexportados);

    auto* cadastros = new QGroupBox(QStringLiteral("Cadastros :"));
    cmdEmpresas = core::BotaoSemPadrao("cmdEmpresas", QStringLiteral("EMPRESAS"));
    cmdClientes = core::BotaoSemPadrao("cmdClientes", QStringLiteral("CLIENTES"));
    cmdFornecedor = core::BotaoSemPadrao("cmdFornecedor", QStringLiteral("FORNECEDOR"));
    cmdProdutos = core::BotaoSemPadrao("cmdProdutos", QStringLiteral("PRODUTOS"));
    cmdcadtransp = core::BotaoSemPadrao("cmdcadtransp", QStringLiteral("TRANSPORTADORA"));
    cmdCodArmamento = core::BotaoSemPadrao("cmdCodArmamento", QStringLiteral("SÉRIE ARMAMENTO"));
    cmdCadANP = core::BotaoSemPadrao("cmdCadANP", QStringLiteral("CÓDIGO ANP"));
    {
        auto* l = new QVBoxLayout(cadastros);
        for (QPushButton* b : {cmdEmpresas, cmdClientes, cmdFornecedor, cmdProdutos, cmdcadtransp, cmdCodArmamento,
                               cmdCadANP})
            l->addWidget(b);
        l->addStretch();
    }
    // Left empty on purpose: monta hands this frame to the transmission side, which receives it in
    // montaAbas.
    frameOutros = quadro("frameOutros", QStringLiteral("Outros :"));

    auto* acoes = new QGroupBox(QStringLiteral("AÇÕES: "));
    CMDSAIR = core::BotaoSemPadrao("CMDSAIR", QStringLiteral("SAIR"));
    cmdImportExport = core::BotaoSemPadrao("cmdImportExport", QStringLiteral("TRANSMISSÃO"));
    cmdGerarnota = core::BotaoSemPadrao("cmdGerarnota", QStringLiteral("GERADOR DE NOTAS"));
    {
        auto* l = new QHBoxLayout(acoes);
        l->addWidget(cmdGerarnota);
        l->addWidget(cmdImportExport);
        l->addWidget(CMDSAIR);
    }
    layout->addWidget(emDigitacao, 0, 0);
    layout->addWidget(exportadas, 1, 0);
    layout->addWidget(cadastros, 0, 1);
    layout->addWidget(frameOutros, 1, 1);
    layout->addWidget(acoes, 2, 0, 1, 2);
    return aba;
}

// Gives the fields their focus and Enter behaviour, chooses which ones rewrite the crash copy, and
// connects the signals. Each option set below is a copy of the one before with one setting
// changed, so a change to the first reaches the later ones too.
void FrmNotaFiscalEletronica::ligaCampos()
{
    using core::ComportamentoCampo;
    ComportamentoCampo::Opcoes avanca;
    avanca.cores = ComportamentoCampo::Cores::Nenhuma;
    avanca.selecionaTexto = false;
    for (QWidget* w : std::initializer_list<QWidget*> {txtSerie, txtNumeroNFe, txtNaturezaOperacao, cmbTipoDucumento,
                                                       cmbUF, CMBCIDADES, cmbFinalidadeEmiss, cmbFormaEmiss,
                                                       cmbTipoVenda, cmbTipoConsumidor, mskDtEmissao, mskSaidaEntrada})
        ComportamentoCampo::aplica(w, avanca);
    ComportamentoCampo::Opcoes avancaSeleciona = avanca;
    avancaSeleciona.selecionaTexto = true;
    ComportamentoCampo::aplica(MSKHORASAIDAENTRADA, avancaSeleciona);
    // Enter must not move on by itself in the order field, because eventFilter sends it to the
    // button that adds items.
    ComportamentoCampo::Opcoes seleciona = avancaSeleciona;
    seleciona.enterAvanca = false;
    ComportamentoCampo::aplica(txtPedidoNfe, seleciona);

    // Leaving these fields rewrites the crash copy (the series and the number
    // check their text first).
    for (QWidget* w : std::initializer_list<QWidget*> {
             txtNaturezaOperacao, cmbTipoDucumento, cmbUF, CMBCIDADES, cmbFinalidadeEmiss, mskDtEmissao,
             mskSaidaEntrada, cmbFormaEmiss, MSKHORASAIDAENTRADA, TXTINFOADICIONAL, txtSerie, txtNumeroNFe,
             cmbFormaPag, txtQtd, txtEspecie, txtMarca, txtNumero, txtPesoBruto, txtPesoLiquido})
        m_camposQueda.insert(w);

    // Each of these connects one part of the note. The matching filtra functions get their turn in
    // eventFilter.
    ligaCabecalho();
    ligaItens();
    ligaTotais();
    ligaCarga();
    ligaTransporte();
    ligaReferencias();
    // textChanged also fires when code sets the text, so clearing the header or proposing a new
    // number runs numeroMudou as much as typing does.
    connect(txtNumeroNFe, &QLineEdit::textChanged, this, &FrmNotaFiscalEletronica::numeroMudou);
    // activated fires for the operator's choice only. Code that sets the UF has to call
    // CarregaCidadesUF itself, as ProximoNumeroNFe does.
    connect(cmbUF, &QComboBox::activated, this, &FrmNotaFiscalEletronica::CarregaCidadesUF);
    connect(cmdConfirmar, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdConfirmar_Click);
    connect(cmdNovaNota, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdNovaNota_Click);
    connect(CMDSAIR, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDSAIR_Click);
    connect(CMDSAIR1, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDSAIR_Click);
    // Changing the page emits currentChanged, so these buttons refresh the lists just as a click
    // on the tab would.
    connect(cmdGerarnota, &QPushButton::clicked, this, [this] { SSTab2->setCurrentIndex(0); });
    connect(cmdImportExport, &QPushButton::clicked, this, [this] { SSTab2->setCurrentIndex(2); });
    // The registers pass the rights gate, as from the main window's menu.
    connect(cmdEmpresas, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmCadProp"), QStringLiteral("CADASTRO DE EMPRESA")); });
    connect(cmdClientes, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes")); });
    connect(cmdFornecedor, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmCadForn"), QStringLiteral("CADASTRO DE FORNECEDORES")); });
    connect(cmdProdutos, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmProdutos"), QStringLiteral("CADASTROS DE PRODUTOS")); });
    connect(cmdEnderecos, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdEnderecos_Click);
}

void FrmNotaFiscalEletronica::abreCadastro(const QString& formulario, const QString& titulo)
{
    core::abreFormularioProtegido(formulario, titulo, this);
}

// The label is the one place that holds the current issuer, and an empty text means that none is
// chosen. Callers pass it on to every list and numbering query.
QString FrmNotaFiscalEletronica::cnpjEmitente() const { return lblEmitenteCNPJ->text(); }

QString FrmNotaFiscalEletronica::nomeEmitente() const { return lblEmitenteNome->text(); }

// m_carregada is set in the last line of carrega, so this stays false throughout the first load,
// even when the window is already on screen.
bool FrmNotaFiscalEletronica::visivelParaQueda() const { return m_carregada && isVisible(); }

// ---------------------------------------------------------------- load

void FrmNotaFiscalEletronica::carrega()
{
    // Prepares the window for use. Settings are read first, then the note is emptied, an issuer
    // chosen, the lists filled and the folders prepared; the later steps need the CNPJ that
    // SelecionaEmitentePadrao leaves in the label.
    ULT_TRIB_UTILIZADA().clear();
    RATEAR_SEGURO = RATEAR_FRETE = RATEAR_DESCONTO = RATEAR_DESPESAS = false;
    CarregaCasasDecimaisNFe();
    ConsultaVersaoMonitor();
    m_ipiForaBcIcms = core::LeConfigura(QStringLiteral("CONF_NFE_IPI_FORA_BC_ICMS")) == QLatin1String("S");
    CorrigeNomesEmpresas();
    // The setting says "do not round" while the member says "round", so the value is turned round:
    // "S" becomes "N", and anything else, a blank included, becomes "S".
    m_arredondaTotal = core::LeConfigura(QStringLiteral("CONF_NAO_ARREDONDA_TOTAL_NFE")) == QLatin1String("S")
        ? QStringLiteral("N")
        : QStringLiteral("S");
    ladoTransmissao().HabilitaCfopBaixaEstoque(*this, false);
    ConfiguraGradeVeiculos();
    ConfiguraGradeVolumes();
    // If this changes the page, abaExternaMudou runs at once, still with whatever issuer the label
    // holds. The lists are therefore loaded again below, after the issuer has been chosen.
    SSTab2->setCurrentIndex(1);
    SSTabNFe->setCurrentIndex(0);
    // Must come before the choice of the issuer: it empties the CNPJ label, and with no issuer
    // shown SelecionaEmitentePadrao goes for the default firm before it opens a search.
    LimpaNota();
    SelecionaEmitentePadrao();
    ladoTransmissao().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    ListaNotasEmDigitacao(cnpjEmitente());
    RecalculaTributosItens();
    SomaTotaisNota(QString());
    ConfiguraGradeDuplicatas();
    ladoTransmissao().ListaNotasTransmitidas(*this, cnpjEmitente(), true, false);
    ladoTransmissao().CriaPastasNFe(cnpjEmitente());
    ladoTransmissao().OrganizaArquivosNFe(cnpjEmitente());
    ApagaVisualizacoesProcNFe();
    // Comes after all the resets above, which blank the very fields of the note; run earlier,
    // anything it restored to them would be wiped.
    RecuperaNotaQueda();
    m_carregada = true;
}

void FrmNotaFiscalEletronica::changeEvent(QEvent* evento)
{
    shell::FormularioProtegido::changeEvent(evento);
    // ActivationChange arrives on losing the activation too, hence the second test.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) {
        const QScreen* tela = screen();
        const int topo = tela ? tela->availableGeometry().top() : 0;
        // Only the height changes; the horizontal position is kept. With 1440 twips to the inch,
        // 50 twips are about 3 pixels at 96 dpi, measured from the top of the usable screen area
        // so that a bar at the top does not cover the window.
        move(x(), topo + core::TwipsParaPixels(50, this));
    }
}

// ---------------------------------------------------------------- resets

// The note's body emptied: instalments, recipient, header, item line and grid,
// totals, additional information, volumes, coupons, vehicles; the issuer stays.
void FrmNotaFiscalEletronica::LimpaCorpoNota()
{
    LimpaDuplicatasNota();
    LimpaCamposDestinatario();
    LimpaCamposCabecalho();
    LimpaLinhaItem();
    Config_Grade();
    ZeraTotaisNota();
    TXTINFOADICIONAL->clear();
    LimpaVolumesNota();
    LimpaCamposCupom();
    ConfiguraGradeCupons();
    ConfiguraGradeVeiculos();
    ConfiguraGradeVolumes();
}

// Resets everything that belongs to one note: the body, the issuer, the ticks the body reset
// leaves alone, the crash copy and the shared state. The next step is normally
// SelecionaEmitentePadrao, which chooses an issuer again.
void FrmNotaFiscalEletronica::LimpaNota()
{
    LimpaCamposEmitente();
    LimpaCorpoNota();
    chkDevolucao->setChecked(false);
    ApagaNotaQueda();
    SERIE_ARMA_ITEM.clear();
    chkZerarTributos->setChecked(false);
    // The last tax rule and the exchange arrays are shared state outside the window object.
    // Without these two calls the next note would start with the references and addresses of the
    // one before.
    ULT_TRIB_UTILIZADA().clear();
    EsvaziaVetoresNFe();
    // Forgets which note was on screen, together with its new coupons, so that neither carries
    // over to the next one.
    m_identidade = {};
    m_cuponsNovos.clear();
}

// The certificate's serial goes with the issuer and is cleared along with its three labels.
void FrmNotaFiscalEletronica::LimpaCamposEmitente()
{
    lblEmitenteNome->clear();
    lblEmitenteCNPJ->clear();
    lblEmitenteIE->clear();
    m_serieCertificado.clear();
}

void FrmNotaFiscalEletronica::LimpaCamposDestinatario()
{
    for (QLabel* l : {lblTipoDocumento, lblNumeroDucumento, lblRazaoNome, lblMunicipio, lblUF, lblBairro, lblEndereco,
                      lblNumero, LBLCLICOD, LBLREGIME})
        l->clear();
}

// Blanks the header and then puts back the two defaults a new note starts with, cash and no
// transport. The return and zero-tax ticks are not touched here; LimpaNota clears them.
void FrmNotaFiscalEletronica::LimpaCamposCabecalho()
{
    // The series goes before the number because clearing the number fires numeroMudou, which reads
    // the series as well.
    txtSerie->clear();
    txtNumeroNFe->clear();
    mskDtEmissao->setMask(MASCARA_DATA_NOTAFISCALELETRONICA);
    mskDtEmissao->setText(QString());
    mskSaidaEntrada->setMask(MASCARA_DATA_NOTAFISCALELETRONICA);
    mskSaidaEntrada->setText(QString());
    MSKHORASAIDAENTRADA->setMask(MASCARA_HORA_NOTAFISCALELETRONICA);
    MSKHORASAIDAENTRADA->setText(QString());
    txtNaturezaOperacao->clear();
    for (QComboBox* c : {cmbTipoDucumento, cmbFormaPag, cmbFormaEmiss, cmbFinalidadeEmiss, cmbTipoConsumidor,
                         cmbTipoVenda, cmbUF, CMBCIDADES})
        poeNotafiscaleletronica(c, QString());
    txtPedidoNfe->clear();
    chkCredito->setChecked(false);
    // The loop above has just blanked the payment form, so the default has to be written after it.
    // An empty payment form would make habilitaQuadrosDaNota close the instalments.
    poeNotafiscaleletronica(cmbFormaPag, DINHEIRO);
    poeNotafiscaleletronica(CMBMODALIDADEFRETE, FRETE_SEM_TRANSPORTE);
}

void FrmNotaFiscalEletronica::LimpaCamposCupom()
{
    poeNotafiscaleletronica(cmbmodelocupom, QString());
    txtnumeroecf->clear();
    txtnumerocupom->clear();
}

// Leaves a header row and one blank row. Nothing of the previous carrier's vehicles remains.
void FrmNotaFiscalEletronica::ConfiguraGradeVeiculos()
{
    GRIDVEICULOS->Clear();
    GRIDVEICULOS->setRows(2);
    GRIDVEICULOS->setCols(2);
    GRIDVEICULOS->setColWidth(0, 300);
    GRIDVEICULOS->setColWidth(1, 1200);
    GRIDVEICULOS->setColAlignment(0, 1);
    GRIDVEICULOS->setColAlignment(1, 1);
    GRIDVEICULOS->setTextMatrix(0, 0, QString());
    GRIDVEICULOS->setTextMatrix(0, 1, QStringLiteral("VEICULO"));
}

// Parts of the note completed elsewhere: the window calls them at its moments.

void FrmNotaFiscalEletronica::CarregaCidadesUF()
{
    // Refills the city list for the UF on screen. With a blank UF, or one that ESTADOS does not
    // know, it returns early and the list stays as it was.
    const QString uf = cmbUF->currentText();
    if (uf.isEmpty())
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    core::Registros estado =
        cx.consulta(QStringLiteral("SELECT ID_ESTADO, EST_SIGL FROM ESTADOS WHERE EST_SIGL = ? LIMIT 1"), {uf});
    if (estado.eof())
        return;
    // Cities without a code are left out, since the entries are written as "name - code". The
    // state's abbreviation is taken from the ESTADOS row and not from the typed text.
    core::Registros r = cx.consulta(QStringLiteral("SELECT CONCAT_WS(' - ', CID_NOM, CID_COD) FROM CIDADES "
                                                   "WHERE CID_EST = ? AND CID_COD IS NOT NULL AND CID_COD <> ''"),
                                    {estado.texto(1)});
    // Clearing the combo also empties its edit field, so the text is kept and written back
    // afterwards. It is shown even when the new list does not contain it.
    const QString atual = CMBCIDADES->currentText();
    CMBCIDADES->clear();
    for (; !r.eof(); r.proximo())
        CMBCIDADES->addItem(r.texto(0));
    poeNotafiscaleletronica(CMBCIDADES, atual);
}

// ---------------------------------------------------------------- issuer and numbering

void FrmNotaFiscalEletronica::habilitaQuadrosDaNota()
{
    // Without an issuer the whole note is closed to typing. This pass opens or closes all the
    // frames, and the one below can only close some of them again, so their order matters.
    const bool comEmitente = !cnpjEmitente().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*> {frameDadosNota, frameProdutos, frameValores, frameDadosAdd,
                                                       frmDadosCli, FrameDuplicatas, btnduplc, CMDZERADUPL})
        w->setEnabled(comEmitente);
    // With a blank payment form or this cash entry there is nothing to pay in instalments, so
    // their frame and buttons stay closed even with an issuer.
    const QString pagamento = cmbFormaPag->currentText();
    if (pagamento.isEmpty() || pagamento == QStringLiteral("0-À Vista"))
        for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
            w->setEnabled(false);
}

// Chooses the issuer of a new note. The recipient, header, item line, items, totals and additional
// information are blanked before the choice, so they are gone even when the search that follows
// brings nothing.
void FrmNotaFiscalEletronica::SelecionaEmitentePadrao()
{
    LimpaCamposDestinatario();
    LimpaCamposCabecalho();
    LimpaLinhaItem();
    Config_Grade();
    ZeraTotaisNota();
    TXTINFOADICIONAL->clear();
    GravaNotaQueda();

    // An issuer already on screen means that another one is wanted, so the search opens; this is
    // the way F1 takes. After LimpaNota the label is empty, and the firm marked as the NF-e
    // default is tried first.
    if (!cnpjEmitente().isEmpty()) {
        MOSTRA_EMI_EMPRESA(core::PesquisaEmpresa());
    } else {
        core::Conexao& cx = core::CONEXAO_GERAL();
        core::Registros padrao =
            cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_PADRAO_NFE = 'S' LIMIT 1"));
        if (!padrao.eof()) {
            const QString codigo = padrao.texto(0);
            if (!cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_COD = ?"), {codigo}).eof())
                MOSTRA_EMI_EMPRESA(codigo);
        } else {
            // Reached only when no firm is marked as the default. Firms are tried from the highest
            // code down.
            core::Registros firmas = cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS ORDER BY EMP_COD DESC"));
            if (firmas.eof()) {
                platform::interaction().show(this, {QStringLiteral("Operação não pode prosseguir!"),
                                                    QStringLiteral("Nenhuma empresa cadastrada, Verifique"),
                                                    Icon::Critical});
                // No firm to choose from: the note frames stay closed, as
                // whenever no issuer is shown.
                habilitaQuadrosDaNota();
                return;
            }
            for (; !firmas.eof(); firmas.proximo()) {
                const QString codigo = firmas.texto(0);
                MOSTRA_EMI_EMPRESA(codigo);
                if (!cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? LIMIT 1"),
                                 {codigo})
                         .eof())
                    break;
            }
        }
        // A refused firm leaves the label empty, so the operator is asked after all. An empty
        // answer goes through MOSTRA_EMI_EMPRESA as well and leaves the window without an issuer.
        if (cnpjEmitente().isEmpty())
            MOSTRA_EMI_EMPRESA(core::PesquisaEmpresa());
    }

    // Done after the issuer is known, because the nature comes from that issuer's last transmitted
    // note. The header was blanked at the top, so a value written earlier would have been lost.
    if (!cnpjEmitente().isEmpty()
        && core::LeConfiguracaoGeral(QStringLiteral("CONF_NFE_FIXA_ULTIMA_NATUREZA")) == QLatin1String("S"))
        txtNaturezaOperacao->setText(NaturezaUltimaTransmitida(cnpjEmitente()));
    // Comes last because it depends on both the CNPJ label and the payment form, which the steps
    // above may have changed.
    habilitaQuadrosDaNota();
    GravaNotaQueda();
}

// Shows a firm as the issuer and starts its numbering. The old issuer is removed first, so an
// empty or unknown code ends with no issuer, and ProximoNumeroNFe then blanks the header.
void FrmNotaFiscalEletronica::MOSTRA_EMI_EMPRESA(const QString& codigo)
{
    LimpaCamposEmitente();
    core::Registros r;
    if (!codigo.isEmpty())
        r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID FROM EMPRESAS "
                           "WHERE EMP_COD = ?"),
            {codigo});
    if (!r.eof()) {
        // A firm that RecusaDoEmitente turns down is explained to the operator and not shown. The
        // return also skips the list and the numbering, so the header stays as it was before the
        // call.
        if (const auto recusa = RecusaDoEmitente(r)) {
            platform::interaction().show(this, *recusa);
            LimpaCamposEmitente();
            return;
        }
        // The labels are the stored state: nomeEmitente hands this upper-case name on to the
        // numbering and the queries.
        lblEmitenteNome->setText(r.texto(QStringLiteral("EMP_NOM")).toUpper());
        lblEmitenteCNPJ->setText(r.texto(QStringLiteral("EMP_CNPJ")));
        lblEmitenteIE->setText(r.texto(QStringLiteral("EMP_IE")));
    }
    // Both steps read the CNPJ from the label, so they have to follow the lines that fill it.
    ladoTransmissao().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    ProximoNumeroNFe();
}

// Proposes the header of a new note for the current issuer: series, number, today's dates, the
// usual choices, the firm's state and city, and its standard additional text. Without an issuer
// the same fields are blanked instead.
void FrmNotaFiscalEletronica::ProximoNumeroNFe()
{
    const QString cnpj = cnpjEmitente();
    if (cnpj.isEmpty()) {
        txtSerie->clear();
        txtNumeroNFe->clear();
        mskDtEmissao->setMask(MASCARA_DATA_NOTAFISCALELETRONICA);
        mskDtEmissao->setText(QString());
        mskSaidaEntrada->setMask(MASCARA_DATA_NOTAFISCALELETRONICA);
        mskSaidaEntrada->setText(QString());
        MSKHORASAIDAENTRADA->setMask(MASCARA_HORA_NOTAFISCALELETRONICA);
        MSKHORASAIDAENTRADA->setText(QString());
        for (QComboBox* c : {cmbTipoDucumento, cmbFormaPag, cmbFormaEmiss, cmbFinalidadeEmiss, cmbUF, CMBCIDADES})
            poeNotafiscaleletronica(c, QString());
        TXTNCMPROD->clear();
        txtNaturezaOperacao->clear();
        TXTINFOADICIONAL->clear();
        return;
    }
    const Numeracao n = ProximaNumeracao(cnpj, nomeEmitente());
    // Setting the number fires numeroMudou, which looks for instalments under the series on
    // screen. The series therefore has to be in place first, or the old series would be paired
    // with the new number.
    txtSerie->setText(n.serie);
    txtNumeroNFe->setText(n.numero);

    // Day, month and year in ten characters, matching the ##/##/#### mask of both date fields.
    const QString hoje = platform::agora().date().toString(QStringLiteral("dd/MM/yyyy"));
    mskDtEmissao->setText(hoje);
    mskSaidaEntrada->setText(hoje);
    MSKHORASAIDAENTRADA->setText(QStringLiteral("00:00:00"));
    poeNotafiscaleletronica(cmbTipoDucumento, QStringLiteral("1-Saida"));
    poeNotafiscaleletronica(cmbFormaPag, DINHEIRO);
    // Only with this setting on are the sale and consumer types taken from the last ones used;
    // otherwise they keep what they show.
    if (core::LeConfigura(QStringLiteral("CONF_NFE_RETORNA_ULTIMO_UTILIZADO")) == QLatin1String("S")) {
        poeNotafiscaleletronica(cmbTipoVenda, RETORNA_ULTIMO_UTILIZADO(QStringLiteral("TIPO VENDA")));
        poeNotafiscaleletronica(cmbTipoConsumidor, RETORNA_ULTIMO_UTILIZADO(QStringLiteral("TIPO CONSUMIDOR")));
    }
    poeNotafiscaleletronica(cmbFormaEmiss, QStringLiteral("1 - Normal"));
    poeNotafiscaleletronica(cmbFinalidadeEmiss, QStringLiteral("1-NF-e Normal"));

    core::Conexao& cx = core::CONEXAO_GERAL();
    core::Registros emp = cx.consulta(
        QStringLiteral("SELECT EMP_UF, EMP_CID FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
        {cnpj, nomeEmitente()});
    const QString uf = emp.eof() ? QString() : emp.texto(0);
    const QString cidade = emp.eof() ? QString() : emp.texto(1);
    // Setting the UF from code does not emit activated, so the city list is loaded by the explicit
    // call. The city is written after that, because the loading empties and refills its combo.
    poeNotafiscaleletronica(cmbUF, uf);
    CarregaCidadesUF();
    // The firm's city may be stored as a name or as a code. The name is tried first, and the query
    // below tries the code; if both fail the city stays blank for the operator to fill in.
    core::Registros cid = cx.consulta(QStringLiteral("SELECT CONCAT_WS(' - ', CID_NOM, CID_COD) FROM CIDADES "
                                                     "WHERE CID_EST = ? AND CID_NOM = ? LIMIT 1"),
                                      {uf, cidade});
    if (cid.eof())
        cid = cx.consulta(QStringLiteral("SELECT CONCAT_WS(' - ', CID_NOM, CID_COD) FROM CIDADES "
                                         "WHERE CID_EST = ? AND CID_COD = ? LIMIT 1"),
                          {uf, cidade});
    poeNotafiscaleletronica(CMBCIDADES, cid.eof() ? QString() : cid.texto(0));

    TXTNCMPROD->clear();
    // Replaces the whole text with the issuer's standard one, so anything typed there before a
    // change of issuer is lost.
    TXTINFOADICIONAL->setPlainText(
        core::BuscaCampo(QStringLiteral("EMP_CNPJ"), QStringLiteral("EMP_INFONFE"), QStringLiteral("EMPRESAS"), cnpj,
                         true));
}

// Runs when the series field is left. A valid series is rewritten with leading zeros, while an
// invalid one is reported and left as typed, without pulling the focus back. The crash copy is
// written in both cases.
void FrmNotaFiscalEletronica::serieSaiu()
{
    const QString s = txtSerie->text();
    if (SerieValida(s))
        txtSerie->setText(SerieComZeros(s.toLongLong()));
    else
        platform::interaction().show(this, {QStringLiteral("ATENÇÃO"), QStringLiteral("NUMERO DE SÉRIE INVÁLIDO"),
                                            Icon::Critical});
    GravaNotaQueda();
}

// The same treatment for the note number. When the padding changes the text, setText fires
// numeroMudou once more with the padded number.
void FrmNotaFiscalEletronica::numeroSaiu()
{
    const QString n = txtNumeroNFe->text();
    if (NumeroValido(n))
        txtNumeroNFe->setText(NumeroComZeros(n.toLongLong()));
    else
        platform::interaction().show(this,
                                     {QStringLiteral("ATENÇÃO"), QStringLiteral("NUMERO INVÁLIDO"), Icon::Critical});
    GravaNotaQueda();
}

// Runs at every change of the number, each typed digit included, so the function it calls is also
// given half-typed numbers. The series is read from the screen, which is why code that fills the
// header sets the series first.
void FrmNotaFiscalEletronica::numeroMudou()
{
    ApagaDuplicatasSemNota(cnpjEmitente(), txtSerie->text(), txtNumeroNFe->text());
}

// Rebuilds the list of notes being typed and then has the transmission side refresh its exported
// list. With no CNPJ the grid keeps only its header and blank row.
void FrmNotaFiscalEletronica::ListaNotasEmDigitacao(const QString& cnpj)
{
    // Drawing is held back while rows go in and must be switched on again at the end, whether or
    // not there were notes.
    GRIDNOTAMANUTENCAO->setRedraw(false);
    montaGradeNotas(GRIDNOTAMANUTENCAO);
    if (!cnpj.isEmpty()) {
        // Each note goes in just before the blank last row. With 2 rows the first is put at row 1,
        // then with 3 rows the next at row 2, so the notes keep the order in which they were read.
        for (const NotaEmDigitacao& n : NotasEmDigitacao(cnpj, nomeEmitente()))
            GRIDNOTAMANUTENCAO->adicionaCelulas({n.codigo, n.destinatario, n.descricao, n.total, n.emissao},
                                                GRIDNOTAMANUTENCAO->Rows() - 1);
    }
    GRIDNOTAMANUTENCAO->setRedraw(true);
    ladoTransmissao().ListaNotasExportadas(*this, cnpj);
}

// ---------------------------------------------------------------- actions

void FrmNotaFiscalEletronica::cmdNovaNota_Click()
{
    const QString serie = txtSerie->text();
    const QString numero = txtNumeroNFe->text();
    // The question is asked only when the number on screen belongs to a note already stored for
    // this issuer. The two validity tests come first so that only accepted texts are converted to
    // numbers.
    if (SerieValida(serie) && NumeroValido(numero)
        && ExisteNotaDoEmitente(cnpjEmitente(), serie.toLongLong(), numero.toLongLong())) {
        const Button b = platform::interaction().show(
            this, {QStringLiteral("Atenção"),
                   QStringLiteral("Deseja realmente limpar as informações que estão na tela ?\r\n"
                                  "Obs.: Qualquer alteração que tenha sido feita será perdida."),
                   Icon::Question, {Button::Yes, Button::No}, Button::No});
        if (b != Button::Yes) {
            // Refusing keeps the note and puts the focus on the save button, the likely next step.
            cmdConfirmar->setFocus();
            return;
        }
    }
    // Emptying the note also empties the issuer label, so the call below starts from the default
    // firm and does not open the search an issuer on screen would bring.
    LimpaNota();
    SelecionaEmitentePadrao();
}

// Both exit buttons and the Esc key end in reject, so the checks there apply to all three.
void FrmNotaFiscalEletronica::CMDSAIR_Click() { reject(); }

// The one way out of the window. It may refuse to close, and only a real closing drops the crash
// copy and the shared arrays.
void FrmNotaFiscalEletronica::reject()
{
    // While the window is disabled a request to close is ignored without a message.
    if (!isEnabled())
        return;
    // More than two grid rows count as items already typed. The window then stays open and turns
    // to the typing page, where the note can be saved or cleared.
    if (griditens->Rows() > 2) {
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("Dados de NF-e preenchidos, salve ou limpe esses dados "
                                                           "para poder sair."),
                                            Icon::Information});
        SSTab2->setCurrentIndex(0);
        return;
    }
    // Leaving in the normal way means there is nothing to recover next time. The arrays outlive
    // the window and would otherwise show their contents in the next one.
    ApagaNotaQueda();
    EsvaziaVetoresNFe();
    shell::FormularioProtegido::reject();
}

// Reads the lists of a page again each time it is shown, so that they reflect what was saved or
// transmitted on the other pages. The typing page, 0, has no list to refresh.
void FrmNotaFiscalEletronica::abaExternaMudou(int aba)
{
    if (aba == 1) {
        ListaNotasEmDigitacao(cnpjEmitente());
    } else if (aba == 2) {
        ladoTransmissao().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
        ladoTransmissao().ListaNotasTransmitidas(*this, cnpjEmitente(), true, false);
    }
}

void FrmNotaFiscalEletronica::abaInternaMudou(int aba)
{
    // One target for each inner tab, in tab order; a new tab needs its entry at the same position.
    QWidget* alvos[] = {cmdEnderecos, cmdAdicionar, txtQtd, TXTTOTALPRODUTOS, cmbmodelocupom};
    // A tab widget reports -1 when it has no page, and a page beyond the array has no target.
    if (aba < 0 || aba >= int(std::size(alvos)))
        return;
    QWidget* alvo = alvos[aba];
    // A target that is hidden or disabled is passed over. This happens, for instance, with the
    // item button while no issuer has opened the frame.
    if (alvo->isVisible() && alvo->isEnabled() && alvo->focusPolicy() != Qt::NoFocus)
        alvo->setFocus();
}

// ---------------------------------------------------------------- keys and field events

bool FrmNotaFiscalEletronica::eventFilter(QObject* objeto, QEvent* evento)
{
    // The parts of the note see every event first, and one that returns true ends the handling.
    // The general keys and the crash copy below apply only to what they let through.
    if (filtraCabecalho(objeto, evento))
        return true;
    if (filtraItens(objeto, evento))
        return true;
    if (filtraTotais(objeto, evento))
        return true;
    if (filtraCarga(objeto, evento))
        return true;
    if (filtraTransporte(objeto, evento))
        return true;
    // Zero means that the event is not a key meant for this window, and the FocusOut branch gets
    // its chance.
    if (const int tecla = core::TeclaDaJanela(this, objeto, evento)) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        // Enter in the order field jumps to the button that adds items, skipping the rest of the
        // header. It is the last step of the header by keyboard.
        if (objeto == txtPedidoNfe && enter) {
            cmdAdicionar->setFocus();
            return true;
        }
        // Enter on a button presses it.
        if (auto* b = qobject_cast<QPushButton*>(objeto); b && enter) {
            b->click();
            return true;
        }
        // Only plain keys are shortcuts here; combinations with Ctrl, Alt or Shift go on to the
        // control. The keypad flag is allowed because it marks where a key sits and not a
        // combination.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier)
            if (trataTecla(tecla))
                return true;
    } else if (evento->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching to another window or opening a popup, such as a combo's list, is not leaving
        // the field. Without this test a message box could set off the check of the series or the
        // number again.
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason)
            if (auto* w = qobject_cast<QWidget*>(objeto); w && m_camposQueda.contains(w))
                saiuDoCampo(w);
    }
    // A FocusOut handled above still arrives here, so the control also receives it and can finish
    // its own work.
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

// serieSaiu and numeroSaiu write the crash copy themselves after padding the text, so on each path
// it is written once.
void FrmNotaFiscalEletronica::saiuDoCampo(QWidget* campo)
{
    if (campo == txtSerie)
        serieSaiu();
    else if (campo == txtNumeroNFe)
        numeroSaiu();
    else
        GravaNotaQueda();
}

// Carries out the window's shortcut keys for the outer page on screen. True means that the key is
// used up; false lets it go on to the control, as with F3 outside the typing page.
bool FrmNotaFiscalEletronica::trataTecla(int tecla)
{
    const int aba = SSTab2->currentIndex();
    const bool digitacao = aba == 0;
    const bool transmissao = aba == 2;
    // Keys F2, F3, F4 and F7 work in two steps: pressed on another inner tab they only show their
    // own tab, and pressed there they run the search. F3 from the recipient tab thus shows the
    // items first, and a second F3 looks for a product.
    const auto mostraOuFaz = [this](int interna, const std::function<void()>& faz) {
        if (SSTabNFe->currentIndex() != interna)
            SSTabNFe->setCurrentIndex(interna);
        else
            faz();
    };
    switch (tecla) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        teclaF1();
        return true;
    case Qt::Key_F2:
    case Qt::Key_F7: {
        // F2 searches the customers, F7 the suppliers.
        const bool fornecedor = tecla == Qt::Key_F7;
        // On the typing page the choice goes into the note and its crash copy; on the transmission
        // page it goes to that page's own recipient. On the maintenance page the key is not used.
        if (digitacao)
            mostraOuFaz(0, [this, fornecedor] {
                PesquisaDestinatario(fornecedor);
                GravaNotaQueda();
            });
        else if (transmissao)
            destinatarioTransmissao(fornecedor);
        else
            return false;
        return true;
    }
    case Qt::Key_F3:
        if (!digitacao)
            return false;
        // The item line is emptied before the search, so that nothing of a half-typed item mixes
        // with the chosen product.
        mostraOuFaz(1, [this] {
            LimpaLinhaItem();
            CarregaProdutoItem();
        });
        return true;
    case Qt::Key_F4:
        if (!digitacao)
            return false;
        mostraOuFaz(2, [this] {
            PesquisaTransportadoraNFe();
            GravaNotaQueda();
        });
        return true;
    case Qt::Key_F5:
    case Qt::Key_F6:
        if (!digitacao)
            return false;
        // Unlike F2 to F4, these keys just show their tab; pressing them again there does nothing
        // more.
        SSTabNFe->setCurrentIndex(tecla == Qt::Key_F5 ? 3 : 4);
        return true;
    case Qt::Key_F8:
        if (!digitacao)
            return false;
        PesquisaCfopNatureza();
        GravaNotaQueda();
        return true;
    default:
        return false;
    }
}

void FrmNotaFiscalEletronica::teclaF1()
{
    // F1 changes the issuer. With one already shown the default firm is not tried and the search
    // opens, since the label is not emptied first, and the note on screen is blanked on the way.
    const int aba = SSTab2->currentIndex();
    SelecionaEmitentePadrao();
    // The outer page does not change here, so abaExternaMudou will not run and the lists of the
    // page on view are read again by hand.
    if (aba == 2) {
        ladoTransmissao().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
        ladoTransmissao().ListaNotasTransmitidas(*this, cnpjEmitente(), true, false);
    } else if (aba == 1) {
        ListaNotasEmDigitacao(cnpjEmitente());
    }
    // A newly chosen issuer may not have its folders yet.
    ladoTransmissao().CriaPastasNFe(cnpjEmitente());
}

// Lets the operator choose a customer or a supplier on the transmission page and shows the choice
// there, without touching the recipient of the note being typed.
void FrmNotaFiscalEletronica::destinatarioTransmissao(bool fornecedor)
{
    QString texto;
    if (fornecedor) {
        const QString codigo = core::PesquisaFornecedor();
        // The text is built as "code - name", with a mark at the end for suppliers: code 15 gives
        // "15 - NAME (FORNECEDOR)", where a customer would give "15 - NAME". The mark tells the
        // two registers apart when the same code exists in both.
        if (!codigo.isEmpty())
            texto = codigo + QStringLiteral(" - ")
                + core::BuscaCampo(QStringLiteral("FORCOD"), QStringLiteral("FORNOM"), QStringLiteral("FORNECEDORES"),
                                   codigo, true)
                + QStringLiteral(" (FORNECEDOR)");
    } else {
        const QString codigo = core::PesquisaClienteFantasia(false);
        if (!codigo.isEmpty())
            texto = codigo + QStringLiteral(" - ")
                + core::BuscaCampo(QStringLiteral("CLICOD"), QStringLiteral("CLINOM"), QStringLiteral("CLIENTES"),
                                   codigo, true);
    }
    // An empty search result is passed on as an empty text. The transmitted list is read after it,
    // so that it follows the recipient now shown.
    ladoTransmissao().MostraDestinatario(*this, texto);
    ladoTransmissao().ListaNotasTransmitidas(*this, cnpjEmitente(), true, false);
}

} // namespace nfe::entry
