/*
 * Keeps, for each document name in TABULACAO, the column and line at which its fields are printed,
 * and prints a test page of them. The text of CmbNota is the key that loading, saving, deleting
 * and testing share, so the boxes and the grid only have meaning together with it. Choosing a
 * document fills the grid, a double click moves a row into the boxes, and saving writes the boxes
 * and reads the grid again. A name given by "Novo" exists only in the box until its first field is
 * saved.
 */
#include "frmcadtabula.h"

#include "core/conexao.h"
#include "core/filtros.h"
#include "core/globais_arquivos.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/impressaotexto.h"
#include "widgets/impressoras.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace finance::payables {
namespace {

using platform::Button;
using platform::Icon;

core::Conexao& cxTabula() { return core::CONEXAO_GERAL(); }

// Trims after the cleaning, so that blanks left at the ends by removed characters go too. Document
// names, field names and positions pass through here before they are used.
QString limpaTabula(const QString& texto) { return core::LimpaCaracteres(texto).trimmed(); }

// One field's name at its place on the test page.
struct TextoTesteTabula {
    // Taken from TABU_COLUNA, as y is from TABU_LINHA. Zero also stands for a stored position that
    // is blank or not a whole number.
    int x = 0;
    int y = 0;
    QString texto;
};

} // namespace

FrmCadTabula::FrmCadTabula(QWidget* parent)
    : QDialog(parent)
    , CmbNota(core::CaixaDigitavel("CmbNota"))
    , txtCampo(core::nomeado(new QLineEdit, "txtCampo"))
    , txtCOLUNA(core::nomeado(new QLineEdit, "txtCOLUNA"))
    , txtLINHA(core::nomeado(new QLineEdit, "txtLINHA"))
    , GRID(core::nomeado(new core::Grade, "GRID"))
    , cmdnovo(core::BotaoSemPadrao("cmdnovo", QStringLiteral("Novo")))
    , cmdExclu(core::BotaoSemPadrao("cmdExclu", QStringLiteral("Excluir")))
    , CmdSalva(core::BotaoSemPadrao("CmdSalva", QStringLiteral("Salvar Campo")))
    , cmdExcluCampo(core::BotaoSemPadrao("cmdExcluCampo", QStringLiteral("Excluir Campo")))
    , cmdTeste(core::BotaoSemPadrao("cmdTeste", QStringLiteral("Teste de Impressão")))
{
    setObjectName(QStringLiteral("FrmCadTabula"));
    setWindowTitle(QStringLiteral("Configuração de Tabulação"));
    auto* l = new QGridLayout(this);
    auto* nota = new QHBoxLayout;
    nota->addWidget(core::ComLegenda(QStringLiteral("Nota à ser aplicada"), CmbNota), 1);
    nota->addWidget(cmdnovo);
    nota->addWidget(cmdExclu);
    l->addLayout(nota, 0, 0, 1, 2);
    auto* campos = new QHBoxLayout;
    campos->addWidget(core::ComLegenda(QStringLiteral("Campo"), txtCampo), 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("X Coluna"), txtCOLUNA), 1);
    campos->addWidget(core::ComLegenda(QStringLiteral("Y Linha"), txtLINHA), 1);
    l->addLayout(campos, 1, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {CmdSalva, cmdExcluCampo, cmdTeste})
        botoes->addWidget(b);
    botoes->addStretch();
    l->addLayout(botoes, 2, 0, 1, 2);
    l->addWidget(GRID, 3, 0, 1, 2);
    resize(640, 520);
    setTabOrder(txtCampo, txtCOLUNA);
    setTabOrder(txtCOLUNA, txtLINHA);
    // Enter on the line box is meant to end on "Salvar Campo", so a field can be typed and saved
    // from the keyboard.
    setTabOrder(txtLINHA, CmdSalva);

    installEventFilter(this);
    // Must follow the layouts, which make the widgets children of the dialog. The recursive search
    // also reaches the line edit inside CmbNota, where its key presses arrive.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(cmdnovo, &QPushButton::clicked, this, &FrmCadTabula::cmdnovo_Click);
    connect(CmdSalva, &QPushButton::clicked, this, &FrmCadTabula::CmdSalva_Click);
    connect(cmdExcluCampo, &QPushButton::clicked, this, &FrmCadTabula::cmdExcluCampo_Click);
    connect(cmdExclu, &QPushButton::clicked, this, &FrmCadTabula::cmdExclu_Click);
    connect(cmdTeste, &QPushButton::clicked, this, &FrmCadTabula::cmdTeste_Click);
    connect(GRID, &QTableWidget::cellDoubleClicked, this, [this] { GRID_DblClick(); });
    // activated fires only when the user picks an item, so the index changes made by
    // CarregaNotasTabulacao and cmdnovo_Click do not start a load. The boxes are emptied first
    // because their field belongs to the document chosen before.
    connect(CmbNota, &QComboBox::activated, this, [this] {
        LimpaCamposTabulacao();
        CarregaCamposTabulacao();
    });

    MontaGridTabulacao();
    CarregaNotasTabulacao();
}

void FrmCadTabula::MontaGridTabulacao()
{
    core::MontaGradeDeColunas(GRID, {{u"Campo", 2000, 1}, {u"Coluna", 1200, 1}, {u"Linha", 1200, 1}},
                              QStringLiteral("Arial"), 10);
    GRID->setLarguraTwips(5800);
    // The heading row and one blank row, which is how the grid looks with no document loaded.
    GRID->setRows(2);
}

// Rebuilds the list of documents and leaves none chosen. Any text in the box is lost, including a
// name from "Novo" that has no saved field yet.
void FrmCadTabula::CarregaNotasTabulacao()
{
    CmbNota->clear();
    // The table has one row per field, so the grouping is what lists a document with twelve fields
    // once instead of twelve times.
    for (core::Registros r =
             cxTabula().consulta(QStringLiteral("SELECT TABU_NOTA FROM TABULACAO GROUP BY TABU_NOTA ORDER BY TABU_NOTA"));
         !r.eof(); r.proximo())
        CmbNota->addItem(r.texto(0));
    // Adding the first item to an empty combo box selects it, which would show a document whose
    // fields are not in the grid.
    CmbNota->setCurrentIndex(-1);
    CmbNota->setEditText(QString());
}

// Shows the saved fields of the document in the box, ordered by name. With an empty box it returns
// before touching the grid, so a caller that wants the grid emptied has to call MontaGridTabulacao
// itself.
void FrmCadTabula::CarregaCamposTabulacao()
{
    const QString nota = CmbNota->currentText();
    if (nota.isEmpty())
        return;
    const core::Registros r = cxTabula().consulta(
        QStringLiteral("SELECT TABU_NOTA, TABU_CAMPO, TABU_COLUNA, TABU_LINHA FROM TABULACAO WHERE TABU_NOTA = ? "
                       "ORDER BY TABU_CAMPO"),
        {nota});
    MontaGridTabulacao();
    // The rows are gathered first because adicionaLinhas needs their number before it fills them.
    QList<QStringList> linhas;
    for (core::Registros l = r; !l.eof(); l.proximo())
        linhas.append({l.texto(1), l.texto(2), l.texto(3)});
    // MontaGridTabulacao has just left two rows, so Rows() - 1 is 1: the fields go in right below
    // the heading and the blank row stays last.
    GRID->adicionaLinhas(int(linhas.size()), GRID->Rows() - 1,
                         [&](int i, QStringList& celulas) { celulas = linhas[i]; });
}

// Leaves CmbNota alone, so that the next field typed goes to the same document.
void FrmCadTabula::LimpaCamposTabulacao()
{
    for (QLineEdit* c : {txtCampo, txtCOLUNA, txtLINHA})
        c->clear();
}

// Asks for a document name and puts it in the box without writing anything to the table.
// Cancelling, a blank answer and a name with nothing left after the cleaning all end it silently.
void FrmCadTabula::cmdnovo_Click()
{
    const std::optional<QString> resposta = platform::interaction().input(
        this, {platform::programTitle(), QStringLiteral("Entre com o nome da nova Nota"), QString()});
    if (!resposta || resposta->trimmed().isEmpty())
        return;
    const QString nome = limpaTabula(resposta->trimmed());
    if (nome.isEmpty())
        return;
    // Looks for the cleaned name, since that is the form that would be saved; the raw answer could
    // miss an existing document.
    if (!cxTabula()
             .consulta(QStringLiteral("SELECT TABU_NOTA FROM TABULACAO WHERE TABU_NOTA = ? LIMIT 1"), {nome})
             .eof()) {
        platform::aviso(this, QStringLiteral("Tabulação de Nota já cadastrada, verifique !"), Icon::Critical);
        return;
    }
    // Taking the selection off also empties the text, so the new name has to be set afterwards.
    CmbNota->setCurrentIndex(-1);
    CmbNota->setEditText(nome);
}

// Saves the field in the boxes under the chosen document. The document name is used as it stands,
// because it comes from the list or was already cleaned by cmdnovo_Click.
void FrmCadTabula::CmdSalva_Click()
{
    // 1.
    const QString nota = CmbNota->currentText();
    if (nota.isEmpty()) {
        platform::aviso(this, QStringLiteral("Selecione ou cadastre uma nota antes de continuar !"), Icon::Critical);
        return;
    }
    // 2.
    for (QLineEdit* c : {txtCampo, txtCOLUNA, txtLINHA})
        c->setText(limpaTabula(c->text()));
    // 3.
    if (txtCampo->text().isEmpty() || txtCOLUNA->text().isEmpty() || txtLINHA->text().isEmpty()) {
        platform::aviso(this, QStringLiteral("Existem campos em branco, verifique !"), Icon::Critical);
        txtCampo->setFocus();
        return;
    }
    // 4.
    const QString campo = txtCampo->text();
    if (!core::ExecutaGravacao(this, [&] {
            // The column and value pairs are collected outside this form, between calls, so they
            // are emptied first to keep a previous save's columns out of this one.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("TABU_NOTA"), nota, QStringLiteral("Nota"));
            core::AdicionaCampoValor(QStringLiteral("TABU_CAMPO"), campo, QStringLiteral("Campo"));
            core::AdicionaCampoValor(QStringLiteral("TABU_COLUNA"), txtCOLUNA->text(), QStringLiteral("X Coluna"));
            core::AdicionaCampoValor(QStringLiteral("TABU_LINHA"), txtLINHA->text(), QStringLiteral("Y Linha"));
            // Document and field name together identify a row. Saving a field at column 10 and
            // later at column 12 therefore leaves one row, at column 12.
            core::InsereOuAtualiza(QStringLiteral("TABULACAO"), QStringLiteral("TABU_NOTA = ? AND TABU_CAMPO = ?"),
                                   {nota, campo});
        }))
        return;
    // 5.
    platform::aviso(this, QStringLiteral("Registro gravado com Sucesso !"), Icon::Information);
    LimpaCamposTabulacao();
    // Brings in the saved field, and also puts back rows that a double click had taken out of the
    // grid without their being saved.
    CarregaCamposTabulacao();
}

// Moves a row from the grid to the boxes for editing or deletion. The table is not touched, so the
// row is still stored and comes back at the next load.
void FrmCadTabula::GRID_DblClick()
{
    const int linha = GRID->Row();
    // A double click on the heading or on the blank last row has no field to load.
    if (!GRID->LinhaDeDados(linha))
        return;
    txtCampo->setText(core::CelulaPorTitulo(GRID, linha, QStringLiteral("Campo")));
    txtCOLUNA->setText(core::CelulaPorTitulo(GRID, linha, QStringLiteral("Coluna")));
    txtLINHA->setText(core::CelulaPorTitulo(GRID, linha, QStringLiteral("Linha")));
    // Comes last, because removing the row moves the following ones up and linha would then point
    // at another field.
    GRID->RemoveItem(linha);
}

// Deletes the field held in the boxes. The DELETE also compares column and line, so the boxes must
// still hold the stored position, as they do right after a double click.
void FrmCadTabula::cmdExcluCampo_Click()
{
    const QString campo = txtCampo->text();
    if (campo.isEmpty())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir o campo ") + campo + QStringLiteral(" ?"),
                                  QString(), Button::Yes))
        return;
    // Only the field of the chosen document.
    if (!core::ExecutaGravacao(this, [&] {
            cxTabula().executa(QStringLiteral("DELETE FROM TABULACAO WHERE TABU_NOTA = ? AND TABU_CAMPO = ? AND "
                                              "TABU_COLUNA = ? AND TABU_LINHA = ?"),
                               {CmbNota->currentText(), campo, txtCOLUNA->text(), txtLINHA->text()});
        }))
        return;
    // Only the boxes are cleared: the row of a field picked by double click has already left the
    // grid.
    LimpaCamposTabulacao();
}

// Deletes every field of the chosen document, which also takes its name off the list, as the list
// is read from the same rows.
void FrmCadTabula::cmdExclu_Click()
{
    const QString nota = CmbNota->currentText();
    if (nota.isEmpty())
        return;
    if (!platform::perguntaSimNao(
            this, QStringLiteral("Deseja realmente excluir todos os registros de tabulação para nota: ") + nota
                      + QStringLiteral(" ?"),
            QString(), Button::Yes))
        return;
    if (!core::ExecutaGravacao(
            this, [&] { cxTabula().executa(QStringLiteral("DELETE FROM TABULACAO WHERE TABU_NOTA = ?"), {nota}); }))
        return;
    platform::aviso(this, QStringLiteral("Registro excluído com sucesso !"), Icon::Information);
    CarregaNotasTabulacao();
    // The reload of the list leaves no document chosen, and CarregaCamposTabulacao does nothing in
    // that state, so the grid is emptied directly.
    MontaGridTabulacao();
}

// Prints each field's name at its saved position. The chooser hands its answer over in
// IMPRESSORA_ESCOLHIDA, which is cleared beforehand so that closing it without a choice cannot
// reuse an earlier printer.
void FrmCadTabula::cmdTeste_Click()
{
    // 1. and 2. Without a choice nothing is printed (and nothing said).
    core::IMPRESSORA_ESCOLHIDA().clear();
    {
        core::FrmEscolheImpressora escolha(this);
        platform::interaction().runModal(&escolha);
    }
    if (core::IMPRESSORA_ESCOLHIDA().isEmpty())
        return;
    core::SelecionaImpressora(core::IMPRESSORA_ESCOLHIDA());
    // 3.
    QList<TextoTesteTabula> textos;
    // Fields already warned about, so that one with both positions unreadable gives a single
    // warning.
    QStringList ditas;
    // Turns a stored position, which is text, into a number: " 12 " gives 12, a blank gives 0
    // without comment, and "1A" gives a warning and 0. The field is still printed in that last
    // case, and the test goes on.
    const auto posicao = [&](const QString& campo, const QString& texto) {
        const QString t = texto.trimmed();
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok || t.isEmpty())
            return ok ? n : 0;
        if (!ditas.contains(campo)) {
            ditas << campo;
            platform::aviso(this, QStringLiteral("Posição inválida para o campo ") + campo + QStringLiteral(", verifique !"),
                            Icon::Critical, QStringLiteral("Atenção"));
        }
        return 0;
    };
    // Reads the table, not the grid, so the page shows what is saved: a field being edited in the
    // boxes appears at its old position.
    for (core::Registros r = cxTabula().consulta(
             QStringLiteral("SELECT TABU_CAMPO, TABU_COLUNA, TABU_LINHA FROM TABULACAO WHERE TABU_NOTA = ? "
                            "ORDER BY TABU_CAMPO"),
             {CmbNota->currentText()});
         !r.eof(); r.proximo()) {
        const QString campo = r.texto(0);
        const int x = posicao(campo, r.texto(1));
        const int y = posicao(campo, r.texto(2));
        textos.append({x, y, campo});
    }
    // A document without saved fields starts no print job.
    if (textos.isEmpty())
        return;
    // 4. One page, in the printer's own font.
    const QString impressora = core::impressoraAtual();
    QString erro;
    // A job that does not start and one that does not finish both reach the warning at the end,
    // with the reason in erro; only a finished job returns before it.
    std::unique_ptr<core::TrabalhoImpressao> trabalho =
        core::canalTexto().inicia(impressora, QStringLiteral("Teste de Tabulação"), erro);
    if (trabalho) {
        for (const TextoTesteTabula& t : textos)
            trabalho->texto(t.x, t.y, t.texto);
        if (trabalho->termina(erro))
            return;
    }
    platform::aviso(this,
                    QStringLiteral("Não foi possível imprimir o teste na impressora ") + impressora + QStringLiteral(": ")
                        + erro + QLatin1Char('.'),
                    Icon::Critical, QStringLiteral("Atenção"));
}

void FrmCadTabula::reject()
{
    // Esc and the window's close button ask first.
    if (m_saindo)
        return;
    // Makes a second Esc or close request return at once while the question is still open.
    m_saindo = true;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair ?"), QString(), Button::Yes))
        done(QDialog::Rejected);
    m_saindo = false;
}

// Blocks typing in the document box and makes Enter move through the three field boxes.
bool FrmCadTabula::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // The key press may come from the line edit inside CmbNota, so a direct child of the box
        // counts as the box itself. Arrow keys carry no text and still move through the list,
        // while Enter and Backspace do carry text and are stopped. Esc goes on to reject, and Tab
        // can still leave the box.
        QObject* dono = objeto;
        if (auto* w = qobject_cast<QWidget*>(objeto); w && w->parentWidget() == CmbNota)
            dono = CmbNota;
        // Typed characters never reach the document box: a document is chosen or given by "Novo".
        if (dono == CmbNota && !tecla->text().isEmpty() && tecla->key() != Qt::Key_Escape
            && tecla->key() != Qt::Key_Tab && tecla->key() != Qt::Key_Backtab)
            return true;
        if (core::EhEnter(tecla) && (objeto == txtCampo || objeto == txtCOLUNA || objeto == txtLINHA)) {
            // Follows the tab order set in the constructor. Returning true keeps the dialog from
            // handling the same Enter as well.
            core::FocaProximoCampo(static_cast<QWidget*>(objeto));
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace finance::payables
