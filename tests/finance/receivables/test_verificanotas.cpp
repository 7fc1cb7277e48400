// The check of authorized NF-e notes against the receivables and "GERAR",
// opened from the receivables window opened from the menu.
#include "janelareceber.h"

#include "finance/receivables/frmverificanotas.h"

using finance::receivables::frmVerificaNotas;

namespace {

// Drives the note-check form through its own widgets and compares its grids, labels, message boxes
// and the receivables it writes. Each test first stores notes, with items, installments or earlier
// receivables where it needs them, then hands its steps to naVerificacao, which runs them while
// the form is open. Inside, natures are marked, Command1 lists the notes, Command3 flips the
// listing and Command2 generates from the marked rows. Expected message boxes must be scripted
// before the click that raises them. Checks on the written receivables come after the form has
// closed.
const QString ATENCAO_MAIUSC = QStringLiteral("ATENÇÃO");
const QString PERGUNTA_GERAR = QStringLiteral("Deseja gerar os registros selecionados ?");
// The generated rows bear this out: COR_VENC is the day of generation even when an installment has
// a due date of its own. The message closes a run that got Yes, including one in which some notes
// failed or were refused.
const QString FINAL_GERAR = QStringLiteral("Todos os registros gerados agora tem o vencimento para hoje, porfavor "
                                           "verifique e altere a data de vencimento para a data correta.");

// A note as the NF-e save stores it: header under issuer, series and number;
// items and installments under the 12-character code.
void nota(const QString& emitente, int serie, int numero, const QString& natureza, double total,
          const QString& situacao = "AUTORIZADO", const QString& destinatario = "7")
{
    // With the defaults the note is authorized and addressed to customer 7, the value that later
    // shows up in COR_CLI of the generated receivable.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_NATUOPER, "
                 "NFE_TOTALNOTA, NFE_SITUACAO, NFE_DESTINATARIO) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {emitente, serie, numero, natureza, total, situacao, destinatario});
}
QString codigo(int serie, int numero)
{
    // Series padded to 3 digits plus number padded to 9: codigo(1, 10) gives "001000000010". The
    // same text is expected in COR_NF, so tests can look up a note's receivables by it. Padding
    // does not cut, so a longer series or number would break the 12-character width.
    return QString::number(serie).rightJustified(3, '0') + QString::number(numero).rightJustified(9, '0');
}
void item(const QString& emitente, int serie, int numero, int n, const QVariant& cfop)
{
    // The item number goes in as text. The CFOP is a QVariant so that a test can store an empty
    // one as easily as a code.
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD, ITEMNFE_CFOP) VALUES (?, ?, ?, ?)",
                 {emitente, QString::number(n), codigo(serie, numero), cfop});
}
void duplicata(const QString& emitente, int serie, int numero, const QString& dup, const QString& venc, double valor)
{
    // The due date is day/month/year text: "10/04/2020" leads to COR_MES "04/20" in the generated
    // receivable.
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {codigo(serie, numero), dup, emitente, venc, valor});
}
// A receivable stored before: its key and firm.
void receberDe(const QString& desc, const QString& emi)
{
    // COR_NF is not set here, so the form can recognise such a row by its description and firm,
    // not by the note code. An empty firm makes the row count for a note of any issuer.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_DESC, COR_EMI, COR_STATUS, COR_VENC, COR_MES) "
                 "VALUES (?, ?, 'N', '2020-01-01', '01/20')",
                 {desc, emi});
}

QStringList coluna(const core::Grade* g, int c)
{
    // Reads from the first row below the header to the last one. The grids keep an empty row at
    // the end, which is why the expected lists close with "".
    QStringList l;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        l << g->TextMatrix(r, c);
    return l;
}

// Fixture that puts the note-check form on top of the receivables window. The helpers from grade
// down to listadas reach the form through m_v, so they may be called only from the function passed
// to naVerificacao.
struct VerificaNotas : ContasReceber {
    // Set just before the test's steps run and cleared right after them. The form is not owned
    // here.
    frmVerificaNotas* m_v = nullptr;
    VerificaNotas()
    {
        // The tests assert exact listings and counters, so leftover notes, items or installments
        // from another test would change the results.
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "DUPLICATA_NFE"})
            cx().executa(QString("DELETE FROM ") + t);
        configura("S");
        concede();
    }
    // The receivables window from the menu, then its CMDVERIFICANFE.
    bool naVerificacao(const std::function<void()>& acoes)
    {
        // Set inside the modal handler, so a click that opens no form makes the function return
        // false instead of passing with the steps never run.
        bool aberta = false;
        const bool janela = naTela([&] {
            testsupport::ScriptedInteraction roteiro;
            // The handler has to be registered before the click below, because the modal form is
            // served while that click is still in progress.
            roteiro.expectModal("frmVerificaNotas", [&](QDialog* d) {
                aberta = true;
                return testsupport::trabalhaNoFormulario<frmVerificaNotas>(d, [&](frmVerificaNotas& f) {
                    m_v = &f;
                    acoes();
                    m_v = nullptr;
                });
            });
            // Returns once the form is closed; by then the test's steps have already run inside
            // the handler.
            clica("CMDVERIFICANFE");
            roteiro.verifyDone();
        });
        return janela && aberta;
    }
    // Looks the grid up by object name. A wrong name gives null, and the callers use the result
    // unchecked.
    core::Grade* grade(const char* nome) { return m_v->findChild<core::Grade*>(QString::fromLatin1(nome)); }
    core::Grade* naturezas() { return grade("gridDescricao"); }
    core::Grade* notas() { return grade("gridNotas"); }
    QString rotulo(const char* nome) { return m_v->findChild<QLabel*>(QString::fromLatin1(nome))->text(); }
    QPushButton* botao(const char* nome) { return m_v->findChild<QPushButton*>(QString::fromLatin1(nome)); }
    void aperta(const char* nome) { testsupport::clica(*m_v, nome); }
    void marcaNatureza(const QString& n)
    {
        // indexOf gives -1 for a missing nature, which lands one row above the data and trips the
        // assertion. With one header row, the first nature has index 0 and sits in row 1. The
        // assertion leaves only this helper; the calling test goes on.
        const int l = int(coluna(naturezas(), 1).indexOf(n)) + naturezas()->FixedRows();
        ASSERT_GE(l, naturezas()->FixedRows()) << n.toStdString();
        testsupport::duploClique(*naturezas(), l, 1);
    }
    void marcaTodas()
    {
        // Stops before the empty last row. Each double click toggles the mark, so a second call
        // clears what the first one set, and a mix of marked and unmarked rows would be swapped
        // rather than all marked.
        for (int l = naturezas()->FixedRows(); l < naturezas()->Rows() - 1; ++l)
            testsupport::duploClique(*naturezas(), l, 1);
    }
    void marcaNota(const QString& descricao)
    {
        // Takes the first row with this text. Notes of different issuers or series can share a
        // description such as "12 - VENDA", so a test that marks notes should give them distinct
        // numbers.
        const int l = int(coluna(notas(), 1).indexOf(descricao)) + notas()->FixedRows();
        ASSERT_GE(l, notas()->FixedRows()) << descricao.toStdString();
        testsupport::duploClique(*notas(), l, 1);
    }
    QStringList listadas() { return coluna(notas(), 1); }
};

TEST_F(VerificaNotas, AbertaComNaturezasGradesVaziasEContadoresZero)
{
    nota("1", 1, 10, "VENDA", 100);
    // A cancelled note still contributes its nature to the left grid; the status matters only when
    // notes are listed.
    nota("1", 1, 11, "DEVOLUCAO", 50, "CANCELADO");
    EXPECT_TRUE(naVerificacao([&] {
        EXPECT_EQ(m_v->windowTitle().isEmpty(), false);
        // Each nature inserted as the first data row in turn; the last row empty.
        EXPECT_EQ(coluna(naturezas(), 1), (QStringList {"VENDA", "DEVOLUCAO", ""}));
        EXPECT_EQ(coluna(naturezas(), 0), (QStringList {"", "", ""}));
        EXPECT_EQ(naturezas()->TextMatrix(0, 0), "SELEC");
        EXPECT_EQ(naturezas()->TextMatrix(0, 1), "DESCRIÇÃO");
        EXPECT_EQ(notas()->TextMatrix(0, 0), "SELEC");
        EXPECT_EQ(notas()->TextMatrix(0, 1), "DESCRIÇÃO");
        EXPECT_EQ(notas()->TextMatrix(0, 2), "VALOR");
        // Header plus the one empty row: no note is listed until a listing is asked for.
        EXPECT_EQ(notas()->Rows(), 2);
        EXPECT_EQ(rotulo("lblNotas"), "0");
        EXPECT_EQ(rotulo("lblDivergencia"), "0");
        EXPECT_EQ(rotulo("Label1"), "Notas                          Faltando");
        EXPECT_TRUE(botao("Command2")->isEnabled());
        EXPECT_EQ(botao("Command3")->text(), "INVERTE EXIBIÇÃO");
        // The header row and the empty last row are not marked.
        testsupport::duploClique(*naturezas(), naturezas()->Rows() - 1, 1);
        EXPECT_EQ(coluna(naturezas(), 0), (QStringList {"", "", ""}));
        // The first double click marks the row and the second one clears it, which is what
        // marcaTodas relies on.
        testsupport::duploClique(*naturezas(), 1, 1);
        EXPECT_EQ(coluna(naturezas(), 0), (QStringList {"X", "", ""}));
        testsupport::duploClique(*naturezas(), 1, 1);
        EXPECT_EQ(coluna(naturezas(), 0), (QStringList {"", "", ""}));
    }));
}

TEST_F(VerificaNotas, VerificacaoListaAutorizadasSemReceberDasNaturezasMarcadas)
{
    nota("1", 1, 10, "VENDA", 300.5);
    nota("2", 1, 10, "VENDA", 80);         // another firm, same number
    nota("1", 1, 12, "VENDA", 12);
    nota("1", 2, 12, "VENDA", 13);         // series 2, same number: its own key
    // The status must match exactly: the trailing space here and the lower case in the next note
    // keep both out of the listing and out of the total.
    nota("1", 1, 13, "VENDA", 1, "AUTORIZADO ");
    nota("1", 1, 14, "VENDA", 1, "autorizado");
    nota("1", 1, 15, "VENDA", 1, "CANCELADO");
    nota("1", 1, 16, "REMESSA", 40);
    nota("1", 1, 17, "O'BRIEN 100%", 5);
    nota("1", 1, 18, "O'BRIEN 1000", 6);
    // Covers note 10 of issuer 1 only. Issuer 2 has a note with the same series and number, hence
    // the same description, and it must still be reported as missing.
    receberDe("NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000010", "1");
    receberDe("NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000012", "");   // no firm: any issuer's
    EXPECT_TRUE(naVerificacao([&] {
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, "Nenhuma descrição selecionada", Button::Ok);
            aperta("Command1");
            roteiro.verifyDone();
            EXPECT_EQ(rotulo("lblNotas"), "0");
        }
        marcaTodas();
        aperta("Command1");
        // Rows 10 and 12 are issuer 2's note and the series 2 note, as the values 80,00 and 13,00
        // below confirm; their namesakes have receivables.
        EXPECT_EQ(listadas(), (QStringList {"10 - VENDA", "12 - VENDA", "16 - REMESSA", "17 - O'BRIEN 100%",
                                            "18 - O'BRIEN 1000", ""}));
        EXPECT_EQ(coluna(notas(), 2), (QStringList {"80,00", "13,00", "40,00", "5,00", "6,00", ""}));
        // The hidden issuer and series of each row.
        EXPECT_EQ(coluna(notas(), 3), (QStringList {"2", "1", "1", "1", "1", ""}));
        EXPECT_EQ(coluna(notas(), 4), (QStringList {"1", "2", "1", "1", "1", ""}));
        // The visible text "12 - VENDA" fits both series 1 and series 2, so issuer and series are
        // kept in the row but out of sight.
        EXPECT_TRUE(notas()->isColumnHidden(3));
        EXPECT_TRUE(notas()->isColumnHidden(4));
        // Seven of the ten notes are authorized: 10 twice, 12 twice, 16, 17 and 18. Two of them
        // have receivables, which leaves the 5 of the next label.
        EXPECT_EQ(rotulo("lblNotas"), "7");
        EXPECT_EQ(rotulo("lblDivergencia"), "5");

        // Only the nature holding a quote and "%": itself, not its look-alike.
        marcaTodas();
        // The call above toggled every nature off again, so this is now the single marked one.
        // Treated as a LIKE pattern, its "%" would also match "O'BRIEN 1000" and list note 18.
        marcaNatureza("O'BRIEN 100%");
        aperta("Command1");
        EXPECT_EQ(listadas(), (QStringList {"17 - O'BRIEN 100%", ""}));
        EXPECT_EQ(rotulo("lblNotas"), "1");
        EXPECT_EQ(rotulo("lblDivergencia"), "1");

        marcaNatureza("O'BRIEN 100%");
        marcaNatureza("REMESSA");
        // The nature stays in the grid, which was filled on opening, so a marked nature can end up
        // with no notes behind it.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NATUOPER = 'REMESSA'");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Nenhuma nota encontrada", Button::Ok);
        aperta("Command1");
        roteiro.verifyDone();
        // The earlier row and both counters must be cleared too, not left over from the previous
        // listing.
        EXPECT_EQ(listadas(), QStringList {""});
        EXPECT_EQ(rotulo("lblNotas"), "0");
        EXPECT_EQ(rotulo("lblDivergencia"), "0");
    }));
}

TEST_F(VerificaNotas, ExibicaoInvertidaListaAsComReceberSemMarcarNemGerar)
{
    nota("1", 1, 10, "VENDA", 100);
    nota("1", 1, 11, "VENDA", 200);
    receberDe("NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000011", "1");
    EXPECT_TRUE(naVerificacao([&] {
        marcaTodas();
        // Flipping runs the listing again by itself; Command1 is not pressed in this test.
        aperta("Command3");
        EXPECT_EQ(botao("Command3")->text(), "DESINVERTE EXIBIÇÃO");
        EXPECT_FALSE(botao("Command2")->isEnabled());
        EXPECT_EQ(listadas(), (QStringList {"11 - VENDA", ""}));
        EXPECT_EQ(rotulo("lblNotas"), "2");
        // While inverted, the missing count stays at 0 although one row is listed, since that row
        // does have its receivable. The total still counts both notes.
        EXPECT_EQ(rotulo("lblDivergencia"), "0");
        // Rows shown in the inverted view already have receivables, so the double click must leave
        // them unmarked, in line with the disabled Command2.
        marcaNota("11 - VENDA");
        EXPECT_EQ(coluna(notas(), 0), (QStringList {"", ""}));
        aperta("Command3");
        EXPECT_EQ(botao("Command3")->text(), "INVERTE EXIBIÇÃO");
        EXPECT_TRUE(botao("Command2")->isEnabled());
        EXPECT_EQ(listadas(), (QStringList {"10 - VENDA", ""}));
        EXPECT_EQ(rotulo("lblDivergencia"), "1");
        marcaNota("10 - VENDA");
        EXPECT_EQ(coluna(notas(), 0), (QStringList {"X", ""}));
    }));
}

// Every column of the receivables of one note, in installment order.
QStringList gerados(const QString& nf)
{
    QStringList l;
    for (core::Registros r = cx().consulta(
             "SELECT COR_LOJA, COR_DATLANC_BOL, COR_PAG, COR_VALLIQ, COR_TARIFA, COR_QTD_RES, COR_DESCONTO, "
             "COR_ACRESC, COR_OBS, COR_LOG, COR_DOCT, COR_FORMA_PAG, COR_IMPORT, "
             "DATE_FORMAT(COR_DATDOC, '%Y-%m-%d %H:%i:%s'), COR_STATUS, COR_DATLANC, COR_DTENTRADA, COR_EMI, "
             "COR_CLI, COR_DESC, COR_VALOR, COR_MES, COR_VENC, COR_NF, COR_NPARCELA, COR_PARCELA, COR_DOCUMENTO, "
             "COR_VARPAC, COR_FISCAL, COR_CCUSTO FROM CONTAS_RECEBER WHERE COR_NF = ? ORDER BY COR_ID",
             {nf});
         !r.eof(); r.proximo()) {
        // One joined string per row, so the size of the returned list is the number of receivables
        // written for the note.
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join('|');
    }
    return l;
}

TEST_F(VerificaNotas, GerarEscreveUmaContaPorParcelaOuUmaPorNota)
{
    nota("1", 1, 10, "VENDA", 300.5);
    item("1", 1, 10, 1, "5102");
    item("1", 1, 10, 2, "6102");
    // The three installments add up to the note total: 100 + 100 + 100.5 = 300.5. The last one
    // falls in another year so that the year part of COR_MES is checked as well.
    duplicata("1", 1, 10, "10/1", "10/04/2020", 100);
    duplicata("1", 1, 10, "10/2", "10/05/2020", 100);
    duplicata("1", 1, 10, "10/3", "10/06/2021", 100.5);
    // Has no installments, so one receivable is expected for the whole note, numbered 1 of 1 with
    // document "20/1" and the full 55.00.
    nota("2", 1, 20, "VENDA", 55);
    item("2", 1, 20, 1, "");   // an empty CFOP is accepted
    nota("1", 1, 30, "VENDA", 9);      // not marked
    item("1", 1, 30, 1, "5102");
    EXPECT_TRUE(naVerificacao([&] {
        marcaTodas();
        aperta("Command1");
        marcaNota("10 - VENDA");
        marcaNota("20 - VENDA");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA_GERAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, FINAL_GERAR, Button::Ok);
        aperta("Command2");
        roteiro.verifyDone();
        // The listing ran again: the generated notes left it.
        EXPECT_EQ(listadas(), (QStringList {"30 - VENDA", ""}));
        EXPECT_EQ(rotulo("lblDivergencia"), "1");
    }));
    EXPECT_EQ(gerados("001000000030"), QStringList {}) << "unmarked rows untouched";
    // Dates are cast and amounts formatted by the server, so zero dates and two decimals can be
    // compared as plain text. The five amounts are added together: 0 means none of them is NULL,
    // as one NULL would make the whole sum NULL. COALESCE does the reverse for the text columns,
    // letting NULL and empty pass alike.
    core::Registros r = cx().consulta(
        "SELECT COR_LOJA, CAST(COR_DATLANC_BOL AS CHAR), CAST(COR_PAG AS CHAR), COR_VALLIQ + COR_TARIFA + COR_QTD_RES + COR_DESCONTO + COR_ACRESC, "
        "CONCAT(COALESCE(COR_OBS,''), COALESCE(COR_LOG,''), COALESCE(COR_DOCT,''), COALESCE(COR_FORMA_PAG,'')), "
        "COR_IMPORT, CAST(COR_DATDOC AS CHAR), COR_STATUS, CAST(COR_DATLANC AS CHAR), CAST(COR_DTENTRADA AS CHAR), "
        "COR_EMI, COR_CLI, COR_DESC, FORMAT(COR_VALOR, 2, 'en_US'), COR_MES, CAST(COR_VENC AS CHAR), COR_NF, "
        "COR_NPARCELA, COR_PARCELA, COR_DOCUMENTO, FORMAT(COR_VARPAC, 2, 'en_US'), COR_FISCAL, "
        "COALESCE(COR_CCUSTO, '') FROM CONTAS_RECEBER WHERE COR_ID > 0 ORDER BY COR_NF, COR_ID");
    QStringList linhas;
    for (; !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        linhas << c.join('|');
    }
    // The columns that are the same for all four rows, from COR_LOJA to COR_DTENTRADA, with
    // 2020-03-15 as the day of generation.
    const QString inicio = "1|0000-00-00|0000-00-00|0||N|0000-00-00 00:00:00|N|2020-03-15|2020-03-15|";
    // COR_VALOR repeats the note total in each installment row, while COR_VARPAC holds the
    // installment's own amount. COR_MES follows the installment's due date, 10/06/2021 giving
    // 06/21, but COR_VENC is the day of generation throughout. Without installments COR_MES falls
    // back to the current month, 03/20.
    EXPECT_EQ(linhas.join('\n').toStdString(), (QStringList {
        inicio + "1|7|NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000010|300.50|04/20|2020-03-15|001000000010|3|1|10/1|100.00|S|",
        inicio + "1|7|NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000010|300.50|05/20|2020-03-15|001000000010|3|2|10/2|100.00|S|",
        inicio + "1|7|NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000010|300.50|06/21|2020-03-15|001000000010|3|3|10/3|100.50|S|",
        inicio + "2|7|NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000020|55.00|03/20|2020-03-15|001000000020|1|1|20/1|55.00|S|",
    }).join('\n').toStdString());
}

TEST_F(VerificaNotas, CfopForaDosAceitosPerguntaUmaVezENaoEscreveNoNao)
{
    nota("1", 1, 10, "VENDA", 10);
    item("1", 1, 10, 1, "5102");
    nota("1", 1, 11, "VENDA", 11);
    item("1", 1, 11, 1, "5102");
    // The question for note 11 names this CFOP. The 5933 of the next item must not bring a second
    // question, as the script holds just one for this note.
    item("1", 1, 11, 2, "5405");
    item("1", 1, 11, 3, "5933");
    nota("1", 1, 12, "VENDA", 12);
    item("1", 1, 12, 1, "5405");
    EXPECT_TRUE(naVerificacao([&] {
        marcaTodas();
        aperta("Command1");
        // No to the first question: nothing written, the list refreshed, no final message.
        marcaNota("10 - VENDA");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, PERGUNTA_GERAR, Button::No, Button::No);
            aperta("Command2");
            roteiro.verifyDone();
            // The refreshed list has lost its marks, so note 10 must be marked again below before
            // it can be generated.
            EXPECT_EQ(coluna(notas(), 0), (QStringList {"", "", "", ""}));
        }
        marcaNota("10 - VENDA");
        marcaNota("11 - VENDA");
        marcaNota("12 - VENDA");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA_GERAR, Button::Yes, Button::No);
        // Note 10 raises no question, since 5102 is accepted. No here skips note 11 alone; the run
        // goes on to note 12.
        roteiro.expect(Icon::Question, ATENCAO,
                       "O CFOP da nota '11' é '5405'. Esse é um CFOP não cadastrado, esse é o motivo desse registro "
                       "não ter sido inserido no contas a receber. Deseja inserir ?",
                       Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO,
                       "O CFOP da nota '12' é '5405'. Esse é um CFOP não cadastrado, esse é o motivo desse registro "
                       "não ter sido inserido no contas a receber. Deseja inserir ?",
                       Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, FINAL_GERAR, Button::Ok);
        aperta("Command2");
        roteiro.verifyDone();
        // Only the refused note is still missing its receivable. Note 12 was written because its
        // question got Yes.
        EXPECT_EQ(listadas(), (QStringList {"11 - VENDA", ""}));
    }));
    EXPECT_EQ(gerados("001000000010").size(), 1);
    EXPECT_EQ(gerados("001000000011").size(), 0);
    EXPECT_EQ(gerados("001000000012").size(), 1);
}

TEST_F(VerificaNotas, NotaSumidaItensFaltandoEFalhaNaGravacaoNaoParamAsOutras)
{
    nota("1", 1, 10, "VENDA", 300);
    item("1", 1, 10, 1, "5102");
    // Three installments let the first two inserts succeed before the third fails, which shows
    // whether the note is written as a whole.
    for (int p = 1; p <= 3; ++p)
        duplicata("1", 1, 10, QString("10/%1").arg(p), "10/04/2020", 100);
    nota("1", 1, 11, "VENDA", 11);          // deleted after the listing
    item("1", 1, 11, 1, "5102");
    nota("1", 1, 12, "VENDA", 12);          // no items
    nota("1", 1, 13, "VENDA", 13);
    item("1", 1, 13, 1, "5102");
    // Fails the third installment's insert of note 10 only (a subquery of two rows).
    cx().executa("CREATE TRIGGER falha_parcela_nota BEFORE INSERT ON CONTAS_RECEBER FOR EACH ROW "
                 "SET NEW.COR_PARCELA = IF(NEW.COR_NF = '001000000010' AND NEW.COR_PARCELA = 3, "
                 "(SELECT 1 UNION SELECT 2), NEW.COR_PARCELA)");
    EXPECT_TRUE(naVerificacao([&] {
        marcaTodas();
        aperta("Command1");
        for (const char* n : {"10 - VENDA", "11 - VENDA", "12 - VENDA", "13 - VENDA"})
            marcaNota(n);
        // The row is already listed and marked, so generation meets a note whose header is gone.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 11");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA_GERAR, Button::Yes, Button::No);
        // The failed insert of note 10. Its text comes from the database error, so any text is
        // accepted; the two messages after it are matched word for word and in row order.
        roteiro.expect(Icon::Critical, ATENCAO, testsupport::qualquer, Button::Ok);
        roteiro.expect(Icon::Critical, ATENCAO, "Nota 11 não localizada", Button::Ok);
        roteiro.expect(Icon::Critical, ATENCAO, "Itens da nota 12 não localizados", Button::Ok);
        roteiro.expect(Icon::Information, ATENCAO, FINAL_GERAR, Button::Ok);
        aperta("Command2");
        roteiro.verifyDone();
        // Note 10 is back because nothing of it was kept, and 12 because it was never written.
        // Note 11 is gone with its header, and 13 got its receivable despite the three failures
        // before it.
        EXPECT_EQ(listadas(), (QStringList {"10 - VENDA", "12 - VENDA", ""}));
    }));
    // A trigger belongs to the table, not to this test, and would go on acting on later inserts if
    // left in place.
    cx().executa("DROP TRIGGER falha_parcela_nota");
    EXPECT_EQ(gerados("001000000010").size(), 0) << "none of the failed note's rows";
    EXPECT_EQ(gerados("001000000013").size(), 1);
}

TEST_F(VerificaNotas, EscPerguntaAntesDeSairEDicasDoQueEstaSobOMouse)
{
    nota("1", 1, 10, "VENDA", 100);
    // Starts false and is set by the last step inside the form, so steps that stop early also fail
    // the final check.
    bool fechou = false;
    EXPECT_TRUE(naVerificacao([&] {
        struct Dica {
            const char* controle;
            bool invertida;
            const char* texto;
        };
        // Entries for the inverted view must stay at the end: the loop flips the view when an
        // entry asks for it and then requires it to be inverted, so a normal entry after an
        // inverted one would fail.
        const Dica dicas[] = {
            {"lblNotas", false, "TOTALIZADOR DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO"},
            {"lblDivergencia", false,
             "TOTALIZADOR DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO QUE NÃO ESTÃO NO CONTAS A RECEBER"},
            {"gridDescricao", false, "NATUREZAS DE OPERAÇÃO UTILIZADAS"},
            {"Command1", false,
             "VERIFICACÃO DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO QUE NÃO ESTÃO NO CONTAS A RECEBER"},
            {"gridNotas", false,
             "EXIBIÇÃO DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO NÃO INSERIDAS NO CONTAS A RECEBER"},
            {"Command3", false,
             "INVERTE A EXIBIÇÃO DE NÃO INSERIDAS NO CONTAS A RECEBER PARA AS INSERIDAS NO CONTAS A RECEBER"},
            {"gridNotas", true, "EXIBIÇÃO DAS NOTAS DE DETERMINADA NATUREZA DE OPERAÇÃO INSERIDAS NO CONTAS A RECEBER"},
            {"Command3", true,
             "INVERTE A EXIBIÇÃO DE INSERIDAS NO CONTAS A RECEBER PARA AS NÃO INSERIDAS NO CONTAS A RECEBER"},
        };
        // Flipping the view runs a listing, and a nature has to be marked for it: Command1 answers
        // an empty selection with a message box, and none is scripted in this loop.
        marcaTodas();
        for (const Dica& d : dicas) {
            SCOPED_TRACE(d.controle);
            if (m_v->invertida() != d.invertida) {
                // Pressed with the keyboard: the mouse stays where the test moves it.
                botao("Command3")->setFocus();
                QTest::keyClick(botao("Command3"), Qt::Key_Space);
                ASSERT_TRUE(m_v->invertida());
            }
            QWidget* alvo = m_v->findChild<QWidget*>(QString::fromLatin1(d.controle));
            // In a scroll area the viewport covers the cells and receives the mouse, so the move
            // has to be aimed there.
            if (auto* g = qobject_cast<QAbstractScrollArea*>(alvo))
                alvo = g->viewport();
            QTest::mouseMove(alvo, alvo->rect().center());
            EXPECT_EQ(rotulo("LBLFUNCAO"), QString::fromUtf8(d.texto));
            // Leaving for the bare form clears the hint, so the next control cannot pass on text
            // left from this one.
            QTest::mouseMove(m_v, QPoint(1, 1));
            EXPECT_EQ(rotulo("LBLFUNCAO"), "") << "over the form itself";
        }
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO_MAIUSC, "DESEJA REALMENTE SAIR ?", Button::No, Button::No);
            // Sent to the grid rather than the form, to show that Escape leads to the question
            // while a child control has the keyboard.
            QTest::keyClick(naturezas(), Qt::Key_Escape);
            roteiro.verifyDone();
            EXPECT_TRUE(m_v->isVisible()) << "No keeps the form";
        }
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO_MAIUSC, "DESEJA REALMENTE SAIR ?", Button::Yes, Button::No);
        QTest::keyClick(naturezas(), Qt::Key_Escape);
        roteiro.verifyDone();
        // Read here because m_v is cleared as soon as these steps return.
        fechou = m_v->result() == QDialog::Rejected && !m_v->isVisible();
    }));
    EXPECT_TRUE(fechou);
}

} // namespace
