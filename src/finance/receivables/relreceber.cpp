/*
 * Turns the report's filter into a query, a title and a period text, and lays the rows out.
 * SelecionaRelReceber fills the shared SELECT builder of core, whose state lives outside this
 * code, so clearing, adding and executing must stay in that order with no other query built in
 * between. The query and PeriodoRelReceber both read dates through dataRel, so the heading names a
 * period only when the query had one to apply. RelatorioContasReceber takes the finished rows and
 * texts and computes the pending amount of each group.
 */
#include "relreceber.h"

#include "mesreceber.h"

#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/insertupdate.h"
#include "reports/engine/formato.h"

namespace finance::receivables {
namespace {

// The list is built once and shared by later calls. TOTAL_PAG is a text with a decimal comma,
// empty unless the installment is received; adding 0E0 makes the number floating point, which
// drops trailing zeros, so 97.500 becomes "97,5".
const QStringList& camposRelReceber()
{
    // The amounts a missing addition or discount would turn into Null count it as 0.
    static const QStringList c {
        "CASE WHEN COR_STATUS = 'S' THEN 'S' ELSE 'N' END AS status",
        "COR_DTENTRADA",
        "CONCAT(COALESCE(COR_PARCELA, ''), '/', COALESCE(COR_NPARCELA, '')) AS parcela",
        "COR_ID", "COR_MES", "COR_VARPAC", "COR_DATLANC_BOL", "COR_VENC", "COR_DESC", "COR_DATLANC",
        "COR_VALOR", "COR_ACRESC", "COR_DESCONTO",
        "(COALESCE(COR_VARPAC, 0) + COALESCE(COR_ACRESC, 0)) - COALESCE(COR_DESCONTO, 0) AS TOTAL",
        "COR_PAG", "COR_DESCONTO", "COR_VALOR", "COR_DOCUMENTO", "COR_ACRESC", "COR_NPARCELA", "COR_PARCELA",
        "CASE WHEN COR_STATUS = 'S' THEN CONCAT(COALESCE(COR_OBS, ''), ' PAGO EM ', "
        "COALESCE(DATE_FORMAT(COR_PAG, '%d/%m/%y'), '')) ELSE COR_OBS END AS COR_OBS",
        "COR_DOCUMENTO", "COR_DOCT", "COR_CLI", "COR_STATUS", "CLINOM",
        "CONCAT(CLICOD, '-', COALESCE(CLINOM, '')) AS GERADOR",
        "CASE WHEN COR_STATUS = 'S' THEN REPLACE(CAST(ROUND((COALESCE(COR_VARPAC, 0) + COALESCE(COR_ACRESC, 0)) "
        "- COALESCE(COR_DESCONTO, 0), 3) + 0E0 AS CHAR), '.', ',') ELSE '' END AS TOTAL_PAG",
        "CONCAT(COALESCE(COR_PARCELA, ''), '/', COALESCE(COR_NPARCELA, '')) AS CON_PARC",
    };
    return c;
}

// A typed text compared whole; one the tables cannot hold matches nothing.
void igualRel(const QString& condicao, const QString& texto)
{
    // The false condition keeps the query valid, so the caller gets an empty row set instead of a
    // special case.
    if (!CabeNasTabelas(texto))
        return core::AdicionaCondicao(QStringLiteral("1 = 0"));
    core::AdicionaCondicao(condicao, {texto});
}

// An incomplete date or one not in the calendar, such as 31 February, counts as no date.
std::optional<QDate> dataRel(const QString& texto)
{
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// "12 - OFICINA" gives "12". Without " - " the result is empty, unlike the firm box, which is then
// used whole.
QString antesDoTraco(const QString& texto)
{
    const qsizetype i = texto.indexOf(QStringLiteral(" - "));
    return i < 0 ? QString() : texto.left(i).trimmed();
}

} // namespace

core::Registros SelecionaRelReceber(const FiltroRelReceber& f)
{
    // Drops whatever an earlier query left in the shared builder.
    core::LimpaSelect();
    for (const QString& c : camposRelReceber())
        core::AdicionaCampo(c);
    core::AdicionaTabela(QStringLiteral("CLIENTES"));
    core::AdicionaTabela(QStringLiteral("CONTAS_RECEBER"));
    core::AdicionaCondicao(QStringLiteral("COR_CLI = CLICOD"));
    // Cost centre.
    if (!f.centroCusto.trimmed().isEmpty())
        igualRel(QStringLiteral("COR_CCUSTO = ?"), antesDoTraco(f.centroCusto));
    // Firm: the whole code before " - "; an empty box, every firm.
    if (!f.empresa.trimmed().isEmpty()) {
        const qsizetype i = f.empresa.indexOf(QStringLiteral(" - "));
        igualRel(QStringLiteral("COR_EMI = ?"), (i < 0 ? f.empresa : f.empresa.left(i)).trimmed());
    }
    // Kind.
    if (f.tipo == FiltroRelReceber::Tipo::Nota)
        core::AdicionaCondicao(QStringLiteral("COR_FISCAL = 'S'"));
    else if (f.tipo == FiltroRelReceber::Tipo::Lancamento)
        core::AdicionaCondicao(QStringLiteral("COR_FISCAL <> 'S'"));
    // The date range, and with it the observation's words.
    const auto inicio = dataRel(f.inicio);
    const auto fim = dataRel(f.fim);
    // Both dates are needed; with only one, no date condition is added, and the description and
    // equipment filters inside this block are skipped too.
    if (inicio && fim) {
        const QVariantList span {inicio->toString(Qt::ISODate), fim->toString(Qt::ISODate)};
        switch (f.data) {
        case FiltroRelReceber::Data::Entrada:
            core::AdicionaCondicao(QStringLiteral("COR_DTENTRADA BETWEEN ? AND ?"), span);
            break;
        case FiltroRelReceber::Data::Vencimento:
            core::AdicionaCondicao(QStringLiteral("COR_VENC BETWEEN ? AND ?"), span);
            break;
        case FiltroRelReceber::Data::Pagamento:
            core::AdicionaCondicao(QStringLiteral("COR_PAG BETWEEN ? AND ?"), span);
            break;
        // No date column is filtered, yet the description and equipment filters below still apply.
        case FiltroRelReceber::Data::Nenhuma:
            break;
        }
        // The typed text is searched as it stands: its own % and _ are escaped, and only the added
        // % signs act as wildcards.
        if (!f.descricao.isEmpty()) {
            if (!CabeNasTabelas(f.descricao))
                core::AdicionaCondicao(QStringLiteral("1 = 0"));
            else
                core::AdicionaCondicao(QStringLiteral("COR_OBS LIKE ?") + core::ClausulaEscape(),
                                       {QLatin1Char('%') + core::escapaLike(f.descricao) + QLatin1Char('%')});
        }
        if (f.somenteEquipamento) {
            core::AdicionaCondicao(QStringLiteral("COR_OBS NOT LIKE '%MANUTEN%'"));
            core::AdicionaCondicao(QStringLiteral("COR_OBS NOT LIKE '%MENSALI%'"));
        }
    }
    // Customer: a list entry or a five-digit code, else a typed name.
    if (!f.cliente.isEmpty()) {
        // "00012 - PADARIA" gives "00012" and so code 12; underscores left by an input mask are
        // removed first. "12 - PADARIA" gives "12 -", which is no integer, so the whole text is
        // compared with CLINOM. An entry that starts with a code but has eight characters or fewer
        // adds no customer condition.
        const QString inicioCliente = f.cliente.left(5).remove(u'_').trimmed();
        const auto codigo = core::InteiroDigitado(inicioCliente);
        if (!codigo)
            igualRel(QStringLiteral("CLINOM = ?"), f.cliente);
        else if (f.cliente.size() > 8)
            core::AdicionaCondicao(QStringLiteral("COR_CLI = ?"), {*codigo});
    }
    // Status.
    if (f.receber != f.recebidas)
        core::AdicionaCondicao(f.receber ? QStringLiteral("COR_STATUS = 'N' AND CLISTATUS = 'A'")
                                         : QStringLiteral("COR_STATUS = 'S' AND CLISTATUS = 'A'"));
    // Money account.
    if (!f.conta.isEmpty()) {
        // The account code is taken from the first four characters, blanks trimmed: "0012 - CAIXA"
        // gives "0012". Choosing an account also limits the report to active customers, whatever
        // the status boxes say.
        igualRel(QStringLiteral("COR_FORMA_PAG = ?"), f.conta.left(4).trimmed());
        core::AdicionaCondicao(QStringLiteral("CLISTATUS = 'A'"));
    }
    // Added in every case; when both status boxes or neither are marked, it is the only condition
    // on COR_STATUS.
    core::AdicionaCondicao(QStringLiteral("COR_STATUS <> 'D'"));
    // ordenar wins over the rest. Otherwise the received order also serves a report of both kinds,
    // and the due date order is used when received ones are not asked for.
    if (f.ordenar) {
        for (const char* o : {"COR_DTENTRADA", "COR_NF", "COR_VENC"})
            core::AdicionaOrdem(QString::fromLatin1(o));
    } else if (f.recebidas) {
        for (const char* o : {"COR_DOCUMENTO", "COR_PAG", "COR_CLI"})
            core::AdicionaOrdem(QString::fromLatin1(o));
    } else {
        for (const char* o : {"COR_VENC", "COR_CLI"})
            core::AdicionaOrdem(QString::fromLatin1(o));
    }
    core::Registros r;
    core::ExecutaSelect(r);
    return r;
}

// Neither box marked gives the same title as both, in line with the query, which then does not
// separate open from received.
QString TituloRelReceber(bool receber, bool recebidas)
{
    if (receber && !recebidas)
        return QStringLiteral("CONTAS A RECEBER");
    if (recebidas && !receber)
        return QStringLiteral("CONTAS A RECEBIDAS");
    return QStringLiteral("CONTAS A RECEBER E RECEBIDAS");
}

// Empty when either date is invalid or no date column is chosen, the same cases in which the query
// adds no date condition. The dates are printed as typed.
QString PeriodoRelReceber(const FiltroRelReceber& f)
{
    if (!dataRel(f.inicio) || !dataRel(f.fim))
        return {};
    QString sufixo;
    switch (f.data) {
    case FiltroRelReceber::Data::Entrada:
        sufixo = QStringLiteral(" (Dt. Entrada)");
        break;
    case FiltroRelReceber::Data::Vencimento:
        sufixo = QStringLiteral(" (Dt. Vencimento)");
        break;
    case FiltroRelReceber::Data::Pagamento:
        sufixo = QStringLiteral(" (Dt. Pagamento)");
        break;
    case FiltroRelReceber::Data::Nenhuma:
        return {};
    }
    return QStringLiteral("Periodo de ") + f.inicio + QStringLiteral(" até ") + f.fim + sufixo;
}

reports::Relatorio RelatorioContasReceber(core::Registros linhas, const QString& titulo, const QString& periodo,
                                          const QString& emissao)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("receivables"), QStringLiteral("ActiveRelConRec"));
    // The rows are moved into the report, which uses them from here on.
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("TxtDatEmis")).texto = emissao;
    r.elemento(QStringLiteral("Label25")).texto = titulo;
    if (!periodo.isEmpty())
        r.elemento(QStringLiteral("lblperiodorel")).texto = periodo;
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        // Code and name together are cut to 30 characters, only in print; the row's field is not
        // changed.
        reports::Elemento& gerador = f.elemento(QStringLiteral("txtGerador"));
        gerador.texto = gerador.texto.left(30);
    });
    r.aoFormatar(QStringLiteral("GroupHeader1.rodape"), [](reports::Formatacao& f) {
        // The pending amount is the group's total minus what was paid, from the printed sums:
        // 300,00 - 97,50 = 202,50. A sum that cannot be read counts as zero, so a group with
        // nothing paid shows its full total.
        const auto total = reports::quantiaDe(f.elemento(QStringLiteral("txtSomaTotal")).texto);
        const auto pago = reports::quantiaDe(f.elemento(QStringLiteral("txtSomaPago")).texto);
        const core::Decimal pendente = total.value_or(core::Decimal()) - pago.value_or(core::Decimal());
        f.elemento(QStringLiteral("txtPendente")).texto = pendente.formata(2);
    });
    return r;
}

} // namespace finance::receivables
