#pragma once

#include "core/registros.h"

#include <QList>
#include <QString>

#include <optional>

namespace helpdesk {

// The systems and modules registers: SISTEMAS and MODULOS share their four
// columns (CODIGO, NOME, OBSERVACAO, STATUS 'A' or 'E'); MODULOS_SISTEMAS
// holds the modules of each system.
inline const QString TABELA_SISTEMAS = QStringLiteral("SISTEMAS");
inline const QString TABELA_MODULOS = QStringLiteral("MODULOS");

// The active rows (CODIGO, NOME, OBSERVACAO) by name, last name first.
core::Registros ListaCadastroDeNomes(const QString& tabela);
// Whether a row of any state has the name (as the database compares text).
bool NomeJaCadastrado(const QString& tabela, const QString& nome);
// Writes the name and the note as active: an update of the row with the code,
// or an insert whose code is the key that insert generated. With modulos (a
// system's save) the system's links are replaced by them, in the same
// transaction. The code written.
qlonglong GravaCadastroDeNomes(const QString& tabela, std::optional<qlonglong> codigo, const QString& nome,
                               const QString& observacao, const std::optional<QList<qlonglong>>& modulos = std::nullopt);

// The active modules (CODIGO, NOME, CODIGO_SISTEMA: the system's code when the
// module is linked to it, else empty) by name, last name first.
core::Registros ModulosDoSistema(std::optional<qlonglong> sistema);

enum class Exclusao { Excluido, Vinculado };
// A system linked to a customer, or a module linked to a system, stays.
Exclusao ExcluiSistemaCadastrado(qlonglong codigo);
Exclusao ExcluiModuloCadastrado(qlonglong codigo);

// The characters a name or note keeps when its box is left.
QString FiltraTextoCadastro(const QString& texto);

} // namespace helpdesk
