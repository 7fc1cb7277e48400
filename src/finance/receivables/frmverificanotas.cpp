/*
 * Lists the notes of the marked natures, shows which have receivables and creates receivables for
 * the notes marked. The left grid is filled when the dialog is built, and a double click puts an X
 * in a row. Command1_Click turns those marks into a query and refills the right grid, with
 * m_invertida choosing which part of the result is listed. Command2_Click works from the text of
 * the right grid's rows, hidden columns included, so the columns of ConfiguraGradeNotas and the
 * cells written by Command1_Click must agree. The last grid row is not data, hence loops that stop
 * before Rows() - 1.
 */
#include "frmverificanotas.h"

#include "verificanotas.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>

namespace finance::receivables {

namespace {

using core::nomeado;

const QString ATENCAO_NOTAS = QStringLiteral("Atenção");
// The position follows from the order of the DefineColunaGrid calls in ConfiguraGradeNotas: SELEC
// 0, DESCRIÇÃO 1, VALOR 2, issuer 3, series 4. A column put in before these shifts both constants
// and the cells written by Command1_Click.
constexpr int COLUNA_EMITENTE_NOTA = 3;
constexpr int COLUNA_SERIE_NOTA = 4;

core::Conexao& cxNotas() { return core::CONEXAO_GERAL(); }

// Buttons in a QDialog are auto-default, so Enter pressed in a grid could otherwise click one of
// them. Mouse tracking reports moves with no button held, which the hints depend on.
QPushButton* botaoNotas(const char* nome, const QString& legenda)
{
    auto* b = nomeado(new QPushButton(legenda), nome);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMouseTracking(true);
    return b;
}

} // namespace

// The widgets are created without a parent; adding them to this dialog's layout makes the dialog
// their owner.
frmVerificaNotas::frmVerificaNotas(QWidget* parent)
    : QDialog(parent)
    , gridDescricao(nomeado(new core::Grade, "gridDescricao"))
    , gridNotas(nomeado(new core::Grade, "gridNotas"))
    , lblNotas(nomeado(new QLabel(QStringLiteral("0")), "lblNotas"))
    , lblDivergencia(nomeado(new QLabel(QStringLiteral("0")), "lblDivergencia"))
    , Label1(nomeado(new QLabel(QStringLiteral("Notas                          Faltando")), "Label1"))
    , LBLFUNCAO(nomeado(new QLabel, "LBLFUNCAO"))
    , Command1(botaoNotas("Command1", QStringLiteral("VERIFICAR")))
    , Command2(botaoNotas("Command2", QStringLiteral("GERAR")))
    , Command3(botaoNotas("Command3", QString::fromUtf8("INVERTE EXIBIÇÃO")))
{
    setObjectName(QStringLiteral("frmVerificaNotas"));
    setWindowTitle(QStringLiteral("Verificação de Nota Fiscal Eletronica"));
    setMouseTracking(true);
    auto* g = new QGridLayout(this);
    g->addWidget(gridDescricao, 0, 0, 1, 2);
    g->addWidget(gridNotas, 0, 2, 1, 2);
    g->addWidget(Label1, 1, 0, 1, 2);
    g->addWidget(lblNotas, 2, 0);
    g->addWidget(lblDivergencia, 2, 1);
    g->addWidget(Command1, 1, 2);
    g->addWidget(Command2, 1, 3);
    g->addWidget(Command3, 2, 2);
    g->addWidget(LBLFUNCAO, 3, 0, 1, 4);
    // Mouse moves over a grid arrive at its viewport, not at the grid, so both are watched and
    // dica tests for both. A control added here also needs a branch in dica, or hovering over it
    // blanks the hint.
    for (QWidget* w : {static_cast<QWidget*>(lblNotas), static_cast<QWidget*>(lblDivergencia),
                       static_cast<QWidget*>(gridDescricao), static_cast<QWidget*>(gridNotas),
                       static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command3),
                       gridDescricao->viewport(), gridNotas->viewport()}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    installEventFilter(this);
    gridDescricao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(Command1, &QPushButton::clicked, this, &frmVerificaNotas::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmVerificaNotas::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmVerificaNotas::Command3_Click);
    // The signal counts rows from the first one below the heading, while TextMatrix counts the
    // heading too: with one fixed row, a double click on table row 0 must reach grid row 1.
    connect(gridDescricao, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { alterna(gridDescricao, linha + gridDescricao->FixedRows()); });
    // Marks in this grid exist for GERAR, so none are taken while the notes shown already have
    // receivables.
    connect(gridNotas, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (!m_invertida)
            alterna(gridNotas, linha + gridNotas->FixedRows());
    });
    Form_Load();
}

void frmVerificaNotas::Form_Load()
{
    CarregaNaturezasOperacao();
    ConfiguraGradeNotas();
    zeraContadores();
    m_invertida = false;
    Command2->setEnabled(true);
}

void frmVerificaNotas::ConfiguraGradeNaturezas()
{
    // The definitions name no grid; the closing MontaCabecalhoGrid says which one gets them. Keep
    // the calls for one grid together and in column order.
    core::DefineColunaGrid(QStringLiteral("SELEC"), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QString::fromUtf8("DESCRIÇÃO"), 4600, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridDescricao, QStringLiteral("TAHOMA"), 10);
}

void frmVerificaNotas::ConfiguraGradeNotas()
{
    core::DefineColunaGrid(QStringLiteral("SELEC"), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QString::fromUtf8("DESCRIÇÃO"), 3600, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("VALOR"), 1000, QStringLiteral("E"));
    // The note's issuer and series, kept with the row for "GERAR".
    core::DefineColunaGrid(QString(), 0, QStringLiteral("E"));
    core::DefineColunaGrid(QString(), 0, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridNotas, QStringLiteral("TAHOMA"), 10);
    gridNotas->setColumnHidden(COLUNA_EMITENTE_NOTA, true);
    gridNotas->setColumnHidden(COLUNA_SERIE_NOTA, true);
}

void frmVerificaNotas::CarregaNaturezasOperacao()
{
    ConfiguraGradeNaturezas();
    // The first cell is empty, so natures start unmarked and the user has to mark at least one
    // before VERIFICAR will search.
    for (const QString& n : NaturezasDasNotas(cxNotas()))
        gridDescricao->adicionaCelulas({QString(), n}, gridDescricao->FixedRows());
}

void frmVerificaNotas::zeraContadores()
{
    lblNotas->setText(QStringLiteral("0"));
    lblDivergencia->setText(QStringLiteral("0"));
}

void frmVerificaNotas::alterna(core::Grade* grade, int linha)
{
    if (!grade->LinhaDeDados(linha))
        return;
    grade->setTextMatrix(linha, 0, grade->TextMatrix(linha, 0) == QLatin1String("X") ? QString() : QStringLiteral("X"));
}

void frmVerificaNotas::Command1_Click()
{
    // Rows() counts the heading and the closing row besides the data. With one heading row and no
    // natures it is at most 2, and there is nothing to check.
    if (gridDescricao->Rows() <= gridDescricao->FixedRows() + 1) {
        ConfiguraGradeNotas();
        zeraContadores();
        return;
    }
    // VerificaNotas takes the natures to leave out, not those to keep. With VENDA, TROCA and
    // REMESSA listed and just VENDA marked, it receives TROCA and REMESSA; with all marked, it
    // receives an empty list.
    QStringList excluidas;
    bool algumaMarcada = false;
    for (int l = gridDescricao->FixedRows(); l < gridDescricao->Rows() - 1; ++l) {
        if (gridDescricao->TextMatrix(l, 0) == QLatin1String("X"))
            algumaMarcada = true;
        else
            excluidas << gridDescricao->TextMatrix(l, 1);
    }
    if (!algumaMarcada) {
        platform::aviso(this, QStringLiteral("Nenhuma descrição selecionada"), platform::Icon::Critical, ATENCAO_NOTAS);
        return;
    }
    ConfiguraGradeNotas();
    zeraContadores();
    const QList<NotaVerificada> notas = VerificaNotas(cxNotas(), excluidas);
    if (notas.isEmpty()) {
        platform::aviso(this, QStringLiteral("Nenhuma nota encontrada"), platform::Icon::Critical, ATENCAO_NOTAS);
        ConfiguraGradeNotas();
        zeraContadores();
        return;
    }
    // These point into notas, which is const and lives to the end of the method, so they stay
    // valid while the grid is filled.
    QList<const NotaVerificada*> listadas;
    int faltando = 0;
    for (const NotaVerificada& n : notas) {
        // Equality picks the side to show: notes without receivables normally, notes with them
        // when inverted. Of 5 notes, 2 of them without receivables, the normal view lists 2 and
        // the inverted one 3.
        if (n.temReceber == m_invertida)
            listadas << &n;
        if (!n.temReceber)
            ++faltando;
    }
    // Counts the notes found, not those listed: 5 in both views of that example, while the second
    // counter shows 2, or 0 when inverted.
    lblNotas->setText(QString::number(notas.size()));
    lblDivergencia->setText(m_invertida ? QStringLiteral("0") : QString::number(faltando));
    // The description must begin with the number and " - ", because Command2_Click cuts the number
    // back out of it.
    gridNotas->adicionaLinhas(int(listadas.size()), gridNotas->Rows() - 1, [&](int i, QStringList& c) {
        const NotaVerificada& n = *listadas[i];
        c << QString() << QString::number(n.numero) + QStringLiteral(" - ") + n.natureza
          << core::FormataNumero(core::NuloParaVazio(QVariant(n.total)), 2) << n.emitente
          << QString::number(n.serie);
    });
}

void frmVerificaNotas::Command3_Click()
{
    // Flipped before the call below, since Command1_Click reads m_invertida to choose the rows.
    m_invertida = !m_invertida;
    Command2->setEnabled(!m_invertida);
    Command3->setText(m_invertida ? QString::fromUtf8("DESINVERTE EXIBIÇÃO") : QString::fromUtf8("INVERTE EXIBIÇÃO"));
    Command1_Click();
}

void frmVerificaNotas::Command2_Click()
{
    if (gridNotas->Rows() <= gridNotas->FixedRows() + 1 || m_invertida)
        return;
    bool inseriu = false;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja gerar os registros selecionados ?"), ATENCAO_NOTAS)) {
        // Read once, so a run that passes midnight still gives one date to its notes.
        const QDate hoje = platform::hoje();
        for (int l = gridNotas->FixedRows(); l < gridNotas->Rows() - 1; ++l) {
            if (gridNotas->TextMatrix(l, 0) != QLatin1String("X"))
                continue;
            // Takes the text before the first separator, so "1234 - VENDA - INTERNA" gives "1234"
            // even though the nature contains a separator too.
            const QString numero = gridNotas->TextMatrix(l, 1).section(QStringLiteral(" - "), 0, 0).trimmed();
            const QString emitente = gridNotas->TextMatrix(l, COLUNA_EMITENTE_NOTA);
            const qint64 serie = gridNotas->TextMatrix(l, COLUNA_SERIE_NOTA).toLongLong();
            // Declared inside the loop so that a failed read can't leave the previous note's data
            // here. A failure skips this note and the loop goes on with the next.
            std::optional<NotaParaGerar> nota;
            if (!core::ExecutaGravacao(this, [&] { nota = LeNotaParaGerar(cxNotas(), emitente, serie, numero.toLongLong()); }))
                continue;
            if (!nota) {
                platform::aviso(this, QStringLiteral("Nota %1 não localizada").arg(numero), platform::Icon::Critical,
                                ATENCAO_NOTAS);
                continue;
            }
            if (nota->cfops.isEmpty()) {
                platform::aviso(this, QStringLiteral("Itens da nota %1 não localizados").arg(numero),
                                platform::Icon::Critical, ATENCAO_NOTAS);
                continue;
            }
            // A value here is a CFOP that was not accepted. The user may still have the note
            // written; a No passes over this note alone.
            if (const std::optional<QString> cfop = CfopNaoAceito(nota->cfops)) {
                const QString texto = QStringLiteral("O CFOP da nota '%1' é '%2'. Esse é um CFOP não cadastrado, esse é o "
                                                     "motivo desse registro não ter sido inserido no contas a receber. "
                                                     "Deseja inserir ?")
                                          .arg(numero, *cfop);
                if (!platform::perguntaSimNao(this, texto, ATENCAO_NOTAS))
                    continue;
            }
            qint64 gravadas = 0;
            // The write must both succeed and report stored rows before the closing message about
            // due dates is due.
            if (core::ExecutaGravacao(this, [&] { gravadas = GravaReceberDaNota(cxNotas(), *nota, hoje); })
                && gravadas > 0)
                inseriu = true;
        }
    }
    Command1_Click();
    if (inseriu)
        platform::aviso(this,
                        QStringLiteral("Todos os registros gerados agora tem o vencimento para hoje, porfavor verifique e "
                                       "altere a data de vencimento para a data correta."),
                        platform::Icon::Information, ATENCAO_NOTAS);
}

void frmVerificaNotas::dica(QObject* o)
{
    QString texto;
    if (o == lblNotas)
        texto = QString::fromUtf8("TOTALIZADOR DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO");
    else if (o == lblDivergencia)
        texto = QString::fromUtf8("TOTALIZADOR DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO QUE NÃO ESTÃO NO CONTAS A RECEBER");
    else if (o == gridDescricao || o == gridDescricao->viewport())
        texto = QString::fromUtf8("NATUREZAS DE OPERAÇÃO UTILIZADAS");
    else if (o == Command1)
        texto = QString::fromUtf8("VERIFICACÃO DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO QUE NÃO ESTÃO NO CONTAS A RECEBER");
    else if (o == gridNotas || o == gridNotas->viewport())
        texto = m_invertida
            ? QString::fromUtf8("EXIBIÇÃO DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO INSERIDAS NO CONTAS A RECEBER")
            : QString::fromUtf8("EXIBIÇÃO DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO NÃO INSERIDAS NO CONTAS A RECEBER");
    else if (o == Command3)
        texto = m_invertida
            ? QString::fromUtf8("INVERTE A EXIBIÇÃO DE INSERIDAS NO CONTAS A RECEBER PARA AS NÃO INSERIDAS NO CONTAS A RECEBER")
            : QString::fromUtf8("INVERTE A EXIBIÇÃO DE NÃO INSERIDAS NO CONTAS A RECEBER PARA AS INSERIDAS NO CONTAS A RECEBER");
    LBLFUNCAO->setText(texto);
}

bool frmVerificaNotas::eventFilter(QObject* objeto, QEvent* evento)
{
    // A move that a control ignores travels up to the dialog, so an event arriving here may still
    // belong to a child. Without the childAt test, the hint dica has just set could be cleared at
    // once.
    if (objeto == this) {
        // Over the form itself, not over one of its controls.
        if ((evento->type() == QEvent::Enter && !childAt(static_cast<QEnterEvent*>(evento)->position().toPoint()))
            || (evento->type() == QEvent::MouseMove
                && !childAt(static_cast<QMouseEvent*>(evento)->position().toPoint())))
            LBLFUNCAO->clear();
    } else if (evento->type() == QEvent::MouseMove || evento->type() == QEvent::Enter) {
        dica(objeto);
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmVerificaNotas::keyPressEvent(QKeyEvent* evento)
{
    // QDialog closes on Escape by itself, so the key is not handed on: after a No the dialog stays
    // open.
    if (evento->key() == Qt::Key_Escape) {
        if (platform::perguntaSimNao(this, QStringLiteral("DESEJA REALMENTE SAIR ?"), QStringLiteral("ATENÇÃO")))
            reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace finance::receivables
