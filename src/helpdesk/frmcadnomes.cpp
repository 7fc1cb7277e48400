/*
 * Runs a name-and-note register against the table named in m_textos, leaving what differs to
 * virtual hooks. m_codigo steers it: empty means the fields describe a new row, set means they
 * hold the row picked in GRID. carrega starts with Novo and Carrega; a double click goes through
 * escolheLinha to the fields, and Salva and Exclui end in Novo and Carrega again once the write
 * succeeds. A derived class with data of its own must bring it in line in aoLimpar and aoEscolher.
 */
#include "frmcadnomes.h"

#include "sistemas.h"

#include "core/gravacao.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace helpdesk {
namespace {

using core::nomeado;
using platform::Icon;

const QString TITULO_NOMES = QStringLiteral("Atenção");

QPushButton* botaoDeNomes(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds and wires the widgets but loads nothing: Novo calls the virtual aoLimpar, and during this
// constructor the derived class's version would not be reached. The first fill is left to carrega.
FrmCadNomes::FrmCadNomes(const QString& nome, const QString& legenda, Textos textos, QWidget* parent)
    : FormularioProtegido(parent)
    , m_textos(std::move(textos))
    , m_grade(new QGridLayout)
    , txtNome(nomeado(new QLineEdit, "txtNome"))
    , txtObservacao(nomeado(new QPlainTextEdit, "txtObservacao"))
    , cmdSalvar(botaoDeNomes(QStringLiteral("Salvar"), "cmdSalvar"))
    , cmdExcluir(botaoDeNomes(QStringLiteral("Excluir"), "cmdExcluir"))
    , cmdNovo(botaoDeNomes(QStringLiteral("Novo"), "cmdNovo"))
    , cmdSair(botaoDeNomes(QStringLiteral("Sair"), "cmdSair"))
    , GRID(nomeado(new core::Grade, "GRID"))
{
    setObjectName(nome);
    setWindowTitle(legenda);
    // Uses m_textos because the textos parameter has already been moved from.
    schema::LimitaLargura(txtNome, m_textos.tabela, QStringLiteral("NOME"));
    txtObservacao->setTabChangesFocus(true);
    txtObservacao->setFixedHeight(70);
    for (QWidget* c : {static_cast<QWidget*>(txtNome), static_cast<QWidget*>(txtObservacao)})
        c->installEventFilter(this);
    GRID->setMinimumSize(640, 220);

    m_grade->addWidget(new QLabel(m_textos.rotuloNome), 0, 0);
    m_grade->addWidget(txtNome, 0, 1);
    m_grade->addWidget(new QLabel(QStringLiteral("Observação")), 1, 0, Qt::AlignTop);
    m_grade->addWidget(txtObservacao, 1, 1);
    // The list spans columns 0 and 1; frmCadSistemas puts its module list in column 2 of the same
    // rows.
    m_grade->addWidget(new QLabel(m_textos.rotuloLista), 2, 0, 1, 2);
    m_grade->addWidget(GRID, 3, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdSalvar, cmdExcluir, cmdNovo, cmdSair})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(m_grade);
    raiz->addLayout(botoes);
    setTabOrder(txtNome, txtObservacao);
    setTabOrder(txtObservacao, cmdSalvar);

    connect(cmdSalvar, &QPushButton::clicked, this, &FrmCadNomes::Salva);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmCadNomes::Exclui);
    connect(cmdNovo, &QPushButton::clicked, this, &FrmCadNomes::Novo);
    connect(cmdSair, &QPushButton::clicked, this, &QWidget::close);
    // Qt's row number leaves out the fixed rows that the grid's own numbering counts: with one
    // fixed row, Qt row 0 becomes 1.
    connect(GRID, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { escolheLinha(linha + GRID->FixedRows()); });
}

void FrmCadNomes::carrega()
{
    Novo();
    Carrega();
}

void FrmCadNomes::Novo()
{
    m_codigo.reset();
    txtNome->clear();
    txtObservacao->clear();
    aoLimpar();
    if (txtNome->isEnabled() && txtNome->isVisible())
        txtNome->setFocus();
}

void FrmCadNomes::Carrega()
{
    const std::pair<const char16_t*, int> colunas[] = {{u"CODIGO", 0}, {u"NOME", 5162}, {u"OBSERVAÇÃO", 5162}};
    // DefineColunaGrid and AdicionaCelulaGrid take no grid: the columns come before
    // MontaCabecalhoGrid, and a row's cells, in column order, before AdicionaLinhaGrid, the calls
    // that name GRID.
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRID, QStringLiteral("Tahoma"), 10);
    // Hidden but still filled, since escolheLinha reads the row's key from it.
    GRID->setColumnHidden(0, true);
    for (core::Registros rs = ListaCadastroDeNomes(m_textos.tabela); !rs.eof(); rs.proximo()) {
        core::AdicionaCelulaGrid(rs.texto(0));
        core::AdicionaCelulaGrid(rs.texto(1));
        core::AdicionaCelulaGrid(rs.texto(2));
        core::AdicionaLinhaGrid(GRID, GRID->FixedRows());
    }
}

// The titles looked up here must match those given in Carrega. m_codigo is set before aoEscolher
// runs, because the hook may read it, as frmCadSistemas does to load the modules.
void FrmCadNomes::escolheLinha(int linha)
{
    if (!GRID->LinhaDeDados(linha))
        return;
    m_codigo = core::CelulaPorTitulo(GRID, linha, QStringLiteral("CODIGO")).toLongLong();
    txtNome->setText(core::CelulaPorTitulo(GRID, linha, QStringLiteral("NOME")));
    txtObservacao->setPlainText(core::CelulaPorTitulo(GRID, linha, QStringLiteral("OBSERVAÇÃO")));
    aoEscolher();
    txtNome->setFocus();
}

void FrmCadNomes::Salva()
{
    const QString nome = txtNome->text().trimmed();
    if (nome.isEmpty()) {
        platform::aviso(this, m_textos.nomeVazio, Icon::Critical, TITULO_NOMES);
        txtNome->setFocus();
        return;
    }
    if (!m_codigo && NomeJaCadastrado(m_textos.tabela, nome)) {
        platform::aviso(this, m_textos.nomeUsado, Icon::Critical, TITULO_NOMES);
        txtNome->setFocus();
        return;
    }
    // Taken before the write, which puts the stored code in m_codigo; afterwards a new row would
    // look like an edited one and get the wrong message.
    const bool novo = !m_codigo;
    if (!core::ExecutaGravacao(this, [&] {
            m_codigo = GravaCadastroDeNomes(m_textos.tabela, m_codigo, nome, txtObservacao->toPlainText(),
                                            modulosParaGravar());
        }))
        return;
    platform::aviso(this, novo ? m_textos.salvo : m_textos.alterado, Icon::Information, TITULO_NOMES);
    Novo();
    Carrega();
}

void FrmCadNomes::Exclui()
{
    if (m_codigo) {
        if (!platform::perguntaSimNao(this, m_textos.perguntaExclusao, TITULO_NOMES, platform::Button::No))
            return;
        // Two results are kept apart: ExecutaGravacao returning false ends the method without a
        // message from here, while excluido still false after a completed call means the row is
        // linked, and it stays in the fields.
        bool excluido = false;
        if (!core::ExecutaGravacao(this, [&] { excluido = exclui(*m_codigo); }))
            return;
        if (!excluido) {
            platform::aviso(this, m_textos.vinculado, Icon::Critical, TITULO_NOMES);
            return;
        }
        platform::aviso(this, m_textos.excluido, Icon::Information, TITULO_NOMES);
    }
    Novo();
    Carrega();
}

bool FrmCadNomes::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Enter goes from name to note and from note to cmdSalvar. Returning true keeps the key
        // from the note, so Enter adds no line there.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (objeto == txtNome) {
                txtObservacao->setFocus();
                return true;
            }
            if (objeto == txtObservacao) {
                cmdSalvar->setFocus();
                return true;
            }
        }
    } else if (evento->type() == QEvent::FocusOut) {
        if (objeto == txtNome) {
            const QString filtrado = FiltraTextoCadastro(txtNome->text());
            // Written back only when changed, as setText also drops the undo history.
            if (filtrado != txtNome->text())
                txtNome->setText(filtrado);
        } else if (objeto == txtObservacao) {
            const QString filtrado = FiltraTextoCadastro(txtObservacao->toPlainText());
            if (filtrado != txtObservacao->toPlainText())
                txtObservacao->setPlainText(filtrado);
        }
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

void FrmCadNomes::keyPressEvent(QKeyEvent* evento)
{
    // Escape leaves by the same close() as cmdSair.
    if (evento->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormularioProtegido::keyPressEvent(evento);
}

} // namespace helpdesk
