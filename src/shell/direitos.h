#pragma once

#include <QString>

class QObject;
class QWidget;

namespace shell {

// Operator rights per form and per protected control (FRM_AUTORIZADOS and
// IT_AUTORIZADOS), keyed by the operator's login number (NRO_OPERADOR).
// Forms are known by their objectName and caption (windowTitle); controls by
// their objectName, within the form. Everything is denied until the rights
// editor allows it.

// The answer of the last VerificaAcessoModulo.
bool& ACESSO_MODULO();

// Sets ACESSO_MODULO: true when the operator's row for the form carries "S"
// (any case). On refusal a message, unless silencioso.
void VerificaAcessoModulo(const QWidget* form, bool silencioso);
// The operator's row for the form, denied, when there is none yet.
void RegistraModulo(const QWidget* form);
// Registers the form (if needed) and the control for the operator. propriedade
// says where the control's text is: "TEXT", "TOOLTIPTEXT" or, for anything
// else, the caption (any case).
void RegistraControlesModulo(QObject* controle, const QWidget* form, const QString& propriedade);
// Enables or disables the control by its row; a disabled one shows its text or
// caption between "#" marks. Without a row the control stays as it is.
void AplicaPermissaoControle(QObject* controle, const QWidget* form);

// The control's text as the rights see it: its Text, ToolTipText or Caption.
QString TextoDoControle(const QObject* controle, const QString& propriedade);
void DefineTextoDoControle(QObject* controle, const QString& propriedade, const QString& texto);

// Installs the rights gate in the form registry: every form opened with
// core::abreFormularioProtegido passes it.
void instalaPortaoDeAcesso();
// The gate itself: true when the operator may use the form just created. A
// gated form (FormularioProtegido) is checked before its own load code runs.
bool PortaoDeAcesso(QWidget* form, bool silencioso);

} // namespace shell
