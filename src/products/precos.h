#pragma once

#include "core/decimal.h"

#include <QString>

#include <optional>

namespace products {

// The cost, margin and sale price boxes of the product register, as texts in
// the screen form, and the rules that keep price = cost × (1 + margin / 100).
// Nothing here touches a widget or the database.

// The configured number of decimals of amounts (2 to 5); 2 when the
// configuration holds anything else.
int CasasDecimais(int configurado);
int CasasDoProgramaConfigurado();

struct Precos {
    QString custo;
    QString margem;
    QString venda;
};

enum class CaixaPreco { Custo, Margem, Venda };

// A cost or price rewritten with `casas` decimals, rounded half away from
// zero, without thousands dots; a text that is no number becomes zero with
// those decimals when zeroSeInvalido, and stays as it is otherwise.
QString ArrumaValor(const QString& texto, int casas, bool zeroSeInvalido = true);
// A margin as number text, with two decimals when it has any ("30", "33,30");
// a text that is no number becomes "0" when zeroSeInvalido.
QString ArrumaMargem(const QString& texto, bool zeroSeInvalido = true);
// The number text of a margin value: whole, or with two decimals.
QString TextoMargem(const core::Decimal& margem);

// V × 100 / C with V taken with 4 decimals; 0 when C or V is zero.
core::Decimal PercentualDe(const core::Decimal& total, const core::Decimal& parte);

// Leaving one of the three boxes: tidy, recompute one value, tidy again.
// A cost that would be divided by a margin of −100 stays as it is.
Precos RecalculaPrecos(const Precos& precos, CaixaPreco deixada, int casas);

// The margin a loaded product shows: price × 100 / cost − 100, −100 when the
// cost or the price is zero; two decimals when it has any.
QString MargemCarregada(const core::Decimal& custo, const core::Decimal& venda);
// The margin a save stores: (price − cost) × 100 / cost, unformatted.
QString MargemGravada(const QString& custo, const QString& venda);

// A number text of the screen as it goes to SQL: `casas` decimals, decimal
// point, no thousands separator (1.234,5 with 3 gives 1234.500); empty when
// the text is no number.
std::optional<QString> NumeroParaSql(const QString& texto, int casas);

// The cost calculator: the supplier's value, then the IPI percentage, the
// freight and the note total when they were answered with numbers. A note
// total of zero adds no freight.
core::Decimal CalculaCusto(const core::Decimal& valor, const std::optional<core::Decimal>& ipi,
                           const std::optional<core::Decimal>& frete, const std::optional<core::Decimal>& total);

// What the price boxes keep of a typed character: digits, the comma and Backspace.
bool TeclaDePreco(int codigo);

} // namespace products
