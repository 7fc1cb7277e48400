#pragma once

#include "registros.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

namespace core {

class Conexao;

// Two workstations, one record. An edit form keeps the values it loaded for
// the columns it writes (ValoresDaLinha); its save goes through GravaEdicao,
// which, inside the save's transaction, reads the row again with a lock and
// writes nothing when another workstation changed one of those columns (or
// removed the row) since it was loaded.
struct LinhaCarregada {
    QStringList colunas;
    QVariantList valores;
    bool vazia() const { return colunas.isEmpty(); }
};

// The values of the columns in the current row of rs (the row a form loaded).
LinhaCarregada ValoresDaLinha(const Registros& rs, const QStringList& colunas);

// "Este registro foi alterado em outro terminal depois de carregado. ..."
QString MensagemRegistroAlterado();

// Inside one transaction: SELECT the columns FOR UPDATE with the condition
// (written in code, with its values; empty for a single-row table), compare
// them with what was loaded, then grava() and commit. A changed or missing row
// raises ErroRegistroAlterado and nothing is written. A transaction the server
// ends for a deadlock or a lock wait runs again whole (EmTransacao), grava too;
// so does one whose commit a Galera cluster refuses (1213, another node wrote
// first), whose read waits for the cluster's latest commit, and a refusal at
// every try is ErroRegistroAlterado too.
void GravaEdicao(Conexao& cx, const QString& tabela, const LinhaCarregada& carregada, const QString& condicao,
                 const QVariantList& valoresCondicao, const std::function<void()>& grava);

// Runs a form's save; a value refused, a row changed elsewhere, a lost
// connection or a statement the server refused is shown to the operator
// (never with SQL) and the form goes on. Returns whether grava finished.
bool ExecutaGravacao(QWidget* janela, const std::function<void()>& grava);

} // namespace core
