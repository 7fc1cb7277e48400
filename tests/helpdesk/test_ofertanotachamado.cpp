// The invoice offer after a call is closed on the closing tab: asked only for a
// call with a products total and products for an invoice; Yes opens the older
// NF-e window on a new note of the call's firm with the call's products.
#include "cenariochamados.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "core/configini.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using cenario::cx;
using cenario::empresa;
using nfe_legacy::entry::FrmNotaFisc;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

const QString FINALIZA = "ESTE REGISTRO SERÁ FINALIZADO, DESEJA PROSSEGUIR COM ESTA AÇÃO?";
const QString SUCESSO = "CHAMADO FINALIZADO COM SUCESSO!";
const QString OFERTA = "Deseja gerar uma NFE agora ?";
const QString CONFIRA = "Confira a tributação dos produtos e os demais dados da nota antes de transmitir";

// Seeds a firm, a customer and three products: P1 and P2 are marked 'S' for use on an invoice, S1
// is marked 'N'. That mark, together with the total of the call's lines, decides whether the offer
// comes up and which lines reach the note.
struct OfertaNota : cenario::Chamados {
    OfertaNota()
    {
        for (const char* t : {"QUEDA_NFE", "PRODUTOS_TRIBUTACAO", "DUPLICATA_NFE"})
            cx().executa(QString("DELETE FROM ") + t);
        empresa({1});
        cenario::operador(8, "JOSE");
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLICNPJ, CLIRAZ, CLINOM, CLIEND, CLIBAI, CLIUF, CLICID, CLISTATUS) "
                     "VALUES (3, '11.444.777/0001-61', 'mercado bom', 'CLIENTE TRES', 'RUA B, 2', 'CENTRO', 'SP', "
                     "'SAO PAULO', 'A')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_NCM, PROD_CFOP, PROD_UTIL_NOTA, PROD_STATUS) "
                     "VALUES ('P1', 'PARAFUSO', '01234567', '5102', 'S', 'C'), "
                     "('P2', 'PORCA', '87654321', '5405', 'S', 'C'), ('S1', 'VISITA', '', '5933', 'N', 'C')");
    }
    static void linha(int firma, int chamado, const QString& item, const QString& produto, const QString& qtd,
                      const QString& unit)
    {
        // The arguments come as firm then call, but the columns start with the call, so the two
        // swap places in the bound list. The database works out the total, which is why quantity
        // and unit value are each bound twice: 2 at 10 stores 20.
        cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, prodch_dsc, "
                     "prodch_qtd, prodch_unit, prodch_total) VALUES (?, ?, ?, ?, ?, ?, ?, ? * ?)",
                     {QString::number(chamado), QString::number(firma), item, produto, produto + " DO CHAMADO", qtd,
                      unit, qtd, unit});
    }
    // The call loaded on the closing tab, the laudo typed, "Finalizar" confirmed.
    void finaliza(ScriptedInteraction& roteiro, const QString& codigo)
    {
        aba(1);
        digita("TXTCODIGO2", codigo);
        QTest::keyClick(w("TXTCODIGO2"), Qt::Key_Return);
        w<QPlainTextEdit>("TXTLAUDOTECNICO")->setPlainText("FEITO");
        // These answers are only queued; nothing is closed until the test clicks CMDFINALIZAR. A
        // test that expects the offer must queue it after this helper returns, because the offer
        // follows the success message.
        roteiro.expect(Icon::Question, u"ATENÇÃO", FINALIZA, Button::Yes, Button::No);
        roteiro.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
    }
    QString situacao(int firma, int chamado)
    {
        return cenario::valor("SELECT CH_STATUS FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGO = ?",
                              {QString::number(firma), chamado});
    }
};

TEST_F(OfertaNota, SimAbreANotaDaFirmaDoChamadoComSeusProdutos)
{
    // Two firms of one name: the call's firm is found by its code.
    empresa({2, "padaria estrela", "22.333.444/0001-05", "654321"});
    cenario::nota(2, 1);   // the helpdesk opens on firm 2
    cenario::chamado({.empresa = 2, .codigo = 7, .cliente = 3, .localizacao = "JOSE"});
    cenario::chamado({.empresa = 1, .codigo = 7, .cliente = 3, .localizacao = "JOSE"});
    linha(2, 7, "1", "P1", "2", "10");
    linha(2, 7, "2", "S1", "1", "50");
    linha(2, 7, "3", "P2", "1", "4");
    // Firm 1 has a call with the same code 7. Neither this line nor that call's status may be
    // touched by the closing in firm 2.
    linha(1, 7, "1", "P2", "9", "9");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    ASSERT_EQ(rotulo("lblEmitenteCNPJ"), "22.333.444/0001-05");
    finaliza(roteiro, "7");
    roteiro.expect(Icon::Question, u"Atenção", OFERTA, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, u"Atenção", CONFIRA, Button::Ok);
    QString emitente;
    QStringList itens;
    QString informacao;
    // Starts at -1 so that a window that never opened cannot pass the check for tab 0. The name
    // hides the fixture's aba() for the rest of this test.
    int aba = -1;
    roteiro.expectModal("FrmNotaFisc", [&](QDialog* d) {
        return testsupport::trabalhaNoFormulario<FrmNotaFisc>(d, [&](FrmNotaFisc& f) {
            emitente = f.lblEmitenteCNPJ->text() + "|" + f.codigoEmitente();
            // Row 0 holds the headings and the last row is left out. The values are copied here,
            // while the window is open, and compared after it has closed.
            for (int l = 1; l < f.griditens->Rows() - 1; ++l)
                itens << core::CelulaPorTitulo(f.griditens, l, "ITEM") + ":"
                        + core::CelulaPorTitulo(f.griditens, l, "CÓDIGO.") + ":"
                        + core::CelulaPorTitulo(f.griditens, l, "VAL.TOTAL");
            informacao = f.TXTINFOADICIONAL->toPlainText();
            aba = f.SSTab2->currentIndex();
        });
    });
    clica("CMDFINALIZAR");
    roteiro.verifyDone();
    EXPECT_EQ(emitente, "22.333.444/0001-05|2");
    // S1 is left off, the other lines keep the item numbers they have in the call, and the later
    // item stands first: 1 at 4 gives 4,00 and 2 at 10 gives 20,00.
    EXPECT_EQ(itens, QStringList({"3:P2:4,00", "1:P1:20,00"}));
    EXPECT_EQ(informacao, "OS RELACIONADA 7 ");
    EXPECT_EQ(aba, 0);
    EXPECT_EQ(situacao(2, 7), "F");
    EXPECT_EQ(situacao(1, 7), "A");
    EXPECT_EQ(texto("TXTCODIGO2"), "") << "the closing went on after the window";
    // Still the one note stored at the start: opening and leaving the window has added none.
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = '2'"), "1");
}

// No question for a call without invoice products or without a total; No
// closes the call all the same and opens nothing.
TEST_F(OfertaNota, PerguntaSoComTotalEProdutosDeNota)
{
    cenario::chamado({.codigo = 1, .cliente = 3, .localizacao = "JOSE"});   // no product line
    cenario::chamado({.codigo = 2, .cliente = 3, .localizacao = "JOSE"});   // only 'N'
    // The line is worth 1000, yet its product is not for an invoice, so a total alone does not
    // bring up the offer. Call 3 is the reverse: an invoice product at 0.
    linha(1, 2, "1", "S1", "10", "100");
    cenario::chamado({.codigo = 3, .cliente = 3, .localizacao = "JOSE"});   // 'S' at no value
    linha(1, 3, "1", "P1", "1", "0");
    cenario::chamado({.codigo = 4, .cliente = 3, .localizacao = "JOSE"});   // asked, answered No
    linha(1, 4, "1", "P1", "1", "10");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    for (int codigo : {1, 2, 3, 4}) {
        SCOPED_TRACE(codigo);
        finaliza(roteiro, QString::number(codigo));
        // For calls 1 to 3 nothing more is queued, so an offer there would be a dialog the script
        // does not expect. The first button is the answer given.
        if (codigo == 4)
            roteiro.expect(Icon::Question, u"Atenção", OFERTA, Button::No, Button::No);
        clica("CMDFINALIZAR");
        roteiro.verifyDone();
        EXPECT_EQ(situacao(1, codigo), "F");
    }
}

} // namespace
