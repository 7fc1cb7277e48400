// The NF-e control of the older NF-e window: the authorised document (the
// signed note and its kept protocol put into an nfeProc in the month folder)
// and the DANFE drawn from it, to a PDF file or to the current printer.
#include "nfe_legacy/transmission/ocxnfe.h"

#include "core/registro.h"
#include "platform/caminhos.h"
#include "reports/engine/relatorio.h"
#include "support/ambiente.h"
#include "support/documentosgerados.h"
#include "support/impressao.h"
#include "widgets/impressoras.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using nfe_legacy::transmission::OCXNFe;
using testsupport::rodaPrograma;

namespace {

const QString DADOS = QStringLiteral(KORVANTO_DADOS_NFE);
const QString RAIZ = QStringLiteral("C:\\NFE-APP");
// The sample note: its key, in the DANFE's eleven groups, and its protocol.
const QString CHAVE = QStringLiteral("43180906929383000163550010000000261000010301");
const QString CHAVE_GRUPOS = QStringLiteral("4318 0906 9293 8300 0163 5500 1000 0000 2610 0001 0301");
const QString DIGEST = QStringLiteral("Hwr3X8T6PR7EUzdSHZYeHpn14e4=");

QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravaArquivo(const QString& caminho, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString grava(const char* nome, const QString& valor)
{
    return core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", nome, valor);
}

// The protNFe the authority sends back for the sample note.
QByteArray protocolo(const QString& cStat = QStringLiteral("100"), const QString& digVal = DIGEST,
                     const QString& chave = CHAVE)
{
    return QStringLiteral("<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infProt>"
                          "<tpAmb>2</tpAmb><verAplic>RS201809141107</verAplic><chNFe>%1</chNFe>"
                          "<dhRecbto>2018-09-25T16:21:05-03:00</dhRecbto><nProt>143180006932433</nProt>"
                          "<digVal>%2</digVal><cStat>%3</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                          "</infProt></protNFe>")
        .arg(chave, digVal, cStat)
        .toUtf8();
}

// The sample nfeProc with `itens` items in place of its one (item i: code
// P0001..., i units of 2,50) and, when given, additional data.
QByteArray notaDeTeste(int itens, const QString& infCpl = {}, const QString& descricaoLonga = {})
{
    QString xml = QString::fromUtf8(leArquivo(DADOS + "/nfe-samples/nfe_layout4_com_prot.xml"));
    const qsizetype ini = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>")) + 6;
    const QString modelo = xml.mid(ini, fim - ini);
    QString dets;
    for (int i = 1; i <= itens; ++i) {
        QString d = modelo;
        d.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
        d.replace(QStringLiteral("<cProd>11007</cProd>"), QStringLiteral("<cProd>P%1</cProd>").arg(i, 4, 10, QChar(u'0')));
        const QString descricao = i == 2 && !descricaoLonga.isEmpty()
                                    ? descricaoLonga
                                    : QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i, 4, 10, QChar(u'0'));
        d.replace(QStringLiteral("UM PRODUTO TESTE QUALQUER"), descricao);
        d.replace(QStringLiteral("<qCom>10.0000</qCom>"), QStringLiteral("<qCom>%1.0000</qCom>").arg(i));
        d.replace(QStringLiteral("<vUnCom>50</vUnCom>"), QStringLiteral("<vUnCom>2.50</vUnCom>"));
        d.replace(QStringLiteral("<vProd>500.00</vProd>"),
                  QStringLiteral("<vProd>%1.%2</vProd>").arg(i * 250 / 100).arg(i * 250 % 100, 2, 10, QChar(u'0')));
        dets += d;
    }
    xml.replace(ini, fim - ini, dets);
    if (!infCpl.isEmpty())
        xml.replace(QStringLiteral("</pag>"), QStringLiteral("</pag><infAdic><infCpl>%1</infCpl></infAdic>").arg(infCpl));
    return xml.toUtf8();
}

// Reais of i units of 2,50 as the DANFE prints them.
QString valorItem(int i)
{
    return QStringLiteral("%1,%2").arg(i * 250 / 100).arg(i * 250 % 100, 2, 10, QChar(u'0'));
}

struct Catalogo final : core::CatalogoImpressoras {
    QStringList lista;
    QStringList nomes() const override { return lista; }
    QString padrao() const override { return lista.value(0); }
};

// Every job of a printer goes to its own PDF file, in order.
struct Destino final : reports::DestinoImpressao {
    QString pasta;
    QStringList nomes, arquivos;
    std::unique_ptr<QPrinter> impressora(const QString& nome) override
    {
        nomes << nome;
        arquivos << pasta + QStringLiteral("/trabalho%1.pdf").arg(arquivos.size() + 1);
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(arquivos.last());
        return p;
    }
};

struct Danfe : testing::Test {
    testsupport::AmbienteTemporario amb;
    QTemporaryDir pasta;
    Catalogo catalogo;
    Destino destino;

    Danfe()
    {
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        grava("PathPrincipal", RAIZ);
        grava("TipoDanfe", "1");
        catalogo.lista = QStringList {"DANFE-LASER"};
        core::instalaCatalogoImpressoras(&catalogo);
        core::reiniciaImpressoraAtual();
        destino.pasta = pasta.path();
        reports::instalaDestinoImpressao(&destino);
    }
    ~Danfe() override
    {
        reports::instalaDestinoImpressao(nullptr);
        core::instalaCatalogoImpressoras(nullptr);
        core::reiniciaImpressoraAtual();
        core::setArquivoRegistro({});
    }

    QString local(const QString& windows) const { return platform::caminho(windows); }
    QString xml(const QByteArray& conteudo, const QString& nome = QStringLiteral("nota.xml"))
    {
        const QString caminho = pasta.filePath(nome);
        gravaArquivo(caminho, conteudo);
        return caminho;
    }
    // ImprimirDanfe to a PDF: the answer, and the pages pdftotext reads.
    QStringList pdf(const QString& caminhoXml, const QString& nome, OCXNFe ocx = {})
    {
        bool ok = false;
        const QString arquivo = pasta.filePath(nome);
        const QString resposta = ocx.ImprimirDanfe(caminhoXml, arquivo, 2, 0, ok);
        EXPECT_EQ(resposta, "OK");
        EXPECT_TRUE(ok);
        return testsupport::paginasPdf(arquivo);
    }
    QString codigoDaPagina(const QString& pdf, int pagina)
    {
        const QString base = pasta.filePath(QStringLiteral("pagina%1").arg(pagina));
        rodaPrograma("pdftoppm", {"-png", "-r", "300", "-singlefile", "-f", QString::number(pagina), "-l",
                                  QString::number(pagina), pdf, base});
        return QString::fromUtf8(rodaPrograma("zbarimg", {"--quiet", base + ".png"}, true)).trimmed();
    }
    QString tamanhoDaPagina(const QString& pdf)
    {
        const QString info = QString::fromUtf8(rodaPrograma("pdfinfo", {pdf}));
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+) pts")).match(info);
        return m.captured(1);
    }
    // The signed file and the kept protocol of the sample note, where the sending keeps them.
    void notaAssinada(const QByteArray& protNFe, const QByteArray& assinado = {})
    {
        gravaArquivo(local(RAIZ + "\\nfe\\arquivos\\assinado\\NFe" + CHAVE + "-assinado.xml"),
                     assinado.isEmpty() ? leArquivo(DADOS + "/nfe-samples/nfe_layout4.xml") : assinado);
        if (!protNFe.isEmpty())
            gravaArquivo(nfe_legacy::transmission::CaminhoProtocoloGuardado(CHAVE), protNFe);
    }
    QStringList arquivosSobDrives() const
    {
        QStringList lista;
        QDirIterator it(amb.drives(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            lista << it.next().mid(amb.drives().size());
        lista.sort();
        return lista;
    }
};

int ocorrencias(const QString& texto, const QString& parte) { return int(texto.count(parte)); }

// Pictures in a PDF, as pdfimages lists them (two lines of heading).
int imagensDoPdf(const QString& pdf)
{
    const QStringList linhas =
        QString::fromUtf8(rodaPrograma("pdfimages", {"-list", pdf})).split(u'\n', Qt::SkipEmptyParts);
    return int(linhas.size()) - 2;
}

// The document against the layout's schema, through xmllint (no network).
void confereEsquema(const QString& arquivo)
{
    rodaPrograma("xmllint", {"--noout", "--nonet", "--schema", DADOS + "/nfe-xsd-4.00/procNFe_v4.00.xsd", arquivo});
}

// The item codes of each page, in order.
QList<QStringList> codigosPorPagina(const QStringList& paginas)
{
    QList<QStringList> lista;
    const QRegularExpression codigo(QStringLiteral("\\bP\\d{4}\\b"));
    for (const QString& p : paginas) {
        QStringList daPagina;
        for (auto it = codigo.globalMatch(p); it.hasNext();)
            daPagina << it.next().captured(0);
        lista << daPagina;
    }
    return lista;
}

// The sample note on one page: key in groups and as a Code 128 barcode,
// protocol, nature, registrations, parties, totals, invoice and item.
TEST_F(Danfe, AmostraAutorizadaEmUmaPagina)
{
    const QString arquivo = pasta.filePath("amostra.pdf");
    bool ok = false;
    OCXNFe ocx;
    EXPECT_EQ(ocx.ImprimirDanfe(DADOS + "/nfe-samples/nfe_layout4_com_prot.xml", arquivo, 2, 0, ok), "OK");
    EXPECT_TRUE(ok);
    const QStringList paginas = testsupport::paginasPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1);
    const QString p = paginas[0];
    for (const QString& t : {CHAVE_GRUPOS, QStringLiteral("143180006932433 - 25/09/2018 16:21:05"),
                             QStringLiteral("Venda de producao do estabelecimento"),
                             QStringLiteral("UMA RAZAO SOCIAL DE TESTE QUALQUER"), QStringLiteral("06.929.383/0001-63"),
                             QStringLiteral("0018000762"), QStringLiteral("Rua dos Testes, 1020 - 0"),
                             QStringLiteral("Centro - SAPIRANGA/RS - 93800-000"), QStringLiteral("(51) 9090-9090"),
                             QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"),
                             QStringLiteral("58.716.523/0001-19"), QStringLiteral("112006603110"),
                             QStringLiteral("Av. Teste, 2040"), QStringLiteral("SAO PAULO"), QStringLiteral("04207-040"),
                             QStringLiteral("25/09/2018"), QStringLiteral("15:14:00"), QStringLiteral("Nº 000.000.026"),
                             QStringLiteral("SÉRIE 001"), QStringLiteral("FOLHA 1/1"), QStringLiteral("9-Sem Frete"),
                             QStringLiteral("Fatura: 173 - Valor original: R$ 1,00 - Desconto: R$ 0,00 - Valor líquido: R$ 1,00"),
                             QStringLiteral("Nº 001 Venc. 31/12/2018 R$ 1,00"),
                             QStringLiteral("11007"), QStringLiteral("UM PRODUTO TESTE QUALQUER"),
                             QStringLiteral("64011000"), QStringLiteral("0202"), QStringLiteral("6101"),
                             QStringLiteral("10,0000"), QStringLiteral("50,00"), QStringLiteral("500,00"),
                             QStringLiteral("RECEBEMOS DE UMA RAZAO SOCIAL DE TESTE QUALQUER")})
        EXPECT_TRUE(p.contains(t)) << t.toStdString();
    // The note's total in the receipt stub, the products' and the note's boxes.
    EXPECT_EQ(ocorrencias(p, "500,00"), 4) << p.toStdString();
    EXPECT_EQ(codigoDaPagina(arquivo, 1), "CODE-128:" + CHAVE);
    EXPECT_EQ(tamanhoDaPagina(arquivo), "595 x 842");
}

// The logo named by DanfeLogo is drawn; a missing file draws no picture and
// the DANFE is printed all the same.
TEST_F(Danfe, LogoDoRegistroOuNenhumQuandoOArquivoFalta)
{
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(QDir().mkpath(local("C:\\LOGOS")));
    ASSERT_TRUE(logo.save(local("C:\\LOGOS\\EMPRESA.PNG")));
    const QString nota = DADOS + "/nfe-samples/nfe_layout4_com_prot.xml";
    grava("DanfeLogo", "C:\\LOGOS\\EMPRESA.PNG");
    pdf(nota, "com.pdf");
    grava("DanfeLogo", "C:\\LOGOS\\OUTRA.PNG");
    const QStringList sem = pdf(nota, "sem.pdf");
    grava("DanfeLogo", "");
    pdf(nota, "vazio.pdf");
    EXPECT_EQ(imagensDoPdf(pasta.filePath("com.pdf")), imagensDoPdf(pasta.filePath("sem.pdf")) + 1);
    EXPECT_EQ(imagensDoPdf(pasta.filePath("vazio.pdf")), imagensDoPdf(pasta.filePath("sem.pdf")));
    ASSERT_EQ(sem.size(), 1);
    EXPECT_TRUE(sem[0].contains(CHAVE_GRUPOS));
}

// The preview's document: the generated note (not signed) in an nfeProc of
// version 3.10 on one line with the made-up protocol block, printed with the
// no-fiscal-value picture (a JPEG) as the logo.
TEST_F(Danfe, DocumentoDaPrevia)
{
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(amb.pastaPrograma()));
    ASSERT_TRUE(logo.save(amb.pastaPrograma() + "/LOGO_SEM_VALOR_FISCAL.JPG", "JPG"));
    grava("DanfeLogo", amb.pastaPrograma() + "/LOGO_SEM_VALOR_FISCAL.JPG");
    QByteArray nota = leArquivo(DADOS + "/nfe-samples/nfe_layout4.xml");
    nota.remove(nota.indexOf("<Signature"), nota.indexOf("</Signature>") + 12 - nota.indexOf("<Signature"));
    nota = nota.mid(nota.indexOf("<NFe")).replace("\n", "");
    const QByteArray previa = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                              "versao=\"3.10\">" + nota + "<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                              "versao=\"3.10\"><infProt xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>1</tpAmb>"
                              "<verAplic>SP_NFE_PL_008f</verAplic><chNFe>" + CHAVE.toUtf8() + "</chNFe>"
                              "<dhRecbto>2026-12-20T23:59:59</dhRecbto><nProt>999999999999999</nProt>"
                              "<digVal>Z3jTHlzBhIhYhUsiNmcbJZrBNBA=</digVal><cStat>100</cStat>"
                              "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
    ASSERT_FALSE(previa.contains('\n'));
    const QString arquivo = pasta.filePath("previa.pdf");
    const QStringList paginas = pdf(xml(previa, CHAVE + "-procNFe-visualizacao.xml"), "previa.pdf");
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains("999999999999999 - 20/12/2026 23:59:59"));
    EXPECT_TRUE(paginas[0].contains(CHAVE_GRUPOS));
    EXPECT_TRUE(paginas[0].contains("UM PRODUTO TESTE QUALQUER"));
    grava("DanfeLogo", "");
    pdf(xml(previa, "sem-logo.xml"), "sem-logo.pdf");
    EXPECT_EQ(imagensDoPdf(arquivo), imagensDoPdf(pasta.filePath("sem-logo.pdf")) + 1);
}

// Sixty items go on over the pages: every item once, the header of the
// emitter and the key on every page with its sheet number, the receipt stub
// and the recipient only on the first, the item captions again where the
// items go on; a long description goes on in the lines below, whole.
TEST_F(Danfe, SessentaItensEmVariasPaginas)
{
    const QString longa = QStringLiteral("DESCRICAO LONGA") + QStringLiteral(" PARTE%1").arg(1)
                        + [] { QString s; for (int i = 2; i <= 40; ++i) s += QStringLiteral(" PARTE%1").arg(i); return s; }();
    const QString arquivo = pasta.filePath("sessenta.pdf");
    bool ok = false;
    OCXNFe ocx;
    ASSERT_EQ(ocx.ImprimirDanfe(xml(notaDeTeste(60, {}, longa)), arquivo, 2, 0, ok), "OK");
    const QStringList paginas = testsupport::paginasPdf(arquivo);
    ASSERT_GE(paginas.size(), 2);
    const int n = int(paginas.size());
    const QString tudo = paginas.join(u'\f');
    for (int i = 1; i <= 60; ++i) {
        const QString codigo = QStringLiteral("P%1").arg(i, 4, 10, QChar(u'0'));
        EXPECT_EQ(ocorrencias(tudo, codigo + " "), 1) << codigo.toStdString();
        if (i != 2)
            EXPECT_EQ(ocorrencias(tudo, QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i, 4, 10, QChar(u'0'))), 1) << i;
        EXPECT_TRUE(QRegularExpression(codigo + QStringLiteral(".*%1,0000\\s+2,50\\s+%2").arg(i).arg(valorItem(i)))
                        .match(tudo).hasMatch())
            << codigo.toStdString();
    }
    // The long description's words, each once, in order.
    qsizetype onde = tudo.indexOf("DESCRICAO LONGA");
    ASSERT_GE(onde, 0);
    for (int i = 1; i <= 40; ++i) {
        const QString parte = QStringLiteral("PARTE%1").arg(i);
        const qsizetype achado = tudo.indexOf(QRegularExpression("\\b" + parte + "\\b"), onde);
        ASSERT_GT(achado, onde) << parte.toStdString();
        EXPECT_EQ(tudo.count(QRegularExpression("\\b" + parte + "\\b")), 1) << parte.toStdString();
        onde = achado;
    }
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(p + 1);
        const QString& pg = paginas[p];
        EXPECT_TRUE(pg.contains(QStringLiteral("FOLHA %1/%2").arg(p + 1).arg(n)));
        EXPECT_TRUE(pg.contains(CHAVE_GRUPOS));
        EXPECT_TRUE(pg.contains("UMA RAZAO SOCIAL DE TESTE"));   // the name goes on in a second line
        EXPECT_TRUE(pg.contains("QUALQUER"));
        EXPECT_TRUE(pg.contains("143180006932433"));
        EXPECT_EQ(pg.contains("RECEBEMOS DE"), p == 0);
        EXPECT_EQ(pg.contains("DESTINATÁRIO / REMETENTE"), p == 0);
        EXPECT_EQ(pg.contains("CÁLCULO DO IMPOSTO"), p == 0);
        EXPECT_EQ(pg.contains("DADOS DO PRODUTO / SERVIÇO (CONTINUAÇÃO)"), p > 0);
        EXPECT_TRUE(pg.contains("V. TOTAL"));
        EXPECT_EQ(codigoDaPagina(arquivo, p + 1), "CODE-128:" + CHAVE);
    }
}

// TipoDanfe "2" (the registry's, or the property the run sets) turns the
// pages: the same note over more, shorter pages, nothing lost.
TEST_F(Danfe, PaisagemPeloRegistroOuPelaPropriedade)
{
    const QString nota = xml(notaDeTeste(90));
    const QStringList retrato = pdf(nota, "retrato.pdf");
    grava("TipoDanfe", "2");
    const QStringList paisagem = pdf(nota, "paisagem.pdf");
    EXPECT_EQ(tamanhoDaPagina(pasta.filePath("paisagem.pdf")), "842 x 595");
    EXPECT_GT(paisagem.size(), retrato.size());
    const QString tudo = paisagem.join(u'\f');
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(ocorrencias(tudo, QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i, 4, 10, QChar(u'0'))), 1) << i;
    EXPECT_TRUE(paisagem.last().contains(QStringLiteral("FOLHA %1/%1").arg(paisagem.size())));
    EXPECT_EQ(codigoDaPagina(pasta.filePath("paisagem.pdf"), 1), "CODE-128:" + CHAVE);

    grava("TipoDanfe", "1");
    OCXNFe ocx;
    ocx.TipoDanfe = "2";
    pdf(nota, "propriedade.pdf", ocx);
    EXPECT_EQ(tamanhoDaPagina(pasta.filePath("propriedade.pdf")), "842 x 595");
}

// Additional data of 5,000 characters goes on over the next page, every word
// in order; the page that continues it says so.
TEST_F(Danfe, DadosAdicionaisLongosContinuamSemCorte)
{
    QString texto;
    for (int i = 1; texto.size() < 5000 - 12; ++i)
        texto += QStringLiteral("PALAVRA%1 ").arg(i, 4, 10, QChar(u'0'));
    texto = texto.trimmed();
    ASSERT_LE(texto.size(), 5000);
    const int palavras = int(texto.count(u' ')) + 1;
    const QStringList paginas = pdf(xml(notaDeTeste(40, texto)), "adicionais.pdf");
    ASSERT_GE(paginas.size(), 2);
    const QString tudo = paginas.join(u'\f');
    qsizetype onde = tudo.indexOf("DADOS ADICIONAIS - INFORMAÇÕES COMPLEMENTARES");
    ASSERT_GE(onde, 0);
    for (int i = 1; i <= palavras; ++i) {
        const QString p = QStringLiteral("PALAVRA%1").arg(i, 4, 10, QChar(u'0'));
        const qsizetype achado = tudo.indexOf(p, onde);
        ASSERT_GT(achado, onde) << p.toStdString();
        onde = achado;
    }
    EXPECT_TRUE(paginas.last().contains("DADOS ADICIONAIS - INFORMAÇÕES COMPLEMENTARES (CONTINUAÇÃO)"));
    EXPECT_FALSE(paginas.first().contains("(CONTINUAÇÃO)"));
}

// Mode 3 prints on the current printer through the report engine, the same
// pages the PDF has; without a printer it says so and prints nothing.
TEST_F(Danfe, ModoTresImprimeNaImpressoraAtual)
{
    const QString nota = xml(notaDeTeste(60));
    const QStringList pdfs = pdf(nota, "arquivo.pdf");
    bool ok = false;
    OCXNFe ocx;
    EXPECT_EQ(ocx.ImprimirDanfe(nota, QString(), 3, 0, ok), "OK");
    EXPECT_TRUE(ok);
    ASSERT_EQ(destino.nomes, QStringList {"DANFE-LASER"});
    const QStringList impressas = testsupport::paginasPdf(destino.arquivos[0]);
    ASSERT_GE(pdfs.size(), 2);
    EXPECT_EQ(codigosPorPagina(impressas), codigosPorPagina(pdfs));
    for (const QString& p : impressas)
        EXPECT_TRUE(p.contains(CHAVE_GRUPOS));

    core::SelecionaImpressora("OUTRA");   // not installed: the current printer stays
    catalogo.lista = QStringList {"DANFE-LASER", "MATRICIAL"};
    core::SelecionaImpressora("MATRICIAL");
    EXPECT_EQ(ocx.ImprimirDanfe(nota, QString(), 3, 2, ok), "OK");
    EXPECT_EQ(destino.nomes, QStringList({"DANFE-LASER", "MATRICIAL", "MATRICIAL"}));

    catalogo.lista.clear();
    core::reiniciaImpressoraAtual();
    EXPECT_EQ(ocx.ImprimirDanfe(nota, QString(), 3, 0, ok), "Erro: nenhuma impressora instalada");
    EXPECT_FALSE(ok);
    EXPECT_EQ(destino.nomes.size(), 3);
}

// What cannot be printed is refused with its reason, the flag down and no PDF.
TEST_F(Danfe, EntradasRuinsRecusadasSemPdf)
{
    const QByteArray amostra = leArquivo(DADOS + "/nfe-samples/nfe_layout4_com_prot.xml");
    const QString semProtocolo = xml(leArquivo(DADOS + "/nfe-samples/nfe_layout4.xml"), "assinada.xml");
    const QString malformado = xml(amostra.left(amostra.size() / 2), "metade.xml");
    const QString comDtd = xml("<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                               + amostra.mid(amostra.indexOf("<nfeProc")).replace("Venda de producao", "&x;"),
                               "dtd.xml");
    QByteArray negada = amostra;
    negada.replace("<cStat>100</cStat>", "<cStat>302</cStat>");
    QByteArray outraChave = amostra;
    outraChave.replace("<chNFe>" + CHAVE.toUtf8() + "</chNFe>", "<chNFe>43180906929383000163550010000000271000010308</chNFe>");
    const QString boa = xml(amostra, "boa.xml");
    struct Caso {
        QString xml;
        QString pdf;
        int modo;
        QString resposta;
    } casos[] = {
        {pasta.filePath("nao-existe.xml"), "a.pdf", 2, "Erro: arquivo XML não encontrado: " + pasta.filePath("nao-existe.xml")},
        {malformado, "b.pdf", 2, "Erro: o XML não pôde ser lido (documento malformado): " + malformado},
        {comDtd, "c.pdf", 2, "Erro: o XML traz uma declaração de tipo de documento, que uma NF-e não tem: " + comDtd},
        {semProtocolo, "d.pdf", 2, "Erro: o XML não é uma NF-e autorizada (nfeProc com NFe e protNFe): " + semProtocolo},
        {xml(negada, "negada.xml"), "e.pdf", 2,
         "Erro: a NF-e não está autorizada (situação 302 no protocolo): " + pasta.filePath("negada.xml")},
        {xml(outraChave, "outra.xml"), "f.pdf", 2,
         "Erro: o protocolo não é o da chave da NF-e: " + pasta.filePath("outra.xml")},
        {boa, "g.pdf", 1, "Erro: modo de impressão inválido: 1"},
        {boa, "", 2, "Erro: caminho do PDF não informado"},
    };
    for (const Caso& c : casos) {
        bool ok = true;
        OCXNFe ocx;
        EXPECT_EQ(ocx.ImprimirDanfe(c.xml, c.pdf.isEmpty() ? QString() : pasta.filePath(c.pdf), c.modo, 0, ok),
                  c.resposta);
        EXPECT_FALSE(ok) << c.resposta.toStdString();
    }
    EXPECT_TRUE(QDir(pasta.path()).entryList({"*.pdf"}).isEmpty());
    EXPECT_TRUE(destino.nomes.isEmpty());
}

// The signed note and its kept protocol become the nfeProc of the month
// folder, valid against the schema, the signed note as it was written; that
// path prints.
TEST_F(Danfe, XmlAutorizadoNaPastaDoMes)
{
    notaAssinada(protocolo());
    OCXNFe ocx;
    const QString caminho = ocx.XmlAutorizado(CHAVE);
    EXPECT_EQ(caminho, RAIZ + "\\nfe\\arquivos\\procNFe\\201809\\" + CHAVE + "-procNFe.xml");
    const QByteArray proc = leArquivo(local(caminho));
    ASSERT_FALSE(proc.isEmpty());
    const QByteArray assinado = leArquivo(DADOS + "/nfe-samples/nfe_layout4.xml");
    const QByteArray elemento = assinado.mid(assinado.indexOf("<NFe")).trimmed();
    EXPECT_TRUE(proc.contains(elemento));
    EXPECT_TRUE(proc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe"));
    EXPECT_TRUE(proc.endsWith(protocolo() + "</nfeProc>"));
    confereEsquema(local(caminho));

    bool ok = false;
    const QString pdfDanfe = RAIZ + "\\nfe\\arquivos\\PDF\\001000000026.pdf";
    EXPECT_EQ(ocx.ImprimirDanfe(caminho, pdfDanfe, 2, 0, ok), "OK");
    EXPECT_TRUE(ok);
    const QStringList paginas = testsupport::paginasPdf(local(pdfDanfe));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(CHAVE_GRUPOS));

    // Asked again it writes the same document over the first.
    EXPECT_EQ(ocx.XmlAutorizado(CHAVE), caminho);
    EXPECT_EQ(leArquivo(local(caminho)), proc);
}

// A protocol kept inside the authority's whole answer counts as well.
TEST_F(Danfe, ProtocoloDentroDaRespostaGuardada)
{
    notaAssinada("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                 "versao=\"4.00\"><tpAmb>2</tpAmb><cStat>100</cStat>"
                 + protocolo().replace(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "") + "</retConsSitNFe>");
    OCXNFe ocx;
    const QString caminho = ocx.XmlAutorizado(CHAVE);
    ASSERT_EQ(caminho, RAIZ + "\\nfe\\arquivos\\procNFe\\201809\\" + CHAVE + "-procNFe.xml");
    confereEsquema(local(caminho));
}

// No nfeProc for a note that is not authorised, for a signed file changed
// after the authorisation, for a protocol of another key, without a signed
// file, and for a key that is not 44 digits with its check digit; nothing is
// written outside the note's folders.
TEST_F(Danfe, XmlAutorizadoVazioQuandoNaoAutorizadoOuChaveRuim)
{
    QByteArray reassinado = leArquivo(DADOS + "/nfe-samples/nfe_layout4.xml");
    reassinado.replace(DIGEST.toUtf8(), "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    struct Caso {
        const char* nome;
        QByteArray protNFe;
        QByteArray assinado;
        QString chave;
    } casos[] = {
        {"rejeitada", protocolo("539"), {}, CHAVE},
        {"denegada", protocolo("302"), {}, CHAVE},
        {"assinada de novo", protocolo(), reassinado, CHAVE},
        {"protocolo de outro digest", protocolo("100", "BBBBBBBBBBBBBBBBBBBBBBBBBBB="), {}, CHAVE},
        {"protocolo de outra chave", protocolo("100", DIGEST, "43180906929383000163550010000000271000010308"), {}, CHAVE},
        {"protocolo malformado", protocolo().left(60), {}, CHAVE},
        {"43 dígitos", protocolo(), {}, CHAVE.left(43)},
        {"45 dígitos", protocolo(), {}, CHAVE + "1"},
        {"dígito errado", protocolo(), {}, CHAVE.left(43) + "2"},
        {"com NFe", protocolo(), {}, "NFe" + CHAVE},
        {"..\\", protocolo(), {}, "..\\..\\..\\" + CHAVE.left(35)},
        {"sem protocolo (consulta não disponível)", {}, {}, CHAVE},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(amb.drives()).removeRecursively();
        notaAssinada(c.protNFe, c.assinado);
        const QStringList antes = arquivosSobDrives();
        OCXNFe ocx;
        EXPECT_EQ(ocx.XmlAutorizado(c.chave), QString());
        EXPECT_EQ(arquivosSobDrives(), antes);
    }
    // Without the signed file.
    QDir(amb.drives()).removeRecursively();
    gravaArquivo(nfe_legacy::transmission::CaminhoProtocoloGuardado(CHAVE), protocolo());
    OCXNFe ocx;
    EXPECT_EQ(ocx.XmlAutorizado(CHAVE), QString());
    EXPECT_FALSE(QFileInfo::exists(local(RAIZ + "\\nfe\\arquivos\\procNFe")));
}

} // namespace
