#include "manutencao_fixture.h"

#include "schema/backup.h"

#include "core/conexao.h"
#include "core/espera.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/lancadorgravado.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

using platform::Button;
using platform::Icon;

namespace {

struct Backup : Manutencao {
    testsupport::ScriptedInteraction roteiro;

    void TearDown() override
    {
        platform::fixaAgora(std::nullopt);
        platform::setNomeComputador({});
        Manutencao::TearDown();
    }
    QString nomeDoCliente(int codigo)
    {
        return cx->consulta("SELECT CLIRAZ FROM CLIENTES WHERE CLICOD = ?", {codigo}).texto(0);
    }
    // A dump of the suite's database, made by the program; its local path.
    QString geraBackup()
    {
        platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
        roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Realizado !"), Button::Ok);
        EXPECT_TRUE(schema::GeraBackup(painel));
        return platform::caminho(schema::arquivoBackup());
    }
    void copiaParaRestauracao(const QByteArray& conteudo)
    {
        ambiente.escreve(schema::arquivoRestauracao(), conteudo);
    }
    QByteArray le(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Backup, NomeDoArquivoLevaOTerminalEOMomento)
{
    platform::setNomeComputador("CAIXA01");
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
    EXPECT_EQ(schema::arquivoBackup(), "c:\\Bkp_caixa01_150126093000.sql");
    EXPECT_EQ(schema::arquivoRestauracao(), "c:\\Bkp.sql");
}

TEST_F(Backup, ArquivoDeOpcoesSoDoDonoComASenhaQueOClienteLe)
{
    const QString senha = QStringLiteral("a\"b\\c d#e'f");
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, senha);
    const auto opcoes = schema::arquivoOpcoesCliente();
    ASSERT_TRUE(opcoes);
    const QString caminho = opcoes->fileName();
    EXPECT_EQ(QFileInfo(caminho).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The client itself reads the password back exactly.
    QProcess p;
    p.start(schema::programaCliente(), {"--defaults-extra-file=" + caminho, "--print-defaults"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString lido = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(lido.contains("--password=" + senha)) << lido.toStdString();
    EXPECT_TRUE(lido.contains("--user=" + testsupport::servidorDeTeste().usuario)) << lido.toStdString();
    for (const QString& a : schema::argumentosCliente(caminho) + schema::argumentosDump(caminho))
        EXPECT_FALSE(a.contains(senha)) << a.toStdString();
    EXPECT_EQ(schema::argumentosCliente(caminho).first(), "--defaults-extra-file=" + caminho);
}

TEST_F(Backup, RestauracaoRodaOClienteComODumpNaEntradaEEsperaPorEle)
{
    copiaParaRestauracao("SELECT 1;\n");
    QFile espera(core::programaEspera());   // the wait window's program is there
    ASSERT_TRUE(espera.open(QIODevice::WriteOnly));
    espera.close();
    testsupport::LancadorGravado lancador;
    QString opcoes;
    QFileDevice::Permissions permissoes;
    bool esperaFechada = true;
    lancador.execucao = [&](const testsupport::LancadorGravado::Pedido& p) {
        opcoes = p.argumentos.first().section('=', 1);
        permissoes = QFileInfo(opcoes).permissions();
        esperaFechada = QFile::exists(platform::caminho(core::arquivoFechaEspera()));
        return platform::Execucao{true, 0, {}};
    };
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja Realmente Restaurar o Backup da Base: " + core::ini().INI_BANCO + " ?",
                   Button::Yes);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Restaurado !"), Button::Ok);
    EXPECT_TRUE(schema::RestauraBackup(painel));
    // The wait window opens before the client runs and is told to close after it ended.
    ASSERT_EQ(lancador.pedidos.size(), 2);
    EXPECT_EQ(lancador.pedidos[0].programa, core::programaEspera());
    EXPECT_FALSE(lancador.pedidos[0].aguardou);
    EXPECT_FALSE(esperaFechada);
    EXPECT_TRUE(QFile::exists(platform::caminho(core::arquivoFechaEspera())));
    const auto& p = lancador.pedidos[1];
    EXPECT_EQ(p.programa, schema::programaCliente());
    EXPECT_TRUE(p.aguardou);
    EXPECT_EQ(p.arquivoEntrada, platform::caminho("C:\\Bkp.sql"));
    EXPECT_TRUE(p.argumentos.contains("--host=" + core::ini().INI_IP));
    EXPECT_EQ(p.argumentos.last(), core::ini().INI_BANCO);
    EXPECT_EQ(permissoes & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::exists(opcoes));   // gone once the client ended
}

TEST_F(Backup, NaoNaPerguntaNaoRestaura)
{
    copiaParaRestauracao("SELECT 1;\n");
    testsupport::LancadorGravado lancador;
    roteiro.expect(Icon::Question, "KORVANTO", QStringLiteral("Deseja Realmente Restaurar o Backup"), Button::No);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    EXPECT_TRUE(lancador.pedidos.isEmpty());
    EXPECT_EQ(roteiro.messages()[0].defaultButton, Button::No);
}

TEST_F(Backup, SemOProgramaClienteAvisaQueNaoPodeNesteTerminal)
{
    testsupport::LancadorGravado lancador;
    platform::Instalacao::setValor(schema::chaves::ProgramaCliente, ambiente.raiz() + "/nao-ha/mariadb");
    platform::Instalacao::setValor(schema::chaves::ProgramaDump, ambiente.raiz() + "/nao-ha/mariadb-dump");
    roteiro.expect(Icon::Question, "KORVANTO", QStringLiteral("Deseja Realmente Restaurar"), Button::Yes);
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Impossível Restaurar o Backup à partir desse Terminal !"), Button::Ok);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Impossível efetuar o Backup à partir desse Terminal !"), Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Backup, SemODumpARestauracaoFalhaSemRodarNada)
{
    testsupport::LancadorGravado lancador;
    roteiro.expect(Icon::Question, "KORVANTO", QStringLiteral("Deseja Realmente Restaurar"), Button::Yes);
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("O Backup não foi restaurado !"), Button::Ok);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Backup, DumpERestauracaoDevolvemABaseComAcentos)
{
    const QString nome = QStringLiteral("JOSÉ AÇÚCAR & FILHOS LTDA – CONCEIÇÃO");
    cx->executa("DELETE FROM CLIENTES WHERE CLICOD = 9001");
    cx->executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ) VALUES (?, ?)", {9001, nome.left(30) + QStringLiteral(" ÃÉÍ")});
    const QString esperado = nomeDoCliente(9001);
    ASSERT_TRUE(esperado.contains(QStringLiteral("Ç")));

    const QString dump = geraBackup();
    ASSERT_TRUE(QFileInfo(dump).size() > 0);
    EXPECT_TRUE(dump.endsWith("/c/Bkp_" + core::NomeComputador() + "_150126093000.sql")) << dump.toStdString();
    const QByteArray conteudo = le(dump);
    if (testsupport::servidorDeTeste().senha.size() >= 8)
        EXPECT_FALSE(conteudo.contains(testsupport::servidorDeTeste().senha.toUtf8()));

    cx->executa("UPDATE CLIENTES SET CLIRAZ = 'OUTRO' WHERE CLICOD = 9001");
    cx->executa("DROP TABLE TEMPO_ESPERA");
    copiaParaRestauracao(conteudo);
    roteiro.expect(Icon::Question, "KORVANTO", QStringLiteral("Deseja Realmente Restaurar"), Button::Yes);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Restaurado !"), Button::Ok);
    EXPECT_TRUE(schema::RestauraBackup(painel));
    EXPECT_EQ(nomeDoCliente(9001), esperado);
    EXPECT_EQ(cx->consulta("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                           "AND TABLE_NAME = 'TEMPO_ESPERA'", {esquema}).texto(0), "1");

    // A dump cut in the middle of a statement is a failure, and the client's words are shown.
    const qsizetype corte = conteudo.indexOf("INSERT INTO `clientes`");
    ASSERT_GT(corte, 0);
    copiaParaRestauracao(conteudo.left(corte + 40));
    roteiro.expect(Icon::Question, "KORVANTO", QStringLiteral("Deseja Realmente Restaurar"), Button::Yes);
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("O Backup não foi restaurado !"), Button::Ok);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    EXPECT_TRUE(roteiro.messages().last().text.contains("ERROR")) << roteiro.messages().last().text.toStdString();
    QFile::remove(dump);
}

TEST_F(Backup, DumpQueFalhaNaoDeixaArquivo)
{
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, "senha-errada");
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 31, 0)));
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("O Backup não foi realizado !"), Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    EXPECT_FALSE(QFile::exists(platform::caminho(schema::arquivoBackup())));
    EXPECT_TRUE(roteiro.messages().last().text.contains("Access denied")) << roteiro.messages().last().text.toStdString();
    EXPECT_FALSE(roteiro.messages().last().text.contains("senha-errada"));
}
