// The referenced coupons of the older NF-e window: Adicionar with its checks
// and question, the double click back into the boxes, Excluir with the items'
// CFOPs and the nature put back after the last one; a note in edit writes at
// once and keeps its rows once transmitted elsewhere.
#include "cenarioitensnotafisc.h"

using namespace cenarionotafisc;

namespace {

struct CuponsNotaFisc : ItensNotaFisc {
    CuponsNotaFisc()
    {
        cx().executa("DELETE FROM CUPOM_NFE");
        cx().executa("DELETE FROM ITEM_NFE");
        cx().executa("UPDATE PRODUTOS SET PROD_CFOP = '5.102', PROD_CFOPFORA = '6.102'");
    }
    static QString grade(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.gridcupom->Rows() - 1; ++i)
            l << form.gridcupom->TextMatrix(i, 0);
        return l.join(' ');
    }
    static QString gravados()
    {
        return valor("SELECT COALESCE(GROUP_CONCAT(CONCAT(NFE_CODIGO, ':', NFE_EMI, ':', CUP_MODELO, ':', CUP_NUMECF, "
                     "':', CUP_CODIGO) ORDER BY NFE_EMI, CUP_NUMECF, CUP_CODIGO SEPARATOR ' '), '') FROM CUPOM_NFE");
    }
    QString cfops(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            l << celula(form, i, "CFOP DENTRO") + "/" + celula(form, i, "CFOP FORA");
        return l.join(' ');
    }
    QString valores(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            l << celula(form, i, "VAL.TOTAL");
        return l.join(' ');
    }
    void poeCupom(FrmNotaFisc& form, const QString& modelo, const QString& ecf, const QString& cupom)
    {
        form.cmbmodelocupom->setEditText(modelo);
        form.txtnumeroecf->setText(ecf);
        form.txtnumerocupom->setText(cupom);
    }
    // Adicionar answered Yes at its question and No at "another".
    void adicionaCupom(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& pergunta)
    {
        roteiro.expect(Icon::Question, "Atenção", pergunta, Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Deseja adicionar outro cupom?", Button::No, Button::No);
        clica(form.cmdAddCupom);
        roteiro.verifyDone();
    }
    void duploClique(FrmNotaFisc& form, int linha)
    {
        const QModelIndex i = form.gridcupom->model()->index(linha - 1, 0);
        const QPoint p = form.gridcupom->visualRect(i).center();
        QTest::mouseDClick(form.gridcupom->viewport(), Qt::LeftButton, {}, p);
    }
    void itens(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        destinatario(roteiro, form);
        adiciona(roteiro, form, "P1");
        adiciona(roteiro, form, "P2");
        ASSERT_EQ(cfops(form), "5.102/6.102 5.102/6.102");
    }
};

TEST_F(CuponsNotaFisc, NovaNotaGuardaSeusCupons)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        itens(roteiro, form);
        const QString valoresAntes = valores(form);
        // The checks in order, each with its message; nothing held.
        struct Caso {
            QString modelo, ecf, cupom, mensagem;
        };
        for (const Caso& c : {Caso {"", "x", "x", "O MODELO do cupom não foi selecionado, verifique"},
                              Caso {"2b", "x", "x", "O MODELO do cupom não é valido, verifique"},
                              Caso {"2D", "12a", "x", "O número do ECF não é numérico, verifique"},
                              Caso {"2D", "7", "4'5", "O número do CUPOM não é numérico, verifique"}}) {
            poeCupom(form, c.modelo, c.ecf, c.cupom);
            roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
            clica(form.cmdAddCupom);
            roteiro.verifyDone();
            EXPECT_EQ(grade(form), "") << c.mensagem.toStdString();
        }
        EXPECT_EQ(form.txtnumeroecf->text(), "007") << "a numeric ECF is padded even when the coupon fails";
        EXPECT_EQ(cfops(form), "5.102/6.102 5.102/6.102");

        // No at the question keeps the boxes and holds nothing.
        poeCupom(form, "2D", "7", "45");
        roteiro.expect(Icon::Question, "Atenção", "Deseja incluir esse cupom ?", Button::No, Button::No);
        clica(form.cmdAddCupom);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "");
        EXPECT_EQ(form.txtnumerocupom->text(), "000045");

        // ECF 7, coupon 45: 007 and 000045, nine digits in the grid; the items
        // take the coupon CFOPs, the nature the complement's; amounts untouched.
        adicionaCupom(roteiro, form, "Deseja incluir esse cupom ?");
        EXPECT_EQ(grade(form), "007000045");
        EXPECT_EQ(form.txtnumeroecf->text() + form.txtnumerocupom->text() + form.cmbmodelocupom->currentText(), "");
        EXPECT_EQ(cfops(form), "5929/6929 5929/6929");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "Lançamento efetuado em complemento ao ECF");
        EXPECT_EQ(QApplication::focusWidget(), form.cmdConfirmar);
        EXPECT_EQ(gravados(), "") << "a new note's coupons wait for its save";

        // Two more: ECF descending, coupon ascending within one ECF.
        poeCupom(form, "2B", "8", "3");
        adicionaCupom(roteiro, form, "Deseja incluir esse cupom ?");
        poeCupom(form, "2C", "7", "12");
        roteiro.expect(Icon::Question, "Atenção", "Deseja incluir esse cupom ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Deseja adicionar outro cupom?", Button::Yes, Button::No);
        clica(form.cmdAddCupom);
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), form.cmbmodelocupom);
        EXPECT_EQ(grade(form), "008000003 007000012 007000045");

        // The same coupon again: the change question, only the model changes.
        poeCupom(form, "2B", "007", "000045");
        adicionaCupom(roteiro, form, "Deseja alterar esse cupom ?");
        EXPECT_EQ(grade(form), "008000003 007000012 007000045");

        // The double click: nothing while both boxes hold text; else the coupon
        // and its model into the boxes, out of the grid.
        poeCupom(form, "", "1", "2");
        duploClique(form, 3);
        EXPECT_EQ(grade(form), "008000003 007000012 007000045");
        poeCupom(form, "", "", "");
        duploClique(form, 4);
        EXPECT_EQ(grade(form), "008000003 007000012 007000045") << "the empty row";
        duploClique(form, 3);
        EXPECT_EQ(form.cmbmodelocupom->currentText() + "|" + form.txtnumeroecf->text() + "|"
                      + form.txtnumerocupom->text(),
                  "2B|007|000045");
        EXPECT_EQ(grade(form), "008000003 007000012");

        // Excluir: No keeps it; Yes deletes; the others keep the coupon CFOPs.
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse cupom ?", Button::No, Button::No);
        clica(form.cmdExcluirCupom);
        EXPECT_EQ(form.txtnumerocupom->text(), "000045");
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse cupom ?", Button::Yes, Button::No);
        clica(form.cmdExcluirCupom);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "008000003 007000012");
        EXPECT_EQ(cfops(form), "5929/6929 5929/6929");
        for (const char* celulaCupom : {"008000003", "007000012"}) {
            const int linha = grade(form).split(' ').indexOf(QString(celulaCupom)) + 1;
            duploClique(form, linha);
            roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse cupom ?", Button::Yes, Button::No);
            clica(form.cmdExcluirCupom);
            roteiro.verifyDone();
        }
        // The last one gone: the products' CFOPs and the nature by the states.
        EXPECT_EQ(grade(form), "");
        EXPECT_EQ(cfops(form), "5.102/6.102 5.102/6.102");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "VENDA DE PRODUTO(S) NO ESTADO");
        EXPECT_EQ(valores(form), valoresAntes);
        EXPECT_EQ(gravados(), "");
    }));
    roteiro.verifyDone();
}

// The model combo offers the three models and takes "2D" on focus when empty;
// Enter moves on through the three boxes.
TEST_F(CuponsNotaFisc, CaixasDoCupom)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        QStringList modelos;
        for (int i = 0; i < form.cmbmodelocupom->count(); ++i)
            modelos << form.cmbmodelocupom->itemText(i);
        EXPECT_EQ(modelos, QStringList({"2B", "2C", "2D"}));
        form.cmbmodelocupom->setFocus();
        EXPECT_EQ(form.cmbmodelocupom->currentText(), "2D");
        QTest::keyClick(form.cmbmodelocupom, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), form.txtnumeroecf);
        QTest::keyClicks(form.txtnumeroecf, "12345");
        EXPECT_EQ(form.txtnumeroecf->text(), "123");
        QTest::keyClick(form.txtnumeroecf, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), form.txtnumerocupom);
        QTest::keyClicks(form.txtnumerocupom, "123456789");
        EXPECT_EQ(form.txtnumerocupom->text(), "123456");
    }));
    roteiro.verifyDone();
}

TEST_F(CuponsNotaFisc, NotaEmEdicaoGravaNaHora)
{
    nota(1, 1, 42);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        itens(roteiro, form);
        form.txtSerie->setText("001");
        form.txtNumeroNFe->setText("000000042");
        form.setIdentidade({true, 1, 42, "1", "2026-03-01 10:00:00"});
        cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) "
                     "VALUES ('001000000042', '000045', '2D', '2', '007', '')");
        poeCupom(form, "2D", "7", "45");
        adicionaCupom(roteiro, form, "Deseja incluir esse cupom ?");
        EXPECT_EQ(gravados(), "001000000042:1:2D:007:000045 001000000042:2:2D:007:000045");
        EXPECT_EQ(grade(form), "007000045");
        EXPECT_EQ(cfops(form), "5929/6929 5929/6929");
        poeCupom(form, "2C", "7", "45");
        adicionaCupom(roteiro, form, "Deseja alterar esse cupom ?");
        EXPECT_EQ(gravados(), "001000000042:1:2C:007:000045 001000000042:2:2D:007:000045");
        // The double click takes the stored model; the row stays stored.
        poeCupom(form, "", "", "");
        duploClique(form, 1);
        EXPECT_EQ(form.cmbmodelocupom->currentText(), "2C");
        EXPECT_EQ(gravados(), "001000000042:1:2C:007:000045 001000000042:2:2D:007:000045");

        // Transmitted elsewhere: Adicionar and Excluir write nothing.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S'");
        const QString transmitida = "Essa nota já foi transmitida, impossivel editar.";
        poeCupom(form, "2B", "7", "45");
        roteiro.expect(Icon::Question, "Atenção", "Deseja alterar esse cupom ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica(form.cmdAddCupom);
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse cupom ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica(form.cmdExcluirCupom);
        roteiro.verifyDone();
        EXPECT_EQ(gravados(), "001000000042:1:2C:007:000045 001000000042:2:2D:007:000045");

        // Back to untransmitted: Excluir deletes this issuer's row only.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'N'");
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse cupom ?", Button::Yes, Button::No);
        clica(form.cmdExcluirCupom);
        roteiro.verifyDone();
        EXPECT_EQ(gravados(), "001000000042:2:2D:007:000045");
        EXPECT_EQ(grade(form), "");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "VENDA DE PRODUTO(S) NO ESTADO");
    }));
    roteiro.verifyDone();
}

} // namespace
