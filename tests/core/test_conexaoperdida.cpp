// A connection whose server stops, comes back or freezes: a server of this
// test program's own, so that stopping it disturbs no other test.
#include "core/conexao.h"
#include "core/erros.h"
#include "core/gravacao.h"

#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace core;

namespace {

// Leaves sin_port at zero, so bind() makes the kernel pick an unused loopback port, which
// getsockname() then reads back. The socket is closed before returning so that the server can bind
// the same number.
quint16 portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    // The port is held in network byte order: without ntohs(), 50000 (0xC350) would read as 20675
    // (0x50C3) on a little-endian machine.
    return ntohs(a.sin_port);
}

// Owns one data directory, one port and at most one server process. The port and directory stay
// the same for the object's life, so para() followed by inicia() brings back the same data at the
// same address. Check pronto() before calling inicia().
class ServidorPrivado {
public:
    ServidorPrivado()
    {
        m_porta = portaLivre();
        QProcess instala;
        instala.start("mariadb-install-db",
                      {"--no-defaults", "--user=" + qEnvironmentVariable("USER", "root"), "--datadir=" + dados(),
                       "--auth-root-authentication-method=normal", "--skip-test-db", "--skip-name-resolve", "--force",
                       "--lower-case-table-names=1"});
        instala.waitForFinished(300000);
        m_pronto = instala.exitStatus() == QProcess::NormalExit && instala.exitCode() == 0;
        if (!m_pronto)
            m_erro = QString::fromLocal8Bit(instala.readAllStandardError() + instala.readAllStandardOutput());
    }
    // A stopped process does not act on SIGTERM until it is continued, so continua() has to come
    // first; otherwise para() would wait out its full two minutes after a test that left the
    // server frozen.
    ~ServidorPrivado()
    {
        continua();
        para();
    }
    bool pronto() const { return m_pronto; }
    const QString& erro() const { return m_erro; }
    QString dados() const { return m_dir.path() + "/dados"; }

    // Returns true only after a real connection was accepted and the perdida database exists. Call
    // it with no server running, since it replaces m_proc.
    bool inicia()
    {
        m_proc = std::make_unique<QProcess>();
        m_proc->start("mariadbd", {"--no-defaults", "--user=" + qEnvironmentVariable("USER", "root"),
                                   "--datadir=" + dados(), "--port=" + QString::number(m_porta),
                                   "--bind-address=127.0.0.1", "--socket=" + m_dir.path() + "/s.sock",
                                   "--pid-file=" + m_dir.path() + "/s.pid", "--skip-grant-tables",
                                   "--lower-case-table-names=1", "--skip-log-bin", "--innodb-buffer-pool-size=32M",
                                   "--tmpdir=" + m_dir.path(), "--log-error=" + m_dir.path() + "/erro.log"});
        // This proves only that the process was launched; the loop below finds out when it accepts
        // connections.
        if (!m_proc->waitForStarted(30000))
            return false;
        // 240 tries with a 250 ms pause give the server at least 60 seconds before giving up.
        for (int i = 0; i < 240; ++i) {
            Conexao prova("PROVA_PRIVADO");
            if (prova.abre(texto(""))) {
                prova.executa("CREATE DATABASE IF NOT EXISTS perdida");
                prova.fecha();
                return true;
            }
            QThread::msleep(250);
        }
        return false;
    }
    // Does nothing when the server was never started or has already ended, so the destructor may
    // call it after a test has stopped the server itself.
    void para()
    {
        if (!m_proc || m_proc->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_proc->processId()), SIGTERM);
        // The port and the data directory must be released before inicia() can use them again.
        m_proc->waitForFinished(120000);
    }
    // Returns once the server has really stopped: the signal is delivered
    // asynchronously, and a statement sent before that would still be answered.
    void congela()
    {
        const pid_t pid = pid_t(m_proc->processId());
        ::kill(pid, SIGSTOP);
        // Polls for about five seconds at most, then returns whatever the state.
        for (int i = 0; i < 1000 && !parado(pid); ++i)
            QThread::msleep(5);
    }
    static bool parado(pid_t pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return true;   // no /proc: nothing more to wait for
        const QByteArray stat = f.readAll();
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // search starts from the last one. In "123 (mariadbd) T 1" it is at index 13, and index 15
        // holds the state letter, T for a process stopped by a signal.
        const qsizetype fim = stat.lastIndexOf(')');
        return fim >= 0 && stat.mid(fim + 2, 1) == "T";
    }
    void continua()
    {
        if (m_proc && m_proc->state() != QProcess::NotRunning)
            ::kill(pid_t(m_proc->processId()), SIGCONT);
    }
    QString texto(const QString& banco) const
    {
        ParametrosConexao p;
        p.driver = platform::Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
        p.servidor = "127.0.0.1";
        p.banco = banco;
        p.usuario = "root";
        p.porta = QString::number(m_porta);
        return TextoConexao(p);
    }

private:
    // Declared before m_proc, so it is destroyed after it: the directory goes only when the
    // process object is gone.
    QTemporaryDir m_dir;
    quint16 m_porta = 0;
    bool m_pronto = false;
    QString m_erro;
    std::unique_ptr<QProcess> m_proc;
};

// One server serves the whole suite, while each test gets its own cx and an emptied table. A test
// must therefore leave the server running and unfrozen, because the next SetUp() connects to it.
struct ConexaoPerdida : testing::Test {
    static inline ServidorPrivado* servidor = nullptr;
    static void SetUpTestSuite()
    {
        servidor = new ServidorPrivado;
        if (servidor->pronto())
            servidor->inicia();
    }
    static void TearDownTestSuite()
    {
        delete servidor;
        servidor = nullptr;
    }

    Conexao cx {QStringLiteral("PERDIDA")};
    ConexaoPerdida()
    {
        // Short time-outs, so that a frozen server is given up quickly.
        for (const char* chave : {chavesConexao::TempoConexao, chavesConexao::TempoLeitura, chavesConexao::TempoEscrita})
            platform::Instalacao::setValor(QString::fromLatin1(chave), "2");
    }
    // The settings outlive the fixture, so the two-second limits are taken out again for tests
    // that follow.
    ~ConexaoPerdida() override
    {
        for (const char* chave : {chavesConexao::TempoConexao, chavesConexao::TempoLeitura, chavesConexao::TempoEscrita})
            platform::Instalacao::remove(QString::fromLatin1(chave));
    }
    void SetUp() override
    {
        ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString();
        QString erro;
        ASSERT_TRUE(cx.abre(servidor->texto("perdida"), &erro)) << erro.toStdString();
        // The table survives from one test to the next in the same data directory, hence IF NOT
        // EXISTS and the DELETE.
        cx.executa("CREATE TABLE IF NOT EXISTS T (ID int PRIMARY KEY, NOME varchar(20)) ENGINE=InnoDB CHARSET=latin1");
        cx.executa("DELETE FROM T");
    }
    // Counts through a second connection, so it sees committed rows only, not what cx may still
    // hold in an open transaction.
    int contagem()
    {
        Conexao outra("CONTAGEM");
        EXPECT_TRUE(outra.abre(servidor->texto("perdida")));
        return outra.consulta("SELECT COUNT(*) FROM T").campo(0).toInt();
    }
    // Ends the session of cx from the server's side; cx finds out only at its next statement.
    void reinicia()
    {
        servidor->para();
        ASSERT_TRUE(servidor->inicia());
    }
};

TEST_F(ConexaoPerdida, LeituraDepoisDoServidorVoltarReabreERepete)
{
    cx.executa("INSERT INTO T (ID, NOME) VALUES (1, 'A')");
    reinicia();
    testsupport::ScriptedInteraction nadaMostrado;
    EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM T").campo(0).toInt(), 1);
    EXPECT_TRUE(cx.aberta());
}

TEST_F(ConexaoPerdida, TransacaoInterrompidaDesfeitaSemRepetirNemMostrarSql)
{
    {
        // The restart discards row 1 with its session. Repeating the second INSERT on a new
        // session would store row 2 alone, so the statement must raise instead.
        Transacao t(cx);
        cx.executa("INSERT INTO T (ID, NOME) VALUES (1, 'A')");
        reinicia();
        try {
            cx.executa("INSERT INTO T (ID, NOME) VALUES (2, 'B')");
            ADD_FAILURE() << "the write went on after the connection was lost";
        } catch (const ErroConexaoInterrompida& e) {
            EXPECT_FALSE(MensagemParaOperador(e).contains("INSERT"));
            EXPECT_TRUE(MensagemParaOperador(e).contains(u"conexão com o banco de dados foi perdida"_qs));
            EXPECT_TRUE(e.detalhe().contains("INSERT")) << "the log keeps the statement";
        }
        // Checked while t is still in scope: losing the session has to clear the transaction state
        // of cx by itself.
        EXPECT_FALSE(cx.emTransacao());
    }
    EXPECT_EQ(contagem(), 0) << "no half write";
    // The next action works on a new session.
    cx.executa("INSERT INTO T (ID, NOME) VALUES (3, 'C')");
    EXPECT_EQ(contagem(), 1);

    // A lone write is not repeated either: it raises, and the next one works.
    reinicia();
    EXPECT_THROW(cx.executa("INSERT INTO T (ID, NOME) VALUES (4, 'D')"), ErroConexaoInterrompida);
    cx.executa("INSERT INTO T (ID, NOME) VALUES (5, 'E')");
    // Rows 3 and 5. A count of 3 would mean the write of row 4 had been repeated.
    EXPECT_EQ(contagem(), 2);
}

TEST_F(ConexaoPerdida, ServidorCongeladoNaoPrendeAlemDoTempo)
{
    cx.executa("INSERT INTO T (ID, NOME) VALUES (1, 'A')");
    QElapsedTimer relogio;
    {
        Transacao t(cx);
        cx.executa("INSERT INTO T (ID, NOME) VALUES (2, 'B')");
        servidor->congela();
        // Started after congela() has waited for the stop, so only the two reads are timed.
        relogio.start();
        EXPECT_THROW(cx.consulta("SELECT COUNT(*) FROM T"), ErroConexaoInterrompida);
    }
    // A read outside a transaction is tried once more on a new connection,
    // which the frozen server does not accept in time either.
    EXPECT_THROW(cx.consulta("SELECT COUNT(*) FROM T"), ErroConexaoInterrompida);
    const qint64 ms = relogio.elapsed();
    EXPECT_LT(ms, 40000) << "two statements against a frozen server with 2 s time-outs";
    servidor->continua();
    // Row 1 was committed before the transaction began; row 2 was not, so 2 here would mean it had
    // been kept.
    EXPECT_EQ(cx.consulta("SELECT ID FROM T ORDER BY ID").quantidade(), 1) << "the frozen transaction was not kept";
}

TEST_F(ConexaoPerdida, ServidorQueNaoVoltaMostraAMensagemDaConexaoEEncerra)
{
    // With this set, a read that cannot reconnect shows the message and raises ProgramaEncerrado,
    // not the ErroConexaoInterrompida seen in the frozen-server test.
    cx.defineEncerraSemServidor(true);
    servidor->para();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(platform::Icon::Critical, u"Atenção erro de conexão."_qs,
                       u"Sistema não responde a conexão.\r\n"
                       u"Verifique  sua rede, ela não responde a conexão.\r\n"
                       u" Por esta razão o sistema será Suspenso."_qs,
                       platform::Button::Ok);
        EXPECT_THROW(cx.consulta("SELECT COUNT(*) FROM T"), platform::ProgramaEncerrado);
        roteiro.verifyDone();
        ASSERT_EQ(roteiro.messages().size(), 1);
    }
    // Needed for the last check and also for the SetUp() of any test that runs afterwards.
    ASSERT_TRUE(servidor->inicia());
    EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM T").campo(0).toInt(), 0) << "works again once the server is back";
}

} // namespace
