/*
 * Talks to the tax authority: sends a lot, asks about a receipt or a key, and registers a
 * cancellation or a correction letter. Each public method first clears m_resposta, so a caller
 * must read it before the next call. Then come the argument checks, the certificate and the
 * exchange through TrocaSefaz. The returned text holds words, status and reason, with the receipt
 * or protocol at its end on success; "Erro 94" stands for no network. The two events share
 * trocaEventoServico, and the two queries keep authorising protocols on disk, where XmlAutorizado
 * looks for them.
 */
#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/assinaturanfe.h"
#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/soapnfe.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "platform/caminhos.h"
#include "platform/relogio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace nfe_legacy::transmission {
namespace {

const QString ERRO_SERVICO = QStringLiteral("Erro: ");
const QString SEM_REDE = QStringLiteral("Erro 94");

// The words an answer begins with, by the status of the note (or of the lot
// while it is being processed).
QString palavrasDoStatus(int cStat)
{
    switch (cStat) {
    case 105:
        return QStringLiteral("LOTE EM PROCESSAMENTO");
    case 100:
    case 150:
        return QStringLiteral("AUTORIZADO");
    case 110:
    case 301:
    case 302:
    case 303:
        return QStringLiteral("USO DENEGADO");
    case 204:
        return QStringLiteral("DUPLICIDADE DE NF-E");
    case 101:
    case 151:
    case 155:
        return QStringLiteral("CANCELAMENTO DE NF-E HOMOLOGADO");
    // Statuses not listed above land here, 0 included, so an unfamiliar one reads as a refusal
    // until it gets a case of its own.
    default:
        return QStringLiteral("REJEICAO");
    }
}

// Status 100 with final 135240000000001 gives AUTORIZADO 100 - Autorizado o uso da NF-e
// 135240000000001. Callers pass final empty when no protocol should show.
QString respostaDoStatus(int cStat, const QString& xMotivo, const QString& final)
{
    QString t = palavrasDoStatus(cStat) + u' ' + QString::number(cStat) + QStringLiteral(" - ") + xMotivo;
    if (!final.isEmpty())
        t += u' ' + final;
    return t;
}

// A property that is filled in but is neither 1 nor 2 gives an empty answer and does not fall back
// on the registry. Callers take the empty answer as a reason to stop.
QString ambienteServico(const QString& propriedade)
{
    const QString a = propriedade.trimmed().isEmpty() ? LeRegistroNfe(registronfe::Ambiente).trimmed()
                                                      : propriedade.trimmed();
    return a == u"1" || a == u"2" ? a : QString();
}

QString cnpjServico(const QString& propriedade)
{
    return propriedade.trimmed().isEmpty() ? LeRegistroNfe(registronfe::Cnpj) : propriedade;
}

// Accepts the key bare or with the NFe prefix of the Id attribute, and gives the 44 digits or an
// empty string. The check digit is not tested here, so a mistyped key of the right length still
// goes to the authority.
QString chave44Servico(const QString& texto)
{
    QString k = texto.trimmed();
    if (k.startsWith(QLatin1String("NFe")))
        k = k.mid(3);
    static const QRegularExpression digitos(QStringLiteral("^\\d{44}$"));
    return digitos.match(k).hasMatch() ? k : QString();
}

// Leaves protocolo and protNFe alone, so r has to be cleared before the exchange. The status
// copied is that of the whole answer; some callers later put the note's or the event's own status
// over it.
void copiaRetorno(RespostaAutoridade& r, const RetornoSefaz& ret)
{
    r.respondeu = ret.respondeu;
    r.erro = ret.erro;
    r.cStat = ret.cStat;
    r.xMotivo = ret.xMotivo;
    r.recibo = ret.nRec;
}

// An authorising protocol of the note whose key is chave (when the caller
// named one) is kept beside the signed XML.
void guardaProtocolo(const ProtocoloSefaz& p, const QString& chaveEsperada)
{
    // A failure to keep the protocol goes unreported; after ConsultarChave, XmlAutorizado can
    // still use m_resposta.protNFe. An empty chaveEsperada accepts a protocol of any key, and
    // without PathPrincipal nothing is kept.
    const QString k = chave44Servico(p.chNFe);
    if (!StatusNotaAutorizada(p.cStat) || k.isEmpty() || (!chaveEsperada.isEmpty() && k != chaveEsperada) || p.xml.isEmpty()
        || LeRegistroNfe(registronfe::PathPrincipal).trimmed().isEmpty())
        return;
    const QString destino = CaminhoProtocoloGuardado(k);
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QSaveFile s(destino);
    if (s.open(QIODevice::WriteOnly) && s.write(p.xml) == p.xml.size())
        s.commit();
}

// An XML declaration may stand only at the very start of a document, and RegistrarEvento places
// such bytes inside another one, the procEventoNFe.
QByteArray semDeclaracaoServico(QByteArray xml)
{
    if (xml.startsWith("\xEF\xBB\xBF"))
        xml.remove(0, 3);
    xml = xml.trimmed();
    if (xml.startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        xml = fim < 0 ? QByteArray() : xml.mid(fim + 2).trimmed();
    }
    return xml;
}

// An event lot (envEvento) signed on its infEvento, checked against its
// schema and posted to NfeRecepcaoEvento with the firm's certificate; the
// event's own status in r (a lot refused whole has none: the lot's stays).
// falha is the operation's answer when no readable answer about this key came.
struct TrocaEventoServico {
    // Empty when a readable answer came, even one that refuses the event; the callers then go by
    // cStat.
    QString falha;
    QByteArray assinado;   // the signed envEvento, as sent
};

TrocaEventoServico trocaEventoServico(const QByteArray& envEvento, const QString& esquema, const QString& chave44,
                                      const QString& cnpj, RespostaAutoridade& r)
{
    TrocaEventoServico t;
    const auto recusa = [&r](const QString& motivo) {
        r.erro = motivo;
        return TrocaEventoServico{ERRO_SERVICO + motivo, {}};
    };
    LeituraCertificadoEmitente cert = CarregaCertificadoEmitente(cnpj);
    if (!cert.certificado)
        return recusa(cert.erro);
    // The destructor runs on each way out below, so the password is overwritten after an early
    // return as well. It holds a reference into cert and is declared after it, so it is destroyed
    // first.
    struct ApagaSenha {
        CertificadoEmitente& c;
        ~ApagaSenha() { c.senha.fill(QChar(u'\0')); }
    } apaga {*cert.certificado};
    const XmlAssinado assinado = AssinaElementoXml(envEvento, QStringLiteral("infEvento"), *cert.certificado);
    if (!assinado.erro.isEmpty())
        return recusa(assinado.erro);
    // The schema is applied to the signed XML, because the signature is part of the event it
    // describes. An invalid event stops here and is not posted.
    const QStringList erros = ErrosDeEsquema(assinado.xml, ArquivoEsquemaNfe(esquema));
    if (!erros.isEmpty())
        return recusa(erros.join(u'\n'));
    const RetornoSefaz ret =
        TrocaSefaz(ServicoSefaz::RecepcaoEvento, semDeclaracaoServico(assinado.xml), *cert.certificado);
    copiaRetorno(r, ret);
    // Tested before respondeu, so that a missing network gives Erro 94 rather than the general
    // error text.
    if (ret.semRede)
        return TrocaEventoServico{SEM_REDE, {}};
    if (!ret.respondeu)
        return TrocaEventoServico{ERRO_SERVICO + ret.erro, {}};
    // An answer that names another key is thrown away whole, status included, so that it cannot
    // pass for this event's result. One that names no key is accepted, since the layout lets an
    // event's answer leave it out.
    if (ret.retEvento && !ret.retEvento->chNFe.isEmpty() && chave44Servico(ret.retEvento->chNFe) != chave44) {
        r = RespostaAutoridade{};
        return recusa(QStringLiteral("A resposta do serviço NfeRecepcaoEvento traz o evento de outra chave de acesso."));
    }
    if (ret.retEvento && ret.retEvento->cStat != 0) {
        r.cStat = ret.retEvento->cStat;
        r.xMotivo = ret.retEvento->xMotivo;
        r.protocolo = ret.retEvento->nProt;
        // For events this field holds the retEvento, not a note's protocol; RegistrarEvento writes
        // it into the procEventoNFe.
        r.protNFe = ret.retEvento->xml;
    }
    t.assinado = assinado.xml;
    return t;
}

// The characters the layout's event texts take: none below the blank, none
// beyond Latin-1.
bool textoDeEventoAceito(const QString& texto)
{
    // The letter ç (U+00E7) passes; a tab (U+0009) and a long dash (U+2013) do not. Empty text
    // passes too, so the callers check the length first.
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

// An empty answer means the sending cannot go on, with the details in m_resposta: erro for a local
// failure, cStat and xMotivo for a refusal by the authority.
QString OCXNFe::EnviarLote(const QString& caminhoLote)
{
    m_resposta = RespostaAutoridade{};
    QFile f(platform::caminho(caminhoLote));
    if (caminhoLote.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024) {
        m_resposta.erro = QStringLiteral("O lote %1 não pôde ser aberto.").arg(QFileInfo(platform::caminho(caminhoLote)).fileName());
        return {};
    }
    const QByteArray lote = semDeclaracaoServico(f.readAll());
    const QString motivo = MotivoXmlRecusado(lote);
    if (!motivo.isEmpty() || !lote.startsWith("<enviNFe")) {
        m_resposta.erro = motivo.isEmpty() ? QStringLiteral("O arquivo não é um lote de NF-e.") : motivo;
        return {};
    }
    LeituraCertificadoEmitente cert = CarregaCertificadoEmitente(cnpjServico(CNPJ));
    if (!cert.certificado) {
        m_resposta.erro = cert.erro;
        return {};
    }
    const RetornoSefaz ret = TrocaSefaz(ServicoSefaz::Autorizacao, lote, *cert.certificado);
    // The password is overwritten right after the exchange, before the returns below.
    cert.certificado->senha.fill(QChar(u'\0'));
    copiaRetorno(m_resposta, ret);
    if (ret.semRede)
        return SEM_REDE;
    static const QRegularExpression recibo(QStringLiteral("^\\d{15}$"));
    // Only a lot taken with its receipt is an answer the sending goes on
    // with; a refusal of the lot leaves the reason in the result.
    if (!ret.respondeu || ret.cStat != 103 || !recibo.match(ret.nRec).hasMatch())
        return {};
    // Reads like LOTE RECEBIDO 103 - Lote recebido com sucesso 351000000000001; the receipt comes
    // last and is what ConsultarRecibo takes.
    return QStringLiteral("LOTE RECEBIDO ") + QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo
           + u' ' + ret.nRec;
}

QString OCXNFe::ConsultarRecibo(const QString& recibo)
{
    m_resposta = RespostaAutoridade{};
    static const QRegularExpression quinze(QStringLiteral("^\\d{15}$"));
    const QString nRec = recibo.trimmed();
    if (!quinze.match(nRec).hasMatch()) {
        m_resposta.erro = QStringLiteral("O recibo %1 não tem 15 dígitos.").arg(nRec.left(40));
        return ERRO_SERVICO + m_resposta.erro;
    }
    const QString tpAmb = ambienteServico(Ambiente);
    if (tpAmb.isEmpty()) {
        m_resposta.erro = QStringLiteral("O ambiente da NFe (1 ou 2) não foi informado.");
        return ERRO_SERVICO + m_resposta.erro;
    }
    LeituraCertificadoEmitente cert = CarregaCertificadoEmitente(cnpjServico(CNPJ));
    if (!cert.certificado) {
        m_resposta.erro = cert.erro;
        return ERRO_SERVICO + m_resposta.erro;
    }
    // Both values were checked above and hold only digits, so they need no escaping.
    const QByteArray msg = "<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>"
                           + tpAmb.toLatin1() + "</tpAmb><nRec>" + nRec.toLatin1() + "</nRec></consReciNFe>";
    const RetornoSefaz ret = TrocaSefaz(ServicoSefaz::RetAutorizacao, msg, *cert.certificado);
    cert.certificado->senha.fill(QChar(u'\0'));
    copiaRetorno(m_resposta, ret);
    if (ret.semRede)
        return SEM_REDE;
    if (!ret.respondeu)
        return ERRO_SERVICO + ret.erro;
    // When the answer carries no receipt, the one asked for takes its place, so the result still
    // names the lot.
    if (m_resposta.recibo.isEmpty())
        m_resposta.recibo = nRec;
    // A processed lot answers for its note through the note's protocol.
    if (ret.protNFe && ret.protNFe->cStat != 0) {
        // The lot's status gives way to the note's: a lot answered with 104 whose note has 100
        // reads as AUTORIZADO. A lot still at 105 brings no protocol, and its own status stays.
        m_resposta.cStat = ret.protNFe->cStat;
        m_resposta.xMotivo = ret.protNFe->xMotivo;
        m_resposta.protocolo = ret.protNFe->nProt;
        m_resposta.protNFe = ret.protNFe->xml;
        // ChaveNFe limits which protocol is kept; when it is blank or does not hold a 44-digit
        // key, it sets no limit.
        guardaProtocolo(*ret.protNFe, chave44Servico(ChaveNFe));
    }
    return respostaDoStatus(m_resposta.cStat, m_resposta.xMotivo,
                            StatusNotaAutorizada(m_resposta.cStat) ? m_resposta.protocolo : QString());
}

// XmlAutorizado calls this for its side effects: the protocol file that guardaProtocolo writes and
// m_resposta.protNFe.
QString OCXNFe::ConsultarChave(const QString& chave)
{
    m_resposta = RespostaAutoridade{};
    const QString k = chave44Servico(chave);
    if (k.isEmpty()) {
        m_resposta.erro = QStringLiteral("A chave de acesso não tem 44 dígitos.");
        return ERRO_SERVICO + m_resposta.erro;
    }
    const QString tpAmb = ambienteServico(Ambiente);
    if (tpAmb.isEmpty()) {
        m_resposta.erro = QStringLiteral("O ambiente da NFe (1 ou 2) não foi informado.");
        return ERRO_SERVICO + m_resposta.erro;
    }
    LeituraCertificadoEmitente cert = CarregaCertificadoEmitente(cnpjServico(CNPJ));
    if (!cert.certificado) {
        m_resposta.erro = cert.erro;
        return ERRO_SERVICO + m_resposta.erro;
    }
    const QByteArray msg = "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>"
                           + tpAmb.toLatin1() + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + k.toLatin1()
                           + "</chNFe></consSitNFe>";
    const RetornoSefaz ret = TrocaSefaz(ServicoSefaz::ConsultaProtocolo, msg, *cert.certificado);
    cert.certificado->senha.fill(QChar(u'\0'));
    copiaRetorno(m_resposta, ret);
    if (ret.semRede)
        return SEM_REDE;
    if (!ret.respondeu)
        return ERRO_SERVICO + ret.erro;
    // An answer about another note is no answer about this one.
    if (ret.protNFe && chave44Servico(ret.protNFe->chNFe) != k) {
        m_resposta = RespostaAutoridade{};
        m_resposta.erro = QStringLiteral("A resposta do serviço NfeConsultaProtocolo traz o protocolo de outra chave "
                                         "de acesso.");
        return ERRO_SERVICO + m_resposta.erro;
    }
    // Here cStat keeps the query's status, unlike in ConsultarRecibo, because that one tells of a
    // later cancellation. guardaProtocolo goes by the protocol's own status, so the authorisation
    // of a note cancelled since can still be kept.
    if (ret.protNFe) {
        m_resposta.protocolo = ret.protNFe->nProt;
        m_resposta.protNFe = ret.protNFe->xml;
        guardaProtocolo(*ret.protNFe, k);
    }
    // For a cancelled note the number shown is that of the cancellation event, when one came;
    // otherwise the protocol's number stays.
    const bool cancelada = StatusNotaCancelada(ret.cStat);
    if (cancelada && ret.retEvento && !ret.retEvento->nProt.isEmpty())
        m_resposta.protocolo = ret.retEvento->nProt;
    return respostaDoStatus(ret.cStat, ret.xMotivo,
                            StatusNotaAutorizada(ret.cStat) || cancelada ? m_resposta.protocolo : QString());
}

QString OCXNFe::CancelarNota(const QString&, const QString& chave, const QString& sequencia, const QString& protocolo,
                             const QString& justificativa)
{
    m_resposta = RespostaAutoridade{};
    const auto recusa = [this](const QString& motivo) {
        m_resposta.erro = motivo;
        return ERRO_SERVICO + motivo;
    };
    const QString k = chave44Servico(chave);
    if (k.isEmpty())
        return recusa(QStringLiteral("A chave de acesso não tem 44 dígitos."));
    static const QRegularExpression quinze(QStringLiteral("^\\d{15}$"));
    const QString nProt = protocolo.trimmed();
    if (!quinze.match(nProt).hasMatch())
        return recusa(QStringLiteral("O protocolo de autorização não tem 15 dígitos."));
    // Takes 1 to 20 without leading zeros, since nSeq goes into nSeqEvento as it is.
    static const QRegularExpression seq(QStringLiteral("^([1-9]|1[0-9]|20)$"));
    const QString nSeq = sequencia.trimmed();
    if (!seq.match(nSeq).hasMatch())
        return recusa(QStringLiteral("A sequência do evento deve ser de 1 a 20."));
    const QString xJust = justificativa.trimmed();
    // Counted after trimming and before escaping, so an ampersand counts as one character though
    // its form in the XML is longer.
    if (xJust.size() < 15 || xJust.size() > 255)
        return recusa(QStringLiteral("O motivo do cancelamento deve ter de 15 a 255 caracteres."));
    if (!textoDeEventoAceito(xJust))
        return recusa(QStringLiteral("O motivo do cancelamento tem caracteres que a NF-e não aceita (quebras de "
                                         "linha, tabulações, símbolos fora do português)."));
    const QString tpAmb = ambienteServico(Ambiente);
    if (tpAmb.isEmpty())
        return recusa(QStringLiteral("O ambiente da NFe (1 ou 2) não foi informado."));

    const QDateTime agora = platform::agora();
    // ID, the event type, the key and the sequence padded to two digits: 2 + 6 + 44 + 2 = 54
    // characters, ending in 01 for sequence 1.
    const QString id = QStringLiteral("ID110111") + k + QStringLiteral("%1").arg(nSeq.toInt(), 2, 10, QLatin1Char('0'));
    // The key supplies its own parts: the first two digits are the state's code, and the 14 from
    // index 6 are the issuer's CNPJ, so both agree with chNFe. The certificate is instead looked
    // up by the CNPJ property or the registry. The justification is the one free text here, hence
    // the escaping.
    const QByteArray evento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"1.00\"><idLote>"
        + agora.toString(QStringLiteral("yyMMddHHmmss")).toLatin1() + "</idLote><evento versao=\"1.00\"><infEvento Id=\""
        + id.toLatin1() + "\"><cOrgao>" + k.left(2).toLatin1() + "</cOrgao><tpAmb>" + tpAmb.toLatin1()
        + "</tpAmb><CNPJ>" + k.mid(6, 14).toLatin1() + "</CNPJ><chNFe>" + k.toLatin1() + "</chNFe><dhEvento>"
        + (agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + FusoHorario(agora)).toLatin1()
        + "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>" + nSeq.toLatin1()
        + "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
          "<nProt>"
        + nProt.toLatin1() + "</nProt><xJust>" + xJust.toHtmlEscaped().toUtf8()
        + "</xJust></detEvento></infEvento></evento></envEvento>";

    const TrocaEventoServico troca = trocaEventoServico(
        evento, QStringLiteral("envEventoCancNFe_v1.00.xsd"), k, cnpjServico(CNPJ), m_resposta);
    if (!troca.falha.isEmpty())
        return troca.falha;
    // Spelled with its accents, unlike the REJEICAO of palavrasDoStatus; code that compares
    // answers must know both.
    QString palavras = QStringLiteral("REJEIÇÃO");
    if (m_resposta.cStat == 135)
        palavras = QStringLiteral("EVENTO REGISTRADO E VINCULADO A NF-E");
    else if (m_resposta.cStat == 155)
        palavras = QStringLiteral("Cancelamento homologado fora de prazo");
    QString texto = palavras + u' ' + QString::number(m_resposta.cStat) + QStringLiteral(" - ") + m_resposta.xMotivo;
    // 135 and 155 both mean a registered cancellation, the second past the deadline; only then
    // does the event's protocol close the text.
    if ((m_resposta.cStat == 135 || m_resposta.cStat == 155) && !m_resposta.protocolo.isEmpty())
        texto += u' ' + m_resposta.protocolo;
    return texto;
}

QString OCXNFe::RegistrarEvento(const QString& chave, const QString& sequencia, const QString& tipoEvento,
                                const QString& dataHora, const QString& texto)
{
    m_resposta = RespostaAutoridade{};
    const auto recusa = [this](const QString& motivo) {
        m_resposta.erro = motivo;
        return ERRO_SERVICO + motivo;
    };
    const QString k = chave44Servico(chave);
    if (k.isEmpty())
        return recusa(QStringLiteral("A chave de acesso não tem 44 dígitos."));
    // Only the correction letter is taken; the schema, the fixed texts and the file name below are
    // made for it.
    if (tipoEvento.trimmed() != u"110110")
        return recusa(QStringLiteral("O evento %1 não é uma carta de correção (110110).").arg(tipoEvento.left(20)));
    static const QRegularExpression seq(QStringLiteral("^([1-9]|1[0-9]|20)$"));
    const QString nSeq = sequencia.trimmed();
    if (!seq.match(nSeq).hasMatch())
        return recusa(QStringLiteral("A sequência do evento deve ser de 1 a 20."));
    static const QRegularExpression momento(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})([-+](0\\d|1[0-4]):[0-5]\\d)$"));
    const QString dhEvento = dataHora.trimmed();
    const auto m = momento.match(dhEvento);
    // The pattern checks the shape and limits the offset to 14:59 either way; the conversion
    // checks the calendar. 2024-02-30T10:00:00-03:00 fits the pattern and fails here. Only the
    // part before the offset is converted.
    if (!m.hasMatch() || !QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid())
        return recusa(QStringLiteral("A data e hora do evento não estão na forma aaaa-mm-ddThh:mm:ss-hh:mm."));
    const QString xCorrecao = texto.trimmed();
    if (xCorrecao.size() < 15 || xCorrecao.size() > 1000)
        return recusa(QStringLiteral("A correção deve ter de 15 a 1000 caracteres."));
    if (!textoDeEventoAceito(xCorrecao))
        return recusa(QStringLiteral("A correção tem caracteres que a NF-e não aceita (quebras de linha, "
                                     "tabulações, símbolos fora do português)."));
    const QString tpAmb = ambienteServico(Ambiente);
    if (tpAmb.isEmpty())
        return recusa(QStringLiteral("O ambiente da NFe (1 ou 2) não foi informado."));
    // The registered event goes into the emission month's folder, the
    // month the key carries (AAMM).
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal).trimmed();
    // Checked before sending, since a letter registered with no folder to go to could not be kept.
    if (raiz.isEmpty())
        return recusa(QStringLiteral("A pasta principal da NF-e (PathPrincipal) não foi informada."));
    // A key with 2403 after its first two digits gives the folder 202403, named the way
    // XmlAutorizado names its own. The file name carries no sequence, so a later letter for the
    // same key replaces the file.
    const QString destino = raiz + QStringLiteral("\\nfe\\arquivos\\procNFe\\20") + k.mid(2, 4)
        + QStringLiteral("\\110110-") + k + QStringLiteral("-procEventoNfe.xml");

    const QString id = QStringLiteral("ID110110") + k + QStringLiteral("%1").arg(nSeq.toInt(), 2, 10, QLatin1Char('0'));
    // dhEvento is the caller's time, already checked, while idLote takes the present. The official
    // schema of this event fixes the wording of descEvento and xCondUso, so neither can be
    // reworded. The correction is free text and is escaped.
    const QByteArray evento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"1.00\"><idLote>"
        + platform::agora().toString(QStringLiteral("yyMMddHHmmss")).toLatin1()
        + "</idLote><evento versao=\"1.00\"><infEvento Id=\"" + id.toLatin1() + "\"><cOrgao>" + k.left(2).toLatin1()
        + "</cOrgao><tpAmb>" + tpAmb.toLatin1() + "</tpAmb><CNPJ>" + k.mid(6, 14).toLatin1() + "</CNPJ><chNFe>"
        + k.toLatin1() + "</chNFe><dhEvento>" + dhEvento.toLatin1()
        + "</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>" + nSeq.toLatin1()
        + "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
        + QStringLiteral("Carta de Correção").toUtf8() + "</descEvento><xCorrecao>"
        + xCorrecao.toHtmlEscaped().toUtf8() + "</xCorrecao><xCondUso>"
        + QStringLiteral("A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de "
                         "dezembro de 1970 e pode ser utilizada para regularização de erro ocorrido na emissão de "
                         "documento fiscal, desde que o erro não esteja relacionado com: I - as variáveis que "
                         "determinam o valor do imposto tais como: base de cálculo, alíquota, diferença de preço, "
                         "quantidade, valor da operação ou da prestação; II - a correção de dados cadastrais que "
                         "implique mudança do remetente ou do destinatário; III - a data de emissão ou de saída.")
              .toUtf8()
        + "</xCondUso></detEvento></infEvento></evento></envEvento>";

    const TrocaEventoServico troca =
        trocaEventoServico(evento, QStringLiteral("envCCe_v1.00.xsd"), k, cnpjServico(CNPJ), m_resposta);
    if (!troca.falha.isEmpty())
        return troca.falha;
    // 136 counts as registered too, only not linked to the note; both statuses lead to the file
    // below, and others return before it.
    const bool registrado = m_resposta.cStat == 135 || m_resposta.cStat == 136;
    QString palavras = QStringLiteral("REJEIÇÃO");
    if (m_resposta.cStat == 135)
        palavras = QStringLiteral("EVENTO REGISTRADO E VINCULADO A NF-E");
    else if (m_resposta.cStat == 136)
        palavras = QStringLiteral("EVENTO REGISTRADO, MAS NÃO VINCULADO A NF-E");
    QString resposta =
        palavras + u' ' + QString::number(m_resposta.cStat) + QStringLiteral(" - ") + m_resposta.xMotivo;
    if (registrado && !m_resposta.protocolo.isEmpty())
        resposta += u' ' + m_resposta.protocolo;
    if (!registrado)
        return resposta;

    // The registered letter: the event as signed and the authority's answer.
    const qsizetype inicio = troca.assinado.indexOf("<evento ");
    // The closing evento tag has 9 characters, so the cut takes fim + 9 - inicio bytes: with
    // inicio 200 and fim 3000, 2809 bytes ending with that tag. The event is cut out as bytes and
    // not written anew, so its signature still fits. If either tag is missing, nothing is cut.
    const qsizetype fim = troca.assinado.lastIndexOf("</evento>");
    const QByteArray proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe "
                            "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
        + (inicio < 0 || fim < inicio ? QByteArray() : troca.assinado.mid(inicio, fim + 9 - inicio))
        + semDeclaracaoServico(m_resposta.protNFe) + "</procEventoNFe>";
    const QString arquivo = platform::caminho(destino);
    QSaveFile f(arquivo);
    if (!QDir().mkpath(QFileInfo(arquivo).absolutePath()) || !f.open(QIODevice::WriteOnly)
        || f.write(proc) != proc.size() || !f.commit())
        // The authority holds the letter: the answer stays the registered one.
        m_resposta.erro = QStringLiteral("O evento registrado não pôde ser gravado em %1.").arg(destino);
    return resposta;
}

} // namespace nfe_legacy::transmission
