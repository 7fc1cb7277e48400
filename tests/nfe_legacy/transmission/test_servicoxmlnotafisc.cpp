// The own firm's monthly service notes in the edit of the generated XML: with
// the rewrite on, the note the monthly run wrote, built by the generation's
// builders and the NF-e control, gets the firm's emitter, the single service
// item and the ISSQN totals of layout 4.00 and conforms to its schema; with
// the rewrite off it keeps the control's layout; an emitter setting that is
// not one emit element refuses the note and leaves its file alone.
#include "cenariogeracaonotafisc.h"

#include "nfe_legacy/transmission/ajustaxmlnotafisc.h"
#include "nfe_legacy/transmission/icmsnotafisc.h"
#include "nfe_legacy/transmission/notasmesnotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"

#include "platform/caminhos.h"
#include "platform/relogio.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdarg>

using namespace cenariogeracaonotafisc;

namespace {

// Each geraXml call names this same file, so a note's content has to be read before the next call;
// that is why Gerada carries the bytes and not a path.
const QString ARQUIVO = "C:\\nfe\\arquivos\\mensal.xml";
// The clock is fixed here so that dCompet is known (2026-03-02) and so that a reference date
// counts as this month (the default of geraNotas) or an earlier one (January).
const QDateTime AGORA_SERVICO(QDate(2026, 3, 2), QTime(9, 30, 0));
// The order of the children matters: the same fields in another order are refused, as the second
// test shows. The text has no line break because configura writes it as one KEY:value line.
const QString EMITENTE =
    "<emit><CNPJ>11222333000181</CNPJ><xNome>TOVINEX SISTEMAS LTDA</xNome><xFant>TOVINEX</xFant><enderEmit>"
    "<xLgr>RUA DAS FLORES</xLgr><nro>120</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
    "<UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><fone>1133334444</fone></enderEmit>"
    "<IE>110042490114</IE><IM>12345</IM><CNAE>6201501</CNAE><CRT>1</CRT></emit>";

xmlSchemaPtr esquemaServico()
{
    // The schema is parsed on the first call and the pointer is then shared by later validations,
    // so callers must not free it.
    static xmlSchemaPtr s = [] {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(KORVANTO_DADOS_NFE "/nfe-xsd-4.00/nfe_v4.00.xsd");
        xmlSchemaPtr e = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        return e;
    }();
    return s;
}

// The printf-like shape is what libxml2 asks of an error handler. ctx is the QString given to
// xmlSchemaSetValidErrors; messages are appended, so one validation can gather several.
void erroEsquemaServico(void* ctx, const char* msg, ...)
{
    va_list ap;
    va_start(ap, msg);
    char linha[1024];
    // The size limit cuts a message longer than 1023 bytes instead of writing past the buffer.
    vsnprintf(linha, sizeof linha, msg, ap);
    va_end(ap);
    static_cast<QString*>(ctx)->append(QString::fromUtf8(linha));
}

// The note read back: XPath values with the prefix "n", and its schema errors
// once a signature (of the signature's own schema, its values stand-ins) is in.
struct NotaServico {
    // Owned by this object and freed in its destructor. It is null when the bytes are not
    // well-formed, which errosDoEsquema reports as an error text.
    xmlDocPtr doc = nullptr;
    explicit NotaServico(const QByteArray& c)
    {
        // NONET keeps the parser from fetching anything over the network; NOBLANKS drops the text
        // nodes that are only indentation.
        doc = xmlReadMemory(c.constData(), int(c.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    }
    ~NotaServico()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    QString valor(const QString& xpath) const
    {
        xmlXPathContextPtr xp = xmlXPathNewContext(doc);
        xmlXPathRegisterNs(xp, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
        // string() takes the first matching node and gives an empty text when nothing matches, so
        // a missing element and an empty one look the same to the caller.
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST("string(" + xpath + ")").toUtf8().constData(), xp);
        // The text belongs to the XPath object, so it is copied before that object is freed.
        const QString s = r && r->stringval ? QString::fromUtf8(reinterpret_cast<const char*>(r->stringval)) : QString();
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(xp);
        return s;
    }
    // Gives the child element names of the first match, in document order and joined by commas, so
    // one comparison checks presence, order and the absence of extra fields.
    QString filhos(const QString& xpath) const
    {
        xmlXPathContextPtr xp = xmlXPathNewContext(doc);
        xmlXPathRegisterNs(xp, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), xp);
        QStringList l;
        if (r && r->nodesetval && r->nodesetval->nodeNr > 0)
            for (xmlNodePtr c = r->nodesetval->nodeTab[0]->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE)
                    l << QString::fromUtf8(reinterpret_cast<const char*>(c->name));
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(xp);
        return l.join(',');
    }
    QString errosDoEsquema() const
    {
        if (!doc)
            return "not well-formed";
        // The signature is added to a deep copy, so valor and filhos go on reading the note as the
        // file had it.
        xmlDocPtr copia = xmlCopyDoc(doc, 1);
        // The signature's Reference must point at the note's own Id, written as "#" plus this
        // value.
        const QByteArray id = valor("/n:NFe/n:infNFe/@Id").toUtf8();
        const QByteArray assinatura =
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
            "<Reference URI=\"#" + id + "\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
            "<DigestValue>AAAA</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
        xmlDocPtr sig = xmlReadMemory(assinatura.constData(), int(assinatura.size()), nullptr, nullptr, XML_PARSE_NONET);
        // The node is copied into the target document before it is attached, so freeing sig
        // afterwards leaves nothing dangling. It becomes the root's last child, after infNFe.
        xmlAddChild(xmlDocGetRootElement(copia), xmlDocCopyNode(xmlDocGetRootElement(sig), copia, 1));
        xmlFreeDoc(sig);
        QString erros;
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquemaServico());
        // Errors and warnings go to the same handler and the same text.
        xmlSchemaSetValidErrors(vc, erroEsquemaServico, erroEsquemaServico, &erros);
        const int r = xmlSchemaValidateDoc(vc, copia);
        xmlSchemaFreeValidCtxt(vc);
        xmlFreeDoc(copia);
        // The fallback "invalid" keeps a failed validation that gave no message from being taken
        // for a conforming note, since an empty result means success.
        return r == 0 ? QString() : (erros.isEmpty() ? QString("invalid") : erros);
    }
};

struct ServicoXml : GeracaoNotaFisc {
    ServicoXml()
    {
        platform::fixaAgora(AGORA_SERVICO);
        insere("EMPRESAS", firmaValida());
        // CLILIMITE is the amount the tests expect as the note's total: 1500.5 comes out as
        // 1500.50 here, and 200 as 200.00 for the next customer.
        insere("CLIENTES", com(clienteValido(), {{"CLIBOLETO", "S"}, {"CLISTATUS", "A"}, {"CLILIMITE", 1500.5},
                                                 {"CLINOTA", "S"}}));
        // The state differs from the firm's SP, which is what leads to CFOP 6933 instead of 5933
        // on this customer's note.
        insere("CLIENTES", com(clienteValido(), {{"CLICOD", 11}, {"CLIUF", "RJ"}, {"CLICID", "RIO DE JANEIRO"}, {"CLIIE", "ISENTO"},
                                                 {"CLIBOLETO", "S"}, {"CLISTATUS", "A"}, {"CLILIMITE", 200},
                                                 {"CLINOTA", "S"}}));
        // With the rewrite off the item keeps this product's code, so cProd 999999999 is the
        // tests' sign of an unedited note.
        insere("PRODUTOS", {{"PROD_CODIGO", "999999999"}, {"PROD_EAN", ""}, {"PROD_NOME", "SERVICO"},
                            {"PROD_UNIDADE", "SV"}, {"PROD_NCM", "99999999"}});
        GravaRegistroNfe(registronfe::VerProc, "KORV 4.0");
        configura("S", EMITENTE);
    }
    // Gives the real clock back, so that later tests do not inherit the fixed moment.
    ~ServicoXml() override { platform::fixaAgora(std::nullopt); }
    // Rewrites the whole settings file, so a test can switch the rewrite or the emitter between
    // two geraXml calls on the same stored note.
    void configura(const QString& reescreve, const QString& emitente)
    {
        core::ini().ARQUIVO_CONFIG = "C:\\CONFIG_korvanto.INI";
        // The file is written in Latin-1, which the accents of the service text depend on. Its "&"
        // is raw here and has to reach the XML escaped, or the note would not parse.
        amb.escreve("C:\\CONFIG_korvanto.INI",
                    ("NFE_NOTAS_MES_CNPJ:11.222.333/0001-81\r\nNFE_NOTAS_MES_UF:SP\r\nNFE_NOTAS_MES_MUNICIPIO:3550308\r\n"
                     "NFE_NOTAS_MES_REESCREVE_XML:" + reescreve + "\r\nNFE_NOTAS_MES_EMITENTE:" + emitente
                     + "\r\nNFE_NOTAS_MES_SERVICO:SUPORTE MENSAL & MANUTENÇÃO DE SISTEMA\r\n")
                        .toLatin1());
    }
    // The monthly run's notes: 1 (customer 10, SP) and 2 (customer 11, RJ), of a reference month.
    void geraNotas(const QDate& referencia = AGORA_SERVICO.date())
    {
        // The answer is the count of notes made, one for each customer. A failed ASSERT returns
        // from this helper only, not from the test that called it.
        ASSERT_EQ(GravaNotasMes(cx(), "1", LeConfiguracaoNotasMes(), referencia, AGORA_SERVICO), 2);
    }
    // The note built as the generation builds it, written by the control and
    // edited; the control's and the edit's answers and the file.
    struct Gerada {
        // An empty ajuste means an accepted edit, but it is also what remains when the control did
        // not answer "OK", so resposta has to be looked at as well.
        QString resposta, ajuste;
        QByteArray conteudo;
    };
    Gerada geraXml(const QString& numero)
    {
        const std::optional<NotaNFe> lida = NotaNFe::Le("1", "1", numero);
        EXPECT_TRUE(lida.has_value());
        // A function that returns a value cannot use ASSERT, so a missing note is recorded as a
        // failure above and the work goes on with a blank one.
        const NotaNFe nota = lida.value_or(NotaNFe());
        DadosNFeControle d;
        // The emitter is loaded from the note's firm before MontaVETOR_EMIT, which is handed only
        // d. The recipient and the transport follow the same order of filling first and building
        // after.
        EXPECT_TRUE(PREENCHE_DADOS_EMITENTE(nota["NFE_EMITENTE"])) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_IDE(d, nota);
        MontaVETOR_EMIT(d);
        EXPECT_TRUE(PREENCHE_DADOS_DESTINATARIO(nota["NFE_DESTINATARIO"])) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_DEST(d, nota);
        const QList<ItemNFe> itens = LeItensNotaFisc(nota.codigo(), nota["NFE_EMITENTE"]);
        // The item vector gets its size before the loop, which fills it by index.
        DimensionaVETOR_DET(d, int(itens.size()));
        const NotaDosItensNotaFisc dosItens = NotaDosItensDe(nota);
        const QString padrao = CstPadraoDoEmitenteNotaFisc();
        const auto aliquotas = nfe::transmission::TabelaAliquotas::Le();
        const auto cest = nfe::transmission::TabelaCest::Le();
        for (int i = 0; i < itens.size(); ++i) {
            PreencheItemNotaFisc(d, i, itens[i], dosItens);
            const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(itens[i], padrao);
            // An item without ICMS entries skips just this step. The two ICMS builders take the
            // item's number from 1, while PreencheItemNotaFisc and MarcaCestItemNotaFisc take its
            // index from 0.
            if (e)
                MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, i + 1, itens[i], e->origem);
            MontaIcmsUfDestItemOCX(d, i + 1, aliquotas);
            MarcaCestItemNotaFisc(d, i, cest);
        }
        // The charges are spread over the items once all of them are filled and before the totals
        // are built.
        RateiaEncargosNotaFisc(d, itens, nota, dosItens.casas);
        MontaVETOR_TOTAL(d, nota);
        PREENCHE_DADOS_TRANSPORTE(nota);
        MontaVETOR_TRANSP(d);
        MontaVETOR_INFADIC(d, nota);
        EXPECT_TRUE(MontaVETOR_COBR(d, nota)) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_EXTRA(d);
        OCXNFe ocx;
        ocx.UnidadeFederada = "SP";
        ocx.UnidadeFederadaCodigo = "35";
        ocx.Ambiente = "1";
        ocx.VerProc = "KORV 4.0";
        ocx.CNPJ = "11222333000181";
        ocx.TipoDanfe = "1";
        // This is an index from 0, so a note of one item gives 0.
        ocx.IndiceUltimoItem = qint16(d.itens() - 1);
        ocx.ChaveNFe = nota["NFE_CHAVEACESSO"];
        ocx.ArquivoXml = ARQUIVO;
        Gerada g;
        g.resposta = ocx.GerarNFe(d);
        // The edit works on the file the control wrote, so it runs only after an "OK".
        if (g.resposta == "OK")
            g.ajuste = AjustaXmlGeradoOCX(ocx.ArquivoXml, nota.codigo(), "1", d);
        g.conteudo = QFile::exists(platform::caminho(ARQUIVO)) ? amb.le(ARQUIVO) : QByteArray();
        return g;
    }
};

const QString SIMPLES_SERVICO = "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL, NAO GERA DIREITO A "
                                "CREDITO FISCAL DE IPI. (EM CONFORMIDADE PORTARIA CAT NUMERO 162-2008, ART 41, "
                                "COMUNICADO CAT NUMERO 56-2008).";

} // namespace

// The rewrite on: the firm's emitter, one service item with CFOP 5933 in the
// state and 6933 to another, ISSQN and its totals in layout 4.00's shapes, no
// freight, the Simples text (after the reference of an earlier month); the
// note conforms to the schema.
TEST_F(ServicoXml, NotaDeServicoReescritaValida)
{
    // January lies before the fixed March date, so the additional text must start with the
    // reference to that month.
    geraNotas(QDate(2026, 1, 1));
    struct Caso {
        const char* numero;
        const char* cfop;
        const char* total;
    };
    for (const Caso& c : {Caso {"1", "5933", "1500.50"}, Caso {"2", "6933", "200.00"}}) {
        SCOPED_TRACE(c.numero);
        const Gerada g = geraXml(c.numero);
        ASSERT_EQ(g.resposta, "OK");
        ASSERT_EQ(g.ajuste, "");
        const NotaServico n(g.conteudo);
        EXPECT_EQ(n.errosDoEsquema(), "");
        EXPECT_EQ(n.valor("//n:emit/n:xNome") + "|" + n.valor("//n:emit/n:IM") + "|" + n.valor("//n:emit/n:CRT"),
                  "TOVINEX SISTEMAS LTDA|12345|1");
        // The list is exact: a field missing, added or out of order fails here by name, which is
        // easier to read than the schema's message.
        EXPECT_EQ(n.filhos("//n:det/n:prod"), "cProd,cEAN,xProd,NCM,CFOP,uCom,qCom,vUnCom,vProd,cEANTrib,uTrib,qTrib,"
                                              "vUnTrib,indTot");
        // The "&" is compared after parsing, so it shows that the setting's raw character was
        // escaped once and not twice.
        EXPECT_EQ(n.valor("//n:det/n:prod/n:xProd") + "|" + n.valor("//n:det/n:prod/n:CFOP") + "|"
                      + n.valor("//n:det/n:prod/n:vProd") + "|" + n.valor("//n:det/@nItem"),
                  QString("SUPORTE MENSAL & MANUTENÇÃO DE SISTEMA|") + c.cfop + "|" + c.total + "|1");
        // The unit value has ten decimals: "1500.50" followed by eight zeros is 1500.5000000000.
        EXPECT_EQ(n.valor("//n:det/n:prod/n:vUnCom"), QString(c.total) + "00000000");
        EXPECT_EQ(n.filhos("//n:det/n:imposto/n:ISSQN"), "vBC,vAliq,vISSQN,cMunFG,cListServ,indISS,indIncentivo");
        EXPECT_EQ(n.valor("//n:ISSQN/n:cListServ") + "|" + n.valor("//n:ISSQN/n:cMunFG"), "01.07|3550308");
        // dCompet follows the fixed date of the run and not the January reference.
        EXPECT_EQ(n.valor("//n:ICMSTot/n:vNF") + "|" + n.valor("//n:ISSQNtot/n:vServ") + "|"
                      + n.valor("//n:ISSQNtot/n:dCompet") + "|" + n.valor("//n:transp/n:modFrete"),
                  QString(c.total) + "|" + c.total + "|2026-03-02|9");
        EXPECT_EQ(n.valor("//n:infAdic/n:infCpl"), "REFERENTE AO MES DE JANEIRO " + SIMPLES_SERVICO);
    }
}

// The current month has no reference: the text starts with the Simples text.
// With the rewrite off the note keeps the control's layout. An emitter
// setting not well formed, or of two elements, or of another element:
// refused, the control's file left as it was.
TEST_F(ServicoXml, SemReescritaEEmitenteRuim)
{
    geraNotas();
    {
        const Gerada g = geraXml("1");
        ASSERT_EQ(g.ajuste, "");
        EXPECT_EQ(NotaServico(g.conteudo).valor("//n:infAdic/n:infCpl"), SIMPLES_SERVICO);
    }
    // The stored note stays the same; only the setting changes before it is generated again.
    configura("N", EMITENTE);
    {
        const Gerada g = geraXml("1");
        ASSERT_EQ(g.resposta, "OK");
        const NotaServico n(g.conteudo);
        // PADARIA ESTRELA is the name from the firm's own record, not the one in the emitter
        // setting.
        EXPECT_EQ(n.valor("//n:det/n:prod/n:cProd") + "|" + n.valor("//n:emit/n:xNome"),
                  "999999999|PADARIA ESTRELA");
        // Nothing stands before the bar because valor gives an empty text for the ISSQNtot that
        // this layout lacks.
        EXPECT_EQ(n.valor("//n:ISSQNtot/n:vServ") + "|" + n.valor("//n:ICMSTot/n:vNF"), "|1500.50");
    }
    const QString recusa = "A configuração NFE_NOTAS_MES_EMITENTE: não é um elemento emit da NF-e bem formado (CNPJ, "
                           "xNome, xFant, enderEmit, IE, IM, CNAE e CRT nessa ordem); a nota de serviço não foi "
                           "alterada.";
    // In order: an unclosed element, two roots, another element, xNome before CNPJ, and an empty
    // setting.
    for (const QString& ruim : {QString("<emit><CNPJ>1</CNPJ>"), EMITENTE + EMITENTE, QString("<dest>") + "</dest>",
                                QString("<emit><xNome>X</xNome><CNPJ>1</CNPJ><enderEmit/><IE>1</IE><CRT>1</CRT></emit>"),
                                QString()}) {
        SCOPED_TRACE(ruim.toStdString());
        configura("S", ruim);
        const Gerada g = geraXml("1");
        // The control still answers "OK"; the refusal shows only in the edit's answer.
        ASSERT_EQ(g.resposta, "OK");
        EXPECT_EQ(g.ajuste, recusa);
        EXPECT_EQ(NotaServico(g.conteudo).valor("//n:det/n:prod/n:cProd"), "999999999");
    }
}
