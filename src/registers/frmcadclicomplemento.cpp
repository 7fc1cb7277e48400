/*
 * Runs the dialog for a customer's additional data: the accountant, the systems and modules in
 * use, and the SAT devices. carrega fills the form from m_cli, which must be set before. Module
 * marks live as text in a hidden column of the systems grid; the modules grid is a view of one
 * row, pointed to by m_sistemaAtual, and cmdSalvarDados_Click rewrites the tables from that text.
 * Devices follow a separate path: m_idDispositivo, empty for a new one, decides between insert and
 * update, and the device in the boxes can also be sent to a remote database.
 */
#include "frmcadclicomplemento.h"

#include "widgets/campos.h"
#include "core/cbanco.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "core/segredos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"

#include <QDate>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;
using platform::Icon;

// The local database, used by each query and write here except the remote send, which opens a
// connection of its own in enviaDispositivo.
core::Conexao& cxCadclicomplemento() { return core::CONEXAO_GERAL(); }

QString atencaoCadclicomplemento() { return QStringLiteral("Atenção"); }

// Eleven digit places; CarregaContador cuts the stored number to the same count, so the two must
// change together.
const QString kMascaraTelefoneCadclicomplemento = QStringLiteral("(##)#####-####");
// The separators must stay in step with the dd/MM/yyyy format that dataParaTexto parses and the
// form writes into the box.
const QString kMascaraData = QStringLiteral("##/##/####");

// Grid columns.
constexpr int cCodigo = 0, cNome = 1, cAtivo = 2, cSelecoes = 3;

// The data rows of a grid that keeps one empty row below them.
int linhasDeDados(const core::Grade* g) { return g->Rows() - g->FixedRows() - 1; }
// Rejects the header, the blank last row and also -1, which is how m_sistemaAtual says that no
// system is selected. With one header row and three systems the grid has 5 rows, so 1 to 3 are
// accepted and 4 is not.
bool ehLinhaDeDados(const core::Grade* g, int linha)
{
    return linha >= g->FixedRows() && linha < g->Rows() - 1;
}

// Resets a grid to its header plus one blank row, the shape that linhasDeDados and ehLinhaDeDados
// count on. larguras is indexed by the title's position, so it needs at least as many entries as
// titulos. A width of 0 is given to columns that carry data for the code rather than for the
// operator, such as the codes and SELECOES.
void montaGrade(core::Grade* g, const QStringList& titulos, const QList<int>& larguras)
{
    g->Clear();
    g->setRows(2);
    g->setCols(int(titulos.size()));
    g->setFont(QFont(QStringLiteral("TAHOMA"), 10));
    for (int c = 0; c < titulos.size(); ++c) {
        g->setTextMatrix(0, c, titulos[c]);
        g->setColWidth(c, larguras[c]);
    }
    for (int c = 0; c < g->Cols(); ++c)
        g->setTextMatrix(1, c, QString());
}

// "(code|X)" entries of a system's module choices.
struct Escolha {
    // Compared as text with MODULOS.CODIGO. It must not contain a parenthesis or a bar, because
    // those delimit the entries in the written form.
    QString modulo;
    bool escolhido;
};
// Turns the text of the SELECOES column back into a list, in the order written: "(12|X)(15|)"
// gives module 12 chosen and module 15 not chosen. Text that does not fit the pattern is skipped
// without an error, and an empty text gives an empty list.
QList<Escolha> leSelecoes(const QString& lista)
{
    // Static so that the expression is built once; this function runs for every system row during
    // a save.
    static const QRegularExpression entrada(QStringLiteral("\\(([^|()]*)\\|(X?)\\)"));
    QList<Escolha> r;
    for (auto it = entrada.globalMatch(lista); it.hasNext();) {
        const auto m = it.next();
        r.append({m.captured(1), m.captured(2) == QLatin1String("X")});
    }
    return r;
}
// The inverse of leSelecoes; a change to the format here has to be made in that expression too.
// Unchosen modules are written as well, with nothing after the bar, so the text keeps them in the
// list.
QString escreveSelecoes(const QList<Escolha>& escolhas)
{
    QString s;
    for (const Escolha& e : escolhas)
        s += QLatin1Char('(') + e.modulo + QLatin1Char('|') + (e.escolhido ? QStringLiteral("X") : QString())
            + QLatin1Char(')');
    return s;
}

// The modules linked to a system that have status A. The descending order is deliberate: callers
// insert each row at index 1, under the header, which turns the list round, so the names read from
// A to Z on screen.
core::Registros modulosAtivos(const QString& sistema)
{
    return cxCadclicomplemento().consulta(QStringLiteral("SELECT M.CODIGO, M.NOME FROM MODULOS M INNER JOIN MODULOS_SISTEMAS MS "
                                        "ON MS.CODIGO_MODULO = M.CODIGO WHERE MS.CODIGO_SISTEMA = ? "
                                        "AND M.STATUS = 'A' ORDER BY M.NOME DESC"),
                         {sistema});
}

// The longest activation code (in bytes) whose sealed text fits its column.
int maximoCodigoAtivacao()
{
    // Tries one byte more at a time and stops at the first length whose sealed form would not fit,
    // so the loop relies on TamanhoCifrado growing with its argument. A column without a declared
    // width counts as 500. The result is 0 when not even one byte fits, which is why the
    // constructor raises it to 1.
    const int largura = schema::LarguraDeclarada(QStringLiteral("CAD_CLI_COMPLEMENTO"), QStringLiteral("COMP_CODATIV"));
    int n = 0;
    while (core::TamanhoCifrado(n + 1) <= (largura > 0 ? largura : 500))
        ++n;
    return n;
}

// Converts the date as shown into the form stored in COMP_DTATIV: "05/03/2024" becomes
// "2024-03-05". A blank, half-typed or impossible date such as "31/02/2024" gives an empty string,
// and eventFilter uses that result as its validity test.
QString dataParaTexto(const QString& mostrada)
{
    const QDate d = QDate::fromString(mostrada, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// Builds the widgets, then the layouts, then the limits, key handling and signals. The order
// matters: the widgets are created without a parent and get one when the layouts are attached, and
// findChildren as well as the grouping of the radio buttons depend on that parent.
FrmCadCliComplemento::FrmCadCliComplemento(QWidget* parent)
    : FormularioProtegido(parent)
    , m_LBLNOME(nomeado(new QLabel, "LBLNOME"))
    , m_LBLCNPJ(nomeado(new QLabel, "LBLCNPJ"))
    , m_txtcontador(nomeado(new QLineEdit, "txtcontador"))
    , m_txttelcont(nomeado(new core::MascaraEdit(kMascaraTelefoneCadclicomplemento), "txttelcont"))
    , m_GRIDSISTEMAS(nomeado(new core::Grade, "GRIDSISTEMAS"))
    , m_GRIDMODULOS(nomeado(new core::Grade, "GRIDMODULOS"))
    , m_cmdSalvarDados(nomeado(new QPushButton(QStringLiteral("Salvar")), "cmdSalvarDados"))
    , m_cmdcadsist(nomeado(new QPushButton(QStringLiteral("+")), "cmdcadsist"))
    , m_cmdCadModulo(nomeado(new QPushButton(QStringLiteral("+")), "cmdCadModulo"))
    , m_cmdSair(nomeado(new QPushButton(QStringLiteral("Sair")), "cmdSair"))
    , m_frameSat(nomeado(new QGroupBox(QStringLiteral("SAT:")), "FrameSat"))
    , m_opttovin(nomeado(new QRadioButton(QStringLiteral("TOVIN")), "opttovin"))
    , m_optterc(nomeado(new QRadioButton(QStringLiteral("TERCEIRO")), "optterc"))
    , m_txtTerceiro(nomeado(new QLineEdit, "txtTerceiro"))
    , m_optativ(nomeado(new QRadioButton(QStringLiteral("Ativo")), "optativ"))
    , m_optinativ(nomeado(new QRadioButton(QStringLiteral("Inativo")), "optinativ"))
    , m_optaguard(nomeado(new QRadioButton(QStringLiteral("Aguard. Install.")), "optaguard"))
    , m_opttransf(nomeado(new QRadioButton(QStringLiteral("Transferido")), "opttransf"))
    , m_txtSerie(nomeado(new QLineEdit, "txtSerie"))
    , m_txtMarca(nomeado(new QLineEdit, "txtMarca"))
    , m_txtModelo(nomeado(new QLineEdit, "txtModelo"))
    , m_txtversao(nomeado(new QLineEdit, "txtversao"))
    , m_mskdtativ(nomeado(new core::MascaraEdit(kMascaraData), "mskdtativ"))
    , m_txtcodativ(nomeado(new QLineEdit, "txtcodativ"))
    , m_txtass(nomeado(new QLineEdit, "txtass"))
    , m_txtpfe(nomeado(new QLineEdit, "txtpfe"))
    , m_TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_grdTipo(nomeado(new core::Grade, "grdTipo"))
    , m_cmdnovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdnovo"))
    , m_CMDSALVAR(nomeado(new QPushButton(QStringLiteral("Salvar")), "CMDSALVAR"))
    , m_cmdExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "cmdExcluir"))
    , m_cmdEnviaDados(nomeado(new QPushButton(QStringLiteral("Enviar Dados")), "cmdEnviaDados"))
{
    setObjectName(QStringLiteral("FrmCadCliComplemento"));
    setWindowTitle(QStringLiteral("Cadastro de Dados Adicionais Do Cliente"));

    auto* contador = new QHBoxLayout;
    contador->addWidget(new QLabel(QStringLiteral("Contador")));
    contador->addWidget(m_txtcontador, 1);
    contador->addWidget(new QLabel(QStringLiteral("Telefone")));
    contador->addWidget(m_txttelcont);

    auto* grades = new QGridLayout;
    grades->addWidget(new QLabel(QStringLiteral("Sistemas:")), 0, 0);
    grades->addWidget(m_cmdcadsist, 0, 1);
    grades->addWidget(new QLabel(QStringLiteral("Modulos:")), 0, 2);
    grades->addWidget(m_cmdCadModulo, 0, 3);
    grades->addWidget(m_GRIDSISTEMAS, 1, 0, 1, 2);
    grades->addWidget(m_GRIDMODULOS, 1, 2, 1, 2);
    grades->addWidget(m_cmdSalvarDados, 1, 4);

    // Origin and status sit in two group boxes because Qt makes radio buttons exclusive among
    // siblings of the same parent. In a single box, choosing a status would clear the origin.
    auto* origem = new QGroupBox(QStringLiteral("Origem do SAT:"));
    auto* lo = new QHBoxLayout(origem);
    lo->addWidget(m_opttovin);
    lo->addWidget(m_optterc);
    lo->addWidget(m_txtTerceiro, 1);
    auto* status = new QGroupBox(QStringLiteral("Status Atual:"));
    auto* ls = new QHBoxLayout(status);
    for (QRadioButton* o : {m_optativ, m_optinativ, m_optaguard, m_opttransf})
        ls->addWidget(o);

    auto* campos = new QGridLayout;
    const struct { const char* rotulo; QWidget* campo; } lista[] = {
        {"Numero Série", m_txtSerie}, {"Marca", m_txtMarca},       {"Modelo", m_txtModelo},
        {"Versão", m_txtversao},      {"Dt. Ativação", m_mskdtativ}, {"Cód. Ativação", m_txtcodativ},
        {"Assinatura", m_txtass},     {"PFE", m_txtpfe},           {"Obs.", m_TxtObs},
    };
    int i = 0;
    for (const auto& c : lista) {
        campos->addWidget(new QLabel(QString::fromUtf8(c.rotulo)), i / 3, (i % 3) * 2);
        campos->addWidget(c.campo, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    auto* botoesSat = new QHBoxLayout;
    for (QPushButton* b : {m_cmdnovo, m_CMDSALVAR, m_cmdExcluir, m_cmdEnviaDados})
        botoesSat->addWidget(b);
    auto* sat = new QVBoxLayout(m_frameSat);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(origem);
    opcoes->addWidget(status);
    sat->addLayout(opcoes);
    sat->addLayout(campos);
    sat->addLayout(botoesSat);
    sat->addWidget(m_grdTipo);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_LBLNOME);
    raiz->addWidget(m_LBLCNPJ);
    raiz->addLayout(contador);
    raiz->addLayout(grades);
    raiz->addWidget(m_frameSat);
    raiz->addWidget(m_cmdSair);

    // Buttons in a QDialog are auto-default, so Enter in a text box would press one of them. Here
    // Enter is used to move between fields, so that is switched off. The loop must come after the
    // layouts, since before them the buttons are not yet children of the form.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    schema::LimitaLargura(m_txtcontador, QStringLiteral("CLIENTES"), QStringLiteral("CLI_COMP_CONTADOR"));
    // Pairs each box with the column it is saved to, so that typing stops at the column's width. A
    // box that starts writing to another column needs its entry changed here.
    const struct { QLineEdit* caixa; const char* coluna; } larguras[] = {
        {m_txtTerceiro, "COMP_ADQUIR"}, {m_txtSerie, "COMP_NSERIE"}, {m_txtMarca, "COMP_MARCA"},
        {m_txtModelo, "COMP_MODELO"},   {m_txtversao, "COMP_VERSAO"}, {m_txtass, "COMP_ASSIN"},
        {m_txtpfe, "COMP_PFE"},         {m_TxtObs, "COMP_OBS"},
    };
    // Has to run before the reduction for m_txtTerceiro below, which reads the limit set here and
    // takes off the 9 characters of "TERCEIRO:". A limit of 50, for example, would leave 41 for
    // the name.
    for (const auto& l : larguras)
        schema::LimitaLargura(l.caixa, QStringLiteral("CAD_CLI_COMPLEMENTO"), QString::fromLatin1(l.coluna));
    // "TERCEIRO:" goes before the name in the same column.
    m_txtTerceiro->setMaxLength(std::max(1, m_txtTerceiro->maxLength() - 9));
    // setMaxLength counts characters while the computed limit is in bytes, and an accented letter
    // takes two bytes in UTF-8. The box can therefore still hold too much, so CMDSALVAR_Click
    // measures the bytes again before writing.
    m_txtcodativ->setMaxLength(std::max(1, maximoCodigoAtivacao()));

    core::ComportamentoCampo::Opcoes avanca;
    for (QWidget* c : {static_cast<QWidget*>(m_txtcontador), static_cast<QWidget*>(m_txttelcont)})
        core::ComportamentoCampo::aplica(c, avanca);
    for (QWidget* c : {static_cast<QWidget*>(m_txtTerceiro), static_cast<QWidget*>(m_txtSerie),
                       static_cast<QWidget*>(m_txtMarca), static_cast<QWidget*>(m_txtModelo),
                       static_cast<QWidget*>(m_txtversao), static_cast<QWidget*>(m_mskdtativ),
                       static_cast<QWidget*>(m_txtcodativ), static_cast<QWidget*>(m_txtass),
                       static_cast<QWidget*>(m_txtpfe)})
        core::ComportamentoCampo::aplica(c, avanca);
    // Enter must not simply advance from the notes box: eventFilter catches it there and moves the
    // focus to the Salvar button of the SAT frame.
    core::ComportamentoCampo::Opcoes obs;
    obs.enterAvanca = false;
    core::ComportamentoCampo::aplica(m_TxtObs, obs);
    // Installed after ComportamentoCampo::aplica on purpose. Qt calls the filter installed last
    // first, so this form sees the key before any filter put on the box earlier.
    m_TxtObs->installEventFilter(this);
    m_mskdtativ->installEventFilter(this);
    for (QRadioButton* o : {m_opttovin, m_optterc, m_optativ, m_optinativ, m_optaguard, m_opttransf})
        o->installEventFilter(this);

    protege(m_cmdExcluir, QStringLiteral("CAPTION"));
    protege(m_cmdnovo, QStringLiteral("CAPTION"));
    protege(m_CMDSALVAR, QStringLiteral("CAPTION"));
    protege(m_cmdSalvarDados, QStringLiteral("CAPTION"));

    // QTableWidget numbers its rows without the header, while the handlers use grid rows that
    // count the fixed ones. With one fixed row, table row 0 is passed on as grid row 1. The other
    // grid signals are shifted in the same way.
    connect(m_GRIDSISTEMAS, &QTableWidget::cellClicked, this,
            [this](int r, int) { GRIDSISTEMAS_Click(r + m_GRIDSISTEMAS->FixedRows()); });
    connect(m_GRIDSISTEMAS, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { GRIDSISTEMAS_DblClick(r + m_GRIDSISTEMAS->FixedRows()); });
    connect(m_GRIDMODULOS, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { GRIDMODULOS_DblClick(r + m_GRIDMODULOS->FixedRows()); });
    connect(m_grdTipo, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { grdTipo_DblClick(r + m_grdTipo->FixedRows()); });
    connect(m_cmdSalvarDados, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdSalvarDados_Click);
    connect(m_cmdcadsist, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdcadsist_Click);
    connect(m_cmdCadModulo, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdCadModulo_Click);
    connect(m_cmdSair, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdSair_Click);
    connect(m_cmdnovo, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdnovo_Click);
    connect(m_CMDSALVAR, &QPushButton::clicked, this, &FrmCadCliComplemento::CMDSALVAR_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdExcluir_Click);
    connect(m_cmdEnviaDados, &QPushButton::clicked, this, &FrmCadCliComplemento::cmdEnviaDados_Click);
    // toggled is emitted for the button going off as well as the one going on, so just the newly
    // checked one acts. Nothing is emitted when setChecked leaves the state as it was, which is
    // why cmdnovo_Click and grdTipo_DblClick also set the enabled state of m_txtTerceiro
    // themselves.
    connect(m_opttovin, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_txtTerceiro->setEnabled(false);
    });
    connect(m_optterc, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_txtTerceiro->setEnabled(true);
    });
}

// Reads m_cli, so the customer has to be filled in before the form loads. Systems come before
// limpaModulos because no system is selected at the start, and cmdnovo_Click leaves the SAT boxes
// ready for a new device before the existing ones are listed.
void FrmCadCliComplemento::carrega()
{
    m_LBLNOME->setText(m_cli.fantasia + QStringLiteral(" | ") + m_cli.razao);
    m_LBLCNPJ->setText(QStringLiteral("CNPJ: ") + m_cli.cnpj);
    CarregaSistemas();
    limpaModulos();
    cmdnovo_Click();
    CarregaDispositivos();
    CarregaContador();
}

// Empties both boxes first, so a customer that is not found, or one without a phone, does not keep
// earlier values on screen.
void FrmCadCliComplemento::CarregaContador()
{
    m_txtcontador->clear();
    m_txttelcont->setText(QString());
    const core::Registros r = cxCadclicomplemento().consulta(
        QStringLiteral("SELECT CLI_COMP_CONTADOR, CLI_COMP_CONTADOR_TEL FROM CLIENTES WHERE CLICOD = ?"),
        {m_cli.codigo.trimmed()});
    if (r.eof())
        return;
    m_txtcontador->setText(r.texto(0));
    // The column holds the text of the masked box, punctuation included, so just the digits 0 to 9
    // are picked out before the mask is applied again.
    QString digitos;
    for (QChar c : r.texto(1))
        if (c >= u'0' && c <= u'9')
            digitos += c;
    if (digitos.isEmpty())
        return;
    // The mask has eleven places, so the last eleven digits are kept: "5511987654321" becomes
    // "11987654321", losing the leading 55.
    digitos = digitos.right(11).rightJustified(11, u'0');
    m_txttelcont->setText(digitos);
}

// Rebuilds the systems grid from the database, with the customer's module marks packed into the
// SELECOES column. Marks made on screen and not yet saved are replaced by what is stored. Rows are
// inserted at index 1, so the descending query appears in ascending order.
void FrmCadCliComplemento::CarregaSistemas()
{
    montaGrade(m_GRIDSISTEMAS, {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ATIVO"),
                                QStringLiteral("SELECOES")},
               {0, 3000, 700, 0});
    // The row numbers are about to change, so an index kept from the previous contents would point
    // at another system.
    m_sistemaAtual = -1;
    const QString cliente = m_cli.codigo.trimmed();
    // The customer is tested in the join condition, not in the WHERE, so that active systems the
    // customer does not use still come back, with a null CODIGO_CLIENTE. Moving the test to the
    // WHERE would reduce the list to the systems already in use.
    core::Registros r = cxCadclicomplemento().consulta(
        QStringLiteral("SELECT S.CODIGO, S.NOME, SC.CODIGO_CLIENTE FROM SISTEMAS S LEFT JOIN SISTEMAS_CLIENTES SC "
                       "ON SC.CODIGO_SISTEMA = S.CODIGO AND SC.CODIGO_CLIENTE = ? WHERE S.STATUS = 'A' "
                       "ORDER BY S.NOME DESC"),
        {cliente});
    for (; !r.eof(); r.proximo()) {
        const QString sistema = r.texto(0);
        const bool usa = !r.campo(2).isNull();
        QList<Escolha> escolhas;
        // A system the customer does not use gets an empty selection text; GRIDMODULOS_DblClick
        // adds entries to it as modules are marked.
        if (usa) {
            core::Registros m = modulosAtivos(sistema);
            const core::Registros escolhidos = cxCadclicomplemento().consulta(
                QStringLiteral("SELECT CODIGO_MODULO FROM SISTEMAS_CLIENTES_MODULOS WHERE CODIGO_CLIENTE = ? "
                               "AND CODIGO_SISTEMA = ?"),
                {cliente, sistema});
            // The chosen codes are gathered first, so that each active module can be checked
            // against them in one pass. The text lists the active modules, chosen or not.
            QStringList lista;
            for (core::Registros e = escolhidos; !e.eof(); e.proximo())
                lista << e.texto(0);
            for (; !m.eof(); m.proximo())
                escolhas.append({m.texto(0), lista.contains(m.texto(0))});
        }
        m_GRIDSISTEMAS->adicionaCelulas(
            {sistema, r.texto(1), usa ? QStringLiteral("X") : QString(), escreveSelecoes(escolhas)}, 1);
    }
    m_GRIDMODULOS->setEnabled(false);
}

// Empties the modules grid and drops the link to a system row. The grid is disabled too, because
// without m_sistemaAtual there is no row to store a mark in.
void FrmCadCliComplemento::limpaModulos()
{
    montaGrade(m_GRIDMODULOS, {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ATIVO")},
               {0, 3000, 700});
    m_sistemaAtual = -1;
    m_GRIDMODULOS->setEnabled(false);
}

// Shows the modules of one system row, marked according to its SELECOES text and not the database,
// so changes not yet saved are seen when the operator comes back to the system.
void FrmCadCliComplemento::mostraModulos(int linha)
{
    limpaModulos();
    // Must follow limpaModulos, which resets it to -1. From here on GRIDMODULOS_DblClick writes
    // its marks to this row.
    m_sistemaAtual = linha;
    const QString sistema = m_GRIDSISTEMAS->TextMatrix(linha, cCodigo);
    const QList<Escolha> escolhas = leSelecoes(m_GRIDSISTEMAS->TextMatrix(linha, cSelecoes));
    for (core::Registros m = modulosAtivos(sistema); !m.eof(); m.proximo()) {
        // A module with no entry in the text appears unmarked, as happens with a system that has
        // just been marked for the first time.
        bool escolhido = false;
        for (const Escolha& e : escolhas)
            if (e.modulo == m.texto(0))
                escolhido = e.escolhido;
        m_GRIDMODULOS->adicionaCelulas({m.texto(0), m.texto(1), escolhido ? QStringLiteral("X") : QString()}, 1);
    }
    // Modules can be marked only while their system is marked; otherwise they are shown for
    // reading.
    m_GRIDMODULOS->setEnabled(m_GRIDSISTEMAS->TextMatrix(linha, cAtivo) == QLatin1String("X"));
}

// A single click selects a system and shows its modules without changing any mark. Clicks on the
// blank last row, or in an empty grid, are ignored.
void FrmCadCliComplemento::GRIDSISTEMAS_Click(int linha)
{
    if (linhasDeDados(m_GRIDSISTEMAS) <= 0 || !ehLinhaDeDados(m_GRIDSISTEMAS, linha))
        return;
    mostraModulos(linha);
}

// Switches the system's mark and sets the modules grid to match. Unmarking leaves the SELECOES
// text alone, so marking the system again before saving brings its module choices back. Nothing
// reaches the database until cmdSalvarDados_Click.
void FrmCadCliComplemento::GRIDSISTEMAS_DblClick(int linha)
{
    if (!ehLinhaDeDados(m_GRIDSISTEMAS, linha))
        return;
    const bool marca = m_GRIDSISTEMAS->TextMatrix(linha, cAtivo) != QLatin1String("X");
    m_GRIDSISTEMAS->setTextMatrix(linha, cAtivo, marca ? QStringLiteral("X") : QString());
    // The mark is already set at this point, because mostraModulos reads it to enable the grid. If
    // the system is already on display the grid is not rebuilt, and the line below adjusts just
    // its enabled state.
    if (m_sistemaAtual != linha)
        mostraModulos(linha);
    m_GRIDMODULOS->setEnabled(marca);
}

// Switches a module's mark on screen and copies it into the SELECOES text of the selected system,
// which is what gets saved. The last test stops the write when no system is selected, since -1 is
// not a data row.
void FrmCadCliComplemento::GRIDMODULOS_DblClick(int linha)
{
    if (!m_GRIDMODULOS->isEnabled() || !ehLinhaDeDados(m_GRIDMODULOS, linha)
        || !ehLinhaDeDados(m_GRIDSISTEMAS, m_sistemaAtual))
        return;
    const bool marca = m_GRIDMODULOS->TextMatrix(linha, cAtivo) != QLatin1String("X");
    m_GRIDMODULOS->setTextMatrix(linha, cAtivo, marca ? QStringLiteral("X") : QString());
    const QString modulo = m_GRIDMODULOS->TextMatrix(linha, cCodigo);
    QList<Escolha> escolhas = leSelecoes(m_GRIDSISTEMAS->TextMatrix(m_sistemaAtual, cSelecoes));
    bool achou = false;
    for (Escolha& e : escolhas)
        if (e.modulo == modulo) {
            e.escolhido = marca;
            achou = true;
        }
    // The module may have no entry yet. With the text "(3|X)", marking module 7 gives
    // "(3|X)(7|X)"; without this step the mark would show on screen and be missing from the save.
    if (!achou)
        escolhas.append({modulo, marca});
    m_GRIDSISTEMAS->setTextMatrix(m_sistemaAtual, cSelecoes, escreveSelecoes(escolhas));
}

// Saves the accountant and the system and module choices together. The stored choices are deleted
// and written again from the grid, so the grid has to hold the complete selection. The SAT devices
// are not touched here; they have their own Salvar button.
void FrmCadCliComplemento::cmdSalvarDados_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar dos dados?"), atencaoCadclicomplemento(),
                                  platform::Button::Yes))
        return;
    const QString cliente = m_cli.codigo.trimmed();
    const bool ok = core::ExecutaGravacao(this, [&] {
        // The update, the deletes and the inserts belong to one transaction, and commit is its
        // last step. Without it, a failed insert could leave the customer with the old choices
        // gone and the new ones incomplete.
        core::Transacao t(cxCadclicomplemento());
        // The field list is shared through free functions, so anything left from another write
        // would otherwise end up in this UPDATE.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("CLI_COMP_CONTADOR"), m_txtcontador->text(),
                                 QStringLiteral("Contador"));
        core::AdicionaCampoValor(QStringLiteral("CLI_COMP_CONTADOR_TEL"), m_txttelcont->text(),
                                 QStringLiteral("Telefone"));
        core::ExecutaUpdate(QStringLiteral("CLIENTES"), QStringLiteral("CLICOD = ?"), {cliente});
        cxCadclicomplemento().executa(QStringLiteral("DELETE FROM SISTEMAS_CLIENTES WHERE CODIGO_CLIENTE = ?"), {cliente});
        cxCadclicomplemento().executa(QStringLiteral("DELETE FROM SISTEMAS_CLIENTES_MODULOS WHERE CODIGO_CLIENTE = ?"), {cliente});
        // Stops before Rows() - 1, the blank row. Unmarked systems are skipped along with their
        // module text, so their modules are not written even if they carry an X.
        for (int l = m_GRIDSISTEMAS->FixedRows(); l < m_GRIDSISTEMAS->Rows() - 1; ++l) {
            if (m_GRIDSISTEMAS->TextMatrix(l, cAtivo) != QLatin1String("X"))
                continue;
            const QString sistema = m_GRIDSISTEMAS->TextMatrix(l, cCodigo);
            cxCadclicomplemento().executa(QStringLiteral("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (?, ?)"),
                         {cliente, sistema});
            // Keeps a module that appears twice in the text from being inserted twice for the same
            // system.
            QStringList feitos;
            for (const Escolha& e : leSelecoes(m_GRIDSISTEMAS->TextMatrix(l, cSelecoes))) {
                if (!e.escolhido || feitos.contains(e.modulo))
                    continue;
                feitos << e.modulo;
                cxCadclicomplemento().executa(QStringLiteral("INSERT INTO SISTEMAS_CLIENTES_MODULOS (CODIGO_CLIENTE, CODIGO_SISTEMA, "
                                            "CODIGO_MODULO) VALUES (?, ?, ?)"),
                             {cliente, sistema, e.modulo});
            }
        }
        t.commit();
    });
    // Done after success and failure alike, because a write that stopped halfway would leave its
    // fields in the shared list.
    core::LimpaCamposValores();
    if (ok)
        platform::aviso(this, QStringLiteral("Dados salvos com sucesso."), Icon::Information, atencaoCadclicomplemento());
}

// The systems form can change what is listed here, so both grids are read again once the call
// returns. Marks not yet saved are replaced by the stored ones.
void FrmCadCliComplemento::cmdcadsist_Click()
{
    core::abreFormularioProtegido(QStringLiteral("frmCadSistemas"), QStringLiteral("Sistemas"), this);
    CarregaSistemas();
    limpaModulos();
}

// Reloads the systems as well as the modules, because the SELECOES text of each row was built from
// the module list that may have just changed.
void FrmCadCliComplemento::cmdCadModulo_Click()
{
    core::abreFormularioProtegido(QStringLiteral("frmCadModulos"), QStringLiteral("Modulos"), this);
    CarregaSistemas();
    limpaModulos();
}

void FrmCadCliComplemento::cmdSair_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair desse formulario?"), atencaoCadclicomplemento(),
                                 platform::Button::Yes))
        accept();
}

// Escape would make QDialog close at once; it is sent through cmdSair_Click so that the operator
// is asked first, as with the Sair button.
void FrmCadCliComplemento::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        cmdSair_Click();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

// ---- SAT frame ----

void FrmCadCliComplemento::CarregaDispositivos()
{
    // The hidden first column holds COMP_ID, which grdTipo_DblClick reads to load the device.
    montaGrade(m_grdTipo, {QStringLiteral("CODIGO"), QStringLiteral("SERIE"), QStringLiteral("MARCA"),
                           QStringLiteral("MODELO"), QStringLiteral("DT.ATIV."), QStringLiteral("STATUS")},
               {0, 1800, 1800, 1800, 1800, 9600});
    // Deleted devices stay in the table with status DELETADO and are filtered out here. COALESCE
    // is needed because comparing NULL with <> is never true in SQL, so a device without a status
    // would vanish from the list. Rows go in at index 1, so the highest COMP_ID ends up on top.
    core::Registros r = cxCadclicomplemento().consulta(
        QStringLiteral("SELECT COMP_ID, COMP_NSERIE, COMP_MARCA, COMP_MODELO, COMP_DTATIV, COMP_STATUS "
                       "FROM CAD_CLI_COMPLEMENTO WHERE COMP_COD = ? AND COALESCE(COMP_STATUS, '') <> 'DELETADO' "
                       "ORDER BY COMP_ID"),
        {m_cli.codigo.trimmed()});
    for (; !r.eof(); r.proximo())
        m_grdTipo->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5)}, 1);
}

// Prepares the SAT frame for a new device: TOVIN, Ativo, today's date and empty boxes. It also
// serves as the reset after saving, deleting or failing to load a device.
void FrmCadCliComplemento::cmdnovo_Click()
{
    m_opttovin->setChecked(true);
    m_txtTerceiro->clear();
    m_txtTerceiro->setEnabled(false);
    m_optativ->setChecked(true);
    for (QLineEdit* c : {m_txtSerie, m_txtMarca, m_txtModelo, m_txtversao, m_txtcodativ, m_txtass, m_txtpfe, m_TxtObs})
        c->clear();
    m_mskdtativ->setText(QString());
    m_mskdtativ->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // An empty id makes the next CMDSALVAR_Click insert a row. If it were kept, the new device
    // would overwrite the one loaded before.
    m_idDispositivo.clear();
    // This also runs from carrega, when the form may not be on screen yet, so focus is moved only
    // if the button can take it.
    if (m_opttovin->isVisible() && m_opttovin->isEnabled())
        m_opttovin->setFocus();
}

// Loads the device of the clicked row into the boxes for editing. The row is read again by id and
// customer, because the grid holds just some of the columns and the device may have been deleted
// since it was listed.
void FrmCadCliComplemento::grdTipo_DblClick(int linha)
{
    if (!ehLinhaDeDados(m_grdTipo, linha))
        return;
    const QString id = m_grdTipo->TextMatrix(linha, 0);
    const core::Registros r = cxCadclicomplemento().consulta(
        QStringLiteral("SELECT COMP_NSERIE, COMP_MARCA, COMP_MODELO, COMP_VERSAO, COMP_DTATIV, COMP_CODATIV, "
                       "COMP_ASSIN, COMP_PFE, COMP_OBS, COMP_ADQUIR, COMP_STATUS FROM CAD_CLI_COMPLEMENTO "
                       "WHERE COMP_ID = ? AND COMP_COD = ? AND COALESCE(COMP_STATUS, '') <> 'DELETADO'"),
        {id, m_cli.codigo.trimmed()});
    if (r.eof()) {
        cmdnovo_Click();
        return;
    }
    // The activation code is opened before any box is filled, so a code sealed with another key
    // leaves a blank form for a new device and not a half-loaded one. A value that is not sealed
    // is used as it stands.
    QString codigo = r.texto(5);
    if (core::EhCifrado(codigo)) {
        const auto aberto = core::Decifra(codigo);
        if (!aberto) {
            platform::aviso(this,
                            QStringLiteral("O código de ativação deste SAT foi gravado com outra chave de "
                                           "instalação e não pode ser lido."),
                            Icon::Critical, atencaoCadclicomplemento());
            cmdnovo_Click();
            return;
        }
        codigo = *aberto;
    }
    // From here on CMDSALVAR_Click updates this device and cmdExcluir_Click can delete it. It is
    // set after the last early return, so a failed load never leaves an id behind.
    m_idDispositivo = id;
    m_txtSerie->setText(r.texto(0));
    m_txtMarca->setText(r.texto(1));
    m_txtModelo->setText(r.texto(2));
    m_txtversao->setText(r.texto(3));
    // The stored form is yyyy-MM-dd, as written by dataParaTexto. Anything else, including an
    // empty value, leaves the date box blank.
    const QDate d = QDate::fromString(r.texto(4), QStringLiteral("yyyy-MM-dd"));
    m_mskdtativ->setText(QString());
    if (d.isValid())
        m_mskdtativ->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    m_txtcodativ->setText(codigo);
    m_txtass->setText(r.texto(6));
    m_txtpfe->setText(r.texto(7));
    m_TxtObs->setText(r.texto(8));
    // Undoes the prefix added on saving: "TERCEIRO:Loja Sul" selects the third-party option and
    // shows "Loja Sul". The cut is at the first colon, so a name with a colon of its own stays
    // whole. Any other origin counts as TOVIN.
    const QString origem = r.texto(9);
    m_txtTerceiro->clear();
    if (origem.startsWith(QLatin1String("TERCEIRO"))) {
        m_optterc->setChecked(true);
        m_txtTerceiro->setEnabled(true);
        const int dois = int(origem.indexOf(u':'));
        m_txtTerceiro->setText(dois >= 0 ? origem.mid(dois + 1) : QString());
    } else {
        m_opttovin->setChecked(true);
        m_txtTerceiro->setEnabled(false);
    }
    // A status that is empty or not one of these three is shown as Ativo, and saving the device
    // then stores ATIVO.
    const QString st = r.texto(10);
    if (st == QLatin1String("INATIVO"))
        m_optinativ->setChecked(true);
    else if (st == QLatin1String("AGUARDANDO"))
        m_optaguard->setChecked(true);
    else if (st == QLatin1String("TRANSFERIDO"))
        m_opttransf->setChecked(true);
    else
        m_optativ->setChecked(true);
}

// Saves the device in the boxes, offers to send it to the remote database, then resets the frame
// and lists the devices again. If the write fails it returns early and keeps the boxes, so that
// the operator can correct them and try again.
void FrmCadCliComplemento::CMDSALVAR_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar esse registro?"), atencaoCadclicomplemento(),
                                  platform::Button::Yes))
        return;
    QString origem;
    if (m_optterc->isChecked()) {
        origem = QStringLiteral("TERCEIRO:") + m_txtTerceiro->text();
    } else {
        // With neither option checked the device is stored as TOVIN, and the button is checked so
        // that the screen agrees with the row. The status below falls back to ATIVO in the same
        // way.
        m_opttovin->setChecked(true);
        origem = QStringLiteral("TOVIN");
    }
    QString status;
    if (m_optinativ->isChecked())
        status = QStringLiteral("INATIVO");
    else if (m_optaguard->isChecked())
        status = QStringLiteral("AGUARDANDO");
    else if (m_opttransf->isChecked())
        status = QStringLiteral("TRANSFERIDO");
    else {
        m_optativ->setChecked(true);
        status = QStringLiteral("ATIVO");
    }
    const QString codigo = m_txtcodativ->text();
    // Measured in UTF-8 bytes after sealing, which the character limit of the box cannot
    // guarantee: ten accented letters count as 10 there and as 20 bytes here.
    if (core::TamanhoCifrado(int(codigo.toUtf8().size())) > 500) {
        platform::aviso(this, QStringLiteral("O código de ativação é longo demais, verifique."), Icon::Critical,
                        atencaoCadclicomplemento());
        return;
    }
    const QString cliente = m_cli.codigo.trimmed();
    const bool ok = core::ExecutaGravacao(this, [&] {
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("COMP_COD"), cliente);
        core::AdicionaCampoValor(QStringLiteral("COMP_ADQUIR"), origem, QStringLiteral("Origem do SAT"));
        core::AdicionaCampoValor(QStringLiteral("COMP_STATUS"), status);
        core::AdicionaCampoValor(QStringLiteral("COMP_NSERIE"), m_txtSerie->text(), QStringLiteral("Numero Série"));
        core::AdicionaCampoValor(QStringLiteral("COMP_MARCA"), m_txtMarca->text(), QStringLiteral("Marca"));
        core::AdicionaCampoValor(QStringLiteral("COMP_MODELO"), m_txtModelo->text(), QStringLiteral("Modelo"));
        core::AdicionaCampoValor(QStringLiteral("COMP_VERSAO"), m_txtversao->text(), QStringLiteral("Versão"));
        // A blank or invalid date goes in as an empty string, so a missing activation date does
        // not stop the save.
        core::AdicionaCampoValor(QStringLiteral("COMP_DTATIV"), dataParaTexto(m_mskdtativ->text()));
        // An empty code stays empty and is not sealed. A typed code is sealed before it is stored,
        // and grdTipo_DblClick opens it again.
        core::AdicionaCampoValor(QStringLiteral("COMP_CODATIV"), codigo.isEmpty() ? QString() : core::Cifra(codigo),
                                 QStringLiteral("Cód. Ativação"));
        core::AdicionaCampoValor(QStringLiteral("COMP_ASSIN"), m_txtass->text(), QStringLiteral("Assinatura"));
        core::AdicionaCampoValor(QStringLiteral("COMP_PFE"), m_txtpfe->text(), QStringLiteral("PFE"));
        core::AdicionaCampoValor(QStringLiteral("COMP_OBS"), m_TxtObs->text(), QStringLiteral("Obs."));
        // The id chooses the operation. The update is tied to the customer as well as the id, so
        // it cannot reach another customer's device.
        if (!m_idDispositivo.isEmpty())
            core::ExecutaUpdate(QStringLiteral("CAD_CLI_COMPLEMENTO"), QStringLiteral("COMP_COD = ? AND COMP_ID = ?"),
                                {cliente, m_idDispositivo});
        else
            core::ExecutaInsert(QStringLiteral("CAD_CLI_COMPLEMENTO"));
    });
    core::LimpaCamposValores();
    if (!ok)
        return;
    // The question must come before cmdnovo_Click, because enviaDispositivo reads the boxes that
    // it clears. The local save is already done by then, and a failed send does not undo it.
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja enviar os dados para a ferramente on-line ?"), {},
                                 platform::Button::Yes))
        enviaDispositivo();
    cmdnovo_Click();
    CarregaDispositivos();
}

// Marks the loaded device as DELETADO and keeps its row; the queries of this form filter that
// status out. With no device loaded there is nothing to delete, so the boxes are simply reset
// without a question. No is the default answer here, while the other questions default to Yes.
void FrmCadCliComplemento::cmdExcluir_Click()
{
    if (m_idDispositivo.isEmpty()) {
        cmdnovo_Click();
        return;
    }
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir esse registro?"), atencaoCadclicomplemento(),
                                  platform::Button::No))
        return;
    const QString id = m_idDispositivo;
    const bool ok = core::ExecutaGravacao(this, [&] {
        cxCadclicomplemento().executa(QStringLiteral("UPDATE CAD_CLI_COMPLEMENTO SET COMP_STATUS = 'DELETADO' WHERE COMP_ID = ? "
                                    "AND COMP_COD = ?"),
                     {id, m_cli.codigo.trimmed()});
    });
    if (!ok)
        return;
    m_idDispositivo.clear();
    CarregaDispositivos();
    cmdnovo_Click();
}

void FrmCadCliComplemento::cmdEnviaDados_Click() { enviaDispositivo(); }

// Sends the device as it stands in the boxes, saved or not, to the table sat of the remote
// database. A row matching the customer name and serial number, or the signature, is updated;
// otherwise one is inserted. Without a serial number it returns with no message. Failures are
// reported to the operator and change nothing locally.
void FrmCadCliComplemento::enviaDispositivo()
{
    const QString serie = m_txtSerie->text();
    if (serie.trimmed().isEmpty())
        return;
    using platform::Instalacao;
    core::ParametrosConexao p;
    p.servidor = Instalacao::valor(QLatin1String(chavesSat::Servidor));
    p.banco = Instalacao::valor(QLatin1String(chavesSat::Base), QLatin1String(chavesSat::BasePadrao));
    p.usuario = Instalacao::valor(QLatin1String(chavesSat::Usuario), QLatin1String(chavesSat::UsuarioPadrao));
    p.senha = Instalacao::valor(QLatin1String(chavesSat::Senha));
    p.porta = Instalacao::valor(QLatin1String(chavesSat::Porta));
    bool numero = false;
    // A wait that is missing, not a number, zero or negative falls back to the default: "30" gives
    // 30, while "abc" and "-5" give EsperaPadrao.
    const int espera = Instalacao::valor(QLatin1String(chavesSat::Espera)).trimmed().toInt(&numero);
    p.espera = numero && espera > 0 ? espera : chavesSat::EsperaPadrao;
    // TLS is turned off only by N, in either case and with spaces around it ignored; any other
    // text leaves it on.
    p.tls = Instalacao::valor(QLatin1String(chavesSat::Tls), QLatin1String(chavesSat::TlsPadrao)).trimmed().toUpper()
        != QLatin1String("N");
    p.ca = Instalacao::valor(QLatin1String(chavesSat::Ca));

    const QString falhou = QStringLiteral("Não foi possível enviar os dados para a ferramenta on-line: ");
    // The server is read without a default, unlike the database name and the user, so an
    // installation that has not set it stops here with a message naming the setting.
    if (p.servidor.trimmed().isEmpty()) {
        platform::aviso(this, falhou + QStringLiteral("o servidor (SAT_REMOTO_SERVIDOR) não está configurado."),
                        Icon::Critical, atencaoCadclicomplemento());
        return;
    }
    const QString invalido = core::MotivoValorConexaoInvalido(p);
    if (!invalido.isEmpty()) {
        platform::aviso(this, falhou + invalido, Icon::Critical, atencaoCadclicomplemento());
        return;
    }
    // The builder drops quote characters from the values it writes: the
    // condition compares the same texts.
    const auto semAspas = [](QString t) { return t.remove(u'\'').remove(u'"'); };
    // The cleaned texts feed the condition. A customer named "Loja D'Oeste" is stored remotely as
    // "Loja DOeste"; searching with the apostrophe would miss that row.
    const QString assinatura = semAspas(m_txtass->text());
    const QString fantasia = semAspas(m_cli.fantasia);
    const QString serieGravada = semAspas(serie);
    // Carries the failure out of the block, so that the message box opens after the remote
    // connection is closed and does not hold it while the operator reads.
    QString motivo;
    {
        core::Conexao remota(QStringLiteral("korvanto_sat_remoto"));
        try {
            core::cBANCO::ABRE_BANCO2(remota, p);
            core::cBANCO b;
            b.INDICA_CONEXAO(remota);
            b.LIMPA_INSERCAO();
            b.GRAVAR(QStringLiteral("sat_cli"), m_cli.fantasia);
            b.GRAVAR(QStringLiteral("sat_serie"), serie);
            b.GRAVAR(QStringLiteral("sat_cod_ativ"), m_txtcodativ->text());
            b.GRAVAR(QStringLiteral("sat_cod"), assinatura);
            // An empty signature would match every remote row without one.
            if (assinatura.isEmpty())
                b.INSERT_OU_UPDATE(QStringLiteral("sat"), QStringLiteral("sat_cli = ? AND sat_serie = ?"),
                                   {fantasia, serieGravada});
            else
                b.INSERT_OU_UPDATE(QStringLiteral("sat"),
                                   QStringLiteral("(sat_cli = ? AND sat_serie = ?) OR sat_cod = ?"),
                                   {fantasia, serieGravada, assinatura});
        } catch (const core::Erro& e) {
            // An error without text would leave motivo empty, and the code after the block takes
            // an empty motivo as success, so a reason is always filled in.
            motivo = e.texto();
            if (motivo.trimmed().isEmpty())
                motivo = QStringLiteral("o servidor não respondeu.");
        }
        // Outside the try, so the connection is closed after a normal send and after a caught
        // error.
        remota.fecha();
    }
    if (!motivo.isEmpty()) {
        platform::aviso(this, falhou + motivo, Icon::Critical, atencaoCadclicomplemento());
        return;
    }
    platform::aviso(this, QStringLiteral("Dados incluídos com sucesso !"), Icon::Information);
}

// Handles the keys and the focus change that the general field behaviour does not cover here.
// Returning true consumes the event; whatever is not handled goes on to the base class.
bool FrmCadCliComplemento::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (enter && obj == m_TxtObs) {
            m_CMDSALVAR->setFocus();
            return true;
        }
        // Enter on a radio button would not leave it, so a Tab is sent to move to the next field
        // as in the text boxes.
        if (enter && qobject_cast<QRadioButton*>(obj)) {
            core::EnviaTab();
            return true;
        }
    } else if (ev->type() == QEvent::FocusOut && obj == m_mskdtativ) {
        // On leaving the date box, text that is not a real date, such as "31/02/2024", is cleared.
        // The event is not consumed, so the normal focus handling still takes place.
        if (dataParaTexto(m_mskdtativ->text()).isEmpty())
            m_mskdtativ->setText(QString());
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

} // namespace registers
