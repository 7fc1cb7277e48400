#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A loopback FTP peer (tests/support/ftp_peer.py on Debian's python3-pyftpdlib):
// one account whose login folder holds testing/remessa/ and testing/retorno/.
// A file of retorno/ whose name begins with "corta" is sent cut short; names
// given to listaTambem() are added to every listing of retorno/.
class PeerFtp {
public:
    explicit PeerFtp(QString usuario = QStringLiteral("representantes"),
                     QString senha = QStringLiteral("s3nh@ de teste:ftp"));
    ~PeerFtp();
    bool pronto() const { return m_porta != 0; }
    const QString& erro() const { return m_erro; }
    QString servidor() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    const QString& usuario() const { return m_usuario; }
    const QString& senha() const { return m_senha; }
    // A file of the login folder ("testing/retorno/x.txt").
    QString caminho(const QString& relativo) const;
    void escreve(const QString& relativo, const QByteArray& conteudo) const;
    QByteArray le(const QString& relativo) const;
    bool existe(const QString& relativo) const;
    // The names of a folder of the login folder, sorted.
    QStringList nomes(const QString& relativo) const;
    void listaTambem(const QStringList& nomes) const;
    // What the peer did to files (RETR, STOR, DELE, LOGIN-RECUSADO), one a line.
    QString comandos() const;

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<QProcess> m_processo;
    QString m_usuario, m_senha, m_erro;
    quint16 m_porta = 0;
};

} // namespace testsupport
