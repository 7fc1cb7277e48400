#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QString>

#include <optional>

namespace finance::payables {

// The most installments one launch takes.
inline constexpr int MaximoParcelasPagar = 100;

// The installment count of the box: its digits read as a number ("01" is 1,
// "" is 1); empty when it holds anything but digits or more than the count
// of an int column can be.
std::optional<int> QuantidadeDeParcelas(const QString& texto);

// A date as the operator types it at the prompts and in the grid: dd/mm/yyyy
// or its eight digits without the slashes, blanks around it ignored; empty when
// it is no date of the calendar ("31/02/2025").
std::optional<QDate> DataDigitadaPagar(const QString& texto);
// The same laid out dd/mm/yyyy; "" when it is no date.
QString DataDaGradePagar(const QString& texto);

// The value proposed for installment i (1 to quantidade) of a total: the last
// takes what the earlier confirmed values left (two decimals); every other one
// the total divided by the count, cut after the second decimal.
core::Decimal ValorPropostoPagar(const core::Decimal& total, int quantidade, int i,
                                 const core::Decimal& somaAnteriores);

// The due dates proposed one after the other: from the first due date, each
// next one the same day of the following month (cut to the month's last day);
// a date the operator changed becomes the base of the proposals after it.
class VencimentosPropostos {
public:
    explicit VencimentosPropostos(const QDate& primeiro) : m_base(primeiro) {}
    // The proposal for installment i (1 = the first).
    QDate proposta(int i) const;
    // The date confirmed for installment i; when it is not the proposal it
    // becomes the base of the next ones.
    void confirma(int i, const QDate& data);

private:
    QDate m_base;
    int m_indiceBase = 1;
};

} // namespace finance::payables
