/*
 * Reads the product lines of finished calls or of supplier payables from the database and lays
 * them out as printed statements with group and grand totals. A query function builds its WHERE
 * text and bound values from one filter, and its records are then handed to the matching report
 * function. That function opens the layout, moves the records in and hooks the totals to the
 * detail and footer sections. The sums are kept in one object shared by those hooks, so they
 * depend on lines arriving already sorted by group.
 */
#include "relvendas.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "platform/relogio.h"

#include <memory>

namespace helpdesk {
namespace {

// The year comes first, so text order is also date order; the BETWEEN on the first ten characters
// of a column relies on that.
QString diaSqlExtrato(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The running sums of one statement while it prints.
struct SomasExtrato {
    // Sum of the group being printed; its footer sets it back to zero.
    core::Decimal linhas;
    // Sum of the groups already closed; only the start of a run clears it.
    core::Decimal geral;
};

core::Decimal valorDaLinha(const reports::Formatacao& f, const QString& coluna)
{
    // Text that does not read as a number counts as zero, so such a line prints without changing
    // the totals.
    return core::LeNumeroTelaOuSql(f.texto(coluna).trimmed()).value_or(core::Decimal());
}

void somaTotais(reports::Relatorio& r, const QString& coluna, const QString& grupo, const QString& campoGeral,
                const QString& secaoGeral)
{
    // The hooks run long after this function has returned, so each one holds a share of the sums
    // instead of a reference to a local.
    auto somas = std::make_shared<SomasExtrato>();
    // Every run (a preview draws its pages again) starts from zero.
    r.aoIniciar([somas](reports::Layout&) { *somas = SomasExtrato(); });
    r.aoFormatar(QStringLiteral("detalhe"), [somas, coluna](reports::Formatacao& f) {
        // Rounding at each line can differ from rounding once: three lines of 0.333 give 0.33,
        // 0.66 and 0.99, not 1.00.
        somas->linhas = (somas->linhas + valorDaLinha(f, coluna)).arredonda(2);
    });
    // The group's sum must be printed and added to the grand total before it is cleared, or the
    // next group would start with this one's lines.
    r.aoFormatar(grupo + QStringLiteral(".rodape"), [somas, campoGeral, secaoGeral](reports::Formatacao& f) {
        f.elemento(QStringLiteral("fldTotalCompra")).texto = somas->linhas.formata(2);
        somas->geral += somas->linhas;
        somas->linhas = core::Decimal();
        // Without a section of its own the grand total sits in the group footer and shows the sum
        // so far: groups of 10.00 and 5.00 print 10.00, then 15.00.
        if (secaoGeral.isEmpty())
            f.elemento(campoGeral).texto = somas->geral.formata(2);
    });
    if (!secaoGeral.isEmpty())
        r.aoFormatar(secaoGeral, [somas, campoGeral](reports::Formatacao& f) {
            // Only closed groups are in this sum, so a section printed in the middle of a group
            // leaves out that group's lines.
            f.elemento(campoGeral).texto = somas->geral.formata(2);
        });
}

reports::Relatorio abreExtrato(const QString& nome, core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("helpdesk"), nome);
    r.defineRegistros(std::move(linhas));
    // The date is taken when the report is built, not when it is printed.
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

} // namespace

core::Registros ConsultaExtratoVendas(core::Conexao& cx, const FiltroExtrato& f)
{
    // A fixed first condition lets each optional one begin with AND. Values must be appended in
    // the same order as their question marks.
    QString onde = QStringLiteral(" WHERE CH_STATUS = 'F'");
    QVariantList valores;
    if (!f.fornecedor.isEmpty()) {
        onde += QStringLiteral(" AND PROD_FORNECEDORES = ?");
        valores << f.fornecedor;
    }
    if (f.inicio && f.fim) {
        // Cutting the column to ten characters drops a time of day, so calls closed at any hour of
        // the last day are included.
        onde += QStringLiteral(" AND LEFT(CH_DATAFECHAMENTO, 10) BETWEEN ? AND ?");
        valores << diaSqlExtrato(*f.inicio) << diaSqlExtrato(*f.fim);
    }
    // Adding 0 makes the database sort the codes as numbers, 2 before 10. The inner joins leave
    // out a line whose product is not in PRODUTOS.
    return cx.consulta(
        QStringLiteral("SELECT CH_DATAFECHAMENTO, PRODCH_CHAMADO, CONCAT(CH_EMP, '-', CH_CODIGO) AS CHAMADO, "
                       "CH_CODIGOCLIENTE, CH_NOMECLIENTE, PRODCH_ITEM, PRODCH_PROD, PROD_NOME, PROD_FORNECEDORES, "
                       "PRODCH_QTD, PRODCH_UNIT, PRODCH_TOTAL FROM CHAMADOS INNER JOIN PRODUTOS_CHAMADO "
                       "ON PRODCH_CHAMADO = CH_CODIGO AND PRODCH_EMP = CH_EMP INNER JOIN PRODUTOS ON PROD_CODIGO = PRODCH_PROD")
            + onde
            + QStringLiteral(" ORDER BY CH_DATAFECHAMENTO, CH_NOMECLIENTE, CH_EMP, PRODCH_CHAMADO + 0, PRODCH_ITEM + 0, "
                             "PRODCH_QTD, PRODCH_TOTAL"),
        valores);
}

core::Registros ConsultaExtratoCompras(core::Conexao& cx, const FiltroExtrato& f)
{
    QString onde;
    QVariantList valores;
    if (f.inicio && f.fim) {
        onde += QStringLiteral(" AND LEFT(CON_VENC, 10) BETWEEN ? AND ?");
        valores << diaSqlExtrato(*f.inicio) << diaSqlExtrato(*f.fim);
    }
    if (!f.fornecedor.isEmpty()) {
        // The filter compares the trade name, not the code; FantasiaDoFornecedor turns a typed
        // code into that name.
        onde += QStringLiteral(" AND FORFAN = ?");
        valores << f.fornecedor;
    }
    // Ordered so that each supplier, due date and payable prints as one group.
    return cx.consulta(QStringLiteral("SELECT FORNOM, FORCOD, FORFAN, CON_EMISS, CON_DOCUMENTO, CON_ID, CON_VENC, "
                                      "prd_item, prd_cod, prd_desc, prd_qtd, prd_unit, prd_tot FROM CONTAS "
                                      "INNER JOIN PRODUTOS_CONTA ON prd_conta = CON_ID "
                                      "INNER JOIN FORNECEDORES ON FORCOD = CON_CREDOR WHERE 1 = 1")
                           + onde + QStringLiteral(" ORDER BY FORNOM, CON_VENC, CON_ID, prd_item + 0"),
                       valores);
}

std::optional<QString> FantasiaDoFornecedor(core::Conexao& cx, const QString& codigo)
{
    // A code that is not a whole number ends here, without a query, with the same result as an
    // unknown supplier.
    const auto n = core::InteiroDigitado(codigo);
    if (!n)
        return std::nullopt;
    const core::Registros r = cx.consulta(QStringLiteral("SELECT FORFAN FROM FORNECEDORES WHERE FORCOD = ?"), {*n});
    if (r.vazio())
        return std::nullopt;
    return r.texto(0);
}

reports::Relatorio RelatorioExtratoVendas(core::Registros linhas)
{
    reports::Relatorio r = abreExtrato(QStringLiteral("ActvExtrato2"), std::move(linhas));
    // The empty section name puts the running grand total in each call's footer.
    somaTotais(r, QStringLiteral("PRODCH_TOTAL"), QStringLiteral("chamado"), QStringLiteral("fldTotalGeral"), {});
    return r;
}

reports::Relatorio RelatorioExtratoCompras(core::Registros linhas)
{
    reports::Relatorio r = abreExtrato(QStringLiteral("ActvExtrato3"), std::move(linhas));
    r.elemento(QStringLiteral("lblTitulo")).texto = QStringLiteral("Listagem de Extrato de Compras");
    r.elemento(QStringLiteral("lblVencimento")).texto = QStringLiteral("Data de Vencimento");
    // Here the grand total belongs to the page footer, so each page shows the payables closed up
    // to that point.
    somaTotais(r, QStringLiteral("prd_tot"), QStringLiteral("conta"), QStringLiteral("fldTotalGeral"),
               QStringLiteral("rodapePagina"));
    return r;
}

} // namespace helpdesk
