// The save of a receivable launch from the receivables window opened from the
// menu: the checks in order, a new launch, the edit of several installments
// and of one, the items and the stock, one transaction, read back from the
// server.
#include "janelareceber.h"

#include "core/gravacao.h"
#include "widgets/datas.h"

namespace {

using testsupport::Contendo;

// Gives the first cell of the first row, which suits the single-value and aggregate queries below;
// further rows are ignored.
QString valor(const QString& sql, const QVariantList& v = {}) { return cx().consulta(sql, v).texto(0); }

// Every row of a query, its cells joined by ":", the rows by ",".
QString junta(const QString& sql)
{
    QStringList l;
    for (core::Registros r = cx().consulta(sql); !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join(':');
    }
    return l.join(',');
}

// The columns the save writes, one row per installment, by COR_ID.
QStringList linhasGravadas()
{
    QStringList l;
    // COR_ID sorts the rows but isn't selected, so expected lists don't depend on the numbers
    // handed out. Dates are cast to text on the server and compare as yyyy-mm-dd.
    for (core::Registros r = cx().consulta(
             "SELECT COR_LOJA, COR_EMI, COR_FISCAL, COR_CCUSTO, COR_MES, CAST(COR_DATLANC AS CHAR), "
             "CAST(COR_VENC AS CHAR), CAST(COR_DTENTRADA AS CHAR), COR_DESC, COR_VALOR, COR_NPARCELA, COR_PARCELA, "
             "COR_VARPAC, COR_DOCUMENTO, COR_OBS, COR_STATUS, COR_LOG, COR_DOCT, COR_CLI, COR_NF "
             "FROM CONTAS_RECEBER ORDER BY COR_ID");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join('|');
    }
    return l;
}

// One text per stored item, by launch and then item number. Price, quantity and total come back
// with a decimal comma and three places, so "2,000" means two.
QStringList itensGravados()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT prd_conta, prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot "
                                           "FROM PRODUTOS_CONTA_REC ORDER BY prd_conta, prd_item");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join('|');
    }
    return l;
}

// The log of a new launch whose first document is 1/1. That document is right-aligned in six
// places, and the same text goes into each installment's row, also those with documents 2/2 and
// 3/3. The time is that of the test clock.
const QString LOG_NOVO = "CAD. PARC.   1/1   7 15/03/20 10:20:30";

// Adds to the base fixture what a valid launch needs: a company, customer 7 and product 55. The
// stock of 10 is the starting point for the expected stock in the item tests.
struct Gravacao : ContasReceber {
    Gravacao()
    {
        firma(1, "ZETA COMERCIO");
        cliente(7, "ANA");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE) VALUES ('55', 'PARAFUSO', 10)");
        core::sessao().COD_OPERADOR = "7";
        concede();
    }
    QLineEdit* caixa(const char* nome) { return w<QLineEdit>(nome); }
    // The installments grid. Row 1 is the first installment, and two of its rows are not
    // installments, so tests count with Rows() - 2.
    core::Grade* parc() { return w<core::Grade>("GrdParc"); }
    // The date mask is reset before the new text is set, so the edit starts from a clean mask and
    // not from the date typed before.
    void venc(const QString& texto)
    {
        auto* m = w<core::MascaraEdit>("MskVenc");
        core::ReiniciaMascaraData(m);
        m->setText(texto);
    }
    // A new launch typed in: "Novo", the due date, customer, description, total.
    void digitaLancamento(const QString& total = "100,00", const QString& vencimento = "10/04/2020")
    {
        // "Novo" comes before the typing because it clears what an earlier launch left, such as a
        // code; typing first would lose the values. The number of installments and the document
        // are left to the test.
        abas()->setCurrentIndex(3);
        clica("btnnovo");
        venc(vencimento);
        w<QComboBox>("CboCredor")->setEditText("    7 - ANA");
        w<QComboBox>("txtDesc")->setEditText("MENSALIDADE");
        w<QLineEdit>("MskValor")->setText(total);
    }
    // Sets the number of installments and presses Return, answering Yes to the question that
    // rebuilds the grid. The total and the due date must be typed already, as the amounts and
    // dates are worked out from them. The answer is queued first because the question opens during
    // the key press.
    void geraCom(const QString& n)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::Yes,
                       Button::No);
        caixa("TxtParcela")->setText(n);
        caixa("TxtParcela")->setFocus();
        QTest::keyClick(caixa("TxtParcela"), Qt::Key_Return);
        roteiro.verifyDone();
    }
    // Just queues the answer to the save question; the caller clicks and verifies. This lets a
    // test place other expected messages before or after it. The wording differs between a new
    // launch and an edit, so novo also checks which of the two the form takes it for.
    void perguntaSalvar(testsupport::ScriptedInteraction& roteiro, bool novo = true, Button resposta = Button::Yes)
    {
        roteiro.expect(Icon::Question, platform::programTitle(),
                       novo ? "Deseja salvar esse registro?" : "Deseja alterar esse registro?", resposta, Button::Yes);
    }
    void salva(bool novo = true, const char* botao = "btnsalvar")
    {
        // Command6 is on tab 2, with the items, and btnsalvar on tab 3, with the launch; the tab
        // has to be in front before the button is clicked.
        abas()->setCurrentIndex(QByteArray(botao) == "Command6" ? 2 : 3);
        testsupport::ScriptedInteraction roteiro;
        perguntaSalvar(roteiro, novo);
        clica(botao);
        roteiro.verifyDone();
    }
    // Typing a code and pressing Return loads the stored launch, with its other installments: code
    // 10 brings 10, 11 and 12 in the edit tests.
    void chamaCodigo(const QString& codigo)
    {
        abas()->setCurrentIndex(3);
        caixa("txtCod")->setText(codigo);
        caixa("txtCod")->setFocus();
        QTest::keyClick(caixa("txtCod"), Qt::Key_Return);
    }
};

// ---- A new launch ------------------------------------------------------------------

TEST_F(Gravacao, LancamentoDeTresDaGradeGerada)
{
    // A total of 100 in three gives 33,33 twice and 33,34 last, so that the cents add up. Due
    // dates advance one month from 10/04/2020, and the month column follows each due date.
    EXPECT_TRUE(naTela([&] {
        digitaLancamento();
        caixa("TXTNF")->setText("NF1");
        caixa("TXTCODCCUSTO")->setText("");
        w<QCheckBox>("chkFiscal")->setChecked(true);
        caixa("TxtObs")->setText("OBS");
        geraCom("3");
        salva();
        // A successful save moves to tab 1 and clears the launch.
        EXPECT_EQ(abas()->currentIndex(), 1);
        EXPECT_EQ(w<QComboBox>("txtDesc")->currentText(), "") << "the launch emptied";
    }));
    // COR_VALOR repeats the whole total of 100 in each row, while COR_VARPAC holds the
    // installment's own share.
    EXPECT_EQ(linhasGravadas(),
              (QStringList {"1|1|S||04/20|2020-03-15|2020-04-10|2020-03-15|MENSALIDADE|100|3|1|33,33|1/1|OBS|N|" + LOG_NOVO
                                + "|Outros|7|NF1",
                            "1|1|S||05/20|2020-03-15|2020-05-10|2020-03-15|MENSALIDADE|100|3|2|33,33|2/2|OBS|N|" + LOG_NOVO
                                + "|Outros|7|NF1",
                            "1|1|S||06/20|2020-03-15|2020-06-10|2020-03-15|MENSALIDADE|100|3|3|33,34|3/3|OBS|N|" + LOG_NOVO
                                + "|Outros|7|NF1"}));
}

TEST_F(Gravacao, DocumentosGeradosPelaGravacaoComecamEmZero)
{
    // Return is not pressed after typing 3, so the save itself has to generate the installments:
    // its question comes first and the save question second. Documents then start at 0, giving
    // 0/1, 1/2 and 2/3, where generating with Return starts at 1/1.
    EXPECT_TRUE(naTela([&] {
        digitaLancamento("90");
        caixa("TxtParcela")->setText("3");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::Yes,
                       Button::No);
        perguntaSalvar(roteiro);
        clica("btnsalvar");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(COR_DOCUMENTO ORDER BY COR_ID) FROM CONTAS_RECEBER"), "0/1,1/2,2/3");
    // DISTINCT leaves one value because the three rows share the log text, which carries the first
    // document.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(DISTINCT COR_LOG) FROM CONTAS_RECEBER"),
              "CAD. PARC.   0/1   7 15/03/20 10:20:30");
}

TEST_F(Gravacao, DiferencaDaSomaDasParcelasENaoNaoGravam)
{
    EXPECT_TRUE(naTela([&] {
        digitaLancamento();
        geraCom("3");
        // The sum becomes 30,00 + 33,33 + 33,34 = 96,67, which is 3,33 short of 100. The message
        // must come in place of the save question.
        parc()->setTextMatrix(1, 2, "30,00");
        {
            // The inner block ends this script before the next one is created for the second
            // attempt.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, platform::programTitle(),
                           "A soma dos valores das parcelas possui a diferença de 3,33", Button::Ok);
            clica("btnsalvar");
            roteiro.verifyDone();
        }
        parc()->setTextMatrix(1, 2, "33,33");
        testsupport::ScriptedInteraction roteiro;
        // The amounts add up again, so the save question appears; answering No must write nothing
        // and keep the three installments on screen.
        perguntaSalvar(roteiro, true, Button::No);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(parc()->Rows() - 2, 3) << "the typed launch stays";
    }));
    EXPECT_TRUE(linhasGravadas().isEmpty());
}

TEST_F(Gravacao, UmaParcelaPeloSalvarDosProdutosEPeloEnterNaObservacao)
{
    // Saves once with Command6 and once with Return in the observation box. A single installment
    // brings no question about generating, and its document has no "/1" suffix: the typed 77 is
    // stored as it is, and an empty one becomes 0.
    EXPECT_TRUE(naTela([&] {
        digitaLancamento("50");
        caixa("TxtDoc")->setText("77");
        caixa("TxtParcela")->setText("1");
        salva(true, "Command6");
        digitaLancamento("60");
        testsupport::ScriptedInteraction roteiro;
        perguntaSalvar(roteiro);
        caixa("TxtObs")->setFocus();
        QTest::keyClick(caixa("TxtObs"), Qt::Key_Return);
        roteiro.verifyDone();
    }));
    EXPECT_EQ(junta("SELECT COR_VARPAC, COR_DOCUMENTO, COR_PARCELA, COR_NPARCELA FROM CONTAS_RECEBER ORDER BY COR_ID"),
              "50:77:1:1,60:0:1:1");
}

TEST_F(Gravacao, CodigoRecebidoGravaComoNovo)
{
    // Status "S" marks the row as received. Loading it and saving brings the question of a new
    // launch, not of an edit, and inserts a second row with status "N".
    guarda({.id = 30, .nparcela = 1, .status = "S"});
    const QStringList antes = linhasGravadas();
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("30");
        salva(true);
    }));
    const QStringList depois = linhasGravadas();
    ASSERT_EQ(depois.size(), 2);
    EXPECT_EQ(depois[0], antes[0]) << "the received row unchanged";
    EXPECT_EQ(valor("SELECT COR_STATUS FROM CONTAS_RECEBER WHERE COR_ID > 30"), "N");
}

// ---- Edits -----------------------------------------------------------------------

TEST_F(Gravacao, TresReduzidasAUma)
{
    guarda({.id = 10, .parcela = 1});
    guarda({.id = 11, .parcela = 2});
    guarda({.id = 12, .parcela = 3});
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        // Going from three installments to one brings no question; the grid drops to its two rows
        // that are not installments.
        caixa("TxtParcela")->setText("1");
        caixa("TxtParcela")->setFocus();
        QTest::keyClick(caixa("TxtParcela"), Qt::Key_Return);
        EXPECT_EQ(parc()->Rows(), 2);
        salva(false);
    }));
    // Row 10 takes the whole 300 and the other two rows are gone. The existing log text is kept,
    // and the edit is appended after " | ".
    EXPECT_EQ(junta("SELECT COR_ID, COR_PARCELA, COR_NPARCELA, COR_VARPAC, COR_LOG FROM CONTAS_RECEBER ORDER BY COR_ID"),
              "10:1:1:300:CAD. PARC.     1   7 02/01/20 10:00:00 | ALT.7 15/03/20 10:20:30");
}

TEST_F(Gravacao, EdicaoDeVariasReescreveComOsMesmosCodigos)
{
    // The 300 of the launch splits into four times 75. Rows 10 to 12 keep their codes and
    // documents, and the added fourth continues the document numbers with 503/4.
    guarda({.id = 10, .parcela = 1, .documento = "500/1"});
    guarda({.id = 11, .parcela = 2, .documento = "501/2"});
    guarda({.id = 12, .parcela = 3, .documento = "502/3"});
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        geraCom("4");
        salva(false);
    }));
    // The fourth gets the next number of the table's counter.
    EXPECT_EQ(junta("SELECT IF(COR_ID > 12, 'novo', COR_ID), COR_PARCELA, COR_NPARCELA, COR_VARPAC, COR_DOCUMENTO "
                    "FROM CONTAS_RECEBER ORDER BY COR_ID"),
              "10:1:4:75:500/1,11:2:4:75:501/2,12:3:4:75:502/3,novo:4:4:75:503/4");
    // After the edit the four rows share one log text, the added one included.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT COR_LOG) FROM CONTAS_RECEBER"), "1");
}

TEST_F(Gravacao, RecebidaPorOutroTerminalDepoisDaCargaRecusaAEdicao)
{
    guarda({.id = 10, .parcela = 1});
    guarda({.id = 11, .parcela = 2});
    guarda({.id = 12, .parcela = 3});
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        // Uses the separate admin connection as the other terminal, and runs after the form has
        // loaded the launch, so what the form holds is out of date when it saves.
        testsupport::BancoDeTeste::instancia().admin().executa(
            "UPDATE CONTAS_RECEBER SET COR_STATUS = 'S', COR_LOG = CONCAT(COR_LOG, '| PAGAMENTO 9') WHERE COR_ID = 12");
        testsupport::ScriptedInteraction roteiro;
        perguntaSalvar(roteiro, false);
        // The conflict is found after the user has confirmed, so the warning follows the save
        // question.
        roteiro.expect(Icon::Warning, ATENCAO, core::MensagemRegistroAlterado(), Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(parc()->Rows() - 2, 3) << "the typed launch stays";
    }));
    // Rows 10 and 11 are untouched too, and row 12 keeps the status set by the other terminal: the
    // edit is refused as a whole.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(COR_ID,':',COR_STATUS) ORDER BY COR_ID) FROM CONTAS_RECEBER"),
              "10:N,11:N,12:S");
}

TEST_F(Gravacao, DataDeEntradaModificadaNaoDevolveAGuardada)
{
    guarda({.id = 20, .nparcela = 1});
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("20");
        auto* entrada = w<core::MascaraEdit>("mskentrada");
        core::ReiniciaMascaraData(entrada);
        entrada->setText("01/02/2020");
        testsupport::ScriptedInteraction roteiro;
        // No rejects just the new entry date. The save goes on to its own question, and the stored
        // 2020-01-03 is written instead of 01/02/2020.
        roteiro.expect(Icon::Question, ATENCAO, "Data de entrada foi modificada, confirma essa alteração ?", Button::No,
                       Button::No);
        perguntaSalvar(roteiro, false);
        clica("btnsalvar");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(valor("SELECT CAST(COR_DTENTRADA AS CHAR) FROM CONTAS_RECEBER"), "2020-01-03");
}

// ---- Items and stock ---------------------------------------------------------------

TEST_F(Gravacao, ItemGuardadoNaoEntraDeNovoNemBaixaOEstoque)
{
    // The launch already has item 1 stored. The new item gets number 2 and a unit price of 5 / 2,5
    // = 2,000. Stock falls by the new quantity alone, 10 - 2,5 = 7,5; taking the stored item out
    // again would give 6,5.
    guarda({.id = 20, .nparcela = 1});
    cx().executa("INSERT INTO PRODUTOS_CONTA_REC (prd_conta, prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot) "
                 "VALUES ('20', '1', '55', 'PARAFUSO', '2,000', '1,000', '2,000')");
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("20");
        abas()->setCurrentIndex(2);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
        caixa("txtdescitem")->setText("55 - PARAFUSO");
        caixa("txtqtditem")->setText("2,5");
        caixa("txttotalitem")->setText("5");
        clica("cmdadditem");
        perguntaSalvar(roteiro, false);
        // The tab is set again so that Command6 is in front, whatever tab adding the item left
        // showing.
        abas()->setCurrentIndex(2);
        clica("Command6");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(itensGravados(), (QStringList {"20|1|55|PARAFUSO|2,000|1,000|2,000", "20|2|55|PARAFUSO|2,000|2,500|5,000"}));
    EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS"), "7,5");
}

TEST_F(Gravacao, ItensDeUmLancamentoNovoSobOPrimeiroCodigo)
{
    // With 40 taken, the two new installments get 41 and 42, and the item is stored once, under
    // 41, the first of them. Its unit price is 100 / 2 = 50,000, and the stock goes from 10 to 8.
    guarda({.id = 40, .nparcela = 1});
    EXPECT_TRUE(naTela([&] {
        digitaLancamento();
        abas()->setCurrentIndex(2);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
        caixa("txtdescitem")->setText("55 - PARAFUSO");
        caixa("txtqtditem")->setText("2");
        caixa("txttotalitem")->setText("100");
        clica("cmdadditem");
        roteiro.verifyDone();
        geraCom("2");
        salva();
    }));
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(COR_ID ORDER BY COR_ID) FROM CONTAS_RECEBER"), "40,41,42");
    EXPECT_EQ(itensGravados(), QStringList {"41|1|55|PARAFUSO|50,000|2,000|100,000"});
    EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS"), "8");
}

TEST_F(Gravacao, FalhaNoItemNaoDeixaLinhaNemItemNemBaixa)
{
    // The trigger makes the server reject any item insert, so the save fails partway. Whatever it
    // had written by then must be rolled back: no installment, no item, and the stock still at 10.
    cx().executa("CREATE TRIGGER falha_item_conta BEFORE INSERT ON PRODUTOS_CONTA_REC FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    EXPECT_TRUE(naTela([&] {
        digitaLancamento();
        abas()->setCurrentIndex(2);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
        caixa("txtdescitem")->setText("55 - PARAFUSO");
        caixa("txtqtditem")->setText("1");
        caixa("txttotalitem")->setText("100");
        clica("cmdadditem");
        perguntaSalvar(roteiro);
        // Any text is accepted, because this message may carry the server's own wording; the icon,
        // title and button are still checked.
        roteiro.expect(Icon::Critical, ATENCAO, testsupport::qualquer, Button::Ok);
        abas()->setCurrentIndex(3);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(w<QComboBox>("txtDesc")->currentText(), "MENSALIDADE") << "the typed launch stays";
        // One item is left in the grid, so the user can save again without retyping it.
        EXPECT_EQ(w<core::Grade>("griditens")->Rows() - 2, 1);
    }));
    // The trigger belongs to the table, not to the test, and would make item inserts fail in later
    // tests if it stayed.
    cx().executa("DROP TRIGGER falha_item_conta");
    EXPECT_TRUE(linhasGravadas().isEmpty());
    EXPECT_TRUE(itensGravados().isEmpty());
    EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS"), "10");
}

TEST_F(Gravacao, DoisTerminaisGravandoLancamentosNovosGuardamOsDois)
{
    EXPECT_TRUE(naTela([&] {
        digitaLancamento();
        abas()->setCurrentIndex(2);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
        caixa("txtdescitem")->setText("55 - PARAFUSO");
        caixa("txtqtditem")->setText("1");
        caixa("txttotalitem")->setText("100");
        clica("cmdadditem");
        roteiro.verifyDone();
        // The code shown is 1; the other workstation stores a launch under 1 meanwhile.
        EXPECT_EQ(caixa("txtCod")->text(), "1");
        // The first function plays the other workstation, on its own connection, while the second
        // saves here. Both launches aim at code 1, so this one must move to another code and take
        // its item along.
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outro) {
                outro.executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_CLI, COR_STATUS, COR_VARPAC, "
                              "COR_VALOR, COR_LOG) VALUES (1, '1', 7, 'N', 5, 5, 'OUTRO')");
                outro.executa("INSERT INTO PRODUTOS_CONTA_REC (prd_conta, prd_item, prd_cod, prd_desc) "
                              "VALUES ('1', '1', '99', 'DO OUTRO')");
            },
            [&] { salva(); });
    }));
    // The code given here isn't known in advance, so it is read back and used to build the
    // expected texts.
    const QString meu = valor("SELECT COR_ID FROM CONTAS_RECEBER WHERE COR_ID <> 1");
    EXPECT_EQ(junta("SELECT COR_ID, COR_LOG FROM CONTAS_RECEBER ORDER BY COR_ID"),
              "1:OUTRO," + meu + ":CAD. PARC.     0   7 15/03/20 10:20:30");
    // The other workstation's item was stored without price, quantity or total, hence its three
    // empty cells.
    EXPECT_EQ(itensGravados(),
              (QStringList {"1|1|99|DO OUTRO|||", meu + "|1|55|PARAFUSO|100,000|1,000|100,000"}));
}

// ---- The checks, in order ----------------------------------------------------------

TEST_F(Gravacao, VerificacoesEmOrdem)
{
    // One case: estraga spoils a launch that would otherwise pass, mensagem is the error expected,
    // and foco names the field that must receive the focus. A null foco skips the checks of tab
    // and focus.
    struct Caso { const char* nome; std::function<void(Gravacao&)> estraga; const char* mensagem; const char* foco; };
    // The cases include values that look well formed but aren't valid: 31 February as a due date,
    // and customer 99, who isn't registered.
    const QList<Caso> casos {
        {"sem firma", [](Gravacao& t) { t.w<QComboBox>("CMBEMPRESAS3")->setEditText(""); }, "Selecione a empresa.",
         "CMBEMPRESAS3"},
        {"código com letra", [](Gravacao& t) { t.caixa("txtCod")->setText("12a"); }, "Código invalido, verifique",
         "txtCod"},
        {"vencimento impossível", [](Gravacao& t) { t.venc("31/02/2025"); }, "Favor digitar a data de vencimento",
         "MskVenc"},
        {"sem descrição", [](Gravacao& t) { t.w<QComboBox>("txtDesc")->setEditText(""); },
         "Favor selecionar a descrição da conta.", "txtDesc"},
        {"sem cliente", [](Gravacao& t) { t.w<QComboBox>("CboCredor")->setEditText(""); }, "Favor selecionar o cliente.",
         "CboCredor"},
        {"cliente que não existe", [](Gravacao& t) { t.w<QComboBox>("CboCredor")->setEditText("   99 - X"); },
         "Favor selecionar o cliente.", "CboCredor"},
        {"total zero", [](Gravacao& t) { t.w<QLineEdit>("MskValor")->setText("0"); }, "Favor digitar o valor da conta.",
         "MskValor"},
        {"total abc", [](Gravacao& t) { t.w<QLineEdit>("MskValor")->setText("abc"); }, "Favor digitar o valor da conta.",
         "MskValor"},
        {"observação longa", [](Gravacao& t) { t.caixa("TxtObs")->setText(QString(1001, 'O')); },
         "Observação aceita no máximo 1000 caracteres, verifique.", nullptr},
        // Checks 1 and 6 fail: only the first's message.
        {"firma e descrição",
         [](Gravacao& t) {
             t.w<QComboBox>("CMBEMPRESAS3")->setEditText("");
             t.w<QComboBox>("txtDesc")->setEditText("");
         },
         "Selecione a empresa.", "CMBEMPRESAS3"},
    };
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Fills the company box again, since a case may have emptied it; without this the
            // company check could hide the message that the next case expects.
            form().CarregaEmpresas();
            digitaLancamento();
            caixa("TxtParcela")->setText("1");
            c.estraga(*this);
            // Saving from the items tab makes the later check of tab 3 meaningful: the form itself
            // has to bring the launch tab to the front.
            abas()->setCurrentIndex(2);
            testsupport::ScriptedInteraction roteiro;
            // No save question is queued, as a failed check must stop the save before asking.
            roteiro.expect(Icon::Critical, ATENCAO, c.mensagem, Button::Ok);
            clica("Command6");
            roteiro.verifyDone();
            if (c.foco) {
                EXPECT_EQ(abas()->currentIndex(), 3);
                QWidget* f = foco();
                // In an editable combo box the focus may rest on the inner line edit, so a focused
                // child of the named widget counts as well.
                EXPECT_TRUE(f == w(c.foco) || (f && f->parentWidget() == w(c.foco))) << c.foco;
            }
        }
    }));
    EXPECT_TRUE(linhasGravadas().isEmpty());
}

TEST_F(Gravacao, AspasEBarrasSaoDados)
{
    EXPECT_TRUE(naTela([&] {
        digitaLancamento();
        w<QComboBox>("txtDesc")->setEditText("D'ESC \\ \"X\"");
        // In the C++ source this is a backslash followed by the letter n, not a line break; it
        // must come back as the same two characters.
        caixa("TxtObs")->setText("O'BS \\n");
        caixa("TXTNF")->setText("N'F\\");
        caixa("TxtDoc")->setText("12");
        caixa("TxtParcela")->setText("1");
        salva();
    }));
    EXPECT_EQ(valor("SELECT CONCAT(COR_DESC,'|',COR_OBS,'|',COR_NF) FROM CONTAS_RECEBER"),
              "D'ESC \\ \"X\"|O'BS \\n|N'F\\");
}

TEST_F(Gravacao, SalvarEscondidoOuDesligadoNaoGrava)
{
    guarda({.id = 10, .parcela = 1});
    guarda({.id = 11, .parcela = 2});
    // This installment's status "D" is enough to hide btnsalvar for the whole launch, even when it
    // is loaded through code 10.
    guarda({.id = 12, .parcela = 3, .status = "D"});
    const QStringList antes = linhasGravadas();
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        EXPECT_FALSE(w("btnsalvar")->isVisible());
        abas()->setCurrentIndex(2);
        // Neither Command6 nor Return in the observation box may get round the hidden button. No
        // question is scripted, and the rows must equal those read before the form opened.
        clica("Command6");
        abas()->setCurrentIndex(3);
        caixa("TxtObs")->setFocus();
        QTest::keyClick(caixa("TxtObs"), Qt::Key_Return);
    }));
    EXPECT_EQ(linhasGravadas(), antes);
}

} // namespace
