#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace stock {

// What the history tab of the stock entry window reads without a widget: the
// filter set of its search (shared with the reports), the operations it
// lists, the items of one operation and the lookups behind its name labels.

enum class OperacaoFiltro { Tudo, Entrada, Saida, Alteracao };

// The filters as the boxes of the history tab hold them (dates as typed,
// dd/mm/yyyy; an empty or incomplete filter adds nothing).
struct FiltrosHistorico {
    QString fornecedor;   // supplier code
    QString produto;      // product code
    QString nota;         // note number
    QString emissaoDe, emissaoAte;
    QString validadeDe, validadeAte;
    QString requisicaoDe, requisicaoAte;
    QString pagamentoDe, pagamentoAte;
    QString motivo;
    QString operador;     // operator code
    OperacaoFiltro operacao = OperacaoFiltro::Tudo;
    bool somenteCompra = false;
    bool despesaInterna = false;
    bool bonificacao = false;
    bool producao = false;
    bool perda = false;
    bool itemBonificacao = false;
};

// Which filters a query takes: the search takes all; the reports leave the
// payment range out, and some of them "Somente Compra" too.
struct UsoDosFiltros {
    bool pagamento = true;
    bool somenteCompra = true;
};

// A filter date: a dd/mm/yyyy text that is a real day.
std::optional<QDate> DataDoFiltro(const QString& texto);

// The filter set's conditions added to the module statement builder in the
// order of its table, every typed value bound. The query joins REQUISICAO and
// ITEM_REQUISICAO. A code that cannot be one (letters in a supplier or
// operator code) matches nothing. A payment range keeps the operations with a
// paid parcel in it (each item still counted once).
void AdicionaFiltrosHistorico(const FiltrosHistorico& filtros, const UsoDosFiltros& uso = {});

// One row of the history list.
struct OperacaoHistorico {
    QString id;
    QString nota;
    QString fornecedor;   // the supplier's name
    QString dataHora;     // REQ_DATA as text
    QString valor;        // quantity × unit cost of the items that pass the filters, 2 decimals
    QString chave;        // REQ_CHAVE_NFE
};
// The operations the filters keep, one row each, newest first; operations
// and items with status "E" never.
QList<OperacaoHistorico> PesquisaOperacoes(const FiltrosHistorico& filtros);

// One item of an operation as the items list shows it.
struct ItemHistorico {
    QString item, produto, descricao, operacao, qtd, valorUnitario, valorTotal, nota, emissao;
    QString icmsSt, frete, seguro, desconto, despesas, ipi;
    QString codigoPacote, pacotes, qtdPacote;   // empty without a package for the item's supplier
};
// Every item of the operation (not deleted), by item number.
QList<ItemHistorico> ItensDaOperacao(const QString& id);

// REQ_STATUS, trimmed, of each id that exists.
QHash<QString, QString> StatusDasOperacoes(const QStringList& ids);
// The first supplier (lowest code) with that name.
std::optional<QString> CodigoDoFornecedorPorNome(const QString& nome);
// PROD_NOME of the product and SHNOM of the operator; empty when none.
QString NomeDoProdutoHistorico(const QString& codigo);
QString NomeDoOperador(const QString& codigo);

// The payables of a note number (with a firm) as one message: the parcel
// count, then a block per payable; empty when there is none.
QString MensagemPagaveisDaNota(const QString& nota);

// The first day of the month three months before the one of that day, as
// dd/mm/yyyy.
QString InicioUltimosMeses(const QDate& hoje);

} // namespace stock
