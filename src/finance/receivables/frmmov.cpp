/*
 * Builds the window and steers it from the text of CmbdatMov. A choice in that box or Enter in it
 * is checked with PrimeiroDiaDoMes before the text goes on to Carrega_Movimento_Diarios, and
 * printing takes the day that same function returns as the one day it reports. The constructor
 * makes the widgets and connects them, carrega fills the account and base lists from the database,
 * and showEvent sets the month box on the first showing. Two flags keep state between calls:
 * m_ativado for the first showing and m_saindo for the exit question.
 */
#include "frmmov.h"

#include "estadoreceber.h"
#include "listasreceber.h"
#include "livrocaixa.h"
#include "relcaixa.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace finance::receivables {
namespace {

using core::nomeado;

const QString ATENCAO_MOV = QStringLiteral("Atenção...!");

// The boxes made here are for output: the user can select and copy their text but not type in it.
QLineEdit* totalMov(const char* nome)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setReadOnly(true);
    return e;
}

// A grid as the form defines it: 14 columns, no captions, no data rows.
core::Grade* gradeMov(const char* nome)
{
    auto* g = nomeado(new core::Grade, nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setCols(14);
    return g;
}

} // namespace

FrmMov::FrmMov(QWidget* parent)
    : FormularioProtegido(parent)
    , CmbdatMov(core::CaixaDigitavel("CmbdatMov"))
    , cmbTipo(core::CaixaDigitavel("cmbTipo"))
    , cmbbase(core::CaixaDigitavel("cmbbase"))
    , GrdMov(gradeMov("GrdMov"))
    , GrdMov2(gradeMov("GrdMov2"))
    , txttreceber(totalMov("txttreceber"))
    , txtrecebido(totalMov("txtrecebido"))
    , txtexcluido(totalMov("txtexcluido"))
    , txttotrec(totalMov("txttotrec"))
    , txttotpag(totalMov("txttotpag"))
    , txtgeral(totalMov("txtgeral"))
    , txttotquilos(totalMov("txttotquilos"))
    , txtquipg(totalMov("txtquipg"))
    , Text3(totalMov("Text3"))
    , Text4(totalMov("Text4"))
    , btnNovo(core::BotaoSemPadrao("btnNovo", QStringLiteral("Novo")))
    , btnent(core::BotaoSemPadrao("btnent", QStringLiteral("Entrada")))
    , btnsai(core::BotaoSemPadrao("btnsai", QStringLiteral("Saida")))
    , btnimpr(core::BotaoSemPadrao("btnimpr", QStringLiteral("Imprimir")))
    , btnExit(core::BotaoSemPadrao("btnExit", QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("FrmMov"));
    setWindowTitle(QStringLiteral("Movimentação"));
    cmbTipo->setEditText(QStringLiteral("Selecione a Forma"));
    cmbbase->setEditText(QStringLiteral("Selecione a Base"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(core::ComLegenda(QStringLiteral("Digite Mês/Ano: DD/AA"), CmbdatMov));
    topo->addWidget(core::ComLegenda(QStringLiteral("Forma"), cmbTipo), 2);
    topo->addWidget(core::ComLegenda(QStringLiteral("Base"), cmbbase), 1);
    auto* totais = new QGridLayout;
    // The order of this list is the order on screen, because the loop below derives the cell from
    // the index. A box inserted in the middle moves the ones after it.
    const QList<std::pair<const char16_t*, QLineEdit*>> caixas {
        {u"Total Receber :", txttreceber}, {u"Total Recebido :", txtrecebido}, {u"Total Excluido :", txtexcluido},
        {u"Total :", txttotrec},           {u"Total Pagos :", txttotpag},      {u"Total Apagar :", txtgeral},
        {u"Total Geral:", txttotquilos},   {u"Total Quilos :", txtquipg},      {u"Média Quilos Pagos :", Text3},
        {u"", Text4}};
    // Five boxes to a row: index 3 goes to row 0, column 3, and index 7 to row 7 / 5 = 1, column 7
    // % 5 = 2. The ten entries fill two rows.
    for (int i = 0; i < caixas.size(); ++i)
        totais->addWidget(core::ComLegenda(QString::fromUtf16(caixas[i].first), caixas[i].second), i / 5, i % 5);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnNovo, btnent, btnsai, btnimpr, btnExit})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(GrdMov, 1);
    raiz->addWidget(GrdMov2, 1);
    raiz->addLayout(totais);
    raiz->addLayout(botoes);
    resize(1100, 680);

    protege(btnNovo, QStringLiteral("CAPTION"));
    protege(btnimpr, QStringLiteral("CAPTION"));
    protege(btnent, QStringLiteral("CAPTION"));
    protege(btnsai, QStringLiteral("CAPTION"));

    // "Novo", "Entrada" and "Saida" have no action of their own.
    connect(btnimpr, &QPushButton::clicked, this, &FrmMov::imprmovcaixa);
    connect(btnExit, &QPushButton::clicked, this, &FrmMov::reject);
    // QComboBox emits activated for a choice by the user and not for setEditText, so writing the
    // month from code, as Form_Activate does, does not start a load.
    connect(CmbdatMov, &QComboBox::activated, this, [this](int) { CmbdatMov_Click(); });
    connect(GrdMov, &QTableWidget::cellDoubleClicked, this, [this](int, int) { GrdMov_DblClick(); });
    // Both the combo and its inner line edit are watched, since a key press can be delivered to
    // either one; eventFilter tests for the same two objects.
    for (QWidget* w : std::initializer_list<QWidget*> {CmbdatMov, CmbdatMov->lineEdit()})
        w->installEventFilter(this);
}

void FrmMov::carrega()
{
    Carrega_Movimento_Diarios(MesDoLivro(platform::hoje()));
    CarregaContasLoja();
    CarregaBasesColeta();
}

// A window can receive several show events, for example when it is hidden and shown again.
// m_ativado lets Form_Activate run on the first one alone; a later run would replace the month the
// user has typed with the current one.
void FrmMov::showEvent(QShowEvent* ev)
{
    FormularioProtegido::showEvent(ev);
    if (!m_ativado) {
        m_ativado = true;
        Form_Activate();
    }
}

void FrmMov::Form_Activate()
{
    CmbdatMov->setEditText(MesDoLivro(platform::hoje()));
    core::TituloComEmpresa(this);
}

void FrmMov::Config_Grade()
{
    core::MontaGradeDeColunas(GrdMov,
                              {{u"Descrição Contas Receber", 3600, 1},
                               {u"Mês", 600, 1},
                               {u"Valor Faturado", 1200, 1},
                               {u"Valor Gerado", 1400, 1},
                               {u"Quilos Coletado", 1200, 1},
                               {u"", 1200, 1},
                               {u"Base", 2200, 1}},
                              QStringLiteral("TAHOMA"), 8);
    GrdMov->setRows(2);
}

void FrmMov::Config_Grade2()
{
    core::MontaGradeDeColunas(GrdMov2,
                              {{u"Descrição Contas Apagar", 3600, 1},
                               {u"Mês", 600, 1},
                               {u"Valor apagar", 1200, 1},
                               {u"", 1400, 1},
                               {u"", 1200, 1},
                               {u"Valor pago", 1200, 1},
                               {u"Base", 2200, 1}},
                              QStringLiteral("TAHOMA"), 8);
    GrdMov2->setRows(2);
}

void FrmMov::Carrega_Movimento_Diarios(const QString&) {}

// With no accounts the method leaves before clear, so the box keeps the text the constructor gave
// it. Otherwise addItems on the emptied combo makes the first account current and shows it, and
// setEditText then puts the prompt over that text. The current index is not changed by this, so
// the prompt does not mean that no item is current.
void FrmMov::CarregaContasLoja()
{
    const QStringList itens = ItensContasDaLoja(core::LOJA_ATUAL());
    if (itens.isEmpty())
        return;
    cmbTipo->clear();
    cmbTipo->addItems(itens);
    cmbTipo->setEditText(QStringLiteral("Selecione"));
}

void FrmMov::CarregaBasesColeta()
{
    // The names are collected before the combo is touched, so an empty result leaves the box as it
    // was. The query already drops null names and duplicates and sorts the rest.
    QStringList bases;
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT DISTINCT NOM_BASE FROM CAD_BASE WHERE NOM_BASE IS NOT NULL ORDER BY NOM_BASE"));
    for (const auto& l : r.linhas())
        bases << l[0].toString();
    if (bases.isEmpty())
        return;
    cmbbase->clear();
    cmbbase->addItems(bases);
    cmbbase->setEditText(QStringLiteral("BASE"));
}

// An empty box is passed over silently, while a text that PrimeiroDiaDoMes cannot turn into a day
// gets the message and goes no further. The trimmed text is what is handed on.
void FrmMov::CmbdatMov_Click()
{
    const QString mes = CmbdatMov->currentText().trimmed();
    if (mes.isEmpty())
        return;
    if (!PrimeiroDiaDoMes(mes)) {
        platform::aviso(this, QStringLiteral("Data Inválida!"), platform::Icon::None);
        return;
    }
    Carrega_Movimento_Diarios(mes);
}

void FrmMov::GrdMov_DblClick()
{
    // 1.
    if (CmbdatMov->currentText().trimmed().isEmpty())
        CmbdatMov->setEditText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // 2. and 3.: the question, whatever its answer, changes no table.
    const int linha = GrdMov->Row();
    // The row and column are tested before the cell is read. Index 12 is the thirteenth column, so
    // the grid needs at least 13; gradeMov starts it with 14. If a test fails, an empty text goes
    // to ExisteLinhaDoMes instead.
    const QString mes = linha >= 0 && linha < GrdMov->Rows() && GrdMov->Cols() > 12 ? GrdMov->TextMatrix(linha, 12) : QString();
    if (ExisteLinhaDoMes(core::CONEXAO_GERAL(), mes))
        platform::perguntaSimNao(this, QStringLiteral("Deseja realmente estornar esta conta?"), ATENCAO_MOV);
    // 4.
    Carrega_Movimento_Diarios(CmbdatMov->currentText());
}

void FrmMov::imprmovcaixa()
{
    // The optional has to be tested before it is dereferenced for the query below. A text that
    // gives no day ends here with the message, before the database is read.
    const std::optional<QDate> dia = PrimeiroDiaDoMes(CmbdatMov->currentText().trimmed());
    if (!dia) {
        platform::aviso(this, QStringLiteral("Data Inválida!"), platform::Icon::None);
        return;
    }
    reports::Relatorio r = RelatorioAnaliticoCaixa(LinhasFeitasNoDia(core::CONEXAO_GERAL(), *dia), platform::hoje());
    // The export is offered when visualiza returns true; on false the report is dropped without a
    // further question.
    if (r.visualiza(this))
        OfereceExportacaoAnalitico(this, r);
}

// Enter in the month box is consumed whether the text is accepted or not, so neither the combo nor
// the base filter handles the same key again. An accepted month takes the same path as a choice
// from the list. Other events go to the base class.
bool FrmMov::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == CmbdatMov || objeto == CmbdatMov->lineEdit())
        && core::EhEnter(static_cast<QKeyEvent*>(evento))) {
        if (PrimeiroDiaDoMes(CmbdatMov->currentText().trimmed()))
            CmbdatMov_Click();
        else
            platform::aviso(this, QStringLiteral("Data Inválida!"), platform::Icon::None);
        return true;
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

// The question keeps the window alive while it waits, so a second request to close can arrive
// meanwhile. m_saindo makes that one return at once instead of opening another question. It is
// reset at the end, so after a "no" the user can ask to leave again.
void FrmMov::reject()
{
    if (m_saindo)
        return;
    m_saindo = true;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), ATENCAO_MOV))
        FormularioProtegido::reject();
    m_saindo = false;
}

} // namespace finance::receivables
