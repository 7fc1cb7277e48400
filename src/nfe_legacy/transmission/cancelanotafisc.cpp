/*
 * Takes the marked authorised notes of the transmitted grid one by one through limit, key, reason,
 * confirmation, receipt and cancellation event. The event's status picks the path: 155 counts as
 * cancelled at once, 135 leads to a consultation of the key that settles the situation, and
 * another status is shown before the next marked note is tried. One OCXNFe object serves the whole
 * click, and its last answer must be read before the next call replaces it. The database is
 * written after the authority has answered, so a failed write is told and does not undo the
 * cancellation.
 */
#include "cancelanotafisc.h"

#include "aguardenotafisc.h"
#include "listasnotafisc.h"
#include "ocxnfe.h"
#include "receberautorizadanotafisc.h"

#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include "nfe/entry/codigosnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

namespace nfe_legacy::transmission {

using entry::FrmNotaFisc;
using platform::Button;
using platform::Icon;

namespace {

const QString ATENCAO_CANCELA_NOTAFISC = QStringLiteral("Atenção");
const QString RETORNO_CANCELA_NOTAFISC = QStringLiteral("RETORNO");

// The days after its emission a note may still be cancelled.
constexpr int PRAZO_CANCELA_NOTAFISC = 7;
// The reason the cancellation event takes: 15 to 255 characters.
constexpr int MINIMO_MOTIVO_CANCELA_NOTAFISC = 15;
constexpr int MAXIMO_MOTIVO_CANCELA_NOTAFISC = 255;

// The state goes in capitals and without blanks to AguardaNotaFisc, which waits between two
// consultations.
QString ufDoEmitenteCancelaNotaFisc(const QString& emitente)
{
    return core::CONEXAO_GERAL()
        .consulta(QStringLiteral("SELECT EMP_UF FROM EMPRESAS WHERE EMP_COD = ?"), {emitente})
        .texto(0)
        .trimmed()
        .toUpper();
}

// One update of the note's situation and flag; a failure is told (the
// authority's answer stands) and false.
bool gravaSituacaoCancelaNotaFisc(FrmNotaFisc& form, const QString& codigo, const QString& situacao)
{
    // The code holds the series in its first three characters and the number in its last nine, and
    // toLongLong drops the leading zeros: series "001" and number "000000123" are looked up as 1
    // and 123.
    try {
        core::CONEXAO_GERAL().executa(
            QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SITUACAO = ?, NFE_STATUS = 'S' WHERE NFE_SERIE = ? "
                           "AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
            {situacao, codigo.left(3).toLongLong(), codigo.right(9).toLongLong(), form.codigoEmitente()});
        return true;
    } catch (const core::ErroConexaoInterrompida&) {
        // This handler stands before the general one so that a broken connection reaches the
        // caller instead of ending as a message box.
        throw;
    } catch (const core::Erro& e) {
        // The three values go into one arg() call, which fills the markers by number in a single
        // pass: their order in the text is free, and a percent sign inside the error text is not
        // taken for a marker.
        const QString texto = situacao == u"CANCELADO"
            ? QStringLiteral("A NF-e %2 foi cancelada na SEFAZ, mas a situação %1 não pôde ser gravada: %3")
            : QStringLiteral("A situação %1 da NF-e %2 não pôde ser gravada: %3");
        platform::aviso(&form, texto.arg(situacao, codigo, e.texto()), Icon::Critical, ATENCAO_CANCELA_NOTAFISC);
        return false;
    }
}

// Rebuilding the lists can change the grid's rows, so a row number taken earlier must not be used
// afterwards; the callers run this after the loop or just before leaving it.
void listasCancelaNotaFisc(FrmNotaFisc& form)
{
    entry::LadoTransmissaoNotaFisc& lado = entry::ladoTransmissaoNotaFisc();
    const QString cnpj = form.cnpjEmitente();
    lado.ListaNotasEmDigitacao(form, cnpj);
    lado.ListaNotasNaoTransmitidas(form, cnpj);
    lado.ListaNotasTransmitidas(form, cnpj);
}

// The reason typed: empty when the operator gives none (the action ends);
// one out of 15 to 255 characters is asked again.
QString motivoCancelaNotaFisc(FrmNotaFisc& form)
{
    for (;;) {
        const QString motivo =
            platform::interaction()
                .input(&form, {QStringLiteral("MOTIVO DO CANCELAMENTO"),
                               QStringLiteral("Informe o motivo do cancelamento (minimo 15 caracteres)"),
                               QStringLiteral("DADOS INCORRETOS NA NFE")})
                .value_or(QString());
        // Emptiness is tested on the raw text and length on the trimmed one. Blanks alone are
        // therefore not a refusal: they count 0 characters and the question comes back. Fourteen
        // letters with a blank on each side count 14 and are asked again too.
        if (motivo.isEmpty())
            return {};
        const qsizetype tamanho = motivo.trimmed().size();
        if (tamanho < MINIMO_MOTIVO_CANCELA_NOTAFISC) {
            platform::aviso(&form, QStringLiteral("O motivo informado tem menos de 15 caracteres,verifique"),
                            Icon::Critical, ATENCAO_CANCELA_NOTAFISC);
            continue;
        }
        // The event's reason takes at most 255 characters.
        if (tamanho > MAXIMO_MOTIVO_CANCELA_NOTAFISC) {
            platform::aviso(&form,
                            QStringLiteral("O motivo informado tem %1 caracteres; a NF-e aceita no máximo %2, "
                                           "verifique")
                                .arg(tamanho)
                                .arg(MAXIMO_MOTIVO_CANCELA_NOTAFISC),
                            Icon::Critical, ATENCAO_CANCELA_NOTAFISC);
            continue;
        }
        return motivo;
    }
}

// The note is cancelled: the answer shown, "CANCELADO", its receivables
// moved (their own transaction and message: the note stays cancelled
// whatever becomes of them), the lists.
void notaCanceladaNotaFisc(FrmNotaFisc& form, const QString& codigo, const QString& resposta)
{
    // The answer is shown before anything is written, so the operator has seen it even if the
    // connection breaks in the steps below.
    platform::aviso(&form, resposta, Icon::Warning, TituloRetornoConsultaNotaFisc(codigo));
    gravaSituacaoCancelaNotaFisc(form, codigo, QStringLiteral("CANCELADO"));
    MoveContasReceberNotaFisc(&form, form.codigoEmitente(), codigo);
    listasCancelaNotaFisc(form);
}

} // namespace

void CmdCancelarnota_Click(FrmNotaFisc& form)
{
    core::Grade* g = form.gridtransmitidas;
    // Row 0 and the last row hold no note, so two rows mean an empty list. With five rows the loop
    // below visits 1 to 3.
    if (g->Rows() == 2)
        return;
    form.GravaRegistroNFe();
    OCXNFe ocx;
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString emitente = form.codigoEmitente();
    for (int l = 1; l <= g->Rows() - 2; ++l) {
        if (!MarcadaAutorizadaNotaFisc(g, l))
            continue;
        const QString codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        const QString serie = codigo.left(3);
        const QString numero = codigo.right(9);

        // 1. The seven-day limit (a date that cannot be read is not within it).
        const std::optional<QDate> emissao = core::LeData(core::CelulaPorTitulo(g, l, QStringLiteral("DT. EMISS")));
        // A note issued on the 1st gives 7 days on the 8th and still passes; on the 9th it gives 8
        // and is refused. The optional is tested first because the later tests read through it. A
        // refusal ends the whole click, including the marked notes further down.
        if (!emissao || !emissao->isValid() || emissao->daysTo(platform::hoje()) > PRAZO_CANCELA_NOTAFISC) {
            platform::aviso(&form,
                            QStringLiteral("O prazo maximo para cancelar uma nota é de 7 dias, a operação não pode ser "
                                           "concluída."),
                            Icon::Critical, ATENCAO_CANCELA_NOTAFISC);
            platform::aviso(&form, QStringLiteral("Contate seu contador para que ele lhe oriente o que fazer."),
                            Icon::Critical, ATENCAO_CANCELA_NOTAFISC);
            return;
        }

        // 2, 3. The key and the receipt; a missing key typed.
        core::Registros nota = cx.consulta(
            QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_RECIBO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND "
                           "NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
            {serie.toLongLong(), numero.toLongLong(), emitente});
        // A key stored with the prefix "NFe" is reduced to the key itself, the form that the
        // requests below take.
        QString chave = nota.texto(0).remove(QStringLiteral("NFe")).trimmed();
        const QString recibo0 = nota.texto(1).trimmed();
        if (chave.isEmpty()) {
            platform::aviso(&form,
                            QStringLiteral("O número da chave de acesso da nota não foi localizado, por favor digite o "
                                           "número da chave"),
                            Icon::Information, ATENCAO_CANCELA_NOTAFISC);
            // A closed dialog becomes an empty text, which fails the length test and ends the
            // action. Length and digits are tested first, so ValidaChaveNFe receives 44 digits.
            chave = platform::interaction()
                        .input(&form, {QStringLiteral("CHAVE ACESSO NFE"),
                                       QStringLiteral("Digite o número da chave de acesso"), QString()})
                        .value_or(QString());
            // 44 digits whose last is the check digit of the others.
            if (chave.size() != 44 || !core::SoDigitos(chave) || !nfe::entry::ValidaChaveNFe(chave))
                return;
        }

        // 4, 5. The reason and the question.
        const QString motivo = motivoCancelaNotaFisc(form);
        if (motivo.isEmpty())
            return;
        // Any answer but Yes leaves before the cancellation is sent, with the lists untouched.
        if (platform::interaction().show(&form, {QStringLiteral("CANCELAMENTO DE NFE"),
                                                 QStringLiteral("Deseja realmente cancelar essa NFe ?"), Icon::Question,
                                                 {Button::Yes, Button::No}, Button::No})
            != Button::Yes)
            return;

        // 6. The receipt: the note's, the key consultation's, or typed.
        QString recibo;
        if (recibo0.size() == 15 && core::SoDigitos(recibo0)) {
            recibo = recibo0;
        } else {
            // The last 15 characters of the consultation's answer serve as the receipt if they are
            // all digits, as in an answer ending in "135240000000123". A shorter answer yields
            // fewer characters and fails the size test, and then the operator is asked.
            const QString fim = ocx.ConsultarChave(chave).right(15);
            if (fim.size() == 15 && core::SoDigitos(fim)) {
                recibo = fim;
            } else {
                const QString digitado =
                    platform::interaction()
                        .input(&form, {QStringLiteral("Recibo"), QStringLiteral("Digite o número do recibo:"), QString()})
                        .value_or(QString());
                // The typed text goes through Digitos before it is counted; a closed dialog gives
                // no digits and ends the action as well.
                recibo = core::Digitos(digitado);
                if (recibo.size() != 15) {
                    platform::aviso(&form, QStringLiteral("Recibo invalido, processo cancelado."), Icon::Critical,
                                    ATENCAO_CANCELA_NOTAFISC);
                    return;
                }
            }
        }

        // 7, 8. The cancellation; the event's status decides.
        QString resposta = ocx.CancelarNota(QStringLiteral("1"), chave, QStringLiteral("1"), recibo, motivo);
        // Kept in a variable because the consultation below replaces the last answer, while both
        // tests that follow are about the event.
        const int evento = ocx.UltimaResposta().cStat;
        if (evento == 155) {
            notaCanceladaNotaFisc(form, codigo, resposta);
            return;
        }
        if (evento != 135) {
            // Nothing is written for this note, whose situation stays as it was, and the loop goes
            // on with the next marked one.
            platform::aviso(&form, resposta.toUpper(), Icon::Information, RETORNO_CANCELA_NOTAFISC);
            continue;
        }

        // 9. The follow-up consultation while the authority is processing,
        // at most the installation's rounds of waiting.
        const QString uf = ufDoEmitenteCancelaNotaFisc(emitente);
        resposta = ocx.ConsultarChave(chave);
        // The status is read afresh each round, since every consultation replaces it. With a limit
        // of 3 rounds the key is consulted at most four times, the call above included; with 0 the
        // first answer stands. Whatever status is left then goes to step 10.
        for (int rodada = 0; ocx.UltimaResposta().cStat == StatusLoteEmProcessamento
                             && rodada < RodadasConsultaNotaFisc();
             ++rodada) {
            AguardaNotaFisc(&form, uf);
            resposta = ocx.ConsultarChave(chave);
        }

        // 10. What the consultation says of the note.
        const int situacao = ocx.UltimaResposta().cStat;
        // Cancellation is tested first and ends the click; the two remaining outcomes save a
        // situation and let the loop continue.
        if (StatusNotaCancelada(situacao)) {
            notaCanceladaNotaFisc(form, codigo, resposta);
            return;
        }
        const bool autorizada = StatusNotaAutorizada(situacao);
        platform::aviso(&form, resposta, autorizada ? Icon::Information : Icon::Critical,
                        TituloRetornoConsultaNotaFisc(codigo));
        gravaSituacaoCancelaNotaFisc(form, codigo,
                                     autorizada ? QStringLiteral("AUTORIZADO") : QStringLiteral("À CONSULTAR LOTE"));
    }
    // Reached when no note was cancelled and no step stopped the action; a cancelled note has its
    // lists rebuilt in notaCanceladaNotaFisc.
    listasCancelaNotaFisc(form);
}

} // namespace nfe_legacy::transmission
