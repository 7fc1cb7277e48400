#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Small text conversions the grid, the money edit and the field-typing classes
// need. They stand in for the shared value conversions and text filters of
// this area (FormataNumero, NuloParaVazio, ValorOuPadrao, NomeProprio,
// LimpaTextoCampoLeve): once those exist, each function here becomes a call of
// the shared one, and nothing else changes for its callers.
namespace core::apoio {

// A number as the screen shows it: decimal comma, thousands dots, "-" for
// negatives, a leading "0" below 1, exactly `casas` decimals, rounded half away
// from zero on the decimal digits (never through binary floating point).
// Reads screen amounts ("1.234,56", "1.234.567", "-0,5"), the SQL form with
// one point and no comma ("1234.56", so "1.234" is one and a fraction) and
// plain digits; empty when the text is not a number.
std::optional<QString> numeroNaTela(const QString& texto, int casas);
// The same for a field value: numbers by their value, texts as above.
std::optional<QString> numeroNaTela(const QVariant& valor, int casas);

// A field value as text: "" for Null, dates as dd/mm/yyyy (with hh:mm:ss when
// the time is not midnight), numbers with a decimal comma.
QString textoDoCampo(const QVariant& valor);

// The value as text, or the default when it is Null or blank after trimming.
QString valorOuPadrao(const QVariant& valor, const QString& padrao);

// A name in proper case: one blank between words, each word capitalised, and
// "de", "do", "da", "das", "dos" in lower case between two other words.
QString nomeProprio(const QString& texto);

// The light field cleaning: apostrophes become blanks; ] [ { } ^ ~ | ! $ % ¨
// & ? ´ ` < > are deleted; every other character stays.
QString limpaTextoLeve(const QString& texto);

} // namespace core::apoio
