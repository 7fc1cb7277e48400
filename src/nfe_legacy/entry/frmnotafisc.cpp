// The older NF-e window: its layout, the load and the close, the tab change,
// the function keys, the reset routines, the grid set-ups and the buttons of
// the register and filter frames.
#include "frmnotafisc.h"

#include "ladotransmissaonotafisc.h"
#include "numeracaonotafisc.h"

#include "nfe/entry/estadonfe.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/nomeado.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/pesquisasprontas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nfe_legacy::entry {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

// Every date field of the form uses this mask, and the code fills the filter dates with text
// formatted as dd/MM/yyyy. The mask and that format must change together, or the text would no
// longer fit the slots.
const QString MASCARA_DATA_NOTAFISC = QStringLiteral("##/##/####");
const QString MASCARA_HORA_NOTAFISC = QStringLiteral("##:##:##");

// Builds an editable combo that starts blank. The user may type text that matches no item, so code
// that reads such a field has to work from the text and cope with a current index of -1.
QComboBox* caixaNotaFisc(const char* nome, const QStringList& itens)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    // Without NoInsert, pressing Enter on typed text would add it to the list, and the fixed
    // choices would grow while the form is in use.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(itens);
    // Adding items to an empty combo selects the first one, so a list without a leading blank
    // would show its first choice as if the user had picked it. The reset routines use this same
    // pair of calls to come back to the blank state.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// The widget is born without a parent. It gets an owner when it is placed in the layout of a
// frame, so a field created here but never placed would not be destroyed with the form.
QLineEdit* textoNotaFisc(const char* nome) { return nomeado(new QLineEdit, nome); }

QLabel* rotuloNotaFisc(const char* nome) { return nomeado(new QLabel, nome); }

QGroupBox* quadroNotaFisc(const char* nome, const QString& legenda)
{
    return nomeado(new QGroupBox(legenda), nome);
}

core::Grade* gradeNotaFisc(const char* nome) { return nomeado(new core::Grade, nome); }

core::MascaraEdit* mascaraNotaFisc(const char* nome, const QString& mascara)
{
    return nomeado(new core::MascaraEdit(mascara), nome);
}

// A caption and its field (core::ComLegenda) at a cell of a grid layout.
void poeCampoNotaFisc(QGridLayout* g, int linha, int coluna, const QString& legenda, QWidget* campo, int largura = 1)
{
    // Caption and field arrive as one widget, so they share one cell. The field spans one row and
    // the given number of columns: NATUREZA DA OPERAÇÃO at column 3 with width 3 covers columns 3
    // to 5, which is why the next field of that row sits at column 6.
    g->addWidget(core::ComLegenda(legenda, campo), linha, coluna, 1, largura);
}

// The zero text of the note's decimals: "0,00" to "0,00000"; empty for others.
QString zeroComCasasNotaFisc()
{
    // The number of decimals comes from the configuration at each call, so the resets follow its
    // current value. With 3 decimals the result is "0," plus "000", that is "0,000".
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    // Outside 2 to 5 the callers receive an empty string, so the duplicate value and the two
    // weights are reset to blank instead of zero.
    if (casas < 2 || casas > 5)
        return QString();
    // The comma is fixed text and does not depend on the system locale.
    return QStringLiteral("0,") + QString(casas, QLatin1Char('0'));
}

// One column of a grid set-up table. The title is a plain char16_t pointer so that the tables can
// be constexpr, and it must be null-terminated because it is converted without a length. The width
// goes unchanged to setColWidth, in the grid's own unit.
struct ColunaNotaFisc {
    const char16_t* titulo;
    int largura;
};

// The item grid's 51 columns, in order.
constexpr ColunaNotaFisc COLUNAS_ITENS_NOTAFISC[] = {
    {u"ITEM", 700}, {u"CÓDIGO.", 1500}, {u"DESCRICAO", 4650}, {u"VAL.UNIT.", 1200}, {u"QTD", 700},
    {u"VAL.TOTAL", 1200}, {u"NÃO COMPÕE TOTAL", 2000}, {u"CFOP DENTRO", 1000}, {u"CFOP FORA", 1000},
    {u"NCM", 1200}, {u"CST", 1000}, {u"ALIQUOTA APLICAVEL", 1200}, {u"CREDITO ICMS", 1200},
    {u"MOTIVO DESONERAÇÃO", 3000}, {u"MODAL. ICMS", 3000}, {u"RED. BC ICMS", 1200}, {u"ALIQ. ICMS", 1200},
    {u"BC ICMS", 1200}, {u"VAL. ICMS", 1200}, {u"BC ICMS ST RETIDO", 1200}, {u"ICMS ST RETIDO", 1200},
    {u"MODAL. ICMS ST", 3000}, {u"RED. BC ICMS ST", 1200}, {u"MARG. VALOR ADIC", 1200}, {u"ALIQ. ICMS ST", 1200},
    {u"BC ICMS ST", 1200}, {u"VAL. ICMS ST", 1200}, {u"SEGURO", 1200}, {u"FRETE", 1200}, {u"DESCONTO", 1200},
    {u"OUTRAS DESPESAS", 1200}, {u"NOTA DE ENTRADA", 1400}, {u"SETOR", 1600}, {u"OPS", 1400}, {u"MODELO", 1800},
    {u"MÃO-DE-OBRA R$", 1200}, {u"TOTAL MÃO-DE-OBRA R$", 1800}, {u"CST IPI", 2000}, {u"TIPO IPI", 2000},
    {u"BC IPI/QTD IPI", 2000}, {u"ALIQ. IPI/VAL. UNI.", 2000}, {u"TOTAL IPI", 2000}, {u"TIPO", 2000},
    {u"CODIGO ANP", 2000}, {u"UF COMBUSTIVEL", 2000}, {u"DECLARAÇÃO IMPORTAÇÃO", 2000}, {u"II BASE CALCULO", 2000},
    {u"II DESP. ADUAN.", 2000}, {u"II IOF", 2000}, {u"II TOTAL", 2000}, {u"VAL. APROX. TRIB.", 2000}};

// A grid cleared to its caption row and one empty row, with these columns left-aligned.
template <std::size_t N>
void montaGradeNotaFisc(core::Grade* g, const ColunaNotaFisc (&colunas)[N])
{
    // The column count is deduced from the table, so adding an entry widens the grid without a
    // second number to keep in step. An entry put in the middle shifts the index of the columns
    // after it, which matters to code that addresses cells by number.
    g->Clear();
    // Row 0 holds the captions and row 1 is the empty row, so a grid with no data still reports
    // two rows. The size is set before the loop writes captions, which for the item grid reach
    // column 50.
    g->setRows(2);
    g->setCols(int(N));
    for (int c = 0; c < int(N); ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(colunas[c].titulo));
        g->setColWidth(c, colunas[c].largura);
        g->setColAlignment(c, 1);
    }
}

} // namespace

// The order matters: monta creates the widgets, the transmission side then receives the form with
// its tabs in place, and liga connects pointers that must already be set. No note or list is
// loaded here; that is the work of carrega.
FrmNotaFisc::FrmNotaFisc(QWidget* parent)
    : shell::FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("FrmNotaFisc"));
    setWindowTitle(QStringLiteral("NOTA FISCAL ELETRONICA"));
    monta();
    // Runs before liga and protegeBotoes, so the other side can add its own parts while no signal
    // of this form is connected yet.
    ladoTransmissaoNotaFisc().montaAbas(*this);
    liga();
    protegeBotoes();
    // Installed on the application, not on the form, so that function keys and focus changes are
    // seen before the child that has the focus handles them. It comes last because eventFilter
    // then starts to receive events and uses the members set above.
    qApp->installEventFilter(this);
}

// The filter is removed while the members are still alive. The child widgets are destroyed later,
// by the base class, and the events of their teardown no longer enter eventFilter.
FrmNotaFisc::~FrmNotaFisc() { qApp->removeEventFilter(this); }

// Load step 1: the 13 buttons the operator's rights decide, in the Part's order.
void FrmNotaFisc::protegeBotoes()
{
    // Needs the pointers filled in by monta. The register buttons for carriers, products,
    // companies and customers are not in the list, because abreCadastro checks the operator's
    // right when one of them is clicked.
    for (QPushButton* b : {cmdvisualizadanfe, CMDEXPORTASELEC, CMDEXPORT, cmdImportaEmpresa, CMDIMPORTARCLI, cmdconsultar,
                           cmdimprimirdanfe, CmdCancelarnota, CMDDUPLICARNFE, CMDXML, cmdNovaNota, cmdConfirmar,
                           cmdExcluir})
        protege(b, QStringLiteral("CAPTION"));
}

// Builds the issuer frame, which stays visible above the tabs, and then the three pages. Nothing
// is connected here, so no slot of the form runs while widgets are still being created.
void FrmNotaFisc::monta()
{
    auto* raiz = new QVBoxLayout(this);
    Frame1 = quadroNotaFisc("Frame1", QStringLiteral("F1 - Pesquisa De Emitente"));
    auto* emitente = new QHBoxLayout(Frame1);
    lblEmitenteNome = rotuloNotaFisc("lblEmitenteNome");
    lblEmitenteCNPJ = rotuloNotaFisc("lblEmitenteCNPJ");
    lblEmitenteIE = rotuloNotaFisc("lblEmitenteIE");
    emitente->addWidget(new QLabel(QStringLiteral("EMITENTE:")));
    // The stretches 3, 1 and 1 give the issuer's name three fifths of the spare width. The fixed
    // captions have no stretch and keep their own size.
    emitente->addWidget(lblEmitenteNome, 3);
    emitente->addWidget(new QLabel(QStringLiteral("CNPJ:")));
    emitente->addWidget(lblEmitenteCNPJ, 1);
    emitente->addWidget(new QLabel(QStringLiteral("IE:")));
    emitente->addWidget(lblEmitenteIE, 1);
    raiz->addWidget(Frame1);

    SSTab2 = nomeado(new QTabWidget, "SSTab2");
    auto* rolagem = new QScrollArea;
    // The page grows with the window when there is room, and scrolls when the window is smaller
    // than the page's minimum size.
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(montaAbaDigitacao());
    // The order of these three addTab calls sets the indexes that the rest of the code tests: 0
    // for typing a note, 1 for maintenance and 2 for transmission. Inserting a page before them
    // would redirect the tab change and the function keys.
    SSTab2->addTab(rolagem, QStringLiteral("GERADOR DE NOTAS"));
    SSTab2->addTab(montaAbaManutencao(), QStringLiteral("MANUTENÇÃO DE NOTAS"));
    SSTab2->addTab(montaAbaTransmissao(), QStringLiteral("TRANSMISSÃO DE NOTAS"));
    raiz->addWidget(SSTab2);
}

// Creates the typing page and returns it without a parent; the scroll area in monta takes
// ownership. The page is a grid of two columns: the header, customer, item and action frames span
// both, and the frames in between sit in pairs.
QWidget* FrmNotaFisc::montaAbaDigitacao()
{
    auto* aba = new QWidget;
    auto* layout = new QGridLayout(aba);

    frameDadosNota = quadroNotaFisc("frameDadosNota", QStringLiteral("Dados da NF-e"));
    txtSerie = textoNotaFisc("txtSerie");
    txtNumeroNFe = textoNotaFisc("txtNumeroNFe");
    mskDtEmissao = mascaraNotaFisc("mskDtEmissao", MASCARA_DATA_NOTAFISC);
    txtNaturezaOperacao = textoNotaFisc("txtNaturezaOperacao");
    // The blank first item shifts the positions, so "0-Entrada" is at index 1 and "1-Saida" at
    // index 2. The code is the digit that opens the text, not the index.
    cmbTipoDucumento =
        caixaNotaFisc("cmbTipoDucumento", {QString(), QStringLiteral("0-Entrada"), QStringLiteral("1-Saida")});
    mskSaidaEntrada = mascaraNotaFisc("mskSaidaEntrada", MASCARA_DATA_NOTAFISC);
    MSKHORASAIDAENTRADA = mascaraNotaFisc("MSKHORASAIDAENTRADA", MASCARA_HORA_NOTAFISC);
    cmbFormaPag = caixaNotaFisc("cmbFormaPag", {QString(), QStringLiteral("0-À Vista"), QStringLiteral("1-À Prazo"),
                                                QStringLiteral("2-Outro")});
    // There is no blank item and the codes skip 8, so "1-Emissão normal" is at index 0 and the
    // code 9 is at index 7. Neither the index nor the index plus one gives the code for the whole
    // list.
    cmbFormaEmiss = caixaNotaFisc(
        "cmbFormaEmiss",
        {QStringLiteral("1-Emissão normal"), QStringLiteral("2-Contingência FS-IA, com impressão do DANFE"),
         QStringLiteral("3-Contingência SCAN"), QStringLiteral("4-Contingência DPEC"),
         QStringLiteral("5-Contingência FS-DA"), QStringLiteral("6-Contingência SVC-AN"),
         QStringLiteral("7-Contingência SVC-RS"), QStringLiteral("9-Contingência off-line da NFC-e")});
    // Here the blank item makes the index equal the code, as with "4-Devolução/Retorno" at index
    // 4. The neighbouring lists do not share this, so it is no base for common code.
    cmbFinalidadeEmiss = caixaNotaFisc("cmbFinalidadeEmiss",
                                       {QString(), QStringLiteral("1-NF-e normal"), QStringLiteral("2-NF-e complementar"),
                                        QStringLiteral("3-NF-e de ajuste"), QStringLiteral("4-Devolução/Retorno")});
    cmbUF = caixaNotaFisc("cmbUF", {QString(), "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS",
                                    "MG", "PA", "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE",
                                    "TO"});
    CMBCIDADES = caixaNotaFisc("CMBCIDADES", {});
    // The codes are not in numeric order: 9 is at index 4 and 0 comes last, at index 5.
    cmbTipoVenda = caixaNotaFisc(
        "cmbTipoVenda", {QStringLiteral("1-Presencial"), QStringLiteral("2-Internet"), QStringLiteral("3-Teleatendimento"),
                         QStringLiteral("4-NFC-e com entrega em domicílio"), QStringLiteral("9-Outra não presencial."),
                         QStringLiteral("0-Não se aplica")});
    cmbTipoConsumidor = caixaNotaFisc(
        "cmbTipoConsumidor", {QStringLiteral("0-Não é consumidor final"), QStringLiteral("1-É consumidor Final")});
    // These texts have spaces around the dash, unlike the other coded lists, so code that compares
    // whole texts must keep them. The code 0 is at index 1 and the code 9 at index 4.
    CMBMODALIDADEFRETE = caixaNotaFisc(
        "CMBMODALIDADEFRETE", {QString(), QStringLiteral("0 - Por conta do Emitente"),
                               QStringLiteral("1 - Por conta do Dest."), QStringLiteral("2 - Por conta de Terceiros."),
                               QStringLiteral("9 - Sem Frete")});
    txtPedidoNfe = textoNotaFisc("txtPedidoNfe");
    lblos = rotuloNotaFisc("lblos");
    cmdConhecimentoReferenciado = core::BotaoSemPadrao("cmdConhecimentoReferenciado", QStringLiteral("Referencias"));
    cmdReferenciaProdutor = core::BotaoSemPadrao("cmdReferenciaProdutor", QStringLiteral("Ref. Produtor"));
    {
        auto* g = new QGridLayout(frameDadosNota);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("* SÉRIE"), txtSerie);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("* NÚMERO"), txtNumeroNFe);
        poeCampoNotaFisc(g, 0, 2, QStringLiteral("* DT. EMISSÃO"), mskDtEmissao);
        poeCampoNotaFisc(g, 0, 3, QStringLiteral("* NATUREZA DA OPERAÇÃO"), txtNaturezaOperacao, 3);
        poeCampoNotaFisc(g, 0, 6, QStringLiteral("* TIPO DOCUMENTO"), cmbTipoDucumento);
        poeCampoNotaFisc(g, 1, 0, QStringLiteral("DATA E HORA DA SAIDA/ENTR."), mskSaidaEntrada);
        // The time has no caption of its own and is read together with the date beside it. Bottom
        // alignment puts it level with the date's field, not with the date's caption.
        g->addWidget(MSKHORASAIDAENTRADA, 1, 1, Qt::AlignBottom);
        poeCampoNotaFisc(g, 1, 2, QStringLiteral("* FORMA PAG."), cmbFormaPag);
        poeCampoNotaFisc(g, 1, 3, QStringLiteral("* FORMA EMISSÃO"), cmbFormaEmiss);
        poeCampoNotaFisc(g, 1, 4, QStringLiteral("* FINALIDADE EMISSÃO"), cmbFinalidadeEmiss);
        poeCampoNotaFisc(g, 1, 5, QStringLiteral("* UF"), cmbUF);
        poeCampoNotaFisc(g, 1, 6, QStringLiteral("* MUNICIPIO DE OCORRENCIA"), CMBCIDADES);
        poeCampoNotaFisc(g, 2, 0, QStringLiteral("* TIPO VENDA"), cmbTipoVenda);
        poeCampoNotaFisc(g, 2, 1, QStringLiteral("* TIPO CONSUMIDOR"), cmbTipoConsumidor);
        poeCampoNotaFisc(g, 2, 2, QStringLiteral("* MODALIDADE DO FRETE "), CMBMODALIDADEFRETE);
        poeCampoNotaFisc(g, 2, 3, QStringLiteral("PEDIDO"), txtPedidoNfe);
        poeCampoNotaFisc(g, 2, 4, QStringLiteral("F6 - RELACIONA OS"), lblos);
        // Bottom alignment lines the button up with the fields of its row, whose cells are taller
        // because of the captions.
        g->addWidget(cmdConhecimentoReferenciado, 2, 5, Qt::AlignBottom);
        g->addWidget(cmdReferenciaProdutor, 2, 6, Qt::AlignBottom);
    }
    layout->addWidget(frameDadosNota, 0, 0, 1, 2);

    frmDadosCli = quadroNotaFisc("frmDadosCli", QStringLiteral("F2 - PESQUISA DE CLIENTE"));
    LBLCLICOD = rotuloNotaFisc("LBLCLICOD");
    LBLREGIME = rotuloNotaFisc("LBLREGIME");
    lblTipoDocumento = rotuloNotaFisc("lblTipoDocumento");
    lblNumeroDucumento = rotuloNotaFisc("lblNumeroDucumento");
    lblRazaoNome = rotuloNotaFisc("lblRazaoNome");
    lblEndereco = rotuloNotaFisc("lblEndereco");
    lblNumero = rotuloNotaFisc("lblNumero");
    lblBairro = rotuloNotaFisc("lblBairro");
    lblUF = rotuloNotaFisc("lblUF");
    lblMunicipio = rotuloNotaFisc("lblMunicipio");
    {
        auto* g = new QGridLayout(frmDadosCli);
        g->addWidget(new QLabel(QStringLiteral("F5 - PESQUISA DE FORNECEDOR")), 0, 5, Qt::AlignRight);
        poeCampoNotaFisc(g, 1, 0, QStringLiteral("CÓDIGO"), LBLCLICOD);
        poeCampoNotaFisc(g, 1, 1, QStringLiteral("DOCUMENTO"), lblTipoDocumento);
        poeCampoNotaFisc(g, 1, 2, QStringLiteral("NÚMERO"), lblNumeroDucumento);
        poeCampoNotaFisc(g, 1, 3, QStringLiteral("RAZÃO/NOME"), lblRazaoNome, 2);
        poeCampoNotaFisc(g, 1, 5, QStringLiteral("REGIME"), LBLREGIME);
        poeCampoNotaFisc(g, 2, 0, QStringLiteral("ENDEREÇO"), lblEndereco, 2);
        poeCampoNotaFisc(g, 2, 2, QStringLiteral("Nº"), lblNumero);
        poeCampoNotaFisc(g, 2, 3, QStringLiteral("BAIRRO"), lblBairro);
        poeCampoNotaFisc(g, 2, 4, QStringLiteral("UF"), lblUF);
        poeCampoNotaFisc(g, 2, 5, QStringLiteral("MUNICÍPIO"), lblMunicipio);
    }
    layout->addWidget(frmDadosCli, 1, 0, 1, 2);

    frameProdutos = quadroNotaFisc("frameProdutos", QStringLiteral("F3 - PESQUISA DE PRODUTOS"));
    TXTPRODCOD = textoNotaFisc("TXTPRODCOD");
    // The code cannot be typed. Code can still change the text of a disabled field, which is how
    // LimpaLinhaItem empties it.
    TXTPRODCOD->setEnabled(false);
    TXTPRODDESCRICAO = textoNotaFisc("TXTPRODDESCRICAO");
    TXTNCMPROD = textoNotaFisc("TXTNCMPROD");
    TXTPRODVALUNI = textoNotaFisc("TXTPRODVALUNI");
    TXTPRODQTD = textoNotaFisc("TXTPRODQTD");
    TXTVALTOT = textoNotaFisc("TXTVALTOT");
    txtNotaEntrada = textoNotaFisc("txtNotaEntrada");
    txtSetor = textoNotaFisc("txtSetor");
    txtOps = textoNotaFisc("txtOps");
    txtModelo = textoNotaFisc("txtModelo");
    txtMaoDeObra = textoNotaFisc("txtMaoDeObra");
    txtTotalMaoDeObra = textoNotaFisc("txtTotalMaoDeObra");
    cmdAdicionar = core::BotaoSemPadrao("cmdAdicionar", QStringLiteral("ADICIONAR"));
    cmdExcluirItem = core::BotaoSemPadrao("cmdExcluirItem", QStringLiteral("EXCLUIR"));
    chkNaoCompoe = nomeado(new QCheckBox(QStringLiteral("Não Compõe o Total")), "chkNaoCompoe");
    CMDCIMA = core::BotaoSemPadrao("CMDCIMA", QStringLiteral("▲"));
    CMDBAIXO = core::BotaoSemPadrao("CMDBAIXO", QStringLiteral("▼"));
    cmdIPI = core::BotaoSemPadrao("cmdIPI", QStringLiteral("F9-IPI"));
    CMDAPLICAATODOS = core::BotaoSemPadrao("CMDAPLICAATODOS", QStringLiteral("APLICAR CFOP À CST"));
    frameIPI = quadroNotaFisc("frameIPI", QStringLiteral("IPI"));
    cmbCSTipi = caixaNotaFisc("cmbCSTipi", {});
    // The IPI is entered either as a percentage or as an amount per unit, and the frame has a pair
    // of fields for each way. Going by its captions, the item grid has one pair of columns for
    // both, so the TIPO IPI column is needed to read them.
    CMBTIPOIPI = caixaNotaFisc("CMBTIPOIPI", {QStringLiteral("Percentual"), QStringLiteral("Em Valor")});
    txtBCIPI = textoNotaFisc("txtBCIPI");
    txtAliqIPI = textoNotaFisc("txtAliqIPI");
    txtQTDIPI = textoNotaFisc("txtQTDIPI");
    txtUniIPI = textoNotaFisc("txtUniIPI");
    lblValIPI = rotuloNotaFisc("lblValIPI");
    {
        auto* g = new QGridLayout(frameIPI);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("CST IPI"), cmbCSTipi);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("TIPO"), CMBTIPOIPI);
        poeCampoNotaFisc(g, 0, 2, QStringLiteral("BC IPI"), txtBCIPI);
        poeCampoNotaFisc(g, 0, 3, QStringLiteral("ALIQ. IPI"), txtAliqIPI);
        poeCampoNotaFisc(g, 0, 4, QStringLiteral("QTD IPI"), txtQTDIPI);
        poeCampoNotaFisc(g, 0, 5, QStringLiteral("VAL. UNI."), txtUniIPI);
        poeCampoNotaFisc(g, 0, 6, QStringLiteral("VAL. IPI"), lblValIPI);
    }
    // The frame starts hidden and F9 on this tab calls MostraQuadroIpi. A hidden widget takes no
    // space, so its row in the product grid stays closed and the item list moves up.
    frameIPI->setVisible(false);
    griditens = gradeNotaFisc("griditens");
    {
        auto* g = new QGridLayout(frameProdutos);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("* CÓDIGO"), TXTPRODCOD);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("* DESCRIÇÃO"), TXTPRODDESCRICAO, 3);
        poeCampoNotaFisc(g, 0, 4, QStringLiteral("* NCM"), TXTNCMPROD);
        poeCampoNotaFisc(g, 0, 5, QStringLiteral("* VAL. UNI."), TXTPRODVALUNI);
        poeCampoNotaFisc(g, 0, 6, QStringLiteral("* QTD."), TXTPRODQTD);
        poeCampoNotaFisc(g, 0, 7, QStringLiteral("* VAL. TOT."), TXTVALTOT);
        poeCampoNotaFisc(g, 1, 0, QStringLiteral("NOTA DE ENTRADA"), txtNotaEntrada);
        poeCampoNotaFisc(g, 1, 1, QStringLiteral("SETOR"), txtSetor);
        poeCampoNotaFisc(g, 1, 2, QStringLiteral("OPS"), txtOps);
        poeCampoNotaFisc(g, 1, 3, QStringLiteral("MODELO"), txtModelo);
        poeCampoNotaFisc(g, 1, 4, QStringLiteral("MÃO DE OBRA R$"), txtMaoDeObra);
        poeCampoNotaFisc(g, 1, 5, QStringLiteral("TOT. MÃO DE OBRA R$"), txtTotalMaoDeObra);
        g->addWidget(cmdAdicionar, 1, 6, Qt::AlignBottom);
        g->addWidget(cmdExcluirItem, 1, 7, Qt::AlignBottom);
        auto* linha = new QHBoxLayout;
        // The list type is spelled out because it mixes a check box with push buttons, and a bare
        // braced list of different pointer types would not compile in a range for.
        for (QWidget* w : std::initializer_list<QWidget*> {chkNaoCompoe, CMDCIMA, CMDBAIXO, cmdIPI, CMDAPLICAATODOS})
            linha->addWidget(w);
        linha->addStretch();
        g->addLayout(linha, 2, 0, 1, 8);
        g->addWidget(frameIPI, 3, 0, 1, 8);
        g->addWidget(griditens, 4, 0, 1, 8);
    }
    // Inside a scrolling page the grid could otherwise be squeezed to a few lines. With a minimum
    // height the page scrolls instead.
    griditens->setMinimumHeight(160);
    layout->addWidget(frameProdutos, 2, 0, 1, 2);

    frameValores = quadroNotaFisc("frameValores", QStringLiteral("VALORES :"));
    TXTBASECALCULOICMS = textoNotaFisc("TXTBASECALCULOICMS");
    TXTVALORICMS = textoNotaFisc("TXTVALORICMS");
    TXTBASECALCULOICMSST = textoNotaFisc("TXTBASECALCULOICMSST");
    TXTVALORICMSST = textoNotaFisc("TXTVALORICMSST");
    TXTTOTALPRODUTOS = textoNotaFisc("TXTTOTALPRODUTOS");
    TXTVALORFRETE = textoNotaFisc("TXTVALORFRETE");
    TXTVALORSEGURO = textoNotaFisc("TXTVALORSEGURO");
    txtValDesconto = textoNotaFisc("txtValDesconto");
    TXTOUTRASDESPESAS = textoNotaFisc("TXTOUTRASDESPESAS");
    TXTTOTALIPI = textoNotaFisc("TXTTOTALIPI");
    txtTotalII = textoNotaFisc("txtTotalII");
    TXTTOTALNOTA = textoNotaFisc("TXTTOTALNOTA");
    // A label, so the approximate taxes are shown here and not typed. LimpaValoresNota handles the
    // line edits of this frame and does not clear this label by itself.
    lblTotTributos = rotuloNotaFisc("lblTotTributos");
    {
        auto* g = new QGridLayout(frameValores);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("BASE CÁLC. ICMS"), TXTBASECALCULOICMS);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("VALOR ICMS"), TXTVALORICMS);
        poeCampoNotaFisc(g, 0, 2, QStringLiteral("BASE CÁLC. ICMS ST"), TXTBASECALCULOICMSST);
        poeCampoNotaFisc(g, 0, 3, QStringLiteral("VALOR ICMS ST"), TXTVALORICMSST);
        poeCampoNotaFisc(g, 0, 4, QStringLiteral("TOTAL PRODUTOS"), TXTTOTALPRODUTOS);
        poeCampoNotaFisc(g, 0, 5, QStringLiteral("TOTAL II"), txtTotalII);
        poeCampoNotaFisc(g, 1, 0, QStringLiteral("FRETE"), TXTVALORFRETE);
        poeCampoNotaFisc(g, 1, 1, QStringLiteral("SEGURO"), TXTVALORSEGURO);
        poeCampoNotaFisc(g, 1, 2, QStringLiteral("DESCONTO"), txtValDesconto);
        poeCampoNotaFisc(g, 1, 3, QStringLiteral("OUTRAS DESPESAS"), TXTOUTRASDESPESAS);
        poeCampoNotaFisc(g, 1, 4, QStringLiteral("TOTAL IPI"), TXTTOTALIPI);
        poeCampoNotaFisc(g, 1, 5, QStringLiteral("TOTAL NOTA"), TXTTOTALNOTA);
        poeCampoNotaFisc(g, 2, 0, QStringLiteral("TRIBUTOS APROX."), lblTotTributos);
    }
    // The values share row 3 with the total frame. The rows below repeat the pattern: duplicates
    // beside coupons, then volumes beside additional information.
    layout->addWidget(frameValores, 3, 0);
    Frame10 = quadroNotaFisc("Frame10", QStringLiteral("TOTAL DA NOTA"));
    LBLTOTALNOTA = rotuloNotaFisc("LBLTOTALNOTA");
    (new QVBoxLayout(Frame10))->addWidget(LBLTOTALNOTA);
    layout->addWidget(Frame10, 3, 1);

    FrameDuplicatas = quadroNotaFisc("FrameDuplicatas", QStringLiteral("DUPLICATAS :"));
    mskdtvencduplicata = mascaraNotaFisc("mskdtvencduplicata", MASCARA_DATA_NOTAFISC);
    txtnumeroduplicata = textoNotaFisc("txtnumeroduplicata");
    txtvalorduplicata = textoNotaFisc("txtvalorduplicata");
    txttotduplic = textoNotaFisc("txttotduplic");
    btnduplc = core::BotaoSemPadrao("btnduplc", QStringLiteral("GERAR DUPLICATAS"));
    CMDZERADUPL = core::BotaoSemPadrao("CMDZERADUPL", QStringLiteral("ZERAR DUPLICATAS"));
    GRIDDUPLICATAS = gradeNotaFisc("GRIDDUPLICATAS");
    cmdAdicionarDuplicata = core::BotaoSemPadrao("cmdAdicionarDuplicata", QStringLiteral("ADD"));
    cmdExcluirDuplicata = core::BotaoSemPadrao("cmdExcluirDuplicata", QStringLiteral("EXCLUIR"));
    {
        auto* g = new QGridLayout(FrameDuplicatas);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("NÚMERO"), txtnumeroduplicata);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("DT.VENC."), mskdtvencduplicata);
        poeCampoNotaFisc(g, 0, 2, QStringLiteral("VALOR"), txtvalorduplicata);
        poeCampoNotaFisc(g, 0, 3, QStringLiteral("TOTAL DUPL."), txttotduplic);
        g->addWidget(cmdAdicionarDuplicata, 0, 4, Qt::AlignBottom);
        g->addWidget(cmdExcluirDuplicata, 0, 5, Qt::AlignBottom);
        g->addWidget(btnduplc, 1, 4);
        g->addWidget(CMDZERADUPL, 1, 5);
        g->addWidget(nomeado(new QLabel(QStringLiteral("DUPLO CLIQUE SOBRE O VENCIMENTO OU VALOR PARA ALTERA-LOS")),
                             "lblAjudaDuplicatas"),
                     1, 0, 1, 4);
        g->addWidget(GRIDDUPLICATAS, 2, 0, 1, 6);
    }
    layout->addWidget(FrameDuplicatas, 4, 0);

    FRMCUPOM = quadroNotaFisc("FRMCUPOM", QStringLiteral("Cupons Fiscais"));
    cmbmodelocupom = caixaNotaFisc("cmbmodelocupom", {QStringLiteral("2B"), QStringLiteral("2C"), QStringLiteral("2D")});
    txtnumeroecf = textoNotaFisc("txtnumeroecf");
    txtnumerocupom = textoNotaFisc("txtnumerocupom");
    gridcupom = gradeNotaFisc("gridcupom");
    cmdAddCupom = core::BotaoSemPadrao("cmdAddCupom", QStringLiteral("Adicionar"));
    cmdExcluirCupom = core::BotaoSemPadrao("cmdExcluirCupom", QStringLiteral("Excluir"));
    {
        auto* g = new QGridLayout(FRMCUPOM);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("Modelo"), cmbmodelocupom);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("Nº ECF"), txtnumeroecf);
        poeCampoNotaFisc(g, 0, 2, QStringLiteral("Nº Cupom"), txtnumerocupom);
        g->addWidget(cmdAddCupom, 1, 0);
        g->addWidget(cmdExcluirCupom, 1, 1);
        g->addWidget(gridcupom, 2, 0, 1, 3);
    }
    layout->addWidget(FRMCUPOM, 4, 1);

    frmVolumes = quadroNotaFisc("frmVolumes", QStringLiteral("F4 - Pesquisa Transportadora"));
    // A label: the carrier's name is not typed in this frame. F4 calls SelecionaTransportadora,
    // and LimpaVolumes empties it.
    lblRazaoTransp = rotuloNotaFisc("lblRazaoTransp");
    txtQtd = textoNotaFisc("txtQtd");
    txtEspecie = textoNotaFisc("txtEspecie");
    txtMarca = textoNotaFisc("txtMarca");
    txtNumero = textoNotaFisc("txtNumero");
    txtPesoBruto = textoNotaFisc("txtPesoBruto");
    txtPesoLiquido = textoNotaFisc("txtPesoLiquido");
    GRIDVEICULOS = gradeNotaFisc("GRIDVEICULOS");
    {
        auto* g = new QGridLayout(frmVolumes);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("TRANSPORTADORA"), lblRazaoTransp, 3);
        poeCampoNotaFisc(g, 1, 0, QStringLiteral("QTD."), txtQtd);
        poeCampoNotaFisc(g, 1, 1, QStringLiteral("ESPÉCIE"), txtEspecie);
        poeCampoNotaFisc(g, 1, 2, QStringLiteral("MARCA"), txtMarca);
        poeCampoNotaFisc(g, 2, 0, QStringLiteral("NUMERAÇÃO"), txtNumero);
        poeCampoNotaFisc(g, 2, 1, QStringLiteral("PESO BRUTO"), txtPesoBruto);
        poeCampoNotaFisc(g, 2, 2, QStringLiteral("PESO LÍQUIDO"), txtPesoLiquido);
        // The vehicle grid stands beside the three rows of fields. It can use column 3 because the
        // carrier's name above spans only columns 0 to 2.
        g->addWidget(GRIDVEICULOS, 0, 3, 3, 1);
    }
    layout->addWidget(frmVolumes, 5, 0);

    frameDadosAdd = quadroNotaFisc("frameDadosAdd", QStringLiteral("Informações adicionais"));
    TXTINFOADICIONAL = nomeado(new QPlainTextEdit, "TXTINFOADICIONAL");
    (new QVBoxLayout(frameDadosAdd))->addWidget(TXTINFOADICIONAL);
    layout->addWidget(frameDadosAdd, 5, 1);

    Frame3 = quadroNotaFisc("Frame3", QStringLiteral("Ações"));
    cmdNovaNota = core::BotaoSemPadrao("cmdNovaNota", QStringLiteral("NOVO"));
    cmdConfirmar = core::BotaoSemPadrao("cmdConfirmar", QStringLiteral("SALVAR"));
    cmdExcluir = core::BotaoSemPadrao("cmdExcluir", QStringLiteral("EXCLUIR"));
    CMDSAIR1 = core::BotaoSemPadrao("CMDSAIR1", QStringLiteral("SAIR"));
    {
        auto* h = new QHBoxLayout(Frame3);
        for (QPushButton* b : {cmdNovaNota, cmdConfirmar, cmdExcluir, CMDSAIR1})
            h->addWidget(b);
    }
    layout->addWidget(Frame3, 6, 0, 1, 2);
    return aba;
}

// Creates the maintenance page: two lists of notes stacked on the left, and a column with actions,
// registers and filters on the right. The returned page has no parent until monta adds it to the
// tabs.
QWidget* FrmNotaFisc::montaAbaManutencao()
{
    auto* aba = new QWidget;
    auto* layout = new QGridLayout(aba);
    Frame2 = quadroNotaFisc("Frame2", QStringLiteral("Lista de notas em digitação :"));
    GRIDNOTAMANUTENCAO = gradeNotaFisc("GRIDNOTAMANUTENCAO");
    {
        auto* v = new QVBoxLayout(Frame2);
        v->addWidget(GRIDNOTAMANUTENCAO);
        v->addWidget(new QLabel(QStringLiteral(" DE DOIS CLIQUES SOBRE A NOTA QUE DESEJA EDITAR")));
    }
    layout->addWidget(Frame2, 0, 0);
    Frame4 = quadroNotaFisc("Frame4", QStringLiteral("Lista de Notas transmitidas :"));
    gridexportados = gradeNotaFisc("gridexportados");
    (new QVBoxLayout(Frame4))->addWidget(gridexportados);
    layout->addWidget(Frame4, 1, 0);

    auto* lado = new QVBoxLayout;
    frameAcoes = quadroNotaFisc("frameAcoes", QStringLiteral("Ações"));
    cmdImportExport = core::BotaoSemPadrao("cmdImportExport", QStringLiteral("TRANSMISSÃO"));
    CMDSAIR = core::BotaoSemPadrao("CMDSAIR", QStringLiteral("SAIR"));
    {
        auto* v = new QVBoxLayout(frameAcoes);
        v->addWidget(cmdImportExport);
        v->addWidget(CMDSAIR);
    }
    lado->addWidget(frameAcoes);
    Frame8 = quadroNotaFisc("Frame8", QStringLiteral("Cadastros :"));
    cmdcadtransp = core::BotaoSemPadrao("cmdcadtransp", QStringLiteral("TRANSPORTADORA"));
    cmdCadProdutos = core::BotaoSemPadrao("cmdCadProdutos", QStringLiteral("PRODUTOS"));
    cmdCadEmpresas = core::BotaoSemPadrao("cmdCadEmpresas", QStringLiteral("EMPRESAS"));
    cmdCadCliente = core::BotaoSemPadrao("cmdCadCliente", QStringLiteral("CLIENTES"));
    {
        auto* v = new QVBoxLayout(Frame8);
        for (QPushButton* b : {cmdcadtransp, cmdCadProdutos, cmdCadEmpresas, cmdCadCliente})
            v->addWidget(b);
    }
    lado->addWidget(Frame8);
    Frame7 = quadroNotaFisc("Frame7", QStringLiteral("Outros :"));
    // The customer filter of the lists. filtroDeCliente writes the chosen code here and then calls
    // the transmission side's handler, which receives the whole form.
    txtcodclipesq = textoNotaFisc("txtcodclipesq");
    lblrazaocli = rotuloNotaFisc("lblrazaocli");
    lblProdPesq = rotuloNotaFisc("lblProdPesq");
    cmdImportaEmpresa = core::BotaoSemPadrao("cmdImportaEmpresa", QStringLiteral("IMPORTAR EMPRESAS"));
    CMDIMPORTARCLI = core::BotaoSemPadrao("CMDIMPORTARCLI", QStringLiteral("IMPORTAR CLIENTES"));
    {
        auto* g = new QGridLayout(Frame7);
        poeCampoNotaFisc(g, 0, 0, QStringLiteral("Codigo"), txtcodclipesq);
        poeCampoNotaFisc(g, 0, 1, QStringLiteral("Cliente"), lblrazaocli);
        poeCampoNotaFisc(g, 1, 0, QStringLiteral("Produto"), lblProdPesq, 2);
        g->addWidget(cmdImportaEmpresa, 2, 0);
        g->addWidget(CMDIMPORTARCLI, 2, 1);
    }
    lado->addWidget(Frame7);
    lado->addStretch();
    // The column scrolls when the screen is lower than its frames.
    auto* colunaLado = new QWidget;
    // The frames were added to a layout that did not belong to a widget yet. This call gives them
    // colunaLado as their parent, so it has to come before the column is put in the scroll area.
    colunaLado->setLayout(lado);
    auto* rolagemLado = new QScrollArea;
    // No member points to this scroll area. carrega looks it up by this name to set its width, and
    // if the two texts differ the lookup finds nothing and the width is silently left unset.
    rolagemLado->setObjectName(QStringLiteral("rolagemLadoManutencao"));
    rolagemLado->setWidgetResizable(true);
    rolagemLado->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, a column narrower than its frames would hide their right side with
    // no way to reach it. That is why carrega sets a minimum width that includes the vertical bar.
    rolagemLado->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagemLado->setWidget(colunaLado);
    // Spans both rows, so the column runs along the two lists.
    layout->addWidget(rolagemLado, 0, 1, 2, 1);
    // The spare width goes to the lists, while the side column keeps the width it asks for.
    layout->setColumnStretch(0, 1);
    return aba;
}

// Creates the transmission page: the filter line on top, then the notes not yet transmitted and
// the transmitted ones, with the buttons of each list beside or below it. The returned page has no
// parent until monta adds it to the tabs.
QWidget* FrmNotaFisc::montaAbaTransmissao()
{
    auto* aba = new QWidget;
    auto* layout = new QGridLayout(aba);
    auto* filtro = new QGridLayout;
    // A label in spite of its prefix. The name comes from the customer search in filtroDeCliente,
    // and Command2 clears it.
    txtrazconsulta = rotuloNotaFisc("txtrazconsulta");
    MSKDTINICIO = mascaraNotaFisc("MSKDTINICIO", MASCARA_DATA_NOTAFISC);
    MSKDTFINAL = mascaraNotaFisc("MSKDTFINAL", MASCARA_DATA_NOTAFISC);
    Command2 = core::BotaoSemPadrao("Command2", QStringLiteral("LIMPAR"));
    poeCampoNotaFisc(filtro, 0, 0, QStringLiteral("RAZÃO/NOME             F2- PESQUISA"), txtrazconsulta, 3);
    poeCampoNotaFisc(filtro, 0, 3, QStringLiteral("Dt. Inicio"), MSKDTINICIO);
    poeCampoNotaFisc(filtro, 0, 4, QStringLiteral("Dt. Fim"), MSKDTFINAL);
    filtro->addWidget(Command2, 0, 5, Qt::AlignBottom);
    layout->addLayout(filtro, 0, 0, 1, 2);

    Frame5 = quadroNotaFisc("Frame5", QStringLiteral("Lista de Notas não transmitidas :"));
    gridNotas = gradeNotaFisc("gridNotas");
    {
        auto* v = new QVBoxLayout(Frame5);
        v->addWidget(gridNotas);
        v->addWidget(new QLabel(QStringLiteral(" DE DOIS CLIQUES SOBRE A NOTA QUE DESEJA SELECIONAR")));
    }
    layout->addWidget(Frame5, 1, 0);
    Frame6 = quadroNotaFisc("Frame6", QStringLiteral("Ações :"));
    CMDEXPORT = core::BotaoSemPadrao("CMDEXPORT", QStringLiteral("TRANSMITIR TODAS NOTAS"));
    CMDEXPORTASELEC = core::BotaoSemPadrao("CMDEXPORTASELEC", QStringLiteral("TRANSMITIR NOTA SELECIONADA"));
    cmdvisualizadanfe = core::BotaoSemPadrao("cmdvisualizadanfe", QStringLiteral("VISUALIZAR DANFE"));
    {
        auto* v = new QVBoxLayout(Frame6);
        for (QPushButton* b : {CMDEXPORT, CMDEXPORTASELEC, cmdvisualizadanfe})
            v->addWidget(b);
        v->addStretch();
    }
    layout->addWidget(Frame6, 1, 1);
    Frame9 = quadroNotaFisc("Frame9", QStringLiteral("Lista de Notas transmitidas :"));
    gridtransmitidas = gradeNotaFisc("gridtransmitidas");
    cmdconsultar = core::BotaoSemPadrao("cmdconsultar", QStringLiteral("Consultar Situação"));
    cmdimprimirdanfe = core::BotaoSemPadrao("cmdimprimirdanfe", QStringLiteral("Imprimir DANFE"));
    CmdCancelarnota = core::BotaoSemPadrao("CmdCancelarnota", QStringLiteral("Cancelar"));
    CMDDUPLICARNFE = core::BotaoSemPadrao("CMDDUPLICARNFE", QStringLiteral("Duplicar NFe"));
    CMDXML = core::BotaoSemPadrao("CMDXML", QStringLiteral("Gera XML/PDF"));
    {
        auto* v = new QVBoxLayout(Frame9);
        v->addWidget(gridtransmitidas);
        v->addWidget(new QLabel(QStringLiteral(" DE DOIS CLIQUES SOBRE A NOTA QUE DESEJA SELECIONAR")));
        auto* h = new QHBoxLayout;
        for (QPushButton* b : {cmdconsultar, cmdimprimirdanfe, CmdCancelarnota, CMDDUPLICARNFE, CMDXML})
            h->addWidget(b);
        h->addStretch();
        v->addLayout(h);
    }
    layout->addWidget(Frame9, 2, 0);
    Frame11 = quadroNotaFisc("Frame11", QStringLiteral("Outros :"));
    CMDCADCFOP = core::BotaoSemPadrao("CMDCADCFOP", QStringLiteral("CADASTRO CFOP DE VENDA"));
    (new QVBoxLayout(Frame11))->addWidget(CMDCADCFOP);
    // Top alignment keeps this small frame at its own height instead of stretching it along the
    // list. carrega decides whether it is shown at all.
    layout->addWidget(Frame11, 2, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 1);
    return aba;
}

// Connects the signals once, after all the pages exist. The buttons and handlers of the item,
// saving, tax, transport, duplicate and load parts are connected by their own routines, called
// from here.
void FrmNotaFisc::liga()
{
    // A tab widget also emits this signal when its first page is added. Connecting after the build
    // keeps SSTab2_Click from running then. Later changes made by code, as in carrega and teclaF6,
    // do run it when the index really changes.
    connect(SSTab2, &QTabWidget::currentChanged, this, &FrmNotaFisc::SSTab2_Click);
    connect(cmdNovaNota, &QPushButton::clicked, this, &FrmNotaFisc::cmdNovaNota_Click);
    // Both exit buttons go through reject, as Esc does, so the check for a running operation and
    // the clean-up there apply to all three.
    connect(CMDSAIR1, &QPushButton::clicked, this, &FrmNotaFisc::reject);
    connect(CMDSAIR, &QPushButton::clicked, this, &FrmNotaFisc::reject);
    // Only changes the tab. The lists of the transmission page are then filled by SSTab2_Click,
    // through the signal connected above.
    connect(cmdImportExport, &QPushButton::clicked, this, [this] { SSTab2->setCurrentIndex(2); });
    connect(cmdcadtransp, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("frmcadtransp"), QStringLiteral("Cadastro de Transportadora")); });
    connect(cmdCadProdutos, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmProdutos"), QStringLiteral("CADASTROS DE PRODUTOS")); });
    connect(cmdCadEmpresas, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmCadProp"), QStringLiteral("CADASTRO DE EMPRESA")); });
    connect(cmdCadCliente, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes")); });
    connect(CMDCADCFOP, &QPushButton::clicked, this,
            [this] { core::abreFormularioModal(QStringLiteral("FRMCADCFOP"), QStringLiteral("CFOP"), this); });
    connect(Command2, &QPushButton::clicked, this, &FrmNotaFisc::Command2_Click);
    ligaItens();
    ligaGravacao();
    ligaTributos();
    ligaTransporte();
    ligaDuplicatasECupons();
    ligaCarga();

    // textChanged also fires when code sets or clears the text, so this handler and the next one
    // run during the resets and when a note is loaded, not just while the user types.
    connect(txtNaturezaOperacao, &QLineEdit::textChanged, this, &FrmNotaFisc::txtNaturezaOperacao_Change);
    connect(txtNumeroNFe, &QLineEdit::textChanged, this, &FrmNotaFisc::txtNumeroNFe_Change);
    // activated is emitted for a choice made by the user and not for setCurrentIndex or
    // setEditText. The resets can therefore blank these combos without running the handlers.
    connect(cmbTipoDucumento, &QComboBox::activated, this, &FrmNotaFisc::cmbTipoDucumento_Click);
    connect(cmbFormaPag, &QComboBox::activated, this, &FrmNotaFisc::cmbFormaPag_Click);
    connect(cmbUF, &QComboBox::activated, this, &FrmNotaFisc::cmbUF_Click);

    // Membership in this set marks a widget as a header field. The freight mode belongs to it,
    // although LimpaValoresNota is the routine that resets it along with the values.
    for (QWidget* w : std::initializer_list<QWidget*> {
             txtSerie, txtNumeroNFe, mskDtEmissao, txtNaturezaOperacao, cmbTipoDucumento, mskSaidaEntrada,
             MSKHORASAIDAENTRADA, cmbFormaPag, cmbFormaEmiss, cmbFinalidadeEmiss, cmbUF, CMBCIDADES, cmbTipoVenda,
             cmbTipoConsumidor, CMBMODALIDADEFRETE, txtPedidoNfe})
        m_camposCabecalho.insert(w);
    // This set is not a copy of the one above: it leaves out the sale type, the consumer type, the
    // freight mode and the order, and adds the additional information. A new header field has to
    // be considered for each set separately.
    for (QWidget* w : std::initializer_list<QWidget*> {txtSerie, txtNumeroNFe, mskDtEmissao, txtNaturezaOperacao,
                                                       cmbTipoDucumento, mskSaidaEntrada, MSKHORASAIDAENTRADA,
                                                       cmbFormaPag, cmbFormaEmiss, cmbFinalidadeEmiss, cmbUF,
                                                       CMBCIDADES, TXTINFOADICIONAL})
        m_camposQueda.insert(w);
}

// ---------------------------------------------------------------- load and close

void FrmNotaFisc::carrega()
{
    // The tab-1 column as wide as its frames, the transmission side's included.
    if (auto* rolagem = findChild<QScrollArea*>(QStringLiteral("rolagemLadoManutencao")))
        rolagem->setMinimumWidth(rolagem->widget()->sizeHint().width() + rolagem->verticalScrollBar()->sizeHint().width());
    // The frame with the CFOP register is shown for a single configured company. The comparison is
    // case-sensitive and exact, so any other spelling in the configuration hides it.
    const bool brundela = core::ini().INI_EMPRESA == QLatin1String("BRUNDELA");
    Frame11->setVisible(brundela);
    Frame11->setEnabled(brundela);
    // The date comes from platform::agora, as in SSTab2_Click and Command2_Click, so the default
    // filters all follow the same clock.
    const QDate hoje = platform::agora().date();
    // The initial range is the last 30 days: on 31/03 it runs from 01/03 to 31/03. SSTab2_Click
    // replaces it when either end no longer reads as a date.
    MSKDTINICIO->setText(hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
    MSKDTFINAL->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    ConfiguraGradeVeiculos();
    // When this changes the current tab, SSTab2_Click runs at once and asks for the list of notes
    // being typed before an issuer has been selected here. The lists are requested again below,
    // after the selection.
    SSTab2->setCurrentIndex(1);
    // Must come before the issuer is selected, because LimpaNota also clears the issuer's labels.
    // In the opposite order the lists below would be asked for without an issuer.
    LimpaNota();
    SelecionaEmitentePadrao();
    LadoTransmissaoNotaFisc& lado = ladoTransmissaoNotaFisc();
    lado.ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    lado.ListaNotasEmDigitacao(*this, cnpjEmitente());
    SomaTotaisNota(QString());
    ConfiguraGradeDuplicatas();
    lado.ListaNotasTransmitidas(*this, cnpjEmitente());
    // The folder is derived from the main path kept in the user's registry settings. The removal
    // of left-over previews at the end uses this same value, so it must be set before that.
    arquivo_xml_nfe = PastaArquivosNotaFisc(
        core::LeRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("PathPrincipal")));
    VerificaDivergenciasNFe();
    lado.PintaNotasTransmitidas(*this);
    lado.CMDLIMPARPESQ_Click(*this);
    CarregaCstIpi();
    // The recovery comes after the resets and grid set-ups of the load, which would otherwise wipe
    // the fields and rows it brings back.
    RecuperaNotaQueda();
    // Set once the recovery is done, so during the first load the flag is still false in
    // everything called above.
    m_carregada = true;
    // Left-over previews of the transmission side; nothing without a main path.
    if (!core::LeRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("PathPrincipal"))
             .isEmpty())
        ApagaVisualizacoesNotaFisc(arquivo_xml_nfe);
}

// The enabled state of the form doubles as its busy flag: a long operation disables the form, and
// reject, closeEvent and the key handling all respect that. Disabling the form for another reason
// would also stop it from closing.
bool FrmNotaFisc::podeFechar() const { return isEnabled(); }

void FrmNotaFisc::reject()
{
    // A long operation of the transmission side is running: no close.
    if (!podeFechar())
        return;
    // Closing on purpose discards the crash copy. A copy left here would still be there for
    // RecuperaNotaQueda the next time the form loads.
    ApagaNotaQueda();
    // These two lists are reached through functions of another namespace and are not members, so
    // destroying the form does not empty them. Without this, the next note could start with the
    // references of the last one.
    nfe::entry::VET_NOTAS_REFERENCIADAS().esvazia();
    nfe::entry::VET_NOTAS_PRODUTOR().esvazia();
    shell::FormularioProtegido::reject();
}

// In QDialog, closing a visible window calls reject, which is how the title bar's button reaches
// the clean-up there.
void FrmNotaFisc::closeEvent(QCloseEvent* evento)
{
    // While an operation runs the event is refused here and the base class never sees it.
    if (!podeFechar()) {
        evento->ignore();
        return;
    }
    shell::FormularioProtegido::closeEvent(evento);
}

// ---------------------------------------------------------------- resets

void FrmNotaFisc::LimpaNota()
{
    // The full reset. carrega and cmdNovaNota_Click call it and both select the issuer again right
    // after. To keep the issuer on the form, call LimpaCorpoNota instead.
    LimpaEmitente();
    LimpaCorpoNota();
}

// The clearing of LimpaNota without the issuer labels, as the save, the
// delete and the note load run it.
void FrmNotaFisc::LimpaCorpoNota()
{
    // Besides the input fields this also empties the duplicate grid, so no separate set-up of that
    // grid is needed here.
    LimpaLinhaDuplicata();
    LimpaDestinatario();
    LimpaCabecalhoNota();
    LimpaLinhaItem();
    // Drops all item rows by building the grid anew. It comes before LimpaValoresNota, which ends
    // by calling the totals routine, so the old items are gone by then.
    Config_Grade();
    LimpaValoresNota();
    TXTINFOADICIONAL->clear();
    LimpaVolumes();
    LimpaCamposCupom();
    ConfiguraGradeCupons();
    // Cleared together with the coupon grid, so that coupons of the previous note are not kept in
    // memory while the list looks empty.
    m_cuponsNovos.clear();
    ConfiguraGradeVeiculos();
    lblos->clear();
    // The copy belongs to the note that has just been cleared. Keeping it would leave the old note
    // on hand for a later recovery.
    ApagaNotaQueda();
    nfe::entry::VET_NOTAS_REFERENCIADAS().esvazia();
    nfe::entry::VET_NOTAS_PRODUTOR().esvazia();
    // Returns the note's identity to its default values, so that the empty form no longer stands
    // for the note it held before.
    m_identidade = {};
}

void FrmNotaFisc::LimpaEmitente()
{
    lblEmitenteNome->clear();
    lblEmitenteCNPJ->clear();
    lblEmitenteIE->clear();
    // The certificate's serial goes with the issuer. Kept after the labels are cleared, it could
    // be paired with the next issuer selected.
    m_serieCertificado.clear();
}

void FrmNotaFisc::LimpaValoresNota()
{
    for (QLineEdit* c : {TXTBASECALCULOICMS, TXTBASECALCULOICMSST, TXTVALORICMS, TXTVALORICMSST, TXTTOTALPRODUTOS,
                         TXTVALORSEGURO, TXTOUTRASDESPESAS, TXTTOTALIPI, TXTVALORFRETE, TXTTOTALNOTA, txtValDesconto})
        c->clear();
    // Both calls are needed for an editable combo, because typed text can be there without any
    // item being selected.
    CMBMODALIDADEFRETE->setCurrentIndex(-1);
    CMBMODALIDADEFRETE->setEditText(QString());
    // The transport frame follows the modality: none, no freight.
    frmVolumes->setEnabled(false);
    LBLTOTALNOTA->clear();
    // Runs after the fields are cleared, so whatever the totals routine writes is what stays on
    // the form.
    SomaTotaisNota(QString());
}

void FrmNotaFisc::LimpaLinhaItem()
{
    // Clears the input line of the item and leaves the rows of the item grid alone. Config_Grade
    // is the routine that drops those.
    for (QLineEdit* c : {TXTPRODCOD, TXTPRODDESCRICAO, TXTPRODVALUNI, TXTPRODQTD, TXTVALTOT, TXTNCMPROD, txtSetor, txtOps,
                         txtModelo, txtNotaEntrada})
        c->clear();
    // Labour and IPI values go back to a fixed two-decimal zero. They do not follow the configured
    // number of decimals, as the duplicate value and the weights do.
    txtMaoDeObra->setText(QStringLiteral("0,00"));
    txtTotalMaoDeObra->setText(QStringLiteral("0,00"));
    for (QComboBox* c : {cmbCSTipi, CMBTIPOIPI}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    for (QLineEdit* c : {txtBCIPI, txtAliqIPI, txtQTDIPI, txtUniIPI})
        c->setText(QStringLiteral("0,00"));
    lblValIPI->setText(QStringLiteral("0,00"));
    // These strings hold data of the item that has no field on this page, such as the import
    // declaration. If one were left filled, it would pass unnoticed into the next item added.
    for (QString* s : {&NFE_di, &NFE_II_BC, &NFE_II_DESP, &NFE_II_IOF, &NFE_II_TOT, &CODIGO_ANP_ITEM, &UF_COMBUSTIVEL_ITEM})
        s->clear();
    chkNaoCompoe->setChecked(false);
}

void FrmNotaFisc::LimpaLinhaDuplicata()
{
    // The mask is set again before the text is emptied, so the field ends blank with the date
    // slots in place.
    mskdtvencduplicata->setMask(MASCARA_DATA_NOTAFISC);
    mskdtvencduplicata->setText(QString());
    txtnumeroduplicata->clear();
    txttotduplic->clear();
    // The zero follows the configured decimals, for example "0,00" with 2, and is blank when the
    // setting is outside 2 to 5.
    txtvalorduplicata->setText(zeroComCasasNotaFisc());
    // In spite of the method's name, this removes all the duplicates from the grid. The method is
    // therefore a reset for a whole note and does not suit clearing the input fields after one
    // duplicate is added.
    ConfiguraGradeDuplicatas();
}

// Resets the carrier's name and the volume fields. The vehicle grid is not touched, so
// LimpaCorpoNota sets it up in a separate call.
void FrmNotaFisc::LimpaVolumes()
{
    txtQtd->setText(QStringLiteral("0"));
    txtEspecie->clear();
    txtMarca->clear();
    txtNumero->clear();
    txtPesoBruto->setText(zeroComCasasNotaFisc());
    txtPesoLiquido->setText(zeroComCasasNotaFisc());
    lblRazaoTransp->clear();
}

// Covers the three input fields. The grid and the m_cuponsNovos list keep their content, and a
// caller that wants no coupons has to clear those as well.
void FrmNotaFisc::LimpaCamposCupom()
{
    cmbmodelocupom->setCurrentIndex(-1);
    cmbmodelocupom->setEditText(QString());
    txtnumeroecf->clear();
    txtnumerocupom->clear();
}

// ---------------------------------------------------------------- grids

void FrmNotaFisc::Config_Grade()
{
    // Drawing is held back while the 51 columns and the font are set, to avoid repainting for each
    // change. Any exit added in between must turn it on again, or the grid would stop being
    // redrawn.
    griditens->setRedraw(false);
    montaGradeNotaFisc(griditens, COLUNAS_ITENS_NOTAFISC);
    griditens->setFontName(QStringLiteral("TAHOMA"));
    griditens->setFontSize(10);
    griditens->setFontBold(false);
    griditens->setRedraw(true);
}

void FrmNotaFisc::ConfiguraGradeCupons()
{
    // Only the coupon number has a column, although the frame also has fields for the model and
    // the ECF number.
    static constexpr ColunaNotaFisc colunas[] = {{u"Nº Cupom", 1200}};
    montaGradeNotaFisc(gridcupom, colunas);
}

void FrmNotaFisc::ConfiguraGradeDuplicatas()
{
    static constexpr ColunaNotaFisc colunas[] = {{u"NÚMERO", 1300}, {u"DT.VENC.", 1200}, {u"VALOR", 1200}};
    montaGradeNotaFisc(GRIDDUPLICATAS, colunas);
}

void FrmNotaFisc::ConfiguraGradeVeiculos()
{
    // The first column has no caption and is narrow, so the vehicle itself is in column 1, not in
    // column 0.
    static constexpr ColunaNotaFisc colunas[] = {{u"", 300}, {u"VEICULO", 1200}};
    montaGradeNotaFisc(GRIDVEICULOS, colunas);
}

// ---------------------------------------------------------------- parts built with their issues


// ---------------------------------------------------------------- tabs and keys

void FrmNotaFisc::SSTab2_Click(int aba)
{
    // The lists are read again at each change of tab, so they show what was saved since the last
    // visit. Tab 0 has no list and needs nothing.
    LadoTransmissaoNotaFisc& lado = ladoTransmissaoNotaFisc();
    if (aba == 1) {
        lado.ListaNotasEmDigitacao(*this, cnpjEmitente());
    } else if (aba == 2) {
        lado.ListaNotasNaoTransmitidas(*this, cnpjEmitente());
        // An empty or incomplete mask does not read as a date. One bad end is enough for both to
        // be replaced, so the range never mixes a typed date with a computed one.
        if (!core::LeData(MSKDTINICIO->text()) || !core::LeData(MSKDTFINAL->text())) {
            // Today is the end of the range when the issuer has no matching note or the stored
            // date cannot be read.
            QDate fim = platform::agora().date();
            // Finds the issue date of the issuer's newest note with status S. LEFT keeps the first
            // ten characters, the yyyy-MM-dd part, in case the column also carries a time.
            core::Registros r = core::CONEXAO_GERAL().consulta(
                QStringLiteral("SELECT LEFT(NFE_DTEMISS, 10) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                               "AND NFE_STATUS = 'S' ORDER BY NFE_DTEMISS DESC LIMIT 1"),
                {codigoEmitente()});
            if (!r.eof()) {
                // A text that is not a full ISO date gives an invalid QDate, and the end of the
                // range then stays at today.
                const QDate lida = QDate::fromString(r.texto(0), QStringLiteral("yyyy-MM-dd"));
                if (lida.isValid())
                    fim = lida;
            }
            MSKDTFINAL->setText(fim.toString(QStringLiteral("dd/MM/yyyy")));
            // The range covers the week up to the last note found, so the list is not empty for an
            // issuer who has been idle for months. A last note of 15/03/2024 gives 08/03/2024 to
            // 15/03/2024.
            MSKDTINICIO->setText(fim.addDays(-7).toString(QStringLiteral("dd/MM/yyyy")));
        }
        // Called after the dates are settled, since the routine receives the form and not the
        // range.
        lado.ListaNotasTransmitidas(*this, cnpjEmitente());
    }
}

bool FrmNotaFisc::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // The filter sees the events of the whole application. Objects that are not widgets, and
    // widgets of other windows such as a search dialog opened over this form, are left to the base
    // class, so F2 pressed there does not start a search here.
    if (!w || w->window() != this)
        return shell::FormularioProtegido::eventFilter(objeto, evento);
    // The partial filters run in a fixed order, and the first to return true consumes the event.
    // Those after it, and the function keys at the end, then do not see it, so moving one changes
    // which handler wins.
    if (filtraCabecalho(objeto, evento))
        return true;
    if (filtraLinhaItem(objeto, evento))
        return true;
    if (filtraTributos(objeto, evento) || filtraTotais(objeto, evento) || filtraTransporte(objeto, evento)
        || filtraDuplicatasECupons(objeto, evento) || filtraEdicaoItem(objeto, evento) || filtraCarga(objeto, evento))
        return true;
    // Keys are ignored while the form is disabled. A function key therefore cannot change the note
    // during a long operation.
    if (evento->type() == QEvent::KeyPress && isEnabled()) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Combinations with Shift, Ctrl or Alt are let through. Without this test Alt+F4 would
        // open the carrier search instead of closing the window.
        if ((k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) && trataTecla(k->key()))
            return true;
    }
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

// The form's KeyDown: true when the key is consumed.
bool FrmNotaFisc::trataTecla(int tecla)
{
    // The same key acts differently by tab, so the index is read once, before any action can
    // change the current tab.
    const int aba = SSTab2->currentIndex();
    switch (tecla) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        teclaF1();
        return true;
    case Qt::Key_F2:
    case Qt::Key_F5:
        // On the typing tab the flag tells the two searches apart: false for a customer with F2,
        // true for a supplier with F5. On the other tabs both keys open the same customer filter.
        if (aba == 0)
            PesquisaDestinatario(tecla == Qt::Key_F5);
        else
            filtroDeCliente();
        // The crash copy is written after the search returns, so it holds the party just chosen.
        GravaNotaQueda();
        return true;
    case Qt::Key_F3:
        if (aba == 0)
            CarregaProdutoItem();
        else if (aba == 1)
            filtroDeProduto();
        // The key is consumed on tab 2 as well, where it does nothing.
        return true;
    case Qt::Key_F4:
        // There is no test of the tab here, so F4 runs the carrier search from any of the three.
        SelecionaTransportadora();
        GravaNotaQueda();
        return true;
    case Qt::Key_F6:
        teclaF6();
        return true;
    case Qt::Key_F9:
        if (aba == 0)
            MostraQuadroIpi();
        // F9 is reported as not consumed, so the widget with the focus still receives it after the
        // IPI frame has been dealt with.
        return false;
    default:
        return false;
    }
}

void FrmNotaFisc::teclaF1()
{
    const int aba = SSTab2->currentIndex();
    // The issuer comes first because the lists below are asked for by its CNPJ. On the typing tab
    // nothing else has to be refreshed.
    SelecionaEmitentePadrao();
    LadoTransmissaoNotaFisc& lado = ladoTransmissaoNotaFisc();
    if (aba == 1) {
        lado.ListaNotasEmDigitacao(*this, cnpjEmitente());
    } else if (aba == 2) {
        lado.ListaNotasNaoTransmitidas(*this, cnpjEmitente());
        lado.ListaNotasTransmitidas(*this, cnpjEmitente());
    }
}

// F2 or F5 on tabs 1 and 2: the customer filter of the lists.
void FrmNotaFisc::filtroDeCliente()
{
    // The result replaces the earlier code even when the search returns nothing, so leaving the
    // search empty also empties the filter field.
    txtcodclipesq->setText(core::PesquisaClienteFantasia(false));
    LadoTransmissaoNotaFisc& lado = ladoTransmissaoNotaFisc();
    // Called directly, because setting the text from code does not by itself run the handler on
    // the transmission side.
    lado.txtcodclipesq_Enter(*this);
    if (SSTab2->currentIndex() == 2) {
        // The name is copied after the handler has run, so the filter line of tab 2 shows what
        // that handler left in the label. The date handler is then called to apply the filter.
        txtrazconsulta->setText(lblrazaocli->text());
        lado.MSKDTFINAL_Enter(*this);
    }
}

// F3 on tab 1: the product filter.
void FrmNotaFisc::filtroDeProduto()
{
    // Cleared before the search, so giving up the search removes the product filter instead of
    // keeping the old one.
    lblProdPesq->clear();
    const QString codigo = core::PesquisaProdutoNota();
    if (codigo.isEmpty())
        return;
    // Shows the code and the name looked up in the product table, in the form "code - name". Code
    // that needs just the product code has to cut it off at the separator.
    lblProdPesq->setText(codigo + QStringLiteral(" - ")
                         + core::BuscaCampo(QStringLiteral("PROD_COD"), QStringLiteral("PROD_NOME"),
                                            QStringLiteral("PRODUTOS"), codigo, true));
}

// F6: a service call brought into a new note.
void FrmNotaFisc::teclaF6()
{
    // The tab is changed and the form cleared before the number is asked for. Giving up at the
    // question below therefore leaves a blank note, not the one that was there.
    SSTab2->setCurrentIndex(0);
    cmdNovaNota_Click();
    // The new note has just tried to select the default issuer. Without one the import stops here,
    // because the service call is fetched with the issuer's code.
    if (cnpjEmitente().isEmpty()) {
        platform::interaction().show(
            this, {QStringLiteral("ATENÇÃO"), QStringLiteral("PESQUISE O EMITENTE PRIMEIRO"), Icon::Information});
        return;
    }
    QString numero;
    // Repeats until the answer is a number or the user declines to correct it.
    for (;;) {
        const std::optional<QString> resposta = platform::interaction().input(
            this, {QStringLiteral("Importação de OS"), QStringLiteral("Digite o número da ordem de servico"), QString()});
        // Cancelling the prompt gives no value and becomes an empty text. It is then treated like
        // a wrong number, so the way out is to answer No to the question.
        numero = resposta.value_or(QString()).trimmed();
        // Starts false for an empty text, since a loop over no characters would otherwise accept
        // it. Only 0 to 9 pass: " 123 " is accepted after trimming, while "12a" and "-5" are not.
        bool digitos = !numero.isEmpty();
        for (QChar c : numero)
            digitos = digitos && c >= u'0' && c <= u'9';
        if (digitos)
            break;
        // No is the default button, so pressing Enter on the question leaves the import.
        const Button b = platform::interaction().show(
            this, {QStringLiteral("Atenção"), QStringLiteral("Valor digitado invalido, deseja verificar?"),
                   Icon::Question, {Button::Yes, Button::No}, Button::No});
        if (b != Button::Yes)
            return;
    }
    // A call that brought nothing is not related to the note.
    if (mostra_chamado(numero, codigoEmitente()))
        lblos->setText(numero);
    // Written even when the call brought nothing, so the copy matches the form as it stands after
    // the attempt.
    GravaNotaQueda();
}

// ---------------------------------------------------------------- buttons

void FrmNotaFisc::cmdNovaNota_Click()
{
    // Clears the issuer too, which is why it is selected again at the end.
    LimpaNota();
    // A new note with nothing typed has no crash copy yet.
    const QScopedValueRollback<bool> semCopia(m_gravandoQueda, true);
    // Has to run while the guard above holds m_gravandoQueda at true. The guard puts the former
    // value back when the method returns, also if the selection throws.
    SelecionaEmitentePadrao();
}

void FrmNotaFisc::Command2_Click()
{
    txtrazconsulta->clear();
    const QDate hoje = platform::agora().date();
    // Restores the same 30-day range that carrega sets, not the 7-day range that SSTab2_Click
    // falls back to.
    MSKDTINICIO->setText(hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
    MSKDTFINAL->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // Setting the dates from code does not refresh the list, so the transmission side's handler is
    // called once both are in place.
    ladoTransmissaoNotaFisc().MSKDTFINAL_Enter(*this);
}

// A register form, modally, when the operator may use it; the gate warns
// (and registers the form for the operator) when not.
void FrmNotaFisc::abreCadastro(const QString& formulario, const QString& titulo)
{
    core::abreFormularioProtegido(formulario, titulo, this);
}

} // namespace nfe_legacy::entry
