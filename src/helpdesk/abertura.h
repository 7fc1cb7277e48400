#pragma once

#include "core/registros.h"

#include <QDate>
#include <QString>

#include <optional>

namespace helpdesk {

// The state of a call of the firm ('A', 'F', 'I'); none when the firm has no
// call with that code.
std::optional<QString> SituacaoDoChamado(const QString& empresa, qlonglong codigo);
// The CHAMADOS row of the call (every column); empty when there is none.
core::Registros LeChamado(const QString& empresa, qlonglong codigo);
// The call's product lines joined with their products, in the order read:
// ITEM, CODIGO, DESCRICAO (the product's current name), UNIT, QTD, FORNECEDOR.
core::Registros LinhasDoChamado(const QString& empresa, qlonglong codigo);
// The call's attachments (ACH_ITEM, ACH_INFO) by item.
core::Registros AnexosDoChamado(const QString& empresa, qlonglong codigo);

// The customer of a call: CLINOM, CLITEL, CLICID, CLISTATUS, CLIINAT, CLISEG,
// CLIBLQD, CLICOD, CLITELTRAB, CLITELREF, CLIBAI, CLIEND, CLITEL2.
core::Registros LeClienteDoChamado(qlonglong codigo);

// The customer's last calls of the firm that are not excluded, open ones
// first, then by opening date, newest first; at most 100.
core::Registros HistoricoDoCliente(const QString& empresa, qlonglong cliente);
// The attendant or technician as a history line shows it: the name stored,
// "SEM ..." when it is empty or "0", the employee's name when older rows hold
// an employee code.
QString NomeDoAtendente(const QString& gravado, const QString& semNome);

// Whether the operator may change the urgency of calls (SHEDITA 'S').
bool OperadorEditaUrgencia(const QString& numeroOperador);

// The customer's systems with their modules: for the call tab ("A * M1\ B")
// and for the search tab ("Sistema: \ A * M1\ B").
struct SistemasDoCliente {
    QString chamado;
    QString consulta;
    QStringList nomes;   // the system names, in the order shown
};
SistemasDoCliente LeSistemasDoCliente(qlonglong cliente);

// The history colour of a call: red for an open call past its forecast,
// green for an open call due in three days or more and every call not open;
// none (the grid's own colours) otherwise.
std::optional<int> CorDoHistorico(const QString& situacao, const std::optional<QDate>& previsao, const QDate& hoje);

// A phone of a card: its digits padded to ten and written as (00)0000-0000;
// more than ten digits as they are; "" when it has no digit.
QString TelefoneDoCartao(const QString& telefone);
// A text cut or filled with blanks to a width.
QString AjustaLargura(const QString& texto, int largura);

// The card of a call from a customer's history.
struct CartaoHistorico {
    QString codigo;
    QString atendente;      // the history line's attendant cell
    QString abertura;       // dd/MM/yyyy
    QString clienteCodigo;
    QString clienteNome;
    QString telefone, celular, fax;   // as stored
    QString localizacao;
    QString previsao;       // dd/MM/yyyy or ""
    QString tipo;
    QString relato;
    QString tecnico;
    QString fechamento;     // dd/MM/yyyy or ""
    QString laudo;
};
QString TextoCartaoHistorico(const CartaoHistorico& c);

// The report after "Follow": trimmed, an empty line, the operator, the date
// as dd.MM.yy, the time as hh:mm and " -".
QString RelatoComFollow(const QString& relato, const QString& operador, const QDateTime& quando);
// The report as leaving its box leaves it: cleaned, and no more than one
// empty line between paragraphs.
QString RelatoLimpo(const QString& relato);

} // namespace helpdesk
