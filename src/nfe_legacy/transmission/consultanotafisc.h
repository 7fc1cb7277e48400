#pragma once

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// The button "Consultar Situação" of the transmitted list: each marked note,
// in list order, consulted at the tax authority by its access key; the
// answer shown (title "Retorno da consulta, Nota " + the note's code) and the
// situation the answer's status implies recorded with NFE_STATUS 'S':
// a rejection "REJEITADO", 100 and 150 "AUTORIZADO", 101, 151 and 155
// "CANCELADO", 110 and 301 to 303 "DENEGADO", anything else (also no answer)
// "À CONSULTAR LOTE". A consultation the authority blocks (656) records
// nothing, consults no further note and leaves the lists as they are;
// otherwise both lists are rebuilt at the end.
void cmdconsultar_Click(entry::FrmNotaFisc& form);

} // namespace nfe_legacy::transmission
