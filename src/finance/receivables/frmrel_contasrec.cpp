/*
 * Turns the state of the window into a FiltroRelReceber, runs the selection and shows the rows in
 * a grid or prints them. PESQ_REL is the common step: it makes sure a status is ticked, resets the
 * grid and queries; CARREGA_GRID then fills the rows, while BtnImprimir_Click uses it as a test
 * for results and selects again for the report. carrega must have filled the lists and dates
 * before the selection has its defaults. An event filter on the whole application supplies the
 * keys, the clicks on the calendar labels and the check of the period when its end box loses
 * focus.
 */
#include "frmrel_contasrec.h"

#include "estadoreceber.h"
#include "listasreceber.h"

#include "core/buscas.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "registers/listagensclientes.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/frmpesquisa.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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

namespace finance::receivables {
namespace {

using core::nomeado;

// Used when the date boxes are created and again when MskFimPlan_LostFocus restores the mask, so
// both places must keep the same format.
const QString MASCARA_DATA_REL = QStringLiteral("##/##/####");

// The format matches the one dataDaCaixaRel parses, so a date written from here can be read back
// from the box.
QString hojeRel() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// An incomplete entry or a day that does not exist, such as 31/02/2024, gives nullopt. Callers can
// therefore treat a blank box and a wrong one alike.
std::optional<QDate> dataDaCaixaRel(const core::MascaraEdit* caixa)
{
    const QDate d = QDate::fromString(caixa->text(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// A QLabel has no clicked signal. The hand cursor and the tooltip present it as a button, and
// eventFilter catches the mouse release on it.
QLabel* calendarioRel(const char* nome)
{
    auto* l = nomeado(new QLabel(QStringLiteral("📅")), nome);
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(QStringLiteral("Calendário"));
    return l;
}

} // namespace

FrmRel_ContasRec::FrmRel_ContasRec(QWidget* parent)
    : FormularioProtegido(parent)
    , CMBEMPRESAS3(core::CaixaDigitavel("CMBEMPRESAS3"))
    , optTodos(nomeado(new QRadioButton(QStringLiteral("Todos")), "optTodos"))
    , optLancamento(nomeado(new QRadioButton(QStringLiteral("Lançamento")), "optLancamento"))
    , optNota(nomeado(new QRadioButton(QStringLiteral("Nota Fiscal")), "optNota"))
    , CMDCENTROCUSTO(core::CaixaDigitavel("CMDCENTROCUSTO"))
    , chkbrundela(nomeado(new QCheckBox(QStringLiteral("Ordenar")), "chkbrundela"))
    , OPTPAGAMENTO(nomeado(new QRadioButton(QStringLiteral("DT PAGAMENTO")), "OPTPAGAMENTO"))
    , OPTVENC(nomeado(new QRadioButton(QStringLiteral("DT VENCIMENTO")), "OPTVENC"))
    , OPTENTRADA(nomeado(new QRadioButton(QStringLiteral("DT ENTRADA")), "OPTENTRADA"))
    , MskIniplan(nomeado(new core::MascaraEdit(MASCARA_DATA_REL), "MskIniplan"))
    , MskFimPlan(nomeado(new core::MascaraEdit(MASCARA_DATA_REL), "MskFimPlan"))
    , Picture1(calendarioRel("Picture1"))
    , Picture2(calendarioRel("Picture2"))
    , chkequip(nomeado(new QCheckBox(QStringLiteral("Somente Equipamento")), "chkequip"))
    , txtFant(nomeado(new QLineEdit, "txtFant"))
    , cmbTipo(core::CaixaDigitavel("cmbTipo"))
    , ChkReceber(nomeado(new QCheckBox(QStringLiteral("Receber")), "ChkReceber"))
    , ChkRecebidas(nomeado(new QCheckBox(QStringLiteral("Recebidas")), "ChkRecebidas"))
    , CmbClientes(core::CaixaDigitavel("CmbClientes"))
    , GRDPlanCon(nomeado(new core::Grade, "GRDPlanCon"))
    , lblTerminal(nomeado(new QLabel, "lblTerminal"))
    , BtnImprimir(core::BotaoSemPadrao("BtnImprimir", QStringLiteral("Imprimir")))
    , btnExit(core::BotaoSemPadrao("btnExit", QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("FrmRel_ContasRec"));
    setWindowTitle(QStringLiteral("Relatorio de Contas a Receber"));

    // The kind and the date option are two choices of their own.
    auto* tipo = nomeado(new QGroupBox, "Frame1");
    auto* tipoLayout = new QHBoxLayout(tipo);
    auto* grupoTipo = new QButtonGroup(this);
    for (QRadioButton* o : {optTodos, optLancamento, optNota}) {
        tipoLayout->addWidget(o);
        grupoTipo->addButton(o);
    }
    optTodos->setChecked(true);
    auto* datas = nomeado(new QGroupBox, "Frame2");
    auto* datasLayout = new QHBoxLayout(datas);
    // No button of this group is checked at the start, which filtro reports as Data::Nenhuma. As
    // the group is exclusive, a click can move the choice to another date but cannot take it back
    // to none.
    auto* grupoData = new QButtonGroup(this);
    for (QRadioButton* o : {OPTPAGAMENTO, OPTVENC, OPTENTRADA}) {
        datasLayout->addWidget(o);
        grupoData->addButton(o);
    }
    grupoData->setExclusive(true);

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(core::ComLegenda(QStringLiteral("De"), MskIniplan));
    periodo->addWidget(Picture1, 0, Qt::AlignBottom);
    periodo->addWidget(core::ComLegenda(QStringLiteral("Até"), MskFimPlan));
    periodo->addWidget(Picture2, 0, Qt::AlignBottom);
    periodo->addStretch();

    auto* status = new QHBoxLayout;
    status->addWidget(ChkReceber);
    status->addWidget(ChkRecebidas);
    status->addWidget(chkequip);
    status->addWidget(chkbrundela);
    status->addStretch();

    auto* campos = new QGridLayout;
    campos->addWidget(core::ComLegenda(QStringLiteral("Empresas"), CMBEMPRESAS3), 0, 0);
    campos->addWidget(tipo, 0, 1);
    campos->addWidget(core::ComLegenda(QStringLiteral("Centro de Custo"), CMDCENTROCUSTO), 0, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Forma de Pagamento"), cmbTipo), 1, 0);
    campos->addWidget(datas, 1, 1);
    campos->addLayout(periodo, 1, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("F3 - Pesquisa Clientes Fantasia / F9 - Pesquisa Clientes "),
                                       CmbClientes), 2, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Descrição"), txtFant), 2, 1);
    campos->addLayout(status, 2, 2);
    for (QComboBox* c : {CMBEMPRESAS3, CMDCENTROCUSTO, cmbTipo, CmbClientes})
        c->setMinimumWidth(320);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblTerminal);
    botoes->addStretch();
    botoes->addWidget(BtnImprimir);
    botoes->addWidget(btnExit);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(GRDPlanCon, 1);
    raiz->addLayout(botoes);
    GRDPlanCon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resize(1240, 640);

    // Each pair starts with the widget that ended the one before, which is what makes the calls
    // one chain. A new field has to be put in by splitting a pair: A to new, then new to B. Of
    // each radio group just the first button is named; the arrow keys move within the group.
    setTabOrder(CMBEMPRESAS3, optTodos);
    setTabOrder(optTodos, CMDCENTROCUSTO);
    setTabOrder(CMDCENTROCUSTO, cmbTipo);
    setTabOrder(cmbTipo, OPTPAGAMENTO);
    setTabOrder(OPTPAGAMENTO, MskIniplan);
    setTabOrder(MskIniplan, MskFimPlan);
    setTabOrder(MskFimPlan, CmbClientes);
    setTabOrder(CmbClientes, txtFant);
    setTabOrder(txtFant, ChkReceber);
    setTabOrder(ChkReceber, ChkRecebidas);
    setTabOrder(ChkRecebidas, chkequip);
    setTabOrder(chkequip, chkbrundela);
    setTabOrder(chkbrundela, BtnImprimir);
    setTabOrder(BtnImprimir, btnExit);

    protege(BtnImprimir, QStringLiteral("CAPTION"));

    // clicked and activated come from the user's own action, not from setChecked or
    // setCurrentIndex, so filling the lists in carrega runs no query. The company, the date
    // option, the period and the status boxes are not connected to the grid: a change there is
    // read the next time the selection runs.
    for (QRadioButton* o : {optTodos, optLancamento, optNota})
        connect(o, &QRadioButton::clicked, this, &FrmRel_ContasRec::CARREGA_GRID);
    for (QComboBox* c : {cmbTipo, CMDCENTROCUSTO, CmbClientes})
        connect(c, &QComboBox::activated, this, &FrmRel_ContasRec::CARREGA_GRID);
    // Choosing the payment date goes with received items, so the status boxes are set to match.
    // toggled also fires when the option is switched off; that case leaves the boxes as they are.
    connect(OPTPAGAMENTO, &QRadioButton::toggled, this, [this](bool ligado) {
        if (!ligado)
            return;
        ChkRecebidas->setChecked(true);
        ChkReceber->setChecked(false);
    });
    // While the payment date is chosen, a tick in "Receber" is taken back at once. The
    // setChecked(false) fires toggled again with false, which the test ignores, so the handler
    // does not loop.
    connect(ChkReceber, &QCheckBox::toggled, this, [this](bool ligado) {
        if (ligado && OPTPAGAMENTO->isChecked())
            ChkReceber->setChecked(false);
    });
    connect(BtnImprimir, &QPushButton::clicked, this, &FrmRel_ContasRec::BtnImprimir_Click);
    connect(btnExit, &QPushButton::clicked, this, &FrmRel_ContasRec::reject);
    // Installed on the application, the filter sees the events of inner widgets too, such as the
    // line edits inside the combos, without a filter on each. It comes last in the constructor,
    // when the widgets that eventFilter compares with are all created.
    qApp->installEventFilter(this);
}

// The filter is taken off here, while this object is still whole; the child widgets are destroyed
// later, by the base class, and their events no longer reach it.
FrmRel_ContasRec::~FrmRel_ContasRec() { qApp->removeEventFilter(this); }

void FrmRel_ContasRec::carrega()
{
    // 2.
    QString host;
    // A result other than zero is the error number. In that case the load ends with the message,
    // and the lists, the grid headers and the dates stay as the constructor left them.
    if (const int falha = platform::nomeHostSockets(host)) {
        platform::interaction().show(
            this, {QString(), QStringLiteral("Windows Sockets error ") + QString::number(falha), platform::Icon::None});
        return;
    }
    lblTerminal->setText(host.trimmed());
    // 3.
    chkbrundela->setVisible(core::LeConfigura(QStringLiteral("CONF_REL_RECEBER_ORDENA_EMISSAO")) == QLatin1String("S"));
    // 4.
    CARREGA_CLIENTES();
    CONFIG_GRADE_REL();
    CarregaContas();
    MskIniplan->setText(hojeRel());
    MskFimPlan->setText(hojeRel());
    CarregaEmpresas();
    CarregaCentrosCusto();
}

// addItems on an emptied combo makes its first item current. Index -1 and the empty text undo
// that, so the filter starts without a client. CarregaContas and CarregaCentrosCusto do the same
// for their boxes.
void FrmRel_ContasRec::CARREGA_CLIENTES()
{
    CmbClientes->clear();
    CmbClientes->addItems(ItensClientesComReceber());
    CmbClientes->setCurrentIndex(-1);
    CmbClientes->setEditText(QString());
}

void FrmRel_ContasRec::CarregaContas()
{
    cmbTipo->clear();
    cmbTipo->addItems(ItensContasDaLoja(core::LOJA_ATUAL()));
    cmbTipo->setCurrentIndex(-1);
    cmbTipo->setEditText(QString());
}

// A blank item is put after the firms so that the user can clear the choice, and the last firm is
// preselected. With three firms the items are 0 to 3, index 2 is current and 3 is the blank one.
// With no firms the blank item is number 0 and becomes current.
void FrmRel_ContasRec::CarregaEmpresas()
{
    const QStringList firmas = ItensEmpresas();
    CMBEMPRESAS3->clear();
    CMBEMPRESAS3->addItems(firmas);
    CMBEMPRESAS3->addItem(QString());
    CMBEMPRESAS3->setCurrentIndex(firmas.isEmpty() ? 0 : int(firmas.size()) - 1);
    CMBEMPRESAS3->setEditText(firmas.isEmpty() ? QString() : firmas.last());
}

void FrmRel_ContasRec::CarregaCentrosCusto()
{
    CMDCENTROCUSTO->clear();
    CMDCENTROCUSTO->addItems(ItensCentrosCusto());
    CMDCENTROCUSTO->setCurrentIndex(-1);
    CMDCENTROCUSTO->setEditText(QString());
}

// The nine columns stand in the order in which CARREGA_GRID lists the cells of a row; a column
// added or moved here must be added or moved there too. Besides the first setup in carrega,
// PESQ_REL calls this to empty the grid before it selects.
void FrmRel_ContasRec::CONFIG_GRADE_REL()
{
    core::MontaGradeDeColunas(GRDPlanCon,
                              {{u"Status", 1000, 1},
                               {u"Cód.", 2600, 8},
                               {u"Parc.", 800, 8},
                               {u"Cliente", 4000, 1},
                               {u"Vencimento", 1300, 1},
                               {u"Valor", 1200, 8},
                               {u"Valor Parc.", 1200, 8},
                               {u"Tipo", 1500, 1},
                               {u"Descrição", 4000, 1}},
                              QStringLiteral("TAHOMA"), 10);
}

// Reads the widgets without changing them. The combos give their text and not their index, so what
// the user typed by hand counts as well as a list item, and the two dates are passed as the text
// in the boxes, without conversion.
FiltroRelReceber FrmRel_ContasRec::filtro() const
{
    FiltroRelReceber f;
    f.centroCusto = CMDCENTROCUSTO->currentText();
    f.empresa = CMBEMPRESAS3->currentText();
    f.tipo = optNota->isChecked()         ? FiltroRelReceber::Tipo::Nota
             : optLancamento->isChecked() ? FiltroRelReceber::Tipo::Lancamento
                                          : FiltroRelReceber::Tipo::Todos;
    // The last branch is the state before the user has picked a date option.
    f.data = OPTENTRADA->isChecked()     ? FiltroRelReceber::Data::Entrada
             : OPTVENC->isChecked()      ? FiltroRelReceber::Data::Vencimento
             : OPTPAGAMENTO->isChecked() ? FiltroRelReceber::Data::Pagamento
                                         : FiltroRelReceber::Data::Nenhuma;
    f.inicio = MskIniplan->text();
    f.fim = MskFimPlan->text();
    f.descricao = txtFant->text();
    f.somenteEquipamento = chkequip->isChecked();
    f.cliente = CmbClientes->currentText();
    f.receber = ChkReceber->isChecked();
    f.recebidas = ChkRecebidas->isChecked();
    f.conta = cmbTipo->currentText();
    f.ordenar = chkbrundela->isChecked();
    return f;
}

core::Registros FrmRel_ContasRec::PESQ_REL()
{
    // 1.
    if (!ChkReceber->isChecked() && !ChkRecebidas->isChecked()) {
        // With the payment date chosen, this tick is undone by the handler in the constructor, so
        // the result is "Recebidas" alone; with another date option or none, both boxes stay
        // ticked.
        ChkReceber->setChecked(true);
        ChkRecebidas->setChecked(true);
    }
    // 2.
    CONFIG_GRADE_REL();
    // The filter is built after the boxes were ticked, so the selection sees the corrected state
    // and not the one the user left.
    return SelecionaRelReceber(filtro());
}

void FrmRel_ContasRec::CARREGA_GRID()
{
    core::Registros l = PESQ_REL();
    // The count must equal the number of rows the loop appends, since the filler below indexes
    // linhas with n - 1 - i. For three rows, i = 0 takes linhas[2] and i = 2 takes linhas[0]. With
    // no rows nothing is indexed and the grid keeps its headers.
    const int n = int(l.quantidade());
    QVector<QStringList> linhas;
    linhas.reserve(n);
    for (; !l.eof(); l.proximo()) {
        // The due date can be null in the database; its cell then stays empty.
        const QVariant venc = l.campo(QStringLiteral("COR_VENC"));
        // Just the status "N" is shown as pending. Every other value, an empty one included, is
        // shown as paid.
        linhas.append({l.texto(QStringLiteral("COR_STATUS")) == QLatin1String("N") ? QStringLiteral("Pend.")
                                                                                 : QStringLiteral("Paga"),
                       l.texto(QStringLiteral("COR_DOCUMENTO")),
                       l.texto(QStringLiteral("parcela")),
                       l.texto(QStringLiteral("COR_CLI")) + QStringLiteral(" - ") + l.texto(QStringLiteral("CLINOM")),
                       venc.isNull() ? QString() : venc.toDate().toString(QStringLiteral("dd/MM/yyyy")),
                       core::FormataNumero(l.texto(QStringLiteral("COR_VALOR")), 2),
                       core::FormataNumero(l.texto(QStringLiteral("COR_VARPAC")), 2),
                       l.texto(QStringLiteral("COR_DOCT")),
                       l.texto(QStringLiteral("COR_DESC"))});
    }
    // Each row goes in at row 1: the last one read ends on top.
    GRDPlanCon->adicionaLinhas(n, 1, [&](int i, QStringList& celulas) { celulas = linhas[n - 1 - i]; });
}

// PESQ_REL serves here as the test for an empty result, but it also ticks the status boxes if
// needed and empties the grid. After printing, the grid therefore shows no rows until CARREGA_GRID
// runs again.
void FrmRel_ContasRec::BtnImprimir_Click()
{
    // 1.
    if (PESQ_REL().vazio()) {
        platform::aviso(this, QStringLiteral("Não há resultados para essa pesquisa"), platform::Icon::Information,
                        QStringLiteral("Aviso"));
        return;
    }
    // 2.-5.
    const FiltroRelReceber f = filtro();
    reports::Relatorio r = RelatorioContasReceber(SelecionaRelReceber(f), TituloRelReceber(f.receber, f.recebidas),
                                                  PeriodoRelReceber(f), hojeRel());
    r.visualiza(this);
    registers::OfereceExportacaoPlanilha(this, r);
}

// Runs when the end box loses the focus. A start that is no date becomes today, and the two are
// then compared: 10/05/2024 to 01/05/2024 is refused and the end box emptied, while equal dates
// pass as a period of one day. If the end itself is no date, the comparison is skipped.
void FrmRel_ContasRec::MskFimPlan_LostFocus()
{
    core::ValidaCampoData(MskFimPlan, QStringLiteral("N"));
    if (!dataDaCaixaRel(MskIniplan))
        MskIniplan->setText(hojeRel());
    const auto inicio = dataDaCaixaRel(MskIniplan);
    const auto fim = dataDaCaixaRel(MskFimPlan);
    if (inicio && fim && *fim < *inicio) {
        platform::aviso(this, QStringLiteral("Data Inválida"), platform::Icon::Critical, QStringLiteral("Atenção"));
        // The mask is lifted while the text is emptied and then set again, so the next entry is
        // typed into a masked box.
        MskFimPlan->setMask(QString());
        MskFimPlan->setText(QString());
        MskFimPlan->setMask(MASCARA_DATA_REL);
    }
}

void FrmRel_ContasRec::escolheData(core::MascaraEdit* caixa)
{
    // DATA_ESCOLHIDA is shared outside this window and may still hold an earlier choice. Clearing
    // it first makes an empty value after the call mean that no day was picked, and the box then
    // keeps its date.
    core::DATA_ESCOLHIDA().clear();
    const QString dia = core::EscolheData(caixa->text());
    if (!core::DATA_ESCOLHIDA().isEmpty())
        caixa->setText(dia);
}

// Searches by cliraz for true (F9) and by clinom for false (F3). An empty code means nothing was
// picked and leaves the box untouched. Otherwise the code is looked up again, because the box is
// to show the code and the name together.
void FrmRel_ContasRec::pesquisaCliente(bool razao)
{
    const QString codigo = core::PesquisaDetalhada2(
        QStringLiteral("clicod"), QStringLiteral("clientes"), QStringLiteral("CONSULTA clientes"),
        razao ? QStringLiteral("cliraz") : QStringLiteral("clinom"), QStringLiteral("clicid"),
        QStringLiteral("cliend"), QStringLiteral("clitel"), QStringLiteral("A"));
    if (codigo.trimmed().isEmpty())
        return;
    CmbClientes->setEditText(codigo);
    const auto numero = core::InteiroDigitado(codigo.trimmed());
    // A code that is not a whole number yields an empty record set without a query, and so ends in
    // the same message as an unknown or cancelled client. COALESCE keeps clients with a null
    // status: compared directly, null <> 'C' is not true and would drop them.
    const core::Registros r =
        numero ? core::CONEXAO_GERAL().consulta(
                     QStringLiteral("SELECT CLICOD, CLINOM FROM CLIENTES WHERE CLICOD = ? "
                                    "AND COALESCE(CLISTATUS, '') <> 'C'"),
                     {*numero})
               : core::Registros();
    if (r.eof()) {
        platform::interaction().show(
            this, {QString(), QStringLiteral(" CLIENTE NAO CADASTRADO OU CANCELADO !"), platform::Icon::None});
        return;
    }
    // The code is padded to five digits: 42 becomes "00042 - " and the name. A longer code is not
    // cut. Setting the text does not load the grid; the focus goes to the box, where Enter does.
    CmbClientes->setEditText(r.texto(0).rightJustified(5, u'0') + QStringLiteral(" - ") + r.texto(1));
    CmbClientes->setFocus();
}

bool FrmRel_ContasRec::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // The filter receives the events of the whole application, so those of other windows are
    // passed on first. An open combo list is a window of its own, which leaves its Escape to the
    // list instead of closing the form.
    if (!w || w->window() != this || !isVisible())
        return FormularioProtegido::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // The search keys work from any field of the window. Returning true ends the handling of
        // the key, so it is not offered to the field or its parents as well.
        if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_F9) {
            pesquisaCliente(k->key() == Qt::Key_F9);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (core::EhEnter(k)) {
            if (w == MskIniplan) {
                core::ValidaCampoData(MskIniplan, QStringLiteral("N"));
                core::FocaProximoCampo(MskIniplan);
                return true;
            }
            // The key may arrive at the combo or at the line edit inside it, whose parent is the
            // combo; both must count as the client box. The grid is loaded before the focus moves
            // on.
            if (w == CmbClientes || w->parentWidget() == CmbClientes) {
                CARREGA_GRID();
                core::FocaProximoCampo(CmbClientes);
                return true;
            }
        }
        break;
    }
    case QEvent::FocusOut:
        // Leaving the box, not the window (a message or another window over it).
        if (w == MskFimPlan && !core::paraUmaLista(static_cast<QFocusEvent*>(evento))
            && static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason)
            MskFimPlan_LostFocus();
        break;
    case QEvent::FocusIn:
        // Selecting the text on entry lets the first key typed replace the old cost centre.
        if (w == CMDCENTROCUSTO || w->parentWidget() == CMDCENTROCUSTO)
            core::SelecionaTexto(CMDCENTROCUSTO);
        break;
    case QEvent::MouseButtonRelease:
        // The release is not consumed: after the grid is loaded or the calendar closed, the event
        // still goes on to the base class and the widget.
        if (w == txtFant)
            CARREGA_GRID();
        else if (w == Picture1)
            escolheData(MskIniplan);
        else if (w == Picture2)
            escolheData(MskFimPlan);
        break;
    default:
        break;
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

// The flag RECEBER_CARREGADO is set before the question, so it holds whichever way the user
// answers. m_saindo turns away a second request to close, from Escape or the button, while the
// question is open, and is reset so that the user can try again after a "no".
void FrmRel_ContasRec::reject()
{
    if (m_saindo)
        return;
    m_saindo = true;
    RECEBER_CARREGADO() = true;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"),
                                 QStringLiteral("Atenção...!")))
        FormularioProtegido::reject();
    m_saindo = false;
}

} // namespace finance::receivables
