/*
 * Prints helpdesk calls, either one by its code or a list in sequence. Calls with product lines
 * and calls without them use different layouts and queries, so both functions first find out which
 * kind they have. The rows then go to relatorioDeChamados, which fills the fixed captions and
 * takes over the record set, and the result is previewed. Because the rows are moved there,
 * whatever else is needed from them must be read beforehand.
 */
#include "impressaochamado.h"

#include "abertura.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/datas.h"
#include "reports/engine/relatorio.h"

namespace helpdesk {
namespace {

// The customer's columns the header boxes show, read from the customer's row.
const QString COLUNAS_CLIENTE_IMPRESSAO = QStringLiteral("C.CLIBAI, C.CLIEND, C.CLISEG, C.CLITEL2");

// The fragment ends with a comma so it can stand directly before H.*, and is empty when the
// subtype is not wanted. Type "REDE" with subtype "CABO" prints as "REDE / CABO"; a null or empty
// subtype leaves just "REDE".
QString colunaTipo(bool tipoComSubtipo)
{
    return tipoComSubtipo ? QStringLiteral("CASE WHEN COALESCE(H.CH_TIPOSUBCHAMADA, '') = '' THEN H.CH_TIPOCHAMADA "
                                           "ELSE CONCAT(H.CH_TIPOCHAMADA, ' / ', H.CH_TIPOSUBCHAMADA) END AS CH_TIPOCHAMADA, ")
                          : QString();
}

// The layout of one run: the status and forecast captions from its first row,
// the installation's name (and, without products, its CNPJ and address).
reports::Relatorio relatorioDeChamados(core::Registros rs, bool comProdutos)
{
    reports::Relatorio r = reports::Relatorio::daArea(
        QStringLiteral("helpdesk"), comProdutos ? QStringLiteral("ACTVCHAMADOCOMPRODUTO") : QStringLiteral("ACTVCHAMADO"));
    // The captions below are read from the current row, so the set must have at least one. Both
    // callers check for an empty result before coming here.
    rs.primeiro();
    r.elemento(QStringLiteral("fldStatus")).texto = SituacaoImpressa(rs.texto(QStringLiteral("CH_STATUS")));
    const auto previsao = core::DataDoValor(rs.campo(QStringLiteral("CH_DATAPREVISAO")));
    r.elemento(QStringLiteral("fldPrevisao")).texto =
        previsao ? previsao->toString(QStringLiteral("dd/MM/yyyy")) : QString();
    const core::ConfiguracaoIni& ini = core::ini();
    r.elemento(QStringLiteral("fldEmpresa")).texto = ini.INI_EMPRESA.toUpper();
    // The CNPJ and address are filled only for the layout without products.
    if (!comProdutos) {
        r.elemento(QStringLiteral("fldCnpj")).texto = ini.INI_CNPJ;
        r.elemento(QStringLiteral("fldEndereco")).texto =
            (QStringLiteral("End:   ") + ini.INI_ENDERECO + QStringLiteral("   Telf:  ") + ini.INI_TELEFONE).toUpper();
    }
    // Must stay last: the move empties rs, and the status and forecast are read from it above.
    r.defineRegistros(std::move(rs));
    return r;
}

} // namespace

// Spaces and case are ignored, so " f " gives "FECHADO". An unknown code prints as blank.
QString SituacaoImpressa(const QString& situacao)
{
    const QString s = situacao.trimmed().toUpper();
    if (s == u"A")
        return QStringLiteral("ABERTA");
    if (s == u"F")
        return QStringLiteral("FECHADO");
    if (s == u"I")
        return QStringLiteral("CANCELADO");
    return {};
}

// Counts the product lines first because the answer decides the layout, the query and where the
// customer's system comes from. A code that matches no call of the firm ends quietly without a
// preview.
void ImprimeChamadoSemPerguntar(QWidget* pai, const QString& empresa, qlonglong codigo, bool tipoComSubtipo)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString chamado = QString::number(codigo);
    const core::Registros conta = cx.consulta(
        QStringLiteral("SELECT COUNT(*) FROM PRODUTOS_CHAMADO WHERE prodch_emp = ? AND prodch_chamado = ?"),
        {empresa, chamado});
    const bool comProdutos = !conta.eof() && conta.texto(0).toLongLong() > 0;
    // The first column is the occurrence the printout shows; the call's own
    // columns follow (a later column of the same name is not the one read).
    const QString inicio = QStringLiteral("SELECT ") + colunaTipo(tipoComSubtipo);
    core::Registros rs;
    // The inner join yields one row per product line, with the call's columns repeated on each.
    // ABS sorts the items by numeric value, so item 10 follows item 9 even where the numbers are
    // held as text. The customer is a left join, so a call whose customer is not registered still
    // prints.
    if (comProdutos)
        rs = cx.consulta(inicio + QStringLiteral("H.*, ") + COLUNAS_CLIENTE_IMPRESSAO
                             + QStringLiteral(", P.prodch_item AS ITEM, P.prodch_prod AS CODIGO, P.prodch_dsc AS DESCRICAO, "
                                              "P.prodch_unit AS UNIT, P.prodch_qtd AS QTD, P.prodch_total AS TOTAL "
                                              "FROM CHAMADOS H INNER JOIN PRODUTOS_CHAMADO P "
                                              "ON P.prodch_chamado = H.CH_CODIGO AND P.prodch_emp = H.CH_EMP "
                                              "LEFT JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE "
                                              "WHERE H.CH_EMP = ? AND H.CH_CODIGO = ? ORDER BY ABS(P.prodch_item)"),
                         {empresa, codigo});
    else
        rs = cx.consulta(inicio + QStringLiteral("H.*, ") + COLUNAS_CLIENTE_IMPRESSAO
                             + QStringLiteral(" FROM CHAMADOS H LEFT JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE "
                                              "WHERE H.CH_EMP = ? AND H.CH_CODIGO = ?"),
                         {empresa, codigo});
    if (rs.eof())
        return;

    // The customer code has to be taken before rs is moved into the report. The system name is
    // looked up only for the layout without products, the one whose fldSistema is set below.
    const qlonglong cliente = rs.texto(QStringLiteral("CH_CODIGOCLIENTE")).toLongLong();
    const QString sistema = comProdutos ? QString() : LeSistemasDoCliente(cliente).chamado;
    reports::Relatorio r = relatorioDeChamados(std::move(rs), comProdutos);
    if (!comProdutos)
        r.elemento(QStringLiteral("fldSistema")).texto = sistema;
    r.visualiza(pai);
}

// Sorts the codes into two groups and shows up to two previews, the calls with products first. It
// returns false as soon as a group's query finds no rows, which can happen after the first preview
// was shown. An empty list shows nothing and returns true.
bool ImprimeChamadosEmSequencia(QWidget* pai, const QString& empresa, const QList<qlonglong>& codigos)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    QList<qlonglong> comProdutos, semProdutos;
    for (qlonglong codigo : codigos) {
        // A code repeated in the list is printed once.
        if (comProdutos.contains(codigo) || semProdutos.contains(codigo))
            continue;
        const bool tem = !cx.consulta(QStringLiteral("SELECT 1 FROM PRODUTOS_CHAMADO WHERE prodch_chamado = ? "
                                                     "AND prodch_emp = ? LIMIT 1"),
                                      {QString::number(codigo), empresa})
                              .eof();
        (tem ? comProdutos : semProdutos) << codigo;
    }
    // Returns the placeholders for an IN list and appends the codes to valores in the same step,
    // so the two cannot get out of line. Codes 12, 15 and 20 give "?, ?, ?", and valores, which
    // already holds the firm, becomes the firm, 12, 15, 20. The firm must be there first because
    // its placeholder precedes the IN list.
    const auto marcas = [](const QList<qlonglong>& l, QVariantList& valores) {
        QStringList m;
        for (qlonglong c : l) {
            m << QStringLiteral("?");
            valores << c;
        }
        return m.join(QStringLiteral(", "));
    };
    // The customer's columns and the name of his system.
    const QString cliente = QStringLiteral(
        "C.CLIBAI, C.CLIEND, C.CLISEG, C.CLITELTRAB AS CLITEL2, S.NOME AS clisistema");
    // Left joins keep a call in the printout when its customer or the customer's system is
    // missing.
    const QString juncaoCliente = QStringLiteral(
        " LEFT JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE "
        "LEFT JOIN SISTEMAS_CLIENTES SC ON SC.CODIGO_CLIENTE = C.CLICOD "
        "LEFT JOIN SISTEMAS S ON S.CODIGO = SC.CODIGO_SISTEMA ");
    for (const bool produtos : {true, false}) {
        const QList<qlonglong>& lista = produtos ? comProdutos : semProdutos;
        if (lista.isEmpty())
            continue;
        QVariantList valores {empresa};
        const QString em = marcas(lista, valores);
        core::Registros rs = cx.consulta(
            produtos ? QStringLiteral("SELECT H.*, ") + cliente
                           + QStringLiteral(", P.prodch_item AS ITEM, P.prodch_prod AS CODIGO, P.prodch_dsc AS DESCRICAO, "
                                            "P.prodch_unit AS UNIT, P.prodch_qtd AS QTD, P.prodch_total AS TOTAL "
                                            "FROM CHAMADOS H INNER JOIN PRODUTOS_CHAMADO P "
                                            "ON P.prodch_chamado = H.CH_CODIGO AND P.prodch_emp = H.CH_EMP")
                           + juncaoCliente + QStringLiteral("WHERE H.CH_EMP = ? AND H.CH_CODIGO IN (") + em
                           + QStringLiteral(")")
                     : QStringLiteral("SELECT H.*, ") + cliente + QStringLiteral(" FROM CHAMADOS H") + juncaoCliente
                           + QStringLiteral("WHERE H.CH_EMP = ? AND H.CH_CODIGO IN (") + em + QStringLiteral(")"),
            valores);
        if (rs.eof())
            return false;
        reports::Relatorio r = relatorioDeChamados(std::move(rs), produtos);
        // One run can cover several customers, so the system cannot be a fixed caption as in the
        // single print. It is set from the current row when the call header is formatted.
        if (!produtos)
            r.aoFormatar(QStringLiteral("chamado.cabecalho"), [](reports::Formatacao& f) {
                f.elemento(QStringLiteral("fldSistema")).texto = f.texto(QStringLiteral("clisistema"));
            });
        r.visualiza(pai);
    }
    return true;
}

} // namespace helpdesk
