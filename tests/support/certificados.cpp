/*
 * Supplies what a loopback TLS server in a test needs: a certificate with its key, made by running
 * openssl, and a free port number. The two functions share no state, and the PEM files stay in the
 * caller's folder.
 */
#include "certificados.h"

#include <QDir>
#include <QProcess>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace testsupport {

CertificadoDeTeste criaCertificado(const QString& pasta, const QStringList& nomes, QString* erro)
{
    CertificadoDeTeste c{QDir(pasta).filePath(QStringLiteral("certificado.pem")),
                         QDir(pasta).filePath(QStringLiteral("chave.pem"))};
    QProcess p;
    // The names are joined into one extension, such as subjectAltName=DNS:localhost,IP:127.0.0.1.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), c.chave, QStringLiteral("-out"), c.certificado,
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=korvanto-teste"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + nomes.join(u',')});
    // Also false when openssl could not be started; standard error is then empty and errorString()
    // holds the reason.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (erro)
            *erro = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return c;
}

quint16 portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname() then reads back.
    a.sin_port = 0;
    socklen_t n = sizeof(a);
    quint16 porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    // Still 0 when bind or getsockname failed. The port is not reserved once the socket is closed.
    return porta;
}

} // namespace testsupport
