/*
 * Reads one emitter's notes from NOTA_FISCAL_ELETRONICA and turns each record into the texts the
 * grids show. The four list functions choose conditions, order and capitals; consultaListaNotaFisc
 * joins these into one statement and leListaNotaFisc runs it. The reader takes fields by position,
 * so it depends on the column order of the shared SELECT. The remaining functions serve the same
 * lists: row colours, the customer lookup and the test for marked, authorised notes.
 */
#include "listasnotafisc.h"

#include "nfe/entry/numeracaonfe.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"

#include "widgets/modgrade.h"

namespace nfe_legacy::transmission {
namespace {

// The order is fixed by leListaNotaFisc, which reads these as fields 0 to 9 and the recipient's
// name, appended after the closing comma, as field 10. A new column in the middle shifts every
// index after it.
const QString COLUNAS_LISTA_NOTAFISC = QStringLiteral(
    "SELECT N.NFE_SERIE, N.NFE_NUMERO, N.NFE_SELECAO, N.NFE_NATUOPER, N.NFE_TOTALNOTA, N.NFE_DTEMISS, "
    "N.NFE_SITUACAO, N.NFE_ORDEM_CCE, N.NFE_NOTA_IMPRESSA, N.NFE_ENVIO_EMAIL, ");

// condicoes follows the emitter's condition directly, so it must be empty or start with " AND".
// Both arguments become SQL text as they are; values belong in placeholders, bound after the
// emitter in the order of the conditions.
QString consultaListaNotaFisc(const QString& condicoes, const QString& ordem)
{
    return COLUNAS_LISTA_NOTAFISC + nfe::transmission::ColunaNomeDestinatario()
        + QStringLiteral(" FROM NOTA_FISCAL_ELETRONICA N") + nfe::transmission::JuncaoNomeDestinatario()
        + QStringLiteral(" WHERE N.NFE_EMITENTE = ?") + condicoes + QStringLiteral(" ORDER BY ") + ordem;
}

// Accepts 1 to 18 digits from 0 to 9, with no sign or space. Eighteen digits still fit a signed
// 64-bit integer, whose largest value has nineteen. "0012" passes, "-5" and "12a" do not.
bool codigoInteiroNotaFisc(const QString& texto)
{
    if (texto.isEmpty() || texto.size() > 18)
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QVector<NotaListada> leListaNotaFisc(const QString& sql, const QVariantList& valores, bool maiusculas)
{
    QVector<NotaListada> notas;
    core::Registros r = core::CONEXAO_GERAL().consulta(sql, valores);
    notas.reserve(r.quantidade());
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    // Anything other than exactly "S", an empty field included, is shown as "N".
    const auto sn = [](const QString& t) { return t == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"); };
    for (; !r.eof(); r.proximo()) {
        NotaListada n;
        n.selecao = r.texto(2) == QLatin1String("X") ? QStringLiteral("X") : QString();
        n.codigo = nfe::entry::SerieComZeros(r.campo(0).toLongLong()) + nfe::entry::NumeroComZeros(r.campo(1).toLongLong());
        n.descricao = maiusculas ? r.texto(3).toUpper() : r.texto(3);
        const QVariant total = r.campo(4);
        // The total may arrive as a double or as text. Text has its point changed to a comma
        // before formatting, so "1234.50" is handed over as "1234,50".
        n.total = total.typeId() == QMetaType::Double ? core::Decimal::formataDouble(total.toDouble(), casas)
                                                      : core::FormataNumero(r.texto(4).replace(u'.', u','), casas);
        // Cuts the time off: "2024-03-05 14:30:00" becomes "2024-03-05".
        n.emissao = r.texto(5).left(10);
        n.situacao = r.texto(6);
        n.cce = r.texto(7);
        n.impressa = sn(r.texto(8));
        n.enviada = sn(r.texto(9));
        n.destinatario = r.texto(10);
        notas.append(n);
    }
    return notas;
}

} // namespace

QVector<NotaListada> NotasNaoTransmitidasNotaFisc(const QString& emitente)
{
    return leListaNotaFisc(
        consultaListaNotaFisc(QStringLiteral(" AND N.NFE_STATUS = 'N'"),
                              QStringLiteral("N.NFE_EMITENTE DESC, N.NFE_SERIE DESC, N.NFE_NUMERO DESC, "
                                             "N.NFE_DTEMISS DESC")),
        {emitente}, false);
}

// Same condition and order as NotasNaoTransmitidasNotaFisc, so both lists hold the same notes;
// only the capitals of the nature differ.
QVector<NotaListada> NotasEmDigitacaoNotaFisc(const QString& emitente)
{
    return leListaNotaFisc(
        consultaListaNotaFisc(QStringLiteral(" AND N.NFE_STATUS = 'N'"),
                              QStringLiteral("N.NFE_EMITENTE DESC, N.NFE_SERIE DESC, N.NFE_NUMERO DESC, "
                                             "N.NFE_DTEMISS DESC")),
        {emitente}, true);
}

// Both ends of BETWEEN count, which makes eight days: with hoje at 2024-03-10 the range runs from
// 2024-03-03 to 2024-03-10.
QVector<NotaListada> NotasExportadasNotaFisc(const QString& emitente, const QDate& hoje)
{
    return leListaNotaFisc(
        consultaListaNotaFisc(QStringLiteral(" AND N.NFE_STATUS = 'S' AND LEFT(N.NFE_DTEMISS, 10) BETWEEN ? AND ?"),
                              QStringLiteral("N.NFE_EMITENTE DESC, N.NFE_SERIE DESC, N.NFE_NUMERO ASC, "
                                             "N.NFE_DTEMISS DESC")),
        {emitente, hoje.addDays(-7).toString(QStringLiteral("yyyy-MM-dd")), hoje.toString(QStringLiteral("yyyy-MM-dd"))},
        true);
}

QVector<NotaListada> NotasTransmitidasNotaFisc(const QString& emitente, const FiltroTransmitidasNotaFisc& filtro)
{
    QString condicoes = QStringLiteral(" AND N.NFE_STATUS = 'S'");
    QVariantList valores {emitente};
    // An unset cliente means every customer, while one that is set but empty fails the digit test
    // and lists nothing.
    if (filtro.cliente) {
        if (!codigoInteiroNotaFisc(*filtro.cliente))
            return {};
        // The recipient type is tested along with the code, which keeps out notes to another type
        // of recipient bearing the same number.
        condicoes += QStringLiteral(" AND N.NFE_DESTTIPO = 'C' AND N.NFE_DESTINATARIO = ?");
        valores << *filtro.cliente;
    }
    if (filtro.inicio && filtro.fim) {
        condicoes += QStringLiteral(" AND LEFT(N.NFE_DTEMISS, 10) BETWEEN ? AND ?");
        valores << filtro.inicio->toString(QStringLiteral("yyyy-MM-dd"))
                << filtro.fim->toString(QStringLiteral("yyyy-MM-dd"));
    }
    return leListaNotaFisc(
        consultaListaNotaFisc(condicoes, QStringLiteral("N.NFE_EMITENTE, N.NFE_SERIE, N.NFE_NUMERO, N.NFE_DTEMISS")),
        valores, false);
}

// While the list is built, DENEGADO borrows the colour of REJEITADO. CorSituacaoNaPintura passes
// the situation on unchanged, so merging the two would alter one of the paths.
int CorSituacaoNaMontagem(const QString& situacao)
{
    if (situacao == QLatin1String("DENEGADO"))
        return nfe::transmission::CorSituacaoViva(QStringLiteral("REJEITADO"));
    return nfe::transmission::CorSituacaoViva(situacao);
}

int CorSituacaoNaPintura(const QString& situacao) { return nfe::transmission::CorSituacaoViva(situacao); }

std::optional<QString> RazaoDoCliente(const QString& codigo)
{
    if (!codigoInteiroNotaFisc(codigo))
        return std::nullopt;
    core::Registros r =
        core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT CLIRAZ FROM CLIENTES WHERE CLICOD = ? LIMIT 1"), {codigo});
    if (r.eof())
        return std::nullopt;
    return r.texto(0);
}

bool MarcadaAutorizadaNotaFisc(core::Grade* g, int l)
{
    return core::CelulaPorTitulo(g, l, QStringLiteral("SELEC")) == u"X"
           && core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO")) == u"AUTORIZADO";
}

} // namespace nfe_legacy::transmission
