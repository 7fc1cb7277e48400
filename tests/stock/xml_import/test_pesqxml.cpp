// "Relação de XML importados" opened through the form registry over notes as
// the import saves them: the firm's notes only, the "Lançadas" ticks, the date
// and supplier filters, the detail with its linked items and packages, and
// what F8 and F9 hand back from both views.
#include "stock/xml_import/frmpesqxml.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/registros.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::Button;
using platform::Icon;
using stock::xml_import::FrmPesqXml;
using testsupport::ScriptedInteraction;

core::Conexao& banco() { return core::CONEXAO_GERAL(); }

const QString ENTRADA_FEITA =
    QStringLiteral("Não é permitido alterar xml importado que ja foi dada entrada no estoque.");

// gtest builds this fixture anew for each test, so the rows below are put back before every one
// and a test may leave the form in whatever state it likes.
struct PesqXml : testing::Test {
    testsupport::AmbienteTemporario amb;
    // The order matters: the program is wired and the schema connected before the first SQL runs,
    // and the firm's row in CONFIGURA goes in before the configuration is reset, so that the
    // settings in use are those of firm 1.
    PesqXml()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CONFIGURA", "EMPRESAS", "FORNECEDORES", "PRODUTOS", "IMPORTA_NFE", "IMPORTA_PRODUTOS_NFE",
                              "IMPORTA_PACOTE_NFE"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("INSERT INTO CONFIGURA (CONF_COD_EMPRESA) VALUES ('1')");
        core::reiniciaConfiguracaoGeral();
        banco().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE) VALUES (1, 'LOJA CENTRO', "
                        "'11.222.333/0001-81', '123'), (2, 'LOJA NORTE', '44.555.666/0001-99', '456')");
        // Suppliers keep their CNPJ with punctuation while the notes hold bare digits, so the form
        // must match "12.345.678/0001-95" with "12345678000195" to show a supplier's name.
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ) VALUES (5, 'DISTRIBUIDORA SUL', "
                        "'12.345.678/0001-95'), (8, 'ATACADO OESTE', '99.888.777/0001-66')");
        banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ('P1', 'PARAFUSO'), ('P2', 'PORCA')");
        // The paths are stored with "}" where the form shows a backslash: "C:}notas}98.xml" is
        // expected on screen as C:\notas\98.xml.
        nota("CHAVE98", 98, "12345678000195", "11222333000181", "N", "2019-01-03", "C:}notas}98.xml");
        nota("CHAVE120", 120, "12345678000195", "11222333000181", "S", "2019-01-08", "C:}notas}120.xml");
        nota("CHAVE7", 7, "99888777000166", "11222333000181", "N", "2019-01-20", "");
        // Its date, 5 January, and its supplier both fit the period filter tested further down, so
        // it would turn up there if the firm's condition were lost once dates are set.
        nota("CHAVE55", 55, "12345678000195", "44555666000199", "N", "2019-01-05", "");   // another firm's
        // PX has no row in PRODUTOS; it stands for the item without a linked product, which the
        // detail must leave out.
        banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, "
                        "INFPROD_FORCNPJ, INFPROD_ATUAL, INFPROD_ITEM, INFPROD_cEAN, INFPROD_xProd, INFPROD_qCom) VALUES "
                        "('P1', 'CHAVE98', 'F1', '12345678000195', '2019-01-03 08:00:00', '1', '789', 'PARAF 3MM', 10), "
                        "('P2', 'CHAVE98', 'F2', '12345678000195', '2019-01-03 08:00:00', '2', '', 'PORCA 3MM', 2), "
                        "('PX', 'CHAVE98', 'F3', '12345678000195', '2019-01-03 08:00:00', '3', '', 'SEM VINCULO', 1)");
        // The package holds 12 units and the item has a quantity of 2, which gives the 24 expected
        // as the total in the detail.
        banco().executa("INSERT INTO IMPORTA_PACOTE_NFE (IMPPCT_CodProd, IMPPCT_CodPacote, IMPPCT_CodForn, "
                        "IMPPCT_IdNota, IMPPCT_cProd, IMPPCT_QtdPacote, IMPPCT_ITEM) VALUES ('P2', 'CX12', '5', "
                        "'CHAVE98', 'F2', '12', '2')");
    }
    // The note's total is fixed at 100.5 in the SQL; the other values come in the order of the
    // column list. INFE_import 'S' means already entered in stock, 'N' still pending.
    static void nota(const char* id, int numero, const char* emitente, const char* dest, const char* importada,
                     const char* emissao, const char* caminho)
    {
        banco().executa("INSERT INTO IMPORTA_NFE (INFE_IDNOTA, INFE_idenNF, INFE_emitCNPJ, INFE_destCNPJ, INFE_import, "
                        "INFE_idedEmi, INFE_totvNF, INFE_CaminhoArquivo) VALUES (?, ?, ?, ?, ?, ?, 100.5, ?)",
                        {id, numero, emitente, dest, importada, emissao, caminho});
    }
    // Row 0 holds the titles and the grid keeps one extra row after the notes, so the loop runs
    // from 1 to Rows() - 2. The numbers come back in screen order, which lets the tests check
    // sorting as well as content.
    static QStringList numeros(const FrmPesqXml& f)
    {
        QStringList l;
        for (int r = 1; r < f.gridNotas->Rows() - 1; ++r)
            l << core::CelulaPorTitulo(f.gridNotas, r, "Numero NF");
        return l;
    }
    // Gives the grid's own row number, with the titles as row 0, so 0 can serve as "not found".
    // The bounds must stay the same as in numeros.
    static int linhaDe(const FrmPesqXml& f, const QString& numero)
    {
        for (int r = 1; r < f.gridNotas->Rows() - 1; ++r)
            if (core::CelulaPorTitulo(f.gridNotas, r, "Numero NF") == numero)
                return r;
        return 0;
    }
    // Makes the note's row current with a real click, so that a following F9 acts on it. The model
    // has no titles row, hence r - 1: grid row 1 is model row 0. The ASSERT ends this helper, not
    // the test that called it.
    static void vaiPara(FrmPesqXml& f, const QString& numero)
    {
        const int r = linhaDe(f, numero);
        ASSERT_GT(r, 0) << numero.toStdString();
        const QModelIndex i = f.gridNotas->model()->index(r - 1, 0);
        QTest::mouseClick(f.gridNotas->viewport(), Qt::LeftButton, {}, f.gridNotas->visualRect(i).center());
    }
    // Takes digits without separators: "02012019" is 02/01/2019. The old date is deleted and the
    // cursor sent to the start, so the digits fill the mask from its first position. Tab then
    // leaves the field, which is when the form reacts to it. An empty string clears the field and
    // still leaves it.
    static void digitaData(core::MascaraEdit* m, const QString& digitos)
    {
        m->setFocus();
        m->selectAll();
        QTest::keyClick(m, Qt::Key_Delete);
        m->setCursorPosition(0);
        QTest::keyClicks(m, digitos);
        QTest::keyClick(m, Qt::Key_Tab);
    }
    // The actions run while the form is open; what the form hands back is read after this returns.
    // Callers wrap it in EXPECT_TRUE so that a form that failed to open does not pass unnoticed.
    bool abre(const std::function<void(FrmPesqXml&)>& acoes)
    {
        return testsupport::abrePeloRegistro<FrmPesqXml>("FrmPesqXml", "Relação de XML importados", acoes);
    }
};

// The firm's notes only; the row of each; the "Lançadas" ticks.
TEST_F(PesqXml, ListaEMarcas)
{
    EXPECT_TRUE(abre([&](FrmPesqXml& f) {
        EXPECT_EQ(f.lblEmitenteNome->text(), "LOJA CENTRO");
        // The order is by number, highest first. Insertion would give 98, 120, 7 and so would the
        // dates, so the sorting is really tested here.
        EXPECT_EQ(numeros(f), QStringList({"120", "98", "7"}));
        const int r = linhaDe(f, "98");
        QStringList c;
        for (int k = 0; k < f.gridNotas->Cols(); ++k)
            c << f.gridNotas->TextMatrix(r, k);
        // The row shows the stored values converted: 100.5 as 100,50, 'N' as Não, and the
        // supplier's code padded on the left to four places before the name.
        EXPECT_EQ(c.join('|'), "98|2019-01-03|100,50|Não|   5 - DISTRIBUIDORA SUL|CHAVE98|C:\\notas\\98.xml");
        const struct {
            bool sim, nao;
            QStringList notas;
        } casos[] = {{true, false, {"120"}}, {false, true, {"98", "7"}}, {true, true, {"120", "98", "7"}},
                     {false, false, {"120", "98", "7"}}};
        // Both ticks off must list the same notes as both on, as the last two cases state. A click
        // toggles, so a box is clicked just when its state differs from the one wanted, and the
        // cases work from whatever state the previous one left.
        for (const auto& m : casos) {
            SCOPED_TRACE(QString("%1 %2").arg(m.sim).arg(m.nao).toStdString());
            // The click lands 6 pixels from the left edge, on the tick itself; the middle of a
            // wide check box may lie outside the area that answers to the mouse.
            if (f.ChkSim->isChecked() != m.sim)
                QTest::mouseClick(f.ChkSim, Qt::LeftButton, {}, QPoint(6, f.ChkSim->height() / 2));
            if (f.Chknao->isChecked() != m.nao)
                QTest::mouseClick(f.Chknao, Qt::LeftButton, {}, QPoint(6, f.Chknao->height() / 2));
            EXPECT_EQ(numeros(f), m.notas);
        }
    }));
}

// Dates: a period kept; a reversed one emptied with its message; only the
// start typed: both emptied. A supplier code filters; one of nobody is emptied.
TEST_F(PesqXml, FiltrosDeDataEFornecedor)
{
    EXPECT_TRUE(abre([&](FrmPesqXml& f) {
        digitaData(f.mskdtini, "02012019");
        digitaData(f.mskdtfim, "05012019");
        // Note 98 is of 3 January and stays; 120, of the 8th, and 7, of the 20th, fall outside 2
        // to 5 January.
        EXPECT_EQ(numeros(f), QStringList({"98"}));
        {
            ScriptedInteraction r;
            // The message is scripted before the typing because it opens while the keys are being
            // sent. The end date still holds 05/01 when the start becomes 10/01, and one message
            // is expected for the two fields together.
            r.expect(Icon::Information, "Atenção", "Periodo invalido", Button::Ok);
            digitaData(f.mskdtini, "10012019");
            digitaData(f.mskdtfim, "05012019");
            r.verifyDone();
        }
        EXPECT_EQ(f.mskdtini->text(), "__/__/____");
        EXPECT_EQ(f.mskdtfim->text(), "__/__/____");
        EXPECT_EQ(numeros(f), QStringList({"120", "98", "7"}));
        digitaData(f.mskdtini, "02012019");
        // Passes through the end date and leaves it blank, which is what makes the form drop the
        // start date typed alone.
        digitaData(f.mskdtfim, "");
        EXPECT_EQ(f.mskdtini->text(), "__/__/____");
        f.TxtPCodForn->setFocus();
        QTest::keyClicks(f.TxtPCodForn, "8");
        QTest::keyClick(f.TxtPCodForn, Qt::Key_Return);
        EXPECT_EQ(f.LblPRazao->text(), "ATACADO OESTE");
        EXPECT_EQ(numeros(f), QStringList({"7"}));
        f.TxtPCodForn->setFocus();
        // Selecting the text makes "99" replace the earlier "8"; otherwise it would be added to
        // it. No supplier has code 99, so the field is emptied and the filter goes with it.
        f.TxtPCodForn->selectAll();
        QTest::keyClicks(f.TxtPCodForn, "99");
        QTest::keyClick(f.TxtPCodForn, Qt::Key_Return);
        EXPECT_EQ(f.TxtPCodForn->text(), "");
        EXPECT_EQ(numeros(f), QStringList({"120", "98", "7"}));
    }));
}

// The detail of note 98: header, linked items with the package; F8 there
// returns its number and supplier; F9 in the list on an entered note says
// so and stays, on another returns key and file.
TEST_F(PesqXml, DetalheERetornos)
{
    EXPECT_TRUE(abre([&](FrmPesqXml& f) {
        testsupport::duploClique(*f.gridNotas, linhaDe(f, "98"), 0);
        // The detail is a frame in the same window that takes the place of the list, so one
        // visible and the other hidden is the proof of the switch.
        EXPECT_TRUE(f.FraPesq->isVisible());
        EXPECT_FALSE(f.gridNotas->isVisible());
        EXPECT_EQ(f.LblImpNumNota->text(), "CHAVE98");
        EXPECT_EQ(f.lblNfeXml->text(), "C:\\notas\\98.xml");
        EXPECT_EQ(f.TxtImpCodForn->text(), "5");
        EXPECT_EQ(f.LBLnfeRazao->text(), "DISTRIBUIDORA SUL");
        EXPECT_EQ(f.LblNfeNumNota->text(), "98");
        EXPECT_EQ(f.LblLancada->text(), "Não");
        QStringList itens;
        for (int r = 1; r < f.GridImportaItens->Rows() - 1; ++r) {
            QStringList c;
            for (int k = 0; k < f.GridImportaItens->Cols(); ++k)
                c << f.GridImportaItens->TextMatrix(r, k);
            itens << c.join('|');
        }
        // Item 2 comes before item 1. P2 has a package, so its row reads Embalagem with 2 x 12 =
        // 24 units, while P1 is Unitario and leaves the three package columns blank.
        EXPECT_EQ(itens, QStringList({"P2||P2|F2|PORCA|PORCA 3MM|2|Embalagem|24|CX12|12",
                                      "P1|789|P1|F1|PARAFUSO|PARAF 3MM|10|Unitario|||"}))
            << "the item without a linked product left out";
        testsupport::duploClique(*f.GridImportaItens, 1, 0);
        EXPECT_EQ(f.LblMEmbalagem->text(), "Embalagem");
        EXPECT_EQ(f.LblMQtd->text(), "24");
        EXPECT_EQ(f.LblMCodPct->text(), "CX12");
        QTest::keyClick(f.GridImportaItens, Qt::Key_F8);
        EXPECT_FALSE(f.isVisible());
    }));
    // These values outlive the form: they are what the caller reads once F8 has closed it.
    EXPECT_EQ(stock::xml_import::NUMERO_NFE_IMPORTAR(), "98");
    EXPECT_EQ(stock::xml_import::FORNECEDOR_NFE_IMPORTAR(), "5");
    EXPECT_TRUE(abre([&](FrmPesqXml& f) {
        // A second opening must start blank, or a caller could take the number picked the time
        // before for a new choice.
        EXPECT_EQ(stock::xml_import::NUMERO_NFE_IMPORTAR(), "") << "emptied when it opens";
        vaiPara(f, "120");
        {
            // Note 120 is marked 'S', so F9 is refused here in the list and again below in the
            // detail, with the same message and the form left open.
            ScriptedInteraction r;
            r.expect(Icon::Information, platform::programTitle(), ENTRADA_FEITA, Button::Ok);
            QTest::keyClick(f.gridNotas, Qt::Key_F9);
            r.verifyDone();
        }
        EXPECT_TRUE(f.isVisible());
        testsupport::duploClique(*f.gridNotas, linhaDe(f, "120"), 0);
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, platform::programTitle(), ENTRADA_FEITA, Button::Ok);
            QTest::keyClick(f.GridImportaItens, Qt::Key_F9);
            r.verifyDone();
        }
        // F2 goes from the detail back to the list without a question, unlike Esc, which asks
        // first.
        QTest::keyClick(f.GridImportaItens, Qt::Key_F2);
        vaiPara(f, "98");
        QTest::keyClick(f.gridNotas, Qt::Key_F9);
        EXPECT_FALSE(f.isVisible());
    }));
    EXPECT_EQ(stock::xml_import::ID_NFE_IMPORTACAO(), "CHAVE98");
    EXPECT_EQ(stock::xml_import::XML_NFE_IMPORTAR(), "C:\\notas\\98.xml");
    // F9 hands back the key and the file but not the number, which belongs to F8; a caller can
    // tell the two choices apart by what is filled.
    EXPECT_EQ(stock::xml_import::NUMERO_NFE_IMPORTAR(), "");
}

// Esc: on the detail "Finalizar consulta?" back to the list; on the list
// "Deseja sair?", No stays, Yes closes.
TEST_F(PesqXml, Esc)
{
    EXPECT_TRUE(abre([&](FrmPesqXml& f) {
        testsupport::duploClique(*f.gridNotas, linhaDe(f, "98"), 0);
        // One script serves the three questions, each added just before the key that raises it.
        // The first button given is the answer; with No on the list the form must still be visible
        // before the next Esc.
        ScriptedInteraction r;
        r.expect(Icon::Question, "Consulta", "Finalizar consulta?", Button::Yes, Button::Yes);
        QTest::keyClick(f.GridImportaItens, Qt::Key_Escape);
        EXPECT_TRUE(f.gridNotas->isVisible());
        r.expect(Icon::Question, "Sair", "Deseja sair?", Button::No, Button::Yes);
        QTest::keyClick(f.gridNotas, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        r.expect(Icon::Question, "Sair", "Deseja sair?", Button::Yes, Button::Yes);
        QTest::keyClick(f.gridNotas, Qt::Key_Escape);
        r.verifyDone();
        EXPECT_FALSE(f.isVisible());
    }));
}

} // namespace
