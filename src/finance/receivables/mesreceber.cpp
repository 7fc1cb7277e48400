/*
 * Queries receivables joined to their customers, as open, received or search lists, and turns the
 * result rows into the text cells of a grid. The queries go through the select builder in core,
 * which keeps its state between calls: each one clears it, adds fields, tables, conditions and
 * order, and runs it last, so two queries must not be built interleaved. Amounts are handled as
 * whole thousandths from the column to the printed text.
 */
#include "mesreceber.h"

#include "estadoreceber.h"

#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/insertupdate.h"

#include <cmath>

namespace finance::receivables {
namespace {

// The cell functions below look columns up by name, so a column they show has to stay in this
// list.
const QStringList& colunasDoMes()
{
    static const QStringList c {"COR_ID",     "COR_PARCELA",   "COR_NPARCELA", "COR_CLI",     "CLINOM",
                                "CLICID",     "COR_DTENTRADA", "COR_VENC",     "COR_VALOR",   "COR_VARPAC",
                                "COR_DOCUMENTO", "COR_NF",     "COR_RPS",      "CLISTATUS",   "COR_DESC",
                                "COR_OBS",    "COR_ACRESC",    "COR_DESCONTO", "COR_PAG",     "COR_QTD_RES",
                                "COR_DATLANC"};
    return c;
}

// Starts a new select and must come before any condition, since it clears the builder. The
// customer is joined by a plain condition, so a receivable whose code has no customer row does not
// appear.
void camposDoMes()
{
    core::LimpaSelect();
    for (const QString& c : colunasDoMes())
        core::AdicionaCampo(c);
    core::AdicionaTabela(QStringLiteral("CONTAS_RECEBER"));
    core::AdicionaTabela(QStringLiteral("CLIENTES"));
    core::AdicionaCondicao(QStringLiteral("CLICOD = COR_CLI"));
}

// "column LIKE ?" with the typed text as a part that matches only itself; a
// text the tables cannot hold matches nothing.
void contemTexto(const QString& coluna, const QString& texto)
{
    if (!CabeNasTabelas(texto))
        return core::AdicionaCondicao(QStringLiteral("1 = 0"));
    core::AdicionaCondicao(coluna + QStringLiteral(" LIKE ?") + core::ClausulaEscape(),
                           {QLatin1Char('%') + core::escapaLike(texto) + QLatin1Char('%')});
}

// Takes the whole condition with its one "?", where contemTexto takes a bare column name; a text
// the tables cannot hold gives an empty result here too.
void igualTexto(const QString& condicao, const QString& texto)
{
    if (!CabeNasTabelas(texto))
        return core::AdicionaCondicao(QStringLiteral("1 = 0"));
    core::AdicionaCondicao(condicao, {texto});
}

core::Registros executaMes()
{
    core::Registros r;
    core::ExecutaSelect(r);
    return r;
}

// The amounts are double(19,3) columns: read as whole thousandths, they are
// summed and rounded exactly without the decimal type.
qint64 milesimosDoCampo(const core::Registros& r, const char* coluna)
{
    // A null or non-numeric amount counts as zero, so the sums need no check of their own.
    const QVariant v = r.campo(QString::fromLatin1(coluna));
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Rounding matters because the product can fall just short: 1.005 * 1000 gives
    // 1004.9999999999999 in a double, which a plain cast would turn into 1004 instead of 1005.
    return ok ? qint64(std::llround(d * 1000.0)) : 0;
}

QString dinheiro(const core::Registros& r, const char* coluna, int casas = 2)
{
    return FormataMilesimos(milesimosDoCampo(r, coluna), casas);
}

QString parcela(const core::Registros& r)
{
    return r.texto(QStringLiteral("COR_PARCELA")) + QLatin1Char('/') + r.texto(QStringLiteral("COR_NPARCELA"));
}

QString notaRps(const core::Registros& r)
{
    return r.texto(QStringLiteral("COR_NF")) + QStringLiteral(" /RPS ") + r.texto(QStringLiteral("COR_RPS"));
}

// Pads on the left only: "7" with 5 digits gives "00007", and a longer code stays whole.
QString comZeros(const QString& codigo, int digitos) { return codigo.rightJustified(digitos, u'0'); }

// The condition of the customer search: a code, or a part of the name.
void condicaoCliente(const QString& texto)
{
    if (texto.isEmpty())
        return;
    // A text that reads as an integer is taken as a code and compared whole; it is not looked for
    // in the names.
    if (const auto codigo = core::InteiroDigitado(texto))
        core::AdicionaCondicao(QStringLiteral("COR_CLI = ?"), {*codigo});
    else
        contemTexto(QStringLiteral("CLINOM"), texto);
}

} // namespace

// Guards the text conditions: one character outside code page 1252, or a NUL, rejects the whole
// text. An empty text passes.
bool CabeNasTabelas(const QString& texto)
{
    for (QChar c : texto)
        if (!core::cabeEmCp1252(c) || c.isNull())
            return false;
    return true;
}

core::Registros ConsultaAbertas(const FiltroAbertas& f)
{
    camposDoMes();
    // Year first makes the codes sort as text in date order: "12/24" becomes "2412", which is
    // below "2503" from "03/25".
    if (f.atrasadas) {
        // The due months before the one in view, by year and month.
        const QString anoMes = f.mes.right(2) + f.mes.left(2);
        // Leaves out codes of another shape, whose cut ends would not give a comparable year and
        // month.
        core::AdicionaCondicao(QStringLiteral("COR_MES LIKE '__/__'"));
        core::AdicionaCondicao(QStringLiteral("CONCAT(RIGHT(COR_MES, 2), LEFT(COR_MES, 2)) < ?"), {anoMes});
    } else {
        igualTexto(QStringLiteral("COR_MES = ?"), f.mes);
    }
    if (!f.cidade.trimmed().isEmpty())
        igualTexto(QStringLiteral("UPPER(TRIM(CLICID)) = UPPER(?)"), f.cidade.trimmed());
    if (!f.descricao.isEmpty())
        contemTexto(QStringLiteral("COR_DESC"), f.descricao);
    // An empty search text still adds its condition in these modes: the pattern "%%" matches every
    // value but null, so rows with a null column drop out.
    if (f.modoPesquisa == 1)
        contemTexto(QStringLiteral("COR_DOCUMENTO"), f.textoPesquisa);
    else if (f.modoPesquisa == 2)
        contemTexto(QStringLiteral("COR_NF"), f.textoPesquisa);
    if (!f.empresa.isEmpty())
        igualTexto(QStringLiteral("COR_EMI = ?"), f.empresa);
    if (f.cartao)
        core::AdicionaCondicao(QStringLiteral("COR_DOCT = 'Cartão'"));
    core::AdicionaCondicao(QStringLiteral("COR_STATUS = 'N'"));
    // A null status would make the bare comparison null and lose the row; COALESCE keeps such
    // customers in the list.
    core::AdicionaCondicao(QStringLiteral("COALESCE(CLISTATUS, '') <> 'C'"));
    core::AdicionaOrdem(f.atrasadas ? QStringLiteral("COR_VENC, COR_DESC, COR_VARPAC")
                                    : QStringLiteral("COR_VENC DESC, COR_DESC, COR_VARPAC"));
    return executaMes();
}

core::Registros ConsultaRecebidas(const FiltroRecebidas& f)
{
    camposDoMes();
    core::AdicionaCondicao(QStringLiteral("COR_STATUS = 'S'"));
    // Stricter than the open list: a customer with a null status is left out here.
    core::AdicionaCondicao(QStringLiteral("CLISTATUS = 'A'"));
    // The payments of the month: from its first day to the next month's.
    const int mes = f.mes.left(2).toInt();
    // The two-digit year is read as 20yy. "12/25" gives 2025-12-01 up to, but not including,
    // 2026-01-01; a month such as "13" makes the date invalid and the result empty.
    const int ano = 2000 + f.mes.right(2).toInt();
    const QDate inicio(ano, mes, 1);
    if (inicio.isValid())
        core::AdicionaCondicao(QStringLiteral("COR_PAG >= ? AND COR_PAG < ?"),
                               {inicio.toString(QStringLiteral("yyyy-MM-dd")),
                                inicio.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"))});
    else
        core::AdicionaCondicao(QStringLiteral("1 = 0"));
    if (!f.empresa.isEmpty())
        igualTexto(QStringLiteral("COR_EMI = ?"), f.empresa);
    if (f.cartao)
        core::AdicionaCondicao(QStringLiteral("COR_DOCT = 'Cartão'"));
    if (!f.cliente.isEmpty()) {
        // Only a code is accepted here: any other text gives no rows instead of a search by name.
        if (const auto codigo = core::InteiroDigitado(f.cliente))
            core::AdicionaCondicao(QStringLiteral("COR_CLI = ?"), {*codigo});
        else
            core::AdicionaCondicao(QStringLiteral("1 = 0"));
    }
    core::AdicionaOrdem(QStringLiteral("COR_PAG, COR_DESC, COR_VARPAC"));
    return executaMes();
}

core::Registros ClientesDaPesquisa(const QString& texto)
{
    core::LimpaSelect();
    core::AdicionaCampo(QStringLiteral("CLICOD"));
    core::AdicionaCampo(QStringLiteral("CLINOM"));
    core::AdicionaTabela(QStringLiteral("CLIENTES"));
    // A code finds the customer unless the status is 'C', even when it is null; a part of the name
    // finds only those with status 'A'.
    if (const auto codigo = core::InteiroDigitado(texto)) {
        core::AdicionaCondicao(QStringLiteral("CLICOD = ?"), {*codigo});
        core::AdicionaCondicao(QStringLiteral("COALESCE(CLISTATUS, '') <> 'C'"));
    } else {
        contemTexto(QStringLiteral("CLINOM"), texto);
        core::AdicionaCondicao(QStringLiteral("CLISTATUS = 'A'"));
    }
    return executaMes();
}

core::Registros ConsultaPesquisa(const FiltroPesquisa& f, bool recebidas)
{
    camposDoMes();
    core::AdicionaCondicao(recebidas ? QStringLiteral("COR_STATUS = 'S'") : QStringLiteral("COR_STATUS = 'N'"));
    core::AdicionaCondicao(QStringLiteral("COALESCE(CLISTATUS, '') <> 'C'"));
    condicaoCliente(f.texto);
    if (!f.descricao.isEmpty())
        contemTexto(QStringLiteral("COR_DESC"), f.descricao);
    const auto inicio = core::LeData(f.inicio), fim = core::LeData(f.fim);
    // The period counts only when both dates can be read; one alone adds no condition. Both end
    // days are included.
    if (inicio && fim)
        core::AdicionaCondicao(QStringLiteral("COR_VENC BETWEEN ? AND ?"),
                               {inicio->toString(QStringLiteral("yyyy-MM-dd")),
                                fim->toString(QStringLiteral("yyyy-MM-dd"))});
    if (!f.empresa.isEmpty())
        igualTexto(QStringLiteral("COR_EMI = ?"), f.empresa);
    core::AdicionaOrdem(recebidas ? QStringLiteral("COR_PAG") : QStringLiteral("COR_VENC DESC"));
    return executaMes();
}

QStringList CelulasAberta(const core::Registros& r)
{
    QString obs = r.texto(QStringLiteral("COR_OBS"));
    // A note holding nothing but a line break is shown as empty.
    if (obs == QLatin1String("\r\n"))
        obs.clear();
    // The order is the grid's column order, with the identifier both first and last.
    // CelulasAbertaPesquisa replaces cells by position, so moving one here means changing its
    // indexes too.
    return {r.texto(QStringLiteral("COR_ID")),
            parcela(r),
            CodigoEmCinco(r.texto(QStringLiteral("COR_CLI"))) + QStringLiteral(" - ") + r.texto(QStringLiteral("CLINOM")),
            r.texto(QStringLiteral("CLICID")),
            r.texto(QStringLiteral("COR_DTENTRADA")),
            r.texto(QStringLiteral("COR_VENC")),
            dinheiro(r, "COR_VALOR"),
            dinheiro(r, "COR_VARPAC"),
            r.texto(QStringLiteral("COR_DOCUMENTO")).right(14),
            notaRps(r),
            r.texto(QStringLiteral("CLISTATUS")),
            r.texto(QStringLiteral("COR_DESC")),
            obs,
            r.texto(QStringLiteral("COR_ID"))};
}

QStringList CelulasAbertaPesquisa(const core::Registros& r)
{
    QStringList c = CelulasAberta(r);
    // The installment stands without its total, and the due date takes the place of the entry
    // date.
    c[1] = r.texto(QStringLiteral("COR_PARCELA"));
    c[4] = r.texto(QStringLiteral("COR_VENC"));
    return c;
}

// The paid amount is worked out by MilesimosPagos from the installment, discount and addition, not
// read from a column of its own.
QStringList CelulasRecebida(const core::Registros& r)
{
    return {r.texto(QStringLiteral("COR_ID")),
            parcela(r),
            comZeros(r.texto(QStringLiteral("COR_CLI")), 5) + QStringLiteral(" - ") + r.texto(QStringLiteral("CLINOM")),
            r.texto(QStringLiteral("COR_VENC")),
            r.texto(QStringLiteral("COR_PAG")),
            FormataMilesimos(MilesimosPagos(r), 2),
            dinheiro(r, "COR_VARPAC"),
            dinheiro(r, "COR_QTD_RES", 3),
            dinheiro(r, "COR_DESCONTO"),
            dinheiro(r, "COR_ACRESC"),
            r.texto(QStringLiteral("COR_DOCUMENTO")).right(14),
            r.texto(QStringLiteral("COR_OBS")),
            notaRps(r),
            r.texto(QStringLiteral("COR_ID"))};
}

// Has its own cell order, with the launch date second and the document number uncut, so its
// positions do not match those of CelulasRecebida.
QStringList CelulasRecebidaPesquisa(const core::Registros& r)
{
    return {r.texto(QStringLiteral("COR_ID")),
            r.texto(QStringLiteral("COR_DATLANC")),
            r.texto(QStringLiteral("COR_CLI")) + QStringLiteral(" - ") + r.texto(QStringLiteral("CLINOM")),
            r.texto(QStringLiteral("COR_VENC")),
            r.texto(QStringLiteral("COR_PAG")),
            FormataMilesimos(MilesimosPagos(r), 2),
            dinheiro(r, "COR_VARPAC"),
            dinheiro(r, "COR_QTD_RES", 3),
            r.texto(QStringLiteral("COR_DESCONTO")),
            dinheiro(r, "COR_ACRESC"),
            r.texto(QStringLiteral("COR_DOCUMENTO")),
            comZeros(r.texto(QStringLiteral("COR_CLI")), 3) + QStringLiteral(" - ") + r.texto(QStringLiteral("COR_DESC")),
            notaRps(r),
            r.texto(QStringLiteral("COR_ID"))};
}

qint64 ArredondaMilesimos(qint64 milesimos, int casas)
{
    // The step is the weight of the last decimal kept: 10 for two decimals, 1000 for none. With
    // three or more it stays 1 and the value comes back unchanged.
    qint64 passo = 1;
    for (int i = casas; i < 3; ++i)
        passo *= 10;
    if (passo == 1)
        return milesimos;
    const qint64 meio = passo / 2;
    // Halves go away from zero. To two decimals, 1235 becomes 1240 and -1235 becomes -1240; the
    // negative side is mirrored because integer division cuts toward zero.
    return milesimos >= 0 ? (milesimos + meio) / passo * passo : -((-milesimos + meio) / passo * passo);
}

// Rounds first and then writes the digits: 1234567 with two decimals becomes 1234570 and prints
// "1.234,57". The sign is decided after rounding, so -4 prints "0,00" and not "-0,00".
QString FormataMilesimos(qint64 milesimos, int casas)
{
    const qint64 m = ArredondaMilesimos(milesimos, casas);
    const bool negativo = m < 0;
    const qint64 a = negativo ? -m : m;
    QString inteira = QString::number(a / 1000);
    // Goes from the right, so a point put in does not shift the places still to come: "1234567"
    // becomes "1234.567", then "1.234.567".
    for (qsizetype i = inteira.size() - 3; i > 0; i -= 3)
        inteira.insert(i, QLatin1Char('.'));
    QString texto = inteira;
    // The remainder is padded to three digits before the cut, so 50 thousandths give "050" and
    // then "05"; without the zeros it would read as "50".
    if (casas > 0)
        texto += QLatin1Char(',') + QStringLiteral("%1").arg(a % 1000, 3, 10, QLatin1Char('0')).left(casas);
    return negativo && m != 0 ? QLatin1Char('-') + texto : texto;
}

// The installment alone is rounded to cents before the discount and addition: 10005 less 1000
// gives 9010 here, while MilesimosPagos, which does not round, gives 9005.
qint64 MilesimosAReceber(const core::Registros& r)
{
    return ArredondaMilesimos(milesimosDoCampo(r, "COR_VARPAC"), 2) - milesimosDoCampo(r, "COR_DESCONTO")
           + milesimosDoCampo(r, "COR_ACRESC");
}

qint64 MilesimosPagos(const core::Registros& r)
{
    return milesimosDoCampo(r, "COR_VARPAC") - milesimosDoCampo(r, "COR_DESCONTO") + milesimosDoCampo(r, "COR_ACRESC");
}

} // namespace finance::receivables
