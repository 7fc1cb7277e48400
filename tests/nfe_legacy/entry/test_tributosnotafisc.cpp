// The item taxes and the totals of the older NF-e window: the ICMS cells of
// brought items, "APLICAR CFOP À CST", the coupon CFOPs, the IPI frame and
// the totals frame.
#include "cenarioitensnotafisc.h"

#include "nfe_legacy/entry/tributosnotafisc.h"

using namespace cenarionotafisc;

namespace {

const QString CST_PROMPT =
    "Digite o CST do(s) produto(s) a ser(em) alterado(s)\nObs.: Digite TODOS para aplicar em todos os produtos.";
const QString DENTRO_PROMPT = "Digite o CFOP para dentro do estado do(s) produto(s) a ser(em) alterado(s)";
const QString FORA_PROMPT = "Digite o CFOP para fora do estado do(s) produto(s) a ser(em) alterado(s)";

struct TributosNotaFisc : ItensNotaFisc {
    TributosNotaFisc() { cx().executa("DELETE FROM ITEM_NFE"); cx().executa("DELETE FROM CUPOM_NFE"); }
    // Three item rows: P1 with CST 00, P2 with 102, P3 with 40.
    void tresItens(FrmNotaFisc& form)
    {
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P1"}, {"CST", "00 - Tributada integralmente"},
                       {"CFOP DENTRO", "5.102"}, {"CFOP FORA", "6.102"}});
        poeItem(form, {{"ITEM", "2"}, {"CÓDIGO.", "P2"}, {"CST", "102 - Tributada sem permissão de crédito"},
                       {"CFOP DENTRO", "5.102"}, {"CFOP FORA", "6.102"}});
        poeItem(form, {{"ITEM", "3"}, {"CÓDIGO.", "P3"}, {"CST", "40 - Isenta"}, {"CFOP DENTRO", "5.102"},
                       {"CFOP FORA", "6.102"}});
    }
    QString cfops(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            l << celula(form, i, "CFOP DENTRO") + "/" + celula(form, i, "CFOP FORA");
        return l.join(' ');
    }
    void aplica(ScriptedInteraction& roteiro, FrmNotaFisc& form) { clica(form.CMDAPLICAATODOS); roteiro.verifyDone(); }
    void pergunta(ScriptedInteraction& roteiro, const QString& texto, Button resposta)
    {
        roteiro.expect(Icon::Question, "Atenção", texto, resposta, Button::No);
    }
    void cancelada(ScriptedInteraction& roteiro)
    {
        roteiro.expect(Icon::Critical, "Atenção", "Operação cancelada", Button::Ok);
    }
    // The document type chosen as the operator does.
    void tipoDocumento(FrmNotaFisc& form, const QString& tipo) { escolhe(form.cmbTipoDucumento, tipo); }
};

// The ICMS cells of brought items by the issuer's regime.
TEST_F(TributosNotaFisc, TributacaoDosItensTrazidosPeloRegime)
{
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
    tributacao("P1", "1", "00 - Tributada integralmente");
    tributacao("P2", "", "102 - Tributada sem permissão de crédito");
    struct Caso {
        const char* regime;
        QString p1;   // CST|ALIQ. ICMS|RED. BC ICMS|MÃO-DE-OBRA R$|CFOP DENTRO of P1's row
        QString p2;
    };
    const Caso casos[] = {
        {"2", "||||9.999", "||||9.999"},
        {"1", "||||9.999", "102 - Tributada sem permissão de crédito|18,00|12,35|0,00|9.999"},
        {"3", "00 - Tributada integralmente|18,00|12,35|0,00|9.999", "||||9.999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regime);
        cx().executa("UPDATE EMPRESAS SET EMP_REGIME = ?", {QString(c.regime)});
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            for (const char* p : {"P1", "P2", "P4"})
                poeItem(form, {{"CÓDIGO.", p}, {"CFOP DENTRO", "9.999"}});
            form.CarregaTributacaoProdutoVinculado();
            const auto linha = [&](int l) {
                return celula(form, l, "CST") + "|" + celula(form, l, "ALIQ. ICMS") + "|" + celula(form, l, "RED. BC ICMS")
                    + "|" + celula(form, l, "MÃO-DE-OBRA R$") + "|" + celula(form, l, "CFOP DENTRO");
            };
            EXPECT_EQ(linha(1), c.p1);
            EXPECT_EQ(linha(2), c.p2);
            EXPECT_EQ(linha(3), "||||9.999") << "no taxation row: unchanged";
        }));
        roteiro.verifyDone();
    }
}

// "APLICAR CFOP À CST": the CST answer, then the two CFOPs by document type.
TEST_F(TributosNotaFisc, AplicaCfopACst)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        tresItens(form);
        EXPECT_FALSE(form.CMDAPLICAATODOS->isEnabled()) << "until the document type changes";
        tipoDocumento(form, "1-Saida");
        ASSERT_TRUE(form.CMDAPLICAATODOS->isEnabled());
        const QString antes = cfops(form);

        // The CST is refused before any CFOP is asked.
        roteiro.expectInput(CST_PROMPT, QString("abc"), QString());
        pergunta(roteiro, "CST invalida, deseja verificar ?", Button::No);
        cancelada(roteiro);
        aplica(roteiro, form);
        // "1234", "abc" and a cancelled prompt ask again; a five-digit CFOP too; No ends it, nothing changed.
        roteiro.expectInput(CST_PROMPT, QString("1234"));
        pergunta(roteiro, "CST invalida, deseja verificar ?", Button::Yes);
        roteiro.expectInput(CST_PROMPT, std::nullopt);
        pergunta(roteiro, "CST invalida, deseja verificar ?", Button::Yes);
        roteiro.expectInput(CST_PROMPT, QString("00"));
        roteiro.expectInput(DENTRO_PROMPT, QString("51020"));
        pergunta(roteiro, "CFOP para dentro do estado invalido, deseja verificar ?", Button::Yes);
        roteiro.expectInput(DENTRO_PROMPT, QString("5a02"));
        pergunta(roteiro, "CFOP invalido, deseja verificar ?", Button::No);
        cancelada(roteiro);
        aplica(roteiro, form);
        EXPECT_EQ(cfops(form), antes);

        // Exit note: 1102 inside refused; 5102 outside refused and back to the inside CFOP.
        roteiro.expectInput(CST_PROMPT, QString("00"));
        roteiro.expectInput(DENTRO_PROMPT, QString("1102"));
        pergunta(roteiro, "CFOP para dentro do estado invalido, deseja verificar ?", Button::Yes);
        roteiro.expectInput(DENTRO_PROMPT, QString("5102"));
        roteiro.expectInput(FORA_PROMPT, QString("510"));
        pergunta(roteiro, "CFOP para fora do estado invalido, deseja verificar ?", Button::Yes);
        roteiro.expectInput(FORA_PROMPT, QString("5102"));
        pergunta(roteiro, "CFOP para fora do estado invalido, deseja verificar ?", Button::Yes);
        roteiro.expectInput(DENTRO_PROMPT, QString("5405"));
        roteiro.expectInput(FORA_PROMPT, QString("6405"));
        aplica(roteiro, form);
        EXPECT_EQ(cfops(form), "5.405/6.405 5.102/6.102 5.102/6.102");
        // "0" matches no "00" item.
        roteiro.expectInput(CST_PROMPT, QString("0"));
        roteiro.expectInput(DENTRO_PROMPT, QString("5910"));
        roteiro.expectInput(FORA_PROMPT, QString("6910"));
        aplica(roteiro, form);
        EXPECT_EQ(cfops(form), "5.405/6.405 5.102/6.102 5.102/6.102");
        // todos, any case: every item.
        roteiro.expectInput(CST_PROMPT, QString("todos"));
        roteiro.expectInput(DENTRO_PROMPT, QString("5910"));
        roteiro.expectInput(FORA_PROMPT, QString("6910"));
        aplica(roteiro, form);
        EXPECT_EQ(cfops(form), "5.910/6.910 5.910/6.910 5.910/6.910");

        // Entry note: 5102 inside refused, 6102 outside refused.
        tipoDocumento(form, "0-Entrada");
        roteiro.expectInput(CST_PROMPT, QString("TODOS"));
        roteiro.expectInput(DENTRO_PROMPT, QString("5102"));
        pergunta(roteiro, "CFOP para dentro do estado invalido, deseja verificar ?", Button::Yes);
        roteiro.expectInput(DENTRO_PROMPT, QString("1102"));
        roteiro.expectInput(FORA_PROMPT, QString("6102"));
        pergunta(roteiro, "CFOP para fora do estado invalido, deseja verificar ?", Button::No);
        cancelada(roteiro);
        aplica(roteiro, form);
        EXPECT_EQ(cfops(form), "5.910/6.910 5.910/6.910 5.910/6.910");
        roteiro.expectInput(CST_PROMPT, QString("102"));
        roteiro.expectInput(DENTRO_PROMPT, QString("1102"));
        roteiro.expectInput(FORA_PROMPT, QString("2102"));
        aplica(roteiro, form);
        EXPECT_EQ(cfops(form), "5.910/6.910 1.102/2.102 5.910/6.910");
    }));
    roteiro.verifyDone();
}

// The coupon rule on the grid alone.
TEST_F(TributosNotaFisc, CfopsDeCupomNaGrade)
{
    core::Grade g;
    g.setRows(2);
    g.setCols(4);
    const QStringList titulos = {"ITEM", "CÓDIGO.", "CFOP DENTRO", "CFOP FORA"};
    for (int c = 0; c < 4; ++c)
        g.setTextMatrix(0, c, titulos[c]);
    const auto linhas = [&](const QList<QStringList>& l) {
        g.setRows(2);
        for (const QStringList& r : l)
            g.adicionaCelulas(r, g.Rows() - 1);
    };
    const auto cfops = [&] {
        QStringList l;
        for (int i = 1; i < g.Rows() - 1; ++i)
            l << g.TextMatrix(i, 2) + "/" + g.TextMatrix(i, 3);
        return l.join(' ');
    };
    const auto tributacao = [](const QString& p) -> std::optional<products::TributacaoEmpresa> {
        if (p == "SEM")
            return std::nullopt;
        products::TributacaoEmpresa t;
        t.PROD_CFOP = p + ".1";
        t.PROD_CFOPFORA = p + ".2";
        return t;
    };
    // Coupons: every item 5929/6929.
    linhas({{"1", "A", "5.102", "6.102"}, {"2", "B", "5.405", "6.405"}});
    EXPECT_TRUE(nfe_legacy::entry::AjustaCfopsCupom(g, false, true, tributacao));
    EXPECT_EQ(cfops(), "5929/6929 5929/6929");
    // None: the coupon CFOPs (with or without the dot) back from the taxation row; others kept.
    linhas({{"1", "A", "5929", "6929"}, {"2", "B", "5.405", "6.9.29"}, {"3", "C", "5.102", "6.102"}});
    EXPECT_TRUE(nfe_legacy::entry::AjustaCfopsCupom(g, false, false, tributacao));
    EXPECT_EQ(cfops(), "A.1/A.2 B.1/B.2 5.102/6.102");
    // Marked stored items without coupons: 5929/6929 and no lookup.
    EXPECT_TRUE(nfe_legacy::entry::AjustaCfopsCupom(g, true, false, tributacao));
    EXPECT_EQ(cfops(), "5929/6929 5929/6929 5929/6929");
    // A product without a row stops it there.
    linhas({{"1", "A", "5929", "6929"}, {"2", "SEM", "5929", "6929"}, {"3", "C", "5929", "6929"}});
    EXPECT_FALSE(nfe_legacy::entry::AjustaCfopsCupom(g, false, false, tributacao));
    EXPECT_EQ(cfops(), "A.1/A.2 5929/6929 5929/6929");
}

// The coupon rule through the window: a new note's held coupon, a note in
// edit and the stored item marks of other notes of that number.
TEST_F(TributosNotaFisc, CfopsDeCupomNaNota)
{
    firma({2, "outra firma", "11.444.777/0001-61", "9", ""});
    nota(1, 1, 42);
    nota(2, 1, 42);
    for (const char* emi : {"1", "2"})
        cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_COD, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_CUPOM) "
                     "VALUES (?, '001000000042', '1', 'P1', 'K')",
                     {QString(emi)});
    const auto marcas = [] {
        return valor("SELECT GROUP_CONCAT(CONCAT(ITEMNFE_EMI, ':', ITEMNFE_CUPOM) ORDER BY ITEMNFE_EMI) FROM ITEM_NFE");
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        form.txtNumeroNFe->setText("000000042");
        tresItens(form);
        // A new note: the coupon it holds.
        form.cmbmodelocupom->setEditText("2D");
        form.txtnumeroecf->setText("7");
        form.txtnumerocupom->setText("45");
        roteiro.expect(Icon::Question, "Atenção", "Deseja incluir esse cupom ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Deseja adicionar outro cupom?", Button::No, Button::No);
        clica(form.cmdAddCupom);
        roteiro.verifyDone();
        f3(roteiro, form, "");
        EXPECT_EQ(cfops(form), "5929/6929 5929/6929 5929/6929");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "Lançamento efetuado em complemento ao ECF");
        EXPECT_EQ(marcas(), "1:K,2:K") << "a new note writes no stored item";
        // Its coupon gone: each item's own CFOPs.
        form.txtnumeroecf->setText("007");
        form.txtnumerocupom->setText("000045");
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse cupom ?", Button::Yes, Button::No);
        clica(form.cmdExcluirCupom);
        roteiro.verifyDone();
        f3(roteiro, form, "");
        EXPECT_EQ(cfops(form), "5.102/6.102 5.102/6.102 5.102/6.102");
        EXPECT_EQ(marcas(), "1:K,2:K");

        // The note in edit: its stored coupon marks its items, the other issuer's stay.
        form.setIdentidade({true, 1, 42, "1", "2026-03-01 10:00:00"});
        cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) "
                     "VALUES ('001000000042', '007000045', '2D', '1', '007', '000045')");
        f3(roteiro, form, "");
        EXPECT_EQ(marcas(), "1:X,2:K");
        EXPECT_EQ(cfops(form), "5929/6929 5929/6929 5929/6929");
        cx().executa("DELETE FROM CUPOM_NFE");
        f3(roteiro, form, "");
        EXPECT_EQ(marcas(), "1:,2:K");
        EXPECT_EQ(cfops(form), "5.102/6.102 5.102/6.102 5.102/6.102");
        // Transmitted meanwhile: its message, nothing written.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S'");
        cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CUPOM = 'X' WHERE ITEMNFE_EMI = '1'");
        roteiro.expectModal("FrmPesquisaAvancada", escolhe(""));
        roteiro.expect(Icon::Critical, "Atenção", "Essa nota já foi transmitida, impossivel editar.", Button::Ok);
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F3);
        EXPECT_EQ(marcas(), "1:X,2:K");
    }));
    roteiro.verifyDone();
}

// The IPI frame: F9 and its button, the CST list by document type, the type
// and its boxes, the value, the keys; ADICIONAR takes the frame's cells.
TEST_F(TributosNotaFisc, QuadroIpi)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        destinatario(roteiro, form);
        tipoDocumento(form, "1-Saida");
        EXPECT_FALSE(form.frameIPI->isVisible());
        QApplication::processEvents();
        EXPECT_EQ(form.griditens->height(), 1245 / 15);
        const int topo = form.griditens->mapTo(form.frameProdutos, QPoint()).y();
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F9);
        EXPECT_TRUE(form.frameIPI->isVisible());
        QApplication::processEvents();
        EXPECT_EQ(form.griditens->height(), 975 / 15);
        EXPECT_GT(form.griditens->mapTo(form.frameProdutos, QPoint()).y(), topo);
        EXPECT_EQ(QApplication::focusWidget(), form.cmbCSTipi);
        clica(form.cmdIPI);
        EXPECT_FALSE(form.frameIPI->isVisible());
        EXPECT_EQ(form.griditens->height(), 1245 / 15);
        EXPECT_EQ(QApplication::focusWidget(), form.txtNotaEntrada);
        clica(form.cmdIPI);

        QStringList lista;
        for (int i = 0; i < form.cmbCSTipi->count(); ++i)
            lista << form.cmbCSTipi->itemText(i);
        EXPECT_EQ(lista, (QStringList {"50 - Saída Tributada", "51 - Saída Tributável com Alíquota Zero",
                                       "52 - Saída Isenta", "53 - Saída Não Tributada", "54 - Saída Imune",
                                       "55 - Saída com Suspensão", "99 - Outras Saídas", ""}));
        escolhe(form.cmbCSTipi, "51 - Saída Tributável com Alíquota Zero");
        EXPECT_FALSE(form.CMBTIPOIPI->isEnabled());
        form.cmbCSTipi->setFocus();
        QTest::keyClick(form.cmbCSTipi, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdAdicionar);
        escolhe(form.cmbCSTipi, "50 - Saída Tributada");
        ASSERT_TRUE(form.CMBTIPOIPI->isEnabled());
        escolhe(form.CMBTIPOIPI, "Percentual");
        EXPECT_TRUE(form.txtBCIPI->isEnabled() && form.txtAliqIPI->isEnabled());
        EXPECT_FALSE(form.txtQTDIPI->isEnabled() || form.txtUniIPI->isEnabled());
        form.CMBTIPOIPI->setFocus();
        QTest::keyClick(form.CMBTIPOIPI, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.txtBCIPI);
        digita(form.txtBCIPI, "200");
        digita(form.txtAliqIPI, "0");
        EXPECT_EQ(form.lblValIPI->text(), "0,00");
        digita(form.txtAliqIPI, "10");
        EXPECT_EQ(form.txtBCIPI->text() + "|" + form.txtAliqIPI->text() + "|" + form.lblValIPI->text(),
                  "200,00|10,00|20,00");
        EXPECT_EQ(core::corFundoDoCampo(form.txtBCIPI), 0);
        EXPECT_EQ(core::corTextoDoCampo(form.txtBCIPI), 65280);
        form.txtAliqIPI->setFocus();
        QTest::keyClick(form.txtAliqIPI, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdAdicionar);

        // ADICIONAR: the frame's cells and the frame hidden.
        f3(roteiro, form, "P1");
        escolhe(form.cmbCSTipi, "50 - Saída Tributada");
        escolhe(form.CMBTIPOIPI, "Percentual");
        digita(form.txtBCIPI, "200");
        digita(form.txtAliqIPI, "10");
        digita(form.TXTPRODQTD, "1");
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        clica(form.cmdAdicionar);
        EXPECT_EQ(celula(form, 1, "CST IPI") + "|" + celula(form, 1, "TIPO IPI") + "|" + celula(form, 1, "BC IPI/QTD IPI")
                      + "|" + celula(form, 1, "ALIQ. IPI/VAL. UNI.") + "|" + celula(form, 1, "TOTAL IPI"),
                  "50|Percentual|200,00|10,00|20,00");
        EXPECT_FALSE(form.frameIPI->isVisible());
        clica(form.cmdIPI);

        // "Em Valor": quantity × value per unit; a letter becomes 0,00.
        escolhe(form.cmbCSTipi, "99 - Outras Saídas");
        escolhe(form.CMBTIPOIPI, "Em Valor");
        EXPECT_EQ(form.txtBCIPI->text() + "|" + form.txtAliqIPI->text(), "0,00|0,00");
        EXPECT_FALSE(form.txtBCIPI->isEnabled());
        digita(form.txtQTDIPI, "3");
        digita(form.txtUniIPI, "1,50");
        EXPECT_EQ(form.lblValIPI->text(), "4,50");
        digita(form.txtUniIPI, "x");
        EXPECT_EQ(form.txtUniIPI->text() + "|" + form.lblValIPI->text(), "0,00|0,00");

        // The document type changed with CST 50 chosen: the empty entry, the type emptied and closed; back: nothing.
        escolhe(form.cmbCSTipi, "50 - Saída Tributada");
        escolhe(form.CMBTIPOIPI, "Percentual");
        tipoDocumento(form, "0-Entrada");
        EXPECT_EQ(form.cmbCSTipi->currentIndex(), form.cmbCSTipi->count() - 1);
        EXPECT_EQ(form.cmbCSTipi->currentText(), "");
        EXPECT_EQ(form.cmbCSTipi->itemText(3), "03 - Entrada Não Tributda");
        EXPECT_EQ(form.CMBTIPOIPI->currentText(), "");
        EXPECT_FALSE(form.CMBTIPOIPI->isEnabled());
        EXPECT_FALSE(form.txtBCIPI->isEnabled());
        tipoDocumento(form, "1-Saida");
        EXPECT_EQ(form.cmbCSTipi->currentIndex(), -1);
        // A choice found again in the new list keeps its type rule.
        escolhe(form.cmbCSTipi, "99 - Outras Saídas");
        tipoDocumento(form, "1-Saida");
        EXPECT_EQ(form.cmbCSTipi->currentText(), "99 - Outras Saídas");
        EXPECT_TRUE(form.CMBTIPOIPI->isEnabled());
    }));
    roteiro.verifyDone();
}

// The totals frame from the item rows.
TEST_F(TributosNotaFisc, TotaisDaNota)
{
    ScriptedInteraction roteiro;
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        const auto quadro = [&] {
            QStringList l;
            for (QLineEdit* c : {form.TXTTOTALPRODUTOS, form.TXTVALORSEGURO, form.TXTVALORFRETE, form.txtValDesconto,
                                 form.TXTBASECALCULOICMS, form.TXTVALORICMS, form.TXTBASECALCULOICMSST,
                                 form.TXTVALORICMSST, form.TXTOUTRASDESPESAS, form.TXTTOTALIPI, form.txtTotalII,
                                 form.TXTTOTALNOTA})
                l << c->text();
            return l.join('|') + "|" + form.LBLTOTALNOTA->text() + "|" + form.lblTotTributos->text();
        };
        aba(0);
        EXPECT_EQ(quadro(), "0,000|0,000|0,000|0,000|0,000|0,000|0,000|0,000|0,000|0,000|0,000|0,00|0,00|0,00");
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        // 100,00 and 50,00 not composing with IPI 5,00; CST 40 adds its base, not its value.
        poeItem(form, {{"VAL.TOTAL", "100,00"}, {"CST", "00 - Tributada integralmente"}, {"BC ICMS", "100,00"},
                       {"VAL. ICMS", "18,00"}, {"BC ICMS ST", "10"}, {"VAL. ICMS ST", "1,5"}, {"SEGURO", "1"},
                       {"FRETE", "2"}, {"DESCONTO", "3"}, {"OUTRAS DESPESAS", "4"}, {"II TOTAL", "0,5"}});
        poeItem(form, {{"VAL.TOTAL", "50,00"}, {"NÃO COMPÕE TOTAL", "S"}, {"TOTAL IPI", "5,00"},
                       {"CST", "40 - Isenta"}, {"BC ICMS", "50,00"}, {"VAL. ICMS", "9,00"}});
        // A value typed in the products box returns to the sum.
        digita(form.TXTTOTALPRODUTOS, "999");
        EXPECT_EQ(quadro(), "100,00|1,00|2,00|3,00|150,00|18,00|10,00|1,50|4,00|5,00|0,50|111,00|111,00|0,00");
        for (QLineEdit* c : {form.TXTTOTALIPI, form.TXTBASECALCULOICMS, form.TXTVALORICMS}) {
            digita(c, "7");
            digita(form.TXTTOTALPRODUTOS, "1");
            EXPECT_EQ(quadro(), "100,00|1,00|2,00|3,00|150,00|18,00|10,00|1,50|4,00|5,00|0,50|111,00|111,00|0,00")
                << c->objectName().toStdString();
        }

        // The note total rounded or cut; a negative one cut toward zero.
        form.Config_Grade();
        poeItem(form, {{"VAL.TOTAL", "1234,5678"}});
        struct Caso {
            const char* arredonda;
            QString desconto;
            QString total;
        };
        // The discount box keeps 3 decimals: 1.244,573 gives a total of -10,0052.
        const Caso casos[] = {{"S", "0", "1.234,57"}, {"N", "0", "1.234,56"}, {"N", "1244,5728", "-10,00"},
                              {"S", "1244,5728", "-10,01"}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.total.toStdString());
            core::ini().INI_NFE_ARREDONDA_TOTAL = c.arredonda;
            form.txtValDesconto->setFocus();
            form.txtValDesconto->setText(c.desconto);
            QTest::keyClick(form.txtValDesconto, Qt::Key_Tab);
            EXPECT_EQ(form.TXTTOTALNOTA->text() + "|" + form.LBLTOTALNOTA->text(), c.total + "|" + c.total);
        }
    }));
    roteiro.verifyDone();
}

// The four charges: a typed value that differs from the items' sum is spread
// over them once (the flag cleared by the spreading); one equal to it, to four
// decimals, changes no item cell; another box summed keeps the items' sums.
TEST_F(TributosNotaFisc, CargasDaNotaESeusRateios)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        poeItem(form, {{"VAL.TOTAL", "10,00"}});
        poeItem(form, {{"VAL.TOTAL", "20,00"}, {"SEGURO", "5,00"}});
        const auto cargas = [&](int linha) {
            return celula(form, linha, "SEGURO") + "|" + celula(form, linha, "FRETE");
        };
        digita(form.TXTVALORFRETE, "30");
        EXPECT_FALSE(form.RATEAR_FRETE);
        EXPECT_EQ(cargas(1) + " " + cargas(2), "0,00|10,00 5,00|20");
        EXPECT_EQ(form.TXTVALORFRETE->text(), "30,00");
        EXPECT_EQ(form.TXTTOTALNOTA->text(), "65,00");
        // Another box summed: the freight is the items' again.
        digita(form.TXTTOTALPRODUTOS, "1");
        EXPECT_EQ(form.TXTVALORFRETE->text(), "30,00");
        // Equal to the items' sum to four decimals: nothing spread.
        digita(form.TXTVALORSEGURO, "5,00001");
        EXPECT_EQ(cargas(1) + " " + cargas(2), "0,00|10,00 5,00|20");
        // A thousandth more: spread, the remainder taken at two decimals.
        digita(form.TXTVALORSEGURO, "5,001");
        EXPECT_FALSE(form.RATEAR_SEGURO);
        EXPECT_EQ(cargas(1) + " " + cargas(2), "1,67|10,00 3,33|20");
        EXPECT_EQ(form.TXTVALORSEGURO->text(), "5,00");
        // Letters and a second comma never reach the box; a point is a comma.
        form.txtValDesconto->setFocus();
        form.txtValDesconto->selectAll();
        QTest::keyClicks(form.txtValDesconto, "1a.2,3b");
        EXPECT_EQ(form.txtValDesconto->text(), "1,23");
        QTest::keyClick(form.txtValDesconto, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), form.txtValDesconto);
        EXPECT_EQ(celula(form, 1, "DESCONTO") + " " + celula(form, 2, "DESCONTO"), "0,41 0,82");
        EXPECT_EQ(form.txtValDesconto->text(), "1,23");
        // At most 9 characters typed.
        form.TXTOUTRASDESPESAS->setFocus();
        form.TXTOUTRASDESPESAS->selectAll();
        QTest::keyClicks(form.TXTOUTRASDESPESAS, "123456789012");
        EXPECT_EQ(form.TXTOUTRASDESPESAS->text(), "123456789");
        // Not a number: 0.
        form.TXTOUTRASDESPESAS->setText("abc");
        QTest::keyClick(form.TXTOUTRASDESPESAS, Qt::Key_Tab);
        EXPECT_EQ(form.TXTOUTRASDESPESAS->text(), "0,00");
        EXPECT_FALSE(form.RATEAR_DESPESAS);
    }));
    roteiro.verifyDone();
}

} // namespace
