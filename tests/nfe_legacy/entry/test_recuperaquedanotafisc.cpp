// The older NF-e window's load restoring this terminal's crash copy: the note
// typed before the program ended without closing the window comes back as it
// was, in its order; the frames follow the payment and the freight; a stored
// note in edit is that note again; the copy stays until a change or a normal
// end; a copy holding bad values still opens a usable window.
#include "cenarioitensnotafisc.h"

#include "platform/sistema.h"

using namespace cenarionotafisc;

namespace {

// Paired by index with TERMINAIS_RECUPERA, which names the terminal column of the table at the
// same place: keep both lists in one order and of one length. The first five entries are also the
// ones copia() reads, so an insertion in the middle changes what it compares.
const char* const TABELAS_RECUPERA[] = {"QUEDA_NFE",          "QUEDA_NFE_CUPONS",      "QUEDA_NFE_DUPLICATAS",
                                        "QUEDA_NFE_VEICULO",  "QUEDA_NFE_PRODUTOS",    "QUEDA_NFE_REFERENCIAS",
                                        "QUEDA_NFE_ENDERECOS"};
// The column that holds the terminal's name carries each table's own prefix, so it is listed here
// instead of being built from the table name.
const char* const TERMINAIS_RECUPERA[] = {"QNFE_TERMINAL",      "QNFECUP_TERMINAL", "QNFEDUP_TERMINAL",
                                          "QNFEPLACA_TERMINAL", "QNFEPROD_TERMINAL", "QNFEREF_TERMINAL",
                                          "QNFEEND_TERMINAL"};
// The text reabre expects before anything else when a window opens over a copy, kept with its
// spelling as it stands.
const QString FORCADO = "Ocorreu um fechamento forçado do sistema. Os dados que estavam sendo preenchidos serão "
                        "carregados da maneira que estavam no ultimo ponto de salvamento de segurança.";

// Fixture for a crash and its recovery. digitaENaoFecha fills a window and lets it go without its
// normal close, which leaves rows in the QUEDA_NFE tables; reabre opens a second window that has
// to restore them. copia and linhasDaCopia look at the stored side, tela and grade at the screen
// side, so a test can compare both before and after.
struct RecuperaNotaFisc : ItensNotaFisc {
    RecuperaNotaFisc()
    {
        // Set for all tests here: digitaENaoFecha asserts that the copy's rows are still there
        // after abre has returned.
        mantemCopia = true;
        // The copy is kept per computer name; the queries below look for this one as 'caixa-01'.
        platform::setNomeComputador("CAIXA-01");
        // Emptied for all terminals, not just this one, so that linhasDaCopia starts from zero and
        // the rows of 'outro-pc' are the ones SemCopiaNadaAcontece puts in itself.
        for (const char* t : TABELAS_RECUPERA)
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("DELETE FROM TRANSPORTADORA");
        cx().executa("DELETE FROM TRANSPORTADORA_VEICULOS");
        cx().executa("DELETE FROM CUPOM_NFE");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO SUL')");
        // Two vehicles for carrier 5, so that the marked one can be the second; a restore that
        // simply marked the first row would then be noticed.
        cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_status, veic_placa, veic_uf) VALUES "
                     "('5', 'A', 'ABC1234', 'SP'), ('5', 'A', 'XYZ9876', 'RJ')");
        // Code 4 is what the supplier search in ValoresDaCopia picks; that test expects the code,
        // the kind FORNECEDOR and this document number back after the restore.
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORCNPJ, FORNOM, FOREND, FORBAI, FORUF, FORCID) "
                     "VALUES (4, ?, 'moinho sul', 'RUA 9, 55', 'C', 'SP', 'SAO PAULO')",
                     {CNPJ_CLIENTE});
    }
    // The name is held outside the fixture object, so it is cleared here; left set, it would carry
    // over to tests that run later in the same program.
    ~RecuperaNotaFisc() override { platform::setNomeComputador({}); }

    // Adds up this terminal's rows over the seven tables. Zero means that no part of the copy is
    // left, which is how the tests recognise a normal close or a save.
    static int linhasDaCopia()
    {
        int n = 0;
        for (int i = 0; i < 7; ++i)
            n += valor(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 'caixa-01'").arg(TABELAS_RECUPERA[i],
                                                                                   TERMINAIS_RECUPERA[i]))
                     .toInt();
        return n;
    }
    // Every stored value of this terminal's copy, row by row.
    static QStringList copia()
    {
        QStringList l;
        // Reads the first five tables of the list, from the header to the products; linhasDaCopia
        // counts over all seven.
        for (int i = 0; i < 5; ++i) {
            core::Registros r = cx().consulta(
                QString("SELECT * FROM %1 WHERE %2 = 'caixa-01'").arg(TABELAS_RECUPERA[i], TERMINAIS_RECUPERA[i]));
            for (; !r.eof(); r.proximo()) {
                QStringList campos;
                for (int c = 0; c < r.colunas(); ++c)
                    campos << r.texto(c);
                l << campos.join('|');
            }
        }
        // The queries have no ORDER BY, so the database may return rows in a different order each
        // time. Sorting makes two snapshots comparable; a changed position still shows, because
        // order columns such as QNFEPROD_ORDEM are part of the joined row.
        l.sort();
        return l;
    }
    // One string per row with the cells joined by "|", heading row included, which is why callers
    // that want only data use mid(1). The column semColuna is skipped; the default -1 matches no
    // index and keeps them all.
    static QStringList grade(const core::Grade* g, int semColuna = -1)
    {
        QStringList l;
        for (int i = 0; i < g->Rows(); ++i) {
            QStringList c;
            for (int k = 0; k < g->Cols(); ++k)
                if (k != semColuna)
                    c << g->TextMatrix(i, k);
            l << c.join('|');
        }
        return l;
    }
    // What the operator sees of the note, the entry line apart.
    QStringList tela(FrmNotaFisc& form, bool comDuplicatas = true)
    {
        // Each field is stored as name=value, so that a failed comparison of two snapshots shows
        // which field differs and not just two lists of texts.
        QStringList l;
        for (QLabel* r : {form.lblEmitenteNome, form.lblEmitenteCNPJ, form.LBLCLICOD, form.LBLREGIME,
                          form.lblTipoDocumento, form.lblNumeroDucumento, form.lblRazaoNome, form.lblEndereco,
                          form.lblNumero, form.lblBairro, form.lblUF, form.lblMunicipio, form.LBLTOTALNOTA,
                          form.lblRazaoTransp})
            l << r->objectName() + "=" + r->text();
        // The casts give the braced list a single element type: a range-for over such a list does
        // not compile when the pointers are of different classes.
        for (QLineEdit* e : {static_cast<QLineEdit*>(form.txtSerie), form.txtNumeroNFe,
                             static_cast<QLineEdit*>(form.mskDtEmissao), form.txtNaturezaOperacao,
                             static_cast<QLineEdit*>(form.mskSaidaEntrada),
                             static_cast<QLineEdit*>(form.MSKHORASAIDAENTRADA), form.TXTBASECALCULOICMS,
                             form.TXTVALORICMS, form.TXTBASECALCULOICMSST, form.TXTVALORICMSST, form.TXTTOTALPRODUTOS,
                             form.TXTVALORFRETE, form.TXTVALORSEGURO, form.txtValDesconto, form.TXTOUTRASDESPESAS,
                             form.TXTTOTALIPI, form.txtTotalII, form.TXTTOTALNOTA, form.txttotduplic, form.txtQtd,
                             form.txtEspecie, form.txtMarca, form.txtNumero, form.txtPesoBruto, form.txtPesoLiquido})
            l << e->objectName() + "=" + e->text();
        for (QComboBox* c : {form.cmbTipoDucumento, form.cmbFormaPag, form.cmbFormaEmiss, form.cmbFinalidadeEmiss,
                             form.cmbUF, form.CMBCIDADES, form.cmbTipoVenda, form.cmbTipoConsumidor,
                             form.CMBMODALIDADEFRETE})
            l << c->objectName() + "=" + c->currentText();
        l << "info=" + form.TXTINFOADICIONAL->toPlainText();
        // The enabled state is recorded along with the texts, since a restored note must also open
        // or close these two frames according to its payment and freight.
        l << QString("duplicatas=%1 volumes=%2").arg(form.FrameDuplicatas->isEnabled()).arg(form.frmVolumes->isEnabled());
        l << grade(form.gridcupom) << grade(form.GRIDVEICULOS);
        // NotaVoltaComoEstava leaves this grid out of both snapshots and checks it apart, because
        // restored installments are shown with three decimals, 10 as 10,000.
        if (comDuplicatas)
            l << grade(form.GRIDDUPLICATAS);
        // The approximate tax column is found by its heading, so moving columns does not break the
        // comparison; a difference in that column goes unnoticed here.
        l << grade(form.griditens, core::ColunaPorTitulo(form.griditens, "VAL. APROX. TRIB.").toInt());
        return l;
    }
    // The program ends without closing the window: the window goes away as
    // the test leaves it, its normal ends never run.
    void digitaENaoFecha(const std::function<void(ScriptedInteraction&, FrmNotaFisc&)>& digita,
                         QStringList* vista = nullptr)
    {
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            digita(roteiro, form);
            // Checked while the window still exists, so that an answer left unused is reported
            // before the snapshot is taken; the same check after abre covers what happens as the
            // window goes away.
            roteiro.verifyDone();
            // Taken last, when everything has been typed, and still inside the callback, because
            // tela reads the live widgets.
            if (vista)
                *vista = tela(form, false);
        }));
        roteiro.verifyDone();
        // Without stored rows the next reabre would have nothing to restore. A fatal assertion in
        // a helper returns from the helper only; the calling test goes on.
        ASSERT_GT(linhasDaCopia(), 0);
    }
    // The window opened again: the fixed message first, then the restored screen.
    void reabre(const std::function<void(ScriptedInteraction&, FrmNotaFisc&)>& acoes,
                const std::function<void(ScriptedInteraction&)>& mensagens = {})
    {
        ScriptedInteraction roteiro;
        // All messages are queued before abre, because the window raises them while it is opening.
        // The fixed one comes first, then those a test adds through mensagens, such as the
        // refusals of a bad issuer and recipient.
        roteiro.expect(Icon::Information, "Atenção", FORCADO, Button::Ok);
        // An empty std::function tests as false, so tests that expect no further message leave the
        // argument out.
        if (mensagens)
            mensagens(roteiro);
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            // A restored note opens on tab 0, while a window without a copy opens on tab 1, as
            // SemCopiaNadaAcontece checks.
            EXPECT_EQ(form.SSTab2->currentIndex(), 0);
            acoes(roteiro, form);
        }));
        roteiro.verifyDone();
    }
    // A whole note: customer, three items, nature, freight by the issuer with
    // a carrier, a marked vehicle and a volume, two installments, two coupons.
    void notaInteira(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        destinatario(roteiro, form);
        adiciona(roteiro, form, "P1", "2");
        adiciona(roteiro, form, "P2", "3");
        adiciona(roteiro, form, "P3", "1");
        digita(form.txtNaturezaOperacao, "VENDA DE ÁGUA");
        escolhe(form.CMBMODALIDADEFRETE, "0 - Por conta do Emitente");
        // The answer is scripted before the key press, since F4 opens the search at once and the
        // test gets control back only when it is closed. "5" is the carrier inserted by the
        // constructor, whose vehicles then fill the grid.
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("5"));
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F4);
        form.GRIDVEICULOS->setFocus();
        // Row 0 is the heading, so row 2 is the second vehicle, XYZ9876. Return marks it with an
        // "X" in the first column.
        form.GRIDVEICULOS->setRow(2);
        QTest::keyClick(form.GRIDVEICULOS, Qt::Key_Return);
        digita(form.txtEspecie, "CAIXA");
        // Must come before the installments: with a cash payment btnduplc is disabled.
        escolhe(form.cmbFormaPag, "1-À Prazo");
        // Fixes the total that the two installments below are made to match, 10 + 18 = 28.
        ASSERT_EQ(form.TXTTOTALNOTA->text(), "28,00");
        // The prompts are queued in the order they appear: the question, the number of
        // installments, both due dates, and only then both amounts.
        roteiro.expect(Icon::Question, "Atenção", "Deseja adiconar duplicatas ?", Button::Yes, Button::Yes);
        roteiro.expectInput("Digite a quantidade de parcelas(Número inteiro)", "2");
        roteiro.expectInput("Digite a data de vecimento da parcelas(1)", "10/04/2026");
        roteiro.expectInput("Digite a data de vecimento da parcelas(2)", "10/05/2026");
        roteiro.expectInput("Confirme o valor das parcelas(1)", "10");
        roteiro.expectInput("Confirme o valor das parcelas(2)", "18");
        clica(form.btnduplc);
        // Typed in descending order on purpose of the check: the grid lists 007000012 before
        // 007000045, both before the crash and after the restore. The ECF 7 is padded to three
        // digits and the coupon to six.
        for (const char* cupom : {"45", "12"}) {
            form.cmbmodelocupom->setEditText("2D");
            form.txtnumeroecf->setText("7");
            form.txtnumerocupom->setText(cupom);
            // Each coupon brings two questions, to include it and to add another. The second is
            // answered No because the loop fills the boxes again itself.
            roteiro.expect(Icon::Question, "Atenção", "Deseja incluir esse cupom ?", Button::Yes, Button::No);
            roteiro.expect(Icon::Question, "Atenção", "Deseja adicionar outro cupom?", Button::No, Button::No);
            clica(form.cmdAddCupom);
        }
        // Quotes and accented letters have to survive the way into the database and back, so the
        // text holds both.
        form.TXTINFOADICIONAL->setFocus();
        form.TXTINFOADICIONAL->setPlainText("obs: 'aspas' çã");
        // The text was set by code, so the focus is moved on to make the box lose it, as it would
        // when an operator leaves it.
        form.txtNaturezaOperacao->setFocus();
    }
};

// Without a copy of this terminal the window opens as always, no message.
TEST_F(RecuperaNotaFisc, SemCopiaNadaAcontece)
{
    // A copy of another terminal exists, so the test fails if the window looks for any copy
    // instead of its own.
    cx().executa("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_NATUREZA_OPERACAO) VALUES ('outro-pc', 'DELE')");
    cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_CODIGO) VALUES ('outro-pc', 'X')");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // Two rows are the heading and the empty entry line, that is, no items.
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "VENDA DE MERCADORIA") << "the issuer's proposal";
        EXPECT_EQ(form.LBLCLICOD->text(), "");
        EXPECT_EQ(form.SSTab2->currentIndex(), 1);
    }));
    roteiro.verifyDone();
    // The other terminal's copy must also survive this window's opening and going away.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'outro-pc'"), "1");
}

// The note typed comes back as the operator left it, every list in its own
// order; the copy stays as it was through the restore and a second forced
// end, and a normal close drops it.
TEST_F(RecuperaNotaFisc, NotaVoltaComoEstava)
{
    QStringList antes;
    QStringList numeros;
    digitaENaoFecha(
        [&](ScriptedInteraction& r, FrmNotaFisc& form) {
            notaInteira(r, form);
            // The window numbers these installments itself, so the numbers are read from the grid
            // and compared later instead of being written into the test.
            numeros = QStringList {form.GRIDDUPLICATAS->TextMatrix(1, 0), form.GRIDDUPLICATAS->TextMatrix(2, 0)};
        },
        &antes);
    ASSERT_FALSE(numeros[0].isEmpty());
    // Guards the comparison below: two snapshots without items would be equal too.
    ASSERT_TRUE(antes.join('\n').contains("1|P1|PARAFUSO")) << antes.join('\n').toStdString();
    const QStringList guardada = copia();

    // reabre does not close the window normally either, so the second pass restores from what the
    // first one left behind. A restore that altered the copy, or formatted its values again, would
    // show there.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        reabre([&](ScriptedInteraction&, FrmNotaFisc& form) {
            const QStringList agora = tela(form, false);
            EXPECT_EQ(agora, antes);
            EXPECT_EQ(itens(form), "1:P1 2:P2 3:P3");
            // The installments as stored, in their order, with 3 decimals.
            EXPECT_EQ(grade(form.GRIDDUPLICATAS).mid(1),
                      QStringList({numeros[0] + "|10/04/2026|10,000", numeros[1] + "|10/05/2026|18,000", "||"}));
            EXPECT_EQ(form.gridcupom->TextMatrix(1, 0) + " " + form.gridcupom->TextMatrix(2, 0),
                      "007000012 007000045");
            // The mark "X" followed by "XYZ9876-RJ", the plate and state of the second vehicle.
            EXPECT_EQ(form.GRIDVEICULOS->TextMatrix(2, 0) + form.GRIDVEICULOS->TextMatrix(2, 1), "XXYZ9876-RJ");
            // The entry line is left empty: the items go back to the grid and none stays half
            // typed.
            EXPECT_EQ(linhaItem(form), "|||||");
            EXPECT_FALSE(form.identidade().gravada);
            // A new note holds its coupons again, with the default model.
            ASSERT_EQ(form.cuponsNovos().size(), 2);
            // Model, ECF and coupon joined: "2D", "007" and "000012".
            EXPECT_EQ(form.cuponsNovos()[0].modelo + form.cuponsNovos()[0].ecf + form.cuponsNovos()[0].cupom,
                      "2D007000012");
            // Colour 0 is what these fields show while their frame is open; ValoresDaCopia expects
            // 2 where it is closed.
            EXPECT_EQ(core::corFundoDoCampo(form.txttotduplic), 0);
            EXPECT_EQ(core::corFundoDoCampo(form.GRIDVEICULOS), 0);
            EXPECT_EQ(copia(), guardada) << "the restore writes nothing";
        });
        EXPECT_EQ(copia(), guardada) << "a forced end right after the restore keeps the same copy";
    }

    // The one pass that leaves through the window's own exit button, so the normal end runs and
    // removes the rows.
    reabre([&](ScriptedInteraction&, FrmNotaFisc& form) { clica(form.CMDSAIR1); });
    EXPECT_EQ(linhasDaCopia(), 0) << "closed normally: no copy";
}

// The header amounts are the items' sums, whatever the copy's header says;
// the recipient is a supplier by its kind; without freight the transport is
// closed and its freight zero; a cash payment closes the installments while
// its rows still show; unit prices keep the configured decimals; an accented
// declaration text and one of 5,000 characters come back whole.
TEST_F(RecuperaNotaFisc, ValoresDaCopia)
{
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    // Accents, a quote and a backslash are included because they are what a wrongly quoted
    // statement or a wrong character set would damage. The loop adds 23 characters at a time, so
    // the final text has between 5,000 and 5,022.
    QString longa = "<ITEM>1</ITEM><NUME>AÇÃO º ü 'x' \\</NUME>";
    while (longa.size() < 5000)
        longa += "<EXPO>exportação</EXPO>";
    digitaENaoFecha([&](ScriptedInteraction& roteiro, FrmNotaFisc& form) {
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("4"));
        form.txtPedidoNfe->setFocus();
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F5);
        ASSERT_EQ(form.LBLREGIME->text(), "FORNECEDOR");
        // The cells are set directly, with 10,126 x 1,5 = 15,189, so that a third decimal lost in
        // the copy changes the sums checked after the restore.
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"VAL.UNIT.", "10,126"}, {"QTD", "1,5"},
                       {"VAL.TOTAL", "15,189"}, {"CST", "00 - Tributada integralmente"}, {"FRETE", "1,000"},
                       {"DECLARAÇÃO IMPORTAÇÃO", "<ITEM>1</ITEM><NUME>DI ÇÃO ñ</NUME>"}});
        poeItem(form, {{"ITEM", "2"}, {"CÓDIGO.", "P2"}, {"VAL.UNIT.", "2,000"}, {"QTD", "1"}, {"VAL.TOTAL", "2,000"},
                       {"DECLARAÇÃO IMPORTAÇÃO", longa}, {"II TOTAL", "3,00"}});
        // Chosen before the installment is typed, since a cash payment keeps that frame closed.
        escolhe(form.cmbFormaPag, "1-À Prazo");
        form.txtnumeroduplicata->setText("1");
        form.mskdtvencduplicata->setText("10/04/2026");
        form.txtvalorduplicata->setText("33,33");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::No, Button::No);
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::No, Button::No);
        clica(form.cmdAdicionarDuplicata);
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
    });
    // The copy's header says otherwise; the payment turned to cash.
    cx().executa("UPDATE QUEDA_NFE SET QNFE_VALOR_PRODUTOS = 999, QNFE_VALOR_FRETE = 50, QNFE_VALOR_BC_ICMS = 7, "
                 "QNFE_TOTAL_NFE = 1, QNFE_FORMA_PAGAMENTO = '0-À Vista' WHERE QNFE_TERMINAL = 'caixa-01'");
    reabre([&](ScriptedInteraction&, FrmNotaFisc& form) {
        EXPECT_EQ(form.LBLCLICOD->text() + "|" + form.LBLREGIME->text() + "|" + form.lblNumeroDucumento->text(),
                  "4|FORNECEDOR|" + CNPJ_CLIENTE);
        EXPECT_EQ(celula(form, 1, "VAL.UNIT."), "10,126");
        EXPECT_EQ(celula(form, 1, "QTD"), "1,5");
        EXPECT_EQ(celula(form, 1, "VAL.TOTAL"), "15,189");
        EXPECT_EQ(celula(form, 1, "DECLARAÇÃO IMPORTAÇÃO"), "<ITEM>1</ITEM><NUME>DI ÇÃO ñ</NUME>");
        EXPECT_EQ(celula(form, 2, "DECLARAÇÃO IMPORTAÇÃO"), longa);
        // 15,189 + 2,000 from the two items, not the 999 of the header.
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "17,189");
        EXPECT_EQ(form.TXTVALORFRETE->text(), "0,000") << "the items' freight, zeroed by the modality";
        EXPECT_EQ(form.txtTotalII->text(), "3,000");
        // 17,189 of products + 0,000 of freight + 3,000 of II is 20,189; the note's total shows
        // two decimals, cut and not rounded.
        EXPECT_EQ(form.TXTTOTALNOTA->text(), "20,18");
        EXPECT_EQ(form.LBLTOTALNOTA->text(), "20,18");
        // No freight: the transport closed.
        EXPECT_EQ(form.CMBMODALIDADEFRETE->currentText(), "9 - Sem Frete");
        EXPECT_FALSE(form.frmVolumes->isEnabled());
        EXPECT_FALSE(form.txtEspecie->isEnabled());
        EXPECT_EQ(core::corFundoDoCampo(form.lblRazaoTransp), 2);
        EXPECT_EQ(core::corFundoDoCampo(form.GRIDVEICULOS), 2);
        // Cash: the installments frame closed, its row still shown.
        EXPECT_EQ(form.cmbFormaPag->currentText(), "0-À Vista");
        EXPECT_FALSE(form.FrameDuplicatas->isEnabled());
        EXPECT_FALSE(form.btnduplc->isEnabled());
        EXPECT_FALSE(form.CMDZERADUPL->isEnabled());
        EXPECT_EQ(core::corFundoDoCampo(form.txttotduplic), 2);
        EXPECT_EQ(core::corFundoDoCampo(form.GRIDDUPLICATAS), 2);
        // The amount typed as 33,33 comes back with three decimals.
        EXPECT_EQ(grade(form.GRIDDUPLICATAS).mid(1, 1), QStringList {"1|10/04/2026|33,330"});
    });
}

// A stored note in edit comes back as that note: its installments are written
// to it at once again, and saving updates it.
TEST_F(RecuperaNotaFisc, NotaEmEdicaoVoltaComoEla)
{
    nota(1, 1, 42);
    digitaENaoFecha([&](ScriptedInteraction& roteiro, FrmNotaFisc& form) {
        destinatario(roteiro, form);
        form.txtSerie->setText("001");
        form.txtNumeroNFe->setText("000000042");
        // The fields are the stored flag, series, number, issuer and time stamp. It is set before
        // the item is added, so the copies written by the following changes already carry the
        // origin.
        form.setIdentidade({true, 1, 42, "1", "2026-03-01 10:00:00"});
        adiciona(roteiro, form, "P1", "2");
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
        digita(form.txtNaturezaOperacao, "EM EDICAO 42");
        // Series, number, issuer and time stamp joined by "|"; the first 1 is the series, not the
        // stored flag.
        ASSERT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"),
                  "1|42|1|2026-03-01 10:00:00");
    });
    reabre([&](ScriptedInteraction& roteiro, FrmNotaFisc& form) {
        EXPECT_TRUE(form.identidade().gravada);
        EXPECT_EQ(QString("%1/%2/%3/%4").arg(form.identidade().serie).arg(form.identidade().numero)
                      .arg(form.identidade().emitente, form.identidade().carimbo),
                  "1/42/1/2026-03-01 10:00:00");
        EXPECT_TRUE(form.notaGravadaNaTela());
        EXPECT_EQ(form.txtSerie->text() + "/" + form.txtNumeroNFe->text(), "001/000000042");
        EXPECT_TRUE(form.cuponsNovos().isEmpty());
        // An installment of the stored note goes to its rows at once.
        escolhe(form.cmbFormaPag, "1-À Prazo");
        form.txtnumeroduplicata->setText("1");
        form.mskdtvencduplicata->setText("10/04/2026");
        form.txtvalorduplicata->setText("21");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::No, Button::No);
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::No, Button::No);
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        // The note's key is the series in three digits followed by the number in nine: 001 and
        // 000000042. The row is there before the note is saved.
        EXPECT_EQ(valor("SELECT CONCAT(DUP_NFE, '|', DUP_EMITENTE, '|', DUP_NUMERO) FROM DUPLICATA_NFE"),
                  "001000000042|1|1");
        EXPECT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"),
                  "1|42|1|2026-03-01 10:00:00")
            << "the next copy keeps the origin";
        // Saved, it updates that note.
        roteiro.expect(Icon::Critical, "ATENÇÃO", "DESEJA SALVAR ESSA NOTA ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", "DADOS SALVOS COM SUCESSO", Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", "Deseja criar outra nota?", Button::No, Button::No);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
        // A count of 1 shows that the save changed note 42 and added no second one; the nature is
        // the text typed before the crash.
        EXPECT_EQ(valor("SELECT CONCAT(COUNT(*), '|', MAX(NFE_SERIE), '|', MAX(NFE_NUMERO), '|', MAX(NFE_NATUOPER)) "
                        "FROM NOTA_FISCAL_ELETRONICA"),
                  "1|1|42|EM EDICAO 42");
        EXPECT_EQ(valor("SELECT CONCAT(COUNT(*), '|', MAX(ITEMNFE_PRODCOD)) FROM ITEM_NFE WHERE ITEMNFE_COD = "
                        "'001000000042'"),
                  "1|P1");
        EXPECT_EQ(linhasDaCopia(), 0) << "a save ends the copy";
    });
}

// A copy with letters in its amount cells and volume boxes, no emission date,
// an issuer and a recipient the window refuses: their messages, the rest
// restored, the window usable.
TEST_F(RecuperaNotaFisc, CopiaComValoresRuins)
{
    // Issuer 2 has an empty CNPJ and customer 7 gets an empty address: these are the two refusals
    // scripted at the end of this test.
    firma({2, "sem cnpj", "", "999"});
    cx().executa("UPDATE CLIENTES SET CLIEND = '' WHERE CLICOD = 7");
    // Zero dates stand for no date, the payment and freight texts match no known option, and the
    // origin '1|x|2|y' has letters where the number belongs, so it cannot name a stored note.
    cx().executa("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_EMITENTE, QNFE_DESTINATARIO, QNFE_SERIE, QNFE_NUMERO, "
                 "QNFE_DATA_EMISSAO, QNFE_DATA_SAIDA_ENTRADA, QNFE_NATUREZA_OPERACAO, QNFE_FORMA_PAGAMENTO, "
                 "QNFE_MODALIDADE_FRETE, QNFE_QUANTIDADE_TRANSP, QNFE_PESOB_TRANSP, QNFE_VALOR_PRODUTOS, "
                 "QNFE_ORIGEM) VALUES ('caixa-01', '2', '7', 'ab', '12x', '0000-00-00', '0000-00-00 00:00:00', "
                 "'DEVOLUCAO', 'QUALQUER', 'Z - nenhum', 'dez', 'pesado', 0, '1|x|2|y')");
    // The tab inside the freight and inside the installment number checks that such a character
    // does not split a grid cell: 'x\ty' has to come back as "xy".
    cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_ORDEM, QNFEPROD_ITEM, QNFEPROD_CODIGO, "
                 "QNFEPROD_UNITARIO, QNFEPROD_QTD, QNFEPROD_TOTAL, QNFEPROD_BC_ICMS, QNFEPROD_FRETE, QNFEPROD_DI) "
                 "VALUES ('caixa-01', 1, 'um', 'P1', 0, 0, 5, 'abc', 'x\ty', ?)",
                 {QByteArray(5000, 'a')});
    cx().executa("INSERT INTO QUEDA_NFE_DUPLICATAS (QNFEDUP_TERMINAL, QNFEDUP_ORDEM, QNFEDUP_NUMERO, "
                 "QNFEDUP_VENCIMENTO, QNFEDUP_VALOR) VALUES ('caixa-01', 1, 'A\tB', '0000-00-00', 0)");
    // The first function acts on the open window; the second, though written last, is called
    // earlier and queues the messages shown during the opening.
    reabre(
        [&](ScriptedInteraction&, FrmNotaFisc& form) {
            // A refused issuer or recipient leaves its labels empty, and the restore still goes on
            // with the other fields.
            EXPECT_EQ(form.lblEmitenteCNPJ->text(), "");
            EXPECT_EQ(form.LBLCLICOD->text(), "");
            EXPECT_EQ(form.txtSerie->text() + "/" + form.txtNumeroNFe->text(), "ab/12x");
            EXPECT_EQ(form.mskDtEmissao->text(), "__/__/____");
            EXPECT_EQ(form.mskSaidaEntrada->text(), "__/__/____");
            EXPECT_EQ(form.MSKHORASAIDAENTRADA->text(), "__:__:__");
            EXPECT_EQ(form.txtNaturezaOperacao->text(), "DEVOLUCAO");
            EXPECT_EQ(form.cmbFormaPag->currentText(), "QUALQUER");
            // A payment text that is not a known option is shown as it was stored, but it does not
            // open the installments.
            EXPECT_FALSE(form.FrameDuplicatas->isEnabled());
            EXPECT_FALSE(form.frmVolumes->isEnabled());
            EXPECT_EQ(form.txtQtd->text() + "|" + form.txtPesoBruto->text(), "dez|pesado");
            EXPECT_FALSE(form.identidade().gravada) << "an origin that reads as no note";
            // Numeric columns are formatted, 0 as 0,00 and 5 as 5,00, while "um" and "abc" stay as
            // the operator would have left them.
            EXPECT_EQ(celula(form, 1, "ITEM") + "|" + celula(form, 1, "VAL.UNIT.") + "|" + celula(form, 1, "QTD") + "|"
                          + celula(form, 1, "VAL.TOTAL") + "|" + celula(form, 1, "BC ICMS") + "|"
                          + celula(form, 1, "FRETE"),
                      "um|0,00|0|5,00|abc|xy");
            EXPECT_EQ(celula(form, 1, "DECLARAÇÃO IMPORTAÇÃO").size(), 5000);
            EXPECT_EQ(grade(form.GRIDDUPLICATAS).mid(1, 1), QStringList {"AB||0,000"});
            // Comes from the item's total of 5, not from the 0 in the copy's header.
            EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "5,00");
            // Usable: a change writes the copy again.
            aba(0);
            digita(form.txtNaturezaOperacao, "OUTRA");
            // The stored nature moves from DEVOLUCAO to OUTRA, which shows that the bad values do
            // not stop the next copy from being written.
            EXPECT_EQ(valor("SELECT QNFE_NATUREZA_OPERACAO FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"),
                      "OUTRA");
        },
        [](ScriptedInteraction& roteiro) {
            // The issuer is restored before the recipient, so its refusal has to be queued first.
            roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO",
                           "A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE", Button::Ok);
            roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", "ESTE CLIENTE NÃO TEM UM ENDEREÇO PREENCHIDO, VERIFIQUE",
                           Button::Ok);
        });
}

} // namespace
