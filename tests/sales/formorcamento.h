/*
 * Opens the quote form on a test database and drives it with real key and mouse events. Base links
 * the program, prepares the schema, empties the tables and grants the rights before a test body
 * runs. Orcamento opens the form on first use, so rows and rights that the form must find on
 * opening have to be written before that. The helpers build on one another: digita types into one
 * box, linha fills the entry line up to the stock box, adiciona sends it to the grid and retoma
 * brings it back. Messages are scripted before the key that raises them.
 */
#pragma once

// The quote form as the program opens it, and the rows it works on.

#include "sales/frmorcamento.h"
#include "sales/orcamento.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "products/frmprodutos.h"
#include "programa/ligacao.h"
#include "registers/frmcadcli.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace salestest {

inline core::Conexao& cx() { return core::CONEXAO_GERAL(); }

inline const QString OPERADOR = QStringLiteral("7");
inline const QString TITULO = QStringLiteral("Orçamento Tovinex");
inline const char* const BOTOES[] = {"cmdNovo", "cmdExcluir", "cmdVisualiza", "cmdSalvar", "BTNEXCLUISELEC", "BTNALTERAR"};

inline const QString PRECO_INVALIDO = QStringLiteral("O VALOR DIGITADO NO PREÇO UNITÁRIO É INVÁLIDO, POR FAVOR CORRIGIR");
inline const QString MAIS_PRODUTOS = QStringLiteral("DESEJA INCLUIR MAIS PRODUTOS NA GRADE?");

// The operator's rights: each form (objectName) with its flag, and the
// controls of the quote form with theirs; every other right is removed.
inline void concede(const QList<std::pair<QString, QString>>& formularios,
             const QList<std::pair<QString, QString>>& controles)
{
    // Each call replaces the rights left by the one before, so a right that is not in the lists is
    // gone, not just switched off.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    core::sessao().NRO_OPERADOR = OPERADOR;
    // The first form in the list gets id 40, the next one 41. The control rights below are all
    // stored under 40, so the quote form has to come first.
    int id = 40;
    for (const auto& [form, flag] : formularios)
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES (?, ?, ?, ?, ?)",
                     {form.toUpper(), OPERADOR, id++, form.toUpper(), flag});
    for (const auto& [controle, flag] : controles)
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) "
                     "VALUES (?, 40, ?, ?, 'CAPTION', ?)",
                     {OPERADOR, controle.toUpper(), flag, controle});
}

// Without an argument negado is empty and equals no button name, so the whole set is granted; with
// "BTNALTERAR" that button alone gets "N".
inline QList<std::pair<QString, QString>> todosOsBotoes(const QString& negado = {})
{
    QList<std::pair<QString, QString>> l;
    for (const char* b : BOTOES)
        l.append({QString::fromLatin1(b), QString::fromLatin1(b) == negado ? "N" : "S"});
    return l;
}

inline int linhas(const QString& tabela)
{
    return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt();
}

struct Base : testing::Test {
    testsupport::AmbienteTemporario amb;
    Base()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"ORCAMENTO", "ITEM_ORCAMENTO", "CONDICAOPEDIDOS", "CLIENTES", "PRODUTOS",
                              "FORNECEDORES"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        concede({{"frmOrcamento", "S"}}, todosOsBotoes());
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN) VALUES (1, 'GAMA LTDA', 'GAMA'), "
                     "(2, 'ALFA LTDA', 'ALFA'), (3, 'BETA LTDA', 'BETA')");
        // The supplier of P1 is one of those stored above and that of P2 is not, so P2 leaves the
        // supplier box without a choice.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_FORNECEDORES, PROD_STATUS) "
                     "VALUES ('P1', 'ROTEADOR', 100, 'ALFA', 'C'), ('P2', 'CABO', 12.5, 'SEM LISTA', 'C')");
        // Customer 12 is complete, while 20 has an empty city and 21 a null phone, for the tests
        // of an incomplete register.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLITEL, CLICID, CLISTATUS) VALUES "
                     "(12, 'PADARIA ESTRELA', '(11)3333-4444', 'SANTOS', 'A'), "
                     "(20, 'SEM CIDADE', '(11)1111-1111', '', 'A'), "
                     "(21, 'SEM FONE', NULL, 'ITU', 'A')");
    }
};

// The form as the program opens it: from the registry, through the rights
// gate, shown and active, so that the focus moves as the operator sees it.
struct Orcamento : Base {
    std::unique_ptr<sales::frmOrcamento> m_form;

    sales::frmOrcamento& form()
    {
        // A test that needs a new form resets m_form, and the next helper that calls form() opens
        // it.
        if (!m_form) {
            std::unique_ptr<QDialog> d(core::criaFormulario("frmOrcamento", TITULO));
            auto* f = qobject_cast<sales::frmOrcamento*>(d.get());
            if (!f)
                throw std::runtime_error("the registry gives no frmOrcamento");
            // Ownership passes on only after the cast has succeeded; until then d still deletes
            // the dialog. Without the release both pointers would delete it.
            d.release();
            m_form.reset(f);
            if (!f->abrePeloPortao(false))
                throw std::runtime_error("refused");
            f->show();
            QApplication::setActiveWindow(f);
            // The focus checks need an active window, since Qt reports no focus widget for an
            // inactive one.
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        }
        return *m_form;
    }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // Looking up a control opens the form if it is not open yet. A missing name throws, so
        // callers use the pointer without a check.
        auto* c = form().findChild<W*>(QString::fromLatin1(nome));
        if (!c)
            throw std::runtime_error(std::string("no control ") + nome);
        return c;
    }
    QString texto(const char* nome) { return w(nome)->text(); }
    core::Grade* grade() { return w<core::Grade>("GrdCD"); }
    QString foco() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    // The operator goes to the box, types over its text and, when asked, presses Enter.
    void digita(const char* nome, const QString& t, bool enter = true)
    {
        QWidget* c = w<QWidget>(nome);
        // Focus is set only when it is elsewhere, so typing twice in one box does not make it lose
        // and regain the focus in between.
        if (QApplication::focusWidget() != c)
            c->setFocus(Qt::TabFocusReason);
        // A masked box is filled from its first position with nothing selected; in a plain box the
        // first key replaces the selected text. Empty text types nothing and leaves the old
        // content, which is why some tests clear the box first.
        if (auto* m = qobject_cast<core::MascaraEdit*>(c)) {
            m->deselect();
            m->setCursorPosition(0);
        } else if (auto* l = qobject_cast<QLineEdit*>(c)) {
            l->selectAll();
        }
        QTest::keyClicks(c, t);
        if (enter)
            QTest::keyClick(c, Qt::Key_Return);
    }
    void tecla(const char* nome, Qt::Key k) { QTest::keyClick(w<QWidget>(nome), k); }
    void tecla(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    void cliente() { digita("txtCodCliente", "12"); }
    // The item of the entry line up to the stock box: product (its supplier
    // comes with it), firm price, margin and quantity.
    void linha(const QString& produto, const QString& preco, const QString& margem, const QString& qtd,
               bool escolheFornecedor = false)
    {
        digita("txtProd", produto);
        // Needed for a product such as P2, whose supplier is not in the list.
        if (escolheFornecedor)
            tecla("CMBFORNECEDORES", Qt::Key_Down);   // the first of the list
        tecla("CMBFORNECEDORES", Qt::Key_Return);
        digita("txtval", preco);
        digita("TXTPORCENTAGEM", margem);
        digita("txtQtd", qtd);
    }
    // Enter in the stock box adds the item; the question after it answered.
    void adiciona(ScriptedInteraction& r, Button mais)
    {
        r.expect(Icon::Question, u"Atenção", MAIS_PRODUTOS, mais, Button::Yes);
        tecla("CMBESTOQUE", Qt::Key_Return);
    }
    QStringList linhaDaGrade(int l)
    {
        QStringList c;
        for (int k = 0; k < grade()->Cols(); ++k)
            c << grade()->TextMatrix(l, k);
        return c;
    }
    void duploClique(int l)
    {
        // Grid rows count the title row as 0 while the model starts at the first row below it, so
        // grid row 1 is model row 0.
        const QModelIndex i = grade()->model()->index(l - 1, 1);
        const QPoint p = grade()->visualRect(i).center();
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grade()->viewport(), Qt::LeftButton, {}, p);
    }
    // Takes row l back into the entry line.
    void retoma(ScriptedInteraction& r, int l)
    {
        // The questions come in this order: No keeps the selection, and Yes to the second takes
        // the item back.
        r.expect(Icon::Question, u"ATENÇÃO", u"DESEJA RETIRAR A SELEÇÃO DO OBJETO ?", Button::No, Button::Yes);
        r.expect(Icon::Question, u"ATENÇÃO", u"DESEJA ALTERAR O ITEM? ", Button::Yes, Button::Yes);
        duploClique(l);
    }
};

} // namespace salestest
