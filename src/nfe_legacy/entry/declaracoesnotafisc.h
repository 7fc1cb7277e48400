#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

namespace core {
class Conexao;
}

// The import declarations of an item of the older NF-e window as one tagged
// text: the records, their tags, the reader, the writer, and the text rebuilt
// from ITEM_NFE_DI and ITEM_NFE_DI_AD.
namespace nfe_legacy::entry {

// The tags of a declaration record and of an addition record, in order; the
// last closes the record.
const QStringList& TagsDeclaracaoDI();   // ITEM NUME DATR EXPO VIAT VALA TIPO UFDE LODE DATD UFAD CNPJ ADIC
const QStringList& TagsAdicaoDI();       // ITEM NUME FABR DESC DRAW

// The value of a tag: what follows the first "<TAG>" of the text up to the
// first "</TAG>" after it; empty when either is missing.
QString LeTagDI(QStringView texto, QStringView tag);

// The records of a text, each its values in the order of its tags: at most
// 101 records. Each record is read from its first "<ITEM>" with the tag rule
// above and taken from the text through the closing tag of its last element;
// a record without that closing tag is the last one read.
QVector<QStringList> LeRegistrosDI(QStringView texto, const QStringList& tags);
QVector<QStringList> LeDeclaracoesDI(QStringView texto);
QVector<QStringList> LeAdicoesDI(QStringView texto);

// The records written back: each value between its tags, no blanks between.
QString EscreveRegistrosDI(const QVector<QStringList>& registros, const QStringList& tags);

// The text of a saved item from its ITEM_NFE_DI rows (ordered by the
// declaration sequence as text) and their additions; amounts with 2 decimals
// (0 when empty), dates dd/mm/yyyy, Null as empty. Empty without rows.
QString MontaTextoDIItem(core::Conexao& cx, const QString& emitente, qint64 serie, qint64 numero, const QString& item);
// The additions text of one declaration, ordered by ITEMNFEDIAD_ITEMAD as text.
QString MontaTextoAdicoesDI(core::Conexao& cx, const QString& emitente, qint64 serie, qint64 numero,
                            const QString& item, const QString& itemDi);

} // namespace nfe_legacy::entry
