#pragma once

#include "rascunhonfe.h"

#include <QString>

#include <optional>

namespace core {
class Conexao;
}

// The crash copy of the note being typed: the seven QUEDA_NFE tables, one copy
// per terminal, shared with the older NF-e form (which leaves the referenced
// documents and the places empty, writes its volume boxes as one volume and
// its own item columns, and keeps the identity of its note in edit too).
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
// The older NF-e window's item rows: QUEDA_NFE_PRODUTOS columns by name and
// one row of cell texts per item, in grid order (terminal and position are
// added). QNFEPROD_UNITARIO, QNFEPROD_QTD and QNFEPROD_TOTAL are written as
// amounts, QNFEPROD_DI whole, the other texts cut to their columns.
struct ProdutosQueda {
    QStringList colunas;
    QList<QStringList> linhas;
};
// The older window's copy, written in the same way: its volume boxes (the
// first of nota.volumes) as plain texts, its item rows instead of nota.itens.
void GravaQuedaNFe(core::Conexao& cx, const QString& terminal, const RascunhoNFe& nota, const ProdutosQueda& produtos);
// The copy of this terminal; empty when it has no header row. Amounts come back
// with `casas` decimals where the NF-e decimals apply.
std::optional<QuedaNFe> LeQuedaNFe(core::Conexao& cx, const QString& terminal, int casas);
// The older window's copy: its item rows read into produtos.linhas by the
// columns of produtos.colunas, in the order they were written, instead of
// nota.itens; QNFEPROD_UNITARIO and QNFEPROD_TOTAL with `casas` decimals,
// QNFEPROD_QTD as the plain number, QNFEPROD_DI as its stored UTF-8 text, the
// others as stored.
std::optional<QuedaNFe> LeQuedaNFe(core::Conexao& cx, const QString& terminal, int casas, ProdutosQueda& produtos);
// Deletes this terminal's rows from the seven tables, in the same way; inside a
// running transaction (a save's) it joins it.
void ApagaQuedaNFe(core::Conexao& cx, const QString& terminal);

// QNFE_ORIGEM: "série|número|emitente|carimbo" of a stored note, empty for a new
// one; anything else reads as a new note.
QString OrigemDaIdentidade(const IdentidadeNFe& identidade);
IdentidadeNFe IdentidadeDaOrigem(const QString& origem);

} // namespace nfe::entry
