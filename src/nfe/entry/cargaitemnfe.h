#pragma once

class QWidget;

namespace core {
class Grade;
}

// The double click on a per-item charge cell of an NF-e item grid, as both
// NF-e windows handle it.
namespace nfe::entry {

enum class EdicaoCargaItem {
    NaoECarga,   // the column is none of the four charge columns: nothing asked
    Nada,        // the answer was empty or cancelled: nothing written, nothing to recompute
    Recalcula,   // a number written with 2 decimals, or no number and nothing written: the
                 // caller recomputes the totals and taxes either way
};

// On the columns "SEGURO", "FRETE", "DESCONTO" and "OUTRAS DESPESAS" (their
// captions in row 0, in any case) asks the new amount of that item, the
// cell's text as the default answer ("Novo seguro:" / "Seguro", "Novo
// frete:" / "Frete", "Novo desconto:" / "Desconto", "Nova despesa:" /
// "Despesas").
EdicaoCargaItem EditaCargaItem(QWidget* pai, core::Grade& itens, int linha, int coluna);

} // namespace nfe::entry
