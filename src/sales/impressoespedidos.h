#pragma once

#include "pedidosonline.h"

#include "reports/engine/relatorio.h"

#include <QString>
#include <QStringList>

namespace sales {

// The layouts of the online order printouts, fed the selections of
// pedidosonline.h and the firm that heads them.
reports::Relatorio RelatorioImpressaoPedidos(core::Registros pedidos, const core::Registros& empresa);
reports::Relatorio RelatorioPedidosMarcados(core::Registros linhas, const core::Registros& empresa);
reports::Relatorio RelatorioAgrupadoCliente(core::Registros linhas, const core::Registros& empresa,
                                            const QString& aosCuidados, const QStringList& pedidos);
reports::Relatorio RelatorioControleLocacao(core::Registros linhas, TipoPedidos tipo);

} // namespace sales
