#pragma once

#include "core/decimal.h"
#include "core/gravacao.h"
#include "core/registros.h"

#include <QDate>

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

// ---------------------------------------------------------------- installments

// The due dates of n installments from the first: each keeps the first one's
// day, cut to the last day of shorter months (31/01, 28/02, 31/03, 30/04 ...).
QList<QDate> VencimentosParcelas(const QDate& primeira, int n);
// The label of installment k of n: both right-aligned in two characters, "/" between.
QString RotuloParcela(int k, int n);

// One installment row, its cells as the grid holds them.
struct Parcela {
    QString rotulo;
    QString vencimento;   // dd/mm/yyyy
    QString valor;
    QString documento;
};
// The stored installments of the quote and customer, in the order the
// database keeps them (whatever total they were written under).
QList<Parcela> LeParcelas(core::Conexao& cx, const QString& numero, const QString& cliente);
// Deletes them.
void ExcluiParcelas(core::Conexao& cx, const QString& numero, const QString& cliente);

// ---------------------------------------------------------------- the quote

// The status letter a status text saves: "O" for "ORCAMENTO" or "ORÇAMENTO",
// "P" for "PEDIDO", "C" for "CANCELADO"; empty for any other text.
QString LetraDoStatus(const QString& texto);
// The text a stored letter shows; empty for a letter the form does not know.
QString TextoDoStatus(const QString& letra);

// The header of a quote as the form saves it.
struct Orcamento {
    QString numero;
    QString cliente;
    QString cidade;
    QString telefone;
    QString nome;
    QString data;        // dd/mm/yyyy
    QString observacao;
    QString status;      // the letter
    QString validade;    // dd/mm/yyyy
    QString total;       // screen form
    QString totalCliente;   // the total the installments split (COND_VALORPEDIDO)
};
// The columns of ORCAMENTO a save writes (an edit compares them).
const QStringList& ColunasGravadasOrcamento();

// Saves a quote with its items and installments in one transaction: a new
// quote (carregada empty) is inserted under the proposed number while no row
// and no other workstation holds it, else under the next number; a loaded one
// is updated only when no other workstation changed it since it was loaded
// (core::ErroRegistroAlterado otherwise). The items and the installments of
// the quote are replaced. Returns the number saved. Runs on the module
// connection (the statement builder's).
QString GravaOrcamento(const Orcamento& o, const QList<ItemOrcamento>& itens, const QList<Parcela>& parcelas,
                       const core::LinhaCarregada& carregada);

// A stored quote as the form loads it; empty when no row has the number.
struct OrcamentoLido {
    core::Registros linha;   // the ORCAMENTO row
    QList<ItemOrcamento> itens;   // in the order of their item numbers
    QStringList nomes;       // the product name of each item ("" when the product is gone)
};
std::optional<OrcamentoLido> LeOrcamento(core::Conexao& cx, const QString& numero);

// The quote number a typed text gives: commas removed, the digits it begins
// with, without leading zeros; "0" when it begins with none.
QString NumeroDoOrcamento(const QString& digitado);

// Cancels the quote: status "C" and the note in place of the observations;
// items and installments stay. False when no row has the number.
bool CancelaOrcamento(const QString& numero, const QString& nota);

} // namespace sales
