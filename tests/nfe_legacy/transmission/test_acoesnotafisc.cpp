// The marks and the buttons of the older NF-e window's transmission tab: the
// one-situation rule of the transmitted list and the buttons each situation
// enables, the stored marks of the not-transmitted list, the transmit
// buttons' checks in order, and the voiding, report, tab and exit buttons.
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"

#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include <QTimer>

using namespace cenariotransmissaonotafisc;

namespace {

// Adds to the transmission fixture what these tests repeat: a transmitted note in a given
// situation, the state of the buttons as one text, and the mark of a note looked up by its code,
// so that no test depends on the row order of the list.
struct AcoesNotaFiscTela : TransmissaoNotaFisc {
    static void transmitida(int numero, const QString& situacao, const QString& impressa)
    {
        // The "S" in NFE_STATUS makes the note a transmitted one. Situation and printed flag are
        // the two values the buttons are tested against.
        insere("NOTA_FISCAL_ELETRONICA",
               notaGerada(numero, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", situacao}, {"NFE_NOTA_IMPRESSA", impressa}}));
    }
    // The seven action buttons of this window, enabled 1 or 0: Consultar,
    // Imprimir, Cancelar, Duplicar, Gera XML/PDF, E-mail, CC-e.
    QString botoes()
    {
        QString s;
        // The order of the names fixes the meaning of each position: "1001000" is Consultar and
        // Duplicar enabled and the other five disabled.
        for (const char* nome : {"cmdconsultar", "cmdimprimirdanfe", "CmdCancelarnota", "CMDDUPLICARNFE", "CMDXML",
                                 "cmdemail", "cmdCCE"})
            s += w<QPushButton>(nome)->isEnabled() ? '1' : '0';
        return s;
    }
    void marcaTransmitida(FrmNotaFisc& form, int numero, int coluna = 2)
    {
        // The column matters: 2, the default, marks the note, while 7 is the CCe column.
        duploCliqueNaGrade(form.gridtransmitidas, linhaDoCodigo(form.gridtransmitidas, codigoDe(numero)), coluna);
    }
    QString marcaDe(FrmNotaFisc& form, int numero)
    {
        // Column 0 holds the mark, "X" or empty.
        return form.gridtransmitidas->TextMatrix(linhaDoCodigo(form.gridtransmitidas, codigoDe(numero)), 0);
    }
};

// Follows one window through marking, refusal, clearing and rebuilding. The steps share its state,
// so each one has to leave the transmitted list without marks before the next begins.
TEST_F(AcoesNotaFiscTela, UmaSoSituacaoMarcadaEOsBotoesQueElaHabilita)
{
    transmitida(20, "AUTORIZADO", "S");
    transmitida(21, "AUTORIZADO", "N");
    transmitida(23, "CANCELADO", "S");
    transmitida(24, "À CONSULTAR LOTE", "N");
    transmitida(25, "REJEITADO", "N");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        EXPECT_EQ(botoes(), "0000000");
        marcaTransmitida(form, 20);
        EXPECT_EQ(marcaDe(form, 20), "X");
        EXPECT_EQ(botoes(), "1111111");
        // A cancelled note beside an authorised one is refused and unmarked.
        roteiro.expect(Icon::Warning, "ATENÇÃO", "OUTRA NOTA COM SITUAÇÃO DIFERENTE JÁ FOI SELECIONADA, VERIFIQUE",
                       Button::Ok);
        // The warning is scripted before the double click because the message is answered while
        // the click is still being handled. The refusal must leave the first mark and its buttons
        // as they were.
        marcaTransmitida(form, 23);
        EXPECT_EQ(marcaDe(form, 23), "");
        EXPECT_EQ(botoes(), "1111111");
        // "Tira seleção" empties every mark.
        w<QPushButton>("CMDSELECAO")->click();
        EXPECT_EQ(marcaDe(form, 20), "");
        EXPECT_EQ(botoes(), "0000000");

        struct Caso {
            QList<int> notas;
            const char* esperado;
        };
        // Authorised notes of which one is unprinted lose the last three buttons, XML, e-mail and
        // CC-e. Both orders are tried so that the answer is seen to depend on the whole set of
        // marks and not on the last click.
        const QList<Caso> casos = {{{20, 21}, "1111000"},   // printed, then unprinted
                                   {{21, 20}, "1111000"},   // unprinted, then printed
                                   {{23}, "1001000"},
                                   {{25}, "1001000"},
                                   {{24}, "1000000"}};
        for (const Caso& c : casos) {
            for (int n : c.notas)
                marcaTransmitida(form, n);
            EXPECT_EQ(botoes(), c.esperado) << c.notas.first();
            // Without this the marks would stay, and the next case, in another situation, would
            // meet the warning about a different situation.
            w<QPushButton>("CMDSELECAO")->click();
        }
        // A second double click takes the mark back; the CCe column marks nothing.
        marcaTransmitida(form, 24);
        marcaTransmitida(form, 24);
        EXPECT_EQ(marcaDe(form, 24), "");
        EXPECT_EQ(botoes(), "0000000");
        marcaTransmitida(form, 20, 7);
        EXPECT_EQ(marcaDe(form, 20), "");
        // Any rebuild of the list loses its marks.
        marcaTransmitida(form, 20);
        form.MSKDTFINAL->setFocus();
        // Return in the final date field is what rebuilds the list here.
        QTest::keyClick(form.MSKDTFINAL, Qt::Key_Return);
        EXPECT_EQ(marcaDe(form, 20), "");
        EXPECT_EQ(botoes(), "0000000");
        // "TRANSMITIR NOTA SELECIONADA" with marks in the transmitted list only.
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(5));
        // Note 5 was inserted with the window already open, so the list is filled again by hand.
        // With that list empty the answer would be "NENHUMA NOTA PARA EXPORTAR", not the message
        // about the selection.
        nfe_legacy::entry::ladoTransmissaoNotaFisc().ListaNotasNaoTransmitidas(form, form.cnpjEmitente());
        marcaTransmitida(form, 20);
        transmiteMarcadas(roteiro, form, [&] {
            roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA SELECIONADA", Button::Ok);
        });
        EXPECT_TRUE(geradas.isEmpty());
    }));
    roteiro.verifyDone();
}

// A double click on a note not yet transmitted is written to NFE_SELECAO at once, so the mark
// outlives the window. The note of firm 2 has the same number and checks that the update is
// narrowed by issuer too.
TEST_F(AcoesNotaFiscTela, MarcaDeNotaNaoTransmitidaFicaGuardadaSoParaOEmitenteMostrado)
{
    insere("EMPRESAS", com(cenariogeracaonotafisc::firmaValida(), {{"EMP_COD", 2}, {"EMP_NOM", "FILIAL"}}));
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(5));
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(5, {{"NFE_EMITENTE", "2"}}));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        ASSERT_EQ(form.gridNotas->Rows(), 3);
        duploCliqueNaGrade(form.gridNotas, 1, 2);
        EXPECT_EQ(form.gridNotas->TextMatrix(1, 0), "X");
        EXPECT_EQ(coluna(5, "NFE_SELECAO"), "X");
        // The third argument is the issuer: the note of firm 2 with the same number stays
        // unmarked.
        EXPECT_EQ(coluna(5, "NFE_SELECAO", 2), "");
        // A different column from the one that marked: the toggle belongs to the row.
        duploCliqueNaGrade(form.gridNotas, 1, 3);
        EXPECT_EQ(form.gridNotas->TextMatrix(1, 0), "");
        EXPECT_EQ(coluna(5, "NFE_SELECAO"), "");
        // Leaves the note marked as the window closes, for the second opening to find.
        duploCliqueNaGrade(form.gridNotas, 1, 1);
    }));
    roteiro.verifyDone();
    ScriptedInteraction outra;
    ASSERT_TRUE(abre(outra, [&](FrmNotaFisc& form) {
        aba(2);
        // Nothing was clicked in this window, so the "X" can come from the stored column alone.
        EXPECT_EQ(form.gridNotas->TextMatrix(1, 0), "X");
    }));
    outra.verifyDone();
}

// The window has no note listed throughout, which lets the order show: the question comes first,
// then the issuer, then the list.
TEST_F(AcoesNotaFiscTela, BotoesDeTransmitirPerguntamEConferemNaOrdem)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // No: nothing.
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA TRANSMITIR TODAS AS NOTAS ?", Button::No, Button::No);
        form.CMDEXPORT->click();
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?", Button::No, Button::No);
        form.CMDEXPORTASELEC->click();
        // No note listed.
        transmiteMarcadas(roteiro, form, [&] {
            roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA PARA EXPORTAR", Button::Ok);
        });
        // No issuer: the F1 message before anything else.
        form.lblEmitenteCNPJ->setText("__.___.___/____-__");
        const auto semEmitente = [&] {
            roteiro.expect(Icon::Information, "ATENÇÃO",
                           "APERTE 'F1' PARA SELECIONAR A EMPRESA QUE VAI EXPORTAR AS NOTAS", Button::Ok);
        };
        // The list is still empty, yet the F1 message appears and not "NENHUMA NOTA PARA
        // EXPORTAR": the issuer is checked before the notes.
        transmiteTodas(roteiro, form, semEmitente);
        transmiteMarcadas(roteiro, form, semEmitente);
        EXPECT_TRUE(geradas.isEmpty());
    }));
    roteiro.verifyDone();
}

TEST_F(AcoesNotaFiscTela, InutilizacaoRelatorioAbasESair)
{
    ScriptedInteraction roteiro;
    // Declared outside the callback because it is read after abre has returned.
    bool fechou = false;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        roteiro.expectModal("frmInutilizacao");
        w<QPushButton>("cmdInutilizacao")->click();
        EXPECT_EQ(w<QPushButton>("cmdInutilizacao")->text(), "INUTILIZAÇÃO DE NFE");
        aba(1);
        roteiro.expectModal("FrmRelatNFE");
        w<QPushButton>("CMDRELNOTAS")->click();
        EXPECT_EQ(w<QPushButton>("CMDRELNOTAS")->text(), "RELATORIO DE NOTAS");
        w<QPushButton>("cmdGerarnota")->click();
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
        // Back to another tab, so that the next button is seen to change it.
        aba(1);
        form.cmdImportExport->click();
        EXPECT_EQ(form.SSTab2->currentIndex(), 2);
        // The wait bar keeps cycling while its timer runs.
        auto* pb1 = w<QProgressBar>("pb1");
        // A value other than 0 makes the wait below prove that the bar wrapped round, and one near
        // the top keeps it short at 100 ms a tick.
        pb1->setValue(99);
        auto* timer = w<QTimer>("Timer2");
        EXPECT_EQ(timer->interval(), 100);
        timer->start();
        // qWaitFor runs the event loop, without which the timer would not fire.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pb1->value() == 0; }, 5000));
        timer->stop();
        // The exit button must end the dialog through its rejected signal; closing it another way
        // would leave fechou false.
        QObject::connect(&form, &QDialog::rejected, [&] { fechou = true; });
        w<QPushButton>("cmdSair2")->click();
    }));
    EXPECT_TRUE(fechou);
    roteiro.verifyDone();
}

} // namespace
