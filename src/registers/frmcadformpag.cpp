/*
 * Keeps the rows of FORMAS_PGT through one form: a grid lists them, and boxes below a code box
 * edit one at a time. Entering a code or double-clicking a grid row fills the boxes and remembers
 * that row in m_codigoCarregado and m_carregada. Saving compares the code box with the remembered
 * code: equal means an update checked against the remembered values, different or empty means an
 * insert. Those two members must therefore be set and cleared together, through lembraDaGrade,
 * MOSTRA_FORMAS and esquece. A completed save or deletion ends in cmdnovo_Click, which forgets the
 * row, proposes a code and refills the grid.
 */
#include "frmcadformpag.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/twips.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;

// Asked for at each use instead of being held in a global, so no connection is touched while
// static objects are being initialised.
core::Conexao& cxCadformpag() { return core::CONEXAO_GERAL(); }

const QString TABELA_CADFORMPAG = QStringLiteral("FORMAS_PGT");

QString tituloCadformpag() { return QStringLiteral("Atenção"); }

// The columns an edit writes, in the order the statement gives them.
const QStringList& colunasGravadasCadformpag()
{
    // lembraDaGrade pairs its values with this list by position, so a change of order here must be
    // made in its cell list and its SELECT too. FPG_LOJA is absent because grava writes it on
    // insert and uses it just as a condition on update.
    static const QStringList c {QStringLiteral("FPG_CON"), QStringLiteral("FPG_TIPO"), QStringLiteral("FPG_AGE"),
                                QStringLiteral("FPG_DSC")};
    return c;
}

// An account code: digits only (the server would read "5x" as 5).
bool codigoValidoCadformpag(const QString& codigo)
{
    // Codes pass through a double in codigoDoCampo and cmdnovo_Click, and a whole number of 15
    // digits still fits a double exactly.
    if (codigo.isEmpty() || codigo.size() > 15)
        return false;
    // Compared with '0' to '9' because QChar::isDigit also accepts the digits of other scripts.
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// FPG_COD is a number column: shown as its digits.
QString codigoDoCampo(const QVariant& v)
{
    // A Null would convert to 0 and look like a real code, so it is shown as empty text.
    if (v.isNull())
        return {};
    bool ok = false;
    const double n = v.toDouble(&ok);
    // A value that does not convert to a number is shown as the text it holds.
    return ok ? core::numeroComoTexto(n) : v.toString();
}

} // namespace

QString MensagemContaDeOutraLoja()
{
    // Shown by grava when the loaded account has no row under the current FPG_LOJA.
    return QStringLiteral("Esta conta não pertence à loja atual; nada foi alterado.");
}

FrmCadFormPag::FrmCadFormPag(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCod(nomeado(new QLineEdit, "txtCod"))
    , m_txtDesc(nomeado(new QLineEdit, "txtDesc"))
    , m_cmbTipo(nomeado(new QComboBox, "cmbTipo"))
    , m_txtConta(nomeado(new QLineEdit, "txtConta"))
    , m_TxtAg(nomeado(new QLineEdit, "TxtAg"))
    , m_GrdFormas(nomeado(new core::Grade, "GrdFormas"))
    , m_cmdnovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdnovo"))
    , m_CMDSALVAR(nomeado(new QPushButton(QStringLiteral("Salvar")), "CMDSALVAR"))
    , m_cmdExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "cmdExcluir"))
    , m_CMDSAIR(nomeado(new QPushButton(QStringLiteral("Sair")), "CMDSAIR"))
{
    setObjectName(QStringLiteral("FrmCadFormPag"));
    setWindowTitle(QStringLiteral("Cadastro de Formas de Pagamento"));

    // Must come before the lineEdit() call below, which gives null on a combo box that is not
    // editable. NoInsert keeps Enter from adding the typed text to the list.
    m_cmbTipo->setEditable(true);
    m_cmbTipo->setInsertPolicy(QComboBox::NoInsert);
    m_cmbTipo->setCompleter(nullptr);   // typed text stays as typed, upper-cased

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cód."), m_txtCod);
    campos->addRow(QStringLiteral("Descrição"), m_txtDesc);
    campos->addRow(QStringLiteral("Tipo"), m_cmbTipo);
    campos->addRow(QStringLiteral("Conta"), m_txtConta);
    campos->addRow(QStringLiteral("Agencia"), m_TxtAg);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdnovo, m_CMDSALVAR, m_cmdExcluir, m_CMDSAIR}) {
        // In a QDialog, Enter presses an auto-default button; with this off, Enter stays with the
        // field being typed in.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_GrdFormas);
    raiz->addLayout(botoes);
    // Set once the layouts hang on the form: setTabOrder needs both widgets in the same window,
    // and until then they have no parent.
    setTabOrder(m_txtCod, m_txtDesc);
    setTabOrder(m_txtDesc, m_cmbTipo);
    setTabOrder(m_cmbTipo, m_txtConta);
    setTabOrder(m_txtConta, m_TxtAg);

    for (QLineEdit* c : {m_txtDesc, m_cmbTipo->lineEdit(), m_txtConta, m_TxtAg})
        core::MaiusculasAoDigitar(c);
    using core::ComportamentoCampo;
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtDesc, m_cmbTipo, m_txtConta, m_TxtAg})
        ComportamentoCampo::aplica(c);
    // The code box does not advance on Enter by itself, because txtCod_Enter first looks the code
    // up and then moves the focus.
    ComportamentoCampo::Opcoes semEnter;
    semEnter.enterAvanca = false;
    ComportamentoCampo::aplica(m_txtCod, semEnter);
    // Qt runs the filter installed last first, so this one sees the Enter key ahead of filters
    // placed earlier on the box.
    m_txtCod->installEventFilter(this);
    // Mouse events of a scrolling widget arrive at its viewport, so a filter on the grid itself
    // would miss the double click.
    m_GrdFormas->viewport()->installEventFilter(this);

    schema::LimitaLargura(m_txtDesc, TABELA_CADFORMPAG, QStringLiteral("FPG_DSC"));
    schema::LimitaLargura(m_cmbTipo, TABELA_CADFORMPAG, QStringLiteral("FPG_TIPO"));
    schema::LimitaLargura(m_txtConta, TABELA_CADFORMPAG, QStringLiteral("FPG_CON"));
    schema::LimitaLargura(m_TxtAg, TABELA_CADFORMPAG, QStringLiteral("FPG_AGE"));

    connect(m_cmdnovo, &QPushButton::clicked, this, &FrmCadFormPag::cmdnovo_Click);
    connect(m_CMDSALVAR, &QPushButton::clicked, this, &FrmCadFormPag::CMDSALVAR_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &FrmCadFormPag::cmdExcluir_Click);
    connect(m_CMDSAIR, &QPushButton::clicked, this, &FrmCadFormPag::CMDSAIR_Click);

    protege(m_cmdExcluir, QStringLiteral("CAPTION"));
    protege(m_cmdnovo, QStringLiteral("CAPTION"));
    protege(m_CMDSALVAR, QStringLiteral("CAPTION"));

    config_grid();
}

void FrmCadFormPag::carrega()
{
    // With this origin the method stops once the grid is full and leaves the boxes alone.
    MOSTRA_FORMAS(QStringLiteral("GRDFORMAS"));
    CARREGA_TIPO();
}

void FrmCadFormPag::CARREGA_TIPO()
{
    // Appends without clearing, so it is meant to run once per form; a second call would list each
    // type twice.
    m_cmbTipo->addItems({QStringLiteral("Cartão de Credito"), QStringLiteral("Cartão de Débito"),
                         QStringLiteral("Conta Corrente"), QStringLiteral("Conta Poupança"),
                         QStringLiteral("Debito Automatico"), QStringLiteral("Dinheiro")});
    // Adding items to an empty combo box selects the first one. Clearing index and text leaves the
    // type blank, so that CMDSALVAR_Click can notice that none was chosen.
    m_cmbTipo->setCurrentIndex(-1);
    m_cmbTipo->setEditText(QString());
}

void FrmCadFormPag::config_grid()
{
    // Titles, widths and alignments travel through lists shared in core and not as arguments, so
    // they are assigned right before MontaGridPlano. Each holds five entries, matching the column
    // count passed below and the five cells MOSTRA_FORMAS adds per row.
    core::GRID_TITULOS() = {QStringLiteral("Cód."), QStringLiteral("Descrição"), QStringLiteral("Tipo"),
                            QStringLiteral("Conta"), QStringLiteral("Agencia")};
    core::GRID_LARGURAS() = {QStringLiteral("800"), QStringLiteral("4300"), QStringLiteral("4300"),
                             QStringLiteral("1200"), QStringLiteral("1200")};
    core::GRID_ALINHAMENTOS() = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                 QStringLiteral("1")};
    m_GrdFormas->Clear();
    core::MontaGridPlano(m_GrdFormas, 5, QStringLiteral("tahoma"), 11);
}

void FrmCadFormPag::MOSTRA_FORMAS(const QString& origem)
{
    // Rebuilding the grid empties it first; otherwise each refill would add the accounts a second
    // time.
    config_grid();
    // Each row read goes in as the first data row: the grid shows them in
    // the reverse of the order read.
    for (core::Registros r = cxCadformpag().consulta(QStringLiteral(
             "SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_CON, FPG_AGE FROM FORMAS_PGT"));
         !r.eof(); r.proximo())
        m_GrdFormas->adicionaCelulas({codigoDoCampo(r.campo(0)), r.texto(1), r.texto(2), r.texto(3), r.texto(4)}, 1);
    // Just the code box goes on to load one account; other origins wanted the grid alone.
    if (origem.toUpper() != u"TXTCOD")
        return;
    const QString codigo = m_txtCod->text().trimmed();
    // Leaving here or at the end-of-data test below changes neither the boxes nor the remembered
    // account. When Enter brought the call, the focus change that follows runs txtCod_LostFocus,
    // which does the clearing.
    if (!codigoValidoCadformpag(codigo))
        return;
    const core::Registros r = cxCadformpag().consulta(
        QStringLiteral("SELECT FPG_DSC, FPG_TIPO, FPG_CON, FPG_AGE FROM FORMAS_PGT WHERE FPG_COD = ?"), {codigo});
    if (r.eof())
        return;
    m_txtDesc->setText(r.texto(0));
    m_cmbTipo->setEditText(r.texto(1));
    m_txtConta->setText(r.texto(2));
    m_TxtAg->setText(r.texto(3));
    // From here on, grava treats this code as an edit, with the values just read as the basis for
    // comparison.
    m_codigoCarregado = codigo;
    m_carregada = core::ValoresDaLinha(r, colunasGravadasCadformpag());
    // Row 0 holds the titles and the last row is no account. With Rows() at 5, rows 1 to 3 are
    // searched.
    for (int linha = 1; linha <= m_GrdFormas->Rows() - 2; ++linha)
        if (m_GrdFormas->TextMatrix(linha, 0) == codigo) {
            destaca(linha);
            break;
        }
}

void FrmCadFormPag::destaca(int linha)
{
    // Also makes this the current row, the one GrdFormas_DblClick reads through Row().
    m_GrdFormas->setRow(linha);
    core::PintaGridBranco(linha, m_GrdFormas, m_GrdFormas->Cols() - 1, core::CorRGB(0, 255, 0), core::CorRGB(0, 0, 0));
}

void FrmCadFormPag::limpaCampos()
{
    // Leaves the code box and the remembered account untouched; callers that start a new account
    // also call esquece.
    m_txtDesc->clear();
    m_cmbTipo->setCurrentIndex(-1);
    m_cmbTipo->setEditText(QString());
    m_txtConta->clear();
    m_TxtAg->clear();
}

void FrmCadFormPag::esquece()
{
    // With no code remembered, the next grava inserts. The values go too, so none are left over
    // for a different code.
    m_codigoCarregado.clear();
    m_carregada = {};
}

// Description, type, account and agency as the grid row holds them.
void FrmCadFormPag::mostraCampos(const QStringList& celulas)
{
    // Cell 0 is the code and is left to the caller. value() gives empty text for a missing cell,
    // where an index would be out of range.
    m_txtDesc->setText(celulas.value(1));
    m_cmbTipo->setEditText(celulas.value(2));
    m_txtConta->setText(celulas.value(3));
    m_TxtAg->setText(celulas.value(4));
}

// An account taken from the grid is the loaded one, as the grid showed it: an
// account another workstation changed since the grid was filled is not
// overwritten by its save.
void FrmCadFormPag::lembraDaGrade(const QString& codigo, const QStringList& celulas)
{
    // Forgetting first means that an invalid code leaves nothing remembered instead of the
    // previous account.
    esquece();
    if (!codigoValidoCadformpag(codigo))
        return;
    // Turns grid order into the order of colunasGravadasCadformpag: cell 3 is FPG_CON, cell 2
    // FPG_TIPO, cell 4 FPG_AGE and cell 1 FPG_DSC.
    const QStringList daGrade {celulas.value(3), celulas.value(2), celulas.value(4), celulas.value(1)};
    // Read just to learn which columns are Null. The remembered values stay those of the grid, so
    // a change made since it was filled still shows up as a difference when saving.
    const core::Registros r = cxCadformpag().consulta(
        QStringLiteral("SELECT FPG_CON, FPG_TIPO, FPG_AGE, FPG_DSC FROM FORMAS_PGT WHERE FPG_COD = ?"), {codigo});
    m_carregada.colunas = colunasGravadasCadformpag();
    for (int i = 0; i < daGrade.size(); ++i) {
        // The grid cannot show a Null: an empty cell over a Null column is that Null.
        const bool nulo = !r.eof() && r.campo(i).isNull() && daGrade[i].isEmpty();
        // An empty agency cell over a Null FPG_AGE is remembered as Null; over an empty text it is
        // remembered as empty text.
        m_carregada.valores << (nulo ? QVariant() : QVariant(daGrade[i]));
    }
    m_codigoCarregado = codigo;
}

void FrmCadFormPag::cmdnovo_Click()
{
    m_txtCod->clear();
    limpaCampos();
    esquece();
    const core::Registros r = cxCadformpag().consulta(QStringLiteral("SELECT MAX(FPG_COD) FROM FORMAS_PGT"));
    // MAX over an empty table returns one row holding Null, so eof alone would not reveal that
    // there are no accounts.
    const QVariant maximo = r.eof() ? QVariant() : r.campo(0);
    // No accounts gives "1"; a highest code of 12 gives "13". It is a proposal: grava does not
    // send it to the insert.
    m_txtCod->setText(maximo.isNull() ? QStringLiteral("1") : core::numeroComoTexto(maximo.toDouble() + 1));
    // Refilled before the focus moves, so a lookup started by leaving the code box searches the
    // current rows.
    MOSTRA_FORMAS(QStringLiteral("GRDFORMAS"));
    m_txtDesc->setFocus();
}

bool FrmCadFormPag::grava()
{
    const QString codigo = m_txtCod->text().trimmed();
    // Only the account this form loaded is updated; a proposed or typed code
    // is a new account, whose code the database gives, so an account another
    // workstation saved under that code meanwhile is never overwritten.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    const QString loja = core::LOJA_ATUAL();
    // Fills the field list in core that ExecutaUpdate and ExecutaInsert work from, which is why
    // neither is given values. The list is shared, so it is emptied first; leftovers of an earlier
    // statement would otherwise join this one.
    const auto campos = [this] {
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("FPG_CON"), m_txtConta->text().trimmed(), QStringLiteral("Conta"));
        core::AdicionaCampoValor(QStringLiteral("FPG_TIPO"), m_cmbTipo->currentText().trimmed(),
                                 QStringLiteral("Tipo"));
        core::AdicionaCampoValor(QStringLiteral("FPG_AGE"), m_TxtAg->text().trimmed(), QStringLiteral("Agencia"));
        core::AdicionaCampoValor(QStringLiteral("FPG_DSC"), m_txtDesc->text().trimmed(),
                                 QStringLiteral("Descrição"));
    };
    // Set inside the nested lambda, whose return leaves that lambda alone. The flag carries the
    // refusal out to the warning below.
    bool outraLoja = false;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxCadformpag());
        if (edicao) {
            core::GravaEdicao(cxCadformpag(), TABELA_CADFORMPAG, m_carregada, QStringLiteral("FPG_COD = ?"), {codigo}, [&] {
                // The update is tied to the current store as well as the code. The SELECT with the
                // same condition comes first so that an account of another store is reported and
                // not passed over as an update of no rows.
                const QString daLoja = QStringLiteral("FPG_COD = ? AND FPG_LOJA = ?");
                if (cxCadformpag().consulta(QStringLiteral("SELECT FPG_COD FROM FORMAS_PGT WHERE ") + daLoja, {codigo, loja})
                        .eof()) {
                    outraLoja = true;
                    return;
                }
                campos();
                core::ExecutaUpdate(TABELA_CADFORMPAG, daLoja, {codigo, loja});
            });
        } else {
            campos();
            // Added for a new account alone, so an edit does not move an account to another store.
            core::AdicionaCampoValor(QStringLiteral("FPG_LOJA"), loja, QStringLiteral("Loja"));
            core::ExecutaInsert(TABELA_CADFORMPAG);
        }
        // Reached when nothing above threw, so a failed statement is not committed.
        t.commit();
    });
    // Shown after the transaction has ended, so it is not held open while the operator reads.
    // Returning false makes CMDSALVAR_Click keep the boxes.
    if (gravou && outraLoja) {
        platform::aviso(this, MensagemContaDeOutraLoja(), platform::Icon::Warning, tituloCadformpag());
        return false;
    }
    return gravou;
}

void FrmCadFormPag::CMDSALVAR_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar esse registro ?"), tituloCadformpag()))
        return;
    // Returns nothing, which lets a check below warn, move the focus and leave the method in one
    // return statement. The first missing field ends the save.
    const auto falta = [this](QWidget* campo, const QString& texto) {
        platform::aviso(this, texto, platform::Icon::Critical, tituloCadformpag());
        campo->setFocus();
    };
    if (m_txtCod->text().trimmed().isEmpty())
        return falta(m_txtCod, QStringLiteral("Favor digitar o código"));
    if (m_txtDesc->text().trimmed().isEmpty())
        return falta(m_txtDesc, QStringLiteral("Favor digitar descrição"));
    if (m_cmbTipo->currentText().trimmed().isEmpty())
        return falta(m_cmbTipo, QStringLiteral("Favor selecionar o tipo"));
    // Account and agency are optional: a blank one is stored as "0" and shows as "0" in the box,
    // even if the save is then refused.
    if (m_txtConta->text().trimmed().isEmpty())
        m_txtConta->setText(QStringLiteral("0"));
    if (m_TxtAg->text().trimmed().isEmpty())
        m_TxtAg->setText(QStringLiteral("0"));
    // A save refused (a text the table cannot hold, an account of another
    // unit or changed elsewhere) keeps what the operator typed.
    if (!grava())
        return;
    cmdnovo_Click();   // clears, proposes the next code and refills the grid
}

void FrmCadFormPag::cmdExcluir_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir permanentemente esse registro ?"), tituloCadformpag()))
        return;
    const QString codigo = m_txtCod->text().trimmed();
    // The tests short-circuit: an invalid code skips the deletion and falls through to a new
    // account, while a deletion that fails returns and keeps the boxes.
    if (codigoValidoCadformpag(codigo)
        && !core::ExecutaGravacao(this, [&] { core::ExecutaDelete(TABELA_CADFORMPAG, QStringLiteral("FPG_COD = ?"), {codigo}); }))
        return;
    cmdnovo_Click();
}

void FrmCadFormPag::CMDSAIR_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair desse formulario?"), tituloCadformpag()))
        close();
}

void FrmCadFormPag::txtCod_Enter()
{
    MOSTRA_FORMAS(QStringLiteral("TXTCOD"));
    // Leaving the code box raises its FocusOut, so txtCod_LostFocus follows and fills the boxes
    // from the grid that was just reloaded.
    focusNextChild();
}

void FrmCadFormPag::txtCod_LostFocus()
{
    const QString codigo = m_txtCod->text().trimmed();
    // An emptied code box means a new account: the next code is proposed.
    if (codigo.isEmpty())
        return cmdnovo_Click();
    // Looks in the grid and not in the table, so an account added elsewhere is found after the
    // next refill.
    for (int linha = 1; linha <= m_GrdFormas->Rows() - 2; ++linha) {
        if (m_GrdFormas->TextMatrix(linha, 0) != codigo)
            continue;
        QStringList celulas;
        for (int c = 0; c < 5; ++c)
            celulas << m_GrdFormas->TextMatrix(linha, c);
        mostraCampos(celulas);
        lembraDaGrade(codigo, celulas);
        return;
    }
    // A code that is not in the grid starts a blank new account.
    limpaCampos();
    esquece();
}

void FrmCadFormPag::GrdFormas_DblClick()
{
    const int linha = m_GrdFormas->Row();
    // The title row and the last row are not accounts. With Rows() at 2 there is nothing to pick;
    // at 5, rows 1 to 3 are accepted.
    if (m_GrdFormas->Rows() <= 2 || linha < 1 || linha >= m_GrdFormas->Rows() - 1)
        return;
    QStringList celulas;
    for (int c = 0; c < 5; ++c)
        celulas << m_GrdFormas->TextMatrix(linha, c);
    m_txtCod->setText(celulas[0]);
    mostraCampos(celulas);
    lembraDaGrade(celulas[0], celulas);
}

bool FrmCadFormPag::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_txtCod) {
        if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                txtCod_Enter();
                // Consumed, since txtCod_Enter has already moved the focus.
                return true;
            }
        } else if (ev->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(ev);
            // Switching to another window is not leaving the field, so it must not reload the
            // boxes over what the operator typed.
            if (f->reason() != Qt::ActiveWindowFocusReason && !core::paraUmaLista(f))
                txtCod_LostFocus();
        }
    } else if (obj == m_GrdFormas->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        const int linha = m_GrdFormas->LinhaDoClique(ev);
        // A negative row means the click hit none, and the current row is used as it stands.
        if (linha >= 0)
            m_GrdFormas->setRow(linha);
        GrdFormas_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmCadFormPag::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja sair desse formulario?"), tituloCadformpag()))
            close();
        // The base class does not see Escape, so answering no keeps the form open.
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace registers
