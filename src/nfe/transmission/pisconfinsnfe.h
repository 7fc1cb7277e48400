#pragma once

#include "itensnfearquivo.h"

#include "core/decimal.h"

#include <QString>
#include <QVariant>

#include <optional>

// The PIS, COFINS and IPI groups of an item. The item row holds the values the
// note entry computed; PIS and COFINS fall back to the product's tax rules
// (PRODUTOS and TRIBUTACAO) for an item whose COFINS CST is empty while its
// PIS CST is set.
namespace nfe::transmission {

enum class GrupoPisCofins { PIS, COFINS };

// The product's rule of one group: its CST column and the TRIBUTACAO row.
struct RegraPisCofins {
    QString cstProduto;     // the product's CST column for this group and direction
    QString tipo;           // TRIB_CST: "ISENTO", "ALIQUOTA EM PORCENTAGEM", ...
    QString tipoAliquota;   // TRIB_TIPO_ALIQUOTA_PIS_COFINS
    QVariant porcentagem;   // TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS
    QVariant reais;         // TRIB_ALIQUOTA_REAIS_PIS_COFINS
};

// The rules an item on the rule path takes, both groups from one query. An
// exit note has no PIS rule: the product names none for exits.
struct RegrasPisCofins {
    std::optional<RegraPisCofins> pis;
    std::optional<RegraPisCofins> cofins;
};
RegrasPisCofins LeRegrasPisCofins(const QString& produto, bool saida);

// Whether the item takes the rule path: COFINS CST empty, PIS CST set.
bool PisCofinsPelaRegra(const ItemNFe& item);

// The caller's flags.
struct NotaDoPisCofins {
    bool saida = false;            // the note is an exit
    bool creditoCiap = false;      // NFE_CRED_CIAP 'S'
    bool ipiForaBaseIcms = false;  // CONF_NFE_IPI_FORA_BC_ICMS 'S'
};

// The group's values and the amount it adds to the totals (zero when none).
struct GrupoCalculado {
    ValoresPisCofins valores;
    core::Decimal somaTotal;
};
// With the rule already read (rule path only; an empty rule is "no row").
GrupoCalculado CalculaPisCofins(GrupoPisCofins grupo, const ItemNFe& item, const NotaDoPisCofins& nota,
                                const std::optional<RegraPisCofins>& regra);

// [PIS###] and [COFINS###] of the item; each adds its computed value to vPIS
// or vCOFINS of TOTAIS_NFE_ACBR. `regras` are those of LeRegrasPisCofins for
// an item on the rule path; when null the builder reads them itself.
QString GeraPIS(const ItemNFe& item, const NotaDoPisCofins& nota, const RegrasPisCofins* regras = nullptr);
QString GeraCOFINS(const ItemNFe& item, const NotaDoPisCofins& nota, const RegrasPisCofins* regras = nullptr);

// The values of [IPI###] from the item's IPI columns (texts).
ValoresIPI ValoresDoIPI(const QString& tipo, const QString& cst, const QString& baseOuQuantidade,
                        const QString& aliquotaOuValor, const QString& total);
QString GeraIPI(int item, const QString& tipo, const QString& cst, const QString& baseOuQuantidade,
                const QString& aliquotaOuValor, const QString& total);

} // namespace nfe::transmission
