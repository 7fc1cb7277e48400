/*
 * Lists the items of one stock entry beside the prices their products have now, and copies the
 * chosen ones to the products. The first show loads the grid from COD_ACERTO; from then on the
 * grid is the working state, holding the marks and the very values that get written. F1 and F2
 * save all rows in one transaction and close the dialog. A double click either toggles a mark,
 * which stays on screen until then, or edits the product's sale price, which is written at once.
 */
#include "frmatualizacaoprecos.h"

#include "precos.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/twips.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace products {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

// The transaction and the statements inside it must use the same connection, so all of them get it
// here.
core::Conexao& cxAtualizacaoprecos() { return core::CONEXAO_GERAL(); }

// These titles are also the keys by which cells are found again, so the header and the lookups
// must use the same constant.
const QString SELEC = QStringLiteral("Selec.");
const QString ITEM = QStringLiteral("Item");
const QString CODPROD = QStringLiteral("Cód.Prod.");
const QString PRODUTO = QStringLiteral("Produto");
const QString CUSTO_ANT = QStringLiteral("Custo Ant.");
const QString MARGEM_ANT = QStringLiteral("Margem Ant.");
const QString VALOR_ATUAL = QStringLiteral("Valor Atual");
const QString CUSTO_ATUAL = QStringLiteral("Custo Atual");
const QString MARGEM_ATUAL = QStringLiteral("Margem Atual");
const QString PROXIMO = QStringLiteral("Proximo Valor");
const QString LUCRO = QStringLiteral("Lucro R$");

QString tres(const QString& valor) { return core::FormataNumero(valor, 3); }

} // namespace

FrmAtualizacaoPrecos::FrmAtualizacaoPrecos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAtualizacaoPrecos"));
    setWindowTitle(QStringLiteral("Atualização de Preços"));
    setModal(true);

    m_Label1 = nomeado(new QLabel(QStringLiteral("Produtos com preços pendentes:")), "Label1");
    m_grid = nomeado(new core::Grade, "grid");
    m_grid->setMinimumWidth(core::TwipsParaPixels(12815, this));
    m_cmdatualizar = nomeado(new QPushButton(QStringLiteral("F1 - Atualizar Selecionados")), "cmdatualizar");
    m_CMDATUALIZARTODOS = nomeado(new QPushButton(QStringLiteral("F2 - Atualizar Todos")), "CMDATUALIZARTODOS");
    m_chkAltPreco = nomeado(new QCheckBox(QStringLiteral("Altera Preço(2 cliques para alterar)")), "chkAltPreco");
    // In a dialog, Enter presses the default or auto-default button; with both off, a stray Enter
    // cannot start an update of prices.
    for (QPushButton* b : {m_cmdatualizar, m_CMDATUALIZARTODOS}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_cmdatualizar);
    botoes->addWidget(m_CMDATUALIZARTODOS);
    botoes->addStretch();
    botoes->addWidget(m_chkAltPreco);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_Label1);
    v->addWidget(m_grid, 1);
    v->addLayout(botoes);

    connect(m_cmdatualizar, &QPushButton::clicked, this, [this] { AplicaAtualizacaoPrecos(false); });
    connect(m_CMDATUALIZARTODOS, &QPushButton::clicked, this, [this] { AplicaAtualizacaoPrecos(true); });
    // In a scrolling widget the mouse events arrive at the viewport, so the double click has to be
    // caught there.
    m_grid->viewport()->installEventFilter(this);
    // Runs after the layouts are in place, because it is the layouts that make these widgets
    // children of the dialog. Filtering each child lets the function keys work wherever the focus
    // is.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Loads on the first show only, so a later show of the same object keeps its rows and marks.
// COD_ACERTO must therefore be set before that first show.
void FrmAtualizacaoPrecos::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    if (!m_carregado) {
        m_carregado = true;
        m_chkAltPreco->setChecked(false);
        CarregaPendenciasPreco();
    }
}

// Both accept and reject end here, so Aliquota goes back to 0 however the dialog is closed.
void FrmAtualizacaoPrecos::done(int resultado)
{
    Aliquota = 0;
    QDialog::done(resultado);
}

// Columns are defined in the order in which CarregaPendenciasPreco adds its cells; a change in one
// needs the same change in the other and in the SELECT.
void FrmAtualizacaoPrecos::MontaGridAtualizacao()
{
    const QString e = QStringLiteral("E");
    core::DefineColunaGrid(SELEC, 600, e);
    core::DefineColunaGrid(ITEM, 600, e);
    core::DefineColunaGrid(CODPROD, 1500, e);
    core::DefineColunaGrid(PRODUTO, 2800, e);
    core::DefineColunaGrid(CUSTO_ANT, 1100, e);
    core::DefineColunaGrid(MARGEM_ANT, 1100, e);
    core::DefineColunaGrid(VALOR_ATUAL, 1100, e);
    core::DefineColunaGrid(CUSTO_ATUAL, 1100, e);
    core::DefineColunaGrid(MARGEM_ATUAL, 1100, e);
    core::DefineColunaGrid(PROXIMO, 1100, e);
    core::DefineColunaGrid(LUCRO, 1100, e);
    core::MontaCabecalhoGrid(m_grid, QStringLiteral("Tahoma"), 10);
}

// A mark-up is the sale price as a percentage of the cost, less 100: cost 10 and sale 15 give 15 *
// 100 / 10 - 100 = 50. The last column is the entry's sale price less its cost, here 5.
void FrmAtualizacaoPrecos::CarregaPendenciasPreco()
{
    MontaGridAtualizacao();
    // The mark-ups come from the server; an empty cost or price counts as 0.
    // The product's mark-up shows 0 when its cost is zero; the entry's is left
    // empty then, and shows as "0,00".
    const core::Registros r = cxAtualizacaoprecos().consulta(QStringLiteral(
        "SELECT I.ITR_ALT_VAL_PROD, I.ITR_ITEM, I.ITR_PROD, P.PROD_NOME, COALESCE(P.PROD_PRECOCUSTO, 0), "
        "COALESCE((COALESCE(P.PROD_PRECOVENDA, 0) * 100 / P.PROD_PRECOCUSTO) - 100, 0), "
        "COALESCE(P.PROD_PRECOVENDA, 0), COALESCE(I.ITR_CUSTO, 0), "
        "(COALESCE(I.ITR_VENDA, 0) * 100 / I.ITR_CUSTO) - 100, COALESCE(I.ITR_VENDA, 0), "
        "COALESCE(I.ITR_VENDA, 0) - COALESCE(I.ITR_CUSTO, 0) "
        "FROM ITEM_REQUISICAO I INNER JOIN PRODUTOS P ON P.PROD_CODIGO = I.ITR_PROD "
        "WHERE I.ITR_COD = ? ORDER BY I.ITR_ITEM"),
        {COD_ACERTO});
    for (int i = 0; i < r.quantidade(); ++i) {
        const QVector<QVariant>& l = r.linha(i);
        const auto texto = [&](int c) { return core::NuloParaVazio(l[c]); };
        // The saved "S" comes back as the mark, so an entry opened again shows the choices of the
        // last time.
        core::AdicionaCelulaGrid(texto(0).trimmed().toUpper() == u"S" ? QStringLiteral("X") : QString());
        core::AdicionaCelulaGrid(texto(1));
        core::AdicionaCelulaGrid(texto(2));
        core::AdicionaCelulaGrid(texto(3));
        // Columns 4 to 10 are amounts shown with three decimals. Column 8 is the entry's mark-up,
        // which can come as null.
        for (int c = 4; c <= 10; ++c)
            core::AdicionaCelulaGrid(c == 8 && l[c].isNull() ? QStringLiteral("0,00") : tres(texto(c)));
        core::AdicionaLinhaGrid(m_grid, m_grid->Rows() - 1);
    }
    if (r.vazio())
        platform::aviso(this, QStringLiteral("Nenhum produto com preço pendente"), Icon::Information,
                        QStringLiteral("Atenção"));
}

void FrmAtualizacaoPrecos::AplicaAtualizacaoPrecos(bool todos)
{
    // Every item and product of the entry in one transaction: a failure on any
    // row leaves them all as they were, and the dialog stays open.
    const int casas = CasasDoProgramaConfigurado();
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxAtualizacaoprecos());
        // Row 0 is the header and the last row holds no item: with Rows() at 5, the items are rows
        // 1 to 3.
        for (int linha = 1; linha <= m_grid->Rows() - 2; ++linha) {
            const QString codigo = core::CelulaPorTitulo(m_grid, linha, CODPROD);
            const QString item = core::CelulaPorTitulo(m_grid, linha, ITEM);
            const bool aplica = todos || core::CelulaPorTitulo(m_grid, linha, SELEC) == u"X";
            // The choice is saved for every row, also as "N", so taking a mark away replaces an
            // earlier "S". The product and item numbers together pick the line within the entry.
            cxAtualizacaoprecos().executa(QStringLiteral("UPDATE ITEM_REQUISICAO SET ITR_ALT_VAL_PROD = ? "
                                        "WHERE ITR_COD = ? AND ITR_PROD = ? AND ITR_ITEM = ?"),
                         {aplica ? QStringLiteral("S") : QStringLiteral("N"), COD_ACERTO, codigo, item});
            if (!aplica)
                continue;
            // The values are read back from the grid, not from the entry, so what reaches the
            // product is what the operator saw: three decimals at most, then brought to the
            // configured number of places.
            cxAtualizacaoprecos().executa(
                QStringLiteral("UPDATE PRODUTOS SET PROD_PRECOVENDA = ?, PROD_MARGEM = ?, PROD_PRECOCUSTO = ? "
                               "WHERE PROD_CODIGO = ?"),
                {core::ValorParaSqlCasas(core::CelulaPorTitulo(m_grid, linha, PROXIMO), casas),
                 core::ValorParaSqlCasas(core::CelulaPorTitulo(m_grid, linha, MARGEM_ATUAL), casas),
                 core::ValorParaSqlCasas(core::CelulaPorTitulo(m_grid, linha, CUSTO_ATUAL), casas), codigo});
        }
        // Reached only after every row went through.
        t.commit();
    });
    if (gravou)
        accept();
}

// The check box decides what a double click means: off, it toggles the row's mark; on, it edits
// the product's sale price.
void FrmAtualizacaoPrecos::grid_DblClick()
{
    const int linha = m_grid->Row();
    // The same limits as the saving loop, so the header and the last row do not react.
    if (linha < 1 || linha > m_grid->Rows() - 2)
        return;
    if (!m_chkAltPreco->isChecked()) {
        const int coluna = core::ColunaPorTitulo(m_grid, SELEC).toInt();
        m_grid->setTextMatrix(linha, coluna, m_grid->TextMatrix(linha, coluna) == u"X" ? QString()
                                                                                         : QStringLiteral("X"));
        return;
    }
    editaPreco(linha);
}

// Changes the sale price of the product alone, without waiting for F1 or F2, so leaving with Esc
// afterwards does not undo it. The entry's own price in "Proximo Valor" stays as it is, and
// applying this row later puts that one in the product.
void FrmAtualizacaoPrecos::editaPreco(int linha)
{
    const QString atual = core::FormataNumero(core::CelulaPorTitulo(m_grid, linha, VALOR_ATUAL), 2);
    const std::optional<QString> resposta = platform::interaction().input(
        this, {QStringLiteral("Confirme ou altere o valor do produto"), QStringLiteral("Entre com o novo valor do produto"),
               atual});
    // A cancelled prompt and text that is no number both leave this empty and end below with
    // nothing written.
    const std::optional<core::Decimal> valor = resposta ? core::LeNumeroTelaOuSql(resposta->trimmed()) : std::nullopt;
    if (!valor) {
        platform::aviso(this, QStringLiteral("Valor digitado inválido, verifique !"), Icon::Critical);
        return;
    }
    // Rounded before the question, so that the amount confirmed is the amount stored: 12,348 is
    // shown as 12,35 and written as 12.350.
    const core::Decimal novo = valor->arredonda(2);
    const QString mostrado = core::FormataNumero(novo.paraSql(2).replace(u'.', u','), 2);
    const Button b = platform::interaction().show(
        this, {QString(), QStringLiteral("Confirma esse valor R$ ") + mostrado + QStringLiteral(" ?"), Icon::Question,
               {Button::Yes, Button::No}, Button::Yes});
    if (b == Button::No)
        return;
    const QString paraSql = novo.paraSql(3);
    core::ExecutaGravacao(this, [&] {
        cxAtualizacaoprecos().executa(QStringLiteral("UPDATE PRODUTOS SET PROD_PRECOVENDA = ? WHERE PROD_CODIGO = ?"),
                     {paraSql, core::CelulaPorTitulo(m_grid, linha, CODPROD)});
        // Placed after the UPDATE in the same action, and shown with three decimals like the other
        // amounts of the grid.
        m_grid->setTextMatrix(linha, core::ColunaPorTitulo(m_grid, VALOR_ATUAL).toInt(),
                              core::FormataNumero(mostrado, 3));
    });
}

// Shared by the event filter and keyPressEvent; true tells the caller that the key was used and
// must go no further.
bool FrmAtualizacaoPrecos::teclaDoFormulario(int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        AplicaAtualizacaoPrecos(false);
        return true;
    case Qt::Key_F2:
        AplicaAtualizacaoPrecos(true);
        return true;
    default:
        return false;
    }
}

// The filter is installed on the children, not on the dialog, so keys that arrive at the dialog
// itself are handled here.
void FrmAtualizacaoPrecos::keyPressEvent(QKeyEvent* ev)
{
    if (teclaDoFormulario(ev->key()))
        return;
    QDialog::keyPressEvent(ev);
}

// Sees the keys before the focused child does, so the grid cannot use up Esc, F1 or F2.
// Combinations with Shift, Ctrl or Alt are passed on; the keypad modifier only says where the key
// is and is accepted.
bool FrmAtualizacaoPrecos::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if ((k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) && teclaDoFormulario(k->key()))
            return true;
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_grid->viewport()) {
        // Returning true keeps the double click from the grid's own handling.
        grid_DblClick();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

} // namespace products
