/*
 * Tests the backup, the restore and the clean-up of their temporary files against the suite's
 * database. Some tests run the real client and dump programs; others put a LancadorGravado in
 * their place, which records each launch and runs nothing itself. A restore is loaded into a
 * scratch base and swapped into the live one only when it went through, so the failure tests
 * compare the live base before and after. The dialogs are queued in roteiro before the call that
 * raises them. The clock is fixed wherever a backup is made, because the file name carries the
 * time and is asked for again later.
 */
#include "manutencao_fixture.h"

#include "schema/backup.h"

#include "core/conexao.h"
#include "widgets/espera.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/lancadorgravado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

using platform::Button;
using platform::Icon;

namespace {

// Builds on the Manutencao fixture, whose connection, panel and temporary drive the helpers use,
// and adds the dialog script and the steps for making, copying and reading a dump.
struct Backup : Manutencao {
    testsupport::ScriptedInteraction roteiro;

    void TearDown() override
    {
        // The fixed clock and the computer name belong to the whole process, so they are given
        // back before the base fixture closes the connection; otherwise the next test would
        // inherit them.
        platform::fixaAgora(std::nullopt);
        platform::setNomeComputador({});
        Manutencao::TearDown();
    }
    static QString pergunta() { return "Deseja Realmente Restaurar o Backup da Base: " + core::ini().INI_BANCO + " ?"; }
    QString nomeDoCliente(int codigo)
    {
        return cx->consulta("SELECT CLIRAZ FROM CLIENTES WHERE CLICOD = ?", {codigo}).texto(0);
    }
    // A dump of the suite's database, made by the program; its local path.
    QString geraBackup()
    {
        // With the clock running, arquivoBackup() on the last line could name another second than
        // the file just written.
        platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
        roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Realizado !"), Button::Ok);
        EXPECT_TRUE(schema::GeraBackup(painel));
        return platform::caminho(schema::arquivoBackup());
    }
    void copiaParaRestauracao(const QByteArray& conteudo)
    {
        // A restore reads the one fixed name, not the name with the time in it, so a backup has to
        // be copied there first.
        ambiente.escreve(schema::arquivoRestauracao(), conteudo);
    }
    QByteArray le(const QString& arquivo)
    {
        QFile f(arquivo);
        // A file that cannot be opened reads as empty, so callers check the size or the end mark
        // before they trust the content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Backup, NomeDoArquivoLevaOTerminalEOMomento)
{
    platform::setNomeComputador("CAIXA01");
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
    // The name is put in lower case and followed by day, month, two-digit year, hour, minute and
    // second: 15/01/2026 09:30:00 gives 150126093000.
    EXPECT_EQ(schema::arquivoBackup(), "c:\\Bkp_caixa01_150126093000.sql");
    EXPECT_EQ(schema::arquivoRestauracao(), "c:\\Bkp.sql");
}

TEST_F(Backup, ArquivoDeOpcoesSoDoDonoComASenhaQueOClienteLe)
{
    // Quotes, backslash, blank and # each have a meaning in an option file, so a password written
    // there without escaping would be read back changed or cut short.
    const QString senha = QStringLiteral("a\"b\\c d#e'f");
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, senha);
    const auto opcoes = schema::arquivoOpcoesCliente();
    ASSERT_TRUE(opcoes);
    const QString caminho = opcoes->fileName();
    // On Unix, Qt also reports the rights of the current user, which repeat the owner's here. They
    // are masked out, so that what is compared is owner, group and others.
    EXPECT_EQ(QFileInfo(caminho).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The client itself reads the password back exactly.
    QProcess p;
    // --print-defaults makes the client show the options it has read and exit, so no server is
    // needed for this check.
    p.start(schema::programaCliente(), {"--defaults-extra-file=" + caminho, "--print-defaults"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString lido = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(lido.contains("--password=" + senha)) << lido.toStdString();
    EXPECT_TRUE(lido.contains("--user=" + testsupport::servidorDeTeste().usuario)) << lido.toStdString();
    // The command line can be seen in the process list, so no argument of either program may carry
    // the password.
    for (const QString& a : schema::argumentosCliente(caminho) + schema::argumentosDump(caminho, "/tmp/x.sql"))
        EXPECT_FALSE(a.contains(senha)) << a.toStdString();
    // The client accepts --defaults-extra-file only as its first argument.
    EXPECT_EQ(schema::argumentosCliente(caminho).first(), "--defaults-extra-file=" + caminho);
}

TEST_F(Backup, RestauracaoRodaOClienteComODumpNaEntradaEEsperaPorEle)
{
    // The text only has to get past the checks made on the file before the client starts, so it
    // needs the end mark; the recorded launcher does not load it.
    copiaParaRestauracao("SELECT 1;\n-- Dump completed on 2026-01-15  9:30:00\n");
    QFile espera(core::programaEspera());   // the wait window's program is there
    ASSERT_TRUE(espera.open(QIODevice::WriteOnly));
    espera.close();
    testsupport::LancadorGravado lancador;
    QString opcoes;
    QFileDevice::Permissions permissoes;
    // Starts as true, so the check further down also fails if the launcher's function never ran.
    bool esperaFechada = true;
    // Runs at the moment the client would start, which is the only time when the options file and
    // the state of the wait window can be seen.
    lancador.execucao = [&](const testsupport::LancadorGravado::Pedido& p) {
        // Takes what follows the first equals sign of the first argument:
        // "--defaults-extra-file=/x/a.cnf" gives "/x/a.cnf".
        opcoes = p.argumentos.first().section('=', 1);
        permissoes = QFileInfo(opcoes).permissions();
        esperaFechada = QFile::exists(platform::caminho(core::arquivoFechaEspera()));
        // What the client would load: one table, into the scratch base.
        cx->executa("CREATE TABLE `" + schema::bancoDeRestauracao() + "`.`RESTAURADA_TESTE` (A INT)");
        return platform::Execucao{true, 0, {}};
    };
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Restaurado !"), Button::Ok);
    EXPECT_TRUE(schema::RestauraBackup(painel));
    // The wait window opens before the client runs and is told to close after it ended.
    ASSERT_EQ(lancador.pedidos.size(), 2);
    EXPECT_EQ(lancador.pedidos[0].programa, core::programaEspera());
    // The wait window is started and left running, while the client is waited for; waiting on the
    // window would hold up the restore it announces.
    EXPECT_FALSE(lancador.pedidos[0].aguardou);
    EXPECT_FALSE(esperaFechada);
    // The file that tells the window to close was absent while the client ran and is there after
    // it ended.
    EXPECT_TRUE(QFile::exists(platform::caminho(core::arquivoFechaEspera())));
    const auto& p = lancador.pedidos[1];
    EXPECT_EQ(p.programa, schema::programaCliente());
    EXPECT_TRUE(p.aguardou);
    EXPECT_EQ(p.arquivoEntrada, platform::caminho("C:\\Bkp.sql"));
    EXPECT_TRUE(p.argumentos.contains("--host=" + core::ini().INI_IP));
    EXPECT_EQ(p.argumentos.last(), schema::bancoDeRestauracao()) << "loaded into the scratch base, never the live one";
    EXPECT_EQ(permissoes & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::exists(opcoes));   // gone once the client ended
    // Swapped into the live base.
    EXPECT_EQ(cx->consulta("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                           "AND TABLE_NAME = 'restaurada_teste'", {esquema}).texto(0), "1");
    // The suite shares this base, so the table this test brought into it is taken out again.
    cx->executa("DROP TABLE IF EXISTS RESTAURADA_TESTE");
}

TEST_F(Backup, NaoNaPerguntaNaoRestaura)
{
    copiaParaRestauracao("SELECT 1;\n");
    testsupport::LancadorGravado lancador;
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::No, Button::No);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    // After a No not even the wait window may have been started.
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Backup, SemOProgramaClienteAvisaQueNaoPodeNesteTerminal)
{
    testsupport::LancadorGravado lancador;
    // Both settings point below the temporary root to programs that do not exist, so the result
    // does not depend on what is installed on the machine.
    platform::Instalacao::setValor(schema::chaves::ProgramaCliente, ambiente.raiz() + "/nao-ha/mariadb");
    platform::Instalacao::setValor(schema::chaves::ProgramaDump, ambiente.raiz() + "/nao-ha/mariadb-dump");
    // The restore asks before it looks for the program, so the question comes first here too. The
    // backup asks nothing and goes straight to its message.
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Impossível Restaurar o Backup à partir desse Terminal !"), Button::Ok);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Impossível efetuar o Backup à partir desse Terminal !"), Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Backup, SemODumpARestauracaoFalhaSemRodarNada)
{
    testsupport::LancadorGravado lancador;
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
    // Nothing was copied to the fixed name, so the restore stops after the question, and the
    // message closes by saying that the base was not touched.
    roteiro.expect(Icon::Critical, "KORVANTO",
                   "O Backup não foi restaurado !\r\nArquivo não encontrado: c:\\Bkp.sql\r\nA base de dados ficou como estava.",
                   Button::Ok);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Backup, DumpERestauracaoDevolvemABaseComAcentos)
{
    const QString nome = QStringLiteral("JOSÉ AÇÚCAR & FILHOS LTDA – CONCEIÇÃO");
    cx->executa("DELETE FROM CLIENTES WHERE CLICOD = 9001");
    // The name is cut to 30 characters, which still include the Ç of AÇÚCAR, and four more are
    // added, so 34 are stored with accents at both ends.
    cx->executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ) VALUES (?, ?)", {9001, nome.left(30) + QStringLiteral(" ÃÉÍ")});
    // The expected value is what the database gives back and not the literal, so the test compares
    // the row before and after the restore. The next line makes sure that the accents were stored
    // at all.
    const QString esperado = nomeDoCliente(9001);
    ASSERT_TRUE(esperado.contains(QStringLiteral("Ç")));

    const QString dump = geraBackup();
    ASSERT_TRUE(QFileInfo(dump).size() > 0);
    // Drive C: is the folder c below the base folder, so the local path ends in /c/ and the
    // stamped name.
    EXPECT_TRUE(dump.endsWith("/c/Bkp_" + core::NomeComputador() + "_150126093000.sql")) << dump.toStdString();
    const QByteArray conteudo = le(dump);
    // A short password could turn up in the dump by chance, so its absence is checked only from 8
    // characters on.
    if (testsupport::servidorDeTeste().senha.size() >= 8) {
        EXPECT_FALSE(conteudo.contains(testsupport::servidorDeTeste().senha.toUtf8()));
    }

    // The base is changed in two ways, a value and a missing table, and the restore has to undo
    // both.
    cx->executa("UPDATE CLIENTES SET CLIRAZ = 'OUTRO' WHERE CLICOD = 9001");
    cx->executa("DROP TABLE TEMPO_ESPERA");
    copiaParaRestauracao(conteudo);
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Restaurado !"), Button::Ok);
    EXPECT_TRUE(schema::RestauraBackup(painel));
    EXPECT_EQ(nomeDoCliente(9001), esperado);
    EXPECT_EQ(cx->consulta("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                           "AND TABLE_NAME = 'TEMPO_ESPERA'", {esquema}).texto(0), "1");

    QFile::remove(dump);
}

// A restore that cannot finish leaves every row and table of the base in place.
TEST_F(Backup, RestauracaoQueFalhaDeixaABaseComoEstava)
{
    cx->executa("DELETE FROM CLIENTES WHERE CLICOD IN (9101, 9102)");
    cx->executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ) VALUES (9101, 'ANTES UM'), (9102, 'ANTES DOIS')");
    const QByteArray conteudo = le(geraBackup());
    ASSERT_TRUE(conteudo.trimmed().split('\n').last().startsWith("-- Dump completed")) << "the dump's own end mark";
    // The live base is moved away from the dump, one row changed and one deleted. After a failed
    // restore DEPOIS and the missing row show that nothing of the dump got in.
    cx->executa("UPDATE CLIENTES SET CLIRAZ = 'DEPOIS' WHERE CLICOD = 9101");
    cx->executa("DELETE FROM CLIENTES WHERE CLICOD = 9102");
    const QString contagem = "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?";
    const QString tabelas = cx->consulta(contagem, {esquema}).texto(0);
    // Finds where the rows of clientes begin, in the lower case the dump uses. A result of -1
    // means the text is not there, and the next line stops the test before the cuts are made from
    // it.
    const qsizetype meio = conteudo.indexOf("INSERT INTO `clientes`");
    ASSERT_GT(meio, 0);

    const QString naoRestaurado = QStringLiteral("O Backup não foi restaurado !\r\n");
    const QString comoEstava = QStringLiteral("\r\nA base de dados ficou como estava.");
    struct Caso { const char* nome; QByteArray dump; testsupport::Esperado aviso; };
    // The first case ends 40 bytes into the insert, so the end mark is missing. The third keeps
    // the mark and so passes the check for a complete file, failing only when the client runs the
    // bad insert. The last one would switch to another base.
    const Caso casos[] = {
        {"cortado no meio", conteudo.left(meio + 40),
         naoRestaurado + "O arquivo de backup está incompleto (falta o final \"-- Dump completed\")." + comoEstava},
        {"vazio", QByteArray(), naoRestaurado + "O arquivo de backup está vazio." + comoEstava},
        // the client's own words follow
        {"erro no meio e final presente",
         conteudo.left(meio) + "INSERT INTO `nao_existe_aqui` VALUES (1);\n" + conteudo.mid(meio),
         testsupport::contendo(naoRestaurado + "O programa terminou com o código 1:\r\n")},
        {"outra base", "USE `mysql`;\n" + conteudo,
         naoRestaurado + "O arquivo de backup traz outras bases (USE/CREATE DATABASE): gere-o com mariadb-dump e só o "
                         "nome da base." + comoEstava},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        copiaParaRestauracao(c.dump);
        roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "KORVANTO", c.aviso, Button::Ok);
        EXPECT_FALSE(schema::RestauraBackup(painel));
        // One case matches only the beginning of its message, so the closing sentence is checked
        // here for every case.
        EXPECT_TRUE(roteiro.messages().last().text.endsWith(comoEstava)) << roteiro.messages().last().text.toStdString();
        EXPECT_EQ(nomeDoCliente(9101), "DEPOIS");
        EXPECT_EQ(cx->consulta("SELECT COUNT(*) FROM CLIENTES WHERE CLICOD = 9102").texto(0), "0");
        // The number of tables in the live base must be the one counted before the first failure.
        EXPECT_EQ(cx->consulta(contagem, {esquema}).texto(0), tabelas);
        EXPECT_EQ(cx->consulta(contagem, {schema::bancoDeRestauracao()}).texto(0), "0") << "no scratch tables left";
    }

    // The whole dump then puts both rows back as they were.
    copiaParaRestauracao(conteudo);
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Restaurado !"), Button::Ok);
    EXPECT_TRUE(schema::RestauraBackup(painel));
    EXPECT_EQ(nomeDoCliente(9101), "ANTES UM");
    EXPECT_EQ(nomeDoCliente(9102), "ANTES DOIS");
    EXPECT_EQ(cx->consulta(contagem, {esquema}).texto(0), tabelas);
    // After a restore that worked, the scratch base and the one holding the previous tables must
    // be gone altogether, while a failed one is only checked for leaving no scratch tables.
    for (const QString& b : {schema::bancoDeRestauracao(), schema::bancoAnterior()})
        EXPECT_EQ(cx->consulta("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?", {b}).texto(0),
                  "0") << b.toStdString();
}

// A dump program killed half way: no file under the backup's name, nothing left behind.
TEST_F(Backup, DumpMortoNoMeioNaoDeixaArquivoComONomeDoBackup)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("dump-morto");
    QFile script(programa);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Prints the beginning of a dump and then kills its own shell, so there is no normal exit code
    // and the message shows -1.
    script.write("#!/bin/sh\nprintf -- '-- MariaDB dump\\nCREATE TABLE `a` (\\n'\nkill -9 $$\n");
    // Closed before it is run, because the text has to reach the disk and Linux refuses to execute
    // a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    platform::Instalacao::setValor(schema::chaves::ProgramaDump, programa);
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 32, 0)));
    roteiro.expect(Icon::Critical, "KORVANTO", "O Backup não foi realizado !\r\nO programa terminou com o código -1", Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    platform::Instalacao::remove(schema::chaves::ProgramaDump);
    const QFileInfo destino(platform::caminho(schema::arquivoBackup()));
    EXPECT_FALSE(destino.exists());
    // A partial file is called Bkp_..., then .sql.parcial- and more, so this pattern finds it as
    // well as a finished backup.
    EXPECT_TRUE(destino.absoluteDir().entryList({"Bkp_*"}, QDir::Files).isEmpty())
        << destino.absoluteDir().entryList({"Bkp_*"}, QDir::Files).join(' ').toStdString();
}

// Files left by a run that was killed (its process gone) are removed at start; a live run's stay.
TEST_F(Backup, RestosDeExecucaoMortaSaoRemovidos)
{
    QProcess morto;
    morto.start("true");
    ASSERT_TRUE(morto.waitForFinished(10000));
    // Qt gives 0 as the process id once the process has ended, and 999999 is then used as the
    // number of a process that is not running.
    const QString pidMorto = QString::number(morto.processId() > 0 ? morto.processId() : 999999);
    const QString pidVivo = QString::number(QCoreApplication::applicationPid());
    const QString privada = schema::pastaPrivada();
    ASSERT_FALSE(privada.isEmpty());
    // A folder needs the execute right to be entered, so that bit is expected for the owner and
    // masked for the current user.
    EXPECT_EQ(QFileInfo(privada).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDir pastaBackup = QFileInfo(platform::caminho(schema::arquivoBackup())).absoluteDir();
    QDir().mkpath(pastaBackup.absolutePath());
    // The process id stands in the file name, after "cliente-" or ".parcial-" and before the last
    // part, which lets the clean-up tell whose file it is.
    const QStringList mortos {QDir(privada).filePath("cliente-" + pidMorto + "-abc123.cnf"),
                              pastaBackup.filePath("Bkp_x_150126093000.sql.parcial-" + pidMorto + "-abc123")};
    // Two files carry the id of this very process, which is running. The third is a finished
    // backup without an id and must stay whatever else is removed.
    const QStringList vivos {QDir(privada).filePath("cliente-" + pidVivo + "-abc123.cnf"),
                             pastaBackup.filePath("Bkp_x_150126093000.sql.parcial-" + pidVivo + "-abc123"),
                             pastaBackup.filePath("Bkp_x_150126093000.sql")};
    for (const QString& a : mortos + vivos) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << a.toStdString();
    }
    // The result is the number of files removed: the two of the ended process.
    EXPECT_EQ(schema::RemoveArquivosTemporarios(), 2);
    for (const QString& a : mortos)
        EXPECT_FALSE(QFile::exists(a)) << a.toStdString();
    for (const QString& a : vivos) {
        EXPECT_TRUE(QFile::exists(a)) << a.toStdString();
        QFile::remove(a);
    }
}

// Every maintenance path logs in with the one administrator credential of the settings.
TEST_F(Backup, UmaCredencialDeAdministradorParaTodosOsCaminhos)
{
    const auto s = testsupport::servidorDeTeste();
    // The two passwords are made to differ, so a path that takes the wrong one shows up in the
    // file, in the connection values or as a refused dump.
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, "senha-do-programa");
    platform::Instalacao::setValor(platform::chaves::SenhaAdminBanco, s.senha);
    const auto opcoes = schema::arquivoOpcoesCliente();
    ASSERT_TRUE(opcoes);
    QFile f(opcoes->fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    EXPECT_TRUE(texto.contains("user=\"" + s.usuario.toUtf8() + "\"")) << texto.constData();
    EXPECT_FALSE(texto.contains("senha-do-programa"));
    // The program's own connections take the same user and password as the file for the outside
    // programs.
    const core::ParametrosConexao p = schema::parametrosAdministrador("information_schema");
    EXPECT_EQ(p.usuario, s.usuario);
    EXPECT_EQ(p.senha, s.senha);
    // The dump runs with it: the program's own password alone would be refused.
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 33, 0)));
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral("Backup Realizado !"), Button::Ok);
    EXPECT_TRUE(schema::GeraBackup(painel));
    QFile::remove(platform::caminho(schema::arquivoBackup()));
    // Without this setting the client is given SenhaBanco, which other tests here rely on when
    // they set only that one.
    platform::Instalacao::remove(platform::chaves::SenhaAdminBanco);
}

TEST_F(Backup, DumpQueFalhaNaoDeixaArquivo)
{
    // No administrator password is set, so this wrong one reaches the dump program and the server
    // refuses the login.
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, "senha-errada");
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 31, 0)));
    // the dump program's own words follow
    roteiro.expect(Icon::Critical, "KORVANTO",
                   testsupport::contendo("O Backup não foi realizado !\r\nO programa terminou com o código 2:\r\n"), Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    EXPECT_FALSE(QFile::exists(platform::caminho(schema::arquivoBackup())));
    // The dump program's own words are passed on to the user, but the password must not appear
    // among them.
    EXPECT_TRUE(roteiro.messages().last().text.contains("Access denied")) << roteiro.messages().last().text.toStdString();
    EXPECT_FALSE(roteiro.messages().last().text.contains("senha-errada"));
}

// The server address goes on the client's command line: anything but a host
// name or an IP address stops both programs before they run.
TEST_F(Backup, EnderecoDoServidorQueNaoEhNomeNemIpNaoChegaAoCliente)
{
    // The address is shared by the whole process, so it is kept and put back below. The checks in
    // between are EXPECT and not ASSERT, so that the test always gets to that line.
    const QString ip = core::ini().INI_IP;
    core::ini().INI_IP = QStringLiteral("127.0.0.1 --init-command=DROP");
    // A dump is in place so that the address, and not a missing file, is what stops the restore.
    copiaParaRestauracao("SELECT 1;\n");
    testsupport::LancadorGravado lancador;
    roteiro.expect(Icon::Critical, "KORVANTO",
                   "O Backup não foi realizado !\r\nEndereço do servidor inválido: 127.0.0.1 --init-command=DROP", Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    roteiro.expect(Icon::Question, "KORVANTO", pergunta(), Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, "KORVANTO",
                   "O Backup não foi restaurado !\r\nEndereço do servidor inválido: 127.0.0.1 --init-command=DROP\r\n"
                   "A base de dados ficou como estava.",
                   Button::Ok);
    EXPECT_FALSE(schema::RestauraBackup(painel));
    core::ini().INI_IP = ip;
    EXPECT_TRUE(lancador.pedidos.isEmpty());
    // With the normal address back the same function lets it through, trimmed of blanks at the
    // ends.
    EXPECT_TRUE(schema::servidorParaCliente() == ip.trimmed());
}

TEST_F(Backup, DumpEscreveOProprioArquivoDeResultado)
{
    testsupport::LancadorGravado lancador;
    platform::fixaAgora(QDateTime(QDate(2026, 1, 15), QTime(9, 32, 0)));
    // The recorded launcher runs nothing, so the partial file stays empty and is refused.
    roteiro.expect(Icon::Critical, "KORVANTO", "O Backup não foi realizado !\r\nO arquivo de backup está vazio.", Button::Ok);
    EXPECT_FALSE(schema::GeraBackup(painel));
    // A backup makes one launch; unlike the restore it starts no wait window.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    const auto& p = lancador.pedidos[0];
    EXPECT_TRUE(p.arquivoSaida.isEmpty());   // not through standard output
    const QString destino = QDir::toNativeSeparators(platform::caminho(schema::arquivoBackup()));
    // The argument is searched for by its beginning because its place in the list does not matter,
    // and the ASSERT below comes before the iterator is used.
    const auto resultado = std::find_if(p.argumentos.begin(), p.argumentos.end(),
                                        [](const QString& a) { return a.startsWith("--result-file="); });
    ASSERT_NE(resultado, p.argumentos.end());
    // The dump is written under the final name plus ".parcial-" and a suffix, so a file with the
    // backup's own name never holds an unfinished dump.
    EXPECT_TRUE(resultado->startsWith("--result-file=" + destino + ".parcial-")) << resultado->toStdString();
    // The base name stands alone as the last argument. With a list of bases the dump would hold
    // USE lines, which the restore refuses.
    EXPECT_EQ(p.argumentos.last(), core::ini().INI_BANCO);
    EXPECT_FALSE(QFileInfo::exists(platform::caminho(schema::arquivoBackup())));
}
