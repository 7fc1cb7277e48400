#include "transmissaonfe.h"

#include "arquivonfe.h"
#include "emitentenfe.h"
#include "execucaoitensnfe.h"
#include "itensnfearquivo.h"
#include "listasnfe.h"
#include "pastasnfe.h"
#include "secoesnfe.h"
#include "totaisnfe.h"

#include "core/arquivos.h"
#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

#include <exception>
#include <functional>

namespace nfe::transmission {

namespace {

using platform::Icon;
namespace monitor = nfe::monitor;

const QString PastaMonitorTransmissaonfe = QStringLiteral("C:\\ACBrMonitorPLUS\\");
const QString MascaraVazia = QStringLiteral("__.___.___/____-__");
const QString ArquivoPermissao = QStringLiteral("CORRIGIR_PERMISSAO_PASTA.bat");
constexpr int PausaPermissaoMs = 500;

core::Decimal numero(const QString& texto)
{
    const auto n = core::LeNumeroTelaOuSql(texto.trimmed());
    return n ? *n : core::Decimal(0);
}

std::optional<core::Decimal> numeroSeHouver(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto.trimmed());
}

// Letters, digits and "\-.:" (the path and key reduction of the send answers).
QString soCaracteresDeCaminho(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
            || QStringLiteral("\\-.:").contains(c))
            r += c;
    return r;
}

// The text after the first ":" of an answer.
QString aposDoisPontos(const QString& resposta)
{
    const qsizetype p = resposta.indexOf(u':');
    return p < 0 ? QString() : resposta.mid(p + 1);
}

bool chaveDeAcesso(const QString& chave) { return chave.size() == 44 && core::SoDigitos(chave); }

// An answer as the operator sees it: the monitor's text verbatim or, when
// there was none, what became of the exchange.
QString textoDaRespostaTransmissaonfe(const QString& resposta)
{
    if (!resposta.trimmed().isEmpty())
        return resposta;
    using monitor::FimDaTroca;
    const monitor::UltimaTroca& t = monitor::UltimaTrocaAcbr();
    switch (t.fim) {
    case FimDaTroca::NaoGravada:
        if (t.pedido.isEmpty())
            return QObject::tr("Nenhum pedido foi gravado para o monitor ACBr; a nota não foi alterada.");
        return QObject::tr("Não foi possível gravar o pedido %1 para o monitor ACBr; a nota não foi alterada.")
            .arg(t.pedido);
    case FimDaTroca::NaoRetirada:
        return QObject::tr("O monitor ACBr não retirou o pedido %1 em 10 segundos e o pedido foi apagado; verifique "
                           "se o monitor está em execução. A nota não foi alterada.")
            .arg(t.pedido);
    case FimDaTroca::Incompleta:
        if (t.lidos.trimmed().isEmpty())
            return QObject::tr("O monitor ACBr deixou a resposta %1 vazia até o limite de %2 segundos; a nota não "
                               "foi alterada.")
                .arg(t.resposta)
                .arg(t.limiteSegundos);
        return QObject::tr("A resposta %1 do monitor ACBr ficou incompleta até o limite de %2 segundos; a nota não "
                           "foi alterada.")
            .arg(t.resposta)
            .arg(t.limiteSegundos);
    case FimDaTroca::Respondida:
        return QObject::tr("O monitor ACBr deixou a resposta %1 vazia; a nota não foi alterada.").arg(t.resposta);
    case FimDaTroca::SemResposta:
        break;
    }
    return QObject::tr("O monitor ACBr não respondeu dentro do limite de %1 segundos; a nota não foi alterada.")
        .arg(t.limiteSegundos);
}

void informa(QWidget* pai, const QString& texto) { platform::aviso(pai, texto, Icon::Information); }

// A pending field whose value the tables cannot hold (an answer's value longer
// than its column) is left out; the note keeps what it had.
void pendente(const QString& coluna, const QString& valor)
{
    try {
        core::AdicionaCampoValor(coluna, valor);
    } catch (const core::ErroValorRecusado&) {
    }
}

struct NotaEscolhida {
    QString emitente, serie, numero;
};

// The notes of the issuer with status 'N', restricted to the codes when given.
QList<NotaEscolhida> notasEscolhidas(const QString& emitente, const QStringList* codigos)
{
    QString sql = QStringLiteral("SELECT NFE_EMITENTE, NFE_SERIE, NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA "
                                 "WHERE NFE_EMITENTE = ? AND NFE_STATUS = 'N'");
    QVariantList valores {emitente};
    if (codigos) {
        QStringList marcas;
        for (const QString& c : *codigos) {
            marcas << QStringLiteral("?");
            valores << c;
        }
        sql += QStringLiteral(" AND CONCAT(LPAD(ABS(NFE_SERIE), 3, '0'), LPAD(ABS(NFE_NUMERO), 9, '0')) IN (%1)")
                   .arg(marcas.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral(" ORDER BY NFE_EMITENTE, NFE_SERIE, NFE_NUMERO");
    QList<NotaEscolhida> notas;
    for (core::Registros r = core::CONEXAO_GERAL().consulta(sql, valores); !r.eof(); r.proximo())
        notas.append({r.texto(0), r.texto(1), r.texto(2)});
    return notas;
}

QString serieDaNota(const NotaEscolhida& n)
{
    return QStringLiteral("%1").arg(n.serie.trimmed().toLongLong(), 3, 10, QLatin1Char('0'));
}

QString numeroDaNota(const NotaEscolhida& n)
{
    return QStringLiteral("%1").arg(n.numero.trimmed().toLongLong(), 9, 10, QLatin1Char('0'));
}

// The note's row, found as AtualizaSituacaoNFe finds it.
const QString OndeNota = QStringLiteral(" WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?");

// The send request a note went out with, kept on it from just before the
// request is written until its answer is read: a note that still has one was
// sent and never heard of (the program, or the wait, ended first).
void marcaEnvio(const NotaEscolhida& n, const QString& pedido)
{
    core::CONEXAO_GERAL().executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ENVIO_ACBR = ?") + OndeNota,
                                  {pedido, serieDaNota(n), numeroDaNota(n), n.emitente});
}

void limpaEnvio(const NotaEscolhida& n) { marcaEnvio(n, QStringLiteral("")); }

// The note's status as the database holds it now.
QString statusGravado(const NotaEscolhida& n)
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT NFE_STATUS FROM NOTA_FISCAL_ELETRONICA") + OndeNota,
        {serieDaNota(n), numeroDaNota(n), n.emitente});
    return r.eof() ? QString() : r.texto(0);
}

// The send command, with its request's name kept on the note before the
// request is written (a failure to keep it writes no request and goes on).
QString enviaMarcada(const NotaEscolhida& n, const std::function<QString()>& envio)
{
    std::exception_ptr falha;
    const monitor::AvisoDePedido aviso([&](const QString& pedido) {
        try {
            marcaEnvio(n, pedido);
            return true;
        } catch (...) {
            falha = std::current_exception();
            return false;
        }
    });
    const QString resposta = envio();
    if (falha)
        std::rethrow_exception(falha);
    return resposta;
}

// Running totals of the items (the tax builders add theirs while the item
// sections are written).
struct TotaisDosItens {
    core::Decimal baseIss;
    core::Decimal valorIss;
};

void somaItem(const ItemNFe& item, int casas, TotaisDosItens& iss)
{
    TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
    const bool servico = !item[QStringLiteral("ITEMNFE_MUNICIPIO_ISSQN")].isEmpty();
    const bool foraDoTotal = item[QStringLiteral("ITEMNFE_COMPOE")] == QLatin1String("S");
    const core::Decimal total = numero(item[QStringLiteral("ITEMNFE_PRODVALTOT")]);
    if (servico && foraDoTotal) {
        t.vServ += total;
        iss.baseIss = (iss.baseIss + numero(item[QStringLiteral("ITEMNFE_BASECALC_ISSQN")])).arredonda(2);
        iss.valorIss = (iss.valorIss + numero(item[QStringLiteral("ITEMNFE_TOTAL_ISSQN")])).arredonda(2);
    } else if (!servico && !foraDoTotal) {
        t.vProd = (t.vProd + total.arredonda(2)).arredonda(casas);
    }
}

// The note-level totals; returns the note's IPI total.
core::Decimal totaisDaNota(const NotaNFe& nota)
{
    TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
    const auto pis = numeroSeHouver(nota[QStringLiteral("NFE_TOTALPIS")]);
    if (pis && !(pis->ehZero() && t.vPIS > core::Decimal(0)))
        t.vPIS = *pis;
    const auto cofins = numeroSeHouver(nota[QStringLiteral("NFE_TOTALCOFINS")]);
    if (cofins && !(cofins->ehZero() && t.vCOFINS > core::Decimal(0)))
        t.vCOFINS = *cofins;
    const auto ipi = numeroSeHouver(nota[QStringLiteral("NFE_TOTALIPI")]);
    const core::Decimal vIPI = ipi ? ipi->arredonda(2) : core::Decimal(0);
    if (nota[QStringLiteral("NFE_CRED_CIAP")] == QLatin1String("S") && t.vICMS.ehZero())
        t.vICMS = numero(nota[QStringLiteral("NFE_VALORICMS")]);
    t.vNF = (t.vProd + t.vServ + numero(nota[QStringLiteral("NFE_OUTRASDESP")])
             - numero(nota[QStringLiteral("NFE_VALDESCONTO")]) + numero(nota[QStringLiteral("NFE_VALORFRETE")])
             + numero(nota[QStringLiteral("NFE_VALORSEGURO")]) + t.vST + vIPI)
                 .arredonda(2);
    const auto tributos = numeroSeHouver(nota[QStringLiteral("NFE_VAL_TRIBUTOS")]);
    t.vTotTrib = (nota[QStringLiteral("NFE_ZERA_TRIBUTOS")] == QLatin1String("S") || !tributos)
        ? core::Decimal(0)
        : tributos->arredonda(2);
    return vIPI;
}

// The certificate command, from the emitter values (blanks around each removed by the channel).
void enviaCertificado(const EmitenteAcbr& e)
{
    monitor::AcbrSetCertificado(e.NSERIECERTIFICADO, e.SENHACERTIFICADO);
}

// Preview: the XML from the data file, its DANFE as a PDF, opened.
void visualiza(const QString& arquivoIni, QWidget* pai)
{
    const QString criada = monitor::AcbrCriarNFe(arquivoIni);
    if (!monitor::RespostaOk(criada)) {
        informa(pai, textoDaRespostaTransmissaonfe(criada));
        return;
    }
    const QString xml = monitor::ReduzCaminhoDanfe(aposDoisPontos(criada));
    if (!CaminhoDoMonitor(xml, QStringLiteral(".xml"))) {
        informa(pai, QObject::tr("O monitor ACBr informou um arquivo XML fora das suas pastas; o DANFE não foi "
                                 "gerado:\n%1")
                         .arg(xml));
        return;
    }
    const QString impressa = monitor::AcbrImprimirDanfePdf(xml);
    if (!monitor::RespostaOk(impressa))
        informa(pai, textoDaRespostaTransmissaonfe(impressa));
    const QString pdf = monitor::CaminhoPdfDaResposta(impressa).trimmed();
    if (pdf.isEmpty() || !CaminhoDoMonitor(pdf, QStringLiteral(".pdf")))
        return;
    if (!core::ArquivoExiste(pdf).isEmpty())
        platform::abreComProgramaPadrao(platform::caminho(pdf), platform::caminho(QStringLiteral("c:\\")));
}

// Sending: the answer of the send command, or of the create command when it failed.
QString envia(const QString& arquivoIni, const NotaEscolhida& n, QWidget* pai, bool* enviada)
{
    *enviada = false;
    CorrigePermissaoPasta();
    if (EMITENTE_ACBR().UF == QLatin1String("SP")) {
        *enviada = true;
        return enviaMarcada(n, [&] { return monitor::AcbrCriarEnviarNFeIni(arquivoIni); });
    }
    const QString criada = monitor::AcbrCriarNFe(arquivoIni);
    if (!monitor::RespostaOk(criada)) {
        informa(pai, textoDaRespostaTransmissaonfe(criada));
        return {};
    }
    const QString xml = soCaracteresDeCaminho(aposDoisPontos(criada));
    if (!CaminhoDoMonitor(xml, QStringLiteral(".xml"))) {
        informa(pai, QObject::tr("O monitor ACBr informou um arquivo XML fora das suas pastas; a nota não foi "
                                 "enviada:\n%1")
                         .arg(xml));
        return {};
    }
    *enviada = true;
    return enviaMarcada(n, [&] { return monitor::AcbrCriarEnviarNFeXml(xml); });
}

// The monitor's archive of the issuer's XMLs made in a month.
QString arquivoDoMonitor(const QString& cnpj, const QDate& mes)
{
    return PastaMonitorTransmissaonfe + QStringLiteral("Arqs\\") + cnpj + QStringLiteral("\\NFe\\")
        + mes.toString(QStringLiteral("yyyyMM")) + QStringLiteral("\\NFe\\");
}

// The authorised XML from the monitor's archive (this month's, or the given
// file) into the assinados month folder.
void copiaAutorizada(const QString& cnpj, const QString& chave, const QString& xmlDoArquivo = {})
{
    if (!chaveDeAcesso(chave))
        return;
    const QDate hoje = platform::hoje();
    const QString origem = xmlDoArquivo.isEmpty()
        ? arquivoDoMonitor(cnpj, hoje) + chave + QStringLiteral("-nfe.xml")
        : xmlDoArquivo;
    const QString destino = PastaAssinadosDoMes(RaizNFe(), cnpj, hoje);
    if (!CriaPastaOuAvisa(destino))
        return;
    core::CopiaArquivo(origem, destino + u'\\');
}

// Whether an access key is this note's: the issuer's CNPJ, model 55, the
// note's series and number.
bool chaveDestaNota(const QString& chave, const NotaEscolhida& n, const QString& cnpj)
{
    return chaveDeAcesso(chave) && chave.mid(6, 14) == cnpj && chave.mid(20, 2) == QLatin1String("55")
        && chave.mid(22, 3) == serieDaNota(n) && chave.mid(25, 9) == numeroDaNota(n);
}

// Why an answer cannot be recorded on this note (empty when it can): its key
// is another note's, or no key, or a settled code without the key.
QString respostaDeOutraNota(const QString& chave, const QString& codigo, const NotaEscolhida& n,
                            const QString& cnpj)
{
    if (chave.isEmpty() ? SituacaoDoCodigo(codigo).status != QLatin1String("S") : chaveDestaNota(chave, n, cnpj))
        return {};
    if (chave.isEmpty())
        return QObject::tr("A resposta do monitor ACBr (%1) não traz a chave de acesso da nota; nada foi gravado na "
                           "nota de série %2, número %3.")
            .arg(codigo, serieDaNota(n), numeroDaNota(n));
    if (chaveDeAcesso(chave))
        return QObject::tr("A resposta do monitor ACBr é da nota de série %1, número %2, do CNPJ %3, e não desta "
                           "nota de série %4, número %5; nada foi gravado nesta nota.")
            .arg(chave.mid(22, 3), chave.mid(25, 9), chave.mid(6, 14), serieDaNota(n), numeroDaNota(n));
    return QObject::tr("A resposta do monitor ACBr traz a chave de acesso \"%1\", que não é da nota de série %2, "
                       "número %3; nada foi gravado nesta nota.")
        .arg(chave, serieDaNota(n), numeroDaNota(n));
}

// The date of a request by its name (…ddmmyyhhmmss.TXT); no date otherwise.
QDate dataDoPedido(const QString& pedido)
{
    static const QRegularExpression padrao(QStringLiteral("(\\d{2})(\\d{2})(\\d{2})\\d{6}\\.TXT$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = padrao.match(pedido);
    if (!m.hasMatch())
        return {};
    return QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// The XML the monitor made of this note, in its archive: the newest file whose
// key is this note's (the given key when there is one), in the folder of this
// month, of the request's month and of the month before.
QString xmlNoArquivoDoMonitor(const QString& cnpj, const NotaEscolhida& n, const QString& chave,
                              const QDate& doPedido)
{
    QList<QDate> meses {platform::hoje()};
    if (doPedido.isValid())
        meses << doPedido;
    meses << platform::hoje().addMonths(-1);
    QStringList vistas;
    for (const QDate& mes : meses) {
        const QString pasta = arquivoDoMonitor(cnpj, mes);
        if (vistas.contains(pasta))
            continue;
        vistas << pasta;
        const QFileInfoList arquivos =
            QDir(platform::caminho(pasta)).entryInfoList({QStringLiteral("*-nfe.xml")}, QDir::Files, QDir::Time);
        for (const QFileInfo& f : arquivos) {
            const QString k = f.fileName().left(44);
            if (f.fileName().size() == 52 && chaveDestaNota(k, n, cnpj) && (chave.isEmpty() || k == chave))
                return pasta + f.fileName();
        }
    }
    return {};
}

enum class Consulta { Registrada, NaoConsta, Falhou };

// The authority's state of a note sent before, asked with the XML the monitor
// kept of it: a settled state is recorded (the request mark cleared); any
// other code means the authority does not hold the note.
Consulta consultaEnviada(const QString& xml, const NotaEscolhida& n, const QString& cnpj, QWidget* pai,
                         bool mostraFalha)
{
    using monitor::Valor;
    const QString resposta = monitor::AcbrConsultarNFe(xml);
    if (!monitor::RespostaOk(resposta)) {
        if (mostraFalha)
            platform::aviso(pai, textoDaRespostaTransmissaonfe(resposta), Icon::Critical);
        return Consulta::Falhou;
    }
    const QString codigo = monitor::LeValor(resposta, Valor::ConsultaStatus);
    const QString motivo = monitor::LeValor(resposta, Valor::ConsultaMotivo);
    const QString protocolo = monitor::LeValor(resposta, Valor::ConsultaProtocolo).trimmed();
    const SituacaoNFe s = SituacaoDoCodigo(codigo);
    if (s.status != QLatin1String("S"))
        return Consulta::NaoConsta;
    const QString chave = QFileInfo(platform::caminho(xml)).fileName().left(44);
    core::LimpaCamposValores();
    if (!protocolo.isEmpty())
        pendente(QStringLiteral("NFE_RECIBO"), protocolo);
    pendente(QStringLiteral("NFE_CHAVEACESSO"), QStringLiteral("NFe") + chave);
    pendente(QStringLiteral("NFE_ENVIO_ACBR"), QString());
    AtualizaSituacaoNFe(s.situacao, s.status, n.serie, n.numero, n.emitente, codigo + QLatin1Char('-') + motivo,
                        QStringLiteral("RETORNO"), QStringLiteral("N"), pai);
    if (codigo == QLatin1String("100"))
        copiaAutorizada(cnpj, chave, xml);
    return Consulta::Registrada;
}

// A duplicate refusal of a note still open: the authority holds a note of this
// key, so its state is asked for and, when settled, recorded.
bool duplicadaResolvida(const QString& chave, const NotaEscolhida& n, const QString& cnpj, QWidget* pai)
{
    if (statusGravado(n) != QLatin1String("N"))
        return false;
    const QString xml = xmlNoArquivoDoMonitor(cnpj, n, chave, {});
    return !xml.isEmpty() && consultaEnviada(xml, n, cnpj, pai, false) == Consulta::Registrada;
}

// The answer of a send that began with "OK": the note's situation.
void registraRetorno(const QString& resposta, const NotaEscolhida& n, const QString& cnpj, QWidget* pai)
{
    using monitor::Valor;
    const QString codigo = monitor::LeValor(resposta, Valor::RetornoStatus);
    const QString motivo = monitor::LeValor(resposta, Valor::RetornoMotivo);
    const QString chave = soCaracteresDeCaminho(monitor::LeValor(resposta, Valor::RetornoChave));
    const QString protocolo = monitor::LeValor(resposta, Valor::RetornoProtocolo).trimmed();
    const SituacaoNFe s = SituacaoDoCodigo(codigo);
    // The send's answer is read: nothing of it is pending any more.
    limpaEnvio(n);
    const QString outra = respostaDeOutraNota(chave, codigo, n, cnpj);
    if (!outra.isEmpty()) {
        platform::aviso(pai, outra, Icon::Warning, QStringLiteral("RETORNO"));
        return;
    }
    if (codigo == QLatin1String("204") && duplicadaResolvida(chave, n, cnpj, pai))
        return;
    core::LimpaCamposValores();
    // An answer without protocol or key (a duplicate, for one) never erases the stored ones.
    if (!protocolo.isEmpty())
        pendente(QStringLiteral("NFE_RECIBO"), protocolo);
    if (!chave.isEmpty())
        pendente(QStringLiteral("NFE_CHAVEACESSO"), QStringLiteral("NFe") + chave);
    // Only a note still open takes the answer: a second workstation's run of
    // a note already settled (its duplicate rejection) leaves it as it is.
    AtualizaSituacaoNFe(s.situacao, s.status, n.serie, n.numero, n.emitente,
                        codigo + QLatin1Char('-') + motivo, QStringLiteral("RETORNO"), QStringLiteral("N"), pai);
    if (codigo == QLatin1String("100"))
        copiaAutorizada(cnpj, chave);
}

// A note sent before whose answer was never read is not sent again blindly:
// the answer waiting in the monitor's folder is read, a request the monitor
// never took is withdrawn, and otherwise the authority is asked. True when the
// note is not to be sent now (settled, or its state still unknown).
bool envioDeixado(const NotaNFe& nota, const NotaEscolhida& n, const QString& cnpj, QWidget* pai)
{
    const QString pedido = nota[QStringLiteral("NFE_ENVIO_ACBR")].trimmed();
    if (pedido.isEmpty())
        return false;
    if (const std::optional<QString> deixada = monitor::RespostaDeixada(pedido)) {
        if (monitor::RespostaOk(*deixada)) {
            registraRetorno(*deixada, n, cnpj, pai);
            return true;
        }
        limpaEnvio(n);   // refused by the monitor: it goes again
        return false;
    }
    if (monitor::PedidoNaEntrada(pedido)) {
        monitor::RemovePedido(pedido);
        limpaEnvio(n);
        return false;
    }
    const QString xml = xmlNoArquivoDoMonitor(cnpj, n, {}, dataDoPedido(pedido));
    const Consulta c = xml.isEmpty() ? Consulta::NaoConsta : consultaEnviada(xml, n, cnpj, pai, true);
    if (c == Consulta::NaoConsta)
        limpaEnvio(n);
    return c != Consulta::NaoConsta;
}

} // namespace

SituacaoNFe SituacaoDoCodigo(const QString& codigo)
{
    static const struct {
        const char* codigo;
        const char16_t* situacao;
    } tabela[] = {
        {"100", u"AUTORIZADO"}, {"101", u"CANCELADO"}, {"102", u"INUTILIZADO"},
        {"110", u"DENEGADO"},   {"656", u"À CONSULTAR LOTE"},
    };
    for (const auto& l : tabela)
        if (codigo == QLatin1String(l.codigo))
            return {QString::fromUtf16(l.situacao), QStringLiteral("S")};
    return {QStringLiteral("REJEITADO"), QStringLiteral("N")};
}

void AtualizaSituacaoNFe(const QString& situacao, const QString& status, const QString& serie, const QString& numero,
                         const QString& emitente, const QString& mensagem, const QString& titulo,
                         const std::optional<QString>& somenteComStatus, QWidget* pai)
{
    if (!situacao.isEmpty())
        core::AdicionaCampoValor(QStringLiteral("NFE_SITUACAO"), situacao);
    if (!status.isEmpty())
        core::AdicionaCampoValor(QStringLiteral("NFE_STATUS"), status);
    QString where = QStringLiteral("NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?");
    QVariantList valores {QStringLiteral("%1").arg(serie.trimmed().toLongLong(), 3, 10, QLatin1Char('0')),
                          QStringLiteral("%1").arg(numero.trimmed().toLongLong(), 9, 10, QLatin1Char('0')),
                          emitente};
    if (somenteComStatus) {
        where += QStringLiteral(" AND NFE_STATUS = ?");
        valores << *somenteComStatus;
    }
    core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"), where, valores);
    if (!mensagem.isEmpty())
        platform::aviso(pai, mensagem, Icon::Information, titulo);
}

void DefineCertificadoACBr(const QString& cnpjEmitente)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_NSERIECERTIFICADO, EMP_SENHACERTIFICADO FROM EMPRESAS WHERE EMP_CNPJ = ?"),
        {cnpjEmitente});
    EmitenteAcbr& e = EMITENTE_ACBR();
    e.NSERIECERTIFICADO = r.eof() ? QString() : r.texto(0);
    QString senha = r.eof() ? QString() : r.texto(1);
    if (core::EhCifrado(senha)) {
        std::optional<QString> aberta = core::Decifra(senha);
        senha.fill(QChar(u'\0'));
        senha.clear();
        if (!aberta) {
            platform::aviso(nullptr,
                            QObject::tr("A senha do certificado digital do emitente não foi protegida com a chave "
                                        "desta instalação; informe-a de novo no cadastro da empresa e grave."),
                            Icon::Critical);
            return;
        }
        senha = *aberta;
        aberta->fill(QChar(u'\0'));
    }
    e.SENHACERTIFICADO = senha;
    senha.fill(QChar(u'\0'));
    enviaCertificado(e);
}

void LimpaSelecaoNFe()
{
    // Every marked row, of any issuer, in one statement.
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("NFE_SELECAO"), QString());
    core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_SELECAO = 'X'"));
}

bool CaminhoDoMonitor(const QString& caminhoWindows, const QString& extensao)
{
    const QString c = caminhoWindows.trimmed();
    if (c.isEmpty() || !c.endsWith(extensao, Qt::CaseInsensitive))
        return false;
    QString passos = c;
    passos.replace(u'/', u'\\');
    for (const QString& p : passos.split(u'\\'))
        if (p.trimmed() == QLatin1String(".."))
            return false;
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity caixa = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity caixa = Qt::CaseSensitive;
#endif
    const QString raiz = QDir::cleanPath(QFileInfo(platform::caminho(PastaMonitorTransmissaonfe)).absoluteFilePath());
    const QString alvo = QDir::cleanPath(QFileInfo(platform::caminho(c)).absoluteFilePath());
    if (!alvo.startsWith(raiz + u'/', caixa))
        return false;
    // A link inside the folders must not lead out of them.
    const QFileInfo real(alvo);
    if (real.exists()) {
        const QString raizReal = QFileInfo(raiz).canonicalFilePath();
        if (raizReal.isEmpty() || !real.canonicalFilePath().startsWith(raizReal + u'/', caixa))
            return false;
    }
    return true;
}

bool CorrigePermissaoPasta()
{
#ifdef Q_OS_WIN
    const QString bat = QDir(platform::pastaPrograma()).filePath(ArquivoPermissao);
    if (!QFileInfo(bat).isFile())
        return false;
    const bool iniciou = platform::lancador().inicia(QDir::toNativeSeparators(bat), {}, platform::pastaPrograma());
    platform::aguarda(PausaPermissaoMs);
    return iniciou;
#else
    // The batch file is a Windows installation's; elsewhere there is nothing to run it.
    return false;
#endif
}

bool EmitenteSelecionado(const QString& cnpjEmitente)
{
    return cnpjEmitente.size() >= 14 && cnpjEmitente.size() <= 18 && cnpjEmitente != MascaraVazia;
}

void GeraTransmiteNFeACBr(const PedidoTransmissao& pedido, const TelaTransmissao& tela)
{
    QWidget* pai = tela.pai;
    const auto aguarde = [&](bool v) {
        if (tela.aguarde)
            tela.aguarde(v);
    };
    const auto progresso = [&](int v) {
        if (tela.progresso)
            tela.progresso(v);
    };
    const bool porMarcas = !pedido.todas || pedido.visualizar;
    if (porMarcas && pedido.codigos.isEmpty()) {
        platform::aviso(pai, QStringLiteral("Nenhuma NF-e selecionado, verifique."), Icon::Critical,
                        QStringLiteral("Atenção"));
        return;
    }
    const QString emitente = CodigoEmpresaEmitente(pedido.cnpj, pedido.nome);
    const QList<NotaEscolhida> notas = notasEscolhidas(emitente, porMarcas ? &pedido.codigos : nullptr);
    const QString cnpj = CnpjDaPasta(pedido.cnpj);
    SenhaApagadaAoSair apagaSenha;
    ExecucaoItensNFe execucao;
    struct FimDaEspera {
        std::function<void(bool)> aguarde;
        ~FimDaEspera()
        {
            if (aguarde)
                aguarde(false);
        }
    } fim {tela.aguarde};

    for (const NotaEscolhida& n : notas) {
        const std::optional<NotaNFe> lida = NotaNFe::Le(n.emitente, n.serie, n.numero);
        if (!lida)
            continue;
        const NotaNFe& nota = *lida;
        ZeraTotaisNFe();
        TotaisDosItens iss;
        aguarde(true);
        progresso(0);

        const QString destTipo = nota[QStringLiteral("NFE_DESTTIPO")];
        const QString destinatario = nota[QStringLiteral("NFE_DESTINATARIO")];
        const QString ufDestinatario =
            destTipo == QLatin1String("F")
                ? core::BuscaCampo(QStringLiteral("FORCOD"), QStringLiteral("FORUF"), QStringLiteral("FORNECEDORES"),
                                   destinatario, true)
                : core::BuscaCampo(QStringLiteral("CLICOD"), QStringLiteral("CLIUF"), QStringLiteral("CLIENTES"),
                                   destinatario, true);
        progresso(20);
        progresso(30);
        if (!CarregaEmitenteNFe(nota[QStringLiteral("NFE_EMITENTE")])) {
            aguarde(false);
            return;
        }
        progresso(35);
        const bool comDestinatario = CarregaDestinatarioNFe(destinatario, destTipo);
        if (!comDestinatario)
            LimpaDestinatarioAcbr();
        progresso(40);
        QString texto = SecoesAberturaNFe(nota, EMITENTE_ACBR(), comDestinatario ? &DESTINATARIO_ACBR() : nullptr);

        const QList<ItemNFe> itens = LeItensNFe(nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]);
        if (itens.isEmpty()) {
            platform::aviso(pai, QStringLiteral("NFe não contém itens, verifique!"), Icon::Critical);
            aguarde(false);
            return;
        }
        progresso(45);
        const bool saida = nota[QStringLiteral("NFE_TIPODOC")].left(1) == QLatin1String("1");
        ParametrosItensNFe p;
        p.saida = saida;
        p.creditoCiap = nota[QStringLiteral("NFE_CRED_CIAP")] == QLatin1String("S");
        p.ipiForaBaseIcms = pedido.ipiForaBcIcms;
        p.partilha = saida && nota[QStringLiteral("NFE_FINALIDADEEMISS")].left(1) == QLatin1String("1")
            && comDestinatario && DESTINATARIO_ACBR().indIEDest == QLatin1String("9")
            && nota[QStringLiteral("NFE_UF")] != ufDestinatario
            && nota[QStringLiteral("NFE_TIPO_CONSUMIDOR")].left(1) == QLatin1String("1");
        p.ufEmitente = EMITENTE_ACBR().UF;
        p.ufDestinatario = comDestinatario ? DESTINATARIO_ACBR().UF : QString();
        p.casas = pedido.casas;
        for (const ItemNFe& item : itens)
            somaItem(item, pedido.casas, iss);
        GeraItensNFe(execucao, nota, itens, p, texto);

        FechamentoNFe fechamento;
        fechamento.vIPI = totaisDaNota(nota);
        fechamento.totais = TOTAIS_NFE_ACBR();
        fechamento.baseIss = iss.baseIss.textoExato(18, true);
        fechamento.valorIss = iss.valorIss.textoExato(18, true);
        fechamento.regime = core::BuscaCampo(QStringLiteral("EMP_COD"), QStringLiteral("EMP_REGIME"),
                                             QStringLiteral("EMPRESAS"), nota[QStringLiteral("NFE_EMITENTE")], true);
        progresso(180);
        texto += SecoesFechamentoNFe(nota, fechamento, pedido.casas);
        progresso(190);

        // The folders: the issuer's tree when its ini folder is missing, then the month.
        const QString raiz = RaizNFe();
        if (core::PastaExiste(PastaEmitenteNFe(raiz, cnpj) + QStringLiteral("ini")).isEmpty()
            && !CriaPastasNFe(pedido.cnpj)) {
            aguarde(false);
            return;
        }
        const QString pastaMes = PastaIniDoMes(raiz, cnpj, platform::hoje());
        if (!CriaPastaOuAvisa(pastaMes, pai)) {
            aguarde(false);
            return;
        }

        if (!EMITENTE_ACBR().NSERIECERTIFICADO.trimmed().isEmpty())
            enviaCertificado(EMITENTE_ACBR());

        if (!pedido.visualizar && envioDeixado(nota, n, cnpj, pai)) {
            progresso(200);
            ZeraTotaisNFe();
            continue;
        }

        const QString arquivo =
            pastaMes + u'\\' + monitor::troca::NomeRequisicao(QStringLiteral("CRIAR_NFE_"), QStringLiteral(".ini"));
        if (!GravaArquivoNFe(arquivo, texto)) {
            platform::aviso(pai, QObject::tr("Não foi possível gravar o arquivo %1, verifique !").arg(arquivo),
                            Icon::Critical);
            aguarde(false);
            return;
        }

        if (pedido.visualizar) {
            visualiza(arquivo, pai);
            aguarde(false);
        } else {
            bool enviada = false;
            const QString resposta = envia(arquivo, n, pai, &enviada);
            if (enviada) {
                if (!monitor::RespostaOk(resposta)) {
                    // A refusal read, or a request withdrawn untaken: nothing is pending.
                    const monitor::FimDaTroca fim = monitor::UltimaTrocaAcbr().fim;
                    if (fim == monitor::FimDaTroca::Respondida || fim == monitor::FimDaTroca::NaoRetirada)
                        limpaEnvio(n);
                    progresso(200);
                    informa(pai, textoDaRespostaTransmissaonfe(resposta));
                } else {
                    registraRetorno(resposta, n, cnpj, pai);
                    progresso(200);
                }
            }
        }
        ZeraTotaisNFe();
    }
}

} // namespace nfe::transmission
