/*
 * Deletes the rows of three child tables that no longer match a note header, all in one
 * transaction.
 */
#include "divergenciasnotafisc.h"

#include "core/conexao.h"

#include <QString>

namespace nfe_legacy::entry {

void ApagaLinhasSemCabecalhoNotaFisc(core::Conexao& cx)
{
    // Table, note code column and issuer column; these fixed names are what fills %1, %2 and %3.
    const struct {
        const char* tabela;
        const char* codigo;
        const char* emitente;
    } filhas[] = {{"ITEM_NFE", "ITEMNFE_COD", "ITEMNFE_EMI"},
                  {"DUPLICATA_NFE", "DUP_NFE", "DUP_EMITENTE"},
                  {"CUPOM_NFE", "NFE_CODIGO", "NFE_EMI"}};
    // The header found by its key (series, number, issuer), so each row costs
    // one index look-up.
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        // ABS turns the zero-filled text into a number: "001000000123" is matched with series 1
        // and number 123.
        for (const auto& f : filhas)
            cx.executa(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM NOTA_FISCAL_ELETRONICA n WHERE "
                                      "n.NFE_SERIE = ABS(LEFT(%1.%2, 3)) AND n.NFE_NUMERO = ABS(RIGHT(%1.%2, 9)) AND "
                                      "n.NFE_EMITENTE = %1.%3)")
                           .arg(QLatin1String(f.tabela), QLatin1String(f.codigo), QLatin1String(f.emitente)));
        // A single commit after the last table, so the three deletes take effect together.
        tx.commit();
    });
}

} // namespace nfe_legacy::entry
