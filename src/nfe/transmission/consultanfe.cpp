/*
 * Consults issued notes through the monitor and prints their DANFE, working through the rows
 * marked in the list. For each row the issue date and key lead to the signed XML, the monitor is
 * asked about that file, and its answer decides what is written to NOTA_FISCAL_ELETRONICA. A
 * consultation is weighed by DecideConsulta against the state read from the database, not the one
 * in the list. Values to be written travel through core's shared field list, which is cleared
 * before each note. A refused answer skips one note, whereas a missing XML ends the run.
 */
#include "consultanfe.h"

#include "emitentenfe.h"
#include "listasnfe.h"
#include "pastasnfe.h"
#include "transmissaonfe.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"

#include <QObject>

namespace nfe::transmission {

namespace {

using platform::Icon;
namespace monitor = nfe::monitor;

const QString SELEC = QStringLiteral("SELEC");
const QString CODIGO = QStringLiteral("CÓDIGO");
const QString EMISSAO = QStringLiteral("DT. EMISS");
const QString SITUACAO = QStringLiteral("SITUAÇÃO");
const QString CHAVE = QStringLiteral("CHAVE ACESSO");
const QString IMPRESSA = QStringLiteral("IMPRESSA");
const QString PastaPdfMonitor = QStringLiteral("C:\\ACBrMonitorPLUS\\PDF\\");

QString celula(const core::Grade& g, int linha, const QString& titulo)
{
    return core::CelulaPorTitulo(&g, linha, titulo);
}

// The note of a row: series and number from the "CÓDIGO" cell.
struct NotaDaLinha {
    // Both parts are kept as the text cut from the cell; chaveDaNota pads them to the form the
    // queries use.
    QString serie, numero;
};
NotaDaLinha notaDaLinha(const core::Grade& g, int linha)
{
    const QString codigo = celula(g, linha, CODIGO);
    // The first three characters are the series and the last nine the number, whatever stands
    // between them: "001-000000123" gives "001" and "000000123".
    return {codigo.left(3), codigo.right(9)};
}

// Builds the three values in the order of the placeholders: series, number, issuer. Parsing and
// padding again makes the key independent of how the cell was written: "1" becomes "001" and "123"
// becomes "000000123". Text that is no number turns into zeros.
QVariantList chaveDaNota(const QString& emitente, const NotaDaLinha& n)
{
    return {QStringLiteral("%1").arg(n.serie.trimmed().toLongLong(), 3, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(n.numero.trimmed().toLongLong(), 9, 10, QLatin1Char('0')), emitente};
}

struct EstadoGravado {
    QString situacao, status;
};
// The note's situation and status as the database holds them now (another
// workstation may have changed them since the list was filled).
std::optional<EstadoGravado> estadoGravado(const QString& emitente, const NotaDaLinha& n)
{
    // Placeholders follow the order of chaveDaNota; changing one means changing the other.
    const core::Registros r = core::conexaoDoModulo().consulta(
        QStringLiteral("SELECT NFE_SITUACAO, NFE_STATUS FROM NOTA_FISCAL_ELETRONICA "
                       "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
        chaveDaNota(emitente, n));
    // No row is told apart from a row with empty fields, because registraConsulta must not try to
    // update a note that is gone.
    if (r.eof())
        return std::nullopt;
    return EstadoGravado {r.texto(0), r.texto(1)};
}

// An answer as the operator sees it; a clear word when there was none at all.
QString textoDaResposta(const QString& resposta)
{
    if (!resposta.trimmed().isEmpty())
        return resposta;
    return QObject::tr("O monitor ACBr não respondeu; a nota não foi alterada.");
}

// One consulted note: the answer read and recorded.
void registraConsulta(const QString& resposta, const QString& emitente, const NotaDaLinha& n, QWidget* pai)
{
    using monitor::Valor;
    // Goes from reading the answer to the stored state, then the decision, then the write. The
    // state is read after the answer has arrived, which keeps the time between weighing and
    // writing short.
    const QString codigo = monitor::LeValor(resposta, Valor::ConsultaStatus);
    const QString motivo = monitor::LeValor(resposta, Valor::ConsultaMotivo);
    const QString protocolo = monitor::LeValor(resposta, Valor::ConsultaProtocolo).trimmed();
    const std::optional<EstadoGravado> atual = estadoGravado(emitente, n);
    // A note that is not in the database is weighed with an empty situation, so it follows the
    // rule for ordinary notes; its absence is reported only if the decision is to write.
    const DecisaoConsulta d = DecideConsulta(codigo, atual ? atual->situacao : QString());
    const QString mensagem = codigo + QLatin1Char('-') + motivo;
    switch (d.acao) {
    case DecisaoConsulta::Acao::SoMotivo:
        platform::aviso(pai, motivo, Icon::None);
        return;
    case DecisaoConsulta::Acao::Mantem:
        platform::aviso(pai, mensagem + QStringLiteral("\n") + QObject::tr("A situação da nota não foi alterada."),
                        Icon::Warning, QStringLiteral("RETORNO"));
        return;
    case DecisaoConsulta::Acao::Grava:
        break;
    }
    if (!atual) {
        platform::aviso(pai, mensagem + QStringLiteral("\n") + QObject::tr("A nota não foi encontrada."),
                        Icon::Warning, QStringLiteral("RETORNO"));
        return;
    }
    // The protocol is not an argument of AtualizaSituacaoNFe but waits in the shared field list,
    // so a field left there by earlier work would be written to this note as well.
    core::LimpaCamposValores();
    // An answer without a protocol never erases the stored one.
    if (!protocolo.isEmpty()) {
        // A protocol the field does not accept is left out, and the situation is still recorded
        // without it.
        try {
            core::AdicionaCampoValor(QStringLiteral("NFE_RECIBO"), protocolo);
        } catch (const core::ErroValorRecusado&) {
        }
    }
    // Written only while the note still has the status it had when the answer
    // was weighed.
    AtualizaSituacaoNFe(d.situacao, d.status, n.serie, n.numero, emitente, mensagem, QStringLiteral("RETORNO"),
                        atual->status, pai);
}

// The PDF a printing answer names, when the monitor made it in its PDF folder.
QString pdfDoMonitor(const QString& resposta)
{
    const QString pdf = monitor::CaminhoPdfDaResposta(resposta).trimmed();
    if (pdf.isEmpty() || !CaminhoDoMonitor(pdf, QStringLiteral(".pdf")))
        return {};
    // The slashes are unified only for the comparison with the folder, so
    // "C:/ACBrMonitorPLUS/PDF/a.pdf" matches as well. The path returned is the one the monitor
    // gave.
    QString passos = pdf;
    passos.replace(u'/', u'\\');
    if (!passos.startsWith(PastaPdfMonitor, Qt::CaseInsensitive))
        return {};
    // ArquivoExiste answers with text, and empty text means the file is not there.
    return core::ArquivoExiste(pdf).isEmpty() ? QString() : pdf;
}

void mostraErro(QWidget* pai, const std::exception& e)
{
    platform::aviso(pai, core::MensagemParaOperador(e), Icon::Critical);
}

} // namespace

QList<int> LinhasMarcadas(const core::Grade& grade)
{
    QList<int> linhas;
    // Row 0 and the last row are never read: with Rows() = 5, rows 1, 2 and 3 are examined. With
    // two rows or fewer the result is empty.
    for (int l = 1; l <= grade.Rows() - 2; ++l)
        if (celula(grade, l, SELEC) == QLatin1String("X"))
            linhas << l;
    return linhas;
}

std::optional<QDate> DataDaCelula(const QString& celula)
{
    const QString t = celula.trimmed();
    // Only the first ten characters are parsed, so a time after the date does no harm: "2024-03-15
    // 00:00:00" fails the first format and gives 15 March with the second. When neither fits,
    // LeData gets the whole trimmed text.
    for (const char* formato : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t.left(10), QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    return core::LeData(t);
}

QString XmlDaNotaEmitida(const QString& cnpj, const QString& emissao, const QString& chave)
{
    const std::optional<QDate> data = DataDaCelula(emissao);
    if (!data)
        return {};
    QString semPrefixo = chave;
    // The removal respects case and takes the letters out wherever they stand, which strips an
    // "NFe" prefix and leaves the digits alone.
    for (QChar c : {u'N', u'F', u'e'})
        semPrefixo.remove(c);
    const QString pasta = PastaAssinadosDoMes(RaizNFe(), CnpjDaPasta(cnpj), *data) + u'\\';
    // The order is a preference: the "-procNFe.xml" copy is used only when the "-nfe.xml" one is
    // missing.
    for (const char* fim : {"-nfe.xml", "-procNFe.xml"}) {
        const QString nome = platform::nomeBaseSeguro(semPrefixo.trimmed() + QLatin1String(fim));
        // An empty key would leave the bare suffix, 8 characters for "-nfe.xml", and could match a
        // file that belongs to no note. A name no longer than its suffix therefore ends the
        // search.
        if (nome.size() <= int(qstrlen(fim)))
            return {};
        if (!core::ArquivoExiste(pasta + nome).isEmpty())
            return pasta + nome;
    }
    return {};
}

DecisaoConsulta DecideConsulta(const QString& codigo, const QString& situacaoAtual)
{
    using Acao = DecisaoConsulta::Acao;
    // Comes before any look at the situation, so this code changes no note, not even one still
    // waiting for its batch.
    if (codigo == QLatin1String("526"))
        return {Acao::SoMotivo, {}, {}};
    const SituacaoNFe tabela = SituacaoDoCodigo(codigo);
    const bool conhecido = tabela.status == QLatin1String("S");
    // Must precede the test of conhecido: a note in this state takes the table's result even for
    // an unknown code, which would otherwise leave it waiting.
    if (situacaoAtual == QStringLiteral("À CONSULTAR LOTE"))
        return {Acao::Grava, tabela.situacao, tabela.status};
    // Narrower than the table on purpose: a code the table knows is still ignored here unless it
    // is 100 or 101, so an authorised note does not lose its state to some other answer.
    if (situacaoAtual == QLatin1String("AUTORIZADO")) {
        if (codigo == QLatin1String("101") || codigo == QLatin1String("100"))
            return {Acao::Grava, tabela.situacao, tabela.status};
        return {Acao::Mantem, {}, {}};
    }
    if (conhecido)
        return {Acao::Grava, tabela.situacao, tabela.status};
    return {Acao::Mantem, {}, {}};
}

// A refused answer is shown and the next note follows. A missing XML returns false at once,
// without refilling the lists, though notes consulted earlier in the run stay recorded. A
// core::Erro is shown, after which the lists are still refilled and the result is true.
bool ConsultaSituacaoNFe(const NotasEmitidas& notas, bool atualizaListas)
{
    QWidget* pai = notas.pai;
    try {
        // Needs a name to live until the end of the try block: its destructor then runs on each
        // way out, including the early returns and an exception. An unnamed temporary would be
        // gone before the certificate is set.
        SenhaApagadaAoSair apagaSenha;
        DefineCertificadoACBr(notas.cnpj);
        const core::Grade& g = *notas.grade;
        if (g.Rows() <= 2)
            return true;
        const QString emitente = CodigoEmpresaEmitente(notas.cnpj, notas.nome);
        // The marked rows are collected once, before the loop. The lists are refilled only after
        // it, since new contents would make these row numbers point at other notes.
        for (int linha : LinhasMarcadas(g)) {
            const QString xml = XmlDaNotaEmitida(notas.cnpj, celula(g, linha, EMISSAO), celula(g, linha, CHAVE));
            if (xml.isEmpty()) {
                platform::aviso(pai, QStringLiteral("Arquivo XML não encontrado!"), Icon::Information);
                return false;
            }
            const QString resposta = monitor::AcbrConsultarNFe(xml);
            if (!monitor::RespostaOk(resposta)) {
                platform::aviso(pai, textoDaResposta(resposta), Icon::Critical);
                continue;
            }
            registraConsulta(resposta, emitente, notaDaLinha(g, linha), pai);
        }
    } catch (const core::Erro& e) {
        mostraErro(pai, e);
    }
    if (atualizaListas && notas.atualizaListas)
        notas.atualizaListas();
    return true;
}

void ImprimeDanfe(const NotasEmitidas& notas)
{
    QWidget* pai = notas.pai;
    core::Grade& g = *notas.grade;
    if (g.Rows() <= 2)
        return;
    try {
        const QString emitente = CodigoEmpresaEmitente(notas.cnpj, notas.nome);
        const int colunaImpressa = core::ColunaPorTitulo(&g, IMPRESSA).toInt();
        for (int linha : LinhasMarcadas(g)) {
            // Marked notes in other situations are passed over without a message. The situation
            // tested is the one in the list, not the one in the database.
            if (celula(g, linha, SITUACAO) != QLatin1String("AUTORIZADO"))
                continue;
            const QString xml = XmlDaNotaEmitida(notas.cnpj, celula(g, linha, EMISSAO), celula(g, linha, CHAVE));
            if (xml.isEmpty()) {
                platform::aviso(pai, QStringLiteral("XML não encontrado, verifique!"), Icon::Critical);
                // Ends the whole run, unlike a refused answer; notes printed before this one keep
                // their mark.
                return;
            }
            const QString resposta = monitor::AcbrImprimirDanfePdf(xml);
            if (!monitor::RespostaOk(resposta)) {
                platform::aviso(pai, textoDaResposta(resposta), Icon::Critical);
                continue;
            }
            // Printed means: the monitor said so and the PDF it names is in its PDF folder.
            const QString pdf = pdfDoMonitor(resposta);
            if (pdf.isEmpty()) {
                platform::aviso(pai,
                                resposta + QStringLiteral("\n")
                                    + QObject::tr("O PDF do DANFE não foi encontrado na pasta de PDF do monitor; a "
                                                  "nota não foi marcada como impressa."),
                                Icon::Critical);
                continue;
            }
            platform::aviso(pai, resposta, Icon::Information);
            platform::abreComProgramaPadrao(platform::caminho(pdf), platform::caminho(QStringLiteral("c:\\")));
            // Cleared for each note, as ExecutaUpdate gets its fields from the shared list and not
            // as arguments.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("NFE_NOTA_IMPRESSA"), QStringLiteral("S"));
            core::AdicionaCampoValor(QStringLiteral("NFE_SITUACAO"), QStringLiteral("AUTORIZADO"));
            core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                                QStringLiteral("NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                                chaveDaNota(emitente, notaDaLinha(g, linha)));
            // The cell changes after the update, so when the database refuses the write the list
            // does not show the note as printed.
            g.setTextMatrix(linha, colunaImpressa, QStringLiteral("S"));
        }
    } catch (const core::Erro& e) {
        mostraErro(pai, e);
    }
}

} // namespace nfe::transmission
