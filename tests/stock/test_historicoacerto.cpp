// The history tab of the stock entry window over a fixture of saved
// operations: the filters one by one, their rules, the empty search widening
// the dates, the row click with its items and marks, the payables of a note,
// the clearing buttons and "Estornar" with its question, password and refresh.
#include "abahistorico.h"

#include "shell/senhas.h"
#include "widgets/twips.h"

namespace {

using namespace cenarioacerto;

const QString NENHUM = QStringLiteral("Nenhum registro encontrado");
const QString PERGUNTA_ESTORNO = QStringLiteral("Deseja realmente estornar a requisição selecionada ?");
// The code and description of the MOTIVO_PERDA row below, joined by a dash, which is how operation
// 4 stores its reason. The apostrophes would break a search that pasted the text into its SQL.
const QString MOTIVO = QStringLiteral("1-QUEBRA 'VIDRO'");

// Ten operations, with dates and flags chosen so that each filter picks out a few of them. The
// lists come newest first, so the full order is 5, 4, 3, 2, 1, 9, 8, 10, 6. Operation 7, with
// status "E", is in none of the expected lists. Adding or moving an operation here means going
// through the expected ids of all the tests.
struct Historico : AbaHistorico {
    Historico()
    {
        banco().executa("DROP TRIGGER IF EXISTS FALHA_ESTORNO_TELA");
        for (const char* t : {"PRODUTOS", "REQUISICAO", "ITEM_REQUISICAO", "CONTAS", "CONTAS_APAGAR", "PACOTE"})
            banco().executa(QString("DELETE FROM ") + t);
        // Takes out just the two codes inserted next and leaves the other rows of the table alone.
        banco().executa("DELETE FROM SENHA_ABERTURA WHERE SHCOD IN (77, 78)");
        banco().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM) VALUES (77, 'MARIA CONFERENTE'), (78, 'JOSE')");
        // Suppliers 5 and 6 share one name on purpose: the click on operation 5, whose item
        // belongs to 6, shows which code is filled in when the name fits both.
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (5, 'DISTRIBUIDORA ALFA'), "
                        "(6, 'DISTRIBUIDORA ALFA'), (9, 'BETA LTDA')");
        // Doubled apostrophes are SQL's way of writing one, so the description stored is QUEBRA
        // 'VIDRO'.
        banco().executa("INSERT INTO MOTIVO_PERDA (MOT_COD, MOT_DSC) VALUES ('1', 'QUEBRA ''VIDRO''')");
        for (const auto& [codigo, nome, estoque] : {std::tuple {"P1", "ARROZ 5KG", "25"}, {"P2", "FEIJAO 1KG", "0"},
                                                    {"P3", "OLEO 900ML", "11"}})
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE, PROD_STATUS) "
                            "VALUES (?, ?, ?, 'A')",
                            {codigo, nome, estoque});
        // Five units to the package, for P1 and supplier 5: the 10 units of operation 1 show as 2
        // packages.
        banco().executa("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) "
                        "VALUES ('P1', 'CX5', '5', '5')");
        // id, date, operator, flags (despesa interna, bonificação, produção, perda), reason, key
        operacao(1, "2025-02-05 09:00:00", 77, {}, "", "35250100000000000000550010000001001000000011");
        // These two lines make the value of operation 1: 10 x 2,50 + 4 x 1,25 = 30,00. The first
        // one alone has a validity date, the last day of the range used by the validity case.
        item(1, 1, "P1", "+", "10", "2.5", 5, "100", "2025-01-15", "2025-06-30");
        item(1, 2, "P2", "+", "4", "1.25", 5, "100", "2025-01-15", nullptr);
        operacao(2, "2025-02-06 10:00:00", 78, {}, "", "");
        item(2, 1, "P1", "-", "3", "0", 0, "", nullptr, nullptr);
        operacao(3, "2025-02-07 11:00:00", 78, {}, "", "");
        item(3, 1, "P2", "=", "12", "0", 0, "", nullptr, nullptr, "8");
        operacao(4, "2025-02-08 12:00:00", 78, {"N", "N", "N", "S"}, MOTIVO, "");
        item(4, 1, "P3", "-", "1", "0", 0, "", nullptr, nullptr);
        operacao(5, "2025-02-09 13:00:00", 78, {"N", "S", "N", "N"}, "", "35250200000000000000550010000002001000000022");
        item(5, 1, "P3", "+", "6", "3", 6, "200", nullptr, nullptr, "0", "S");
        // Half a minute before the end of March, with operation 10 exactly at the start of April.
        // Together they show that the final day of a range counts up to its last second and that
        // the next midnight is already outside.
        operacao(6, "2024-03-31 23:59:30", 78, {}, "", "");
        item(6, 1, "P1", "+", "2", "10", 5, "300", "2024-03-30", nullptr);
        // Dated within the last seven days and otherwise complete, so that its status is what
        // keeps it out of the lists.
        operacao(7, "2025-02-09 14:00:00", 78, {}, "", "", "E");
        item(7, 1, "P1", "+", "1", "1", 5, "600", nullptr, nullptr);
        operacao(8, "2025-01-20 08:00:00", 78, {"S", "N", "N", "N"}, "", "");
        item(8, 1, "P2", "+", "1", "7", 5, "400", nullptr, nullptr);
        operacao(9, "2025-01-21 08:00:00", 78, {"N", "N", "S", "N"}, "", "");
        item(9, 1, "P3", "+", "5", "1", 0, "", nullptr, nullptr);
        operacao(10, "2024-04-01 00:00:00", 78, {}, "", "");
        item(10, 1, "P1", "+", "1", "1", 5, "500", nullptr, nullptr);
        // Two paid parcels of operation 6 in April 2024, one of operation 10 in May.
        for (const auto& [req, data] : {std::pair {"6", "2024-04-10"}, {"6", "2024-04-20"}, {"10", "2024-05-02"}})
            banco().executa("INSERT INTO CONTAS_APAGAR (CPAG_REQ, CPAG_STATUS, CPAG_DTPAG, CPAG_VALOR) "
                            "VALUES (?, 'P', ?, 10)",
                            {req, data});
        // Everything counted back from today starts from here: seven days back is 03/02/2025, and
        // the widened search begins on 01/11/2024. It has to be set before a window opens, because
        // opening already searches.
        platform::fixaAgora(QDateTime(QDate(2025, 2, 10), QTime(10, 0)));
    }
    ~Historico() override
    {
        banco().executa("DROP TRIGGER IF EXISTS FALHA_ESTORNO_TELA");
        platform::fixaAgora(std::nullopt);
    }

    // An empty flags list leaves all four flags blank; otherwise four entries are needed, since
    // indexes 0 to 3 are read.
    static void operacao(int id, const char* data, int operador, const QStringList& flags, const QString& motivo,
                         const QString& chave, const char* status = "S")
    {
        auto flag = [&](int i) { return flags.isEmpty() ? QString() : flags[i]; };
        banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_DATA, REQ_OPER, REQ_DESPESA_INTERNA, REQ_BONIFICACAO, "
                        "REQ_PRODUCAO, REQ_PERDA, REQ_MOTIVO, REQ_CHAVE_NFE, REQ_STATUS, REQ_NAO_ALTERA) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N')",
                        {id, data, operador, flag(0), flag(1), flag(2), flag(3), motivo, chave, status});
    }
    // The total is multiplied by the server, which is why quantity and cost are bound twice. The
    // defaults suit a plain entry; antes is the stock before the movement, which a "=" line such
    // as that of operation 3 gives.
    static void item(int id, int n, const char* produto, const char* flag, const char* qtd, const char* custo,
                     int fornecedor, const char* nota, const char* emissao, const char* validade,
                     const char* antes = "0", const char* bonificacao = "N")
    {
        // MySQL's zero date stands for a missing one; the item list shows it as an empty cell.
        const QString nulo = QStringLiteral("0000-00-00");
        banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_FLAG, ITR_QTD, ITR_CUSTO, "
                        "ITR_TOTALPROD, ITR_FORN, ITR_NOTA, ITR_EMISSNOTA, ITR_DTVALIDADELOTE, ITR_ESTANT, "
                        "ITR_BONIFICACAO, ITR_STATUS) VALUES (?, ?, ?, ?, ?, ?, ? * ?, ?, ?, ?, ?, ?, ?, 'S')",
                        {id, n, produto, flag, qtd, custo, qtd, custo, fornecedor, nota,
                         emissao ? QString(emissao) : nulo, validade ? QString(validade) : nulo, antes,
                         bonificacao});
    }

    core::Grade* operacoes() const { return w<core::Grade>("gridoperacoes"); }
    core::Grade* itens() const { return w<core::Grade>("gridlista"); }
    // Row 0 is the heading and the last row is blank, so both are skipped; a list with nothing in
    // it has 2 rows and gives no ids. The order of the rows is kept, and the tests compare it.
    QStringList ids() const
    {
        QStringList l;
        for (int r = 1; r < operacoes()->Rows() - 1; ++r)
            l << core::CelulaPorTitulo(operacoes(), r, "Id");
        return l;
    }
    // Grid rows start at 1 under the heading, hence the + 1. An id not in the list gives -1 + 1 =
    // 0, the heading, for which clicaLinha then fails on an invalid index.
    int linhaDe(const QString& id) const { return ids().indexOf(id) + 1; }
    // A click on a cell of the history list, as the mouse gives it.
    void clicaLinha(int linha, int coluna = 1)
    {
        core::Grade* g = operacoes();
        // The model does not count the heading: grid row 1 is model row 0. The default column is 1
        // because a click on column 0 sets the "X" and does not load the items.
        const QModelIndex i = g->model()->index(linha - 1, coluna);
        // An ASSERT in a helper leaves just the helper; the test that called it goes on and fails
        // further down as well.
        ASSERT_TRUE(i.isValid()) << linha;
        // visualRect gives a place inside the viewport only for a cell in view; without scrolling,
        // the click could land outside it.
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    // The grid tells the colours of its current cell, so reading one moves the current row and
    // column and leaves them there. The same goes for negrito.
    int cor(core::Grade* g, int linha, int coluna, bool fundo) const
    {
        g->setRow(linha);
        g->setCol(coluna);
        return fundo ? g->CellBackColor() : g->CellForeColor();
    }
    bool negrito(core::Grade* g, int linha, int coluna) const
    {
        g->setRow(linha);
        g->setCol(coluna);
        return g->CellFontBold();
    }
    QString estoque(const char* produto) const
    {
        return banco().consulta("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = ?", {produto}).texto(0);
    }
};

// ---- The filters ----------------------------------------------------------------

TEST_F(Historico, CadaFiltroSozinho)
{
    // An empty esperados also means that the search must announce that nothing was found; see the
    // loop below. The ids are compared in order, newest first.
    const struct {
        const char* nome;
        std::function<void(Historico&)> poe;
        QStringList esperados;
    } casos[] = {
        {"nothing", [](Historico&) {}, {"5", "4", "3", "2", "1", "9", "8", "10", "6"}},
        {"supplier", [](Historico& t) { t.digitaESai("Text2", "5"); }, {"1", "8", "10", "6"}},
        {"supplier naming nothing", [](Historico& t) { t.digitaESai("Text2", "999"); }, {}},
        {"product", [](Historico& t) { t.digitaESai("txtprod", "P2"); }, {"3", "1", "8"}},
        {"note", [](Historico& t) { t.digitaESai("Text1", "100"); }, {"1"}},
        {"issue dates",
         [](Historico& t) {
             // Operation 1 has items issued on 15/01/2025. The issue dates of 6 and 10 are in 2024
             // and the others have none.
             t.poeData("mskDtEmissao", "01012025");
             t.poeData("mskdtemissao1", "31012025");
         },
         {"1"}},
        {"issue range with one box empty", [](Historico& t) { t.poeData("mskDtEmissao", "01012025"); },
         {"5", "4", "3", "2", "1", "9", "8", "10", "6"}},
        {"issue range with an impossible date",
         [](Historico& t) {
             // 99/99/9999 is no date, so the whole range is ignored and all nine operations come,
             // just as when one box is empty.
             t.poeData("mskDtEmissao", "99999999");
             t.poeData("mskdtemissao1", "31012025");
         },
         {"5", "4", "3", "2", "1", "9", "8", "10", "6"}},
        {"validity",
         [](Historico& t) {
             // The range ends on the very date of the item, 30/06/2025, so the last day has to be
             // included.
             t.poeData("mskdtvalidade", "01062025");
             t.poeData("mskdtvalidade1", "30062025");
         },
         {"1"}},
        {"operation dates of March, 31/03 at 23:59 inside",
         [](Historico& t) {
             t.poeData("mskdatainicial", "01032024");
             t.poeData("mskDataFinal", "31032024");
         },
         {"6"}},
        {"payment dates",
         [](Historico& t) {
             // Both parcels of operation 6 were paid in April. The one of operation 10 was paid on
             // 02/05/2024, two days after the range.
             t.poeData("mskdatpag", "01042024");
             t.poeData("mskdatpag2", "30042024");
         },
         {"6"}},
        {"reason with quotes",
         [](Historico& t) {
             // Typed key by key, as a user would, over the selected text so that nothing of an
             // earlier case stays in front of it. The next two cases set the text directly.
             auto* c = t.w<QComboBox>("cmbmotivo2");
             c->setFocus();
             c->lineEdit()->selectAll();
             QTest::keyClicks(c->lineEdit(), MOTIVO);
         },
         {"4"}},
        {"reason with quotes matching only literally",
         [](Historico& t) { t.w<QComboBox>("cmbmotivo2")->setEditText("1-QUEBRA 'VIDRO' OR '1'='1"); },
         {}},
        {"reason of 5,000 characters", [](Historico& t) { t.w<QComboBox>("cmbmotivo2")->setEditText(QString(5000, 'A')); },
         {}},
        {"product code with quotes", [](Historico& t) { t.digitaESai("txtprod", "P1' OR '1'='1"); }, {}},
        {"operator", [](Historico& t) { t.digitaESai("txtoper", "77"); }, {"1"}},
        {"operator code with letters", [](Historico& t) { t.digitaESai("txtoper", "7a7"); }, {}},
        {"entries", [](Historico& t) { t.marca("optENTRADA"); }, {"5", "1", "9", "8", "10", "6"}},
        {"exits", [](Historico& t) { t.marca("optSAIDA"); }, {"4", "2"}},
        {"counts", [](Historico& t) { t.marca("optALTERACAO"); }, {"3"}},
        {"purchases only", [](Historico& t) { t.marca("chkCompra"); }, {"3", "2", "1", "10", "6"}},
        {"internal expense", [](Historico& t) { t.marca("CHKDESPINTPESQ"); }, {"8"}},
        {"bonus note", [](Historico& t) { t.marca("chkBonif"); }, {"5"}},
        {"production", [](Historico& t) { t.marca("chkProducaoRel"); }, {"9"}},
        {"loss", [](Historico& t) { t.marca("chkRelPerda"); }, {"4"}},
        {"bonus item", [](Historico& t) { t.marca("chkitbonif"); }, {"5"}},
    };
    // One window serves all the cases, so what a case ticks or types is still there when the next
    // begins and has to be undone first.
    naTela([&] {
        historico();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // Operation 4 shows what a leftover tick would do: it is a loss, so "chkCompra" still
            // ticked would hide it from the first cases as from its own.
            for (const char* marca : {"chkCompra", "CHKDESPINTPESQ", "chkBonif", "chkProducaoRel", "chkRelPerda",
                                      "chkitbonif"})
                w<QCheckBox>(marca)->setChecked(false);
            semFiltros();
            c.poe(*this);
            testsupport::ScriptedInteraction roteiro;
            // The message is scripted just for the cases without results. If it came up in one of
            // the others, there would be nothing to answer it.
            if (c.esperados.isEmpty())
                roteiro.expect(Icon::Critical, "Atenção", NENHUM, Button::Ok);
            clicaCom("cmdPesquisar", roteiro);
            EXPECT_EQ(ids(), c.esperados);
        }
    });
}

// The row of each operation: its note, supplier, date, value and key; two paid
// parcels of a payment range count the items once.
TEST_F(Historico, LinhasDaPesquisa)
{
    naTela([&] {
        historico();
        // Without this the dates set on opening would still limit the search to the last seven
        // days, and the older operations would be missing.
        semFiltros();
        clica("cmdPesquisar");
        core::Grade* g = operacoes();
        const int um = linhaDe("1");
        EXPECT_EQ(g->TextMatrix(um, 0), "");
        EXPECT_EQ(core::CelulaPorTitulo(g, um, "Nota"), "100");
        EXPECT_EQ(core::CelulaPorTitulo(g, um, "Fornecedor"), "DISTRIBUIDORA ALFA");
        EXPECT_EQ(core::CelulaPorTitulo(g, um, "Data / Hora"), "05/02/2025 09:00:00");
        EXPECT_EQ(core::CelulaPorTitulo(g, um, "Valor"), "30,00");
        EXPECT_EQ(core::CelulaPorTitulo(g, um, "Chave NFE"), "35250100000000000000550010000001001000000011");
        // Operation 2 has supplier 0, which names nobody; it must still be listed, with an empty
        // name and a value of zero.
        EXPECT_EQ(core::CelulaPorTitulo(g, linhaDe("2"), "Fornecedor"), "");
        EXPECT_EQ(core::CelulaPorTitulo(g, linhaDe("2"), "Valor"), "0,00");
        // No row has been clicked yet, so there is nothing to alter or reverse.
        EXPECT_FALSE(w<QPushButton>("cmdeditar")->isEnabled());
        EXPECT_FALSE(w<QPushButton>("cmdestorna")->isEnabled());
        // Operation 6 has one item, 2 x 10,00, and two parcels paid in April. Were the item
        // counted once for each parcel, the value would be 40,00.
        poeData("mskdatpag", "01042024");
        poeData("mskdatpag2", "30042024");
        clica("cmdPesquisar");
        ASSERT_EQ(ids(), QStringList {"6"});
        EXPECT_EQ(core::CelulaPorTitulo(g, 1, "Valor"), "20,00");
    });
}

// The captions and widths of both lists.
TEST_F(Historico, ColunasDasListas)
{
    naTela([&] {
        // Of all the columns, just the "X" at 200 is below 500 and so has its width left
        // unchecked.
        const struct {
            core::Grade* g;
            QStringList titulos;
            QList<int> larguras;
        } listas[] = {
            {operacoes(), {"X", "Id", "Nota", "Fornecedor", "Data / Hora", "Valor", "Chave NFE"},
             {200, 800, 800, 5000, 2000, 900, 4900}},
            {itens(),
             {"Código", "Item", "Codigo", "Descrição", "Operação", "QTD", "Val. Uni.", "Val. Tot.", "Nota", "Dt Emiss",
              "Valor ICMS", "Valor Frete", "Valor Seguro", "Valor Desconto", "Despesas", "Valor IPI", "Código pct",
              "Pacotes", "Qtd pct", "Total Geral"},
             {1500, 500, 1500, 5000, 1000, 800, 1000, 1000, 800, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1000, 800,
              800, 800}},
        };
        for (const auto& l : listas) {
            // Stops the test if the number of columns differs, because the loop uses the column
            // number as index into both lists.
            ASSERT_EQ(l.g->Cols(), l.titulos.size());
            for (int c = 0; c < l.g->Cols(); ++c) {
                EXPECT_EQ(l.g->TextMatrix(0, c), l.titulos[c]);
                // The narrowest columns keep the grid's smallest width.
                if (l.larguras[c] >= 500)
                    EXPECT_NEAR(l.g->ColWidth(c), l.larguras[c], 15) << l.titulos[c].toStdString();
            }
        }
    });
}

// The kind options, the exclusive date pairs, the name labels and "Somente Compra".
TEST_F(Historico, RegrasDosFiltros)
{
    naTela([&] {
        historico();
        semFiltros();
        digitaESai("Text2", "5");
        EXPECT_EQ(texto("Label19"), "DISTRIBUIDORA ALFA");
        digitaESai("txtprod", "P1");
        EXPECT_EQ(texto("lblprod"), "ARROZ 5KG");
        digitaESai("txtoper", "77");
        EXPECT_EQ(texto("lbloper"), "MARIA CONFERENTE");
        // The letters are dropped while typing, leaving the digits 1, 0 and 0.
        digitaESai("Text1", "1a0b0");
        EXPECT_EQ(texto("Text1"), "100");
        poeData("mskdatpag", "01042024");
        poeData("mskdatpag2", "30042024");
        // The payment pair is complete and this is one box of the operation pair, so both stay as
        // they are.
        poeData("mskdatainicial", "01012025");
        EXPECT_EQ(texto("mskdatpag"), "01/04/2024") << "one box of another pair clears nothing";
        w<QComboBox>("cmbmotivo2")->setEditText(MOTIVO);

        // "Saída": the supplier name, note and the six issue, validity and payment boxes emptied.
        marca("optSAIDA");
        EXPECT_EQ(texto("Text2"), "");
        EXPECT_EQ(texto("Label19"), "");
        // With exits the supplier is emptied but can still be filled in, unlike the note and the
        // date boxes; with counts, below, it is disabled too.
        EXPECT_TRUE(w("Text2")->isEnabled());
        EXPECT_EQ(texto("Text1"), "");
        EXPECT_FALSE(w("Text1")->isEnabled());
        for (const char* d : {"mskDtEmissao", "mskdtemissao1", "mskdtvalidade", "mskdtvalidade1", "mskdatpag",
                              "mskdatpag2"}) {
            EXPECT_EQ(texto(d), "__/__/____") << d;
            EXPECT_FALSE(w(d)->isEnabled()) << d;
        }
        // These filters apply to exits as well, so they keep what was typed before the option
        // changed.
        EXPECT_EQ(texto("txtprod"), "P1");
        EXPECT_EQ(texto("txtoper"), "77");
        EXPECT_EQ(texto("cmbmotivo2"), MOTIVO);
        EXPECT_EQ(texto("mskdatainicial"), "01/01/2025");
        marca("optALTERACAO");
        EXPECT_FALSE(w("Text2")->isEnabled());
        marca("optENTRADA");
        // Four boxes stand for the whole group that the two options before had disabled.
        for (const char* c : {"Text2", "Text1", "mskDtEmissao", "mskdatpag2"})
            EXPECT_TRUE(w(c)->isEnabled()) << c;

        // A pair filled completely clears the three others.
        poeData("mskdatainicial", "01012025");
        poeData("mskDataFinal", "31012025");
        // One box of the validity pair and one of the issue pair: neither pair is complete, so the
        // operation dates entered just before must survive both.
        poeData("mskdtvalidade", "01012025");
        poeData("mskDtEmissao", "01012025");
        EXPECT_EQ(texto("mskdatainicial"), "01/01/2025") << "half a pair clears nothing";
        // Completes the issue pair. Now the others are emptied, the half-filled validity pair
        // included, while the issue dates themselves remain.
        poeData("mskdtemissao1", "31012025");
        for (const char* d : {"mskdtvalidade", "mskdatainicial", "mskDataFinal"})
            EXPECT_EQ(texto(d), "__/__/____") << d;
        EXPECT_EQ(texto("mskDtEmissao"), "01/01/2025");

        // Names of codes that name nothing.
        digitaESai("Text2", "999");
        EXPECT_EQ(texto("Label19"), "");
        digitaESai("txtoper", "");
        EXPECT_EQ(texto("lbloper"), "");

        // "Somente Compra" unticks the five others, and keeps them unticked.
        for (const char* c : {"CHKDESPINTPESQ", "chkRelPerda", "chkitbonif"})
            marca(c);
        marca("chkCompra");
        // Each of the five is checked twice: first that ticking "chkCompra" took its mark off,
        // then that clicking it while "chkCompra" is on does not bring the mark back.
        for (const char* c : {"CHKDESPINTPESQ", "chkBonif", "chkProducaoRel", "chkRelPerda", "chkitbonif"}) {
            EXPECT_FALSE(w<QCheckBox>(c)->isChecked()) << c;
            marca(c);
            EXPECT_FALSE(w<QCheckBox>(c)->isChecked()) << c;
        }
        EXPECT_TRUE(w<QCheckBox>("chkCompra")->isChecked());
    });
}

// ---- Empty searches, the load and "Ult. Meses" ---------------------------------------

TEST_F(Historico, PesquisaVaziaAlargaAsDatasELimpaAEntrada)
{
    naTela([&] {
        historico();
        // An item on the entry tab before the search, to show that a search without results
        // empties that grid too: from 3 rows to 2.
        poeItens({"P1"});
        ASSERT_EQ(grade()->Rows(), 3);
        // Supplier 999 does not exist, so the wider dates cannot turn up anything either.
        digitaESai("Text2", "999");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", NENHUM, Button::Ok);
        clicaCom("cmdPesquisar", roteiro);
        // The first day of the month three months back: from 10/02/2025 that is 01/11/2024. The
        // end is today.
        EXPECT_EQ(texto("mskdatainicial"), "01/11/2024");
        EXPECT_EQ(texto("mskDataFinal"), "10/02/2025");
        EXPECT_EQ(grade()->Rows(), 2) << "the entry tab cleared";
        EXPECT_EQ(operacoes()->Rows(), 2);
    });
}

// The newest operation is of 09/02/2025. Seen from 01/06/2025, the last seven days hold nothing,
// and neither does the range widened to 01/03/2025. The search made on opening must end there
// without the message that the button gives.
TEST_F(Historico, AoAbrirSemOperacoesRecentesNadaDiz)
{
    // Replaces the fixture's date before the window opens, since the first search runs while it is
    // opening.
    platform::fixaAgora(QDateTime(QDate(2025, 6, 1), QTime(8, 0)));
    naTela([&] {
        // The script of the menu's modal accepts no message.
        EXPECT_EQ(operacoes()->Rows(), 2);
        EXPECT_EQ(texto("mskdatainicial"), "01/03/2025");
        EXPECT_EQ(texto("mskDataFinal"), "01/06/2025");
    });
}

// Today less seven days is 03/02/2025. Operations 1 to 5, of 5 to 9 February, fall inside; 8 and
// 9, of January, do not.
TEST_F(Historico, AoAbrirListaOsUltimosSeteDias)
{
    naTela([&] {
        EXPECT_EQ(texto("mskdatainicial"), "03/02/2025");
        EXPECT_EQ(texto("mskDataFinal"), "10/02/2025");
        EXPECT_EQ(ids(), (QStringList {"5", "4", "3", "2", "1"}));
        EXPECT_TRUE(w<QRadioButton>("optTodos")->isChecked());
    });
}

TEST_F(Historico, UltimosMeses)
{
    // Months are counted back across the turn of the year: February 2024 gives November 2023, and
    // January 2025 gives October 2024. The end date matters too: on 15/02/2024 the operations of
    // March and April 2024 are still to come and must not be listed.
    const struct {
        QDate hoje;
        const char* inicio;
        const char* fim;
        QStringList esperados;
    } casos[] = {
        {QDate(2024, 2, 15), "01/11/2023", "15/02/2024", {}},
        {QDate(2024, 5, 10), "01/02/2024", "10/05/2024", {"10", "6"}},
        {QDate(2025, 1, 5), "01/10/2024", "05/01/2025", {}},
    };
    naTela([&] {
        historico();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.inicio);
            // Filters that the button has to clear. If they stayed, the case of May 2024 would
            // find nothing, because operations 6 and 10 are entries and not exits.
            digitaESai("txtprod", "P1");
            marca("optSAIDA");
            // The date changes while the window is open, so the button must ask for today's date
            // at each click and not reuse the one from opening.
            platform::fixaAgora(QDateTime(c.hoje, QTime(9, 0)));
            testsupport::ScriptedInteraction roteiro;
            if (c.esperados.isEmpty())
                roteiro.expect(Icon::Critical, "Atenção", NENHUM, Button::Ok);
            clicaCom("cmdultimos", roteiro);
            EXPECT_EQ(texto("mskdatainicial"), c.inicio);
            EXPECT_EQ(texto("mskDataFinal"), c.fim);
            EXPECT_EQ(texto("txtprod"), "");
            EXPECT_TRUE(w<QRadioButton>("optTodos")->isChecked());
            EXPECT_EQ(ids(), c.esperados);
        }
    });
}

// ---- The row click ----------------------------------------------------------------

TEST_F(Historico, CliqueNaLinhaMostraOsItens)
{
    naTela([&] {
        historico();
        clicaLinha(linhaDe("1"), 3);
        core::Grade* l = itens();
        // Heading, the two items and the blank last line.
        ASSERT_EQ(l->Rows(), 4);
        // The total is 10 x 2,50 and the packages are 10 units divided by 5 to the package. The
        // freight, tax and discount columns were not given by the fixture and show as 0,00, not as
        // empty cells.
        const QStringList primeira {"1", "1", "P1", "ARROZ 5KG", "Entrada", "10", "2,50", "25,00", "100", "15/01/2025",
                                    "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "CX5", "2", "5", ""};
        QStringList lida;
        for (int c = 0; c < l->Cols(); ++c)
            lida << l->TextMatrix(1, c);
        EXPECT_EQ(lida, primeira);
        EXPECT_EQ(core::CelulaPorTitulo(l, 2, "Codigo"), "P2");
        EXPECT_EQ(core::CelulaPorTitulo(l, 2, "Val. Uni."), "1,25");
        EXPECT_EQ(core::CelulaPorTitulo(l, 2, "Dt Emiss"), "15/01/2025");
        EXPECT_EQ(core::CelulaPorTitulo(l, 2, "Código pct"), "") << "no package of P2 for the supplier";
        EXPECT_EQ(core::CelulaPorTitulo(l, 2, "Pacotes"), "");
        EXPECT_EQ(texto("lblnumeronota"), "100");
        EXPECT_TRUE(w<QPushButton>("cmdeditar")->isEnabled());
        EXPECT_TRUE(w<QPushButton>("cmdestorna")->isEnabled());
        // The next search narrowed to the row's supplier and note.
        EXPECT_EQ(texto("Text2"), "5");
        EXPECT_EQ(texto("Label19"), "DISTRIBUIDORA ALFA");
        EXPECT_EQ(texto("Text1"), "100");
        EXPECT_EQ(texto("Text3"), "35250100000000000000550010000001001000000011");
        // The row marked blue on its first six columns.
        const int azul = core::CorRGB(0, 0, 255);
        // Columns 0 to 5 are blue and column 6, the key, is not; the check after the loop makes
        // sure that the mark stops there.
        for (int c = 0; c <= 5; ++c)
            EXPECT_EQ(cor(operacoes(), linhaDe("1"), c, false), azul) << c;
        EXPECT_NE(cor(operacoes(), linhaDe("1"), 6, false), azul);

        // An exit: "Saida" and no values; the previous row back to black.
        clicaLinha(linhaDe("2"));
        ASSERT_EQ(l->Rows(), 3);
        EXPECT_EQ(core::CelulaPorTitulo(l, 1, "Operação"), "Saida");
        EXPECT_EQ(core::CelulaPorTitulo(l, 1, "Val. Uni."), "0,00");
        EXPECT_EQ(core::CelulaPorTitulo(l, 1, "Val. Tot."), "0,00");
        EXPECT_EQ(core::CelulaPorTitulo(l, 1, "Dt Emiss"), "");
        EXPECT_EQ(cor(operacoes(), linhaDe("1"), 0, false), 0);
        EXPECT_EQ(cor(operacoes(), linhaDe("2"), 1, false), azul);
        EXPECT_EQ(texto("Text2"), "") << "an operation without a supplier";
        EXPECT_EQ(texto("Text1"), "");

        // Two suppliers of one name: the first one's code.
        clicaLinha(linhaDe("5"));
        // The item belongs to supplier 6, but the code filled in is 5, the first with that name.
        // The note number is still that of the row.
        EXPECT_EQ(texto("Text2"), "5");
        EXPECT_EQ(texto("Text1"), "200");
        EXPECT_EQ(core::CelulaPorTitulo(l, 1, "Código pct"), "") << "the package is the item supplier's";
    });
}

// A click on column 0 toggles the "X" and nothing more: the item list stays at its 2 empty rows,
// and the buttons that need a selected row remain disabled.
TEST_F(Historico, MarcaXDuasVezesNadaCarrega)
{
    naTela([&] {
        historico();
        const int linha = linhaDe("3");
        clicaLinha(linha, 0);
        EXPECT_EQ(operacoes()->TextMatrix(linha, 0), "X");
        EXPECT_EQ(itens()->Rows(), 2);
        clicaLinha(linha, 0);
        EXPECT_EQ(operacoes()->TextMatrix(linha, 0), "");
        EXPECT_EQ(itens()->Rows(), 2);
        EXPECT_FALSE(w<QPushButton>("cmdestorna")->isEnabled());
    });
}

TEST_F(Historico, ModoPendenteCoresENegrito)
{
    // The mode must be on before the window opens, as the list is filled and coloured at that
    // point.
    banco().executa("UPDATE CONFIGURA SET CONF_ENTRADA_NOTA_PENDENTE = 'S'");
    core::reiniciaConfiguracaoGeral();
    // With these two updates the list holds the three states together: waiting (''), refused ('N')
    // and, in operation 1, authorised ('S').
    banco().executa("UPDATE REQUISICAO SET REQ_STATUS = '' WHERE REQ_ID = 3");
    banco().executa("UPDATE REQUISICAO SET REQ_STATUS = 'N' WHERE REQ_ID = 2");
    naTela([&] {
        historico();
        core::Grade* g = operacoes();
        // In pending mode the background tells the state, and over the whole row, so every column
        // is checked: 1 is authorised, 2 refused and 3 waiting.
        const struct {
            const char* id;
            int cor;
        } cores[] = {{"1", core::CorRGB(50, 205, 50)}, {"2", core::CorRGB(178, 34, 34)},
                     {"3", core::CorRGB(70, 130, 180)}};
        for (const auto& c : cores)
            for (int coluna = 0; coluna < g->Cols(); ++coluna)
                EXPECT_EQ(cor(g, linhaDe(c.id), coluna, true), c.cor) << c.id << " " << coluna;
        // A waiting operation: bold, its actions enabled.
        clicaLinha(linhaDe("3"));
        EXPECT_TRUE(negrito(g, linhaDe("3"), 6));
        EXPECT_TRUE(w<QPushButton>("cmdeditar")->isEnabled());
        EXPECT_TRUE(w<QPushButton>("cmdestorna")->isEnabled());
        // An authorised one: shown, not bold, "Alterar" and "Estornar" disabled; the previous row plain.
        clicaLinha(linhaDe("1"));
        EXPECT_EQ(itens()->Rows(), 4);
        EXPECT_FALSE(negrito(g, linhaDe("1"), 1));
        EXPECT_FALSE(negrito(g, linhaDe("3"), 6));
        EXPECT_EQ(cor(g, linhaDe("3"), 6, false), 0);
        EXPECT_FALSE(w<QPushButton>("cmdeditar")->isEnabled());
        EXPECT_FALSE(w<QPushButton>("cmdestorna")->isEnabled());
        // "Limpar seleção" takes the mark off and empties the items.
        clicaLinha(linhaDe("2"));
        // A refused operation is marked in bold like a waiting one; it is the authorised one that
        // is not.
        EXPECT_TRUE(negrito(g, linhaDe("2"), 3));
        clica("CMDLIMPA2");
        EXPECT_FALSE(negrito(g, linhaDe("2"), 3));
        EXPECT_EQ(itens()->Rows(), 2);
        EXPECT_FALSE(w<QPushButton>("cmdestorna")->isEnabled());
    });
}

// Outside pending mode the selection is shown by the blue text and not by bold, so clearing it has
// to turn the six columns back to black.
TEST_F(Historico, LimparSelecaoForaDoModoPendente)
{
    naTela([&] {
        historico();
        clicaLinha(linhaDe("4"));
        EXPECT_EQ(cor(operacoes(), linhaDe("4"), 5, false), core::CorRGB(0, 0, 255));
        clica("CMDLIMPA2");
        for (int c = 0; c <= 5; ++c)
            EXPECT_EQ(cor(operacoes(), linhaDe("4"), c, false), 0) << c;
        EXPECT_EQ(itens()->Rows(), 2);
        EXPECT_FALSE(w<QPushButton>("cmdeditar")->isEnabled());
    });
}

// A loaded alteration is left first: No keeps it and changes nothing.
TEST_F(Historico, CliqueComAlteracaoPerguntaAntes)
{
    naTela([&] {
        historico();
        // Set by hand instead of loading operation 3, as these two members are what the click
        // looks at and what a Yes has to reset.
        frm->ALTERACAO = true;
        frm->cod_alteracao = "3";
        {
            // The block ends this script before the second one is created, so the two are not
            // active together.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, "Atenção", CANCELA_ALTERACAO, Button::No, Button::No);
            clicaLinha(linhaDe("1"));
            // clicaLinha is not given the script, so this is where the test makes sure that the
            // question really came up.
            roteiro.verifyDone();
            EXPECT_EQ(itens()->Rows(), 2);
            EXPECT_TRUE(frm->ALTERACAO);
        }
        testsupport::ScriptedInteraction roteiro;
        // The answer is now Yes: the cancelling is confirmed by a second message, and after that
        // the clicked row loads its two items.
        roteiro.expect(Icon::Question, "Atenção", CANCELA_ALTERACAO, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "Atenção", "Alteração cancelada", Button::Ok);
        clicaLinha(linhaDe("1"));
        roteiro.verifyDone();
        EXPECT_EQ(itens()->Rows(), 4);
        EXPECT_FALSE(frm->ALTERACAO);
        EXPECT_EQ(frm->cod_alteracao, "");
    });
}

// ---- The payables of a note --------------------------------------------------------

TEST_F(Historico, DuploCliqueMostraAsContasDaNota)
{
    // Inserted as 2, 1, 3 to show that the text sorts by parcel number. Status "S" goes under
    // PAGAS and "N" under À PAGAR. The parcel 9 without a store matches the note and the supplier
    // and still must not appear.
    banco().executa("INSERT INTO CONTAS (CON_LOJA, CON_DOCUMENTO, CON_CREDOR, CON_NPARCELA, CON_PARCELA, CON_VARPAC, "
                    "CON_VENC, CON_DESC, CON_STATUS, CON_OBS) VALUES "
                    "('1', '100', 5, 3, 2, 150.5, '2025-03-05', 'A', 'N', 'SEGUNDA'), "
                    "('1', '100', 5, 3, 1, 100, '2025-02-05', 'A', 'S', 'PRIMEIRA'), "
                    "('1', '100', 5, 3, 3, 49.5, '2025-04-05', 'A', 'N', ''), "
                    "('', '100', 5, 3, 9, 1, '2025-01-01', 'A', 'N', 'SEM LOJA')");
    // Compared character by character, line breaks and blanks included. The third parcel has no
    // remark, so its last line keeps the two blanks around nothing.
    const QString esperado = "3 Parcelas \r\n"
                             "\r\nPAGAS\r\n N° 1 Valor  100,00\r\n Venc. 05/02/2025\r\n Obs. PRIMEIRA \r\n"
                             "\r\nÀ PAGAR\r\n N° 2 Valor  150,50\r\n Venc. 05/03/2025\r\n Obs. SEGUNDA \r\n"
                             "\r\nÀ PAGAR\r\n N° 3 Valor  49,50\r\n Venc. 05/04/2025\r\n Obs.  \r\n";
    naTela([&] {
        historico();
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::None, platform::programTitle(), esperado, Button::Ok);
            testsupport::duploClique(*operacoes(), linhaDe("1"), 1);
            roteiro.verifyDone();
        }
        // A note without payables shows nothing (any message would fail the script).
        testsupport::ScriptedInteraction roteiro;
        // Operation 5 has note 200, and the payables above are all of note 100.
        testsupport::duploClique(*operacoes(), linhaDe("5"), 1);
        roteiro.verifyDone();
    });
}

// ---- "Estornar" ------------------------------------------------------------------------

TEST_F(Historico, EstornarPerguntaPedeSenhaEAtualiza)
{
    banco().executa("INSERT INTO CONTAS (CON_LOJA, CON_DOCUMENTO, CON_REQUISICAO, CON_STATUS) VALUES ('1', '100', '1', 'N')");
    banco().executa("UPDATE PRODUTOS SET PROD_ESTOQUE = 25 WHERE PROD_CODIGO = 'P1'");
    // Turns the second item into an exit, so that one reversal has to take from the stock for one
    // item and give back for the other.
    banco().executa("UPDATE ITEM_REQUISICAO SET ITR_FLAG = '-', ITR_QTD = 3 WHERE ITR_COD = 1 AND ITR_ITEM = 2");
    naTela([&] {
        historico();
        clicaLinha(linhaDe("1"));
        // No to the question, then a level other than ADM: nothing changes.
        {
            // One script serves both clicks. The first ends at the question, without a password;
            // the second gets as far as the prompt and is refused for its level.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, "Atenção", PERGUNTA_ESTORNO, Button::No, Button::No);
            clicaCom("cmdestorna", roteiro);
            roteiro.expect(Icon::Question, "Atenção", PERGUNTA_ESTORNO, Button::Yes, Button::No);
            roteiro.expectModal("FrmSenha", [](QDialog*) {
                EXPECT_EQ(shell::TITULO_SENHA(), "Requisição");
                EXPECT_EQ(shell::MENSAGEM_SENHA(), "Não foi possivel efetuar a operação");
                shell::NIVEL_AUTORIZADOR() = "AUX";
                return int(QDialog::Accepted);
            });
            roteiro.expect(Icon::Critical, platform::programTitle(), "NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !",
                           Button::Ok);
            clicaCom("cmdestorna", roteiro);
            EXPECT_EQ(estoque("P1"), "25");
            EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO WHERE REQ_ID = 1"), 1);
        }
        // An ADM operator: +10 of P1 from 25 leaves 15, −3 of P2 from 0 leaves 3.
        digitaESai("txtprod", "P3");
        // The product filter just typed has nothing to do with the selected operation. It is there
        // to be found empty after the reversal.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", PERGUNTA_ESTORNO, Button::Yes, Button::No);
        roteiro.expectModal("FrmSenha", [](QDialog*) {
            shell::NIVEL_AUTORIZADOR() = "ADM";
            return int(QDialog::Accepted);
        });
        // No message of success is scripted: the refreshed list is the answer the user gets.
        clicaCom("cmdestorna", roteiro);
        EXPECT_EQ(estoque("P1"), "15");
        EXPECT_EQ(estoque("P2"), "3");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO WHERE REQ_ID = 1"), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_COD = 1"), 0);
        // The operation is gone, yet the payable keeps its number. This is why a new operation
        // takes its id above the payables' links too.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM CONTAS WHERE CON_REQUISICAO = '1'"), 1) << "its payables stay";
        // The list searched again over the last seven days, the filters reset.
        EXPECT_EQ(ids(), (QStringList {"5", "4", "3", "2"}));
        EXPECT_EQ(texto("txtprod"), "");
        EXPECT_EQ(texto("Text2"), "");
        EXPECT_EQ(itens()->Rows(), 2);
        EXPECT_FALSE(w<QPushButton>("cmdestorna")->isEnabled());
    });
}

// An operation that waits or was refused has not moved the stock, so deleting it must not undo
// anything. Doing so by mistake would leave P3 at 11 - 6 = 5 and P1 at 25 + 3 = 28.
TEST_F(Historico, EstornarPendenteERejeitadaNaoMexeNoEstoque)
{
    banco().executa("UPDATE CONFIGURA SET CONF_ENTRADA_NOTA_PENDENTE = 'S'");
    core::reiniciaConfiguracaoGeral();
    banco().executa("UPDATE REQUISICAO SET REQ_STATUS = '' WHERE REQ_ID = 5");
    banco().executa("UPDATE REQUISICAO SET REQ_STATUS = 'N' WHERE REQ_ID = 2");
    naTela([&] {
        historico();
        for (const char* id : {"5", "2"}) {
            SCOPED_TRACE(id);
            // The row is looked up again on each turn, because the list was searched anew after
            // the first reversal and its rows have moved.
            clicaLinha(linhaDe(id));
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, "Atenção", PERGUNTA_ESTORNO, Button::Yes, Button::No);
            roteiro.expectModal("FrmSenha", [](QDialog*) {
                shell::NIVEL_AUTORIZADOR() = "ADM";
                return int(QDialog::Accepted);
            });
            clicaCom("cmdestorna", roteiro);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO WHERE REQ_ID = ?", {id}), 0);
            EXPECT_FALSE(ids().contains(id));
        }
        EXPECT_EQ(estoque("P3"), "11");
        EXPECT_EQ(estoque("P1"), "25");
    });
}

TEST_F(Historico, EstornarQueFalhaNadaMuda)
{
    // The refusal falls on the delete of the header. Whatever the reversal did before it, in stock
    // or items, has to be taken back, so the checks cover all three. The fixture's destructor
    // drops the trigger even if the test fails.
    banco().executa("CREATE TRIGGER FALHA_ESTORNO_TELA BEFORE DELETE ON REQUISICAO FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    naTela([&] {
        historico();
        clicaLinha(linhaDe("1"));
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", PERGUNTA_ESTORNO, Button::Yes, Button::No);
        roteiro.expectModal("FrmSenha", [](QDialog*) {
            shell::NIVEL_AUTORIZADOR() = "ADM";
            return int(QDialog::Accepted);
        });
        roteiro.expect(Icon::Critical, "Atenção",
                       testsupport::contendo("Não foi possível estornar a requisição; nada foi alterado.\r\n"),
                       Button::Ok);
        clicaCom("cmdestorna", roteiro);
        // A reversal left half done would show here: P1 would be at 25 - 10 = 15 and P2 at 0 - 4 =
        // -4.
        EXPECT_EQ(estoque("P1"), "25");
        EXPECT_EQ(estoque("P2"), "0");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_COD = 1"), 2);
        // Two items between the heading and the blank line: the user can try again without
        // clicking the row once more.
        EXPECT_EQ(itens()->Rows(), 4) << "the selection stays";
    });
}

} // namespace
