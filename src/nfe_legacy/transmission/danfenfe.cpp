/*
 * Turns the XML of an authorised NF-e into a filled DANFE report. LeDanfe walks the libxml2 tree
 * with the small helpers at the top and stores display texts in DadosDanfe, so the later steps no
 * longer deal with XML, number or date forms. MontaDanfe then takes the layout, has LinhasDanfe
 * cut the long texts into rows that fit it, fills the fixed elements and adds handlers that adapt
 * the headers while pages are formatted. Order matters: the layout is widened before the rows are
 * measured against it, and the handlers are in place before the pages are counted.
 */
#include "nfe_legacy/transmission/danfenfe.h"

#include "nfe_legacy/transmission/arvorexmlnotafisc.h"

#include "core/decimal.h"
#include "core/filtros.h"
#include "reports/engine/formato.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace nfe_legacy::transmission {

namespace {

constexpr const char* NamespaceNFeDanfe = "http://www.portalfiscal.inf.br/nfe";


// Compares the local name alone, as libxml2 keeps the namespace in a separate field. A null node,
// a text node or a comment gives false, so callers may pass what they found without a test of
// their own.
bool nomeDanfe(const xmlNode* no, const char* nome)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome));
}

// Looks at direct children and takes the first match. A null parent gives null again, which lets
// calls be nested along a path: one missing level makes the whole chain null.
const xmlNode* filhoDanfe(const xmlNode* pai, const char* nome)
{
    if (!pai)
        return nullptr;
    for (const xmlNode* c = pai->children; c; c = c->next)
        if (nomeDanfe(c, nome))
            return c;
    return nullptr;
}

// Keeps document order, which is the print order of items and duplicates; a null parent gives an
// empty list.
QList<const xmlNode*> filhosDanfe(const xmlNode* pai, const char* nome)
{
    QList<const xmlNode*> lista;
    if (pai)
        for (const xmlNode* c = pai->children; c; c = c->next)
            if (nomeDanfe(c, nome))
                lista << c;
    return lista;
}

// The first element child, whatever its name (the ICMS group of an item).
const xmlNode* primeiroFilhoDanfe(const xmlNode* pai)
{
    if (pai)
        for (const xmlNode* c = pai->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                return c;
    return nullptr;
}

// The text of a path of children ("enderEmit/xMun"), trimmed; empty when absent.
QString textoDanfe(const xmlNode* no, const char* caminho)
{
    // The path is followed one level at a time, and at each level the first child of that name is
    // taken. A null starting node ends in the empty text as well.
    const QByteArray partes(caminho);
    for (const QByteArray& p : partes.split('/')) {
        no = filhoDanfe(no, p.constData());
        if (!no)
            return {};
    }
    // libxml2 returns an allocated copy here, which the caller has to release; the QString is
    // built from it before it is freed.
    xmlChar* c = xmlNodeGetContent(no);
    const QString t = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)).trimmed() : QString();
    xmlFree(c);
    return t;
}

// An amount of the XML ("1234.5") in the screen form with the decimals given;
// at least `casas` decimals and at most `maximo`, keeping those the XML wrote.
QString valorDanfe(const QString& xml, int casas = 2, int maximo = 2)
{
    if (xml.isEmpty())
        return {};
    // Text that is no decimal number is handed back unchanged instead of being dropped.
    const auto d = core::Decimal::leSql(xml);
    if (!d)
        return xml;
    const qsizetype ponto = xml.indexOf(u'.');
    // With casas 2 and maximo 10, "12.3456" has four written decimals and keeps four, "12.5" has
    // one and is raised to two, and "12" has none and also gets two. With both limits at 4 the
    // result has four decimals whatever was written.
    int escritas = ponto < 0 ? 0 : int(xml.size() - ponto - 1);
    return d->formata(std::clamp(escritas, casas, maximo));
}

// For boxes that print a zero where the XML has no such element; valorDanfe alone would leave them
// blank.
QString valorOuZeroDanfe(const QString& xml) { return xml.isEmpty() ? QStringLiteral("0,00") : valorDanfe(xml); }

// The mask is applied just to a value of the exact length made of digits. Anything else is printed
// as the XML gave it, since a mask over the wrong number of characters would misplace the
// separators.
QString mascaraDanfe(const QString& valor, const char* mascara, int digitos)
{
    if (valor.size() != digitos || !core::SoDigitos(valor))
        return valor;
    return reports::formataValor(valor, QString::fromLatin1(mascara));
}

// The first identification found wins: CNPJ, then CPF, then the foreign identifier, which has no
// mask. A null node, such as a missing carrier group, gives an empty text.
QString documentoDanfe(const xmlNode* no)
{
    const QString cnpj = textoDanfe(no, "CNPJ");
    if (!cnpj.isEmpty())
        return mascaraDanfe(cnpj, "@@.@@@.@@@/@@@@-@@", 14);
    const QString cpf = textoDanfe(no, "CPF");
    if (!cpf.isEmpty())
        return mascaraDanfe(cpf, "@@@.@@@.@@@-@@", 11);
    return textoDanfe(no, "idEstrangeiro");
}

// Ten digits are a two-digit area code with an eight-digit number, eleven the same with nine
// digits; other lengths are left as they are.
QString foneDanfe(const QString& fone)
{
    if (fone.size() == 10)
        return mascaraDanfe(fone, "(@@) @@@@-@@@@", 10);
    if (fone.size() == 11)
        return mascaraDanfe(fone, "(@@) @@@@@-@@@@", 11);
    return fone;
}

QString cepDanfe(const QString& cep) { return mascaraDanfe(cep, "@@@@@-@@@", 8); }

// "2018-09-25T15:14:00-03:00" (or a date alone): the date and the time as printed.
QString dataDanfe(const QString& xml) { return xml.size() >= 10 ? xml.mid(8, 2) + u'/' + xml.mid(5, 2) + u'/' + xml.left(4) : xml; }
// Takes characters 11 to 18, so the example above gives 15:14:00. The offset is cut off and not
// applied: the time printed is the local time written in the XML. A date alone is shorter than 19
// characters and gives no time.
QString horaDanfe(const QString& xml) { return xml.size() >= 19 ? xml.mid(11, 8) : QString(); }

// Empty parts are dropped before joining, so a missing complement leaves no dangling separator.
// Nested calls mix separators: street, number and complement become "Rua A, 10 - Sala 2", and
// without the number "Rua A - Sala 2".
QString juntaDanfe(const QStringList& partes, const QString& separador)
{
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.isEmpty())
            cheias << p;
    return cheias.join(separador);
}

// A code that is not in the table is returned as it came, so an unknown mode still prints its
// digit.
QString modalidadeFreteDanfe(const QString& m)
{
    static const QHash<QString, QString> nomes {
        {QStringLiteral("0"), QStringLiteral("0-Remetente")},    {QStringLiteral("1"), QStringLiteral("1-Destinatário")},
        {QStringLiteral("2"), QStringLiteral("2-Terceiros")},    {QStringLiteral("3"), QStringLiteral("3-Próprio Remet.")},
        {QStringLiteral("4"), QStringLiteral("4-Próprio Dest.")}, {QStringLiteral("9"), QStringLiteral("9-Sem Frete")}};
    return nomes.value(m, m);
}

// Missing groups are tolerated because the helpers accept null nodes. Without an ICMS group the
// ICMS cells stay blank, whereas the IPI cells print "0,00" when there is no IPITrib.
ItemDanfe itemDanfe(const xmlNode* det)
{
    ItemDanfe it;
    const xmlNode* prod = filhoDanfe(det, "prod");
    it.codigo = textoDanfe(prod, "cProd");
    it.descricao = textoDanfe(prod, "xProd");
    it.adicional = textoDanfe(det, "infAdProd");
    it.ncm = textoDanfe(prod, "NCM");
    it.cfop = textoDanfe(prod, "CFOP");
    it.unidade = textoDanfe(prod, "uCom");
    it.quantidade = valorDanfe(textoDanfe(prod, "qCom"), 4, 4);
    it.valorUnitario = valorDanfe(textoDanfe(prod, "vUnCom"), 2, 10);
    it.valorTotal = valorDanfe(textoDanfe(prod, "vProd"));
    const xmlNode* imposto = filhoDanfe(det, "imposto");
    // The group inside ICMS is named after the kind of taxation, so the first element is taken
    // instead of a fixed name.
    if (const xmlNode* icms = primeiroFilhoDanfe(filhoDanfe(imposto, "ICMS"))) {
        const QString cst = textoDanfe(icms, "CST");
        // The origin digit goes in front of the tax code: origin 0 with CST 00 prints 000. Where
        // the group has no CST, the CSOSN takes its place, so origin 0 with CSOSN 101 prints 0101.
        it.cst = textoDanfe(icms, "orig") + (cst.isEmpty() ? textoDanfe(icms, "CSOSN") : cst);
        it.baseIcms = valorOuZeroDanfe(textoDanfe(icms, "vBC"));
        it.valorIcms = valorOuZeroDanfe(textoDanfe(icms, "vICMS"));
        it.aliquotaIcms = valorOuZeroDanfe(textoDanfe(icms, "pICMS"));
    }
    const xmlNode* ipi = filhoDanfe(filhoDanfe(imposto, "IPI"), "IPITrib");
    it.valorIpi = valorOuZeroDanfe(textoDanfe(ipi, "vIPI"));
    it.aliquotaIpi = valorOuZeroDanfe(textoDanfe(ipi, "pIPI"));
    return it;
}

} // namespace

// A key of 44 digits becomes eleven groups with ten spaces between them, 54 characters in all. A
// length that is no multiple of four leaves a shorter last group.
QString ChaveEmGrupos(const QString& chave44)
{
    QStringList grupos;
    for (qsizetype i = 0; i < chave44.size(); i += 4)
        grupos << chave44.mid(i, 4);
    return grupos.join(u' ');
}

// Returns false with the reason in erro when the XML is refused. The refusals come before the
// first field is filled, so d is then blank and holds nothing of an earlier note. On success erro
// is left untouched.
bool LeDanfe(const QByteArray& xml, DadosDanfe& d, QString& erro)
{
    d = DadosDanfe {};
    // The options forbid network access and keep libxml2 from printing its own messages; the
    // caller gets the text in erro instead. The node pointers used below point into this document,
    // so what is kept in d has to be copied text.
    arvore::Doc doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        erro = QStringLiteral("o XML não pôde ser lido (documento malformado)");
        return false;
    }
    // Checked before values are read, because a document type declaration can define entities that
    // change the text of elements.
    if (doc->intSubset || doc->extSubset) {
        erro = QStringLiteral("o XML traz uma declaração de tipo de documento, que uma NF-e não tem");
        return false;
    }
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    // The name test comes first and also covers a missing root, so the namespace is looked at just
    // for an existing element. The namespace is tested at the root alone; below it the local names
    // decide.
    const bool nfeProc = nomeDanfe(raiz, "nfeProc") && raiz->ns
                      && xmlStrEqual(raiz->ns->href, reinterpret_cast<const xmlChar*>(NamespaceNFeDanfe));
    const xmlNode* inf = filhoDanfe(filhoDanfe(raiz, "NFe"), "infNFe");
    const xmlNode* prot = filhoDanfe(filhoDanfe(raiz, "protNFe"), "infProt");
    if (!nfeProc || !inf || !prot) {
        erro = QStringLiteral("o XML não é uma NF-e autorizada (nfeProc com NFe e protNFe)");
        return false;
    }
    // The attribute is an allocated copy too and is freed once converted. It holds the key behind
    // the letters NFe, which are cut off below so that it can be compared with the protocol's
    // chNFe.
    xmlChar* id = xmlGetProp(inf, reinterpret_cast<const xmlChar*>("Id"));
    QString chave = id ? QString::fromUtf8(reinterpret_cast<const char*>(id)) : QString();
    xmlFree(id);
    if (chave.startsWith(QStringLiteral("NFe")))
        chave.remove(0, 3);
    const QString cStat = textoDanfe(prot, "cStat");
    // An absent status is an empty text, which differs from both codes and is refused in the same
    // way.
    if (cStat != u"100" && cStat != u"150") {
        erro = QStringLiteral("a NF-e não está autorizada (situação %1 no protocolo)").arg(cStat);
        return false;
    }
    // Ties the protocol to this note: the key must have 44 digits and be the very one the protocol
    // names. Without the comparison, a note put together with another note's protocol would be
    // printed as authorised.
    if (chave.size() != 44 || !core::SoDigitos(chave) || textoDanfe(prot, "chNFe") != chave) {
        erro = QStringLiteral("o protocolo não é o da chave da NF-e");
        return false;
    }
    d.chave = chave;

    const xmlNode* ide = filhoDanfe(inf, "ide");
    d.ambiente = textoDanfe(ide, "tpAmb");
    d.natureza = textoDanfe(ide, "natOp");
    d.tipo = textoDanfe(ide, "tpNF");
    bool ok = false;
    // The number 1234 is padded to 000001234 and then split into 000.001.234. Text that does not
    // convert is taken as written.
    const qlonglong numero = textoDanfe(ide, "nNF").toLongLong(&ok);
    d.numero = ok ? QStringLiteral("%1").arg(numero, 9, 10, QChar(u'0')) : textoDanfe(ide, "nNF");
    if (d.numero.size() == 9)
        d.numero = d.numero.left(3) + u'.' + d.numero.mid(3, 3) + u'.' + d.numero.mid(6);
    const int serie = textoDanfe(ide, "serie").toInt(&ok);
    d.serie = ok ? QStringLiteral("%1").arg(serie, 3, 10, QChar(u'0')) : textoDanfe(ide, "serie");
    // Newer layouts write date and time in dhEmi, older ones a date in dEmi. The leaving date
    // below follows the same pattern, with its time in an element of its own in the older form.
    QString emissao = textoDanfe(ide, "dhEmi");
    if (emissao.isEmpty())
        emissao = textoDanfe(ide, "dEmi");
    d.emissao = dataDanfe(emissao);
    const QString saida = textoDanfe(ide, "dhSaiEnt");
    d.saida = saida.isEmpty() ? dataDanfe(textoDanfe(ide, "dSaiEnt")) : dataDanfe(saida);
    d.horaSaida = saida.isEmpty() ? textoDanfe(ide, "hSaiEnt") : horaDanfe(saida);
    // The inner join puts date and time together, the outer one sets them behind the protocol
    // number, as in "number - 25/09/2018 15:14:00"; when the date is absent the number stands
    // alone.
    const QString recebido = textoDanfe(prot, "dhRecbto");
    d.protocolo = juntaDanfe({textoDanfe(prot, "nProt"), juntaDanfe({dataDanfe(recebido), horaDanfe(recebido)}, " ")},
                             QStringLiteral(" - "));

    const xmlNode* emitente = filhoDanfe(inf, "emit");
    const xmlNode* ende = filhoDanfe(emitente, "enderEmit");
    d.emitNome = textoDanfe(emitente, "xNome");
    d.emitFantasia = textoDanfe(emitente, "xFant");
    d.emitEndereco = juntaDanfe({juntaDanfe({textoDanfe(ende, "xLgr"), textoDanfe(ende, "nro")}, ", "),
                                 textoDanfe(ende, "xCpl")}, QStringLiteral(" - "));
    d.emitBairroCidade = juntaDanfe({textoDanfe(ende, "xBairro"),
                                     juntaDanfe({textoDanfe(ende, "xMun"), textoDanfe(ende, "UF")}, "/"),
                                     cepDanfe(textoDanfe(ende, "CEP"))}, QStringLiteral(" - "));
    const QString foneEmit = foneDanfe(textoDanfe(ende, "fone"));
    d.emitFone = foneEmit.isEmpty() ? QString() : QStringLiteral("Fone: ") + foneEmit;
    d.emitIe = textoDanfe(emitente, "IE");
    d.emitIeSt = textoDanfe(emitente, "IEST");
    d.emitDocumento = documentoDanfe(emitente);

    const xmlNode* dest = filhoDanfe(inf, "dest");
    const xmlNode* endd = filhoDanfe(dest, "enderDest");
    d.destNome = textoDanfe(dest, "xNome");
    d.destDocumento = documentoDanfe(dest);
    d.destEndereco = juntaDanfe({juntaDanfe({textoDanfe(endd, "xLgr"), textoDanfe(endd, "nro")}, ", "),
                                 textoDanfe(endd, "xCpl")}, QStringLiteral(" - "));
    d.destBairro = textoDanfe(endd, "xBairro");
    d.destCep = cepDanfe(textoDanfe(endd, "CEP"));
    d.destMunicipio = textoDanfe(endd, "xMun");
    d.destFone = foneDanfe(textoDanfe(endd, "fone"));
    d.destUf = textoDanfe(endd, "UF");
    d.destIe = textoDanfe(dest, "IE");

    const xmlNode* tot = filhoDanfe(filhoDanfe(inf, "total"), "ICMSTot");
    // When the totals group is missing, tot is null and each box filled through this helper gets
    // "0,00".
    auto total = [tot](const char* nome) { return valorOuZeroDanfe(textoDanfe(tot, nome)); };
    d.vBC = total("vBC");
    d.vICMS = total("vICMS");
    d.vBCST = total("vBCST");
    d.vST = total("vST");
    d.vII = total("vII");
    d.vICMSUFRemet = total("vICMSUFRemet");
    d.vFCPUFDest = total("vFCPUFDest");
    d.vPIS = total("vPIS");
    d.vProd = total("vProd");
    d.vFrete = total("vFrete");
    d.vSeg = total("vSeg");
    d.vDesc = total("vDesc");
    d.vOutro = total("vOutro");
    d.vIPI = total("vIPI");
    d.vICMSUFDest = total("vICMSUFDest");
    d.vTotTrib = total("vTotTrib");
    d.vCOFINS = total("vCOFINS");
    d.vNF = total("vNF");

    const xmlNode* transp = filhoDanfe(inf, "transp");
    d.transFrete = modalidadeFreteDanfe(textoDanfe(transp, "modFrete"));
    const xmlNode* transporta = filhoDanfe(transp, "transporta");
    d.transNome = textoDanfe(transporta, "xNome");
    d.transDocumento = documentoDanfe(transporta);
    d.transEndereco = textoDanfe(transporta, "xEnder");
    d.transMunicipio = textoDanfe(transporta, "xMun");
    d.transUf = textoDanfe(transporta, "UF");
    d.transIe = textoDanfe(transporta, "IE");
    const xmlNode* veiculo = filhoDanfe(transp, "veicTransp");
    d.transPlaca = textoDanfe(veiculo, "placa");
    d.transPlacaUf = textoDanfe(veiculo, "UF");
    d.transAntt = textoDanfe(veiculo, "RNTC");
    // Several volume groups: quantities and weights added up, the texts of the first.
    const QList<const xmlNode*> volumes = filhosDanfe(transp, "vol");
    if (!volumes.isEmpty()) {
        core::Decimal quantidade, bruto, liquido;
        // The flags tell a sum of zero from no value at all: a box stays blank when no group wrote
        // a readable amount. Two groups with gross weights 10.5 and 2.25 add up to 12.75, printed
        // with three decimals.
        bool temQuantidade = false, temBruto = false, temLiquido = false;
        for (const xmlNode* v : volumes) {
            if (const auto q = core::Decimal::leSql(textoDanfe(v, "qVol"))) {
                quantidade += *q;
                temQuantidade = true;
            }
            if (const auto q = core::Decimal::leSql(textoDanfe(v, "pesoB"))) {
                bruto += *q;
                temBruto = true;
            }
            if (const auto q = core::Decimal::leSql(textoDanfe(v, "pesoL"))) {
                liquido += *q;
                temLiquido = true;
            }
        }
        d.volQuantidade = temQuantidade ? quantidade.formata(0) : QString();
        d.volPesoBruto = temBruto ? bruto.formata(3) : QString();
        d.volPesoLiquido = temLiquido ? liquido.formata(3) : QString();
        d.volEspecie = textoDanfe(volumes.first(), "esp");
        d.volMarca = textoDanfe(volumes.first(), "marca");
        d.volNumeracao = textoDanfe(volumes.first(), "nVol");
    }

    const xmlNode* cobr = filhoDanfe(inf, "cobr");
    // Each caption is tied to its own value, so a missing amount takes its label with it and the
    // outer join closes the gap.
    if (const xmlNode* fat = filhoDanfe(cobr, "fat"))
        d.fatura = juntaDanfe({textoDanfe(fat, "nFat").isEmpty() ? QString() : QStringLiteral("Fatura: ") + textoDanfe(fat, "nFat"),
                               textoDanfe(fat, "vOrig").isEmpty() ? QString()
                                   : QStringLiteral("Valor original: R$ ") + valorDanfe(textoDanfe(fat, "vOrig")),
                               textoDanfe(fat, "vDesc").isEmpty() ? QString()
                                   : QStringLiteral("Desconto: R$ ") + valorDanfe(textoDanfe(fat, "vDesc")),
                               textoDanfe(fat, "vLiq").isEmpty() ? QString()
                                   : QStringLiteral("Valor líquido: R$ ") + valorDanfe(textoDanfe(fat, "vLiq"))},
                              QStringLiteral(" - "));
    for (const xmlNode* dup : filhosDanfe(cobr, "dup"))
        d.duplicatas << DuplicataDanfe {textoDanfe(dup, "nDup"), dataDanfe(textoDanfe(dup, "dVenc")),
                                        valorDanfe(textoDanfe(dup, "vDup"))};

    const xmlNode* adic = filhoDanfe(inf, "infAdic");
    const QString fisco = textoDanfe(adic, "infAdFisco");
    d.informacoes = juntaDanfe({fisco.isEmpty() ? QString() : QStringLiteral("Inf. do fisco: ") + fisco,
                                textoDanfe(adic, "infCpl")}, QStringLiteral("\n"));

    for (const xmlNode* det : filhosDanfe(inf, "det"))
        d.itens << itemDanfe(det);
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// The layout's usable widths: portrait A4 and landscape A4 between margins of 400.
constexpr int LarguraRetratoDanfe = 11906 - 800;
constexpr int LarguraPaisagemDanfe = 16838 - 800;
// The page header without and with the band of a part that goes on.
constexpr int CabecalhoDanfe = 2440;
// The band makes the page header 500 units taller, which leaves that much less room for rows on a
// page that continues a part.
constexpr int CabecalhoComFaixaDanfe = 2940;
// Where the item captions sit in the parts' header and in the band.
constexpr int LegendasNoBlocoDanfe = 2720;
constexpr int LegendasNaFaixaDanfe = 2660;

// The parts of the rows, in print order.
const QString ParteFaturaDanfe = QStringLiteral("1");
// LinhasDanfe appends the rows in this order. The page header handler takes a change of value
// between neighbouring rows as the start of a part, so the rows of one part have to stay together.
const QString ParteItensDanfe = QStringLiteral("2");
const QString ParteAdicionaisDanfe = QStringLiteral("3");

// Widths in the layout are twentieths of a point, so the size is multiplied by 20 and set in
// pixels: an 8 point font becomes 160, and text measures in the layout's own unit. The lower limit
// of 1 is there because Qt refuses a pixel size of zero.
QFont fonteDanfe(const reports::Fonte& f)
{
    QFont q(f.nome);
    q.setPixelSize(std::max(1, int(std::lround(f.tamanho * 20))));
    q.setBold(f.negrito);
    return q;
}

// Cuts texts into lines no wider than an element of the layout, in its font
// (a word too long for a line is cut by characters); the text's own line ends
// are kept.
class QuebraDanfe {
public:
    explicit QuebraDanfe(const reports::Elemento& e)
        : m_metricas(fonteDanfe(e.fonte))
        , m_largura(e.largura * 0.94)   // room for the printer's own rounding
    {
    }

    // Words are added to a line while the result still fits. The short way out returns a fitting
    // text unchanged, with its repeated spaces; a text that is wrapped has them reduced to one. An
    // empty text gives one empty line, so an item without description still has a row.
    QStringList linhas(const QString& texto) const
    {
        if (!texto.contains(u'\n') && cabe(texto))
            return {texto};
        QStringList linhas;
        for (const QString& paragrafo : texto.split(u'\n')) {
            QString linha;
            for (QString palavra : paragrafo.split(u' ', Qt::SkipEmptyParts)) {
                const QString tentativa = linha.isEmpty() ? palavra : linha + u' ' + palavra;
                if (cabe(tentativa)) {
                    linha = tentativa;
                    continue;
                }
                if (!linha.isEmpty())
                    linhas << linha;
                linha.clear();
                while (!cabe(palavra)) {
                    // At least one character is taken per turn, so the loop advances even when a
                    // single character is too wide. A word of 25 equal characters with room for 10
                    // becomes pieces of 10, 10 and 5, and the last piece stays open for the next
                    // word.
                    qsizetype n = 1;
                    while (n < palavra.size() && cabe(palavra.left(n + 1)))
                        ++n;
                    linhas << palavra.left(n);
                    palavra = palavra.mid(n);
                }
                linha = palavra;
            }
            // Closes the paragraph, also an empty one, which keeps blank lines between paragraphs.
            // Blank lines at the end are removed below, so a text made of nothing but line ends
            // gives an empty list.
            linhas << linha;
        }
        while (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }

private:
    bool cabe(const QString& t) const { return m_metricas.horizontalAdvance(t) <= m_largura; }
    QFontMetricsF m_metricas;
    double m_largura;
};

// The order is a contract with LinhasDanfe, which fills cells by index: 0 is the part, 15 the free
// text and 16 to 19 the duplicates. The page header handler also reads the part at index 0, so a
// new column must not shift these.
const QStringList ColunasDanfe {"PARTE", "CODIGO", "DESCRICAO", "NCM", "CST", "CFOP", "UN", "QUANTIDADE", "VUNITARIO",
                                "VTOTAL", "BCICMS", "VICMS", "VIPI", "PICMS", "PIPI", "TEXTO", "DUP1", "DUP2", "DUP3",
                                "DUP4"};

QString duplicataDanfe(const DuplicataDanfe& d)
{
    return juntaDanfe({QStringLiteral("Nº ") + d.numero, QStringLiteral("Venc. ") + d.vencimento,
                       QStringLiteral("R$ ") + d.valor}, QStringLiteral(" "));
}

} // namespace

reports::Layout LayoutDanfe(bool paisagem)
{
    // The layout has to contain a second group, whose header is the parts' header holding the item
    // captions.
    reports::Layout l = reports::Layout::carrega(reports::Layout::caminho(QStringLiteral("nfe_legacy"), QStringLiteral("DanfeNFe")));
    // The band of a part going on over the next page repeats the item captions.
    reports::Secao& bloco = l.grupos[1].cabecalho;
    for (const reports::Elemento& e : std::as_const(bloco.elementos))
        if (e.nome.startsWith(QStringLiteral("i_col"))) {
            reports::Elemento copia = e;
            // The first two characters, "i_", give way to "cont_", the prefix the page header
            // handler looks for. The height moves with the constants: a caption at 2720 lands at
            // 2660, inside the band between 2440 and 2940.
            copia.nome = QStringLiteral("cont_") + e.nome.mid(2);
            copia.y = e.y - LegendasNoBlocoDanfe + LegendasNaFaixaDanfe;
            l.cabecalhoPagina.elementos << copia;
        }
    if (paisagem) {
        l.pagina.paisagem = true;
        // The factor is 16038 / 11106, about 1.444. It is applied after the captions were copied,
        // so the copies are stretched along with the rest; heights stay as they are.
        const double fator = double(LarguraPaisagemDanfe) / LarguraRetratoDanfe;
        for (reports::Secao* s : l.secoes())
            for (reports::Elemento& e : s->elementos) {
                // The right edge is scaled and rounded, and the width follows from it, so columns
                // that touched still touch. An element at 100 with width 101 ends at 201, scaled
                // to 290; the neighbour starting at 201 is moved to 290 as well.
                const int direita = int(std::lround((e.x + e.largura) * fator));
                e.x = int(std::lround(e.x * fator));
                e.largura = direita - e.x;
            }
    }
    return l;
}

core::Registros LinhasDanfe(const DadosDanfe& d, const reports::Layout& layout)
{
    // The wrappers take font and width from the elements that will print the text. If the layout
    // lacks such an element, its texts go out uncut in a single row.
    std::optional<QuebraDanfe> descricao, texto;
    for (const reports::Elemento& e : layout.detalhe.elementos) {
        if (e.nome == u"itDescricao")
            descricao.emplace(e);
        if (e.nome == u"linTexto")
            texto.emplace(e);
    }
    QVector<QVector<QVariant>> linhas;
    const int colunas = int(ColunasDanfe.size());
    auto linhaDeTexto = [&](const QString& parte, const QString& t) {
        QVector<QVariant> l(colunas);
        l[0] = parte;
        l[15] = t;
        linhas << l;
    };
    if (!d.fatura.isEmpty())
        linhaDeTexto(ParteFaturaDanfe, d.fatura);
    // Four duplicates share a row: six of them make one full row and a second with two, whose
    // other two cells stay empty.
    for (qsizetype i = 0; i < d.duplicatas.size(); i += 4) {
        QVector<QVariant> l(colunas);
        l[0] = ParteFaturaDanfe;
        for (qsizetype j = 0; j < 4 && i + j < d.duplicatas.size(); ++j)
            l[16 + j] = duplicataDanfe(d.duplicatas[i + j]);
        linhas << l;
    }
    linhas.reserve(linhas.size() + d.itens.size());
    for (const ItemDanfe& it : d.itens) {
        QString completa = it.descricao;
        if (!it.adicional.isEmpty())
            completa += u'\n' + it.adicional;
        // The additional text was put behind a line end, so it starts on a line of its own. A
        // description cut into three lines gives one complete row and two further rows.
        const QStringList partes = descricao ? descricao->linhas(completa) : QStringList {completa};
        QVector<QVariant> l(colunas);
        l[0] = ParteItensDanfe;
        l[1] = it.codigo;
        // value(0) yields an empty text when the wrapper returned no line, where plain indexing
        // would be out of range.
        l[2] = partes.value(0);
        l[3] = it.ncm;
        l[4] = it.cst;
        l[5] = it.cfop;
        l[6] = it.unidade;
        l[7] = it.quantidade;
        l[8] = it.valorUnitario;
        l[9] = it.valorTotal;
        l[10] = it.baseIcms;
        l[11] = it.valorIcms;
        l[12] = it.valorIpi;
        l[13] = it.aliquotaIcms;
        l[14] = it.aliquotaIpi;
        linhas << l;
        // Continuation rows carry just the part and the text. The part is needed to keep them with
        // their item's part; the amounts stay empty so that they are not printed twice.
        for (qsizetype p = 1; p < partes.size(); ++p) {
            QVector<QVariant> c(colunas);
            c[0] = ParteItensDanfe;
            c[2] = partes[p];
            linhas << c;
        }
    }
    if (!d.informacoes.isEmpty())
        for (const QString& t : texto ? texto->linhas(d.informacoes) : QStringList {d.informacoes})
            linhaDeTexto(ParteAdicionaisDanfe, t);
    return core::Registros(ColunasDanfe, linhas);
}

reports::Relatorio MontaDanfe(const DadosDanfe& d, const QString& arquivoLogo, bool paisagem)
{
    reports::Layout layout = LayoutDanfe(paisagem);
    // Has to come before the layout is moved into the report, as the row texts are measured with
    // its elements; the variable must not be used after the move.
    core::Registros linhas = LinhasDanfe(d, layout);
    reports::Relatorio r(std::move(layout));
    r.defineRegistros(linhas);
    auto texto = [&r](const char* nome, const QString& valor) { r.elemento(QString::fromLatin1(nome)).texto = valor; };

    // The texts go in through a single arg call, which replaces the markers in one pass. With
    // chained calls, a "%2" inside a name would be taken for a marker.
    texto("canRecebemos", QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL "
                                         "ELETRÔNICA INDICADA AO LADO. EMISSÃO: %2 VALOR TOTAL: R$ %3 "
                                         "DESTINATÁRIO: %4 - %5")
                              .arg(d.emitNome, d.emissao, d.vNF, d.destNome,
                                   juntaDanfe({d.destEndereco, d.destBairro,
                                               juntaDanfe({d.destMunicipio, d.destUf}, "/")}, " - ")));
    texto("canNumero", QStringLiteral("Nº ") + d.numero);
    texto("canSerie", QStringLiteral("SÉRIE ") + d.serie);

    // Without an existing file the element keeps what the layout gives it.
    if (!arquivoLogo.isEmpty() && QFileInfo(arquivoLogo).isFile())
        r.elemento(QStringLiteral("emiLogo")).imagem = QImage(arquivoLogo);
    texto("emiNome", d.emitNome);
    texto("emiEndereco", d.emitEndereco);
    texto("emiBairroCidade", d.emitBairroCidade);
    texto("emiFone", d.emitFone);
    texto("danfeTipo", d.tipo);
    texto("danfeNumero", QStringLiteral("Nº ") + d.numero);
    texto("danfeSerie", QStringLiteral("SÉRIE ") + d.serie);
    texto("chvBarras", d.chave);
    texto("chvTexto", ChaveEmGrupos(d.chave));
    texto("natOp", d.natureza);
    texto("protocolo", d.protocolo);
    texto("emiIe", d.emitIe);
    texto("emiIeSt", d.emitIeSt);
    texto("emiDoc", d.emitDocumento);

    texto("destNome", d.destNome);
    texto("destDoc", d.destDocumento);
    texto("destEmissao", d.emissao);
    texto("destEndereco", d.destEndereco);
    texto("destBairro", d.destBairro);
    texto("destCep", d.destCep);
    texto("destSaida", d.saida);
    texto("destMunicipio", d.destMunicipio);
    texto("destFone", d.destFone);
    texto("destUf", d.destUf);
    texto("destIe", d.destIe);
    texto("destHora", d.horaSaida);

    // The pointers refer to fields of d and are used just in the loop below. The "i_" names place
    // these elements in the header of the items part, where the handler for that header makes them
    // visible.
    const std::pair<const char*, const QString*> totais[] = {
        {"i_vBC", &d.vBC}, {"i_vICMS", &d.vICMS}, {"i_vBCST", &d.vBCST}, {"i_vST", &d.vST}, {"i_vII", &d.vII},
        {"i_vICMSUFRemet", &d.vICMSUFRemet}, {"i_vFCPUFDest", &d.vFCPUFDest}, {"i_vPIS", &d.vPIS},
        {"i_vProd", &d.vProd}, {"i_vFrete", &d.vFrete}, {"i_vSeg", &d.vSeg}, {"i_vDesc", &d.vDesc},
        {"i_vOutro", &d.vOutro}, {"i_vIPI", &d.vIPI}, {"i_vICMSUFDest", &d.vICMSUFDest},
        {"i_vTotTrib", &d.vTotTrib}, {"i_vCOFINS", &d.vCOFINS}, {"i_vNF", &d.vNF},
        {"i_transNome", &d.transNome}, {"i_transFrete", &d.transFrete}, {"i_transAntt", &d.transAntt},
        {"i_transPlaca", &d.transPlaca}, {"i_transPlacaUf", &d.transPlacaUf}, {"i_transDoc", &d.transDocumento},
        {"i_transEndereco", &d.transEndereco}, {"i_transMunicipio", &d.transMunicipio}, {"i_transUf", &d.transUf},
        {"i_transIe", &d.transIe}, {"i_volQuantidade", &d.volQuantidade}, {"i_volEspecie", &d.volEspecie},
        {"i_volMarca", &d.volMarca}, {"i_volNumeracao", &d.volNumeracao}, {"i_volPesoBruto", &d.volPesoBruto},
        {"i_volPesoLiquido", &d.volPesoLiquido}};
    for (const auto& [nome, valor] : totais)
        texto(nome, *valor);

    // The parts' header shows the elements of its part (by their prefix) at the part's height.
    r.aoFormatar(QStringLiteral("parte.cabecalho"), [](reports::Formatacao& f) {
        // One section serves the three parts, so visibility and height are set afresh at each
        // call; otherwise the state of the part before would remain. The items part needs 2980
        // units for its boxes and captions, the other two 260.
        const QString parte = f.texto(QStringLiteral("PARTE"));
        const QString prefixo = parte == ParteFaturaDanfe ? QStringLiteral("f_")
                              : parte == ParteItensDanfe  ? QStringLiteral("i_")
                                                          : QStringLiteral("a_");
        for (reports::Elemento& e : f.secao().elementos)
            e.visivel = e.nome.startsWith(prefixo);
        f.secao().altura = parte == ParteItensDanfe ? 2980 : 260;
    });
    // A page that goes on with a part begun on an earlier page shows the part's
    // caption again (and the item captions). A page that begins a part shows
    // none: the part's own header follows, unless that header was left at the
    // foot of the page before and only its first row moved over (the detail of
    // that row was formatted already).
    auto ultimoDetalhe = std::make_shared<int>(-1);
    // The handlers share this counter through copies of the pointer, so it outlives this function
    // along with the report. Resetting it at the report header keeps a second formatting run from
    // starting with the last row of the one before.
    r.aoFormatar(QStringLiteral("cabecalhoRelatorio"), [ultimoDetalhe](reports::Formatacao&) { *ultimoDetalhe = -1; });
    r.aoFormatar(QStringLiteral("detalhe"), [ultimoDetalhe](reports::Formatacao& f) { *ultimoDetalhe = f.linha(); });
    r.aoFormatar(QStringLiteral("cabecalhoPagina"), [ultimoDetalhe](reports::Formatacao& f) {
        const int linha = f.linha();
        QString parte;
        bool continua = false;
        // The first page has no earlier page to continue, and a negative row number means there is
        // no row to look at.
        if (f.pagina() > 1 && linha >= 0) {
            const core::Registros& rs = f.registro();
            parte = rs.texto(QStringLiteral("PARTE"));
            // Take rows 0 and 1 in part 1 and rows 2 to 9 in part 2. A page starting at row 5
            // shows the band, as row 4 is of the same part. A page starting at row 2 shows it just
            // when the detail of row 2 was the last one formatted, that is, when its header stayed
            // behind.
            const bool primeira = linha == 0 || rs.linha(linha - 1).value(0).toString() != parte;
            continua = !primeira || *ultimoDetalhe == linha;
        }
        for (reports::Elemento& e : f.secao().elementos) {
            if (e.nome == u"contTitulo") {
                e.visivel = continua;
                e.texto = parte == ParteFaturaDanfe ? QStringLiteral("FATURA / DUPLICATAS (CONTINUAÇÃO)")
                        : parte == ParteItensDanfe  ? QStringLiteral("DADOS DO PRODUTO / SERVIÇO (CONTINUAÇÃO)")
                                                    : QStringLiteral("DADOS ADICIONAIS - INFORMAÇÕES COMPLEMENTARES (CONTINUAÇÃO)");
            } else if (e.nome.startsWith(QStringLiteral("cont_"))) {
                e.visivel = continua && parte == ParteItensDanfe;
            }
        }
        // Set in both cases, because the section keeps the height of the page before.
        f.secao().altura = continua ? CabecalhoComFaixaDanfe : CabecalhoDanfe;
    });
    // Counted after the handlers are registered, since the heights they set decide how many rows
    // fit on a page. With three pages the suffix is "/3".
    const int paginas = r.contaPaginas();
    r.elemento(QStringLiteral("danfeFolha")).sufixo = QStringLiteral("/") + QString::number(paginas);
    return r;
}

} // namespace nfe_legacy::transmission
