// The forecast tab and the reports of the payables window, opened from its
// menu entry: the forecast buttons, "Imprimir", "Relatório" and "Relatorio
// Resumido", with CONTAS_TMP, the grid and the printed pages read back.
#include "janelapagar.h"

#include "finance/payables/previsaopagar.h"
#include "finance/payables/relatoriospagar.h"
#include "platform/sistema.h"
#include "support/documentosgerados.h"

using namespace janelapagar;

namespace {

// Every station's rows are read, with no filter on CNT_TERMINAL, so a row written under a wrong
// terminal name shows up too. The sort on terminal, due date and code fixes the text, and an empty
// table gives an empty string.
QString tmp()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT CNT_TERMINAL, CNT_COD, CNT_VENC, CNT_STATUS, CNT_VARPAC FROM "
                                           "CONTAS_TMP ORDER BY CNT_TERMINAL, CNT_VENC, CNT_COD");
         !r.eof(); r.proximo())
        l << QStringList {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)}.join(',');
    return l.join(' ');
}

// Row 0 is the heading, so the first bill is row 1. The cell count follows the grid's current
// columns, which differ between paid and open bills.
QStringList linhaDaGrade(const core::Grade* g, int linha)
{
    QStringList l;
    for (int c = 0; c < g->Cols(); ++c)
        l << g->TextMatrix(linha, c);
    return l;
}

// The printed lines of a report, blanks squeezed.
QStringList linhasImpressas(const QString& texto)
{
    // Column gaps shrink to one blank and blank lines vanish, so index 0 is the first line with
    // text on it. The NFC step joins a letter and a separate accent into one character; without it
    // an "ã" read back from a PDF in two parts would not equal the literal in a test.
    QStringList l;
    for (const QString& linha : texto.split('\n'))
        if (!linha.simplified().isEmpty())
            l << linha.simplified().normalized(QString::NormalizationForm_C);
    return l;
}

// Adds to the payables fixture a named station, a second company, a supplier with an accent mark
// in the name and a card account. A test seeds its bills, then inside naTela fills the period,
// clicks a forecast button and prints through previa; CONTAS_TMP is checked at the end.
struct PrevisaoPagar : ContasPagar {
    PrevisaoPagar()
    {
        // tmp() reads the whole of CONTAS_TMP and every plan entry in CAD_CONTAS can add projected
        // bills, so rows left by an earlier test would change the expected results.
        for (const char* t : {"CONTAS_TMP", "CAD_CONTAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // The station name marks the rows of CONTAS_TMP, where it is stored in lower case: CAIXA-1
        // is read back as caixa-1.
        platform::setNomeComputador("CAIXA-1");
        firma(12, "FILIAL DOZE");
        // The name holds an acute accent where an apostrophe would be expected; the creditor
        // search turns a typed apostrophe into the same mark.
        fornecedor(8, "D´ÁVILA MATERIAIS");
        conta(12, "CARTAO", "CREDITO", "0", "0");
        concede();
    }
    // The station name outlives the fixture object, so it is emptied here to keep it from reaching
    // the next test.
    ~PrevisaoPagar() override { platform::setNomeComputador(QString()); }
    core::Grade* grade() { return w<core::Grade>("GRDPlanCon"); }
    // Dates are typed as eight digits, day first: "01122026" stands for 01/12/2026. The tab is
    // chosen first so that the boxes are showing when the keys arrive, and Return after each date
    // runs the window's own check of it.
    void periodo(const QString& inicio, const QString& fim)
    {
        abas()->setCurrentIndex(5);
        digita("MskIniplan", inicio);
        QTest::keyClick(w("MskIniplan"), Qt::Key_Return);
        digita("MskFimPlan", fim);
        QTest::keyClick(w("MskFimPlan"), Qt::Key_Return);
    }
    // The preview of a report, printed to a PDF and read back.
    QString previa(testsupport::ScriptedInteraction& roteiro, const char* layout)
    {
        // Call this before the click that opens the preview, because it only registers what to do
        // with the dialog. The text is filled in while the dialog is up, so read it from m_previas
        // after the click; the returned string is always empty. The shared pointer keeps the
        // target alive for both the callback and the list.
        auto texto = std::make_shared<QString>();
        roteiro.expectModal(layout, [this, texto, layout](QDialog* d) {
            *texto = testsupport::textoDaPrevia(d, amb.raiz() + "/" + layout + ".pdf");
            return int(QDialog::Accepted);
        });
        m_previas.append(texto);
        return {};
    }
    // One text for each previa call, in call order: value(0) is the first preview registered. It
    // stays empty until its dialog has been shown.
    QList<std::shared_ptr<QString>> m_previas;
};

// The bill is installment 2 of 3, with status S and a due date equal to the payment date. Amounts
// are strings with a decimal point, as the SQL takes them; the screen shows them with a comma.
Conta paga(int id, const QString& pag, const QString& varpac, const QString& desconto, const QString& acresc)
{
    Conta c {id, 2, 3, ""};
    c.status = "S";
    c.pag = pag;
    c.venc = pag;
    c.varpac = varpac;
    c.desconto = desconto;
    c.acresc = acresc;
    c.obs = "PAGO";
    return c;
}

// The net amount is installment plus surcharge minus discount: 100,00 + 2,50 - 10,00 = 92,50.
// Grid, total box, printed page and CONTAS_TMP must all agree on it.
TEST_F(PrevisaoPagar, PagasComDescontoEAcrescimoNaGradeENaImpressao)
{
    grava(paga(3, "2026-12-05", "100.00", "10.00", "2.50"));
    Conta outraConta = paga(4, "2026-12-06", "50.00", "0", "0");
    cx().executa("UPDATE CONTAS SET CON_FORMA_PAG = '3' WHERE CON_ID = 3");
    grava(outraConta);
    // Bill 4 falls inside the period but is tied to account 12, so choosing account 3 must leave
    // its 50,00 out of every total.
    cx().executa("UPDATE CONTAS SET CON_FORMA_PAG = '12' WHERE CON_ID = 4");
    EXPECT_TRUE(naTela([&] {
        periodo("01122026", "31122026");
        w<QComboBox>("CMBEMPRESAS2")->setEditText("1 - LOJA CENTRO");
        // The money account applies to paid bills: account 3 only.
        w<QComboBox>("Combo1")->setEditText("  3 - BANCO - CHEQUE - Agência:1 /  Conta:2");
        clica("SkinButton1");
        EXPECT_EQ(linhaDaGrade(grade(), 1),
                  (QStringList {"3", "NF 1", "2/3", "  7 - ALUGUEL", "05/12/2026", "05/12/2026", "300,00", "100,00",
                                "2,50", "10,00", "92,50", "PAGO", "Boleto", "5 - PAPELARIA"}));
        // Three rows for a single listed bill: the heading and one further row are counted besides
        // it.
        EXPECT_EQ(grade()->Rows(), 3);
        EXPECT_EQ(w<QLineEdit>("MskTotPrevi")->text(), "92,50");
        EXPECT_EQ(core::LOJA_ATUAL(), "1");
        testsupport::ScriptedInteraction roteiro;
        previa(roteiro, "ActivePrevisao");
        clica("btnimpprecon");
        roteiro.verifyDone();
        const QStringList impresso = linhasImpressas(*m_previas.value(0));
        EXPECT_EQ(impresso.value(0), "CONTAS PAGAS ENTRE 01/12/2026 E 31/12/2026 Data de Emissão14/12/2026");
        EXPECT_TRUE(impresso.contains("NF 1 7 - ALUGUEL 300,00 100,00 2,50 10,00 92,50 2/3 Boleto"))
            << impresso.join('\n').toStdString();
        EXPECT_TRUE(impresso.contains("Dt.Vc 05/12/2026 Dt.Pg 05/12/2026 Fornecedor 5 - PAPELARIA"))
            << impresso.join('\n').toStdString();
        EXPECT_TRUE(impresso.contains("TOTAL 92,50")) << impresso.join('\n').toStdString();
        EXPECT_TRUE(impresso.contains("TOTAL GERAL 92,50")) << impresso.join('\n').toStdString();
    }));
    // Read after naTela has returned, so the station's rows are still there once the work in the
    // window is over. The stored amount is the net one.
    EXPECT_EQ(tmp(), "caixa-1,3,05/12/2026,S,92,5");
}

TEST_F(PrevisaoPagar, AbertasSemContaDinheiroComMensaisProjetadasForaDaListaEOrdens)
{
    // Of the launch, bills 30 and 31 fall due inside the period, on 10/12/2026 and 10/01/2027, at
    // 100,00 each.
    lancamentoDeTres();
    // Bill 31 gets account 12 while the box will name account 3. It must be listed all the same,
    // because the account does not narrow the open bills and the button resets that box.
    cx().executa("UPDATE CONTAS SET CON_FORMA_PAG = '12' WHERE CON_ID = 31");
    EXPECT_TRUE(naTela([&] {
        // A plan entry whose bills the window has not made yet.
        cx().executa("INSERT INTO CAD_CONTAS (PCM_COD, PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR) VALUES "
                     "(9, '1 - LOJA CENTRO', 'SALA', 5, 10, 'TAXAS', 40)");
        periodo("01122026", "31012027");
        w<QComboBox>("CMBEMPRESAS2")->setEditText("");
        w<QComboBox>("Combo1")->setEditText("  3 - BANCO");
        clica("SkinButton2");
        EXPECT_EQ(w<QComboBox>("Combo1")->currentText(), "Selecione o Banco");
        // Newest first on screen.
        EXPECT_EQ(celulas(grade(), 0), (QStringList {"31", "30"}));
        // An open bill fills eleven cells against fourteen for a paid one: those for surcharge,
        // discount and net amount are absent.
        EXPECT_EQ(linhaDaGrade(grade(), 2),
                  (QStringList {"30", "NF 1/1", "1/3", "  7 - ALUGUEL", "10/12/2026", "", "300,00", "100,00", "", "Boleto",
                                "5 - PAPELARIA"}));
        // Two bills of 100,00. The plan entry's 40 for each of the two months is in CONTAS_TMP but
        // not in this total.
        EXPECT_EQ(w<QLineEdit>("MskTotPrevi")->text(), "200,00");
        testsupport::ScriptedInteraction roteiro;
        previa(roteiro, "ActivePrevisao");
        clica("btnimpprecon");
        roteiro.verifyDone();
        const QString impresso = linhasImpressas(*m_previas.value(0)).join('\n');
        // Oldest first in print; the projected bills left out.
        EXPECT_LT(impresso.indexOf("NF 1/1"), impresso.indexOf("NF 1/2")) << impresso.toStdString();
        EXPECT_FALSE(impresso.contains("TAXAS")) << impresso.toStdString();
        EXPECT_TRUE(impresso.startsWith("CONTAS APAGAR ENTRE 01/12/2026 E 31/01/2027 Data de Emissão14/12/2026"))
            << impresso.toStdString();
        EXPECT_TRUE(impresso.contains("TOTAL GERAL 200,00")) << impresso.toStdString();
    }));
    // The plan entry yields one row a month on its day 10, with code 0 and status M. Code 0 sorts
    // ahead of 30 and 31 on the same date, which is why each projected row comes first.
    EXPECT_EQ(tmp(), "caixa-1,0,10/12/2026,M,40 caixa-1,30,10/12/2026,N,100 caixa-1,0,10/01/2027,M,40 "
                     "caixa-1,31,10/01/2027,N,100");
}

// Companies 1, 2 and 12 have one bill each. A filter that matched only part of the code would mix
// them up, as both 1 and 2 occur in 12.
TEST_F(PrevisaoPagar, CredorLimpoFirmaPeloCodigoInteiroECredorComAspasLiteral)
{
    Conta avila {5, 1, 1, ""};
    avila.credor = 8;
    grava(avila);
    Conta doze {6, 1, 1, ""};
    doze.loja = "12";
    grava(doze);
    Conta dois {7, 1, 1, ""};
    dois.loja = "2";
    grava(dois);
    EXPECT_TRUE(naTela([&] {
        periodo("01122026", "31122026");
        struct Caso {
            const char* firma;
            QString credor;
            QString limpo;
            QStringList codigos;
        };
        // The creditor text is rewritten before the search: digits, %, _ and the double quote are
        // dropped and an apostrophe becomes an acute accent. So "d'ávila 2" turns into "d´ávila "
        // with its trailing blank and still finds bill 5, while the 300 letters X stay whole and
        // find nothing.
        const QList<Caso> casos {
            {"", "d'ávila 2", "d´ávila ", {"5"}},
            {"12 - FILIAL DOZE", "", "", {"6"}},
            {"1 - LOJA CENTRO", "", "", {"5"}},
            {"", "", "", {"5", "6", "7"}},
            {"", "50%_\"'" + QString(300, 'X'), "´" + QString(300, 'X'), {}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.credor.left(20).toStdString() + " " + c.firma);
            // All cases run in the same window, so both boxes are set each time, even to empty
            // text, or the previous case's filter would remain.
            w<QComboBox>("CMBEMPRESAS2")->setEditText(c.firma);
            w<QComboBox>("txtplancredor")->setEditText(c.credor);
            clica("SkinButton2");
            EXPECT_EQ(w<QComboBox>("txtplancredor")->currentText(), c.limpo);
            QStringList achados = celulas(grade(), 0);
            // The cases state which bills are found, not their order on screen, so the codes are
            // sorted before comparing.
            achados.sort();
            EXPECT_EQ(achados, c.codigos);
        }
    }));
}

// No path here may write to CONTAS_TMP: printing with no forecast made, a period that is no real
// date, and an end before its start.
TEST_F(PrevisaoPagar, PeriodoFaltandoDataInvalidaEImpressaoVazia)
{
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(5);
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::None, platform::programTitle(), "Registro não Encontrado.", Button::Ok);
            clica("btnimpprecon");
            roteiro.verifyDone();
        }
        // An impossible start: the forecast asks for the period; Enter empties it.
        digita("MskIniplan", "31022025");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::None, platform::programTitle(), "Favor selecionar o período a ser pesquisado",
                           Button::Ok);
            clica("SkinButton1");
            roteiro.verifyDone();
            EXPECT_EQ(foco(), w("MskIniplan"));
        }
        // Return treats the impossible 31/02/2025 differently from the button: it empties the box
        // without a message and moves on to the end date.
        QTest::keyClick(w("MskIniplan"), Qt::Key_Return);
        EXPECT_EQ(w<QLineEdit>("MskIniplan")->text(), "__/__/____");
        EXPECT_EQ(foco(), w("MskFimPlan"));
        // An end before the start.
        digita("MskIniplan", "01122026");
        digita("MskFimPlan", "01112026");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, platform::programTitle(), "Data Inválida", Button::Ok);
        // Leaving the end box triggers the check of the two dates, so the message has to be
        // scripted before the focus moves.
        w("MskIniplan")->setFocus();
        roteiro.verifyDone();
        EXPECT_EQ(w<QLineEdit>("MskFimPlan")->text(), "__/__/____");
    }));
    EXPECT_EQ(tmp(), "");
}

// Station caixa-2 prepares the paid bills while this window prepares the open ones. Both use
// CONTAS_TMP, so clearing or reading it without regard to the terminal would lose or mix rows.
TEST_F(PrevisaoPagar, DuasEstacoesAoMesmoTempoCadaUmaComAsSuas)
{
    grava(paga(3, "2026-12-05", "100.00", "10.00", "2.50"));
    lancamentoDeTres();
    EXPECT_TRUE(naTela([&] {
        periodo("01122026", "31122026");
        w<QComboBox>("CMBEMPRESAS2")->setEditText("");
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outra) {
                // The other station calls the preparation directly on its own connection, with the
                // terminal name passed in instead of taken from the computer. The month is the one
                // of the period, written MM/yy.
                finance::payables::FiltroPrevisao f;
                f.pagas = true;
                f.inicio = QDate(2026, 12, 1);
                f.fim = QDate(2026, 12, 31);
                f.mes = "12/26";
                finance::payables::PreparaPrevisao(outra, f, "caixa-2");
            },
            [&] { clica("SkinButton2"); });
        EXPECT_EQ(celulas(grade(), 0), (QStringList {"30"}));
        testsupport::ScriptedInteraction roteiro;
        previa(roteiro, "ActivePrevisao");
        clica("btnimpprecon");
        roteiro.verifyDone();
        const QString impresso = linhasImpressas(*m_previas.value(0)).join('\n');
        EXPECT_TRUE(impresso.contains("TOTAL GERAL 100,00")) << impresso.toStdString();
    }));
    // Both sets survive side by side: 100 for the open bill here, and 92,5 net for the paid bill
    // of the other station.
    EXPECT_EQ(tmp(), "caixa-1,30,10/12/2026,N,100 caixa-2,3,05/12/2026,S,92,5");
}

// ---- Reports ---------------------------------------------------------------------------

TEST_F(PrevisaoPagar, RelatorioDasPagasDoMesComTotalLiquido)
{
    // Gross is 100,00 + 50,00 = 150,00; net is 90,00 after the discount plus 55,00 with the
    // surcharge, 145,00.
    grava(paga(3, "2026-12-05", "100.00", "10.00", "0"));
    grava(paga(4, "2026-12-06", "50.00", "0", "5.00"));
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        testsupport::ScriptedInteraction roteiro;
        previa(roteiro, "ActvContasPg");
        clica("cmdRel");
        roteiro.verifyDone();
        const QStringList impresso = linhasImpressas(*m_previas.value(0));
        EXPECT_TRUE(impresso.contains("Total R$ 150,00 145,00")) << impresso.join('\n').toStdString();
        EXPECT_TRUE(impresso.contains("3 2 7 - ALUGUEL 05/12/2026 05/12/2026 100,00 10,00 0,00 PAPELARIA"))
            << impresso.join('\n').toStdString();
        // A month without paid bills: nothing.
        digita("MskMes", "0119");
        // Nothing is scripted, since neither a preview nor a message is expected for January 2019.
        testsupport::ScriptedInteraction vazio;
        clica("cmdRel");
        vazio.verifyDone();
    }));
}

// Bills are grouped by the number before the description, whatever its padding: "007 - ALUGUEL"
// joins code 7, giving 92,50 + 10,00 = 102,50. TAXAS has no number and goes under 000 with 2,50.
// The bill of company 12 is filtered out, so the total is 105,00, printed with three decimals.
TEST_F(PrevisaoPagar, ResumoPorCodigoEDescricao)
{
    Conta tres = paga(3, "2026-12-05", "100.00", "10.00", "2.50");
    grava(tres);
    Conta zeros = paga(4, "2026-12-06", "10.00", "0", "0");
    zeros.desc = "007 - ALUGUEL";
    grava(zeros);
    Conta taxas = paga(5, "2026-12-07", "2.50", "0", "0");
    taxas.desc = "TAXAS";
    grava(taxas);
    Conta doze = paga(6, "2026-12-07", "1.00", "0", "0");
    doze.loja = "12";
    grava(doze);
    cx().executa("INSERT INTO CAD_CONTAS (PCM_COD, PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR) VALUES "
                 "(7, '1 - LOJA CENTRO', 'SALA DA FRENTE', 5, 10, 'ALUGUEL', 40)");
    // The log names plan entry 7, inserted just above, whose note SALA DA FRENTE is expected in
    // the printed line.
    cx().executa("UPDATE CONTAS SET CON_LOG = 'CAD. MENS.     7' WHERE CON_ID = 3");
    EXPECT_TRUE(naTela([&] {
        abas()->setCurrentIndex(5);
        {
            testsupport::ScriptedInteraction roteiro;
            // The answer comes first and the default button second: Yes asks for paid bills, No
            // for open ones. With no period given, the window then complains and puts today in
            // both boxes.
            roteiro.expect(Icon::Question, ATENCAO, "Deseja visualizar as contas pagas ?", Button::Yes, Button::No);
            roteiro.expect(Icon::Critical, ATENCAO, "Periodo invalido, verifique", Button::Ok);
            clica("cmdRelResumido");
            roteiro.verifyDone();
            EXPECT_EQ(w<QLineEdit>("MskIniplan")->text(), "14/12/2026");
            EXPECT_EQ(w<QLineEdit>("MskFimPlan")->text(), "14/12/2026");
        }
        {
            testsupport::ScriptedInteraction roteiro;
            // The period is now valid, a single day, but every seeded bill is paid, so asking for
            // open ones finds nothing.
            roteiro.expect(Icon::Question, ATENCAO, "Deseja visualizar as contas pagas ?", Button::No, Button::No);
            roteiro.expect(Icon::Critical, ATENCAO, "Nenhuma informação encontrada nesse periodo, verifique",
                           Button::Ok);
            clica("cmdRelResumido");
            roteiro.verifyDone();
        }
        periodo("01122026", "31122026");
        w<QComboBox>("CMBEMPRESAS2")->setEditText("1 - LOJA CENTRO");
        testsupport::ScriptedInteraction roteiro;
        // Expectations follow the order of the dialogs: the question, the preview, then the offer
        // to export, which is declined.
        roteiro.expect(Icon::Question, ATENCAO, "Deseja visualizar as contas pagas ?", Button::Yes, Button::No);
        previa(roteiro, "ActvRelResumidoPagar");
        roteiro.expect(Icon::Question, "Relatório", "Deseja exportar este relatório para o excel?", Button::No,
                       Button::No);
        clica("cmdRelResumido");
        roteiro.verifyDone();
        const QStringList impresso = linhasImpressas(*m_previas.value(0));
        const std::string todo = impresso.join('\n').toStdString();
        EXPECT_TRUE(impresso.contains("Listagem Pagas Resumido Descrição Data de Emissão : 14/12/2026")) << todo;
        EXPECT_TRUE(impresso.contains("Periodo de 01/12/2026 a 31/12/2026")) << todo;
        EXPECT_TRUE(impresso.contains("007 - ALUGUEL SALA DA FRENTE 102,50")) << todo;
        EXPECT_TRUE(impresso.contains("000 - TAXAS 2,50")) << todo;
        EXPECT_TRUE(impresso.contains("TOTAL 105,000")) << todo;
    }));
}

TEST_F(PrevisaoPagar, ListagemDeChequesComSeuTotal)
{
    // The report is built straight from a query, without the window. The amounts arrive as text
    // with a comma and must still add up: 10,00 + 2,50 = 12,50.
    reports::Relatorio r = finance::payables::RelatorioCheques(
        cx().consulta("SELECT 'JOAO' AS PORTADOR, '10,00' AS VALOR, 'ITU' AS CIDADE, '05/03/2019' AS EMISSAO, "
                      "'' AS PREDATADO UNION ALL SELECT 'MARIA', '2,50', 'SALTO', '06/03/2019', '10/03/2019'"));
    const QString pdf = amb.raiz() + "/cheques.pdf";
    ASSERT_TRUE(r.geraPdf(pdf));
    const QStringList impresso = linhasImpressas(testsupport::paginasPdf(pdf).join('\n'));
    const std::string todo = impresso.join('\n').toStdString();
    EXPECT_EQ(impresso.value(0), "Listagem de Cheques Impressos Data de Emissão : 14/12/2026") << todo;
    EXPECT_EQ(impresso.value(1), QStringLiteral(u"PORTADOR VALOR CIDADE EMISSÃO PRÉDATA")) << todo;
    // The empty last column leaves no trace once blanks are squeezed, so this line has four values
    // and the next one five.
    EXPECT_EQ(impresso.value(2), "JOAO 10,00 ITU 05/03/2019") << todo;
    EXPECT_EQ(impresso.value(3), "MARIA 2,50 SALTO 06/03/2019 10/03/2019") << todo;
    EXPECT_EQ(impresso.value(4), "TOTAL 12,50") << todo;
}

} // namespace
