#pragma once

#include "core/codigos.h"

#include <QString>

class QWidget;

namespace registers {

// The chooser of a register's new record, for core::GravaComNovoCodigo: the
// code the form proposed (or the operator typed) while no row holds it, else
// the next code, so a record another workstation saved meanwhile is never
// overwritten. A code that is not a whole number is never kept.
core::EscolheCodigo MantemCodigoDigitado(const QString& digitado, const QString& tabela, const QString& coluna);

// "O código N já foi usado em outro terminal; o registro foi gravado com o código M."
QString MensagemCodigoTrocado(const QString& digitado, const QString& gravado);
// Tells the operator when the record was saved under another code than the one shown.
void AvisaCodigoTrocado(QWidget* janela, const QString& digitado, const QString& gravado);

} // namespace registers
