#pragma once

#include "core/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace core {
class Conexao;
}

namespace sales {

// The rules of the quote form that need no window: typed amounts, the
// customer's code and record, the two price levels and the stored items.

// An amount as the operator types it on the screen: blanks around it, an
// optional sign, digits whose thousands dots (if any) group them by three from
// the decimal comma, at most one decimal comma with digits after it. "1.2.3",
// "12.50" and "abc" are no amount; empty when the text is none.
std::optional<core::Decimal> ValorDigitado(QStringView texto);
bool EhValorDigitado(QStringView texto);
// The amount rewritten with two decimals and thousands dots ("1.250,00").
QString DuasCasas(const core::Decimal& valor);

// The customer code as the form looks it up: commas and apostrophes removed,
// then the number the text begins with (blanks before it ignored), without
// leading zeros; "0" when it begins with no digit.
QString CodigoClienteOrcamento(const QString& digitado);

// The customer's name, phone and city as the register holds them (Null read
// as empty); empty when no customer has the code.
struct ClienteOrcamento {
    QString nome;
    QString telefone;
    QString cidade;
};
std::optional<ClienteOrcamento> LeClienteOrcamento(core::Conexao& cx, const QString& codigo);

// The product of the entry line: code, name (Null read as empty), cost price
// as the database gives it, and the trade name of its supplier.
struct ProdutoOrcamento {
    QString codigo;
    QString nome;
    QString custo;
    QString fornecedor;
};
std::optional<ProdutoOrcamento> LeProdutoOrcamento(core::Conexao& cx, const QString& codigo);
// The trade names (FORFAN) of every supplier, ordered by trade name.
QStringList FornecedoresOrcamento(core::Conexao& cx);

// The customer unit price: the firm unit price plus the margin in percent of
// it, with two decimals.
QString PrecoCliente(const core::Decimal& precoEmpresa, const core::Decimal& margem);
// The margin shown when an item is taken back for change: the customer unit
// price as a percentage of the firm line total ("0" when either is zero).
QString MargemDoItem(const QString& totalEmpresa, const QString& precoCliente);

// One item row of the quote grid, its cells as the grid holds them.
struct ItemOrcamento {
    QString produto;
    QString quantidade;
    QString unitario;          // firm level
    QString unitarioCliente;
    QString total;             // firm level
    QString totalCliente;
    QString fornecedor;
    QString estoque;
};
// Rewrites the stored items of the quote: its rows of ITEM_ORCAMENTO are
// deleted and the items inserted, numbered 1, 2, 3 ... in the order given, in
// one transaction (all or none). Amounts are written with a decimal point;
// an empty stock answer is written as "0".
void SALVAITENS(core::Conexao& cx, const QString& numero, const QList<ItemOrcamento>& itens);

} // namespace sales
