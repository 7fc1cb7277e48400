/*
 * Loads the issuing firm's PKCS#12 certificate, checks XML against schema files and signs one
 * element of a document with xmlsec. XML handed in as bytes goes first through one guarded parser,
 * leDocumentoSeguro, whose refusal text becomes the caller's result. CarregaCertificadoEmitente
 * yields the raw PKCS#12 bytes with their password, from which AssinaElementoXml loads the private
 * key, and also the certificate's DER, which it writes into KeyInfo. Failures come back as text in
 * the returned values. The outcome of starting the libraries is kept once per process and shared
 * by signing and by the callers of IniciaXmlSecNFe.
 */
#include "assinaturanfe.h"
#include "arvorexmlnotafisc.h"

#include "nfe_legacy/transmission/registronfe.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <mutex>

namespace nfe_legacy::transmission {
namespace {

const xmlChar* xc(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
// A null pointer gives a null QString, so a missing value reads as empty.
QString deXml(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

// Keeps ASCII 0 to 9 alone: QChar::isDigit is also true for the digits of other scripts, which the
// 0x80 limit drops. "12.345.678/0001-95" gives "12345678000195".
QString digitosAssinatura(const QString& t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit() && c.unicode() < 0x80)
            d += c;
    return d;
}


// libxml2 and xmlsec started once for the program; libxml2's own error output
// is silenced (the callers collect what they need).
void nadaDizAssinatura(void*, const char*, ...) {}

// The first caller runs the start-up and concurrent callers wait for it. The result stays in
// pronto, so a failed start is not tried again and later calls get the same error text.
bool iniciaXmlsecUmaVez(QString& erro)
{
    static std::once_flag feito;
    static bool pronto = false;
    std::call_once(feito, [] {
        xmlInitParser();
        if (xmlSecInit() < 0)
            return;
        // 1 means that the xmlsec library loaded at run time is compatible with the headers used
        // in the build.
        if (xmlSecCheckVersion() != 1)
            return;
        // The crypto library's application layer has to be up before xmlsec's own crypto layer; if
        // either fails, pronto stays false.
        if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            return;
        xmlSecBase64SetDefaultLineSize(0);   // the signature's values on one line
        pronto = true;
    });
    if (!pronto)
        erro = QStringLiteral("A biblioteca de assinatura digital não pôde ser iniciada.");
    return pronto;
}

// A document from outside: no network, no DTD loading, no entity
// substitution; a DOCTYPE or an entity declaration is refused before parsing.
arvore::Doc leDocumentoSeguro(const QByteArray& xml, QString& erro)
{
    // Whitespace alone counts as empty and gets its own message, ahead of the parser's.
    if (xml.trimmed().isEmpty()) {
        erro = QStringLiteral("O documento XML está vazio.");
        return {};
    }
    // A byte search over the whole text, so these words refuse the document even inside a comment
    // or a CDATA section. The look at the parsed tree further down covers a DTD that these bytes
    // do not show, such as one in UTF-16 text.
    if (xml.contains("<!DOCTYPE") || xml.contains("<!ENTITY") || xml.contains("<!doctype")) {
        erro = QStringLiteral("O documento XML traz uma declaração DOCTYPE ou de entidades, que não é aceita.");
        return {};
    }
    // Both handlers stay set after this function returns, so later libxml2 errors that go to the
    // generic handler are silent too.
    xmlSetGenericErrorFunc(nullptr, nadaDizAssinatura);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // "documento.xml" is only a label for the parse; the content comes from memory and no file of
    // that name is opened.
    arvore::Doc doc(xmlReadMemory(xml.constData(), int(xml.size()), "documento.xml", nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        erro = QStringLiteral("O documento não é um XML bem formado.");
        xmlResetLastError();
        return {};
    }
    if (doc->intSubset || doc->extSubset) {
        erro = QStringLiteral("O documento XML traz uma declaração DOCTYPE ou de entidades, que não é aceita.");
        return {};
    }
    return doc;
}

// Depth-first search in document order through no, its following siblings and their descendants.
// An element of the right name but without Id is not a match, yet its children are still searched.
// A null no gives null.
xmlNode* primeiroComId(xmlNode* no, const QByteArray& nome)
{
    for (xmlNode* n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, xc(nome.constData())) && xmlHasProp(n, xc("Id")))
            return n;
        if (xmlNode* f = primeiroComId(n->children, nome))
            return f;
    }
    return nullptr;
}

// The blanks between the template's elements go before signing, so the
// signed text carries no formatting.
void tiraBrancosAssinatura(xmlNode* no)
{
    xmlNode* n = no->children;
    while (n) {
        // The next sibling is taken before n may be freed; reading it from n afterwards would
        // touch freed memory.
        xmlNode* seguinte = n->next;
        if (n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else if (n->type == XML_ELEMENT_NODE) {
            tiraBrancosAssinatura(n);
        }
        n = seguinte;
    }
}

// libxml2 2.12 made the structured error constant.
#if LIBXML_VERSION >= 21200
using ErroEsquemaXml = const xmlError;
#else
using ErroEsquemaXml = xmlError;
#endif
// Callback for libxml2, with the caller's QStringList as its user data. It keeps the first five
// messages and drops the rest, so a document with hundreds of errors still gives a short list. The
// trim takes off the line break that ends libxml2's messages.
void colheErroEsquema(void* lista, ErroEsquemaXml* e)
{
    auto* erros = static_cast<QStringList*>(lista);
    if (!e || erros->size() >= 5)
        return;
    erros->append(QStringLiteral("linha %1: %2").arg(e->line).arg(QString::fromUtf8(e->message ? e->message : "")
                                                                     .trimmed()));
}

} // namespace

bool IniciaXmlSecNFe(QString& erro) { return iniciaXmlsecUmaVez(erro); }

QString PastaEsquemasNfe()
{
    const QString p = platform::Instalacao::valor(QString::fromLatin1(ChavePastaEsquemasNfe)).trimmed();
    return p.isEmpty() ? QDir(platform::pastaPrograma()).filePath(QStringLiteral("nfe-xsd-4.00")) : p;
}

// The old name is matched in any case, so "NFE_V3.10.XSD" also leads to nfe_v4.00.xsd. A name that
// comes out empty gives an empty path instead of the folder itself, and ErrosDeEsquema then
// reports the schema as not found.
QString ArquivoEsquemaNfe(const QString& nome)
{
    QString base = platform::nomeBaseSeguro(nome.trimmed());
    if (base.compare(QLatin1String("nfe_v3.10.xsd"), Qt::CaseInsensitive) == 0)
        base = QStringLiteral("nfe_v4.00.xsd");
    return base.isEmpty() ? QString() : QDir(PastaEsquemasNfe()).filePath(base);
}

// The checks run from serial and file to the firm's row, the password, the expiry date and the
// certificate's CNPJ, and the first that fails decides the reason. The certificate is handed back
// only after the last one.
LeituraCertificadoEmitente CarregaCertificadoEmitente(const QString& cnpj)
{
    const QString serie = LeRegistroNfe(registronfe::NoSerieCertificado).trimmed();
    if (serie.isEmpty())
        return {std::nullopt, QStringLiteral("Nenhum certificado digital informado no registro da NFe.")};
    const QString arquivo = shell::ArquivoCertificadoDaSerie(serie);
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return {std::nullopt, QStringLiteral("Certificado digital de série %1 não encontrado.").arg(serie)};
    const QString cnpjEmitente = digitosAssinatura(cnpj);
    // The match against the firms' rows below compares whole CNPJs, so all 14 digits are needed,
    // not just the root.
    if (cnpjEmitente.size() != 14)
        return {std::nullopt, QStringLiteral("CNPJ do emitente não informado.")};

    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_CNPJ, EMP_SENHACERTIFICADO FROM EMPRESAS WHERE EMP_NSERIECERTIFICADO = ?"), {serie});
    if (r.eof())
        return {std::nullopt,
                QStringLiteral("Nenhuma empresa cadastrada com o certificado digital de série %1.").arg(serie)};
    // Several firms may be registered with one serial. The first row's password is the fallback,
    // and the row with the emitter's own CNPJ takes its place when there is one. An emitter
    // missing from these rows can thus still open the file with the password of another firm that
    // has the same certificate.
    QString selada = r.texto(1);
    for (; !r.eof(); r.proximo())
        if (digitosAssinatura(r.texto(0)) == cnpjEmitente) {
            selada = r.texto(1);
            break;
        }
    CertificadoEmitente c;
    // A sealed password that does not open ends the load here, before the file is tried with it.
    if (core::EhCifrado(selada)) {
        std::optional<QString> aberta = core::Decifra(selada);
        if (!aberta)
            return {std::nullopt, QStringLiteral("A senha do certificado digital do emitente não foi protegida com a "
                                                 "chave desta instalação; informe-a de novo no cadastro da empresa "
                                                 "e grave.")};
        c.senha = *aberta;
        aberta->fill(QChar(u'\0'));
    } else {
        c.senha = selada;   // kept in the clear by an older installation
    }
    selada.fill(QChar(u'\0'));

    const shell::LeituraCertificado lido = shell::LeCertificadoPkcs12(arquivo, c.senha);
    if (!lido.dados) {
        c.senha.fill(QChar(u'\0'));
        return {std::nullopt, lido.erro};
    }
    c.dados = *lido.dados;
    // A date that does not parse as dd/MM/yyyy is treated as expired. The expiry day itself is
    // still accepted, since only an earlier date is refused.
    const QDate vence = QDate::fromString(c.dados.vencimento, QStringLiteral("dd/MM/yyyy"));
    if (!vence.isValid() || vence < platform::hoje())
        return {std::nullopt, QStringLiteral("Certificado digital vencido em %1.").arg(c.dados.vencimento)};
    // Company certificates of ICP-Brasil carry the holder as name, colon, CNPJ: "FIRMA
    // LTDA:12345678000195" gives the 14 digits after the first colon. A name without a colon, or
    // one followed by a person's 11-digit CPF, is refused.
    const qsizetype doisPontos = c.dados.nome.indexOf(u':');
    const QString cnpjCertificado = doisPontos < 0 ? QString() : digitosAssinatura(c.dados.nome.mid(doisPontos + 1));
    if (cnpjCertificado.size() != 14)
        return {std::nullopt, QStringLiteral("O certificado digital não traz o CNPJ de uma empresa.")};
    // The first eight digits are the root shared by a firm's head office and branches, so a
    // certificate for 12345678000195 also serves the emitter 12345678000276.
    if (cnpjCertificado.left(8) != cnpjEmitente.left(8))
        return {std::nullopt, QStringLiteral("O certificado digital é do CNPJ %1, de outra empresa que não o emitente "
                                             "%2.")
                                  .arg(cnpjCertificado, cnpjEmitente)};

    // The raw bytes are kept in the result because signing loads the private key from them again.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Não foi possível abrir o arquivo do certificado, verifique.")};
    c.pkcs12 = f.readAll();
    // d2i_PKCS12 advances the pointer it is given, so it gets a separate variable while c.pkcs12
    // keeps its own.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(c.pkcs12.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, long(c.pkcs12.size())), &PKCS12_free);
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* outros = nullptr;
    QByteArray senhaUtf8 = c.senha.toUtf8();
    // PKCS12_parse hands the key, the certificate and the chain over to the caller. Only the
    // certificate is needed here, so the key and the chain are released at once and the
    // certificate after it is encoded.
    const bool ok = p12 && PKCS12_parse(p12.get(), senhaUtf8.constData(), &chave, &cert, &outros) == 1;
    senhaUtf8.fill('\0');
    if (chave)
        EVP_PKEY_free(chave);
    if (outros)
        sk_X509_pop_free(outros, X509_free);
    if (ok && cert) {
        unsigned char* der = nullptr;
        // Given a null der, i2d_X509 allocates the buffer itself, and the bytes are copied into
        // c.der before it is freed. A failure leaves c.der empty, which the last test turns into a
        // refusal.
        const int n = i2d_X509(cert, &der);
        if (n > 0)
            c.der = QByteArray(reinterpret_cast<const char*>(der), n);
        OPENSSL_free(der);
    }
    if (cert)
        X509_free(cert);
    // OpenSSL queues its errors per thread; clearing the queue keeps leftovers of this parse from
    // being read as errors of a later call.
    ERR_clear_error();
    if (c.der.isEmpty())
        return {std::nullopt, QStringLiteral("O arquivo escolhido não é um certificado digital (PKCS#12), verifique.")};
    return {c, {}};
}

// Parses the document and drops the tree at once; the text left in erro is the whole answer, empty
// when the document was accepted.
QString MotivoXmlRecusado(const QByteArray& xml)
{
    QString erro;
    leDocumentoSeguro(xml, erro);
    return erro;
}

// A refused document, a missing schema and a schema that cannot be read are reported in the same
// list as validation errors, so a caller need only ask whether the list is empty.
QStringList ErrosDeEsquema(const QByteArray& xml, const QString& arquivoEsquema)
{
    QString erro;
    arvore::Doc doc = leDocumentoSeguro(xml, erro);
    if (!doc)
        return {erro};
    if (arquivoEsquema.isEmpty() || !QFileInfo(arquivoEsquema).isFile())
        return {QStringLiteral("Esquema não encontrado: %1").arg(QFileInfo(arquivoEsquema).fileName())};
    QStringList erros;
    const QByteArray caminho = QFile::encodeName(arquivoEsquema);
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.constData());
    xmlSchemaSetParserStructuredErrors(pc, colheErroEsquema, &erros);
    // The parser context serves only to compile the schema, which lives on without it and is freed
    // separately.
    xmlSchemaPtr esquema = pc ? xmlSchemaParse(pc) : nullptr;
    if (pc)
        xmlSchemaFreeParserCtxt(pc);
    if (!esquema) {
        erros.prepend(QStringLiteral("O esquema %1 não pôde ser lido.").arg(QFileInfo(arquivoEsquema).fileName()));
        return erros;
    }
    // Drops messages gathered while reading a schema that compiled all the same; left in, they
    // would make a valid document look refused.
    erros.clear();
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquema);
    xmlSchemaSetValidStructuredErrors(vc, colheErroEsquema, &erros);
    const int r = xmlSchemaValidateDoc(vc, doc.get());
    // The validation context refers to the schema, so it is freed first.
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(esquema);
    // An empty list means valid, so a non-zero result must leave at least one line: positive for
    // an invalid document, negative for a validator failure.
    if (r != 0 && erros.isEmpty())
        erros << QStringLiteral("O documento não segue o esquema.");
    return erros;
}

// The order is fixed: find the element and its Id, remove the old signature, attach the template,
// sign, add KeyInfo, write out. On failure erro is set and xml stays empty, though id may already
// be filled.
XmlAssinado AssinaElementoXml(const QByteArray& xml, const QString& elemento, const CertificadoEmitente& certificado)
{
    XmlAssinado saida;
    if (!iniciaXmlsecUmaVez(saida.erro))
        return saida;
    arvore::Doc doc = leDocumentoSeguro(xml, saida.erro);
    if (!doc)
        return saida;
    const QByteArray nome = elemento.trimmed().toUtf8();
    xmlNode* alvo = nome.isEmpty() ? nullptr : primeiroComId(xmlDocGetRootElement(doc.get()), nome);
    // The signature becomes a sibling of the signed element, so the parent has to be an element
    // too; the document's root cannot be signed this way.
    if (!alvo || !alvo->parent || alvo->parent->type != XML_ELEMENT_NODE) {
        saida.erro = QStringLiteral("O elemento %1 com o atributo Id não foi encontrado no XML.").arg(elemento);
        return saida;
    }
    xmlAttr* atributo = xmlHasProp(alvo, xc("Id"));
    xmlChar* valor = xmlNodeGetContent(reinterpret_cast<xmlNode*>(atributo));
    saida.id = deXml(valor);
    // An Id of more than 200 characters is refused along with an empty one.
    if (saida.id.isEmpty() || saida.id.size() > 200) {
        xmlFree(valor);
        saida.erro = QStringLiteral("O atributo Id do elemento %1 está vazio.").arg(elemento);
        return saida;
    }
    // xmlsec resolves "#Id" through the document's table of IDs. Without a DTD nothing declares
    // this attribute as an ID, so it is registered by hand; otherwise the reference would find no
    // element.
    if (!xmlGetID(doc.get(), valor))
        xmlAddID(nullptr, doc.get(), valor, atributo);
    xmlFree(valor);

    // Only direct children of the parent in the XML-DSig namespace are removed, so signatures
    // elsewhere in the document stay.
    xmlNode* pai = alvo->parent;
    for (xmlNode* n = pai->children; n;) {
        xmlNode* seguinte = n->next;
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, xc("Signature")) && n->ns
            && xmlStrEqual(n->ns->href, xmlSecDSigNs)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = seguinte;
    }
    xmlNode* assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!assinatura) {
        saida.erro = QStringLiteral("O modelo da assinatura não pôde ser montado.");
        return saida;
    }
    // From here on the tree owns the template, so the early returns below need not free it.
    xmlAddChild(pai, assinatura);
    // An Id of "NFe123" gives the reference "#NFe123".
    const QByteArray uri = "#" + saida.id.toUtf8();
    xmlNode* ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, xc(uri.constData()),
                                                   nullptr);
    // Transforms run in the order they are added: the enveloped one takes the Signature out of the
    // node set, then C14N turns what remains into the bytes to digest.
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId)) {
        saida.erro = QStringLiteral("O modelo da assinatura não pôde ser montado.");
        return saida;
    }
    // This has to come before the signing: blanks inside SignedInfo are part of its canonical
    // bytes, so removing them later would invalidate the signature value.
    tiraBrancosAssinatura(assinatura);

    std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(nullptr),
                                                                         &xmlSecDSigCtxDestroy);
    QByteArray senha = certificado.senha.toUtf8();
    // The context takes ownership of signKey and releases it when it is destroyed.
    ctx->signKey = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(certificado.pkcs12.constData()),
                                                static_cast<xmlSecSize>(certificado.pkcs12.size()),
                                                xmlSecKeyDataFormatPkcs12, senha.constData(), nullptr, nullptr);
    senha.fill('\0');
    ERR_clear_error();
    if (!ctx->signKey) {
        saida.erro = QStringLiteral("A chave do certificado digital não pôde ser lida.");
        return saida;
    }
    // Fills the template's DigestValue and SignatureValue. The signed element must not change
    // after this, or its digest no longer matches.
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0) {
        ERR_clear_error();
        saida.erro = QStringLiteral("A assinatura digital não pôde ser calculada.");
        return saida;
    }
    // The signer's certificate alone (a PKCS#12 may carry its chain, and the
    // layout takes one certificate).
    xmlNode* keyInfo = xmlNewChild(assinatura, assinatura->ns, xc("KeyInfo"), nullptr);
    // KeyInfo lies outside both SignedInfo and the signed element, so adding it now leaves the
    // signature valid. toBase64 gives one unbroken line without PEM header lines.
    xmlNode* dados = xmlNewChild(keyInfo, assinatura->ns, xc("X509Data"), nullptr);
    const QByteArray base64 = certificado.der.toBase64();
    xmlNewTextChild(dados, assinatura->ns, xc("X509Certificate"), xc(base64.constData()));

    xmlChar* texto = nullptr;
    int tamanho = 0;
    // Written as UTF-8 whatever the input's encoding, and without indentation: blanks added inside
    // the signed element would change its digest.
    xmlDocDumpMemoryEnc(doc.get(), &texto, &tamanho, "UTF-8");
    saida.xml = QByteArray(reinterpret_cast<const char*>(texto), tamanho);
    xmlFree(texto);
    return saida;
}

} // namespace nfe_legacy::transmission
