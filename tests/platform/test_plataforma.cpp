#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QThread>

#include <cstdlib>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

struct CasoCaminho { const char* nome; const char* windows; const char* esperado; };
class Caminho : public testing::TestWithParam<CasoCaminho> {};
TEST_P(Caminho, LetraDeUnidadeVaiParaARaizDosDrives)
{
    platform::setRaizDrives("/raiz");
    EXPECT_EQ(platform::caminho(GetParam().windows).toStdString(), GetParam().esperado);
    platform::setRaizDrives({});
}
INSTANTIATE_TEST_SUITE_P(Casos, Caminho, testing::Values(
    CasoCaminho{"arquivo_na_raiz", "C:\\ESPERA.TXT", "/raiz/c/ESPERA.TXT"},
    CasoCaminho{"pasta_com_barra_final", "C:\\ACBrMonitorPLUS\\ENT\\", "/raiz/c/ACBrMonitorPLUS/ENT/"},
    CasoCaminho{"so_a_unidade", "C:", "/raiz/c"},
    CasoCaminho{"unidade_minuscula_sem_barra", "d:dados.txt", "/raiz/d/dados.txt"},
    CasoCaminho{"relativo", "pasta\\x.txt", "pasta/x.txt"},
    CasoCaminho{"ja_unix", "/tmp/x", "/tmp/x"}),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoNome { const char* nome; const char* entrada; const char* esperado; };
class NomeBase : public testing::TestWithParam<CasoNome> {};
TEST_P(NomeBase, NomeDeForaNaoSaiDaPasta)
{
    EXPECT_EQ(platform::nomeBaseSeguro(GetParam().entrada).toStdString(), GetParam().esperado);
}
INSTANTIATE_TEST_SUITE_P(Casos, NomeBase, testing::Values(
    CasoNome{"simples", "nota.xml", "nota.xml"},
    CasoNome{"sobe_pastas", "..\\..\\windows\\win.ini", "win.ini"},
    CasoNome{"caminho_unix", "../../etc/passwd", "passwd"},
    CasoNome{"so_pontos", "..", ""},
    CasoNome{"unidade", "C:boot.ini", "boot.ini"},
    CasoNome{"caracteres_proibidos", "a<b>c?.txt", "abc.txt"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Encerramento, NoTesteViraExcecaoENadaDepoisRoda)
{
    bool depois = false;
    try {
        platform::encerraPrograma(3);
        depois = true;
    } catch (const platform::ProgramaEncerrado& e) {
        EXPECT_EQ(e.code(), 3);
    }
    EXPECT_FALSE(depois);
}

TEST(Relogio, InstanteFixoNaoAndaESemEleVoltaOHorarioDoSistema)
{
    // One second before midnight: a clock that kept running from the fixed
    // instant would be on the next day after the pause.
    const QDateTime t(QDate(2026, 12, 16), QTime(23, 59, 59));
    platform::fixaAgora(t);
    QThread::msleep(1100);
    EXPECT_EQ(platform::agora(), t);
    EXPECT_EQ(platform::hoje(), QDate(2026, 12, 16));
    platform::fixaAgora(std::nullopt);
    EXPECT_LE(std::abs(platform::agora().msecsTo(QDateTime::currentDateTime())), 2000);
    EXPECT_EQ(platform::hoje(), QDate::currentDate());
}

TEST(Interacao, RoteiroRespondeEmOrdemERegistra)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "KORVANTO", "Confirma", Button::No).expectInput("Nome", QString("Ana"));
    EXPECT_FALSE(platform::perguntaSimNao(nullptr, "Confirma a gravação?"));
    const auto nome = platform::interaction().input(nullptr, {"", "Nome do cliente", "", false});
    ASSERT_TRUE(nome.has_value());
    EXPECT_EQ(*nome, "Ana");
    ASSERT_EQ(roteiro.messages().size(), 1);
    EXPECT_EQ(roteiro.messages()[0].defaultButton, Button::No);
}

// What a scripted message step checks; each row shows a message that breaks one
// part of the step, and the step must report it.
TEST(Interacao, CadaParteDaMensagemEsperadaEConferida)
{
    using testsupport::qualquer;
    struct Caso {
        const char* nome;
        platform::Message mostrada;
        const char* falha;   // empty: the step accepts the message
    };
    const Caso casos[] = {
        {"tudo_confere", {"Atenção", "Gravado com sucesso", Icon::Information}, ""},
        {"titulo_outro", {"Aviso", "Gravado com sucesso", Icon::Information}, "title of"},
        {"sem_titulo_mostra_o_do_programa", {"", "Gravado com sucesso", Icon::Information}, "title of"},
        {"texto_outro", {"Atenção", "Nada gravado", Icon::Information}, "lacks"},
        {"icone_outro", {"Atenção", "Gravado com sucesso", Icon::Warning}, "icon of"},
        {"resposta_fora_dos_botoes", {"Atenção", "Gravado com sucesso", Icon::Information, {Button::Yes, Button::No},
                                      Button::No}, "answer not among"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, QStringLiteral(u"Atenção"), "Gravado", Button::Ok);
        if (*c.falha)
            EXPECT_NONFATAL_FAILURE(platform::interaction().show(nullptr, c.mostrada), c.falha);
        else
            platform::interaction().show(nullptr, c.mostrada);
    }
    // A message without a title of its own shows the program's, and is expected by it.
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, platform::programTitle(), "Gravado", Button::Ok)
        .expect(Icon::Information, qualquer, "Gravado", Button::Ok)
        .expect(Icon::Information, "Aviso", qualquer, Button::Ok);
    platform::aviso(nullptr, "Gravado");
    platform::aviso(nullptr, "Gravado", Icon::Information, "Qualquer um");
    platform::aviso(nullptr, "Qualquer texto", Icon::Information, "Aviso");
}

TEST(Interacao, TextoOuTituloVazioNaoDeixaAParteAberta)
{
    testsupport::ScriptedInteraction roteiro;
    EXPECT_NONFATAL_FAILURE(roteiro.expect(Icon::Information, "Atenção", "", Button::Ok), "testsupport::qualquer");
    EXPECT_NONFATAL_FAILURE(roteiro.expect(Icon::Information, "", "Gravado", Button::Ok), "testsupport::qualquer");
    EXPECT_TRUE(roteiro.done());   // neither was queued
}

TEST(Interacao, RoteiroAninhadoDevolveOQueSubstituiu)
{
    testsupport::ScriptedInteraction fora;
    {
        testsupport::ScriptedInteraction dentro;
        EXPECT_EQ(&platform::interaction(), &dentro);
    }
    ASSERT_EQ(&platform::interaction(), &fora);   // never the real dialogs, which would wait here
    fora.expect(Icon::Question, platform::programTitle(), "Confirma", Button::Yes);
    EXPECT_TRUE(platform::perguntaSimNao(nullptr, "Confirma?"));
}

TEST(Instalacao, GuardaValorSoParaODono)
{
    testsupport::AmbienteTemporario amb;
    EXPECT_EQ(platform::Instalacao::valor("SENHA_BANCO", "qolfen"), "qolfen");
    ASSERT_TRUE(platform::Instalacao::setValor("SENHA_BANCO", "x;y=z"));
    EXPECT_EQ(platform::Instalacao::valor("SENHA_BANCO", "qolfen"), "x;y=z");
    const auto perms = QFileInfo(amb.instalacao()).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(Instalacao, GravacaoQueFalhaEhInformada)
{
    platform::Instalacao::setArquivo("/proc/nao-existe/instalacao.ini");
    EXPECT_FALSE(platform::Instalacao::setValor("X", "1"));
    platform::Instalacao::setArquivo(qEnvironmentVariable("KORVANTO_INSTALACAO"));
}

TEST(Lancador, ExecutaComListaDeArgumentosSemShell)
{
    QTemporaryDir dir;
    const QString saida = dir.path() + "/saida.txt";
    // A shell would expand these; the launcher hands them over as they are.
    const auto r = platform::lancador().executa("/bin/echo", {"$HOME", "a;b", "`x`"}, {}, saida);
    ASSERT_TRUE(r.iniciou);
    EXPECT_EQ(r.codigoSaida, 0);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("$HOME a;b `x`\n"));
}

TEST(Lancador, ProgramaInexistenteNaoInicia)
{
    const auto r = platform::lancador().executa("/nao/existe", {});
    EXPECT_FALSE(r.iniciou);
}

TEST(Sistema, NomeDoComputadorCortadoNoNul)
{
    platform::setNomeComputador(QString("CAIXA-01") + QChar(0) + "lixo");
    EXPECT_EQ(platform::nomeComputadorSistema(), "CAIXA-01");
    platform::setNomeComputador({});
}
