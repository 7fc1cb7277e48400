/*
 * Turns an already generated NF-e tree, in place, into a service note with a single ISSQN item.
 * The exported function first goes through its conditions and settings, then reads from the old
 * nodes the texts it still needs, and only then replaces emit, det and total, drops what follows
 * total except pag, and adds transp and infAdic. An empty answer means either "rewritten" or "does
 * not apply"; a text is a refusal, given before the first change to the tree. The configured
 * emitter is parsed into a document of its own and copied across from there.
 */
#include "servicoxmlnotafisc.h"

#include "arvorexmlnotafisc.h"
#include "notasmesnotafisc.h"
#include "textonfeocx.h"

#include "core/decimal.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace nfe_legacy::transmission {
namespace {

// An element of the note's namespace under pai, holding a text (escaped when written).
xmlNodePtr poeServicoXml(xmlNodePtr pai, const char* nome, const QString& texto = {})
{
    // The text is added in a second step because xmlNodeAddContent takes it raw, so "A & B" is
    // stored as it stands and escaped on output, whereas xmlNewDocNode would read its content
    // argument as markup with entity references. The element takes over pai->ns, so pai must
    // already have its namespace.
    xmlNodePtr e = xmlNewDocNode(pai->doc, pai->ns, BAD_CAST nome, nullptr);
    // An empty text leaves the element without content: cEAN and cEANTrib come out as empty tags,
    // and containers such as prod are started the same way.
    if (!texto.isEmpty())
        xmlNodeAddContent(e, BAD_CAST texto.toUtf8().constData());
    return xmlAddChild(pai, e);
}

// A series of elements with their texts under pai.
void poeVariosServicoXml(xmlNodePtr pai, std::initializer_list<std::pair<const char*, QString>> elementos)
{
    for (const auto& [nome, texto] : elementos)
        poeServicoXml(pai, nome, texto);
}

// Goes over n, its following siblings and all their descendants, pointing each element at ns. A
// copied emit keeps the namespace of the document it was parsed from, which need not be the
// note's.
void namespaceServicoXml(xmlNodePtr n, xmlNsPtr ns)
{
    for (; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) {
            n->ns = ns;
            namespaceServicoXml(n->children, ns);
        }
}

// The emit element of the setting, checked against the layout's order of its
// children (the required ones present); nullptr when it is none.
std::unique_ptr<xmlDoc, arvore::LiberaDoc> emitenteServicoXml(const QString& texto)
{
    const QByteArray bytes = texto.trimmed().toUtf8();
    std::unique_ptr<xmlDoc, arvore::LiberaDoc> doc(
        bytes.isEmpty() ? nullptr
                        : xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS));
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // A setting that brings a DTD is turned down like one that does not parse or has another root.
    if (!raiz || doc->intSubset || !arvore::eh(raiz, "emit"))
        return nullptr;
    static const char* const ordem[] = {"CNPJ", "xNome", "xFant", "enderEmit", "IE", "IEST", "IM", "CNAE", "CRT"};
    static const char* const obrigatorios[] = {"CNPJ", "xNome", "enderEmit", "IE", "CRT"};
    int ultimo = -1;
    for (xmlNodePtr c = raiz->children; c; c = c->next) {
        // Blank text between elements is tolerated; other text, comments and CDATA make the
        // setting invalid.
        if (c->type == XML_TEXT_NODE && QString::fromUtf8(reinterpret_cast<const char*>(c->content)).trimmed().isEmpty())
            continue;
        if (c->type != XML_ELEMENT_NODE)
            return nullptr;
        int posicao = -1;
        for (int i = 0; i < int(std::size(ordem)); ++i)
            if (arvore::eh(c, ordem[i]))
                posicao = i;
        // Positions must rise strictly. CNPJ 0, xNome 1, enderEmit 3, IE 4, CRT 8 passes, with
        // xFant left out; a second IE gives 4 <= 4 and is refused. An unknown element keeps
        // position -1, which is never above ultimo, so it is refused by the same test.
        if (posicao <= ultimo)
            return nullptr;
        ultimo = posicao;
    }
    // The order test accepts gaps, so the elements that may not be missing are looked up
    // separately.
    for (const char* nome : obrigatorios)
        if (!arvore::filho(raiz, nome))
            return nullptr;
    return doc;
}

} // namespace

QString ReescreveServicoNotaMesXml(_xmlDoc* doc, const ConfiguracaoNotasMes& configuracao)
{
    if (configuracao.reescreveXml.trimmed() != QLatin1String("S"))
        return {};
    xmlNodePtr inf = arvore::filho(xmlDocGetRootElement(doc), "infNFe");
    xmlNodePtr ide = arvore::filho(inf, "ide");
    // The phrase may stand anywhere in natOp, but must match in capitals and without accents.
    if (!arvore::texto(arvore::filho(ide, "natOp")).contains(QLatin1String("PRESTACAO DE SERVICO")))
        return {};
    xmlNodePtr emitNota = arvore::filho(inf, "emit");
    xmlNodePtr det = arvore::filho(inf, "det");
    xmlNodePtr total = arvore::filho(inf, "total");
    if (!emitNota || !det || !total)
        return {};
    const std::unique_ptr<xmlDoc, arvore::LiberaDoc> proprio = emitenteServicoXml(configuracao.emitenteXml);
    if (!proprio)
        return QStringLiteral("A configuração NFE_NOTAS_MES_EMITENTE: não é um elemento emit da NF-e bem formado "
                              "(CNPJ, xNome, xFant, enderEmit, IE, IM, CNAE e CRT nessa ordem); a nota de serviço "
                              "não foi alterada.");

    const QString descricao = TextoLeiauteNFe(configuracao.servico, 120);
    const QString municipio = configuracao.municipio.trimmed();
    // The comparison with '0' to '9' admits ASCII digits only, where QChar::isDigit would also let
    // through digits of other scripts.
    if (descricao.isEmpty() || municipio.size() != 7 || !std::all_of(municipio.cbegin(), municipio.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return QStringLiteral("As configurações NFE_NOTAS_MES_SERVICO: (a descrição do serviço) e "
                              "NFE_NOTAS_MES_MUNICIPIO: (o código IBGE de 7 dígitos) são necessárias para a nota de "
                              "serviço; a nota não foi alterada.");

    // What the control wrote: the reference, the states, the total, the date.
    const QString informacao = arvore::texto(arvore::filho(arvore::filho(inf, "infAdic"), "infCpl"));
    const QString marca = QStringLiteral("REFERENTE AO MES DE ");
    // Keeps the fixed phrase and the one word after it: "REFERENTE AO MES DE ABC XYZ" gives
    // "REFERENTE AO MES DE ABC". Any other beginning gives an empty reference.
    const QString referencia =
        informacao.startsWith(marca) ? marca + informacao.mid(marca.size()).section(u' ', 0, 0) : QString();
    // This and the other texts have to be read before the replacements below, which free the old
    // emit, total and infAdic.
    const QString ufEmitente = arvore::texto(arvore::filho(arvore::filho(emitNota, "enderEmit"), "UF"));
    const QString ufDestino =
        arvore::texto(arvore::filho(arvore::filho(arvore::filho(inf, "dest"), "enderDest"), "UF"));
    const QString cfop = ufEmitente == ufDestino ? QStringLiteral("5933") : QStringLiteral("6933");
    const core::Decimal valor =
        core::Decimal::leSql(arvore::texto(arvore::filho(arvore::filho(total, "ICMSTot"), "vNF")).trimmed())
            .value_or(core::Decimal());
    // The quantity is 1.0000, so unit price and item total are the same amount; they differ only
    // in the scale asked of paraSql.
    const QString vNF = valor.paraSql(2);
    const QString dez = valor.paraSql(10);
    // The first ten characters of an ISO date and time are its date part, the form dCompet takes.
    const QString competencia = arvore::texto(arvore::filho(ide, "dhEmi")).left(10);
    const QString zero = QStringLiteral("0.00");

    // The emitter.
    xmlNodePtr novoEmit = xmlDocCopyNode(xmlDocGetRootElement(proprio.get()), inf->doc, 1);
    novoEmit->ns = inf->ns;
    namespaceServicoXml(novoEmit->children, inf->ns);
    // xmlReplaceNode only unlinks the old node, so it is freed by hand, and emitNota is dangling
    // afterwards. The same pair of calls follows for det and total.
    xmlReplaceNode(emitNota, novoEmit);
    xmlFreeNode(emitNota);

    // The single service item in place of the first one.
    xmlNodePtr servico = xmlNewDocNode(inf->doc, inf->ns, BAD_CAST "det", nullptr);
    xmlNewProp(servico, BAD_CAST "nItem", BAD_CAST "1");
    xmlNodePtr prod = poeServicoXml(servico, "prod");
    // indTot 0 keeps the item's vProd out of the vProd of the totals, which is written as 0.00
    // below; the amount shows up there as vServ and vNF.
    poeVariosServicoXml(prod, {{"cProd", QStringLiteral("01")},
                               {"cEAN", QString()},
                               {"xProd", descricao},
                               {"NCM", QStringLiteral("99999999")},
                               {"CFOP", cfop},
                               {"uCom", QStringLiteral("SP")},
                               {"qCom", QStringLiteral("1.0000")},
                               {"vUnCom", dez},
                               {"vProd", vNF},
                               {"cEANTrib", QString()},
                               {"uTrib", QStringLiteral("SP")},
                               {"qTrib", QStringLiteral("1.0000")},
                               {"vUnTrib", dez},
                               {"indTot", QStringLiteral("0")}});
    xmlNodePtr imposto = poeServicoXml(servico, "imposto");
    poeVariosServicoXml(poeServicoXml(imposto, "ISSQN"), {{"vBC", zero},
                                                          {"vAliq", zero},
                                                          {"vISSQN", zero},
                                                          {"cMunFG", municipio},
                                                          {"cListServ", QStringLiteral("01.07")},
                                                          {"indISS", QStringLiteral("1")},
                                                          {"indIncentivo", QStringLiteral("2")}});
    const std::pair<const char*, const char*> contribuicoes[] = {{"PIS", "vPIS"}, {"COFINS", "vCOFINS"}};
    for (const auto& [grupo, valorGrupo] : contribuicoes) {
        // For "PIS" this builds PIS/PISOutr with vPIS, for "COFINS" COFINS/COFINSOutr with
        // vCOFINS. The joined name is a temporary that lives until the call has returned.
        xmlNodePtr outr = poeServicoXml(poeServicoXml(imposto, grupo), (QByteArray(grupo) + "Outr").constData());
        poeVariosServicoXml(outr, {{"CST", QStringLiteral("99")},
                                   {"qBCProd", QStringLiteral("0.0000")},
                                   {"vAliqProd", QStringLiteral("0.0000")},
                                   {valorGrupo, zero}});
    }
    xmlReplaceNode(det, servico);
    xmlFreeNode(det);

    // Totals, freight and additional text; the payment the control wrote stays.
    xmlNodePtr novoTotal = xmlNewDocNode(inf->doc, inf->ns, BAD_CAST "total", nullptr);
    xmlNodePtr icms = poeServicoXml(novoTotal, "ICMSTot");
    // Children are appended in the order of this list, and the layout prescribes that sequence,
    // with vNF after all of these.
    for (const char* nome : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet", "vProd",
                             "vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro"})
        poeServicoXml(icms, nome, zero);
    poeServicoXml(icms, "vNF", vNF);
    poeVariosServicoXml(poeServicoXml(novoTotal, "ISSQNtot"), {{"vServ", vNF}, {"dCompet", competencia}});
    xmlReplaceNode(total, novoTotal);
    xmlFreeNode(total);
    for (xmlNodePtr c = novoTotal->next; c;) {
        // The successor is fetched first because c may be freed in this round.
        xmlNodePtr proximo = c->next;
        if (!arvore::eh(c, "pag")) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = proximo;
    }
    xmlNodePtr transp = xmlNewDocNode(inf->doc, inf->ns, BAD_CAST "transp", nullptr);
    poeServicoXml(transp, "modFrete", QStringLiteral("9"));
    // Placing transp directly after total puts it before a pag that was kept, and infAdic is then
    // appended at the end of infNFe: total, transp, pag, infAdic.
    xmlAddNextSibling(novoTotal, transp);
    // Without a reference the text starts at its first word: the layout's texts begin with no blank.
    poeServicoXml(poeServicoXml(inf, "infAdic"), "infCpl",
                  (referencia
                      + QStringLiteral(" DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL, NAO GERA "
                                       "DIREITO A CREDITO FISCAL DE IPI. (EM CONFORMIDADE PORTARIA CAT NUMERO "
                                       "162-2008, ART 41, COMUNICADO CAT NUMERO 56-2008)."))
                      .trimmed());
    return {};
}

} // namespace nfe_legacy::transmission
