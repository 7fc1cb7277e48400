/*
 * Drives the cost-centre form and its printed report against a test database, checking both what
 * the widgets show and what the table holds. A base fixture wires up the program, connects the
 * shared connection and empties the tables; the form fixture adds the operator's right and a form
 * opened on first use; the report fixture adds seeding of customers and amounts and turns the PDF
 * into text. A test usually inserts rows first and calls form() afterwards, because opening is
 * when the grid is filled and the next code proposed. Expected messages are scripted before the
 * click that raises them.
 */
#include "abertura.h"

#include "registers/frmcadcentrocusto.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

// Looked up at each call instead of being kept, so nothing touches the connection before the
// fixture has connected it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");

// The condition is spliced into the statement and the values are bound to its question marks. With
// no arguments it counts every row, centres marked deleted included, so an unchanged count also
// proves that a save updated instead of inserting.
int contagem(const QString& condicao = "1=1", const QVariantList& valores = {})
{
    return cx().consulta("SELECT COUNT(*) FROM CENTRO_CUSTO WHERE " + condicao, valores).campo(0).toInt();
}

// Description and status of a centre.
QStringList centro(const QString& codigo)
{
    const core::Registros r =
        cx().consulta("SELECT CCUSTO_DSC, CCUSTO_STATUS FROM CENTRO_CUSTO WHERE CCUSTO_COD = ?", {codigo});
    // A missing row gives a one-element list, which can't equal the two-element lists the tests
    // expect, so the failure prints this marker instead of reading a field from an empty result.
    if (r.eof())
        return {"<sem linha>"};
    return {r.texto(0), r.texto(1)};
}

// Writes straight to the table, past the form's checks and quote removal. Status "S" is active and
// "N" deleted; the customer defaults to an empty string, which the report treats as no customer.
void insere(const QString& codigo, const QString& dsc, const QString& status = "S", const QString& cliente = "")
{
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_STATUS, CCUSTO_CLI) VALUES (?, ?, ?, ?)",
                 {codigo, dsc, status, cliente});
}

struct Base : testing::Test {
    testsupport::AmbienteTemporario amb;
    Base()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Rows left by an earlier test would change the proposed codes and the report totals: code
        // 1 is proposed only while CENTRO_CUSTO is empty. Table names can't be bound as
        // parameters, hence the concatenation.
        for (const char* t : {"CENTRO_CUSTO", "CLIENTES", "CONTAS", "CONTAS_RECEBER"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
    }
};

const QString REATIVA = u"Registro excluido, deseja reativalo ?"_qs;
const QString EXCLUI = u"Deseja realmente excluir esse registro ?"_qs;

// The form as the menu opens it: from the registry, through the rights gate.
struct CentroCusto : Base {
    // Null until form() is first called. Being a member of the derived fixture, it is destroyed
    // before the environment held by Base.
    std::unique_ptr<registers::frmCadCentroCusto> m_form;
    // Granted in the constructor because abre() passes the rights gate, and a test may open the
    // form in its first line.
    CentroCusto() { registerstest::concedeDireitos("frmCadCentroCusto", {}); }
    // Builds a new form at each call and hands over ownership, which lets a test hold a second
    // form beside m_form to play another workstation.
    static std::unique_ptr<registers::frmCadCentroCusto> abre()
    {
        return registerstest::abrePeloPortao<registers::frmCadCentroCusto>("frmCadCentroCusto",
                                                                           "Cadastro de Centro de Custo");
    }
    // The opening is deferred so that the test chooses its moment. A bare form() call in a test is
    // therefore a real step: it fixes which rows the grid and the proposed code start from.
    registers::frmCadCentroCusto& form()
    {
        if (!m_form)
            m_form = abre();
        return *m_form;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // Finds the box by object name, so the spelling and letter case must match the form's exactly;
    // findChild returns null for a name that isn't there.
    QLineEdit* w(const char* nome) { return form().findChild<QLineEdit*>(nome); }
    QString texto(const char* nome) { return w(nome)->text(); }
    core::Grade* grade() { return form().findChild<core::Grade*>("GRID"); }
    // Delivers the focus-out event directly, so the box's leave handling runs without the window
    // being shown or active. The real focus doesn't move.
    void sai(const char* nome)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w(nome), &fe);
    }
    // Setting the text alone loads nothing; leaving the box is what looks the code up, and it may
    // raise the reactivation question, which has to be scripted beforehand.
    void digitaCodigo(const QString& codigo)
    {
        w("TXTCODIGO")->setText(codigo);
        sai("TXTCODIGO");
    }
    // Starts at row 1 because row 0 holds the headings. The grid keeps an empty row at the end, so
    // the list closes with an empty string: one active centre gives {"UM", ""}.
    QStringList colunaDaGrade(int coluna)
    {
        QStringList l;
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, coluna);
        return l;
    }
};

TEST_F(CentroCusto, AbrePropondoCodigoComGradeVazia)
{
    EXPECT_EQ(form().windowTitle(), "Cadastro de Centro de Custo");
    EXPECT_EQ(texto("TXTCODIGO"), "1");
    EXPECT_EQ(texto("TXTVALOR"), "0,00");
    EXPECT_EQ(w("txtDescricao")->toolTip(), "F1 - Pesquisa Centro de Custo");
    // The heading plus the empty last row; no centre is listed yet.
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(grade()->TextMatrix(0, 0), u"Código"_qs);
    EXPECT_EQ(grade()->TextMatrix(0, 1), u"Descrição"_qs);
    // At 96 dpi a pixel is 15 twips: 6005 / 15 is 400.33, so 400 whole pixels read back as 6000, 5
    // away and inside the one-pixel tolerance.
    EXPECT_NEAR(grade()->ColWidth(1), 6005, 15);   // twips through whole pixels
}

TEST_F(CentroCusto, GradeAscendentePorDescricaoSemExcluidos)
{
    insere("1", "MANUTENCAO");
    insere("2", "ADMINISTRATIVO");
    insere("3", "BAIXADO", "N");
    insere("4", "OBRAS");
    insere("5", "COMERCIAL");
    form();
    // Sorted by description, which puts the codes in the order 2, 5, 1, 4. Centre 3 is marked "N"
    // and stays out.
    EXPECT_EQ(colunaDaGrade(1), (QStringList {"ADMINISTRATIVO", "COMERCIAL", "MANUTENCAO", "OBRAS", ""}));
    EXPECT_EQ(colunaDaGrade(0), (QStringList {"2", "5", "1", "4", ""}));
    // One above the highest code, 5. The code of the deleted centre isn't offered again.
    EXPECT_EQ(texto("TXTCODIGO"), "6");
}

TEST_F(CentroCusto, SalvaNovoEAtualizaExistenteAtivoOuExcluido)
{
    // The highest code belongs to the deleted centre: 8 still counts, so the form proposes 9 for
    // the new one.
    insere("7", "ANTIGO");
    insere("8", "EXCLUIDO", "N");
    form();
    // New code: inserted active.
    w("txtDescricao")->setText("VENDAS");
    clica("CMDSALVAR");
    EXPECT_EQ(centro("9"), (QStringList {"VENDAS", "S"}));
    EXPECT_EQ(texto("TXTCODIGO"), "10");
    EXPECT_EQ(texto("txtDescricao"), "");
    // Heading, centres 7 and 9, and the empty row make 4; the deleted 8 isn't shown.
    EXPECT_EQ(grade()->Rows(), 4);

    // Existing active: loaded on leaving the code box, updated.
    digitaCodigo("7");
    EXPECT_EQ(texto("txtDescricao"), "ANTIGO");
    w("txtDescricao")->setText("ANTIGO RENOMEADO");
    clica("CMDSALVAR");
    EXPECT_EQ(centro("7"), (QStringList {"ANTIGO RENOMEADO", "S"}));

    // Existing deleted: reactivated, then updated and active.
    {
        testsupport::ScriptedInteraction roteiro;
        // The first button is the answer given. The script's block closes right after the code is
        // typed, so the question has to come on leaving the box, not at the later save.
        roteiro.expect(Icon::Question, ATENCAO, REATIVA, Button::Yes, Button::No);
        digitaCodigo("8");
    }
    // Answering Yes writes the active status at once, before "Salvar" is pressed, and the grid and
    // description follow.
    EXPECT_EQ(centro("8"), (QStringList {"EXCLUIDO", "S"}));
    EXPECT_TRUE(colunaDaGrade(0).contains("8"));
    EXPECT_EQ(texto("txtDescricao"), "EXCLUIDO");
    w("txtDescricao")->setText("REATIVADO");
    clica("CMDSALVAR");
    EXPECT_EQ(centro("8"), (QStringList {"REATIVADO", "S"}));
    // Codes 7, 8 and 9: both later saves updated their rows.
    EXPECT_EQ(contagem(), 3);
}

TEST_F(CentroCusto, ExcluidoRespondidoNaoDaFormularioVazioComCodigoNovo)
{
    insere("3", "EXCLUIDO", "N");
    form();
    w("txtDescricao")->setText("DIGITADO");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, REATIVA, Button::No, Button::No);
    digitaCodigo("3");
    // Declining drops even the description typed beforehand, and the next code is 3 + 1, counted
    // from the deleted row.
    EXPECT_EQ(texto("txtDescricao"), "");
    EXPECT_EQ(texto("TXTCODIGO"), "4");
    EXPECT_EQ(centro("3"), (QStringList {"EXCLUIDO", "N"}));
}

TEST_F(CentroCusto, CodigoOuDescricaoVaziosAvisamENadaGravam)
{
    form();
    // The last member names the box at fault, which the form must both empty and focus.
    struct Caso { const char* cod; const char* desc; const char* msg; const char* esvaziado; };
    const Caso casos[] = {
        {"  ", "ALGO", "Código invalido, verifique", "TXTCODIGO"},
        {"''", "ALGO", "Código invalido, verifique", "TXTCODIGO"},   // nothing left once quotes go
        {"5", "   ", "Descrição invalida, verifique", "txtDescricao"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.msg);
        // Both boxes are set again in each round because the previous refusal emptied one of them.
        w("TXTCODIGO")->setText(c.cod);
        w("txtDescricao")->setText(c.desc);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, c.msg, Button::Ok);
        clica("CMDSALVAR");
        EXPECT_EQ(contagem(), 0);
        EXPECT_EQ(texto(c.esvaziado), "");
        // The form's own focusWidget() answers even for a window that was never shown, unlike the
        // application-wide one.
        EXPECT_EQ(form().focusWidget(), w(c.esvaziado));
    }
}

TEST_F(CentroCusto, ExcluiMarcandoN)
{
    insere("1", "UM");
    insere("2", "DOIS");
    form();
    // The form opens with code 3 proposed, so the box has to be emptied to reach the "nothing
    // selected" message.
    w("TXTCODIGO")->clear();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Nenhum registro selecionado, verifique", Button::Ok);
        clica("CMDEXCLUIR");
    }
    digitaCodigo("2");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, EXCLUI, Button::No, Button::No);
        clica("CMDEXCLUIR");
    }
    EXPECT_EQ(centro("2"), (QStringList {"DOIS", "S"}));
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, EXCLUI, Button::Yes, Button::No);
        clica("CMDEXCLUIR");
    }
    // Deletion keeps the row and only turns its status to "N". Afterwards the code box is left
    // empty, with no new code proposed, and the focus goes to the button that starts a new centre.
    EXPECT_EQ(centro("2"), (QStringList {"DOIS", "N"}));
    EXPECT_EQ(texto("TXTCODIGO"), "");
    EXPECT_EQ(texto("txtDescricao"), "");
    EXPECT_EQ(colunaDaGrade(1), (QStringList {"UM", ""}));
    EXPECT_EQ(form().focusWidget(), form().findChild<QPushButton*>("CMDNOVO"));
}

TEST_F(CentroCusto, DuploCliqueCarregaPeloTituloDaColuna)
{
    insere("10", "BETA");
    insere("20", "ALFA");
    form();
    w("txtDescricao")->setText("INALTERADO");
    registerstest::duploClique(grade(), 3);   // the empty last row
    EXPECT_EQ(texto("txtDescricao"), "INALTERADO");
    // Row 1 is ALFA, code 20, because the grid is sorted by description although 10 has the lower
    // code.
    registerstest::duploClique(grade(), 1);
    EXPECT_EQ(texto("TXTCODIGO"), "20");
    EXPECT_EQ(texto("txtDescricao"), "ALFA");
    EXPECT_EQ(form().focusWidget(), w("TXTCODIGO"));
    w("txtDescricao")->setText("ALFA 2");
    clica("CMDSALVAR");
    EXPECT_EQ(centro("20"), (QStringList {"ALFA 2", "S"}));
    EXPECT_EQ(contagem(), 2);
}

TEST_F(CentroCusto, SairEEscFechamSemPergunta)
{
    // An empty script: any message raised while closing fails the test.
    testsupport::ScriptedInteraction semPergunta;
    form().show();
    clica("cmdsair");
    EXPECT_FALSE(form().isVisible());
    form().show();
    QTest::keyClick(w("txtDescricao"), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(CentroCusto, F1AbreAPesquisaDeCentros)
{
    insere("1", "UM");
    form();
    testsupport::ScriptedInteraction roteiro;
    QString titulo;
    // The handler stands in for the user: it runs with the dialog open and its return value
    // becomes the dialog's result. The title is copied out because the dialog may be gone after
    // the key press returns.
    roteiro.expectModal("FrmPesquisaAvancada", [&](QDialog* d) {
        titulo = d->windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(w("txtDescricao"), Qt::Key_F1);
    EXPECT_TRUE(titulo.contains("PESQUISA DE CENTRO DE CUSTO", Qt::CaseInsensitive)) << titulo.toStdString();
}

// A proposed code another workstation used meanwhile: a new centre under the
// next code, the other centre untouched; two forms saving at once keep both.
TEST_F(CentroCusto, CodigoUsadoEmOutroTerminalViraCentroNovo)
{
    form();
    ASSERT_EQ(texto("TXTCODIGO"), "1");
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    // Inserted after the form proposed code 1, so the proposal is already stale when "Salvar" is
    // pressed.
    outra.executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC, CCUSTO_STATUS) VALUES ('1', 'DA OUTRA', 'S')");
    w("txtDescricao")->setText("DESTA");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO,
                       u"O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2."_qs,
                       Button::Ok);
        clica("CMDSALVAR");
    }
    EXPECT_EQ(centro("1"), (QStringList {"DA OUTRA", "S"}));
    EXPECT_EQ(centro("2"), (QStringList {"DESTA", "S"}));

    const std::unique_ptr<registers::frmCadCentroCusto> outro = abre();
    // The second form opened with codes 1 and 2 taken and proposes 3; a new record on the first
    // form brings it to 3 as well. The assertion below confirms the clash before the saves rely on
    // it.
    clica("CMDNOVO");
    ASSERT_EQ(texto("TXTCODIGO"), outro->findChild<QLineEdit*>("TXTCODIGO")->text());
    w("txtDescricao")->setText("PRIMEIRO");
    outro->findChild<QLineEdit*>("txtDescricao")->setText("SEGUNDO");
    // The first save gets code 3 without a message; the second finds it taken and moves to 4.
    clica("CMDSALVAR");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO,
                       u"O código 3 já foi usado em outro terminal; o registro foi gravado com o código 4."_qs,
                       Button::Ok);
        registerstest::clica(outro.get(), "CMDSALVAR");
    }
    EXPECT_EQ(centro("3"), (QStringList {"PRIMEIRO", "S"}));
    EXPECT_EQ(centro("4"), (QStringList {"SEGUNDO", "S"}));

    // A free code that is not a number is kept as typed.
    w("TXTCODIGO")->setText("ADM");
    w("txtDescricao")->setText("ADMINISTRACAO");
    clica("CMDSALVAR");
    EXPECT_EQ(centro("ADM"), (QStringList {"ADMINISTRACAO", "S"}));
}

TEST_F(CentroCusto, TextosRuinsEValorSoFormatado)
{
    form();
    w("TXTCODIGO")->setText("A'1");
    w("txtDescricao")->setText(u"D'AVILA \"OBRAS\" \\"_qs);
    clica("CMDSALVAR");
    // Single and double quotes are removed from the code and the description, while the backslash
    // is stored as typed.
    EXPECT_EQ(centro("A1"), (QStringList {u"DAVILA OBRAS \\"_qs, "S"}));

    for (const char* caixa : {"TXTCODIGO", "txtDescricao"}) {
        w(caixa)->clear();
        QTest::keyClicks(w(caixa), QString(120, u'C'));
        // Of 120 typed characters the box takes 100, and the save below stores all 100 as the
        // code.
        EXPECT_EQ(texto(caixa).size(), 100) << caixa;
    }
    clica("CMDSALVAR");
    EXPECT_EQ(centro(QString(100, u'C')).value(0), QString(100, u'C'));

    w("txtDescricao")->setText(u"OBRA ✓"_qs);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO,
                       u"O campo Descrição contém o caractere \"✓\", que não pode ser gravado, verifique."_qs,
                       Button::Ok);
        clica("CMDSALVAR");
    }
    // Still only A1 and the 100-character code: the refusal names the field and the character,
    // writes nothing and leaves the typed text in place.
    EXPECT_EQ(contagem(), 2);
    EXPECT_EQ(texto("txtDescricao"), u"OBRA ✓"_qs);

    // The value is formatted on leaving and never stored.
    w("TXTVALOR")->setText("1234,5");
    sai("TXTVALOR");
    // Leaving the box adds the thousands point and pads to two decimals; text that isn't a number
    // is left alone.
    EXPECT_EQ(texto("TXTVALOR"), "1.234,50");
    w("TXTVALOR")->setText("abc");
    sai("TXTVALOR");
    EXPECT_EQ(texto("TXTVALOR"), "abc");
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CENTRO_CUSTO WHERE CCUSTO_VAL <> 0").campo(0).toInt(), 0);
}

// ---------------------------------------------------------------------------
// The cost-centre report.

struct Relatorio : CentroCusto {
    static void cliente(int cod, const QString& nome)
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (?, ?)", {cod, nome});
    }
    // Status "S" marks a paid row, and what counts is amount - discount + addition. Discount and
    // addition default to 0 here, so a row with those columns left out has to be inserted by hand.
    static void receber(const QString& centro, const char* status, const QVariant& valor,
                        const QVariant& desconto = 0, const QVariant& acrescimo = 0)
    {
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_LOJA, COR_CCUSTO, COR_STATUS, COR_VARPAC, COR_DESCONTO, "
                     "COR_ACRESC) VALUES ('A', ?, ?, ?, ?, ?)",
                     {centro, status, valor, desconto, acrescimo});
    }
    static void pagar(const QString& centro, const char* status, const QVariant& valor,
                      const QVariant& desconto = 0, const QVariant& acrescimo = 0)
    {
        cx().executa("INSERT INTO CONTAS (CON_LOJA, CON_CCUSTO, CON_STATUS, CON_VARPAC, CON_DESCONTO, CON_ACRESC) "
                     "VALUES ('A', ?, ?, ?, ?, ?)",
                     {centro, status, valor, desconto, acrescimo});
    }
    // The report's pages as text, lines with their blanks squeezed to one.
    static QString impresso()
    {
        // The directory and the PDF vanish when the function returns, so the text is extracted
        // before that.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("centros.pdf");
        EXPECT_TRUE(registers::RelatorioCentroCusto(registers::ConsultaCentroCusto()).geraPdf(pdf));
        // Only blanks and tabs are squeezed. Line breaks stay, so an expected row must match
        // within one printed line.
        return testsupport::paginasPdf(pdf).join('\n').replace(QRegularExpression("[ \t]+"), " ");
    }
};

TEST_F(Relatorio, RecebidosSemPagosImprimemZeroVirgulaZeroZero)
{
    cliente(5, "CONSTRUTORA");
    insere("1", "OBRA A", "S", "5");
    receber("1", "S", 100);
    const QString t = impresso();
    EXPECT_TRUE(t.contains("Relatorio de Centros de Custo")) << t.toStdString();
    EXPECT_TRUE(t.contains(u"Data de Emissão: "_qs + QDate::currentDate().toString("dd/MM/yyyy"))) << t.toStdString();
    EXPECT_TRUE(t.contains(u"Código Descrição Entrada Cod.Cli Nome Saida Total"_qs)) << t.toStdString();
    // A side with no paid rows prints as 0,00, while summed amounts carry three decimals.
    EXPECT_TRUE(t.contains("1 OBRA A 100,000 5 CONSTRUTORA 0,00 100,000")) << t.toStdString();
    EXPECT_TRUE(t.contains("Totais 100,000 0,00 100,000")) << t.toStdString();
}

TEST_F(Relatorio, SomasVerdadeirasSoDosPagosESoDeCentrosComCliente)
{
    cliente(5, "CONSTRUTORA");
    cliente(6, "PADARIA");
    cliente(0, "CLIENTE ZERO");   // a blank customer code is no customer, not this one
    insere("1", "OBRA A", "S", "5");
    insere("2", "OBRA B", "S", "6");
    insere("3", "OBRA C", "S", "5");
    insere("4", "SEM CLIENTE", "S");
    insere("5", "CLIENTE INEXISTENTE", "S", "999");
    insere("6", "EXCLUIDO", "N", "5");
    receber("1", "S", 100);
    // Two paid receivables and three paid payables on one centre: neither side multiplies the other.
    receber("2", "S", 60, 10, 0);          // 50,00
    receber("2", "S", 40.5, 0, 2.25);      // 42,75
    receber("2", "N", 1000);               // open: not counted
    pagar("2", "S", 10);
    pagar("2", "S", 20, 1, 0);             // 19,00
    pagar("2", "S", 5.125);
    pagar("2", "N", 999);                  // open: not counted
    // A paid row written without discount or addition counts its amount.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_LOJA, COR_CCUSTO, COR_STATUS, COR_VARPAC) VALUES ('A', '3', 'S', 7)");
    // Centres with no customer, with an unknown customer code, and marked deleted. Their amounts
    // must reach neither the rows nor the totals.
    for (const char* c : {"4", "5", "6"}) {
        receber(c, "S", 500);
        pagar(c, "S", 300);
    }
    const QString t = impresso();
    EXPECT_TRUE(t.contains("1 OBRA A 100,000 5 CONSTRUTORA 0,00 100,000")) << t.toStdString();
    // Received 50 + 42.75 = 92.75; paid 10 + 19 + 5.125 = 34.125; difference 58.625. Had the three
    // payables multiplied the receivables, the first figure would be 278.25.
    EXPECT_TRUE(t.contains("2 OBRA B 92,750 6 PADARIA 34,125 58,625")) << t.toStdString();
    EXPECT_TRUE(t.contains("3 OBRA C 7,000 5 CONSTRUTORA 0,00 7,000")) << t.toStdString();
    for (const char* fora : {"SEM CLIENTE", "CLIENTE INEXISTENTE", "EXCLUIDO", "CLIENTE ZERO", "500", "300"})
        EXPECT_FALSE(t.contains(fora)) << fora;
    // Entries 100 + 92.75 + 7 = 199.75, less 34.125, leaves 165.625.
    EXPECT_TRUE(t.contains("Totais 199,750 34,125 165,625")) << t.toStdString();
}

TEST_F(Relatorio, BotaoMostraAPreviaOuAvisaQueNadaHa)
{
    insere("1", "SEM CLIENTE", "S");
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Nenhuma informação encontrada", Button::Ok);
        clica("cmdrelatorio");
    }
    cliente(5, "CONSTRUTORA");
    // Giving the same centre an existing customer is enough for a preview, even with no amounts at
    // all. The form stays open, so the button must query again at each press.
    cx().executa("UPDATE CENTRO_CUSTO SET CCUSTO_CLI = '5'");
    testsupport::ScriptedInteraction roteiro;
    QString titulo;
    roteiro.expectModal("ActvCentroCusto", [&](QDialog* previa) {
        titulo = previa->windowTitle();
        return int(QDialog::Accepted);
    });
    clica("cmdrelatorio");
    EXPECT_EQ(titulo, "Relatorio de Centros de Custo");
}

} // namespace
