/*
 * Lets the operator list online orders, mark them and then attend, cancel, finalize or print them.
 * The date boxes, code box, seller and client labels, radio buttons and check boxes are the
 * filters, and TRAZ_ORCAMENTOS turns them into one query that refills the upper grid. Moving to a
 * row puts its code in lblorc and loads its items into the lower grid. Marks go to the database as
 * well as to the X column, and attending starts from that stored selection. The outcome reaches
 * the rest of the program through TEXTO_AUXILIAR, which must be set before the dialog closes.
 */
#include "frmpedidosonline.h"

#include "impressoespedidos.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/datas.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/espera.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace sales {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_PEDIDOS = QStringLiteral("Atenção");
// These two texts are both written to TEXTO_AUXILIAR by ATENDE_ORCAMENTO and compared in done,
// where they decide whether the marks outlive the dialog.
const QString MODO_ATENDE = QStringLiteral("ATENDE_ORCAMENTO");
const QString MODO_ATENDE_AGRUP = QStringLiteral("ATENDE_ORCAMENTO_AGRUP");
constexpr int VERMELHO = 255;   // RGB 255, 0, 0

core::Conexao& cxPedidos() { return core::CONEXAO_GERAL(); }

// Auto-default is turned off because a push button inside a QDialog has it on, and Enter in a
// field would then click a button instead of reaching the handling in trataTecla.
QPushButton* botaoPedidos(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    b->setAutoDefault(false);
    return b;
}

// The whole text must match day, month and four-digit year and be a real day: an empty box or
// 31/02/2024 gives nullopt, which callers treat as no date.
std::optional<QDate> dataDaCaixa(const core::MascaraEdit* caixa)
{
    const QDate d = QDate::fromString(caixa->text(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The text of a label before its first "-", trimmed.
QString antesDoHifen(const QString& texto) { return texto.section(u'-', 0, 0).trimmed(); }

// Qt reports the main Enter key and the keypad one as different keys, so both are tested.
bool ehEnterPedidos(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

FrmPedidosOnline::FrmPedidosOnline(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPedidosOnline"));
    setWindowTitle(QStringLiteral("Pedidos On-Line"));
    monta();
    liga();
    // Installed on the application so that keys are seen before the focused control gets them, and
    // installed last because eventFilter compares against controls that monta creates.
    qApp->installEventFilter(this);
}

// The filter goes before the base destructor deletes the child widgets, so their last events no
// longer pass through this object.
FrmPedidosOnline::~FrmPedidosOnline() { qApp->removeEventFilter(this); }

// The controls are created without a parent; the layouts hand them to the dialog or to their group
// box, which then owns them. A control left out of every layout would have no owner and would not
// appear in the dialog.
void FrmPedidosOnline::monta()
{
    OPTORCAMENTO = nomeado(new QRadioButton(QStringLiteral("PEDIDOS")), "OPTORCAMENTO");
    OPTBONIFIQ = nomeado(new QRadioButton(QStringLiteral("BONIFICAÇÃO")), "OPTBONIFIQ");
    OPTTROCA = nomeado(new QRadioButton(QStringLiteral("TROCA")), "OPTTROCA");
    optvisita = nomeado(new QRadioButton(QStringLiteral("VISITA")), "optvisita");
    CHKFINALRAPIDO = nomeado(new QCheckBox(QStringLiteral("Finalização Rápida")), "CHKFINALRAPIDO");
    chkSelTod = nomeado(new QCheckBox(QStringLiteral("Seleciona Todos Pedidos")), "chkSelTod");
    chkOrcFinal = nomeado(new QCheckBox(QStringLiteral("Orçamentos Finalizados")), "chkOrcFinal");
    Frame1 = nomeado(new QGroupBox(QStringLiteral("Por Data")), "Frame1");
    mskDataInicio = nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "mskDataInicio");
    mskDataFim = nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "mskDataFim");
    Frame4 = nomeado(new QGroupBox(QStringLiteral("Por N° do Orçamento")), "Frame4");
    txtPesqCupom = nomeado(new QLineEdit, "txtPesqCupom");
    Frame2 = nomeado(new QGroupBox(QStringLiteral("Opções")), "Frame2");
    cmdConfig = botaoPedidos(QStringLiteral("Configurações/Comunicação"), "cmdConfig");
    cmdExcluiOrc = botaoPedidos(QStringLiteral("Excluir Pedido"), "cmdExcluiOrc");
    cmdvendedor = botaoPedidos(QStringLiteral("F2 - Pesquisa Vendedor"), "cmdvendedor");
    cmdOrcExclu = botaoPedidos(QStringLiteral("Pedidos Excluídos, Cancelados e Concluídos"), "cmdOrcExclu");
    cmdEmail = botaoPedidos(QStringLiteral("Enviar E-mail"), "cmdEmail");
    cmdLicit = botaoPedidos(QStringLiteral("Relatório"), "cmdLicit");
    CmdRelAgrup = botaoPedidos(QStringLiteral("F6 - Relatório Agrupado"), "CmdRelAgrup");
    cmdRelOrc = botaoPedidos(QStringLiteral("F5 - Imprime Pedido"), "cmdRelOrc");
    CMDRELLOCACAO = botaoPedidos(QStringLiteral("F9 - Controle de Produtos de Locação"), "CMDRELLOCACAO");
    cmdTodos = botaoPedidos(QStringLiteral("F3 - Pesquisa Pedidos"), "cmdTodos");
    cmdPesq = botaoPedidos(QStringLiteral("F4 - Pesquisa Cliente"), "cmdPesq");
    cmdAtendAgrup = botaoPedidos(QStringLiteral("F7 - Atende Pedidos Selecionados"), "cmdAtendAgrup");
    cmdLocacaoVencida = botaoPedidos(QStringLiteral("F10 - Veifica Locação Vencida"), "cmdLocacaoVencida");
    GRID = nomeado(new core::Grade, "GRID");
    GRIDORC = nomeado(new core::Grade, "GRIDORC");
    lblTotal = nomeado(new QLabel(QStringLiteral("0,00")), "lblTotal");
    Label3 = nomeado(new QLabel(QStringLiteral("ENTER para atender os Pedidos")), "Label3");
    lblnomevend = nomeado(new QLabel, "lblnomevend");
    lblCliente = nomeado(new QLabel, "lblCliente");
    lblorc = nomeado(new QLabel, "lblorc");

    // Sharing this group box as parent is what makes the four radio buttons exclusive, which tipo
    // relies on.
    auto* tipos = new QGroupBox;
    auto* tiposLayout = new QGridLayout(tipos);
    tiposLayout->addWidget(OPTORCAMENTO, 0, 0);
    tiposLayout->addWidget(OPTBONIFIQ, 0, 1);
    tiposLayout->addWidget(OPTTROCA, 1, 0);
    tiposLayout->addWidget(optvisita, 1, 1);
    auto* marcas = new QVBoxLayout;
    marcas->addWidget(CHKFINALRAPIDO);
    marcas->addWidget(chkSelTod);
    marcas->addWidget(chkOrcFinal);
    auto* datas = new QHBoxLayout(Frame1);
    datas->addWidget(core::ComLegenda(QStringLiteral("DATA INICIAL"), mskDataInicio));
    datas->addWidget(core::ComLegenda(QStringLiteral("DATA FINAL"), mskDataFim));
    auto* cupom = new QHBoxLayout(Frame4);
    cupom->addWidget(txtPesqCupom);
    auto* opcoes = new QHBoxLayout(Frame2);
    opcoes->addWidget(cmdConfig);
    auto* topo = new QHBoxLayout;
    topo->addWidget(tipos);
    topo->addLayout(marcas);
    topo->addWidget(Frame1);
    topo->addWidget(Frame4);
    topo->addWidget(Frame2);
    topo->addStretch(1);

    auto* botoes = new QGridLayout;
    // The position in each list is the column in the button grid, so reordering a list moves the
    // buttons on screen.
    const QList<QPushButton*> linha1 {cmdvendedor, cmdTodos, cmdPesq, cmdRelOrc, CmdRelAgrup, cmdAtendAgrup, cmdLicit};
    const QList<QPushButton*> linha2 {CMDRELLOCACAO, cmdLocacaoVencida, cmdExcluiOrc, cmdOrcExclu, cmdEmail};
    for (int i = 0; i < linha1.size(); ++i)
        botoes->addWidget(linha1[i], 0, i);
    for (int i = 0; i < linha2.size(); ++i)
        botoes->addWidget(linha2[i], 1, i);

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Vendedor:")));
    filtros->addWidget(lblnomevend, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Cliente:")));
    filtros->addWidget(lblCliente, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Pedido:")));
    filtros->addWidget(lblorc);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(Label3);
    rodape->addStretch(1);
    rodape->addWidget(new QLabel(QStringLiteral("Total R$.:")));
    rodape->addWidget(lblTotal);

    GRID->setMinimumHeight(160);
    GRIDORC->setMinimumHeight(90);
    GRIDORC->setMaximumHeight(170);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addLayout(botoes);
    raiz->addLayout(filtros);
    raiz->addWidget(GRID, 3);
    raiz->addWidget(GRIDORC, 1);
    raiz->addLayout(rodape);
    resize(1320, 680);

    // One options object serves three boxes. The start date gets it before enterAvanca is switched
    // off; the end date and the code box get it afterwards, because trataTecla handles Enter in
    // those two.
    core::ComportamentoCampo::Opcoes semCor;
    semCor.cores = core::ComportamentoCampo::Cores::Nenhuma;
    core::ComportamentoCampo::aplica(mskDataInicio, semCor);
    semCor.enterAvanca = false;
    core::ComportamentoCampo::aplica(mskDataFim, semCor);
    core::ComportamentoCampo::aplica(txtPesqCupom, semCor);
    core::MaiusculasAoDigitar(txtPesqCupom);
    setTabOrder(mskDataInicio, mskDataFim);
    setTabOrder(mskDataFim, txtPesqCupom);

    // Starting state: the plain orders type, for which quick finalization does not apply.
    // opcaoTipo enables that box for exchanges and visits, and carrega decides on the
    // configuration button.
    OPTORCAMENTO->setChecked(true);
    CHKFINALRAPIDO->setChecked(false);
    CHKFINALRAPIDO->setEnabled(false);
    cmdConfig->setEnabled(false);
    cmdLocacaoVencida->setEnabled(false);
}

void FrmPedidosOnline::liga()
{
    // The clicked signal is used, not toggled, so only a click runs a search. When the code itself
    // calls setChecked, as opcaoTipo and FinalizaPedidosRapido do, no extra search is started.
    for (QRadioButton* o : {OPTORCAMENTO, OPTBONIFIQ, OPTTROCA, optvisita})
        connect(o, &QRadioButton::clicked, this, [this, o] { opcaoTipo(o); });
    connect(CHKFINALRAPIDO, &QCheckBox::clicked, this, [this] { TRAZ_ORCAMENTOS(); });
    connect(chkSelTod, &QCheckBox::clicked, this, &FrmPedidosOnline::chkSelTod_Click);
    connect(cmdExcluiOrc, &QPushButton::clicked, this, &FrmPedidosOnline::cmdExcluiOrc_Click);
    connect(cmdvendedor, &QPushButton::clicked, this, &FrmPedidosOnline::cmdvendedor_Click);
    connect(cmdPesq, &QPushButton::clicked, this, &FrmPedidosOnline::cmdPesq_Click);
    connect(cmdTodos, &QPushButton::clicked, this, &FrmPedidosOnline::cmdTodos_Click);
    connect(cmdOrcExclu, &QPushButton::clicked, this, &FrmPedidosOnline::cmdOrcExclu_Click);
    connect(cmdConfig, &QPushButton::clicked, this, &FrmPedidosOnline::cmdConfig_Click);
    connect(cmdAtendAgrup, &QPushButton::clicked, this, &FrmPedidosOnline::cmdAtendAgrup_Click);
    // The list is reloaded after printing, also when nothing was found to print.
    connect(cmdRelOrc, &QPushButton::clicked, this, [this] {
        ImprimePedidoOnline();
        TRAZ_ORCAMENTOS();
    });
    connect(cmdLicit, &QPushButton::clicked, this, &FrmPedidosOnline::RelatorioPedidosMarcados);
    connect(CmdRelAgrup, &QPushButton::clicked, this, &FrmPedidosOnline::RelatorioAgrupadoCliente);
    connect(CMDRELLOCACAO, &QPushButton::clicked, this, &FrmPedidosOnline::ControleLocacao);
    // The signal counts view rows without the header while Row counts the fixed rows too: with one
    // fixed row, a click on view row 0 becomes Row 1. The row must be set first because GRID_Click
    // reads it from the grid.
    connect(GRID, &QTableWidget::cellClicked, this, [this](int linha, int) {
        GRID->setRow(linha + GRID->FixedRows());
        GRID_Click();
    });
    connect(GRID, &QTableWidget::currentCellChanged, this, [this] { GRID_RowColChange(); });
    connect(GRID, &core::Grade::KeyPress, this, &FrmPedidosOnline::GRID_KeyPress);
}

// The flag is set before loading, so a second show event, even one arriving while carrega runs,
// does not load again. Later shows keep the filters and the list as they were.
void FrmPedidosOnline::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!m_carregado) {
        m_carregado = true;
        carrega();
    }
}

void FrmPedidosOnline::carrega()
{
    MontaGradeItens();
    MONTAGRID();
    mskDataFim->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    mskDataInicio->setText(QString());
    TRAZ_ORCAMENTOS(true);
    // The configuration button is available only when the stored setting is exactly S.
    cmdConfig->setEnabled(core::LeConfigura(QStringLiteral("CONF_PED_ONLINE_UTILIZA_FTP")) == u"S");
}

// Widths and titles are matched by position. There are 15 widths, so TitulosListaPedidos must not
// return more titles than that, and a new column needs its width at the same index.
void FrmPedidosOnline::MONTAGRID()
{
    static const int larguras[] = {1000, 2100, 3000, 1500, 1100, 1100, 1000, 1000, 300, 1300, 600, 2000, 1200, 1200, 1200};
    const QStringList& titulos = TitulosListaPedidos();
    // The grid enters its first cell again as it is cleared: the item grid
    // must not be set up (the column definitions are shared) meanwhile.
    const bool buscando = std::exchange(m_buscando, true);
    for (int i = 0; i < titulos.size(); ++i)
        core::DefineColunaGrid(titulos[i], larguras[i], QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRID, QStringLiteral("Arial"), 9);
    // The earlier value is put back instead of false, so a caller that was already holding the
    // guard keeps it.
    m_buscando = buscando;
}

// The titles are plain char literals with accented letters, so they are decoded as UTF-8. Building
// the header again is also how MostraItensPedido empties the grid.
void FrmPedidosOnline::MontaGradeItens()
{
    const struct {
        const char* titulo;
        int largura;
    } colunas[] = {{"Codigo Produto", 2000}, {"Descrição", 6500}, {"QTDE", 1000}, {"Valor Unitario", 1700}, {"Valor Total", 1800}};
    for (const auto& c : colunas)
        core::DefineColunaGrid(QString::fromUtf8(c.titulo), c.largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDORC, QStringLiteral("Arial"), 10);
}

int FrmPedidosOnline::coluna(const QString& titulo) const { return core::ColunaPorTitulo(GRID, titulo).toInt(); }

// Pedidos is the fallback when none of the other three buttons is checked.
TipoPedidos FrmPedidosOnline::tipo() const
{
    if (OPTBONIFIQ->isChecked())
        return TipoPedidos::Bonificacao;
    if (OPTTROCA->isChecked())
        return TipoPedidos::Troca;
    if (optvisita->isChecked())
        return TipoPedidos::Visita;
    return TipoPedidos::Pedidos;
}

// The label holds code and name joined by a hyphen, so "15-LOJA A-B" gives "15". An empty result
// means that no client was chosen, and callers test for that.
QString FrmPedidosOnline::clienteEscolhido() const
{
    return lblCliente->text().trimmed().isEmpty() ? QString() : antesDoHifen(lblCliente->text());
}

// Reads every filter, runs the query and refills the list. The silencioso flag holds back only the
// notice for an empty result; the one about dates is shown regardless.
void FrmPedidosOnline::TRAZ_ORCAMENTOS(bool silencioso)
{
    // The request for non-pending orders lasts one search. It is taken and reset here, before the
    // date check, so a search stopped for lack of dates uses it up too.
    const bool naoPendentes = std::exchange(m_naoPendentes, false);
    const auto inicio = dataDaCaixa(mskDataInicio);
    const auto fim = dataDaCaixa(mskDataFim);
    if (!inicio || !fim) {
        platform::aviso(this, textospedidos::datasObrigatorias(), Icon::None);
        MONTAGRID();
        return;
    }
    MONTAGRID();
    cmdLocacaoVencida->setEnabled(false);

    FiltrosPedidosOnline f;
    f.inicio = *inicio;
    f.fim = *fim;
    const QString cupom = core::LimpaCaracteres(txtPesqCupom->text().trimmed());
    // The cleaned code is written back so the box shows what is really being searched.
    txtPesqCupom->setText(cupom);
    f.codigo = cupom;
    // The seller filter applies only to the search that follows a seller choice; the next one
    // clears the label. Because the flag is reset after the date check, a search stopped for lack
    // of dates leaves the choice waiting. The client, in contrast, stays until its label is
    // cleared.
    if (m_filtraVendedor && !lblnomevend->text().isEmpty())
        f.vendedor = antesDoHifen(lblnomevend->text());
    else
        lblnomevend->clear();
    m_filtraVendedor = false;
    f.cliente = clienteEscolhido();
    // The finalized box wins over the one-time request for non-pending orders; with neither,
    // pending orders are listed.
    f.status = chkOrcFinal->isChecked() ? StatusPedidos::Finalizados
        : naoPendentes                  ? StatusPedidos::NaoPendentes
                                        : StatusPedidos::Pendentes;
    f.tipo = tipo();
    // For visits the quick finalization box also narrows the list, which is why clicking it runs a
    // new search.
    f.soVisitasPagas = f.tipo == TipoPedidos::Visita && CHKFINALRAPIDO->isChecked();

    QString espera = QStringLiteral("Aguarde, pesquisando pedidos...");
    core::MostraEspera(espera);
    core::Registros r;
    // The wait window is closed before the exception goes on; otherwise it would stay open over
    // the error.
    try {
        r = ConsultaPedidosOnline(cxPedidos(), f);
    } catch (...) {
        core::FechaEspera();
        throw;
    }
    if (r.vazio()) {
        core::FechaEspera();
        // The client is dropped after an empty result, so the next search is not limited to it
        // again.
        lblCliente->clear();
        if (!silencioso)
            platform::aviso(this, textospedidos::nenhumRegistro(), Icon::Information, ATENCAO_PEDIDOS);
        return;
    }
    // While rows go in, the current cell may change; the guard stops GRID_RowColChange from
    // querying the items of each row passed.
    m_buscando = true;
    GRID->setRedraw(false);
    const int n = r.quantidade();
    // Each row goes in under the headers: the list shows the rows last first.
    GRID->adicionaLinhas(n, 1, [&r, n](int l, QStringList& celulas) {
        r.posiciona(n - 1 - l);
        celulas = CelulasPedidoOnline(r);
    });
    const QDate hoje = platform::hoje();
    // Record i ended up in grid row n - i because the list is reversed: with three records, record
    // 0 is in row 3 and record 2 in row 1. Changing the fill order means changing this index as
    // well.
    for (int i = 0; i < n; ++i) {
        r.posiciona(i);
        if (LocacaoVencida(r, hoje))
            core::PintaLinhaGridFundo(n - i, GRID, 9, VERMELHO, 0);
    }
    GRID->setRedraw(true);
    m_buscando = false;
    core::FechaEspera();
}

// Runs on mouse and keyboard moves alike. lblorc remembers the order whose items are shown, so
// moving between columns of one row does not query again. Outside the data rows the code is empty,
// which clears the items.
void FrmPedidosOnline::GRID_RowColChange()
{
    if (m_buscando)
        return;
    const int linha = GRID->Row();
    const QString codigo = GRID->LinhaDeDados(linha) ? core::CelulaPorTitulo(GRID, linha, QStringLiteral("Cod.")) : QString();
    if (codigo == lblorc->text())
        return;
    lblorc->setText(codigo);
    MostraItensPedido();
}

void FrmPedidosOnline::MostraItensPedido()
{
    // The grid is rebuilt before the test, so an empty code leaves just the headers and not the
    // items of the previous order.
    MontaGradeItens();
    if (lblorc->text().isEmpty())
        return;
    core::Registros r = ItensDoPedido(cxPedidos(), lblorc->text());
    for (; !r.eof(); r.proximo())
        GRIDORC->adicionaCelulas(CelulasItemPedido(r), 1);
}

// Toggles the mark of the clicked row in the grid and in the database, then sums again. The items
// are usually loaded already by GRID_RowColChange, and the comparison with lblorc avoids loading
// them twice.
void FrmPedidosOnline::GRID_Click()
{
    const int linha = GRID->Row();
    if (m_buscando || !GRID->LinhaDeDados(linha))
        return;
    const QString codigo = core::CelulaPorTitulo(GRID, linha, QStringLiteral("Cod."));
    if (codigo != lblorc->text()) {
        lblorc->setText(codigo);
        MostraItensPedido();
    }
    const int x = coluna(QStringLiteral("X"));
    if (GRID->TextMatrix(linha, x).isEmpty()) {
        // Only marking can be refused; removing a mark skips this check. An empty text means there
        // is no objection, and a refusal leaves grid, database and total untouched.
        const QString recusa = RecusaDaMarca(cxPedidos(), core::CelulaPorTitulo(GRID, linha, QStringLiteral("Pago R$")));
        if (!recusa.isEmpty()) {
            platform::aviso(this, recusa, Icon::Information, ATENCAO_PEDIDOS);
            return;
        }
        GRID->setTextMatrix(linha, x, QStringLiteral("X"));
        MarcaPedido(cxPedidos(), codigo, true);
    } else {
        GRID->setTextMatrix(linha, x, QString());
        MarcaPedido(cxPedidos(), codigo, false);
    }
    SomaPedidosMarcados();
}

void FrmPedidosOnline::SomaPedidosMarcados()
{
    core::Decimal total;
    // Row 0 is the header and the last grid row is not taken as an order: with Rows() equal to 5,
    // rows 1 to 3 are summed. The other loops over the list use the same limits.
    for (int l = 1; l < GRID->Rows() - 1; ++l) {
        if (core::CelulaPorTitulo(GRID, l, QStringLiteral("X")) != u"X")
            continue;
        // A value that cannot be read as a number is left out of the sum.
        if (const auto v = core::Decimal::le(core::CelulaPorTitulo(GRID, l, QStringLiteral("Valor R$"))))
            total += *v;
    }
    lblTotal->setText(total.formata(2));
}

void FrmPedidosOnline::chkSelTod_Click()
{
    const int x = coluna(QStringLiteral("X"));
    const bool marcar = chkSelTod->isChecked();
    // The wanted state of each row is collected first so that GravaMarcas receives them all in one
    // call. Only rows of type PEDIDO can become marked; with the box cleared, each row is sent as
    // unmarked.
    QList<std::pair<QString, bool>> marcas;
    for (int l = 1; l < GRID->Rows() - 1; ++l) {
        const bool marcado = marcar && core::CelulaPorTitulo(GRID, l, QStringLiteral("TIPO")) == u"PEDIDO";
        marcas.append({core::CelulaPorTitulo(GRID, l, QStringLiteral("Cod.")), marcado});
    }
    // Orders another terminal holds keep their marks there and stay unmarked here.
    const QSet<QString> deOutros = GravaMarcas(cxPedidos(), marcas);
    for (int l = 1; l < GRID->Rows() - 1; ++l) {
        // Entry l - 1 belongs to grid row l, so both loops must keep the same limits and order.
        const auto& [codigo, marcado] = marcas[l - 1];
        GRID->setTextMatrix(l, x, marcado && !deOutros.contains(codigo) ? QStringLiteral("X") : QString());
    }
    SomaPedidosMarcados();
}

// The order is cancelled through CancelaPedido after a confirmation, and the list is searched
// again to show its new state. Without a data row selected, nothing happens.
void FrmPedidosOnline::cmdExcluiOrc_Click()
{
    const int linha = GRID->Row();
    const QString codigo = GRID->LinhaDeDados(linha) ? core::CelulaPorTitulo(GRID, linha, QStringLiteral("Cod.")) : QString();
    if (codigo.isEmpty())
        return;
    if (platform::interaction().show(this, {ATENCAO_PEDIDOS, textospedidos::cancelar(codigo), Icon::Question,
                                            {Button::Yes, Button::No}, Button::Yes})
        != Button::Yes)
        return;
    CancelaPedido(cxPedidos(), codigo);
    TRAZ_ORCAMENTOS();
}

void FrmPedidosOnline::cmdvendedor_Click()
{
    // Cleared before the search window opens, so giving up there also drops the previous seller.
    // An empty or non-numeric answer ends here and leaves the list as it is.
    lblnomevend->clear();
    const QString codigo = core::PesquisaOperador().trimmed();
    if (!core::InteiroDigitado(codigo))
        return;
    // The label gets code and name joined by a hyphen, the form antesDoHifen needs to get the code
    // back.
    lblnomevend->setText(core::BuscaCampo(QStringLiteral("SHCOD"), QStringLiteral("CONCAT_WS('-',SHCOD,SHNOM)"),
                                          QStringLiteral("SENHA_ABERTURA"), codigo, false));
    if (lblnomevend->text().trimmed().isEmpty())
        return;
    m_filtraVendedor = true;
    TRAZ_ORCAMENTOS();
}

void FrmPedidosOnline::cmdPesq_Click()
{
    // The old client is dropped before the choice, so giving up leaves the list unchanged but the
    // next search runs without a client.
    lblCliente->clear();
    const QString codigo = core::PesquisaClienteFantasia(false).trimmed();
    if (!core::InteiroDigitado(codigo))
        return;
    lblCliente->setText(core::BuscaCampo(QStringLiteral("CLICOD"), QStringLiteral("CONCAT_WS('-',CLICOD,CLINOM)"),
                                         QStringLiteral("CLIENTES"), codigo, false));
    if (lblCliente->text().trimmed().isEmpty())
        return;
    TRAZ_ORCAMENTOS();
}

// Removes only the client filter; dates, code, type and status still apply.
void FrmPedidosOnline::cmdTodos_Click()
{
    lblCliente->clear();
    TRAZ_ORCAMENTOS();
}

void FrmPedidosOnline::cmdOrcExclu_Click()
{
    // Must be set just before the search, which consumes it.
    m_naoPendentes = true;
    TRAZ_ORCAMENTOS();
}

void FrmPedidosOnline::cmdConfig_Click()
{
    core::abreFormularioModal(QStringLiteral("FrmPedOnLineConf"), QStringLiteral("Pedidos OnLine Configuração/Comunicação"),
                              this);
    TRAZ_ORCAMENTOS(true);
}

// Quick finalization exists for exchanges and visits. Other types clear and disable the box; going
// from exchange to visit keeps it ticked. This has to happen before the search, which reads the
// box.
void FrmPedidosOnline::opcaoTipo(QRadioButton* opcao)
{
    const bool comFinalizacao = opcao == OPTTROCA || opcao == optvisita;
    if (!comFinalizacao)
        CHKFINALRAPIDO->setChecked(false);
    CHKFINALRAPIDO->setEnabled(comFinalizacao);
    TRAZ_ORCAMENTOS();
}

// Works from the selection stored for this terminal, not from the X column. Several orders need a
// chosen client to be grouped; without one they can only go through quick finalization. A single
// order must have status P, and is finalized quickly if that box is ticked.
void FrmPedidosOnline::cmdAtendAgrup_Click()
{
    const core::Registros selecao = SelecaoDoTerminal(cxPedidos());
    if (selecao.vazio()) {
        platform::aviso(this, textospedidos::nenhumSelecionado(), Icon::Critical, ATENCAO_PEDIDOS);
        return;
    }
    if (selecao.quantidade() > 1) {
        if (clienteEscolhido().isEmpty()) {
            if (CHKFINALRAPIDO->isChecked())
                FinalizaPedidosRapido();
            else
                platform::aviso(this, textospedidos::selecioneCliente(), Icon::Information, ATENCAO_PEDIDOS);
            return;
        }
        m_agrupado = true;
    } else {
        if (selecao.texto(QStringLiteral("ORC_STATUS")) != u"P") {
            platform::aviso(this, textospedidos::naoDisponivel(), Icon::Information, ATENCAO_PEDIDOS);
            return;
        }
        if (CHKFINALRAPIDO->isChecked()) {
            FinalizaPedidosRapido();
            return;
        }
        m_agrupado = false;
    }
    ATENDE_ORCAMENTO();
}

// Needs a data row as current even when grouping. Declining the grouping question resets
// m_agrupado and leaves the dialog open; otherwise the dialog closes as accepted.
void FrmPedidosOnline::ATENDE_ORCAMENTO()
{
    const int linha = GRID->Row();
    const QString daLinha = GRID->LinhaDeDados(linha) ? core::CelulaPorTitulo(GRID, linha, QStringLiteral("Cod.")) : QString();
    if (daLinha.isEmpty())
        return;
    QString codigo;
    if (m_agrupado) {
        if (platform::interaction().show(this, {ATENCAO_PEDIDOS, textospedidos::agrupar(), Icon::Question,
                                                {Button::Yes, Button::No}, Button::Yes})
            != Button::Yes) {
            m_agrupado = false;
            return;
        }
        // The mode has to be in place before accept, because done reads it to decide whether to
        // keep the marks.
        core::TEXTO_AUXILIAR() = MODO_ATENDE_AGRUP;
        codigo = PrimeiroMarcadoDoTerminal(cxPedidos());
    } else {
        core::TEXTO_AUXILIAR() = MODO_ATENDE;
        // Without grouping, the order attended is the one in the grid's current row, so Enter on a
        // row works without marking it.
        codigo = daLinha;
    }
    if (!codigo.isEmpty())
        AtendePedido(cxPedidos(), codigo);
    accept();
}

// Key 13 is Enter, and zeroing it consumes the key. The row is attended first; accept sets
// m_fechado through done, so the marked selection is tried only if the dialog is still open.
void FrmPedidosOnline::GRID_KeyPress(int* tecla)
{
    if (*tecla != 13)
        return;
    *tecla = 0;
    ATENDE_ORCAMENTO();
    if (!m_fechado)
        cmdAtendAgrup_Click();
}

void FrmPedidosOnline::FinalizaPedidosRapido()
{
    if (platform::interaction().show(this, {ATENCAO_PEDIDOS, textospedidos::finalizar(), Icon::Question,
                                            {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    // The sales qualifier is required: inside the class, the plain name would find this method,
    // which hides the function taking a connection.
    sales::FinalizaPedidosRapido(cxPedidos());
    CHKFINALRAPIDO->setChecked(false);
    TRAZ_ORCAMENTOS();
}

// Collects the conditions shared by the reports. The date range counts only when both boxes hold
// valid dates. With datasDasMarcas it is replaced by the span of the marked rows: marks on 03/05,
// 10/05 and 07/05 give 03/05 to 10/05.
CondicoesImpressao FrmPedidosOnline::condicoesImpressao(bool datasDasMarcas) const
{
    CondicoesImpressao c;
    const auto inicio = dataDaCaixa(mskDataInicio);
    const auto fim = dataDaCaixa(mskDataFim);
    c.datas = inicio && fim;
    if (c.datas) {
        c.inicio = *inicio;
        c.fim = *fim;
        if (datasDasMarcas) {
            // The earliest and the latest day of the rows marked in the list.
            QList<QDate> dias;
            for (int l = 1; l < GRID->Rows() - 1; ++l)
                if (core::CelulaPorTitulo(GRID, l, QStringLiteral("X")) == u"X")
                    if (const auto d = core::LeData(core::CelulaPorTitulo(GRID, l, QStringLiteral("Data")).left(10)))
                        dias << *d;
            // Without readable marked dates the range of the boxes stays. The test is also needed
            // because an empty list has no minimum or maximum to dereference.
            if (!dias.isEmpty()) {
                c.inicio = *std::min_element(dias.cbegin(), dias.cend());
                c.fim = *std::max_element(dias.cbegin(), dias.cend());
            }
        }
    }
    c.cliente = clienteEscolhido();
    c.finalizados = chkOrcFinal->isChecked();
    return c;
}

void FrmPedidosOnline::ImprimePedidoOnline()
{
    GravaTextosParcelas(cxPedidos());
    QString espera = QStringLiteral("Aguarde, selecionando pedidos...");
    core::MostraEspera(espera);
    core::Registros pedidos;
    try {
        // This report alone asks for the range of the marked rows; the others pass false and use
        // the dates in the boxes.
        pedidos = SelecaoImpressaoPedidos(cxPedidos(), condicoesImpressao(true));
    } catch (...) {
        core::FechaEspera();
        throw;
    }
    core::FechaEspera();
    if (pedidos.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhum Registro Encontrado !"), Icon::Information);
        return;
    }
    RelatorioImpressaoPedidos(std::move(pedidos), EmpresaDaImpressao(cxPedidos())).visualiza(this);
}

void FrmPedidosOnline::RelatorioPedidosMarcados()
{
    core::Registros linhas = SelecaoPedidosMarcados(cxPedidos(), condicoesImpressao(false));
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhum Registro Encontrado, selecione algum orçamento !"), Icon::Information);
        return;
    }
    // The emptiness test must come before the move, since the rows belong to the report from here
    // on.
    sales::RelatorioPedidosMarcados(std::move(linhas), PrimeiraEmpresa(cxPedidos())).visualiza(this);
}

void FrmPedidosOnline::RelatorioAgrupadoCliente()
{
    if (clienteEscolhido().isEmpty()) {
        platform::aviso(this, QStringLiteral("Selecione um cliente para relatorio agrupado !"), Icon::Critical);
        return;
    }
    core::Registros linhas = SelecaoAgrupadoCliente(cxPedidos(), condicoesImpressao(false));
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhum Registro Encontrado, selecione algum orçamento !"), Icon::Information);
        return;
    }
    // Cancelling the question counts as an empty name, and the report is still shown.
    const QString aosCuidados =
        platform::interaction().input(this, {QString(), QStringLiteral("aos Cuidados de:"), QString()}).value_or(QString());
    sales::RelatorioAgrupadoCliente(std::move(linhas), PrimeiraEmpresa(cxPedidos()), aosCuidados,
                                    CodigosMarcadosDoTerminal(cxPedidos(), condicoesImpressao(false)))
        .visualiza(this);
}

void FrmPedidosOnline::ControleLocacao()
{
    // The type is read once so that the query and the report work with the same one.
    const TipoPedidos t = tipo();
    core::Registros linhas = SelecaoControleLocacao(cxPedidos(), t);
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhum registro de locação encontrado"), Icon::Information, ATENCAO_PEDIDOS);
        return;
    }
    RelatorioControleLocacao(std::move(linhas), t).visualiza(this);
}

// Accepting, rejecting and closing the window all pass through here. Marks are kept when an order
// is being attended and are otherwise removed for this terminal. m_fechado makes this happen once
// and also tells GRID_KeyPress that the dialog has ended.
void FrmPedidosOnline::done(int resultado)
{
    if (!m_fechado) {
        m_fechado = true;
        const QString modo = core::TEXTO_AUXILIAR().toString();
        if (modo != MODO_ATENDE && modo != MODO_ATENDE_AGRUP)
            LimpaMarcasDoTerminal(cxPedidos());
    }
    QDialog::done(resultado);
}

bool FrmPedidosOnline::trataTecla(QWidget* w, QKeyEvent* k)
{
    // Function keys and Escape count only without Shift, Ctrl or Alt; the keypad flag is accepted
    // because it is not a real combination.
    if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
        QPushButton* alvo = nullptr;
        switch (k->key()) {
        case Qt::Key_F2: alvo = cmdvendedor; break;
        case Qt::Key_F3: alvo = cmdTodos; break;
        case Qt::Key_F4: alvo = cmdPesq; break;
        case Qt::Key_F5: alvo = cmdRelOrc; break;
        case Qt::Key_F6: alvo = CmdRelAgrup; break;
        case Qt::Key_F7: alvo = cmdAtendAgrup; break;
        case Qt::Key_F8: alvo = cmdLicit; break;
        case Qt::Key_F9: alvo = CMDRELLOCACAO; break;
        default: break;
        }
        if (alvo) {
            // A disabled button ignores click, but the key is consumed all the same.
            alvo->click();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    if (!ehEnterPedidos(k))
        return false;
    if (w == mskDataFim) {
        // Moving the focus first makes the end date lose it, so eventFilter completes the typed
        // date before the search reads it.
        txtPesqCupom->setFocus();
        TRAZ_ORCAMENTOS();
        return true;
    }
    return w == txtPesqCupom;   // swallowed
}

// Sees the events of the whole application, so anything outside this window, including dialogs
// opened from it, goes straight to the base class.
bool FrmPedidosOnline::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != this || !isVisible())
        return QDialog::eventFilter(objeto, evento);
    if (evento->type() == QEvent::KeyPress) {
        if (trataTecla(w, static_cast<QKeyEvent*>(evento)))
            return true;
    } else if (evento->type() == QEvent::FocusOut && (w == mskDataInicio || w == mskDataFim)) {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching windows or opening a popup menu does not count as leaving the field, so a
        // half-typed date is not touched then.
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason) {
            auto* caixa = static_cast<core::MascaraEdit*>(w);
            const QString limpa = core::LimpaMascaraData(caixa->text());
            // The box is rewritten only when cleaning changed the text and the result is a date.
            // Other text stays as typed, and dataDaCaixa judges it when the search runs.
            if (limpa != caixa->text() && core::LeData(limpa))
                caixa->setText(core::LeData(limpa)->toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace sales
