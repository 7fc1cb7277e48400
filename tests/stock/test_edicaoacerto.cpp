// A double click or Enter on a line of the entry grid of the window opened
// from the menu: a "PENDENTE" rate confirmed through the rate picker, "PENDENTE"
// CFOPs chosen through the CFOP picker, or the line taken back into the item
// line and added again.
#include "cenarioitens.h"

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

const QString CONFIRMA_ALIQUOTA = QStringLiteral("Esse item precisa ter sua aliquota confirmada, deseja verificar ?");
const QString ESCOLHE_CFOP = QStringLiteral("CFOP de entrada e saida não selecionados, deseja selecionar ?");
const QString VARIAS_REGRAS = QStringLiteral("Esse CFOP tem varias regras cadastradas, deseja selecionar outra ?");
const QString ALIQUOTA_VAZIA = QStringLiteral("Aliquota não selecionada, deseja verificar ?");

struct Edicao : cenarioitens::Itens {
    // A "+" line as the grid holds it after an add, with the cells given.
    void poeLinha(QHash<QString, QString> celulas)
    {
        const QHash<QString, QString> base {{"Cod.", "P1"},         {"", "+"},          {"CST", CST60},
                                            {"ALIQUOTA", "PENDENTE"}, {"CFOP Orig.", "5405"}, {"CFOP Ent.", "1403"},
                                            {"CFOP Sai.", "5405"},  {"Qtde", "2,000"},   {"Custo $", "10,0000"},
                                            {"Venda $", "15,00"},   {"Forn.", "5"},      {"Lote $", "20,00"},
                                            {"Total Geral", "20,00"}, {"Bonific.", "N"}};
        for (auto i = base.cbegin(); i != base.cend(); ++i)
            if (!celulas.contains(i.key()))
                celulas.insert(i.key(), i.value());
        frm->AdicionaLinhaAcerto(celulas);
    }
    void duploClique(int linha) { testsupport::duploClique(*grade(), linha); }
    void pergunta(ScriptedInteraction& roteiro, const QString& texto, Button resposta)
    {
        roteiro.expect(Icon::Question, "Atenção", texto, resposta, Button::No);
    }
    // The rate picker: the rate typed and Enter, or a key alone.
    static void aliquota(ScriptedInteraction& roteiro, const QString& digitada, Qt::Key tecla = Qt::Key_Return,
                         QStringList* oferecidas = nullptr)
    {
        noSeletor<stock::FrmSelecionaAlicota>(roteiro, "frmselecionaalicota",
                                              [=](stock::FrmSelecionaAlicota& f) {
                                                  if (oferecidas)
                                                      *oferecidas = lista(f.cmbAliquota);
                                                  EXPECT_EQ(f.windowTitle(), "Seleção de Aliquota");
                                                  EXPECT_EQ(f.cmbAliquota->currentText(), "");
                                                  QTest::keyClicks(f.cmbAliquota, digitada);
                                                  QTest::keyClick(f.cmbAliquota, tecla);
                                                  EXPECT_FALSE(f.isVisible());
                                              });
    }
    static QStringList linhasDoSeletor(const stock::FrmSelecionaCfop& f)
    {
        QStringList linhas;
        for (int r = 0; r < f.GRID->Rows(); ++r)
            linhas << f.GRID->TextMatrix(r, 0) + "/" + f.GRID->TextMatrix(r, 1);
        return linhas;
    }
};

TEST_F(Edicao, TravadoOuLinhaVaziaNaoFazemNada)
{
    naTela([&] {
        marca("chkverificacst");
        poeLinha({{"CFOP Ent.", "PENDENTE"}});
        frm->DesabilitaCamposAcerto();
        ScriptedInteraction roteiro;
        duploClique(1);
        QTest::keyClick(grade(), Qt::Key_Return);
        EXPECT_TRUE(roteiro.shown().isEmpty());
        EXPECT_EQ(itens(), 1);
        frm->HabilitaCamposAcerto();
        duploClique(2);
        EXPECT_TRUE(roteiro.shown().isEmpty()) << "the empty last row";
        EXPECT_EQ(itens(), 1);
    });
}

// Confirming each rate moves down; after the last the cursor rests on the empty row.
TEST_F(Edicao, AliquotaConfirmadaDesceALinha)
{
    naTela([&] {
        marca("chkverificacst");
        poeLinha({});
        poeLinha({{"Cod.", "P2"}});
        QStringList oferecidas;
        ScriptedInteraction roteiro;
        pergunta(roteiro, CONFIRMA_ALIQUOTA, Button::Yes);
        aliquota(roteiro, "12", Qt::Key_Return, &oferecidas);
        duploClique(1);
        roteiro.verifyDone();
        EXPECT_EQ(oferecidas, QStringList({"18", "12", "18"})) << "every rule of CST 60, repeats kept";
        EXPECT_EQ(celula(1, "ALIQUOTA"), "12");
        EXPECT_EQ(grade()->Row(), 2);
        EXPECT_EQ(frm->focusWidget(), grade());
        // Enter on the next line does the same.
        pergunta(roteiro, CONFIRMA_ALIQUOTA, Button::Yes);
        aliquota(roteiro, "18");
        QTest::keyClick(grade(), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_EQ(celula(2, "ALIQUOTA"), "18");
        EXPECT_EQ(grade()->Row(), grade()->Rows() - 1);
        EXPECT_EQ(itens(), 2);
    });
}

// The rate picker's closing rule: an empty box asks; No closes with no rate,
// Yes keeps it open; Esc with a rate typed returns that rate.
TEST_F(Edicao, SeletorDeAliquotaFechamento)
{
    naTela([&] {
        marca("chkverificacst");
        poeLinha({});
        // Enter with nothing typed, No: no rate, the form says so.
        ScriptedInteraction nao;
        pergunta(nao, CONFIRMA_ALIQUOTA, Button::Yes);
        aliquota(nao, "");
        pergunta(nao, ALIQUOTA_VAZIA, Button::No);
        nao.expect(Icon::Critical, "Atenção", "Aliquota não selecionada", Button::Ok);
        duploClique(1);
        nao.verifyDone();
        EXPECT_EQ(celula(1, "ALIQUOTA"), "PENDENTE");
        EXPECT_EQ(grade()->Row(), 1);
        // Yes keeps it open; then a rate typed and Esc.
        ScriptedInteraction sim;
        pergunta(sim, CONFIRMA_ALIQUOTA, Button::Yes);
        noSeletor<stock::FrmSelecionaAlicota>(sim, "frmselecionaalicota", [&](stock::FrmSelecionaAlicota& f) {
            QTest::keyClick(f.cmbAliquota, Qt::Key_Return);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), f.cmbAliquota);
            QTest::keyClicks(f.cmbAliquota, "12");
            QTest::keyClick(f.cmbAliquota, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible());
        });
        pergunta(sim, ALIQUOTA_VAZIA, Button::Yes);
        duploClique(1);
        sim.verifyDone();
        EXPECT_EQ(celula(1, "ALIQUOTA"), "12");
    });
}

// No to the rate asks about the CFOPs; the CFOP picker lists the rules of the
// supplier CFOP in reverse order; Enter on the empty row does nothing; Esc
// gives no choice.
TEST_F(Edicao, CfopPendenteEscolhidoNoSeletor)
{
    naTela([&] {
        marca("chkverificacst");
        poeLinha({{"CFOP Orig.", "5102"}, {"CFOP Ent.", "PENDENTE"}, {"CFOP Sai.", "PENDENTE"}});
        ScriptedInteraction esc;
        pergunta(esc, CONFIRMA_ALIQUOTA, Button::No);
        pergunta(esc, ESCOLHE_CFOP, Button::Yes);
        noSeletor<stock::FrmSelecionaCfop>(esc, "FRMSELECIONACFOP", [&](stock::FrmSelecionaCfop& f) {
            EXPECT_EQ(f.windowTitle(), "SELEÇÃO DE CFOP");
            EXPECT_EQ(linhasDoSeletor(f), QStringList({"CFOP ENTRADA/CFOP SAIDA", "1102/5102", "1403/5405",
                                                       "1102/5405", "/"}));
            QTest::keyClick(f.GRID, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible());
        });
        duploClique(1);
        esc.verifyDone();
        EXPECT_EQ(celula(1, "CFOP Ent."), "PENDENTE");
        EXPECT_EQ(celula(1, "CFOP Sai."), "PENDENTE");
        EXPECT_EQ(itens(), 1);

        ScriptedInteraction escolha;
        pergunta(escolha, CONFIRMA_ALIQUOTA, Button::No);
        pergunta(escolha, ESCOLHE_CFOP, Button::Yes);
        noSeletor<stock::FrmSelecionaCfop>(escolha, "FRMSELECIONACFOP", [&](stock::FrmSelecionaCfop& f) {
            testsupport::duploClique(*f.GRID, 4);   // the empty row
            EXPECT_TRUE(f.isVisible());
            f.GRID->setFocus();
            QTest::keyClick(f.GRID, Qt::Key_Up);
            QTest::keyClick(f.GRID, Qt::Key_Up);
            ASSERT_EQ(f.GRID->Row(), 2);
            QTest::keyClick(f.GRID, Qt::Key_Return);
            EXPECT_FALSE(f.isVisible());
        });
        duploClique(1);
        escolha.verifyDone();
        EXPECT_EQ(celula(1, "CFOP Ent."), "1403");
        EXPECT_EQ(celula(1, "CFOP Sai."), "5405");
        EXPECT_TRUE(frm->CFOPENTSELEC.isEmpty());
        EXPECT_TRUE(frm->CFOPSAISELEC.isEmpty());
    });
}

// An entry line taken back fills every box, leaves the grid, and comes back
// by "ADICIONAR" with the same cells.
TEST_F(Edicao, LinhaDevolvidaEReadicionada)
{
    naTela([&] {
        marca("optSoma");
        digita("txtNota", "123");
        auto* emissao = w<core::MascaraEdit>("mskdtemiss");
        emissao->setFocus();
        emissao->setCursorPosition(0);
        QTest::keyClicks(emissao, "10032019");
        digita("txtForn", "5");
        enter("txtForn");
        linhaDeEntrada("P1", "20", "2");
        escolhe("txtcst", CST00);
        digita("txtNumLote", "77");
        digita("txtFreteProd", "4");
        digita("txtAliqICMS", "18");
        digita("txtBCICMS", "20");
        foca("txtCod");
        marca("chkitembonif");
        ScriptedInteraction adiciona;
        clicaCom("btnAdicionar", adiciona);
        ASSERT_EQ(itens(), 1);
        QStringList antes;
        for (int c = 0; c < grade()->Cols(); ++c)
            antes << grade()->TextMatrix(1, c);

        // A product typed but not added: No keeps everything. (Enter in the code
        // ended on the entry CST, left empty for the grid.)
        carrega("P2");
        ScriptedInteraction nao;
        nao.expect(Icon::Critical, "Atenção",
                   "Na entrada de um produto no estoque deve ser informado o CST de entrada, verifique.", Button::Ok);
        pergunta(nao, "O produto acima não foi adicionado, se prosseguir ele será perdido. Deseja realmente "
                      "prosseguir?",
                 Button::No);
        duploClique(1);
        nao.verifyDone();
        EXPECT_EQ(itens(), 1);
        EXPECT_EQ(texto("txtCod"), "P2");
        w("txtCod")->clear();

        ScriptedInteraction devolve;
        duploClique(1);
        devolve.verifyDone();
        EXPECT_EQ(itens(), 0);
        const std::pair<const char*, QString> caixas[] = {
            {"txtCod", "P1"},         {"lblDsc", "PARAFUSO"},     {"txtNumLote", "77"},   {"txtNota", "123"},
            {"txtForn", "5"},         {"lblForn", "DISTRIBUIDORA SUL"}, {"lblncm", "73181500"},
            {"TXTTOTALPRODUTOS", "20,00"}, {"txtTotal", "24,00"}, {"txtQtd", "2,000"}, {"txtCusto", "12,0000"},
            {"txtVenda", "15,00"},    {"txtLucro", "25,0"},       {"txtFreteProd", "4,00"}, {"txtAliqICMS", "18,00"},
            {"txtBCICMS", "20,00"},   {"TxtVIcms", "3,60"},       {"txtcst", CST00},      {"CMBCFOP", "5102"}};
        for (const auto& [nome, valor] : caixas)
            EXPECT_EQ(texto(nome), valor) << nome;
        EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "10/03/2019");
        EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
        EXPECT_TRUE(w<QCheckBox>("chkitembonif")->isChecked());
        EXPECT_EQ(focado(), w<QWidget>("txtNumLote"));
        EXPECT_EQ(frm->VinculoLinhaEditada, "-P1");
        EXPECT_EQ(frm->CstLinhaEditada, "00");
        EXPECT_EQ(frm->CfopEntLinhaEditada, "1102");
        EXPECT_EQ(frm->ValorLoteCalculado, "24,00");
        EXPECT_EQ(frm->ExtrasLembrados[stock::ExtraFrete], "4,00");
        EXPECT_EQ(texto("TxtTotICMS"), "0,00") << "the header total leaves with the line";

        // The rule changed meanwhile: one rule still matches, the line keeps its CFOPs.
        banco().executa("UPDATE TABELA_CONV_CFOP SET TABCONV_CFOPENTRADA = '1999' WHERE TABCONV_CSTORIG = '00'");
        ScriptedInteraction readiciona;
        clicaCom("btnAdicionar", readiciona);
        ASSERT_EQ(itens(), 1);
        QStringList depois;
        for (int c = 0; c < grade()->Cols(); ++c)
            depois << grade()->TextMatrix(1, c);
        EXPECT_EQ(depois, antes);
        EXPECT_EQ(frm->VinculoLinhaEditada, "");
    });
}

// A line taken back whose CFOP has several rules for its CST asks whether to
// choose again: No keeps its CFOPs, Yes opens the picker in query order.
TEST_F(Edicao, VariasRegrasAoReadicionar)
{
    regraCfop("2", "00", "5102", "1910", "5910");
    const struct {
        const char* nome;
        Button resposta;
        QString entrada, venda;
    } casos[] = {{"nao_mantem", Button::No, "1403", "5405"}, {"sim_escolhe", Button::Yes, "1910", "5910"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        naTela([&] {
            poeLinha({{"CST", CST00}, {"ALIQUOTA", "18"}, {"CFOP Orig.", "5102"}});
            ScriptedInteraction devolve;
            duploClique(1);
            devolve.verifyDone();
            ScriptedInteraction roteiro;
            pergunta(roteiro, VARIAS_REGRAS, c.resposta);
            if (c.resposta == Button::Yes)
                noSeletor<stock::FrmSelecionaCfop>(roteiro, "FRMSELECIONACFOP", [&](stock::FrmSelecionaCfop& f) {
                    EXPECT_EQ(linhasDoSeletor(f),
                              QStringList({"CFOP ENTRADA/CFOP SAIDA", "1102/5102", "1910/5910", "/"}));
                    f.GRID->setFocus();
                    QTest::keyClick(f.GRID, Qt::Key_Down);
                    QTest::keyClick(f.GRID, Qt::Key_Return);
                });
            clicaCom("btnAdicionar", roteiro);
            ASSERT_EQ(itens(), 1);
            EXPECT_EQ(celula(1, "CFOP Ent."), c.entrada);
            EXPECT_EQ(celula(1, "CFOP Sai."), c.venda);
        });
    }
}

TEST_F(Edicao, LinhaSemFornecedorVoltaComZero)
{
    naTela([&] {
        poeLinha({{"Forn.", ""}});
        ScriptedInteraction roteiro;
        duploClique(1);
        roteiro.verifyDone();
        EXPECT_EQ(texto("txtForn"), "0");
        EXPECT_EQ(texto("lblForn"), "");
    });
}

// A consumed line taken back lowers the produced line's cost; added again it
// raises it again.
TEST_F(Edicao, ProducaoDevolvidaEReadicionada)
{
    naTela([&] {
        marca("CHKPRODUCAO");
        poeLinha({{"CST", CST00}, {"ALIQUOTA", "18"}, {"Custo $", "11,5000"}, {"Lote $", "23,00"},
                  {"Total Geral", "23,00"}});
        poeLinha({{"Cod.", "P2"}, {"", "-"}, {"CST", ""}, {"ALIQUOTA", ""}, {"Custo $", "1,5000"},
                  {"Lote $", "3,00"}, {"Venda $", "3,00"}});
        ScriptedInteraction devolve;
        duploClique(2);
        devolve.verifyDone();
        EXPECT_EQ(itens(), 1);
        EXPECT_TRUE(w<QRadioButton>("optSubtrair")->isChecked());
        EXPECT_EQ(texto("txtCusto"), "1,5000");
        EXPECT_EQ(texto("txtQtd"), "2,000");
        EXPECT_EQ(celula(1, "Custo $"), "10,0000");
        EXPECT_EQ(celula(1, "Lote $"), "20,00");
        EXPECT_EQ(celula(1, "Total Geral"), "20,00");
        EXPECT_EQ(celula(1, "Margem"), "50,0");
        ScriptedInteraction readiciona;
        clicaCom("btnAdicionar", readiciona);
        ASSERT_EQ(itens(), 2);
        EXPECT_EQ(celula(2, ""), "-");
        EXPECT_EQ(celula(1, "Custo $"), "11,5000");
        EXPECT_EQ(celula(1, "Margem"), "30,4");
    });
}

// Quotes in a stored CST or CFOP find no rule and change nothing.
TEST_F(Edicao, AspasNaCstENoCfopNaoAchamRegra)
{
    naTela([&] {
        marca("chkverificacst");
        poeLinha({{"CST", "6' OR ''='"}, {"CFOP Orig.", "5102' OR '1'='1"}, {"CFOP Ent.", "PENDENTE"}});
        ScriptedInteraction roteiro;
        pergunta(roteiro, CONFIRMA_ALIQUOTA, Button::No);
        pergunta(roteiro, ESCOLHE_CFOP, Button::Yes);
        noSeletor<stock::FrmSelecionaCfop>(roteiro, "FRMSELECIONACFOP", [&](stock::FrmSelecionaCfop& f) {
            EXPECT_EQ(f.GRID->Rows(), 2);
            QTest::keyClick(f.GRID, Qt::Key_Return);
            EXPECT_TRUE(f.isVisible());
            QTest::keyClick(f.GRID, Qt::Key_Escape);
        });
        duploClique(1);
        roteiro.verifyDone();
        EXPECT_EQ(celula(1, "CFOP Ent."), "PENDENTE");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TABELA_CONV_CFOP"), 4);
        // Taken back: the CST finds no rule, both choosers empty.
        poeLinha({{"Cod.", "P2"}, {"CST", "6' OR ''='"}, {"ALIQUOTA", ""}});
        ScriptedInteraction devolve;
        duploClique(2);
        devolve.verifyDone();
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "");
        EXPECT_FALSE(combo("CMBALIQUOTANOVA")->isEnabled());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REGRAS_CST"), 4);
    });
}

} // namespace

namespace {

// A CST typed as the bare code and one chosen with its description give the
// same rules; a line taken back keeps its rate through the rebuild.
TEST_F(Edicao, CstPorCodigoOuDescricaoDaAsMesmasRegras)
{
    banco().executa("UPDATE CONFIGURA SET CONF_TRIBUTACAO_PENDENTE_ENT_NOT = 'S'");
    naTela([&] {
        linhaDeEntrada("P1", "20", "2", "60");
        EXPECT_EQ(texto("txtcst"), CST60);
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"PENDENTE", "12", "18"}));
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({"PENDENTE", CST60, CST10}));
        clica("cmdLimpar");
        poeLinha({{"CST", "60"}, {"ALIQUOTA", "12"}});
        ScriptedInteraction devolve;
        duploClique(1);
        devolve.verifyDone();
        EXPECT_EQ(texto("txtcst"), "60");
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"PENDENTE", "12", "18"}));
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "12") << "the line's rate kept";
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({"PENDENTE", CST60, CST10}));
        EXPECT_EQ(texto("CMBCSTSAIDA"), "PENDENTE");
    });
}

} // namespace
