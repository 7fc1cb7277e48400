/*
 * Lets the operator take one row of a grid of CFOP pairs and returns its two codes through fields
 * of the parent window. The grid starts empty, so the opener has to fill it. Double click and
 * Enter both run escolhe(), which stores the pair before accept(); reject() clears the pair before
 * closing, so a cancel leaves no codes of an earlier choice behind.
 */
#include "frmselecionacfop.h"

#include "frmacertoestoque.h"

#include "core/nomeado.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace stock {

FrmSelecionaCfop::FrmSelecionaCfop(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMSELECIONACFOP"));
    setWindowTitle(QStringLiteral("SELEÇÃO DE CFOP"));
    GRID = core::nomeado(new core::Grade, "GRID");
    LBLCFOP = core::nomeado(new QLabel, "LBLCFOP");
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("CFOP ORIGINAL:")));
    topo->addWidget(LBLCFOP, 1);
    raiz->addLayout(topo);
    raiz->addWidget(GRID, 1);
    resize(420, 300);
    connect(GRID, &QTableWidget::cellDoubleClicked, this, [this] { escolhe(); });
    connect(GRID, &core::Grade::KeyPress, this, [this](int* codigo) {
        if (*codigo == 13) {
            *codigo = 0;
            escolhe();
        }
    });
}

void FrmSelecionaCfop::escolhe()
{
    // No rule, or the closing empty row: nothing.
    if (GRID->Rows() <= 2 || !GRID->LinhaDeDados(GRID->Row()))
        return;
    // With cadastro set, the parent's pair stays as it was, here and in reject(). A parent of
    // another type gives a null cast, and the dialog just closes.
    if (!cadastro) {
        if (auto* acerto = qobject_cast<FrmAcertoEstoque*>(parentWidget())) {
            acerto->CFOPENTSELEC = core::CelulaPorTitulo(GRID, GRID->Row(), QStringLiteral("CFOP ENTRADA"));
            acerto->CFOPSAISELEC = core::CelulaPorTitulo(GRID, GRID->Row(), QStringLiteral("CFOP SAIDA"));
        }
    }
    accept();
}

// Esc and the window's close button: no choice.
void FrmSelecionaCfop::reject()
{
    if (!cadastro) {
        if (auto* acerto = qobject_cast<FrmAcertoEstoque*>(parentWidget())) {
            acerto->CFOPENTSELEC.clear();
            acerto->CFOPSAISELEC.clear();
        }
    }
    QDialog::reject();
}

} // namespace stock
