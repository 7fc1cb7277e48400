/*
 * Creates schemas from the program's declarations on a test server and compares what
 * information_schema then reports with those same declarations. leEsquema reads the server's side
 * into TabelaLida records, and confereEsquema walks the declared side against them, names
 * upper-cased on both. Both work on the connection's current database, so a test that makes its
 * own selects it with USE first and goes back to the usual one at the end, the admin connection
 * being shared. The tests of the CREATE TABLE text and of the declared widths pass no connection
 * at all.
 */
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/larguras.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "support/bancodeteste.h"

#include <QHash>
#include <algorithm>
#include <QSet>

#include <gtest/gtest.h>

using namespace schema;
using testsupport::BancoDeTeste;

namespace {

// Both fields keep the server's own wording: tipo is COLUMN_TYPE, such as varchar(10), and extra
// is EXTRA, where auto_increment shows up.
struct ColunaLida { QString tipo; QString extra; };
// ordem exists beside colunas because a QHash forgets the order of its columns. chave is a list
// since the order of columns is part of a key, while indices is a set because the order of
// separate indexes means nothing.
struct TabelaLida {
    QString motor, colacao;
    QList<QString> ordem;
    QHash<QString, ColunaLida> colunas;
    QStringList chave;
    QSet<QString> indices;   // single-column secondary indexes
    QList<QStringList> indicesCompostos;   // the others' columns in order, by index name
};

// What the server holds in one database, table and column names upper-cased.
QHash<QString, TabelaLida> leEsquema(core::Conexao& cx)
{
    QHash<QString, TabelaLida> r;
    core::Registros t = cx.consulta("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                                    "WHERE TABLE_SCHEMA = DATABASE()");
    for (; !t.eof(); t.proximo())
        r[t.texto(0).toUpper()] = {t.texto(1), t.texto(2), {}, {}, {}, {}, {}};
    core::Registros c = cx.consulta("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS "
                                    "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION");
    for (; !c.eof(); c.proximo()) {
        TabelaLida& tl = r[c.texto(0).toUpper()];
        tl.ordem << c.texto(1).toUpper();
        tl.colunas[c.texto(1).toUpper()] = {c.texto(2), c.texto(3)};
    }
    core::Registros s = cx.consulta("SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                                    "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
    // STATISTICS has one row per indexed column, so an index on (A, C, B) comes as three rows.
    // They are gathered here under table and index name, and the SEQ_IN_INDEX order of the query
    // keeps them as A, C, B.
    QHash<QPair<QString, QString>, QStringList> indices;
    for (; !s.eof(); s.proximo())
        indices[{s.texto(0).toUpper(), s.texto(1)}] << s.texto(2).toUpper();
    // A QHash is walked in no fixed order, so the composite indexes of a table land in
    // indicesCompostos in any order; confereEsquema sorts both sides before it compares them.
    // PRIMARY is the name the server reserves for the primary key.
    for (auto i = indices.cbegin(); i != indices.cend(); ++i) {
        TabelaLida& tl = r[i.key().first];
        if (i.key().second == "PRIMARY")
            tl.chave = i.value();
        else if (i.value().size() == 1)
            tl.indices << i.value().first();
        else
            tl.indicesCompostos << i.value();
    }
    return r;
}

QStringList maiusculas(QStringList l)
{
    for (QString& s : l)
        s = s.toUpper();
    return l;
}

// Every declared table, column (in order, with its type), key and index, and nothing more,
// in the connection's current database.
void confereEsquema(core::Conexao& cx)
{
    const QHash<QString, TabelaLida> lido = leEsquema(cx);
    // An equal count here, together with each declared table being found below, rules out extra
    // tables.
    EXPECT_EQ(lido.size(), tabelasDeclaradas().size());
    for (const Tabela& t : tabelasDeclaradas()) {
        SCOPED_TRACE(t.nome.toStdString());
        const auto it = lido.constFind(t.nome.toUpper());
        // Has to be an ASSERT: the iterator is dereferenced next, so a missing table ends the
        // whole comparison.
        ASSERT_NE(it, lido.constEnd());
        const TabelaLida& tl = *it;
        EXPECT_EQ(tl.motor, "InnoDB");
        EXPECT_TRUE(tl.colacao.startsWith("latin1")) << tl.colacao.toStdString();
        QStringList ordem;
        for (const Coluna& c : t.colunas) {
            ordem << c.nome.toUpper();
            // value() gives an empty ColunaLida for a missing column, so the gap shows as a type
            // mismatch under the column's name and the loop goes on to the others.
            const ColunaLida cl = tl.colunas.value(c.nome.toUpper());
            EXPECT_EQ(cl.tipo.toLower().toStdString(), c.tipo.toLower().toStdString()) << c.nome.toStdString();
            // Declaring a column auto-increment isn't enough: where autoIncrementoPossivel refuses
            // the table, the server must show the column without it.
            EXPECT_EQ(cl.extra.contains("auto_increment"), c.autoIncremento && autoIncrementoPossivel(t))
                << c.nome.toStdString();
        }
        EXPECT_EQ(tl.ordem, ordem);
        EXPECT_EQ(tl.chave, maiusculas(t.chavePrimaria()));
        const QStringList mul = maiusculas(t.indices());
        EXPECT_EQ(tl.indices, QSet<QString>(mul.begin(), mul.end()));
        QList<QStringList> compostos;
        for (const QStringList& c : t.indicesCompostos())
            compostos << maiusculas(c);
        QList<QStringList> lidos = tl.indicesCompostos;
        std::sort(compostos.begin(), compostos.end());
        std::sort(lidos.begin(), lidos.end());
        EXPECT_EQ(lidos, compostos);
    }
}

} // namespace

TEST(CriaTabelas, EsquemaInteiroNumBancoVazioConfereComAsDeclaracoes)
{
    core::Conexao& cx = BancoDeTeste::instancia().admin();
    const QString banco = BancoDeTeste::instancia().nome() + "_cria";
    cx.executa(QString("DROP DATABASE IF EXISTS `%1`").arg(banco));
    cx.executa(QString("CREATE DATABASE `%1` CHARACTER SET latin1").arg(banco));
    // CriaTabelasDeclaradas gets only the connection, and confereEsquema asks for DATABASE(), so
    // the new database must be the current one before either runs.
    cx.executa(QString("USE `%1`").arg(banco));
    // The session's sql_mode is noted before the creation and must read the same after it, since
    // other tests go on using this connection.
    const QString modoAntes = cx.consulta("SELECT @@SESSION.sql_mode").texto(0);
    EXPECT_NO_THROW(CriaTabelasDeclaradas(cx));
    EXPECT_EQ(cx.consulta("SELECT @@SESSION.sql_mode").texto(0), modoAntes);
    confereEsquema(cx);
    cx.executa(QString("DROP DATABASE `%1`").arg(banco));
    // Dropping the selected database leaves the connection with none, so the usual one is selected
    // again for the tests that follow.
    cx.executa(QString("USE `%1`").arg(BancoDeTeste::instancia().nome()));
}

// The schema is prepared once for the whole suite, not per test. Rows one test inserts would be
// there for the next, which is why each test that writes deletes its rows at the end.
struct BancoComEsquema : testing::Test {
    static void SetUpTestSuite() { BancoDeTeste::instancia().comEsquema(); }
    core::Conexao& cx = BancoDeTeste::instancia().admin();
};

TEST_F(BancoComEsquema, CopiaDoModeloTemTudoQueFoiDeclarado)
{
    confereEsquema(cx);
}

TEST_F(BancoComEsquema, LinhaSemValoresTomaOsPadroesDosTipos)
{
    // Only SHCOD is given. The omitted text column must come back as an empty string and not as
    // NULL, and the omitted number as 0.
    cx.executa("INSERT INTO SENHA_ABERTURA (SHCOD) VALUES (7)");
    core::Registros r = cx.consulta("SELECT SHNOM, SHNROPER, DTULTALT FROM SENHA_ABERTURA WHERE SHCOD = 7");
    ASSERT_FALSE(r.eof());
    EXPECT_FALSE(r.nulo("SHNOM"));
    EXPECT_EQ(r.texto("SHNOM"), "");
    EXPECT_EQ(r.texto("SHNROPER"), "0");
    // Neither insert gives CON_ID, so the server numbers the rows 1 and 2. The expected maximum of
    // 2 holds only if nothing was inserted into this copy of CONTAS before.
    cx.executa("INSERT INTO CONTAS (CON_LOJA) VALUES ('1')");
    cx.executa("INSERT INTO CONTAS (CON_LOJA) VALUES ('1')");
    EXPECT_EQ(cx.consulta("SELECT MAX(CON_ID) FROM CONTAS").texto(0), "2");
    cx.executa("DELETE FROM SENHA_ABERTURA");
    cx.executa("DELETE FROM CONTAS");
}

TEST_F(BancoComEsquema, ChamadosGuardaAChaveDeclaradaENumeraPeloPrograma)
{
    const Tabela* chamados = nullptr;
    for (const Tabela& t : tabelasDeclaradas())
        if (t.nome == "CHAMADOS")
            chamados = &t;
    ASSERT_NE(chamados, nullptr);
    EXPECT_EQ(chamados->chavePrimaria(), QStringList({"CH_EMP", "CH_CODIGO"}));
    EXPECT_FALSE(autoIncrementoPossivel(*chamados));
    // CH_CODIGO 1 may repeat under another CH_EMP, so (1, 1) and (2, 1) both go in; the second (1,
    // 1) repeats the whole key and must be refused.
    cx.executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO) VALUES (1, 1), (2, 1)");
    EXPECT_THROW(cx.executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO) VALUES (1, 1)"), core::ErroBanco);
    cx.executa("DELETE FROM CHAMADOS");
}

TEST(ComandoCriaTabela, NomesETiposSaoConferidosEPostosEntreCrases)
{
    // TO and DESC are reserved words of SQL, so the command would not parse without the
    // backquotes. The default follows the type: empty text for varchar, '0.000' for the three
    // decimals of double(19,3), and neither NOT NULL nor a default for longblob.
    const Tabela t{"T", {colunaDaDeclaracao("TO*varchar(10)+PRI"), colunaDaDeclaracao("DESC*double(19,3)+MUL"),
                         colunaDaDeclaracao("ARQ*longblob")}};
    EXPECT_EQ(ComandoCriaTabela(t).toStdString(),
              "CREATE TABLE `T` (`TO` varchar(10) NOT NULL DEFAULT '', `DESC` double(19,3) NOT NULL DEFAULT "
              "'0.000', `ARQ` longblob, PRIMARY KEY (`TO`), KEY (`DESC`)) ENGINE=InnoDB DEFAULT CHARSET=latin1");
    // The column that carries MUL(...) leads the index: MUL(C, B) on A becomes KEY (`A`,`C`,`B`).
    // Single-column keys are written before the composite ones, and B's plain MUL therefore
    // precedes both of A's.
    const Tabela composta{"T", {colunaDaDeclaracao("A*int(5)+MUL(C, B)+PRI+MUL(B)"), colunaDaDeclaracao("B*date+MUL"),
                                colunaDaDeclaracao("C*varchar(3)")}};
    EXPECT_EQ(ComandoCriaTabela(composta).toStdString(),
              "CREATE TABLE `T` (`A` int(5) NOT NULL DEFAULT '0', `B` date NOT NULL DEFAULT '0000-00-00', `C` "
              "varchar(3) NOT NULL DEFAULT '', PRIMARY KEY (`A`), KEY (`B`), KEY (`A`,`C`,`B`), KEY (`A`,`B`)) "
              "ENGINE=InnoDB DEFAULT CHARSET=latin1");
    // Backquotes and other stray characters in a name would break out of the quoting, so they must
    // throw and not be escaped. The same goes for an empty index list, text after the type and a
    // table without columns.
    EXPECT_THROW(ComandoCriaTabela({"T", {colunaDaDeclaracao("A*int(5)+MUL(B`)")}}), core::Erro);
    EXPECT_THROW(ComandoCriaTabela({"T", {colunaDaDeclaracao("A*int(5)+MUL()")}}), core::Erro);
    EXPECT_THROW(ComandoCriaTabela({"T", {colunaDaDeclaracao("A`B*int(5)")}}), core::Erro);
    EXPECT_THROW(ComandoCriaTabela({"T; DROP", {colunaDaDeclaracao("A*int(5)")}}), core::Erro);
    EXPECT_THROW(ComandoCriaTabela({"T", {colunaDaDeclaracao("A*int(5) DEFAULT 1")}}), core::Erro);
    EXPECT_THROW(ComandoCriaTabela({"T", {}}), core::Erro);
}

// A run stopped half way left some tables: the next run creates exactly the others.
TEST(CriaTabelas, EsquemaPelaMetadeEhCompletadoNaProximaVez)
{
    core::Conexao& cx = BancoDeTeste::instancia().admin();
    const QString banco = BancoDeTeste::instancia().nome() + "_metade";
    cx.executa(QString("DROP DATABASE IF EXISTS `%1`").arg(banco));
    cx.executa(QString("CREATE DATABASE `%1` CHARACTER SET latin1").arg(banco));
    cx.executa(QString("USE `%1`").arg(banco));
    const QList<Tabela> todas = tabelasDeclaradas();
    // Integer division: of 5 declared tables, 2 would be made here and 3 left, which is why the
    // missing count is computed from both sizes and not as half again.
    const QList<Tabela> metade = todas.mid(0, todas.size() / 2);
    CriaTabelas(cx, metade);
    const QStringList faltavam = TabelasAusentes(cx);
    EXPECT_EQ(faltavam.size(), todas.size() - metade.size());
    EXPECT_FALSE(faltavam.contains(metade.first().nome));
    EXPECT_TRUE(faltavam.contains(todas.last().nome));
    // The return value names the tables just created, in the same order in which TabelasAusentes
    // listed them.
    EXPECT_EQ(CriaTabelasAusentes(cx), faltavam);
    EXPECT_TRUE(TabelasAusentes(cx).isEmpty());
    confereEsquema(cx);
    EXPECT_TRUE(CriaTabelasAusentes(cx).isEmpty()) << "a complete schema is left alone";
    cx.executa(QString("DROP DATABASE `%1`").arg(banco));
    cx.executa(QString("USE `%1`").arg(BancoDeTeste::instancia().nome()));
}

// The declared width of a text column, whatever the letter case of the names
// asked (table and column, as the declarations spell them or not); 0 for a
// column that is no text, is not declared or belongs to no declared table.
TEST(LarguraDeclarada, PorTabelaEColunaEmQualquerCaixa)
{
    // The case with table and column joined by a dot and an empty column checks that a name must
    // match in its own part: the joined text must not find the 500 of ITEMNFE_INFADPROD.
    const struct {
        const char* tabela;
        const char* coluna;
        int largura;
    } casos[] = {
        {"ITEM_NFE", "ITEMNFE_INFADPROD", 500},
        {"item_nfe", "itemnfe_infadprod", 500},
        {"Item_Nfe", "ITEMNFE_COMPOE", 1},
        {"ITEM_NFE", "ITEMNFE_BC_ICMS", 0},
        {"IMPORTA_PRODUTOS_NFE", "INFPROD_cEAN", 100},
        {"IMPORTA_PRODUTOS_NFE", "INFPROD_CEAN", 100},
        {"cad_segmento", "cseg_desc", 500},
        {"CAD_SEGMENTO", "CSEG_DESC", 500},
        {"ITEM_NFE", "NAO_EXISTE", 0},
        {"NAO_EXISTE", "ITEMNFE_INFADPROD", 0},
        {"ITEM_NFE.ITEMNFE_INFADPROD", "", 0},
        {"", "", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LarguraDeclarada(c.tabela, c.coluna), c.largura) << c.tabela << "." << c.coluna;
}
