#include "cadastros.h"

#include "abatransmissao.h"

namespace nfe::transmission {

void registraFormularios() { instalaLadoTransmissao(); }

} // namespace nfe::transmission
