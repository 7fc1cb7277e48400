#pragma once

#include <QString>

namespace core {

// Text in an "@" format, the placeholders filled from the right: "123" in
// "@@@@@" gives "  123"; characters beyond the placeholders go before the first.
QString FormataArroba(const QString& texto, const QString& formato);

} // namespace core
