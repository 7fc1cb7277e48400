/*
 * Starts a Python FTP server as a child process and shares its state through files in a temporary
 * folder. The constructor returns once the child prints "pronto", exits or uses up about 20
 * seconds, so pronto() must be checked before the port is used. The file methods then act directly
 * on the folder given to the server, without an FTP transfer.
 */
#include "peerftp.h"

#include "certificados.h"
#include "peersmtp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace testsupport {

PeerFtp::PeerFtp(QString usuario, QString senha)
    : m_usuario(std::move(usuario))
    , m_senha(std::move(senha))
{
    // Kept local until the child is ready, because a nonzero m_porta is what makes pronto() true.
    const quint16 porta = portaLivre();
    m_processo = std::make_unique<QProcess>();
    m_processo->setProcessChannelMode(QProcess::SeparateChannels);
    m_processo->start(pythonDoSistema(),
                      {QStringLiteral(KORVANTO_TESTS_SUPPORT_DIR "/ftp_peer.py"), QStringLiteral("--porta"),
                       QString::number(porta), QStringLiteral("--pasta"), m_pasta.filePath(QStringLiteral("login")),
                       QStringLiteral("--usuario"), m_usuario, QStringLiteral("--senha"), m_senha});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && m_processo->state() != QProcess::NotRunning) {
        m_processo->waitForReadyRead(200);
        if (m_processo->readAllStandardOutput().contains("pronto")) {
            m_porta = porta;
            return;
        }
    }
    m_erro = QStringLiteral("ftp_peer.py did not start: ") + QString::fromLocal8Bit(m_processo->readAllStandardError());
}

PeerFtp::~PeerFtp()
{
    if (m_processo && m_processo->state() != QProcess::NotRunning) {
        m_processo->terminate();
        if (!m_processo->waitForFinished(5000)) {
            m_processo->kill();
            m_processo->waitForFinished(2000);
        }
    }
}

QString PeerFtp::caminho(const QString& relativo) const { return m_pasta.filePath(QStringLiteral("login/") + relativo); }

void PeerFtp::escreve(const QString& relativo, const QByteArray& conteudo) const
{
    QFile f(caminho(relativo));
    // WriteOnly replaces any old content, but QFile creates no folders, so the parent must exist.
    if (f.open(QIODevice::WriteOnly))
        f.write(conteudo);
}

QByteArray PeerFtp::le(const QString& relativo) const
{
    // A missing file reads as empty, just like an empty one; existe() tells them apart.
    QFile f(caminho(relativo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool PeerFtp::existe(const QString& relativo) const { return QFile::exists(caminho(relativo)); }

QStringList PeerFtp::nomes(const QString& relativo) const
{
    return QDir(caminho(relativo)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void PeerFtp::listaTambem(const QStringList& nomes) const
{
    // Written beside login/, not in it. Each call replaces the earlier list: {"a", "b"} becomes
    // two lines, each ended by a newline.
    QFile f(m_pasta.filePath(QStringLiteral("nomes-extras.txt")));
    if (f.open(QIODevice::WriteOnly))
        f.write(nomes.join(u'\n').toUtf8() + "\n");
}

QString PeerFtp::comandos() const
{
    QFile f(m_pasta.filePath(QStringLiteral("comandos.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace testsupport
