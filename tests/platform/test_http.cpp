/*
 * Runs the HTTP client over real sockets: a peer thread on loopback is told how to answer, the
 * test makes a blocking request, then checks both the returned result and the raw bytes the peer
 * received. The peer reads its answer settings while serving, so a test sets them before it sends.
 * The fixture keeps the installation settings in a temporary file, where tests put time-outs and
 * the trusted certificate file. The https test uses openssl as its peer, and the URL-joining cases
 * need no network.
 */
#include "platform/curl.h"
#include "platform/http.h"
#include "platform/instalacao.h"
#include "support/certificados.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// A loopback HTTP peer in a thread of its own (the client blocks the test's
// thread): it records each request whole and answers as told.
class PeerHttp : public QThread {
public:
    // Responde sends status, extra header and body; Desliga closes as soon as the request is
    // recorded; Cala sends nothing and holds the connection until the client leaves or 15 seconds
    // pass.
    enum class Modo { Responde, Desliga, Cala };
    Modo modo = Modo::Responde;
    int status = 200;
    QByteArray corpo = "resposta";
    int atrasoMs = 0;
    QByteArray cabecalhoExtra;   // a whole line with its CR LF

    // Waits until run() has stored the port, so porta() and base() are valid as soon as the object
    // exists.
    PeerHttp() { start(); m_pronto.acquire(); }
    // run() uses the members, so it must end before they go. An idle peer notices the flag within
    // about 50 ms; one that is serving finishes first, including its delay.
    ~PeerHttp() override { m_fim = true; wait(); }
    quint16 porta() const { return m_porta; }
    // Returns a copy taken under the lock, because the server thread may be appending at the same
    // moment.
    QList<QByteArray> pedidos() { QMutexLocker l(&m_mutex); return m_pedidos; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }

protected:
    void run() override
    {
        // The server and its sockets are created here so that they belong to this thread. No event
        // loop runs in it; the waitFor calls do the socket work.
        QTcpServer servidor;
        // Port 0 lets the system pick a free port, so two peers can live side by side.
        servidor.listen(QHostAddress::LocalHost, 0);
        m_porta = servidor.serverPort();
        m_pronto.release();
        while (!m_fim) {
            if (!servidor.waitForNewConnection(50))
                continue;
            QTcpSocket* s = servidor.nextPendingConnection();
            QByteArray pedido;
            // A request may come in several pieces. Two seconds of silence or a closed connection
            // also end the loop, and whatever has arrived by then is recorded.
            while (s->waitForReadyRead(2000)) {
                pedido += s->readAll();
                const qsizetype fimCab = pedido.indexOf("\r\n\r\n");
                if (fimCab < 0)
                    continue;
                // Stays zero without a Content-Length line, so a GET is complete at the blank
                // line.
                qsizetype tamanho = 0;
                for (const QByteArray& linha : pedido.left(fimCab).split('\n'))
                    if (linha.toLower().startsWith("content-length:"))
                        tamanho = linha.mid(15).trimmed().toLongLong();
                // The 4 is the blank line's CR LF CR LF: a 100-byte head announcing 20 bytes is
                // complete at 124.
                if (pedido.size() >= fimCab + 4 + tamanho)
                    break;
            }
            {
                // Recorded before anything is sent back, so a test whose call has been answered
                // finds its request in pedidos().
                QMutexLocker l(&m_mutex);
                m_pedidos << pedido;
            }
            if (modo == Modo::Cala) {
                s->waitForDisconnected(15000);
            } else if (modo == Modo::Responde) {
                if (atrasoMs)
                    QThread::msleep(atrasoMs);
                // The length counts bytes, not characters. Each connection carries one request,
                // hence "Connection: close".
                s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                         + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n" + cabecalhoExtra + "\r\n"
                         + corpo);
                s->waitForBytesWritten(2000);
            }
            s->close();
            delete s;
        }
    }

private:
    QSemaphore m_pronto;
    std::atomic<bool> m_fim{false};
    quint16 m_porta = 0;
    QMutex m_mutex;
    QList<QByteArray> m_pedidos;
};

// Every test starts with a settings file that does not exist yet in a folder of its own, so no
// value set by another test reaches it.
struct Http : testing::Test {
    QTemporaryDir pasta;
    void SetUp() override
    {
        platform::Instalacao::setArquivo(pasta.filePath("instalacao.ini"));
    }
    void TearDown() override { platform::Instalacao::setArquivo({}); }
};

// The last header comes out without its CR LF, so checks on this text look for the CR LF before a
// header, not after it.
QByteArray cabecalhos(const QByteArray& pedido) { return pedido.left(pedido.indexOf("\r\n\r\n")); }

// libcurl by default labels a POST body as a form and may announce a large one with "Expect:".
// Neither header may go out here, while the zero length must still be stated.
TEST_F(Http, PostVazioSemCabecalhoDeTipoEARespostaInteira)
{
    PeerHttp peer;
    // The accented letter is two bytes in UTF-8, so the body is five bytes and must come back
    // unaltered.
    peer.corpo = "ok \xc3\xa9";
    const auto r = platform::PostHttp(peer.base() + "/geralinha.php");
    EXPECT_TRUE(r.respondeu);
    EXPECT_EQ(r.erro.toStdString(), "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.corpo, QByteArray("ok \xc3\xa9"));
    ASSERT_EQ(peer.pedidos().size(), 1);
    const QByteArray p = peer.pedidos().at(0);
    EXPECT_TRUE(p.startsWith("POST /geralinha.php HTTP/1.1\r\n")) << p.toStdString();
    EXPECT_TRUE(p.contains("\r\nContent-Length: 0\r\n")) << p.toStdString();
    EXPECT_FALSE(p.toLower().contains("content-type")) << p.toStdString();
    EXPECT_FALSE(p.toLower().contains("expect:")) << p.toStdString();
    EXPECT_TRUE(p.endsWith("\r\n\r\n"));
}

TEST_F(Http, PostComCorpoECabecalhosDoChamador)
{
    PeerHttp peer;
    const QByteArray soap = "<Envelope>\xc3\xa7</Envelope>";
    // The third entry would add a second header line to the request. It has to vanish whole, with
    // neither half sent, while the other two still go out.
    const auto r = platform::PostHttp(peer.base() + "/ws", soap,
                                      {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"EnvNfe\"",
                                       "X-Injeta: a\r\nHost: outro"});
    ASSERT_TRUE(r.respondeu) << r.erro.toStdString();
    const QByteArray p = peer.pedidos().value(0);
    EXPECT_TRUE(cabecalhos(p).contains("\r\nContent-Type: text/xml; charset=utf-8")) << p.toStdString();
    EXPECT_TRUE(cabecalhos(p).contains("\r\nSOAPAction: \"EnvNfe\"")) << p.toStdString();
    EXPECT_FALSE(p.contains("X-Injeta")) << "a header with CR LF is dropped";
    EXPECT_FALSE(p.contains("Host: outro"));
    EXPECT_TRUE(p.endsWith("\r\n\r\n" + soap));
}

TEST_F(Http, GetEStatusDeErroDoServidorTrazemOCorpo)
{
    PeerHttp peer;
    peer.status = 500;
    peer.corpo = "falhou";
    const auto r = platform::GetHttp(peer.base() + "/x?a=1");
    // respondeu means that an HTTP answer arrived, whatever its status; a caller that cares about
    // a 500 must look at status.
    EXPECT_TRUE(r.respondeu);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.corpo, QByteArray("falhou"));
    EXPECT_TRUE(peer.pedidos().value(0).startsWith("GET /x?a=1 HTTP/1.1\r\n"));
}

TEST_F(Http, SemRespostaDentroDoTempoTotal)
{
    platform::Instalacao::setValor(platform::chaves::TempoTotalHttp, "1");
    for (auto modo : {PeerHttp::Modo::Cala, PeerHttp::Modo::Desliga}) {
        PeerHttp peer;
        peer.modo = modo;
        QElapsedTimer t;
        t.start();
        const auto r = platform::PostHttp(peer.base() + "/p");
        EXPECT_FALSE(r.respondeu);
        EXPECT_FALSE(r.erro.isEmpty());
        EXPECT_TRUE(r.corpo.isEmpty());
        // Wide enough for a slow machine, yet far below the 15 seconds the silent peer would hold
        // on.
        EXPECT_LT(t.elapsed(), 4000);
    }
    PeerHttp lento;
    // This answer would come after 2.5 seconds. Returning before 2.4 shows that the client gave up
    // at its one-second limit instead of waiting for it.
    lento.atrasoMs = 2500;
    QElapsedTimer t;
    t.start();
    const auto r = platform::PostHttp(lento.base() + "/p");
    EXPECT_FALSE(r.respondeu);
    EXPECT_TRUE(r.erro.startsWith("Timeout was reached")) << r.erro.toStdString();
    EXPECT_LT(t.elapsed(), 2400);
}

// The caller's own limits: a total time-out shorter than the installation's,
// an answer longer than the caller takes dropped whole, and the general
// reason of a failure never naming the peer.
TEST_F(Http, GetComLimitesDoChamador)
{
    PeerHttp grande;
    grande.corpo = QByteArray(2 * 1024 * 1024, 'x');
    platform::LimitesHttp limites;
    limites.maximoBytes = 1024 * 1024;
    auto r = platform::GetHttp(grande.base() + "/g", limites);
    EXPECT_FALSE(r.respondeu);
    EXPECT_TRUE(r.grandeDemais);
    EXPECT_TRUE(r.corpo.isEmpty());
    EXPECT_EQ(r.erro.toStdString(), "A resposta passou de 1048576 bytes e foi descartada.");
    // The size message names no peer, so the detailed and the general reason are the same text.
    EXPECT_EQ(r.erroGeral, r.erro);
    // The limit is inclusive: a body of exactly 2097152 bytes passes under a limit of 2097152.
    limites.maximoBytes = 2 * 1024 * 1024;
    r = platform::GetHttp(grande.base() + "/g", limites);
    EXPECT_TRUE(r.respondeu);
    EXPECT_FALSE(r.grandeDemais);
    EXPECT_EQ(r.corpo.size(), 2 * 1024 * 1024);

    PeerHttp lento;
    lento.atrasoMs = 2500;
    // The installation allows 60 seconds and the caller one, so an early return can only come from
    // the caller's limit.
    platform::Instalacao::setValor(platform::chaves::TempoTotalHttp, "60");
    platform::LimitesHttp curto;
    curto.segundosTotal = 1;
    QElapsedTimer t;
    t.start();
    r = platform::GetHttp(lento.base() + "/l?key=segredo", curto);
    EXPECT_FALSE(r.respondeu);
    EXPECT_LT(t.elapsed(), 2400);
    // Compared whole, so an address or the key from the query would make it fail.
    EXPECT_EQ(r.erroGeral.toStdString(), "Timeout was reached");

    // Nothing is expected to listen on port 1, so the connection is refused at once. erro may name
    // the host; erroGeral gives the same reason without it.
    r = platform::GetHttp("http://127.0.0.1:1/x?key=segredo", curto);
    EXPECT_FALSE(r.respondeu);
    EXPECT_TRUE(r.erro.contains("127.0.0.1")) << r.erro.toStdString();
    EXPECT_EQ(r.erroGeral.toStdString(), "Couldn't connect to server");
}

TEST_F(Http, PortaFechadaDizPorQue)
{
    const auto r = platform::PostHttp("http://127.0.0.1:1/");
    EXPECT_FALSE(r.respondeu);
    EXPECT_TRUE(r.erro.startsWith("Couldn't connect to server")) << r.erro.toStdString();
}

TEST_F(Http, EnderecosRecusadosAntesDeEnviar)
{
    PeerHttp peer;
    const QString base = peer.base();
    // Three of these point at the live peer, so an attempt to send would show up in its list. The
    // others are empty, without a usable scheme, of the file scheme, or with an unclosed IPv6
    // bracket.
    for (const QString& e : {QString(), QString("not a url"), base + "/a b.php", base + "/a\r\nHost: x",
                             QString("ftp://127.0.0.1:%1/").arg(peer.porta()),
                             QString("file:///etc/passwd"), QString("http://[::1")}) {
        const auto r = platform::PostHttp(e);
        EXPECT_FALSE(r.respondeu) << e.toStdString();
        EXPECT_FALSE(r.erro.isEmpty()) << e.toStdString();
    }
    EXPECT_TRUE(peer.pedidos().isEmpty());
    // This text lacks a scheme too, but the spaces are what gets reported.
    EXPECT_EQ(platform::PostHttp("not a url").erro.toStdString(),
              "Endereço inválido: contém espaços ou caracteres de controle.");
}

TEST_F(Http, RedirecionamentoNaoESeguido)
{
    // A second live peer, so that following the Location header would leave a recorded request.
    PeerHttp destino;
    PeerHttp peer;
    peer.status = 302;
    peer.corpo = "";
    peer.cabecalhoExtra = "Location: " + destino.base().toUtf8() + "/outro\r\n";
    const auto r = platform::GetHttp(peer.base() + "/");
    EXPECT_TRUE(r.respondeu);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(destino.pedidos().isEmpty());
}

struct CasoJunta { const char* base; const char* pagina; const char* esperado; };
class JuntaUrl : public testing::TestWithParam<CasoJunta> {};
TEST_P(JuntaUrl, MantemOEsquemaEUmaBarra)
{
    EXPECT_EQ(platform::JuntaUrl(GetParam().base, GetParam().pagina).toStdString(), GetParam().esperado);
}
// Repeated slashes in the base shrink to one, except the two after the scheme, and outer blanks
// go. One slash joins base and page whether both, one or neither brings it; an empty base gives
// the page alone.
INSTANTIATE_TEST_SUITE_P(Casos, JuntaUrl, testing::Values(
    CasoJunta{"http://10.0.0.5/boletos/", "geralinha.php", "http://10.0.0.5/boletos/geralinha.php"},
    CasoJunta{"http://10.0.0.5//boletos//", "geralinha.php", "http://10.0.0.5/boletos/geralinha.php"},
    CasoJunta{"http://10.0.0.5/boletos", "geralinha2.php", "http://10.0.0.5/boletos/geralinha2.php"},
    CasoJunta{"https://h:8443/", "/boleto_bradesco.php", "https://h:8443/boleto_bradesco.php"},
    CasoJunta{" http://h/a/ ", "p", "http://h/a/p"},
    CasoJunta{"10.0.0.5//x/", "p.php", "10.0.0.5/x/p.php"},
    CasoJunta{"", "p.php", "p.php"}));

// https: the peer's certificate and name are always checked.
TEST_F(Http, HttpsConfereCertificadoENome)
{
    QString erro;
    // The client will connect by IP address, so the certificate must list that address and not
    // just a host name.
    const auto cert = testsupport::criaCertificado(pasta.path(), {"IP:127.0.0.1", "DNS:localhost"}, &erro);
    ASSERT_TRUE(cert.valido()) << erro.toStdString();
    QTemporaryDir pastaOutro;
    const auto certOutro = testsupport::criaCertificado(pastaOutro.path(), {"DNS:outro.invalid"}, &erro);
    ASSERT_TRUE(certOutro.valido()) << erro.toStdString();

    // Starts an https server and hands the process to the caller, who kills and deletes it.
    // openssl needs a moment before it accepts connections, so the port is probed for up to ten
    // seconds; with -www it answers a GET with a status page.
    auto servidor = [](const testsupport::CertificadoDeTeste& c, quint16 porta) {
        auto* p = new QProcess;
        p->start("openssl", {"s_server", "-quiet", "-accept", QString::number(porta), "-cert", c.certificado,
                             "-key", c.chave, "-www"});
        p->waitForStarted();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {   // until it listens
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, porta);
            if (s.waitForConnected(200))
                break;
            QThread::msleep(50);
        }
        return p;
    };
    const quint16 porta = testsupport::portaLivre();
    QProcess* p = servidor(cert, porta);
    const QString url = QString("https://127.0.0.1:%1/").arg(porta);

    // Has to come before the CA file is set, because that setting stays for the rest of the test.
    auto semCa = platform::GetHttp(url);
    EXPECT_FALSE(semCa.respondeu) << "a self-signed peer is refused";
    EXPECT_FALSE(semCa.erro.isEmpty());

    // A self-signed certificate is its own authority, so naming it as the CA file completes the
    // chain.
    platform::Instalacao::setValor(platform::chaves::ArquivoCaTls, cert.certificado);
    auto comCa = platform::GetHttp(url);
    EXPECT_TRUE(comCa.respondeu) << comCa.erro.toStdString();
    EXPECT_EQ(comCa.status, 200);
    p->kill();
    p->waitForFinished();
    delete p;

    const quint16 porta2 = testsupport::portaLivre();
    p = servidor(certOutro, porta2);
    // This certificate is trusted as well but lists only outro.invalid, which leaves the name as
    // the reason for refusal.
    platform::Instalacao::setValor(platform::chaves::ArquivoCaTls, certOutro.certificado);
    auto nomeErrado = platform::GetHttp(QString("https://127.0.0.1:%1/").arg(porta2));
    EXPECT_FALSE(nomeErrado.respondeu) << "a trusted certificate of another name is refused";
    p->kill();
    p->waitForFinished();
    delete p;
}

} // namespace
