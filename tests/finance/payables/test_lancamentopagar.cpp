// A payable launch: the proposals of its installments and its save, read back
// from the server.
#include "finance/payables/lancamentopagar.h"
#include "finance/payables/parcelaspagar.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/globais.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/outroterminal.h"

#include <gtest/gtest.h>

using namespace finance::payables;

namespace {

// The general connection, which the fixture opens with conectaGeral. The save takes its connection
// as an argument, so the two-terminal test can hand it another one.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The save is given its moment by the caller instead of reading the clock, so the stamp it leaves
// on a cancelled installment can be compared exactly. CARIMBO below is this moment in the stamp's
// form and has to change with it.
const QDateTime AGORA(QDate(2026, 12, 14), QTime(23, 10, 5));
const QString CARIMBO = QStringLiteral("14/12/2026   23:10:05   EXCLUIDA");

// ---- Proposals ------------------------------------------------------------------------

struct CasoValores {
    // Becomes part of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* nome;
    const char* total;
    int quantidade;
    QStringList esperados;
};

class ValoresPropostos : public testing::TestWithParam<CasoValores> {};

TEST_P(ValoresPropostos, UltimaParcelaLevaORestoAsOutrasOValorCortado)
{
    const CasoValores& c = GetParam();
    // The result is dereferenced unchecked, so each total in the table has to be a text that
    // Decimal::le can read.
    const core::Decimal total = *core::Decimal::le(QString::fromLatin1(c.total));
    core::Decimal soma;
    QStringList vistos;
    for (int i = 1; i <= c.quantidade; ++i) {
        // soma holds the installments before this one, and v is added only afterwards. The last
        // installment is the total less that sum: for 100,00 in three, 100,00 - 66,66 = 33,34.
        // Adding v before the call would spoil the rest.
        const core::Decimal v = ValorPropostoPagar(total, c.quantidade, i, soma);
        vistos << v.formata(2);
        soma += v;
    }
    EXPECT_EQ(vistos, c.esperados);
}

// The shares are cut, not rounded. 100,00 / 6 = 16,666... gives 16,66 five times, 83,30 in all,
// and leaves 16,70. 2,00 / 3 gives 0,66 twice and leaves 0,68, where rounding would have given
// 0,67, 0,67 and 0,66.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValoresPropostos,
    testing::Values(CasoValores {"cem_em_tres", "100,00", 3, {"33,33", "33,33", "33,34"}},
                    CasoValores {"cem_em_seis", "100,00", 6, {"16,66", "16,66", "16,66", "16,66", "16,66", "16,70"}},
                    CasoValores {"exato", "90,00", 3, {"30,00", "30,00", "30,00"}},
                    CasoValores {"corta_sem_arredondar", "2,00", 3, {"0,66", "0,66", "0,68"}}),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoVencimentos {
    const char* nome;
    QDate primeiro;
    int quantidade;
    // The date confirmed for an installment in place of its proposal (0: none).
    int alterada;
    // Read only for the installment that alterada names; the cases with 0 leave it as a null date.
    QDate nova;
    QList<QDate> propostas;
};

class VencimentosDasParcelas : public testing::TestWithParam<CasoVencimentos> {};

TEST_P(VencimentosDasParcelas, CadaMesSeguinteNoMesmoDiaOuNoUltimoDoMes)
{
    const CasoVencimentos& c = GetParam();
    VencimentosPropostos v(c.primeiro);
    QList<QDate> vistas;
    for (int i = 1; i <= c.quantidade; ++i) {
        vistas << v.proposta(i);
        // Each date is confirmed before the next is proposed, since a changed date becomes the new
        // base: 10/03 confirmed for the second gives 10/04 and 10/05. Confirming the proposal
        // itself leaves the base alone. That is why 28/02 is followed by 31/03 and not by 28/03.
        v.confirma(i, i == c.alterada ? c.nova : v.proposta(i));
    }
    EXPECT_EQ(vistas, c.propostas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VencimentosDasParcelas,
    testing::Values(
        // The Part's "d plus DiasDoMes(d)" would give 01/05/2025 for the fourth.
        CasoVencimentos {"dia_31_em_quatro", QDate(2025, 1, 31), 4, 0, {},
                         {QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)}},
        CasoVencimentos {"virada_do_ano", QDate(2025, 11, 15), 3, 0, {},
                         {QDate(2025, 11, 15), QDate(2025, 12, 15), QDate(2026, 1, 15)}},
        CasoVencimentos {"data_alterada_e_a_nova_base", QDate(2025, 1, 31), 4, 2, QDate(2025, 3, 10),
                         {QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 4, 10), QDate(2025, 5, 10)}}),
    [](const auto& i) { return std::string(i.param.nome); });

// An empty text counts as one installment, while "0" stays zero, a count the save accepts as well.
// A stray letter refuses the whole text, and 99999999999, too large for a 32-bit int, is refused
// instead of being cut.
TEST(QuantidadeDeParcelas, LidaComoNumero)
{
    EXPECT_EQ(QuantidadeDeParcelas("01"), 1);
    EXPECT_EQ(QuantidadeDeParcelas(""), 1);
    EXPECT_EQ(QuantidadeDeParcelas("0"), 0);
    EXPECT_EQ(QuantidadeDeParcelas("12"), 12);
    EXPECT_EQ(QuantidadeDeParcelas("12a"), std::nullopt);
    EXPECT_EQ(QuantidadeDeParcelas("99999999999"), std::nullopt);
}

// Day and month need two digits each; the slashes may be missing and blanks around the text are
// ignored. A day that the month does not have, such as 31/02, gives nothing instead of rolling
// over into March. DataDaGradePagar puts the slashes into eight bare digits.
TEST(DataDigitadaPagar, SoDiaMesAnoDoCalendario)
{
    EXPECT_EQ(DataDigitadaPagar("31/01/2025"), QDate(2025, 1, 31));
    EXPECT_EQ(DataDigitadaPagar(" 31012025 "), QDate(2025, 1, 31));
    EXPECT_EQ(DataDigitadaPagar("31/02/2025"), std::nullopt);
    EXPECT_EQ(DataDigitadaPagar("2025-01-31"), std::nullopt);
    EXPECT_EQ(DataDigitadaPagar("1/2/2025"), std::nullopt);
    EXPECT_EQ(DataDigitadaPagar(""), std::nullopt);
    EXPECT_EQ(DataDaGradePagar("05032025"), "05/03/2025");
}

// ---- The save -------------------------------------------------------------------------

struct GravaLancamento : testing::Test {
    // As a member it is built before the constructor's body runs, so the temporary environment is
    // there by the time the program is wired and the database connected.
    testsupport::AmbienteTemporario amb;

    GravaLancamento()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Rows left by another test would shift the numbers: several tests expect the first code
        // and the first group to be 1, which holds only with empty tables.
        for (const char* t : {"CONTAS", "CONTAS_INTERMED", "PRODUTOS_CONTA", "PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("DROP TRIGGER IF EXISTS falha_vinculo");
        core::reiniciaGlobais();
    }

    // A launch of total 100,00 as the tab holds it.
    static LancamentoPagar lancamento(int parcelas = 1)
    {
        // codigo stays empty, which makes it a new launch; a test that saves over stored rows sets
        // it. With no grid rows, the single installment takes its due date, document and total
        // from these fields.
        LancamentoPagar l;
        l.vencimento = "10/03/2026";
        l.emissao = "01/03/2026";
        l.descricao = "  7 - ALUGUEL";
        l.documento = "NF 55";
        l.tipoDocumento = "Boleto";
        // Only the code before the dash is stored, without its leading zeros: "005 - PAPELARIA"
        // ends up as "5" in CON_CREDOR. The description is stored whole, with its leading blanks.
        l.credor = "005 - PAPELARIA";
        l.empresa = "1 - LOJA CENTRO";
        l.centroCusto = "3";
        l.observacao = "SALA 2";
        l.total = *core::Decimal::le(QStringLiteral("100,00"));
        l.parcelas = parcelas;
        return l;
    }

    // A stored installment, open, of a launch under log.
    static void parcela(int id, int parcela, int parcelas, const QString& log, const QString& requisicao = {},
                        const QString& status = "N")
    {
        // The observation ANTES, the value 10 and the January date differ from what lancamento()
        // saves, so a row the save has written can be told from one it left alone. The bound list
        // follows the SQL, with the status before the requisition, the reverse of the parameters.
        cx().executa("INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_VENC, CON_PARCELA, CON_NPARCELA, CON_LOG, "
                     "CON_STATUS, CON_REQUISICAO, CON_OBS, CON_VALOR, CON_VARPAC) "
                     "VALUES (?, '1', '2026-01-10', ?, ?, ?, ?, ?, 'ANTES', 50, 10)",
                     {id, parcela, parcelas, log, status, requisicao});
    }

    static void vinculo(const QString& grupo, int conta)
    {
        cx().executa("INSERT INTO CONTAS_INTERMED (COD_GRUPO, COD_CONTA) VALUES (?, ?)", {grupo, QString::number(conta)});
    }

    // Code, installment, count, status, log, requisition, observation, value,
    // due date and document of each row, by code.
    static QStringList linhas()
    {
        QStringList l;
        // The values and dates are cast to text on the server, so they compare in its own form,
        // 33.330 and 2026-04-10, without the decimal comma. A column that was never filled reads
        // as an empty text between the bars.
        for (core::Registros r = cx().consulta(
                 "SELECT CON_ID, CON_PARCELA, CON_NPARCELA, CON_STATUS, CON_LOG, CON_REQUISICAO, CON_OBS, "
                 "CAST(CON_VARPAC AS CHAR), CAST(CON_VENC AS CHAR), CON_DOCUMENTO FROM CONTAS ORDER BY CON_ID");
             !r.eof(); r.proximo()) {
            QStringList c;
            for (int i = 0; i < r.colunas(); ++i)
                c << r.texto(i);
            l << c.join('|');
        }
        return l;
    }

    static QStringList vinculos()
    {
        QStringList l;
        // The account code is bound as text, so it is cast for the order; otherwise 10 would come
        // before 9. The group is sorted as text, because it may be a whole phrase and not a
        // number.
        for (core::Registros r =
                 cx().consulta("SELECT COD_GRUPO, COD_CONTA FROM CONTAS_INTERMED ORDER BY COD_GRUPO, CAST(COD_CONTA AS UNSIGNED)");
             !r.eof(); r.proximo())
            l << r.texto(0) + ":" + r.texto(1);
        return l;
    }
};

TEST_F(GravaLancamento, NovoLancamentoDeTresParcelasComCodigosAcimaDoMaiorEUmGrupo)
{
    // A stored account 40 in group 4 sets the starting point: the new codes begin at 41 and the
    // new group is 5.
    parcela(40, 1, 1, "COD INTERMED - 4");
    vinculo("4", 40);
    LancamentoPagar l = lancamento(3);
    // A grid row holds the due date, the value, the document and the code of the stored
    // installment. An empty code asks for a new row in the table.
    l.grade = {{"10/03/2026", "33,33", "D1", ""}, {"10/04/2026", "33,33", "D2", ""}, {"11/05/2026", "33,34", "D3", ""}};
    const GravacaoPagar g = GravaLancamentoPagar(cx(), l, AGORA);
    EXPECT_EQ(g.codigos, (QStringList {"41", "42", "43"}));
    EXPECT_EQ(g.codigoLancamento, "41");
    EXPECT_EQ(g.grupo, "5");
    // Every column the save writes, of the second installment.
    const core::Registros r = cx().consulta(
        "SELECT CON_LOJA, CON_MES, CAST(CON_VENC AS CHAR), CON_EMISS, CAST(CON_PAG AS CHAR), CON_DESC, "
        "CAST(CON_VALOR AS CHAR), CON_CHQ, CAST(CON_DESCONTO AS CHAR), CAST(CON_ACRESC AS CHAR), CON_NPARCELA, "
        "CON_PARCELA, CON_OBS, CON_DOCUMENTO, CON_LOG, CAST(CON_VARPAC AS CHAR), CON_DOCT, CON_FORMA_PAG, "
        "CON_CREDOR, CON_STATUS, CON_CCUSTO FROM CONTAS WHERE CON_ID = 42");
    ASSERT_FALSE(r.eof());
    QStringList c;
    for (int i = 0; i < r.colunas(); ++i)
        c << r.texto(i);
    // CON_VALOR repeats the launch's total of 100.000 in the installment, while CON_VARPAC holds
    // its own share, 33.330. The month 04/26 comes from this installment's due date, and the
    // document is the grid's D2, not the launch's NF 55. The zero date in CON_PAG stands for an
    // unpaid account.
    EXPECT_EQ(c, (QStringList {"1",     "04/26",    "2026-04-10",       "2026-03-01", "0000-00-00", "  7 - ALUGUEL",
                               "100.000", "",       "0.000",            "0.000",      "3",          "2",
                               "SALA 2",  "D2",     "COD INTERMED - 5", "33.330",     "Boleto",     "",
                               "5",       "N",      "3"}));
    EXPECT_EQ(vinculos(), (QStringList {"4:40", "5:41", "5:42", "5:43"}));
}

TEST_F(GravaLancamento, ContagemZeroGravaUmaLinhaDeParcelaUm)
{
    const GravacaoPagar g = GravaLancamentoPagar(cx(), lancamento(0), AGORA);
    EXPECT_EQ(g.codigos, (QStringList {"1"}));
    // The row is numbered installment 1 although the count is stored as the 0 that was given. The
    // value is the whole total.
    EXPECT_EQ(linhas(), (QStringList {"1|1|0|N|COD INTERMED - 1||SALA 2|100.000|2026-03-10|NF 55"}));
    EXPECT_EQ(vinculos(), (QStringList {"1:1"}));
}

TEST_F(GravaLancamento, CincoReduzidasATresMarcaAQuartaEAQuintaExcluidas)
{
    for (int i = 1; i <= 5; ++i) {
        parcela(10 + i, i, 5, "COD INTERMED - 9", "REQ 3");
        vinculo("9", 10 + i);
    }
    LancamentoPagar l = lancamento(3);
    l.codigo = "11";
    l.grade = {{"10/03/2026", "33,33", "D1", "11"}, {"10/04/2026", "33,33", "D2", "12"}, {"10/05/2026", "33,34", "D3", "13"}};
    const GravacaoPagar g = GravaLancamentoPagar(cx(), l, AGORA);
    EXPECT_EQ(g.codigos, (QStringList {"11", "12", "13"}));
    EXPECT_EQ(g.grupo, "9");
    // The three rows kept are rewritten but hold on to their requisition. Rows 14 and 15 are not
    // deleted: they get status E, lose the requisition and have the observation replaced by the
    // stamp, while the old count of 5, the value and the due date stay. Their links to the group
    // are gone, as the next check shows.
    EXPECT_EQ(linhas(), (QStringList {
                            "11|1|3|N|COD INTERMED - 9|REQ 3|SALA 2|33.330|2026-03-10|D1",
                            "12|2|3|N|COD INTERMED - 9|REQ 3|SALA 2|33.330|2026-04-10|D2",
                            "13|3|3|N|COD INTERMED - 9|REQ 3|SALA 2|33.340|2026-05-10|D3",
                            "14|4|5|E|COD INTERMED - 9||" + CARIMBO + "|10.000|2026-01-10|",
                            "15|5|5|E|COD INTERMED - 9||" + CARIMBO + "|10.000|2026-01-10|",
                        }));
    EXPECT_EQ(vinculos(), (QStringList {"9:11", "9:12", "9:13"}));
}

TEST_F(GravaLancamento, DuasAumentadasAQuatroNoMesmoGrupo)
{
    parcela(20, 1, 2, "COD INTERMED - 3");
    parcela(21, 2, 2, "COD INTERMED - 3");
    // An account of another launch holds the highest code. The two added installments therefore
    // get 31 and 32, above the whole table's maximum, and not 22 and 23, which would follow on
    // from their own launch.
    parcela(30, 1, 1, "COD INTERMED - 8");
    vinculo("3", 20);
    vinculo("3", 21);
    vinculo("8", 30);
    LancamentoPagar l = lancamento(4);
    l.codigo = "20";
    l.grade = {{"10/03/2026", "25,00", "A", "20"}, {"10/04/2026", "25,00", "B", "21"},
               {"10/05/2026", "25,00", "C", ""},   {"10/06/2026", "25,00", "D", ""}};
    const GravacaoPagar g = GravaLancamentoPagar(cx(), l, AGORA);
    EXPECT_EQ(g.codigos, (QStringList {"20", "21", "31", "32"}));
    EXPECT_EQ(vinculos(), (QStringList {"3:20", "3:21", "3:31", "3:32", "8:30"}));
    // Counts old and new rows together: the two that were stored with a count of 2 must now say 4
    // as well, and the new ones must carry the same log.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS WHERE CON_LOG = 'COD INTERMED - 3' AND CON_STATUS = 'N' "
                            "AND CON_NPARCELA = 4").texto(0),
              "4");
}

TEST_F(GravaLancamento, ContaMensalGanhaGrupoNovoEContaDeEntradaMantemOSeu)
{
    // The group is whatever follows "COD INTERMED - " in the log, so it can be a phrase instead of
    // a number. The log and grupoEntrada below have to agree for the save to find the launch's own
    // links.
    const QString entrada = QStringLiteral("COD INTERMED - 19/12/2026  10:00:00 LANÇAMENTO AUTOMATIC. ENT. NOTAS");
    const QString grupoEntrada = QStringLiteral("19/12/2026  10:00:00 LANÇAMENTO AUTOMATIC. ENT. NOTAS");
    parcela(50, 1, 1, "CAD. MENS. 007 19/12/2026");
    parcela(60, 1, 2, entrada, "ENTRADA 12");
    parcela(61, 2, 2, entrada, "ENTRADA 12");
    // Group 6 is the highest numeric one, so the monthly account gets 7. The phrase starting with
    // 19 must not count as the number 19, which would have made the new group 20.
    vinculo("6", 99);
    vinculo(grupoEntrada, 60);
    vinculo(grupoEntrada, 61);

    // The log of account 50 lacks the "COD INTERMED - " prefix, so it has no group to keep. The
    // save gives it a new one and rewrites the log to match.
    LancamentoPagar mensal = lancamento(1);
    mensal.codigo = "50";
    mensal.tipoDocumento = "Mensal";
    EXPECT_EQ(GravaLancamentoPagar(cx(), mensal, AGORA).grupo, "7");
    EXPECT_EQ(cx().consulta("SELECT CON_LOG FROM CONTAS WHERE CON_ID = 50").texto(0), "COD INTERMED - 7");

    LancamentoPagar nota = lancamento(2);
    nota.codigo = "60";
    nota.grade = {{"10/03/2026", "50,00", "A", "60"}, {"10/04/2026", "50,00", "B", "61"}};
    EXPECT_EQ(GravaLancamentoPagar(cx(), nota, AGORA).grupo, grupoEntrada);
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS WHERE CON_LOG = ? AND CON_STATUS = 'N' "
                            "AND CON_REQUISICAO = 'ENTRADA 12'",
                            {entrada})
                  .texto(0),
              "2");
    EXPECT_EQ(vinculos(), (QStringList {grupoEntrada + ":60", grupoEntrada + ":61", "6:99", "7:50"}));
}

TEST_F(GravaLancamento, LinhasMarcadasNaoMexemNoEstoqueELinhaNovaSobeUmaVez)
{
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE) VALUES ('P1', 'CAFE', 10), "
                 "('P2', 'ACUCAR', 4)");
    parcela(70, 1, 1, "COD INTERMED - 2");
    vinculo("2", 70);
    cx().executa("INSERT INTO PRODUTOS_CONTA (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, prd_conta) "
                 "VALUES ('1', 'P1', 'CAFE', '2,000', '5,000', '10,000', '70')");
    LancamentoPagar l = lancamento(1);
    l.codigo = "70";
    // The last field marks a line that is already stored. The first line is marked and leaves P1
    // at 10; the other two are new and both of P2, so that stock rises by each in turn: 4 + 2,5 +
    // 1 = 7,5.
    l.itens = {{"1", "P1 - CAFE", "2,000", "5,000", "10,000", true},
               {"2", "P2 - ACUCAR", "1,500", "2,500", "3,750", false},
               {"3", "P2 - ACUCAR", "1,000", "1,000", "1,000", false}};
    GravaLancamentoPagar(cx(), l, AGORA);
    QStringList itens;
    for (core::Registros r = cx().consulta("SELECT prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, prd_conta "
                                           "FROM PRODUTOS_CONTA ORDER BY prd_item");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        itens << c.join('|');
    }
    EXPECT_EQ(itens, (QStringList {"1|P1|CAFE|2,000|5,000|10,000|70", "2|P2|ACUCAR|1,500|2,500|3,750|70",
                                   "3|P2|ACUCAR|1,000|1,000|1,000|70"}));
    EXPECT_EQ(cx().consulta("SELECT CAST(PROD_ESTOQUE AS CHAR) FROM PRODUTOS ORDER BY PROD_CODIGO").texto(0), "10.000");
    core::Registros estoque = cx().consulta("SELECT CAST(PROD_ESTOQUE AS CHAR) FROM PRODUTOS WHERE PROD_CODIGO = 'P2'");
    EXPECT_EQ(estoque.texto(0), "7.500");
    // Saved again with every line marked: the stock stays.
    for (ItemContaPagar& i : l.itens)
        i.gravado = true;
    // The lines are written again without being doubled, hence the count of 3 below, but with
    // every mark set no quantity is added a second time.
    GravaLancamentoPagar(cx(), l, AGORA);
    EXPECT_EQ(cx().consulta("SELECT CAST(PROD_ESTOQUE AS CHAR) FROM PRODUTOS WHERE PROD_CODIGO = 'P2'").texto(0),
              "7.500");
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PRODUTOS_CONTA").texto(0), "3");
}

TEST_F(GravaLancamento, ParcelaAlteradaEmOutroTerminalDesdeACargaNadaGrava)
{
    parcela(20, 1, 2, "COD INTERMED - 3");
    parcela(21, 2, 2, "COD INTERMED - 3");
    vinculo("3", 20);
    vinculo("3", 21);
    LancamentoPagar l = lancamento(2);
    l.codigo = "20";
    l.grade = {{"10/03/2026", "50,00", "A", "20"}, {"10/04/2026", "50,00", "B", "21"}};
    // Keeps each row as it stood at loading. The save compares these copies with the table and
    // refuses when one differs; they therefore have to be taken before the update below.
    l.carregadas.insert("20", LinhaDaParcelaPagar(cx(), "20"));
    l.carregadas.insert("21", LinhaDaParcelaPagar(cx(), "21"));
    cx().executa("UPDATE CONTAS SET CON_STATUS = 'S', CON_PAG = '2026-01-09' WHERE CON_ID = 21");
    // Read after the other terminal's change, so the comparison shows only what the save did.
    // Installment 20 was not touched by anyone, and it too has to stay as it was: one changed row
    // stops the whole launch.
    const QStringList antes = linhas();
    EXPECT_THROW(GravaLancamentoPagar(cx(), l, AGORA), core::ErroRegistroAlterado);
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(vinculos(), (QStringList {"3:20", "3:21"}));
}

TEST_F(GravaLancamento, TextosSemAspasEObservacaoLongaRecusadaAntesDeGravar)
{
    LancamentoPagar l = lancamento(1);
    l.documento = "NF 'A\"1";
    GravaLancamentoPagar(cx(), l, AGORA);
    EXPECT_EQ(cx().consulta("SELECT CON_DOCUMENTO FROM CONTAS").texto(0), "NF A1");

    LancamentoPagar longa = lancamento(1);
    // One character over the limit of 1000, the shortest text that is refused.
    longa.observacao = QString(1001, u'A');
    try {
        GravaLancamentoPagar(cx(), longa, AGORA);
        // Reached only when nothing was thrown; without this line such a save would slip past the
        // check of the message in the catch block.
        ADD_FAILURE() << "the observation was not refused";
    } catch (const core::ErroValorRecusado& e) {
        EXPECT_EQ(e.texto(), "Observação aceita no máximo 1000 caracteres, verifique.");
    }
    // The one row is that of the first save, so the refusal came before anything of the second was
    // written.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONTAS").texto(0), "1");
}

TEST_F(GravaLancamento, DoisTerminaisAoMesmoTempoTomamCodigosEGruposDistintos)
{
    LancamentoPagar outro = lancamento(2);
    outro.grade = {{"10/03/2026", "50,00", "A", ""}, {"10/04/2026", "50,00", "B", ""}};
    LancamentoPagar meu = lancamento(2);
    // Both launches are alike and both are new, so only the codes and groups taken can tell the
    // two saves apart.
    meu.grade = outro.grade;
    GravacaoPagar doOutro, minha;
    // Each side saves over its own connection. The expected numbers put the other terminal first,
    // with codes 1 and 2 in group 1; this side must then count on from those rows, to 3 and 4 in
    // group 2, and not reuse a maximum read before they were there.
    testsupport::AoMesmoTempoQueOutroTerminal([&](core::Conexao& c) { doOutro = GravaLancamentoPagar(c, outro, AGORA); },
                                              [&] { minha = GravaLancamentoPagar(cx(), meu, AGORA); });
    EXPECT_EQ(doOutro.codigos, (QStringList {"1", "2"}));
    EXPECT_EQ(doOutro.grupo, "1");
    EXPECT_EQ(minha.codigos, (QStringList {"3", "4"}));
    EXPECT_EQ(minha.grupo, "2");
    EXPECT_EQ(vinculos(), (QStringList {"1:1", "1:2", "2:3", "2:4"}));
}

} // namespace
