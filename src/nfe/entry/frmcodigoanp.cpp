/*
 * Runs a dialog that keeps one CODIGO_ANP row per product, holding its UF and a code made of
 * digits. The product code is typed or found with F3 and then turned into a name on lblProd, and
 * saving goes ahead only while that name is there. A successful save writes to the table at once,
 * reads the grid again and blanks the fields. A double click carries a grid row back into the
 * fields, so that saving it again updates the same row.
 */
#include "frmcodigoanp.h"

#include "codigosnfe.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/estados.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "core/registros.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace nfe::entry {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_CODIGOANP = QStringLiteral("Atenção");

core::Conexao& cxCodigoanp() { return core::CONEXAO_GERAL(); }

void mensagemCodigoanp(QWidget* pai, Icon icone, const QString& texto)
{
    platform::interaction().show(pai, {ATENCAO_CODIGOANP, texto, icone, {Button::Ok}, Button::Ok});
}

} // namespace

frmCodigoANP::frmCodigoANP(QWidget* parent)
    : QDialog(parent)
    , txtCodProd(nomeado(new QLineEdit, "txtCodProd"))
    , lblProd(nomeado(new QLabel, "lblProd"))
    , cmbUF(nomeado(new QComboBox, "cmbUF"))
    , txtANP(nomeado(new QLineEdit, "txtANP"))
    , cmdAdicionar(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdAdicionar"))
    , cmdExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "cmdExcluir"))
    , grid(nomeado(new core::Grade, "grid"))
{
    setObjectName(QStringLiteral("frmCodigoANP"));
    setWindowTitle(QStringLiteral("Código ANP"));
    cmbUF->addItems(core::SiglasEstados());
    // The UF can be typed as well as picked, so its text may be anything until cmdAdicionar_Click
    // puts it through ValidaUF.
    cmbUF->setEditable(true);
    txtCodProd->setMaxLength(100);
    // The length limit and the digits pattern act on what is typed, but both accept an empty text,
    // so cmdAdicionar_Click tests for that itself.
    txtANP->setMaxLength(9);
    // Digits only (Backspace and the moving keys still work).
    txtANP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtANP));

    auto* campos = new QGridLayout;
    auto* produto = new QHBoxLayout;
    produto->addWidget(new QLabel(QStringLiteral("Produto")));
    produto->addStretch();
    produto->addWidget(new QLabel(QStringLiteral("F3 - Pesquisa Produtos")));
    campos->addLayout(produto, 0, 0, 1, 2);
    campos->addWidget(txtCodProd, 1, 0);
    campos->addWidget(lblProd, 1, 1, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("UF")), 2, 0);
    campos->addWidget(new QLabel(QStringLiteral("Código ANP")), 2, 1);
    campos->addWidget(cmbUF, 3, 0);
    campos->addWidget(txtANP, 3, 1);
    campos->addWidget(cmdAdicionar, 3, 2);
    campos->addWidget(cmdExcluir, 3, 3);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Duplo Clique para Editar")));
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("ESC - Sair")));

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(new QLabel(QStringLiteral("Códigos Cadastrados:")));
    raiz->addWidget(grid, 1);
    raiz->addLayout(rodape);

    setTabOrder(txtCodProd, cmbUF);
    setTabOrder(cmbUF, txtANP);
    setTabOrder(txtANP, cmdAdicionar);
    setTabOrder(cmdAdicionar, cmdExcluir);
    setTabOrder(cmdExcluir, grid);

    core::ComportamentoCampo::aplica(txtCodProd);
    core::ComportamentoCampo::Opcoes semSelecao;
    semSelecao.selecionaTexto = false;
    core::ComportamentoCampo::aplica(cmbUF, semSelecao);
    core::ComportamentoCampo::aplica(txtANP, semSelecao);

    // The product field is watched for losing the focus. For the grid the viewport is watched,
    // because a scroll area's mouse events arrive there and not at the grid itself.
    txtCodProd->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    connect(cmdAdicionar, &QPushButton::clicked, this, &frmCodigoANP::cmdAdicionar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &frmCodigoANP::cmdExcluir_Click);

    ListaCodigosANP();
    LimpaCamposANP();
}

// Rebuilds the grid from the table. MontaCabecalhoGrid is given no columns of its own, so the
// three definitions must come before it, in the same order as the texts in celulas.
void frmCodigoANP::ListaCodigosANP()
{
    core::DefineColunaGrid(QStringLiteral("Produto"), 6300, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("UF"), 500, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("ANP"), 1300, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grid, QStringLiteral("tahoma"), 10);
    // The inner join leaves out a code whose product is no longer in PRODUTOS.
    core::Registros r = cxCodigoanp().consulta(
        QStringLiteral("SELECT A.CANP_PROD, A.CANP_UF, A.CANP_CODIGO, P.PROD_NOME FROM CODIGO_ANP A INNER JOIN "
                       "PRODUTOS P ON P.PROD_CODIGO = A.CANP_PROD ORDER BY P.PROD_NOME DESC"));
    for (; !r.eof(); r.proximo()) {
        // Code and name share one cell as "code - name". grid_DblClick takes them apart again, so
        // the two must change together.
        QStringList celulas {r.texto(QStringLiteral("CANP_PROD")) + QStringLiteral(" - ") + r.texto(QStringLiteral("PROD_NOME")),
                             r.texto(QStringLiteral("CANP_UF")), r.texto(QStringLiteral("CANP_CODIGO"))};
        for (QString& c : celulas)
            c.remove(QLatin1Char('\t'));
        // Each row goes in at row 1, right under the header, and pushes the earlier ones down. The
        // query therefore sorts by name descending: names read as C, B, A end up on screen as A,
        // B, C.
        grid->adicionaCelulas(celulas, 1);
    }
}

void frmCodigoANP::LimpaCamposANP()
{
    txtCodProd->clear();
    lblProd->clear();
    cmbUF->setCurrentIndex(-1);
    cmbUF->setEditText(QString());
    txtANP->clear();
}

// Looks up the name of the typed code. A blank code blanks the label, and cmdAdicionar_Click
// refuses to save while the label is empty.
void frmCodigoANP::mostraProduto()
{
    const QString codigo = txtCodProd->text().trimmed();
    lblProd->setText(codigo.isEmpty() ? QString()
                                      : core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NOME"),
                                                         QStringLiteral("PRODUTOS"), codigo, true));
}

// Checks product, UF and code in that order, stopping at the first failure with the focus on its
// field. Nothing is written until all three pass.
void frmCodigoANP::cmdAdicionar_Click()
{
    const QString produto = txtCodProd->text().trimmed();
    if (produto.isEmpty() || lblProd->text().isEmpty()) {
        mensagemCodigoanp(this, Icon::Critical, QStringLiteral("Selecione um Produto."));
        txtCodProd->setFocus();
        return;
    }
    if (!ValidaUF(cmbUF->currentText())) {
        mensagemCodigoanp(this, Icon::Critical, QStringLiteral("Selecione um UF."));
        cmbUF->setFocus();
        return;
    }
    if (txtANP->text().isEmpty()) {
        mensagemCodigoanp(this, Icon::Critical, QStringLiteral("Digite um Código ANP."));
        txtANP->setFocus();
        return;
    }
    // Declared outside the try because the message after the save also depends on it.
    bool existia = false;
    try {
        // The row is looked up by product alone, so saving a known product with another UF
        // replaces its UF and code instead of adding a second row.
        existia = core::ExisteRegistro(QStringLiteral("CODIGO_ANP"), QStringLiteral("CANP_PROD = ?"), {produto});
        // The insert and the update receive no values as arguments; they work from the list filled
        // here, which is emptied first so that nothing from an earlier write is left in it.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("CANP_PROD"), produto, QStringLiteral("Produto"));
        core::AdicionaCampoValor(QStringLiteral("CANP_UF"), cmbUF->currentText(), QStringLiteral("UF"));
        core::AdicionaCampoValor(QStringLiteral("CANP_CODIGO"), txtANP->text(), QStringLiteral("Código ANP"));
        if (existia)
            core::ExecutaUpdate(QStringLiteral("CODIGO_ANP"), QStringLiteral("CANP_PROD = ?"), {produto});
        else
            core::ExecutaInsert(QStringLiteral("CODIGO_ANP"));
    } catch (const core::Erro& e) {
        // A database error leaves the fields as typed, so the operator can try again.
        mensagemCodigoanp(this, Icon::Critical, core::MensagemParaOperador(e));
        return;
    }
    mensagemCodigoanp(this, Icon::Information,
             existia ? QStringLiteral("Código Alterado com Sucesso.") : QStringLiteral("Código Salvo com Sucesso."));
    ListaCodigosANP();
    LimpaCamposANP();
}

// Asks first, with No as the default button, and then deletes by the product code in the field,
// not by the selected grid row.
void frmCodigoANP::cmdExcluir_Click()
{
    if (platform::interaction().show(this, {ATENCAO_CODIGOANP, QStringLiteral("Deseja excluir esse código ?"), Icon::Question,
                                            {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    const QString produto = txtCodProd->text().trimmed();
    try {
        if (core::ExisteRegistro(QStringLiteral("CODIGO_ANP"), QStringLiteral("CANP_PROD = ?"), {produto})) {
            core::ExecutaDelete(QStringLiteral("CODIGO_ANP"), QStringLiteral("CANP_PROD = ?"), {produto});
            ListaCodigosANP();
        }
    } catch (const core::Erro& e) {
        mensagemCodigoanp(this, Icon::Critical, core::MensagemParaOperador(e));
        return;
    }
    LimpaCamposANP();
    mensagemCodigoanp(this, Icon::Information, QStringLiteral("Código Excluido com Sucesso."));
}

// Takes the current grid row back into the fields; rows that hold no data, such as the header, are
// ignored.
void frmCodigoANP::grid_DblClick()
{
    const int linha = grid->Row();
    if (!grid->LinhaDeDados(linha))
        return;
    const QString produto = grid->TextMatrix(linha, 0);
    // Only the first hyphen separates code from name: "12 - OLEO S-10" gives "12" and "OLEO S-10".
    // The trims remove the blanks around the separator.
    const int traco = produto.indexOf(QLatin1Char('-'));
    txtCodProd->setText((traco < 0 ? produto : produto.left(traco)).trimmed());
    lblProd->setText(traco < 0 ? QString() : produto.mid(traco + 1).trimmed());
    cmbUF->setEditText(grid->TextMatrix(linha, 1));
    txtANP->setText(grid->TextMatrix(linha, 2));
}

bool frmCodigoANP::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == txtCodProd && evento->type() == QEvent::FocusOut) {
        mostraProduto();
    } else if (objeto == grid->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // The clicked row is made current first, since grid_DblClick reads the grid's current row.
        // A negative row means the click hit none, and the current row stays. Returning true keeps
        // the double click from the grid.
        const int linha = grid->LinhaDoClique(evento);
        if (linha >= 0)
            grid->setRow(linha);
        grid_DblClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmCodigoANP::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_F3) {
        const QString codigo = core::PesquisaProdutoAtivo();
        // An empty answer from the search leaves the fields untouched. Otherwise the name is
        // looked up here, because the focus may not have been in txtCodProd and its FocusOut would
        // then never come.
        if (!codigo.isEmpty()) {
            txtCodProd->setText(codigo);
            mostraProduto();
            cmbUF->setFocus();
        }
        return;
    }
    QDialog::keyPressEvent(evento);   // Esc closes
}

} // namespace nfe::entry
