// The NF-e XML of the older NF-e window's control and its edit before signing:
// fixture notes on the test server built through the generation's steps,
// written by the control, edited, signed with the firm's test certificate,
// checked against the layout's schema by xmllint and read back by XPath.
#include "assinaturadeteste.h"
#include "cenariogeracaonotafisc.h"

#include "nfe_legacy/transmission/ajustaxmlnotafisc.h"
#include "nfe_legacy/transmission/escritanfeocx.h"
#include "nfe_legacy/transmission/icmsnotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"

#include "platform/caminhos.h"
#include "platform/instalacao.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

using namespace cenariogeracaonotafisc;

namespace {

// Series in three digits followed by the number in nine, so series 1 and number 123 give
// 001000000123. Item, duplicate, declaration and coupon rows are inserted under this text, and
// gera() looks the items up by nota.codigo(), so the two have to agree or the note comes out
// without items.
const QString CODIGO = "001000000123";
// A Windows path as the window uses it. platform::caminho turns it into the local file, which is
// needed wherever a test goes to Qt directly instead of through amb.
const QString ARQUIVO = "C:\\nfe\\arquivos\\nota.xml";

// A parsed note: its schema errors once signed, and XPath reads with the
// prefix "n".
class NotaXml {
public:
    // Parses without network access and drops blank text nodes. When parsing fails both pointers
    // stay null, so a test has to look at lido() before it trusts a read. The original bytes are
    // kept because the schema check writes them out again, not a new saving of the tree.
    explicit NotaXml(const QByteArray& conteudo) : m_conteudo(conteudo)
    {
        m_doc = xmlReadMemory(conteudo.constData(), int(conteudo.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!m_doc)
            return;
        m_xp = xmlXPathNewContext(m_doc);
        // XPath 1.0 has no default namespace: an unprefixed name matches only elements in no
        // namespace. Without this registration a path such as //n:det could not be evaluated.
        xmlXPathRegisterNs(m_xp, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
    }
    ~NotaXml()
    {
        // The context refers to the document, so it goes first. Both belong to this object, and
        // either may be null after a failed parse.
        if (m_xp)
            xmlXPathFreeContext(m_xp);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    bool lido() const { return m_doc != nullptr; }

    // Empty when the note, signed by the control with the firm's test
    // certificate, passes xmllint's check against the layout's schema; else
    // the signing's refusal or xmllint's messages.
    QString errosDoEsquema() const
    {
        // Writes the note to a file of its own, signs that one and hands the signed text to
        // xmllint. The signature is needed because the layout's schema requires it after infNFe,
        // so an unsigned note would fail however good its content is. The note under test at
        // ARQUIVO is not touched.
        if (!m_doc)
            return "not well-formed";
        const QString arquivo = "C:\\NFEAPP\\conferencia\\nota.xml";
        const QString local = platform::caminho(arquivo);
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile f(local);
        if (!f.open(QIODevice::WriteOnly) || f.write(m_conteudo) != m_conteudo.size())
            return "not written";
        // Closing flushes what QFile still buffers. The signing below opens the file by its path
        // and would otherwise see it cut short.
        f.close();
        testsupport::InstalaAssinaturaDeTeste("11222333000181");
        GravaRegistroNfe(registronfe::PathPrincipal, "C:\\NFEAPP");
        // A control separate from the one that generated the note. It needs only the firm's CNPJ,
        // the same one for which the test certificate has just been installed.
        OCXNFe ocx;
        ocx.CNPJ = "11222333000181";
        const QString assinado = ocx.AssinarXml(arquivo, "infNFe");
        // AssinarXml answers with one string for both outcomes, the signed XML or a message
        // starting with "Erro". The message is returned as it is, so it shows up in the failed
        // comparison with the empty string.
        if (assinado.startsWith("Erro"))
            return assinado;
        return testsupport::ErrosXmllint(assinado, KORVANTO_DADOS_NFE "/nfe-xsd-4.00/nfe_v4.00.xsd");
    }

    // Reads through XPath's string(), which gives the first match in document order and an empty
    // text when nothing matches. A missing element and an empty one therefore look the same here;
    // tests that care about presence use conta() or filhos().
    QString valor(const char* xpath) const { return valorEm(m_doc, xpath); }
    // The temporary QByteArray lives until the end of the full expression, so the pointer stays
    // valid for the whole call.
    QString valor(const QString& xpath) const { return valor(xpath.toUtf8().constData()); }
    int conta(const QString& xpath) const
    {
        // Counts the matches. -1 stands for an expression that gave no node set, for example a
        // misspelt one, so that it cannot pass for an expected count of 0.
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), m_xp);
        const int n = r && r->nodesetval ? r->nodesetval->nodeNr : -1;
        xmlXPathFreeObject(r);
        return n;
    }
    // The names of an element's children, in order.
    QString filhos(const QString& xpath) const
    {
        // Looks at the first match alone and takes local names without their prefix. Comparing the
        // joined list checks presence, absence and order at once, which matters because the
        // layout's groups are sequences. No match gives an empty text.
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), m_xp);
        QStringList l;
        if (r && r->nodesetval && r->nodesetval->nodeNr > 0)
            for (xmlNodePtr c = r->nodesetval->nodeTab[0]->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE)
                    l << QString::fromUtf8(reinterpret_cast<const char*>(c->name));
        xmlXPathFreeObject(r);
        return l.join(',');
    }

private:
    QString valorEm(xmlDocPtr doc, const char* xpath) const
    {
        xmlXPathContextPtr xp = xmlXPathNewContext(doc);
        xmlXPathRegisterNs(xp, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST(QByteArray("string(") + xpath + ")").constData(), xp);
        const QString v = r && r->stringval ? QString::fromUtf8(reinterpret_cast<const char*>(r->stringval)) : "<none>";
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(xp);
        return v;
    }

    QByteArray m_conteudo;
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_xp = nullptr;
};

// The document in those bytes as libxml2 saves it in UTF-8.
QByteArray gravadoPeloLibxml(const QByteArray& conteudo)
{
    // Unlike NotaXml this parse keeps blank text nodes, since the result is compared byte for byte
    // and a dropped blank would hide a difference.
    xmlDocPtr doc = xmlReadMemory(conteudo.constData(), int(conteudo.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return "not well-formed";
    xmlChar* saida = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &saida, &tamanho, "UTF-8");
    // Copies the bytes before xmlFree releases the buffer that libxml2 allocated for the caller.
    const QByteArray c(reinterpret_cast<const char*>(saida), tamanho);
    xmlFree(saida);
    xmlFreeDoc(doc);
    return c;
}

// The row of a plain sale that the tests vary through com(). Several columns hold the window's
// display text, of which the note takes the leading code: "9 - Sem Frete" becomes modFrete 9 and
// "1-NF-e Normal" finNFe 1.
Colunas notaBase()
{
    return {{"NFE_EMITENTE", "1"},
            {"NFE_SERIE", 1},
            {"NFE_NUMERO", 123},
            {"NFE_STATUS", "N"},
            {"NFE_DESTINATARIO", "10"},
            {"NFE_DESTTIPO", "C"},
            {"NFE_CODNUMERICO", "042"},
            {"NFE_NATUOPER", "VENDA DE MERCADORIA"},
            {"NFE_FORMAPAG", "0-À Vista"},
            {"NFE_DTEMISS", "2026-03-01 10:00:00"},
            {"NFE_TIPODOC", "1-Saida"},
            {"NFE_MUNICIPIO", "3550308"},
            {"NFE_FORMAEMISS", "1 - Normal"},
            {"NFE_FINALIDADEEMISS", "1-NF-e Normal"},
            {"NFE_TIPO_CONSUMIDOR", "0"},
            {"NFE_TIPO_VENDA", "1"},
            {"NFE_VALORFRETE", 0},
            {"NFE_TOTALIPI", 0},
            {"NFE_INFOADD", "OBRIGADO"},
            {"NFE_MODFRETE", "9 - Sem Frete"}};
}

Colunas itemBase(int numero = 1, const QString& produto = "P1")
{
    return {{"ITEMNFE_EMI", "1"},
            {"ITEMNFE_ITEM", QString::number(numero)},
            {"ITEMNFE_COD", CODIGO},
            {"ITEMNFE_PRODCOD", produto},
            {"ITEMNFE_DESCRICAO", "ARROZ TIPO 1 5KG"},
            {"ITEMNFE_NCM", "10063021"},
            {"ITEMNFE_PRODVALUNI", "10,00"},
            {"ITEMNFE_QTD", "2"},
            {"ITEMNFE_PRODVALTOT", "20,00"},
            {"ITEMNFE_CFOP", "5102"},
            {"ITEMNFE_CFOPFORA", "6102"},
            {"ITEMNFE_CST", "00"},
            {"ITEMNFE_MODALIDADE_ICMS", "Valor da Operação"},
            {"ITEMNFE_MODALIDADE_ICMS_ST", "Margem Valor Agregado (%)"},
            {"ITEMNFE_BC_ICMS", 20},
            {"ITEMNFE_ALIQUOTA_ICMS", 18},
            {"ITEMNFE_VALOR_ICMS", 3.6},
            {"ITEMNFE_COMPOE", "N"}};
}

struct XmlOcxNFe : GeracaoNotaFisc {
    // Gives each test firm 1, client 10 and product P1, to which notaBase() and itemBase() refer.
    // The empty PROD_EAN leads to "SEM GTIN" in the file, and the leading 2 of PROD_ORIGEM to orig
    // 2 in the ICMS groups the control writes.
    XmlOcxNFe()
    {
        // Rows left in these tables could add a CEST, a share or an import declaration to notes
        // whose exact list of elements is checked below.
        for (const char* t : {"TAB_CEST", "ALIQUOTA_INTERNA_E_INTERESTADUAL", "ITEM_NFE_DI", "ITEM_NFE_DI_AD"})
            cx().executa(QString("DELETE FROM ") + t);
        insere("EMPRESAS", firmaValida());
        insere("CLIENTES", clienteValido());
        insere("PRODUTOS", {{"PROD_CODIGO", "P1"}, {"PROD_EAN", ""}, {"PROD_NOME", "ARROZ"}, {"PROD_UNIDADE", "UN"},
                            {"PROD_NCM", "10063021"}, {"PROD_ORIGEM", "2 - Estrangeira - Adquirida no mercado interno"}});
        GravaRegistroNfe(registronfe::VerProc, "KORV 4.0");
    }

    // Note 1/123 of firm 1 through the generation's builders, in its order.
    DadosNFeControle gera()
    {
        const std::optional<NotaNFe> lida = NotaNFe::Le("1", "1", "123");
        // EXPECT and not ASSERT, because ASSERT's bare return does not compile in a function that
        // returns a value. A note that was not found goes on as an empty one and the failure is
        // still reported.
        EXPECT_TRUE(lida.has_value());
        const NotaNFe nota = lida.value_or(NotaNFe());
        DadosNFeControle d;
        // The firm has to be loaded before MontaVETOR_EMIT, which receives nothing but the arrays.
        // The recipient and the transport data follow the same pattern of a PREENCHE call and then
        // its builder.
        EXPECT_TRUE(PREENCHE_DADOS_EMITENTE(nota["NFE_EMITENTE"])) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_IDE(d, nota);
        MontaVETOR_EMIT(d);
        EXPECT_TRUE(PREENCHE_DADOS_DESTINATARIO(nota["NFE_DESTINATARIO"])) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_DEST(d, nota);
        const QList<ItemNFe> itens = LeItensNotaFisc(nota.codigo(), nota["NFE_EMITENTE"]);
        // Sizes the item array before the loop addresses its cells. det(column, item) takes the
        // column first and counts items from 0, while two of the builders in the loop take the
        // item number from 1, hence the i + 1.
        DimensionaVETOR_DET(d, int(itens.size()));
        const NotaDosItensNotaFisc dosItens = NotaDosItensDe(nota);
        const QString padrao = CstPadraoDoEmitenteNotaFisc();
        // The rates and the CEST table are read once here and handed to each item, so the largest
        // note does not read them again for each of its 990 items.
        const auto aliquotas = nfe::transmission::TabelaAliquotas::Le();
        const auto cest = nfe::transmission::TabelaCest::Le();
        for (int i = 0; i < itens.size(); ++i) {
            PreencheItemNotaFisc(d, i, itens[i], dosItens);
            // No entries means that the item's code has no row in the ICMS table. The group's
            // builder is then skipped without an error, and it is the edit that later rebuilds the
            // group or refuses the note.
            const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(itens[i], padrao);
            if (e)
                MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, i + 1, itens[i], e->origem);
            // These four cells are emptied after the ICMS builder has run, so nothing it may have
            // put there reaches the control. Moved above that call, the loop would no longer
            // guarantee it.
            for (int c = 87; c <= 90; ++c)
                d.det(c, i).clear();
            MontaIcmsUfDestItemOCX(d, i + 1, aliquotas);
            PreencheCombustivelItemNotaFisc(d, i, itens[i]);
            // A CEST that was found travels inside the NCM text, as in 22089000CEST0300100CEST,
            // until the edit gives it an element of its own. A file taken before the edit may
            // still show the marked form.
            MarcaCestItemNotaFisc(d, i, cest);
        }
        // Spreading the note's charges needs the complete list of items, so it stands after the
        // loop, and the totals are built after it.
        RateiaEncargosNotaFisc(d, itens, nota, dosItens.casas);
        MontaVETOR_TOTAL(d, nota);
        PREENCHE_DADOS_TRANSPORTE(nota);
        MontaVETOR_TRANSP(d);
        MontaVETOR_INFADIC(d, nota);
        EXPECT_TRUE(MontaVETOR_COBR(d, nota)) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_EXTRA(d);
        return d;
    }

    // The control set as the generation sets it.
    OCXNFe controle(const DadosNFeControle& d)
    {
        OCXNFe ocx;
        ocx.UnidadeFederada = "SP";
        ocx.UnidadeFederadaCodigo = "35";
        ocx.Ambiente = "1";
        ocx.VerProc = "KORV 4.0";
        ocx.CNPJ = "11222333000181";
        ocx.TipoDanfe = "1";
        // The control wants the index of the last item, not the count: one item gives 0 and 990
        // give 989. GerarNFe compares it with the array and refuses the note when the two
        // disagree.
        ocx.IndiceUltimoItem = qint16(d.itens() - 1);
        // The key is "NFe" and 44 digits. The last argument repeats the note's NFE_CODNUMERICO,
        // 042 in the row, which both the key and cNF carry as 00000042.
        ocx.ChaveNFe = "NFe" + ocx.GerarChave("35", d.VETOR_IDE[7], ocx.CNPJ, "55", d.VETOR_IDE[5], d.VETOR_IDE[6],
                                              d.VETOR_IDE[11], "42");
        ocx.ArquivoXml = ARQUIVO;
        return ocx;
    }

    // Generation and edit of note 1/123: the control's answer, the edit's
    // answer and the file.
    struct Gerada {
        // ajuste stays empty when the control refuses, because the edit is not run then. Tests
        // therefore check resposta first; an empty ajuste alone does not show that the edit
        // succeeded.
        QString resposta, ajuste;
        QByteArray conteudo;
    };
    // Runs builders, control and edit in that order. The hook gets the control and the arrays
    // after the builders have finished and the key is made, so it can plant values the builders
    // would have cleaned. Changing the arrays in it does not change the key.
    Gerada geraXml(const std::function<void(OCXNFe&, DadosNFeControle&)>& ajusta = {})
    {
        DadosNFeControle d = gera();
        OCXNFe ocx = controle(d);
        if (ajusta)
            ajusta(ocx, d);
        Gerada g;
        g.resposta = ocx.GerarNFe(d);
        if (g.resposta == "OK") {
            // The control's file, byte for byte what libxml2 saves of the same document.
            const QByteArray gerado = amb.le(ARQUIVO);
            // Checks the control's output before the edit can touch it. This holds for each note
            // that passes through here, so the tests below need not repeat it.
            EXPECT_EQ(gravadoPeloLibxml(gerado), gerado);
            g.ajuste = AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d);
        }
        // A file that does not exist is reported as empty bytes, which is how the refusal test
        // recognises that nothing was left behind.
        g.conteudo = QFile::exists(platform::caminho(ARQUIVO)) ? amb.le(ARQUIVO) : QByteArray();
        return g;
    }
};

} // namespace

// A one-item note of a firm under the normal regime: every group in the
// layout's order, the values the control's properties and the arrays give.
TEST_F(XmlOcxNFe, NotaDeUmItemValidaEComOsValoresDoControle)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase());
    const Gerada g = geraXml();
    ASSERT_EQ(g.resposta, "OK");
    EXPECT_EQ(g.ajuste, "");
    // Looked at in the raw bytes, because the declaration is not part of the tree that XPath
    // reads.
    EXPECT_TRUE(g.conteudo.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << g.conteudo.left(60).data();
    const NotaXml x(g.conteudo);
    // Stops here on a broken file, since the reads below need a parsed document.
    ASSERT_TRUE(x.lido());
    EXPECT_EQ(x.errosDoEsquema(), "");
    // Key: 35 2603 11222333000181 55 001 000000123 1 00000042, check digit by hand 9.
    EXPECT_EQ(x.valor("/n:NFe/n:infNFe/@Id"), "NFe35260311222333000181550010000001231000000429");
    EXPECT_EQ(x.valor("/n:NFe/n:infNFe/@versao"), "4.00");
    // The groups have to stand in the schema's sequence. Comparing the whole list also shows that
    // nothing optional, such as retirada or entrega, slips into a plain note.
    EXPECT_EQ(x.filhos("/n:NFe/n:infNFe"), "ide,emit,dest,det,total,transp,cobr,pag,infAdic");
    EXPECT_EQ(x.filhos("/n:NFe/n:infNFe/n:ide"),
              "cUF,cNF,natOp,mod,serie,nNF,dhEmi,tpNF,idDest,cMunFG,tpImp,tpEmis,cDV,tpAmb,finNFe,indFinal,indPres,"
              "procEmi,verProc");
    // NFE_DTEMISS holds 10:00:00 but dhEmi is midnight with the offset -03:00, so only the day of
    // the column reaches the file. cNF is the row's 042 filled up to eight digits.
    const char* ide[][2] = {{"cUF", "35"}, {"cNF", "00000042"}, {"natOp", "VENDA DE MERCADORIA"}, {"mod", "55"},
                            {"serie", "1"}, {"nNF", "123"}, {"dhEmi", "2026-03-01T00:00:00-03:00"}, {"tpNF", "1"},
                            {"idDest", "1"}, {"cMunFG", "3550308"}, {"tpImp", "1"}, {"tpEmis", "1"}, {"cDV", "9"},
                            {"tpAmb", "1"}, {"finNFe", "1"}, {"indFinal", "0"}, {"indPres", "1"}, {"procEmi", "0"},
                            {"verProc", "KORV 4.0"}};
    // The loop names the field in its message, since the compared values alone, such as "1"
    // against "0", would not tell which one failed.
    for (const auto& [campo, valor] : ide)
        EXPECT_EQ(x.valor(QString("/n:NFe/n:infNFe/n:ide/n:%1").arg(campo)), QString(valor)) << campo;
    EXPECT_EQ(x.valor("//n:emit/n:CNPJ"), "11222333000181");
    EXPECT_EQ(x.valor("//n:emit/n:enderEmit/n:UF"), "SP");
    EXPECT_EQ(x.valor("//n:emit/n:enderEmit/n:xLgr"), "RUA DAS FLORES");
    EXPECT_EQ(x.valor("//n:emit/n:enderEmit/n:CEP"), "01001000");
    EXPECT_EQ(x.valor("//n:emit/n:IE"), "110042490114");
    EXPECT_EQ(x.valor("//n:emit/n:CRT"), "3");
    EXPECT_EQ(x.valor("//n:dest/n:CNPJ"), "11444777000161");
    EXPECT_EQ(x.valor("//n:dest/n:xNome"), "MERCADO BOM LTDA");
    EXPECT_EQ(x.valor("//n:dest/n:indIEDest"), "1");
    EXPECT_EQ(x.valor("//n:dest/n:IE"), "110042490114");
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']/n:prod"),
              "cProd,cEAN,xProd,NCM,CFOP,uCom,qCom,vUnCom,vProd,cEANTrib,uTrib,qTrib,vUnTrib,indTot");
    EXPECT_EQ(x.valor("//n:det/n:prod/n:cEAN"), "SEM GTIN");
    EXPECT_EQ(x.valor("//n:det/n:prod/n:cEANTrib"), "SEM GTIN");
    // Quantities carry four decimals and unit prices ten, whatever the row's text has: "2" becomes
    // 2.0000 and "10,00" becomes 10.0000000000.
    EXPECT_EQ(x.valor("//n:det/n:prod/n:qCom"), "2.0000");
    EXPECT_EQ(x.valor("//n:det/n:prod/n:vUnCom"), "10.0000000000");
    EXPECT_EQ(x.filhos("//n:det/n:imposto/n:ICMS/n:ICMS00"), "orig,CST,modBC,vBC,pICMS,vICMS");
    EXPECT_EQ(x.valor("//n:ICMS00/n:vICMS"), "3.60");
    EXPECT_EQ(x.filhos("//n:ICMSTot"),
              "vBC,vICMS,vICMSDeson,vFCPUFDest,vICMSUFDest,vICMSUFRemet,vFCP,vBCST,vST,vFCPST,vFCPSTRet,vProd,vFrete,"
              "vSeg,vDesc,vII,vIPI,vIPIDevol,vPIS,vCOFINS,vOutro,vNF");
    // No item has a share: the three sums are still there, of zero.
    const char* totais[][2] = {{"vBC", "20.00"}, {"vICMS", "3.60"}, {"vICMSDeson", "0.00"},
                               {"vFCPUFDest", "0.00"}, {"vICMSUFDest", "0.00"}, {"vICMSUFRemet", "0.00"},
                               {"vFCP", "0.00"}, {"vFCPST", "0.00"}, {"vFCPSTRet", "0.00"}, {"vProd", "20.00"},
                               {"vII", "0.00"}, {"vIPIDevol", "0.00"}, {"vNF", "20.00"}};
    // vNF equals vProd here: freight and IPI are zero in notaBase(), and the ICMS of 3.60 is part
    // of the price and is not added to it.
    for (const auto& [campo, valor] : totais)
        EXPECT_EQ(x.valor(QString("//n:ICMSTot/n:%1").arg(campo)), QString(valor)) << campo;
    EXPECT_EQ(x.filhos("//n:transp"), "modFrete");
    EXPECT_EQ(x.valor("//n:transp/n:modFrete"), "9");
    // With no duplicate rows the group holds the invoice alone, numbered with the note's own
    // number and without leading zeros.
    EXPECT_EQ(x.filhos("//n:cobr"), "fat");
    EXPECT_EQ(x.valor("//n:cobr/n:fat/n:nFat"), "123");
    EXPECT_EQ(x.valor("//n:cobr/n:fat/n:vOrig"), "20.00");
    // "0-À Vista" gives indPag 0 and tPag 01. The amount paid is the note's total.
    EXPECT_EQ(x.filhos("//n:pag/n:detPag"), "indPag,tPag,vPag");
    EXPECT_EQ(x.valor("//n:pag/n:detPag/n:tPag"), "01");
    EXPECT_EQ(x.valor("//n:pag/n:detPag/n:vPag"), "20.00");
    EXPECT_EQ(x.valor("//n:infAdic/n:infCpl"), "OBRIGADO");
}

// "&", "<", quotes and accents in every text the note carries, a description
// of 500 characters and control characters: escaped, cut to the layout's
// lengths, and the file still conforms.
TEST_F(XmlOcxNFe, TextosComSinaisEAcentosEscapadosECortados)
{
    // 21 characters long, a length the cuts expected below depend on. It holds the characters XML
    // has to escape and letters of two bytes in UTF-8.
    const QString sinais = "A & B <C> \"D\" 'E' ÇÃO";
    insere("NOTA_FISCAL_ELETRONICA", com(notaBase(), {{"NFE_INFOADD", sinais + "\tFIM"}}));
    // The long description goes through the item builder, but the hook then replaces both this
    // text and the additional information. The values expected below therefore come from the hook.
    insere("ITEM_NFE", com(itemBase(), {{"ITEMNFE_PRODCOD", "P1"}, {"ITEMNFE_DESCRICAO", QString(500, 'X')}}));
    const Gerada g = geraXml([&](OCXNFe&, DadosNFeControle& d) {
        // Every text cell of the note, past what the builders clean.
        for (int c : {0, 1, 2, 3, 5, 7})
            d.VETOR_EMIT[c] = sinais + " " + d.VETOR_EMIT[c];
        for (int c : {1, 2, 3, 5, 7})
            d.VETOR_DEST[c] = sinais + " " + d.VETOR_DEST[c];
        // Together 21 + 1 + 70 = 92 characters. natOp takes 60, so the 21 signs, the blank and 38
        // of the N remain.
        d.VETOR_IDE[2] = sinais + " " + QString(70, 'N');
        d.det(0, 0) = sinais;
        d.det(83, 0) = "<&>\"";
        d.det(2, 0) = sinais + QString(500, 'D');
        d.VETOR_INFADIC[1] = "\u201CA\u201D\u2013B\u20ACC\u0150D\tE\r\nF ";
    });
    ASSERT_EQ(g.resposta, "OK");
    EXPECT_FALSE(g.conteudo.contains(sinais.toUtf8()));   // never written raw
    const NotaXml x(g.conteudo);
    ASSERT_TRUE(x.lido());
    EXPECT_EQ(x.errosDoEsquema(), "");
    EXPECT_EQ(x.valor("//n:emit/n:xNome"), sinais + " PADARIA ESTRELA");
    EXPECT_EQ(x.valor("//n:dest/n:enderDest/n:xBairro"), sinais + " JARDIM");
    // The cut counts characters of the text, not the bytes of its escaped form: "&" counts as one
    // although the file spells it with five. Cutting after escaping could also split an entity and
    // break the file.
    EXPECT_EQ(x.valor("//n:ide/n:natOp"), QString(sinais + " " + QString(70, 'N')).left(60));
    EXPECT_EQ(x.valor("//n:det/n:prod/n:cProd"), sinais);
    // 21 signs and 99 of the 500 D make the 120 characters xProd takes.
    EXPECT_EQ(x.valor("//n:det/n:prod/n:xProd"), QString(sinais + QString(500, 'D')).left(120));
    EXPECT_EQ(x.valor("//n:det/n:prod/n:xPed"), "<&>\"");
    // Typographic quotes and dashes become plain ones, a letter outside the
    // layout's characters its base letter, a sign without one is dropped,
    // control characters become blanks, and the end is trimmed.
    EXPECT_EQ(x.valor("//n:infAdic/n:infCpl"), "\"A\"-BCOD E  F");
    // Byte for byte what libxml2 saves of the same document.
    EXPECT_EQ(gravadoPeloLibxml(g.conteudo), g.conteudo);
}

// The control's and the edit's own writing of a tree against libxml2's
// saving of the same tree: escapes in texts and attributes, namespaces with
// and without a prefix, empty elements, texts outside ASCII; and the
// documents it leaves to libxml2 (a comment, a section, a reference, an
// attribute outside ASCII, a declaration it does not write).
TEST(GravacaoXmlOcxNFe, MesmosBytesQueOLibxml)
{
    // Each text aims at a rule of libxml2's saving: an element written as an open and close pair
    // comes back as an empty tag, a carriage return is kept as a character reference, and the
    // blanks inside g and between elements stay as they are.
    const char* const documentos[] = {
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe1\"><a>x &amp; &lt;y&gt; "
        "\"q\" 'z' &#13;&#10;\tfim</a><b/><c></c><d>ÇÃO ÿ €</d></infNFe></NFe>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1 &amp; &lt;2&gt; &quot;3&quot; '4' &#10;&#9;&#13;\" b=\"\">"
        "<p:e xmlns:p=\"urn:p\" p:at=\"v\"><p:f>t</p:f></p:e>\n  <g>  </g></r>",
        "<r><!-- comentario --><a>1</a></r>",
        "<r><![CDATA[a < b]]></r>",
        "<?xml version=\"1.0\" standalone=\"yes\"?><r/>",
        "<r a=\"ção\"/>",
        "<r><?pi x?></r>",
    };
    for (const char* texto : documentos) {
        // The encoding is named because most of these literals have no declaration, and blanks are
        // kept, because losing them would alter the second document.
        xmlDocPtr doc = xmlReadMemory(texto, int(qstrlen(texto)), nullptr, "UTF-8", XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr) << texto;
        xmlChar* saida = nullptr;
        int tamanho = 0;
        xmlDocDumpMemoryEnc(doc, &saida, &tamanho, "UTF-8");
        const QByteArray esperado(reinterpret_cast<const char*>(saida), tamanho);
        xmlFree(saida);
        EXPECT_EQ(BytesNFeOcx(doc), esperado) << texto;
        // The same tree is written a second time with the other argument, so the first call must
        // have left the tree as it found it.
        EXPECT_EQ(BytesNFeOcx(doc, 1), esperado) << texto;
        xmlFreeDoc(doc);
    }
}

// A note the layout cannot take is refused with the field named, and no file
// is left, not even one of an earlier generation at the same path.
TEST_F(XmlOcxNFe, ValorObrigatorioVazioRecusaSemDeixarArquivo)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase());
    amb.escreve(ARQUIVO, "<NFe>de uma geração anterior</NFe>");
    // A change made through the geraXml hook and the refusal it has to bring. Each case starts
    // from a valid note, so the field named in the answer can only come from that change.
    struct Caso {
        const char* nome;
        std::function<void(OCXNFe&, DadosNFeControle&)> muda;
        QString resposta;
    };
    // The messages count items from 1 while the cells count from 0: emptying det(0, 0) is reported
    // as det[1]. A name of three blanks counts as empty. An index of 1 for a single item is
    // refused because it would mean two.
    const std::vector<Caso> casos = {
        {"blank name", [](OCXNFe&, DadosNFeControle& d) { d.VETOR_EMIT[0] = "   "; },
         "Erro: NF-e não gerada, emit/xNome vazio"},
        {"no product code", [](OCXNFe&, DadosNFeControle& d) { d.det(0, 0).clear(); },
         "Erro: NF-e não gerada, det[1]/prod/cProd vazio"},
        {"no modBC", [](OCXNFe&, DadosNFeControle& d) { d.det(19, 0).clear(); },
         "Erro: NF-e não gerada, det[1]/imposto/ICMS/ICMS00/modBC vazio"},
        {"no verProc", [](OCXNFe&, DadosNFeControle& d) { d.VETOR_IDE[36].clear(); },
         "Erro: NF-e não gerada, ide/verProc vazio"},
        {"short key", [](OCXNFe& o, DadosNFeControle&) { o.ChaveNFe = "NFe3526"; },
         "Erro: NF-e não gerada, chave de acesso inválida: \"NFe3526\""},
        {"item bound", [](OCXNFe& o, DadosNFeControle&) { o.IndiceUltimoItem = 1; },
         "Erro: NF-e não gerada, 1 itens para o índice do último item 1"},
        {"no path", [](OCXNFe& o, DadosNFeControle&) { o.ArquivoXml.clear(); },
         "Erro: NF-e não gerada, arquivo de saída não informado"},
    };
    for (const Caso& c : casos) {
        // Written again for each case, because a refusal removes the file and the next case needs
        // an old one to prove the removal.
        amb.escreve(ARQUIVO, "<NFe>de uma geração anterior</NFe>");
        const Gerada g = geraXml(c.muda);
        EXPECT_EQ(g.resposta, c.resposta) << c.nome;
        // Without a path the control cannot know which file to remove, so the old one stays and is
        // not checked in that case.
        if (QString(c.nome) != "no path")
            EXPECT_EQ(g.conteudo, QByteArray()) << c.nome;
    }
}

// Every code of the item ICMS table gives the layout's group of that code with
// the item's values, and the note conforms; CSOSN notes from a Simples firm.
TEST_F(XmlOcxNFe, GrupoDeIcmsDeCadaCodigo)
{
    // Fills the columns of all the groups at once. Each code must then pick its own elements and
    // ignore the rest: code 00 must not show the substitution values although they are in the row.
    const Colunas valores {{"ITEMNFE_REDUCAO_BC_ICMS", 20},
                           {"ITEMNFE_MARGEM_VALOR_ADIC", 40},
                           {"ITEMNFE_REDUCAO_BC_ICMS_ST", 10},
                           {"ITEMNFE_BC_ICMS_ST", 30},
                           {"ITEMNFE_ALIQUOTA_ICMS_ST", 18},
                           {"ITEMNFE_VALOR_ICMS_ST", 1.8},
                           {"ITEMNFE_BC_ICMS_ST_RETIDO", 7},
                           {"ITEMNFE_ICMS_ST_RETIDO", 0.7},
                           {"ITEMNFE_ALIQUOTA_APLICAVEL", 1.25},
                           {"ITEMNFE_CREDITO_ICMS", 0.25},
                           {"ITEMNFE_MOTIVO", "9 - Outros"}};
    // These three pieces are shared by the expectations. modBC 3 and modBCST 4 come from the two
    // modality texts in itemBase().
    const QString propria = "modBC=3,vBC=20.00,pICMS=18.00,vICMS=3.60";
    const QString st = "modBCST=4,pMVAST=40.00,pRedBCST=10.00,vBCST=30.00,pICMSST=18.00,vICMSST=1.80";
    const QString credito = "pCredSN=1.25,vCredICMSSN=0.25";
    struct Caso {
        const char* codigo;
        const char* grupo;
        QString filhos;   // name=value, in order
        Colunas trocas = {};
    };
    // Several codes share a group: 40, 41 and 50 use ICMS40, 102, 103, 300 and 400 use ICMSSN102,
    // 202 and 203 use ICMSSN202. Codes 60 and 500 write origin and code alone, even with the
    // withheld values filled. The place of pRedBC differs, before vBC in 20 and 70 but after it in
    // 90 and 900, and the schema accepts only its own order.
    const std::vector<Caso> casos = {
        {"00", "ICMS00", "orig=2,CST=00," + propria},
        {"10", "ICMS10", "orig=2,CST=10," + propria + "," + st},
        {"20", "ICMS20", "orig=2,CST=20,modBC=3,pRedBC=20.00,vBC=20.00,pICMS=18.00,vICMS=3.60"},
        {"30", "ICMS30", "orig=2,CST=30," + st},
        // The exempted value with its motive; zero value gives 0.00; no motive, neither.
        {"40", "ICMS40", "orig=2,CST=40,vICMSDeson=3.60,motDesICMS=9"},
        {"40", "ICMS40", "orig=2,CST=40,vICMSDeson=0.00,motDesICMS=9", {{"ITEMNFE_VALOR_ICMS", 0}}},
        {"41", "ICMS40", "orig=2,CST=41", {{"ITEMNFE_MOTIVO", ""}}},
        {"50", "ICMS40", "orig=2,CST=50,vICMSDeson=3.60,motDesICMS=9"},
        {"51", "ICMS51", "orig=2,CST=51,modBC=0,pRedBC=20.0000,vBC=20.00,pICMS=18.0000,vICMS=3.60"},
        {"60", "ICMS60", "orig=2,CST=60"},
        {"70", "ICMS70", "orig=2,CST=70,modBC=3,pRedBC=20.00,vBC=20.00,pICMS=18.00,vICMS=3.60," + st},
        {"90", "ICMS90", "orig=2,CST=90,modBC=3,vBC=20.00,pRedBC=20.00,pICMS=18.00,vICMS=3.60," + st},
        // An empty margin leaves pMVAST out.
        {"90", "ICMS90", "orig=2,CST=90,modBC=3,vBC=20.00,pRedBC=20.00,pICMS=18.00,vICMS=3.60,"
                         "modBCST=4,pRedBCST=10.00,vBCST=30.00,pICMSST=18.00,vICMSST=1.80",
         {{"ITEMNFE_MARGEM_VALOR_ADIC", 0}}},
        {"101", "ICMSSN101", "orig=2,CSOSN=101," + credito},
        {"102", "ICMSSN102", "orig=2,CSOSN=102"},
        {"103", "ICMSSN102", "orig=2,CSOSN=103"},
        {"300", "ICMSSN102", "orig=2,CSOSN=300"},
        {"400", "ICMSSN102", "orig=2,CSOSN=400"},
        {"201", "ICMSSN201", "orig=2,CSOSN=201," + st + "," + credito},
        {"202", "ICMSSN202", "orig=2,CSOSN=202," + st},
        {"203", "ICMSSN202", "orig=2,CSOSN=203," + st},
        {"500", "ICMSSN500", "orig=2,CSOSN=500"},
        {"900", "ICMSSN900", "orig=2,CSOSN=900,modBC=3,vBC=20.00,pRedBC=20.00,pICMS=18.00,vICMS=3.60," + st + "," +
                                 credito},
        // Zero columns leave their elements out, and a group without values its part.
        {"900", "ICMSSN900", "orig=2,CSOSN=900,modBCST=4,pMVAST=40.00,pRedBCST=10.00,vBCST=30.00,pICMSST=18.00,"
                             "vICMSST=1.80",
         {{"ITEMNFE_BC_ICMS", 0}, {"ITEMNFE_ALIQUOTA_ICMS", 0}, {"ITEMNFE_VALOR_ICMS", 0},
          {"ITEMNFE_REDUCAO_BC_ICMS", 0}, {"ITEMNFE_ALIQUOTA_APLICAVEL", 0}, {"ITEMNFE_CREDITO_ICMS", 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo + std::string(" ") + c.filhos.toStdString());
        // The length of the code tells the regime: three digits are a CSOSN, used by a firm with
        // regime 1, and two digits a CST, used by one with regime 3.
        const bool simples = QString(c.codigo).size() == 3;
        // Each case inserts the same firm, note and item keys again, so the previous rows have to
        // go, including the firm the fixture's constructor put there.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE"})
            cx().executa(QString("DELETE FROM ") + t);
        insere("EMPRESAS", com(firmaValida(), {{"EMP_REGIME", simples ? "1" : "3"}}));
        insere("NOTA_FISCAL_ELETRONICA", notaBase());
        // The case's own changes are laid over last, so they can zero a column that valores has
        // just filled.
        insere("ITEM_NFE", com(com(itemBase(), valores), com({{"ITEMNFE_CST", c.codigo}}, c.trocas)));
        const Gerada g = geraXml();
        ASSERT_EQ(g.resposta, "OK");
        ASSERT_EQ(g.ajuste, "");
        const NotaXml x(g.conteudo);
        EXPECT_EQ(x.errosDoEsquema(), "");
        EXPECT_EQ(x.valor("//n:emit/n:CRT"), simples ? "1" : "3");
        EXPECT_EQ(x.filhos("//n:det/n:imposto/n:ICMS"), c.grupo);
        QStringList filhos;
        // Rebuilds the group as name=value pairs in file order. One comparison then covers names,
        // order and values, and an element too many fails as surely as a missing one.
        for (const QString& nome : x.filhos(QString("//n:ICMS/n:%1").arg(c.grupo)).split(','))
            filhos << nome + "=" + x.valor(QString("//n:ICMS/n:%1/n:%2").arg(c.grupo, nome));
        EXPECT_EQ(filhos.join(','), c.filhos);
    }
}

// The post-edit of the control's file: a CEST marked in the NCM moves to its
// own element, blanks between elements and empty optional elements go, an
// empty ICMS group is rebuilt from the item's row, the CST 30 group gets its
// substitution base reduction, and an item whose row has no code of those
// groups refuses the note naming it, the file left as the control wrote it.
TEST_F(XmlOcxNFe, EdicaoDoArquivoDoControle)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase(1));
    insere("ITEM_NFE", com(itemBase(2), {{"ITEMNFE_CST", "30"}, {"ITEMNFE_REDUCAO_BC_ICMS_ST", 12.5},
                                         {"ITEMNFE_BC_ICMS_ST", 30}, {"ITEMNFE_ALIQUOTA_ICMS_ST", 18},
                                         {"ITEMNFE_VALOR_ICMS_ST", 1.8}}));
    insere("ITEM_NFE", com(itemBase(3), {{"ITEMNFE_CST", "40"}, {"ITEMNFE_MOTIVO", "7 - SUFRAMA"},
                                         {"ITEMNFE_VALOR_ICMS", 1.5}}));
    insere("ITEM_NFE", com(itemBase(4), {{"ITEMNFE_CST", "103"}}));
    const DadosNFeControle d = gera();
    OCXNFe ocx = controle(d);
    ASSERT_EQ(ocx.GerarNFe(const_cast<DadosNFeControle&>(d)), "OK");
    // The file as a control that cannot write every group leaves it.
    QByteArray arquivo = amb.le(ARQUIVO);
    // Replaces the first occurrence only, so a text that several items share changes in the first
    // of them. The check that the text is there keeps a later change in the control's output from
    // turning a case into one that tests nothing. ASSERT leaves just this lambda, but the test
    // still fails.
    const auto troca = [&arquivo](const QByteArray& de, const QByteArray& para) {
        ASSERT_TRUE(arquivo.contains(de)) << de.data();
        arquivo.replace(arquivo.indexOf(de), de.size(), para);
    };
    troca("<NCM>10063021</NCM>", "<NCM>22089000CEST0300100CEST</NCM>");
    // Item 2's reduction is emptied, not removed. The edit has to fill it from the row's 12.5,
    // written as 12.50.
    troca("<pRedBCST>12.50</pRedBCST>", "<pRedBCST></pRedBCST>");
    // Leaves item 3 with an ICMS element that has no children, the state from which the edit
    // rebuilds a group. Item 4 gets the same treatment next.
    troca("<ICMS40><orig>2</orig><CST>40</CST><vICMSDeson>1.50</vICMSDeson><motDesICMS>7</motDesICMS></ICMS40>",
          "");
    troca("<ICMSSN102><orig>2</orig><CSOSN>103</CSOSN></ICMSSN102>", "");
    // One empty margin and one of 0.00. Both have to disappear, because the row of item 2 has no
    // margin.
    troca("<vBCST>30.00</vBCST>", "<pMVAST></pMVAST><pMVAST>0.00</pMVAST><vBCST>30.00</vBCST>");
    // Sets the exempted total back to 0.00 as well, so the 1.50 expected at the end can only come
    // from the edit adding up the group it rebuilt. The blanks and line breaks test the cleaning
    // between elements.
    troca("<vICMSDeson>1.50</vICMSDeson><vFCPUFDest>",
          "<vICMSDeson>0.00</vICMSDeson>" + QByteArray(30, ' ') + "\n\t<vFCPUFDest>");
    troca("<det nItem=\"1\">", "<det nItem=\"1\">" + QByteArray(31, ' ') + "\r\n");
    // Puts an empty phone before the filled one. The edit must drop the empty element and keep the
    // one with the number.
    troca("<enderEmit>", "<enderEmit><fone></fone>");
    arquivo.replace("</vProd>", "</vProd>\n    ");
    amb.escreve(ARQUIVO, arquivo);

    ASSERT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d), "");
    const QByteArray editado = amb.le(ARQUIVO);
    const NotaXml x(editado);
    ASSERT_TRUE(x.lido());
    EXPECT_EQ(x.errosDoEsquema(), "");
    // Starts at the root element, because a line break after the XML declaration is allowed.
    const QByteArray corpo = editado.mid(editado.indexOf("<NFe"));
    EXPECT_FALSE(corpo.contains("> ")) << corpo.data();
    EXPECT_FALSE(corpo.trimmed().contains('\n'));
    EXPECT_EQ(x.valor("//n:det[@nItem='1']/n:prod/n:NCM"), "22089000");
    // The first sibling after NCM has to be the CEST, which is where the schema expects it.
    EXPECT_EQ(x.valor("//n:det[@nItem='1']/n:prod/n:NCM/following-sibling::*[1]"), "0300100");
    EXPECT_EQ(x.conta("//n:det[@nItem='1']/n:prod/n:CEST"), 1);
    EXPECT_EQ(x.conta("//n:enderEmit/n:fone"), 1);
    EXPECT_EQ(x.valor("//n:enderEmit/n:fone"), "1133334444");
    EXPECT_EQ(x.conta("//n:pMVAST"), 0);
    EXPECT_EQ(x.filhos("//n:det[@nItem='2']//n:ICMS30"), "orig,CST,modBCST,pRedBCST,vBCST,pICMSST,vICMSST");
    EXPECT_EQ(x.valor("//n:det[@nItem='2']//n:ICMS30/n:pRedBCST"), "12.50");
    // Rebuilt from the rows: origin 0, the motive before its "-", the value.
    EXPECT_EQ(x.filhos("//n:det[@nItem='3']//n:ICMS"), "ICMS40");
    EXPECT_EQ(x.valor("concat(//n:det[@nItem='3']//n:ICMS40/n:orig, '|', //n:det[@nItem='3']//n:ICMS40/n:CST, '|', "
                      "//n:det[@nItem='3']//n:ICMS40/n:vICMSDeson, '|', //n:det[@nItem='3']//n:ICMS40/n:motDesICMS)"),
              "0|40|1.50|7");
    EXPECT_EQ(x.filhos("//n:det[@nItem='4']//n:ICMS/n:ICMSSN102"), "orig,CSOSN");
    EXPECT_EQ(x.valor("//n:det[@nItem='4']//n:ICMSSN102/n:CSOSN"), "103");
    // The rebuilt exemption joins the total.
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSDeson"), "1.50");

    // A row whose code builds no group: refused, naming the item.
    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '61' WHERE ITEMNFE_ITEM = '4'");
    // This is the edited file, in which the rebuilt group has origin 0 where the control had
    // written 2. Removing it leaves item 4 without a group again, now with a code that cannot
    // build one.
    QByteArray vazio = amb.le(ARQUIVO);
    vazio.replace("<ICMSSN102><orig>0</orig><CSOSN>103</CSOSN></ICMSSN102>", "");
    amb.escreve(ARQUIVO, vazio);
    EXPECT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d),
              "O item 4 (produto P1) tem o código de ICMS \"61\", com o qual o grupo de ICMS da NF-e não pode ser "
              "montado. A nota não foi gerada.");
    // A refusal must come before anything is written, so the bytes are still those the test put
    // there.
    EXPECT_EQ(amb.le(ARQUIVO), vazio);
    // An empty code is refused like an unknown one, and the message shows it as an empty pair of
    // quotes.
    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '' WHERE ITEMNFE_ITEM = '4'");
    EXPECT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d),
              "O item 4 (produto P1) tem o código de ICMS \"\", com o qual o grupo de ICMS da NF-e não pode ser "
              "montado. A nota não foi gerada.");
}

// An item code that the ICMS table does not know reaches the file as an
// empty group: the post-edit refuses the note instead of leaving it.
TEST_F(XmlOcxNFe, CodigoDesconhecidoRecusaANota)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase(1));
    insere("ITEM_NFE", com(itemBase(2, "P2"), {{"ITEMNFE_CST", "61"}}));
    insere("PRODUTOS", {{"PROD_CODIGO", "P2"}, {"PROD_NOME", "FEIJAO"}, {"PROD_UNIDADE", "UN"}});
    const Gerada g = geraXml();
    // The control itself accepts the note, since an ICMS element without children is no error to
    // it. Its "OK" alone does not show that the note can be sent.
    ASSERT_EQ(g.resposta, "OK");
    EXPECT_EQ(g.ajuste, "O item 2 (produto P2) tem o código de ICMS \"61\", com o qual o grupo de ICMS da NF-e não "
                        "pode ser montado. A nota não foi gerada.");
}

// The edit right after the control works on what the control wrote: a
// refusal leaves the file as written and the next edit starts from that file
// (not from the groups rebuilt before the refusal), and the edited file is
// the one the edit of the same file read back gives.
TEST_F(XmlOcxNFe, EdicaoAposOControleIgualAoArquivoRelidoEDepoisDeUmaRecusa)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase(1));
    insere("ITEM_NFE", com(itemBase(2), {{"ITEMNFE_CST", "30"}, {"ITEMNFE_REDUCAO_BC_ICMS_ST", 12.5},
                                         {"ITEMNFE_BC_ICMS_ST", 30}, {"ITEMNFE_ALIQUOTA_ICMS_ST", 18},
                                         {"ITEMNFE_VALOR_ICMS_ST", 1.8}}));
    insere("ITEM_NFE", com(itemBase(3), {{"ITEMNFE_CST", "61"}}));
    insere("ITEM_NFE", com(itemBase(4), {{"ITEMNFE_CST", "61"}}));
    DadosNFeControle d = gera();
    OCXNFe ocx = controle(d);
    ASSERT_EQ(ocx.GerarNFe(d), "OK");
    const QByteArray gerado = amb.le(ARQUIVO);
    // Two empty groups, those of items 3 and 4, confirm the starting point. Without them the edits
    // below would have nothing to rebuild or refuse.
    ASSERT_EQ(NotaXml(gerado).conta("//n:ICMS[not(*)]"), 2);

    // Item 3's group can be rebuilt from its row now, item 4's cannot.
    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '40', ITEMNFE_MOTIVO = '7 - SUFRAMA', ITEMNFE_VALOR_ICMS = 1.5 "
                 "WHERE ITEMNFE_ITEM = '3'");
    EXPECT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d),
              "O item 4 (produto P1) tem o código de ICMS \"61\", com o qual o grupo de ICMS da NF-e não pode ser "
              "montado. A nota não foi gerada.");
    // Item 3 comes before item 4, so its group may already have been rebuilt in memory when the
    // refusal falls. None of that may reach the file.
    EXPECT_EQ(amb.le(ARQUIVO), gerado);

    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '41' WHERE ITEMNFE_ITEM = '4'");
    ASSERT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d), "");
    const QByteArray editado = amb.le(ARQUIVO);
    const NotaXml x(editado);
    EXPECT_EQ(x.errosDoEsquema(), "");
    EXPECT_EQ(x.valor("concat(//n:det[@nItem='3']//n:ICMS40/n:orig, '|', //n:det[@nItem='3']//n:ICMS40/n:CST, '|', "
                      "//n:det[@nItem='3']//n:ICMS40/n:vICMSDeson, '|', //n:det[@nItem='3']//n:ICMS40/n:motDesICMS)"),
              "0|40|1.50|7");
    // Code 41 has no motive in its row, so the group holds origin and code and adds nothing to the
    // total, which stays at the 1.50 of item 3.
    EXPECT_EQ(x.filhos("//n:det[@nItem='4']//n:ICMS40"), "orig,CST");
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSDeson"), "1.50");
    EXPECT_EQ(x.valor("//n:det[@nItem='2']//n:ICMS30/n:pRedBCST"), "12.50");
    // No item has a share, yet the totals keep their zero sums. The edit must not take those for
    // empty elements to be removed.
    EXPECT_EQ(x.conta("//n:ICMSUFDest"), 0);
    EXPECT_EQ(x.conta("//n:ICMSTot/n:vFCPUFDest"), 1);

    // The control's file edited again, read back this time: the same bytes.
    amb.escreve(ARQUIVO, gerado);
    // This time the edit starts from a file the test wrote. Equal bytes show that the route
    // through the control's kept result and the route through the file give the same note.
    ASSERT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d), "");
    EXPECT_EQ(amb.le(ARQUIVO), editado);
}

// The edit right after the control parses only the parts it may change and
// copies the rest as the control wrote it: with an import declaration on
// item 2, a group rebuilt from the row on item 3 (and its exemption in the
// totals), a reduction from the row on item 4, a share the control wrote on
// item 5, one only the edit is given on item 1 and item 6 untouched, the
// file is the one the edit of the same file read back gives, byte for byte
// what libxml2 saves of it, with every change in place.
TEST_F(XmlOcxNFe, EdicaoAposOControleMudaSoOQueEditou)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase(1));
    insere("ITEM_NFE", itemBase(2));
    insere("ITEM_NFE", com(itemBase(3), {{"ITEMNFE_CST", "61"}}));
    insere("ITEM_NFE", com(itemBase(4), {{"ITEMNFE_CST", "30"}, {"ITEMNFE_REDUCAO_BC_ICMS_ST", 12.5},
                                         {"ITEMNFE_BC_ICMS_ST", 30}, {"ITEMNFE_ALIQUOTA_ICMS_ST", 18},
                                         {"ITEMNFE_VALOR_ICMS_ST", 1.8}}));
    insere("ITEM_NFE", itemBase(5));
    insere("ITEM_NFE", itemBase(6));
    insere("ITEM_NFE_DI", {{"ITEMNFEDI_EMI", "1"}, {"ITEMNFEDI_COD", CODIGO}, {"ITEMNFEDI_ITEM", "2"},
                           {"ITEMNFEDI_ITEMDI", "1"}, {"ITEMNFEDI_NUMEDI", "DI-DOIS"},
                           {"ITEMNFEDI_DATRDI", "2026-02-10"}, {"ITEMNFEDI_LODEDI", "SANTOS"},
                           {"ITEMNFEDI_UFDEDI", "SP"}, {"ITEMNFEDI_DATDDI", "2026-02-12"},
                           {"ITEMNFEDI_VIATDI", "4"}, {"ITEMNFEDI_TIPODI", "1"}, {"ITEMNFEDI_CNPJDI", ""},
                           {"ITEMNFEDI_UFADDI", ""}, {"ITEMNFEDI_EXPODI", "EXP01"}, {"ITEMNFEDI_VALADI", 0}});
    insere("ITEM_NFE_DI_AD", {{"ITEMNFEDIAD_EMI", "1"}, {"ITEMNFEDIAD_COD", CODIGO}, {"ITEMNFEDIAD_ITEM", "2"},
                              {"ITEMNFEDIAD_ITEMDI", "1"}, {"ITEMNFEDIAD_ITEMAD", "1"}, {"ITEMNFEDIAD_NUMEAD", "1"},
                              {"ITEMNFEDIAD_FABRAD", "FAB"}, {"ITEMNFEDIAD_DESCAD", 0}, {"ITEMNFEDIAD_DRAWAD", ""}});
    DadosNFeControle d = gera();
    // The reduction left to the edit, and a share on item 5.
    d.det(48, 3).clear();
    // The figures fit together: on a base of 100.00 the difference between 20.00% and 12.00% gives
    // 8.00, and 2.00% for the fund gives 2.00. The order is that of the cell list below.
    const QStringList partilha {"100.00", "2.00", "20.00", "12.00", "100.00", "2.00", "8.00", "0.00"};
    DadosNFeControle::Partilha& p = d.partilha;
    // Pointers to the eight lists, so a share can be set by position for any item. Index 4 is item
    // 5, and index 0, used after the control has written, is item 1.
    QStringList* celulas[] = {&p.vBCUFDest,      &p.pFCPUFDest,  &p.pICMSUFDest, &p.pICMSInter,
                              &p.pICMSInterPart, &p.vFCPUFDest, &p.vICMSUFDest, &p.vICMSUFRemet};
    for (int c = 0; c < 8; ++c)
        (*celulas[c])[4] = partilha[c];
    OCXNFe ocx = controle(d);
    ASSERT_EQ(ocx.GerarNFe(d), "OK");
    const QByteArray gerado = amb.le(ARQUIVO);
    // Both checks confirm the start: item 4's reduction is missing and item 5's share is the only
    // one in the file.
    ASSERT_EQ(NotaXml(gerado).conta("//n:pRedBCST"), 0);
    ASSERT_EQ(NotaXml(gerado).conta("//n:ICMSUFDest"), 1);
    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '40', ITEMNFE_MOTIVO = '7 - SUFRAMA', ITEMNFE_VALOR_ICMS = 1.5 "
                 "WHERE ITEMNFE_ITEM = '3'");
    // Set after GerarNFe, so the control's file knows nothing of this share and the edit has to
    // insert it in item 1. The totals were written before and stay at 8.00, not 16.00.
    for (int c = 0; c < 8; ++c)
        (*celulas[c])[0] = partilha[c];

    ASSERT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d), "");
    const QByteArray editado = amb.le(ARQUIVO);
    // The edit used what the control wrote, and keeps the bytes it wrote in turn.
    const std::shared_ptr<EscritaNFeOcx> guardada = EscritaNFeOcxDe(platform::caminho(ARQUIVO));
    // The kept result is looked up by the local path, not by the Windows one. It must still exist
    // after the edit and hold the edited bytes, so that it agrees with the file on disk.
    ASSERT_NE(guardada, nullptr);
    EXPECT_EQ(guardada->gravado, editado);
    EXPECT_EQ(gravadoPeloLibxml(editado), editado);
    const NotaXml x(editado);
    EXPECT_EQ(x.errosDoEsquema(), "");
    EXPECT_EQ(x.valor("//n:det[@nItem='2']/n:prod/n:DI/n:nDI"), "DI-DOIS");
    EXPECT_EQ(x.valor("concat(//n:det[@nItem='3']//n:ICMS40/n:CST, '|', //n:det[@nItem='3']//n:ICMS40/n:vICMSDeson)"),
              "40|1.50");
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSDeson"), "1.50");
    EXPECT_EQ(x.valor("//n:det[@nItem='4']//n:ICMS30/n:pRedBCST"), "12.50");
    EXPECT_EQ(x.filhos("//n:det[@nItem='5']/n:imposto"), "ICMS,PIS,COFINS,ICMSUFDest");
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']/n:imposto"), "ICMS,PIS,COFINS,ICMSUFDest");
    EXPECT_EQ(x.valor("//n:det[@nItem='1']//n:vICMSUFDest"), "8.00");
    // The totals are the control's: written with the share it was given.
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSUFDest"), "8.00");
    EXPECT_EQ(x.conta("//n:DI"), 1);
    EXPECT_EQ(x.conta("//n:ICMSUFDest"), 2);
    // Item 6 as the control wrote it.
    const qsizetype seis = gerado.indexOf("<det nItem=\"6\">");
    ASSERT_GE(seis, 0);
    // From item 6's opening tag through its closing one; the 6 added is the length of "</det>".
    // These bytes must turn up unchanged in the edited file.
    const QByteArray item6 = gerado.mid(seis, gerado.indexOf("</det>", seis) + 6 - seis);
    EXPECT_TRUE(editado.contains(item6)) << item6.constData();

    // The control's file edited again, read back this time: the same bytes.
    amb.escreve(ARQUIVO, gerado);
    ASSERT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d), "");
    EXPECT_EQ(amb.le(ARQUIVO), editado);
}

// The share sums in the totals whatever form each item's text has: whole,
// one, two or three decimals, blanks around it, a point at either end, a
// sign, more digits than the usual amount, or no number at all (zero).
TEST_F(XmlOcxNFe, SomasDaPartilhaDeTextosDeTodaForma)
{
    // One text per item. " 2.25 " counts without its blanks, "1." is 1, ".5" is 0.5, and "abc"
    // adds nothing.
    const QStringList destino {"1", "0.5", " 2.25 ", "1.005", "1.", ".5", "-1.00", "abc"};
    // The sum of these needs 18 significant digits. At that size neighbouring doubles lie 0.25
    // apart, so a floating point sum could not give the expected .78; the amounts have to be added
    // as decimals.
    const QStringList fcp {"123456789012345.67", "1234567890123456.00", "", "0.01", "0", "x1", "0.10", "+2.00"};
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    for (int i = 1; i <= int(destino.size()); ++i)
        insere("ITEM_NFE", itemBase(i));
    // The shares are set directly in the arrays, because the builders would not produce such
    // texts. The test reads the totals alone and does not ask the schema, which has no place for a
    // text like "abc".
    const Gerada g = geraXml([&](OCXNFe&, DadosNFeControle& d) {
        DadosNFeControle::Partilha& p = d.partilha;
        for (int i = 0; i < int(destino.size()); ++i) {
            p.vBCUFDest[i] = "10.00";
            p.vICMSUFDest[i] = destino[i];
            p.vFCPUFDest[i] = fcp[i];
            p.vICMSUFRemet[i] = "0.00";
        }
    });
    ASSERT_EQ(g.resposta, "OK");
    ASSERT_EQ(g.ajuste, "");
    const NotaXml x(g.conteudo);
    // 1 + 0.5 + 2.25 + 1.005 + 1 + 0.5 - 1 + 0 = 5.255, rounded half away from zero.
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSUFDest"), "5.26");
    // 123456789012345.67 + 1234567890123456.00 + 0 + 0.01 + 0 + 0 + 0.10 + 2.00
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vFCPUFDest"), "1358024679135803.78");
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSUFRemet"), "0.00");
}

// Each item's share in its own det, the three sums in the totals after vICMSDeson.
TEST_F(XmlOcxNFe, PartilhaPorItemESomasNosTotais)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    for (int i = 1; i <= 3; ++i)
        insere("ITEM_NFE", itemBase(i));
    // Items 1 and 3 get a share and item 2 none. For item 3 the base of 50.00 with 18.00% against
    // 7.00% gives 5.50.
    const Gerada g = geraXml([](OCXNFe&, DadosNFeControle& d) {
        const QStringList um {"100.00", "2.00", "20.00", "12.00", "100.00", "2.00", "8.00", "0.00"};
        const QStringList tres {"50.00", "0.00", "18.00", "7.00", "100.00", "0.00", "5.50", "x"};
        DadosNFeControle::Partilha& p = d.partilha;
        QStringList* celulas[] = {&p.vBCUFDest,      &p.pFCPUFDest,  &p.pICMSUFDest, &p.pICMSInter,
                                  &p.pICMSInterPart, &p.vFCPUFDest, &p.vICMSUFDest, &p.vICMSUFRemet};
        for (int c = 0; c < 8; ++c) {
            (*celulas[c])[0] = um[c];
            (*celulas[c])[2] = tres[c];
        }
        (*celulas[7])[2] = "0.00";
    });
    ASSERT_EQ(g.resposta, "OK");
    ASSERT_EQ(g.ajuste, "");
    const NotaXml x(g.conteudo);
    EXPECT_EQ(x.errosDoEsquema(), "");
    const QString campos = "vBCUFDest,pFCPUFDest,pICMSUFDest,pICMSInter,pICMSInterPart,vFCPUFDest,vICMSUFDest,"
                           "vICMSUFRemet";
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']/n:imposto/n:ICMSUFDest"), campos);
    // An item without a share gets no group at all, not one filled with zeros.
    EXPECT_EQ(x.conta("//n:det[@nItem='2']//n:ICMSUFDest"), 0);
    EXPECT_EQ(x.filhos("//n:det[@nItem='3']/n:imposto"), "ICMS,PIS,COFINS,ICMSUFDest");
    EXPECT_EQ(x.valor("//n:det[@nItem='1']//n:ICMSUFDest/n:vICMSUFDest"), "8.00");
    EXPECT_EQ(x.valor("//n:det[@nItem='3']//n:ICMSUFDest/n:pICMSInter"), "7.00");
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vFCPUFDest"), "2.00");
    // 8.00 from item 1 and 5.50 from item 3.
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSUFDest"), "13.50");
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSUFRemet"), "0.00");
    // The neighbour after vICMSDeson is vFCPUFDest, whose sum is 2.00 + 0.00. This checks the
    // place of the three sums as well as the value.
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vICMSDeson/following-sibling::*[1]"), "2.00");
}

// Import declarations: two items each with declaration number 1 get only
// their own declaration and additions, after indTot.
TEST_F(XmlOcxNFe, DeclaracoesDeImportacaoDeCadaItem)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", com(itemBase(1), {{"ITEMNFE_CFOP", "5102"}}));
    insere("ITEM_NFE", itemBase(2));
    insere("ITEM_NFE", itemBase(3));
    // Item number 5 is the fourth item: its declaration goes to the fourth det.
    insere("ITEM_NFE", itemBase(5));
    // The declaration number is 1 for each item, so a search that left out the item would attach
    // the declarations of other items.
    const auto di = [](const char* item, const char* numero, const char* cnpj, const char* terceiro,
                       const QVariant& afrmm, const char* via) {
        insere("ITEM_NFE_DI", {{"ITEMNFEDI_EMI", "1"}, {"ITEMNFEDI_COD", CODIGO}, {"ITEMNFEDI_ITEM", item},
                               {"ITEMNFEDI_ITEMDI", "1"}, {"ITEMNFEDI_NUMEDI", numero},
                               {"ITEMNFEDI_DATRDI", "2026-02-10"}, {"ITEMNFEDI_LODEDI", "SANTOS & CIA"},
                               {"ITEMNFEDI_UFDEDI", "SP"}, {"ITEMNFEDI_DATDDI", "2026-02-12"},
                               {"ITEMNFEDI_VIATDI", via}, {"ITEMNFEDI_TIPODI", "1 - Por conta própria"},
                               {"ITEMNFEDI_CNPJDI", cnpj}, {"ITEMNFEDI_UFADDI", terceiro},
                               {"ITEMNFEDI_EXPODI", "EXP01"}, {"ITEMNFEDI_VALADI", afrmm}});
    };
    // Shows the cleaning of the values: the CNPJ loses its punctuation, "1 - Marítima" gives
    // tpViaTransp 1, and 25.5 is written as 25.50.
    di("1", "DI-UM", "11.222.333/0001-81", "RJ", 25.5, "1 - Marítima");
    // "123" is no CNPJ and is left out, as are the empty state and the zero freight charge. The
    // declaration still goes into the note with what remains.
    di("2", "DI-DOIS", "123", "", 0, "4");
    di("5", "DI-CINCO", "", "", 0, "4");
    const auto adicao = [](const char* item, const char* seq, const char* numero, double desconto,
                           const char* drawback) {
        insere("ITEM_NFE_DI_AD", {{"ITEMNFEDIAD_EMI", "1"}, {"ITEMNFEDIAD_COD", CODIGO}, {"ITEMNFEDIAD_ITEM", item},
                                  {"ITEMNFEDIAD_ITEMDI", "1"}, {"ITEMNFEDIAD_ITEMAD", seq},
                                  {"ITEMNFEDIAD_NUMEAD", numero}, {"ITEMNFEDIAD_FABRAD", "FAB"},
                                  {"ITEMNFEDIAD_DESCAD", desconto}, {"ITEMNFEDIAD_DRAWAD", drawback}});
    };
    // The second addition is inserted before the first on purpose: the file has to follow
    // ITEMNFEDIAD_ITEMAD and not the order of insertion. The discount of 3.456 on the first is
    // written as 3.46.
    adicao("1", "2", "1", 0, "");
    adicao("1", "1", "1", 3.456, "DRAW1");
    adicao("2", "1", "7", 0, "");
    adicao("5", "1", "9", 0, "");
    const Gerada g = geraXml();
    ASSERT_EQ(g.resposta, "OK");
    ASSERT_EQ(g.ajuste, "");
    const NotaXml x(g.conteudo);
    EXPECT_EQ(x.errosDoEsquema(), "");
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']/n:prod"), "cProd,cEAN,xProd,NCM,CFOP,uCom,qCom,vUnCom,vProd,cEANTrib,"
                                                       "uTrib,qTrib,vUnTrib,indTot,DI");
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']/n:prod/n:DI"), "nDI,dDI,xLocDesemb,UFDesemb,dDesemb,tpViaTransp,vAFRMM,"
                                                           "tpIntermedio,CNPJ,UFTerceiro,cExportador,adi,adi");
    const char* um[][2] = {{"nDI", "DI-UM"}, {"dDI", "2026-02-10"}, {"xLocDesemb", "SANTOS & CIA"},
                           {"dDesemb", "2026-02-12"}, {"tpViaTransp", "1"}, {"vAFRMM", "25.50"},
                           {"tpIntermedio", "1"}, {"CNPJ", "11222333000181"}, {"UFTerceiro", "RJ"},
                           {"cExportador", "EXP01"}};
    for (const auto& [campo, valor] : um)
        EXPECT_EQ(x.valor(QString("//n:det[@nItem='1']//n:DI/n:%1").arg(campo)), QString(valor)) << campo;
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']//n:DI/n:adi[1]"), "nAdicao,nSeqAdic,cFabricante,vDescDI,nDraw");
    EXPECT_EQ(x.valor("//n:det[@nItem='1']//n:DI/n:adi[1]/n:vDescDI"), "3.46");
    // A zero discount and an empty drawback number leave their elements out instead of writing
    // 0.00 or an empty text.
    EXPECT_EQ(x.filhos("//n:det[@nItem='1']//n:DI/n:adi[2]"), "nAdicao,nSeqAdic,cFabricante");
    EXPECT_EQ(x.filhos("//n:det[@nItem='2']/n:prod/n:DI"), "nDI,dDI,xLocDesemb,UFDesemb,dDesemb,tpViaTransp,"
                                                           "tpIntermedio,cExportador,adi");
    EXPECT_EQ(x.valor("//n:det[@nItem='2']//n:DI/n:nDI"), "DI-DOIS");
    EXPECT_EQ(x.valor("//n:det[@nItem='2']//n:DI/n:adi/n:nAdicao"), "7");
    EXPECT_EQ(x.conta("//n:det[@nItem='3']//n:DI"), 0);
    EXPECT_EQ(x.valor("//n:det[@nItem='4']/n:prod/n:DI/n:nDI"), "DI-CINCO");
    EXPECT_EQ(x.conta("//n:DI"), 3);
}

// The payment group by the note's purpose and payment form; the invoice and
// twelve duplicates numbered 001 to 012.
TEST_F(XmlOcxNFe, PagamentoPorFinalidadeEFormaEDuplicatas)
{
    struct Caso {
        const char* finalidade;
        const char* forma;
        QString detPag;
    };
    // Adjustment and return notes have no payment, so they give tPag 90 with 0.00 whatever the
    // form says. Type 99 comes with a description in xPag.
    const std::vector<Caso> casos = {
        {"1-NF-e Normal", "0-À Vista", "indPag=0,tPag=01,vPag=20.00"},
        {"1-NF-e Normal", "1-À Prazo", "indPag=1,tPag=15,vPag=20.00"},
        {"2-NF-e Complementar", "2-Outros", "tPag=99,xPag=Outros,vPag=20.00"},
        {"3-NF-e de Ajuste", "0-À Vista", "tPag=90,vPag=0.00"},
        {"4-Devolução", "1-À Prazo", "tPag=90,vPag=0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.finalidade + std::string(" ") + c.forma);
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE"})
            cx().executa(QString("DELETE FROM ") + t);
        insere("NOTA_FISCAL_ELETRONICA",
               com(notaBase(), {{"NFE_FINALIDADEEMISS", c.finalidade}, {"NFE_FORMAPAG", c.forma}}));
        insere("ITEM_NFE", itemBase());
        const Gerada g = geraXml();
        ASSERT_EQ(g.resposta, "OK");
        const NotaXml x(g.conteudo);
        EXPECT_EQ(x.errosDoEsquema(), "");
        QStringList l;
        for (const QString& nome : x.filhos("//n:pag/n:detPag").split(','))
            l << nome + "=" + x.valor("//n:pag/n:detPag/n:" + nome);
        EXPECT_EQ(l.join(','), c.detPag);
        EXPECT_EQ(x.valor("//n:ide/n:finNFe"), QString(c.finalidade).left(1));
    }
    // The installation's own type for a form.
    platform::Instalacao::setValor("NFE_LEGADO_TPAG_1", "05");
    // Only the note is deleted. The item row from the last case of the loop stays and serves the
    // new note, which has the same code.
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    insere("NOTA_FISCAL_ELETRONICA", com(notaBase(), {{"NFE_FORMAPAG", "1-À Prazo"}}));
    // The numbers A1 to A12 would sort as A1, A10, A11 if taken as text. The checks below want the
    // k-th duplicate to fall on day k, so such an order would fail.
    for (int k = 1; k <= 12; ++k)
        insere("DUPLICATA_NFE", {{"DUP_NFE", CODIGO}, {"DUP_EMITENTE", "1"}, {"DUP_NUMERO", QString("A%1").arg(k)},
                                 {"DUP_VENC", QString("%1/04/2026").arg(k, 2, 10, QChar('0'))}, {"DUP_VALOR", 1.5}});
    const Gerada g = geraXml();
    ASSERT_EQ(g.resposta, "OK");
    const NotaXml x(g.conteudo);
    EXPECT_EQ(x.errosDoEsquema(), "");
    EXPECT_EQ(x.valor("//n:pag/n:detPag/n:tPag"), "05");
    ASSERT_EQ(x.conta("//n:cobr/n:dup"), 12);
    for (int k = 1; k <= 12; ++k) {
        const QString dup = QString("//n:cobr/n:dup[%1]/n:").arg(k);
        // nDup is the position in three digits and not the row's own number: A1 is written as 001.
        // The date 01/04/2026 becomes 2026-04-01.
        EXPECT_EQ(x.valor(dup + "nDup"), QString("%1").arg(k, 3, 10, QChar('0')));
        EXPECT_EQ(x.valor(dup + "dVenc"), QString("2026-04-%1").arg(k, 2, 10, QChar('0')));
        EXPECT_EQ(x.valor(dup + "vDup"), "1.50");
    }
}

// Referenced documents of every kind, pick-up and delivery places, a carrier
// with its vehicle and volumes, and a CEST found for a substitution item.
TEST_F(XmlOcxNFe, ReferenciasLocaisTransporteECest)
{
    // The weights are in Brazilian notation, where the point separates thousands: "1.011,25" is
    // written as 1011.250 and "10,5" as 10.500.
    insere("NOTA_FISCAL_ELETRONICA",
           com(notaBase(), {{"NFE_TRANS", "5"}, {"NFE_MODFRETE", "1 - Destinatário"}, {"NFE_PLACA", "ABC1D23"},
                            {"NFE_UF_PLACA", "SP"}, {"NFE_QTD", "2"}, {"NFE_ESPECIE", "CAIXA"}, {"NFE_MARCA", "BOA"},
                            {"NFE_NUMEROITENS", "1"}, {"NFE_PESOLIQUIDO", "10,5"}, {"NFE_PESOBRUTO", "1.011,25"}}));
    insere("ITEM_NFE", com(itemBase(), {{"ITEMNFE_CST", "60"}, {"ITEMNFE_NCM", "22089000"}}));
    // The row holds just the first four digits of the item's NCM 22089000, so the CEST has to be
    // found by prefix and not by equality.
    cx().executa("INSERT INTO TAB_CEST (CEST, NCM, DESCRICAO) VALUES ('0300100', '2208', 'BEBIDAS')");
    const QString k1 = "35260311222333000181550010000001001000000011";
    insere("NOTA_FISCAL_CHAVES_NFE_VINCULADAS", {{"VINC_NFE_SERIE", "1"}, {"VINC_NFE_NUMERO", "123"},
                                                 {"VINC_NFE_EMITENTE", "1"}, {"VINC_NFE_CHAVE", k1}});
    insere("NOTA_FISCAL_CHAVES_CTE_VINCULADAS", {{"VINC_CTE_SERIE", "1"}, {"VINC_CTE_NUMERO", "123"},
                                                 {"VINC_CTE_EMITENTE", "1"}, {"VINC_CTE_CHAVE", k1}});
    insere("CUPOM_NFE", {{"NFE_CODIGO", CODIGO}, {"NFE_EMI", "1"}, {"CUP_CODIGO", "000452"}, {"CUP_MODELO", "2D"},
                         {"CUP_NUMECF", "001"}, {"CUP_CUPOM", ""}});
    // The month and year "03/19" turn into AAMM 1903, and the zeros in front of series and number
    // are dropped, giving 1 and 456.
    insere("NOTA_FISCAL_NF_VINCULADAS", {{"VINC_NF_SERIE", "1"}, {"VINC_NF_NUMERO", "123"}, {"VINC_NF_EMITENTE", "1"},
                                         {"VINC_NF_CODIGO_UF", "35"}, {"VINC_NF_AAMM", "03/19"},
                                         {"VINC_NF_CNPJ", "11.222.333/0001-81"}, {"VINC_NF_SERIE_NF", "001"},
                                         {"VINC_NF_NUMERO_NF", "000456"}});
    insere("NOTA_FISCAL_NFP_VINCULADAS", {{"VINC_NFP_SERIE", "1"}, {"VINC_NFP_NUMERO", "123"},
                                          {"VINC_NFP_EMITENTE", "1"}, {"VINC_NFP_CODIGO_UF", "35"},
                                          {"VINC_NFP_AAMM", "12/18"}, {"VINC_NFP_CNPJCPF", "529.982.247-25"},
                                          {"VINC_NFP_IE", "110.042.490.114"}, {"VINC_NFP_MODELO", "04"},
                                          {"VINC_NFP_SERIE_NFP", "002"}, {"VINC_NFP_NUMERO_NFP", "0789"}});
    // The two tables have the same columns, each under the table's own prefix, so one loop fills
    // both. Eleven digits in CNPJCPF make it a CPF, and the empty complement leaves no element.
    for (const char* p : {"RETIRADA", "ENTREGA"}) {
        const QString x = p;
        insere("NOTA_FISCAL_ELETRONICA_" + x,
               {{x + "_SERIE_NFE", "1"}, {x + "_NUMERO_NFE", "123"}, {x + "_EMITENTE_NFE", "1"},
                {x + "_CNPJCPF", "52998224725"}, {x + "_ENDERECO", "RUA D'AGUA & \"CIA\""}, {x + "_NUMERO", "5"},
                {x + "_COMPLEMENTO", ""}, {x + "_BAIRRO", "CENTRO"}, {x + "_COD_CIDADE", "3509502"},
                {x + "_CIDADE", "CAMPINAS"}, {x + "_UF", "SP"}});
    }
    // The state registration is an input mask nobody filled in. It counts as no number and is
    // written as ISENTO.
    insere("TRANSPORTADORA", {{"trans_cod", "5"}, {"trans_numdoc", "55.666.777/0001-88"},
                              {"trans_razao", "TRANSPORTES D'OESTE"}, {"trans_ie", "___.___.___.___"},
                              {"trans_end", "RUA DO PORTO, 5"}, {"trans_cid", "SANTOS - SP"}, {"trans_uf", "SP"}});
    insere("TRANSPORTADORA_VEICULOS", {{"veic_trans", "5"}, {"veic_placa", "ABC1D23"}, {"veic_uf", "SP"},
                                       {"veic_rntc", "RNTC77"}});
    const Gerada g = geraXml();
    ASSERT_EQ(g.resposta, "OK");
    ASSERT_EQ(g.ajuste, "");
    const NotaXml x(g.conteudo);
    EXPECT_EQ(x.errosDoEsquema(), "");
    // One reference for each kind. Their order in the file is fixed: NF-e, paper note, producer's
    // note, CT-e, coupon. It differs from the order of insertion above.
    EXPECT_EQ(x.conta("//n:ide/n:NFref"), 5);
    EXPECT_EQ(x.valor("//n:NFref[1]/n:refNFe"), k1);
    EXPECT_EQ(x.filhos("//n:NFref[2]/n:refNF"), "cUF,AAMM,CNPJ,mod,serie,nNF");
    EXPECT_EQ(x.valor("concat(//n:refNF/n:AAMM, '|', //n:refNF/n:mod, '|', //n:refNF/n:serie, '|', //n:refNF/n:nNF)"),
              "1903|01|1|456");
    EXPECT_EQ(x.filhos("//n:NFref[3]/n:refNFP"), "cUF,AAMM,CPF,IE,mod,serie,nNF");
    EXPECT_EQ(x.valor("//n:NFref[4]/n:refCTe"), k1);
    // Unlike the number of a paper note, the coupon's and the printer's numbers keep their leading
    // zeros.
    EXPECT_EQ(x.valor("concat(//n:refECF/n:mod, '|', //n:refECF/n:nECF, '|', //n:refECF/n:nCOO)"), "2D|001|000452");
    for (const char* local : {"retirada", "entrega"}) {
        EXPECT_EQ(x.filhos(QString("//n:%1").arg(local)), "CPF,xLgr,nro,xBairro,cMun,xMun,UF") << local;
        EXPECT_EQ(x.valor(QString("//n:%1/n:xLgr").arg(local)), "RUA D'AGUA & \"CIA\"") << local;
    }
    EXPECT_EQ(x.filhos("//n:transp"), "modFrete,transporta,veicTransp,vol");
    EXPECT_EQ(x.filhos("//n:transp/n:transporta"), "CNPJ,xNome,IE,xEnder,xMun,UF");
    EXPECT_EQ(x.valor("//n:transporta/n:IE"), "ISENTO");
    EXPECT_EQ(x.valor("concat(//n:veicTransp/n:placa, '|', //n:veicTransp/n:RNTC)"), "ABC1D23|RNTC77");
    EXPECT_EQ(x.valor("concat(//n:vol/n:qVol, '|', //n:vol/n:esp, '|', //n:vol/n:marca, '|', //n:vol/n:nVol, '|', "
                      "//n:vol/n:pesoL, '|', //n:vol/n:pesoB)"),
              "2|CAIXA|BOA|1|10.500|1011.250");
    EXPECT_EQ(x.valor("//n:det/n:prod/n:NCM"), "22089000");
    EXPECT_EQ(x.valor("//n:det/n:prod/n:CEST"), "0300100");
    // A note complementing a coupon takes CFOP 5929.
    EXPECT_EQ(x.valor("//n:det/n:prod/n:CFOP"), "5929");
}

// The layout's largest note: 990 items, the bound 989 read back, valid.
TEST_F(XmlOcxNFe, NovecentosENoventaItens)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    for (int i = 1; i <= 990; ++i)
        insere("ITEM_NFE", itemBase(i));
    DadosNFeControle d = gera();
    OCXNFe ocx = controle(d);
    // Counted from 0, the last of 990 items has index 989.
    EXPECT_EQ(ocx.IndiceUltimoItem, 989);
    ASSERT_EQ(ocx.GerarNFe(d), "OK");
    ASSERT_EQ(AjustaXmlGeradoOCX(ocx.ArquivoXml, CODIGO, "1", d), "");
    const NotaXml x(amb.le(ARQUIVO));
    EXPECT_EQ(x.errosDoEsquema(), "");
    EXPECT_EQ(x.conta("//n:det"), 990);
    EXPECT_EQ(x.valor("//n:det[990]/@nItem"), "990");
    // 990 items of 20.00 each.
    EXPECT_EQ(x.valor("//n:ICMSTot/n:vProd"), "19800.00");
}

// A file that is missing, not XML, or brings its own document type (entities)
// is refused and left untouched.
TEST_F(XmlOcxNFe, ArquivoIlegivelOuComTipoDeDocumentoRecusado)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase());
    const DadosNFeControle d = gera();
    const QString caminho = platform::caminho(ARQUIVO);
    // gera() fills the arrays but writes no file, so this first call meets a missing one. The
    // message gives the local path, not the Windows path passed in.
    EXPECT_EQ(AjustaXmlGeradoOCX(ARQUIVO, CODIGO, "1", d), "O XML da nota não pôde ser lido: " + caminho);
    // Three files that can be read but not used: one cut short, one with another root element, and
    // one whose document type would pull a file of the machine into the note. They share one
    // message, which differs from that of a missing file.
    for (const QByteArray& conteudo :
         {QByteArray("<NFe><infNFe>"), QByteArray("<outro/>"),
          QByteArray("<!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                     "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe>&x;</infNFe></NFe>")}) {
        amb.escreve(ARQUIVO, conteudo);
        EXPECT_EQ(AjustaXmlGeradoOCX(ARQUIVO, CODIGO, "1", d), "O XML da nota não é uma NF-e legível: " + caminho)
            << conteudo.data();
        // The refused file stays as it was, byte for byte, so whoever looks into the refusal still
        // finds what caused it.
        EXPECT_EQ(amb.le(ARQUIVO), conteudo);
    }
}
