#pragma once

#include "core/registros.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace core {
class Conexao;
}

namespace sales {

// The rules of the online order list that need no window: the search, the
// cells of its rows, the marks of a terminal, attending, quick finalisation
// and the selections of the printouts. A terminal is core::NomeComputador().

// The list's type options.
enum class TipoPedidos { Pedidos, Bonificacao, Troca, Visita };
// Which statuses a search lists.
enum class StatusPedidos { Pendentes, Finalizados, NaoPendentes };

struct FiltrosPedidosOnline {
    QDate inicio;
    QDate fim;
    QString codigo;     // part of an order code; empty: every code
    QString vendedor;   // the seller's operator code, matched whole; empty: every seller
    QString cliente;    // customer code; empty: every customer
    StatusPedidos status = StatusPedidos::Pendentes;
    TipoPedidos tipo = TipoPedidos::Pedidos;
    bool soVisitasPagas = false;   // under "VISITA": only visits paid in full
};

// The orders the filters select with their customer's name, the number of
// installments and the down payment (one statement), oldest first.
core::Registros ConsultaPedidosOnline(core::Conexao& cx, const FiltrosPedidosOnline& f);
// The 15 cells of the list row of the current record of ConsultaPedidosOnline.
QStringList CelulasPedidoOnline(const core::Registros& r);
// A rental whose due date is before hoje (its row is painted red).
bool LocacaoVencida(const core::Registros& r, const QDate& hoje);

// The items of an order (ITORC_PROD, PRODDSC, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL),
// in item order.
core::Registros ItensDoPedido(core::Conexao& cx, const QString& codigo);
// The 5 cells of the item grid of the current record of ItensDoPedido.
QStringList CelulasItemPedido(const core::Registros& r);

// The headers of the order list, in column order.
const QStringList& TitulosListaPedidos();

// The texts of the list's refusals and questions.
namespace textospedidos {
QString datasObrigatorias();
QString nenhumRegistro();
QString marcaComOutrosTipos();
QString marcaComPago();
QString nenhumSelecionado();
QString selecioneCliente();
QString naoDisponivel();
QString agrupar();
QString finalizar();
QString cancelar(const QString& codigo);
} // namespace textospedidos

// Why an order cannot be marked now (the marks of every terminal count), or
// empty when it can; pago is the row's "Pago R$" cell.
QString RecusaDaMarca(core::Conexao& cx, const QString& pago);
// Marks the order for this terminal, or unmarks it.
void MarcaPedido(core::Conexao& cx, const QString& codigo, bool marcado);
// Writes the marks of the listed orders at once (code, marked): a marked one
// becomes this terminal's unless another terminal holds it, an unmarked one is
// cleared unless another terminal holds it. The codes another terminal holds.
QSet<QString> GravaMarcas(core::Conexao& cx, const QList<std::pair<QString, bool>>& marcas);
// Clears this terminal's marks (the list's close without an attend mode).
void LimpaMarcasDoTerminal(core::Conexao& cx);
// The orders marked by this terminal: ORC_COD and ORC_STATUS.
core::Registros SelecaoDoTerminal(core::Conexao& cx);
// The first order this terminal marked; empty when none.
QString PrimeiroMarcadoDoTerminal(core::Conexao& cx);
void CancelaPedido(core::Conexao& cx, const QString& codigo);
void AtendePedido(core::Conexao& cx, const QString& codigo);
// Concludes this terminal's marked orders and clears their marks, returning the
// quantities of their rental products to stock (one relative update per
// product, for orders that changed the stock), all in one transaction.
void FinalizaPedidosRapido(core::Conexao& cx);

// The installment text of an order: "n - R$ valor" and five blanks per
// installment, cut to the 100 characters the column holds; empty without any.
QString TextoParcelasPedido(core::Conexao& cx, const QString& codigo);
// Writes the installment text of every order this terminal marked that has one.
void GravaTextosParcelas(core::Conexao& cx);

// What the printouts take from the list.
struct CondicoesImpressao {
    bool datas = false;   // both date boxes hold dates
    QDate inicio;
    QDate fim;
    QString cliente;      // the chosen customer's code; empty: none
    bool finalizados = false;
};
// The order print: this terminal's marked orders with their items, by date
// (orders dated from inicio to fim when c.datas).
core::Registros SelecaoImpressaoPedidos(core::Conexao& cx, const CondicoesImpressao& c);
// The firm that heads the order print (setting CONF_COD_EMPRESA).
core::Registros EmpresaDaImpressao(core::Conexao& cx);
// "Relatório": the items of this terminal's marked orders per customer and product.
core::Registros SelecaoPedidosMarcados(core::Conexao& cx, const CondicoesImpressao& c);
// The first firm (the head of the listings).
core::Registros PrimeiraEmpresa(core::Conexao& cx);
// "F6 - Relatório Agrupado": the chosen customer's marked orders summed per product.
core::Registros SelecaoAgrupadoCliente(core::Conexao& cx, const CondicoesImpressao& c);
// The codes of the orders of the grouped listing (this terminal's marks under
// the list's conditions), in code order.
QStringList CodigosMarcadosDoTerminal(core::Conexao& cx, const CondicoesImpressao& c);
// The rental control of the type option.
core::Registros SelecaoControleLocacao(core::Conexao& cx, TipoPedidos tipo);

} // namespace sales
