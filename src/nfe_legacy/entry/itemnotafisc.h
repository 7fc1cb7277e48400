#pragma once

#include <QString>

// The item entry line of the older NF-e window apart from its boxes: the
// quantity, unit value and total derived from each other when a box is left.
namespace nfe_legacy::entry {

enum class CaixaItemNotaFisc { Quantidade, Unitario, Total };

struct ValoresItemNotaFisc {
    QString quantidade;
    QString unitario;
    QString total;
};

// The three boxes after the box `saiu` was left, with `casas` decimals (the
// note's decimals; the Part's D): the unit value and total formatted (0 when
// not a number above 0), the quantity as its plain number, formatted only when
// it has a decimal comma ("0" when not above 0), then the value the left box
// decides derived from the other two, and thousands dots dropped. A
// complementary note derives nothing: the operator's values stand.
ValoresItemNotaFisc DerivaValoresItem(ValoresItemNotaFisc v, CaixaItemNotaFisc saiu, int casas, bool complementar);

} // namespace nfe_legacy::entry
