/*
 * Lists quotes and orders from ORCAMENTO in a grid, chosen either by status or by a range of
 * dates. The two ways are separate queries: a click on a radio button runs MontaLista, leaving the
 * final date field runs FiltraPorData, and the later one replaces what the grid shows. Both hand
 * their rows to mostra, which rebuilds the grid from its header down. A double click on a row
 * opens the quote form and loads that number once the form is shown.
 */
#include "frmconsultaorcamento.h"

#include "aomostrar.h"
#include "frmorcamento.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sales {
namespace {

using core::nomeado;

const QString SEM_REGISTROS = QStringLiteral("NÃO FORAM ENCONTRADOS REGISTROS PARA A CONSULTA");
// mostra reads these columns by position, so a change of order here must be matched there. Each
// query appends its own WHERE to this text.
const QString COLUNAS_LISTA = QStringLiteral("SELECT ORC_COD, ORC_CLI, ORC_DATA, ORC_TOTAL, ORC_STATUS FROM ORCAMENTO");

} // namespace

FrmConsultaOrcamento::FrmConsultaOrcamento(QWidget* parent)
    : FormularioProtegido(parent)
    , fraCliente(nomeado(new QGroupBox(QStringLiteral("Consulta")), "fraCliente"))
    , CHKORCAMENTOS(nomeado(new QRadioButton(QStringLiteral("ORÇAMENTOS")), "CHKORCAMENTOS"))
    , CHKPEDIDOS(nomeado(new QRadioButton(QStringLiteral("PEDIDOS")), "CHKPEDIDOS"))
    , CHKCANCELADOS(nomeado(new QRadioButton(QStringLiteral("CANCELADOS")), "CHKCANCELADOS"))
    , CHKTODOS(nomeado(new QRadioButton(QStringLiteral("TODOS")), "CHKTODOS"))
    , CMBCIDADES(nomeado(new QComboBox, "CMBCIDADES"))
    , fraData(nomeado(new QGroupBox(QStringLiteral("Data")), "fraData"))
    , MSKDATAINICIO(nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "MSKDATAINICIO"))
    , MSKDATAFINAL(nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "MSKDATAFINAL"))
    , grid(nomeado(new core::Grade, "grid"))
    , FRAMEACOES(nomeado(new QGroupBox(QStringLiteral("AÇÕES")), "FRAMEACOES"))
    , BTNSAIR(nomeado(new QPushButton(QStringLiteral("Sair")), "BTNSAIR"))
{
    setObjectName(QStringLiteral("FrmConsultaOrcamento"));
    setWindowTitle(QStringLiteral("Consulta de Orçamentos"));
    // The widgets were created without a parent; the layouts give them one, and with it their
    // owner.
    auto* opcoes = new QHBoxLayout(fraCliente);
    for (QRadioButton* o : {CHKORCAMENTOS, CHKPEDIDOS, CHKCANCELADOS, CHKTODOS})
        opcoes->addWidget(o);
    auto* datas = new QHBoxLayout(fraData);
    datas->addWidget(MSKDATAINICIO);
    datas->addWidget(new QLabel(QStringLiteral("À")));
    datas->addWidget(MSKDATAFINAL);
    auto* acoes = new QHBoxLayout(FRAMEACOES);
    // Without this, Enter in a date field could press Sair, since a dialog triggers its
    // auto-default buttons on that key.
    BTNSAIR->setAutoDefault(false);
    acoes->addWidget(BTNSAIR);
    auto* topo = new QHBoxLayout;
    topo->addWidget(fraCliente);
    auto* cidade = new QVBoxLayout;
    cidade->addWidget(new QLabel(QStringLiteral("Cidade")));
    cidade->addWidget(CMBCIDADES);
    topo->addLayout(cidade);
    topo->addWidget(fraData);
    topo->addWidget(FRAMEACOES);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(grid, 1);
    raiz->addWidget(new QLabel(QStringLiteral("Para detalhes de um registro dê um duplo click sobre o mesmo")));
    resize(1150, 600);
    for (QWidget* c : std::initializer_list<QWidget*> {MSKDATAINICIO, MSKDATAFINAL})
        core::ComportamentoCampo::aplica(c);
    setTabOrder(MSKDATAINICIO, MSKDATAFINAL);
    // Two events are caught in eventFilter: the focus leaving the final date, and double clicks,
    // which reach the grid's viewport rather than the grid.
    MSKDATAFINAL->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    // clicked comes from the operator and not from setChecked, which is why carrega calls
    // MontaLista itself.
    for (QRadioButton* o : {CHKORCAMENTOS, CHKPEDIDOS, CHKCANCELADOS, CHKTODOS})
        connect(o, &QRadioButton::clicked, this, &FrmConsultaOrcamento::MontaLista);
    connect(BTNSAIR, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmConsultaOrcamento::carrega()
{
    // Must come before MontaLista, which reads the buttons to build its condition; the form
    // therefore starts on the orders, status 'P'.
    CHKPEDIDOS->setChecked(true);
    Config_Grade();
    MontaLista();
    CMBCIDADES->clear();
    for (core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES ORDER BY CID_NOM"));
         !r.eof(); r.proximo())
        CMBCIDADES->addItem(r.texto(0));
}

void FrmConsultaOrcamento::Config_Grade()
{
    const struct {
        const char16_t* titulo;
        int largura;
    } colunas[] = {{u"NÚMERO", 920},           {u"CLIENTE", 3900},     {u"DATA DE ABERTURA", 2000},
                   {u"TOTAL CLIENTE", 2000},   {u"TOTAL TOVIN", 1800}, {u"STATUS", 1000}};
    for (const auto& c : colunas)
        core::DefineColunaGrid(QString::fromUtf16(c.titulo), c.largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grid, QStringLiteral("Arial"), 8);
    // Leaves just the header, row 0, so data rows start at 1.
    grid->setRows(1);
}

// Consumes the row set from its current position to the end. Earlier rows are dropped by
// Config_Grade, so an empty set leaves the header alone.
void FrmConsultaOrcamento::mostra(core::Registros& r)
{
    Config_Grade();
    grid->setRedraw(false);
    for (; !r.eof(); r.proximo()) {
        // The one ORC_TOTAL fills both total columns, so five query columns become six cells.
        const QString total = core::FormataNumero(r.texto(3), 2);
        grid->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2), total, total, r.texto(4)}, 1);
    }
    grid->setRedraw(true);
}

void FrmConsultaOrcamento::MontaLista()
{
    // Stays empty for CHKTODOS, which lists every status.
    QString condicao;
    if (CHKORCAMENTOS->isChecked())
        condicao = QStringLiteral(" WHERE ORC_STATUS = 'O'");
    else if (CHKPEDIDOS->isChecked())
        condicao = QStringLiteral(" WHERE ORC_STATUS = 'P'");
    else if (CHKCANCELADOS->isChecked())
        condicao = QStringLiteral(" WHERE ORC_STATUS = 'C'");
    core::Registros r = core::CONEXAO_GERAL().consulta(COLUNAS_LISTA + condicao);
    // The warning does not end the method: mostra still runs and clears the grid, so no rows of
    // the previous choice remain under the new one.
    if (r.vazio())
        platform::aviso(this, SEM_REGISTROS, platform::Icon::None);
    mostra(r);
}

void FrmConsultaOrcamento::FiltraPorData()
{
    const QDate inicio = QDate::fromString(MSKDATAINICIO->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate fim = QDate::fromString(MSKDATAFINAL->text(), QStringLiteral("dd/MM/yyyy"));
    // Passing through both fields without typing is no error and keeps the list. With only one
    // filled, the other fails to parse and the warning below appears.
    if (MSKDATAINICIO->ClipText().trimmed().isEmpty() && MSKDATAFINAL->ClipText().trimmed().isEmpty())
        return;
    if (!inicio.isValid() || !fim.isValid()) {
        platform::aviso(this, QStringLiteral("DATA DIGITADA É INVÁLIDA, VERIFIQUE"), platform::Icon::None);
        return;
    }
    // BETWEEN includes both ends, and the dates go as ISO text: 05/03/2024 is sent as 2024-03-05.
    // The status buttons play no part here. An inverted range finds nothing, and the current list
    // then stays in place.
    core::Registros r = core::CONEXAO_GERAL().consulta(COLUNAS_LISTA + QStringLiteral(" WHERE ORC_DATA BETWEEN ? AND ?"),
                                                       {inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate)});
    if (r.vazio()) {
        platform::aviso(this, SEM_REGISTROS, platform::Icon::None);
        return;
    }
    mostra(r);
}

void FrmConsultaOrcamento::grid_DblClick()
{
    const int linha = grid->Row();
    // Row 0 is the header, so a grid with one row has nothing to open.
    if (grid->Rows() <= 1 || linha < 1 || linha >= grid->Rows())
        return;
    const QString numero = grid->TextMatrix(linha, 0);
    if (numero.isEmpty())
        return;
    core::abreFormularioProtegidoCom(QStringLiteral("frmOrcamento"), QStringLiteral("Orçamento Tovinex"), this,
                                     [numero](QDialog* form) {
                                         // The number is captured by value because the action runs
                                         // later, when the form is first shown, after this
                                         // method's locals may be gone.
                                         if (auto* f = qobject_cast<frmOrcamento*>(form))
                                             AoMostrar::instala(f, [f, numero] { f->abreOrcamento(numero); });
                                     });
}

bool FrmConsultaOrcamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == grid->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const int linha = grid->LinhaDoClique(evento);
        // A negative result keeps the current row, and that row is the one opened.
        if (linha >= 0)
            grid->setRow(linha);
        grid_DblClick();
        return true;
    }
    if (objeto == MSKDATAFINAL && evento->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching to another window or opening a popup also takes the focus, but the operator
        // has not finished with the field, so no query runs.
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason)
            FiltraPorData();
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

} // namespace sales
