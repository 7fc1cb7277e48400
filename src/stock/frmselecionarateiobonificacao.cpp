/*
 * Copies the "+" lines of the parent's grid into a smaller grid, lets the operator mark and unmark
 * them, and sends the numbers of the marked ones back for the apportionment. The list is taken
 * once, in the constructor, so the parent's lines must be in place before the dialog is created
 * and must keep their numbers while it is open. valor_ratear is read only on confirmation, so it
 * can be set after construction. The sharing itself is done by the parent's RateiaBonificacao.
 */
#include "frmselecionarateiobonificacao.h"

#include "frmacertoestoque.h"

#include "core/nomeado.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock {

FrmSelecionaRateioBonificacao::FrmSelecionaRateioBonificacao(QWidget* parent)
    : QDialog(parent)
    , m_acerto(qobject_cast<FrmAcertoEstoque*>(parent))
{
    setObjectName(QStringLiteral("frmSelecionaRateioBonificacao"));
    setWindowTitle(QStringLiteral("RATEIO DE BONIFICAÇÃO"));
    GRID = core::nomeado(new core::Grade, "GRID");
    cmdConfirmar = core::nomeado(new QPushButton(QStringLiteral("F1 - Confirmar")), "cmdConfirmar");
    cmdCancelar = core::nomeado(new QPushButton(QStringLiteral("F2 - Cancelar")), "cmdCancelar");
    // An auto-default button would be pressed by Enter in a QDialog, while Enter in the grid has
    // to toggle a mark.
    for (QPushButton* b : {cmdConfirmar, cmdCancelar})
        b->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Selecione os itens para aplicar a bonificação:")));
    raiz->addWidget(GRID, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(new QLabel(QStringLiteral("Clique para selecionar ESC para sair")), 1);
    baixo->addWidget(cmdConfirmar);
    baixo->addWidget(cmdCancelar);
    raiz->addLayout(baixo);
    resize(560, 320);
    connect(cmdConfirmar, &QPushButton::clicked, this, &FrmSelecionaRateioBonificacao::confirma);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // cellClicked counts from the first row under the heading, while alterna() counts the fixed
    // rows too: with one fixed row, table row 0 is grid row 1.
    connect(GRID, &QTableWidget::cellClicked, this, [this](int linha) { alterna(linha + GRID->FixedRows()); });
    connect(GRID, &core::Grade::KeyPress, this, [this](int* codigo) {
        if (*codigo == 13) {
            *codigo = 0;
            alterna(GRID->Row());
        }
    });
    CarregaItensRateio();
}

void FrmSelecionaRateioBonificacao::MontaGridRateio()
{
    // The column definitions name no grid; they gather until MontaCabecalhoGrid applies them to
    // GRID, so their order gives the column numbers 0 and 1 read later.
    core::DefineColunaGrid(QStringLiteral("SELEC."), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("ITEM"), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CÓD."), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("DESC."), 3065, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRID, QStringLiteral("TAHOMA"), 10);
}

void FrmSelecionaRateioBonificacao::CarregaItensRateio()
{
    MontaGridRateio();
    if (!m_acerto)
        return;
    for (int r = 1; r <= m_acerto->grid->Rows() - 2; ++r) {
        if (m_acerto->Celula(r, QString()) != QLatin1String("+"))
            continue;
        core::AdicionaCelulaGrid(QStringLiteral("X"));
        core::AdicionaCelulaGrid(QString::number(r));
        core::AdicionaCelulaGrid(m_acerto->Celula(r, QStringLiteral("Cod.")));
        core::AdicionaCelulaGrid(m_acerto->Celula(r, QStringLiteral("Descrição")));
        core::AdicionaLinhaGrid(GRID, GRID->Rows() - 1);
    }
}

void FrmSelecionaRateioBonificacao::alterna(int linha)
{
    if (GRID->Rows() <= 2 || !GRID->LinhaDeDados(linha))
        return;
    core::Grade* g = GRID;
    g->setTextMatrix(linha, 0, g->TextMatrix(linha, 0) == QLatin1String("X") ? QString() : QStringLiteral("X"));
}

void FrmSelecionaRateioBonificacao::confirma()
{
    if (m_acerto) {
        QList<int> marcadas;
        for (int r = 1; r <= GRID->Rows() - 2; ++r)
            if (GRID->TextMatrix(r, 0) == QLatin1String("X"))
                marcadas.append(GRID->TextMatrix(r, 1).toInt());
        // With no line marked the list goes out empty and the dialog still closes as accepted.
        m_acerto->RateiaBonificacao(valor_ratear, marcadas);
    }
    accept();
}

void FrmSelecionaRateioBonificacao::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_F1) {
        confirma();
        return;
    }
    if (evento->key() == Qt::Key_F2) {
        reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace stock
