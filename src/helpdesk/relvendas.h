#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QString>

#include <optional>

namespace core {
class Conexao;
}

namespace helpdesk {

// The sales and purchases statements of "Relatorio de Vendas e Compras".
struct FiltroExtrato {
    std::optional<QDate> inicio;   // the period applies only with both dates
    std::optional<QDate> fim;
    QString fornecedor;            // a supplier's trade name; empty: every supplier
};

// The products of finished calls (each with its call by firm and number), by
// closing date, call and item.
core::Registros ConsultaExtratoVendas(core::Conexao& cx, const FiltroExtrato& f);
// The payables to suppliers with their product lines, by supplier, due date and payable.
core::Registros ConsultaExtratoCompras(core::Conexao& cx, const FiltroExtrato& f);
// The supplier's trade name by its code; empty when there is no such supplier.
std::optional<QString> FantasiaDoFornecedor(core::Conexao& cx, const QString& codigo);

// The layouts with today's date and their totals: each call's (payable's) total
// is the sum of its lines, rounded to two decimals at each line; the grand
// total grows from call to call over the whole statement.
reports::Relatorio RelatorioExtratoVendas(core::Registros linhas);
reports::Relatorio RelatorioExtratoCompras(core::Registros linhas);

} // namespace helpdesk
