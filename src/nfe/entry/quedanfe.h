#pragma once

#include "rascunhonfe.h"

#include <QString>

#include <optional>

namespace core {
class Conexao;
}

// The crash copy of the note being typed: the seven QUEDA_NFE tables, one copy
// per terminal, shared with the older NF-e form (which leaves the referenced
// documents, the places, the positions and the identity empty).
namespace nfe::entry {

// A copy as read back: the note's fields, and what the window reloads through
// its own loaders (the issuer by code, the recipient by code and kind).
struct QuedaNFe {
    RascunhoNFe nota;
    QString emitente;       // QNFE_EMITENTE: EMP_COD, empty when none
    QString destinatario;   // QNFE_DESTINATARIO: recipient code
    bool fornecedor = false;   // QNFE_REGIME is "FORNECEDOR"
};

// Rewrites the copy of this terminal in one transaction: its rows deleted, the
// new rows inserted with one multi-row insert per table. The transaction reads
// committed rows only and finds the rows by the terminal columns' index, so it
// locks this terminal's rows alone and never waits for another terminal's copy;
// one the server ends for a deadlock or a lock wait runs again. A failure
// leaves the previous copy as it was and is raised. Texts longer than their
// column are cut.
void GravaQuedaNFe(core::Conexao& cx, const QString& terminal, const RascunhoNFe& nota);
// The copy of this terminal; empty when it has no header row. Amounts come back
// with `casas` decimals where the NF-e decimals apply.
std::optional<QuedaNFe> LeQuedaNFe(core::Conexao& cx, const QString& terminal, int casas);
// Deletes this terminal's rows from the seven tables, in the same way; inside a
// running transaction (a save's) it joins it.
void ApagaQuedaNFe(core::Conexao& cx, const QString& terminal);

// QNFE_ORIGEM: "série|número|emitente|carimbo" of a stored note, empty for a new
// one; anything else reads as a new note.
QString OrigemDaIdentidade(const IdentidadeNFe& identidade);
IdentidadeNFe IdentidadeDaOrigem(const QString& origem);

} // namespace nfe::entry
