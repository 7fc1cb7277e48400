// The double click on the older NF-e window's item grid: a per-item charge,
// the fuel cells, the import declarations and the import taxes of one item,
// and the item taken back into the entry line and put back by ADICIONAR.
#include "cenarioitensnotafisc.h"

#include "nfe_legacy/entry/frmdeclaracaoimportacao.h"

#include "platform/sistema.h"

using namespace cenarionotafisc;

namespace {

// Fixture for the item grid tests. The copy tables are read and cleaned by terminal name, so a
// fixed machine name is set for each test, and the rows under that name are removed before and
// after it; a row left behind would break the checks that expect "<sem linha>".
struct EdicaoItemNotaFisc : ItensNotaFisc {
    EdicaoItemNotaFisc()
    {
        // The name is given in upper case while the queries look for 'caixa-01'. The tests find
        // their rows only as long as the stored name and the query agree in spite of that
        // difference.
        platform::setNomeComputador("CAIXA-01");
        apagaCopia();
    }
    ~EdicaoItemNotaFisc() override
    {
        apagaCopia();
        // The name lives outside the fixture object, so it is emptied again here; otherwise tests
        // run later in the same process would inherit it.
        platform::setNomeComputador({});
    }
    // Clears header and item rows together. It is also called inside the case loops, because the
    // constructor runs once per test and not once per case.
    static void apagaCopia()
    {
        cx().executa("DELETE FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'");
        cx().executa("DELETE FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'");
    }
    // A cell of the copy's item row at that position; "<sem linha>" without one.
    static QString naCopia(const char* coluna, int ordem = 1)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text with arg,
        // while the position is bound. Callers pass column names written out in the tests.
        return valor(QString("SELECT %1 FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01' AND "
                             "QNFEPROD_ORDEM = ?")
                         .arg(coluna),
                     {ordem});
    }
    // Takes a text snapshot of a whole grid row, so that comparing two of them shows a change in
    // any column and not just in the edited one.
    QStringList linha(FrmNotaFisc& form, int l)
    {
        QStringList c;
        for (int k = 0; k < form.griditens->Cols(); ++k)
            c << form.griditens->TextMatrix(l, k);
        return c;
    }
    QString totais(FrmNotaFisc& form)
    {
        return QStringList {form.TXTTOTALPRODUTOS->text(), form.TXTVALORSEGURO->text(), form.TXTVALORFRETE->text(),
                            form.txtValDesconto->text(),   form.TXTOUTRASDESPESAS->text(), form.TXTBASECALCULOICMS->text(),
                            form.txtTotalII->text(),       form.TXTTOTALNOTA->text()}
            .join('|');
    }
    // The title, prompt and default of the last prompt shown.
    static QString ultimaPergunta(const ScriptedInteraction& roteiro)
    {
        // Searches from the newest entry backwards, so messages shown after the prompt are passed
        // over. When the prompt was repeated, the last repetition is the one returned.
        for (auto i = roteiro.shown().size() - 1; i >= 0; --i)
            if (roteiro.shown()[i].kind == ScriptedInteraction::Shown::Kind::Input) {
                const platform::InputRequest& r = roteiro.shown()[i].input;
                return r.title + "|" + r.prompt + "|" + r.defaultText;
            }
        return "<nenhuma>";
    }
    // Two items of 100,00 and 50,00 with a freight of 5,00 each, their taxes and totals summed.
    void duasLinhasComFrete(FrmNotaFisc& form)
    {
        // The grid holds a header and one empty row at the end, so Rows() - 1 is the number of the
        // next item: 2 rows give "1" for the first, 3 rows give "2" for the second.
        for (const char* total : {"100,00", "50,00"})
            poeItem(form, {{"ITEM", QString::number(form.griditens->Rows() - 1)},
                           {"CÓDIGO.", "P1"},
                           {"VAL.TOTAL", total},
                           {"CST", "00 - Tributada integralmente"},
                           {"RED. BC ICMS", "0,00"},
                           {"ALIQ. ICMS", "18,00"},
                           {"SEGURO", "0,00"},
                           {"FRETE", "5,00"},
                           {"DESCONTO", "0,00"},
                           {"OUTRAS DESPESAS", "0,00"}});
        // poeItem leaves summing and taxes to the caller, so both are run here. Afterwards the
        // freight box reads 10,00 (5,00 + 5,00) and BC ICMS has a value the tests can start from.
        form.SomaTotaisNota(QString());
        form.RecalculaTributosItens();
    }
};

// Text that is no number becomes -999 instead of stopping the test. A comparison still fails then:
// an unreadable base before and after would give -997 expected against -999 found.
core::Decimal numero(const QString& t) { return core::Decimal::le(t).value_or(core::Decimal(-999)); }

// The four charge cells: the prompt with the cell's text; a number goes into
// that line alone and into its bases; letters write nothing but recompute; an
// empty or cancelled answer does nothing at all.
TEST_F(EdicaoItemNotaFisc, CargasDoItem)
{
    struct Caso {
        // The column title serves both to find the cell to double click and to read it back.
        const char* coluna;
        // std::nullopt stands for a cancelled prompt and "" for one confirmed empty; the two are
        // separate cases although they must end alike.
        std::optional<QString> resposta;
        QString pergunta;      // title|prompt|default
        QString celula;        // the cell of line 1 afterwards
        // Kept apart from the cell text because "sete" leaves the cell at 5,00 and still
        // recomputes, so the cell alone cannot tell whether the window did anything.
        bool recalcula;
    };
    // The answers also cover the formatting: "7" becomes "7,00", "1,5" becomes "1,50", and
    // "1234,5" gains the thousands point as "1.234,50".
    const Caso casos[] = {
        {"FRETE", std::nullopt, "Frete|Novo frete:|5,00", "5,00", false},
        {"FRETE", "", "Frete|Novo frete:|5,00", "5,00", false},
        {"FRETE", "7", "Frete|Novo frete:|5,00", "7,00", true},
        {"FRETE", "sete", "Frete|Novo frete:|5,00", "5,00", true},
        {"SEGURO", "1,5", "Seguro|Novo seguro:|0,00", "1,50", true},
        {"DESCONTO", "2", "Desconto|Novo desconto:|0,00", "2,00", true},
        {"OUTRAS DESPESAS", "1234,5", "Despesas|Nova despesa:|0,00", "1.234,50", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.resposta.value_or("<cancel>").toStdString());
        // Every round opens a new window on the same database. Without this a copy written by one
        // case would still be there for the next one, which may expect none.
        apagaCopia();
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            duasLinhasComFrete(form);
            // Confirms the starting point: two lines of 5,00. The 12,00 expected further down is
            // meaningful only from here.
            ASSERT_EQ(form.TXTVALORFRETE->text(), "10,00");
            // Both rows and the ICMS base are read before the double click, since the edit
            // overwrites the values they are compared with.
            const QStringList antes1 = linha(form, 1);
            const QStringList antes2 = linha(form, 2);
            const core::Decimal bc1 = numero(celula(form, 1, "BC ICMS"));
            // A stale total shows whether the totals were summed again.
            form.TXTTOTALPRODUTOS->setText("999,00");
            // The answer must be queued before the double click, because the prompt is answered
            // while that call is still running. The matcher takes any prompt here; title, prompt
            // and default are compared together afterwards.
            roteiro.expectInput(testsupport::qualquer, c.resposta);
            duploCliqueItem(form, 1, c.coluna);
            roteiro.verifyDone();
            EXPECT_EQ(ultimaPergunta(roteiro), c.pergunta);
            EXPECT_EQ(celula(form, 1, c.coluna), c.celula);
            EXPECT_EQ(linha(form, 2), antes2) << "the other line unchanged";
            // The return leaves just the callback of this case. The script check after it and the
            // remaining cases still run.
            if (!c.recalcula) {
                EXPECT_EQ(linha(form, 1), antes1);
                // The planted 999,00 survives, which shows that no sum ran; comparing the row
                // alone would miss a recomputation that gave the same figures.
                EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "999,00");
                EXPECT_EQ(naCopia("QNFEPROD_FRETE"), "<sem linha>") << "no copy written";
                return;
            }
            // 100,00 + 50,00 has replaced the planted 999,00. This holds for "sete" too, where the
            // cell itself did not change.
            EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "150,00");
            // With the freight raised from 5,00 to 7,00 the box shows 7,00 + 5,00 = 12,00, the
            // ICMS base of the line grows by the same 2,00, and the note total is 150,00 + 12,00 =
            // 162,00.
            if (QString(c.coluna) == "FRETE" && c.celula == "7,00") {
                EXPECT_EQ(form.TXTVALORFRETE->text(), "12,00");
                EXPECT_EQ(numero(celula(form, 1, "BC ICMS")).formata(2), (bc1 + core::Decimal(2)).formata(2));
                EXPECT_EQ(form.TXTTOTALNOTA->text(), "162,00");
            }
            // When another charge is edited the freight is still 5,00, so the check then shows
            // that a row for the item exists in the copy, which had none before.
            EXPECT_EQ(naCopia("QNFEPROD_FRETE"), celula(form, 1, "FRETE")) << "the copy rewritten";
        }));
        // Checked once more after the window has gone, so that an expected step left over when it
        // closed does not pass unnoticed.
        roteiro.verifyDone();
    }
}

// The fuel cells: an ANP code of digits only and one of the 27 UFs (typed in
// any case) are taken, anything else leaves the cell silently.
TEST_F(EdicaoItemNotaFisc, CelulasDeCombustivel)
{
    struct Caso {
        const char* coluna;
        std::optional<QString> resposta;
        QString celula;
    };
    // " 123" and "s p" show that the answer is not trimmed or stripped of blanks before it is
    // judged, while "sp" is raised to "SP". Eight digits are accepted, so the code is tested for
    // its characters and not for a full nine.
    const Caso casos[] = {
        {"CODIGO ANP", "12345678", "12345678"},  {"CODIGO ANP", "1234567a", "111"}, {"CODIGO ANP", "", "111"},
        {"CODIGO ANP", std::nullopt, "111"},     {"CODIGO ANP", " 123", "111"},     {"UF COMBUSTIVEL", "sp", "SP"},
        {"UF COMBUSTIVEL", "XX", "RJ"},          {"UF COMBUSTIVEL", "", "RJ"},      {"UF COMBUSTIVEL", "s p", "RJ"},
    };
    ScriptedInteraction roteiro;
    // Unlike the charge test, all cases share one window, so each round has to rebuild the grid
    // itself.
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.coluna) + " " + c.resposta.value_or("<cancel>").toStdString());
            // Empties the grid so that the item put in below lands on row 1 again, the row that
            // the double click and the checks use.
            form.LimpaCorpoNota();
            apagaCopia();
            poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"VAL.TOTAL", "10,00"}, {"CODIGO ANP", "111"},
                           {"UF COMBUSTIVEL", "RJ"}});
            // A planted total that no sum of a single 10,00 item could give; it must still be
            // there after accepted answers as well as refused ones.
            form.TXTTOTALPRODUTOS->setText("999,00");
            roteiro.expectInput(testsupport::qualquer, c.resposta);
            duploCliqueItem(form, 1, c.coluna);
            roteiro.verifyDone();
            // The default offered is the current cell, 111 or RJ, which every round restores.
            EXPECT_EQ(ultimaPergunta(roteiro), QString(c.coluna) == "CODIGO ANP" ? "Código ANP|Novo código ANP:|111"
                                                                                 : "UF combustível|Nova UF(ANP):|RJ");
            EXPECT_EQ(celula(form, 1, c.coluna), c.celula);
            EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "999,00") << "nothing recomputed";
            // Derives the outcome from the expected cell: anything other than the starting 111 or
            // RJ was accepted. This works because no accepted answer in the table equals a
            // starting value; a new case that repeats one would need its own flag.
            const bool mudou = c.celula != "111" && c.celula != "RJ";
            // A refused answer must not write the copy, and poeItem does not write it either, so
            // no row at all is expected in that case.
            EXPECT_EQ(naCopia(QString(c.coluna) == "CODIGO ANP" ? "QNFEPROD_COD_ANP" : "QNFEPROD_UF_ANP"),
                      mudou ? c.celula : "<sem linha>");
        }
    }));
    roteiro.verifyDone();
}

// The import taxes: letters bring the message and the prompt again with the
// cell unchanged; a number is written with 2 decimals, an empty or cancelled
// answer empties the cell; II TOTAL enters the note total. The copy follows.
TEST_F(EdicaoItemNotaFisc, ImpostoDeImportacao)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // The second item has its own II TOTAL of 1,00, so that the sum further down must cover
        // both lines and not just the edited one.
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"VAL.TOTAL", "10,00"}, {"II BASE CALCULO", "4,00"},
                       {"II IOF", "1,00"}, {"II TOTAL", "2,00"}});
        poeItem(form, {{"ITEM", "2"}, {"CÓDIGO.", "P2"}, {"VAL.TOTAL", "5,00"}, {"II TOTAL", "1,00"}});
        // Queues the error message that has to appear between two prompts. The script is ordered,
        // so this is called right after each refused answer.
        const auto invalido = [&] {
            roteiro.expect(Icon::Critical, "Atenção", "Valor inválido, verifique.", Button::Ok);
        };
        // One double click runs through all of these steps: prompt, message, prompt, message,
        // prompt. The default is 4,00 each time, so refused text neither reaches the cell nor is
        // offered again.
        roteiro.expectInput("Nova Base de Calculo:", "12a", "4,00");
        invalido();
        roteiro.expectInput("Nova Base de Calculo:", "1.2.3x", "4,00");
        invalido();
        roteiro.expectInput("Nova Base de Calculo:", "10", "4,00");
        duploCliqueItem(form, 1, "II BASE CALCULO");
        roteiro.verifyDone();
        EXPECT_EQ(ultimaPergunta(roteiro), "Imposto Importação|Nova Base de Calculo:|4,00");
        EXPECT_EQ(celula(form, 1, "II BASE CALCULO"), "10,00");
        // The copy carries the formatted text "10,00" and not the "10" that was typed.
        EXPECT_EQ(naCopia("QNFEPROD_VAL_II_BC"), "10,00");

        // This column was not filled when the item was put in, so the prompt starts empty; the
        // 3,00 written here is the default that a later step expects.
        roteiro.expectInput("Nova Despesa Aduaneira:", "3", "");
        duploCliqueItem(form, 1, "II DESP. ADUAN.");
        EXPECT_EQ(celula(form, 1, "II DESP. ADUAN."), "3,00");
        // Confirming an empty prompt is accepted as a value here, unlike in the charge cells: 1,00
        // gives way to an empty cell, and the copy becomes empty as well.
        roteiro.expectInput("Novo IOF:", "", "1,00");
        duploCliqueItem(form, 1, "II IOF");
        EXPECT_EQ(celula(form, 1, "II IOF"), "");
        EXPECT_EQ(naCopia("QNFEPROD_VAL_II_IOF"), "");
        // The default is now empty because the previous step cleared the cell.
        roteiro.expectInput("Novo IOF:", std::nullopt, "");
        duploCliqueItem(form, 1, "II IOF");
        EXPECT_EQ(celula(form, 1, "II IOF"), "");
        roteiro.verifyDone();

        // II TOTAL re-sums: 2,50 + 1,00 into the II box and the note total.
        form.TXTTOTALPRODUTOS->setText("999,00");
        // The default 2,00 is the value the item was put in with; nothing before this step has
        // touched II TOTAL.
        roteiro.expectInput("Novo Valor Total II:", "2,5", "2,00");
        duploCliqueItem(form, 1, "II TOTAL");
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 1, "II TOTAL"), "2,50");
        // The products are 10,00 + 5,00 = 15,00 and the import tax is 2,50 + 1,00 = 3,50, so the
        // note total is 18,50.
        EXPECT_EQ(form.txtTotalII->text(), "3,50");
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "15,00");
        EXPECT_EQ(form.TXTTOTALNOTA->text(), "18,50");
        EXPECT_EQ(naCopia("QNFEPROD_VAL_II"), "2,50");
        // The other import taxes do not re-sum.
        form.TXTTOTALPRODUTOS->setText("999,00");
        // The default is the 3,00 entered earlier in this test, so these steps cannot be reordered
        // freely.
        roteiro.expectInput("Nova Despesa Aduaneira:", "4", "3,00");
        duploCliqueItem(form, 1, "II DESP. ADUAN.");
        roteiro.verifyDone();
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "999,00");
    }));
    roteiro.verifyDone();
}

// The declaration cell opens the declaration dialog on the item's text and
// takes back what the dialog leaves.
TEST_F(EdicaoItemNotaFisc, DeclaracaoDeImportacaoPeloDialogo)
{
    // Builds one declaration as the tagged text the item cell holds. Empty tags are written out
    // too, and several declarations are simply joined without a separator.
    const auto declaracao = [](int i, const QString& nume) {
        return QString("<ITEM>%1</ITEM><NUME>%2</NUME><DATR>01/02/2026</DATR><EXPO>EXP</EXPO><VIAT>7-Rodoviária</VIAT>"
                       "<VALA>0,00</VALA><TIPO>1-Importação por conta própria</TIPO><UFDE>SP</UFDE><LODE>SANTOS</LODE>"
                       "<DATD>03/02/2026</DATD><UFAD></UFAD><CNPJ></CNPJ><ADIC></ADIC>")
            .arg(i)
            .arg(nume);
    };
    const QString texto = declaracao(1, "DI-UM") + declaracao(2, "DI-DOIS");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"VAL.TOTAL", "10,00"}, {"DECLARAÇÃO IMPORTAÇÃO", texto}});
        // These are filled while the dialog runs and checked after the double click returns, when
        // the dialog may no longer exist.
        QString recebido;
        QString devolvido;
        int linhasNoDialogo = 0;
        // The handler plays the user while the window waits in the modal call; what it returns is
        // the dialog's result.
        roteiro.expectModal("frmDeclaracaoImportacao", [&](QDialog* d) {
            auto* dialogo = dynamic_cast<nfe_legacy::entry::frmDeclaracaoImportacao*>(d);
            // EXPECT with a return of its own is used because ASSERT ends in a bare return, which
            // does not compile in a lambda that returns an int.
            EXPECT_NE(dialogo, nullptr) << "the real dialog";
            if (!dialogo)
                return int(QDialog::Rejected);
            // Read before the dialog is shown, so that it is what the window handed over and not
            // something the dialog has rebuilt.
            recebido = dialogo->TEXTO_DI_CARREGAR;
            d->show();
            // The header and the empty last row are not declarations, hence the subtraction: 4
            // rows mean 2 declarations.
            linhasNoDialogo = dialogo->GRIDDI->Rows() - 2;
            // The first declaration taken out and discarded, then Sair.
            const QModelIndex i = dialogo->GRIDDI->model()->index(0, 1);
            // The click needs real cell coordinates, which is why the dialog is shown first. The
            // model counts from the first data row, while TextMatrix counts the header as row 0.
            QTest::mouseDClick(dialogo->GRIDDI->viewport(), Qt::LeftButton, {},
                               dialogo->GRIDDI->visualRect(i).center());
            // Yes is the answer given and No the default button. The expectation has to be queued
            // before the click that raises the question.
            roteiro.expect(Icon::Question, "Atenção", "Deseja excluir os dados dessa declaração de importação ?",
                           Button::Yes, Button::No);
            QTest::mouseClick(dialogo->cmdExcluirDI, Qt::LeftButton);
            QTest::mouseClick(dialogo->CMDSAIR, Qt::LeftButton);
            // Taken after Sair, when the dialog has put its text back together from the remaining
            // declarations.
            devolvido = dialogo->TEXTO_DI_CARREGAR;
            return d->result();
        });
        duploCliqueItem(form, 1, "DECLARAÇÃO IMPORTAÇÃO");
        roteiro.verifyDone();
        EXPECT_EQ(recebido, texto);
        EXPECT_EQ(linhasNoDialogo, 2);
        EXPECT_TRUE(devolvido.contains("DI-DOIS"));
        EXPECT_FALSE(devolvido.contains("DI-UM"));
        EXPECT_EQ(celula(form, 1, "DECLARAÇÃO IMPORTAÇÃO"), devolvido);
        // The database does the comparison, against the UTF-8 bytes of the text, and returns "1"
        // on a match; the declaration contains accented letters, so the encoding matters.
        EXPECT_EQ(valor("SELECT QNFEPROD_DI = ? FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'",
                        {devolvido.toUtf8()}),
                  "1")
            << "the copy rewritten";
    }));
    roteiro.verifyDone();
}

// Any other column takes the item back: the entry line, the IPI frame and the
// kept values filled, the row out without renumbering, the totals without it;
// ADICIONAR puts it back at its row. Not while an item is typed; on the empty
// row only the totals; the per-item cells of the empty row take no edit.
TEST_F(EdicaoItemNotaFisc, ItemDeVoltaParaALinha)
{
    struct Caso {
        int quantos;
        int linha;
        QString depois;   // ITEM:CÓDIGO after the take-back
        QString deVolta;  // after ADICIONAR
    };
    // The cases take the item from the middle of four, the middle of three, the end and the
    // beginning. The remaining numbers keep their gap, as in "1:P1 3:P3 4:P4", and the gap is
    // filled again when the item returns.
    const Caso casos[] = {
        {4, 2, "1:P1 3:P3 4:P4", "1:P1 2:P2 3:P3 4:P4"},
        {3, 2, "1:P1 3:P3", "1:P1 2:P2 3:P3"},
        {3, 3, "1:P1 2:P2", "1:P1 2:P2 3:P3"},
        {3, 1, "2:P2 3:P3", "1:P1 2:P2 3:P3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("linha %1 de %2").arg(c.linha).arg(c.quantos).toStdString());
        apagaCopia();
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            destinatario(roteiro, form);
            const char* produtos[] = {"P1", "P2", "P3", "P4"};
            for (int i = 0; i < c.quantos; ++i)
                adiciona(roteiro, form, produtos[i], "3");
            const int l = c.linha;
            // Written straight into the grid to give these columns recognisable values, so that a
            // column carried into the wrong box or lost on the way back shows up. "S" keeps the
            // item out of the products total.
            const QList<QPair<QString, QString>> extras = {
                {"SETOR", "S1"},       {"OPS", "O1"},           {"MODELO", "M1"},
                {"NOTA DE ENTRADA", "NE9"}, {"MÃO-DE-OBRA R$", "1,00"}, {"TOTAL MÃO-DE-OBRA R$", "3,00"},
                {"NÃO COMPÕE TOTAL", "S"}, {"DECLARAÇÃO IMPORTAÇÃO", "<ITEM>1</ITEM>"}, {"II BASE CALCULO", "1,00"},
                {"II DESP. ADUAN.", "2,00"}, {"II IOF", "3,00"},     {"II TOTAL", "4,00"},
                {"CODIGO ANP", "210203001"}, {"UF COMBUSTIVEL", "MG"}, {"CFOP FORA", "6.949"},
                {"MOTIVO DESONERAÇÃO", "9 - Outros"}};
            // Columns are found by title, so the test does not depend on their positions in the
            // grid.
            for (const auto& [titulo, texto] : extras)
                form.griditens->setTextMatrix(l, core::ColunaPorTitulo(form.griditens, titulo).toInt(), texto);
            form.SomaTotaisNota(QString());
            // The row disappears on the take-back, so everything checked later is compared with
            // this snapshot.
            const QStringList antes = linha(form, l);
            const QString produto = celula(form, l, "CÓDIGO.");
            // Each ADICIONAR has written one row to the copy; the count is confirmed here because
            // the same number is expected after the take-back.
            const int copia = valor("SELECT COUNT(*) FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'").toInt();
            ASSERT_EQ(copia, c.quantos);

            retira(form, l);
            EXPECT_EQ(itens(form), c.depois);
            const auto antesDe = [&](const char* t) { return antes[core::ColunaPorTitulo(form.griditens, t).toInt()]; };
            EXPECT_EQ(linhaItem(form), QStringList({antesDe("CÓDIGO."), antesDe("DESCRICAO"), antesDe("NCM"),
                                                    antesDe("VAL.UNIT."), antesDe("QTD"), antesDe("VAL.TOTAL")})
                                           .join('|'));
            EXPECT_EQ(QStringList({form.txtSetor->text(), form.txtOps->text(), form.txtModelo->text(),
                                   form.txtNotaEntrada->text(), form.txtMaoDeObra->text(),
                                   form.txtTotalMaoDeObra->text()})
                          .join('|'),
                      "S1|O1|M1|NE9|1,00|3,00");
            EXPECT_TRUE(form.chkNaoCompoe->isChecked());
            // The window remembers the grid row the item came from. Rows start at 1 below the
            // header, so here it equals the item number: taking back item 2 of 4 leaves 2.
            EXPECT_EQ(form.NUMEROITEMALTERADO, l);
            EXPECT_TRUE(form.PASSAPELONUMERO);
            // The item's taxation is kept in the form, because its grid row is gone and the
            // taxation dialog opened by ADICIONAR starts from these values.
            EXPECT_EQ(form.NFE_TRIBUTOS.NFE_CST, "00 - Tributada integralmente");
            EXPECT_EQ(form.NFE_TRIBUTOS.NFE_CFOP_DENTRO, "5.102");
            EXPECT_EQ(form.NFE_TRIBUTOS.NFE_CFOP_FORA, "6.949");
            EXPECT_EQ(form.NFE_TRIBUTOS.NFE_MOTIVO_DESONERACAO, "9 - Outros");
            EXPECT_EQ(form.NFE_TRIBUTOS.NFE_ALIQ_ICMS, "18,00");
            EXPECT_EQ(QStringList({form.NFE_di, form.NFE_II_BC, form.NFE_II_DESP, form.NFE_II_IOF, form.NFE_II_TOT,
                                   form.CODIGO_ANP_ITEM, form.UF_COMBUSTIVEL_ITEM})
                          .join('|'),
                      "<ITEM>1</ITEM>|1,00|2,00|3,00|4,00|210203001|MG");
            // The totals without it (it did not count in the products: "S").
            EXPECT_EQ(form.txtTotalII->text(), "0,00");
            // Taking an item back does not delete its row in the copy, so the copy still holds the
            // item while it sits in the entry line.
            EXPECT_EQ(valor("SELECT COUNT(*) FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'").toInt(),
                      c.quantos)
                << "the copy keeps the item taken back";

            // The taxation dialog is confirmed unchanged and what it showed is kept in visto; the
            // question that follows is answered No, which ends the adding.
            Dialogo visto;
            roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado, &visto));
            roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
            clica(form.cmdAdicionar);
            roteiro.verifyDone();
            EXPECT_EQ(visto.cst, "00 - Tributada integralmente") << "the dialog starts from the item's taxation";
            EXPECT_EQ(itens(form), c.deVolta);
            // Turns the place of "item:code" in the list into a grid row: "2:P2" is at index 1, so
            // row 2. When it is missing indexOf gives -1, the result is 0, and the assertion stops
            // before a wrong row is read.
            const int volta = c.deVolta.split(' ').indexOf(QString("%1:%2").arg(l).arg(produto)) + 1;
            ASSERT_EQ(volta, l);
            for (const char* t : {"NOTA DE ENTRADA", "SETOR", "DECLARAÇÃO IMPORTAÇÃO", "II TOTAL", "CODIGO ANP",
                                  "UF COMBUSTIVEL", "NÃO COMPÕE TOTAL", "QTD", "VAL.TOTAL"})
                EXPECT_EQ(celula(form, volta, t), antesDe(t)) << t;
            // The import tax counts again once the item is back, even though the item is marked as
            // not part of the products total.
            EXPECT_EQ(form.txtTotalII->text(), "4,00");
        }));
        roteiro.verifyDone();
    }
}

// What does not take an item back: an item being typed (nothing at all), the
// empty row (the totals only), a per-item cell of the empty row (nothing).
TEST_F(EdicaoItemNotaFisc, SemItemDeVolta)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        adiciona(roteiro, form, "P1", "2");
        adiciona(roteiro, form, "P2", "2");
        ASSERT_EQ(form.TXTTOTALPRODUTOS->text(), "25,00");
        // Each box is tried alone, since text in a single one of them must be enough to block the
        // take-back.
        for (QLineEdit* caixa : {form.TXTPRODDESCRICAO, form.TXTPRODVALUNI, form.TXTPRODQTD}) {
            SCOPED_TRACE(caixa->objectName().toStdString());
            caixa->setText("X");
            form.TXTTOTALPRODUTOS->setText("999,00");
            retira(form, 1);
            EXPECT_EQ(itens(form), "1:P1 2:P2");
            // The 999,00 remains, so the blocked double click did not even sum the totals again.
            // The same is then checked on the empty row, which would otherwise re-sum.
            EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "999,00");
            EXPECT_EQ(form.TXTPRODCOD->text(), "");
            retira(form, 3);
            EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "999,00");
            // The box is emptied before the next round; otherwise its text would go on blocking
            // and the next box would not be tested on its own.
            caixa->clear();
        }
        // The empty row: the totals summed again, nothing else.
        retira(form, 3);
        // With nothing typed, the same row 3 now replaces the planted value by the real sum.
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "25,00");
        // Six empty fields joined by five bars: nothing was loaded into the entry line.
        EXPECT_EQ(linhaItem(form), "|||||");
        EXPECT_FALSE(form.PASSAPELONUMERO);
        EXPECT_EQ(itens(form), "1:P1 2:P2");
        // Per-item cells of the empty row: no prompt, no dialog.
        for (const char* t : {"FRETE", "CODIGO ANP", "DECLARAÇÃO IMPORTAÇÃO", "II TOTAL"}) {
            // One column of each per-item kind is tried. No prompt or dialog is queued, so none is
            // expected to open.
            duploCliqueItem(form, 3, t);
            EXPECT_EQ(form.griditens->TextMatrix(3, core::ColunaPorTitulo(form.griditens, t).toInt()), "") << t;
        }
        // Header, two items and the empty row: the double clicks neither added nor removed a row.
        EXPECT_EQ(form.griditens->Rows(), 4);
    }));
    roteiro.verifyDone();
}

// The IPI frame of an item taken back: each combo's entries selected in turn
// until the cell's, then the boxes by which pair the selection opened.
TEST_F(EdicaoItemNotaFisc, IpiDoItemDeVolta)
{
    struct Caso {
        const char* nome;
        QString cst;
        QString tipo;
        QString caixas;   // txtBCIPI|txtAliqIPI|txtQTDIPI|txtUniIPI|lblValIPI
        // Needed because a code without a match leaves the combo on some other entry, so its text
        // cannot be compared with the code of the cell.
        bool ultimaCst;   // no entry matched: the last one stays
    };
    // The same two cells, 200 and 10, go to base and rate under "Percentual", to quantity and unit
    // value under "Em Valor", and nowhere without a type. The 20,00 comes from the TOTAL IPI cell
    // in every case; in "em valor" 200 times 10 would be 2000.
    const Caso casos[] = {
        {"percentual", "50", "Percentual", "200,00|10,00|0,00|0,00|20,00", false},
        {"em valor", "99", "Em Valor", "0,00|0,00|200,00|10,00|20,00", false},
        {"sem tipo", "50", "", "0,00|0,00|0,00|0,00|20,00", false},
        {"cst sem par", "77", "", "0,00|0,00|0,00|0,00|20,00", true},
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The previous round leaves the entry line filled, and text there would block the next
            // take-back.
            form.LimpaLinhaItem();
            poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"DESCRICAO", "PARAFUSO"}, {"VAL.TOTAL", "10,00"},
                           {"NCM", ""}, {"CST IPI", c.cst}, {"TIPO IPI", c.tipo}, {"BC IPI/QTD IPI", "200"},
                           {"ALIQ. IPI/VAL. UNI.", "10"}, {"TOTAL IPI", "20"}});
            // Rows() - 2 is the last filled row, just above the empty one.
            retira(form, form.griditens->Rows() - 2);
            EXPECT_EQ(QStringList({form.txtBCIPI->text(), form.txtAliqIPI->text(), form.txtQTDIPI->text(),
                                   form.txtUniIPI->text(), form.lblValIPI->text()})
                          .join('|'),
                      c.caixas);
            // The entries are selected one after the other until one fits, so a code such as "77"
            // that fits none leaves the selection on the last.
            if (c.ultimaCst)
                EXPECT_EQ(form.cmbCSTipi->currentIndex(), form.cmbCSTipi->count() - 1);
            else
                EXPECT_EQ(form.cmbCSTipi->currentText().left(2), c.cst);
            EXPECT_EQ(form.CMBTIPOIPI->currentText(), c.tipo);
            EXPECT_EQ(form.TXTNCMPROD->text(), "01234567") << "an empty NCM cell: the product's";
            clica(form.cmdExcluirItem);
        }
    }));
    roteiro.verifyDone();
}

} // namespace
