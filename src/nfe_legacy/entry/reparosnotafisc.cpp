/*
 * Passes an item description to the shared text repair with its own character list.
 */
#include "reparosnotafisc.h"

namespace nfe_legacy::entry {

QString REPARA_DESCRICAO_PRODUTO_NFE(const QString& texto)
{
    return nfe::entry::ReparaTextoNFe(texto, u"\"`][{}^~*\\|!@#$%¨&(),;?´<>+º:=");
}

} // namespace nfe_legacy::entry
