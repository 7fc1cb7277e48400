// The payables window opened from its menu entry on seeded bills: loading a
// launch by any of its codes, the month views with their totals, and paying,
// reversing and the receipt, read back from the server.
#include "janelapagar.h"

#include "support/documentosgerados.h"

#include <QCheckBox>
#include <QPlainTextEdit>

using namespace janelapagar;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own and is the base of
// the payment tests.
struct CargaPagar : ContasPagar {};

// ---- Loading a launch -----------------------------------------------------------------

TEST_F(CargaPagar, CodigoDaTerceiraCarregaOLancamentoDaPrimeira)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        // 32 is the third bill of group 4. The window loads the whole launch and replaces the
        // typed code with that of its first bill, 30, whose due date and document fill the boxes.
        carregaCodigo("32");
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "30");
        EXPECT_EQ(w<core::MascaraEdit>("MskVenc")->text(), "10/12/2026");
        EXPECT_EQ(w<core::MascaraEdit>("MSKEMISS")->text(), "01/12/2026");
        EXPECT_EQ(w<QLineEdit>("TxtDoc")->text(), "NF 1/1");
        EXPECT_EQ(w<QComboBox>("CmbDoc")->currentText(), "Boleto");
        EXPECT_EQ(w<QComboBox>("txtDesc")->currentText(), "  7 - ALUGUEL");
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "005 - PAPELARIA");
        EXPECT_EQ(w<QComboBox>("cmbEmpresa")->currentText(), "1 - LOJA CENTRO");
        EXPECT_EQ(w<QLineEdit>("MskValor")->text(), "300,00");
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "3");
        EXPECT_EQ(celulas(parcelas(), 0), (QStringList {"1/3", "2/3", "3/3"}));
        EXPECT_EQ(celulas(parcelas(), 1), (QStringList {"10/12/2026", "10/01/2027", "10/02/2027"}));
        // Each row shows its own installment of 100,00, while MskValor above shows the launch
        // total of 300,00.
        EXPECT_EQ(celulas(parcelas(), 2), (QStringList {"100,00", "100,00", "100,00"}));
        EXPECT_EQ(celulas(parcelas(), 4), (QStringList {"30", "31", "32"}));
        EXPECT_EQ(foco(), w("MskVenc"));
        EXPECT_TRUE(w("btnsalvar")->isEnabled());
    }));
}

TEST_F(CargaPagar, UmaParcelaCarregaComAGradeVaziaEUm)
{
    grava({70, 1, 1, "COD INTERMED - 9"});
    vincula("9", {70});
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("70");
        // Two rows are the header and the empty last one, so a launch of one installment lists
        // nothing in the grid.
        EXPECT_EQ(parcelas()->Rows(), 2);
        EXPECT_EQ(w<QLineEdit>("TxtParcela")->text(), "1");
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "70");
    }));
}

TEST_F(CargaPagar, SegundaPagaAvisaUmaVezPintaDeVermelhoETrava)
{
    lancamentoDeTres("S");
    concede();
    EXPECT_TRUE(naTela([&] {
        {
            // The script lives only in this block, and verifyDone confirms that the warning came
            // during the load and not later.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Information, platform::programTitle(),
                           "Existem parcelas que já foram pagas, na exclusão serão excluidas somente as abertas! ",
                           Button::Ok);
            carregaCodigo("30");
            roteiro.verifyDone();
        }
        EXPECT_EQ(celulas(parcelas(), 3), (QStringList {"NF 1/1", "NF 1/2 #PAGO# #PAGO#", "NF 1/3"}));
        auto* g = parcelas();
        // CellForeColor refers to the current cell, so row and column are set before each read.
        // 255 is red, and row 1, an open installment, is checked beside the paid row 2 to show
        // that the colour stays on one row.
        for (int c = 0; c <= 4; ++c) {
            g->setRow(2);
            g->setCol(c);
            EXPECT_EQ(g->CellForeColor(), 255) << c;
            g->setRow(1);
            EXPECT_NE(g->CellForeColor(), 255) << c;
        }
        EXPECT_FALSE(w("btnsalvar")->isEnabled());
        EXPECT_FALSE(w("TxtParcela")->isEnabled());
        // A tab click unlocks only an empty grid.
        QTest::mouseClick(abas()->tabBar(), Qt::LeftButton, {}, abas()->tabBar()->tabRect(1).center());
        EXPECT_FALSE(w("btnsalvar")->isEnabled());
        abas()->setCurrentIndex(3);
        // "Novo" empties the grid. The button is then disabled by hand so that the tab click has
        // something to undo. The real mouse click matters, since setCurrentIndex would change the
        // page without one.
        clica("btnnovo");
        w("btnsalvar")->setEnabled(false);
        QTest::mouseClick(abas()->tabBar(), Qt::LeftButton, {}, abas()->tabBar()->tabRect(1).center());
        EXPECT_TRUE(w("btnsalvar")->isEnabled());
        EXPECT_TRUE(w("TxtParcela")->isEnabled());
    }));
}

TEST_F(CargaPagar, EmissaoQueNaoEDataCredorGrandeEProdutosSoDoCodigoDoLancamento)
{
    lancamentoDeTres();
    fornecedor(1234, "GRAFICA");
    // There is no WHERE, so all three bills change. An issue date that is no date falls back to
    // the pinned day, 14/12/2026. Supplier 1234 shows that a code longer than three digits is
    // shown in full.
    cx().executa("UPDATE CONTAS SET CON_EMISS = 'SEM DATA', CON_CREDOR = 1234");
    // Items of two bills, stored out of order. Loading 31 must list those of bill 30, the first of
    // the launch, sorted by item number, and leave out P9, which belongs to 31.
    cx().executa("INSERT INTO PRODUTOS_CONTA (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, prd_conta) VALUES "
                 "('2', 'P2', 'ACUCAR', '1,000', '2,000', '2,000', '30'), "
                 "('1', 'P1', 'CAFE', '2,000', '5,000', '10,000', '30'), "
                 "('1', 'P9', 'OUTRO', '1,000', '1,000', '1,000', '31')");
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("31");
        EXPECT_EQ(w<core::MascaraEdit>("MSKEMISS")->text(), "14/12/2026");
        EXPECT_EQ(w<QComboBox>("CboCredor")->currentText(), "1234 - GRAFICA");
        auto* itensGrade = w<core::Grade>("griditens");
        EXPECT_EQ(celulas(itensGrade, 1), (QStringList {"P1 - CAFE", "P2 - ACUCAR"}));
        EXPECT_EQ(celulas(itensGrade, 5), (QStringList {"X", "X"}));
    }));
}

TEST_F(CargaPagar, CodigoInexistenteOuQueNaoENumero)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Nehum registro encontrado com esse codigo", Button::Ok);
            carregaCodigo("99");
            roteiro.verifyDone();
        }
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "");
        EXPECT_EQ(w<core::MascaraEdit>("MSKEMISS")->text(), "14/12/2026");
        // Neither text is a number, so each gets another message than the unknown code 99 did. The
        // box is emptied and keeps the focus for a new try.
        for (const char* codigo : {"12a", "'; drop"}) {
            SCOPED_TRACE(codigo);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Código invalido, verifique", Button::Ok);
            carregaCodigo(codigo);
            roteiro.verifyDone();
            EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "");
            EXPECT_EQ(foco(), w("txtCod"));
        }
    }));
    // All three bills remain, so none of the refused codes changed the number of rows.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS").texto(0), "3");
}

TEST_F(CargaPagar, LancamentoPagoDeUmVinculoNemSalvaNemExclui)
{
    // The only bill of its launch and already paid, so there is no open part left that could be
    // saved or deleted.
    Conta c {80, 1, 1, "COD INTERMED - 6"};
    c.status = "S";
    c.pag = "2026-12-01";
    grava(c);
    vincula("6", {80});
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("80");
        EXPECT_FALSE(w("btnsalvar")->isEnabled());
        testsupport::ScriptedInteraction roteiro;
        // The confirmation comes first; the refusal for a paid bill follows only after Yes.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, ATENCAO, "Conta paga não pode ser excluída; estorne o pagamento antes.",
                       Button::Ok);
        clica("btnexcluir");
        roteiro.verifyDone();
        // The tab keeps the launch.
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "80");
    }));
    EXPECT_EQ(cx().consulta("SELECT CON_STATUS FROM CONTAS WHERE CON_ID = 80").texto(0), "S");
}

TEST_F(CargaPagar, ParcelaPagaEmOutroTerminalDepoisDaCargaRecusaASalvar)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("30");
        // Bill 31 is paid from another connection after the window loaded it as open, so what the
        // window holds is out of date when it saves.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "UPDATE CONTAS SET CON_STATUS = 'S', CON_PAG = '2026-12-14' WHERE CON_ID = 31", {}, [] {});
        // Taken after the other terminal's payment, so any difference later could come only from
        // this window's save.
        const QString antes = contas();
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, ATENCAO, core::MensagemRegistroAlterado(), Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(contas(), antes);
    }));
    EXPECT_EQ(cx().consulta("SELECT CON_STATUS FROM CONTAS WHERE CON_ID = 31").texto(0), "S");
}

TEST_F(CargaPagar, ContaMensalCarregadaESalvaGanhaUmGrupo)
{
    // A monthly bill carries no group in its log. grava writes Boleto as the document type, so the
    // next statement corrects it.
    grava({50, 1, 1, "CAD. MENS. 007 01/12/2026"});
    cx().executa("UPDATE CONTAS SET CON_DOCT = 'Mensal' WHERE CON_ID = 50");
    // Occupies group 3 with a link to a bill that does not exist. The save must then hand out the
    // next number, so the log ends in 4.
    vincula("3", {99});
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("50");
        EXPECT_EQ(w<QComboBox>("CmbDoc")->currentText(), "Mensal");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente Salvar ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "Conta(s) salva(s) com sucesso", Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(cx().consulta("SELECT CON_LOG FROM CONTAS WHERE CON_ID = 50").texto(0), "COD INTERMED - 4");
}

// ---- Month views ----------------------------------------------------------------------

TEST_F(CargaPagar, VisoesDoMesPorVencimentoEPagamentoComTotais)
{
    // Five bills for the view of 02/19: open ones are listed by due date, paid ones by payment
    // date. The line break in the notes of this one must show as an empty cell.
    Conta aberta {1, 1, 1, ""};
    aberta.venc = "2019-02-10";
    aberta.obs = "\r\n";
    grava(aberta);
    Conta outroSeculo {2, 1, 1, ""};
    // The month box holds two digits of the year, so 2119 matches 02/19 as well as 2019.
    outroSeculo.venc = "2119-02-11";
    grava(outroSeculo);
    Conta paga {3, 2, 3, ""};
    paga.status = "S";
    // Due in January but paid in February, so it belongs to February's paid list. Bill 4 is the
    // reverse case: due in February and paid in March.
    paga.venc = "2019-01-20";
    paga.pag = "2019-02-05";
    paga.desconto = "10";
    paga.acresc = "2.50";
    paga.obs = "PAGO NO CAIXA";
    grava(paga);
    Conta pagaVencendoNoMes {4, 1, 1, ""};
    pagaVencendoNoMes.status = "S";
    pagaVencendoNoMes.venc = "2019-02-15";
    pagaVencendoNoMes.pag = "2019-03-01";
    grava(pagaVencendoNoMes);
    Conta outraFirma {5, 1, 1, ""};
    outraFirma.venc = "2019-02-20";
    outraFirma.loja = "2";
    // The third decimal tests the rounding of the totals.
    outraFirma.varpac = "50.005";
    grava(outraFirma);
    concede();
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        digita("MskMes", "0219");
        QTest::keyClick(w("MskMes"), Qt::Key_Return);
        auto* pagar = w<core::Grade>("GrdPagar");
        auto* pagas = w<core::Grade>("GrdPagas");
        // The first data row stays empty; the bills follow it, latest due first.
        ASSERT_EQ(pagar->Rows(), 5);
        for (int c = 0; c < pagar->Cols(); ++c)
            EXPECT_EQ(pagar->TextMatrix(1, c), "") << c;
        // Row 4 is the last: 11/02/2119 comes first, then 20/02/2019, and 10/02/2019 last. The
        // open grid shows the supplier code without padding and the installment with a slash; the
        // paid grid below has "005" and a backslash.
        QStringList linha;
        for (int c = 0; c < pagar->Cols(); ++c)
            linha << pagar->TextMatrix(4, c);
        EXPECT_EQ(linha, (QStringList {"1", "1/1", "  7 - ALUGUEL", "10/02/2019", "300,00", "100,00", "NF 1", "Boleto",
                                       "5 - PAPELARIA", ""}));
        EXPECT_EQ(pagar->TextMatrix(2, 0), "2");
        EXPECT_EQ(pagar->TextMatrix(3, 0), "5");
        ASSERT_EQ(pagas->Rows(), 3);
        linha.clear();
        for (int c = 0; c < pagas->Cols(); ++c)
            linha << pagas->TextMatrix(2, c);
        EXPECT_EQ(linha, (QStringList {"3", "2\\3", "  7 - ALUGUEL", "20/01/2019", "05/02/2019", "92,50", "100,00",
                                       "10,00", "2,50", "NF 1", "005 - PAPELARIA", "PAGO NO CAIXA"}));
        // Open: 100 + 100 + 50.005 = 250.005, shown as 250,01. Paid: 100 - 10 + 2.50 = 92.50.
        // Together 342.505, shown as 342,51.
        EXPECT_EQ(w<QLineEdit>("MskTdev")->text(), "250,01");
        EXPECT_EQ(w<QLineEdit>("MskTpago")->text(), "92,50");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->text(), "342,51");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->palette().color(QPalette::Text), QColor(0, 255, 0));

        // Firm 1 only.
        w<QComboBox>("CMBEMPRESAS3")->setEditText("1 - LOJA CENTRO");
        digita("MskMes", "0219");
        QTest::keyClick(w("MskMes"), Qt::Key_Return);
        // Bill 5 of firm 2 is gone. celulas stops before the last row, so it gives the empty first
        // row and bill 2, and bill 1 is read separately.
        EXPECT_EQ(celulas(pagar, 0), (QStringList {"", "2"}));
        EXPECT_EQ(pagar->TextMatrix(pagar->Rows() - 1, 0), "1");

        // The paid one of March.
        digita("MskMes", "0319");
        QTest::keyClick(w("MskMes"), Qt::Key_Return);
        // Row 1 of the paid grid stays empty too, so the first paid bill is in row 2.
        EXPECT_EQ(pagas->TextMatrix(2, 0), "4");
        EXPECT_EQ(pagar->Rows(), 2);
        EXPECT_EQ(w<QLineEdit>("MskTdev")->text(), "0,00");
    }));
}

TEST_F(CargaPagar, TotalNegativoEmVermelho)
{
    // 10 - 25 + 0 = -15. No month is typed: the window opens on 12/26, the month of the pinned
    // clock, in which this payment falls.
    Conta paga {3, 1, 1, ""};
    paga.status = "S";
    paga.pag = "2026-12-05";
    paga.varpac = "10";
    paga.desconto = "25";
    grava(paga);
    concede();
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->text(), "-15,00");
        EXPECT_EQ(w<QLineEdit>("MskTtotal")->palette().color(QPalette::Text), QColor(255, 0, 0));
    }));
}

TEST_F(CargaPagar, SetasEMesIncorreto)
{
    struct Caso {
        const char* digitado;
        const char* botao;   // nullptr: Enter
        const char* mes;     // the box afterwards
        bool incorreto;
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        // The arrows carry over the year in both directions. Letters do not get past the mask, and
        // the arrow then shows the current month, 12/26, rather than the one after it. Enter on
        // month 13 or on an incomplete month is refused, and the box returns to its empty prompt.
        for (const Caso& c : {Caso {"1219", "CMDPROXIMO", "01/20", false}, Caso {"0120", "CMDANTERIOR", "12/19", false},
                              Caso {"abcd", "CMDPROXIMO", "12/26", false}, Caso {"1319", nullptr, "__/__", true},
                              Caso {"ab19", nullptr, "__/__", true}}) {
            SCOPED_TRACE(c.digitado);
            digita("MskMes", c.digitado);
            testsupport::ScriptedInteraction roteiro;
            if (c.incorreto)
                roteiro.expect(Icon::Critical, ATENCAO, "Data incorreta", Button::Ok);
            if (c.botao)
                clica(c.botao);
            else
                QTest::keyClick(w("MskMes"), Qt::Key_Return);
            roteiro.verifyDone();
            EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), c.mes);
        }
    }));
}

TEST_F(CargaPagar, PintoresDasLinhasPelasDatas)
{
    concede();
    EXPECT_TRUE(naTela([&] {
        auto* pagar = w<core::Grade>("GrdPagar");
        // One day before, on and after the pinned day. Each row goes in before the last one, so
        // the three occupy rows 1 to 3 in this order.
        for (const char* d : {"13/12/2026", "14/12/2026", "15/12/2026"})
            pagar->adicionaCelulas({"1", "1/1", "X", QString::fromLatin1(d)}, pagar->Rows() - 1);
        // In row order: overdue, due today, due later.
        const int cores[] = {255, 0, 32768};
        for (int l = 1; l <= 3; ++l) {
            pagar->setRow(l);
            // The painter gets no argument and works on the current row, so the row has to be set
            // before the call.
            form().COLORE_PAGAR();
            for (int c = 0; c < pagar->Cols(); ++c) {
                // Set again for each cell, because the colours are read from the current cell and
                // the painter may have moved it.
                pagar->setRow(l);
                pagar->setCol(c);
                EXPECT_EQ(pagar->CellForeColor(), cores[l - 1]) << l << " " << c;
                EXPECT_EQ(pagar->CellBackColor(), 0xFFFFFF) << l << " " << c;
            }
        }
        auto* pagas = w<core::Grade>("GrdPagas");
        for (int l = 0; l < 3; ++l)
            pagas->adicionaCelulas({"1"}, pagas->Rows() - 1);
        const QDate venc(2026, 12, 14);
        // Paid a day early, on the due day and a day late. Here both dates are passed in, so the
        // cells of the row need not hold any.
        const std::pair<QDate, int> casos[] = {{venc.addDays(-1), 0xFFC0C0}, {venc, 0xFFFFFF}, {venc.addDays(1), 6183423}};
        for (int l = 1; l <= 3; ++l) {
            pagas->setRow(l);
            form().COLORE_PAGAS(venc, casos[l - 1].first);
            for (int c = 0; c < pagas->Cols(); ++c) {
                pagas->setRow(l);
                pagas->setCol(c);
                EXPECT_EQ(pagas->CellBackColor(), casos[l - 1].second) << l << " " << c;
            }
        }
    }));
}

// ---- Payment --------------------------------------------------------------------------

struct PagamentoPagarTeste : CargaPagar {
    // One code shorter than three digits and one longer: the first appears in the list as " 12",
    // the second as "1234".
    void preparaContas()
    {
        conta(12, "BANCO NORTE", "CORRENTE", "0001", "123-4");
        conta(1234, "COFRE", "CAIXA", "0", "0");
    }
    void pagaPorCodigo(const QString& codigo)
    {
        abas()->setCurrentIndex(4);
        digita("TxtCodigo", codigo);
        QTest::keyClick(w("TxtCodigo"), Qt::Key_Return);
    }
    // Sets the text directly, so it also takes an empty text or the prompt that is no account.
    void escolheConta(const QString& item) { w<QComboBox>("cmbTipo")->setEditText(item); }
};

TEST_F(PagamentoPagarTeste, VerificacoesDoPagamentoNaOrdem)
{
    lancamentoDeTres();
    preparaContas();
    struct Caso {
        const char* nome;
        // Spoils one or more fields of a payment that is otherwise complete. A null titulo means
        // the program's title.
        std::function<void(PagamentoPagarTeste&)> estraga;
        const char* titulo;
        const char* mensagem;
        const char* campo;
    };
    // 31022025 has the form of a date, but 31 February does not exist. The last case spoils value
    // and date together, and the message about the date shows that the date is checked before the
    // value.
    const QList<Caso> casos {
        {"codigo", [](PagamentoPagarTeste& t) { t.digita("TxtCodigo", "3a"); }, nullptr,
         "Favor digitar o código da conta", "TxtCodigo"},
        {"dia", [](PagamentoPagarTeste& t) { t.digita("MskPago", "31022025"); }, nullptr,
         "Favor digitar a data do pagamento da conta", "MskPago"},
        {"conta", [](PagamentoPagarTeste& t) { t.escolheConta("Selecione o Banco"); }, "Atenção",
         "Favor selecionar a origem do dinheiro usado para efetuar esse pagamento ", "cmbTipo"},
        {"conta_vazia", [](PagamentoPagarTeste& t) { t.escolheConta(""); }, "Atenção",
         "Favor selecionar a origem do dinheiro usado para efetuar esse pagamento ", "cmbTipo"},
        {"valor", [](PagamentoPagarTeste& t) { t.digita("MskValorPago", "0"); }, nullptr, "Favor digitar o valor pago",
         "MskValorPago"},
        {"dia_e_valor",
         [](PagamentoPagarTeste& t) {
             t.digita("MskValorPago", "0");
             t.digita("MskPago", "");
         },
         nullptr, "Favor digitar a data do pagamento da conta", "MskPago"},
    };
    concede();
    EXPECT_TRUE(naTela([&] {
        // Every round loads bill 31 and picks an account again, so nothing spoiled in the round
        // before remains.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            pagaPorCodigo("31");
            escolheConta(" 12 - BANCO NORTE - CORRENTE - Agência:0001 /  Conta:123-4");
            c.estraga(*this);
            testsupport::ScriptedInteraction roteiro;
            // The question is asked before the fields are checked, so each case needs a Yes first
            // and then the message about its field.
            roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente efetuar esse pagamento ?",
                           Button::Yes, Button::No);
            roteiro.expect(Icon::Critical, c.titulo ? QString::fromUtf8(c.titulo) : platform::programTitle(),
                           c.mensagem, Button::Ok);
            clica("btnpagamento");
            roteiro.verifyDone();
            EXPECT_EQ(foco(), w(c.campo));
        }
    }));
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS WHERE CON_STATUS = 'S'").texto(0), "0");
}

TEST_F(PagamentoPagarTeste, PagarPeloCodigoGravaTudoNumComandoEEstornarMantemODia)
{
    lancamentoDeTres();
    preparaContas();
    concede();
    EXPECT_TRUE(naTela([&] {
        pagaPorCodigo("31");
        // By code the value is the launch's total.
        EXPECT_EQ(w<QLineEdit>("MskValorPago")->text(), "300,00");
        EXPECT_EQ(w<QLineEdit>("TxtParc")->text(), " 2 /  3");
        EXPECT_EQ(w<QLineEdit>("Text1")->text(), "005 - PAPELARIA");
        EXPECT_EQ(w<core::MascaraEdit>("MskPago")->text(), "14/12/2026");
        EXPECT_EQ(w<QComboBox>("cmbTipo")->currentText(), "Selecione o Banco");
        // Replaces the launch total with the amount of this one installment.
        digita("MskValorPago", "100,00");
        digita("MskDesconto", "10,00");
        digita("MskJuros", "2,50");
        // The total is checked only after the focus has left the interest box: 100 - 10 + 2.50 =
        // 92,50.
        w("Text2")->setFocus();
        EXPECT_EQ(w<QLabel>("LBLVALORTOT")->text(), "92,50");
        // Only the code in front of the text is stored, 1234 in CON_FORMA_PAG.
        escolheConta("1234 - COFRE - CAIXA - Agência:0 /  Conta:0");
        digita("Text2", "CH 77");
        auto* obs = w<QPlainTextEdit>("TxtObsPag");
        // The line break is stored as three blanks, and loading turns them back into a break, as
        // the test with LINHA UM shows.
        obs->setPlainText("PRIMEIRA\nSEGUNDA");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente efetuar esse pagamento ?",
                       Button::Yes, Button::No);
        // After the payment the window goes on to offer the receipt and the reversal. Both are
        // declined, so the bill stays paid.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja emitir o recibo?", Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja estornar essa Conta?", Button::No, Button::No);
        clica("btnpagamento");
        roteiro.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 0);
        EXPECT_EQ(w<QLineEdit>("TxtCodigo")->text(), "");
        EXPECT_EQ(w<QLabel>("LBLVALORTOT")->text(), "");
    }));
    // The CASTs make the server deliver dates and amounts as text, which is why the amounts come
    // with the column's three decimals, 10.000 and 2.500.
    const core::Registros r = cx().consulta(
        "SELECT CON_STATUS, CON_FORMA_PAG, CON_CHQ, CAST(CON_PAG AS CHAR), CAST(CON_DESCONTO AS CHAR), "
        "CAST(CON_ACRESC AS CHAR), CON_OBS FROM CONTAS WHERE CON_ID = 31");
    QStringList c;
    for (int i = 0; i < r.colunas(); ++i)
        c << r.texto(i);
    EXPECT_EQ(c, (QStringList {"S", "1234", "CH 77", "2026-12-14", "10.000", "2.500", "PRIMEIRA   SEGUNDA"}));

    // The paid row double-clicked: receipt No, reversal Yes; the day paid stays.
    EXPECT_TRUE(naTela([&] {
        // The window is opened anew, so the paid row comes from the table and not from what the
        // first window still held.
        digita("MskMes", "1226");
        QTest::keyClick(w("MskMes"), Qt::Key_Return);
        auto* pagas = w<core::Grade>("GrdPagas");
        ASSERT_EQ(pagas->Rows(), 3);
        abas()->setCurrentIndex(0);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja emitir o recibo?", Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja estornar essa Conta?", Button::Yes, Button::No);
        testsupport::duploClique(*pagas, 2, 2);
        roteiro.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 1);
        // The reversed bill is open again, and the view moves to the month it is due in: bill 31
        // falls due on 10/01/2027.
        EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), "01/27");
    }));
    EXPECT_EQ(cx().consulta("SELECT CON_STATUS, CAST(CON_PAG AS CHAR) FROM CONTAS WHERE CON_ID = 31").texto(0), "N");
    EXPECT_EQ(cx().consulta("SELECT CAST(CON_PAG AS CHAR) FROM CONTAS WHERE CON_ID = 31").texto(0), "2026-12-14");
}

TEST_F(PagamentoPagarTeste, PeloGradeOValorDaParcelaEAsObservacoesEmDuasLinhas)
{
    lancamentoDeTres();
    // 120 for the installment against 300 for the launch, so the value shown tells which one was
    // taken. From the grid it is the installment's, while by typed code it is the launch total.
    cx().executa("UPDATE CONTAS SET CON_OBS = 'LINHA UM   LINHA DOIS', CON_VARPAC = 120 WHERE CON_ID = 30");
    preparaContas();
    concede();
    EXPECT_TRUE(naTela([&] {
        auto* pagar = w<core::Grade>("GrdPagar");
        ASSERT_EQ(pagar->Rows(), 3);
        testsupport::ScriptedInteraction roteiro;
        // No leads to the payment tab with the bill loaded; Yes, in the next test, leads to the
        // launch tab.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja completar os dados?", Button::No, Button::No);
        testsupport::duploClique(*pagar, 2, 2);
        roteiro.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 4);
        EXPECT_EQ(w<QLineEdit>("TxtCodigo")->text(), "30");
        EXPECT_EQ(w<QLineEdit>("MskValorPago")->text(), "120,00");
        EXPECT_EQ(w<QPlainTextEdit>("TxtObsPag")->toPlainText(), "LINHA UM\nLINHA DOIS");
        EXPECT_EQ(foco(), w("MskPago"));
    }));
}

TEST_F(PagamentoPagarTeste, DuploCliqueSimCarregaOLancamento)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        auto* pagar = w<core::Grade>("GrdPagar");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja completar os dados?", Button::Yes, Button::No);
        // Row 2 is the first bill, because row 1 stays empty. Bills 31 and 32 are due in later
        // months and are not in this view.
        testsupport::duploClique(*pagar, 2, 2);
        roteiro.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 3);
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "30");
        EXPECT_EQ(foco(), w("TxtDoc")) << (foco() ? foco()->objectName().toStdString() : "none");
        // The clicked row green, the others white.
        pagar->setRow(2);
        pagar->setCol(0);
        EXPECT_EQ(pagar->CellBackColor(), 65280);
    }));
}

TEST_F(PagamentoPagarTeste, DoisTerminaisPagandoAMesmaParcelaSoUmPaga)
{
    lancamentoDeTres();
    preparaContas();
    concede();
    EXPECT_TRUE(naTela([&] {
        pagaPorCodigo("32");
        escolheConta(" 12 - BANCO NORTE - CORRENTE - Agência:0001 /  Conta:123-4");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja realmente efetuar esse pagamento ?",
                       Button::Yes, Button::No);
        // The payment finds the bill already paid and says so, but the questions about receipt and
        // reversal still follow.
        roteiro.expect(Icon::Information, ATENCAO, "Essa conta ja foi paga", Button::Ok);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja emitir o recibo?", Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja estornar essa Conta?", Button::No, Button::No);
        // The other workstation pays it after this one read it open.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "UPDATE CONTAS SET CON_STATUS = 'S', CON_FORMA_PAG = '3', CON_PAG = '2026-12-13' WHERE CON_ID = 32 "
            "AND CON_STATUS <> 'S'",
            {}, [&] { clica("btnpagamento"); });
        roteiro.verifyDone();
    }));
    // Account 3 of the other terminal must remain; 12 here would mean that this window had
    // overwritten the first payment.
    EXPECT_EQ(cx().consulta("SELECT CON_FORMA_PAG FROM CONTAS WHERE CON_ID = 32").texto(0), "3");
}

TEST_F(PagamentoPagarTeste, ReciboDaParcelaComSuaFirmaSeuCredorEOValorPago)
{
    // Paid 100 - 10 + 2.50 = 92,50. It belongs to firm 2, so a receipt that took the first firm
    // instead would print LOJA CENTRO.
    Conta c {40, 2, 3, "COD INTERMED - 5"};
    c.status = "S";
    c.pag = "2026-12-10";
    c.desconto = "10";
    c.acresc = "2.50";
    c.loja = "2";
    grava(c);
    concede();
    EXPECT_TRUE(naTela([&] {
        // Every firm in view.
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        digita("MskMes", "1226");
        QTest::keyClick(w("MskMes"), Qt::Key_Return);
        auto* pagas = w<core::Grade>("GrdPagas");
        ASSERT_EQ(pagas->Rows(), 3);
        abas()->setCurrentIndex(0);
        QString texto;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja emitir o recibo?", Button::Yes, Button::No);
        // The text is taken out while the preview is open and kept in texto, which lives outside
        // the callback, for the checks after the dialog has closed.
        roteiro.expectModal("ActiveRECIBO", [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, amb.raiz() + "/recibo.pdf");
            return int(QDialog::Accepted);
        });
        roteiro.expect(Icon::Question, ATENCAO, "Deseja estornar essa Conta?", Button::No, Button::No);
        testsupport::duploClique(*pagas, 2, 2);
        roteiro.verifyDone();
        // Runs of blanks and line breaks become single blanks, so the checks do not depend on the
        // layout of the page.
        const QString simples = texto.simplified();
        for (const char* parte : {"92,50", "ARMAZEM SUL", "PAPELARIA", "2/3", "ALUGUEL"})
            EXPECT_TRUE(simples.contains(QString::fromUtf8(parte))) << parte << "\n" << simples.toStdString();
        EXPECT_FALSE(simples.contains("LOJA CENTRO")) << simples.toStdString();
    }));
}

TEST_F(PagamentoPagarTeste, DescontoComDuasVirgulasNaoEntraNaCaixa)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        pagaPorCodigo("30");
        // The keys go in one by one. The second comma is dropped as it is typed, and the 3 after
        // it is still accepted, giving 1,23.
        digita("MskDesconto", "1,2,3");
        EXPECT_EQ(w<QLineEdit>("MskDesconto")->text(), "1,23");
    }));
}

} // namespace
