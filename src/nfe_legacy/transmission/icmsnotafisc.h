#pragma once

#include "vetoresnotafisc.h"

#include "nfe/transmission/cestnfe.h"
#include "nfe/transmission/icmsnfe.h"

#include <QString>

#include <optional>

// The ICMS group of an item of the older NF-e window's note in the NF-e
// control's item array, its CEST marker in the NCM cell, and the share of the
// ICMS due to the destination state in the eight share arrays. The values are
// the item row's, placed by its code; nothing is recomputed but the share.
namespace nfe_legacy::transmission {

// What the group is built from, as the generation prepares it for an item.
struct EntradasIcmsNotaFisc {
    QString codigo;    // CST or CSOSN as a number's text: "0", "60", "101"
    QString modBC;     // "0" to "3" or empty
    QString modBCST;   // "0" to "5" or empty
    QString motivo;    // exemption reason: ITEMNFE_MOTIVO before its first "-"
    QString origem;    // PROD_ORIGEM before its first "-"; "0" when empty
};

// EMP_CSTPADRAO of the firm whose masked CNPJ and IE are the emitter group's
// (read once per note); empty when none.
QString CstPadraoDoEmitenteNotaFisc();
// The inputs of an item (read with its product's columns): its own code, else
// the firm's default, else the product's. Empty when none gives a code (the
// generation stops the note with "Problema com o CST").
std::optional<EntradasIcmsNotaFisc> EntradasIcmsDoItem(const ItemNFe& linha, const QString& cstPadrao);

// Writes the item's ICMS cells (item 1-based) by its code and adds its stored
// values to the note's four totals; a code outside the table writes nothing.
void MontaIcmsItemOCX(DadosNFeControle& d, const QString& codigo, const QString& modBC, const QString& modBCST,
                      const QString& motivo, int item, const ItemNFe& linha, const QString& origem);

// The item's share cells (item 1-based), written only when the note, the item's
// code and CFOP and the states call for it. Rates from the table read once per run.
void MontaIcmsUfDestItemOCX(DadosNFeControle& d, int item, const nfe::transmission::TabelaAliquotas& aliquotas);

// Cell 3 becomes NCM + "CEST" + the CEST + "CEST" when the item's code (cell 18)
// carries substitution and the table has a CEST for its NCM (item 0-based).
void MarcaCestItemNotaFisc(DadosNFeControle& d, int item, const nfe::transmission::TabelaCest& cest);

} // namespace nfe_legacy::transmission
