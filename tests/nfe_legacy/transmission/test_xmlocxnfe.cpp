// The NF-e XML of the older NF-e window's control and its edit before signing:
// fixture notes on the test server built through the generation's steps,
// written by the control, edited, then checked against the layout's schema
// (with a stand-in signature, which the schema requires and the signing step
// adds later) and read back by XPath.
#include "cenariogeracaonotafisc.h"

#include "nfe_legacy/transmission/ajustaxmlnotafisc.h"
#include "nfe_legacy/transmission/icmsnotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"

#include "platform/caminhos.h"
#include "platform/instalacao.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <functional>

using namespace cenariogeracaonotafisc;

namespace {

const QString CODIGO = "001000000123";
const QString ARQUIVO = "C:\\nfe\\arquivos\\nota.xml";

// The schema, parsed once.
xmlSchemaPtr esquemaNFe()
{
    static xmlSchemaPtr s = [] {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(KORVANTO_DADOS_NFE "/nfe-xsd-4.00/nfe_v4.00.xsd");
        xmlSchemaPtr e = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        return e;
    }();
    return s;
}

void juntaErroEsquema(void* ctx, const char* msg, ...)
{
    va_list ap;
    va_start(ap, msg);
    char linha[1024];
    vsnprintf(linha, sizeof linha, msg, ap);
    va_end(ap);
    static_cast<QString*>(ctx)->append(QString::fromUtf8(linha));
}

// A parsed note: its schema errors (with a stand-in signature appended, as
// the schema wants one after infNFe) and XPath reads with the prefix "n".
class NotaXml {
public:
    explicit NotaXml(const QByteArray& conteudo)
    {
        m_doc = xmlReadMemory(conteudo.constData(), int(conteudo.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!m_doc)
            return;
        m_xp = xmlXPathNewContext(m_doc);
        xmlXPathRegisterNs(m_xp, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
    }
    ~NotaXml()
    {
        if (m_xp)
            xmlXPathFreeContext(m_xp);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    bool lido() const { return m_doc != nullptr; }

    // Empty when the note with a stand-in signature conforms to the schema.
    QString errosDoEsquema() const
    {
        if (!m_doc)
            return "not well-formed";
        xmlDocPtr copia = xmlCopyDoc(m_doc, 1);
        const QString id = valorEm(copia, "/n:NFe/n:infNFe/@Id");
        const QByteArray assinatura =
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
            "<Reference URI=\"#" + id.toUtf8() + "\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
            "<DigestValue>AAAA</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
        xmlDocPtr sig = xmlReadMemory(assinatura.constData(), int(assinatura.size()), nullptr, nullptr, XML_PARSE_NONET);
        xmlAddChild(xmlDocGetRootElement(copia), xmlDocCopyNode(xmlDocGetRootElement(sig), copia, 1));
        xmlFreeDoc(sig);
        QString erros;
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquemaNFe());
        xmlSchemaSetValidErrors(vc, juntaErroEsquema, juntaErroEsquema, &erros);
        const int r = xmlSchemaValidateDoc(vc, copia);
        xmlSchemaFreeValidCtxt(vc);
        xmlFreeDoc(copia);
        return r == 0 ? QString() : (erros.isEmpty() ? QString("invalid") : erros);
    }

    QString valor(const char* xpath) const { return valorEm(m_doc, xpath); }
    QString valor(const QString& xpath) const { return valor(xpath.toUtf8().constData()); }
    int conta(const QString& xpath) const
    {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), m_xp);
        const int n = r && r->nodesetval ? r->nodesetval->nodeNr : -1;
        xmlXPathFreeObject(r);
        return n;
    }
    // The names of an element's children, in order.
    QString filhos(const QString& xpath) const
    {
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

    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_xp = nullptr;
};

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
    XmlOcxNFe()
    {
        for (const char* t : {"TAB_CEST", "ALIQUOTA_INTERNA_E_INTERESTADUAL", "ITEM_NFE_DI", "ITEM_NFE_DI_AD"})
            cx().executa(QString("DELETE FROM ") + t);
        insere("EMPRESAS", firmaValida());
        insere("CLIENTES", clienteValido());
        insere("PRODUTOS", {{"PROD_CODIGO", "P1"}, {"PROD_EAN", ""}, {"PROD_NOME", "ARROZ"}, {"PROD_UNIDADE", "UN"},
                            {"PROD_NCM", "10063021"}, {"PROD_ORIGEM", "0 - Nacional"}});
        GravaRegistroNfe(registronfe::VerProc, "KORV 4.0");
    }

    // Note 1/123 of firm 1 through the generation's builders, in its order.
    DadosNFeControle gera()
    {
        const std::optional<NotaNFe> lida = NotaNFe::Le("1", "1", "123");
        EXPECT_TRUE(lida.has_value());
        const NotaNFe nota = lida.value_or(NotaNFe());
        DadosNFeControle d;
        EXPECT_TRUE(PREENCHE_DADOS_EMITENTE(nota["NFE_EMITENTE"])) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_IDE(d, nota);
        MontaVETOR_EMIT(d);
        EXPECT_TRUE(PREENCHE_DADOS_DESTINATARIO(nota["NFE_DESTINATARIO"])) << MENSAGEM_ERRO_NFE().toStdString();
        MontaVETOR_DEST(d, nota);
        const QList<ItemNFe> itens = LeItensNotaFisc(nota.codigo(), nota["NFE_EMITENTE"]);
        DimensionaVETOR_DET(d, int(itens.size()));
        const NotaDosItensNotaFisc dosItens = NotaDosItensDe(nota);
        const QString padrao = CstPadraoDoEmitenteNotaFisc();
        const auto aliquotas = nfe::transmission::TabelaAliquotas::Le();
        const auto cest = nfe::transmission::TabelaCest::Le();
        for (int i = 0; i < itens.size(); ++i) {
            PreencheItemNotaFisc(d, i, itens[i], dosItens);
            const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(itens[i], padrao);
            if (e)
                MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, i + 1, itens[i], e->origem);
            for (int c = 87; c <= 90; ++c)
                d.det(c, i).clear();
            MontaIcmsUfDestItemOCX(d, i + 1, aliquotas);
            PreencheCombustivelItemNotaFisc(d, i, itens[i]);
            MarcaCestItemNotaFisc(d, i, cest);
        }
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
        ocx.IndiceUltimoItem = qint16(d.itens() - 1);
        ocx.ChaveNFe = "NFe" + ocx.GerarChave("35", d.VETOR_IDE[7], ocx.CNPJ, "55", d.VETOR_IDE[5], d.VETOR_IDE[6],
                                              d.VETOR_IDE[11], "42");
        ocx.ArquivoXml = ARQUIVO;
        return ocx;
    }

    // Generation and edit of note 1/123: the control's answer, the edit's
    // answer and the file.
    struct Gerada {
        QString resposta, ajuste;
        QByteArray conteudo;
    };
    Gerada geraXml(const std::function<void(OCXNFe&, DadosNFeControle&)>& ajusta = {})
    {
        DadosNFeControle d = gera();
        OCXNFe ocx = controle(d);
        if (ajusta)
            ajusta(ocx, d);
        Gerada g;
        g.resposta = ocx.GerarNFe(d);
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
    EXPECT_TRUE(g.conteudo.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << g.conteudo.left(60).data();
    const NotaXml x(g.conteudo);
    ASSERT_TRUE(x.lido());
    EXPECT_EQ(x.errosDoEsquema(), "");
    // Key: 35 2603 11222333000181 55 001 000000123 1 00000042, check digit by hand 9.
    EXPECT_EQ(x.valor("/n:NFe/n:infNFe/@Id"), "NFe35260311222333000181550010000001231000000429");
    EXPECT_EQ(x.valor("/n:NFe/n:infNFe/@versao"), "4.00");
    EXPECT_EQ(x.filhos("/n:NFe/n:infNFe"), "ide,emit,dest,det,total,transp,cobr,pag,infAdic");
    EXPECT_EQ(x.filhos("/n:NFe/n:infNFe/n:ide"),
              "cUF,cNF,natOp,mod,serie,nNF,dhEmi,tpNF,idDest,cMunFG,tpImp,tpEmis,cDV,tpAmb,finNFe,indFinal,indPres,"
              "procEmi,verProc");
    const char* ide[][2] = {{"cUF", "35"}, {"cNF", "00000042"}, {"natOp", "VENDA DE MERCADORIA"}, {"mod", "55"},
                            {"serie", "1"}, {"nNF", "123"}, {"dhEmi", "2026-03-01T00:00:00-03:00"}, {"tpNF", "1"},
                            {"idDest", "1"}, {"cMunFG", "3550308"}, {"tpImp", "1"}, {"tpEmis", "1"}, {"cDV", "9"},
                            {"tpAmb", "1"}, {"finNFe", "1"}, {"indFinal", "0"}, {"indPres", "1"}, {"procEmi", "0"},
                            {"verProc", "KORV 4.0"}};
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
    EXPECT_EQ(x.valor("//n:det/n:prod/n:qCom"), "2.0000");
    EXPECT_EQ(x.valor("//n:det/n:prod/n:vUnCom"), "10.0000000000");
    EXPECT_EQ(x.filhos("//n:det/n:imposto/n:ICMS/n:ICMS00"), "orig,CST,modBC,vBC,pICMS,vICMS");
    EXPECT_EQ(x.valor("//n:ICMS00/n:vICMS"), "3.60");
    EXPECT_EQ(x.filhos("//n:ICMSTot"),
              "vBC,vICMS,vICMSDeson,vFCP,vBCST,vST,vFCPST,vFCPSTRet,vProd,vFrete,"
              "vSeg,vDesc,vII,vIPI,vIPIDevol,vPIS,vCOFINS,vOutro,vNF");
    const char* totais[][2] = {{"vBC", "20.00"}, {"vICMS", "3.60"}, {"vICMSDeson", "0.00"},
                               {"vFCP", "0.00"}, {"vFCPST", "0.00"}, {"vFCPSTRet", "0.00"}, {"vProd", "20.00"},
                               {"vII", "0.00"}, {"vIPIDevol", "0.00"}, {"vNF", "20.00"}};
    for (const auto& [campo, valor] : totais)
        EXPECT_EQ(x.valor(QString("//n:ICMSTot/n:%1").arg(campo)), QString(valor)) << campo;
    EXPECT_EQ(x.filhos("//n:transp"), "modFrete");
    EXPECT_EQ(x.valor("//n:transp/n:modFrete"), "9");
    EXPECT_EQ(x.filhos("//n:cobr"), "fat");
    EXPECT_EQ(x.valor("//n:cobr/n:fat/n:nFat"), "123");
    EXPECT_EQ(x.valor("//n:cobr/n:fat/n:vOrig"), "20.00");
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
    const QString sinais = "A & B <C> \"D\" 'E' ÇÃO";
    insere("NOTA_FISCAL_ELETRONICA", com(notaBase(), {{"NFE_INFOADD", sinais + "\tFIM"}}));
    insere("ITEM_NFE", com(itemBase(), {{"ITEMNFE_PRODCOD", "P1"}, {"ITEMNFE_DESCRICAO", QString(500, 'X')}}));
    const Gerada g = geraXml([&](OCXNFe&, DadosNFeControle& d) {
        // Every text cell of the note, past what the builders clean.
        for (int c : {0, 1, 2, 3, 5, 7})
            d.VETOR_EMIT[c] = sinais + " " + d.VETOR_EMIT[c];
        for (int c : {1, 2, 3, 5, 7})
            d.VETOR_DEST[c] = sinais + " " + d.VETOR_DEST[c];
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
    EXPECT_EQ(x.valor("//n:ide/n:natOp"), QString(sinais + " " + QString(70, 'N')).left(60));
    EXPECT_EQ(x.valor("//n:det/n:prod/n:cProd"), sinais);
    EXPECT_EQ(x.valor("//n:det/n:prod/n:xProd"), QString(sinais + QString(500, 'D')).left(120));
    EXPECT_EQ(x.valor("//n:det/n:prod/n:xPed"), "<&>\"");
    // Typographic quotes and dashes become plain ones, a letter outside the
    // layout's characters its base letter, a sign without one is dropped,
    // control characters become blanks, and the end is trimmed.
    EXPECT_EQ(x.valor("//n:infAdic/n:infCpl"), "\"A\"-BCOD E  F");
}

// A note the layout cannot take is refused with the field named, and no file
// is left, not even one of an earlier generation at the same path.
TEST_F(XmlOcxNFe, ValorObrigatorioVazioRecusaSemDeixarArquivo)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase());
    amb.escreve(ARQUIVO, "<NFe>de uma geração anterior</NFe>");
    struct Caso {
        const char* nome;
        std::function<void(OCXNFe&, DadosNFeControle&)> muda;
        QString resposta;
    };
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
        amb.escreve(ARQUIVO, "<NFe>de uma geração anterior</NFe>");
        const Gerada g = geraXml(c.muda);
        EXPECT_EQ(g.resposta, c.resposta) << c.nome;
        if (QString(c.nome) != "no path")
            EXPECT_EQ(g.conteudo, QByteArray()) << c.nome;
    }
}
