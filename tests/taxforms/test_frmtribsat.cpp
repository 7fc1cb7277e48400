/*
 * Drives the SAT tax dialog and its report through real widgets and a test database, then compares
 * control states, stored rows and PDF text with fixed expectations. The fixture connects the
 * database, empties three tables and pins the clock before a test body runs, and the dialog is
 * created only when a helper first asks for it. Helpers fill the controls and click the buttons,
 * while linha reads the result back from the table, bypassing the dialog. Messages have to be
 * queued in roteiro before the click that raises them, and verifyDone follows to check that they
 * appeared.
 */
#include "taxforms/frmtribsat.h"
#include "taxation/categorias.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "reports/engine/relatorio.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"
#include "support/pelomenu.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using taxation::frmTribSAT;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

std::string s(const QString& t) { return t.toStdString(); }

QStringList itens(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Starts at column 1, so the first column is left out and the text opens with the description. An
// empty column shows as two bars with nothing between them. "-" stands for no row, which the
// deletion test relies on.
std::string linha(const QString& codigo)
{
    core::Registros r = cx().consulta("SELECT * FROM TRIBUTACAO_SAT WHERE TS_CODIGO = ?", {codigo});
    if (r.eof())
        return "-";
    QStringList l;
    for (int c = 1; c < r.colunas(); ++c)
        l << r.texto(c);
    return s(l.join('|'));
}

// The first and the last origin of the SAT register's list.
const QString ORIGEM_0 = QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8");
// The dash after the 8 is an en dash, while ORIGEM_0 has a plain hyphen. escolhe looks for the
// exact text, so a hyphen here would find no entry.
const QString ORIGEM_8 =
    QStringLiteral("8 \u2013 Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70% (setenta por cento)");

struct Sat : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    std::unique_ptr<QDialog> m_form;

    Sat()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The tables are emptied for each test because the tests count on code 1 being the next
        // free one and on there being no products.
        for (const char* t : {"TRIBUTACAO_SAT", "PRODUTOS", "CADASTRO_CATEGORIA"})
            cx().executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The ICMS lists depend on the date and the report prints it, so the clock has to stand
        // still. 1 March 2024 falls after the cut at the end of 2015.
        platform::fixaAgora(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    }
    ~Sat() override
    {
        // The dialog goes first, while the clock is still pinned; only then is real time restored
        // for whatever test runs next.
        m_form.reset();
        platform::fixaAgora(std::nullopt);
    }
    // Built on first use, so a test can insert rows or move the clock beforehand. Later calls
    // return the same dialog, with whatever state the earlier steps left in it.
    frmTribSAT& form()
    {
        if (!m_form) {
            m_form.reset(core::criaFormulario("frmTribSAT", "Tributação SAT"));
            EXPECT_NE(dynamic_cast<frmTribSAT*>(m_form.get()), nullptr);
        }
        return *static_cast<frmTribSAT*>(m_form.get());
    }
    // With f null the search runs in the fixture's own dialog, creating it if needed. Passing f
    // lets the same helpers work on a second dialog. A missing child records a failure with its
    // name and returns null.
    template <class W = QLineEdit>
    W* w(const char* nome, QDialog* f = nullptr)
    {
        W* x = (f ? f : static_cast<QDialog*>(&form()))->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    QComboBox* lista(const char* nome, QDialog* f = nullptr) { return w<QComboBox>(nome, f); }
    // The entry must match in full and in case; an empty entrada picks the blank entry. The ASSERT
    // ends only this helper, so the calling test goes on after a failure.
    void escolhe(const char* nome, const QString& entrada, QDialog* f = nullptr)
    {
        QComboBox* c = lista(nome, f);
        const int i = c->findText(entrada, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << nome << " " << s(entrada);
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand to run the dialog's reaction.
        emit c->activated(i);
    }
    bool aberto(const char* nome) { return form().findChild<QWidget*>(nome)->isEnabled(); }
    // A combo box with this name is tried first; otherwise w looks for a line edit and reports it
    // if that is missing too.
    QString texto(const char* nome)
    {
        if (auto* c = form().findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    // Each group is chosen before its CST because the group decides the CST list. COFINSQTDE needs
    // no CST or type here: the dialog fills in 03 and "ALIQ R$" itself, as the saved rows show.
    void preenche(const char* descricao, QDialog* f = nullptr)
    {
        w("txtDescricao", f)->setText(descricao);
        escolhe("cmbTribICMS", "ICMS00", f);
        escolhe("cmdCSTICMS", "00", f);
        w("txtAliquotaICMS", f)->setText("18");
        escolhe("cmdTribPIS", "PISNT", f);
        escolhe("cmbCSTPIS", "04", f);
        escolhe("cmbTribCOFINS", "COFINSQTDE", f);
        w("txtAliqBaseCOFINS", f)->setText("0,5");
    }
    void adiciona(const char* pergunta = "Deseja adicionar essa tributação ?", Button resposta = Button::Yes,
                  QDialog* f = nullptr)
    {
        // The answer is queued before the click because click() runs the dialog's handler at once
        // and the question appears inside that call.
        roteiro.expect(Icon::Question, "Atenção", pergunta, resposta, Button::Yes);
        w<QPushButton>("cmdAdicionar", f)->click();
    }
};

} // namespace

// From 1 January 2016 the ICMS40 list loses CST 50 and the ICMSSN102 list gains 400. Both days are
// tried on the same group, so a shift of the limit by one day would show.
TEST_F(Sat, CorteDe31De12De2015NasListasDeIcms)
{
    struct Caso {
        QDate dia;
        const char* grupo;
        QStringList csts;
    } casos[] = {
        {QDate(2015, 12, 31), "ICMS40", {"40", "41", "50", "60"}},
        {QDate(2015, 12, 31), "ICMSSN102", {"102", "300", "500"}},
        {QDate(2016, 1, 1), "ICMS40", {"40", "41", "60"}},
        {QDate(2016, 1, 1), "ICMSSN102", {"102", "300", "400", "500"}},
        {QDate(2016, 1, 1), "ICMS00", {"00", "20", "90", ""}},
        {QDate(2016, 1, 1), "ICMSSN900", {"900", ""}},
    };
    for (const Caso& c : casos) {
        // The clock moves while the same dialog stays open, so the list has to be built from the
        // date at the moment the group is chosen, not when the dialog was created.
        platform::fixaAgora(QDateTime(c.dia, QTime(12, 0)));
        escolhe("cmbTribICMS", c.grupo);
        EXPECT_EQ(itens(lista("cmdCSTICMS")), c.csts) << c.grupo << " " << s(c.dia.toString());
        EXPECT_TRUE(aberto("cmdCSTICMS"));
        const bool aliquota = QString(c.grupo) == "ICMS00" || QString(c.grupo) == "ICMSSN900";
        EXPECT_EQ(aberto("txtAliquotaICMS"), aliquota) << c.grupo;
    }
    // The loop ended on ICMSSN900 and no CST was picked, so 900 shows that the first entry of the
    // new list is selected. A blank group then empties and closes the CST.
    EXPECT_EQ(s(texto("cmdCSTICMS")), "900");
    escolhe("cmbTribICMS", "");
    EXPECT_FALSE(aberto("cmdCSTICMS"));
    EXPECT_EQ(s(texto("cmdCSTICMS")), "");
}

// For each PIS group the table gives the CST shown, whether it can be changed, the type, whether
// that can be changed, and whether the rate is open. PISALIQ, for example, fixes the type at "ALIQ
// %" and leaves the CST to the operator. All cases share one dialog, so leftovers must go too: the
// 03 from PISQTDE has to be gone when PISNT follows.
TEST_F(Sat, GruposPisECofinsDecidemCstTipoEAliquota)
{
    struct Caso {
        const char* grupo;
        const char* cst;
        bool cstAberto;
        const char* tipo;
        bool tipoAberto;
        bool aliquotaAberta;
    } casos[] = {
        {"PISALIQ", "", true, "ALIQ %", false, true},  {"PISQTDE", "03", true, "ALIQ R$", false, true},
        {"PISNT", "", true, "", false, false},         {"PISSN", "49", true, "", false, false},
        {"PISST", "", false, "", true, true},          {"PISOUTR", "99", true, "", true, true},
    };
    for (const Caso& c : casos) {
        escolhe("cmdTribPIS", c.grupo);
        EXPECT_EQ(s(texto("cmbCSTPIS")), c.cst) << c.grupo;
        EXPECT_EQ(aberto("cmbCSTPIS"), c.cstAberto) << c.grupo;
        EXPECT_EQ(s(texto("cmbTipoCalcPIS")), c.tipo) << c.grupo;
        EXPECT_EQ(aberto("cmbTipoCalcPIS"), c.tipoAberto) << c.grupo;
        EXPECT_EQ(aberto("txtAliqBasePIS"), c.aliquotaAberta) << c.grupo;
    }
}

TEST_F(Sat, AdicionaGuardaOsTextosEDesabilitadosVaziosEComecaOutra)
{
    EXPECT_EQ(s(texto("txtCodigo")), "1");
    EXPECT_EQ(s(texto("cmbOrigem")), s(ORIGEM_0));
    EXPECT_EQ(lista("cmbOrigem")->count(), 9);
    escolhe("cmbOrigem", ORIGEM_8);
    // The single quotes are dropped on the way to the table: "SAT 'UM'" is stored as "SAT UM".
    preenche("SAT 'UM'");
    adiciona();
    roteiro.verifyDone();
    // After PISNT and 04 come two empty values, the type and rate that this group keeps closed.
    // COFINSQTDE then brings 03 and "ALIQ R$", with the typed 0,5 stored as it was entered.
    EXPECT_EQ(linha("1"), s(QStringLiteral("SAT UM|") + ORIGEM_8
                             + "|ICMS00|00|18|PISNT|04|||COFINSQTDE|03|ALIQ R$|0,5"));
    // After saving, the dialog is ready for the next profile, with code 2 and a blank description.
    EXPECT_EQ(s(texto("txtCodigo")), "2");
    EXPECT_EQ(s(texto("txtDescricao")), "");
    auto* g = w<core::Grade>("GRID");
    // Three rows are the heading, the saved profile and the blank last row.
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(s(g->TextMatrix(1, 0)), "1");
    EXPECT_EQ(s(g->TextMatrix(1, 2)), s(ORIGEM_8)) << "the en dash is no hyphen";

    // Loaded by a double click, changed; No to the change writes nothing.
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    testsupport::duploClique(*g, 2);   // the blank last row: no question
    roteiro.verifyDone();
    roteiro.expect(Icon::Question, "Atenção", "Deseja editar essa tributação ?", Button::Yes, Button::Yes);
    testsupport::duploClique(*g, 1);
    roteiro.verifyDone();
    EXPECT_EQ(s(texto("txtDescricao")), "SAT UM");
    EXPECT_EQ(s(texto("cmbTipoCalcCOFINS")), "ALIQ R$");
    w("txtDescricao")->setText("OUTRO");
    // The loaded code already has a row, so the same button now asks about a change instead of an
    // addition.
    adiciona("Deseja alterar essa tributação ?", Button::No);
    roteiro.verifyDone();
    EXPECT_EQ(linha("1").substr(0, 7), "SAT UM|");
    // Answering No also leaves the loaded profile: the code box is back at 2, the next free one.
    EXPECT_EQ(s(texto("txtCodigo")), "2");
}

TEST_F(Sat, ChecagensNaOrdemComFocoEAliquotaInvalida)
{
    preenche("X");
    escolhe("cmdTribPIS", "PISQTDE");
    w("txtAliqBasePIS")->setText("abc");
    // No add question is queued, so the check must stop the save before it is asked. PISQTDE sets
    // the type by itself, which leaves the bad rate as the thing to report.
    roteiro.expect(Icon::Critical, "Atenção", "Aliquota PIS invalida, verifique.", Button::Ok);
    w<QPushButton>("cmdAdicionar")->click();
    roteiro.verifyDone();
    // PISOUTR opens the type and leaves it blank, so this time the missing type is reported.
    escolhe("cmdTribPIS", "PISOUTR");
    roteiro.expect(Icon::Critical, "Atenção", "Tipo Calculo PIS não selecionado, verifique.", Button::Ok);
    w<QPushButton>("cmdAdicionar")->click();
    roteiro.verifyDone();
    // PISST is saved without a CST, which gives the empty value between PISST and "ALIQ %". The
    // row gets code 1, so the two refused clicks used up no code.
    escolhe("cmdTribPIS", "PISST");
    escolhe("cmbTipoCalcPIS", "ALIQ %");
    w("txtAliqBasePIS")->setText("1,65");
    adiciona();
    roteiro.verifyDone();
    EXPECT_EQ(linha("1"), s(QStringLiteral("X|") + ORIGEM_0
                             + "|ICMS00|00|18|PISST||ALIQ %|1,65|COFINSQTDE|03|ALIQ R$|0,5"));
}

TEST_F(Sat, CodigoSemLinhaNaoMudaNadaEAdicionaComEsseCodigo)
{
    preenche("DIGITADO");
    // Code 40 has no row. Return must keep the fields already typed, and the save then uses 40
    // instead of the next free code, still asking the add question.
    w("txtCodigo")->setText("40");
    QTest::keyClick(w("txtCodigo"), Qt::Key_Return);
    EXPECT_EQ(s(texto("txtDescricao")), "DIGITADO");
    adiciona();
    roteiro.verifyDone();
    EXPECT_EQ(linha("40").substr(0, 9), "DIGITADO|");
}

TEST_F(Sat, LinhaComCstForaDaListaCarregaComEleMostrado)
{
    // CST 50 under ICMS40 is no longer offered on the pinned date, yet a stored row may hold it.
    // The combo has to show the value without adding it to its list.
    cx().executa("INSERT INTO TRIBUTACAO_SAT (TS_CODIGO, TS_DESCRICAO, TS_ORIGEM, TS_TRIB_ICMS, TS_TRIB_ICMS_CST, "
                 "TS_TRIB_PIS, TS_TRIB_COFINS) VALUES (5, 'VELHA', 'x', 'ICMS40', '50', 'PISSN', 'COFINSSN')");
    w("txtCodigo")->setText("5");
    QTest::keyClick(w("txtCodigo"), Qt::Key_Return);
    EXPECT_EQ(s(texto("cmdCSTICMS")), "50");
    EXPECT_FALSE(itens(lista("cmdCSTICMS")).contains("50"));
}

TEST_F(Sat, ExcluirRecusaComProdutoMesmoExcluidoEAceitaSoComCategorias)
{
    cx().executa("INSERT INTO TRIBUTACAO_SAT (TS_CODIGO, TS_DESCRICAO) VALUES (1, 'DO PRODUTO'), (2, 'DA CATEGORIA')");
    // The product has PROD_STATUS 'E' and still blocks the deletion of profile 1. Profile 2 is
    // named only by a category, which does not block it.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS, PROD_TRIB_SAT) VALUES ('P1', 'X', 'E', '1')");
    cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC, CAT_TRIB_TRIB_SAT) VALUES (1, 'C', '2-DA CATEGORIA')");
    // Setting the text without Return is enough: the deletion goes by the code in the box, with no
    // row loaded first.
    w("txtCodigo")->setText("1");
    roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa tributação ?", Button::Yes, Button::Yes);
    roteiro.expect(Icon::Critical, "Atenção", "Existem produtos com essa tributação, remova antes de excluir.",
                   Button::Ok);
    w<QPushButton>("cmdExcluir")->click();
    roteiro.verifyDone();
    EXPECT_NE(linha("1"), "-");
    w("txtCodigo")->setText("2");
    roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa tributação ?", Button::Yes, Button::Yes);
    w<QPushButton>("cmdExcluir")->click();
    roteiro.verifyDone();
    EXPECT_EQ(linha("2"), "-");
    // The category keeps its "2-DA CATEGORIA" text after profile 2 is gone, as the deletion does
    // not touch it.
    EXPECT_EQ(s(cx().consulta("SELECT CAT_TRIB_TRIB_SAT FROM CADASTRO_CATEGORIA").texto(0)), "2-DA CATEGORIA");
}

TEST_F(Sat, DuasEstacoesComOMesmoCodigoNovoGuardamAsDuasSemPerguntarAlteracao)
{
    // Both dialogs must be open before either one saves, so that both hold code 1.
    frmTribSAT& a = form();
    auto b = std::unique_ptr<QDialog>(core::criaFormulario("frmTribSAT", "B"));
    EXPECT_EQ(s(w("txtCodigo", b.get())->text()), "1");
    preenche("DE A", &a);
    preenche("DE B", b.get());
    adiciona("Deseja adicionar essa tributação ?", Button::Yes, &a);
    // The two messages come from one click, so both are queued by hand instead of through
    // adiciona. Row 1 exists by now, but B must still ask to add, not to change, and then move to
    // code 2.
    roteiro.expect(Icon::Question, "Atenção", "Deseja adicionar essa tributação ?", Button::Yes, Button::Yes);
    roteiro.expect(Icon::Information, "Atenção",
                   "O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2.", Button::Ok);
    w<QPushButton>("cmdAdicionar", b.get())->click();
    roteiro.verifyDone();
    EXPECT_EQ(linha("1").substr(0, 5), "DE A|");
    EXPECT_EQ(linha("2").substr(0, 5), "DE B|");
}

TEST_F(Sat, RelatorioAgrupaSemTributacaoNumGrupoEAvisaSemProdutos)
{
    roteiro.expect(Icon::Information, "Atenção", "Nenhuma informação encontrada.", Button::Ok);
    w<QPushButton>("cmdRelatorio")->click();
    roteiro.verifyDone();

    cx().executa("INSERT INTO TRIBUTACAO_SAT (TS_CODIGO, TS_DESCRICAO, TS_TRIB_ICMS, TS_TRIB_PIS, TS_TRIB_COFINS) "
                 "VALUES (1, 'REVENDA SAT', 'ICMS00', 'PISALIQ', 'COFINSALIQ')");
    // B2 has a NULL profile and C3 an empty one, and both belong in the group without a profile.
    // A1 and D4 point to profile 1.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_CFOP, PROD_TRIB_SAT) VALUES "
                 "('A1', 'ARROZ', '5102', '1'), ('B2', 'BOLACHA', '5102', NULL), ('C3', 'CAFE', '5405', ''), "
                 "('D4', 'DOCE', '5102', '1')");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sat.pdf");
    ASSERT_TRUE(taxation::RelatorioTributacaoSat(taxation::ConsultaTributacaoSat()).geraPdf(pdf));
    // Runs of blanks become one space, so the searches do not depend on how the PDF text is
    // spaced.
    const QString t = testsupport::paginasPdf(pdf).join('\n').replace(QRegularExpression("[ \t]+"), " ");
    EXPECT_TRUE(t.contains(QString::fromUtf8("Relatório de Tributação SAT"))) << s(t);
    EXPECT_TRUE(t.contains(QString::fromUtf8("Data de Emissão: 01/03/2024"))) << s(t);
    // The label is printed once per group, so a count of 3 would mean that NULL and empty had been
    // split into two groups.
    EXPECT_EQ(t.count(QString::fromUtf8("Trib. COFINS")), 2) << "two groups: none and REVENDA SAT\n" << s(t);
    const int semGrupo = t.indexOf("BOLACHA");
    const int cafe = t.indexOf("CAFE");
    const int revenda = t.indexOf("REVENDA SAT");
    // indexOf gives -1 for text that is not found, and -1 would pass the less-than check that
    // follows.
    ASSERT_GE(semGrupo, 0);
    EXPECT_LT(semGrupo, revenda);
    EXPECT_LT(cafe, revenda) << "no profile and an empty one print in one group";
    EXPECT_GT(t.indexOf("ARROZ"), revenda);
    EXPECT_GT(t.indexOf("DOCE"), revenda);
}
