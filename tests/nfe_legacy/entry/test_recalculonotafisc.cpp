// The item taxes of the older NF-e window: a charge typed in its header box
// spread over the items, each item's ICMS and ICMS ST by its CST group and the
// issuer's regime, and a number cell holding letters refused before anything
// changes.
#include "cenarioitensnotafisc.h"

using namespace cenarionotafisc;

namespace {

using Celulas = QList<QPair<QString, QString>>;

struct RecalculoNotaFisc : ItensNotaFisc {
    void regime(const QString& r) { cx().executa("UPDATE EMPRESAS SET EMP_REGIME = ? WHERE EMP_COD = 1", {r}); }
    // One cell of every item row, joined by "/".
    QString coluna(FrmNotaFisc& form, const char* titulo)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            l << celula(form, i, titulo);
        return l.join('/');
    }
    QString icms(FrmNotaFisc& form, int linha)
    {
        return celula(form, linha, "BC ICMS") + "|" + celula(form, linha, "VAL. ICMS") + "|"
            + celula(form, linha, "BC ICMS ST") + "|" + celula(form, linha, "VAL. ICMS ST");
    }
    QStringList grade(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 0; i < form.griditens->Rows(); ++i)
            for (int c = 0; c < form.griditens->Cols(); ++c)
                l << form.griditens->TextMatrix(i, c);
        return l;
    }
};

// The freight typed in its box, spread by the items' values: the last line
// takes the remainder as a plain number.
TEST_F(RecalculoNotaFisc, FreteDigitadoRateadoPelosItens)
{
    struct Caso {
        const char* nome;
        int casas;
        QStringList totais;       // VAL.TOTAL of the lines
        QString naoCompoe;        // "S" on the first line
        QString digitado;
        QString fretes;           // FRETE of the lines after the leave
        QString caixa;            // TXTVALORFRETE after the leave
    };
    const Caso casos[] = {
        {"tres linhas, duas casas", 2, {"10,00", "10,00", "10,00"}, "", "10", "3,33/3,33/3,34", "10,00"},
        {"tres linhas, tres casas", 3, {"10,000", "10,000", "10,000"}, "", "10", "3,333/3,333/3,337", "10,003"},
        {"uma linha leva tudo sem formato", 2, {"7,00"}, "", "10,000", "10", "10,00"},
        {"linhas somando zero", 2, {"0,00", "0,00"}, "", "5", "0,00/5", "5,00"},
        {"linha que nao compoe o total tambem recebe", 2, {"10,00", "30,00"}, "S", "4", "1,00/3", "4,00"},
        {"sem linhas", 2, {}, "", "10", "", "0,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedInteraction roteiro;
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = c.casas;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            for (int i = 0; i < c.totais.size(); ++i)
                poeItem(form, {{"VAL.TOTAL", c.totais[i]}, {"CST", "00 - Tributada integralmente"},
                               {"NÃO COMPÕE TOTAL", i == 0 ? c.naoCompoe : QString()}});
            digita(form.TXTVALORFRETE, c.digitado);
            EXPECT_EQ(coluna(form, "FRETE"), c.fretes);
            EXPECT_EQ(form.TXTVALORFRETE->text(), c.caixa);
            EXPECT_FALSE(form.RATEAR_FRETE);
            // The charges not typed are filled with zeros, not spread.
            if (!c.totais.isEmpty())
                EXPECT_EQ(coluna(form, "SEGURO"), QStringList(c.totais.size(), "0,00").join('/'));
        }));
        roteiro.verifyDone();
    }
}

// Each CST group's ICMS cells on a line of 100,00, by the issuer's regime.
TEST_F(RecalculoNotaFisc, IcmsPorGrupoDoCstERegime)
{
    struct Caso {
        const char* nome;
        QString regime;
        Celulas celulas;
        QString esperado;   // BC ICMS|VAL. ICMS|BC ICMS ST|VAL. ICMS ST
        QString finalidade = "1-NF-e normal";
    };
    const Caso casos[] = {
        {"CST 20 com reducao", "3",
         {{"CST", "20 - Com redução de base de cálculo"}, {"RED. BC ICMS", "33,33"}, {"ALIQ. ICMS", "18,00"}},
         "66,67|12,00|0,00|0,00"},
        {"CST 00 aliquota zero zera a base", "3", {{"CST", "00 - Tributada integralmente"}, {"ALIQ. ICMS", "0"}},
         "0,00|0,00|0,00|0,00"},
        {"CST 00 aliquota vazia mantem a base", "3", {{"CST", "00 - Tributada integralmente"}}, "100,00|0,00|0,00|0,00"},
        {"CSOSN 201 Simples: margem so na base", "1",
         {{"CST", "201 - Com permissão de crédito e ST"}, {"MARG. VALOR ADIC", "40"}, {"ALIQ. ICMS ST", "18"}},
         "0,00|0,00|140,00|18,00"},
        {"CSOSN 201 regime normal: sem margem", "3",
         {{"CST", "201 - Com permissão de crédito e ST"}, {"MARG. VALOR ADIC", "40"}, {"ALIQ. ICMS ST", "18"}},
         "0,00|0,00|100,00|18,00"},
        {"CST 30 com IPI e reducao da ST", "3",
         {{"CST", "30 - Isenta com ST"}, {"TOTAL IPI", "10,00"}, {"RED. BC ICMS ST", "10"}, {"ALIQ. ICMS ST", "18"}},
         "0,00|0,00|99,00|17,82"},
        {"CST 10 regime normal", "3",
         {{"CST", "10 - Tributada com ST"}, {"MARG. VALOR ADIC", "40"}, {"ALIQ. ICMS", "12"}, {"ALIQ. ICMS ST", "18"}},
         "100,00|12,00|140,00|13,20"},
        {"CST 10 Simples: o valor sobre a base sem margem", "1",
         {{"CST", "10 - Tributada com ST"}, {"MARG. VALOR ADIC", "40"}, {"ALIQ. ICMS", "12"}, {"ALIQ. ICMS ST", "18"}},
         "100,00|12,00|140,00|6,00"},
        {"regime vazio conta como Simples", "",
         {{"CST", "10 - Tributada com ST"}, {"MARG. VALOR ADIC", "40"}, {"ALIQ. ICMS", "12"}, {"ALIQ. ICMS ST", "18"}},
         "100,00|12,00|140,00|6,00"},
        {"CST 90 com ST nao positiva", "3",
         {{"CST", "90 - Outras"}, {"ALIQ. ICMS", "18"}, {"ALIQ. ICMS ST", "12"}}, "100,00|18,00|0,00|0,00"},
        {"CST vazio: proprio e ST", "3", {{"ALIQ. ICMS", "18"}, {"ALIQ. ICMS ST", "18"}, {"MARG. VALOR ADIC", "40"}},
         "100,00|18,00|140,00|7,20"},
        {"CST 40 nota normal", "3",
         {{"CST", "40 - Isenta"}, {"BC ICMS", "5,00"}, {"VAL. ICMS", "1,00"}, {"BC ICMS ST", "2,00"},
          {"VAL. ICMS ST", "3,00"}},
         "0,00|0,00|0,00|0,00"},
        {"CST 40 nota complementar", "3",
         {{"CST", "40 - Isenta"}, {"BC ICMS", "5,00"}, {"VAL. ICMS", "1,00"}, {"BC ICMS ST", "2,00"},
          {"VAL. ICMS ST", "3,00"}},
         "5,00|1,00|2,00|3,00", "2-NF-e complementar"},
        {"CST 00 nota complementar ainda calcula", "3",
         {{"CST", "00 - Tributada integralmente"}, {"ALIQ. ICMS", "18"}, {"BC ICMS", "5,00"}},
         "100,00|18,00|0,00|0,00", "2-NF-e complementar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        regime(c.regime);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            escolhe(form.cmbFinalidadeEmiss, c.finalidade);
            Celulas celulas = c.celulas;
            celulas << QPair<QString, QString>("VAL.TOTAL", "100,00");
            poeItem(form, celulas);
            digita(form.TXTVALORFRETE, "0");
            EXPECT_EQ(icms(form, 1), c.esperado);
            EXPECT_EQ(form.TXTBASECALCULOICMSST->text(), celula(form, 1, "BC ICMS ST"));
        }));
        roteiro.verifyDone();
    }
}

// A discount above the items' value is spread all the same: the bases go
// negative; the ST value of the group with own ICMS stops at zero.
TEST_F(RecalculoNotaFisc, DescontoAcimaDosItens)
{
    regime("3");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        poeItem(form, {{"VAL.TOTAL", "10,00"}, {"CST", "00 - Tributada integralmente"}, {"ALIQ. ICMS", "18"}});
        poeItem(form, {{"VAL.TOTAL", "10,00"}, {"CST", "10 - Tributada com ST"}, {"ALIQ. ICMS", "18"},
                       {"ALIQ. ICMS ST", "18"}});
        digita(form.txtValDesconto, "30");
        EXPECT_EQ(coluna(form, "DESCONTO"), "15,00/15");
        EXPECT_EQ(icms(form, 1), "-5,00|-0,90|0,00|0,00");
        EXPECT_EQ(icms(form, 2), "-5,00|-0,90|-5,00|-0,90");
        EXPECT_EQ(form.txtValDesconto->text(), "30,00");
        EXPECT_EQ(form.TXTTOTALNOTA->text(), "-10,90");
    }));
    roteiro.verifyDone();
}

// A number cell holding letters is found before any cell changes: the message
// names its line and column; VAL.TOTAL of every line is read first.
TEST_F(RecalculoNotaFisc, CelulaSemNumeroNadaMuda)
{
    struct Caso {
        const char* nome;
        Celulas linha1, linha2;
        QString mensagem;
    };
    const QString cst00 = "00 - Tributada integralmente";
    const Caso casos[] = {
        {"reducao com letras",
         {{"VAL.TOTAL", "10,00"}, {"CST", cst00}},
         {{"VAL.TOTAL", "20,00"}, {"CST", cst00}, {"RED. BC ICMS", "1O"}},
         "A linha 2 dos itens tem um valor inválido na coluna RED. BC ICMS, verifique."},
        {"valor total da linha 2 antes da margem da linha 1",
         {{"VAL.TOTAL", "10,00"}, {"CST", "10 - Tributada com ST"}, {"MARG. VALOR ADIC", "x"}},
         {{"VAL.TOTAL", "vinte"}, {"CST", cst00}},
         "A linha 2 dos itens tem um valor inválido na coluna VAL.TOTAL, verifique."},
        {"seguro com letras",
         {{"VAL.TOTAL", "10,00"}, {"CST", "30 - Isenta com ST"}, {"SEGURO", "1,0a"}},
         {{"VAL.TOTAL", "20,00"}, {"CST", cst00}},
         "A linha 1 dos itens tem um valor inválido na coluna SEGURO, verifique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            poeItem(form, c.linha1);
            poeItem(form, c.linha2);
            const QStringList antes = grade(form);
            roteiro.expect(Icon::Warning, "Atenção", c.mensagem, Button::Ok);
            digita(form.TXTVALORFRETE, "9");
            roteiro.verifyDone();
            EXPECT_EQ(grade(form), antes);
        }));
        roteiro.verifyDone();
    }
    // Letters in a cell the line's group does not read: computed as usual.
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        poeItem(form, {{"VAL.TOTAL", "10,00"}, {"CST", "40 - Isenta"}, {"RED. BC ICMS", "abc"}, {"FRETE", "x"}});
        poeItem(form, {{"VAL.TOTAL", "10,00"}, {"CST", cst00}, {"MARG. VALOR ADIC", "abc"}, {"ALIQ. ICMS", "1O"}});
        digita(form.TXTVALORSEGURO, "2");
        EXPECT_EQ(coluna(form, "SEGURO"), "1,00/1");
        EXPECT_EQ(icms(form, 1), "0,00|0,00|0,00|0,00");
        EXPECT_EQ(icms(form, 2), "11,00|0,00|0,00|0,00");
    }));
    roteiro.verifyDone();
}

} // namespace
