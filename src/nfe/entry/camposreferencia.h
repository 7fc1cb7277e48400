#include "widgets/mascara.h"
#pragma once

#include <QString>

class QComboBox;
class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace core {
class Grade;
class MascaraEdit;
}

// Small pieces the side dialogs of the NF-e window share.
namespace nfe::entry {

// A refusal of the side dialogs: the error icon, the title "Atenção".
void AvisoDialogoNFe(QWidget* pai, const QString& texto);
// A text of digits only with leading zeros up to the width ("7" gives "007");
// any other text, the empty one included, gives the empty text.
QString CompletaComZeros(const QString& texto, int largura);
// The keys a digits-only box lets through: the digits, the characters of
// extras, Backspace, Enter, Esc and the keys that type nothing (moves,
// function keys, Ctrl combinations such as pasting).
bool TeclaAceita(const QKeyEvent* tecla, const QString& extras);
// Leaving a field for another control of the dialog, not for a message box,
// another window or a drop-down list.
bool DeixaOCampo(const QFocusEvent* saida);
// The text into a masked box when it fits the mask; otherwise the box keeps
// its empty mask.
void PoeNaMascara(core::MascaraEdit* caixa, const QString& texto);

class MatrizTexto;

// The rows of an exchange array into the dialog's grid, from row 1 up to the
// first row whose column 0 is empty; the grid keeps its empty last row.
void PreencheGradeDoVetor(core::Grade* grade, const MatrizTexto& vetor);
// The grid's rows (without its empty last row) into the array, emptied first,
// columns 0 to colunas - 1.
void GuardaGradeNoVetor(const core::Grade* grade, MatrizTexto& vetor, int colunas);

// An editable combo whose typed text stays as typed: no completion, no new
// entries, at most largura characters.
void SoALista(QComboBox* combo, int largura);

} // namespace nfe::entry
