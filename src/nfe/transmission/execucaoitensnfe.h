#pragma once

#include "cestnfe.h"
#include "icmsnfe.h"

#include <optional>

// The reference tables the item sections read once per run: TAB_CEST on the
// first item with tax substitution, ALIQUOTA_INTERNA_E_INTERESTADUAL on the
// first destination share. A run makes one and hands it to every note.
namespace nfe::transmission {

class ExecucaoItensNFe {
public:
    ExecucaoItensNFe() = default;
    const TabelaCest& cest();
    const TabelaAliquotas& aliquotas();
private:
    std::optional<TabelaCest> m_cest;
    std::optional<TabelaAliquotas> m_aliquotas;
};

} // namespace nfe::transmission
