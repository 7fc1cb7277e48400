/*
 * Reads a PKCS#12 certificate file with OpenSSL, asks the operator for the file and its password,
 * and keeps copies named by serial number. EscolheCertificado gathers both answers, refuses a
 * password too long to store, and passes them to LeCertificadoPkcs12, which returns either the
 * data or a message. Nothing is stored on that path; GuardaCertificadoDaSerie is a separate step
 * that derives the file name from the serial it is given.
 */
#include "certificado.h"

#include "core/segredos.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace shell {
namespace {

constexpr int LARGURA_COLUNA_SENHA = 100;

// ASN1_STRING_to_UTF8 allocates the buffer, so it is freed here once QString has copied it; a
// negative length means failure.
QString textoDaEntrada(const X509_NAME_ENTRY* entrada)
{
    if (!entrada)
        return {};
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entrada));
    if (n < 0)
        return {};
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return texto;
}

// Prefers the common name; a subject without one gives its first entry, and an empty subject gives
// an empty text.
QString textoX509(const X509_NAME* nome)
{
    if (!nome)
        return {};
    const int i = X509_NAME_get_index_by_NID(const_cast<X509_NAME*>(nome), NID_commonName, -1);
    return textoDaEntrada(i >= 0 ? X509_NAME_get_entry(nome, i)
                                 : (X509_NAME_entry_count(nome) > 0 ? X509_NAME_get_entry(nome, 0) : nullptr));
}

QString campoX509(const X509_NAME* nome, int nid)
{
    if (!nome)
        return {};
    const int i = X509_NAME_get_index_by_NID(const_cast<X509_NAME*>(nome), nid, -1);
    return i >= 0 ? textoDaEntrada(X509_NAME_get_entry(nome, i)) : QString();
}

} // namespace

// "0A1BC" becomes "0a 1b ": the condition i + 1 < size leaves the lone C out, and the trailing
// blank stays.
QString SerieEmPares(const QString& hexadecimal)
{
    QString saida;
    for (qsizetype i = 0; i + 1 < hexadecimal.size(); i += 2)
        saida += hexadecimal.mid(i, 2).toLower() + QLatin1Char(' ');
    return saida;
}

// Counts up until one more byte would exceed the column once sealed. This relies on TamanhoCifrado
// not shrinking as the length grows.
int TamanhoMaximoSenhaCertificado()
{
    int n = 0;
    while (core::TamanhoCifrado(n + 1) <= LARGURA_COLUNA_SENHA)
        ++n;
    return n;
}

LeituraCertificado LeCertificadoPkcs12(const QString& arquivo, const QString& senha)
{
    const QString naoEhCertificado =
        QStringLiteral("O arquivo escolhido não é um certificado digital (PKCS#12), verifique.");
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Não foi possível abrir o arquivo do certificado, verifique.")};
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return {std::nullopt, QStringLiteral("O arquivo do certificado está vazio, verifique.")};

    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, bytes.size()), &PKCS12_free);
    if (!p12) {
        ERR_clear_error();
        return {std::nullopt, naoEhCertificado};
    }
    const QByteArray senhaUtf8 = senha.toUtf8();
    // The MAC check detects a wrong password before anything is decrypted. A file without a MAC
    // goes straight to PKCS12_parse, where a failure is also reported as a wrong password.
    if (PKCS12_mac_present(p12.get())
        && !PKCS12_verify_mac(p12.get(), senhaUtf8.constData(), int(senhaUtf8.size()))) {
        ERR_clear_error();
        return {std::nullopt, QStringLiteral("Senha do certificado incorreta, verifique.")};
    }
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* outros = nullptr;
    const int ok = PKCS12_parse(p12.get(), senhaUtf8.constData(), &chave, &cert, &outros);
    // The guards take over key and certificate before ok is looked at, so every return below frees
    // them. The extra certificates are not needed and go at once.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> guardaChave(chave, &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> guardaCert(cert, &X509_free);
    if (outros)
        sk_X509_pop_free(outros, X509_free);
    if (!ok) {
        ERR_clear_error();
        return {std::nullopt, QStringLiteral("Senha do certificado incorreta, verifique.")};
    }
    if (!cert)
        return {std::nullopt, naoEhCertificado};

    DadosCertificado d;
    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
    const QByteArray serieBytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                                ASN1_STRING_length(serial));
    d.serie = SerieEmPares(QString::fromLatin1(serieBytes.toHex()));
    std::tm t {};
    if (!ASN1_TIME_to_tm(X509_get0_notAfter(cert), &t)) {
        ERR_clear_error();
        return {std::nullopt, naoEhCertificado};
    }
    // tm counts years from 1900 and months from 0: 130, 2 and 5 give 05/03/2030. The day is the
    // one in GMT, as ASN1_TIME_to_tm returns it.
    d.vencimento = QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).toString(QStringLiteral("dd/MM/yyyy"));
    d.nome = textoX509(X509_get_subject_name(cert));
    d.uf = campoX509(X509_get_subject_name(cert), NID_stateOrProvinceName);
    return {d, {}};
}

std::optional<EscolhaCertificado> EscolheCertificado(QWidget* parent)
{
    platform::FileRequest pedido;
    pedido.title = QStringLiteral("Selecione o Certificado Digital.");
    pedido.filter = QStringLiteral("Certificado digital (*.pfx *.p12)");
    const std::optional<QString> arquivo = platform::interaction().chooseFile(parent, pedido);
    if (!arquivo || arquivo->isEmpty())
        return std::nullopt;
    platform::InputRequest req;
    req.title = QStringLiteral("Certificado Digital");
    req.prompt = QStringLiteral("Digite a senha do certificado:");
    req.password = true;
    const std::optional<QString> senha = platform::interaction().input(parent, req);
    if (!senha)
        return std::nullopt;
    // Measured in UTF-8 bytes, as the limit is: "ção" counts 5, not 3.
    if (senha->toUtf8().size() > TamanhoMaximoSenhaCertificado()) {
        platform::aviso(parent, QStringLiteral("A senha do certificado é longa demais para ser guardada, verifique."),
                        platform::Icon::Critical, QStringLiteral("Atenção"));
        return std::nullopt;
    }
    const LeituraCertificado lido = LeCertificadoPkcs12(*arquivo, *senha);
    if (!lido.dados) {
        platform::aviso(parent, lido.erro, platform::Icon::Critical, QStringLiteral("Atenção"));
        return std::nullopt;
    }
    return EscolhaCertificado {*lido.dados, *senha, *arquivo};
}

QString PastaCertificados()
{
    const QString pasta = platform::Instalacao::valor(QString::fromLatin1(ChavePastaCertificados)).trimmed();
    return pasta.isEmpty() ? QDir(platform::pastaDados()).filePath(QStringLiteral("certificados")) : pasta;
}

// Serial "0a 1b " gives 0a1b.pfx. Keeping just ASCII letters and digits also drops dots and
// slashes, so the name cannot lead out of the folder; a serial with none left gives an empty path,
// which GuardaCertificadoDaSerie refuses.
QString ArquivoCertificadoDaSerie(const QString& serie)
{
    QString nome;
    for (QChar c : serie)
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            nome += c.toLower();
    return nome.isEmpty() ? QString() : QDir(PastaCertificados()).filePath(nome + QStringLiteral(".pfx"));
}

bool GuardaCertificadoDaSerie(const QString& origem, const QString& serie)
{
    const QString destino = ArquivoCertificadoDaSerie(serie);
    if (destino.isEmpty() || !QDir().mkpath(PastaCertificados()))
        return false;
    QFile::setPermissions(PastaCertificados(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an older copy intact.
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(entrada.readAll()) < 0 || !saida.commit())
        return false;
    // The new copy is already in place here, so false from this step does not mean the file is
    // absent.
    return platform::restringeAoDono(destino);
}

} // namespace shell
