// The price update after a stock entry, opened as the stock entry opens it: the
// form from the registry, its members set, shown modally through the
// interaction layer, on the test server.
#include "products/frmatualizacaoprecos.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using products::FrmAtualizacaoPrecos;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral(u"Atenção");
const QString SEM_TITULO = QStringLiteral("KORVANTO");

// Gives the first column of the first row as text. A query without rows gives "<sem linha>", so a
// missing record can't be taken for an empty or zero value.
std::string valor(const QString& sql, const QVariantList& valores = {})
{
    const core::Registros r = cx().consulta(sql, valores);
    return r.eof() ? "<sem linha>" : r.texto(0).toStdString();
}

// Cost, margin and price of a product, as the server keeps them.
std::string precos(const QString& codigo)
{
    // Each column has its own COALESCE because CONCAT returns NULL as soon as one argument is
    // NULL, which would hide the other two values. A product with cost 10, margin 50 and price 15
    // reads "10.000|50.000|15.000".
    return valor("SELECT CONCAT(COALESCE(PROD_PRECOCUSTO, 'NULL'), '|', COALESCE(PROD_MARGEM, 'NULL'), '|', "
                 "COALESCE(PROD_PRECOVENDA, 'NULL')) FROM PRODUTOS WHERE PROD_CODIGO = ?",
                 {codigo});
}

// The ITR_ALT_VAL_PROD of the entry's items, by item number.
std::string marcas(int entrada = 7)
{
    // The ORDER BY inside GROUP_CONCAT fixes the order, so the text can be compared whole: item 1
    // marked S and item 2 marked N read "1S 2N".
    return valor("SELECT GROUP_CONCAT(CONCAT(ITR_ITEM, ITR_ALT_VAL_PROD) ORDER BY ITR_ITEM SEPARATOR ' ') "
                 "FROM ITEM_REQUISICAO WHERE ITR_COD = ?",
                 {entrada});
}

struct Atualizacao : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;

    Atualizacao()
    {
        // The program is wired before any test calls abre, which asks the registry for the form by
        // name.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The tests share one database, so rows left by an earlier test would show up in the list
        // or collide with the codes 10 and 20 used again here.
        for (const char* t : {"PRODUTOS", "REQUISICAO", "ITEM_REQUISICAO"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // The trigger goes before the table it writes to. A trigger left without its table would
        // make every UPDATE on PRODUTOS fail. Only FalhaNoSegundoItemDesfazTudo creates the two,
        // hence IF EXISTS.
        cx().executa("DROP TRIGGER IF EXISTS falha_preco");
        cx().executa("DROP TABLE IF EXISTS falha_preco_t");
        // A setting shared by the whole process. GravaComAsCasasDoCadastro leaves it at 3, so each
        // test starts again from 2.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        // Entry 7 is the one the tests open and the default of item and marcas; entry 8 holds
        // items that must stay untouched.
        cx().executa("INSERT INTO REQUISICAO (REQ_ID) VALUES (7), (8)");
    }
    ~Atualizacao() override
    {
        // Cleaned up here too, so that the trigger doesn't outlive the test and fail later updates
        // of PRODUTOS.
        cx().executa("DROP TRIGGER IF EXISTS falha_preco");
        cx().executa("DROP TABLE IF EXISTS falha_preco_t");
    }

    // The margin is stored as given and not worked out from cost and price. The default of 50
    // agrees with the usual 10 and 15, but not with a cost of zero, which CustosZeroDaoMargemZero
    // relies on.
    static void produto(const QString& codigo, const QString& nome, const QVariant& custo, const QVariant& venda,
                        const QVariant& margem = 50)
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_MARGEM, PROD_PRECOVENDA, "
                     "PROD_STATUS) VALUES (?, ?, ?, ?, ?, 'C')",
                     {codigo, nome, custo, margem, venda});
    }
    static void item(int item, const QString& produto, const QVariant& custo, const QVariant& venda,
                     const QString& altera = "N", int entrada = 7)
    {
        cx().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_FORN, ITR_PROD, ITR_CUSTO, ITR_VENDA, "
                     "ITR_ALT_VAL_PROD) VALUES (?, ?, 1, ?, ?, ?, ?)",
                     {entrada, item, produto, custo, venda, altera});
    }

    // The stock entry's call: Aliquota 0, COD_ACERTO the entry, shown modally;
    // acao drives the open dialog. The dialog's result.
    // aoMostrar scripts what the dialog asks as it shows.
    int abre(const QString& entrada, const std::function<void(FrmAtualizacaoPrecos&)>& acao,
             const std::function<void()>& aoMostrar = {})
    {
        // The pointer owns the dialog until abre returns, so acao must not keep the reference it
        // gets.
        std::unique_ptr<QDialog> d(core::criaFormulario("frmAtualizacaoPrecos", QStringLiteral(u"Atualização de Preços")));
        auto* f = qobject_cast<FrmAtualizacaoPrecos*>(d.get());
        EXPECT_NE(f, nullptr) << "the registry gives the real dialog";
        if (!f)
            return -1;
        f->Aliquota = 0;
        f->COD_ACERTO = entrada;
        bool aberta = false;
        // This only queues the handler. It runs inside runModal below, while the locals it
        // captures by reference are still alive.
        roteiro.expectModal("frmAtualizacaoPrecos", [&](QDialog* dd) {
            aberta = true;
            dd->show();
            // Key clicks need an active window, so the handler waits for activation before acao
            // sends any.
            QApplication::setActiveWindow(dd);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dd));
            acao(*f);
            // Read before the hide below, which would make every dialog look closed. A dialog that
            // acao left open gives -2, which is neither Accepted nor Rejected.
            const int r = dd->isVisible() ? -2 : dd->result();
            dd->hide();
            return r;
        });
        // Scripted after the modal expectation and before runModal, so the messages asked while
        // the dialog shows are already awaited when it opens.
        if (aoMostrar)
            aoMostrar();
        const int r = platform::interaction().runModal(f);
        // Without this, a handler that was never called would skip all the checks in acao
        // unnoticed.
        EXPECT_TRUE(aberta);
        // EscFechaSemGravar sets Aliquota to 1 in the open dialog, so there this check shows that
        // closing puts it back to 0.
        EXPECT_EQ(f->Aliquota, 0);
        return r;
    }

    static core::Grade* grade(FrmAtualizacaoPrecos& f) { return f.findChild<core::Grade*>("grid"); }
    static std::string celula(FrmAtualizacaoPrecos& f, int linha, const char* titulo)
    {
        return core::CelulaPorTitulo(grade(f), linha, QString::fromUtf8(titulo)).toStdString();
    }
    // Leaves out the heading and the empty last row: two items make four rows, numbered 0 to 3,
    // and row 3 is the empty one.
    static int linhas(FrmAtualizacaoPrecos& f) { return grade(f)->Rows() - 2; }
    static void tecla(FrmAtualizacaoPrecos& f, Qt::Key k) { QTest::keyClick(grade(f), k); }
    // A double click on a data row of the list, as the operator gives it.
    static void duploClique(FrmAtualizacaoPrecos& f, int linha)
    {
        core::Grade* g = grade(f);
        // Grade counts the heading as row 0 while the model starts at the first data row, so row 1
        // of the list is model row 0.
        const QRect r = g->visualRect(g->model()->index(linha - 1, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        // The single click must have selected the wanted row before the double click acts on it. A
        // failure here leaves only this helper, not the test.
        ASSERT_EQ(g->Row(), linha);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void alteraPreco(FrmAtualizacaoPrecos& f, bool ligado)
    {
        // A real click is used, and only when the state differs, because setChecked would not emit
        // the clicked signal that an operator's click gives.
        auto* c = f.findChild<QCheckBox*>("chkAltPreco");
        if (c->isChecked() != ligado)
            c->click();
    }
};

TEST_F(Atualizacao, ListaOsItensComAsMargensDoServidorEF1GravaOsMarcados)
{
    produto("10", "PARAFUSO", 10, 15);
    produto("20", "PORCA", 4, 6);
    // Item 2 goes in before item 1, so the ascending order checked below can't come from the order
    // of insertion.
    item(2, "20", 5, 8, "S");
    item(1, "10", 12, 18, "S");
    item(3, "99", 1, 2, "S");   // no such product: neither listed nor written
    item(1, "10", 100, 200, "S", 8);   // another entry
    const int r = abre("7", [&](FrmAtualizacaoPrecos& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral(u"Atualização de Preços"));
        EXPECT_FALSE(f.findChild<QCheckBox*>("chkAltPreco")->isChecked());
        // A failed ASSERT leaves only this lambda. The dialog then stays open, abre returns -2 and
        // the check of the result fails as well.
        ASSERT_EQ(linhas(f), 2);
        EXPECT_EQ(grade(f)->Cols(), 11);
        EXPECT_EQ(celula(f, 1, "Item"), "1") << "ascending item number";
        EXPECT_EQ(celula(f, 1, "Selec."), "X");
        EXPECT_EQ(celula(f, 1, "Cód.Prod."), "10");
        EXPECT_EQ(celula(f, 1, "Produto"), "PARAFUSO");
        EXPECT_EQ(celula(f, 1, "Custo Ant."), "10,000");
        EXPECT_EQ(celula(f, 1, "Margem Ant."), "50,000");
        EXPECT_EQ(celula(f, 1, "Valor Atual"), "15,000");
        EXPECT_EQ(celula(f, 1, "Custo Atual"), "12,000");
        EXPECT_EQ(celula(f, 1, "Margem Atual"), "50,000");
        EXPECT_EQ(celula(f, 1, "Proximo Valor"), "18,000");
        EXPECT_EQ(celula(f, 1, "Lucro R$"), "6,000");
        // Margin over the entry's cost: (8 - 5) / 5 is 60 percent. For item 1 it is (18 - 12) /
        // 12, or 50 percent, and the profit is 18 - 12 = 6.
        EXPECT_EQ(celula(f, 2, "Margem Atual"), "60,000");
        tecla(f, Qt::Key_F1);
    });
    EXPECT_EQ(r, int(QDialog::Accepted));
    EXPECT_TRUE(roteiro.messages().isEmpty()) << "no message when rows are found, none after writing";
    EXPECT_EQ(precos("10"), "12.000|50.000|18.000");
    EXPECT_EQ(precos("20"), "5.000|60.000|8.000");
    // Item 3 keeps the S it came with, although its product doesn't exist and it was never listed.
    EXPECT_EQ(marcas(), "1S 2S 3S");
    EXPECT_EQ(marcas(8), "1S");
    EXPECT_EQ(precos("99"), "<sem linha>");
}

TEST_F(Atualizacao, F1SemMarcadosGravaNEmTodosEF2GravaTodos)
{
    produto("10", "PARAFUSO", 10, 15);
    produto("20", "PORCA", 4, 6);
    item(1, "10", 12, 18, "N");
    item(2, "20", 5, 8, "S");
    abre("7", [&](FrmAtualizacaoPrecos& f) {
        duploClique(f, 2);   // unmarks the only marked row
        EXPECT_EQ(celula(f, 2, "Selec."), "");
        f.findChild<QPushButton*>("cmdatualizar")->click();
    });
    // Item 1 was N already, and item 2 went from S to N through the double click. With nothing
    // marked, both prices keep their old values.
    EXPECT_EQ(marcas(), "1N 2N");
    EXPECT_EQ(precos("10"), "10.000|50.000|15.000");
    EXPECT_EQ(precos("20"), "4.000|50.000|6.000");

    // The second opening starts from the N marks saved by the first, so the S marks and new prices
    // below come from F2 alone.
    abre("7", [&](FrmAtualizacaoPrecos& f) { tecla(f, Qt::Key_F2); });
    EXPECT_EQ(marcas(), "1S 2S");
    EXPECT_EQ(precos("10"), "12.000|50.000|18.000");
    EXPECT_EQ(precos("20"), "5.000|60.000|8.000");
}

TEST_F(Atualizacao, DuploCliqueMarcaEDesmarca)
{
    produto("10", "PARAFUSO", 10, 15);
    item(1, "10", 12, 18, "N");
    item(2, "10", 11, 16, "N");
    abre("7", [&](FrmAtualizacaoPrecos& f) {
        duploClique(f, 1);
        EXPECT_EQ(celula(f, 1, "Selec."), "X");
        duploClique(f, 2);
        // The second double click on the same row takes back the first, so item 2 must end as N.
        duploClique(f, 2);
        EXPECT_EQ(celula(f, 2, "Selec."), "") << "twice leaves it unmarked";
        // The empty last row is no item.
        duploClique(f, 3);
        EXPECT_EQ(grade(f)->TextMatrix(3, 0), "");
        tecla(f, Qt::Key_F1);
    });
    EXPECT_EQ(marcas(), "1S 2N");
    // Item 1's values, with margin (18 - 12) / 12. Item 2 has the same product with cost 11 and
    // price 16, but it is unmarked and must not overwrite them.
    EXPECT_EQ(precos("10"), "12.000|50.000|18.000");
}

// The same product on several applied items: the highest item number decides.
TEST_F(Atualizacao, ProdutoRepetidoFicaComOUltimoItem)
{
    produto("10", "PARAFUSO", 10, 15);
    item(1, "10", 12, 18);
    item(2, "10", 20, 25);
    abre("7", [&](FrmAtualizacaoPrecos& f) { tecla(f, Qt::Key_F2); });
    // Margin (25 - 20) / 20 is 25 percent. Had item 1 been written last, this would read
    // 12.000|50.000|18.000.
    EXPECT_EQ(precos("10"), "20.000|25.000|25.000");
}

TEST_F(Atualizacao, CustosZeroDaoMargemZero)
{
    produto("10", "SEM CUSTO", 0, 15);
    produto("20", "VAZIO", 0, 0);
    item(1, "10", 0, 9);
    item(2, "20", 0, 0);
    abre("7", [&](FrmAtualizacaoPrecos& f) {
        // The stored margin is 50, yet the list shows zero: the old margin is worked out from cost
        // and price, and a zero cost gives 0 instead of a division by zero.
        EXPECT_EQ(celula(f, 1, "Margem Ant."), "0,000");
        // With a zero cost this column shows two decimals, not the three it shows for other items.
        EXPECT_EQ(celula(f, 1, "Margem Atual"), "0,00");
        EXPECT_EQ(celula(f, 1, "Lucro R$"), "9,000");
        EXPECT_EQ(celula(f, 2, "Custo Ant."), "0,000");
        EXPECT_EQ(celula(f, 2, "Margem Ant."), "0,000");
        EXPECT_EQ(celula(f, 2, "Valor Atual"), "0,000");
        EXPECT_EQ(celula(f, 2, "Margem Atual"), "0,00");
        EXPECT_EQ(celula(f, 2, "Lucro R$"), "0,000");
        tecla(f, Qt::Key_F2);
    });
    // The zero margin is written too and replaces the stored 50.
    EXPECT_EQ(precos("10"), "0.000|0.000|9.000");
    EXPECT_EQ(precos("20"), "0.000|0.000|0.000");
}

// The product keeps the register's decimals: 12.346 is 12.35 with 2 and stays
// 12.346 with 3.
TEST_F(Atualizacao, GravaComAsCasasDoCadastro)
{
    struct Caso {
        int casas;
        const char* esperado;
    };
    // The margin comes from the unrounded cost: (12.346 - 10.1234) / 10.1234 is 21.9551 percent,
    // so 21.96 or 21.955. From the cost rounded to 10.123 it would be 21.960 in the second case.
    for (const Caso& c : {Caso {2, "10.120|21.960|12.350"}, Caso {3, "10.123|21.955|12.346"}}) {
        SCOPED_TRACE(c.casas);
        // The first case has already changed the product, so each case starts again from fresh
        // rows.
        cx().executa("DELETE FROM PRODUTOS");
        cx().executa("DELETE FROM ITEM_REQUISICAO");
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = c.casas;
        produto("10", "PARAFUSO", 10, 15);
        item(1, "10", 10.1234, 12.346);
        abre("7", [&](FrmAtualizacaoPrecos& f) {
            // The list shows three decimals in both cases; the setting affects only what is
            // written.
            EXPECT_EQ(celula(f, 1, "Proximo Valor"), "12,346");
            EXPECT_EQ(celula(f, 1, "Custo Atual"), "10,123");
            tecla(f, Qt::Key_F2);
        });
        EXPECT_EQ(precos("10"), c.esperado);
    }
}

// A failure on the second item leaves every product and item as they were,
// and the dialog open.
TEST_F(Atualizacao, FalhaNoSegundoItemDesfazTudo)
{
    produto("10", "PARAFUSO", 10, 15);
    produto("20", "PORCA", 4, 6);
    item(1, "10", 12, 18, "N");
    item(2, "20", 5, 8, "N");
    // The server refuses the second product's row: its trigger writes a key
    // that already exists.
    cx().executa("CREATE TABLE falha_preco_t (id INT AUTO_INCREMENT PRIMARY KEY)");
    // Takes key 1 and moves the counter to 2. Updating product 20 then inserts 1 again and fails
    // with error 1062, while product 10 inserts NULL and gets a free key.
    cx().executa("INSERT INTO falha_preco_t (id) VALUES (1)");
    cx().executa("CREATE TRIGGER falha_preco BEFORE UPDATE ON PRODUTOS FOR EACH ROW "
                 "INSERT INTO falha_preco_t (id) VALUES (IF(NEW.PROD_CODIGO = '20', 1, NULL))");
    const int r = abre("7", [&](FrmAtualizacaoPrecos& f) {
        roteiro.expect(Icon::Critical, ATENCAO,
                       u"O banco de dados recusou a operação, que não foi concluída (erro 1062).", Button::Ok);
        tecla(f, Qt::Key_F2);
        // Checked while the dialog is still open, which ties the error message to F2 and not to
        // the closing.
        roteiro.verifyDone();
        EXPECT_TRUE(f.isVisible()) << "nothing written: the dialog stays";
    });
    // The value abre gives for a dialog still visible when acao ends.
    EXPECT_EQ(r, -2);
    EXPECT_EQ(precos("10"), "10.000|50.000|15.000");
    EXPECT_EQ(precos("20"), "4.000|50.000|6.000");
    EXPECT_EQ(marcas(), "1N 2N");
}

TEST_F(Atualizacao, SemItensAvisaEF1NaoGravaNada)
{
    produto("10", "PARAFUSO", 10, 15);
    item(1, "10", 12, 18, "S", 8);
    const int r = abre(
        "7",
        [&](FrmAtualizacaoPrecos& f) {
            EXPECT_EQ(linhas(f), 0);
            tecla(f, Qt::Key_F1);
        },
        [&] { roteiro.expect(Icon::Information, ATENCAO, "Nenhum produto com preço pendente", Button::Ok); });
    // F1 closes the dialog as accepted even when there is nothing to write.
    EXPECT_EQ(r, int(QDialog::Accepted));
    EXPECT_EQ(precos("10"), "10.000|50.000|15.000");
    EXPECT_EQ(marcas(8), "1S");
}

TEST_F(Atualizacao, EscFechaSemGravar)
{
    produto("10", "PARAFUSO", 10, 15);
    item(1, "10", 12, 18, "S");
    const int r = abre("7", [&](FrmAtualizacaoPrecos& f) {
        // A value other than 0, so that the check at the end of abre has something to prove.
        f.Aliquota = 1;
        tecla(f, Qt::Key_Escape);
    });
    EXPECT_EQ(r, int(QDialog::Rejected));
    EXPECT_EQ(precos("10"), "10.000|50.000|15.000");
    EXPECT_EQ(marcas(), "1S");
}

// With "Altera Preço" a double click edits the current price, written at once
// with three decimals; the marks and the entry stay.
TEST_F(Atualizacao, EdicaoDoPrecoAtual)
{
    produto("10", "PARAFUSO", 10, 15.5);
    item(1, "10", 12, 18, "N");
    abre("7", [&](FrmAtualizacaoPrecos& f) {
        alteraPreco(f, true);
        roteiro.expectInput("Entre com o novo valor do produto", QStringLiteral("7"));
        roteiro.expect(Icon::Question, SEM_TITULO, "Confirma esse valor R$ 7,00 ?", Button::Yes, Button::Yes);
        duploClique(f, 1);
        roteiro.verifyDone();
        // Entry 0 is the opening of the dialog itself, so the price prompt is entry 1.
        const auto& pedido = roteiro.shown()[1];
        ASSERT_EQ(pedido.kind, testsupport::ScriptedInteraction::Shown::Kind::Input);
        EXPECT_EQ(pedido.input.defaultText, "15,50");
        EXPECT_EQ(pedido.input.title, QStringLiteral("Confirme ou altere o valor do produto"));
        EXPECT_EQ(celula(f, 1, "Valor Atual"), "7,000");
        EXPECT_EQ(celula(f, 1, "Selec."), "");
        // Read from the server while the dialog is open, which proves the immediate write. The
        // margin stays at 50 although the price is now below the cost.
        EXPECT_EQ(precos("10"), "10.000|50.000|7.000");

        // Brought to two decimals; No writes nothing.
        roteiro.expectInput("Entre com o novo valor do produto", QStringLiteral("8,456"));
        roteiro.expect(Icon::Question, SEM_TITULO, "Confirma esse valor R$ 8,46 ?", Button::No, Button::Yes);
        duploClique(f, 1);
        roteiro.verifyDone();
        EXPECT_EQ(celula(f, 1, "Valor Atual"), "7,000");
        EXPECT_EQ(precos("10"), "10.000|50.000|7.000");

        // Letters, an empty answer and Cancel are refused.
        for (const std::optional<QString>& resposta :
             {std::optional<QString>("abc"), std::optional<QString>(""), std::optional<QString>()}) {
            // An empty optional stands for Cancel and an empty string for OK with nothing typed.
            // Each is answered by the error alone, with no question to confirm.
            roteiro.expectInput("Entre com o novo valor do produto", resposta);
            roteiro.expect(Icon::Critical, SEM_TITULO, QStringLiteral(u"Valor digitado inválido, verifique !"),
                           Button::Ok);
            duploClique(f, 1);
            roteiro.verifyDone();
        }
        EXPECT_EQ(celula(f, 1, "Valor Atual"), "7,000");
        tecla(f, Qt::Key_Escape);
    });
    EXPECT_EQ(precos("10"), "10.000|50.000|7.000") << "the edit stays after Esc";
    EXPECT_EQ(marcas(), "1N");
}

} // namespace
