#pragma once

#include <QString>

class QComboBox;
class QKeyEvent;
class QWidget;

namespace core {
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
// The text into a masked box when it fits the mask; otherwise the box keeps
// its empty mask.
void PoeNaMascara(core::MascaraEdit* caixa, const QString& texto);

// An editable combo whose typed text stays as typed: no completion, no new
// entries, at most largura characters.
void SoALista(QComboBox* combo, int largura);

} // namespace nfe::entry
