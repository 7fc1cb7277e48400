// The crash copy of the older NF-e window: this terminal's rows rewritten
// after each change while the window is on screen, with the values the
// screen shows, kept by a forced end, dropped by the window's normal ends;
// another terminal's copy untouched; a failed write keeps the previous copy.
#include "cenarioitensnotafisc.h"

#include "platform/sistema.h"

using namespace cenarionotafisc;

namespace {

// Drives the window through real gestures and compares the crash copy in the QUEDA_NFE tables with
// what the screen shows. The fixture gives the terminal a fixed name, clears the tables and plants
// a second terminal's copy as a witness. gravada() reads the stored rows and tela() reads the
// widgets, both into one string of the same layout, so a single equality covers header, items,
// installments, coupons and vehicles. The tests then cover the write points, the normal ends that
// remove the copy, the stored formats and a refused write.
const char* TABELAS_QUEDA[] = {"QUEDA_NFE",          "QUEDA_NFE_CUPONS",      "QUEDA_NFE_DUPLICATAS", "QUEDA_NFE_VEICULO",
                               "QUEDA_NFE_PRODUTOS", "QUEDA_NFE_REFERENCIAS", "QUEDA_NFE_ENDERECOS"};
// Terminal column of each table, in the same order as TABELAS_QUEDA. linhas() and esvaziaCopia()
// pair the two arrays by index with a fixed bound of 7, so a new table needs an entry in both and
// a new bound.
const char* TERMINAIS_QUEDA[] = {"QNFE_TERMINAL",      "QNFECUP_TERMINAL",  "QNFEDUP_TERMINAL", "QNFEPLACA_TERMINAL",
                                 "QNFEPROD_TERMINAL", "QNFEREF_TERMINAL", "QNFEEND_TERMINAL"};

struct QuedaNotaFisc : ItensNotaFisc {
    QuedaNotaFisc()
    {
        // Keeps the opening step from clearing this terminal's copy. FimNormalApagaACopia depends
        // on it: the rows it plants before opening must still be there once the window is up.
        mantemCopia = true;
        // Given in capitals, while the queries here ask for 'caixa-01'; the rows have to be found
        // under the lower-case form.
        platform::setNomeComputador("CAIXA-01");
        // A trigger outlives the process that made it. One left by an interrupted run would refuse
        // the insert into QUEDA_NFE_PRODUTOS further down, so it goes first.
        cx().executa("DROP TRIGGER IF EXISTS FALHA_QUEDA_NOTAFISC");
        for (const char* t : TABELAS_QUEDA)
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("DELETE FROM TRANSPORTADORA");
        cx().executa("DELETE FROM TRANSPORTADORA_VEICULOS");
        cx().executa("DELETE FROM CUPOM_NFE");
        // Code 5 is what the F4 search picks later and what tela() assumes for any carrier on
        // screen.
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO SUL')");
        cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_status, veic_placa, veic_uf) VALUES "
                     "('5', 'A', 'ABC1234', 'SP'), ('5', 'A', 'XYZ9876', 'RJ')");
        // Another terminal's copy, never read nor touched.
        cx().executa("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_NATUREZA_OPERACAO) VALUES ('outro-pc', 'DELE')");
        cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_CODIGO) VALUES ('outro-pc', 'X')");
    }
    // Trigger and computer name both outlive the fixture object, so they are undone here even when
    // a test stops at a failed ASSERT.
    ~QuedaNotaFisc() override
    {
        cx().executa("DROP TRIGGER IF EXISTS FALHA_QUEDA_NOTAFISC");
        platform::setNomeComputador({});
    }
    // Adds up rows, not tables: a copy with its header and one item counts 2, and a header alone
    // counts 1.
    static int linhas(const QString& terminal = "caixa-01")
    {
        int n = 0;
        for (int i = 0; i < 7; ++i)
            n += valor(QString("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(TABELAS_QUEDA[i], TERMINAIS_QUEDA[i]),
                       {terminal})
                     .toInt();
        return n;
    }
    // Lets a test prove that the next gesture writes the copy by itself. Only this terminal's rows
    // go, so the witness copy stays.
    static void esvaziaCopia()
    {
        for (int i = 0; i < 7; ++i)
            cx().executa(QString("DELETE FROM %1 WHERE %2 = 'caixa-01'").arg(TABELAS_QUEDA[i], TERMINAIS_QUEDA[i]));
    }
    // Gives "DELEX" while both planted rows are intact: DELE from the header and X from the item.
    // If either row is gone CONCAT yields NULL, and an extra item would lengthen the text, so one
    // comparison notices both.
    static QString deOutro()
    {
        return valor("SELECT CONCAT(QNFE_NATUREZA_OPERACAO, (SELECT GROUP_CONCAT(QNFEPROD_CODIGO) FROM "
                     "QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'outro-pc')) FROM QUEDA_NFE "
                     "WHERE QNFE_TERMINAL = 'outro-pc'");
    }
    // The copy as stored and the screen it should hold, in the same words.
    static QString gravada()
    {
        // CONCAT_WS skips NULL columns together with their separator. An empty field must
        // therefore be stored as an empty string, or the parts shift and no longer line up with
        // tela().
        QString s = valor("SELECT CONCAT_WS('|', QNFE_EMITENTE, QNFE_DESTINATARIO, QNFE_SERIE, QNFE_NUMERO, "
                          "QNFE_NATUREZA_OPERACAO, QNFE_FORMA_PAGAMENTO, QNFE_MODALIDADE_FRETE, QNFE_TOTAL_NFE, "
                          "QNFE_TRANSPORTADORA, QNFE_TOTAL_DUPLICATA) FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'");
        // GROUP_CONCAT gives NULL over no rows, and COALESCE turns that into an empty list, as
        // tela() produces for a grid without rows. The order column fixes the sequence, which
        // would otherwise be up to the server.
        s += " itens:" + valor("SELECT COALESCE(GROUP_CONCAT(CONCAT(QNFEPROD_ORDEM, '=', QNFEPROD_ITEM, ':', "
                               "QNFEPROD_CODIGO, ':', QNFEPROD_QTD, ':', QNFEPROD_CFOPD) ORDER BY QNFEPROD_ORDEM), '') "
                               "FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'");
        // The due date is turned back from the stored date into the day/month/year text of the
        // grid, so both sides compare the same words.
        s += " dup:" + valor("SELECT COALESCE(GROUP_CONCAT(CONCAT(QNFEDUP_ORDEM, '=', QNFEDUP_NUMERO, ':', "
                             "DATE_FORMAT(QNFEDUP_VENCIMENTO, '%d/%m/%Y'), ':', QNFEDUP_VALOR) ORDER BY QNFEDUP_ORDEM), '') "
                             "FROM QUEDA_NFE_DUPLICATAS WHERE QNFEDUP_TERMINAL = 'caixa-01'");
        s += " cup:" + valor("SELECT COALESCE(GROUP_CONCAT(CONCAT(QNFECUP_ORDEM, '=', QNFECUP_CUPOM) ORDER BY "
                             "QNFECUP_ORDEM), '') FROM QUEDA_NFE_CUPONS WHERE QNFECUP_TERMINAL = 'caixa-01'");
        s += " vei:" + valor("SELECT COALESCE(GROUP_CONCAT(CONCAT(QNFEPLACA_ORDEM, '=', QNFEPLACA_SELECAO, ':', "
                             "QNFEPLACA_PLACA) ORDER BY QNFEPLACA_ORDEM), '') FROM QUEDA_NFE_VEICULO "
                             "WHERE QNFEPLACA_TERMINAL = 'caixa-01'");
        return s;
    }
    QString tela(FrmNotaFisc& form)
    {
        // Rewrites a screen amount the way the database prints it: 21,00 becomes 21.000. An empty
        // or unreadable box counts as zero and gives 0.000.
        const auto sql = [](const QString& t) { return core::Decimal::le(t).value_or(core::Decimal()).paraSql(3); };
        QStringList itensTela, dup, cup, vei;
        // Row 0 holds the captions and the last row is the blank one kept for typing, so items run
        // from 1 to Rows() - 2. A grid with two rows has no items. The other three grids are read
        // the same way.
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            itensTela << QString("%1=%2:%3:%4:%5")
                             .arg(i)
                             .arg(celula(form, i, "ITEM"), celula(form, i, "CÓDIGO."),
                                  core::Decimal::le(celula(form, i, "QTD")).value_or(core::Decimal()).paraSql(6),
                                  celula(form, i, "CFOP DENTRO"));
        for (int i = 1; i < form.GRIDDUPLICATAS->Rows() - 1; ++i)
            dup << QString("%1=%2:%3:%4")
                       .arg(i)
                       .arg(form.GRIDDUPLICATAS->TextMatrix(i, 0), form.GRIDDUPLICATAS->TextMatrix(i, 1),
                            core::Decimal::le(form.GRIDDUPLICATAS->TextMatrix(i, 2))->arredonda(2).paraSql(3));
        for (int i = 1; i < form.gridcupom->Rows() - 1; ++i)
            cup << QString("%1=%2").arg(i).arg(form.gridcupom->TextMatrix(i, 0));
        for (int i = 1; i < form.GRIDVEICULOS->Rows() - 1; ++i)
            vei << QString("%1=%2:%3").arg(i).arg(form.GRIDVEICULOS->TextMatrix(i, 0), form.GRIDVEICULOS->TextMatrix(i, 1));
        // The label shows only the carrier's name, so a filled label stands for code 5, the one
        // carrier the fixture registers. A second carrier would need a real lookup here.
        const QString transportadora = form.lblRazaoTransp->text().isEmpty() ? "" : "5";
        // The order must follow the column list in gravada(). The leading "1" is the issuing firm,
        // fixed here instead of read from the screen.
        return QStringList {"1",
                            form.LBLCLICOD->text(),
                            form.txtSerie->text(),
                            form.txtNumeroNFe->text(),
                            form.txtNaturezaOperacao->text(),
                            form.cmbFormaPag->currentText(),
                            form.CMBMODALIDADEFRETE->currentText(),
                            sql(form.TXTTOTALNOTA->text()),
                            transportadora,
                            sql(form.txttotduplic->text())}
                   .join('|')
            + " itens:" + itensTela.join(',') + " dup:" + dup.join(',') + " cup:" + cup.join(',')
            + " vei:" + vei.join(',');
    }
};

// Each write point, the copy dropped before it: the action itself writes a
// copy that holds what the screen shows.
TEST_F(QuedaNotaFisc, CadaPontoDeGravacaoCopiaATela)
{
    platform::fixaAgora(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        struct Acao {
            const char* nome;
            std::function<void()> faz;
            QString marca;   // a part of the stored copy this action brings
        };
        // The actions run in this order on one open window and build on each other: a vehicle can
        // be marked only after the carrier search has filled the grid. Because values pile up, the
        // later copies are also checked for everything entered before.
        const Acao acoes[] = {
            {"natureza", [&] { digita(form.txtNaturezaOperacao, "VENDA DE ÁGUA"); }, "VENDA DE ÁGUA"},
            {"modalidade", [&] { escolhe(form.CMBMODALIDADEFRETE, "0 - Por conta do Emitente"); },
             "0 - Por conta do Emitente"},
            {"destinatario_f2", [&] { destinatario(roteiro, form); }, "|7|"},
            {"item", [&] { adiciona(roteiro, form, "P1", "2"); }, "itens:1=1:P1:2.000000:5.102"},
            {"duplicatas",
             [&] {
                 escolhe(form.cmbFormaPag, "1-À Prazo");
                 // Emptied again after the payment form is chosen, so a copy written by that
                 // choice cannot pass for the one the installments button has to write.
                 esvaziaCopia();
                 roteiro.expect(Icon::Question, "Atenção", "Deseja adiconar duplicatas ?", Button::Yes, Button::Yes);
                 roteiro.expectInput("Digite a quantidade de parcelas(Número inteiro)", "1");
                 roteiro.expectInput("Digite a data de vecimento da parcelas(1)", "10/04/2026");
                 roteiro.expectInput("Confirme o valor das parcelas(1)", "21");
                 clica(form.btnduplc);
             },
             ":10/04/2026:21.000"},
            {"cupom",
             [&] {
                 // The stored coupon number joins the register padded to three digits and the
                 // coupon padded to six: 7 and 45 give 007 and 000045, hence 007000045.
                 form.cmbmodelocupom->setEditText("2D");
                 form.txtnumeroecf->setText("7");
                 form.txtnumerocupom->setText("45");
                 roteiro.expect(Icon::Question, "Atenção", "Deseja incluir esse cupom ?", Button::Yes, Button::No);
                 roteiro.expect(Icon::Question, "Atenção", "Deseja adicionar outro cupom?", Button::No, Button::No);
                 clica(form.cmdAddCupom);
             },
             "cup:1=007000045"},
            {"transportadora_f4",
             [&] {
                 // The search brings both registered vehicles, each shown as plate, dash and
                 // state. Their mark column is still empty, which is why nothing stands between
                 // the equals sign and the colon in the expected text.
                 roteiro.expectModal("FrmPesquisaAvancada", escolhe("5"));
                 QTest::keyClick(form.txtPedidoNfe, Qt::Key_F4);
             },
             "vei:1=:ABC1234-SP,2=:XYZ9876-RJ"},
            {"veiculo_marcado",
             [&] {
                 form.GRIDVEICULOS->setFocus();
                 // Enter acts on the current row, so the second vehicle is selected first; its
                 // mark becomes X and the first stays unmarked.
                 form.GRIDVEICULOS->setRow(2);
                 QTest::keyClick(form.GRIDVEICULOS, Qt::Key_Return);
             },
             "2=X:XYZ9876-RJ"},
            {"volume", [&] { digita(form.txtEspecie, "CAIXA"); }, ""},
            {"sem_frete", [&] { escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete"); }, "9 - Sem Frete"},
        };
        for (const Acao& a : acoes) {
            SCOPED_TRACE(a.nome);
            esvaziaCopia();
            a.faz();
            // Checked after every action, so a dialog that did not appear is reported under the
            // action that should have raised it.
            roteiro.verifyDone();
            const QString copia = gravada();
            EXPECT_EQ(copia, tela(form));
            EXPECT_TRUE(copia.contains(a.marca)) << copia.toStdString();
        }
        // The volume action has an empty marca, which contains() accepts for any text, and
        // gravada() does not read this column. The species therefore needs its own check.
        EXPECT_EQ(valor("SELECT QNFE_ESPECIE_TRANSP FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"), "CAIXA");
        EXPECT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"), "")
            << "a new note has no origin";
        EXPECT_EQ(deOutro(), "DELEX");
    }));
    roteiro.verifyDone();
    // The program ended without closing the window: the copy stays.
    EXPECT_GT(linhas(), 0);
    EXPECT_EQ(deOutro(), "DELEX");
}

// The window's normal ends drop the copy from every table; a note in edit
// writes its origin.
TEST_F(QuedaNotaFisc, FimNormalApagaACopia)
{
    nota(1, 1, 42);
    const auto semCopia = [&](const char* como) {
        EXPECT_EQ(linhas(), 0) << como;
        EXPECT_EQ(deOutro(), "DELEX") << como;
    };
    // Rows of a current-form copy of this terminal are dropped with the rest.
    cx().executa("INSERT INTO QUEDA_NFE_REFERENCIAS (QNFEREF_TERMINAL, QNFEREF_TIPO) VALUES ('caixa-01', 'NF-e')");
    // With the reference row above, this makes two rows in tables that the typing below does not
    // fill. They show first that loading deletes nothing, then that a write clears all the
    // terminal's tables.
    cx().executa("INSERT INTO QUEDA_NFE_ENDERECOS (QNFEEND_TERMINAL, QNFEEND_TIPO) VALUES ('caixa-01', 'ENTREGA')");
    {
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            EXPECT_EQ(linhas(), 2) << "the load deletes nothing";
            form.txtSerie->setText("001");
            form.txtNumeroNFe->setText("000000042");
            // Makes the window treat its content as a stored note under edit. The fields after the
            // leading flag, joined by bars, become the stored origin: 1, 42, 1 and the timestamp.
            form.setIdentidade({true, 1, 42, "1", "2026-03-01 10:00:00"});
            digita(form.txtNaturezaOperacao, "EM EDICAO");
            EXPECT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"),
                      "1|42|1|2026-03-01 10:00:00");
            // The two planted rows are gone and only the new header remains, since no item was
            // entered.
            EXPECT_EQ(linhas(), 1) << "the older copy's other tables dropped by the write";
            clica(form.CMDSAIR1);
        }));
        roteiro.verifyDone();
        semCopia("SAIR");
    }
    {
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            digita(form.txtNaturezaOperacao, "QUALQUER");
            EXPECT_EQ(linhas(), 1);
            QTest::keyClick(form.txtNaturezaOperacao, Qt::Key_Escape);
        }));
        roteiro.verifyDone();
        semCopia("Esc");
    }
    {
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            destinatario(roteiro, form);
            adiciona(roteiro, form, "P2");
            EXPECT_EQ(linhas(), 2);
            clica(form.cmdNovaNota);
            // Checked while the window is still open, unlike the two endings above, because NOVO
            // clears the note without closing the form.
            semCopia("NOVO");
        }));
        roteiro.verifyDone();
    }
}

// How the values are stored: dates, the supplier kind, amounts with the
// decimals their columns hold, texts as typed, a long declaration text whole.
TEST_F(QuedaNotaFisc, FormatoDosValores)
{
    // Three decimals let the unit value 10,126 and the total 15,189, which is 1,5 x 10,126, stay
    // exact, and make the weight 12,5 read 12,500.
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORCNPJ, FORNOM, FOREND, FORBAI, FORUF, FORCID) "
                 "VALUES (4, ?, 'moinho sul', 'RUA 9, 55', 'C', 'SP', 'SAO PAULO')",
                 {CNPJ_CLIENTE});
    // Builds 100 declarations of 100 additions each. At about 80 bytes or more per addition the
    // text passes 790,000 bytes, far beyond the 65,535 a plain TEXT column holds. The accents,
    // quote and backslash test that nothing is altered on the way.
    QString di;
    for (int d = 1; d <= 100; ++d) {
        di += QString("<ITEM>1</ITEM><NUME>%1</NUME><DATR>01/02/2026</DATR><EXPO>ACÇÃO 'º\\</EXPO>").arg(d);
        for (int a = 1; a <= 100; ++a)
            di += QString("<ITEM>%1</ITEM><NUME>%2</NUME><FABR>F</FABR><DESC>0,00</DESC><DRAW></DRAW></ADIC>").arg(d).arg(a);
    }
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("4"));
        form.txtPedidoNfe->setFocus();
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F5);
        ASSERT_EQ(form.LBLREGIME->text(), "FORNECEDOR");
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"VAL.UNIT.", "10,126"}, {"QTD", "1,5"},
                       {"VAL.TOTAL", "15,189"}, {"DESCRICAO", "TUBO \"1/2\" D'ÁGUA ñü"}, {"DECLARAÇÃO IMPORTAÇÃO", di}});
        // The boxes are set straight from code here; the freight choice and the weight typed below
        // are the gestures that write them to the copy. An empty issue date is stored as the zero
        // date, and an exit date without a time gets midnight.
        form.mskDtEmissao->setText("");
        form.mskSaidaEntrada->setText("05/03/2026");
        form.MSKHORASAIDAENTRADA->setText("");
        form.TXTINFOADICIONAL->setPlainText("obs: 'aspas' \"duplas\" çã º \\ fim");
        escolhe(form.CMBMODALIDADEFRETE, "0 - Por conta do Emitente");
        digita(form.txtPesoBruto, "12,5");
        const auto q = [](const char* coluna) {
            // Cast to text so that the zero date arrives as the characters stored, not as a date
            // value, which cannot represent it.
            return valor(QString("SELECT CAST(%1 AS CHAR) FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'").arg(coluna));
        };
        const auto p = [](const char* coluna) {
            return valor(QString("SELECT %1 FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'").arg(coluna));
        };
        EXPECT_EQ(q("QNFE_DATA_EMISSAO"), "0000-00-00");
        EXPECT_EQ(q("QNFE_DATA_SAIDA_ENTRADA"), "2026-03-05 00:00:00");
        EXPECT_EQ(q("QNFE_REGIME"), "FORNECEDOR");
        EXPECT_EQ(q("QNFE_DESTINATARIO"), "4");
        EXPECT_EQ(q("QNFE_PESOB_TRANSP"), "12,500") << "the box as typed, no list";
        EXPECT_EQ(q("QNFE_DADOS_ADICIONAIS"), "obs: 'aspas' \"duplas\" çã º \\ fim");
        // valor() hands a numeric result back with a comma and without trailing zeros, so
        // 10.126000 reads 10,126. Text assembled inside SQL, as in gravada(), keeps the point and
        // the zeros.
        EXPECT_EQ(p("CAST(QNFEPROD_UNITARIO AS DECIMAL(19,6))"), "10,126");
        EXPECT_EQ(p("CAST(QNFEPROD_QTD AS DECIMAL(19,6))"), "1,5");
        EXPECT_EQ(p("QNFEPROD_DESCRICAO"), "TUBO \"1/2\" D'ÁGUA ñü");
        // LENGTH counts bytes, not characters, so it is compared with the UTF-8 size. The equality
        // test after it catches a change that leaves the size the same.
        EXPECT_EQ(valor("SELECT LENGTH(QNFEPROD_DI) FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'").toLongLong(),
                  di.toUtf8().size());
        EXPECT_EQ(valor("SELECT QNFEPROD_DI = ? FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'",
                        {di.toUtf8()}),
                  "1");

        // An installment of 33,33 is stored 33.33.
        escolhe(form.cmbFormaPag, "1-À Prazo");
        form.txtnumeroduplicata->setText("1");
        form.mskdtvencduplicata->setText("10/04/2026");
        form.txtvalorduplicata->setText("33,33");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::No, Button::No);
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(valor("SELECT CAST(QNFEDUP_VALOR AS DECIMAL(19,3)) FROM QUEDA_NFE_DUPLICATAS "
                        "WHERE QNFEDUP_TERMINAL = 'caixa-01'"),
                  "33,33");
    }));
    roteiro.verifyDone();
}

// A write that fails after its deletes keeps the previous copy whole, says so
// and the typing goes on; so does a dropped table.
TEST_F(QuedaNotaFisc, FalhaNaGravacaoMantemACopiaAnterior)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        destinatario(roteiro, form);
        // The item is needed for the failure below: the trigger fires per row inserted into
        // QUEDA_NFE_PRODUTOS, so a note without items would be written without error.
        adiciona(roteiro, form, "P1");
        // The nature typed and left for a button: one write.
        const auto natureza = [&](const QString& t) {
            form.txtNaturezaOperacao->setFocus();
            form.txtNaturezaOperacao->setText(t);
            // Moving the focus away is what triggers the write. The button is only focused, not
            // clicked, so the note itself is not saved.
            form.cmdConfirmar->setFocus();
        };
        natureza("PRIMEIRA");
        const QString antes = gravada();
        ASSERT_TRUE(antes.contains("PRIMEIRA"));
        // Refuses the item insert inside the server. An unhandled SIGNAL with state 45000 reaches
        // the client as error 1644, the number in the expected message.
        cx().executa("CREATE TRIGGER FALHA_QUEDA_NOTAFISC BEFORE INSERT ON QUEDA_NFE_PRODUTOS FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
        roteiro.expect(Icon::Critical, "Atenção",
                       "O banco de dados recusou a operação, que não foi concluída (erro 1644).", Button::Ok);
        natureza("SEGUNDA");
        roteiro.verifyDone();
        // The screen now says SEGUNDA while the copy still says PRIMEIRA with its item, so the
        // deletes made before the refused insert were undone too.
        EXPECT_EQ(gravada(), antes);
        EXPECT_TRUE(form.isVisible());
        cx().executa("DROP TRIGGER FALHA_QUEDA_NOTAFISC");
        natureza("TERCEIRA");
        EXPECT_EQ(gravada(), tela(form));

        // A second kind of failure: with the table renamed, statements that name it end in error
        // 1146, table does not exist.
        cx().executa("RENAME TABLE QUEDA_NFE_PRODUTOS TO QUEDA_NFE_PRODUTOS_FORA");
        roteiro.expect(Icon::Critical, "Atenção",
                       "O banco de dados recusou a operação, que não foi concluída (erro 1146).", Button::Ok);
        natureza("QUARTA");
        roteiro.verifyDone();
        // The name must come back before gravada() runs, since it reads this table too.
        cx().executa("RENAME TABLE QUEDA_NFE_PRODUTOS_FORA TO QUEDA_NFE_PRODUTOS");
        EXPECT_TRUE(gravada().contains("TERCEIRA")) << "no half copy";
        // One more write after the repair shows that a failure does not switch the copying off for
        // the rest of the session.
        natureza("QUINTA");
        EXPECT_EQ(gravada(), tela(form));
    }));
    roteiro.verifyDone();
}

} // namespace
