#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace core {

// The one registry of forms by name. An area registers the forms it builds;
// a form whose area is not built yet opens as a marked placeholder that carries
// its real name and caption.
using FabricaFormulario = std::function<QDialog*(QWidget* parent)>;

void registraFormulario(const QString& nome, FabricaFormulario fabrica);
bool formularioRegistrado(const QString& nome);
// The names of the registered forms, in upper case and sorted.
QStringList formulariosRegistrados();
// The registered form, or the placeholder. The caller owns it. A factory that
// gives no form raises Erro.
QDialog* criaFormulario(const QString& nome, const QString& titulo, QWidget* parent = nullptr);
// Creates the form and runs it modally through the interaction layer; its result.
int abreFormularioModal(const QString& nome, const QString& titulo, QWidget* parent = nullptr);
// The rights gate every protected form passes: given the form just created,
// true when the logged-in operator may use it (silencioso: refuse without a
// message). With no gate installed every form opens.
using Portao = std::function<bool(QDialog* form, bool silencioso)>;
void instalaPortao(Portao portao);
// Creates the form, passes it through the gate and shows it: modally through the
// interaction layer, or modeless (deleted when closed). True when it was shown.
bool abreFormularioProtegido(const QString& nome, const QString& titulo, QWidget* parent = nullptr,
                             bool modal = true, bool silencioso = false);
// The same, modal, with prepara(form) run on the new form before the gate (the
// caller hands the form what it works on).
bool abreFormularioProtegidoCom(const QString& nome, const QString& titulo, QWidget* parent,
                                const std::function<void(QDialog* form)>& prepara);

// True when a window of this name (its objectName, any letter case) is shown.
bool formularioAberto(const QString& nome);

// Maintenance routines reached by name (the schema repair); until their area
// registers them a placeholder window says they are not available.
void registraRotina(const QString& nome, std::function<void()> rotina);
void executaRotina(const QString& nome, const QString& titulo, QWidget* parent = nullptr);

void esqueceFormularios();   // tests

} // namespace core
