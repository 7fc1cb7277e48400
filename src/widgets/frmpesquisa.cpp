/*
 * Searches a table by a LIKE pattern as the operator types, and gives back the first column of the
 * row chosen. BuscaSimples holds the shared part: the text box, the grid, the keys and the running
 * of each search; the derived dialogs build their statement and fill the grid in executa. Filling
 * a grid lets events through between rows, so a search can start inside another, and m_geracao
 * tells the older one to stop. The functions at the end open a dialog for one search and return
 * its result. A derived constructor calls montaBase before anything that touches the
 * dynamic-search label.
 */
#include "frmpesquisa.h"
#include "core/nomeado.h"

#include "campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/camposformulario.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "grade.h"
#include "core/insertupdate.h"
#include "core/pesquisa.h"
#include "twips.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace core {
namespace {

using core::nomeado;

bool ehEnterPesquisa(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Table and column names cannot be bound as parameters, so they are checked before they go into
// the SQL text.
void verifica(const QString& nome) { verificaIdentificador(nome, QObject::tr("coluna")); }

void limpaGrade(Grade* g)
{
    g->Clear();
    g->setFontName(QStringLiteral("tahoma"));
    g->setFontSize(9);
    g->setFontBold(false);
    // One heading row and one empty row; the record count in FrmPesqDet relies on this 2.
    g->setRows(2);
}

void cabecalhos(Grade* g, const QList<QPair<QString, int>>& colunas)
{
    g->setCols(int(colunas.size()));
    for (int i = 0; i < colunas.size(); ++i) {
        g->setTextMatrix(0, i, colunas[i].first);
        g->setColWidth(i, colunas[i].second);
    }
}

} // namespace

Instrucao InstrucaoPesquisaSimples(const QString& campos, const QString& tabela, const QString& colunaPesquisa,
                                   const QString& colunaOrdem, const QString& texto, bool dinamica)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verifica(colunaPesquisa);
    verifica(colunaOrdem);
    // The escape character here must be the one PadraoPesquisa uses, so that a % or _ typed by the
    // operator is matched as itself.
    return instrucaoEscrita(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ? ESCAPE '!' ORDER BY %4 DESC")
                                .arg(campos, tabela, colunaPesquisa, colunaOrdem),
                            {PadraoPesquisa(texto, dinamica)});
}

Instrucao InstrucaoPesquisaDetalhada(const QString& chave, const QString& tabela, const QString& nome,
                                     const QString& cidade, const QString& endereco, const QString& telefone,
                                     const QString& colunaPesquisa, const QString& condicaoExtra,
                                     const QString& texto, bool dinamica)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    for (const QString& c : {chave, nome, cidade, endereco, telefone, colunaPesquisa})
        verifica(c);
    QString sql = QStringLiteral("SELECT %1,%2,%3,%4,%5 FROM %6 WHERE %7 LIKE ? ESCAPE '!'")
                      .arg(chave, nome, cidade, endereco, telefone, tabela, colunaPesquisa);
    // Added after arg(), so a "%1" inside the condition stays as it is. The condition follows AND
    // without parentheses, so one that contains OR must bring its own.
    if (!condicaoExtra.trimmed().isEmpty())
        sql += QStringLiteral(" AND ") + condicaoExtra;
    sql += QStringLiteral(" ORDER BY ") + nome;
    return instrucaoEscrita(sql, {PadraoPesquisa(texto, dinamica)});
}

Instrucao InstrucaoPesquisaProduto(const QString& texto, bool dinamica)
{
    // FrmPesqProd::executa reads these columns by position, 0 to 5; a change of order here must be
    // made there too.
    return instrucaoEscrita(QStringLiteral("SELECT PROD_CODIGO,PROD_NOME,PROD_UNIDADE,PROD_PRECOCUSTO,"
                                           "PROD_PRECOVENDA,PROD_ESTOQUE FROM PRODUTOS WHERE PROD_NOME LIKE ? ESCAPE '!' "
                                           "ORDER BY PROD_NOME"),
                            {PadraoPesquisa(texto, dinamica)});
}

// ---------------------------------------------------------------------------

BuscaSimples::BuscaSimples(QWidget* parent)
    : QDialog(parent)
    , m_txtPesq(nomeado(new QLineEdit, "TXTPESQ"))
    , m_grid(nomeado(new Grade, "GRID"))
{
}

void BuscaSimples::montaBase(QLabel* rotuloDinamica, QWidget* acima)
{
    m_rotuloDinamica = rotuloDinamica;
    auto* raiz = new QVBoxLayout(this);
    if (acima)
        raiz->addWidget(acima);
    auto* linha = new QHBoxLayout;
    linha->addWidget(m_txtPesq, 1);
    linha->addWidget(m_rotuloDinamica);
    raiz->addLayout(linha);
    raiz->addWidget(m_grid, 1);
    m_txtPesq->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_txtPesq, &QLineEdit::textChanged, this, [this] {
        // Text rewritten by pesquisa itself must not start another search.
        if (!m_limpando)
            pesquisa();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { escolhe(); });
    m_txtPesq->setFocus();
    // At 96 dots per inch a pixel is 15 twips, so this is 900 by 400 pixels.
    resize(TwipsParaPixels(13500, this), TwipsParaPixels(6000, this));
}

void BuscaSimples::ativa()
{
    if (m_ativado)
        return;
    m_ativado = true;
    TituloComEmpresa(this, conexaoDoModulo());
}

void BuscaSimples::mostraBuscaDinamica()
{
    pintaCampo(m_txtPesq, m_dinamica ? CorRGB(255, 0, 0) : CorRGB(0, 0, 0), CorRGB(255, 255, 255));
    m_rotuloDinamica->setText(m_dinamica ? tr("F2- Desativa Busca Dinâmica") : tr("F2- Ativa Busca Dinâmica"));
}

void BuscaSimples::alternaBuscaDinamica()
{
    m_dinamica = !m_dinamica;
    mostraBuscaDinamica();
}

void BuscaSimples::pesquisa()
{
    // Raised before anything else, so even an emptied box stops a search still filling the grid.
    // If search 5 is adding rows when a key starts search 6, 6 runs inside 5's call to continua; 5
    // then finds m_geracao at 6 and returns without adding to the new rows.
    const int geracao = ++m_geracao;
    if (limpaTexto()) {
        m_limpando = true;
        LimpaTextoCampo(m_txtPesq);
        m_limpando = false;
        m_txtPesq->setCursorPosition(int(m_txtPesq->text().size()));
    }
    const QString texto = m_txtPesq->text();
    // The rows of the last search stay in the grid.
    if (texto.trimmed().isEmpty())
        return;
    // A statement the database refuses must not unwind through the event loop.
    try {
        executa(texto, geracao);
    } catch (const std::exception& e) {
        falhou(e);
    }
}

// The dialog stays open after the message, so the operator can change the text and search again.
void BuscaSimples::falhou(const std::exception& e)
{
    platform::aviso(this, QString::fromUtf8(e.what()), platform::Icon::Critical);
}

// Here an error closes the dialog without a message, and PesquisaSimples returns an empty text as
// if the operator had left.
void FrmPesquisa::falhou(const std::exception&)
{
    m_resultado.clear();
    reject();
}

bool BuscaSimples::continua(int geracao)
{
    // Lets keys and the close button work during a long fill. After this call the dialog may be
    // closed or hold newer rows, so a false result means return at once and touch nothing.
    QCoreApplication::processEvents();
    return geracao == m_geracao && !m_fechado;
}

void BuscaSimples::escolhe()
{
    // Column 0 is all the caller gets back, so each dialog has to put the record's code there.
    m_resultado = m_grid->TextMatrix(m_grid->Row(), 0);
    accept();
}

void BuscaSimples::enterNoTexto() { m_grid->setFocus(); }

void BuscaSimples::esc()
{
    m_resultado.clear();
    reject();
}

void BuscaSimples::done(int r)
{
    // accept() and reject() both end in done(), so this one flag stops a fill however the dialog
    // closes. Nothing here clears it: a dialog serves one opening.
    m_fechado = true;
    QDialog::done(r);
}

void BuscaSimples::keyPressEvent(QKeyEvent* e)
{
    // Caught before QDialog, which would reject at once and pass over esc() and the question
    // FrmPesqDet asks there.
    if (e->key() == Qt::Key_Escape) {
        esc();
        return;
    }
    if (e->key() == Qt::Key_F2) {
        alternaBuscaDinamica();
        pesquisa();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool BuscaSimples::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Escape) {
        keyPressEvent(k);
        return true;
    }
    if (ehEnterPesquisa(k)) {
        if (objeto == m_txtPesq)
            enterNoTexto();
        else if (objeto == m_grid)
            escolhe();
        // Taken even when it comes from a radio button of FrmPesqDet, where it does nothing.
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

FrmPesquisa::FrmPesquisa(const QString& campos, const QString& tabela, const QString& titulo,
                         const QString& colunaPesquisa, const QString& colunaOrdem, QWidget* parent)
    : BuscaSimples(parent)
    , m_campos(campos)
    , m_tabela(tabela)
    , m_colunaPesquisa(colunaPesquisa)
    , m_colunaOrdem(colunaOrdem)
{
    setObjectName(QStringLiteral("FrmPesquisa"));
    montaBase(nomeado(new QLabel, "lbl1"), nullptr);
    reiniciaGrade();
    setWindowTitle(titulo);
    m_dinamica = true;
    mostraBuscaDinamica();
}

void FrmPesquisa::reiniciaGrade()
{
    limpaGrade(m_grid);
    cabecalhos(m_grid, {{tr("Cod."), 4000}});
    m_grid->setColAlignment(0, 0);
}

void FrmPesquisa::executa(const QString& texto, int geracao)
{
    const Instrucao i = InstrucaoPesquisaSimples(m_campos, m_tabela, m_colunaPesquisa, m_colunaOrdem, texto,
                                                 m_dinamica);
    const Registros rs = conexaoDoModulo().consulta(i.sql, i.valores);
    reiniciaGrade();
    for (int r = 0; r < rs.quantidade(); ++r) {
        // Only the first field of campos is shown, whatever else the list asks for. Each record is
        // given row 1 while the statement sorts in descending order, so the two should be changed
        // together.
        m_grid->adicionaCelulas({NuloParaVazio(rs.linha(r).value(0))}, 1);
        if (!continua(geracao))
            return;
    }
}

// ---------------------------------------------------------------------------

FrmPesqDet::FrmPesqDet(const Colunas& colunas, const QString& titulo, QWidget* parent)
    : BuscaSimples(parent)
    , m_c(colunas)
    , m_optNome(nomeado(new QRadioButton(tr("F5- Nome")), "optnome"))
    , m_optCid(nomeado(new QRadioButton(tr("F6 - Cidade")), "optcid"))
    , m_optEnd(nomeado(new QRadioButton(tr("F7 - Endereço")), "optend"))
    , m_optTel(nomeado(new QRadioButton(tr("F8 - Telefone")), "opttel"))
    , m_skinLabel1(nomeado(new QLabel, "SkinLabel1"))
{
    setObjectName(QStringLiteral("FrmPesqDet"));
    auto* opcoes = new QWidget;
    auto* linha = new QHBoxLayout(opcoes);
    linha->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* b : {m_optNome, m_optCid, m_optEnd, m_optTel}) {
        linha->addWidget(b);
        // With the filter on the buttons too, the function keys work whichever control has the
        // focus.
        b->installEventFilter(this);
    }
    linha->addStretch(1);
    linha->addWidget(m_skinLabel1);
    montaBase(nomeado(new QLabel, "lblmsg"), opcoes);
    reiniciaGrade();
    setWindowTitle(titulo);
    m_dinamica = true;
    mostraBuscaDinamica();
    m_colunaPesquisa = m_c.nome;
    m_optNome->setChecked(true);
    const QList<QPair<QRadioButton*, QString>> escolhas {
        {m_optNome, m_c.nome}, {m_optCid, m_c.cidade}, {m_optEnd, m_c.endereco}, {m_optTel, m_c.telefone}};
    for (const auto& [botao, coluna] : escolhas)
        connect(botao, &QRadioButton::clicked, this, [this, c = coluna] { escolheColuna(c); });
}

void FrmPesqDet::escolheColuna(const QString& coluna)
{
    m_colunaPesquisa = coluna;
    pesquisa();
}

void FrmPesqDet::reiniciaGrade()
{
    limpaGrade(m_grid);
    cabecalhos(m_grid, {{tr("Cod."), 1000},
                        {QStringLiteral("Descrição"), 5500},
                        {tr("Cidade"), 4500},
                        {QStringLiteral("Endereço"), 2500},
                        {tr("Telefone"), 1500}});
}

void FrmPesqDet::executa(const QString& texto, int geracao)
{
    const Instrucao i = InstrucaoPesquisaDetalhada(m_c.chave, m_c.tabela, m_c.nome, m_c.cidade, m_c.endereco,
                                                   m_c.telefone, m_colunaPesquisa, m_c.condicaoExtra, texto,
                                                   m_dinamica);
    // The query comes before the grid is cleared, so a statement that fails leaves the earlier
    // rows in place.
    const Registros rs = conexaoDoModulo().consulta(i.sql, i.valores);
    reiniciaGrade();
    // Cleared here because the loop sets it only when there is a record; no match leaves it blank.
    m_skinLabel1->clear();
    for (int r = 0; r < rs.quantidade(); ++r) {
        const QVector<QVariant>& l = rs.linha(r);
        m_grid->adicionaCelulas({NuloParaVazio(l.value(0)), NomeProprio(NuloParaVazio(l.value(1))),
                                 NuloParaVazio(l.value(2)), NuloParaVazio(l.value(3)), NuloParaVazio(l.value(4))},
                                1);
        // The two rows left by limpaGrade are not records: after three records Rows() is 5 and the
        // label says 3.
        m_skinLabel1->setText(tr("%1 Registro(s) retornados !").arg(m_grid->Rows() - 2));
        if (!continua(geracao))
            return;
    }
}

void FrmPesqDet::enterNoTexto() { EnviaTab(); }

void FrmPesqDet::esc()
{
    if (platform::interaction().show(this, {QStringLiteral("Atenção...!"),
                                            QStringLiteral("Deseja realmente sair do formulário?"),
                                            platform::Icon::Question,
                                            {platform::Button::Yes, platform::Button::No},
                                            platform::Button::No})
        == platform::Button::Yes)
        BuscaSimples::esc();
}

bool FrmPesqDet::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        QRadioButton* opcao = tecla == Qt::Key_F5 ? m_optNome
            : tecla == Qt::Key_F6                 ? m_optCid
            : tecla == Qt::Key_F7                 ? m_optEnd
            : tecla == Qt::Key_F8                 ? m_optTel
                                                  : nullptr;
        if (opcao) {
            // click() also emits clicked, so the key selects the button and searches by its column
            // in one step.
            opcao->click();
            return true;
        }
    }
    return BuscaSimples::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------------------

FrmPesqProd::FrmPesqProd(QWidget* parent) : BuscaSimples(parent)
{
    setObjectName(QStringLiteral("FrmPesqProd"));
    montaBase(nomeado(new QLabel, "lbl1"), nullptr);
    reiniciaGrade();
    setWindowTitle(tr("Consulta Produtos"));
    alternaBuscaDinamica();   // as F2: dynamic search starts on
}

void FrmPesqProd::reiniciaGrade()
{
    limpaGrade(m_grid);
    cabecalhos(m_grid, {{tr("CODIGO"), 1500},
                        {tr("DESCRICAO"), 5000},
                        {tr("ESTOQUE"), 1400},
                        {QStringLiteral("PREÇO VENDA"), 1200},
                        {tr("UNIDADE"), 1200}});
    m_grid->setColAlignment(0, 0);
    m_grid->setColAlignment(1, 0);
}

void FrmPesqProd::executa(const QString& texto, int geracao)
{
    const Instrucao i = InstrucaoPesquisaProduto(texto, m_dinamica);
    const Registros rs = conexaoDoModulo().consulta(i.sql, i.valores);
    reiniciaGrade();
    for (int r = 0; r < rs.quantidade(); ++r) {
        const QVector<QVariant>& l = rs.linha(r);
        // The grid's order differs from the statement's: stock is field 5, the sale price field 4
        // and the unit field 2; field 3, the cost price, is read but not shown. The row given is
        // the grid's last one, so it moves down as the grid grows, where the other dialogs give
        // row 1.
        m_grid->adicionaCelulas({NuloParaVazio(l.value(0)), NuloParaVazio(l.value(1)),
                                 FormataNumero(NuloParaVazio(l.value(5)), 3),
                                 FormataNumero(NuloParaVazio(l.value(4)), 2), NuloParaVazio(l.value(2))},
                                m_grid->Rows() - 1);
        if (!continua(geracao))
            return;
    }
}

// ---------------------------------------------------------------------------

QString PesquisaSimples(const QString& campos, const QString& tabela, const QString& titulo,
                        const QString& colunaPesquisa, const QString& colunaOrdem)
{
    try {
        FrmPesquisa f(campos, tabela, titulo, colunaPesquisa, colunaOrdem, QApplication::activeWindow());
        f.ativa();
        platform::interaction().runModal(&f);
        return f.resultado();
    } catch (const std::exception&) {
        // An error while the dialog is built or opened gives the same empty text as leaving with
        // Esc, so the caller cannot tell them apart.
        return {};
    }
}

namespace {
QString detalhada(const FrmPesqDet::Colunas& c, const QString& titulo)
{
    FrmPesqDet f(c, titulo, QApplication::activeWindow());
    f.ativa();
    platform::interaction().runModal(&f);
    // Leaving without a choice gives PESQUISA_INICIAL(), where the other two searches give the
    // empty result itself.
    return f.resultado().isEmpty() ? PESQUISA_INICIAL() : f.resultado();
}
} // namespace

QString PesquisaDetalhada(const QString& chave, const QString& tabela, const QString& titulo, const QString& nome,
                          const QString& cidade, const QString& endereco, const QString& telefone,
                          const QString&, const QString& condicaoExtra)
{
    // The values fill Colunas by position and all are texts, so a swapped pair would still
    // compile; the unnamed parameter is not used.
    return detalhada({chave, tabela, nome, cidade, endereco, telefone, condicaoExtra}, titulo);
}

QString PesquisaDetalhada2(const QString& chave, const QString& tabela, const QString& titulo, const QString& nome,
                           const QString& cidade, const QString& endereco, const QString& telefone,
                           const QString&)
{
    return detalhada({chave, tabela, nome, cidade, endereco, telefone, QString()}, titulo);
}

QString PesquisaProduto()
{
    FrmPesqProd f(QApplication::activeWindow());
    f.ativa();
    platform::interaction().runModal(&f);
    // Empty when the operator left with Esc. An error from ativa goes on to the caller, as there
    // is no catch here like the one in PesquisaSimples.
    return f.resultado();
}

} // namespace core
