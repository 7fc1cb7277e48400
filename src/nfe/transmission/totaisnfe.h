#pragma once

#include "core/decimal.h"

#include <QString>

// The running totals of the note whose data file is being written, and the two
// note-level sections built from them: services totals and additional information.
namespace nfe::transmission {

struct TotaisNfeAcbr {
    core::Decimal vBC;
    core::Decimal vICMS;
    core::Decimal vBCST;
    core::Decimal vST;
    core::Decimal vProd;
    core::Decimal vPIS;
    core::Decimal vCOFINS;
    core::Decimal vNF;
    core::Decimal vServ;
    core::Decimal vTotTrib;
    core::Decimal vCredICMSSN;
};

// The one set of the program; meaningful between ZeraTotaisNFe at the start of
// a note and the writing of that note's totals.
TotaisNfeAcbr& TOTAIS_NFE_ACBR();
void ZeraTotaisNFe();

// The values of [ISSQNtot]; each an amount with a decimal point (written with
// a comma), the date and the regime as given.
struct ValoresISSQNtot {
    QString vServ, vBC, vISS, vPIS, vCOFINS, dCompet, vDeducao, vOutro, vDescIncond, vDescCond, vISSRet,
        cRegTrib;
};
QString ISSQNtot(const ValoresISSQNtot& v);

// [ISSQNtot] of a note: the services total, the ISS base and value (texts with a
// decimal point; empty or not a number counts as 0), the competence date
// dd/mm/yyyy and the issuer's regime code. Every key empty when none of the
// three amounts is above zero.
QString GeraISSQNtot(const QString& vServ, const QString& vBC, const QString& vISS, const QString& dCompet,
                     const QString& regime);

// "Cupom Fiscal (Modelo,ECF,COO): " and "modelo,ecf,coo/" per CUPOM_NFE row of
// the note (12-digit note code and issuer); empty when it references none.
QString ListaCuponsNFe(const QString& codigoNota, const QString& emitente);

// The note row's values GeraDadosAdicionais reads (texts as the row set gives them).
struct DadosAdicionaisNota {
    QString infoAdicional;       // NFE_INFOADD
    QString valorTributos;       // NFE_VAL_TRIBUTOS
    QString totalProdutos;       // NFE_TOTALPRODUTOS
    QString zeraTributos;        // NFE_ZERA_TRIBUTOS
    QString pedido;              // NFE_PEDIDO
};

// The text of infCpl, before the file's cleaning: order number, note text,
// approximate taxes, coupons; cut to 5000 characters, then "<CREDITO_ICMS>"
// replaced by the Simples credit (two decimals, thousands dots).
QString TextoDadosAdicionais(const DadosAdicionaisNota& nota, const QString& cupons,
                             const core::Decimal& creditoSimples);
// [DadosAdicionais] with infAdFisco empty and infCpl = the text above.
QString DadosAdicionais(const QString& infAdFisco, const QString& infCpl);
QString GeraDadosAdicionais(const DadosAdicionaisNota& nota, const QString& cupons,
                            const core::Decimal& creditoSimples);

} // namespace nfe::transmission
