#pragma once

// Opening a register and using it as the operator does: the form comes from the
// registry that programa::LigaPrograma() fills and passes the rights gate for an
// operator granted the form and its controls; buttons are pressed, grid rows
// double-clicked with the mouse.

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/sessao.h"
#include "shell/formularioprotegido.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace registerstest {

inline const QString OPERADOR = QStringLiteral("7");

// The rights rows of an operator granted the form (by its objectName) and each
// of the named controls; every other right is removed.
inline void concedeDireitos(const QString& formulario, const QStringList& controles)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    cx.executa(QStringLiteral("DELETE FROM FRM_AUTORIZADOS"));
    cx.executa(QStringLiteral("DELETE FROM IT_AUTORIZADOS"));
    core::sessao().NRO_OPERADOR = OPERADOR;
    cx.executa(QStringLiteral("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                              "VALUES (?, ?, 40, ?, 'S')"),
               {formulario.toUpper(), OPERADOR, formulario.toUpper()});
    for (const QString& c : controles)
        cx.executa(QStringLiteral("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) "
                                  "VALUES (?, 40, ?, 'S', 'CAPTION', ?)"),
                   {OPERADOR, c.toUpper(), c});
}

// The form the registry builds under this name, opened through the rights gate
// by the operator of concedeDireitos; prepara runs before the gate, as a caller
// hands the form what it works on. The test fails when the registry gives a
// placeholder, when the gate refuses, and when the form protects a control the
// operator was not granted.
template <class F>
std::unique_ptr<F> abrePeloPortao(const QString& nome, const QString& titulo,
                                  const std::function<void(F&)>& prepara = {})
{
    std::unique_ptr<QDialog> criado(core::criaFormulario(nome, titulo));
    F* f = qobject_cast<F*>(criado.get());
    if (!f) {
        ADD_FAILURE() << "the registry gives " << criado->metaObject()->className() << " for "
                      << nome.toStdString();
        throw std::runtime_error("not the real form");
    }
    criado.release();
    std::unique_ptr<F> form(f);
    if (prepara)
        prepara(*form);
    if (!form->abrePeloPortao(false)) {
        ADD_FAILURE() << "the gate refused " << nome.toStdString();
        throw std::runtime_error("refused");
    }
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT AUTORIZA FROM IT_AUTORIZADOS WHERE MOD_FLAG <> 'S'"));
    for (const auto& linha : r.linhas())
        ADD_FAILURE() << nome.toStdString() << " protects " << linha[0].toString().toStdString()
                      << ", which the operator was not granted";
    return form;
}

// A press of the button as the operator gives it: a mouse click, which a button
// the rights disabled ignores.
inline void clica(QWidget* form, const char* nome)
{
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(nome));
    if (!b) {
        ADD_FAILURE() << "no button " << nome;
        return;
    }
    EXPECT_TRUE(b->isEnabled()) << nome << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
}

// The operator leaves the field with Tab.
inline void sai(QWidget* campo)
{
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(campo, &saida);
}

// A click on a cell of the grid; linha counts the caption row.
inline void clique(core::Grade* grade, int linha, int coluna)
{
    const QModelIndex indice = grade->model()->index(linha - grade->FixedRows(), coluna);
    ASSERT_TRUE(indice.isValid()) << "no cell " << linha << ", " << coluna;
    grade->scrollTo(indice);
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(indice).center());
}

// A double click on a cell of the grid as the mouse gives it (press, release,
// double click, release); linha counts the caption row.
inline void duploClique(core::Grade* grade, int linha, int coluna = 0)
{
    const QModelIndex indice = grade->model()->index(linha - grade->FixedRows(), coluna);
    ASSERT_TRUE(indice.isValid()) << "no cell " << linha << ", " << coluna;
    grade->scrollTo(indice);
    const QPoint ponto = grade->visualRect(indice).center();
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseRelease(grade->viewport(), Qt::LeftButton, {}, ponto);
}

} // namespace registerstest
