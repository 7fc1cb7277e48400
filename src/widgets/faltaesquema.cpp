/*
 * Reports a missing column or table to the operator and closes the window where it happened. Two
 * dynamic properties on the window carry the state: one marks the main window, the other is set
 * only while close() runs.
 */
#include "faltaesquema.h"

#include "platform/interaction.h"

#include <QVariant>
#include <QWidget>

namespace core {
namespace {

constexpr const char* Principal = "korvanto_janela_principal";
constexpr const char* FechadaPeloPrograma = "korvanto_fechada_pelo_sistema";

QWidget* janelaDe(QObject* o)
{
    // The receiver may be a timer or an action, so the nearest widget among its ancestors gives
    // the window.
    for (; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    return nullptr;
}

} // namespace

bool TrataFaltaNoEsquema(QObject* receptor, const std::exception& erro)
{
    const auto falta = FaltaNoEsquema(erro);
    if (!falta)
        return false;
    QWidget* janela = janelaDe(receptor);
    const bool principal = janela && janela->property(Principal).toBool();
    platform::interaction().show(janela, {QStringLiteral("Atenção"),
                                          MensagemFaltaNoEsquema(*falta, janela && !principal),
                                          platform::Icon::Warning});
    if (janela && !principal) {
        janela->setProperty(FechadaPeloPrograma, true);   // read by the window's close event, within close()
        janela->close();
        // An invalid QVariant removes the property, so a window that stays open asks as usual next
        // time.
        janela->setProperty(FechadaPeloPrograma, QVariant());
    }
    return true;
}

void marcaJanelaPrincipal(QWidget* janela) { janela->setProperty(Principal, true); }

bool FechadaPeloSistema(const QWidget* janela) { return janela && janela->property(FechadaPeloPrograma).toBool(); }

} // namespace core
