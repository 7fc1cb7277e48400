/*
 * Reads the customer and the product lines of a quote or of a service call, as the source of a
 * note. Each reader runs one joined query, takes the customer from the first row and turns every
 * row into an item; no rows means no source. They differ in the CFOPs: a quote looks them up in
 * the taxation of each product, a call derives them from the product's own code.
 */
#include "origensnotafisc.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/registros.h"
#include "products/produtostributacao.h"

namespace nfe_legacy::entry {

std::optional<OrigemNotaFisc> LeOrcamentoNotaFisc(core::Conexao& cx, const QString& codigo, const QString& emitente)
{
    if (codigo.trimmed().isEmpty())
        return std::nullopt;
    // The inner joins drop an item whose product is not registered, and a quote left with no rows
    // counts as not found.
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT ORC_CLI, ABS(ITORC_ITEM) AS ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL, "
                       "PROD_NOME, PROD_NCM FROM ORCAMENTO "
                       "JOIN ITEM_ORCAMENTO ON ORC_COD = ITORC_COD "
                       "JOIN PRODUTOS ON ITORC_PROD = PROD_CODIGO "
                       "WHERE ORC_COD = ? ORDER BY ABS(ITORC_ITEM)"),
        {codigo.trimmed()});
    if (r.eof())
        return std::nullopt;
    OrigemNotaFisc o;
    // The customer repeats on each joined row, so it is read once, before the loop moves on.
    o.cliente = r.texto(QStringLiteral("ORC_CLI"));
    for (; !r.eof(); r.proximo()) {
        ItemOrigemNotaFisc i;
        i.item = r.texto(QStringLiteral("ITEM"));
        i.codigo = r.texto(QStringLiteral("ITORC_PROD"));
        i.descricao = r.texto(QStringLiteral("PROD_NOME"));
        i.unitario = r.texto(QStringLiteral("ITORC_UNIT"));
        i.quantidade = r.texto(QStringLiteral("ITORC_QTD"));
        i.total = r.texto(QStringLiteral("ITORC_TOTAL"));
        i.ncm = r.texto(QStringLiteral("PROD_NCM"));
        o.itens.append(i);
    }
    // The issuer's taxation row, else the one for any issuer: the CFOPs the
    // manual entry and the tax fill read for the same product.
    for (ItemOrigemNotaFisc& i : o.itens) {
        if (const auto t = products::TributacaoEmpresaOuGeral(cx, i.codigo.trimmed(), emitente.trimmed())) {
            i.cfopDentro = t->PROD_CFOP;
            i.cfopFora = t->PROD_CFOPFORA;
        }
    }
    return o;
}

// Only the first digit changes, 5 for a sale inside the state and 6 for one outside: both "5102"
// and "6102" give 5102 here and 6102 below. An empty product code gives the digit alone.
QString CfopDentroDoChamadoNotaFisc(const QString& cfopProduto) { return QStringLiteral("5") + cfopProduto.right(3); }
QString CfopForaDoChamadoNotaFisc(const QString& cfopProduto) { return QStringLiteral("6") + cfopProduto.right(3); }

std::optional<OrigemNotaFisc> LeChamadoNotaFisc(core::Conexao& cx, const QString& codigo, const QString& empresa)
{
    // CH_CODIGO is a number column: a text such as "12a" would be read as 12.
    const std::optional<qlonglong> numero = core::InteiroDigitado(codigo);
    if (!numero || empresa.trimmed().isEmpty())
        return std::nullopt;
    // Calls are matched by number and company together, in the join as well as in the filter. Only
    // products marked 'S' in PROD_UTIL_NOTA come through, so a call whose products all lack the
    // mark returns nothing.
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT CH_CODIGOCLIENTE, ABS(PRODCH_ITEM) AS ITEM, PRODCH_PROD, PRODCH_DSC, PRODCH_UNIT, "
                       "PRODCH_QTD, PRODCH_TOTAL, PROD_NCM, PROD_CFOP FROM CHAMADOS "
                       "JOIN PRODUTOS_CHAMADO ON CH_CODIGO = PRODCH_CHAMADO AND CH_EMP = PRODCH_EMP "
                       "JOIN PRODUTOS ON PRODCH_PROD = PROD_CODIGO "
                       "WHERE PROD_UTIL_NOTA = 'S' AND CH_CODIGO = ? AND CH_EMP = ? ORDER BY ABS(PRODCH_ITEM)"),
        {*numero, empresa.trimmed()});
    if (r.eof())
        return std::nullopt;
    OrigemNotaFisc o;
    o.cliente = r.texto(QStringLiteral("CH_CODIGOCLIENTE"));
    for (; !r.eof(); r.proximo()) {
        ItemOrigemNotaFisc i;
        i.item = r.texto(QStringLiteral("ITEM"));
        i.codigo = r.texto(QStringLiteral("PRODCH_PROD"));
        // The description comes from the line of the call, unlike the quote, which takes the
        // product's registered name.
        i.descricao = r.texto(QStringLiteral("PRODCH_DSC"));
        i.unitario = r.texto(QStringLiteral("PRODCH_UNIT"));
        i.quantidade = r.texto(QStringLiteral("PRODCH_QTD"));
        i.total = r.texto(QStringLiteral("PRODCH_TOTAL"));
        i.ncm = r.texto(QStringLiteral("PROD_NCM"));
        const QString cfop = r.texto(QStringLiteral("PROD_CFOP"));
        i.cfopDentro = CfopDentroDoChamadoNotaFisc(cfop);
        i.cfopFora = CfopForaDoChamadoNotaFisc(cfop);
        o.itens.append(i);
    }
    return o;
}

int ProdutosDeNotaDoChamado(core::Conexao& cx, const QString& empresa, const QString& codigo)
{
    const std::optional<qlonglong> numero = core::InteiroDigitado(codigo);
    if (!numero || empresa.trimmed().isEmpty())
        return 0;
    // Joins and conditions are those of LeChamadoNotaFisc, so the count equals the items it would
    // return; keep the two alike. COUNT without grouping answers exactly one row, which is why the
    // field is read without an end test.
    return cx.consulta(QStringLiteral("SELECT COUNT(*) FROM CHAMADOS "
                                      "JOIN PRODUTOS_CHAMADO ON CH_CODIGO = PRODCH_CHAMADO AND CH_EMP = PRODCH_EMP "
                                      "JOIN PRODUTOS ON PRODCH_PROD = PROD_CODIGO "
                                      "WHERE PROD_UTIL_NOTA = 'S' AND CH_CODIGO = ? AND CH_EMP = ?"),
                       {*numero, empresa.trimmed()})
        .campo(0)
        .toInt();
}

} // namespace nfe_legacy::entry
