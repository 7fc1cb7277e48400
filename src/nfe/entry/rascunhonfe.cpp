/*
 * Finds the vehicle marked on the draft note and supplies the volume grid's captions.
 */
#include "rascunhonfe.h"

namespace nfe::entry {

const VeiculoNFe* RascunhoNFe::veiculoMarcado() const
{
    // The result points into veiculos, so it must not be kept once that vector changes.
    for (const VeiculoNFe& v : veiculos)
        if (!v.marca.isEmpty())
            return &v;
    return nullptr;
}

const QStringList& TitulosVolumes()
{
    static const QStringList t {QStringLiteral("Item"),        QStringLiteral("Qtde. Vol."),
                                QStringLiteral("Espécie"),     QStringLiteral("Marca"),
                                QStringLiteral("Número Vol."), QStringLiteral("Peso Bruto"),
                                QStringLiteral("Peso Liq.")};
    return t;
}

} // namespace nfe::entry
