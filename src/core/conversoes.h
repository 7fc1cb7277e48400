#pragma once

#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace core {

class Conexao;

// Value conversions between the database, the screen and SQL text. Screen
// amounts carry a decimal comma and thousands dots, SQL amounts a decimal point;
// screen dates are dd/mm/yyyy, SQL dates YYYY-MM-DD. The program reads and
// writes these forms itself, whatever the workstation's locale.

// A date (with or without a time part) written dd/mm/yyyy (also d/m/yy) or
// YYYY-MM-DD; empty when the text is no date.
std::optional<QDateTime> LeDataHora(const QString& texto);
std::optional<QDate> LeData(const QString& texto);
// The number a field value holds (numbers, or text in the screen form); empty
// for Null and for anything that is not a number.
std::optional<Decimal> NumeroDoValor(const QVariant& valor);

// How the grid, the money edit and the report engine read a number text: the
// screen form (Decimal::le), except that a text with one point and no comma is
// the SQL form ("1234.56"; "1.005" is one and five thousandths), as amounts
// kept in text columns are often written. FormataNumero reads only the screen
// form ("1.005" is a thousand and five).
std::optional<Decimal> LeNumeroTelaOuSql(QStringView texto);

// Database values and defaults.
// The one text of a field value, used by lookups, the settings cache, list
// fills, row sets and grids: "" for Null; doubles with a decimal comma, no
// grouping and at most 15 significant digits; DECIMAL values (core::Decimal)
// with every digit they hold; dates in the program's short date format, with
// " hh:mm:ss" after them unless the time is midnight; times as hh:mm:ss;
// booleans as "Verdadeiro"/"Falso"; anything else as it comes.
QString NuloParaVazio(const QVariant& valor);
QString NuloParaDataZero(const QVariant& valor);
QString ValorOuPadrao(const QVariant& valor, const QString& padrao);
QString NumeroOuPadrao(const QVariant& valor, const QString& padrao);
double TextoParaNumero(const QString& texto);

// Numbers. The reference forms write back into the caller's variables as the
// callers expect; the other overloads leave their arguments alone.
QString FormataNumero(QString& texto, QString& casas);
QString FormataNumero(const QString& texto, int casas);
QString FormataTresCasas(const QString& texto);
QString ValorParaSql(QString& texto);
QString ValorParaSql(const QString& texto);
QString ValorParaSqlCasas(const QVariant& valor, int casas);
QString VirgulaParaPonto(QString& texto);
QString VirgulaParaPonto(const QString& texto);

// Dates and times; "now" is the program's clock.
// A date as dd/mm/yyyy (QDate::toString's "dd/MM/yyyy", written digit by
// digit); "" for an invalid date.
QString TextoDataBr(const QDate& data);
QString FormataDataSql(const QString& data);
QString FormataDataBr(const QString& data);
QString DataAtual();
QString DataAtualSql();
QString HoraAtual();
QString CarimboDataHora();

// SQL expression of a column with "-", "(", ")" and "." removed.
QString SqlSemMascara(const QString& coluna);

// A code or number typed by the operator: digits only (blanks around allowed),
// within an int column's range; empty when it is anything else.
std::optional<qlonglong> InteiroDigitado(const QString& texto);

} // namespace core
