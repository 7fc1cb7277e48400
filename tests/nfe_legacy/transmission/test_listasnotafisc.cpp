// The four note lists of the older NF-e window: their cells, orders and
// colours, their rebuilds on load and tab change, the transmitted-list filter
// and the panel "Outros :" with the coupon lookup.
#include "nfe_legacy/entry/cenarionotafisc.h"

#include "nfe_legacy/entry/ladotransmissaonotafisc.h"
#include "nfe_legacy/transmission/listasnotafisc.h"

#include "widgets/frmpesquisaavancada.h"

#include <QCheckBox>
#include <QStyle>

#include <algorithm>

using namespace cenarionotafisc;

namespace {

// Colours are packed as red + green * 256 + blue * 65536, the form CellForeColor returns, so
// yellow is red plus green and cyan is green plus blue.
constexpr int VERMELHO = 255;
constexpr int VERDE = 255 * 256;
constexpr int AMARELO = 255 + 255 * 256;
constexpr int CIANO = 255 * 256 + 255 * 65536;

// The fixture empties the supplier and coupon tables, then seeds the recipients. The tests write
// their notes before they open the form, because the lists are filled from the database on load
// and on the tab change.
struct ListasNotaFisc : NotaFisc {
    ListasNotaFisc()
    {
        for (const char* t : {"FORNECEDORES", "CUPOM_NFE"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ) VALUES (7, 'MERCADO BOM', 'MERCADO BOM LTDA'), "
                     "(8, 'BAR DO ZE', 'ZE ME')");
        // Code 7 exists both as a customer and as a supplier on purpose: a list that looked up the
        // name without regard to NFE_DESTTIPO would show the wrong one.
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (3, 'MOINHO SUL'), (7, 'FORNECEDOR SETE')");
    }
    // A note of the issuer to a recipient ('C' customer, 'F' supplier).
    static void notaPara(int emitente, qint64 numero, const QString& status, const QString& tipo, int destinatario,
                         const QString& emissao = "2026-03-02 08:00:00", const QString& situacao = "",
                         const QString& total = "150.5")
    {
        // The series is fixed at 1, so number 5 appears in the grids as 001000000005: three digits
        // of series, then nine of number. Status 'N' puts a note in the lists still to be sent,
        // 'S' in the transmitted and exported ones.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, NFE_DESTTIPO, "
                     "NFE_DESTINATARIO, NFE_NATUOPER, NFE_DTEMISS, NFE_SITUACAO, NFE_TOTALNOTA) "
                     "VALUES (?, 1, ?, ?, ?, ?, 'venda', ?, ?, ?)",
                     {emitente, numero, status, tipo, destinatario, emissao, situacao, total});
    }
    // The data rows of a grid, from the top, its cells joined by "|".
    static QStringList linhas(const core::Grade* g)
    {
        // Row 0 holds the titles and the last row is a blank one the grid keeps at its end, so the
        // data runs from 1 to Rows() - 2. An empty list has Rows() == 2 and gives an empty result
        // here.
        QStringList l;
        for (int r = 1; r < g->Rows() - 1; ++r) {
            QStringList c;
            for (int k = 0; k < g->Cols(); ++k)
                c << g->TextMatrix(r, k);
            l << c.join('|');
        }
        return l;
    }
    // CellForeColor reads the grid's current cell, so the row and column are set first. The call
    // therefore moves the current cell, which is why the grid can't be const here.
    static int corDaLinha(core::Grade* g, int linha, int coluna = 0)
    {
        g->setRow(linha);
        g->setCol(coluna);
        return g->CellForeColor();
    }
    // The customer search of F2, answered with a code.
    static std::function<int(QDialog*)> escolheCliente(const QString& codigo)
    {
        // The search hands its result back through a shared variable, which has to be filled
        // before the dialog reports Accepted. The code is captured by value because the lambda
        // runs later, when the dialog opens.
        return [codigo](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(ListasNotaFisc, SemEmitenteAsQuatroListasSoTemOCabecalho)
{
    ScriptedInteraction roteiro;
    // The message comes up while the form is opening, so it has to be in the script before abre is
    // called.
    roteiro.expect(Icon::Critical, "Operação não pode prosseguir!", "Nenhuma empresa cadastrada, Verifique", Button::Ok);
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // Two rows mean no data: the titles and the blank last row.
        for (core::Grade* g : {form.gridNotas, form.gridtransmitidas, form.GRIDNOTAMANUTENCAO, form.gridexportados})
            EXPECT_EQ(g->Rows(), 2) << g->objectName().toStdString();
        QStringList titulos;
        for (int c = 0; c < form.gridtransmitidas->Cols(); ++c)
            titulos << form.gridtransmitidas->TextMatrix(0, c);
        // The order of the titles fixes the column numbers the other tests rely on: the code is
        // column 1 and the situation column 6, while the maintenance list, without SELEC, has its
        // code in column 0.
        EXPECT_EQ(titulos.join('|'), QStringLiteral("SELEC|CÓDIGO|DESTINATARIO|DESCRICAO|VAL. TOTAL|DT. EMISS|SITUAÇÃO|"
                                                    "CCe|IMPRESSA|ENVIADA"));
        titulos.clear();
        for (int c = 0; c < form.GRIDNOTAMANUTENCAO->Cols(); ++c)
            titulos << form.GRIDNOTAMANUTENCAO->TextMatrix(0, c);
        EXPECT_EQ(titulos.join('|'), QStringLiteral("CÓDIGO|DESTINATARIO|DESCRICAO|VAL. TOTAL|DT. EMISS"));
        EXPECT_EQ(form.gridNotas->TextMatrix(0, 0), "SELEC");
        // The width is compared within 15 units, since a width kept in whole pixels need not come
        // back as exactly 3000.
        EXPECT_NEAR(form.gridNotas->ColWidth(2), 3000, 15);
    }));
    roteiro.verifyDone();
}

TEST_F(ListasNotaFisc, NotaAoClienteEAoFornecedorEmTodasAsListasComSeusNomes)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    notaPara(1, 5, "N", "C", 7);
    notaPara(1, 7, "N", "F", 7);   // the supplier 7, not the customer 7
    notaPara(1, 8, "S", "C", 8, "2026-03-01 10:00:00", "AUTORIZADO", "1234.5");
    notaPara(1, 9, "S", "F", 3, "2026-03-02 11:00:00", "DENEGADO");
    // The stored mark has to come back as the X in the SELEC column of gridNotas. It is written
    // straight to the table before the form opens, so only the load can bring it in.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = 'X' WHERE NFE_NUMERO = 7");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // The maintenance and exported lists are read before the tab change, so the load itself
        // must have filled them. Both show the nature of the operation in capitals, while the two
        // lists of tab 2 show it as stored.
        EXPECT_EQ(linhas(form.GRIDNOTAMANUTENCAO),
                  (QStringList {"001000000005|MERCADO BOM|VENDA|150,50|02/03/2026",
                                "001000000007|FORNECEDOR SETE|VENDA|150,50|02/03/2026"}));
        // Note 9 stands above note 8. The total 1234.5 is shown as 1.234,50, with a point for
        // thousands, a comma and two decimals.
        EXPECT_EQ(linhas(form.gridexportados),
                  (QStringList {"001000000009|MOINHO SUL|VENDA|150,50|02/03/2026",
                                "001000000008|BAR DO ZE|VENDA|1.234,50|01/03/2026"}));
        EXPECT_EQ(corDaLinha(form.gridexportados, 1, 4), VERMELHO) << "denied, while built";
        EXPECT_EQ(corDaLinha(form.gridexportados, 2, 2), VERDE);
        aba(2);
        EXPECT_EQ(linhas(form.gridNotas), (QStringList {"|001000000005|MERCADO BOM|venda|150,50|02/03/2026",
                                                        "X|001000000007|FORNECEDOR SETE|venda|150,50|02/03/2026"}));
        // The note was inserted without printed or sent marks and still shows N in those two
        // columns, while the CCe column stays empty.
        EXPECT_EQ(linhas(form.gridtransmitidas),
                  (QStringList {"|001000000009|MOINHO SUL|venda|150,50|02/03/2026|DENEGADO||N|N",
                                "|001000000008|BAR DO ZE|venda|1.234,50|01/03/2026|AUTORIZADO||N|N"}));
        // While built the denied note is red; the repaint makes it cyan.
        EXPECT_EQ(corDaLinha(form.gridtransmitidas, 1, 6), VERMELHO);
        nfe_legacy::entry::ladoTransmissaoNotaFisc().PintaNotasTransmitidas(form);
        EXPECT_EQ(corDaLinha(form.gridtransmitidas, 1, 6), CIANO);
        // The authorised row is green after the repaint, checked in the last column to show that
        // the colour runs across the whole row.
        EXPECT_EQ(corDaLinha(form.gridtransmitidas, 2, 9), VERDE);
    }));
    roteiro.verifyDone();
}

// Every list shows a note's whole code, and the transmitted list its whole
// situation, the longest of the situation texts included, in the grid's own font.
TEST_F(ListasNotaFisc, CodigoESituacaoCabemNasSuasColunas)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    // All nine digits of the number are used, so the code is at its full length of twelve
    // characters. This note feeds the two lists of unsent notes, the next two feed the transmitted
    // and exported ones.
    notaPara(1, 888888888, "N", "C", 7);
    notaPara(1, 999999998, "S", "C", 8, "2026-03-01 10:00:00", "À CONSULTAR LOTE");
    notaPara(1, 999999999, "S", "C", 8, "2026-03-01 10:00:00", "AUTORIZADO");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // Measures the widest text of a column with the grid's own font metrics and requires the
        // column to hold it together with the cell margins. Sizes are in pixels here, unlike the
        // ColWidth values used elsewhere.
        const auto cabe = [](core::Grade* g, int coluna) {
            int maior = 0;
            for (int l = 1; l < g->Rows() - 1; ++l)
                maior = std::max(maior, g->fontMetrics().horizontalAdvance(g->TextMatrix(l, coluna)));
            // the cell's text margins and its grid line
            const int margens = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
            // Without this check an empty list would pass, because a widest text of 0 fits in
            // almost any column.
            EXPECT_GT(maior, 0) << g->objectName().toStdString() << " " << coluna;
            EXPECT_GE(g->columnWidth(coluna), maior + margens)
                << g->objectName().toStdString() << ", column " << g->TextMatrix(0, coluna).toStdString();
        };
        cabe(form.gridNotas, 1);
        cabe(form.gridtransmitidas, 1);
        cabe(form.gridtransmitidas, 6);
        cabe(form.GRIDNOTAMANUTENCAO, 0);
        cabe(form.gridexportados, 0);
    }));
    roteiro.verifyDone();
}

TEST_F(ListasNotaFisc, OrdensCoresPeriodoEJanelaDeSeteDias)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    // Number 7 is inserted before number 5, so the ascending order expected below can't be the
    // order of insertion.
    notaPara(1, 7, "N", "C", 7);
    notaPara(1, 5, "N", "C", 7);
    notaPara(1, 20, "S", "C", 7, "2026-02-23 08:00:00", "CANCELADO");   // today − 7: in the window
    notaPara(1, 21, "S", "C", 7, "2026-02-22 23:59:59", "REJEITADO");   // today − 8: out
    // The hour is late in the day, yet the note belongs to today's window: the limits work on
    // whole days and not on the current time.
    notaPara(1, 22, "S", "C", 7, "2026-03-02 23:00:00", "À CONSULTAR LOTE");
    // This December note lies outside both the seven days and the load's period, so it appears
    // only once the period is dropped.
    notaPara(1, 23, "S", "C", 7, "2025-12-01 08:00:00", "AUTORIZADO");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        QStringList codigos;
        for (const QString& l : linhas(form.gridexportados))
            codigos << l.section('|', 0, 0);
        // Number ascending in the query, so the grid shows it descending.
        EXPECT_EQ(codigos, (QStringList {"001000000022", "001000000020"}));
        // Row 1 is note 22, waiting for its batch to be consulted, and row 2 is note 20,
        // cancelled.
        EXPECT_EQ(corDaLinha(form.gridexportados, 1), CIANO);
        EXPECT_EQ(corDaLinha(form.gridexportados, 2), AMARELO);
        aba(2);
        codigos.clear();
        for (const QString& l : linhas(form.gridNotas))
            codigos << l.section('|', 1, 1);
        EXPECT_EQ(codigos, (QStringList {"001000000005", "001000000007"}));
        // The load's period (today − 30 .. today): 21, 20, 22 newest first.
        codigos.clear();
        for (const QString& l : linhas(form.gridtransmitidas))
            codigos << l.section('|', 1, 1);
        // The order follows the number and not the date of issue: 21, issued on 22 February,
        // stands above 20, issued on 23 February.
        EXPECT_EQ(codigos, (QStringList {"001000000022", "001000000021", "001000000020"}));
        // No date in the start box: the period is ignored.
        form.MSKDTINICIO->setText("");
        form.MSKDTFINAL->setFocus();
        // Emptying the start box does not rebuild the list by itself here; Enter in the end box
        // does.
        QTest::keyClick(form.MSKDTFINAL, Qt::Key_Return);
        // Four notes plus the titles and the blank last row make six. The oldest note, 23, comes
        // first because it has the highest number.
        EXPECT_EQ(form.gridtransmitidas->Rows(), 6);
        EXPECT_EQ(form.gridtransmitidas->TextMatrix(1, 1), "001000000023");
        EXPECT_EQ(form.gridtransmitidas->TextMatrix(4, 1), "001000000020");
        // Row 3 is note 21, the rejected one.
        EXPECT_EQ(corDaLinha(form.gridtransmitidas, 3, 3), VERMELHO);
        // Enter in the start box goes to the end box.
        form.MSKDTINICIO->setFocus();
        QTest::keyClick(form.MSKDTINICIO, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.MSKDTFINAL);
    }));
    roteiro.verifyDone();
}

TEST_F(ListasNotaFisc, F2FiltraOClienteELimparVoltaATodos)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    notaPara(1, 20, "S", "C", 7, "2026-03-01 08:00:00", "AUTORIZADO");
    notaPara(1, 21, "S", "C", 8, "2026-03-01 09:00:00", "AUTORIZADO");
    notaPara(1, 22, "S", "F", 7, "2026-03-01 10:00:00", "AUTORIZADO");   // supplier 7: not the customer's
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // Three notes are listed before the filter, including the one to supplier 7.
        EXPECT_EQ(form.gridtransmitidas->Rows(), 5);
        // The answer is queued before the key press, because the search dialog is modal and
        // keyClick does not return until it has been closed.
        roteiro.expectModal("FrmPesquisaAvancada", escolheCliente("7"));
        form.MSKDTFINAL->setFocus();
        QTest::keyClick(form.MSKDTFINAL, Qt::Key_F2);
        // The chosen code goes to the box of the panel, and the customer's full name is shown both
        // there and beside the list of tab 2.
        EXPECT_EQ(form.txtcodclipesq->text(), "7");
        EXPECT_EQ(form.lblrazaocli->text(), "MERCADO BOM LTDA");
        EXPECT_EQ(form.txtrazconsulta->text(), "MERCADO BOM LTDA");
        // Only note 20 is left. Note 22 has the same recipient code but type 'F', so the filter
        // must compare the type as well as the code.
        EXPECT_EQ(linhas(form.gridtransmitidas).size(), 1);
        EXPECT_EQ(form.gridtransmitidas->TextMatrix(1, 1), "001000000020");
        // The button empties the name and rebuilds the list at once, with no Enter needed.
        form.Command2->click();
        EXPECT_EQ(form.txtrazconsulta->text(), "");
        EXPECT_EQ(linhas(form.gridtransmitidas).size(), 3);
    }));
    roteiro.verifyDone();
}

TEST_F(ListasNotaFisc, DuasFirmasDoMesmoCnpjVeemSoAsSuas)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456"});
    // Both firms have the same CNPJ and only this one carries the last mark "S", which makes it
    // the issuer the form opens with. The lists must therefore select by the firm's code, since
    // the CNPJ can't tell the two apart.
    firma({2, "padaria filial", "11.222.333/0001-81", "654321", "S"});
    notaPara(1, 5, "N", "C", 7);
    notaPara(1, 6, "S", "C", 7, "2026-03-01 08:00:00", "AUTORIZADO");
    notaPara(2, 15, "N", "C", 8);
    notaPara(2, 16, "S", "C", 8, "2026-03-01 08:00:00", "AUTORIZADO");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        ASSERT_EQ(form.lblEmitenteNome->text(), "PADARIA FILIAL");
        aba(2);
        for (core::Grade* g : {form.gridNotas, form.gridtransmitidas, form.GRIDNOTAMANUTENCAO, form.gridexportados}) {
            const QStringList l = linhas(g);
            ASSERT_EQ(l.size(), 1) << g->objectName().toStdString();
            // The eleven characters match 001000000015 and 001000000016 but not 001000000005 or
            // 001000000006, so one test covers both notes of firm 2 and shuts out those of firm 1.
            EXPECT_TRUE(l[0].contains("00100000001")) << l[0].toStdString();
        }
    }));
    roteiro.verifyDone();
}

TEST_F(ListasNotaFisc, PainelOutrosCaixasEMarcas)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    notaPara(1, 5, "S", "C", 7, "2026-03-01 08:00:00", "AUTORIZADO");
    notaPara(1, 6, "S", "C", 7, "2026-03-01 08:00:00", "CANCELADO");
    notaPara(1, 7, "S", "C", 7, "2026-03-01 08:00:00", "REJEITADO");
    notaPara(1, 8, "N", "C", 7);
    // One coupon is tied to four notes of different situations, so a single lookup has to report
    // them all. The numbers have one digit, which keeps the code built below at twelve characters.
    for (int n : {5, 6, 7, 8})
        cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) "
                     "VALUES (?, '000452', '1', '007', '000452')",
                     {QString("00100000000%1").arg(n)});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        auto* autorizado = w<QCheckBox>("chkautorizado");
        auto* cancelado = w<QCheckBox>("chkcancelado");
        auto* todos = w<QCheckBox>("chktodos");
        EXPECT_TRUE(autorizado->isChecked()) << "LIMPAR on load ticks Autorizado";
        todos->click();
        EXPECT_EQ(QString("%1%2%3").arg(autorizado->isChecked()).arg(cancelado->isChecked()).arg(todos->isChecked()),
                  "001");
        todos->click();
        EXPECT_EQ(QString("%1%2%3").arg(autorizado->isChecked()).arg(cancelado->isChecked()).arg(todos->isChecked()),
                  "000");
        // The coupon box.
        auto* cupom = w<QLineEdit>("TXTCUPOMPES");
        const auto info = [&] { return rotulo("lblinfo1") + "|" + rotulo("lblinfo2"); };
        cupom->setFocus();
        // The coupon is found without its first two zeros, as the digits are typed: 0452 leads to
        // the stored 000452.
        QTest::keyClicks(cupom, "0452");
        // Note 8, not transmitted, comes first and has no suffix; the others carry the short form
        // of their situation.
        EXPECT_EQ(info(), QStringLiteral("JÁ UTILIZADO EM NFE| NFE. 8 NFE. 5 AUT. NFE. 6 CAN. NFE. 7 REJ."));
        // A letter empties the whole box, and the two labels go blank with it.
        QTest::keyClick(cupom, Qt::Key_A);
        EXPECT_EQ(cupom->text(), "");
        EXPECT_EQ(info(), "|");
        QTest::keyClicks(cupom, "9");
        EXPECT_EQ(info(), QStringLiteral("NÃO UTILIZADO EM NFE|"));
        // setText skips the keyboard, so these texts reach the lookup in one piece. A quote, the
        // LIKE wildcards and 5,000 digits may be emptied or looked up, but they must not match a
        // coupon.
        for (const QString& ruim : {QString("1'2"), QString("%"), QString("_"), QString(5000, '9')}) {
            cupom->setText(ruim);
            EXPECT_TRUE(cupom->text().isEmpty() || rotulo("lblinfo1") == QStringLiteral("NÃO UTILIZADO EM NFE")) << ruim.left(10).toStdString();
        }
        // The customer-code box: a customer's name, else both emptied.
        aba(1);
        QLineEdit* codigo = form.txtcodclipesq;
        // Code 99 is well formed but belongs to nobody; it has to end like the malformed ones. The
        // label is given an old name each time, so that its emptying can be seen.
        for (const QString& ruim : {QString("7'"), QString("%"), QString("_"), QString("99"), QString(5000, '7')}) {
            form.lblrazaocli->setText("velho");
            codigo->setFocus();
            codigo->setText(ruim);
            QTest::keyClick(codigo, Qt::Key_Return);
            EXPECT_EQ(codigo->text(), "") << ruim.left(10).toStdString();
            EXPECT_EQ(form.lblrazaocli->text(), "");
        }
        codigo->setFocus();
        codigo->setText("7");
        QTest::keyClick(codigo, Qt::Key_Return);
        EXPECT_EQ(form.lblrazaocli->text(), "MERCADO BOM LTDA");
        // A code of no customer behind the tab-2 filter lists nothing of another.
        const QStringList antes = linhas(form.gridtransmitidas);
        form.txtcodclipesq->setText("7'1");
        form.txtrazconsulta->setText("ALGUEM");
        // The handler is called directly because setting the boxes by code fires no Enter. The
        // text 7'1 must not be cut down to 7, which would list that customer's notes.
        nfe_legacy::entry::ladoTransmissaoNotaFisc().MSKDTFINAL_Enter(form);
        EXPECT_EQ(linhas(form.gridtransmitidas), QStringList {});
        // LIMPAR of the panel.
        auto* natureza = w<QLineEdit>("txtnatuoperpesq");
        natureza->setText("100% '_'");
        form.lblProdPesq->setText("P");
        todos->click();
        w<QPushButton>("CMDLIMPARPESQ")->click();
        EXPECT_EQ(natureza->text(), "");
        EXPECT_EQ(form.txtcodclipesq->text(), "");
        EXPECT_EQ(form.lblrazaocli->text(), "");
        EXPECT_EQ(form.lblProdPesq->text(), "");
        // An empty date box keeps its mask, so its text is not an empty string.
        EXPECT_EQ(w<core::MascaraEdit>("mskdtini")->text(), "__/__/____");
        EXPECT_EQ(QString("%1%2%3").arg(autorizado->isChecked()).arg(cancelado->isChecked()).arg(todos->isChecked()),
                  "100");
        EXPECT_EQ(QApplication::focusWidget(), form.txtcodclipesq);
    }));
    roteiro.verifyDone();
    // The four notes inserted at the start are still there: none of the odd texts above removed or
    // added one.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA"), "4");
}

TEST_F(ListasNotaFisc, ListasPelasFuncoes)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    notaPara(1, 20, "S", "C", 7, "2026-03-01 08:00:00", "AUTORIZADO");
    notaPara(1, 21, "S", "C", 7, "2026-02-01 08:00:00", "AUTORIZADO");
    using nfe_legacy::transmission::FiltroTransmitidasNotaFisc;
    using nfe_legacy::transmission::NotasTransmitidasNotaFisc;
    // An empty filter sets no limit on customer or dates, so both notes of issuer 1 come back.
    EXPECT_EQ(NotasTransmitidasNotaFisc("1", {}).size(), 2);
    // Of the two notes of customer 7 only number 20, of 1 March, lies between the dates; number 21
    // is of 1 February.
    EXPECT_EQ(NotasTransmitidasNotaFisc("1", {QString("7"), QDate(2026, 2, 20), QDate(2026, 3, 2)}).size(), 1);
    EXPECT_EQ(NotasTransmitidasNotaFisc("1", {QString("8"), std::nullopt, std::nullopt}).size(), 0);
    // The code is taken as one value. Pasted into the SQL text, this condition would be true for
    // every row and give 2 notes instead of 0.
    EXPECT_EQ(NotasTransmitidasNotaFisc("1", {QString("7 OR 1=1"), std::nullopt, std::nullopt}).size(), 0);
    EXPECT_EQ(NotasTransmitidasNotaFisc("2", {}).size(), 0);
}

} // namespace
