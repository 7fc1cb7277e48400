#pragma once

#include <QTableWidget>
#include <QVector>

#include <functional>
#include <optional>

namespace core {

// The one grid of the system: rows of text cells under one caption row, with
// the vocabulary forms use. Row and column numbers count the caption row:
// with FixedRows 1 (the default) row 0 is the caption row and data rows start
// at 1. A new grid has Rows 2, Cols 2 and no fixed column. Indexes outside
// the grid raise Erro, as the grid control did. Cells are not editable in
// place: typing reaches them only through the KeyPress signal.
class Grade : public QTableWidget {
    Q_OBJECT
public:
    explicit Grade(QWidget* parent = nullptr);

    int Rows() const { return rowCount() + m_fixedRows; }
    void setRows(int linhas);
    int Cols() const { return columnCount(); }
    void setCols(int colunas);
    int FixedRows() const { return m_fixedRows; }
    // Whether a row holds data: below the caption rows and above the empty
    // last row kept for the next entry.
    bool LinhaDeDados(int linha) const { return linha >= m_fixedRows && linha < Rows() - 1; }
    void setFixedRows(int linhas);                 // 0 or 1
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int colunas);                // shown as caption-like cells

    QString TextMatrix(int linha, int coluna) const;
    void setTextMatrix(int linha, int coluna, const QString& texto);

    // The current cell; it follows the operator's clicks and arrow keys.
    int Row() const { return m_row; }
    void setRow(int linha);
    int Col() const { return m_col; }
    void setCol(int coluna);
    int RowSel() const;                            // the other end of the selected rows
    // The row (FixedRows counted) under a mouse event of the viewport; -1 when
    // the event is no mouse event or falls on no cell.
    int LinhaDoClique(const QEvent* ev) const;
    QString Text() const { return TextMatrix(m_row, m_col); }
    void setText(const QString& texto) { setTextMatrix(m_row, m_col, texto); }

    // Inserts a row at the index (FixedRows to Rows) from tab-separated cell
    // texts; texts beyond Cols are dropped.
    void AddItem(const QString& texto, int indice);
    void AddItem(const QString& texto) { AddItem(texto, Rows()); }
    // The same from the cell texts themselves (no tab splitting).
    void adicionaCelulas(const QStringList& celulas, int indice);
    // quantas rows one after the other from the index, as adicionaCelulas at
    // indice, indice + 1, ... gives them, the rows made at once: preenche(l,
    // celulas) gives the cell texts of the l-th (celulas comes empty).
    void adicionaLinhas(int quantas, int indice, const std::function<void(int linha, QStringList& celulas)>& preenche);
    // The same, every cell of the l-th row (empty ones too) in the text colour
    // corTexto(l) gives, as PintaLinhaGrid paints a row, set as the cells are
    // made; the current cell does not move.
    void adicionaLinhas(int quantas, int indice, const std::function<void(int linha, QStringList& celulas)>& preenche,
                        const std::function<int(int linha)>& corTexto);
    // The colours of a row as PintaLinhaGridFundo paints them: columns 0 to
    // ultimaColuna (empty cells too) in corTexto, on corFundo when it has one;
    // a negative ultimaColuna leaves the row in the grid's colours.
    struct CoresDaLinha {
        int ultimaColuna = -1;
        int corTexto = 0;
        std::optional<int> corFundo;
    };
    // The same, each row in the colours cores(l) gives, set as the cells are
    // made; the current cell does not move.
    void adicionaLinhasPintadas(int quantas, int indice,
                                const std::function<void(int linha, QStringList& celulas)>& preenche,
                                const std::function<CoresDaLinha(int linha)>& cores);
    void RemoveItem(int indice);
    // Empties every cell and caption and drops the cell colours; rows and
    // columns stay.
    void Clear();

    int ColWidth(int coluna) const;                // twips
    void setColWidth(int coluna, int twips);
    // Alignment numbers: 0 left-top, 1 left-centre, 2 left-bottom, 3 to 5
    // centre, 6 to 8 right, 9 general (numbers right, texts left).
    int ColAlignment(int coluna) const;
    void setColAlignment(int coluna, int alinhamento);
    Qt::Alignment alinhamentoQt(int coluna, const QString& texto) const;

    // Colours of the current cell, as colour numbers; -1 when it has none.
    int CellForeColor() const;
    void setCellForeColor(int cor);
    int CellBackColor() const;
    void setCellBackColor(int cor);
    // The weight of the current cell's text.
    bool CellFontBold() const;
    void setCellFontBold(bool negrito);

    bool Redraw() const { return m_redraw; }
    void setRedraw(bool ligado);

    void setFontName(const QString& nome);
    void setFontSize(int pontos);
    void setFontBold(bool negrito);
    void setLarguraTwips(int twips);

    // One line per wheel notch, whatever the wheel delta (see AtivaRolagemGrid).
    bool rolagemPorLinha() const { return m_rolagemPorLinha; }
    void setRolagemPorLinha(bool ligada) { m_rolagemPorLinha = ligada; }

signals:
    // A character key, Backspace (8), Enter (13) or Esc (27) pressed in the
    // grid; handlers may set the code to 0 to drop the key. Nothing is typed
    // into a cell unless a handler does it (DigitaNaGrid, DigitaNaCelula).
    void KeyPress(int* KeyAscii);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void verificaLinha(int linha, bool podeSerRows = false) const;
    void verificaColuna(int coluna) const;
    QTableWidgetItem* itemDe(int linha, int coluna) const;
    QTableWidgetItem* itemCriado(int linha, int coluna);
    void sincronizaAtual();

    int m_fixedRows = 1;
    int m_fixedCols = 0;
    int m_row = 1;
    int m_col = 0;
    bool m_redraw = true;
    bool m_sincronizando = false;
    bool m_rolagemPorLinha = false;
    QVector<int> m_alinhamentos;
};

} // namespace core
