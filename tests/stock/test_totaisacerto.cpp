// The note's totals against its lines in the window opened from the menu:
// the freight, insurance, discount, expenses and IPI button and the bonus
// button with their questions, the running products and note totals, the
// remaining value, the bonus boxes and the expected total.
#include "cenarioitens.h"

#include "stock/frmselecionarateiobonificacao.h"
#include "widgets/twips.h"

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

// Title passed with each message these tests expect; it is one constant so the text has a single
// place to change.
const QString ATENCAO = QStringLiteral("Atenção");
// Expected when both the items' freight and the note's are above zero and differ. The dialog's
// label is compared with it whole, so a change in punctuation or spacing fails the test.
const QString DIFERENCA_FRETE =
    QStringLiteral("Diferença de valores entre o frete nos itens e o totalizador de frete, o que deseja fazer ?");
// The bonus counterpart of the freight text, expected from its own button, cmdverificabonificacao.
const QString DIFERENCA_BONIFICACAO = QStringLiteral(
    "Diferença de valores entre a bonificação nos itens e o totalizador de bonificação, o que deseja fazer ?");

// Adds to the item fixture the steps these tests repeat: lines built, note totals typed, columns
// read and questions scripted. It holds no state of its own; what carries over between steps lives
// in the window and the database.
struct Totais : cenarioitens::Itens {
    // An entry line added by "ADICIONAR", with the item's charges typed and left.
    void adiciona(const QString& codigo, const QString& lote, const QString& quantidade,
                  const QList<std::pair<const char*, QString>>& encargos = {})
    {
        linhaDeEntrada(codigo, lote, quantidade);
        // Each charge box is left before the next is typed, so the window handles the values one
        // at a time, in the order of the list.
        for (const auto& [caixa, valor] : encargos) {
            digita(caixa, valor);
            sai(caixa);
        }
        foca("txtCod");
        // An empty script: adding the line is meant to go through without a question.
        ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
    }
    QStringList coluna(const QString& titulo) const
    {
        QStringList c;
        // Row 0 holds the titles and the last row holds no item, so both are skipped. Three items
        // make Rows() 5, and rows 1 to 3 are read.
        for (int r = 1; r <= grade()->Rows() - 2; ++r)
            c << celula(r, titulo);
        return c;
    }
    // A note total typed and left.
    void nota(const char* caixa, const QString& valor)
    {
        digita(caixa, valor);
        sai(caixa);
    }
    // The grid watcher has summed the lines.
    void somado() { QTRY_COMPARE(frm->LINHAS_SOMADAS, grade()->Rows()); }
    // The three-way question, its text, buttons and size whole, answered with
    // a button (1 to 3) or closed (0).
    static void tresOpcoes(ScriptedInteraction& r, const QString& texto, int botao)
    {
        // This registers a callback that runs later, when the button under test opens the dialog.
        // By then tresOpcoes has returned, so the text and the button number are captured by
        // value; captured by reference they would dangle.
        r.expectModal("FrmPergunta", [texto, botao](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), texto);
            QStringList legendas;
            for (const char* b : {"cmd1", "cmd2", "cmd3"})
                legendas << d->findChild<QPushButton*>(b)->text();
            EXPECT_EQ(legendas, QStringList({"RATEAR", "TOTALIZAR", "CANCELAR"}));
            // The expected size is in twips and is converted for this very dialog, so the check
            // does not hold a fixed number of pixels.
            EXPECT_EQ(d->width(), core::TwipsParaPixels(13000, d));
            EXPECT_EQ(d->height(), core::TwipsParaPixels(3000, d));
            // 0 must return here, before a button is looked up: there is no "cmd0", and findChild
            // would give a null pointer to click.
            if (botao == 0)
                return int(QDialog::Rejected);
            // The number becomes the button's name: 1 is cmd1, RATEAR; 2 is cmd2, TOTALIZAR; 3 is
            // cmd3, CANCELAR. The result is read after the click, once the dialog's own handler
            // has set it.
            d->findChild<QPushButton*>(QString("cmd%1").arg(botao))->click();
            return d->result();
        });
    }
    // Queues one Yes/No question. Calls add up in order, so a test scripts a chain by calling this
    // once for each question it expects.
    static void pergunta(ScriptedInteraction& r, const QString& texto, Button resposta)
    {
        r.expect(Icon::Question, ATENCAO, texto, resposta, Button::No);
    }
};

// ---- The five note totals ---------------------------------------------------------

// Each case: the lines' freight (or discount), the note's, the answers, and
// the share and "Total Geral" columns and note box afterwards.
TEST_F(Totais, CadaDiferencaComSuasPerguntas)
{
    // The question depends on which side is filled. Items at zero and a note total offer to
    // spread; items filled and a note at zero offer to total, then, after No, to zero; both filled
    // but different bring the three-way dialog.
    const QString RATEAR_FRETE =
        QStringLiteral("Os itens não tem valor de frete preenchido, deseja ratear o total do frete para os itens ?");
    const QString TOTALIZAR_FRETE = QStringLiteral("Os itens tem valor de frete preenchido, deseja totalizar o frete ?");
    const QString ZERAR_FRETE = QStringLiteral("Deseja zerar o valor de frete preenchido nos itens ?");
    const QString TOTALIZAR_DESCONTO =
        QStringLiteral("Os itens tem valor de desconto preenchido, deseja totalizar o desconto ?");
    const QString ZERAR_DESCONTO = QStringLiteral("Deseja zerar o valor de desconto preenchido nos itens ?");
    // One row of the table: what is typed, the answers given, and what grid and note box must show
    // after one press of cmdRatear.
    struct Caso {
        const char* nome;
        const char* caixaItem;   // txtFreteProd or txtDescontoProd, one value per line
        // Read by line index when caixaItem is set, so it then needs three values; with a null
        // caixaItem it may stay empty.
        QStringList itens;
        const char* caixaNota;
        QString valorNota;
        // Fills the script just before the press, in the order the questions come up. The lambdas
        // refer to the question texts above, which outlive the table.
        std::function<void(ScriptedInteraction&)> respostas;
        const char* colunaParte;
        // One value per line, in grid order: the column named by colunaParte, then "Total Geral".
        QStringList partes, totais;
        QString notaDepois;
    };
    // The lines are worth 10,00, 20,00 and 30,00 with quantities 1, 2 and 3. Freight of 30,00 over
    // 6 units is 5,00 a unit, so the shares are 5,00, 10,00 and 15,00 and the totals 15,00, 30,00
    // and 45,00. Totalling goes the other way: 10,00 + 5,00 replaces the note's value with 15,00.
    const Caso casos[] = {
        {"note freight spread by quantity", nullptr, {}, "txtFrete", "30,00",
         [&](ScriptedInteraction& r) { pergunta(r, RATEAR_FRETE, Button::Yes); }, "Valor Frete",
         {"5,00", "10,00", "15,00"}, {"15,00", "30,00", "45,00"}, "30,00"},
        {"note freight not spread", nullptr, {}, "txtFrete", "30,00",
         [&](ScriptedInteraction& r) { pergunta(r, RATEAR_FRETE, Button::No); }, "Valor Frete",
         {"0,00", "0,00", "0,00"}, {"10,00", "20,00", "30,00"}, "30,00"},
        {"items' freight totalled", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "0,00",
         [&](ScriptedInteraction& r) { pergunta(r, TOTALIZAR_FRETE, Button::Yes); }, "Valor Frete",
         {"10,00", "5,00", "0,00"}, {"20,00", "25,00", "30,00"}, "15,00"},
        {"items' freight zeroed", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "0,00",
         [&](ScriptedInteraction& r) {
             // No to totalling does not end the check; it leads to the offer to zero the items, so
             // two answers are scripted.
             pergunta(r, TOTALIZAR_FRETE, Button::No);
             pergunta(r, ZERAR_FRETE, Button::Yes);
         },
         "Valor Frete", {"0,00", "0,00", "0,00"}, {"10,00", "20,00", "30,00"}, "0,00"},
        {"items' freight kept", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "0,00",
         [&](ScriptedInteraction& r) {
             // Two refusals leave both sides as typed: the items keep 15,00 between them and the
             // note stays at 0,00.
             pergunta(r, TOTALIZAR_FRETE, Button::No);
             pergunta(r, ZERAR_FRETE, Button::No);
         },
         "Valor Frete", {"10,00", "5,00", "0,00"}, {"20,00", "25,00", "30,00"}, "0,00"},
        {"items' discount zeroed: added back", "txtDescontoProd", {"2,00", "4,00", "0,00"}, "txtDesconto", "0,00",
         [&](ScriptedInteraction& r) {
             // A discount lowers the line's total, so zeroing it must raise the total again: the
             // first line goes from 8,00 back to 10,00, the second from 16,00 to 20,00.
             pergunta(r, TOTALIZAR_DESCONTO, Button::No);
             pergunta(r, ZERAR_DESCONTO, Button::Yes);
         },
         "Valor Desconto", {"0,00", "0,00", "0,00"}, {"10,00", "20,00", "30,00"}, "0,00"},
        {"three-way: spread", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "30,00",
         [&](ScriptedInteraction& r) { tresOpcoes(r, DIFERENCA_FRETE, 1); }, "Valor Frete",
         {"5,00", "10,00", "15,00"}, {"15,00", "30,00", "45,00"}, "30,00"},
        {"three-way: totalled", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "30,00",
         [&](ScriptedInteraction& r) { tresOpcoes(r, DIFERENCA_FRETE, 2); }, "Valor Frete",
         {"10,00", "5,00", "0,00"}, {"20,00", "25,00", "30,00"}, "15,00"},
        {"three-way: cancelled", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "30,00",
         [&](ScriptedInteraction& r) { tresOpcoes(r, DIFERENCA_FRETE, 3); }, "Valor Frete",
         {"10,00", "5,00", "0,00"}, {"20,00", "25,00", "30,00"}, "30,00"},
        {"three-way: closed", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete", "30,00",
         [&](ScriptedInteraction& r) { tresOpcoes(r, DIFERENCA_FRETE, 0); }, "Valor Frete",
         {"10,00", "5,00", "0,00"}, {"20,00", "25,00", "30,00"}, "30,00"},
        {"items' freight above the note's: three-way", "txtFreteProd", {"10,00", "5,00", "0,00"}, "txtFrete",
         "12,00", [&](ScriptedInteraction& r) { tresOpcoes(r, DIFERENCA_FRETE, 2); }, "Valor Frete",
         {"10,00", "5,00", "0,00"}, {"20,00", "25,00", "30,00"}, "15,00"},
    };
    // Each case opens the window anew, so its three lines and its note total do not reach the next
    // case.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naTela([&] {
            const char* codigos[] = {"P1", "P2", "P3"};
            const char* lotes[] = {"10", "20", "30"};
            const char* quantidades[] = {"1", "2", "3"};
            for (int i = 0; i < 3; ++i) {
                QList<std::pair<const char*, QString>> encargos;
                // Without an item box the list stays empty and the line is added with no charge
                // typed.
                if (c.caixaItem)
                    encargos.append({c.caixaItem, c.itens[i]});
                adiciona(codigos[i], lotes[i], quantidades[i], encargos);
            }
            // A failed ASSERT returns from the lambda alone, so the remaining cases still run.
            ASSERT_EQ(itens(), 3);
            // The sums are made by a watcher and not by the click that adds a line. Waiting here
            // keeps the note total from being typed over sums that are still behind.
            somado();
            nota(c.caixaNota, c.valorNota);
            {
                ScriptedInteraction roteiro;
                c.respostas(roteiro);
                clicaCom("cmdRatear", roteiro);
            }
            EXPECT_EQ(coluna(c.colunaParte), c.partes);
            EXPECT_EQ(coluna("Total Geral"), c.totais);
            EXPECT_EQ(texto(c.caixaNota), c.notaDepois);
        });
    }
}

// After spreading or totalling, a second press finds the totals equal and asks
// nothing; "R$ Nota" follows the note box.
TEST_F(Totais, DepoisDaAcaoASegundaVerificacaoNadaPergunta)
{
    naTela([&] {
        adiciona("P1", "100", "1", {{"txtFreteProd", "10"}});
        adiciona("P2", "50", "1", {{"txtFreteProd", "5"}});
        somado();
        // The products total leaves the items' freight out: 100,00 + 50,00. The note total matches
        // it because the note's freight box has not been filled yet.
        EXPECT_EQ(texto("lblTotal"), "150,00");
        EXPECT_EQ(texto("lblTotNota"), "150,00");
        {
            ScriptedInteraction r;
            pergunta(r, "Os itens tem valor de frete preenchido, deseja totalizar o frete ?", Button::Yes);
            clicaCom("cmdRatear", r);
        }
        EXPECT_EQ(texto("txtFrete"), "15,00");
        EXPECT_EQ(texto("lblTotNota"), "165,00") << "recomputed with the freight totalled";
        // Scripts nothing; shown() then tells whether any message came up. The same empty script
        // serves the later press after the IPI is spread.
        ScriptedInteraction nada;
        clicaCom("cmdRatear", nada);
        EXPECT_TRUE(nada.shown().isEmpty());

        // Leaving the box is enough to refresh the note total, with no press of the button: 165,00
        // + 9,00 is 174,00.
        nota("txtIpi", "9,00");
        EXPECT_EQ(texto("lblTotNota"), "174,00");
        {
            ScriptedInteraction r;
            pergunta(r, "Os itens não tem valor de IPI preenchido, deseja ratear o total do IPI para os itens ?",
                     Button::Yes);
            clicaCom("cmdRatear", r);
        }
        // The split goes by quantity: 9,00 over two lines of one unit is 4,50 each. A split by
        // value, 100,00 against 50,00, would give 6,00 and 3,00.
        EXPECT_EQ(coluna("Valor IPI"), QStringList({"4,50", "4,50"}));
        // Product, freight and IPI together: 100,00 + 10,00 + 4,50 and 50,00 + 5,00 + 4,50.
        EXPECT_EQ(coluna("Total Geral"), QStringList({"114,50", "59,50"}));
        clicaCom("cmdRatear", nada);
        EXPECT_TRUE(nada.shown().isEmpty());
    });
}

// The button runs the five checks in their order, each whatever the one
// before gave: freight, insurance, discount, expenses, IPI.
TEST_F(Totais, OsCincoNaOrdemCadaUmQualquerQueSejaOAnterior)
{
    naTela([&] {
        // The line has no charges of its own, so each of the five note totals typed below differs
        // from the items and must bring its question.
        adiciona("P1", "10", "1");
        somado();
        nota("txtFrete", "3,00");
        nota("txtSeguro", "2,00");
        nota("txtDesconto", "1,00");
        nota("txtDespesas", "4,00");
        nota("txtIpi", "5,00");
        ScriptedInteraction r;
        // The array's order is the order checked. %1 stands twice in the text, and one arg() call
        // replaces both.
        for (const char* palavra : {"frete", "seguro", "desconto", "despesas", "IPI"})
            pergunta(r,
                     QString("Os itens não tem valor de %1 preenchido, deseja ratear o total do %1 para os itens ?")
                         .arg(palavra),
                     Button::No);
        // A single press must use up all five answers; a No to one check does not stop those after
        // it.
        clicaCom("cmdRatear", r);
        EXPECT_EQ(celula(1, "Total Geral"), "10,00") << "nothing spread";
    });
}

// Totals equal to the cent ask nothing, also a note freight of 10,00 against
// a thousand lines of 0,01; totals of letters count as 0,00.
TEST_F(Totais, IguaisNadaPerguntam)
{
    naTela([&] {
        // The lines go straight into the grid, with their totals given. In binary floating point,
        // 0,01 added a thousand times falls just short of 10,00, so a plain comparison would see a
        // difference and ask.
        for (int i = 0; i < 1000; ++i)
            frm->AdicionaLinhaAcerto({{"Cod.", "P1"}, {"", "+"}, {"Qtde", "1"}, {"Valor Frete", "0,01"},
                                      {"Lote $", "0,01"}, {"Total Geral", "0,02"}});
        somado();
        nota("txtFrete", "10,00");
        ScriptedInteraction nada;
        clicaCom("cmdRatear", nada);
        EXPECT_TRUE(nada.shown().isEmpty());
        EXPECT_EQ(texto("lblTotNota"), "20,00") << "products 10,00 and freight 10,00";
    });
    naTela([&] {
        adiciona("P1", "10", "1");
        // Pasted over the key rule.
        for (const char* caixa : {"txtFrete", "txtSeguro", "txtDesconto", "txtDespesas", "txtIpi"})
            w(caixa)->setText("abc");
        // The item has no charges and letters count as zero, so both sides are equal and no
        // question is due.
        ScriptedInteraction nada;
        clicaCom("cmdRatear", nada);
        EXPECT_TRUE(nada.shown().isEmpty());
        // The press also rewrites the boxes: the letters are replaced by a formatted zero.
        for (const char* caixa : {"txtFrete", "txtSeguro", "txtDesconto", "txtDespesas", "txtIpi"})
            EXPECT_EQ(texto(caixa), "0,00") << caixa;
    });
}

// ---- The bonus ----------------------------------------------------------------

TEST_F(Totais, BonificacaoComSuasPerguntas)
{
    // An empty grid: the button does nothing.
    naTela([&] {
        // With no lines there is nothing to compare or spread, even though the note has a bonus.
        nota("TXTTOTBONIFIC", "5,00");
        ScriptedInteraction nada;
        clicaCom("cmdverificabonificacao", nada);
        EXPECT_TRUE(nada.shown().isEmpty());
    });
    // The items' bonus totalled counts "+" lines only; the comparison counts all.
    naTela([&] {
        adiciona("P1", "100", "10", {{"txtValBonificacao", "2"}});
        // A line restored from an older copy may carry a bonus on an exit.
        frm->AdicionaLinhaAcerto({{"Cod.", "P3"}, {"", "-"}, {"Qtde", "1"}, {"Bonific. $", "3,00"}});
        nota("TXTTOTBONIFIC", "0");
        {
            ScriptedInteraction r;
            pergunta(r, "Os itens tem valor de bonificação preenchido, deseja totalizar a bonificação ?",
                     Button::Yes);
            clicaCom("cmdverificabonificacao", r);
        }
        // 2,00 and not 5,00: the 3,00 on the "-" line is left out of the total.
        EXPECT_EQ(texto("TXTTOTBONIFIC"), "2,00");
        ScriptedInteraction r;
        // The comparison now sets 2,00 + 3,00 from all lines against the note's 2,00, so totalling
        // did not make the two sides equal. CANCELAR leaves the box as it was.
        tresOpcoes(r, DIFERENCA_BONIFICACAO, 3);
        clicaCom("cmdverificabonificacao", r);
        EXPECT_EQ(texto("TXTTOTBONIFIC"), "2,00");
    });
    // A note bonus with none in the items: spread through the dialog, then the copy.
    naTela([&] {
        // The quantities, 10 and 30, are not in proportion to the values, 100,00 and 60,00, so the
        // shares below show which of the two the spread follows.
        adiciona("P1", "100", "10");
        adiciona("P2", "60", "30");
        nota("TXTTOTBONIFIC", "20,00");
        {
            ScriptedInteraction r;
            pergunta(r, "Os itens não tem valor de bonificação preenchido, deseja ratear o total da bonificação "
                        "para os itens ?",
                     Button::No);
            clicaCom("cmdverificabonificacao", r);
        }
        EXPECT_EQ(coluna("Bonific. $"), QStringList({"0,00", "0,00"}));
        // Empties this terminal's copy of the grid, so that the two rows counted further down must
        // have been written by the spread itself.
        banco().executa("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {TERMINAL});
        ScriptedInteraction r;
        pergunta(r, "Os itens não tem valor de bonificação preenchido, deseja ratear o total da bonificação "
                    "para os itens ?",
                 Button::Yes);
        // Scripted after the question, since the dialog opens once Yes is given.
        noSeletor<stock::FrmSelecionaRateioBonificacao>(r, "frmSelecionaRateioBonificacao",
                                                        [](stock::FrmSelecionaRateioBonificacao& f) {
                                                            // The dialog receives the amount from the note's
                                                            // bonus box; F1 in its grid then applies the spread.
                                                            EXPECT_EQ(f.valor_ratear.formata(2), "20,00");
                                                            QTest::keyClick(f.GRID, Qt::Key_F1);
                                                        });
        clicaCom("cmdverificabonificacao", r);
        // 20,00 over 40 units is 0,50 a unit: 5,00 for 10 units and 15,00 for 30.
        EXPECT_EQ(coluna("Bonific. $"), QStringList({"5,00", "15,00"}));
        // The bonus comes off the line's value before the division: (100,00 - 5,00) / 10 is 9,50
        // and (60,00 - 15,00) / 30 is 1,50.
        EXPECT_EQ(coluna("Custo $"), QStringList({"9,50", "1,50"}));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {TERMINAL}), 2);
        // The three-way question spreading again through the dialog.
        nota("TXTTOTBONIFIC", "40,00");
        ScriptedInteraction outra;
        // The items now hold 20,00 against the note's 40,00, both above zero, hence the three-way
        // question. For the bonus, RATEAR opens the dialog again.
        tresOpcoes(outra, DIFERENCA_BONIFICACAO, 1);
        noSeletor<stock::FrmSelecionaRateioBonificacao>(outra, "frmSelecionaRateioBonificacao",
                                                        [](stock::FrmSelecionaRateioBonificacao& f) {
                                                            // The whole note bonus is spread, not the 20,00
                                                            // still lacking.
                                                            EXPECT_EQ(f.valor_ratear.formata(2), "40,00");
                                                            QTest::keyClick(f.GRID, Qt::Key_F1);
                                                        });
        clicaCom("cmdverificabonificacao", outra);
        // The new shares replace the old ones: 1,00 a unit gives 10,00 and 30,00, where adding to
        // them would give 15,00 and 45,00.
        EXPECT_EQ(coluna("Bonific. $"), QStringList({"10,00", "30,00"}));
    });
}

// The item's bonus leaves the batch value before the unit cost; the note's
// bonus box refuses what is no number.
TEST_F(Totais, CaixasDaBonificacao)
{
    naTela([&] {
        // The line is filled but not added; the checks read the entry boxes, not the grid.
        linhaDeEntrada("P1", "100", "10");
        EXPECT_EQ(texto("txtCusto"), "10,0000");
        digita("txtValBonificacao", "20");
        sai("txtValBonificacao");
        EXPECT_EQ(texto("txtValBonificacao"), "20,00");
        // (100,00 - 20,00) / 10 units, against 100,00 / 10 before the bonus.
        EXPECT_EQ(texto("txtCusto"), "8,0000");
        // An emptied box counts as zero, not as an error: Enter writes 0,00 and moves on.
        digita("txtValBonificacao", "");
        enter("txtValBonificacao");
        EXPECT_EQ(texto("txtValBonificacao"), "0,00");
        EXPECT_NE(focado(), w("txtValBonificacao"));

        // setText puts in a text with two commas, which is no number. The box is then focused so
        // that leaving it runs its check.
        w("TXTTOTBONIFIC")->setText("1,2,3");
        foca("TXTTOTBONIFIC");
        ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Valor digitado inválido!", Button::Ok);
        sai("TXTTOTBONIFIC");
        r.verifyDone();
        // After the message the box is reset to zero and takes the focus back, so the user can
        // type again at once.
        EXPECT_EQ(texto("TXTTOTBONIFIC"), "0,00");
        EXPECT_EQ(focado(), w("TXTTOTBONIFIC"));
    });
}

// ---- Running sums -----------------------------------------------------------------

// The watcher sums again when the row count changes (a line taken back
// removes its row); "Vlr Restante" follows each change of "R$ Nota".
TEST_F(Totais, SomasCorrentesERestante)
{
    naTela([&] {
        // Kept as found, since the check below is that the label does not change, whatever it
        // showed.
        const QString restanteAntes = texto("lblVlRestante");
        nota("txtTotalPredef", "200,00");
        EXPECT_EQ(texto("lblVlRestante"), restanteAntes) << "typing the expected total alone refreshes nothing";
        adiciona("P1", "10", "1");
        adiciona("P2", "20", "1");
        // The watcher sums in its own time, so this check retries; the labels after it are read
        // directly once the products total has arrived.
        QTRY_COMPARE(texto("lblTotal"), QString("30,00"));
        EXPECT_EQ(texto("lblTotNota"), "30,00");
        // Expected total less the note total: 200,00 - 30,00.
        EXPECT_EQ(texto("lblVlRestante"), "170,00");
        nota("txtFrete", "5,00");
        EXPECT_EQ(texto("lblTotNota"), "35,00");
        EXPECT_EQ(texto("lblVlRestante"), "165,00");
        // A discount lowers the note total to 33,50, so the remaining value rises by the same
        // 1,50.
        nota("txtDesconto", "1,50");
        EXPECT_EQ(texto("lblVlRestante"), "166,50");

        grade()->setFocus();
        // Row 0 holds the titles, so row 2 is the second item, P2. Enter on it takes the line
        // back.
        grade()->setRow(2);
        QTest::keyClick(grade(), Qt::Key_Return);
        ASSERT_EQ(itens(), 1);
        QTRY_COMPARE(texto("lblTotal"), QString("10,00"));
        // The note's charges stay when a line goes: 10,00 + 5,00 - 1,50 is 13,50, which leaves
        // 186,50 of the 200,00.
        EXPECT_EQ(texto("lblTotNota"), "13,50");
        EXPECT_EQ(texto("lblVlRestante"), "186,50");
        // A cell edited inside a row changes no row count: no new sum.
        frm->PoeCelula(1, "Lote $", "99,00");
        // Nothing is expected to happen, so there is no condition to wait for; a fixed pause gives
        // the watcher time to run before the total is read again.
        QTest::qWait(300);
        EXPECT_EQ(texto("lblTotal"), "10,00");
    });
}

// Enter in the expected total goes to the supplier while it is enabled, else
// to the quantity; "Item Bonificação" stays clear while "Somente Compra" is ticked.
TEST_F(Totais, TotalPredefinidoEFiltroDeBonificacao)
{
    naTela([&] {
        // No entry option is marked yet, so the supplier box is disabled and Enter goes to the
        // quantity. Marking optSoma below enables it, and the same key then leads to the supplier.
        foca("txtTotalPredef");
        enter("txtTotalPredef");
        EXPECT_EQ(focado(), w("txtQtd"));
        marca("optSoma");
        foca("txtTotalPredef");
        enter("txtTotalPredef");
        EXPECT_EQ(focado(), w("txtForn"));

        frm->SSTab1->setCurrentIndex(1);
        auto* item = w<QCheckBox>("chkitbonif");
        // Ticked and cleared once first, to show that the box works freely until "Somente Compra"
        // is ticked.
        item->click();
        EXPECT_TRUE(item->isChecked());
        item->click();
        w<QCheckBox>("chkCompra")->click();
        // This click would tick the box; the window must leave it clear.
        item->click();
        EXPECT_FALSE(item->isChecked());
    });
}

} // namespace
