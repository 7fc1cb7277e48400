/*
 * Verifies the XML-DSig signature that sits beside an infNFe element and answers with a sentence
 * for the operator, empty when it holds. The check finds the single Signature, makes sure the Id
 * leads to infNFe, narrows an xmlsec context to embedded certificates and a short list of
 * algorithms, and then verifies. A valid signature alone is not enough: its reference is compared
 * with the note's Id afterwards, so a signature over some other element is refused. The deleters
 * tie the library objects to their scope, which the many early returns rely on.
 */
#include "assinaturaxmlnfe.h"

#include "assinaturanfe.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <xmlsec/xmlsec.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <memory>

namespace nfe_legacy::transmission {
namespace {

// The namespace is compared as well as the name, so a Signature element of another vocabulary is
// not counted.
bool ehElementoAssinaturaNFe(xmlNodePtr n)
{
    return n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->name, xmlSecNodeSignature)
        && xmlStrEqual(n->ns->href, xmlSecDSigNs);
}

// libxml2 text has to go back through xmlFree, the library's own deallocator, rather than delete.
struct LiberaTextoNFe {
    void operator()(xmlChar* t) const { xmlFree(t); }
};
struct LiberaGerenteNFe {
    void operator()(xmlSecKeysMngr* m) const { xmlSecKeysMngrDestroy(m); }
};
struct LiberaContextoNFe {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

} // namespace

QString ConfereAssinaturaNFe(_xmlDoc* documento, _xmlNode* infNFe)
{
    if (!documento || !infNFe || !infNFe->parent)
        return QStringLiteral("o XML não traz a nota (infNFe)");
    QString erro;
    if (!IniciaXmlSecNFe(erro))
        return QStringLiteral("a biblioteca de assinaturas digitais não pôde ser iniciada");

    xmlAttrPtr atributo = xmlHasProp(infNFe, BAD_CAST "Id");
    if (!atributo)
        return QStringLiteral("a nota (infNFe) não tem Id");
    // The value is joined from the attribute's text nodes into a new string that id owns; it is
    // used again at the end to build the expected reference.
    std::unique_ptr<xmlChar, LiberaTextoNFe> id(xmlNodeListGetString(documento, atributo->children, 1));
    if (!id || !*id)
        return QStringLiteral("a nota (infNFe) não tem Id");

    // The signature of the note: the NFe element's Signature child, one only.
    xmlNodePtr assinatura = nullptr;
    int assinaturas = 0;
    // The loop goes on after the first match because a second Signature has to be seen in order to
    // be refused.
    for (xmlNodePtr c = infNFe->parent->children; c; c = c->next)
        if (ehElementoAssinaturaNFe(c)) {
            assinatura = c;
            ++assinaturas;
        }
    if (!assinatura)
        return QStringLiteral("o XML não traz a assinatura digital da nota");
    if (assinaturas > 1)
        return QStringLiteral("o XML traz mais de uma assinatura da nota");

    // The reference "#Id" names infNFe, and only it.
    if (xmlAttrPtr ja = xmlGetID(documento, id.get())) {
        // If the Id already belongs to another attribute, "#Id" would resolve to that element and
        // the digest would be taken over the wrong content.
        if (ja != atributo)
            return QStringLiteral("o Id da nota aparece em mais de um elemento do XML");
    } else if (!xmlAddID(nullptr, documento, id.get(), atributo)) {
        return QStringLiteral("o Id da nota não pôde ser registrado");
    }

    std::unique_ptr<xmlSecKeysMngr, LiberaGerenteNFe> gerente(xmlSecKeysMngrCreate());
    if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente.get()) < 0)
        return QStringLiteral("a biblioteca de assinaturas digitais não pôde ser iniciada");
    // Declared after gerente and therefore destroyed before it, since the context works with the
    // manager for as long as it lives.
    std::unique_ptr<xmlSecDSigCtx, LiberaContextoNFe> contexto(xmlSecDSigCtxCreate(gerente.get()));
    if (!contexto)
        return QStringLiteral("a biblioteca de assinaturas digitais não pôde ser iniciada");
    xmlSecDSigCtx* ctx = contexto.get();
    // The key is the one of the certificate the document carries, taken as it
    // is: no chain of authorities is looked for.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    // A non-empty list limits what is read from KeyInfo: with X509 data alone in it, a bare
    // KeyValue is not taken as the key.
    if (xmlSecPtrListAdd(&ctx->keyInfoReadCtx.enabledKeyData, const_cast<void*>(static_cast<const void*>(xmlSecKeyDataX509Id))) < 0)
        return QStringLiteral("a biblioteca de assinaturas digitais não pôde ser iniciada");
    // Nothing outside the document, and only the transforms of the layout.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    const xmlSecTransformId canonicas[] = {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
                                           xmlSecTransformExclC14NId, xmlSecTransformExclC14NWithCommentsId};
    const xmlSecTransformId resumos[] = {xmlSecTransformSha1Id, xmlSecTransformSha256Id};
    const xmlSecTransformId assinaturasRsa[] = {xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id};
    // With nothing enabled xmlsec accepts its registered transforms; the first entry turns the
    // list into a limit. The && chain stops at the first failure, and the check is then given up
    // instead of running with a partial list.
    bool habilitadas = xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformEnvelopedId) >= 0;
    for (xmlSecTransformId t : canonicas)
        habilitadas = habilitadas && xmlSecDSigCtxEnableReferenceTransform(ctx, t) >= 0
            && xmlSecDSigCtxEnableSignatureTransform(ctx, t) >= 0;
    for (xmlSecTransformId t : resumos)
        habilitadas = habilitadas && xmlSecDSigCtxEnableReferenceTransform(ctx, t) >= 0;
    for (xmlSecTransformId t : assinaturasRsa)
        habilitadas = habilitadas && xmlSecDSigCtxEnableSignatureTransform(ctx, t) >= 0;
    if (!habilitadas)
        return QStringLiteral("a biblioteca de assinaturas digitais não pôde ser iniciada");

    // A negative result means the check could not be carried out. A signature that was processed
    // but does not match is told by status, tested next, and so gets a different sentence.
    if (xmlSecDSigCtxVerify(ctx, assinatura) < 0)
        return QStringLiteral("a assinatura não pôde ser conferida (falta o certificado, ou a assinatura não tem a "
                              "forma da assinatura de uma NF-e)");
    if (ctx->status != xmlSecDSigStatusSucceeded)
        return QStringLiteral("o conteúdo do XML não confere com a assinatura (foi alterado depois de assinado)");
    const xmlSecSize referencias = xmlSecPtrListGetSize(&ctx->signedInfoReferences);
    const QByteArray esperada = QByteArray("#") + reinterpret_cast<const char*>(id.get());
    // Holds only for a single reference whose URI is "#" plus the Id and whose own digest matched.
    // For the Id "NFe123" that is "#NFe123"; with no reference, or with two, the note is refused
    // even if one of them is right.
    bool daNota = referencias == 1;
    for (xmlSecSize i = 0; i < referencias; ++i) {
        auto* r = static_cast<xmlSecDSigReferenceCtx*>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        daNota = daNota && r && r->uri && esperada == reinterpret_cast<const char*>(r->uri)
            && r->status == xmlSecDSigStatusSucceeded;
    }
    if (!daNota)
        return QStringLiteral("a assinatura não é a da nota (infNFe) deste XML");
    return {};
}

} // namespace nfe_legacy::transmission
