#pragma once

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/sessao.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace testsupport {

// One right of the operator to a control of a form: its name (as the rights
// tables spell it), 'S' or 'N', and the caption registered with it.
struct Direito {
    const char* controle;
    const char* flag;
    const char* caption = "";
};

// The session's operator given the form (module name in capitals) and the
// listed rights to its controls, as the rights editor leaves them, in place of
// what the operator had for it.
inline void concedeFormulario(const QString& modulo, const QString& caption, std::initializer_list<Direito> controles)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString operador = core::sessao().NRO_OPERADOR;
    cx.executa("DELETE FROM IT_AUTORIZADOS WHERE MOD_OPER = ? AND ID_MOD = 1", {operador});
    cx.executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_OPER = ? AND (MOD_ID = 1 OR MODULO = ?)", {operador, modulo});
    cx.executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES (?, ?, 1, ?, 'S')",
               {caption, operador, modulo});
    for (const Direito& d : controles)
        cx.executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                   "VALUES (?, 1, ?, ?, ?, 'CAPTION')",
                   {operador, QString::fromUtf8(d.controle), QString::fromUtf8(d.flag), QString::fromUtf8(d.caption)});
}

// Shows a form that is being run modally and runs acoes on it as the operator
// works it; the form's result.
template <class F>
int trabalhaNoFormulario(QDialog* d, const std::function<void(F&)>& acoes)
{
    auto* f = qobject_cast<F*>(d);
    EXPECT_NE(f, nullptr) << "the real form, not a placeholder";
    if (!f)
        return int(QDialog::Rejected);
    d->show();
    QApplication::setActiveWindow(d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    acoes(*f);
    d->hide();
    return d->result();
}

// Opens the form from the main window's menu entry, through the rights gate,
// and runs acoes on it while it is shown; false when it did not open.
template <class F>
bool abrePeloMenu(const char* entrada, const QString& formulario, const std::function<void(F&)>& acoes)
{
    std::unique_ptr<QDialog> principal(core::criaFormulario(QStringLiteral("MDICadastros"), QStringLiteral("Korvanto")));
    QAction* acao = principal->findChild<QAction*>(QString::fromLatin1(entrada));
    EXPECT_NE(acao, nullptr) << entrada;
    if (!acao)
        return false;
    bool aberta = false;
    ScriptedInteraction roteiro;
    roteiro.expectModal(formulario, [&](QDialog* d) {
        aberta = true;
        return trabalhaNoFormulario<F>(d, acoes);
    });
    acao->trigger();
    if (aberta)
        roteiro.verifyDone();
    return aberta;
}

// Opens a form that passes no rights gate as the form that calls it does:
// modally, through the registry; acoes work it while it is shown.
template <class F>
bool abrePeloRegistro(const QString& formulario, const QString& titulo, const std::function<void(F&)>& acoes)
{
    bool aberta = false;
    ScriptedInteraction roteiro;
    roteiro.expectModal(formulario, [&](QDialog* d) {
        aberta = true;
        return trabalhaNoFormulario<F>(d, acoes);
    });
    core::abreFormularioModal(formulario, titulo);
    roteiro.verifyDone();
    return aberta;
}

// Presses a button of the form by its name, with the mouse.
inline void clica(QWidget& form, const char* botao)
{
    auto* b = form.findChild<QPushButton*>(QString::fromLatin1(botao));
    ASSERT_NE(b, nullptr) << botao;
    QTest::mouseClick(b, Qt::LeftButton);
}

// A double click on a cell of a grid (rows counted with the caption row), as
// a mouse gives it: press and release, then the double click.
inline void duploClique(core::Grade& grade, int linha, int coluna = 0)
{
    const QModelIndex indice = grade.model()->index(linha - grade.FixedRows(), coluna);
    ASSERT_TRUE(indice.isValid()) << "row " << linha;
    grade.scrollTo(indice);
    const QPoint ponto = grade.visualRect(indice).center();
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, ponto);
}

} // namespace testsupport
