#pragma once

namespace core {
class Conexao;
}

namespace nfe_legacy::entry {

// The item, installment and coupon rows of a note code whose header is gone
// (or never came) deleted, one statement per table, every firm and series: a
// row stays exactly when its firm has a header of the series and number its
// code holds (the first 3 and the last 9 characters as numbers). One transaction.
void ApagaLinhasSemCabecalhoNotaFisc(core::Conexao& cx);

} // namespace nfe_legacy::entry
