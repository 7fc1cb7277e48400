/*
 * Checks the invoice report window and its layouts from end to end. A test first writes notes,
 * items and instalments to the test database, then opens the window, sets filters through widgets
 * found by name, and reads the finished PDF back as text to compare it in reading order. The
 * fixture lays down the same companies, recipients, cities and products before each test, so a
 * test adds only its own notes. Message boxes and modal windows are scripted, and each expectation
 * has to be queued before the action that opens the box. The last two tests use neither window nor
 * database and hand rows straight to a layout.
 */
#include "nfe/transmission/frmrelatnfe.h"
#include "nfe/transmission/relatorionfe.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace nfe::transmission;
using platform::Button;
using platform::Icon;

namespace {

// The insert helpers below go through this connection, so they work only after the fixture
// constructor has called conectaGeral().
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const char* const ATENCAO = "Atenção";
// semNota() expects this text word for word when the filters leave no note.
const char* const NENHUMA = "Nenhuma nota encontrada para os dados digitados, verifique";
const QString CNPJ_UM = QStringLiteral("11.111.111/0001-11");
const QString CNPJ_DOIS = QStringLiteral("22.222.222/0001-22");

// The defaults describe a note that the window accepts without any filter change: emitter 1,
// authorised, customer 7, issued on 10/03/2024. Tests override single fields with designated
// initializers, which C++ requires in declaration order, so moving a field here breaks those
// calls.
struct Nota {
    int emitente = 1;
    int serie = 1;
    int numero = 1;
    const char* emissao = "2024-03-10 10:00:00";
    const char* situacao = "AUTORIZADO";
    // "C" makes the recipient code a customer and "F" a supplier; code 7 exists as both, so this
    // field decides which name is printed.
    const char* tipo = "C";
    const char* destinatario = "7";
    const char* natureza = "VENDA";
    // Kept apart from total because the CFOP report spreads the difference between the two over
    // the items: products 100 and total 110 turn an item of 100,00 into 110,00.
    QVariant produtos = 100.0;
    QVariant total = 100.0;
};

// Builds the key that ties items and instalments to their note: the series padded to 3 digits,
// then the number padded to 9. Series 1 and number 2 give "001000000002".
QString codigo(int serie, int numero)
{
    return QStringLiteral("%1%2").arg(serie, 3, 10, QChar(u'0')).arg(numero, 9, 10, QChar(u'0'));
}

// Writes the note row alone. The normal report lists a note only if it also has an item, so most
// tests call item() with the same emitter, series and number.
void nota(const Nota& n)
{
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, NFE_DTEMISS,"
                 " NFE_SITUACAO, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_NATUOPER, NFE_TOTALPRODUTOS, NFE_TOTALNOTA,"
                 " NFE_VALDESCONTO) VALUES (?, ?, ?, 'S', ?, ?, ?, ?, ?, ?, ?, 0)",
                 {QString::number(n.emitente), n.serie, n.numero, n.emissao, n.situacao, n.tipo, n.destinatario,
                  n.natureza, n.produtos, n.total});
}

// The quantity is fixed at '1', so valor serves as both unit price and line total. It is text in
// Brazilian format, such as "1.040,00", whereas the totals in Nota are numbers.
void item(int emitente, int serie, int numero, int item, const char* produto, const char* cfop, const char* valor)
{
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_COD, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO,"
                 " ITEMNFE_CFOP, ITEMNFE_CST, ITEMNFE_NCM, ITEMNFE_QTD, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT)"
                 " VALUES (?, ?, ?, ?, 'PRODUTO', ?, '000 ', '12345678', '1', ?, ?)",
                 {QString::number(emitente), codigo(serie, numero), QString::number(item), produto, cfop, valor, valor});
}

// The due date is text as dd/MM/yyyy, unlike the year-first issue date of a note. Call it once per
// instalment, with a parcela such as "1/3".
void duplicata(int emitente, int serie, int numero, const char* parcela, const char* vencimento, double valor)
{
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_EMITENTE, DUP_NFE, DUP_NUMERO, DUP_VENC, DUP_VALOR)"
                 " VALUES (?, ?, ?, ?, ?)",
                 {QString::number(emitente), codigo(serie, numero), parcela, vencimento, valor});
}

// Texts found in this order in the text (a text may repeat).
::testing::AssertionResult emOrdem(const QString& texto, const QStringList& partes)
{
    // Parts are matched as substrings and other text may lie between them, so "100,00" is also
    // found inside "1.100,00". Neighbouring parts such as a label narrow down which amount is
    // meant.
    qsizetype de = 0;
    for (const QString& p : partes) {
        const qsizetype i = texto.indexOf(p, de);
        if (i < 0)
            return ::testing::AssertionFailure() << "\"" << p.toStdString() << "\" not found after position " << de
                                                 << " in:\n" << texto.toStdString();
        // Continuing behind the match means that a part listed twice has to occur twice, as with
        // the repeated "TOTAL" lines.
        de = i + p.size();
    }
    return ::testing::AssertionSuccess();
}

// googletest builds a new object for each test, so the constructor resets the rows every time.
// Members are destroyed in reverse order: the window goes first, then the PDF folder, then the
// environment.
struct RelatorioNfeTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    QTemporaryDir dir;
    std::unique_ptr<QDialog> dialogo;
    // Points into dialogo, which owns the window. It is null until abre() runs, and every new
    // abre() replaces it.
    FrmRelatNFE* frm = nullptr;

    RelatorioNfeTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Rows left by another test would change the totals and the entries of the combo boxes, so
        // the tables start empty.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "DUPLICATA_NFE", "CLIENTES",
                              "FORNECEDORES", "CIDADES", "PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Makes the server reject grouped queries that select columns not fixed by the grouping,
        // so such a query fails here even where the server default is lenient. NULLIF turns an
        // empty mode into NULL, which CONCAT_WS skips, so no stray comma appears. It holds for
        // this session only and therefore has to follow conectaGeral().
        cx().executa("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ONLY_FULL_GROUP_BY')");
        // Neither company is marked as default, so the window falls back to the lowest code,
        // EMPRESA UM, unless a test sets the mark.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_PADRAO_NFE) VALUES"
                     " (1, 'EMPRESA UM', ?, '111', 'N'), (2, 'EMPRESA DOIS', ?, '222', 'N')",
                     {CNPJ_UM, CNPJ_DOIS});
        // A customer and a supplier sharing a code; the customer's city column holds a code.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICID) VALUES (7, 'CLIENTE SETE', '3303302'),"
                     " (8, 'CLIENTE OITO', 'SAO PAULO')");
        // Here the city is stored by name, while customer 7 has the code for the same city. The
        // city filter has to find both.
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCID) VALUES (7, 'FORNECEDOR SETE', 'NITEROI')");
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3303302', 'RJ', 'NITEROI'),"
                     " ('3550308', 'SP', 'SAO PAULO')");
        // No test gives product 30 an item, so filtering by it has to find nothing.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES (10, 'PARAFUSO'), (20, 'PORCA'),"
                     " (30, 'SEM NOTA')");
    }

    // Opens a new window and drops the previous one. Rows that should appear in the combo boxes
    // have to be inserted first, since the tests expect them there right after opening.
    FrmRelatNFE& abre()
    {
        dialogo.reset(core::criaFormulario("FrmRelatNFE", "Relatório NFE"));
        frm = qobject_cast<FrmRelatNFE*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->show();
        return *frm;
    }
    // Looks a widget up by object name and type. Names are case sensitive, hence "mskdtini" beside
    // "MSKDTFIM". A wrong name or type records a failure and gives null. Pointers obtained here
    // die with the window at the next abre().
    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // Setting the text does not run the checks made on leaving a field; a test that wants them
    // sends the FocusOut event itself.
    void periodo(const QString& ini, const QString& fim)
    {
        w<core::MascaraEdit>("mskdtini")->setText(ini);
        w<core::MascaraEdit>("MSKDTFIM")->setText(fim);
    }
    // Types the text instead of picking an entry, so values the combo box does not offer, such as
    // CFOP 1999, can be added too.
    void adicionaNaLista(const char* combo, const char* botao, const QString& texto)
    {
        w<QComboBox>(combo)->setEditText(texto);
        w<QPushButton>(botao)->click();
    }
    QString pdf(reports::Relatorio& r)
    {
        // Two reports of one test can share a name and so a path. Removing the old file keeps a
        // failed run from passing off the earlier PDF as its own.
        const QString arquivo = dir.filePath(r.nome() + ".pdf");
        QFile::remove(arquivo);
        EXPECT_TRUE(r.geraPdf(arquivo)) << r.nome().toStdString();
        return QFile::exists(arquivo) ? testsupport::paginasPdf(arquivo).join("\n") : QString();
    }
    // The report of a button as text; empty when the window refused it.
    QString relatorio(TipoRelatorioNfe tipo)
    {
        // Asks for the report directly, because clicking the button would also open its layout as
        // a modal window.
        std::optional<reports::Relatorio> r = frm->preparaRelatorio(tipo);
        return r ? pdf(*r) : QString();
    }
    // Passes only if the window shows the "nothing found" box and also returns no report.
    void semNota(TipoRelatorioNfe tipo)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, NENHUMA, Button::Ok);
        EXPECT_FALSE(frm->preparaRelatorio(tipo).has_value());
        roteiro.verifyDone();
    }
};

// ---------------------------------------------------------------------------
// Opening and the window's controls

TEST_F(RelatorioNfeTest, AbreComAutorizadoMarcadoEOEmitentePadrao)
{
    // The mark goes to the higher code, so reading it can be told apart from falling back to the
    // lowest one.
    cx().executa("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'S' WHERE EMP_COD = 2");
    // Stored in lower case, yet the combo box has to offer "VENDA".
    nota({.natureza = "venda"});
    item(1, 1, 1, 1, "10", "5102", "100,00");
    abre();
    EXPECT_EQ(frm->windowTitle(), "Relatório NFE");
    EXPECT_TRUE(w<QCheckBox>("chkautorizado")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chkcancelado")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chktodos")->isChecked());
    EXPECT_EQ(w<QLabel>("lblEmitenteNome")->text(), "EMPRESA DOIS");
    EXPECT_EQ(w<QLabel>("lblEmitenteCNPJ")->text(), CNPJ_DOIS);
    EXPECT_EQ(w<QLabel>("lblEmitenteIE")->text(), "222");
    auto* cidade = w<QComboBox>("cmbcidade");
    ASSERT_EQ(cidade->count(), 2);
    EXPECT_EQ(cidade->itemText(0), "NITEROI (3303302)");
    EXPECT_EQ(w<QComboBox>("CMBNATUOPERPESQ")->itemText(0), "VENDA");
    EXPECT_EQ(w<QComboBox>("cmbCFOP")->itemText(0), "5102");
    // An empty list has two rows, the heading and one blank row, so a list with n entries has n +
    // 2.
    EXPECT_EQ(w<core::Grade>("grid")->Rows(), 2);
    EXPECT_EQ(w<core::Grade>("grid")->TextMatrix(0, 0), "NATUREZA DE OPERAÇÃO");
    EXPECT_EQ(w<core::Grade>("gridCfop")->TextMatrix(0, 0), "CFOP");
    // An empty date field reads as the bare mask, not as an empty text.
    EXPECT_EQ(w<core::MascaraEdit>("mskdtini")->Text(), "__/__/____");

    // Without a default emitter the lowest code is shown.
    cx().executa("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'N'");
    // This destroys the first window, and cidade with it, so widgets have to be looked up again.
    abre();
    EXPECT_EQ(w<QLabel>("lblEmitenteNome")->text(), "EMPRESA UM");
}

TEST_F(RelatorioNfeTest, SituacoesSeExcluemEListasAdicionamERemovem)
{
    abre();
    w<QCheckBox>("chktodos")->click();
    EXPECT_FALSE(w<QCheckBox>("chkautorizado")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("chktodos")->isChecked());
    w<QCheckBox>("chkcancelado")->click();
    EXPECT_FALSE(w<QCheckBox>("chktodos")->isChecked());
    w<QCheckBox>("chkcancelado")->click();   // unchecking leaves the others alone
    EXPECT_FALSE(w<QCheckBox>("chkautorizado")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chktodos")->isChecked());

    auto* g = w<core::Grade>("grid");
    adicionaNaLista("CMBNATUOPERPESQ", "cmdAdd", "VENDA");
    adicionaNaLista("CMBNATUOPERPESQ", "cmdAdd", "VENDA");   // already there
    adicionaNaLista("CMBNATUOPERPESQ", "cmdAdd", "DEVOLUCAO");
    // Heading, two entries and the blank row: the second "VENDA" added nothing.
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(1, 0), "VENDA");
    EXPECT_EQ(g->TextMatrix(2, 0), "DEVOLUCAO");
    adicionaNaLista("CMBNATUOPERPESQ", "cmdAdd", "");
    EXPECT_EQ(g->Rows(), 4);
    // Double-click on the empty last row removes nothing; on an entry removes it.
    emit g->cellDoubleClicked(2, 0);
    EXPECT_EQ(g->Rows(), 4);
    // The signal counts rows from below the heading, while TextMatrix counts the heading as row 0.
    // Row 0 here is therefore "VENDA", read above as TextMatrix(1, 0).
    emit g->cellDoubleClicked(0, 0);
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 0), "DEVOLUCAO");

    adicionaNaLista("cmbCFOP", "cmdAddCFOP", "5102");
    EXPECT_EQ(w<core::Grade>("gridCfop")->Rows(), 3);

    // "LIMPAR" resets the lists and the situation, keeps the product and the CFOP text.
    w<QLineEdit>("txtCodProd")->setText("10");
    w<QLineEdit>("txtcodclipesq")->setText("7");
    // Moves the choice away from "Autorizado", so the check after "LIMPAR" shows a real reset.
    w<QCheckBox>("chktodos")->click();
    w<QPushButton>("CMDLIMPARPESQ")->click();
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(w<core::Grade>("gridCfop")->Rows(), 2);
    EXPECT_TRUE(w<QCheckBox>("chkautorizado")->isChecked());
    EXPECT_EQ(w<QLineEdit>("txtcodclipesq")->text(), "");
    EXPECT_EQ(w<QLineEdit>("txtCodProd")->text(), "10");
    EXPECT_EQ(w<QComboBox>("cmbCFOP")->currentText(), "5102");
}

TEST_F(RelatorioNfeTest, TeclasPesquisamEConfirmamEEscFecha)
{
    abre();
    // Qt gives keyboard focus only to widgets of the active window, and these keys move the focus.
    QApplication::setActiveWindow(frm);
    testsupport::ScriptedInteraction roteiro;
    // F5: a supplier; its name with the mark, the focus on the city.
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        // Stands in for the user's choice: the picked code is left in the shared result and the
        // search closes as accepted.
        core::RESULTADO_PESQUISA_AVANCADA() = "7";
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w("txtcodclipesq"), Qt::Key_F5);
    EXPECT_EQ(w("txtcodclipesq")->text(), "7");
    // Code 7 is both a supplier and a customer, so the name shows which table was read.
    EXPECT_EQ(w<QLabel>("lblrazaocli")->text(), "FORNECEDOR SETE(FORNECEDOR)");
    // F2 afterwards is a customer again.
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = "7";
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w("txtcodclipesq"), Qt::Key_F2);
    EXPECT_EQ(w<QLabel>("lblrazaocli")->text(), "CLIENTE SETE");
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = "20";
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w("txtcodclipesq"), Qt::Key_F3);
    // The key was pressed in the recipient field but fills the product field, so the shortcuts
    // belong to the window and not to the focused widget.
    EXPECT_EQ(w("txtCodProd")->text(), "20");
    EXPECT_EQ(w<QLabel>("lblDescprod")->text(), "PORCA");
    // F1: another emitter.
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = "2";
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w("txtcodclipesq"), Qt::Key_F1);
    EXPECT_EQ(w<QLabel>("lblEmitenteCNPJ")->text(), CNPJ_DOIS);
    roteiro.verifyDone();
    // Enter on an unknown code leaves the name empty and moves on.
    w("txtcodclipesq")->setText("999");
    QTest::keyClick(w("txtcodclipesq"), Qt::Key_Return);
    EXPECT_EQ(w<QLabel>("lblrazaocli")->text(), "");
    QTest::keyClick(w("txtcodclipesq"), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
}

// ---------------------------------------------------------------------------
// Dates and bad input

TEST_F(RelatorioNfeTest, DatasInvalidasEPeriodoInvertido)
{
    abre();
    auto* ini = w<core::MascaraEdit>("mskdtini");
    auto* fim = w<core::MascaraEdit>("MSKDTFIM");
    // One event object serves all the sends below, since sendEvent() does not take ownership of
    // it.
    QFocusEvent sai(QEvent::FocusOut, Qt::TabFocusReason);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Data digitada invalida, verifique.", Button::Ok);
        // Fits the mask but is no calendar date.
        ini->setText("31/02/2024");
        QApplication::sendEvent(ini, &sai);
        EXPECT_EQ(ini->Text(), "__/__/____");
        roteiro.verifyDone();
    }
    {
        testsupport::ScriptedInteraction roteiro;   // the empty mask is no error
        QApplication::sendEvent(ini, &sai);
        QApplication::sendEvent(fim, &sai);
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Periodo digitado invalido, verifique.", Button::Ok);
        // Both dates are valid and only their order is wrong, by one day, so both fields are
        // cleared.
        periodo("10/03/2024", "09/03/2024");
        QApplication::sendEvent(fim, &sai);
        EXPECT_EQ(ini->Text(), "__/__/____");
        EXPECT_EQ(fim->Text(), "__/__/____");
        roteiro.verifyDone();
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Data digitada invalida, verifique.", Button::Ok);
        // The start date is still empty from the block above, so only the check of the single date
        // can answer.
        fim->setText("32/01/2024");
        QApplication::sendEvent(fim, &sai);
        EXPECT_EQ(fim->Text(), "__/__/____");
        roteiro.verifyDone();
    }
    // The report buttons refuse a missing, invalid or inverted period.
    using Par = std::pair<const char*, const char*>;
    for (const auto& [a, b] : {Par {"", "10/03/2024"}, Par {"31/02/2024", "10/03/2024"}, Par {"11/03/2024", "10/03/2024"}}) {
        SCOPED_TRACE(std::string(a) + " - " + b);
        ini->setText(a);
        fim->setText(b);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Periodo invalido, verifique.", Button::Ok);
        // No focus event was sent, so the refusal comes from preparaRelatorio() itself, with one
        // message for all three cases.
        EXPECT_FALSE(frm->preparaRelatorio(TipoRelatorioNfe::Normal).has_value());
        roteiro.verifyDone();
    }
}

TEST_F(RelatorioNfeTest, ValoresEstranhosSaoSoValores)
{
    // This note lies in the period and has an item. If the odd filter texts below were dropped or
    // changed the query, it would be found and semNota() would fail.
    nota({.numero = 1});
    item(1, 1, 1, 1, "10", "5102", "100,00");
    abre();
    periodo("10/03/2024", "10/03/2024");
    // A long nature with quotes finds nothing, and breaks no statement.
    w<QComboBox>("CMBNATUOPERPESQ")->setEditText(QString("VENDA' OR '1'='1 \" ; --").leftJustified(500, u'\''));
    semNota(TipoRelatorioNfe::Normal);
    w<QComboBox>("CMBNATUOPERPESQ")->setEditText("");
    // Has the "name (code)" shape of the city entries, with quotes in both parts.
    w<QComboBox>("cmbcidade")->setEditText("X') OR ('1'='1 (0' OR '1'='1)");
    semNota(TipoRelatorioNfe::Detalhado);
    w<QComboBox>("cmbcidade")->setEditText("");
    // Two hundred CFOPs, one of them carried by the note.
    for (int i = 0; i < 199; ++i)
        adicionaNaLista("cmbCFOP", "cmdAddCFOP", QString::number(6000 + i) + "'");
    adicionaNaLista("cmbCFOP", "cmdAddCFOP", "5102");
    // 200 entries plus heading and blank row. The texts 6000' to 6198' all differ, so none is
    // dropped as a duplicate.
    ASSERT_EQ(w<core::Grade>("gridCfop")->Rows(), 202);
    const QString texto = relatorio(TipoRelatorioNfe::TotalCfop);
    EXPECT_TRUE(emOrdem(texto, {"001000000001", "TOTAL CFOP 5102: 100,00"}));
}

// ---------------------------------------------------------------------------
// Filters

TEST_F(RelatorioNfeTest, FiltrosDoRelatorioNormal)
{
    // Notes 1 and 2 sit on the first and last second of the day and note 4 on the next midnight.
    // Note 3 is cancelled, 5 goes to a supplier, 6 to customer 8, and 7 belongs to emitter 2.
    nota({.numero = 1, .emissao = "2024-03-10 00:00:00", .natureza = "VENDA"});
    nota({.numero = 2, .emissao = "2024-03-10 23:59:59", .natureza = "Devolucao"});
    nota({.numero = 3, .emissao = "2024-03-10 12:00:00", .situacao = "CANCELADO", .natureza = "VENDA"});
    nota({.numero = 4, .emissao = "2024-03-11 00:00:00", .natureza = "VENDA"});
    nota({.numero = 5, .emissao = "2024-03-10 08:00:00", .tipo = "F", .natureza = "VENDA"});
    nota({.numero = 6, .emissao = "2024-03-10 08:00:00", .destinatario = "8", .natureza = "VENDA"});
    nota({.emitente = 2, .numero = 7, .emissao = "2024-03-10 08:00:00"});
    nota({.numero = 8, .emissao = "2024-03-10 08:00:00"});   // no items: not listed
    // Stops at 7 to leave note 8 without items. Note 2 gets product 20 and note 5 gets CFOP 6102;
    // the others share product 10 and CFOP 5102.
    for (int n = 1; n <= 7; ++n)
        item(n == 7 ? 2 : 1, 1, n, 1, n == 2 ? "20" : "10", n == 5 ? "6102" : "5102", "100,00");
    abre();
    periodo("10/03/2024", "10/03/2024");

    QString t = relatorio(TipoRelatorioNfe::Normal);
    // One day includes the whole day; "Autorizado" is the default; one emitter only.
    EXPECT_TRUE(emOrdem(t, {"Periodo de 10/03/2024 a 10/03/2024", "000000001", "000000002", "000000005",
                            "000000006"}));
    for (const char* fora : {"000000003", "000000004", "000000007", "000000008"})
        EXPECT_FALSE(t.contains(fora)) << fora;

    // A recipient code shared by a customer and a supplier matches both.
    w("txtcodclipesq")->setText("7");
    t = relatorio(TipoRelatorioNfe::Normal);
    EXPECT_TRUE(emOrdem(t, {"CLIENTE SETE", "FORNECEDOR SETE"}));
    EXPECT_FALSE(t.contains("CLIENTE OITO"));
    w("txtcodclipesq")->setText("");

    // The typed nature alone filters; with a list, only the list counts.
    w<QComboBox>("CMBNATUOPERPESQ")->setEditText("devolucao");
    // The note holds "Devolucao", so the comparison has to ignore case.
    t = relatorio(TipoRelatorioNfe::Normal);
    EXPECT_TRUE(t.contains("000000002"));
    EXPECT_FALSE(t.contains("000000001"));
    adicionaNaLista("CMBNATUOPERPESQ", "cmdAdd", "venda");
    w<QComboBox>("CMBNATUOPERPESQ")->setEditText("DEVOLUCAO");
    t = relatorio(TipoRelatorioNfe::Normal);
    EXPECT_TRUE(t.contains("000000001"));
    EXPECT_FALSE(t.contains("000000002"));
    w<QPushButton>("CMDLIMPARPESQ")->click();
    periodo("10/03/2024", "10/03/2024");

    // A city matches by code or by name of the recipient's city column.
    w<QComboBox>("cmbcidade")->setEditText("NITEROI (3303302)");
    t = relatorio(TipoRelatorioNfe::Normal);
    // Notes 1 and 2 go to customer 7, whose city is stored as 3303302; note 5 goes to supplier 7,
    // stored as NITEROI.
    EXPECT_TRUE(emOrdem(t, {"000000001", "000000002", "000000005"}));
    EXPECT_FALSE(t.contains("000000006"));
    w<QComboBox>("cmbcidade")->setEditText("");

    // Product and CFOP: only notes holding the product and one of the CFOPs.
    w("txtCodProd")->setText("10");
    adicionaNaLista("cmbCFOP", "cmdAddCFOP", "6102");
    // Note 1 has the product but CFOP 5102, and note 2 has neither; only note 5 meets both
    // conditions.
    t = relatorio(TipoRelatorioNfe::Normal);
    EXPECT_TRUE(t.contains("000000005"));
    EXPECT_FALSE(t.contains("000000001"));
    EXPECT_FALSE(t.contains("000000002"));

    // A product without items, or CFOPs no item carries: nothing found.
    w("txtCodProd")->setText("30");
    semNota(TipoRelatorioNfe::Normal);
    // "LIMPAR" keeps the product code, so it has to be emptied by hand or it would still filter
    // the next report.
    w("txtCodProd")->setText("");
    w<QPushButton>("CMDLIMPARPESQ")->click();
    periodo("10/03/2024", "10/03/2024");
    adicionaNaLista("cmbCFOP", "cmdAddCFOP", "1999");
    semNota(TipoRelatorioNfe::Detalhado);
}

TEST_F(RelatorioNfeTest, BotoesMostramSeusLayouts)
{
    nota({});
    item(1, 1, 1, 1, "10", "5102", "100,00");
    // With an item and an instalment, the one note gives every button's report something to show.
    duplicata(1, 1, 1, "1", "10/04/2024", 100);
    abre();
    periodo("10/03/2024", "10/03/2024");
    testsupport::ScriptedInteraction roteiro;
    using Par = std::pair<const char*, const char*>;
    for (const auto& [botao, layout] : {Par {"cmdrelnormal", "ACTVRELNOTAELETRONICA"},
                                        Par {"CMDRELNOTAS", "ACTVRELNOTAELETRONICA"},
                                        Par {"CMDRELDET", "ACTVRELNOTAELETRONICADETALHADO"},
                                        Par {"cmdRelDup", "ACTVRELNOTAELETRONICADUPLICATA"},
                                        Par {"cmdRelCFOP", "ActvNFeCFOP"}}) {
        // Queued before the click, which returns only once the modal layout has closed.
        roteiro.expectModal(layout);
        w<QPushButton>(botao)->click();
    }
    roteiro.verifyDone();
}

// ---------------------------------------------------------------------------
// The layouts, read back from their PDF

TEST_F(RelatorioNfeTest, TotaisDoRelatorioNormalEResumido)
{
    nota({.numero = 1, .situacao = "AUTORIZADO", .total = 100.0});
    nota({.numero = 2, .situacao = "CANCELADO", .total = 50.5});
    nota({.numero = 3, .situacao = "DENEGADO", .total = 1000.0});
    for (int n = 1; n <= 3; ++n)
        item(1, 1, n, 1, "10", "5102", "1,00");
    abre();
    periodo("10/03/2024", "10/03/2024");
    w<QCheckBox>("chktodos")->click();
    QString t = relatorio(TipoRelatorioNfe::Normal);
    // The denied note counts towards "TOTAL": 100,00 + 50,50 + 1.000,00 = 1.150,50.
    EXPECT_TRUE(emOrdem(t, {"AUTORIZADO", "100,00", "CANCELADO", "50,50", "TOTAL", "1.150,50"}));

    // Only denied notes: the rows and "TOTAL", no situation lines.
    adicionaNaLista("CMBNATUOPERPESQ", "cmdAdd", "VENDA");
    // Leaves "VENDA" to the denied note alone. The window stays open, so the next report has to
    // read the table again.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_NATUOPER = 'OUTRA' WHERE NFE_NUMERO <> 3");
    t = relatorio(TipoRelatorioNfe::Normal);
    EXPECT_TRUE(emOrdem(t, {"000000003", "DENEGADO", "TOTAL", "1.000,00"}));
    EXPECT_FALSE(t.contains("AUTORIZADO"));
    EXPECT_FALSE(t.contains("CANCELADO"));

    // The summary: one row per nature, only "TOTAL".
    w<QPushButton>("CMDLIMPARPESQ")->click();
    periodo("10/03/2024", "10/03/2024");
    // "LIMPAR" went back to "Autorizado", which would leave out the cancelled and denied notes.
    w<QCheckBox>("chktodos")->click();
    t = relatorio(TipoRelatorioNfe::Resumido);
    // Notes 1 and 2 merge into OUTRA, 100,00 + 50,50 = 150,50; VENDA is note 3 alone.
    EXPECT_TRUE(emOrdem(t, {"OUTRA", "150,50", "VENDA", "1.000,00", "TOTAL", "1.150,50"}));
    EXPECT_FALSE(t.contains("000000001"));
    EXPECT_FALSE(t.contains("AUTORIZADO"));
}

TEST_F(RelatorioNfeTest, DuplicatasDeDoisEmitentesContamCadaNotaUmaVez)
{
    nota({.emitente = 1, .numero = 1, .total = 300.0});
    nota({.emitente = 2, .numero = 2, .situacao = "CANCELADO", .total = 40.0});
    nota({.emitente = 1, .numero = 3, .emissao = "2024-01-05 10:00:00", .total = 7.0});
    duplicata(1, 1, 1, "1/3", "10/04/2024", 100);
    duplicata(1, 1, 1, "2/3", "10/05/2024", 100);
    duplicata(1, 1, 1, "3/3", "10/06/2024", 100);
    // The window shows emitter 1, yet this note is expected too: the instalment report is not
    // limited to the emitter on screen.
    duplicata(2, 1, 2, "1/1", "10/03/2024", 40);
    duplicata(1, 1, 3, "1/1", "10/03/2024", 7);
    abre();
    w<QCheckBox>("chktodos")->click();
    periodo("01/03/2024", "31/03/2024");
    QString t = relatorio(TipoRelatorioNfe::Duplicatas);
    // Note 1 fills three rows but adds its 300,00 once, so the total is 300,00 + 40,00 = 340,00;
    // adding it per row would give 940,00. The period applies to the issue date, so instalments
    // due from April on are listed.
    EXPECT_TRUE(emOrdem(t, {"000000001", "1/3", "10/04/2024", "2/3", "3/3", "000000002", "1/1", "AUTORIZADO",
                            "300,00", "CANCELADO", "40,00", "TOTAL", "340,00"}));
    EXPECT_FALSE(t.contains("000000003"));
    // By due date: the January note's March instalment, and the cancelled one.
    w<QCheckBox>("CHKVENCDUP")->click();
    t = relatorio(TipoRelatorioNfe::Duplicatas);
    // Notes 2 and 3 have instalments due on 10/03/2024, 40,00 + 7,00 = 47,00. Those of note 1 fall
    // due from April on.
    EXPECT_TRUE(emOrdem(t, {"000000002", "000000003", "TOTAL", "47,00"}));
    EXPECT_FALSE(t.contains("000000001"));
}

TEST_F(RelatorioNfeTest, DetalhadoSomaPorCidadeEDia)
{
    // NITEROI (customer 7, city code) with an authorised and a cancelled note;
    // SAO PAULO (customer 8, by name) after it, on the same day.
    nota({.numero = 1, .destinatario = "7", .total = 100.0});
    nota({.numero = 2, .situacao = "CANCELADO", .destinatario = "7", .total = 30.0});
    // The note total is 0 while its item is worth 5,00, so the city sums show that they add note
    // totals and not items.
    nota({.numero = 3, .destinatario = "8", .total = 0.0});
    item(1, 1, 1, 1, "10", "5102", "60,00");
    item(1, 1, 1, 2, "20", "5102", "1.040,00");
    item(1, 1, 2, 1, "10", "5102", "30,00");
    item(1, 1, 3, 1, "10", "5102", "5,00");
    abre();
    w<QCheckBox>("chktodos")->click();
    periodo("10/03/2024", "10/03/2024");
    const QString t = relatorio(TipoRelatorioNfe::Detalhado);
    // Note 1 prints 60,00 + 1.040,00 = 1.100,00 for its products but 100,00 as its own total. The
    // city sum is 100,00 + 30,00 = 130,00; SAO PAULO adds 0,00, so the day and the whole report
    // also end at 130,00.
    EXPECT_TRUE(emOrdem(t, {"Emissão:", "10/03/2024", "Cidade:", "NITEROI", "000000001", "10 - PRODUTO", "20 - PRODUTO",
                            "TOTAL DOS PRODUTOS", "1.100,00", "TOTAL DA NOTA", "100,00", "000000002",
                            "TOTAL CIDADE:", "AUTORIZADO", "100,00", "CANCELADO", "30,00", "TOTAL", "130,00",
                            "Cidade:", "SAO PAULO", "000000003", "TOTAL DOS PRODUTOS", "5,00",
                            "TOTAL CIDADE:", "AUTORIZADO", "0,00", "CANCELADO", "0,00", "TOTAL", "0,00",
                            "TOTAL PERIODO:", "AUTORIZADO", "100,00", "CANCELADO", "30,00", "TOTAL", "130,00",
                            "TOTAL GERAL:", "AUTORIZADO", "100,00", "CANCELADO", "30,00", "TOTAL", "130,00"}));
    // The customer's city code has to be replaced by the city name.
    EXPECT_FALSE(t.contains("3303302"));
}

TEST_F(RelatorioNfeTest, TotalPorCfopNaOrdemDeAparicao)
{
    // Newest note first: note 2 (6102), note 1 (5102), note 3 (5102 and 6102).
    nota({.numero = 1, .emissao = "2024-03-10 08:00:00", .produtos = 100.0, .total = 110.0});
    nota({.numero = 2, .emissao = "2024-03-10 09:00:00", .produtos = 1200.5, .total = 1200.5});
    nota({.numero = 3, .emissao = "2024-03-10 07:00:00", .produtos = 15.0, .total = 15.0});
    item(1, 1, 1, 1, "10", "5102", "100,00");
    item(1, 1, 2, 1, "10", "6102", "1.200,50");
    item(1, 1, 2, 2, "10", "6102", "0,00");
    // Entered with 6102 first, but within the note the report is expected to print 5102 first.
    item(1, 1, 3, 1, "10", "6102", "10,00");
    item(1, 1, 3, 2, "10", "5102", "5,00");
    abre();
    periodo("10/03/2024", "10/03/2024");
    const QString t = relatorio(TipoRelatorioNfe::TotalCfop);
    // Note 1: its 10% over the products goes to its only CFOP.
    EXPECT_TRUE(emOrdem(t, {"000000002", "6102", "1.200,50", "TOTAL DA NOTA", "1.200,50", "000000001", "5102",
                            "110,00", "TOTAL DA NOTA", "110,00", "000000003", "5102", "5,00", "6102", "10,00",
                            "TOTAL CFOP 6102: 1.210,50", "TOTAL CFOP 5102: 115,00"}));
    // One closing line per CFOP: 6102 adds 1.200,50 + 0,00 + 10,00 and 5102 adds 110,00 + 5,00.
    // Their order follows the first appearance in the report, so 6102 from note 2 leads.
    EXPECT_EQ(t.count("TOTAL CFOP"), 2);
}

// A note whose "TOTAL DA NOTA" is empty adds 0 to its city, day and report.
TEST(RelatorioDetalhadoTest, TotalDaNotaVazioSomaZero)
{
    testsupport::AmbienteTemporario amb;
    QTemporaryDir dir;
    // The values have to follow the order of the column names given to Registros below, fifteen of
    // each.
    auto linha = [](const char* numero, const char* situacao, QVariant total) {
        return QVector<QVariant> {QDate(2024, 3, 10), "NITEROI", numero, "VENDA", "CLIENTE", situacao, total, "1",
                                  "10 - PRODUTO", "12345678", "5102", "000", "5,00", "1", "5,00"};
    };
    core::Registros linhas({"DATAEMISSAO", "CIDADE", "NUMERO", "NATUREZAOPERACAO", "DESTINATARIO", "SITUACAO",
                            "TOTAL", "ITEM", "PRODUTO", "NCM", "CFOP", "CST", "VALUNI", "QTD", "VALTOT"},
                           {linha("001000000001", "AUTORIZADO", QString()), linha("001000000002", "AUTORIZADO", 12.5),
                            linha("001000000003", "CANCELADO", QString(""))});
    reports::Relatorio r = RelatorioNotasDetalhado(std::move(linhas));
    const QString arquivo = dir.filePath("detalhado.pdf");
    ASSERT_TRUE(r.geraPdf(arquivo));
    const QString t = testsupport::paginasPdf(arquivo).join("\n");
    // The cancelled line is printed with 0,00, and the authorised sum is 0 + 12,50.
    EXPECT_TRUE(emOrdem(t, {"001000000001", "TOTAL DA NOTA", "001000000002", "TOTAL DA NOTA", "12,50", "001000000003",
                            "TOTAL CIDADE:", "AUTORIZADO", "12,50", "CANCELADO", "0,00", "TOTAL", "12,50"}));
}

TEST(RelatorioIcmsTest, SomasDeEntradaESaidaPorDiaEGeral)
{
    testsupport::AmbienteTemporario amb;
    QTemporaryDir dir;
    // The amounts are passed as text in Brazilian format, so the layout has to convert "1.000,00"
    // before adding.
    auto linha = [](const char* data, const char* tipo, const char* icms, const char* st) {
        return QVector<QVariant> {QDate::fromString(data, "dd/MM/yyyy"), tipo, "DESTINO", "NFe123", "VENDA",
                                  QString(icms), QString(st)};
    };
    // Rows come in date order, but on the first day an exit stands between two entries, so the
    // sums cannot rely on equal types being next to each other.
    core::Registros linhas({"DATA", "TIPO", "DEST", "CHAVE", "NATUREZA", "ICMS", "ICMSST"},
                           {linha("01/03/2024", "ENTRADA", "10,00", "1,00"), linha("01/03/2024", "SAIDA", "20,00", "2,00"),
                            linha("01/03/2024", "ENTRADA", "5,50", "0,50"), linha("02/03/2024", "SAIDA", "1.000,00", "0,00")});
    reports::Relatorio r = RelatorioIcms(std::move(linhas), "Periodo de 01/03/2024 a 02/03/2024");
    const QString arquivo = dir.filePath("icms.pdf");
    ASSERT_TRUE(r.geraPdf(arquivo));
    const QString t = testsupport::paginasPdf(arquivo).join("\n");
    // The first day's entries give 10,00 + 5,50 = 15,50 and 1,00 + 0,50 = 1,50. The second day has
    // no entry but still prints "ENTRADA:" with zeros. The closing exits are 20,00 + 1.000,00 =
    // 1.020,00.
    EXPECT_TRUE(emOrdem(t, {"RELATÓRIO DE ICMS/ICMS ST", "Periodo de 01/03/2024 a 02/03/2024", "01/03/2024",
                            "ENTRADA:", "15,50", "1,50", "SAIDA:", "20,00", "2,00", "02/03/2024", "ENTRADA:", "0,00",
                            "0,00", "SAIDA:", "1.000,00", "0,00", "ENTRADA:", "15,50", "1,50", "SAIDA:", "1.020,00",
                            "2,00"}));
}

} // namespace
