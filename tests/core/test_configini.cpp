/*
 * Runs LeConfiguracaoIni() over files in a temporary environment and checks the values it leaves
 * in ini(), the messages it shows and the exceptions it lets out. That state is shared by the
 * whole program, so the fixture resets it before a test begins. Expected messages and the editor
 * window must be scripted before the call. Passing true makes an incomplete file return quietly;
 * passing false warns and opens the editor.
 */
#include "core/configini.h"
#include "core/cp1252.h"
#include "core/erros.h"

#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
#include "support/scriptedinteraction.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

// Counts as complete although the last three keys are empty. It ends in CRLF and starts at a key,
// so tests can put extra lines in front of it.
const char* const kCompleto =
    "IP:127.0.0.1\r\nBANCO:loja\r\nUSUARIO:caixa\r\nEMPRESA:padaria\r\nENDEREÇO:Rua A, 1\r\n"
    "TELEFONE:(11) 5555-0000\r\nCNPJ:11.222.333/0001-81\r\nNFE_CASAS_APOS_VIRGULA:2\r\n"
    "NFE_ARREDONDA_TOTAL:N\r\nENTRADARAPIDA:N\r\nPERGUNTA_CHAMADO_TESTE:N\r\n"
    "PERGUNTA_CHAMADO_ATUALIZACAO:N\r\nGERA_EXCEL:\r\nACBR_DIRETORIO_ENTRADA:\r\nACBR_DIRETORIO_SAIDA:\r\n";

struct ConfigIniTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    const QString arquivo = "C:\\CONFIG_korvanto.INI";

    ConfigIniTest()
    {
        core::reiniciaIni();
        // Drive, fixed prefix and executable name together give the path in arquivo; the name also
        // appears in capitals as the title of the messages.
        core::UNIDADE_CONEXAO() = "C:";
        platform::setNomeExecutavel("korvanto");
    }
    ~ConfigIniTest() override { platform::setNomeExecutavel({}); }

    void grava(const QString& texto) { amb.escreve(arquivo, core::paraCp1252(texto)); }
    // The whole file with one line replaced ("KEY:" prefix) by another.
    static QString comLinha(const QString& chave, const QString& linha)
    {
        // The final CRLF yields an empty last item, which join() turns back into the line ending.
        // A key that starts no line leaves the text unchanged.
        QStringList linhas = QString(kCompleto).split("\r\n");
        for (QString& l : linhas)
            if (l.startsWith(chave))
                l = linha;
        return linhas.join("\r\n");
    }
};

} // namespace

TEST_F(ConfigIniTest, ArquivoAusenteGravaModeloAvisaAbreEditorEEncerra)
{
    roteiro.expect(Icon::Critical, "KORVANTO", "Verifique o arquivo de Configuração está imcompleto !", Button::Ok)
        .expectModal("FrmConfigIni");
    EXPECT_THROW(core::LeConfiguracaoIni(false), platform::ProgramaEncerrado);
    const QByteArray esperado = core::paraCp1252(
        "IP:\r\nBANCO:\r\nUSUARIO:\r\nEMPRESA:\r\nENDEREÇO:\r\nTELEFONE:\r\nCNPJ:\r\n"
        "NFE_CASAS_APOS_VIRGULA:\r\nNFE_ARREDONDA_TOTAL:\r\nENTRADARAPIDA:\r\nPERGUNTA_CHAMADO_TESTE:\r\n"
        "PERGUNTA_CHAMADO_ATUALIZACAO:\r\nGERA_EXCEL:\r\nACBR_DIRETORIO_ENTRADA:\r\nACBR_DIRETORIO_SAIDA:\r\n");
    EXPECT_EQ(amb.le(arquivo), esperado);
    EXPECT_EQ(core::ini().ARQUIVO_CONFIG, "C:\\CONFIG_korvanto.INI");
    EXPECT_EQ(core::ini().QTD_CHAVES_CONFIG, 15);
    // Fifteen keys, so index 14 is the last one, in the order of the template above.
    EXPECT_EQ(core::ini().CHAVES_CONFIG.value(14), "ACBR_DIRETORIO_SAIDA:");
}

TEST_F(ConfigIniTest, CompletoLeSemMensagemComAparoEMaiusculasPorChave)
{
    grava(comLinha("IP:", "IP:  192.168.0.10  ")
              .replace("USUARIO:caixa", "USUARIO: Caixa")
              .replace("EMPRESA:padaria", "EMPRESA:padaria são joão ")
              .replace("BANCO:loja", "BANCO: loja "));
    core::LeConfiguracaoIni(false);
    const core::ConfiguracaoIni& c = core::ini();
    // Clean-up differs by key: IP is trimmed, BANCO trimmed and put in capitals, USUARIO put in
    // lower case with its leading space kept, and EMPRESA put in capitals, accents included, with
    // its trailing space kept.
    EXPECT_EQ(c.INI_IP, "192.168.0.10");
    EXPECT_EQ(c.INI_BANCO, "LOJA");
    EXPECT_EQ(c.INI_USUARIO, " caixa");
    EXPECT_EQ(c.INI_EMPRESA, u"PADARIA SÃO JOÃO ");
    EXPECT_EQ(c.INI_ENDERECO, "Rua A, 1");
    EXPECT_EQ(c.INI_TELEFONE, "(11) 5555-0000");
    EXPECT_EQ(c.INI_NFE_CASAS_APOS_VIRGULA, 2);
    EXPECT_TRUE(core::ConfiguracaoIniCompleta());
}

TEST_F(ConfigIniTest, PrimeiraLinhaComAChaveVence)
{
    grava(QString("CNPJ:primeiro\r\n") + kCompleto);
    core::LeConfiguracaoIni(false);
    // The later CNPJ line of kCompleto must not overwrite this value.
    EXPECT_EQ(core::ini().INI_CNPJ, "primeiro");
}

TEST_F(ConfigIniTest, ChaveDentroDeOutraLinhaAnteriorDaORestoDaquelaLinha)
{
    // "ZIP:" holds "IP:", so the address comes from that earlier line.
    grava(QString("ZIP:10.1.1.1\r\n") + kCompleto);
    core::LeConfiguracaoIni(false);
    EXPECT_EQ(core::ini().INI_IP, "10.1.1.1");
}

struct CasoCasas { const char* nome; const char* valor; bool completo; };
class CasasDecimais : public ConfigIniTest, public testing::WithParamInterface<CasoCasas> {};
TEST_P(CasasDecimais, FaixaDeDoisACinco)
{
    // Loaded silently, so the incomplete cases need no scripted message.
    grava(comLinha("NFE_CASAS_APOS_VIRGULA:", QString("NFE_CASAS_APOS_VIRGULA:") + GetParam().valor));
    core::LeConfiguracaoIni(true);
    EXPECT_EQ(core::ConfiguracaoIniCompleta(), GetParam().completo);
}
// 2 and 5 are the accepted ends, 1 and 6 the nearest values outside. An empty value is merely
// incomplete, unlike text, which raises a conversion error. The first field becomes part of the
// test name, so keep it unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Casos, CasasDecimais, testing::Values(
    CasoCasas{"vazio", "", false}, CasoCasas{"um", "1", false}, CasoCasas{"dois", "2", true},
    CasoCasas{"cinco", "5", true}, CasoCasas{"seis", "6", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ConfigIniTest, GeraExcelVazioEChavesAcbrAusentesNaoTornamIncompleto)
{
    QString texto = comLinha("GERA_EXCEL:", "GERA_EXCEL:");
    // Removes the two lines entirely, whereas GERA_EXCEL stays with no value; both forms are
    // accepted.
    texto.remove("ACBR_DIRETORIO_ENTRADA:\r\n").remove("ACBR_DIRETORIO_SAIDA:\r\n");
    grava(texto);
    core::LeConfiguracaoIni(false);
    EXPECT_TRUE(core::ConfiguracaoIniCompleta());
}

TEST_F(ConfigIniTest, IncompletoAvisaAbreEditorESegue)
{
    grava(comLinha("TELEFONE:", "TELEFONE:"));
    roteiro.expect(Icon::Critical, "KORVANTO", "Verifique as Configurações estão incompletas !", Button::Ok)
        .expectModal("FrmConfigIni");
    core::LeConfiguracaoIni(false);
    // With an address present the call returns after the editor, and the values read remain
    // available.
    EXPECT_EQ(core::ini().INI_IP, "127.0.0.1");
}

TEST_F(ConfigIniTest, IncompletoSilenciosoVoltaSemNada)
{
    // The same file as in the next test; only the argument differs, and here it prevents both the
    // messages and the exit.
    grava(comLinha("IP:", "IP:   "));
    core::LeConfiguracaoIni(true);
    EXPECT_TRUE(roteiro.shown().isEmpty());
}

TEST_F(ConfigIniTest, EnderecoSoDeBrancosEncerraComDestinoInvalido)
{
    grava(comLinha("IP:", "IP:   "));
    // The script follows the order of events: warning, editor, then a second message because the
    // address is still blank after the editor closes.
    roteiro.expect(Icon::Critical, "KORVANTO", "Verifique as Configurações estão incompletas !", Button::Ok)
        .expectModal("FrmConfigIni")
        .expect(Icon::Critical, "KORVANTO", "DESTINO DA CONEXÃO INVÁLIDA, CONFIGURE O ARQUIVO C:\\CONFIG_korvanto.INI",
                Button::Ok);
    EXPECT_THROW(core::LeConfiguracaoIni(false), platform::ProgramaEncerrado);
}

TEST_F(ConfigIniTest, CasasNaoNumericasVaiAoChamadorComoErroDeConversao)
{
    grava(comLinha("NFE_CASAS_APOS_VIRGULA:", "NFE_CASAS_APOS_VIRGULA:duas"));
    EXPECT_THROW(core::LeConfiguracaoIni(false), core::ErroConversao);
}

TEST_F(ConfigIniTest, PastaBaseInexistenteNaoDeixaArquivoPelaMetade)
{
    core::UNIDADE_CONEXAO() = "Q:\\nao\\existe";
    EXPECT_THROW(core::LeConfiguracaoIni(false), core::ErroArquivo);
    // The failure must reach the caller without leaving a file at the target path.
    EXPECT_FALSE(QFileInfo::exists(platform::caminho("Q:\\nao\\existe\\CONFIG_korvanto.INI")));
}

TEST_F(ConfigIniTest, ArquivoEmWindows1252)
{
    grava(comLinha("ENDEREÇO:", "ENDEREÇO:Praça da Sé, 100"));
    // Checks the bytes on disk first: ç and é are one byte each in this encoding, two in UTF-8.
    // The literal is split after \xe7 because the following "a" would otherwise be read as another
    // hex digit.
    ASSERT_TRUE(amb.le(arquivo).contains("Pra\xe7" "a da S\xe9"));
    core::LeConfiguracaoIni(false);
    EXPECT_EQ(core::ini().INI_ENDERECO, u"Praça da Sé, 100");
}
