/*
 * Cancels the marked authorised notes through the ACBr monitor, one row at a time, and then undoes
 * what each one did to the stock. CancelaNFe drives the path: it checks the age of the note, asks
 * for confirmation and a reason, sends the request and reads the answer. An accepted answer goes
 * to arquivaEvento, which checks and copies the event file and then calls EstornaEstoqueNFe. That
 * last step runs in its own database transaction, so a failure there is reported but does not undo
 * the cancellation the monitor has confirmed.
 */
#include "cancelamentonfe.h"

#include "emitentenfe.h"
#include "listasnfe.h"
#include "pastasnfe.h"
#include "transmissaonfe.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QDir>
#include <QObject>

namespace nfe::transmission {

namespace {

using platform::Icon;
namespace monitor = nfe::monitor;

// The characters an event path and a reason of the answer keep.
const QString CaracteresDoEvento =
    QStringLiteral("0123456789QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm\\-.:");
constexpr int PrazoCancelamentoDias = 7;

QString celulaCancelamentonfe(const core::Grade& g, int linha, const QString& titulo)
{
    return core::CelulaPorTitulo(&g, linha, titulo);
}

// Builds the 12-digit key that ITEMNFE_COD is compared with: the series in 3 digits, then the
// number in 9. Series "1" and number "123" give "001000000123", and parts already padded come out
// the same because each is read as a number first.
QString codigoDaNotaCancelamentonfe(const QString& serie, const QString& numero)
{
    return QStringLiteral("%1%2")
        .arg(serie.trimmed().toLongLong(), 3, 10, QLatin1Char('0'))
        .arg(numero.trimmed().toLongLong(), 9, 10, QLatin1Char('0'));
}

void avisaPrazo(QWidget* pai)
{
    platform::aviso(pai,
                    QStringLiteral("O prazo maximo para cancelar uma nota é de 7 dias, a operação não pode ser "
                                   "concluída."),
                    Icon::Critical, QStringLiteral("Atenção"));
    platform::aviso(pai, QStringLiteral("Contate seu contador para que ele lhe oriente o que fazer."), Icon::Critical,
                    QStringLiteral("Atenção"));
}

// The event file of an answer that began with "OK": filed in the issuer's tree
// and the note's stock returned. The path comes from the monitor, so a file
// outside its folders is neither copied nor taken as proof of the cancellation.
void arquivaEvento(const QString& evento, const QString& cnpj, const QString& emitente, const QString& serie,
                   const QString& numero, QWidget* pai)
{
    // An accepted answer that names no event file ends here, with nothing copied and the stock
    // left as it is.
    if (evento.isEmpty())
        return;
    const QString nada = QObject::tr("o evento não foi arquivado e o estoque da nota não foi devolvido");
    // The path is checked before the disk is touched, so a path the check refuses is never probed
    // or copied.
    if (!CaminhoDoMonitor(evento, QStringLiteral(".xml"))) {
        platform::aviso(pai,
                        QObject::tr("O monitor ACBr informou um arquivo de evento fora das suas pastas; %1:\n%2")
                            .arg(nada, evento),
                        Icon::Critical);
        return;
    }
    if (core::ArquivoExiste(evento).isEmpty()) {
        platform::aviso(pai,
                        QObject::tr("O arquivo do evento de cancelamento não foi encontrado; %1:\n%2")
                            .arg(nada, evento),
                        Icon::Critical);
        return;
    }
    // The folder follows the day of the cancellation, not the day the note was issued: a note of
    // 30 June cancelled on 2 July is filed under July.
    const QString raiz = RaizNFe();
    const QString pasta = PastaEventosCancelamento(cnpj, platform::hoje());
    // A folder that cannot be made costs only the filed copy. The event file has already been
    // found at this point, so the stock is still returned below.
    if (!RaizNFeValida(raiz) || !QDir().mkpath(platform::caminho(pasta)))
        platform::aviso(pai, QObject::tr("Não foi possível criar a pasta %1, verifique !").arg(pasta), Icon::Critical);
    else
        core::CopiaArquivo(evento, pasta + u'\\', core::Substituicao::Substitui);
    // The error is caught here rather than in CancelaNFe, so a stock failure does not stop the
    // consultation of this note or the rows still to come.
    try {
        EstornaEstoqueNFe(emitente, serie, numero);
    } catch (const core::Erro& e) {
        platform::aviso(pai,
                        QObject::tr("O estoque da nota %1 não foi devolvido:\n%2")
                            .arg(codigoDaNotaCancelamentonfe(serie, numero), core::MensagemParaOperador(e)),
                        Icon::Critical);
    }
}

} // namespace

bool DentroDoPrazoDeCancelamento(const QDate& emissao, const QDate& hoje)
{
    // The validity test is needed because QDate::daysTo gives 0 for an invalid date, which would
    // pass as issued today. A note of 1 March passes on 8 March (7 days) and is refused on 9 March
    // (8 days).
    return emissao.isValid() && emissao.daysTo(hoje) <= PrazoCancelamentoDias;
}

QString PastaEventosCancelamento(const QString& cnpj, const QDate& dia)
{
    return PastaAssinadosDoMes(RaizNFe(), CnpjDaPasta(cnpj), dia) + QStringLiteral("\\Eventos\\Cancelamento");
}

// Each early return inside the loop ends the whole action, not just the current row: notes
// cancelled before it stay cancelled and the later marked rows are not tried. Only a row that is
// not "AUTORIZADO" is skipped with the loop going on.
void CancelaNFe(const NotasEmitidas& notas)
{
    QWidget* pai = notas.pai;
    try {
        // Declared before the certificate is set so that it lives until the try block is left, by
        // a return or an exception as well as by the normal end.
        SenhaApagadaAoSair apagaSenha;
        DefineCertificadoACBr(notas.cnpj);
        const core::Grade& g = *notas.grade;
        if (g.Rows() <= 2)
            return;
        const QString emitente = CodigoEmpresaEmitente(notas.cnpj, notas.nome);
        // This form of the CNPJ goes into the request only; arquivaEvento gets the value as it
        // came, because PastaEventosCancelamento converts it itself.
        const QString cnpj = CnpjDaPasta(notas.cnpj);
        // The lists are not refilled until the action ends, so the marks stay
        // for the rows after the first.
        for (int linha : LinhasMarcadas(g)) {
            if (celulaCancelamentonfe(g, linha, QStringLiteral("SITUAÇÃO")) != QLatin1String("AUTORIZADO"))
                continue;
            // A cell that holds no readable date is treated like a note past its limit: the
            // operator sees the same warning and the action stops.
            const std::optional<QDate> emissao = DataDaCelula(celulaCancelamentonfe(g, linha, QStringLiteral("DT. EMISS")));
            if (!emissao || !DentroDoPrazoDeCancelamento(*emissao, platform::hoje())) {
                avisaPrazo(pai);
                return;
            }
            if (!platform::perguntaSimNao(pai, QStringLiteral("Deseja realmente cancelar essa NFe ?"),
                                          QStringLiteral("CANCELAMENTO DE NFE")))
                return;
            const std::optional<QString> digitado = platform::interaction().input(
                pai, {QStringLiteral("MOTIVO DO CANCELAMENTO"),
                      QStringLiteral("Informe o motivo do cancelamento (minimo 15 caracteres)"),
                      QStringLiteral("DADOS INCORRETOS NA NFE")});
            // A closed prompt gives no value and becomes an empty text, so it takes the same
            // silent exit as a reason of blanks. The length below is counted after trimming, so
            // padding with spaces does not reach the minimum.
            const QString motivo = digitado.value_or(QString()).trimmed();
            // A prompt closed or emptied cancels nothing: the tax authority
            // refuses a cancellation without its reason.
            if (motivo.isEmpty())
                return;
            if (motivo.size() < MotivoMinimoCancelamento) {
                platform::aviso(pai, QStringLiteral("O motivo informado tem menos de 15 caracteres,verifique"),
                                Icon::Critical, QStringLiteral("Atenção"));
                return;
            }
            // The key may carry the prefix "NFe" of the XML identifier. Taking the three letters
            // out wherever they stand leaves its digits unchanged.
            QString chave = celulaCancelamentonfe(g, linha, QStringLiteral("CHAVE ACESSO"));
            for (QChar c : {u'N', u'F', u'e'})
                chave.remove(c);
            // The code is cut by position: "001000000123" gives series "001" and number
            // "000000123", which codigoDaNotaCancelamentonfe later joins into the same text.
            const QString codigo = celulaCancelamentonfe(g, linha, QStringLiteral("CÓDIGO"));
            const QString serie = codigo.left(3);
            const QString numero = codigo.right(9);

            const QString resposta = monitor::AcbrCancelarNFe(chave, motivo, cnpj);
            // Characters outside the list, such as line breaks or quotes, are dropped from the
            // path before arquivaEvento tests it.
            const QString evento = core::FiltraCaracteres(
                CaracteresDoEvento, monitor::LeValor(resposta, monitor::Valor::CancelamentoArquivo), false);
            if (monitor::RespostaOk(resposta)) {
                const QString retorno = core::FiltraCaracteres(
                    CaracteresDoEvento + u' ', monitor::LeValor(resposta, monitor::Valor::CancelamentoMotivo), false);
                if (!retorno.trimmed().isEmpty())
                    platform::aviso(pai, retorno, Icon::Critical);
                arquivaEvento(evento, notas.cnpj, emitente, serie, numero, pai);
            } else {
                // A silent monitor and a refusal both end here, and neither files an event or
                // moves stock. A refusal is shown in the monitor's own words.
                platform::aviso(pai,
                                resposta.trimmed().isEmpty()
                                    ? QObject::tr("O monitor ACBr não respondeu; a nota não foi cancelada.")
                                    : resposta,
                                Icon::Critical, QStringLiteral("ATENÇÃO"));
            }
            // Runs after a refusal too, so the situation is asked again whatever the answer was.
            ConsultaSituacaoNFe(notas, false);
        }
    } catch (const core::Erro& e) {
        platform::aviso(pai, core::MensagemParaOperador(e), Icon::Critical);
    }
}

int EstornaEstoqueNFe(const QString& emitente, const QString& serie, const QString& numero)
{
    core::Conexao& cx = core::conexaoDoModulo();
    const QString codigo = codigoDaNotaCancelamentonfe(serie, numero);
    // Opened before the items are read, since the row locks taken by FOR UPDATE last only as long
    // as the transaction. An exception before the commit leaves both the marks and the stock
    // unchanged.
    core::Transacao transacao(cx);
    // Locked until the end: a second return of the same note waits, then finds
    // the items already returned.
    core::Registros itens = cx.consulta(
        QStringLiteral("SELECT N.NFE_TIPODOC, I.ITEMNFE_ITEM, I.ITEMNFE_QTD, I.ITEMNFE_PRODCOD "
                       "FROM ITEM_NFE I INNER JOIN NOTA_FISCAL_ELETRONICA N "
                       "ON CAST(LEFT(I.ITEMNFE_COD, 3) AS SIGNED) = N.NFE_SERIE + 0 "
                       "AND CAST(RIGHT(I.ITEMNFE_COD, 9) AS SIGNED) = N.NFE_NUMERO + 0 "
                       "AND I.ITEMNFE_EMI = N.NFE_EMITENTE "
                       "WHERE I.ITEMNFE_BAIXADO_ESTOQUE = 'S' AND I.ITEMNFE_EMI = ? AND I.ITEMNFE_COD = ? "
                       "ORDER BY CAST(I.ITEMNFE_ITEM AS UNSIGNED) FOR UPDATE"),
        {emitente, codigo});
    // The join compares series and number as integers, so "001" in the item code matches a note
    // stored with series "1". Only items marked 'S' are read, so a repeated call finds none and
    // returns 0.
    int devolvidos = 0;
    // A failed statement leaves no pending field behind for the next one.
    struct CamposLimpos {
        ~CamposLimpos() { core::LimpaCamposValores(); }
    } limpos;
    for (core::Registros& r = itens; !r.eof(); r.proximo()) {
        const QString item = r.texto(1);
        // An unreadable quantity raises an error instead of counting as 0, because the item would
        // otherwise be marked as returned without its stock moving.
        const std::optional<core::Decimal> quantidade = core::LeNumeroTelaOuSql(r.texto(2).trimmed());
        if (!quantidade)
            throw core::Erro(QObject::tr("A quantidade do item %1 da nota %2 não é um número: %3")
                                 .arg(item, codigo, r.texto(2)));
        // The pending fields are shared by the statements, so they are emptied before each one;
        // otherwise the mark set here would also be written by the update of PRODUTOS.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("ITEMNFE_BAIXADO_ESTOQUE"), QStringLiteral("N"));
        core::ExecutaUpdate(QStringLiteral("ITEM_NFE"),
                            QStringLiteral("ITEMNFE_EMI = ? AND ITEMNFE_COD = ? AND ITEMNFE_ITEM = ?"),
                            {emitente, codigo, item});
        // An exit note took the quantity out of the stock; any other note put it in.
        const bool saida = r.texto(0).startsWith(u'1');
        core::LimpaCamposValores();
        // The sum is done by the database on the current value, so no stock figure read earlier
        // can overwrite a newer one. With 10 in stock and an item of 3, an exit note gives 13 and
        // any other 7; COALESCE makes a null stock count as 0, as null plus a number stays null.
        core::AdicionaCampoExpressao(QStringLiteral("PROD_ESTOQUE"),
                                     saida ? QStringLiteral("COALESCE(PROD_ESTOQUE, 0) + ?")
                                           : QStringLiteral("COALESCE(PROD_ESTOQUE, 0) - ?"),
                                     {quantidade->arredonda(2).paraSql(2)});
        core::ExecutaUpdate(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO = ?"), {r.texto(3)});
        ++devolvidos;
    }
    transacao.commit();
    return devolvidos;
}

} // namespace nfe::transmission
