/*
 * Keeps the list of four-digit CFOPs in CFOP_NOTA through a text box and a grid. The event filter
 * turns Enter in the box into an insert and a double-click on a row into a delete after a
 * question. Both writes run inside ExecutaGravacao and are followed by ListaCfops, so the grid is
 * read again from the table instead of being patched by hand.
 */
#include "frmcadcfop.h"

#include "regrasconversao.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "platform/interaction.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace taxation {
namespace {

using core::nomeado;

core::Conexao& cxCadcfop() { return core::CONEXAO_GERAL(); }

// Serves the existence check, the insert and the delete. The SELECT in ListaCfops spells the table
// name itself, so a rename has to touch both.
const QString TABELA_CADCFOP = QStringLiteral("CFOP_NOTA");

QString tituloCadcfop() { return QStringLiteral("ATENÇÃO"); }

} // namespace

FrmCadCfop::FrmCadCfop(QWidget* parent)
    : QDialog(parent)
    , m_txtcfop(nomeado(new QLineEdit, "txtcfop"))
    , m_gridcfop(nomeado(new core::Grade, "gridcfop"))
{
    setObjectName(QStringLiteral("FRMCADCFOP"));
    setWindowTitle(QStringLiteral("CFOP"));
    // Caps the length only: "512" can still be entered, and txtcfop_Enter refuses it.
    m_txtcfop->setMaxLength(4);

    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("CFOP")));
    linha->addWidget(m_txtcfop);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(linha);
    raiz->addWidget(m_gridcfop);

    core::ComportamentoCampo::Opcoes opcoes;
    opcoes.enterAvanca = false;   // Enter adds the CFOP
    core::ComportamentoCampo::aplica(m_txtcfop, opcoes);
    // Qt runs the filter installed last first, so this one sees a key before any filter added by
    // the aplica call above.
    m_txtcfop->installEventFilter(this);
    // The mouse events of a scroll area arrive at its viewport, so a filter on the grid itself
    // would miss the double-click.
    m_gridcfop->viewport()->installEventFilter(this);

    ListaCfops();
}

void FrmCadCfop::ListaCfops()
{
    // The column is defined without naming a grid. The header call after it is the one that
    // receives m_gridcfop, so the two stay together in this order.
    core::DefineColunaGrid(QStringLiteral("CFOP"), 1235, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_gridcfop, QStringLiteral("TAHOMA"), 10);
    for (core::Registros r = cxCadcfop().consulta(QStringLiteral("SELECT CFOP FROM CFOP_NOTA")); !r.eof(); r.proximo())
        m_gridcfop->adicionaCelulas({r.texto(0)}, 1);
}

void FrmCadCfop::txtcfop_Enter()
{
    const QString cfop = m_txtcfop->text();
    // A note's CFOP has four digits: nothing else could ever match one.
    if (cfop.isEmpty() || !QuatroDigitos(cfop)) {
        platform::aviso(this,
                        cfop.isEmpty() ? QStringLiteral("CFOP não digitado, verifique.")
                                       : QStringLiteral("CFOP deve ter 4 digitos, verifique."),
                        platform::Icon::Information, tituloCadcfop());
        m_txtcfop->setFocus();
        return;
    }
    // Set inside the write and read after it, so the message box opens only once the write has
    // ended.
    bool jaInserido = false;
    core::ExecutaGravacao(this, [&] {
        if (core::ExisteRegistro(TABELA_CADCFOP, QStringLiteral("CFOP = ?"), {cfop})) {
            jaInserido = true;
            return;
        }
        // The column and value list is shared by the insert helpers, so leftovers from an earlier
        // write must go before this column is added.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("CFOP"), cfop, QStringLiteral("CFOP"));
        try {
            core::ExecutaInsert(TABELA_CADCFOP);
        } catch (const core::ErroBanco& e) {
            // Added by another workstation between the count and the insert.
            if (!chaveDuplicada(e))
                throw;
            jaInserido = true;
        }
    });
    if (jaInserido)
        platform::aviso(this, QStringLiteral("CFOP JÁ INSERIDO"), platform::Icon::Information, tituloCadcfop());
    // Also runs after a duplicate, so a CFOP added by another workstation appears in the grid.
    ListaCfops();
    m_txtcfop->clear();
    m_txtcfop->setFocus();
}

void FrmCadCfop::gridcfop_DblClick()
{
    const int linha = m_gridcfop->Row();
    // Row 0 and the last row hold no CFOP. With Rows() at 4 only rows 1 and 2 can be deleted, and
    // with 2 there is nothing to delete.
    if (m_gridcfop->Rows() <= 2 || linha < 1 || linha >= m_gridcfop->Rows() - 1)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("DESEJA EXCLUIR ?"), tituloCadcfop()))
        return;
    const QString cfop = m_gridcfop->TextMatrix(linha, 0);
    core::ExecutaGravacao(this, [&] { core::ExecutaDelete(TABELA_CADCFOP, QStringLiteral("CFOP = ?"), {cfop}); });
    ListaCfops();
}

bool FrmCadCfop::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_txtcfop && ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            txtcfop_Enter();
            return true;
        }
        if (k->key() == Qt::Key_Backspace)
            return false;
        // Digits only.
        const QString t = k->text();
        // Drops printable characters other than 0 to 9. Keys with no printable text, such as the
        // arrows, pass, and whatever enters the box without being typed is still tested by
        // QuatroDigitos on Enter.
        if (!t.isEmpty() && t.at(0).isPrint() && (t.at(0) < u'0' || t.at(0) > u'9'))
            return true;
    } else if (obj == m_gridcfop->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        const int linha = m_gridcfop->LinhaDoClique(ev);
        if (linha < 0)
            return true;
        // gridcfop_DblClick works on the current row, so the clicked row must become current
        // first.
        m_gridcfop->setRow(linha);
        gridcfop_DblClick();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmCadCfop::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace taxation
