#pragma once

#include "nfe/entry/quedanfe.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace core {
class Grade;
}

// The older NF-e window's item grid in the crash copy: which QUEDA_NFE_PRODUTOS
// column keeps which grid column.
namespace nfe_legacy::entry {

// Grid caption and copy column, in the grid's order (VAL. APROX. TRIB. is not kept).
const QVector<QPair<QString, QString>>& ColunasQuedaNotaFisc();
// The item rows 1 to Rows - 2 of the grid, cells found by caption.
nfe::entry::ProdutosQueda ProdutosQuedaNotaFisc(const core::Grade& itens);

} // namespace nfe_legacy::entry
