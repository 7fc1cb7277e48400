#pragma once

#include <QString>

class QLineEdit;

// The completion of a text box from the values stored in a column, shared by
// the NF-e windows' nature of operation: every change of the text proposes the
// first stored value that begins with it, the proposed rest selected after the
// caret; Backspace and Delete on a proposal cut it.
namespace nfe::entry {

// suprime: set by TeclaCompletaTexto, tells the next change to skip the
// completion once (and is cleared by it). Apostrophes are removed from the
// text; the search is one bound LIKE with "%" and "_" of the text escaped.
void CompletaTexto(QLineEdit* caixa, const QString& coluna, const QString& tabela, bool& suprime);
// Backspace with a selection keeps the text before the caret (caret at the
// end, the next change not completed); Delete with a selection that does not
// start at the first character empties the box. True when the key was used.
bool TeclaCompletaTexto(QLineEdit* caixa, int tecla, bool& suprime);

} // namespace nfe::entry
