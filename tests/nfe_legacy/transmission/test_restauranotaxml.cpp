// The restore of a deleted issued note of the older NF-e window from its XML:
// chosen through "IMPORTAÇÃO DE NOTAS", the document signed with a test
// certificate, the rows read back, the copy in the month folder, and every
// refusal writing nothing.
#include "nfe_legacy/entry/cenarionotafisc.h"

#include "nfe_legacy/transmission/registronfe.h"

#include "support/certificados.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace cenarionotafisc;
using testsupport::contendo;

namespace {

const QString ATENCAO = QStringLiteral("Atenção");
const QString PERGUNTA = QStringLiteral("Foi selecionado um arquivo do tipo XML, esse tipo de importação só é "
                                        "permitida para restaurar uma nota excluida. Deseja continuar ?");
// The question and success texts are matched by the script in restaura, so a wording change in the
// window has to be repeated here, unaccented words included.
const QString SUCESSO = QStringLiteral("Nota restaurada com sucesso, consulte sua situacao.");
// The last folder is year and month of the emission date in the note, 2026-03-01, giving 202603.
// It is a Windows path, so a test that needs the real directory passes it through
// platform::caminho first.
const QString PASTA_MES = QStringLiteral("C:\\NFE-APP\\nfe\\arquivos\\procNFe\\202603\\");

// The check digit of a 43-digit key: weights 2 to 9 from the right, modulo 11,
// a remainder of 0 or 1 giving 0.
QString comDigito(const QString& chave43)
{
    // For CHAVE the weighted digits add up to 354; 354 modulo 11 is 2, so the digit appended is 11
    // - 2 = 9 and the 44-digit key ends in 9.
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43[i].digitValue() * peso;
        // The weights restart at 2 after 9, so the ninth digit from the right weighs 2 again.
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit; both become 0.
    const int resto = soma % 11;
    return chave43 + QString::number(resto < 2 ? 0 : 11 - resto);
}

// The key of firm 11.222.333/0001-81's note of series 1, number 123 (March 2026).
const QString CHAVE = comDigito("3526031122233300018155001000000123100000123");
// A key with a correct check digit of its own, for note 999 of the same firm and month. A protocol
// carrying it is therefore refused for naming another note and not for a malformed key.
const QString OUTRA_CHAVE = comDigito("3526031122233300018155001000000999100000999");

// A note of layout 4.00 in blocks; a test changes a block before it is signed.
struct Nota {
    // The Id attribute of infNFe: the letters NFe followed by the 44-digit key. Changing it also
    // changes the default signature reference, but not chaveProtocolo, which a test must set
    // itself when the two should agree.
    QString id = "NFe" + CHAVE;
    // Unset means "#" + id. An empty string is a different case: it yields URI="", which in XML
    // signatures covers the whole document instead of one element.
    std::optional<QString> referencia;   // the signature's reference, "#" + id by default
    // The placeholder %REFS% is filled by modelo(), so a test can clear referencias without
    // touching the rest of ide. Tests change this block by exact text replacement, and a
    // replacement that finds nothing does so silently; keep the element texts here and in the
    // cases equal.
    QString ide = "<ide><cUF>35</cUF><cNF>00000123</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod>"
                  "<serie>1</serie><nNF>123</nNF><dhEmi>2026-03-01T10:00:00-03:00</dhEmi>"
                  "<dhSaiEnt>2026-03-02T10:30:00-03:00</dhSaiEnt><tpNF>1</tpNF><idDest>1</idDest>"
                  "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb>"
                  "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
                  "<verProc>KORV</verProc>%REFS%</ide>";
    QString referencias = "<NFref><refECF><mod>2D</mod><nECF>001</nECF><nCOO>004455</nCOO></refECF></NFref>"
                          "<NFref><refECF><mod>2D</mod><nECF>002</nECF><nCOO>004456</nCOO></refECF></NFref>";
    QString emitente = "<emit><CNPJ>11222333000181</CNPJ><xNome>PADARIA ESTRELA LTDA</xNome><enderEmit>"
                   "<xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                   "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
                   "</enderEmit><IE>123456789012</IE><CRT>3</CRT></emit>";
    QString dest = "<dest><CNPJ>44555666000199</CNPJ><xNome>MERCADO BOM LTDA</xNome><enderDest>"
                   "<xLgr>AVENIDA CENTRAL</xLgr><nro>200</nro><xBairro>JARDIM</xBairro><cMun>3509502</cMun>"
                   "<xMun>CAMPINAS</xMun><UF>SP</UF><CEP>13010000</CEP></enderDest><indIEDest>1</indIEDest>"
                   "<IE>987654321098</IE><email>compras@mercado.test</email></dest>";
    // The two items differ on purpose: the first has an ICMS00 group with a CST, the second an
    // ICMSSN102 group with a CSOSN and a quantity of four decimals, 1234.5678, that has to be
    // rounded to be stored with two.
    QString itens =
        "<det nItem=\"1\"><prod><cProd>P001</cProd><cEAN>SEM GTIN</cEAN><xProd>ARROZ</xProd><NCM>10063021</NCM>"
        "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.5000</qCom><vUnCom>10.0000000000</vUnCom><vProd>25.00</vProd>"
        "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.5000</qTrib><vUnTrib>10.0000000000</vUnTrib>"
        "<indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>"
        "<vBC>25.00</vBC><pICMS>18.00</pICMS><vICMS>4.50</vICMS></ICMS00></ICMS><PIS><PISAliq><CST>01</CST>"
        "<vBC>25.00</vBC><pPIS>1.65</pPIS><vPIS>0.41</vPIS></PISAliq></PIS></imposto></det>"
        "<det nItem=\"2\"><prod><cProd>P002</cProd><cEAN>SEM GTIN</cEAN><xProd>FEIJAO</xProd><NCM>07133399</NCM>"
        "<CFOP>5405</CFOP><uCom>KG</uCom><qCom>1234.5678</qCom><vUnCom>1000.00</vUnCom><vProd>1234567.80</vProd>"
        "<cEANTrib>SEM GTIN</cEANTrib><uTrib>KG</uTrib><qTrib>1234.5678</qTrib><vUnTrib>1000.00</vUnTrib>"
        "<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
        "<PIS><PISNT><CST>07</CST></PISNT></PIS></imposto></det>";
    QString total = "<total><ICMSTot><vBC>25.00</vBC><vICMS>4.50</vICMS><vICMSDeson>0.00</vICMSDeson>"
                    "<vFCP>0.00</vFCP><vBCST>5.00</vBCST><vST>0.90</vST><vFCPST>0.00</vFCPST>"
                    "<vFCPSTRet>0.00</vFCPSTRet><vProd>1234592.80</vProd><vFrete>10.00</vFrete><vSeg>2.00</vSeg>"
                    "<vDesc>1.00</vDesc><vII>0.00</vII><vIPI>3.00</vIPI><vIPIDevol>0.00</vIPIDevol>"
                    "<vPIS>0.41</vPIS><vCOFINS>0.00</vCOFINS><vOutro>12.34</vOutro><vNF>1234619.14</vNF>"
                    "</ICMSTot></total>";
    // Two volumes are given, with different values in each field, so the rows read back show which
    // one was used: the first.
    QString transp = "<transp><modFrete>1</modFrete><transporta><CNPJ>55666777000188</CNPJ>"
                     "<xNome>TRANSPORTES RAPIDOS</xNome><UF>SP</UF></transporta><veicTransp><placa>ABC1234</placa>"
                     "<UF>SP</UF></veicTransp><vol><qVol>2</qVol><esp>CAIXA</esp><marca>BOA</marca><nVol>1</nVol>"
                     "<pesoL>10.5</pesoL><pesoB>11.000</pesoB></vol><vol><qVol>9</qVol><esp>FARDO</esp>"
                     "<marca>OUTRA</marca><nVol>2</nVol><pesoL>1.000</pesoL><pesoB>2.000</pesoB></vol></transp>";
    QString cobr = "<cobr><fat><nFat>123</nFat><vOrig>400.00</vOrig><vLiq>400.00</vLiq></fat>"
                   "<dup><nDup>001</nDup><dVenc>2026-04-01</dVenc><vDup>100.00</vDup></dup>"
                   "<dup><nDup>002</nDup><dVenc>2026-05-01</dVenc><vDup>150.00</vDup></dup>"
                   "<dup><nDup>003</nDup><dVenc>2026-06-01</dVenc><vDup>150.00</vDup></dup></cobr>";
    QString pag = "<pag><detPag><indPag>1</indPag><tPag>15</tPag><vPag>1234619.14</vPag></detPag></pag>";
    // The text holds a percent sign and an escaped ampersand. The row must come back with a plain
    // &, and the sign is why modelo() applies arg() to the signature alone and not to the whole
    // document.
    QString infAdic = "<infAdic><infCpl>ICMS 18% &amp; FISCO</infCpl></infAdic>";
    bool comProtocolo = true;
    // Kept apart from id so that a protocol of another note can be built. It lies outside infNFe,
    // so the note's signature does not cover it.
    QString chaveProtocolo = CHAVE;
    bool linhas = false;   // one element a line, indented
    bool duasReferencias = false;   // the signature covers the note twice

    // Builds the unsigned template: the blocks in layout order, then a Signature whose digest,
    // value and certificate are empty elements for xmlsec1 to fill. Every variation made here
    // comes before signing, so the signature covers it; tests that want a broken signature edit
    // the bytes that assinada() returns.
    QByteArray modelo() const
    {
        // The replacement works on a copy of ide, as this method is const and the block may be
        // used again.
        QString nfe = "<NFe><infNFe Id=\"" + id + "\" versao=\"4.00\">" + QString(ide).replace("%REFS%", referencias)
            + emitente + dest + itens + total + transp + cobr + pag + infAdic + "</infNFe>" + ASSINATURA.arg(referencia.value_or("#" + id))
            + "</NFe>";
        // The namespace must sit on whichever element is the root. With a protocol that is
        // nfeProc; without one, the first 5 characters, "<NFe>", are exchanged for the same tag
        // with the namespace.
        QString doc = comProtocolo
            ? "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + nfe
                  + "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><chNFe>"
                  + chaveProtocolo
                  + "</chNFe><dhRecbto>2026-03-01T10:05:00-03:00</dhRecbto><nProt>135260000000001</nProt>"
                    "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>"
            : nfe.replace(0, 5, "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
        if (duasReferencias) {
            // Copies the whole Reference element and inserts the copy right after the first. The
            // 12 is the length of "</Reference>", so the slice includes the closing tag.
            const int i = doc.indexOf("<Reference");
            const int fim = doc.indexOf("</Reference>") + 12;
            doc.insert(fim, doc.mid(i, fim - i));
        }
        // Only places where one tag directly follows another get a line break, so element texts
        // stay as they are. The added white space becomes part of what is signed.
        if (linhas)
            doc.replace("><", ">\n    <");
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doc.toUtf8() + "\n";
    }
    // The signature goes inside NFe but after infNFe, as its sibling. %1 is the reference's URI;
    // the algorithms are named here because xmlsec1 follows the template it is given.
    static inline const QString ASSINATURA =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"%1\">"
        "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/></Reference>"
        "</SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>";
};

// The note signed by xmlsec1 with the test certificate.
QByteArray assinada(const Nota& n)
{
    // The folder and certificate are static: created at the first call and shared by every later
    // one in the process, which saves generating a key per test. The two file names below are
    // reused too, so calls must not overlap.
    static QTemporaryDir pasta;
    static const testsupport::CertificadoDeTeste certificado =
        testsupport::criaCertificado(pasta.path(), {"DNS:localhost"});
    EXPECT_TRUE(certificado.valido());
    const QString modelo = pasta.filePath("modelo.xml");
    const QString saida = pasta.filePath("assinado.xml");
    // Without this, a failed run of xmlsec1 would leave the previous note's output to be read back
    // as if it were the new one.
    QFile::remove(saida);
    {
        // The inner block closes the file, and so flushes it, before xmlsec1 opens it.
        QFile f(modelo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(n.modelo());
    }
    QProcess p;
    // The certificate file after the comma goes along with the key, so it can be written into
    // X509Certificate. The id-attr option declares Id of infNFe as an identifier; there is no DTD
    // to say so, and without it the reference "#NFe..." would not resolve.
    p.start("xmlsec1", {"--sign", "--privkey-pem", certificado.chave + "," + certificado.certificado, "--id-attr:Id",
                        "http://www.portalfiscal.inf.br/nfe:infNFe", "--output", saida, modelo});
    // The limit is 60 seconds. These checks are EXPECT and not ASSERT because the function returns
    // a value; after a failure it carries on and returns whatever the output file holds.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile f(saida);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Each row becomes one string, its columns joined by a bar, so an empty column shows as two bars
// together and "a||b" is three columns. A stored bar would look like a separator. The rows keep
// the query's order, so a test expecting several different ones needs an ORDER BY.
QStringList linhas(const QString& sql, const QVariantList& v = {})
{
    QStringList l;
    core::Registros r = cx().consulta(sql, v);
    for (; !r.eof(); r.proximo()) {
        QStringList c;
        for (int k = 0; k < r.colunas(); ++k)
            c << r.texto(k);
        l << c.join('|');
    }
    return l;
}

// The table name is pasted into the SQL, so pass only fixed names from the tests.
int conta(const char* tabela) { return valor(QString("SELECT COUNT(*) FROM ") + tabela).toInt(); }

// Adds to the note window's fixture what a restore looks up: the firm, the recipient, the
// products, the carrier and the main folder. Stored documents are punctuated while the XML has
// bare digits, so each successful restore also proves that the comparison ignores punctuation.
struct RestauraXml : NotaFisc {
    RestauraXml()
    {
        for (const char* t : {"CUPOM_NFE", "ITEM_NFE", "TRANSPORTADORA"})
            cx().executa(QString("DELETE FROM ") + t);
        // A run that was cut short may have left the trigger in the database, where it would make
        // every duplicata insert fail.
        cx().executa("DROP TRIGGER IF EXISTS falha_duplicata_restaura");
        firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
        // Customer 40 has both documents empty: a lookup comparing an absent document with an
        // empty one would pick it instead of 41.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICNPJ, CLICPF) VALUES "
                     "(40, 'SEM DOCUMENTO', 'SEM', '', ''), (41, 'MERCADO BOM', 'MERCADO', '44.555.666/0001-99', '')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ('P001', 'ARROZ'), ('P002', 'FEIJAO')");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc) "
                     "VALUES ('3', 'TRANSPORTES RAPIDOS', '55.666.777/0001-88')");
        nfe_legacy::transmission::GravaRegistroNfe(nfe_legacy::transmission::registronfe::PathPrincipal,
                                                   "C:\\NFE-APP");
    }
    // Runs after a failed test as well, so the trigger cannot reach the tests that follow.
    ~RestauraXml() override { cx().executa("DROP TRIGGER IF EXISTS falha_duplicata_restaura"); }

    // Writes into the test environment's root. With the default name a second call in the same
    // test overwrites the first file.
    QString arquivo(const QByteArray& bytes, const QString& nome = "nota.xml")
    {
        const QString caminho = amb.raiz() + "/" + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    QString arquivo(const Nota& n) { return arquivo(assinada(n)); }

    // Opens the window, presses "IMPORTAÇÃO DE NOTAS" on the maintenance tab,
    // chooses the file, answers Yes and expects this message.
    void restaura(const QString& caminho, platform::Icon icone, const testsupport::Esperado& texto,
                  const std::function<void(FrmNotaFisc&)>& depois = {}, const std::function<void()>& antes = {})
    {
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            ScriptedInteraction r;
            aba(1);
            // An ASSERT here leaves only the lambda, not the test that called restaura.
            auto* botao = w<QPushButton>("cmdimport");
            ASSERT_NE(botao, nullptr);
            EXPECT_EQ(botao->text(), QStringLiteral("IMPORTAÇÃO DE NOTAS"));
            if (antes)
                antes();
            r.expectFile(caminho);
            r.expect(Icon::Question, ATENCAO, PERGUNTA, Button::Yes, Button::No);
            r.expect(icone, ATENCAO, texto, Button::Ok);
            QTest::mouseClick(botao, Qt::LeftButton);
            r.verifyDone();
            if (depois)
                depois(form);
        }));
        roteiro.verifyDone();
    }
    void restaurada(const QString& caminho, const std::function<void(FrmNotaFisc&)>& depois = {})
    {
        restaura(caminho, Icon::Information, SUCESSO, depois);
    }
    // Requires the note tables to be empty and the procNFe folder absent, so it does not suit a
    // test that puts a note or a file there first; such a test calls restaura and checks for
    // itself.
    void recusada(const QString& caminho, const testsupport::Esperado& texto)
    {
        restaura(caminho, Icon::Critical, texto);
        nadaGravado();
    }
    void nadaGravado()
    {
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CUPOM_NFE", "DUPLICATA_NFE"})
            EXPECT_EQ(conta(t), 0) << t;
        // The folder itself must not exist, which is stricter than finding it empty: a refusal may
        // not even create the path.
        EXPECT_FALSE(QDir(platform::caminho("C:\\NFE-APP\\nfe\\arquivos\\procNFe")).exists()) << "no file copied";
    }
};

TEST_F(RestauraXml, NotaRestauradaComoTransmitidaNoDiaDaEmissao)
{
    // The signed bytes are kept so that the copy in the month folder can be compared with them
    // byte for byte at the end.
    const QByteArray xml = assinada(Nota {});
    restaurada(arquivo(xml), [&](FrmNotaFisc& form) {
        // The transmission tab on the note's day, the note listed.
        EXPECT_EQ(form.SSTab2->currentIndex(), 2);
        EXPECT_EQ(texto("MSKDTINICIO"), "01/03/2026");
        EXPECT_EQ(texto("MSKDTFINAL"), "01/03/2026");
        // The listed code is the series in three digits followed by the number in nine: series 1
        // and number 123 give 001000000123. The same code links the items, coupons and duplicatas
        // below to the note.
        ASSERT_EQ(form.gridtransmitidas->Rows(), 3);
        EXPECT_EQ(form.gridtransmitidas->TextMatrix(1, 1), "001000000123");
        EXPECT_EQ(form.gridtransmitidas->TextMatrix(1, 6), QStringLiteral("À CONSULTAR LOTE"));
    });
    // Things to notice in the row: the exit date is kept but its time is not, 10:30 in the
    // document becoming 00:00:00; cNF 00000123 loses its zeros; 1-À Prazo follows the indPag 1
    // inside detPag; and 41 is the customer found by CNPJ.
    EXPECT_EQ(
        linhas("SELECT NFE_NUMERO, NFE_SERIE, NFE_CHAVEACESSO, NFE_CODNUMERICO, NFE_DTEMISS, NFE_NATUOPER, NFE_TIPODOC, "
               "NFE_DTSAIDAENTRADA, NFE_HORASAIDAENTRADA, NFE_FORMAPAG, NFE_FORMAEMISS, NFE_FINALIDADEEMISS, NFE_UF, "
               "NFE_MUNICIPIO, NFE_DESTTIPODOC, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_EMITIPO, NFE_EMITENTE FROM "
               "NOTA_FISCAL_ELETRONICA"),
        QStringList {"123|1|NFe" + CHAVE + "|123|01/03/2026|VENDA DE MERCADORIA|1-Saida|02/03/2026|00:00:00|"
                     "1-À Prazo|1 - Normal|1-NF-e Normal|35|3550308|CNPJ|C|41|E|1"});
    // The two tax bases keep the document's text, 25.00 with a point, while the other amounts are
    // stored as numbers read back with a comma and no trailing zeros: 4.50 gives 4,5 and
    // 1234592.80 gives 1234592,8.
    EXPECT_EQ(linhas("SELECT NFE_BCICMS, NFE_VALORICMS, NFE_BCICMSST, NFE_VALORICMSST, NFE_TOTALPRODUTOS, "
                     "NFE_VALORSEGURO, NFE_OUTRASDESP, NFE_TOTALIPI, NFE_MODFRETE, NFE_VALORFRETE, NFE_VALDESCONTO, "
                     "NFE_TOTALNOTA, NFE_INFOADD FROM NOTA_FISCAL_ELETRONICA"),
              QStringList {"25.00|4,5|5.00|0,9|1234592,8|2|12,34|3|1 - Por conta do Dest.|10|1|1234619,14|"
                           "ICMS 18% & FISCO"});
    // The 1 before CAIXA is the nVol of the first volume, not the count of items, which is 2.
    // Weights are written with three decimals, 10.5 becoming 10,500.
    EXPECT_EQ(linhas("SELECT NFE_SELECAO, NFE_RECIBO, NFE_OSRELACIONADA, NFE_ORDEM_CCE, NFE_ENVIO_EMAIL, NFE_TRANS, "
                     "NFE_placa, NFE_uf_placa, NFE_LOTE, NFE_SITUACAO, NFE_NUMEROITENS, NFE_ESPECIE, NFE_MARCA, "
                     "NFE_QTD, NFE_PESOLIQUIDO, NFE_PESOBRUTO, NFE_STATUS, NFE_NOTA_IMPRESSA FROM "
                     "NOTA_FISCAL_ELETRONICA"),
              QStringList {QStringLiteral("|||||3|ABC1234|SP|1|À CONSULTAR LOTE|1|CAIXA|BOA|2|10,500|11,000|S|S")});
    // Items: zero taxes, no description, the bare CST or CSOSN of the ICMS group.
    EXPECT_EQ(linhas("SELECT ITEMNFE_COD, ITEMNFE_ITEM, ITEMNFE_EMI, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, ITEMNFE_CFOP, "
                     "ITEMNFE_NCM, ITEMNFE_QTD, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT, ITEMNFE_TIPO, ITEMNFE_CST, "
                     "ITEMNFE_CUPOM, ITEMNFE_CFOPFORA, ITEMNFE_MOTIVO, ITEMNFE_MODALIDADE_ICMS, "
                     "ITEMNFE_MODALIDADE_ICMS_ST, ITEMNFE_NOTA_ENTRADA FROM ITEM_NFE ORDER BY ITEMNFE_ITEM"),
              (QStringList {"001000000123|1|1|P001||5102|10063021|2,50|10,00|25,00|IMPORT_XML|00||||||0.000",
                            "001000000123|2|1|P002||5405|07133399|1.234,57|1.000,00|1.234.567,80|IMPORT_XML|102||||||"
                            "0.000"}));
    // One sum checks all fifteen columns at once. A null in any of them would make the whole sum
    // null, so "0" also shows that each was filled. The first item's ICMS of 4.50 in the document
    // is thus not carried to its row.
    EXPECT_EQ(linhas("SELECT ITEMNFE_VALOR_ICMS_ST + ITEMNFE_BC_ICMS_ST + ITEMNFE_ALIQUOTA_ICMS_ST + "
                     "ITEMNFE_MARGEM_VALOR_ADIC + ITEMNFE_REDUCAO_BC_ICMS_ST + ITEMNFE_ICMS_ST_RETIDO + "
                     "ITEMNFE_BC_ICMS_ST_RETIDO + ITEMNFE_VALOR_ICMS + ITEMNFE_BC_ICMS + ITEMNFE_ALIQUOTA_ICMS + "
                     "ITEMNFE_REDUCAO_BC_ICMS + ITEMNFE_CREDITO_ICMS + ITEMNFE_ALIQUOTA_APLICAVEL + "
                     "ITEMNFE_TOTAL_MAODEOBRA + ITEMNFE_MAODEOBRA FROM ITEM_NFE"),
              (QStringList {"0", "0"}));
    // Each refECF gives a row: nCOO is the coupon's code and nECF the number of its machine.
    EXPECT_EQ(linhas("SELECT NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF FROM CUPOM_NFE ORDER BY CUP_CODIGO"),
              (QStringList {"001000000123|004455|2D|1|001", "001000000123|004456|2D|1|002"}));
    // The due date stays in the document's year-first form, unlike the emission date in the
    // header.
    EXPECT_EQ(linhas("SELECT DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE "
                     "ORDER BY DUP_NUMERO"),
              (QStringList {"001000000123|001|1|2026-04-01|100", "001000000123|002|1|2026-05-01|150",
                            "001000000123|003|1|2026-06-01|150"}));
    // The file itself in the month folder of the emission.
    EXPECT_EQ(amb.le(PASTA_MES + CHAVE + "-procNFe.xml"), xml);
}

// Cases of the document and what the note keeps of them.
struct CasoNota {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* nome;
    // Changes the note before it is signed. It runs in the test body after the fixture is set up,
    // so it may also change the database, as the carrier cases do.
    std::function<void(Nota&)> muda;
    const char* consulta;
    // Exactly one row, in the form linhas() gives; a query returning two rows fails.
    const char* esperado;
};
class CasoRestaura : public RestauraXml, public testing::WithParamInterface<CasoNota> {};

TEST_P(CasoRestaura, GravaComoODocumentoDiz)
{
    const CasoNota& c = GetParam();
    // A customer by CPF, found by it though customers without a CNPJ are there.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICNPJ, CLICPF) "
                 "VALUES (42, 'JOSE', 'JOSE', '', '123.456.789-09')");
    Nota n;
    c.muda(n);
    restaurada(arquivo(n));
    EXPECT_EQ(linhas(QString::fromUtf8(c.consulta)), QStringList {QString::fromUtf8(c.esperado)});
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CasoRestaura,
    testing::Values(
        CasoNota {"destinatario_cpf",
                  [](Nota& n) { n.dest.replace("<CNPJ>44555666000199</CNPJ>", "<CPF>12345678909</CPF>"); },
                  "SELECT NFE_DESTINATARIO, NFE_DESTTIPODOC FROM NOTA_FISCAL_ELETRONICA", "42|CPF"},
        CasoNota {"sem_frete_sem_transportadora",
                  [](Nota& n) {
                      // With neither transporta nor volumes, the carrier, plate and volume columns
                      // must be empty. Emptying the carrier table shows that no lookup is demanded
                      // when the document names none.
                      n.transp = "<transp><modFrete>9</modFrete></transp>";
                      cx().executa("DELETE FROM TRANSPORTADORA");
                  },
                  "SELECT NFE_MODFRETE, NFE_TRANS, NFE_placa, NFE_uf_placa, NFE_NUMEROITENS, NFE_ESPECIE, NFE_MARCA, "
                  "NFE_QTD, NFE_PESOLIQUIDO, NFE_PESOBRUTO FROM NOTA_FISCAL_ELETRONICA",
                  "9 - Sem Frete|||||||||"},
        CasoNota {"transportadora_por_cpf_e_peso_bruto_em_texto",
                  [](Nota& n) {
                      // The weights are words on purpose: the net weight that is no number is
                      // stored empty, while the gross one keeps its text, LEVE. There is no
                      // vehicle either, hence the empty plate.
                      n.transp = "<transp><modFrete>2</modFrete><transporta><CPF>12345678909</CPF></transporta>"
                                 "<vol><qVol>1</qVol><pesoL>PESADO</pesoL><pesoB>LEVE</pesoB></vol></transp>";
                      cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc) "
                                   "VALUES ('8', 'JOSE FRETES', '123.456.789-09')");
                  },
                  "SELECT NFE_MODFRETE, NFE_TRANS, NFE_placa, NFE_QTD, NFE_PESOLIQUIDO, NFE_PESOBRUTO FROM "
                  "NOTA_FISCAL_ELETRONICA",
                  "2 - Por conta de Terceiros.|8||1||LEVE"},
        CasoNota {"layout_antigo_dEmi_indPag_e_emissao",
                  [](Nota& n) {
                      n.ide.replace("<dhEmi>2026-03-01T10:00:00-03:00</dhEmi>", "<dEmi>2026-03-01</dEmi>");
                      n.ide.replace("<dhSaiEnt>2026-03-02T10:30:00-03:00</dhSaiEnt>", "");
                      // The older layout puts indPag in ide, right after natOp. The pag block
                      // below has none, so 0-À Vista can only come from here.
                      n.ide.replace("<natOp>VENDA DE MERCADORIA</natOp>", "<natOp>DEVOLUCAO</natOp><indPag>0</indPag>");
                      n.ide.replace("<tpNF>1</tpNF>", "<tpNF>0</tpNF>");
                      // The stored text has its own numbering: tpEmis 9 is expected as "5 - Cont.
                      // FS-DA".
                      n.ide.replace("<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>");
                      n.ide.replace("<finNFe>1</finNFe>", "<finNFe>4</finNFe>");
                      n.pag = "<pag><detPag><tPag>01</tPag><vPag>1.00</vPag></detPag></pag>";
                  },
                  "SELECT NFE_NATUOPER, NFE_FORMAPAG, NFE_TIPODOC, NFE_DTSAIDAENTRADA, "
                  "NFE_FORMAEMISS, NFE_FINALIDADEEMISS FROM NOTA_FISCAL_ELETRONICA",
                  "DEVOLUCAO|0-À Vista|0-Entrada||5 - Cont. FS-DA|3-NF-e de Ajuste"},
        CasoNota {"sem_referencias_nem_duplicatas",
                  [](Nota& n) {
                      n.referencias.clear();
                      n.cobr.clear();
                      // indPag is now nowhere in the document and tPag is 99, for which the form
                      // of payment is expected as 2-Outro.
                      n.pag = "<pag><detPag><tPag>99</tPag><vPag>1.00</vPag></detPag></pag>";
                  },
                  "SELECT (SELECT COUNT(*) FROM CUPOM_NFE), (SELECT COUNT(*) FROM DUPLICATA_NFE), NFE_FORMAPAG "
                  "FROM NOTA_FISCAL_ELETRONICA",
                  "0|0|2-Outro"},
        CasoNota {"nfe_sem_protocolo", [](Nota& n) { n.comProtocolo = false; },
                  "SELECT NFE_SITUACAO, NFE_STATUS FROM NOTA_FISCAL_ELETRONICA", "À CONSULTAR LOTE|S"},
        CasoNota {"documento_em_varias_linhas", [](Nota& n) { n.linhas = true; },
                  "SELECT NFE_EMITENTE, NFE_DESTINATARIO, NFE_TOTALNOTA, (SELECT COUNT(*) FROM ITEM_NFE) "
                  "FROM NOTA_FISCAL_ELETRONICA",
                  "1|41|1234619,14|2"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(RestauraXml, CuponsEDuplicatasJaPresentesFicamComoEstavam)
{
    // Rows of the note's code left behind, written after the window's load
    // (which tidies rows without their note); the document repeats one
    // duplicata too.
    Nota n;
    // A second 001 with another date and amount. The first must win, so the row expected below is
    // 2026-04-01 and 100, not 2027-01-01 and 9.
    n.cobr.replace("</cobr>", "<dup><nDup>001</nDup><dVenc>2027-01-01</dVenc><vDup>9.00</vDup></dup></cobr>");
    restaura(arquivo(n), Icon::Information, SUCESSO, {}, [] {
        cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF) "
                     "VALUES ('001000000123', '004456', 'ANTIGO', '1', '002')");
        // Writes duplicata 002 with the helper's own date and amount, 10/04/2026 and 50. Finding
        // them unchanged, and not the document's 150, shows that an existing row is skipped
        // without stopping 001 and 003.
        duplicata("001000000123", 1, "002");
    });
    EXPECT_EQ(linhas("SELECT CUP_CODIGO, CUP_MODELO FROM CUPOM_NFE ORDER BY CUP_CODIGO"),
              (QStringList {"004455|2D", "004456|ANTIGO"}));
    EXPECT_EQ(linhas("SELECT DUP_NUMERO, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE ORDER BY DUP_NUMERO"),
              (QStringList {"001|2026-04-01|100", "002|10/04/2026|50", "003|2026-06-01|150"}));
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
}

TEST_F(RestauraXml, ArquivoDoMesuJaPresenteGuardadoComoOldem)
{
    // Text that is no XML at all, so the old and the new file cannot be mistaken for each other
    // after the renaming.
    amb.escreve(PASTA_MES + CHAVE + "-procNFe.xml", "o arquivo anterior");
    const QByteArray xml = assinada(Nota {});
    restaurada(arquivo(xml));
    EXPECT_EQ(amb.le(PASTA_MES + CHAVE + "-procNFe.xml"), xml);
    // DDMMYYHHMMSS of the program's clock, 02/03/2026 09:30:00.
    EXPECT_EQ(amb.le(PASTA_MES + CHAVE + "-OLDEM020326093000-procNFe.xml"), "o arquivo anterior");
    // Two files exactly: the new one under the plain name and the earlier one renamed, nothing
    // temporary left over.
    EXPECT_EQ(QDir(platform::caminho(PASTA_MES)).entryList(QDir::Files).size(), 2);
}

TEST_F(RestauraXml, ArquivoEscolhidoNaPropriaPastaDoMesFicaComoEsta)
{
    const QByteArray xml = assinada(Nota {});
    amb.escreve(PASTA_MES + CHAVE + "-procNFe.xml", xml);
    // Source and destination are the same file here. It must be neither renamed to an OLDEM name,
    // which would take away the file being read, nor copied over itself.
    restaurada(platform::caminho(PASTA_MES + CHAVE + "-procNFe.xml"));
    EXPECT_EQ(amb.le(PASTA_MES + CHAVE + "-procNFe.xml"), xml);
    EXPECT_EQ(QDir(platform::caminho(PASTA_MES)).entryList(QDir::Files), QStringList {CHAVE + "-procNFe.xml"});
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
}

// One document failing every check, mended one check at a time: each refusal
// comes in its turn (the firm's first), nothing written.
TEST_F(RestauraXml, RecusasNaOrdemSemGravarNada)
{
    // The window needs a firm: one of another CNPJ.
    cx().executa("UPDATE EMPRESAS SET EMP_CNPJ = '99.888.777/0001-66'");
    cx().executa("DELETE FROM CLIENTES");
    cx().executa("DELETE FROM TRANSPORTADORA");
    cx().executa("DELETE FROM PRODUTOS");
    Nota n;
    // This item has a fault for each of the last two steps: product P009 is not registered, and
    // its ICMS00 group has no CST. The PIS group does have one, 07, which must not be taken in its
    // place.
    n.itens = "<det nItem=\"1\"><prod><cProd>P009</cProd><NCM>1</NCM><CFOP>5102</CFOP><qCom>1</qCom>"
              "<vUnCom>1</vUnCom><vProd>1</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig></ICMS00></ICMS>"
              "<PIS><PISNT><CST>07</CST></PISNT></PIS></imposto></det>";
    // Signed and written once; from here on only the database changes, so each new message is due
    // to the single thing just mended.
    const QString caminho = arquivo(n);
    recusada(caminho, "ERRO: Nenhuma empresas cadastrada com o CNPJ: 11222333000181 , verifique.");
    cx().executa("UPDATE EMPRESAS SET EMP_CNPJ = '11.222.333/0001-81'");
    // The note now exists, so recusada, which wants empty tables, cannot be used. The count of 1
    // below shows nothing was added, and the row is removed so that the next check is reached.
    nota(1, 1, 123, "S");
    restaura(caminho, Icon::Critical,
             QStringLiteral("ERRO: A nota série: 001, número: 000000123 da empresa: padaria estrela já existe, "
                            "impossivel importar."));
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    // Registered only by the CPF: a CNPJ recipient is not found.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICPF) VALUES (41, 'MERCADO BOM', '445.556.660-00')");
    recusada(caminho, QStringLiteral("ERRO: Destinatario não identificado."));
    cx().executa("UPDATE CLIENTES SET CLICNPJ = '44.555.666/0001-99'");
    recusada(caminho, QStringLiteral("ERRO: Transportadora não identificada."));
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc) VALUES ('3', 'T', '55.666.777/0001-88')");
    recusada(caminho, QStringLiteral("ERRO: Produtos não localizado."));
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ('P009', 'X')");
    recusada(caminho, QStringLiteral("ERRO: CST não localizado."));
}

// Documents that are no issued note of this firm, or not what they claim.
struct CasoRecusa {
    const char* nome;
    // A function rather than the bytes, so that signing takes place while the test runs and not
    // while the parameters are being built.
    std::function<QByteArray()> documento;
    // The full message, compared whole, including the ending that says nothing was written.
    QString texto;
};
class RecusaDocumento : public RestauraXml, public testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaDocumento, RecusadoComMotivoSemGravarNada)
{
    const CasoRecusa& c = GetParam();
    recusada(arquivo(c.documento()), c.texto);
}

QByteArray alteradaDepois(const char* antes, const char* depois)
{
    QByteArray xml = assinada(Nota {});
    // Without this check a text that is not there would leave the document intact, and the test
    // would fail later for a reason hard to see.
    EXPECT_TRUE(xml.contains(antes));
    return xml.replace(antes, depois);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaDocumento,
    testing::Values(
        CasoRecusa {"valor_alterado_depois_de_assinado",
                    [] { return alteradaDepois("<vNF>1234619.14</vNF>", "<vNF>1.00</vNF>"); },
                    "ERRO: A assinatura digital do XML não confere: o conteúdo do XML não confere com a assinatura "
                    "(foi alterado depois de assinado). Nada foi gravado."},
        CasoRecusa {"sem_assinatura",
                    [] {
                        Nota n;
                        // The template is used unsigned and its whole Signature element cut out,
                        // 12 being the length of "</Signature>". What is left is a complete note
                        // with a protocol but no signature.
                        QByteArray xml = n.modelo();
                        const int i = xml.indexOf("<Signature");
                        return xml.remove(i, xml.indexOf("</Signature>") + 12 - i);
                    },
                    "ERRO: A assinatura digital do XML não confere: o XML não traz a assinatura digital da nota. Nada "
                    "foi gravado."},
        CasoRecusa {"assinatura_do_documento_e_nao_da_nota",
                    [] {
                        Nota n;
                        // Signing succeeds, as URI="" covers the entire document, note included.
                        // It is refused all the same, because the reference does not name the
                        // infNFe element.
                        n.referencia = QString("");
                        n.comProtocolo = false;
                        return assinada(n);
                    },
                    "ERRO: A assinatura digital do XML não confere: a assinatura não pôde ser conferida (falta o "
                    "certificado, ou a assinatura não tem a forma da assinatura de uma NF-e). Nada foi gravado."},
        CasoRecusa {"duas_referencias",
                    [] {
                        Nota n;
                        // Both references point to the same infNFe and xmlsec1 fills in both
                        // digests; the refusal comes from there being more than the one reference
                        // a note has.
                        n.duasReferencias = true;
                        return assinada(n);
                    },
                    "ERRO: A assinatura digital do XML não confere: a assinatura não é a da nota (infNFe) deste XML. "
                    "Nada foi gravado."},
        CasoRecusa {"protocolo_de_outra_nota",
                    [] {
                        Nota n;
                        // The protocol is outside what the signature covers, so only comparing its
                        // key with the note's can catch this.
                        n.chaveProtocolo = OUTRA_CHAVE;
                        return assinada(n);
                    },
                    "ERRO: O protocolo do XML (protNFe) é de outra nota (chave \"" + OUTRA_CHAVE
                        + "\"). Nada foi gravado."},
        CasoRecusa {"chave_de_43_digitos",
                    [] {
                        Nota n;
                        // The protocol still has the full 44-digit key and so differs as well; the
                        // message expected shows that the form of the key is checked before the
                        // protocol.
                        n.id = "NFe" + CHAVE.left(43);
                        return assinada(n);
                    },
                    "ERRO: A chave de acesso do XML (\"NFe" + CHAVE.left(43)
                        + "\") não é uma chave de NF-e válida. Nada foi gravado."},
        CasoRecusa {"id_com_pastas",
                    [] {
                        Nota n;
                        // The key becomes part of the copy's file name, so path separators in it
                        // must be refused. The document is not even signed: the key's message is
                        // expected, which places that check ahead of the signature's.
                        n.id = "NFe..\\..\\..\\" + CHAVE.left(34);
                        return n.modelo();
                    },
                    "ERRO: A chave de acesso do XML (\"NFe..\\..\\..\\" + CHAVE.left(34)
                        + "\") não é uma chave de NF-e válida. Nada foi gravado."},
        CasoRecusa {"doctype_com_entidades",
                    [] {
                        // Added after signing and ahead of the root element, outside the signed
                        // note. No element uses the entities; the declaration alone is enough for
                        // the refusal.
                        QByteArray xml = assinada(Nota {});
                        return xml.replace("<nfeProc", "<!DOCTYPE nfeProc [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                                       "\"&a;&a;&a;&a;&a;&a;\">]>\n<nfeProc");
                    },
                    "ERRO: O arquivo traz uma declaração DOCTYPE, que o XML de uma NF-e não tem. Nada foi gravado."},
        CasoRecusa {"arquivo_de_texto", [] { return QByteArray("B|35|00000123|VENDA|\r\nZ|\r\n"); },
                    "ERRO: O arquivo não é um documento XML bem formado. Nada foi gravado."},
        CasoRecusa {"binario", [] { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); },
                    "ERRO: O arquivo não é um documento XML bem formado. Nada foi gravado."},
        CasoRecusa {"outro_documento_xml",
                    [] { return QByteArray("<?xml version=\"1.0\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"/>"); },
                    "ERRO: O arquivo não é o XML de uma NF-e (nfeProc ou NFe). Nada foi gravado."},
        CasoRecusa {"cinquenta_megas",
                    [] {
                        // A comment of 52,428,800 spaces before the root. The note and its
                        // signature are unchanged, so the size alone accounts for the refusal.
                        QByteArray xml = assinada(Nota {});
                        return xml.replace("<nfeProc", "<!--" + QByteArray(50 * 1024 * 1024, ' ') + "-->\n<nfeProc");
                    },
                    "ERRO: O arquivo tem mais de 10 MB, não é o XML de uma nota. Nada foi gravado."}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(RestauraXml, ChaveComDigitoErradoRecusada)
{
    Nota n;
    // Moves the check digit on by one, modulo 10 so that it stays a single digit: 9 becomes 0.
    const QString errada = CHAVE.left(43) + QString::number((CHAVE.right(1).toInt() + 1) % 10);
    n.id = "NFe" + errada;
    // The protocol gets the same wrong key and the note is properly signed, leaving the check
    // digit as the one thing at fault.
    n.chaveProtocolo = errada;
    recusada(arquivo(n), "ERRO: A chave de acesso do XML (\"NFe" + errada +
                             QStringLiteral("\") não é uma chave de NF-e válida. Nada foi gravado."));
}

TEST_F(RestauraXml, SemPastaPrincipalNadaGravado)
{
    // Replaces the folder that the fixture configured. The restore has to refuse before writing
    // rows, since the XML would have nowhere to go.
    nfe_legacy::transmission::GravaRegistroNfe(nfe_legacy::transmission::registronfe::PathPrincipal, "");
    recusada(arquivo(Nota {}), QStringLiteral("ERRO: A pasta principal das notas (Diretorio nfe-app) não está "
                                              "configurada, o XML restaurado não teria onde ficar. Nada foi gravado."));
}

TEST_F(RestauraXml, FalhaNaGravacaoDasDuplicatasNaoDeixaCabecalho)
{
    // Makes the first duplicata insert fail in the database itself. The document has three, so
    // this insert is reached, and the empty header, item and coupon tables afterwards show that
    // the rows are kept all together or not at all.
    cx().executa("CREATE TRIGGER falha_duplicata_restaura BEFORE INSERT ON DUPLICATA_NFE FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'duplicata recusada'");
    // Only the beginning of the message is fixed; what follows depends on the error raised, so the
    // text is matched by content.
    recusada(arquivo(Nota {}), contendo("ERRO: A nota não foi restaurada: "));
}

} // namespace
