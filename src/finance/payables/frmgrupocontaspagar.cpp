/*
 * Lets the operator sort bill descriptions into named groups, stored in GRUPO_CONTAS_PAGAR (the
 * groups) and ITEM_GRUPO_CONTAS_PAGAR (the descriptions of each). Clicking a group puts its name
 * into LBLGRUPO, and that label is the state the rest depends on: the item list, the additions and
 * the removals read the name back from it and look up the code. Clicks in the two item grids
 * toggle an "X" in their second column, which the arrow buttons use to choose rows. After a
 * successful write the grids are read again from the database, so marks do not survive it.
 */
#include "frmgrupocontaspagar.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/gravacao.h"
#include "core/gravavel.h"
#include "core/inserevarios.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace finance::payables {

// SQL expression that drops what stands before the first ' - ' of CON_DESC, so the installments of
// one bill share a description. For "1/3 - ALUGUEL" (13 characters) INSTR gives 4, RIGHT keeps the
// last 9, "- ALUGUEL", and REPLACE leaves "ALUGUEL". Without ' - ' INSTR gives 0 and the whole
// text stays. REPLACE also takes out later occurrences: "1/3 - LUZ - SALA" becomes "LUZ SALA".
const char* const DESCRICAO_NORMALIZADA_PAGAR =
    "TRIM(REPLACE(RIGHT(CON_DESC, CHAR_LENGTH(CON_DESC) - INSTR(CON_DESC, ' - ')), '- ', ''))";

namespace {

using platform::Icon;

const QString TITULO_GRUPO = QStringLiteral("ATENÇÃO");
// Both written to and cut from LBLGRUPO: grupoEmEdicao finds the group's name by this exact
// prefix, so the label must be set through this constant.
const QString PREFIXO_GRUPO = QStringLiteral("GRUPO - ");

core::Conexao& cxGrupo() { return core::CONEXAO_GERAL(); }

void montaGradeGrupo(core::Grade* grade, std::initializer_list<core::ColunaGrade> colunas)
{
    core::MontaGradeDeColunas(grade, colunas, QStringLiteral("TAHOMA"), 10);
    // Two rows stand for an empty grid: the header and a last row that holds no data. The loops
    // over the grids therefore run from 1 to Rows() - 2, which here is no row at all.
    grade->setRows(2);
}

} // namespace

// Saves a new group and gives back its code, or an empty string when a group of that name is
// already stored.
QString GravaGrupoPagar(core::Conexao& cx, const QString& nome)
{
    // The checked, searched and inserted text is this same one, so the duplicate test compares
    // exactly what would be saved.
    const QString limpo = core::semAspas(nome);
    core::VerificaValorGravavel(QStringLiteral("GRUPO_CONTAS_PAGAR"), QStringLiteral("GP_DESCRICAO"), limpo,
                                QStringLiteral("Descrição do grupo"));
    QString gravado;
    core::EmTransacaoDeNovoCodigo(cx, [&](core::Transacao& t) {
        // Should the transaction body run again, a code left by the earlier attempt must not be
        // returned as saved.
        gravado.clear();
        core::GravaComNovoCodigo(cx, QStringLiteral("GRUPO_CONTAS_PAGAR"), QStringLiteral("GP_CODIGO"),
                                 [&](const QString& codigo) {
                                     // Under the lock: a group of that name saved meanwhile stays the only one.
                                     if (cx.consulta(QStringLiteral("SELECT COUNT(*) FROM GRUPO_CONTAS_PAGAR WHERE "
                                                                    "GP_DESCRICAO = ?"),
                                                     {limpo})
                                             .campo(0)
                                             .toLongLong()
                                         > 0)
                                         return;
                                     cx.executa(QStringLiteral("INSERT INTO GRUPO_CONTAS_PAGAR (GP_CODIGO, "
                                                               "GP_DESCRICAO, GP_OBSERVACAO) VALUES (?, ?, '')"),
                                                {codigo, limpo});
                                     gravado = codigo;
                                 });
        // Also reached when the name was found: nothing was inserted then, and gravado is still
        // empty.
        t.commit();
    });
    return gravado;
}

// The widgets are created without a parent and become children of the dialog, which then owns
// them, when they are placed in its layouts. The grids are filled last.
FRMGRUPOCONTASPAGAR::FRMGRUPOCONTASPAGAR(QWidget* parent)
    : QDialog(parent)
    , GRIDGRUPO(core::nomeado(new core::Grade, "GRIDGRUPO"))
    , TXTGRUPO(core::nomeado(new QLineEdit, "TXTGRUPO"))
    , CMDNOVOGRUPO(core::BotaoSemPadrao("CMDNOVOGRUPO", QStringLiteral("NOVO GRUPO")))
    , CMDSALVARGRUPO(core::BotaoSemPadrao("CMDSALVARGRUPO", QStringLiteral("SALVAR GRUPO")))
    , CMDLIMPARDESC(core::BotaoSemPadrao("CMDLIMPARDESC", QStringLiteral("LIMPAR")))
    , LBLGRUPO(core::nomeado(new QLabel(PREFIXO_GRUPO), "LBLGRUPO"))
    , CMDLIMPARGRUPO(core::BotaoSemPadrao("CMDLIMPARGRUPO", QStringLiteral("LIMPAR")))
    , griditens(core::nomeado(new core::Grade, "griditens"))
    , GRIDITENSGRUPO(core::nomeado(new core::Grade, "GRIDITENSGRUPO"))
    , CMDADICIONARGRUPO(core::BotaoSemPadrao("CMDADICIONARGRUPO", QStringLiteral(">")))
    , CMDADICIONARTUDO(core::BotaoSemPadrao("CMDADICIONARTUDO", QStringLiteral(">>")))
    , CMDREMOVERGRUPO(core::BotaoSemPadrao("CMDREMOVERGRUPO", QStringLiteral("<")))
    , CMDREMOVERTUDO(core::BotaoSemPadrao("CMDREMOVERTUDO", QStringLiteral("<<")))
    , CMDSAIR(core::BotaoSemPadrao("CMDSAIR", QStringLiteral("SAIR")))
{
    setObjectName(QStringLiteral("FRMGRUPOCONTASPAGAR"));
    setWindowTitle(QStringLiteral("GRUPO DE CONTAS A PAGAR"));
    auto* l = new QGridLayout(this);
    l->addWidget(new QLabel(QStringLiteral("GRUPOS")), 0, 0);
    l->addWidget(GRIDGRUPO, 1, 0, 3, 1);
    l->addWidget(core::ComLegenda(QStringLiteral("DESCRIÇÃO DO GRUPO"), TXTGRUPO), 0, 1, 1, 2);
    auto* nomes = new QHBoxLayout;
    for (QPushButton* b : {CMDNOVOGRUPO, CMDSALVARGRUPO, CMDLIMPARDESC})
        nomes->addWidget(b);
    l->addLayout(nomes, 1, 1, 1, 2);
    auto* rotulo = new QHBoxLayout;
    rotulo->addWidget(LBLGRUPO, 1);
    rotulo->addWidget(CMDLIMPARGRUPO);
    l->addLayout(rotulo, 2, 1, 1, 2);
    auto* itens = new QHBoxLayout;
    auto* semGrupo = new QVBoxLayout;
    semGrupo->addWidget(new QLabel(QStringLiteral("ITENS SEM GRUPO")));
    semGrupo->addWidget(griditens);
    auto* setas = new QVBoxLayout;
    setas->addStretch();
    for (QPushButton* b : {CMDADICIONARGRUPO, CMDADICIONARTUDO, CMDREMOVERGRUPO, CMDREMOVERTUDO})
        setas->addWidget(b);
    setas->addStretch();
    auto* doGrupo = new QVBoxLayout;
    doGrupo->addWidget(new QLabel(QStringLiteral("ITENS DO GRUPO")));
    doGrupo->addWidget(GRIDITENSGRUPO);
    itens->addLayout(semGrupo, 1);
    itens->addLayout(setas);
    itens->addLayout(doGrupo, 1);
    l->addLayout(itens, 3, 1, 1, 2);
    l->addWidget(CMDSAIR, 4, 2, Qt::AlignRight);
    resize(1100, 600);

    core::MaiusculasAoDigitar(TXTGRUPO);
    TXTGRUPO->installEventFilter(this);
    connect(CMDNOVOGRUPO, &QPushButton::clicked, this, [this] {
        TXTGRUPO->clear();
        TXTGRUPO->setFocus();
    });
    connect(CMDLIMPARDESC, &QPushButton::clicked, this, [this] {
        TXTGRUPO->clear();
        TXTGRUPO->setFocus();
    });
    // Only the label is reset. With no name after the prefix codigoDoGrupo gives an empty code,
    // and the four arrow buttons do nothing until a group is clicked again.
    connect(CMDLIMPARGRUPO, &QPushButton::clicked, this, [this] { LBLGRUPO->setText(PREFIXO_GRUPO); });
    connect(CMDSALVARGRUPO, &QPushButton::clicked, this, &FRMGRUPOCONTASPAGAR::CMDSALVARGRUPO_Click);
    connect(CMDADICIONARGRUPO, &QPushButton::clicked, this, [this] { adiciona(false); });
    connect(CMDADICIONARTUDO, &QPushButton::clicked, this, [this] { adiciona(true); });
    connect(CMDREMOVERGRUPO, &QPushButton::clicked, this, [this] { remove(false); });
    connect(CMDREMOVERTUDO, &QPushButton::clicked, this, [this] { remove(true); });
    connect(CMDSAIR, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(GRIDGRUPO, &QTableWidget::cellClicked, this, [this] { GRIDGRUPO_Click(); });
    // A double click is preceded by the cellClicked of its first click, so the group is already
    // the one in edit when the removal question appears.
    connect(GRIDGRUPO, &QTableWidget::cellDoubleClicked, this, [this] { GRIDGRUPO_DblClick(); });
    connect(griditens, &QTableWidget::cellClicked, this, [this] { marca(griditens); });
    connect(GRIDITENSGRUPO, &QTableWidget::cellClicked, this, [this] { marca(GRIDITENSGRUPO); });

    CarregaGrupos();
    CarregaItensSemGrupo();
    // LBLGRUPO still holds the bare prefix here, so no group is in edit and the grid only needs
    // its columns.
    MontaGridItensGrupo();
}

void FRMGRUPOCONTASPAGAR::MontaGridGrupos() { montaGradeGrupo(GRIDGRUPO, {{u"DESCRICAO", 5700, 1}}); }

void FRMGRUPOCONTASPAGAR::MontaGridItensSemGrupo()
{
    // The column of width 0 carries the "X" of a marked row. marca, PintaSelecionados and adiciona
    // address it as column 1, so its position must not change.
    montaGradeGrupo(griditens, {{u"DESCRICAO", 3700, 1}, {u"SELECIONADO", 0, 1}});
}

void FRMGRUPOCONTASPAGAR::MontaGridItensGrupo()
{
    montaGradeGrupo(GRIDITENSGRUPO, {{u"DESCRICAO", 3700, 1}, {u"SELECIONADO", 0, 1}});
}

// The name shown in capitals is also the key of what follows: GRIDGRUPO_Click and
// GRIDGRUPO_DblClick take it from the grid and compare it with GP_DESCRICAO.
void FRMGRUPOCONTASPAGAR::CarregaGrupos()
{
    MontaGridGrupos();
    for (core::Registros r = cxGrupo().consulta(
             QStringLiteral("SELECT GP_DESCRICAO FROM GRUPO_CONTAS_PAGAR ORDER BY GP_DESCRICAO DESC"));
         !r.eof(); r.proximo())
        GRIDGRUPO->adicionaCelulas({r.texto(0).toUpper()}, 1);
}

// Lists the normalized descriptions of CONTAS that have no row in ITEM_GRUPO_CONTAS_PAGAR,
// whatever the group. The LEFT JOIN with IS NULL keeps the unmatched ones, and GROUP BY reduces
// the installments "1/3 - ALUGUEL" and "2/3 - ALUGUEL" to a single "ALUGUEL". A description
// already in one group is thus not offered to another.
void FRMGRUPOCONTASPAGAR::CarregaItensSemGrupo()
{
    MontaGridItensSemGrupo();
    const QString normalizada = QString::fromLatin1(DESCRICAO_NORMALIZADA_PAGAR);
    for (core::Registros r = cxGrupo().consulta(
             QStringLiteral("SELECT ") + normalizada
             + QStringLiteral(" AS DESCRICAO FROM CONTAS LEFT JOIN ITEM_GRUPO_CONTAS_PAGAR ON ITGP_DESCRICAO = ")
             + normalizada + QStringLiteral(" WHERE ITGP_DESCRICAO IS NULL GROUP BY 1 ORDER BY 1 DESC"));
         !r.eof(); r.proximo())
        griditens->adicionaCelulas({r.texto(0), QString()}, 1);
    PintaSelecionados();
}

void FRMGRUPOCONTASPAGAR::CarregaItensGrupo()
{
    // Done before the code is looked up, so that without a group in edit the grid ends up empty
    // instead of showing the items of the previous one.
    MontaGridItensGrupo();
    const QString codigo = codigoDoGrupo(grupoEmEdicao());
    if (codigo.isEmpty())
        return;
    for (core::Registros r = cxGrupo().consulta(QStringLiteral("SELECT ITGP_DESCRICAO FROM ITEM_GRUPO_CONTAS_PAGAR "
                                                               "WHERE ITGP_CODIGO = ? ORDER BY ITGP_DESCRICAO DESC"),
                                                {codigo});
         !r.eof(); r.proximo())
        GRIDITENSGRUPO->adicionaCelulas({r.texto(0), QString()}, 1);
}

// Repaints every data row of both grids, the unmarked ones too, so that a row whose mark was taken
// away loses its colour.
void FRMGRUPOCONTASPAGAR::PintaSelecionados()
{
    for (core::Grade* g : {griditens, GRIDITENSGRUPO})
        for (int linha = 1; linha <= g->Rows() - 2; ++linha)
            core::PintaLinhaGridFundo(linha, g, g->Cols() - 1, 0xFFFFFF,
                                      g->TextMatrix(linha, 1) == QLatin1String("X") ? 0xFF0000 : 0);
}

// The name after the prefix: "GRUPO - ALUGUEL" gives "ALUGUEL", the bare prefix gives an empty
// string, which the callers take as no group in edit.
QString FRMGRUPOCONTASPAGAR::grupoEmEdicao() const
{
    const QString texto = LBLGRUPO->text();
    return texto.startsWith(PREFIXO_GRUPO) ? texto.mid(PREFIXO_GRUPO.size()) : QString();
}

// Empty both for an empty name and for a name no longer stored, for instance a group removed
// elsewhere since the grid was loaded. Callers stop on an empty code.
QString FRMGRUPOCONTASPAGAR::codigoDoGrupo(const QString& nome) const
{
    if (nome.isEmpty())
        return {};
    const core::Registros r = cxGrupo().consulta(
        QStringLiteral("SELECT GP_CODIGO FROM GRUPO_CONTAS_PAGAR WHERE GP_DESCRICAO = ?"), {nome});
    return r.eof() ? QString() : r.texto(0);
}

void FRMGRUPOCONTASPAGAR::GRIDGRUPO_Click()
{
    const int linha = GRIDGRUPO->Row();
    if (!GRIDGRUPO->LinhaDeDados(linha))
        return;
    // Must come before CarregaItensGrupo, which takes the group from this label.
    LBLGRUPO->setText(PREFIXO_GRUPO + GRIDGRUPO->TextMatrix(linha, 0));
    CarregaItensGrupo();
}

void FRMGRUPOCONTASPAGAR::GRIDGRUPO_DblClick()
{
    const int linha = GRIDGRUPO->Row();
    if (!GRIDGRUPO->LinhaDeDados(linha))
        return;
    const QString nome = GRIDGRUPO->TextMatrix(linha, 0);
    if (!platform::perguntaSimNao(this, QStringLiteral("DESEJA REMOVER ESSE GRUPO ?"), TITULO_GRUPO))
        return;
    if (!core::ExecutaGravacao(this, [&] {
            // Items and group go in one transaction, so a failure between the two deletions leaves
            // no group stripped of its items.
            core::EmTransacao(cxGrupo(), [&](core::Transacao& t) {
                // The items go first: the subselect finds their code through the group's own row,
                // which the next statement deletes.
                cxGrupo().executa(QStringLiteral("DELETE FROM ITEM_GRUPO_CONTAS_PAGAR WHERE ITGP_CODIGO IN (SELECT "
                                                 "GP_CODIGO FROM GRUPO_CONTAS_PAGAR WHERE GP_DESCRICAO = ?)"),
                                  {nome});
                cxGrupo().executa(QStringLiteral("DELETE FROM GRUPO_CONTAS_PAGAR WHERE GP_DESCRICAO = ?"), {nome});
                t.commit();
            });
        }))
        return;
    CarregaGrupos();
    // Resetting the label before the reload makes CarregaItensGrupo leave its grid empty. The
    // descriptions set free come back through CarregaItensSemGrupo.
    LBLGRUPO->setText(PREFIXO_GRUPO);
    CarregaItensSemGrupo();
    CarregaItensGrupo();
}

void FRMGRUPOCONTASPAGAR::marca(core::Grade* grade)
{
    const int linha = grade->Row();
    if (!grade->LinhaDeDados(linha))
        return;
    grade->setTextMatrix(linha, 1, grade->TextMatrix(linha, 1) == QLatin1String("X") ? QString() : QStringLiteral("X"));
    PintaSelecionados();
}

// Puts the marked descriptions, or with tudo all those listed, into the group in edit. The texts
// come from griditens already normalized, which is the form CarregaItensSemGrupo joins on; stored
// otherwise, they would stay in the list without group.
void FRMGRUPOCONTASPAGAR::adiciona(bool tudo)
{
    const QString codigo = codigoDoGrupo(grupoEmEdicao());
    if (codigo.isEmpty())
        return;
    QList<QVariantList> linhas;
    for (int l = 1; l <= griditens->Rows() - 2; ++l)
        if (tudo || griditens->TextMatrix(l, 1) == QLatin1String("X"))
            linhas.append({codigo, griditens->TextMatrix(l, 0)});
    // With no row chosen the write is skipped but the lists are still reloaded. A failed write
    // leaves the grids and their marks as they are.
    if (!linhas.isEmpty()
        && !core::ExecutaGravacao(this, [&] {
               core::InsereVarios(cxGrupo(), QStringLiteral("ITEM_GRUPO_CONTAS_PAGAR"),
                                  {QStringLiteral("ITGP_CODIGO"), QStringLiteral("ITGP_DESCRICAO")}, linhas);
           }))
        return;
    CarregaItensSemGrupo();
    CarregaItensGrupo();
}

// Takes the marked descriptions, or with tudo all of them, out of the group in edit. They return
// to the left grid only if CONTAS still has a bill with that description, since that list is built
// from the bills.
void FRMGRUPOCONTASPAGAR::remove(bool tudo)
{
    const QString codigo = codigoDoGrupo(grupoEmEdicao());
    if (codigo.isEmpty())
        return;
    QVariantList descricoes;
    for (int l = 1; l <= GRIDITENSGRUPO->Rows() - 2; ++l)
        if (tudo || GRIDITENSGRUPO->TextMatrix(l, 1) == QLatin1String("X"))
            descricoes << GRIDITENSGRUPO->TextMatrix(l, 0);
    // The test for an empty list also keeps the statement valid, as IN () without values is not
    // accepted by the database.
    if (!descricoes.isEmpty()
        && !core::ExecutaGravacao(this, [&] {
               QStringList marcas;
               // One placeholder for each description: three give "?,?,?", bound after the code,
               // so four values in all. The code must stay first in the list, as in the statement.
               for (qsizetype i = 0; i < descricoes.size(); ++i)
                   marcas << QStringLiteral("?");
               cxGrupo().executa(QStringLiteral("DELETE FROM ITEM_GRUPO_CONTAS_PAGAR WHERE ITGP_CODIGO = ? AND "
                                                "ITGP_DESCRICAO IN (")
                                     + marcas.join(u',') + QStringLiteral(")"),
                                 QVariantList {codigo} + descricoes);
           }))
        return;
    CarregaItensSemGrupo();
    CarregaItensGrupo();
}

// Saves the typed name after a confirmation. A name already stored raises no question and is not
// saved again; that case and a refusal both go on to clear the box and reload the groups. Only a
// failed write returns early, keeping the text for another try.
void FRMGRUPOCONTASPAGAR::CMDSALVARGRUPO_Click()
{
    // 1.
    const QString nome = TXTGRUPO->text();
    if (nome.isEmpty()) {
        TXTGRUPO->setFocus();
        return;
    }
    // 2.
    const bool existe = cxGrupo()
                            .consulta(QStringLiteral("SELECT COUNT(*) FROM GRUPO_CONTAS_PAGAR WHERE GP_DESCRICAO = ?"),
                                      {core::semAspas(nome)})
                            .campo(0)
                            .toLongLong()
        > 0;
    // The count above just spares the operator a needless question. GravaGrupoPagar repeats the
    // test inside its transaction, because another station may save the name while the question is
    // open.
    if (!existe && platform::perguntaSimNao(this, QStringLiteral("DESEJA SALVAR ESSE GRUPO ?"), TITULO_GRUPO)
        && !core::ExecutaGravacao(this, [&] { GravaGrupoPagar(cxGrupo(), nome); }))
        return;
    // 3.
    TXTGRUPO->clear();
    CarregaGrupos();
    CMDNOVOGRUPO->setFocus();
}

bool FRMGRUPOCONTASPAGAR::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter in the name box moves on to the save button without pressing it. Returning true ends
    // the key there, so neither the box nor the dialog handles it as well.
    if (objeto == TXTGRUPO && evento->type() == QEvent::KeyPress
        && core::EhEnter(static_cast<QKeyEvent*>(evento))) {
        CMDSALVARGRUPO->setFocus();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace finance::payables
