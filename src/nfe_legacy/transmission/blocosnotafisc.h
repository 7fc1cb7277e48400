#pragma once

#include "nfe/transmission/carregadoresnfe.h"

#include <QString>

// The issuing firm and the recipient of the older NF-e window's note being
// generated, loaded into the program's emitter and recipient groups
// (nfe::transmission::DADOS_EMITENTE_NFE, DADOS_DESTINATARIO_NFE), checked
// one value after the other and cleaned for the NF-e. A failing check leaves
// its text in MENSAGEM_ERRO_NFE and the group empty; nothing is written to the
// database. Queries run on the program's connection; their errors go to the
// caller.
namespace nfe_legacy::transmission {

using nfe::transmission::DADOS_DESTINATARIO_NFE;
using nfe::transmission::DADOS_EMITENTE_NFE;
using nfe::transmission::LIMPA_DADOS_DESTINATARIO;   // keeps DEST_NAO_CONTRIBUINTE
using nfe::transmission::LIMPA_DADOS_EMITENTE;

// Why the last fill (or array builder) refused the note; emptied when a fill starts.
QString& MENSAGEM_ERRO_NFE();

// The firm EMP_COD = codigo (a whole number; any other text finds none).
bool PREENCHE_DADOS_EMITENTE(const QString& codigo);
// The customer CLICOD = codigo (the same).
bool PREENCHE_DADOS_DESTINATARIO(const QString& codigo);

} // namespace nfe_legacy::transmission
