/*
 * Builds the month, search and supplier queries on CONTAS and turns each bill row into grid cells
 * and an amount. The month and search queries share one column list, and the cell and amount
 * functions read it by position, so a row from another query does not fit them. Optional filters
 * are appended as SQL text while their values go into a parallel list in the same order. Amounts
 * are worked in whole thousandths and rounded to two decimals after the arithmetic.
 */
#include "mespagar.h"

#include "listaspagar.h"

#include "finance/receivables/mesreceber.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"

#include <QDate>

#include <cmath>

namespace finance::payables {
namespace {

// The cell functions count on this order: 4 is CON_VENC, 7 CON_VARPAC, 13 CON_OBS, 16 FORFAN. A
// column put anywhere but at the end shifts the indexes used below. The inner join leaves out
// bills whose CON_CREDOR matches no supplier.
const QString COLUNAS_MES_PAGAR = QStringLiteral(
    "SELECT CON_ID, CON_PARCELA, CON_NPARCELA, CON_DESC, CON_VENC, CON_PAG, CON_VALOR, CON_VARPAC, CON_DESCONTO, "
    "CON_ACRESC, CON_DOCUMENTO, CON_DOCT, CON_CREDOR, CON_OBS, CON_STATUS, CON_LOJA, FORFAN "
    "FROM CONTAS INNER JOIN FORNECEDORES ON FORCOD = CON_CREDOR WHERE ");

QString dataDoMesPagar(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : core::NuloParaVazio(v);
}

// A money column (three decimals) in whole thousandths.
qint64 milesimosDoValorPagar(const QVariant& v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Rounding absorbs the binary error of the double: 1.005 times 1000 comes out just under 1005,
    // and a plain cast would give 1004.
    return ok ? qint64(std::llround(d * 1000.0)) : 0;
}

// A money column in thousandths, rounded to two decimals.
qint64 milesimosPagar(const QVariant& v)
{
    return finance::receivables::ArredondaMilesimos(milesimosDoValorPagar(v), 2);
}

QString valorDoMesPagar(const QVariant& v) { return finance::receivables::FormataMilesimos(milesimosPagar(v), 2); }

} // namespace

core::Registros ConsultaContasPagar(const QString& mes, const QString& empresa)
{
    // The box 02/19 becomes 19-02, which is what the SUBSTRING takes from 2019-02-15. The century
    // Qt assumes for a two-digit year does not matter, as only yy-MM is used.
    const QDate primeiro = QDate::fromString(QStringLiteral("01/") + mes, QStringLiteral("dd/MM/yy"));
    QString sql = COLUNAS_MES_PAGAR + QStringLiteral("SUBSTRING(CON_VENC, 3, 5) = ? AND CON_STATUS = 'N'");
    QVariantList valores {primeiro.toString(QStringLiteral("yy-MM"))};
    if (!empresa.isEmpty()) {
        sql += QStringLiteral(" AND CON_LOJA = ?");
        valores << empresa;
    }
    sql += QStringLiteral(" ORDER BY CON_VENC DESC, CON_DESC, CON_VARPAC");
    return core::CONEXAO_GERAL().consulta(sql, valores);
}

core::Registros ConsultaContasPagas(const QString& mes, const QString& empresa)
{
    // Here the century counts: 02/19 becomes 01/02/2019, and the range runs from 2019-02-01 up to
    // but not including 2019-03-01, so a payment on the last day is found even with a time of day.
    const QDate primeiro =
        QDate::fromString(QStringLiteral("01/") + QString(mes).replace(u'/', QStringLiteral("/20")),
                          QStringLiteral("dd/MM/yyyy"));
    QString sql = COLUNAS_MES_PAGAR + QStringLiteral("CON_PAG >= ? AND CON_PAG < ? AND CON_STATUS = 'S'");
    QVariantList valores {primeiro.toString(QStringLiteral("yyyy-MM-dd")),
                          primeiro.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"))};
    if (!empresa.isEmpty()) {
        sql += QStringLiteral(" AND CON_LOJA = ?");
        valores << empresa;
    }
    sql += QStringLiteral(" ORDER BY CON_PAG, CON_DESC, CON_VARPAC");
    return core::CONEXAO_GERAL().consulta(sql, valores);
}

namespace {

// The name and firm conditions of the search, with their values.
QString condicaoPesquisaPagar(const QString& texto, const QString& empresa, QVariantList& valores)
{
    // Each piece opens with AND, so the caller's WHERE must already hold a condition, and its
    // values are appended after those the caller has put in.
    QString sql;
    if (!texto.isEmpty()) {
        sql += QStringLiteral(" AND FORFAN LIKE ?") + core::ClausulaEscape();
        valores << core::escapaLike(texto) + QStringLiteral("%");
    }
    if (!empresa.isEmpty()) {
        sql += QStringLiteral(" AND CON_LOJA = ?");
        valores << empresa;
    }
    return sql;
}

} // namespace

core::Registros ConsultaPesquisaPagar(const QString& texto, const QString& empresa, bool pagas)
{
    QVariantList valores {pagas ? QStringLiteral("S") : QStringLiteral("N")};
    const QString sql = COLUNAS_MES_PAGAR + QStringLiteral("CON_STATUS = ?") + condicaoPesquisaPagar(texto, empresa, valores)
        + (pagas ? QStringLiteral(" ORDER BY CON_PAG, CON_ID") : QStringLiteral(" ORDER BY CON_VENC DESC, CON_ID"));
    return core::CONEXAO_GERAL().consulta(sql, valores);
}

bool ExistePesquisaPagar(const QString& texto, const QString& empresa)
{
    QVariantList valores;
    const QString sql = QStringLiteral("SELECT 1 FROM CONTAS INNER JOIN FORNECEDORES ON FORCOD = CON_CREDOR WHERE 1 = 1")
        + condicaoPesquisaPagar(texto, empresa, valores) + QStringLiteral(" LIMIT 1");
    return !core::CONEXAO_GERAL().consulta(sql, valores).eof();
}

std::optional<QString> FantasiaDoFornecedorPagar(const QString& codigo)
{
    const core::Registros r =
        core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT FORFAN FROM FORNECEDORES WHERE FORCOD = ?"), {codigo});
    // No row is kept apart from a supplier whose trade name is blank, which still returns a value.
    if (r.eof())
        return std::nullopt;
    return r.texto(0);
}

QStringList CelulasContaPagar(const core::Registros& r)
{
    // A note holding just one line break is shown as blank.
    const QString obs = r.texto(13);
    return {r.texto(0),
            r.texto(1) + QStringLiteral("/") + r.texto(2),
            r.texto(3),
            dataDoMesPagar(r.campo(4)),
            valorDoMesPagar(r.campo(6)),
            valorDoMesPagar(r.campo(7)),
            r.texto(10),
            r.texto(11),
            r.texto(12) + QStringLiteral(" - ") + r.texto(16),
            obs == QLatin1String("\r\n") ? QString() : obs};
}

QStringList CelulasContaPaga(const core::Registros& r)
{
    return {r.texto(0),
            r.texto(1) + QStringLiteral("\\") + r.texto(2),
            r.texto(3),
            dataDoMesPagar(r.campo(4)),
            dataDoMesPagar(r.campo(5)),
            finance::receivables::FormataMilesimos(MilesimosPagos(r), 2),
            valorDoMesPagar(r.campo(7)),
            valorDoMesPagar(r.campo(8)),
            valorDoMesPagar(r.campo(9)),
            r.texto(10),
            CodigoComZeros(r.texto(12)) + QStringLiteral(" - ") + r.texto(16),
            r.texto(13)};
}

qint64 MilesimosPagar(const core::Registros& r) { return milesimosPagar(r.campo(7)); }

// Rounds once, after the sum: 10.004 plus a surcharge of 0.004 is 10008 thousandths and gives
// 10.01, where rounding each part first would give 10.00. The paid grid's cell uses this too, so
// cells and total agree.
qint64 MilesimosPagos(const core::Registros& r)
{
    return finance::receivables::ArredondaMilesimos(
        milesimosDoValorPagar(r.campo(7)) - milesimosDoValorPagar(r.campo(8)) + milesimosDoValorPagar(r.campo(9)), 2);
}

} // namespace finance::payables
