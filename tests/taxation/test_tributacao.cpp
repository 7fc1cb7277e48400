/*
 * Checks the tax rule helpers in two parts. The first works on rules built in memory: it takes
 * codes out of display texts, picks the rate that applies, matches a rule to an operation and
 * lists the columns that break an invariant. The second uses a small TRIBUTACAO table made afresh
 * for each test. It checks how the next code is drawn, and that the row is inserted under a named
 * database lock which is freed on success and on failure alike.
 */
#include "taxation/catalogos.h"
#include "taxation/tributacao.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "support/bancodeteste.h"

#include <gtest/gtest.h>

using namespace taxation;

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// The code ends at the first "-", so a name with hyphens of its own still gives "7". Text without
// "-", or with nothing before it, gives an empty code.
TEST(ReferenciaTributacao, CodigoENomeIdaEVolta)
{
    EXPECT_EQ(s(ReferenciaTributacao("12", "ICMS 18")), "12-ICMS 18");
    EXPECT_EQ(s(ReferenciaTributacao("3", "IPI INDUSTRIA")), "3-IPI INDUSTRIA");
    EXPECT_EQ(s(CodigoDaReferencia("12-ICMS 18")), "12");
    EXPECT_EQ(s(CodigoDaReferencia("7-ISS - SERVICOS")), "7");   // a name may hold "-", a code never does
    EXPECT_EQ(s(CodigoDaReferencia("SEM CODIGO")), "");
    EXPECT_EQ(s(CodigoDaReferencia("-NOME")), "");
    EXPECT_EQ(s(TipoDaListaDeRegras(PIS, ENTRADA)), "PIS ENTRADA");
    EXPECT_EQ(s(TipoDaListaDeRegras(ICMS, SAIDA)), "ICMS SAIDA");
}

// The result is optional so that code 0 can be told from no code: "00 - Tributada integralmente"
// gives 0, while a bare "00", letters or empty text give nothing. CodigoIpi differs: it returns
// text and takes "5" without a hyphen.
TEST(CodigoIcms, NumeroAntesDoHifenCsosnAcimaDe90)
{
    EXPECT_EQ(CodigoIcms(QString::fromUtf16(u"101 - Tributada com permissão de crédito")), 101);
    EXPECT_TRUE(EhCsosn(101));
    EXPECT_EQ(CodigoIcms("90 - Outras"), 90);
    EXPECT_FALSE(EhCsosn(90));
    EXPECT_EQ(CodigoIcms("00 - Tributada integralmente"), 0);
    EXPECT_FALSE(CodigoIcms("00").has_value());
    EXPECT_FALSE(CodigoIcms("AB - x").has_value());
    EXPECT_FALSE(CodigoIcms("").has_value());
    EXPECT_EQ(s(CodigoIpi(QString::fromUtf16(u"50 - Saída Tributada"))), "50");
    EXPECT_EQ(s(CodigoIpi("5")), "5");
}

// Builds a SAIDA rule with just the shared columns filled; each test then sets the columns it is
// about. The ICMS and ISSQN tests pass "" to override the default rate type.
Tributacao regra(const char* tipo, const char* cst, const char* tipoAliquota = PORCENTAGEM)
{
    Tributacao t;
    t.TRIB_CODIGO = "1";
    t.TRIB_DESCRICAO = "REGRA";
    t.TRIB_TIPO = SAIDA;
    t.TRIB_TIPO_CST = tipo;
    t.TRIB_CST = QString::fromUtf8(cst);
    t.TRIB_TIPO_ALIQUOTA_PIS_COFINS = tipoAliquota;
    return t;
}

// For PIS and COFINS the CST text decides first: if it names one kind of rate, or none as in
// "ISENTO", the rate type is ignored. The rate type counts only when the CST text offers both. For
// the IPI rule it decides directly, and the ICMS rule gives Nenhuma.
TEST(AliquotaDaRegra, TipoDeCstPisCofinsOuTipoDeAliquota)
{
    // "ALIQUOTA EM REAIS" keeps "PORCENTAGEM" as its rate type and still applies the per-unit rate.
    EXPECT_EQ(AliquotaDaRegra(regra(PIS, "ALIQUOTA EM REAIS", PORCENTAGEM)), AliquotaAplicada::Valor);
    EXPECT_EQ(AliquotaDaRegra(regra(COFINS, "ALIQUOTA EM PORCENTAGEM", VALOR)), AliquotaAplicada::Porcentagem);
    EXPECT_EQ(AliquotaDaRegra(regra(PIS, "ISENTO", VALOR)), AliquotaAplicada::Nenhuma);
    EXPECT_EQ(AliquotaDaRegra(regra(PIS, "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", VALOR)), AliquotaAplicada::Valor);
    EXPECT_EQ(AliquotaDaRegra(regra(PIS, "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", PORCENTAGEM)),
              AliquotaAplicada::Porcentagem);
    EXPECT_EQ(AliquotaDaRegra(regra(IPI, "50 - Saída Tributada", VALOR)), AliquotaAplicada::Valor);
    EXPECT_EQ(AliquotaDaRegra(regra(ICMS, "00 - Tributada integralmente", "")), AliquotaAplicada::Nenhuma);
}

// ufLimite narrows INTERESTADUAL to a single destination state; empty means any state other than
// the origin, which the test body fixes at "SP". nome becomes the end of the test name, so it must
// be unique and hold only letters, digits and underscores.
struct CasoCondicao { const char* nome; const char* condicao; const char* ufLimite; bool cpf; const char* ufDest; const char* regime; bool atende; };
class CondicaoDeUso : public testing::TestWithParam<CasoCondicao> {};
TEST_P(CondicaoDeUso, RegraIcmsServeQuandoACondicaoAtende)
{
    const CasoCondicao& c = GetParam();
    Tributacao t = regra(ICMS, "00 - Tributada integralmente", "");
    t.TRIB_CONDICAO_USO = c.condicao;
    t.TRIB_CONDICAO_USO_UF = c.ufLimite;
    const Operacao op {c.cpf, "SP", c.ufDest, c.regime};
    EXPECT_EQ(CondicaoDeUsoAtende(t, op), c.atende);
}
// Regime "1" meets SIMPLES_NACIONAL and "3" meets REGIME_NORMAL. An unknown condition must refuse
// the rule, even with a CPF and another state, instead of passing as if no condition were set.
INSTANTIATE_TEST_SUITE_P(Casos, CondicaoDeUso, testing::Values(
    CasoCondicao{"sem_condicao", "", "", false, "SP", "3", true},
    CasoCondicao{"pessoa_fisica_cpf", "PESSOA_FISICA", "", true, "SP", "3", true},
    CasoCondicao{"pessoa_fisica_cnpj", "PESSOA_FISICA", "", false, "SP", "3", false},
    CasoCondicao{"interestadual_qualquer_uf", "INTERESTADUAL", "", false, "MG", "3", true},
    CasoCondicao{"interestadual_mesma_uf", "INTERESTADUAL", "", false, "SP", "3", false},
    CasoCondicao{"interestadual_uf_do_limite", "INTERESTADUAL", "MG", false, "MG", "3", true},
    CasoCondicao{"interestadual_outra_uf", "INTERESTADUAL", "MG", false, "RJ", "3", false},
    CasoCondicao{"simples_nacional", "SIMPLES_NACIONAL", "", false, "SP", "1", true},
    CasoCondicao{"simples_em_regime_normal", "SIMPLES_NACIONAL", "", false, "SP", "3", false},
    CasoCondicao{"regime_normal", "REGIME_NORMAL", "", false, "SP", "3", true},
    CasoCondicao{"regime_normal_no_simples", "REGIME_NORMAL", "", false, "SP", "1", false},
    CasoCondicao{"condicao_desconhecida", "OUTRA", "", true, "MG", "1", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(RegraPisCofins, DirecaoERegimeDaEmpresa)
{
    Tributacao t = regra(PIS, "ALIQUOTA EM PORCENTAGEM");
    t.TRIB_TIPO = ENTRADA;
    t.TRIB_REGIME_PIS_COFINS = "1";
    EXPECT_TRUE(RegraPisCofinsAtende(t, ENTRADA, "1"));
    EXPECT_FALSE(RegraPisCofinsAtende(t, SAIDA, "1"));
    EXPECT_FALSE(RegraPisCofinsAtende(t, ENTRADA, "3"));
}

TEST(Invariantes, RegrasQueORegistroGravaRespeitamTodas)
{
    Tributacao icms = regra(ICMS, "20 - Com redução da base de cálculo", "");
    icms.TRIB_MODALIDADE_ICMS = QString::fromUtf16(u"Valor da Operação");
    icms.TRIB_ALIQUOTA_ICMS = 18;
    icms.TRIB_REDUCAO_BC_ICMS = *core::Decimal::le(u"33,33");
    EXPECT_TRUE(InvariantesVioladas(icms, false).isEmpty());

    Tributacao pis = regra(PIS, "ALIQUOTA EM REAIS");
    pis.TRIB_TIPO = ENTRADA;
    pis.TRIB_ALIQUOTA_REAIS_PIS_COFINS = *core::Decimal::le(u"0,12");
    EXPECT_TRUE(InvariantesVioladas(pis, false).isEmpty());

    // The ISSQN rule borrows columns named for PIS and COFINS: the "1 - Exígivel" text goes in the
    // rate type and the 5 in the percentage. A change to the checks on those columns must keep
    // this use valid.
    Tributacao iss = regra(ISSQN, "01.01 - Análise e desenvolvimento de sistemas.", "");
    iss.TRIB_TIPO_ALIQUOTA_PIS_COFINS = QString::fromUtf16(u"1 - Exígivel");
    iss.TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS = 5;
    EXPECT_TRUE(InvariantesVioladas(iss, false).isEmpty());
}

TEST(Invariantes, CadaQuebraApontaSuaColuna)
{
    // CST 70 here has both modalities and the ICMS rate, but neither the base reduction nor the ST
    // rate, so those two are named.
    Tributacao semReducao = regra(ICMS, "70 - x", "");
    semReducao.TRIB_MODALIDADE_ICMS = "Pauta (valor)";
    semReducao.TRIB_ALIQUOTA_ICMS = 12;
    semReducao.TRIB_MODALIDADE_ICMS_ST = "Pauta (valor)";
    EXPECT_EQ(s(InvariantesVioladas(semReducao, false).join(u',')), "TRIB_REDUCAO_BC_ICMS,TRIB_ALIQUOTA_ICMS_ST");

    Tributacao credito = regra(ICMS, "101 - x", "");
    credito.TRIB_ALIQUOTA_APLICAVEL = *core::Decimal::le(u"1,25");
    EXPECT_EQ(s(InvariantesVioladas(credito, false).join(u',')), "TRIB_CREDITO_ICMS");
    // With true as the second argument, the missing TRIB_CREDITO_ICMS is no longer reported for
    // the same rule.
    EXPECT_TRUE(InvariantesVioladas(credito, true).isEmpty());

    Tributacao retido = regra(ICMS, "60 - x", "");
    retido.TRIB_BC_ICMS_ST_RETIDO = 100;
    EXPECT_EQ(s(InvariantesVioladas(retido, false).join(u',')), "TRIB_ICMS_ST_RETIDO");

    // "00" without a hyphen yields no ICMS code, and a description of blanks counts as empty.
    // ENTRADA, accepted for the PIS rule above, is refused for ICMS.
    Tributacao entrada = regra(ICMS, "00", "");
    entrada.TRIB_TIPO = ENTRADA;
    entrada.TRIB_DESCRICAO = "  ";
    EXPECT_EQ(s(InvariantesVioladas(entrada, false).join(u',')), "TRIB_DESCRICAO,TRIB_TIPO,TRIB_CST");

    Tributacao ipi = regra(IPI, "50 - Saida Tributada", "PERCENTUAL");
    ipi.TRIB_ALIQUOTA_REAIS_PIS_COFINS = -1;
    EXPECT_EQ(s(InvariantesVioladas(ipi, false).join(u',')),
              "TRIB_CST,TRIB_TIPO_ALIQUOTA_PIS_COFINS,TRIB_ALIQUOTA_REAIS_PIS_COFINS");

    Tributacao uf = regra(ICMS, "40 - Isenta", "");
    uf.TRIB_CONDICAO_USO_UF = "MG";
    uf.TRIB_MOTIVO_DESONERACAO = "8 - Outro";
    EXPECT_EQ(s(InvariantesVioladas(uf, false).join(u',')), "TRIB_MOTIVO_DESONERACAO,TRIB_CONDICAO_USO_UF");
}

// Only the columns these tests read; the table's declaration lives with the schema.
struct TributacaoNoBanco : testing::Test {
    core::Conexao* cx = nullptr;
    // The table is dropped and rebuilt for each test, so row counts and next codes start from
    // nothing. InnoDB matters: without transactions the failed insert tested below could not be
    // undone.
    void SetUp() override
    {
        cx = &testsupport::BancoDeTeste::instancia().conectaGeral();
        cx->executa("DROP TABLE IF EXISTS TRIBUTACAO");
        cx->executa("CREATE TABLE TRIBUTACAO (TRIB_CODIGO varchar(100), TRIB_DESCRICAO varchar(1000), "
                    "TRIB_TIPO varchar(100), TRIB_TIPO_CST varchar(100), TRIB_CST varchar(1000)) "
                    "ENGINE=InnoDB CHARACTER SET latin1");
    }
    void insere(const char* codigo, const char* nome = "REGRA", const char* tipo = "IPI")
    {
        cx->executa(QString("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST) "
                            "VALUES ('%1', '%2', 'SAIDA', '%3')").arg(codigo, nome, tipo));
    }
    int linhas() { return cx->consulta("SELECT COUNT(*) FROM TRIBUTACAO").campo(0).toInt(); }
    bool travaLivre()
    {
        // IS_FREE_LOCK answers 1 only when no connection holds the lock, this one included, so a
        // test can see a lock taken on its own connection.
        return cx->consulta("SELECT IS_FREE_LOCK('KORVANTO_TRIBUTACAO_TRIB_CODIGO')").campo(0).toInt() == 1;
    }
};

// Codes are stored as text, yet the highest number counts: 12 beats 7. Codes of ten or more
// characters are passed over, so 7 and 1234567890 give 8, and adding 12 and the 13-digit code
// gives 13. The nine digits of 999999999 still count and give 1000000000.
TEST_F(TributacaoNoBanco, ProximoCodigoDeixaDeForaCodigosDeDezCaracteres)
{
    EXPECT_EQ(s(ProximoCodigoTributacao(*cx)), "1");
    insere("7");
    insere("1234567890");
    EXPECT_EQ(s(ProximoCodigoTributacao(*cx)), "8");
    insere("12");
    insere("7891234567895");
    EXPECT_EQ(s(ProximoCodigoTributacao(*cx)), "13");
    insere("999999999");
    EXPECT_EQ(s(ProximoCodigoTributacao(*cx)), "1000000000");
}

TEST_F(TributacaoNoBanco, ReferenciaCodigoNomeEncontraARegra)
{
    insere("12", "ICMS 18");
    insere("13", "ICMS 12");
    core::Registros r = cx->consulta(
        "SELECT TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO_CST, CONCAT(TRIB_CODIGO,'-',TRIB_DESCRICAO) AS REFERENCIA "
        "FROM TRIBUTACAO WHERE CONCAT(TRIB_CODIGO,'-',TRIB_DESCRICAO) = '12-ICMS 18'");
    ASSERT_EQ(r.quantidade(), 1);
    const Tributacao t = LeTributacao(r);
    EXPECT_EQ(s(ReferenciaTributacao(t)), "12-ICMS 18");
    EXPECT_EQ(r.texto("REFERENCIA"), ReferenciaTributacao(t));
    EXPECT_EQ(s(CodigoDaReferencia(r.texto("REFERENCIA"))), "12");
    EXPECT_EQ(s(t.TRIB_TIPO_CST), "IPI");
    EXPECT_TRUE(t.TRIB_ALIQUOTA_ICMS.ehZero());   // a column the query lacks reads as 0
}

TEST_F(TributacaoNoBanco, NovoCodigoInsereSobATravaELiberaDepois)
{
    insere("7");
    // The lock is checked inside the callback, when the code is drawn but its row is not yet
    // written: without it another terminal could draw the same 8.
    const QString codigo = InsereComNovoCodigoTributacao(*cx, [this](const QString& c) {
        EXPECT_FALSE(travaLivre());
        cx->executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO) VALUES (?, 'NOVA')", {c});
    });
    EXPECT_EQ(s(codigo), "8");
    EXPECT_TRUE(travaLivre());
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(s(ProximoCodigoTributacao(*cx)), "9");
}

TEST_F(TributacaoNoBanco, FalhaNaGravacaoDesfazALinhaELiberaATrava)
{
    // The throw comes after the insert, so an empty table shows a rollback and not merely an
    // insert that never ran. The exception also has to reach the caller.
    EXPECT_THROW(InsereComNovoCodigoTributacao(*cx, [this](const QString& c) {
        cx->executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO) VALUES (?, 'NOVA')", {c});
        throw core::Erro("falhou");
    }), core::Erro);
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(travaLivre());
}

TEST_F(TributacaoNoBanco, NovoCodigoRecusadoDentroDeTransacaoAberta)
{
    // An outer transaction would keep the new row uncommitted after the lock was freed, and
    // another connection could then draw the same code. The call must fail before the callback
    // runs.
    core::Transacao tx(*cx);
    bool chamou = false;
    EXPECT_THROW(InsereComNovoCodigoTributacao(*cx, [&](const QString&) { chamou = true; }), core::Erro);
    EXPECT_FALSE(chamou);
}

} // namespace
