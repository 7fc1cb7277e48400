// The launch tab of the receivables window opened from the menu: "Novo",
// calling a launch by any installment's code, the dates and the document, the
// cost centre, the items, the installment generation, loading a launch and the
// edit of one installment, read back from the server.
#include "janelareceber.h"

#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/gravacao.h"
#include "finance/receivables/parcelas.h"
#include "widgets/datas.h"

namespace {

using testsupport::duploClique;

// A launch of three installments 10, 11 and 12 (300,00).
void lancamentoDeTres(const char* status1 = "N")
{
    // The fields left out take guarda's defaults, which the later tests count on: 100,00 for each
    // installment, a count of three and client 7. The documents rise with the installment number,
    // the same pattern the generator makes from "500".
    guarda({.id = 10, .parcela = 1, .venc = "2020-04-10", .status = status1, .documento = "500/1"});
    guarda({.id = 11, .parcela = 2, .venc = "2020-05-10", .documento = "501/2"});
    guarda({.id = 12, .parcela = 3, .venc = "2020-06-10", .documento = "502/3"});
}

// Stores one item straight in the table, as if an earlier save had left it there. The item code is
// fixed at 55, so a description "PORCA" is listed in the grid as "55 - PORCA".
void item(const QString& conta, const QString& numero, const QString& desc = "PRODUTO")
{
    // Unit price, quantity and total are stored as text with a decimal comma and three places.
    // With a total of 2,000 for each item, five such items add up to 10,00.
    cx().executa("INSERT INTO PRODUTOS_CONTA_REC (prd_conta, prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, "
                 "prd_tot) VALUES (?, ?, '55', ?, '2,000', '1,000', '2,000')",
                 {conta, numero, desc});
}

// The values of one column of the receivables, by COR_ID.
QStringList colunaReceber(const QString& coluna)
{
    // The column name is joined into the statement because a name cannot be bound as a parameter,
    // so callers must pass a literal column name.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT " + coluna + " FROM CONTAS_RECEBER ORDER BY COR_ID"); !r.eof();
         r.proximo())
        l << r.texto(0);
    return l;
}

// The shared fixture of the window tests. Widgets are looked up by object name at each call, so no
// test holds a pointer between steps. Client 7 is the one the stored launches use by default;
// client 8 exists so that the cost centre test can see the client change.
struct Lancamento : ContasReceber {
    Lancamento()
    {
        firma(1, "ZETA COMERCIO");
        cliente(7, "ANA");
        cliente(8, "BETO");
        concede();
    }
    core::Grade* parc() { return w<core::Grade>("GrdParc"); }
    core::Grade* itensGrade() { return w<core::Grade>("griditens"); }
    QLineEdit* caixa(const char* nome) { return w<QLineEdit>(nome); }
    core::MascaraEdit* data(const char* nome) { return w<core::MascaraEdit>(nome); }
    // Index 3 holds the code, dates, value and document; index 2 holds the item boxes. A widget on
    // a hidden page does not get the keyboard focus, so the tests choose the page before typing or
    // checking the focus.
    void aba(int i) { abas()->setCurrentIndex(i); }
    // Types into a box as the operator does: emptied, focused, the keys.
    void digita(QWidget* caixaDe, const QString& texto)
    {
        // Only a QLineEdit is emptied here; with another kind of widget the keys go to whatever it
        // already holds.
        if (auto* l = qobject_cast<QLineEdit*>(caixaDe))
            l->clear();
        // Moving the focus also makes the box that had it run its leaving checks, so typing here
        // can trigger a message about the previous box.
        caixaDe->setFocus();
        QTest::keyClicks(caixaDe, texto);
    }
    void enter(QWidget* em) { QTest::keyClick(em, Qt::Key_Return); }
    // Whatever Enter sets off, message boxes included, runs inside this call. A test that expects
    // a message must therefore set up its script before calling.
    void digitaEnter(QWidget* caixaDe, const QString& texto)
    {
        digita(caixaDe, texto);
        enter(caixaDe);
    }
    void venc(const QString& texto)
    {
        // The mask is reset and the whole date put in at once, without key events. That lets a
        // test place a date that does not exist, such as 31/02/2025, and check only what Enter or
        // the next box does with it.
        auto* m = data("MskVenc");
        core::ReiniciaMascaraData(m);
        m->setText(texto);
    }
    void chamaCodigo(const QString& codigo)
    {
        // Loads a launch the operator's way, through Enter in the code box. The code may be that
        // of any installment, and the box then shows the first one's.
        aba(3);
        digitaEnter(caixa("txtCod"), codigo);
    }
    // The data rows of a grid, the cells of each joined by "|".
    static QStringList linhas(core::Grade* g, int colunas)
    {
        QStringList l;
        // Row 0 is the heading and the last row is kept empty, so data runs from 1 to Rows() - 2.
        // Three installments give Rows() 5 and the loop reads rows 1 to 3; an empty grid has
        // Rows() 2 and gives an empty list.
        for (int r = 1; r <= g->Rows() - 2; ++r) {
            QStringList c;
            for (int k = 0; k < colunas; ++k)
                c << g->TextMatrix(r, k);
            l << c.join('|');
        }
        return l;
    }
    // The colour is read from the grid's current cell, so this call moves the current row and
    // column and leaves them there. Take care when a later step depends on the selected cell.
    int corTexto(core::Grade* g, int linha, int coluna)
    {
        g->setRow(linha);
        g->setCol(coluna);
        return g->CellForeColor();
    }
    int corFundo(core::Grade* g, int linha, int coluna)
    {
        g->setRow(linha);
        g->setCol(coluna);
        return g->CellBackColor();
    }
};

// ---- "Novo", the code, the dates and the document ---------------------------------

TEST_F(Lancamento, NovoMostraOMaiorCodigoMaisUm)
{
    EXPECT_TRUE(naTela([&] {
        aba(3);
        clica("btnnovo");
        EXPECT_EQ(caixa("txtCod")->text(), "1");
        EXPECT_EQ(data("mskentrada")->Text(), "15/03/2020");
        EXPECT_EQ(foco(), data("mskentrada"));
        // The row is stored while the window is already open. The second "Novo" must read the
        // table again and give 41 + 1 = 42; a counter kept by the window would give 2.
        guarda({.id = 41, .nparcela = 1});
        clica("btnnovo");
        EXPECT_EQ(caixa("txtCod")->text(), "42");
    }));
    // "Novo" only shows a code and reserves nothing: 1 and 42 were both displayed, yet the table
    // holds just the row stored by the test.
    EXPECT_EQ(colunaReceber("COR_ID"), QStringList {"41"});
}

TEST_F(Lancamento, CodigoDaTerceiraParcelaCarregaOLancamentoPelaPrimeira)
{
    lancamentoDeTres();
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("12");
        // Installment 12 was asked for, but the launch is loaded by its first installment: code
        // 10, due date 10/04/2020 rather than 10/06/2020, and the total 3 x 100,00 = 300,00.
        EXPECT_EQ(caixa("txtCod")->text(), "10");
        // The columns are label, due date, value, document and code. Both numbers of the label are
        // padded to two places, hence " 1/ 3".
        EXPECT_EQ(linhas(parc(), 5), (QStringList {" 1/ 3|10/04/2020|100,00|500/1|10", " 2/ 3|10/05/2020|100,00|501/2|11",
                                                   " 3/ 3|10/06/2020|100,00|502/3|12"}));
        EXPECT_EQ(w<QLineEdit>("MskValor")->text(), "300,00");
        EXPECT_EQ(data("MskVenc")->Text(), "10/04/2020");
        EXPECT_EQ(foco(), data("MskVenc"));
    }));
}

TEST_F(Lancamento, CodigoSoComDigitosEInvalidoRecusado)
{
    EXPECT_TRUE(naTela([&] {
        aba(3);
        digita(caixa("txtCod"), "12a");
        EXPECT_EQ(caixa("txtCod")->text(), "12") << "letters are not typed";
        // A code pasted with a letter is refused at Enter.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Código invalido, verifique", Button::Ok);
        // setText does not pass through the key filter tested above, so the text reaches the check
        // made at Enter, which empties the box and keeps the focus there.
        caixa("txtCod")->setText("1'2");
        enter(caixa("txtCod"));
        roteiro.verifyDone();
        EXPECT_EQ(caixa("txtCod")->text(), "");
        EXPECT_EQ(foco(), caixa("txtCod"));
    }));
}

TEST_F(Lancamento, EnterNaDataSemCodigoEsvaziaORecebimento)
{
    EXPECT_TRUE(naTela([&] {
        aba(3);
        caixa("TXTCODIGO")->setText("99");
        caixa("TxtDescriPago")->setText("ANA");
        w<QLineEdit>("MskJuros")->setText("5");
        caixa("txtCod")->clear();
        // Both date boxes must behave alike. TXTCODIGO is filled again in each pass because the
        // pass before has emptied it.
        for (const char* nome : {"mskentrada", "MskVenc"}) {
            SCOPED_TRACE(nome);
            caixa("TXTCODIGO")->setText("99");
            data(nome)->setFocus();
            enter(data(nome));
            EXPECT_EQ(caixa("TXTCODIGO")->text(), "");
            EXPECT_EQ(caixa("TxtDescriPago")->text(), "");
            EXPECT_EQ(w<QLineEdit>("MskJuros")->text(), "0,00");
            EXPECT_EQ(foco(), data(nome)) << "the focus stays";
        }
        // With a code, an invalid date is emptied and the focus moves on.
        caixa("txtCod")->setText("5");
        caixa("TXTCODIGO")->setText("99");
        // February has no 31st, so the box falls back to its empty mask. TXTCODIGO keeps "99" this
        // time because the launch has a code, which is what separates this case from the loop
        // above.
        venc("31/02/2025");
        data("MskVenc")->setFocus();
        enter(data("MskVenc"));
        EXPECT_EQ(data("MskVenc")->Text(), "__/__/____");
        EXPECT_EQ(caixa("TXTCODIGO")->text(), "99");
        EXPECT_NE(foco(), data("MskVenc"));
    }));
}

TEST_F(Lancamento, DocumentoSoNumerosComUmaBarra)
{
    struct Caso { const char* texto; bool aceito; };
    // Accepted texts hold digits and at most one slash. "12/3/4" fails for its second slash, the
    // others for a letter, a hyphen or a quote.
    const Caso casos[] {{"123/2", true}, {"123", true}, {"12/3/4", false}, {"A12", false}, {"12-3", false},
                        {"'12", false}};
    EXPECT_TRUE(naTela([&] {
        aba(3);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            testsupport::ScriptedInteraction roteiro;
            // For an accepted text the script stays empty, as no message is expected; a refused
            // one must raise exactly this message.
            if (!c.aceito)
                roteiro.expect(Icon::Critical, platform::programTitle(), "Digite somente valores numéricos", Button::Ok);
            digitaEnter(caixa("TxtDoc"), c.texto);
            roteiro.verifyDone();
            // A refused document is wiped, not trimmed. QString() is a null string, which Qt
            // compares as equal to an empty text.
            EXPECT_EQ(caixa("TxtDoc")->text(), c.aceito ? QString(c.texto) : QString());
            if (c.aceito)
                EXPECT_NE(foco(), caixa("TxtDoc"));
        }
    }));
}

// ---- The cost centre -------------------------------------------------------------

TEST_F(Lancamento, CentroDeCustoDesconhecidoRecusadoEConhecidoComSeuCliente)
{
    // The centre is tied to client 8, so choosing it must also select BETO in the client box.
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_CLI) VALUES ('7', 'OBRA CENTRO', '8')");
    EXPECT_TRUE(naTela([&] {
        aba(3);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Centro de custo não localizado, verifique.", Button::Ok);
            digita(caixa("TXTCODCCUSTO"), "99");
            // The centre is looked up when its box loses the focus, not at Enter. After a refusal
            // the focus is taken back from TxtObs to the box just emptied.
            caixa("TxtObs")->setFocus();
            roteiro.verifyDone();
            EXPECT_EQ(caixa("TXTCODCCUSTO")->text(), "");
            EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "");
            EXPECT_EQ(foco(), caixa("TXTCODCCUSTO"));
        }
        digita(caixa("TXTCODCCUSTO"), "7");
        caixa("TxtObs")->setFocus();
        EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "OBRA CENTRO");
        // The code is padded with blanks to five places here, so the comparison needs the exact
        // four spaces before the 8.
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "    8 - BETO");
    }));
}

// ---- Items -----------------------------------------------------------------------

TEST_F(Lancamento, ItensNumeradosDepoisDosGuardadosEOTotalNoValor)
{
    // The launch value of 10 equals the five stored items of 2,000 each, so the rise seen at the
    // end comes from the two new items alone.
    guarda({.id = 20, .nparcela = 1, .valor = 10});
    for (const char* n : {"1", "2", "3", "4", "5"})
        item("20", n);
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("20");
        EXPECT_EQ(itensGrade()->Rows() - 2, 5);
        aba(2);
        // Adds one item through the boxes and answers No to adding another. That answer sends the
        // focus to MskValor, so the item page has to be chosen again at the start of each call.
        const auto adiciona = [&](const QString& desc, const QString& qtd, const QString& total) {
            aba(2);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
            digita(caixa("txtdescitem"), desc);
            digita(caixa("txtqtditem"), qtd);
            digita(caixa("txttotalitem"), total);
            clica("cmdadditem");
            roteiro.verifyDone();
            EXPECT_EQ(foco(), w<QLineEdit>("MskValor"));
        };
        adiciona("55 - PARAFUSO", "3", "10");
        adiciona("56 - PORCA", "2,5", "5");
        const QStringList l = linhas(itensGrade(), 6);
        ASSERT_EQ(l.size(), 7);
        // Numbering goes on from the five stored items, and the unit price is total divided by
        // quantity: 10 / 3 = 3,333 and 5 / 2,5 = 2,000. The last column holds "X" for items read
        // from the table and is empty for new ones.
        EXPECT_EQ(l[5], "6|55 - PARAFUSO|3,333|3,000|10,000|");
        EXPECT_EQ(l[6], "7|56 - PORCA|2,000|2,500|5,000|");
        EXPECT_EQ(l[0], "1|55 - PRODUTO|2,000|1,000|2,000|X");
        // The sum of every row, the stored ones too.
        EXPECT_EQ(w<QLineEdit>("MskValor")->text(), "25,00");
        EXPECT_EQ(caixa("txtdescitem")->text(), "");
        EXPECT_EQ(caixa("txtqtditem")->text(), "");
        EXPECT_EQ(caixa("txttotalitem")->text(), "");
    }));
    // Nothing is written until the launch is saved.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PRODUTOS_CONTA_REC").campo(0).toInt(), 5);
}

TEST_F(Lancamento, PrimeiroItemDeUmNovoLancamentoEUm)
{
    EXPECT_TRUE(naTela([&] {
        aba(3);
        clica("btnnovo");
        aba(2);
        testsupport::ScriptedInteraction roteiro;
        // Code 1 has no stored items, so numbering begins at 1. The typed "7,5" is listed with
        // three places, and with a quantity of 1 the unit price equals the total.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja adicionar outro item ?", Button::No, Button::No);
        digita(caixa("txtdescitem"), "PECA");
        digita(caixa("txtqtditem"), "1");
        digita(caixa("txttotalitem"), "7,5");
        clica("cmdadditem");
        roteiro.verifyDone();
        EXPECT_EQ(linhas(itensGrade(), 6), QStringList {"1|PECA|7,500|1,000|7,500|"});
    }));
}

TEST_F(Lancamento, VerificacoesDoADD)
{
    // A null mensagem means that no message is expected and the focus goes to MskValor. Icon::None
    // with a message also selects the program title as the caption instead of ATENCAO.
    struct Caso { const char* desc; const char* qtd; const char* total; const char* codigo; const char* mensagem;
                  Icon icone; };
    // The first two rows leave quietly: no description with no quantity, whatever the total, and
    // quantity 1 with no total. From quantity 2 on, a missing total is an error, and an item
    // without a launch code is refused.
    const Caso casos[] {
        {"", "", "5", "1", nullptr, Icon::None},                       // nothing to add: focus to the total
        {"PECA", "1", "", "1", nullptr, Icon::None},
        {"", "2", "5", "1", "Verifique a descrição digitada", Icon::Critical},
        {"PECA", "0", "5", "1", "Verifique a quantidade digitada", Icon::Critical},
        {"PECA", "2", "", "1", "Verifique o total digitado", Icon::Critical},
        {"PECA", "2", "5", "", "Falta escolher uma conta", Icon::None},
    };
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.desc) + "/" + c.qtd + "/" + c.total + "/" + c.codigo);
            aba(3);
            // The code is set without Enter, so no launch is loaded; the ADD button only needs to
            // see whether the box is filled.
            caixa("txtCod")->setText(c.codigo);
            aba(2);
            testsupport::ScriptedInteraction roteiro;
            if (c.mensagem)
                roteiro.expect(c.icone, c.icone == Icon::None ? platform::programTitle() : ATENCAO, c.mensagem,
                               Button::Ok);
            // The boxes are filled with setText, so the key filter cannot alter the values before
            // the ADD button checks them.
            caixa("txtdescitem")->setText(c.desc);
            caixa("txtqtditem")->setText(c.qtd);
            caixa("txttotalitem")->setText(c.total);
            clica("cmdadditem");
            roteiro.verifyDone();
            // Two rows are the heading and the empty last row, the layout of a grid without items.
            EXPECT_EQ(itensGrade()->Rows(), 2) << "nothing added";
            if (!c.mensagem)
                EXPECT_EQ(foco(), w<QLineEdit>("MskValor"));
        }
    }));
}

TEST_F(Lancamento, CaixasDeQuantidadeETotalSoNumerosEUmSeparador)
{
    EXPECT_TRUE(naTela([&] {
        aba(2);
        // Letters are dropped, the point is entered as a comma, and a second separator is ignored:
        // 1, then the comma from the point, then 5 and 2 give "1,52".
        digita(caixa("txtqtditem"), "1a.5,2x");
        EXPECT_EQ(caixa("txtqtditem")->text(), "1,52");
        digita(caixa("txttotalitem"), "'10,,5");
        EXPECT_EQ(caixa("txttotalitem")->text(), "10,5");
        // Leaving: the total with two decimals, an empty quantity "1".
        caixa("txtqtditem")->clear();
        // The empty quantity box must first get the focus and then lose it, since the default "1"
        // is filled in on leaving.
        caixa("txtqtditem")->setFocus();
        caixa("txttotalitem")->setFocus();
        EXPECT_EQ(caixa("txtqtditem")->text(), "1");
        caixa("txtdescitem")->setFocus();
        EXPECT_EQ(caixa("txttotalitem")->text(), "10,50");
    }));
}

TEST_F(Lancamento, ExcluirItemGuardaAMarcaENaoMudaOValor)
{
    guarda({.id = 20, .nparcela = 1, .valor = 10});
    item("20", "1", "PARAFUSO");
    item("20", "2", "PORCA");
    // The "Excluido - " prefix in the description is the mark of a deleted item. This row exists
    // from the start and must be neither listed in the grid nor changed by the deletion below.
    item("20", "3", "Excluido - 55 - ARRUELA");
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("20");
        EXPECT_EQ(linhas(itensGrade(), 2), (QStringList {"1|55 - PARAFUSO", "2|55 - PORCA"}));
        // The value is kept from before the deletion, because removing an item must leave the
        // launch value as it was. Adding items, in contrast, puts their sum there.
        const QString valor = w<QLineEdit>("MskValor")->text();
        aba(2);
        {
            // No keeps the item.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o item selecionado ?", Button::No, Button::Yes);
            duploClique(*itensGrade(), 2);
            roteiro.verifyDone();
            EXPECT_EQ(itensGrade()->Rows() - 2, 2);
        }
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir o item selecionado ?", Button::Yes, Button::Yes);
        duploClique(*itensGrade(), 2);
        roteiro.verifyDone();
        EXPECT_EQ(linhas(itensGrade(), 2), QStringList {"1|55 - PARAFUSO"});
        EXPECT_EQ(w<QLineEdit>("MskValor")->text(), valor);
        // The empty last row is no item.
        duploClique(*itensGrade(), 2);
    }));
    // Unlike an added item, a deletion is written at once, with no save of the launch. The row
    // stays in the table, and its description becomes "Excluido - " plus the text shown in the
    // grid, code included.
    QStringList guardados;
    for (core::Registros r = cx().consulta("SELECT prd_item, prd_desc FROM PRODUTOS_CONTA_REC ORDER BY prd_item");
         !r.eof(); r.proximo())
        guardados << r.texto(0) + "|" + r.texto(1);
    EXPECT_EQ(guardados, (QStringList {"1|PARAFUSO", "2|Excluido - 55 - PORCA", "3|Excluido - 55 - ARRUELA"}));
}

// ---- Installment generation ------------------------------------------------------

TEST(GeracaoDeParcelas, ValoresVencimentosEDocumentos)
{
    // The expected strings join due date, value and document of each installment, so a single list
    // comparison covers all three and their order.
    struct Caso { const char* total; int n; QDate primeiro; const char* documento; QStringList esperadas; };
    // Each value is rounded to cents and the last one takes the difference: 100 in three gives
    // 33,33, 33,33 and 33,34, while 200 gives 66,67, 66,67 and 66,66. Due dates are counted from
    // the first, so 31/01 goes to 28/02 and then back to 31/03, not 28/03. A numeric document
    // counts up, "7/5" loses its old suffix, and "AB" stays the same with only the suffix rising.
    const Caso casos[] {
        {"100,00", 3, QDate(2025, 1, 10), "", {"10/01/2025 33,33 1/1", "10/02/2025 33,33 2/2", "10/03/2025 33,34 3/3"}},
        {"100", 4, QDate(2025, 1, 31), "500",
         {"31/01/2025 25,00 500/1", "28/02/2025 25,00 501/2", "31/03/2025 25,00 502/3", "30/04/2025 25,00 503/4"}},
        {"90", 3, QDate(2025, 11, 15), "0", {"15/11/2025 30,00 0/1", "15/12/2025 30,00 1/2", "15/01/2026 30,00 2/3"}},
        {"200", 3, QDate(2024, 1, 31), "7/5", {"31/01/2024 66,67 7/1", "29/02/2024 66,67 8/2", "31/03/2024 66,66 9/3"}},
        {"10", 2, QDate(2025, 8, 31), "AB", {"31/08/2025 5,00 AB/1", "30/09/2025 5,00 AB/2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        QStringList vistas;
        // The result of Decimal::le is dereferenced without a check, so each total in the table
        // must be a readable number.
        for (const finance::ParcelaGerada& p :
             finance::GeraParcelas(*core::Decimal::le(QString::fromUtf8(c.total)), c.n, c.primeiro, c.documento))
            vistas << p.vencimento.toString("dd/MM/yyyy") + " " + p.valor.formata(2) + " " + p.documento;
        EXPECT_EQ(vistas, c.esperadas);
    }
    // A count of zero gives an empty list and no division by zero.
    EXPECT_TRUE(finance::GeraParcelas(core::Decimal(100), 0, QDate(2025, 1, 1), "").isEmpty());
    // Each side of the label is padded to two places, so 12 takes no blank while 2 does.
    EXPECT_EQ(finance::RotuloParcela(2, 12), " 2/12");
    // The text left in the document box after generating: an empty one becomes "1/1", a bare
    // number gains "/1", and one that already has a slash is kept.
    EXPECT_EQ(finance::DocumentoDaGeracao(""), "1/1");
    EXPECT_EQ(finance::DocumentoDaGeracao("500"), "500/1");
    EXPECT_EQ(finance::DocumentoDaGeracao("500/2"), "500/2");
}

// Adds the steps for generating installments to the launch fixture: prepara fills what the
// generator reads, then geraCom types the count and answers the question.
struct Geracao : Lancamento {
    // "Novo" comes first because it clears the launch; values set before it would be lost. A valid
    // due date must be in place before the count is typed, since the count box refuses any key
    // without one.
    void prepara(const QString& total, const QString& primeiro, const QString& documento)
    {
        aba(3);
        clica("btnnovo");
        w<QLineEdit>("MskValor")->setText(total);
        venc(primeiro);
        caixa("TxtDoc")->setText(documento);
    }
    // pergunta is false for a count of one on a new launch, where the grid is only emptied and no
    // question is asked.
    void geraCom(const QString& n, bool pergunta = true)
    {
        testsupport::ScriptedInteraction roteiro;
        if (pergunta)
            roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::Yes,
                           Button::No);
        digitaEnter(caixa("TxtParcela"), n);
        roteiro.verifyDone();
    }
};

TEST_F(Geracao, EnterGeraAsParcelasNaGrade)
{
    // doc is the document before generating and docDepois the one in the box afterwards, as the
    // generation rewrites that box too.
    struct Caso { const char* total; const char* primeiro; const char* n; const char* doc; const char* docDepois;
                  QStringList esperadas; };
    // The same rules as the generator's own test, now through the window. "1.000,00" also shows
    // that the thousands point is read properly: 1000 / 4 = 250,00. The code column is empty
    // because these installments are not stored.
    const Caso casos[] {
        {"100,00", "10/01/2025", "3", "", "1/1",
         {" 1/ 3|10/01/2025|33,33|1/1|", " 2/ 3|10/02/2025|33,33|2/2|", " 3/ 3|10/03/2025|33,34|3/3|"}},
        {"1.000,00", "31/01/2025", "4", "500", "500/1",
         {" 1/ 4|31/01/2025|250,00|500/1|", " 2/ 4|28/02/2025|250,00|501/2|", " 3/ 4|31/03/2025|250,00|502/3|",
          " 4/ 4|30/04/2025|250,00|503/4|"}},
        {"30", "15/11/2025", "3", "", "1/1",
         {" 1/ 3|15/11/2025|10,00|1/1|", " 2/ 3|15/12/2025|10,00|2/2|", " 3/ 3|15/01/2026|10,00|3/3|"}},
        {"30", "31/01/2024", "3", "", "1/1",
         {" 1/ 3|31/01/2024|10,00|1/1|", " 2/ 3|29/02/2024|10,00|2/2|", " 3/ 3|31/03/2024|10,00|3/3|"}},
        {"30", "31/08/2025", "2", "", "1/1", {" 1/ 2|31/08/2025|15,00|1/1|", " 2/ 2|30/09/2025|15,00|2/2|"}},
    };
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.primeiro);
            // prepara clicks "Novo", so each pass starts as a new launch, free of the grid and
            // document left by the pass before.
            prepara(c.total, c.primeiro, c.doc);
            geraCom(c.n);
            EXPECT_EQ(linhas(parc(), 5), c.esperadas);
            EXPECT_EQ(caixa("TxtDoc")->text(), c.docDepois);
            EXPECT_EQ(parc()->Rows(), c.esperadas.size() + 2) << "one empty row at the end";
            EXPECT_EQ(foco(), caixa("TxtDoc")) << "the focus moves on";
        }
        // One installment: the grid back to its empty layout, no question.
        geraCom("1", false);
        EXPECT_EQ(parc()->Rows(), 2);
    }));
}

TEST_F(Geracao, MensalSempreUmaParcelaEDataInvalidaEmQualquerTecla)
{
    EXPECT_TRUE(naTela([&] {
        prepara("100", "10/01/2025", "");
        w<QComboBox>("CmbDoc")->setEditText("Mensal");
        caixa("TxtParcela")->setText("3");
        caixa("TxtParcela")->setFocus();
        EXPECT_EQ(foco(), caixa("TxtObs")) << "a monthly launch skips the count";
        caixa("TxtParcela")->setText("3");
        // The key is sent to the box directly although the focus went to TxtObs. This reaches the
        // Enter handling itself, which must also force a monthly launch to one installment.
        QTest::keyClick(caixa("TxtParcela"), Qt::Key_Return);
        EXPECT_EQ(caixa("TxtParcela")->text(), "1");
        EXPECT_EQ(parc()->Rows(), 2);
        // Any key with an invalid first due date.
        w<QComboBox>("CmbDoc")->setEditText("Outros");
        venc("31/02/2025");
        // A digit and Enter are both tried because the date is checked at each key, before it
        // takes effect. The 5 is swallowed, so the box still holds "2", and the focus goes to the
        // due date.
        for (Qt::Key k : {Qt::Key_5, Qt::Key_Return}) {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, platform::programTitle(), "Data de vencimento inválida!", Button::Ok);
            caixa("TxtParcela")->setText("2");
            caixa("TxtParcela")->setFocus();
            QTest::keyClick(caixa("TxtParcela"), k);
            roteiro.verifyDone();
            EXPECT_EQ(foco(), data("MskVenc"));
            EXPECT_EQ(caixa("TxtParcela")->text(), "2");
        }
        // Not numeric.
        venc("10/01/2025");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, platform::programTitle(), "Favor digitar somente valores numéricos", Button::Ok);
        caixa("TxtParcela")->setText("2x");
        caixa("TxtParcela")->setFocus();
        QTest::keyClick(caixa("TxtParcela"), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_EQ(caixa("TxtParcela")->text(), "1");
        EXPECT_EQ(foco(), caixa("TxtParcela"));
        // Leaving with letters.
        caixa("TxtParcela")->setText("x");
        caixa("TxtObs")->setFocus();
        EXPECT_EQ(caixa("TxtParcela")->text(), "1");
    }));
}

TEST_F(Geracao, NaoAPerguntaDevolveAQuantidadeDaGrade)
{
    EXPECT_TRUE(naTela([&] {
        prepara("100", "10/01/2025", "");
        geraCom("3");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::No, Button::No);
        digitaEnter(caixa("TxtParcela"), "5");
        roteiro.verifyDone();
        // The 5 is dropped and the count goes back to the number of rows in the grid. It is left
        // selected, so the next key typed replaces it.
        EXPECT_EQ(caixa("TxtParcela")->text(), "3");
        EXPECT_EQ(parc()->Rows() - 2, 3);
        EXPECT_EQ(caixa("TxtParcela")->selectedText(), "3");
        // An empty grid gives 1.
        clica("btnnovo");
        w<QLineEdit>("MskValor")->setText("100");
        venc("10/01/2025");
        // After "Novo" the grid has no data rows, but the count restored on No is 1, not 0.
        testsupport::ScriptedInteraction outro;
        outro.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::No, Button::No);
        digitaEnter(caixa("TxtParcela"), "4");
        outro.verifyDone();
        EXPECT_EQ(caixa("TxtParcela")->text(), "1");
    }));
}

TEST_F(Geracao, LancamentoGuardadoRecarregaOuGeraComSeusCodigos)
{
    lancamentoDeTres();
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        // Changed grid values, then No to the edit question: the stored values come back.
        parc()->setTextMatrix(1, 2, "1,00");
        // The box gets a date other than the stored 10/04/2020. The dates in the grid then show
        // whether the rows were read from the table or generated from the box.
        venc("20/07/2020");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::Yes,
                       Button::No);
        // The second question comes only when the typed count equals the stored one. With 4
        // against 3 stored installments, geraCom below expects just the first question.
        roteiro.expect(Icon::Question, ATENCAO,
                       "Deseja editar as parcelas desse registro ?\nObs.: Se 'não' será carregado os dados iniciais.",
                       Button::No, Button::No);
        digitaEnter(caixa("TxtParcela"), "3");
        roteiro.verifyDone();
        // The changed 1,00 is back to 100,00 and the dates are the stored ones. This reload writes
        // the labels without padding, "1/3", unlike the first load and the generation.
        EXPECT_EQ(linhas(parc(), 5), (QStringList {"1/3|10/04/2020|100,00|500/1|10", "2/3|10/05/2020|100,00|501/2|11",
                                                   "3/3|10/06/2020|100,00|502/3|12"}));
        // Four: generated from the box, the stored installments keeping their codes.
        geraCom("4");
        // 300,00 in four is 75,00 each, and the dates run from the box. The first three rows keep
        // codes 10, 11 and 12, so they still point to their stored rows; the fourth has no code.
        EXPECT_EQ(linhas(parc(), 5),
                  (QStringList {" 1/ 4|20/07/2020|75,00|500/1|10", " 2/ 4|20/08/2020|75,00|501/2|11",
                                " 3/ 4|20/09/2020|75,00|502/3|12", " 4/ 4|20/10/2020|75,00|503/4|"}));
        // Three again, Yes to editing: generated, with the codes.
        testsupport::ScriptedInteraction sim;
        sim.expect(Icon::Question, ATENCAO, "Deseja alterar as informações das parcelas ?", Button::Yes, Button::No);
        sim.expect(Icon::Question, ATENCAO,
                   "Deseja editar as parcelas desse registro ?\nObs.: Se 'não' será carregado os dados iniciais.",
                   Button::Yes, Button::No);
        digitaEnter(caixa("TxtParcela"), "3");
        sim.verifyDone();
        EXPECT_EQ(linhas(parc(), 5), (QStringList {" 1/ 3|20/07/2020|100,00|500/1|10", " 2/ 3|20/08/2020|100,00|501/2|11",
                                                   " 3/ 3|20/09/2020|100,00|502/3|12"}));
    }));
    // Reloading and generating change only the grid. The stored values stay at 100 each although
    // the grid showed 75,00 for a while.
    EXPECT_EQ(colunaReceber("COR_VARPAC"), (QStringList {"100", "100", "100"})) << "nothing written";
}

// ---- Loading a launch ------------------------------------------------------------

TEST_F(Lancamento, CarregaSegundaParcelaComOTotalEAsTres)
{
    lancamentoDeTres();
    // Only installment 12 gets the fiscal flag, so the check box below, ticked while 11 is loaded,
    // shows which row the flag is taken from.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_OBS = 'OBS X', COR_CCUSTO = '', COR_FISCAL = 'S' WHERE COR_ID = 12");
    EXPECT_TRUE(naTela([&] {
        aba(3);
        // With no Enter the code is not moved to the first installment. The due date and document
        // are then those of installment 2, while the value and the grid still cover the whole
        // launch.
        caixa("txtCod")->setText("11");
        // Loaded straight, as the double click of the open list loads it.
        form().CARREGA_CONTA();
        EXPECT_EQ(w<QLineEdit>("MskValor")->text(), "300,00");
        EXPECT_EQ(data("MskVenc")->Text(), "10/05/2020");
        EXPECT_EQ(data("mskentrada")->Text(), "03/01/2020");
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "00007 - ANA");
        EXPECT_EQ(caixa("TxtParcela")->text(), "3");
        EXPECT_EQ(caixa("TxtDoc")->text(), "501/2");
        EXPECT_EQ(caixa("TXTNF")->text(), "NF9");
        EXPECT_EQ(w<QComboBox>("txtDesc")->currentText(), "MENSALIDADE");
        EXPECT_EQ(w<QComboBox>("CmbDoc")->currentText(), "Boleto");
        EXPECT_TRUE(w<QCheckBox>("chkFiscal")->isChecked()) << "the highest installment's";
        EXPECT_EQ(linhas(parc(), 1), (QStringList {" 1/ 3", " 2/ 3", " 3/ 3"}));
        EXPECT_TRUE(w("btnsalvar")->isVisible());
        EXPECT_TRUE(w("btnsalvar")->isEnabled());
        EXPECT_FALSE(w("FraEdtParc")->isVisible());
        // The window also keeps the installments it loaded, all three and not only the one asked
        // for.
        EXPECT_EQ(form().parcelasCarregadas().size(), 3);
    }));
}

TEST_F(Lancamento, ParcelaRecebidaAvisaUmaVezTravaEPintaDeVermelho)
{
    guarda({.id = 10, .parcela = 1, .status = "S", .log = "CAD. PARC.     1   7 02/01/20 10:00:00| PAGAMENTO 7"});
    guarda({.id = 11, .parcela = 2, .status = "S", .log = "CAD. PARC.     1   7 02/01/20 10:00:00| PAGAMENTO 7"});
    guarda({.id = 12, .parcela = 3});
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction roteiro;
        // Two installments are received, but the script holds a single message, so a second notice
        // would break the test.
        roteiro.expect(Icon::Information, ATENCAO,
                       "Existem parcelas que já foram pagas, na exclusão serão excluidas somente as abertas! ",
                       Button::Ok);
        chamaCodigo("12");
        roteiro.verifyDone();
        // A received installment is marked by "#PG#" joined to its due date in the grid, so code
        // that reads that cell as a date has to allow for the suffix.
        EXPECT_EQ(linhas(parc(), 2), (QStringList {" 1/ 3|10/04/2020#PG#", " 2/ 3|10/04/2020#PG#", " 3/ 3|10/04/2020"}));
        // The whole row is coloured, all five columns from 0 to 4; the open third row must keep
        // another colour.
        for (int c = 0; c <= 4; ++c)
            EXPECT_EQ(corTexto(parc(), 1, c), 255) << c;
        EXPECT_NE(corTexto(parc(), 3, 0), 255);
        // One received installment is enough to lock the count and disable Salvar, which keeps the
        // launch from being generated again over a payment.
        EXPECT_FALSE(caixa("TxtParcela")->isEnabled());
        EXPECT_FALSE(w("btnsalvar")->isEnabled());
        // Received rows carry a longer log: Salvar and Excluir stay.
        EXPECT_TRUE(w("btnsalvar")->isVisible());
        EXPECT_TRUE(w("btnexcluir")->isVisible());
    }));
}

TEST_F(Lancamento, LancamentoComLinhaExcluidaEscondeSalvarEExcluir)
{
    lancamentoDeTres();
    // Only the last installment is marked "D" and the launch is called by the first, so a single
    // deleted row anywhere in it hides both buttons.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_STATUS = 'D' WHERE COR_ID = 12");
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        EXPECT_EQ(parc()->Rows() - 2, 3) << "deleted rows are listed too";
        EXPECT_FALSE(w("btnsalvar")->isVisible());
        EXPECT_FALSE(w("btnexcluir")->isVisible());
        // "Novo" shows them again.
        clica("btnnovo");
        EXPECT_TRUE(w("btnsalvar")->isVisible());
    }));
}

TEST_F(Lancamento, ParcelaUnicaRecebidaCarregaComoAberta)
{
    // varpac and valor differ on purpose: the box must show 80,00, the installment's own value,
    // and not 999. The row is received, yet a launch of one installment raises no notice and locks
    // nothing.
    guarda({.id = 30, .nparcela = 1, .varpac = 80, .status = "S", .documento = "77", .valor = 999, .obs = "PAGO",
            .fiscal = "S"});
    item("30", "1", "PARAFUSO");
    item("30", "2", "Excluido - 55 - PORCA");
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("30");
        EXPECT_EQ(w<QLineEdit>("MskValor")->text(), "80,00") << "the installment's value";
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "    7 - ANA");
        EXPECT_EQ(caixa("TxtObs")->text(), "PAGO");
        EXPECT_EQ(caixa("TxtDoc")->text(), "77");
        EXPECT_TRUE(w<QCheckBox>("chkFiscal")->isChecked());
        EXPECT_EQ(parc()->Rows(), 2) << "no grid rows";
        EXPECT_TRUE(w("btnsalvar")->isEnabled());
        EXPECT_TRUE(caixa("TxtParcela")->isEnabled());
        EXPECT_EQ(linhas(itensGrade(), 6), QStringList {"1|55 - PARAFUSO|2,000|1,000|2,000|X"});
    }));
}

TEST_F(Lancamento, CodigoSemLinhaOuSemClienteOuExcluido)
{
    // Client 99 is not stored. Such a launch cannot be loaded and gets the same message as a code
    // without a row, whereas a deleted one has its own message.
    guarda({.id = 40, .nparcela = 1, .cliente = 99});
    guarda({.id = 41, .nparcela = 1, .status = "D"});
    struct Caso { const char* codigo; const char* mensagem; };
    const Caso casos[] {{"5", "Não há conta a receber com esse código, verifique"},
                        {"40", "Não há conta a receber com esse código, verifique"},
                        {"41", "Essa conta foi excluida"}};
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo);
            // A value is put in first so that the later "0,00" proves the form was cleared.
            w<QLineEdit>("MskValor")->setText("5");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Information, ATENCAO, c.mensagem, Button::Ok);
            chamaCodigo(c.codigo);
            roteiro.verifyDone();
            // After each refusal a new launch is begun. Its code is 41 + 1, so a deleted row still
            // counts towards the highest code.
            EXPECT_EQ(caixa("txtCod")->text(), "42") << "a fresh launch";
            EXPECT_EQ(w<QLineEdit>("MskValor")->text(), "0,00");
            EXPECT_EQ(foco(), data("mskentrada"));
        }
    }));
}

// ---- The installment editor ------------------------------------------------------

struct Editor : Lancamento {
    void abreEdicao(int linha)
    {
        duploClique(*parc(), linha);
    }
    // The save is triggered by Enter in the last box, and its question and any refusal appear
    // inside this call, so the script must be ready beforehand.
    void editaESalva(const QString& valor, const QString& vencimento, const QString& documento)
    {
        w<QLineEdit>("MskValParc")->setText(valor);
        auto* d = data("MskDtParc");
        core::ReiniciaMascaraData(d);
        d->setText(vencimento);
        caixa("TxtNdocparc")->setText(documento);
        caixa("TxtNdocparc")->setFocus();
        enter(caixa("TxtNdocparc"));
    }
    // Reads the installment back from the table, not from the grid, so a test can tell what was
    // written from what is only displayed.
    QString linhaGuardada(int id)
    {
        core::Registros r = cx().consulta(
            "SELECT COR_VARPAC, COR_VENC, COR_DOCUMENTO, COR_STATUS FROM CONTAS_RECEBER WHERE COR_ID = ?", {id});
        return r.texto(0) + "|" + core::FormataDataSql(r.texto(1)) + "|" + r.texto(2) + "|" + r.texto(3);
    }
};

TEST_F(Editor, SimGravaSoAquelaParcelaENaoMudaNada)
{
    lancamentoDeTres();
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        abreEdicao(2);
        EXPECT_TRUE(w("FraEdtParc")->isVisible());
        EXPECT_EQ(w<QLabel>("LblParcela")->text(), " 2");
        EXPECT_EQ(data("MskDtParc")->Text(), "10/05/2020");
        EXPECT_EQ(caixa("TxtNdocparc")->text(), "501/2");
        EXPECT_EQ(foco(), w<QLineEdit>("MskValParc"));
        // While the frame is open the row is marked with 65280, which is 0x00FF00, green. Once the
        // frame closes, the cell must be back to 0xFFFFFF.
        EXPECT_EQ(corFundo(parc(), 2, 4), 65280);
        {
            // No: neither the grid nor the table.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 2 ?", Button::No,
                           Button::No);
            editaESalva("50", "20/05/2020", "900");
            roteiro.verifyDone();
            EXPECT_EQ(linhas(parc(), 4)[1], " 2/ 3|10/05/2020|100,00|501/2");
            EXPECT_FALSE(w("FraEdtParc")->isVisible());
            EXPECT_EQ(corFundo(parc(), 2, 4), 0xFFFFFF);
        }
        abreEdicao(2);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 2 ?", Button::Yes,
                       Button::No);
        editaESalva("50,5", "20/05/2020", "900/2");
        roteiro.verifyDone();
        // The typed "50,5" is shown with two decimals, and the row changes without the launch
        // being loaded again.
        EXPECT_EQ(linhas(parc(), 4)[1], " 2/ 3|20/05/2020|50,50|900/2");
        EXPECT_FALSE(w("FraEdtParc")->isVisible());
        // Edited again after its own save: the values it wrote are the loaded ones now.
        abreEdicao(2);
        testsupport::ScriptedInteraction denovo;
        denovo.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 2 ?", Button::Yes,
                      Button::No);
        editaESalva("60", "21/05/2020", "900/2");
        denovo.verifyDone();
    }));
    // The neighbours keep their 100: a new value on one installment is not spread over the others,
    // so the stored sum is now 260.
    EXPECT_EQ(linhaGuardada(10), "100|2020-04-10|500/1|N");
    EXPECT_EQ(linhaGuardada(11), "60|2020-05-21|900/2|N");
    EXPECT_EQ(linhaGuardada(12), "100|2020-06-10|502/3|N");
}

TEST_F(Editor, QuantidadeDiferenteRecebidaEAlteradaPorOutroTerminalRecusadas)
{
    guarda({.id = 10, .parcela = 1, .status = "S", .log = "CAD. PARC.     1   7 02/01/20 10:00:00| PAGAMENTO 7"});
    guarda({.id = 11, .parcela = 2});
    guarda({.id = 12, .parcela = 3});
    // The state of the receivables before any attempt, compared at the end to show that none of
    // the refused saves wrote something.
    const QString antes = receber();
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction aviso;
        aviso.expect(Icon::Information, ATENCAO, testsupport::Contendo("já foram pagas"), Button::Ok);
        chamaCodigo("10");
        aviso.verifyDone();
        // The count no longer matches the grid: refused at the double click.
        caixa("TxtParcela")->setText("2");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Operação não permitida, verifique as parcelas.", Button::Ok);
            abreEdicao(2);
            roteiro.verifyDone();
            EXPECT_FALSE(w("FraEdtParc")->isVisible());
        }
        // The received installment has disabled this box for the operator, but setText still works
        // on a disabled widget, which lets the test change the count.
        caixa("TxtParcela")->setText("3");
        // The frame open, then the count changed: refused at the save.
        abreEdicao(2);
        caixa("TxtParcela")->setText("4");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 2 ?", Button::Yes,
                           Button::No);
            // The count is checked again after the Yes, because it may have changed since the
            // frame was opened. The question therefore comes before the refusal.
            roteiro.expect(Icon::Critical, ATENCAO, "Operação não permitida, verifique as parcelas.", Button::Ok);
            editaESalva("1", "01/01/2021", "1");
            roteiro.verifyDone();
        }
        caixa("TxtParcela")->setText("3");
        // The received installment.
        abreEdicao(1);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 1 ?", Button::Yes,
                           Button::No);
            // The frame opens for a received installment too; the refusal comes only after the
            // Yes, and the row keeps its "#PG#" mark.
            roteiro.expect(Icon::Critical, ATENCAO, "Parcela já recebida, não pode ser alterada.", Button::Ok);
            editaESalva("1", "01/01/2021", "1");
            roteiro.verifyDone();
            EXPECT_EQ(linhas(parc(), 3)[0], " 1/ 3|10/04/2020#PG#|100,00");
        }
        // Another workstation received installment 3 after the load.
        testsupport::BancoDeTeste::instancia().admin().executa(
            "UPDATE CONTAS_RECEBER SET COR_STATUS = 'S' WHERE COR_ID = 12");
        abreEdicao(3);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 3 ?", Button::Yes,
                           Button::No);
            // The window still holds installment 3 as open, so the received check does not stop
            // it. The save finds that the stored row no longer matches what was loaded and gives
            // up.
            roteiro.expect(Icon::Warning, ATENCAO, core::MensagemRegistroAlterado(), Button::Ok);
            editaESalva("1", "01/01/2021", "1");
            roteiro.verifyDone();
            EXPECT_EQ(linhas(parc(), 4)[2], " 3/ 3|10/04/2020|100,00|") << "the grid as it was";
        }
    }));
    // Undoes the change the test itself made as the other workstation; otherwise the comparison
    // with antes would fail on that status.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_STATUS = 'N' WHERE COR_ID = 12");
    EXPECT_EQ(receber(), antes) << "nothing written";
}

TEST_F(Editor, TextosQueAColunaNaoGuardaRecusados)
{
    lancamentoDeTres();
    const QString antes = receber();
    EXPECT_TRUE(naTela([&] {
        chamaCodigo("10");
        abreEdicao(1);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 1 ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Critical, ATENCAO, "Nº Documento aceita no máximo 100 caracteres, verifique.", Button::Ok);
        // 5000 characters are far above the limit of 100. The length is checked after the Yes and
        // before anything reaches the table, so the grid row stays unchanged.
        editaESalva("1", "01/01/2021", QString(5000, 'A'));
        roteiro.verifyDone();
        EXPECT_EQ(linhas(parc(), 4)[0], " 1/ 3|10/04/2020|100,00|500/1");
        // Quotes are data.
        abreEdicao(1);
        testsupport::ScriptedInteraction aspas;
        aspas.expect(Icon::Question, ATENCAO, "Deseja salvar as alterações na parcela nº 1 ?", Button::Yes,
                     Button::No);
        // Value and due date are typed just as they are stored, so the document is the only
        // difference this save makes. Both kinds of quote must arrive in the column unchanged.
        editaESalva("100", "10/04/2020", "5'0\"0");
        aspas.verifyDone();
    }));
    EXPECT_EQ(cx().consulta("SELECT COR_DOCUMENTO FROM CONTAS_RECEBER WHERE COR_ID = 10").texto(0), "5'0\"0");
    // With the old document put back, the comparison with antes shows that the save left the rest
    // of the receivables alone.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_DOCUMENTO = '500/1' WHERE COR_ID = 10");
    EXPECT_EQ(receber(), antes) << "only the document was written";
}

} // namespace
