// The default Simples Nacional tax set-up ("Cadastra Simples Nacional" of the
// settings form), on the test server, through the wiring the program ships.
#include "taxforms/tributacoespadraosimples.h"

#include "products/produtostributacao.h"
#include "shell/frmconfgerais.h"
#include "shell/senhas.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Converted so that a failed comparison prints readable text.
std::string s(const QString& t) { return t.toStdString(); }

// The five tables the default set-up replaces. The fixture empties them through this list and
// tudo() takes its snapshot from it, so a sixth table would have to be added here to be covered by
// both.
const char* const Tabelas[] = {"TRIBUTACAO_SAT", "TRIBUTACAO", "CADASTRO_CATEGORIA", "CADASTRO_CATEGORIA_TRIBUTACAO",
                               "CFOP_CATEGORIA"};

const QString Pergunta = u"Deseja cadastrar as tributações padrões do simples nacional ?"_qs;
const QString PerguntaCsosn = u"Deseja aplicar um CSOSN a todos os produtos ?"_qs;
const QString Prompt = u"Digite o CSOSN padrão:"_qs;
const QString Titulo = u"Atenção"_qs;

// The argument is pasted in after FROM, so a caller may add a WHERE clause to the table name, as
// several do below.
int conta(const QString& tabela) { return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt(); }

// The columns of the first row a query gives, joined with "|".
QString linha(const QString& sql, const QVariantList& valores = {})
{
    const core::Registros r = cx().consulta(sql, valores);
    // A marker of its own, so that a missing row cannot be mistaken for a row of empty columns.
    if (r.eof())
        return "<sem linha>";
    QStringList l;
    for (int c = 0; c < r.colunas(); ++c)
        l << r.texto(c);
    return l.join('|');
}

// A table's whole content, sorted.
QString conteudo(const QString& tabela)
{
    // No order is asked of the server. Sorting the finished lines below makes two snapshots equal
    // whenever the rows are the same, even if they were deleted and put back in another order.
    core::Registros r = cx().consulta("SELECT * FROM " + tabela);
    QStringList linhas;
    for (; !r.eof(); r.proximo()) {
        QStringList l;
        // NULL is written out so that a column changed from NULL to an empty string shows up as a
        // difference.
        for (int c = 0; c < r.colunas(); ++c)
            l << (r.campo(c).isNull() ? QStringLiteral("<null>") : r.texto(c));
        linhas << l.join('|');
    }
    linhas.sort();
    return linhas.join('\n');
}

// FrmCaptSenha answered with a typed text and Enter, or closed (nullptr).
std::function<int(QDialog*)> digita(const char* senha)
{
    // Gives back a handler that runs while the dialog is open. The pointer is captured as it is,
    // so it must outlive the script; the callers pass literals. Null means closing the box without
    // typing, whereas "" presses Enter on an empty one.
    return [senha](QDialog* d) {
        auto* caixa = d->findChild<QLineEdit*>("txtSenha");
        if (!senha || !caixa)
            return int(QDialog::Rejected);
        QTest::keyClicks(caixa, senha);
        QTest::keyClick(caixa, Qt::Key_Return);
        // Enter has already ended the dialog at this point, so its own result is passed on instead
        // of assuming it was accepted.
        return d->result();
    };
}

// Starts each test from a database that already holds an installation's own rules, categories and
// products, so that replaced, leftover and untouched rows can be told apart.
struct PadraoSimples : testing::Test {
    testsupport::AmbienteTemporario amb;

    PadraoSimples()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : Tabelas)
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        for (const char* t : {"PRODUTOS", "PRODUTOS_TRIBUTACAO", "CONFIGURA"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // Deleting rows does not remove these. The failure test creates them, and a run that
        // stopped before its own clean-up would leave them in the schema. The trigger has to go
        // before the categories are inserted below, since it refuses inserts into that table.
        cx().executa("DROP TRIGGER IF EXISTS falha_categoria");
        cx().executa("ALTER TABLE PRODUTOS_TRIBUTACAO DROP CONSTRAINT IF EXISTS falha_regras");
        // What an installation made itself, quotes in the names included.
        cx().executa("INSERT INTO TRIBUTACAO_SAT (TS_CODIGO, TS_DESCRICAO) VALUES (7, 'SAT d''Oeste \"x\"')");
        // Codes 101 to 120, more rows than the 14 of the default set and outside its numbering, so
        // a replacement that left old rows behind would give the wrong count.
        for (int i = 1; i <= 20; ++i)
            cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO_CST) VALUES (?, ?, 'ICMS')",
                         {QString::number(i + 100), QString("REGRA D'OESTE \"%1\"").arg(i)});
        // Category 2 shares its code with one of the defaults and 33 lies beyond them. The first
        // would clash if the old rows were not removed, the second would survive.
        cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC, CAT_CST_ICMS) VALUES "
                     "(2, 'CATEGORIA ''MINHA''', '102 - minha'), (33, 'OUTRA \"X\"', '500')");
        cx().executa("INSERT INTO CADASTRO_CATEGORIA_TRIBUTACAO (CADCATTRIB_COD, CADCATTRIB_TIPO, CADCATTRIB_TRIB) "
                     "VALUES ('2', 'ICMS SAIDA', 'REGRA D''OESTE')");
        cx().executa("INSERT INTO CFOP_CATEGORIA (CFOP, CFOPFORA, CAT) VALUES ('5101', '6101', '2'), "
                     "('5102', '6102', '2')");
        // The old CFOPs, SAT code and category differ from what the defaults write, so a column
        // that was not updated is noticed. P'2 carries a quote in its key and P3 has status "E"
        // where the others have "C".
        for (const char* p : {"P1", "P'2", "P3"})
            cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS, PROD_CFOP, PROD_CFOPFORA, "
                         "PROD_TRIB_SAT, PROD_CATEGORIA) VALUES (?, 'NOME', ?, '1234', '2345', '7', 'VELHA')",
                         {p, QString(p) == "P3" ? "E" : "C"});
        // P1 gets two kinds of row: one per company, with no rule columns, and one rule. Applying
        // a CSOSN is expected to clear both.
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CST) VALUES ('P1', '1', '00')");
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_TRIB) "
                     "VALUES ('P1', 'P1', 'ICMS SAIDA', 'REGRA D''OESTE')");
    }
    ~PadraoSimples() override { core::esqueceFormularios(); }

    static QString tudo()
    {
        QStringList l;
        for (const char* t : Tabelas)
            l << conteudo(t);
        l << conteudo("PRODUTOS") << conteudo("PRODUTOS_TRIBUTACAO");
        // The separator keeps the tables apart in the joined text, so a row that moved from one to
        // another could not compare equal.
        return l.join("\n--\n");
    }
    static void clica()
    {
        // A new settings form for each click. The whole routine, boxes included, runs inside
        // mouseClick, so the script has to be complete before this is called.
        shell::FrmConfGerais f;
        QTest::mouseClick(f.findChild<QPushButton*>("cmdCadSimplesNacional"), Qt::LeftButton);
    }
    // The first step answered: Yes, the shipped master password, "Concluido.".
    static void primeiroPasso(ScriptedInteraction& r)
    {
        // This only queues the three answers, in the order the boxes come up. The caller still has
        // to start the routine, and adds what follows "Concluido." to the same script.
        r.expect(Icon::Question, Titulo, Pergunta, Button::Yes, Button::No);
        r.expectModal("FrmCaptSenha", digita("qolfen"));
        r.expect(Icon::Information, Titulo, "Concluido.", Button::Ok);
    }
    static void verificaPadrao()
    {
        EXPECT_EQ(conta("TRIBUTACAO_SAT"), 2);
        EXPECT_EQ(conta("TRIBUTACAO"), 14);
        EXPECT_EQ(conta("CADASTRO_CATEGORIA"), 10);
        // Ten categories with five rules each: ICMS on the way out, and PIS and COFINS both in and
        // out.
        EXPECT_EQ(conta("CADASTRO_CATEGORIA_TRIBUTACAO"), 50);
        EXPECT_EQ(conta("CFOP_CATEGORIA"), 2);
    }
};

TEST_F(PadraoSimples, PadraoSubstituiAsCincoTabelasEAplica102ATodosOsProdutos)
{
    {
        ScriptedInteraction r;
        primeiroPasso(r);
        r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::Yes, Button::No);
        // 999 has three digits but is not a CSOSN, so the refusal is followed by the same prompt
        // again.
        r.expectInput(Prompt, QString("999"), QStringLiteral("102"));
        r.expect(Icon::Critical, Titulo, "CSOSN invalido, verifique.", Button::Ok);
        // The space and the letter are dropped, which leaves 102.
        r.expectInput(Prompt, QString("1 02a"), QStringLiteral("102"));
        r.expect(Icon::Information, Titulo, "CSOSN aplicado com sucesso.", Button::Ok);
        clica();
        r.verifyDone();
        // Both questions propose No; the box is titled "CSOSN" and proposes 102.
        for (const auto& m : r.messages())
            if (m.icon == Icon::Question) {
                EXPECT_EQ(m.defaultButton, Button::No) << s(m.text);
                EXPECT_EQ(m.buttons, (QList<Button> {Button::Yes, Button::No}));
            }
        for (const auto& m : r.shown())
            if (m.kind == ScriptedInteraction::Shown::Kind::Input) {
                EXPECT_EQ(m.input.title, "CSOSN");
                EXPECT_EQ(m.input.defaultText, "102");
            }
    }
    verificaPadrao();

    // The tail shared by the rules checked below: ten amounts at zero and five empty columns, the
    // last of them the constant '' that ends the query.
    const QString semSt = "0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|||||";
    // FORMAT with three decimals gives the amounts one fixed look, whatever scale the columns
    // have. The first nine columns are the ones spelled out for each rule, the other fifteen are
    // semSt.
    const char* colunas = "SELECT TRIB_DESCRICAO, TRIB_CST, TRIB_TIPO, TRIB_TIPO_CST, TRIB_ALIQUOTA_ICMS_ST, "
                          "TRIB_MODALIDADE_ICMS_ST, TRIB_APLICA_CALC_ICMS, TRIB_TIPO_ALIQUOTA_PIS_COFINS, "
                          "TRIB_REGIME_PIS_COFINS, FORMAT(TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST, 3), "
                          "FORMAT(TRIB_REDUCAO_BC_ICMS_ST, 3), FORMAT(TRIB_ICMS_ST_RETIDO, 3), "
                          "FORMAT(TRIB_BC_ICMS_ST_RETIDO, 3), FORMAT(TRIB_ALIQUOTA_ICMS, 3), "
                          "FORMAT(TRIB_REDUCAO_BC_ICMS, 3), FORMAT(TRIB_CREDITO_ICMS, 3), "
                          "FORMAT(TRIB_ALIQUOTA_APLICAVEL, 3), FORMAT(TRIB_ALIQUOTA_REAIS_PIS_COFINS, 3), "
                          "FORMAT(TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS, 3), TRIB_MOTIVO_DESONERACAO, "
                          "TRIB_MODALIDADE_ICMS, TRIB_CONDICAO_USO, TRIB_CONDICAO_USO_UF, '' "
                          "FROM TRIBUTACAO WHERE TRIB_CODIGO = ?";
    struct Regra {
        const char* codigo;
        const char16_t* esperado;
    };
    // Eleven of the fourteen rules are compared in full; 3, 7 and 8 are covered only by the count.
    // Here code 4 is CSOSN 202 and 5 is 201, the reverse of the categories, so a rule's code
    // cannot stand in for a category's.
    const Regra regras[] = {
        {"1", u"101 - Tributada com permissão de crédito|101 - Tributada com permissão de crédito|SAIDA|ICMS|0||N||"},
        {"2", u"102 - Tributada sem permissão de crédito|102 - Tributada sem permissão de crédito|SAIDA|ICMS|0||||"},
        {"4", u"202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST|202 - Tributada sem permissão de "
              u"crédito e com cobrança do ICMS po ST|SAIDA|ICMS|18|Margem Valor Agregado (%)|N||"},
        {"5", u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST|201 - Tributada com permissão de "
              u"crédito e com cobrança do ICMS po ST|SAIDA|ICMS|18|Margem Valor Agregado (%)|N||"},
        {"6", u"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST|203 - Isenção do ICMS "
              u"para faixa de receita bruta e com cobrança do ICMS por ST|SAIDA|ICMS|18|Margem Valor Agregado (%)|N||"},
        {"9", u"500 - ICMS cobrado anteriormente por ST ou por antecipação|500 - ICMS cobrado anteriormente por ST ou por "
              u"antecipação|SAIDA|ICMS|0||||"},
        {"10", u"900 - Outros|900 - Outros|SAIDA|ICMS|0||||"},
        {"11", u"PIS|ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS|ENTRADA|PIS|0|||PORCENTAGEM|1"},
        {"12", u"PIS|ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS|SAIDA|PIS|0|||PORCENTAGEM|1"},
        {"13", u"COFINS|ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS|SAIDA|COFINS|0|||PORCENTAGEM|1"},
        {"14", u"COFINS|ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS|ENTRADA|COFINS|0|||PORCENTAGEM|1"},
    };
    for (const Regra& g : regras)
        EXPECT_EQ(s(linha(colunas, {g.codigo})), s(QString::fromUtf16(g.esperado) + "|" + semSt)) << g.codigo;

    // SELECT * ties the expected text to the order of the table's columns, so a column added to
    // TRIBUTACAO_SAT changes it.
    EXPECT_EQ(s(linha("SELECT * FROM TRIBUTACAO_SAT WHERE TS_CODIGO = 2")),
              s(u"2|TRIBUTAÇÃO CFOP 5405|0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8|ICMSSN102|500||PISSN|49|||"
                u"COFINSSN|49||"_qs));
    EXPECT_EQ(s(linha("SELECT TS_DESCRICAO, TS_TRIB_ICMS_CST FROM TRIBUTACAO_SAT WHERE TS_CODIGO = 1")),
              s(u"TRIBUTAÇÃO CFOP 5102|102"_qs));
    // Categories in CSOSN order: 201 is 4 and 202 is 5; 500 is 9 with its SAT profile and CFOPs.
    const QString origem = u"0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;"_qs;
    const QString c500 = u"500 - ICMS cobrado anteriormente por ST ou por antecipação"_qs;
    // The brackets tell empty from NULL: a NULL IPI would print "null", and a NULL ISSQN would
    // turn the whole CONCAT into NULL. "[]" therefore means that both are empty strings.
    EXPECT_EQ(s(linha("SELECT CAT_DESC, CAT_CST_ICMS, CAT_TRIB_ICMS, CAT_TRIB_ORIGEM, CAT_TRIB_TRIB_SAT, "
                      "CONCAT('[', COALESCE(CAT_TRIB_IPI, 'null'), CAT_TRIB_ISSQN, ']') FROM CADASTRO_CATEGORIA "
                      "WHERE CAT_COD = 9")),
              s(c500 + "|" + c500 + "|" + c500 + "|" + origem + u"|2-TRIBUTAÇÃO CFOP 5405|[]"_qs));
    EXPECT_EQ(s(linha("SELECT CAT_TRIB_TRIB_SAT FROM CADASTRO_CATEGORIA WHERE CAT_COD = 2")),
              s(u"1-TRIBUTAÇÃO CFOP 5102"_qs));
    // The first three characters of the description are the CSOSN. Only 102 and 500 point to a SAT
    // profile. GROUP_CONCAT skips NULL results, so seeing all ten entries also shows that the
    // other eight hold an empty string.
    EXPECT_EQ(s(linha("SELECT GROUP_CONCAT(LEFT(CAT_DESC, 3), ':', CAT_TRIB_TRIB_SAT ORDER BY CAT_COD) "
                      "FROM CADASTRO_CATEGORIA")),
              s(u"101:,102:1-TRIBUTAÇÃO CFOP 5102,103:,201:,202:,203:,300:,400:,500:2-TRIBUTAÇÃO CFOP 5405,900:"_qs));
    // The out-of-state CFOP is not always the in-state one with its first digit changed: 5102 goes
    // with 6102, but 5405 goes with 6403.
    EXPECT_EQ(s(linha("SELECT GROUP_CONCAT(CAT, ':', CFOP, '/', CFOPFORA ORDER BY CAT) FROM CFOP_CATEGORIA")),
              "2:5102/6102,9:5405/6403");
    EXPECT_EQ(s(linha("SELECT GROUP_CONCAT(CADCATTRIB_TIPO, '=', CADCATTRIB_TRIB, '=', CADCATTRIB_CST ORDER BY "
                      "CADCATTRIB_TIPO SEPARATOR ';') FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = '9'")),
              s(u"COFINS ENTRADA=COFINS=99 - Outras Operações;COFINS SAIDA=COFINS=49 - Outras Operações de Saída;"
                u"ICMS SAIDA="_qs
                + c500 + "=" + c500
                + u";PIS ENTRADA=PIS=99 - Outras Operações;PIS SAIDA=PIS=49 - Outras Operações de Saída"_qs));

    // Every product, the deleted one and the one with a quote in its code too.
    const QString c102 = u"102 - Tributada sem permissão de crédito"_qs;
    for (const char* p : {"P1", "P'2", "P3"}) {
        EXPECT_EQ(s(linha("SELECT PROD_CFOP, PROD_CFOPFORA, PROD_CATEGORIA, prodcst, PROD_TRIB_ICMS, PROD_ORIGEM, "
                          "PROD_TRIB_SAT, PROD_TRIB_IPI, PROD_TRIB_ISSQN FROM PRODUTOS WHERE PROD_CODIGO = ?",
                          {p})),
                  s("5102|6102|2 - " + c102 + "|" + c102 + "|" + c102 + "|" + origem + "|1||"))
            << p;
        // Read back through the products module, so the refilled rows are also shown to be in the
        // form that module understands, in the order it returns them.
        const QList<products::RegraProduto> lista = products::RegrasDoProduto(cx(), p);
        QStringList tipos;
        for (const auto& g : lista)
            tipos << g.PRODTRIB_TIPO + "=" + g.PRODTRIB_TRIB;
        EXPECT_EQ(tipos, (QStringList {"ICMS SAIDA=" + c102, "PIS SAIDA=PIS", "PIS ENTRADA=PIS", "COFINS SAIDA=COFINS",
                                       "COFINS ENTRADA=COFINS"}))
            << p;
    }
    // Three products with five rules each. Had the company row of P1 been kept, there would be 16.
    EXPECT_EQ(conta("PRODUTOS_TRIBUTACAO"), 15) << "the company row is gone too";
    // Compares the two key columns with each other, so every row must carry its product's code in
    // both, the one with the quote included.
    EXPECT_EQ(conta("PRODUTOS_TRIBUTACAO WHERE PRODTRIB_COD = COD_PROD"), 15);
}

TEST_F(PadraoSimples, NaoOuSenhaErradaNadaMudamNemMostram)
{
    // Compared only once, after all four cases, so a change made by one of them would still be
    // there at the end.
    const QString antes = tudo();
    struct Caso {
        Button resposta;
        const char* senha;
    };
    // No with the right password; Yes with a wrong one, with none typed, with the box closed.
    for (const Caso& c : {Caso {Button::No, "qolfen"}, Caso {Button::Yes, "qolfe"}, Caso {Button::Yes, ""},
                          Caso {Button::Yes, nullptr}}) {
        ScriptedInteraction r;
        r.expect(Icon::Question, Titulo, Pergunta, c.resposta, Button::No);
        // The password is asked for even after a No, so each case has to script the dialog as
        // well.
        r.expectModal("FrmCaptSenha", digita(c.senha));
        clica();
        r.verifyDone();
        // Only the opening question was shown: a wrong password ends the routine without a word.
        EXPECT_EQ(r.messages().size(), 1) << (c.senha ? c.senha : "<fechada>");
    }
    EXPECT_EQ(s(tudo()), s(antes));
}

// The master password set by the installation: it works in any case, and is
// nowhere in a message or in the database afterwards.
TEST_F(PadraoSimples, SenhaMestraNaoApareceEmMensagemNemNoBanco)
{
    // Asserted because the rest of the test means nothing unless this password is the one in
    // force.
    ASSERT_TRUE(shell::DefineSenhaMestra("Zq7Mestra"));
    ScriptedInteraction r;
    r.expect(Icon::Question, Titulo, Pergunta, Button::Yes, Button::No);
    // Typed all in small letters although it was set with capitals, so the match must ignore case.
    r.expectModal("FrmCaptSenha", digita("zq7mestra"));
    r.expect(Icon::Information, Titulo, "Concluido.", Button::Ok);
    // No to the second question ends the routine normally; the five tables filled by the first
    // step stay, as verificaPadrao confirms.
    r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::No, Button::No);
    clica();
    r.verifyDone();
    verificaPadrao();
    for (const auto& m : r.messages())
        EXPECT_FALSE(m.text.contains("ZQ7MESTRA", Qt::CaseInsensitive) || m.title.contains("ZQ7", Qt::CaseInsensitive));
    // The captured text is cleared from memory once the routine is over, not only kept out of the
    // messages.
    EXPECT_TRUE(shell::SENHA_CAPTURADA().isEmpty());

    const testsupport::ServidorDeTeste srv = testsupport::servidorDeTeste();
    QProcess dump;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Passed through the environment, which keeps it off the command line of the dump process.
    ambiente.insert("MYSQL_PWD", srv.senha);
    dump.setProcessEnvironment(ambiente);
    // Dumping the whole database searches every table without having to name the ones where the
    // password might end up.
    dump.start("mariadb-dump", {"--protocol=TCP", "-h", srv.host, "-P", srv.porta, "-u", srv.usuario,
                                "--skip-extended-insert", testsupport::BancoDeTeste::instancia().nome()});
    // Waits up to two minutes. The result is also false when the program cannot be started.
    ASSERT_TRUE(dump.waitForFinished(120000));
    const QByteArray despejo = dump.readAllStandardOutput();
    // Proves that the dump has content: an empty one would pass the search below without having
    // looked at anything.
    EXPECT_TRUE(despejo.toUpper().contains("INSERT INTO `TRIBUTACAO`")) << dump.readAllStandardError().toStdString();
    // Both sides are in capitals, so the password would be found however it was stored in case.
    EXPECT_FALSE(despejo.toUpper().contains("ZQ7MESTRA"));
}

TEST_F(PadraoSimples, Csosn101MantemCfopsEDeixaSatVazio)
{
    {
        ScriptedInteraction r;
        primeiroPasso(r);
        r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::Yes, Button::No);
        r.expectInput(Prompt, QString("101"), QStringLiteral("102"));
        r.expect(Icon::Information, Titulo, "CSOSN aplicado com sucesso.", Button::Ok);
        // Started by its routine name instead of the button, which exercises the other way in.
        core::executaRotina("CadastraTributacoesPadraoSimples", "Cadastra Simples Nacional");
        r.verifyDone();
    }
    const QString c101 = u"101 - Tributada com permissão de crédito"_qs;
    // CFOP_CATEGORIA has rows only for categories 2 and 9, so category 1 brings no CFOPs and the
    // product keeps 1234 and 2345. The SAT code is treated differently: the old 7 is emptied,
    // because category 1 has no profile to put in its place.
    EXPECT_EQ(s(linha("SELECT PROD_CFOP, PROD_CFOPFORA, PROD_CATEGORIA, prodcst, PROD_TRIB_SAT FROM PRODUTOS "
                      "WHERE PROD_CODIGO = 'P1'")),
              s("1234|2345|1 - " + c101 + "|" + c101 + "|"));
    EXPECT_EQ(conta("PRODUTOS_TRIBUTACAO WHERE PRODTRIB_COD = 'P1'"), 5);
}

// Bad answers in the CSOSN box: 500 digits are no CSOSN; 500 characters of
// letters and quotes around the digits of 500 give 500; an empty answer, or
// Cancel, ends with "Processo cancelado." and leaves the products as they were.
TEST_F(PadraoSimples, RespostasRuinsNaCaixaDoCsosn)
{
    const QString produtosAntes = conteudo("PRODUTOS") + conteudo("PRODUTOS_TRIBUTACAO");
    // Two ways to end the second run: an answer of blanks only, and no value at all, which stands
    // for Cancel.
    for (const std::optional<QString>& fim : {std::optional<QString>(QString("  ")), std::optional<QString>()}) {
        ScriptedInteraction r;
        primeiroPasso(r);
        r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::Yes, Button::No);
        // Nothing but digits, so all 500 remain after filtering and the value is refused as
        // invalid. The prompt then comes back.
        r.expectInput(Prompt, QString(500, u'9'), QStringLiteral("102"));
        r.expect(Icon::Critical, Titulo, "CSOSN invalido, verifique.", Button::Ok);
        // Quotes and letters only. Filtering leaves an empty text, which counts as giving up and
        // not as an invalid CSOSN.
        r.expectInput(Prompt, QString(250, u'\'') + QString(250, u'z'), QStringLiteral("102"));
        r.expect(Icon::Information, Titulo, "Processo cancelado.", Button::Ok);
        clica();
        r.verifyDone();
        // The script is used again for a second full run; the first step repeats over tables that
        // already hold the defaults.
        r.expect(Icon::Question, Titulo, Pergunta, Button::Yes, Button::No);
        r.expectModal("FrmCaptSenha", digita("qolfen"));
        r.expect(Icon::Information, Titulo, "Concluido.", Button::Ok);
        r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::Yes, Button::No);
        r.expectInput(Prompt, fim, QStringLiteral("102"));
        r.expect(Icon::Information, Titulo, "Processo cancelado.", Button::Ok);
        clica();
        r.verifyDone();
    }
    // Four runs have ended in a cancel by now and the products must still match the first
    // snapshot, while the five tables hold the default set.
    EXPECT_EQ(s(conteudo("PRODUTOS") + conteudo("PRODUTOS_TRIBUTACAO")), s(produtosAntes));
    verificaPadrao();

    ScriptedInteraction r;
    primeiroPasso(r);
    r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::Yes, Button::No);
    // 240 + 7 + 253 makes 500 characters. The only digits among them are 5, 0 and 0, in that
    // order, so the answer becomes 500.
    r.expectInput(Prompt, QString(240, u'"') + "5'a0\"b0" + QString(253, u'x'), QStringLiteral("102"));
    r.expect(Icon::Information, Titulo, "CSOSN aplicado com sucesso.", Button::Ok);
    clica();
    r.verifyDone();
    // Eight characters of the category take in "9 - 500 " with its last space. Unlike 101,
    // category 9 has CFOPs and a SAT profile, so all four columns change.
    EXPECT_EQ(s(linha("SELECT PROD_CFOP, PROD_CFOPFORA, LEFT(PROD_CATEGORIA, 8), PROD_TRIB_SAT FROM PRODUTOS "
                      "WHERE PROD_CODIGO = 'P1'")),
              "5405|6403|9 - 500 |2");
}

// A failure midway in a step leaves that step's tables as they were, and no
// message claims it done.
TEST_F(PadraoSimples, FalhaNoMeioDeUmPassoDeixaSuasTabelasComoEstavam)
{
    const QString antes = tudo();
    // Refuses the first category inserted, when the step has work behind it that must be undone.
    cx().executa("CREATE TRIGGER falha_categoria BEFORE INSERT ON CADASTRO_CATEGORIA FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    {
        ScriptedInteraction r;
        r.expect(Icon::Question, Titulo, Pergunta, Button::Yes, Button::No);
        r.expectModal("FrmCaptSenha", digita("qolfen"));
        // Called directly and not through a click, because Qt does not support exceptions passing
        // through its event handling. "Concluido." is not in the script, so the message must not
        // appear.
        EXPECT_THROW(core::executaRotina("CadastraTributacoesPadraoSimples", "Cadastra Simples Nacional"),
                     core::ErroBanco);
        r.verifyDone();
    }
    // Must go before the second half, whose first step has to fill this same table successfully.
    cx().executa("DROP TRIGGER falha_categoria");
    EXPECT_EQ(s(tudo()), s(antes));

    // Only the product tables this time: the first step is going to succeed and change the other
    // five.
    const QString produtos = conteudo("PRODUTOS") + conteudo("PRODUTOS_TRIBUTACAO");
    // The rule rows refuse their third kind, midway through the refill.
    cx().executa("ALTER TABLE PRODUTOS_TRIBUTACAO ADD CONSTRAINT falha_regras CHECK (PRODTRIB_TIPO IS NULL OR "
                 "PRODTRIB_TIPO <> 'PIS ENTRADA')");
    {
        ScriptedInteraction r;
        primeiroPasso(r);
        r.expect(Icon::Question, Titulo, PerguntaCsosn, Button::Yes, Button::No);
        r.expectInput(Prompt, QString("102"), QStringLiteral("102"));
        EXPECT_THROW(core::executaRotina("CadastraTributacoesPadraoSimples", "Cadastra Simples Nacional"),
                     core::ErroBanco);
        r.verifyDone();
    }
    cx().executa("ALTER TABLE PRODUTOS_TRIBUTACAO DROP CONSTRAINT falha_regras");
    // The failure in the second step does not undo the first, so the default tables stay filled
    // while the products return to their old rows.
    verificaPadrao();
    EXPECT_EQ(s(conteudo("PRODUTOS") + conteudo("PRODUTOS_TRIBUTACAO")), s(produtos));
}

TEST(CsosnDigitado, SoDigitosEUmDosDez)
{
    // Digits are kept in the order they were typed: 1, 0 and 2 make "102". A text with none gives
    // an empty string, not an error.
    EXPECT_EQ(taxation::CsosnDigitado(" 1 0\"2x'"), "102");
    EXPECT_EQ(taxation::CsosnDigitado("abc"), "");
    for (const char* c : {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"})
        EXPECT_TRUE(taxation::CsosnValido(c)) << c;
    // Pieces of valid codes ("10", "02"), two codes run together ("101102") and a lone bar are
    // refused, so the whole value has to match one code; finding it somewhere inside a list would
    // not be enough.
    for (const char* c : {"", "10", "1", "0", "999", "101102", "|", "02"})
        EXPECT_FALSE(taxation::CsosnValido(c)) << c;
}

} // namespace
