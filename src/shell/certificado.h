#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace shell {

// What the firm register keeps of a digital certificate.
struct DadosCertificado {
    QString serie;        // lower-case hexadecimal pairs, each followed by a blank
    QString vencimento;   // valid-to date as dd/mm/yyyy
    QString nome;         // the subject's simple name (its common name)
    QString uf;           // the subject's state or province (its "S" field), empty when absent
};

struct LeituraCertificado {
    std::optional<DadosCertificado> dados;
    QString erro;         // the operator's message when dados is empty
};

// A serial number in hexadecimal cut into pairs, each followed by one blank,
// in lower case; an odd last character is dropped.
QString SerieEmPares(const QString& hexadecimal);

// Reads a PKCS#12 file (.pfx/.p12) with its password. A missing or empty file,
// a file that is not a certificate and a wrong password each give their message.
LeituraCertificado LeCertificadoPkcs12(const QString& arquivo, const QString& senha);

// The longest certificate password (in UTF-8 bytes) whose sealed form fits
// EMP_SENHACERTIFICADO.
int TamanhoMaximoSenhaCertificado();

// The operator's choice: a PKCS#12 file, then its password (typed hidden).
// Empty when cancelled or when the file could not be read (the message was shown).
struct EscolhaCertificado {
    DadosCertificado dados;
    QString senha;
    QString arquivo;      // the file chosen
};
std::optional<EscolhaCertificado> EscolheCertificado(QWidget* parent);

// The folder where the certificates named by their serial are kept (the
// installation setting PASTA_CERTIFICADOS, default a folder "certificados" of
// the data folder), and the file of a serial there: the serial's characters
// other than blanks, lower case, and ".pfx".
inline constexpr const char* ChavePastaCertificados = "PASTA_CERTIFICADOS";
QString PastaCertificados();
QString ArquivoCertificadoDaSerie(const QString& serie);
// Copies a certificate file there under its serial (replacing an older copy),
// the folder and the file readable by their owner only; false when it could
// not be done.
bool GuardaCertificadoDaSerie(const QString& origem, const QString& serie);

} // namespace shell
