/*
 * Runs the cash book window: it lists one account's movements for a day, a month or a period,
 * posts typed entries, reverses a line, reprints a receipt and prints the listing. A refresh first
 * resolves the account and empties the work rows, then bundles dates and filter fields into a
 * PedidoDoLivro, and the resulting Livro is drawn into the grid and the total boxes. Reversal,
 * receipt and printout read their data back from that grid, so its column order, titles and row
 * layout are a contract between these methods. MOVIMENTO_POR_MES() is the shared switch between
 * the day and the month view.
 */
#include "frmcontcorret.h"

#include "estadoreceber.h"
#include "livrocaixa.h"
#include "mesreceber.h"
#include "relcaixa.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/editmonetario.h"
#include "widgets/grade.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace finance::receivables {
namespace {

using core::nomeado;

const QString ATENCAO_LIVRO = QStringLiteral("Atenção...!");
const QString MASCARA_DATA_LIVRO = QStringLiteral("##/##/####");
// These colour numbers keep red in the lowest byte, so 0x0000FF is red here, the reverse of Qt's
// own RGB order.
constexpr int VERDE_LIVRO = 0x00FF00;
constexpr int VERMELHO_LIVRO = 0x0000FF;
constexpr int PRETO_LIVRO = 0;
constexpr int BRANCO_LIVRO = 0xFFFFFF;
constexpr int VERDE_CLARO_LIVRO = 0x80FF80;

// The form's database work takes its connection from here, so a change of connection for the cash
// book is made in one place.
core::Conexao& cxLivro() { return core::CONEXAO_GERAL(); }

QString hojeLivro() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// Serves as both test and conversion for typed dates. The text must be a real calendar day in the
// form dd/MM/yyyy: 29/02/2024 gives a date, while 31/02/2024, a half-filled mask or a blank gives
// nullopt.
std::optional<QDate> diaDoLivro(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Read-only stops typing, but setText still works, which is how mostraLivro fills these boxes.
core::EditMonetario* totalLivro(const char* nome)
{
    auto* e = nomeado(new core::EditMonetario, nome);
    e->setReadOnly(true);
    return e;
}

// The pattern also accepts an empty text, so the box can be cleared while typing. The validator
// has the edit as its parent and is destroyed with it.
QLineEdit* numeroLivro(const char* nome)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

// The installation's settings of the receipt reprint: the printer (this
// workstation's own when empty), the header and the slogan.
constexpr const char* IMPRESSORA_CUPOM_LIVRO = "CUPOM_CAIXA_IMPRESSORA";
constexpr const char* CABECALHO_CUPOM_LIVRO = "CUPOM_CAIXA_CABECALHO";
constexpr const char* SLOGAN_CUPOM_LIVRO = "CUPOM_CAIXA_SLOGAN";

} // namespace

// The widgets are created without a parent. Adding them to layouts that end up under raiz, which
// is installed on the form, gives the form their ownership. The signals are connected only after
// the widgets are laid out.
FrmContCorret::FrmContCorret(QWidget* parent)
    : FormularioProtegido(parent)
    , cmbTipo(core::CaixaDigitavel("cmbTipo"))
    , txtAgencia(nomeado(new QLineEdit, "txtAgencia"))
    , txtConta(nomeado(new QLineEdit, "txtConta"))
    , TXTDTCaixa(nomeado(new core::MascaraEdit(MASCARA_DATA_LIVRO), "TXTDTCaixa"))
    , CmbdatMov(core::CaixaDigitavel("CmbdatMov"))
    , Combo1(core::CaixaDigitavel("Combo1"))
    , txtDesc(core::CaixaDigitavel("txtDesc"))
    , TXTVALOR(nomeado(new QLineEdit, "TXTVALOR"))
    , TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , txtTitulo(nomeado(new QLineEdit, "txtTitulo"))
    , TXTBanco(numeroLivro("TXTBanco"))
    , txtCheque(nomeado(new QLineEdit, "txtCheque"))
    , txtpedido(numeroLivro("txtpedido"))
    , mskdtinicio(nomeado(new core::MascaraEdit(MASCARA_DATA_LIVRO), "mskdtinicio"))
    , mskdtfinal(nomeado(new core::MascaraEdit(MASCARA_DATA_LIVRO), "mskdtfinal"))
    , MskSaldo(totalLivro("MskSaldo"))
    , MskSaida(totalLivro("MskSaida"))
    , mskentrada(totalLivro("mskentrada"))
    , mskSaldoIni(totalLivro("mskSaldoIni"))
    , MskIni(totalLivro("MskIni"))
    , mskpagar(totalLivro("mskpagar"))
    , mskpagos(totalLivro("mskpagos"))
    , mskreceber(totalLivro("mskreceber"))
    , mskrecebidas(totalLivro("mskrecebidas"))
    , GrdMov(nomeado(new core::Grade, "GrdMov"))
    , btnEntrada(core::BotaoSemPadrao("btnEntrada", QStringLiteral("Entrada")))
    , btnSaida(core::BotaoSemPadrao("btnSaida", QStringLiteral("Saida")))
    , btnNovo(core::BotaoSemPadrao("btnNovo", QStringLiteral("Novo")))
    , Command1(core::BotaoSemPadrao("Command1", QStringLiteral("Atualizar")))
    , Command2(core::BotaoSemPadrao("Command2", QStringLiteral("Atualizar")))
    , cmdperiodo(core::BotaoSemPadrao("cmdperiodo", QStringLiteral("Atualizar")))
    , btnmov(core::BotaoSemPadrao("btnmov", QStringLiteral("Imprimir")))
    , Btnreeprimi(core::BotaoSemPadrao("Btnreeprimi", QStringLiteral("Reimprimir Cupom")))
    , btnexit(core::BotaoSemPadrao("btnexit", QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("FrmContCorret"));
    setWindowTitle(QStringLiteral("Movimentação Contas"));
    // The cells are read back to find the line to reverse, to fill the receipt and to feed the
    // printout, so a cell edited by hand would change what those actions work on.
    GrdMov->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The combo stays editable so that code can show a text that is not in its list, such as the
    // prompt set next, while the read-only line edit leaves the user only the list to choose from.
    cmbTipo->lineEdit()->setReadOnly(true);
    cmbTipo->setEditText(QStringLiteral("Selecione a Forma"));

    auto* campos = new QGridLayout;
    campos->addWidget(core::ComLegenda(QStringLiteral("Forma"), cmbTipo), 0, 0, 1, 4);
    campos->addWidget(core::ComLegenda(QStringLiteral("Nº Agência"), txtAgencia), 0, 4);
    campos->addWidget(core::ComLegenda(QStringLiteral("Nº Conta"), txtConta), 0, 5);
    campos->addWidget(core::ComLegenda(QStringLiteral("Data"), TXTDTCaixa), 1, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Data Movimentação"), CmbdatMov), 1, 1);
    campos->addWidget(Command1, 1, 2, Qt::AlignBottom);
    campos->addWidget(core::ComLegenda(QStringLiteral("Digite Mês/Ano: DD/AA"), Combo1), 1, 3);
    campos->addWidget(Command2, 1, 4, Qt::AlignBottom);
    campos->addWidget(core::ComLegenda(QStringLiteral("Descrição Parcial"), txtDesc), 2, 0, 1, 3);
    campos->addWidget(core::ComLegenda(QStringLiteral("Valor R$"), TXTVALOR), 2, 3);
    campos->addWidget(core::ComLegenda(QStringLiteral("Obs."), TxtObs), 2, 4, 1, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Nº Doc (Títulos)"), txtTitulo), 3, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Nº Banco"), TXTBanco), 3, 1);
    campos->addWidget(core::ComLegenda(QStringLiteral("Nº Cheque"), txtCheque), 3, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Nº Pedido"), txtpedido), 3, 3);
    campos->addWidget(core::ComLegenda(QStringLiteral("Dt. Inicial"), mskdtinicio), 3, 4);
    campos->addWidget(core::ComLegenda(QStringLiteral("Dt. Final"), mskdtfinal), 3, 5);
    campos->addWidget(cmdperiodo, 3, 6, Qt::AlignBottom);

    auto* totais = new QGridLayout;
    const QList<std::pair<const char16_t*, core::EditMonetario*>> caixas {
        {u"Saldo Inicial R$:", mskSaldoIni}, {u"Início Valor R$:", MskIni},  {u"Entrada Valor R$:", mskentrada},
        {u"Saída Valor    R$:", MskSaida},   {u"Saldo Caixa R$:", MskSaldo}, {u"A Pagar R$:", mskpagar},
        {u"Pagos R$:", mskpagos},            {u"A Receber R$:", mskreceber}, {u"Recebidas R$:", mskrecebidas}};
    // Five boxes fit in a row, filled in list order: index 4 goes to row 0, column 4, and index 5
    // (mskpagar) starts row 1 at column 0.
    for (int i = 0; i < caixas.size(); ++i)
        totais->addWidget(core::ComLegenda(QString::fromUtf16(caixas[i].first), caixas[i].second), i / 5, i % 5);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnEntrada, btnSaida, btnNovo, btnmov, Btnreeprimi, btnexit})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    // Stretch 1 gives the grid the spare height when the window grows; the other layouts keep to
    // what they need.
    raiz->addWidget(GrdMov, 1);
    raiz->addLayout(totais);
    raiz->addLayout(botoes);
    resize(1200, 700);

    for (QLineEdit* c : {txtAgencia, txtConta, TxtObs, txtTitulo, txtCheque, txtDesc->lineEdit()})
        core::MaiusculasAoDigitar(c);
    // These limits are asked for by table and column name instead of by a number written here, so
    // the names must match the schema.
    schema::LimitaLargura(txtTitulo, QStringLiteral("ITEM_CAIXA"), QStringLiteral("ITCX_NDOC"));
    schema::LimitaLargura(txtCheque, QStringLiteral("ITEM_CAIXA"), QStringLiteral("ITCX_CHEQ"));
    schema::LimitaLargura(txtDesc, QStringLiteral("ITEM_CAIXA"), QStringLiteral("ITCX_DSC"));
    // Eighteen digits always fit a signed 64-bit integer, whose largest value has nineteen.
    for (QLineEdit* c : {TXTBanco, txtpedido})
        c->setMaxLength(18);

    protege(btnEntrada, QStringLiteral("CAPTION"));
    protege(btnSaida, QStringLiteral("CAPTION"));
    protege(btnNovo, QStringLiteral("CAPTION"));
    protege(Command1, QStringLiteral("CAPTION"));
    protege(Command2, QStringLiteral("CAPTION"));
    protege(btnmov, QStringLiteral("CAPTION"));
    protege(Btnreeprimi, QStringLiteral("CAPTION"));

    // Both buttons share one posting routine; the flag only picks the wording of the question and
    // the direction stored in the line.
    connect(btnEntrada, &QPushButton::clicked, this, [this] { lancaLinha(true); });
    connect(btnSaida, &QPushButton::clicked, this, [this] { lancaLinha(false); });
    connect(btnNovo, &QPushButton::clicked, this, &FrmContCorret::btnNovo_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmContCorret::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmContCorret::Command2_Click);
    connect(cmdperiodo, &QPushButton::clicked, this, &FrmContCorret::cmdperiodo_Click);
    connect(Btnreeprimi, &QPushButton::clicked, this, &FrmContCorret::Btnreeprimi_Click);
    connect(btnmov, &QPushButton::clicked, this, &FrmContCorret::imprmovcaixa);
    connect(btnexit, &QPushButton::clicked, this, &FrmContCorret::reject);
    // The activated signal fires on a choice made by the user, not on setCurrentIndex from code.
    // That is why Form_Activate calls cmbTipo_Click itself after the list has been filled.
    connect(cmbTipo, &QComboBox::activated, this, [this](int) { cmbTipo_Click(); });
    connect(GrdMov, &QTableWidget::cellDoubleClicked, this, [this](int, int) { GrdMov_DblClick(); });
    // The form itself is in the list so that Escape can be caught on it. The combos appear
    // together with their inner line edits because keys and focus may be delivered to either of
    // the two.
    for (QWidget* w : std::initializer_list<QWidget*> {
             this, TXTVALOR, TXTDTCaixa, MskSaldo, MskSaida, mskentrada, txtDesc, txtDesc->lineEdit(), Combo1,
             Combo1->lineEdit(), mskdtinicio, mskdtfinal, txtTitulo, TXTBanco, txtAgencia, txtConta, txtCheque,
             txtpedido})
        w->installEventFilter(this);
    Config_Grade();
}

// ---------------------------------------------------------------- load and activation

void FrmContCorret::carrega()
{
    cardatamovcx();
    // The refresh before the accounts are listed stops at the account.
    Carrega_Movimento_Diarios(hojeLivro());
    TXTDTCaixa->setText(hojeLivro());
    CmbdatMov->setEditText(hojeLivro());
    // The cash account is created before the accounts are listed, so that a newly created one can
    // appear in the list and be selected by the refresh at the end.
    CriaContaCaixa();
    CarregaDescricoesCaixa();
    CarregaContasCaixa();
    Combo1->setEditText(MesDoLivro(platform::hoje()));
    Command1_Click();
}

// A window receives a show event every time it is shown again, but the first-time setup must run
// once. The flag is raised before Form_Activate, so a show event arriving during the setup does
// not start it again.
void FrmContCorret::showEvent(QShowEvent* ev)
{
    FormularioProtegido::showEvent(ev);
    if (!m_ativado) {
        m_ativado = true;
        Form_Activate();
    }
}

void FrmContCorret::Form_Activate()
{
    // The order matters: btnNovo_Click blanks the agency and account fields, and cmbTipo_Click
    // then fills them again from the selected account. Swapped, the form would open with both
    // empty.
    btnNovo_Click();
    core::TituloComEmpresa(this);
    cmbTipo_Click();
}

// Resets the grid to its empty layout before each refresh. Other methods depend on these sixteen
// columns: the receipt reads positions 4 and 12, the reversal reads 14 and 15, and the printout
// looks cells up by title. Moving or renaming a column means changing those readers too.
void FrmContCorret::Config_Grade()
{
    core::MontaGradeDeColunas(GrdMov,
                              {{u"Créd./Déb.", 0, 1},
                               {u"Data Baixa", 0, 1},
                               {u"Data Lanc", 1200, 1},
                               {u"Motivo", 7500, 1},
                               {u"Valor R$", 1200, 1},
                               {u"D/C", 650, 1},
                               {u"Saldo", 2200, 1},
                               {u"Banco", 700, 1},
                               {u"Agência", 1200, 1},
                               {u"Conta", 1200, 1},
                               {u"N°Cheque", 1200, 1},
                               {u"Nº Pedido", 1500, 1},
                               {u"Nº Doc.", 1200, 1},
                               {u"Descrição", 11370, 1},
                               {u"ID Conta", 1200, 1},
                               {u"ID caixa", 1200, 1}},
                              QStringLiteral("TAHOMA"), 8);
    // Row 0 is the header and the last row is a spare one that the receipt and the printout leave
    // out. With three movements the rows are 0 for the header, 1 for the opening balance, 2 to 4
    // for the movements and 5 for the spare one.
    GrdMov->setRows(2);
    // Hidden columns keep their positions, so the numeric indexes used elsewhere still count these
    // two.
    GrdMov->setColumnHidden(0, true);
    GrdMov->setColumnHidden(1, true);
}

// Offers the days of the current month from today back to the 1st: on the 15th the list has
// fifteen items, beginning with the 15th. Another date can still be typed into the box.
void FrmContCorret::cardatamovcx()
{
    const QDate hoje = platform::hoje();
    CmbdatMov->clear();
    for (int d = hoje.day(); d >= 1; --d)
        CmbdatMov->addItem(QDate(hoje.year(), hoje.month(), d).toString(QStringLiteral("dd/MM/yyyy")));
}

// The qualified name is needed: inside the class, the bare name would find this member first and
// not the function of the namespace.
void FrmContCorret::CriaContaCaixa() { finance::receivables::CriaContaCaixa(cxLivro()); }

void FrmContCorret::CarregaDescricoesCaixa()
{
    txtDesc->clear();
    txtDesc->addItems(DescricoesDoLivro(cxLivro()));
    // Adding items to an empty combo selects the first of them. Without this reset its text would
    // go to the next refresh as a description filter and could be posted as the description of an
    // entry.
    txtDesc->setEditText(QString());
}

void FrmContCorret::CarregaContasCaixa()
{
    cmbTipo->clear();
    const QStringList itens = ItensContasDoLivro(cxLivro());
    if (itens.isEmpty()) {
        // The clear above also wiped the prompt, so it is put back when there is no account to
        // select.
        cmbTipo->setEditText(QStringLiteral("Selecione a Forma"));
        return;
    }
    cmbTipo->addItems(itens);
    cmbTipo->setCurrentIndex(0);
}

// ---------------------------------------------------------------- typing fields

void FrmContCorret::btnNovo_Click()
{
    for (QLineEdit* c : {txtTitulo, txtAgencia, txtConta, txtCheque})
        c->clear();
    txtDesc->setEditText(QString());
    // The number boxes go back to 0 and the value to 0,00. Since lancaLinha refuses a value of
    // zero, a new amount has to be typed before the next posting.
    TXTBanco->setText(QStringLiteral("0"));
    txtpedido->setText(QStringLiteral("0"));
    TXTVALOR->setText(QStringLiteral("0,00"));
    TXTDTCaixa->setFocus();
}

void FrmContCorret::cmbTipo_Click()
{
    // The account code is taken from the text of the item. If the text yields no code, or the code
    // finds no account, the agency and account fields keep what they had.
    const std::optional<qlonglong> codigo = CodigoDaContaDoItem(cmbTipo->currentText());
    const std::optional<ContaDoLivro> c = codigo ? LeContaDoLivro(cxLivro(), *codigo) : std::nullopt;
    if (!c)
        return;
    txtAgencia->setText(c->agencia);
    txtConta->setText(c->conta);
}

void FrmContCorret::lancaLinha(bool entrada)
{
    // 1.
    if (!platform::perguntaSimNao(this,
                                  entrada ? QStringLiteral("Deseja fazer uma Entrada?")
                                          : QStringLiteral("Deseja fazer uma retirada?"),
                                  ATENCAO_LIVRO, platform::Button::No, platform::Icon::Information))
        return;
    // 2.
    if (!diaDoLivro(TXTDTCaixa->text()))
        TXTDTCaixa->setText(hojeLivro());
    // 3.
    if (txtDesc->currentText().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Falta uma descrição parcial do lançamento."), platform::Icon::Critical,
                        ATENCAO_LIVRO);
        txtDesc->setFocus();
        return;
    }
    // 4.
    const std::optional<QDate> movimento = diaDoLivro(CmbdatMov->currentText());
    // Unlike the entry date, which falls back to today, an invalid movement date stops the
    // posting, because it decides the day the line belongs to and the day shown afterwards.
    if (!movimento) {
        platform::aviso(this, QStringLiteral("DATA INCORRETA!"), platform::Icon::None);
        return;
    }
    // 5.
    const std::optional<core::Decimal> valor = core::Decimal::le(core::LimpaCaracteresMantemVirgulaTexto(TXTVALOR->text()));
    // Refuses unreadable text, zero and negative amounts alike. The sign of a movement comes from
    // the button pressed, never from the typed value.
    if (!valor || !(core::Decimal() < *valor)) {
        platform::aviso(this, QStringLiteral("Falta o Valor do lançamento."), platform::Icon::Critical, ATENCAO_LIVRO);
        TXTVALOR->setFocus();
        return;
    }
    // 6.
    LinhaDigitada l;
    // Reading the optional without a test relies on step 2, which has already replaced an invalid
    // text with today's date.
    l.data = *diaDoLivro(TXTDTCaixa->text());
    l.movimento = *movimento;
    l.documento = txtTitulo->text();
    l.banco = TXTBanco->text();
    l.agencia = txtAgencia->text();
    l.conta = txtConta->text();
    l.cheque = txtCheque->text();
    l.pedido = txtpedido->text();
    l.descricao = txtDesc->currentText();
    l.obs = TxtObs->text();
    l.entrada = entrada;
    // Turns the amount into whole thousandths without passing through floating point: 12,50 is
    // written as "12.500", loses its point and becomes 12500.
    l.milesimos = valor->paraSql(3).remove(QLatin1Char('.')).toLongLong();
    // When the write fails the method ends here and the typed fields stay as they are for another
    // try. After a successful one, Command1_Click reloads the day of the movement date and so
    // leaves the month view.
    if (!core::ExecutaGravacao(this, [&] { GravaLinhaDigitada(cxLivro(), l); }))
        return;
    // 7.
    Command1_Click();
}

// ---------------------------------------------------------------- refreshes

void FrmContCorret::Command1_Click()
{
    // The date is tested before the switch is touched, so an invalid one changes neither the view
    // nor the grid, and no message is shown.
    if (!diaDoLivro(CmbdatMov->currentText()))
        return;
    MOVIMENTO_POR_MES() = false;
    Carrega_Movimento_Diarios(CmbdatMov->currentText());
}

void FrmContCorret::Command2_Click()
{
    MOVIMENTO_POR_MES() = true;
    // The month itself comes from Combo1, but the day passed here must still be a valid date,
    // since Carrega_Movimento_Diarios tests it in both views.
    Carrega_Movimento_Diarios(CmbdatMov->currentText());
}

// Common start of the refreshes. It returns false when no account can be resolved, and codigo is
// written only on success. By then the grid and the work rows have already been emptied, so a
// failed lookup leaves an empty listing and not the lines of the previous account.
bool FrmContCorret::preparaAtualizacao(qlonglong& codigo)
{
    // 2.
    Config_Grade();
    EsvaziaTrabalhoDoLivro(cxLivro());
    // 3.
    const std::optional<qlonglong> n = CodigoDaContaDoItem(cmbTipo->currentText());
    const std::optional<ContaDoLivro> c = n ? LeContaDoLivro(cxLivro(), *n) : std::nullopt;
    if (!c)
        return false;
    // The two fields must be set before atualiza runs, because it reads the agency and the account
    // number back from them.
    txtAgencia->setText(c->agencia);
    txtConta->setText(c->conta);
    codigo = *n;
    return true;
}

void FrmContCorret::Carrega_Movimento_Diarios(const QString& dia)
{
    qlonglong codigo = 0;
    if (!preparaAtualizacao(codigo))
        return;
    // 4. (the month view's month is the month box's)
    const std::optional<QDate> d = diaDoLivro(dia);
    const std::optional<QDate> primeiro = PrimeiroDiaDoMes(Combo1->currentText().trimmed());
    // The month box is only required to be readable in the month view; in the day view its content
    // is about to be overwritten.
    if (!d || (MOVIMENTO_POR_MES() && !primeiro)) {
        platform::aviso(this, QStringLiteral("DATA INCORRETA!"), platform::Icon::None);
        return;
    }
    if (MOVIMENTO_POR_MES()) {
        // The last day is found by going to the 1st of the next month and back one day, which
        // handles month lengths and leap years: 01/02/2024 becomes 01/03/2024 and then 29/02/2024.
        atualiza(VisaoDoLivro::Mes, *primeiro, primeiro->addMonths(1).addDays(-1), codigo);
    } else {
        // Keeps the month box in step with the day shown. It must come before atualiza, which
        // copies the box into p.mes.
        Combo1->setEditText(MesDoLivro(*d));
        atualiza(VisaoDoLivro::Dia, *d, *d, codigo);
    }
}

void FrmContCorret::cmdperiodo_Click()
{
    // 1.
    const std::optional<QDate> inicio = diaDoLivro(mskdtinicio->text());
    const std::optional<QDate> fim = diaDoLivro(mskdtfinal->text());
    // Equal dates are accepted as a period of one day. The check comes before preparaAtualizacao,
    // so a bad period leaves the current listing on screen.
    if (!inicio || !fim || *fim < *inicio) {
        platform::aviso(this, QStringLiteral("Periodo invalido, verifique."), platform::Icon::Critical,
                        QStringLiteral("Atenção"));
        mskdtinicio->setFocus();
        return;
    }
    qlonglong codigo = 0;
    if (!preparaAtualizacao(codigo))
        return;
    atualiza(VisaoDoLivro::Periodo, *inicio, *fim, codigo);
}

// Collects the request from the screen and runs it. The cheque, order and description fields used
// to type an entry are passed along as well, so whatever is left in them takes part in the
// refresh.
void FrmContCorret::atualiza(VisaoDoLivro visao, const QDate& inicio, const QDate& fim, qlonglong codigo)
{
    PedidoDoLivro p;
    p.visao = visao;
    p.inicio = inicio;
    p.fim = fim;
    p.mes = Combo1->currentText().trimmed();
    p.codigoConta = codigo;
    // The store is filled in for the period view only; for the day and month views p.loja keeps
    // its default.
    if (visao == VisaoDoLivro::Periodo)
        p.loja = LojaDaContaDoItem(cmbTipo->currentText());
    p.conta = {QString::number(codigo), txtAgencia->text(), txtConta->text()};
    p.cheque = txtCheque->text();
    p.pedido = txtpedido->text();
    p.descricao = txtDesc->currentText();
    p.hoje = platform::hoje();
    Livro livro;
    // The result is carried out of the lambda through livro. On failure the grid stays empty, as
    // preparaAtualizacao left it.
    if (!core::ExecutaGravacao(this, [&] { livro = AtualizaLivro(cxLivro(), p); }))
        return;
    mostraLivro(livro, inicio);
}

// Draws the result with the opening balance as an extra first line, which shifts the indexes. Item
// i of the fill callback is linhas[i - 1], while grid row r is linhas[r - 2]: the first movement
// is item 1 and stands in grid row 2.
void FrmContCorret::mostraLivro(const Livro& livro, const QDate& abertura)
{
    const qint64 inicial = livro.abertura();
    const int n = int(livro.linhas.size());
    // Redrawing is off while the rows are added and painted, and must be turned on again at the
    // end or the grid would stay stale.
    GrdMov->setRedraw(false);
    GrdMov->adicionaLinhas(n + 1, 1, [&](int i, QStringList& c) {
        if (i == 0) {
            c = {QStringLiteral("SALDO"), QString(), abertura.toString(QStringLiteral("dd/MM/yyyy")),
                 QStringLiteral("SALDO INICIAL"), FormataMilesimos(inicial, 2), QStringLiteral("S")};
            // Six cells were set above; ten blanks complete the sixteen columns. The "S" in the
            // D/C column marks this line as the opening balance, and imprmovcaixa recognises it by
            // that letter.
            for (int k = 0; k < 10; ++k)
                c << QString();
            return;
        }
        const LinhaDoLivro& l = livro.linhas[i - 1];
        c = {l.credito ? QStringLiteral("Crédito") : QStringLiteral("Débito"), l.baixa, l.data, l.motivo,
             FormataMilesimos(l.valor, 2), l.credito ? QStringLiteral("C") : QStringLiteral("D"),
             FormataMilesimos(l.saldo, 2), l.banco, l.agencia, l.conta, l.cheque, l.pedido, l.documento,
             l.descricao, l.mes, l.id};
    });
    // 11.
    for (int linha = 1; linha <= n + 1; ++linha) {
        // The sign is taken after rounding to two decimals, so a negative remainder of a few
        // thousandths that rounds to zero is painted green. Movement lines go by their kind
        // instead: credit green, debit red.
        const bool verde = linha == 1 ? ArredondaMilesimos(inicial, 2) >= 0 : livro.linhas[linha - 2].credito;
        core::PintaLinhaGridFundo(linha, GrdMov, 15, PRETO_LIVRO, verde ? VERDE_LIVRO : VERMELHO_LIVRO);
    }
    GrdMov->setRedraw(true);
    // 12.
    MskIni->setText(QStringLiteral("0,00"));
    mskSaldoIni->setText(FormataMilesimos(inicial, 2));
    core::pintaCampo(mskSaldoIni, core::corFundoDoCampo(mskSaldoIni),
                     ArredondaMilesimos(inicial, 2) < 0 ? VERMELHO_LIVRO : VERDE_LIVRO);
    mskentrada->setText(FormataMilesimos(livro.entradas, 2));
    MskSaida->setText(FormataMilesimos(livro.saidas, 2));
    // The amounts paid are the same figure as the outgoing total, shown in a second box.
    mskpagos->setText(FormataMilesimos(livro.saidas, 2));
    // Closing balance in thousandths: opening 100000 plus entries 50000 minus outgoings 30000
    // gives 120000, that is 120,00.
    MskSaldo->setText(FormataMilesimos(inicial + livro.entradas - livro.saidas, 2));
    mskreceber->setText(FormataMilesimos(livro.aReceber, 2));
    mskrecebidas->setText(FormataMilesimos(livro.recebidas, 2));
    mskpagar->setText(FormataMilesimos(livro.aPagar, 2));
}

// ---------------------------------------------------------------- removing a line

void FrmContCorret::GrdMov_DblClick()
{
    // 1.
    if (CmbdatMov->currentText().trimmed().isEmpty())
        CmbdatMov->setEditText(hojeLivro());
    // 2.
    const int linha = GrdMov->Row();
    // A double click outside the data rows ends here, before anything is read or asked.
    if (!GrdMov->LinhaDeDados(linha))
        return;
    // Position 14 holds the month value of the line (l.mes) although its title reads "ID Conta",
    // and position 15 holds l.id. Both are needed to point at the stored line; the opening balance
    // row has them blank.
    const QString mes = GrdMov->TextMatrix(linha, 14);
    const QString id = GrdMov->TextMatrix(linha, 15);
    // Nothing is asked when no line exists for that month. Past this point the listing is reloaded
    // whether the user confirms or declines.
    if (!ExisteLinhaDoMes(cxLivro(), mes))
        return;
    // 3.
    if (platform::perguntaSimNao(
            this,
            QStringLiteral("Deseja realmente Estornar esta conta? Contas Pagas, Estorno Somente No Contas A Pagar."),
            ATENCAO_LIVRO, platform::Button::No, platform::Icon::Information))
        core::ExecutaGravacao(this, [&] { RemoveLinhaDoLivro(cxLivro(), mes, id); });
    // 4.
    Carrega_Movimento_Diarios(CmbdatMov->currentText());
}

// ---------------------------------------------------------------- receipt

void FrmContCorret::Btnreeprimi_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja reimprimir cupom?"), ATENCAO_LIVRO, platform::Button::No,
                                 platform::Icon::Information))
        IMPRIMIR_RECIBO();
}

void FrmContCorret::IMPRIMIR_RECIBO()
{
    const int linha = GrdMov->RowSel();
    // Accepts rows 1 to Rows() - 2, leaving out the header and the spare last row: with six rows,
    // that is 1 to 4.
    if (linha < 1 || linha > GrdMov->Rows() - 2)
        return;
    QString impressora = platform::Instalacao::valor(QLatin1String(IMPRESSORA_CUPOM_LIVRO)).trimmed();
    if (impressora.isEmpty())
        impressora = core::impressoraAtual();
    // One turn per copy. The record is queried again each time, and the loop ends when printing
    // fails or the user declines another copy.
    for (;;) {
        // 2.
        const std::optional<qlonglong> documento = core::InteiroDigitado(GrdMov->TextMatrix(linha, 12));
        // Without a document number in the row the query is skipped, and the r.eof() tests below
        // leave the name, course, due date and note blank. The LEFT JOIN lets a receipt be printed
        // even when the student's record is not found.
        core::Registros r;
        if (documento)
            r = cxLivro().consulta(
                QStringLiteral("SELECT R.RFVENC, R.RFOBS, A.NOMALU, A.CURALU FROM RECEBER R "
                               "LEFT JOIN ALUNOS A ON A.CODALU = R.RFCLI WHERE R.RF_ID = ?"),
                {*documento});
        const QVariant venc = r.eof() ? QVariant() : r.campo(0);
        // A null or invalid due date prints as blank after the dotted label.
        const QString vencimento = venc.toDate().isValid() ? venc.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        // 3.
        QString t;
        // Columns count from 1, so column 12 puts eleven spaces before the text and column 1 puts
        // none. Lines end with CR and LF so that each one starts at the left margin.
        const auto escreve = [&t](int coluna, const QString& texto) {
            t += QString(coluna - 1, QLatin1Char(' ')) + texto + QStringLiteral("\r\n");
        };
        escreve(1, QString(51, QLatin1Char('=')));
        escreve(12, QStringLiteral(" * * ") + platform::Instalacao::valor(QLatin1String(CABECALHO_CUPOM_LIVRO))
                        + QStringLiteral(" * *"));
        escreve(1, QString(51, QLatin1Char('=')));
        escreve(1, QString());
        escreve(3, QStringLiteral(" ALUNO:") + (r.eof() ? QString() : r.texto(2)));
        escreve(3, QStringLiteral(" CURSO:") + (r.eof() ? QString() : r.texto(3)));
        escreve(1, QString());
        escreve(3, QStringLiteral("DATA/VENC.................. ") + vencimento);
        // The amount comes from the grid row, already formatted, and not from the record just
        // read.
        escreve(3, QStringLiteral("VALOR................. R$  ") + GrdMov->TextMatrix(linha, 4));
        escreve(1, QString());
        escreve(3, QStringLiteral("OBS =>") + (r.eof() ? QString() : r.texto(1)));
        escreve(1, QString(51, QLatin1Char('*')));
        escreve(3, platform::Instalacao::valor(QLatin1String(SLOGAN_CUPOM_LIVRO)));
        escreve(1, QString(51, QLatin1Char('-')));
        // Blank lines that feed the paper on after the last rule.
        for (int i = 0; i < 7; ++i)
            escreve(1, QString());
        QString motivo;
        // The text is converted to CP1252 bytes before it is sent, so the accents of the names and
        // the header depend on the printer using that code page.
        if (!core::ImprimeBruto(impressora, core::paraCp1252(t), motivo)) {
            platform::aviso(this, QStringLiteral("Não foi possível imprimir o cupom na impressora ") + impressora
                                      + QLatin1Char('.'),
                            platform::Icon::Critical, ATENCAO_LIVRO);
            return;
        }
        // 4.
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir novamente o cupom?"), ATENCAO_LIVRO,
                                      platform::Button::No, platform::Icon::Information))
            return;
    }
}

// ---------------------------------------------------------------- printout

void FrmContCorret::imprmovcaixa()
{
    // The lines go from the grid to a print table, are read back from it and only then reach the
    // report. The rows are kept apart by terminal and by a job key made of the terminal and a time
    // stamp.
    core::Conexao& cx = cxLivro();
    const QString terminal = TerminalDoLivro();
    // 6. (also when the preview fails)
    struct Limpeza {
        // A guard object whose destructor deletes the terminal's print rows on whichever path the
        // method ends. It holds references, so cx and terminal must be declared before it and
        // outlive it.
        core::Conexao& cx;
        const QString& terminal;
        ~Limpeza()
        {
            // An exception leaving a destructor would end the program, so a failed deletion is
            // only logged.
            try {
                ApagaImpressaoDoTerminal(cx, terminal);
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
            }
        }
    };
    // 1.
    if (!core::ExecutaGravacao(this, [&] { ApagaImpressaoDoTerminal(cx, terminal); }))
        return;
    // Created only after the first deletion has succeeded. From here on, the early returns below
    // also clean up.
    const Limpeza limpeza {cx, terminal};
    // 2.
    const QString trabalho = terminal + core::CarimboDataHora();
    // 3.
    QVector<LinhaImpressaDoLivro> linhas;
    // Finds out whether the movements span more than one day by comparing each date with the first
    // one seen.
    std::optional<QString> primeiroDia;
    bool variosDias = false;
    // Starts at the opening balance in row 1 and stops before the spare last row.
    for (int r = 1; r < GrdMov->Rows() - 1; ++r) {
        // These titles must match those in Config_Grade exactly, accents included, since the cells
        // are found by title.
        LinhaImpressaDoLivro l {core::CelulaPorTitulo(GrdMov, r, QStringLiteral("Data Lanc")),
                                core::CelulaPorTitulo(GrdMov, r, QStringLiteral("Motivo")),
                                core::CelulaPorTitulo(GrdMov, r, QStringLiteral("Valor R$")),
                                core::CelulaPorTitulo(GrdMov, r, QStringLiteral("D/C")),
                                core::CelulaPorTitulo(GrdMov, r, QStringLiteral("Saldo")),
                                core::CelulaPorTitulo(GrdMov, r, QStringLiteral("Descrição"))};
        // The opening line carries the start date of the view and must not count. With an opening
        // on 01/03 and every movement on 10/03, counting it would wrongly report several days.
        if (l.tipo != QLatin1String("S")) {
            if (!primeiroDia)
                primeiroDia = l.data;
            else if (l.data != *primeiroDia)
                variosDias = true;
        }
        linhas.append(std::move(l));
    }
    core::Registros r;
    if (!core::ExecutaGravacao(this, [&] {
            GravaImpressaoDoLivro(cx, terminal, trabalho, linhas);
            // 4.
            r = LeImpressaoDoLivro(cx, terminal, trabalho);
        }))
        return;
    // 5.
    if (r.vazio())
        return;
    CabecalhoMovimentoCaixa cabecalho;
    cabecalho.emissao = hojeLivro();
    // One date is the default for both ends. When the movements fall on several days, the header
    // takes the limits of the month in the month view, so March 2024 gives 01/03/2024 and
    // 31/03/2024, or else the two period boxes.
    cabecalho.inicio = cabecalho.final = CmbdatMov->currentText();
    if (variosDias) {
        const std::optional<QDate> mes = PrimeiroDiaDoMes(Combo1->currentText().trimmed());
        if (MOVIMENTO_POR_MES() && mes) {
            cabecalho.inicio = mes->toString(QStringLiteral("dd/MM/yyyy"));
            cabecalho.final = mes->addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        } else {
            cabecalho.inicio = mskdtinicio->text();
            cabecalho.final = mskdtfinal->text();
        }
    }
    cabecalho.conta = cmbTipo->currentText();
    QStringList totais;
    // The report receives the totals as a plain list, so their order is their only identification.
    // MskIni is not among them.
    for (core::EditMonetario* e : {mskSaldoIni, MskSaida, mskentrada, MskSaldo, mskpagar, mskpagos, mskreceber,
                                   mskrecebidas})
        totais << core::FormataNumero(e->text(), 2);
    try {
        // The records are moved into the report, so r must not be used after this line.
        RelatorioMovimentoCaixa(std::move(r), cabecalho, totais).visualiza(this);
    } catch (const core::Erro& e) {
        platform::aviso(this, e.texto(), platform::Icon::Critical, QStringLiteral("Atenção"));
    }
}

// ---------------------------------------------------------------- keys, focus and leaving

bool FrmContCorret::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w)
        return FormularioProtegido::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Escape && w == this) {
            reject();
            // Returning true ends the handling of the key here, so the base class does not act on
            // the same Escape again.
            return true;
        }
        // Swallows every key on these three totals; together with the focus redirection below they
        // behave as display only.
        if (w == MskSaldo || w == MskSaida || w == mskentrada)
            return true;
        if (!core::EhEnter(k))
            break;
        if (w == txtDesc || w == txtDesc->lineEdit()) {
            // Enter moves on only when the description is already known; otherwise the focus
            // stays. This check belongs to the Enter key: lancaLinha itself asks only that the
            // description is not blank.
            if (!DescricaoDoLivroExiste(cxLivro(), txtDesc->currentText())) {
                platform::aviso(this, QStringLiteral("Descrição Não Encontrada."), platform::Icon::None);
                txtDesc->setFocus();
            } else {
                core::FocaProximoCampo(txtDesc);
            }
            return true;
        }
        if (w == TXTVALOR) {
            // Enter goes straight from the value to the entry button, skipping the fields in
            // between.
            btnEntrada->setFocus();
            return true;
        }
        for (QWidget* c : std::initializer_list<QWidget*> {TXTDTCaixa, txtTitulo, TXTBanco, txtAgencia, txtConta,
                                                           txtCheque, txtpedido, mskdtinicio, mskdtfinal})
            if (w == c) {
                core::FocaProximoCampo(c);
                return true;
            }
        break;
    }
    case QEvent::FocusIn:
        if (w == TXTVALOR) {
            core::pintaCampo(TXTVALOR, VERDE_CLARO_LIVRO, PRETO_LIVRO);
            TXTVALOR->selectAll();
        } else if (w == TXTDTCaixa) {
            TXTDTCaixa->setMask(MASCARA_DATA_LIVRO);
            TXTDTCaixa->selectAll();
        } else if (w == MskSaldo || w == MskSaida || w == mskentrada) {
            // The focus is passed on to the entry date, so these totals never keep it.
            TXTDTCaixa->setFocus();
        } else if (w == Combo1 || w == Combo1->lineEdit()) {
            // Merely entering the month box switches to the month view: the next reload through
            // Carrega_Movimento_Diarios, for example after a reversal, uses the month until
            // Command1_Click lowers the switch.
            MOVIMENTO_POR_MES() = true;
        } else if (w == mskdtinicio || w == mskdtfinal) {
            static_cast<QLineEdit*>(w)->selectAll();
        }
        break;
    case QEvent::FocusOut: {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching to another window or opening a popup does not count as leaving the field, so a
        // half-typed date is not judged, and no warning appears, at that moment.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            break;
        if (w == TXTVALOR) {
            core::pintaCampo(TXTVALOR, BRANCO_LIVRO, PRETO_LIVRO);
            core::LimpaCaracteresMantemVirgula(TXTVALOR);
        } else if (w == TXTDTCaixa && !diaDoLivro(TXTDTCaixa->text())) {
            platform::aviso(this, QStringLiteral("data inválida"), platform::Icon::None);
            // The text is replaced with today's date before the focus returns, so leaving the
            // field again finds a valid date and the warning does not repeat.
            TXTDTCaixa->setText(hojeLivro());
            TXTDTCaixa->setFocus();
        }
        break;
    }
    default:
        break;
    }
    // Focus events are only observed and go on to the base class; swallowing them would keep the
    // field from updating its own focus state.
    return FormularioProtegido::eventFilter(objeto, evento);
}

void FrmContCorret::reject()
{
    // While the question is open, another Escape or a click on the exit button can call this
    // method again; the flag makes that second call do nothing. It is lowered afterwards so that,
    // after a refusal, the question can be asked again.
    if (m_saindo)
        return;
    m_saindo = true;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), ATENCAO_LIVRO))
        FormularioProtegido::reject();
    m_saindo = false;
}

} // namespace finance::receivables
