#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace core {
class Conexao;
}

// What a quote or a service call brings into a new note of the older NF-e
// window, read from the stored rows apart from the window: the customer and
// one item per product line, in the order of the source's item numbers.
namespace nfe_legacy::entry {

// The type the brought item rows carry in the column "TIPO" (the manual entry
// writes "NORMAL" there).
inline constexpr const char* TIPO_ITEM_ORIGEM_NOTAFISC = "ORDEM DE SERVICO";

struct ItemOrigemNotaFisc {
    QString item;         // the source's item number, its absolute value
    QString codigo;
    QString descricao;
    QString unitario;     // the values as the database gives them (decimal comma)
    QString quantidade;
    QString total;
    QString ncm;
    QString cfopDentro;
    QString cfopFora;
};

struct OrigemNotaFisc {
    QString cliente;                       // the customer's code
    QVector<ItemOrigemNotaFisc> itens;     // by ascending item number
};

// The stored quote's customer and its items whose product is registered, each
// with the CFOPs of the product's taxation row for the issuer, else its row
// for any issuer (both empty without one). None when nothing comes.
std::optional<OrigemNotaFisc> LeOrcamentoNotaFisc(core::Conexao& cx, const QString& codigo, const QString& emitente);

// The firm's call with its products marked for invoices ('S'); none when the
// code is no whole number, or nothing comes.
std::optional<OrigemNotaFisc> LeChamadoNotaFisc(core::Conexao& cx, const QString& codigo, const QString& empresa);

// The two CFOPs of a call's product: "5" and "6" followed by the last three
// characters of its own CFOP.
QString CfopDentroDoChamadoNotaFisc(const QString& cfopProduto);
QString CfopForaDoChamadoNotaFisc(const QString& cfopProduto);

// How many product lines of the firm's call go into an invoice.
int ProdutosDeNotaDoChamado(core::Conexao& cx, const QString& empresa, const QString& codigo);

} // namespace nfe_legacy::entry
