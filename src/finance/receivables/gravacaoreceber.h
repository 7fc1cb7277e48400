#pragma once

#include "core/decimal.h"
#include "core/gravacao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

namespace finance::receivables {

// Saving a receivable launch: its installments, items and the stock they
// take, in one transaction. Every value is bound.

struct ParcelaParaGravar {
    int numero = 1;
    QDate vencimento;
    core::Decimal valor;
    QString documento;
    qint64 id = 0;          // the stored row it rewrites (0: a new row)
};

struct ItemParaGravar {
    QString item, codigo, descricao, unitario, quantidade, total;   // as the grid shows them
    core::Decimal baixa;    // the quantity taken from the stock
};

struct LancamentoParaGravar {
    QString empresa;        // COR_EMI
    QString fiscal;         // "S"/"N"
    QString centroCusto, descricao, nf, tipoDocumento, obs;
    QDate entrada, hoje;
    core::Decimal total;
    int quantidade = 1;     // COR_NPARCELA
    qint64 cliente = 0;
    QString log;            // "CAD. PARC. ..." (new launch, edit of several)
    QVector<ParcelaParaGravar> parcelas;   // in order; one for a single row
    QVector<ItemParaGravar> itens;         // not yet stored
};

// Every typed text against its column (ErroValorRecusado naming the field).
void VerificaTextosDoLancamento(const LancamentoParaGravar& l);

// Whether the customer code exists in CLIENTES.
bool ClienteExiste(qint64 codigo);

// The stored row of the code: COR_DTENTRADA (invalid when none) and whether it
// is open.
struct LinhaDoCodigo {
    bool existe = false;
    bool aberta = false;
    QDate entrada;
};
LinhaDoCodigo LeLinhaDoCodigo(const QString& codigo);

// A new launch: its rows (COR_ID from the database, COR_LOJA "1"), its items
// under the first row's COR_ID and the stock; that COR_ID.
qint64 GravaLancamentoNovo(const LancamentoParaGravar& l);

// The edit of the launch loaded under codigo (carregadas: every installment's
// values at the load). The launch's rows are read again FOR UPDATE; one
// received, deleted or changed elsewhere since the load raises
// ErroRegistroAlterado and nothing is written. Several installments: the rows
// are rewritten (the grid's row numbers kept); one: the code row is updated
// (its log + sufixoAlteracao) and the launch's other rows removed. The items
// go under codigo.
void GravaLancamentoEditado(const LancamentoParaGravar& l, qint64 codigo,
                            const QHash<qint64, core::LinhaCarregada>& carregadas, const QString& sufixoAlteracao);

} // namespace finance::receivables
