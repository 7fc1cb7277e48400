#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace core {

// What an error says is missing from the database: "o campo X" or "a tabela X"
// when a row set lacked a field or the server knows no such column or table;
// nullopt for any other error.
std::optional<QString> FaltaNoEsquema(const std::exception& erro);

// The operator's message for a window that met a missing column or table.
QString MensagemFaltaNoEsquema(const QString& falta, bool fechaTela = true);

} // namespace core
