// The transport of the older NF-e window: the freight modality, F4's carrier
// and its vehicles, the vehicle mark and the volume boxes.
#include "cenarioitensnotafisc.h"

using namespace cenarionotafisc;

namespace {

struct TransporteNotaFisc : ItensNotaFisc {
    TransporteNotaFisc()
    {
        cx().executa("DELETE FROM TRANSPORTADORA");
        cx().executa("DELETE FROM TRANSPORTADORA_VEICULOS");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO SUL'), "
                     "('6', 'PARADO LTDA')");
        cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_status, veic_placa, veic_uf) VALUES "
                     "('5', 'A', 'ABC1234', 'SP'), ('5', 'A', 'XYZ9876', 'RJ'), ('5', 'I', 'OLD0001', 'SP'), "
                     "('6', 'I', 'DEF5555', 'MG')");
    }
    void f4(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& codigo)
    {
        roteiro.expectModal("FrmPesquisaAvancada", escolhe(codigo));
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F4);
    }
    QString veiculos(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.GRIDVEICULOS->Rows() - 1; ++i)
            l << form.GRIDVEICULOS->TextMatrix(i, 0) + ":" + form.GRIDVEICULOS->TextMatrix(i, 1);
        return l.join(' ');
    }
    void duploClique(FrmNotaFisc& form, int linha)
    {
        const QModelIndex i = form.GRIDVEICULOS->model()->index(linha - 1, 1);
        QTest::mouseDClick(form.GRIDVEICULOS->viewport(), Qt::LeftButton, {}, form.GRIDVEICULOS->visualRect(i).center());
    }
};

TEST_F(TransporteNotaFisc, ModalidadeTransportadoraEVeiculos)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // Without freight: F4 empties the label and opens nothing.
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
        EXPECT_FALSE(form.frmVolumes->isEnabled());
        form.lblRazaoTransp->setText("VELHA");
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F4);
        EXPECT_EQ(form.lblRazaoTransp->text(), "");
        escolhe(form.CMBMODALIDADEFRETE, "0 - Por conta do Emitente");
        ASSERT_TRUE(form.frmVolumes->isEnabled());
        // Only an inactive vehicle: refused, the label empty.
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("6"));
        roteiro.expect(Icon::Critical, "Atenção", "Essa transportadora não tem nenhum veiculo cadastrado, verifique",
                       Button::Ok);
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F4);
        roteiro.verifyDone();
        EXPECT_EQ(form.lblRazaoTransp->text(), "");
        EXPECT_EQ(veiculos(form), "");
        // The active vehicles; the focus on the grid, row 1.
        f4(roteiro, form, "5");
        EXPECT_EQ(form.lblRazaoTransp->text(), "RAPIDO SUL");
        EXPECT_EQ(veiculos(form), ":ABC1234-SP :XYZ9876-RJ");
        EXPECT_EQ(QApplication::focusWidget(), form.GRIDVEICULOS);
        EXPECT_EQ(form.GRIDVEICULOS->Row(), 1);
        // One mark: a second double click clears it, another row moves it; the empty row does nothing.
        duploClique(form, 1);
        EXPECT_EQ(veiculos(form), "X:ABC1234-SP :XYZ9876-RJ");
        duploClique(form, 1);
        EXPECT_EQ(veiculos(form), ":ABC1234-SP :XYZ9876-RJ");
        duploClique(form, 1);
        duploClique(form, 2);
        EXPECT_EQ(veiculos(form), ":ABC1234-SP X:XYZ9876-RJ");
        duploClique(form, 3);
        EXPECT_EQ(veiculos(form), ":ABC1234-SP X:XYZ9876-RJ");
        // Enter on a vehicle row marks it and moves to the quantity; another key only moves.
        form.GRIDVEICULOS->setFocus();
        form.GRIDVEICULOS->setRow(1);
        QTest::keyClick(form.GRIDVEICULOS, Qt::Key_Return);
        EXPECT_EQ(veiculos(form), "X:ABC1234-SP :XYZ9876-RJ");
        EXPECT_EQ(QApplication::focusWidget(), form.txtQtd);
        form.GRIDVEICULOS->setFocus();
        QTest::keyClick(form.GRIDVEICULOS, Qt::Key_A);
        EXPECT_EQ(veiculos(form), "X:ABC1234-SP :XYZ9876-RJ");
        EXPECT_EQ(QApplication::focusWidget(), form.txtQtd);

        // Back to no freight: the freight zeroed and the totals follow.
        poeItem(form, {{"VAL.TOTAL", "100,00"}});
        digita(form.TXTVALORFRETE, "10");
        EXPECT_EQ(form.TXTTOTALNOTA->text(), "110,00");
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
        EXPECT_FALSE(form.frmVolumes->isEnabled());
        EXPECT_EQ(form.TXTVALORFRETE->text(), "0,00");
        EXPECT_EQ(form.TXTTOTALNOTA->text(), "100,00");
        // The item's share of the freight went too (a plain zero, the last line's remainder).
        EXPECT_EQ(celula(form, 1, "FRETE"), "0");
    }));
    roteiro.verifyDone();
}

TEST_F(TransporteNotaFisc, CaixasDeVolumes)
{
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        escolhe(form.CMBMODALIDADEFRETE, "1 - Por conta do Dest.");
        struct Caso {
            QString digitado;
            QString mostrado;
        };
        for (const Caso& c : {Caso {"12,5", "12,500"}, Caso {"abc", "0,000"}, Caso {"", ""}}) {
            form.txtPesoBruto->clear();
            digita(form.txtPesoBruto, c.digitado);
            EXPECT_EQ(form.txtPesoBruto->text(), c.mostrado) << c.digitado.toStdString();
        }
        digita(form.txtPesoLiquido, "1");
        EXPECT_EQ(form.txtPesoLiquido->text(), "1,000");
        // The quantity: not numeric → the message, emptied, the focus back.
        form.txtQtd->setFocus();
        form.txtQtd->setText("'; 2x");
        roteiro.expect(Icon::Critical, "Atenção", "O Valor Digitado Não é Numerico,Verifique", Button::Ok);
        QTest::keyClick(form.txtQtd, Qt::Key_Tab);
        roteiro.verifyDone();
        EXPECT_EQ(form.txtQtd->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), form.txtQtd);
        // Quotes stay as typed; 50 characters at most.
        form.txtEspecie->setText(QString("CAIXA D'AGUA \"G\"") + QString(60, 'x'));
        EXPECT_EQ(form.txtEspecie->text().size(), 50);
        // Enter moves on; in the net weight it asks for a coupon.
        form.txtMarca->setFocus();
        QTest::keyClick(form.txtMarca, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), form.txtMarca);
        form.txtPesoLiquido->setFocus();
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::No, Button::No);
        QTest::keyClick(form.txtPesoLiquido, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdConfirmar);
        form.txtPesoLiquido->setFocus();
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::Yes, Button::No);
        QTest::keyClick(form.txtPesoLiquido, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form.cmbmodelocupom);
    }));
    roteiro.verifyDone();
}

} // namespace
