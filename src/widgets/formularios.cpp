/*
 * Keeps forms and maintenance routines in two tables keyed by upper-case name, and opens them.
 * Each opening builds a new form through criaFormulario, which falls back to the placeholder for
 * an unknown name. The protected openings then run prepara, ask the gate and show the form, in
 * that order; abreFormularioModal asks no gate.
 */
#include "formularios.h"

#include "core/erros.h"
#include "placeholder.h"

#include "platform/interaction.h"

#include <QApplication>
#include <QDialog>
#include <QHash>

#include <memory>

namespace core {
namespace {
QHash<QString, FabricaFormulario>& registro()
{
    // Built at the first call, so registrations made during static initialisation find it ready.
    static QHash<QString, FabricaFormulario> r;
    return r;
}
QHash<QString, std::function<void()>>& rotinas()
{
    static QHash<QString, std::function<void()>> r;
    return r;
}
}

// A name registered again replaces the earlier factory.
void registraFormulario(const QString& nome, FabricaFormulario fabrica) { registro().insert(nome.toUpper(), std::move(fabrica)); }

bool formularioRegistrado(const QString& nome) { return registro().contains(nome.toUpper()); }

QStringList formulariosRegistrados()
{
    QStringList nomes = registro().keys();
    nomes.sort();
    return nomes;
}

QDialog* criaFormulario(const QString& nome, const QString& titulo, QWidget* parent)
{
    const auto it = registro().constFind(nome.toUpper());
    // An empty factory counts as not registered and leads to the placeholder.
    if (it != registro().constEnd() && *it) {
        if (QDialog* form = (*it)(parent))
            return form;
        throw Erro(QObject::tr("A tela %1 não pôde ser criada.").arg(nome));
    }
    return criaFormularioProvisorio(parent, nome, titulo);
}

int abreFormularioModal(const QString& nome, const QString& titulo, QWidget* parent)
{
    std::unique_ptr<QDialog> form(criaFormulario(nome, titulo, parent));
    return platform::interaction().runModal(form.get());
}

namespace {
Portao& portao()
{
    static Portao p;
    return p;
}
}

// An empty function takes the gate away.
void instalaPortao(Portao p) { portao() = std::move(p); }

namespace {

// Builds the form, lets the caller prepare it, asks the rights gate and shows it.
bool abreProtegido(const QString& nome, const QString& titulo, QWidget* parent, bool modal, bool silencioso,
                   const std::function<void(QDialog* form)>& prepara)
{
    std::unique_ptr<QDialog> form(criaFormulario(nome, titulo, parent));
    if (prepara)
        prepara(form.get());
    // A refused form has already been built and prepared; the unique_ptr destroys it here without
    // its being shown.
    if (portao() && !portao()(form.get(), silencioso))
        return false;
    if (modal) {
        platform::interaction().runModal(form.get());
        return true;
    }
    // From here the window owns itself: it outlives this call, and closing it deletes it.
    QDialog* solto = form.release();
    solto->setAttribute(Qt::WA_DeleteOnClose);
    solto->show();
    return true;
}

} // namespace

bool abreFormularioProtegido(const QString& nome, const QString& titulo, QWidget* parent, bool modal, bool silencioso)
{
    return abreProtegido(nome, titulo, parent, modal, silencioso, {});
}

bool abreFormularioProtegidoCom(const QString& nome, const QString& titulo, QWidget* parent,
                                const std::function<void(QDialog* form)>& prepara)
{
    return abreProtegido(nome, titulo, parent, true, false, prepara);
}

bool formularioAberto(const QString& nome)
{
    // Matches by objectName, so a form that does not set it to its registered name is not found;
    // hidden windows do not count.
    for (const QWidget* janela : QApplication::topLevelWidgets())
        if (janela->isVisible() && janela->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void registraRotina(const QString& nome, std::function<void()> rotina)
{
    rotinas().insert(nome.toUpper(), std::move(rotina));
}

void executaRotina(const QString& nome, const QString& titulo, QWidget* parent)
{
    const auto it = rotinas().constFind(nome.toUpper());
    if (it != rotinas().constEnd() && *it) {
        (*it)();
        return;
    }
    std::unique_ptr<QDialog> form(criaFormularioProvisorio(parent, nome, titulo));
    platform::interaction().runModal(form.get());
}

// Clears both tables; the gate stays installed.
void esqueceFormularios()
{
    registro().clear();
    rotinas().clear();
}

} // namespace core
