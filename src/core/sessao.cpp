/*
 * Keeps one process-wide record of the logged-in operator, reset by assigning a blank one.
 */
#include "sessao.h"

namespace core {
namespace {
Sessao g_sessao;
}
Sessao& sessao() { return g_sessao; }
void reiniciaSessao() { g_sessao = Sessao {}; }
} // namespace core
