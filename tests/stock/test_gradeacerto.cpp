// The entry grid: its columns, cells by caption, the landed batch value of the
// item line, the header sums taken from the grid and the clearing of the tab.
#include "cenarioacerto.h"

#include "stock/acertoestoque.h"

using namespace cenarioacerto;

namespace {

using Grade = cenarioacerto::Acerto;

// The captions as the entry grid lists them, in order.
const QStringList TITULOS {
    "Cod.", "N° Lote", "N° Nota", "Dt Emissão", "Val. Lote", "Descrição", "NCM", "CST", "CST SAIDA", "ALIQUOTA",
    "CFOP Orig.", "CFOP Ent.", "CFOP Sai.", "", "Qtde", "Bonific. $", "Custo $", "Margem", "Venda $", "Forn.",
    "Lote $", "Aliq. ICMS", "B.C. ICMS", "R$ ICMS", "Red. BC ICMS ST", "Aliq. ICMS ST", "B.C. ICMS ST",
    "R$ ICMS ST", "Valor IPI", "Aliq. PIS", "B.C. PIS", "R$ PIS", "Aliq. COFINS", "B.C. COFINS", "R$ COFINS",
    "Valor Frete", "Valor Seguro", "Valor Desconto", "Despesas", "Bonificação", "Código pct", "Pacotes", "Qtd pct",
    "Total Geral", "Bonific.", "Alt.Val.Prod.", "UN", "VINCULO FICHA"};
// Widths in twips, one for each caption and in the same order. The -1 marks the column whose width
// depends on a setting, CST SAIDA, and 0 hides a column: Alt.Val.Prod. and VINCULO FICHA keep data
// the operator does not see.
const int LARGURAS[] = {1500, 1000, 1000, 1100, 1100, 4500, 1100, 500,  -1,   1000, 1200, 1200, 1200, 400,  1100, 1000,
                        1000, 1000, 1000, 800,  800,  1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
                        1200, 1200, 1200, 1200, 1200, 1200, 1200, 800,  1000, 800,  800,  800,  1000, 0,    1000, 0};

TEST_F(Grade, ColunasNaOrdemComSuasLarguras)
{
    for (const char* cstSaida : {"S", "N"}) {
        SCOPED_TRACE(cstSaida);
        // Written before the window opens, since the columns are laid out by the load.
        banco().executa("UPDATE CONFIGURA SET CONF_TRIBUTACAO_PENDENTE_ENT_NOT = ?", {cstSaida});
        naTela([&] {
            core::Grade* g = grade();
            // Asserted because the loops below index TITULOS and LARGURAS by column, and a 49th
            // column would read past the end of both.
            ASSERT_EQ(g->Cols(), 48);
            EXPECT_EQ(g->Rows(), 2);
            QStringList titulos;
            for (int c = 0; c < g->Cols(); ++c)
                titulos << g->TextMatrix(0, c);
            EXPECT_EQ(titulos, TITULOS);
            for (int c = 0; c < g->Cols(); ++c) {
                // Resolves the -1: 1000 with the setting at "S" and 0 otherwise. The other columns
                // are expected to have the same width in both rounds.
                const int largura = LARGURAS[c] < 0 ? (QString(cstSaida) == "S" ? 1000 : 0) : LARGURAS[c];
                // Widths go through pixels: a twip or two either way.
                EXPECT_NEAR(g->ColWidth(c), largura, 15) << TITULOS[c].toStdString();
            }
            EXPECT_EQ(g->font().family(), "Arial");
            EXPECT_EQ(g->font().pointSize(), 8);
            EXPECT_FALSE(g->font().bold());
        });
    }
}

TEST_F(Grade, CelulasPeloTituloEmQualquerCaixaSemTabulacao)
{
    naTela([&] {
        // Captions are given in mixed case, accents included, and two values carry a tab. The line
        // must land in the right columns with the tabs dropped, so "L\t7" is read back as "L7".
        frm->AdicionaLinhaAcerto({{"cod.", "P1"}, {"Código Pct", "CX12"}, {"Qtd Pct", "6"}, {"N° LOTE", "L\t7"},
                                  {"", "+"}, {"Descrição", "PARAFUSO\t10MM"}});
        frm->AdicionaLinhaAcerto({{"Cod.", "P2"}, {"", "-"}});
        core::Grade* g = grade();
        // Captions, two lines and the blank last row. New lines go in before that blank row, which
        // is why P1 stays in row 1 when P2 arrives.
        ASSERT_EQ(g->Rows(), 4);
        EXPECT_EQ(g->TextMatrix(1, 0), "P1");
        EXPECT_EQ(g->TextMatrix(2, 0), "P2") << "in the order added";
        for (int c = 0; c < g->Cols(); ++c)
            EXPECT_EQ(g->TextMatrix(3, c), "") << "the last row stays empty";
        EXPECT_EQ(frm->Celula(1, "Código pct"), "CX12");
        EXPECT_EQ(frm->Celula(1, "CÓDIGO PCT"), "CX12");
        EXPECT_EQ(core::CelulaPorTitulo(g, 1, "qtd pct"), "6");
        EXPECT_EQ(frm->Celula(1, "N° Lote"), "L7");
        EXPECT_EQ(frm->Celula(1, "Descrição"), "PARAFUSO10MM");
        EXPECT_EQ(frm->Celula(1, ""), "+");
        EXPECT_EQ(frm->Celula(2, ""), "-");
        EXPECT_EQ(g->TextMatrix(1, 13), "+") << "the flag column is the 14th";
        // An unknown caption gives empty text and no error, so a misspelt caption looks just like
        // an empty cell.
        EXPECT_EQ(frm->Celula(1, "Nao existe"), "");
    });
}

// The landed batch value: each run folds in only what changed.
TEST_F(Grade, ValorDoLoteSegueOsExtrasDoItem)
{
    struct Passo {
        const char* campo;   // a box typed and left; "" runs the batch value
        QString valor;
        QString lote;        // txtTotal afterwards
    };
    // In the first case 100 + 5 freight is 105, less 2 discount is 103, and freight going from 5
    // to 3 folds in -2, giving 101. Typing 200 over a computed 105 starts again, so the freight of
    // 5 enters once more and gives 205. Typing the same 105 changes nothing.
    const struct {
        const char* nome;
        QList<Passo> passos;
        // Kept as a plain number without padding zeros, so a box showing "109,50" goes with
        // "109,5" here.
        QString calculado;   // ValorLoteCalculado at the end
    } casos[] = {
        {"frete_desconto_frete",
         {{"txtTotal", "100,00", "100,00"},
          {"txtFreteProd", "5,00", "105,00"},
          {"txtDescontoProd", "2,00", "103,00"},
          {"txtFreteProd", "3,00", "101,00"}},
         "101"},
        {"desconto_tirado_volta",
         {{"txtTotal", "100,00", "100,00"}, {"txtDescontoProd", "10,00", "90,00"}, {"txtDescontoProd", "0,00", "100,00"}},
         "100"},
        {"todos_os_extras",
         {{"txtTotal", "100,00", "100,00"},
          {"txtIcmsProd", "1,00", "101,00"},
          {"txtIpiProd", "2,00", "103,00"},
          {"txtSeguroProd", "3,00", "106,00"},
          {"txtDespesasProd", "4,00", "110,00"},
          {"txtDescontoProd", "0,50", "109,50"}},
         "109,5"},
        {"valor_digitado_recomeca",
         {{"txtTotal", "100,00", "100,00"},
          {"txtFreteProd", "5,00", "105,00"},
          {"txtTotal", "200,00", "200,00"},
          {"", "", "205,00"}},
         "205"},
        {"valor_mantido_nao_recomeca",
         {{"txtTotal", "100,00", "100,00"}, {"txtFreteProd", "5,00", "105,00"}, {"txtTotal", "105,00", "105,00"},
          {"", "", "105,00"}},
         "105"},
        // Clearing the line forgets what was folded in: the old value typed
        // again is the products value, not a value with a freight in it.
        {"novo_esquece_os_extras",
         {{"txtTotal", "100,00", "100,00"},
          {"txtFreteProd", "5,00", "105,00"},
          {"btnnovo", "", ""},
          {"optSoma", "", ""},
          {"txtTotal", "105,00", "105,00"},
          {"", "", "105,00"}},
         "105"},
        {"limpar_esquece_os_extras",
         {{"txtTotal", "100,00", "100,00"},
          {"txtFreteProd", "5,00", "105,00"},
          {"cmdLimpar", "", ""},
          {"txtTotal", "105,00", "105,00"},
          {"", "", "105,00"}},
         "105"},
        {"extra_ruim_vira_zero",
         {{"txtTotal", "100,00", "100,00"}, {"txtFreteProd", "abc", "100,00"}},
         "100"},
    };
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // One window serves all the cases, so NOVO has to drop the extras of the previous one.
            // It also clears the operation kind, which is why "Entrada" is clicked again right
            // after.
            clica("btnnovo");
            w<QRadioButton>("optSoma")->click();
            for (const Passo& p : c.passos) {
                SCOPED_TRACE(p.campo);
                const QString campo = p.campo;
                if (campo.isEmpty()) {
                    frm->AtualizaValorLote();
                } else if (campo.startsWith("btn") || campo.startsWith("cmd")) {
                    // The prefix of the name decides the action: btn and cmd are clicked, opt is
                    // selected, and the rest are boxes that are typed into and left.
                    clica(p.campo);
                } else if (campo.startsWith("opt")) {
                    w<QRadioButton>(p.campo)->click();
                } else if (QString(p.campo) == "txtTotal") {
                    // The products value follows the typed value without its
                    // question (the item line's suite asks it).
                    w("TXTTOTALPRODUTOS")->setText("0,00");
                    digita("txtTotal", p.valor);
                    sai("txtTotal");
                } else {
                    digita(p.campo, p.valor);
                    sai(p.campo);
                    // Running it again after the box was left does no harm: with the extras
                    // unchanged the difference is zero and the value stays.
                    frm->AtualizaValorLote();
                }
                EXPECT_EQ(texto("txtTotal"), p.lote);
            }
            EXPECT_EQ(frm->ValorLoteCalculado, c.calculado);
        }
        EXPECT_EQ(texto("txtFreteProd"), "0,00") << "a box that is no number";
        // Not-numbers among the remembered values count as 0.
        frm->ExtrasLembrados.fill("x");
        frm->ValorLoteCalculado = "y";
        w("txtFreteProd")->setText("1,00");
        // The last case left 100,00 in the box. With the unreadable remembered values taken as 0,
        // the freight of 1,00 enters in full and gives 101,00.
        frm->AtualizaValorLote();
        EXPECT_EQ(texto("txtTotal"), "101,00");
        frm->ZeraValoresLoteItem();
        EXPECT_EQ(frm->ValorLoteCalculado, "0");
        for (const QString& e : frm->ExtrasLembrados)
            EXPECT_EQ(e, "0");
        // Full precision kept, the box shown to the cent, halves away from zero
        // (an extra of three decimals, as a restored line may carry).
        w("TXTTOTALPRODUTOS")->setText("0,00");
        digita("txtTotal", "100,00");
        foca("txtCod");
        // Set directly instead of typed, so the three decimals reach the calculation as they are.
        w("txtFreteProd")->setText("0,005");
        frm->AtualizaValorLote();
        EXPECT_EQ(texto("txtTotal"), "100,01");
        // Remembering the rounded 100,01 would leave 100,005 once the same extra was taken out
        // again. From 100,005 it comes back to exactly 100.
        EXPECT_EQ(frm->ValorLoteCalculado, "100,005");
        EXPECT_EQ(frm->ExtrasLembrados[stock::ExtraFrete], "0,005");
    });
}

// The rule alone, without window or database: the old extras are taken out of the value and the
// new ones put in.
TEST(ValorLote, DescontoSaiOsOutrosEntram)
{
    using core::Decimal;
    const stock::Extras zero {};
    // The six add up to 21, but the fifth is the discount and is subtracted: 1 + 2 + 3 + 4 + 6 - 5
    // = 11, hence 111 from 100. Changing the order of the members would change this result.
    stock::Extras caixas {Decimal(1), Decimal(2), Decimal(3), Decimal(4), Decimal(5), Decimal(6)};
    EXPECT_EQ(stock::NovoValorLote(Decimal(100), zero, caixas), Decimal(111));
    EXPECT_EQ(stock::NovoValorLote(Decimal(111), caixas, caixas), Decimal(111));
    // Taking the same extras out again restores the starting value, so folding in and out leaves
    // no residue.
    EXPECT_EQ(stock::NovoValorLote(Decimal(111), caixas, zero), Decimal(100));
}

TEST_F(Grade, SomaDosImpostosDoCabecalho)
{
    naTela([&] {
        // An empty grid: typed totals stay, the bonus total is zero.
        w("TxtTotICMS")->setText("7,00");
        w("TXTTOTBONIFIC")->setText("9,00");
        frm->SomaImpostosItens();
        EXPECT_EQ(texto("TxtTotICMS"), "7,00");
        // Unlike the tax totals, the bonus total has no typed value to preserve. It is rewritten
        // from the grid even when there are no lines, so the 9,00 goes.
        EXPECT_EQ(texto("TXTTOTBONIFIC"), "0,00");

        frm->AdicionaLinhaAcerto({{"", "+"}, {"B.C. ICMS", "1.000,00"}, {"R$ ICMS", "180,00"}, {"R$ PIS", "abc"},
                                  {"Bonific. $", "1,50"}, {"R$ ICMS ST", "0,00"}});
        // The second line is an exit and still counts: 1.000,00 + 500,50 = 1.500,50 and 180,00 +
        // 90,09 = 270,09. The "abc" above counts as 0.
        frm->AdicionaLinhaAcerto({{"", "-"}, {"B.C. ICMS", "500,50"}, {"R$ ICMS", "90,09"}, {"B.C. ICMS ST", "10,00"},
                                  {"R$ COFINS", "3,04"}, {"Bonific. $", "2,00"}});
        // The item line shows what the last line taken back held.
        w("txtIcmsProd")->setText("4,00");
        // Both columns add up to zero, so the total is judged against the item line. An ST total
        // of 4,00 equal to the line's 4,00 is cleared, while a PIS total of 2,00 against 1,00 in
        // the line is kept.
        w("txtIcms")->setText("4,00");
        w("TxtPis")->setText("1,00");
        w("TxtTPis")->setText("2,00");
        frm->SomaImpostosItens();
        EXPECT_EQ(texto("TxtTBcICMS"), "1.500,50") << "whatever the operation";
        EXPECT_EQ(texto("TxtTotICMS"), "270,09");
        EXPECT_EQ(texto("TxtTBcIcmsST"), "10,00");
        EXPECT_EQ(texto("txtIcms"), "0,00") << "came only from the line";
        EXPECT_EQ(texto("TxtTPis"), "2,00") << "typed by the operator";
        EXPECT_EQ(texto("TxtTCofins"), "3,04");
        EXPECT_EQ(texto("TXTTOTBONIFIC"), "3,50");
    });
}

TEST_F(Grade, TotalPelosItensDeEntradaEValorZeradoNosItens)
{
    naTela([&] {
        frm->AdicionaLinhaAcerto({{"", "+"}, {"Valor Frete", "2,50"}, {"Total Geral", "102,50"}});
        frm->AdicionaLinhaAcerto({{"", "-"}, {"Valor Frete", "4,00"}, {"Total Geral", "54,00"}});
        frm->AdicionaLinhaAcerto({{"", "+"}, {"Valor Frete", "x"}, {"Total Geral", "10,00"}});
        frm->AdicionaLinhaAcerto({{"", "+"}, {"Valor Frete", "1.000,25"}, {"Total Geral", "2.000,00"}});
        // Only "+" lines enter: 2,50 + 0 for the unreadable "x" + 1.000,25 = 1.002,75. The 4,00 of
        // the exit line is left out.
        frm->TotalizaPelosItens(w("txtFrete"), "Valor Frete");
        EXPECT_EQ(texto("txtFrete"), "1.002,75");

        // With true, what each line held is taken off its total before the cell is zeroed, here on
        // the exit line too: 102,50 - 2,50 = 100,00 and 54,00 - 4,00 = 50,00. The "x" takes off
        // nothing.
        frm->ZeraValorNosItens("Total Geral", "Valor Frete", true);
        const QStringList lotes {"100,00", "50,00", "10,00", "999,75"};
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(frm->Celula(r, "Total Geral"), lotes[r - 1]) << r;
            EXPECT_EQ(frm->Celula(r, "Valor Frete"), "0,00") << r;
        }
        frm->PoeCelula(1, "Valor Desconto", "5,00");
        // With false the value goes back into the total, as a discount had lowered it: 100,00 +
        // 5,00 = 105,00.
        frm->ZeraValorNosItens("Total Geral", "Valor Desconto", false);
        EXPECT_EQ(frm->Celula(1, "Total Geral"), "105,00");
    });
}

// NOVO clears the tab as the clearing lists, and keeps what it keeps.
TEST_F(Grade, NovoLimpaAAbaDaEntrada)
{
    banco().executa("INSERT INTO MOTIVO_PERDA (MOT_COD, MOT_DSC) VALUES ('2', 'VENCIDO')");
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        // Filled with setText, which also works on disabled boxes and needs no valid content. What
        // counts is that a leftover "9" would be seen after the clearing.
        for (const char* c : {"txtNota", "txtCod", "txtQtd", "txtTotal", "TXTCHAVE", "txtNatOPer", "TxtObs",
                              "lblncm", "txtIcms", "TxtTPis", "txtFreteProd", "TXTTOTBONIFIC"})
            w(c)->setText("9");
        w<QComboBox>("txtcst")->setEditText("60 - Cobrado anteriormente por ST");
        w<QComboBox>("CMBMOTIVO")->setCurrentIndex(0);
        w<QComboBox>("cmbFormaPag")->setCurrentIndex(2);
        for (const char* c : {"chkBonificacao", "chkdespesainterna", "chkitembonif", "chkPerda", "CHKPRODUCAO"})
            w<QCheckBox>(c)->setChecked(true);
        w<QRadioButton>("OptEmb")->setChecked(true);
        frm->VinculoLinhaEditada = "1-P1";
        frm->DataLancamentoOriginal = "2026-01-01";
        frm->NotaDigitada = "9";
        poeItens({"P1"});
        clica("btnnovo");
        for (const char* c : {"txtCod", "txtQtd", "txtTotal", "TXTCHAVE", "txtNatOPer", "TxtObs", "lblncm"})
            EXPECT_EQ(texto(c), "") << c;
        for (const char* c : {"txtIcms", "TxtTPis", "txtFreteProd", "TXTTOTBONIFIC", "TXTTOTALPRODUTOS",
                              "lblTotNota", "lblMargAnterior"})
            EXPECT_EQ(texto(c), "0,00") << c;
        EXPECT_EQ(texto("cmbFormaPag"), "DINHEIRO");
        EXPECT_EQ(texto("CMBMOTIVO"), "");
        EXPECT_EQ(w<QComboBox>("CMBMOTIVO")->count(), 1) << "the list stays";
        EXPECT_EQ(texto("mskdtemiss"), "__/__/____");
        EXPECT_EQ(grade()->Rows(), 2);
        EXPECT_TRUE(w<QRadioButton>("OptUnid")->isChecked());
        // None of the three stays selected. Qt radio buttons under one parent are exclusive by
        // default and ignore setChecked(false) on the selected one, so reaching this state takes
        // more than unchecking it.
        for (const char* o : {"optSoma", "optSubtrair", "optSubstituir"})
            EXPECT_FALSE(w<QRadioButton>(o)->isChecked()) << o;
        for (const char* c : {"chkBonificacao", "chkdespesainterna", "chkitembonif"})
            EXPECT_FALSE(w<QCheckBox>(c)->isChecked()) << c;
        // Kept as they were.
        EXPECT_TRUE(w<QCheckBox>("chkPerda")->isChecked());
        EXPECT_TRUE(w<QCheckBox>("CHKPRODUCAO")->isChecked());
        EXPECT_EQ(texto("txtcst"), "60 - Cobrado anteriormente por ST");
        EXPECT_EQ(frm->VinculoLinhaEditada, "");
        EXPECT_EQ(frm->DataLancamentoOriginal, "");
        EXPECT_EQ(frm->NotaDigitada, "");
        // With the kind cleared these are locked again, just as after the load, until an operation
        // is chosen.
        for (const char* c : {"txtNumLote", "txtNota", "mskdtemiss", "txtForn", "txtTotal", "txtCusto", "txtLucro",
                              "txtVenda", "MSKDATAVALIDADE"})
            EXPECT_FALSE(w<QWidget>(c)->isEnabled()) << c;
        // The operation frame is open again because the accepted note number was forgotten. With a
        // number still remembered the kind would stay locked.
        EXPECT_TRUE(w<QGroupBox>("Frame1")->isEnabled());
    });
}

} // namespace
