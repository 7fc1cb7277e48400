/*
 * Checks the repair of the whole database, first as the text of one REPAIR TABLE command built
 * from parsed declarations, then as real runs against the test server. The server tests script the
 * dialog they expect before calling the repair, and compare it with text built from the ini
 * values. One of them drops a declared table to get a failure for a single table, another stores a
 * wrong password so that the connection is refused.
 */
#include "manutencao_fixture.h"

#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/reparo.h"

#include "core/erros.h"
#include "widgets/formularios.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QSet>

using platform::Button;
using platform::Icon;

TEST(ComandoReparo, CadaTabelaUmaVezNaOrdemDoRegistro)
{
    // Four columns in three tables: "b" names the same table as "B" apart from case, so it adds
    // nothing, and the first spelling keeps its place.
    const QList<schema::Tabela> t =
        schema::tabelasDasLinhas({"B:X*int(5)+PRI", "A:Y*int(5)", "b:Z*int(5)", "C:W*date"});
    EXPECT_EQ(schema::ComandoReparo(t), "REPAIR TABLE B,A,C");
}

TEST(ComandoReparo, TodasAsTabelasDeclaradasEmOrdem)
{
    const QString comando = schema::ComandoReparo(schema::tabelasDeclaradas());
    ASSERT_TRUE(comando.startsWith("REPAIR TABLE ACERTO_ESTOQUE_TEMP,ALIQUOTA_INTERNA_E_INTERESTADUAL,ARQUIVOS_CHAMADO,"
                                   "BOLETO,BOLETO2,"));
    const QStringList nomes = comando.mid(int(strlen("REPAIR TABLE "))).split(',');
    EXPECT_EQ(nomes.size(), schema::tabelasDeclaradas().size());
    EXPECT_EQ(QSet<QString>(nomes.begin(), nomes.end()).size(), nomes.size());
    // These positions pin the registry's order and its spelling, lower case included; a table
    // declared ahead of them shifts both indexes.
    EXPECT_EQ(nomes[92], "cad_segmento");
    EXPECT_EQ(nomes[177], "LANCA_RESIDUO_COLETOR");
}

TEST(ComandoReparo, NomeQueNaoESimplesERecusado)
{
    EXPECT_THROW(schema::ComandoReparo(schema::tabelasDasLinhas({"A B:X*int(5)"})), core::Erro);
}

struct Reparo : Manutencao {
    testsupport::ScriptedInteraction roteiro;
    static QString base() { return "Base " + core::ini().INI_BANCO + "@" + core::ini().INI_IP; }
    QString sucesso() const { return base() + " foi reparada com Sucesso"; }
};

TEST_F(Reparo, BaseInteiraReparadaAvisaSucessoEGravaORegistro)
{
    // An old file is removed first, so that finding it afterwards proves this run wrote it.
    QFile::remove(platform::caminho("C:\\REG_TAB.TXT"));
    roteiro.expect(Icon::Information, "KORVANTO", sucesso(), Button::Ok);
    schema::ReparaBaseDados(painel);
    EXPECT_TRUE(QFile::exists(platform::caminho("C:\\REG_TAB.TXT")));
    EXPECT_TRUE(relatorio.contains("Registro de Tabelas CONCLUIDO"));
}

TEST_F(Reparo, TabelaQueOServidorNaoReparaEInformada)
{
    const schema::Tabela* tempo = nullptr;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome == "TEMPO_ESPERA")
            tempo = &t;
    ASSERT_TRUE(tempo);
    cx->executa("DROP TABLE TEMPO_ESPERA");
    // MyISAM is an engine REPAIR TABLE can work on, so the single failure expected below also
    // shows that a real repair is not reported as one.
    cx->executa("ALTER TABLE TABULACAO ENGINE=MyISAM");   // repaired: status OK
    // after the table's name come the server's own words
    roteiro.expect(Icon::Critical, "KORVANTO",
                   testsupport::contendo(base() + u": tabelas não reparadas:\r\ntempo_espera: "_qs), Button::Ok);
    const QList<schema::FalhaReparo> falhas = schema::ReparaTabelas(painel);
    // The table and the engine are put back before the assertions, because a failing ASSERT
    // returns at once and would skip the restoration.
    cx->executa(schema::ComandoCriaTabela(*tempo));
    cx->executa("ALTER TABLE TABULACAO ENGINE=InnoDB");
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_EQ(falhas[0].tabela.toUpper(), "TEMPO_ESPERA");
    EXPECT_TRUE(falhas[0].texto.contains("doesn't exist")) << falhas[0].texto.toStdString();
    EXPECT_EQ(roteiro.messages().last().text, base() + u": tabelas não reparadas:\r\n"_qs + falhas[0].tabela + ": " + falhas[0].texto);
}

TEST_F(Reparo, SemConexaoDoAdministradorAvisaQueNaoReparou)
{
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, "senha-errada");
    // the reason is the server's own words
    roteiro.expect(Icon::Critical, "KORVANTO", testsupport::contendo(base() + u" não foi reparada: "_qs), Button::Ok);
    schema::ReparaBaseDados(painel);
    EXPECT_FALSE(roteiro.messages().last().text.contains("senha-errada"));
}

TEST_F(Reparo, RotinaDaPalavraDeReparoRodaSemAJanela)
{
    core::esqueceFormularios();
    schema::registraRotinasManutencao();
    roteiro.expect(Icon::Information, "KORVANTO", sucesso(), Button::Ok);
    core::executaRotina("ReparaBaseDados", "Reparar Base de Dados");
    core::esqueceFormularios();
}
