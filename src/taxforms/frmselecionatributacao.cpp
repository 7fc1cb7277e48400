/*
 * Lets the user pick a tax rule for a product, or edit the product's own list of CST and rule
 * pairs. The openers at the end go through abre, which empties the shared result, sets the
 * product, mode and candidates on a new form, calls Carrega and runs it modally. In a selection
 * mode the grid is filled at the first show, and a confirmed double-click or Enter puts the row in
 * TRIBUTACAO_ESCOLHIDA before closing. In list editing the grid itself is the working copy: each
 * pair added or removed there is followed at once by a save of the whole grid.
 */
#include "frmselecionatributacao.h"

#include "products/produtostributacao.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace taxation {
namespace {

using core::nomeado;

core::Conexao& cxSelecionatributacao() { return core::CONEXAO_GERAL(); }

// These texts both title the columns in MontaGradeTributacoes and find the cells through
// CelulaPorTitulo, so both uses must keep the same constant.
const QString CST = QStringLiteral("CST");
const QString TRIBUTACAO_COL = QStringLiteral("TRIBUTAÇÃO");

QString atencaoSelecionatributacao() { return QStringLiteral("Atenção"); }

void erroSelecionatributacao(QWidget* janela, const QString& texto, const QString& titulo = QStringLiteral("Atenção"))
{
    platform::aviso(janela, texto, platform::Icon::Critical, titulo);
}

bool perguntaSelecionatributacao(QWidget* janela, const QString& texto)
{
    return platform::perguntaSimNao(janela, texto, atencaoSelecionatributacao(), platform::Button::No, platform::Icon::Question);
}

// The hint line: the text, blanks, then "ESC - Sair" at the right end.
QString dica(const char* texto, int brancos)
{
    // The count of blanks is chosen per text, fewer for a longer one: 39 characters with 86 blanks
    // and 42 with 83 both put 125 characters before the ESC part.
    return QString::fromUtf8(texto) + QString(brancos, u' ') + QStringLiteral("ESC - Sair");
}

// Qt gives the main Enter key and the keypad one different codes, so both are tested.
bool ehEnterSelecionatributacao(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The widget with shapes drawn around it, each a little outside the next
// (shapes take no mouse clicks, so they lie behind the widget, not around it).
QWidget* emFormas(QWidget* dentro, const QList<core::Forma*>& formas)
{
    // Shapes and widget share cell (0, 0) of one grid layout, so they overlap, and growing margins
    // make the frames. With three shapes the margins are 0, 2 and 4, and the widget gets 6. The
    // box is returned without a parent; the layout it is added to gives it one.
    auto* caixa = new QWidget;
    auto* celula = new QGridLayout(caixa);
    celula->setContentsMargins(0, 0, 0, 0);
    int margem = 0;
    for (core::Forma* f : formas) {
        auto* l = new QVBoxLayout;
        l->setContentsMargins(margem, margem, margem, margem);
        l->addWidget(f);
        celula->addLayout(l, 0, 0);
        margem += 2;
    }
    auto* l = new QVBoxLayout;
    l->setContentsMargins(margem, margem, margem, margem);
    l->addWidget(dentro);
    celula->addLayout(l, 0, 0);
    // Raising in list order leaves the outermost shape at the bottom; the widget is raised last so
    // that no shape covers it.
    for (core::Forma* f : formas)
        f->raise();
    dentro->raise();
    return caixa;
}

} // namespace

// The reference leads to a function-local static, so a caller can assign through the call and the
// text outlives each picker. The picker itself just reads it, in ListaTributacoesSelecao.
QString& ULT_TRIB_UTILIZADA_NFE()
{
    static QString s;
    return s;
}

QString& ULT_TRIB_UTILIZADA_NFE_ANTIGA()
{
    static QString s;
    return s;
}

std::optional<ParCstTributacao>& TRIBUTACAO_ESCOLHIDA()
{
    static std::optional<ParCstTributacao> s;
    return s;
}

void reiniciaSelecaoTributacao()
{
    ULT_TRIB_UTILIZADA_NFE().clear();
    ULT_TRIB_UTILIZADA_NFE_ANTIGA().clear();
    TRIBUTACAO_ESCOLHIDA().reset();
}

FrmSelecionaTributacao::FrmSelecionaTributacao(QWidget* parent)
    : QDialog(parent)
    , m_lblproduto(nomeado(new QLabel, "lblproduto"))
    , m_cmbCst(nomeado(new QLabel, "cmbCst"))
    , m_CMBTRIBICMS(nomeado(new QComboBox, "CMBTRIBICMS"))
    , m_cmdConfirmar(nomeado(new QPushButton(QStringLiteral("ADICIONAR")), "cmdConfirmar"))
    , m_cmdCadTribut(nomeado(new QPushButton(QStringLiteral("CAD. TRIBUTAÇÃO")), "cmdCadTribut"))
    , m_GRIDTRIBICMS(nomeado(new core::Grade, "GRIDTRIBICMS"))
{
    setObjectName(QStringLiteral("FrmSelecionaTributacao"));
    setWindowTitle(QStringLiteral("Seleção de Tributação"));
    // montaTela has to run before the loop below: its layouts make the widgets children of the
    // dialog, and it creates the combo's line edit. A widget added later would get no event
    // filter.
    montaTela();
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(m_cmdConfirmar, &QPushButton::clicked, this, &FrmSelecionaTributacao::cmdConfirmar_Click);
    connect(m_cmdCadTribut, &QPushButton::clicked, this, &FrmSelecionaTributacao::cmdCadTribut_Click);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the combo in Carrega does not replace the product's stored CST with that of the rule.
    connect(m_CMBTRIBICMS, &QComboBox::activated, this, &FrmSelecionaTributacao::CMBTRIBICMS_Click);
    // The signal counts table rows without the fixed ones, while Row() counts them: with one fixed
    // row, table row 0 is Row 1. The row is set first because GRIDTRIBICMS_DblClick reads it from
    // the grid.
    connect(m_GRIDTRIBICMS, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        m_GRIDTRIBICMS->setRow(linha + m_GRIDTRIBICMS->FixedRows());
        GRIDTRIBICMS_DblClick();
    });
    // Key code 13 is the carriage return, so Enter on the grid acts as a double-click on the
    // current row.
    connect(m_GRIDTRIBICMS, &core::Grade::KeyPress, this, [this](int* tecla) {
        if (*tecla == 13)
            GRIDTRIBICMS_DblClick();
    });
    MontaGradeTributacoes();
}

FrmSelecionaTributacao::~FrmSelecionaTributacao()
{
    // The base class destructor deletes the child widgets after this class's part is gone. With
    // the filters removed, events raised during that teardown no longer come to this dialog.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void FrmSelecionaTributacao::montaTela()
{
    // The rule is chosen from the list only: typed characters never reach it.
    m_CMBTRIBICMS->setEditable(true);
    // The line edit exists only once the combo is editable, so the call above must come first.
    // Read-only stops typing, yet setEditText can still show a rule name that is not in the list.
    m_CMBTRIBICMS->lineEdit()->setReadOnly(true);
    m_CMBTRIBICMS->setInsertPolicy(QComboBox::NoInsert);
    m_CMBTRIBICMS->setCompleter(nullptr);
    m_cmbCst->setMinimumWidth(260);
    m_cmbCst->setFrameShape(QFrame::Box);

    const char* rotulos[] = {"PRODUTO", "*CST ICMS SAIDA", "*TRIB ICMS SAIDA", ""};
    // The object names run from Label1(0) to Label1(3). The temporary byte array behind
    // constData() lives until the nomeado call has returned.
    for (int i = 0; i < 4; ++i)
        m_rotulos[i] = nomeado(new QLabel(QString::fromUtf8(rotulos[i])),
                               QStringLiteral("Label1(%1)").arg(i).toUtf8().constData());
    m_rotulos[1]->setBuddy(m_CMBTRIBICMS);
    m_rotulos[2]->setBuddy(m_CMBTRIBICMS);

    // Shape2 frames the product, Shape1 the pair being added, Shape3 the rule
    // list, Shape4 to Shape6 the grid.
    const char* nomes[] = {"Shape1", "Shape2", "Shape3", "Shape4", "Shape5", "Shape6"};
    // The index is one below the number in the name: m_shapes[1] is Shape2 and m_shapes[3] is
    // Shape4.
    for (int i = 0; i < 6; ++i)
        m_shapes[i] = nomeado(new core::Forma, nomes[i]);
    auto* produto = new QWidget;
    auto* layProduto = new QHBoxLayout(produto);
    layProduto->setContentsMargins(4, 4, 4, 4);
    layProduto->addWidget(m_rotulos[0]);
    layProduto->addWidget(m_lblproduto, 1);
    m_areaProduto = emFormas(produto, {m_shapes[1]});

    auto* par = new QWidget;
    auto* layPar = new QGridLayout(par);
    layPar->setContentsMargins(4, 4, 4, 4);
    layPar->addWidget(m_rotulos[1], 0, 0);
    layPar->addWidget(m_rotulos[2], 0, 1);
    layPar->addWidget(m_cmbCst, 1, 0);
    layPar->addWidget(emFormas(m_CMBTRIBICMS, {m_shapes[2]}), 1, 1);
    layPar->addWidget(m_cmdConfirmar, 1, 2);
    layPar->addWidget(m_cmdCadTribut, 1, 3);
    layPar->setColumnStretch(1, 1);
    m_areaPar = emFormas(par, {m_shapes[0]});

    // Buttons in a QDialog are auto-default, so Enter pressed in another widget could click one of
    // them. Here Enter has its own meaning in the combo and in the grid.
    for (QPushButton* b : {m_cmdConfirmar, m_cmdCadTribut})
        b->setAutoDefault(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_areaProduto);
    raiz->addWidget(m_areaPar);
    raiz->addWidget(emFormas(m_GRIDTRIBICMS, {m_shapes[3], m_shapes[4], m_shapes[5]}), 1);
    raiz->addWidget(m_rotulos[3]);
    m_rotulos[3]->setText(dica("Duplo clique para remover a tributação.", 86));
    setTabOrder(m_CMBTRIBICMS, m_cmdConfirmar);
    setTabOrder(m_cmdConfirmar, m_cmdCadTribut);
    setTabOrder(m_cmdCadTribut, m_GRIDTRIBICMS);
    resize(820, 460);
}

void FrmSelecionaTributacao::MontaGradeTributacoes()
{
    // The column definitions take no grid, so they must come right before the header call that
    // applies them, in the order the columns appear. ListaTributacoesSelecao and
    // mostraListaGravada call this first to start from an empty grid.
    core::DefineColunaGrid(CST, 6245, QStringLiteral("E"));
    core::DefineColunaGrid(TRIBUTACAO_COL, 3000, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRIDTRIBICMS, QStringLiteral("TAHOMA"), 10);
}

void FrmSelecionaTributacao::CarregaTributacoesIcms()
{
    m_CMBTRIBICMS->clear();
    core::Registros r =
        cxSelecionatributacao().consulta(QStringLiteral("SELECT TRIB_DESCRICAO FROM TRIBUTACAO WHERE TRIB_TIPO_CST = 'ICMS'"));
    for (; !r.eof(); r.proximo())
        m_CMBTRIBICMS->addItem(r.texto(0));
    // Qt selects the first item when an empty combo receives it. Without this reset a rule nobody
    // chose would appear as the current one.
    m_CMBTRIBICMS->setCurrentIndex(-1);
    m_CMBTRIBICMS->setEditText(QString());
}

void FrmSelecionaTributacao::Carrega()
{
    // Clearing the flag makes the next show fill the selection list and set the focus again.
    m_ativado = false;
    CarregaTributacoesIcms();
    core::Registros p = cxSelecionatributacao().consulta(
        QStringLiteral("SELECT PROD_TRIB_ICMS, prodcst, PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ?"),
        {PRODUTO_ALTERAR});
    const bool achou = !p.eof();
    m_cmbCst->setText(achou ? p.texto(1) : QString());
    // This needs the list loaded above. A stored rule missing from it gives index -1, and the edit
    // text set next still shows its name; the order matters because changing the index rewrites
    // that text.
    m_CMBTRIBICMS->setCurrentIndex(achou ? m_CMBTRIBICMS->findText(p.texto(0), Qt::MatchExactly) : -1);
    m_CMBTRIBICMS->setEditText(achou ? p.texto(0) : QString());
    MontaGradeTributacoes();
    m_lblproduto->setText(PRODUTO_ALTERAR + QStringLiteral(" - ") + (achou ? p.texto(2) : QString()));

    // A selection leaves here with an empty grid, which showEvent fills later; the pairs stored
    // for the product are read just for list editing.
    if (selecao()) {
        aplicaLayoutSelecao();
        return;
    }
    mostraListaGravada();
}

void FrmSelecionaTributacao::aplicaLayoutSelecao()
{
    // Only the grid and the hint line stay; the grid moves up into the space.
    m_areaProduto->hide();
    // No code here shows the two areas again, so a form loaded for selection stays one. The
    // openers get a form from abre for each opening.
    m_areaPar->hide();
    switch (modo) {
    case ModoSelecaoTributacao::Icms:
        setWindowTitle(QStringLiteral("Seleção de Tributação ICMS"));
        m_rotulos[3]->setText(dica("Duplo clique para selecionar a tributação.", 83));
        break;
    case ModoSelecaoTributacao::Pis:
        setWindowTitle(QStringLiteral("Seleção de Tributação PIS"));
        m_rotulos[3]->setText(dica("Duplo clique para selecionar a tributação de PIS.", 72));
        break;
    case ModoSelecaoTributacao::Cofins:
        setWindowTitle(QStringLiteral("Seleção de Tributação COFINS"));
        m_rotulos[3]->setText(dica("Duplo clique para selecionar a tributação de COFINS.", 67));
        break;
    // Carrega calls this method only when selecao() holds, so this case is there to name the
    // remaining mode.
    case ModoSelecaoTributacao::ListaDoProduto:
        break;
    }
}

void FrmSelecionaTributacao::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A dialog that is hidden and shown again gets another show event. The flag keeps the list
    // from being filled twice and the focus from moving.
    if (m_ativado)
        return;
    m_ativado = true;
    if (selecao()) {
        ListaTributacoesSelecao();
        m_GRIDTRIBICMS->setFocus();
    } else {
        m_CMBTRIBICMS->setFocus();
    }
}

void FrmSelecionaTributacao::ListaTributacoesSelecao()
{
    MontaGradeTributacoes();
    if (modo == ModoSelecaoTributacao::Pis || modo == ModoSelecaoTributacao::Cofins) {
        // Each row at the top: the list shows the entries in reverse order.
        for (const ParCstTributacao& p : TRIBUTACOES_SELECIONAR_PIS_COFINS)
            m_GRIDTRIBICMS->adicionaCelulas({p.cst, p.tributacao}, 1);
        return;
    }
    // Without candidates the query below would have nothing between the parentheses of IN, so the
    // grid is left empty instead.
    if (modo != ModoSelecaoTributacao::Icms || TRIBUTACOES_SELECIONAR.isEmpty())
        return;
    const QString ultima = core::LeConfiguracaoGeral(QStringLiteral("CONF_NOVA_VERSAO_NFE")) == u"S"
        ? ULT_TRIB_UTILIZADA_NFE()
        : ULT_TRIB_UTILIZADA_NFE_ANTIGA();
    // One mark goes into the SQL per candidate and the names travel as bound values. The values
    // must follow the order of the marks: three candidates give IN (?,?,?) and a fourth value, the
    // last rule used, for the ORDER BY.
    QVariantList valores;
    QStringList marcas;
    for (const QString& c : TRIBUTACOES_SELECIONAR) {
        valores << c;
        marcas << QStringLiteral("?");
    }
    valores << ultima;
    // The last rule used comes last here, so first in the list (rows go on top).
    core::Registros r = cxSelecionatributacao().consulta(QStringLiteral("SELECT TRIB_CST, TRIB_DESCRICAO FROM TRIBUTACAO "
                                                     "WHERE TRIB_DESCRICAO IN (%1) "
                                                     "ORDER BY (TRIB_DESCRICAO = ?) ASC, TRIB_DESCRICAO DESC")
                                          .arg(marcas.join(u',')),
                                      valores);
    // Inserting at row 1 turns the query order around. With candidates A, B and C and B used last,
    // the query gives C, A, B and the grid shows B, A, C.
    for (; !r.eof(); r.proximo())
        m_GRIDTRIBICMS->adicionaCelulas({r.texto(0), r.texto(1)}, 1);
}

void FrmSelecionaTributacao::GRIDTRIBICMS_DblClick()
{
    core::Grade* g = m_GRIDTRIBICMS;
    const int linha = g->Row();
    // Row 0 is the header and the last row holds no entry. With Rows() at 4, rows 1 and 2 can be
    // acted on; with 2 there is no entry at all.
    if (g->Rows() <= 2 || linha < 1 || linha >= g->Rows() - 1)
        return;
    if (selecao()) {
        if (!perguntaSelecionatributacao(this, QStringLiteral("Deseja selecionar essa tributação ?")))
            return;
        // The result is stored before accept() because abre reads it as soon as the modal run
        // ends. Answering no leaves the picker open with the result still empty.
        TRIBUTACAO_ESCOLHIDA() =
            ParCstTributacao {core::CelulaPorTitulo(g, linha, CST), core::CelulaPorTitulo(g, linha, TRIBUTACAO_COL)};
        accept();
        return;
    }
    if (!perguntaSelecionatributacao(this, QStringLiteral("Deseja remover essa tributação ?")))
        return;
    // The row must leave the grid before the save, which takes the new list from the grid.
    g->RemoveItem(linha);
    GravaListaTributacoesProduto();
}

void FrmSelecionaTributacao::CMBTRIBICMS_Click()
{
    const QString regra = m_CMBTRIBICMS->currentText();
    if (regra.isEmpty())
        return;
    // The CST is a label the user cannot type in, so it comes either from the product in Carrega
    // or from the chosen rule here.
    const QString cst = core::BuscaCampoCondicao(QStringLiteral("TRIB_CST"), QStringLiteral("TRIBUTACAO"),
                                                 QStringLiteral("UPPER(TRIB_TIPO_CST) = 'ICMS' AND TRIB_DESCRICAO = ?"),
                                                 QString(), {regra});
    if (!cst.isEmpty())
        m_cmbCst->setText(cst);
}

// Runs after an added pair, a refused question and a duplicate alike, and puts the focus back on
// the combo for the next choice.
void FrmSelecionaTributacao::limpaPar()
{
    m_cmbCst->clear();
    m_CMBTRIBICMS->setCurrentIndex(-1);
    m_CMBTRIBICMS->setEditText(QString());
    m_CMBTRIBICMS->setFocus();
}

void FrmSelecionaTributacao::cmdConfirmar_Click()
{
    const QString cst = m_cmbCst->text();
    const QString regra = m_CMBTRIBICMS->currentText();
    if (cst.isEmpty()) {
        erroSelecionatributacao(this, QStringLiteral("CST invalido, verifique."));
        return;
    }
    if (regra.isEmpty()) {
        erroSelecionatributacao(this, QStringLiteral("Tributação não selecionada, verifique."));
        return;
    }
    if (!perguntaSelecionatributacao(this, QStringLiteral("Deseja realmente adicionar essa tributação ?"))) {
        limpaPar();
        return;
    }
    core::Grade* g = m_GRIDTRIBICMS;
    // Both cells must match for a duplicate, so the same CST may be listed again with another
    // rule. The bounds skip the header and the last row, as in GRIDTRIBICMS_DblClick.
    for (int i = 1; i < g->Rows() - 1; ++i) {
        if (core::CelulaPorTitulo(g, i, CST) == cst && core::CelulaPorTitulo(g, i, TRIBUTACAO_COL) == regra) {
            erroSelecionatributacao(this, QStringLiteral("TRIBUTAÇÃO JÁ ADICIONADA"), QStringLiteral("ATENÇÃO"));
            limpaPar();
            return;
        }
    }
    // The new pair goes on top. Clearing the inputs before the save loses nothing, since
    // GravaListaTributacoesProduto reads the grid and not the combo.
    g->adicionaCelulas({cst, regra}, 1);
    limpaPar();
    GravaListaTributacoesProduto();
}

void FrmSelecionaTributacao::GravaListaTributacoesProduto()
{
    core::Grade* g = m_GRIDTRIBICMS;
    QList<products::RegraProduto> regras;
    // Rows are collected from the top down, so the list handed over has the order on screen. After
    // the last pair is removed the list is empty, and it is still passed on for the replacement.
    for (int i = 1; i < g->Rows() - 1; ++i)
        regras << products::RegraProduto {QString(), core::CelulaPorTitulo(g, i, CST),
                                          core::CelulaPorTitulo(g, i, TRIBUTACAO_COL)};
    // Only the product's pairs without a kind are replaced, all at once; when
    // that fails the list shows again what is stored.
    if (!core::ExecutaGravacao(this,
                               [&] { products::SubstituiRegrasDoTipo(cxSelecionatributacao(), PRODUTO_ALTERAR, QString(), regras); }))
        mostraListaGravada();
}

// Each pair is inserted just before the last row, which keeps the stored order: with Rows() at 2
// the first goes to row 1, and with Rows() then at 3 the next goes to row 2. Inserting at row 1,
// as the other fills do, would reverse it.
void FrmSelecionaTributacao::mostraListaGravada()
{
    MontaGradeTributacoes();
    // The product's pairs as stored, top row first; the per-kind rule rows are
    // not the picker's.
    for (const products::RegraProduto& r : products::RegrasDoProdutoDoTipo(cxSelecionatributacao(), PRODUTO_ALTERAR, QString()))
        m_GRIDTRIBICMS->adicionaCelulas({r.PRODTRIB_CST, r.PRODTRIB_TRIB}, m_GRIDTRIBICMS->Rows() - 1);
}

void FrmSelecionaTributacao::cmdCadTribut_Click()
{
    core::abreFormularioModal(QStringLiteral("FrmCadastroTributacao"), QStringLiteral("CADASTRO DE TRIBUTAÇÃO"), this);
    // The text is kept before the reload clears the combo. If the rule is no longer in the list,
    // findText gives -1 and the name is still shown, so the user's choice does not vanish.
    const QString mostrado = m_CMBTRIBICMS->currentText();
    CarregaTributacoesIcms();
    m_CMBTRIBICMS->setCurrentIndex(m_CMBTRIBICMS->findText(mostrado, Qt::MatchExactly));
    m_CMBTRIBICMS->setEditText(mostrado);
}

bool FrmSelecionaTributacao::eventFilter(QObject* obj, QEvent* ev)
{
    QWidget* w = qobject_cast<QWidget*>(obj);
    // Keys that reach the combo's inner line edit are treated as the combo's own. Only the key
    // tests use this mapped widget; the mouse and focus tests compare obj itself.
    if (auto* le = qobject_cast<QLineEdit*>(w); le && le->parentWidget() == m_CMBTRIBICMS)
        w = m_CMBTRIBICMS;
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Closing with reject() leaves TRIBUTACAO_ESCOLHIDA as abre emptied it, so the opener gets
        // no choice. Returning true keeps the key from the child widget.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Arrow keys carry no text and Tab carries a character that is not printable, so both pass
        // the test below, while letters, digits and the space bar are dropped.
        if (w == m_CMBTRIBICMS) {
            if (ehEnterSelecionatributacao(k)) {
                m_cmdConfirmar->setFocus();
                return true;
            }
            // Typed characters are discarded; keys that move in the list still work.
            if (!k->text().isEmpty() && k->text().at(0).isPrint())
                return true;
        }
        return false;
    }
    // A press on the CST label sends a Home key press and release to the widget that has the
    // focus. The events are created with new because Qt's event queue deletes posted events
    // itself.
    case QEvent::MouseButtonPress:
        if (obj == m_cmbCst) {
            if (QWidget* foco = QApplication::focusWidget()) {
                QApplication::postEvent(foco, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
                QApplication::postEvent(foco, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier));
            }
        }
        return false;
    case QEvent::FocusIn:
        if (obj == m_CMBTRIBICMS) {
            core::SelecionaTexto(m_CMBTRIBICMS);
            core::CorComFoco(m_CMBTRIBICMS, m_shapes[2]);
        } else if (obj == m_GRIDTRIBICMS) {
            // The shapes given here must be the ones given to CorSemFoco on leaving, or a frame
            // would keep its focus colour.
            core::CorComFoco(m_GRIDTRIBICMS, m_shapes[3], m_shapes[5], m_shapes[4]);
        }
        return false;
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(ev);
        // When core::paraUmaLista holds for this event, the focus colours stay on.
        if (core::paraUmaLista(f))
            return false;
        if (obj == m_CMBTRIBICMS)
            core::CorSemFoco(m_CMBTRIBICMS, m_shapes[2]);
        else if (obj == m_GRIDTRIBICMS)
            core::CorSemFoco(m_GRIDTRIBICMS, m_shapes[3], m_shapes[5], m_shapes[4]);
        return false;
    }
    default:
        return QDialog::eventFilter(obj, ev);
    }
}

void FrmSelecionaTributacao::keyPressEvent(QKeyEvent* ev)
{
    // The event filter is installed on the child widgets alone, so Escape arriving at the dialog
    // itself is handled here.
    if (ev->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(ev);
}

namespace {

std::optional<ParCstTributacao> abre(QWidget* parent, const std::function<void(FrmSelecionaTributacao&)>& prepara)
{
    TRIBUTACAO_ESCOLHIDA().reset();
    // The unique_ptr deletes the form when abre returns, even though it has a parent; Qt then
    // takes it off the parent's list of children, so it is not deleted twice.
    std::unique_ptr<QDialog> form(
        core::criaFormulario(QStringLiteral("FrmSelecionaTributacao"), QStringLiteral("Seleção de Tributação"), parent));
    // The factory returns a plain QDialog, hence the cast. prepara has to run before Carrega,
    // which looks the product up by PRODUTO_ALTERAR and branches on modo.
    if (auto* picker = dynamic_cast<FrmSelecionaTributacao*>(form.get())) {
        prepara(*picker);
        picker->Carrega();
    }
    platform::interaction().runModal(form.get());
    // The caller gets a copy; the shared value keeps the choice until the next opening or reset.
    return TRIBUTACAO_ESCOLHIDA();
}

} // namespace

std::optional<ParCstTributacao> SelecionaTributacaoIcms(QWidget* parent, const QString& produto,
                                                        const QStringList& candidatos)
{
    // Capturing by reference works because abre calls the function before it returns. Each opener
    // sets the mode and both lists, so what the form shows does not depend on earlier values.
    return abre(parent, [&](FrmSelecionaTributacao& f) {
        f.PRODUTO_ALTERAR = produto;
        f.modo = ModoSelecaoTributacao::Icms;
        f.TRIBUTACOES_SELECIONAR = candidatos;
        f.TRIBUTACOES_SELECIONAR_PIS_COFINS.clear();
    });
}

std::optional<ParCstTributacao> SelecionaTributacaoPisCofins(QWidget* parent, bool pis, const QString& produto,
                                                             const QList<ParCstTributacao>& linhas)
{
    return abre(parent, [&](FrmSelecionaTributacao& f) {
        f.PRODUTO_ALTERAR = produto;
        f.modo = pis ? ModoSelecaoTributacao::Pis : ModoSelecaoTributacao::Cofins;
        f.TRIBUTACOES_SELECIONAR.clear();
        f.TRIBUTACOES_SELECIONAR_PIS_COFINS = linhas;
    });
}

void EditaTributacoesProduto(QWidget* parent, const QString& produto)
{
    abre(parent, [&](FrmSelecionaTributacao& f) {
        f.PRODUTO_ALTERAR = produto;
        f.modo = ModoSelecaoTributacao::ListaDoProduto;
        f.TRIBUTACOES_SELECIONAR.clear();
        f.TRIBUTACOES_SELECIONAR_PIS_COFINS.clear();
    });
    // List editing hands nothing back.
    TRIBUTACAO_ESCOLHIDA().reset();
}

} // namespace taxation
