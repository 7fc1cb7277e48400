// Saving the items of the older NF-e window on the test server: ITEM_NFE from
// the item grid, the import declarations and their additions from each line's
// tagged text, the previous rows replaced as a whole, in the save's
// transaction.
#include "cenarioitensnotafisc.h"

#include "nfe_legacy/entry/declaracoesnotafisc.h"

#include "core/erros.h"

using namespace cenarionotafisc;

namespace {

using Celulas = QList<QPair<QString, QString>>;

// Issuer 1's rows and issuer 2's rows are all filed under this code: the series padded to three
// digits followed by the number padded to nine, so series 1 and number 42 give 001 + 000000042.
const QString CODIGO = "001000000042";

// A tagged text as the import-declaration dialog writes it.
QString tags(const QStringList& nomes, const QStringList& valores)
{
    // Names and values are paired by position. A value missing at the end of the list yields an
    // empty element instead of failing, since QStringList::value returns an empty string past the
    // end.
    QString t;
    for (int i = 0; i < nomes.size(); ++i)
        t += "<" + nomes[i] + ">" + valores.value(i) + "</" + nomes[i] + ">";
    return t;
}
QString adicao(const QString& item, const QString& numero = "77", const QString& desconto = "1,50")
{
    // ITEM is the addition's number within its declaration. The numero and desconto arguments vary
    // so that a test can tell additions apart or feed an amount that doesn't parse.
    return tags({"ITEM", "NUME", "FABR", "DESC", "DRAW"}, {item, numero, "FAB", desconto, "DRW"});
}
QString declaracao(const QString& item, const QString& adicoes, const QString& numero = "DI-1",
                   const QString& data = "01/02/2026", const QString& afrmm = "1.234,56")
{
    // The additions are nested whole inside ADIC, the last element. They reuse the names ITEM and
    // NUME, so the declaration's own ITEM and NUME must come before them, and a reader has to keep
    // the two levels apart.
    return tags({"ITEM", "NUME", "DATR", "EXPO", "VIAT", "VALA", "TIPO", "UFDE", "LODE", "DATD", "UFAD", "CNPJ",
                 "ADIC"},
                {item, numero, data, "EXPORTADOR", "1", afrmm, "2", "SP", "SANTOS", "03/02/2026", "RJ",
                 "11222333000181", adicoes});
}

// Fixture for the item-save tests. Each test opens a window, sets the numbering, fills grid lines
// and saves, then reads the three tables back as plain text. The constructor empties those tables
// first, because several queries here have no WHERE clause and would pick up rows left by another
// test.
struct GravaItensNotaFisc : ItensNotaFisc {
    GravaItensNotaFisc()
    {
        for (const char* t : {"ITEM_NFE", "ITEM_NFE_DI", "ITEM_NFE_DI_AD"})
            cx().executa(QString("DELETE FROM ") + t);
    }
    // The window's item save inside a transaction of its own, as the save runs it.
    void grava(FrmNotaFisc& form)
    {
        // The commit is reached only when GravaItensNFe returns normally. An exception leaves the
        // lambda before it, which is what FalhaMantemAsLinhasAnteriores relies on to find the
        // earlier rows intact.
        core::EmTransacao(cx(), [&](core::Transacao& t) {
            form.GravaItensNFe(cx(), "1");
            t.commit();
        });
    }
    // Must run before grava, since contagem looks for the rows under the code made from these two
    // fields. The values go in unpadded on purpose; the first test checks that they end up padded.
    void numeracao(FrmNotaFisc& form)
    {
        form.txtSerie->setText("1");
        form.txtNumeroNFe->setText("42");
    }
    // Gives items/declarations/additions for one issuer under CODIGO, so a single comparison
    // covers the three tables: "2/2/4" is two items, two declarations and four additions. The
    // issuer and code pair is bound once per subquery, in that order.
    QString contagem(const QString& emitente = "1")
    {
        return valor("SELECT CONCAT((SELECT COUNT(*) FROM ITEM_NFE WHERE ITEMNFE_EMI = ? AND ITEMNFE_COD = ?), '/', "
                     "(SELECT COUNT(*) FROM ITEM_NFE_DI WHERE ITEMNFEDI_EMI = ? AND ITEMNFEDI_COD = ?), '/', "
                     "(SELECT COUNT(*) FROM ITEM_NFE_DI_AD WHERE ITEMNFEDIAD_EMI = ? AND ITEMNFEDIAD_COD = ?))",
                     {emitente, CODIGO, emitente, CODIGO, emitente, CODIGO});
    }
    // Flattens a result to one line per row with "|" between columns. A null prints as NULL, so it
    // can't be mistaken for an empty text; no rows at all give an empty string.
    QString linhas(const QString& sql)
    {
        core::Registros r = cx().consulta(sql);
        QStringList l;
        for (; !r.eof(); r.proximo()) {
            QStringList c;
            for (int i = 0; i < r.colunas(); ++i)
                c << (r.campo(i).isNull() ? "NULL" : r.texto(i));
            l << c.join('|');
        }
        return l.join('\n');
    }
};

// Two lines, the first with two declarations of two additions each: every
// column from its cell, amounts with two decimals, texts as typed; saved
// twice, one set of rows.
TEST_F(GravaItensNotaFisc, ItensDeclaracoesEAdicoes)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        numeracao(form);
        // Three inputs here have no usable value: the discount "abc" and the empty discount and
        // AFRMM must be stored as 0.000, and the empty date as 0000-00-00.
        const QString di = declaracao("1", adicao("1") + adicao("2", "78", "abc"))
            + declaracao("2", adicao("1", "79", "") + adicao("2", "80", "2"), "DI-2", "", "");
        // The cells mix columns kept as text with columns turned into numbers. The unit value
        // stays "1.000,50", while the ICMS base "1.234,50" becomes 1234.500 and the freight
        // "3,337" is rounded to two decimals, 3.340. Accents are dropped from the description but
        // kept in "3 - Valor da operação".
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"DESCRICAO", "PARAFUSO Nº 5 AÇÃO"}, {"NCM", "01234567"},
                       {"VAL.UNIT.", "1.000,50"}, {"QTD", "1.234,5"}, {"VAL.TOTAL", "1.235.117,25"},
                       {"NÃO COMPÕE TOTAL", "S"}, {"CFOP DENTRO", "5.102"}, {"CFOP FORA", "6.102"},
                       {"CST", "00 - Tributada integralmente"}, {"ALIQUOTA APLICAVEL", "1,5"},
                       {"CREDITO ICMS", "abc"}, {"BC ICMS", "1.234,50"}, {"VAL. ICMS", "222,21"},
                       {"MODAL. ICMS", "3 - Valor da operação"}, {"FRETE", "3,337"}, {"SETOR", "MECANICA"},
                       {"CODIGO ANP", "12345678"}, {"UF COMBUSTIVEL", "SP"}, {"CST IPI", "50"},
                       {"TIPO IPI", "Percentual"}, {"BC IPI/QTD IPI", "1.234,50"}, {"TOTAL IPI", "61,73"},
                       {"DECLARAÇÃO IMPORTAÇÃO", di}, {"II BASE CALCULO", "1.000,00"}, {"II TOTAL", "100,00"},
                       {"VAL. APROX. TRIB.", "12,34"}});
        // Only four cells are filled, which pins down the defaults: missing texts are stored empty
        // rather than null, and missing amounts as 0.000.
        poeItem(form, {{"ITEM", "2"}, {"CÓDIGO.", "P2"}, {"DESCRICAO", "PORCA"}, {"QTD", "2"}});
        grava(form);
        grava(form);
        EXPECT_EQ(form.txtSerie->text() + "/" + form.txtNumeroNFe->text(), "001/000000042");
    }));
    roteiro.verifyDone();
    EXPECT_EQ(contagem(), "2/2/4");
    // CONCAT makes the server turn the decimals into text, so the comparison sees the stored
    // scale, such as 1.500, independently of any client formatting.
    EXPECT_EQ(linhas("SELECT ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, ITEMNFE_NCM, ITEMNFE_PRODVALUNI, "
                     "ITEMNFE_QTD, ITEMNFE_PRODVALTOT, ITEMNFE_COMPOE, ITEMNFE_CFOP, ITEMNFE_CFOPFORA, ITEMNFE_CST, "
                     "CONCAT(ITEMNFE_ALIQUOTA_APLICAVEL), CONCAT(ITEMNFE_CREDITO_ICMS), CONCAT(ITEMNFE_BC_ICMS), "
                     "CONCAT(ITEMNFE_VALOR_ICMS), ITEMNFE_MODALIDADE_ICMS, CONCAT(ITEMNFE_FRETE), ITEMNFE_SETOR, "
                     "ITEMNFE_CUPOM, ITEMNFE_COD_ANP, ITEMNFE_UF_ANP, ITEMNFE_CST_IPI, ITEMNFE_TIPO_IPI, "
                     "ITEMNFE_BC_QTD_IPI, ITEMNFE_TOT_IPI, ITEMNFE_VAL_II_BC, ITEMNFE_VAL_II, "
                     "CONCAT(ITEMNFE_VAL_APROX_TRIB), CONCAT(ITEMNFE_DESCONTO) FROM ITEM_NFE ORDER BY ITEMNFE_ITEM"),
              "1|P1|PARAFUSO N 5 ACAO|01234567|1.000,50|1.234,5|1.235.117,25|S|5.102|6.102|"
              "00 - Tributada integralmente|1.500|0.000|1234.500|222.210|3 - Valor da operação|3.340|MECANICA||"
              "12345678|SP|50|Percentual|1.234,50|61,73|1.000,00|100,00|12.340|0.000\n"
              "2|P2|PORCA|||2||||||0.000|0.000|0.000|0.000||0.000|||||||||||0.000|0.000");
    EXPECT_EQ(linhas("SELECT ITEMNFEDI_ITEM, ITEMNFEDI_ITEMDI, ITEMNFEDI_NUMEDI, CONCAT(ITEMNFEDI_DATRDI), "
                     "ITEMNFEDI_EXPODI, ITEMNFEDI_VIATDI, CONCAT(ITEMNFEDI_VALADI), ITEMNFEDI_TIPODI, "
                     "ITEMNFEDI_UFDEDI, ITEMNFEDI_LODEDI, CONCAT(ITEMNFEDI_DATDDI), ITEMNFEDI_UFADDI, ITEMNFEDI_CNPJDI "
                     "FROM ITEM_NFE_DI ORDER BY ITEMNFEDI_ITEMDI"),
              "1|1|DI-1|2026-02-01|EXPORTADOR|1|1234.560|2|SP|SANTOS|2026-02-03|RJ|11222333000181\n"
              "1|2|DI-2|0000-00-00|EXPORTADOR|1|0.000|2|SP|SANTOS|2026-02-03|RJ|11222333000181");
    EXPECT_EQ(linhas("SELECT ITEMNFEDIAD_ITEM, ITEMNFEDIAD_ITEMDI, ITEMNFEDIAD_ITEMAD, ITEMNFEDIAD_NUMEAD, "
                     "ITEMNFEDIAD_FABRAD, CONCAT(ITEMNFEDIAD_DESCAD), ITEMNFEDIAD_DRAWAD FROM ITEM_NFE_DI_AD "
                     "ORDER BY ITEMNFEDIAD_ITEMDI, ITEMNFEDIAD_ITEMAD"),
              "1|1|1|77|FAB|1.500|DRW\n1|1|2|78|FAB|0.000|DRW\n1|2|1|79|FAB|0.000|DRW\n1|2|2|80|FAB|2.000|DRW");
    // Opened again, the line's text is the one saved, amounts with two decimals.
    EXPECT_EQ(nfe_legacy::entry::MontaTextoDIItem(cx(), "1", 1, 42, "1"),
              declaracao("1", adicao("1") + adicao("2", "78", "0,00"))
                  + declaracao("2", adicao("1", "79", "0,00") + adicao("2", "80", "2,00"), "DI-2", "", "0,00"));
}

// Quotes go from every value, backslashes stay; the description loses its "º".
TEST_F(GravaItensNotaFisc, AspasEBarras)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        numeracao(form);
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P'1"}, {"DESCRICAO", "D'AGUA \"3/4\" C:\\TUBO 2º"},
                       {"SETOR", "A\\B\"C"},
                       {"DECLARAÇÃO IMPORTAÇÃO",
                        declaracao("1", adicao("1", "N'1\\"), "DI\"'\\") }});
        grava(form);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(linhas("SELECT ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, ITEMNFE_SETOR FROM ITEM_NFE"),
              "P1|DAGUA 3/4 C:\\TUBO 2|A\\BC");
    EXPECT_EQ(linhas("SELECT ITEMNFEDI_NUMEDI FROM ITEM_NFE_DI"), "DI\\");
    EXPECT_EQ(linhas("SELECT ITEMNFEDIAD_NUMEAD FROM ITEM_NFE_DI_AD"), "N1\\");
}

// 101 declarations of 101 additions are stored; the 102nd of either is not.
TEST_F(GravaItensNotaFisc, LimitesPorLinhaEPorDeclaracao)
{
    QString adicoes;
    // The same 102 additions go into each of the 102 declarations, so both limits are exercised at
    // once: 101 x 101 = 10201 rows, against 10404 if nothing were cut.
    for (int a = 1; a <= 102; ++a)
        adicoes += adicao(QString::number(a));
    QString texto;
    for (int d = 1; d <= 102; ++d)
        texto += declaracao(QString::number(d), adicoes);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        numeracao(form);
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"DECLARAÇÃO IMPORTAÇÃO", texto}});
        grava(form);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(contagem(), "1/101/10201");
    // Shows that it is the last one that is dropped, not one in the middle. The cast matters
    // because, compared as text, "99" would outrank "101".
    EXPECT_EQ(valor("SELECT CONCAT(MAX(CAST(ITEMNFEDI_ITEMDI AS UNSIGNED)), '/', "
                    "(SELECT MAX(CAST(ITEMNFEDIAD_ITEMAD AS UNSIGNED)) FROM ITEM_NFE_DI_AD)) FROM ITEM_NFE_DI"),
              "101/101");
}

// The note's stale declarations go even when it has no item rows; another
// issuer's rows of the same code stay.
TEST_F(GravaItensNotaFisc, DeclaracoesSemItensSaem)
{
    nota(2, 1, 42);
    cx().executa("INSERT INTO ITEM_NFE_DI (ITEMNFEDI_EMI, ITEMNFEDI_ITEM, ITEMNFEDI_COD, ITEMNFEDI_ITEMDI) VALUES "
                 "('1', '1', ?, '1'), ('2', '1', ?, '1')",
                 {CODIGO, CODIGO});
    cx().executa("INSERT INTO ITEM_NFE_DI_AD (ITEMNFEDIAD_EMI, ITEMNFEDIAD_ITEM, ITEMNFEDIAD_COD, ITEMNFEDIAD_ITEMDI, "
                 "ITEMNFEDIAD_ITEMAD) VALUES ('1', '1', ?, '1', '1'), ('2', '1', ?, '1', '1')",
                 {CODIGO, CODIGO});
    // Only issuer 2 gets an item row. Issuer 1's declaration and addition have no parent item, so
    // a cleanup that went through the item rows would miss them.
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD) VALUES ('2', '1', ?)", {CODIGO});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        numeracao(form);
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}});
        grava(form);
        EXPECT_EQ(contagem(), "1/0/0");
        // Leaves the grid without item lines, so the next save has only rows to remove and the
        // count goes from 1/0/0 to 0/0/0.
        form.Config_Grade();
        grava(form);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(contagem(), "0/0/0");
    EXPECT_EQ(contagem("2"), "1/1/1");
}

// A text cut before a closing tag, or a statement the server refuses, writes
// nothing: the previous rows stay whole.
TEST_F(GravaItensNotaFisc, FalhaMantemAsLinhasAnteriores)
{
    const QString inteira = declaracao("1", adicao("1"));
    struct Caso {
        const char* nome;
        QString texto;
        QString mensagem;   // empty: the server refuses the rows
    };
    // The first case puts a complete declaration before the cut one, so the error comes after some
    // of the line has already been read. The second closes the declaration but not a field of its
    // addition. The third is well formed, but both declarations carry number 1 for the same item,
    // which the server refuses as a repeat.
    const Caso casos[] = {
        {"sem </ADIC>", inteira + inteira.left(inteira.indexOf("</ADIC>")),
         "A declaração de importação do item 2 está incompleta, verifique."},
        {"sem </DRAW>", declaracao("1", adicao("1").remove("</DRAW>")),
         "A declaração de importação do item 2 está incompleta, verifique."},
        {"duas declaracoes de mesmo numero", inteira + inteira, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture's constructor runs once per test, not once per case, so the P1 rows kept by
        // the previous case have to be cleared here.
        for (const char* t : {"ITEM_NFE", "ITEM_NFE_DI", "ITEM_NFE_DI_AD"})
            cx().executa(QString("DELETE FROM ") + t);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            numeracao(form);
            poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"DECLARAÇÃO IMPORTAÇÃO", inteira}});
            grava(form);
            // Confirms the starting rows before the failing save. A fatal assertion returns only
            // from this lambda, so the checks after the window closes still run.
            ASSERT_EQ(contagem(), "1/1/1");
            form.Config_Grade();
            // A valid first line ahead of the bad second one: if the save wrote line by line
            // without undoing it, P3 would be found in place of P1.
            poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P3"}});
            poeItem(form, {{"ITEM", "2"}, {"CÓDIGO.", "P4"}, {"DECLARAÇÃO IMPORTAÇÃO", c.texto}});
            if (c.mensagem.isEmpty()) {
                EXPECT_THROW(grava(form), core::ErroBanco);
            } else {
                // Written as try/catch because the message is compared too, and it must name item
                // 2. ADD_FAILURE is reached only if the save goes through.
                try {
                    grava(form);
                    ADD_FAILURE() << "gravou";
                } catch (const core::ErroValorRecusado& e) {
                    EXPECT_EQ(e.texto(), c.mensagem);
                }
            }
        }));
        roteiro.verifyDone();
        EXPECT_EQ(contagem(), "1/1/1");
        // The count alone doesn't say whose rows they are; the product code shows that the
        // surviving item is the one from the first save.
        EXPECT_EQ(valor("SELECT ITEMNFE_PRODCOD FROM ITEM_NFE"), "P1");
    }
}

} // namespace
