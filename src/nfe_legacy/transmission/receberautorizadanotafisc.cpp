#include "receberautorizadanotafisc.h"

namespace nfe_legacy::transmission {

void LancaContasReceberNotaFisc(QWidget*, const nfe::transmission::NotaNFe&, const DadosNFeControle&) {}

bool MoveContasReceberNotaFisc(QWidget*, const QString&, const QString&) { return false; }

} // namespace nfe_legacy::transmission
