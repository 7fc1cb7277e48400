#pragma once

#include "lancamentopagar.h"

#include "core/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {
class Conexao;
}

namespace finance::payables {

// A product line typed on the products tab, as the grid shows it: the unit
// value (total over quantity), the quantity and the total, each with three
// decimals. Empty when the quantity or the total is no number, or the
// quantity is zero.
struct LinhaDigitadaPagar {
    QString unitario;
    QString quantidade;
    QString total;
};
std::optional<LinhaDigitadaPagar> LinhaDigitadaDoItem(const QString& quantidade, const QString& total);

// The product code of a line's description: the text up to " -", trimmed.
QString ProdutoDaLinhaPagar(const QString& descricao);

// Removes a stored product line of a launch at once (a line not stored
// matches nothing); the stock is not changed. The rows removed.
qint64 ExcluiItemContaPagar(core::Conexao& cx, const QString& conta, const QString& produto, const QString& total);

// The product lines stored under an installment's code, in item order.
QList<ItemContaPagar> ProdutosDaContaPagar(core::Conexao& cx, const QString& conta);

// A stored number of a product line (decimal comma, thousands dots) as a
// number; zero when it is none.
core::Decimal NumeroDoItemPagar(const QString& texto);

} // namespace finance::payables
