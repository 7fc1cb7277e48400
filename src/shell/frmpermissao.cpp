/*
 * Edits an operator's rights, going from operator code to form and on to a grid of controls. Enter
 * in the code field runs TxtCodFun_Enter(), which fills the form list; choosing a form runs
 * CmbForm_Click(), which fills the grid; double clicks flip S and N on screen, and
 * BtnSalvar_Click() writes the rows back. The flag of the form itself takes a shorter way:
 * defineModulo() writes it at once and MostraSituacaoModulo() rereads it. Loading a form and
 * handling its flag resolve the operator's number from the code field, while a save takes it from
 * the grid rows.
 */
#include "frmpermissao.h"
#include "core/conversoes.h"
#include "core/nomeado.h"

#include "frmcadoperador.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "widgets/dimensiona.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

namespace shell {
namespace {

using core::nomeado;

// Queries, updates and the transaction of a save all go through this one connection; an update
// sent over another would fall outside the transaction.
core::Conexao& cxPermissao() { return core::CONEXAO_GERAL(); }

// The optional keeps "no number typed" apart from a typed 0, which is still looked up.
std::optional<qlonglong> codigoDigitado(const QString& texto)
{
    return core::InteiroDigitado(texto);
}

// A grid number as the database wants it back ("5" or "5,5").
QVariant numeroDaGrade(const QString& texto)
{
    // Only the comma is swapped, so "5,5" gives 5.5, while "1.234,5" becomes "1.234.5", fails to
    // parse and is passed on as the text it was.
    bool ok = false;
    const double d = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? QVariant(d) : QVariant(texto);
}

// The way back from numeroDaGrade(): 5.0 is shown as "5" and 5.5 as "5,5", and a null gives an
// empty cell.
QString textoNumero(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && d == double(qlonglong(d)))
        return QString::number(qlonglong(d));
    return v.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

FrmPermissao::FrmPermissao(QWidget* parent)
    : QDialog(parent)
    , m_TxtCodFun(nomeado(new QLineEdit, "TxtCodFun"))
    , m_TxtNomFun(nomeado(new QLineEdit, "TxtNomFun"))
    , m_CmbForm(nomeado(new QComboBox, "CmbForm"))
    , m_GrdPerm(nomeado(new core::Grade, "GrdPerm"))
    , m_lblStatusMod(nomeado(new QLabel, "lblStatusMod"))
    , m_cmdAutoriza(nomeado(new QPushButton(QStringLiteral("Autoriza Módulo")), "cmdAutoriza"))
    , m_cmdBloqueia(nomeado(new QPushButton(QStringLiteral("Bloqueia Módulo")), "cmdBloqueia"))
    , m_BtnSalvar(nomeado(new QPushButton(tr("Salvar")), "BtnSalvar"))
    , m_BtnCadOpe(nomeado(new QPushButton(tr("Cadastro de Operador")), "BtnCadOpe"))
    , m_BtnSair(nomeado(new QPushButton(tr("Sair")), "BtnSair"))
{
    setObjectName(QStringLiteral("FrmPermissao"));
    setWindowTitle(QStringLiteral("Permissão"));
    m_TxtNomFun->setReadOnly(true);
    // The name is shown, never typed: the focus passes it by to the form list.
    m_TxtNomFun->setFocusPolicy(Qt::NoFocus);
    // Without this the label would not paint the Window colour that MostraSituacaoModulo() sets in
    // its palette.
    m_lblStatusMod->setAutoFillBackground(true);
    core::LarguraDoConteudo(m_TxtCodFun, QStringLiteral("99999"));

    auto* topo = new QHBoxLayout;
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cód."), m_TxtCodFun);
    campos->addRow(tr("Nome"), m_TxtNomFun);
    campos->addRow(QStringLiteral("Módulo Operacional"), m_CmbForm);
    topo->addLayout(campos, 1);
    topo->addWidget(m_lblStatusMod);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdAutoriza, m_cmdBloqueia, m_BtnSalvar, m_BtnCadOpe, m_BtnSair}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
        // then press one of them.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(new QLabel(QStringLiteral("Permissões")));
    raiz->addWidget(m_GrdPerm, 1);
    raiz->addLayout(botoes);
    setTabOrder(m_TxtCodFun, m_TxtNomFun);
    setTabOrder(m_TxtNomFun, m_CmbForm);
    setTabOrder(m_CmbForm, m_GrdPerm);

    // textEdited comes from typing and not from setText(), so the rewrite below does not call this
    // handler again. setText() moves the cursor to the end, hence the saved position: a letter
    // typed in mid-text leaves the cursor where it was.
    connect(m_TxtCodFun, &QLineEdit::textEdited, m_TxtCodFun, [this](const QString& texto) {
        const QString maiusculo = core::maiusculas(texto);
        if (maiusculo == texto)
            return;
        const int cursor = m_TxtCodFun->cursorPosition();
        m_TxtCodFun->setText(maiusculo);
        m_TxtCodFun->setCursorPosition(cursor);
    });
    m_TxtCodFun->installEventFilter(this);
    m_TxtNomFun->installEventFilter(this);
    // activated is raised by the user's choice alone, so clearing and filling the list in
    // TxtCodFun_Enter() starts no query.
    connect(m_CmbForm, &QComboBox::activated, this, &FrmPermissao::CmbForm_Click);
    connect(m_GrdPerm, &QTableWidget::cellDoubleClicked, this, [this] { GrdPerm_DblClick(); });
    connect(m_BtnSalvar, &QPushButton::clicked, this, &FrmPermissao::BtnSalvar_Click);
    connect(m_cmdAutoriza, &QPushButton::clicked, this, &FrmPermissao::cmdAutoriza_Click);
    connect(m_cmdBloqueia, &QPushButton::clicked, this, &FrmPermissao::cmdBloqueia_Click);
    connect(m_BtnCadOpe, &QPushButton::clicked, this, &FrmPermissao::BtnCadOpe_Click);
    connect(m_BtnSair, &QPushButton::clicked, this, &QDialog::close);

    // The grid must have its columns before their widths are added up below.
    Confi_Grid();
    // The editor opens showing its five columns side by side.
    int colunas = !m_GrdPerm->verticalHeader()->isHidden() ? m_GrdPerm->verticalHeader()->sizeHint().width() : 0;
    for (int c = 0; c < m_GrdPerm->Cols(); ++c)
        colunas += m_GrdPerm->columnWidth(c);
    // Room is added for the frame on both sides and for a vertical scroll bar, so that the bar
    // does not cover part of the last column.
    m_GrdPerm->setMinimumWidth(colunas + 2 * m_GrdPerm->frameWidth()
                               + m_GrdPerm->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_GrdPerm));
}

bool FrmPermissao::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_TxtNomFun && ev->type() == QEvent::FocusIn) {
        m_CmbForm->setFocus();
    } else if (obj == m_TxtCodFun && ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            TxtCodFun_Enter();
            // The key ends here; passed on, it would also reach the line edit and the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

// Sets the grid up anew; it runs before a form is loaded, after a save and when no operator is
// found. The three shared lists go by position: index 3 is "S/N", 600 wide, alignment 0. The
// titles are also search keys for GrdPerm_DblClick() and BtnSalvar_Click(), so a renamed title
// must be changed there too.
void FrmPermissao::Confi_Grid()
{
    core::GRID_TITULOS() = {QStringLiteral("Operador"), QStringLiteral("ID"), QStringLiteral("Módulo"),
                            QStringLiteral("S/N"), QStringLiteral("Operações")};
    core::GRID_LARGURAS() = {QStringLiteral("1000"), QStringLiteral("800"), QStringLiteral("4000"),
                             QStringLiteral("600"), QStringLiteral("6000")};
    core::GRID_ALINHAMENTOS() = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("0")};
    core::MontaGridPlano(m_GrdPerm, 5, QStringLiteral("tahoma"), 10);
    core::AlargaColunasAosTitulos(m_GrdPerm);
}

// Nothing is cached: the answer follows the text in the field at the moment of the call. Callers
// must test for the empty result before using it as a key.
QString FrmPermissao::numeroDoOperador() const
{
    const auto codigo = codigoDigitado(m_TxtCodFun->text());
    if (!codigo)
        return {};
    const core::Registros r =
        cxPermissao().consulta(QStringLiteral("SELECT SHNROPER FROM SENHA_ABERTURA WHERE SHCOD = ?"), {*codigo});
    return r.eof() ? QString() : r.texto(0);
}

void FrmPermissao::TxtCodFun_Enter()
{
    const auto codigo = codigoDigitado(m_TxtCodFun->text());
    core::Registros r;
    if (codigo)
        r = cxPermissao().consulta(QStringLiteral("SELECT SHNOM, SHNROPER FROM SENHA_ABERTURA WHERE SHCOD = ?"), {*codigo});
    // A text that is no number leaves r unfilled, and the code counts on eof() being true then, so
    // it gets the same message as a code without a row.
    if (r.eof()) {
        m_TxtNomFun->clear();
        m_CmbForm->clear();
        Confi_Grid();
        platform::interaction().show(this, {QString(), QStringLiteral("Não há operador com esse codigo"),
                                            platform::Icon::Information});
    } else {
        m_TxtNomFun->setText(r.texto(0));
        m_CmbForm->clear();
        const QString numero = r.texto(1);
        // An operator without a number keeps an empty form list, and no query is made for it.
        if (!numero.isEmpty()) {
            const core::Registros f = cxPermissao().consulta(
                QStringLiteral("SELECT MOD_CAPTION FROM FRM_AUTORIZADOS WHERE MOD_OPER = ? ORDER BY MOD_CAPTION"),
                {numero});
            // The capitalised caption is later compared with MOD_CAPTION in the WHERE clauses, so
            // a caption stored in mixed case is found only where the database compares without
            // regard to case.
            for (const QVector<QVariant>& linha : f.linhas())
                m_CmbForm->addItem(core::maiusculas(linha[0].toString()));
        }
        // A combo box selects its first item by itself when filled; -1 leaves no form chosen until
        // the user picks one.
        m_CmbForm->setCurrentIndex(-1);
    }
    // TxtNomFun refuses the focus, so the next stop after the code field is the form list.
    focusNextChild();
}

void FrmPermissao::CmbForm_Click()
{
    Confi_Grid();
    const QString numero = numeroDoOperador();
    if (!numero.isEmpty()) {
        // The columns are read by position below: l[2] goes to "Operador", l[3] to "ID", l[0] to
        // "Módulo", l[5] to "S/N" and l[1] to "Operações". AUTORIZA, at l[4], serves the sort
        // order and is not shown. A change to the SELECT list must be carried into these indexes.
        const core::Registros r = cxPermissao().consulta(
            QStringLiteral("SELECT F.MOD_CAPTION, I.CAPTION, F.MOD_OPER, I.ID_MOD, I.AUTORIZA, I.MOD_FLAG "
                           "FROM FRM_AUTORIZADOS F JOIN IT_AUTORIZADOS I ON I.ID_MOD = F.MOD_ID "
                           "WHERE F.MOD_OPER = ? AND F.MOD_CAPTION = ? ORDER BY I.ID_MOD, I.AUTORIZA"),
            {numero, m_CmbForm->currentText()});
        for (const QVector<QVariant>& l : r.linhas())
            m_GrdPerm->adicionaCelulas({l[2].toString(), textoNumero(l[3]), l[0].toString(), l[5].toString(),
                                        l[1].toString()},
                                       1);
        // Each column shows its values whole: the form's caption, the controls' texts.
        for (int c = 0; c < m_GrdPerm->Cols(); ++c)
            core::AlargaColunaAoConteudo(m_GrdPerm, c);
    }
    MostraSituacaoModulo();
}

void FrmPermissao::MostraSituacaoModulo()
{
    const QString numero = numeroDoOperador();
    core::Registros r;
    if (!numero.isEmpty())
        r = cxPermissao().consulta(QStringLiteral("SELECT MOD_FLAG FROM FRM_AUTORIZADOS WHERE MOD_CAPTION = ? AND MOD_OPER = ?"),
                          {m_CmbForm->currentText(), numero});
    // Only a stored "S" counts as released; no operator, no row or another value shows the form as
    // blocked.
    const bool liberado = !r.eof() && r.texto(0) == QLatin1String("S");
    m_lblStatusMod->setText(liberado ? QStringLiteral("Modulo Liberado para Acesso")
                                     : QStringLiteral("Modulo Bloqueado para Acesso"));
    QPalette p = m_lblStatusMod->palette();
    p.setColor(QPalette::Window, liberado ? QColor(0, 160, 0) : QColor(255, 0, 0));
    m_lblStatusMod->setPalette(p);
}

// Changes the cell on screen only. "N" turns into "S", and whatever else the cell holds, blank
// included, turns into "N". Row 0 holds the titles and is left alone.
void FrmPermissao::GrdPerm_DblClick()
{
    const QString coluna = core::ColunaPorTitulo(m_GrdPerm, QStringLiteral("S/N"));
    const int linha = m_GrdPerm->Row();
    if (coluna.isEmpty() || linha < 1 || linha >= m_GrdPerm->Rows())
        return;
    const int c = coluna.toInt();
    m_GrdPerm->setTextMatrix(linha, c,
                             m_GrdPerm->TextMatrix(linha, c) == QLatin1String("N") ? QStringLiteral("S")
                                                                                   : QStringLiteral("N"));
}

void FrmPermissao::BtnSalvar_Click()
{
    {
        // The commit comes after the last update, so an exception in mid-loop leaves this block
        // without reaching it. The inner braces end the transaction object before the grid is
        // rebuilt.
        core::Transacao t(cxPermissao());
        for (int i = 1; i <= m_GrdPerm->Rows() - 2; ++i) {
            const auto celula = [&](const char* titulo) {
                return core::CelulaPorTitulo(m_GrdPerm, i, QString::fromUtf8(titulo));
            };
            // The whole key comes from the row itself, so a code typed after loading does not
            // redirect the save. The ID goes back as a number: the cell "5" is bound as 5.0.
            cxPermissao().executa(QStringLiteral("UPDATE IT_AUTORIZADOS SET MOD_FLAG = ? "
                                        "WHERE ID_MOD = ? AND MOD_OPER = ? AND CAPTION = ?"),
                         {celula("S/N"), numeroDaGrade(celula("ID")), celula("Operador"), celula("Operações")});
        }
        t.commit();
    }
    Confi_Grid();
    m_CmbForm->setFocus();
}

// Shared by both module buttons; without a code or a chosen form it does nothing and shows no
// message.
void FrmPermissao::defineModulo(const QString& flag, const QString& aviso)
{
    if (m_TxtCodFun->text().isEmpty() || m_CmbForm->currentText().isEmpty())
        return;
    const QString numero = numeroDoOperador();
    if (!numero.isEmpty())
        cxPermissao().executa(QStringLiteral("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = ? WHERE MOD_CAPTION = ? AND MOD_OPER = ?"),
                     {flag, m_CmbForm->currentText(), numero});
    // The label is read again from the table, so it shows what is stored and is already up to date
    // behind the message.
    MostraSituacaoModulo();
    platform::interaction().show(this, {QString(), aviso, platform::Icon::Information});
}

void FrmPermissao::cmdAutoriza_Click() { defineModulo(QStringLiteral("S"), QStringLiteral("Autorização Concluída !")); }

void FrmPermissao::cmdBloqueia_Click() { defineModulo(QStringLiteral("N"), QStringLiteral("Bloqueio Concluído !")); }

void FrmPermissao::BtnCadOpe_Click()
{
    // The form lives on the stack and is gone once runModal() returns; nothing may keep a pointer
    // to it.
    frmCadOperador cadastro(this);
    cadastro.abreSemPortao();
    platform::interaction().runModal(&cadastro);
}

} // namespace shell
