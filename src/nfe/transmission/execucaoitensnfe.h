#pragma once

#include "cestnfe.h"
#include "icmsnfe.h"
#include "pisconfinsnfe.h"

#include <QHash>

#include <optional>

// The reference tables the item sections read once per run: TAB_CEST on the
// first item with tax substitution, ALIQUOTA_INTERNA_E_INTERESTADUAL on the
// first destination share, and a product's PIS/COFINS rules of one direction
// on its first item on the rule path. A run makes one and hands it to every
// note.
namespace nfe::transmission {

class ExecucaoItensNFe {
public:
    ExecucaoItensNFe() = default;
    const TabelaCest& cest();
    const TabelaAliquotas& aliquotas();
    // LeRegrasPisCofins(produto, saida), read once per product code (as
    // written) and direction in the run.
    const RegrasPisCofins& regrasPisCofins(const QString& produto, bool saida);
private:
    std::optional<TabelaCest> m_cest;
    std::optional<TabelaAliquotas> m_aliquotas;
    QHash<QString, RegrasPisCofins> m_regras[2];   // by direction: entry, exit
};

} // namespace nfe::transmission
