/*
 * Checks the search dialogs against a test database, from the SQL they build to the value handed
 * back to the caller. The instruction builders are compared as text plus bound values. The dialog
 * cases script a modal step first and then call the search function, whose return value shows what
 * the operator's keys and clicks chose. The fixture refills the companies and employees for every
 * test, while the product cases fill their own table. The last case opens a dialog directly to
 * send it a key in the middle of a fill.
 */
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/frmpesquisa.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Key events and focus checks need an active window, so a script calls this before it types. The
// ASSERT ends only this helper; the script that called it carries on.
void mostra(QDialog* d)
{
    d->show();
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
}

QStringList coluna(QDialog* d, int c)
{
    auto* g = d->findChild<core::Grade*>("GRID");
    QStringList l;
    // Row 0 holds the captions and the last row is the empty one the grid keeps, so both are left
    // out. A grid with just those two gives an empty list.
    for (int r = 1; r < g->Rows() - 1; ++r)
        l << g->TextMatrix(r, c);
    return l;
}

QStringList linhas(QDialog* d)
{
    auto* g = d->findChild<core::Grade*>("GRID");
    QStringList l;
    for (int r = 1; r < g->Rows() - 1; ++r) {
        QStringList celulas;
        for (int c = 0; c < g->Cols(); ++c)
            celulas << g->TextMatrix(r, c);
        l << celulas.join("|");
    }
    return l;
}

QLineEdit* txt(QDialog* d) { return d->findChild<QLineEdit*>("TXTPESQ"); }
core::Grade* grade(QDialog* d) { return d->findChild<core::Grade*>("GRID"); }

// Employee 2 is the odd one out, the single inactive one and the single one outside SANTOS, so a
// filter by status or by city shows in the result. The company name reappears in the window
// titles.
struct BuscaTest : testing::Test {
    testsupport::ScriptedInteraction roteiro;
    BuscaTest()
    {
        // The connection must be made before the deletes and inserts below, which go through the
        // general connection.
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        core::reiniciaGlobais();
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'FIRMA UM')");
        cx().executa("DELETE FROM FUNCIONARIOS");
        cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM, FUCID, FUEND, FUTEL, FUSTATUS) VALUES "
                     "(1,'ANA SILVA','SANTOS','RUA A','1111','A'),(2,'BRUNO COSTA','CAMPINAS','RUA B','2222','I'),"
                     "(3,'CARLA LIMA','SANTOS','RUA C','3333','A'),(4,'DANIEL SOUZA','SANTOS','RUA D','4444','A')");
    }
};

} // namespace

TEST(InstrucoesDasBuscas, TextoDoCodigoComOTextoLigado)
{
    core::Instrucao i = core::InstrucaoPesquisaSimples("FUCOD,FUNOM", "FUNCIONARIOS", "FUNOM", "FUNOM", "an", true);
    EXPECT_EQ(i.sql.toStdString(), "SELECT FUCOD,FUNOM FROM FUNCIONARIOS WHERE FUNOM LIKE ? ESCAPE '!' ORDER BY FUNOM DESC");
    // The typed text travels as a bound value and never inside the SQL. With the last argument
    // true it gets % on both sides, so it matches anywhere in the field.
    EXPECT_EQ(i.valores, QVariantList {"%an%"});
    i = core::InstrucaoPesquisaDetalhada("FUCOD", "FUNCIONARIOS", "FUNOM", "FUCID", "FUEND", "FUTEL", "FUCID",
                                         "FUSTATUS = 'A'", "50%_", false);
    EXPECT_EQ(i.sql.toStdString(), "SELECT FUCOD,FUNOM,FUCID,FUEND,FUTEL FROM FUNCIONARIOS WHERE FUCID LIKE ? ESCAPE '!' "
                                   "AND FUSTATUS = 'A' ORDER BY FUNOM");
    // The typed % and _ are escaped with the ! named in the ESCAPE clause, and false leaves only
    // the closing wildcard: "50%_" becomes "50!%!_" plus "%", a starts-with search for the literal
    // text.
    EXPECT_EQ(i.valores, QVariantList {"50!%!_%"});
    i = core::InstrucaoPesquisaProduto("x", false);
    EXPECT_EQ(i.sql.toStdString(), "SELECT PROD_CODIGO,PROD_NOME,PROD_UNIDADE,PROD_PRECOCUSTO,PROD_PRECOVENDA,"
                                   "PROD_ESTOQUE FROM PRODUTOS WHERE PROD_NOME LIKE ? ESCAPE '!' ORDER BY PROD_NOME");
    // Table and field names cannot be bound and go into the SQL as text, so anything beyond a
    // plain table name is refused with an exception.
    EXPECT_THROW(core::InstrucaoPesquisaSimples("X", "FUNCIONARIOS WHERE 1=1 --", "FUNOM", "FUNOM", "a", true),
                 core::Erro);
}

TEST_F(BuscaTest, SimplesMostraSoOPrimeiroCampoEmOrdemEDevolveOEscolhido)
{
    // The script has to be in place before PesquisaSimples is called below, because that call does
    // not return until the dialog is done.
    roteiro.expectModal("FrmPesquisa", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Funcionários - FIRMA UM"));
        mostra(d);
        EXPECT_EQ(d->findChild<QLabel*>("lbl1")->text(), QStringLiteral("F2- Desativa Busca Dinâmica"));
        QTest::keyClicks(txt(d), "A");
        // All four names contain an A. They appear from A to Z, although the simple instruction
        // checked above asks for DESC.
        EXPECT_EQ(coluna(d, 0), (QStringList {"ANA SILVA", "BRUNO COSTA", "CARLA LIMA", "DANIEL SOUZA"}));
        // Three fields are requested, but the grid shows just the first, which is also the value
        // returned.
        EXPECT_EQ(grade(d)->Cols(), 1);
        QTest::keyClick(txt(d), Qt::Key_Backspace);
        EXPECT_EQ(coluna(d, 0).size(), 4) << "an empty text leaves the last list";
        QTest::keyClick(txt(d), Qt::Key_F2);
        EXPECT_EQ(d->findChild<QLabel*>("lbl1")->text(), QStringLiteral("F2- Ativa Busca Dinâmica"));
        // The Backspace left the box empty, so C stands alone. A search anywhere in the name would
        // also bring BRUNO COSTA.
        QTest::keyClicks(txt(d), "C");
        EXPECT_EQ(coluna(d, 0), QStringList {"CARLA LIMA"}) << "starts with, once dynamic search is off";
        // The first Return only moves the focus from the text to the grid; the second, on the
        // grid, makes the choice.
        QTest::keyClick(txt(d), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), grade(d));
        QTest::keyClick(grade(d), Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(core::PesquisaSimples("FUNOM,FUCOD,FUCID", "FUNCIONARIOS", QStringLiteral("Funcionários"), "FUNOM",
                                    "FUNOM")
                  .toStdString(),
              "CARLA LIMA");
}

TEST_F(BuscaTest, SimplesComErroDevolveVazioEEscSaiSemResultado)
{
    roteiro.expectModal("FrmPesquisa", [](QDialog* d) {
        mostra(d);
        // Opening the dialog runs no query that fails; the missing table is met at the first key
        // typed.
        QTest::keyClicks(txt(d), "A");
        EXPECT_FALSE(d->isVisible()) << "the database error ends the dialog";
        return d->result();
    });
    EXPECT_EQ(core::PesquisaSimples("X", "TABELA_INEXISTENTE", "T", "A", "A"), QString());
    roteiro.expectModal("FrmPesquisa", [](QDialog* d) {
        mostra(d);
        QTest::keyClicks(txt(d), "ANA");
        // The text has found a row by now, yet Escape gives nothing back, and this dialog closes
        // without asking for confirmation.
        QTest::keyClick(txt(d), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_EQ(core::PesquisaSimples("FUNOM", "FUNCIONARIOS", "T", "FUNOM", "FUNOM"), QString());
}

TEST_F(BuscaTest, DetalhadaPorCidadeDeZaAComCondicaoExtra)
{
    roteiro.expectModal("FrmPesqDet", [](QDialog* d) {
        mostra(d);
        QTest::keyClick(txt(d), Qt::Key_F6);
        EXPECT_TRUE(d->findChild<QRadioButton*>("optcid")->isChecked());
        QTest::keyClicks(txt(d), "SANT");
        // Names come out in proper case while the city and address stay as stored, and the order
        // is from Z to A.
        EXPECT_EQ(linhas(d), (QStringList {"4|Daniel Souza|SANTOS|RUA D|4444", "3|Carla Lima|SANTOS|RUA C|3333",
                                           "1|Ana Silva|SANTOS|RUA A|1111"}));
        EXPECT_EQ(d->findChild<QLabel*>("SkinLabel1")->text().toStdString(), "3 Registro(s) retornados !");
        // item() does not count the caption row, so item(1, 0) is grid row 2, Carla Lima with code
        // 3, the value expected below.
        const QPoint ponto = grade(d)->visualItemRect(grade(d)->item(1, 0)).center();
        QTest::mouseClick(grade(d)->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade(d)->viewport(), Qt::LeftButton, {}, ponto);
        return d->result();
    });
    EXPECT_EQ(core::PesquisaDetalhada("FUCOD", "FUNCIONARIOS", "Funcionarios", "FUNOM", "FUCID", "FUEND", "FUTEL",
                                      "FUEMP", "FUSTATUS = 'A'")
                  .toStdString(),
              "3");
}

TEST_F(BuscaTest, DetalhadaSemEscolhaDevolveAPesquisaInicial)
{
    // A marker value: the detailed search hands it back when the operator leaves without choosing.
    core::PESQUISA_INICIAL() = "77";
    roteiro.expectModal("FrmPesqDet", [this](QDialog* d) {
        mostra(d);
        QTest::keyClicks(txt(d), "B");
        EXPECT_EQ(coluna(d, 0), QStringList {"2"}) << "no extra condition: every status";
        // The question has to be scripted before the key that raises it. Answering No keeps the
        // dialog open; the same key answered with Yes closes it.
        roteiro.expect(Icon::Question, "Atenção...!", "Deseja realmente sair do formulário?", Button::No, Button::No);
        QTest::keyClick(txt(d), Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        roteiro.expect(Icon::Question, "Atenção...!", "Deseja realmente sair do formulário?", Button::Yes, Button::No);
        QTest::keyClick(txt(d), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_EQ(core::PesquisaDetalhada2("FUCOD", "FUNCIONARIOS", "F", "FUNOM", "FUCID", "FUEND", "FUTEL", "A")
                  .toStdString(),
              "77");
}

TEST_F(BuscaTest, ProdutoDeTodaSituacaoComEstoqueEPrecoFormatados)
{
    cx().executa("DELETE FROM PRODUTOS");
    // One product has status E and the other A, and both must be listed. The amounts are chosen
    // for the format: 2.5 shows as 2,500 with three places for stock, and 3.456 rounds to 3,46 for
    // price.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_ESTOQUE, PROD_PRECOVENDA, "
                 "PROD_STATUS) VALUES ('1','DESCONTO 50% A','UN','2.5','10','E'),('2','DESCONTO 500','CX','1',"
                 "'3.456','A')");
    roteiro.expectModal("FrmPesqProd", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Consulta Produtos - FIRMA UM"));
        mostra(d);
        QTest::keyClicks(txt(d), "DESCONTO");
        EXPECT_EQ(linhas(d), (QStringList {"1|DESCONTO 50% A|2,500|10,00|UN", "2|DESCONTO 500|1,000|3,46|CX"}));
        // The box now holds "DESCONTO 50%". As a wildcard the % would also let DESCONTO 500
        // through.
        QTest::keyClicks(txt(d), " 50%");
        EXPECT_EQ(coluna(d, 0), QStringList {"1"}) << "a typed % is no wildcard";
        QTest::keyClick(txt(d), Qt::Key_Return);
        QTest::keyClick(grade(d), Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(core::PesquisaProduto().toStdString(), "1");
}

TEST_F(BuscaTest, TeclaDuranteOPreenchimentoRecomecaAPesquisa)
{
    cx().executa("DELETE FROM PRODUTOS");
    // Builds 40 rows from ('A01','PA 01') to ('A40','PA 40') and three from ('B1','PB 1') on. P
    // matches all 43 and PB just the last three; the comma is left out before the first row.
    QString sql = "INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ";
    for (int i = 1; i <= 40; ++i)
        sql += QStringLiteral("%1('A%2','PA %2')").arg(i > 1 ? "," : "").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 3; ++i)
        sql += QStringLiteral(",('B%1','PB %1')").arg(i);
    cx().executa(sql);
    core::FrmPesqProd f;
    mostra(&f);
    // The B arrives while the rows of P are being added.
    QCoreApplication::postEvent(txt(&f), new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "B"));
    // The posted B waits in the queue and is handled once the fill of P lets events through. The
    // search then starts over with PB, and no row of the interrupted fill may remain.
    QTest::keyClick(txt(&f), 'P');
    EXPECT_EQ(txt(&f)->text().toStdString(), "PB");
    EXPECT_EQ(coluna(&f, 0), (QStringList {"B1", "B2", "B3"}));
}
