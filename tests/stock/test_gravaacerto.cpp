// "SALVAR" of the stock entry window: the refusals before anything is
// written, in their order; an entry written whole and read back from the
// server; pending mode leaving the stock alone; a failure rolling it all back.
#include "cenarioacerto.h"

#include "shell/senhas.h"

namespace {

using namespace cenarioacerto;

// Gives the tests of this file three products with known stock (P1 20, P2 50, P3 5), all at sale
// price 15, cost 10 and NCM 73181500, and supplier 5. The figures the tests expect are worked out
// from these, so a change here changes them too. The tables are emptied first because the tests
// count rows and read REQUISICAO without a filter.
struct Gravacao : Acerto {
    Gravacao()
    {
        // Dropped here as well as in the destructor: a run cut short would leave the trigger on
        // the server, and it would then refuse the items of every later save.
        banco().executa("DROP TRIGGER IF EXISTS FALHA_GRAVA_ACERTO");
        for (const char* t : {"PRODUTOS", "REQUISICAO", "ITEM_REQUISICAO", "CONTAS", "CONTAS_APAGAR", "PACOTE"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN) VALUES (5, 'DISTRIBUIDORA SUL', 'SUL')");
        for (const auto& [codigo, estoque] : {std::pair {"P1", "20"}, {"P2", "50"}, {"P3", "5"}})
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE, PROD_PRECOVENDA, "
                            "PROD_PRECOCUSTO, PROD_NCM, PROD_STATUS) VALUES (?, ?, ?, 15, 10, '73181500', 'A')",
                            {codigo, codigo, estoque});
        // Fixed to the second, since EntradaGravadaInteira compares the saved REQ_DATA and the
        // history's "Data / Hora" with exactly this time.
        platform::fixaAgora(QDateTime(QDate(2025, 2, 10), QTime(10, 30, 15)));
    }
    ~Gravacao() override
    {
        banco().executa("DROP TRIGGER IF EXISTS FALHA_GRAVA_ACERTO");
        platform::fixaAgora(std::nullopt);
    }

    // An item line as ADICIONAR leaves it in the grid.
    void poeItem(const QString& codigo, const QString& flag, const QString& qtd, QHash<QString, QString> mais = {})
    {
        // The keys are grid captions; the flag's column has none, hence the empty key. The three
        // inserts replace entries of the same caption in mais, so code, flag and quantity come
        // from the parameters.
        mais.insert("Cod.", codigo);
        mais.insert("", flag);
        mais.insert("Qtde", qtd);
        frm->AdicionaLinhaAcerto(mais);
    }
    // Scripts the password prompt as accepted, handing over level and operator through the shell's
    // globals as the dialog would. Operator "12" is what ends up in REQ_OPER. The lambda keeps the
    // nivel pointer and runs later, when the prompt opens, so the text must live until then;
    // string literals do.
    static void senha(testsupport::ScriptedInteraction& roteiro, const char* nivel = "ADM")
    {
        roteiro.expectModal("FrmSenha", [nivel](QDialog*) {
            EXPECT_EQ(shell::TITULO_SENHA(), "Requisição");
            shell::NIVEL_AUTORIZADOR() = nivel;
            shell::OPERADOR_AUTORIZADOR() = "12";
            return int(QDialog::Accepted);
        });
    }
    // First column of the first row, as text. Decimals come with a comma and without trailing
    // zeros, so a stock of 20.000 reads "20".
    static QString valor(const QString& sql, const QVariantList& v = {}) { return banco().consulta(sql, v).texto(0); }
};

// Each refusal ends the save with its message and nothing written; an entry
// failing two checks shows the earlier.
TEST_F(Gravacao, RecusasEmOrdem)
{
    // Turns on the refusal of pending tax data, which the rate, CFOP and CST cases below depend
    // on. The settings are reset after the update so that the window works with the new value.
    banco().executa("UPDATE CONFIGURA SET CONF_BLOQ_INF_PENDENTE_ACERTO = 'S'");
    core::reiniciaConfiguracaoGeral();
    // The earlier use of note 77 by supplier 5, for the last case. Just the item is inserted,
    // without a header, so the count of zero in REQUISICAO holds for every case.
    banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_FORN, ITR_NOTA, ITR_STATUS) "
                    "VALUES (90, 1, 'P3', 5, '77', 'S')");
    const QString programa = platform::programTitle();
    // poe prepares the form and receives the fixture as a parameter, so the table needs no
    // captures. comSenha marks a refusal that comes after the password prompt; here that is the
    // repeated note number, while the others stop the save before any password is asked for.
    const struct {
        const char* nome;
        std::function<void(Gravacao&)> poe;
        QString titulo;
        QString texto;
        Icon icone;
        bool comSenha;
    } casos[] = {
        {"item line not added, and no items",
         [](Gravacao& t) { t.digita("txtCod", "P1"); },
         programa, "O produto \"P1 - \" não foi salvo.\r\nFavor finalizar a adição do produto", Icon::Information,
         false},
        {"no items", [](Gravacao&) {}, programa, "Não existem produtos lançados, verifque !", Icon::Information, false},
        {"a total too large",
         [](Gravacao& t) {
             // The item gets the entry past the check for missing products, leaving the total as
             // the reason for refusal.
             t.poeItem("P1", "+", "1");
             t.w("TXTTOTBONIFIC")->setText("2000000000000000,00");
         },
         "Atenção", "O valor de algum dos totalizadores é muito alto, verifique.", Icon::Critical, false},
        {"a pending rate, and a pending CFOP",
         [](Gravacao& t) {
             // Both are pending but the message expected is the rate's, which fixes the order of
             // the two checks.
             t.poeItem("P1", "+", "1", {{"ALIQUOTA", "PENDENTE"}, {"CFOP Sai.", "PENDENTE"}});
         },
         "VERIFICA CST", "Existem produtos com a aliquota pendente, verifique", Icon::Critical, false},
        {"the last item's exit CFOP pending",
         [](Gravacao& t) {
             // The first line is complete and the second is not: looking at the first item alone
             // would let this entry through.
             t.poeItem("P1", "+", "1");
             t.poeItem("P2", "+", "1", {{"CFOP Sai.", "PENDENTE"}});
         },
         "VERIFICA CFOP", "Existem produtos com o CFOP pendente, verifique", Icon::Critical, false},
        {"a pending CST",
         [](Gravacao& t) { t.poeItem("P1", "+", "1", {{"CST", "PENDENTE"}}); },
         "VERIFICA CST", "Existem produtos com o CST pendente, verifique", Icon::Critical, false},
        {"a note number used before",
         [](Gravacao& t) {
             // Supplier and number match the item of operation 90. The number goes into
             // NotaDigitada as well as into the box because setText does not go through the
             // keyboard.
             t.poeItem("P1", "+", "1");
             t.frm->NotaDigitada = "77";
             t.w("txtForn")->setText("5");
             t.w("txtNota")->setText("77");
         },
         "Atenção", "Esse número de nota já foi usado!", Icon::Critical, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Called once for each case, not around the loop, so that a case does not start with the
        // lines and texts of the one before.
        naTela([&] {
            c.poe(*this);
            testsupport::ScriptedInteraction roteiro;
            // Scripted ahead of the message because the prompt opens first.
            if (c.comSenha)
                senha(roteiro);
            roteiro.expect(c.icone, c.titulo, c.texto, Button::Ok);
            clicaCom("btnsalvar", roteiro);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 0);
            EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"), "20");
        });
    }
}

// A wrong level at the password prompt writes nothing.
TEST_F(Gravacao, SenhaRecusadaNadaGrava)
{
    naTela([&] {
        poeItem("P1", "+", "1");
        testsupport::ScriptedInteraction roteiro;
        senha(roteiro, "CAIXA");
        roteiro.expect(Icon::Critical, platform::programTitle(), "NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !",
                       Button::Ok);
        clicaCom("btnsalvar", roteiro);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 0);
        // Rows counts the heading and a blank last line, so an empty grid has 2 rows and one item
        // makes 3.
        EXPECT_EQ(grade()->Rows(), 3) << "the entry stays on the screen";
    });
}

// One entry: header and items as the Data model gives them, stock by "+",
// "-" and "=", prices, NCM of 8 characters only, the package, the reset.
TEST_F(Gravacao, EntradaGravadaInteira)
{
    // The highest operation is 40 but a payable already points to 57, so the new operation must be
    // 58 and not 41; otherwise it would take over that payable.
    banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_STATUS) VALUES (40, 'S')");
    banco().executa("INSERT INTO CONTAS (CON_LOJA, CON_REQUISICAO) VALUES ('1', '57')");
    naTela([&] {
        w("txtForn")->setText("5");
        w("txtNota")->setText("123");
        // Quotes and apostrophes are dropped on saving, not escaped: the text is read back below
        // as ENTREGA PARCIAL DAGUA.
        w("TxtObs")->setText("ENTREGA \"PARCIAL\" D'AGUA");
        w("txtNatOPer")->setText("COMPRA");
        w("txtFrete")->setText("1,50");
        // The quantity 1,236 is saved as 1,24, and that is also what the stock receives: 20 + 1,24
        // = 21,24. The line total 12,98 is kept as given; the rounded quantity times 10,50 would
        // make 13,02.
        poeItem("P1", "+", "1,236",
                {{"Custo $", "10,5000"}, {"Venda $", "16,00"}, {"Lote $", "12,98"}, {"NCM", "12345678"},
                 {"Forn.", "5"}, {"N° Nota", "123"}, {"Dt Emissão", "05/02/2025"}, {"Val. Lote", "31/12/2026"},
                 {"N° Lote", "L7"}, {"CST", "00"}, {"CFOP Ent.", "1102"}, {"UN", "CX"}, {"Código pct", "CX12"},
                 {"Qtd pct", "12"}, {"Valor Frete", "1,5"}});
        // Seven characters on purpose: the question shows this NCM filled up to 01234567, yet the
        // product keeps its own.
        poeItem("P2", "-", "3", {{"NCM", "1234567"}});
        // "=" sets the stock to 7, whatever it was; adding to the 5 in stock would give 12.
        poeItem("P3", "=", "7");
        // Code " - " description to 60 characters, the NCMs as eight digits.
        const QString margem(55, ' ');
        // The lines carry no description, so the five characters of "P1 - " and 55 blanks make up
        // the 60. P3 is missing from the list because its line has no NCM.
        const QString ncm = "ALGUN(S) PRODUTO(S) TEM O NCM DIFERENTE DO DIGITADO:\r\n\r\n"
                            "P1 - " + margem + " NCM CADASTRO 73181500 NCM NOVO 12345678\r\n"
                            "P2 - " + margem + " NCM CADASTRO 73181500 NCM NOVO 01234567\r\n"
                            "\r\nDESEJA CONTINUAR ?";
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", ncm, Button::Yes, Button::Yes);
        senha(roteiro);
        roteiro.expect(Icon::Information, "Atenção", "Operação realizada com sucesso!", Button::Ok);
        clicaCom("btnsalvar", roteiro);
        // Above the highest operation and payable link.
        const QString id = valor("SELECT MAX(REQ_ID) FROM REQUISICAO");
        EXPECT_EQ(id, "58");
        const core::Registros r = banco().consulta(
            "SELECT REQ_STATUS, REQ_OPER, REQ_DATA, REQ_OBS, REQ_NATOPER, REQ_NAO_ALTERA, REQ_PRODUCAO FROM REQUISICAO "
            "WHERE REQ_ID = 58");
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.texto(0), "S");
        EXPECT_EQ(r.texto(1), "12");
        EXPECT_EQ(r.campo(2).toDateTime(), QDateTime(QDate(2025, 2, 10), QTime(10, 30, 15)));
        EXPECT_EQ(r.texto(3), "ENTREGA PARCIAL DAGUA");
        EXPECT_EQ(r.texto(4), "COMPRA");
        EXPECT_EQ(r.texto(5), "N");
        // Ordered by item number, so that proximo() walks P1, P2, P3 as they were entered.
        // ITR_ESTANT holds the stock before the movement: 20 for P1 and 50 for P2.
        core::Registros i = banco().consulta(
            "SELECT ITR_ITEM, ITR_PROD, ITR_FLAG, ITR_QTD, ITR_ESTANT, ITR_CUSTO, ITR_VENDA, ITR_TOTALPROD, ITR_NUMLOTE, "
            "ITR_DTVALIDADELOTE, ITR_EMISSNOTA, ITR_FORN, ITR_NOTA, ITR_FRETE FROM ITEM_REQUISICAO WHERE ITR_COD = 58 "
            "ORDER BY ITR_ITEM");
        ASSERT_EQ(i.quantidade(), 3);
        EXPECT_EQ(i.texto(3), "1,24");
        EXPECT_EQ(i.texto(4), "20");
        EXPECT_EQ(i.texto(5), "10,5");
        EXPECT_EQ(i.texto(6), "16");
        EXPECT_EQ(i.texto(7), "12,98");
        EXPECT_EQ(i.texto(8), "L7");
        EXPECT_EQ(i.campo(9).toDate(), QDate(2026, 12, 31));
        EXPECT_EQ(i.campo(10).toDate(), QDate(2025, 2, 5));
        EXPECT_EQ(i.texto(11), "5");
        EXPECT_EQ(i.texto(13), "1,5");
        i.proximo();
        EXPECT_EQ(i.texto(2), "-");
        EXPECT_EQ(i.texto(4), "50");
        EXPECT_EQ(i.texto(6), "15") << "no sale price in the line: the product's";
        // A line without a lot number is saved with "0", not with an empty text.
        EXPECT_EQ(i.texto(8), "0");
        core::Registros p = banco().consulta(
            "SELECT PROD_CODIGO, PROD_ESTOQUE, PROD_PRECOCUSTO, PROD_PRECOVENDA, PROD_NCM, PROD_UNIDADE, "
            "PROD_FORNECEDORES, PRODDTALT FROM PRODUTOS ORDER BY PROD_CODIGO");
        EXPECT_EQ(p.texto(1), "21,24");
        EXPECT_EQ(p.texto(2), "10,5");
        EXPECT_EQ(p.texto(3), "16");
        EXPECT_EQ(p.texto(4), "12345678");
        EXPECT_EQ(p.texto(5), "CX");
        // The product takes the supplier's FORFAN, whereas the history list below shows the
        // FORNOM.
        EXPECT_EQ(p.texto(6), "SUL");
        EXPECT_EQ(p.campo(7).toDate(), QDate(2025, 2, 10));
        p.proximo();
        EXPECT_EQ(p.texto(1), "47");
        EXPECT_EQ(p.texto(4), "73181500") << "an NCM of 7 characters leaves the product's";
        p.proximo();
        EXPECT_EQ(p.texto(1), "7");
        EXPECT_EQ(valor("SELECT PCT_QtdPacote FROM PACOTE WHERE PCT_CodProd = 'P1' AND PCT_CodPacote = 'CX12' "
                        "AND PCT_CodForn = '5'"),
                  "12");
        // The form back to a new entry; the history shows the new operation first.
        EXPECT_EQ(grade()->Rows(), 2);
        EXPECT_EQ(texto("txtNota"), "");
        auto* historico = w<core::Grade>("gridoperacoes");
        EXPECT_EQ(core::CelulaPorTitulo(historico, 1, "Id"), "58");
        EXPECT_EQ(core::CelulaPorTitulo(historico, 1, "Fornecedor"), "DISTRIBUIDORA SUL");
        EXPECT_EQ(core::CelulaPorTitulo(historico, 1, "Data / Hora"), "10/02/2025 10:30:15");
    });
}

// "Não Altera o Cadastro de Produtos" without "Altera Apenas o Estoque": no product changes.
TEST_F(Gravacao, NaoAlteraCadastroNaoMexeNoProduto)
{
    naTela([&] {
        w<QCheckBox>("chkNaoAltera")->setChecked(true);
        // Prices unlike the product's, so that an update of cost or sale price would show.
        poeItem("P1", "+", "4", {{"Custo $", "99"}, {"Venda $", "99"}});
        testsupport::ScriptedInteraction roteiro;
        senha(roteiro);
        roteiro.expect(Icon::Information, "Atenção", "Operação realizada com sucesso!", Button::Ok);
        clicaCom("btnsalvar", roteiro);
        // CONCAT makes the server write the decimals out itself, hence the point and the three
        // places instead of the "20" that a plain read gives.
        EXPECT_EQ(valor("SELECT CONCAT(PROD_ESTOQUE, '/', PROD_PRECOVENDA) FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"),
                  "20.000/15.000");
        // The movement is still recorded; leaving out the product does not leave out the item.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ITEM_REQUISICAO"), 1);
    });
}

// Pending mode: a new entry waits ('') and leaves the stock alone.
TEST_F(Gravacao, ModoPendenteNaoMexeNoEstoque)
{
    banco().executa("UPDATE CONFIGURA SET CONF_ENTRADA_NOTA_PENDENTE = 'S'");
    core::reiniciaConfiguracaoGeral();
    naTela([&] {
        poeItem("P1", "+", "10");
        testsupport::ScriptedInteraction roteiro;
        senha(roteiro);
        roteiro.expect(Icon::Information, "Atenção", "Operação realizada com sucesso!", Button::Ok);
        clicaCom("btnsalvar", roteiro);
        // Outside pending mode the same save gives status "S", as in EntradaGravadaInteira.
        EXPECT_EQ(valor("SELECT REQ_STATUS FROM REQUISICAO"), "");
        EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"), "20");
    });
}

// A statement refused part way: nothing stays, the entry stays on the screen.
TEST_F(Gravacao, FalhaDesfazTudo)
{
    // The server refuses the insert of the item, so the save fails in the middle of its own
    // statements. The checks below then prove that neither a header nor a stock change outlives
    // the error.
    banco().executa("CREATE TRIGGER FALHA_GRAVA_ACERTO BEFORE INSERT ON ITEM_REQUISICAO FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    naTela([&] {
        poeItem("P1", "+", "10");
        testsupport::ScriptedInteraction roteiro;
        senha(roteiro);
        // The text is compared in part; what follows the line break is left open.
        roteiro.expect(Icon::Critical, "Atenção",
                       testsupport::contendo("Não foi possível salvar a entrada; nada foi gravado.\r\n"), Button::Ok);
        clicaCom("btnsalvar", roteiro);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 0);
        EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"), "20");
        EXPECT_EQ(grade()->Rows(), 3);
    });
}

} // namespace
