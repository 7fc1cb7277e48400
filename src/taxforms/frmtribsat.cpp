/*
 * Maintains tax profiles stored in TRIBUTACAO_SAT and prints the products with their profiles. The
 * group chosen for ICMS, PIS or COFINS decides which CSTs, calculation types and rates can be
 * entered, and validation follows the enabled state that results. Loading a row must therefore set
 * the group, run its handler, and then fill the dependent fields. m_codigoProposto and
 * m_codigoCarregado tell a new profile from a loaded one, which decides how cmdAdicionar_Click
 * writes it. A successful insert, update or delete ends by proposing a fresh code and reading the
 * list again.
 */
#include "frmtribsat.h"

#include "codigolivre.h"

#include "taxation/categorias.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/decimal.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "registers/novocodigo.h"
#include "reports/engine/relatorio.h"
#include "schema/larguras.h"

#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxation {
namespace {

using core::nomeado;

core::Conexao& cxTribsat() { return core::CONEXAO_GERAL(); }

const QString TABELA_TRIBSAT = QStringLiteral("TRIBUTACAO_SAT");

QString atencaoTribsat() { return QStringLiteral("Atenção"); }

bool perguntaTribsat(QWidget* janela, const QString& texto)
{
    return platform::perguntaSimNao(janela, texto, atencaoTribsat(), platform::Button::Yes, platform::Icon::Question);
}

// The lists accept free text, so a stored value missing from the current entries can still be
// shown. Typed text is not added to the entries or completed.
QComboBox* listaTribsat(const char* nome)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    return c;
}

// Selects the entry equal to the text, or none if it is absent, and then writes the text itself.
// The order matters because setCurrentIndex replaces the edit text with that of the entry. Neither
// call emits activated, so a caller that sets a tax group must run its click handler as well.
void poeTextoTribsat(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(i);
    c->setEditText(texto);
}

void encheListaTribsat(QComboBox* c, const QStringList& entradas)
{
    c->clear();
    c->addItems(entradas);
    // Qt selects the first item when items are added to an empty box, so the selection is undone
    // to make the operator choose.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

bool ehEnterTribsat(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The order is shared by two users. ListaTributacoesSat reads the columns in grid order, matching
// its 14 titles, and cmdAdicionar_Click pairs valores[i] with COLUNAS[i + 1], because the code at
// index 0 is written separately. For example valores[2], the ICMS group, goes to COLUNAS[3],
// TS_TRIB_ICMS. Adding or moving a column means changing the three lists together.
const char* const COLUNAS[] = {"TS_CODIGO",          "TS_DESCRICAO",        "TS_ORIGEM",        "TS_TRIB_ICMS",
                               "TS_TRIB_ICMS_CST",   "TS_TRIB_ICMS_ALIQ",   "TS_TRIB_PIS",      "TS_TRIB_PIS_CST",
                               "TS_TRIB_PIS_TIPO",   "TS_TRIB_PIS_ALIQ",    "TS_TRIB_COFINS",   "TS_TRIB_COFINS_CST",
                               "TS_TRIB_COFINS_TIPO", "TS_TRIB_COFINS_ALIQ"};

} // namespace

frmTribSAT::frmTribSAT(QWidget* parent)
    : QDialog(parent)
    , m_txtCodigo(nomeado(new QLineEdit, "txtCodigo"))
    , m_txtDescricao(nomeado(new QLineEdit, "txtDescricao"))
    , m_cmbOrigem(listaTribsat("cmbOrigem"))
    , m_cmbTribICMS(listaTribsat("cmbTribICMS"))
    , m_cmdCSTICMS(listaTribsat("cmdCSTICMS"))
    , m_txtAliquotaICMS(nomeado(new QLineEdit, "txtAliquotaICMS"))
    , m_pis {listaTribsat("cmdTribPIS"), listaTribsat("cmbCSTPIS"), listaTribsat("cmbTipoCalcPIS"), nomeado(new QLineEdit, "txtAliqBasePIS")}
    , m_cofins {listaTribsat("cmbTribCOFINS"), listaTribsat("cmbCSTCOFINS"), listaTribsat("cmbTipoCalcCOFINS"),
                nomeado(new QLineEdit, "txtAliqBaseCOFINS")}
    , m_GRID(nomeado(new core::Grade, "GRID"))
    , m_cmdNovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdNovo"))
    , m_cmdAdicionar(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdAdicionar"))
    , m_cmdExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "cmdExcluir"))
    , m_cmdRelatorio(nomeado(new QPushButton(QStringLiteral("Relatorio")), "cmdRelatorio"))
    , m_cmdSair(nomeado(new QPushButton(QStringLiteral("ESC - Sair")), "cmdSair"))
{
    setObjectName(QStringLiteral("frmTribSAT"));
    setWindowTitle(QStringLiteral("Tributação SAT"));
    montaTela();
    // This has to follow montaTela: the widgets become children of the dialog when its layouts
    // take them in. The search is recursive, so the inner line edits of the combo boxes are
    // included. A widget created later would not be watched.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(m_cmdNovo, &QPushButton::clicked, this, &frmTribSAT::NovaTributacaoSat);
    connect(m_cmdAdicionar, &QPushButton::clicked, this, &frmTribSAT::cmdAdicionar_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &frmTribSAT::cmdExcluir_Click);
    connect(m_cmdRelatorio, &QPushButton::clicked, this, &frmTribSAT::cmdRelatorio_Click);
    connect(m_cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmbTribICMS, &QComboBox::activated, this, &frmTribSAT::cmbTribICMS_Click);
    connect(m_pis.trib, &QComboBox::activated, this, [this] { TribPisCofins_Click(false); });
    connect(m_cofins.trib, &QComboBox::activated, this, [this] { TribPisCofins_Click(true); });
    // Qt counts data rows from 0, while Row() also counts the fixed header rows. With one fixed
    // row, a double click on Qt row 0 becomes row 1, the first row that GRID_DblClick accepts.
    connect(m_GRID, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        m_GRID->setRow(linha + m_GRID->FixedRows());
        GRID_DblClick();
    });

    setWindowTitle(QStringLiteral("Korvanto"));
    CarregaListasSat();
    NovaTributacaoSat();
    ListaTributacoesSat();
}

// The child widgets are destroyed later, by the base class destructor. Removing the filters here
// keeps events raised during that teardown from being routed through this dialog.
frmTribSAT::~frmTribSAT()
{
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void frmTribSAT::montaTela()
{
    m_txtCodigo->setMaxLength(10);
    schema::LimitaLargura(m_txtDescricao, TABELA_TRIBSAT, QStringLiteral("TS_DESCRICAO"));
    for (QLineEdit* e : {m_txtAliquotaICMS, m_pis.aliquota, m_cofins.aliquota})
        schema::LimitaLargura(e, TABELA_TRIBSAT, QStringLiteral("TS_TRIB_ICMS_ALIQ"));

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    topo->addWidget(new QLabel(QStringLiteral("Descrição")), 0, 1);
    topo->addWidget(m_txtCodigo, 1, 0);
    topo->addWidget(m_txtDescricao, 1, 1);
    topo->setColumnStretch(1, 1);
    auto* origem = nomeado(new QGroupBox(QStringLiteral("Origem da Mercadoria")), "fraOrigem");
    (new QVBoxLayout(origem))->addWidget(m_cmbOrigem);

    auto* icms = nomeado(new QGroupBox(QStringLiteral("ICMS")), "fraIcms");
    auto* li = new QGridLayout(icms);
    li->addWidget(new QLabel(QStringLiteral("Tributação")), 0, 0);
    li->addWidget(new QLabel(QStringLiteral("CST")), 0, 1);
    li->addWidget(new QLabel(QStringLiteral("Aliquota")), 0, 2);
    li->addWidget(m_cmbTribICMS, 1, 0);
    li->addWidget(m_cmdCSTICMS, 1, 1);
    li->addWidget(m_txtAliquotaICMS, 1, 2);
    // PIS and COFINS have the same four inputs, so one function lays out both. The box it returns
    // has no parent until it is added to the main layout.
    const auto quadro = [](const QString& titulo, const Grupo& g) {
        auto* q = new QGroupBox(titulo);
        auto* l = new QGridLayout(q);
        l->addWidget(new QLabel(QStringLiteral("Tributação")), 0, 0);
        l->addWidget(new QLabel(QStringLiteral("CST")), 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Tipo Calc.")), 0, 2);
        l->addWidget(new QLabel(QStringLiteral("Aliq %|R$")), 0, 3);
        l->addWidget(g.trib, 1, 0);
        l->addWidget(g.cst, 1, 1);
        l->addWidget(g.tipo, 1, 2);
        l->addWidget(g.aliquota, 1, 3);
        return q;
    };
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdNovo, m_cmdAdicionar, m_cmdExcluir, m_cmdRelatorio, m_cmdSair}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then click one of them. Here Enter moves between fields.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addWidget(origem);
    tudo->addWidget(icms);
    tudo->addWidget(quadro(QStringLiteral("PIS"), m_pis));
    tudo->addWidget(quadro(QStringLiteral("COFINS"), m_cofins));
    tudo->addWidget(new QLabel(QStringLiteral("Tributações Cadastradas:")));
    tudo->addWidget(m_GRID);
    tudo->addLayout(botoes);
    resize(1000, 700);
}

// Returns the lists to the state before any group is chosen: the dependent boxes are empty and
// disabled until a click handler opens them. The blank last entry in the group lists lets the
// operator undo a choice, which sends the handler to its final branch.
void frmTribSAT::CarregaListasSat()
{
    encheListaTribsat(m_cmbTribICMS, {"ICMS00", "ICMS40", "ICMSSN102", "ICMSSN900", ""});
    encheListaTribsat(m_cmdCSTICMS, {});
    m_cmdCSTICMS->setEnabled(false);
    m_txtAliquotaICMS->clear();
    m_txtAliquotaICMS->setEnabled(false);
    encheListaTribsat(m_pis.trib, {"PISALIQ", "PISQTDE", "PISNT", "PISSN", "PISST", "PISOUTR", ""});
    encheListaTribsat(m_cofins.trib, {"COFINSALIQ", "COFINSQTDE", "COFINSNT", "COFINSSN", "COFINSST", "COFINSOUTR", ""});
    for (const Grupo* g : {&m_pis, &m_cofins}) {
        encheListaTribsat(g->cst, {});
        encheListaTribsat(g->tipo, {});
        g->aliquota->clear();
        g->cst->setEnabled(false);
        g->tipo->setEnabled(false);
        g->aliquota->setEnabled(false);
    }
    encheListaTribsat(m_cmbOrigem, ListaOrigemSat());
    // Unlike the tax groups, the origin starts on its first entry.
    m_cmbOrigem->setCurrentIndex(0);
}

// Starts a new profile. The proposed code is remembered and the loaded code cleared, and that pair
// makes cmdAdicionar_Click treat an unchanged code as new. The code is merely proposed here; it is
// settled when the row is saved.
void frmTribSAT::NovaTributacaoSat()
{
    CarregaListasSat();
    m_codigoProposto = core::ProximoCodigoLivre(TABELA_TRIBSAT, QStringLiteral("TS_CODIGO"));
    m_codigoCarregado.clear();
    m_txtCodigo->setText(m_codigoProposto);
    m_txtDescricao->clear();
    // During construction the dialog is not yet visible, so the focus is left alone on that first
    // call.
    if (m_txtDescricao->isVisible())
        m_txtDescricao->setFocus();
}

// Rebuilds the CST list and opens or closes the rate for the chosen ICMS group. It erases the CST
// and rate already entered, so a loader has to call it before filling them.
void frmTribSAT::cmbTribICMS_Click()
{
    const QString g = m_cmbTribICMS->currentText();
    // The system date changes two lists. Up to 31/12/2015 ICMS40 offers 40, 41, 50 and 60, and
    // ICMSSN102 offers 102, 300 and 500. From 01/01/2016 the 50 disappears and the 400 is added,
    // giving 40, 41, 60 and 102, 300, 400, 500.
    const bool ate2015 = platform::hoje() <= QDate(2015, 12, 31);
    QStringList csts;
    bool aliquota = false;
    QString mostrado;
    if (g == QLatin1String("ICMS00")) {
        csts = {"00", "20", "90", ""};
        aliquota = true;
    } else if (g == QLatin1String("ICMS40")) {
        csts = {"40", "41"};
        if (ate2015)
            csts << QStringLiteral("50");
        csts << QStringLiteral("60");
    } else if (g == QLatin1String("ICMSSN102")) {
        csts = {"102", "300"};
        if (!ate2015)
            csts << QStringLiteral("400");
        csts << QStringLiteral("500");
    } else if (g == QLatin1String("ICMSSN900")) {
        csts = {"900", ""};
        mostrado = QStringLiteral("900");
        aliquota = true;
    } else {
        // A blank or unknown group closes both fields, so validation no longer asks for them.
        poeTextoTribsat(m_cmdCSTICMS, QString());
        m_txtAliquotaICMS->clear();
        m_cmdCSTICMS->setEnabled(false);
        m_txtAliquotaICMS->setEnabled(false);
        return;
    }
    encheListaTribsat(m_cmdCSTICMS, csts);
    poeTextoTribsat(m_cmdCSTICMS, mostrado);
    m_txtAliquotaICMS->clear();
    m_cmdCSTICMS->setEnabled(true);
    m_txtAliquotaICMS->setEnabled(aliquota);
}

// Sets the CST, type and rate of one tax from its group, erasing what they held. cstAberto,
// tipoAberto and aliquota say which fields accept input; tipoEscolhe offers both calculation
// types, while tipoFixo shows a single one.
void frmTribSAT::TribPisCofins_Click(bool cofins)
{
    const Grupo& g = cofins ? m_cofins : m_pis;
    const QString prefixo = QLatin1String(cofins ? "COFINS" : "PIS");
    const QString grupo = g.trib->currentText();
    // Removing the prefix lets both taxes share the branches below: "COFINSQTDE" and "PISQTDE"
    // both become "QTDE". Text without the expected prefix becomes empty and falls into the final
    // branch, which closes the three fields.
    const QString nome = grupo.startsWith(prefixo) ? grupo.mid(prefixo.size()) : QString();
    QStringList csts;
    QString cstMostrado, tipoFixo;
    bool cstAberto = true, tipoAberto = false, aliquota = true, tipoEscolhe = false;
    if (nome == QLatin1String("ALIQ")) {
        csts = {"01", "02", "05"};
        tipoFixo = QStringLiteral("ALIQ %");
    } else if (nome == QLatin1String("QTDE")) {
        csts = {"03"};
        cstMostrado = QStringLiteral("03");
        tipoFixo = QStringLiteral("ALIQ R$");
    } else if (nome == QLatin1String("NT")) {
        csts = {"04", "06", "07", "08", "09"};
        aliquota = false;
    } else if (nome == QLatin1String("SN")) {
        csts = {"49"};
        cstMostrado = QStringLiteral("49");
        aliquota = false;
    } else if (nome == QLatin1String("ST")) {
        // This group takes no CST: the box stays closed and blank, so validation skips it, but a
        // calculation type and a rate are required.
        cstAberto = false;
        tipoAberto = tipoEscolhe = true;
    } else if (nome == QLatin1String("OUTR")) {
        csts = {"99"};
        cstMostrado = QStringLiteral("99");
        tipoAberto = tipoEscolhe = true;
    } else {
        poeTextoTribsat(g.cst, QString());
        poeTextoTribsat(g.tipo, QString());
        g.aliquota->clear();
        g.cst->setEnabled(false);
        g.tipo->setEnabled(false);
        g.aliquota->setEnabled(false);
        return;
    }
    csts << QString();
    encheListaTribsat(g.cst, csts);
    poeTextoTribsat(g.cst, cstMostrado);
    if (tipoEscolhe)
        encheListaTribsat(g.tipo, {"ALIQ %", "ALIQ R$", ""});
    else if (!tipoFixo.isEmpty())
        encheListaTribsat(g.tipo, {tipoFixo, ""});
    else
        encheListaTribsat(g.tipo, {});
    // For ALIQ and QTDE the type is shown in a disabled box. It is still saved, because
    // cmdAdicionar_Click reads the text whether or not the box is enabled.
    poeTextoTribsat(g.tipo, tipoFixo);
    g.aliquota->clear();
    g.cst->setEnabled(cstAberto);
    g.tipo->setEnabled(tipoAberto);
    g.aliquota->setEnabled(aliquota);
}

// Fills the form from the row whose code is typed. An invalid or unknown code returns before
// anything is touched, so the operator can go on entering a new profile under that code.
// m_codigoCarregado is set once a row has been found.
void frmTribSAT::CarregaTributacaoSat()
{
    const QString codigo = m_txtCodigo->text().trimmed();
    if (!CodigoInteiroValido(codigo))
        return;
    const core::Registros r = cxTribsat().consulta(QStringLiteral("SELECT * FROM TRIBUTACAO_SAT WHERE TS_CODIGO = ?"), {codigo});
    if (r.eof())
        return;
    m_codigoCarregado = codigo;
    m_txtDescricao->setText(r.texto(QStringLiteral("TS_DESCRICAO")));
    poeTextoTribsat(m_cmbOrigem, r.texto(QStringLiteral("TS_ORIGEM")));
    poeTextoTribsat(m_cmbTribICMS, r.texto(QStringLiteral("TS_TRIB_ICMS")));
    // The group was set by code, which emits no activated signal, so the handler is called
    // directly. It clears the CST and the rate, hence both are filled after it.
    cmbTribICMS_Click();
    poeTextoTribsat(m_cmdCSTICMS, r.texto(QStringLiteral("TS_TRIB_ICMS_CST")));
    m_txtAliquotaICMS->setText(r.texto(QStringLiteral("TS_TRIB_ICMS_ALIQ")));
    for (bool cofins : {false, true}) {
        const Grupo& g = cofins ? m_cofins : m_pis;
        const QString p = QLatin1String(cofins ? "TS_TRIB_COFINS" : "TS_TRIB_PIS");
        poeTextoTribsat(g.trib, r.texto(p));
        // Same order as for ICMS: group, handler, then the three dependent values. Calling the
        // handler last would wipe them.
        TribPisCofins_Click(cofins);
        poeTextoTribsat(g.cst, r.texto(p + QStringLiteral("_CST")));
        poeTextoTribsat(g.tipo, r.texto(p + QStringLiteral("_TIPO")));
        g.aliquota->setText(r.texto(p + QStringLiteral("_ALIQ")));
    }
}

void frmTribSAT::ListaTributacoesSat()
{
    const char* titulos[] = {"COD",      "DESC",    "ORIGEM",    "TRIB ICMS", "CST ICMS", "ALIQ ICMS", "TRIB PIS",
                             "CST PIS",  "TIPO ALIQ", "ALIQ PIS", "TRIB COF",  "CST COF",  "TIPO ALIQ", "ALIQ COF"};
    // The column definitions feed the header call below, so they come first. The code column is
    // 500 wide, the description 1965 and the others 1000.
    for (int i = 0; i < 14; ++i)
        core::DefineColunaGrid(QString::fromLatin1(titulos[i]), i == 0 ? 500 : (i == 1 ? 1965 : 1000),
                               QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRID, QStringLiteral("TAHOMA"), 10);
    core::Registros r = cxTribsat().consulta(QStringLiteral("SELECT * FROM TRIBUTACAO_SAT ORDER BY TS_CODIGO DESC"));
    for (; !r.eof(); r.proximo()) {
        QStringList celulas;
        for (const char* c : COLUNAS)
            celulas << r.texto(QString::fromLatin1(c));
        // The grid shows just the part of the origin before its first hyphen: "0 - Nacional"
        // becomes "0". The stored text is unchanged, and editing reads the row again from the
        // table, so the short form never gets back into the form.
        const QString origem = celulas[2];
        const int traco = origem.indexOf(u'-');
        celulas[2] = traco < 0 ? origem : origem.left(traco).trimmed();
        m_GRID->adicionaCelulas(celulas, 1);
    }
}

void frmTribSAT::GRID_DblClick()
{
    const int linha = m_GRID->Row();
    // Row 0 is the header and the last row holds no profile, so with Rows() at 6 the rows 1 to 4
    // can be edited.
    if (m_GRID->Rows() <= 2 || linha < 1 || linha >= m_GRID->Rows() - 1)
        return;
    if (!perguntaTribsat(this, QStringLiteral("Deseja editar essa tributação ?")))
        return;
    // The code is looked up by column title, so moving the column does not break this. The title
    // "TIPO ALIQ" occurs twice, so those columns could not be told apart this way.
    m_txtCodigo->setText(core::CelulaPorTitulo(m_GRID, linha, QStringLiteral("COD")));
    CarregaTributacaoSat();
    core::FocaProximoCampo(m_txtCodigo);
}

// Validates, asks for confirmation and writes. The checks run in a fixed order and the first
// failure shows its message, puts the focus on the field and ends the method. Fields that depend
// on a group are checked while they are enabled, which ties these rules to cmbTribICMS_Click and
// TribPisCofins_Click.
void frmTribSAT::cmdAdicionar_Click()
{
    const auto falha = [this](const char* texto, QWidget* foco) {
        platform::aviso(this, QString::fromUtf8(texto), platform::Icon::Critical, atencaoTribsat());
        foco->setFocus();
        return;
    };
    const auto numero = [](QLineEdit* e) { return core::Decimal::ehNumero(e->text()); };
    const QString codigo = m_txtCodigo->text().trimmed();
    if (codigo.isEmpty() || !CodigoInteiroValido(codigo))
        return falha("Código invalido, verifique.", m_txtCodigo);
    if (m_txtDescricao->text().isEmpty())
        return falha("Descrição invalida, verifique.", m_txtDescricao);
    if (m_cmbOrigem->currentText().isEmpty())
        return falha("Origem invalida, verifique.", m_cmbOrigem);
    if (m_cmbTribICMS->currentText().isEmpty())
        return falha("Tributação ICMS não selecionada, verifique.", m_cmbTribICMS);
    if (m_pis.trib->currentText().isEmpty())
        return falha("Tributação PIS não selecionada, verifique.", m_pis.trib);
    if (m_cofins.trib->currentText().isEmpty())
        return falha("Tributação COFINS não selecionada, verifique.", m_cofins.trib);
    if (m_cmdCSTICMS->isEnabled() && m_cmdCSTICMS->currentText().isEmpty())
        return falha("CST ICMS não selecionado, verifique.", m_cmdCSTICMS);
    if (m_pis.cst->isEnabled() && m_pis.cst->currentText().isEmpty())
        return falha("CST PIS não selecionado, verifique.", m_pis.cst);
    if (m_cofins.cst->isEnabled() && m_cofins.cst->currentText().isEmpty())
        return falha("CST COFINS não selecionado, verifique.", m_cofins.cst);
    if (m_pis.tipo->isEnabled() && m_pis.tipo->currentText().isEmpty())
        return falha("Tipo Calculo PIS não selecionado, verifique.", m_pis.tipo);
    if (m_cofins.tipo->isEnabled() && m_cofins.tipo->currentText().isEmpty())
        return falha("Tipo Calculo COFINS não selecionado, verifique.", m_cofins.tipo);
    if (m_txtAliquotaICMS->isEnabled() && !numero(m_txtAliquotaICMS))
        return falha("Aliquota ICMS invalida, verifique.", m_txtAliquotaICMS);
    if (m_pis.aliquota->isEnabled() && !numero(m_pis.aliquota))
        return falha("Aliquota PIS invalida, verifique.", m_pis.aliquota);
    if (m_cofins.aliquota->isEnabled() && !numero(m_cofins.aliquota))
        return falha("Aliquota COFINS invalida, verifique.", m_cofins.aliquota);

    // Disabled fields are included with the text they show. A PISQTDE profile, for instance,
    // stores the type "ALIQ R$" although that box is closed to input.
    const QStringList valores {m_txtDescricao->text(),     m_cmbOrigem->currentText(),    m_cmbTribICMS->currentText(),
                               m_cmdCSTICMS->currentText(), m_txtAliquotaICMS->text(),    m_pis.trib->currentText(),
                               m_pis.cst->currentText(),    m_pis.tipo->currentText(),    m_pis.aliquota->text(),
                               m_cofins.trib->currentText(), m_cofins.cst->currentText(), m_cofins.tipo->currentText(),
                               m_cofins.aliquota->text()};
    const auto campos = [&] {
        for (int i = 0; i < valores.size(); ++i)
            core::AdicionaCampoValor(QString::fromLatin1(COLUNAS[i + 1]), valores[i]);
    };
    // A profile begun with "Novo" (not loaded) takes its code under the lock on new
    // codes: one another workstation took meanwhile moves it to the next free code
    // and never replaces the other one's row.
    const bool novo = codigo == m_codigoProposto && m_codigoCarregado != codigo;
    // Say 12 was proposed. Left as it is, it counts as new. If the operator types 7 instead, the
    // row is updated when 7 exists and otherwise inserted under exactly that code. If 12 was saved
    // elsewhere and then loaded here, m_codigoCarregado equals it, so it is an update and not a
    // new profile.
    const bool existe = !novo && core::ExisteRegistro(TABELA_TRIBSAT, QStringLiteral("TS_CODIGO = ?"), {codigo});
    // Answering no discards the entered data: the form goes back to a new profile and the list is
    // read again.
    if (!perguntaTribsat(this, existe ? QStringLiteral("Deseja alterar essa tributação ?")
                               : QStringLiteral("Deseja adicionar essa tributação ?"))) {
        NovaTributacaoSat();
        ListaTributacoesSat();
        return;
    }
    // Keeps the typed code unless the new-code branch returns another, so that the two can be
    // compared in the notice after saving.
    QString gravado = codigo;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxTribsat());
        if (novo) {
            gravado = core::GravaComNovoCodigo(cxTribsat(), TABELA_TRIBSAT, QStringLiteral("TS_CODIGO"),
                                               [&](const QString& c) {
                                                   // The row must use the code handed to this callback,
                                                   // not the one on screen, because the proposed code
                                                   // may have been taken in the meantime.
                                                   core::AdicionaCampoValor(QStringLiteral("TS_CODIGO"), c);
                                                   campos();
                                                   core::ExecutaInsert(TABELA_TRIBSAT);
                                               },
                                               EscolheCodigoLivre(codigo, TABELA_TRIBSAT, QStringLiteral("TS_CODIGO")));
        } else if (existe) {
            campos();
            core::ExecutaUpdate(TABELA_TRIBSAT, QStringLiteral("TS_CODIGO = ?"), {codigo});
        } else {
            core::AdicionaCampoValor(QStringLiteral("TS_CODIGO"), codigo);
            campos();
            core::ExecutaInsert(TABELA_TRIBSAT);
        }
        // Committing is the last step, so an exception from the insert or update leaves the block
        // before it.
        t.commit();
    });
    // The field list in core is shared between writes. It is emptied whether or not this one
    // succeeded, so that values left by a failed write cannot end up in the next statement.
    core::LimpaCamposValores();
    // After a failed write the form keeps its content, so the operator can try again without
    // retyping.
    if (!gravou)
        return;
    if (novo)
        registers::AvisaCodigoTrocado(this, codigo, gravado);
    NovaTributacaoSat();
    ListaTributacoesSat();
}

// Deletes the profile whose code is in the box, whether or not it was loaded first.
void frmTribSAT::cmdExcluir_Click()
{
    const QString codigo = m_txtCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    if (!perguntaTribsat(this, QStringLiteral("Deseja excluir essa tributação ?")))
        return;
    // Products point to a profile through PROD_TRIB_SAT. One still in use is refused, since
    // deleting it would leave those products referring to a row that no longer exists.
    if (core::ExisteRegistro(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_TRIB_SAT = ?"), {codigo})) {
        platform::aviso(this, QStringLiteral("Existem produtos com essa tributação, remova antes de excluir."),
                        platform::Icon::Critical, atencaoTribsat());
        return;
    }
    if (!CodigoInteiroValido(codigo))
        return;
    const bool excluiu = core::ExecutaGravacao(this, [&] {
        cxTribsat().executa(QStringLiteral("DELETE FROM TRIBUTACAO_SAT WHERE TS_CODIGO = ?"), {codigo});
    });
    if (!excluiu)
        return;
    NovaTributacaoSat();
    ListaTributacoesSat();
}

// The left join keeps products without a matching profile, with its columns null. The profile code
// is sorted as text, so 10 comes before 2, but products that share a profile stay together.
core::Registros ConsultaTributacaoSat()
{
    return cxTribsat().consulta(QStringLiteral(
        "SELECT PROD_CODIGO, PROD_NOME, PROD_CFOP, TRIBUTACAO_SAT.* FROM PRODUTOS "
        "LEFT JOIN TRIBUTACAO_SAT ON TS_CODIGO = PROD_TRIB_SAT "
        "ORDER BY CAST(PROD_TRIB_SAT AS CHAR), PROD_CFOP, PROD_NOME"));
}

// Takes over the rows it is given and stamps the report with today's date, for example 05/03/2024
// for 5 March 2024.
reports::Relatorio RelatorioTributacaoSat(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("taxation"), QStringLiteral("ActvRelTribSat"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

void frmTribSAT::cmdRelatorio_Click()
{
    core::Registros linhas = ConsultaTributacaoSat();
    // The test comes before the move, since linhas must not be read once the report has taken it.
    if (linhas.eof()) {
        platform::aviso(this, QStringLiteral("Nenhuma informação encontrada."), platform::Icon::Information,
                        atencaoTribsat());
        return;
    }
    RelatorioTributacaoSat(std::move(linhas)).visualiza(this);
}

// ---- Keys -----------------------------------------------------------------------


bool frmTribSAT::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // The filter sits on the child widgets, so Escape closes the dialog before the focused
        // field can use the key.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (ehEnterTribsat(k)) {
            QWidget* w = qobject_cast<QWidget*>(obj);
            // In an editable combo box the key may arrive at the inner line edit. Stepping up to
            // the combo box makes the next field count from the whole control and not from its
            // inner part.
            if (w && qobject_cast<QComboBox*>(w->parentWidget()))
                w = w->parentWidget();
            if (w == m_txtCodigo) {
                // Enter on a filled code tries to load that profile. The focus moves on in either
                // case, so an unused code leads straight into entering a new one.
                if (!m_txtCodigo->text().trimmed().isEmpty())
                    CarregaTributacaoSat();
                core::FocaProximoCampo(w);
                return true;
            }
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
                core::FocaProximoCampo(w);
                return true;
            }
        }
        // Other keys go on to the widget unchanged, as does Enter on a button or the grid.
        return false;
    }
    if (ev->type() == QEvent::FocusIn) {
        auto* w = qobject_cast<QWidget*>(obj);
        const bool campo = w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w));
        // Fields get their text selected as well as the focus colour; the grid gets the colour
        // alone.
        if (campo)
            core::SelecionaTexto(w);
        if (campo || qobject_cast<core::Grade*>(w))
            core::CorComFoco(w);
        return false;
    }
    if (ev->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(ev);
        auto* w = qobject_cast<QWidget*>(obj);
        // The colour stays when paraUmaLista accepts the event or when the whole window loses
        // activation, because in the latter case the field still has the focus within its window.
        if (!core::paraUmaLista(f) && f->reason() != Qt::ActiveWindowFocusReason && w
            && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<core::Grade*>(w)))
            core::CorSemFoco(w);
        return false;
    }
    return QDialog::eventFilter(obj, ev);
}

void frmTribSAT::keyPressEvent(QKeyEvent* ev)
{
    // Covers Escape when the dialog itself receives the key, which the filter on its children does
    // not see.
    if (ev->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace taxation
