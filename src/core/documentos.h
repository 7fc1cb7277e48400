#pragma once

#include <QString>
#include <QVariant>

namespace core {

// Check digits of the CNPJ (14 digits) and the CPF (11 digits), modulo 11.
// Callers pass the digits only; punctuated numbers do not pass.
// CNPJ: the first 14 characters; "_" (an empty masked position) counts as 0.
bool ValidaCnpj(const QVariant& numero);
// CPF: exactly 11 characters; a character that is not a digit counts as 0.
bool ValidaCpf(const QString& numero);

// A CPF or CNPJ column that names no one: empty, only the empty mask's
// characters ("___.___.___-__", "__.___.___/____-__"), blanks, or zeros alone.
// Wherever a document number is read it counts as no document.
bool SemDocumento(const QString& texto);

} // namespace core
