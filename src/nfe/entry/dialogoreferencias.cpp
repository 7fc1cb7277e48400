/*
 * Builds the controls common to the dialogs of referenced documents and routes their keys, focus
 * changes and clicks to the actions a derived dialog supplies. The layout helpers come first and
 * Liga after them, before the dialog is used or closed, because the handlers call the stored
 * functions without testing that they are set. From then on eventFilter sees the events of the
 * controls before they do, and done saves the grid on the way out.
 */
#include "dialogoreferencias.h"

#include "camposreferencia.h"

#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace nfe::entry {

using core::nomeado;

// The controls are created without a parent and get one when their layout is set on the dialog.
// Liga finds only controls that are already children, so the layout must be in place by then.
DialogoReferencias::DialogoReferencias(QWidget* parent)
    : QDialog(parent)
    , cmdAdicionar(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdAdicionar"))
    , cmdRemover(nomeado(new QPushButton(QStringLiteral("Remover")), "cmdRemover"))
    , cmdSair(nomeado(new QPushButton(QStringLiteral("Sair")), "cmdSair"))
    , GRID(nomeado(new core::Grade, "GRID"))
{
}

int DialogoReferencias::PoeCampos(QGridLayout* frame, std::initializer_list<std::pair<const char*, QWidget*>> campos)
{
    int coluna = 0;
    for (const auto& [legenda, campo] : campos) {
        frame->addWidget(new QLabel(QString::fromUtf8(legenda)), 0, coluna);
        frame->addWidget(campo, 1, coluna);
        ++coluna;
    }
    return coluna;
}

QHBoxLayout* DialogoReferencias::LinhaDeBotoes() const
{
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdAdicionar);
    botoes->addWidget(cmdRemover);
    botoes->addWidget(cmdSair);
    return botoes;
}

QHBoxLayout* DialogoReferencias::LinhaDeTeclas(const QString& teclas)
{
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(teclas));
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("ESC-sair")));
    return rodape;
}

void DialogoReferencias::MontaGrade(std::initializer_list<std::pair<const char*, int>> colunas)
{
    // These calls name no grid; only the caption call receives GRID, so it comes after all the
    // columns.
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf8(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRID, QStringLiteral("TAHOMA"), 10);
}

void DialogoReferencias::Liga(Acoes acoes)
{
    // The filter reaches only the children that exist now: a control added later would miss the
    // field check and the handling of keys before its own.
    m_acoes = std::move(acoes);
    // The fields' own handling comes after the filters installed before this one.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(cmdAdicionar, &QPushButton::clicked, this, [this] { m_acoes.adiciona(); });
    connect(cmdRemover, &QPushButton::clicked, this, [this] { m_acoes.limpa(); });
    // reject ends in done, so "Sair" stores the grid as any other closing does.
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);
}

void DialogoReferencias::recusa(QWidget* campo, const QString& texto)
{
    AvisoDialogoNFe(this, texto);
    campo->setFocus();
}

void DialogoReferencias::done(int r)
{
    // Raised before QDialog::done hides the dialog, because hiding takes the focus from the field
    // and would otherwise run its check. It is lowered at the end so that the checks work if the
    // dialog is shown again.
    m_fechando = true;
    m_acoes.guarda();
    QDialog::done(r);
    m_fechando = false;
}

bool DialogoReferencias::teclaPropria(int) { return false; }

bool DialogoReferencias::filtraTecla(QObject*, QKeyEvent*) { return false; }

bool DialogoReferencias::teclaDoDialogo(int tecla)
{
    switch (tecla) {
    case Qt::Key_F2:
        m_acoes.adiciona();
        return true;
    case Qt::Key_F3:
        m_acoes.limpa();
        return true;
    default:
        return teclaPropria(tecla);
    }
}

bool DialogoReferencias::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // The keypad modifier is ignored, but Shift, Ctrl or Alt keeps the key from the dialog's
        // own actions. filtraTecla then sees whatever was not used, with its modifiers.
        if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && teclaDoDialogo(k->key()))
            return true;
        if (filtraTecla(objeto, k))
            return true;
    } else if (evento->type() == QEvent::FocusOut && !m_fechando && !m_saindo && isVisible()) {
        auto* campo = qobject_cast<QWidget*>(objeto);
        if (campo && DeixaOCampo(static_cast<QFocusEvent*>(evento))) {
            // saiuDoCampo may show a message and move the focus back, which causes more focus-out
            // events; the flag keeps them from starting a check inside this one.
            m_saindo = true;
            saiuDoCampo(campo);
            m_saindo = false;
        }
    } else if (objeto == GRID->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // Mouse events of the grid arrive at its viewport. When the click falls on no row, the
        // current row stays and is the one taken back.
        const int linha = GRID->LinhaDoClique(evento);
        if (linha >= 0)
            GRID->setRow(linha);
        m_acoes.retomaLinha();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Serves keys delivered to the dialog itself, which carries no filter of its own, and those its
// controls leave unused.
void DialogoReferencias::keyPressEvent(QKeyEvent* evento)
{
    if (teclaDoDialogo(evento->key()))
        return;
    QDialog::keyPressEvent(evento);   // Esc closes
}

} // namespace nfe::entry
