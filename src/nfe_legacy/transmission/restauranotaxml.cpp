/*
 * Restores an issued NF-e into the database from its XML file and files a copy of that XML in the
 * month folder. The entry point first has the document parsed, checked and turned into a plain
 * in-memory note, refusing by exception at the first problem; only then are the header, items,
 * coupons and duplicatas written in one transaction. Database reads happen during the checking
 * stage, so a refused document leaves no row behind. After the commit the transmission screen is
 * moved to the note's day and the file is copied. The result is a text for the operator, starting
 * with "ERRO: " when the restore stopped.
 */
#include "restauranotaxml.h"

#include "assinaturaxmlnfe.h"
#include "registronfe.h"

#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include "nfe/entry/codigosnfe.h"
#include "nfe/transmission/camposarquivo.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/mascara.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "widgets/mascara.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTabWidget>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <vector>

namespace nfe_legacy::transmission {
namespace {

using core::Decimal;

// An NF-e of 990 items with its protocol is a small part of this.
constexpr qint64 MaiorXmlRestaura = 10LL * 1024 * 1024;
// Rows of one table written by one statement.
constexpr int LinhasPorInsercaoRestaura = 200;

// Elements are matched by this namespace address and not by their prefix, so a document that
// writes its tags with a prefix is read like one that uses a default namespace.
const xmlChar* const NS_NFE_RESTAURA = BAD_CAST "http://www.portalfiscal.inf.br/nfe";

// These names go straight into the SQL text and also select the column rules in colunaRestaura, so
// they must stay fixed table names and never come from the document.
const QString TAB_NOTA_RESTAURA = QStringLiteral("NOTA_FISCAL_ELETRONICA");
const QString TAB_ITEM_RESTAURA = QStringLiteral("ITEM_NFE");
const QString TAB_CUPOM_RESTAURA = QStringLiteral("CUPOM_NFE");
const QString TAB_DUPLICATA_RESTAURA = QStringLiteral("DUPLICATA_NFE");

// The restore stops with this text after "ERRO: "; nothing was written.
struct RecusaRestaura {
    QString texto;
};

// ---------------------------------------------------------------- the document

struct DocumentoRestaura {
    // Owned here and freed by the destructor, also when a refusal is thrown halfway. Every
    // xmlNodePtr of the reading stage points into this tree, so none may be kept after this object
    // is gone; the note takes QString copies instead.
    xmlDocPtr doc = nullptr;
    DocumentoRestaura() = default;
    DocumentoRestaura(const DocumentoRestaura&) = delete;
    DocumentoRestaura& operator=(const DocumentoRestaura&) = delete;
    ~DocumentoRestaura()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

// Accepts a null node and answers false, which lets the callers test the result of a failed search
// without a check of their own. An element of the same name in another namespace, or in none, does
// not match.
bool elementoRestaura(xmlNodePtr n, const char* nome)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, NS_NFE_RESTAURA)
        && xmlStrEqual(n->name, BAD_CAST nome);
}

// The first child element of this name in the layout's namespace, or null.
xmlNodePtr filhoRestaura(xmlNodePtr pai, const char* nome)
{
    // A null parent simply gives null. That is what allows chained searches such as total, then
    // ICMSTot, then a field: if any level is missing the chain ends in null and the text read from
    // it is empty.
    for (xmlNodePtr c = pai ? pai->children : nullptr; c; c = c->next)
        if (elementoRestaura(c, nome))
            return c;
    return nullptr;
}

// All direct children of this name, in document order; deeper elements are left out. A null parent
// gives an empty list, so an absent group means zero turns of the caller's loop.
std::vector<xmlNodePtr> filhosRestaura(xmlNodePtr pai, const char* nome)
{
    std::vector<xmlNodePtr> l;
    for (xmlNodePtr c = pai ? pai->children : nullptr; c; c = c->next)
        if (elementoRestaura(c, nome))
            l.push_back(c);
    return l;
}

// The first element of this name below pai, in document order, or null.
xmlNodePtr descendenteRestaura(xmlNodePtr pai, const char* nome)
{
    for (xmlNodePtr c = pai ? pai->children : nullptr; c; c = c->next) {
        // Text, comments and other nodes are skipped, since only elements can match or hold a
        // match. The search goes into each element before moving to its next sibling, which is
        // what makes the first hit the first in document order.
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (elementoRestaura(c, nome))
            return c;
        if (xmlNodePtr d = descendenteRestaura(c, nome))
            return d;
    }
    return nullptr;
}

QString textoRestaura(xmlNodePtr n)
{
    if (!n)
        return {};
    // The text returned covers all nested text of the node and belongs to the caller, so it is
    // copied into the QString before xmlFree. Trimming removes the line breaks and indentation of
    // a formatted file.
    xmlChar* t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t)).trimmed();
    xmlFree(t);
    return s;
}

// The text of the child of this name; empty when there is none.
QString valorRestaura(xmlNodePtr pai, const char* nome) { return textoRestaura(filhoRestaura(pai, nome)); }

QString atributoRestaura(xmlNodePtr n, const char* nome)
{
    // For a missing attribute xmlGetProp gives null, which fromUtf8 turns into an empty string, so
    // absent and empty attributes look the same to the callers. Unlike textoRestaura, the value is
    // not trimmed.
    xmlChar* t = xmlGetProp(n, BAD_CAST nome);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t));
    xmlFree(t);
    return s;
}

// The file read whole and parsed: no DTD, no entity, nothing from the network.
void carregaRestaura(const QString& caminho, DocumentoRestaura& d)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw RecusaRestaura {QStringLiteral("Não foi possível abrir o arquivo %1.").arg(QDir::toNativeSeparators(caminho))};
    // The size is tested before reading so that a huge file is never loaded into memory. The read
    // then asks for one byte more than the limit, which catches a file that grew after this test.
    if (arquivo.size() > MaiorXmlRestaura)
        throw RecusaRestaura {QStringLiteral("O arquivo tem mais de 10 MB, não é o XML de uma nota. Nada foi gravado.")};
    const QByteArray bytes = arquivo.read(MaiorXmlRestaura + 1);
    if (bytes.size() > MaiorXmlRestaura)
        throw RecusaRestaura {QStringLiteral("O arquivo tem mais de 10 MB, não é o XML de uma nota. Nada foi gravado.")};
    // Looked for in the raw bytes so that a declaration is refused before the parser sees it. The
    // text is refused wherever it stands, even inside a comment.
    if (bytes.contains("<!DOCTYPE"))
        throw RecusaRestaura {QStringLiteral("O arquivo traz uma declaração DOCTYPE, que o XML de uma NF-e não tem. "
                                             "Nada foi gravado.")};
    // The length fits in an int because of the limit checked above. The parser's own messages are
    // silenced, as a failure is reported through the null result; entity substitution and DTD
    // loading are not asked for.
    d.doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d.doc)
        throw RecusaRestaura {QStringLiteral("O arquivo não é um documento XML bem formado. Nada foi gravado.")};
    // Second test, on the parsed tree. The byte search depends on the encoding: in a UTF-16 file
    // the characters of "<!DOCTYPE" are not adjacent bytes, but the parser still records the
    // declaration as a subset.
    if (d.doc->intSubset || d.doc->extSubset)
        throw RecusaRestaura {QStringLiteral("O arquivo traz uma declaração DOCTYPE, que o XML de uma NF-e não tem. "
                                             "Nada foi gravado.")};
}

// ---------------------------------------------------------------- values

// A value going into tabela.coluna: quotes removed as the statement builder
// does, refused when longer than the column.
QString colunaRestaura(const QString& tabela, const QString& coluna, const QString& texto)
{
    try {
        // The column rules live in ValorParaColuna. Its refusal is translated into the one
        // exception type of this restore, so the operator sees the start of the value, at most 40
        // characters, and the reason.
        return nfe::transmission::ValorParaColuna(tabela, coluna, texto);
    } catch (const nfe::transmission::CampoRecusado& e) {
        throw RecusaRestaura {QStringLiteral("O valor \"%1\" do XML não cabe na nota: %2. Nada foi gravado.")
                                  .arg(texto.left(40), e.motivo)};
    }
}

// An amount of the XML ("1234.50") in the SQL form with two decimals; "0.00"
// when it is no number.
QString valorSqlRestaura(const QString& texto)
{
    // The core conversion takes the decimal comma, while the XML has a point: "1234.50" becomes
    // "1234,50" before the call. A missing field arrives here as empty text and so ends as "0.00".
    QString t = texto;
    t.replace(u'.', u',');
    return core::ValorParaSql(t);
}

// An amount of the XML in the screen form with the note's decimals.
QString valorTelaRestaura(const QString& texto, int casas)
{
    // Same change of point to comma as for the SQL form, but the result keeps the screen's format
    // and takes its number of decimals from the caller.
    QString t = texto;
    t.replace(u'.', u',');
    return core::FormataNumero(t, casas);
}

// A date of the ide group: dEmi (layouts up to 2.00) or the date of dhEmi.
QString dataRestaura(xmlNodePtr ide, const char* data, const char* dataHora, const char* nome, bool obrigatoria)
{
    // The plain date wins when both are present. From a date and time only the first ten
    // characters count: "2024-03-15T10:30:00-03:00" gives "2024-03-15", the day as written in the
    // note's own time zone.
    QString t = valorRestaura(ide, data);
    if (t.isEmpty())
        t = valorRestaura(ide, dataHora).left(10);
    // Only a missing optional date passes as empty. A date that is present but malformed is
    // refused even when optional, and a missing mandatory one fails the test below because empty
    // text is no date.
    if (t.isEmpty() && !obrigatoria)
        return {};
    if (!QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
        throw RecusaRestaura {QStringLiteral("A %1 da nota (\"%2\") não é uma data. Nada foi gravado.")
                                  .arg(QString::fromUtf8(nome), t.left(40))};
    return t;
}

// Empty text is not a number, so this also serves as the "was a code found" test after a look-up:
// primeiroRestaura gives empty when no row matched.
bool numericoRestaura(const QString& t)
{
    bool ok = false;
    t.toLongLong(&ok);
    return ok;
}

// The first code of a look-up, or empty.
QString primeiroRestaura(core::Conexao& cx, const QString& sql, const QVariantList& valores)
{
    // Only the first row counts, so the statements passed in carry an ORDER BY; with several
    // matching records the choice is then the lowest code and the same on each run.
    const core::Registros r = cx.consulta(sql, valores);
    return r.eof() ? QString() : r.texto(0);
}

QString semMascaraRestaura(const QString& coluna)
{
    // Builds an SQL expression that strips the punctuation of a stored document number, so
    // "12.345.678/0001-95" compares equal to the bare digits "12345678000195" of the XML. The
    // column name is put into the text unbound, so it must be a literal of this code.
    return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, '.', ''), '/', ''), '-', '')").arg(coluna);
}

// ---------------------------------------------------------------- the note

struct ItemRestaura {
    // All kept as text ready for the item columns. Quantity, unit price and total are in the
    // screen form with the configured decimals, not in the form of the XML.
    QString item, produto, ncm, cfop, quantidade, unitario, total, cst;
};
struct CupomRestaura {
    QString codigo, modelo, ecf;
};
struct DuplicataRestaura {
    // The amount stays as the XML writes it, with a decimal point, and is bound that way; number
    // and due date have gone through colunaRestaura.
    QString numero, vencimento, valor;
};

// The whole note between reading and writing. It holds copies only, no node of the document and no
// open result set, so gravaRestaura can work from it after the XML tree has been freed.
struct NotaRestaura {
    QString chave;        // the 44 digits
    QString codigoNota;   // series (3) and number (9) as in the key
    // The company's EMP_COD found through the CNPJ in the key, not the CNPJ itself. It is repeated
    // in the item, coupon and duplicata rows, because series and number alone are not unique
    // between companies.
    QString emitente;
    QString emissao;      // YYYY-MM-DD
    // Column and value pairs in the order they were put. The INSERT is built from this list, so a
    // column may appear once only: the server refuses a statement that names the same column
    // twice.
    QList<std::pair<QString, QString>> cabecalho;
    std::vector<ItemRestaura> itens;
    std::vector<CupomRestaura> cupons;
    std::vector<DuplicataRestaura> duplicatas;

    void poe(const char* coluna, const QString& valor)
    {
        // Each header value passes through the column check as it is added, so a value that does
        // not fit stops the restore while still in the reading stage, before the transaction
        // opens.
        const QString c = QString::fromLatin1(coluna);
        cabecalho.append({c, colunaRestaura(TAB_NOTA_RESTAURA, c, valor)});
    }
};

// The document read and checked, the refusals in their order.
NotaRestaura leNotaRestaura(core::Conexao& cx, const QString& caminho)
{
    // Must live until the end of this function, as all node pointers below belong to its tree.
    DocumentoRestaura d;
    carregaRestaura(caminho, d);
    xmlNodePtr raiz = xmlDocGetRootElement(d.doc);
    xmlNodePtr nfe = nullptr;
    xmlNodePtr protocolo = nullptr;
    // Two roots are accepted: the distribution form, with note and protocol side by side, and a
    // bare signed NFe, which has no protocol. With any other root nfe stays null, the search for
    // infNFe then finds nothing, and the refusal below covers that case too.
    if (elementoRestaura(raiz, "nfeProc")) {
        nfe = filhoRestaura(raiz, "NFe");
        protocolo = filhoRestaura(raiz, "protNFe");
    } else if (elementoRestaura(raiz, "NFe")) {
        nfe = raiz;
    }
    xmlNodePtr inf = filhoRestaura(nfe, "infNFe");
    if (!inf)
        throw RecusaRestaura {QStringLiteral("O arquivo não é o XML de uma NF-e (nfeProc ou NFe). Nada foi gravado.")};

    // The key: the Id of infNFe without "NFe", 44 digits with their check digit.
    const QString id = atributoRestaura(inf, "Id");
    // The Id is "NFe" followed by the key, 47 characters in all. The prefix is tested separately
    // because mid(3) would cut any three characters.
    const QString chave = id.mid(3);
    if (!id.startsWith(QLatin1String("NFe")) || chave.size() != 44 || !nfe::entry::ValidaChaveNFe(chave))
        throw RecusaRestaura {QStringLiteral("A chave de acesso do XML (\"%1\") não é uma chave de NF-e válida. Nada "
                                             "foi gravado.")
                                  .arg(id.left(60))};
    // Only a note its signature vouches for, and a protocol of that note.
    const QString assinatura = ConfereAssinaturaNFe(d.doc, inf);
    // An empty text from the check means that the signature matched; otherwise it holds the
    // reason. This comes before the first query, so no value of a document that fails it is looked
    // up or stored.
    if (!assinatura.isEmpty())
        throw RecusaRestaura {QStringLiteral("A assinatura digital do XML não confere: %1. Nada foi gravado.").arg(assinatura)};
    // A missing protocol is accepted. When there is one, its chNFe must equal the key of the
    // signed note, since the note's signature does not cover the protocol and two files could have
    // been joined.
    if (protocolo) {
        const QString doProtocolo = valorRestaura(filhoRestaura(protocolo, "infProt"), "chNFe");
        if (doProtocolo != chave)
            throw RecusaRestaura {QStringLiteral("O protocolo do XML (protNFe) é de outra nota (chave \"%1\"). Nada foi "
                                                 "gravado.")
                                      .arg(doProtocolo.left(60))};
    }

    NotaRestaura n;
    n.chave = chave;
    // Fixed positions of the key, counted from 0: the emitter's CNPJ at 6 to 19, the series at 22
    // to 24, the number at 25 to 33. Series "001" and number "000001234" give codigoNota
    // "001000001234", with zeros kept; the header columns and the search for an existing note use
    // the plain numbers 1 and 1234.
    const QString cnpj = chave.mid(6, 14);
    const QString serie = chave.mid(22, 3);
    const QString numero = chave.mid(25, 9);
    n.codigoNota = serie + numero;

    // 1. The emitter.
    const core::Registros empresa =
        cx.consulta(QStringLiteral("SELECT EMP_COD, EMP_NOM FROM EMPRESAS WHERE %1 = ? ORDER BY EMP_COD LIMIT 1")
                        .arg(semMascaraRestaura(QStringLiteral("EMP_CNPJ"))),
                    {cnpj});
    // The code must be a number as well as present, since it becomes the emitter in every table
    // written.
    if (empresa.eof() || !numericoRestaura(empresa.texto(0)))
        throw RecusaRestaura {QStringLiteral("Nenhuma empresas cadastrada com o CNPJ: ") + cnpj
                              + QStringLiteral(" , verifique.")};
    n.emitente = empresa.texto(0);
    const QString nomeEmpresa = empresa.texto(1);

    // 3. The note must not be there.
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE ABS(NFE_NUMERO) = ? AND "
                                    "ABS(NFE_SERIE) = ? AND NFE_EMITENTE = ? LIMIT 1"),
                     {numero.toLongLong(), serie.toLongLong(), n.emitente})
             .eof())
        throw RecusaRestaura {QStringLiteral("A nota série: ") + serie + QStringLiteral(", número: ") + numero
                              + QStringLiteral(" da empresa: ") + nomeEmpresa
                              + QStringLiteral(" já existe, impossivel importar.")};

    // 4. The recipient: by its CNPJ, else by its CPF.
    xmlNodePtr dest = filhoRestaura(inf, "dest");
    const QString destCnpj = valorRestaura(dest, "CNPJ");
    const QString destCpf = valorRestaura(dest, "CPF");
    QString cliente;
    QString tipoDoc;
    // The type is set together with the look-up that was last tried, so tipoDoc names the document
    // by which the recipient was in the end found.
    if (!destCnpj.isEmpty()) {
        cliente = primeiroRestaura(cx,
                                   QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE %1 = ? ORDER BY CLICOD LIMIT 1")
                                       .arg(semMascaraRestaura(QStringLiteral("CLICNPJ"))),
                                   {destCnpj});
        tipoDoc = QStringLiteral("CNPJ");
    }
    // Tried only when the CNPJ gave no usable code. A successful CNPJ search is therefore never
    // replaced by a CPF.
    if (!numericoRestaura(cliente) && !destCpf.isEmpty()) {
        cliente = primeiroRestaura(cx,
                                   QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE %1 = ? ORDER BY CLICOD LIMIT 1")
                                       .arg(semMascaraRestaura(QStringLiteral("CLICPF"))),
                                   {destCpf});
        tipoDoc = QStringLiteral("CPF");
    }
    if (!numericoRestaura(cliente))
        throw RecusaRestaura {QStringLiteral("Destinatario não identificado.")};

    // 5. Identification.
    xmlNodePtr ide = filhoRestaura(inf, "ide");
    n.emissao = dataRestaura(ide, "dEmi", "dhEmi", "data de emissão", true);
    const QString saida = dataRestaura(ide, "dSaiEnt", "dhSaiEnt", "data de saída", false);
    const QString natureza = valorRestaura(ide, "natOp");
    const QString tpNF = valorRestaura(ide, "tpNF");
    QString indPag = valorRestaura(ide, "indPag");
    // Layout 4.00 moved this field from ide to the payment details. The first detPag is consulted
    // when ide has none; if both are empty the note is stored as "2-Outro".
    if (indPag.isEmpty())
        indPag = valorRestaura(filhoRestaura(filhoRestaura(inf, "pag"), "detPag"), "indPag");
    const QString tpEmis = valorRestaura(ide, "tpEmis");
    const QString finNFe = valorRestaura(ide, "finNFe");

    // 6. Totals.
    xmlNodePtr totais = filhoRestaura(filhoRestaura(inf, "total"), "ICMSTot");
    // Reads one field of the totals in SQL form. If the group or the field is absent the chain of
    // null nodes yields empty text and the column receives "0.00".
    const auto total = [&](const char* nome) { return valorSqlRestaura(valorRestaura(totais, nome)); };

    // 7. Transport.
    xmlNodePtr transp = filhoRestaura(inf, "transp");
    xmlNodePtr transporta = filhoRestaura(transp, "transporta");
    QString transportadora;
    const QString transpCpf = valorRestaura(transporta, "CPF");
    const QString transpCnpj = valorRestaura(transporta, "CNPJ");
    const QString sqlTransp = QStringLiteral("SELECT trans_cod FROM TRANSPORTADORA WHERE trans_numdoc = ? "
                                             "ORDER BY trans_cod LIMIT 1");
    // Here the stored number is compared with its mask, unlike the customers, so the XML value is
    // first padded and formatted. A CPF that lost its leading zero, "1234567890", becomes
    // "01234567890" before the mask is applied. The CNPJ is tried only if this finds nothing.
    if (!transpCpf.isEmpty())
        transportadora = primeiroRestaura(
            cx, sqlTransp, {core::FormataArroba(transpCpf.rightJustified(11, u'0'), nfe::transmission::PadraoCpf)});
    if (!numericoRestaura(transportadora) && !transpCnpj.isEmpty())
        transportadora = primeiroRestaura(
            cx, sqlTransp, {core::FormataArroba(transpCnpj.rightJustified(14, u'0'), nfe::transmission::PadraoCnpj)});
    // Whatever is not a numeric code is dropped, so from here on "empty" is the one sign of an
    // unidentified carrier.
    if (!numericoRestaura(transportadora))
        transportadora.clear();
    const QString modFrete = valorRestaura(transp, "modFrete");
    QString placa, ufPlaca, nVol, especie, pesoL, pesoB, marca, qVol;
    // Any value but "9" demands a registered carrier, and so does a missing modFrete. With "9" the
    // vehicle and volume fields stay empty, while a carrier that was found is still stored.
    if (modFrete != u"9") {
        if (transportadora.isEmpty())
            throw RecusaRestaura {QStringLiteral("Transportadora não identificada.")};
        xmlNodePtr veiculo = filhoRestaura(transp, "veicTransp");
        placa = valorRestaura(veiculo, "placa");
        ufPlaca = valorRestaura(veiculo, "UF");
        xmlNodePtr vol = filhoRestaura(transp, "vol");
        nVol = valorRestaura(vol, "nVol");
        especie = valorRestaura(vol, "esp");
        pesoL = valorRestaura(vol, "pesoL");
        pesoB = valorRestaura(vol, "pesoB");
        marca = valorRestaura(vol, "marca");
        qVol = valorRestaura(vol, "qVol");
    }

    // 8. Additional information.
    const QString infCpl = valorRestaura(filhoRestaura(inf, "infAdic"), "infCpl");

    // 9. Referenced documents, each taken as an ECF coupon.
    for (xmlNodePtr ref : filhosRestaura(ide, "NFref"))
        n.cupons.push_back({colunaRestaura(TAB_CUPOM_RESTAURA, QStringLiteral("CUP_CODIGO"),
                                           textoRestaura(descendenteRestaura(ref, "nCOO"))),
                            colunaRestaura(TAB_CUPOM_RESTAURA, QStringLiteral("CUP_MODELO"),
                                           textoRestaura(descendenteRestaura(ref, "mod"))),
                            colunaRestaura(TAB_CUPOM_RESTAURA, QStringLiteral("CUP_NUMECF"),
                                           textoRestaura(descendenteRestaura(ref, "nECF")))});

    // 10. Duplicatas.
    for (xmlNodePtr dup : filhosRestaura(filhoRestaura(inf, "cobr"), "dup"))
        n.duplicatas.push_back(
            {colunaRestaura(TAB_DUPLICATA_RESTAURA, QStringLiteral("DUP_NUMERO"), valorRestaura(dup, "nDup")),
             colunaRestaura(TAB_DUPLICATA_RESTAURA, QStringLiteral("DUP_VENC"), valorRestaura(dup, "dVenc")),
             valorRestaura(dup, "vDup")});

    // 11. Items: every product registered, each with its CST or CSOSN.
    const std::vector<xmlNodePtr> dets = filhosRestaura(inf, "det");
    // Codes found in the product table, in upper case. One query for all items fills it, in place
    // of one query per item; the comparison below is also made in upper case, so a difference of
    // case between XML and table does not refuse the note.
    QSet<QString> registrados;
    // Without items the query must be skipped, because "IN ()" is not valid SQL.
    if (!dets.empty()) {
        QStringList marcas;
        QVariantList codigos;
        for (xmlNodePtr det : dets) {
            // One mark and one value are added per item in step, so the two lists always agree in
            // length. A product repeated in the note appears twice, which does no harm in an IN
            // list.
            marcas << QStringLiteral("?");
            codigos << valorRestaura(filhoRestaura(det, "prod"), "cProd");
        }
        core::Registros r = cx.consulta(
            QStringLiteral("SELECT PROD_CODIGO FROM PRODUTOS WHERE PROD_CODIGO IN (%1)").arg(marcas.join(u',')), codigos);
        for (; !r.eof(); r.proximo())
            registrados.insert(r.texto(0).toUpper());
    }
    // Configured number of decimals, read once so that all items of the note are formatted alike.
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    for (xmlNodePtr det : dets) {
        xmlNodePtr prod = filhoRestaura(det, "prod");
        ItemRestaura i;
        i.produto = valorRestaura(prod, "cProd");
        if (i.produto.isEmpty() || !registrados.contains(i.produto.toUpper()))
            throw RecusaRestaura {QStringLiteral("Produtos não localizado.")};
        i.ncm = valorRestaura(prod, "NCM");
        i.cfop = valorRestaura(prod, "CFOP");
        i.quantidade = valorTelaRestaura(valorRestaura(prod, "qCom"), casas);
        i.unitario = valorTelaRestaura(valorRestaura(prod, "vUnCom"), casas);
        i.total = valorTelaRestaura(valorRestaura(prod, "vProd"), casas);
        xmlNodePtr icms = filhoRestaura(filhoRestaura(det, "imposto"), "ICMS");
        // Searched at any depth because the code sits one level down, in a group whose name varies
        // with the taxation, such as ICMS/ICMS00/CST. Emitters under Simples Nacional have CSOSN
        // there instead, hence the second search.
        i.cst = textoRestaura(descendenteRestaura(icms, "CST"));
        if (i.cst.isEmpty())
            i.cst = textoRestaura(descendenteRestaura(icms, "CSOSN"));
        if (i.cst.isEmpty())
            throw RecusaRestaura {QStringLiteral("CST não localizado.")};
        i.item = atributoRestaura(det, "nItem");
        // Pointers into the item let each checked text replace the original in place. This has to
        // happen before push_back, which stores a copy.
        for (const auto& [coluna, valor] :
             std::initializer_list<std::pair<const char*, QString*>> {{"ITEMNFE_ITEM", &i.item},
                                                                       {"ITEMNFE_PRODCOD", &i.produto},
                                                                       {"ITEMNFE_CFOP", &i.cfop},
                                                                       {"ITEMNFE_NCM", &i.ncm},
                                                                       {"ITEMNFE_QTD", &i.quantidade},
                                                                       {"ITEMNFE_PRODVALUNI", &i.unitario},
                                                                       {"ITEMNFE_PRODVALTOT", &i.total},
                                                                       {"ITEMNFE_CST", &i.cst}})
            *valor = colunaRestaura(TAB_ITEM_RESTAURA, QString::fromLatin1(coluna), *valor);
        n.itens.push_back(i);
    }

    // The header row.
    n.poe("NFE_NUMERO", QString::number(numero.toLongLong()));
    n.poe("NFE_SERIE", QString::number(serie.toLongLong()));
    n.poe("NFE_CHAVEACESSO", QStringLiteral("NFe") + chave);
    n.poe("NFE_CODNUMERICO", chave.mid(40, 3));
    n.poe("NFE_DTEMISS", n.emissao + QStringLiteral(" 00:00:00"));
    n.poe("NFE_NATUOPER", natureza);
    n.poe("NFE_TIPODOC", tpNF == u"1" ? QStringLiteral("1-Saida") : QStringLiteral("0-Entrada"));
    if (!saida.isEmpty())
        n.poe("NFE_DTSAIDAENTRADA", saida);
    n.poe("NFE_HORASAIDAENTRADA", QStringLiteral("00:00:00"));
    n.poe("NFE_FORMAPAG", indPag == u"0"   ? QStringLiteral("0-À Vista")
                          : indPag == u"1" ? QStringLiteral("1-À Prazo")
                                           : QStringLiteral("2-Outro"));
    n.poe("NFE_FORMAEMISS", tpEmis == u"1"   ? QStringLiteral("1 - Normal")
                            : tpEmis == u"2" ? QStringLiteral("2 - Contingência")
                            : tpEmis == u"3" ? QStringLiteral("3 - Cont. C/ SCAN")
                            : tpEmis == u"4" ? QStringLiteral("4 - Cont. Via DPEC")
                                             : QStringLiteral("5 - Cont. FS-DA"));
    n.poe("NFE_FINALIDADEEMISS", finNFe == u"1"   ? QStringLiteral("1-NF-e Normal")
                                 : finNFe == u"2" ? QStringLiteral("2-NF-e Comple.")
                                                  : QStringLiteral("3-NF-e de Ajuste"));
    n.poe("NFE_UF", valorRestaura(ide, "cUF"));
    n.poe("NFE_MUNICIPIO", valorRestaura(ide, "cMunFG"));
    n.poe("NFE_DESTTIPODOC", tipoDoc);
    n.poe("NFE_DESTTIPO", QStringLiteral("C"));
    n.poe("NFE_DESTINATARIO", cliente);
    n.poe("NFE_EMITIPO", QStringLiteral("E"));
    n.poe("NFE_EMITENTE", n.emitente);
    n.poe("NFE_BCICMS", total("vBC"));
    n.poe("NFE_VALORICMS", total("vICMS"));
    n.poe("NFE_BCICMSST", total("vBCST"));
    n.poe("NFE_VALORICMSST", total("vST"));
    n.poe("NFE_TOTALPRODUTOS", total("vProd"));
    n.poe("NFE_VALORSEGURO", total("vSeg"));
    n.poe("NFE_OUTRASDESP", total("vOutro"));
    n.poe("NFE_TOTALIPI", total("vIPI"));
    // The code is compared as a number, not as text, and one that cannot be read gives no value
    // and falls to "9 - Sem Frete".
    const std::optional<Decimal> frete = Decimal::leSql(modFrete);
    const QString modalidade = !frete                       ? QStringLiteral("9 - Sem Frete")
                               : *frete == Decimal(0) ? QStringLiteral("0 - Por conta do Emitente")
                               : *frete == Decimal(1) ? QStringLiteral("1 - Por conta do Dest.")
                               : *frete == Decimal(2) ? QStringLiteral("2 - Por conta de Terceiros.")
                                                      : QStringLiteral("9 - Sem Frete");
    n.poe("NFE_MODFRETE", modalidade);
    n.poe("NFE_VALORFRETE", total("vFrete"));
    n.poe("NFE_VALDESCONTO", total("vDesc"));
    n.poe("NFE_TOTALNOTA", total("vNF"));
    n.poe("NFE_INFOADD", infCpl);
    for (const char* vazia : {"NFE_SELECAO", "NFE_RECIBO", "NFE_OSRELACIONADA", "NFE_ORDEM_CCE", "NFE_ENVIO_EMAIL"})
        n.poe(vazia, QString());
    n.poe("NFE_TRANS", transportadora);
    n.poe("NFE_placa", placa);
    n.poe("NFE_uf_placa", ufPlaca);
    n.poe("NFE_LOTE", QStringLiteral("1"));
    // The state is fixed: a protocol in the file is only compared with the key and does not mark
    // the note as authorised here. The success message accordingly asks the operator to consult
    // the situation.
    n.poe("NFE_SITUACAO", QStringLiteral("À CONSULTAR LOTE"));
    n.poe("NFE_NUMEROITENS", nVol);
    n.poe("NFE_ESPECIE", especie);
    n.poe("NFE_MARCA", marca);
    n.poe("NFE_QTD", qVol);
    QString liquido = pesoL;
    liquido.replace(u'.', u',');
    n.poe("NFE_PESOLIQUIDO", Decimal::ehNumero(liquido) ? core::FormataNumero(liquido, 3) : QString());
    QString bruto = pesoB;
    bruto.replace(u'.', u',');
    n.poe("NFE_PESOBRUTO", Decimal::ehNumero(bruto) ? core::FormataNumero(bruto, 3) : bruto);
    n.poe("NFE_STATUS", QStringLiteral("S"));
    n.poe("NFE_NOTA_IMPRESSA", QStringLiteral("S"));
    return n;
}

// ---------------------------------------------------------------- writing

// Rows of one table, every value bound, a row whose key is already there left
// as it is (a duplicate key only: any other refusal of the server is an error).
void insereRestaura(core::Conexao& cx, const QString& tabela, const QStringList& colunas,
                    const QList<QVariantList>& linhas)
{
    // One group of question marks per row, as many as there are columns. Each row in linhas must
    // hold exactly that many values in the order of colunas, because they are bound purely by
    // position.
    const QString marcas =
        QStringLiteral("(") + QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    // Long notes are split: 990 items take five statements, four of 200 rows and one of 190. With
    // the 36 item columns a full statement binds 7200 values, so the limit also keeps the number
    // of parameters per statement moderate.
    for (qsizetype inicio = 0; inicio < linhas.size(); inicio += LinhasPorInsercaoRestaura) {
        const qsizetype fim = std::min(linhas.size(), inicio + LinhasPorInsercaoRestaura);
        QStringList grupos;
        QVariantList valores;
        for (qsizetype k = inicio; k < fim; ++k) {
            grupos << marcas;
            valores << linhas[k];
        }
        // Assigning the first column to itself changes nothing, which is how an existing row
        // survives. INSERT IGNORE would be shorter but would also turn other errors into warnings.
        cx.executa(QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON DUPLICATE KEY UPDATE %4 = %4")
                       .arg(tabela, colunas.join(QStringLiteral(", ")), grupos.join(QStringLiteral(", ")),
                            colunas.first()),
                   valores);
    }
}

void gravaRestaura(core::Conexao& cx, const NotaRestaura& n)
{
    // Covers all four tables. Any exception leaves before the commit at the end, and the caller's
    // "Nada foi gravado" relies on that.
    core::Transacao t(cx);
    {
        QStringList colunas;
        QVariantList valores;
        for (const auto& [c, v] : n.cabecalho) {
            colunas << c;
            valores << v;
        }
        // A plain INSERT, unlike the other tables: if the header's key already exists the
        // statement fails and stops the restore, instead of child rows being attached to a note
        // that was there before.
        cx.executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(TAB_NOTA_RESTAURA, colunas.join(QStringLiteral(", ")),
                            QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   valores);
    }
    if (!n.itens.empty()) {
        // Stored in the tax and labour columns, which the restore does not take from the XML. The
        // value list below follows the column list one by one; a column added, moved or removed
        // must change in both places.
        const QString zero = QStringLiteral("0.000");
        QList<QVariantList> linhas;
        for (const ItemRestaura& i : n.itens)
            linhas.append({zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero,
                           n.codigoNota, i.item, n.emitente, i.produto, QString(), i.cfop, i.ncm, i.quantidade,
                           i.unitario, QString(), QStringLiteral("IMPORT_XML"), QString(), QString(), QString(), zero,
                           i.total, QString(), i.cst, QString(), QString(), QString()});
        insereRestaura(cx, TAB_ITEM_RESTAURA,
                       {"ITEMNFE_VALOR_ICMS_ST", "ITEMNFE_BC_ICMS_ST", "ITEMNFE_ALIQUOTA_ICMS_ST",
                        "ITEMNFE_MARGEM_VALOR_ADIC", "ITEMNFE_REDUCAO_BC_ICMS_ST", "ITEMNFE_ICMS_ST_RETIDO",
                        "ITEMNFE_BC_ICMS_ST_RETIDO", "ITEMNFE_VALOR_ICMS", "ITEMNFE_BC_ICMS", "ITEMNFE_ALIQUOTA_ICMS",
                        "ITEMNFE_REDUCAO_BC_ICMS", "ITEMNFE_CREDITO_ICMS", "ITEMNFE_ALIQUOTA_APLICAVEL",
                        "ITEMNFE_NOTA_ENTRADA", "ITEMNFE_TOTAL_MAODEOBRA", "ITEMNFE_COD", "ITEMNFE_ITEM", "ITEMNFE_EMI",
                        "ITEMNFE_PRODCOD", "ITEMNFE_DESCRICAO", "ITEMNFE_CFOP", "ITEMNFE_NCM", "ITEMNFE_QTD",
                        "ITEMNFE_PRODVALUNI", "ITEMNFE_CUPOM", "ITEMNFE_TIPO", "ITEMNFE_SETOR", "ITEMNFE_OPS",
                        "ITEMNFE_MODELO", "ITEMNFE_MAODEOBRA", "ITEMNFE_PRODVALTOT", "ITEMNFE_CFOPFORA", "ITEMNFE_CST",
                        "ITEMNFE_MOTIVO", "ITEMNFE_MODALIDADE_ICMS", "ITEMNFE_MODALIDADE_ICMS_ST"},
                       linhas);
    }
    if (!n.cupons.empty()) {
        QList<QVariantList> linhas;
        for (const CupomRestaura& c : n.cupons)
            linhas.append({n.codigoNota, c.codigo, c.modelo, n.emitente, c.ecf});
        insereRestaura(cx, TAB_CUPOM_RESTAURA, {"NFE_CODIGO", "CUP_CODIGO", "CUP_MODELO", "NFE_EMI", "CUP_NUMECF"},
                       linhas);
    }
    if (!n.duplicatas.empty()) {
        QList<QVariantList> linhas;
        for (const DuplicataRestaura& d : n.duplicatas)
            linhas.append({n.codigoNota, d.numero, n.emitente, d.vencimento, d.valor});
        insereRestaura(cx, TAB_DUPLICATA_RESTAURA, {"DUP_NFE", "DUP_NUMERO", "DUP_EMITENTE", "DUP_VENC", "DUP_VALOR"},
                       linhas);
    }
    t.commit();
}

// The copy in the month folder of authorised files; an older file of the
// same key is kept beside it under "-OLDEM" and the date and time.
void copiaRestaura(const QString& caminho, const QString& principal, const NotaRestaura& n)
{
    // Year and month of issue without the dash: "2024-03-15" gives the folder "202403". The date
    // was validated as yyyy-MM-dd while reading, so these positions hold.
    const QString mes = n.emissao.left(4) + n.emissao.mid(5, 2);
    const QString pasta =
        platform::caminho(principal + QStringLiteral("\\nfe\\arquivos\\procNFe\\") + mes + QStringLiteral("\\"));
    QDir().mkpath(pasta);
    const QString destino = QDir(pasta).filePath(n.chave + QStringLiteral("-procNFe.xml"));
    const QFileInfo origem(caminho);
    // Needed before the rename: if the chosen file is already the destination, renaming would move
    // the source away and the copy would then have nothing to read. Canonical paths see through
    // links and different spellings of one path.
    if (QFileInfo::exists(destino) && origem.canonicalFilePath() == QFileInfo(destino).canonicalFilePath())
        return;   // the file chosen is the month folder's own: it is where it belongs
    // The older file has to be moved aside before the copy takes its name. The time stamp keeps
    // earlier "-OLDEM" files from sharing one name.
    if (!core::ArquivoExiste(destino).isEmpty())
        QFile::rename(destino,
                      QDir(pasta).filePath(n.chave + QStringLiteral("-OLDEM") + core::CarimboDataHora()
                                           + QStringLiteral("-procNFe.xml")));
    core::CopiaArquivoBinario(caminho, destino);
}

} // namespace

QString ImportaNotaXmlEmitida(nfe_legacy::entry::FrmNotaFisc& form, const QString& caminho)
{
    QString principal = LeRegistroNfe(registronfe::PathPrincipal);
    // Removes all trailing separators, as copiaRestaura appends a path that starts with one. A
    // setting made only of separators ends up empty and is refused like a missing one.
    while (principal.endsWith(u'\\') || principal.endsWith(u'/'))
        principal.chop(1);
    core::Conexao& cx = core::CONEXAO_GERAL();
    NotaRestaura nota;
    try {
        // The document is checked first, so its refusals are reported ahead of a missing folder,
        // and the folder is checked before anything is written. The try block ends with the write:
        // a failure after the commit must not be answered with "Nada foi gravado".
        nota = leNotaRestaura(cx, caminho);
        if (principal.isEmpty())
            throw RecusaRestaura {QStringLiteral("A pasta principal das notas (Diretorio nfe-app) não está configurada, "
                                                 "o XML restaurado não teria onde ficar. Nada foi gravado.")};
        gravaRestaura(cx, nota);
    } catch (const RecusaRestaura& r) {
        return QStringLiteral("ERRO: ") + r.texto;
    } catch (const core::Erro& e) {
        // Reached by database errors of both the look-ups and the write.
        return QStringLiteral("ERRO: A nota não foi restaurada: ") + core::MensagemParaOperador(e)
            + QStringLiteral(" Nada foi gravado.");
    }

    // The transmission tab on the note's day.
    const QString dia = QDate::fromString(nota.emissao, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
    // Both ends of the period are set to the day of issue before the list is asked for, since the
    // listing receives the form itself. The CNPJ passed is the one shown on the form, not the one
    // read from the key.
    form.MSKDTINICIO->setText(dia);
    form.MSKDTFINAL->setText(dia);
    form.SSTab2->setCurrentIndex(2);
    nfe_legacy::entry::ladoTransmissaoNotaFisc().ListaNotasTransmitidas(form, form.lblEmitenteCNPJ->text());

    // Last on purpose: the month folder only receives files of notes that are already committed.
    copiaRestaura(caminho, principal, nota);
    return QStringLiteral("Nota restaurada com sucesso, consulte sua situacao.");
}

} // namespace nfe_legacy::transmission
