/*
 * Protects passwords and texts with libsodium. Passwords become Argon2 hashes that can be checked
 * but not read back, while Cifra and Decifra seal and open texts with a key kept in the
 * installation's settings. Functions that use the library call iniciaSodium first, and
 * chaveInstalacao relies on its callers having done so.
 */
#include "segredos.h"

#include "cp1252.h"
#include "erros.h"

#include "platform/instalacao.h"

#include <sodium.h>

#include <QByteArray>
#include <QObject>

namespace core {
namespace {

void iniciaSodium()
{
    // Runs once per process; a failure is remembered, so later calls raise the error too.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw Erro(QObject::tr("Biblioteca de criptografia indisponível."));
}

QByteArray chaveInstalacao()
{
    static constexpr const char* Chave = "CHAVE_INSTALACAO";
    QByteArray chave = QByteArray::fromBase64(platform::Instalacao::valor(Chave).toLatin1());
    // A missing or malformed key has the wrong size and is replaced by a random one. Texts sealed
    // with a former key no longer open after that. The error on a failed save comes before the key
    // is used, since a text sealed with an unsaved key could not be opened later.
    if (chave.size() != crypto_secretbox_KEYBYTES) {
        chave.resize(crypto_secretbox_KEYBYTES);
        randombytes_buf(chave.data(), size_t(chave.size()));
        if (!platform::Instalacao::setValor(Chave, QString::fromLatin1(chave.toBase64())))
            throw Erro(QObject::tr("Não foi possível gravar a chave da instalação em %1.")
                           .arg(platform::Instalacao::arquivo()));
    }
    return chave;
}

const QString Marca = QStringLiteral("KV1:");

} // namespace

QString RegistroSenha(const QString& senha)
{
    iniciaSodium();
    // Upper case makes the password ignore case; ConfereSenha must convert in the same way or no
    // hash would match.
    const QByteArray texto = maiusculas(senha).toUtf8();
    char saida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(saida, texto.constData(), size_t(texto.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Erro(QObject::tr("Memória insuficiente para proteger a senha."));
    return QString::fromLatin1(saida);
}

bool RegistroEhHash(const QString& registro) { return registro.startsWith(QLatin1String("$argon2")); }

bool ConfereSenha(const QString& digitada, const QString& registro)
{
    // A record that is not a hash is compared as text, also ignoring case.
    if (!RegistroEhHash(registro))
        return maiusculas(digitada) == maiusculas(registro);
    iniciaSodium();
    const QByteArray texto = maiusculas(digitada).toUtf8();
    const QByteArray reg = registro.toLatin1();
    return crypto_pwhash_str_verify(reg.constData(), texto.constData(), size_t(texto.size())) == 0;
}

QString DigitosAleatorios(int n)
{
    iniciaSodium();
    QString digitos;
    digitos.reserve(qMax(n, 0));
    for (int i = 0; i < n; ++i)
        digitos += QChar(u'0' + char16_t(randombytes_uniform(10)));
    return digitos;
}

QString Cifra(const QString& texto)
{
    iniciaSodium();
    const QByteArray chave = chaveInstalacao();
    const QByteArray claro = texto.toUtf8();
    // Layout before base64: nonce, authentication tag, then as many bytes as the clear text.
    QByteArray saida(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(saida.data());
    // A nonce must not repeat under the same key. A new one per call also makes equal texts seal
    // differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(claro.constData()), size_t(claro.size()), nonce,
                          reinterpret_cast<const unsigned char*>(chave.constData()));
    return Marca + QString::fromLatin1(saida.toBase64());
}

std::optional<QString> Decifra(const QString& selado)
{
    if (!EhCifrado(selado))
        return std::nullopt;
    iniciaSodium();
    const QByteArray dados = QByteArray::fromBase64(selado.mid(Marca.size()).toLatin1());
    // Below 24 + 16 = 40 bytes there is no room for nonce and tag, and the size of claro would be
    // negative.
    if (dados.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray chave = chaveInstalacao();
    const auto* nonce = reinterpret_cast<const unsigned char*>(dados.constData());
    QByteArray claro(dados.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Opening checks the tag first, so changed data or another key gives nullopt, not garbled
    // text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(dados.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(chave.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(claro);
}

bool EhCifrado(const QString& texto) { return texto.startsWith(Marca); }

// Takes the length in UTF-8 bytes, not characters. Base64 writes 4 characters for each 3 bytes
// begun: 10 bytes become 50 with nonce and tag, then 17 groups or 68 characters, and 72 with the
// mark.
int TamanhoCifrado(int bytes)
{
    const int n = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + bytes;
    return int(Marca.size()) + (n + 2) / 3 * 4;
}

} // namespace core
