#pragma once

#include "estadonfe.h"
#include "itensnfe.h"
#include "rascunhonfe.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace core {
class Conexao;
}

// A stored NF-e note read back for the entry window, apart from the widgets:
// opened again for editing, or taken as the model of a new note; and the
// delete of a stored note.
namespace nfe::entry {

// The series and number of a 12-character note code ("001000000042"); empty
// when the code is not 12 digits.
struct CodigoNotaNFe {
    qint64 serie = 0;
    qint64 numero = 0;
};
std::optional<CodigoNotaNFe> LeCodigoNotaNFe(const QString& codigo);

enum class LeituraNFe {
    Edicao,   // the note is opened again under its own number
    Copia,    // the note is the model of a new one
};

// The most referenced documents and producer notes the side dialogs hold.
inline constexpr int MaximoReferenciasNFe = 100;

struct NotaGravadaNFe {
    // Every header column by name, Null read as "".
    QHash<QString, QString> cabecalho;
    QString campo(const QString& coluna) const { return cabecalho.value(coluna); }
    QString carimbo;   // NFE_DTEMISS as the save compares it

    MatrizTexto referenciadas {9, 101};
    MatrizTexto produtor {8, 101};
    MatrizTexto enderecos {9, 3};
    // More referenced documents or producer notes were stored than the arrays
    // hold: only the first ones were read.
    bool referenciasCortadas = false;

    ItensNFe itens;   // ascending item number
    QVector<VolumeNFe> volumes;
    QString transportadora;          // the carrier's name, upper case
    QVector<VeiculoNFe> veiculos;    // the carrier's active vehicles, the note's one marked
    QVector<DuplicataNFe> duplicatas;   // DUP_NUMERO, DUP_VENC and DUP_VALOR as stored
};

// The header of the note of this series, number and issuer code (EMP_COD):
// every column, the stamp, the exit date as dd/MM/yyyy and the time as
// HH:mm:ss ("" when none), with its referenced documents and producer notes
// (the other parts stay empty); empty when it is not stored.
std::optional<NotaGravadaNFe> LeCabecalhoGravadoNFe(core::Conexao& cx, qint64 serie, qint64 numero,
                                                    const QString& emitente);
// The referenced documents (paper notes, then NF-e keys, then CT-e keys, from
// row 1) and producer notes (from row 1) of a stored note into the two arrays,
// at most MaximoReferenciasNFe of each; true when more were stored.
bool LeReferenciasNFe(core::Conexao& cx, qint64 serie, qint64 numero, const QString& emitente,
                      MatrizTexto& referenciadas, MatrizTexto& produtor);
// The carrier's name in upper case; empty when there is none.
QString RazaoTransportadoraNFe(core::Conexao& cx, const QString& codigo);
// The carrier's active vehicles as "plate-UF", the one equal to marcado marked "X".
QVector<VeiculoNFe> VeiculosAtivosNFe(core::Conexao& cx, const QString& transportadora, const QString& marcado);
// The total of a copied item: the stored total when it is a number other than
// zero, else unit value times quantity; in the screen form with casas decimals.
QString ValorTotalCopiadoNFe(const QString& total, const QString& unitario, const QString& quantidade, int casas);

// Reads the note of this series, number and issuer code (EMP_COD); empty when
// it is not stored. cstPadrao is the firm's default CST; casas the decimals of
// the amounts.
std::optional<NotaGravadaNFe> LeNotaGravadaNFe(core::Conexao& cx, qint64 serie, qint64 numero,
                                               const QString& emitente, const QString& cstPadrao, LeituraNFe modo,
                                               int casas);

// A CST cell of a copied item: the code before the first "-" (the whole text
// without one) with its description from the CST list; empty for an unknown code.
QString TextoCstCopiado(const QString& cst);
// The instalment number of a copy: the new note number without leading zeros
// followed by the old number's part from its first "/" ("55/2" gives "80/2").
QString NumeroDuplicataCopiada(const QString& numeroNota, const QString& numeroAntigo);

// "A nota tem mais de 100 ..." shown after a load that left rows out.
QString MensagemReferenciasCortadas();

enum class ResultadoExclusaoNFe {
    Excluida,
    Transmitida,   // the note is 'S': nothing deleted
    Ausente,       // no such stored note: nothing to delete
};
// Deletes the header, items, instalments and coupons of the stored note, in
// one transaction that first locks the header row: a note transmitted
// elsewhere meanwhile is kept.
ResultadoExclusaoNFe ExcluiNotaNFe(core::Conexao& cx, qint64 serie, qint64 numero, const QString& emitente);

} // namespace nfe::entry
