#pragma once

#include <QString>

namespace core {
class Conexao;
}

namespace stock {

// Takes a saved stock operation back: each item's stock movement undone as a
// change of the stored stock ("+" subtracts, "-" adds, "=" adds the stock
// before minus the quantity set, each rounded to 2 decimals), then the
// operation and its items deleted, all in one transaction (joined when one is
// open). An operation that moved no stock (waiting for its check, rejected,
// or kept out of the product register without "Altera Apenas o Estoque") is
// only deleted. Its payables stay. A failure leaves everything as it was and
// is raised.
void EstornaRequisicao(const QString& id);
void EstornaRequisicao(core::Conexao& cx, const QString& id);

} // namespace stock
