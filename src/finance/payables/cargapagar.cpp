/*
 * Loads a payable bill with its items and sibling installments, and pays or reverses one
 * installment. Installments of one launch are tied by a group code that sits both in the bill's
 * log text and in CONTAS_INTERMED. CodigoDoLancamento turns any installment's code into the
 * launch's code, and CarregaContaPagar builds the screen texts along with a snapshot of the stored
 * values. Payment and reversal test the status inside their UPDATE, so the row count tells whether
 * this call made the change.
 */
#include "cargapagar.h"

#include "listaspagar.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/gravavel.h"
#include "core/registros.h"

#include <QDate>

namespace finance::payables {
namespace {

const QString PREFIXO_CARGA_PAGAR = QStringLiteral("COD INTERMED - ");

// For "COD INTERMED - 123" the dash is at index 13, so the text from 15 on, "123", is the group. A
// log without "- " gives an empty group.
QString grupoDoLogPagar(const QString& log)
{
    const qsizetype traco = log.indexOf(QLatin1String("- "));
    return traco < 0 ? QString() : log.mid(traco + 2).trimmed();
}

// A typed date is formatted directly, and anything else is read as text through LeData; an
// unreadable date becomes an empty string.
QString dataDaCargaPagar(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    const std::optional<QDate> d = core::LeData(v.toString());
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString valorDaCargaPagar(const QVariant& v)
{
    return core::Decimal::formataDouble(v.toDouble(), 2);
}

} // namespace

QString ContaDoItemPagar(const QString& texto) { return CodigoDoItem(texto); }

QString CodigoDoLancamento(core::Conexao& cx, const QString& codigo)
{
    const core::Registros r = cx.consulta(QStringLiteral("SELECT CON_LOG FROM CONTAS WHERE CON_ID = ?"), {codigo});
    if (r.eof())
        return codigo;
    const QString log = r.texto(0);
    // Only a log with this prefix names a group; any other text containing "- " must not be taken
    // for one.
    if (!log.startsWith(PREFIXO_CARGA_PAGAR))
        return codigo;
    const core::Registros g = cx.consulta(
        QStringLiteral("SELECT COD_CONTA FROM CONTAS_INTERMED WHERE COD_GRUPO = ? ORDER BY COD_CONTA LIMIT 1"),
        {grupoDoLogPagar(log)});
    // A group without links falls back to the code received, so the caller always gets a code to
    // work with.
    return g.eof() ? codigo : g.texto(0);
}

std::optional<ContaCarregadaPagar> CarregaContaPagar(core::Conexao& cx, const QString& codigo)
{
    // The left joins keep the bill when its supplier or firm no longer exists.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT CONTAS.*, FORFAN, EMP_COD, EMP_NOM FROM CONTAS "
                       "LEFT JOIN FORNECEDORES ON FORCOD = CON_CREDOR LEFT JOIN EMPRESAS ON EMP_COD = CON_LOJA "
                       "WHERE CON_ID = ?"),
        {codigo});
    if (r.eof())
        return std::nullopt;
    ContaCarregadaPagar c;
    c.vencimento = dataDaCargaPagar(r.campo(QStringLiteral("CON_VENC")));
    c.emissao = dataDaCargaPagar(r.campo(QStringLiteral("CON_EMISS")));
    c.documento = r.texto(QStringLiteral("CON_DOCUMENTO"));
    c.tipoDocumento = r.texto(QStringLiteral("CON_DOCT"));
    c.descricao = r.texto(QStringLiteral("CON_DESC"));
    // A stored creditor code is shown even when the supplier row is missing; the name after the
    // dash is then empty.
    if (!r.nulo(QStringLiteral("FORFAN")) || !r.nulo(QStringLiteral("CON_CREDOR")))
        c.credor = CodigoComZeros(r.texto(QStringLiteral("CON_CREDOR"))) + QStringLiteral(" - ")
            + r.texto(QStringLiteral("FORFAN"));
    if (!r.nulo(QStringLiteral("EMP_COD")))
        c.empresa = r.texto(QStringLiteral("EMP_COD")) + QStringLiteral(" - ") + r.texto(QStringLiteral("EMP_NOM"));
    c.total = valorDaCargaPagar(r.campo(QStringLiteral("CON_VALOR")));
    c.parcelas = r.texto(QStringLiteral("CON_NPARCELA"));
    c.observacao = r.texto(QStringLiteral("CON_OBS"));
    c.centroCusto = r.texto(QStringLiteral("CON_CCUSTO"));
    c.paga = r.texto(QStringLiteral("CON_STATUS")) == QLatin1String("S");
    // Snapshot of the columns listed by ColunasGravadasPagar, taken from the row as stored and not
    // from the formatted texts above.
    c.carregadas.insert(codigo, core::ValoresDaLinha(r, ColunasGravadasPagar()));

    // Items are stored under one bill code, so only those of the code passed in are found. The
    // numeric cast puts item 10 after item 2, and the text breaks ties such as "01" and "1".
    for (core::Registros i = cx.consulta(
             QStringLiteral("SELECT prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot FROM PRODUTOS_CONTA "
                            "WHERE prd_conta = ? ORDER BY CAST(prd_item AS UNSIGNED), prd_item"),
             {codigo});
         !i.eof(); i.proximo())
        c.itens.append({i.texto(0), i.texto(1) + QStringLiteral(" - ") + i.texto(2), i.texto(3), i.texto(4),
                        i.texto(5), true});

    const QString grupo = grupoDoLogPagar(r.texto(QStringLiteral("CON_LOG")));
    // Uses the same column list as the snapshot, because ValoresDaLinha reads those columns from
    // each of these rows.
    const core::Registros vinculos = cx.consulta(
        QStringLiteral("SELECT ") + ColunasGravadasPagar().join(u',')
            + QStringLiteral(", CON_ID FROM CONTAS INNER JOIN CONTAS_INTERMED ON COD_CONTA = CON_ID "
                             "WHERE COD_GRUPO = ? ORDER BY CON_PARCELA, CON_ID"),
        {grupo});
    // Counts the links themselves: the inner join above drops a link whose bill is gone, so its
    // row count could be lower.
    const core::Registros contagem =
        cx.consulta(QStringLiteral("SELECT COUNT(*) FROM CONTAS_INTERMED WHERE COD_GRUPO = ?"), {grupo});
    if (grupo.isEmpty() || contagem.campo(0).toLongLong() < 2)
        return c;
    for (core::Registros v = vinculos; !v.eof(); v.proximo()) {
        ParcelaCarregadaPagar p;
        p.codigo = v.texto(QStringLiteral("CON_ID"));
        p.paga = v.texto(QStringLiteral("CON_STATUS")) == QLatin1String("S");
        p.parcela = v.texto(QStringLiteral("CON_PARCELA")) + QStringLiteral("/") + v.texto(QStringLiteral("CON_NPARCELA"));
        p.vencimento = dataDaCargaPagar(v.campo(QStringLiteral("CON_VENC")));
        // The grid shows the installment's own value from CON_VARPAC, while the total above comes
        // from CON_VALOR.
        p.valor = valorDaCargaPagar(v.campo(QStringLiteral("CON_VARPAC")));
        // The paid mark exists only in the grid text; the stored document number stays unmarked in
        // carregadas.
        p.documento = v.texto(QStringLiteral("CON_DOCUMENTO")) + (p.paga ? QStringLiteral(" #PAGO# #PAGO#") : QString());
        c.grade.append(p);
        // When the bill itself belongs to the group, its entry is replaced by the one from this
        // later read.
        c.carregadas.insert(p.codigo, core::ValoresDaLinha(v, ColunasGravadasPagar()));
    }
    return c;
}

bool PagaParcelaPagar(core::Conexao& cx, const PagamentoPagar& p)
{
    // CR LF goes first, so that a pair becomes three blanks in one step and leaves no CR behind.
    const QString obs = core::semAspas(QString(p.observacao).replace(QStringLiteral("\r\n"), QStringLiteral("   "))
                                           .replace(u'\n', QStringLiteral("   ")));
    const QString cheque = core::semAspas(p.cheque);
    // The checks run on the cleaned texts, the same ones the UPDATE writes.
    core::VerificaValorGravavel(QStringLiteral("CONTAS"), QStringLiteral("CON_OBS"), obs, QStringLiteral("Obs."));
    core::VerificaValorGravavel(QStringLiteral("CONTAS"), QStringLiteral("CON_CHQ"), cheque, QStringLiteral("Nr.Cheq."));
    // The day must come as dd/MM/yyyy: "05/03/2024" is written as 2024-03-05.
    const QDate dia = QDate::fromString(p.dia, QStringLiteral("dd/MM/yyyy"));
    // COALESCE is needed because NULL <> 'S' is not true in SQL, and a bill with no status could
    // then never be paid. An already paid bill matches no row and gives false.
    return cx.executa(QStringLiteral("UPDATE CONTAS SET CON_STATUS = 'S', CON_FORMA_PAG = ?, CON_CHQ = ?, CON_PAG = ?, "
                                     "CON_DESCONTO = ?, CON_ACRESC = ?, CON_OBS = ? "
                                     "WHERE CON_ID = ? AND COALESCE(CON_STATUS, '') <> 'S'"),
                      {p.conta, cheque, dia.toString(QStringLiteral("yyyy-MM-dd")),
                       core::Decimal::le(p.desconto).value_or(core::Decimal()).paraSql(2),
                       core::Decimal::le(p.acrescimo).value_or(core::Decimal()).paraSql(2), obs, p.codigo})
        > 0;
}

// A value of 100.00 with 5.00 added and 2.50 discounted gives PAGO 102.50. CONCAT_WS skips a NULL,
// so an installment without a count shows just its number.
core::Registros DadosDoReciboPagar(core::Conexao& cx, const QString& codigo)
{
    return cx.consulta(
        QStringLiteral("SELECT CON_ID AS ID, CON_DESC AS DESCR, CON_OBS, CON_CREDOR, CON_PAG AS PAG, "
                       "ROUND(CON_VARPAC + CON_ACRESC - CON_DESCONTO, 2) AS PAGO, FORCONT, FORFAN AS RECEBE, "
                       "CONCAT_WS('/', CON_PARCELA, CON_NPARCELA) AS PARCELA, EMP_NOM AS PAGA, EMP_CNPJ AS CNPJ, "
                       "CON_OBS AS OBS FROM CONTAS LEFT JOIN FORNECEDORES ON FORCOD = CON_CREDOR "
                       "LEFT JOIN EMPRESAS ON EMP_COD = CON_LOJA WHERE CON_ID = ? LIMIT 1"),
        {codigo});
}

// The date, cheque, discount and note of the payment stay in the row until the next payment
// overwrites them. An open bill matches nothing and gives false.
bool EstornaParcelaPagar(core::Conexao& cx, const QString& codigo)
{
    return cx.executa(QStringLiteral("UPDATE CONTAS SET CON_STATUS = 'N' WHERE CON_ID = ? AND CON_STATUS = 'S'"),
                      {codigo})
        > 0;
}

} // namespace finance::payables
