// The import grid filled from the supplier's earlier notes and the EAN, the
// item link frame (own code, Confirmar, Cancelar, the comparison frame) and
// the unit or package of an item with the supplier's packages in PACOTE.
#include "cenarioxml.h"

#include <QRadioButton>

using namespace cenarioxml;

namespace {

// Three items: a package link of the supplier's latest earlier note (green,
// "V", sized from PACOTE), an earlier link without package (the latest note's
// product), an EAN that is an own product code (red, "X"); the last item at
// the top; 10.0000 shown as 10, 10.5000 kept.
TEST_F(Itens, GradeComVinculosAnterioresEEan)
{
    vinculo(NOTA_ANTERIOR, "11001", "P1", "1", "NOME ANTIGO 1");
    pacoteDaNota(NOTA_ANTERIOR, "11001", "P1", "CX", "1");
    pacote("P1", "CX", "15", "12");
    vinculo(NOTA_ANTIGA, "11002", "P9", "4", "BEM ANTIGO 2");
    vinculo(NOTA_ANTERIOR, "11002", "P2", "2", "NOME ANTIGO 2");
    // Another supplier's link of the same code is not this one's.
    banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, "
                    "INFPROD_FORCNPJ, INFPROD_ATUAL, INFPROD_ITEM) VALUES ('P9', 'NFe43999999999999999999999999999999999999999999', "
                    "'11003', '11222333000181', '2026-12-01 10:00:00', '1')");
    const QString nota = notaItens({{3, "<cEAN>SEM GTIN</cEAN>", "<cEAN>7891234567895</cEAN>"},
                                    {3, "<qCom>10.0000</qCom>", "<qCom>10.5000</qCom>"}});
    naTela([&] {
        abaImportacao();
        importaBem(nota);
        ASSERT_EQ(g()->Rows(), 4);
        EXPECT_EQ(linha(1), "X|7891234567895|7891234567895|7891234567895|11003|PRODUTO DO EAN|"
                            "UM PRODUTO TESTE QUALQUER|10.5000|||||3");
        EXPECT_EQ(linha(2), "V|P2|SEM GTIN|P2|11002|PRODUTO DOIS|NOME ANTIGO 2|10|||||2");
        EXPECT_EQ(linha(3), "V|P1|SEM GTIN|P1|11001|PRODUTO UM|NOME ANTIGO 1|10|Pacote|120|CX|12|1");
        EXPECT_EQ(corDaLinha(1), VERMELHO);
        EXPECT_EQ(corDaLinha(2), VERDE);
        EXPECT_EQ(corDaLinha(3), VERDE);
        EXPECT_EQ(cor(3, 12), -1);   // "Nº ITEM" is not painted
        EXPECT_FALSE(quadroAberto());
    });
}

// A package line of a product sold in KG: packages = the note's quantity over
// the package size, total = the note's quantity; a package with no size
// registered counts 1.
TEST_F(Itens, PacoteEmKgEPacoteSemTamanho)
{
    vinculo(NOTA_ANTERIOR, "11001", "P3", "1", "KG ANTIGO");
    pacoteDaNota(NOTA_ANTERIOR, "11001", "P3", "CX3", "1");
    pacote("P3", "CX3", "15", "4");
    vinculo(NOTA_ANTERIOR, "11002", "P1", "2", "SEM TAMANHO");
    pacoteDaNota(NOTA_ANTERIOR, "11002", "P1", "CXN", "2");
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        ASSERT_EQ(g()->Rows(), 4);
        EXPECT_EQ(linha(3), "V|P3|SEM GTIN|P3|11001|PRODUTO KG|KG ANTIGO|2,5|Pacote|10|CX3|4|1");
        EXPECT_EQ(linha(2), "V|P1|SEM GTIN|P1|11002|PRODUTO UM|SEM TAMANHO|10|Pacote|10|CXN|1|2");
        EXPECT_EQ(linha(1), "||SEM GTIN||11003||UM PRODUTO TESTE QUALQUER|10|||||3");
        EXPECT_EQ(corDaLinha(1), PRETO);
    });
}

// The link frame over three unlinked lines: the code checked by the register
// (letters kept as typed, "Processo invalido" when the register spells it
// otherwise), Confirmar writing the line and moving to the next one without
// a product, or to the first unmarked from the top; Cancelar; double links;
// the comparison frame.
TEST_F(Itens, QuadroDeVinculoConfirmaCancelaESegue)
{
    vinculo(NOTA_ANTERIOR, "99999", "P2", "1", "OUTRO CODIGO");   // P2 is linked to another code of the supplier
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        ASSERT_EQ(g()->Rows(), 4);
        abreVinculo(3);
        EXPECT_TRUE(quadroAberto());
        EXPECT_EQ(focado(), w("TXTnfeCodTovin"));
        EXPECT_EQ(rotulo("lblX"), "X");
        EXPECT_EQ(g()->TextMatrix(3, 0), "X");
        EXPECT_EQ(corDaLinha(3), VERMELHO);
        EXPECT_EQ(rotulo("LBLnfeCodProdFor"), "11001");
        EXPECT_EQ(rotulo("LblNfeCodEanFor"), "SEM GTIN");
        EXPECT_EQ(rotulo("LBLnfeDescFor"), "UM PRODUTO TESTE QUALQUER");
        EXPECT_EQ(texto("TxtNfeQtd"), "10");
        EXPECT_TRUE(w<QRadioButton>("OptUnidade")->isChecked());
        EXPECT_TRUE(w<QGroupBox>("FraEmbalagem")->isHidden());

        // Quotes and blanks are dropped; a code the register lacks.
        codigo("'Z\" Z", [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Critical, "Atenção", "Código de produto inválido", Button::Ok);
        });
        EXPECT_EQ(texto("TXTnfeCodTovin"), "");
        // Lower case: the register's spelling differs.
        codigo("abc");
        EXPECT_EQ(texto("TXTnfeCodTovin"), "abc");
        EXPECT_EQ(rotulo("LBLnfeCodEAN"), "ABC");
        EXPECT_EQ(rotulo("LBLnfeDescTovin"), "PRODUTO LETRAS");
        EXPECT_EQ(focado(), w("TxtNfeQtd"));
        confirma([](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Critical, "Atenção", "Processo invalido", Button::Ok);
        });
        EXPECT_EQ(focado(), w("TXTnfeCodTovin"));
        EXPECT_EQ(linha(3), "X||SEM GTIN||11001||UM PRODUTO TESTE QUALQUER|10|||||1");

        codigo("P1");
        confirma();
        EXPECT_EQ(linha(3), "X|P1|SEM GTIN|P1|11001|PRODUTO UM|UM PRODUTO TESTE QUALQUER|10|Unidade|10|||1");
        EXPECT_EQ(corDaLinha(3), AZUL);
        // None below: the first unmarked line from the top.
        EXPECT_TRUE(quadroAberto());
        EXPECT_EQ(rotulo("LBLnfeCodProdFor"), "11003");
        EXPECT_EQ(g()->TextMatrix(1, 0), "X");

        // Cancelar on a line without a product: unmarked, black.
        clica("BtnCancelar");
        EXPECT_FALSE(quadroAberto());
        EXPECT_EQ(g()->TextMatrix(1, 0), "");
        EXPECT_EQ(corDaLinha(1), PRETO);
        EXPECT_EQ(texto("TXTnfeCodTovin"), "");
        EXPECT_EQ(rotulo("LBLnfeCodProdFor"), "");

        // A product another line has: asked; No keeps the box, Yes goes on.
        abreVinculo(2);
        codigo("P1", [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", VINCULADO, Button::No, Button::No);
        });
        EXPECT_EQ(focado(), w("TXTnfeCodTovin"));
        EXPECT_EQ(w<QLineEdit>("TXTnfeCodTovin")->selectedText(), "P1");
        EXPECT_EQ(rotulo("LBLnfeDescTovin"), "");
        // A product linked to another code of this supplier in an earlier note.
        codigo("P2", [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", VINCULADO, Button::Yes, Button::No);
        });
        EXPECT_EQ(rotulo("LBLnfeDescTovin"), "PRODUTO DOIS");
        confirma();
        EXPECT_EQ(linha(2), "X|P2|SEM GTIN|P2|11002|PRODUTO DOIS|CAIXA D´AGUA 500L AB|10|Unidade|10|||2");
        // Line 3 below has a product: the first unmarked from the top.
        EXPECT_EQ(rotulo("LBLnfeCodProdFor"), "11003");
        // Confirmar without a code cancels.
        confirma();
        EXPECT_FALSE(quadroAberto());
        EXPECT_EQ(g()->TextMatrix(1, 0), "");

        // The comparison frame of a line; Esc's frame hiding is the click on it.
        testsupport::duploClique(*g(), 3, 5);
        EXPECT_FALSE(w<QGroupBox>("FraProduto")->isHidden());
        auto* a = stock::xml_import::AbaImportacao::de(*frm);
        EXPECT_EQ(a->quadroProduto("LblMCodS")->text(), "P1");
        EXPECT_EQ(a->quadroProduto("LblMCodF")->text(), "11001");
        EXPECT_EQ(a->quadroProduto("LblMEmbalagem")->text(), "Unidade");
        EXPECT_EQ(a->quadroProduto("LblMQtd")->text(), "10");
        EXPECT_EQ(a->quadroProduto("LblMPacotes")->text(), "");
        QTest::mouseClick(w<QGroupBox>("FraProduto"), Qt::LeftButton);
        EXPECT_TRUE(w<QGroupBox>("FraProduto")->isHidden());
        EXPECT_EQ(a->quadroProduto("LblMCodS")->text(), "");
    });
}

// A "V" line confirmed unchanged is black and keeps its mark; a double click
// while the frame is open cancels it (a line with a product turns blue).
TEST_F(Itens, LinhaVConfirmadaSemMudancaFicaPreta)
{
    vinculo(NOTA_ANTERIOR, "11001", "P1", "1", "NOME ANTIGO 1");
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        abreVinculo(3);
        EXPECT_EQ(rotulo("lblX"), "V");
        EXPECT_EQ(texto("TXTnfeCodTovin"), "P1");
        confirma();
        EXPECT_EQ(g()->TextMatrix(3, 0), "V");
        EXPECT_EQ(corDaLinha(3), PRETO);
        EXPECT_EQ(linha(3), "V|P1|SEM GTIN|P1|11001|PRODUTO UM|NOME ANTIGO 1|10|||||1");
        // The frame moved to the top line; a double click on line 3 cancels it there.
        EXPECT_EQ(rotulo("LBLnfeCodProdFor"), "11003");
        testsupport::duploClique(*g(), 3, 5);
        EXPECT_FALSE(quadroAberto());
        EXPECT_EQ(corDaLinha(3), AZUL);
        EXPECT_EQ(g()->TextMatrix(1, 0), "X");
    });
}

struct Pacotes : Itens {
    // The link frame open on the bottom line (item 11001) with product P1.
    void abreComProduto()
    {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        abreVinculo(3);
        codigo("P1");
    }
    void opcao(const char* nome, const std::function<void(testsupport::ScriptedInteraction&)>& roteiro = {})
    {
        testsupport::ScriptedInteraction r;
        if (roteiro)
            roteiro(r);
        marca(nome);
        r.verifyDone();
    }
    struct Numeros {
        QString pacotes, porPacote, total;
        bool operator==(const Numeros&) const = default;
    };
    Numeros numeros() const { return {texto("TxtImpPct"), texto("TxtImpQtdPct"), texto("TxtNfeQtd")}; }
    // Leaves a box: its focus goes to the own code box.
    void deixa(const char* campo)
    {
        foca(campo);
        foca("TXTnfeCodTovin");
    }
};

std::ostream& operator<<(std::ostream& o, const Pacotes::Numeros& n)
{
    return o << '{' << n.pacotes.toStdString() << ", " << n.porPacote.toStdString() << ", " << n.total.toStdString()
             << '}';
}

// Unit to package with no package registered: the registration question
// before any balance; No turns it back into units, Yes registers size 1.
TEST_F(Pacotes, CadastroDoPacoteNaoEVolta)
{
    naTela([&] {
        abreComProduto();
        opcao("OptEmbalgem", [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", CADASTRA_PACOTE, Button::No, Button::No);
        });
        EXPECT_TRUE(w<QRadioButton>("OptUnidade")->isChecked());
        EXPECT_TRUE(w<QGroupBox>("FraEmbalagem")->isHidden());
        EXPECT_EQ(numeros(), (Numeros {"", "", "10"}));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM PACOTE"), 0);

        opcao("OptEmbalgem", [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", CADASTRA_PACOTE, Button::Yes, Button::No);
        });
        EXPECT_FALSE(w<QGroupBox>("FraEmbalagem")->isHidden());
        EXPECT_EQ(texto("TxtImpCodPct"), "11001");
        EXPECT_EQ(numeros(), (Numeros {"10", "1", "10"}));
        EXPECT_EQ(focado(), w("TxtNfeQtd"));
        // Confirmar writes the package into the line.
        confirma();
        EXPECT_EQ(linha(3), "X|P1|SEM GTIN|P1|11001|PRODUTO UM|UM PRODUTO TESTE QUALQUER|10|Pacote|10|11001|1|1");
    });
    EXPECT_EQ(tamanho("P1", "11001", CODIGO_FORNECEDOR), "1");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PACOTE"), 1);
}

// The size question: Yes stores the new size in this supplier's row only; No
// puts the stored size back and balances on it.
TEST_F(Pacotes, PerguntaDoTamanhoSoDesteFornecedor)
{
    pacote("P1", "11001", CODIGO_FORNECEDOR, "10");
    pacote("P1", "11001", "16", "10");
    naTela([&] {
        abreComProduto();
        opcao("OptEmbalgem");
        EXPECT_EQ(numeros(), (Numeros {"10", "10", "100"}));
        digita("TxtImpQtdPct", "12");
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção", ALTERA_PACOTE, Button::Yes, Button::No);
        foca("TXTnfeCodTovin");
        r.verifyDone();
        EXPECT_EQ(numeros(), (Numeros {"10", "12", "120"}));
        EXPECT_EQ(tamanho("P1", "11001", CODIGO_FORNECEDOR), "12");
        EXPECT_EQ(tamanho("P1", "11001", "16"), "10");

        digita("TxtImpQtdPct", "3");
        r.expect(Icon::Question, "Atenção", ALTERA_PACOTE, Button::No, Button::No);
        foca("TXTnfeCodTovin");
        r.verifyDone();
        EXPECT_EQ(numeros(), (Numeros {"10", "12", "120"}));
        EXPECT_EQ(tamanho("P1", "11001", CODIGO_FORNECEDOR), "12");
        // Back to units: the packages become the quantity.
        opcao("OptUnidade");
        EXPECT_EQ(numeros(), (Numeros {"", "", "10"}));
        EXPECT_TRUE(w<QGroupBox>("FraEmbalagem")->isHidden());
    });
}

// Every row of the balance: the box left, P, Q and T before, the stored size
// L, and the three after. A zero packages or size divides nothing (no
// number); letters are no number. When the size ends different from the
// stored one the size question comes (answered Yes here, except where said).
TEST_F(Pacotes, BalancoDosTresNumeros)
{
    struct Caso {
        const char* campo;
        const char *p, *q, *t, *l;
        Numeros depois;
        // The size question's answer when it is asked; None: asked when the
        // size ends other than the stored one, answered Yes.
        Button resposta = Button::None;
    };
    const char* T = "TxtNfeQtd";
    const char* P = "TxtImpPct";
    const char* Q = "TxtImpQtdPct";
    const Caso casos[] = {
        // "TOTAL"
        {T, "3", "", "36", "12", {"3", "12", "36"}},
        {T, "", "12", "36", "12", {"3", "12", "36"}},
        {T, "", "", "36", "12", {"3", "12", "36"}},
        {T, "", "", "36", "", {"1", "1", "1"}},
        {T, "3", "12", "", "12", {"3", "12", "36"}},
        {T, "3", "", "", "12", {"3", "12", "36"}},
        {T, "3", "", "", "", {"1", "1", "1"}},
        {T, "", "12", "", "12", {"1", "12", "12"}},
        {T, "", "", "", "12", {"1", "12", "12"}},
        {T, "", "", "", "", {"1", "1", "1"}},
        {T, "0", "12", "36", "12", {"3", "12", "36"}},
        // "QTDNOTA"
        {P, "3", "12", "", "12", {"3", "12", "36"}},
        {P, "3", "", "36", "12", {"3", "12", "36"}},
        {P, "3", "", "", "12", {"3", "12", "36"}},
        {P, "3", "", "", "", {"1", "1", "1"}, Button::No},
        {P, "", "12", "36", "12", {"3", "12", "36"}},
        {P, "", "12", "", "12", {"1", "12", "12"}},
        {P, "", "", "36", "12", {"3", "12", "36"}},
        {P, "", "", "", "", {"1", "1", "1"}},
        {P, "2.5", "4", "", "4", {"2.5", "4", "10"}},
        {P, "2,5", "4", "", "4", {"2,5", "4", "10"}},
        {P, "abc", "x", "", "", {"1", "1", "1"}},
        // "QTDPACOTE"
        {Q, "3", "12", "", "12", {"3", "12", "36"}},
        {Q, "", "12", "36", "12", {"3", "12", "36"}},
        {Q, "", "12", "", "12", {"1", "12", "12"}},
        {Q, "3", "", "36", "12", {"3", "12", "36"}},
        {Q, "3", "", "", "", {"3", "1", "3"}},
        {Q, "", "", "36", "36", {"1", "36", "36"}},
        {Q, "", "", "", "", {"1", "1", "1"}},
        {Q, "3", "0", "36", "12", {"3", "12", "36"}},
        // a size other than the stored one: asked, Yes keeps it
        {Q, "3", "5", "", "12", {"3", "5", "15"}},
    };
    pacote("P1", "11001", CODIGO_FORNECEDOR, "12");
    naTela([&] {
        abreComProduto();
        opcao("OptEmbalgem");
        ASSERT_FALSE(w<QGroupBox>("FraEmbalagem")->isHidden());
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.campo) + " P=" + c.p + " Q=" + c.q + " T=" + c.t + " L=" + c.l);
            foca("TXTnfeCodTovin");
            banco().executa("UPDATE PACOTE SET PCT_QtdPacote = ?", {QString(c.l)});
            w("TxtImpPct")->setText(c.p);
            w("TxtImpQtdPct")->setText(c.q);
            w("TxtNfeQtd")->setText(c.t);
            const QString armazenado = c.l;
            const double s = armazenado.isEmpty() ? 1 : armazenado.toDouble();
            const double q = QString(c.depois.porPacote).replace(',', '.').toDouble();
            testsupport::ScriptedInteraction r;
            if (c.resposta != Button::None)
                r.expect(Icon::Question, "Atenção", ALTERA_PACOTE, c.resposta, Button::No);
            else if (s != q)
                r.expect(Icon::Question, "Atenção", ALTERA_PACOTE, Button::Yes, Button::No);
            deixa(c.campo);
            r.verifyDone();
            EXPECT_EQ(numeros(), c.depois);
        }
    });
}

} // namespace
