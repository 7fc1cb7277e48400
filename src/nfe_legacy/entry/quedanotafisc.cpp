/*
 * Reads an item grid into a list of column names and one list of cell texts per item row. A fixed
 * table of caption and column pairs drives the reading: each caption is looked up once, and the
 * position found serves for all rows. Names and cells are matched by position alone, so both lists
 * must grow together and in the same order. The texts go out as the grid holds them, with no
 * conversion or check.
 */
#include "quedanotafisc.h"

#include "widgets/grade.h"
#include "widgets/modgrade.h"

namespace nfe_legacy::entry {

// The first text of a pair is the search key in the grid and the second goes out as the column
// name. A caption renamed in the grid but not here would drop its column from the result without
// an error.
const QVector<QPair<QString, QString>>& ColunasQuedaNotaFisc()
{
    // Built on the first call and kept for the life of the program, which is what lets the
    // function return a reference.
    static const QVector<QPair<QString, QString>> colunas = {
        {QStringLiteral("ITEM"), QStringLiteral("QNFEPROD_ITEM")},
        {QStringLiteral("CÓDIGO."), QStringLiteral("QNFEPROD_CODIGO")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("QNFEPROD_DESCRICAO")},
        {QStringLiteral("VAL.UNIT."), QStringLiteral("QNFEPROD_UNITARIO")},
        {QStringLiteral("QTD"), QStringLiteral("QNFEPROD_QTD")},
        {QStringLiteral("VAL.TOTAL"), QStringLiteral("QNFEPROD_TOTAL")},
        {QStringLiteral("NÃO COMPÕE TOTAL"), QStringLiteral("QNFEPROD_COMPOE")},
        {QStringLiteral("CFOP DENTRO"), QStringLiteral("QNFEPROD_CFOPD")},
        {QStringLiteral("CFOP FORA"), QStringLiteral("QNFEPROD_CFOPF")},
        {QStringLiteral("NCM"), QStringLiteral("QNFEPROD_NCM")},
        {QStringLiteral("CST"), QStringLiteral("QNFEPROD_CST")},
        {QStringLiteral("ALIQUOTA APLICAVEL"), QStringLiteral("QNFEPROD_ALIQ_APLICAVEL")},
        {QStringLiteral("CREDITO ICMS"), QStringLiteral("QNFEPROD_CREDITO_ICMS")},
        {QStringLiteral("MOTIVO DESONERAÇÃO"), QStringLiteral("QNFEPROD_MOTIVO_DESONERACAO")},
        {QStringLiteral("MODAL. ICMS"), QStringLiteral("QNFEPROD_MODALIDADE_ICMS")},
        {QStringLiteral("RED. BC ICMS"), QStringLiteral("QNFEPROD_REDUCAO_BC_ICMS")},
        {QStringLiteral("ALIQ. ICMS"), QStringLiteral("QNFEPROD_ALIQ_ICMS")},
        {QStringLiteral("BC ICMS"), QStringLiteral("QNFEPROD_BC_ICMS")},
        {QStringLiteral("VAL. ICMS"), QStringLiteral("QNFEPROD_VALOR_ICMS")},
        {QStringLiteral("BC ICMS ST RETIDO"), QStringLiteral("QNFEPROD_BC_ICMS_DT_RETIDO")},
        {QStringLiteral("ICMS ST RETIDO"), QStringLiteral("QNFEPROD_ICMS_ST_RETIDO")},
        {QStringLiteral("MODAL. ICMS ST"), QStringLiteral("QNFEPROD_MODALIDADE_ICMS_ST")},
        {QStringLiteral("RED. BC ICMS ST"), QStringLiteral("QNFEPROD_REDUCAO_BC_ICMS_ST")},
        {QStringLiteral("MARG. VALOR ADIC"), QStringLiteral("QNFEPROD_MARGEM_VALOR_ADICIONAL")},
        {QStringLiteral("ALIQ. ICMS ST"), QStringLiteral("QNFEPROD_ALIQ_ICMS_ST")},
        {QStringLiteral("BC ICMS ST"), QStringLiteral("QNFEPROD_BC_ICMS_ST")},
        {QStringLiteral("VAL. ICMS ST"), QStringLiteral("QNFEPROD_VALOR_ICMS_ST")},
        {QStringLiteral("SEGURO"), QStringLiteral("QNFEPROD_SEGURO")},
        {QStringLiteral("FRETE"), QStringLiteral("QNFEPROD_FRETE")},
        {QStringLiteral("DESCONTO"), QStringLiteral("QNFEPROD_DESCONTO")},
        {QStringLiteral("OUTRAS DESPESAS"), QStringLiteral("QNFEPROD_DESPESAS")},
        {QStringLiteral("NOTA DE ENTRADA"), QStringLiteral("QNFEPROD_NOTA_ENT")},
        {QStringLiteral("SETOR"), QStringLiteral("QNFEPROD_SETOR")},
        {QStringLiteral("OPS"), QStringLiteral("QNFEPROD_OPS")},
        {QStringLiteral("MODELO"), QStringLiteral("QNFEPROD_MODELO")},
        {QStringLiteral("MÃO-DE-OBRA R$"), QStringLiteral("QNFEPROD_MAO_OBRA")},
        {QStringLiteral("TOTAL MÃO-DE-OBRA R$"), QStringLiteral("QNFEPROD_TOT_MAO_OBRA")},
        {QStringLiteral("CST IPI"), QStringLiteral("QNFEPROD_CST_IPI")},
        {QStringLiteral("TIPO IPI"), QStringLiteral("QNFEPROD_TIPO_IPI")},
        {QStringLiteral("BC IPI/QTD IPI"), QStringLiteral("QNFEPROD_BC_QTD_IPI")},
        {QStringLiteral("ALIQ. IPI/VAL. UNI."), QStringLiteral("QNFEPROD_ALIQ_VAL_IPI")},
        {QStringLiteral("TOTAL IPI"), QStringLiteral("QNFEPROD_TOTAL_IPI")},
        {QStringLiteral("TIPO"), QStringLiteral("QNFEPROD_TIPO")},
        {QStringLiteral("CODIGO ANP"), QStringLiteral("QNFEPROD_COD_ANP")},
        {QStringLiteral("UF COMBUSTIVEL"), QStringLiteral("QNFEPROD_UF_ANP")},
        {QStringLiteral("DECLARAÇÃO IMPORTAÇÃO"), QStringLiteral("QNFEPROD_DI")},
        {QStringLiteral("II BASE CALCULO"), QStringLiteral("QNFEPROD_VAL_II_BC")},
        {QStringLiteral("II DESP. ADUAN."), QStringLiteral("QNFEPROD_VAL_II_DESP")},
        {QStringLiteral("II IOF"), QStringLiteral("QNFEPROD_VAL_II_IOF")},
        {QStringLiteral("II TOTAL"), QStringLiteral("QNFEPROD_VAL_II")},
    };
    return colunas;
}

// Settles first which columns exist, then reads the rows. A grid of 5 rows gives lines for rows 1,
// 2 and 3: row 0 holds the captions and the last row is left out. With 2 rows or fewer the column
// names still come back, but no lines.
nfe::entry::ProdutosQueda ProdutosQuedaNotaFisc(const core::Grade& itens)
{
    nfe::entry::ProdutosQueda p;
    // Runs parallel to p.colunas: indices[k] is the grid position of the cells for p.colunas[k].
    QVector<int> indices;
    for (const auto& [titulo, coluna] : ColunasQuedaNotaFisc()) {
        const QString c = core::ColunaPorTitulo(&itens, titulo);
        // A caption the grid lacks is skipped before either list grows. Otherwise toInt() on the
        // empty text would give 0, and the cells of column 0 would go out under this name.
        if (c.isEmpty())
            continue;
        p.colunas << coluna;
        indices << c.toInt();
    }
    for (int i = 1; i < itens.Rows() - 1; ++i) {
        QStringList linha;
        linha.reserve(indices.size());
        // Follows the order of indices, so a line has as many texts as p.colunas has names, empty
        // cells included.
        for (int c : indices)
            linha << itens.TextMatrix(i, c);
        p.linhas.append(linha);
    }
    return p;
}

} // namespace nfe_legacy::entry
