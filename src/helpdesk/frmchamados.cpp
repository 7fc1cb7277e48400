/*
 * Builds and drives the main window for support calls: a header with the issuing firm above four
 * tabs for opening and changing calls, closing them, searching them and keeping the registers
 * behind them. The constructor creates the tabs, ligaCampos then sets the field behaviour and
 * connects the signals, and carrega picks the firm and fills lists, grids and counters. An event
 * filter on the whole application passes keys and focus changes of this window to the handlers.
 * The firm is held in the three header labels, from which codigoEmpresa works out its code, so
 * clearing or filling them decides which firm is current. limpaChamado and limpaFormulario empty
 * the boxes together with the fields that remember the loaded call, and paraTimer and retomaTimer
 * bracket the searches opened by keys.
 */
#include "frmchamados.h"
#include "frmchamadorapido.h"

#include "chamados.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace helpdesk {
namespace {

using core::nomeado;
using platform::Icon;

// Also used to put the mask back after a date box has been emptied.
const QString MASCARA_DATA_CHAMADO = QStringLiteral("##/##/####");
// The installation setting holding the CNPJ whose firm gets the search tab's
// "DESLOCAMENTO" and "PLANTAO" filters; empty disables them.
const QString CHAVE_CNPJ_FILTROS = QStringLiteral("CNPJ_FILTROS_CHAMADOS");

QLineEdit* caixaChamado(const char* nome) { return nomeado(new QLineEdit, nome); }

// Auto-default is switched off because in a dialog Enter would otherwise press such a button while
// the operator is moving between fields.
QPushButton* botaoChamado(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    b->setAutoDefault(false);
    return b;
}

// Builds a combo that accepts typed text by default. NoInsert keeps what is typed from being added
// to the list on Enter, so the entries remain those loaded from the data.
QComboBox* listaChamado(const char* nome, bool editavel = true)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(editavel);
    c->setInsertPolicy(QComboBox::NoInsert);
    // A typed text is the operator's, never completed from the list.
    if (editavel)
        c->setCompleter(nullptr);
    // The width is reckoned from 12 characters instead of the longest entry, so one long name does
    // not stretch the whole row.
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QString hojeTexto() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are tested.
bool ehEnterChamado(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Leaves the colours at the default of Opcoes; callers that want none set Cores::Nenhuma on the
// result.
core::ComportamentoCampo::Opcoes opcoesCampo(bool seleciona, bool enter)
{
    core::ComportamentoCampo::Opcoes o;
    o.selecionaTexto = seleciona;
    o.enterAvanca = enter;
    return o;
}

} // namespace

// The order matters: the header and the tabs must exist before ligaCampos touches their widgets,
// and the application filter comes last.
FRMCHAMADOS::FRMCHAMADOS(QWidget* parent)
    : FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("FRMCHAMADOS"));
    setWindowTitle(QStringLiteral("CHAMADOS"));
    // Neither timer starts here. Timer2 ticks every 1.5 seconds and runs with the search tab;
    // Timer1 ticks every 3 seconds and is started at the end of carrega.
    Timer2 = nomeado(new QTimer(this), "Timer2");
    Timer2->setInterval(1500);
    Timer1 = nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(3000);

    montaCabecalho();
    TABCHAMADOS = nomeado(new QTabWidget, "TABCHAMADOS");
    // The tab positions are used as numbers elsewhere: 0 opening, 1 closing, 2 search, 3
    // registers. aoTrocarAba, focaPrimeiroCampo, trataTecla and the timer code rely on them, so a
    // new tab in between means changing those too.
    TABCHAMADOS->addTab(montaAbertura(), QStringLiteral("ABRIR E ALTERAR CHAMADOS"));
    TABCHAMADOS->addTab(montaFechamento(), QStringLiteral("FECHAMENTO DE CHAMADOS"));
    TABCHAMADOS->addTab(montaConsulta(), QStringLiteral("CONSULTA DE CHAMADOS"));
    TABCHAMADOS->addTab(montaDados(), QStringLiteral("DADOS"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->addWidget(Frame9);
    raiz->addWidget(TABCHAMADOS, 1);

    // The ten buttons the operator's rights decide.
    for (QPushButton* b : {cmdnovo, CMDSALVAR, cmdexclui, CMDHISTORICO, CMDFINALIZAR, Command3, Command1,
                           cmdnovoocorrencia, cmdsalvarocorrencia, cmdExcluirOcorrencia})
        protege(b, QStringLiteral("CAPTION"));
    ligaCampos();
    // Installed on the application so that inner widgets, such as a combo's line edit or a list's
    // viewport, are covered without registering each one. It must stay after the tabs are built,
    // because eventFilter dereferences their widgets on the events it sees.
    qApp->installEventFilter(this);
}

// Taken off first, so that events raised while the child widgets are being destroyed no longer
// come through this filter.
FRMCHAMADOS::~FRMCHAMADOS() { qApp->removeEventFilter(this); }

// The three labels created here are state as well as display: empresaMostrada and codigoEmpresa
// read the firm back from their texts. A change in how a value is written into them changes what
// the firm lookup receives.
void FRMCHAMADOS::montaCabecalho()
{
    Frame9 = nomeado(new QGroupBox(QStringLiteral("F1 - Pesquisa De Emitente")), "Frame9");
    lblEmitenteNome = nomeado(new QLabel, "lblEmitenteNome");
    lblEmitenteCNPJ = nomeado(new QLabel, "lblEmitenteCNPJ");
    lblEmitenteIE = nomeado(new QLabel, "lblEmitenteIE");
    auto* l = new QHBoxLayout(Frame9);
    l->setContentsMargins(6, 2, 6, 2);
    l->addWidget(new QLabel(QStringLiteral("RAZÃO:")));
    l->addWidget(lblEmitenteNome, 3);
    l->addWidget(new QLabel(QStringLiteral("CNPJ:")));
    l->addWidget(lblEmitenteCNPJ, 1);
    l->addWidget(new QLabel(QStringLiteral("IE:")));
    l->addWidget(lblEmitenteIE, 1);
}

// Builds the first tab. The widgets are created without a parent and get one when the layouts are
// installed; the page returned belongs to the tab widget after addTab.
QWidget* FRMCHAMADOS::montaAbertura()
{
    Frame4 = nomeado(new QGroupBox, "Frame4");
    TXTCODIGO = caixaChamado("TXTCODIGO");
    TXTDATA = nomeado(new core::MascaraEdit(MASCARA_DATA_CHAMADO), "TXTDATA");
    TXTCODIGOCLIENTE = caixaChamado("TXTCODIGOCLIENTE");
    TXTNOMECLIENTE = caixaChamado("TXTNOMECLIENTE");
    TXTCIDADE = caixaChamado("TXTCIDADE");
    TXTTELEFONE = caixaChamado("TXTTELEFONE");
    lblSegmento = nomeado(new QLabel, "lblSegmento");
    lblsistema = nomeado(new QLabel, "lblsistema");
    CMBFUNCIONARIO = listaChamado("CMBFUNCIONARIO");
    cmbTecnico = listaChamado("cmbTecnico");
    CMBTIPOCHAMADA = listaChamado("CMBTIPOCHAMADA");
    CMBSUBCHAMADA = listaChamado("CMBSUBCHAMADA");
    cmbCanalAtendimento = listaChamado("cmbCanalAtendimento");
    txtosinterna = caixaChamado("txtosinterna");
    chkUrgente = nomeado(new QCheckBox(QStringLiteral("Urgente")), "chkUrgente");
    chkPlantao = nomeado(new QCheckBox(QStringLiteral("Plantão")), "chkPlantao");
    TXTOBSERVACAO = nomeado(new QPlainTextEdit, "TXTOBSERVACAO");
    TXTDTFECHAMENTO = nomeado(new core::MascaraEdit(MASCARA_DATA_CHAMADO), "TXTDTFECHAMENTO");
    GRIDPRODUTOS = nomeado(new core::Grade, "GRIDPRODUTOS");
    lbltotal = nomeado(new QLabel, "lbltotal");
    lstFiles = nomeado(new QListWidget, "lstFiles");
    GRIDHISTORICO = nomeado(new core::Grade, "GRIDHISTORICO");
    btnfollow = botaoChamado(QStringLiteral("Follow"), "btnfollow");
    cmdnovo = botaoChamado(QStringLiteral("Novo"), "cmdnovo");
    cmdexclui = botaoChamado(QStringLiteral("Excluir"), "cmdexclui");
    CMBSAIR = botaoChamado(QStringLiteral("Sair"), "CMBSAIR");
    CMDHISTORICO = botaoChamado(QStringLiteral("Histórico"), "CMDHISTORICO");
    CMDSALVAR = botaoChamado(QStringLiteral("Salvar"), "CMDSALVAR");

    // The limits come from the declared width of the column each box is stored in, so a change in
    // the schema is followed without touching the form.
    schema::LimitaLargura(TXTNOMECLIENTE, QStringLiteral("CHAMADOS"), QStringLiteral("CH_NOMECLIENTE"));
    schema::LimitaLargura(TXTCIDADE, QStringLiteral("CHAMADOS"), QStringLiteral("CH_CIDADECLIENTE"));
    schema::LimitaLargura(TXTTELEFONE, QStringLiteral("CHAMADOS"), QStringLiteral("CH_TELEFONECLIENTE"));
    schema::LimitaLargura(txtosinterna, QStringLiteral("CHAMADOS"), QStringLiteral("CH_OSINTERNA"));
    // Nine digits reach 999,999,999, which still fits a signed 32-bit integer.
    TXTCODIGO->setMaxLength(9);
    TXTCODIGOCLIENTE->setMaxLength(9);
    TXTOBSERVACAO->setTabChangesFocus(true);
    lstFiles->setMaximumHeight(70);
    // Item views receive drag events through their viewport, so drops are accepted on both;
    // eventFilter likewise watches the list and its viewport.
    lstFiles->setAcceptDrops(true);
    lstFiles->viewport()->setAcceptDrops(true);
    GRIDPRODUTOS->setMinimumHeight(90);
    GRIDHISTORICO->setMinimumHeight(90);

    auto* dados = new QGridLayout;
    dados->addWidget(core::ComLegenda(QStringLiteral("Código do Registro"), TXTCODIGO), 0, 0);
    dados->addWidget(core::ComLegenda(QStringLiteral("Data de Abertura"), TXTDATA), 0, 1);
    dados->addWidget(core::ComLegenda(QStringLiteral("Código do Cliente"), TXTCODIGOCLIENTE), 0, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Nome do Cliente"), TXTNOMECLIENTE), 0, 3, 1, 3);
    dados->addWidget(core::ComLegenda(QStringLiteral("Cidade"), TXTCIDADE), 1, 0, 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Telefone"), TXTTELEFONE), 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Segmento"), lblSegmento), 1, 3);
    auto* sistema = new QHBoxLayout;
    sistema->addWidget(new QLabel(QStringLiteral("Sistema:")));
    sistema->addWidget(lblsistema, 1);
    dados->addLayout(sistema, 1, 4, 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Atendente"), CMBFUNCIONARIO), 2, 0, 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Localização do chamado"), cmbTecnico), 2, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Tipo Chamado"), CMBTIPOCHAMADA), 2, 3);
    dados->addWidget(core::ComLegenda(QStringLiteral("Sub Ocorrência"), CMBSUBCHAMADA), 2, 4);
    dados->addWidget(core::ComLegenda(QStringLiteral("Canal de Atendimento:"), cmbCanalAtendimento), 2, 5);
    dados->addWidget(core::ComLegenda(QStringLiteral("OS Interna"), txtosinterna), 3, 0);
    dados->addWidget(core::ComLegenda(QStringLiteral("Previsão Fech."), TXTDTFECHAMENTO), 3, 1);
    dados->addWidget(chkUrgente, 3, 2);
    dados->addWidget(chkPlantao, 3, 3);
    dados->addWidget(btnfollow, 3, 5);

    auto* produtos = new QVBoxLayout;
    produtos->addWidget(new QLabel(QStringLiteral("Produtos")));
    produtos->addWidget(GRIDPRODUTOS, 1);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Total")));
    total->addWidget(lbltotal);
    produtos->addLayout(total);
    auto* anexos = new QVBoxLayout;
    anexos->addWidget(new QLabel(QStringLiteral("Anexos")));
    anexos->addWidget(lstFiles);

    auto* relato = new QVBoxLayout;
    relato->addWidget(new QLabel(QStringLiteral("Relato do Chamado")));
    relato->addWidget(TXTOBSERVACAO, 1);
    relato->addLayout(anexos);
    auto* meio = new QHBoxLayout;
    meio->addLayout(relato, 1);
    meio->addLayout(produtos, 1);

    auto* historico = nomeado(new QGroupBox(QStringLiteral("Histórico")), "FrameHistorico");
    auto* lh = new QVBoxLayout(historico);
    lh->setContentsMargins(4, 2, 4, 2);
    lh->addWidget(new QLabel(QStringLiteral("  Duplo Click para visualização ou impressão")));
    lh->addWidget(GRIDHISTORICO);

    auto* acoes = nomeado(new QGroupBox(QStringLiteral("Ações")), "FrameAcoes");
    auto* la = new QHBoxLayout(acoes);
    la->setContentsMargins(4, 2, 4, 2);
    for (const char16_t* ajuda : {u" F2 - Pesquisa Clientes", u" F3 - Pesquisa Produtos", u" F7 - Chamado Rapido"})
        la->addWidget(new QLabel(QString::fromUtf16(ajuda)));
    la->addStretch();
    for (QPushButton* b : {cmdnovo, cmdexclui, CMBSAIR, CMDHISTORICO, CMDSALVAR})
        la->addWidget(b);

    auto* l = new QVBoxLayout(Frame4);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(dados);
    l->addLayout(meio, 1);
    l->addWidget(historico, 1);
    l->addWidget(acoes);
    auto* aba = new QWidget;
    auto* la2 = new QVBoxLayout(aba);
    la2->setContentsMargins(0, 0, 0, 0);
    la2->addWidget(Frame4);

    // Chained after the layouts have placed the fields under the same page, because setTabOrder
    // links only widgets that share a window.
    QWidget* ordem[] = {TXTCODIGO, TXTDATA, TXTCODIGOCLIENTE, TXTNOMECLIENTE, TXTCIDADE, TXTTELEFONE,
                        CMBFUNCIONARIO, cmbTecnico, CMBTIPOCHAMADA, CMBSUBCHAMADA, cmbCanalAtendimento,
                        txtosinterna, TXTDTFECHAMENTO, chkUrgente, chkPlantao, TXTOBSERVACAO, lstFiles,
                        GRIDPRODUTOS, GRIDHISTORICO, cmdnovo, cmdexclui, CMBSAIR, CMDHISTORICO, CMDSALVAR};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    return aba;
}

// Builds the closing tab. Its contents sit in Frame5 inside the page, so that carrega can hide
// them for a technician while the tab itself remains.
QWidget* FRMCHAMADOS::montaFechamento()
{
    auto* aba = new QWidget;
    Frame5 = nomeado(new QGroupBox, "Frame5");
    TXTCODIGO2 = caixaChamado("TXTCODIGO2");
    TXTCODIGOCLIENTE2 = caixaChamado("TXTCODIGOCLIENTE2");
    TXTNOMECLIENTE2 = caixaChamado("TXTNOMECLIENTE2");
    TXTTEL1 = caixaChamado("TXTTEL1");
    TXTDATAFECHAMENTO = caixaChamado("TXTDATAFECHAMENTO");
    CMBTECNICOFECHAMENTO = listaChamado("CMBTECNICOFECHAMENTO");
    TXTLAUDOTECNICO = nomeado(new QPlainTextEdit, "TXTLAUDOTECNICO");
    LBLTOTAL1 = nomeado(new QLabel, "LBLTOTAL1");
    CMDFINALIZAR = botaoChamado(QStringLiteral("Finalizar"), "CMDFINALIZAR");
    CmdFinComAbert = botaoChamado(QStringLiteral("Finalizar e Abrir Novo Relacionado"), "CmdFinComAbert");
    CMDSALVAR2 = botaoChamado(QStringLiteral("Salvar"), "CMDSALVAR2");
    CMDSAIR3 = botaoChamado(QStringLiteral("Sair"), "CMDSAIR3");
    Command2 = botaoChamado(QStringLiteral("Em Breve"), "Command2");
    TXTCODIGO2->setMaxLength(9);
    // This closing date is a plain box, not a masked one; ten characters are the length of
    // dd/MM/yyyy. Its check happens on leaving, from eventFilter.
    TXTDATAFECHAMENTO->setMaxLength(10);
    schema::LimitaLargura(TXTNOMECLIENTE2, QStringLiteral("CHAMADOS"), QStringLiteral("CH_NOMECLIENTE"));
    schema::LimitaLargura(TXTTEL1, QStringLiteral("CHAMADOS"), QStringLiteral("CH_TELEFONECLIENTE"));

    auto* g = new QGridLayout(Frame5);
    g->addWidget(core::ComLegenda(QStringLiteral("Código de Registro"), TXTCODIGO2), 0, 0);
    g->addWidget(core::ComLegenda(QStringLiteral("Código de Cliente"), TXTCODIGOCLIENTE2), 0, 1);
    g->addWidget(core::ComLegenda(QStringLiteral("Nome do Cliente"), TXTNOMECLIENTE2), 0, 2, 1, 2);
    g->addWidget(core::ComLegenda(QStringLiteral("Telefone do Cliente"), TXTTEL1), 1, 0);
    g->addWidget(core::ComLegenda(QStringLiteral("Data de Fechamento"), TXTDATAFECHAMENTO), 1, 1);
    g->addWidget(core::ComLegenda(QStringLiteral("Técnico"), CMBTECNICOFECHAMENTO), 1, 2);
    auto* total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("Total chamado")));
    total->addWidget(LBLTOTAL1);
    g->addLayout(total, 1, 3);
    auto* laudo = new QHBoxLayout;
    laudo->addWidget(new QLabel(QStringLiteral("Laudo do Técnico")));
    laudo->addWidget(new QLabel(QStringLiteral(" Para pular de linha aperte CTRL + ENTER")));
    laudo->addStretch();
    g->addLayout(laudo, 2, 0, 1, 4);
    g->addWidget(TXTLAUDOTECNICO, 3, 0, 1, 4);
    // The row with the technician's text takes the spare height, so the fields above keep their
    // size when the window grows.
    g->setRowStretch(3, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Command2);
    botoes->addStretch();
    for (QPushButton* b : {CMDFINALIZAR, CmdFinComAbert, CMDSALVAR2, CMDSAIR3})
        botoes->addWidget(b);
    g->addLayout(botoes, 4, 0, 1, 4);
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Frame5);
    return aba;
}

// Builds the search tab. Radio buttons with the same parent exclude each other, so the separate
// group boxes for status, period and order are what make these three independent choices. Moving a
// button to another box would change which ones switch it off.
QWidget* FRMCHAMADOS::montaConsulta()
{
    Frame2 = nomeado(new QGroupBox, "Frame2");
    auto* opcoes = nomeado(new QGroupBox(QStringLiteral("STATUS")), "FRAMEOPCOES");
    OPTABERTA = nomeado(new QRadioButton(QStringLiteral("ABERTOS")), "OPTABERTA");
    OPTFECHADAS = nomeado(new QRadioButton(QStringLiteral("FECHADOS")), "OPTFECHADAS");
    OPTTODAS = nomeado(new QRadioButton(QStringLiteral("FECHADOS E ABERTOS")), "OPTTODAS");
    OPTCANCELADAS = nomeado(new QRadioButton(QStringLiteral("EXCLUÍDOS")), "OPTCANCELADAS");
    optAtraso = nomeado(new QRadioButton(QStringLiteral("EM ATRASO")), "optAtraso");
    chkUrgentePesquisa = nomeado(new QCheckBox(QStringLiteral("URGENTE")), "chkUrgentePesquisa");
    chkPlantao2 = nomeado(new QCheckBox(QStringLiteral("PLANTAO")), "chkPlantao2");
    chkdeslocamento = nomeado(new QCheckBox(QStringLiteral("DESLOCAMENTO")), "chkdeslocamento");
    chktrab = nomeado(new QCheckBox(QStringLiteral("TRABALHANDO")), "chktrab");
    chkPabx = nomeado(new QCheckBox(QStringLiteral("PABX")), "chkPabx");
    chkdesativacolorir = nomeado(new QCheckBox(QStringLiteral("DESATIVAR CORES")), "chkdesativacolorir");
    auto* lo = new QGridLayout(opcoes);
    lo->setContentsMargins(4, 2, 4, 2);
    int i = 0;
    for (QWidget* w : std::initializer_list<QWidget*> {OPTABERTA, OPTFECHADAS, OPTTODAS, OPTCANCELADAS, optAtraso})
        lo->addWidget(w, i++, 0);
    i = 0;
    for (QWidget* w : std::initializer_list<QWidget*> {chkUrgentePesquisa, chkPlantao2, chkdeslocamento, chktrab,
                                                       chkPabx, chkdesativacolorir}) {
        // Fills the columns to the right of the status options three rows at a time: the fifth
        // box, with i = 4, lands in row 4 % 3 = 1 and column 1 + 4 / 3 = 2.
        lo->addWidget(w, i % 3, 1 + i / 3);
        ++i;
    }

    auto* periodos = nomeado(new QGroupBox(QStringLiteral("PERIODO")), "FRAMEPERIODOS");
    OPTABERTURA = nomeado(new QRadioButton(QStringLiteral("ABERTURA")), "OPTABERTURA");
    OPTFECHAMENTO = nomeado(new QRadioButton(QStringLiteral("FECHAMENTO")), "OPTFECHAMENTO");
    optDataPrev = nomeado(new QRadioButton(QStringLiteral("PREV. FECH")), "optDataPrev");
    TXTPERIODO1 = nomeado(new core::MascaraEdit(MASCARA_DATA_CHAMADO), "TXTPERIODO1");
    TXTPERIODOFINAL = nomeado(new core::MascaraEdit(MASCARA_DATA_CHAMADO), "TXTPERIODOFINAL");
    cmdLimparDt = botaoChamado(QStringLiteral("Limpar"), "cmdLimparDt");
    auto* lp = new QGridLayout(periodos);
    lp->setContentsMargins(4, 2, 4, 2);
    lp->addWidget(OPTABERTURA, 0, 0);
    lp->addWidget(OPTFECHAMENTO, 0, 1);
    lp->addWidget(optDataPrev, 0, 2);
    lp->addWidget(core::ComLegenda(QStringLiteral("DATA INICIO"), TXTPERIODO1), 1, 0);
    lp->addWidget(core::ComLegenda(QStringLiteral("DATA FINAL"), TXTPERIODOFINAL), 1, 1);
    lp->addWidget(cmdLimparDt, 1, 2, Qt::AlignBottom);

    auto* ordem = nomeado(new QGroupBox(QStringLiteral("ORDENAR")), "Frame6");
    OPTABERTURAORDEM = nomeado(new QRadioButton(QStringLiteral("ABERTURA")), "OPTABERTURAORDEM");
    OPTFECHAMENTOORDEM = nomeado(new QRadioButton(QStringLiteral("FECHAMENTO")), "OPTFECHAMENTOORDEM");
    OPTPREVISAO = nomeado(new QRadioButton(QStringLiteral("PREVISÃO")), "OPTPREVISAO");
    auto* lor = new QVBoxLayout(ordem);
    lor->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*> {OPTABERTURAORDEM, OPTFECHAMENTOORDEM, OPTPREVISAO})
        lor->addWidget(w);

    auto* tipos = nomeado(new QGroupBox, "Frame7");
    cmbdescr = listaChamado("cmbdescr");
    cmbSubDesc = listaChamado("cmbSubDesc");
    auto* lt = new QVBoxLayout(tipos);
    lt->setContentsMargins(4, 2, 4, 2);
    lt->addWidget(core::ComLegenda(QStringLiteral("Tipo de Chamado"), cmbdescr));
    lt->addWidget(core::ComLegenda(QStringLiteral("Sub Chamado"), cmbSubDesc));

    auto* cidades = nomeado(new QGroupBox, "FRAMECIDADES");
    CMBCIDADES = listaChamado("CMBCIDADES");
    auto* lc = new QVBoxLayout(cidades);
    lc->setContentsMargins(4, 2, 4, 2);
    lc->addWidget(core::ComLegenda(QStringLiteral("Cidade"), CMBCIDADES));

    auto* funcionarios = nomeado(new QGroupBox(QStringLiteral("FUNCIONARIOS")), "FrameFuncionarios");
    cmbatendenteconsulta = listaChamado("cmbatendenteconsulta");
    cmbtecnicoconsulta = listaChamado("cmbtecnicoconsulta");
    cmblocalizacaoconsulta = listaChamado("cmblocalizacaoconsulta");
    chkInativos = nomeado(new QCheckBox(QStringLiteral("INATIVOS")), "chkInativos");
    auto* lf = new QGridLayout(funcionarios);
    lf->setContentsMargins(4, 2, 4, 2);
    lf->addWidget(core::ComLegenda(QStringLiteral("ATENDENTE"), cmbatendenteconsulta), 0, 0);
    lf->addWidget(core::ComLegenda(QStringLiteral("TECNICO"), cmbtecnicoconsulta), 0, 1);
    lf->addWidget(core::ComLegenda(QStringLiteral("LOCALIZAÇÃO"), cmblocalizacaoconsulta), 1, 0);
    lf->addWidget(chkInativos, 1, 1, Qt::AlignBottom);

    auto* cliente = nomeado(new QGroupBox(QStringLiteral("CLIENTE")), "FrameCliente");
    TXTCODIGOCLIENTE3 = caixaChamado("TXTCODIGOCLIENTE3");
    TXTNOMECLIENTE3 = caixaChamado("TXTNOMECLIENTE3");
    txtpesquisatexto = caixaChamado("txtpesquisatexto");
    TXTCODIGOCLIENTE3->setMaxLength(9);
    // Limited by the customers table and not by the calls table, since this box shows the name
    // read from CLIENTES.
    schema::LimitaLargura(TXTNOMECLIENTE3, QStringLiteral("CLIENTES"), QStringLiteral("CLINOM"));
    auto* lcl = new QGridLayout(cliente);
    lcl->setContentsMargins(4, 2, 4, 2);
    lcl->addWidget(core::ComLegenda(QStringLiteral("Código de Cliente"), TXTCODIGOCLIENTE3), 0, 0);
    lcl->addWidget(core::ComLegenda(QStringLiteral("Nome do Cliente"), TXTNOMECLIENTE3), 0, 1);
    lcl->addWidget(new QLabel(QStringLiteral(" F4 - Pesquisar Clientes")), 0, 2, Qt::AlignBottom);
    lcl->addWidget(new QLabel(QStringLiteral("PESQUISAR: ")), 1, 0);
    lcl->addWidget(txtpesquisatexto, 1, 1, 1, 2);

    auto* acoes = nomeado(new QGroupBox(QStringLiteral("AÇÕES")), "Frame3");
    Command3 = botaoChamado(QStringLiteral("Consultar (F5)"), "Command3");
    cmdLimpa = botaoChamado(QStringLiteral("Limpar"), "cmdLimpa");
    CMDSAIR = botaoChamado(QStringLiteral("Sair"), "CMDSAIR");
    auto* la = new QVBoxLayout(acoes);
    la->setContentsMargins(4, 2, 4, 2);
    for (QPushButton* b : {Command3, cmdLimpa, CMDSAIR})
        la->addWidget(b);

    auto* impressao = nomeado(new QGroupBox(QStringLiteral("IMPRESSÃO")), "FrameImpressao");
    Command1 = botaoChamado(QStringLiteral("Imprimir"), "Command1");
    CHKDETALHADO = nomeado(new QCheckBox(QStringLiteral("DETALHADO")), "CHKDETALHADO");
    chklist = nomeado(new QCheckBox(QStringLiteral("LISTA GRID")), "chklist");
    auto* li = new QVBoxLayout(impressao);
    li->setContentsMargins(4, 2, 4, 2);
    li->addWidget(Command1);
    li->addWidget(CHKDETALHADO);
    li->addWidget(chklist);

    GRIDCONSULTA = nomeado(new core::Grade, "GRIDCONSULTA");
    LBLCHAMADOABERTO = nomeado(new QLabel, "LBLCHAMADOABERTO");
    lblSomaChamados = nomeado(new QLabel, "lblSomaChamados");
    lblsistema2 = nomeado(new QLabel, "lblsistema2");

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(opcoes);
    filtros->addWidget(periodos);
    filtros->addWidget(ordem);
    filtros->addWidget(acoes);
    filtros->addWidget(impressao);
    filtros->addStretch();
    auto* filtros2 = new QHBoxLayout;
    filtros2->addWidget(tipos);
    filtros2->addWidget(cidades);
    filtros2->addWidget(funcionarios);
    filtros2->addWidget(cliente, 1);

    auto* contadores = new QHBoxLayout;
    contadores->addWidget(new QLabel(QStringLiteral("ENCONTRADOS:")));
    contadores->addWidget(LBLCHAMADOABERTO);
    contadores->addSpacing(20);
    contadores->addWidget(new QLabel(QStringLiteral(" HOJE:")));
    contadores->addWidget(lblSomaChamados);
    contadores->addSpacing(20);
    contadores->addWidget(lblsistema2, 1);

    auto* l = new QVBoxLayout(Frame2);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(filtros);
    l->addLayout(filtros2);
    l->addLayout(contadores);
    l->addWidget(GRIDCONSULTA, 1);
    auto* aba = new QWidget;
    auto* la2 = new QVBoxLayout(aba);
    la2->setContentsMargins(0, 0, 0, 0);
    la2->addWidget(Frame2);
    return aba;
}

// Builds the registers tab: occurrences with their sub-occurrences on the left; service channels,
// the technicians' e-mail grid, the printing list and the shortcuts to other registers on the
// right. All of it sits in Frame8, which carrega hides for a technician.
QWidget* FRMCHAMADOS::montaDados()
{
    auto* aba = new QWidget;
    Frame8 = nomeado(new QGroupBox, "Frame8");

    auto* ocorrencias =
        nomeado(new QGroupBox(QStringLiteral("CADASTRO E MANUTENÇÃO DE OCORRENCIAS")), "FrameOcorrencias");
    txtcodocorrencia = caixaChamado("txtcodocorrencia");
    txtdescocorrencia = caixaChamado("txtdescocorrencia");
    CHKSMS = nomeado(new QCheckBox(QStringLiteral("SMS")), "CHKSMS");
    // Filters the occurrence grid as it is typed, and its text also narrows the search tab's type
    // list whenever carregaListas runs.
    TXTPESQOCORRENCIA = caixaChamado("TXTPESQOCORRENCIA");
    CMDPESQUISAROCORRENCIAS = botaoChamado(QStringLiteral("Pesquisar"), "CMDPESQUISAROCORRENCIAS");
    gridocorrencia = nomeado(new core::Grade, "gridocorrencia");
    cmdnovoocorrencia = botaoChamado(QStringLiteral("Novo"), "cmdnovoocorrencia");
    cmdsalvarocorrencia = botaoChamado(QStringLiteral("Salvar"), "cmdsalvarocorrencia");
    cmdExcluirOcorrencia = botaoChamado(QStringLiteral("Excluir"), "cmdExcluirOcorrencia");
    txtcodocorrencia->setMaxLength(9);
    schema::LimitaLargura(txtdescocorrencia, QStringLiteral("CAD_OCORRENCIA"), QStringLiteral("OCDSC"));
    schema::LimitaLargura(TXTPESQOCORRENCIA, QStringLiteral("CAD_OCORRENCIA"), QStringLiteral("OCDSC"));

    auto* subocorrencias =
        nomeado(new QGroupBox(QStringLiteral("CADASTRO E MANUTENÇÃO DE SUB OCORRENCIAS")), "FrameSubOcorrencias");
    txtCodSubOcorrencia = caixaChamado("txtCodSubOcorrencia");
    txtSubOcorrencia = caixaChamado("txtSubOcorrencia");
    gridsubocorrencia = nomeado(new core::Grade, "gridsubocorrencia");
    cmdNovoSubOcorrencias = botaoChamado(QStringLiteral("Novo"), "cmdNovoSubOcorrencias");
    cmdSalvarSubOcorrencias = botaoChamado(QStringLiteral("Salvar"), "cmdSalvarSubOcorrencias");
    cmdExcluirSubOcorrencias = botaoChamado(QStringLiteral("Excluir"), "cmdExcluirSubOcorrencias");
    // Shorter than the nine digits allowed for the other codes of this tab: at most 99999.
    txtCodSubOcorrencia->setMaxLength(5);
    schema::LimitaLargura(txtSubOcorrencia, QStringLiteral("CAD_OCORRENCIA_TIPO"), QStringLiteral("TIPO_OCDSC"));
    auto* ls = new QGridLayout(subocorrencias);
    ls->setContentsMargins(4, 2, 4, 2);
    ls->addWidget(core::ComLegenda(QStringLiteral("Código"), txtCodSubOcorrencia), 0, 0);
    ls->addWidget(core::ComLegenda(QStringLiteral("Descrição"), txtSubOcorrencia), 0, 1, 1, 3);
    ls->addWidget(gridsubocorrencia, 1, 0, 1, 4);
    ls->addWidget(cmdNovoSubOcorrencias, 2, 1);
    ls->addWidget(cmdSalvarSubOcorrencias, 2, 2);
    ls->addWidget(cmdExcluirSubOcorrencias, 2, 3);

    auto* lo = new QGridLayout(ocorrencias);
    lo->setContentsMargins(4, 2, 4, 2);
    lo->addWidget(core::ComLegenda(QStringLiteral("Código"), txtcodocorrencia), 0, 0);
    lo->addWidget(core::ComLegenda(QStringLiteral("Descrição"), txtdescocorrencia), 0, 1, 1, 2);
    lo->addWidget(CHKSMS, 0, 3, Qt::AlignBottom);
    lo->addWidget(TXTPESQOCORRENCIA, 1, 0, 1, 3);
    lo->addWidget(CMDPESQUISAROCORRENCIAS, 1, 3);
    lo->addWidget(gridocorrencia, 2, 0, 1, 4);
    lo->addWidget(cmdnovoocorrencia, 3, 1);
    lo->addWidget(cmdsalvarocorrencia, 3, 2);
    lo->addWidget(cmdExcluirOcorrencia, 3, 3);
    lo->addWidget(subocorrencias, 4, 0, 1, 4);

    auto* canais = nomeado(new QGroupBox(QStringLiteral("CADASTRO E MANUTENÇÃO DE CANAL DE ATENDIMENTO ")),
                           "FrameCanais");
    txtCodCanalAtend = caixaChamado("txtCodCanalAtend");
    txtDescTipoCanalAtend = caixaChamado("txtDescTipoCanalAtend");
    GRIDATENDIMENTO = nomeado(new core::Grade, "GRIDATENDIMENTO");
    cmdNovoCanalAtend = botaoChamado(QStringLiteral("Novo"), "cmdNovoCanalAtend");
    cmdSalvarCanalAtend = botaoChamado(QStringLiteral("Salvar"), "cmdSalvarCanalAtend");
    cmdExcluirCanalAtend = botaoChamado(QStringLiteral("Excluir"), "cmdExcluirCanalAtend");
    txtCodCanalAtend->setMaxLength(9);
    schema::LimitaLargura(txtDescTipoCanalAtend, QStringLiteral("CANAL_ATENDIMENTO"),
                          QStringLiteral("CANAL_ATEND_DESCRICAO"));
    auto* lca = new QGridLayout(canais);
    lca->setContentsMargins(4, 2, 4, 2);
    lca->addWidget(core::ComLegenda(QStringLiteral("Código"), txtCodCanalAtend), 0, 0);
    lca->addWidget(core::ComLegenda(QStringLiteral("Descrição"), txtDescTipoCanalAtend), 0, 1, 1, 3);
    lca->addWidget(GRIDATENDIMENTO, 1, 0, 1, 4);
    lca->addWidget(cmdNovoCanalAtend, 2, 1);
    lca->addWidget(cmdSalvarCanalAtend, 2, 2);
    lca->addWidget(cmdExcluirCanalAtend, 2, 3);

    auto* email = nomeado(new QGroupBox(QStringLiteral("CONFIGURAÇÃO E-MAIL")), "FrameEmail");
    GRIDTECNICOS = nomeado(new core::Grade, "GRIDTECNICOS");
    auto* le = new QVBoxLayout(email);
    le->setContentsMargins(4, 2, 4, 2);
    le->addWidget(GRIDTECNICOS);

    auto* impressao = nomeado(new QGroupBox(QStringLiteral("IMPRESSÃO AVANÇADA")), "FrameImpressaoAvancada");
    txtchamadoimp = caixaChamado("txtchamadoimp");
    cmdaddimp = botaoChamado(QStringLiteral("Adicionar"), "cmdaddimp");
    GRID_IMPRESSAO = nomeado(new core::Grade, "GRID_IMPRESSAO");
    cmdimprimirsequencia = botaoChamado(QStringLiteral("Imprimir"), "cmdimprimirsequencia");
    auto* li = new QGridLayout(impressao);
    li->setContentsMargins(4, 2, 4, 2);
    li->addWidget(new QLabel(QStringLiteral("Chamado:")), 0, 0);
    li->addWidget(txtchamadoimp, 0, 1);
    li->addWidget(cmdaddimp, 0, 2);
    li->addWidget(GRID_IMPRESSAO, 1, 0, 1, 3);
    li->addWidget(cmdimprimirsequencia, 2, 2);

    auto* cadastros = nomeado(new QGroupBox(QStringLiteral("CADASTROS")), "FrameCadastros");
    cmdcadatendente = botaoChamado(QStringLiteral("Atendente | Técnico"), "cmdcadatendente");
    cmdcadcli = botaoChamado(QStringLiteral("Cliente"), "cmdcadcli");
    auto* lcad = new QHBoxLayout(cadastros);
    lcad->setContentsMargins(4, 2, 4, 2);
    lcad->addWidget(cmdcadatendente);
    lcad->addWidget(cmdcadcli);

    // A minimum height keeps the stacked grids usable when the window is small, since they share
    // the height through stretch factors.
    for (core::Grade* g : {gridocorrencia, gridsubocorrencia, GRIDATENDIMENTO, GRIDTECNICOS, GRID_IMPRESSAO})
        g->setMinimumHeight(80);
    auto* direita = new QVBoxLayout;
    direita->addWidget(canais, 1);
    direita->addWidget(email, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(impressao, 1);
    baixo->addWidget(cadastros, 0, Qt::AlignTop);
    direita->addLayout(baixo, 1);
    auto* l = new QHBoxLayout(Frame8);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(ocorrencias, 1);
    l->addLayout(direita, 1);

    auto* la = new QVBoxLayout(aba);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(Frame8);
    return aba;
}

// Gives each field its focus and Enter behaviour, then connects buttons, lists, grids and timers.
// Fields set with Enter off are mostly those whose Enter eventFilter handles itself. It runs once,
// from the constructor; a second run would connect the slots twice.
void FRMCHAMADOS::ligaCampos()
{
    using core::ComportamentoCampo;
    // First tab: focus colours everywhere but the OS interna box; Enter moves
    // on from the OS interna, both dates and the four lists.
    ComportamentoCampo::aplica(TXTCODIGO, opcoesCampo(false, false));
    ComportamentoCampo::aplica(TXTCODIGOCLIENTE, opcoesCampo(true, false));
    for (QWidget* w : std::initializer_list<QWidget*> {TXTNOMECLIENTE, TXTCIDADE, TXTTELEFONE, CMBTIPOCHAMADA,
                                                       TXTOBSERVACAO, lstFiles})
        ComportamentoCampo::aplica(w, opcoesCampo(false, false));
    for (QWidget* w : std::initializer_list<QWidget*> {TXTDATA, TXTDTFECHAMENTO})
        ComportamentoCampo::aplica(w, opcoesCampo(true, true));
    for (QWidget* w : std::initializer_list<QWidget*> {CMBFUNCIONARIO, cmbTecnico, CMBSUBCHAMADA, cmbCanalAtendimento})
        ComportamentoCampo::aplica(w, opcoesCampo(false, true));
    // A copy of the usual options with the colours turned off, for the one box of this tab that
    // keeps its own look.
    auto semCores = opcoesCampo(true, true);
    semCores.cores = ComportamentoCampo::Cores::Nenhuma;
    ComportamentoCampo::aplica(txtosinterna, semCores);
    for (QLineEdit* c : {TXTNOMECLIENTE, TXTCIDADE, TXTTELEFONE})
        core::MaiusculasAoDigitar(c);

    // The fourth tab's boxes take the focus colours; Enter moves on from the
    // descriptions and the sub-occurrence and channel boxes.
    // The search tab: Enter moves on from the city and the period boxes; the
    // boxes select their text; the free text takes the focus colours.
    for (QWidget* w : std::initializer_list<QWidget*> {CMBCIDADES, TXTPERIODO1, TXTPERIODOFINAL}) {
        auto o = opcoesCampo(true, true);
        o.cores = ComportamentoCampo::Cores::Nenhuma;
        ComportamentoCampo::aplica(w, o);
    }
    for (QWidget* w : std::initializer_list<QWidget*> {cmbdescr, cmbSubDesc, cmbatendenteconsulta, cmbtecnicoconsulta,
                                                       cmblocalizacaoconsulta, TXTCODIGOCLIENTE3, TXTNOMECLIENTE3}) {
        auto o = opcoesCampo(true, false);
        o.cores = ComportamentoCampo::Cores::Nenhuma;
        ComportamentoCampo::aplica(w, o);
    }
    ComportamentoCampo::aplica(txtpesquisatexto, opcoesCampo(true, false));

    ComportamentoCampo::aplica(txtcodocorrencia, opcoesCampo(true, false));
    ComportamentoCampo::aplica(TXTPESQOCORRENCIA, opcoesCampo(true, false));
    for (QWidget* w : std::initializer_list<QWidget*> {txtdescocorrencia, txtCodSubOcorrencia, txtSubOcorrencia,
                                                       txtCodCanalAtend, txtDescTipoCanalAtend})
        ComportamentoCampo::aplica(w, opcoesCampo(true, true));
    core::MaiusculasAoDigitar(txtdescocorrencia);
    core::MaiusculasAoDigitar(TXTPESQOCORRENCIA);
    core::MaiusculasAoDigitar(TXTNOMECLIENTE3);

    // The exit buttons go through close(), the same way as Escape, so leaving has one path.
    connect(CMBSAIR, &QPushButton::clicked, this, &QWidget::close);
    connect(CMDSAIR, &QPushButton::clicked, this, &QWidget::close);
    connect(CMDSAIR3, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdnovo, &QPushButton::clicked, this, &FRMCHAMADOS::novoChamado);
    connect(CMDSALVAR, &QPushButton::clicked, this, &FRMCHAMADOS::CMDSALVAR_Click);
    connect(cmdexclui, &QPushButton::clicked, this, &FRMCHAMADOS::cmdexclui_Click);
    connect(CMDFINALIZAR, &QPushButton::clicked, this, &FRMCHAMADOS::CMDFINALIZAR_Click);
    connect(CmdFinComAbert, &QPushButton::clicked, this, &FRMCHAMADOS::CmdFinComAbert_Click);
    connect(CMDSALVAR2, &QPushButton::clicked, this, &FRMCHAMADOS::CMDSALVAR2_Click);
    connect(Command2, &QPushButton::clicked, this, &FRMCHAMADOS::Command2_Click);
    // Runs on every change of the text, also when code sets or clears it, not only on typing.
    connect(TXTLAUDOTECNICO, &QPlainTextEdit::textChanged, this, &FRMCHAMADOS::limitaLaudo);
    for (QLineEdit* c : {TXTCODIGOCLIENTE2, TXTNOMECLIENTE2, TXTTEL1, TXTDATAFECHAMENTO})
        core::MaiusculasAoDigitar(c);
    connect(CMDHISTORICO, &QPushButton::clicked, this, &FRMCHAMADOS::CMDHISTORICO_Click);
    connect(TXTOBSERVACAO, &QPlainTextEdit::textChanged, this, &FRMCHAMADOS::limitaRelato);
    connect(btnfollow, &QPushButton::clicked, this, &FRMCHAMADOS::btnfollow_Click);
    // Sent when the operator picks an entry, not when code sets the index, so clearing the form
    // does not count as choosing a type.
    connect(CMBTIPOCHAMADA, &QComboBox::activated, this, &FRMCHAMADOS::CMBTIPOCHAMADA_Click);
    // Qt counts data rows from 0 while the handlers count the fixed heading rows too. With one
    // fixed row, a double click on the first data row arrives as 0 and is passed on as 1. The
    // other grid connections do the same.
    connect(GRIDHISTORICO, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GRIDHISTORICO_DblClick(linha + GRIDHISTORICO->FixedRows()); });
    connect(GRIDPRODUTOS, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int coluna) { GRIDPRODUTOS_DblClick(linha + GRIDPRODUTOS->FixedRows(), coluna); });
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, &FRMCHAMADOS::lstFiles_DblClick);
    core::MaiusculasAoDigitar(TXTCODIGOCLIENTE);
    // Connected only now that the tabs exist: QTabWidget emits currentChanged when its first page
    // is added, and aoTrocarAba would then run on a half-built form.
    connect(TABCHAMADOS, &QTabWidget::currentChanged, this, &FRMCHAMADOS::aoTrocarAba);
    connect(Timer2, &QTimer::timeout, this, &FRMCHAMADOS::Timer2_Timer);
    connect(Timer1, &QTimer::timeout, this, &FRMCHAMADOS::Timer1_Timer);
    connect(Command3, &QPushButton::clicked, this, &FRMCHAMADOS::PesquisaChamados);
    connect(GRIDCONSULTA, &QTableWidget::cellClicked, this,
            [this](int linha, int) { GRIDCONSULTA_Click(linha + GRIDCONSULTA->FixedRows()); });
    connect(cmdLimpa, &QPushButton::clicked, this, &FRMCHAMADOS::cmdLimpa_Click);
    // Empties just the two period dates and leaves the other filters alone. The mask is lifted,
    // the text emptied and the mask put back, in the same order as in limpaConsulta.
    connect(cmdLimparDt, &QPushButton::clicked, this, [this] {
        for (core::MascaraEdit* m : {TXTPERIODO1, TXTPERIODOFINAL}) {
            m->setMask(QString());
            m->setText(QString());
            m->setMask(MASCARA_DATA_CHAMADO);
        }
    });
    // clicked comes from the operator and not from setChecked. Code that ticks an option must call
    // AjustaOpcoesPesquisa itself, as carrega does.
    for (QRadioButton* b : {OPTABERTA, OPTFECHADAS, OPTTODAS, OPTCANCELADAS, optAtraso, OPTABERTURA, OPTFECHAMENTO,
                            OPTABERTURAORDEM, OPTFECHAMENTOORDEM, OPTPREVISAO})
        connect(b, &QRadioButton::clicked, this, &FRMCHAMADOS::AjustaOpcoesPesquisa);
    connect(cmbdescr, &QComboBox::activated, this, &FRMCHAMADOS::cmbdescr_Click);
    // toggled fires for each change of state, whether by the operator or by code, so the three
    // operator lists follow the box either way.
    connect(chkInativos, &QCheckBox::toggled, this, &FRMCHAMADOS::carregaOperadoresConsulta);

    connect(CMDPESQUISAROCORRENCIAS, &QPushButton::clicked, this, &FRMCHAMADOS::CMDPESQUISAROCORRENCIAS_Click);
    // The search repeats at each change of the text; the button runs the same method for an
    // unchanged one.
    connect(TXTPESQOCORRENCIA, &QLineEdit::textChanged, this, &FRMCHAMADOS::CMDPESQUISAROCORRENCIAS_Click);
    connect(cmdnovoocorrencia, &QPushButton::clicked, this, &FRMCHAMADOS::cmdnovoocorrencia_Click);
    connect(cmdsalvarocorrencia, &QPushButton::clicked, this, &FRMCHAMADOS::cmdsalvarocorrencia_Click);
    connect(cmdExcluirOcorrencia, &QPushButton::clicked, this, &FRMCHAMADOS::cmdExcluirOcorrencia_Click);
    connect(gridocorrencia, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { gridocorrencia_DblClick(linha + gridocorrencia->FixedRows()); });
    connect(cmdNovoSubOcorrencias, &QPushButton::clicked, this, &FRMCHAMADOS::propoeSubOcorrencia);
    connect(cmdSalvarSubOcorrencias, &QPushButton::clicked, this, &FRMCHAMADOS::cmdSalvarSubOcorrencias_Click);
    connect(cmdExcluirSubOcorrencias, &QPushButton::clicked, this, &FRMCHAMADOS::cmdExcluirSubOcorrencias_Click);
    connect(gridsubocorrencia, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { gridsubocorrencia_DblClick(linha + gridsubocorrencia->FixedRows()); });
    connect(cmdNovoCanalAtend, &QPushButton::clicked, this, &FRMCHAMADOS::cmdNovoCanalAtend_Click);
    connect(cmdSalvarCanalAtend, &QPushButton::clicked, this, &FRMCHAMADOS::cmdSalvarCanalAtend_Click);
    connect(cmdExcluirCanalAtend, &QPushButton::clicked, this, &FRMCHAMADOS::cmdExcluirCanalAtend_Click);
    connect(GRIDATENDIMENTO, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GRIDATENDIMENTO_DblClick(linha + GRIDATENDIMENTO->FixedRows()); });
    ComportamentoCampo::aplica(txtchamadoimp, opcoesCampo(true, false));
    ligaImpressaoAvancada();
}

// ---- Form load ---------------------------------------------------------------------

void FRMCHAMADOS::carrega()
{
    // 2. The advanced-printing list and its call-code box.
    montaGradeImpressao();
    // The code box takes as many digits as the longest call code in use. When the query gives zero
    // or less, for instance with no calls yet, it falls back to 9.
    const int largura = LarguraDoMaiorCodigoDeChamado();
    txtchamadoimp->setMaxLength(largura > 0 ? largura : 9);
    // 3. The issuing firm.
    escolheEmpresa();
    // 4. Today in the opening date and the closing date.
    TXTDATA->setText(hojeTexto());
    TXTDATAFECHAMENTO->setText(hojeTexto());
    // 5. The lists.
    montaGradeHistorico();
    // Comes after the firm has been chosen, since escolheEmpresa clears selections and grids
    // through limpaFormulario.
    carregaListas();
    MontaGradeConsulta();
    // 6. The open calls of every firm.
    LBLCHAMADOABERTO->setText(TextoChamadosAbertos());
    // 7. The first tab and today's counters.
    TABCHAMADOS->setCurrentIndex(0);
    // The counters are asked for the firm shown in the labels, so this has to follow
    // escolheEmpresa.
    mostraContadores();
    // 8. A technician sees neither the closing tab nor the settings tab.
    m_nivel = NivelDoOperador(core::sessao().NRO_OPERADOR);
    // Hides the contents of the two tabs, not the tabs, which can still be selected and show an
    // empty page. focaPrimeiroCampo checks visibility and so leaves the hidden fields alone.
    if (m_nivel == u"TEC") {
        Frame5->hide();
        Frame8->hide();
    }
    // 9. The status option and the products grid.
    OPTABERTA->setChecked(true);
    montaGradeProdutos();
    // 10. The trip and on-duty filters, for the configured firm only.
    const QString cnpj = platform::Instalacao::valor(CHAVE_CNPJ_FILTROS).trimmed();
    // Only the setting is trimmed; the label must then match it character for character,
    // punctuation included. The test for an empty setting comes first, because with no firm shown
    // the label is empty too and the two would compare equal.
    m_filtrosDaEmpresa = !cnpj.isEmpty() && lblEmitenteCNPJ->text() == cnpj;
    chkdeslocamento->setEnabled(m_filtrosDaEmpresa);
    chkPlantao2->setEnabled(m_filtrosDaEmpresa);
    // 11. The blink timer runs only on the search tab; the search options
    // follow the status option.
    if (TABCHAMADOS->currentIndex() != 2)
        Timer2->stop();
    // Called by hand because the options were ticked with setChecked, which emits no clicked
    // signal.
    AjustaOpcoesPesquisa();
    // Started last, so its first tick comes when the lists and labels are in place.
    Timer1->start();
}

// Fills the lists of operators, channels, types and cities. The lists it refills are emptied and
// left without a selection, so choices already shown in them are lost when it runs.
void FRMCHAMADOS::carregaListas()
{
    const QStringList ativos = OperadoresAtivos();
    for (QComboBox* c : {CMBFUNCIONARIO, cmbTecnico, CMBTECNICOFECHAMENTO}) {
        c->clear();
        c->addItems(ativos);
        // Filling an empty combo selects its first entry; -1 takes that back, so nobody is chosen
        // by default.
        c->setCurrentIndex(-1);
    }
    carregaCanaisDoChamado();
    carregaOperadoresConsulta();
    montaGradeTecnicos();
    cmbdescr->clear();
    // Narrowed by the search text of the registers tab, while the opening tab's list below is read
    // without a filter.
    cmbdescr->addItems(DescricoesDeOcorrencias(TXTPESQOCORRENCIA->text()));
    cmbdescr->setCurrentIndex(-1);
    const QStringList tipos = DescricoesDeOcorrencias();
    // The opening tab's types are replaced only when the query returns some; an empty answer
    // leaves the list as it was.
    if (!tipos.isEmpty()) {
        CMBTIPOCHAMADA->clear();
        CMBTIPOCHAMADA->addItems(tipos);
        CMBTIPOCHAMADA->setCurrentIndex(-1);
    }
    CMBCIDADES->clear();
    CMBCIDADES->addItems(CidadesDosClientes());
    CMBCIDADES->setCurrentIndex(-1);
}

// Offers either the active or the inactive operators, never both at once. Ticking the box
// therefore replaces the names and drops what was selected in the three lists.
void FRMCHAMADOS::carregaOperadoresConsulta()
{
    const QStringList nomes = chkInativos->isChecked() ? OperadoresInativos() : OperadoresAtivos();
    for (QComboBox* c : {cmbatendenteconsulta, cmbtecnicoconsulta, cmblocalizacaoconsulta}) {
        c->clear();
        c->addItems(nomes);
        c->setCurrentIndex(-1);
    }
}

// Lists the active operators with their e-mail setting. DefineColunaGrid and AdicionaCelulaGrid
// take no grid; the target is named only by MontaCabecalhoGrid and AdicionaLinhaGrid. Columns, and
// then the cells of a row, must be finished for one grid before those of another are begun.
void FRMCHAMADOS::montaGradeTecnicos()
{
    // With width 0 the code stays in the row without taking up space on screen.
    core::DefineColunaGrid(QStringLiteral("COD"), 0, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("NOME"), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("ENVIAR"), 800, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("E-MAIL"), 4000, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDTECNICOS, QStringLiteral("TAHOMA"), 10);
    // An operator with an empty or null status counts as active, the same as one marked 'A'; other
    // values are left out.
    core::Registros rs = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT SHCOD, SHNOM, SH_RECEBE_EMAIL_CHAMADO, SHEND FROM SENHA_ABERTURA "
                       "WHERE SHSTATUS = 'A' OR SHSTATUS = '' OR SHSTATUS IS NULL"));
    for (; !rs.eof(); rs.proximo()) {
        core::AdicionaCelulaGrid(rs.texto(0));
        core::AdicionaCelulaGrid(rs.texto(1));
        // Only "S" gives SIM; an empty value or another letter reads as NÃO.
        core::AdicionaCelulaGrid(rs.texto(2) == u"S" ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        core::AdicionaCelulaGrid(rs.texto(3));
        // Closes the row from the four cells added just before, in the order of the columns
        // defined above.
        core::AdicionaLinhaGrid(GRIDTECNICOS, 1);
    }
}

void FRMCHAMADOS::montaGradeImpressao()
{
    core::DefineColunaGrid(QStringLiteral("CHAMADO"), 2000, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRID_IMPRESSAO, QStringLiteral("TAHOMA"), 12);
}

// Sets up the columns of the call history. The clearing methods call it too, to start the grid
// over for the next call.
void FRMCHAMADOS::montaGradeHistorico()
{
    // The titles carry accents, so they are UTF-16 literals read with fromUtf16.
    // montaGradeProdutos uses fromLatin1 and has unaccented titles; an accented one there would
    // come out wrong from a UTF-8 source.
    const std::pair<const char16_t*, int> colunas[] = {{u"CÓDIGO", 1050},         {u"DATA", 1050},
                                                       {u"FUNC. ABERTURA", 3700}, {u"OCORRÊNCIA", 3700},
                                                       {u"STATUS", 1050},         {u"FUNC. FECHAMENTO", 3700}};
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDHISTORICO, QStringLiteral("Tahoma"), 8);
}

// Sets up the seven product columns, also each time a call is cleared. Cells are added by
// position, so a row must supply them in this order.
void FRMCHAMADOS::montaGradeProdutos()
{
    const std::pair<const char*, int> colunas[] = {{"ITEM", 600},  {"CODIGO", 1300}, {"DESCRICAO", 3500},
                                                   {"VALOR", 1000}, {"QTD", 1000},   {"TOTAL", 1000},
                                                   {"FORNECEDOR", 3200}};
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromLatin1(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDPRODUTOS, QStringLiteral("Tahoma"), 8);
}

// Sets up the result columns of the search, at load and whenever the search is cleared.
void FRMCHAMADOS::MontaGradeConsulta()
{
    const std::pair<const char16_t*, int> colunas[] = {
        {u"CÓDIGO", 800},        {u"CLIENTE", 3200},          {u"ABERTURA", 1250},   {u"PREVISÃO", 1250},
        {u"FECHAMENTO", 1250},   {u"TIPO", 3250},             {u"OBSERVAÇÃO", 7500}, {u"FUNC. ATEND.", 2600},
        {u"FUNC. TÉCNICO.", 2600}, {u"FUNC. LOCAL", 2000},    {u"STATUS", 600},      {u"URGENTE", 600}};
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDCONSULTA, QStringLiteral("TAHOMA"), 8);
}

// Makes a typed text count only if it is an entry of the list. The comparison is exact and case
// matters: with "ANA" listed, "ana" is not found and the box is emptied. Among duplicates the
// first wins. setCurrentIndex does not emit activated, so a caller whose list has dependants must
// refresh them itself, as the quick call form does.
void FRMCHAMADOS::ValidaItemCombo(QComboBox* combo, const QString& digitado)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == digitado) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

// Reads today's date at each call, so a window left open past midnight shows the new day when the
// counters are next refreshed.
void FRMCHAMADOS::mostraContadores()
{
    lblSomaChamados->setText(TextoContadoresDoDia(codigoEmpresa(), platform::hoje()));
}

// Worked out anew from the three labels at each call, so it follows the firm shown. With no firm
// it passes three empty texts, which is why callers that need a firm test empresaMostrada or the
// result first.
QString FRMCHAMADOS::codigoEmpresa() const
{
    return CodigoEmpresa(lblEmitenteNome->text(), lblEmitenteCNPJ->text(), lblEmitenteIE->text());
}

// ---- The issuing firm ----------------------------------------------------------------

bool FRMCHAMADOS::empresaMostrada() const
{
    // All three texts must be there; a firm with any one of them missing counts as not shown.
    return !lblEmitenteNome->text().isEmpty() && !lblEmitenteCNPJ->text().isEmpty()
        && !lblEmitenteIE->text().isEmpty();
}

// Picks the issuing firm and starts the window over. With a firm already shown, as on F1, the
// operator is asked; with none, as at load, one is tried automatically. Either way the form is
// cleared first, so unsaved typing is lost.
void FRMCHAMADOS::escolheEmpresa()
{
    // Remembered before the clearing, since it decides between asking and choosing automatically.
    const bool havia = empresaMostrada();
    limpaFormulario();
    if (havia) {
        carregaEmpresa(core::PesquisaEmpresa());
    } else {
        const QStringList codigos = EmpresasDoMaiorCodigo();
        // With no firm registered the method ends here with the form already cleared and no firm
        // in the labels.
        if (codigos.isEmpty()) {
            platform::aviso(this, QStringLiteral("Nenhuma empresa cadastrada, Verifique"), Icon::Critical,
                            QStringLiteral("Operação não pode prosseguir!"));
            return;
        }
        // Each pass replaces the firm of the one before and stops at the first that has issued an
        // invoice. With the codes 7, 5 and 2, where only 5 has issued, it ends on 5; if none has,
        // it ends on 2, the last one tried.
        for (const QString& codigo : codigos) {
            carregaEmpresa(codigo);
            if (EmpresaEmitiuNota(codigo))
                break;
        }
        // The firm the loop ended on may have failed its check and left the labels empty; the
        // operator is then asked to choose.
        if (!empresaMostrada())
            carregaEmpresa(core::PesquisaEmpresa());
    }
    // During the load the window may not be on screen yet, and there is no field to give the focus
    // to.
    if (isVisible())
        focaPrimeiroCampo();
}

// Puts one firm into the header. The labels are emptied before reading, so an unknown code leaves
// no firm shown instead of the former one. Callers learn the outcome through empresaMostrada, as
// nothing is returned.
void FRMCHAMADOS::carregaEmpresa(const QString& codigo)
{
    const auto limpa = [this] {
        lblEmitenteNome->clear();
        lblEmitenteCNPJ->clear();
        lblEmitenteIE->clear();
    };
    limpa();
    const auto empresa = LeEmpresaChamados(codigo);
    if (!empresa)
        return;
    // A firm that fails a check is told and stays out of the labels.
    if (const auto falha = ConfereEmpresa(*empresa)) {
        platform::aviso(this, falha->texto, Icon::Critical, falha->titulo);
        limpa();
        return;
    }
    // The name is shown in capitals, and codigoEmpresa later looks the firm up by this very text.
    lblEmitenteNome->setText(core::maiusculas(empresa->nome));
    lblEmitenteCNPJ->setText(empresa->cnpj);
    lblEmitenteIE->setText(empresa->ie);
}

// Sends the focus to the starting control of the current tab. Hidden or disabled targets are
// skipped, for example the fields of a tab hidden from a technician or a button the operator has
// no right to.
void FRMCHAMADOS::focaPrimeiroCampo()
{
    QWidget* alvo = nullptr;
    switch (TABCHAMADOS->currentIndex()) {
    case 0: alvo = TXTCODIGO; break;
    case 1: alvo = TXTCODIGO2; break;
    case 2: alvo = Command3; break;
    case 3: alvo = cmdnovoocorrencia; break;
    default: break;
    }
    if (alvo && alvo->isEnabled() && alvo->isVisible())
        alvo->setFocus();
}

// ---- Clearing --------------------------------------------------------------------------

void FRMCHAMADOS::limpaChamado()
{
    // Empties one call from the opening and closing tabs, along with the customer of the search
    // tab. The search results and most search filters stay, which is the difference from
    // limpaFormulario.
    for (QLineEdit* c : {TXTCODIGO, TXTCODIGOCLIENTE, TXTNOMECLIENTE, TXTCIDADE, TXTTELEFONE, txtosinterna})
        c->clear();
    TXTOBSERVACAO->clear();
    for (QComboBox* c : {CMBFUNCIONARIO, cmbTecnico, CMBTIPOCHAMADA, CMBSUBCHAMADA, cmbCanalAtendimento}) {
        // Both are needed in an editable list: the index drops a chosen entry and the empty text
        // drops a name typed without choosing one.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    lstFiles->clear();
    // Goes together with the attachment list, so removals noted for this call are not carried over
    // to the next.
    m_anexosRemovidos.clear();
    lblsistema->clear();
    lbltotal->clear();
    TXTDATA->setText(hojeTexto());
    TXTDTFECHAMENTO->setText(hojeTexto());
    chkUrgente->setChecked(false);
    // Shown again as well as unticked, so that a call for which it was hidden does not affect the
    // next one.
    chkUrgente->show();
    chkPlantao->setChecked(false);
    chktrab->setChecked(false);
    montaGradeProdutos();
    montaGradeHistorico();
    m_localizacaoCarregada.clear();
    // These three describe the call on screen and have to go with its boxes; left behind, they
    // would still point to a call that is no longer shown. A code of 0 means that none is loaded.
    m_chamadoCarregado = {};
    m_codigoCarregado = 0;
    m_previsaoGravada.reset();
    for (QLineEdit* c : {TXTCODIGO2, TXTCODIGOCLIENTE2, TXTNOMECLIENTE2})
        c->clear();
    // The closing tab remembers its call separately from the opening tab, so it needs its own
    // reset.
    m_codigoFechamento = 0;
    TXTLAUDOTECNICO->clear();
    CMBTECNICOFECHAMENTO->setCurrentIndex(-1);
    CMBTECNICOFECHAMENTO->setEditText(QString());
    TXTDATAFECHAMENTO->setText(hojeTexto());
    TXTCODIGOCLIENTE3->clear();
    TXTNOMECLIENTE3->clear();
}

// Clears all three working tabs, for a change of firm. The remembered call is dropped first and
// the search is emptied as well, since its results may belong to the former firm.
void FRMCHAMADOS::limpaFormulario()
{
    m_chamadoCarregado = {};
    m_codigoCarregado = 0;
    m_previsaoGravada.reset();
    montaGradeProdutos();
    montaGradeHistorico();
    for (QLineEdit* c : {TXTCODIGO, TXTCODIGOCLIENTE, TXTNOMECLIENTE, TXTTELEFONE, TXTCIDADE})
        c->clear();
    lblSegmento->clear();
    for (QComboBox* c : {CMBFUNCIONARIO, CMBTIPOCHAMADA, cmbTecnico}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    TXTOBSERVACAO->clear();
    lbltotal->clear();
    TXTDATA->setText(hojeTexto());
    TXTDTFECHAMENTO->setText(hojeTexto());
    for (QLineEdit* c : {TXTCODIGO2, TXTCODIGOCLIENTE2, TXTNOMECLIENTE2, TXTTEL1})
        c->clear();
    m_codigoFechamento = 0;
    TXTLAUDOTECNICO->clear();
    LBLTOTAL1->clear();
    CMBTECNICOFECHAMENTO->setCurrentIndex(-1);
    CMBTECNICOFECHAMENTO->setEditText(QString());
    TXTDATAFECHAMENTO->setText(hojeTexto());
    limpaConsulta();
    preparaReferencias();
}

// Returns the search tab to its starting state: empty grid, no customer, no list choices, blank
// period, opening date and open calls as options.
void FRMCHAMADOS::limpaConsulta()
{
    MontaGradeConsulta();
    TXTCODIGOCLIENTE3->clear();
    TXTNOMECLIENTE3->clear();
    for (QComboBox* c : {CMBCIDADES, cmbdescr, cmbatendenteconsulta, cmbtecnicoconsulta, cmblocalizacaoconsulta}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Taking the mask off first lets the text be really empty; the mask is then put back for the
    // next typing.
    for (core::MascaraEdit* m : {TXTPERIODO1, TXTPERIODOFINAL}) {
        m->setMask(QString());
        m->setText(QString());
        m->setMask(MASCARA_DATA_CHAMADO);
    }
    // Ticking these from code emits no clicked signal, so AjustaOpcoesPesquisa does not run from
    // here.
    OPTABERTURA->setChecked(true);
    OPTABERTA->setChecked(true);
    // carrega shows the number of open calls in this label only after escolheEmpresa, which ends
    // up here through limpaFormulario; in the opposite order the number would be wiped.
    LBLCHAMADOABERTO->clear();
}

// ---- Tabs, timer, keys ---------------------------------------------------------------

void FRMCHAMADOS::aoTrocarAba(int indice)
{
    // Timer2 runs only while the search tab is in front, and the tab is prepared each time it is
    // entered.
    if (indice == 2) {
        Timer2->start();
        entraNaConsulta();
    } else {
        Timer2->stop();
    }
    // The occurrence grid is read again on each visit to the registers tab, with whatever filter
    // text is in its box.
    if (indice == 3)
        CMDPESQUISAROCORRENCIAS_Click();
}

// Stops the ticking while a search window opened by a key is up. Must be followed by retomaTimer;
// trataTecla does that at its end.
void FRMCHAMADOS::paraTimer()
{
    Timer2->stop();
    m_timerParado = true;
}

// Starts the timer again only if paraTimer stopped it and the search tab is in front, so pressing
// F1 on the first tab does not set it running there.
void FRMCHAMADOS::retomaTimer()
{
    if (m_timerParado && TABCHAMADOS->currentIndex() == 2)
        Timer2->start();
    m_timerParado = false;
}

// Handles the window's function keys and Escape; true means the key is used up. Cases that call
// paraTimer leave with break so as to reach retomaTimer at the end, while cases that return at
// once have not stopped the timer. A new case must keep to one of these two patterns.
bool FRMCHAMADOS::trataTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_F1:
        paraTimer();
        escolheEmpresa();
        break;
    case Qt::Key_F2:
        // Checked before paraTimer, so this early return leaves nothing to resume.
        if (!empresaMostrada()) {
            platform::aviso(this, QStringLiteral("Selecione a empresa"), Icon::Critical, QStringLiteral("Atenção"));
            return true;
        }
        paraTimer();
        pesquisaClienteChamado();
        break;
    case Qt::Key_F3:
        paraTimer();
        adicionaProdutos();
        break;
    case Qt::Key_F4:
        if (TABCHAMADOS->currentIndex() == 0) {
            // Goes through the button, because click() does nothing on a disabled one; a right
            // refused to the operator therefore holds for the key too. F5 works the same way.
            cmdnovo->click();
            return true;
        }
        paraTimer();
        // On the other tabs F4 searches for the customer of the search tab. A search that returns
        // nothing leaves the code empty, and the handler called next then clears the name.
        TXTCODIGOCLIENTE3->clear();
        TXTCODIGOCLIENTE3->setText(core::PesquisaClienteSituacao(false));
        txtcodigocliente3_Enter();
        break;
    case Qt::Key_F5:
        Command3->click();
        return true;
    case Qt::Key_F6:
        core::abreFormularioProtegido(QStringLiteral("FrmAjuda"), QStringLiteral("AJUDA"), this, true);
        return true;
    // The quick call form takes its issuing firm from its parent, which is why this form passes
    // itself. The operator's name is looked up while the lambda is being made, before the other
    // form opens.
    case Qt::Key_F7:
        // The attendant and the closing technician: the logged-in operator.
        core::abreFormularioProtegidoCom(QStringLiteral("FrmChamadoRapido"), QStringLiteral("Chamado Rapido"), this,
                                         [nome = NomeDoOperador(core::sessao().NRO_OPERADOR)](QDialog* f) {
                                             // The opener hands over a plain QDialog; the cast
                                             // gives null for another kind of form, and the name
                                             // is then simply not set.
                                             if (auto* rapido = qobject_cast<FrmChamadoRapido*>(f))
                                                 rapido->defineOperador(nome);
                                         });
        return true;
    default:
        return false;
    }
    retomaTimer();
    return true;
}

// Resolves the customer code of the search tab to a name. An empty code clears the name and keeps
// the focus; otherwise the focus moves on whether or not the customer was found.
void FRMCHAMADOS::txtcodigocliente3_Enter()
{
    QString texto = TXTCODIGOCLIENTE3->text();
    if (texto.trimmed().isEmpty()) {
        TXTNOMECLIENTE3->clear();
        return;
    }
    // The typed text loses commas and apostrophes, so "1,234" becomes 1234; a text without a
    // readable number is replaced by 0 and looked up as such. The code goes to the query as a
    // parameter, not as part of its text.
    texto.remove(u',').remove(u'\'');
    const auto codigo = core::InteiroDigitado(texto);
    TXTCODIGOCLIENTE3->setText(codigo ? QString::number(*codigo) : QStringLiteral("0"));
    const core::Registros rs = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?"), {codigo ? *codigo : 0});
    if (rs.eof()) {
        platform::aviso(this, QStringLiteral("NENHUM CLIENTE ENCONTRADO"), Icon::None);
    } else {
        TXTNOMECLIENTE3->setText(rs.texto(0));
        MostraSistemasCliente(QString::number(codigo ? *codigo : 0));
    }
    core::FocaProximoCampo(TXTCODIGOCLIENTE3);
}

// Checks the opening date when the box is entered, not when it is left. Closing the message gives
// the focus back and sends FocusIn again, which m_tratando turns away; without it the message
// could repeat.
void FRMCHAMADOS::TXTDATA_GotFocus()
{
    if (m_tratando || core::LeData(TXTDATA->text()))
        return;
    m_tratando = true;
    platform::aviso(this, QStringLiteral("DATA DE ENTRADA INVÁLIDA, VERIFIQUE"), Icon::Critical,
                    QStringLiteral("ATENÇÃO"));
    TXTDATA->setText(hojeTexto());
    TXTDATA->setFocus();
    m_tratando = false;
}

// Receives the events of the whole application and passes those of this window's fields to their
// handlers. Key presses may be used up, while the FocusIn and FocusOut branches return false so
// that the widget still gets the event and can draw its focus and cursor.
bool FRMCHAMADOS::eventFilter(QObject* objeto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(objeto);
        auto* k = static_cast<QKeyEvent*>(evento);
        // Key presses in other windows, including dialogs opened from this one, must not trigger
        // its shortcuts, so the widget has to belong to this very window.
        if (w && w->window() == this && (w == this || isAncestorOf(w))) {
            // Shortcuts count only without modifiers, so Alt+F4 does not act as F4. The keypad
            // modifier is let through because Qt sets it for keys of the numeric pad.
            if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier)
                if (trataTecla(k->key()))
                    return true;
            // The attachment list uses up every key that trataTecla did not take; Enter goes on to
            // "Salvar" and the others do nothing.
            if (objeto == lstFiles) {
                if (ehEnterChamado(k))
                    CMDSALVAR->setFocus();
                return true;
            }
            // Enter runs the code lookup, but with Ctrl held it passes on unhandled.
            if (objeto == TXTCODIGO && ehEnterChamado(k) && !(k->modifiers() & Qt::ControlModifier)) {
                txtCodigo_KeyPress();
                return true;
            }
            if (objeto == TXTCODIGO2 && ehEnterChamado(k)) {
                TXTCODIGO2_KeyPress();
                return true;
            }
            // In an editable combo the key may arrive at the combo or at its inner line edit, so
            // both are compared here and in the similar tests below.
            if ((objeto == CMBTECNICOFECHAMENTO || objeto == CMBTECNICOFECHAMENTO->lineEdit()) && ehEnterChamado(k)) {
                TXTLAUDOTECNICO->setFocus();
                return true;
            }
            if (objeto == TXTLAUDOTECNICO && ehEnterChamado(k)) {
                // Plain Enter leaves the text for "Finalizar", so breaking a line needs
                // Ctrl+Enter, as the label above the box tells.
                if (k->modifiers() & Qt::ControlModifier)
                    TXTLAUDOTECNICO->textCursor().insertText(QStringLiteral("\n"));
                else
                    CMDFINALIZAR->setFocus();
                return true;
            }
            if (objeto == TXTCODIGOCLIENTE && ehEnterChamado(k)) {
                txtCodigoCliente_Enter();
                return true;
            }
            if ((objeto == CMBTIPOCHAMADA || objeto == CMBTIPOCHAMADA->lineEdit()) && ehEnterChamado(k)) {
                CMBTIPOCHAMADA_Enter();
                return true;
            }
            if (objeto == TXTOBSERVACAO)
                return TXTOBSERVACAO_KeyPress(k);
            if (objeto == TXTCODIGOCLIENTE3 && ehEnterChamado(k)) {
                txtcodigocliente3_Enter();
                return true;
            }
            if (objeto == txtpesquisatexto && ehEnterChamado(k)) {
                Command3->setFocus();
                return true;
            }
            if (objeto == txtcodocorrencia && ehEnterChamado(k)) {
                txtcodocorrencia_Enter();
                return true;
            }
            if (objeto == txtchamadoimp && ehEnterChamado(k)) {
                adicionaNumeroImpressao();
                return true;
            }
        }
        // Other keys go on to the widget. The base class's filter is not asked about key presses.
        return false;
    }
    if (tipo == QEvent::FocusIn) {
        if (objeto == TXTDATA)
            TXTDATA_GotFocus();
        else if (objeto == TXTLAUDOTECNICO)
            TXTLAUDOTECNICO_GotFocus();
        else if (objeto == GRIDPRODUTOS || objeto == GRIDHISTORICO || objeto == gridocorrencia || objeto == GRIDCONSULTA
                 || objeto == GRID_IMPRESSAO)
            core::AtivaRolagemGrid(static_cast<core::Grade*>(objeto));
        else if (objeto == cmblocalizacaoconsulta || objeto == cmblocalizacaoconsulta->lineEdit())
            Timer2->stop();
        return false;
    }
    // Drag events reach the viewport or the list itself; both are passed on, and the handler's
    // answer decides whether the event is used up.
    if (objeto == lstFiles->viewport() || objeto == lstFiles) {
        if (tipo == QEvent::DragEnter || tipo == QEvent::DragMove || tipo == QEvent::Drop)
            return lstFiles_Arrasto(evento);
    }
    if (tipo == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(evento);
        // A message box or a list's popup taking the focus is no leaving.
        const bool saida = f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason;
        // Counterpart of the stop on FocusIn: Timer2 rests while the location filter has the focus
        // and resumes afterwards, provided the search tab is still in front.
        if ((objeto == cmblocalizacaoconsulta || objeto == cmblocalizacaoconsulta->lineEdit())
            && TABCHAMADOS->currentIndex() == 2)
            Timer2->start();
        // By the time FocusOut is delivered, Qt has already set the new focus widget. Comparing it
        // with the combo and its line edit tells a real leave from a move between the two parts of
        // the same control.
        if (saida && (objeto == TXTPERIODO1 || objeto == TXTPERIODOFINAL))
            periodo_LostFocus(static_cast<core::MascaraEdit*>(objeto));
        else if (saida && (objeto == cmbdescr || objeto == cmbdescr->lineEdit()) && QApplication::focusWidget() != cmbdescr
                 && QApplication::focusWidget() != cmbdescr->lineEdit())
            cmbdescr_LostFocus();
        if (saida && objeto == TXTDATAFECHAMENTO)
            TXTDATAFECHAMENTO_LostFocus();
        // The closing technician is checked here and not in the loop further down, which covers
        // the lists of the opening and search tabs. A name that is not listed is cleared.
        if (saida && (objeto == CMBTECNICOFECHAMENTO || objeto == CMBTECNICOFECHAMENTO->lineEdit())
            && QApplication::focusWidget() != CMBTECNICOFECHAMENTO
            && QApplication::focusWidget() != CMBTECNICOFECHAMENTO->lineEdit())
            ValidaItemCombo(CMBTECNICOFECHAMENTO, CMBTECNICOFECHAMENTO->currentText());
        if (saida && objeto == txtchamadoimp)
            txtchamadoimp_LostFocus();
        if (saida && objeto == TXTCODIGOCLIENTE)
            txtCodigoCliente_LostFocus();
        else if (saida && objeto == TXTOBSERVACAO)
            TXTOBSERVACAO_LostFocus();
        else if (saida && (objeto == CMBTIPOCHAMADA || objeto == CMBTIPOCHAMADA->lineEdit())
                 && QApplication::focusWidget() != CMBTIPOCHAMADA
                 && QApplication::focusWidget() != CMBTIPOCHAMADA->lineEdit())
            CMBTIPOCHAMADA_LostFocus();
        // Gives back the scrolling that was switched on for the grid when it got the focus.
        if (objeto == GRIDPRODUTOS || objeto == GRIDHISTORICO || objeto == gridocorrencia || objeto == GRIDCONSULTA
            || objeto == GRID_IMPRESSAO) {
            core::RestauraRolagemGrid(static_cast<core::Grade*>(objeto));
        } else if (!core::paraUmaLista(f)) {
            // For these lists, leaving the control turns a typed name into the matching entry or
            // empties it. The types are not among them, because they have handlers of their own
            // above.
            for (QComboBox* c : {CMBFUNCIONARIO, cmbTecnico, CMBCIDADES, cmbatendenteconsulta, cmbtecnicoconsulta,
                                 cmblocalizacaoconsulta}) {
                if (objeto != c && objeto != c->lineEdit())
                    continue;
                // Leaving the list itself, not moving between the list and its box.
                QWidget* destino = QApplication::focusWidget();
                if (destino == c || destino == c->lineEdit())
                    break;
                ValidaItemCombo(c, c->currentText());
                break;
            }
        }
        // The event goes on to the widget after the checks; using it up would leave the old field
        // looking focused.
        return false;
    }
    // Event kinds not dealt with above are left to the base class.
    return FormularioProtegido::eventFilter(objeto, evento);
}

} // namespace helpdesk
