#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace core {

// Calendar arithmetic shared by the date dialogs and the desk calendar.
bool AnoBissexto(int ano);
int DiasNoMes(int mes, int ano);
// Weekday of the month's first day, Sunday = 1.
int PrimeiroDiaDaSemana(int mes, int ano);
// A date value (a date, or a text such as "dd/mm/yyyy"); empty when it is none.
std::optional<QDate> DataDoValor(const QVariant& valor);

// Without "_", as dd/mm/yyyy when that is a valid date; otherwise unchanged.
QString LimpaMascaraData(const QString& texto);

} // namespace core
