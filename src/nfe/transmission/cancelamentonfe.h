#pragma once

#include "consultanfe.h"

#include <QDate>
#include <QString>

// The cancellation of authorised notes through the monitor: the 7-day limit,
// the confirmation and the reason, the request, the filing of the event XML in
// the issuer's tree, the return of the written-down stock, then the
// consultation that records the new situation.
namespace nfe::transmission {

// A note issued on `emissao` may still be cancelled on `hoje`: at most 7 days
// between them.
bool DentroDoPrazoDeCancelamento(const QDate& emissao, const QDate& hoje);

// The reason must have 15 characters at least.
inline constexpr int MotivoMinimoCancelamento = 15;

// The folder the cancellation events are filed in:
// <root>nfe-acbr\NFe\<CNPJ>\assinados\<yyyymm of the day>\Eventos\Cancelamento
// (no final "\").
QString PastaEventosCancelamento(const QString& cnpj, const QDate& dia);

// CancelaNFe: every marked row "AUTORIZADO", in row order. The lists are not
// refilled here: the caller refills them once the action ends.
void CancelaNFe(const NotasEmitidas& notas);

// EstornaEstoqueNFe: gives the note's written-down item quantities (rounded to
// 2 decimals) back to the products' stock, added for an exit note (NFE_TIPODOC
// beginning with "1"), subtracted otherwise, and sets each item's mark to 'N',
// all in one transaction, so an item is returned once. The items returned;
// raises core::Erro (nothing changed) when a statement fails or a quantity is
// no number.
int EstornaEstoqueNFe(const QString& emitente, const QString& serie, const QString& numero);

} // namespace nfe::transmission
