#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

namespace platform {

// The one source of "now"; tests set it.
QDateTime agora();
QDate hoje();
void fixaAgora(std::optional<QDateTime> instante);  // nullopt returns to the system clock

} // namespace platform
