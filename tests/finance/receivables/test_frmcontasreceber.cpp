// The receivables window as the operator opens it from the main window's menu
// "Contas à Receber": through the rights gate, its lists, the month in view,
// the searches, the keys, the field rules and leaving.
#include "janelareceber.h"

namespace {

// ---- The gate and the issue dates ---------------------------------------------------

TEST_F(ContasReceber, SemDireitoOPortaoRecusaENadaDaCargaRoda)
{
    // The zero entry date is the marker of this test. The window's load would replace it with
    // 2020-02-10 from COR_DATLANC, as the next test shows, so finding it untouched at the end
    // proves that the load did not run.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_DATLANC, COR_DTENTRADA) "
                 "VALUES (1, '1', '2020-02-10', '0000-00-00')");
    // The path goes through the main window and its menu action because the rights check stands in
    // front of the receivables window. Opening that window directly would not exercise the
    // refusal.
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    testsupport::ScriptedInteraction roteiro;
    // The answer has to be scripted before the trigger, since the message appears while trigger()
    // is still running.
    roteiro.expect(Icon::Critical, ATENCAO, "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    principal->findChild<QAction*>("mnucontrec")->trigger();
    roteiro.verifyDone();
    // The date is read as text because a zero date has no valid QDate form.
    EXPECT_EQ(cx().consulta("SELECT CAST(COR_DTENTRADA AS CHAR) FROM CONTAS_RECEBER WHERE COR_ID = 1").texto(0),
              "0000-00-00");
}

TEST_F(ContasReceber, ComDireitoACargaDaDataDeLancamentoAsEmissoesVazias)
{
    // The three rows cover the possible starting states: NULL, the zero date and a date already
    // filled in. The first two must take their own COR_DATLANC, 2020-02-10 and 2020-02-11, while
    // the third keeps 2020-01-05 although its launch date is 2020-02-12.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_DATLANC, COR_DTENTRADA) VALUES "
                 "(1, '1', '2020-02-10', NULL), (2, '1', '2020-02-11', '0000-00-00'), "
                 "(3, '1', '2020-02-12', '2020-01-05')");
    concede();
    // The body is empty on purpose: opening the window is what fills the dates, with no action by
    // the operator.
    EXPECT_TRUE(naTela([] {}));
    QStringList datas;
    for (core::Registros r = cx().consulta("SELECT CAST(COR_DTENTRADA AS CHAR) FROM CONTAS_RECEBER ORDER BY COR_ID");
         !r.eof(); r.proximo())
        datas << r.texto(0);
    EXPECT_EQ(datas, (QStringList {"2020-02-10", "2020-02-11", "2020-01-05"}));
}

// ---- The load ---------------------------------------------------------------------

TEST_F(ContasReceber, AjusteDasDuplicatasMostraOsDoisBotoes)
{
    struct Caso {
        const char* valor;
        bool mostra;
    };
    concede();
    for (const Caso& c : {Caso {"S", true}, Caso {"N", false}, Caso {"", false}}) {
        SCOPED_TRACE(c.valor);
        // The setting is written before the window opens, because the buttons take their state
        // from the load. Changing it inside the body would be too late for these checks.
        configura(c.valor);
        EXPECT_TRUE(naTela([&] {
            // isHidden() reports whether the button itself was hidden. isVisible() would also be
            // false for a button that merely sits on a tab not in front, so it could not tell the
            // two cases apart.
            EXPECT_EQ(!w("Command4")->isHidden(), c.mostra);
            EXPECT_EQ(!w("CMDVERIFICANFE")->isHidden(), c.mostra);
            EXPECT_EQ(w("CMDVERIFICANFE")->isEnabled(), c.mostra);
        }));
    }
}

// Each pass withholds one right and then looks at the whole list of protected controls, not just
// the one denied. That catches a right wired to the wrong button as well as a right that is not
// checked.
TEST_F(ContasReceber, CadaControleProtegidoFicaDesligadoSemSeuDireito)
{
    for (const auto& [negado, caption] : PROTEGIDOS) {
        SCOPED_TRACE(negado);
        concede(negado);
        EXPECT_TRUE(naTela([&] {
            for (const auto& [controle, legenda] : PROTEGIDOS) {
                // findChild compares names with case, while the names in PROTEGIDOS may differ
                // from the object name in case. The exact search goes first and the loop below
                // then compares in upper case; should several buttons match there, the last one is
                // taken.
                auto* b = form().findChild<QPushButton*>(QString::fromLatin1(controle), Qt::FindChildrenRecursively);
                if (!b)
                    for (QPushButton* p : form().findChildren<QPushButton*>())
                        if (p->objectName().toUpper() == controle)
                            b = p;
                // ASSERT_NE returns from the lambda alone. A control that is not found ends the
                // checks of this pass, and the outer loop still goes on to the next right.
                ASSERT_NE(b, nullptr) << controle;
                // Wrapping one side in QByteArray makes this a comparison of text. Two bare const
                // char pointers would be compared by address.
                const bool e = QByteArray(controle) == negado;
                EXPECT_EQ(b->isEnabled(), !e) << controle;
                // A denied control is marked in its caption as well as disabled: "Atualizar"
                // becomes "#Atualizar#".
                EXPECT_EQ(b->text(), e ? QString("#%1#").arg(legenda) : QString(legenda)) << controle;
            }
        }));
    }
}

TEST_F(ContasReceber, ListasDaCargaItemPorItem)
{
    // Codes and names run in opposite directions, so a list sorted by code cannot pass for one
    // sorted by name.
    firma(1, "ZETA COMERCIO");
    firma(2, "ALFA SERVICOS");
    conta(1, "CAIXA", "1", "1", "1");
    conta(3, "BANCO NORTE", "CHEQUE", "0001", "123-4");
    conta(12, "CARTAO", "Cartão de Credito", "0", "0");
    cliente(7, "BETO");
    cliente(12345, "ANA");
    // This customer has status C and is still expected in the customer box, so that list does not
    // filter by status.
    cliente(3, "CARLA", "C");
    // Of the three kinds, "CONT. PAGAR" is the one left out of the description lists. "OUTRO"
    // stays in, so the rule excludes payables and does not select receivables.
    descricao(1, "MENSALIDADE", "CONT. RECEBER");
    descricao(2, "ALUGUEL", "CONT. PAGAR");
    descricao(3, "CONSULTORIA", "OUTRO");
    concede();
    EXPECT_TRUE(naTela([&] {
        auto* empresas = w<QComboBox>("CMBEMPRESAS3");
        // Firms come in name order, followed by a blank entry that stands for no firm chosen. The
        // entry in view is the last named one, just above the blank.
        EXPECT_EQ(itens(empresas), (QStringList {"2 - ALFA SERVICOS", "1 - ZETA COMERCIO", ""}));
        EXPECT_EQ(empresas->currentText(), "1 - ZETA COMERCIO");
        auto* tipo = w<QComboBox>("cmbTipo");
        // Accounts run from the highest code to the lowest, with the code right-aligned to five
        // characters: 12 gets three leading blanks, 3 gets four. The lookups by text elsewhere in
        // these tests depend on that padding.
        EXPECT_EQ(itens(tipo), (QStringList {"   12 - CARTAO - Cartão de Credito - Agência:0 /  Conta:0",
                                             "    3 - BANCO NORTE - CHEQUE - Agência:0001 /  Conta:123-4",
                                             "    1 - CAIXA - 1 - Agência:1 /  Conta:1"}));
        // "Selecione" is text in the edit box and not an item of the list, so the list can be
        // compared without it.
        EXPECT_EQ(tipo->currentText(), "Selecione");
        auto* doc = w<QComboBox>("CmbDoc");
        // The account of type CHEQUE gets an entry of its own here, placed before "Outros". The
        // cash and card accounts add nothing.
        EXPECT_EQ(itens(doc), (QStringList {"Boleto", "Cartão", "Cheque", "Deposito",
                                            "Cheque -    3 - BANCO NORTE AGENCIA 0001 CONTA 123-4", "Outros"}));
        EXPECT_EQ(doc->currentText(), "Outros");
        // Customers are sorted by name and the code is padded to five characters, so 12345 fills
        // the width and 7 gets four blanks.
        EXPECT_EQ(itens(w<QComboBox>("CboCredor")), (QStringList {"12345 - ANA", "    7 - BETO", "    3 - CARLA"}));
        const QStringList descricoes {"3 - CONSULTORIA", "1 - MENSALIDADE"};
        EXPECT_EQ(itens(w<QComboBox>("txtDesc")), descricoes);
        EXPECT_EQ(itens(w<QComboBox>("CMBDESCPESQ")), descricoes);
        EXPECT_EQ(abas()->currentIndex(), 1);
        EXPECT_EQ(abas()->tabText(1), "Receber");
    }));
}

// With empty tables the account box stays blank instead of showing "Selecione", and the document
// box keeps its five fixed entries. The firm box still holds its blank entry, so its count is one
// and not zero.
TEST_F(ContasReceber, SemContasNaoHaSelecioneNemItens)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(w<QComboBox>("cmbTipo")->count(), 0);
        EXPECT_EQ(w<QComboBox>("cmbTipo")->currentText(), "");
        EXPECT_EQ(itens(w<QComboBox>("CmbDoc")), (QStringList {"Boleto", "Cartão", "Cheque", "Deposito", "Outros"}));
        EXPECT_EQ(itens(w<QComboBox>("CMBEMPRESAS3")), (QStringList {""}));
    }));
}

TEST_F(ContasReceber, GradesComSeusTitulosELarguras)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        // Row 0 of a grid holds the captions, so reading it across the columns gives the titles in
        // display order.
        const auto titulos = [](const core::Grade* g) {
            QStringList l;
            for (int c = 0; c < g->Cols(); ++c)
                l << g->TextMatrix(0, c);
            return l;
        };
        auto* pagar = w<core::Grade>("GrdPagar");
        // The last column has no title on purpose. It carries the record's code, and the month
        // tests find it by asking for the column with the empty caption.
        EXPECT_EQ(titulos(pagar), (QStringList {"Cód.", "Parc.", "Clientes", "Cidade", "Emissão", "Vencimento",
                                                "Valor", "Val.Boleto", "Nº Doc", "Nº NF/RPS", "Tipo", "Descrição",
                                                "Observações", ""}));
        // An empty grid has two rows, the captions and one spare blank row at the bottom. Code
        // that walks the data must therefore stop at Rows() - 2.
        EXPECT_EQ(pagar->Rows(), 2);
        // Width 0 hides the "Valor" column without removing it, so the columns after it keep their
        // indexes and its cells can still be read by title.
        EXPECT_EQ(pagar->ColWidth(6), 0);
        // The width is compared with a tolerance of 15 because the value read back need not be
        // exactly the one that was set.
        EXPECT_NEAR(pagar->ColWidth(2), 4000, 15);
        EXPECT_EQ(pagar->ColAlignment(7), 6);
        auto* pagas = w<core::Grade>("GrdPagas");
        EXPECT_EQ(titulos(pagas), (QStringList {"Cód.", "Parcela", "Clientes", "Vencimento", "Pago em", "Valor Pago",
                                                "Val.Boleto", "Qtd.Colet.", "Desconto", "Acréscimo", "Nº Doc",
                                                "Descrição", "N° NF/RPS", ""}));
        EXPECT_EQ(pagas->ColAlignment(5), 8);
        EXPECT_NEAR(pagas->ColWidth(11), 9500, 15);
        EXPECT_EQ(titulos(w<core::Grade>("grddiareceb")), (QStringList {"Qtd. Titulo", "Data", "Valor Total"}));
        EXPECT_EQ(titulos(w<core::Grade>("griditens")),
                  (QStringList {"ITEM", "DESCRIÇÃO", "UNIT", "QTD", "TOTAL", "X"}));
        EXPECT_EQ(titulos(w<core::Grade>("GrdParc")), (QStringList {"Parc.", "Vencimento", "Valor", "", ""}));
    }));
}

// Customers are told apart by the cell text without its padding. The four rows hold "    7 - ANA"
// twice, plus "   12 - BETO" and "12 - BETO", which count as one, giving two customers and four
// records.
TEST_F(ContasReceber, ContaClientesDistintosERegistrosDaListaAberta)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        auto* g = w<core::Grade>("GrdPagar");
        // Inserting at Rows() - 1 puts the new row just above the spare blank one, which stays
        // last. In an empty grid of two rows the first insertion lands at row 1.
        for (const char* c : {"    7 - ANA", "   12 - BETO", "    7 - ANA", "12 - BETO"})
            g->adicionaCelulas({"1", "1/1", QString::fromUtf8(c)}, g->Rows() - 1);
        // The rows were put in by hand, without a load, so the counting has to be called
        // explicitly.
        form().ContaClientesRegistros();
        EXPECT_EQ(w<QLabel>("lblTotCli")->text(), "Clientes: 2");
        EXPECT_EQ(w<QLabel>("lblTotReg")->text(), "Registros: 4");
    }));
}

// ---- The activation and the month -------------------------------------------------

TEST_F(ContasReceber, AtivacaoMostraMesDataHoraETituloComAPrimeiraFirma)
{
    // The firms are inserted in reverse order of code, so the order of insertion cannot be what
    // decides which firm comes up.
    firma(2, "ALFA SERVICOS");
    firma(1, "ZETA COMERCIO");
    concede();
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(mes()->text(), "03/20");
        EXPECT_EQ(w<QLabel>("LBLDATA")->text(), "15/03/2020");
        EXPECT_EQ(w<QLabel>("lblhora")->text(), "10:20:30");
        EXPECT_EQ(form().windowTitle(), "Contas a Receber - ZETA COMERCIO");
        // The filter of the last load shows that activation already loaded the open list, for the
        // month in the box and for the firm's code alone, "1", without the name shown in the list.
        EXPECT_EQ(form().ultimoFiltroAbertas().mes, "03/20");
        EXPECT_EQ(form().ultimoFiltroAbertas().empresa, "1");
        EXPECT_EQ(w<QLineEdit>("MskTdev")->text(), "0,00");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->text(), "0,00");
    }));
}

// Coming back from another window refreshes the month box, the date and the time, but does not
// load again. Right after it the box can read 03/20 while the list still holds 02/20.
TEST_F(ContasReceber, DepoisDeOutraJanelaOMesVoltaAoAtualSemRecarregar)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        clica("CMDANTERIOR");
        EXPECT_EQ(mes()->text(), "02/20");
        EXPECT_EQ(form().ultimoFiltroAbertas().mes, "02/20");
        // The count is taken after the arrow has done its own load, so a difference later could
        // come only from returning to the window.
        const int cargas = form().vezesCarregadasAbertas();
        // The clock moves to the next day while the window is open. Without that, the labels would
        // read the same whether they were refreshed or not.
        platform::fixaAgora(QDateTime(QDate(2020, 3, 16), QTime(8, 0, 5)));
        testsupport::ScriptedInteraction roteiro;
        // The customer window is opened and closed by the script. Its closing is what makes the
        // receivables window active again.
        roteiro.expectModal("FrmCadCli");
        clica("cmdcadcli");
        roteiro.verifyDone();
        EXPECT_EQ(mes()->text(), "03/20");
        EXPECT_EQ(w<QLabel>("LBLDATA")->text(), "16/03/2020");
        EXPECT_EQ(w<QLabel>("lblhora")->text(), "08:00:05");
        EXPECT_EQ(form().vezesCarregadasAbertas(), cargas);
        EXPECT_EQ(form().ultimoFiltroAbertas().mes, "02/20");
    }));
}

// The arrows carry over the year and wrap within two digits: 12/19 goes forward to 01/20, 12/99 to
// 01/00, and 01/00 goes back to 12/99. Text that is not a full month gives the current month,
// 03/20, whichever arrow is pressed, and not a month before or after it.
TEST_F(ContasReceber, SetasDoMes)
{
    struct Caso {
        const char* digitado;
        const char* botao;
        const char* mes;
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : {Caso {"1219", "CMDPROXIMO", "01/20"}, Caso {"0120", "CMDANTERIOR", "12/19"},
                              Caso {"0620", "CMDPROXIMO", "07/20"}, Caso {"0620", "CMDANTERIOR", "05/20"},
                              Caso {"1299", "CMDPROXIMO", "01/00"}, Caso {"0100", "CMDANTERIOR", "12/99"},
                              Caso {"ab/cd", "CMDPROXIMO", "03/20"}, Caso {"1", "CMDANTERIOR", "03/20"}}) {
            SCOPED_TRACE(std::string(c.digitado) + " " + c.botao);
            digitaMes(c.digitado);
            clica(c.botao);
            EXPECT_EQ(mes()->text(), c.mes);
            // The month used by the load must follow the box, otherwise the operator would read
            // one month above the rows of another.
            EXPECT_EQ(form().ultimoFiltroAbertas().mes, c.mes);
        }
    }));
}

// Enter loads a valid month and refuses the rest with a message. The input of 300 characters shows
// that the mask keeps the first four digits and drops the surplus: a run of ones gives 11/11, and
// 12 followed by nines gives 12/99.
TEST_F(ContasReceber, EnterNoMesCarregaOuRecusaComDataIncorreta)
{
    struct Caso {
        QString digitado;
        bool aceito;
        const char* carregado;
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : {Caso {"1119", true, "11/19"}, Caso {"1320", false, ""}, Caso {"0020", false, ""},
                              Caso {"ab/20", false, ""}, Caso {"1/", false, ""}, Caso {QString(300, '1'), true, "11/11"},
                              Caso {"12" + QString(298, '9'), true, "12/99"}}) {
            // The trace is cut to 12 characters so that the very long inputs do not flood a
            // failure report.
            SCOPED_TRACE(c.digitado.left(12).toStdString());
            digitaMes(c.digitado);
            // The count is read anew in each case, because accepted cases add one load each within
            // the same window.
            const int cargas = form().vezesCarregadasAbertas();
            testsupport::ScriptedInteraction roteiro;
            if (!c.aceito)
                roteiro.expect(Icon::Critical, ATENCAO, "Data incorreta", Button::Ok);
            QTest::keyClick(mes(), Qt::Key_Return);
            roteiro.verifyDone();
            if (c.aceito) {
                EXPECT_EQ(form().vezesCarregadasAbertas(), cargas + 1);
                EXPECT_EQ(form().ultimoFiltroAbertas().mes, c.carregado);
                // After the load the button must again carry its normal caption and accept clicks,
                // or the operator could not refresh a second time.
                EXPECT_EQ(w<QPushButton>("Command1")->text(), "Atualizar");
                EXPECT_TRUE(w<QPushButton>("Command1")->isEnabled());
            } else {
                esperaMensagens(roteiro, {{ATENCAO, "Data incorreta", Icon::Critical, {Button::Ok}, Button::Ok}});
                EXPECT_EQ(form().vezesCarregadasAbertas(), cargas);
                // A refusal puts the current month in the box, not the month loaded before. The
                // case ahead of the first refusal loaded 11/19, and the box still reads 03/20.
                EXPECT_EQ(mes()->text(), "03/20");
                EXPECT_EQ(mes()->Mask(), "##/##");
            }
        }
    }));
}

// The end of a load gives the refresh button back, and this must not undo a missing right. The
// operator lacks COMMAND1, so after loading 04/20 the button is still disabled and its caption
// still stands between # signs.
TEST_F(ContasReceber, AtualizarSemDireitoContinuaDesligadoDepoisDaCarga)
{
    concede("COMMAND1");
    EXPECT_TRUE(naTela([&] {
        digitaMes("0420");
        QTest::keyClick(mes(), Qt::Key_Return);
        EXPECT_EQ(form().ultimoFiltroAbertas().mes, "04/20");
        EXPECT_FALSE(w<QPushButton>("Command1")->isEnabled());
        EXPECT_EQ(w<QPushButton>("Command1")->text(), "#Atualizar#");
    }));
}

TEST_F(ContasReceber, FirmaVaziaListaTodasEAtrasadasECartaoValemUmaCarga)
{
    firma(1, "ZETA COMERCIO");
    concede();
    EXPECT_TRUE(naTela([&] {
        auto* empresas = w<QComboBox>("CMBEMPRESAS3");
        // With one firm registered, index 0 is that firm and index 1 is the blank entry.
        empresas->setCurrentIndex(1);
        // Qt emits activated only for a choice made by the user. setCurrentIndex alone does not
        // emit it, so the signal is sent by hand to stand for the operator's click.
        emit empresas->activated(1);
        EXPECT_EQ(form().ultimoFiltroAbertas().empresa, "");
        clica("btnatrasada");
        EXPECT_TRUE(form().ultimoFiltroAbertas().atrasadas);
        // The overdue filter lasts for a single load. Moving to another month brings back the
        // ordinary list, and the card filter below behaves in the same way.
        clica("CMDPROXIMO");
        EXPECT_FALSE(form().ultimoFiltroAbertas().atrasadas);
        // The card search itself moves to tab 0, so the test first leaves that tab to make the
        // move visible.
        abas()->setCurrentIndex(1);
        clica("btnvendcartao");
        EXPECT_TRUE(form().ultimoFiltroAbertas().cartao);
        EXPECT_EQ(abas()->currentIndex(), 0);
        clica("CMDPROXIMO");
        EXPECT_FALSE(form().ultimoFiltroAbertas().cartao);
    }));
}

// ---- The document or note search --------------------------------------------------

TEST_F(ContasReceber, PesquisaPorDocumentoOuNota)
{
    const QString pergunta = "Clique SIM para pesquisar pelo N° do Documento e NÃO para pesquisar pelo N° da Nota "
                             "Fiscal";
    const platform::Message mensagem {"Pergunta do sistema", pergunta, Icon::Warning,
                                      {Button::Yes, Button::No, Button::Cancel}, Button::Yes};
    struct Caso {
        const char* nome;
        Button resposta;
        // An empty optional means that the operator cancelled the input box, while an optional
        // holding an empty string means that the box was confirmed blank. For the document search
        // both lead to mode 0.
        std::optional<QString> digitado;
        // Mode 1 searches by document, mode 2 by invoice number, and mode 0 has no search in
        // force.
        int modo;
        QString filtrado;
        QString notaDepois;
    };
    // The long text must arrive whole in the filter and in the stored note, so nothing on the way
    // may shorten it.
    const QString longo = QString(300, 'x');
    // Quotes are removed from the typed text and other characters stay: 12'3"4\5 becomes 1234\5,
    // with its backslash, and "55' becomes 55. The invoice number is also remembered by the
    // window, whereas a document number leaves the note text empty.
    const QList<Caso> casos {
        {"documento", Button::Yes, QString("12'3\"4\\5"), 1, "1234\\5", ""},
        {"documento_vazio", Button::Yes, QString(""), 0, "", ""},
        {"documento_cancelado", Button::Yes, std::nullopt, 0, "", ""},
        {"nota", Button::No, QString("\"55'"), 2, "55", "55"},
        {"nota_longa", Button::No, longo, 2, longo, longo},
        {"cancela_sem_nota", Button::Cancel, std::nullopt, 0, "", ""},
    };
    concede();
    // The row already has its entry date, so opening the window has nothing to fill in. Otherwise
    // the load itself would change the table and spoil the before and after comparison.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_DATLANC, COR_DTENTRADA, COR_DOCUMENTO) "
                 "VALUES (1, '1', '2020-02-10', '2020-02-10', '1234')");
    const QString antes = receber();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case opens the window afresh, because the search mode outlives a load and would
        // leak into the next case.
        EXPECT_TRUE(naTela([&] {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, c.resposta, Button::Yes);
            // The second box appears after Yes or No, with a different prompt for each. After
            // Cancel no input is scripted, so none may appear.
            if (c.resposta == Button::Yes)
                roteiro.expectInput("Digite o número do documento", c.digitado);
            else if (c.resposta == Button::No)
                roteiro.expectInput("Digite o número da nota fiscal", c.digitado);
            const int cargas = form().vezesCarregadasAbertas();
            clica("BTNPESQUISAR");
            roteiro.verifyDone();
            esperaMensagens(roteiro, {mensagem});
            // One load follows whichever way the question ends, including a cancelled one.
            EXPECT_EQ(form().vezesCarregadasAbertas(), cargas + 1);
            EXPECT_EQ(form().ultimoFiltroAbertas().modoPesquisa, c.modo);
            EXPECT_EQ(form().ultimoFiltroAbertas().textoPesquisa, c.filtrado);
            // The window's own mode is checked apart from the mode of the last load: the first
            // decides the loads to come, the second records the one just made.
            EXPECT_EQ(form().modoPesquisa(), c.modo);
            EXPECT_EQ(form().textoNota(), c.notaDepois);
            // The document text served one load; the mode stays for the next.
            clica("CMDPROXIMO");
            EXPECT_EQ(form().ultimoFiltroAbertas().modoPesquisa, c.modo);
            // On the next load mode 2 still carries its number, while mode 1 goes on with an empty
            // text. An invoice search therefore survives a change of month and a document search
            // does not.
            EXPECT_EQ(form().ultimoFiltroAbertas().textoPesquisa, c.modo == 2 ? c.notaDepois : QString());
        }));
    }
    EXPECT_EQ(receber(), antes);
}

// Cancelling the question while an invoice number is stored is not the same as clearing it. The
// open list is loaded once more, still in mode 2 with 77.
TEST_F(ContasReceber, CancelarComNotaGuardadaMantemOModoENaoRecarregaAsRecebidas)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        const QString pergunta = "Clique SIM para pesquisar pelo N° do Documento e NÃO para pesquisar pelo N° da "
                                 "Nota Fiscal";
        testsupport::ScriptedInteraction roteiro;
        // Both clicks are scripted together: the first uses up the question and the input, the
        // second the question answered with Cancel. The order of these expectations is the order
        // in which the boxes appear.
        roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, Button::No, Button::Yes);
        roteiro.expectInput("Digite o número da nota fiscal", QString("77"));
        roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, Button::Cancel, Button::Yes);
        clica("BTNPESQUISAR");
        // The count is taken between the two clicks, so that the single extra load belongs to the
        // cancelled search.
        const int cargas = form().vezesCarregadasAbertas();
        clica("BTNPESQUISAR");
        roteiro.verifyDone();
        EXPECT_EQ(form().vezesCarregadasAbertas(), cargas + 1);
        EXPECT_EQ(form().ultimoFiltroAbertas().modoPesquisa, 2);
        EXPECT_EQ(form().ultimoFiltroAbertas().textoPesquisa, "77");
    }));
}

// ---- Keys -------------------------------------------------------------------------

TEST_F(ContasReceber, TeclasDeAbasEDaNotaFiscal)
{
    struct Caso {
        int tecla;
        int aba;
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        // The window opens on tab 1, so the first F1 already causes a change. The repeated F1 at
        // the end checks the way back from tab 4.
        for (const Caso& c : {Caso {Qt::Key_F1, 0}, Caso {Qt::Key_F2, 1}, Caso {Qt::Key_F5, 4}, Caso {Qt::Key_F1, 0}}) {
            SCOPED_TRACE(c.tecla);
            tecla(c.tecla, Qt::NoModifier, "MskMes");
            EXPECT_EQ(abas()->currentIndex(), c.aba);
        }
        auto* fiscal = w<QCheckBox>("chkFiscal");
        EXPECT_FALSE(fiscal->isChecked());
        tecla(Qt::Key_F6, Qt::NoModifier, "MskMes");
        EXPECT_TRUE(fiscal->isChecked());
        // F6 works as a switch, so a second press must clear the box again.
        tecla(Qt::Key_F6, Qt::NoModifier, "MskMes");
        EXPECT_FALSE(fiscal->isChecked());
    }));
}

TEST_F(ContasReceber, TeclasDePesquisaPreenchemOsCampos)
{
    cliente(7, "PADARIA ESTRELA");
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES ('P1', 'CAFE MOIDO', 'A')");
    // The cost centre is linked to customer 7 through CCUSTO_CLI. Choosing the centre later in
    // this test must bring in that customer too.
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_STATUS, CCUSTO_CLI) "
                 "VALUES ('4', 'OBRAS', 'S', '7')");
    concede();
    const auto escolhe = [](const char* titulo, const char* chave) {
        return [titulo, chave](QDialog* d) {
            EXPECT_TRUE(d->windowTitle().contains(titulo, Qt::CaseInsensitive)) << d->windowTitle().toStdString();
            // The choice travels through this shared variable and not through the dialog, so it
            // has to be set before Accepted is returned.
            core::RESULTADO_PESQUISA_AVANCADA() = chave;
            return int(QDialog::Accepted);
        };
    };
    EXPECT_TRUE(naTela([&] {
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmPesquisaAvancada", escolhe("CLIENTE", "7"));
            tecla(Qt::Key_F3);
            roteiro.verifyDone();
            EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "7 - PADARIA ESTRELA");
        }
        {
            abas()->setCurrentIndex(2);
            // Quantity and total start filled so that their clearing can be seen. Picking another
            // product must not keep the figures of the previous item.
            w<QLineEdit>("txtqtditem")->setText("3");
            w<QLineEdit>("txttotalitem")->setText("9,00");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmPesquisaAvancada", escolhe("PRODUTO", "P1"));
            tecla(Qt::Key_F8, Qt::NoModifier, "txtdescitem");
            roteiro.verifyDone();
            EXPECT_EQ(w<QLineEdit>("txtdescitem")->text(), "P1 - CAFE MOIDO");
            EXPECT_EQ(w<QLineEdit>("txtqtditem")->text(), "");
            EXPECT_EQ(w<QLineEdit>("txttotalitem")->text(), "");
            // The focus goes to the quantity, the next thing to type after the product.
            EXPECT_EQ(foco(), w("txtqtditem"));
        }
        {
            // Alt+F1 outside the launch tab does nothing.
            abas()->setCurrentIndex(1);
            tecla(Qt::Key_F1, Qt::AltModifier);
            // Plain F1 would have gone to tab 0, so staying on tab 1 shows that the Alt
            // combination is told apart from the bare key.
            EXPECT_EQ(abas()->currentIndex(), 1);
            abas()->setCurrentIndex(3);
            // F3 left customer 7 in this box earlier in the test. It is emptied so that the name
            // found below can have come only from the cost centre.
            w<QComboBox>("CboCredor")->setEditText("");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmPesquisaAvancada", escolhe("CENTRO DE CUSTO", "4"));
            tecla(Qt::Key_F1, Qt::AltModifier, "txtCod");
            roteiro.verifyDone();
            EXPECT_EQ(w<QLineEdit>("TXTCODCCUSTO")->text(), "4");
            EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "OBRAS");
            // The customer brought in by the cost centre has the padded code of the list, while
            // the F3 search above writes the code without padding.
            EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "    7 - PADARIA ESTRELA");
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmRel_ContasRec");
            tecla(Qt::Key_F7);
            roteiro.verifyDone();
        }
    }));
}

// The search boxes start hidden and the keys exchange them. F11 shows the name search alone, and
// F12 shows the description and the two dates while hiding what F11 had shown. A second F12 closes
// its own group, and F9 uses the same text box for the city.
TEST_F(ContasReceber, TeclasDasCaixasDePesquisa)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        for (const char* c : {"lbl13", "TxtPesq", "lbl12", "CMBDESCPESQ", "Mskinicio", "MskFim"})
            EXPECT_TRUE(w(c)->isHidden()) << c;
        tecla(Qt::Key_F11);
        EXPECT_FALSE(w("lbl13")->isHidden());
        EXPECT_EQ(w<QLabel>("lbl13")->text(), "Pesquisa por nome fantasia -  F10 = Pesquisa Gerador ");
        EXPECT_FALSE(w("TxtPesq")->isHidden());
        for (const char* c : {"lbl12", "Mskinicio", "MskFim"})
            EXPECT_TRUE(w(c)->isHidden()) << c;
        tecla(Qt::Key_F12);
        EXPECT_EQ(w<QLabel>("lbl12")->text(), "Pesquisa por descrição");
        for (const char* c : {"lbl12", "CMBDESCPESQ", "Mskinicio", "MskFim"})
            EXPECT_FALSE(w(c)->isHidden()) << c;
        EXPECT_TRUE(w("lbl13")->isHidden());
        EXPECT_TRUE(w("TxtPesq")->isHidden());
        tecla(Qt::Key_F12);
        EXPECT_TRUE(w("CMBDESCPESQ")->isHidden());
        // F9: the city search; Enter loads the open list for the city and hides the box.
        tecla(Qt::Key_F9);
        EXPECT_FALSE(w("TxtPesq")->isHidden());
        EXPECT_EQ(foco(), w("TxtPesq"));
        // The city is typed in lower case and reaches the filter as CAMPINAS, because the box
        // turns the text into capitals.
        QTest::keyClicks(w("TxtPesq"), "campinas");
        const int cargas = form().vezesCarregadasAbertas();
        QTest::keyClick(w("TxtPesq"), Qt::Key_Return);
        EXPECT_EQ(form().vezesCarregadasAbertas(), cargas + 1);
        EXPECT_EQ(form().ultimoFiltroAbertas().cidade, "CAMPINAS");
        EXPECT_TRUE(w("TxtPesq")->isHidden());
        EXPECT_EQ(w<QLineEdit>("TxtPesq")->text(), "");
        // The city serves a single load, so the next month is listed without it.
        clica("CMDPROXIMO");
        EXPECT_EQ(form().ultimoFiltroAbertas().cidade, "");
    }));
}

// Without the right, the report button neither opens the report nor shows a message. That differs
// from the menu, where a missing right brings up a critical message.
TEST_F(ContasReceber, RelatorioPeloBotaoSoComDireitoEComSilencio)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction roteiro;
        clica("cmdRelReceber");
        EXPECT_TRUE(roteiro.shown().isEmpty());
    }));
    // The refusal registered the report for the operator, refused; the rights editor allows it.
    EXPECT_EQ(cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'S' WHERE MOD_OPER = '7' AND MODULO = 'FRMREL_CONTASREC'"),
              1);
    // The window is opened again after the right was granted. The same click must now lead to the
    // report.
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmRel_ContasRec");
        clica("cmdRelReceber");
        roteiro.verifyDone();
    }));
}

TEST_F(ContasReceber, AtualizarRecarregaListasEPropoeNovoLancamento)
{
    // The highest existing code is 41, so the new entry proposed after the refresh is 42.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_DATLANC, COR_DTENTRADA) "
                 "VALUES (41, '1', '2020-02-10', '2020-02-10')");
    concede();
    EXPECT_TRUE(naTela([&] {
        // Moving to 02/20 first gives the refresh a month to undo. Without it, finding 03/20
        // afterwards would prove nothing.
        clica("CMDANTERIOR");
        // The account is added while the window is open, so it can appear in the boxes only if the
        // refresh reads the accounts again.
        conta(5, "BANCO SUL", "CHEQUE", "9", "8");
        const int cargas = form().vezesCarregadasAbertas();
        clica("Command1");
        EXPECT_EQ(form().vezesCarregadasAbertas(), cargas + 1);
        EXPECT_EQ(form().ultimoFiltroAbertas().mes, "03/20");
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "42");
        EXPECT_EQ(w<core::MascaraEdit>("mskentrada")->text(), "15/03/2020");
        EXPECT_EQ(itens(w<QComboBox>("cmbTipo")), (QStringList {"    5 - BANCO SUL - CHEQUE - Agência:9 /  Conta:8"}));
        EXPECT_TRUE(itens(w<QComboBox>("CmbDoc")).contains("Cheque -    5 - BANCO SUL AGENCIA 9 CONTA 8"));
        EXPECT_TRUE(finance::receivables::RECEBER_CARREGADO());
    }));
}

// ---- Field rules ------------------------------------------------------------------

TEST_F(ContasReceber, EnterPassaAoCampoSeguinte)
{
    // Each case names the field, the tab it lives on and the field that must receive the focus
    // after Enter.
    struct Caso {
        const char* campo;
        int aba;
        const char* seguinte;
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : {Caso {"CboCredor", 3, "txtDesc"}, Caso {"txtDesc", 3, "MskValor"},
                              Caso {"MskValor", 3, "TxtParcela"}, Caso {"CmbDoc", 3, "TXTNF"},
                              Caso {"TXTNF", 3, "TXTCODCCUSTO"}, Caso {"TXTCODCCUSTO", 3, "chkFiscal"},
                              Caso {"mskDtVenc", 4, "MskValorPago"}, Caso {"MskValorPago", 4, "MskDesconto"},
                              Caso {"MskDesconto", 4, "MskJuros"}, Caso {"MskJuros", 4, "TxtObsPag"},
                              Caso {"txtdescitem", 2, "txtqtditem"}}) {
            SCOPED_TRACE(c.campo);
            // The tab has to be in front first, since a widget on a hidden page cannot take the
            // keyboard focus.
            abas()->setCurrentIndex(c.aba);
            w(c.campo)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w(c.campo), Qt::Key_Return);
            // Pending events are processed before the focus is read, so that a move which was only
            // queued counts as well.
            QApplication::processEvents();
            EXPECT_EQ(foco() ? foco()->objectName() : QString(), c.seguinte);
        }
        // The installment editor: value, date (checked), document.
        abas()->setCurrentIndex(3);
        // The installment editor is a frame that is shown here by hand. Its fields could not be
        // focused while it was hidden.
        w<QFrame>("FraEdtParc")->show();
        w("MskValParc")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w("MskValParc"), Qt::Key_Return);
        EXPECT_EQ(foco(), w("MskDtParc"));
        // February has no 31st, so the box is emptied back to its blank mask. The focus still
        // moves on to the document field instead of being held.
        w<core::MascaraEdit>("MskDtParc")->setText("31/02/2020");
        QTest::keyClick(w("MskDtParc"), Qt::Key_Return);
        EXPECT_EQ(w<core::MascaraEdit>("MskDtParc")->text(), "__/__/____");
        EXPECT_EQ(foco(), w("TxtNdocparc"));
    }));
}

// Two habits of the fields are checked: text typed in lower case comes out in capitals, and
// entering a field selects its content so that typing replaces it. Keys are sent one by one in the
// first part, because setText would bypass the handling of typed input.
TEST_F(ContasReceber, DigitacaoEmMaiusculasESelecaoAoEntrar)
{
    const QList<std::pair<const char*, int>> maiusculas {
        {"TXTNF", 3},       {"TXTKIL", 4}, {"CboCredor", 3}, {"txtDesc", 3}, {"TxtObs", 3},
        {"TxtNdocparc", 3}, {"TxtDoc", 3}, {"TxtPesq", 1},   {"CMBDESCPESQ", 1}};
    // Centre 12 must exist because the second loop writes 12 in the cost centre box and then
    // leaves it. An unknown centre would raise a message and pull the focus back.
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_STATUS) VALUES ('12', 'LOJA', 'S')");
    const QList<std::pair<const char*, int>> selecao {
        {"TXTCODCCUSTO", 3}, {"MskPago", 4},     {"txtqtditem", 2},  {"txttotalitem", 2},
        {"TxtParcela", 3},   {"txtdescitem", 2}, {"CMBDESCPESQ", 1}, {"CMBEMPRESAS3", 1}};
    concede();
    EXPECT_TRUE(naTela([&] {
        w<QFrame>("FraEdtParc")->show();
        w("TxtPesq")->show();
        w("CMBDESCPESQ")->show();
        // Gives the text box behind a field: the inner line edit of a combo box, or the field
        // itself. It returns null for other kinds of widget, so the two lists above may name just
        // these.
        const auto caixa = [&](const char* nome) -> QLineEdit* {
            if (auto* c = qobject_cast<QComboBox*>(w(nome)))
                return c->lineEdit();
            return qobject_cast<QLineEdit*>(w(nome));
        };
        for (const auto& [nome, aba] : maiusculas) {
            SCOPED_TRACE(nome);
            abas()->setCurrentIndex(aba);
            caixa(nome)->clear();
            w(nome)->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(w(nome), "ab c1");
            EXPECT_EQ(caixa(nome)->text(), "AB C1");
        }
        for (const auto& [nome, aba] : selecao) {
            SCOPED_TRACE(nome);
            abas()->setCurrentIndex(aba);
            // The focus is first sent elsewhere, so that setting it on the field is a real entry
            // and not a repeat on a field that already has it.
            w("MskMes")->setFocus(Qt::TabFocusReason);
            if (auto* m = qobject_cast<core::MascaraEdit*>(w(nome)))
                m->setText("01/02/2020");
            else
                caixa(nome)->setText("12");
            // Placing the cursor removes a selection left from before, so the one found afterwards
            // must come from entering the field.
            caixa(nome)->setCursorPosition(0);
            w(nome)->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(caixa(nome)->selectedText(), caixa(nome)->text());
            // Two empty strings would satisfy the comparison above, so the selection must also
            // contain something.
            EXPECT_FALSE(caixa(nome)->selectedText().isEmpty());
        }
    }));
}

TEST_F(ContasReceber, CaixasQueMandamOFocoAdianteECaixasSemDigitacao)
{
    conta(1, "CAIXA", "1", "1", "1");
    conta(3, "BANCO NORTE", "CHEQUE", "0001", "123");
    concede();
    EXPECT_TRUE(naTela([&] {
        for (const char* total : {"MskTdev", "MskTpago", "MskTtotal"}) {
            SCOPED_TRACE(total);
            // The month box receives the focus in each pass. Clearing it first keeps the result of
            // one pass from counting for the next.
            w("MskMes")->clearFocus();
            w(total)->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(foco(), w("MskMes"));
        }
        abas()->setCurrentIndex(4);
        w("TxtDocPag")->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(foco(), w("cmbTipo"));
        w("TXTCODIGO")->setFocus(Qt::TabFocusReason);
        w("TxtDescriPago")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(foco(), w("cmbTipo"));
        // No typing in the account list: a key picks its first item and moves on.
        auto* tipo = w<QComboBox>("cmbTipo");
        EXPECT_EQ(tipo->currentText(), "Selecione");
        // X begins none of the account names, yet the first entry is taken. That is account 3,
        // since the list runs from the highest code down.
        QTest::keyClick(tipo, Qt::Key_X);
        EXPECT_EQ(tipo->currentText(), "    3 - BANCO NORTE - CHEQUE - Agência:0001 /  Conta:123");
        EXPECT_EQ(foco(), w("TxtObsPag"));
        // The text is set back to show that Enter differs from other keys: it moves on to the same
        // field but leaves "Selecione" unchanged.
        tipo->setEditText("Selecione");
        tipo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tipo, Qt::Key_Return);
        EXPECT_EQ(tipo->currentText(), "Selecione");
        EXPECT_EQ(foco(), w("TxtObsPag"));
        // The document type goes back to "Outros".
        abas()->setCurrentIndex(3);
        auto* doc = w<QComboBox>("CmbDoc");
        // The box starts on "Boleto", the entry that B would normally find, so ending on "Outros"
        // cannot be the combo box's own search by letter.
        doc->setCurrentIndex(0);
        doc->setFocus(Qt::TabFocusReason);
        QTest::keyClick(doc, Qt::Key_B);
        EXPECT_EQ(doc->currentText(), "Outros");
        EXPECT_EQ(foco(), w("TXTNF"));
    }));
}

// Cleaning happens when the focus leaves the box, not while typing. Brackets, #, semicolon and
// exclamation mark go, while letters, digits, blanks and the slash of a date stay.
TEST_F(ContasReceber, SairDaObservacaoEDoCentroDeCustoLimpaOTexto)
{
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_STATUS) VALUES ('12', 'LOJA', 'S')");
    concede();
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(3);
        auto* obs = w<QLineEdit>("TxtObs");
        obs->setFocus(Qt::TabFocusReason);
        obs->setText("PAGO EM 10/03 (CHEQUE) #2; OK!");
        w("txtCod")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(obs->text(), "PAGO EM 10/03 CHEQUE 2 OK");
        auto* cc = w<QLineEdit>("TXTCODCCUSTO");
        cc->setFocus(Qt::TabFocusReason);
        // The unwanted character is dropped before the lookup: 1@2 becomes 12, and it is centre 12
        // that supplies LOJA.
        cc->setText("1@2");
        w("txtCod")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(cc->text(), "12");
        EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "LOJA");
        // A centre that does not exist is refused and its box emptied.
        cc->setFocus(Qt::TabFocusReason);
        cc->setText("99");
        // The script is created just before the focus moves, because leaving the box is what
        // brings up the message.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Centro de custo não localizado, verifique.", Button::Ok);
        w("txtCod")->setFocus(Qt::TabFocusReason);
        roteiro.verifyDone();
        EXPECT_EQ(cc->text(), "");
        EXPECT_EQ(w<QLabel>("txtdescccusto")->text(), "");
        // The focus comes back to the refused box although the move to txtCod had already begun,
        // so the operator corrects the code before going on.
        EXPECT_EQ(foco(), cc);
    }));
}

// ---- Leaving ----------------------------------------------------------------------

TEST_F(ContasReceber, SairPerguntaENaoMantemAJanela)
{
    concede();
    // The default button is No, so a careless Enter keeps the window open.
    const platform::Message pergunta {ATENCAO, "Deseja realmente sair desse formulário?", Icon::Question,
                                      {Button::Yes, Button::No}, Button::No};
    EXPECT_TRUE(naTela([&] {
        // The button and the Esc key must ask the same question, and a No must leave the window on
        // screen in both cases.
        for (const char* como : {"btnsair", "Esc"}) {
            SCOPED_TRACE(como);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente sair desse formulário?", Button::No,
                           Button::No);
            if (QByteArray(como) == "Esc")
                tecla(Qt::Key_Escape);
            else
                clica("btnsair");
            roteiro.verifyDone();
            esperaMensagens(roteiro, {pergunta});
            EXPECT_TRUE(form().isVisible());
        }
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente sair desse formulário?", Button::Yes, Button::No);
        clica("btnsair");
        roteiro.verifyDone();
        EXPECT_FALSE(form().isVisible());
    }));
}

// ---- The month views -----------------------------------------------------------

// One installment as the tests seed it.
struct Parcela {
    // The calls set fields by name with designated initialisers, which C++ accepts only in the
    // order of declaration. Moving a field here can therefore stop a call from compiling.
    int id;
    int cliente = 7;
    // The month is stored apart from the due date and is not derived from it, so a test that
    // changes one normally has to change the other.
    const char* mes = "03/20";
    const char* venc = "2020-03-10";
    // N marks an open installment and S a received one.
    const char* status = "N";
    double varpac = 100;
    double desconto = 0;
    double acresc = 0;
    // Left null, the payment date is written as the zero date, the form an unpaid installment has
    // in these tests.
    const char* pag = nullptr;
    // This is the code that the firm chosen in the window is compared with.
    const char* emi = "1";
    const char* doct = "Boleto";
    const char* documento = "";
    const char* nf = "";
    const char* desc = "MENSALIDADE";
    const char* obs = "";
};

// Writes one installment with a few values fixed for the whole set: it is number 1 of 3, entered
// on 2020-01-03, with RPS R9 and quantity 1.5. The full value is three times the installment, so
// 100 gives 300. The bound values must follow the order of the question marks, which skips the
// fixed columns.
void semeia(const Parcela& p)
{
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_CLI, COR_MES, COR_VENC, COR_STATUS, COR_VARPAC, "
                 "COR_VALOR, COR_DESCONTO, COR_ACRESC, COR_PAG, COR_EMI, COR_DOCT, COR_DOCUMENTO, COR_NF, COR_RPS, "
                 "COR_DESC, COR_OBS, COR_PARCELA, COR_NPARCELA, COR_DATLANC, COR_DTENTRADA, COR_QTD_RES) "
                 "VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R9', ?, ?, 1, 3, '2020-01-02', '2020-01-03', 1.5)",
                 {p.id, p.cliente, p.mes, p.venc, p.status, p.varpac, p.varpac * 3, p.desconto, p.acresc,
                  p.pag ? QVariant(p.pag) : QVariant(QStringLiteral("0000-00-00")), p.emi, QString::fromUtf8(p.doct),
                  p.documento, p.nf, p.desc, QString::fromUtf8(p.obs)});
}

// Sets up two firms, two customers and the rights before a window opens. Firm 1, whose name sorts
// last, is the one in view at the start, and it is also the default firm of a seeded installment,
// so plain rows show without choosing a firm.
struct MesReceber : ContasReceber {
    MesReceber()
    {
        firma(1, "ZETA COMERCIO");
        firma(2, "ALFA SERVICOS");
        cliente(7, "ANA");
        cliente(8, "BETO");
        // The city is stored with blanks around it and in mixed case, so that the city search can
        // be shown to ignore both.
        cx().executa("UPDATE CLIENTES SET CLICID = ' Campinas ' WHERE CLICOD = 7");
        cx().executa("UPDATE CLIENTES SET CLICID = 'SANTOS' WHERE CLICOD = 8");
        concede();
    }
    // The grids are looked up on each call because they belong to the window open at the moment. A
    // stored pointer would not outlive that window.
    core::Grade* pagar() { return w<core::Grade>("GrdPagar"); }
    core::Grade* pagas() { return w<core::Grade>("GrdPagas"); }
    core::Grade* dia() { return w<core::Grade>("grddiareceb"); }
    // The column of a grid under its caption, data rows only.
    static QStringList coluna(core::Grade* g, const QString& titulo)
    {
        // The loop starts after the caption row and stops before the spare blank row. An empty
        // grid has two rows, so nothing is read and the list comes back empty.
        QStringList l;
        for (int r = 1; r <= g->Rows() - 2; ++r)
            l << core::CelulaPorTitulo(g, r, titulo);
        return l;
    }
    // The column without a title holds the record codes, which lets a test compare rows and their
    // order by the ids it seeded.
    QStringList codigosAbertos() { return coluna(pagar(), ""); }
    QStringList codigosPagos() { return coluna(pagas(), ""); }
    // Chooses the blank entry, the last of the list, so that the lists cover the firms together.
    // The signal is sent by hand because selecting by code does not count as a user's choice.
    void semFirma()
    {
        auto* empresas = w<QComboBox>("CMBEMPRESAS3");
        empresas->setCurrentIndex(empresas->count() - 1);
        emit empresas->activated(empresas->count() - 1);
    }
    void mesComEnter(const QString& mesTexto)
    {
        digitaMes(mesTexto);
        QTest::keyClick(mes(), Qt::Key_Return);
    }
    // Gives the text colour of the total as a number: 255 is the red of a negative total and 65280
    // the green of the others.
    int corDoTotal() { return core::NumeroDaCor(w<QLineEdit>("MskTtotal")->palette().color(QPalette::Text)); }
};

TEST_F(MesReceber, MesVazioListasVaziasEZerosEmVerde)
{
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(pagar()->Rows(), 2);
        EXPECT_EQ(pagas()->Rows(), 2);
        EXPECT_EQ(dia()->Rows(), 2);
        for (const char* t : {"MskTdev", "MskTpago", "MskTtotal"})
            EXPECT_EQ(w<QLineEdit>(t)->text(), "0,00") << t;
        // Zero counts as not negative, so an empty month shows its total in green.
        EXPECT_EQ(corDoTotal(), 65280);
    }));
}

TEST_F(MesReceber, ListaAbertaComSuasColunasESoma)
{
    // The half thousandth checks the rounding: 100.005 is shown as 100,01 and its triple, 300.015,
    // as 300,02. The note made of a line break alone must come out as an empty cell.
    semeia({.id = 1, .varpac = 100.005, .desconto = 5, .acresc = 2, .documento = "0001234567890123456", .nf = "55",
            .obs = "\r\n"});
    semeia({.id = 2, .venc = "2020-03-20", .varpac = 10, .obs = "LIGAR ANTES"});
    // This row belongs to 04/20 and must stay out of the list, the sum and the counts of 03/20.
    semeia({.id = 3, .mes = "04/20", .venc = "2020-04-01"});
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2"}));   // earliest due date on top
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Clientes"), "    7 - ANA");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Parc."), "1/3");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Cidade"), " Campinas ");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Emissão"), "03/01/2020");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Vencimento"), "10/03/2020");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Valor"), "300,02");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Val.Boleto"), "100,01");
        // The document column shows the last 14 characters. The seeded number has 19, so its first
        // five, 00012, are cut.
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Nº Doc"), "34567890123456");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Nº NF/RPS"), "55 /RPS R9");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Tipo"), "A");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Descrição"), "MENSALIDADE");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Observações"), "");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 2, "Observações"), "LIGAR ANTES");
        // 100,01 - 5,00 + 2,00 + 10,00
        EXPECT_EQ(w<QLineEdit>("MskTdev")->text(), "107,01");
        // Both rows belong to customer 7, hence one customer and two records.
        EXPECT_EQ(w<QLabel>("lblTotCli")->text(), "Clientes: 1");
        EXPECT_EQ(w<QLabel>("lblTotReg")->text(), "Registros: 2");
    }));
}

TEST_F(MesReceber, RecebidaComDescontoEAcrescimoEResumoPorDia)
{
    // The net received is the installment less the discount plus the surcharge: 100 - 5 + 2 = 97.
    // Rows 1 to 3 share date and description, so the value decides their order: 10, 20,50 and 100,
    // which reads 1, 3, 2 once each has been put on top of the one before.
    semeia({.id = 1, .status = "S", .varpac = 100, .desconto = 5, .acresc = 2, .pag = "2020-03-10"});
    semeia({.id = 2, .status = "S", .varpac = 10, .pag = "2020-03-10"});
    semeia({.id = 3, .status = "S", .varpac = 20.5, .pag = "2020-03-10"});
    semeia({.id = 4, .status = "S", .varpac = 1, .pag = "2020-03-12"});
    // Its month is 03/20 but it was paid on 1 April, so it stays out. The received list goes by
    // the payment date and not by the stored month.
    semeia({.id = 5, .status = "S", .varpac = 1, .pag = "2020-04-01"});
    EXPECT_TRUE(naTela([&] {
        // By payment date, description and value, each row put on top.
        EXPECT_EQ(codigosPagos(), (QStringList {"4", "1", "3", "2"}));
        // Row 2 is installment 1, the one with both a discount and a surcharge.
        const int linha = 2;
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Valor Pago"), "97,00");
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Val.Boleto"), "100,00");
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Desconto"), "5,00");
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Acréscimo"), "2,00");
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Qtd.Colet."), "1,500");
        // The received list pads the customer's code with zeros to five digits, where the open
        // list pads it with blanks.
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Clientes"), "00007 - ANA");
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), linha, "Pago em"), "10/03/2020");
        // 97,00 + 10,00 + 20,50 + 1,00. Nothing is open in this month, so the general total below
        // is the same amount.
        EXPECT_EQ(w<QLineEdit>("MskTpago")->text(), "128,50");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->text(), "128,50");
        // Captions, two days and the spare row make four. The assertion stops here if they do not,
        // before the cells below are read from rows that might not exist.
        ASSERT_EQ(dia()->Rows(), 4);
        EXPECT_EQ((QStringList {dia()->TextMatrix(1, 0), dia()->TextMatrix(1, 1), dia()->TextMatrix(1, 2)}),
                  (QStringList {"1", "12/03/2020", "1,00"}));
        // The three payments of the 10th are joined in one row: 97,00 + 10,00 + 20,50 = 127,50.
        EXPECT_EQ((QStringList {dia()->TextMatrix(2, 0), dia()->TextMatrix(2, 1), dia()->TextMatrix(2, 2)}),
                  (QStringList {"3", "10/03/2020", "127,50"}));
    }));
}

TEST_F(MesReceber, FirmaCartaoAtrasadasEStatusDosClientes)
{
    cliente(9, "CANCELADO", "C");
    cliente(10, "INATIVO", "I");
    semeia({.id = 1, .emi = "1"});
    semeia({.id = 2, .venc = "2020-03-11", .emi = "2", .doct = "Cartão"});
    // The status of the customer weighs differently in the two lists. The open list leaves out C
    // but keeps I, while the received list takes A alone, so installment 4 shows and installment 5
    // does not.
    semeia({.id = 3, .cliente = 9});
    semeia({.id = 4, .cliente = 10, .venc = "2020-03-12"});
    semeia({.id = 5, .cliente = 10, .status = "S", .pag = "2020-03-05"});
    semeia({.id = 6, .status = "S", .pag = "2020-03-05", .emi = "2", .doct = "Cartão"});
    // As plain text 12/25 sorts after 01/26. These rows make sure that months are compared by year
    // first, so that December 2025 counts as earlier than January 2026.
    semeia({.id = 7, .mes = "12/25", .venc = "2025-12-10"});
    semeia({.id = 8, .mes = "11/25", .venc = "2025-11-05"});
    semeia({.id = 9, .mes = "02/26", .venc = "2026-02-10"});
    semeia({.id = 10, .mes = "01/26", .venc = "2026-01-10"});
    EXPECT_TRUE(naTela([&] {
        // The last firm by name is in view: firm 1.
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "4"}));
        // Nothing is left for firm 1: installment 5 belongs to an inactive customer and
        // installment 6 to firm 2.
        EXPECT_EQ(codigosPagos(), (QStringList {}));
        semFirma();
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "4"}));   // not the 'C' customer
        EXPECT_EQ(codigosPagos(), (QStringList {"6"}));             // only 'A' customers
        abas()->setCurrentIndex(1);
        clica("btnvendcartao");
        EXPECT_EQ(abas()->currentIndex(), 0);
        EXPECT_EQ(codigosAbertos(), (QStringList {"2"}));
        EXPECT_EQ(codigosPagos(), (QStringList {"6"}));
        // Enter loads the same month again without the card filter, which was good for one load.
        QTest::keyClick(mes(), Qt::Key_Return);
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "4"}));
        // Overdue in 01/26: 11/25 and 12/25, oldest first, red; then normal again.
        digitaMes("0126");
        // The overdue search uses the month typed in the box, even without Enter, and not the
        // clock, which stands in 2020. Installment 10, due within 01/26, and installment 9, due
        // after it, stay out.
        clica("btnatrasada");
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "4", "8", "7"}));
        for (int r = 1; r <= pagar()->Rows() - 2; ++r) {
            // The colour is read from the current cell, so row and column have to be set before
            // each reading.
            pagar()->setRow(r);
            pagar()->setCol(2);
            EXPECT_EQ(pagar()->CellForeColor(), 255) << r;
        }
        QTest::keyClick(mes(), Qt::Key_Return);
        EXPECT_EQ(codigosAbertos(), (QStringList {"10"}));
    }));
}

TEST_F(MesReceber, ModosDePesquisaCidadeETotalNegativo)
{
    semeia({.id = 1, .documento = "BOL-123", .nf = "900"});
    semeia({.id = 2, .cliente = 8, .venc = "2020-03-11", .documento = "BOL-456", .nf = "901"});
    // The discount is larger than the value, which makes this row worth 10 - 250 = -240. With the
    // two rows of 100 the total is -40,00 and must turn red.
    semeia({.id = 3, .cliente = 8, .venc = "2020-03-12", .varpac = 10, .desconto = 250, .documento = "X_1%"});
    const QString pergunta = "Clique SIM para pesquisar pelo N° do Documento e NÃO para pesquisar pelo N° da Nota "
                             "Fiscal";
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "3"}));
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->text(), "-40,00");
        EXPECT_EQ(corDoTotal(), 255);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, Button::Yes, Button::Yes);
            // A part of the document number is enough: 456 finds BOL-456.
            roteiro.expectInput("Digite o número do documento", QString("456"));
            clica("BTNPESQUISAR");
            EXPECT_EQ(codigosAbertos(), (QStringList {"2"}));
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, Button::No, Button::Yes);
            roteiro.expectInput("Digite o número da nota fiscal", QString("900"));
            clica("BTNPESQUISAR");
            EXPECT_EQ(codigosAbertos(), (QStringList {"1"}));
        }
        {
            // "_" and "%" match only themselves.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, Button::Yes, Button::Yes);
            // If the signs acted as wildcards, the text would mean one character, then 1, then
            // whatever follows, and BOL-123 would be found too. Only X_1% may appear.
            roteiro.expectInput("Digite o número do documento", QString("_1%"));
            clica("BTNPESQUISAR");
            EXPECT_EQ(codigosAbertos(), (QStringList {"3"}));
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Warning, "Pergunta do sistema", pergunta, Button::Yes, Button::Yes);
            // A blank document number ends the search and brings back the whole month.
            roteiro.expectInput("Digite o número do documento", QString(""));
            clica("BTNPESQUISAR");
            EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "3"}));
        }
        // The city of F9: the customers of that city, blanks and case ignored.
        tecla(Qt::Key_F9);
        QTest::keyClicks(w("TxtPesq"), "campinas");
        QTest::keyClick(w("TxtPesq"), Qt::Key_Return);
        EXPECT_EQ(codigosAbertos(), (QStringList {"1"}));
        QTest::keyClick(mes(), Qt::Key_Return);
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "3"}));
        // After "Data incorreta" nothing is loaded: a row seeded since stays out.
        semeia({.id = 4});
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Data incorreta", Button::Ok);
        // A refused month must not touch the list. If a load had taken place, installment 4 would
        // have come in as well.
        mesComEnter("1320");
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2", "3"}));
    }));
}

// ---- The customer search ----------------------------------------------------------

TEST_F(MesReceber, PesquisaPorCliente)
{
    // The second name is chosen to fit "50% _CENTRO" when % and _ act as wildcards: X would match
    // % and the A of ACENTRO would match _. Finding only customer 12 later proves that the signs
    // are taken literally.
    cliente(12, "PADARIA 50% _CENTRO_");
    cliente(13, "PADARIA 50X ACENTRO");
    semeia({.id = 1, .venc = "2020-01-10", .varpac = 30});
    semeia({.id = 2, .mes = "05/20", .venc = "2020-05-10", .varpac = 20});
    // Due in December 2019 but paid in March 2020, so this row can tell a choice by due date from
    // one by payment date.
    semeia({.id = 3, .venc = "2019-12-01", .status = "S", .varpac = 5, .pag = "2020-03-01"});
    semeia({.id = 4, .cliente = 8, .varpac = 7});
    semeia({.id = 5, .cliente = 13, .varpac = 9});
    semeia({.id = 6, .cliente = 12, .varpac = 11});
    // Runs one customer search from a known state: F12 puts away a name box left open, then F11
    // shows it. F11 also hides the dates, so they are shown by hand when a span is given, and
    // Enter is then pressed in the final date instead of the name.
    const auto pesquisa = [&](const QString& texto, const char* inicio = "", const char* fim = "") {
        tecla(Qt::Key_F12);
        tecla(Qt::Key_F11);
        if (*inicio) {
            w("Mskinicio")->show();
            w("MskFim")->show();
            w<core::MascaraEdit>("Mskinicio")->setText(inicio);
            w<core::MascaraEdit>("MskFim")->setText(fim);
        }
        w<QLineEdit>("TxtPesq")->setText(texto);
        if (*inicio)
            QTest::keyClick(w("MskFim"), Qt::Key_Return);
        else
            QTest::keyClick(w("TxtPesq"), Qt::Key_Return);
    };
    EXPECT_TRUE(naTela([&] {
        // A name no active customer has: the message, the received grid kept.
        const QStringList pagasAntes = codigosPagos();
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, "ATENÇÃO", "CLIENTE NAO CADASTRADO OU INATIVO!", Button::Ok);
            pesquisa("NINGUEM");
            roteiro.verifyDone();
            esperaMensagens(roteiro, {{"ATENÇÃO", "CLIENTE NAO CADASTRADO OU INATIVO!", Icon::Critical,
                                       {Button::Ok}, Button::Ok}});
            // The open grid is emptied although the month had open rows, while the received grid
            // keeps its content. The two grids are not treated alike when the customer is not
            // found.
            EXPECT_EQ(codigosAbertos(), QStringList {});
            EXPECT_EQ(codigosPagos(), pagasAntes);
        }
        // A code: every month of that customer, earliest due on top, and the received.
        pesquisa("7");
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "00007 - ANA");
        EXPECT_EQ(codigosAbertos(), (QStringList {"1", "2"}));
        // The search lists the installment number alone, where the month view shows it with the
        // total, as in 1/3.
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Parc."), "1");
        EXPECT_EQ(core::CelulaPorTitulo(pagar(), 1, "Emissão"), "10/01/2020");
        EXPECT_EQ(codigosPagos(), (QStringList {"3"}));
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), 1, "Parcela"), "02/01/2020");
        EXPECT_EQ(core::CelulaPorTitulo(pagas(), 1, "Descrição"), "007 - MENSALIDADE");
        // Open 30 + 20 = 50 and received 5, for a total of 55. The sums cover the months of this
        // customer together and ignore the month in the box.
        EXPECT_EQ(w<QLineEdit>("MskTdev")->text(), "50,00");
        EXPECT_EQ(w<QLineEdit>("MskTpago")->text(), "5,00");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->text(), "55,00");
        // After a received list the boxes are emptied and hidden, the month is the current one.
        EXPECT_TRUE(w("TxtPesq")->isHidden());
        EXPECT_EQ(w<QLineEdit>("TxtPesq")->text(), "");
        EXPECT_EQ(mes()->text(), "03/20");
        // A span of due dates chooses the received by due date.
        pesquisa("7", "01/12/2019", "31/12/2019");
        // The two open rows are due in 2020, outside the span, while the received one is due on
        // 2019-12-01 and stays although it was paid in March 2020.
        EXPECT_EQ(codigosAbertos(), QStringList {});
        EXPECT_EQ(codigosPagos(), (QStringList {"3"}));
        // Open rows only: the month box keeps its month.
        digitaMes("0420");
        pesquisa("BETO");
        EXPECT_EQ(codigosAbertos(), (QStringList {"4"}));
        EXPECT_EQ(codigosPagos(), QStringList {});
        // Customer 8 has nothing received, so the month is not put back to the current one as it
        // was after the search for customer 7. The search box is hidden in both cases.
        EXPECT_EQ(mes()->text(), "04/20");
        EXPECT_TRUE(w("TxtPesq")->isHidden());
        // "%" and "_" in a name match only themselves.
        pesquisa("50% _CENTRO");
        EXPECT_EQ(codigosAbertos(), (QStringList {"6"}));
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "00012 - PADARIA 50% _CENTRO_");
        // Quotes, a text the tables cannot hold and 300 characters find nothing, without an error.
        for (const QString& t : {QString("AN'A"), QString("ANA\u4E2D"), QString(300, 'A')}) {
            SCOPED_TRACE(t.left(10).toStdString());
            // Each text has its own script, so a missing or extra message is charged to the text
            // that caused it.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, "ATENÇÃO", "CLIENTE NAO CADASTRADO OU INATIVO!", Button::Ok);
            pesquisa(t);
            roteiro.verifyDone();
        }
    }));
}

// ---- The monthly generator charges --------------------------------------------------

void gerador(int codigo, const char* fantasia, int dia, const char* deposito, double frete, double mensalidade,
             const char* forma = "M", const char* status = "A")
{
    // The note is derived from the code, OBS 5 for generator 5, so a charge can be traced to its
    // generator. By default a generator is active and pays monthly, the combination that gets a
    // charge.
    cx().executa("INSERT INTO GERADOR (GER_COD, GER_FANTASIA, GER_OBS, GER_VEN_MEN, GER_DEP_B, GER_FRETE, "
                 "GER_VAL_MENSALIDADE, GER_FORMA_PAG, GER_STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {codigo, fantasia, QString("OBS %1").arg(codigo), dia, deposito, frete, mensalidade, forma, status});
}

// Gives each charge as one line of text with its fields joined by a bar, sorted by customer and
// then by code. A whole row can then be compared at once, and the order does not depend on how the
// rows were inserted.
QStringList cobrancas()
{
    QStringList l;
    for (core::Registros r = cx().consulta(
             "SELECT COR_MES, CAST(COR_VENC AS CHAR), COR_DESC, COR_OBS, COR_CLI, COR_STATUS, COR_LOG, COR_DOCT, "
             "COR_VALOR, COR_VARPAC, COR_LOJA FROM CONTAS_RECEBER ORDER BY COR_CLI, COR_ID");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join('|');
    }
    return l;
}

// The generator table is emptied first, so the charges come from the generators of the test alone.
// The store and operator are set because both are written into a charge: A becomes its store and 7
// goes into its log text.
struct Mensais : ContasReceber {
    Mensais()
    {
        cx().executa("DELETE FROM GERADOR");
        core::LOJA_ATUAL() = "A";
        core::sessao().COD_OPERADOR = "7";
        concede();
    }
};

TEST_F(Mensais, DuasVezesDaoUmaCobrancaPorGerador)
{
    // The charge is the monthly fee plus freight, 100 + 12.5 = 112.5. BO makes it a Boleto.
    gerador(5, "PADARIA", 10, "BO", 12.5, 100);
    // DP gives the document type Mensal, and 80.255 is stored as 80,26. March has a day 31, so the
    // due day is used as it stands.
    gerador(6, "MERCADO", 31, "DP", 0, 80.255);
    // Neither this generator, with payment form A, nor the next, with status I, may receive a
    // charge.
    gerador(7, "ANUAL", 10, "BO", 0, 50, "A");
    gerador(8, "PARADO", 10, "BO", 0, 50, "M", "I");
    // An earlier charge for the same customer must not block the new month: it belongs to 02/20,
    // and the test for an existing charge looks at the month too.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_CLI, COR_MES, COR_STATUS) "
                 "VALUES (1, '1', 6, '02/20', 'N')");
    // In the log text the operator runs straight into the date: 715/03/20 is operator 7 followed
    // by 15/03/20.
    const QStringList esperadas {
        "03/20|2020-03-10|Mens. - PADARIA|OBS 5|5|N|CAD. MENSA     5   715/03/20 10:20:30|Boleto|112,5|112,5|A",
        "02/20|||||N||||||1",
        "03/20|2020-03-31|Mens. - MERCADO|OBS 6|6|N|CAD. MENSA     6   715/03/20 10:20:30|Mensal|80,26|80,26|A"};
    EXPECT_TRUE(naTela([&] {
        // The second call repeats the first on purpose. It must find the charges of 03/20 already
        // made and add nothing.
        form().INCLUI_CON_MENSAL();
        form().INCLUI_CON_MENSAL();
    }));
    QStringList vistas = cobrancas();
    // The seeded row plus one charge for each of generators 5 and 6. The seeded row sorts in the
    // middle, which is why the new charges are compared at positions 0 and 2.
    EXPECT_EQ(vistas.size(), 3);
    EXPECT_EQ(vistas.value(0), esperadas[0]);
    EXPECT_EQ(vistas.value(2), esperadas[2]);
}

TEST_F(Mensais, DiaAlemDoMesVaiAoUltimoEDiaZeroAoPrimeiro)
{
    // April has 30 days, so day 31 falls back to the 30th, and day 0 below becomes the 1st.
    // Without these limits the due date would not exist.
    gerador(5, "PADARIA", 31, "BO", 0, 10);
    gerador(6, "MERCADO", 0, "BO", 0, 10);
    EXPECT_TRUE(naTela([&] {
        // The month is only typed, not loaded. The charges follow the box and not the clock, and
        // the year 25 is read as 2025.
        digitaMes("0425");
        form().INCLUI_CON_MENSAL();
    }));
    QStringList vencimentos;
    for (core::Registros r = cx().consulta("SELECT CAST(COR_VENC AS CHAR), COR_MES FROM CONTAS_RECEBER ORDER BY COR_CLI");
         !r.eof(); r.proximo())
        vencimentos << r.texto(0) + " " + r.texto(1);
    EXPECT_EQ(vencimentos, (QStringList {"2025-04-30 04/25", "2025-04-01 04/25"}));
}

// Both terminals try to create the same charges for 03/20. Checking for an existing charge and
// inserting it must work as one step, or both would find none and each generator would be charged
// twice.
TEST_F(Mensais, DoisTerminaisAoMesmoTempoDaoUmaCobrancaPorGerador)
{
    gerador(5, "PADARIA", 10, "BO", 0, 10);
    gerador(6, "MERCADO", 12, "BO", 0, 20);
    EXPECT_TRUE(naTela([&] {
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outro) {
                // The other terminal works on its own connection, with store B and operator 9, so
                // its charges can be told from those of the window, which carry store A.
                finance::receivables::IncluiContasMensais(outro, "03/20", "B", "9", AGORA);
            },
            [&] { form().INCLUI_CON_MENSAL(); });
    }));
    const core::Registros r =
        cx().consulta("SELECT COR_CLI, COUNT(*), MIN(COR_LOJA) FROM CONTAS_RECEBER GROUP BY COR_CLI ORDER BY COR_CLI");
    QStringList porGerador;
    // Each entry reads customer, number of charges and store, so 5:1:B is one charge for generator
    // 5 made by the other terminal.
    for (const auto& l : r.linhas())
        porGerador << l[0].toString() + ":" + l[1].toString() + ":" + l[2].toString();
    // The other workstation's charges, seen once its lock was released.
    EXPECT_EQ(porGerador, (QStringList {"5:1:B", "6:1:B"}));
}

// ---- The month rules themselves -----------------------------------------------------

TEST(MesDoReceber, ValidadeDoMes)
{
    using finance::receivables::MesValido;
    // Any two-digit year is good, 00 and 99 included. The limits apply to the month, from 01 to
    // 12.
    for (const char* bom : {"01/20", "12/99", "07/00"})
        EXPECT_TRUE(MesValido(bom)) << bom;
    // Besides months out of range, this covers a mask not fully typed, a wrong separator, missing
    // digits and a four-digit year. The form must be exactly two digits, a slash and two digits.
    for (const char* ruim : {"00/20", "13/20", "1_/20", "12/__", "12-20", "1/20", "", "12/2020", "ab/cd"})
        EXPECT_FALSE(MesValido(ruim)) << ruim;
}

TEST(MesDoReceber, MilesimosArredondadosEFormatados)
{
    using finance::receivables::FormataMilesimos;
    struct Caso {
        // Amounts are held as whole thousandths, so sums stay exact and rounding happens once,
        // when the text is made.
        qint64 milesimos;
        int casas;
        const char* texto;
    };
    // Halves round away from zero: 100005 gives 100,01 and -5 gives -0,01. A negative amount that
    // rounds to zero loses its sign, as -4 does, and a carry can bring in the thousands separator,
    // as 999995 becomes 1.000,00. With three places nothing is rounded.
    for (const Caso& c : {Caso {0, 2, "0,00"}, Caso {100005, 2, "100,01"}, Caso {100004, 2, "100,00"},
                          Caso {-5, 2, "-0,01"}, Caso {-4, 2, "0,00"}, Caso {1234567500, 2, "1.234.567,50"},
                          Caso {-40000, 2, "-40,00"}, Caso {1500, 3, "1,500"}, Caso {999995, 2, "1.000,00"}}) {
        SCOPED_TRACE(c.milesimos);
        EXPECT_EQ(FormataMilesimos(c.milesimos, c.casas), c.texto);
    }
}

} // namespace
