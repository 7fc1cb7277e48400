/*
 * Waits as an event filter, owned by the form as its child, for one Show event, then detaches
 * itself and runs the stored action.
 */
#include "aomostrar.h"

#include <QEvent>
#include <QWidget>

namespace sales {

void AoMostrar::instala(QWidget* form, std::function<void()> acao)
{
    form->installEventFilter(new AoMostrar(form, std::move(acao)));
}

AoMostrar::AoMostrar(QObject* form, std::function<void()> acao)
    : QObject(form)
    , m_acao(std::move(acao))
{
}

bool AoMostrar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Show && objeto == parent()) {
        objeto->removeEventFilter(this);
        // The action moves to a local first, so the call no longer needs this object.
        const auto acao = std::move(m_acao);
        deleteLater();
        acao();
    }
    return false;
}

} // namespace sales
