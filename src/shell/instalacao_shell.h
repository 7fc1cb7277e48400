#pragma once

#include <QString>

namespace shell {

// Installation settings of the login: the first-access password and the four
// service words. The words are kept as salted hashes; an empty stored word
// turns its tool off; a word never set falls back to the shipped one.
namespace chaves {
inline constexpr const char* SenhaPrimeiroAcesso = "SENHA_PRIMEIRO_ACESSO";
inline constexpr const char* SenhaPrimeiroAcessoPadrao = "1";
inline constexpr const char* PalavraIntegridade = "PALAVRA_INTEGRIDADE";
inline constexpr const char* PalavraReparo = "PALAVRA_REPARO";
inline constexpr const char* PalavraContadorChamados = "PALAVRA_CONTADOR_CHAMADOS";
inline constexpr const char* PalavraChecagemChamados = "PALAVRA_CHECAGEM_CHAMADOS";
} // namespace chaves

QString SenhaPrimeiroAcesso();

// Whether a typed text is the service word of this key, without regard to case.
bool EhPalavraServico(const char* chave, const QString& digitado);
// Stores a new service word (as its hash); an empty word turns the tool off.
bool DefinePalavraServico(const char* chave, const QString& palavra);

} // namespace shell
