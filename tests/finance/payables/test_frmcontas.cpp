// The payables window as the operator opens it from the main window's menu
// "Contas a Pagar": its lists, keys, clearing, caption and leaving, the
// installments of a launch and its save, read back from the server.
#include "janelapagar.h"

using namespace janelapagar;

namespace {

// ---- Set-up, lists, clearing, caption and leaving --------------------------------------

TEST_F(ContasPagar, CaixasDeFirmaNaUltimaPorNomeENovoCopiaOFiltro)
{
    // Only the account of type CHEQUE gets a "Cheque" entry of its own in CmbDoc; account 12, of
    // type CREDITO, appears in the account lists alone.
    conta(3, "BANCO NORTE", "CHEQUE", "0001", "123-4");
    conta(12, "CARTAO", "CREDITO", "0", "0");
    fornecedor(12, "ACOUGUE");
    descricao(8, "MENSALIDADE", "CONT. RECEBER");
    concede();
    EXPECT_TRUE(naTela([&] {
        // Ordered by name, not by code: ARMAZEM SUL, code 2, stands before LOJA CENTRO, code 1.
        // CMBEMPRESAS2 and CMBEMPRESAS3 add a blank entry at the end, the launch box does not.
        const QStringList firmas {"2 - ARMAZEM SUL", "1 - LOJA CENTRO"};
        EXPECT_EQ(itens(w<QComboBox>("cmbEmpresa")), firmas);
        EXPECT_EQ(itens(w<QComboBox>("CMBEMPRESAS2")), firmas + QStringList {""});
        EXPECT_EQ(itens(w<QComboBox>("CMBEMPRESAS3")), firmas + QStringList {""});
        // The firm shown at the start is the last by name; the blank entry that follows it in two
        // of the boxes is not taken.
        for (const char* caixa : {"cmbEmpresa", "CMBEMPRESAS2", "CMBEMPRESAS3"})
            EXPECT_EQ(w<QComboBox>(caixa)->currentText(), "1 - LOJA CENTRO") << caixa;
        EXPECT_EQ(itens(w<QComboBox>("CmbDoc")),
                  (QStringList {"Boleto", "Carnê", "Carteira", "Cheque -  3 - BANCO NORTE AGENCIA 0001 CONTA 123-4",
                                "Outros"}));
        EXPECT_EQ(w<QComboBox>("CmbDoc")->currentText(), "Outros");
        // Codes fill three places, with blanks here and in the descriptions ("  7"), with zeros
        // among the creditors ("005"). Account 12 comes before 3, so this list follows neither the
        // rising code nor the name.
        const QStringList contasPgt {" 12 - CARTAO - CREDITO - Agência:0 /  Conta:0",
                                     "  3 - BANCO NORTE - CHEQUE - Agência:0001 /  Conta:123-4"};
        EXPECT_EQ(itens(w<QComboBox>("cmbTipo")), contasPgt);
        EXPECT_EQ(itens(w<QComboBox>("Combo1")), contasPgt);
        // This text is not among the entries, so the box can show something that cannot be picked
        // from its list.
        EXPECT_EQ(w<QComboBox>("cmbTipo")->currentText(), "Selecione o Banco");
        EXPECT_EQ(itens(w<QComboBox>("CboCredor")), (QStringList {"012 - ACOUGUE", "005 - PAPELARIA"}));
        EXPECT_EQ(itens(w<QComboBox>("txtplancredor")), (QStringList {"ACOUGUE", "PAPELARIA"}));
        EXPECT_EQ(itens(w<QComboBox>("txtDesc")), (QStringList {"  7 - ALUGUEL"}));
        EXPECT_EQ(abas()->currentIndex(), 1);
        EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), "12/26");

        // "Novo" takes the firm of the filter, whatever the launch box held.
        w<QComboBox>("CMBEMPRESAS3")->setEditText("2 - ARMAZEM SUL");
        w<QComboBox>("cmbEmpresa")->setEditText("");
        abas()->setCurrentIndex(3);
        clica("btnnovo");
        EXPECT_EQ(w<QComboBox>("cmbEmpresa")->currentText(), "2 - ARMAZEM SUL");
        EXPECT_EQ(w<core::MascaraEdit>("MSKEMISS")->text(), "14/12/2026");
        EXPECT_EQ(w<core::MascaraEdit>("MskVenc")->text(), "__/__/____");
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "1");
        EXPECT_EQ(w<QComboBox>("CmbDoc")->currentText(), "Outros");
        EXPECT_EQ(foco(), w("MskVenc"));
    }));
}

TEST_F(ContasPagar, CadaBotaoProtegidoSemSeuDireitoFicaDesligado)
{
    for (const auto& [negado, caption] : PROTEGIDOS) {
        SCOPED_TRACE(negado);
        // One right is withheld per round and the window is opened anew, so a button is seen off
        // in its own round and on in the rounds of the others.
        concede(negado);
        EXPECT_TRUE(naTela([&] {
            for (const auto& [controle, legenda] : PROTEGIDOS) {
                QPushButton* b = nullptr;
                // PROTEGIDOS writes the names in capitals while the controls keep mixed case, so
                // the name is raised before comparing. An exact lookup of "BTNSALVAR" would miss
                // "btnsalvar".
                for (QPushButton* p : form().findChildren<QPushButton*>())
                    if (p->objectName().toUpper() == controle)
                        b = p;
                // Inside a lambda this leaves only the lambda: the null button is not touched, and
                // the next withheld right is still tried.
                ASSERT_NE(b, nullptr) << controle;
                const bool e = QByteArray(controle) == negado;
                EXPECT_EQ(b->isEnabled(), !e) << controle;
            }
            // "Novo" gives back nothing the rights took.
            abas()->setCurrentIndex(3);
            // When its own right is withheld the button is off and cannot be pressed, so that
            // round stops here.
            if (QByteArray(negado) != "BTNNOVO") {
                clica("btnnovo");
                EXPECT_EQ(w("btnsalvar")->isEnabled(), QByteArray(negado) != "BTNSALVAR");
            }
        }));
    }
}

TEST_F(ContasPagar, TituloComRelogioDeUmSegundo)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(form().windowTitle(), "Contas a Pagar - 14/12/2026 23:10:05");
        // The clock is moved by hand and the handler called directly, so no real second is waited
        // for. The step passes midnight: a caption that refreshed only the time would still show
        // the 14th and fail.
        platform::fixaAgora(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)));
        form().Timer1_Timer();
        EXPECT_EQ(form().windowTitle(), "Contas a Pagar - 15/12/2026 00:00:01");
        EXPECT_EQ(form().findChild<QTimer*>("Timer1")->interval(), 1000);
        EXPECT_TRUE(form().findChild<QTimer*>("Timer1")->isActive());
    }));
}

TEST_F(ContasPagar, SairPerguntaENaoFechaComNao)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente sair desse formulário?", Button::No,
                       Button::No);
        clica("btnsair");
        roteiro.verifyDone();
        EXPECT_TRUE(form().isVisible());
        // The script goes on after verifyDone(): a second question is added for Escape, which must
        // ask the same as the button and close the window on Yes.
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente sair desse formulário?", Button::Yes,
                       Button::No);
        tecla(Qt::Key_Escape);
        roteiro.verifyDone();
        EXPECT_FALSE(form().isVisible());
    }));
}

// ---- Keys ---------------------------------------------------------------------------

TEST_F(ContasPagar, TeclasDasAbas)
{
    struct Caso {
        int tecla;
        int aba;
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        // Each key leads to another tab than the one in front, so a dead key is noticed. F1 stands
        // last, so the emission date checked after the loop is read right after it.
        for (const Caso& c : {Caso {Qt::Key_F2, 4}, Caso {Qt::Key_F3, 0}, Caso {Qt::Key_F4, 1}, Caso {Qt::Key_F5, 5},
                              Caso {Qt::Key_F1, 3}}) {
            SCOPED_TRACE(c.tecla);
            tecla(c.tecla, Qt::NoModifier, "MskMes");
            EXPECT_EQ(abas()->currentIndex(), c.aba);
        }
        // F1 is "Novo" too.
        EXPECT_EQ(w<core::MascaraEdit>("MSKEMISS")->text(), "14/12/2026");
    }));
}

TEST_F(ContasPagar, TeclasDePesquisaPreenchemSoNasSuasAbas)
{
    conta(3, "BANCO NORTE", "CHEQUE", "0001", "123-4");
    struct Caso {
        const char* nome;
        int tecla;
        // Tab in front when the key is pressed: 0 paid bills, 1 bills to pay, 3 launch, 4
        // payments, 5 forecast.
        int aba;
        const char* titulo;
        const char* chave;
        const char* caixa;
        const char* esperado;   // the box's text after the choice
    };
    concede();
    // In the rows with an empty last value the search still opens and a choice is made, but the
    // box must stay empty, because the key does not fill it from that tab. The text written
    // depends on the box: F6 gives "  7 - ALUGUEL" to the launch but plain "ALUGUEL" to the
    // forecast, while F7 gives "005 - PAPELARIA" to both.
    const QList<Caso> casos {
        {"F6_lancamento", Qt::Key_F6, 3, "DESCRI", "7", "txtDesc", "  7 - ALUGUEL"},
        {"F6_previsao", Qt::Key_F6, 5, "DESCRI", "7", "TXTPLANDESC", "ALUGUEL"},
        {"F6_pagas", Qt::Key_F6, 0, "DESCRI", "7", "txtDesc", ""},
        {"F6_pagas_previsao", Qt::Key_F6, 0, "DESCRI", "7", "TXTPLANDESC", ""},
        {"F7_lancamento", Qt::Key_F7, 3, "FORNECEDOR", "5", "CboCredor", "005 - PAPELARIA"},
        {"F7_previsao", Qt::Key_F7, 5, "FORNECEDOR", "5", "txtplancredor", "005 - PAPELARIA"},
        {"F7_pagar", Qt::Key_F7, 1, "FORNECEDOR", "5", "CboCredor", ""},
        {"F9_lancamento", Qt::Key_F9, 3, "EMPRESA", "2", "cmbEmpresa", "2 - ARMAZEM SUL"},
        {"F9_previsao", Qt::Key_F9, 5, "EMPRESA", "2", "CMBEMPRESAS2", "2 - ARMAZEM SUL"},
        {"F9_pagamentos", Qt::Key_F9, 4, "EMPRESA", "2", "cmbEmpresa", ""},
        {"F10_pagamentos", Qt::Key_F10, 4, "FORMA DE PAGAMENTO", "3", "cmbTipo",
         "  3 - BANCO NORTE - CHEQUE - Agência:0001 /  Conta:123-4"},
        {"F10_previsao", Qt::Key_F10, 5, "FORMA DE PAGAMENTO", "3", "Combo1",
         "  3 - BANCO NORTE - CHEQUE - Agência:0001 /  Conta:123-4"},
        {"F10_lancamento", Qt::Key_F10, 3, "FORMA DE PAGAMENTO", "3", "cmbTipo", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_TRUE(naTela([&] {
            abas()->setCurrentIndex(c.aba);
            // Emptied first, because a box may start with a text, as cmbEmpresa does, and a row
            // expecting "" would then fail although nothing was written.
            w<QComboBox>(c.caixa)->setEditText("");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmPesquisaAvancada", escolhe(c.titulo, c.chave));
            tecla(c.tecla, Qt::NoModifier, "MskMes");
            roteiro.verifyDone();
            EXPECT_EQ(w<QComboBox>(c.caixa)->currentText(), c.esperado);
        }));
    }
}

TEST_F(ContasPagar, TeclasDoCentroDeCustoDoProdutoEDaPesquisa)
{
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_STATUS) VALUES ('4', 'OBRAS', 'S')");
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES ('P1', 'CAFE MOIDO', 'A')");
    concede();
    EXPECT_TRUE(naTela([&] {
        // Alt+F1 only on the launch tab.
        abas()->setCurrentIndex(1);
        {
            // Nothing is scripted, so shown() must stay empty: on this tab the key opens no
            // search.
            testsupport::ScriptedInteraction roteiro;
            tecla(Qt::Key_F1, Qt::AltModifier);
            EXPECT_TRUE(roteiro.shown().isEmpty());
        }
        abas()->setCurrentIndex(3);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmPesquisaAvancada", escolhe("CENTRO DE CUSTO", "4"));
            tecla(Qt::Key_F1, Qt::AltModifier, "txtCod");
            roteiro.verifyDone();
        }
        EXPECT_EQ(w<QLineEdit>("TXTCODCCUSTO")->text(), "4");
        EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "OBRAS");
        EXPECT_EQ(foco(), w("TXTCODCCUSTO"));
        // A code no centre has empties the description on leaving.
        digita("TXTCODCCUSTO", "9");
        w("TxtObs")->setFocus();
        EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "");
        // F8 from any tab: the product, the quantity and total emptied.
        abas()->setCurrentIndex(2);
        // A quantity is put in beforehand, for finding the box empty afterwards would otherwise
        // prove nothing.
        w<QLineEdit>("txtqtditem")->setText("3");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmPesquisaAvancada", escolhe("PRODUTO", "P1"));
            tecla(Qt::Key_F8, Qt::NoModifier, "txtdescitem");
            roteiro.verifyDone();
        }
        EXPECT_EQ(w<QLineEdit>("txtdescitem")->text(), "P1 - CAFE MOIDO");
        EXPECT_EQ(w<QLineEdit>("txtqtditem")->text(), "");
        EXPECT_EQ(foco(), w("txtqtditem"));
        // F11 shows and hides the creditor search.
        tecla(Qt::Key_F11);
        EXPECT_FALSE(w("TxtPesq")->isHidden());
        EXPECT_EQ(w<QLabel>("lbl13")->text(), "Pesquisa por nome fantasia");
        EXPECT_EQ(foco(), w("TxtPesq"));
        tecla(Qt::Key_F11);
        EXPECT_TRUE(w("TxtPesq")->isHidden());
        EXPECT_TRUE(w("lbl13")->isHidden());
        // Switching the creditor search off must not bring up these three controls in its place.
        for (const char* c : {"lbl12", "Mskinicio", "MskFim"})
            EXPECT_TRUE(w(c)->isHidden()) << c;
    }));
}

TEST_F(ContasPagar, ComOCadastroDeFornecedoresAbertoAsTeclasNadaFazem)
{
    concede();
    // Adds to the rights given by concede() a row for FRMCADFORN, the module behind btnforne.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('CADASTRO DE FORNECEDORES', '7', 2, 'FRMCADFORN', 'S')");
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(1);
        testsupport::ScriptedInteraction roteiro;
        // The callback stands in for the operator while the supplier form is open. It shows the
        // form, sends the keys to a grid of the payables window, hides the form again and hands
        // back Rejected as the dialog's result.
        roteiro.expectModal("FrmCadForn", [&](QDialog* d) {
            d->show();
            // Each of these keys would betray itself: F1, F3 and F5 change the tab, F6 opens a
            // search, F11 shows the creditor search and Escape asks to leave. None of these boxes
            // is scripted.
            for (int k : {Qt::Key_F1, Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F11, Qt::Key_Escape})
                tecla(k, Qt::NoModifier, "GrdPagar");
            EXPECT_EQ(abas()->currentIndex(), 1);
            EXPECT_TRUE(w("TxtPesq")->isHidden());
            d->hide();
            return int(QDialog::Rejected);
        });
        clica("btnforne");
        roteiro.verifyDone();
        // Closed, the keys work again.
        tecla(Qt::Key_F3);
        EXPECT_EQ(abas()->currentIndex(), 0);
    }));
}

TEST_F(ContasPagar, CaixasDeListaSoAceitamApagarEParcelasSoDigitos)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        auto* credor = w<QComboBox>("CboCredor");
        credor->setEditText("005 - PAPELARIA");
        credor->setFocus();
        // Puts the cursor at the end without selecting. With the text selected, as gaining the
        // focus can leave it, Backspace would wipe the whole entry instead of its last letter.
        credor->lineEdit()->end(false);
        QTest::keyClicks(credor, "XY");
        EXPECT_EQ(credor->currentText(), "005 - PAPELARIA");
        QTest::keyClick(credor, Qt::Key_Backspace);
        EXPECT_EQ(credor->currentText(), "005 - PAPELARI");
        // The letter and the minus are dropped and the digits stay, so "1a2-" becomes 12. The
        // installment grid follows the count: shown at 12, hidden at 1.
        digita("TxtParcela", "1a2-");
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "12");
        EXPECT_FALSE(parcelas()->isHidden());
        digita("TxtParcela", "1");
        EXPECT_TRUE(parcelas()->isHidden());
        // Leaving an empty count gives 1.
        w<QLineEdit>("TxtParcela")->clear();
        w("TxtObs")->setFocus();
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "1");
        // With "Mensal" the description, creditor and count are skipped.
        w<QComboBox>("CmbDoc")->setEditText("Mensal");
        // Setting the focus is itself the step under test: the box passes it on, so the operator
        // lands in the observation instead of the count, and in the firm instead of the creditor.
        w("TxtParcela")->setFocus();
        EXPECT_EQ(foco(), w("TxtObs"));
        w("CboCredor")->setFocus();
        EXPECT_EQ(foco(), w("cmbEmpresa"));
    }));
}

// ---- Installments -------------------------------------------------------------------

TEST_F(ContasPagar, CemEmTresESeisPropoemValoresCortadosEORestoNaUltima)
{
    struct Caso {
        const char* parcelas;
        QStringList valores;
    };
    concede();
    // Shares are cut at the cent, not rounded, and the last takes what is left of 100. In six,
    // 16,666 gives 16,66, five of them make 83,30 and the last is 16,70. Rounding would give 16,67
    // and a last of 16,65.
    for (const Caso& c : {Caso {"3", {"33,33", "33,33", "33,34"}},
                          Caso {"6", {"16,66", "16,66", "16,66", "16,66", "16,66", "16,70"}}}) {
        SCOPED_TRACE(c.parcelas);
        EXPECT_TRUE(naTela([&] {
            preencheLancamento("15112025", c.parcelas);
            testsupport::ScriptedInteraction roteiro;
            const int n = int(c.valores.size());
            // One set of prompts per installment, scripted before Enter is sent, because the
            // generation runs through them in one go. The due dates step by a month from the 15th.
            for (int i = 0; i < n; ++i)
                parcela(roteiro, "NF 9", QDate(2025, 11, 15).addMonths(i).toString("dd/MM/yyyy"),
                        c.valores[i]);
            enterNaParcela();
            roteiro.verifyDone();
            // Columns of the grid: 0 is the place as "1/3", 1 the due date, 2 the value, 3 the
            // document number and 4 the stored code of the bill.
            EXPECT_EQ(celulas(parcelas(), 2), c.valores);
            EXPECT_EQ(celulas(parcelas(), 0).first(), "1/" + QString(c.parcelas));
            EXPECT_EQ(celulas(parcelas(), 0).last(), QString(c.parcelas) + "/" + QString(c.parcelas));
            EXPECT_EQ(foco(), w("TxtDoc"));
        }));
    }
}

TEST_F(ContasPagar, VencimentosPropostosDoDia31DaViradaEDaDataAlterada)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        // 31/01/2025 in four: the last on 30/04, not 01/05.
        preencheLancamento("31012025", "4");
        {
            testsupport::ScriptedInteraction roteiro;
            // parcela() takes the number, date and value proposed, then those typed instead, where
            // given. A typed number becomes the next proposal, and so does an emptied one, as the
            // last two calls show.
            parcela(roteiro, "NF 9", "31/01/2025", "25,00", "A");
            parcela(roteiro, "A", "28/02/2025", "25,00", "B");
            parcela(roteiro, "B", "31/03/2025", "25,00", "");
            parcela(roteiro, "", "30/04/2025", "25,00");
            enterNaParcela();
            roteiro.verifyDone();
        }
        // Counted from the first date, not from the one before: 31/01 plus one month is cut to
        // 28/02, but plus two is 31/03 again. Going on from 28/02 would give 28/03.
        EXPECT_EQ(celulas(parcelas(), 1), (QStringList {"31/01/2025", "28/02/2025", "31/03/2025", "30/04/2025"}));
        EXPECT_EQ(celulas(parcelas(), 3), (QStringList {"A", "B", "", ""}));
        // The code column is empty because this launch was never saved; one loaded from the server
        // has its stored codes put here.
        EXPECT_EQ(celulas(parcelas(), 4), (QStringList {"", "", "", ""}));
        // 15/11/2025 in three crosses the year.
        preencheLancamento("15112025", "3");
        {
            testsupport::ScriptedInteraction roteiro;
            parcela(roteiro, "NF 9", "15/11/2025", "33,33");
            parcela(roteiro, "NF 9", "15/12/2025", "33,33");
            parcela(roteiro, "NF 9", "15/01/2026", "33,34");
            enterNaParcela();
            roteiro.verifyDone();
        }
        // 28/02 changed to 10/03: the next proposal is 10/04; a value changed
        // leaves the rest to the last.
        preencheLancamento("31012025", "3");
        {
            testsupport::ScriptedInteraction roteiro;
            // 40,00 replaces 33,33 in the first installment. The second still gets its share of
            // 33,33, and the last is proposed as 100 - 40,00 - 33,33 = 26,67.
            parcela(roteiro, "NF 9", "31/01/2025", "33,33", {}, {}, "40,00");
            parcela(roteiro, "NF 9", "28/02/2025", "33,33", {}, "10/03/2025");
            parcela(roteiro, "NF 9", "10/04/2025", "26,67");
            enterNaParcela();
            roteiro.verifyDone();
        }
        EXPECT_EQ(celulas(parcelas(), 1), (QStringList {"31/01/2025", "10/03/2025", "10/04/2025"}));
        EXPECT_EQ(celulas(parcelas(), 2), (QStringList {"40,00", "33,33", "26,67"}));
    }));
}

TEST_F(ContasPagar, DataEValorErradosNosPromptsPedemDeNovo)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        preencheLancamento("31012025", "2");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectInput("Digite o número de documento", "NF 9", "NF 9");
        // expectInput() takes the prompt, the reply and the text offered. A refused reply comes
        // back as the next offer: "31/02/2025" first, then "ontem", and "12,3,4" in the value
        // prompt.
        roteiro.expectInput("Confirme a Data ou Digite Novamente", "31/02/2025", "31/01/2025");
        roteiro.expect(Icon::Warning, ATENCAO, "Data Inválida Digite Novamente!", Button::Ok);
        roteiro.expectInput("Confirme a Data ou Digite Novamente", "ontem", "31/02/2025");
        roteiro.expect(Icon::Warning, ATENCAO, "Data Inválida Digite Novamente!", Button::Ok);
        roteiro.expectInput("Confirme a Data ou Digite Novamente", "05/02/2025", "ontem");
        roteiro.expectInput("Confirme a Valor ou Digite Novamente", "12,3,4", "50,00");
        roteiro.expect(Icon::Warning, ATENCAO, "Valor Digitado Errado, Digite Novamente.", Button::Ok);
        // The accepted value is laid out as 60,00, which leaves 40,00 for the last installment.
        // Its date follows the accepted 05/02/2025, not the first proposal, and so becomes
        // 05/03/2025.
        roteiro.expectInput("Confirme a Valor ou Digite Novamente", "60", "12,3,4");
        parcela(roteiro, "NF 9", "05/03/2025", "40,00");
        enterNaParcela();
        roteiro.verifyDone();
        EXPECT_EQ(celulas(parcelas(), 1), (QStringList {"05/02/2025", "05/03/2025"}));
        EXPECT_EQ(celulas(parcelas(), 2), (QStringList {"60,00", "40,00"}));
    }));
}

TEST_F(ContasPagar, EnterNaParcelaComMensalDataInvalidaOuMaisDeCem)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        preencheLancamento("31012025", "3");
        w<QComboBox>("CmbDoc")->setEditText("Mensal");
        {
            // With "Mensal" Enter must raise no prompt at all: the count typed as 3 goes back to 1
            // and the grid keeps only its heading and blank row.
            testsupport::ScriptedInteraction roteiro;
            enterNaParcela();
            EXPECT_TRUE(roteiro.shown().isEmpty());
        }
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "1");
        EXPECT_EQ(foco(), w("TxtObs"));
        EXPECT_EQ(parcelas()->Rows(), 2);

        w<QComboBox>("CmbDoc")->setEditText("Boleto");
        // Four digits leave the date unfinished, so the generation stops before its first prompt
        // and sends the focus back to the due date.
        digita("MskVenc", "3102");
        digita("TxtParcela", "3");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Verifique a data de vencimento da 1ª parcela", Button::Ok);
            enterNaParcela();
            roteiro.verifyDone();
        }
        EXPECT_EQ(foco(), w("MskVenc"));

        digita("MskVenc", "31012025");
        // 101 is the first count beyond the limit of 100. It is refused before any prompt, and the
        // grid keeps its two rows.
        digita("TxtParcela", "101");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Quantidade de parcelas acima de 100, verifique", Button::Ok);
            enterNaParcela();
            roteiro.verifyDone();
        }
        EXPECT_EQ(parcelas()->Rows(), 2);
    }));
}

TEST_F(ContasPagar, EdicaoDeCadaColunaDaGradeDeParcelas)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        preencheLancamento("31012025", "2");
        {
            testsupport::ScriptedInteraction roteiro;
            parcela(roteiro, "NF 9", "31/01/2025", "50,00");
            parcela(roteiro, "NF 9", "28/02/2025", "50,00");
            enterNaParcela();
            roteiro.verifyDone();
        }
        auto* g = parcelas();
        {
            // No to the question leaves the cell.
            testsupport::ScriptedInteraction roteiro;
            // The edits share one pattern: a question, a prompt offering the cell's text, then a
            // check. The cell changes only after a Yes and an accepted reply, and the blocks run
            // on the same grid, each starting from what the last one left.
            roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar a data de vencimento ?", Button::No, Button::No);
            testsupport::duploClique(*g, 1, 1);
            roteiro.verifyDone();
            EXPECT_EQ(g->TextMatrix(1, 1), "31/01/2025");
        }
        {
            // A date in another form is refused; Yes to check it asks again;
            // eight digits are laid out with their slashes.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar a data de vencimento ?", Button::Yes, Button::No);
            roteiro.expectInput("Digite a data de vencimento:", "2025-03-05", "31/01/2025");
            roteiro.expect(Icon::Question, ATENCAO, "Data digitada invalida, Deseja verificar ?", Button::Yes,
                           Button::No);
            roteiro.expectInput("Digite a data de vencimento:", "05032025", "31/01/2025");
            testsupport::duploClique(*g, 1, 1);
            roteiro.verifyDone();
            EXPECT_EQ(g->TextMatrix(1, 1), "05/03/2025");
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar o valor ?", Button::Yes, Button::No);
            roteiro.expectInput("Digite o valor:", "1,2,3", "50,00");
            // No to the second chance ends the edit: the cancelling is told and the cell keeps its
            // 50,00.
            roteiro.expect(Icon::Question, ATENCAO, "Valor invalido, Deseja verificar ?", Button::No, Button::No);
            roteiro.expect(Icon::Critical, ATENCAO, "Processo cancelado", Button::Ok);
            testsupport::duploClique(*g, 2, 2);
            roteiro.verifyDone();
            EXPECT_EQ(g->TextMatrix(2, 2), "50,00");
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar o valor ?", Button::Yes, Button::No);
            // An accepted value is laid out with a thousands dot and two decimals: "1234,5"
            // becomes "1.234,50".
            roteiro.expectInput("Digite o valor:", "1234,5", "50,00");
            testsupport::duploClique(*g, 2, 2);
            roteiro.verifyDone();
            EXPECT_EQ(g->TextMatrix(2, 2), "1.234,50");
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja alterar o número do documento ?", Button::Yes, Button::No);
            // An empty number is refused here, whereas the prompts of the generation accept one.
            roteiro.expectInput("Digite o número do documento:", "", "NF 9");
            roteiro.expect(Icon::Question, ATENCAO, "Número de documento invalido, Deseja verificar ?", Button::Yes,
                           Button::No);
            roteiro.expectInput("Digite o número do documento:", "NF 9-B", "NF 9");
            testsupport::duploClique(*g, 2, 3);
            roteiro.verifyDone();
            EXPECT_EQ(g->TextMatrix(2, 3), "NF 9-B");
        }
        {
            // The other columns and the empty last row do nothing.
            testsupport::ScriptedInteraction roteiro;
            // The arguments are row, then column: the place "1/2", the bill code, and the blank
            // row below the two installments.
            testsupport::duploClique(*g, 1, 0);
            testsupport::duploClique(*g, 1, 4);
            testsupport::duploClique(*g, 3, 1);
            EXPECT_TRUE(roteiro.shown().isEmpty());
        }
    }));
}

// ---- Save -----------------------------------------------------------------------------

TEST_F(ContasPagar, VerificacoesDaGravacaoNaOrdem)
{
    struct Caso {
        const char* nome;
        // Takes the fixture as an argument, because the lambdas of the table capture nothing and
        // reach the window's controls only through it.
        std::function<void(ContasPagar&)> estraga;
        const char* mensagem;
        // Control that must hold the focus once the message is closed.
        const char* campo;
    };
    const QList<Caso> casos {
        {"vencimento", [](ContasPagar& t) { t.digita("MskVenc", "3102"); }, "Data de vencimento invalida, verifique",
         "MskVenc"},
        {"vencimento_inexistente", [](ContasPagar& t) { t.digita("MskVenc", "31022025"); },
         "Data de vencimento invalida, verifique", "MskVenc"},
        {"emissao", [](ContasPagar& t) { t.digita("MSKEMISS", ""); }, "Data de emissão invalida, verifique",
         "MSKEMISS"},
        {"documento", [](ContasPagar& t) { t.digita("TxtDoc", ""); }, "Documento invalido, verifique", "TxtDoc"},
        {"tipo", [](ContasPagar& t) { t.w<QComboBox>("CmbDoc")->setEditText(""); },
         "Tipo do documento invalido, verifique", "CmbDoc"},
        {"descricao", [](ContasPagar& t) { t.w<QComboBox>("txtDesc")->setEditText(""); },
         "Descrição invalida, verifique", "txtDesc"},
        {"credor", [](ContasPagar& t) { t.w<QComboBox>("CboCredor")->setEditText(""); }, "Credor invalido, verifique",
         "CboCredor"},
        {"empresa", [](ContasPagar& t) { t.w<QComboBox>("cmbEmpresa")->setEditText(""); },
         "Empresa invalida, verifique", "cmbEmpresa"},
        {"valor", [](ContasPagar& t) { t.digita("MskValor", "0"); }, "Valor invalido, verifique", "MskValor"},
        {"parcelas_sem_gerar", [](ContasPagar& t) { t.digita("TxtParcela", "3"); },
         "Parcelas não geradas para a quantidade digitada, tecle Enter em Parcelas, verifique", "TxtParcela"},
        {"mais_de_cem", [](ContasPagar& t) { t.digita("TxtParcela", "101"); },
         "Quantidade de parcelas acima de 100, verifique", "TxtParcela"},
        // Two faults at once: the first in the order is told.
        {"emissao_e_documento",
         [](ContasPagar& t) {
             // The fault that ranks later is made first, so the message about the emission date
             // cannot come from the order of typing. The next case does the same with the value
             // and the creditor.
             t.digita("TxtDoc", "");
             t.digita("MSKEMISS", "");
         },
         "Data de emissão invalida, verifique", "MSKEMISS"},
        {"credor_e_valor",
         [](ContasPagar& t) {
             t.digita("MskValor", "0");
             t.w<QComboBox>("CboCredor")->setEditText("");
         },
         "Credor invalido, verifique", "CboCredor"},
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // A complete launch is filled in afresh for each case, so that the faults do not add
            // up.
            preencheLancamento();
            c.estraga(*this);
            // Leaves the launch tab on purpose: the return to tab 3 must come from the failed
            // check itself.
            abas()->setCurrentIndex(1);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, c.mensagem, Button::Ok);
            form().findChild<QPushButton*>("Command3")->click();
            roteiro.verifyDone();
            EXPECT_EQ(abas()->currentIndex(), 3);
            EXPECT_EQ(foco(), w(c.campo));
        }
        // No to the question writes nothing.
        preencheLancamento();
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::No, Button::No);
        clica("btnsalvar");
        roteiro.verifyDone();
    }));
    // Neither the refused cases nor the No may have written a bill.
    EXPECT_EQ(contas(), "");
}

TEST_F(ContasPagar, SalvarTresParcelasGravaLeMensagemEVoltaAoMes)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        preencheLancamento("31012025", "3");
        {
            testsupport::ScriptedInteraction roteiro;
            // Quotes stay in the number while it is proposed again, but the save drops them: D'1
            // is stored as D1 and D"2 as D2.
            parcela(roteiro, "NF 9", "31/01/2025", "33,33", "D'1");
            parcela(roteiro, "D'1", "28/02/2025", "33,33", "D\"2");
            parcela(roteiro, "D\"2", "31/03/2025", "33,34");
            enterNaParcela();
            roteiro.verifyDone();
        }
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "Conta(s) salva(s) com sucesso", Button::Ok);
        // Enter in the observation saves as "Salvar" does.
        QTest::keyClick(w("TxtObs"), Qt::Key_Return);
        roteiro.verifyDone();
        // The month box moves from 12/26 to the month of the first installment, due on 31/01/2025.
        EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), "01/25");
        EXPECT_EQ(abas()->currentIndex(), 1);
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "");
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "1");
        EXPECT_EQ(parcelas()->Rows(), 2);
    }));
    QStringList l;
    // Dates and decimals are cast to text, so they are compared in the server's own form:
    // 2025-01-31 and 33.330.
    for (core::Registros r = cx().consulta("SELECT CON_ID, CON_PARCELA, CON_NPARCELA, CAST(CON_VENC AS CHAR), "
                                           "CAST(CON_VARPAC AS CHAR), CON_DOCUMENTO, CON_OBS, CON_LOG, CON_LOJA, "
                                           "CON_CREDOR, CON_DOCT, CON_DESC FROM CONTAS ORDER BY CON_ID");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join('|');
    }
    // The shared log "COD INTERMED - 1" marks the three rows as one launch. Firm and creditor are
    // stored as bare codes, 1 and 5 out of "1 - LOJA CENTRO" and "005 - PAPELARIA", while the
    // description keeps its whole text.
    EXPECT_EQ(l, (QStringList {"1|1|3|2025-01-31|33.330|D1|SALA 2|COD INTERMED - 1|1|5|Boleto|  7 - ALUGUEL",
                               "2|2|3|2025-02-28|33.330|D2|SALA 2|COD INTERMED - 1|1|5|Boleto|  7 - ALUGUEL",
                               "3|3|3|2025-03-31|33.340|D2|SALA 2|COD INTERMED - 1|1|5|Boleto|  7 - ALUGUEL"}));
}

TEST_F(ContasPagar, GatilhoQueRecusaNoMeioNadaDeixaESoAvisaOErro)
{
    cx().executa("INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_LOG, CON_STATUS, CON_PARCELA, CON_NPARCELA, CON_VENC, "
                 "CON_EMISS, CON_DOCUMENTO, CON_DOCT, CON_DESC, CON_CREDOR, CON_VALOR, CON_VARPAC) "
                 "VALUES (7, '1', 'COD INTERMED - 2', 'N', 1, 1, '2025-01-31', '2025-01-02', 'NF 9', 'Boleto', "
                 "'  7 - ALUGUEL', 5, 100, 100)");
    cx().executa("INSERT INTO CONTAS_INTERMED (COD_GRUPO, COD_CONTA) VALUES ('2', '7')");
    // Created only after the link above, because it would refuse that insert as well. The save
    // then fails when it comes to write a link.
    cx().executa("CREATE TRIGGER falha_pagar BEFORE INSERT ON CONTAS_INTERMED FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
    const QString antes = contas();
    concede();
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        digita("txtCod", "7");
        QTest::keyClick(w("txtCod"), Qt::Key_Return);
        // Typed in small letters and read back as "OUTRA": the box raises its text to capitals,
        // and the failed save must leave that text in place.
        digita("TxtObs", "outra");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, ATENCAO, "O banco de dados recusou a operação, que não foi concluída (erro 1644).",
                       Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        // The launch stays on the tab.
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "7");
        EXPECT_EQ(w<QLineEdit>("TxtObs")->text(), "OUTRA");
    }));
    EXPECT_EQ(contas(), antes);
    // The trigger fires only if the save got as far as inserting a link. A count of 1 shows that
    // the old link was neither lost nor doubled.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS_INTERMED WHERE COD_GRUPO = '2'").texto(0), "1");
}

TEST_F(ContasPagar, ParcelaPagaEmOutroTerminalDesdeQueFoiDadaAGradeRecusaAEdicao)
{
    for (int i = 1; i <= 2; ++i) {
        // Bills 21 and 22 are installments 1 and 2 of one launch: same log, same group 2, 50 each
        // out of 100.
        cx().executa("INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_LOG, CON_STATUS, CON_PARCELA, CON_NPARCELA, CON_VENC, "
                     "CON_EMISS, CON_DOCUMENTO, CON_DOCT, CON_DESC, CON_CREDOR, CON_VALOR, CON_VARPAC) "
                     "VALUES (?, '1', 'COD INTERMED - 2', 'N', ?, 2, ?, '2025-01-02', 'NF 9', 'Boleto', "
                     "'  7 - ALUGUEL', 5, 100, 50)",
                     {20 + i, i, i == 1 ? "2025-01-31" : "2025-02-28"});
        cx().executa("INSERT INTO CONTAS_INTERMED (COD_GRUPO, COD_CONTA) VALUES ('2', ?)", {QString::number(20 + i)});
    }
    concede();
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        // Loaded through its second installment, the launch shows the code of the first, 21.
        digita("txtCod", "22");
        QTest::keyClick(w("txtCod"), Qt::Key_Return);
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "21");
        // The installments generated again: the stored codes given to the rows.
        {
            testsupport::ScriptedInteraction roteiro;
            parcela(roteiro, "NF 9", "31/01/2025", "50,00");
            parcela(roteiro, "NF 9", "28/02/2025", "50,00");
            enterNaParcela();
            roteiro.verifyDone();
        }
        EXPECT_EQ(celulas(parcelas(), 4), (QStringList {"21", "22"}));
        // The payment falls after the grid took the stored codes, so the save starts from a stale
        // picture of bill 22. The function is empty because nothing has to run beside the update.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "UPDATE CONTAS SET CON_STATUS = 'S', CON_PAG = '2026-12-14' WHERE CON_ID = 22", {}, [] {});
        // Taken after the payment; otherwise the comparison would put the other terminal's change
        // down to the save.
        const QString antes = contas();
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, ATENCAO, core::MensagemRegistroAlterado(), Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(contas(), antes);
    }));
    EXPECT_EQ(cx().consulta("SELECT CON_STATUS FROM CONTAS WHERE CON_ID = 22").texto(0), "S");
}

TEST_F(ContasPagar, ObservacaoDeMilEUmCaracteresRecusadaComAMensagemDaColuna)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        preencheLancamento();
        // One character beyond the limit of 1000. This length is refused only after the question
        // is answered Yes, unlike the field checks, which speak up before it.
        w<QLineEdit>("TxtObs")->setText(QString(1001, u'A'));
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, ATENCAO, "Observação aceita no máximo 1000 caracteres, verifique.", Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(contas(), "");
}

} // namespace
