#pragma once

#include "nfe/transmission/listasnfe.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace core {
class Grade;
}

// The four note lists of the older NF-e window, apart from its grids: one
// emitter's notes (EMP_COD found by the CNPJ and name labels), each with its
// recipient's name from the list's own query, in the order of the query (the
// grids insert every note under their header, so they show the reverse).
namespace nfe_legacy::transmission {

using nfe::transmission::NotaListada;

// Not transmitted (NFE_STATUS 'N'), series and number descending; the mark of NFE_SELECAO.
QVector<NotaListada> NotasNaoTransmitidasNotaFisc(const QString& emitente);
// Being typed (NFE_STATUS 'N'), series and number descending; the nature in capitals.
QVector<NotaListada> NotasEmDigitacaoNotaFisc(const QString& emitente);
// Transmitted on the seven days before hoje and on hoje (the first 10
// characters of NFE_DTEMISS), series descending, number ascending; the
// nature in capitals.
QVector<NotaListada> NotasExportadasNotaFisc(const QString& emitente, const QDate& hoje);

// The filter of the transmitted list: a customer's code (its notes only) and a period.
struct FiltroTransmitidasNotaFisc {
    std::optional<QString> cliente;
    std::optional<QDate> inicio;
    std::optional<QDate> fim;
};
// Transmitted (NFE_STATUS 'S'), series and number ascending. A customer code
// that is no whole number lists nothing.
QVector<NotaListada> NotasTransmitidasNotaFisc(const QString& emitente, const FiltroTransmitidasNotaFisc& filtro);

// The text colour of a transmitted note's row while its list is built, and in
// the repaint (PintaNotasTransmitidas); colour numbers.
int CorSituacaoNaMontagem(const QString& situacao);
int CorSituacaoNaPintura(const QString& situacao);

// The customer-code filter: CLIRAZ of the customer with this code; empty when
// the text is no whole number or no customer has it.
std::optional<QString> RazaoDoCliente(const QString& codigo);

// Whether line l of the transmitted list is marked ("X" under SELEC) and its
// note "AUTORIZADO": the notes cancelled, corrected, printed and e-mailed.
bool MarcadaAutorizadaNotaFisc(core::Grade* g, int l);

} // namespace nfe_legacy::transmission
