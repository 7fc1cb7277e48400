#pragma once

#include "core/decimal.h"
#include "core/gravacao.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace core {
class Conexao;
}

namespace finance::payables {

// The server lock under which payable installment codes and launch groups are
// chosen and written, so that two workstations saving at once never take the
// same ones.
inline constexpr const char* TRAVA_CONTAS_PAGAR = "CONTAS_PAGAR";

// One row of the installment grid: due date (dd/mm/yyyy), value (screen form),
// document and the stored installment's code ("" for a new one).
struct ParcelaPagar {
    QString vencimento;
    QString valor;
    QString documento;
    QString codigo;
};

// One product line of the items grid, as displayed; gravado for a line loaded
// from the launch's stored lines (already counted in the stock).
struct ItemContaPagar {
    QString item;
    QString descricao;   // code " - " name
    QString unitario;
    QString quantidade;
    QString total;
    bool gravado = false;
};

// A launch as the tab holds it when it is saved.
struct LancamentoPagar {
    QString codigo;          // the code box: empty for a new launch
    QString vencimento;      // first due date, dd/mm/yyyy
    QString emissao;         // issue date, dd/mm/yyyy
    QString descricao;
    QString documento;
    QString tipoDocumento;
    QString credor;          // the creditor box's text
    QString empresa;         // the firm box's text
    QString centroCusto;
    QString observacao;
    core::Decimal total;
    int parcelas = 1;        // the installment count as read from its box
    QList<ParcelaPagar> grade;
    QList<ItemContaPagar> itens;
    // The installments as loaded, by code, for the edit check.
    QHash<QString, core::LinhaCarregada> carregadas;
};

struct GravacaoPagar {
    QString codigoLancamento;   // the first installment's code
    QStringList codigos;        // one per installment written, in order
    QString grupo;
};

// Saves the launch in one transaction: its installments (updated in place,
// new ones inserted with new codes), their group links, the rows of the group
// no longer in the launch marked deleted, the product lines, and the stock of
// each line not stored before. An installment the launch loaded that another
// workstation changed since raises core::ErroRegistroAlterado and nothing is
// written; a text the table cannot hold raises core::ErroValorRecusado before
// anything runs.
GravacaoPagar GravaLancamentoPagar(core::Conexao& cx, const LancamentoPagar& lancamento, const QDateTime& agora);

// The columns a save writes on an installment: what an edit compares.
const QStringList& ColunasGravadasPagar();
// The installment with that code as stored, for the edit check (empty when
// there is none).
core::LinhaCarregada LinhaDaParcelaPagar(core::Conexao& cx, const QString& codigo);
// The codes of the installments stored with the same launch text as the one
// with that code, in installment order (none when it has no row).
QStringList CodigosDoLancamentoPagar(core::Conexao& cx, const QString& codigo);

// The deletion stamp: the date, three blanks, the time, three blanks, EXCLUIDA.
QString CarimboExclusaoPagar(const QDateTime& agora);

} // namespace finance::payables
