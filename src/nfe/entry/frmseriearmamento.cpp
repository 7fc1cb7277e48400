/*
 * Registers the serial numbers of guns by product and also serves as a picker of one of them.
 * Form_Load chooses the mode from PRODUTO_RETORNAR: empty gives the entry fields with the full
 * list, filled gives only the grid with the rows of one product. In the picker the choice lives in
 * the grid as a mark in column 0, and done turns it into the record code held in
 * SERIE_ARMAMENTO_ESCOLHIDA. SolicitaSerieArmamento wraps that path for callers: it sets the
 * product, loads, runs the dialog and takes the result. In the registering mode a record is edited
 * by loading it into the fields and adding it again.
 */
#include "frmseriearmamento.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/perguntas.h"
#include "widgets/pesquisasprontas.h"
#include "core/registros.h"
#include "widgets/twips.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace nfe::entry {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_SERIEARMAMENTO = QStringLiteral("Atenção");
// The part before the dash is what goes to NSA_TIPO, "0" or "1". The whole text is compared in
// cmdAdicionar_Click, so the list and the check must use these same constants.
const QString TIPO_PERMITIDO = QStringLiteral("0-Uso Permitido");
const QString TIPO_RESTRITO = QStringLiteral("1-Uso Restrito");
// The mark is the selection itself, not just its picture: done reads it back from column 0.
const QString MARCA = QStringLiteral("X");

core::Conexao& cxSeriearmamento() { return core::CONEXAO_GERAL(); }

void mensagemSeriearmamento(QWidget* pai, Icon icone, const QString& texto, const QString& titulo = ATENCAO_SERIEARMAMENTO)
{
    platform::interaction().show(pai, {titulo, texto, icone, {Button::Ok}, Button::Ok});
}

// The text before the first "-" of a cell, and the text after it, trimmed.
QString antesDoTraco(const QString& t) { return t.section(QLatin1Char('-'), 0, 0).trimmed(); }
// Cuts at the first dash only, so later ones stay in the result: "12 - AB-9" gives "AB-9". A text
// without a dash gives an empty string, whereas antesDoTraco returns such a text whole.
QString depoisDoTraco(const QString& t)
{
    const int i = t.indexOf(QLatin1Char('-'));
    return i < 0 ? QString() : t.mid(i + 1).trimmed();
}

} // namespace

// One value for the whole program, created on first use. It outlives the dialog, which is how the
// choice gets out, and it keeps the last choice until someone clears it.
QString& SERIE_ARMAMENTO_ESCOLHIDA()
{
    static QString escolhida;
    return escolhida;
}

frmSerieArmamento::frmSerieArmamento(QWidget* parent)
    : QDialog(parent)
    , lblCodigo(new QLabel(QStringLiteral("Código")))
    , TXTCODIGO(nomeado(new QLineEdit, "TXTCODIGO"))
    , lblProd(nomeado(new QLabel, "lblProd"))
    , CmbTipo(nomeado(new QComboBox, "CmbTipo"))
    , lblSerieArma(new QLabel(QStringLiteral("Nº Série Arma")))
    , txtSerieArma(nomeado(new QLineEdit, "txtSerieArma"))
    , lblSerieCano(new QLabel(QStringLiteral("Nº Série Cano")))
    , txtSerieCano(nomeado(new QLineEdit, "txtSerieCano"))
    , lblDescricao(new QLabel(QStringLiteral("Descrição")))
    , txtDescricao(nomeado(new QLineEdit, "txtDescricao"))
    , cmdAdicionar(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdAdicionar"))
    , cmdSair(nomeado(new QPushButton(QStringLiteral("ESC - Sair")), "cmdSair"))
    , frameCampos(new QWidget)
    , grid(nomeado(new core::Grade, "grid"))
{
    setObjectName(QStringLiteral("frmSerieArmamento"));
    setWindowTitle(QStringLiteral("Número de Série de Armamento"));
    CmbTipo->addItems({TIPO_PERMITIDO, TIPO_RESTRITO});
    // Being editable, the combo accepts free text, so cmdAdicionar_Click compares the text with
    // the two types instead of relying on the index.
    CmbTipo->setEditable(true);
    txtSerieArma->setMaxLength(15);
    txtSerieCano->setMaxLength(15);
    txtDescricao->setMaxLength(255);
    TXTCODIGO->setMaxLength(100);
    auto* rotuloProduto = new QLabel(QStringLiteral("Descrição              F3-Pesquisa"));

    auto* campos = new QGridLayout(frameCampos);
    campos->setContentsMargins(0, 0, 0, 0);
    campos->addWidget(lblCodigo, 0, 0);
    campos->addWidget(rotuloProduto, 0, 1);
    campos->addWidget(TXTCODIGO, 1, 0);
    campos->addWidget(lblProd, 1, 1, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Tipo")), 2, 0);
    campos->addWidget(lblSerieArma, 2, 1);
    campos->addWidget(lblSerieCano, 2, 2);
    campos->addWidget(CmbTipo, 3, 0);
    campos->addWidget(txtSerieArma, 3, 1);
    campos->addWidget(txtSerieCano, 3, 2);
    campos->addWidget(lblDescricao, 4, 0);
    campos->addWidget(txtDescricao, 5, 0, 1, 3);
    campos->addWidget(cmdAdicionar, 6, 1);
    campos->addWidget(cmdSair, 6, 2);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(frameCampos);
    raiz->addWidget(grid, 1);

    setTabOrder(TXTCODIGO, CmbTipo);
    setTabOrder(CmbTipo, txtSerieArma);
    setTabOrder(txtSerieArma, txtSerieCano);
    setTabOrder(txtSerieCano, txtDescricao);
    setTabOrder(txtDescricao, cmdAdicionar);
    setTabOrder(cmdAdicionar, cmdSair);
    setTabOrder(cmdSair, grid);

    for (QWidget* w : std::initializer_list<QWidget*> {TXTCODIGO, CmbTipo, txtSerieArma, txtSerieCano})
        core::ComportamentoCampo::aplica(w);
    // The description does not use the common Enter handling because eventFilter treats that key
    // itself and sends the focus to the Adicionar button.
    core::ComportamentoCampo::Opcoes descricao;
    descricao.selecionaTexto = false;
    descricao.enterAvanca = false;
    core::ComportamentoCampo::aplica(txtDescricao, descricao);

    TXTCODIGO->installEventFilter(this);
    txtDescricao->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
    // would not see the double click.
    grid->viewport()->installEventFilter(this);
    // Enter acts on the current cell as a double click does. The key code is set to 0 before the
    // action, which may open other dialogs.
    connect(grid, &core::Grade::KeyPress, this, [this](int* tecla) {
        if (*tecla == 13) {
            *tecla = 0;
            grid_DblClick();
        }
    });
    // The barrel serial follows the gun serial as it is typed.
    connect(txtSerieArma, &QLineEdit::textChanged, txtSerieCano, &QLineEdit::setText);
    connect(cmdAdicionar, &QPushButton::clicked, this, &frmSerieArmamento::cmdAdicionar_Click);
    // reject ends in done, as Esc does, so leaving by this button also stores the choice of the
    // picker.
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);
}

// A dialog can be shown more than once, and the flag keeps the load to the first time. It also
// avoids a second load when SolicitaSerieArmamento has already called Form_Load.
void frmSerieArmamento::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!m_carregado)
        Form_Load();
}

// PRODUTO_RETORNAR must be set before this runs, as the mode is decided here. The flag is raised
// first so that showing the dialog does not load it again.
void frmSerieArmamento::Form_Load()
{
    m_carregado = true;
    if (PRODUTO_RETORNAR.isEmpty()) {
        m_selecao = false;
        LimpaCamposSerie();
        ListaSeriesArmamento();
        return;
    }
    m_selecao = true;
    // The text is split at the first dash: "123-45" gives product 123 and current record 45,
    // "123-" gives product 123 with nothing to mark, and a text without a dash is taken as the
    // product alone.
    const int traco = PRODUTO_RETORNAR.indexOf(QLatin1Char('-'));
    m_produto = (traco < 0 ? PRODUTO_RETORNAR : PRODUTO_RETORNAR.left(traco)).trimmed();
    m_serieAtual = traco < 0 ? QString() : PRODUTO_RETORNAR.mid(traco + 1).trimmed();
    ListaSeriesArmamento();
    // The picker: only the grid, in a narrower window.
    frameCampos->hide();
    const int largura = core::TwipsParaPixels(8000, this);
    // Half of the change in width is given back to the left edge, so the window keeps its centre.
    // Going from 700 to 500 pixels, mudanca is -200 and the window moves 100 to the right.
    const int mudanca = largura - width();
    resize(largura, core::TwipsParaPixels(5010, this));
    move(x() - mudanca / 2, y());
}

void frmSerieArmamento::LimpaCamposSerie()
{
    TXTCODIGO->clear();
    lblProd->clear();
    CmbTipo->setCurrentIndex(0);
    CmbTipo->setEditText(TIPO_PERMITIDO);
    txtSerieArma->clear();
    txtSerieCano->clear();
    txtDescricao->clear();
}

// Defines the columns and fills the grid again from the table, so it is called after each change
// to the data. Columns 1 and 2 hold the gun and barrel serials in both modes, but column 0 is the
// mark in the picker and the product in the other mode, and column 3 exists only in the picker.
// The methods that read the grid count on these positions.
void frmSerieArmamento::ListaSeriesArmamento()
{
    if (m_selecao) {
        core::DefineColunaGrid(QStringLiteral("Seleção"), 800, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("Nº Arma"), 1982, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("Nº Cano"), 1982, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("Descrição"), 2431, QStringLiteral("E"));
    } else {
        core::DefineColunaGrid(QStringLiteral("Produto"), 2764, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("Nº Arma"), 1200, QStringLiteral("E"));
        core::DefineColunaGrid(QStringLiteral("Nº Cano"), 1200, QStringLiteral("E"));
    }
    core::MontaCabecalhoGrid(grid, QStringLiteral("tahoma"), 10);

    // The inner join leaves out serials whose product is not in PRODUTOS, since the product name
    // is needed for the list and its order.
    QString sql = QStringLiteral("SELECT N.NSA_COD, N.NSA_PROD, N.NSA_SER_ARMA, N.NSA_SER_CANO, N.NSA_DESC, "
                                 "N.NSA_STATUS, P.PROD_NOME FROM NUMERO_SERIE_ARMAMENTO N INNER JOIN PRODUTOS P "
                                 "ON P.PROD_CODIGO = N.NSA_PROD");
    QVariantList valores;
    // The picker offers only rows with status N of the given product. The registering mode lists
    // every status and tells them apart by colour.
    if (m_selecao) {
        sql += QStringLiteral(" WHERE N.NSA_PROD = ? AND N.NSA_STATUS = 'N'");
        valores << m_produto;
    }
    sql += QStringLiteral(" ORDER BY P.PROD_NOME, N.NSA_SER_ARMA, N.NSA_SER_CANO");
    core::Registros r = cxSeriearmamento().consulta(sql, valores);
    const int ultima = grid->Cols() - 1;
    for (; !r.eof(); r.proximo()) {
        QStringList celulas;
        // The current record is recognised by NSA_COD, so m_serieAtual holds a record code and not
        // a serial number. When it is empty no row starts marked.
        if (m_selecao)
            celulas << (r.texto(QStringLiteral("NSA_COD")) == m_serieAtual && !m_serieAtual.isEmpty() ? MARCA : QString())
                    << r.texto(QStringLiteral("NSA_SER_ARMA")) << r.texto(QStringLiteral("NSA_SER_CANO"))
                    << r.texto(QStringLiteral("NSA_DESC"));
        else
            celulas << r.texto(QStringLiteral("NSA_PROD")) + QStringLiteral(" - ") + r.texto(QStringLiteral("PROD_NOME"))
                    << r.texto(QStringLiteral("NSA_SER_ARMA")) << r.texto(QStringLiteral("NSA_SER_CANO"));
        for (QString& c : celulas)
            c.remove(QLatin1Char('\t'));
        grid->adicionaCelulas(celulas, 1);
        const QString status = r.texto(QStringLiteral("NSA_STATUS"));
        // -1 stands for no colour, so a row with a status other than E, N or S keeps the look of
        // the grid. Excluded rows come out grey and newly registered ones green.
        int fundo = -1;
        if (status == QLatin1String("E"))
            fundo = core::CorRGB(192, 192, 192);
        else if (status == QLatin1String("N"))
            fundo = core::CorRGB(128, 255, 128);
        else if (status == QLatin1String("S"))
            fundo = core::CorRGB(255, 128, 128);
        if (fundo >= 0)
            core::PintaLinhaGridFundo2(1, grid, ultima, fundo, core::CorRGB(0, 0, 0));
    }
}

// Shows the product name for the typed code, or nothing when the code is blank. It only informs;
// whether the product exists is checked again in cmdAdicionar_Click.
void frmSerieArmamento::mostraProduto()
{
    const QString codigo = TXTCODIGO->text().trimmed();
    lblProd->setText(codigo.isEmpty() ? QString()
                                      : core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NOME"),
                                                         QStringLiteral("PRODUTOS"), codigo, true));
}

void frmSerieArmamento::pesquisaProduto()
{
    const QString codigo = core::PesquisaProdutoAtivo();
    // An empty answer means no product was chosen, and the code already typed is kept.
    if (codigo.isEmpty())
        return;
    TXTCODIGO->setText(codigo);
    // Writing the code does not make the field lose the focus, so the name has to be refreshed
    // here.
    mostraProduto();
}

// Checks the fields, saves, and only then clears them and lists again. Each refusal shows its
// message, puts the focus on the field concerned and leaves before anything is written.
void frmSerieArmamento::cmdAdicionar_Click()
{
    const QString codigo = TXTCODIGO->text().trimmed();
    if (codigo.isEmpty()) {
        mensagemSeriearmamento(this, Icon::Critical, QStringLiteral("Produto não digitado, verifique."));
        TXTCODIGO->setFocus();
        return;
    }
    // The product has to exist because the list joins with PRODUTOS: a serial saved under an
    // unknown code would not appear there.
    if (cxSeriearmamento().consulta(QStringLiteral("SELECT PROD_CODIGO FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"), {codigo}).eof()) {
        mensagemSeriearmamento(this, Icon::Critical, QStringLiteral("Produto invalido, verifique."));
        TXTCODIGO->setFocus();
        return;
    }
    const QString tipo = CmbTipo->currentText();
    if (tipo != TIPO_PERMITIDO && tipo != TIPO_RESTRITO) {
        mensagemSeriearmamento(this, Icon::Critical, QStringLiteral("Tipo invalido, verifique."));
        CmbTipo->setFocus();
        return;
    }
    if (txtSerieArma->text().isEmpty()) {
        mensagemSeriearmamento(this, Icon::Critical, QStringLiteral("Serie invalida, verifique."));
        txtSerieArma->setFocus();
        return;
    }
    if (txtSerieCano->text().isEmpty()) {
        mensagemSeriearmamento(this, Icon::Critical, QStringLiteral("Serie invalida, verifique."));
        txtSerieCano->setFocus();
        return;
    }
    if (txtDescricao->text().isEmpty()) {
        mensagemSeriearmamento(this, Icon::Critical, QStringLiteral("Descrição não digitada, verifique."));
        txtDescricao->setFocus();
        return;
    }
    try {
        GravaSerieArmamento();
    } catch (const core::Erro& e) {
        mensagemSeriearmamento(this, Icon::Critical, core::MensagemParaOperador(e));
        // Leaving here keeps the fields as typed, so the operator can correct them and try again.
        return;
    }
    mensagemSeriearmamento(this, Icon::Information, QStringLiteral("Dados adicionados com sucesso."));
    LimpaCamposSerie();
    ListaSeriesArmamento();
    TXTCODIGO->setFocus();
}

// Takes for granted that cmdAdicionar_Click has validated the fields. A database error is not
// treated here but passes up to the catch of the caller.
void frmSerieArmamento::GravaSerieArmamento()
{
    const QString produto = TXTCODIGO->text().trimmed();
    // The fields and values are gathered in a list kept by core, so it is emptied first or values
    // left from an earlier save could go into this one.
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("NSA_PROD"), produto, QStringLiteral("Código"));
    // Only the code is stored: "0-Uso Permitido" becomes "0".
    core::AdicionaCampoValor(QStringLiteral("NSA_TIPO"), antesDoTraco(CmbTipo->currentText()), QStringLiteral("Tipo"));
    core::AdicionaCampoValor(QStringLiteral("NSA_SER_ARMA"), txtSerieArma->text(), QStringLiteral("Nº Série Arma"));
    core::AdicionaCampoValor(QStringLiteral("NSA_SER_CANO"), txtSerieCano->text(), QStringLiteral("Nº Série Cano"));
    core::AdicionaCampoValor(QStringLiteral("NSA_DESC"), txtDescricao->text(), QStringLiteral("Descrição"));
    // The status is part of each save, so adding an excluded serial again, with the same product
    // and barrel, sets it back to N.
    core::AdicionaCampoValor(QStringLiteral("NSA_STATUS"), QStringLiteral("N"));
    // The builder deletes quote characters from the serials: the row is looked
    // for with the texts as they are stored.
    QString arma = txtSerieArma->text(), cano = txtSerieCano->text();
    arma.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    cano.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    // The product code gets the same removal of quotes as the serials, so that all three search
    // values match the stored row.
    QString codigo = produto;
    codigo.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    // Product, gun serial and barrel serial together identify a record. If they match a row it is
    // updated with the new type, description and status; otherwise a row is inserted.
    core::InsereOuAtualiza(QStringLiteral("NUMERO_SERIE_ARMAMENTO"),
                           QStringLiteral("NSA_PROD = ? AND NSA_SER_ARMA = ? AND NSA_SER_CANO = ?"),
                           {codigo, arma, cano});
}

// Loads a listed record into the fields; nothing is saved until Adicionar. It reads the product
// from column 0, so it works only in the registering mode. A cell such as "12 - NOME" is searched
// by "12".
void frmSerieArmamento::EditaSerieArmamento(int linha)
{
    const QString produto = grid->TextMatrix(linha, 0);
    const QString arma = grid->TextMatrix(linha, 1);
    const QString cano = grid->TextMatrix(linha, 2);
    const core::Registros r = cxSeriearmamento().consulta(
        QStringLiteral("SELECT NSA_COD, NSA_TIPO, NSA_DESC FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_PROD = ? AND "
                       "NSA_SER_ARMA = ? AND NSA_SER_CANO = ? LIMIT 1"),
        {antesDoTraco(produto), arma, cano});
    // The row may be gone since the list was filled; the fields then stay as they are.
    if (r.eof())
        return;
    TXTCODIGO->setText(antesDoTraco(produto));
    lblProd->setText(depoisDoTraco(produto));
    // Anything other than "0" selects the second item, Uso Restrito.
    CmbTipo->setCurrentIndex(r.texto(QStringLiteral("NSA_TIPO")).trimmed() == QLatin1String("0") ? 0 : 1);
    // The gun serial must be set before the barrel serial: its textChanged signal copies it over
    // txtSerieCano, and in the opposite order a different barrel number would be lost.
    txtSerieArma->setText(arma);
    txtSerieCano->setText(cano);
    txtDescricao->setText(r.texto(QStringLiteral("NSA_DESC")));
    TXTCODIGO->setFocus();
}

// The record is not deleted: its status becomes E, which takes it out of the picker and leaves it
// grey in the full list. The question has No as its default button, so a hasty Enter changes
// nothing.
void frmSerieArmamento::ExcluiSerieArmamento(int linha)
{
    if (platform::interaction().show(this, {ATENCAO_SERIEARMAMENTO, QStringLiteral("Deseja realmente excluir esses dados ?"),
                                            Icon::Question, {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    try {
        cxSeriearmamento().executa(QStringLiteral("UPDATE NUMERO_SERIE_ARMAMENTO SET NSA_STATUS = 'E' WHERE NSA_PROD = ? AND "
                                    "NSA_SER_ARMA = ? AND NSA_SER_CANO = ?"),
                     {antesDoTraco(grid->TextMatrix(linha, 0)), grid->TextMatrix(linha, 1), grid->TextMatrix(linha, 2)});
    } catch (const core::Erro& e) {
        mensagemSeriearmamento(this, Icon::Critical, core::MensagemParaOperador(e));
        return;
    }
    mensagemSeriearmamento(this, Icon::Information, QStringLiteral("Registro excluido."));
    ListaSeriesArmamento();
}

void frmSerieArmamento::copiaDescricao(const QString& descricao)
{
    QClipboard* area = QGuiApplication::clipboard();
    area->clear();
    area->setText(descricao);
}

// Acts on the current row and column, so eventFilter sets them first. The registering mode asks
// what to do with the record, and the picker either copies the description or changes the mark.
void frmSerieArmamento::grid_DblClick()
{
    const int linha = grid->Row();
    if (!grid->LinhaDeDados(linha))
        return;
    if (!m_selecao) {
        // The answer is the number of the option in the order given, so "1" edits and "2"
        // excludes. Any other answer does nothing.
        const QString r = core::Pergunta3Opcoes(QStringLiteral("EDITAR"), QStringLiteral("EXCLUIR"),
                                                QStringLiteral("CANCELAR"), QStringLiteral("SELECIONE A FUNÇÃO"),
                                                QStringLiteral("6000"), QStringLiteral("3000"));
        if (r == QLatin1String("1"))
            EditaSerieArmamento(linha);
        else if (r == QLatin1String("2"))
            ExcluiSerieArmamento(linha);
        return;
    }
    const QString descricao = grid->TextMatrix(linha, 3);
    // On the description column the text is shown and copied, and the method leaves before the
    // marks are touched, so reading a description does not change the choice.
    if (grid->Col() == 3) {
        mensagemSeriearmamento(this, Icon::Information,
                 descricao + QStringLiteral("\n\nEste texto foi copiado para a área de transferência!"),
                 QStringLiteral("Descrição"));
        copiaDescricao(descricao);
        return;
    }
    // Only one row can be marked, so the others are emptied. The range leaves out the header row
    // and the last row of the grid, and the clicked row is skipped because its old mark is still
    // needed below.
    for (int i = 1; i < grid->Rows() - 1; ++i)
        if (i != linha)
            grid->setTextMatrix(i, 0, QString());
    // A second double click on a marked row takes its mark away, which leaves nothing chosen when
    // the dialog closes.
    const bool marca = grid->TextMatrix(linha, 0) != MARCA;
    grid->setTextMatrix(linha, 0, marca ? MARCA : QString());
    if (marca)
        copiaDescricao(descricao);
}

// The exits of the dialog pass through here, accepted or not, and r is not looked at. Closing the
// picker with Esc therefore returns the marked row too, including the one marked on loading if it
// was not changed. To choose nothing the mark has to be removed.
void frmSerieArmamento::done(int r)
{
    if (m_selecao) {
        QString escolhida;
        for (int i = 1; i < grid->Rows() - 1; ++i) {
            if (grid->TextMatrix(i, 0) != MARCA)
                continue;
            // The grid does not hold the record code, so it is looked up again by product and both
            // serials. If no row is found, the choice is empty.
            const core::Registros c = cxSeriearmamento().consulta(
                QStringLiteral("SELECT NSA_COD FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_PROD = ? AND NSA_SER_ARMA = ? "
                               "AND NSA_SER_CANO = ? LIMIT 1"),
                {m_produto, grid->TextMatrix(i, 1), grid->TextMatrix(i, 2)});
            escolhida = c.eof() ? QString() : c.texto(0);
        }
        SERIE_ARMAMENTO_ESCOLHIDA() = escolhida;
        // Emptied so that a later load of the same form does not start as a picker for this
        // product.
        PRODUTO_RETORNAR.clear();
    }
    QDialog::done(r);
}

bool frmSerieArmamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TXTCODIGO && evento->type() == QEvent::FocusOut) {
        // The event is not consumed: it goes on to the base class, and the field still does its
        // own work on losing the focus.
        mostraProduto();
    } else if (objeto == txtDescricao && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            cmdAdicionar->setFocus();
            // Consuming the key keeps it from the dialog, where Enter in a line edit could press a
            // default button. The first Enter only moves to Adicionar.
            return true;
        }
    } else if (objeto == grid->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // The clicked cell becomes the current one before the action, since grid_DblClick reads
        // Row and Col. A click outside the rows or columns gives -1 and leaves the current value
        // as it was.
        const int linha = grid->LinhaDoClique(evento);
        if (linha >= 0)
            grid->setRow(linha);
        const auto* m = static_cast<QMouseEvent*>(evento);
        const int coluna = grid->columnAt(m->position().toPoint().x());
        if (coluna >= 0)
            grid->setCol(coluna);
        grid_DblClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmSerieArmamento::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_F3) {
        pesquisaProduto();
        return;
    }
    QDialog::keyPressEvent(evento);   // Esc closes
}

// Lets the operator pick a serial of the product and returns its record code, or an empty string
// when no row is marked or the form could not be created as expected. The caller passes the code
// of the current choice, not the serial number, to have it marked.
QString SolicitaSerieArmamento(QWidget* parent, const QString& produto, const QString& serieAtual)
{
    // Cleared before the run so that a choice left from earlier is not returned by mistake, and
    // again after the result is copied.
    SERIE_ARMAMENTO_ESCOLHIDA().clear();
    std::unique_ptr<QDialog> form(core::criaFormulario(QStringLiteral("frmSerieArmamento"),
                                                       QStringLiteral("Número de Série de Armamento"), parent));
    // The form comes by name as a plain QDialog. The cast gives null both for no form and for one
    // of another class, and in either case form still frees what was created.
    auto* dialogo = dynamic_cast<frmSerieArmamento*>(form.get());
    if (!dialogo)
        return {};
    // The dash is added even when serieAtual is empty, as in "123-". The text is thus never empty
    // and Form_Load always opens the picker.
    dialogo->PRODUTO_RETORNAR = produto + QLatin1Char('-') + serieAtual;
    // Loaded before it is shown, so the window already has its narrower size when it appears.
    dialogo->Form_Load();
    platform::interaction().runModal(dialogo);
    const QString escolhida = SERIE_ARMAMENTO_ESCOLHIDA();
    SERIE_ARMAMENTO_ESCOLHIDA().clear();
    return escolhida;
}

} // namespace nfe::entry
