/*
 * Fills the payables window's lists from the database and takes the code back out of a chosen
 * entry. Each filler queries the general connection when called and keeps nothing, so a later call
 * sees new records. Most entries are a code, " - " and a text, a form that CodigoDoItem relies on
 * when the launch or the monthly bills need the code alone.
 */
#include "listaspagar.h"

#include "finance/receivables/listasreceber.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/registros.h"

namespace finance::payables {
namespace {

core::Conexao& cxListasPagar() { return core::CONEXAO_GERAL(); }

// A code column as the lists show it: digits only when whole, "" for Null.
QString codigoDaListaPagar(const QVariant& v) { return finance::receivables::CodigoNumerico(v); }

// Reads by position: code, description, type, agency, account. Both queries that use it must
// select in that order. Code 7 gives "  7 - Caixa - ..." and so on.
QString itemDaContaPagar(const QVector<QVariant>& l)
{
    return CodigoEmTres(codigoDaListaPagar(l[0])) + QStringLiteral(" - ") + core::NuloParaVazio(l[1])
        + QStringLiteral(" - ") + core::NuloParaVazio(l[2]) + QStringLiteral(" - Agência:") + core::NuloParaVazio(l[3])
        + QStringLiteral(" /  Conta:") + core::NuloParaVazio(l[4]);
}

} // namespace

// "7" becomes "  7", which lines up the codes in a list. A code longer than three is kept whole,
// not cut.
QString CodigoEmTres(const QString& codigo) { return codigo.rightJustified(3, u' '); }

// "7" becomes "007"; longer codes are unchanged.
QString CodigoComZeros(const QString& codigo) { return codigo.rightJustified(3, u'0'); }

// Cuts at the first separator, so a text that has " - " inside it does no harm: "  7 - Luz - Loja"
// gives "7". Leading zeros stay: "007 - Name" gives "007".
QString CodigoDoItem(const QString& texto)
{
    const qsizetype traco = texto.indexOf(QLatin1String(" - "));
    return (traco < 0 ? texto : texto.left(traco)).trimmed();
}

QStringList ItensDescricoesPagar()
{
    QStringList itens;
    // In SQL a Null type is not "different" from a text, so descriptions without DSC_TIPO are left
    // out too.
    const core::Registros r = cxListasPagar().consulta(QStringLiteral(
        "SELECT DSC_COD,DSC_DSC FROM Cad_Desc WHERE DSC_TIPO <> 'CONT. RECEBER' order by dsc_dsc"));
    itens.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        itens << CodigoEmTres(codigoDaListaPagar(l[0])) + QStringLiteral(" - ") + core::NuloParaVazio(l[1]);
    return itens;
}

QStringList ItensDescricoesPlano()
{
    QStringList itens;
    // LOCATE counts from 1 and the separator has three characters, hence the + 3: in "  7 -
    // Aluguel" it is found at 4 and the text starts at 7. Grouping by the result joins equal texts
    // that had different codes.
    const core::Registros r = cxListasPagar().consulta(QStringLiteral(
        "SELECT IF(LOCATE(' - ', CON_DESC) > 0, SUBSTRING(CON_DESC, LOCATE(' - ', CON_DESC) + 3), CON_DESC) AS D "
        "FROM CONTAS WHERE CON_DESC IS NOT NULL GROUP BY D ORDER BY D"));
    itens.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        itens << core::NuloParaVazio(l[0]);
    return itens;
}

CredoresPagar ItensCredoresPagar()
{
    // One query fills both lists in step, so the same index means the same supplier in each.
    CredoresPagar c;
    const core::Registros r =
        cxListasPagar().consulta(QStringLiteral("SELECT FORCOD,FORFAN FROM FORNECEDORES ORDER BY FORFAN"));
    c.lancamento.reserve(r.quantidade());
    c.previsao.reserve(r.quantidade());
    for (const auto& l : r.linhas()) {
        const QString fantasia = core::NuloParaVazio(l[1]);
        c.lancamento << CodigoComZeros(codigoDaListaPagar(l[0])) + QStringLiteral(" - ") + fantasia;
        c.previsao << fantasia;
    }
    return c;
}

QStringList ItensTipoDocumentoPagar()
{
    // The fixed types stand around the cheque accounts read from FORMAS_PGT, with "Outros" last. A
    // cheque entry reads "Cheque -  7 - Banco AGENCIA 1 CONTA 2".
    QStringList itens {QStringLiteral("Boleto"), QStringLiteral("Carnê"), QStringLiteral("Carteira")};
    const core::Registros r = cxListasPagar().consulta(
        QStringLiteral("SELECT FPG_COD, FPG_DSC, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_TIPO='CHEQUE'"));
    for (const auto& l : r.linhas())
        itens << QStringLiteral("Cheque -") + CodigoEmTres(codigoDaListaPagar(l[0])) + QStringLiteral(" - ")
                     + core::NuloParaVazio(l[1]) + QStringLiteral(" AGENCIA ") + core::NuloParaVazio(l[2])
                     + QStringLiteral(" CONTA ") + core::NuloParaVazio(l[3]);
    itens << QStringLiteral("Outros");
    return itens;
}

QStringList ItensFormasPagamento()
{
    QStringList itens;
    const core::Registros r = cxListasPagar().consulta(QStringLiteral(
        "SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON FROM FORMAS_PGT ORDER BY FPG_COD DESC"));
    itens.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        itens << itemDaContaPagar(l);
    return itens;
}

QString ItemFormaPagamento(const QString& codigo)
{
    // A text that is no whole number gives "" without a query. The entry is built by the same
    // function as the list, so it matches the list's item letter for letter.
    const std::optional<qlonglong> n = core::InteiroDigitado(codigo);
    if (!n)
        return {};
    const core::Registros r = cxListasPagar().consulta(
        QStringLiteral("SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_COD = ?"), {*n});
    return r.vazio() ? QString() : itemDaContaPagar(r.linha(0));
}

QStringList ItensCentrosCusto()
{
    QStringList itens;
    const core::Registros r = cxListasPagar().consulta(
        QStringLiteral("SELECT CCUSTO_COD,CCUSTO_DSC FROM CENTRO_CUSTO ORDER BY CCUSTO_DSC"));
    itens.reserve(r.quantidade());
    // The code is shown as stored, without padding, unlike the other lists.
    for (const auto& l : r.linhas())
        itens << core::NuloParaVazio(l[0]) + QStringLiteral(" - ") + core::NuloParaVazio(l[1]);
    return itens;
}

QString DescricaoCentroCusto(const QString& codigo)
{
    // An empty code gives "" without asking the database, the same answer as for a code that is
    // not found.
    if (codigo.isEmpty())
        return {};
    const core::Registros r = cxListasPagar().consulta(
        QStringLiteral("SELECT CCUSTO_DSC FROM CENTRO_CUSTO WHERE CCUSTO_COD = ?"), {codigo});
    return r.eof() ? QString() : r.texto(0);
}

} // namespace finance::payables
