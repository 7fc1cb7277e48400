#pragma once

// The helpers of the value and text modules that act on a form or a field; the
// rules they apply live in core/filtros.h and core/conversoes.h.
#include "core/conversoes.h"
#include "core/filtros.h"

class QLineEdit;
class QWidget;

namespace core {

class Conexao;

// Clean a field's Text in place.
void LimpaTextoCampo(QLineEdit* campo);
void LimpaTextoCampoLeve(QLineEdit* campo);
void LimpaCaracteresMantemBarras(QLineEdit* campo);
void LimpaCaracteresMantemVirgula(QLineEdit* campo);
// Adds " - " and the name of the first issuing firm (lowest code) to the form's caption.
void TituloComEmpresa(QWidget* form);
void TituloComEmpresa(QWidget* form, Conexao& cx);

} // namespace core
