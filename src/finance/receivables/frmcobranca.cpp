/*
 * Runs the collection desk: the operator picks a customer, sees past calls and open installments,
 * times the call and saves it with a note and a return date. txtCod_Enter is the centre, as it
 * loads the customer, the history grid and the receivables from the code typed or found by
 * pesquisa. Clicking a history row copies that call into the fields and paints it red, and this
 * red is what Command2_Click looks for when it closes calls. The database work lies in the
 * functions of cobranca.h. An application-wide event filter handles the keys and the calendar
 * icons.
 */
#include "frmcobranca.h"

#include "cobranca.h"
#include "listasreceber.h"

#include "core/conversoes.h"
#include "core/gravacao.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "core/nomeado.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/datas.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/perguntas.h"
#include "widgets/pesquisasprontas.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace finance::receivables {
namespace {

using core::nomeado;

const QString MASCARA_TEL_COB = QStringLiteral("(##) ####-####");
const QString MASCARA_DATA_COB = QStringLiteral("##/##/####");
const QString ATENCAO_SAIR_COB = QStringLiteral("Atenção...!");
// Colours are in the grid's order with red in the lowest byte, so 0xFF0000 is blue and 255 is red.
// The red one is more than decoration: Command2_Click compares the cells' text colour with it.
constexpr int COR_AZUL_COB = 0xFF0000;
constexpr int COR_VERMELHO_COB = 255;

QString hojeCob() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

core::MascaraEdit* mascaraCob(const char* nome, const QString& mascara)
{
    return nomeado(new core::MascaraEdit(mascara), nome);
}

// Doubles as the validity test for the date boxes: an unfilled mask such as "__/__/____" or an
// impossible day such as 31/02/2024 gives no date.
std::optional<QDate> dataCob(const QString& texto)
{
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Null and unreadable dates give an empty cell.
QString dataDoCampoCob(const QVariant& v)
{
    return v.isNull() || !v.toDate().isValid() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// A QLabel has no click signal, so the release of the mouse button on it is handled in
// eventFilter.
QLabel* calendarioCob(const char* nome)
{
    auto* l = nomeado(new QLabel(QStringLiteral("📅")), nome);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

// A widget added to this list also has to be put into a layout below, which gives it its parent
// and its place on the form; of the objects created here with a plain new, Timer1 is the one that
// is handed this.
FrmCobranca::FrmCobranca(QWidget* parent)
    : FormularioProtegido(parent)
    , SSTab1(nomeado(new QTabWidget, "SSTab1"))
    , txtCod(nomeado(new QLineEdit, "txtCod"))
    , txtNome(nomeado(new QLineEdit, "txtNome"))
    , txtCidade(nomeado(new QLineEdit, "txtCidade"))
    , txtEndereco(nomeado(new QLineEdit, "txtEndereco"))
    , mskTel(mascaraCob("mskTel", MASCARA_TEL_COB))
    , mskCel(mascaraCob("mskCel", MASCARA_TEL_COB))
    , mskFax(mascaraCob("mskFax", MASCARA_TEL_COB))
    , MaskEdBox1(mascaraCob("MaskEdBox1", MASCARA_TEL_COB))
    , MaskEdBox2(mascaraCob("MaskEdBox2", MASCARA_TEL_COB))
    , MaskEdBox3(mascaraCob("MaskEdBox3", MASCARA_TEL_COB))
    , MaskEdBox4(mascaraCob("MaskEdBox4", MASCARA_TEL_COB))
    , MaskEdBox5(mascaraCob("MaskEdBox5", MASCARA_TEL_COB))
    , MaskEdBox6(mascaraCob("MaskEdBox6", MASCARA_TEL_COB))
    , Text3(nomeado(new QLineEdit, "Text3"))
    , Text4(nomeado(new QLineEdit, "Text4"))
    , MskDtCad(mascaraCob("MskDtCad", MASCARA_DATA_COB))
    , Text2(mascaraCob("Text2", MASCARA_TEL_COB))
    , MaskEdBox7(mascaraCob("MaskEdBox7", MASCARA_DATA_COB))
    , Text1(mascaraCob("Text1", MASCARA_TEL_COB))
    , Text5(nomeado(new QLineEdit, "Text5"))
    , Text6(nomeado(new QLineEdit, "Text6"))
    , Text7(nomeado(new QLineEdit, "Text7"))
    , Timer1(new QTimer(this))
    , LBEXCG(core::BotaoSemPadrao("LBEXCG", QStringLiteral("INICIA TEMPO")))
    , SkinLabel4(nomeado(new QLabel, "SkinLabel4"))
    , CMBEMPRESAS3(core::CaixaDigitavel("CMBEMPRESAS3"))
    , CMBTIP(core::CaixaDigitavel("CMBTIP"))
    , MSFlexGrid1(nomeado(new core::Grade, "MSFlexGrid1"))
    , SkinButton1(core::BotaoSemPadrao("SkinButton1", QStringLiteral("Salvar")))
    , Command2(core::BotaoSemPadrao("Command2", QStringLiteral("Fechar Cobrança")))
    , Command1(core::BotaoSemPadrao("Command1", QStringLiteral("List. Retorno")))
    , Command6(core::BotaoSemPadrao("Command6", QStringLiteral("Cadastro Cliente")))
    , Command3(core::BotaoSemPadrao("Command3", QStringLiteral("Sair")))
    , GrdPagar(nomeado(new core::Grade, "GrdPagar"))
    , MskTdev(nomeado(new core::EditMonetario, "MskTdev"))
    , MskIniplan(mascaraCob("MskIniplan", MASCARA_DATA_COB))
    , MskFimPlan(mascaraCob("MskFimPlan", MASCARA_DATA_COB))
    , Picture1(calendarioCob("Picture1"))
    , Picture2(calendarioCob("Picture2"))
    , Command4(core::BotaoSemPadrao("Command4", QStringLiteral("Listagem")))
    , Command5(core::BotaoSemPadrao("Command5", QStringLiteral("Listagem")))
{
    setObjectName(QStringLiteral("FrmCobrança"));
    setWindowTitle(QStringLiteral("Cobrança"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One timeout counts as one second in m_segundos, so changing this interval would change the
    // time that is shown and saved.
    Timer1->setInterval(1000);
    Text6->setReadOnly(true);
    Text7->setVisible(false);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdPagar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MskTdev->setReadOnly(true);

    // Tab "Cobrança".
    auto* cobranca = new QWidget;
    auto* g = new QGridLayout(cobranca);
    g->addWidget(core::ComLegenda(QStringLiteral("Código"), txtCod), 0, 0);
    g->addWidget(core::ComLegenda(QStringLiteral("Nome"), txtNome), 0, 1, 1, 3);
    g->addWidget(core::ComLegenda(QStringLiteral("Cidade"), txtCidade), 1, 0);
    g->addWidget(core::ComLegenda(QStringLiteral("Endereço"), txtEndereco), 1, 1, 1, 3);
    // This is the same order in which SalvaCobranca collects the boxes, so the number in a caption
    // matches its column: "Telefone-4" is MaskEdBox1 and is saved in COB_TEL_4.
    const QList<std::pair<const char*, core::MascaraEdit*>> fones {
        {"Telefone-1", mskTel},     {"Celular-2", mskCel},      {"Fax-3", mskFax},
        {"Telefone-4", MaskEdBox1}, {"Celular-5", MaskEdBox2},  {"Fax-6", MaskEdBox3},
        {"Telefone-7", MaskEdBox4}, {"Celular-8", MaskEdBox5},  {"Fax-9", MaskEdBox6}};
    // Three boxes to a row starting at grid row 2: i = 4, "Celular-5", lands in row 2 + 4 / 3 = 3
    // and column 4 % 3 = 1.
    for (int i = 0; i < fones.size(); ++i)
        g->addWidget(core::ComLegenda(QString::fromUtf8(fones[i].first), fones[i].second), 2 + i / 3, i % 3);
    g->addWidget(core::ComLegenda(QStringLiteral("E-MAIL-1"), Text3), 5, 0, 1, 2);
    g->addWidget(core::ComLegenda(QStringLiteral("E-MAIL-2"), Text4), 5, 2, 1, 2);
    g->addWidget(core::ComLegenda(QStringLiteral("LIGUEI DIA:"), MskDtCad), 6, 0);
    g->addWidget(core::ComLegenda(QStringLiteral("NO TELEFONE N:"), Text2), 6, 1);
    g->addWidget(core::ComLegenda(QStringLiteral("RETORNAR DIA:"), MaskEdBox7), 6, 2);
    g->addWidget(core::ComLegenda(QStringLiteral("NO TELEFONE N:"), Text1), 6, 3);
    g->addWidget(core::ComLegenda(QStringLiteral("OBS"), Text5), 7, 0, 1, 4);
    g->addWidget(core::ComLegenda(QStringLiteral("TEMPO:"), Text6), 8, 0);
    g->addWidget(LBEXCG, 8, 1);
    g->addWidget(core::ComLegenda(QStringLiteral("NOME DO FUNCIONÁRIO"), SkinLabel4), 8, 2);
    g->addWidget(core::ComLegenda(QStringLiteral("Empresas"), CMBEMPRESAS3), 9, 0, 1, 2);
    g->addWidget(core::ComLegenda(QStringLiteral("Tipo"), CMBTIP), 9, 2);
    g->addWidget(MSFlexGrid1, 10, 0, 1, 4);
    g->setRowStretch(10, 1);
    SSTab1->addTab(cobranca, QStringLiteral("Cobrança"));
    // Tab "Receber".
    auto* receber = new QWidget;
    auto* r = new QVBoxLayout(receber);
    r->addWidget(GrdPagar, 1);
    r->addWidget(core::ComLegenda(QStringLiteral("À Receber"), MskTdev), 0, Qt::AlignRight);
    SSTab1->addTab(receber, QStringLiteral("Receber"));
    // Tab "Relatórios".
    auto* relatorios = new QWidget;
    auto* rl = new QGridLayout(relatorios);
    rl->addWidget(core::ComLegenda(QStringLiteral("De"), MskIniplan), 0, 0);
    rl->addWidget(Picture1, 0, 1, Qt::AlignBottom);
    rl->addWidget(core::ComLegenda(QStringLiteral("Até"), MskFimPlan), 0, 2);
    rl->addWidget(Picture2, 0, 3, Qt::AlignBottom);
    rl->addWidget(core::ComLegenda(QStringLiteral("Ligações do período"), Command4), 1, 0);
    rl->addWidget(core::ComLegenda(QStringLiteral("Resultado do período"), Command5), 1, 2);
    rl->setRowStretch(2, 1);
    rl->setColumnStretch(4, 1);
    SSTab1->addTab(relatorios, QStringLiteral("Relatórios"));

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {SkinButton1, Command2, Command1, Command6, Command3})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(SSTab1, 1);
    raiz->addLayout(botoes);
    resize(1100, 700);

    CMBTIP->addItems({QStringLiteral("Cobrança"), QStringLiteral("Duvidas"), QStringLiteral("Indicação"),
                      QStringLiteral("Google"), QStringLiteral("Rede Social"), QStringLiteral("Prosp.Presencial"),
                      QStringLiteral("Prosp.Remoto")});
    CMBTIP->setEditText(QStringLiteral("Cobrança"));
    for (QLineEdit* c : {txtEndereco, txtCidade})
        core::MaiusculasAoDigitar(c);
    // Every box takes its column's width.
    for (QLineEdit* c : {static_cast<QLineEdit*>(Text3), static_cast<QLineEdit*>(Text4)})
        c->setMaxLength(100);

    protege(LBEXCG, QStringLiteral("CAPTION"));
    protege(Command1, QStringLiteral("CAPTION"));
    protege(SkinButton1, QStringLiteral("CAPTION"));
    protege(Command2, QStringLiteral("CAPTION"));

    connect(Timer1, &QTimer::timeout, this, &FrmCobranca::Timer1_Timer);
    connect(LBEXCG, &QPushButton::clicked, this, &FrmCobranca::LBEXCG_Click);
    connect(SkinButton1, &QPushButton::clicked, this, &FrmCobranca::SkinButton1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmCobranca::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmCobranca::LISTAGEM_COBRANCA);
    connect(Command4, &QPushButton::clicked, this, &FrmCobranca::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmCobranca::Command5_Click);
    // The button goes through reject, as Escape does, so both ask for confirmation before leaving.
    connect(Command3, &QPushButton::clicked, this, &FrmCobranca::reject);
    connect(Command6, &QPushButton::clicked, this,
            [this] { core::abreFormularioModal(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes"), this); });
    // The signal counts rows without the header while TextMatrix includes it, hence the added
    // FixedRows: with one header row, the first call arrives as 0 and is passed on as 1.
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this,
            [this](int linha, int) { historico_Click(linha + MSFlexGrid1->FixedRows()); });
    // Qt reports the first click of a double click as cellClicked, so historico_Click has already
    // loaded the row when the question about deleting it appears.
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { historico_DblClick(linha + MSFlexGrid1->FixedRows()); });
    // Installed on the application and not on each box, so it receives the events of other windows
    // as well; eventFilter sorts those out first.
    qApp->installEventFilter(this);
}

// The filter is removed while the object is still a complete FrmCobranca, so events raised while
// the child widgets are torn down no longer pass through it.
FrmCobranca::~FrmCobranca() { qApp->removeEventFilter(this); }

// Puts the form into its starting state: operator's name, today's date in the call and period
// boxes, stopwatch at zero and grids set up. No customer is chosen yet, so the history stays
// empty.
void FrmCobranca::carrega()
{
    // 2.
    LBEXCG->setText(QStringLiteral("INICIA TEMPO"));
    // 3.
    SkinLabel4->setText(NomeDoOperador(core::sessao().NRO_OPERADOR));
    // 4.
    MskDtCad->setText(hojeCob());
    // The timer is stopped together with setting the caption to "INICIA TEMPO", because
    // LBEXCG_Click decides by the timer's state and the caption has to agree with it.
    Timer1->stop();
    m_segundos = 0;
    MskIniplan->setText(hojeCob());
    MskFimPlan->setText(hojeCob());
    // 5.
    ConfiguraGradeCobranca();
    // Opening the form therefore shows the list of returns due up to today, or the notice that
    // there are none, before the rest is loaded.
    LISTAGEM_COBRANCA();
    // With an empty code this sets up the grid and the zero total and then stops.
    CarregaReceberCobranca();
    SSTab1->setCurrentIndex(0);
    CarregaEmpresasCobranca();
}

// Sets the columns and empties the history. Other methods depend on the positions: column 5 holds
// the COB_COD they read back, and column 3 holds the text that marks a closed call.
void FrmCobranca::ConfiguraGradeCobranca()
{
    core::MontaGradeDeColunas(MSFlexGrid1,
                              {{u"COBRADOR(A)", 1900, 1},
                               {u"LIGOU DIA", 1900, 1},
                               {u"LIGAR NOV. DIA NO TEL.", 3800, 1},
                               {u"TEMP.GASTO", 1600, 1},
                               {u"OBS", 6800, 1},
                               {u"ID", 800, 1}},
                              QStringLiteral("TAHOMA"), 8);
    // The header row only.
    MSFlexGrid1->setRows(1);
    // No row counts as clicked once the rows are gone.
    m_linhaClicada = -1;
}

// Appends the customer's calls below the rows already there. It does not clear the grid, so
// ConfiguraGradeCobranca has to run first or the calls would be listed twice.
void FrmCobranca::CarregaHistoricoCobranca()
{
    core::Registros r = HistoricoCobranca(txtCod->text().trimmed());
    for (; !r.eof(); r.proximo()) {
        const bool fechada = r.texto(QStringLiteral("COB_FLAG")) == QLatin1String("F");
        const QVariant tempo = r.campo(QStringLiteral("COB_TEMPO"));
        const QString tempoTexto = tempo.isNull() ? QString() : tempo.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
        // A closed call shows "FECHADA *****" in place of its time. repintaHistorico recognises
        // closed calls by exactly this text, so the two must be changed together. The return
        // column joins date and telephone, and its "TEF: " part appears even when there is no
        // date.
        MSFlexGrid1->adicionaCelulas({r.texto(QStringLiteral("COB_ATEND")),
                                      dataDoCampoCob(r.campo(QStringLiteral("COB_DT_LIG"))),
                                      dataDoCampoCob(r.campo(QStringLiteral("COB_DT_RET"))) + QStringLiteral("      TEF: ")
                                          + r.texto(QStringLiteral("COB_TEL_RET")),
                                      fechada ? QStringLiteral("FECHADA *****") : tempoTexto,
                                      r.texto(QStringLiteral("COB_OBS")), r.texto(QStringLiteral("COB_COD"))},
                                     MSFlexGrid1->Rows());
        // Rows() - 1 is the row just added, so the painting has to come after adicionaCelulas.
        if (fechada)
            core::PintaLinhaGridFundo(MSFlexGrid1->Rows() - 1, MSFlexGrid1, 5, 0xFFFFFF, COR_AZUL_COB);
    }
}

void FrmCobranca::ConfiguraGradeReceberCobranca()
{
    core::MontaGradeDeColunas(GrdPagar,
                              {{u"Cód.", 0, 1},
                               {u"Parcela", 1300, 1},
                               {u"Clientes", 4000, 1},
                               {u"Cidade", 2000, 1},
                               {u"Emissão", 2000, 1},
                               {u"Vencimento", 1300, 1},
                               {u"Valor", 0, 7},
                               {u"Val.Boleto", 1200, 7},
                               {u"Nº Doc", 2000, 1},
                               {u"Nº NF", 1600, 1},
                               {u"Tipo", 1500, 1},
                               {u"Descrição", 3500, 1},
                               {u"Observações", 3000, 1}},
                              QStringLiteral("TAHOMA"), 8);
    // The installment's id and COR_VALOR stay in the grid but out of sight; the value shown is
    // COR_VARPAC in the next column. The list built in CarregaReceberCobranca must keep these two
    // places filled.
    GrdPagar->setColumnHidden(0, true);
    GrdPagar->setColumnHidden(6, true);
}

// Fills the receivables grid and its total for the code in txtCod. The rows are gathered in a list
// first because they go into the grid in the reverse of the query's order.
void FrmCobranca::CarregaReceberCobranca()
{
    ConfiguraGradeReceberCobranca();
    // Set before the early return, so that without a customer the total of the previous one does
    // not remain on screen.
    MskTdev->setText(QStringLiteral("0"));
    const QString codigo = txtCod->text().trimmed();
    if (codigo.isEmpty())
        return;
    core::Registros r = ReceberCobranca(codigo);
    QVector<QStringList> linhas;
    core::Decimal total;
    for (; !r.eof(); r.proximo()) {
        const QString obs = r.texto(QStringLiteral("COR_OBS"));
        // The values follow the thirteen columns of ConfiguraGradeReceberCobranca one by one. The
        // customer's code is right-aligned in five characters, so 42 appears as "   42 - " and the
        // name. A note made of nothing but a line break is shown as empty.
        linhas.append({r.texto(QStringLiteral("COR_ID")), r.texto(QStringLiteral("COR_PARCELA")),
                       r.texto(QStringLiteral("COR_CLI")).rightJustified(5) + QStringLiteral(" - ")
                           + r.texto(QStringLiteral("CLINOM")),
                       r.texto(QStringLiteral("CLICID")), dataDoCampoCob(r.campo(QStringLiteral("COR_DTENTRADA"))),
                       dataDoCampoCob(r.campo(QStringLiteral("COR_VENC"))),
                       core::FormataNumero(r.texto(QStringLiteral("COR_VALOR")), 2),
                       core::FormataNumero(r.texto(QStringLiteral("COR_VARPAC")), 2),
                       r.texto(QStringLiteral("COR_DOCUMENTO")).right(14), r.texto(QStringLiteral("COR_NF")),
                       r.texto(QStringLiteral("CLISTATUS")), r.texto(QStringLiteral("COR_DESC")),
                       obs == QLatin1String("\r\n") || obs == QLatin1String("\n") ? QString() : obs});
        // An installment whose value is not a number counts as zero and does not stop the sum.
        total += core::NumeroDoValor(r.campo(QStringLiteral("COR_VARPAC"))).value_or(core::Decimal());
    }
    const int n = int(linhas.size());
    GrdPagar->setRedraw(false);
    // The query gives the latest due date first, and the index turns that round: with three rows,
    // i = 0 takes linhas[2], the earliest due date.
    GrdPagar->adicionaLinhas(n, 1, [&](int i, QStringList& c) { c = linhas[n - 1 - i]; });
    GrdPagar->setRedraw(true);
    MskTdev->setText(total.formata(2));
}

// Lists the firms with a blank choice after them and selects the last firm, not the blank: with
// three firms index 2 is selected and the blank is at 3. Without firms the blank is the single
// item, at index 0.
void FrmCobranca::CarregaEmpresasCobranca()
{
    const QStringList firmas = ItensEmpresas();
    CMBEMPRESAS3->clear();
    CMBEMPRESAS3->addItems(firmas);
    CMBEMPRESAS3->addItem(QString());
    CMBEMPRESAS3->setCurrentIndex(firmas.isEmpty() ? 0 : int(firmas.size()) - 1);
    CMBEMPRESAS3->setEditText(firmas.isEmpty() ? QString() : firmas.last());
}

// Empties the customer and call fields and stops the stopwatch, leaving the cursor on the code for
// the next customer. It runs after a successful save and after a code that was not found.
void FrmCobranca::LimpaCamposCobranca()
{
    Timer1->stop();
    m_segundos = 0;
    for (QLineEdit* c : {txtCod, txtNome, txtEndereco, txtCidade, Text7, Text3, Text4, Text5, Text6})
        c->clear();
    // These three lose their mask when txtCod_Enter shows a customer, so the mask itself has to be
    // put back and not just the text cleared.
    for (core::MascaraEdit* m : {mskTel, mskCel, mskFax})
        core::ReiniciaMascara(m, MASCARA_TEL_COB);
    for (core::MascaraEdit* m : {MaskEdBox1, MaskEdBox2, MaskEdBox3, MaskEdBox4, MaskEdBox5, MaskEdBox6, Text1, Text2})
        core::ReiniciaMascara(m, MASCARA_TEL_COB);
    for (core::MascaraEdit* m : {MaskEdBox7, MskDtCad})
        core::ReiniciaMascaraData(m);
    MskTdev->setText(QStringLiteral("0"));
    CMBEMPRESAS3->setEditText(QString());
    CMBTIP->setEditText(QString());
    txtCod->setFocus();
}

// Loads everything about the customer whose code is in txtCod; pesquisa calls it too after setting
// the code. An empty box does nothing.
void FrmCobranca::txtCod_Enter()
{
    // 1.
    if (txtCod->text().isEmpty())
        return;
    core::LimpaTextoCampo(txtCod);
    // 2.
    const std::optional<qlonglong> codigo = core::InteiroDigitado(txtCod->text().trimmed());
    // A code that is not a whole number never reaches the database and ends in the same notice as
    // a code that is not found.
    const std::optional<ClienteCobranca> c = codigo ? LeClienteCobranca(*codigo) : std::nullopt;
    if (!c) {
        platform::aviso(this, QStringLiteral("Cliente inativo ou Inválido"), platform::Icon::None);
        LimpaCamposCobranca();
        return;
    }
    // 3.
    txtNome->setText(c->nome + QStringLiteral("   / Raz.  ") + c->razao);
    txtCidade->setText(c->cidade);
    txtEndereco->setText(c->endereco);
    // The masks come off before the texts are set, so the stored telephones appear just as they
    // are, whatever their format. LimpaCamposCobranca puts the masks back.
    for (core::MascaraEdit* m : {mskTel, mskCel, mskFax})
        m->setMask(QString());
    mskTel->setText(c->telefone);
    mskCel->setText(c->celular);
    mskFax->setText(QString());
    // 4.
    ConfiguraGradeCobranca();
    // Comes right after ConfiguraGradeCobranca, which removed the previous customer's calls.
    CarregaHistoricoCobranca();
    // 5.
    MskDtCad->setText(hojeCob());
    // 6.
    CarregaReceberCobranca();
    // The note of a call opened for the previous customer must not end up in a call saved for this
    // one.
    Text5->clear();
}

// Counts timeouts, not clock time, and shows the count as hh:mm:ss in Text6, from which
// SalvaCobranca takes the duration.
void FrmCobranca::Timer1_Timer()
{
    ++m_segundos;
    Text6->setText(TempoDoCronometro(m_segundos));
}

void FrmCobranca::LBEXCG_Click()
{
    // Stopping leaves m_segundos as it is, so the next start goes on from there: stopped at
    // 00:01:30, the stopwatch continues with 00:01:31. The count returns to zero in carrega,
    // LimpaCamposCobranca and on leaving the form.
    if (Timer1->isActive()) {
        Timer1->stop();
        LBEXCG->setText(QStringLiteral("INICIA TEMPO"));
    } else {
        Timer1->start();
        LBEXCG->setText(QStringLiteral("PARA TEMPO"));
    }
    ConfiguraGradeCobranca();
}

// Checks the two dates and then saves. The call date is required, while the return date may stay
// empty but not half filled in. SalvaCobranca uses the call date without testing it again, so it
// must not be called without this check.
void FrmCobranca::SkinButton1_Click()
{
    // 1.
    if (!dataCob(MskDtCad->text())) {
        platform::aviso(this, QStringLiteral("Data incorreta!"), platform::Icon::None);
        MskDtCad->setFocus();
        return;
    }
    // 2. (an empty box is today, as the save writes it)
    if (MaskEdBox7->text() != QLatin1String("__/__/____") && !dataCob(MaskEdBox7->text())) {
        platform::aviso(this, QStringLiteral("Data incorreta!"), platform::Icon::None);
        MaskEdBox7->setFocus();
        // The rejected return date is replaced by today, so pressing the button again without
        // touching the box saves today as the return.
        MaskEdBox7->setText(hojeCob());
        return;
    }
    // 3. and 4.
    SalvaCobranca();
}

// Adds a new COBRANCA row each time it saves. A call loaded by historico_Click just lends its
// values to the fields: saving then leaves the old call unchanged and stores a second one.
void FrmCobranca::SalvaCobranca()
{
    // Without a customer it returns without a message.
    if (txtCod->text().trimmed().isEmpty())
        return;
    if (Text5->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Falta a OBS.!"), platform::Icon::None);
        return;
    }
    // The texts are cleaned in their boxes before they are read, so what is saved is also what the
    // operator sees if the save fails.
    core::LimpaTextoCampo(Text5);
    core::LimpaTextoCampoLeve(Text3);
    core::LimpaTextoCampoLeve(Text4);
    NovaCobranca c;
    c.cliente = txtCod->text().trimmed();
    c.atendente = SkinLabel4->text();
    // The order decides the columns: the first box goes to COB_TEL_1 and the last to COB_TEL_9.
    for (core::MascaraEdit* m : {mskTel, mskCel, mskFax, MaskEdBox1, MaskEdBox2, MaskEdBox3, MaskEdBox4, MaskEdBox5,
                                 MaskEdBox6})
        c.telefones << m->text();
    // When Text6 holds no valid time, as when the stopwatch was never started, the call is saved
    // with ten minutes.
    const QTime tempo = QTime::fromString(Text6->text(), QStringLiteral("HH:mm:ss"));
    c.tempo = tempo.isValid() ? Text6->text() : QStringLiteral("00:10:00");
    c.email1 = Text3->text();
    c.email2 = Text4->text();
    // An empty return box means today, and the call then already appears in today's list of
    // returns.
    c.retorno = dataCob(MaskEdBox7->text()).value_or(platform::hoje());
    // Dereferenced without a test, relying on SkinButton1_Click having checked this date.
    c.ligacao = *dataCob(MskDtCad->text());
    c.telRetorno = Text1->text();
    c.telLigacao = Text2->text();
    c.empresa = CMBEMPRESAS3->currentText();
    c.tipo = CMBTIP->currentText();
    // The note is stamped with the moment of saving, in the form "texto  =>10/05/2024   14:30:00".
    // A stored note that was loaded and saved again keeps its old stamp and gets another behind
    // it.
    c.obs = ObsDaCobranca(Text5->text(), platform::agora());
    // When the save fails the method ends here and the fields keep their contents, so the operator
    // can correct them and try again.
    if (!core::ExecutaGravacao(this, [&] { GravaCobranca(c); }))
        return;
    LimpaCamposCobranca();
    ConfiguraGradeReceberCobranca();
}

// Gives each row its normal colour again, blue for closed calls and black for the others. This
// removes the red of an earlier click, so one row at most is marked at a time.
void FrmCobranca::repintaHistorico()
{
    for (int l = 1; l < MSFlexGrid1->Rows(); ++l)
        core::PintaLinhaGridFundo(l, MSFlexGrid1, 5, 0xFFFFFF,
                                  MSFlexGrid1->TextMatrix(l, 3) == QLatin1String("FECHADA *****") ? COR_AZUL_COB : 0);
}

// Opens a past call in the fields and marks its row. The range check keeps out the header, which
// is row 0.
void FrmCobranca::historico_Click(int linha)
{
    if (linha < 1 || linha >= MSFlexGrid1->Rows())
        return;
    // 1.
    m_linhaClicada = linha;
    // Must come before the red is painted at the end, or it would wipe out the new mark as well.
    repintaHistorico();
    // 2.
    const std::optional<qlonglong> id = core::InteiroDigitado(MSFlexGrid1->TextMatrix(linha, 5));
    // If the call cannot be read, the method stops before painting the row red, so Command2_Click
    // will not offer to close it.
    const std::optional<CobrancaLida> c = id ? LeCobranca(txtCod->text().trimmed(), *id) : std::nullopt;
    if (!c)
        return;
    // 3.
    Text5->setText(c->obs);
    // A call without a return date leaves the box with what it already holds.
    if (dataCob(c->retorno))
        MaskEdBox7->setText(c->retorno);
    CMBEMPRESAS3->setEditText(c->empresa);
    CMBTIP->setEditText(c->tipo);
    // 4.
    core::PintaLinhaGridFundo(linha, MSFlexGrid1, 5, 0xFFFFFF, COR_VERMELHO_COB);
}

// Deletes a past call after a question whose preset answer is No.
void FrmCobranca::historico_DblClick(int linha)
{
    if (linha < 1 || linha >= MSFlexGrid1->Rows())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja Excluir este Registro?"), ATENCAO_SAIR_COB,
                                  platform::Button::No, platform::Icon::Information))
        return;
    const std::optional<qlonglong> id = core::InteiroDigitado(MSFlexGrid1->TextMatrix(linha, 5));
    if (id)
        ExcluiCobranca(txtCod->text().trimmed(), *id);
    // The grid is rebuilt from the database whatever the update returned, so it shows the true
    // state even when nothing was changed. The rebuild also removes the red mark.
    ConfiguraGradeCobranca();
    CarregaHistoricoCobranca();
}

// Closes the call marked red in the history. The row is found by its colour and not by
// m_linhaClicada, so the painting in historico_Click and repintaHistorico is part of how this
// works.
void FrmCobranca::Command2_Click()
{
    bool fechou = false;
    for (int l = 1; l < MSFlexGrid1->Rows(); ++l) {
        // 1.
        MSFlexGrid1->setRow(l);
        // CellForeColor reads the current cell, so row and column have to be set before each test.
        MSFlexGrid1->setCol(0);
        if (MSFlexGrid1->CellForeColor() != COR_VERMELHO_COB)
            continue;
        const QString id = MSFlexGrid1->TextMatrix(l, 5);
        // 2.
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja Fechar Esse Documento? Numero Id. Doc. ") + id,
                                      ATENCAO_SAIR_COB))
            continue;
        // 3.
        if (txtCod->text().trimmed().isEmpty()) {
            platform::aviso(this, QStringLiteral("Nenhum Cliente Selecionado!"), platform::Icon::None);
            return;
        }
        // 4.
        QString resposta;
        // Asks again until the answer is "1" or "2", so dismissing the question does not get past
        // it; the way out is the confirmation before it.
        do
            resposta = core::Pergunta2Opcoes(QStringLiteral("CONTRATO FECHADO"), QStringLiteral("PROCESSO REALIZADO"),
                                             QStringLiteral("TIPO DE FECHAMENTO:"), QStringLiteral("7000"),
                                             QStringLiteral("2400"));
        while (resposta != QLatin1String("1") && resposta != QLatin1String("2"));
        // 5.
        const std::optional<qlonglong> numero = core::InteiroDigitado(id);
        // The chosen text is written into the call's note by FechaCobranca, and fechou is set when
        // a row was really changed.
        if (numero
            && FechaCobranca(txtCod->text().trimmed(), *numero,
                             resposta == QLatin1String("1") ? QStringLiteral("CONTRATO FECHADO")
                                                            : QStringLiteral("PROCESSO REALIZADO")))
            fechou = true;
    }
    // 6.
    if (fechou) {
        // The reload waits until the loop is over, because rebuilding the grid inside it would
        // shift the rows and colours still being examined.
        ConfiguraGradeCobranca();
        CarregaHistoricoCobranca();
    }
}

// Shows the calls to be returned up to today. It serves the "List. Retorno" button and also runs
// when carrega opens the form.
void FrmCobranca::LISTAGEM_COBRANCA()
{
    core::Registros r = ConsultaRetornos(platform::hoje());
    if (r.vazio()) {
        platform::aviso(this, QStringLiteral("Não há Registro de Retorno de Ligação."), platform::Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    // The rows are moved into the report, so the test for an empty result has to come before this.
    RelatorioRetornos(std::move(r), platform::hoje()).visualiza(this);
}

// Reads the period for both listings. inicio and fim are written when both boxes hold a valid date
// and stay untouched when it returns false. The order of the two is not checked: an end before the
// start finds no rows, and the callers show their notice for an empty result.
bool FrmCobranca::periodo(QDate& inicio, QDate& fim)
{
    for (core::MascaraEdit* m : {MskIniplan, MskFimPlan})
        if (!dataCob(m->text())) {
            platform::aviso(this, QStringLiteral("Data incorreta!"), platform::Icon::None);
            m->setFocus();
            return false;
        }
    inicio = *dataCob(MskIniplan->text());
    fim = *dataCob(MskFimPlan->text());
    return true;
}

void FrmCobranca::Command4_Click()
{
    QDate inicio, fim;
    if (!periodo(inicio, fim))
        return;
    // Counts by the day of the call; the report adds up the number of calls and the time spent.
    core::Registros r = ConsultaLigacoes(inicio, fim);
    if (r.vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), platform::Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    RelatorioLigacoes(std::move(r), platform::hoje()).visualiza(this);
}

void FrmCobranca::Command5_Click()
{
    QDate inicio, fim;
    if (!periodo(inicio, fim))
        return;
    // The period applies twice here, to the days of the calls and to the days of the payments, so
    // a payment made after the end date does not count towards the total.
    core::Registros r = ConsultaResultados(inicio, fim);
    if (r.vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), platform::Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    RelatorioResultados(std::move(r), platform::hoje()).visualiza(this);
}

// Looks the customer up by CLIRAZ or by name, as razao says, and loads the choice as if its code
// had been typed. A blank answer keeps the current customer.
void FrmCobranca::pesquisa(bool razao)
{
    const QString codigo = razao ? core::PesquisaClienteRazao(false) : core::PesquisaCliente(false);
    if (codigo.trimmed().isEmpty())
        return;
    txtCod->setText(codigo.trimmed());
    txtCod_Enter();
}

bool FrmCobranca::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // The filter sees the events of the whole application. Those of other windows, such as message
    // boxes, and those arriving while the form is hidden go on untouched, so Escape in a question
    // does not close this form.
    if (!w || w->window() != this || !isVisible())
        return FormularioProtegido::eventFilter(objeto, evento);
    if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Returning true ends the handling of the key here. Passed on, it would travel from the
        // box to its parents and could be acted on a second time.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // F3 searches by name and F9 by the other customer name, from any widget of the form that
        // has the focus.
        if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_F9) {
            pesquisa(k->key() == Qt::Key_F9);
            return true;
        }
        if (core::EhEnter(k)) {
            if (w == txtCod) {
                txtCod_Enter();
                return true;
            }
            if (w == txtCidade) {
                core::FiltraSomenteLetras(txtCidade->text());
                // FiltraSomenteLetras leaves its result in this shared text, so it is read at
                // once, before another call can replace it.
                const QString letras = core::TEXTO_FILTRADO();
                if (letras != txtCidade->text()) {
                    txtCidade->setText(letras);
                    platform::perguntaSimNao(this, QStringLiteral("Deseja salvar este Registro?"), QString(),
                                             platform::Button::Yes, platform::Icon::Information);
                }
                core::FocaProximoCampo(txtCidade);
                return true;
            }
            // In these boxes Enter moves on to the next field. Enter in a box that is not named
            // here goes to the base class.
            for (QWidget* c : {static_cast<QWidget*>(Text3), static_cast<QWidget*>(mskTel),
                               static_cast<QWidget*>(mskCel), static_cast<QWidget*>(mskFax),
                               static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2),
                               static_cast<QWidget*>(MskIniplan), static_cast<QWidget*>(MskFimPlan),
                               static_cast<QWidget*>(txtEndereco)})
                if (w == c) {
                    core::FocaProximoCampo(c);
                    return true;
                }
        }
    } else if (evento->type() == QEvent::FocusOut && (w == txtEndereco || w == txtCidade)) {
        auto* caixa = static_cast<QLineEdit*>(w);
        // On leaving the address or the city, apostrophes become acute accents: "D'Oeste" turns
        // into "D´Oeste". The focus change itself is still passed on.
        if (caixa->text().contains(u'\''))
            caixa->setText(caixa->text().replace(u'\'', QStringLiteral("´")));
    } else if (evento->type() == QEvent::MouseButtonRelease && (w == Picture1 || w == Picture2)) {
        core::MascaraEdit* caixa = w == Picture1 ? MskIniplan : MskFimPlan;
        // Emptied first because it tells whether a day was chosen: a date left from an earlier
        // choice would look like a new one, and cancelling the calendar could then change the box.
        core::DATA_ESCOLHIDA().clear();
        const QString dia = core::EscolheData(caixa->text());
        if (!core::DATA_ESCOLHIDA().isEmpty())
            caixa->setText(dia);
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

void FrmCobranca::reject()
{
    // The question below keeps processing events, so a second request to leave can arrive while it
    // is open; the flag ignores it instead of asking twice.
    if (m_saindo)
        return;
    m_saindo = true;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), ATENCAO_SAIR_COB)) {
        // The stopwatch stops only after a yes. With a no, it has gone on counting behind the
        // question and the call continues.
        Timer1->stop();
        m_segundos = 0;
        FormularioProtegido::reject();
    }
    m_saindo = false;
}

} // namespace finance::receivables
