/*
 * Shows the extra phone numbers of one customer and lets the user add, change or delete them in
 * TELEFONES. carrega settles which customer is meant and CarregaTelefones fills the grid. A click
 * on a number goes through eventFilter to GRIDTELEFONES_Click, which offers to edit it and then to
 * delete it. m_editando ties the steps together: while it holds a tel_id, cmdAdd_Click updates
 * that row and further clicks on the grid are refused, and when it is empty the typed number is
 * inserted as a new row. A successful write ends with the grid read again from the table.
 */
#include "frmteladicional.h"

#include "core/filtros.h"
#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/gravacao.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;
using platform::Icon;

core::Conexao& cxTeladicional() { return core::CONEXAO_GERAL(); }

QString atencaoTeladicional() { return QStringLiteral("Atenção"); }


} // namespace

FrmTelAdicional::FrmTelAdicional(QWidget* parent)
    : FormularioProtegido(parent)
    , m_TxtTFCli(nomeado(new QLineEdit, "TxtTFCli"))
    , m_cmdAdd(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdAdd"))
    , m_cmdSair(nomeado(new QPushButton(QStringLiteral("Sair")), "cmdSair"))
    , m_GRIDTELEFONES(nomeado(new core::Grade, "GRIDTELEFONES"))
    , m_lblEdicao(nomeado(new QLabel(QStringLiteral("Em Edição")), "lblEdicao"))
{
    setObjectName(QStringLiteral("FrmTelAdicional"));
    setWindowTitle(QStringLiteral("Telefones Adicionais"));
    auto* titulo = nomeado(new QLabel(QStringLiteral("TELEFONES ADICIONAIS")), "lblTitulo");
    auto* numero = new QHBoxLayout;
    numero->addWidget(new QLabel(QStringLiteral("Telefone")));
    numero->addWidget(m_TxtTFCli, 1);
    numero->addWidget(m_cmdAdd);
    numero->addWidget(m_lblEdicao);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(titulo);
    raiz->addLayout(numero);
    raiz->addWidget(m_GRIDTELEFONES);
    raiz->addWidget(m_cmdSair);
    m_lblEdicao->setVisible(false);
    // An auto-default button of a dialog can be pressed by Enter typed in another widget. Enter in
    // the number box has its own handling in eventFilter.
    for (QPushButton* b : {m_cmdAdd, m_cmdSair})
        b->setAutoDefault(false);
    schema::LimitaLargura(m_TxtTFCli, QStringLiteral("TELEFONES"), QStringLiteral("tel_nro"));

    core::ComportamentoCampo::Opcoes o;
    // Enter must add the number, not move the focus to the next field.
    o.enterAvanca = false;
    core::ComportamentoCampo::aplica(m_TxtTFCli, o);
    // Qt calls the filter installed last first, so the form sees Enter in the box before any
    // filter put on it earlier.
    m_TxtTFCli->installEventFilter(this);
    // An item view gets its mouse events through its viewport, so a filter on the grid itself
    // would miss the clicks.
    m_GRIDTELEFONES->viewport()->installEventFilter(this);
    connect(m_cmdAdd, &QPushButton::clicked, this, &FrmTelAdicional::cmdAdd_Click);
    connect(m_cmdSair, &QPushButton::clicked, this, &FrmTelAdicional::cmdSair_Click);
}

void FrmTelAdicional::carrega()
{
    // A code given through defineCliente wins; the dynamic property is read only while no code is
    // set.
    if (m_cliente.isEmpty() && property("codcliente").isValid())
        m_cliente = property("codcliente").toString().trimmed();
    CarregaTelefones();
}

void FrmTelAdicional::CarregaTelefones()
{
    m_GRIDTELEFONES->Clear();
    // One row is left, the caption row; the phone rows are appended below it.
    m_GRIDTELEFONES->setRows(1);
    m_GRIDTELEFONES->setCols(2);
    m_GRIDTELEFONES->setFont(QFont(QStringLiteral("TAHOMA"), 10));
    m_GRIDTELEFONES->setTextMatrix(0, 0, QStringLiteral("COD"));
    m_GRIDTELEFONES->setTextMatrix(0, 1, QStringLiteral("TELEFONE"));
    // Width 0 hides the tel_id but keeps it in the cell, where GRIDTELEFONES_Click reads it.
    m_GRIDTELEFONES->setColWidth(0, 0);
    m_GRIDTELEFONES->setColWidth(1, 3000);
    // Without a numeric customer code the grid stays with its captions alone and no query runs.
    if (!core::SoDigitos(m_cliente))
        return;
    core::Registros r =
        cxTeladicional().consulta(QStringLiteral("SELECT tel_id, tel_nro FROM TELEFONES WHERE tel_cli = ?"), {m_cliente});
    for (; !r.eof(); r.proximo())
        m_GRIDTELEFONES->adicionaCelulas({r.texto(0), r.texto(1)}, m_GRIDTELEFONES->Rows());
}

void FrmTelAdicional::cmdAdd_Click()
{
    const QString texto = m_TxtTFCli->text().trimmed();
    if (m_TxtTFCli->text().isEmpty())
        return;
    // Punctuation is refused too: 4000-1234 gets the notice because of its dash, while blanks at
    // either end were already trimmed.
    if (!core::SoDigitos(texto)) {
        platform::aviso(this, QStringLiteral("Permitido somente numeros!"), Icon::Information, atencaoTeladicional());
        return;
    }
    if (!core::SoDigitos(m_cliente))
        return;
    // The write is handed over as a lambda and its outcome comes back in ok. On failure the box,
    // the edit mark and the label stay as they are, so the same number can be sent again.
    const bool ok = core::ExecutaGravacao(this, [&] {
        // An edit changes tel_nro alone; the row keeps its customer and its tel_data.
        if (!m_editando.isEmpty()) {
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("tel_nro"), texto, QStringLiteral("Telefone"));
            core::ExecutaUpdate(QStringLiteral("TELEFONES"), QStringLiteral("tel_id = ?"), {m_editando});
            return;
        }
        // the row is the only write: the code is taken without the table's lock
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("tel_cli"), m_cliente);
        core::AdicionaCampoValor(QStringLiteral("tel_nro"), texto, QStringLiteral("Telefone"));
        core::AdicionaCampoExpressao(QStringLiteral("tel_data"), QStringLiteral("?"),
                                     {platform::agora().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        core::InsereComNovoCodigo(cxTeladicional(), QStringLiteral("TELEFONES"), QStringLiteral("tel_id"),
                                  core::construtorDoModulo());
    });
    // The list of fields is shared and not owned by this form, so it is emptied after a failure as
    // well and nothing is left for the next write.
    core::LimpaCamposValores();
    if (!ok)
        return;
    // Box, edit mark and label are reset together: a tel_id left in m_editando would turn the next
    // addition into an update of the old row.
    m_TxtTFCli->clear();
    m_editando.clear();
    m_lblEdicao->setVisible(false);
    CarregaTelefones();
}

void FrmTelAdicional::cmdSair_Click() { close(); }

// Offers editing first and deletion only when editing is declined; declining both changes nothing.
// An edit in progress blocks both, since m_editando has room for one number.
void FrmTelAdicional::GRIDTELEFONES_Click(int linha, int coluna)
{
    if (!m_editando.isEmpty()) {
        platform::aviso(this, QStringLiteral("Um telefone já se encontra em edição!"), Icon::Information, atencaoTeladicional());
        return;
    }
    // Only the phone column below the caption row reacts.
    if (coluna != 1 || linha < 1 || linha >= m_GRIDTELEFONES->Rows())
        return;
    const QString numero = m_GRIDTELEFONES->TextMatrix(linha, 1);
    const QString codigo = m_GRIDTELEFONES->TextMatrix(linha, 0);
    if (numero.isEmpty() || codigo.isEmpty())
        return;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja editar esse numero ?"), atencaoTeladicional(),
                                 platform::Button::Yes)) {
        // From here the number lives in the box and leaves the grid. The table is not touched
        // until cmdAdd_Click, whose reload brings the row back.
        m_editando = codigo;
        m_lblEdicao->setVisible(true);
        m_TxtTFCli->setText(numero);
        // The only data row is removed by cutting the grid down to its fixed rows: with 2 rows of
        // which 1 is fixed, 2 - 1 = 1 takes this branch and leaves 1 row.
        if (m_GRIDTELEFONES->Rows() - m_GRIDTELEFONES->FixedRows() <= 1)
            m_GRIDTELEFONES->setRows(m_GRIDTELEFONES->FixedRows());
        else
            m_GRIDTELEFONES->RemoveItem(linha);
        m_TxtTFCli->setFocus();
        return;
    }
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja excluir esse numero ?"), atencaoTeladicional(),
                                 platform::Button::Yes)) {
        if (core::ExecutaGravacao(this, [&] {
                core::ExecutaDelete(QStringLiteral("TELEFONES"), QStringLiteral("tel_id = ?"), {codigo});
            }))
            CarregaTelefones();
    }
}

bool FrmTelAdicional::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_TxtTFCli && ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The key is consumed after the call, so neither the box nor the dialog acts on the
            // same Enter.
            cmdAdd_Click();
            return true;
        }
    } else if (obj == m_GRIDTELEFONES->viewport() && ev->type() == QEvent::MouseButtonRelease) {
        const auto* m = static_cast<QMouseEvent*>(ev);
        const QModelIndex indice = m_GRIDTELEFONES->indexAt(m->position().toPoint());
        // A click on the empty area gives an invalid index and is ignored. View rows start at 0
        // below the captions, so with one fixed row the first phone, view row 0, becomes grid row
        // 1.
        if (indice.isValid())
            GRIDTELEFONES_Click(indice.row() + m_GRIDTELEFONES->FixedRows(), indice.column());
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

} // namespace registers
