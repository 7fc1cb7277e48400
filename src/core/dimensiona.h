#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

namespace core {

// Forms fit a shop's screen (1366 x 768 less a task bar): a box is as wide as
// what it holds, and a list does not grow with its longest entry.

// The width a box needs to show amostra whole in its own font, frame included.
int LarguraParaTexto(const QLineEdit* caixa, const QString& amostra);
// The box as wide as amostra: no narrower, and no wider when its row stretches.
void LarguraDoConteudo(QLineEdit* caixa, const QString& amostra);
// The list as wide as caracteres characters, however long its entries; the
// open list still widens to show each entry whole.
void LarguraDaLista(QComboBox* lista, int caracteres);

} // namespace core
