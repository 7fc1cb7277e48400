#pragma once

#include <QString>

class QComboBox;
class QFont;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace core {

// Forms fit a shop's screen (1366 x 768 less a task bar): a box is as wide as
// what it holds, a list does not grow with its longest entry, a grid column
// shows its caption and its values whole, and a window its title.

// The width a box needs to show amostra whole in its own font, frame included.
int LarguraParaTexto(const QLineEdit* caixa, const QString& amostra);
// The box as wide as amostra: no narrower, and no wider when its row stretches.
void LarguraDoConteudo(QLineEdit* caixa, const QString& amostra);
// The list as wide as caracteres characters, however long its entries; the
// open list still widens to show each entry whole.
void LarguraDaLista(QComboBox* lista, int caracteres);

// The width a cell of the grid needs to show texto whole in fonte: the text and
// the margins the cell draws on either side.
int LarguraParaCelula(const QTableWidget* grade, const QString& texto, const QFont& fonte);
// The column widened, never narrowed, to show amostra whole in the grid's font.
void AlargaColunaParaTexto(QTableWidget* grade, int coluna, const QString& amostra);
// Every column widened, never narrowed, to show its caption whole.
void AlargaColunasAosTitulos(QTableWidget* grade);
// The column widened, never narrowed, to show its caption and every cell whole.
void AlargaColunaAoConteudo(QTableWidget* grade, int coluna);

// The width a window needs to show its title whole beside the icon and the
// three buttons of its title bar.
int LarguraParaTituloDaJanela(const QWidget* janela);
// The window at least that wide, and as wide as its layout asks for when called.
void LarguraDoTitulo(QWidget* janela);

} // namespace core
