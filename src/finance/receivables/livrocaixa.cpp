/*
 * Keeps the cash book of one money account in ITEM_CAIXA and reads it back with balances. Two
 * kinds of lines share the table: those typed by the user, flagged 'L', and those posted from
 * received and paid accounts, flagged 'P'. AtualizaLivro rebuilds the posted lines of a span under
 * a server lock, commits, and then fills a Livro with the opening totals, the lines with their
 * running balance and a summary. Amounts are added as whole thousandths, so sums do not gather
 * floating-point error. Other functions serve the account list, typed lines, corrections to stored
 * cash balances and the rows of a printout.
 */
#include "livrocaixa.h"

#include "estadoreceber.h"
#include "listasreceber.h"
#include "mesreceber.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/gravavel.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "core/trava.h"
#include "platform/relogio.h"

#include <QCryptographicHash>

#include <cmath>

namespace finance::receivables {
namespace {

// Only the multi-row insert and the column checks take the table name from here; the SQL texts
// spell it out, so a rename must change both.
const QString TABELA_LIVRO = QStringLiteral("ITEM_CAIXA");

// Turns a database amount into whole thousandths: 1234.5 becomes 1234500. Null and values that are
// no number count as 0, so one bad cell does not stop a sum.
qint64 milesimosDoLivro(const QVariant& v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qint64(std::llround(d * 1000.0)) : 0;
}

// Thousandths in the SQL form with two decimals ("1234.50").
QString sqlDoLivro(qint64 milesimos)
{
    // The sign is split off before dividing, because -500 / 1000 is 0 in whole numbers and the
    // minus would be lost. The cents are padded to two digits: 5050 gives 5 and 50 / 10 = 5,
    // written "5.05".
    const qint64 m = ArredondaMilesimos(milesimos, 2);
    const qint64 a = m < 0 ? -m : m;
    return (m < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 1000) + QLatin1Char('.')
           + QStringLiteral("%1").arg(a % 1000 / 10, 2, 10, QLatin1Char('0'));
}

QString diaSqlLivro(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// Midnight of the day, the form in which ITCX_DTLAN is written and compared here; the span limits
// rely on it.
QString momentoSqlLivro(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

// A number box as the rows take it: its digits as a bare number, 0 when none.
QString numeroDoLivro(const QString& texto)
{
    QString d;
    // Reading stops at the first character that is not a digit: "00123/4" gives "00123", then
    // "123" once the leading zeros go, while "A12" gives "0".
    for (QChar c : texto.trimmed()) {
        if (!c.isDigit())
            break;
        d += c;
    }
    // The size test keeps the last digit, so "000" ends as "0" and not as an empty text.
    while (d.size() > 1 && d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

// The account's rule for the received receivables of a view.
QString regraReceberLivro(const PedidoDoLivro& p, QVariantList& valores)
{
    // Only the period view with a store chosen selects by store; otherwise the account code
    // decides. Either way exactly one value is appended for one placeholder, and the callers count
    // on that when they line up their bound values.
    if (p.visao == VisaoDoLivro::Periodo && !p.loja.isEmpty()) {
        valores << p.loja;
        return QStringLiteral("R.COR_EMI = ?");
    }
    valores << QString::number(p.codigoConta);
    return QStringLiteral("R.COR_FORMA_PAG = ?");
}

// One row per received installment of the span.
const QString RECEBIDAS_LIVRO = QStringLiteral(
    "SELECT MAX(C.CLINOM), MAX(R.COR_FORMA), MAX(R.COR_LOG), MAX(R.COR_PAG), "
    "ROUND(COALESCE(SUM(R.COR_VARPAC), 0) + COALESCE(SUM(R.COR_ACRESC), 0) - COALESCE(SUM(R.COR_DESCONTO), 0), 2) "
    "FROM CONTAS_RECEBER R JOIN CLIENTES C ON C.CLICOD = R.COR_CLI "
    "WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'S' AND %1 AND %2 GROUP BY R.COR_ID ORDER BY MAX(R.COR_PAG), R.COR_ID");
// One row per payment day of the span.
const QString PAGAS_LIVRO = QStringLiteral(
    "SELECT CON_PAG, ROUND(SUM(COALESCE(CON_VARPAC, 0) + COALESCE(CON_ACRESC, 0) - COALESCE(CON_DESCONTO, 0)), 2) "
    "FROM CONTAS WHERE CON_FORMA_PAG = ? AND CON_STATUS = 'S' AND %1 GROUP BY CON_PAG ORDER BY CON_PAG");

// Builds the reason text from a row of RECEBIDAS_LIVRO: the payment form without slashes, then in
// brackets the last 18 characters of COR_LOG, eight blanks and the customer's name.
QString motivoDoLivro(const core::Registros& r, int i)
{
    const auto& l = r.linha(i);
    QString forma = core::NuloParaVazio(l[1]);
    forma.remove(QLatin1Char('/'));
    return forma + QStringLiteral("  (") + core::NuloParaVazio(l[2]).right(18) + QString(8, QLatin1Char(' '))
           + core::NuloParaVazio(l[0]) + QStringLiteral(" )");
}

// Posts the received and paid accounts of the span as 'P' lines. It does not look for lines
// already posted, so the caller must have removed those of the same account and span first, or
// they would appear twice.
void postaLivro(core::Conexao& cx, const PedidoDoLivro& p)
{
    const QString hoje = diaSqlLivro(p.hoje);
    const QString zero = QStringLiteral("0000-00-00 00:00:00");
    const QString pedido = numeroDoLivro(p.pedido);
    QList<QVariantList> linhas;
    const auto linha = [&](const QDate& dia, const QString& documento, const QString& motivo, bool entrada,
                           const QVariant& valor) {
        // The values follow the order of the column list given to InsereVarios below; a change in
        // one needs the same change in the other. The month key and ITCX_DTLAN both come from the
        // payment day, while ITCX_DT holds the day of the refresh.
        linhas.append({MesDoLivro(dia), hoje, momentoSqlLivro(dia), zero, documento,
                       p.conta.agencia, p.conta.agencia, p.conta.conta, p.cheque, pedido, p.descricao, motivo,
                       QStringLiteral("P"), entrada ? QStringLiteral("E") : QStringLiteral("R"),
                       entrada ? sqlDoLivro(milesimosDoLivro(valor)) : QStringLiteral("0"),
                       entrada ? QStringLiteral("0") : sqlDoLivro(milesimosDoLivro(valor))});
    };
    QVariantList v;
    const QString regra = regraReceberLivro(p, v);
    // The rule's value goes in first and the two dates after it, as %1 stands before %2 in
    // RECEBIDAS_LIVRO.
    v << diaSqlLivro(p.inicio) << diaSqlLivro(p.fim);
    const core::Registros r =
        cx.consulta(RECEBIDAS_LIVRO.arg(regra, QStringLiteral("R.COR_PAG BETWEEN ? AND ?")), v);
    // There is one line per installment, with column 3 as the payment day and column 4 as the
    // amount with additions and discount applied.
    for (int i = 0; i < r.quantidade(); ++i)
        linha(r.linha(i)[3].toDate(), QStringLiteral("Crédito"), motivoDoLivro(r, i), true, r.linha(i)[4]);
    // Payments are chosen by account code in every view, also when the receipts go by store, and
    // each payment day becomes a single line.
    const core::Registros c = cx.consulta(PAGAS_LIVRO.arg(QStringLiteral("CON_PAG BETWEEN ? AND ?")),
                                          {QString::number(p.codigoConta), diaSqlLivro(p.inicio), diaSqlLivro(p.fim)});
    for (const auto& l : c.linhas())
        linha(l[0].toDate(), QStringLiteral("Débito"), QStringLiteral("CONTAS PAGAS"), false, l[1]);
    if (linhas.isEmpty())
        return;
    core::InsereVarios(cx, TABELA_LIVRO,
                       {QStringLiteral("ITCX_CODID"), QStringLiteral("ITCX_DT"), QStringLiteral("ITCX_DTLAN"),
                        QStringLiteral("ITCX_DTBA"), QStringLiteral("ITCX_NDOC"), QStringLiteral("ITCX_BANC"),
                        QStringLiteral("ITCX_AGEN"), QStringLiteral("ITCX_CONT"), QStringLiteral("ITCX_CHEQ"),
                        QStringLiteral("ITCX_PED"), QStringLiteral("ITCX_DSC"), QStringLiteral("ITCX_MOTIV"),
                        QStringLiteral("ITCX_FLAG"), QStringLiteral("ITCX_POSI"), QStringLiteral("ITCX_VALENT"),
                        QStringLiteral("ITCX_VALSAI")},
                       linhas);
}

// The server lock of one account's refresh (the lock keeps 16 characters of its name).
QString travaDoLivro(const ContaDoLivro& c)
{
    // The separator keeps different pairs apart: without it agency "12" with account "3" and
    // agency "1" with account "23" would share one lock.
    const QByteArray h = QCryptographicHash::hash((c.agencia + QChar(0x1F) + c.conta).toUtf8(),
                                                  QCryptographicHash::Sha1);
    // "CX" and 14 hexadecimal digits fill exactly the 16 characters that the lock's name keeps.
    return QStringLiteral("CX") + QString::fromLatin1(h.toHex().left(14));
}

// Totals everything before the first day of the span. Receipts and payments are summed from their
// own tables, so posted lines are left out of the ITEM_CAIXA part or they would count twice.
// Rounding per installment and per payment day matches the rows postaLivro writes. The lower limit
// of year 1000 leaves out zero dates.
void aberturaDoLivro(core::Conexao& cx, const PedidoDoLivro& p, Livro& livro)
{
    const QString antes = diaSqlLivro(p.inicio);
    QVariantList v {p.conta.agencia, p.conta.conta, momentoSqlLivro(p.inicio)};
    const QString regra = regraReceberLivro(p, v);
    v << antes << QString::number(p.codigoConta) << antes;
    const QString sql =
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN ITCX_POSI = 'E' THEN COALESCE(ITCX_VALENT, 0) END), 0), "
                       "COALESCE(SUM(CASE WHEN ITCX_POSI = 'R' THEN COALESCE(ITCX_VALSAI, 0) END), 0), "
                       "(SELECT COALESCE(SUM(T.V), 0) FROM (%1) T), (SELECT COALESCE(SUM(U.V), 0) FROM (%2) U) "
                       "FROM ITEM_CAIXA WHERE COALESCE(ITCX_FLAG, '') <> 'P' AND ITCX_AGEN = ? AND ITCX_CONT = ? "
                       "AND ITCX_DTLAN < ?")
            .arg(QStringLiteral("SELECT ROUND(COALESCE(SUM(R.COR_VARPAC), 0) + COALESCE(SUM(R.COR_ACRESC), 0) "
                                "- COALESCE(SUM(R.COR_DESCONTO), 0), 2) AS V "
                                "FROM CONTAS_RECEBER R JOIN CLIENTES C ON C.CLICOD = R.COR_CLI "
                                "WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'S' AND %1 AND R.COR_PAG < ? "
                                "AND R.COR_PAG >= '1000-01-01' GROUP BY R.COR_ID")
                     .arg(regra),
                 QStringLiteral("SELECT ROUND(SUM(COALESCE(CON_VARPAC, 0) + COALESCE(CON_ACRESC, 0) "
                                "- COALESCE(CON_DESCONTO, 0)), 2) AS V FROM CONTAS WHERE CON_FORMA_PAG = ? "
                                "AND CON_STATUS = 'S' AND CON_PAG < ? AND CON_PAG >= '1000-01-01' GROUP BY CON_PAG"));
    // The subqueries' values come before the outer ones in the statement.
    QVariantList ordem;
    // v holds agency, account, start moment, rule value, start day, account code, start day. The
    // reordering puts positions 3-4 first for receipts, then 5-6 for payments, then 0-2 for the
    // outer query. Another value in the rule would shift all of them.
    ordem << v.mid(3, 2) << v.mid(5, 2) << v.mid(0, 3);
    const core::Registros r = cx.consulta(sql, ordem);
    // The outer query has sums and no GROUP BY, so it returns one row even when no line matches.
    // Fields 0 and 2 are money in, typed and received; fields 1 and 3 are money out, typed and
    // paid.
    livro.aberturaEntradas = milesimosDoLivro(r.campo(0)) + milesimosDoLivro(r.campo(2));
    livro.aberturaSaidas = milesimosDoLivro(r.campo(1)) + milesimosDoLivro(r.campo(3));
}

void listaLivro(core::Conexao& cx, const PedidoDoLivro& p, Livro& livro)
{
    QVariantList v {p.conta.agencia, p.conta.conta};
    QString condicao;
    // The month view goes by the stored month key, the other by the movement's date; agency and
    // account restrict both.
    if (p.visao == VisaoDoLivro::Mes) {
        condicao = QStringLiteral("ITCX_CODID = ?");
        v << p.mes;
    } else {
        condicao = QStringLiteral("ITCX_DTLAN >= ? AND ITCX_DTLAN < ?");
        // The upper limit is the day after the end, not included: a span ending on 31/01 takes
        // lines below 01/02 00:00:00, so lines later than midnight on the last day still count.
        v << momentoSqlLivro(p.inicio) << momentoSqlLivro(p.fim.addDays(1));
    }
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT ITCX_DTBA, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALENT, ITCX_VALSAI, ITCX_POSI, ITCX_BANC, "
                       "ITCX_AGEN, ITCX_CONT, ITCX_CHEQ, ITCX_PED, ITCX_NDOC, ITCX_DSC, ITCX_CODID, ITCX_ID "
                       "FROM ITEM_CAIXA WHERE ITCX_AGEN = ? AND ITCX_CONT = ? AND %1 ORDER BY ITCX_DTLAN, ITCX_ID")
            .arg(condicao),
        v);
    // The running totals start from the opening, so aberturaDoLivro has to run before this. With
    // 100.00 in and 40.00 out at the opening, a first credit of 25.00 shows a balance of 85.00.
    qint64 entradas = livro.aberturaEntradas;
    qint64 saidas = livro.aberturaSaidas;
    livro.linhas.reserve(r.quantidade());
    for (const auto& l : r.linhas()) {
        LinhaDoLivro x;
        x.baixa = core::NuloParaVazio(l[0]);
        const QDateTime lanc = l[1].toDateTime();
        x.data = lanc.isValid() ? lanc.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        x.motivo = l[2].toString();
        // Only 'E' is a credit; a line with any other mark is taken as money out and its amount
        // read from ITCX_VALSAI.
        x.credito = l[5].toString() == QLatin1String("E");
        x.valor = milesimosDoLivro(x.credito ? l[3] : l[4]);
        (x.credito ? entradas : saidas) += x.valor;
        // The balance depends on the lines before it, so the order by date and then ITCX_ID is
        // part of the result; the id settles lines with the same moment.
        x.saldo = entradas - saidas;
        x.banco = l[6].toString();
        x.agencia = l[7].toString();
        x.conta = l[8].toString();
        x.cheque = l[9].toString();
        x.pedido = l[10].toString();
        x.documento = l[11].toString();
        x.descricao = l[12].toString();
        x.mes = l[13].toString();
        x.id = CodigoNumerico(l[14]);
        livro.linhas.append(std::move(x));
    }
    if (!livro.linhas.isEmpty()) {
        // Taking the opening off leaves the movement of the listed lines alone: 125.00 running
        // less 100.00 opening gives 25.00.
        livro.entradas = entradas - livro.aberturaEntradas;
        livro.saidas = saidas - livro.aberturaSaidas;
    }
}

void resumoDoLivro(core::Conexao& cx, const PedidoDoLivro& p, Livro& livro)
{
    const QString codigo = QString::number(p.codigoConta);
    const QString ini = diaSqlLivro(p.inicio);
    const QString fim = diaSqlLivro(p.fim);
    // Three separate sums in one row: receivables still open by due date, those received by
    // payment date, and unpaid payables by due date. The first two belong to the account code,
    // while the third covers the payables of all accounts. They add up COR_VARPAC and CON_VARPAC
    // alone, without additions or discounts.
    const core::Registros r = cx.consulta(
        QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(R.COR_VARPAC), 0) FROM CONTAS_RECEBER R JOIN CLIENTES C ON C.CLICOD = R.COR_CLI "
            "WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'N' AND R.COR_FORMA_PAG = ? AND R.COR_VENC BETWEEN ? AND ?), "
            "(SELECT COALESCE(SUM(R.COR_VARPAC), 0) FROM CONTAS_RECEBER R JOIN CLIENTES C ON C.CLICOD = R.COR_CLI "
            "WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'S' AND R.COR_FORMA_PAG = ? AND R.COR_PAG BETWEEN ? AND ?), "
            "(SELECT COALESCE(SUM(CON_VARPAC), 0) FROM CONTAS WHERE CON_STATUS = 'N' AND CON_VENC BETWEEN ? AND ?)"),
        {codigo, ini, fim, codigo, ini, fim, ini, fim});
    livro.aReceber = milesimosDoLivro(r.campo(0));
    livro.recebidas = milesimosDoLivro(r.campo(1));
    livro.aPagar = milesimosDoLivro(r.campo(2));
}

} // namespace

// ---------------------------------------------------------------- accounts

QStringList ItensContasDoLivro(core::Conexao& cx)
{
    QStringList itens;
    const core::Registros r = cx.consulta(QStringLiteral(
        "SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA FROM FORMAS_PGT ORDER BY FPG_COD"));
    itens.reserve(r.quantidade());
    // CodigoDaContaDoItem and LojaDaContaDoItem take this text apart again, so the first " - "
    // must follow the code and "LOJA:" must stay the last label.
    for (const auto& l : r.linhas())
        itens << CodigoNumerico(l[0]).rightJustified(3, u' ') + QStringLiteral(" - ") + core::NuloParaVazio(l[1])
                     + QStringLiteral(" - ") + core::NuloParaVazio(l[2]) + QStringLiteral(" - Agência:")
                     + core::NuloParaVazio(l[3]) + QStringLiteral(" /  Conta:") + core::NuloParaVazio(l[4])
                     + QStringLiteral(" LOJA:") + core::NuloParaVazio(l[5]);
    return itens;
}

std::optional<qlonglong> CodigoDaContaDoItem(const QString& item)
{
    // The code is what stands before the first " - ": "  7 - CAIXA" gives "7" after trimming. A
    // text without the separator is tried whole, so a code typed alone works too.
    const qsizetype fim = item.indexOf(QStringLiteral(" - "));
    return core::InteiroDigitado((fim < 0 ? item : item.left(fim)).trimmed());
}

QString LojaDaContaDoItem(const QString& item)
{
    // The search runs from the end, so a "LOJA:" inside the description does not mislead it; the 5
    // skips the label itself.
    const qsizetype i = item.lastIndexOf(QStringLiteral("LOJA:"));
    return i < 0 ? QString() : item.mid(i + 5).trimmed();
}

std::optional<ContaDoLivro> LeContaDoLivro(core::Conexao& cx, qlonglong codigo)
{
    const core::Registros r =
        cx.consulta(QStringLiteral("SELECT FPG_COD, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_COD = ?"), {codigo});
    if (r.eof())
        return std::nullopt;
    return ContaDoLivro {CodigoNumerico(r.campo(0)), r.texto(1), r.texto(2)};
}

// The result is true only when the row went in, so of two workstations doing this at once one gets
// true and the other false.
bool CriaContaCaixa(core::Conexao& cx)
{
    // The key takes account 1 once, also when two workstations open the book at once.
    return cx.executa(QStringLiteral("INSERT IGNORE INTO FORMAS_PGT (FPG_COD, FPG_CON, FPG_TIPO, FPG_AGE, FPG_DSC) "
                                     "VALUES (1, '1', '1', '1', 'CAIXA')"))
           > 0;
}

QStringList DescricoesDoLivro(core::Conexao& cx)
{
    QStringList d;
    const core::Registros r = cx.consulta(QStringLiteral("SELECT DSC_DSC FROM CAD_DESC ORDER BY DSC_DSC"));
    for (const auto& l : r.linhas())
        d << core::NuloParaVazio(l[0]);
    return d;
}

bool DescricaoDoLivroExiste(core::Conexao& cx, const QString& descricao)
{
    return !cx.consulta(QStringLiteral("SELECT 1 FROM CAD_DESC WHERE DSC_DSC = ? LIMIT 1"), {descricao}).eof();
}

// ---------------------------------------------------------------- typed lines

void GravaLinhaDigitada(core::Conexao& cx, const LinhaDigitada& l)
{
    const QString banco = numeroDoLivro(l.banco);
    const QString pedido = numeroDoLivro(l.pedido);
    // Pairs each text column with its value and the name the user knows it by. Bank and order
    // number enter as already reduced to digits, so the check sees what the insert will store.
    const QList<std::pair<const char*, std::pair<QString, QString>>> textos {
        {"ITCX_NDOC", {l.documento, QStringLiteral("Nº Doc (Títulos)")}},
        {"ITCX_BANC", {banco, QStringLiteral("Nº Banco")}},
        {"ITCX_AGEN", {l.agencia, QStringLiteral("Nº Agência")}},
        {"ITCX_CONT", {l.conta, QStringLiteral("Nº Conta")}},
        {"ITCX_CHEQ", {l.cheque, QStringLiteral("Nº Cheque")}},
        {"ITCX_PED", {pedido, QStringLiteral("Nº Pedido")}},
        {"ITCX_DSC", {l.descricao, QStringLiteral("Descrição Parcial")}},
        {"ITCX_MOTIV", {l.obs, QStringLiteral("Obs.")}}};
    // All texts are checked before the insert. No result is read here, so a refusal can reach the
    // caller only as an exception, with nothing yet written.
    for (const auto& [coluna, t] : textos)
        core::VerificaValorGravavel(TABELA_LIVRO, QString::fromLatin1(coluna), t.first, t.second);
    const QString valor = sqlDoLivro(l.milesimos);
    // Flag 'L' keeps the line out of AtualizaLivro's removal, which takes 'P' lines only. The
    // month key and ITCX_DTLAN both come from the movement date, so the two views agree on the
    // line. The amount fills one side and the other gets 0: 12.34 going out is stored as 'R', 0
    // and 12.34.
    cx.executa(QStringLiteral("INSERT INTO ITEM_CAIXA (ITCX_CODID, ITCX_DT, ITCX_DTLAN, ITCX_DTBA, ITCX_NDOC, "
                              "ITCX_BANC, ITCX_AGEN, ITCX_CONT, ITCX_CHEQ, ITCX_PED, ITCX_DSC, ITCX_MOTIV, ITCX_FLAG, "
                              "ITCX_POSI, ITCX_VALENT, ITCX_VALSAI) "
                              "VALUES (?, ?, ?, '0000-00-00 00:00:00', ?, ?, ?, ?, ?, ?, ?, ?, 'L', ?, ?, ?)"),
               {MesDoLivro(l.movimento), diaSqlLivro(l.data), momentoSqlLivro(l.movimento), l.documento, banco,
                l.agencia, l.conta, l.cheque, pedido, l.descricao, l.obs,
                l.entrada ? QStringLiteral("E") : QStringLiteral("R"), l.entrada ? valor : QStringLiteral("0"),
                l.entrada ? QStringLiteral("0") : valor});
}

// Looks at the month key alone, so a line of any account, typed or posted, is enough.
bool ExisteLinhaDoMes(core::Conexao& cx, const QString& mes)
{
    return !cx.consulta(QStringLiteral("SELECT 1 FROM ITEM_CAIXA WHERE ITCX_CODID = ? LIMIT 1"), {mes}).eof();
}

// The month has to match as well as the id, and an id that is no whole number removes nothing. A
// posted line removed here returns with the next refresh of its day while the account behind it
// still counts as received or paid.
qint64 RemoveLinhaDoLivro(core::Conexao& cx, const QString& mes, const QString& id)
{
    const std::optional<qlonglong> n = core::InteiroDigitado(id);
    if (!n)
        return 0;
    return cx.executa(QStringLiteral("DELETE FROM ITEM_CAIXA WHERE ITCX_CODID = ? AND ITCX_ID = ?"), {mes, *n});
}

void AjustaSaldoCaixa(core::Conexao& cx, const core::Decimal& valor, const QString& movimento, const QString& tipo)
{
    const std::optional<QDate> dia = core::LeData(movimento);
    // A movement of today or later changes no stored opening balance, and neither does a date that
    // cannot be read.
    const QDate hoje = platform::hoje();
    if (!dia || !dia->isValid() || *dia >= hoje)
        return;
    const core::Decimal v = tipo == QLatin1String("E") ? valor.arredonda(2) : -valor.arredonda(2);
    // Only the days after the movement up to today are moved: 50.00 in on the 10th, with today the
    // 13th, adds 50.00 to the openings of the 11th, 12th and 13th. A type other than "E"
    // subtracts.
    cx.executa(QStringLiteral("UPDATE CAIXA SET CX_INI = COALESCE(CX_INI, 0) + ? WHERE CX_DT > ? AND CX_DT <= ?"),
               {v.paraSql(2), diaSqlLivro(*dia), diaSqlLivro(hoje)});
}

// ---------------------------------------------------------------- the refresh

QString MesDoLivro(const QDate& dia) { return dia.toString(QStringLiteral("MM/yy")); }

// Reads the month as MM/yy in the years 2000 to 2099: "03/24" gives 1 March 2024. MesValido comes
// first, as the fixed positions mean nothing in a text of another shape.
std::optional<QDate> PrimeiroDiaDoMes(const QString& mes)
{
    if (!MesValido(mes))
        return std::nullopt;
    const QDate d(2000 + mes.mid(3, 2).toInt(), mes.left(2).toInt(), 1);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Empties the whole work table, with no condition by account or workstation.
void EsvaziaTrabalhoDoLivro(core::Conexao& cx) { cx.executa(QStringLiteral("DELETE FROM ITEM_CAIXA_TMP")); }

// Removes and reposts the 'P' lines of the span in one transaction, then reads the book. A refresh
// can be repeated without doubling lines, because the removal covers the same account and days as
// the posting.
Livro AtualizaLivro(core::Conexao& cx, const PedidoDoLivro& p)
{
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            // One refresh of the account at a time: the removal and the posting
            // see what the one before committed.
            core::TravaAteFimDaTransacao(cx, travaDoLivro(p.conta), 30);
            // The lock must already be held here: two refreshes that both removed first and posted
            // afterwards would each leave a full set of lines.
            cx.executa(QStringLiteral("DELETE FROM ITEM_CAIXA WHERE ITCX_FLAG = 'P' AND ITCX_AGEN = ? AND ITCX_CONT = ? "
                                      "AND ITCX_DTLAN >= ? AND ITCX_DTLAN < ?"),
                       {p.conta.agencia, p.conta.conta, momentoSqlLivro(p.inicio), momentoSqlLivro(p.fim.addDays(1))});
            postaLivro(cx, p);
            t.commit();
        },
        core::Isolamento::LeituraConfirmada);
    // Reading starts after the commit, so it does not lengthen the lock. The opening has to come
    // before the list, which starts its running balance from it; the summary depends on neither.
    Livro livro;
    aberturaDoLivro(cx, p, livro);
    listaLivro(cx, p, livro);
    resumoDoLivro(cx, p, livro);
    return livro;
}

// ---------------------------------------------------------------- the printout

QString TerminalDoLivro()
{
    // The name is put in capitals first, because the set of characters handed to the filter has no
    // small letters.
    return core::FiltraCaracteres(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), core::NomeComputador().toUpper(),
                                  false);
}

qint64 ApagaImpressaoDoTerminal(core::Conexao& cx, const QString& terminal)
{
    // Takes every print row of the terminal, whatever its job code, so a job of that terminal
    // still to be read would go too.
    return cx.executa(QStringLiteral("DELETE FROM IMP_MOV_CAIXA WHERE IMC_TERMINAL = ?"), {terminal});
}

void GravaImpressaoDoLivro(core::Conexao& cx, const QString& terminal, const QString& trabalho,
                           const QVector<LinhaImpressaDoLivro>& linhas)
{
    QList<QVariantList> valores;
    valores.reserve(linhas.size());
    // IMC_ORDEM counts from 1 in the order received, and LeImpressaoDoLivro sorts by it. Nothing
    // is removed first, so writing the same terminal and job twice would repeat the numbers.
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaImpressaDoLivro& l = linhas[i];
        const QDate d = QDate::fromString(l.data.trimmed(), QStringLiteral("dd/MM/yyyy"));
        // A date that is not a real day in dd/MM/yyyy, such as 31/02/2024 or a blank, is stored as
        // the zero date, so its line still prints in its place.
        valores.append({trabalho, terminal, i + 1, d.isValid() ? diaSqlLivro(d) : QStringLiteral("0000-00-00"),
                        l.motivo.left(500), core::ValorParaSql(l.valor), l.tipo, core::ValorParaSql(l.saldo),
                        l.descricao.left(500)});
    }
    if (valores.isEmpty())
        return;
    core::InsereVarios(cx, QStringLiteral("IMP_MOV_CAIXA"),
                       {QStringLiteral("IMC_CODIGO"), QStringLiteral("IMC_TERMINAL"), QStringLiteral("IMC_ORDEM"),
                        QStringLiteral("IMC_DATA"), QStringLiteral("IMC_MOTIVO"), QStringLiteral("IMC_VALOR"),
                        QStringLiteral("IMC_TIPO"), QStringLiteral("IMC_SALDO"), QStringLiteral("IMC_DESCRICAO")},
                       valores);
}

core::Registros LinhasFeitasNoDia(core::Conexao& cx, const QDate& dia)
{
    // Selects by ITCX_DT, which is the refresh day for posted lines and the entry's own date for
    // typed ones, across all accounts. The balance column is present but Null, since no running
    // total is made here.
    return cx.consulta(QStringLiteral("SELECT ITCX_DT, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALSAI, ITCX_VALENT, NULL AS ITCX_SALDO "
                                      "FROM ITEM_CAIXA WHERE ITCX_DT = ? ORDER BY ITCX_DTLAN, ITCX_ID"),
                       {diaSqlLivro(dia)});
}

core::Registros LeImpressaoDoLivro(core::Conexao& cx, const QString& terminal, const QString& trabalho)
{
    // Terminal and job code must both be those given to GravaImpressaoDoLivro.
    return cx.consulta(QStringLiteral("SELECT IMC_CODIGO, IMC_ORDEM, IMC_DATA, IMC_MOTIVO, IMC_VALOR, IMC_TIPO, "
                                      "IMC_SALDO, IMC_DESCRICAO FROM IMP_MOV_CAIXA WHERE IMC_TERMINAL = ? "
                                      "AND IMC_CODIGO = ? ORDER BY IMC_ORDEM"),
                       {terminal, trabalho});
}

} // namespace finance::receivables
