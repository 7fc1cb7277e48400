/*
 * Edits a tax category: a header row, its list of tax rules and its pairs of CFOP codes, held in
 * widgets until they are saved. Loading a code fills the boxes and both grids; saving checks them,
 * copies the grids into string lists and writes the three tables in one transaction, and deleting
 * clears the same three. The combo lists are derived from the rules in TRIBUTACAO and rebuilt when
 * the kind of rule changes or the rule form closes. m_codigoProposto ties NOVO to SALVAR: it holds
 * the code offered, which lets the save tell a new category from a loaded or typed one.
 */
#include "frmcadastrocategoria.h"

#include "codigolivre.h"

#include "taxation/categorias.h"
#include "taxation/tributacao.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "widgets/camposformulario.h"
#include "widgets/formularios.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/perguntas.h"
#include "platform/interaction.h"
#include "registers/novocodigo.h"
#include "schema/larguras.h"

#include <QCheckBox>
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

namespace taxation {
namespace {

using core::nomeado;

// The form's own statements and its transactions share this connection; a statement sent over
// another one would not be undone together with them.
core::Conexao& cxCadastrocategoria() { return core::CONEXAO_GERAL(); }

// The inserts and width limits use these constants, while several SQL texts below spell the table
// names out, so renaming a table means changing both.
const QString CATEGORIA = QStringLiteral("CADASTRO_CATEGORIA");
const QString REGRAS = QStringLiteral("CADASTRO_CATEGORIA_TRIBUTACAO");
const QString CFOPS = QStringLiteral("CFOP_CATEGORIA");

QString atencaoCadastrocategoria() { return QStringLiteral("Atenção"); }

void informaCadastrocategoria(QWidget* janela, const QString& texto)
{
    platform::aviso(janela, texto, platform::Icon::Information, atencaoCadastrocategoria());
}

void erroCadastrocategoria(QWidget* janela, const QString& texto, const QString& titulo = QStringLiteral("Atenção"))
{
    platform::aviso(janela, texto, platform::Icon::Critical, titulo);
}

bool perguntaCadastrocategoria(QWidget* janela, const QString& texto, const QString& titulo = QStringLiteral("Atenção"))
{
    return platform::perguntaSimNao(janela, texto, titulo, platform::Button::No, platform::Icon::Question);
}

// A pick list: typed characters are discarded, a stored text is shown as it is.
QComboBox* listaCadastrocategoria(const char* nome, const QStringList& entradas = {})
{
    auto* c = nomeado(new QComboBox, nome);
    // A combo that is not editable can show only entries of its list. An editable one with a
    // read-only line edit refuses typing yet still displays a stored text that has since left the
    // list.
    c->setEditable(true);
    c->lineEdit()->setReadOnly(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo gets a completer by default, which has no use where nothing can be typed.
    c->setCompleter(nullptr);
    c->addItems(entradas);
    // Adding entries to an empty combo selects the first one, so the selection is cleared after
    // the fill, not before.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// Shows a text whether or not the list has it; an empty text blanks the box. No activated signal
// results, so the handlers for user choices stay quiet while a category is loaded.
void poeTextoCadastrocategoria(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The index is set first because changing it rewrites the line edit: for an unlisted text
    // findText gives -1, which blanks the box, and setEditText then puts the text back.
    c->setCurrentIndex(i);
    c->setEditText(texto);
}

void encheListaCadastrocategoria(QComboBox* c, const QStringList& entradas, const QString& texto)
{
    // Clearing also wipes the shown text, so the caller has to read any text it wants to keep
    // beforehand and pass it in.
    c->clear();
    c->addItems(entradas);
    poeTextoCadastrocategoria(c, texto);
}

void esvazia(QComboBox* c) { poeTextoCadastrocategoria(c, QString()); }

bool ehEnterCadastrocategoria(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Reads the whole table on each call and keeps no copy, so a list refresh picks up rules that were
// just edited in the rule form.
QList<Tributacao> regrasGravadas()
{
    QList<Tributacao> l;
    for (core::Registros r = cxCadastrocategoria().consulta(QStringLiteral("SELECT * FROM TRIBUTACAO")); !r.eof(); r.proximo())
        l << LeTributacao(r);
    return l;
}

// The imposto ("PIS", "COFINS") and direction of a rule-list kind.
QString impostoDoTipo(const QString& tipo) { return tipo.section(u' ', 0, 0); }
// For "PIS ENTRADA" the two functions give "PIS" and "ENTRADA". A kind without a space gives
// itself and an empty direction.
QString direcaoDoTipo(const QString& tipo) { return tipo.section(u' ', 1); }

} // namespace

FrmCadastroCategoria::FrmCadastroCategoria(QWidget* parent)
    : QDialog(parent)
    , m_TXTCOD(nomeado(new QLineEdit, "TXTCOD"))
    , m_TXTDSCPRO(nomeado(new QLineEdit, "TXTDSCPRO"))
    , m_cmbcst(listaCadastrocategoria("cmbcst"))
    , m_CMBTRIBICMS(listaCadastrocategoria("CMBTRIBICMS"))
    , m_cmbOrigemMercadoria(listaCadastrocategoria("cmbOrigemMercadoria", ListaOrigemCategoria()))
    , m_cmbTribSat(listaCadastrocategoria("cmbTribSat"))
    , m_cmbIPI(listaCadastrocategoria("cmbIPI"))
    , m_cmbISSQN(listaCadastrocategoria("cmbISSQN"))
    , m_chkPadraoProd(nomeado(new QCheckBox(QStringLiteral("Padrão no Cadastro de Produtos")), "chkPadraoProd"))
    , m_cmbTipoTrib(listaCadastrocategoria("cmbTipoTrib", ListaTiposRegraCategoria()))
    , m_cmbcstadd(listaCadastrocategoria("cmbcstadd"))
    , m_cmdtribadd(listaCadastrocategoria("cmdtribadd"))
    , m_CMDADDTRIB(nomeado(new QPushButton(QStringLiteral("+")), "CMDADDTRIB"))
    , m_GRIDTRIBICMS(nomeado(new core::Grade, "GRIDTRIBICMS"))
    , m_txtcfop(nomeado(new QLineEdit, "txtcfop"))
    , m_txtcfopfora(nomeado(new QLineEdit, "txtcfopfora"))
    , m_CMDADDCFOP(nomeado(new QPushButton(QStringLiteral("+")), "CMDADDCFOP"))
    , m_GRIDCFOP(nomeado(new core::Grade, "GRIDCFOP"))
    , m_grid(nomeado(new core::Grade, "grid"))
    , m_cmdNovo(nomeado(new QPushButton(QStringLiteral("NOVO")), "cmdNovo"))
    , m_cmdSalvar(nomeado(new QPushButton(QStringLiteral("SALVAR")), "cmdSalvar"))
    , m_cmdExcluir(nomeado(new QPushButton(QStringLiteral("EXCLUIR")), "cmdExcluir"))
    , m_CmdTributacao(nomeado(new QPushButton(QStringLiteral("CADASTRO DE TRIBUTAÇÃO")), "CmdTributacao"))
    , m_cmdSair(nomeado(new QPushButton(QStringLiteral("SAIR")), "cmdSair"))
{
    setObjectName(QStringLiteral("FrmCadastroCategoria"));
    setWindowTitle(QStringLiteral("CADASTRO DE CATEGORIAS DE TRIBUTAÇÃO"));
    // The layout has to be built before the events are wired, since ligaEventos finds the widgets
    // as children of the dialog and they become children only here.
    montaTela();
    ligaEventos();
    AtualizaListasCategoria();
    ListaCategorias();
    CarregaListaTributacaoSat();
    reiniciaGradeRegras();
    reiniciaGradeCfop();
}

FrmCadastroCategoria::~FrmCadastroCategoria()
{
    // The children outlive this destructor body and are destroyed by the base classes. With the
    // filters gone, an event sent to them during that teardown is no longer routed to a
    // half-destroyed form.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void FrmCadastroCategoria::montaTela()
{
    // Codes are whole numbers that CAT_COD (an INT) holds; letters never reach the box.
    m_TXTCOD->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_TXTCOD));
    // Ten characters are enough for 2147483647, the largest INT. The box still accepts 9999999999,
    // which CodigoInteiroValido refuses later.
    m_TXTCOD->setMaxLength(10);
    // Each box is tied by name to the column its text is stored in; if a box is saved to another
    // column, the name here has to follow.
    schema::LimitaLargura(m_TXTDSCPRO, CATEGORIA, QStringLiteral("CAT_DESC"));
    schema::LimitaLargura(m_txtcfop, CFOPS, QStringLiteral("CFOP"));
    schema::LimitaLargura(m_txtcfopfora, CFOPS, QStringLiteral("CFOPFORA"));

    auto* campos = new QGridLayout;
    // Puts the label in column c and the widget from c + 1 on. With c = 0 and a span of 3 the
    // widget covers columns 1 to 3, so the next pair in that row can start at 4.
    const auto linha = [&](int l, int c, const QString& texto, QWidget* w, int span = 1) {
        auto* r = new QLabel(texto);
        r->setBuddy(w);
        campos->addWidget(r, l, c);
        campos->addWidget(w, l, c + 1, 1, span);
    };
    linha(0, 0, QStringLiteral("*CÓDIGO"), m_TXTCOD);
    linha(0, 2, QStringLiteral("*DESCRIÇÃO"), m_TXTDSCPRO, 3);
    linha(1, 0, QStringLiteral("*CST ICMS"), m_cmbcst, 3);
    linha(1, 4, QStringLiteral("*TRIB ICMS"), m_CMBTRIBICMS);
    linha(2, 0, QStringLiteral("ORIGEM "), m_cmbOrigemMercadoria, 3);
    linha(2, 4, QStringLiteral("TRIBUTAÇÃO SAT"), m_cmbTribSat);
    linha(3, 0, QStringLiteral("*TRIB IPI"), m_cmbIPI, 3);
    linha(3, 4, QStringLiteral("*TRIB ISSQN"), m_cmbISSQN);
    campos->addWidget(m_chkPadraoProd, 4, 1, 1, 3);

    auto* add = new QGridLayout;
    add->addWidget(new QLabel(QStringLiteral("*TIPO TRIBUTAÇÃO")), 0, 0);
    add->addWidget(new QLabel(QStringLiteral("*CST ADICIONAR")), 0, 1);
    add->addWidget(new QLabel(QStringLiteral("*TRIB ADICIONAR")), 0, 2);
    add->addWidget(m_cmbTipoTrib, 1, 0);
    add->addWidget(m_cmbcstadd, 1, 1);
    add->addWidget(m_cmdtribadd, 1, 2);
    add->addWidget(m_CMDADDTRIB, 1, 3);
    add->setColumnStretch(1, 1);
    auto* regras = new QVBoxLayout;
    regras->addLayout(add);
    regras->addWidget(m_GRIDTRIBICMS);
    regras->addWidget(new QLabel(QStringLiteral("Duplo clique para remover a tributação")));

    auto* cfop = new QVBoxLayout;
    cfop->addWidget(new QLabel(QStringLiteral("CFOP DENTRO  CFOP FORA")));
    auto* parCfop = new QHBoxLayout;
    parCfop->addWidget(m_txtcfop);
    parCfop->addWidget(m_txtcfopfora);
    parCfop->addWidget(m_CMDADDCFOP);
    cfop->addLayout(parCfop);
    cfop->addWidget(m_GRIDCFOP);

    auto* meio = new QHBoxLayout;
    meio->addLayout(regras, 3);
    meio->addLayout(cfop, 1);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdNovo, m_cmdSalvar, m_cmdExcluir, m_CmdTributacao, m_cmdSair}) {
        // Push buttons in a dialog are auto-default, so Enter in a field could click one. Here
        // Enter moves between fields, hence the flag is off for these buttons and for the two add
        // buttons below.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    m_CMDADDTRIB->setAutoDefault(false);
    m_CMDADDCFOP->setAutoDefault(false);

    // This is the dialog's own layout. Adding the inner layouts to it makes the dialog the parent
    // of their widgets, which also settles who deletes them.
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(meio);
    tudo->addWidget(new QLabel(QStringLiteral("CATEGORIAS CADASTRADAS:")));
    tudo->addWidget(m_grid);
    tudo->addLayout(botoes);
    resize(1000, 720);
}

void FrmCadastroCategoria::ligaEventos()
{
    // The search is recursive, so it also reaches the line edit inside each combo; eventFilter has
    // to map that one back to its combo. A widget created after this loop would get no filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(m_cmdNovo, &QPushButton::clicked, this, &FrmCadastroCategoria::cmdNovo_Click);
    connect(m_cmdSalvar, &QPushButton::clicked, this, &FrmCadastroCategoria::cmdSalvar_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &FrmCadastroCategoria::cmdExcluir_Click);
    connect(m_CmdTributacao, &QPushButton::clicked, this, &FrmCadastroCategoria::CmdTributacao_Click);
    connect(m_cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_CMDADDTRIB, &QPushButton::clicked, this, &FrmCadastroCategoria::CMDADDTRIB_Click);
    connect(m_CMDADDCFOP, &QPushButton::clicked, this, &FrmCadastroCategoria::CMDADDCFOP_Click);
    // The activated signal comes from a user's choice alone, unlike currentIndexChanged.
    // Connecting to the latter would run these handlers during every refill and load.
    connect(m_cmbTipoTrib, &QComboBox::activated, this, &FrmCadastroCategoria::AtualizaListasCategoria);
    connect(m_CMBTRIBICMS, &QComboBox::activated, this, &FrmCadastroCategoria::CMBTRIBICMS_Click);
    // Both boxes share one handler; the flag says whether the rule (true) or the CST (false) was
    // picked.
    connect(m_cmdtribadd, &QComboBox::activated, this, [this] { tribAdd_Click(true); });
    connect(m_cmbcstadd, &QComboBox::activated, this, [this] { tribAdd_Click(false); });
    // Qt numbers data rows from 0, while the handlers read a row number that includes the fixed
    // rows. With one heading row a double click on Qt row 0 becomes row 1; in the CFOP grid, which
    // has no fixed row, it stays 0.
    const auto duplo = [this](core::Grade* g, void (FrmCadastroCategoria::*f)()) {
        connect(g, &QTableWidget::cellDoubleClicked, this, [this, g, f](int linha, int) {
            g->setRow(linha + g->FixedRows());
            (this->*f)();
        });
    };
    duplo(m_grid, &FrmCadastroCategoria::grid_DblClick);
    duplo(m_GRIDTRIBICMS, &FrmCadastroCategoria::GRIDTRIBICMS_DblClick);
    duplo(m_GRIDCFOP, &FrmCadastroCategoria::GRIDCFOP_DblClick);
}

void FrmCadastroCategoria::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // The position is set on the first show only, so a form that is hidden and shown again stays
    // where the user moved it. The integer division 50 / 15 gives y = 3.
    if (!m_ativadoUmaVez) {
        m_ativadoUmaVez = true;
        move(x(), 50 / 15);
    }
}

void FrmCadastroCategoria::reiniciaGradeRegras()
{
    // The column definitions name no grid: they collect in shared state until MontaCabecalhoGrid
    // applies them to one. The calls must therefore stay together, with no other grid's columns
    // defined in between. The loaders and cmdNovo_Click also use this method to start from an
    // empty grid.
    core::DefineColunaGrid(QStringLiteral("TIPO"), 1800, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CST"), 5500, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("TRIBUTAÇÃO"), 2875, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRIDTRIBICMS, QStringLiteral("TAHOMA"), 9);
}

void FrmCadastroCategoria::reiniciaGradeCfop()
{
    // Both columns get (5000 - 400) / 2 = 2300.
    const int largura = (5000 - 400) / 2;
    core::DefineColunaGrid(QStringLiteral("CFOP DENTRO"), largura, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CFOP FORA"), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRIDCFOP, QStringLiteral("TAHOMA"), 9);
    // This grid shows no heading, so the row just built is taken out again. It must stop being a
    // fixed row before it is removed as an ordinary one. From here on the pairs start at row 0,
    // whereas the entries of the other two grids start at row 1, and the loops and bounds below
    // depend on that.
    if (m_GRIDCFOP->FixedRows() == 1) {
        m_GRIDCFOP->setFixedRows(0);
        m_GRIDCFOP->RemoveItem(0);
    } else if (m_GRIDCFOP->Rows() > 1) {
        m_GRIDCFOP->RemoveItem(0);
    }
}

// ---- Lists ------------------------------------------------------------------

void FrmCadastroCategoria::AtualizaListasCategoria()
{
    // The six shown texts are read before any box is refilled, because a refill clears the box.
    // They go in with the request, and the result says which text each box shall show afterwards.
    const TextosListasCategoria mostrados {m_cmbcstadd->currentText(), m_cmdtribadd->currentText(),
                                           m_cmbIPI->currentText(),    m_cmbISSQN->currentText(),
                                           m_cmbcst->currentText(),    m_CMBTRIBICMS->currentText()};
    // The namespace qualifier is required: inside the class the plain name finds this method,
    // which hides the free function of the same name.
    const ListasCategoria l = taxation::AtualizaListasCategoria(regrasGravadas(), m_cmbTipoTrib->currentText(),
                                                                m_tipoLembrado, mostrados);
    encheListaCadastrocategoria(m_cmbcst, l.cst, l.textos.cst);
    encheListaCadastrocategoria(m_cmbcstadd, l.cstAdd, l.textos.cstAdd);
    encheListaCadastrocategoria(m_cmdtribadd, l.tribAdd, l.textos.tribAdd);
    encheListaCadastrocategoria(m_CMBTRIBICMS, l.tribIcms, l.textos.tribIcms);
    encheListaCadastrocategoria(m_cmbIPI, l.ipi, l.textos.ipi);
    encheListaCadastrocategoria(m_cmbISSQN, l.issqn, l.textos.issqn);
    // The remembered kind is an input of the next refresh, so it is stored after each one.
    m_tipoLembrado = l.tipoLembrado;
}

void FrmCadastroCategoria::ListaCategorias()
{
    // The headings are rebuilt first, so a refresh replaces the listed rows instead of adding to
    // them. The title CÓDIGO is also the key by which grid_DblClick finds the code.
    core::DefineColunaGrid(QStringLiteral("CÓDIGO"), 2000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("DESCRIÇÃO"), 8175, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_grid, QStringLiteral("TAHOMA"), 9);
    core::Registros r = cxCadastrocategoria().consulta(QStringLiteral("SELECT CAT_COD, CAT_DESC FROM CADASTRO_CATEGORIA ORDER BY CAT_COD DESC"));
    for (; !r.eof(); r.proximo())
        m_grid->adicionaCelulas({r.texto(0), r.texto(1)}, 1);
}

void FrmCadastroCategoria::CarregaListaTributacaoSat()
{
    // Unlike AtualizaListasCategoria, this refill keeps no shown text: the box ends up blank,
    // whatever it displayed before.
    m_cmbTribSat->clear();
    m_cmbTribSat->setEditText(QString());
    // CONCAT_WS leaves out NULL parts together with their separator: code 5 with description ABC
    // gives "5-ABC", and with a NULL description just "5".
    core::Registros r =
        cxCadastrocategoria().consulta(QStringLiteral("SELECT CONCAT_WS('-',TS_CODIGO,TS_DESCRICAO) AS TRIB FROM TRIBUTACAO_SAT"));
    for (; !r.eof(); r.proximo())
        m_cmbTribSat->addItem(r.texto(0));
    m_cmbTribSat->setCurrentIndex(-1);
    m_cmbTribSat->setEditText(QString());
}

// ---- Rule list ----------------------------------------------------------------

void FrmCadastroCategoria::CMBTRIBICMS_Click()
{
    // Picking an ICMS rule also sets the CST that the rule carries, so the two boxes agree. The
    // user can still choose another CST afterwards, as that box has no handler of its own.
    const QString regra = m_CMBTRIBICMS->currentText();
    if (regra.isEmpty())
        return;
    const QString cst = core::BuscaCampoCondicao(QStringLiteral("TRIB_CST"), QStringLiteral("TRIBUTACAO"),
                                                 QStringLiteral("TRIB_TIPO_CST = 'icms' AND TRIB_DESCRICAO = ?"),
                                                 QString(), {regra});
    // When no CST is found for the rule, the box keeps what it shows.
    if (!cst.isEmpty())
        poeTextoCadastrocategoria(m_cmbcst, cst);
}

// True means the caller may go on, which includes the cases with nothing to compare: a kind other
// than PIS or COFINS, or a CST or rule not yet chosen. False is returned only after the user has
// been told about the mismatch.
bool FrmCadastroCategoria::confereCompatibilidade()
{
    const QString tipo = m_cmbTipoTrib->currentText();
    const QString imposto = impostoDoTipo(tipo);
    const QString cst = m_cmbcstadd->currentText();
    const QString regra = m_cmdtribadd->currentText();
    if ((imposto != QLatin1String("PIS") && imposto != QLatin1String("COFINS")) || cst.isEmpty() || regra.isEmpty())
        return true;
    // Despite its name, the variable receives the rule's TRIB_CST. For the kind "PIS SAIDA" the
    // search is for type PIS, direction SAIDA and the chosen description, since a description
    // alone need not tell the directions apart.
    const QString aliquota = core::BuscaCampoCondicao(
        QStringLiteral("TRIB_CST"), QStringLiteral("TRIBUTACAO"),
        QStringLiteral("TRIB_TIPO_CST = ? AND TRIB_TIPO = ? AND TRIB_DESCRICAO = ?"), QString(),
        {imposto, direcaoDoTipo(tipo), regra});
    if (CstCompativelTributacao(aliquota, cst))
        return true;
    informaCadastrocategoria(this, MensagemCstIncompativel(imposto, cst, regra));
    return false;
}

void FrmCadastroCategoria::tribAdd_Click(bool daRegra)
{
    // For ICMS SAIDA the rule decides the CST, so picking a rule fills the CST box and picking a
    // CST does nothing.
    if (m_cmbTipoTrib->currentText() == QLatin1String("ICMS SAIDA")) {
        if (!daRegra || m_cmdtribadd->currentText().isEmpty())
            return;
        const QString cst = core::BuscaCampoCondicao(QStringLiteral("TRIB_CST"), QStringLiteral("TRIBUTACAO"),
                                                     QStringLiteral("TRIB_TIPO_CST = 'icms' AND TRIB_DESCRICAO = ?"),
                                                     QString(), {m_cmdtribadd->currentText()});
        if (!cst.isEmpty())
            poeTextoCadastrocategoria(m_cmbcstadd, cst);
        return;
    }
    // The result is dropped on purpose of timing: here the user is merely warned, and
    // CMDADDTRIB_Click repeats the check and stops on a mismatch.
    confereCompatibilidade();
}

void FrmCadastroCategoria::CMDADDTRIB_Click()
{
    const QString tipo = m_cmbTipoTrib->currentText();
    // An ICMS rule has its CST set once more, which overrides a CST picked after the rule. The
    // other kinds are checked instead, and on a mismatch the boxes stay filled for correction.
    if (tipo == QLatin1String("ICMS SAIDA")) {
        tribAdd_Click(true);
    } else if (!confereCompatibilidade()) {
        return;
    }
    // This is read after the branch above, because tribAdd_Click may just have changed the box.
    const QString cst = m_cmbcstadd->currentText();
    const QString regra = m_cmdtribadd->currentText();
    // A partly filled line sends the focus back to the kind. A wholly empty one means there is
    // nothing more to add, so the focus moves on to the next field.
    if (tipo.isEmpty() || cst.isEmpty() || regra.isEmpty()) {
        if (!tipo.isEmpty() || !cst.isEmpty() || !regra.isEmpty())
            m_cmbTipoTrib->setFocus();
        else
            core::FocaProximoCampo(m_CMDADDTRIB);
        return;
    }
    core::Grade* g = m_GRIDTRIBICMS;
    // Row 0 is the heading and the last row holds no entry, so a grid of five rows has its entries
    // in rows 1 to 3. Only a match in all three columns is a duplicate; the same kind may appear
    // with another CST or rule.
    for (int i = 1; i < g->Rows() - 1; ++i) {
        if (g->TextMatrix(i, 0) == tipo && g->TextMatrix(i, 1) == cst && g->TextMatrix(i, 2) == regra) {
            erroCadastrocategoria(this, QStringLiteral("TRIBUTAÇÃO JÁ ADICIONADA"), QStringLiteral("ATENÇÃO"));
            esvazia(m_cmbcstadd);
            esvazia(m_cmdtribadd);
            return;
        }
    }
    // The second argument is 1 for the grids with a heading row and 0 for the CFOP grid.
    // Afterwards the kind stays selected, so further rules of that kind can be added without
    // picking it again.
    g->adicionaCelulas({tipo, cst, regra}, 1);
    esvazia(m_cmbcstadd);
    esvazia(m_cmdtribadd);
}

void FrmCadastroCategoria::GRIDTRIBICMS_DblClick()
{
    core::Grade* g = m_GRIDTRIBICMS;
    const int linha = g->Row();
    // Two rows or fewer mean that no entry exists. The heading and the last row are refused as
    // well, so a stray double click removes nothing.
    if (g->Rows() <= 2 || linha < 1 || linha >= g->Rows() - 1)
        return;
    if (perguntaCadastrocategoria(this, QStringLiteral("Deseja remover esta tributação ?"), QString()))
        g->RemoveItem(linha);
}

// ---- CFOP pairs ---------------------------------------------------------------

void FrmCadastroCategoria::confereCfop(QLineEdit* campo)
{
    // Runs when the focus leaves either CFOP box. A blank is accepted, since the user may just be
    // passing through; a refused code is cleared, so CMDADDCFOP_Click then finds half a pair and
    // adds nothing.
    const QString cfop = campo->text();
    if (cfop.isEmpty())
        return;
    // Up to three characters are refused without a query; longer texts have to exist in the CFOP
    // table.
    if (cfop.size() <= 3) {
        erroCadastrocategoria(this, QStringLiteral("O CFOP digitado é invalido, verifique"));
        campo->clear();
    } else if (!core::ExisteRegistro(QStringLiteral("CFOP"), QStringLiteral("CFOP = ?"), {cfop})) {
        erroCadastrocategoria(this, QStringLiteral("O CFOP digitado é inexistente, verifique"));
        campo->clear();
    }
}

void FrmCadastroCategoria::CMDADDCFOP_Click()
{
    const QString dentro = m_txtcfop->text();
    const QString fora = m_txtcfopfora->text();
    // A pair needs both halves. With the first alone, it is kept and the form waits for the
    // second; with the second alone or neither, both boxes are cleared and the focus moves on.
    if (dentro.isEmpty() || fora.isEmpty()) {
        if (!dentro.isEmpty() && fora.isEmpty())
            return;
        m_txtcfop->clear();
        m_txtcfopfora->clear();
        core::FocaProximoCampo(m_CMDADDCFOP);
        return;
    }
    core::Grade* g = m_GRIDCFOP;
    // The pair counts as a whole: 5102 with 6102 and 5102 with 6108 can stand side by side, while
    // a second 5102 with 6102 is refused.
    for (int i = 0; i < g->Rows() - 1; ++i) {
        if (g->TextMatrix(i, 0) == dentro && g->TextMatrix(i, 1) == fora) {
            erroCadastrocategoria(this, QStringLiteral("CFOP JÁ ADICIONADO"), QStringLiteral("ATENÇÃO"));
            m_txtcfop->clear();
            m_txtcfopfora->clear();
            return;
        }
    }
    g->adicionaCelulas({dentro, fora}, 0);
    m_txtcfop->clear();
    m_txtcfopfora->clear();
}

void FrmCadastroCategoria::GRIDCFOP_DblClick()
{
    core::Grade* g = m_GRIDCFOP;
    const int linha = g->Row();
    // With no heading, row 0 is a real pair here; only the last row is out of bounds, so four rows
    // allow 0 to 2.
    if (g->Rows() <= 1 || linha < 0 || linha >= g->Rows() - 1)
        return;
    const QString texto = QStringLiteral("Deseja remover este CFOP (") + g->TextMatrix(linha, 0) + u'|'
        + g->TextMatrix(linha, 1) + QStringLiteral(") ?");
    if (perguntaCadastrocategoria(this, texto, QString()))
        g->RemoveItem(linha);
}

// ---- Loading ------------------------------------------------------------------

void FrmCadastroCategoria::grid_DblClick()
{
    core::Grade* g = m_grid;
    const int linha = g->Row();
    if (g->Rows() <= 2 || linha < 1 || linha >= g->Rows() - 1)
        return;
    if (!perguntaCadastrocategoria(this, QStringLiteral("Deseja visualizar essa categoria ?"), QString()))
        return;
    // The code is fetched by column title rather than by position, then handled as if it had been
    // typed and confirmed with Enter.
    m_TXTCOD->setText(core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO")));
    enterNoCodigo();
}

void FrmCadastroCategoria::enterNoCodigo()
{
    const QString codigo = m_TXTCOD->text().trimmed();
    // The format is tested first, so an empty or oversized text causes no query. An unknown code
    // is no error: what is on screen stays, and saving then creates a category with that code.
    if (CodigoInteiroValido(codigo) && core::ExisteRegistro(CATEGORIA, QStringLiteral("CAT_COD = ?"), {codigo}))
        CarregaCategoria();
    core::FocaProximoCampo(m_TXTCOD);
}

void FrmCadastroCategoria::CarregaCategoria()
{
    const QString codigo = m_TXTCOD->text().trimmed();
    // The checks come before any widget is touched, so a code that is invalid or was deleted
    // meanwhile leaves the form as it was.
    if (!CodigoInteiroValido(codigo))
        return;
    const core::Registros r = cxCadastrocategoria().consulta(QStringLiteral("SELECT * FROM CADASTRO_CATEGORIA WHERE CAT_COD = ?"), {codigo});
    if (r.eof())
        return;
    // A loaded category is saved back under its own code.
    m_codigoProposto.clear();
    // The box takes the code as stored, so a match typed as 007 is shown as 7. The two grid
    // loaders below read the code from this box and therefore come after it.
    m_TXTCOD->setText(r.texto(QStringLiteral("CAT_COD")));
    m_TXTDSCPRO->setText(r.texto(QStringLiteral("CAT_DESC")));
    poeTextoCadastrocategoria(m_cmbcst, r.texto(QStringLiteral("CAT_CST_ICMS")));
    poeTextoCadastrocategoria(m_CMBTRIBICMS, r.texto(QStringLiteral("CAT_TRIB_ICMS")));
    poeTextoCadastrocategoria(m_cmbOrigemMercadoria, r.texto(QStringLiteral("CAT_TRIB_ORIGEM")));
    poeTextoCadastrocategoria(m_cmbTribSat, r.texto(QStringLiteral("CAT_TRIB_TRIB_SAT")));
    poeTextoCadastrocategoria(m_cmbIPI, r.texto(QStringLiteral("CAT_TRIB_IPI")));
    poeTextoCadastrocategoria(m_cmbISSQN, r.texto(QStringLiteral("CAT_TRIB_ISSQN")));
    // Only "S" ticks the box; an empty or NULL flag counts as not the default.
    m_chkPadraoProd->setChecked(r.texto(QStringLiteral("CAT_TRIB_PADRAO")) == QLatin1String("S"));
    CarregaTributacoesCategoria(m_TXTCOD->text());
    CarregaCfopsCategoria(m_TXTCOD->text());
}

void FrmCadastroCategoria::CarregaTributacoesCategoria(const QString& codigo)
{
    // Resetting before the test means that an empty code leaves an empty grid, not the rules of
    // the category shown before.
    reiniciaGradeRegras();
    if (codigo.isEmpty())
        return;
    core::Registros r = cxCadastrocategoria().consulta(
        QStringLiteral("SELECT CADCATTRIB_TIPO, CADCATTRIB_CST, CADCATTRIB_TRIB FROM CADASTRO_CATEGORIA_TRIBUTACAO "
                       "WHERE CADCATTRIB_COD = ?"),
        {codigo});
    for (; !r.eof(); r.proximo()) {
        QString tipo = r.texto(0);
        // A rule stored with a blank kind is treated as ICMS SAIDA. It then counts for the
        // required kinds in cmdSalvar_Click, and the next save stores the kind explicitly.
        if (tipo.trimmed().isEmpty())
            tipo = QStringLiteral("ICMS SAIDA");
        m_GRIDTRIBICMS->adicionaCelulas({tipo, r.texto(1), r.texto(2)}, 1);
    }
}

void FrmCadastroCategoria::CarregaCfopsCategoria(const QString& codigo)
{
    reiniciaGradeCfop();
    if (codigo.isEmpty())
        return;
    core::Registros r = cxCadastrocategoria().consulta(
        QStringLiteral("SELECT CFOP, CFOPFORA FROM CFOP_CATEGORIA WHERE CAT = ? ORDER BY CFOP"), {codigo});
    for (; !r.eof(); r.proximo()) {
        // Pairs without an inside code are not listed, the same condition the save applies when it
        // collects the pairs.
        if (r.texto(0).trimmed().isEmpty())
            continue;
        m_GRIDCFOP->adicionaCelulas({r.texto(0), r.texto(1)}, 0);
    }
}

// ---- New, save, delete --------------------------------------------------------

void FrmCadastroCategoria::cmdNovo_Click()
{
    // The code is only proposed, not reserved: another workstation can take it before the save.
    // Remembering it here marks the category as new for as long as the box still holds this code.
    m_codigoProposto = core::ProximoCodigoLivre(CATEGORIA, QStringLiteral("CAT_COD"));
    m_TXTCOD->setText(m_codigoProposto);
    m_TXTDSCPRO->clear();
    for (QComboBox* c : {m_cmbcst, m_CMBTRIBICMS, m_cmbOrigemMercadoria, m_cmbTribSat, m_cmbIPI, m_cmbISSQN,
                         m_cmbTipoTrib, m_cmbcstadd, m_cmdtribadd})
        esvazia(c);
    m_txtcfop->clear();
    m_txtcfopfora->clear();
    m_chkPadraoProd->setChecked(false);
    reiniciaGradeRegras();
    reiniciaGradeCfop();
    // The method also runs as the reset after a save or a delete; the focus is moved only if the
    // box can take it.
    if (m_TXTDSCPRO->isEnabled() && m_TXTDSCPRO->isVisible())
        m_TXTDSCPRO->setFocus();
}

void FrmCadastroCategoria::cmdSalvar_Click()
{
    // The checks stop at the first problem, and they all come before the first question, so
    // nothing is asked about a category that cannot be saved.
    const QString codigo = m_TXTCOD->text().trimmed();
    if (codigo.isEmpty()) {
        informaCadastrocategoria(this, QStringLiteral("Código inválido, verifique."));
        return;
    }
    if (!CodigoInteiroValido(codigo)) {
        informaCadastrocategoria(this, QStringLiteral("Código inválido, verifique."));
        m_TXTCOD->setFocus();
        return;
    }
    if (m_TXTDSCPRO->text().isEmpty()) {
        informaCadastrocategoria(this, QStringLiteral("Descrição inválida, verifique."));
        return;
    }
    if (m_cmbcst->currentText().isEmpty()) {
        informaCadastrocategoria(this, QStringLiteral("CST do ICMS inválido, verifique."));
        return;
    }
    if (m_CMBTRIBICMS->currentText().isEmpty()) {
        informaCadastrocategoria(this, QStringLiteral("Tributação do ICMS inválida, verifique."));
        return;
    }
    QStringList tipos;
    // Only the kind of each rule matters for the check below.
    for (int i = 1; i < m_GRIDTRIBICMS->Rows() - 1; ++i)
        tipos << m_GRIDTRIBICMS->TextMatrix(i, 0);
    const std::pair<const char*, const char*> exigidos[] = {
        {"PIS ENTRADA", "Nenhuma tributação PIS Entrada encontrada, verifique."},
        {"PIS SAIDA", "Nenhuma tributação PIS Saida encontrada, verifique."},
        {"COFINS ENTRADA", "Nenhuma tributação COFINS Entrada encontrada, verifique."},
        {"COFINS SAIDA", "Nenhuma tributação COFINS Saida encontrada, verifique."},
        {"ICMS SAIDA", "Nenhuma tributação ICMS Saida encontrada, verifique."},
    };
    // Each of the five kinds must occur at least once, and the first absent one is reported. With
    // both PIS kinds, COFINS ENTRADA and ICMS SAIDA in the grid, the save stops at COFINS SAIDA.
    // The kinds are plain ASCII, while the messages contain accents and are therefore read as
    // UTF-8.
    for (const auto& [tipo, mensagem] : exigidos) {
        if (!tipos.contains(QString::fromLatin1(tipo))) {
            informaCadastrocategoria(this, QString::fromUtf8(mensagem));
            return;
        }
    }
    // Answering no drops the input: the list is read again and the form returns to a new category.
    if (!perguntaCadastrocategoria(this, QStringLiteral("Deseja salvar essa categoria ?"))) {
        ListaCategorias();
        cmdNovo_Click();
        return;
    }

    // The default flag: at most one category carries 'S'.
    enum class Padrao { NaoGrava, Marca, Desmarca };
    // NaoGrava leaves the flag column out of the statement, which is different from Desmarca,
    // which writes an empty flag.
    Padrao padrao = Padrao::NaoGrava;
    QString desmarcaOutra;
    // Looks up the code of the category now flagged "S"; the result is empty when there is none.
    const QString atual = core::BuscaCampo(QStringLiteral("CAT_TRIB_PADRAO"), QStringLiteral("CAT_COD"), CATEGORIA,
                                           QStringLiteral("S"), true);
    const bool marcado = m_chkPadraoProd->isChecked();
    // Suppose 3 is the default. Saving 5 ticked asks first: yes clears 3 and flags 5, no leaves
    // the flag column alone. Saving 5 unticked writes an empty flag to it. Saving 3 ticked writes
    // "S" again, and saving 3 unticked asks whether to give up the default; on no, 3 keeps its
    // flag. These questions come before the transaction opens, so no lock waits for an answer.
    if (atual.isEmpty()) {
        padrao = marcado ? Padrao::Marca : Padrao::NaoGrava;
    } else if (marcado && codigo != atual) {
        const QString descricao = core::BuscaCampo(QStringLiteral("CAT_COD"), QStringLiteral("CAT_DESC"), CATEGORIA,
                                                   atual, false);
        if (perguntaCadastrocategoria(this, QStringLiteral("Categoria '") + descricao
                               + QStringLiteral("' definida como padrão, deseja alterar ?"))) {
            desmarcaOutra = atual;
            padrao = Padrao::Marca;
        }
    } else if (marcado) {
        padrao = Padrao::Marca;
    } else if (codigo != atual) {
        padrao = Padrao::Desmarca;
    } else if (perguntaCadastrocategoria(this, QStringLiteral("Deseja remover a categoria '") + m_TXTDSCPRO->text()
                                  + QStringLiteral("' como padrão ?"))) {
        padrao = Padrao::Desmarca;
        m_chkPadraoProd->setChecked(false);
    }

    // The list is flat: three rules give nine strings, which the save reads back in steps of
    // three.
    QStringList regras;   // kind, CST, rule of each grid row, from the top
    for (int i = 1; i < m_GRIDTRIBICMS->Rows() - 1; ++i)
        regras << m_GRIDTRIBICMS->TextMatrix(i, 0) << m_GRIDTRIBICMS->TextMatrix(i, 1)
               << m_GRIDTRIBICMS->TextMatrix(i, 2);
    QStringList cfops;
    // Starts at 0 because this grid has no heading; each pair adds two strings.
    for (int i = 0; i < m_GRIDCFOP->Rows() - 1; ++i)
        if (!m_GRIDCFOP->TextMatrix(i, 0).isEmpty())
            cfops << m_GRIDCFOP->TextMatrix(i, 0) << m_GRIDCFOP->TextMatrix(i, 1);

    // Queues the header values for the next insert or update. The queue is shared, so this runs
    // right before the statement that uses it, in either branch of the save. When the flag is not
    // to be written, an update leaves the stored one as it is.
    const auto campos = [&] {
        if (padrao != Padrao::NaoGrava)
            core::AdicionaCampoValor(QStringLiteral("CAT_TRIB_PADRAO"),
                                     padrao == Padrao::Marca ? QStringLiteral("S") : QString());
        core::AdicionaCampoValor(QStringLiteral("CAT_DESC"), m_TXTDSCPRO->text(), QStringLiteral("Descrição"));
        core::AdicionaCampoValor(QStringLiteral("CAT_CST_ICMS"), m_cmbcst->currentText());
        core::AdicionaCampoValor(QStringLiteral("CAT_TRIB_ICMS"), m_CMBTRIBICMS->currentText());
        core::AdicionaCampoValor(QStringLiteral("CAT_TRIB_ORIGEM"), m_cmbOrigemMercadoria->currentText());
        core::AdicionaCampoValor(QStringLiteral("CAT_TRIB_TRIB_SAT"), m_cmbTribSat->currentText());
        core::AdicionaCampoValor(QStringLiteral("CAT_TRIB_IPI"), m_cmbIPI->currentText());
        core::AdicionaCampoValor(QStringLiteral("CAT_TRIB_ISSQN"), m_cmbISSQN->currentText());
    };
    // A category begun with NOVO takes its code under the lock on new codes: a code
    // another workstation took meanwhile moves this one to the next free code. A
    // loaded or typed code updates its row or becomes a category with that code.
    const bool novo = codigo == m_codigoProposto;
    // Receives the code really stored, which for a new category can differ from the one on screen.
    // The rules and pairs below must be written under this code.
    QString gravado = codigo;
    bool alterada = false;
    // The header, rules and pairs go in together: the commit is the last step, so a failure in any
    // statement before it leaves none of them committed.
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxCadastrocategoria());
        // The old default loses its flag in the same transaction that sets the new one, so other
        // connections do not see the change half done.
        if (!desmarcaOutra.isEmpty())
            cxCadastrocategoria().executa(QStringLiteral("UPDATE CADASTRO_CATEGORIA SET CAT_TRIB_PADRAO = '' WHERE CAT_COD = ?"),
                         {desmarcaOutra});
        if (novo) {
            // The callback has to store the code it is given, not the one on screen. If 12 was
            // proposed but is now taken and the highest code is 15, the chooser gives 16.
            gravado = core::GravaComNovoCodigo(cxCadastrocategoria(), CATEGORIA, QStringLiteral("CAT_COD"),
                                               [&](const QString& c) {
                                                   campos();
                                                   core::AdicionaCampoValor(QStringLiteral("CAT_COD"), c);
                                                   core::ExecutaInsert(CATEGORIA);
                                               },
                                               EscolheCodigoLivre(codigo, CATEGORIA, QStringLiteral("CAT_COD")));
        } else {
            // Whether the row exists decides between update and insert, and later which message is
            // shown. An update does not queue CAT_COD, as the row keeps its code.
            alterada = core::ExisteRegistro(CATEGORIA, QStringLiteral("CAT_COD = ?"), {codigo});
            campos();
            if (alterada) {
                core::ExecutaUpdate(CATEGORIA, QStringLiteral("CAT_COD = ?"), {codigo});
            } else {
                core::AdicionaCampoValor(QStringLiteral("CAT_COD"), codigo);
                core::ExecutaInsert(CATEGORIA);
            }
        }
        // The rules are replaced as a whole rather than compared one by one, so those removed from
        // the grid also leave the table. This has to follow the header, because only then is the
        // final code known.
        cxCadastrocategoria().executa(QStringLiteral("DELETE FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = ?"), {gravado});
        // Nine strings give i = 0, 3 and 6; the bound keeps i + 2 inside the list, and an empty
        // list inserts nothing.
        for (int i = 0; i + 2 < regras.size(); i += 3) {
            core::AdicionaCampoValor(QStringLiteral("CADCATTRIB_COD"), gravado);
            core::AdicionaCampoValor(QStringLiteral("CADCATTRIB_TIPO"), regras[i]);
            core::AdicionaCampoValor(QStringLiteral("CADCATTRIB_CST"), regras[i + 1]);
            core::AdicionaCampoValor(QStringLiteral("CADCATTRIB_TRIB"), regras[i + 2]);
            core::ExecutaInsert(REGRAS);
        }
        // The pairs are replaced in the same manner, with two strings for each row.
        cxCadastrocategoria().executa(QStringLiteral("DELETE FROM CFOP_CATEGORIA WHERE CAT = ?"), {gravado});
        for (int i = 0; i + 1 < cfops.size(); i += 2) {
            core::AdicionaCampoValor(QStringLiteral("CAT"), gravado);
            core::AdicionaCampoValor(QStringLiteral("CFOP"), cfops[i], QStringLiteral("CFOP DENTRO"));
            core::AdicionaCampoValor(QStringLiteral("CFOPFORA"), cfops[i + 1], QStringLiteral("CFOP FORA"));
            core::ExecutaInsert(CFOPS);
        }
        t.commit();
    });
    // Runs after success and failure alike: a save that broke off between queueing and executing
    // would otherwise leave values behind for the next statement of any form.
    core::LimpaCamposValores();
    // After a failure the form keeps its contents, so the user can try again.
    if (!gravou)
        return;
    informaCadastrocategoria(this, alterada ? QStringLiteral("Categoria alterada com sucesso.")
                           : QStringLiteral("Categoria salva com sucesso."));
    // Only a new category can end up with another code than the one shown, so both codes are
    // passed on for the notice.
    if (novo)
        registers::AvisaCodigoTrocado(this, codigo, gravado);
    ListaCategorias();
    // Comes after the save, so the code proposed next already takes the stored category into
    // account.
    cmdNovo_Click();
}

void FrmCadastroCategoria::cmdExcluir_Click()
{
    // The code is taken from the box as it stands; the category need not have been loaded first.
    const QString codigo = m_TXTCOD->text().trimmed();
    if (codigo.isEmpty())
        return;
    if (!perguntaCadastrocategoria(this, QStringLiteral("Deseja excluir essa categoria ?")))
        return;
    // The header goes together with its rules and pairs, so no rows remain under a code that a
    // later category could receive.
    const bool excluiu = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxCadastrocategoria());
        cxCadastrocategoria().executa(QStringLiteral("DELETE FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = ?"), {codigo});
        cxCadastrocategoria().executa(QStringLiteral("DELETE FROM CADASTRO_CATEGORIA WHERE CAT_COD = ?"), {codigo});
        cxCadastrocategoria().executa(QStringLiteral("DELETE FROM CFOP_CATEGORIA WHERE CAT = ?"), {codigo});
        t.commit();
    });
    // A failed delete leaves the form filled; the reset below runs only once the rows are gone.
    if (!excluiu)
        return;
    cmdNovo_Click();
    ListaCategorias();
}

void FrmCadastroCategoria::CmdTributacao_Click()
{
    // The answer comes back as text, "1" or "2" in the order of the two captions; any other result
    // opens nothing.
    const QString r = core::Pergunta2Opcoes(QStringLiteral("CAD. TRIBUTAÇÃO"), QStringLiteral("CAD. TRIBUTAÇÃO SAT"),
                                            QStringLiteral("QUAL CADASTRO DE TRIBUTAÇÃO DESEJA ACESSAR ?"),
                                            QStringLiteral("8000"), QStringLiteral("2500"));
    if (r == QLatin1String("1")) {
        // The form is opened by its registered name. The call is modal, so the refresh after it
        // runs once the form has closed and sees the rules changed there. Each branch reloads only
        // the lists that its own form feeds.
        core::abreFormularioModal(QStringLiteral("FrmCadastroTributacao"), QStringLiteral("CADASTRO DE TRIBUTAÇÃO"), this);
        AtualizaListasCategoria();
    } else if (r == QLatin1String("2")) {
        core::abreFormularioModal(QStringLiteral("frmTribSAT"), QStringLiteral("Tributação SAT"), this);
        CarregaListaTributacaoSat();
    }
}

// ---- Keys and focus -----------------------------------------------------------


bool FrmCadastroCategoria::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Escape closes the form from whichever child has the focus; returning true keeps the key
        // from being handled a second time by the widget.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (ehEnterCadastrocategoria(k)) {
            QWidget* w = qobject_cast<QWidget*>(obj);
            // A key in a combo can arrive through its inner line edit. Stepping up to the combo
            // makes the comparisons below work for both.
            if (w && qobject_cast<QComboBox*>(w->parentWidget()))
                w = w->parentWidget();
            if (w == m_TXTCOD) {
                enterNoCodigo();
                return true;
            }
            // This is the last header combo, so Enter jumps to the save button and passes over the
            // rule and CFOP boxes.
            if (w == m_cmbISSQN) {
                m_cmdSalvar->setFocus();
                return true;
            }
            // Enter on a button or a grid is not taken here and goes on to the widget.
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)) {
                core::FocaProximoCampo(w);
                return true;
            }
        }
        return false;
    }
    if (ev->type() == QEvent::FocusIn) {
        auto* w = qobject_cast<QWidget*>(obj);
        const bool campo = w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w));
        // The text is selected on entry so that typing replaces it. The description is left out,
        // so it can be edited without being overwritten, and so is the rule box.
        if (campo && w != m_TXTDSCPRO && w != m_cmdtribadd)
            core::SelecionaTexto(w);
        if (campo || qobject_cast<core::Grade*>(w))
            core::CorComFoco(w);
        // Focus events are only observed: returning false lets the widget process them too.
        return false;
    }
    if (ev->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(ev);
        // Opening a list or switching to another window does not count as leaving the field.
        // Without this exit, a half-typed CFOP would be checked and cleared when the user merely
        // changes windows.
        if (core::paraUmaLista(f) || f->reason() == Qt::ActiveWindowFocusReason)
            return false;
        if (auto* w = qobject_cast<QWidget*>(obj);
            w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<core::Grade*>(w)))
            core::CorSemFoco(w);
        // Runs only on a real change of field. The cast is valid because obj was just compared
        // with the two line edits.
        if (obj == m_txtcfop || obj == m_txtcfopfora)
            confereCfop(static_cast<QLineEdit*>(obj));
        else if (obj == m_TXTDSCPRO)
            core::LimpaTextoCampo(m_TXTDSCPRO);
        return false;
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmCadastroCategoria::keyPressEvent(QKeyEvent* ev)
{
    // The filter sits on the children only, so an Escape delivered to the dialog itself is handled
    // here.
    if (ev->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace taxation
