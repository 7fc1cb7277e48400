/*
 * Checks the platform layer: Windows paths mapped under a drives root, file names and server
 * addresses filtered, program exit, clock, dialogs, settings, program launching and the computer
 * name. Much of this is process-wide state, so an override set by one test lasts until it is reset
 * or its owning object is destroyed. A ScriptedInteraction becomes the current interaction while
 * it lives, answers each message or prompt from its queued steps and reports a test failure when
 * one differs. Only the last test opens real Qt message boxes.
 */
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
#include <QThread>
#include <QTimer>

#include <QThread>

#include <cstdlib>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

// nome becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits and underscores.
struct CasoCaminho { const char* nome; const char* windows; const char* esperado; };
class Caminho : public testing::TestWithParam<CasoCaminho> {};
TEST_P(Caminho, LetraDeUnidadeVaiParaARaizDosDrives)
{
    // The root is shared by the whole process; it is cleared again below so that later tests do
    // not map paths under it.
    platform::setRaizDrives("/raiz");
    EXPECT_EQ(platform::caminho(GetParam().windows).toStdString(), GetParam().esperado);
    platform::setRaizDrives({});
}
// The drive letter goes to lower case and loses its colon, while the rest keeps its case. A
// missing separator is supplied, so "d:dados.txt" becomes "/raiz/d/dados.txt", and a final one is
// kept. A path without a drive letter only has its backslashes turned.
INSTANTIATE_TEST_SUITE_P(Casos, Caminho, testing::Values(
    CasoCaminho{"arquivo_na_raiz", "C:\\ESPERA.TXT", "/raiz/c/ESPERA.TXT"},
    CasoCaminho{"pasta_com_barra_final", "C:\\ACBrMonitorPLUS\\ENT\\", "/raiz/c/ACBrMonitorPLUS/ENT/"},
    CasoCaminho{"so_a_unidade", "C:", "/raiz/c"},
    CasoCaminho{"unidade_minuscula_sem_barra", "d:dados.txt", "/raiz/d/dados.txt"},
    CasoCaminho{"relativo", "pasta\\x.txt", "pasta/x.txt"},
    CasoCaminho{"ja_unix", "/tmp/x", "/tmp/x"}),
    [](const auto& i) { return std::string(i.param.nome); });

// A Windows installation that gives a drives root: the same mapping, under a root
// written the Windows way.
class CaminhoRaizWindows : public testing::TestWithParam<CasoCaminho> {};
TEST_P(CaminhoRaizWindows, LetraDeUnidadeVaiParaARaizDada)
{
    // The root is passed in, so nothing shared has to be set or cleared.
    EXPECT_EQ(platform::caminhoSobRaiz(GetParam().windows, "D:\\Korvanto\\drives\\").toStdString(),
              GetParam().esperado);
}
// The root's own final backslash must not produce a double slash. A network path has no drive
// letter, so it stays outside the root and keeps its two leading slashes.
INSTANTIATE_TEST_SUITE_P(Casos, CaminhoRaizWindows, testing::Values(
    CasoCaminho{"arquivo_na_raiz", "C:\\ESPERA.TXT", "D:/Korvanto/drives/c/ESPERA.TXT"},
    CasoCaminho{"pasta_com_barra_final", "C:\\ACBrMonitorPLUS\\ENT\\", "D:/Korvanto/drives/c/ACBrMonitorPLUS/ENT/"},
    CasoCaminho{"so_a_unidade", "H:", "D:/Korvanto/drives/h"},
    CasoCaminho{"unidade_minuscula_sem_barra", "d:dados.txt", "D:/Korvanto/drives/d/dados.txt"},
    CasoCaminho{"pasta_de_rede_fica", "\\\\servidor\\dados\\x.txt", "//servidor/dados/x.txt"},
    CasoCaminho{"relativo_fica", "pasta\\x.txt", "pasta/x.txt"}),
    [](const auto& i) { return std::string(i.param.nome); });

// The root comes from a test, the environment or the installation setting, in
// that order; with none of them there is no explicit root (on Windows: the
// installation's real C:\ paths).
TEST(RaizDrives, ConfiguracaoDaInstalacaoValeSoQuandoDada)
{
    testsupport::AmbienteTemporario amb;
    const QByteArray env = qgetenv("KORVANTO_DRIVES");
    // A value inherited from the environment would outrank the setting checked below, so it is
    // saved and removed first.
    qunsetenv("KORVANTO_DRIVES");
    platform::setRaizDrives({});
    EXPECT_EQ(platform::raizDrivesExplicita(), "");
    // No explicit root does not mean no root: raizDrives() still falls back to a default folder.
    EXPECT_TRUE(platform::raizDrives().endsWith("/korvanto/drives")) << platform::raizDrives().toStdString();

    ASSERT_TRUE(platform::Instalacao::setValor(platform::chaves::RaizDrives, "E:\\Dados\\drives"));
    // The setting comes back as it was typed; its backslashes are turned only when a path is built
    // from it.
    EXPECT_EQ(platform::raizDrivesExplicita(), "E:\\Dados\\drives");
    EXPECT_EQ(platform::caminho("C:\\Bkp.sql"), "E:/Dados/drives/c/Bkp.sql");

    // From here each source is added while the weaker ones stay set, so every result shows which
    // one wins: the environment over the setting, then the test's root over both.
    qputenv("KORVANTO_DRIVES", "/outra");
    EXPECT_EQ(platform::caminho("C:\\Bkp.sql"), "/outra/c/Bkp.sql");
    platform::setRaizDrives(amb.drives());
    EXPECT_EQ(platform::caminho("C:\\Bkp.sql"), amb.drives() + "/c/Bkp.sql");
    qputenv("KORVANTO_DRIVES", env);
}

struct CasoNome { const char* nome; const char* entrada; const char* esperado; };
class NomeBase : public testing::TestWithParam<CasoNome> {};
TEST_P(NomeBase, NomeDeForaNaoSaiDaPasta)
{
    EXPECT_EQ(platform::nomeBaseSeguro(GetParam().entrada).toStdString(), GetParam().esperado);
}
// What remains is the part after the last slash, backslash or drive colon, without the characters
// Windows forbids: "..\\..\\windows\\win.ini" gives "win.ini". A name of dots alone gives an empty
// string, so a caller must be ready for one.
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
    // Turns true only if the call returns, which would mean that code after an exit still runs.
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
    // Longer than the second left before midnight, so a running clock would change both the time
    // and the date.
    QThread::msleep(1100);
    EXPECT_EQ(platform::agora(), t);
    EXPECT_EQ(platform::hoje(), QDate(2026, 12, 16));
    // nullopt lifts the fixed instant. The two readings below are taken at slightly different
    // moments, hence the tolerance of two seconds.
    platform::fixaAgora(std::nullopt);
    EXPECT_LE(std::abs(platform::agora().msecsTo(QDateTime::currentDateTime())), 2000);
    EXPECT_EQ(platform::hoje(), QDate::currentDate());
}

TEST(Interacao, RoteiroRespondeEmOrdemERegistra)
{
    testsupport::ScriptedInteraction roteiro;
    // A message step gives icon, title, text, the answer to return and the button that must be
    // preselected. An input step gives the label, the text to return and the text the prompt must
    // propose.
    roteiro.expect(Icon::Question, "KORVANTO", "Confirma a gravação?", Button::No, Button::No)
        .expectInput("Nome do cliente", QString("Ana"), QString("ANA"));
    EXPECT_FALSE(platform::perguntaSimNao(nullptr, "Confirma a gravação?"));
    const auto nome = platform::interaction().input(nullptr, {"", "Nome do cliente", "ANA", false});
    ASSERT_TRUE(nome.has_value());
    EXPECT_EQ(*nome, "Ana");
    // The prompt is not counted here; messages() lists just the message shown.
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
    // The step below expects "Atenção", the exact text, the information icon and the answer Ok.
    // One extra full stop is enough to fail. A message offering only Cancel cannot give the answer
    // Ok, and a single button must be preselected even when the step does not mention it.
    const Caso casos[] = {
        {"tudo_confere", {"Atenção", "Gravado com sucesso", Icon::Information}, ""},
        {"titulo_outro", {"Aviso", "Gravado com sucesso", Icon::Information}, "title of"},
        {"sem_titulo_mostra_o_do_programa", {"", "Gravado com sucesso", Icon::Information}, "title of"},
        {"texto_outro", {"Atenção", "Nada gravado", Icon::Information}, "text of the message"},
        {"texto_mais_longo", {"Atenção", "Gravado com sucesso.", Icon::Information}, "text of the message"},
        {"icone_outro", {"Atenção", "Gravado com sucesso", Icon::Warning}, "icon of"},
        {"resposta_fora_dos_botoes", {"Atenção", "Gravado com sucesso", Icon::Information, {Button::Cancel},
                                      Button::Cancel}, "answer not among"},
        {"botao_unico_nao_preselecionado", {"Atenção", "Gravado com sucesso", Icon::Information, {Button::Ok},
                                            Button::None}, "preselected button of"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new script for every row, so a step left over from a failed row cannot meet the next
        // message.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, QStringLiteral(u"Atenção"), "Gravado com sucesso", Button::Ok);
        // EXPECT_NONFATAL_FAILURE passes only for exactly one failure containing the text, so a
        // row that broke two checks at once would fail here.
        if (*c.falha)
            EXPECT_NONFATAL_FAILURE(platform::interaction().show(nullptr, c.mostrada), c.falha);
        else
            platform::interaction().show(nullptr, c.mostrada);
    }
    // A message without a title of its own shows the program's, and is expected by it.
    testsupport::ScriptedInteraction roteiro;
    // qualquer leaves the title or the text open, and contendo accepts any text that contains the
    // given part. Steps are used in the order queued, so the four calls below must follow it.
    roteiro.expect(Icon::Information, platform::programTitle(), "Gravado", Button::Ok)
        .expect(Icon::Information, qualquer, "Gravado", Button::Ok)
        .expect(Icon::Information, "Aviso", qualquer, Button::Ok)
        .expect(Icon::Information, "Aviso", testsupport::contendo("gravado em"), Button::Ok);
    platform::aviso(nullptr, "Gravado");
    platform::aviso(nullptr, "Gravado", Icon::Information, "Qualquer um");
    platform::aviso(nullptr, "Qualquer texto", Icon::Information, "Aviso");
    platform::aviso(nullptr, "Arquivo gravado em /tmp/x.txt", Icon::Information, "Aviso");
}

// A question of more than one button states the one it preselects: another one
// fails the step, and so does a step that does not say it.
TEST(Interacao, BotaoPreselecionadoDaPerguntaEConferido)
{
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", "Confirma?", Button::Yes, Button::No);
        // The question preselects Yes where the step states No; the answer itself is not at fault.
        EXPECT_NONFATAL_FAILURE(platform::perguntaSimNao(nullptr, "Confirma?", {}, Button::Yes),
                                "preselected button of");
    }
    {
        testsupport::ScriptedInteraction roteiro;
        // Queuing such a step is accepted. The failure comes when the message turns out to have
        // two buttons, which the step could not know.
        roteiro.expect(Icon::Question, "KORVANTO", "Confirma?", Button::Yes);
        EXPECT_NONFATAL_FAILURE(platform::perguntaSimNao(nullptr, "Confirma?"), "must say which button");
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", "Confirma?", Button::Yes, Button::No);
        // Without a button argument perguntaSimNao preselects No, so pressing Enter does not
        // confirm by accident.
        EXPECT_TRUE(platform::perguntaSimNao(nullptr, "Confirma?"));
        ASSERT_EQ(roteiro.messages().size(), 1);
        EXPECT_EQ(roteiro.messages()[0].buttons, (QList<Button>{Button::Yes, Button::No}));
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectInput("Nome do cliente", QString("Ana"), QString("ANA"));
        // The prompt proposes an empty text while the step states "ANA".
        EXPECT_NONFATAL_FAILURE(platform::interaction().input(nullptr, {"", "Nome do cliente", "", false}),
                                "text proposed by the prompt");
    }
}

// An empty string could be mistaken for "do not check this part". expect() rejects it when the
// step is written, so leaving a part open takes an explicit qualquer.
TEST(Interacao, TextoOuTituloVazioNaoDeixaAParteAberta)
{
    testsupport::ScriptedInteraction roteiro;
    EXPECT_NONFATAL_FAILURE(roteiro.expect(Icon::Information, "Atenção", "", Button::Ok), "testsupport::qualquer");
    EXPECT_NONFATAL_FAILURE(roteiro.expect(Icon::Information, "", "Gravado", Button::Ok), "testsupport::qualquer");
    EXPECT_TRUE(roteiro.done());   // neither was queued
}

// Creating a script replaces the current interaction and destroying it restores the previous one,
// so scripts have to end in the reverse order of their creation.
TEST(Interacao, RoteiroAninhadoDevolveOQueSubstituiu)
{
    testsupport::ScriptedInteraction fora;
    {
        testsupport::ScriptedInteraction dentro;
        EXPECT_EQ(&platform::interaction(), &dentro);
    }
    ASSERT_EQ(&platform::interaction(), &fora);   // never the real dialogs, which would wait here
    // The outer script must still answer after the inner one is gone, not merely be the current
    // object.
    fora.expect(Icon::Question, platform::programTitle(), "Confirma?", Button::Yes, Button::No);
    EXPECT_TRUE(platform::perguntaSimNao(nullptr, "Confirma?"));
}

TEST(Instalacao, GuardaValorSoParaODono)
{
    testsupport::AmbienteTemporario amb;
    // The second argument is what comes back while the key is not set.
    EXPECT_EQ(platform::Instalacao::valor("SENHA_BANCO", "qolfen"), "qolfen");
    // Semicolon and equals sign have a meaning of their own in ini files, so the value must
    // survive being written and read back.
    ASSERT_TRUE(platform::Instalacao::setValor("SENHA_BANCO", "x;y=z"));
    EXPECT_EQ(platform::Instalacao::valor("SENHA_BANCO", "qolfen"), "x;y=z");
    // The file can hold a password, so group and others must not be able to read it.
    const auto perms = QFileInfo(amb.instalacao()).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(Instalacao, GravacaoQueFalhaEhInformada)
{
    KORVANTO_SKIP_WITHOUT_POSIX();
    // No user can create a folder under /proc, not even root, so the write fails wherever the test
    // runs. The file named by the environment is put back afterwards for the tests that follow.
    platform::Instalacao::setArquivo("/proc/nao-existe/instalacao.ini");
    EXPECT_FALSE(platform::Instalacao::setValor("X", "1"));
    platform::Instalacao::setArquivo(qEnvironmentVariable("KORVANTO_INSTALACAO"));
}

TEST(Lancador, ExecutaComListaDeArgumentosSemShell)
{
    KORVANTO_SKIP_WITHOUT_POSIX();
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

struct CasoPrograma { const char* nome; const char* programa; bool permitido; };
class ProgramaDoLancador : public testing::TestWithParam<CasoPrograma> {};
TEST_P(ProgramaDoLancador, ArquivoDeLoteEhRecusado)
{
    EXPECT_EQ(platform::programaPermitido(GetParam().programa), GetParam().permitido);
}
// The extension is compared without regard to case, after dots and blanks at the end are removed:
// "x.bat. ." counts as "x.bat". Windows drops such endings when it opens a file, so the name would
// still reach the batch file. "batch.exe" passes because only the extension matters.
INSTANTIATE_TEST_SUITE_P(Casos, ProgramaDoLancador, testing::Values(
    CasoPrograma{"exe", "C:\\Program Files\\MariaDB\\bin\\mariadb.exe", true},
    CasoPrograma{"sem_extensao", "/usr/bin/mariadb", true},
    CasoPrograma{"nome_comeca_com_bat", "batch.exe", true},
    CasoPrograma{"bat", "C:\\IMP.BAT", false},
    CasoPrograma{"cmd_minusculo", "backup.cmd", false},
    CasoPrograma{"bat_misto", "x.Bat", false},
    CasoPrograma{"ponto_no_fim", "x.bat.", false},
    CasoPrograma{"branco_no_fim", "x.cmd  ", false},
    CasoPrograma{"pontos_e_brancos_no_fim", "x.bat. .", false}),
    [](const auto& i) { return std::string(i.param.nome); });

// A batch file that would run here (a script with its interpreter line) is
// still refused: neither started nor run to the end.
TEST(Lancador, ArquivoDeLoteNaoRodaNemComoScript)
{
    KORVANTO_SKIP_WITHOUT_POSIX();
    QTemporaryDir dir;
    // The script creates this file when it runs, so its absence proves that nothing was started.
    const QString marca = dir.filePath("rodou");
    for (const QString& nome : {QStringLiteral("IMP.BAT"), QStringLiteral("copia.cmd")}) {
        QFile script(dir.filePath(nome));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"$1\"\n");
        script.close();
        // Executable by its owner, so a refusal cannot be put down to missing permission.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(platform::lancador().executa(script.fileName(), {marca}).iniciou);
        EXPECT_FALSE(platform::lancador().inicia(script.fileName(), {marca}));
    }
    QThread::msleep(300);   // what a detached start would have done by now
    EXPECT_FALSE(QFileInfo::exists(marca));
    // The same script under another name runs: the refusal is the name's.
    QFile::copy(dir.filePath("IMP.BAT"), dir.filePath("imp"));
    // Write permission is left out because the copy only has to be read and run.
    QFile::setPermissions(dir.filePath("imp"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(platform::lancador().executa(dir.filePath("imp"), {marca}).codigoSaida, 0);
    EXPECT_TRUE(QFileInfo::exists(marca));
}

// With no argument at all there is nothing for the interpreter to misread: a
// batch file is started (never run to the end through the launcher).
TEST(Lancador, ArquivoDeLoteSemArgumentosIniciaSoSemEsperar)
{
    KORVANTO_SKIP_WITHOUT_POSIX();
    QTemporaryDir dir;
    const QString marca = dir.filePath("rodou");
    QFile script(dir.filePath("CORRIGE.BAT"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script gets no argument in this test, so the path of the file to create is written into
    // it.
    script.write("#!/bin/sh\ntouch \"" + marca.toLocal8Bit() + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The same file without arguments is still refused by executa, which waits for the end, and
    // accepted by inicia, which does not.
    EXPECT_FALSE(platform::lancador().executa(script.fileName(), {}).iniciou);
    EXPECT_TRUE(platform::lancador().inicia(script.fileName(), {}));
    // inicia returns before the script is done. This waits up to five seconds (50 times 100 ms)
    // and stops as soon as the file appears.
    for (int i = 0; i < 50 && !QFileInfo::exists(marca); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(QFileInfo::exists(marca));
}

TEST(Lancador, ProgramaInexistenteNaoInicia)
{
    const auto r = platform::lancador().executa("/nao/existe", {});
    // A program that cannot start is reported through iniciou, not by an exception, so callers
    // look at it before trusting codigoSaida.
    EXPECT_FALSE(r.iniciou);
}

struct CasoEndereco { const char* nome; const char* endereco; bool valido; };
class EnderecoServidor : public testing::TestWithParam<CasoEndereco> {};
TEST_P(EnderecoServidor, SoNomeDeHostOuIp)
{
    EXPECT_EQ(platform::enderecoServidorValido(QString::fromUtf8(GetParam().endereco)), GetParam().valido);
}
// Letters, digits, hyphens and underscores in labels separated by dots, or an IP address. A
// leading hyphen would read as an option on a command line, and a semicolon would start a new
// entry in a connection string. Labels may not be empty, end in a hyphen or pass the 63 characters
// DNS allows.
INSTANTIATE_TEST_SUITE_P(Casos, EnderecoServidor, testing::Values(
    CasoEndereco{"ipv4", "192.168.0.10", true},
    CasoEndereco{"localhost", "localhost", true},
    CasoEndereco{"nome_com_dominio", "srv-01.loja.local", true},
    CasoEndereco{"nome_netbios", "SERVIDOR_LOJA", true},
    CasoEndereco{"ipv6", "::1", true},
    CasoEndereco{"ipv6_completo", "fe80::1ff:fe23:4567:890a", true},
    CasoEndereco{"vazio", "", false},
    CasoEndereco{"opcao", "-h", false},
    CasoEndereco{"opcao_longa", "--init-command=DROP", false},
    CasoEndereco{"com_espaco", "127.0.0.1 --skip-ssl", false},
    CasoEndereco{"ponto_e_virgula", "127.0.0.2;X=1", false},
    CasoEndereco{"aspas", "\"srv\"", false},
    CasoEndereco{"barra", "srv/x", false},
    CasoEndereco{"comandos_do_cmd", "srv&calc", false},
    CasoEndereco{"hifen_no_fim_do_rotulo", "srv-.loja", false},
    CasoEndereco{"rotulo_vazio", "srv..loja", false},
    CasoEndereco{"acento", "servidorção", false},
    CasoEndereco{"quebra_de_linha", "srv\nx", false},
    CasoEndereco{"rotulo_de_64", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.x", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Sistema, NomeDoComputadorCortadoNoNul)
{
    // The NUL is added as a QChar because a C string literal would already end there. Of the 13
    // characters only the 8 before it may remain.
    platform::setNomeComputador(QString("CAIXA-01") + QChar(0) + "lixo");
    EXPECT_EQ(platform::nomeComputadorSistema(), "CAIXA-01");
    platform::setNomeComputador({});
}

// The Qt dialogs themselves, as the program shows them: every button in Portuguese.
TEST(Interacao, BotoesDasCaixasEmPortugues)
{
    // Without the translations every text below would differ, so the test stops here with the
    // likely cause.
    ASSERT_TRUE(platform::carregaTraducoes()) << "Qt's pt_BR translations (qt6-translations-l10n)";
    using platform::Button;
    // Only the set of texts is compared, both sides sorted, because the order of the buttons
    // depends on the platform's style.
    const struct { QList<Button> botoes; QStringList textos; } casos[] = {
        {{Button::Yes, Button::No}, {"Sim", "Não"}},
        {{Button::Ok, Button::Cancel}, {"OK", "Cancelar"}},
        {{Button::Ok}, {"OK"}},
    };
    for (const auto& c : casos) {
        QStringList vistos;
        // show() blocks until the box closes, so the reading and closing are queued first and run
        // inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa)
                return;
            // The ampersand only marks the keyboard shortcut: "&Sim" is shown as "Sim".
            for (QAbstractButton* b : caixa->buttons())
                vistos << b->text().remove(u'&');
            caixa->reject();
            // If reject() leaves the box open, a click on its first button closes it; otherwise
            // show() would not return and the test would hang.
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
    // Checks only that this label is translated at all, not which words the translation uses.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), "File &name:");
}
