/*
 * Reads columns of the one-row table CONFIGURA in two ways. LeConfigura queries the table on each
 * call, so it sees later updates; LeConfiguracaoGeral loads the row once into a shared in-memory
 * list and answers from that. The fixture clears the list and rebuilds the table before each test,
 * so a case starts with no row and nothing cached, and inserts the row itself when it needs one.
 */
#include "core/configura.h"
#include "core/conexao.h"
#include "core/erros.h"

#include "platform/fim.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <gtest/gtest.h>

using namespace core;
using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

struct Configura : testing::Test {
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    void SetUp() override
    {
        reiniciaConfiguracaoGeral();
        cx.executa("DROP TABLE IF EXISTS CONFIGURA");
        cx.executa("CREATE TABLE CONFIGURA (CONF_DIRETORIO_NFE_APP VARCHAR(100), CONF_COD_EMPRESA VARCHAR(5), "
                   "CONF_TRIBUTACAO_PENDENTE_ENT_NOT CHAR(1)) CHARACTER SET latin1");
    }
    void TearDown() override { reiniciaConfiguracaoGeral(); }
    void umaLinha() { cx.executa("INSERT INTO CONFIGURA VALUES (NULL, '3', 'S')"); }
};

TEST_F(Configura, LeConfiguraLeSempreOValorAtual)
{
    EXPECT_EQ(LeConfigura("CONF_COD_EMPRESA"), "");   // no row
    umaLinha();
    EXPECT_EQ(LeConfigura("CONF_COD_EMPRESA"), "3");
    // The name is matched by the database, where case does not matter, and the NULL column reads
    // as "".
    EXPECT_EQ(LeConfigura("conf_diretorio_nfe_app"), "");
    cx.executa("UPDATE CONFIGURA SET CONF_COD_EMPRESA = '4'");
    EXPECT_EQ(LeConfigura("CONF_COD_EMPRESA"), "4");
    EXPECT_THROW(LeConfigura("CONF_NAO_EXISTE"), ErroBanco);
    EXPECT_THROW(LeConfigura("1 FROM CONFIGURA; DROP TABLE CONFIGURA; --"), Erro);
}

TEST_F(Configura, GeralCarregaUmaVezENuloDaVazioSemMensagem)
{
    umaLinha();
    // No message is scripted: a column that exists but is NULL counts as found.
    testsupport::ScriptedInteraction roteiro;
    EXPECT_EQ(LeConfiguracaoGeral("CONF_DIRETORIO_NFE_APP"), "");
    EXPECT_EQ(LeConfiguracaoGeral("CONF_COD_EMPRESA"), "3");
    ASSERT_EQ(QTD_CONFIGURACAO_GERAL(), 3);
    EXPECT_EQ(CONFIGURACAO_GERAL()[2].nome, "CONF_TRIBUTACAO_PENDENTE_ENT_NOT");
    cx.executa("UPDATE CONFIGURA SET CONF_COD_EMPRESA = '9'");
    EXPECT_EQ(LeConfiguracaoGeral("CONF_COD_EMPRESA"), "3");   // until the program restarts
    EXPECT_EQ(LeConfigura("CONF_COD_EMPRESA"), "9");
}

TEST_F(Configura, NomeEmMinusculasMostraAMensagemEEncerra)
{
    umaLinha();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "KORVANTO", "CONFIGURAÇÃO GERAL  NÃO ENCONTRADA, VERIFIQUE !\r\nconf_cod_empresa",
                   Button::Ok);
    // The cached names keep the table's spelling and are compared exactly, so lower case misses,
    // shows the message and ends in the exception.
    EXPECT_THROW(LeConfiguracaoGeral("conf_cod_empresa"), platform::ProgramaEncerrado);
    ASSERT_EQ(roteiro.messages().size(), 1);
}

TEST_F(Configura, SemLinhaCadaLeituraConsultaDeNovoEEncerra)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "KORVANTO", "CONFIGURAÇÃO GERAL  NÃO ENCONTRADA, VERIFIQUE !\r\nCONF_COD_EMPRESA",
                   Button::Ok);
    EXPECT_THROW(LeConfiguracaoGeral("CONF_COD_EMPRESA"), platform::ProgramaEncerrado);
    // An empty table leaves the list empty, so the next read queries again and finds the row
    // inserted below.
    EXPECT_EQ(QTD_CONFIGURACAO_GERAL(), 0);
    umaLinha();
    EXPECT_EQ(LeConfiguracaoGeral("CONF_COD_EMPRESA"), "3");
}
