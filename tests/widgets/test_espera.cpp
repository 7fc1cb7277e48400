/*
 * Checks the wait message from the calls that raise it to the window that shows it, and then the
 * bell melodies. Two files link the sides: MostraEspera writes the message file and starts a
 * separate program, FechaEspera writes the close file, and the window takes both away as it
 * closes. Early cases record launches instead of making them, later ones run the built program,
 * and the JanelaEspera case drives the window class inside the test process. The melody cases swap
 * in a bell that stores notes, then read the bytes of a generated WAV.
 */
#include "core/cp1252.h"
#include "widgets/espera.h"
#include "widgets/sons.h"
#include "janelaespera.h"

#include "platform/caminhos.h"
#include "support/ambiente.h"
#include "support/lancadorgravado.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Windows-style names, as the core code uses them. They must pass through platform::caminho before
// Qt can look for them on disk, which existe does.
const QString kMensagem = QStringLiteral("C:\\ESPERA.TXT");
const QString kFecha = QStringLiteral("C:\\FECHAESPERA.TXT");

bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }

// Waits for a condition while the wait-window process works on its own.
template <class F> bool aguarda(F condicao, int ms = 20000)
{
    // The condition is tested before the deadline on every round, so one that already holds
    // succeeds even with ms at 0, and one that comes true during the last sleep still counts.
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The program counts as absent until instalaPrograma puts a file at core::programaEspera(); tests
// that skip that call exercise the absent case.
struct EsperaTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    // A stub is enough where launches are recorded, since it is never run. The ASSERT leaves only
    // this helper, not the calling test, and the file is closed when f goes out of scope.
    void instalaPrograma(const QByteArray& conteudo = "#!/bin/sh\n") const
    {
        QFile f(core::programaEspera());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
};

} // namespace

TEST_F(EsperaTest, SemOProgramaNaoGravaNemIniciaNada)
{
    testsupport::LancadorGravado lancador;
    QString mensagem = QStringLiteral("Gerando arquivo");
    core::MostraEspera(mensagem);
    core::FechaEspera();
    EXPECT_TRUE(lancador.pedidos.isEmpty());
    EXPECT_FALSE(existe(kMensagem));
    EXPECT_FALSE(existe(kFecha));
    // The text is kept because nothing was shown; a successful MostraEspera empties the caller's
    // variable.
    EXPECT_EQ(mensagem, "Gerando arquivo");
}

TEST_F(EsperaTest, FechaSoEscreveQuandoHaArquivoDeMensagem)
{
    core::FechaEspera();
    EXPECT_FALSE(existe(kFecha));
    amb.escreve(kMensagem, "sobrou\r\n");   // left behind, even without the program
    core::FechaEspera();
    // The close request is a lone line end. It is written because a message file exists, with no
    // check that the program is installed.
    EXPECT_EQ(amb.le(kFecha), "\r\n");
    EXPECT_EQ(amb.le(kMensagem), "sobrou\r\n");   // the system deletes neither file
}

TEST_F(EsperaTest, MostraGravaAMensagemIniciaOProgramaEEsvaziaAVariavel)
{
    instalaPrograma();
    testsupport::LancadorGravado lancador;
    QString primeira = QStringLiteral(u"Transmitindo NF-e nº 12");
    QString segunda = QStringLiteral("Importando tabela");
    core::MostraEspera(primeira);
    // The file holds Windows-1252 bytes, so the º is one byte there, and a line end is added to
    // the text.
    EXPECT_EQ(amb.le(kMensagem), core::paraCp1252(QStringLiteral(u"Transmitindo NF-e nº 12\r\n")));
    core::MostraEspera(segunda);
    EXPECT_TRUE(primeira.isEmpty());
    EXPECT_TRUE(segunda.isEmpty());
    // The second message replaces the first instead of following it, although the program is asked
    // for twice.
    EXPECT_EQ(amb.le(kMensagem), "Importando tabela\r\n");
    ASSERT_EQ(lancador.pedidos.size(), 2);
    for (const auto& p : lancador.pedidos) {
        EXPECT_EQ(p.programa, core::programaEspera());
        EXPECT_EQ(p.argumentos, (QStringList {platform::caminho(kMensagem), platform::caminho(kFecha)}));
        // The caller must go on working while the window is up, so the launch may not wait for the
        // program to end.
        EXPECT_FALSE(p.aguardou);
    }
    core::FechaEspera();
    EXPECT_EQ(amb.le(kFecha), "\r\n");
}

TEST_F(EsperaTest, ProgramaDeVerdadeFicaAbertoEApagaOsDoisArquivosAoFechar)
{
    // The built program is copied to the place where the core code looks for it, so this case goes
    // through a true launch.
    ASSERT_TRUE(QFile::copy(KORVANTO_PROGRAMA_ESPERA, core::programaEspera()));
    QString mensagem = QStringLiteral("Gerando arquivos");
    core::MostraEspera(mensagem);
    EXPECT_TRUE(mensagem.isEmpty());
    // The program deletes the message file when it closes, so the file still being there after 600
    // ms shows that the window stayed open.
    QThread::msleep(600);
    EXPECT_TRUE(existe(kMensagem)) << "the wait window closed before it was told to";
    core::FechaEspera();
    // Removal happens in another process at its own pace, hence the polling instead of an
    // immediate check.
    EXPECT_TRUE(aguarda([] { return !existe(kMensagem) && !existe(kFecha); }))
        << "the wait window did not remove its files";
}

TEST(ProgramaEspera, FechaQuandoOArquivoDeMensagemSome)
{
    // Two windows, one close request: the one that closes first removes the message
    // file, and the other must follow instead of staying open forever.
    QTemporaryDir dir;
    const QString msg = dir.filePath("ESPERA.TXT");
    const QString fecha = dir.filePath("FECHAESPERA.TXT");
    QFile f(msg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Aguarde a importação\r\n");
    f.close();
    QProcess p;
    p.start(KORVANTO_PROGRAMA_ESPERA, {msg, fecha});
    ASSERT_TRUE(p.waitForStarted(20000));
    // A false result means the process was still running when the 600 ms ran out, which is what is
    // wanted here.
    EXPECT_FALSE(p.waitForFinished(600)) << "closed before it was told to";
    // No close file is ever written in this case; the missing message file is the sole signal to
    // end.
    QFile::remove(msg);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(JanelaEspera, MostraAPrimeiraLinhaAcompanhaReescritaEApagaTudoAoFechar)
{
    QTemporaryDir dir;
    const QString msg = dir.filePath("ESPERA.TXT");
    const QString fecha = dir.filePath("FECHAESPERA.TXT");
    const auto grava = [](const QString& caminho, const QByteArray& bytes) {
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    };
    grava(msg, core::paraCp1252(QStringLiteral(u"Importação de tabelas\r\nsegunda linha\r\n")));
    JanelaEspera janela(msg, fecha);
    // The connection has no context object, so the lambda runs directly inside the emit and the
    // flag is already set when verifica returns.
    bool fechou = false;
    QObject::connect(&janela, &JanelaEspera::fechada, [&] { fechou = true; });
    janela.show();
    EXPECT_EQ(janela.mensagem(), QStringLiteral(u"Importação de tabelas"));

    // A later request rewrites the message.
    grava(msg, "Gerando arquivos\r\n");
    {
        // Append keeps the text just written, where WriteOnly alone would cut it, and setFileTime
        // needs an open file.
        QFile f(msg);   // a clearly later time, whatever the file system's time resolution
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    // Calling verifica by hand makes the check happen now, without depending on the window's own
    // timing.
    janela.verifica();
    EXPECT_EQ(janela.mensagem(), "Gerando arquivos");
    EXPECT_FALSE(fechou);

    grava(fecha, "\r\n");
    janela.verifica();
    EXPECT_TRUE(fechou);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_FALSE(QFileInfo::exists(msg));
    EXPECT_FALSE(QFileInfo::exists(fecha));
}

TEST(FrmEspera, PontosVaoDeNenhumAQuinzeEVoltam)
{
    core::FrmEspera frm;
    auto* lbl = frm.findChild<QLabel*>("lblMsg");
    ASSERT_NE(lbl, nullptr);
    EXPECT_EQ(lbl->text(), "Aguarde.");
    QStringList vistos;
    // The first tick drops the starting dot, so vistos[i] has i dots from 0 to 15. Index 16 is
    // back to none and index 17 has one: a cycle of 16 texts.
    for (int i = 0; i < 18; ++i) {
        frm.Timer1_Timer();
        vistos << lbl->text();
    }
    EXPECT_EQ(vistos[0], "Aguarde");
    EXPECT_EQ(vistos[1], "Aguarde.");
    EXPECT_EQ(vistos[15], "Aguarde" + QString(15, '.'));
    EXPECT_EQ(vistos[16], "Aguarde");
    EXPECT_EQ(vistos[17], "Aguarde.");
    EXPECT_EQ(frm.findChild<QTimer*>("Timer1")->interval(), 300);
}

// --- tunes ---

namespace {
// Registers itself as the global bell while it lives and withdraws in the destructor, so no
// pointer to a dead object is left for the next test.
struct CampainhaGravada final : core::Campainha {
    CampainhaGravada() { core::instalaCampainha(this); }
    ~CampainhaGravada() override { core::instalaCampainha(nullptr); }
    // One list is stored per call, so the size of tocadas counts calls, not notes. A melody sent
    // note by note would fail the count of three.
    void toca(const QList<core::Nota>& notas) override { tocadas.append(notas); }
    QList<QList<core::Nota>> tocadas;
};
} // namespace

TEST(Bipes, CadaMelodiaTocaSuasNotasNumaSoVez)
{
    using N = core::Nota;
    CampainhaGravada c;
    core::Bipe2();
    core::Bipe3();
    core::Bipe5();
    ASSERT_EQ(c.tocadas.size(), 3);
    EXPECT_EQ(c.tocadas[0], (QList<N> {{1000, 120}, {700, 120}, {1000, 120}, {700, 120}}));
    EXPECT_EQ(c.tocadas[1], (QList<N> {{200, 200}, {800, 200}, {1500, 200}, {1000, 300}}));
    QList<N> cinco;
    // Four high-low pairs make eight notes, twice the length of Bipe2.
    for (int i = 0; i < 4; ++i)
        cinco << N {1000, 120} << N {700, 120};
    EXPECT_EQ(c.tocadas[2], cinco);
}

TEST(Bipes, OndaGeradaTemCabecalhoWavEAmostrasDeCadaNota)
{
    const QByteArray wav = core::ondaDaMelodia(core::notasBipe3(), 8000);
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    // 8000 samples a second for 0.2 s gives 1600, and for 0.3 s 2400: 7200 in all. At two bytes
    // each that is 14400, so the whole array is 14444 bytes and the RIFF size field 14436.
    const int amostras = 1600 * 3 + 2400;   // 200, 200, 200 and 300 ms at 8 kHz
    ASSERT_EQ(wav.size(), 44 + 2 * amostras);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(u32(4), quint32(36 + 2 * amostras));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 8000u);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(u32(40), quint32(2 * amostras));
    // The tone is not silence, and each note starts from zero (no click).
    const auto amostra = [&](int i) { return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i); };
    EXPECT_EQ(amostra(0), 0);
    // Sample 1600 is the first of the second note, right after the 1600 of the first.
    EXPECT_EQ(amostra(1600), 0);
    int pico = 0;
    for (int i = 0; i < amostras; ++i)
        pico = std::max(pico, std::abs(int(amostra(i))));
    // 16-bit samples reach 32767, so the peak must pass about a quarter of the full range.
    EXPECT_GT(pico, 8000);
}
