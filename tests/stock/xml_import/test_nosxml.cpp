// The node walk's progress estimate and steps, and the test notes valid
// against the published NF-e 4.00 schemas (local files only).
#include "cenarioxml.h"

#include "stock/xml_import/nosxml.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

using namespace cenarioxml;
using stock::xml_import::DocumentoXml;
using stock::xml_import::EstimaPassosXml;
using stock::xml_import::NosXmlNFe;

namespace {

TEST(EstimativaXml, ContaOsFechamentosComoAParteDescreve)
{
    // "<>" "<>" "</>" "</>" "</>": three closings, plus 3.
    EXPECT_EQ(EstimaPassosXml("<a><b>t</b><c/></a>"), 6);
    // A "/" in text: ">/<" goes, leaving "<></></>".
    EXPECT_EQ(EstimaPassosXml("<a><b>x/y</b></a>"), 5);
    EXPECT_EQ(EstimaPassosXml(""), 3);
    // A "/" in text between a closing and an opening: ">/<" goes with it.
    EXPECT_EQ(EstimaPassosXml("<a><b>1</b>/<c>2</c></a>"), 6);
    // A lone "/" between two closings leaves a rest of neither kind: its
    // characters are passed over one by one, and the reading ends.
    EXPECT_EQ(EstimaPassosXml("<a><b>1</b>/</a>"), 3);
}

TEST(EstimativaXml, BarraFicaEmCemQuandoAEstimativaEMenorQueAsGravacoes)
{
    DocumentoXml doc;
    ASSERT_EQ(doc.carregaTexto("<NFe><infNFe Id=\"NFe1\" versao=\"4.00\">"
                               "<x a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\"/></infNFe></NFe>"),
              DocumentoXml::Carga::Ok);
    NosXmlNFe nos(doc);
    QList<int> barra;
    nos.barra = [&](int v) { barra << v; };
    nos.chave = "NFe1";
    ASSERT_TRUE(nos.ImportaNosXmlNFe({}, false, true, false, true));
    // Estimate 6; one step after it, then infNFe's three writes and x's seven.
    EXPECT_EQ(nos.estimativa(), 6);
    EXPECT_EQ(barra, QList<int>({17, 33, 50, 67, 83, 100, 100, 100, 100, 100, 100}));
    ASSERT_EQ(nos.linhas().size(), 2);
    EXPECT_EQ(nos.linhas()[1].atributo0nome, "a");
    EXPECT_EQ(nos.linhas()[1].atributo1texto, "2");
}

TEST(EstimativaXml, BuscaDaChaveSoNumaNFe)
{
    const std::pair<const char*, const char*> casos[] = {
        {"<nfeProc><NFe><infNFe Id=\"NFe9\" versao=\"4.00\"/></NFe></nfeProc>", "NFe9"},
        {"<NFe><infNFe Id=\"NFe9\" versao=\"3.10\"/></NFe>", "NFe9"},
        {"<NFe><infNFe Id=\"NFe9\" versao=\"2.00\"/></NFe>", ""},
        {"<CTe><infNFe Id=\"NFe9\" versao=\"4.00\"/></CTe>", ""},
        {"<NFe><infNFe versao=\"4.00\"/></NFe>", ""},
        // The first infNFe with an Id gives the key.
        {"<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/><infNFe Id=\"NFe2\" versao=\"4.00\"/></NFe>", "NFe1"},
    };
    for (const auto& [xml, chave] : casos) {
        DocumentoXml doc;
        ASSERT_EQ(doc.carregaTexto(xml), DocumentoXml::Carga::Ok) << xml;
        NosXmlNFe nos(doc);
        nos.ImportaNosXmlNFe("infNFe", true, false, true, false);
        EXPECT_EQ(nos.chave, QString(chave)) << xml;
        EXPECT_TRUE(nos.linhas().isEmpty());
    }
}

// The hand-made notes of the suites validate against the official schemas.
TEST(NotasDeTeste, ValidamContraOsEsquemasDaNFe400)
{
    const std::pair<const char*, const char*> notas[] = {{"nfe_proc_tres_itens.xml", "procNFe_v4.00.xsd"},
                                                          {"nfe_tres_itens.xml", "nfe_v4.00.xsd"}};
    for (const auto& [nota, esquema] : notas) {
        const QByteArray xsd = QByteArray(KORVANTO_DADOS_NFE "/nfe-xsd-4.00/") + esquema;
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.constData());
        xmlSchemaPtr s = xmlSchemaParse(pc);
        ASSERT_NE(s, nullptr) << esquema;
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(s);
        const QByteArray conteudo = leNota(nota);
        xmlDocPtr doc = xmlReadMemory(conteudo.constData(), int(conteudo.size()), nullptr, nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr) << nota;
        EXPECT_EQ(xmlSchemaValidateDoc(vc, doc), 0) << nota;
        xmlFreeDoc(doc);
        xmlSchemaFreeValidCtxt(vc);
        xmlSchemaFree(s);
        xmlSchemaFreeParserCtxt(pc);
    }
}

} // namespace
