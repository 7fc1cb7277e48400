// "Alterar" of the stock entry window's history tab over stored operations:
// the selected operation loaded back into the entry tab (its lines, header,
// flags, totals and parcels), the cancel question of a running alteration,
// and in pending mode the password, the conferrer's choice, the locked
// conference and the save that confirms it.
#include "cenarioacerto.h"

#include "shell/senhas.h"

namespace {

using namespace cenarioacerto;
using testsupport::ScriptedInteraction;

const QString ATENCAO = QStringLiteral("Atenção");

// Fixture built around one stored operation, id 10, with four items, its instalments and a waiting
// payable. Every test starts from these rows, and the helpers below select the operation, answer
// the password dialog and read grids back as text.
struct Alteracao : Acerto {
    Alteracao()
    {
        for (const char* t : {"PRODUTOS", "REQUISICAO", "ITEM_REQUISICAO", "CONTAS", "CONTAS_APAGAR",
                              "CONTAS_APAGAR_PENDENTES", "PACOTE"})
            banco().executa(QString("DELETE FROM ") + t);
        // Operators 12 and 13 are removed before being inserted, so ids already in the table
        // cannot clash; the other operators stay.
        banco().executa("DELETE FROM SENHA_ABERTURA WHERE SHCOD IN (12, 13)");
        // SHCONFERENOTA separates the two operators: in pending mode 12 is asked whether to confer
        // or alter, while 13 goes straight to the alteration.
        banco().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM, SHCONFERENOTA) VALUES (12, 'MARIA', 'S'), "
                        "(13, 'JOSE', 'N')");
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (5, 'DISTRIBUIDORA SUL')");
        // Each product has cost and sale price 1, so the 10,000 and 15,000 expected in the first
        // loaded line can come from the stored item alone. The stock of 20 for P1 is the base of
        // the later stock checks.
        for (const auto& [codigo, nome, estoque] :
             {std::tuple {"P1", "PARAFUSO", "20"}, {"P2", "PORCA", "50"}, {"P3", "ARRUELA", "5"}})
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE, PROD_PRECOVENDA, "
                            "PROD_PRECOCUSTO, PROD_UNIDADE, PROD_NCM, PROD_STATUS) VALUES (?, ?, ?, 1, 1, 'UN', '73181500', 'A')",
                            {codigo, nome, estoque});
        // A package of 12 for P1 from supplier 5. The first item's quantity of 24 must therefore
        // load as package CX12, 2 packages of 12.
        banco().executa("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) "
                        "VALUES ('P1', 'CX12', '5', '12')");
        banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_DATA, REQ_OPER, REQ_STATUS, REQ_OBS, REQ_ICMS_ST, "
                        "REQ_FRETE, REQ_SEGURO, REQ_DESCONTO, REQ_DESPESAS, REQ_IPI, REQ_vICMS, REQ_vBCICMS, "
                        "REQ_vBCICMSST, REQ_vPIS, REQ_vCOFINS, REQ_PERDA, REQ_CHAVE_NFE, REQ_MOTIVO, REQ_NATOPER, "
                        "REQ_BONIFICACAO, REQ_PRODUCAO, REQ_DESPESA_INTERNA, REQ_NAO_ALTERA, REQ_ALTERA_EST) VALUES "
                        "(10, '2025-02-05 09:00:00', 12, ?, 'OBS X', 1.5, 0, 0, 1, 0, 0, 3.6, 20, 0, 0.4, 1.9, 'N', "
                        "'CHAVE1', '', 'COMPRA', 'S', 'N', 'S', 'N', 'N')",
                        {"S"});
        // Two "+" items (one without CST), one "-" item, a "+" item of quantity 0.
        item(1, "P1", "+", "24", "10", "15", "0", "00", "L1", "2025-02-01", "2026-01-31", "S", "1");
        // An entry with an empty CST, zero cost and a stored product total of 8.5. It exercises
        // the PENDENTE cells, a margin with no cost to divide by, and a batch value that cannot
        // come from quantity times cost.
        item(2, "P2", "+", "4", "0", "3", "8.5", "", "", "2025-02-01", nullptr, "N");
        // An exit stored with CST 60 and batch X; the load test expects both cells to come back
        // empty for it.
        item(3, "P3", "-", "1", "1", "1", "0", "60", "X", "2025-02-01", nullptr, "N");
        item(4, "P3", "+", "0", "5", "10", "0", "00", "", "2025-02-01", nullptr, "N");
        // The later due date is inserted first, so the load has to sort the instalments. The third
        // belongs to document 999 and must not show with note 123, though it hangs on the same
        // operation.
        for (const auto& [venc, valor, doc] : {std::tuple {"2025-04-05", "100", "123"},
                                               {"2025-03-05", "150", "123"}, {"2025-03-01", "7", "999"}})
            banco().executa("INSERT INTO CONTAS (CON_LOJA, CON_REQUISICAO, CON_CREDOR, CON_DOCUMENTO, CON_VENC, "
                            "CON_VARPAC, CON_STATUS) VALUES ('1', '10', 5, ?, ?, ?, 'N')",
                            {doc, venc, valor});
        // One waiting payable of 250, against two posted instalments of 100 and 150. The sums are
        // equal but the rows differ, so a test can tell which table the parcels grid was filled
        // from.
        banco().executa("INSERT INTO CONTAS_APAGAR_PENDENTES (CPAG_ID, CPAG_REQ, CPAG_IDFORN, CPAG_NOTA, CPAG_DTVENC, "
                        "CPAG_VALOR) VALUES (1, '10', 5, '123', '2025-03-20', 250)");
        // The clock stands five days after the operation's date, so a save that stamped the
        // current time would not pass for one that kept the old date.
        platform::fixaAgora(QDateTime(QDate(2025, 2, 10), QTime(10, 0)));
    }
    // The fixture's destructor runs even when an ASSERT ends the test early, so the pinned clock
    // is released in that case too.
    ~Alteracao() override { platform::fixaAgora(std::nullopt); }

    // Stores one item of operation 10. The single cst argument fills both the entry and the exit
    // CST, the rate is fixed at 18, and a null validade is stored as the zero date, which must
    // load as an empty cell.
    static void item(int n, const char* produto, const char* flag, const char* qtd, const char* custo,
                     const char* venda, const char* totalProd, const char* cst, const char* lote, const char* emissao,
                     const char* validade, const char* altera, const char* desconto = "0")
    {
        banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_FLAG, ITR_QTD, ITR_CUSTO, "
                        "ITR_VENDA, ITR_TOTALPROD, ITR_PROD_CST, ITR_PROD_CST_SAI, ITR_PROD_ALIQUOTA, ITR_NUMLOTE, "
                        "ITR_NOTA, ITR_EMISSNOTA, ITR_DTVALIDADELOTE, ITR_FORN, ITR_NCM, ITR_CFOP_ORIG, ITR_CFOP_ENT, "
                        "ITR_CFOP_SAI, ITR_pICMS, ITR_vBCICMS, ITR_vICMS, ITR_DESCONTO, ITR_BONIFIC, ITR_BONIFICACAO, "
                        "ITR_ALT_VAL_PROD, ITR_STATUS, ITR_ESTANT) VALUES (10, ?, ?, ?, ?, ?, ?, ?, ?, ?, '18', ?, "
                        "'123', ?, ?, 5, '73181500', '5102', '1102', '5102', 18, 20, 3.6, ?, 0, 'N', ?, 'S', 0)",
                        {n, produto, flag, qtd, custo, venda, totalProd, cst, cst, lote, emissao,
                         validade ? QString(validade) : QString("0000-00-00"), desconto, altera});
    }

    core::Grade* operacoes() const { return w<core::Grade>("gridoperacoes"); }
    core::Grade* parcelas() const { return w<core::Grade>("gridDuplicata"); }
    // Tab 1 searched, the operation's row clicked with the mouse.
    void selecionaOperacao(const QString& id)
    {
        w<QTabWidget>("SSTab1")->setCurrentIndex(1);
        {
            // No dialog is scripted for the search. The inner block ends this script before the
            // caller sets up its own.
            ScriptedInteraction nada;
            clica("cmdPesquisar");
        }
        core::Grade* g = operacoes();
        // Row 0 holds the titles, so 0 can stand for "not found". The loop also stops before the
        // grid's last row.
        int linha = 0;
        for (int r = 1; r < g->Rows() - 1; ++r)
            if (core::CelulaPorTitulo(g, r, "Id") == id)
                linha = r;
        // A failed ASSERT returns from this helper only; the calling test goes on without a
        // selected row.
        ASSERT_GT(linha, 0) << id.toStdString();
        // Grid rows count the title row and model rows do not, hence the minus one: grid row 1 is
        // model row 0.
        const QModelIndex i = g->model()->index(linha - 1, 1);
        // The row must be in view first, because the click below is aimed at its rectangle inside
        // the viewport.
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    // Scripts the password dialog without typing in it: the handler sets the authorizing level and
    // operator and accepts. The handler runs later, when the dialog opens, and keeps only the
    // pointers, so pass string literals or text that lives that long.
    static void senha(ScriptedInteraction& r, const char* operador, const char* nivel = "ADM")
    {
        r.expectModal("FrmSenha", [operador, nivel](QDialog*) {
            EXPECT_EQ(shell::TITULO_SENHA(), "Confirmação de usuario");
            shell::NIVEL_AUTORIZADOR() = nivel;
            shell::OPERADOR_AUTORIZADOR() = operador;
            return int(QDialog::Accepted);
        });
    }
    // Joins the cells of one row in the order of the given titles. An empty cell still leaves its
    // separator, so a value in the wrong column changes the text.
    QString linha(int r, const QStringList& titulos) const
    {
        QStringList c;
        for (const QString& t : titulos)
            c << frm->Celula(r, t);
        return c.join('|');
    }
    // Reads each parcel row with all its columns, without the title row and the last row. The five
    // bars that end the expected texts are five empty columns after number, due date and value.
    QStringList linhasDasParcelas() const
    {
        QStringList l;
        for (int r = 1; r <= parcelas()->Rows() - 2; ++r) {
            QStringList c;
            for (int k = 0; k < parcelas()->Cols(); ++k)
                c << parcelas()->TextMatrix(r, k);
            l << c.join('|');
        }
        return l;
    }
    bool marcado(const char* nome) const { return w<QCheckBox>(nome)->isChecked(); }
};

// The order here is the order of the values in the expected texts below, so a title added or moved
// changes all four of them. The empty title is the column of the operation sign.
const QStringList COLUNAS {"Cod.",     "N° Lote", "N° Nota",    "Dt Emissão", "Val. Lote",   "Descrição",
                           "NCM",      "CST",     "CST SAIDA",  "ALIQUOTA",   "CFOP Orig.",  "CFOP Ent.",
                           "CFOP Sai.", "",       "Qtde",       "Bonific. $", "Custo $",     "Margem",
                           "Venda $",  "Forn.",   "Lote $",     "Aliq. ICMS", "B.C. ICMS",   "R$ ICMS",
                           "Valor Desconto", "Bonificação", "Código pct", "Pacotes", "Qtd pct", "Total Geral",
                           "Bonific.", "Alt.Val.Prod.", "UN"};

// The operation loaded as the Part's table gives each cell, with and without
// the setting that shows the exit CST; the header, flags, totals and parcels.
TEST_F(Alteracao, CarregaAOperacaoSelecionada)
{
    for (const char* cstSaida : {"N", "S"}) {
        SCOPED_TRACE(cstSaida);
        banco().executa("UPDATE CONFIGURA SET CONF_TRIBUTACAO_PENDENTE_ENT_NOT = ?", {cstSaida});
        // The reset follows the update and precedes the opening of the window, so that the window
        // works with the setting of this pass.
        core::reiniciaConfiguracaoGeral();
        const bool s = *cstSaida == 'S';
        // The first pass leaves a crash copy of four lines for this terminal. It is deleted so
        // that the second opening starts empty instead of restoring them.
        banco().executa("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {TERMINAL});
        naTela([&] {
            selecionaOperacao("10");
            ScriptedInteraction nada;
            clica("cmdeditar");
            nada.verifyDone();
            EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 0);
            // Six rows are the title row, the four items and the last empty row.
            ASSERT_EQ(grade()->Rows(), 6);
            // The stored product total is 0, so the batch value expected is 24 x 10 plus the
            // discount of 1, 241, and the general total 240. The margin is taken over the cost:
            // (15 - 10) / 10 gives 50,0.
            EXPECT_EQ(linha(1, COLUNAS),
                      QString("P1|L1|123|01/02/2025|31/01/2026|PARAFUSO|73181500|00|%1|18|5102|1102|5102|+|24,000|0,00|"
                              "10,000|50,0|15,000|5|241,000|18,00|20,00|3,60|1,00|0,00|CX12|2|12|240,00|N|S|UN")
                          .arg(s ? "00" : ""));
            // An entry without a CST shows PENDENTE in the rate too, although 18 is stored. The
            // batch value is the stored 8,50, while the general total is 4 x 0.
            EXPECT_EQ(linha(2, COLUNAS),
                      QString("P2||123|01/02/2025||PORCA|73181500|PENDENTE|%1|PENDENTE|5102|1102|5102|+|4,000|0,00|"
                              "0,000|0,0|3,000|5|8,50|18,00|20,00|3,60|0,00|0,00||||0,00|N|N|UN")
                          .arg(s ? "PENDENTE" : ""));
            // An exit line shows no CST, exit CST or rate under either setting, so this text takes
            // no argument.
            EXPECT_EQ(linha(3, COLUNAS), "P3||123|01/02/2025||ARRUELA|73181500||||5102|1102|5102|-|1,000|0,00|1,000|"
                                         "0,0|1,000|5|0,00|18,00|20,00|3,60|0,00|0,00||||0,00|N|N|UN");
            EXPECT_EQ(linha(4, COLUNAS),
                      QString("P3||123|01/02/2025||ARRUELA|73181500|00|%1|18|5102|1102|5102|+|0,000|0,00|5,000|100,0|"
                              "10,000|5|0,00|18,00|20,00|3,60|0,00|0,00||||0,00|N|N|UN")
                          .arg(s ? "00" : ""))
                << "a zero quantity divides nothing";
            // Header and flags.
            EXPECT_EQ(texto("TxtObs"), "OBS X");
            // The operation's own row was inserted without note number, supplier or issue date;
            // these are stored with its items.
            EXPECT_EQ(texto("txtNota"), "123");
            EXPECT_EQ(texto("txtForn"), "5");
            EXPECT_EQ(texto("lblForn"), "DISTRIBUIDORA SUL");
            EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "01/02/2025");
            EXPECT_EQ(texto("txtIcms"), "1,50");
            EXPECT_EQ(texto("txtFrete"), "0,00");
            EXPECT_EQ(texto("txtDesconto"), "1,00");
            EXPECT_EQ(texto("TxtTotICMS"), "3,60");
            EXPECT_EQ(texto("TxtTBcICMS"), "20,00");
            EXPECT_EQ(texto("TxtTPis"), "0,40");
            EXPECT_EQ(texto("TxtTCofins"), "1,90");
            EXPECT_EQ(texto("TXTCHAVE"), "CHAVE1");
            EXPECT_EQ(texto("txtNatOPer"), "COMPRA");
            EXPECT_TRUE(marcado("chkBonificacao"));
            EXPECT_TRUE(marcado("chkdespesainterna"));
            EXPECT_FALSE(marcado("chkPerda"));
            EXPECT_FALSE(marcado("CHKPRODUCAO"));
            EXPECT_FALSE(marcado("chkNaoAltera"));
            // Loading fills the grid and the header but leaves the item line empty for the next
            // item.
            EXPECT_EQ(texto("txtCod"), "");
            // Totals: the batches summed, the charges added.
            EXPECT_EQ(texto("lblTotal"), "249,50");
            // The batches give 241 + 8,50 = 249,50; adding the ICMS ST of 1,50 and taking off the
            // discount of 1,00 gives 250,00.
            EXPECT_EQ(texto("lblTotNota"), "250,00");
            // This note's parcels by due date; the other document's left out.
            EXPECT_EQ(linhasDasParcelas(),
                      QStringList({"01|05/03/2025|150,00|||||", "02|05/04/2025|100,00|||||"}));
            EXPECT_EQ(copias(TERMINAL).first, 4) << "the crash copy written";
            EXPECT_TRUE(frm->ALTERACAO);
            EXPECT_EQ(frm->cod_alteracao, "10");
        });
    }
}

// No operation selected: "Alterar" is off; one gone since it was selected:
// its message, nothing loaded. A running alteration: No to the cancel
// question keeps it; Yes cancels it and loads again.
TEST_F(Alteracao, SemSelecaoEAlteracaoEmAndamento)
{
    naTela([&] {
        w<QTabWidget>("SSTab1")->setCurrentIndex(1);
        EXPECT_FALSE(w<QPushButton>("cmdeditar")->isEnabled());
        selecionaOperacao("10");
        // The id changes while the row stays selected in the grid, so the click looks for an
        // operation 10 that no longer exists.
        banco().executa("UPDATE REQUISICAO SET REQ_ID = 99 WHERE REQ_ID = 10");
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, ATENCAO, "Selecione uma operação para alterar.", Button::Ok);
            clicaCom("cmdeditar", r);
            EXPECT_EQ(grade()->Rows(), 2);
            EXPECT_FALSE(frm->ALTERACAO);
        }
        // With the id back, the selection made earlier serves again and the row is not clicked a
        // second time.
        banco().executa("UPDATE REQUISICAO SET REQ_ID = 10 WHERE REQ_ID = 99");
        {
            ScriptedInteraction nada;
            clica("cmdeditar");
        }
        // The load switched to the entry tab, so the history tab is brought back before "Alterar"
        // is pressed again.
        w<QTabWidget>("SSTab1")->setCurrentIndex(1);
        {
            ScriptedInteraction r;
            r.expect(Icon::Question, ATENCAO, "Deseja cancelar a alteração ?", Button::No, Button::No);
            clicaCom("cmdeditar", r);
            EXPECT_EQ(grade()->Rows(), 6);
            EXPECT_TRUE(frm->ALTERACAO);
        }
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja cancelar a alteração ?", Button::Yes, Button::No);
        r.expect(Icon::Information, ATENCAO, "Alteração cancelada", Button::Ok);
        clicaCom("cmdeditar", r);
        // Four lines loaded over four that were not cleared would give ten rows.
        EXPECT_EQ(grade()->Rows(), 6) << "loaded once, not twice";
        EXPECT_TRUE(frm->ALTERACAO);
    });
}

// An altered final entry saved: the old one taken back, a new id with the
// first date, the stock moved once, the old instalments marked deleted and
// the new ones posted for the same firm without a question.
TEST_F(Alteracao, AlteracaoSalvaMantemAData)
{
    // Brings the stock to 20 + 24 = 44, as if the entry had already been posted. Taking back 24
    // and posting 24 again must end at 44; without the taking back it would be 68.
    banco().executa("UPDATE PRODUTOS SET PROD_ESTOQUE = PROD_ESTOQUE + 24 WHERE PROD_CODIGO = 'P1'");
    // Gives the second item a CST, so that no entry line loads as PENDENTE before the save.
    banco().executa("UPDATE ITEM_REQUISICAO SET ITR_PROD_CST = '00' WHERE ITR_ITEM = 2");
    naTela([&] {
        selecionaOperacao("10");
        {
            ScriptedInteraction nada;
            clica("cmdeditar");
        }
        ScriptedInteraction r;
        // Written out instead of calling senha(), which also checks the title set for the password
        // of "Alterar".
        r.expectModal("FrmSenha", [](QDialog*) {
            shell::NIVEL_AUTORIZADOR() = "ADM";
            shell::OPERADOR_AUTORIZADOR() = "12";
            return int(QDialog::Accepted);
        });
        r.expectModal("FrmContas");
        r.expect(Icon::Information, ATENCAO, "Operação realizada com sucesso!", Button::Ok);
        clicaCom("btnsalvar", r);
    });
    EXPECT_EQ(banco().consulta("SELECT CONCAT(REQ_ID, '|', REQ_DATA) FROM REQUISICAO").texto(0),
              "11|2025-02-05 09:00:00");
    EXPECT_EQ(banco().consulta("SELECT CONCAT(PROD_ESTOQUE) FROM PRODUTOS WHERE PROD_CODIGO = 'P1'").texto(0),
              "44.000");
    // All three old instalments are marked, including the one of document 999 that the grid never
    // showed: the operation decides here, not the document. Only the two loaded parcels are posted
    // under the new id.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CONTAS WHERE CON_REQUISICAO = '10' AND CON_STATUS = 'E'"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CONTAS WHERE CON_REQUISICAO = '11' AND CON_STATUS = 'N' AND CON_LOJA = '1'"),
              2);
}

// The same operation in pending mode. The base constructor has already stored it as final, so
// clearing the status here turns it into an entry still waiting.
struct Conferencia : Alteracao {
    Conferencia()
    {
        banco().executa("UPDATE CONFIGURA SET CONF_ENTRADA_NOTA_PENDENTE = 'S'");
        core::reiniciaConfiguracaoGeral();
        banco().executa("UPDATE REQUISICAO SET REQ_STATUS = ''");
    }
};

// The password first: a wrong level loads nothing; an operator without the
// right alters without a question; a conferrer answering No twice loads
// nothing and leaves both modes clear.
TEST_F(Conferencia, SenhaEEscolhaDoConferente)
{
    naTela([&] {
        selecionaOperacao("10");
        {
            ScriptedInteraction r;
            senha(r, "12", "CAIXA");
            r.expect(Icon::Critical, platform::programTitle(), "NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !",
                     Button::Ok);
            clicaCom("cmdeditar", r);
            EXPECT_EQ(grade()->Rows(), 2);
        }
        {
            ScriptedInteraction r;
            senha(r, "12");
            // The answers are scripted in the order the window asks: the password, then to confer,
            // and after a No to that, to alter.
            r.expect(Icon::Question, ATENCAO, "Deseja conferir esse lançamento ?", Button::No, Button::No);
            r.expect(Icon::Question, ATENCAO, "Deseja alterar esse lançamento ?", Button::No, Button::No);
            clicaCom("cmdeditar", r);
            EXPECT_EQ(grade()->Rows(), 2);
            EXPECT_FALSE(frm->ALTERACAO);
            EXPECT_FALSE(frm->SENHA_CONFERENCIA);
        }
        ScriptedInteraction r;
        senha(r, "13");
        clicaCom("cmdeditar", r);
        EXPECT_EQ(grade()->Rows(), 6);
        EXPECT_TRUE(frm->ALTERACAO);
        EXPECT_FALSE(frm->SENHA_CONFERENCIA);
        // The single parcel of 250 comes from the waiting table; the posted instalments would have
        // given two rows.
        EXPECT_EQ(linhasDasParcelas(), QStringList({"01|20/03/2025|250,00|||||"})) << "the waiting payables";
        EXPECT_TRUE(w<QWidget>("txtCod")->isEnabled());
    });
}

// A conference: the fields locked, no crash copy of this terminal; the save
// then confirms the note, keeps its date and moves the stock once.
TEST_F(Conferencia, ConferenciaTravaEConfirma)
{
    banco().executa("UPDATE ITEM_REQUISICAO SET ITR_PROD_CST = '00' WHERE ITR_ITEM = 2");
    naTela([&] {
        selecionaOperacao("10");
        {
            ScriptedInteraction r;
            senha(r, "12");
            r.expect(Icon::Question, ATENCAO, "Deseja conferir esse lançamento ?", Button::Yes, Button::No);
            clicaCom("cmdeditar", r);
        }
        EXPECT_EQ(grade()->Rows(), 6);
        EXPECT_TRUE(frm->SENHA_CONFERENCIA);
        // A plain alteration of the same operation writes four lines to the crash copy; a
        // conference must write none.
        EXPECT_EQ(copias(TERMINAL).first, 0);
        for (const char* campo : {"txtCod", "txtNota", "txtForn", "TxtObs", "txtFrete", "cmdRedefinirParc"})
            EXPECT_FALSE(w<QWidget>(campo)->isEnabled()) << campo;
        {
            // Insert in the parcels grid adds nothing.
            ScriptedInteraction nada;
            QTest::keyClick(parcelas(), Qt::Key_Insert);
            // Three rows are the title row, the one waiting parcel and the last empty row.
            EXPECT_EQ(parcelas()->Rows(), 3);
        }
        ScriptedInteraction r;
        r.expectModal("FrmSenha", [](QDialog*) {
            shell::NIVEL_AUTORIZADOR() = "ADM";
            shell::OPERADOR_AUTORIZADOR() = "12";
            return int(QDialog::Accepted);
        });
        r.expect(Icon::Question, ATENCAO, "Deseja confirmar a nota ?", Button::Yes, Button::No);
        // Answered No, so no accounts dialog is scripted after it.
        r.expect(Icon::Question, platform::programTitle(), "Deseja Lançar no contas a pagar?", Button::No, Button::No);
        r.expect(Icon::Information, ATENCAO, "Operação realizada com sucesso!", Button::Ok);
        clicaCom("btnsalvar", r);
    });
    EXPECT_EQ(banco().consulta("SELECT CONCAT(REQ_ID, '|', REQ_STATUS, '|', REQ_DATA) FROM REQUISICAO").texto(0),
              "11|S|2025-02-05 09:00:00");
    // The stock was not raised beforehand here, since a pending entry has not moved it: 20 + 24 =
    // 44. Taking back the old entry as for a final one would leave 20.
    EXPECT_EQ(banco().consulta("SELECT CONCAT(PROD_ESTOQUE) FROM PRODUTOS WHERE PROD_CODIGO = 'P1'").texto(0),
              "44.000");
}

} // namespace
