// "Concluir" of the quote form: the frame "Pedidos" decides, a cancelled quote
// is refused, and "Nota Eletronica " opens the older NF-e window on a new note
// of the stored quote, its number after the additional text; the quote's own
// rows stay as they were.
#include "formorcamento.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "core/configini.h"
#include "core/registros.h"
#include "support/pelomenu.h"
#include "widgets/modgrade.h"

#include <QPlainTextEdit>

namespace {

using namespace salestest;
using nfe_legacy::entry::FrmNotaFisc;

const QString CANCELADO = "Pedido Somente Para Conferencia Ele Esta Cancelado!!";
const QString CONFIRA = "Confira a tributação dos produtos e os demais dados da nota antes de transmitir";

// Gives the stored quotes and their items as one text in a fixed order. Taken before and after an
// action, it shows a change in status, total, product, quantity or number of rows as a difference.
QString linhasDoOrcamento()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT ORC_COD, ORC_STATUS, ORC_TOTAL FROM ORCAMENTO ORDER BY ORC_COD");
         !r.eof(); r.proximo())
        l << r.texto(0) + "|" + r.texto(1) + "|" + r.texto(2);
    for (core::Registros r = cx().consulta("SELECT ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD FROM ITEM_ORCAMENTO "
                                           "ORDER BY ITORC_COD, ITORC_ITEM");
         !r.eof(); r.proximo())
        l << r.texto(0) + "|" + r.texto(1) + "|" + r.texto(2) + "|" + r.texto(3);
    return l.join(' ');
}

// Adds a company, a customer and two quotes to the rows of the base, enough for the note window to
// open on real data. nadaMais lives as long as the test, so a message raised outside the shorter
// scripts of the test bodies is caught too.
struct Conclui : Orcamento {
    ScriptedInteraction nadaMais;   // any message not scripted fails the test
    Conclui()
    {
        // The base does not empty these four tables, so rows from an earlier test would otherwise
        // remain.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "QUEDA_NFE", "PRODUTOS_TRIBUTACAO"})
            cx().executa(QString("DELETE FROM ") + t);
        // Removed here and again in the destructor, so that no value passes from one test to
        // another.
        platform::Instalacao::remove("EMPRESA_NOTA_ORCAMENTO");
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_INFONFE) VALUES (2, 'loja dois', '22.333.444/0001-05', '654321', 'RUA A, 1', 'CENTRO', 'SP', "
                     "'SAO PAULO', 'VOLTE SEMPRE')");
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLICNPJ, CLIRAZ, CLINOM, CLIEND, CLIBAI, CLIUF, CLICID, CLITEL, "
                     "CLISTATUS) VALUES (30, '11.444.777/0001-61', 'mercado bom', 'MERCADO BOM', 'RUA B, 2', 'CENTRO', "
                     "'SP', 'SAO PAULO', '(11)3333-4444', 'A')");
        cx().executa("UPDATE PRODUTOS SET PROD_NCM = '01234567'");
        // Quote 5 is open and 6 is cancelled. The total of 5 is the company's side, 100 + 3 x 12,5
        // = 137,5; the customer's side of the same items is 150 + 60 = 210.
        cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_CLI, ORC_CLINOM, ORC_STATUS, ORC_TOTAL, ORC_DATA) VALUES "
                     "('5', '30', 'MERCADO BOM', 'P', 137.5, '2026-03-01'), "
                     "('6', '30', 'MERCADO BOM', 'C', 100, '2026-03-01')");
        cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL, "
                     "ITORC_UNIT_CLI, ITORC_TOTAL_CLI) VALUES ('5', '1', 'P1', 1, 100, 100, 150, 150), "
                     "('5', '2', 'P2', 3, 12.5, 37.5, 20, 60), ('6', '1', 'P1', 1, 100, 100, 150, 150)");
    }
    ~Conclui() override { platform::Instalacao::remove("EMPRESA_NOTA_ORCAMENTO"); }
    void carrega(const QString& numero)
    {
        // A new form already proposes a number, so the box is emptied before the stored one is
        // typed; Enter then loads that quote.
        w("txtPed")->clear();
        digita("txtPed", numero);
    }
    void clica(const char* nome) { QTest::mouseClick(w<QWidget>(nome), Qt::LeftButton); }
    void escolhe(const char* opcao) { QTest::mouseClick(w<QRadioButton>(opcao), Qt::LeftButton); }
    // "Concluir" opening the NF-e window; what the window holds while shown.
    struct Nota {
        QString emitente;
        QString destinatario;
        QStringList itens;
        QString informacao;
    };
    // Both expectations are set before the click, because the message and the window are handled
    // while the click is still running. The values are copied inside the callback, while the
    // window exists, and returned after it has closed.
    Nota conclui(ScriptedInteraction& r)
    {
        Nota n;
        r.expect(Icon::Information, u"Atenção", CONFIRA, Button::Ok);
        r.expectModal("FrmNotaFisc", [&](QDialog* d) {
            return testsupport::trabalhaNoFormulario<FrmNotaFisc>(d, [&](FrmNotaFisc& f) {
                n.emitente = f.lblEmitenteNome->text();
                n.destinatario = f.lblRazaoNome->text();
                // Row 0 holds the titles and the last row is left out, so a grid of two rows gives
                // no items.
                for (int l = 1; l < f.griditens->Rows() - 1; ++l)
                    n.itens << core::CelulaPorTitulo(f.griditens, l, "ITEM") + ":"
                            + core::CelulaPorTitulo(f.griditens, l, "CÓDIGO.") + ":"
                            + core::CelulaPorTitulo(f.griditens, l, "VAL.TOTAL");
                n.informacao = f.TXTINFOADICIONAL->toPlainText();
            });
        });
        clica("cmdconcluir");
        r.verifyDone();
        return n;
    }
};

TEST_F(Conclui, BoletosNadaFazENotaEletronicaAbreANotaDoOrcamentoGravado)
{
    const QString antes = linhasDoOrcamento();
    carrega("5");
    ASSERT_EQ(texto("txtNomeCli"), "MERCADO BOM");
    ASSERT_TRUE(w<QRadioButton>("optNada")->isChecked()) << "the choice when the form opens";
    {
        ScriptedInteraction r;   // nothing shown, no window
        clica("cmdconcluir");
        r.verifyDone();
    }
    escolhe("optEletronica");
    // Two rounds on the same form show that the second note starts again from the company's text
    // and does not carry the number added in the first.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ScriptedInteraction r;
        const Nota n = conclui(r);
        EXPECT_EQ(n.emitente, "LOJA DOIS");
        EXPECT_EQ(n.destinatario, "MERCADO BOM");
        // The items come last first and with the company's totals: P2 is 3 x 12,50 = 37,50 and not
        // the customer's 60,00.
        EXPECT_EQ(n.itens, QStringList({"2:P2:37,50", "1:P1:100,00"}));
        EXPECT_EQ(n.informacao, "VOLTE SEMPRE     Cod.Ped.  5") << "the number once in each new note";
    }
    EXPECT_EQ(linhasDoOrcamento(), antes);
    // Opening the window and leaving it must not store a note.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA").campo(0).toInt(), 0);
}

TEST_F(Conclui, OrcamentoCanceladoERecusadoMesmoComNotaEletronica)
{
    const QString antes = linhasDoOrcamento();
    carrega("6");
    ASSERT_EQ(w<QComboBox>("cmbStatus")->currentText(), "CANCELADO");
    // The cancelled status comes before the choice in the frame: even optNada, which is silent for
    // an open quote, gives the refusal here.
    for (const char* opcao : {"optNada", "optEletronica"}) {
        SCOPED_TRACE(opcao);
        escolhe(opcao);
        ScriptedInteraction r;
        r.expect(Icon::None, "KORVANTO", CANCELADO, Button::Ok);
        clica("cmdconcluir");
        r.verifyDone();
    }
    EXPECT_EQ(linhasDoOrcamento(), antes);
}

// A number never saved: the window reports that nothing came and opens on an empty note.
TEST_F(Conclui, NumeroNuncaGravadoAbreANotaVazia)
{
    const QString proposto = texto("txtPed");
    // The proposed number must have no stored quote, or the test would open a note with items.
    ASSERT_TRUE(proposto != "5" && proposto != "6") << proposto.toStdString();
    escolhe("optEletronica");
    ScriptedInteraction r;
    r.expect(Icon::Critical, u"Atenção", u"OS NÃO ENCONTRADA OU HÁ APENAS SERVICOS NA OS", Button::Ok);
    // Starts with a mark that the grid does not give. If the window never opened, the mark would
    // remain and the comparison with an empty list would fail.
    QStringList itens {"<não aberta>"};
    QString informacao;
    r.expectModal("FrmNotaFisc", [&](QDialog* d) {
        return testsupport::trabalhaNoFormulario<FrmNotaFisc>(d, [&](FrmNotaFisc& f) {
            itens.clear();
            for (int l = 1; l < f.griditens->Rows() - 1; ++l)
                itens << core::CelulaPorTitulo(f.griditens, l, "CÓDIGO.");
            informacao = f.TXTINFOADICIONAL->toPlainText();
        });
    });
    clica("cmdconcluir");
    r.verifyDone();
    EXPECT_EQ(itens, QStringList());
    // With no quote found the text is the company's alone, without the "Cod.Ped." part.
    EXPECT_EQ(informacao, "VOLTE SEMPRE");
}

} // namespace
