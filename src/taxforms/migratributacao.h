#pragma once

#include <QString>

namespace core { class Conexao; }

namespace taxation {

// The move of products' older tax fields ("Tributação NFE 4.0" of the settings
// form): every product that has company rows in PRODUTOS_TRIBUTACAO gets, from
// its last company row (rows taken by COD_PROD, then COD_EMP), a rule list of
// five rows (the ICMS output rule named after the row's CST, and the fixed PIS
// and COFINS rules for input and output) in place of all its rule rows, and
// the row's CST and CFOPs, the CST as category and the national origin in its
// record. Company rows stay as they were.
//
// Each product moves in a transaction of its own: a failure stops the move at
// that product, leaving the products before it moved and that one as it was,
// and raises the error. A company row with an empty CST is passed over; a
// product none of whose rows has a CST is left as it was. A product whose code
// holds a quote character is left as it was too (its rule rows could not be
// told from those of the code without the quote).
struct ResultadoMigracao {
    int movidos = 0;
    int semCst = 0;         // products left: no company row with a CST
    int codigoComAspas = 0; // products left: a quote in the code
};
ResultadoMigracao MigraTributacao(core::Conexao& cx);

// The closing message: "Processo concluido.", with a line for each count of
// products left as they were.
QString MensagemMigracao(const ResultadoMigracao& r);

} // namespace taxation
