// The item entry of the older NF-e window: F3, the line's keys and labour,
// ADICIONAR with its checks, the taxation dialog and the product register
// question, the position of an item put back, EXCLUIR, the highlight and the
// moves.
#include "cenarioitensnotafisc.h"

using namespace cenarionotafisc;

namespace {

// Adds nothing to ItensNotaFisc; it gives the tests below a suite name of their own.
struct AdicaoNotaFisc : ItensNotaFisc {};

// F3: issuer and recipient first, then the product into the line.
TEST_F(AdicaoNotaFisc, PesquisaDeProduto)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // The window already has an issuer at this point, so the recipient is what is missing. The
        // answer is queued before the key press, because the key press does not return until the
        // message is closed.
        roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O DESTINATARIO PRIMEIRO", Button::Ok);
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F3);
        destinatario(roteiro, form);
        // The product's own NCM when the issuer has no default; the price with the note's decimals.
        form.txtNotaEntrada->setText("VELHO");
        f3(roteiro, form, "P1");
        // linhaItem joins code, description, NCM, unit price, quantity and total with bars. The
        // last two are still empty, since the search fills in no quantity.
        EXPECT_EQ(linhaItem(form), "P1|PARAFUSO|01234567|10,50||");
        // VELHO was left in the box beforehand, so this shows that picking a product clears what
        // the previous item had there.
        EXPECT_EQ(form.txtNotaEntrada->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), form.TXTPRODDESCRICAO);
        // The issuer's default NCM wins.
        cx().executa("UPDATE EMPRESAS SET EMP_NCMPADRAO = '99998888'");
        // Changed while the window is open: the same 10.5 now shows as 10,500, so the setting is
        // read again for each product picked.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
        f3(roteiro, form, "P1");
        EXPECT_EQ(linhaItem(form), "P1|PARAFUSO|99998888|10,500||");
        // A product gone from the register leaves the line empty; a cancelled search too.
        f3(roteiro, form, "SUMIU");
        // Five bars with nothing between them are the six values, all empty.
        EXPECT_EQ(linhaItem(form), "|||||");
        f3(roteiro, form, "P1");
        // An empty code stands for a search that is cancelled. P1 is loaded just before, so an
        // empty line afterwards means it was cleared.
        f3(roteiro, form, "");
        EXPECT_EQ(linhaItem(form), "|||||");
        // Without an issuer.
        form.LimpaEmitente();
        // The recipient is still in place, so only the missing issuer can raise this message.
        roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F3);
    }));
    // Fails if a queued dialog never appeared, which the checks inside the lambda would not
    // notice.
    roteiro.verifyDone();
}

// The set-up fields' proposals, Enter along the line, labour and the colours.
TEST_F(AdicaoNotaFisc, LinhaDoItemTeclasEMaoDeObra)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        f3(roteiro, form, "P1");
        // This quantity is what the labour total is multiplied by further down.
        digita(form.TXTPRODQTD, "3");
        form.txtNotaEntrada->setFocus();
        // The two colours change places: 65280 behind and 0 for the text while the box has the
        // focus, 0 behind and 65280 for the text once it is left.
        EXPECT_EQ(core::corFundoDoCampo(form.txtNotaEntrada), 65280);
        EXPECT_EQ(core::corTextoDoCampo(form.txtNotaEntrada), 0);
        QTest::keyClick(form.txtNotaEntrada, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.txtSetor);
        EXPECT_EQ(core::corFundoDoCampo(form.txtNotaEntrada), 0);
        EXPECT_EQ(core::corTextoDoCampo(form.txtNotaEntrada), 65280);
        // The proposal is written when an empty box receives the focus: a fixed word here, the
        // product's code in txtOps and its description in txtModelo.
        EXPECT_EQ(form.txtSetor->text(), "MECANICA");
        QTest::keyClick(form.txtSetor, Qt::Key_Return);
        EXPECT_EQ(form.txtOps->text(), "P1");
        QTest::keyClick(form.txtOps, Qt::Key_Return);
        EXPECT_EQ(form.txtModelo->text(), "PARAFUSO");
        // A typed value is not replaced.
        form.txtOps->setText("OPS 9");
        QTest::keyClick(form.txtModelo, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.txtMaoDeObra);
        // Entering the box again would propose P1 if it were empty; OPS 9 stays because the box
        // already has text.
        form.txtOps->setFocus();
        EXPECT_EQ(form.txtOps->text(), "OPS 9");
        form.txtMaoDeObra->setFocus();
        form.txtMaoDeObra->selectAll();
        QTest::keyClicks(form.txtMaoDeObra, "abc");
        roteiro.expect(Icon::Critical, "ATENÇÃO", "VALOR DE MÃO-DE-OBRA INVÁLIDO, VERIFIQUE", Button::Ok);
        QTest::keyClick(form.txtMaoDeObra, Qt::Key_Return);
        // After the message the focus has not moved on, so the operator can correct the value at
        // once.
        EXPECT_EQ(QApplication::focusWidget(), form.txtMaoDeObra);
        form.txtMaoDeObra->selectAll();
        QTest::keyClicks(form.txtMaoDeObra, "2,5");
        QTest::keyClick(form.txtMaoDeObra, Qt::Key_Return);
        // Leaving the box formats 2,5 as 2,50 and multiplies it by the quantity: 2,50 x 3 = 7,50.
        EXPECT_EQ(form.txtMaoDeObra->text() + "|" + form.txtTotalMaoDeObra->text(), "2,50|7,50");
        EXPECT_EQ(QApplication::focusWidget(), form.txtTotalMaoDeObra);
        QTest::keyClick(form.txtTotalMaoDeObra, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdAdicionar);
        // Description and NCM send Tab; the description takes 100 characters.
        form.TXTPRODDESCRICAO->setFocus();
        QTest::keyClick(form.TXTPRODDESCRICAO, Qt::Key_Return);
        // The Tab sent by Enter is still waiting in the event queue; without this the focus would
        // be checked before it moves.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), form.TXTNCMPROD);
        form.TXTPRODDESCRICAO->setText(QString(5000, 'D'));
        EXPECT_EQ(form.TXTPRODDESCRICAO->text(), QString(100, 'D'));
        // The limit also cuts text set by code: nine digits go in and the first eight stay.
        form.TXTNCMPROD->setText("123456789");
        EXPECT_EQ(form.TXTNCMPROD->text(), "12345678");
    }));
    roteiro.verifyDone();
}

// ADICIONAR's checks in their order: the first failing one only, its box reset and focused.
TEST_F(AdicaoNotaFisc, ConferenciasDaLinhaEmOrdem)
{
    // caixa names the box that gets the focus when the check fails, and reposta is the text the
    // window leaves in it. Both are empty for the case that passes.
    struct Caso {
        const char* nome;
        QString descricao, ncm, unitario, qtd, total;
        QString mensagem;     // empty: added
        const char* caixa;
        QString reposta;
    };
    // Several cases carry a second fault that a later check would catch, and only the first may be
    // reported. descricao_e_ncm has a blank description and a three-digit NCM, ncm_com_letra also
    // has a unit price of -1, unitario_negativo a quantity of x, and both quantity cases a total
    // of -1. The NCMs 1234567a and 1234,567 are eight characters long, so a check of the length
    // alone would let them through.
    const Caso casos[] = {
        {"descricao_e_ncm", "   ", "123", "1,00", "1", "1,00", "Descrição do produto é invalida, verifique.",
         "TXTPRODDESCRICAO", ""},
        {"ncm_7_digitos", "X", "1234567", "1,00", "1", "1,00", "NCM do produto é invalido, verifique.", "TXTNCMPROD",
         ""},
        {"ncm_com_letra", "X", "1234567a", "-1", "1", "1,00", "NCM do produto é invalido, verifique.", "TXTNCMPROD",
         ""},
        {"ncm_com_virgula", "X", "1234,567", "1,00", "1", "1,00", "NCM do produto é invalido, verifique.",
         "TXTNCMPROD", ""},
        {"unitario_negativo", "X", "12345678", "-1,00", "x", "1,00", "Valor unitario do produto é invalido, verifique.",
         "TXTPRODVALUNI", "0,00"},
        {"unitario_letras", "X", "12345678", "abc", "1", "1,00", "Valor unitario do produto é invalido, verifique.",
         "TXTPRODVALUNI", "0,00"},
        {"quantidade_letras", "X", "12345678", "1,00", "1,2,3", "-1", "Quantidade total do produto é invalida, verifique.",
         "TXTPRODQTD", "0"},
        {"quantidade_negativa", "X", "12345678", "1,00", "-2", "-1", "Quantidade do produto é invalida, verifique.",
         "TXTPRODQTD", "0"},
        {"total_negativo", "X", "12345678", "1,00", "1", "-0,01", "Valor total do produto é invalido, verifique.",
         "TXTVALTOT", "0,00"},
        {"total_vazio", "X", "12345678", "1,00", "1", "", "Valor total do produto é invalido, verifique.", "TXTVALTOT",
         "0,00"},
        {"zeros_passam", "X", "12345678", "0,00", "0", "0,00", "", "", ""},
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Sets the grid up again, so each case starts without items and a row count of 2, the
            // titles and the empty row, means nothing was added.
            form.Config_Grade();
            // Typed values not left through their boxes (a box left derives its amounts).
            form.txtPedidoNfe->setFocus();
            form.TXTPRODCOD->setText("P2");
            form.TXTPRODDESCRICAO->setText(c.descricao);
            form.TXTNCMPROD->setText(c.ncm);
            form.TXTPRODVALUNI->setText(c.unitario);
            form.TXTPRODQTD->setText(c.qtd);
            form.TXTVALTOT->setText(c.total);
            if (c.mensagem.isEmpty()) {
                // The passing case meets three dialogs in this order. The register question names
                // all three columns because X, 12345678 and 0,00 differ from the PORCA, 87654321
                // and 2,00 registered for P2.
                roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
                roteiro.expect(Icon::Question, "ALTERAÇÃO DE PRODUTO",
                               "DESEJA SALVAR AS ALTERAÇÕES FEITAS NESSE PRODUTO ('PREÇO DE VENDA','DESCRIÇÃO','NCM') ?",
                               Button::No, Button::Yes);
                roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
            } else {
                roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
            }
            clica(form.cmdAdicionar);
            // Checked inside the loop, so a dialog that did not appear is reported under the name
            // of its case.
            roteiro.verifyDone();
            if (c.mensagem.isEmpty()) {
                EXPECT_EQ(itens(form), "1:P2");
                // The checks refuse negative amounts but not zero, so quantity and total reach the
                // grid as they were typed.
                EXPECT_EQ(celula(form, 1, "QTD") + "|" + celula(form, 1, "VAL.TOTAL"), "0|0,00");
                continue;
            }
            EXPECT_EQ(form.griditens->Rows(), 2) << "nothing added";
            auto* caixa = w<QLineEdit>(c.caixa);
            // A refused amount goes back to zero, 0 for the quantity and 0,00 for the others,
            // while a refused description or NCM is emptied.
            EXPECT_EQ(caixa->text(), c.reposta);
            EXPECT_EQ(QApplication::focusWidget(), caixa);
            EXPECT_EQ(form.TXTPRODCOD->text(), "P2") << "the line stays";
        }
    }));
    roteiro.verifyDone();
}

// The row as the table of columns says, the dialog's inputs and the issuer's
// row over the row for any issuer; "another product?" Yes opens the search.
TEST_F(AdicaoNotaFisc, LinhaAdicionadaPorColuna)
{
    // P1 gets a row for any issuer with CST 40 and 5.999. The expected cells below show CST 00 and
    // 5.102, so the issuer's own row has to win.
    tributacao("P1", "", "40 - Isenta", "5.999");
    // Leaves P2 with just the row for any issuer added next, so the fallback is the only one to be
    // found.
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = 'P2'");
    tributacao("P2", "", "102 - Tributada sem permissão de crédito", "5.405");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        f3(roteiro, form, "P1");
        digita(form.TXTPRODQTD, "3");
        form.txtNotaEntrada->setText("NE 5");
        form.txtSetor->setText("S1");
        form.txtOps->setText("O1");
        form.txtModelo->setText("M1");
        form.txtMaoDeObra->setText("abc");
        // Neither this total nor the abc typed as labour turns up in the expected row: labour that
        // is not a number does not stop the add.
        form.txtTotalMaoDeObra->setText("9,99");
        form.chkNaoCompoe->setChecked(true);
        Dialogo visto;
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado, &visto));
        // Yes opens the search at once. It is cancelled here, so the line ends up empty and not
        // filled with a second product.
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::Yes, Button::No);
        roteiro.expectModal("FrmPesquisaAvancada", escolhe(""));
        clica(form.cmdAdicionar);
        roteiro.verifyDone();
        // The dialog receives the product, the issuer and the item's total as base, 3 x 10,50 =
        // 31,50. The CST is empty because this item was never in the grid before.
        EXPECT_EQ(visto.produto + "|" + visto.empresa + "|" + visto.base + "|" + visto.cst, "P1|1|31,50|");
        // The ICMS cells recomputed after the add: 31,50 reduced by 12,35 % is
        // 27,61, at 18 % 4,97; the four charges empty, so "0,00".
        const QStringList esperado = {
            "1", "P1", "PARAFUSO", "10,50", "3", "31,50", "S", "5.102", "6.102", "01234567",
            "00 - Tributada integralmente", "0,00", "0,00", "", "3 - Valor da operação", "12,35", "18,00", "27,61",
            "4,97", "0,00", "0,00", "", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "NE 5",
            "S1", "O1", "M1", "0,00", "0,00", "", "", "0,00", "0,00", "0,00", "NORMAL", "", "", "", "", "", "", "", "0,00"};
        // Titles, the new item and the empty row that follows the items. The assertion stops here,
        // since the cells of a missing row would say nothing.
        ASSERT_EQ(form.griditens->Rows(), 3);
        QStringList linha;
        for (int c = 0; c < form.griditens->Cols(); ++c)
            linha << form.griditens->TextMatrix(1, c);
        EXPECT_EQ(linha, esperado);
        EXPECT_EQ(linhaItem(form), "|||||") << "the line emptied";
        EXPECT_FALSE(form.chkNaoCompoe->isChecked());
        // The row for any issuer when the issuer has none; No puts the focus on the freight mode.
        adiciona(roteiro, form, "P2");
        // CST 102 and 5.405 come from the row for any issuer, the only one P2 still has.
        EXPECT_EQ(celula(form, 2, "CST") + "|" + celula(form, 2, "CFOP DENTRO"),
                  "102 - Tributada sem permissão de crédito|5.405");
        EXPECT_EQ(QApplication::focusWidget(), form.CMBMODALIDADEFRETE);
        EXPECT_EQ(itens(form), "1:P1 2:P2");
    }));
    roteiro.verifyDone();
}

// No product in the line: the search instead of adding.
TEST_F(AdicaoNotaFisc, SemProdutoAbreAPesquisa)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        form.TXTPRODDESCRICAO->setText("SOBRA");
        // The cancelled search empties the line, the description included, which is why SOBRA is
        // set a second time.
        f3(roteiro, form, "");
        form.TXTPRODDESCRICAO->setText("SOBRA");
        // It is the empty code that sends ADICIONAR to the search; a description alone does not
        // make an item.
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("P3"));
        clica(form.cmdAdicionar);
        EXPECT_EQ(linhaItem(form), "P3|ARRUELA|11112222|1,00||");
        // The product found is only loaded into the line. Adding it takes another click.
        EXPECT_EQ(form.griditens->Rows(), 2);
    }));
    roteiro.verifyDone();
}

// The register question: what differs, Yes writes the three columns, No none;
// a leading zero and case or blanks ask nothing.
TEST_F(AdicaoNotaFisc, DiferencaDoCadastro)
{
    // Stored with blanks around the name, mixed case and a seven-digit NCM, so the line below
    // differs from it in form but not in content.
    produto("Z", "  Chave De Fenda ", "0", "1234567");
    tributacao("Z", "1");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        // Leading zero, case and blanks only.
        f3(roteiro, form, "Z");
        EXPECT_EQ(form.TXTPRODVALUNI->text(), "0,00");
        form.TXTPRODDESCRICAO->setText("CHAVE DE FENDA");
        form.TXTNCMPROD->setText("01234567");
        digita(form.TXTPRODQTD, "1");
        // No register question is queued, so one that appeared here would not match the script.
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        clica(form.cmdAdicionar);
        roteiro.verifyDone();
        EXPECT_EQ(itens(form), "1:Z");

        // lista is the part of the question between the brackets, and gravado is what the register
        // holds after the answer.
        struct Caso {
            const char* nome;
            QString unitario, descricao, ncm;
            QString lista;
            Button resposta;
            QString gravado;
        };
        // The first case answers No and the price stays at 10.500 although the line says 11,00.
        // The last has an apostrophe and double quotes in the description, which have to reach the
        // register unchanged.
        const Caso casos[] = {
            {"so_preco_nao", "11,00", "PARAFUSO", "01234567", "'PREÇO DE VENDA'", Button::No,
             "10.500|PARAFUSO|01234567"},
            {"so_ncm_sim", "10,50", "PARAFUSO", "01234568", "'NCM'", Button::Yes, "10.500|PARAFUSO|01234568"},
            {"tres_sim", "12,25", "Parafuso D'agua \"x\"", "11112222", "'PREÇO DE VENDA','DESCRIÇÃO','NCM'",
             Button::Yes, "12.250|Parafuso D'agua \"x\"|11112222"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // An earlier Yes has changed P1, so the register is put back before each case. Without
            // this the list of differences would depend on the case before.
            cx().executa("UPDATE PRODUTOS SET PROD_PRECOVENDA = 10.5, PROD_NOME = 'PARAFUSO', PROD_NCM = '01234567' "
                         "WHERE PROD_CODIGO = 'P1'");
            f3(roteiro, form, "P1");
            form.TXTPRODVALUNI->setText(c.unitario);
            form.TXTPRODDESCRICAO->setText(c.descricao);
            form.TXTNCMPROD->setText(c.ncm);
            digita(form.TXTPRODQTD, "1");
            roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
            roteiro.expect(Icon::Question, "ALTERAÇÃO DE PRODUTO",
                           "DESEJA SALVAR AS ALTERAÇÕES FEITAS NESSE PRODUTO (" + c.lista + ") ?", c.resposta,
                           Button::Yes);
            roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
            // The items of earlier cases stay in the grid, so the count is compared with the one
            // just before the click.
            const int antes = form.griditens->Rows();
            clica(form.cmdAdicionar);
            roteiro.verifyDone();
            EXPECT_EQ(form.griditens->Rows(), antes + 1) << "added on Yes and on No";
            // The price column reads back with three decimals, so a line price of 12,25 is
            // expected as 12.250.
            EXPECT_EQ(valor("SELECT CONCAT(PROD_PRECOVENDA + 0, '|', PROD_NOME, '|', PROD_NCM) FROM PRODUTOS "
                            "WHERE PROD_CODIGO = 'P1'"),
                      c.gravado);
        }
    }));
    roteiro.verifyDone();
}

// The taxation loop: a product without any row.
TEST_F(AdicaoNotaFisc, ProdutoSemTributacao)
{
    const QString sem = "Produto não tem dados de tributação cadastrados, verifique.";
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = 'P2'");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        // Closing and abandoning the dialog end alike for a product without a taxation row: the
        // message appears and nothing is added. The casts give the list a single type.
        for (int fim : {int(FrmConfereTributacao::Fechado), int(FrmConfereTributacao::Abandonado)}) {
            SCOPED_TRACE(fim);
            f3(roteiro, form, "P2");
            digita(form.TXTPRODQTD, "4");
            roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(fim));
            roteiro.expect(Icon::Critical, "Atenção", sem, Button::Ok);
            clica(form.cmdAdicionar);
            roteiro.verifyDone();
            EXPECT_EQ(form.griditens->Rows(), 2);
            // The line keeps even the total derived from the quantity, 4 x 2,00 = 8,00, so the
            // operator can try again without searching.
            EXPECT_EQ(linhaItem(form), "P2|PORCA|87654321|2,00|4|8,00") << "the line kept";
        }
        // Confirmed without a row: the message and the dialog again, until one exists.
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
        roteiro.expect(Icon::Critical, "Atenção", sem, Button::Ok);
        // The callback inserts the missing row for issuer 1 while the second dialog is open, so
        // the check after it finds one and the loop ends.
        roteiro.expectModal("FRMCONFERETRIBUTACAO",
                            confere(FrmConfereTributacao::Confirmado, nullptr, [] { tributacao("P2", "1"); }));
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        // P2 and its quantity are still in the line from the last pass, so no new search is
        // needed.
        clica(form.cmdAdicionar);
        EXPECT_EQ(itens(form), "1:P2");
    }));
    roteiro.verifyDone();
}

// A product deleted between the search and ADICIONAR: the line emptied, nothing added.
TEST_F(AdicaoNotaFisc, ProdutoExcluidoNoMeioTempo)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        f3(roteiro, form, "P3");
        digita(form.TXTPRODQTD, "1");
        // The line is already filled, so the window learns that the product is gone only when
        // ADICIONAR reads the register again.
        cx().executa("DELETE FROM PRODUTOS WHERE PROD_CODIGO = 'P3'");
        // Closing the dialog brings no message about missing taxation here, unlike with a product
        // that exists but has no row.
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Fechado));
        clica(form.cmdAdicionar);
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(linhaItem(form), "|||||");
    }));
    roteiro.verifyDone();
}

// An item taken out and put back returns to its row; after EXCLUIR the next item takes it.
TEST_F(AdicaoNotaFisc, PosicaoDoItemDeVolta)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        for (const char* p : {"P1", "P2", "P3"})
            adiciona(roteiro, form, p);
        ASSERT_EQ(itens(form), "1:P1 2:P2 3:P3");
        form.griditens->setTextMatrix(2, core::ColunaPorTitulo(form.griditens, "DECLARAÇÃO IMPORTAÇÃO").toInt(),
                                      "<ITEM>1</ITEM>");
        // These values are written straight into the grid and the column is found by its title.
        // They can come back after the item is taken out only if the window carries them along
        // with it.
        form.griditens->setTextMatrix(2, core::ColunaPorTitulo(form.griditens, "II TOTAL").toInt(), "7,00");
        form.griditens->setTextMatrix(2, core::ColunaPorTitulo(form.griditens, "CODIGO ANP").toInt(), "12345678");

        // Takes item 2 out of the grid and into the line, with its row number remembered for the
        // way back.
        retira(form, 2);
        Dialogo visto;
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado, &visto));
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        clica(form.cmdAdicionar);
        roteiro.verifyDone();
        EXPECT_EQ(visto.cst, "00 - Tributada integralmente") << "the dialog starts from the item's taxation";
        EXPECT_EQ(itens(form), "1:P1 2:P2 3:P3");
        EXPECT_EQ(celula(form, 2, "DECLARAÇÃO IMPORTAÇÃO") + "|" + celula(form, 2, "II TOTAL") + "|"
                      + celula(form, 2, "CODIGO ANP"),
                  "<ITEM>1</ITEM>|7,00|12345678");
        // Both have to be reset once the item is back; otherwise the next new product would go to
        // row 2 and not to the end.
        EXPECT_FALSE(form.PASSAPELONUMERO);
        EXPECT_EQ(form.NUMEROITEMALTERADO, 0);
        EXPECT_EQ(form.NFE_TRIBUTOS.NFE_CST, "");
        EXPECT_EQ(form.NFE_di + form.NFE_II_TOT + form.CODIGO_ANP_ITEM, "") << "emptied with the line";

        // The last and the first row are the edges: putting the item back must neither append it
        // after the empty row nor shift the others.
        retira(form, 3);
        poeDeVolta(roteiro, form);
        EXPECT_EQ(itens(form), "1:P1 2:P2 3:P3");

        retira(form, 1);
        poeDeVolta(roteiro, form);
        EXPECT_EQ(itens(form), "1:P1 2:P2 3:P3");

        // Item 2 out, EXCLUIR: it is gone, the rest renumbered; a new product takes row 2.
        retira(form, 2);
        clica(form.cmdExcluirItem);
        EXPECT_EQ(itens(form), "1:P1 2:P3");
        EXPECT_EQ(linhaItem(form), "|||||");
        EXPECT_EQ(form.NFE_TRIBUTOS.NFE_CST, "");
        EXPECT_TRUE(form.PASSAPELONUMERO) << "EXCLUIR keeps the flag";
        adiciona(roteiro, form, "P4");
        // P4 takes the row P2 had, and P3 moves back to number 3.
        EXPECT_EQ(itens(form), "1:P1 2:P4 3:P3");
        // With nothing taken out EXCLUIR only empties the line.
        f3(roteiro, form, "P2");
        // Adding P4 used up the remembered row, so P2 in the line is just a searched product and
        // no item may leave the grid.
        clica(form.cmdExcluirItem);
        EXPECT_EQ(linhaItem(form), "|||||");
        EXPECT_EQ(itens(form), "1:P1 2:P4 3:P3");
    }));
    roteiro.verifyDone();
}

// The highlight on a click and the moves up and down.
TEST_F(AdicaoNotaFisc, DestaqueEMovimentos)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        // No items: nothing moves.
        clica(form.CMDCIMA);
        clica(form.CMDBAIXO);
        // The titles and the empty row; neither button may take the empty row for an item.
        EXPECT_EQ(form.griditens->Rows(), 2);
        for (const char* p : {"P1", "P2", "P3"})
            adiciona(roteiro, form, p);
        const int cols = form.griditens->Cols();
        // Every cell of rows 2 and 3 told apart (IPI, II, labour and declaration cells too).
        for (int c = 1; c < cols; ++c) {
            // Gives each cell a text of its own, such as b5 or c5, so a column forgotten in a move
            // shows up. Column 0 is left out because it holds the item number.
            form.griditens->setTextMatrix(2, c, QString("b%1").arg(c));
            form.griditens->setTextMatrix(3, c, QString("c%1").arg(c));
        }
        const auto linha = [&](int l) {
            QStringList t;
            for (int c = 0; c < cols; ++c)
                t << form.griditens->TextMatrix(l, c);
            return t;
        };
        // Column 0 is dropped because the number belongs to the row and does not travel with the
        // item.
        const QStringList dois = linha(2).mid(1);
        const QStringList tres = linha(3).mid(1);

        clicaNaLinha(form, 2);
        EXPECT_TRUE(destacada(form, 2));
        EXPECT_FALSE(destacada(form, 1));
        EXPECT_FALSE(destacada(form, 3));
        EXPECT_EQ(form.griditens->Col(), 2);
        // Only one item is highlighted at a time, so the click on row 3 has to clear row 2.
        clicaNaLinha(form, 3);
        EXPECT_FALSE(destacada(form, 2));
        EXPECT_TRUE(destacada(form, 3));

        clica(form.CMDBAIXO);   // the last item: nothing
        // Below row 3 there is only the empty row, and the item must not change places with it.
        EXPECT_EQ(linha(3).mid(1), tres);
        EXPECT_EQ(form.griditens->Row(), 3);
        // From here on the item first in row 3 is followed: up to row 2, up to row 1, held there,
        // then down to row 2.
        clica(form.CMDCIMA);
        EXPECT_EQ(linha(2).mid(1), tres);
        EXPECT_EQ(linha(3).mid(1), dois);
        // The contents were swapped but the numbers still read 2 and 3 from top to bottom.
        EXPECT_EQ(form.griditens->TextMatrix(2, 0) + form.griditens->TextMatrix(3, 0), "23");
        // The current row goes along with the item, so a second click on the button moves the same
        // item again.
        EXPECT_EQ(form.griditens->Row(), 2);
        EXPECT_TRUE(destacada(form, 2));
        EXPECT_FALSE(destacada(form, 3));
        clica(form.CMDCIMA);
        EXPECT_EQ(linha(1).mid(1), tres);
        EXPECT_EQ(form.griditens->Row(), 1);
        clica(form.CMDCIMA);   // the first item: nothing
        EXPECT_EQ(linha(1).mid(1), tres);
        EXPECT_EQ(form.griditens->Row(), 1);
        clica(form.CMDBAIXO);
        EXPECT_EQ(linha(2).mid(1), tres);
        // itens writes one number:code pair per item, so three colons mean that no item was lost
        // or doubled.
        EXPECT_EQ(itens(form).count(':'), 3);

        // The empty row: no highlight, no move.
        clicaNaLinha(form, 4, 0);
        for (int l = 1; l <= 3; ++l)
            EXPECT_FALSE(destacada(form, l)) << l;
        // Row 3 is the neighbour of the empty row, so a move made by mistake would show here
        // first.
        const QStringList antes = linha(3);
        clica(form.CMDCIMA);
        clica(form.CMDBAIXO);
        EXPECT_EQ(linha(3), antes);
    }));
    roteiro.verifyDone();
}

} // namespace
