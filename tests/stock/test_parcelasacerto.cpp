// The entry's payable parcels and the note header checks in the window opened
// from the menu: the Insert key, "Gerar Parcelas" with its prompts by payment
// form, the parcel edit by double click, and leaving the supplier, the note
// number and the issue date after lines were added.
#include "cenarioitens.h"

#include "widgets/frmpesquisaavancada.h"

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

const QString ATENCAO = QStringLiteral("Atenção");
// Ends the value prompts, and the due date prompts of the Insert key and of the edit. The due date
// dialog of the generation does not carry it, so vencimento() checks a different text.
const QString CANCELA = QStringLiteral(
    "\r\nPara cancelar a geração dessa duplicata clique em cancel ou deixe o campo vazio.");

// Fixture for the parcel tests, and the base of the header tests below. It starts each test with
// no payables and no payment forms, adds a second supplier and holds the clock still, so the
// proposed dates can be written as literals.
struct Parcelas : cenarioitens::Itens {
    Parcelas()
    {
        // A table name cannot be a bound parameter, so it is joined into the statement. Rows left
        // in these tables would change the counts and the refusals for paid parcels.
        for (const char* t : {"CONTAS", "CONTAS_APAGAR", "FORMAS_PGT"})
            banco().executa(QString("DELETE FROM ") + t);
        // Supplier 7 is the known one that the header tests change to; entrada() and itens150()
        // use 5.
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (7, 'ATACADO NORTE')");
        // The first due date proposed is 30 days after this day: 10/03/2019 gives 09/04/2019.
        // Later proposals count 30 days from the date accepted before them, so the clock only
        // decides the first.
        platform::fixaAgora(QDateTime(QDate(2019, 3, 10), QTime(9, 0)));
    }
    // Gives the clock back, or the fixed date would stay in force for tests run later in the same
    // process.
    ~Parcelas() override { platform::fixaAgora(std::nullopt); }

    core::Grade* parcelas() const { return w<core::Grade>("gridDuplicata"); }
    // One string per parcel, its cells joined by "|". All eight columns are included, so a parcel
    // with no type or bank data still ends in its five separators.
    QStringList linhas() const
    {
        QStringList l;
        // Row 0 holds the titles and the last row is the blank one kept below the parcels, so both
        // are skipped. A grid with only those two rows gives an empty list.
        for (int r = 1; r <= parcelas()->Rows() - 2; ++r) {
            QStringList c;
            for (int k = 0; k < parcelas()->Cols(); ++k)
                c << parcelas()->TextMatrix(r, k);
            l << c.join('|');
        }
        return l;
    }
    // The header of note `nota` of supplier `fornecedor` and one entry line of
    // 100,00; the watcher has summed it.
    void entrada(const QString& nota = "300", const QString& fornecedor = "5", const QString& lote = "100")
    {
        marca("optSoma");
        digita("txtNota", nota);
        digita("txtForn", fornecedor);
        enter("txtForn");
        // The date is set as bare digits and the mask supplies the separators: 01032019 stands for
        // 01/03/2019.
        w<core::MascaraEdit>("mskdtemiss")->setText("01032019");
        linhaDeEntrada("P1", lote, "1");
        ScriptedInteraction r;
        clicaCom("btnAdicionar", r);
        // The sum arrives some time after the line is added. Going on before it has covered the
        // grid could leave the note with no total, and both Insert and the generation depend on
        // that total.
        QTRY_COMPARE(frm->LINHAS_SOMADAS, grade()->Rows());
    }
    void forma(const QString& f) { digitaCombo("cmbFormaPag", f); }
    void insert() { QTest::keyClick(parcelas(), Qt::Key_Insert); }
    // Queues one value prompt. A resposta of nullopt cancels the prompt, which is different from
    // an answer such as "0" that the window refuses and asks again. Calls that leave out proposta
    // state no expected default.
    static void valor(ScriptedInteraction& r, int parcela, std::optional<QString> resposta,
                      std::optional<QString> proposta = std::nullopt)
    {
        r.expectInput(QString("Digite o valor da parcela %1").arg(parcela) + CANCELA, std::move(resposta),
                      std::move(proposta));
    }
    // The due date dialog of the generation, answered with a date or closed.
    static void vencimento(ScriptedInteraction& r, const QString& proposta, const QString& resposta)
    {
        // The lambda runs only when the dialog opens, after this function has returned, so it
        // captures copies of both strings and not the references.
        r.expectModal("FrmData", [proposta, resposta](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), "Vencimento:");
            auto* msk = d->findChild<core::MascaraEdit*>("mskdata");
            EXPECT_EQ(msk->Text(), proposta);
            // An empty answer closes the dialog without touching the field, which the generation
            // treats as an invalid date.
            if (resposta.isEmpty())
                return int(QDialog::Rejected);
            msk->setText(resposta);
            // The date is confirmed by the Return key and the result is read from the dialog
            // itself, so its own handling of the key is exercised too.
            QTest::keyClick(msk, Qt::Key_Return);
            return d->result();
        });
    }
    // Only for messages titled "Atenção". Those that carry the program title are queued with
    // r.expect directly, since the title is part of what is checked.
    static void aviso(ScriptedInteraction& r, const QString& texto)
    {
        r.expect(Icon::Critical, ATENCAO, texto, Button::Ok);
    }
    // Inserts parcels 1 to quantas of 50 each, all with the same status. A test that needs mixed
    // statuses updates a single parcel afterwards.
    void contas(const QString& nota, const QString& fornecedor, const QString& status, int quantas)
    {
        for (int i = 1; i <= quantas; ++i)
            banco().executa("INSERT INTO CONTAS (CON_DOCUMENTO, CON_CREDOR, CON_PARCELA, CON_VARPAC, CON_STATUS, "
                            "CON_LOJA) VALUES (?, ?, ?, 50, ?, '1')",
                            {nota, fornecedor, i, status});
    }
    // Counts by note number alone, so payables of other suppliers with the same number are
    // included. The generation test relies on this to see that those rows survive as well.
    int contasDaNota(const QString& nota) { return conta("SELECT COUNT(*) FROM CONTAS WHERE CON_DOCUMENTO = ?", {nota}); }
};

// ---- By hand ----------------------------------------------------------------------

TEST_F(Parcelas, InsertAdicionaUmaParcela)
{
    naTela([&] {
        // No products total: nothing.
        ScriptedInteraction nada;
        // Pressed before entrada(), while the note has no total: the key must not even open the
        // value prompt.
        insert();
        EXPECT_TRUE(nada.shown().isEmpty());
        entrada();
        {
            ScriptedInteraction r;
            // Text that is not a number is asked again without a message, while -5 and 0 are
            // numbers and get the warning first. The default stays 0,00 because parcels added by
            // hand are not derived from the note total.
            valor(r, 1, "abc", "0,00");
            valor(r, 1, "-5", "0,00");
            aviso(r, "Valor digitado deve ser maior do que zero");
            valor(r, 1, "0");
            aviso(r, "Valor digitado deve ser maior do que zero");
            valor(r, 1, "25,5");
            // 31/02/2019 does not exist, so the date is asked again with the same default and no
            // message. The accepted value is not asked a second time.
            r.expectInput("Digite a data de vencimento da parcela1" + CANCELA, "31/02/2019", "09/04/2019");
            r.expectInput("Digite a data de vencimento da parcela1" + CANCELA, "09/04/2019", "09/04/2019");
            insert();
            r.verifyDone();
        }
        EXPECT_EQ(linhas(), QStringList({"01|09/04/2019|25,50|||||"}));
        {
            ScriptedInteraction r;
            valor(r, 2, "10");
            // The row is written only once both answers are in, so the value 10 already accepted
            // for parcel 2 is lost with the cancelled date.
            r.expectInput("Digite a data de vencimento da parcela2" + CANCELA, "", "09/05/2019");
            insert();
            r.verifyDone();
        }
        EXPECT_EQ(linhas(), QStringList({"01|09/04/2019|25,50|||||"})) << "a cancelled date adds nothing";
        {
            ScriptedInteraction r;
            // Cancelling the value ends the entry at once: no date prompt is queued after it.
            valor(r, 2, std::nullopt);
            insert();
            r.verifyDone();
        }
        ScriptedInteraction r;
        valor(r, 2, "10");
        // The number is 2 again because the two cancelled attempts left no row. The proposal is 30
        // days after 09/04/2019, and a different date is typed to show that the answer wins over
        // it.
        r.expectInput("Digite a data de vencimento da parcela2" + CANCELA, "20/05/2019", "09/05/2019");
        insert();
        r.verifyDone();
        EXPECT_EQ(linhas(), QStringList({"01|09/04/2019|25,50|||||", "02|20/05/2019|10,00|||||"}));
        // The order of these titles is also the order of the fields in each string that linhas()
        // returns.
        const QStringList titulos {"Parc", "Dt. Venc", "Valor R$", "Tipo", "Nº", "Nº Banco", "Nº Agencia", "Nº Conta"};
        for (int c = 0; c < titulos.size(); ++c)
            EXPECT_EQ(parcelas()->TextMatrix(0, c), titulos[c]);
    });
}

// "Gerar Parcelas" with no payment form: refused by the setting, else the generation.
TEST_F(Parcelas, FormaDePagamentoObrigatoria)
{
    for (const char* config : {"S", ""}) {
        SCOPED_TRACE(config);
        banco().executa("UPDATE CONFIGURA SET CONF_OBRIGA_SELECAO_FORMA_PAG_DUPLICATAS = ?", {config});
        naTela([&] {
            entrada();
            forma("");
            ScriptedInteraction r;
            // The empty setting has a null first character and takes the else branch. Both cases
            // stop before the quantity prompt and differ in the text and in the title of the
            // message.
            if (*config == 'S')
                aviso(r, "Não é permitido gerar as parcelas sem selecionar a forma de pagamento.");
            else
                r.expect(Icon::Critical, platform::programTitle(), "Forma de pagamento não selecionada !", Button::Ok);
            clicaCom("cmdRedefinirParc", r);
        });
    }
}

// ---- Generation ---------------------------------------------------------------------

TEST_F(Parcelas, GeracaoPorForma)
{
    // Each case is a payment form, a script that queues the prompts in the order the window must
    // raise them, and the rows expected in the grid afterwards.
    const struct Caso {
        const char* nome;
        const char* forma;
        std::function<void(ScriptedInteraction&)> roteiro;
        QStringList linhas;
    } casos[] = {
        {"three in cash, the defaults from what remains", "DINHEIRO",
         [](ScriptedInteraction& r) {
             // Each default is what remains divided by the parcels left, rounded to cents: 100,00
             // / 3 = 33,33, then 66,67 / 2 = 33,335 shown as 33,34, then the last 33,33. The three
             // add up to exactly 100,00.
             r.expectInput("Quantidade de parcelas", "3", "");
             valor(r, 1, "33,33", "33,33");
             vencimento(r, "09/04/2019", "09/04/2019");
             valor(r, 2, "33,34", "33,34");
             // Answering 15/05/2019 instead of the proposal moves the next one to 14/06/2019, 30
             // days after the date typed.
             vencimento(r, "09/05/2019", "15/05/2019");
             valor(r, 3, "33,33", "33,33");
             vencimento(r, "14/06/2019", "14/06/2019");
         },
         {"01|09/04/2019|33,33|DINHEIRO||||", "02|15/05/2019|33,34|DINHEIRO||||",
          "03|14/06/2019|33,33|DINHEIRO||||"}},
        {"a first value of 40,00 proposes 30,00", "DINHEIRO",
         [](ScriptedInteraction& r) {
             r.expectInput("Quantidade de parcelas", "3");
             // With 40 typed, the remaining 60,00 is split over two parcels, which gives 30,00.
             // Cancelling the third prompt leaves the first two rows in the grid, although they do
             // not add up to the note.
             valor(r, 1, "40", "33,33");
             vencimento(r, "09/04/2019", "09/04/2019");
             valor(r, 2, "30,00", "30,00");
             vencimento(r, "09/05/2019", "09/05/2019");
             valor(r, 3, std::nullopt, "30,00");
         },
         {"01|09/04/2019|40,00|DINHEIRO||||", "02|09/05/2019|30,00|DINHEIRO||||"}},
        {"counts refused, 1000 accepted", "DINHEIRO",
         [](ScriptedInteraction& r) {
             // Fractions and zero get one message and counts above 1000 another, while text that
             // is not a number is asked again silently. The limit itself is accepted: 100,00 /
             // 1000 gives the default of 0,10.
             r.expectInput("Quantidade de parcelas", "2,5");
             aviso(r, "Parcela inválida!");
             r.expectInput("Quantidade de parcelas", "0");
             aviso(r, "Parcela inválida!");
             r.expectInput("Quantidade de parcelas", "1001");
             aviso(r, "Quantidade muito alta, verifique.");
             r.expectInput("Quantidade de parcelas", "dez");
             r.expectInput("Quantidade de parcelas", "1' OR '1'='1");
             r.expectInput("Quantidade de parcelas", "1000");
             valor(r, 1, "abc", "0,10");
             // Text that merely starts with a number is refused whole, not cut down to 0,10. Zero
             // then gets its own warning, worded differently from the one of the Insert key.
             valor(r, 1, "0,10'); DELETE FROM CONTAS; --", "0,10");
             valor(r, 1, "0", "0,10");
             aviso(r, "Valor digitado menor do que zero");
             valor(r, 1, "0,10", "0,10");
             // Closing the date dialog ends the whole generation with a message. The parcel under
             // way is dropped, so the grid stays empty even though its value was accepted.
             vencimento(r, "09/04/2019", "");
             r.expect(Icon::Critical, platform::programTitle(), "Data Digitada inválida !", Button::Ok);
         },
         {}},
        {"cheques: another bank accepted, the same cheque refused", "CHEQUE",
         [](ScriptedInteraction& r) {
             r.expectInput("Quantidade de parcelas", "3");
             r.expect(Icon::Question, ATENCAO, "Deseja pesquisar uma conta ?", Button::No, Button::No);
             valor(r, 1, "20");
             vencimento(r, "09/04/2019", "09/04/2019");
             // Letters are refused and asked again, while hyphens are dropped: 1234-5 is stored as
             // 12345 and 9-9 as 99, as the expected rows show.
             r.expectInput("Digite o número do cheque:", "1a1", "");
             r.expectInput("Digite o número do cheque:", "111", "");
             r.expectInput("Digite o número do banco:", "1", "");
             r.expectInput("Digite o número da agencia:", "12A4", "");
             r.expectInput("Digite o número da agencia:", "1234-5", "");
             r.expectInput("Digite o número da conta:", "9-9", "");
             valor(r, 2, "40", "40,00");
             vencimento(r, "09/05/2019", "09/05/2019");
             r.expectInput("Digite o número do cheque:", "111", "");
             // Bank, agency and account propose what was typed for the parcel before, but the
             // cheque number starts empty. Cheque 111 is accepted again here because the bank is
             // now 2 and not 1.
             r.expectInput("Digite o número do banco:", "2", "1");
             r.expectInput("Digite o número da agencia:", "12345", "12345");
             r.expectInput("Digite o número da conta:", "99", "99");
             valor(r, 3, "40", "40,00");
             vencimento(r, "08/06/2019", "08/06/2019");
             r.expectInput("Digite o número do cheque:", "111", "");
             r.expectInput("Digite o número do banco:", "2", "2");
             r.expectInput("Digite o número da agencia:", "12345", "12345");
             // Account 77 differs from the 99 of parcel 2, yet the cheque is refused: number, bank
             // and agency are enough to make it a repeat. All four prompts then start over, and 77
             // is already the proposed account although that attempt was refused.
             r.expectInput("Digite o número da conta:", "77", "99");
             aviso(r, "Cheque já digitado, verifique.");
             r.expectInput("Digite o número do cheque:", "112", "");
             r.expectInput("Digite o número do banco:", "2", "2");
             r.expectInput("Digite o número da agencia:", "12345", "12345");
             r.expectInput("Digite o número da conta:", "77", "77");
         },
         {"01|09/04/2019|20,00|CHEQUE|111|1|12345|99", "02|09/05/2019|40,00|CHEQUE|111|2|12345|99",
          "03|08/06/2019|40,00|CHEQUE|112|2|12345|77"}},
        {"boletos: a number typed twice refused", "BOLETO",
         [](ScriptedInteraction& r) {
             r.expectInput("Quantidade de parcelas", "2");
             valor(r, 1, "50");
             vencimento(r, "09/04/2019", "09/04/2019");
             r.expectInput("Digite o número do boleto:", "5'5", "");
             r.expectInput("Digite o número do boleto:", "55", "");
             valor(r, 2, "50");
             vencimento(r, "09/05/2019", "09/05/2019");
             // Only the boleto number is asked again after the refusal; the value and the due date
             // already given for the parcel are kept.
             r.expectInput("Digite o número do boleto:", "55", "");
             aviso(r, "Boleto já digitado, verifique.");
             r.expectInput("Digite o número do boleto:", "56", "");
         },
         {"01|09/04/2019|50,00|BOLETO|55|||", "02|09/05/2019|50,00|BOLETO|56|||"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets its own window, so neither the rows nor the remembered bank data of one
        // reach the next.
        naTela([&] {
            entrada();
            forma(c.forma);
            ScriptedInteraction r;
            c.roteiro(r);
            clicaCom("cmdRedefinirParc", r);
            EXPECT_EQ(linhas(), c.linhas);
        });
    }
}

// A Yes to the account search: the picked account's bank, agency and account
// (empty ones as "0") become the defaults; no pick keeps them empty.
TEST_F(Parcelas, ContaPesquisada)
{
    // The agency is left empty on purpose: the second generation below must propose "0" for it.
    banco().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_BANCO, FPG_AGE, FPG_CON) "
                    "VALUES (4, 'BANCO X', '341', '', '5566')");
    for (const QString escolha : {"4", ""}) {
        SCOPED_TRACE(escolha.toStdString());
        naTela([&] {
            entrada();
            forma("CHEQUE");
            ScriptedInteraction r;
            r.expectInput("Quantidade de parcelas", "1");
            r.expect(Icon::Question, ATENCAO, "Deseja pesquisar uma conta ?", Button::Yes, Button::No);
            r.expectModal("FrmPesquisaAvancada", [escolha](QDialog*) {
                core::RESULTADO_PESQUISA_AVANCADA() = escolha;
                return int(escolha.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
            });
            valor(r, 1, "100", "100,00");
            vencimento(r, "09/04/2019", "09/04/2019");
            r.expectInput("Digite o número do cheque:", "1");
            const bool comConta = !escolha.isEmpty();
            // The default is checked and the prompt cancelled in one step. No row may appear,
            // because a cheque parcel is added only after all its bank data is given.
            r.expectInput("Digite o número do banco:", std::nullopt, comConta ? "341" : "");
            clicaCom("cmdRedefinirParc", r);
            EXPECT_TRUE(linhas().isEmpty());
            if (!comConta)
                return;
            // A second generation in the same window, this time answered to the end, shows the
            // account's data reaching the row: 341, 0 for the empty agency, and 5566.
            ScriptedInteraction outra;
            outra.expectInput("Quantidade de parcelas", "1");
            outra.expect(Icon::Question, ATENCAO, "Deseja pesquisar uma conta ?", Button::Yes, Button::No);
            outra.expectModal("FrmPesquisaAvancada", [](QDialog*) {
                core::RESULTADO_PESQUISA_AVANCADA() = "4";
                return int(QDialog::Accepted);
            });
            valor(outra, 1, "100");
            vencimento(outra, "09/04/2019", "09/04/2019");
            outra.expectInput("Digite o número do cheque:", "1");
            outra.expectInput("Digite o número do banco:", "341", "341");
            outra.expectInput("Digite o número da agencia:", "0", "0");
            outra.expectInput("Digite o número da conta:", "5566", "5566");
            clicaCom("cmdRedefinirParc", outra);
            EXPECT_EQ(linhas(), QStringList({"01|09/04/2019|100,00|CHEQUE|1|341|0|5566"}));
        });
    }
}

// The generation deletes nothing: a cancel midway keeps the rows typed and
// every payable of the note; a paid one refuses with nothing changed; the
// checks before the prompts.
TEST_F(Parcelas, GeracaoNaoApagaNadaERecusas)
{
    // Supplier 6 has a payable under the same note number, so the count of 3 covers both the
    // note's own parcels and those of someone else.
    contas("300", "5", "N", 2);
    contas("300", "6", "N", 1);
    naTela([&] {
        entrada();
        ScriptedInteraction r;
        r.expectInput("Quantidade de parcelas", "2");
        valor(r, 1, "60");
        vencimento(r, "09/04/2019", "09/04/2019");
        // 60 of the 100,00 is taken, so the only parcel left proposes 40,00. No form was chosen in
        // this test, yet the row reads DINHEIRO, the form the window already stands on.
        valor(r, 2, std::nullopt, "40,00");
        clicaCom("cmdRedefinirParc", r);
        EXPECT_EQ(linhas(), QStringList({"01|09/04/2019|60,00|DINHEIRO||||"}));
        EXPECT_EQ(contasDaNota("300"), 3) << "nothing deleted before the save";
        // The replacement is only noted here, with the note and supplier it belongs to, and it is
        // noted even though the generation was cancelled after one parcel.
        EXPECT_TRUE(frm->ParcelasSubstituidas);
        EXPECT_EQ(frm->NotaParcelasSubstituidas, "300");
        EXPECT_EQ(frm->FornecedorParcelasSubstituidas, "5");
        // NOVO forgets the replacement with the entry.
        clica("btnnovo");
        EXPECT_FALSE(frm->ParcelasSubstituidas);
    });
    // Only one of supplier 5's two parcels becomes paid, which is enough to refuse the whole
    // generation before the quantity is asked.
    banco().executa("UPDATE CONTAS SET CON_STATUS = 'S' WHERE CON_DOCUMENTO = '300' AND CON_CREDOR = '5' AND "
                    "CON_PARCELA = 2");
    naTela([&] {
        entrada();
        ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, "Alguma das duplicatas já foi paga, impossivel alterar.", Button::Ok);
        clicaCom("cmdRedefinirParc", r);
        EXPECT_FALSE(frm->ParcelasSubstituidas);
        EXPECT_EQ(contasDaNota("300"), 3);
    });
    naTela([&] {
        // Note 301 has no payables, so the refusal for paid parcels cannot come first. A discount
        // equal to the 100,00 of the line then brings the total to zero.
        entrada("301");
        digita("txtDesconto", "100");
        sai("txtDesconto");
        ASSERT_EQ(texto("lblTotNota"), "0,00");
        ScriptedInteraction r;
        aviso(r, "Valor nota menor ou igual a zero!");
        clicaCom("cmdRedefinirParc", r);
        // setText skips the key handling that a typed letter would go through. The discount is
        // still in place, yet the expected message is about the note number, so that check comes
        // before the one on the total.
        w("txtNota")->setText("3a");
        ScriptedInteraction outra;
        outra.expect(Icon::Critical, platform::programTitle(), "Nota ou Fornecedor não selecionado !", Button::Ok);
        clicaCom("cmdRedefinirParc", outra);
    });
}

// ---- Edit ----------------------------------------------------------------------------

TEST_F(Parcelas, EdicaoDaParcela)
{
    // These rows are what the double click looks at: parcel 1 is open and parcel 2 has status P.
    // The generation below still runs, because its own check for paid parcels goes by CONTAS,
    // which is empty here.
    banco().executa("INSERT INTO CONTAS_APAGAR (CPAG_NOTA, CPAG_IDFORN, cpag_parcela, CPAG_STATUS, CPAG_DTVENC, "
                    "CPAG_VALOR) VALUES ('300', 5, 1, 'N', '2019-04-09', 50), ('300', 5, 2, 'P', '2019-05-09', 50)");
    naTela([&] {
        entrada();
        ScriptedInteraction gera;
        gera.expectInput("Quantidade de parcelas", "2");
        valor(gera, 1, "50");
        vencimento(gera, "09/04/2019", "09/04/2019");
        valor(gera, 2, "50");
        vencimento(gera, "09/05/2019", "09/05/2019");
        clicaCom("cmdRedefinirParc", gera);

        ScriptedInteraction nada;
        // Two parcels fill rows 1 and 2, so row 3 is the blank one at the end.
        testsupport::duploClique(*parcelas(), 3);
        EXPECT_TRUE(nada.shown().isEmpty()) << "the empty row";
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, ATENCAO, "Essa duplicata já foi paga, impossivel alterar.", Button::Ok);
            testsupport::duploClique(*parcelas(), 2);
            r.verifyDone();
        }
        ScriptedInteraction r;
        // The prompt shows the parcel as the grid does, "01", where the generation says "1", so
        // valor() cannot be used here. The defaults are the row's current value and date.
        r.expectInput("Digite o valor da parcela 01" + CANCELA, "-1", "50,00");
        aviso(r, "Valor digitado menor do que zero");
        r.expectInput("Digite o valor da parcela 01" + CANCELA, "45,5", "50,00");
        r.expectInput("Digite a data de vencimento da parcela01" + CANCELA, "40/04/2019", "09/04/2019");
        r.expectInput("Digite a data de vencimento da parcela01" + CANCELA, "20/04/2019", "09/04/2019");
        testsupport::duploClique(*parcelas(), 1);
        r.verifyDone();
        // value(0) yields an empty string if the grid has no rows, so a failure shows up as a
        // mismatch and not as an out of range access.
        EXPECT_EQ(linhas().value(0), "01|20/04/2019|45,50|DINHEIRO||||");
        // The edit reaches the stored payable at once, without a save. Ordering by parcel makes
        // the first record the edited one.
        const core::Registros p = banco().consulta(
            "SELECT CPAG_DTVENC, CPAG_VALOR FROM CONTAS_APAGAR WHERE CPAG_NOTA = '300' ORDER BY cpag_parcela");
        EXPECT_EQ(p.campo(0).toDate(), QDate(2019, 4, 20));
        EXPECT_DOUBLE_EQ(p.campo(1).toDouble(), 45.5);
    });
}

// ---- Header checks ----------------------------------------------------------------------

struct Cabecalho : Parcelas {
    // Two lines of note 150 from supplier 5 issued 10/01/2020.
    void itens150()
    {
        // Two lines are added so that a change of the header can be seen to reach every line and
        // not just the first.
        marca("optSoma");
        digita("txtNota", "150");
        digita("txtForn", "5");
        enter("txtForn");
        w<core::MascaraEdit>("mskdtemiss")->setText("10012020");
        for (const char* p : {"P1", "P2"}) {
            linhaDeEntrada(p, "10", "1");
            ScriptedInteraction r;
            clicaCom("btnAdicionar", r);
        }
        ASSERT_EQ(itens(), 2);
        // NotaDigitada is the number the lines were entered with. Leaving the field compares
        // against it, so the tests need it set before they change the header.
        ASSERT_EQ(frm->NotaDigitada, "150");
    }
    // Finds the column by its title and returns one entry per item line, so a test can compare all
    // the lines at once.
    QStringList coluna(const QString& titulo) const
    {
        QStringList c;
        for (int r = 1; r <= itens(); ++r)
            c << celula(r, titulo);
        return c;
    }
    // The default button must be Yes in all these questions, whichever answer the test gives.
    static void pergunta(ScriptedInteraction& r, const QString& titulo, const QString& texto, Button resposta)
    {
        r.expect(Icon::Question, titulo, texto, resposta, Button::Yes);
    }
    const QString NOTA = QStringLiteral(
        "Número da nota é diferente do número digitado anteriormente !\r\nDeseja alterar o número dessa nota ?");
    const QString DATA = QStringLiteral("Data de emissão da nota é diferente da data digitada anteriormente !\r\n"
                                        "Deseja alterar a data de emissão dessa nota ?");
    const QString FORNECEDOR = QStringLiteral(
        "Fornecedor da nota é diferente do fornecedor digitado anteriormente !\r\nDeseja alterar o fornecedor dessa nota ?");
};

TEST_F(Cabecalho, NumeroDaNota)
{
    // Both suppliers have a payable under number 150, so renaming the note must match the supplier
    // as well as the number.
    banco().executa("INSERT INTO CONTAS_APAGAR (CPAG_NOTA, CPAG_IDFORN, cpag_parcela, CPAG_DESC) VALUES "
                    "('150', 5, 1, 'Entrada de Nota - 150'), ('150', 7, 1, 'OUTRO')");
    naTela([&] {
        itens150();
        {
            ScriptedInteraction r;
            pergunta(r, "Número da nota", NOTA, Button::No);
            // Refusing puts the old number back in the field and leaves the lines alone.
            digita("txtNota", "151");
            sai("txtNota");
            r.verifyDone();
        }
        EXPECT_EQ(texto("txtNota"), "150");
        EXPECT_EQ(coluna("N° Nota"), QStringList({"150", "150"}));
        {
            ScriptedInteraction r;
            pergunta(r, "Número da nota", NOTA, Button::Yes);
            digita("txtNota", "151");
            sai("txtNota");
            r.verifyDone();
        }
        EXPECT_EQ(coluna("N° Nota"), QStringList({"151", "151"}));
        EXPECT_EQ(frm->NotaDigitada, "151");
        // Sorted by supplier, so the record of supplier 5 comes first and proximo() moves on to
        // that of 7. The number is replaced inside the description as well.
        core::Registros a = banco().consulta(
            "SELECT CPAG_NOTA, CPAG_DESC FROM CONTAS_APAGAR ORDER BY CPAG_IDFORN");
        EXPECT_EQ(a.texto(0) + "|" + a.texto(1), "151|Entrada de Nota - 151");
        a.proximo();
        EXPECT_EQ(a.texto(0) + "|" + a.texto(1), "150|OUTRO") << "another supplier's payable untouched";
        // Pasted over the key rule: reduced to its digits before anything else.
        foca("txtNota");
        w("txtNota")->setText("12-34/5");
        ScriptedInteraction r;
        pergunta(r, "Número da nota", NOTA, Button::Yes);
        sai("txtNota");
        r.verifyDone();
        // 12-34/5 becomes 12345 before the comparison, so the lines receive the cleaned number and
        // not the pasted text.
        EXPECT_EQ(coluna("N° Nota"), QStringList({"12345", "12345"}));
    });
    // With an empty grid: the used-note warning, the field kept.
    naTela([&] {
        marca("optSoma");
        w<core::MascaraEdit>("mskdtemiss")->setText("01032019");
        digita("txtForn", "5");
        ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Esse número de nota já foi usado, verifique", Button::Ok);
        digita("txtNota", "100");
        sai("txtNota");
        r.verifyDone();
        EXPECT_EQ(texto("txtNota"), "100");
    });
}

TEST_F(Cabecalho, DataDeEmissao)
{
    naTela([&] {
        itens150();
        auto* data = w<core::MascaraEdit>("mskdtemiss");
        {
            ScriptedInteraction r;
            // The question comes before any check of the date itself: a No simply restores
            // 10/01/2020, with no warning about the empty field.
            pergunta(r, "Data de emissão da nota", DATA, Button::No);
            data->setFocus();
            data->setText("");
            sai("mskdtemiss");
            r.verifyDone();
        }
        EXPECT_EQ(data->text(), "10/01/2020");
        ScriptedInteraction r;
        pergunta(r, "Data de emissão da nota", DATA, Button::Yes);
        // The warning does not undo the Yes: the lines and EmissaoDigitada still take the
        // incomplete date.
        aviso(r, "Data digitada invalida, verifique");
        data->setFocus();
        data->setText("");
        // Read back from the field because an emptied mask may still show its separators, and the
        // lines must hold exactly that text.
        const QString vazia = data->text();
        sai("mskdtemiss");
        r.verifyDone();
        EXPECT_EQ(coluna("Dt Emissão"), QStringList({vazia, vazia})) << "the unfinished mask written";
        EXPECT_EQ(frm->EmissaoDigitada, vazia);
        // The lines now carry no date: every leave of the three boxes asks again.
        ScriptedInteraction outra;
        pergunta(outra, "Data de emissão da nota", DATA, Button::No);
        // Leaving the date moved the focus to the supplier, so going from there to txtCod is a
        // leave of another header box, and it raises the date question again.
        ASSERT_EQ(focado(), w("txtForn"));
        foca("txtCod");
        outra.verifyDone();
        EXPECT_EQ(data->text(), vazia);
    });
    // An invalid date with an empty note number says nothing.
    naTela([&] {
        marca("optSoma");
        auto* data = w<core::MascaraEdit>("mskdtemiss");
        data->setFocus();
        // Eight digits fill the mask but form no real date. The note number is still empty, so not
        // even the invalid date warning may appear.
        data->setText("99999999");
        ScriptedInteraction nada;
        sai("mskdtemiss");
        EXPECT_TRUE(nada.shown().isEmpty());
    });
}

TEST_F(Cabecalho, Fornecedor)
{
    naTela([&] {
        itens150();
        // An unknown supplier taken by the lines while the note has no older payables.
        ScriptedInteraction r;
        pergunta(r, "Fornecedor da nota", FORNECEDOR, Button::Yes);
        // The warning comes after the Yes and does not stop the change: both lines and
        // FornecedorDigitado take 99 although no such supplier exists.
        aviso(r, "Fornecedor selecionado não encontrado, verifique");
        digita("txtForn", "99");
        sai("txtForn");
        r.verifyDone();
        EXPECT_EQ(coluna("Forn."), QStringList({"99", "99"}));
        EXPECT_EQ(frm->FornecedorDigitado, "99");
    });
    // Added between the two windows: this single payable is what turns the accepted unknown
    // supplier above into a refusal.
    banco().executa("INSERT INTO CONTAS_APAGAR (CPAG_NOTA, CPAG_IDFORN, cpag_parcela) VALUES ('150', 5, 1)");
    naTela([&] {
        itens150();
        {
            // With older payables the unknown supplier is refused.
            ScriptedInteraction r;
            pergunta(r, "Fornecedor da nota", FORNECEDOR, Button::Yes);
            r.expect(Icon::Information, ATENCAO, "Impossivel remover o fornecedor ou selecionar um invalido.",
                     Button::Ok);
            digita("txtForn", "99");
            sai("txtForn");
            r.verifyDone();
        }
        EXPECT_EQ(texto("txtForn"), "5");
        EXPECT_EQ(coluna("Forn."), QStringList({"5", "5"}));
        {
            // No: back to the lines' supplier with its name.
            ScriptedInteraction r;
            pergunta(r, "Fornecedor da nota", FORNECEDOR, Button::No);
            digita("txtForn", "7");
            sai("txtForn");
            r.verifyDone();
        }
        EXPECT_EQ(texto("txtForn"), "5");
        // The name label must go back together with the code, or the header would show supplier 5
        // under the name of 7.
        EXPECT_EQ(texto("lblForn"), "DISTRIBUIDORA SUL");
        // A known one: the lines and the older payables follow.
        ScriptedInteraction r;
        pergunta(r, "Fornecedor da nota", FORNECEDOR, Button::Yes);
        digita("txtForn", "7");
        sai("txtForn");
        r.verifyDone();
        EXPECT_EQ(coluna("Forn."), QStringList({"7", "7"}));
        // The one payable inserted for supplier 5 now belongs to 7, so it was moved and not copied
        // or left behind.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM CONTAS_APAGAR WHERE CPAG_NOTA = '150' AND CPAG_IDFORN = 7"), 1);
    });
}

// The three parts of the check asked in their order when all differ.
TEST_F(Cabecalho, TresDiferencasNaOrdem)
{
    naTela([&] {
        itens150();
        // Set from code without entering or leaving these two boxes, so no question is raised yet.
        // The single leave of the date box then finds all three differences at once.
        w("txtNota")->setText("160");
        w("txtForn")->setText("7");
        auto* data = w<core::MascaraEdit>("mskdtemiss");
        data->setFocus();
        data->setText("11012020");
        ScriptedInteraction r;
        pergunta(r, "Número da nota", NOTA, Button::Yes);
        pergunta(r, "Data de emissão da nota", DATA, Button::Yes);
        pergunta(r, "Fornecedor da nota", FORNECEDOR, Button::Yes);
        // The questions must come as number, date, supplier, whichever box is left. Here it is the
        // date box, and the number is still asked first.
        sai("mskdtemiss");
        r.verifyDone();
        EXPECT_EQ(coluna("N° Nota"), QStringList({"160", "160"}));
        EXPECT_EQ(coluna("Dt Emissão"), QStringList({"11/01/2020", "11/01/2020"}));
        EXPECT_EQ(coluna("Forn."), QStringList({"7", "7"}));
        EXPECT_EQ(frm->FornecedorDigitado, "7");
    });
}

} // namespace
