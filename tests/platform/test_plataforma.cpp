#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
#include "support/scriptedinteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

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

TEST(Relogio, TesteFixaOInstante)
{
    const QDateTime t(QDate(2026, 12, 16), QTime(10, 0));
    platform::fixaAgora(t);
    EXPECT_EQ(platform::agora(), t);
    EXPECT_EQ(platform::hoje(), QDate(2026, 12, 16));
    platform::fixaAgora(std::nullopt);
    EXPECT_NE(platform::agora(), t);
}

TEST(Interacao, RoteiroRespondeEmOrdemERegistra)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Confirma", Button::No).expectInput("Nome", QString("Ana"));
    EXPECT_FALSE(platform::perguntaSimNao(nullptr, "Confirma a gravação?"));
    const auto nome = platform::interaction().input(nullptr, {"", "Nome do cliente", "", false});
    ASSERT_TRUE(nome.has_value());
    EXPECT_EQ(*nome, "Ana");
    ASSERT_EQ(roteiro.messages().size(), 1);
    EXPECT_EQ(roteiro.messages()[0].defaultButton, Button::No);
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

// The Qt dialogs themselves, as the program shows them: every button in Portuguese.
TEST(Interacao, BotoesDasCaixasEmPortugues)
{
    ASSERT_TRUE(platform::carregaTraducoes()) << "Qt's pt_BR translations (qt6-translations-l10n)";
    using platform::Button;
    const struct { QList<Button> botoes; QStringList textos; } casos[] = {
        {{Button::Yes, Button::No}, {"Sim", "Não"}},
        {{Button::Ok, Button::Cancel}, {"OK", "Cancelar"}},
        {{Button::Ok}, {"OK"}},
    };
    for (const auto& c : casos) {
        QStringList vistos;
        QTimer::singleShot(0, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa)
                return;
            for (QAbstractButton* b : caixa->buttons())
                vistos << b->text().remove(u'&');
            caixa->reject();
            if (caixa->isVisible())
                caixa->buttons().first()->click();
        });
        platform::interaction().show(nullptr, {"Atenção", "Confirma?", platform::Icon::Question, c.botoes,
                                               c.botoes.first()});
        vistos.sort();
        QStringList esperados = c.textos;
        esperados.sort();
        EXPECT_EQ(vistos, esperados);
    }
    // Qt's own texts follow: the file dialog's and the standard buttons'.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), "Fechar");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), "File &name:");
}
