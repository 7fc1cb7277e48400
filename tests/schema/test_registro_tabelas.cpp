/*
 * Checks the path of a table declaration from text line to registry to file. Lines of the form
 * TABLE:COLUMN*type+FLAGS are split into parts, gathered by Registro into one block per table, and
 * written by RegistraTabelas to REG_TAB.TXT, which leaves the registry empty afterwards. The
 * program's own declarations are tested as data too: fixed totals for the base set, and rules that
 * the additional lines must keep. The tests that write the file point UNIDADE_CONEXAO at a folder
 * of the temporary environment and restore it when done.
 */
#include "schema/declaracoes.h"
#include "schema/registro.h"

#include "core/configini.h"
#include "core/cp1252.h"
#include "support/ambiente.h"

#include <QFile>
#include <QSet>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace schema;

// One input line and the three parts expected from it. The name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct CasoLinha { const char* nome; const char* linha; const char* tabela; const char* campo; const char* chaves; };
class LinhaDeclaracao : public testing::TestWithParam<CasoLinha> {};
// The table ends at the colon and the flags begin after the first plus sign.
// "NCM:NCM*varchar(8)+MUL+PRI" gives "NCM", "NCM*varchar(8)" and "MUL+PRI", with the flags in
// their written order.
TEST_P(LinhaDeclaracao, PartesDaLinha)
{
    const CasoLinha& c = GetParam();
    EXPECT_EQ(TabelaDaLinha(c.linha).toStdString(), c.tabela);
    EXPECT_EQ(CampoDaLinha(c.linha).toStdString(), c.campo);
    EXPECT_EQ(ChavesDaLinha(c.linha).toStdString(), c.chaves);
}
// The edge cases are rules as well: separators and blank lines give three empty parts, trailing
// blanks are dropped, and a line without a colon yields its whole text as both table and column.
INSTANTIATE_TEST_SUITE_P(Casos, LinhaDeclaracao, testing::Values(
    CasoLinha{"separador", "=================================================", "", "", ""},
    CasoLinha{"separador_com_brancos", "  =====  ", "", "", ""},
    CasoLinha{"vazia", "", "", "", ""},
    CasoLinha{"so_brancos", "   \t ", "", "", ""},
    CasoLinha{"chave_simples", "CFOP_NOTA:CFOP*varchar(100)+PRI", "CFOP_NOTA", "CFOP*varchar(100)", "PRI"},
    CasoLinha{"indice_antes_da_chave", "NCM:NCM*varchar(8)+MUL+PRI", "NCM", "NCM*varchar(8)", "MUL+PRI"},
    CasoLinha{"tres_flags", "BOLETO:id*int(5)+PRI+AUTO_INCR+MUL", "BOLETO", "id*int(5)", "PRI+AUTO_INCR+MUL"},
    CasoLinha{"sem_flags", "CLIENTES:CLIRAZ*varchar(100)", "CLIENTES", "CLIRAZ*varchar(100)", ""},
    CasoLinha{"brancos_no_fim", "IMPORTA_PRODUTOS_NFE:INFPROD_indTot*int(11) ", "IMPORTA_PRODUTOS_NFE",
              "INFPROD_indTot*int(11)", ""},
    CasoLinha{"sem_dois_pontos", "TABELA_SOLTA", "TABELA_SOLTA", "TABELA_SOLTA", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Registro, DeclaracaoComBrancosNoFimIgualASemEles)
{
    Registro a, b;
    a.RegistraCampo("IMPORTA_PRODUTOS_NFE", "INFPROD_indTot*int(11) ");
    b.RegistraCampo("IMPORTA_PRODUTOS_NFE", "INFPROD_indTot*int(11)");
    EXPECT_EQ(a.LISTA_REGISTRO(), b.LISTA_REGISTRO());
}

// Five calls leave four columns. The fourth call matches A:A1 despite its case, so it replaces the
// type and flags in place and keeps the spelling first registered. A2 arrives after B1 but is
// listed inside the block of A.
TEST(Registro, ColunaRegistradaDeNovoFicaNoLugarComONovoTipo)
{
    Registro r;
    r.RegistraCampo("A", "A1*int(5)+PRI");
    r.RegistraCampo("B", "B1*varchar(10)");
    r.RegistraCampo("A", "A2*date");
    r.RegistraCampo("a", "a1*int(11)+PRI+AUTO_INCR");   // same table and column in another case
    r.RegistraCampo("B", "B2*double(19,3)+MUL");
    EXPECT_EQ(r.QTD_REGISTRO(), 4);
    EXPECT_EQ(r.LISTA_REGISTRO(), QStringList({"A:A1*int(11)+PRI+AUTO_INCR", "A:A2*date", "B:B1*varchar(10)",
                                               "B:B2*double(19,3)+MUL"}));
}

TEST(Registro, ColunaNovaDeTabelaJaRegistradaVaiAoFimDoSeuBloco)
{
    Registro r;
    for (const char* l : {"A:A1*int(5)", "B:B1*int(5)", "A:A2*int(5)"})
        r.registraLinha(l);
    // Two tables, not three: the second A line joins the existing block. The size is asserted
    // because the next line indexes the list.
    ASSERT_EQ(r.tabelas().size(), 2);
    EXPECT_EQ(r.tabelas()[0].colunas.size(), 2);
    EXPECT_EQ(r.LISTA_REGISTRO(), QStringList({"A:A1*int(5)", "A:A2*int(5)", "B:B1*int(5)"}));
}

// The declared figures of the original layout, recomputed from the registry.
TEST(DeclaracoesDoPrograma, NumerosDoConjuntoBase)
{
    const QList<Tabela> tabelas = tabelasDasLinhas(declaracoesDoPrograma().base);
    // Each comparison below adds 0 or 1 per table. Tables with and without a primary key are
    // complementary, so 152 and 26 must add up to the 178 tables; composite keys are a subset of
    // the 152.
    int colunas = 0, comChave = 0, chaveComposta = 0, semChave = 0, comAuto = 0, indices = 0;
    QSet<QString> tabelasIndexadas;
    for (const Tabela& t : tabelas) {
        colunas += int(t.colunas.size());
        const int nChave = int(t.chavePrimaria().size());
        comChave += nChave > 0;
        chaveComposta += nChave > 1;
        semChave += nChave == 0;
        comAuto += t.autoIncremento() != nullptr;
        // Counts indexes, whereas the set counts the distinct tables that have them: 61 indexes
        // spread over 18 tables.
        indices += int(t.indices().size());
        if (!t.indices().isEmpty())
            tabelasIndexadas << t.nome;
    }
    // These totals cover the base lines only. Additional declarations do not change them, but an
    // edit to the base set does.
    EXPECT_EQ(tabelas.size(), 178);
    EXPECT_EQ(colunas, 2273);
    EXPECT_EQ(comChave, 152);
    EXPECT_EQ(chaveComposta, 67);
    EXPECT_EQ(semChave, 26);
    EXPECT_EQ(comAuto, 50);
    EXPECT_EQ(indices, 61);
    EXPECT_EQ(tabelasIndexadas.size(), 18);
    EXPECT_EQ(tabelas.first().nome, "ACERTO_ESTOQUE_TEMP");
    const QStringList& base = declaracoesDoPrograma().base;
    EXPECT_TRUE(base.contains("NCM:NCM*varchar(8)+MUL+PRI"));
    EXPECT_TRUE(base.contains("CFOP_NOTA:CFOP*varchar(100)+PRI"));
    EXPECT_TRUE(base.contains("BOLETO:id*int(5)+PRI+AUTO_INCR+MUL"));
    EXPECT_EQ(tabelas.last().nome, "LANCA_RESIDUO_COLETOR");
}

TEST(DeclaracoesDoPrograma, AdicionaisSeguemOsBlocosEAsPosicoes)
{
    const Declaracoes& d = declaracoesDoPrograma();
    const QList<Tabela> base = tabelasDasLinhas(d.base);
    const QList<Tabela> todas = tabelasDeclaradas();
    // Guards the fixed positions read below: twelve names starting at index 178 reach index 189,
    // so at least 190 tables are needed.
    ASSERT_GE(todas.size(), 190);
    // The base tables keep their places and the start of their column lists.
    for (int i = 0; i < base.size(); ++i) {
        ASSERT_EQ(todas[i].nome, base[i].nome);
        // Compares only as many columns as the base table has, so additional columns may follow
        // them but not come between them.
        for (int j = 0; j < base[i].colunas.size(); ++j)
            ASSERT_EQ(todas[i].colunas[j].nome, base[i].colunas[j].nome) << base[i].nome.toStdString();
    }
    const QStringList esperadas = {"PRECOS", "CONTAS_APAGAR", "GERADOR", "RECEBER", "ALUNOS", "CFOP_BAIXA_ESTOQUE",
                                   "TELEFONES", "LIGACOES", "AUDIO_REP", "AUDIO_HABILITA", "IMP_MOV_CAIXA",
                                   "cad_margem"};
    // The index counts from 0 and the message from 1: PRECOS is at index 178 and is reported as
    // position 179.
    for (int i = 0; i < esperadas.size(); ++i)
        EXPECT_EQ(todas[178 + i].nome, esperadas[i]) << "position " << 179 + i;
    // No column is declared twice: every added line is new, or a line of the
    // original layout again with an index added (of its own, or one it leads)
    // and its type unchanged.
    Registro r;
    // Registering a column again replaces it instead of adding one, so the registry's size is the
    // number of distinct columns.
    for (const QString& l : d.todas())
        r.registraLinha(l);
    qsizetype indexadas = 0, terminais = 0;
    // Matches the whole run of MUL flags at the end of a line, each with or without a column list.
    // For "T:C*int(5)+MUL+MUL(C,D)" the match starts at the first +MUL and leaves "T:C*int(5)".
    const QRegularExpression indiceNoFim("(\\+MUL(\\([A-Z0-9_,]+\\))?)+$");
    // The line counts as a repeat only if what precedes the indexes is, character for character, a
    // base line. A new column that has an index fails this test and stays counted as new.
    for (const QString& l : d.adicionais)
        if (const auto m = indiceNoFim.match(l); m.hasMatch() && d.base.contains(l.left(m.capturedStart()))) {
            ++indexadas;
            terminais += l.startsWith("QUEDA_NFE") && l.contains("_TERMINAL*");
        }
    EXPECT_EQ(terminais, 7) << "the seven terminal columns of the crash copy";
    // With 10 base lines and 4 additional ones, 1 of them a repeat, 13 columns are expected. A
    // repeat with a changed type would not be subtracted, yet the registry would still merge it,
    // so the totals would differ.
    EXPECT_EQ(r.QTD_REGISTRO(), d.base.size() + d.adicionais.size() - indexadas);
}

// Saves the current path in a member initialiser, which runs before the constructor body changes
// it; the destructor puts it back, so later tests are not left with this folder.
struct RegTabTeste : testing::Test {
    testsupport::AmbienteTemporario ambiente;
    QString unidadeAnterior = core::UNIDADE_CONEXAO();
    RegTabTeste() { core::UNIDADE_CONEXAO() = "C:\\BASE"; }
    ~RegTabTeste() override { core::UNIDADE_CONEXAO() = unidadeAnterior; }
    QByteArray arquivo() const { return ambiente.le("C:\\BASE\\REG_TAB.TXT"); }
};

TEST_F(RegTabTeste, PrimeirasLinhasEDuasExecucoesIguais)
{
    QStringList relatorio, status;
    // The first callback collects the status text of each column and the second the report lines.
    // Both hold references to the local lists, which outlive the two runs.
    const PainelRegistro painel{[&](const QString& s) { status << s; }, [&](const QString& s) { relatorio << s; }};
    RegistraTabelas(painel);
    const QByteArray primeira = arquivo();
    // The shared registry is emptied once the file is written, so the next run starts from
    // nothing.
    EXPECT_EQ(registroTabelas().QTD_REGISTRO(), 0);
    EXPECT_EQ(relatorio, QStringList{"Registro de Tabelas CONCLUIDO"});
    EXPECT_EQ(status.first(), "Registrando Tabela: ACERTO_ESTOQUE_TEMP Campo: TERMINAL_TEMP*varchar(100)+PRI");
    const QByteArray separador(49, '=');
    EXPECT_TRUE(primeira.startsWith(separador + "\r\n"
                                    "ACERTO_ESTOQUE_TEMP:TERMINAL_TEMP*varchar(100)+PRI\r\n"
                                    "ACERTO_ESTOQUE_TEMP:OBS_TEMP*varchar(100)+PRI\r\n"))
        << primeira.left(200).toStdString();
    const QStringList linhas = core::linhasDoTexto(core::deCp1252(primeira));
    // One separator per table, so the count also shows that no table was split into two blocks.
    EXPECT_EQ(linhas.count(QString(separador)), tabelasDeclaradas().size());
    EXPECT_FALSE(primeira.contains("\n\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(primeira.count('\n'), primeira.count("\r\n"));

    // The second run must replace the file: appending to it would double the contents and fail the
    // comparison.
    RegistraTabelas(painel);
    EXPECT_EQ(arquivo(), primeira);
}

TEST_F(RegTabTeste, RegistroPequenoFicaEmBlocosPorTabela)
{
    Registro r;
    // T1:C joins the first block although T2 comes between, the second T1:A changes int(5) to
    // int(11) in place, and the empty line and the separator register nothing. Three columns in
    // two blocks remain.
    RegistraTabelas(r, {"T1:A*int(5)+PRI", "T2:B*varchar(1)", "T1:C*date", "T1:A*int(11)+PRI", "", "====="});
    EXPECT_EQ(arquivo(), QByteArray(49, '=') + "\r\nT1:A*int(11)+PRI\r\nT1:C*date\r\n" + QByteArray(49, '=')
                             + "\r\nT2:B*varchar(1)\r\n");
    EXPECT_EQ(r.QTD_REGISTRO(), 0);
}
