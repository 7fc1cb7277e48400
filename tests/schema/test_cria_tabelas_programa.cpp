// "korvanto --cria-tabelas" run as the installer runs it: the real program, a copy of it
// in a folder of its own with UNIDADE.TXT, its start-up file and installation settings.
#include "schema/declaracoes.h"

#include "core/conexao.h"
#include "support/bancodeteste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::BancoDeTeste;

namespace {

// Each object is one throwaway installation: its folder and the files in it go when the object
// does, so no test sees another's settings. Constructing it only lays out files; the database
// named in banco is neither created nor dropped here.
struct Instalacao {
    QTemporaryDir dir;
    QString programa;
    QString banco;

    Instalacao(const QString& nomeBanco, const QString& porta) : banco(nomeBanco)
    {
        const auto s = testsupport::servidorDeTeste();
        QDir().mkpath(dir.filePath("programa"));
        QDir().mkpath(dir.filePath("drives/c"));
        programa = dir.filePath("programa/korvanto");
        EXPECT_TRUE(QFile::copy(QStringLiteral(KORVANTO_PROGRAMA), programa));
        escreve("programa/UNIDADE.TXT", "C:\r\n");
        // Written as Latin-1, where the Ç of ENDEREÇO is one byte; UTF-8 would make it two. Lines
        // end in CR LF, unlike those of instalacao.ini below.
        escreve("drives/c/CONFIG_korvanto.INI",
                (QStringLiteral("IP:") + s.host + QStringLiteral("\r\nBANCO:") + banco + QStringLiteral("\r\nUSUARIO:")
                 + s.usuario
                 + QStringLiteral(u"\r\nEMPRESA:X\r\nENDEREÇO:-\r\nTELEFONE:-\r\nCNPJ:-\r\nNFE_CASAS_APOS_VIRGULA:2\r\n"
                                  u"NFE_ARREDONDA_TOTAL:N\r\nENTRADARAPIDA:N\r\nPERGUNTA_CHAMADO_TESTE:N\r\n"
                                  u"PERGUNTA_CHAMADO_ATUALIZACAO:N\r\nGERA_EXCEL:N\r\n"))
                    .toLatin1());
        // The password and the port are given here and not among the start-up settings above, so
        // the porta argument alone decides whether the program finds a server.
        escreve("instalacao.ini", ("[General]\nSENHA_BANCO=" + s.senha + "\nPORTA_BANCO=" + porta + "\n").toUtf8());
    }
    void escreve(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(dir.filePath(nome));
        // ASSERT_TRUE leaves only this method: after a failed open the constructor goes on, with
        // the failure already recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    void inicia(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVANTO_DRIVES", dir.filePath("drives"));
        env.insert("KORVANTO_INSTALACAO", dir.filePath("instalacao.ini"));
        env.remove("QT_QPA_PLATFORM");   // the program itself must keep from opening a window
        env.insert("DISPLAY", ":97");    // a display that does not exist would fail any window
        p.setProcessEnvironment(env);
        p.start(programa, {"--cria-tabelas"});
        ASSERT_TRUE(p.waitForStarted(30000));
    }
    // Waits up to five minutes for the program to end and gives its exit code, or -1 after a
    // crash, so that a crash can't pass for the 0 of success.
    int roda(QString* erro = nullptr, QString* saida = nullptr)
    {
        QProcess p;
        inicia(p);
        EXPECT_TRUE(p.waitForFinished(300000));
        if (erro)
            *erro = QString::fromUtf8(p.readAllStandardError());
        if (saida)
            *saida = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// Counts by database name instead of DATABASE(), so the connection needn't have that database
// selected.
int tabelas(core::Conexao& cx, const QString& banco)
{
    return cx.consulta("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?", {banco}).campo(0).toInt();
}

} // namespace

TEST(CriaTabelasPrograma, ServidorInalcancavelSaiComErroSemJanela)
{
    Instalacao inst(BancoDeTeste::instancia().nome() + "_inalcancavel", "1");   // nothing listens on port 1
    QString erro, saida;
    EXPECT_NE(inst.roda(&erro, &saida), 0);
    EXPECT_TRUE(erro.contains(QStringLiteral(u"Sistema não responde a conexão."))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(testsupport::servidorDeTeste().senha)) << "no secret on the terminal";
}

TEST(CriaTabelasPrograma, BaseInexistenteSaiComErro)
{
    Instalacao inst(BancoDeTeste::instancia().nome() + "_nao_existe", testsupport::servidorDeTeste().porta);
    QString erro;
    EXPECT_NE(inst.roda(&erro), 0);
    EXPECT_FALSE(erro.isEmpty());
}

TEST(CriaTabelasPrograma, InterrompidoNoMeioEDepoisRodadoDeNovoDaOEsquemaInteiro)
{
    core::Conexao& adm = BancoDeTeste::instancia().admin();
    const QString banco = BancoDeTeste::instancia().nome() + "_programa";
    adm.executa(QString("DROP DATABASE IF EXISTS `%1`").arg(banco));
    adm.executa(QString("CREATE DATABASE `%1` CHARACTER SET latin1").arg(banco));
    const int total = int(schema::tabelasDeclaradas().size());
    Instalacao inst(banco, testsupport::servidorDeTeste().porta);

    // Killed as soon as it has made some tables.
    QProcess p;
    inst.inicia(p);
    // Looks every 10 ms, at most 3000 times, and stops at the first table seen or when the program
    // ends by itself. Leaving at the first table is what makes a half-made schema likely.
    for (int i = 0; i < 3000 && p.state() == QProcess::Running && tabelas(adm, banco) == 0; ++i)
        QThread::msleep(10);
    p.kill();
    p.waitForFinished(30000);
    const int feitas = tabelas(adm, banco);
    // The kill can land before the first table, between two or after the last, so every count from
    // 0 to total is accepted here.
    EXPECT_LE(feitas, total);

    QString saida;
    EXPECT_EQ(inst.roda(nullptr, &saida), 0);
    EXPECT_EQ(tabelas(adm, banco), total);
    // With 10 tables declared and 4 made before the kill, the second run must report "6 tabelas
    // criadas". If the first run got to the end, the message isn't checked.
    if (feitas < total) {
        EXPECT_TRUE(saida.contains(QString::number(total - feitas) + " tabelas criadas")) << saida.toStdString();
    }
    EXPECT_EQ(inst.roda(), 0) << "a complete schema: nothing to do, no error";
    EXPECT_EQ(tabelas(adm, banco), total);
    adm.executa(QString("DROP DATABASE `%1`").arg(banco));
}
