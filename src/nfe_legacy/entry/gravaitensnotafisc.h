#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

namespace core {
class Conexao;
class Grade;
}

// Saving the item rows of the older NF-e window: ITEM_NFE from the item grid
// (cells by caption) and the import declarations of each line's tagged text
// into ITEM_NFE_DI and ITEM_NFE_DI_AD.
namespace nfe_legacy::entry {

// ITEM_NFE's written columns and the grid caption of each, in order; the
// columns marked in numeros take the cell as an amount with two decimals.
struct ColunaItemNotaFisc {
    QString coluna;
    QString titulo;   // empty: ITEMNFE_EMI, ITEMNFE_COD and ITEMNFE_CUPOM
    bool numero = false;
};
const QList<ColunaItemNotaFisc>& ColunasItemNotaFisc();

// The item lines of the grid apart from it: the captions of row 0 and the
// cells of rows 1 to Rows - 2.
struct LinhasItensNotaFisc {
    QStringList titulos;
    QList<QStringList> linhas;
};
LinhasItensNotaFisc LinhasDaGradeNotaFisc(const core::Grade& itens);

// The first item line (its "ITEM") whose declaration text lacks the closing
// "</ADIC>" of a declaration or "</DRAW>" of an addition; none when every text is whole.
std::optional<QString> ItemComDeclaracaoAberta(const LinhasItensNotaFisc& itens);
// "A declaração de importação do item N está incompleta, verifique."
QString MensagemDeclaracaoAberta(const QString& item);

// Replaces the note's item, declaration and addition rows by the lines (at most 101 declarations per line and 101 additions per
// declaration), one multi-row insert per table. Runs inside the caller's
// transaction (its own when none is open). A line whose declaration text is
// not whole raises ErroValorRecusado before any statement runs.
void GravaItensNotaFisc(core::Conexao& cx, const QString& emitente, const QString& codigoNota,
                        const LinhasItensNotaFisc& itens);

} // namespace nfe_legacy::entry
