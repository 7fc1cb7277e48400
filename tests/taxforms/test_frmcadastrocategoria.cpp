/*
 * Takes the category register through new, save, reload, change and delete, and checks the three
 * tables behind it: the category row, its tax rules and its CFOP pairs. The fixture empties the
 * tables, seeds six tax rules and two CFOPs, and builds the window on first use. Helpers fill the
 * header, add the five rule types that a save demands, and queue the expected boxes before the
 * click that raises them. The script is one fixture member, so its queue must follow the order in
 * which the boxes appear. Direct SQL or a second window plays the other terminal.
 */
#include "taxforms/frmcadastrocategoria.h"
#include "taxation/categorias.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "support/pelomenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using taxation::FrmCadastroCategoria;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Comparisons go through std::string so that a failure prints readable text.
std::string s(const QString& t) { return t.toStdString(); }

QString u8(const char* t) { return QString::fromUtf8(t); }

// Takes the first column of the first row without testing for the end, so it suits queries that
// surely return a row, such as COUNT(*).
int conta(const char* sql, const QVariantList& v = {}) { return cx().consulta(QString::fromUtf8(sql), v).campo(0).toInt(); }

QString valor(const char* sql, const QVariantList& v = {}) { return cx().consulta(QString::fromUtf8(sql), v).texto(0); }

// These texts must equal the pick list entries in full, because escolhe looks for an exact,
// case-sensitive match. CST_ICMS is also stored in the seeded ICMS rule.
const char* const CST_ICMS = "00 - Tributada integralmente";
const char* const CST_PIS_01 = "01 - Operação Tributável com Alíquota Básica";
const char* const CST_PIS_04 = "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero";
const char* const CST_ENT_50 =
    "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno";

// The arguments are not in column order: direcao (SAIDA or ENTRADA) goes to TRIB_TIPO and tipoCst
// (ICMS, PIS and so on) to TRIB_TIPO_CST.
void regra(const char* codigo, const char* nome, const char* tipoCst, const char* direcao, const char* cst)
{
    cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST) "
                 "VALUES (?,?,?,?,?)",
                 {codigo, u8(nome), direcao, tipoCst, u8(cst)});
}

// What a saved category holds: its row's columns, its rules and its CFOP pairs, as text.
std::string categoria(const QString& codigo)
{
    core::Registros r = cx().consulta("SELECT CAT_DESC, CAT_CST_ICMS, CAT_TRIB_ICMS, CAT_TRIB_ORIGEM, CAT_TRIB_TRIB_SAT, "
                                      "CAT_TRIB_IPI, CAT_TRIB_ISSQN, CAT_TRIB_PADRAO FROM CADASTRO_CATEGORIA "
                                      "WHERE CAT_COD = ?",
                                      {codigo});
    // "-" stands for a category that does not exist, which is how the delete test recognises
    // success.
    if (r.eof())
        return "-";
    QStringList l;
    // NULL is spelled out, so a column saved as empty text can be told from one never filled.
    for (int c = 0; c < r.colunas(); ++c)
        l << (r.campo(c).isNull() ? QStringLiteral("NULL") : r.texto(c));
    // Each rule becomes type:first two characters of the CST:rule name, for instance PIS
    // SAIDA:04:PIS ISENTO. Sorting makes the text independent of the order of insertion.
    QStringList regras;
    for (core::Registros t = cx().consulta("SELECT CADCATTRIB_TIPO, LEFT(CADCATTRIB_CST, 2), CADCATTRIB_TRIB FROM "
                                           "CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = ? ORDER BY 1, 2, 3",
                                           {codigo});
         !t.eof(); t.proximo())
        regras << t.texto(0) + u':' + t.texto(1) + u':' + t.texto(2);
    QStringList cfops;
    for (core::Registros t = cx().consulta("SELECT CFOP, CFOPFORA FROM CFOP_CATEGORIA WHERE CAT = ? ORDER BY 1, 2", {codigo});
         !t.eof(); t.proximo())
        cfops << t.texto(0) + u'/' + t.texto(1);
    // The code itself is not part of the text, so two categories with different codes but the same
    // content compare equal.
    return s(l.join('|') + QStringLiteral(" [") + regras.join(',') + QStringLiteral("] [") + cfops.join(',') + u']');
}

struct Categorias : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    // Owned here and null until form() is first called. Resetting it makes the next call build a
    // fresh window.
    std::unique_ptr<QDialog> m_form;

    Categorias()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // TRIBUTACAO_SAT and CFOP are emptied too: one test counts on an empty SAT list, and
        // another on 5999 not being registered.
        for (const char* t : {"CADASTRO_CATEGORIA", "CADASTRO_CATEGORIA_TRIBUTACAO", "CFOP_CATEGORIA", "TRIBUTACAO",
                              "TRIBUTACAO_SAT", "CFOP"})
            cx().executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // One rule for each type that a save demands, plus one for IPI. Rule 2 is ISENTO, which
        // accepts PIS code 04 and refuses 01; the compatibility test rests on that.
        regra("1", "ICMS 18", "ICMS", "SAIDA", CST_ICMS);
        regra("2", "PIS ISENTO", "PIS", "SAIDA", "ISENTO");
        regra("3", "PIS ENT", "PIS", "ENTRADA", "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS");
        regra("4", "COF SAI", "COFINS", "SAIDA", "ALIQUOTA EM PORCENTAGEM");
        regra("5", "COF ENT", "COFINS", "ENTRADA", "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS");
        regra("6", "IPI IND", "IPI", "SAIDA", "50 - Saída Tributada");
        cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('5102', 'Venda'), ('6102', 'Venda fora')");
    }
    // Closes the window while the script and the temporary environment still exist.
    ~Categorias() override { m_form.reset(); }

    // The register as the program opens it: through the form registry.
    FrmCadastroCategoria& form()
    {
        if (!m_form) {
            m_form.reset(core::criaFormulario("FrmCadastroCategoria", "CADASTRO DE CATEGORIAS"));
            // The registry hands back a plain QDialog, so the real type is checked once here; the
            // static_cast below relies on it.
            EXPECT_NE(dynamic_cast<FrmCadastroCategoria*>(m_form.get()), nullptr);
        }
        return *static_cast<FrmCadastroCategoria*>(m_form.get());
    }
    // Looks a widget up by object name in f or, without f, in the fixture's window, which is built
    // if needed. A missing widget is reported by name and comes back as null.
    template <class W = QLineEdit>
    W* w(const char* nome, QDialog* f = nullptr)
    {
        W* x = (f ? f : static_cast<QDialog*>(&form()))->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    // Picks an entry as the operator would. The entry must already be in the list, so any choice
    // that fills the list has to come first.
    void escolhe(const char* nome, const QString& entrada, QDialog* f = nullptr)
    {
        auto* c = w<QComboBox>(nome, f);
        const int i = c->findText(entrada, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << nome << " " << s(entrada);
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // it is sent by hand for the form to react.
        emit c->activated(i);
    }
    QString texto(const char* nome)
    {
        // Searched with findChild and not w, because w would report a failure whenever the name
        // belongs to a line edit.
        if (auto* c = form().findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    // Sends the focus-out event directly, since setText moves no focus and the CFOP checks run
    // when the box is left.
    void sai(const char* nome)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(form().findChild<QWidget*>(nome), &fe);
    }
    void enter(const char* nome) { QTest::keyClick(w(nome), Qt::Key_Return); }
    // An empty cst leaves that box alone, as for ICMS, where choosing the rule brings its own CST.
    void adicionaRegra(const char* tipo, const char* cst, const char* nome, QDialog* f = nullptr)
    {
        escolhe("cmbTipoTrib", u8(tipo), f);
        if (*cst)
            escolhe("cmbcstadd", u8(cst), f);
        escolhe("cmdtribadd", u8(nome), f);
        w<QPushButton>("CMDADDTRIB", f)->click();
    }
    // Adds the five demanded rules except the one whose type equals falta; an empty falta skips
    // none. The CSTs are chosen to fit their rules, so no warning box comes up on the way.
    void todasAsRegrasMenos(const char* falta, QDialog* f = nullptr)
    {
        const std::tuple<const char*, const char*, const char*> regras[] = {
            {"ICMS SAIDA", "", "ICMS 18"},
            {"PIS SAIDA", CST_PIS_04, "PIS ISENTO"},
            {"PIS ENTRADA", CST_ENT_50, "PIS ENT"},
            {"COFINS SAIDA", CST_PIS_01, "COF SAI"},
            {"COFINS ENTRADA", CST_ENT_50, "COF ENT"},
        };
        for (const auto& [tipo, cst, nome] : regras)
            if (std::string(tipo) != falta)
                adicionaRegra(tipo, cst, nome, f);
    }
    // Fills only the header and leaves the code as it is. ICMS is picked by the rule's name alone,
    // while the IPI entry joins code and name: rule 6 appears as 6-IPI IND.
    void cabecalho(const char* descricao, QDialog* f = nullptr)
    {
        w("TXTDSCPRO", f)->setText(u8(descricao));
        escolhe("cmbcst", u8(CST_ICMS), f);
        escolhe("CMBTRIBICMS", "ICMS 18", f);
        escolhe("cmbIPI", "6-IPI IND", f);
    }
    // Each box is left right after being filled so that its check runs. Use it only with
    // registered codes, since it scripts no error box.
    void cfop(const char* dentro, const char* fora)
    {
        w("txtcfop")->setText(dentro);
        sai("txtcfop");
        w("txtcfopfora")->setText(fora);
        sai("txtcfopfora");
        w<QPushButton>("CMDADDCFOP")->click();
    }
    // The save question answered, then what follows it, then the click.
    void salva(Button resposta = Button::Yes, QDialog* f = nullptr, const std::function<void()>& depois = {})
    {
        roteiro.expect(Icon::Question, "Atenção", "Deseja salvar essa categoria ?", resposta, Button::No);
        if (depois)
            depois();
        w<QPushButton>("cmdSalvar", f)->click();
    }
    // A save answered with Yes that ends in one more box, either a success or another notice.
    void salvaCom(const char* mensagem, QDialog* f = nullptr)
    {
        salva(Button::Yes, f, [&] { roteiro.expect(Icon::Information, "Atenção", u8(mensagem), Button::Ok); });
    }
    // Saves a complete category without CFOP pairs under whatever code cmdNovo proposes, which is
    // 1 in an empty table.
    void salvaNova(const char* descricao)
    {
        w<QPushButton>("cmdNovo")->click();
        cabecalho(descricao);
        todasAsRegrasMenos("");
        salvaCom("Categoria salva com sucesso.");
        roteiro.verifyDone();
    }
    core::Grade* grade(const char* nome) { return w<core::Grade>(nome); }
};

} // namespace

TEST_F(Categorias, CadaTipoQueFaltaNaListaTemSuaMensagemENadaGrava)
{
    // In the first row the empty falta means no rules at all, and the PIS Entrada message shows
    // that this type is looked for first.
    const std::pair<const char*, const char*> casos[] = {
        {"", "Nenhuma tributação PIS Entrada encontrada, verifique."},
        {"PIS ENTRADA", "Nenhuma tributação PIS Entrada encontrada, verifique."},
        {"PIS SAIDA", "Nenhuma tributação PIS Saida encontrada, verifique."},
        {"COFINS ENTRADA", "Nenhuma tributação COFINS Entrada encontrada, verifique."},
        {"COFINS SAIDA", "Nenhuma tributação COFINS Saida encontrada, verifique."},
        {"ICMS SAIDA", "Nenhuma tributação ICMS Saida encontrada, verifique."},
    };
    for (const auto& [falta, mensagem] : casos) {
        // A new window for each case, so that rules added in the previous one cannot fill the gap
        // under test.
        m_form.reset();
        w<QPushButton>("cmdNovo")->click();
        cabecalho("SEM REGRA");
        if (*falta)
            todasAsRegrasMenos(falta);
        // The save question is not scripted, because a missing rule must stop the save before it
        // is asked.
        roteiro.expect(Icon::Information, "Atenção", u8(mensagem), Button::Ok);
        w<QPushButton>("cmdSalvar")->click();
        roteiro.verifyDone();
        EXPECT_EQ(s(texto("TXTDSCPRO")), "SEM REGRA") << "the form stays as it was";
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA"), 0);
}

TEST_F(Categorias, GravaLinhaRegrasECfopsMostraNaListaEComecaOutra)
{
    w<QPushButton>("cmdNovo")->click();
    EXPECT_EQ(s(texto("TXTCOD")), "1");
    cabecalho("REVENDA");
    escolhe("cmbOrigemMercadoria", taxation::ListaOrigemCategoria()[0]);
    todasAsRegrasMenos("");
    // The heading, five rules and the empty last row.
    EXPECT_EQ(grade("GRIDTRIBICMS")->Rows(), 7);
    // ICMS was added first and now stands in row 5, so new rules go in above the earlier ones.
    EXPECT_EQ(s(grade("GRIDTRIBICMS")->TextMatrix(5, 1)), CST_ICMS) << "the ICMS rule brought its CST";
    cfop("5102", "6102");
    salvaCom("Categoria salva com sucesso.");
    roteiro.verifyDone();
    // The empty fields are the SAT rule, the ISSQN rule and the default flag; they are stored as
    // empty text, since a NULL would show as such.
    EXPECT_EQ(categoria("1"),
              "REVENDA|00 - Tributada integralmente|ICMS 18|0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;||"
              "6-IPI IND|| [COFINS ENTRADA:50:COF ENT,COFINS SAIDA:01:COF SAI,ICMS SAIDA:00:ICMS 18,"
              "PIS ENTRADA:50:PIS ENT,PIS SAIDA:04:PIS ISENTO] [5102/6102]");
    EXPECT_EQ(s(texto("TXTCOD")), "2");
    EXPECT_EQ(s(texto("TXTDSCPRO")), "");
    EXPECT_EQ(s(texto("cmbISSQN")), "");
    // A cleared rule grid keeps its heading and one empty row, whereas the CFOP grid has no
    // heading and keeps only the empty row.
    EXPECT_EQ(grade("GRIDTRIBICMS")->Rows(), 2);
    EXPECT_EQ(grade("GRIDCFOP")->Rows(), 1);
    EXPECT_EQ(s(grade("grid")->TextMatrix(1, 1)), "REVENDA");

    // Loaded again, changed and saved: an update that replaces its lists.
    w("TXTCOD")->setText("1");
    enter("TXTCOD");
    EXPECT_EQ(s(texto("TXTDSCPRO")), "REVENDA");
    EXPECT_EQ(s(grade("GRIDCFOP")->TextMatrix(0, 0)), "5102");
    // The window is shown before the double click, which needs a visible grid to land on.
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    // The question has no title of its own: the application's.
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja remover este CFOP (5102|6102) ?", Button::Yes, Button::No);
    testsupport::duploClique(*grade("GRIDCFOP"), 0);
    w("TXTDSCPRO")->setText("REVENDA 2");
    salvaCom("Categoria alterada com sucesso.");
    roteiro.verifyDone();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CFOP_CATEGORIA"), 0);
    EXPECT_EQ(valor("SELECT CAT_DESC FROM CADASTRO_CATEGORIA WHERE CAT_COD = 1"), "REVENDA 2");
    // Five and not ten: the second save replaced the stored rules instead of adding to them.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = '1'"), 5);
}

TEST_F(Categorias, NaoASalvarNadaGravaEComecaNova)
{
    w<QPushButton>("cmdNovo")->click();
    cabecalho("NADA");
    todasAsRegrasMenos("");
    // Answering No does more than cancel: the typed data is dropped and a new record begins. The
    // code is 1 again because nothing was stored.
    salva(Button::No);
    roteiro.verifyDone();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO"), 0);
    EXPECT_EQ(s(texto("TXTCOD")), "1");
    EXPECT_EQ(s(texto("TXTDSCPRO")), "");
    EXPECT_EQ(grade("GRIDTRIBICMS")->Rows(), 2);
}

TEST_F(Categorias, CodigoDesconhecidoDigitadoNaoMudaNadaESalvarFazUmaCopia)
{
    salvaNova("ORIGINAL");
    w("TXTCOD")->setText("1");
    enter("TXTCOD");
    // No category has code 7, so Enter leaves ORIGINAL on screen with the new code above it, and
    // the save inserts instead of updating.
    w("TXTCOD")->setText("7");
    enter("TXTCOD");
    EXPECT_EQ(s(texto("TXTDSCPRO")), "ORIGINAL");
    // The 7 is the usual heading, five rules and empty row, and has nothing to do with the code
    // typed.
    EXPECT_EQ(grade("GRIDTRIBICMS")->Rows(), 7);
    salvaCom("Categoria salva com sucesso.");
    roteiro.verifyDone();
    const std::string original = categoria("1");
    EXPECT_EQ(categoria("7"), original);
    // Without this, two missing categories would compare equal as "-" and the test would pass.
    EXPECT_NE(original, "-");
}

TEST_F(Categorias, SegundaCategoriaPadraoPerguntaSimDeixaUmSoNaoMantemAsDuas)
{
    salvaNova("A");
    cx().executa("UPDATE CADASTRO_CATEGORIA SET CAT_TRIB_PADRAO = 'S' WHERE CAT_COD = 1");
    // No has to come first: only if A is still the default can the second round ask about it by
    // name. That second question is therefore also the proof that No changed nothing.
    for (Button resposta : {Button::No, Button::Yes}) {
        w<QPushButton>("cmdNovo")->click();
        cabecalho(resposta == Button::Yes ? "SIM" : "NAO");
        todasAsRegrasMenos("");
        w<QCheckBox>("chkPadraoProd")->setChecked(true);
        roteiro.expect(Icon::Question, "Atenção", "Deseja salvar essa categoria ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Categoria 'A' definida como padrão, deseja alterar ?", resposta,
                       Button::No);
        roteiro.expect(Icon::Information, "Atenção", "Categoria salva com sucesso.", Button::Ok);
        w<QPushButton>("cmdSalvar")->click();
        roteiro.verifyDone();
    }
    // COALESCE is needed because CONCAT with a NULL gives NULL, and GROUP_CONCAT would then leave
    // that category out of the list.
    EXPECT_EQ(s(valor("SELECT GROUP_CONCAT(CONCAT(CAT_DESC, '=', COALESCE(CAT_TRIB_PADRAO, 'NULL')) ORDER BY CAT_COD) "
                      "FROM CADASTRO_CATEGORIA")),
              "A=,NAO=,SIM=S");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA WHERE CAT_TRIB_PADRAO = 'S'"), 1);
}

TEST_F(Categorias, DesmarcarAPadraoPerguntaNaoMantemSimRemove)
{
    salvaNova("PADRAO");
    cx().executa("UPDATE CADASTRO_CATEGORIA SET CAT_TRIB_PADRAO = 'S' WHERE CAT_COD = 1");
    // No again goes first, because the Yes round needs the flag still set when the category is
    // reloaded.
    for (Button resposta : {Button::No, Button::Yes}) {
        w("TXTCOD")->setText("1");
        enter("TXTCOD");
        ASSERT_TRUE(w<QCheckBox>("chkPadraoProd")->isChecked());
        w<QCheckBox>("chkPadraoProd")->setChecked(false);
        roteiro.expect(Icon::Question, "Atenção", "Deseja salvar essa categoria ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "Atenção", "Deseja remover a categoria 'PADRAO' como padrão ?", resposta,
                       Button::No);
        roteiro.expect(Icon::Information, "Atenção", "Categoria alterada com sucesso.", Button::Ok);
        w<QPushButton>("cmdSalvar")->click();
        roteiro.verifyDone();
        // After No the stored flag stays S although the box was unchecked when saving.
        EXPECT_EQ(s(valor("SELECT CAT_TRIB_PADRAO FROM CADASTRO_CATEGORIA WHERE CAT_COD = 1")),
                  resposta == Button::No ? "S" : "");
    }
}

TEST_F(Categorias, CfopCurtoOuInexistenteTemSuaMensagemEOCampoSeEsvazia)
{
    w<QPushButton>("cmdNovo")->click();
    w("txtcfop")->setText("510");
    roteiro.expect(Icon::Critical, "Atenção", "O CFOP digitado é invalido, verifique", Button::Ok);
    sai("txtcfop");
    roteiro.verifyDone();
    EXPECT_EQ(s(texto("txtcfop")), "");
    // Four digits, so the length check passes and the code fails only because it is not in the
    // seeded CFOP table.
    w("txtcfopfora")->setText("5999");
    roteiro.expect(Icon::Critical, "Atenção", "O CFOP digitado é inexistente, verifique", Button::Ok);
    sai("txtcfopfora");
    roteiro.verifyDone();
    EXPECT_EQ(s(texto("txtcfopfora")), "");
    // The two registered codes must raise no box, which shows that the earlier errors left nothing
    // behind.
    cfop("5102", "6102");
    roteiro.verifyDone();
    EXPECT_EQ(grade("GRIDCFOP")->Rows(), 2);
}

TEST_F(Categorias, ParRepetidoERegraRepetidaAvisam)
{
    w<QPushButton>("cmdNovo")->click();
    cfop("5102", "6102");
    // Filled without leaving the boxes, so the repeat is found by the add button.
    w("txtcfop")->setText("5102");
    w("txtcfopfora")->setText("6102");
    roteiro.expect(Icon::Critical, "ATENÇÃO", "CFOP JÁ ADICIONADO", Button::Ok);
    w<QPushButton>("CMDADDCFOP")->click();
    roteiro.verifyDone();
    // Repeats only the inner code. The whole pair is compared, so 5102/5102 is accepted and the
    // grid grows to two pairs and the empty row.
    w("txtcfop")->setText("5102");
    w("txtcfopfora")->setText("5102");
    w<QPushButton>("CMDADDCFOP")->click();
    EXPECT_EQ(grade("GRIDCFOP")->Rows(), 3);
    adicionaRegra("ICMS SAIDA", "", "ICMS 18");
    roteiro.expect(Icon::Critical, "ATENÇÃO", "TRIBUTAÇÃO JÁ ADICIONADA", Button::Ok);
    adicionaRegra("ICMS SAIDA", "", "ICMS 18");
    roteiro.verifyDone();
    // The heading, one rule and the empty row: the repeated rule did not go in.
    EXPECT_EQ(grade("GRIDTRIBICMS")->Rows(), 3);
}

TEST_F(Categorias, CstIncompativelComARegraPisAvisaComOCodigoECompativelAdiciona)
{
    w<QPushButton>("cmdNovo")->click();
    // Once when the rule is picked, once more at "+".
    for (int i = 0; i < 2; ++i)
        roteiro.expect(Icon::Information, "Atenção",
                       "PIS '01' não compativel com a tributação 'PIS ISENTO', verifique.", Button::Ok);
    adicionaRegra("PIS SAIDA", CST_PIS_01, "PIS ISENTO");
    roteiro.verifyDone();
    // Only the heading and the empty row, so the warning at the add button also kept the rule out.
    EXPECT_EQ(grade("GRIDTRIBICMS")->Rows(), 2);
    adicionaRegra("PIS SAIDA", CST_PIS_04, "PIS ISENTO");
    roteiro.verifyDone();
    ASSERT_EQ(grade("GRIDTRIBICMS")->Rows(), 3);
    EXPECT_EQ(s(grade("GRIDTRIBICMS")->TextMatrix(1, 0)), "PIS SAIDA");
}

TEST_F(Categorias, RegraSemTipoCarregaESalvaComoIcmsSaida)
{
    salvaNova("VELHA");
    // Makes a stored rule that has no type. The form has to read it as ICMS SAIDA and write the
    // type back on the next save.
    cx().executa("UPDATE CADASTRO_CATEGORIA_TRIBUTACAO SET CADCATTRIB_TIPO = '' WHERE CADCATTRIB_TIPO = 'ICMS SAIDA'");
    w("TXTCOD")->setText("1");
    enter("TXTCOD");
    QStringList tipos;
    // Stops one row early to leave out the empty last row.
    for (int i = 1; i < grade("GRIDTRIBICMS")->Rows() - 1; ++i)
        tipos << grade("GRIDTRIBICMS")->TextMatrix(i, 0);
    EXPECT_TRUE(tipos.contains("ICMS SAIDA")) << s(tipos.join(','));
    salvaCom("Categoria alterada com sucesso.");
    roteiro.verifyDone();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_TIPO = 'ICMS SAIDA'"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_TIPO = ''"), 0);
}

TEST_F(Categorias, ExcluirRemoveRegrasECfops)
{
    // A second category is kept so the test can show that deleting code 2 does not touch the rules
    // of code 1.
    salvaNova("FICA");
    w<QPushButton>("cmdNovo")->click();
    cabecalho("SAI");
    todasAsRegrasMenos("");
    cfop("5102", "6102");
    salvaCom("Categoria salva com sucesso.");
    w("TXTCOD")->setText("2");
    enter("TXTCOD");
    roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa categoria ?", Button::Yes, Button::No);
    w<QPushButton>("cmdExcluir")->click();
    roteiro.verifyDone();
    EXPECT_EQ(categoria("2"), "-");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = '2'"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CFOP_CATEGORIA WHERE CAT = '2'"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = '1'"), 5);
    // With code 2 gone, the new record proposes it again.
    EXPECT_EQ(s(texto("TXTCOD")), "2");
}

TEST_F(Categorias, FalhaNosCfopsDeixaACategoriaComoEstava)
{
    salvaNova("ANTES");
    w("TXTCOD")->setText("1");
    enter("TXTCOD");
    cfop("5102", "6102");
    salvaCom("Categoria alterada com sucesso.");
    // Taken after a good save that already includes a CFOP pair, so the comparison below covers
    // all three tables.
    const std::string antes = categoria("1");
    w("TXTCOD")->setText("1");
    enter("TXTCOD");
    w("TXTDSCPRO")->setText("DEPOIS");
    // A pair the CFOP column cannot hold: refused when its row is written, after the
    // category and its rules.
    grade("GRIDCFOP")->adicionaCelulas({"51020000000", "6102"}, 0);
    salva(Button::Yes, nullptr, [&] {
        roteiro.expect(Icon::Critical, "Atenção", "CFOP DENTRO aceita no máximo 10 caracteres, verifique.", Button::Ok);
    });
    roteiro.verifyDone();
    // The new description and the rewritten rules must be undone together with the refused pair,
    // so the whole save stands or falls as one.
    EXPECT_EQ(categoria("1"), antes);
    EXPECT_EQ(s(texto("TXTDSCPRO")), "DEPOIS") << "the form keeps what was typed";
}

TEST_F(Categorias, DuasEstacoesComOMesmoCodigoNovoGuardamAsDuas)
{
    FrmCadastroCategoria& a = form();
    // Two windows in one process play the two terminals. Both propose code 1 because neither has
    // saved yet.
    auto b = std::unique_ptr<QDialog>(core::criaFormulario("FrmCadastroCategoria", "B"));
    w<QPushButton>("cmdNovo", &a)->click();
    w<QPushButton>("cmdNovo", b.get())->click();
    EXPECT_EQ(s(w("TXTCOD", &a)->text()), "1");
    EXPECT_EQ(s(w("TXTCOD", b.get())->text()), "1");
    cabecalho("DE A", &a);
    todasAsRegrasMenos("", &a);
    cabecalho("DE B", b.get());
    todasAsRegrasMenos("PIS SAIDA", b.get());
    adicionaRegra("PIS SAIDA", CST_PIS_04, "PIS ISENTO", b.get());
    // The same rule with another CST is not a repeat. It gives B six rules against A's five, so
    // the counts below reveal any mixing of the two lists.
    adicionaRegra("PIS SAIDA", "06 - Operação Tributável a Alíquota Zero", "PIS ISENTO", b.get());
    salvaCom("Categoria salva com sucesso.", &a);
    // The notice about the changed code comes after the success message, and the queue has to keep
    // that order.
    salva(Button::Yes, b.get(), [&] {
        roteiro.expect(Icon::Information, "Atenção", "Categoria salva com sucesso.", Button::Ok);
        roteiro.expect(Icon::Information, "Atenção",
                       "O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2.", Button::Ok);
    });
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT CAT_DESC FROM CADASTRO_CATEGORIA WHERE CAT_COD = 1"), "DE A");
    EXPECT_EQ(valor("SELECT CAT_DESC FROM CADASTRO_CATEGORIA WHERE CAT_COD = 2"), "DE B");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = '1'"), 5);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = '2'"), 6);
}

TEST_F(Categorias, EntradaRuimLetrasNoCodigoAspasECodigoAlemDoInteiro)
{
    w("TXTCOD")->clear();
    // The letters are dropped while typing, which leaves 12.
    QTest::keyClicks(w("TXTCOD"), "1a2b");
    EXPECT_EQ(s(texto("TXTCOD")), "12");
    QTest::keyClicks(w<QComboBox>("cmbcst")->lineEdit(), "xyz");
    EXPECT_EQ(s(texto("cmbcst")), "") << "pick lists discard typed characters";

    w<QPushButton>("cmdNovo")->click();
    // Single and double quotes are both removed on the way to the table, as the stored text below
    // shows.
    cabecalho("CAT 'DA' \"CASA\"");
    todasAsRegrasMenos("");
    salvaCom("Categoria salva com sucesso.");
    roteiro.verifyDone();
    EXPECT_EQ(s(valor("SELECT CAT_DESC FROM CADASTRO_CATEGORIA WHERE CAT_COD = 1")), "CAT DA CASA");

    // No click on cmdNovo is needed, since the save above already started a new record.
    cabecalho("GRANDE");
    todasAsRegrasMenos("");
    // Beyond 2147483647, the largest 32-bit integer. The code is refused before the save question,
    // so that question is not scripted.
    w("TXTCOD")->setText("9999999999");
    roteiro.expect(Icon::Information, "Atenção", "Código inválido, verifique.", Button::Ok);
    w<QPushButton>("cmdSalvar")->click();
    roteiro.verifyDone();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA"), 1);
}

TEST_F(Categorias, CadastroDeTributacaoAbreOSatERecarregaSuaLista)
{
    // Built before the script is set, so its SAT list is filled while TRIBUTACAO_SAT is still
    // empty.
    form();
    EXPECT_EQ(w<QComboBox>("cmbTribSat")->count(), 0);
    // Two windows open one after the other: first a question, answered with its cmd2 button, then
    // the SAT register that this choice leads to.
    roteiro.expectModal("FrmPergunta", [](QDialog* d) {
        d->findChild<QPushButton*>("cmd2")->click();
        return d->result();
    });
    roteiro.expectModal("frmTribSAT", [](QDialog*) {
        cx().executa("INSERT INTO TRIBUTACAO_SAT (TS_CODIGO, TS_DESCRICAO) VALUES (3, 'SAT X')");
        // Closed as rejected on purpose: the list must be reloaded whatever result the register
        // returns.
        return int(QDialog::Rejected);
    });
    w<QPushButton>("CmdTributacao")->click();
    roteiro.verifyDone();
    ASSERT_EQ(w<QComboBox>("cmbTribSat")->count(), 1);
    EXPECT_EQ(s(w<QComboBox>("cmbTribSat")->itemText(0)), "3-SAT X");
}

TEST_F(Categorias, CodigoPropostoQueOutraEstacaoGravouECarregadoSalvaSobreEle)
{
    w<QPushButton>("cmdNovo")->click();
    EXPECT_EQ(s(texto("TXTCOD")), "1");
    // Plays another terminal that takes code 1 after this window has proposed it.
    cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC, CAT_CST_ICMS, CAT_TRIB_ICMS) VALUES "
                 "(1, 'DA OUTRA', ?, 'ICMS 18')",
                 {u8(CST_ICMS)});
    cx().executa("INSERT INTO CADASTRO_CATEGORIA_TRIBUTACAO (CADCATTRIB_COD, CADCATTRIB_TIPO, CADCATTRIB_CST, "
                 "CADCATTRIB_TRIB) VALUES ('1', 'ICMS SAIDA', ?, 'ICMS 18')",
                 {u8(CST_ICMS)});
    // Enter loads the other terminal's row, so the save updates it. In the two-window test above
    // the code was not reloaded, and the record moved to code 2 instead.
    enter("TXTCOD");
    EXPECT_EQ(s(texto("TXTDSCPRO")), "DA OUTRA");
    // The ICMS rule came in with the loaded category; adding it again would raise the box for a
    // repeated rule.
    todasAsRegrasMenos("ICMS SAIDA");
    w("TXTDSCPRO")->setText("MUDADA");
    salvaCom("Categoria alterada com sucesso.");
    roteiro.verifyDone();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CADASTRO_CATEGORIA"), 1);
    EXPECT_EQ(valor("SELECT CAT_DESC FROM CADASTRO_CATEGORIA WHERE CAT_COD = 1"), "MUDADA");
}
