#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace finance {

// Splitting a launch into installments: values, due dates and documents. No
// widgets and no database, so that the payables split their launches the same
// way.

struct ParcelaGerada {
    int numero = 0;          // 1 to quantidade
    int quantidade = 0;
    QDate vencimento;
    core::Decimal valor;     // two decimals
    QString documento;       // base + numero - 1, "/", numero
};

// The installment label of the grid: number and count, each right-aligned in
// two characters, joined by "/" (" 1/ 3").
QString RotuloParcela(int numero, int quantidade);

// The document box as the generation leaves it: an empty one becomes "1", and
// "/1" is appended to one without "/" ("1/1", "500/1").
QString DocumentoDaGeracao(const QString& documento);

// quantidade installments of total: total / quantidade with two decimals, the
// last taking what the others leave; installment i falls due on
// core::VencimentoDaParcela(primeiro, i); its document is the number before
// the first "/" of DocumentoDaGeracao(documento) plus i - 1, "/", i (a base
// that is no number is repeated as it is). Nothing for a count below 1.
QVector<ParcelaGerada> GeraParcelas(const core::Decimal& total, int quantidade, const QDate& primeiro,
                                    const QString& documento);

} // namespace finance
