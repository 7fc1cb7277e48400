// The header fields, the focus family, the date rule, the enabling by
// operation kind, the totals limit, the CST check and the margin of the item
// line, typed into the real boxes of the window opened from the menu.
#include "cenarioacerto.h"

#include "stock/acertoestoque.h"

using namespace cenarioacerto;

namespace {

using Campos = cenarioacerto::Acerto;

// Reads the Base and Text roles of the widget's own palette, so the colour checks see what the
// palette holds, not painted pixels.
QColor fundo(QWidget* w) { return w->palette().color(QPalette::Base); }
QColor letra(QWidget* w) { return w->palette().color(QPalette::Text); }

// Enter in txtForn strips the non-digits and then looks the rest up in FORNECEDORES. "12a3" shows
// as "12A3" while typed, becomes "123" and finds ATACADO NORTE. "999" has no row and "abc" has no
// digits, so both leave box and label empty. "0123" also finds supplier 123, yet the box keeps its
// leading zero.
TEST_F(Campos, FornecedorGuardaSoOsDigitosEMostraONome)
{
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (123, 'ATACADO NORTE')");
    const struct {
        const char* digitado;
        const char* fica;
        const char* nome;
    } casos[] = {{"12a3", "123", "ATACADO NORTE"}, {"999", "", ""}, {"abc", "", ""}, {"0123", "0123", "ATACADO NORTE"}};
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.digitado);
            // Emptied on each pass so that the "0" checked below was written by this pass and is
            // not left from the one before.
            frm->FornecedorDigitado.clear();
            digita("txtForn", c.digitado);
            EXPECT_EQ(texto("txtForn"), QString(c.digitado).toUpper()) << "every key upper-cased";
            QTest::keyClick(w("txtForn"), Qt::Key_Return);
            EXPECT_EQ(texto("txtForn"), c.fica);
            EXPECT_EQ(texto("lblForn"), c.nome);
            EXPECT_EQ(frm->FornecedorDigitado, "0") << "no supplier accepted yet";
            EXPECT_EQ(focado(), w("TxtObs"));
        }
        // An accepted supplier stays accepted.
        frm->FornecedorDigitado = "123";
        // 999 is unknown, the same input that gave "0" above; with "123" already held, the Enter
        // must not overwrite it.
        digita("txtForn", "999");
        QTest::keyClick(w("txtForn"), Qt::Key_Return);
        EXPECT_EQ(frm->FornecedorDigitado, "123");
    });
}

// One window is used for the whole test, so later steps depend on earlier ones: the "123" left in
// txtNota is the note number that makes the empty emission date complain further down.
TEST_F(Campos, TeclasDoCabecalho)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        // Digits and Backspace only; Enter moves on and types nothing.
        digita("txtNota", "12a-3 4");
        EXPECT_EQ(texto("txtNota"), "1234");
        QTest::keyClick(w("txtNota"), Qt::Key_Backspace);
        EXPECT_EQ(texto("txtNota"), "123");
        digita("TXTCHAVE", "3526x0311");
        EXPECT_EQ(texto("TXTCHAVE"), "35260311");
        QTest::keyClick(w("TXTCHAVE"), Qt::Key_Return);
        EXPECT_NE(focado(), w("TXTCHAVE"));
        EXPECT_EQ(texto("TXTCHAVE"), "35260311");
        // Upper case as typed.
        digita("txtNatOPer", "compra de mercadoria");
        EXPECT_EQ(texto("txtNatOPer"), "COMPRA DE MERCADORIA");
        QTest::keyClick(w("txtNatOPer"), Qt::Key_Return);
        EXPECT_EQ(focado(), w("txtForn"));
        digita("TxtObs", "entregue de tarde");
        EXPECT_EQ(texto("TxtObs"), "ENTREGUE DE TARDE");
        // Enter in the emission date: with a supplier to the batch value. (Leaving
        // an unknown supplier and the empty date of a note number say so.)
        digita("txtForn", "5");
        // The script has to exist before foca, because the focus is still in txtForn with "5" and
        // moving it away raises the first message. The second comes when Enter leaves the empty
        // date.
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", "Fornecedor selecionado não encontrado, verifique", Button::Ok);
        r.expect(Icon::Critical, "Atenção", "Data digitada invalida, verifique", Button::Ok);
        foca("mskdtemiss");
        QTest::keyClick(w("mskdtemiss"), Qt::Key_Return);
        EXPECT_EQ(focado(), w("txtTotal"));
        // In "Saída" to the quantity.
        w<QRadioButton>("optSubtrair")->click();
        // Added to the same script, so verifyDone covers both rounds. This time the focus does not
        // come from txtForn, and just the date message is expected.
        r.expect(Icon::Critical, "Atenção", "Data digitada invalida, verifique", Button::Ok);
        foca("mskdtemiss");
        QTest::keyClick(w("mskdtemiss"), Qt::Key_Return);
        EXPECT_EQ(focado(), w("txtQtd"));
        r.verifyDone();
        // Without a note number the emission date, still empty, has no reason to raise another
        // message once the script is finished.
        w("txtNota")->clear();
    });
}

TEST_F(Campos, NomeDoFornecedorQueNaoExisteEsvaziaCaixaENome)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        digita("txtForn", "77");
        // A leftover name is planted and NomeFornecedor is called directly, without Enter, so an
        // empty label proves that the method itself cleared it.
        w<QLabel>("lblForn")->setText("ANTIGO");
        frm->NomeFornecedor();
        EXPECT_EQ(texto("txtForn"), "");
        EXPECT_EQ(texto("lblForn"), "");
    });
}

// Enabling by operation kind, with the focus where the kind sends it.
TEST_F(Campos, CamposPorTipoDeOperacao)
{
    // The order matters: position i here is matched with letter i of "ligados". In "00110000010"
    // the ones at 2, 3 and 9 are mskdtemiss, txtForn and txtQtd. A field added here needs a letter
    // at the same place in each of the three strings.
    const char* const campos[] = {"txtNumLote", "txtNota",  "mskdtemiss", "txtForn", "txtTotal",
                                  "txtCusto",   "txtLucro", "txtVenda",   "MSKDATAVALIDADE", "txtQtd",
                                  "txtValBonificacao"};
    const struct {
        const char* opcao;
        QString ligados;   // one letter per field above: 1 enabled
        const char* foco;
    } casos[] = {{"optSoma", "11111111111", "txtNumLote"},
                 {"optSubtrair", "00110000010", "txtQtd"},
                 {"optSubstituir", "00000000010", "txtQtd"}};
    naTela([&] {
        // The kinds are clicked one after another in the same window, so optSubtrair and
        // optSubstituir must also switch off what optSoma switched on.
        for (const auto& c : casos) {
            SCOPED_TRACE(c.opcao);
            QTest::mouseClick(w<QRadioButton>(c.opcao), Qt::LeftButton);
            for (size_t i = 0; i < std::size(campos); ++i)
                EXPECT_EQ(w<QWidget>(campos[i])->isEnabled(), c.ligados[int(i)] == u'1') << campos[i];
            EXPECT_EQ(focado(), w<QWidget>(c.foco));
        }
    });
}

// The focus family: colours and selection on entering, the thousands dots
// dropped from amounts, green on black again on leaving.
TEST_F(Campos, FocoPintaSelecionaETiraOsPontos)
{
    const QColor comFocoFundo(192, 192, 255), semFocoLetra(0, 255, 0);
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        // "antes" is set before the focus arrives and "focado" is expected after. The amounts lose
        // each thousands dot and keep the decimal comma; txtNumLote and txtprod hold plain text,
        // so their dots must survive. "cores" is false where the colours are not checked.
        const struct {
            const char* campo;
            QString antes;
            QString focado;
            bool cores;
        } casos[] = {{"txtTotal", "1.234,56", "1234,56", true},
                     {"txtFreteProd", "12.345.678,9", "12345678,9", true},
                     {"txtQtd", "1.000", "1000", true},
                     {"txtNumLote", "L.1", "L.1", true},
                     {"txtprod", "A.B", "A.B", false}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.campo);
            QLineEdit* caixa = w(c.campo);
            caixa->setText(c.antes);
            // txtprod sits on the second tab, and a widget on a hidden page cannot take the focus.
            // The first tab is brought back at the end of each pass for the next field.
            if (QString(c.campo) == "txtprod")
                w<QTabWidget>("SSTab1")->setCurrentIndex(1);
            caixa->setFocus();
            EXPECT_EQ(caixa->text(), c.focado);
            // The selection must equal the whole text after the dots are gone; selecting first and
            // rewriting the text afterwards would lose it.
            EXPECT_EQ(caixa->selectedText(), c.focado);
            if (c.cores) {
                EXPECT_EQ(fundo(caixa), comFocoFundo);
                EXPECT_EQ(letra(caixa), QColor(Qt::black));
            }
            QTest::keyClick(caixa, Qt::Key_Tab);
            if (c.cores) {
                EXPECT_EQ(fundo(caixa), QColor(Qt::black));
                EXPECT_EQ(letra(caixa), semFocoLetra);
            }
            w<QTabWidget>("SSTab1")->setCurrentIndex(0);
        }
    });
}

TEST_F(Campos, DataDeValidadeEscritaPorInteiroOuDeixadaComoEsta)
{
    // Six digits get their century: "010224" becomes 01/02/2024, and 29/02 is accepted because
    // 2024 is a leap year. The impossible 31/02/2024, the unfinished "0102" and the empty mask
    // stay as they were typed, with no message scripted.
    const struct {
        const char* digitado;
        const char* fica;
    } casos[] = {{"010224", "01/02/2024"},
                 {"31022024", "31/02/2024"},
                 {"290224", "29/02/2024"},
                 {"0102", "01/02/____"},
                 {"", "__/__/____"}};
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.digitado);
            auto* m = w<core::MascaraEdit>("MSKDATAVALIDADE");
            // The mask is emptied and the cursor put at 0 so that the digits fill it from the
            // first position, whatever the previous case left.
            m->setText(QString());
            m->setFocus();
            m->setCursorPosition(0);
            QTest::keyClicks(m, c.digitado);
            // Here the date is completed by the loss of focus; the history filter below gets there
            // through Enter.
            foca("txtCod");
            EXPECT_EQ(m->text(), c.fica);
        }
        // The history's date filters follow the same rule.
        w<QTabWidget>("SSTab1")->setCurrentIndex(1);
        auto* inicial = w<core::MascaraEdit>("mskdatainicial");
        inicial->setText(QString());
        inicial->setFocus();
        inicial->setCursorPosition(0);
        QTest::keyClicks(inicial, "050326");
        QTest::keyClick(inicial, Qt::Key_Return);
        EXPECT_EQ(inicial->text(), "05/03/2026");
        EXPECT_NE(focado(), inicial);
    });
}

TEST_F(Campos, LimiteDosTotaisDoCabecalho)
{
    const char* const totais[] = {"TxtTBcICMS", "TxtTotICMS", "TxtTBcIcmsST", "txtIcms",     "TxtTPis",
                                  "TxtTCofins", "txtFrete",   "txtSeguro",    "txtDesconto", "txtDespesas",
                                  "txtIpi",     "TXTTOTBONIFIC"};
    // The limit is inclusive: 999.999.999.999.999,99 passes and one cent more fails, with or
    // without thousands dots. A value over the limit stays in its box for the user to see, a
    // non-number or blank turns into "0,00" and passes, and "-5" passes without being reformatted.
    const struct {
        const char* nome;
        const char* campo;
        QString valor;
        bool dentro;
        QString fica;
    } casos[] = {
        {"dois_quatrilhoes", "TXTTOTBONIFIC", "2.000.000.000.000.000,00", false, "2.000.000.000.000.000,00"},
        {"no_limite", "txtFrete", "999.999.999.999.999,99", true, "999.999.999.999.999,99"},
        {"um_centavo_acima", "TxtTBcICMS", "1000000000000000,00", false, "1000000000000000,00"},
        {"nao_numero", "txtIpi", "abc", true, "0,00"},
        {"vazio", "TxtTPis", "", true, "0,00"},
        {"negativo", "txtDesconto", "-5", true, "-5"},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // Each total starts at a harmless value, so the field of the case alone decides the
            // result.
            for (const char* t : totais)
                w(t)->setText("1,00");
            w(c.campo)->setText(c.valor);
            EXPECT_EQ(frm->VerificaLimiteTotais(), c.dentro);
            EXPECT_EQ(texto(c.campo), c.fica);
        }
        // Every non-number becomes "0,00" before any is compared.
        w("TXTTOTBONIFIC")->setText("x");
        // One field is over the limit while another holds "x". A check that returned at the first
        // excess could leave the "x" unconverted.
        w("TxtTBcICMS")->setText("2.000.000.000.000.000,00");
        EXPECT_FALSE(frm->VerificaLimiteTotais());
        EXPECT_EQ(texto("TXTTOTBONIFIC"), "0,00");
    });
}

// Three characters are cut first and judged afterwards: "1010" counts as 101 and "41 - Não
// tributada" as 41. Blanks after the code are accepted, but "  60" is cut to "  6" and refused, as
// are signs. No window is needed, since the function works on the text alone.
TEST(CstIcms, CodigosConhecidosPelosTresPrimeirosCaracteres)
{
    const struct {
        const char* texto;
        bool valido;
    } casos[] = {{"41 - Não tributada", true}, {"99", false},     {"101", true},  {"", false},
                 {"00", true},                 {"0", true},       {"900 - Outros", true}, {"60 - Cobrado", true},
                 {"  60", false},              {"abc", false},    {"1010", true}, {"-10", false},
                 {"+10", false},               {"202", true},     {"204", false}, {"10 ", true}};
    for (const auto& c : casos)
        EXPECT_EQ(stock::CstIcmsValido(QString::fromUtf8(c.texto)), c.valido) << c.texto;
}

TEST_F(Campos, MargemDoItemPeloPrecoEPeloCusto)
{
    // The margin is (sale - cost) / cost * 100 with one decimal: cost 3 and sale 4 give 33,3. The
    // sale price is rewritten with two decimals, 8,005 rounding up to 8,01, and "abc" counts as
    // 0,00, hence -100,0. A zero cost or an empty calculated cost stops the method before it
    // touches either box, so "15" stays unformatted.
    const struct {
        const char* nome;
        QString custo, venda, calculado;
        QString vendaFica, margem;
    } casos[] = {
        {"cinquenta", "10,0000", "15", "10,00", "15,00", "50,0"},
        {"um_terco", "3,0000", "4", "3,00", "4,00", "33,3"},
        {"meio_centavo_para_cima", "8,0000", "8,005", "8,00", "8,01", "0,1"},
        {"prejuizo", "10,0000", "7,5", "10,00", "7,50", "-25,0"},
        {"custo_zero_para", "0,00", "15", "1,00", "15", "antes"},
        {"sem_custo_calculado", "10,0000", "15", "", "15", "antes"},
        {"venda_nao_numero", "10,0000", "abc", "10,00", "0,00", "-100,0"},
        {"venda_igual", "10,0000", "10", "10,00", "10,00", "0,0"},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            w("txtCusto")->setText(c.custo);
            w("txtVenda")->setText(c.venda);
            // A marker that no calculation yields: finding it afterwards shows that the margin was
            // not written.
            w("txtLucro")->setText("antes");
            w<QLabel>("lblcustocalc")->setText(c.calculado);
            frm->RecalculaMargemItem();
            EXPECT_EQ(texto("txtVenda"), c.vendaFica);
            EXPECT_EQ(texto("txtLucro"), c.margem);
        }
    });
}

// Amounts pasted into the batch value take the Part's defaults; quotes in the
// batch number are kept as typed.
TEST_F(Campos, EntradasRuinsNoValorDoLote)
{
    // Leaving the box formats the amount with dots and two decimals. Text that is no number, such
    // as "12,34,5" with its two commas, becomes "0,00". The 30-digit value must come out digit for
    // digit, which a double could not hold.
    const struct {
        const char* colado;
        const char* fica;
    } casos[] = {{"1.234.567,891", "1.234.567,89"}, {"abc", "0,00"}, {"-5", "-5,00"}, {"", "0,00"},
                 {"12,34,5", "0,00"}, {"123456789012345678901234567890", "123.456.789.012.345.678.901.234.567.890,00"}};
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.colado);
            QLineEdit* total = w("txtTotal");
            w("TXTTOTALPRODUTOS")->setText("0,00");
            total->setFocus();
            total->selectAll();
            // insert replaces the selection without key events, as a paste does, so the key filter
            // is bypassed and the clean-up on leaving is what gets tested. An empty string simply
            // deletes the selected text.
            total->insert(c.colado);
            QTest::keyClick(total, Qt::Key_Tab);
            EXPECT_EQ(total->text(), c.fica);
        }
        // Quotes in the batch number: typed keys other than digits are dropped,
        // a pasted text is cleaned on leaving.
        digita("txtNumLote", "L'1\"2");
        EXPECT_EQ(texto("txtNumLote"), "12");
        w("txtNumLote")->setFocus();
        // The text lands after the "12" already there, giving 123'4" before Tab cleans it.
        w("txtNumLote")->insert("3'4\"");
        QTest::keyClick(w("txtNumLote"), Qt::Key_Tab);
        EXPECT_EQ(texto("txtNumLote"), "123 4") << "a single quote becomes a blank, the double quote goes";
    });
}

} // namespace
