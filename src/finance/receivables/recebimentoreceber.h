#pragma once

#include "core/decimal.h"
#include "core/registros.h"

#include <QDate>
#include <QList>
#include <QString>

namespace finance::receivables {

// Receiving, reversing and deleting receivables, their observation and
// document type, and the receipt's data. Every value is bound; each change is
// one transaction.

// The installment the receiving tab shows (CarregaRecebimento), with its
// customer; whatever its status.
struct ParcelaParaReceber {
    bool achada = false;
    QString documento, descricao, valor, obs;   // valor: COR_VARPAC with two decimals
};
ParcelaParaReceber LeParcelaParaReceber(const QString& codigo);

// One receipt as the receiving tab gives it.
struct Recebimento {
    qint64 id = 0;
    QString documento;      // a part of COR_DOCUMENTO (an empty one matches any document)
    int conta = 0;          // COR_FORMA_PAG
    QString obs;
    QString historico;      // "| PAGAMENTO " ..., appended to COR_LOG
    QDate pago;
    core::Decimal desconto, juros;
};
enum class ResultadoRecebimento {
    Recebida,
    Inexistente,     // no installment has the code, or its document does not match
    JaRecebida,      // the installment is not open (received or deleted)
};
// The installment (only while open) and its slip, in the table of the
// installment's own firm (COR_EMI "1": BOLETO2, else BOLETO), together.
ResultadoRecebimento RecebeParcela(const Recebimento& r);

// The history entry of a receipt: "| PAGAMENTO ", operator, " ", the date as
// DD/MM/YY, " ", the time.
QString HistoricoDoRecebimento(const QString& operador, const QDate& data, const QString& hora);

// Reversal of a received installment: open again, no payment day, discount and
// interest 0, its slip unpaid; false when the installment was not received.
bool EstornaParcela(qint64 id);

// Deleting the launch of codigo.
enum class ResultadoExclusao { Excluido, NaoEncontrado };
// No installment received at the load: every open row of the launch (the code
// row's key, whole log) gets 'D'.
ResultadoExclusao ExcluiLancamento(const QString& codigo);
// Some received: the grid's installments in order; open ones get 'D', the
// others are numbered 1..k of k; the walk stops at an installment that no
// longer exists. One transaction.
void ExcluiLancamentoComRecebidas(const QList<qint64>& ids);

// COR_OBS = obs on every installment of the launch of id (the log compared up
// to its first bar); false when id has no row.
bool EditaObservacaoDoLancamento(qint64 id, const QString& obs);

// COR_DOCT of one installment.
void AlteraTipoDocumento(const QString& codigo, const QString& tipo);

// The customer of an installment: CLIRAZ and CLITEL; empty when not found.
struct ClienteDaParcela {
    bool achado = false;
    QString razao, telefone;
};
ClienteDaParcela LeClienteDaParcela(const QString& codigo);

// The receipt's fields (ID, DESCR, OBS, COR_CLI, PAG, PAGO, PARCELA, PAGA,
// RECEBE, EMP) of installment id whose COR_LOJA is loja; the receiver is firm 1.
core::Registros DadosDoRecibo(const QString& codigo, const QString& loja);

} // namespace finance::receivables
