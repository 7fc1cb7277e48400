#pragma once

#include "core/registros.h"

#include <QString>

#include <optional>

namespace core {
class Conexao;
}

namespace finance::slips {

// The house number of an address: the digits at its end (at most the last
// ten); "10" when it ends in no digit.
QString NumeroDaCasaNfse(const QString& endereco);
// The street of an address for the NFS-e: without its commas and without the
// house number at its end (the same digits elsewhere in the street stay),
// then cleaned of the characters the service does not take.
QString LogradouroNfse(const QString& endereco);

// The gross-revenue box: a number becomes its SQL form with two decimals
// (true); anything else becomes "0,00" (false).
bool FormataReceitaBruta(QString& texto);
// The month box (MM/YY) one month on (passo 1) or back (-1), over the turn
// of the year; the current month when it holds no numeric month and year.
QString MesVizinhoNfse(const QString& mes, int passo);

// The receivables of firm 1 of the month (MM/YY) still without an RPS number
// whose customer takes an NFS-e, each with its customer's columns, in the
// order of their codes.
core::Registros NfsePendentes(const QString& mes);

// The history line of an issue: " NOTA EMITIDA PELO KORVANTO NO DIA ", the
// date and time of now and " OPERADOR " with the operator's name.
QString HistoricoEmissaoNfse();

// Takes the next RPS number (the highest stored plus one) for the receivable
// and writes it with the history line appended to its observation, under the
// lock every workstation takes for that number, committed before it returns.
// Empty (and nothing written) when the receivable has an RPS number already,
// another workstation having issued it meanwhile.
std::optional<qlonglong> TomaNumeroRps(core::Conexao& cx, qlonglong corId, const QString& historico);

// The RPS fields of the receivable's row (with its customer's columns) and
// its RPS number, the form's gross revenue, annex and activity start.
void PreencheRpsNfse(const core::Registros& linha, qlonglong rps, const QString& receitaBruta, const QString& anexo,
                     const QString& inicioAtividade);

// Why a customer's CEP cannot go to the service (empty when it can): after
// "." and "-" are removed, anything but digits.
QString MotivoCepInvalidoNfse(const QString& cep);

} // namespace finance::slips
