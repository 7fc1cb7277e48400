#pragma once

#include "core/decimal.h"
#include "core/registros.h"

#include <QString>
#include <QStringList>

namespace finance::receivables {

// What the receivables window hands the open list's query: the month in view
// and the filters of its state.
struct FiltroAbertas {
    QString mes;               // COR_MES, "MM/YY"
    bool atrasadas = false;    // the due months before it instead
    bool cartao = false;       // COR_DOCT 'Cartão' only
    QString cidade;            // the customers of this city, when not empty
    QString descricao;         // a part of COR_DESC, when not empty
    int modoPesquisa = 0;      // 0 none, 1 document number, 2 note number
    QString textoPesquisa;     // the part of COR_DOCUMENTO (1) or COR_NF (2)
    QString empresa;           // COR_EMI, when not empty
    bool operator==(const FiltroAbertas&) const = default;
};

// The received list's: the month the payments fall in and its filters.
struct FiltroRecebidas {
    QString mes;               // "MM/YY" of the payment date
    bool cartao = false;
    QString empresa;
    QString cliente;           // COR_CLI, when not empty
};

// The customer search across the months.
struct FiltroPesquisa {
    QString texto;             // a customer code, or a part of CLINOM
    QString descricao;         // a part of COR_DESC, when not empty
    QString inicio, fim;       // the span of due dates, dd/mm/yyyy, when both are dates
    QString empresa;
};

// The installments, one row each, with their customer's columns: COR_ID,
// COR_PARCELA, COR_NPARCELA, COR_CLI, CLINOM, CLICID, COR_DTENTRADA, COR_VENC,
// COR_VALOR, COR_VARPAC, COR_DOCUMENTO, COR_NF, COR_RPS, CLISTATUS, COR_DESC,
// COR_OBS, COR_ACRESC, COR_DESCONTO, COR_PAG, COR_QTD_RES, COR_DATLANC.
core::Registros ConsultaAbertas(const FiltroAbertas& f);
core::Registros ConsultaRecebidas(const FiltroRecebidas& f);
// The customers the search text names (a code: not cancelled; a name part:
// active); the first is shown.
core::Registros ClientesDaPesquisa(const QString& texto);
core::Registros ConsultaPesquisa(const FiltroPesquisa& f, bool recebidas);

// The cells of a row of each list, as the grids show them.
QStringList CelulasAberta(const core::Registros& r);
QStringList CelulasRecebida(const core::Registros& r);
QStringList CelulasAbertaPesquisa(const core::Registros& r);
QStringList CelulasRecebidaPesquisa(const core::Registros& r);
// Amounts in whole thousandths (the columns hold three decimals). What an open
// installment adds to the sum to receive: COR_VARPAC (two decimals) -
// COR_DESCONTO + COR_ACRESC; what a received one adds: COR_VARPAC -
// COR_DESCONTO + COR_ACRESC.
qint64 MilesimosAReceber(const core::Registros& r);
qint64 MilesimosPagos(const core::Registros& r);
// Rounded half away from zero to casas (0 to 3) decimals, still in thousandths.
qint64 ArredondaMilesimos(qint64 milesimos, int casas);
// The screen form: decimal comma, thousands dots, casas decimals ("1.234,50").
QString FormataMilesimos(qint64 milesimos, int casas);

// Whether every character of a typed text fits the tables: one that does not
// matches nothing.
bool CabeNasTabelas(const QString& texto);

} // namespace finance::receivables
