#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace core {
class Grade;
}

namespace nfe::entry {

// The items of the note being typed as values: one row of 60 texts per item,
// in the order of the item grid's captions. Cells are addressed by caption,
// compared without case; the positions are resolved once.
class ItensNFe {
public:
    static constexpr int COLUNAS = 60;
    // The captions and widths (twips) of the item grid, in column order.
    static const QStringList& titulos();
    static const QVector<int>& larguras();
    // The position of a caption (case ignored); -1 for a caption the items do not have.
    static int coluna(const QString& titulo);

    int quantidade() const { return int(m_linhas.size()); }
    bool vazio() const { return m_linhas.isEmpty(); }
    // Item i counts from 0; an unknown caption or item reads "" and is not written.
    QString celula(int item, const QString& titulo) const;
    void setCelula(int item, const QString& titulo, const QString& texto);
    // The same by a position from coluna() (>= 0), for loops that resolve it once.
    const QString& celulaEm(int item, int coluna) const { return m_linhas[item][coluna]; }
    void setCelulaEm(int item, int coluna, const QString& texto) { m_linhas[item][coluna] = texto; }
    const QStringList& linha(int item) const { return m_linhas[item]; }
    // A new item row (every cell empty) at the end; its index.
    int adiciona();
    // The same with its cells given (COLUNAS of them, in column order).
    int adiciona(QStringList celulas);
    void reserva(int itens) { m_linhas.reserve(itens); }
    void remove(int item);

    // The item rows of the grid (rows 1 to Rows - 2), by its captions.
    static ItensNFe daGrade(const core::Grade& grade);
    // Writes the items as rows 1 to n of a grid already set up with the
    // captions, followed by the one empty row.
    void paraGrade(core::Grade& grade) const;

private:
    QVector<QStringList> m_linhas;
};

} // namespace nfe::entry
