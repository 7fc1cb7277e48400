#pragma once

#include "nfe/entry/reparosnfe.h"

#include <QString>

// The older NF-e window's text repairs: the accent repairs are the NF-e
// window's; its item description repair removes more punctuation.
namespace nfe_legacy::entry {

using nfe::entry::REPARA_ACENTUACAO;
using nfe::entry::REPARA_ACENTUACAO2;

// The accent repair, then the apostrophe becomes a blank and
// " ` ] [ { } ^ ~ * \ | ! @ # $ % ¨ & ( ) , ; ? ´ < > + º : = are removed.
QString REPARA_DESCRICAO_PRODUTO_NFE(const QString& texto);

} // namespace nfe_legacy::entry
