/*
 * Keeps one shared hook, returned by reference so callers can assign it.
 */
#include "conclusao.h"

namespace sales {

ConclusaoOrcamento& ConcluiOrcamentoNaNota()
{
    static ConclusaoOrcamento gancho;
    return gancho;
}

} // namespace sales
