#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QString>

#include <optional>

namespace core {
class Conexao;
}

namespace registers {

// Records a warning of the employee; its number, the one the database gave
// this very insert. Texts the table cannot hold raise ErroValorRecusado and
// nothing is written.
qint64 GravaAdvertencia(core::Conexao& cx, qlonglong funcionario, const QString& faltas, const QString& cidade);
qint64 GravaAdvertencia(qlonglong funcionario, const QString& faltas, const QString& cidade);

// The warning of that number joined to its employee (only when it is that
// employee's, when one is given), with what the letter prints.
core::Registros ConsultaAdvertencia(core::Conexao& cx, qint64 numero, std::optional<qlonglong> funcionario = {});
core::Registros ConsultaAdvertencia(qint64 numero, std::optional<qlonglong> funcionario = {});
// Every warning of the employee, by number.
core::Registros ConsultaAdvertenciasDoFuncionario(qlonglong funcionario);

reports::Relatorio RelatorioAdvertencia(core::Registros linha);
reports::Relatorio RelatorioListagemAdvertencias(core::Registros linhas);

} // namespace registers
