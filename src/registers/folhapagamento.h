#pragma once

#include "core/decimal.h"
#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace registers {

// One payroll entry of an employee on a sheet.
struct LancamentoFolha {
    QDateTime data;           // to the second
    QString falta;            // "FALTA INTEGRAL", "FALTA MEIO PER", "TRABALHANDO" or ""
    core::Decimal vale, despesa, bonificacao, valorHoraExtra, ferias, decimoTerceiro, outros;
    QString horasExtras = QStringLiteral("00:00");
    QString observacao;
    QString flag = QStringLiteral("A");
};

// What the form shows for an employee on a sheet; each total is rounded to two
// decimals after every step.
struct TotaisFolha {
    core::Decimal salario, inss, desconto, vales, receber;
};
TotaisFolha CalculaTotaisFolha(const core::Decimal& salario, const core::Decimal& percentualInss,
                               const QList<LancamentoFolha>& lancamentos);

// The sheet number proposed for a day: its month and year as MMYYYY.
QString NumeroFolhaDoDia(const QDate& dia);

// Overtime "hh:mm" in minutes; empty for anything else (minutes above 59 too).
std::optional<int> MinutosDeHoras(const QString& horas);
QString HorasDeMinutos(int minutos);

// The entries of an employee on a sheet, in the order of their moments.
QList<LancamentoFolha> LancamentosDaFolha(qlonglong folha, qlonglong funcionario);
bool FolhaTemLancamentos(qlonglong folha);

// Inserts the entry, open; false (and nothing written) when the employee has
// an entry on that sheet at that very moment.
bool GravaLancamentoFolha(qlonglong folha, qlonglong funcionario, const LancamentoFolha& l);
// Deletes the entry of that moment; the rows deleted.
qint64 ExcluiLancamentoFolha(qlonglong folha, qlonglong funcionario, const QDateTime& data);
// Marks the employee's open entries of the sheet paid; the rows marked.
qint64 PagaFolha(qlonglong folha, qlonglong funcionario);

// The payment receipt of the entries shown.
reports::Relatorio RelatorioReciboFolha(const QString& nome, const QList<LancamentoFolha>& lancamentos,
                                        const TotaisFolha& totais);
// One row per entry of the sheet (of one employee when given), by name and moment.
core::Registros ConsultaFolhaIndividual(qlonglong folha, std::optional<qlonglong> funcionario);
reports::Relatorio RelatorioFolhaIndividual(core::Registros linhas);
// One row per employee of the sheet, by name, with the sums of his entries.
core::Registros ConsultaListagemFolha(qlonglong folha);
reports::Relatorio RelatorioListagemFolha(core::Registros linhas);

} // namespace registers
