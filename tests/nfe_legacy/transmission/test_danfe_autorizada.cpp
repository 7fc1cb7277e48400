// Notes authorised by the tax authority stand-in through the NF-e control of
// the older NF-e window (signed, put into a lot, sent, consulted), then their
// authorised document and DANFE: one item, sixty items over several pages,
// landscape, and a note whose protocol was not kept (asked again by key).
#include "nfe_legacy/transmission/ocxnfe.h"
#include "nfe_legacy/transmission/sefazsimulada.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/registro.h"
#include "core/segredos.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "programa/ligacao.h"
#include "shell/certificado.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/impressao.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using nfe_legacy::transmission::OCXNFe;
using testsupport::rodaPrograma;

// The same text locks the certificate's key when CertificadosDanfe issues it and goes, through
// core::Cifra, into EMP_SENHACERTIFICADO; the two must agree for the control to sign.
const QString SENHA = QStringLiteral("s3nh4-Da-Danfe!55");
const QString CNPJ = QStringLiteral("11222333000181");
// The serial as spaced hex pairs with a trailing space. It is the "0c1d" given to emite below, and
// it must be the same text in the certificate store, in the EMPRESAS row and in the registry's
// NoSerieCertificado.
const QString SERIE = QStringLiteral("0c 1d ");
// Windows form, as the control takes and returns its paths; anything opened directly with QFile or
// QDir goes through platform::caminho first.
const QString RAIZ = QStringLiteral("C:\\NFEAPP");

void grava(const char* nome, const QString& v) { core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", nome, v); }

// An unreadable file gives the same empty array as an empty one, so a missing document shows up as
// a failed content check.
QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The CA the stand-in trusts and the issuing firm's certificate, once per program.
struct CertificadosDanfe {
    // Declared before ca so that it is destroyed after it; the file named by valido lives as long
    // as this folder.
    QTemporaryDir pasta;
    std::unique_ptr<testsupport::AutoridadeDeTeste> ca;
    QString valido;
    CertificadosDanfe()
    {
        ca = std::make_unique<testsupport::AutoridadeDeTeste>(pasta.path(), "clientes");
        valido = ca->emite("valido", "/CN=EMPRESA TESTE LTDA:" + CNPJ + "/ST=SP", "0c1d", 10, SENHA);
    }
    static CertificadosDanfe& deste()
    {
        // Built on the first call and kept until the program ends, so both tests share one CA and
        // one certificate.
        static CertificadosDanfe c;
        return c;
    }
};

struct NotaDeTeste {
    QString chave;
    QByteArray xml;
};

// The shared sample note as the firm's (11.222.333/0001-81) with its key
// rebuilt for that CNPJ, without signature, with `itens` items (item i: code
// P0001..., i units of 2,50).
NotaDeTeste notaDeTeste(int itens)
{
    NotaDeTeste n;
    OCXNFe ocx;
    // The arguments repeat the sample's own key except for the CNPJ: 43, 1809, CNPJ, 55, 001,
    // 000000026, 1, 00001030, then the check digit. The new CNPJ changes that digit, so the key
    // has to be computed again.
    n.chave = ocx.GerarChave("43", "2018-09-25", CNPJ, "55", "1", "26", "1", "1030");
    QString xml = QString::fromUtf8(leArquivo(QStringLiteral(KORVANTO_DADOS_NFE "/nfe-samples/nfe_layout4.xml")));
    // The whole key goes first: the CNPJ replacement below would also change the digits inside the
    // old key, and this search would then no longer find it.
    xml.replace(QStringLiteral("NFe43180906929383000163550010000000261000010301"), "NFe" + n.chave);
    // cDV repeats the last digit of the key and has to follow it.
    xml.replace(QStringLiteral("<cDV>1</cDV>"), "<cDV>" + n.chave.right(1) + "</cDV>");
    xml.replace(QStringLiteral("06929383000163"), CNPJ);
    const qsizetype s = xml.indexOf(QStringLiteral("<Signature")), fimS = xml.indexOf(QStringLiteral("</Signature>"));
    // 12 is the length of "</Signature>". The old signature covers the content just changed, and
    // autoriza signs the note again. The cut comes before the item positions are taken, so that
    // they are not shifted by it.
    xml.remove(s, fimS + 12 - s);
    const qsizetype ini = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    // 6 is the length of "</det>", so modelo holds the first item with both its tags.
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>")) + 6;
    const QString modelo = xml.mid(ini, fim - ini);
    QString dets;
    for (int i = 1; i <= itens; ++i) {
        QString d = modelo;
        d.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
        d.replace(QStringLiteral("<cProd>11007</cProd>"), QStringLiteral("<cProd>P%1</cProd>").arg(i, 4, 10, QChar(u'0')));
        // Four padded digits keep one item's description from being part of another's: without
        // them, "NUMERO 6" would also be counted inside "NUMERO 60".
        d.replace(QStringLiteral("UM PRODUTO TESTE QUALQUER"),
                  QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i, 4, 10, QChar(u'0')));
        d.replace(QStringLiteral("<qCom>10.0000</qCom>"), QStringLiteral("<qCom>%1.0000</qCom>").arg(i));
        d.replace(QStringLiteral("<vUnCom>50</vUnCom>"), QStringLiteral("<vUnCom>2.50</vUnCom>"));
        // Worked in cents to avoid floating point: item 3 is 750, giving 7.50, and item 2 is 500,
        // where the padding to two digits gives 5.00 and not 5.0.
        d.replace(QStringLiteral("<vProd>500.00</vProd>"),
                  QStringLiteral("<vProd>%1.%2</vProd>").arg(i * 250 / 100).arg(i * 250 % 100, 2, 10, QChar(u'0')));
        dets += d;
    }
    // With 0 the sample's own item stays. Only the items are replaced: the totals remain the
    // sample's 500,00 for any count, which the DANFE test relies on.
    if (itens > 0)
        xml.replace(ini, fim - ini, dets);
    n.xml = xml.toUtf8();
    return n;
}

struct DanfeAutorizada : testing::Test {
    testsupport::AmbienteTemporario amb;
    CertificadosDanfe& certs = CertificadosDanfe::deste();
    std::unique_ptr<testsupport::SefazSimulada> sefaz;

    DanfeAutorizada()
    {
        // Comes before every grava call, so that the settings land in this test's own file.
        core::setArquivoRegistro(amb.raiz() + "/registro.ini");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        core::reiniciaGlobais();
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
        platform::Instalacao::setValor("NFE_LEGADO_PASTA_ESQUEMAS", QStringLiteral(KORVANTO_ESQUEMAS_NFE));
        // Leaves the firm inserted below as the only one in the table.
        core::CONEXAO_GERAL().executa(QStringLiteral("DELETE FROM EMPRESAS"));
        EXPECT_TRUE(shell::GuardaCertificadoDaSerie(certs.valido, SERIE));
        core::CONEXAO_GERAL().executa(
            QStringLiteral("INSERT INTO EMPRESAS (EMP_NOM, EMP_CNPJ, EMP_NSERIECERTIFICADO, EMP_SENHACERTIFICADO) "
                           "VALUES ('EMPRESA TESTE', '11.222.333/0001-81', ?, ?)"),
            {SERIE, core::Cifra(SENHA)});
        grava("PathPrincipal", RAIZ);
        grava("NoSerieCertificado", SERIE);
        grava("CNPJ", CNPJ);
        grava("Ambiente", "2");
        grava("TipoDanfe", "1");
        sefaz = std::make_unique<testsupport::SefazSimulada>(certs.ca->certificado());
        EXPECT_TRUE(sefaz->pronto()) << sefaz->erro().toStdString();
        grava("NfeAutorizacao", sefaz->endereco("/ws/nfeautorizacao4.asmx"));
        grava("NfeRetAutorizacao", sefaz->endereco("/ws/nferetautorizacao4.asmx"));
        grava("NfeConsultaProtocolo", sefaz->endereco("/ws/nfeconsultaprotocolo4.asmx"));
        platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
    }
    // The registry file lies under amb's folder; amb is a member and is destroyed only after this
    // body has let go of the file.
    ~DanfeAutorizada() override { core::setArquivoRegistro({}); }

    // The note generated, signed, validated, sent in lot 1 and consulted:
    // the authorisation's protocol number.
    QString autoriza(const NotaDeTeste& n)
    {
        // Each step feeds the next: generated file, signed file, lot, receipt, protocol. The
        // checks are EXPECTs, so a failed step does not stop the rest, and the protocol comes back
        // empty if the last answer does not match.
        const QString gerado = RAIZ + "\\nfe\\arquivos\\NFe" + n.chave + ".xml";
        amb.escreve(gerado, n.xml);
        OCXNFe ocx;
        const QString assinado = ocx.AssinarXml(gerado, "infNFe");
        EXPECT_EQ(assinado, platform::caminho(RAIZ + "\\nfe\\arquivos\\assinado\\NFe" + n.chave + "-assinado.xml"));
        EXPECT_EQ(ocx.ValidarXml(assinado, "nfe_v3.10.xsd", true), "OK");
        const QString lote = ocx.GerarLote(assinado, "1");
        EXPECT_FALSE(lote.isEmpty());
        // The key carries the "NFe" prefix here, while XmlAutorizado is given the bare 44 digits.
        ocx.ChaveNFe = "NFe" + n.chave;
        const QString envio = ocx.EnviarLote(lote);
        // The receipt number is the 15 digits that end the answer, whatever text comes before
        // them.
        const auto recibo = QRegularExpression("(\\d{15})$").match(envio);
        EXPECT_TRUE(recibo.hasMatch()) << envio.toStdString();
        const QString resposta = ocx.ConsultarRecibo(recibo.captured(1));
        const auto prot = QRegularExpression("^AUTORIZADO 100 - Autorizado o uso da NF-e (\\d{15})$").match(resposta);
        EXPECT_TRUE(prot.hasMatch()) << resposta.toStdString();
        return prot.captured(1);
    }
    QString esperado(const QString& chave) const
    {
        // The month folder 201809 follows the emission date 2018-09-25 passed to GerarChave; the
        // two change together.
        return RAIZ + "\\nfe\\arquivos\\procNFe\\201809\\" + chave + "-procNFe.xml";
    }
    // The DANFE of the authorised document to a PDF: its pages as pdftotext reads them.
    QStringList danfe(const QString& proc, const QString& nome)
    {
        OCXNFe ocx;
        // Starts false, so the check below shows that the call itself set it.
        bool ok = false;
        const QString pdf = RAIZ + "\\nfe\\arquivos\\PDF\\" + nome;
        EXPECT_EQ(ocx.ImprimirDanfe(proc, pdf, 2, 0, ok), "OK");
        EXPECT_TRUE(ok);
        return testsupport::paginasPdf(platform::caminho(pdf));
    }
    QString codigoDaPagina(const QString& pdfWindows, int pagina)
    {
        const QString pdf = platform::caminho(pdfWindows);
        const QString base = amb.raiz() + QStringLiteral("/pagina%1").arg(pagina);
        // Page numbers start at 1. With -singlefile pdftoppm adds no page number to the name, so
        // the image is exactly base + ".png"; 300 dpi keeps the bars fine enough to read.
        rodaPrograma("pdftoppm", {"-png", "-r", "300", "-singlefile", "-f", QString::number(pagina), "-l",
                                  QString::number(pagina), pdf, base});
        return QString::fromUtf8(rodaPrograma("zbarimg", {"--quiet", base + ".png"}, true)).trimmed();
    }
};

QString grupos(const QString& chave)
{
    // Eleven groups of four digits, as the DANFE prints the key: this firm's begins "4318 0911
    // 2223".
    QStringList g;
    for (int i = 0; i < 44; i += 4)
        g << chave.mid(i, 4);
    return g.join(u' ');
}

void confereEsquema(const QString& arquivo)
{
    // --nonet keeps xmllint off the network, so the schemas it includes must be in the local
    // folder.
    rodaPrograma("xmllint", {"--noout", "--nonet", "--schema", QStringLiteral(KORVANTO_ESQUEMAS_NFE "/procNFe_v4.00.xsd"),
                             arquivo});
}

// One item, sixty items and landscape: the month folder's nfeProc, valid;
// the DANFE with the key groups, the protocol, emitter, recipient, totals and
// every item, and the key read back from the barcode of each page.
TEST_F(DanfeAutorizada, UmSessentaEPaisagem)
{
    struct Caso {
        const char* nome;
        int itens;
        // Written to TipoDanfe: "1" for the upright cases, "2" for landscape. The 0 items of the
        // first case mean the sample's single item untouched.
        const char* tipo;
    } casos[] = {{"um item", 0, "1"}, {"sessenta itens", 60, "1"}, {"paisagem", 60, "2"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sefaz->limpa();
        QDir(platform::caminho(RAIZ)).removeRecursively();
        grava("TipoDanfe", c.tipo);
        const NotaDeTeste n = notaDeTeste(c.itens);
        const QString protocolo = autoriza(n);
        OCXNFe ocx;
        const QString proc = ocx.XmlAutorizado(n.chave);
        ASSERT_EQ(proc, esperado(n.chave));
        confereEsquema(platform::caminho(proc));
        const QStringList paginas = danfe(proc, QString::fromLatin1(c.nome) + ".pdf");
        ASSERT_FALSE(paginas.isEmpty());
        // Sixty items must run over to a second page, and the single item must not.
        EXPECT_EQ(paginas.size() > 1, c.itens > 0);
        const QString tudo = paginas.join(u'\f');
        EXPECT_TRUE(paginas[0].contains(QRegularExpression(protocolo + " - \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")));
        EXPECT_TRUE(paginas[0].contains("11.222.333/0001-81"));
        EXPECT_TRUE(paginas[0].contains("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
        EXPECT_TRUE(paginas[0].contains("58.716.523/0001-19"));
        for (int p = 0; p < paginas.size(); ++p) {
            EXPECT_TRUE(paginas[p].contains(grupos(n.chave))) << p;
            EXPECT_TRUE(paginas[p].contains("UMA RAZAO SOCIAL DE TESTE")) << p;
            EXPECT_TRUE(paginas[p].contains(QStringLiteral("FOLHA %1/%2").arg(p + 1).arg(paginas.size()))) << p;
            EXPECT_EQ(codigoDaPagina(RAIZ + "\\nfe\\arquivos\\PDF\\" + c.nome + ".pdf", p + 1), "CODE-128:" + n.chave);
        }
        // The note's totals (the sample's 500,00) in the products' and note's boxes.
        EXPECT_TRUE(QRegularExpression("0,00\\s+500,00\\n").match(paginas[0]).hasMatch());
        if (c.itens == 0)
            EXPECT_TRUE(tudo.contains("UM PRODUTO TESTE QUALQUER"));
        // Exactly one occurrence over all pages catches both an item lost and an item repeated at
        // a page break.
        for (int i = 1; i <= c.itens; ++i)
            EXPECT_EQ(tudo.count(QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i, 4, 10, QChar(u'0'))), 1) << i;
    }
}

// Without the kept protocol the control asks the authority for the key and
// builds the document from its answer; a note the authority does not know
// gets none.
TEST_F(DanfeAutorizada, SemProtocoloGuardadoConsultaAChave)
{
    const NotaDeTeste n = notaDeTeste(3);
    const QString protocolo = autoriza(n);
    const QString guardado = nfe_legacy::transmission::CaminhoProtocoloGuardado(n.chave);
    // Also proves that autoriza had left the protocol on disk; without it XmlAutorizado has to ask
    // the authority.
    ASSERT_TRUE(QFile::remove(guardado));
    // Counted after the authorisation, so that the difference below is the single consultation by
    // key.
    const qsizetype pedidos = sefaz->registro().size();
    OCXNFe ocx;
    const QString proc = ocx.XmlAutorizado(n.chave);
    ASSERT_EQ(proc, esperado(n.chave));
    EXPECT_EQ(ocx.UltimaResposta().protocolo, protocolo);
    EXPECT_EQ(sefaz->registro().size(), pedidos + 1);
    EXPECT_TRUE(QFile::exists(guardado));
    confereEsquema(platform::caminho(proc));
    EXPECT_TRUE(leArquivo(platform::caminho(proc)).contains("<nProt>" + protocolo.toLatin1() + "</nProt>"));

    // Another note, signed but never sent: the authority knows no protocol of it.
    QByteArray outra = notaDeTeste(1).xml;
    OCXNFe chave;
    const QString outraChave = chave.GerarChave("43", "2018-09-25", CNPJ, "55", "1", "27", "1", "1031");
    // notaDeTeste builds the same key for any item count, so n.chave is also the key inside this
    // note. Only the key text changes; the number fields stay as they were, as the note is signed
    // but neither validated nor sent.
    outra.replace(n.chave.toLatin1(), outraChave.toLatin1());
    amb.escreve(RAIZ + "\\nfe\\arquivos\\NFe" + outraChave + ".xml", outra);
    ASSERT_FALSE(chave.AssinarXml(RAIZ + "\\nfe\\arquivos\\NFe" + outraChave + ".xml", "infNFe").startsWith("Erro"));
    // The result is empty and, as checked next, no document is left in the month folder.
    EXPECT_EQ(chave.XmlAutorizado(outraChave), QString());
    EXPECT_FALSE(QFile::exists(platform::caminho(esperado(outraChave))));
}

} // namespace
