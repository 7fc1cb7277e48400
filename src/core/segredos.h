#pragma once

#include <QString>

#include <optional>

namespace core {

// Password records: a salted hash (Argon2id) of the password in upper case, so
// letter case never matters. The text starts with "$argon2id$" and fits 100 characters.
QString RegistroSenha(const QString& senha);
bool RegistroEhHash(const QString& registro);
// True when the typed password matches the record. A record that is not a
// hash is a plain password left by earlier installations, compared without case.
bool ConfereSenha(const QString& digitada, const QString& registro);

// Secrets kept encrypted at rest (certificate and account passwords): sealed with
// the installation's key (installation setting CHAVE_INSTALACAO, made on first
// use; every workstation of an installation must share it). The sealed text
// is ASCII: "KV1:" followed by base64 of nonce and ciphertext.
QString Cifra(const QString& texto);
// nullopt when the text was not sealed with this installation's key.
std::optional<QString> Decifra(const QString& selado);
bool EhCifrado(const QString& texto);
// Length of the sealed text for a secret of n bytes (to check a column's width).
int TamanhoCifrado(int bytes);

// n decimal digits drawn from the system's secure random source, each of the
// ten equally likely (codes that must not be guessed from the clock).
QString DigitosAleatorios(int n);

} // namespace core
