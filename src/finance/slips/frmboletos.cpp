/*
 * Lists the slips of firm 1 or 2 in a grid, lets the user mark them, and mails the marked ones one
 * per timer tick. A double click stores the mark in the slip table, and cmdGerarPdf_Click counts
 * this computer's marks and starts the timer. Each tick runs GeraPdfBoletos, with
 * GeraLinhaDigitavelEnvio as its callback, and then EnviaBoletosEmail, which picks up a slip by
 * its stored mark. The steps therefore hand work to each other through the selecao and
 * selecao_terminal columns, not through the grid. Once as many ticks have run as slips were
 * counted, the timer stops and the grid is searched again.
 */
#include "frmboletos.h"

#include "boletos.h"
#include "modboletos.h"
#include "modemail.h"
#include "pdfboletos.h"
#include "telasboletos.h"

#include "core/arquivos.h"
#include "core/buscas.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "platform/http.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace finance::slips {
namespace {

using core::nomeado;

// Shared by the search that finds nothing and by the send run started with nothing marked.
const QString SEM_BOLETOS_ENVIO =
    QStringLiteral("Não há boletos emitidos para esse filtro, verifique as Datas, tem que ser Data Vencimento! ");

// "Cliente": the code before the first "-" in 8 digits, " - ", the name.
QString clienteEnvio(const QString& sacado)
{
    // Only the first hyphen splits, so "12-ACME-SUL" gives "00000012 - ACME-SUL". Without a hyphen
    // the whole text counts as the code and the name stays empty. A code longer than 8 characters
    // is kept whole, since rightJustified does not cut.
    const qsizetype traco = sacado.indexOf(u'-');
    const QString codigo = (traco < 0 ? sacado : sacado.left(traco)).trimmed();
    const QString nome = traco < 0 ? QString() : sacado.mid(traco + 1).trimmed();
    return codigo.rightJustified(8, u'0') + QStringLiteral(" - ") + nome;
}

// The payer's name: the text of sacado after its first "-", trimmed.
QString nomeSacadoEnvio(const QString& sacado)
{
    // Without a hyphen the result is empty, and the greeting in EnviaBoletosEmail then carries no
    // name.
    const qsizetype traco = sacado.indexOf(u'-');
    return traco < 0 ? QString() : sacado.mid(traco + 1).trimmed();
}

} // namespace

// Builds the widgets without a parent and hands them over through the layouts, so each must be
// added to one or nothing owns it. Only the timer gets its parent directly. No data is read here;
// carrega does that.
FrmBoletos::FrmBoletos(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCodCliente(nomeado(new QLineEdit, "txtCodCliente"))
    , m_lblClienteNome(nomeado(new QLabel, "lblClienteNome"))
    , m_mskDataInicio(nomeado(new core::MascaraEdit, "mskDataInicio"))
    , m_mskDataFinal(nomeado(new core::MascaraEdit, "mskDataFinal"))
    , m_cmdCalend1(nomeado(new QPushButton(QStringLiteral("...")), "cmdCalend1"))
    , m_cmbcalend2(nomeado(new QPushButton(QStringLiteral("...")), "cmbcalend2"))
    , m_optEnviados(nomeado(new QRadioButton(QStringLiteral("Enviados")), "optEnviados"))
    , m_optNaoEnviados(nomeado(new QRadioButton(QStringLiteral("Não Enviados")), "optNaoEnviados"))
    , m_optTodos(nomeado(new QRadioButton(QStringLiteral("Todos")), "optTodos"))
    , m_cmdAtualizar(nomeado(new QPushButton(QStringLiteral("Atualizar")), "cmdAtualizar"))
    , m_cmdGerarPdf(nomeado(new QPushButton(QStringLiteral("Gerar PDF")), "cmdGerarPdf"))
    , m_gridBoletos(nomeado(new core::Grade, "gridBoletos"))
    , m_progressBar1(nomeado(new QProgressBar, "ProgressBar1"))
    , m_lblPB(nomeado(new QLabel, "lblPB"))
    , m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmBoletos"));
    setWindowTitle(QStringLiteral("Envio de Boletos por E-mail"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    // Set before the signals are connected. The three buttons exclude each other because they
    // share the "estado" group box as parent, so moving one elsewhere would let two be checked at
    // once.
    m_optTodos->setChecked(true);

    auto* empresa = new QGroupBox;
    auto* fe = new QFormLayout(empresa);
    fe->addRow(QStringLiteral("Codigo"), m_txtCodCliente);
    fe->addRow(QStringLiteral("Nome da Empresa"), m_lblClienteNome);

    auto* periodo = new QGroupBox;
    auto* gp = new QGridLayout(periodo);
    gp->addWidget(new QLabel(QStringLiteral("Data Inicial:")), 0, 0);
    gp->addWidget(m_mskDataInicio, 0, 1);
    gp->addWidget(m_cmdCalend1, 0, 2);
    gp->addWidget(new QLabel(QStringLiteral("Data Final:")), 1, 0);
    gp->addWidget(m_mskDataFinal, 1, 1);
    gp->addWidget(m_cmbcalend2, 1, 2);

    auto* estado = new QGroupBox;
    auto* ge = new QVBoxLayout(estado);
    ge->addWidget(m_optEnviados);
    ge->addWidget(m_optNaoEnviados);
    ge->addWidget(m_optTodos);

    auto* topo = new QHBoxLayout;
    topo->addWidget(empresa);
    topo->addWidget(periodo);
    topo->addWidget(estado);
    auto* botoes = new QVBoxLayout;
    // In a dialog an auto-default button can be clicked by Enter. It is switched off here because
    // Enter in the boxes has its own meaning in eventFilter.
    for (QPushButton* b : {m_cmdAtualizar, m_cmdGerarPdf}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    m_cmdCalend1->setAutoDefault(false);
    m_cmbcalend2->setAutoDefault(false);
    topo->addLayout(botoes);

    auto* progresso = new QHBoxLayout;
    progresso->addWidget(m_progressBar1);
    progresso->addWidget(m_lblPB);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(m_gridBoletos);
    raiz->addLayout(progresso);

    setTabOrder(m_txtCodCliente, m_mskDataInicio);
    setTabOrder(m_mskDataInicio, m_mskDataFinal);
    setTabOrder(m_mskDataFinal, m_cmdAtualizar);
    m_txtCodCliente->setMaxLength(5);

    protege(m_cmdGerarPdf, QStringLiteral("CAPTION"));

    for (QWidget* w : std::initializer_list<QWidget*> {m_txtCodCliente, m_mskDataInicio, m_mskDataFinal})
        w->installEventFilter(this);
    // A scroll area receives its mouse events on the viewport, so the filter for double clicks has
    // to sit there and not on the grid itself.
    m_gridBoletos->viewport()->installEventFilter(this);

    connect(m_timer1, &QTimer::timeout, this, &FrmBoletos::Timer1_Timer);
    connect(m_cmdAtualizar, &QPushButton::clicked, this, &FrmBoletos::PesquisaBoletosEnvio);
    connect(m_cmdGerarPdf, &QPushButton::clicked, this, &FrmBoletos::cmdGerarPdf_Click);
    // clicked is emitted by the user's action and not by setChecked, and once per choice. toggled
    // would fire for both the button left and the button chosen, searching twice.
    for (QRadioButton* b : {m_optEnviados, m_optNaoEnviados, m_optTodos})
        connect(b, &QRadioButton::clicked, this, &FrmBoletos::PesquisaBoletosEnvio);
    connect(m_cmdCalend1, &QPushButton::clicked, this,
            [this] { m_mskDataInicio->setText(core::EscolheData(m_mskDataInicio->text())); });
    connect(m_cmbcalend2, &QPushButton::clicked, this,
            [this] { m_mskDataFinal->setText(core::EscolheData(m_mskDataFinal->text())); });
}

QString FrmBoletos::codigoEmpresa() const { return m_txtCodCliente->text().trimmed(); }

// The table follows the firm code in the box at the moment of the call; nothing caches it.
QString FrmBoletos::tabela() const { return TabelaBoletos(codigoEmpresa()); }

bool FrmBoletos::rodando() const { return m_timer1->isActive(); }

// Sets the form's starting state. The firm code has to be filled in before MontaGridEnvio, whose
// headings depend on it, and both dates before PesquisaBoletosEnvio, which filters by them. An
// empty m_servidor is not handled here but in showEvent.
void FrmBoletos::carrega()
{
    m_servidor = core::ExecutaConsultaValor(QStringLiteral("SELECT CONF_IP_SERVIDOR_BOLETO FROM CONFIGURA"));
    m_txtCodCliente->setText(QStringLiteral("1"));
    m_usaCupom = false;
    core::ReiniciaMascara(m_mskDataInicio, QStringLiteral("##/##/####"));
    core::ReiniciaMascara(m_mskDataFinal, QStringLiteral("##/##/####"));
    CriaPastaBoletos(PastaPdfBoletos);
    MontaGridEnvio();
    // Both ends of the period start on the 20th of the current month: in May 2024 each box gets
    // "20/05/2024", so the first search covers that single due date.
    const QString dia20 = QStringLiteral("20/") + platform::hoje().toString(QStringLiteral("MM/yyyy"));
    m_mskDataInicio->setText(dia20);
    m_mskDataFinal->setText(dia20);
    PesquisaBoletosEnvio();
    CriaPastaBoletos(PastaBoletosEnviados);
    // The settings row with the lowest id decides. With no row, or any value but "S", the flag
    // stays false. Timer1_Timer passes it on to GeraPdfBoletos.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT boleto_banco, boleto_usacupom FROM CONFIGURA_BOLETO ORDER BY id LIMIT 1"));
    m_usaCupom = !r.vazio() && r.texto(1).trimmed() == u"S";
}

void FrmBoletos::showEvent(QShowEvent* ev)
{
    FormularioProtegido::showEvent(ev);
    if (carregado() && m_servidor.trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("IP DO SERVIDOR DE BOLETOS NÃO CONFIGURADO, VERIFIQUE."),
                        platform::Icon::Critical, QStringLiteral("ATENÇÃO"));
        // Queued, so the form closes from the event loop after this show event has finished, not
        // in the middle of being shown.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    }
}

// Stops the timer first, so no tick can start while the form closes, then clears the selection.
// m_fechando and the false argument each keep LimpaSelecaoEnvio from searching again for a grid
// that is going away.
void FrmBoletos::done(int r)
{
    m_timer1->stop();
    if (!codigoEmpresa().isEmpty() && carregado()) {
        m_fechando = true;
        LimpaSelecaoEnvio(false);
    }
    FormularioProtegido::done(r);
}

// Defines the twelve columns in the order in which PesquisaBoletosEnvio lists its cells; a column
// added, removed or moved here needs the same change there. Columns of width 0 still hold a
// position, so the cells after them keep their index. The "Num Doc." title is also looked up by
// its text in gridBoletos_DblClick.
void FrmBoletos::MontaGridEnvio()
{
    const bool empresa = !codigoEmpresa().isEmpty();
    const QString e = QStringLiteral("E");
    core::DefineColunaGrid(QStringLiteral("Sel."), 400, e);
    core::DefineColunaGrid(QStringLiteral("Cliente"), 5800, e);
    core::DefineColunaGrid(QStringLiteral("Num Doc."), 1000, e);
    core::DefineColunaGrid(QStringLiteral("Dt. Venc."), 1205, e);
    core::DefineColunaGrid(empresa ? QStringLiteral("Dt. Emissão.") : QStringLiteral("Data. Emissão."),
                           empresa ? 2075 : 1365, e);
    core::DefineColunaGrid(empresa ? QStringLiteral("Nº Cupom/Nota") : QStringLiteral("Cupom/Nota - Duplic."), 0, e);
    core::DefineColunaGrid(QStringLiteral("Valor."), 1065, e);
    core::DefineColunaGrid(QStringLiteral("Remessa"), 0, e);
    core::DefineColunaGrid(QStringLiteral("Dt. Rem"), 0, e);
    core::DefineColunaGrid(QStringLiteral("Instruções"), 0, e);
    core::DefineColunaGrid(QStringLiteral("Impresso"), 900, e);
    core::DefineColunaGrid(QStringLiteral("Email"), 800, e);
    core::MontaCabecalhoGrid(m_gridBoletos, QStringLiteral("arial"), 9);
}

// Reloads the grid from the firm, period, customer and sent-state filters. An empty firm box falls
// back to firm 1. A code that is no integer leaves the name empty and ends in the same notice as
// an unknown firm.
void FrmBoletos::PesquisaBoletosEnvio()
{
    if (codigoEmpresa().isEmpty())
        m_txtCodCliente->setText(QStringLiteral("1"));
    const QString empresa = codigoEmpresa();
    const auto numero = core::InteiroDigitado(empresa);
    const QString nome =
        numero ? core::ExecutaConsultaValor(QStringLiteral("SELECT EMP_NOM FROM EMPRESAS WHERE EMP_COD = ?"), {*numero})
               : QString();
    m_lblClienteNome->setText(nome);
    if (nome.isEmpty()) {
        platform::aviso(this, QStringLiteral("Não há Empresa cadastrada com esse código !"),
                        platform::Icon::Information);
        return;
    }
    // Another registered firm gets its name shown, but the search goes no further and the grid
    // keeps what it had.
    if (empresa != u"1" && empresa != u"2")
        return;
    QString sql = QStringLiteral("SELECT %1 AS marca, b.sacado, b.id_pedido, b.data_vencimento, c.CLIEMAIL, b.valor, "
                                 "b.remessa, b.instrucoes2, b.confirmado, b.data_envio FROM %2 b, CLIENTES c "
                                 "WHERE c.CLICOD = b.id_sacado")
                      .arg(ExpressaoMarcaDoTerminal(), tabela());
    // Values must follow the order of the question marks in the SQL. The mark's expression stands
    // in the SELECT list, ahead of every filter, so the computer name comes first and each filter
    // appends its own values with its text.
    QVariantList valores {core::NomeComputador()};
    const auto inicio = core::LeData(m_mskDataInicio->text());
    const auto fim = core::LeData(m_mskDataFinal->text());
    // The period applies only when both dates can be read; with one missing, slips of every due
    // date are listed. The times make the last day count in full: 20/05/2024 in both boxes
    // searches from 2024-05-20 00:00:00 to 2024-05-20 23:59:59.
    if (inicio && fim) {
        sql += QStringLiteral(" AND b.data_vencimento BETWEEN ? AND ?");
        valores << inicio->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                << fim->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    // The customer chosen with F3 filters one search only. It is cleared once used, so the next
    // search, by "Atualizar" for instance, lists all customers again.
    if (!m_clienteF3.isEmpty()) {
        sql += QStringLiteral(" AND b.id_sacado = ?");
        valores << m_clienteF3;
        m_clienteF3.clear();
    }
    if (m_optEnviados->isChecked())
        sql += QStringLiteral(" AND b.boleto_enviado = 'S' AND b.data_envio <> ''");
    else if (m_optNaoEnviados->isChecked())
        sql += QStringLiteral(" AND (b.boleto_enviado IS NULL OR b.boleto_enviado = 'N' OR b.boleto_enviado = '')");
    // Digits and hyphens are removed before sorting, so the order goes by name and not by the code
    // in front: "12-ACME" sorts as "ACME". A null sacado sorts as empty text.
    sql += QStringLiteral(" ORDER BY TRIM(REGEXP_REPLACE(IFNULL(b.sacado, ''), '[0-9-]', '')) DESC");
    core::Registros r = core::CONEXAO_GERAL().consulta(sql, valores);
    MontaGridEnvio();
    if (r.vazio()) {
        if (isVisible())
            platform::aviso(this, SEM_BOLETOS_ENVIO, platform::Icon::Information);
        return;
    }
    for (; !r.eof(); r.proximo()) {
        const QString confirmado = r.texto(8);
        // The cells match the columns of MontaGridEnvio one for one, with an empty string for
        // those not filled. For "Impresso", "C" shows as "S", an empty value stays blank and
        // anything else shows as "N".
        m_gridBoletos->adicionaCelulas(
            {r.texto(0), clienteEnvio(r.texto(1)), r.texto(2), DataDaGradeBoletos(r.campo(3)), r.texto(4), QString(),
             QStringLiteral("R$ ") + core::ValorParaSqlCasas(r.campo(5), 2), r.texto(6), r.texto(7), QString(),
             confirmado.isEmpty() ? QString() : confirmado == u"C" ? QStringLiteral("S") : QStringLiteral("N"),
             // (a date column without a date holds the zero date)
             r.campo(9).toDate().isValid() ? QStringLiteral("S") : QStringLiteral("N")},
            m_gridBoletos->Rows() - 1);
    }
}

// Clears the stored marks first and searches afterwards, so the reloaded grid shows the cleared
// state. Callers pass false when they want no reload.
void FrmBoletos::LimpaSelecaoEnvio(bool pesquisa)
{
    const QString empresa = codigoEmpresa();
    if (empresa != u"1" && empresa != u"2")
        return;
    LimpaSelecaoBoletos(tabela());
    if (pesquisa && !m_fechando)
        PesquisaBoletosEnvio();
}

void FrmBoletos::gridBoletos_DblClick()
{
    const int linha = m_gridBoletos->Row();
    if (!m_gridBoletos->LinhaDeDados(linha))
        return;
    const QString empresa = codigoEmpresa();
    if (empresa != u"1" && empresa != u"2")
        return;
    const QString marca = m_gridBoletos->TextMatrix(linha, 0).trimmed();
    // The slip is found by the text under the "Num Doc." heading, which holds id_pedido. A cell
    // without an integer there leaves the mark as it is.
    const auto idPedido = core::InteiroDigitado(core::CelulaPorTitulo(m_gridBoletos, linha, QStringLiteral("Num Doc.")));
    if (!idPedido)
        return;
    // Only an empty mark and "X" toggle; a row showing any other mark is left alone. The table is
    // written before the cell, because the send run reads the table.
    if (marca.isEmpty()) {
        MarcaBoleto(tabela(), *idPedido, true);
        m_gridBoletos->setTextMatrix(linha, 0, QStringLiteral("X"));
    } else if (marca == u"X") {
        MarcaBoleto(tabela(), *idPedido, false);
        m_gridBoletos->setTextMatrix(linha, 0, QString());
    }
}

// Starts the send run without mailing anything itself: the first slip is handled at the first
// tick, one second later. Only marks made by this computer count, so each workstation sends its
// own selection.
void FrmBoletos::cmdGerarPdf_Click()
{
    const QString empresa = codigoEmpresa();
    if (empresa != u"1" && empresa != u"2")
        return;
    const qlonglong marcados =
        core::CONEXAO_GERAL()
            .consulta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BINARY selecao = 'X' AND selecao_terminal = ?")
                          .arg(tabela()),
                      {core::NomeComputador()})
            .campo(0)
            .toLongLong();
    if (marcados == 0) {
        LimpaSelecaoEnvio();
        platform::aviso(this, SEM_BOLETOS_ENVIO, platform::Icon::Information);
        return;
    }
    // The number of marked slips becomes the number of ticks. With 3 marked, the bar runs from 0
    // to 3 and Timer1_Timer stops the run after its third tick.
    m_contador = 0;
    m_progressBar1->setMinimum(0);
    m_progressBar1->setMaximum(int(marcados));
    m_progressBar1->setValue(0);
    m_lblPB->setText(QStringLiteral("0 %"));
    m_timer1->start();
}

// Runs one round: the PDF step first, since EnviaBoletosEmail looks for the files and the "B" mark
// of a slip. The tick counts whether or not a slip was mailed, so a slip that fails uses up its
// turn and the run still ends.
void FrmBoletos::Timer1_Timer()
{
    const QString empresa = codigoEmpresa();
    GeraPdfBoletos(empresa, m_usaCupom, [this] { return GeraLinhaDigitavelEnvio(); }, this);
    EnviaBoletosEmail();
    ++m_contador;
    m_progressBar1->setMinimum(0);
    m_progressBar1->setValue(std::min(m_contador, m_progressBar1->maximum()));
    m_lblPB->setText(QString::number(m_contador) + QStringLiteral(" %"));
    // The search after the last tick brings the marks and the "Email" column up to date with what
    // the run stored.
    if (m_contador >= m_progressBar1->maximum()) {
        m_timer1->stop();
        PesquisaBoletosEnvio();
    }
}

// Asks the slip server to generate the payment line and bar code, then looks for them in the slip
// table. The result tells GeraPdfBoletos, which receives this method as a callback, how the step
// went; each false comes after a notice to the user.
bool FrmBoletos::GeraLinhaDigitavelEnvio()
{
    const QString empresa = codigoEmpresa();
    if (empresa != u"1" && empresa != u"2") {
        platform::aviso(this, QStringLiteral("Servidor Inválido, verifique as configurações do boleto !"),
                        platform::Icon::Information);
        return false;
    }
    // Each firm has its own script on the server: firm 1 uses geralinha.php and firm 2
    // geralinha2.php.
    EnviaRequisicaoPost(platform::JuntaUrl(m_servidor, empresa == u"1" ? QStringLiteral("geralinha.php")
                                                                         : QStringLiteral("geralinha2.php")));
    // BINARY makes the comparison case-sensitive. It keeps "b", which belongs to this step, apart
    // from "B", which EnviaBoletosEmail takes. Only the first row, by order number and then id, is
    // checked below.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT linha, codbarra FROM %1 WHERE BINARY selecao IN ('X', 'b') AND selecao_terminal = ? "
                       "ORDER BY id_pedido, id")
            .arg(tabela()),
        {core::NomeComputador()});
    platform::aguarda(1000);
    // With no slip marked there is nothing to check, and that counts as success.
    if (r.vazio())
        return true;
    if (r.texto(0).isEmpty()) {
        platform::aviso(this, QStringLiteral("Erro ao gerar linha digitável, entre em contato com o desenvolvedor! "),
                        platform::Icon::Information);
        return false;
    }
    if (r.texto(1).isEmpty()) {
        platform::aviso(this,
                        QStringLiteral("Erro ao gerar código de barras, entre em contato com o desenvolvedor! "),
                        platform::Icon::Information);
        return false;
    }
    return true;
}

// Mails at most one slip per call: the first one marked "B" by this computer, by order number and
// then id. A successful sending removes the mark, which is what lets the next call reach the
// following slip.
void FrmBoletos::EnviaBoletosEmail()
{
    CriaPastaBoletos(PastaPdfBoletos);
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT id, id_sacado, id_pedido, sacado FROM %1 WHERE BINARY selecao = 'B' "
                       "AND selecao_terminal = ? ORDER BY id_pedido, id LIMIT 1")
            .arg(tabela()),
        {core::NomeComputador()});
    if (r.vazio())
        return;
    const QString id = r.texto(0);
    const QString idPedido = r.texto(2);
    const QString sacado = r.texto(3);
    QString email =
        core::ExecutaConsultaValor(QStringLiteral("SELECT CLIEMAIL FROM CLIENTES WHERE CLICOD = ?"), {r.campo(1)});
    // An address goes on when it contains ".com" or "@" and EnderecoEnviavel also accepts it. An
    // empty one has neither, so it ends here with the notice, and the selection is cleared.
    if ((!email.contains(QStringLiteral(".com")) && !email.contains(u'@')) || !EnderecoEnviavel(email)) {
        platform::aviso(this, QStringLiteral("Email do cliente: ") + sacado + QStringLiteral(" inválido, verifique!"),
                        platform::Icon::Critical);
        LimpaSelecaoEnvio();
        return;
    }
    // An address that passed the check but begins with a digit is treated as missing. This is the
    // one way into the branch below, because empty addresses were already turned away.
    if (!email.isEmpty() && email.at(0).isDigit())
        email.clear();
    const QString copia = core::LeConfigura(QStringLiteral("CONF_BOLETO_EMAIL_COPIA"));
    if (email.isEmpty()) {
        // The correction notice goes to the slip mailbox alone; the slip
        // stays "B" (no address to mail it to).
        bool avisado = false;
        EnviaEmailPadrao(sacado, copia, QStringLiteral("CORRIGIR E-MAIL DO CLIENTE ") + sacado,
                         QStringLiteral("BOLETO NÃO FOI ENVIADO PARA E-MAIL CORRIGIR O CADASTRO"), avisado, QString(),
                         this);
        return;
    }
    // The files are looked up by the slip's id, not its order number. When there are none, the
    // method returns before any change to the row, so its mark remains.
    const QStringList arquivos = PdfsDoBoleto(id);
    if (arquivos.isEmpty()) {
        platform::aviso(this, QStringLiteral("Não há mais boletos a serem enviados !"), platform::Icon::Information);
        return;
    }
    // The copy to the slip mailbox is the message's first recipient.
    AdicionaDestinatarioEmail(copia);
    // Recipient and attachments are gathered before EnviaEmailPadrao, the call that sends the
    // message, so both steps must stay ahead of it.
    AnexaPdfsDoBoleto(arquivos);
    const QString empresa = core::LeConfigura(QStringLiteral("CONF_BOLETO_EMAIL_EMPRESA"));
    const QString crlf = QStringLiteral("\r\n");
    const QString corpo = QStringLiteral("Ola, ") + nomeSacadoEnvio(sacado) + crlf
                        + QStringLiteral(", Segue em anexo o boleto referente a mensalidade do sistema.") + crlf + crlf
                        + QStringLiteral("Att. ") + empresa + crlf
                        + core::LeConfigura(QStringLiteral("CONF_BOLETO_EMAIL_TELEFONES"));
    const QString assunto =
        QStringLiteral("Boletos Enviados - Empresa: ") + empresa + QStringLiteral(" (") + idPedido + QStringLiteral(")");
    bool enviado = false;
    EnviaEmailPadrao(sacado, email, assunto, corpo, enviado, QString(), this);
    // Without a confirmed sending the row keeps its mark and the PDFs stay in their folder, so the
    // slip does not appear as sent.
    if (!enviado)
        return;
    // Mailed: recorded at once (so it is never mailed again), then the files move.
    cx.executa(QStringLiteral("UPDATE %1 SET data_envio = ?, boleto_enviado = 'S', selecao = '', "
                              "selecao_terminal = '' WHERE id = ?")
                   .arg(tabela()),
               {platform::hoje().toString(QStringLiteral("yyyy-MM-dd")), id});
    // The same list that was attached is moved, so exactly the mailed files leave the folder of
    // pending PDFs.
    MovePdfsEnviados(arquivos, PastaBoletosEnviados);
}

// A code that reads as an integer runs the search and moves the focus on, even when the search
// finds no such firm. Other text is cleared after the notice.
void FrmBoletos::txtCodCliente_Enter()
{
    if (core::InteiroDigitado(codigoEmpresa())) {
        PesquisaBoletosEnvio();
        core::FocaProximoCampo(m_txtCodCliente);
    } else {
        platform::aviso(this, QStringLiteral("Código Inválido !"), platform::Icon::Information);
        m_txtCodCliente->clear();
    }
}

// Handles double clicks on the grid and Enter in the three boxes, and returns true for them so
// they go no further. Enter in the code box searches, in the first date moves on, and in the last
// date searches.
bool FrmBoletos::eventFilter(QObject* obj, QEvent* ev)
{
    if (DuploCliqueNaGrade(m_gridBoletos, obj, ev)) {
        gridBoletos_DblClick();
        return true;
    }
    // Does not return, so the box still receives its own focus event.
    if (ev->type() == QEvent::FocusIn
        && (obj == m_txtCodCliente || obj == m_mskDataInicio || obj == m_mskDataFinal))
        core::SelecionaTexto(static_cast<QWidget*>(obj));
    if (EnterNoEvento(ev)) {
        if (obj == m_txtCodCliente)
            txtCodCliente_Enter();
        else if (obj == m_mskDataInicio)
            core::FocaProximoCampo(m_mskDataInicio);
        else if (obj == m_mskDataFinal)
            PesquisaBoletosEnvio();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

// F2 chooses a firm and F3 a customer, and each searches at once; a search window that returns no
// code changes nothing.
void FrmBoletos::keyPressEvent(QKeyEvent* ev)
{
    switch (ev->key()) {
    case Qt::Key_F2: {
        const QString codigo = core::PesquisaEmpresa();
        if (!codigo.isEmpty()) {
            m_txtCodCliente->setText(codigo);
            PesquisaBoletosEnvio();
        }
        return;
    }
    case Qt::Key_F3: {
        const QString codigo = core::PesquisaClienteFantasia(false);
        if (!codigo.isEmpty()) {
            // Has to be set before the search, which uses it and clears it.
            m_clienteF3 = codigo;
            PesquisaBoletosEnvio();
            m_gridBoletos->setFocus();
        }
        return;
    }
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is swallowed here so that the dialog's default handling does not press a button.
        return;
    default:
        FormularioProtegido::keyPressEvent(ev);
    }
}

} // namespace finance::slips
