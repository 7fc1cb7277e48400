#pragma once

#include "itensnfe.h"

#include <QString>

// The taxes of the note's item rows and the sums of the totals frame, as plain
// functions over the items: the window copies its grid in and out around them.
namespace nfe::entry {

// The four charges typed for the whole note and whether each is to be spread
// over the rows by the next recomputation.
struct RateioNota {
    bool seguro = false;
    bool frete = false;
    bool desconto = false;
    bool despesas = false;
};

// What the recomputation reads besides the rows.
struct OpcoesTributosNFe {
    bool ipiForaBcIcms = false;        // IPI stays out of the ICMS base
    bool calculaCreditoIcms = false;   // compute the Simples Nacional credit
    bool aplicaIcmsSt = false;         // the rule of the last added item applies ICMS/ST on the margin
};

// The texts of the totals frame.
struct TotaisNota {
    QString produtos, servicos;
    QString seguro, frete, desconto, despesas;
    QString bcIcms, icms, bcIcmsSt, icmsSt, ipi, pis, cofins, issqn;
    QString totalNota;
};

// Every item row's ICMS group, PIS, COFINS and ISSQN from its rates and codes,
// after spreading the charges whose flag is set (amounts from the totals texts).
void RecalculaTributosItens(ItensNFe& itens, const OpcoesTributosNFe& opcoes, const TotaisNota& cargas,
                            const RateioNota& rateio);

// Rewrites the totals from the rows. For the charge named by tipo ("SEGURO",
// "FRETE", "DESCONTO", "DESPESAS") the typed text stays and its flag is set when
// it differs from the sum of the shares; the other charges take the sums and
// their flags are cleared. arredondaTotal false cuts the note total.
void SomaTotaisNota(const ItensNFe& itens, const QString& tipo, TotaisNota& totais, RateioNota& rateio, int casas,
                    bool arredondaTotal);

// The zero of the NF-e decimals: "0,00", "0,000", "0,0000", "0,00000" for 2 to 5, else "0,00".
QString ZeroNFe(int casas);

// A typed or stored amount with either separator as a screen amount with the
// given decimals; the argument takes the normalised text too ("0,00" when not a number).
QString NormalizaValorNFe(QString& texto, int casas);

} // namespace nfe::entry
