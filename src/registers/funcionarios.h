#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QString>

namespace registers {

// The employee listing: deleted ('I') or active ('A') employees, by name.
core::Registros ConsultaListaFuncionarios(bool excluidos);
reports::Relatorio RelatorioListaFuncionarios(core::Registros linhas);

// The detail sheet of one employee, with the employer's name as its firm line.
core::Registros ConsultaFuncionario(const QString& codigo);
reports::Relatorio RelatorioFuncionarioDetalhado(core::Registros linha, const QString& empresa);

// Every employee, of any status, whose employer code names a firm, by name,
// with what the time-card labels print.
core::Registros ConsultaCartoesPonto();

// Labels per print job: two per band, eleven bands.
inline constexpr int EtiquetasPorTrabalho = 22;

// The labels of the rows on the printer, a job of 22 per page; the month line
// of dia. A job the printer refuses ends the printing: false with the reason
// in erro and the number of labels already printed in impressas.
bool ImprimeCartoesPonto(const core::Registros& linhas, const QString& impressora, const QDate& dia,
                         QString& erro, int* impressas = nullptr);

} // namespace registers
