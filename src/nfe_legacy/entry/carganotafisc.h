#pragma once

#include "nfe/entry/carreganfe.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace core {
class Conexao;
}

// A stored note's items read back for the older NF-e window, apart from its
// grid: opened again for editing, or copied into a new note.
namespace nfe_legacy::entry {

// The ITEM_NFE rows of a stored note (its series, number and issuer code) as
// the item grid shows them: one list of cells per item in the order of the
// captions given (the grid's row 0), ascending item number. Amounts in the
// screen form with casas decimals; an empty description, NCM or CST from the
// product (the CST first from the firm's default, cstPadrao); the import
// declarations as their tagged text. A copy spells its CFOPs "5.102" (the
// outside one "6" and the last three digits when none is stored), its CST as
// the text of the CST list and computes a zero total from unit value and
// quantity. Tabs are removed from every cell.
QVector<QStringList> ItensGravadosNotaFisc(core::Conexao& cx, const QStringList& titulos, qint64 serie, qint64 numero,
                                           const QString& emitente, const QString& cstPadrao,
                                           nfe::entry::LeituraNFe modo, int casas);

// A CFOP of a copied item: its digits with at least four places in "@.@@@";
// empty when it holds no digit.
QString CfopCopiadoNotaFisc(const QString& cfop);

} // namespace nfe_legacy::entry
