// The stock entry window's shell: opening from the menu through the rights
// gate, the load, the closing questions and crash copies, NOVO, the history
// button, LIMPAR, locking and the tab change.
#include "cenarioacerto.h"

#include <memory>

using namespace cenarioacerto;

namespace {

// An import side that records the window's calls, in order.
struct LadoGravado : stock::LadoImportacao {
    // The list belongs to the test. The side itself is handed over as a unique_ptr and can no
    // longer be read from the test afterwards, so the calls are kept outside it, and the list has
    // to outlive the calls made by the window.
    QStringList* chamadas;
    explicit LadoGravado(QStringList* c) : chamadas(c) {}
    void CarregaNFesPendentes(stock::FrmAcertoEstoque&) override { *chamadas << "pendentes"; }
    // Fills the issuer labels besides recording the call, as the side is expected to write
    // straight into the window it receives.
    void CarregaEmpresaPadraoNFe(stock::FrmAcertoEstoque& f) override
    {
        *chamadas << "empresa";
        f.lblEmitenteNome->setText("PADARIA ESTRELA");
        f.lblEmitenteCnpj->setText("11.222.333/0001-81");
    }
    void MontaGridImportaItens(stock::FrmAcertoEstoque& f) override
    {
        *chamadas << "grade";
        f.GridImportaItens->setCols(5);
    }
    void RecuperaImportacaoTemp(stock::FrmAcertoEstoque&) override { *chamadas << "recupera"; }
};

using Acerto = cenarioacerto::Acerto;

// Controls are looked up by object name, so a renamed control fails here even when its caption is
// right. Captions are compared literally, accents and spacing included.
TEST_F(Acerto, MenuAbreAJanelaComSeusControlesETresAbas)
{
    naTela([&] {
        EXPECT_EQ(frm->windowTitle(), "Acerto de Estoque");
        EXPECT_EQ(frm->pos(), QPoint(0, 0));
        auto* abas = w<QTabWidget>("SSTab1");
        // An assertion and not an expectation: with fewer tabs widget(2) would be null and the
        // check on its property would dereference it.
        ASSERT_EQ(abas->count(), 3);
        EXPECT_EQ(abas->currentIndex(), 0);
        // The import tab is the XML import's.
        EXPECT_FALSE(abas->widget(2)->property("provisorio").toBool());
        EXPECT_EQ(abas->tabText(2), QString::fromUtf8("Importação de XML"));
        // Two buttons share the caption SAIR, btnsair and CMDSAIR, so a search by caption could
        // not tell them apart. The case of the names matters, because Qt compares object names
        // exactly.
        const std::pair<const char*, const char*> botoes[] = {
            {"btnnovo", "NOVO"}, {"cmdLimpar", "LIMPAR"}, {"cmdaltera", "ALTERAR/ESTORNAR/RELATORIO"},
            {"btnsair", "SAIR"}, {"CMDSAIR", "SAIR"}, {"btnsalvar", "SALVAR"}, {"btnAdicionar", "ADICIONAR"},
            {"btnMargem", "Margem"}, {"cmdCalcQtde", "Calcular Qtde"}, {"cmdRedefinirParc", "Gerar Parcelas"},
            {"cmdverificabonificacao", "VERIFICAR BONIFICAÇÃO"}, {"cmdPesquisar", "Pesquisar"},
            {"cmdLimpa", "Limpar pesquisa"}, {"CMDLIMPA2", "Limpar seleção"}, {"cmdultimos", "Ult. Meses"},
            {"cmdeditar", "Alterar"}, {"cmdestorna", "Estornar"}};
        for (const auto& [nome, legenda] : botoes)
            EXPECT_EQ(w<QPushButton>(nome)->text(), QString::fromUtf8(legenda)) << nome;
        // Radio buttons and check boxes are mixed in this list. QAbstractButton is the base they
        // share that carries text(), so one loop serves both.
        const std::pair<const char*, const char*> marcas[] = {
            {"optSoma", "Entrada"}, {"optSubtrair", "Saída"}, {"optSubstituir", "Alteração"},
            {"OptUnid", "Unitário"}, {"OptEmb", "Emb. (caixa, pct,etc.)"}, {"optTodos", "Tudo"},
            {"chkNaoAltera", "Não Altera o Cadastro de Produtos"}, {"chkdespesainterna", "Nota de Despesa Interna"},
            {"chkBonificacao", "Nota de Bonificação"}, {"CHKPRODUCAO", "Nota de Produção"}, {"chkPerda", "Perda"},
            {"chkitembonif", "Item de Bonificação"}, {"chkitbonif", "Item Bonificação"},
            {"chkverificacst", "VERIFICA CST"}};
        for (const auto& [nome, legenda] : marcas)
            EXPECT_EQ(w<QAbstractButton>(nome)->text(), QString::fromUtf8(legenda)) << nome;
        EXPECT_EQ(w<QGroupBox>("Frame1")->title(), "Operação");
        // Exactly one match is asked for. A lookup with findChild returns a single control, so a
        // repeated name would leave the second box out of reach without any error. The class
        // counts too: a control of another type under the right name gives 0.
        for (const char* nome :
             {"txtCod", "lblncm", "txtNumLote", "txtNota", "mskdtemiss", "TXTCHAVE", "txtNatOPer", "txtTotalPredef",
              "txtForn", "TxtObs", "TxtCodPct", "TxtPct", "txtQtdPct", "txtTotal", "txtQtd", "txtCusto", "txtLucro",
              "txtVenda", "MSKDATAVALIDADE", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "txtredbcicmsst",
              "txtAliqICMSST", "txtBCICMSST", "txtIcmsProd", "TxtAliqPis", "TxtBcPis", "TxtPis", "TxtAliqCofins",
              "TxtBCCofins", "TxtCofins", "txtIpiProd", "txtFreteProd", "txtSeguroProd", "txtDescontoProd",
              "txtDespesasProd", "TxtTBcICMS", "TxtTotICMS", "TxtTBcIcmsST", "txtIcms", "TxtTPis", "TxtTCofins",
              "txtFrete", "txtSeguro", "txtDesconto", "txtDespesas", "txtIpi", "txtValBonificacao", "TXTTOTBONIFIC",
              "TXTTOTALPRODUTOS", "txtprod", "txtoper", "Text1", "Text2", "mskDtEmissao", "mskdtemissao1",
              "mskdtvalidade", "mskdtvalidade1", "mskdatainicial", "mskDataFinal", "mskdatpag", "mskdatpag2"})
            EXPECT_EQ(frm->findChildren<QLineEdit*>(nome).size(), 1) << nome;
        for (const char* nome : {"CMBUNIDADE", "txtcst", "CMBCSTSAIDA", "CMBALIQUOTANOVA", "CMBCFOP", "CMBMOTIVO",
                                 "cmbmotivo2", "cmbFormaPag", "cmbNFE"})
            EXPECT_EQ(frm->findChildren<QComboBox*>(nome).size(), 1) << nome;
        for (const char* nome : {"grid", "gridDuplicata", "gridoperacoes", "gridlista", "GridImportaItens"})
            EXPECT_EQ(frm->findChildren<core::Grade*>(nome).size(), 1) << nome;
    });
}

TEST_F(Acerto, OperadorSemODireitoERecusadoPeloPortao)
{
    // The right is withdrawn before the main window is built, so it is already missing when the
    // menu action asks for it.
    banco().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'N' WHERE MODULO = 'FRMACERTOESTOQUE'");
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    testsupport::ScriptedInteraction roteiro;
    // The answer is scripted ahead of trigger(), which runs the action's slot directly: the
    // message comes up inside that call, when the test has no chance to answer it.
    roteiro.expect(Icon::Critical, "Atenção", "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    principal->findChild<QAction*>("mnuAcerto")->trigger();
    roteiro.verifyDone();
    // The refusal has to come before the entry window opens, so no record of a modal window may be
    // among what was shown.
    for (const auto& s : roteiro.shown())
        EXPECT_NE(s.kind, testsupport::ScriptedInteraction::Shown::Kind::Modal);
}

// The pending-entry setting at load: the legend, the product-register box.
TEST_F(Acerto, CargaPeloModoDeEntradaPendente)
{
    // Units and loss reasons are seeded before any window opens, because the combo boxes are
    // filled by the load.
    banco().executa("INSERT INTO UNIDADES (UNI_UNI) VALUES ('UN'), ('CX')");
    banco().executa("INSERT INTO MOTIVO_PERDA (MOT_COD, MOT_DSC) VALUES ('1', 'QUEBRA')");
    // The comparison with "S" is exact: a lower case "s" leaves the pending mode off. The empty
    // value in the same row likewise leaves the outgoing CST box disabled.
    const struct {
        const char* pendente;
        const char* cstSaida;
        bool conferencia;
    } casos[] = {{"S", "S", true}, {"N", "N", false}, {"s", "", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pendente);
        banco().executa("UPDATE CONFIGURA SET CONF_ENTRADA_NOTA_PENDENTE = ?, CONF_TRIBUTACAO_PENDENTE_ENT_NOT = ?",
                        {c.pendente, c.cstSaida});
        // The settings row is updated first on purpose. What is checked inside is the state after
        // the load, with nothing clicked in between.
        naTela([&] {
            EXPECT_EQ(frm->CONFERENCIA_NOTA, c.conferencia);
            EXPECT_EQ(w<QGroupBox>("framecor")->isVisible(), c.conferencia);
            // While notes wait for their check the operator cannot choose to keep a note out of
            // the product register, so the box is both disabled and unchecked.
            EXPECT_EQ(w<QCheckBox>("chkNaoAltera")->isEnabled(), !c.conferencia);
            EXPECT_FALSE(w<QCheckBox>("chkNaoAltera")->isChecked());
            // The legend colours are looked at just in the pending mode, since the frame around
            // them is hidden otherwise.
            if (c.conferencia) {
                const std::pair<const char*, QColor> cores[] = {{"lblcoresp", QColor(70, 130, 180)},
                                                                {"lblcoraut", QColor(50, 205, 50)},
                                                                {"lblcorrej", QColor(178, 34, 34)}};
                for (const auto& [nome, cor] : cores)
                    EXPECT_EQ(w<QLabel>(nome)->palette().color(QPalette::Window), cor) << nome;
                EXPECT_EQ(texto("lblcoresp"), "Aguardando");
            }
            EXPECT_EQ(w<QComboBox>("CMBCSTSAIDA")->isEnabled(), QString(c.cstSaida) == "S");
            // Step 6 and 7.
            for (const char* nome : {"txtCod", "txtQtd"})
                EXPECT_TRUE(w<QWidget>(nome)->isEnabled()) << nome;
            // These wait for an operation kind. Right after the load none is chosen, so a test
            // that types into one of them has to click "Entrada" first.
            for (const char* nome : {"txtNumLote", "txtNota", "mskdtemiss", "txtForn", "txtTotal", "txtCusto",
                                     "txtLucro", "txtVenda", "MSKDATAVALIDADE"})
                EXPECT_FALSE(w<QWidget>(nome)->isEnabled()) << nome;
            EXPECT_EQ(texto("mskdtemiss"), "__/__/____");
            EXPECT_EQ(texto("lblTotal"), "R$ 0,00");
            // An empty entry grid has two rows, the captions and the blank last row. The counter
            // starts at the same 2, and n items make n + 2 rows.
            EXPECT_EQ(frm->LINHAS_SOMADAS, 2);
            EXPECT_EQ(grade()->Rows(), 2);
            EXPECT_EQ(grade()->Cols(), 48);
            // The lists.
            auto* unidades = w<QComboBox>("CMBUNIDADE");
            ASSERT_EQ(unidades->count(), 2);
            // The two units are in the list, yet none is preselected, so the operator has to
            // choose one.
            EXPECT_EQ(unidades->currentText(), "");
            for (const char* nome : {"CMBMOTIVO", "cmbmotivo2"}) {
                auto* m = w<QComboBox>(nome);
                ASSERT_EQ(m->count(), 1) << nome;
                // An entry joins code and description with a hyphen: code '1' and description
                // 'QUEBRA' give "1-QUEBRA". Both boxes are filled from the same table.
                EXPECT_EQ(m->itemText(0), "1-QUEBRA") << nome;
            }
        });
    }
}

// No reason is inserted here, so the load finds an empty table. It must leave both boxes without
// entries and without text, and the window still has to open.
TEST_F(Acerto, SemMotivosDePerdaAsDuasCaixasFicamVazias)
{
    naTela([&] {
        for (const char* nome : {"CMBMOTIVO", "cmbmotivo2"}) {
            EXPECT_EQ(w<QComboBox>(nome)->count(), 0) << nome;
            EXPECT_EQ(texto(nome), "") << nome;
        }
    });
}

TEST_F(Acerto, CargaChamaOLadoDaImportacaoNaOrdemEATrocaDeAba)
{
    QStringList chamadas;
    // Installed before the window opens, because the load itself already calls the import side.
    stock::instalaLadoImportacao(std::make_unique<LadoGravado>(&chamadas));
    naTela([&] {
        // The history of the last days is empty here: its silent search clears
        // the entry tab, which refills the pending notes once more.
        EXPECT_EQ(chamadas, (QStringList {"pendentes", "pendentes", "recupera"}));
        // The calls of the load are dropped here, so the lists below hold just what the tab
        // changes cause. From here on the recording accumulates.
        chamadas.clear();
        auto* abas = w<QTabWidget>("SSTab1");
        abas->setCurrentIndex(2);
        EXPECT_EQ(chamadas, (QStringList {"empresa", "grade"}));
        // Built and shown once: the second visit asks for nothing.
        abas->setCurrentIndex(1);
        abas->setCurrentIndex(2);
        EXPECT_EQ(chamadas, (QStringList {"empresa", "grade"}));
        // Coming back to the entry tab refills the pending notes, unlike the import tab, whose two
        // calls are made on the first visit and not repeated.
        abas->setCurrentIndex(0);
        EXPECT_EQ(chamadas, (QStringList {"empresa", "grade", "pendentes"}));
    });
}

// ---- Closing ----------------------------------------------------------------

struct CasoFechamento {
    const char* nome;
    // One of the two exit buttons. The cases alternate between them so that both are shown to
    // follow the same questions.
    const char* botao;
    int itens;
    int itensImportacao;
    // Copied to the window's SairMantendoCopias. When true the window closes without a question
    // even with lines in both grids, and this terminal's copies stay.
    bool mantendoCopias;
    QList<std::pair<QString, Button>> perguntas;   // asked in order, with the answer
    bool fecha;
};

// The questions depend on which grids hold lines, and the copies are deleted once the closing is
// certain. Deleting them before the last answer would lose the copy of an entry that is still
// open.
TEST_F(Acerto, FechamentoPerguntaPorGradeEApagaAsCopiasSoAoFechar)
{
    // The entry grid is asked about first and the import grid second. A No ends the sequence at
    // once, which is why the case refused at the first question lists a single question although
    // both grids have lines.
    const CasoFechamento casos[] = {
        {"vazia_fecha_sem_perguntar", "btnsair", 0, 0, false, {}, true},
        {"itens_nao_fica", "btnsair", 2, 0, false, {{SAIR_ACERTO, Button::No}}, false},
        {"itens_sim_fecha", "CMDSAIR", 1, 0, false, {{SAIR_ACERTO, Button::Yes}}, true},
        {"duas_grades_nao_na_segunda", "btnsair", 1, 1, false,
         {{SAIR_ACERTO, Button::Yes}, {SAIR_IMPORTACAO, Button::No}}, false},
        {"duas_grades_nao_na_primeira", "btnsair", 1, 1, false, {{SAIR_ACERTO, Button::No}}, false},
        {"duas_grades_sim", "CMDSAIR", 1, 2, false, {{SAIR_ACERTO, Button::Yes}, {SAIR_IMPORTACAO, Button::Yes}},
         true},
        {"so_importacao", "btnsair", 0, 1, false, {{SAIR_IMPORTACAO, Button::Yes}}, true},
        {"salvar_e_sair", "btnsair", 1, 1, true, {}, true},
    };
    for (const CasoFechamento& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cases that stay open or keep their copies leave rows in both tables. Without this
        // cleaning those rows would carry over into the counts of the next case.
        banco().executa("DELETE FROM ACERTO_ESTOQUE_TEMP");
        banco().executa("DELETE FROM IMPORT_XML_TEMP");
        poeCopias();
        naTela([&] {
            QStringList codigos;
            for (int i = 0; i < c.itens; ++i)
                codigos << QString::number(i + 1);
            poeItens(codigos);
            poeItensImportacao(c.itensImportacao);
            frm->SairMantendoCopias = c.mantendoCopias;
            // An alteration is simulated in all the cases, so a refused close can prove that it
            // kept the state and a confirmed one that it ended it.
            frm->ALTERACAO = true;
            frm->cod_alteracao = "12";
            testsupport::ScriptedInteraction roteiro;
            for (const auto& [pergunta, resposta] : c.perguntas)
                roteiro.expect(Icon::Question, "Atenção", pergunta, resposta, Button::No);
            // The CMDSAIR cases leave from tab 1, so the closing questions are also tried while
            // the entry tab is not the current one.
            if (QString(c.botao) == "CMDSAIR")
                w<QTabWidget>("SSTab1")->setCurrentIndex(1);
            clicaCom(c.botao, roteiro);
            // The window is still read after it closed, here and below, so closing has to hide it
            // without destroying the object at once.
            EXPECT_EQ(frm->isVisible(), !c.fecha);
            // Copies survive for two reasons: the window stayed open, or it was told to keep them.
            // A refused close thus gives the pair (1, 1) and a confirmed ordinary one (0, 0).
            const bool copiasFicam = !c.fecha || c.mantendoCopias;
            EXPECT_EQ(copias(TERMINAL), std::make_pair(copiasFicam ? 1 : 0, copiasFicam ? 1 : 0));
            // The tables are shared between terminals, so a deletion without the terminal in its
            // condition would show here.
            EXPECT_EQ(copias(OUTRO_TERMINAL), std::make_pair(1, 1));
            if (!c.fecha) {
                // Two lines beyond the items, for the captions and the blank last row: the case
                // with 2 items must still show 4 rows.
                EXPECT_EQ(grade()->Rows(), c.itens + 2) << "the entry stays";
                EXPECT_TRUE(frm->ALTERACAO);
                EXPECT_EQ(frm->cod_alteracao, "12");
            } else if (!c.mantendoCopias) {
                // An ordinary close also ends the alteration, so a leftover code cannot tie a
                // later entry to the old operation. The close that keeps the copies is not checked
                // for this.
                EXPECT_FALSE(frm->ALTERACAO);
                EXPECT_EQ(frm->cod_alteracao, "");
            }
        });
    }
}

// ---- NOVO, the history button and the cancel question --------------------------

TEST_F(Acerto, NovoNumaAlteracaoRespondidoNaoNadaMuda)
{
    poeCopias();
    naTela([&] {
        poeItens({"10", "20"});
        frm->ALTERACAO = true;
        frm->cod_alteracao = "7";
        // click() and not setChecked(), so that the handler of a real click runs and enables the
        // fields of an entry.
        w<QRadioButton>("optSoma")->click();
        digita("TXTCHAVE", "123");
        testsupport::ScriptedInteraction roteiro;
        // The same window is asked twice, first answered No and then Yes. The second half
        // therefore also shows that a refusal left the alteration able to be cancelled later.
        roteiro.expect(Icon::Question, "Atenção", CANCELA_ALTERACAO, Button::No, Button::No);
        clicaCom("btnnovo", roteiro);
        EXPECT_TRUE(frm->ALTERACAO);
        EXPECT_EQ(frm->cod_alteracao, "7");
        EXPECT_EQ(grade()->Rows(), 4);
        EXPECT_EQ(texto("TXTCHAVE"), "123");
        EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
        EXPECT_EQ(copias(TERMINAL), std::make_pair(1, 1));

        // Yes: the alteration ends, the entry is cleared, the copy goes.
        roteiro.expect(Icon::Question, "Atenção", CANCELA_ALTERACAO, Button::Yes, Button::No)
            .expect(Icon::Information, "Atenção", "Alteração cancelada", Button::Ok);
        clicaCom("btnnovo", roteiro);
        EXPECT_FALSE(frm->ALTERACAO);
        EXPECT_EQ(frm->cod_alteracao, "");
        EXPECT_EQ(grade()->Rows(), 2);
        EXPECT_EQ(texto("TXTCHAVE"), "");
        EXPECT_FALSE(w<QRadioButton>("optSoma")->isChecked());
        // The first of the two counts falls to 0 and the second stays at 1, unlike a confirmed
        // close, which takes both to 0.
        EXPECT_EQ(copias(TERMINAL), std::make_pair(0, 1));
        EXPECT_EQ(copias(OUTRO_TERMINAL), std::make_pair(1, 1));
        EXPECT_EQ(focado(), w("txtCod"));
    });
}

TEST_F(Acerto, NovoNumaConferenciaLimpaSemPerguntar)
{
    poeCopias();
    naTela([&] {
        poeItens({"10"});
        // The check is marked by its own flag while ALTERACAO stays unset. The cancel question
        // belongs to an alteration, so NOVO has nothing to ask here even with a line in the grid
        // and a code remembered.
        frm->SENHA_CONFERENCIA = true;
        frm->cod_alteracao = "9";
        // The fields are locked by hand first. Without this the expectations on DESATIVA_CAMPO and
        // txtCod would pass even if NOVO unlocked nothing.
        frm->DesabilitaCamposAcerto();
        EXPECT_TRUE(frm->DESATIVA_CAMPO);
        testsupport::ScriptedInteraction roteiro;
        clicaCom("btnnovo", roteiro);
        EXPECT_TRUE(roteiro.shown().isEmpty());
        EXPECT_FALSE(frm->SENHA_CONFERENCIA);
        EXPECT_FALSE(frm->DESATIVA_CAMPO);
        EXPECT_EQ(grade()->Rows(), 2);
        EXPECT_TRUE(w<QWidget>("txtCod")->isEnabled());
        EXPECT_EQ(focado(), w("txtCod"));
        EXPECT_EQ(copias(TERMINAL), std::make_pair(0, 1));
    });
}

TEST_F(Acerto, HistoricoNumaAlteracaoPerguntaAntes)
{
    poeCopias();
    naTela([&] {
        frm->ALTERACAO = true;
        // A recognisable date stands for the original posting time. It has to survive a No and be
        // emptied by a Yes, or a new entry could inherit the old date.
        frm->DataLancamentoOriginal = "2026-03-01 10:00:00";
        auto* abas = w<QTabWidget>("SSTab1");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", CANCELA_ALTERACAO, Button::No, Button::No);
        clicaCom("cmdaltera", roteiro);
        EXPECT_EQ(abas->currentIndex(), 0);
        EXPECT_TRUE(frm->ALTERACAO);
        EXPECT_EQ(frm->DataLancamentoOriginal, "2026-03-01 10:00:00");
        EXPECT_EQ(copias(TERMINAL), std::make_pair(1, 1));

        roteiro.expect(Icon::Question, "Atenção", CANCELA_ALTERACAO, Button::Yes, Button::No)
            .expect(Icon::Information, "Atenção", "Alteração cancelada", Button::Ok);
        // After the Yes the click still does what the button is for and opens the history tab. The
        // operator does not have to press it again.
        clicaCom("cmdaltera", roteiro);
        EXPECT_EQ(abas->currentIndex(), 1);
        EXPECT_FALSE(frm->ALTERACAO);
        EXPECT_EQ(frm->DataLancamentoOriginal, "");
        EXPECT_EQ(copias(TERMINAL), std::make_pair(0, 1));

        // Outside an alteration it asks nothing.
        abas->setCurrentIndex(0);
        clicaCom("cmdaltera", roteiro);
        // The record of shown messages accumulates: one question from the No, then a question and
        // a notice from the Yes. A total still at 3 proves that the last click brought up nothing.
        EXPECT_EQ(roteiro.shown().size(), 3);
        EXPECT_EQ(abas->currentIndex(), 1);
    });
}

// ---- LIMPAR and locking ---------------------------------------------------------

TEST_F(Acerto, LimparEsvaziaALinhaEGuardaOCabecalho)
{
    // The supplier has to exist before its code is typed, since its name is expected in lblForn
    // further down.
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (5, 'DISTRIBUIDORA SOL')");
    naTela([&] {
        // The kind comes first, because the load leaves the note, supplier and lot boxes disabled
        // until one is chosen.
        w<QRadioButton>("optSoma")->click();
        digita("txtNota", "4455");
        digita("txtForn", "5");
        QTest::keyClick(w("txtForn"), Qt::Key_Return);
        digita("txtCod", "P1");
        digita("txtNumLote", "L9");
        digita("txtQtd", "3");
        digita("txtFreteProd", "2,50");
        w<QCheckBox>("chkitembonif")->setChecked(true);
        frm->VinculoLinhaEditada = "1-P1";
        clica("cmdLimpar");
        for (const char* nome : {"txtCod", "txtNumLote", "txtQtd", "lblDsc", "lblcustocalc"})
            EXPECT_EQ(texto(nome), "") << nome;
        // Amount boxes go back to "0,00" and not to empty text, while code, lot and quantity are
        // emptied. The date goes back to its blank mask.
        EXPECT_EQ(texto("txtFreteProd"), "0,00");
        EXPECT_EQ(texto("MSKDATAVALIDADE"), "__/__/____");
        EXPECT_FALSE(w<QCheckBox>("chkitembonif")->isChecked());
        EXPECT_EQ(frm->VinculoLinhaEditada, "");
        // The header stays and becomes the accepted one; a note number locks the kind.
        EXPECT_EQ(texto("txtNota"), "4455");
        EXPECT_EQ(texto("txtForn"), "5");
        EXPECT_EQ(texto("lblForn"), "DISTRIBUIDORA SOL");
        EXPECT_EQ(frm->NotaDigitada, "4455");
        EXPECT_EQ(frm->FornecedorDigitado, "5");
        EXPECT_FALSE(w<QGroupBox>("Frame1")->isEnabled());
        // "Entrada" stays selected with its fields enabled again; the focus on the code.
        EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
        for (const char* nome : {"txtForn", "txtTotal", "txtCusto", "txtNumLote", "MSKDATAVALIDADE"})
            EXPECT_TRUE(w<QWidget>(nome)->isEnabled()) << nome;
        EXPECT_EQ(focado(), w("txtCod"));
    });
}

TEST_F(Acerto, LimparNumaSaidaDeixaOsCamposDaEntradaDesligados)
{
    naTela([&] {
        w<QRadioButton>("optSubtrair")->click();
        clica("cmdLimpar");
        EXPECT_TRUE(w<QRadioButton>("optSubtrair")->isChecked());
        // Under an exit the clearing must not switch the entry's fields back on. txtQtd is in this
        // list although the load leaves it enabled, so its state here does not come from the load.
        for (const char* nome : {"txtForn", "txtTotal", "txtCusto", "txtLucro", "txtVenda", "txtQtd", "txtNumLote",
                                 "MSKDATAVALIDADE"})
            EXPECT_FALSE(w<QWidget>(nome)->isEnabled()) << nome;
        EXPECT_TRUE(w<QGroupBox>("Frame1")->isEnabled()) << "no note number";
        // The header is accepted as it stands even when nothing was typed, and an unfilled date is
        // remembered as the blank mask, not as empty text.
        EXPECT_EQ(frm->EmissaoDigitada, "__/__/____");
    });
}

TEST_F(Acerto, TravarEDestravarOsCamposDaEntrada)
{
    // Edits, combos, buttons, labels and whole frames are mixed here, hence the lookup as plain
    // QWidget. A control added to the lock has to be added here as well.
    const char* const travaveis[] = {
        "TXTTOTBONIFIC", "txtCod", "CMBUNIDADE", "lblncm", "txtcst", "CMBCSTSAIDA", "CMBALIQUOTANOVA", "CMBCFOP",
        "txtNumLote", "txtNota", "mskdtemiss", "TXTCHAVE", "txtNatOPer", "txtTotalPredef", "lblVlRestante", "txtForn",
        "lblForn", "TxtObs", "TxtCodPct", "TxtPct", "txtQtdPct", "txtTotal", "txtQtd", "txtCusto", "btnMargem",
        "txtLucro", "txtVenda", "MSKDATAVALIDADE", "txtAliqICMS", "txtBCICMS", "TxtVIcms", "txtredbcicmsst",
        "txtAliqICMSST", "txtBCICMSST", "txtIcmsProd", "TxtAliqPis", "TxtBcPis", "TxtPis", "TxtAliqCofins",
        "TxtBCCofins", "TxtCofins", "txtIpiProd", "txtFreteProd", "txtSeguroProd", "txtDescontoProd",
        "txtDespesasProd", "cmdCalcQtde", "CMBMOTIVO", "chkitembonif", "TxtTBcICMS", "TxtTotICMS", "TxtTBcIcmsST",
        "txtIcms", "TxtTPis", "TxtTCofins", "txtFrete", "txtSeguro", "txtDesconto", "txtDespesas", "txtIpi",
        "cmdRedefinirParc", "cmdRatear", "txtValBonificacao", "Frame5", "Frame1"};
    naTela([&] {
        frm->DesabilitaCamposAcerto();
        EXPECT_TRUE(frm->DESATIVA_CAMPO);
        for (const char* nome : travaveis)
            EXPECT_FALSE(w<QWidget>(nome)->isEnabled()) << nome;
        // NOVO has to stay usable while the fields are locked, as it is what unlocks a window left
        // in the middle of a check.
        EXPECT_TRUE(w<QWidget>("btnnovo")->isEnabled());
        frm->HabilitaCamposAcerto();
        EXPECT_FALSE(frm->DESATIVA_CAMPO);
        // Unlocking enables the whole list, including boxes that the load had left disabled, so it
        // does not restore an earlier state. isEnabled() also needs the parents enabled, so a
        // frame left locked would fail here through its children.
        for (const char* nome : travaveis)
            EXPECT_TRUE(w<QWidget>(nome)->isEnabled()) << nome;
    });
}

} // namespace
