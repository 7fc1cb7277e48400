// The item line: a product loaded by its code, the value boxes recomputing each
// other as the operator types and leaves them, the product register switches,
// "Margem", the batch number and NCM, units and packages.
#include "cenarioacerto.h"

#include "shell/senhas.h"
#include "platform/interaction.h"

using namespace cenarioacerto;

namespace {

// Fixture shared by the tests below. Its constructor replaces the product, package and entry rows
// with a small known set, and its helpers drive the boxes through key presses and focus changes,
// because the filtering, formatting and recalculation under test hang on those events. Prompts are
// scripted before the action that raises them. Text set directly with setText only prepares a
// state; the rule runs when a box is left, Enter is pressed or a button is clicked.
struct Item : cenarioacerto::Acerto {
    Item()
    {
        // These tables are emptied first so that the products inserted below, plus whatever a test
        // adds itself, are the whole register. The history and package tests rely on finding no
        // older entry or package for P1.
        for (const char* t : {"PRODUTOS", "PACOTE", "REQUISICAO", "ITEM_REQUISICAO"})
            banco().executa(QString("DELETE FROM ") + t);
        // code, name, sale, cost, stock, minimum, NCM, unit, status
        const struct {
            // The unit is not part of the row: the INSERT writes 'UN' for every product, which is
            // what the loading test later expects in CMBUNIDADE.
            const char* codigo;
            const char* nome;
            // The figures are picked for the limits they reach: P6 sits exactly at its minimum and
            // P7 one above it, P0 has cost 0 and so no base for a margin, and PN has negative
            // stock. Changing one of them shifts expected values in several tests.
            QVariant venda, custo, estoque, minimo;
            const char* ncm;
            const char* status;
        } produtos[] = {
            {"P1", "PARAFUSO", 15, 10, 20, 0, "7318.15.00", "A"},
            {"P6", "PORCA", 3, 2, 5, 5, "731815", "A"},
            {"P7", "ARRUELA", 1, 1, 6, 5, "", "A"},
            {"P0", "BRINDE", 5, 0, 0, 0, "", "A"},
            {"P8", "PREGO", 12, 8, 20, 0, "", "A"},
            {"PN", "GRAMPO", 12, 10, -5, 0, "", "A"},
            {"PE", "VELHO", 1, 1, 1, 0, "", "E"},
        };
        for (const auto& p : produtos)
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_PRECOCUSTO, "
                            "PROD_ESTOQUE, PROD_ESTOQUEMINIMO, PROD_NCM, PROD_UNIDADE, PROD_STATUS) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, 'UN', ?)",
                            {p.codigo, p.nome, p.venda, p.custo, p.estoque, p.minimo, p.ncm, p.status});
        // The item line's rules without the entry CST's: Enter in the code ends
        // on the CST, and leaving it empty would ask for one.
        banco().executa("UPDATE CONFIGURA SET CONF_AVISA_PROD_MIN = 'S', CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB = 'S'");
    }

    // The operator types the code and presses Enter.
    void carrega(const QString& codigo, testsupport::ScriptedInteraction* roteiro = nullptr)
    {
        // Typing alone does not load the product; the Return that follows does. The script, when
        // given, is verified at once, before the caller looks at the boxes.
        digita("txtCod", codigo);
        QTest::keyClick(w("txtCod"), Qt::Key_Return);
        if (roteiro)
            roteiro->verifyDone();
    }
    void enter(const char* campo) { QTest::keyClick(w<QWidget>(campo), Qt::Key_Return); }
    // Types into a box and leaves it by moving the focus to another.
    void digitaESai(const char* campo, const QString& t, const char* proximo = "txtCod")
    {
        // The box is formatted and its dependants recomputed on the focus change, so the result is
        // there to read once foca returns. The default target is txtCod, so that box itself needs
        // another target to be left.
        digita(campo, t);
        foca(proximo);
    }
    int linhasGravadas()
    {
        // One total over the four tables the constructor empties. It moves when rows are inserted
        // or deleted, not when an existing row is updated.
        return conta("SELECT (SELECT COUNT(*) FROM PRODUTOS) + (SELECT COUNT(*) FROM PACOTE) + "
                     "(SELECT COUNT(*) FROM REQUISICAO) + (SELECT COUNT(*) FROM ITEM_REQUISICAO)");
    }
};

// ---- The product ---------------------------------------------------------------

TEST_F(Item, ProdutoCarregadoNaLinha)
{
    // Margins are sale over cost: P1 gives (15 - 10) / 10 = 50,0 and P6 (3 - 2) / 2 = 50,0, while
    // P0 with cost 0 gives 0,0 instead of dividing. The NCM loses its dots and is filled with
    // zeros on the left to 8 digits, 731815 becoming 00731815, but an empty one stays empty.
    const struct {
        const char* codigo;
        const char* operacao;
        QString dsc, est, custoAtual, venda, lucro, margAnterior, ncm;
    } casos[] = {
        {"P1", "optSoma", "PARAFUSO", "20", "10,00", "15,00", "50,0", "50,0", "73181500"},
        {"p6", "optSoma", "PORCA", "5", "2,00", "3,00", "50,0", "50,0", "00731815"},
        {"P0", "optSubtrair", "BRINDE", "0", "0,00", "5,00", "0,0", "0,0", ""},
        {"P8", "optSubstituir", "PREGO", "20", "8,00", "12,00", "50,0", "50,0", ""},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.codigo);
            w<QRadioButton>(c.operacao)->click();
            // Nothing is scripted, since loading these products should raise no prompt. That
            // includes P6, which is at its minimum stock but is loaded here under optSoma.
            testsupport::ScriptedInteraction roteiro;
            carrega(c.codigo, &roteiro);
            // The code was typed as "p6" for product P6: the lookup ignores the case and the box
            // keeps what the operator typed.
            EXPECT_EQ(texto("txtCod"), c.codigo);
            EXPECT_EQ(texto("lblDsc"), c.dsc);
            EXPECT_EQ(texto("lblEst"), c.est);
            EXPECT_EQ(texto("lblCustoAtual"), c.custoAtual);
            EXPECT_EQ(texto("txtVenda"), c.venda);
            EXPECT_EQ(texto("txtLucro"), c.lucro);
            EXPECT_EQ(texto("lblMargAnterior"), c.margAnterior);
            EXPECT_EQ(texto("lblncm"), c.ncm);
            EXPECT_EQ(texto("CMBUNIDADE"), "UN");
            EXPECT_EQ(texto("txtcst"), "") << "never entered";
            EXPECT_EQ(texto("CMBCFOP"), "");
            EXPECT_TRUE(w<QRadioButton>("OptUnid")->isChecked());
            // Enter in the code ends on the entry CST, whatever the loader chose.
            EXPECT_EQ(focado(), w<QWidget>("txtcst"));
        }
    });
}

// Both refusals empty the whole line, the typed code included, and differ only in the message: ZZ
// has no row, while PE has one with status E.
TEST_F(Item, ProdutoDesconhecidoOuInativoEsvaziaALinha)
{
    const struct {
        const char* codigo;
        Icon icone;
        QString titulo, texto;
    } casos[] = {{"ZZ", Icon::Information, "Atenção", "Produto não encontrado"},
                 {"PE", Icon::Critical, platform::programTitle(), "Produto Inativo"}};
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.codigo);
            // Leftovers of an earlier item are planted first, so that an empty box afterwards
            // proves the refusal cleared it and not that it had never been filled.
            w("lblncm")->setText("123");
            w<QLabel>("lblDsc")->setText("ANTES");
            w<QComboBox>("CMBCFOP")->setEditText("5102");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(c.icone, c.titulo, c.texto, Button::Ok);
            carrega(c.codigo, &roteiro);
            for (const char* nome : {"txtCod", "lblDsc", "lblncm", "txtcst", "CMBALIQUOTANOVA", "CMBCFOP"})
                EXPECT_EQ(texto(nome), "") << nome;
            // The margin is reset to a formatted zero rather than to an empty text like the boxes
            // above.
            EXPECT_EQ(texto("txtLucro"), "0,0");
        }
    });
}

// The warning needs four things together: the subtracting operation, the setting at S, a minimum
// above 0 and stock no higher than that minimum. P6 with 5 against 5 warns, P7 with 6 against 5
// does not, and P1 stays silent because its minimum is 0.
TEST_F(Item, AvisoDeEstoqueMinimoForaDaEntrada)
{
    const struct {
        const char* codigo;
        const char* operacao;
        const char* avisa;
        bool aviso;
    } casos[] = {{"P6", "optSubtrair", "S", true},   // stock 5 at minimum 5
                 {"P7", "optSubtrair", "S", false},  // stock 6
                 {"P1", "optSubtrair", "S", false},  // minimum 0
                 {"P6", "optSoma", "S", false},      {"P6", "optSubstituir", "S", false},
                 {"P6", "optSubtrair", "N", false}};
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.codigo) + c.operacao + c.avisa);
            // The setting changes while the form is already open, so the last case, with N, passes
            // only if the load sees the current value.
            banco().executa("UPDATE CONFIGURA SET CONF_AVISA_PROD_MIN = ?", {c.avisa});
            w<QRadioButton>(c.operacao)->click();
            testsupport::ScriptedInteraction roteiro;
            if (c.aviso)
                roteiro.expect(Icon::Critical, "Atenção", "Produto com estoque minimo.", Button::Ok);
            carrega(c.codigo, &roteiro);
            // The warning informs but does not refuse the product, so the description must be
            // filled whether or not it appeared.
            EXPECT_EQ(texto("lblDsc").isEmpty(), false) << "the loading goes on";
        }
    });
}

TEST_F(Item, UltimoCfopEUltimoCstDeEntradasDiferentes)
{
    // Entry 3 has a higher number than 1 and 2 but an older date, so ordering by REQ_ID instead of
    // REQ_DATA would pick its 6102 and its CST 10.
    banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_DATA) VALUES (1, '2026-01-10 10:00:00'), "
                    "(2, '2026-02-10 10:00:00'), (3, '2025-12-01 10:00:00'), (4, '2026-03-01 10:00:00')");
    // The newest entry, 4, has a CFOP of five characters and no CST for P1, so both searches must
    // go further back. The CFOP skips the empty one of entry 2 and stops at entry 1; the CST stops
    // at entry 2. The P8 row is as recent as any and must not reach P1.
    banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_CFOP_ORIG, ITR_PROD_CST) VALUES "
                    "(1, 1, 'P1', '5102', ''), (2, 1, 'P1', '', '060 - antigo'), (3, 1, 'P1', '6102', '10'), "
                    "(4, 1, 'P1', '51020', ''), (4, 2, 'P8', '5405', '41')");
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        carrega("P1");
        EXPECT_EQ(texto("CMBCFOP"), "5102") << "the latest of 4 characters";
        EXPECT_EQ(texto("txtcst"), "60 - Cobrado anteriormente por ST");
    });
}

TEST_F(Item, PacoteDoFornecedorNumerico)
{
    // The second package belongs to supplier A5, so the A5 case below finds a matching row and is
    // still turned down because the supplier code is not a number. Supplier 6 is numeric but has
    // no package.
    banco().executa("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) "
                    "VALUES ('P1', 'CX12', '5', '12'), ('P1', 'FD6', 'A5', '6')");
    const struct {
        const char* fornecedor;
        bool pacote;
    } casos[] = {{"5", true}, {"", false}, {"A5", false}, {"6", false}};
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.fornecedor);
            w("txtForn")->setText(c.fornecedor);
            // The first case leaves the line in packages, so units are chosen again before each
            // load; otherwise OptEmb could still be checked from the case before.
            w<QRadioButton>("OptUnid")->click();
            carrega("P1");
            EXPECT_EQ(w<QRadioButton>("OptEmb")->isChecked(), c.pacote);
            EXPECT_EQ(w<QGroupBox>("FraPacote")->isVisible(), c.pacote);
            EXPECT_EQ(texto("TxtCodPct"), c.pacote ? "CX12" : "");
            EXPECT_EQ(texto("txtQtdPct"), c.pacote ? "12" : "");
            // The load brings the package code and the units per package, but how many packages
            // came in is left for the operator to type.
            EXPECT_EQ(texto("TxtPct"), "");
        }
        // In an exit the package is refused and the line stays in units.
        w<QRadioButton>("optSubtrair")->click();
        w("txtForn")->setText("5");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, platform::programTitle(), "Opção pacote não disponível !", Button::Ok);
        carrega("P1", &roteiro);
        EXPECT_TRUE(w<QRadioButton>("OptUnid")->isChecked());
        EXPECT_EQ(texto("TxtCodPct"), "");
    });
}

// The loader puts the focus on SALVAR in a check; the Enter that ran it then
// moves on to the entry CST, as after every code typed.
TEST_F(Item, NaConferenciaOEnterTambemTerminaNoCst)
{
    banco().executa("UPDATE CONFIGURA SET CONF_ENTRADA_NOTA_PENDENTE = 'S'");
    naTela([&] {
        // The flag is set on the open form, before the load, because it is what puts the form in
        // the check.
        frm->SENHA_CONFERENCIA = true;
        carrega("P1");
        EXPECT_EQ(focado(), w<QWidget>("txtcst"));
    });
}

// ---- Cost, calculated cost, margin ----------------------------------------------

TEST_F(Item, CustoUnitarioECustoCalculado)
{
    // The unit cost is (batch - bonus) / quantity: (100 - 5) / 10 = 9,5000. The calculated cost
    // averages it with the stock held: (20 × 8 + 10 × 10) / 30 = 8,67 for P8. For PN the expected
    // 5,00 equals (-5 × 10 + 10 × 10) / 10, that is, the value is divided by the 10 units entered
    // and not by the resulting 5.
    const struct {
        const char* nome;
        const char* produto;   // "" keeps the stock label empty
        QString lote, qtd, bonus;
        QString custo, calculado;
    } casos[] = {
        {"sem_estoque", "", "100,00", "10", "0,00", "10,0000", ""},
        {"com_bonus", "", "100,00", "10", "5,00", "9,5000", ""},
        {"estoque_20_a_8", "P8", "100,00", "10", "0,00", "10,0000", "8,67"},
        {"estoque_negativo", "PN", "100,00", "10", "0,00", "10,0000", "5,00"},
        {"quantidade_zero", "", "100,00", "0", "0,00", "100,0000", ""},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // btnnovo clears the line between cases, so no stock, cost or total of the previous
            // product enters the next calculation.
            clica("btnnovo");
            w<QRadioButton>("optSoma")->click();
            if (QString(c.produto).isEmpty())
                w<QLabel>("lblEst")->clear();
            else
                carrega(c.produto);
            // The bonus is put in without any event of its own. It must be there before the two
            // boxes below are left, because those are what trigger the calculation.
            w("txtValBonificacao")->setText(c.bonus);
            digitaESai("txtTotal", c.lote, "txtQtd");
            digitaESai("txtQtd", c.qtd, "txtCod");
            EXPECT_EQ(texto("txtCusto"), c.custo);
            EXPECT_EQ(texto("lblcustocalc"), c.calculado);
            // Quantities carry three decimals after a comma, so 10,000 is ten units. A typed 0
            // becomes 1,000, which is why that case divides 100 by 1 and gives 100,0000.
            EXPECT_EQ(texto("txtQtd"), QString(c.qtd) == "0" ? "1,000" : "10,000");
        }
        // Leaving the unit cost rebuilds the batch value: 10 × (9,5 + 5 / 10).
        clica("btnnovo");
        w<QRadioButton>("optSoma")->click();
        w("txtValBonificacao")->setText("5,00");
        digitaESai("txtTotal", "100,00", "txtQtd");
        digitaESai("txtQtd", "10", "txtCusto");
        EXPECT_EQ(texto("txtCusto"), "9,5000");
        // The bonus per unit has to be added back here; 10 × 9,5 alone would give 95,00 and the
        // batch value would shrink merely because the focus passed through the cost.
        foca("txtCod");
        EXPECT_EQ(texto("txtTotal"), "100,00");
        // A cost typed with batch and products value 0 gives both.
        clica("btnnovo");
        w<QRadioButton>("optSoma")->click();
        // With no batch value, the calculation runs the other way: 4 × 2,5 = 10,00 fills the batch
        // and the products value.
        digitaESai("txtQtd", "4", "txtCusto");
        digitaESai("txtCusto", "2,5", "txtCod");
        EXPECT_EQ(texto("txtCusto"), "2,5000");
        EXPECT_EQ(texto("txtTotal"), "10,00");
        EXPECT_EQ(texto("TXTTOTALPRODUTOS"), "10,00");
        // The form's own copy of the computed batch value is kept as plain text, without the two
        // decimals shown in the box.
        EXPECT_EQ(frm->ValorLoteCalculado, "10");
    });
}

TEST_F(Item, SaidaEAlteracaoNaoCalculamCusto)
{
    naTela([&] {
        for (const char* op : {"optSubtrair", "optSubstituir"}) {
            SCOPED_TRACE(op);
            // P8 has stock 20 and cost 8, enough for an average to be worked out, so an empty
            // lblcustocalc below comes from the operation and not from missing data.
            carrega("P8");
            w<QRadioButton>(op)->click();
            w("txtTotal")->setText("100,00");
            // A recalculation would replace this with 100 / 10 = 10,0000; 7,0000 surviving shows
            // that none took place.
            w("txtCusto")->setText("7,0000");
            digitaESai("txtQtd", "10");
            EXPECT_EQ(texto("txtCusto"), "7,0000");
            EXPECT_EQ(texto("lblcustocalc"), "");
        }
    });
}

TEST_F(Item, MargemDaPrecoDeVendaComPergunta)
{
    const QString pergunta = "O Preço de Venda ira alterar de 12,00 para 15,00.\r\nDeseja realmente alterar o Preço de Venda?";
    // Cost 10 with a margin of 50 gives 10 × 1,5 = 15,00. The question comes only when that
    // differs from the price in the box and chkNaoAltera is unticked; with the box ticked the old
    // price stays without asking.
    const struct {
        const char* nome;
        QString venda;
        bool naoAltera;
        std::optional<Button> resposta;   // asked, with the answer
        QString fica;
    } casos[] = {{"mesmo_preco", "15,00", false, std::nullopt, "15,00"},
                 {"outro_preco_sim", "12,00", false, Button::Yes, "15,00"},
                 {"outro_preco_nao", "12,00", false, Button::No, "12,00"},
                 {"nao_altera_cadastro", "12,00", true, std::nullopt, "12,00"}};
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            // setChecked does not emit clicked, so this reset does not go through the click
            // handling of the box.
            w<QCheckBox>("chkNaoAltera")->setChecked(false);
            if (c.naoAltera) {
                // With naosenha set, the click ticks the box without the password dialog, for
                // which nothing is scripted here.
                frm->naosenha = true;
                w<QCheckBox>("chkNaoAltera")->click();
                ASSERT_TRUE(w<QCheckBox>("chkNaoAltera")->isChecked());
            }
            // Both cost boxes hold the same value, so the expected price is 15,00 whichever of
            // them serves as the base.
            w("txtCusto")->setText("10,0000");
            w<QLabel>("lblcustocalc")->setText("10,00");
            w("txtVenda")->setText(c.venda);
            digita("txtLucro", "50");
            testsupport::ScriptedInteraction roteiro;
            if (c.resposta)
                roteiro.expect(Icon::Question, "Atenção", pergunta, *c.resposta, Button::No);
            enter("txtLucro");
            roteiro.verifyDone();
            EXPECT_EQ(texto("txtVenda"), c.fica);
            EXPECT_EQ(focado(), w("txtVenda"));
            EXPECT_EQ(texto("txtLucro"), "50,0") << "left with 1 decimal";
        }
        // Enter in the sale price: the margin from it, on to the validity date.
        digita("txtVenda", "13");
        enter("txtVenda");
        EXPECT_EQ(texto("txtVenda"), "13,00");
        EXPECT_EQ(texto("txtLucro"), "30,0");
        EXPECT_EQ(focado(), w("MSKDATAVALIDADE"));
    });
}

// On leaving, each operation option shows black on its own colour; the
// package options on the button face.
TEST_F(Item, CoresDasOpcoesAoSair)
{
    // The package option's colour is read from the application palette at run time, so the test
    // does not depend on the desktop style.
    const std::pair<const char*, QColor> casos[] = {{"optSoma", QColor(0, 255, 0)},
                                                    {"optSubtrair", QColor(255, 0, 0)},
                                                    {"optSubstituir", QColor(255, 255, 0)},
                                                    {"OptUnid", QApplication::palette().color(QPalette::Button)}};
    naTela([&] {
        for (const auto& [nome, cor] : casos) {
            SCOPED_TRACE(nome);
            // The option must first hold the focus, as it is losing it that sets the colours.
            foca(nome);
            foca("txtCod");
            auto* o = w<QWidget>(nome);
            EXPECT_EQ(o->palette().color(QPalette::Window), cor);
            EXPECT_EQ(o->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
    });
}

TEST_F(Item, TeclasDosValores)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        for (const char* campo : {"txtTotal", "txtQtd", "txtCusto", "txtLucro", "txtVenda", "txtValBonificacao"}) {
            SCOPED_TRACE(campo);
            // The filter works key by key: digits pass, so does the first comma, and the second
            // comma, the dot, the minus, the letter and the quote are dropped. The box still has
            // the focus, so no formatting has been applied yet.
            digita(campo, "12,3,4.5-6a'");
            EXPECT_EQ(texto(campo), "12,3456");
            // Backspace has to get through the same filter, or the operator could not correct a
            // value.
            QTest::keyClick(w(campo), Qt::Key_Backspace);
            EXPECT_EQ(texto(campo), "12,345");
        }
        digita("txtNumLote", "L12-3'4");
        EXPECT_EQ(texto("txtNumLote"), "1234");
        enter("txtNumLote");
        EXPECT_NE(focado(), w("txtTotal")) << "no item in the grid yet";
        // A row in the grid is the condition for Enter in the batch number to move on to txtTotal;
        // the same key is tried before and after adding it.
        frm->AdicionaLinhaAcerto({{"Cod.", "P1"}, {"", "+"}});
        // With a products value of 0, leaving txtTotal further down does not raise the question
        // about changing it, which would have no scripted answer here.
        w("TXTTOTALPRODUTOS")->setText("0,00");
        foca("txtNumLote");
        enter("txtNumLote");
        EXPECT_EQ(focado(), w("txtTotal"));
        digita("TXTTOTALPRODUTOS", "abc");
        EXPECT_EQ(texto("TXTTOTALPRODUTOS"), "ABC");
    });
}

// Leaving the batch value copies it to the products value without asking when that is 0, equal, or
// not a number such as abc. A different amount, 50,00 against 100,00, is replaced only after Yes;
// No keeps it.
TEST_F(Item, ValorDoLoteDeixadoPerguntaPeloValorDosProdutos)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        const struct {
            QString produtos;
            std::optional<Button> resposta;
            QString fica;
        } casos[] = {{"0,00", std::nullopt, "100,00"},
                     {"100,00", std::nullopt, "100,00"},
                     {"abc", std::nullopt, "100,00"},
                     {"50,00", Button::Yes, "100,00"},
                     {"50,00", Button::No, "50,00"}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.produtos.toStdString());
            w("TXTTOTALPRODUTOS")->setText(c.produtos);
            digita("txtTotal", "100,00");
            testsupport::ScriptedInteraction roteiro;
            if (c.resposta)
                roteiro.expect(Icon::Question, "Atenção", "Deseja alterar valor dos Produtos?", *c.resposta, Button::No);
            foca("txtCod");
            roteiro.verifyDone();
            EXPECT_EQ(texto("TXTTOTALPRODUTOS"), c.fica);
        }
    });
}

TEST_F(Item, NcmComOitoDigitos)
{
    naTela([&] {
        digitaESai("lblncm", "1234567");
        EXPECT_EQ(texto("lblncm"), "01234567");
        digitaESai("lblncm", "39269090");
        EXPECT_EQ(texto("lblncm"), "39269090");
        // An empty NCM is refused here although a product may load with none: the check belongs to
        // leaving the box, not to the load. The refused text is left in place for the operator to
        // correct.
        for (const char* ruim : {"", "12AB"}) {
            SCOPED_TRACE(ruim);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, platform::programTitle(), "NCM deve conter apenas caracteres numéricos !",
                           Button::Ok);
            digitaESai("lblncm", ruim);
            roteiro.verifyDone();
            EXPECT_EQ(texto("lblncm"), ruim) << "stays as typed";
        }
    });
}

// ---- The product register switches and "Margem" -----------------------------------

TEST_F(Item, NaoAlteraCadastroPedeSenhaADMouAUX)
{
    const QString desmarcar = "Atenção ao desmarcar essa opção os preços de Venda e Custo dos produtos relacionados "
                              "nessa nota serão alterados, deseja prosseguir ?";
    naTela([&] {
        auto* caixa = w<QCheckBox>("chkNaoAltera");
        auto* quantidade = w<QCheckBox>("chkalteraqtd");
        // A failed prompt: unticked again, nothing more asked.
        {
            testsupport::ScriptedInteraction roteiro;
            // The handler stands in for the operator: it runs with the password dialog up, checks
            // the texts handed to it through the shell functions, and its return value becomes the
            // dialog's result.
            roteiro.expectModal("FrmSenha", [](QDialog*) {
                EXPECT_EQ(shell::TITULO_SENHA(), "Não altera Cad. Produtos");
                EXPECT_EQ(shell::MENSAGEM_SENHA(), "Impossível efetuar esse tipo de alteração !");
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(caixa, Qt::LeftButton);
            roteiro.verifyDone();
            EXPECT_FALSE(caixa->isChecked());
            // The flag must be down after a refusal; left up, it would let the next click tick the
            // box with no password.
            EXPECT_FALSE(frm->naosenha);
            // The partially checked state marks the quantity option as not available, which is the
            // case while chkNaoAltera is unticked.
            EXPECT_EQ(quantidade->checkState(), Qt::PartiallyChecked);
        }
        // An AUX operator confirms: ticked, "Altera Apenas o Estoque" unticked.
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FrmSenha", [](QDialog*) {
                // The dialog reports who authorised through this shared value, so accepting it is
                // not enough by itself: the level is set before the handler returns.
                shell::NIVEL_AUTORIZADOR() = "AUX";
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(caixa, Qt::LeftButton);
            roteiro.verifyDone();
            EXPECT_TRUE(caixa->isChecked());
            EXPECT_EQ(quantidade->checkState(), Qt::Unchecked);
        }
        // "Altera Apenas o Estoque" follows the box.
        QTest::mouseClick(quantidade, Qt::LeftButton);
        // With chkNaoAltera ticked the option answers to the mouse; at the end of the test, with
        // it unticked, the same click leaves it partially checked.
        EXPECT_NE(quantidade->checkState(), Qt::PartiallyChecked);
        // Unticking asks; No ticks it again without a password.
        {
            testsupport::ScriptedInteraction roteiro;
            // Only the question is scripted, no FrmSenha: ticking the box again after No undoes
            // the operator's own click and needs no new authorisation.
            roteiro.expect(Icon::Question, platform::programTitle(), desmarcar, Button::No, Button::Yes);
            QTest::mouseClick(caixa, Qt::LeftButton);
            roteiro.verifyDone();
            EXPECT_TRUE(caixa->isChecked());
            // The permission to tick without a password serves that one time and is taken back, so
            // later clicks ask as usual.
            EXPECT_FALSE(frm->naosenha);
            roteiro.expect(Icon::Question, platform::programTitle(), desmarcar, Button::Yes, Button::Yes);
            QTest::mouseClick(caixa, Qt::LeftButton);
            roteiro.verifyDone();
            EXPECT_FALSE(caixa->isChecked());
            EXPECT_EQ(quantidade->checkState(), Qt::PartiallyChecked);
            QTest::mouseClick(quantidade, Qt::LeftButton);
            EXPECT_EQ(quantidade->checkState(), Qt::PartiallyChecked);
        }
    });
}

TEST_F(Item, MargemSoParaProdutoCadastrado)
{
    naTela([&] {
        // The code is typed without Enter, so no product is loaded; the button itself has to check
        // the code in the box against the register.
        digita("txtCod", "ZZ");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", "Selecione um produtos já cadastrado para alterar a margem",
                       Button::Ok);
        clicaCom("btnMargem", roteiro);
        digita("txtCod", "P1");
        roteiro.expectModal("frmselmargem", [](QDialog* d) {
            // The property tells the margin dialog which form called it.
            EXPECT_EQ(d->property("formCall").toString(), "acerto");
            return int(QDialog::Rejected);
        });
        clicaCom("btnMargem", roteiro);
    });
}

// ---- Units and packages -------------------------------------------------------------

TEST_F(Item, QuantidadePelosPacotes)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        marca("OptEmb");
        // In package mode the quantity is a result, packages × units per package, so its box is
        // disabled and the focus goes to the first package box.
        EXPECT_TRUE(w<QGroupBox>("FraPacote")->isVisible());
        EXPECT_FALSE(w<QWidget>("txtQtd")->isEnabled());
        EXPECT_EQ(focado(), w("TxtCodPct"));
        // Each empty box stops Enter in the batch value, in this order.
        digita("txtTotal", "144,00");
        const std::pair<const char*, const char*> faltas[] = {{"TxtPct", "Favor preencher o campo 'Pacotes'."},
                                                              {"txtQtdPct", "Favor preencher o campo 'Qtd Pct'."},
                                                              {"TxtCodPct", "Favor preencher o campo 'Código Pct'."}};
        const QString valores[] = {"12", "6", "cx-12a"};
        // Each round fills the box just complained about, so the next Enter gets past it and stops
        // at the following one. The focus must be brought back to txtTotal every time because the
        // message moves it to the empty box.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(faltas[i].first);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Information, "Campo vazio", faltas[i].second, Button::Ok);
            foca("txtTotal");
            enter("txtTotal");
            roteiro.verifyDone();
            EXPECT_EQ(focado(), w(faltas[i].first));
            digita(faltas[i].first, valores[i]);
        }
        foca("txtTotal");
        // The package code is put in upper case and loses its hyphen.
        EXPECT_EQ(texto("TxtCodPct"), "CX12A");
        w("txtVenda")->setText("3");
        enter("txtTotal");
        // 12 packages of 6 make 72 units, 144 / 72 = 2 is the unit cost, and a sale price of 3
        // over it gives 50,0. Quantity and cost are still unformatted here.
        EXPECT_EQ(texto("txtQtd"), "72");
        EXPECT_EQ(texto("txtCusto"), "2");
        EXPECT_EQ(texto("txtLucro"), "50,0");
        EXPECT_EQ(texto("txtTotal"), "144,00");
        // Packages "0,00" compute nothing.
        digita("TxtPct", "0,00");
        foca("txtTotal");
        enter("txtTotal");
        EXPECT_EQ(texto("txtQtd"), "");
        EXPECT_EQ(texto("txtCusto"), "");
        // Units per package typed while the quantity is empty: nothing computed.
        digitaESai("txtQtdPct", "6x", "txtCod");
        EXPECT_EQ(texto("txtQtdPct"), "6");
        EXPECT_EQ(texto("txtQtd"), "");
        // Back to units.
        marca("OptUnid");
        EXPECT_FALSE(w<QGroupBox>("FraPacote")->isVisible());
        EXPECT_TRUE(w<QWidget>("txtQtd")->isEnabled());
        // Returning to units also drops the package data, so none of it stays behind in the hidden
        // boxes.
        for (const char* c : {"TxtCodPct", "TxtPct", "txtQtdPct"})
            EXPECT_EQ(texto(c), "") << c;
    });
}

TEST_F(Item, QuantidadeMudadaNumPacotePerguntaPelaUnidade)
{
    const QString pergunta = "Se a embalagem for alterada o produto perderá vinculo com a embalagem\r\n"
                             "Deseja alterar o produto para embalagem unitária?";
    naTela([&] {
        for (const Button resposta : {Button::No, Button::Yes}) {
            w<QRadioButton>("optSoma")->click();
            marca("OptEmb");
            w("TxtPct")->setText("12");
            w("txtQtdPct")->setText("6");
            // The package option disables txtQtd; this call opens it again so that a quantity can
            // be typed over the computed one.
            frm->HabilitaCamposAcerto();
            // The packages account for 12 × 6 = 72 units, so 70 no longer fits them and the
            // question appears. The typed quantity stands with either answer; Yes gives up the
            // package, No keeps its 12.
            digita("txtQtd", "70");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, "Alteração da embalagem", pergunta, resposta, Button::Yes);
            enter("txtQtd");
            roteiro.verifyDone();
            EXPECT_EQ(texto("txtQtd"), "70,000");
            EXPECT_EQ(w<QRadioButton>("OptUnid")->isChecked(), resposta == Button::Yes);
            EXPECT_EQ(texto("TxtPct"), resposta == Button::Yes ? "" : "12");
        }
        // The same quantity asks nothing.
        marca("OptEmb");
        w("TxtPct")->setText("12");
        w("txtQtdPct")->setText("6");
        frm->HabilitaCamposAcerto();
        digita("txtQtd", "72");
        enter("txtQtd");
        EXPECT_TRUE(w<QRadioButton>("OptEmb")->isChecked());
    });
}

TEST_F(Item, CalcularQuantidadePeloValorUnitario)
{
    naTela([&] {
        w<QRadioButton>("optSoma")->click();
        // The batch value is checked before the unit value is asked for, so with text that is not
        // a number the input box never opens.
        w("txtTotal")->setText("abc");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, platform::programTitle(), "Valor total não preenchido !", Button::Ok);
        clicaCom("cmdCalcQtde", roteiro);

        w("txtTotal")->setText("100,00");
        w("txtCusto")->setText("3,0000");
        // The input starts from the cost already in the line, 3,0000. The answer 2,50 gives 100 /
        // 2,5 = 40 units and replaces that cost.
        roteiro.expectInput("Entre com o valor Unitário", QString("2,50"), QString("3,0000"));
        clicaCom("cmdCalcQtde", roteiro);
        EXPECT_EQ(texto("txtQtd"), "40,000");
        EXPECT_EQ(texto("txtCusto"), "2,50");

        // No value returned counts as not filled in: the cost is emptied, while the quantity from
        // the calculation before stays.
        roteiro.expectInput("Entre com o valor Unitário", std::nullopt)
            .expect(Icon::Critical, platform::programTitle(), "Valor Unitário não preenchido !", Button::Ok);
        clicaCom("cmdCalcQtde", roteiro);
        EXPECT_EQ(texto("txtCusto"), "");
        EXPECT_EQ(texto("txtQtd"), "40,000");
    });
}

// Letters, 30 digits and quotes pasted into the value boxes: each box's default,
// no division by zero, nothing written.
TEST_F(Item, EntradasRuinsNasCaixasDeValor)
{
    const QString trinta = "123456789012345678901234567890";
    const struct {
        const char* campo;
        QString colado;
        QString fica;
    } casos[] = {
        {"txtTotal", "abc", "0,00"},
        {"txtTotal", "'1'", "0,00"},
        {"txtQtd", "abc", "1,000"},   // 0 is never divided by
        {"txtQtd", "'", "1,000"},
        {"txtCusto", "abc", "0,00"},
        {"txtCusto", trinta, "123.456.789.012.345.678.901.234.567.890,0000"},
        {"txtLucro", "abc", "0,0"},
        {"txtLucro", "\"", "0,0"},
        {"txtVenda", "", "0,00"},
        {"txtQtdPct", "1'2a", "12"},
        {"TxtPct", "x9,5", "9,5"},
    };
    naTela([&] {
        const int antes = linhasGravadas();
        w<QRadioButton>("optSoma")->click();
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.campo) + " " + c.colado.toStdString());
            QLineEdit* caixa = w(c.campo);
            if (!caixa->isVisible())
                marca("OptEmb");
            caixa->setFocus();
            caixa->selectAll();
            // insert changes the text without key presses, as a paste does, so the key filter is
            // bypassed and the conversion on leaving has to cope with the raw text. The 30 digits
            // must come back exactly, more than a double can hold.
            caixa->insert(c.colado);
            foca("txtCod");
            EXPECT_EQ(caixa->text(), c.fica);
        }
        EXPECT_EQ(linhasGravadas(), antes);
    });
}

} // namespace
