/*
 * Exercises the search for tables and columns the program does not declare, and their deletion
 * after two confirmations. The two steps are joined by text files: VerificaSemUso writes a list of
 * tables and a list of columns, and ApagaSemUso works from those lists, so a test can rewrite them
 * in between to see what is honoured and what is refused. Each dialog is scripted before the call
 * that shows it, and the results are checked in the lists, in the returned structures and in
 * information_schema.
 */
#include "manutencao_fixture.h"

#include "schema/declaracoes.h"
#include "schema/semuso.h"

#include "core/cp1252.h"
#include "platform/caminhos.h"
#include "support/lancadorgravado.h"

#include <QFile>

using platform::Button;
using platform::Icon;

namespace {

const QString Sep = QString(49, u'=');
const QString PerguntaExcluir = QStringLiteral("Deseja realmente EXCLUIR as Tabelas e Campos sem uso ?");
const QString PerguntaBackup = QStringLiteral("Certifique-se de que tenha feito um Backup de sua base de dados antes de "
                                              "prosseguir com essa ação.\r\nCaso ja o tenha efetuado clique em <Sim >");

QByteArray le(const QString& arquivo)
{
    // A file that cannot be opened gives a marker instead of an empty array, so comparing with ""
    // proves that the file exists and is empty.
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

struct SemUso : Manutencao {
    testsupport::LancadorGravado lancador;
    testsupport::ScriptedInteraction roteiro;

    void TearDown() override
    {
        // IF EXISTS lets one cleanup serve the tests that created nothing and those whose deletion
        // already removed the objects. For DROP COLUMN it is a MariaDB form that MySQL does not
        // accept.
        cx->executa("DROP TABLE IF EXISTS ANTIGA, NOVA");
        cx->executa("ALTER TABLE CLIENTES DROP COLUMN IF EXISTS CAMPO_VELHO");
        Manutencao::TearDown();
    }
    bool existeTabela(const QString& t)
    {
        return cx->consulta("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?",
                            {esquema, t}).texto(0) == "1";
    }
    bool existeColuna(const QString& t, const QString& c)
    {
        return cx->consulta("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                            "AND COLUMN_NAME = ?", {esquema, t, c}).texto(0) == "1";
    }
    // Leaves three undeclared columns: X and Y in an undeclared table, and CAMPO_VELHO in a
    // declared one, so both kinds of surplus are present.
    void criaSobras()
    {
        cx->executa("CREATE TABLE ANTIGA (X int, Y varchar(10))");
        cx->executa("ALTER TABLE CLIENTES ADD COLUMN CAMPO_VELHO varchar(5)");
    }
};

} // namespace

TEST_F(SemUso, SoODeclaradoDaListasVaziasEAvisaQueNadaFoiEncontrado)
{
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Nenhum campo/tabela sem uso encontrado !"), Button::Ok);
    const schema::ResultadoSemUso r = schema::VerificaSemUso(*cx, esquema, painel);
    EXPECT_TRUE(r.tabelas.isEmpty());
    EXPECT_EQ(r.campos, 0);
    // Both lists are written even when there is nothing to put in them, which leaves no names from
    // an earlier search for a deletion to use.
    EXPECT_EQ(le(schema::arquivoTabelasSemUso()), "");
    EXPECT_EQ(le(schema::arquivoCamposSemUso()), "");
    EXPECT_EQ(erros.last(), 0);
    EXPECT_TRUE(lancador.pedidos.isEmpty());
    EXPECT_TRUE(relatorio.contains("Tabelas sem uso CONCLUIDO"));
    EXPECT_TRUE(relatorio.contains("Campos sem Uso CONCLUIDO"));
    ASSERT_FALSE(progresso.isEmpty());
    EXPECT_EQ(progresso.last().first, progresso.last().second);   // the last step reaches 100%
}

TEST_F(SemUso, TabelaEColunasNaoDeclaradasVaoAsListasEOsArquivosSaoAbertos)
{
    criaSobras();
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Verifique os arquivos textos gerados !"), Button::Ok);
    const schema::ResultadoSemUso r = schema::VerificaSemUso(*cx, esquema, painel);
    // X, Y and CAMPO_VELHO make three; the table ANTIGA is not counted among the fields.
    EXPECT_EQ(r.campos, 3);
    EXPECT_EQ(erros.last(), 3);
    // The table as the server spells it (lower case here), with its comma.
    EXPECT_EQ(le(schema::arquivoTabelasSemUso()).toUpper(), "ANTIGA,\r\n");
    // Each table's group opens with the separator. The columns of an undeclared table are listed
    // too, although the table is already in the other file.
    EXPECT_EQ(QString::fromLatin1(le(schema::arquivoCamposSemUso())),
              Sep + "\r\nANTIGA:X\r\nANTIGA:Y\r\n" + Sep + "\r\nCLIENTES:CAMPO_VELHO\r\n");
    // One launch for each list, the tables' file first; the search that found nothing launches
    // none.
    ASSERT_EQ(lancador.pedidos.size(), 2);
    EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList{schema::arquivoTabelasSemUso()});
    EXPECT_EQ(lancador.pedidos[1].argumentos, QStringList{schema::arquivoCamposSemUso()});
    EXPECT_TRUE(QFile::exists(platform::caminho("C:\\REG_TAB.TXT")));
}

TEST_F(SemUso, TabelaNaoDeclaradaSoComNomesDeclaradosAindaEAvisada)
{
    // A column is matched by its name in the whole registry, not by its table and name together.
    // CLICOD and CLIRAZ therefore count as declared even inside NOVA, and only the table itself is
    // reported.
    cx->executa("CREATE TABLE NOVA (CLICOD int, CLIRAZ int)");   // names other tables declare
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Verifique os arquivos textos gerados !"), Button::Ok);
    const schema::ResultadoSemUso r = schema::VerificaSemUso(*cx, esquema, painel);
    EXPECT_EQ(r.tabelas.size(), 1);
    EXPECT_EQ(r.campos, 0);
    EXPECT_EQ(le(schema::arquivoTabelasSemUso()).toUpper(), "NOVA,\r\n");
    EXPECT_EQ(le(schema::arquivoCamposSemUso()), "");
}

// The answers to the two questions and whether they lead to a deletion. When the first answer is
// No the second question is not asked, so segunda is None there.
struct CasoPerguntas { const char* nome; Button primeira; Button segunda; bool apaga; };
class PerguntasDaExclusao : public SemUso, public testing::WithParamInterface<CasoPerguntas> {};
TEST_P(PerguntasDaExclusao, SoDuasVezesSimApaga)
{
    criaSobras();
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Verifique os arquivos textos gerados !"), Button::Ok);
    schema::VerificaSemUso(*cx, esquema, painel);
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaExcluir, GetParam().primeira, Button::No);
    if (GetParam().primeira == Button::Yes)
        roteiro.expect(Icon::Critical, "KORVANTO", PerguntaBackup, GetParam().segunda, Button::No);
    if (GetParam().apaga)
        roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Processo concluído !"), Button::Ok);
    const schema::ResultadoExclusao r = schema::ApagaSemUso(*cx, esquema, painel);
    // The first message is the search's own notice, also critical but with Ok alone, so it is
    // skipped; the critical messages after it are the questions and must offer Yes and No.
    for (const platform::Message& m : roteiro.messages().mid(1))
        if (m.icon == Icon::Critical)
            EXPECT_EQ(m.buttons, (QList<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(r.confirmado, GetParam().apaga);
    EXPECT_EQ(existeTabela("ANTIGA"), !GetParam().apaga);
    EXPECT_EQ(existeColuna("CLIENTES", "CAMPO_VELHO"), !GetParam().apaga);
    EXPECT_TRUE(existeColuna("CLIENTES", "CLICOD"));
    if (GetParam().apaga) {
        // Tables go before fields. The field list also held ANTIGA:X and ANTIGA:Y, which
        // disappeared with their table and are reported neither as deleted nor as ignored.
        EXPECT_EQ(r.apagados.join(',').toUpper(), "ANTIGA,CLIENTES:CAMPO_VELHO");
        EXPECT_TRUE(r.ignorados.isEmpty()) << r.ignorados.join("; ").toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(Casos, PerguntasDaExclusao, testing::Values(
    CasoPerguntas{"nao_na_primeira", Button::No, Button::None, false},
    CasoPerguntas{"nao_na_segunda", Button::Yes, Button::No, false},
    CasoPerguntas{"sim_nas_duas", Button::Yes, Button::Yes, true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(SemUso, ListasVelhasOuAlteradasNaoApagamODeclaradoNemOQueNaoExiste)
{
    cx->executa("CREATE TABLE ANTIGA (X int, Y varchar(10))");
    // Five names that must be refused: a declared table in two spellings, one that does not exist,
    // and two that are not simple names.
    schema::gravaArquivoTexto(schema::arquivoTabelasSemUso(),
                      {"CLIENTES,", "clientes,", "NAO_EXISTE,", "ANTIGA;DROP TABLE CLIENTES,", "../X,"});
    // Four entries after the separator: a declared column, two that their tables do not have, and
    // one with a malformed name. ANTIGA.X does exist and is undeclared, so only the rest of that
    // last entry keeps it from being deleted.
    schema::gravaArquivoTexto(schema::arquivoCamposSemUso(),
                      {Sep, "CLIENTES:CLICOD", "ANTIGA:CLIRAZ", "CLIENTES:NAO_HA", "ANTIGA:X`,DROP Y"});
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaExcluir, Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaBackup, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Processo concluído !"), Button::Ok);
    const schema::ResultadoExclusao r = schema::ApagaSemUso(*cx, esquema, painel);
    EXPECT_TRUE(r.apagados.isEmpty()) << r.apagados.join("; ").toStdString();
    // Five tables and four fields; the separator line is not counted as an entry.
    EXPECT_EQ(r.ignorados.size(), 9);
    EXPECT_TRUE(existeTabela("CLIENTES"));
    EXPECT_TRUE(existeColuna("CLIENTES", "CLICOD"));
    EXPECT_TRUE(existeColuna("ANTIGA", "X"));
    EXPECT_TRUE(existeColuna("ANTIGA", "Y"));
}

TEST_F(SemUso, ListaDeTabelasEsvaziadaApagaSoOsCampos)
{
    criaSobras();
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Verifique os arquivos textos gerados !"), Button::Ok);
    schema::VerificaSemUso(*cx, esquema, painel);
    // The search did find ANTIGA, yet with the list emptied the table stays: the files decide the
    // deletion, not a new search. Its fields are taken off the other list as well, leaving
    // CAMPO_VELHO alone.
    schema::gravaArquivoTexto(schema::arquivoTabelasSemUso(), {});
    schema::gravaArquivoTexto(schema::arquivoCamposSemUso(), {Sep, "CLIENTES:CAMPO_VELHO"});
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaExcluir, Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaBackup, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Processo concluído !"), Button::Ok);
    const schema::ResultadoExclusao r = schema::ApagaSemUso(*cx, esquema, painel);
    EXPECT_EQ(r.apagados, QStringList{"CLIENTES:CAMPO_VELHO"});
    EXPECT_TRUE(existeTabela("ANTIGA"));
    EXPECT_FALSE(existeColuna("CLIENTES", "CAMPO_VELHO"));
}

TEST_F(SemUso, SemArquivosDeListaNadaEApagadoEOProcessoConclui)
{
    // No search runs first. Both questions and the closing notice still appear, and the two result
    // lists come back empty.
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaExcluir, Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, "KORVANTO", PerguntaBackup, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Processo concluído !"), Button::Ok);
    const schema::ResultadoExclusao r = schema::ApagaSemUso(*cx, esquema, painel);
    EXPECT_TRUE(r.apagados.isEmpty());
    EXPECT_TRUE(r.ignorados.isEmpty());
}
