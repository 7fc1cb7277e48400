#pragma once

#include "support/certificados.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A loopback SMTP peer (tests/support/smtp_peer.py on Debian's python3-aiosmtpd):
// STARTTLS required before AUTH (or not offered at all), one account, each
// message saved and decoded (see the script). The certificate it shows is made
// for 127.0.0.1 and trusted through ARQUIVO_CA_TLS by confiaNoCertificado().
class PeerSmtp {
public:
    explicit PeerSmtp(bool semStartTls = false, QString usuario = QStringLiteral("cobranca@korvanto.test"),
                      QString senha = QStringLiteral("s3nh@-de-teste-smtp"));
    ~PeerSmtp();
    bool pronto() const { return m_porta != 0; }
    const QString& erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }
    QString servidor() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    const QString& usuario() const { return m_usuario; }
    const QString& senha() const { return m_senha; }
    // Sets ARQUIVO_CA_TLS of the installation settings to the peer's certificate.
    void confiaNoCertificado() const;
    // The messages received so far, in order (the script's JSON of each).
    QList<QJsonObject> mensagens() const;
    QByteArray bruta(int n) const;   // message n (1-based) as received
    // The AUTH attempts (mechanism, result, tls), one a line.
    QString autenticacoes() const;

private:
    QTemporaryDir m_pasta;
    CertificadoDeTeste m_cert;
    std::unique_ptr<QProcess> m_processo;
    QString m_usuario, m_senha, m_erro;
    quint16 m_porta = 0;
};

// Debian's python3 (the one python3-aiosmtpd is installed for).
QString pythonDoSistema();

} // namespace testsupport
