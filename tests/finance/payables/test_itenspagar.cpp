// The product lines of the payables window, opened from its menu entry:
// typing a line and "ADD", removing a line by a double click, and the lines
// of an installment shown by a click on a month grid, read back from the
// server.
#include "janelapagar.h"

#include <QCheckBox>

using namespace janelapagar;

namespace {

// Returns a whole row as text across all Cols(), so one comparison against a list checks every
// cell and the number of columns too. Row 0 is the heading, so item rows start at 1.
QStringList linhaDaGrade(const core::Grade* g, int linha)
{
    QStringList l;
    for (int c = 0; c < g->Cols(); ++c)
        l << g->TextMatrix(linha, c);
    return l;
}

// Flattens the table into one string: fields joined by commas, rows by blanks, in a set order so
// the text is the same at each run. The totals hold a decimal comma of their own, so
// "30,2,P2,ACUCAR,2,000" is five fields, the last being 2,000.
QString produtosConta()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT prd_conta, prd_item, prd_cod, prd_desc, prd_tot FROM PRODUTOS_CONTA "
                                           "ORDER BY prd_conta, prd_item, prd_cod");
         !r.eof(); r.proximo())
        l << QStringList {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)}.join(',');
    return l.join(' ');
}

// The stock comes back as the text of the first row found, so callers compare it with strings such
// as "7".
QString estoque(const QString& produto)
{
    return cx().consulta("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = ?", {produto}).texto(0);
}

// A click on a cell of a grid, as a mouse gives it.
void clique(core::Grade& grade, int linha)
{
    // The caller counts rows as TextMatrix does, fixed rows included, while the model counts from
    // the first row after them: with one heading row, row 2 is model row 1.
    const QModelIndex indice = grade.model()->index(linha - grade.FixedRows(), 0);
    // A fatal assertion leaves only this function. The calling test goes on, and its next checks
    // then fail against a click that never happened.
    ASSERT_TRUE(indice.isValid()) << "row " << linha;
    // Item views take mouse events on their viewport, and visualRect gives viewport coordinates;
    // the click has to be sent there, not to the grid widget itself.
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(indice).center());
}

struct ItensPagar : ContasPagar {
    // Runs after the base's constructor, so the products are added to what that one set up. The
    // stocks of 5 and 1 are the starting figures of the later stock checks.
    ItensPagar()
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE, PROD_STATUS) VALUES "
                     "('P1', 'CAFE', 5, 'A'), ('P2', 'ACUCAR', 1, 'A')");
    }
    core::Grade* itensGrade() { return w<core::Grade>("griditens"); }
    // The line's three boxes as the operator types them, then "ADD".
    void digitaLinha(const QString& descricao, const QString& quantidade, const QString& total)
    {
        // The page with the item boxes is brought forward first, as a widget on a hidden page
        // cannot hold the keyboard focus.
        abas()->setCurrentIndex(2);
        digita("txtdescitem", descricao);
        digita("txtqtditem", quantidade);
        digita("txttotalitem", total);
    }
    // The script has to exist before the click, because the question comes up while the click is
    // still being handled. verifyDone then proves that it was really asked.
    void adicionaERecusaOutro()
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
        clica("cmdadditem");
        roteiro.verifyDone();
    }
};

TEST_F(ItensPagar, DigitacaoDasCaixasDeNumero)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(2);
        struct Caso {
            const char* caixa;
            const char* teclas;
            const char* fica;
        };
        // The filter works key by key. A dot turns into a comma, a second comma is dropped while
        // the digits after it stay ("1,2,3" leaves "1,23"), and letters and the minus sign are
        // dropped. In "7.,5" the dot has already become the comma, so the typed comma is the one
        // refused.
        for (const Caso& c : {Caso {"txtqtditem", "1,,5", "1,5"}, Caso {"txtqtditem", "2.5", "2,5"},
                              Caso {"txtqtditem", "1,2,3", "1,23"}, Caso {"txtqtditem", "1a-b2", "12"},
                              Caso {"txttotalitem", "7.,5", "7,5"}, Caso {"txttotalitem", "9x", "9"}}) {
            SCOPED_TRACE(std::string(c.caixa) + " " + c.teclas);
            digita(c.caixa, c.teclas);
            EXPECT_EQ(w<QLineEdit>(c.caixa)->text(), c.fica);
        }
        // Leaving: an empty quantity becomes 1, a total shows two decimals.
        digita("txtqtditem", "");
        digita("txttotalitem", "7,5");
        // The total is formatted when the focus leaves its box, so the focus has to move on before
        // the texts are read.
        w("txtdescitem")->setFocus();
        EXPECT_EQ(w<QLineEdit>("txtqtditem")->text(), "1");
        EXPECT_EQ(w<QLineEdit>("txttotalitem")->text(), "7,50");
    }));
}

TEST_F(ItensPagar, AddMostraUnitarioComTresCasasENumeraOsItens)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        digitaLinha("P1 - CAFE", "3", "10");
        adicionaERecusaOutro();
        // The unit price is the total over the quantity, 10 / 3 = 3,333. The cells are item
        // number, description, unit price, quantity, total and the stored mark, which is empty for
        // a line that has only been typed.
        EXPECT_EQ(linhaDaGrade(itensGrade(), 1), (QStringList {"1", "P1 - CAFE", "3,333", "3,000", "10,000", ""}));
        for (const char* caixa : {"txtdescitem", "txtqtditem", "txttotalitem"})
            EXPECT_EQ(w<QLineEdit>(caixa)->text(), "") << caixa;
        EXPECT_EQ(foco(), w("MskValor"));
        // The next item takes the highest number plus one; Yes opens the
        // product search, whose choice fills the item.
        digitaLinha("P2 - ACUCAR", "4", "2500");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::Yes, Button::No);
        // The steps are scripted in the order the boxes appear: the question first, then the
        // search window that its Yes opens, all within the one click below.
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("PRODUTO", "P1"));
        clica("cmdadditem");
        roteiro.verifyDone();
        // 2500 / 4 = 625. The total typed without a separator is shown with the thousands dot and
        // three decimals.
        EXPECT_EQ(linhaDaGrade(itensGrade(), 2),
                  (QStringList {"2", "P2 - ACUCAR", "625,000", "4,000", "2.500,000", ""}));
        // Four rows are the heading, the two items and the empty row kept at the end; a grid
        // without items therefore has two.
        EXPECT_EQ(itensGrade()->Rows(), 4);
        EXPECT_EQ(w<QLineEdit>("txtdescitem")->text(), "P1 - CAFE");
        EXPECT_EQ(foco(), w("txtqtditem"));
    }));
}

TEST_F(ItensPagar, AddSemNadaDigitadoSoMoveOFocoEVerificacoesNaOrdem)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        // The default quantity and no total, or nothing at all.
        for (const auto& [descricao, quantidade] : {std::pair {"P1 - CAFE", "1"}, std::pair {"", ""}}) {
            abas()->setCurrentIndex(2);
            // setText puts the text in without key presses, so the key filter plays no part. That
            // is how the later cases get a text such as "1,2,3" into a number box.
            w<QLineEdit>("txtdescitem")->setText(descricao);
            w<QLineEdit>("txtqtditem")->setText(quantidade);
            w<QLineEdit>("txttotalitem")->setText("");
            w("txtdescitem")->setFocus();
            // No step is scripted, as this click is expected to raise no message at all.
            testsupport::ScriptedInteraction roteiro;
            clica("cmdadditem");
            roteiro.verifyDone();
            EXPECT_EQ(foco(), w("MskValor"));
            EXPECT_EQ(itensGrade()->Rows(), 2);
        }
        // Each check in turn, the earlier ones passed.
        struct Caso {
            const char* descricao;
            const char* quantidade;
            const char* total;
            const char* aviso;
            const char* foco;
        };
        // Each case passes the checks before the one it is after. The first has a bad quantity and
        // no total as well, yet only the description is reported. An empty total is reported here
        // because the quantity is 2; with a quantity of 1, as in the loop above, the same empty
        // total passes silently.
        for (const Caso& c : {Caso {"", "1,2,3", "", "Verifique a descrição digitada", "txtdescitem"},
                              Caso {"P1 - CAFE", "1,2,3", "", "Verifique a quantidade digitada", "txtdescitem"},
                              Caso {"P1 - CAFE", "0", "5", "Verifique a quantidade digitada", "txtdescitem"},
                              Caso {"P1 - CAFE", "2", "", "Verifique o total digitado", "txttotalitem"},
                              Caso {"P1 - CAFE", "2", "1,2,3", "Verifique o total digitado", "txtdescitem"}}) {
            SCOPED_TRACE(std::string(c.descricao) + "|" + c.quantidade + "|" + c.total);
            abas()->setCurrentIndex(2);
            w<QLineEdit>("txtdescitem")->setText(c.descricao);
            w<QLineEdit>("txtqtditem")->setText(c.quantidade);
            w<QLineEdit>("txttotalitem")->setText(c.total);
            w("txtdescitem")->setFocus();
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, c.aviso, Button::Ok);
            clica("cmdadditem");
            roteiro.verifyDone();
            EXPECT_EQ(itensGrade()->Rows(), 2);
            if (std::string(c.foco) == "txttotalitem")
                EXPECT_EQ(foco(), w("txttotalitem"));
        }
    }));
}

TEST_F(ItensPagar, DescricaoComAspasGravadaSemElasEEstoqueSobe)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        preencheLancamento();
        digitaLinha("P1 - CAFE \"D'OURO\"", "2", "10");
        adicionaERecusaOutro();
        EXPECT_EQ(itensGrade()->TextMatrix(1, 1), "P1 - CAFE \"D'OURO\"");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "Conta(s) salva(s) com sucesso", Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
    }));
    const QString conta = cx().consulta("SELECT MIN(CON_ID) FROM CONTAS").texto(0);
    // The description is split into the code "P1" and the name, and both kinds of quote are taken
    // out only on saving: the grid above still showed them. The stock goes from 5 to 5 + 2 = 7.
    EXPECT_EQ(produtosConta(), conta + ",1,P1,CAFE DOURO,10,000");
    EXPECT_EQ(estoque("P1"), "7");
}

TEST_F(ItensPagar, LinhaGravadaRemovidaNaHoraEAsOutrasGravadasDeNovo)
{
    lancamentoDeTres();
    // Accounts 30 and 31 both hold item 1 of product P1, so a delete that left the account out of
    // its condition would take the line of 31 as well and be noticed.
    cx().executa("INSERT INTO PRODUTOS_CONTA (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, prd_conta) VALUES "
                 "('1', 'P1', 'CAFE', '2,000', '5,000', '10,000', '30'), "
                 "('2', 'P2', 'ACUCAR', '1,000', '2,000', '2,000', '30'), "
                 "('1', 'P1', 'CAFE', '2,000', '5,000', '10,000', '31')");
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("30");
        abas()->setCurrentIndex(2);
        // The trailing empty row and No do nothing.
        testsupport::duploClique(*itensGrade(), 3);
        {
            // The braces end each script before the next one starts, so every double click is
            // checked against its own question alone.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o item selecionado ?", Button::No, Button::No);
            testsupport::duploClique(*itensGrade(), 1);
            roteiro.verifyDone();
        }
        EXPECT_EQ(itensGrade()->Rows(), 4);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o item selecionado ?", Button::Yes, Button::No);
            testsupport::duploClique(*itensGrade(), 1);
            roteiro.verifyDone();
        }
        EXPECT_EQ(itensGrade()->Rows(), 3);
        EXPECT_EQ(itensGrade()->TextMatrix(1, 1), "P2 - ACUCAR");
        // At once, and only that launch's line.
        EXPECT_EQ(produtosConta(), "30,2,P2,ACUCAR,2,000 31,1,P1,CAFE,10,000");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "Conta(s) salva(s) com sucesso", Button::Ok);
        clica("Command3");
        roteiro.verifyDone();
    }));
    // The same text as before the save: the removed line does not come back, the one left is not
    // doubled, and it keeps item number 2 instead of being renumbered.
    EXPECT_EQ(produtosConta(), "30,2,P2,ACUCAR,2,000 31,1,P1,CAFE,10,000");
    // Both stocks are still as inserted. Removing a stored line takes nothing off, and saving a
    // loaded line again adds nothing.
    EXPECT_EQ(estoque("P1"), "5");
    EXPECT_EQ(estoque("P2"), "1");
}

TEST_F(ItensPagar, CliqueNasGradesDoMesMostraOsProdutosDaParcela)
{
    lancamentoDeTres("S");
    cx().executa("UPDATE CONTAS SET CON_PAG = '2026-12-14' WHERE CON_ID = 31");
    cx().executa("INSERT INTO PRODUTOS_CONTA (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, prd_conta) VALUES "
                 "('1', 'P1', 'CAFE', '2,000', '5,000', '10,000', '30'), "
                 "('2', 'P2', 'ACUCAR', '1,000', '2,000', '2,000', '30')");
    concede();
    const QString texto30 = "    qtd. 5,000     Desc.  P1 - CAFE   tot.  10,000\n"
                            "    qtd. 2,000     Desc.  P2 - ACUCAR   tot.  2,000\n";
    // The check box decides only whether the message box appears. The grid and both labels are
    // expected to be the same either way.
    for (const bool ver : {false, true}) {
        SCOPED_TRACE(ver);
        EXPECT_TRUE(naTela([&] {
            w<QCheckBox>("chkverprod")->setChecked(ver);
            auto* pagar = w<core::Grade>("GrdPagar");
            auto* pagas = w<core::Grade>("GrdPagas");
            // The clicks go by row number, so the codes in those rows are checked first; a
            // different order would otherwise show up as a puzzling mismatch further down.
            ASSERT_EQ(pagar->TextMatrix(2, 0), "30");
            ASSERT_EQ(pagas->TextMatrix(2, 0), "31");
            {
                testsupport::ScriptedInteraction roteiro;
                if (ver)
                    roteiro.expect(Icon::None, platform::programTitle(), texto30, Button::Ok);
                clique(*pagar, 2);
                roteiro.verifyDone();
            }
            // The server's order reversed, every line marked stored.
            EXPECT_EQ(linhaDaGrade(itensGrade(), 1), (QStringList {"2", "P2 - ACUCAR", "1,000", "2,000", "2,000", "X"}));
            EXPECT_EQ(linhaDaGrade(itensGrade(), 2), (QStringList {"1", "P1 - CAFE", "2,000", "5,000", "10,000", "X"}));
            EXPECT_EQ(w<QLabel>("Label46")->text(),
                      "30   5 - PAPELARIA   10/12/2026   1/3  VALOR TOTAL PARC.    300,000");
            // The sum of the two lines, 10,000 + 2,000, shown with two decimals where the lines
            // have three.
            EXPECT_EQ(w<QLabel>("Label47")->text(), "TOTAL PRODUTOS   12,00");
            // A later installment has no lines of its own.
            {
                testsupport::ScriptedInteraction roteiro;
                // The box shows an empty text (a step cannot name an empty one).
                if (ver)
                    roteiro.expect(Icon::None, platform::programTitle(), qualquer, Button::Ok);
                clique(*pagas, 2);
                roteiro.verifyDone();
            }
            // Only the heading and the empty row are left, so the lines of account 30 were cleared
            // and not kept under account 31.
            EXPECT_EQ(itensGrade()->Rows(), 2);
            // The two grids give this label different forms: from GrdPagas the creditor keeps its
            // zeros (005) and the installment is written with a backslash, from GrdPagar it is 5
            // and 1/3.
            EXPECT_EQ(w<QLabel>("Label46")->text(),
                      "31   005 - PAPELARIA   10/01/2027   2\\3  VALOR TOTAL PARC.    300,000");
            EXPECT_EQ(w<QLabel>("Label47")->text(), "TOTAL PRODUTOS   0,00");
        }));
    }
}

} // namespace
