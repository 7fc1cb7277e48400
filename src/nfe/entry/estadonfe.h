#pragma once

#include <QString>
#include <QVector>

// State the NF-e window shares with its side dialogs and with the transmission
// side while it is open: the decimals of its amounts and the three exchange
// arrays of the referenced documents, the producer notes and the places.
namespace nfe::entry {

// A two-dimensional array of texts, first index the column, second the row,
// both from 0; every cell starts empty.
class MatrizTexto {
public:
    MatrizTexto(int colunas, int linhas);
    int colunas() const { return m_colunas; }
    int linhas() const { return m_linhas; }
    // Out of range reads give an empty text; out of range writes are refused.
    QString celula(int coluna, int linha) const;
    void setCelula(int coluna, int linha, const QString& texto);
    void esvazia();
    // Emptied, then every cell of the other matrix that falls inside this one.
    void copiaDe(const MatrizTexto& outra);
    bool vazia() const;

private:
    int m_colunas;
    int m_linhas;
    QVector<QString> m_celulas;
};

// Decimals of quantities, unit values and most amounts of the note.
int& CASAS_DECIMAIS_NFE();
// Referenced documents: columns 0 to 8, rows 0 to 100 (row 0 unused).
MatrizTexto& VET_NOTAS_REFERENCIADAS();
// Referenced producer notes: columns 0 to 7, rows 0 to 100 (row 0 unused).
MatrizTexto& VET_NOTAS_PRODUTOR();
// Places: fields 0 to 8, places 0 to 2 (1 pickup, 2 delivery; 0 unused).
MatrizTexto& VET_ENDERECOS_NFE();
void EsvaziaVetoresNFe();

// The last tax rule used on an item of the note being typed: the rule picker's text for this form.
QString& ULT_TRIB_UTILIZADA();

// Back to the state of a program just started (tests).
void reiniciaEstadoNFe();

} // namespace nfe::entry
