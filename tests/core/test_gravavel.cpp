/*
 * Checks how typed text travels to the database: it is stored exactly, stored without its quote
 * marks, or refused with a message for the operator. The first tests need no server and call the
 * text check and the statement builder directly. The server tests share one fixture that recreates
 * a small latin1 table, then write, search and edit it through the shared connection, with a
 * second connection acting as another workstation. Column widths come from a lookup function set
 * globally, so whichever test sets it also clears it. The last test covers what an operator is
 * told when the database fails.
 */
#include "core/conexao.h"
#include "core/erros.h"
#include "core/gravacao.h"
#include "core/gravavel.h"
#include "core/insertupdate.h"
#include "core/pesquisa.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::BancoDeTeste;

namespace {

// A one-character string holding U+0000. Joining it between "AB" and "CD" gives five characters,
// whereas a null written inside a plain C literal would end the text there.
const QString Nul = QString(QChar(0));

TEST(TextoGravavel, RecusaOQueOCodigoDePaginaNaoGuarda)
{
    // An empty mensagem means the text must be accepted, and largura 0 means no width limit. Where
    // two rules are broken the character wins: "Łódź" plus 200 letters is 204 characters against a
    // limit of 100, yet the message names "Ł". The emoji takes two UTF-16 units and must be quoted
    // whole.
    const struct { const char* nome; QString texto; int largura; QString mensagem; } casos[] = {
        {"acentos do portugues", u"José Conceição à ÿ €"_qs, 0, ""},
        {"aspas e barras", u"D'AVILA \"X\" C:\\temp\\n %_"_qs, 0, ""},
        {"letra polonesa", u"Łódź"_qs, 0,
         u"O campo Cidade contém o caractere \"Ł\", que não pode ser gravado, verifique."_qs},
        {"ideogramas", u"日本"_qs, 0, u"O campo Cidade contém o caractere \"日\", que não pode ser gravado, verifique."_qs},
        {"emoji inteiro, nao meio", u"ok 😀"_qs, 0,
         u"O campo Cidade contém o caractere \"😀\", que não pode ser gravado, verifique."_qs},
        {"nulo", "AB" + Nul + "CD", 0, u"O campo Cidade contém um caractere nulo, que não pode ser gravado, verifique."_qs},
        {"na largura", QString(100, 'A'), 100, ""},
        {"acima da largura", QString(101, 'A'), 100, u"Cidade aceita no máximo 100 caracteres, verifique."_qs},
        {"caractere antes da largura", u"Łódź"_qs + QString(200, 'A'), 100,
         u"O campo Cidade contém o caractere \"Ł\", que não pode ser gravado, verifique."_qs},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RecusaTexto(u"Cidade"_qs, c.texto, c.largura).toStdString(), c.mensagem.toStdString()) << c.nome;
}

// The builder refuses before any text is made, naming the field or the column.
TEST(TextoGravavel, ConstrutorRecusaAntesDeMontar)
{
    // The builder learns widths only through this function. Returning 0 leaves a column unlimited,
    // so EMP_NOM is never refused for its length here.
    defineConsultaLargura([](const QString& t, const QString& c) {
        return t == u"EMPRESAS" && c == u"EMP_CID" ? 100 : 0;
    });
    // With an empty rotulo the message falls back to the column name, which is why the last case
    // expects EMP_CID where the one before it expects Cidade.
    const struct { QString valor; QString rotulo; QString mensagem; } casos[] = {
        {u"Łódź"_qs, u"Cidade"_qs, u"O campo Cidade contém o caractere \"Ł\", que não pode ser gravado, verifique."_qs},
        {QString(300, 'X'), u"Cidade"_qs, u"Cidade aceita no máximo 100 caracteres, verifique."_qs},
        {QString(300, 'X'), {}, u"EMP_CID aceita no máximo 100 caracteres, verifique."_qs},
    };
    for (const auto& c : casos) {
        // Insert and update must refuse alike, so each case runs through both, with a fresh
        // builder each time so that no fields carry over.
        for (bool update : {false, true}) {
            Construtor k;
            k.adicionaCampoValor("EMP_NOM", "NOME");
            k.adicionaCampoValor("EMP_CID", c.valor, 1, c.rotulo);
            try {
                update ? k.montaUpdate("EMPRESAS", "EMP_COD = ?", {1}) : k.montaInsert("EMPRESAS");
                ADD_FAILURE() << "accepted: " << c.mensagem.toStdString();
            } catch (const ErroValorRecusado& e) {
                EXPECT_EQ(e.texto().toStdString(), c.mensagem.toStdString());
            }
        }
    }
    // A program-written expression is SQL, not a typed text.
    Construtor k;
    // The 300 characters bound to the expression exceed the 100 allowed for EMP_CID, yet no width
    // check applies to them.
    k.adicionaCampoExpressao("EMP_CID", "CONCAT(EMP_CID, ?)", {QString(300, 'X')});
    EXPECT_NO_THROW(k.montaUpdate("EMPRESAS", "", {}));
    // The lookup outlives this test, so it is emptied to keep these widths out of later ones.
    defineConsultaLargura({});
}

// googletest builds a new fixture for each test, so every one starts with an empty table. The 100
// given by the width lookup must match varchar(100) in the table, or refusals would no longer
// agree with what the column holds.
struct TextosNoServidor : testing::Test {
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    TextosNoServidor()
    {
        cx.executa("DROP TABLE IF EXISTS TEXTOS");
        cx.executa("CREATE TABLE TEXTOS (ID int NOT NULL PRIMARY KEY, NOME varchar(100)) "
                   "ENGINE=InnoDB DEFAULT CHARSET=latin1");
        defineConsultaLargura([](const QString& t, const QString& c) {
            return t == u"TEXTOS" && c == u"NOME" ? 100 : 0;
        });
    }
    ~TextosNoServidor() override { defineConsultaLargura({}); }
    int contagem() { return cx.consulta("SELECT COUNT(*) FROM TEXTOS").campo(0).toInt(); }
};

// Every hostile text is stored literally or refused with its message: never
// "?" or a cut value behind a success; the same text in a lookup finds
// nothing and raises nothing.
TEST_F(TextosNoServidor, GuardadoComoDigitadoOuRecusado)
{
    // A null recusa means the text is stored and must read back as guardado; otherwise recusa is a
    // piece of the expected message. The builder drops both kinds of quote but keeps backslashes,
    // so \' becomes a lone \.
    const struct { const char* nome; QString digitado; QString guardado; const char* recusa; } casos[] = {
        {"emoji", u"CAFÉ ☕ 😀"_qs, {}, "caractere \"☕\""},
        {"polones", u"Łódź"_qs, {}, "caractere \"Ł\""},
        {"japones", u"日本"_qs, {}, "caractere \"日\""},
        {"nulo", "AB" + Nul + "CD", {}, "caractere nulo"},
        {"5000 caracteres", QString(5000, 'A'), {}, "aceita no máximo 100 caracteres"},
        {"aspas apagadas pelo construtor", u"D'AVILA \"BAR\""_qs, u"DAVILA BAR"_qs, nullptr},
        {"barras", u"C:\\PASTA\\N \\' \\\\"_qs, u"C:\\PASTA\\N \\ \\\\"_qs, nullptr},
        {"curinga", u"100% _OK_"_qs, u"100% _OK_"_qs, nullptr},
        {"acentos e euro", u"JOSÉ CONCEIÇÃO € Ÿ"_qs, u"JOSÉ CONCEIÇÃO € Ÿ"_qs, nullptr},
        {"exatamente 100", QString(100, u'Ç'), QString(100, u'Ç'), nullptr},
    };
    // IDs follow the order of the cases, starting at 1. The checks after the loop rely on ID 6
    // being "DAVILA BAR", so a case inserted before it would shift them.
    int id = 0;
    for (const auto& c : casos) {
        ++id;
        AdicionaCampoValor("ID", QString::number(id));
        // Adding the value must not throw, since this call stands outside the try block; the
        // refusal is expected only when the insert runs.
        AdicionaCampoValor("NOME", c.digitado);
        if (c.recusa) {
            try {
                ExecutaInsert("TEXTOS");
                ADD_FAILURE() << c.nome << ": stored";
            } catch (const ErroValorRecusado& e) {
                EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.recusa))) << c.nome << ": " << e.texto().toStdString();
                // Both openings are valid: the character messages start with "O campo NOME" and
                // the width message with "NOME". No label was given, so the column name appears.
                EXPECT_TRUE(e.texto().startsWith("O campo NOME") || e.texto().startsWith("NOME")) << c.nome;
            }
            EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM TEXTOS WHERE ID = ?", {id}).campo(0).toInt(), 0) << c.nome;
        } else {
            ExecutaInsert("TEXTOS");
            const Registros r = cx.consulta("SELECT NOME, LENGTH(NOME) FROM TEXTOS WHERE ID = ?", {id});
            EXPECT_EQ(r.texto(0).toStdString(), c.guardado.toStdString()) << c.nome;
            // LENGTH counts bytes. One hundred "Ç" must give 100 in latin1; 200 would mean that
            // UTF-8 bytes had been stored as separate characters.
            EXPECT_EQ(r.campo(1).toInt(), c.guardado.size()) << c.nome << ": one byte per character";
        }
        // The same text as a lookup: no row, no error, whatever it holds.
        if (c.recusa) {
            EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM TEXTOS WHERE NOME = ?", {c.digitado}).campo(0).toInt(), 0)
                << c.nome;
            EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM TEXTOS WHERE NOME LIKE ?" + ClausulaEscape(),
                                  {"%" + escapaLike(c.digitado) + "%"})
                          .campo(0)
                          .toInt(),
                      0)
                << c.nome;
        }
    }
    // Pending fields are held outside any object, so they are cleared before the next test gathers
    // its own.
    LimpaCamposValores();
    // A hand-written write with such a text is refused too, and writes nothing.
    EXPECT_THROW(cx.executa("UPDATE TEXTOS SET NOME = ? WHERE ID = 6", {u"Łódź"_qs}), ErroValorRecusado);
    // The sixth case's value is still there, so the refused update did not touch the row.
    EXPECT_EQ(cx.consulta("SELECT NOME FROM TEXTOS WHERE ID = 6").texto(0), "DAVILA BAR");
    // The session speaks UTF-8 both ways.
    const Registros s = cx.consulta("SELECT @@character_set_client, @@character_set_connection, @@character_set_results");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.texto(i), "utf8mb4");
}

// Searches: the typed text loses the mask characters the column loses, and
// "%", "_", "\" and "!" match only themselves under any session mode.
TEST_F(TextosNoServidor, PesquisaSemMascaraELiteral)
{
    // Rows come in near pairs so that a wildcard left active shows up: an unescaped "A_B" would
    // also find AXB, and "100%" would also find "100 OK". The insert runs before the modes change
    // because its doubled backslash means a single one only while backslash escapes are on.
    cx.executa("INSERT INTO TEXTOS (ID, NOME) VALUES (1, 'AV. SAO-JOAO 12'), (2, '100% OK'), (3, '100 OK'), "
               "(4, 'A_B'), (5, 'AXB'), (6, 'C:\\\\X'), (7, 'C:X'), (8, 'OI!'), (9, 'OI')");
    DefinicaoPesquisa d;
    d.tabela = "TEXTOS";
    d.chave = "ID";
    d.adicionaColuna("ID", "Código", false, "TEXTOS", 500);
    d.adicionaColuna("NOME", "Nome", true, "TEXTOS", 3000);
    // With dinamica true the text may sit in mid-name, as "SAO-JOAO" does in row 1. Text the
    // column cannot hold gives an empty result, not an error.
    const struct { QString digitado; bool dinamica; QStringList achados; } casos[] = {
        {u"AV. SAO-JOAO 12"_qs, false, {"1"}},
        {u"AV SAOJOAO"_qs, false, {"1"}},
        {u"SAO-JOAO"_qs, true, {"1"}},
        {u"100%"_qs, false, {"2"}},
        {u"A_B"_qs, false, {"4"}},
        {u"C:\\"_qs, false, {"6"}},
        {u"OI!"_qs, false, {"8"}},
        {u"Łódź"_qs, true, {}},
        {u"😀"_qs, false, {}},
    };
    // NO_BACKSLASH_ESCAPES turns the backslash into an ordinary character and ANSI_QUOTES makes
    // double quotes delimit identifiers, so search SQL relying on either would change meaning
    // between passes.
    for (const char* modo : {"", "NO_BACKSLASH_ESCAPES", "ANSI_QUOTES,NO_BACKSLASH_ESCAPES"}) {
        cx.executa(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QString::fromLatin1(modo)));
        for (const auto& c : casos) {
            Registros rs;
            ASSERT_TRUE(ExecutaPesquisaDefinida(d, rs, "Nome", c.digitado, c.dinamica, true));
            QStringList achados;
            for (; !rs.eof(); rs.proximo())
                achados << rs.texto(0);
            EXPECT_EQ(achados, c.achados) << modo << " / " << c.digitado.toStdString();
        }
        // A code column: equality after the same cleaning.
        Registros rs;
        // The dot is dropped, leaving "1", which matches the row with ID 1.
        ASSERT_TRUE(ExecutaPesquisaDefinida(d, rs, "Código", "1.", false, true));
        EXPECT_EQ(rs.quantidade(), 1) << modo;
    }
    // The mode belongs to the session, and the connection is shared with other tests, so the
    // setting must not stay behind.
    cx.executa("SET SESSION sql_mode = ''");
}

// Two workstations, one row: an edit whose row changed since it was loaded
// writes nothing and says so; the other's change is kept.
TEST_F(TextosNoServidor, EdicaoDeDoisTerminais)
{
    cx.executa("INSERT INTO TEXTOS (ID, NOME) VALUES (1, 'ANA')");
    Conexao& outro = BancoDeTeste::instancia().admin();
    // Takes a snapshot of NOME as loaded; GravaEdicao later compares it with the row to detect a
    // change.
    const auto carrega = [&] {
        Registros r = cx.consulta("SELECT ID, NOME FROM TEXTOS WHERE ID = 1");
        return ValoresDaLinha(r, {"NOME"});
    };
    // The condition is passed twice, once for the check and once for the update, and both must
    // select the same row.
    const auto grava = [&](const LinhaCarregada& l, const QString& nome) {
        GravaEdicao(cx, "TEXTOS", l, "ID = ?", {1}, [&] {
            AdicionaCampoValor("NOME", nome);
            ExecutaUpdate("TEXTOS", "ID = ?", {1});
        });
    };
    // Reads through the other connection, so a value counts only once it has been committed.
    const auto nome = [&] { return outro.consulta("SELECT NOME FROM TEXTOS WHERE ID = 1").texto(0); };

    const LinhaCarregada minha = carrega();
    outro.executa("UPDATE TEXTOS SET NOME = 'BIA' WHERE ID = 1");
    try {
        grava(minha, "CARLA");
        ADD_FAILURE() << "the other workstation's change was overwritten";
    } catch (const ErroRegistroAlterado& e) {
        EXPECT_EQ(e.texto(), u"Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente."_qs);
    }
    EXPECT_EQ(nome(), "BIA");
    // The refused save must also end its transaction, or its locks would block the other
    // connection's later statements.
    EXPECT_FALSE(cx.emTransacao());

    grava(carrega(), "CARLA");   // loaded again: written
    EXPECT_EQ(nome(), "CARLA");

    const LinhaCarregada antes = carrega();
    outro.executa("DELETE FROM TEXTOS WHERE ID = 1");
    // A missing row counts as changed, so the operator gets the same error instead of an update
    // that silently affects nothing.
    EXPECT_THROW(grava(antes, "DORA"), ErroRegistroAlterado) << "a removed row is not written again";
    EXPECT_EQ(contagem(), 0);

    // The check holds the row: the other workstation waits for the save.
    cx.executa("INSERT INTO TEXTOS (ID, NOME) VALUES (1, 'ANA')");
    // Shortens the lock wait from InnoDB's default of 50 seconds, so the blocked update below
    // fails quickly.
    outro.executa("SET SESSION innodb_lock_wait_timeout = 1");
    GravaEdicao(cx, "TEXTOS", carrega(), "ID = ?", {1}, [&] {
        // Runs inside the save, after the row was checked and before the commit, which is when the
        // lock must hold. Without it BIA could slip in and be overwritten unnoticed.
        EXPECT_THROW(outro.executa("UPDATE TEXTOS SET NOME = 'BIA' WHERE ID = 1"), ErroBanco);
        AdicionaCampoValor("NOME", "EVA");
        ExecutaUpdate("TEXTOS", "ID = ?", {1});
    });
    EXPECT_EQ(nome(), "EVA");
}

TEST(MensagemParaOperador, SemTextoDoComando)
{
    // The arguments are the server's message, its error number, the SQL state and a detail that
    // carries the statement.
    const ErroBanco doServidor("[ma-3.1.15]You have an error in your SQL syntax near 'FROM X'", "1064", "42000",
                               "detalhe\nSELECT * FROM X");
    EXPECT_EQ(MensagemParaOperador(doServidor),
              u"O banco de dados recusou a operação, que não foi concluída (erro 1064)."_qs);
    // Only the detail contains "SELECT", so this shows that what() leaves the detail out.
    EXPECT_FALSE(QString(doServidor.what()).contains("SELECT"));
    // An error built from text alone has no server number, and its wording reaches the operator
    // unchanged.
    EXPECT_EQ(MensagemParaOperador(ErroBanco(u"Outro terminal está gravando em X; tente de novo."_qs)),
              u"Outro terminal está gravando em X; tente de novo."_qs);
}

} // namespace
