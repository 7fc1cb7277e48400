#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// A self-signed certificate made with openssl for a loopback TLS peer.
struct CertificadoDeTeste {
    QString certificado;   // PEM file: also the CA file that trusts it
    QString chave;         // PEM private key, without a pass phrase
    bool valido() const { return !certificado.isEmpty(); }
};
// Made in the folder for these names ("DNS:localhost", "IP:127.0.0.1");
// invalid (empty) with the reason in erro when openssl failed.
CertificadoDeTeste criaCertificado(const QString& pasta, const QStringList& nomes, QString* erro = nullptr);

// A loopback port no one listens on now.
quint16 portaLivre();

} // namespace testsupport
