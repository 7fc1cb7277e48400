/*
 * Drives the permission form through its own widgets against a seeded database, then compares what
 * the form shows with what the tables hold. The fixture's steps build on one another: confirming
 * an operator code fills the combo, choosing a caption there fills the grid and the status label,
 * and only then do double clicks and buttons have something to act on. Grid rows and table flags
 * are turned into strings so that one comparison also catches rows that should have stayed as they
 * were. Expected message boxes are queued in roteiro before the action that raises them.
 */
#include "shell/frmpermissao.h"

#include "core/conexao.h"
#include "widgets/grade.h"
#include "core/sessao.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Operator code 2 logs in as number 20; the operator who logs in as number 2
// (code 9) has rights of his own that the editor must never touch.
struct Permissao : testing::Test {
    testsupport::ScriptedInteraction roteiro;
    // Built before the constructor body runs, so it cannot count on the rows seeded there; it is
    // shown only after seeding.
    shell::FrmPermissao form;
    Permissao()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"SENHA_ABERTURA", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Code 5 logs in as 50, which owns no row in the two rights tables, giving the case of an
        // empty combo.
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS) VALUES "
                     "(2, 20, 'Maria', 'USU'), (9, 2, 'Outro', 'USU'), (5, 50, 'Novato', 'USU')");
        // Ids 1 and 3 share caption and module but not operator, so a write that filtered on the
        // caption alone would show up in id 3.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                     "('Contas a Pagar', '20', 1, 'FRMCONTAS', 'n'), "
                     "('CADASTRO DE OPERADOR', '20', 2, 'FRMCADOPERADOR', 'S'), "
                     "('Contas a Pagar', '2', 3, 'FRMCONTAS', 'N')");
        // ID_MOD refers to MOD_ID above: form 1 has two controls, form 3 has one, and form 2 has
        // none, which leaves its grid with just the blank row.
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) VALUES "
                     "('20', 1, 'BTNEXCLUIR', 'S', 'Excluir', 'CAPTION'), "
                     "('20', 1, 'BTNSALVAR', 'N', 'Salvar', 'CAPTION'), "
                     "('2', 3, 'BTNSALVAR', 'N', 'Salvar', 'CAPTION')");
        // setFocus takes effect only in an active window, so the form is shown and activated
        // before the helpers send keys.
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    core::Grade* grade() { return form.findChild<core::Grade*>("GrdPerm"); }
    QComboBox* combo() { return form.findChild<QComboBox*>("CmbForm"); }
    QString situacao() { return form.findChild<QLabel*>("lblStatusMod")->text(); }
    void escolheOperador(const QString& codigo)
    {
        // setText does not emit textEdited; the Return key is what confirms the code, even an
        // empty one.
        form.findChild<QLineEdit*>("TxtCodFun")->setText(codigo);
        QTest::keyClick(form.findChild<QLineEdit*>("TxtCodFun"), Qt::Key_Return);
    }
    // Chosen in the list with the arrow keys, as the operator does; each row the
    // arrow passes is chosen in turn.
    void escolheForm(const QString& caption)
    {
        // findText is case-sensitive by default, so callers pass the upper-case caption listed in
        // the combo, not the mixed-case one stored in the table.
        const int alvo = combo()->findText(caption);
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_GE(alvo, 0) << caption.toStdString();
        combo()->setFocus();
        // Starting from -1 makes even the current form be chosen afresh. For index 1, the first
        // Down chooses 0 and the second chooses 1.
        combo()->setCurrentIndex(-1);
        while (combo()->currentIndex() < alvo)
            QTest::keyClick(combo(), Qt::Key_Down);
    }
    void duploClique(int linha)
    {
        // linha counts as TextMatrix does, with 0 for the headings, while item() starts at the
        // first data row: linha 1 is item 0.
        const QPoint ponto = grade()->visualItemRect(grade()->item(linha - 1, 0)).center();
        // Qt item views accept a double click only on the item pressed just before, so a click on
        // the same point goes first.
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade()->viewport(), Qt::LeftButton, {}, ponto);
    }
    void clica(const char* botao)
    {
        QPushButton* b = form.findChild<QPushButton*>(botao);
        ASSERT_NE(b, nullptr) << botao;
        b->click();
    }
    QStringList linhasDaGrade()
    {
        QStringList out;
        // Row 0 holds the headings and is skipped. A blank row of five columns comes out as
        // "||||".
        for (int i = 1; i < grade()->Rows(); ++i) {
            QStringList c;
            for (int j = 0; j < grade()->Cols(); ++j)
                c << grade()->TextMatrix(i, j);
            out << c.join('|');
        }
        return out;
    }
    // The query must return the key first and the flag second: '20/1' and 'S' become "20/1=S".
    static QStringList flags(const QString& sql)
    {
        QStringList out;
        const core::Registros r = cx().consulta(sql);
        for (const auto& l : r.linhas())
            out << l[0].toString() + "=" + l[1].toString();
        return out;
    }
    static QStringList flagsDosControles()
    {
        // MOD_OPER is sorted as text, so operator 2 comes before 20.
        return flags("SELECT CONCAT(MOD_OPER, '/', AUTORIZA), MOD_FLAG FROM IT_AUTORIZADOS ORDER BY MOD_OPER, AUTORIZA");
    }
    static QStringList flagsDosFormularios()
    {
        return flags("SELECT CONCAT(MOD_OPER, '/', MOD_ID), MOD_FLAG FROM FRM_AUTORIZADOS ORDER BY MOD_ID");
    }
};

TEST_F(Permissao, CodigoDoOperadorViraSeuNumeroDeLogin)
{
    escolheOperador("2");
    EXPECT_EQ(form.findChild<QLineEdit*>("TxtNomFun")->text(), "Maria");
    ASSERT_EQ(combo()->count(), 2);
    EXPECT_EQ(combo()->itemText(0), "CADASTRO DE OPERADOR");
    EXPECT_EQ(combo()->itemText(1), "CONTAS A PAGAR");
    escolheOperador("5");   // never met a form
    EXPECT_EQ(combo()->count(), 0);
}

TEST_F(Permissao, CodigoInexistenteOuQueNaoEhNumero)
{
    // "2 OR 1=1" begins with a valid code but must be refused as a whole, not read as 2.
    for (const char* codigo : {"7", "X1", "2 OR 1=1", ""}) {
        roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral(u"Não há operador com esse codigo"), Button::Ok);
        escolheOperador(codigo);
        EXPECT_EQ(combo()->count(), 0) << codigo;
    }
}

TEST_F(Permissao, GradeMostraOsControlesNaOrdemInversaESituacao)
{
    escolheOperador("2");
    escolheForm("CONTAS A PAGAR");
    EXPECT_EQ(grade()->TextMatrix(0, 3), "S/N");
    // Salvar was inserted after Excluir yet comes first, and a blank row closes the grid. The
    // caption keeps its stored case here.
    EXPECT_EQ(linhasDaGrade(), (QStringList {"20|1|Contas a Pagar|N|Salvar", "20|1|Contas a Pagar|S|Excluir", "||||"}));
    EXPECT_EQ(situacao(), "Modulo Bloqueado para Acesso");   // "n"
    escolheForm("CADASTRO DE OPERADOR");
    EXPECT_EQ(linhasDaGrade(), QStringList {"||||"});
    EXPECT_EQ(situacao(), "Modulo Liberado para Acesso");
}

TEST_F(Permissao, DuploCliqueAlternaESalvarGravaSoOOperadorEscolhido)
{
    escolheOperador("2");
    escolheForm("CONTAS A PAGAR");
    duploClique(1);                          // Salvar N -> S
    duploClique(2);                          // Excluir S -> N
    duploClique(2);                          // and back to S
    EXPECT_EQ(grade()->TextMatrix(1, 3), "S");
    EXPECT_EQ(grade()->TextMatrix(2, 3), "S");
    // The grid already shows S for Salvar while the table still has N: double clicks change only
    // the grid until BtnSalvar.
    EXPECT_EQ(flagsDosControles(), (QStringList {"2/BTNSALVAR=N", "20/BTNEXCLUIR=S", "20/BTNSALVAR=N"}));   // nothing yet
    // Two more toggles take Salvar from S to N and back to S, the value that is then saved.
    duploClique(1);
    duploClique(1);
    clica("BtnSalvar");
    EXPECT_EQ(flagsDosControles(), (QStringList {"2/BTNSALVAR=N", "20/BTNEXCLUIR=S", "20/BTNSALVAR=S"}));
    EXPECT_EQ(grade()->Rows(), 2);           // emptied
    EXPECT_EQ(linhasDaGrade(), QStringList {"||||"});
}

TEST_F(Permissao, AutorizaEBloqueiaOFormularioInteiro)
{
    escolheOperador("2");
    escolheForm("CONTAS A PAGAR");
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral(u"Autorização Concluída !"), Button::Ok);
    clica("cmdAutoriza");
    // Written at once, without BtnSalvar. Id 3 has the same caption but belongs to operator 2, so
    // it keeps N.
    EXPECT_EQ(flagsDosFormularios(), (QStringList {"20/1=S", "20/2=S", "2/3=N"}));
    EXPECT_EQ(situacao(), "Modulo Liberado para Acesso");
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral(u"Bloqueio Concluído !"), Button::Ok);
    clica("cmdBloqueia");
    EXPECT_EQ(flagsDosFormularios(), (QStringList {"20/1=N", "20/2=S", "2/3=N"}));
    EXPECT_EQ(situacao(), "Modulo Bloqueado para Acesso");

    // A lower-case "s" grants at the gate but shows as blocked here.
    cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 's' WHERE MOD_ID = 1");
    // Choosing the form again makes it pick up the flag that was changed directly in the table.
    escolheForm("CONTAS A PAGAR");
    EXPECT_EQ(situacao(), "Modulo Bloqueado para Acesso");

    // Nothing chosen: nothing done, no message.
    combo()->setCurrentIndex(-1);
    clica("cmdAutoriza");
    // The flag is still a lower-case "s"; an authorisation would have written "S".
    EXPECT_EQ(flagsDosFormularios(), (QStringList {"20/1=s", "20/2=S", "2/3=N"}));
}

TEST_F(Permissao, DoisFormulariosComOMesmoTituloAndamJuntos)
{
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('CONTAS A PAGAR', '20', 4, 'FRMCONTAS2', 'N')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                 "VALUES ('20', 4, 'BTNBAIXA', 'N', 'Baixa', 'CAPTION')");
    escolheOperador("2");
    escolheForm("CONTAS A PAGAR");
    // Headings, the three controls of forms 1 and 4, and the blank row make 5.
    EXPECT_EQ(grade()->Rows(), 5);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral(u"Autorização Concluída !"), Button::Ok);
    clica("cmdAutoriza");
    EXPECT_EQ(flagsDosFormularios(), (QStringList {"20/1=S", "20/2=S", "2/3=N", "20/4=S"}));
}

} // namespace

namespace {

TEST_F(Permissao, CadastroDeOperadorAbreSemPortaoECarregado)
{
    core::sessao().NRO_OPERADOR = "99";   // no right to the register: it opens anyway from here
    QString total;
    // The label is read inside the callback, while the dialog is there, and kept in total for the
    // check after the click.
    roteiro.expectModal("frmCadOperador", [&](QDialog* d) {
        total = d->findChild<QLabel*>("lblqtd")->text();
        return int(QDialog::Rejected);
    });
    clica("BtnCadOpe");
    EXPECT_EQ(total, "3");
}

} // namespace
