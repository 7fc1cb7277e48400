/*
 * Builds the authorised XML of a note (nfeProc) from its signed file and the authority's protocol,
 * and prints the DANFE or the letter of an event. XmlAutorizado takes the signed file that
 * AssinarXml left under PathPrincipal and joins it to a protocol whose key, status and digest fit
 * it. When no protocol is kept on disk it calls ConsultarChave, which replaces m_resposta and may
 * store the file. The two printing methods take an XML path, answer "OK" or a text after "Erro: ",
 * and set ok to match.
 */
#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/arvorexmlnotafisc.h"

#include "nfe_legacy/transmission/cartacorrecaonotafisc.h"
#include "nfe_legacy/transmission/danfenfe.h"
#include "nfe_legacy/transmission/registronfe.h"

#include "nfe/entry/codigosnfe.h"

#include "core/erros.h"
#include "platform/caminhos.h"
#include "widgets/impressoras.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace nfe_legacy::transmission {

namespace {

constexpr const char* NamespaceNFeAutorizado = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* NamespaceAssinaturaAutorizado = "http://www.w3.org/2000/09/xmldsig#";
// No note's file comes near this; a bigger one is no note of this path.
constexpr qint64 TamanhoMaximoXmlAutorizado = 64 * 1024 * 1024;


// A document read without network, DTD or entities; null when it is not well
// formed or declares a document type.
arvore::Doc leDocAutorizado(const QByteArray& bytes)
{
    // No option here asks to load a DTD or to substitute entities, and XML_PARSE_NONET bars
    // network access. Empty input gives a null document, so callers need no test of their own for
    // a missing file.
    arvore::Doc doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (doc && (doc->intSubset || doc->extSubset))
        doc.reset();
    return doc;
}

// With ns null the element may have no namespace or the NF-e one; with ns given, the namespace
// must be exactly that one, as for the Signature elements. A null node is no match.
bool elementoAutorizado(const xmlNode* no, const char* nome, const char* ns)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome))
        && (ns ? no->ns && xmlStrEqual(no->ns->href, reinterpret_cast<const xmlChar*>(ns))
               : !no->ns || xmlStrEqual(no->ns->href, reinterpret_cast<const xmlChar*>(NamespaceNFeAutorizado)));
}

// Looks at direct children only. A null pai gives null, so calls can be nested: a missing ide
// makes the search for dhEmi inside it give null, and textoAutorizado then gives empty text.
const xmlNode* filhoAutorizado(const xmlNode* pai, const char* nome, const char* ns = nullptr)
{
    for (const xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (elementoAutorizado(c, nome, ns))
            return c;
    return nullptr;
}

// The first element of that name at or below the node, in document order.
const xmlNode* procuraAutorizado(const xmlNode* no, const char* nome)
{
    // The recursion is given a first child, so this loop has to walk the siblings too.
    for (; no; no = no->next) {
        if (elementoAutorizado(no, nome, nullptr))
            return no;
        if (const xmlNode* achado = procuraAutorizado(no->children, nome))
            return achado;
    }
    return nullptr;
}

QString textoAutorizado(const xmlNode* no)
{
    if (!no)
        return {};
    xmlChar* c = xmlNodeGetContent(no);
    const QString t = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)).trimmed() : QString();
    xmlFree(c);
    return t;
}

// The document's element as written in the file: what follows the byte-order
// mark, the XML declaration, comments and processing instructions before it.
QByteArray elementoDoArquivoAutorizado(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Each turn skips one item: with a declaration, a line break, a comment and the NFe element, i
    // passes the declaration, then the comment, and stops at the element. An item that never
    // closes moves i to the end, and the result is empty.
    qsizetype i = 0;
    for (;;) {
        while (i < bytes.size() && QChar::isSpace(uchar(bytes[i])))
            ++i;
        if (bytes.mid(i, 2) == "<?") {
            const qsizetype fim = bytes.indexOf("?>", i);
            i = fim < 0 ? bytes.size() : fim + 2;
        } else if (bytes.mid(i, 4) == "<!--") {
            const qsizetype fim = bytes.indexOf("-->", i);
            i = fim < 0 ? bytes.size() : fim + 3;
        } else {
            break;
        }
    }
    return bytes.mid(i).trimmed();
}

QByteArray leArquivoAutorizado(const QString& caminho)
{
    QFile f(caminho);
    if (!QFileInfo(caminho).isFile() || f.size() > TamanhoMaximoXmlAutorizado || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The note's bytes are copied under a UTF-8 declaration in the nfeProc, so a file declared in
// another encoding would be mislabelled there. No declared encoding counts as UTF-8, the XML
// default.
bool declaraUtf8Autorizado(const xmlDoc* doc)
{
    return !doc->encoding || xmlStrcasecmp(doc->encoding, reinterpret_cast<const xmlChar*>("UTF-8")) == 0;
}

// The protNFe of a kept answer: the document's element itself, or the first
// protNFe inside it; its bytes as they go into the nfeProc.
struct ProtocoloAutorizado {
    QByteArray elemento;
    // Trimmed texts of infProt; one whose element is missing is empty and so fails its comparison
    // in XmlAutorizado.
    QString chave, cStat, digVal;
};

std::optional<ProtocoloAutorizado> protocoloAutorizado(const QByteArray& bytes)
{
    const arvore::Doc doc = leDocAutorizado(bytes);
    if (!doc || !declaraUtf8Autorizado(doc.get()))
        return std::nullopt;
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    const xmlNode* prot = procuraAutorizado(raiz, "protNFe");
    const xmlNode* inf = filhoAutorizado(prot, "infProt");
    if (!inf)
        return std::nullopt;
    ProtocoloAutorizado p;
    p.chave = textoAutorizado(filhoAutorizado(inf, "chNFe"));
    p.cStat = textoAutorizado(filhoAutorizado(inf, "cStat"));
    p.digVal = textoAutorizado(filhoAutorizado(inf, "digVal"));
    // A root protNFe is taken from the file's own bytes; an inner one has to be written out again
    // by libxml2. The dump repeats no namespace declared on an ancestor, and an unprefixed protNFe
    // then takes the default namespace of the nfeProc around it.
    if (prot == raiz) {
        p.elemento = elementoDoArquivoAutorizado(bytes);
    } else {
        xmlBuffer* buffer = xmlBufferCreate();
        xmlNodeDump(buffer, doc.get(), const_cast<xmlNode*>(prot), 0, 0);
        p.elemento = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    return p;
}

} // namespace

// An empty string means failure at any step, with no reason given. The local checks come before
// the query to the authority, and no nfeProc is written until signed file and protocol agree.
QString OCXNFe::XmlAutorizado(const QString& chave)
{
    // Only a key of 44 digits with its check digit names files.
    if (chave.size() != 44 || !nfe::entry::ValidaChaveNFe(chave))
        return {};
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal);
    if (raiz.isEmpty())
        return {};

    const QByteArray assinado =
        leArquivoAutorizado(platform::caminho(raiz + QStringLiteral("\\nfe\\arquivos\\assinado\\NFe") + chave
                                              + QStringLiteral("-assinado.xml")));
    const arvore::Doc doc = leDocAutorizado(assinado);
    if (!doc || !declaraUtf8Autorizado(doc.get()))
        return {};
    const xmlNode* nfe = xmlDocGetRootElement(doc.get());
    if (!elementoAutorizado(nfe, "NFe", NamespaceNFeAutorizado))
        return {};
    const xmlNode* inf = filhoAutorizado(nfe, "infNFe");
    xmlChar* id = inf ? xmlGetProp(inf, reinterpret_cast<const xmlChar*>("Id")) : nullptr;
    const QString idNota = id ? QString::fromUtf8(reinterpret_cast<const char*>(id)) : QString();
    xmlFree(id);
    // The Id inside must carry the key that named the file, so a file copied under another note's
    // name is refused.
    if (idNota != QStringLiteral("NFe") + chave)
        return {};
    const QString emissao = textoAutorizado(filhoAutorizado(filhoAutorizado(inf, "ide"), "dhEmi"));
    // Only the date part counts: 2024-03-15T10:20:00-03:00 gives 2024-03-15 and later the folder
    // 202403.
    const QDate dataEmissao = QDate::fromString(emissao.left(10), QStringLiteral("yyyy-MM-dd"));
    const xmlNode* assinatura = filhoAutorizado(nfe, "Signature", NamespaceAssinaturaAutorizado);
    const xmlNode* referencia = filhoAutorizado(filhoAutorizado(assinatura, "SignedInfo", NamespaceAssinaturaAutorizado),
                                                "Reference", NamespaceAssinaturaAutorizado);
    // A missing Signature, SignedInfo or Reference ends here as an empty digest, which the next
    // test refuses.
    const QString digest = textoAutorizado(filhoAutorizado(referencia, "DigestValue", NamespaceAssinaturaAutorizado));
    if (!dataEmissao.isValid() || digest.isEmpty())
        return {};

    // The kept protocol; without one, the tax authority is asked for the key.
    QByteArray guardado = leArquivoAutorizado(CaminhoProtocoloGuardado(chave));
    if (guardado.isEmpty()) {
        // The query clears m_resposta, so an earlier answer held there is lost. It stores an
        // authorising protocol when it can, hence the second read; if the file is still missing,
        // the protocol is taken from memory.
        ConsultarChave(chave);
        guardado = leArquivoAutorizado(CaminhoProtocoloGuardado(chave));
        if (guardado.isEmpty())
            guardado = m_resposta.protNFe;
    }
    const auto prot = protocoloAutorizado(guardado);
    // An authorisation of this key whose digest is the signed file's: a file
    // signed again after the authorisation is not the authorised one.
    if (!prot || prot->chave != chave || (prot->cStat != u"100" && prot->cStat != u"150") || prot->digVal != digest)
        return {};

    const QString pasta = raiz + QStringLiteral("\\nfe\\arquivos\\procNFe\\") + dataEmissao.toString(QStringLiteral("yyyyMM"));
    const QString caminho = pasta + QStringLiteral("\\") + chave + QStringLiteral("-procNFe.xml");
    if (!QDir().mkpath(platform::caminho(pasta)))
        return {};
    QSaveFile f(platform::caminho(caminho));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"));
    // The signed note goes in with its own bytes, since writing it out from the tree could change
    // what the signature covers.
    f.write(elementoDoArquivoAutorizado(assinado));
    f.write(prot->elemento);
    f.write(QByteArrayLiteral("</nfeProc>"));
    // QSaveFile remembers a failed write and then refuses the commit, so the writes above need no
    // test of their own and no half-written file takes the final name.
    if (!f.commit())
        return {};
    return caminho;
}

QString OCXNFe::ImprimirDanfe(const QString& caminhoXml, const QString& caminhoPdf, int modo, int copias, bool& ok)
{
    ok = false;
    // Mode 2 writes a PDF and needs caminhoPdf; mode 3 prints and does not read it.
    if (modo != 2 && modo != 3)
        return QStringLiteral("Erro: modo de impressão inválido: %1").arg(modo);
    if (modo == 2 && caminhoPdf.trimmed().isEmpty())
        return QStringLiteral("Erro: caminho do PDF não informado");
    const QString arquivo = platform::caminho(caminhoXml);
    if (!QFileInfo(arquivo).isFile())
        return QStringLiteral("Erro: arquivo XML não encontrado: %1").arg(caminhoXml);
    QFile f(arquivo);
    if (f.size() > TamanhoMaximoXmlAutorizado || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("Erro: arquivo XML ilegível: %1").arg(caminhoXml);
    DadosDanfe dados;
    QString erro;
    if (!LeDanfe(f.readAll(), dados, erro))
        return QStringLiteral("Erro: %1: %2").arg(erro, caminhoXml);

    // The TipoDanfe property wins and the registry fills in when it is blank. Only the text 2
    // makes the last argument of MontaDanfe true; other values, blank included, leave it false.
    QString tipo = TipoDanfe.trimmed();
    if (tipo.isEmpty())
        tipo = LeRegistroNfe(registronfe::TipoDanfe).trimmed();
    const QString logo = LeRegistroNfe(registronfe::DanfeLogo).trimmed();
    try {
        reports::Relatorio r = MontaDanfe(dados, logo.isEmpty() ? QString() : platform::caminho(logo), tipo == u"2");
        if (modo == 2) {
            const QString pdf = platform::caminho(caminhoPdf);
            if (!QDir().mkpath(QFileInfo(pdf).absolutePath()))
                return QStringLiteral("Erro: a pasta do PDF não pôde ser criada: %1").arg(caminhoPdf);
            r.geraPdf(pdf);
        } else {
            const QString impressora = core::impressoraAtual();
            if (impressora.isEmpty())
                return QStringLiteral("Erro: nenhuma impressora instalada");
            // The count is held between 1 and 99: 0 prints one copy and 500 prints 99. It has no
            // effect in PDF mode.
            for (int i = 0; i < std::clamp(copias, 1, 99); ++i)
                r.imprime(impressora);
        }
    } catch (const core::Erro& e) {
        return QStringLiteral("Erro: %1").arg(e.texto());
    }
    ok = true;
    return QStringLiteral("OK");
}

QString OCXNFe::ImprimirDocumentoEvento(const QString& caminhoXml, const QString& caminhoPdf, int modo, bool& ok)
{
    ok = false;
    // The letter of a registered event, to a PDF only.
    if (modo != 2)
        return QStringLiteral("Erro: modo de impressão inválido: %1").arg(modo);
    if (caminhoPdf.trimmed().isEmpty())
        return QStringLiteral("Erro: caminho do PDF não informado");
    if (!QFileInfo(platform::caminho(caminhoXml)).isFile())
        return QStringLiteral("Erro: arquivo XML não encontrado: %1").arg(caminhoXml);
    nfe::transmission::DadosCCe carta;
    if (!nfe::transmission::LeDadosEventoCCe(caminhoXml, carta))
        return QStringLiteral("Erro: o arquivo não é um evento de NF-e legível: %1").arg(caminhoXml);
    carta.DIRETORIO_PDF = caminhoPdf;
    carta.SOMENTE_PDF = true;
    // The target travels inside the record, and an empty answer means the letter was made.
    const QString erro = GeraCartaCorrecao(carta);
    if (!erro.isEmpty())
        return QStringLiteral("Erro: %1").arg(erro);
    ok = true;
    return QStringLiteral("OK");
}

} // namespace nfe_legacy::transmission
