/*
 * Maintains the table CFOP_BAIXA_ESTOQUE through a text box, an add button and a grid. An added
 * CFOP passes three checks on its text, then an existence check and the insert inside one
 * ExecutaGravacao; a double-click on a row deletes it after a question. The grid is reloaded from
 * the table after a successful insert and after a delete attempt. The event filter only screens
 * the keys and finds the clicked row, and Enter is left to the common field behaviour.
 */
#include "frmcfopbaixaestoque.h"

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
#include "schema/larguras.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxation {
namespace {

using core::nomeado;

QString titulo() { return QStringLiteral("Atenção"); }

} // namespace

FrmCfopBaixaEstoque::FrmCfopBaixaEstoque(QWidget* parent)
    : QDialog(parent)
    , m_txtCFOP(nomeado(new QLineEdit, "txtCFOP"))
    , m_cmdADD(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdADD"))
    , m_gridCfop(nomeado(new core::Grade, "gridCfop"))
{
    setObjectName(QStringLiteral("FRMCFOPBAIXAESTOQUE"));
    setWindowTitle(QStringLiteral("CFOP BAIXA ESTOQUE"));
    // The length limit comes from the schema's width for the column, while cmdADD_Click separately
    // demands exactly four characters.
    schema::LimitaLargura(m_txtCFOP, QStringLiteral("CFOP_BAIXA_ESTOQUE"), QStringLiteral("CFOPBAIXA_CFOP"));

    auto* linha = new QHBoxLayout;
    linha->addWidget(nomeado(new QLabel(QStringLiteral("CFOP:")), "Label1"));
    linha->addWidget(m_txtCFOP);
    // Push buttons in a QDialog are auto-default, so without this Enter in the text box could
    // press the button instead of just moving the focus on.
    m_cmdADD->setAutoDefault(false);
    linha->addWidget(m_cmdADD);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(linha);
    raiz->addWidget(nomeado(new QLabel(QStringLiteral("CFOP para baixa de estoque na NFE")), "Label2"));
    raiz->addWidget(m_gridCfop);
    setTabOrder(m_txtCFOP, m_cmdADD);

    core::ComportamentoCampo::aplica(m_txtCFOP);   // selects its text on entry; Enter moves on
    m_txtCFOP->installEventFilter(this);
    m_gridCfop->viewport()->installEventFilter(this);
    connect(m_cmdADD, &QPushButton::clicked, this, &FrmCfopBaixaEstoque::cmdADD_Click);

    CarregaLista();
}

void FrmCfopBaixaEstoque::CarregaLista()
{
    // The grid is emptied before the header is built, otherwise a reload would add the rows to
    // those already shown.
    m_gridCfop->Clear();
    m_gridCfop->setRows(2);
    core::DefineColunaGrid(QStringLiteral("CFOP"), 2555, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_gridCfop, QStringLiteral("Tahoma"), 20);
    // The SELECT is assembled in state shared by these helpers. It has to be cleared first and run
    // only after the column, the table and the order have been added.
    core::LimpaSelect();
    core::AdicionaCampo(QStringLiteral("CFOPBAIXA_CFOP"));
    core::AdicionaTabela(QStringLiteral("CFOP_BAIXA_ESTOQUE"));
    core::AdicionaOrdem(QStringLiteral("CFOPBAIXA_CFOP DESC"));
    core::Registros r;
    core::ExecutaSelect(r);
    for (; !r.eof(); r.proximo())
        m_gridCfop->adicionaCelulas({r.texto(0)}, 1);
}

void FrmCfopBaixaEstoque::cmdADD_Click()
{
    const QString cfop = m_txtCFOP->text();
    // Shows a refusal and returns the focus to the box. It returns void, which lets the checks
    // below write "return recusa(...)" as their exit.
    const auto recusa = [this](const QString& texto) {
        platform::aviso(this, texto, platform::Icon::Information, titulo());
        m_txtCFOP->setFocus();
    };
    // The order matters: the length is known to be four before at(0) is read. "" and "540" stop at
    // the first two checks, "1102" stops at the third because it starts with 1, and "5405" goes on
    // to the table.
    if (cfop.isEmpty())
        return recusa(QStringLiteral("CFOP não digitado, verifique."));
    if (cfop.size() != 4)
        return recusa(QStringLiteral("CFOP deve ter 4 digitos, verifique."));
    if (cfop.at(0) != u'5' && cfop.at(0) != u'6' && cfop.at(0) != u'7')
        return recusa(QStringLiteral("CFOP digitado não é de saida, verifique."));
    bool jaCadastrado = false;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        if (core::ExisteRegistro(QStringLiteral("cfop_baixa_estoque"), QStringLiteral("cfopbaixa_cfop = ?"), {cfop})) {
            jaCadastrado = true;
            return;
        }
        // Clears the shared column and value list, so that the insert carries this one column and
        // nothing left by another write.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("cfopbaixa_cfop"), cfop, QStringLiteral("CFOP"));
        try {
            core::ExecutaInsert(QStringLiteral("cfop_baixa_estoque"));
        } catch (const core::ErroBanco& e) {
            // Added by another workstation between the check and the insert.
            if (!chaveDuplicada(e))
                throw;
            jaCadastrado = true;
        }
    });
    // After a failed write the typed text stays in the box, so the operator can try again without
    // retyping it.
    if (!gravou)
        return m_txtCFOP->setFocus();
    // Emptied before the duplicate test, so a CFOP already registered also leaves the box ready
    // for the next one.
    m_txtCFOP->clear();
    if (jaCadastrado)
        return recusa(QStringLiteral("CFOP já cadastrado."));
    m_txtCFOP->setFocus();
    CarregaLista();
}

void FrmCfopBaixaEstoque::gridCfop_DblClick()
{
    const int linha = m_gridCfop->Row();
    // Skips the header row and the last row, which hold no CFOP. With Rows() at 3 only row 1
    // passes.
    if (m_gridCfop->Rows() <= 2 || linha < 1 || linha >= m_gridCfop->Rows() - 1)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir o CFOP selecionado ?"), titulo()))
        return;
    // The column is found by its heading, so this text must stay equal to the one CarregaLista
    // gives the column.
    const QString cfop = core::CelulaPorTitulo(m_gridCfop, linha, QStringLiteral("CFOP"));
    core::ExecutaGravacao(this, [&] {
        core::ExecutaDelete(QStringLiteral("cfop_baixa_estoque"), QStringLiteral("cfopbaixa_cfop = ?"), {cfop});
    });
    CarregaLista();
}

bool FrmCfopBaixaEstoque::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_txtCFOP && ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const QString t = k->text();
        // Digits only (Backspace and Enter pass).
        if (!enter && k->key() != Qt::Key_Backspace && !t.isEmpty() && t.at(0).isPrint()
            && (t.at(0) < u'0' || t.at(0) > u'9'))
            return true;
    } else if (obj == m_gridCfop->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        const int linha = m_gridCfop->LinhaDoClique(ev);
        // A negative row means the click hit no row. The event is swallowed, so the row that was
        // current is not offered for deletion by mistake.
        if (linha < 0)
            return true;
        m_gridCfop->setRow(linha);
        gridCfop_DblClick();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmCfopBaixaEstoque::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace taxation
