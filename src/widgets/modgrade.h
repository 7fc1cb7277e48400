#pragma once

#include <initializer_list>

#include <QString>
#include <QStringList>

namespace core {

class Grade;
class Registros;

// Column definitions, then the cells of the row being built, share one list
// and one counter: finish the header before adding cells, and add one whole
// row before starting the next.
void DefineColunaGrid(const QString& titulo, int largura, const QString& alinhamento);
// Clears the grid, Rows = 2, the font (bold off), Cols = the defined columns,
// their captions, widths (twips) and alignment ("E" left-top, any other code
// left-centre). The counter goes back to 0; FixedCols stays as it is.
void MontaCabecalhoGrid(Grade* grade, const QString& fonte, int tamanho);
// As MontaCabecalhoGrid, with FixedCols = 0 and the grid's width in twips.
void MontaCabecalhoGridLargura(Grade* grade, const QString& fonte, int tamanho, int largura);
// The next cell of the row being built; tab characters are removed.
void AdicionaCelulaGrid(const QString& texto);
// Inserts the cells built so far as a row at the index and starts a new row.
void AdicionaLinhaGrid(Grade* grade, int indice);

// The captions, widths (twips, as text) and alignment numbers (as text) of
// MontaGridPlano, indexed from 0; the caller fills them first.
QStringList& GRID_TITULOS();
QStringList& GRID_LARGURAS();
QStringList& GRID_ALINHAMENTOS();
void MontaGridPlano(Grade* grade, int colunas, const QString& fonte, int tamanho);
// One column of a grid layout: caption, width in twips, alignment number.
struct ColunaGrade {
    const char16_t* titulo;
    int largura;
    int alinhamento;
};
// The grid emptied and laid out with these columns (through the three lists
// above and MontaGridPlano).
void MontaGradeDeColunas(Grade* grade, std::initializer_list<ColunaGrade> colunas, const QString& fonte, int tamanho);

// The index, as text, of the first column whose caption equals the given one
// ignoring case (accented letters too); "" when none does.
QString ColunaPorTitulo(const Grade* grade, const QString& titulo);
// The text of the row in that column; "" when no caption matches.
QString CelulaPorTitulo(const Grade* grade, int linha, const QString& titulo);
// Writes the text into the row's cell of that column; nothing when no caption matches.
void PoeCelulaPorTitulo(Grade* grade, int linha, const QString& titulo, const QString& texto);

// Row painting with colour numbers; each one leaves the current cell where
// its comment says.
void PintaLinhaGrid(Grade* grade, int linha, int corTexto);                          // last column
void PintaLinhaGrid2(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto);  // last; no background
void PintaLinhaGrid3(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto);  // column 0; no background
void PintaLinhaGridFundo(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto);   // column 0
void PintaLinhaGridFundo2(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto);  // last column
// Rows 1 to Rows - 2 white on black text first, then the row in the given colours.
void PintaGridBranco(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto);

// Typing into the current cell from the grid's KeyPress: Backspace removes the
// last character; Enter moves right, or to column 0 of the next row from the
// last column; other characters are appended. Nothing is typed into the last
// (empty) row, and Enter does nothing in its last column.
void DigitaNaGrid(Grade* grade, int codigo);
// Backspace as above; every other character, Enter included, is appended, on any row.
void DigitaNaCelula(Grade* grade, int codigo);
// In the current row: "X" becomes empty, anything else becomes "X".
void AlternaMarcaCelula(Grade* grade, int coluna);

// Loading a row set: pairs of field name and format ("" the value as text,
// "VALOR2CASAS", "VALOR3CASAS", "PM" proper case; any other format adds no
// cell), then every record from the current one to the end becomes a row
// inserted at Rows - 1. The list of pairs is emptied afterwards.
void DefineColunaCarga(const QString& campo, const QString& formato);
void CarregaGridRecordset(Grade* grade, Registros& registros);

// Wheel scrolling one line per notch for the focused grid: forms call these
// from the grid's focus-in and focus-out. One grid at a time.
void AtivaRolagemGrid(Grade* grade);
void RestauraRolagemGrid(Grade* grade);

// Tests: forgets the column, cell and load lists and the plan-grid arrays.
void reiniciaListasGrade();

} // namespace core
