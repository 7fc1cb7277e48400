/*
 * Runs a Python SMTP server as a child process with a certificate made for the occasion, and reads
 * back what it received from the files it leaves in caixa/. The certificate comes first because
 * its paths are arguments of the child; after that, the constructor waits for "pronto" as PeerFtp
 * does. Mail and AUTH results are read from disk at each call, so a later call can return more.
 */
#include "peersmtp.h"

#include "platform/curl.h"
#include "platform/instalacao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace testsupport {

QString pythonDoSistema()
{
    // The absolute path wins over any other python3 that comes earlier on PATH; PATH is searched
    // only when it is absent.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

PeerSmtp::PeerSmtp(bool semStartTls, QString usuario, QString senha)
    : m_usuario(std::move(usuario))
    , m_senha(std::move(senha))
{
    m_cert = criaCertificado(m_pasta.path(), {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")}, &m_erro);
    // Without a certificate no child is started: m_processo stays null, which the destructor
    // checks for, and m_porta stays 0, so pronto() is false.
    if (!m_cert.valido())
        return;
    const quint16 porta = portaLivre();
    QStringList args{QStringLiteral(KORVANTO_TESTS_SUPPORT_DIR "/smtp_peer.py"),
                     QStringLiteral("--porta"), QString::number(porta),
                     QStringLiteral("--pasta"), m_pasta.filePath(QStringLiteral("caixa")),
                     QStringLiteral("--usuario"), m_usuario, QStringLiteral("--senha"), m_senha,
                     QStringLiteral("--cert"), m_cert.certificado, QStringLiteral("--chave"), m_cert.chave};
    if (semStartTls)
        args << QStringLiteral("--sem-starttls");
    m_processo = std::make_unique<QProcess>();
    m_processo->setProcessChannelMode(QProcess::SeparateChannels);
    m_processo->start(pythonDoSistema(), args);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && m_processo->state() != QProcess::NotRunning) {
        m_processo->waitForReadyRead(200);
        if (m_processo->readAllStandardOutput().contains("pronto")) {
            m_porta = porta;
            return;
        }
    }
    m_erro = QStringLiteral("smtp_peer.py did not start: ") + QString::fromLocal8Bit(m_processo->readAllStandardError());
}

PeerSmtp::~PeerSmtp()
{
    if (m_processo && m_processo->state() != QProcess::NotRunning) {
        m_processo->terminate();
        if (!m_processo->waitForFinished(5000)) {
            m_processo->kill();
            m_processo->waitForFinished(2000);
        }
    }
}

void PeerSmtp::confiaNoCertificado() const
{
    platform::Instalacao::setValor(platform::chaves::ArquivoCaTls, m_cert.certificado);
}

QList<QJsonObject> PeerSmtp::mensagens() const
{
    QList<QJsonObject> l;
    // Files are numbered from 1 and the first one that cannot be opened ends the list: with 1, 2
    // and 4 present, two messages are returned. Content that is not a JSON object still adds an
    // empty entry, so index i stays message i + 1.
    for (int n = 1;; ++n) {
        QFile f(m_pasta.filePath(QStringLiteral("caixa/mensagem-%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return l;
        l << QJsonDocument::fromJson(f.readAll()).object();
    }
}

QByteArray PeerSmtp::bruta(int n) const
{
    QFile f(m_pasta.filePath(QStringLiteral("caixa/mensagem-%1.eml").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString PeerSmtp::autenticacoes() const
{
    QFile f(m_pasta.filePath(QStringLiteral("caixa/auth.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace testsupport
