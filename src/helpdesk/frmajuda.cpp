/*
 * Runs the help window, where questions and answers are kept under categories of up to three
 * levels. The three combos name the category, categoria() turns their texts into a code, and
 * CarregaPerguntas fills the grid with the questions of that code. The buttons and grid clicks
 * change the data through the functions of ajuda.h and then reload what is shown. The grid is also
 * the source for later clicks: a question row carries its number in the first column, and its
 * answer sits in the row right below. Call carrega() after construction, since the constructor
 * reads nothing from the database.
 */
#include "frmajuda.h"

#include "ajuda.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/nomeado.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/perguntas.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace helpdesk {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cxAjuda() { return core::CONEXAO_GERAL(); }

// Both the mark written in the first column of an answer row and the test that recognises such a
// row, so the two must stay the same.
const QString RESP = QStringLiteral("RESP.");
const QString SUGESTAO = QStringLiteral("Sugetão de Perguntas");
const QString ATENCAO_AJUDA = QStringLiteral("Atenção");
constexpr int AZUL = core::CorRGB(0, 0, 255);
constexpr int VERMELHO_AJUDA = core::CorRGB(255, 0, 0);
constexpr int BRANCO = core::CorRGB(255, 255, 255);

// An auto-default button in a dialog can be pressed by Enter typed in another field; this turns
// that off.
QPushButton* botaoAjuda(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    b->setAutoDefault(false);
    return b;
}

// Editable, because a new category is created from names typed here. NoInsert keeps Enter from
// adding the typed text to the list before it is saved.
QComboBox* comboAjuda(const char* nome)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(220);
    return c;
}

// Refills the list, keeping the text typed or chosen.
void preencheCombo(QComboBox* c, const QStringList& itens)
{
    // Clearing the list and resetting the index also wipe the edit text, so it is read first and
    // written back last. The signals are blocked so that the refill does not look like a change by
    // the user.
    const QString texto = c->currentText();
    c->blockSignals(true);
    c->clear();
    c->addItems(itens);
    c->setCurrentIndex(-1);
    c->setEditText(texto);
    c->blockSignals(false);
}

// No is the default button, and an answer other than Yes counts as no.
bool perguntaAtencao(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(pai, {ATENCAO_AJUDA, texto, Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

} // namespace

FrmAjuda::FrmAjuda(QWidget* parent)
    : shell::FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("FrmAjuda"));
    setWindowTitle(QStringLiteral("Ajuda"));
    CMBTIPOCHAMADA = comboAjuda("CMBTIPOCHAMADA");
    CMBDSC2 = comboAjuda("CMBDSC2");
    CMBDSC3 = comboAjuda("CMBDSC3");
    btnsub = botaoAjuda(QStringLiteral("Criar Sub"), "btnsub");
    btnexclui = botaoAjuda(QStringLiteral("Excluir Sub"), "btnexclui");
    btnperg = botaoAjuda(QStringLiteral("Pergunta"), "btnperg");
    btnexperg = botaoAjuda(QStringLiteral("Excluir Pergunta"), "btnexperg");
    FRAMEHISTORICO = nomeado(new QGroupBox(QStringLiteral("Histórico")), "FRAMEHISTORICO");
    GRIDHISTORICO = nomeado(new core::Grade, "GRIDHISTORICO");
    GRIDHISTORICO->setToolTip(QStringLiteral("  Duplo Click para visualização ou impressão"));
    GRIDHISTORICO->setSelectionBehavior(QAbstractItemView::SelectRows);
    GRIDHISTORICO->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* niveis = new QGridLayout;
    niveis->addWidget(new QLabel(QStringLiteral("Tipo ")), 0, 0);
    niveis->addWidget(CMBTIPOCHAMADA, 0, 1);
    niveis->addWidget(new QLabel(QStringLiteral("Subtipo")), 1, 0);
    niveis->addWidget(CMBDSC2, 1, 1);
    niveis->addWidget(CMBDSC3, 2, 1);
    auto* botoes = new QGridLayout;
    botoes->addWidget(btnsub, 0, 0);
    botoes->addWidget(btnexclui, 0, 1);
    botoes->addWidget(btnperg, 1, 0);
    botoes->addWidget(btnexperg, 1, 1);
    auto* topo = new QHBoxLayout;
    topo->addLayout(niveis);
    topo->addLayout(botoes);
    topo->addStretch(1);
    auto* historico = new QVBoxLayout(FRAMEHISTORICO);
    historico->addWidget(GRIDHISTORICO);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(FRAMEHISTORICO, 1);
    resize(1000, 600);
    setTabOrder(CMBTIPOCHAMADA, CMBDSC2);
    setTabOrder(CMBDSC2, CMBDSC3);
    setTabOrder(CMBDSC3, btnsub);
    setTabOrder(btnsub, btnexclui);
    setTabOrder(btnexclui, btnperg);
    setTabOrder(btnperg, btnexperg);
    setTabOrder(btnexperg, GRIDHISTORICO);

    // A choice refreshes the levels below it. The texts already in the lower boxes survive the
    // refill, so the questions looked up belong to the new type combined with the subtypes still
    // shown.
    connect(CMBTIPOCHAMADA, qOverload<int>(&QComboBox::activated), this, [this] {
        CarregaPerguntas();
        CarregaNivel2();
        CarregaNivel3();
    });
    connect(CMBDSC2, qOverload<int>(&QComboBox::activated), this, [this] {
        CarregaPerguntas();
        CarregaNivel3();
    });
    connect(CMBDSC3, qOverload<int>(&QComboBox::activated), this, [this] { CarregaPerguntas(); });
    connect(btnsub, &QPushButton::clicked, this, &FrmAjuda::btnsub_Click);
    connect(btnexclui, &QPushButton::clicked, this, &FrmAjuda::btnexclui_Click);
    connect(btnperg, &QPushButton::clicked, this, &FrmAjuda::btnperg_Click);
    connect(btnexperg, &QPushButton::clicked, this, &FrmAjuda::btnexperg_Click);
    // The table counts rows from below the header, while the grid's own calls count the fixed rows
    // too. With one fixed row, table row 0 becomes grid row 1, which is what both handlers expect.
    connect(GRIDHISTORICO, &QTableWidget::cellClicked, this,
            [this](int linha, int) { GRIDHISTORICO_Click(linha + GRIDHISTORICO->FixedRows()); });
    connect(GRIDHISTORICO, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GRIDHISTORICO_DblClick(linha + GRIDHISTORICO->FixedRows()); });
}

// Fills the first level and the empty grid, then looks up the operator's level. For TEC the
// creation and both deletion buttons are hidden, leaving "Pergunta" as the one button of the four.
void FrmAjuda::carrega()
{
    CarregaNivel1();
    MontaGradePerguntas();
    const core::Registros operador = cxAjuda().consulta(
        QStringLiteral("SELECT STATUS FROM SENHA_ABERTURA WHERE SHNROPER = ?"), {core::sessao().NRO_OPERADOR});
    const QString nivel = operador.eof() ? QString() : operador.texto(0);
    if (nivel == u"TEC") {
        btnexclui->hide();
        btnexperg->hide();
        btnsub->hide();
    }
}

void FrmAjuda::CarregaNivel1() { preencheCombo(CMBTIPOCHAMADA, NiveisAjuda1(cxAjuda())); }
void FrmAjuda::CarregaNivel2() { preencheCombo(CMBDSC2, NiveisAjuda2(cxAjuda(), CMBTIPOCHAMADA->currentText())); }
// The third level is looked up by the text of the second alone, so it must be refilled whenever
// that one changes.
void FrmAjuda::CarregaNivel3() { preencheCombo(CMBDSC3, NiveisAjuda3(cxAjuda(), CMBDSC2->currentText())); }

// The column definitions name no grid: they are collected first and applied by MontaCabecalhoGrid,
// so the three calls belong together in this order.
void FrmAjuda::MontaGradePerguntas()
{
    core::DefineColunaGrid(QStringLiteral("COD."), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("PERGUNTAS"), 12000, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDHISTORICO, QStringLiteral("Arial"), 9);
    GRIDHISTORICO->horizontalHeader()->setStretchLastSection(true);
}

// Gives none when the three texts together match no stored category; callers must test it before
// using the code.
std::optional<int> FrmAjuda::categoria() const
{
    return CategoriaAjuda(cxAjuda(), CMBTIPOCHAMADA->currentText(), CMBDSC2->currentText(), CMBDSC3->currentText());
}

// Rebuilds the header before looking up the category, so an unknown one ends with no question
// added. Question 7 with an answer gives two rows, one starting with 7 and one with the answer
// mark; without an answer it gives one row.
void FrmAjuda::CarregaPerguntas()
{
    MontaGradePerguntas();
    const auto cod = categoria();
    if (!cod)
        return;
    for (const PerguntaAjuda& p : PerguntasDaCategoria(cxAjuda(), *cod)) {
        GRIDHISTORICO->AddItem(QString::number(p.numero) + u'\t' + core::maiusculas(p.pergunta));
        if (p.resposta.isEmpty())
            continue;
        GRIDHISTORICO->AddItem(RESP + u'\t' + core::maiusculas(p.resposta));
        // The colour setters act on the current cell, so row and column are moved there first.
        // This also changes the row that Row() reports.
        GRIDHISTORICO->setRow(GRIDHISTORICO->Rows() - 1);
        for (int c = 0; c < 2; ++c) {
            GRIDHISTORICO->setCol(c);
            GRIDHISTORICO->setCellForeColor(AZUL);
            GRIDHISTORICO->setCellBackColor(BRANCO);
        }
    }
}

// Gives none for a row outside the data and for an answer row, whose mark does not convert to a
// number. Callers can thus pass a row without checking its kind.
std::optional<int> FrmAjuda::numeroDaLinha(int linha) const
{
    if (linha < GRIDHISTORICO->FixedRows() || linha >= GRIDHISTORICO->Rows())
        return std::nullopt;
    bool ok = false;
    const int n = GRIDHISTORICO->TextMatrix(linha, 0).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void FrmAjuda::btnsub_Click()
{
    const QString n1 = CMBTIPOCHAMADA->currentText(), n2 = CMBDSC2->currentText(), n3 = CMBDSC3->currentText();
    // An empty refusal text means the names are accepted; otherwise the text is the message to
    // show.
    if (const QString recusa = RecusaCategoriaAjuda(n1, n2, n3); !recusa.isEmpty()) {
        platform::aviso(this, recusa, Icon::Warning);
        return;
    }
    CriaCategoriaAjuda(cxAjuda(), n1, n2, n3);
    // The refills keep the typed names in the boxes, so the new category stays chosen and a
    // question can be added to it at once.
    CarregaNivel1();
    CarregaNivel2();
    CarregaNivel3();
}

// Deletes the category named by the three texts, after a question whose default is No. The names
// stay in the boxes, so the grid is reloaded as well to reflect what the category still holds.
void FrmAjuda::btnexclui_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja Excluir Este Registro"), {}, Button::No, Icon::None))
        return;
    ExcluiCategoriaAjuda(cxAjuda(), CMBTIPOCHAMADA->currentText(), CMBDSC2->currentText(), CMBDSC3->currentText());
    CarregaNivel1();
    CarregaNivel2();
    CarregaNivel3();
    CarregaPerguntas();
}

// The category must exist first, because the question is stored under its code.
void FrmAjuda::btnperg_Click()
{
    const auto cod = categoria();
    if (!cod) {
        platform::aviso(this, QStringLiteral("MENU NÃO CADASTRADO! CRIA SUB ANTES DE SALVAR A PERGUNTA."), Icon::None);
        return;
    }
    // Cancelling the box and confirming it empty are treated alike: nothing is saved and the grid
    // is just reloaded.
    const QString texto =
        platform::interaction().input(this, {SUGESTAO, QStringLiteral("Digite a Pergunta!"), {}}).value_or(QString());
    if (!texto.isEmpty()) {
        if (const QString recusa = RecusaTextoAjuda(QStringLiteral("Pergunta"), texto); !recusa.isEmpty()) {
            platform::aviso(this, recusa, Icon::Warning);
            return;
        }
        // A repeated question leaves early, without reloading, since nothing changed.
        if (GravaPerguntaAjuda(cxAjuda(), *cod, texto) == GravacaoPergunta::Repetida) {
            platform::aviso(this, QStringLiteral("PERGUNTA JA CADASTRADA."), Icon::None);
            return;
        }
        platform::aviso(this, QStringLiteral("PERGUNTA CADASTRADA COM SUCESSO!"), Icon::None);
    }
    CarregaPerguntas();
}

// Acts on the grid's current row, which a click sets. An answer row has no number, so nothing is
// deleted when one is current.
void FrmAjuda::btnexperg_Click()
{
    if (const auto numero = numeroDaLinha(GRIDHISTORICO->Row()))
        ExcluiPerguntaAjuda(cxAjuda(), *numero);
    CarregaPerguntas();
}

// Asks for an answer and stores it under the question's number. The pending pick is dropped at the
// start, so it is gone even if the box is then cancelled or the text refused.
void FrmAjuda::responde(int numero)
{
    m_escolha.reset();
    const auto resposta =
        platform::interaction().input(this, {SUGESTAO, QStringLiteral("Digite uma Resposta!"), {}});
    if (!resposta)
        return;   // cancelled: the answer stays as it was
    if (const QString recusa = RecusaTextoAjuda(QStringLiteral("Resposta"), *resposta); !recusa.isEmpty()) {
        platform::aviso(this, recusa, Icon::Warning);
        return;
    }
    GravaRespostaAjuda(cxAjuda(), numero, *resposta);
    CarregaPerguntas();
}

void FrmAjuda::GRIDHISTORICO_DblClick(int linha)
{
    if (const auto numero = numeroDaLinha(linha))
        responde(*numero);
}

// A question row shows its text and offers to answer it, then to edit it; declining both uses the
// click to reorder. An answer row offers just editing. Leaving through a cancelled or refused edit
// skips the reload and the red paint at the end.
void FrmAjuda::GRIDHISTORICO_Click(int linha)
{
    if (linha < GRIDHISTORICO->FixedRows() || linha >= GRIDHISTORICO->Rows())
        return;
    GRIDHISTORICO->setRow(linha);
    const QString primeira = GRIDHISTORICO->TextMatrix(linha, 0);
    const QString texto = GRIDHISTORICO->TextMatrix(linha, 1);
    if (primeira != RESP) {
        // Number and text are read before the dialogs, because responde reloads the grid and the
        // row may then hold something else.
        const auto numero = numeroDaLinha(linha);
        // An accepted edit sets this, so that the same click does not also count as a pick for the
        // swap; a pick already pending stays.
        bool editada = false;
        if (!texto.isEmpty()) {
            platform::aviso(this, texto, Icon::None);
            if (perguntaAtencao(this, QStringLiteral("Deseja criar uma resposta ?"))) {
                if (numero)
                    responde(*numero);
            } else if (perguntaAtencao(this, QStringLiteral("Deseja editar essa pergunta ?"))) {
                const QString novo = core::SolicitaTexto(QStringLiteral("Edição"), QStringLiteral("Digite a pergunta:"), 0,
                                                         false, LarguraPerguntaAjuda, texto);
                // An empty text counts as cancelled, so a question cannot be blanked here.
                if (novo.isEmpty()) {
                    platform::aviso(this, QStringLiteral("Processo cancelado."), Icon::Critical, ATENCAO_AJUDA);
                    return;
                }
                if (const QString recusa = RecusaTextoAjuda(QStringLiteral("Pergunta"), novo); !recusa.isEmpty()) {
                    platform::aviso(this, recusa, Icon::Warning);
                    return;
                }
                if (numero)
                    EditaPerguntaAjuda(cxAjuda(), *numero, novo);
                editada = true;
            }
        }
        if (!editada) {
            if (!numero)
                return;
            // Two clicks swap two questions. Clicking 3 remembers it; clicking 7 next passes 7 and
            // 3 to TrocaNumerosAjuda and forgets the pick. Clicking 3 again instead just forgets
            // it. After an answer was given the pick is already empty, so the row becomes the new
            // one.
            if (!m_escolha) {
                m_escolha = Escolha {*numero, texto};
            } else {
                if (*numero != m_escolha->numero)
                    TrocaNumerosAjuda(cxAjuda(), *numero, m_escolha->numero);
                m_escolha.reset();
            }
        }
    } else {
        // The answer row holds no number of its own; it belongs to the question in the row above,
        // as CarregaPerguntas lays them out.
        const auto numero = numeroDaLinha(linha - 1);
        platform::aviso(this, texto, Icon::None);
        if (!perguntaAtencao(this, QStringLiteral("Deseja editar essa resposta ?")))
            return;
        const QString novo = core::SolicitaTexto(QStringLiteral("Edição"), QStringLiteral("Digite a resposta:"), 0,
                                                 false, LarguraPerguntaAjuda, texto);
        if (novo.isEmpty()) {
            platform::aviso(this, QStringLiteral("Processo cancelado."), Icon::Critical, ATENCAO_AJUDA);
            return;
        }
        if (const QString recusa = RecusaTextoAjuda(QStringLiteral("Resposta"), novo); !recusa.isEmpty()) {
            platform::aviso(this, recusa, Icon::Warning);
            return;
        }
        // The edited answer goes through the same call as a new one, replacing the text stored
        // under that number.
        if (numero)
            GravaRespostaAjuda(cxAjuda(), *numero, novo);
    }
    // The reload comes before the painting, because it rebuilds the rows and their colours. It can
    // also leave fewer rows than before, hence the range test that follows.
    CarregaPerguntas();
    // The clicked row painted red on white: it shows the pending pick.
    if (linha >= GRIDHISTORICO->Rows())
        return;
    // Goes by position, so after a swap the red row may hold another question. It also leaves the
    // clicked row current, which is the one btnexperg_Click reads.
    GRIDHISTORICO->setRow(linha);
    for (int c = 0; c < 2; ++c) {
        GRIDHISTORICO->setCol(c);
        GRIDHISTORICO->setCellForeColor(VERMELHO_AJUDA);
        GRIDHISTORICO->setCellBackColor(BRANCO);
    }
}

} // namespace helpdesk
