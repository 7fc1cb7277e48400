#pragma once

#include "shell/certificado.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The XML side of the older NF-e control: the issuing firm's certificate,
// reading an XML document that came from outside safely, checking it against
// a schema and signing one of its elements (XML-DSig, enveloped).
namespace nfe_legacy::transmission {

// Installation setting: the folder of the NF-e schemas (default: the folder
// "nfe-xsd-4.00" beside the program).
inline constexpr const char* ChavePastaEsquemasNfe = "NFE_LEGADO_PASTA_ESQUEMAS";
QString PastaEsquemasNfe();
// A schema file of that folder by its name; "nfe_v3.10.xsd" (the name the
// older window asks for) stands for the 4.00 note schema "nfe_v4.00.xsd".
QString ArquivoEsquemaNfe(const QString& nome);

// The issuing firm's certificate: the PKCS#12 file named by the registry's
// NoSerieCertificado in the certificate folder, opened with the firm's
// EMP_SENHACERTIFICADO (sealed; core::Decifra).
struct CertificadoEmitente {
    QByteArray pkcs12;
    QString senha;
    shell::DadosCertificado dados;
    QByteArray der;   // the certificate itself (DER), for the signature's KeyInfo
};
struct LeituraCertificadoEmitente {
    std::optional<CertificadoEmitente> certificado;
    QString erro;   // the reason, without "Erro: ", when certificado is empty
};
// Refused: no serial in the registry, no such file, no firm with that
// serial, a password not sealed with this installation's key, a wrong
// password, an expired certificate, or a certificate whose CNPJ root is not
// the root of cnpj (the emitter's, any punctuation). No message is shown; the
// password is in no reason.
LeituraCertificadoEmitente CarregaCertificadoEmitente(const QString& cnpj);

// libxml2 and xmlsec1 started once for the program (signing and checking
// signatures alike); false, with the reason in erro, when they could not be.
bool IniciaXmlSecNFe(QString& erro);

// An XML document that came from outside (a file, an answer): refused with a
// reason when it is not well formed, holds a DOCTYPE or an entity
// declaration, or is empty. Nothing is fetched from the network.
// Whether bytes are a safe, well-formed document (the reason when not).
QString MotivoXmlRecusado(const QByteArray& xml);

// The document checked against a schema file: empty when valid, else the
// schema's first messages (at most five), each "linha N: text".
QStringList ErrosDeEsquema(const QByteArray& xml, const QString& arquivoEsquema);

// The document with its first element named elemento (of any namespace)
// that carries an attribute Id signed: an enveloped signature as the last
// child of that element's parent (C14N 1.0, RSA-SHA1, SHA-1 digest of the
// reference "#" + Id, the certificate in KeyInfo); a signature already there
// is replaced. The id is given back in id.
struct XmlAssinado {
    QByteArray xml;
    QString id;
    QString erro;
};
XmlAssinado AssinaElementoXml(const QByteArray& xml, const QString& elemento, const CertificadoEmitente& certificado);

} // namespace nfe_legacy::transmission
