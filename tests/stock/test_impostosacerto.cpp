// The item's taxes and charges and the note totals, typed into the real boxes
// of the window opened from the menu and left by a focus change.
#include "cenarioacerto.h"

using namespace cenarioacerto;

namespace {

// The text of the critical box that the invalid-value test scripts, under the title "Atenção" and
// closed with Ok.
const QString INVALIDO = QStringLiteral("Valor digitado inválido!");

// Fixture for all the tests here. Its helpers separate two ways of filling a box: plain setText,
// which presses no key, and typing followed by a focus change, which sets off the calculation
// under test.
struct Impostos : cenarioacerto::Acerto {
    Impostos()
    {
        // Runs before each test body, because GoogleTest builds a new fixture per test. The list
        // test compares the whole content of both combos, so rows left in these tables would break
        // it.
        for (const char* t : {"REGRAS_CST", "TABELA_CONV_CFOP"})
            banco().executa(QString("DELETE FROM ") + t);
    }
    // Boxes set as the operator left them, then one box typed and left.
    void poe(std::initializer_list<std::pair<const char*, QString>> caixas)
    {
        // setText moves no focus and sends no key events, so texts the key rule would drop, such
        // as "x", get in and the boxes can hold a mix that does not add up yet.
        for (const auto& [nome, valor] : caixas)
            w(nome)->setText(valor);
    }
    // Types the text, then moves the focus to txtCod, so the box's leaving rule runs with the new
    // text. A script, when given, must already hold its expectations, as it is verified right
    // after the focus change.
    void digitaESai(const char* campo, const QString& t, testsupport::ScriptedInteraction* roteiro = nullptr)
    {
        digita(campo, t);
        foca("txtCod");
        if (roteiro)
            roteiro->verifyDone();
    }
    // Enters and leaves a box without typing, so its rule runs on the text that poe put there.
    void saiCom(const char* campo)
    {
        foca(campo);
        foca("txtCod");
    }
};

// Leaving a rate or a base box of ICMS, PIS and COFINS.
TEST_F(Impostos, AliquotaEBaseDaoOValor)
{
    // Value = base x rate / 100: 100,00 at 18 gives 18,00 and at 7,6 gives 7,60, whichever of the
    // two boxes is left. A zero or empty rate, or a zero base, leaves the value box as it was.
    const struct {
        const char* nome;
        const char *aliquota, *base, *valor;
        const char* deixado;   // the box typed and left
        QString digitado;
        QString fica_aliquota, fica_base, fica_valor;
    } casos[] = {
        {"icms_pela_aliquota", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "txtAliqICMS", "18", "18,00", "100,00", "18,00"},
        {"icms_pela_base", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "txtBCICMS", "100", "18,00", "100,00", "18,00"},
        {"pis_pela_base", "TxtAliqPis", "TxtBcPis", "TxtPis", "TxtBcPis", "100", "18,00", "100,00", "18,00"},
        {"cofins_pela_aliquota", "TxtAliqCofins", "TxtBCCofins", "TxtCofins", "TxtAliqCofins", "7,6", "7,60",
         "100,00", "7,60"},
        {"aliquota_zero_guarda_o_valor", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "txtAliqICMS", "0", "0,00",
         "100,00", "5,00"},
        {"aliquota_vazia_sem_mensagem", "TxtAliqPis", "TxtBcPis", "TxtPis", "TxtAliqPis", "", "0,00", "100,00",
         "5,00"},
        {"base_zero", "TxtAliqCofins", "TxtBCCofins", "TxtCofins", "TxtBCCofins", "0", "18,00", "0,00", "5,00"},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // Every case runs in the same window, so all three boxes are set again. The 5,00
            // matches no calculated result, so finding it afterwards proves the value was kept.
            poe({{c.aliquota, "18,00"}, {c.base, "100,00"}, {c.valor, "5,00"}});
            digitaESai(c.deixado, c.digitado);
            EXPECT_EQ(texto(c.aliquota), c.fica_aliquota);
            EXPECT_EQ(texto(c.base), c.fica_base);
            EXPECT_EQ(texto(c.valor), c.fica_valor);
        }
    });
}

// Leaving a value box: base, rate and value kept consistent.
TEST_F(Impostos, ValorTipadoReconciliaBaseOuAliquota)
{
    // With 18,00 on 100,00 and 20 typed, ICMS keeps the rate and moves the base (20 / 0,18 =
    // 111,11), while PIS and COFINS keep the base and move the rate to 20,00. Rounding tells the
    // last two apart: 7,60 on 0,33 is 0,02508, shown as 0,03, so PIS accepts a typed 0,03, but
    // COFINS still changes its rate to 0,03 / 0,33 = 9,09. A typed zero becomes the calculated
    // value when there is one (1,65 on 200,00 = 3,30), and a missing base comes from the rate (24
    // / 0,12 = 200,00).
    const struct {
        const char* nome;
        const char *aliquota, *base, *valor;
        QString a, b, v;   // before; v is typed
        QString fica_a, fica_b, fica_v;
    } casos[] = {
        {"icms_muda_a_base", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "18,00", "100,00", "20", "18,00", "111,11", "20,00"},
        {"pis_muda_a_aliquota", "TxtAliqPis", "TxtBcPis", "TxtPis", "18,00", "100,00", "20", "20,00", "100,00", "20,00"},
        {"cofins_muda_a_aliquota", "TxtAliqCofins", "TxtBCCofins", "TxtCofins", "18,00", "100,00", "20", "20,00",
         "100,00", "20,00"},
        {"pis_arredondado_fica", "TxtAliqPis", "TxtBcPis", "TxtPis", "7,60", "0,33", "0,03", "7,60", "0,33", "0,03"},
        {"cofins_sempre_muda", "TxtAliqCofins", "TxtBCCofins", "TxtCofins", "7,60", "0,33", "0,03", "9,09", "0,33",
         "0,03"},
        {"igual_ao_calculado", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "18,00", "100,00", "18", "18,00", "100,00",
         "18,00"},
        {"valor_zero_calculado", "TxtAliqPis", "TxtBcPis", "TxtPis", "1,65", "200,00", "0", "1,65", "200,00", "3,30"},
        {"sem_base_pela_aliquota", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "12,00", "0,00", "24", "12,00", "200,00",
         "24,00"},
        {"sem_base_sem_valor", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "12,00", "0,00", "0", "12,00", "0,00", "0,00"},
        {"aliquota_ruim_com_base", "TxtAliqPis", "TxtBcPis", "TxtPis", "x", "50,00", "5", "10,00", "50,00", "5,00"},
        {"aliquota_ruim_base_ruim", "TxtAliqPis", "TxtBcPis", "TxtPis", "x", "y", "5", "0,00", "0,00", "0,00"},
        {"aliquota_zero_sem_base", "TxtAliqCofins", "TxtBCCofins", "TxtCofins", "0,00", "0,00", "5", "0,00", "0,00",
         "5,00"},
        {"aliquota_zero_com_base_sem_valor", "TxtAliqCofins", "TxtBCCofins", "TxtCofins", "0,00", "80,00", "0",
         "0,00", "80,00", "0,00"},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // The value box is left out because it is typed next. Rates and bases such as "x" and
            // "y" have to go in by setText, since the money key rule drops letters.
            poe({{c.aliquota, c.a}, {c.base, c.b}});
            digitaESai(c.valor, c.v);
            EXPECT_EQ(texto(c.aliquota), c.fica_a);
            EXPECT_EQ(texto(c.base), c.fica_b);
            EXPECT_EQ(texto(c.valor), c.fica_v);
        }
    });
}

// The ICMS ST: deduction from the products value and the rule of the ST base,
// rate and reduction boxes.
TEST_F(Impostos, IcmsStPelaBaseAliquotaEReducao)
{
    // Gross ST is base x rate: 1.400,00 at 18 = 252,00, less the ICMS of 100,00 = 152,00. With a
    // reduction of 10, the products value falls to 900,00 and its 18%, 162,00, is deducted: 252,00
    // - 162,00 = 90,00. Leaving the rate box with a reduction deducts both, 234,00 - 180,00 -
    // 162,00 = -108,00, while leaving the reduction box deducts only the 162,00, giving 72,00. An
    // ST already equal to the net or the gross amount stays, one above the gross falls back to it,
    // and a zero rate leaves it alone.
    const struct {
        const char* nome;
        QString produtos, reducao, aliquota, base, icms, st;
        const char* deixado;
        QString fica_st, fica_aliquota;
    } casos[] = {
        {"base_abaixo_do_bruto", "1.000,00", "0", "18,00", "1.400,00", "100,00", "0,00", "txtBCICMSST", "152,00",
         "18,00"},
        {"base_de_novo_mantem", "1.000,00", "0", "18,00", "1.400,00", "100,00", "152,00", "txtBCICMSST", "152,00",
         "18,00"},
        {"base_acima_vira_bruto", "1.000,00", "0", "18,00", "1.400,00", "100,00", "300,00", "txtBCICMSST", "252,00",
         "18,00"},
        {"base_com_reducao", "1.000,00", "10", "18,00", "1.400,00", "0,00", "0,00", "txtBCICMSST", "90,00", "18,00"},
        {"aliquota_sem_reducao", "1.000,00", "0", "18", "1.300,00", "180,00", "0,00", "txtAliqICMSST", "54,00",
         "18,00"},
        {"aliquota_no_bruto_mantem", "1.000,00", "0", "18", "1.300,00", "180,00", "234,00", "txtAliqICMSST", "234,00",
         "18,00"},
        {"aliquota_com_reducao_negativo", "1.000,00", "10,00", "18", "1.300,00", "180,00", "0,00", "txtAliqICMSST",
         "-108,00", "18,00"},
        {"reducao_vira_bruto", "1.000,00", "10", "18,00", "1.300,00", "180,00", "0,00", "txtredbcicmsst", "72,00",
         "18,00"},
        {"aliquota_zero", "1.000,00", "0", "0", "1.300,00", "180,00", "7,00", "txtAliqICMSST", "7,00", "0,00"},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            poe({{"TXTTOTALPRODUTOS", c.produtos}, {"txtredbcicmsst", c.reducao}, {"txtAliqICMSST", c.aliquota},
                 {"txtBCICMSST", c.base}, {"TxtVIcms", c.icms}, {"txtIcmsProd", c.st}});
            // Types the box's own text back, so the row's numbers stay the input whichever box is
            // left. A rate typed as "18" must come out as "18,00".
            const QString deixado = w(c.deixado)->text();
            digitaESai(c.deixado, deixado);
            EXPECT_EQ(texto("txtIcmsProd"), c.fica_st);
            EXPECT_EQ(texto("txtAliqICMSST"), c.fica_aliquota);
        }
        // A products value that is no positive number becomes "0,00"; no deduction.
        poe({{"TXTTOTALPRODUTOS", ""}, {"txtredbcicmsst", "10"}, {"txtAliqICMSST", "18,00"},
             {"txtBCICMSST", "1.000,00"}, {"TxtVIcms", "0,00"}, {"txtIcmsProd", "0,00"}});
        // No typing here: the texts set above are the input. With no products value the result is
        // the plain 1.000,00 x 18% = 180,00, even though a reduction of 10 is filled in.
        saiCom("txtBCICMSST");
        EXPECT_EQ(texto("TXTTOTALPRODUTOS"), "0,00");
        EXPECT_EQ(texto("txtIcmsProd"), "180,00");
    });
}

// Leaving the ST value box works backwards from the typed amount. Zero is replaced by the gross,
// 1.000,00 x 18% = 180,00. Any other amount changes the rate, 200 / 1.000,00 = 20,00, or fills an
// empty base from the rate, 90 / 0,18 = 500,00. An unreadable rate is worked out from the base,
// 120 / 1.000,00 = 12,00.
TEST_F(Impostos, ValorDoIcmsStReconciliaAAliquota)
{
    const struct {
        const char* nome;
        QString aliquota, base, st;
        QString fica_aliquota, fica_base, fica_st;
    } casos[] = {
        {"zero_vira_bruto", "18,00", "1.000,00", "0", "18,00", "1.000,00", "180,00"},
        {"outro_valor_muda_aliquota", "18,00", "1.000,00", "200", "20,00", "1.000,00", "200,00"},
        {"sem_base_pela_aliquota", "18,00", "0,00", "90", "18,00", "500,00", "90,00"},
        {"sem_aliquota_pela_base", "x", "1.000,00", "120", "12,00", "1.000,00", "120,00"},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // Products, reduction and the item's own ICMS base and rate are zeroed, so no
            // deduction mixes with the plain base x rate figures and nothing carries over from the
            // case before.
            poe({{"TXTTOTALPRODUTOS", "0,00"}, {"txtredbcicmsst", "0,00"}, {"txtAliqICMSST", c.aliquota},
                 {"txtBCICMSST", c.base}, {"txtBCICMS", "0,00"}, {"txtAliqICMS", "0,00"}});
            digitaESai("txtIcmsProd", c.st);
            EXPECT_EQ(texto("txtAliqICMSST"), c.fica_aliquota);
            EXPECT_EQ(texto("txtBCICMSST"), c.fica_base);
            EXPECT_EQ(texto("txtIcmsProd"), c.fica_st);
        }
    });
}

// The item's charges move the batch value, the unit cost and the margin.
TEST_F(Impostos, DespesasDoItemPelaCadeiaDeRecalculo)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        // A batch value of 100,00 over a quantity of 10 gives the starting unit cost of 10. Both
        // boxes are left before the charges begin, so the first step works from settled figures.
        digita("txtTotal", "100,00");
        foca("txtQtd");
        digita("txtQtd", "10");
        foca("txtCod");
        // Sale price and calculated cost are set without typing. The margin expected below is sale
        // over cost: 15 / 10,5 gives 42,9%, 15 / 10 gives 50,0% and 15 / 11 gives 36,4%.
        w("txtVenda")->setText("15,00");
        w<QLabel>("lblcustocalc")->setText("10,00");
        // The steps build on each other and must stay in this order: freight lifts the batch from
        // 100 to 105, the discount brings it back to 100, an empty IPI changes nothing, IPI of 10
        // makes 110, and a zero ST leaves it there. The unit cost is the batch over 10, with four
        // decimals.
        const struct {
            const char* caixa;
            QString valor;
            QString lote, custo, margem;
        } passos[] = {{"txtFreteProd", "5", "105,00", "10,5000", "42,9"},
                      {"txtDescontoProd", "5", "100,00", "10,0000", "50,0"},
                      {"txtIpiProd", "", "100,00", "10,0000", "50,0"},
                      {"txtIpiProd", "10", "110,00", "11,0000", "36,4"},
                      {"txtIcmsProd", "0", "110,00", "11,0000", "36,4"}};
        for (const auto& p : passos) {
            SCOPED_TRACE(p.caixa);
            digitaESai(p.caixa, p.valor);
            EXPECT_EQ(texto("txtTotal"), p.lote);
            EXPECT_EQ(texto("txtCusto"), p.custo);
            EXPECT_EQ(texto("txtLucro"), p.margem);
        }
        // The IPI typed as "10" was formatted on leaving and stayed after the later ST step.
        EXPECT_EQ(texto("txtIpiProd"), "10,00");
    });
}

// A bad amount must raise the message, turn into "0,00" and pull the focus back without touching
// other boxes. The second half covers the boxes that accept an empty text silently.
TEST_F(Impostos, ValoresInvalidosAvisamEDevolvemOFoco)
{
    naTela([&] {
        for (const char* campo : {"txtFreteProd", "txtSeguroProd", "txtDescontoProd", "txtDespesasProd", "txtFrete",
                                  "TxtTPis", "TxtTCofins", "TxtVIcms", "TxtPis", "TxtAliqPis", "txtBCICMSST",
                                  "txtAliqICMSST", "txtIcmsProd", "txtIcms", "txtIpi", "TxtTotICMS"}) {
            SCOPED_TRACE(campo);
            // Marker values in three boxes, checked again after the message to show that the
            // refused text started no recalculation.
            poe({{"txtAliqICMS", "1,00"}, {"TxtBcPis", "2,00"}, {"txtTotal", "3,00"}});
            // These three boxes are tried empty, the others with two decimal commas.
            const bool vazio = QString(campo) == "txtFreteProd" || QString(campo) == "txtFrete"
                || QString(campo) == "TxtTPis";
            w(campo)->setFocus();
            // Set directly because typing could not produce it: the key rule drops a second comma.
            w(campo)->setText(vazio ? QString() : QStringLiteral("12,34,5"));
            // The script has to exist before the focus moves, since the message opens during that
            // change.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, "Atenção", INVALIDO, Button::Ok);
            foca("txtCod");
            roteiro.verifyDone();
            EXPECT_EQ(texto(campo), "0,00");
            EXPECT_EQ(focado(), w(campo)) << "the focus back in the box";
            EXPECT_EQ(texto("txtAliqICMS"), "1,00") << "no other box changed";
            EXPECT_EQ(texto("TxtBcPis"), "2,00");
            EXPECT_EQ(texto("txtTotal"), "3,00");
            // The focus is back in the refused box, so a valid amount goes in before leaving again
            // and the next box starts from txtCod.
            w(campo)->setText("0,00");
            foca("txtCod");
        }
        // Empty boxes that pass silently; letters in the reduction become "0,00".
        for (const char* campo : {"txtIpiProd", "TxtTBcICMS", "TxtTotICMS", "TxtTBcIcmsST", "txtAliqICMS"}) {
            SCOPED_TRACE(campo);
            // TxtTotICMS is in both lists: two commas bring up the message, but an empty text
            // passes.
            w(campo)->setFocus();
            w(campo)->clear();
            foca("txtCod");
            EXPECT_EQ(texto(campo), "0,00");
        }
        w("txtredbcicmsst")->setFocus();
        w("txtredbcicmsst")->setText("abc");
        foca("txtCod");
        EXPECT_EQ(texto("txtredbcicmsst"), "0,00");
        // "." is read as the decimal comma.
        w("txtFrete")->setFocus();
        w("txtFrete")->setText("12.5");
        foca("txtCod");
        EXPECT_EQ(texto("txtFrete"), "12,50");
    });
}

// The note total adds ICMS, freight, insurance and other expenses and takes off the discount: 10 +
// 5 + 2 + 3 - 4 = 16,00. An IPI of 1,5 then brings it to 17,50. The rest follows the keyboard path
// from box to box.
TEST_F(Impostos, TotalDaNotaETeclas)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        const std::pair<const char*, const char*> totais[] = {{"txtIcms", "10"}, {"txtFrete", "5"}, {"txtSeguro", "2"},
                                                              {"txtDespesas", "3"}, {"txtDesconto", "4"}};
        for (const auto& [campo, valor] : totais) {
            digita(campo, valor);
            foca("txtCod");
        }
        EXPECT_EQ(texto("lblTotNota"), "16,00");
        digita("txtIpi", "1,5");
        // A real Tab key rather than foca, because the box that receives the focus is part of the
        // check.
        QTest::keyClick(w("txtIpi"), Qt::Key_Tab);
        EXPECT_EQ(texto("lblTotNota"), "17,50");
        EXPECT_EQ(focado(), w<QWidget>("btnsalvar"));
        // The key family: the money key rule, Enter to the next box, and from
        // the last item box to ADICIONAR.
        digita("txtFreteProd", "1,2,3a.-4");
        // Only the digits and the first comma survive: the second comma, the letter, the point and
        // the minus sign are dropped.
        EXPECT_EQ(texto("txtFreteProd"), "1,234");
        QTest::keyClick(w("txtFreteProd"), Qt::Key_Return);
        EXPECT_NE(focado(), w("txtFreteProd"));
        digita("txtDespesasProd", "2");
        QTest::keyClick(w("txtDespesasProd"), Qt::Key_Return);
        EXPECT_EQ(focado(), w<QWidget>("btnAdicionar"));
    });
}

// On an entry, a known code is completed with its description and an unknown two-digit one brings
// up a message but stays in the box. The four-digit and the 300-digit codes are blanked silently.
// An empty CST is refused unless the loss or production box is checked or the setting is "S". With
// optSubtrair the same "61" passes without a message.
TEST_F(Impostos, CstDeEntrada)
{
    const QString obrigatorio =
        "Na entrada de um produto no estoque deve ser informado o CST de entrada, verifique.";
    const struct {
        const char* nome;
        const char* operacao;
        QString digitado;
        const char* marca;     // "" none
        const char* permite;   // CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB
        QString mensagem;      // "" none
        QString fica;
    } casos[] = {
        {"sessenta", "optSoma", "60", "", "N", "", "60 - Cobrado anteriormente por ST"},
        {"zero_zero", "optSoma", "00", "", "N", "", "00 - Tributada integralmente"},
        {"sessenta_e_um", "optSoma", "61", "", "N", "CST invalido, verifique.", "61"},
        {"mil_e_dez", "optSoma", "1010", "", "N", "", ""},
        {"vazio", "optSoma", "", "", "N", obrigatorio, ""},
        {"vazio_perda", "optSoma", "", "chkPerda", "N", "", ""},
        {"vazio_producao", "optSoma", "", "CHKPRODUCAO", "N", "", ""},
        {"vazio_permitido", "optSoma", "", "", "S", "", ""},
        {"saida_sem_verificar", "optSubtrair", "61", "", "N", "", "61"},
        {"longo", "optSoma", QString("102") + QString(297, u'9'), "", "N", "", ""},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // Changed while the window is already open, so the "S" case passes only if the setting
            // is read after that point.
            banco().executa("UPDATE CONFIGURA SET CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB = ?", {c.permite});
            w<QRadioButton>(c.operacao)->click();
            // Sets both boxes on every pass, which also clears the mark left by the case before.
            for (const char* m : {"chkPerda", "CHKPRODUCAO"})
                w<QCheckBox>(m)->setChecked(QString(m) == c.marca);
            auto* cst = w<QComboBox>("txtcst");
            cst->setFocus();
            cst->setEditText(QString());
            // Sent as key presses so that the combo's key filter runs; the trailing "a-" must be
            // dropped. The 300-digit case shows that the filter does not shorten the text either.
            QTest::keyClicks(cst, c.digitado + "a-");
            EXPECT_EQ(cst->currentText(), c.digitado) << "digits only";
            testsupport::ScriptedInteraction roteiro;
            // Without a message in the row the script stays empty, and verifyDone has nothing
            // pending.
            if (!c.mensagem.isEmpty())
                roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
            foca("txtCod");
            roteiro.verifyDone();
            EXPECT_EQ(cst->currentText(), c.fica);
        }
    });
}

// Both combos are filled from the database, in number order and without repeats, and open with
// nothing chosen.
TEST_F(Impostos, ListasDeCstEDeCfopEmOrdemNumerica)
{
    // Inserted out of order, with 60 twice. As text, 101 would sort before 60; by number it comes
    // last. 99 has no description and shows up as a blank item between 60 and 101.
    for (const char* c : {"60", "10", "0", "101", "99", "60"})
        banco().executa("INSERT IGNORE INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES (?, ?, '18', '1')",
                        {c, QString(c) + "x"});
    // 5102 is stored for both companies yet must be listed once, and 5405, stored only for company
    // 2, is listed as well, so the list is not limited to one company.
    for (const auto& [empresa, cfop] : {std::pair {"1", "6102"}, {"1", "5102"}, {"2", "5405"}, {"2", "5102"}})
        banco().executa("INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, "
                        "TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA) VALUES (?, '00', ?, '1102', '5102')",
                        {empresa, cfop});
    naTela([&] {
        // Reads every item of a combo in display order, so a missing, repeated or misplaced entry
        // fails the comparison.
        auto itens = [&](const char* nome) {
            QStringList l;
            auto* c = w<QComboBox>(nome);
            for (int i = 0; i < c->count(); ++i)
                l << c->itemText(i);
            return l;
        };
        EXPECT_EQ(itens("txtcst"), (QStringList {"00 - Tributada integralmente",
                                                 "10 - Tributada com cobrança do ICMS por ST",
                                                 "60 - Cobrado anteriormente por ST", "",
                                                 "101 - Tributada com permissão de crédito"}));
        EXPECT_EQ(itens("CMBCFOP"), (QStringList {"5102", "5405", "6102"}));
        EXPECT_EQ(texto("txtcst"), "");
        EXPECT_EQ(texto("CMBCFOP"), "");
    });
}

// Calls the limit check directly, with no focus change. It turns unreadable texts into "0,00" and
// returns false as soon as one box is over the limit: 999.999.999.999.999,99 passes and
// 1.000.000.000.000.000,00 does not.
TEST_F(Impostos, LimiteDosValoresDoItem)
{
    const char* const caixas[] = {"txtTotal",      "txtCusto",      "txtValBonificacao", "txtQtd",
                                  "txtVenda",      "txtAliqICMS",   "txtBCICMS",         "TxtVIcms",
                                  "txtredbcicmsst", "txtAliqICMSST", "txtBCICMSST",       "txtIcmsProd",
                                  "TxtAliqPis",    "TxtBcPis",      "TxtPis",            "TxtAliqCofins",
                                  "TxtBCCofins",   "TxtCofins",     "txtIpiProd",        "txtFreteProd",
                                  "txtSeguroProd", "txtDescontoProd", "txtDespesasProd"};
    naTela([&] {
        // All boxes hold letters at once, so a single call has to clean every one of them and
        // still return true.
        for (const char* c : caixas)
            w(c)->setText("abc");
        EXPECT_TRUE(frm->VerificaLimiteValoresItem());
        for (const char* c : caixas)
            EXPECT_EQ(texto(c), "0,00") << c;
        for (const char* c : caixas) {
            SCOPED_TRACE(c);
            w(c)->setText("1.000.000.000.000.000,00");
            EXPECT_FALSE(frm->VerificaLimiteValoresItem());
            // Puts the box back within the limit before the next one is tried, so a false result
            // can only come from the box named in the trace. Boxes already tried stay at this
            // highest accepted amount.
            w(c)->setText("999.999.999.999.999,99");
            EXPECT_TRUE(frm->VerificaLimiteValoresItem());
        }
    });
}

} // namespace
