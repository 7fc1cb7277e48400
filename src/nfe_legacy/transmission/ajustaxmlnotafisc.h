#pragma once

#include "core/decimal.h"

#include <QString>

// The edit of a note's NF-e XML that the generation makes right after the
// NF-e control wrote it and before signing: the CEST in its own element,
// empty optional elements and blanks between elements dropped, the ICMS
// groups the control left empty rebuilt from the item rows, the substitution
// base reduction of CST 30, the destination-state share per item and in the
// totals, and the import declarations of the items. The file is parsed (no
// entities, no network), edited as a tree and written back in UTF-8.
namespace nfe_legacy::transmission {

struct DadosNFeControle;

// Edits the XML at caminhoXml (the control's ArquivoXml) of the note
// codigoNota (series as 3 digits + number as 9) of the emitter EMP_COD
// emitente; the share arrays and the item count come from dados. Answers
// empty when done; otherwise the refusal, a text for the user (the note must
// stop there: its file is left as the control wrote it): a file that cannot
// be read or written, or an item whose ICMS group cannot be rebuilt (its text
// names the item). Queries run on the program's connection with bound values;
// their errors go to the caller.
QString AjustaXmlGeradoOCX(const QString& caminhoXml, const QString& codigoNota, const QString& emitente,
                           const DadosNFeControle& dados);

// The three sums of the destination-state share the totals carry (vFCPUFDest,
// vICMSUFDest, vICMSUFRemet) over the items that have a share (a base in
// vBCUFDest): each text a number's SQL text or counted as zero.
struct SomasPartilhaNFe {
    core::Decimal fcp, destino, remetente;
};
SomasPartilhaNFe SomaPartilhaNFe(const DadosNFeControle& dados);

} // namespace nfe_legacy::transmission
