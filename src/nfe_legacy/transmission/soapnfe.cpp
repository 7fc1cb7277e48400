/*
 * Carries one message to a web service of the tax authority and turns the answer into a
 * RetornoSefaz. TrocaSefaz takes the service's row from a table, its address from the registry and
 * the limits from the installation settings, posts the message in a SOAP envelope and parses the
 * body. The searches compare the NF-e namespace and descend through whatever surrounds it, so the
 * SOAP elements need no handling of their own. Failures return early with erro filled in;
 * respondeu turns true only once the expected root with a usable status was found.
 */
#include "soapnfe.h"
#include "arvorexmlnotafisc.h"

#include "nfe_legacy/transmission/registronfe.h"

#include "platform/http.h"
#include "platform/instalacao.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace nfe_legacy::transmission {
namespace {

const char* const NS_NFE = "http://www.portalfiscal.inf.br/nfe";

struct ServicoSoapNfe {
    ServicoSefaz servico;
    const char* valorRegistro;
    const char* wsdl;      // the message's namespace
    const char* operacao;
    const char* retorno;   // the answer's root element
};
// A new ServicoSefaz value needs its row here, because TrocaSefaz uses the row it finds without a
// further test.
const ServicoSoapNfe SERVICOS_SOAP[] = {
    {ServicoSefaz::Autorizacao, "NfeAutorizacao", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
     "nfeAutorizacaoLote", "retEnviNFe"},
    {ServicoSefaz::RetAutorizacao, "NfeRetAutorizacao", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4",
     "nfeRetAutorizacaoLote", "retConsReciNFe"},
    {ServicoSefaz::ConsultaProtocolo, "NfeConsultaProtocolo",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4", "nfeConsultaNF", "retConsSitNFe"},
    {ServicoSefaz::RecepcaoEvento, "NfeRecepcaoEvento", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
     "nfeRecepcaoEvento", "retEnvEvento"},
};

const xmlChar* xs(const char* s) { return reinterpret_cast<const xmlChar*>(s); }


// An empty, unreadable, zero or negative setting gives padrao: "abc", "0" and "-5" all do.
int inteiroSoap(const char* chave, int padrao)
{
    bool ok = false;
    const int v = platform::Instalacao::valor(QString::fromLatin1(chave)).trimmed().toInt(&ok);
    return ok && v > 0 ? v : padrao;
}

// Compares the namespace address and not the prefix, so an answer may use a default namespace or
// any prefix.
bool ehDaNfe(const xmlNode* n, const char* nome)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, xs(nome)) && n->ns
           && xmlStrEqual(n->ns->href, xs(NS_NFE));
}

// Depth-first in document order over no, its following siblings and their descendants; the first
// match wins. Passing raiz->children keeps a search inside raiz.
const xmlNode* procuraSoap(const xmlNode* no, const char* nome)
{
    for (const xmlNode* n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (ehDaNfe(n, nome))
            return n;
        if (const xmlNode* f = procuraSoap(n->children, nome))
            return f;
    }
    return nullptr;
}

// The text of a direct child of the answer's namespace ("" when absent).
QString filhoSoap(const xmlNode* pai, const char* nome)
{
    if (!pai)
        return {};
    for (const xmlNode* n = pai->children; n; n = n->next)
        if (ehDaNfe(n, nome)) {
            // The content is an allocated copy that belongs to the caller, hence xmlFree once it
            // has become a QString.
            xmlChar* t = xmlNodeGetContent(n);
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t)).trimmed();
            xmlFree(t);
            return s;
        }
    return {};
}

// "103" gives 103, while "", "1030" and "abc" give 0, which the callers take as "no status".
int statusSoap(const QString& t)
{
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok && t.size() == 3 ? v : 0;
}

// The element alone in a document of its own: the namespaces it uses are
// declared on it.
QByteArray elementoSozinho(const xmlNode* n)
{
    arvore::Doc d(xmlNewDoc(xs("1.0")));
    xmlNode* copia = xmlDocCopyNode(const_cast<xmlNode*>(n), d.get(), 1);
    if (!copia)
        return {};
    xmlDocSetRootElement(d.get(), copia);
    // A namespace declared on an outer element of the answer is not part of the copied subtree, so
    // its declaration has to be put on the copy.
    xmlReconciliateNs(d.get(), copia);
    xmlChar* texto = nullptr;
    int tamanho = 0;
    // Dumping a document also writes the XML declaration, so the result starts with one and cannot
    // be set inside another XML as it is.
    xmlDocDumpMemoryEnc(d.get(), &texto, &tamanho, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(texto), tamanho);
    xmlFree(texto);
    return saida;
}

// No value when elemento is absent. When elemento is there without its info, the result still has
// the xml, with cStat 0 and empty texts, as both searches accept a null node.
std::optional<ProtocoloSefaz> protocoloSoap(const xmlNode* raiz, const char* elemento, const char* info)
{
    const xmlNode* e = procuraSoap(raiz, elemento);
    if (!e)
        return std::nullopt;
    const xmlNode* i = procuraSoap(e->children, info);
    ProtocoloSefaz p;
    p.cStat = statusSoap(filhoSoap(i, "cStat"));
    p.xMotivo = filhoSoap(i, "xMotivo");
    p.nProt = filhoSoap(i, "nProt");
    p.chNFe = filhoSoap(i, "chNFe");
    p.xml = elementoSozinho(e);
    return p;
}

// The message goes in byte for byte, so a signature in it stays valid. It must declare its own
// namespace, otherwise it would inherit the one of nfeDadosMsg.
QByteArray envelopeSoap(const ServicoSoapNfe& s, const QByteArray& mensagem)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                             "<nfeDadosMsg xmlns=\"")
           + s.wsdl + "\">" + mensagem + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

} // namespace

RetornoSefaz TrocaSefaz(ServicoSefaz servico, const QByteArray& mensagem, const CertificadoEmitente& certificado)
{
    RetornoSefaz r;
    const ServicoSoapNfe* s = nullptr;
    for (const ServicoSoapNfe& x : SERVICOS_SOAP)
        if (x.servico == servico)
            s = &x;
    const QString endereco = LeRegistroNfe(s->valorRegistro).trimmed();
    // Tested before anything is sent, since the request takes the firm's certificate along. An
    // empty address fails here too and gets its own message.
    if (!endereco.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        r.erro = endereco.isEmpty()
                     ? QStringLiteral("O endereço do serviço %1 não está no registro da NFe.").arg(s->valorRegistro)
                     : QStringLiteral("O endereço do serviço %1 não é https.").arg(s->valorRegistro);
        return r;
    }
    platform::LimitesHttp limites;
    limites.segundosConexao = inteiroSoap(chavessefaz::TempoConexao, chavessefaz::TempoConexaoPadrao);
    limites.segundosTotal = inteiroSoap(chavessefaz::TempoTotal, chavessefaz::TempoTotalPadrao);
    bool ok = false;
    const qint64 maximo =
        platform::Instalacao::valor(QString::fromLatin1(chavessefaz::MaximoResposta)).trimmed().toLongLong(&ok);
    limites.maximoBytes = ok && maximo > 0 ? maximo : chavessefaz::MaximoRespostaPadrao;
    platform::TlsHttp tls;
    tls.certificadoPkcs12 = certificado.pkcs12;
    tls.senhaCertificado = certificado.senha;
    tls.arquivoCa = platform::Instalacao::valor(QString::fromLatin1(chavessefaz::ArquivoCa)).trimmed();
    // SOAP 1.2 passes the action as a parameter of Content-Type instead of a SOAPAction header. It
    // is the namespace, a slash and the operation, ending for example in
    // NFeAutorizacao4/nfeAutorizacaoLote.
    const QByteArray tipo = QByteArrayLiteral("Content-Type: application/soap+xml; charset=utf-8; action=\"")
                            + s->wsdl + "/" + s->operacao + "\"";
    platform::RespostaHttp http = platform::PostHttp(endereco, envelopeSoap(*s, mensagem), {tipo}, limites, tls);
    tls.senhaCertificado.fill(QChar(u'\0'));
    if (!http.respondeu) {
        r.semRede = http.semRede;
        r.erro = http.grandeDemais ? QStringLiteral("A resposta do serviço passou de %1 bytes e foi descartada.")
                                         .arg(limites.maximoBytes)
                                   : QStringLiteral("Sem resposta do serviço %1: %2").arg(s->valorRegistro,
                                                                                          http.erroGeral);
        return r;
    }
    // Runs on the raw bytes ahead of the parser, so a refused body is never parsed.
    const QString motivo = MotivoXmlRecusado(http.corpo);
    if (!motivo.isEmpty()) {
        r.erro = QStringLiteral("A resposta do serviço %1 não pôde ser lida: %2").arg(s->valorRegistro, motivo);
        return r;
    }
    arvore::Doc doc(
        xmlReadMemory(http.corpo.constData(), int(http.corpo.size()), "resposta.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* raiz = doc ? procuraSoap(xmlDocGetRootElement(doc.get()), s->retorno) : nullptr;
    r.cStat = statusSoap(filhoSoap(raiz, "cStat"));
    // The HTTP status does not decide: an error status with the expected return in its body is
    // accepted, and a 200 without it ends here.
    if (!raiz || r.cStat == 0) {
        r.erro = QStringLiteral("A resposta do serviço %1 (HTTP %2) não traz o retorno esperado.")
                     .arg(s->valorRegistro)
                     .arg(http.status);
        r.cStat = 0;
        return r;
    }
    r.respondeu = true;
    r.xMotivo = filhoSoap(raiz, "xMotivo");
    // The answer to a sent lot has the receipt inside infRec, the answer to a receipt query
    // directly under the root.
    if (const xmlNode* infRec = procuraSoap(raiz->children, "infRec"))
        r.nRec = filhoSoap(infRec, "nRec");
    if (r.nRec.isEmpty())
        r.nRec = filhoSoap(raiz, "nRec");
    // The status in the protocol is the note's own and separate from r.cStat: a processed lot may
    // answer 104 while its protNFe says 100.
    r.protNFe = protocoloSoap(raiz->children, "protNFe", "infProt");
    r.retEvento = protocoloSoap(raiz->children, "retEvento", "infEvento");
    return r;
}

} // namespace nfe_legacy::transmission
