/*
 * Supplies the current time and a wait that keeps events running, both of which follow a pinned
 * instant when fixaAgora has set one.
 */
#include "relogio.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace platform {
namespace {
std::optional<QDateTime> g_fixo;
PassoDeEspera g_passo;

void processaEventos()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (g_passo) {
        const PassoDeEspera passo = g_passo;   // the step may replace itself
        passo();
    }
}
} // namespace

QDateTime agora() { return g_fixo ? *g_fixo : QDateTime::currentDateTime(); }
QDate hoje() { return agora().date(); }
void fixaAgora(std::optional<QDateTime> instante) { g_fixo = std::move(instante); }

void aguarda(int ms)
{
    if (ms < 0)
        ms = 0;
    // With a pinned clock nothing sleeps: events run once and the clock moves on by ms.
    if (g_fixo) {
        processaEventos();
        // Tested again because an event or the step may have unpinned the clock meanwhile.
        if (g_fixo)
            g_fixo = g_fixo->addMSecs(ms);
        return;
    }
    const QDeadlineTimer prazo(ms);
    // The body runs before the test, so even aguarda(0) processes events once.
    do {
        processaEventos();
        const qint64 resta = prazo.remainingTime();
        if (resta > 0)
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(resta, 10)));
    } while (!prazo.hasExpired());
}

PassoDeEspera setPassoDeEspera(PassoDeEspera passo)
{
    PassoDeEspera antigo = std::move(g_passo);
    g_passo = std::move(passo);
    return antigo;
}

} // namespace platform
