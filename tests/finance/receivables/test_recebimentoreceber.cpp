// Receiving, reversal, deletion, the observation and document type, the
// customer hint and the receipt of the receivables window opened from the
// menu, pressing its buttons, read back from the server.
#include "janelareceber.h"

#include "core/conversoes.h"
#include "core/gravacao.h"
#include "support/documentosgerados.h"
#include "widgets/datas.h"

namespace {

using testsupport::duploClique;

// The expected logs are built as LOG + PAGAMENTO, so a row stored by guarda without a .log must
// already hold exactly this text.
const QString LOG = "CAD. PARC.     1   7 02/01/20 10:00:00";
// The entry one receipt appends to COR_LOG. The 7 matches the operator code the fixture puts in
// the session, and the fixed day and time mean the tests depend on a clock held at 15/03/2020
// 10:20:30.
const QString PAGAMENTO = "| PAGAMENTO 7 15/03/20 10:20:30";

// Gives the first column as text, so queries over several rows flatten them with GROUP_CONCAT and
// an explicit ORDER BY to get one comparable string.
QString valor(const QString& sql, const QVariantList& v = {}) { return cx().consulta(sql, v).texto(0); }

// Status, discount, interest, value, account, payment day and log of one row.
QString recebida(int id)
{
    // The column order here is the order of the expected strings, as in "S|10|0|100|3|2020-03-15|"
    // followed by the log. The day is cast to text so that the zero date left by a reversal can be
    // compared as "0000-00-00".
    const core::Registros r = cx().consulta(
        "SELECT COR_STATUS, COR_DESCONTO, COR_ACRESC, COR_VARPAC, COR_FORMA_PAG, CAST(COR_PAG AS CHAR), COR_LOG "
        "FROM CONTAS_RECEBER "
        "WHERE COR_ID = ?",
        {id});
    QStringList l;
    for (int c = 0; c < r.colunas(); ++c)
        l << r.texto(c);
    // The log contains bars of its own, because PAGAMENTO starts with one. Compare the joined
    // string whole; splitting it on the bar would give more parts than columns.
    return l.join('|');
}

// Stores an open slip. The tests pass the installment's COR_ID as pedido, which is what ties a
// slip to its receivable.
void boleto(const char* tabela, int pedido)
{
    // A table name cannot be a bound parameter, so it is concatenated and has to come from a
    // literal in the tests; the id is bound.
    cx().executa(QString("INSERT INTO ") + tabela + " (id_pedido, pago) VALUES (?, 'N')", {pedido});
}

QString pagoDoBoleto(const char* tabela, int pedido)
{
    return valor(QString("SELECT pago FROM ") + tabela + " WHERE id_pedido = ?", {pedido});
}

// A test stores its rows first, drives the window inside the naTela lambda, and then reads the
// server again. The helpers below are the steps of that middle part: load an installment, fill the
// boxes, answer the dialogs, find the row in the paid list.
struct Recebimento : ContasReceber {
    Recebimento()
    {
        // Both slip tables are emptied for each test, since ids such as 10 and 11 recur and an old
        // slip would change what pagoDoBoleto reads.
        cx().executa("DELETE FROM BOLETO");
        cx().executa("DELETE FROM BOLETO2");
        // By name firm 1 sorts after firm 2, so a position in an alphabetical list is not the firm
        // number. Tests pick a firm with findText on the full "number - name" text.
        firma(1, "ZETA COMERCIO");
        firma(2, "ALFA SERVICOS");
        cliente(7, "ANA");
        // The customer hint test expects this company name and phone word for word.
        cx().executa("UPDATE CLIENTES SET CLIRAZ = 'ANA LTDA', CLITEL = '1133334444' WHERE CLICOD = 7");
        // Account 3 is the value the received rows show in COR_FORMA_PAG. It is the account
        // escolheConta gets by taking index 0.
        conta(3, "BANCO", "DINHEIRO", "1", "2");
        core::sessao().COD_OPERADOR = "7";
        concede();
    }
    QLineEdit* caixa(const char* nome) { return w<QLineEdit>(nome); }
    core::Grade* pagas() { return w<core::Grade>("GrdPagas"); }
    // Enter in the code box of the receiving tab.
    void chama(const QString& codigo)
    {
        // Tab numbers used by the tests: 4 is receiving, 3 holds deletion and the document type, 1
        // the open list, and 0 is where a successful receipt ends.
        abas()->setCurrentIndex(4);
        caixa("TXTCODIGO")->setText(codigo);
        caixa("TXTCODIGO")->setFocus();
        // Setting the text does not load the installment; the Return key does. Tests that change
        // TXTCODIGO afterwards without this key keep the other boxes as loaded.
        QTest::keyClick(caixa("TXTCODIGO"), Qt::Key_Return);
    }
    // The first account of the list ("Selecione" is the box's text before a choice).
    void escolheConta()
    {
        auto* c = w<QComboBox>("cmbTipo");
        c->setCurrentIndex(0);
    }
    // Types a value the way a user would, including leaving the box, after which the window
    // recalculates the subtotal. It would not work for TxtDocPag itself, because focus would then
    // not move.
    void poe(const char* nome, const QString& texto)
    {
        caixa(nome)->setFocus();
        caixa(nome)->setText(texto);
        caixa("TxtDocPag")->setFocus();   // leaving the box
    }
    // The question of "Receber", answered Yes.
    void perguntaReceber(testsupport::ScriptedInteraction& roteiro)
    {
        // The fourth argument is the answer given to the dialog. Add expectations in the order the
        // window shows its dialogs.
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente receber esse documento?",
                       Button::Yes, Button::Yes);
    }
    // Receives installment id for the value shown, with discount and interest.
    void recebeComo(int id, const QString& desconto = "0", const QString& juros = "0")
    {
        // Runs one complete receipt. Loading comes first, as it fills the boxes that the discount
        // and interest then overwrite.
        chama(QString::number(id));
        poe("MskDesconto", desconto);
        poe("MskJuros", juros);
        escolheConta();
        testsupport::ScriptedInteraction roteiro;
        // The answer must be queued before the click, because the question appears while the click
        // is still being handled.
        perguntaReceber(roteiro);
        clica("btnpagamento");
        roteiro.verifyDone();
    }
    // The double click on the received row of installment id, on its value column.
    int linhaPaga(int id)
    {
        // Looks for the id in column 0. Row 0 and the last row of the grid are not installments,
        // so a grid with Rows() of 4 is searched in rows 1 and 2.
        for (int l = 1; l <= pagas()->Rows() - 2; ++l)
            if (pagas()->TextMatrix(l, 0) == QString::number(id))
                return l;
        // Tests use -1 to prove that a reversed installment has left the list.
        return -1;
    }
    void estorna(int id, bool recibo = false)
    {
        testsupport::ScriptedInteraction roteiro;
        // One double click on the value column asks two questions in this order: the receipt, then
        // the reversal. Refusing the receipt does not cancel the reversal.
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja emitir o recibo?",
                       recibo ? Button::Yes : Button::No, Button::Yes);
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja extornar conta recebida?", Button::Yes,
                       Button::Yes);
        const int l = linhaPaga(id);
        // A failed ASSERT leaves only this helper, and the calling test carries on. Its later
        // checks may then fail too, so read the first failure.
        ASSERT_GT(l, 0);
        // Column 5 is the value column. The description column of the same grid opens the
        // observation editor instead, so the column decides what the double click does.
        duploClique(*pagas(), l, 5);
        roteiro.verifyDone();
    }
};

// ---- Receiving and reversal -------------------------------------------------------

TEST_F(Recebimento, DescontoGuardadoLiquidoMostradoEUmaEntradaNoHistorico)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10", .documento = "500/1", .obs = "OBS VELHA"});
    EXPECT_TRUE(naTela([&] {
        chama("10");
        EXPECT_EQ(abas()->currentIndex(), 4);
        EXPECT_EQ(caixa("TxtDocPag")->text(), "500/1");
        EXPECT_EQ(caixa("TxtDescriPago")->text(), "MENSALIDADE");
        EXPECT_EQ(caixa("MskValorPago")->text(), "100,00");
        // The payment day is proposed on loading and is not typed here, so it is also the day
        // expected in COR_PAG.
        EXPECT_EQ(w<core::MascaraEdit>("MskPago")->Text(), "15/03/2020");
        EXPECT_EQ(w<QPlainTextEdit>("TxtObsPag")->toPlainText(), "OBS VELHA");
        poe("MskDesconto", "10");
        // 100,00 less 10 gives 90,00 in the label only. The row keeps COR_VARPAC at 100 and
        // COR_DESCONTO at 10 as separate amounts.
        EXPECT_EQ(w<QLabel>("lblsubtotal")->text(), "90,00");
        escolheConta();
        w<QPlainTextEdit>("TxtObsPag")->setPlainText("LINHA 1\r\nLINHA 2");
        testsupport::ScriptedInteraction roteiro;
        perguntaReceber(roteiro);
        clica("btnpagamento");
        roteiro.verifyDone();
        // Success goes back to the first tab and clears the form, while a refused or failed
        // receipt leaves both as they were.
        EXPECT_EQ(abas()->currentIndex(), 0);
        EXPECT_EQ(caixa("TXTCODIGO")->text(), "");
        EXPECT_EQ(w<QLabel>("lblsubtotal")->text(), "0,00");
        EXPECT_EQ(linhaPaga(10), 1) << "the month reloaded";
    }));
    EXPECT_EQ(recebida(10), "S|10|0|100|3|2020-03-15|" + LOG + PAGAMENTO);
    // The line break typed in the box is stored as three spaces, so the observation stays on one
    // line.
    EXPECT_EQ(valor("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 10"), "LINHA 1   LINHA 2");
}

TEST_F(Recebimento, SegundoRecebimentoRecusadoEAceitoDepoisDoEstorno)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10"});
    EXPECT_TRUE(naTela([&] {
        recebeComo(10);
        // A received installment can still be loaded and the question is still asked. The refusal
        // comes after the Yes.
        chama("10");
        escolheConta();
        {
            testsupport::ScriptedInteraction roteiro;
            perguntaReceber(roteiro);
            roteiro.expect(Icon::Warning, ATENCAO, "Essa parcela já foi recebida ou excluída.", Button::Ok);
            clica("btnpagamento");
            roteiro.verifyDone();
        }
        // A single payment entry shows that the refused attempt wrote nothing, not even to the
        // log.
        EXPECT_EQ(recebida(10), "S|0|0|100|3|2020-03-15|" + LOG + PAGAMENTO);
        estorna(10);
        // The reversal sets the status back to N and the day to zero, but leaves account 3 and the
        // log in place.
        EXPECT_EQ(recebida(10), "N|0|0|100|3|0000-00-00|" + LOG + PAGAMENTO) << "the log keeps the payment";
        EXPECT_EQ(linhaPaga(10), -1);
        recebeComo(10, "0", "1,5");
    }));
    // The second receipt adds its entry after the first, so the log ends with PAGAMENTO twice.
    EXPECT_EQ(recebida(10), "S|0|1,5|100|3|2020-03-15|" + LOG + PAGAMENTO + PAGAMENTO);
}

TEST_F(Recebimento, ValorZeroSoComJuros)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10", .varpac = 0});
    EXPECT_TRUE(naTela([&] {
        chama("10");
        escolheConta();
        {
            testsupport::ScriptedInteraction roteiro;
            perguntaReceber(roteiro);
            // A value of 0 with no interest is refused, and the focus goes to the value box.
            roteiro.expect(Icon::Critical, platform::programTitle(), "Favor digitar o valor recebido", Button::Ok);
            clica("btnpagamento");
            roteiro.verifyDone();
            EXPECT_EQ(foco(), caixa("MskValorPago"));
        }
        EXPECT_EQ(valor("SELECT COR_STATUS FROM CONTAS_RECEBER"), "N");
        // The refused form is still filled, so the interest alone is added without loading again.
        // The total becomes 0 + 5, which is accepted, and the row keeps value 0 and interest 5.
        poe("MskJuros", "5");
        testsupport::ScriptedInteraction roteiro;
        perguntaReceber(roteiro);
        clica("btnpagamento");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(recebida(10), "S|0|5|0|3|2020-03-15|" + LOG + PAGAMENTO);
}

// ---- Slips ------------------------------------------------------------------------

TEST_F(Recebimento, BoletoDaFirmaDaParcelaMarcadoEReabertoNoEstorno)
{
    // The emi of the installment picks the slip table: emi 1 uses BOLETO2 and emi 2 uses BOLETO.
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10", .emi = "1"});
    guarda({.id = 11, .nparcela = 1, .venc = "2020-03-10", .emi = "2", .loja = "2"});
    guarda({.id = 12, .nparcela = 1, .venc = "2020-03-10", .emi = "1"});
    // Installments 10 and 11 get an open slip in both tables, so marking the wrong table shows up
    // as well as failing to mark the right one.
    for (const char* t : {"BOLETO", "BOLETO2"}) {
        boleto(t, 10);
        boleto(t, 11);
    }
    EXPECT_TRUE(naTela([&] {
        // Firm 2 in the box: the firm-1 installment still marks BOLETO2.
        auto* firmas = w<QComboBox>("CMBEMPRESAS3");
        firmas->setCurrentIndex(firmas->findText("2 - ALFA SERVICOS"));
        recebeComo(10);
        EXPECT_EQ(pagoDoBoleto("BOLETO2", 10), "S");
        EXPECT_EQ(pagoDoBoleto("BOLETO", 10), "N");
        recebeComo(11);
        EXPECT_EQ(pagoDoBoleto("BOLETO", 11), "S");
        EXPECT_EQ(pagoDoBoleto("BOLETO2", 11), "N");
        recebeComo(12);   // no slip: no error
        EXPECT_EQ(valor("SELECT COR_STATUS FROM CONTAS_RECEBER WHERE COR_ID = 12"), "S");
        // The reversal looks its row up in the paid list, so firm 1 is chosen again first.
        // QComboBox emits activated only for a user's choice, which is why the signal is raised by
        // hand after setCurrentIndex.
        firmas->setCurrentIndex(firmas->findText("1 - ZETA COMERCIO"));
        emit firmas->activated(firmas->currentIndex());
        estorna(10);
        // The reversal reopens the slip that the receipt had marked in the same table.
        EXPECT_EQ(pagoDoBoleto("BOLETO2", 10), "N");
    }));
}

TEST_F(Recebimento, FalhaNaParcelaDeixaBoletoEParcelaComoEstavam)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10"});
    boleto("BOLETO2", 10);
    // Makes the server reject any update of the installments, so the receipt fails while it is
    // being written and not in the checks before it.
    cx().executa("CREATE TRIGGER falha_receber BEFORE UPDATE ON CONTAS_RECEBER FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    // Snapshot of the receivables, compared after the window closes to show that nothing changed.
    const QString antes = receber();
    EXPECT_TRUE(naTela([&] {
        chama("10");
        escolheConta();
        testsupport::ScriptedInteraction roteiro;
        perguntaReceber(roteiro);
        roteiro.expect(Icon::Critical, ATENCAO, testsupport::qualquer, Button::Ok);
        clica("btnpagamento");
        roteiro.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 4) << "the typed receipt stays";
        EXPECT_EQ(caixa("TXTCODIGO")->text(), "10");
    }));
    // naTela is wrapped in EXPECT_TRUE, not ASSERT_TRUE, so a failure reported there still reaches
    // this line and the trigger does not stay behind for later tests.
    cx().executa("DROP TRIGGER falha_receber");
    EXPECT_EQ(receber(), antes);
    // Slip and installment change together or not at all: a slip marked S beside an unpaid
    // installment would be the half-written state this rules out.
    EXPECT_EQ(pagoDoBoleto("BOLETO2", 10), "N");
}

// ---- The checks of "Receber" -----------------------------------------------------

TEST_F(Recebimento, VerificacoesDoReceberEmOrdem)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10"});
    // estraga spoils a form that is otherwise ready to receive, and foco names the widget that
    // must hold the focus after the message.
    struct Caso { const char* nome; std::function<void(Recebimento&)> estraga; Icon icone; const char* mensagem;
                  const char* foco; };
    // The code case ends in the letter O, not a zero. Bad boxes give an error and take the focus,
    // while the two lookups that find no matching row give a notice and leave the focus on the
    // button.
    const QList<Caso> casos {
        {"Selecione", [](Recebimento& t) { t.w<QComboBox>("cmbTipo")->setEditText("Selecione"); }, Icon::Critical,
         "Favor selecionar a conta usada para receber esse documento! ", "cmbTipo"},
        {"conta vazia", [](Recebimento& t) { t.w<QComboBox>("cmbTipo")->setEditText(""); }, Icon::Critical,
         "Favor selecionar a conta usada para receber esse documento! ", "cmbTipo"},
        {"conta sem número", [](Recebimento& t) { t.w<QComboBox>("cmbTipo")->setEditText("ABCDE - X"); },
         Icon::Critical, "Favor selecionar a conta usada para receber esse documento! ", "cmbTipo"},
        {"código com letra", [](Recebimento& t) { t.caixa("TXTCODIGO")->setText("1O"); }, Icon::Critical,
         "Favor digitar o código da conta", "TXTCODIGO"},
        {"valor zero", [](Recebimento& t) { t.caixa("MskValorPago")->setText("0"); }, Icon::Critical,
         "Favor digitar o valor recebido", "MskValorPago"},
        {"data impossível",
         [](Recebimento& t) {
             core::ReiniciaMascaraData(t.w<core::MascaraEdit>("MskPago"));
             // The text fits the date mask but February has no day 31, so the check has to look at
             // the calendar and not just at the shape.
             t.w<core::MascaraEdit>("MskPago")->setText("31/02/2020");
         },
         Icon::Critical, "Favor digitar a data do vencimento da conta", "MskPago"},
        {"código sem parcela", [](Recebimento& t) { t.caixa("TXTCODIGO")->setText("99"); }, Icon::Information,
         "Documento inexistente, por favor verifique os valores dos campo ", "btnpagamento"},
        {"documento que não é o dela", [](Recebimento& t) { t.caixa("TxtDocPag")->setText("%'X"); },
         Icon::Information, "Documento inexistente, por favor verifique os valores dos campo ", "btnpagamento"},
        // Checks 2 and 4 fail: only the account's message.
        {"conta e valor",
         [](Recebimento& t) {
             t.w<QComboBox>("cmbTipo")->setEditText("Selecione");
             t.caixa("MskValorPago")->setText("0");
         },
         Icon::Critical, "Favor selecionar a conta usada para receber esse documento! ", "cmbTipo"},
    };
    const QString antes = receber();
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // A refused receipt leaves its boxes as they were, so each case loads the installment
            // and picks the account again to undo the previous damage.
            chama("10");
            escolheConta();
            c.estraga(*this);
            testsupport::ScriptedInteraction roteiro;
            // The question comes before the checks, so even a form that will be refused asks it
            // first.
            perguntaReceber(roteiro);
            roteiro.expect(c.icone, platform::programTitle(), c.mensagem, Button::Ok);
            clica("btnpagamento");
            roteiro.verifyDone();
            QWidget* esperado = w(c.foco);
            QWidget* f = foco();
            // A composite box may pass the focus to an inner editor, so a focused direct child
            // counts as the box itself.
            EXPECT_TRUE(f == esperado || (f && f->parentWidget() == esperado)) << c.foco;
        }
        // No to the question: nothing.
        chama("10");
        escolheConta();
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente receber esse documento?",
                       Button::No, Button::Yes);
        clica("btnpagamento");
        roteiro.verifyDone();
    }));
    // One comparison covers all the refused cases and the No answer, since they share the same
    // row.
    EXPECT_EQ(receber(), antes);
}

TEST_F(Recebimento, DocumentoComPorCentoComparadoLiteralmente)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10", .documento = "10%'A"});
    EXPECT_TRUE(naTela([&] {
        chama("10");
        // The typed text only has to occur inside the stored document: "0%'" is found within
        // "10%'A". The percent sign and the quote count as plain characters, which is also why
        // "%'X" is refused in the checks above.
        caixa("TxtDocPag")->setText("0%'");
        escolheConta();
        testsupport::ScriptedInteraction roteiro;
        perguntaReceber(roteiro);
        clica("btnpagamento");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(valor("SELECT COR_STATUS FROM CONTAS_RECEBER"), "S");
}

TEST_F(Recebimento, EstornarDaAbaNaoGravaNada)
{
    guarda({.id = 10, .nparcela = 1, .venc = "2020-03-10"});
    const QString antes = receber();
    EXPECT_TRUE(naTela([&] {
        chama("10");
        testsupport::ScriptedInteraction roteiro;
        // Despite its question, this button only clears the form and moves to the open list.
        // Received installments are reversed by the double click in the paid list.
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente Estornar essa Conta?", Button::Yes,
                       Button::Yes);
        clica("btnextor");
        roteiro.verifyDone();
        EXPECT_EQ(caixa("TXTCODIGO")->text(), "");
        EXPECT_EQ(abas()->currentIndex(), 1);
    }));
    EXPECT_EQ(receber(), antes);
}

// ---- Deletion ---------------------------------------------------------------------

TEST_F(Recebimento, ExcluirComASegundaRecebidaDeixaEla1De1)
{
    guarda({.id = 10, .parcela = 1});
    guarda({.id = 11, .parcela = 2, .status = "S", .log = "CAD. PARC.     1   7 02/01/20 10:00:00| PAGAMENTO 7"});
    guarda({.id = 12, .parcela = 3});
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        testsupport::ScriptedInteraction roteiro;
        // This notice appears while the code is being loaded, so it is queued before the Return
        // key. The deletion question is added later, ahead of its own click.
        roteiro.expect(Icon::Information, ATENCAO, testsupport::contendo("já foram pagas"), Button::Ok);
        caixa("txtCod")->setText("10");
        caixa("txtCod")->setFocus();
        QTest::keyClick(caixa("txtCod"), Qt::Key_Return);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta e suas parcelas ?", Button::Yes,
                       Button::No);
        clica("btnexcluir");
        roteiro.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 1);
    }));
    // Deleting marks open rows with D and keeps them in the table with their old numbering. The
    // one received installment that remains is renumbered from 2/3 to 1/1.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(COR_ID,':',COR_STATUS,':',COR_PARCELA,'/',COR_NPARCELA) ORDER BY "
                    "COR_ID) FROM CONTAS_RECEBER"),
              "10:D:1/3,11:S:1/1,12:D:3/3");
}

TEST_F(Recebimento, RecebidaPorOutroTerminalAntesDeExcluirContinuaRecebida)
{
    guarda({.id = 10, .parcela = 1});
    guarda({.id = 11, .parcela = 2});
    guarda({.id = 12, .parcela = 3});
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        caixa("txtCod")->setText("10");
        caixa("txtCod")->setFocus();
        QTest::keyClick(caixa("txtCod"), Qt::Key_Return);
        // The admin connection plays the other terminal: the row changes after the window has
        // loaded it as open. No notice of paid installments is expected, so the deletion must go
        // by the status on the server.
        testsupport::BancoDeTeste::instancia().admin().executa(
            "UPDATE CONTAS_RECEBER SET COR_STATUS = 'S' WHERE COR_ID = 11");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta e suas parcelas ?", Button::Yes,
                       Button::No);
        clica("btnexcluir");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(COR_ID,':',COR_STATUS) ORDER BY COR_ID) FROM CONTAS_RECEBER"),
              "10:D,11:S,12:D");
}

TEST_F(Recebimento, ExclusaoQueParaNumaLinhaSumidaNaoDeixaMarcador)
{
    const QString pago = "CAD. PARC.     1   7 02/01/20 10:00:00| PAGAMENTO 7";
    // The pointer from constData is valid only until the end of this statement, so the text must
    // not be kept by pointer beyond the call.
    guarda({.id = 10, .parcela = 1, .status = "S", .log = pago.toUtf8().constData()});
    guarda({.id = 11, .parcela = 2});
    guarda({.id = 12, .parcela = 3, .status = "S", .log = pago.toUtf8().constData()});
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, testsupport::contendo("já foram pagas"), Button::Ok);
        caixa("txtCod")->setText("11");
        caixa("txtCod")->setFocus();
        QTest::keyClick(caixa("txtCod"), Qt::Key_Return);
        // Removes the open row between loading and deleting, so the deletion meets a row that no
        // longer exists.
        cx().executa("DELETE FROM CONTAS_RECEBER WHERE COR_ID = 11");
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta e suas parcelas ?", Button::Yes,
                       Button::No);
        clica("btnexcluir");
        roteiro.verifyDone();
    }));
    // Row 10 was renumbered to 1/1 before the missing row was reached, and row 12 still has 3/3,
    // so the work stops there without undoing what came before.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(COR_ID,':',COR_STATUS,':',COR_PARCELA,'/',COR_NPARCELA) ORDER BY "
                    "COR_ID) FROM CONTAS_RECEBER"),
              "10:S:1/1,12:S:3/3");
    // A count of 999 is the marker of the test's name; a row left with it would show a false
    // number of installments.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTAS_RECEBER WHERE COR_NPARCELA = 999"), "0");
}

TEST_F(Recebimento, ExcluirCodigoSemLinha)
{
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        // The code is typed without Return, so nothing is loaded. The question is still asked, and
        // the missing row is reported only after the Yes.
        caixa("txtCod")->setText("77");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta e suas parcelas ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Critical, ATENCAO, "Nenhuma informação encontrada", Button::Ok);
        clica("btnexcluir");
        roteiro.verifyDone();
    }));
}

// ---- Observation, document type, customer hint ------------------------------------

TEST_F(Recebimento, ObservacaoEditadaEmTodoOLancamento)
{
    const QString pago = LOG + "| PAGAMENTO 7";
    guarda({.id = 10, .parcela = 1, .venc = "2020-03-10", .status = "S", .log = pago.toUtf8().constData()});
    // The paid list shows the month of the test's clock, March 2020, so the received row needs a
    // payment day within it to be found.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_PAG = '2020-03-12' WHERE COR_ID = 10");
    guarda({.id = 11, .parcela = 2});
    guarda({.id = 12, .parcela = 3});
    // Differs from installment 10 in its description, which makes it another entry that the edit
    // must leave alone.
    guarda({.id = 13, .parcela = 1, .desc = "OUTRA"});
    EXPECT_TRUE(naTela([&] {
        const int l = linhaPaga(10);
        ASSERT_GT(l, 0);
        // The column is found by its title, so the test does not depend on where the grid places
        // it.
        const int coluna = core::ColunaPorTitulo(pagas(), "Descrição").toInt();
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja editar a observação ?", Button::Yes, Button::No);
        roteiro.expectInput("Observação: ", QString("NOVA *OBS* (1) 'A'"));
        duploClique(*pagas(), l, coluna);
        roteiro.verifyDone();
        // An asterisk becomes a hyphen and a single quote becomes a space. That is why two spaces
        // stand before the A, one typed and one from the quote, and one after it.
        EXPECT_EQ(pagas()->TextMatrix(l, coluna), "NOVA -OBS- (1)  A ");
        // Longer than the column: its message, nothing written.
        testsupport::ScriptedInteraction longo;
        longo.expect(Icon::Question, ATENCAO, "Deseja editar a observação ?", Button::Yes, Button::No);
        // 2000 characters exceed the limit of 1000. The text is refused whole and not cut, so the
        // earlier observation must survive.
        longo.expectInput("Observação: ", QString(2000, 'B'));
        longo.expect(Icon::Critical, ATENCAO, "Observação aceita no máximo 1000 caracteres, verifique.", Button::Ok);
        duploClique(*pagas(), l, coluna);
        longo.verifyDone();
    }));
    // Editing one installment rewrites the three of its entry. The closing bar is the empty
    // observation of row 13; GROUP_CONCAT skips nulls, so that value has to be an empty string.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(COR_OBS ORDER BY COR_ID SEPARATOR '|') FROM CONTAS_RECEBER"),
              "NOVA -OBS- (1)  A |NOVA -OBS- (1)  A |NOVA -OBS- (1)  A |");
}

TEST_F(Recebimento, TipoDeDocumentoDeUmaParcelaEDicaDoCliente)
{
    guarda({.id = 10, .parcela = 1, .venc = "2020-03-10"});
    guarda({.id = 11, .parcela = 2, .venc = "2020-03-10"});
    cx().executa("UPDATE CONTAS_RECEBER SET COR_MES = '03/20'");
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        caixa("txtCod")->setText("11");
        w<QComboBox>("CmbDoc")->setEditText("Cheque");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente alterar o tipo de documento dessa conta?",
                       Button::Yes, Button::No);
        clica("cmdAltDocumento");
        roteiro.verifyDone();
        // The hint of the open list: click on the code column.
        abas()->setCurrentIndex(1);
        auto* pagar = w<core::Grade>("GrdPagar");
        // Two installments make four grid rows, because the first and last are not data.
        ASSERT_EQ(pagar->Rows() - 2, 2);
        testsupport::ScriptedInteraction dica;
        dica.expect(Icon::Critical, "ANA LTDA", "RAZÃO SOCIAL ANA LTDA       FONE1133334444", Button::Ok);
        const QModelIndex i = pagar->model()->index(0, 0);
        // visualRect is in viewport coordinates, so the click must go to the viewport and not to
        // the grid widget.
        QTest::mouseClick(pagar->viewport(), Qt::LeftButton, {}, pagar->visualRect(i).center());
        dica.verifyDone();
    }));
    // Only the installment whose code was typed changes; the other one of the same entry keeps its
    // type.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(COR_DOCT ORDER BY COR_ID) FROM CONTAS_RECEBER"), "Boleto,Cheque");
}

// ---- The receipt ------------------------------------------------------------------

TEST_F(Recebimento, ReciboComDescontoEJurosEOutraLojaSemPagina)
{
    guarda({.id = 10, .parcela = 2, .venc = "2020-03-10", .documento = "7/2"});
    // Issued under firm 1 but belonging to store 2: it appears in firm 1's paid list, yet has no
    // receipt page there.
    guarda({.id = 11, .nparcela = 1, .venc = "2020-03-10", .emi = "1", .loja = "2"});
    EXPECT_TRUE(naTela([&] {
        auto* firmas = w<QComboBox>("CMBEMPRESAS3");
        firmas->setCurrentIndex(firmas->findText("1 - ZETA COMERCIO"));
        emit firmas->activated(firmas->currentIndex());
        // The receipt must show 100 - 10 + 2 = 92,00, the net amount and not the stored value.
        recebeComo(10, "10", "2");
        recebeComo(11);
        QString texto;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja emitir o recibo?", Button::Yes, Button::Yes);
        // The callback runs while the preview is open and copies its text out, because the dialog
        // is gone once it returns. Its result closes the preview as accepted.
        roteiro.expectModal("ActiveRECIBO", [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, amb.raiz() + "/recibo.pdf");
            return int(QDialog::Accepted);
        });
        // The reversal question follows the receipt even after a Yes. It is answered No here, so
        // the installment stays received.
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja extornar conta recebida?", Button::No,
                       Button::Yes);
        duploClique(*pagas(), linhaPaga(10), 5);
        roteiro.verifyDone();
        // Runs of spaces and line breaks from the page layout are collapsed, so the search depends
        // on the words and not on their placing.
        const QString simples = texto.simplified();
        for (const char* parte : {"RECIBO", "Cód.: 10", "92,00", "ZETA COMERCIO", "ANA", "MENSALIDADE", "2/3",
                                  "15/03/2020"})
            EXPECT_TRUE(simples.contains(QString::fromUtf8(parte))) << parte << "\n" << simples.toStdString();
        // Installment 11 belongs to another store: no page.
        testsupport::ScriptedInteraction vazio;
        vazio.expect(Icon::Question, platform::programTitle(), "Deseja emitir o recibo?", Button::Yes, Button::Yes);
        // This notice takes the place of the preview, and the reversal question still follows it.
        vazio.expect(Icon::Information, "Aviso..", "Não há informações para este solicitado.", Button::Ok);
        vazio.expect(Icon::Question, platform::programTitle(), "Deseja extornar conta recebida?", Button::No,
                     Button::Yes);
        duploClique(*pagas(), linhaPaga(11), 5);
        vazio.verifyDone();
    }));
}

} // namespace
