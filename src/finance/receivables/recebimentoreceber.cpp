/*
 * Moves receivables between open ('N'), received ('S') and deleted ('D') and keeps the slip's PAGO
 * mark in step with receipts and reversals. These status changes read the row under a lock inside
 * a transaction, decide from what they read, then write and commit; a path that finds nothing to
 * do returns before the commit. A launch has no key of its own here, so its rows are found by
 * comparing the columns they share with the row in hand. The readers at the end fetch what the
 * screens and the receipt show.
 */
#include "recebimentoreceber.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/gravavel.h"

namespace finance::receivables {
namespace {

// The transactions and the statements inside them must use this same connection, or the statements
// would run outside the transaction.
core::Conexao& cxRecebimento() { return core::CONEXAO_GERAL(); }

// The launch's rows: the key of the row in hand, the log compared up to its
// first bar (or whole).
const QString CHAVE_DO_LANCAMENTO = QStringLiteral(
    "COR_VALOR <=> ? AND COR_DATLANC <=> ? AND COR_NF <=> ? AND COR_DESC <=> ? AND COR_DOCT <=> ? "
    "AND COR_CLI <=> ? AND ");
// The text before the first bar: "ABC| PAGAMENTO X" gives "ABC", and a log without a bar is kept
// whole. Receipts append their entry after a bar, so paid and open installments of one launch
// still compare equal. A null log stays null and matches through <=>.
const QString LOG_CORTADO =
    QStringLiteral("IF(INSTR(COR_LOG,'|') = 0,COR_LOG,REPLACE(LEFT(COR_LOG,INSTR(COR_LOG,'|')),'|',''))");

// A table name cannot be bound as a parameter, so it is picked from two fixed names and the firm's
// text never enters the SQL.
QString tabelaDoBoleto(const QString& firma) { return firma.trimmed() == QLatin1String("1") ? QStringLiteral("BOLETO2") : QStringLiteral("BOLETO"); }

std::optional<qlonglong> codigoRecebimento(const QString& codigo) { return core::InteiroDigitado(codigo); }

} // namespace

// The join needs the customer's row too: an installment whose COR_CLI has no match in CLIENTES
// comes back with achada false, as does a code that is no integer.
ParcelaParaReceber LeParcelaParaReceber(const QString& codigo)
{
    ParcelaParaReceber p;
    const auto id = codigoRecebimento(codigo);
    if (!id)
        return p;
    const core::Registros r = cxRecebimento().consulta(
        QStringLiteral("SELECT COR_DOCUMENTO, COR_DESC, COR_VARPAC, COR_OBS FROM CONTAS_RECEBER, CLIENTES "
                       "WHERE CLICOD = COR_CLI AND COR_ID = ?"),
        {*id});
    if (r.eof())
        return p;
    p.achada = true;
    p.documento = r.texto(0);
    p.descricao = r.texto(1);
    // An amount that is null or cannot be read is shown as zero.
    p.valor = core::NumeroDoValor(r.campo(2)).value_or(core::Decimal()).formata(2);
    p.obs = r.texto(3);
    return p;
}

// The leading bar matters: LOG_CORTADO cuts the log there, which keeps the receipt entry out of
// the launch comparison.
QString HistoricoDoRecebimento(const QString& operador, const QDate& data, const QString& hora)
{
    return QStringLiteral("| PAGAMENTO ") + operador + u' ' + data.toString(QStringLiteral("dd/MM/yy")) + u' ' + hora;
}

ResultadoRecebimento RecebeParcela(const Recebimento& r)
{
    // Checked before the transaction opens, so no row is locked while the text is judged.
    core::VerificaValorGravavel(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_OBS"), r.obs,
                                QStringLiteral("Observação"));
    core::Conexao& cx = cxRecebimento();
    ResultadoRecebimento resultado = ResultadoRecebimento::Recebida;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // The lock keeps status and firm as read until the transaction ends, so the outcome and
        // the slip table chosen below rest on current values.
        const core::Registros atual = cx.consultaDecisiva(
            QStringLiteral("SELECT COR_LOG, COR_EMI, COR_STATUS FROM CONTAS_RECEBER WHERE COR_ID = ? FOR UPDATE"),
            {r.id});
        if (atual.eof()) {
            resultado = ResultadoRecebimento::Inexistente;
            return;
        }
        // The status and document tests sit in the WHERE, so the count of changed rows tells
        // whether the receipt took place. COALESCE is needed because CONCAT with a null log would
        // give null and lose the new entry. The document is matched literally, its own % and _
        // escaped.
        const qint64 mudou = cx.executa(
            QStringLiteral("UPDATE CONTAS_RECEBER SET COR_STATUS = 'S', COR_FORMA_PAG = ?, COR_OBS = ?, "
                           "COR_LOG = CONCAT(COALESCE(COR_LOG,''), ?), COR_PAG = ?, COR_DESCONTO = ?, COR_ACRESC = ? "
                           "WHERE COR_ID = ? AND COR_STATUS = 'N' AND COR_DOCUMENTO LIKE ? ")
                + core::ClausulaEscape(),
            {QString::number(r.conta), r.obs, r.historico, r.pago.toString(QStringLiteral("yyyy-MM-dd")),
             r.desconto.paraSql(2), r.juros.paraSql(2), r.id,
             QStringLiteral("%") + core::escapaLike(r.documento) + QStringLiteral("%")});
        // No row changed has two causes, told apart by the status read under the lock: still 'N'
        // means the document did not match, anything else that the installment was no longer open.
        if (mudou == 0) {
            resultado = atual.texto(2) == QLatin1String("N") ? ResultadoRecebimento::Inexistente
                                                             : ResultadoRecebimento::JaRecebida;
            return;
        }
        // The number of slips changed is not looked at, so an installment without a slip is
        // received all the same.
        cx.executa(QStringLiteral("UPDATE ") + tabelaDoBoleto(atual.texto(1))
                       + QStringLiteral(" SET PAGO = 'S' WHERE ID_PEDIDO = ?"),
                   {r.id});
        t.commit();
    });
    return resultado;
}

// Undoes the receipt on the installment and its slip together. The history entry in COR_LOG, the
// account in COR_FORMA_PAG and the observation stay as the receipt left them.
bool EstornaParcela(qint64 id)
{
    core::Conexao& cx = cxRecebimento();
    bool estornou = false;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        estornou = false;
        // The status is part of the search, so an open or deleted installment gives no row and the
        // answer stays false.
        const core::Registros atual = cx.consultaDecisiva(
            QStringLiteral("SELECT COR_EMI FROM CONTAS_RECEBER WHERE COR_ID = ? AND COR_STATUS = 'S' FOR UPDATE"),
            {id});
        if (atual.eof())
            return;
        cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_STATUS = 'N', COR_PAG = '0000-00-00', "
                                  "COR_DESCONTO = 0.00, COR_ACRESC = 0.00 WHERE COR_ID = ? AND COR_STATUS = 'S'"),
                   {id});
        cx.executa(QStringLiteral("UPDATE ") + tabelaDoBoleto(atual.texto(0))
                       + QStringLiteral(" SET PAGO = 'N' WHERE ID_PEDIDO = ?"),
                   {id});
        t.commit();
        // Set only after the commit, so true means that the reversal was written.
        estornou = true;
    });
    return estornou;
}

// NaoEncontrado means only that the code is no integer or has no row; Excluido is also the answer
// when the launch had no open row left to mark.
ResultadoExclusao ExcluiLancamento(const QString& codigo)
{
    const auto id = codigoRecebimento(codigo);
    if (!id)
        return ResultadoExclusao::NaoEncontrado;
    core::Conexao& cx = cxRecebimento();
    ResultadoExclusao resultado = ResultadoExclusao::Excluido;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // The column order is fixed: fields 0 to 5 are bound by position to the placeholders of
        // CHAVE_DO_LANCAMENTO, and field 6 to the log.
        const core::Registros r = cx.consultaDecisiva(
            QStringLiteral("SELECT COR_VALOR, COR_DATLANC, COR_NF, COR_DESC, COR_DOCT, COR_CLI, COR_LOG "
                           "FROM CONTAS_RECEBER WHERE COR_ID = ? FOR UPDATE"),
            {*id});
        if (r.eof()) {
            resultado = ResultadoExclusao::NaoEncontrado;
            return;
        }
        resultado = ResultadoExclusao::Excluido;
        // <=> also matches null with null, so an empty note or description does not drop rows from
        // the launch. Rows that are not open keep their status.
        cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_STATUS = 'D' WHERE ") + CHAVE_DO_LANCAMENTO
                       + QStringLiteral("COR_LOG <=> ? AND COR_STATUS = 'N'"),
                   {r.campo(0), r.campo(1), r.campo(2), r.campo(3), r.campo(4), r.campo(5), r.campo(6)});
        t.commit();
    });
    return resultado;
}

// The order of ids decides the new numbering. With 11 received, 12 open and 13 received, 12 gets
// 'D', 11 becomes 1 of 2 and 13 becomes 2 of 2. When an id has no row, those after it are neither
// deleted nor numbered, but the work on those before it is still committed.
void ExcluiLancamentoComRecebidas(const QList<qint64>& ids)
{
    core::Conexao& cx = cxRecebimento();
    core::EmTransacao(cx, [&](core::Transacao& t) {
        QList<qint64> mantidas;
        for (qint64 id : ids) {
            const core::Registros r = cx.consultaDecisiva(
                QStringLiteral("SELECT COR_STATUS FROM CONTAS_RECEBER WHERE COR_ID = ? FOR UPDATE"), {id});
            if (r.eof())
                break;
            if (r.texto(0) == QLatin1String("N"))
                cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_STATUS = 'D' WHERE COR_ID = ? AND "
                                          "COR_STATUS = 'N'"),
                           {id});
            else
                mantidas << id;
        }
        // The kept installments numbered 1..k of k at once: no marker stays.
        for (qsizetype i = 0; i < mantidas.size(); ++i)
            cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_PARCELA = ?, COR_NPARCELA = ? WHERE COR_ID = ?"),
                       {int(i + 1), int(mantidas.size()), mantidas[i]});
        t.commit();
    });
}

// There is no status test, so received and deleted installments of the launch get the new
// observation as well.
bool EditaObservacaoDoLancamento(qint64 id, const QString& obs)
{
    core::VerificaValorGravavel(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_OBS"), obs,
                                QStringLiteral("Observação"));
    core::Conexao& cx = cxRecebimento();
    bool achou = false;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // The log is cut by the same expression here and in the UPDATE; changing only one side
        // would stop the rows from matching. Field order follows the placeholders of
        // CHAVE_DO_LANCAMENTO.
        const core::Registros r = cx.consultaDecisiva(
            QStringLiteral("SELECT COR_VALOR, COR_DATLANC, COR_NF, COR_DESC, COR_DOCT, COR_CLI, ")
                + LOG_CORTADO + QStringLiteral(" FROM CONTAS_RECEBER WHERE COR_ID = ?"),
            {id});
        achou = !r.eof();
        if (!achou)
            return;
        cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_OBS = ? WHERE ") + CHAVE_DO_LANCAMENTO + LOG_CORTADO
                       + QStringLiteral(" <=> ?"),
                   {obs, r.campo(0), r.campo(1), r.campo(2), r.campo(3), r.campo(4), r.campo(5), r.campo(6)});
        t.commit();
    });
    return achou;
}

// A code that is no integer changes nothing and is not reported to the caller.
void AlteraTipoDocumento(const QString& codigo, const QString& tipo)
{
    core::VerificaValorGravavel(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_DOCT"), tipo,
                                QStringLiteral("Tipo Documento"));
    const auto id = codigoRecebimento(codigo);
    if (!id)
        return;
    cxRecebimento().executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_DOCT = ? WHERE COR_ID = ?"), {tipo, *id});
}

ClienteDaParcela LeClienteDaParcela(const QString& codigo)
{
    ClienteDaParcela c;
    const auto id = codigoRecebimento(codigo);
    if (!id)
        return c;
    const core::Registros r = cxRecebimento().consulta(
        QStringLiteral("SELECT CLIRAZ, CLITEL FROM CONTAS_RECEBER, CLIENTES WHERE COR_CLI = CLICOD AND COR_ID = ?"),
        {*id});
    if (r.eof())
        return c;
    c.achado = true;
    c.razao = r.texto(0);
    c.telefone = r.texto(1);
    return c;
}

// PAGO is the amount plus addition minus discount, nulls as 0: 100.00 + 2.50 - 5.00 = 97.50.
// CONCAT_WS skips nulls, so an installment without a count prints just its number. EMPRESAS is
// tied to no column of the installment, only fixed to firm 1.
core::Registros DadosDoRecibo(const QString& codigo, const QString& loja)
{
    const auto id = codigoRecebimento(codigo);
    // The query runs even without a valid code, bound to -1, so that the caller receives a row set
    // in either case.
    return cxRecebimento().consulta(
        QStringLiteral("SELECT COR_ID AS ID, COR_DESC AS DESCR, COR_OBS AS OBS, COR_CLI, COR_PAG AS PAG, "
                       "COALESCE(COR_VARPAC,0) + COALESCE(COR_ACRESC,0) - COALESCE(COR_DESCONTO,0) AS PAGO, "
                       "CONCAT_WS('/', COR_PARCELA, COR_NPARCELA) AS PARCELA, CLINOM AS PAGA, EMP_NOM AS RECEBE, "
                       "EMP_NOM AS EMP FROM CONTAS_RECEBER, CLIENTES, EMPRESAS "
                       "WHERE COR_ID = ? AND COR_LOJA = ? AND COR_CLI = CLICOD AND EMP_COD = 1"),
        {id ? QVariant(*id) : QVariant(-1), loja});
}

} // namespace finance::receivables
