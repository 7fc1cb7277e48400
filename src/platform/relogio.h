#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>
#include <optional>

namespace platform {

// The one source of "now"; tests set it.
QDateTime agora();
QDate hoje();
void fixaAgora(std::optional<QDateTime> instante);  // nullopt returns to the system clock

// Waits the given milliseconds while the window keeps processing its events.
// While a test fixed the clock, the clock moves forward by that time instead and
// nothing sleeps. Every wait for an outside program's files goes through here.
void aguarda(int ms);
// Work run at every wait step (a test's in-process stand-in of an outside
// program); empty: none. Returns the one replaced.
using PassoDeEspera = std::function<void()>;
PassoDeEspera setPassoDeEspera(PassoDeEspera passo);

} // namespace platform
