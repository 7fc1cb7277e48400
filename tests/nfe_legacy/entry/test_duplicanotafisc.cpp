// A transmitted note copied by "Duplicar NFe" into a new note: the marked
// row, the one-mark rule, the question, the copy's header and item
// differences, its installments held under the new number until the save.
#include "cenariocarganotafisc.h"

#include "support/outroterminal.h"

using namespace cenarionotafisc;

namespace {

// A transmitted source: authorised note 57 with three items, two
// installments and a later exit date; note 59 makes 60 the firm's next number;
struct DuplicaNotaFisc : CargaNotaFisc {
    DuplicaNotaFisc()
    {
        notaGravada(57, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "AUTORIZADO"}, {"NFE_FORMAPAG", "1-À Prazo"}});
        itemGravado(57, "1", "P1", {{"ITEMNFE_CST", "00"}, {"ITEMNFE_CFOP", "5102"}, {"ITEMNFE_PRODVALUNI", "2.5"},
                                    {"ITEMNFE_QTD", "4"}, {"ITEMNFE_PRODVALTOT", "0"}});
        itemGravado(57, "2", "P2", {{"ITEMNFE_CST", "102 - Tributada sem permissão de crédito"},
                                    {"ITEMNFE_CFOP", "5.405"}, {"ITEMNFE_CFOPFORA", "6.404"},
                                    {"ITEMNFE_PRODVALUNI", "2"}, {"ITEMNFE_QTD", "3"}, {"ITEMNFE_PRODVALTOT", "6"}});
        itemGravado(57, "3", "P3", {{"ITEMNFE_CST", "999"}, {"ITEMNFE_CFOP", "5.102"}, {"ITEMNFE_CFOPFORA", "6.102"},
                                    {"ITEMNFE_PRODVALUNI", "1"}, {"ITEMNFE_QTD", "1"}, {"ITEMNFE_PRODVALTOT", "1"}});
        duplicataGravada(codigo(57), "57/1", "10/04/2026", 9);
        duplicataGravada(codigo(57), "57/2", "10/05/2026", 8);
        notaGravada(59, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "REJEITADO"}});
    }
    // Installment 60/9 of an abandoned copy under the new note's code, stored
    // after the window's load (whose orphan check would remove it).
    static void copiaAbandonada() { duplicataGravada(codigo(60), "60/9", "01/01/2026", 1); }
    // The note marked by its double click, then "Duplicar NFe".
    void duplica(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& codigoNota, Button resposta)
    {
        marca(form, codigoNota);
        ASSERT_TRUE(form.CMDDUPLICARNFE->isEnabled());
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, resposta, Button::No);
    }
    QStringList celulasDosItens(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            l << QStringList {item(form, i, "ITEM"), item(form, i, "VAL.TOTAL"), item(form, i, "CFOP DENTRO"),
                              item(form, i, "CFOP FORA"), item(form, i, "CST")}
                     .join('|');
        return l;
    }
};

// The copy of an authorised note with installments 57/1 and 57/2: the
// source's series and the next number 60, today's date, the exit date kept,
// the proposal's sale type, the item differences; the installments held as
// 60/1 and 60/2 and "CONFIRA AS DUPLICATAS"; nothing stored until SALVAR,
// which stores the copy as a new note with them.
TEST_F(DuplicaNotaFisc, CopiaComDuplicatas)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        copiaAbandonada();
        const QStringList antes = duplicatasGravadas();
        duplica(roteiro, form, codigo(57), Button::Yes);
        roteiro.expect(Icon::Critical, "ATENÇÃO", CONFIRA, Button::Ok);
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
        QStringList cabecalho;
        for (QLineEdit* e : {form.txtSerie, form.txtNumeroNFe, static_cast<QLineEdit*>(form.mskDtEmissao),
                             form.txtNaturezaOperacao, static_cast<QLineEdit*>(form.mskSaidaEntrada),
                             static_cast<QLineEdit*>(form.MSKHORASAIDAENTRADA), form.txtPedidoNfe, form.txtQtd,
                             form.txtEspecie})
            cabecalho << e->text();
        for (QComboBox* c : {form.cmbFormaPag, form.cmbTipoVenda, form.cmbTipoConsumidor, form.CMBCIDADES})
            cabecalho << c->currentText();
        cabecalho << form.TXTINFOADICIONAL->toPlainText() << form.lblos->text() << form.lblRazaoTransp->text()
                  << form.lblRazaoNome->text();
        EXPECT_EQ(cabecalho, (QStringList {"001", "000000060", "02/03/2026", "VENDA DE PRODUTO(S) NO ESTADO",
                                           "05/03/2026", "14:30:15", "", "3", "CAIXA", "1-À Prazo", "1-Presencial",
                                           "1-É consumidor Final", "CAMPINAS - 3509502", "ENTREGAR PELA MANHA", "",
                                           "RAPIDO SUL", "MERCADO BOM"}));
        EXPECT_EQ(celulasDosItens(form),
                  (QStringList {"1|10,00|5.102|6.102|00 - Tributada integralmente",
                                "2|6,00|5.405|6.404|102 - Tributada sem permissão de crédito", "3|1,00|5.102|6.102|"}));
        EXPECT_EQ(grade(form.GRIDDUPLICATAS), (QStringList {"60/1|10/04/2026|9,00", "60/2|10/05/2026|8,00", "||"}));
        EXPECT_EQ(form.GRIDVEICULOS->Rows(), 2);
        EXPECT_FALSE(form.identidade().gravada);
        for (QWidget* w : std::initializer_list<QWidget*> {form.frameDadosNota, form.frameProdutos,
                                                           form.FrameDuplicatas, form.frmVolumes,
                                                           form.CMDAPLICAATODOS})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // Held on the screen: nothing is stored under the new code yet.
        EXPECT_EQ(duplicatasGravadas(), antes);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM QUEDA_NFE_DUPLICATAS WHERE QNFEDUP_TERMINAL = 'caixa-01'"), "2");

        salva(roteiro, form);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(duplicatasGravadas(), (QStringList {"001000000057|1|57/1|10/04/2026|9", "001000000057|1|57/2|10/05/2026|8",
                                                  "001000000060|1|60/1|10/04/2026|9",
                                                  "001000000060|1|60/2|10/05/2026|8"}));
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_STATUS, NFE_SITUACAO, NFE_RECIBO, NFE_FORMAPAG, "
                    "NFE_CHAVEACESSO = 'NFe35260311222333000181550010000000571000001234') "
                    "FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 60"),
              "N|SALVO||1-À Prazo|0");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_STATUS, NFE_SITUACAO) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 57"),
              "S|AUTORIZADO");
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT_WS(':', ITEMNFE_ITEM, ITEMNFE_CFOP, ITEMNFE_PRODVALTOT) "
                    "ORDER BY ITEMNFE_ITEM) FROM ITEM_NFE WHERE ITEMNFE_COD = '001000000060'"),
              "1:5.102:10,00,2:5.405:6,00,3:5.102:1,00");
}

// A source without installments and with an exit date before today: the
// date box empty, no message, the rows stored under the new code left until
// the save.
TEST_F(DuplicaNotaFisc, SemDuplicatasEDataDeSaidaPassada)
{
    notaGravada(58, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "CANCELADO"}, {"NFE_DTSAIDAENTRADA", "2026-03-01"}});
    itemGravado(58, "1", "P1", {{"ITEMNFE_CFOP", "5.102"}, {"ITEMNFE_CFOPFORA", "6.102"}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        copiaAbandonada();
        duplica(roteiro, form, codigo(58), Button::Yes);
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        EXPECT_EQ(numeracao(), "001/000000060");
        EXPECT_EQ(form.mskSaidaEntrada->text(), "__/__/____");
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows(), 2);
        EXPECT_EQ(itens(form), "1:P1");
    }));
    roteiro.verifyDone();
    EXPECT_EQ(duplicatasGravadas().filter("001000000060"), QStringList {"001000000060|1|60/9|01/01/2026|1"});
}

// Marks that copy nothing: a lone denied note (the button is enabled for it),
// two marks (the message), No, and a source deleted meanwhile (the form
// cleared, no message).
TEST_F(DuplicaNotaFisc, MarcasQueNaoCopiam)
{
    notaGravada(55, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "AUTORIZADO"}});
    notaGravada(56, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "DENEGADO"}});
    const QStringList antes = tudoGravado();
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        const QString proposta = numeracao();
        marca(form, codigo(56));
        ASSERT_TRUE(form.CMDDUPLICARNFE->isEnabled());
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        EXPECT_EQ(numeracao(), proposta);
        EXPECT_EQ(form.SSTab2->currentIndex(), 2);
        duploClique(form.gridtransmitidas, linhaDoCodigo(form.gridtransmitidas, codigo(56)), 2);

        marca(form, codigo(55));
        marca(form, codigo(57));
        roteiro.expect(Icon::Critical, "ATENÇÃO", UMA_DE_CADA_VEZ, Button::Ok);
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        EXPECT_EQ(form.griditens->Rows(), 2);

        duploClique(form.gridtransmitidas, linhaDoCodigo(form.gridtransmitidas, codigo(55)), 2);
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::No, Button::No);
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        EXPECT_EQ(numeracao(), proposta);
        EXPECT_EQ(form.griditens->Rows(), 2);

        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 57");
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::Yes, Button::No);
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        EXPECT_EQ(numeracao(), "/");
        EXPECT_EQ(form.griditens->Rows(), 2);
    }));
    roteiro.verifyDone();
    QStringList depois = antes;
    depois.removeIf([](const QString& l) { return l.startsWith("NOTA_FISCAL_ELETRONICA:1|57|"); });
    EXPECT_EQ(tudoGravado(), depois);
}

// Another workstation saves the proposed number first: the copy's save is
// refused with the next number proposed, the other note's installments stay.
TEST_F(DuplicaNotaFisc, OutraEstacaoGravaONumeroAntes)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        duplica(roteiro, form, codigo(57), Button::Yes);
        roteiro.expect(Icon::Critical, "ATENÇÃO", CONFIRA, Button::Ok);
        clica(form.CMDDUPLICARNFE);
        roteiro.verifyDone();
        ASSERT_EQ(numeracao(), "001/000000060");
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outra) {
                outra.executa("DELETE FROM DUPLICATA_NFE WHERE DUP_NFE = '001000000060'");
                outra.executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                              "NFE_NATUOPER, NFE_DTEMISS) VALUES ('1', 1, 60, 'N', 'DA OUTRA', '2026-03-02 09:00:00')");
                outra.executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) "
                              "VALUES ('001000000060', '1', '60/1', '20/04/2026', 123)");
            },
            [&] {
                roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
                roteiro.expect(Icon::Warning, "Atenção",
                               "A nota de série 001 e número 000000060 já foi gravada por outra estação. O próximo "
                               "número livre, 000000061, foi posto na nota: confira e salve novamente.",
                               Button::Ok);
                clica(form.cmdConfirmar);
                roteiro.verifyDone();
            });
        EXPECT_EQ(numeracao(), "001/000000061");
    }));
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 60"), "DA OUTRA");
    EXPECT_EQ(duplicatasGravadas(), (QStringList {"001000000057|1|57/1|10/04/2026|9", "001000000057|1|57/2|10/05/2026|8",
                                                  "001000000060|1|60/1|20/04/2026|123"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE WHERE ITEMNFE_COD = '001000000060'"), "0");
}

} // namespace
