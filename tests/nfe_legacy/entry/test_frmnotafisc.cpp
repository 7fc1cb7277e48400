// The older NF-e window as other forms open it: its load, the issuer and the
// numbering, the header fields and their keys, the register buttons and the
// clean-up of left-over previews.
#include "cenarionotafisc.h"

#include "nfe_legacy/entry/numeracaonotafisc.h"

#include <QDir>
#include <QFile>

using namespace cenarionotafisc;

namespace {

// ---- Opening and the load --------------------------------------------------------------

TEST_F(NotaFisc, AbrePeloOutroFormularioComOsTresQuadrosAbaUmEPreparaDepoisDaCarga)
{
    // The name is stored in lower case to show that the window displays it in capitals. The last
    // field marks the default firm.
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    ScriptedInteraction roteiro;
    // Declared outside both callbacks because the preparation callback fills it before the
    // checking callback reads it.
    QString vistoNoPrepara;
    ASSERT_TRUE(abre(
        roteiro,
        [&](FrmNotaFisc& form) {
            EXPECT_EQ(form.windowTitle(), "NOTA FISCAL ELETRONICA");
            auto* abas = w<QTabWidget>("SSTab2");
            ASSERT_EQ(abas->count(), 3);
            EXPECT_EQ(abas->tabText(0), "GERADOR DE NOTAS");
            EXPECT_EQ(abas->tabText(1), "MANUTENÇÃO DE NOTAS");
            EXPECT_EQ(abas->tabText(2), QStringLiteral("TRANSMISSÃO DE NOTAS"));
            // The window opens on the middle tab, so the tests that need the note's fields switch
            // to tab 0 first.
            EXPECT_EQ(abas->currentIndex(), 1);
            // The period ends on the test's current date, 02/03/2026, and starts 30 days earlier,
            // on 31/01/2026.
            EXPECT_EQ(texto("MSKDTINICIO"), "31/01/2026");
            EXPECT_EQ(texto("MSKDTFINAL"), "02/03/2026");
            EXPECT_TRUE(w<QGroupBox>("Frame11")->isHidden());
            EXPECT_FALSE(w<QGroupBox>("Frame11")->isEnabled());
            // Name, CNPJ and state registration joined by bars; an empty issuer therefore reads
            // "||".
            EXPECT_EQ(emitente(), "PADARIA ESTRELA|11.222.333/0001-81|123456");
            // A new note's defaults.
            EXPECT_EQ(numeracao(), "001/000000001");
            EXPECT_EQ(texto("mskDtEmissao"), "02/03/2026");
            EXPECT_EQ(texto("mskSaidaEntrada"), "02/03/2026");
            EXPECT_EQ(texto("MSKHORASAIDAENTRADA"), "00:00:00");
            EXPECT_EQ(caixa("cmbTipoDucumento"), "1-Saida");
            EXPECT_EQ(caixa("cmbFormaPag"), "0-À Vista");
            EXPECT_EQ(caixa("cmbFormaEmiss"), "1 - Normal");
            EXPECT_EQ(caixa("cmbFinalidadeEmiss"), "1-NF-e Normal");
            EXPECT_EQ(caixa("cmbUF"), "SP");
            EXPECT_EQ(caixa("CMBCIDADES"), "SAO PAULO - 3550308");
            EXPECT_EQ(w<QComboBox>("CMBCIDADES")->count(), 2) << "the city without code is not listed";
            EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE MERCADORIA") << "set by the program, not completed";
            EXPECT_EQ(caixa("cmbTipoConsumidor"), "1-É consumidor Final");
            EXPECT_EQ(caixa("cmbTipoVenda"), "1-Presencial");
            EXPECT_EQ(caixa("CMBMODALIDADEFRETE"), "");
            EXPECT_FALSE(w<QGroupBox>("FrameDuplicatas")->isEnabled()) << "à vista";
            EXPECT_TRUE(w<QGroupBox>("frameDadosNota")->isEnabled());
            // The preparation callback already saw the issuer's name, so it runs after the load
            // and whatever it sets is not overwritten by it.
            EXPECT_EQ(vistoNoPrepara, "PADARIA ESTRELA");
            // The four grid set-ups.
            const core::Grade* itens = w<core::Grade>("griditens");
            // Asserted rather than expected, since the checks below read columns by fixed index up
            // to 50.
            ASSERT_EQ(itens->Cols(), 51);
            // A grid without data still has two rows, the header and an empty one. The row counts
            // in the other tests rest on this.
            EXPECT_EQ(itens->Rows(), 2);
            EXPECT_EQ(itens->TextMatrix(0, 0), "ITEM");
            EXPECT_EQ(itens->ColWidth(2), 4650);
            EXPECT_EQ(itens->TextMatrix(0, 21), "MODAL. ICMS ST");
            EXPECT_EQ(itens->ColWidth(21), 3000);
            EXPECT_EQ(itens->TextMatrix(0, 35), "MÃO-DE-OBRA R$");
            EXPECT_EQ(itens->TextMatrix(0, 50), "VAL. APROX. TRIB.");
            // 2000 and the 1300 below are not multiples of 15 and may come back slightly
            // different, hence the tolerance; 4650 and 3000 are, and are compared exactly.
            EXPECT_NEAR(itens->ColWidth(50), 2000, 15);
            EXPECT_EQ(itens->font().family(), "TAHOMA");
            const core::Grade* dup = w<core::Grade>("GRIDDUPLICATAS");
            EXPECT_EQ(dup->Cols(), 3);
            EXPECT_EQ(dup->TextMatrix(0, 0) + "|" + dup->TextMatrix(0, 1) + "|" + dup->TextMatrix(0, 2),
                      "NÚMERO|DT.VENC.|VALOR");
            EXPECT_NEAR(dup->ColWidth(0), 1300, 15);
            const core::Grade* cup = w<core::Grade>("gridcupom");
            EXPECT_EQ(cup->Cols(), 1);
            EXPECT_EQ(cup->TextMatrix(0, 0), "Nº Cupom");
            const core::Grade* vei = w<core::Grade>("GRIDVEICULOS");
            EXPECT_EQ(vei->TextMatrix(0, 0) + "|" + vei->TextMatrix(0, 1), "|VEICULO");
            EXPECT_EQ(texto("txtvalorduplicata"), "0,00");
            EXPECT_EQ(texto("txtPesoBruto"), "0,00");
            EXPECT_EQ(texto("txtQtd"), "0");
        },
        [&](FrmNotaFisc& form) { vistoNoPrepara = form.lblEmitenteNome->text(); }));
    roteiro.verifyDone();
}

// The one button named in the rights set-up comes up disabled with its caption between # marks,
// while register and export buttons that are not named stay enabled.
TEST_F(NotaFisc, OsTrezeBotoesSeguemOsDireitosDoOperador)
{
    firma({1});
    concedeJanela("CMDNOVANOTA");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        EXPECT_FALSE(w<QPushButton>("cmdNovaNota")->isEnabled());
        EXPECT_EQ(w<QPushButton>("cmdNovaNota")->text(), "#NOVO#");
        for (const char* b : {"cmdvisualizadanfe", "CMDEXPORTASELEC", "CMDEXPORT", "cmdImportaEmpresa",
                              "CMDIMPORTARCLI", "cmdConfirmar", "cmdExcluir"})
            EXPECT_TRUE(w<QPushButton>(b)->isEnabled()) << b;
        // The actions on transmitted notes follow the marked rows: none is marked.
        for (const char* b : {"cmdconsultar", "cmdimprimirdanfe", "CmdCancelarnota", "CMDDUPLICARNFE", "CMDXML"}) {
            EXPECT_FALSE(w<QPushButton>(b)->isEnabled()) << b;
            // The missing # shows that these buttons are disabled for want of a marked note and
            // not by the operator's rights, which change the caption.
            EXPECT_FALSE(w<QPushButton>(b)->text().startsWith('#')) << b;
        }
    }));
    roteiro.verifyDone();
}

TEST_F(NotaFisc, BrundelaMostraOCadastroDeCfopEPropoeAPrazo)
{
    // Set before the window opens, because the load reads it to decide on the CFOP frame and on
    // the proposed form of payment.
    core::ini().INI_EMPRESA = "BRUNDELA";
    firma({1});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        EXPECT_FALSE(w<QGroupBox>("Frame11")->isHidden());
        EXPECT_TRUE(w<QPushButton>("CMDCADCFOP")->isEnabled());
        EXPECT_EQ(caixa("cmbFormaPag"), "1-À Prazo");
        // The installment frame follows the form of payment: it opens with "1-À Prazo", whereas
        // the usual "0-À Vista" leaves it closed.
        EXPECT_TRUE(w<QGroupBox>("FrameDuplicatas")->isEnabled());
        EXPECT_TRUE(w<QPushButton>("btnduplc")->isEnabled());
        aba(2);
        // No handler is given, so the test just requires that the dialog opens.
        roteiro.expectModal("FRMCADCFOP");
        w<QPushButton>("CMDCADCFOP")->click();
    }));
    roteiro.verifyDone();
}

// ---- Issuer ----------------------------------------------------------------------------

TEST_F(NotaFisc, EmitentePadraoSenaoOMaiorCodigoComNotas)
{
    struct Caso {
        const char* nome;
        QString padrao;       // the firm marked default ("" none)
        QList<int> comNotas;
        QString esperado;
    };
    // The default firm wins even when only others have notes. Without one, the highest code that
    // has notes is taken, so firm 3 without notes is passed over; with no notes at all the lowest
    // code remains.
    const Caso casos[] = {
        {"padrao_sem_notas", "1", {2, 3}, "PRIMEIRA"},
        {"sem_padrao_a_2_tem_notas", "", {2}, "SEGUNDA"},
        {"sem_padrao_1_e_2_com_notas", "", {1, 2}, "SEGUNDA"},
        {"nenhuma_com_notas_fica_a_menor", "", {}, "PRIMEIRA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so firms and notes are both removed; a note left over
        // would change which issuer is chosen.
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        firma({1, "Primeira", "11.111.111/0001-11", "111", c.padrao == "1" ? "S" : ""});
        firma({2, "Segunda", "22.222.222/0001-22", "222"});
        firma({3, "Terceira", "33.333.333/0001-33", "333"});
        // Series and number are the same for each firm because only the existence of a note
        // matters to the choice.
        for (int e : c.comNotas)
            nota(e, 1, 10);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) { EXPECT_EQ(rotulo("lblEmitenteNome"), c.esperado); }));
        roteiro.verifyDone();
    }
}

TEST_F(NotaFisc, FirmaSemNomeNemCnpjMostraSoAMensagemDoNomeENaoDeixaEmitente)
{
    // Name, CNPJ and registration are all missing, yet a single message is scripted: the checks
    // stop at the first failure.
    firma({1, "", "", "", "S"});
    ScriptedInteraction roteiro;
    // The message appears during the load, so it has to be queued before the window is opened.
    roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO",
                   "A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE", Button::Ok);
    // No issuer after the default: the firm search, cancelled.
    roteiro.expectModal("FrmPesquisaAvancada");
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        EXPECT_EQ(emitente(), "||");
        // Without an issuer there is no series or number to propose, and just the separator is
        // left.
        EXPECT_EQ(numeracao(), "/");
        EXPECT_EQ(texto("mskDtEmissao"), "__/__/____");
        EXPECT_FALSE(w<QGroupBox>("frameDadosNota")->isEnabled());
        EXPECT_FALSE(w<QGroupBox>("frameProdutos")->isEnabled());
        // F6 without an issuer: NOVO tries the default firm again, then the search.
        roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO",
                       "A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE", Button::Ok);
        // F6 repeats the whole path of the load, message and then search, and with the search
        // cancelled again ends in its own message instead of starting a note.
        roteiro.expectModal("FrmPesquisaAvancada");
        roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
        tecla(Qt::Key_F6, w("SSTab2"));
    }));
    roteiro.verifyDone();
}

TEST_F(NotaFisc, ChecagensDaFirmaNaOrdem)
{
    struct Caso {
        const char* nome;
        Firma firma;
        QString titulo;
        QString texto;
    };
    // Each firm lacks a single field and passes the checks before it, so the message identifies
    // the check that stopped it. A district of three blanks counts as missing.
    const Caso casos[] = {
        {"sem_cnpj", {1, "A", "", "1"}, "CAMPO OBRIGATÓRIO", "A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE"},
        {"sem_ie", {1, "A", "1", ""}, "CAMPO OBRIGATÓRIO",
         "A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE"},
        {"bairro_em_branco", {1, "A", "1", "1", "S", "RUA", "   "}, "CAMPOS OBRIGATÓRIO",
         "A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM EMPRESAS");
        firma(c.firma);
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, c.titulo, c.texto, Button::Ok);
        // The search follows every failed check. It is left without a choice here, so the issuer
        // stays empty.
        roteiro.expectModal("FrmPesquisaAvancada");
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) { EXPECT_EQ(emitente(), "||"); }));
        roteiro.verifyDone();
    }
}

TEST_F(NotaFisc, NenhumaFirmaAvisaENadaEGravado)
{
    ScriptedInteraction roteiro;
    // With no firm at all there is nothing to search, so this message stands alone and no search
    // dialog is scripted after it.
    roteiro.expect(Icon::Critical, "Operação não pode prosseguir!", "Nenhuma empresa cadastrada, Verifique", Button::Ok);
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        EXPECT_EQ(emitente(), "||");
        EXPECT_FALSE(w<QGroupBox>("frameDadosNota")->isEnabled());
    }));
    roteiro.verifyDone();
    // Opening the window must not leave a blank note or installments behind in the tables.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA"), "0");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DUPLICATA_NFE"), "0");
}

// ---- Numbering --------------------------------------------------------------------------

TEST_F(NotaFisc, NumeracaoProposta)
{
    struct Caso {
        const char* nome;
        QList<std::pair<qint64, qint64>> notas;   // series, number of the issuer's notes
        QString esperado;
    };
    // The highest series decides first and the number is counted inside it: with 1/500 and 2/7 the
    // proposal is 002/000000008, not 501. After 999999999 the number starts at 1 in the next
    // series.
    const Caso casos[] = {
        {"sem_notas", {}, "001/000000001"},
        {"serie_1_numero_41", {{1, 41}, {1, 7}}, "001/000000042"},
        {"serie_2_ao_lado_da_1", {{1, 500}, {2, 7}}, "002/000000008"},
        {"numero_maximo", {{1, 999999999}}, "002/000000001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
        firma({2, "outra", "99.999.999/0001-99", "9"});
        nota(2, 5, 900);   // another issuer's notes play no part
        for (const auto& [s, n] : c.notas)
            nota(1, s, n);
        // The function is called directly before the window is opened, so a wrong number can be
        // told apart from a window that shows it wrongly.
        EXPECT_EQ(nfe_legacy::entry::ProximaNumeracaoNotaFisc(cx(), "1").serie + "/"
                      + nfe_legacy::entry::ProximaNumeracaoNotaFisc(cx(), "1").numero,
                  c.esperado);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) { EXPECT_EQ(numeracao(), c.esperado); }));
        roteiro.verifyDone();
    }
}

TEST_F(NotaFisc, NumeracaoDoFornecedorPelaSerieDoRegistroReescreveASerieNaVirada)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    struct Caso {
        const char* nome;
        QString serieRegistro;
        QList<std::pair<qint64, qint64>> notas;
        QString esperado;
        QString registroDepois;
    };
    // The series comes from the registry and not from the notes, so 4/90 is ignored while the
    // registry says 3. When series 3 is full, 4 is proposed and written back to the registry; an
    // empty value gives series 000 and stays empty.
    const Caso casos[] = {
        {"serie_vazia", "", {}, "000/000000001", ""},
        {"serie_3_com_notas", "3", {{3, 15}, {4, 90}}, "003/000000016", "3"},
        {"serie_3_no_maximo", "3", {{3, 999999999}}, "004/000000001", "4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        for (const auto& [s, n] : c.notas)
            nota(1, s, n);
        // The registry value outlives each window, so every case writes its own before opening.
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "Serie", c.serieRegistro);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            // The load has already proposed a series and a number. The box is emptied so that the
            // expected series can come only from the call that follows.
            form.txtSerie->clear();
            form.NumeracaoDoFornecedor();
            EXPECT_EQ(numeracao(), c.esperado);
        }));
        roteiro.verifyDone();
        // Read after the window has closed, which shows that the new series was really stored and
        // not just displayed.
        EXPECT_EQ(core::LeRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "Serie"), c.registroDepois);
    }
}

TEST_F(NotaFisc, SerieENumeroAoSairDasCaixas)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // Leaving a box pads what was typed with zeros: "45" to nine digits, "2" to the three of
        // the series.
        digitaESai(form.txtNumeroNFe, "45");
        EXPECT_EQ(texto("txtNumeroNFe"), "000000045");
        digitaESai(form.txtSerie, "2");
        EXPECT_EQ(texto("txtSerie"), "002");
        roteiro.expect(Icon::Critical, "ATENÇÃO", "NUMERO DE SÉRIE IVALIDO", Button::Ok);
        digitaESai(form.txtSerie, "AB");
        // Invalid text is reported but stays in the box, neither padded nor cleared.
        EXPECT_EQ(texto("txtSerie"), "AB");
        roteiro.expect(Icon::Critical, "ATENÇÃO", "NUMERO DA NFE IVALIDO", Button::Ok);
        // Twelve digits do not fit the nine of the number, so this is refused although it contains
        // digits only.
        digitaESai(form.txtNumeroNFe, "123456789012");
        roteiro.expect(Icon::Critical, "ATENÇÃO", "NUMERO DA NFE IVALIDO", Button::Ok);
        digitaESai(form.txtNumeroNFe, "4'5");
        roteiro.verifyDone();
        // Leaving the box by changing tab: no message on the other tabs.
        form.txtSerie->setFocus();
        // "X" would bring the series message on tab 0. None is queued, so the focus change after
        // the switch of tab must stay silent.
        form.txtSerie->setText("X");
        aba(1);
        w<QPushButton>("cmdCadCliente")->setFocus();
        EXPECT_EQ(texto("txtSerie"), "X");
    }));
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA"), "0");
}

// ---- Header fields ----------------------------------------------------------------------

TEST_F(NotaFisc, NaturezaCompletadaBackspaceEValoresComCuringas)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    // The completion draws on natures of earlier notes, so two are stored: one for the plain
    // prefix and one that begins with a real percent sign.
    nota(1, 1, 5, "N", "VENDA DE PRODUTO(S) NO ESTADO");
    nota(1, 1, 6, "N", "100% DESCONTO");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        QLineEdit* n = form.txtNaturezaOperacao;
        n->setFocus();
        n->clear();
        QTest::keyClicks(n, "VEN");
        // The rest of the stored nature is appended as a selection: 3 typed characters of 29 leave
        // 26 selected, and the next key replaces them.
        EXPECT_EQ(n->text(), "VENDA DE PRODUTO(S) NO ESTADO");
        EXPECT_EQ(n->selectedText(), "DA DE PRODUTO(S) NO ESTADO");
        EXPECT_EQ(n->selectedText().size(), 26);
        // Backspace removes the selected completion and must not bring it straight back, or the
        // user could never enter a shorter text.
        QTest::keyClick(n, Qt::Key_Backspace);
        EXPECT_EQ(n->text(), "VEN");
        // The typed wildcards and quotes match only themselves.
        for (const char* t : {"%", "_", "1_0", "VEN'DA", "10%", "100%"}) {
            n->clear();
            QTest::keyClicks(n, t);
            // "10%" used as a pattern would match "100% DESCONTO", but as plain text it matches
            // nothing and stays as typed, while "100%" is a true prefix and is completed. The
            // quote in "VEN'DA" does not stay in the text, so it ends up completed as VENDA.
            const QString esperado = QString(t) == "100%" ? "100% DESCONTO"
                : QString(t) == "VEN'DA"                 ? "VENDA DE PRODUTO(S) NO ESTADO"
                                                         : QString(t);
            EXPECT_EQ(n->text(), esperado) << t;
        }
        // Delete on a selection that does not start at the first character empties the box.
        n->clear();
        QTest::keyClicks(n, "VEN");
        // The same completion is present as in the Backspace step, but Delete clears the typed
        // "VEN" too.
        QTest::keyClick(n, Qt::Key_Delete);
        EXPECT_EQ(n->text(), "");
    }));
    roteiro.verifyDone();
    // Still the two notes stored above: completing a nature writes nothing.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA"), "2");
}

TEST_F(NotaFisc, CamposDoCabecalho)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // Focus colours: black on green inside, green on black after.
        form.txtNaturezaOperacao->setFocus();
        EXPECT_EQ(form.txtNaturezaOperacao->palette().color(QPalette::Base), QColor(0, 255, 0));
        EXPECT_EQ(form.txtNaturezaOperacao->palette().color(QPalette::Text), QColor(0, 0, 0));
        QTest::keyClick(form.txtNaturezaOperacao, Qt::Key_Return);
        // Pending events are processed so that the focus change has taken effect before the
        // colours are read.
        QApplication::processEvents();
        EXPECT_EQ(form.txtNaturezaOperacao->palette().color(QPalette::Base), QColor(0, 0, 0));
        EXPECT_EQ(form.txtNaturezaOperacao->palette().color(QPalette::Text), QColor(0, 255, 0));
        EXPECT_NE(QApplication::focusWidget(), form.txtNaturezaOperacao) << "Enter moves on";
        // Enter in the order number goes to ADICIONAR.
        form.txtPedidoNfe->setFocus();
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdAdicionar);
        // The time's blanks become zeros on leaving.
        form.MSKHORASAIDAENTRADA->setFocus();
        // Each blank of the mask becomes a zero where it stands, so "12:3_:__" turns into 12:30:00
        // and not 12:03:00.
        form.MSKHORASAIDAENTRADA->setText("12:3_:__");
        form.txtPedidoNfe->setFocus();
        EXPECT_EQ(form.MSKHORASAIDAENTRADA->text(), "12:30:00");
        // The freight modality proposes "9 - Sem Frete" when it gains the focus empty.
        form.CMBMODALIDADEFRETE->setFocus();
        EXPECT_EQ(form.CMBMODALIDADEFRETE->currentText(), "9 - Sem Frete");
        // A complementary purpose typed as the program writes it sets the sale type.
        form.cmbFinalidadeEmiss->setFocus();
        // The match is on the exact text, so the abbreviated form changes the sale type when the
        // focus leaves the box.
        form.cmbFinalidadeEmiss->setEditText("2-NF-e Comple.");
        form.txtPedidoNfe->setFocus();
        EXPECT_EQ(form.cmbTipoVenda->currentText(), "0-Não se aplica");
        // Put back first, so that the second try can show that "2-NF-e complementar" leaves it
        // alone.
        escolhe(form.cmbTipoVenda, "1-Presencial");
        form.cmbFinalidadeEmiss->setFocus();
        form.cmbFinalidadeEmiss->setEditText("2-NF-e complementar");
        form.txtPedidoNfe->setFocus();
        EXPECT_EQ(form.cmbTipoVenda->currentText(), "1-Presencial") << "the list entry is not the program's text";
        // A state fills its cities; the city box keeps its text.
        form.CMBCIDADES->setEditText("X");
        form.cmbUF->setEditText("RJ");
        // Setting the text does not emit activated, so the signal is sent by hand to run the
        // handler that fills the cities.
        emit form.cmbUF->activated(0);
        EXPECT_EQ(form.CMBCIDADES->count(), 2) << "no RJ row in ESTADOS: nothing changes";
        escolhe(form.cmbUF, "SP");
        EXPECT_EQ(form.CMBCIDADES->count(), 2);
        // Filling the list normally touches the edit text; the "X" typed before must outlive the
        // refill.
        EXPECT_EQ(form.CMBCIDADES->currentText(), "X");
        // A document type enables the CFOP replacement.
        form.CMDAPLICAATODOS->setEnabled(false);
        // The button was disabled by hand just before, so its being enabled now comes from
        // choosing the type.
        escolhe(form.cmbTipoDucumento, "0-Entrada");
        EXPECT_TRUE(form.CMDAPLICAATODOS->isEnabled());
        // Enter in the additional information: no installment frame, the transport frame open (a freight modality).
        escolhe(form.CMBMODALIDADEFRETE, "0 - Por conta do Emitente");
        // The freight modality opens and closes the transport frame, and that frame decides where
        // Enter goes next.
        ASSERT_TRUE(form.frmVolumes->isEnabled());
        form.TXTINFOADICIONAL->setFocus();
        QTest::keyClick(form.TXTINFOADICIONAL, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), form.TXTINFOADICIONAL);
        // Enter is used for moving on, so it must not be inserted as a line break in this
        // multi-line box.
        EXPECT_FALSE(form.TXTINFOADICIONAL->toPlainText().contains('\n'));
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
        ASSERT_FALSE(form.frmVolumes->isEnabled());
        // With installments and transport both closed, Enter asks about a coupon instead. Yes
        // leads to the coupon model and No to the confirm button; the first button listed is the
        // answer given.
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::Yes, Button::No);
        form.TXTINFOADICIONAL->setFocus();
        QTest::keyClick(form.TXTINFOADICIONAL, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmbmodelocupom);
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::No, Button::No);
        form.TXTINFOADICIONAL->setFocus();
        QTest::keyClick(form.TXTINFOADICIONAL, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdConfirmar);
    }));
    roteiro.verifyDone();
}

TEST_F(NotaFisc, AVistaNumaNotaNovaEsvaziaSoAsSuasEDeixaAsGravadas)
{
    // This setting makes the window propose "1-À Prazo", so the installment frame is open from the
    // start and choosing "0-À Vista" is a real change.
    core::ini().INI_EMPRESA = "BRUNDELA";
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    firma({2, "outra", "99.999.999/0001-99", "9"});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // Rows stored under the proposed code, of this issuer and another,
        // after the load (which removes rows without a header).
        duplicata("001000000001", 1, "1/1");
        // The stored code is the series in three digits followed by the number in nine, so
        // 001/000000001 gives 001000000001. Two issuers can share it, which is why the rows carry
        // the issuer as well.
        duplicata("001000000001", 2, "1/1");
        aba(0);
        // The stored rows matter only if the proposal has exactly their code.
        ASSERT_EQ(numeracao(), "001/000000001");
        form.GRIDDUPLICATAS->adicionaCelulas({"1/1", "10/04/2026", "50,00"}, 1);
        escolhe(form.cmbFormaPag, "0-À Vista");
        // Header and empty row remain; before the change there were three rows with the
        // installment between them.
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows(), 2) << "the held installments go";
        EXPECT_FALSE(form.FrameDuplicatas->isEnabled());
        EXPECT_FALSE(form.btnduplc->isEnabled());
        EXPECT_FALSE(form.CMDZERADUPL->isEnabled());
        escolhe(form.cmbFormaPag, "1-À Prazo");
        EXPECT_TRUE(form.FrameDuplicatas->isEnabled());
        EXPECT_TRUE(form.CMDZERADUPL->isEnabled());
        // A change of the number drops the held ones too.
        form.GRIDDUPLICATAS->adicionaCelulas({"1/1", "10/04/2026", "50,00"}, 1);
        // The installments held in the grid belong to the old number, so changing the number by
        // itself has to empty them.
        form.txtNumeroNFe->setText("000000002");
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows(), 2);
    }));
    roteiro.verifyDone();
    // The note is new and not in edition, so its stored namesakes must survive, those of its own
    // issuer included.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DUPLICATA_NFE"), "2");
}

TEST_F(NotaFisc, AVistaNumaNotaEmEdicao)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    firma({2, "outra", "99.999.999/0001-99", "9"});
    nota(1, 1, 42);
    duplicata("001000000042", 1, "42/1");
    duplicata("001000000042", 2, "42/1");
    // The stamp is taken once from the note as stored, and each round resets the date to
    // 2026-03-01 10:00:00. The two must agree, or even the first case would look like a change
    // made elsewhere.
    const QString carimbo = nfe::entry::CarimboNFe(
        cx().consulta("SELECT NFE_DTEMISS FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = 1").campo(0));
    // Puts the form into edition of 001/42. Changing the number empties the held installments, so
    // this must run before the grid is filled.
    const auto emEdicao = [&](FrmNotaFisc& form) {
        form.txtSerie->setText("001");
        form.txtNumeroNFe->setText("000000042");
        form.setIdentidade({true, 1, 42, "1", carimbo});
        aba(0);
    };
    struct Caso {
        const char* nome;
        QString outraEstacao;   // what a second connection does first
        std::optional<platform::Message> mensagem;
    };
    // The first case finds the note unchanged and deletes; in the others the note was transmitted,
    // or its date no longer matches the stamp, and the change of payment must delete nothing.
    const Caso casos[] = {
        {"apaga_so_as_deste_emitente", "", std::nullopt},
        {"transmitida_por_outra_conexao", "UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S'",
         platform::Message {"Atenção", "Essa nota já foi transmitida, impossivel editar.", Icon::Critical}},
        {"alterada_por_outra_conexao", "UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DTEMISS = '2026-03-02 08:00:00'",
         platform::Message {"Atenção", "Essa nota foi alterada em outra estação, carregue-a novamente.", Icon::Warning}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what the previous case did to status and date, which the second connection
        // changed in the database itself.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'N', NFE_DTEMISS = '2026-03-01 10:00:00'");
        cx().executa("DELETE FROM DUPLICATA_NFE");
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            // After the load, which removes rows without a header (another issuer's here).
            duplicata("001000000042", 1, "42/1");
            duplicata("001000000042", 2, "42/1");
            emEdicao(form);
            form.GRIDDUPLICATAS->adicionaCelulas({"42/1", "10/04/2026", "50,00"}, 1);
            if (!c.outraEstacao.isEmpty()) {
                const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
                const core::ParametrosConexao p {platform::chaves::DriverOdbcPadrao, s.host,
                                                 testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                                 s.porta};
                // A connection with a name of its own acts as another workstation: its update
                // reaches the table without the form knowing. It is gone again at the end of this
                // block, before the payment is changed.
                core::Conexao outra(QStringLiteral("SEGUNDA_ESTACAO"));
                QString erro;
                ASSERT_TRUE(outra.abre(core::TextoConexao(p), &erro)) << erro.toStdString();
                outra.executa(c.outraEstacao);
            }
            if (c.mensagem)
                roteiro.expect(c.mensagem->icon, c.mensagem->title, c.mensagem->text, Button::Ok);
            escolhe(form.cmbFormaPag, "0-À Vista");
            // A refusal keeps the held installment, so header, installment and empty row make 3;
            // otherwise the grid falls back to 2.
            EXPECT_EQ(form.GRIDDUPLICATAS->Rows(), c.mensagem ? 3 : 2);
        }));
        roteiro.verifyDone();
        // The stored rows agree with the grid: one left when the change was refused, none when it
        // went through.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM DUPLICATA_NFE WHERE DUP_EMITENTE = 1"), c.mensagem ? "1" : "0");
        // Issuer 2 has an installment under the same code, so this row shows that the delete is
        // limited by issuer as well as by code.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM DUPLICATA_NFE WHERE DUP_EMITENTE = 2"), "1");
    }
}

// ---- Keys -------------------------------------------------------------------------------

TEST_F(NotaFisc, TeclasQueNadaFazemNasOutrasAbas)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        form.MSKDTFINAL->setFocus();
        QTest::keyClick(form.MSKDTFINAL, Qt::Key_F3);   // no search opens
        aba(1);
        form.txtcodclipesq->setFocus();
        QTest::keyClick(form.txtcodclipesq, Qt::Key_F9);
        // F9 is tried on both other tabs, and on neither may it bring up the IPI frame.
        EXPECT_FALSE(form.frameIPI->isVisible());
        aba(2);
        QTest::keyClick(form.MSKDTFINAL, Qt::Key_F9);
        EXPECT_FALSE(form.frameIPI->isVisible());
        // Confirms that nothing was asked up to here, before the one dialog of this test is
        // scripted.
        roteiro.verifyDone();
        // F3 on tab 1: the product filter, cancelled, empties its label.
        aba(1);
        // A planted text, so that the empty label afterwards is the effect of the cancelled
        // search.
        form.lblProdPesq->setText("velho");
        roteiro.expectModal("FrmPesquisaAvancada");
        QTest::keyClick(form.txtcodclipesq, Qt::Key_F3);
        EXPECT_EQ(form.lblProdPesq->text(), "");
    }));
    roteiro.verifyDone();
}

TEST_F(NotaFisc, F6ComLetraPerguntaENaoDeixaUmaNotaEmBranco)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    // With number 41 stored, the new note must be proposed as 42.
    nota(1, 1, 41);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(1);
        form.txtNaturezaOperacao->setText("OUTRA");
        // The script follows the loop: "12a" is refused, Yes asks again, the cancelled prompt is
        // refused in the same way, and No ends it. A cancel therefore does not leave the loop
        // without the question.
        roteiro.expectInput("Digite o número da ordem de servico", QString("12a"));
        roteiro.expect(Icon::Question, "Atenção", "Valor digitado invalido, deseja verificar?", Button::Yes, Button::No);
        roteiro.expectInput("Digite o número da ordem de servico", std::nullopt);
        roteiro.expect(Icon::Question, "Atenção", "Valor digitado invalido, deseja verificar?", Button::No, Button::No);
        QTest::keyClick(form.txtcodclipesq, Qt::Key_F6);
        // The key was pressed on tab 1, and the window has moved to the note's tab with a new note
        // in it.
        EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
        EXPECT_EQ(numeracao(), "001/000000042");
        // The planted "OUTRA" is replaced by the default, so the form was really reset although no
        // order was imported.
        EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE MERCADORIA");
        EXPECT_EQ(rotulo("lblos"), "");
    }));
    roteiro.verifyDone();
    // The expectations above name just the prompt text, so the title of every prompt shown is
    // checked here.
    for (const auto& s : roteiro.shown()) {
        if (s.kind == ScriptedInteraction::Shown::Kind::Input) {
            EXPECT_EQ(s.input.title, QStringLiteral("Importação de OS"));
        }
    }
}

// A number of no call of the issuer's firm brings nothing and relates nothing.
TEST_F(NotaFisc, F6ComNumeroSemChamadoNaoGuardaAOs)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    // With the table empty, a well-formed 120 cannot match any row.
    cx().executa("DELETE FROM CHAMADOS");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        roteiro.expectInput("Digite o número da ordem de servico", QString("120"));
        roteiro.expect(Icon::Critical, "Atenção", "OS NÃO ENCONTRADA OU HÁ APENAS SERVICOS NA OS", Button::Ok);
        form.txtPedidoNfe->setFocus();
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F6);
        // The number must not stay on the form after a failed search, or the note would be tied to
        // an order that does not exist.
        EXPECT_EQ(rotulo("lblos"), "");
    }));
    roteiro.verifyDone();
}

// ---- Buttons and closing -----------------------------------------------------------------

TEST_F(NotaFisc, BotoesDeCadastroPassamPeloPortao)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    const QString operador = core::sessao().NRO_OPERADOR;
    // Only the customer register is granted; the product register has no row for this operator,
    // and the second half of the test needs that.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('Cadastro de Clientes', ?, 2, 'FRMCADCLI', 'S')",
                 {operador});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(1);
        roteiro.expectModal("FrmCadCli");
        form.cmdCadCliente->click();
        // Confirms that the granted dialog opened before the refusal is scripted.
        roteiro.verifyDone();
        roteiro.expect(Icon::Critical, "Atenção", "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
        form.cmdCadProdutos->click();
    }));
    roteiro.verifyDone();
    // The refusal also leaves a row for the module with the flag "N", where no row existed before.
    EXPECT_EQ(valor("SELECT UPPER(MOD_FLAG) FROM FRM_AUTORIZADOS WHERE MODULO = 'FRMPRODUTOS'"), "N");
}

TEST_F(NotaFisc, JanelaDesabilitadaNaoFechaEEscFechaDepois)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // A disabled window ignores a request to close, so it must still be visible after it.
        form.setEnabled(false);
        form.close();
        EXPECT_TRUE(form.isVisible());
        // Needed before the key, because a disabled widget does not react to keyboard input.
        form.setEnabled(true);
        QTest::keyClick(form.txtcodclipesq, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }));
    roteiro.verifyDone();
}

TEST_F(NotaFisc, NovoComecaUmaNotaEmBrancoDoEmitentePadrao)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // Plants values in the header, the customer, the grid and the order label, so that each
        // can be seen to be cleared or put back by NOVO.
        form.txtNaturezaOperacao->setText("X");
        form.lblRazaoNome->setText("CLIENTE");
        form.griditens->adicionaCelulas({"1", "7"}, 1);
        form.lblos->setText("9");
        form.cmdNovaNota->click();
        EXPECT_EQ(emitente(), "PADARIA ESTRELA|11.222.333/0001-81|123456");
        EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE MERCADORIA");
        EXPECT_EQ(rotulo("lblRazaoNome"), "");
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(rotulo("lblos"), "");
        // LIMPAR of tab 2 puts the period back.
        aba(2);
        form.MSKDTINICIO->setText("01/01/2020");
        form.txtrazconsulta->setText("X");
        // Resets the period to the same 30 days the window opens with and clears the name filter
        // along with it.
        form.Command2->click();
        EXPECT_EQ(texto("MSKDTINICIO"), "31/01/2026");
        EXPECT_EQ(texto("MSKDTFINAL"), "02/03/2026");
        EXPECT_EQ(rotulo("txtrazconsulta"), "");
    }));
    roteiro.verifyDone();
}

TEST_F(NotaFisc, AbaDoisCompletaOPeriodoPelaUltimaTransmitida)
{
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    nota(1, 1, 5, "S");
    // No WHERE is needed while note 5 is the only one. The statement has to stay ahead of the next
    // insert, or it would date that note as well.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DTEMISS = '2026-02-20 08:00:00'");
    nota(1, 1, 6, "N");
    // Note 6 is newer but not transmitted, so a period ending on 25/02 would mean that the status
    // was ignored.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DTEMISS = '2026-02-25 08:00:00' WHERE NFE_NUMERO = 6");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // An empty date is what makes the tab fill in the period when it is entered.
        form.MSKDTINICIO->setText("");
        aba(2);
        // The period ends on the day of the last transmitted note and starts seven days before:
        // 20/02 back to 13/02.
        EXPECT_EQ(texto("MSKDTFINAL"), "20/02/2026");
        EXPECT_EQ(texto("MSKDTINICIO"), "13/02/2026");
        // The tab is left so that entering it again runs the filling a second time.
        aba(0);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        form.MSKDTFINAL->setText("");
        aba(2);
        // Without a transmitted note the current date takes its place, and seven days before
        // 02/03/2026 is 23/02/2026.
        EXPECT_EQ(texto("MSKDTFINAL"), "02/03/2026");
        EXPECT_EQ(texto("MSKDTINICIO"), "23/02/2026");
    }));
    roteiro.verifyDone();
}

// ---- The previews left in the folder ----------------------------------------------------------

TEST_F(NotaFisc, ApagaSoAsVisualizacoesDaPastaSemSeguirLigacoes)
{
    // The test relies on symbolic links and on a read-only file, which do not behave alike on
    // every platform.
    KORVANTO_SKIP_WITHOUT_POSIX();
    firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    // The stored path has a doubled backslash after the drive and one at the end; the window must
    // reduce it to the single form checked below.
    core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "PathPrincipal", "C:\\\\SISTEMA\\");
    // Translates the Windows-style path into the folder the test really uses, the same one the
    // window reaches through its own path.
    const QString pasta = platform::caminho("C:\\SISTEMA\\nfe\\arquivos\\procNFe\\");
    ASSERT_TRUE(QDir().mkpath(pasta + "/sub"));
    const QString fora = amb.raiz() + "/fora";
    ASSERT_TRUE(QDir().mkpath(fora));
    const auto escreve = [](const QString& caminho) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    // The files differ in one point each: 351 is an ordinary preview, 352 is read-only, 353 lacks
    // the preview ending, 354 lies in a subfolder and 355 lies outside, reached through a link.
    escreve(pasta + "/351-procNFe-visualizacao.xml");
    escreve(pasta + "/352-procNFe-visualizacao.xml");
    // On POSIX systems removing a file depends on the rights to its folder, so a read-only preview
    // must go as well.
    QFile(pasta + "/352-procNFe-visualizacao.xml").setPermissions(QFileDevice::ReadOwner);
    escreve(pasta + "/353-procNFe.xml");
    escreve(pasta + "/sub/354-procNFe-visualizacao.xml");
    escreve(fora + "/355-procNFe-visualizacao.xml");
    // The link has the name of a preview, so the name alone would select it; being a link is what
    // must spare it.
    ASSERT_TRUE(QFile::link(fora + "/355-procNFe-visualizacao.xml", pasta + "/355-procNFe-visualizacao.xml"));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        EXPECT_EQ(form.arquivo_xml_nfe, "C:\\SISTEMA\\nfe\\arquivos\\");
    }));
    roteiro.verifyDone();
    // QDir::System makes the listing include links whose target is gone, so the link is seen here
    // whatever happened to the file behind it.
    QStringList restam = QDir(pasta).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(restam, (QStringList {"353-procNFe.xml", "355-procNFe-visualizacao.xml", "sub"}));
    EXPECT_TRUE(QFile::exists(pasta + "/sub/354-procNFe-visualizacao.xml"));
    // The link surviving is not enough: the file it points to must be untouched as well.
    EXPECT_TRUE(QFile::exists(fora + "/355-procNFe-visualizacao.xml"));

    // A procNFe folder that is itself a link is not cleaned.
    const QString outraPasta = amb.raiz() + "/outra";
    ASSERT_TRUE(QDir().mkpath(outraPasta));
    escreve(outraPasta + "/356-procNFe-visualizacao.xml");
    core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "PathPrincipal", "C:\\LIGADO");
    // Creates the folders up to arquivos only, so that the name procNFe is still free for the
    // link.
    ASSERT_TRUE(QDir().mkpath(platform::caminho("C:\\LIGADO\\nfe\\arquivos\\")));
    ASSERT_TRUE(QFile::link(outraPasta, platform::caminho("C:\\LIGADO\\nfe\\arquivos\\procNFe")));
    // Called directly, without a window. The return value counts deleted files, so 0 shows that
    // the linked folder was not entered although it holds a matching preview.
    EXPECT_EQ(nfe_legacy::entry::ApagaVisualizacoesNotaFisc("C:\\LIGADO\\nfe\\arquivos\\"), 0);
    EXPECT_TRUE(QFile::exists(outraPasta + "/356-procNFe-visualizacao.xml"));
}

} // namespace
