#pragma once

#include "decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace core {

// Amounts and dates in Portuguese words, due dates of monthly plans and
// percentages.

// The amount in words, lower case; an empty text for zero. Amounts above
// 999999,99 (and below zero) give "Número fora dos padrões válidos !".
QString ValorPorExtenso(const Decimal& valor);
// "Itu, 05 de Março de 2019".
QString DataPorExtenso(const QString& data, const QString& local);
QString NomeMes(int mes);       // "Inválido" outside 1..12
QString NomeMes2(int mes);      // "erro" outside 1..12
QString NomeMesData(const QString& data);
// Days to add to reach the same day of the next month (February counts 30);
// 0 for an invalid date.
int DiasDoMes(const QDate& data);
int DiasDoMes(const QString& data);
// VENCIMENTO_PARCELA = day/month/20yy (the day fitted to the month where it can
// be); the caller's month and year move on to the next month.
void MontaDataVencimento(int& dia, int& mes, int& ano);
// The due date of installment i (1 = the first) of a launch whose first
// installment falls due on primeiro: the first's day in the month i - 1 months
// later, cut to that month's last day (31/01 gives 28/02, 31/03, 30/04; 29/02
// in a leap year). An invalid date, or i below 1, gives an invalid date.
QDate VencimentoDaParcela(const QDate& primeiro, int i);
QString CalculaPercentual(const QString& valor, const QString& percentual);
QString PercentualDe(const QString& total, const QString& parte);
// A whole number from inferior to superior inclusive, as a double.
QVariant NumeroAleatorio(int superior, int inferior);

class CLCRIPT {
public:
    // 100 decimal digits derived from the moment of the call; the characters
    // from position 10 change from one millisecond to the next.
    QString GERARANDOM1() const;
};

} // namespace core
