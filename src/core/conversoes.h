#pragma once

#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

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

// Database values and defaults.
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
QString FormataDataSql(const QString& data);
QString FormataDataBr(const QString& data);
QString DataAtual();
QString DataAtualSql();
QString HoraAtual();
QString CarimboDataHora();

// SQL expression of a column with "-", "(", ")" and "." removed.
QString SqlSemMascara(const QString& coluna);
// Adds " - " and the name of the first issuing firm (lowest code) to the form's caption.
void TituloComEmpresa(QWidget* form);
void TituloComEmpresa(QWidget* form, Conexao& cx);

} // namespace core
