/*
 * Asks the tax authority about each marked note of the transmitted grid and records what the
 * answer means. The grid's code yields series and number, these fetch the access key from the
 * database, and the OCX object carries out the consultation. Its status is turned first into a
 * class, then into a situation text and an icon. The class also steers the loop: a blocked
 * consultation ends the run at once, the others are shown and stored before the next row. The
 * status is read from the OCX object, so it has to be taken after the call it belongs to.
 */
#include "consultanotafisc.h"

#include "ocxnfe.h"

#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

namespace nfe_legacy::transmission {
namespace {

using platform::Icon;

// What an answer makes of a note.
enum class ClasseConsultaNotaFisc { Bloqueada, Rejeitada, Autorizada, Cancelada, Denegada, Pendente };

// By the status the authority answered for the note, in this order; no
// answer is status 0.
ClasseConsultaNotaFisc classeConsultaNotaFisc(const RespostaAutoridade& r)
{
    // The test for 656 has to stand before the range test: 656 also lies between 200 and 999 and
    // would otherwise be stored as a rejection.
    const int s = r.respondeu ? r.cStat : 0;
    if (s == 656)   // consumption blocked: the note consulted too often
        return ClasseConsultaNotaFisc::Bloqueada;
    // The layout's rejections are the codes from 200 up, apart from the denials.
    if (s >= 200 && s <= 999 && !StatusNotaDenegada(s))
        return ClasseConsultaNotaFisc::Rejeitada;
    if (StatusNotaAutorizada(s))
        return ClasseConsultaNotaFisc::Autorizada;
    if (StatusNotaCancelada(s))
        return ClasseConsultaNotaFisc::Cancelada;
    // A denial such as 302 lies inside the rejection range and reaches this test because the range
    // test leaves denials out; 110 lies below that range.
    if (StatusNotaDenegada(s))
        return ClasseConsultaNotaFisc::Denegada;
    return ClasseConsultaNotaFisc::Pendente;
}

struct DestinoConsultaNotaFisc {
    QString situacao;
    Icon icone;
};

DestinoConsultaNotaFisc destinoConsultaNotaFisc(ClasseConsultaNotaFisc c)
{
    switch (c) {
    case ClasseConsultaNotaFisc::Rejeitada:
        return {QStringLiteral("REJEITADO"), Icon::Critical};
    case ClasseConsultaNotaFisc::Autorizada:
        return {QStringLiteral("AUTORIZADO"), Icon::Information};
    case ClasseConsultaNotaFisc::Cancelada:
        return {QStringLiteral("CANCELADO"), Icon::Warning};
    case ClasseConsultaNotaFisc::Denegada:
        return {QStringLiteral("DENEGADO"), Icon::Critical};
    case ClasseConsultaNotaFisc::Bloqueada:
    case ClasseConsultaNotaFisc::Pendente:
        break;
    }
    return {QStringLiteral("À CONSULTAR LOTE"), Icon::Critical};
}

// The note's access key without "NFe"; empty when the note has none (or is
// gone).
QString chaveConsultaNotaFisc(const QString& serie, const QString& numero, const QString& emitente)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? "
                       "AND NFE_EMITENTE = ?"),
        {serie, numero, emitente});
    return r.eof() ? QString() : r.texto(0).remove(QStringLiteral("NFe")).trimmed();
}

} // namespace

void cmdconsultar_Click(entry::FrmNotaFisc& form)
{
    core::Grade* g = form.gridtransmitidas;
    // The loop below runs from row 1 to Rows() - 2, so a grid of two rows holds no note; returning
    // here also skips the saving and the rebuilding of the lists.
    if (g->Rows() == 2)
        return;
    form.GravaRegistroNFe();
    OCXNFe ocx;
    const QString emitente = form.codigoEmitente();
    for (int l = 1; l <= g->Rows() - 2; ++l) {
        if (core::CelulaPorTitulo(g, l, QStringLiteral("SELEC")) != u"X")
            continue;
        const QString codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        // From the code 001000000123 the first three characters give series 001 and the last nine
        // give number 000000123. A piece that is no number converts to 0 and is padded to zeros.
        const QString serie = QStringLiteral("%1").arg(codigo.left(3).toLongLong(), 3, 10, QLatin1Char('0'));
        const QString numero = QStringLiteral("%1").arg(codigo.right(9).toLongLong(), 9, 10, QLatin1Char('0'));
        const QString titulo = TituloRetornoConsultaNotaFisc(serie + numero);

        const QString resposta = ocx.ConsultarChave(chaveConsultaNotaFisc(serie, numero, emitente));
        const ClasseConsultaNotaFisc classe = classeConsultaNotaFisc(ocx.UltimaResposta());
        if (classe == ClasseConsultaNotaFisc::Bloqueada) {
            platform::aviso(&form,
                            QStringLiteral("Muitas consultas dessa nota foram efetuadas, consulta foi bloqueada, tente "
                                           "novamente mais tarde.\n\n(")
                                + QString(resposta).remove(u'\r').remove(u'\n') + u')',
                            Icon::Critical, titulo);
            return;
        }
        const DestinoConsultaNotaFisc destino = destinoConsultaNotaFisc(classe);
        platform::aviso(&form, resposta, destino.icone, titulo);
        try {
            core::CONEXAO_GERAL().executa(
                QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SITUACAO = ?, NFE_STATUS = 'S' WHERE "
                               "NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                {destino.situacao, serie, numero, emitente});
        } catch (const core::ErroConexaoInterrompida&) {
            // Handlers are tried in order, so this one stands first: a broken connection leaves
            // the function and ends the run, while another database error is told and the loop
            // goes on with the next note.
            throw;
        } catch (const core::Erro& e) {
            // The authority's answer is shown; the note keeps what it had.
            platform::aviso(&form,
                            QStringLiteral("A situação %1 da NF-e %2 não pôde ser gravada: %3")
                                .arg(destino.situacao, serie + numero, e.texto()),
                            Icon::Critical, QStringLiteral("Atenção"));
        }
    }
    entry::LadoTransmissaoNotaFisc& lado = entry::ladoTransmissaoNotaFisc();
    lado.ListaNotasTransmitidas(form, form.cnpjEmitente());
    lado.ListaNotasNaoTransmitidas(form, form.cnpjEmitente());
}

} // namespace nfe_legacy::transmission
