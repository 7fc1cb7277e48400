// "ADICIONAR" pressed on the window opened from the menu: the checks in their
// order, the line built cell by cell, the CFOP conversion, the CST rules of
// the rate and exit-CST choosers, the production roll-up and the item line
// cleared for the next item.
#include "cenarioitens.h"

using namespace cenarioitens;

namespace {

struct Adicao : cenarioitens::Itens {
    void digitaData(const char* nome, const QString& digitos)
    {
        auto* m = w<core::MascaraEdit>(nome);
        m->setText(QString());
        m->setFocus();
        m->setCursorPosition(0);
        QTest::keyClicks(m, digitos);
    }
    // The note header: number, issue date and supplier typed; Enter in the supplier.
    // Leaving the date and the supplier has the header's own checks: an
    // incomplete date of a note, and note 100 already entered for supplier 5.
    void cabecalho(const QString& nota, const QString& emissao, const QString& fornecedor)
    {
        digita("txtNota", nota);
        digitaData("mskdtemiss", emissao);
        testsupport::ScriptedInteraction data;
        if (!nota.isEmpty() && emissao.size() < 8)
            data.expect(Icon::Critical, "Atenção", "Data digitada invalida, verifique", Button::Ok);
        digita("txtForn", fornecedor);
        data.verifyDone();
        testsupport::ScriptedInteraction usada;
        if (nota == "100" && fornecedor == "5")
            usada.expect(Icon::Critical, "Atenção", "Esse número de nota já foi usado, verifique", Button::Ok);
        enter("txtForn");
        usada.verifyDone();
    }
    // The header emptied where the window closes: leaving its boxes then checks nothing.
    void esvaziaCabecalho()
    {
        w("txtNota")->clear();
        w("txtForn")->clear();
    }
};

// Each check with its message, in the order the click runs them; a refused
// item leaves the grid as it was and the item line as typed.
TEST_F(Adicao, VerificacoesNaOrdemDoClique)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        Icon icone;
        QString titulo, texto;
        const char* foco;   // nullptr: not checked
    };
    const QString atencao = QStringLiteral("Atenção");
    const std::vector<Caso> casos = {
        {"produto_fora_do_cadastro",
         [&] {
             linhaDeEntrada("P1", "20", "2");
             w("txtCod")->setText("ZZ");
         },
         Icon::Critical, atencao, "Produto não localizado, verifique.", "txtCod"},
        {"valor_muito_alto",
         [&] {
             linhaDeEntrada("P1", "20", "2");
             w("txtFreteProd")->setText("1000000000000000,00");
         },
         Icon::Critical, atencao, "Valor muito alto detectado, verifique.", nullptr},
        {"produto_nao_carregado",
         [&] {
             marca("optSoma");
             digita("txtCod", "P1");
         },
         Icon::Information, atencao, "Busque um produto para alterar o estoque", "txtCod"},
        {"sem_operacao",
         [&] { carrega("P1"); },
         Icon::Information, atencao, "Selecione uma operação para fazer requisição", nullptr},
        {"cst_invalido_antes_do_preco",
         [&] {
             linhaDeEntrada("P1", "20", "2");
             combo("txtcst")->setEditText("99");
             w("txtVenda")->setText("12a");
         },
         Icon::Critical, atencao, "CST invalido, verifique.", "txtcst"},
        {"cst_vazio",
         [&] { linhaDeEntrada("P1", "20", "2", ""); },
         Icon::Critical, atencao,
         "Na entrada de um produto no estoque deve ser informado o CST de entrada, verifique.", "txtcst"},
        {"preco_com_letras",
         [&] {
             linhaDeEntrada("P1", "20", "2");
             w("txtVenda")->setText("12a");
         },
         Icon::Information, atencao, "Somente valores numericos permitidos", nullptr},
        {"emissao_incompleta",
         [&] {
             marca("optSoma");
             cabecalho("123", "1003", "5");
             linhaDeEntrada("P1", "20", "2");
         },
         Icon::Critical, atencao, "Data de emissão da nota invalida, verifique", nullptr},
        {"fornecedor_zero",
         [&] {
             marca("optSoma");
             cabecalho("123", "10032019", "");
             linhaDeEntrada("P1", "20", "2");
         },
         Icon::Critical, atencao, "Fornecedor selecionado não encontrado, verifique", "txtForn"},
        {"nota_ja_usada",
         [&] {
             marca("optSoma");
             cabecalho("100", "10032019", "5");
             linhaDeEntrada("P1", "20", "2");
         },
         Icon::Critical, atencao, "Esse número de nota já foi usado, verifique", "txtNota"},
        {"pacote_sem_quantidade",
         [&] {
             linhaDeEntrada("P1", "20", "2");
             marca("OptEmb");
             digita("TxtPct", "2");
             foca("txtCod");
         },
         Icon::Information, "Campo vazio", "Favor preencher o campo 'Qtd Pct'.", "txtQtdPct"},
        {"pacote_sem_codigo",
         [&] {
             linhaDeEntrada("P1", "20", "2");
             marca("OptEmb");
             digita("TxtPct", "2");
             digita("txtQtdPct", "6");
             foca("txtCod");
         },
         Icon::Information, "Campo vazio", "Favor preencher o campo 'Código Pct'.", "TxtCodPct"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naTela([&] {
            c.prepara();
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(c.icone, c.titulo, c.texto, Button::Ok);
            clicaCom("btnAdicionar", roteiro);
            EXPECT_EQ(itens(), 0);
            if (c.foco)
                EXPECT_EQ(focado(), w<QWidget>(c.foco));
            if (std::string(c.nome) == "preco_com_letras")
                EXPECT_EQ(texto("txtVenda"), "");
            if (std::string(c.nome) == "produto_nao_carregado")
                EXPECT_EQ(texto("txtForn"), "0") << "no supplier named";
            // The focus may rest on the CST box or a header box, whose leaving checks them again.
            combo("txtcst")->setEditText(CST00);
            esvaziaCabecalho();
        });
    }
}

TEST_F(Adicao, CodigoVazioNaoFazNada)
{
    naTela([&] {
        marca("optSoma");
        digita("txtCod", "   ");
        testsupport::ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
        EXPECT_TRUE(roteiro.shown().isEmpty());
        EXPECT_EQ(itens(), 0);
    });
}

// Zero values ask once; No keeps the line, Yes adds it.
TEST_F(Adicao, ValoresZeradosPerguntamUmaVez)
{
    const QString pergunta = "Valor do Lote, Quantidade ou Custo Unitario estão zerados, deseja continuar ?";
    naTela([&] {
        linhaDeEntrada("P1", "0", "2");
        testsupport::ScriptedInteraction nao;
        nao.expect(Icon::Question, "Atenção", pergunta, Button::No, Button::Yes);
        clicaCom("btnAdicionar", nao);
        EXPECT_EQ(itens(), 0);
        EXPECT_EQ(focado(), w<QWidget>("txtTotal"));
        testsupport::ScriptedInteraction sim;
        sim.expect(Icon::Question, "Atenção", pergunta, Button::Yes, Button::Yes);
        clicaCom("btnAdicionar", sim);
        ASSERT_EQ(itens(), 1);
        EXPECT_EQ(celula(1, "Total Geral"), "0,00");
    });
}

// "Perda", "Nota de Produção" and the setting let an entry go without a CST.
TEST_F(Adicao, EntradaSemCstPermitida)
{
    const struct {
        const char* nome;
        const char* marcar;
        const char* configuracao;
    } casos[] = {{"perda", "chkPerda", "N"}, {"producao", "CHKPRODUCAO", "N"}, {"configuracao", nullptr, "S"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executa("UPDATE CONFIGURA SET CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB = ?", {c.configuracao});
        naTela([&] {
            if (c.marcar)
                marca(c.marcar);
            linhaDeEntrada("P1", "20", "2", "");
            testsupport::ScriptedInteraction roteiro;
            clicaCom("btnAdicionar", roteiro);
            ASSERT_EQ(itens(), 1);
            EXPECT_EQ(celula(1, "CST"), "");
        });
    }
}

// Exits and counts need no CST, no values and no header; a numeric price they do.
TEST_F(Adicao, SaidaEAlteracaoPulamCstValoresECabecalho)
{
    const struct {
        const char* opcao;
        const char* sinal;
    } casos[] = {{"optSubtrair", "-"}, {"optSubstituir", "="}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcao);
        naTela([&] {
            marca("optSoma");
            w("txtNota")->setText("100");   // a used note, an incomplete date, no supplier
            marca(c.opcao);
            carrega("P2");
            digita("txtQtd", "3");
            foca("txtCod");
            testsupport::ScriptedInteraction roteiro;
            clicaCom("btnAdicionar", roteiro);
            ASSERT_EQ(itens(), 1);
            EXPECT_EQ(celula(1, ""), c.sinal);
            EXPECT_EQ(celula(1, "Qtde"), "3,000");
            EXPECT_EQ(celula(1, "CST"), "");
            EXPECT_TRUE(w<QRadioButton>(c.opcao)->isChecked()) << "the operation stays";
            carrega("P2");
            w("txtVenda")->setText("abc");
            testsupport::ScriptedInteraction preco;
            preco.expect(Icon::Information, "Atenção", "Somente valores numericos permitidos", Button::Ok);
            clicaCom("btnAdicionar", preco);
            EXPECT_EQ(itens(), 1);
        });
    }
}

// The same note number for the same supplier: refused, unless the entry is
// an alteration of a saved entry; a deleted entry's note may be used again.
TEST_F(Adicao, NumeroDeNotaUsado)
{
    const struct {
        const char* nota;
        bool alteracao;
        bool aceita;
    } casos[] = {{"100", false, false}, {"100", true, true}, {"200", false, true}, {"300", false, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nota) + (c.alteracao ? " alteracao" : ""));
        naTela([&] {
            frm->ALTERACAO = c.alteracao;
            marca("optSoma");
            cabecalho(c.nota, "10032019", "5");
            EXPECT_EQ(texto("lblForn"), "DISTRIBUIDORA SUL");
            linhaDeEntrada("P1", "20", "2");
            testsupport::ScriptedInteraction roteiro;
            if (!c.aceita)
                roteiro.expect(Icon::Critical, "Atenção", "Esse número de nota já foi usado, verifique", Button::Ok);
            clicaCom("btnAdicionar", roteiro);
            EXPECT_EQ(itens(), c.aceita ? 1 : 0);
            frm->ALTERACAO = false;
            esvaziaCabecalho();
        });
    }
}

// A batch expiry date before today asks when the setting is on; today is not expired.
TEST_F(Adicao, ValidadeVencida)
{
    platform::fixaAgora(QDateTime(QDate(2019, 3, 10), QTime(9, 0)));
    const QString pergunta = "A data de validade digitada esta vencida, deseja continuar ?";
    const struct {
        const char* nome;
        const char* configuracao;
        const char* validade;
        std::optional<Button> resposta;
        bool adiciona;
    } casos[] = {{"vencida_nao", "S", "09032019", Button::No, false},
                 {"vencida_sim", "S", "09032019", Button::Yes, true},
                 {"hoje", "S", "10032019", std::nullopt, true},
                 {"configuracao_desligada", "N", "09032019", std::nullopt, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executa("UPDATE CONFIGURA SET CONF_AVISA_VALIDADE_VENCIDA_ACERTO_ESTOQUE = ?", {c.configuracao});
        naTela([&] {
            linhaDeEntrada("P1", "20", "2");
            digitaData("MSKDATAVALIDADE", c.validade);
            foca("txtCod");
            testsupport::ScriptedInteraction roteiro;
            if (c.resposta)
                roteiro.expect(Icon::Question, "Atenção", pergunta, *c.resposta, Button::Yes);
            clicaCom("btnAdicionar", roteiro);
            EXPECT_EQ(itens(), c.adiciona ? 1 : 0);
            if (!c.adiciona)
                EXPECT_EQ(focado(), w<QWidget>("MSKDATAVALIDADE"));
            else
                EXPECT_EQ(celula(1, "Val. Lote"), QString(c.validade).insert(4, '/').insert(2, '/'));
        });
    }
    platform::fixaAgora(std::nullopt);
}

// An entry with its header, taxes and charges: every cell from its box, the
// header totals, the item line emptied with the header kept.
TEST_F(Adicao, LinhaMontadaCelulaACelulaEItemLimpo)
{
    naTela([&] {
        marca("optSoma");
        cabecalho("123", "10032019", "5");
        linhaDeEntrada("P1", "20", "2");
        digita("txtNumLote", "77");
        digitaData("MSKDATAVALIDADE", "31122030");
        digita("txtAliqICMS", "18");
        digita("txtBCICMS", "20");
        digita("txtFreteProd", "4");
        foca("txtCod");
        marca("chkitembonif");
        testsupport::ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
        ASSERT_EQ(itens(), 1);
        const std::pair<const char*, QString> esperadas[] = {
            {"Cod.", "P1"},           {"N° Lote", "77"},          {"N° Nota", "123"},
            {"Dt Emissão", "10/03/2019"}, {"Val. Lote", "31/12/2030"}, {"Descrição", "PARAFUSO"},
            {"NCM", "73181500"},      {"CST", CST00},             {"CST SAIDA", ""},
            {"ALIQUOTA", "18"},       {"CFOP Orig.", "5102"},     {"CFOP Ent.", "1102"},
            {"CFOP Sai.", "5102"},    {"", "+"},                  {"Qtde", "2,000"},
            {"Bonific. $", "0,00"},   {"Custo $", "12,0000"},     {"Margem", "25,0"},
            {"Venda $", "15,00"},     {"Forn.", "5"},             {"Lote $", "20,00"},
            {"Aliq. ICMS", "18,00"},  {"B.C. ICMS", "20,00"},     {"R$ ICMS", "3,60"},
            {"Valor Frete", "4,00"},  {"Valor IPI", "0,00"},      {"Bonificação", "0,00"},
            {"Código pct", ""},       {"Pacotes", ""},            {"Qtd pct", ""},
            {"Total Geral", "24,00"}, {"Bonific.", "S"},          {"Alt.Val.Prod.", ""},
            {"UN", "UN"},             {"VINCULO FICHA", ""}};
        for (const auto& [titulo, valor] : esperadas)
            EXPECT_EQ(celula(1, QString::fromUtf8(titulo)), valor) << titulo;
        // The header totals from the grid.
        EXPECT_EQ(texto("TxtTotICMS"), "3,60");
        EXPECT_EQ(texto("TxtTBcICMS"), "20,00");
        // The item line is empty, the header stays, the operation is locked by the note.
        for (const char* nome : {"txtCod", "lblDsc", "txtQtd", "txtCusto", "txtTotal", "txtVenda", "txtLucro",
                                 "txtNumLote", "lblncm", "lblEst", "txtcst", "CMBALIQUOTANOVA", "CMBCFOP", "CMBUNIDADE"})
            EXPECT_EQ(texto(nome), "") << nome;
        for (const char* nome : {"txtFreteProd", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "TXTTOTALPRODUTOS"})
            EXPECT_EQ(texto(nome), "0,00") << nome;
        EXPECT_EQ(w<core::MascaraEdit>("MSKDATAVALIDADE")->text(), "__/__/____");
        EXPECT_FALSE(w<QCheckBox>("chkitembonif")->isChecked());
        EXPECT_EQ(texto("txtNota"), "123");
        EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "10/03/2019");
        EXPECT_EQ(texto("txtForn"), "5");
        EXPECT_EQ(texto("lblForn"), "DISTRIBUIDORA SUL");
        EXPECT_FALSE(w<QGroupBox>("Frame1")->isEnabled());
        EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
        EXPECT_EQ(focado(), w<QWidget>("txtCod"));
        EXPECT_EQ(frm->NotaDigitada, "123");
        EXPECT_EQ(frm->EmissaoDigitada, "10/03/2019");
        EXPECT_EQ(frm->FornecedorDigitado, "5");
        EXPECT_EQ(frm->ValorLoteCalculado, "0");
        // The next item is added below the first.
        linhaDeEntrada("P2", "6", "3");
        testsupport::ScriptedInteraction segundo;
        clicaCom("btnAdicionar", segundo);
        ASSERT_EQ(itens(), 2);
        EXPECT_EQ(celula(2, "Cod."), "P2");
        EXPECT_EQ(celula(2, "N° Nota"), "123");
    });
}

// Package mode with all three boxes empty adds a unit item; with them filled
// the package goes into its cells.
TEST_F(Adicao, EmbalagemVaziaViraUnitario)
{
    naTela([&] {
        linhaDeEntrada("P1", "20", "2");
        marca("OptEmb");
        foca("txtCod");
        testsupport::ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
        ASSERT_EQ(itens(), 1);
        EXPECT_EQ(celula(1, "Código pct"), "");
        EXPECT_TRUE(w<QRadioButton>("OptUnid")->isChecked());
        EXPECT_FALSE(w<QGroupBox>("FraPacote")->isVisible());
    });
}

// The supplier CFOP and CST against the conversion rules.
TEST_F(Adicao, ConversaoDoCfop)
{
    const struct {
        const char* nome;
        const char *cst, *cfop;
        QString orig, ent, sai;
    } casos[] = {
        {"regra_da_cst", "00", "5102", "5102", "1102", "5102"},
        {"duas_regras_sem_cst", "60", "5102", "5102", "PENDENTE", "PENDENTE"},
        {"uma_regra_sem_cst", "60", "5405", "5405", "1403", "5405"},
        {"sem_regra", "00", "6102", "6102", "", ""},
        {"tres_digitos", "00", "510", "", "", ""},
        {"nao_numero", "00", "51A2", "", "", ""},
        {"aspas", "00", "5'02", "", "", ""},
    };
    naTela([&] {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            const int antes = itens();
            linhaDeEntrada("P1", "20", "2", c.cst, c.cfop);
            testsupport::ScriptedInteraction roteiro;
            clicaCom("btnAdicionar", roteiro);
            ASSERT_EQ(itens(), antes + 1);
            EXPECT_EQ(celula(antes + 1, "CFOP Orig."), c.orig);
            EXPECT_EQ(celula(antes + 1, "CFOP Ent."), c.ent);
            EXPECT_EQ(celula(antes + 1, "CFOP Sai."), c.sai);
            EXPECT_EQ(texto("CMBCFOP"), "");
        }
    });
}

// The rate and exit-CST choosers by the CST rules (60,60,18), (60,60,12), (60,10,18).
TEST_F(Adicao, EscolhaPelasRegrasDeCst)
{
    banco().executa("UPDATE CONFIGURA SET CONF_TRIBUTACAO_PENDENTE_ENT_NOT = 'S'");
    naTela([&] {
        linhaDeEntrada("P1", "20", "2", "");
        escolhe("txtcst", CST60);
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"PENDENTE", "12", "18"}));
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "PENDENTE");
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({"PENDENTE", CST60, CST10}));
        EXPECT_EQ(texto("CMBCSTSAIDA"), "PENDENTE");

        escolhe("CMBALIQUOTANOVA", "18");
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({CST60, CST10}));
        EXPECT_EQ(texto("CMBCSTSAIDA"), "PENDENTE");

        escolhe("CMBALIQUOTANOVA", "12");
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({CST60}));
        EXPECT_EQ(texto("CMBCSTSAIDA"), CST60);

        escolhe("txtcst", CST60);
        escolhe("CMBCSTSAIDA", CST10);
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"18"}));
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "18");

        escolhe("txtcst", CST60);
        escolhe("CMBALIQUOTANOVA", "PENDENTE");
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"PENDENTE", "12", "18", "18"}));
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "PENDENTE");
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({"PENDENTE", CST60, CST60, CST10}));

        // Exit CST 00 finds its rule, compared as a number.
        escolhe("txtcst", CST00);
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"18"}));
        EXPECT_EQ(lista("CMBCSTSAIDA"), QStringList({CST00}));
        escolhe("CMBCSTSAIDA", CST00);
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "18");
        EXPECT_TRUE(combo("CMBALIQUOTANOVA")->isEnabled());

        // The chosen rate and exit CST go into the line.
        escolhe("txtcst", CST60);
        escolhe("CMBALIQUOTANOVA", "12");
        testsupport::ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
        ASSERT_EQ(itens(), 1);
        EXPECT_EQ(celula(1, "ALIQUOTA"), "12");
        EXPECT_EQ(celula(1, "CST SAIDA"), CST60);
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "");
        EXPECT_EQ(texto("CMBCSTSAIDA"), "");
    });
}

// With the exit CST off the exit chooser never gets items; a CST without rules
// empties and disables both.
TEST_F(Adicao, CstSaidaDesligadaESemRegras)
{
    naTela([&] {
        linhaDeEntrada("P1", "20", "2", "");
        escolhe("txtcst", CST60);
        EXPECT_EQ(lista("CMBALIQUOTANOVA"), QStringList({"PENDENTE", "12", "18"}));
        EXPECT_TRUE(lista("CMBCSTSAIDA").isEmpty());
        EXPECT_FALSE(combo("CMBCSTSAIDA")->isEnabled());
        escolhe("CMBALIQUOTANOVA", "18");
        EXPECT_TRUE(lista("CMBCSTSAIDA").isEmpty());
        banco().executa("DELETE FROM REGRAS_CST WHERE CST = '00'");
        escolhe("txtcst", CST00);
        EXPECT_TRUE(lista("CMBALIQUOTANOVA").isEmpty());
        EXPECT_FALSE(combo("CMBALIQUOTANOVA")->isEnabled());
        EXPECT_EQ(texto("CMBALIQUOTANOVA"), "");
    });
}

// A consumed line of a production note charges its unit cost to the first
// produced line.
TEST_F(Adicao, ProducaoSomaOCustoConsumido)
{
    naTela([&] {
        marca("CHKPRODUCAO");
        linhaDeEntrada("P1", "20", "2");
        testsupport::ScriptedInteraction produzido;
        clicaCom("btnAdicionar", produzido);
        // The consumed input: its unit cost typed while "Entrada", then "Saída".
        linhaDeEntrada("P2", "3", "2");
        EXPECT_EQ(texto("txtCusto"), "1,5000");
        marca("optSubtrair");
        digita("txtQtd", "2");
        foca("txtCod");
        testsupport::ScriptedInteraction consumido;
        clicaCom("btnAdicionar", consumido);
        ASSERT_EQ(itens(), 2);
        EXPECT_EQ(celula(2, ""), "-");
        EXPECT_EQ(celula(1, "Custo $"), "11,5000");
        EXPECT_EQ(celula(1, "Lote $"), "23,00");
        EXPECT_EQ(celula(1, "Total Geral"), "23,00");
        EXPECT_EQ(celula(1, "Margem"), "30,4");
        // A consumed line without a unit cost charges nothing.
        carrega("P3");
        digita("txtQtd", "1");
        foca("txtCod");
        testsupport::ScriptedInteraction semCusto;
        clicaCom("btnAdicionar", semCusto);
        ASSERT_EQ(itens(), 3);
        EXPECT_EQ(celula(1, "Custo $"), "11,5000");
    });
}

} // namespace
