#include "relogio.h"

namespace platform {
namespace {
std::optional<QDateTime> g_fixo;
}

QDateTime agora() { return g_fixo ? *g_fixo : QDateTime::currentDateTime(); }
QDate hoje() { return agora().date(); }
void fixaAgora(std::optional<QDateTime> instante) { g_fixo = std::move(instante); }

} // namespace platform
