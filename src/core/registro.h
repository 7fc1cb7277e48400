#pragma once

#include <QString>

namespace core {

// Root keys the system's callers pass.
enum class RaizRegistro { UsuarioAtual };   // HKEY_CURRENT_USER

// Text values of the current user's registry: the registry itself on Windows; elsewhere
// a text file in the same spirit (sections per key, typed values), arquivoRegistro().
// The key path uses backslashes ("nfe", "nfe\\certificado").

// Stores the value as a string. The result is always an empty text; a failed write
// is reported to the operator in a message.
QString GravaRegistro(RaizRegistro raiz, const QString& chave, const QString& nome, const QString& valor);

// The text of a string value, up to its first zero character; an empty text for a
// missing key or value or a value of another type.
QString LeRegistro(RaizRegistro raiz, const QString& chave, const QString& nome);

// Outside Windows: the file that holds the values (default under the user's config folder).
QString arquivoRegistro();
void setArquivoRegistro(const QString& caminho);   // empty: the default

} // namespace core
