#pragma once

#include "core/decimal.h"
#include "core/registros.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace core {
class Conexao;
}

namespace finance::receivables {

// The cash and bank book: money accounts, the lines typed on the book and the
// lines posted from received receivables and paid payables, a day, a month or
// a period at a time, with the running balance. Amounts in whole thousandths.

// ---- Accounts and descriptions ---------------------------------------------

// One money account as the book uses it.
struct ContaDoLivro {
    QString codigo;    // FPG_COD as plain digits
    QString agencia;   // FPG_AGE
    QString conta;     // FPG_CON
};

// Every account ordered by code: code right-aligned in three (longer in full),
// " - ", description, " - ", type, " - Agência:", agency, " /  Conta:", account,
// " LOJA:", store letter.
QStringList ItensContasDoLivro(core::Conexao& cx);
// The account code of a list item: the number before its first " - " (blanks
// trimmed); empty when that is no number.
std::optional<qlonglong> CodigoDaContaDoItem(const QString& item);
// The store an item names: what follows "LOJA:", trimmed ("" without one).
QString LojaDaContaDoItem(const QString& item);
std::optional<ContaDoLivro> LeContaDoLivro(core::Conexao& cx, qlonglong codigo);
// Account 1 "CAIXA" (agency, number and type "1") when no account has code 1;
// true when it was inserted.
bool CriaContaCaixa(core::Conexao& cx);
// The standard descriptions by text.
QStringList DescricoesDoLivro(core::Conexao& cx);
bool DescricaoDoLivroExiste(core::Conexao& cx, const QString& descricao);

// ---- Typed lines -------------------------------------------------------------

struct LinhaDigitada {
    QDate data;          // the "Data" box
    QDate movimento;     // the day the line belongs to
    QString documento, banco, agencia, conta, cheque, pedido, descricao, obs;
    bool entrada = true;
    qint64 milesimos = 0;   // the value, rounded to two decimals when written
};
// Every typed text against its column (the column's message, nothing written),
// then one row 'L'.
void GravaLinhaDigitada(core::Conexao& cx, const LinhaDigitada& l);
bool ExisteLinhaDoMes(core::Conexao& cx, const QString& mes);
// Removes the line of that month code and identifier; the rows removed.
qint64 RemoveLinhaDoLivro(core::Conexao& cx, const QString& mes, const QString& id);

// The opening balances of the cash box's days after a removed movement, up to
// and including today, moved by its value: added for kind "E", subtracted for
// any other; days without a row stay without one. The date as dd/mm/yyyy or
// YYYY-MM-DD; a movement of today or later, or no date, changes nothing.
void AjustaSaldoCaixa(core::Conexao& cx, const core::Decimal& valor, const QString& movimento, const QString& tipo);

// ---- The refresh ---------------------------------------------------------------

enum class VisaoDoLivro { Dia, Mes, Periodo };

struct PedidoDoLivro {
    VisaoDoLivro visao = VisaoDoLivro::Dia;
    QDate inicio, fim;    // the span, both days included (a day: both that day)
    QString mes;          // the month view's listing code "MM/YY"
    qlonglong codigoConta = 0;
    QString loja;         // the period view takes the store's receivables when set
    ContaDoLivro conta;
    QString cheque, pedido, descricao;   // the typing boxes, copied to posted rows
    QDate hoje;
};

struct LinhaDoLivro {
    QString baixa, data, motivo;
    qint64 valor = 0;
    bool credito = true;
    qint64 saldo = 0;
    QString banco, agencia, conta, cheque, pedido, documento, descricao, mes, id;
};

struct Livro {
    qint64 aberturaEntradas = 0, aberturaSaidas = 0;
    QVector<LinhaDoLivro> linhas;
    qint64 entradas = 0, saidas = 0;   // of the listed lines
    qint64 aReceber = 0, recebidas = 0, aPagar = 0;
    qint64 abertura() const { return aberturaEntradas - aberturaSaidas; }
};

// "MM/YY" of a day.
QString MesDoLivro(const QDate& dia);
// The month a "MM/YY" names (its 1st), for months 01 to 12.
std::optional<QDate> PrimeiroDiaDoMes(const QString& mes);

// Removes this account's posted rows of the span and posts them again from the received receivables and the paid payables (one
// transaction, one workstation at a time per account), then lists the account's
// lines with the opening balance before the span's first day: the account's
// typed lines before it and what the refresh posts before it.
Livro AtualizaLivro(core::Conexao& cx, const PedidoDoLivro& p);
// The refresh's work table emptied.
void EsvaziaTrabalhoDoLivro(core::Conexao& cx);

// ---- The printout ----------------------------------------------------------------

// The workstation's key: its computer name in capitals, keeping 0-9 and A-Z.
QString TerminalDoLivro();
// One printed grid row, as the grid shows it.
struct LinhaImpressaDoLivro {
    QString data, motivo, valor, tipo, saldo, descricao;
};
// The terminal's print rows removed (its key compared whole).
qint64 ApagaImpressaoDoTerminal(core::Conexao& cx, const QString& terminal);
// The rows of one job (numbered from 1 in order) in one insert: the date as
// YYYY-MM-DD when it is one (else "0000-00-00"), motive and description cut to
// 500, value and balance in the SQL form.
void GravaImpressaoDoLivro(core::Conexao& cx, const QString& terminal, const QString& trabalho,
                           const QVector<LinhaImpressaDoLivro>& linhas);
// The cash lines made on a day (ITCX_DT), by movement date, with the columns
// of the analytic day report.
core::Registros LinhasFeitasNoDia(core::Conexao& cx, const QDate& dia);
// The job's rows in order.
core::Registros LeImpressaoDoLivro(core::Conexao& cx, const QString& terminal, const QString& trabalho);

} // namespace finance::receivables
