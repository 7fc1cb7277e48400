#pragma once

#include "cestnfe.h"
#include "icmsnfe.h"
#include "pisconfinsnfe.h"

#include <QHash>
#include <QString>

#include <optional>

// The reference tables the item sections read once per run: TAB_CEST on the
// first item with tax substitution, ALIQUOTA_INTERNA_E_INTERESTADUAL on the
// first destination share, a product's PIS and COFINS rules on its first
// rule-path item. A run makes one and hands it to every note.
namespace nfe::transmission {

class ExecucaoItensNFe {
public:
    ExecucaoItensNFe() = default;
    const TabelaCest& cest();
    const TabelaAliquotas& aliquotas();
    // The PIS and COFINS rules of a product for entry or exit notes, read the
    // first time an item of the run needs them.
    const RegrasPisCofins& regrasPisCofins(const QString& produto, bool saida);
private:
    QHash<QString, RegrasPisCofins> m_regras[2];   // by product; [1] exit notes
    std::optional<TabelaCest> m_cest;
    std::optional<TabelaAliquotas> m_aliquotas;
};

} // namespace nfe::transmission
