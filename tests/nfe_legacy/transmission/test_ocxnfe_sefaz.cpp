// The older NF-e control's signature, schema, lot and the tax authority's
// services, against the stand-in authority on loopback.

#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/sefazsimulada.h"

#include "nfe/transmission/cartacorrecao.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/registro.h"
#include "core/segredos.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "shell/certificado.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/procurasegredo.h"

#include <QDate>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using nfe_legacy::transmission::OCXNFe;
using testsupport::AutoridadeDeTeste;
using testsupport::SefazSimulada;

// The tests look for this text in answers, log lines and the files under the temporary root, so it
// has to be something that cannot turn up there by chance.
const QString SENHA = QStringLiteral("s3nh4-Do-Certificado!77");
// Digits only, as the registry and the certificates' CN hold it. The EMPRESAS rows carry the same
// number punctuated, 11.222.333/0001-81, so signing has to cope with both forms.
const QString CNPJ = QStringLiteral("11222333000181");
// Serial in the registry's form: pairs of hex digits, each followed by a space, the last one too.
// The certificate itself is issued with "0a1b2c"; messages to the user drop the final space.
const QString SERIE = QStringLiteral("0a 1b 2c ");
const QString SERIE_VENCIDO = QStringLiteral("0e 0e ");
const QString SERIE_OUTRA_RAIZ = QStringLiteral("0f 0f ");
const QString SERIE_OUTRA_CA = QStringLiteral("0d 0d ");
// The sample's key with the firm's CNPJ, its check digit worked out again.
const QString CHAVE = QStringLiteral("43180911222333000181550010000000261000010306");

// Writes go to whatever file setArquivoRegistro last chose, so this must not be called before the
// fixture's constructor has pointed the registry at the temporary root.
void grava(const char* nome, const QString& v) { core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", nome, v); }

struct Saida {
    // -1 stands for a program that did not start, ran past its time or crashed, so a check for 0
    // fails in those cases too.
    int codigo = -1;
    QString texto;
};
Saida roda(const QString& programa, const QStringList& args)
{
    QProcess p;
    // xmlsec1 and xmllint explain a failure on the error channel; merging it into the output lets
    // the assertion show the reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    // False both when the program is not installed and when 60 seconds pass. The default Saida
    // then has code -1 and no text, and QProcess's destructor kills a child that is still running.
    if (!p.waitForFinished(60000))
        return {};
    // exitCode means nothing after a crash, so a crash is turned into -1 here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// The certificates of one test program: a CA the stand-in trusts, its
// certificate of the issuing firm, an expired one, one of another firm, and
// one of a CA the stand-in does not know.
struct Certificados {
    // Declared before the two authorities because they write into it: members are built in this
    // order and destroyed in reverse, so the folder outlives them.
    QTemporaryDir pasta;
    std::unique_ptr<AutoridadeDeTeste> ca, outraCa;
    QString valido, vencido, outraRaiz, deOutraCa;
    Certificados()
    {
        ca = std::make_unique<AutoridadeDeTeste>(pasta.path(), "clientes");
        outraCa = std::make_unique<AutoridadeDeTeste>(pasta.path(), "estranha");
        valido = ca->emite("valido", "/CN=EMPRESA TESTE LTDA:" + CNPJ + "/ST=SP", "0a1b2c", 10, SENHA);
        // With -1 day the validity ended yesterday. Firm, CA and password are the same as in the
        // valid one, so expiry is the one thing left to refuse.
        vencido = ca->emite("vencido", "/CN=EMPRESA TESTE LTDA:" + CNPJ + "/ST=SP", "0e0e", -1, SENHA);
        // The first eight digits of a CNPJ are the firm's root: 99888777 here against 11222333.
        // The CA and the dates are good, so a refusal can come only from the root.
        outraRaiz = ca->emite("outraraiz", "/CN=OUTRA EMPRESA SA:99888777000166/ST=SP", "0f0f", 10, SENHA);
        deOutraCa = outraCa->emite("deoutraca", "/CN=EMPRESA TESTE LTDA:" + CNPJ + "/ST=SP", "0d0d", 10, SENHA);
    }
    static Certificados& deste()
    {
        // Built on first use and kept until the program ends, so the keys and certificates are
        // generated once for all the tests. Tests share it and must not change it.
        static Certificados c;
        return c;
    }
};

// The shared sample note as its issuing firm's (11.222.333/0001-81), without
// its signature.
QByteArray notaDeTeste()
{
    QFile f(QStringLiteral(KORVANTO_DADOS_NFE "/nfe-samples/nfe_layout4.xml"));
    // EXPECT, since ASSERT needs a function that returns void. If the file cannot be opened, the
    // note comes back empty and the calling test fails further on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    // This also changes the CNPJ inside the access key. The next replacement searches for the key
    // with the firm's CNPJ already in it, so the two cannot change places.
    xml.replace("06929383000163", CNPJ.toLatin1());
    xml.replace("NFe43180911222333000181550010000000261000010301", "NFe" + CHAVE.toLatin1());
    // cDV has to repeat the key's last digit. Weights 2 to 9, taken from the right over the first
    // 43 digits, add up to 412; 412 mod 11 is 5 and 11 - 5 gives 6.
    xml.replace("<cDV>1</cDV>", "<cDV>6</cDV>");
    const qsizetype i = xml.indexOf("<Signature"), fim = xml.indexOf("</Signature>");
    // A sample without a signature gives -1 and is left as it is. sizeof counts the literal's
    // closing zero, hence the -1: 13 - 1 = 12 characters, so the closing tag goes as well.
    if (i > 0 && fim > i)
        xml.remove(i, fim + qsizetype(sizeof("</Signature>")) - 1 - i);
    return xml;
}

// Gives each test its own temporary root, registry file, company rows and unsigned note. Tests
// work from there in the order the control expects: AssinarXml on gerado(), GerarLote on
// assinado(), then the services, which need comSefaz first. Paths are written in Windows form and
// platform::caminho turns them into real ones.
struct OcxSefaz : testing::Test {
    testsupport::AmbienteTemporario amb;
    Certificados& certs = Certificados::deste();
    // Null until comSefaz runs. The tests of signature and schema alone never start a server.
    std::unique_ptr<SefazSimulada> sefaz;

    OcxSefaz()
    {
        // The order counts: reinicia writes to the registry and to EMPRESAS, so the registry file
        // and the database connection have to be in place before it runs.
        core::setArquivoRegistro(amb.raiz() + "/registro.ini");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        reinicia();
    }
    // The firm, its certificates, the registry and the generated note, as each test starts.
    void reinicia()
    {
        // Back to the real clock. A case that moved it 11 days ahead would otherwise make the
        // valid certificate expired for the cases after it.
        platform::fixaAgora(std::nullopt);
        core::reiniciaGlobais();
        // With the old signed file gone, finding one after a refusal can only mean that the
        // refused call wrote it.
        QFile::remove(assinado());
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
        platform::Instalacao::setValor("NFE_LEGADO_PASTA_ESQUEMAS", QStringLiteral(KORVANTO_ESQUEMAS_NFE));
        // Cases change passwords or delete the rows, and reinicia can run many times in a test;
        // starting from an empty table avoids duplicates of the same serial.
        core::CONEXAO_GERAL().executa(QStringLiteral("DELETE FROM EMPRESAS"));
        // The four rows bear the firm's own CNPJ, even the one whose certificate belongs to
        // another firm. A mismatch must therefore be found in the certificate and not in the
        // company's record.
        for (const auto& [serie, arquivo, cnpj] :
             {std::tuple{SERIE, certs.valido, QStringLiteral("11.222.333/0001-81")},
              std::tuple{SERIE_VENCIDO, certs.vencido, QStringLiteral("11.222.333/0001-81")},
              std::tuple{SERIE_OUTRA_RAIZ, certs.outraRaiz, QStringLiteral("11.222.333/0001-81")},
              std::tuple{SERIE_OUTRA_CA, certs.deOutraCa, QStringLiteral("11.222.333/0001-81")}}) {
            // The certificate's file is stored under its serial, and the row added next gives the
            // password for that serial. Signing needs both halves, and the cases take away one or
            // the other.
            EXPECT_TRUE(shell::GuardaCertificadoDaSerie(arquivo, serie));
            core::CONEXAO_GERAL().executa(
                QStringLiteral("INSERT INTO EMPRESAS (EMP_NOM, EMP_CNPJ, EMP_NSERIECERTIFICADO, EMP_SENHACERTIFICADO) "
                               "VALUES ('EMPRESA TESTE', ?, ?, ?)"),
                {cnpj, serie, core::Cifra(SENHA)});
        }
        // The registry values of a working installation. Each is emptied or changed by some test,
        // and the answer must then name what is missing.
        grava("PathPrincipal", "C:\\NFEAPP");
        grava("NoSerieCertificado", SERIE);
        grava("CNPJ", CNPJ);
        // Comes out as tpAmb 2 in what is sent. An empty value is refused before any request.
        grava("Ambiente", "2");
        // Written again each time, unsigned; the signed copy goes to a folder of its own and this
        // one stays the input.
        amb.escreve("C:\\NFEAPP\\nfe\\arquivos\\NFe" + CHAVE + ".xml", notaDeTeste());
    }
    ~OcxSefaz() override
    {
        // The clock and the registry file are settings of the whole process, not of the fixture,
        // so they are put back for whatever runs next.
        platform::fixaAgora(std::nullopt);
        core::setArquivoRegistro({});
    }

    // The stand-in, the registry pointing at it and its server's CA trusted.
    void comSefaz()
    {
        // The certificate given here is the CA of the clients. It is unrelated to the CA of the
        // server's own certificate, set below, and each side checks the other against its own.
        sefaz = std::make_unique<SefazSimulada>(certs.ca->certificado());
        // A fatal assertion needs a void function and cannot stand in a constructor, one reason to
        // start the server here and not in the fixture's.
        ASSERT_TRUE(sefaz->pronto()) << sefaz->erro().toStdString();
        // Each service has its own registry value, so a test can send one of them elsewhere and
        // leave the others working.
        grava("NfeAutorizacao", sefaz->endereco("/ws/nfeautorizacao4.asmx"));
        grava("NfeRetAutorizacao", sefaz->endereco("/ws/nferetautorizacao4.asmx"));
        grava("NfeConsultaProtocolo", sefaz->endereco("/ws/nfeconsultaprotocolo4.asmx"));
        grava("NfeRecepcaoEvento", sefaz->endereco("/ws/nferecepcaoevento4.asmx"));
        platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
    }
    // Left in Windows form, as a caller passes it to AssinarXml; the control answers with the real
    // path, which is why assinado and lote are already converted.
    QString gerado() const { return "C:\\NFEAPP\\nfe\\arquivos\\NFe" + CHAVE + ".xml"; }
    QString assinado() const { return platform::caminho("C:\\NFEAPP\\nfe\\arquivos\\assinado\\NFe" + CHAVE + "-assinado.xml"); }
    QString lote(int n) const
    {
        // Twelve digits filled with zeros on the left: lot 3 becomes 000000000003-env-lot.xml.
        return platform::caminho(QStringLiteral("C:\\NFEAPP\\nfe\\lotes\\%1-env-lot.xml").arg(n, 12, 10, QLatin1Char('0')));
    }
    // Signs, validates and puts the note into lot n: the lot's path.
    QString loteAssinado(int n = 1)
    {
        OCXNFe ocx;
        // These two steps depend on each other, since GerarLote reads the file AssinarXml wrote.
        // EXPECT is used because the function returns a value; the path returned is the expected
        // one even when a step failed.
        EXPECT_EQ(ocx.AssinarXml(gerado(), "infNFe"), assinado());
        EXPECT_EQ(ocx.GerarLote(assinado(), QString::number(n)), lote(n));
        return lote(n);
    }
    static QString esquema(const char* nome) { return QStringLiteral(KORVANTO_ESQUEMAS_NFE "/") + nome; }
    // Uses the machine's date, not platform's clock, so it still gives the certificate's real last
    // day when a case has fixed that clock.
    static QString dezDias() { return QDate::currentDate().addDays(10).toString("dd/MM/yyyy"); }
};

// The signature and the schema are judged by xmlsec1 and xmllint, so an error shared by the
// control's signing and its own checking would still show.
TEST_F(OcxSefaz, NotaAssinadaPassaNaVerificacaoDaAssinaturaENoEsquemaEViraLote)
{
    OCXNFe ocx;
    ASSERT_EQ(ocx.AssinarXml(gerado(), "infNFe"), assinado());
    // Without a DTD the parser does not know that Id on infNFe is an identifier, and the
    // signature's "#NFe..." reference would not resolve; --id-attr tells it. The certificate
    // inside the document is then checked against the clients' CA.
    const Saida verifica = roda("xmlsec1", {"--verify", "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe",
                                            "--trusted-pem", certs.ca->certificado(), assinado()});
    EXPECT_EQ(verifica.codigo, 0) << verifica.texto.toStdString();
    const Saida esquemaNota = roda("xmllint", {"--noout", "--nonet", "--schema", esquema("nfe_v4.00.xsd"), assinado()});
    EXPECT_EQ(esquemaNota.codigo, 0) << esquemaNota.texto.toStdString();
    QFile f(assinado());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<Reference URI=\"#NFe" + CHAVE.toLatin1() + "\">"));
    // The NF-e signature schema fixes these algorithms, so a newer hash here would make the
    // document invalid.
    EXPECT_TRUE(xml.contains("<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"));
    EXPECT_TRUE(xml.contains("<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"));
    // One certificate means that the firm's own is embedded, without its CA beside it.
    EXPECT_EQ(xml.count("<X509Certificate>"), 1);
    EXPECT_FALSE(xml.contains("</SignedInfo>\n")) << "the signature carries no formatting";

    // The caller asks for the 3.10 schema although the note is in layout 4.00, and must still get
    // "OK".
    EXPECT_EQ(ocx.ValidarXml(assinado(), "nfe_v3.10.xsd", true), "OK");

    // The smallest free lot number is the caller's; the control writes it in 12 digits.
    ASSERT_EQ(ocx.GerarLote(assinado(), "3"), lote(3));
    QFile l(lote(3));
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    const QByteArray envio = l.readAll();
    // The padding belongs to the file name alone: idLote is a plain 3. indSinc 0 asks for
    // asynchronous handling, which is why sending yields a receipt to consult later.
    EXPECT_TRUE(envio.contains("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>3"
                               "</idLote><indSinc>0</indSinc><NFe"));
    const Saida esquemaLote = roda("xmllint", {"--noout", "--nonet", "--schema", esquema("enviNFe_v4.00.xsd"), lote(3)});
    EXPECT_EQ(esquemaLote.codigo, 0) << esquemaLote.texto.toStdString();
    // Checked a second time because the note now sits inside another element. Canonicalisation
    // takes in the namespaces in force around it, so a careless wrapper would break a signature
    // that was good on its own.
    const Saida verificaLote = roda("xmlsec1", {"--verify", "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe",
                                                "--trusted-pem", certs.ca->certificado(), lote(3)});
    EXPECT_EQ(verificaLote.codigo, 0) << verificaLote.texto.toStdString();
}

TEST_F(OcxSefaz, AssinaturaRecusadaDizPorQueENadaGrava)
{
    // prepara spoils one thing in the state reinicia has just built. An empty resposta marks the
    // case where signing must succeed.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString resposta;
    };
    const QString vencimentoPassado = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
    // One case must pass: 11222333000262 is another branch with the same root, 11222333, as the
    // certificate's 11222333000181. In sem_arquivo the serial has no stored file and no row, and
    // the missing file is what gets reported.
    const std::vector<Caso> casos {
        {"sem_serie", [] { grava("NoSerieCertificado", ""); },
         "Erro: Nenhum certificado digital informado no registro da NFe."},
        {"sem_arquivo", [] { grava("NoSerieCertificado", "77 66 "); },
         "Erro: Certificado digital de série 77 66 não encontrado."},
        {"senha_errada",
         [] {
             // The wrong password is properly encrypted, so it can be decrypted and the failure
             // comes from opening the certificate with it.
             core::CONEXAO_GERAL().executa("UPDATE EMPRESAS SET EMP_SENHACERTIFICADO = ? WHERE EMP_NSERIECERTIFICADO = ?",
                                           {core::Cifra("outra-senha"), SERIE});
         },
         "Erro: Senha do certificado incorreta, verifique."},
        {"vencido", [] { grava("NoSerieCertificado", SERIE_VENCIDO); },
         "Erro: Certificado digital vencido em " + vencimentoPassado + "."},
        {"vencido_pelo_relogio",
         [] { platform::fixaAgora(QDateTime(QDate::currentDate().addDays(11), QTime(9, 0))); },
         "Erro: Certificado digital vencido em " + dezDias() + "."},
        {"outra_raiz", [] { grava("NoSerieCertificado", SERIE_OUTRA_RAIZ); },
         "Erro: O certificado digital é do CNPJ 99888777000166, de outra empresa que não o emitente 11222333000181."},
        {"mesma_raiz_outra_filial", [] { grava("CNPJ", "11222333000262"); }, QString()},
        {"sem_empresa", [] { core::CONEXAO_GERAL().executa("DELETE FROM EMPRESAS"); },
         "Erro: Nenhuma empresa cadastrada com o certificado digital de série 0a 1b 2c."},
        {"senha_de_outra_instalacao",
         [] {
             // Written without Cifra, so it is not protected with this installation's key. The
             // answer has to differ from that of a wrong password, because the user must type the
             // password in again.
             core::CONEXAO_GERAL().executa("UPDATE EMPRESAS SET EMP_SENHACERTIFICADO = ?",
                                           {QStringLiteral("KV1:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=")});
         },
         "Erro: A senha do certificado digital do emitente não foi protegida com a chave desta instalação; informe-a "
         "de novo no cadastro da empresa e grave."},
        {"sem_pasta_principal", [] { grava("PathPrincipal", ""); },
         "Erro: A pasta principal da NFe (PathPrincipal) não está no registro."},
        {"arquivo_inexistente", [] {}, "Erro: O arquivo NFeX.xml não pôde ser aberto."},
    };
    // Starts before the loop so that the lines of all the cases are gathered for the check at the
    // end.
    testsupport::RegistroDoLog log;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The state is rebuilt before each case, so neither the damage nor the moved clock of one
        // reaches the next.
        reinicia();
        c.prepara();
        OCXNFe ocx;
        // Compared as a string_view because == on two char pointers compares addresses. This case
        // leaves the state sound and asks for a file that was never written.
        const QString origem = std::string_view(c.nome) == "arquivo_inexistente"
                                   ? QStringLiteral("C:\\NFEAPP\\nfe\\arquivos\\NFeX.xml") : gerado();
        const QString r = ocx.AssinarXml(origem, "infNFe");
        if (c.resposta.isEmpty()) {
            EXPECT_EQ(r, assinado());
            continue;
        }
        EXPECT_EQ(r, c.resposta);
        // A refusal must leave no file behind, since GerarLote would pick it up by its path as a
        // signed note.
        EXPECT_FALSE(QFile::exists(assinado()));
        EXPECT_FALSE(r.contains(SENHA));
    }
    for (const QString& linha : log.linhas())
        EXPECT_FALSE(linha.contains(SENHA)) << linha.toStdString();
}

TEST_F(OcxSefaz, EsquemaELoteRecusamOQueNaoEhNota)
{
    // Called for the signed note it leaves on disk; the lot it also makes is not used here.
    loteAssinado();
    OCXNFe ocx;
    QFile f(assinado());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bom = f.readAll();
    f.close();
    const QString outro = platform::caminho("C:\\NFEAPP\\outro.xml");
    // Each call replaces the whole file, and Truncate keeps a shorter text from leaving the tail
    // of a longer one. The file closes when the lambda ends, so the text is on disk before the
    // control reads it.
    const auto escreve = [&](const QByteArray& xml) {
        QFile o(outro);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly | QIODevice::Truncate));
        o.write(xml);
    };
    // A note without its nature of operation: the schema says where.
    QByteArray semNatureza = bom;
    const qsizetype i = semNatureza.indexOf("<natOp>"), fim = semNatureza.indexOf("</natOp>");
    // "</natOp>" has 8 characters, so fim + 8 - i spans from the opening tag to the end of the
    // closing one.
    semNatureza.remove(i, fim + 8 - i);
    escreve(semNatureza);
    const QString r = ocx.ValidarXml(outro, "nfe_v3.10.xsd", true);
    // The line number depends on how the sample is laid out, so just the start of the message and
    // the element's name are checked.
    EXPECT_TRUE(r.startsWith("Erro: linha ")) << r.toStdString();
    EXPECT_TRUE(r.contains("natOp")) << r.toStdString();

    escreve("isto nao e xml");
    EXPECT_EQ(ocx.ValidarXml(outro, "nfe_v3.10.xsd", true), "Erro: O documento não é um XML bem formado.");
    escreve("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY e \"x\">]><NFe>&e;</NFe>");
    EXPECT_EQ(ocx.ValidarXml(outro, "nfe_v3.10.xsd", true),
              "Erro: O documento XML traz uma declaração DOCTYPE ou de entidades, que não é aceita.");
    // The message gives the bare file name, without the folders the caller put before it.
    EXPECT_EQ(ocx.ValidarXml(assinado(), "../../etc/nao_existe.xsd", true), "Erro: Esquema não encontrado: nao_existe.xsd");

    // Lot numbers that are no lot number, and a note without signature.
    for (const char* n : {"", "0", "abc", "1 OR 1", "1234567890123456", "-2"})
        EXPECT_EQ(ocx.GerarLote(assinado(), n), QString()) << n;
    // The lot number 7 is a good one, so this refusal is for the missing signature. An empty
    // answer is how GerarLote reports any of these refusals.
    EXPECT_EQ(ocx.GerarLote(platform::caminho(gerado()), "7"), QString());
    EXPECT_FALSE(QFile::exists(lote(7)));
    escreve("<NFe>sem fim");
    EXPECT_EQ(ocx.GerarLote(outro, "8"), QString());
    EXPECT_FALSE(QFile::exists(lote(8)));
}

// Three services against the stand-in's scripts: the whole text answer and
// the result.
TEST_F(OcxSefaz, RoteirosDaAutoridadeDaoResultadoERespostaInteiros)
{
    comSefaz();
    const QString caminhoLote = loteAssinado();
    // Anchored at both ends, so additional text would fail the match. The receipt is the 15 digits
    // captured, and the consultations below use it.
    const QRegularExpression recibo("^LOTE RECEBIDO 103 - Lote recebido com sucesso (\\d{15})$");

    // Sent, 105 twice, then authorised with its protocol kept beside the signed XML.
    sefaz->roteiro({{"retAutorizacao", QJsonArray{QJsonObject{{"cStat", 105}}, QJsonObject{{"cStat", 105}}}}});
    OCXNFe ocx;
    // Set with the "NFe" prefix, while the protocol is looked for below under the bare 44 digits;
    // the control has to strip it.
    ocx.ChaveNFe = "NFe" + CHAVE;
    const QString envio = ocx.EnviarLote(caminhoLote);
    const auto m = recibo.match(envio);
    ASSERT_TRUE(m.hasMatch()) << envio.toStdString();
    const QString nRec = m.captured(1);
    EXPECT_EQ(ocx.UltimaResposta().cStat, 103);
    EXPECT_EQ(ocx.UltimaResposta().recibo, nRec);
    EXPECT_TRUE(ocx.UltimaResposta().respondeu);
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(ocx.ConsultarRecibo(nRec), "LOTE EM PROCESSAMENTO 105 - Lote em processamento");
        EXPECT_EQ(ocx.UltimaResposta().cStat, 105);
        // No protocol while the lot is in process; a leftover here could be taken for an
        // authorisation.
        EXPECT_TRUE(ocx.UltimaResposta().protNFe.isEmpty());
    }
    const QString autorizado = ocx.ConsultarRecibo(nRec);
    const QRegularExpression comProtocolo("^AUTORIZADO 100 - Autorizado o uso da NF-e (\\d{15})$");
    const auto p = comProtocolo.match(autorizado);
    ASSERT_TRUE(p.hasMatch()) << autorizado.toStdString();
    EXPECT_EQ(ocx.UltimaResposta().protocolo, p.captured(1));
    EXPECT_EQ(ocx.UltimaResposta().recibo, nRec);
    QFile prot(nfe_legacy::transmission::CaminhoProtocoloGuardado(CHAVE));
    ASSERT_TRUE(prot.open(QIODevice::ReadOnly));
    const QByteArray guardado = prot.readAll();
    // Byte for byte the same as in memory: the protocol is kept as taken from the answer, not
    // formatted again.
    EXPECT_EQ(guardado, ocx.UltimaResposta().protNFe);
    // The namespace must stand on protNFe itself. Inside the answer it can be inherited from the
    // element around it, and a fragment cut out without it would no longer be an NF-e element.
    EXPECT_TRUE(guardado.contains("<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"));
    EXPECT_TRUE(guardado.contains("<chNFe>" + CHAVE.toLatin1() + "</chNFe>"));
    EXPECT_TRUE(guardado.contains("<nProt>" + p.captured(1).toLatin1() + "</nProt>"));
    prot.close();
    // The authorised document is made of the signed note and this protocol.
    const QString autorizadoXml = ocx.XmlAutorizado(CHAVE);
    ASSERT_FALSE(autorizadoXml.isEmpty());
    QFile proc(platform::caminho(autorizadoXml));
    ASSERT_TRUE(proc.open(QIODevice::ReadOnly));
    const QByteArray nfeProc = proc.readAll();
    EXPECT_TRUE(nfeProc.contains("<nfeProc")) << nfeProc.left(200).toStdString();
    EXPECT_TRUE(nfeProc.contains("<nProt>" + p.captured(1).toLatin1() + "</nProt>"));

    // The key consultation of the authorised note ends in the same protocol.
    OCXNFe outro;
    // A fresh control that sent nothing, so the answer comes from the authority and not from what
    // the first one remembered.
    EXPECT_EQ(outro.ConsultarChave(CHAVE), "AUTORIZADO 100 - Autorizado o uso da NF-e " + p.captured(1));
    EXPECT_EQ(outro.ConsultarChave("NFe" + CHAVE), "AUTORIZADO 100 - Autorizado o uso da NF-e " + p.captured(1));

    struct Caso {
        const char* operacao;
        int cStat;
        QString resposta;   // of the receipt's consultation, or of the key's
    };
    // The words before the number are the control's, chosen from cStat; those after it are the
    // authority's reason. 110 and 301 both count as denied, 204 has a heading of its own, and 656
    // and 217 fall under the general rejection.
    const std::vector<Caso> casos {
        {"retAutorizacao", 110, "USO DENEGADO 110 - Uso Denegado"},
        {"retAutorizacao", 301, "USO DENEGADO 301 - Uso Denegado: Irregularidade fiscal do emitente"},
        {"retAutorizacao", 204, "DUPLICIDADE DE NF-E 204 - Rejeição: Duplicidade de NF-e"},
        {"retAutorizacao", 656, "REJEICAO 656 - Rejeição: Consumo Indevido"},
        {"retAutorizacao", 151, "CANCELAMENTO DE NF-E HOMOLOGADO 151 - Cancelamento de NF-e homologado fora de prazo"},
        {"consultaProtocolo", 110, "USO DENEGADO 110 - Uso Denegado"},
        {"consultaProtocolo", 656, "REJEICAO 656 - Rejeição: Consumo Indevido"},
        {"consultaProtocolo", 217, "REJEICAO 217 - Rejeição: NF-e não consta na base de dados da SEFAZ"},
        {"consultaProtocolo", 105, "LOTE EM PROCESSAMENTO 105 - Lote em processamento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operacao) + " " + std::to_string(c.cStat));
        // The authorisation above left this file. It is removed each time so that the check at the
        // end of the loop shows that none of these answers writes a protocol.
        QFile::remove(nfe_legacy::transmission::CaminhoProtocoloGuardado(CHAVE));
        sefaz->roteiro({{c.operacao, QJsonArray{QJsonObject{{"cStat", c.cStat}}}}});
        OCXNFe o;
        const QString r = std::string_view(c.operacao) == "retAutorizacao" ? o.ConsultarRecibo(nRec)
                                                                           : o.ConsultarChave(CHAVE);
        EXPECT_EQ(r, c.resposta);
        EXPECT_EQ(o.UltimaResposta().cStat, c.cStat);
        EXPECT_FALSE(QFile::exists(nfe_legacy::transmission::CaminhoProtocoloGuardado(CHAVE)));
    }

    // A cancelled note: the cancellation's protocol at the end.
    sefaz->roteiro({{"consultaProtocolo", QJsonArray{QJsonObject{{"cStat", 101}}}}});
    const QString cancelada = outro.ConsultarChave(CHAVE);
    EXPECT_TRUE(QRegularExpression("^CANCELAMENTO DE NF-E HOMOLOGADO 101 - Cancelamento de NF-e homologado \\d{15}$")
                    .match(cancelada)
                    .hasMatch())
        << cancelada.toStdString();
    // The number at the end must be the cancellation's own; repeating the authorisation's would
    // record the wrong protocol.
    EXPECT_NE(outro.UltimaResposta().protocolo, p.captured(1));

    // A lot refused: no receipt, the reason in the result.
    sefaz->roteiro({{"autorizacao", QJsonArray{QJsonObject{{"cStat", 656}}}}});
    OCXNFe recusa;
    // A refused lot gives an empty text, unlike a failed connection, which gives "Erro 94". The
    // caller has to look in UltimaResposta for the reason.
    EXPECT_EQ(recusa.EnviarLote(caminhoLote), QString());
    EXPECT_EQ(recusa.UltimaResposta().cStat, 656);
    EXPECT_EQ(recusa.UltimaResposta().xMotivo, "Rejeição: Consumo Indevido");
    EXPECT_TRUE(recusa.UltimaResposta().recibo.isEmpty());

    QStringList operacoes;
    for (const QJsonValue& v : sefaz->registro())
        operacoes << v.toObject()["operacao"].toString() + "=" + QString::number(v.toObject()["resposta"].toInt());
    EXPECT_EQ(operacoes.first(), "autorizacao=103");
    EXPECT_EQ(operacoes.mid(1, 3), QStringList({"retAutorizacao=105", "retAutorizacao=105", "retAutorizacao=100"}));
    EXPECT_EQ(operacoes.last(), "autorizacao=656");
    // The name comes from the client certificate of the connection, so this shows that the firm's
    // own certificate went with each request.
    for (const QJsonValue& v : sefaz->registro())
        EXPECT_EQ(v.toObject()["cliente"].toString(), "EMPRESA TESTE LTDA:" + CNPJ);
}

TEST_F(OcxSefaz, UmByteMudadoDepoisDaAssinaturaFazAAutoridadeRecusarAAssinatura)
{
    comSefaz();
    const QString caminhoLote = loteAssinado();
    QFile f(caminhoLote);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray xml = f.readAll();
    const qsizetype i = xml.indexOf("<xNome>UMA RAZAO");
    // indexOf gives -1 when the text is missing, and the next line would then change a byte at the
    // start of the file.
    ASSERT_GT(i, 0);
    // "<xNome>" takes 7 characters, so this is the U of UMA, which becomes XMA. The name is still
    // valid for the schema, and only the signature can tell the difference.
    xml[i + 7] = 'X';
    // The read left the position at the end. The length has not changed, so writing from the start
    // covers the old content exactly.
    f.seek(0);
    f.write(xml);
    f.close();
    OCXNFe ocx;
    EXPECT_EQ(ocx.EnviarLote(caminhoLote), QString());
    // The control sends the lot without checking the signature again; 297 is the authority's
    // finding.
    EXPECT_EQ(ocx.UltimaResposta().cStat, 297);
    EXPECT_EQ(ocx.UltimaResposta().xMotivo, "Rejeição: Assinatura difere do calculado");

    // A lot edited out of its schema: the authority's schema rejection.
    xml.replace("<indSinc>0</indSinc>", "<indSinc>7</indSinc>");
    // The altered name is still in this text, yet the answer is 225 and not 297: the schema is
    // checked before the signature.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();
    EXPECT_EQ(ocx.EnviarLote(caminhoLote), QString());
    EXPECT_EQ(ocx.UltimaResposta().cStat, 225);
    EXPECT_EQ(ocx.UltimaResposta().xMotivo, "Rejeição: Falha no Schema XML do lote de NFe");
}

TEST_F(OcxSefaz, SemConexaoRecusaTlsETempoEsgotadoDaoErro94)
{
    comSefaz();
    const QString caminhoLote = loteAssinado();
    // No certificate at all: the stand-in refuses the handshake.
    platform::TlsHttp soCa;
    // The CA lets the client accept the server, and no client certificate is set. The post goes
    // around the control because the control would bring a certificate of its own.
    soCa.arquivoCa = sefaz->caServidor();
    const platform::RespostaHttp semCertificado =
        platform::PostHttp(sefaz->endereco("/ws/nfeautorizacao4.asmx"), "<x/>", {}, {}, soCa);
    EXPECT_FALSE(semCertificado.respondeu);
    // A refused handshake counts as having no network, the same as when nobody answers.
    EXPECT_TRUE(semCertificado.semRede);

    // A certificate of a CA the stand-in does not know.
    grava("NoSerieCertificado", SERIE_OUTRA_CA);
    // The certificate is in date and of the right firm, so the control's own checks let it through
    // and the failure comes from the connection.
    OCXNFe a;
    EXPECT_EQ(a.EnviarLote(caminhoLote), "Erro 94");
    EXPECT_EQ(a.ConsultarChave(CHAVE), "Erro 94");
    EXPECT_FALSE(a.UltimaResposta().respondeu);
    grava("NoSerieCertificado", SERIE);

    // The server's certificate checked against another CA.
    platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", certs.ca->certificado());
    // The clients' CA did not sign the server's certificate, so this time it is the control's side
    // that gives up.
    OCXNFe b;
    EXPECT_EQ(b.EnviarLote(caminhoLote), "Erro 94");
    EXPECT_EQ(b.ConsultarRecibo("351000000000001"), "Erro 94");
    platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
    EXPECT_TRUE(sefaz->registro().isEmpty()) << "no request got through";

    // An answer later than the total time-out, and a dropped connection.
    platform::Instalacao::setValor("NFE_LEGADO_TEMPO_TOTAL", "2");
    // The scripted delay is 6 seconds against a total limit of 2, so the call must end before the
    // answer comes.
    sefaz->roteiro({{"consultaProtocolo",
                     QJsonArray{QJsonObject{{"acao", "atraso"}, {"segundos", 6}}, QJsonObject{{"acao", "derruba"}}}}});
    OCXNFe c;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(c.ConsultarChave(CHAVE), "Erro 94");
    // Under 4.5 seconds shows that the limit ended the call and not the 6-second answer; at least
    // 1.5 shows that it did wait and did not fail at once for another reason.
    EXPECT_LT(t.elapsed(), 4500);
    EXPECT_GE(t.elapsed(), 1500);
    sefaz->roteiro({{"autorizacao", QJsonArray{QJsonObject{{"acao", "derruba"}}}}});
    EXPECT_EQ(c.EnviarLote(caminhoLote), "Erro 94");

    // Nobody listening.
    grava("NfeConsultaProtocolo", QStringLiteral("https://127.0.0.1:%1/ws").arg(testsupport::portaLivre()));
    // A free port with no listener: the connection is refused, and the caller gets the same "Erro
    // 94".
    EXPECT_EQ(c.ConsultarChave(CHAVE), "Erro 94");
}

TEST_F(OcxSefaz, RespostaRuimNaoEhLidaENadaSeTiraDela)
{
    comSefaz();
    // The file must not appear for any of the bad answers. The good one comes last in the test
    // because it creates it.
    const QString prot = nfe_legacy::transmission::CaminhoProtocoloGuardado(CHAVE);
    const QString outraChave = QStringLiteral("43180911222333000181550010000000271000010302");
    // A complete authorisation with the key left as %1. cStat appears twice, once for the
    // consultation and once inside the protocol, so the same text serves the wrong key and the
    // right one.
    const QString envelope =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
        "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>100</cStat>"
        "<xMotivo>Autorizado o uso da NF-e</xMotivo><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe>"
        "<nProt>135000000000999</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
        "</protNFe></retConsSitNFe></nfeResultMsg></soap:Body></soap:Envelope>";
    struct Caso {
        const char* nome;
        QJsonObject passo;
        QString resposta;
    };
    const QString lida = "Erro: A resposta do serviço NfeConsultaProtocolo não pôde ser lida: ";
    // Several of these bodies hold a cStat of 100 that must not be believed. In sem_retorno it is
    // well formed but outside the expected return element. In grande, 20 MiB (20971520 bytes) goes
    // far over the limit of 4194304.
    const std::vector<Caso> casos {
        {"nao_xml", {{"acao", "texto"}, {"corpo", "<html>Servico indisponivel"}}, lida + "O documento não é um XML bem formado."},
        {"doctype",
         {{"acao", "texto"},
          {"corpo", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"AUTORIZADO\"><!ENTITY b \"&a;&a;&a;\">]>"
                    "<r><cStat>100</cStat>&b;</r>"}},
         lida + "O documento XML traz uma declaração DOCTYPE ou de entidades, que não é aceita."},
        {"grande", {{"acao", "grande"}, {"bytes", 20 * 1024 * 1024}},
         "Erro: A resposta do serviço passou de 4194304 bytes e foi descartada."},
        {"sem_retorno", {{"acao", "texto"}, {"corpo", "<a><cStat>100</cStat></a>"}},
         "Erro: A resposta do serviço NfeConsultaProtocolo (HTTP 200) não traz o retorno esperado."},
        {"protocolo_de_outra_nota", {{"acao", "texto"}, {"corpo", envelope.arg(outraChave)}},
         "Erro: A resposta do serviço NfeConsultaProtocolo traz o protocolo de outra chave de acesso."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sefaz->roteiro({{"consultaProtocolo", QJsonArray{c.passo}}});
        OCXNFe o;
        EXPECT_EQ(o.ConsultarChave(CHAVE), c.resposta);
        // The server did answer over HTTP; respondeu stays false because the answer was of no use.
        EXPECT_FALSE(o.UltimaResposta().respondeu);
        // 0 means that no status was taken, even from the bodies that contain one.
        EXPECT_EQ(o.UltimaResposta().cStat, 0);
        EXPECT_TRUE(o.UltimaResposta().protocolo.isEmpty());
        EXPECT_TRUE(o.UltimaResposta().protNFe.isEmpty());
        EXPECT_FALSE(QFile::exists(prot));
    }
    // The same well-formed answer for the asked key is taken.
    sefaz->roteiro({{"consultaProtocolo", QJsonArray{QJsonObject{{"acao", "texto"}, {"corpo", envelope.arg(CHAVE)}}}}});
    OCXNFe o;
    EXPECT_EQ(o.ConsultarChave(CHAVE), "AUTORIZADO 100 - Autorizado o uso da NF-e 135000000000999");
    // The same envelope with the asked key does leave the file, which shows that the refusals
    // above were not due to the envelope itself.
    EXPECT_TRUE(QFile::exists(prot));
}

TEST_F(OcxSefaz, CertificadoRecusadoNaoChegaAAutoridadeESenhaNaoVazaEmLugarNenhum)
{
    comSefaz();
    const QString caminhoLote = loteAssinado();
    testsupport::RegistroDoLog log;
    grava("NoSerieCertificado", SERIE_VENCIDO);
    // The bare reason, as it stands in UltimaResposta().erro. The consultations put "Erro: "
    // before it, while EnviarLote returns an empty text.
    const QString vencido = "Certificado digital vencido em " + QDate::currentDate().addDays(-1).toString("dd/MM/yyyy") + ".";
    OCXNFe ocx;
    EXPECT_EQ(ocx.EnviarLote(caminhoLote), QString());
    EXPECT_EQ(ocx.UltimaResposta().erro, vencido);
    EXPECT_EQ(ocx.ConsultarRecibo("351000000000001"), "Erro: " + vencido);
    EXPECT_EQ(ocx.ConsultarChave(CHAVE), "Erro: " + vencido);
    // The same control object sees this change, as the wrong-password answer below shows: registry
    // and company row are read at each call and not kept from the first.
    grava("NoSerieCertificado", SERIE);
    core::CONEXAO_GERAL().executa("UPDATE EMPRESAS SET EMP_SENHACERTIFICADO = ?", {core::Cifra("nao-e-esta")});
    EXPECT_EQ(ocx.ConsultarChave(CHAVE), "Erro: Senha do certificado incorreta, verifique.");
    EXPECT_TRUE(sefaz->registro().isEmpty());
    // Bad input that never reaches the authority.
    EXPECT_EQ(ocx.ConsultarChave("4318091122233300018155001000000026100001030"),
              "Erro: A chave de acesso não tem 44 dígitos.");
    // The "NFe" prefix is accepted before a key, but what follows must still be 44 digits.
    EXPECT_EQ(ocx.ConsultarChave("NFe' OR '1'='1"), "Erro: A chave de acesso não tem 44 dígitos.");
    // Fifteen characters, so the length is right; it is the letter that is refused.
    EXPECT_EQ(ocx.ConsultarRecibo("35100000000000A"), "Erro: O recibo 35100000000000A não tem 15 dígitos.");
    // A note in place of a lot: the file exists and is XML, but it is not a lot, so it is not
    // sent.
    EXPECT_EQ(ocx.EnviarLote(platform::caminho(gerado())), QString());
    EXPECT_EQ(ocx.UltimaResposta().erro, "O arquivo não é um lote de NF-e.");
    grava("Ambiente", "");
    EXPECT_EQ(ocx.ConsultarChave(CHAVE), "Erro: O ambiente da NFe (1 ou 2) não foi informado.");
    EXPECT_TRUE(sefaz->registro().isEmpty());

    for (const QString& linha : log.linhas())
        EXPECT_FALSE(linha.contains(SENHA)) << linha.toStdString();
    // Reads each file below the temporary root, which holds the registry file and the
    // certificates' folder; the password may be stored there only in encrypted form.
    QDirIterator it(amb.raiz(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(SENHA.toUtf8())) << it.filePath().toStdString();
    }
}

TEST_F(OcxSefaz, CancelamentoAssinadoRegistraOEventoEANotaPassaACancelada)
{
    comSefaz();
    const QString protocolo = QStringLiteral("135000000000001");
    const QString motivo = QStringLiteral("DADOS INCORRETOS NA NFE");
    OCXNFe ocx;
    const QString r = ocx.CancelarNota("1", CHAVE, "1", protocolo, motivo);
    const auto m = QRegularExpression("^EVENTO REGISTRADO E VINCULADO A NF-E 135 - Evento registrado e vinculado a "
                                      "NF-e (\\d{15})$")
                       .match(r);
    ASSERT_TRUE(m.hasMatch()) << r.toStdString();
    EXPECT_EQ(ocx.UltimaResposta().cStat, 135);
    EXPECT_EQ(ocx.UltimaResposta().protocolo, m.captured(1));
    // For an event, protNFe holds the authority's retEvento instead of a note's protocol.
    EXPECT_TRUE(ocx.UltimaResposta().protNFe.contains("<retEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    // The authority now answers the note's consultation with the cancellation.
    EXPECT_EQ(ocx.ConsultarChave(CHAVE), "CANCELAMENTO DE NF-E HOMOLOGADO 101 - Cancelamento de NF-e homologado "
                                             + m.captured(1));

    struct Caso {
        int cStat;
        QString resposta;
    };
    // 155 is a registration too, so it ends in a protocol, hence the trailing space in its text.
    // The other two are rejections without one. Events spell the heading "REJEIÇÃO", while the
    // consultations of notes write "REJEICAO".
    for (const Caso& c : {Caso{155, "Cancelamento homologado fora de prazo 155 - Cancelamento homologado fora de prazo "},
                          Caso{573, "REJEIÇÃO 573 - Rejeição: Duplicidade de evento"},
                          Caso{656, "REJEIÇÃO 656 - Rejeição: Consumo Indevido"}}) {
        SCOPED_TRACE(c.cStat);
        sefaz->roteiro({{"evento", QJsonArray{QJsonObject{{"cStat", c.cStat}}}}});
        OCXNFe o;
        const QString t = o.CancelarNota("1", "NFe" + CHAVE, "1", protocolo, motivo);
        if (c.cStat == 155) {
            EXPECT_TRUE(t.startsWith(c.resposta)) << t.toStdString();
            EXPECT_EQ(t, c.resposta + o.UltimaResposta().protocolo);
            EXPECT_EQ(o.UltimaResposta().protocolo.size(), 15);
        } else {
            EXPECT_EQ(t, c.resposta);
            EXPECT_TRUE(o.UltimaResposta().protocolo.isEmpty());
        }
        EXPECT_EQ(o.UltimaResposta().cStat, c.cStat);
    }

    // Quotes, "<" and "&" travel escaped and come back as typed; the event
    // passed the authority's schema and signature checks (135).
    const QString especial = QStringLiteral("Cliente \"A & B\" <devolveu> 100% d'água");
    // Clears the requests made so far, so that the record below holds just this one.
    sefaz->limpa();
    EXPECT_TRUE(ocx.CancelarNota("1", CHAVE, "1", protocolo, especial)
                    .startsWith("EVENTO REGISTRADO E VINCULADO A NF-E 135 - "));
    ASSERT_EQ(sefaz->registro().size(), 1);
    EXPECT_EQ(sefaz->registro()[0].toObject()["xJust"].toString(), especial);

    // Refused before anything is sent.
    struct Recusa {
        const char* nome;
        QString chave, sequencia, protocolo, motivo, resposta;
    };
    const QString FORA = "Erro: O motivo do cancelamento tem caracteres que a NF-e não aceita (quebras de linha, "
                         "tabulações, símbolos fora do português).";
    // Each row is wrong in one point. The key with letters has the full 44 characters and the bad
    // protocol the full 15, so counting the length would not be enough. "CURTO 123" has 9
    // characters, and sequence 21 is one past the last allowed.
    const std::vector<Recusa> recusas {
        {"motivo_curto", CHAVE, "1", protocolo, "CURTO 123", "Erro: O motivo do cancelamento deve ter de 15 a 255 caracteres."},
        {"motivo_300", CHAVE, "1", protocolo, QString(300, u'x'),
         "Erro: O motivo do cancelamento deve ter de 15 a 255 caracteres."},
        {"chave_com_letras", "4318091122233300018155001000000026100001030A", "1", protocolo, motivo,
         "Erro: A chave de acesso não tem 44 dígitos."},
        {"chave_43", CHAVE.left(43), "1", protocolo, motivo, "Erro: A chave de acesso não tem 44 dígitos."},
        {"protocolo", CHAVE, "1", "13500000000000'", motivo, "Erro: O protocolo de autorização não tem 15 dígitos."},
        {"sequencia", CHAVE, "21", protocolo, motivo, "Erro: A sequência do evento deve ser de 1 a 20."},
        {"quebra_de_linha", CHAVE, "1", protocolo, "MOTIVO COM\nQUEBRA DE LINHA", FORA},
        {"emoji", CHAVE, "1", protocolo, QStringLiteral("MOTIVO COM SÍMBOLO \U0001F600"), FORA},
    };
    // The record is emptied first, so finding it empty after the loop proves that none of these
    // was sent.
    sefaz->limpa();
    for (const Recusa& c : recusas) {
        SCOPED_TRACE(c.nome);
        OCXNFe o;
        const QString t = o.CancelarNota("1", c.chave, c.sequencia, c.protocolo, c.motivo);
        EXPECT_EQ(t, c.resposta);
        EXPECT_EQ(o.UltimaResposta().cStat, 0);
    }
    EXPECT_TRUE(sefaz->registro().isEmpty());

    grava("NoSerieCertificado", SERIE_VENCIDO);
    OCXNFe vencido;
    EXPECT_EQ(vencido.CancelarNota("1", CHAVE, "1", protocolo, motivo),
              "Erro: Certificado digital vencido em " + QDate::currentDate().addDays(-1).toString("dd/MM/yyyy") + ".");
    EXPECT_TRUE(sefaz->registro().isEmpty());
}

// The registered correction letter of the sample note (emitted 09/2018), as
// the control writes it.
QString eventoCCe()
{
    // 201809 is the month of the note's emission, the 1809 in its key, and not that of the event,
    // dated February 2019 in the tests. The name has the event type and the key but no sequence
    // number.
    return platform::caminho("C:\\NFEAPP\\nfe\\arquivos\\procNFe\\201809\\110110-" + CHAVE + "-procEventoNfe.xml");
}

// Compared character for character with the text read back from the event and with the page of the
// PDF, so accents and punctuation count.
const QString CONDICAO_USO = QString::fromUtf8(
    "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de dezembro de 1970 e pode ser "
    "utilizada para regularização de erro ocorrido na emissão de documento fiscal, desde que o erro não esteja "
    "relacionado com: I - as variáveis que determinam o valor do imposto tais como: base de cálculo, alíquota, "
    "diferença de preço, quantidade, valor da operação ou da prestação; II - a correção de dados cadastrais que "
    "implique mudança do remetente ou do destinatário; III - a data de emissão ou de saída.");

TEST_F(OcxSefaz, CartaDeCorrecaoRegistradaGravaOEventoAssinadoNaPastaDoMes)
{
    comSefaz();
    // Quotes, "<", "&" and accents go escaped and come back as typed.
    const QString correcao = QString::fromUtf8("Onde se lê \"Razão & Cia\" <ME>, leia-se Razão e Companhia");
    OCXNFe ocx;
    // The moment of the event is the caller's and must reach the XML unchanged, its offset
    // included.
    const QString r = ocx.RegistrarEvento(CHAVE, "1", "110110", "2019-02-07T10:15:00-03:00", correcao);
    const auto m = QRegularExpression("^EVENTO REGISTRADO E VINCULADO A NF-E 135 - Evento registrado e vinculado a "
                                      "NF-e (\\d{15})$")
                       .match(r);
    ASSERT_TRUE(m.hasMatch()) << r.toStdString();
    EXPECT_EQ(ocx.UltimaResposta().cStat, 135);
    EXPECT_EQ(ocx.UltimaResposta().protocolo, m.captured(1));
    const QJsonArray enviados = sefaz->registro();
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados[0].toObject()["resposta"].toInt(), 135) << "schema and signature taken";
    EXPECT_EQ(enviados[0].toObject()["tpEvento"].toString(), "110110");
    EXPECT_EQ(enviados[0].toObject()["nSeqEvento"].toString(), "1");
    EXPECT_EQ(enviados[0].toObject()["xCorrecao"].toString(), correcao);

    // The event as signed with the authority's answer, in the emission month's folder.
    QFile f(eventoCCe());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // In element text "&", "<" and ">" are escaped and the quotes stay as they are.
    EXPECT_TRUE(xml.contains("<xCorrecao>Onde se lê \"Razão &amp; Cia\" &lt;ME&gt;, leia-se Razão e "
                             "Companhia</xCorrecao>")) << xml.toStdString();
    // The Id joins "ID", the type 110110, the 44 digits of the key and the sequence in two digits,
    // so sequence 1 ends in 01 while nSeqEvento stays 1. cOrgao 43 is the first two digits of the
    // key.
    EXPECT_TRUE(xml.contains("<infEvento Id=\"ID110110" + CHAVE.toLatin1() + "01\"><cOrgao>43</cOrgao><tpAmb>2</tpAmb>"
                             "<CNPJ>11222333000181</CNPJ><chNFe>" + CHAVE.toLatin1() + "</chNFe><dhEvento>"
                             "2019-02-07T10:15:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>1"
                             "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
                             + QString::fromUtf8("Carta de Correção").toUtf8() + "</descEvento>"));
    // This schema covers the signed event and the authority's answer together, as they stand in
    // the file.
    const Saida esquemaProc = roda("xmllint", {"--noout", "--nonet", "--schema", esquema("procCCeNFe_v1.00.xsd"),
                                               eventoCCe()});
    EXPECT_EQ(esquemaProc.codigo, 0) << esquemaProc.texto.toStdString();
    // The event's signature refers to infEvento and not to infNFe, so that is the element whose Id
    // has to be declared.
    const Saida assinatura = roda("xmlsec1", {"--verify", "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infEvento",
                                              "--trusted-pem", certs.ca->certificado(), eventoCCe()});
    EXPECT_EQ(assinatura.codigo, 0) << assinatura.texto.toStdString();

    // Read back as the letter reads it.
    nfe::transmission::DadosCCe d;
    // The reader belongs to the newer module, so the older control's file must satisfy it in
    // structure and names as well.
    ASSERT_TRUE(nfe::transmission::LeDadosEventoCCe(eventoCCe(), d));
    EXPECT_EQ(d.CCE_CHAVE_NFE, CHAVE);
    EXPECT_EQ(d.CCE_SEQUENCIA, "1");
    EXPECT_EQ(d.CCE_DATA, "2019-02-07T10:15:00-03:00");
    EXPECT_EQ(d.CCE_CORRECAO, correcao);
    EXPECT_EQ(d.CCE_CONDICAO_USO, CONDICAO_USO);
    EXPECT_EQ(d.CCE_RESPOSTA, "135");
    EXPECT_EQ(d.CCE_PROTOCOLO, m.captured(1));
    EXPECT_EQ(d.CCE_STATUS, "Evento registrado e vinculado a NF-e");

    // 136 is registered too; a rejection writes nothing. The second letter
    // replaces the first's file.
    struct Caso {
        int cStat;
        QString resposta;
        bool registrada;
    };
    for (const Caso& c : {Caso{136, QString::fromUtf8("EVENTO REGISTRADO, MAS NÃO VINCULADO A NF-E 136 - Evento "
                                                      "registrado, mas não vinculado a NF-e "), true},
                          Caso{573, QString::fromUtf8("REJEIÇÃO 573 - Rejeição: Duplicidade de evento"), false},
                          Caso{656, QString::fromUtf8("REJEIÇÃO 656 - Rejeição: Consumo Indevido"), false}}) {
        SCOPED_TRACE(c.cStat);
        // Removed so that the file's presence tells what this answer did and not an earlier one.
        QFile::remove(eventoCCe());
        sefaz->roteiro({{"evento", QJsonArray{QJsonObject{{"cStat", c.cStat}}}}});
        OCXNFe o;
        const QString t = o.RegistrarEvento("NFe" + CHAVE, "2", "110110", "2019-02-07T10:20:00-03:00", correcao);
        EXPECT_EQ(t, c.registrada ? c.resposta + o.UltimaResposta().protocolo : c.resposta);
        EXPECT_EQ(o.UltimaResposta().cStat, c.cStat);
        EXPECT_EQ(QFile::exists(eventoCCe()), c.registrada);
        if (c.registrada) {
            nfe::transmission::DadosCCe d2;
            ASSERT_TRUE(nfe::transmission::LeDadosEventoCCe(eventoCCe(), d2));
            EXPECT_EQ(d2.CCE_SEQUENCIA, "2");
            EXPECT_EQ(d2.CCE_RESPOSTA, "136");
            EXPECT_EQ(o.UltimaResposta().protocolo.size(), 15);
        }
    }
}

TEST_F(OcxSefaz, CartaDeCorrecaoForaDoLeiauteNaoEhEnviada)
{
    comSefaz();
    const QString texto = QStringLiteral("Onde se le 10 caixas, leia-se 12 caixas");
    const QString momento = QStringLiteral("2019-02-07T10:15:00-03:00");
    const QString TAMANHO = QString::fromUtf8("Erro: A correção deve ter de 15 a 1000 caracteres.");
    const QString CARACTERES = QString::fromUtf8("Erro: A correção tem caracteres que a NF-e não aceita (quebras de "
                                                 "linha, tabulações, símbolos fora do português).");
    const QString DATA = QString::fromUtf8("Erro: A data e hora do evento não estão na forma "
                                           "aaaa-mm-ddThh:mm:ss-hh:mm.");
    struct Recusa {
        const char* nome;
        QString chave, sequencia, tipo, dataHora, correcao, resposta;
    };
    // The lengths sit on both sides of 15 to 1000. Twenty blanks would fit by count but are
    // refused for size, so blanks at the ends do not count. 31 February has the right form but is
    // no date. 110111 is the cancellation, which goes through CancelarNota.
    const std::vector<Recusa> recusas {
        {"correcao_14", CHAVE, "1", "110110", momento, QString(14, u'x'), TAMANHO},
        {"correcao_1200", CHAVE, "1", "110110", momento, QString(1200, u'x'), TAMANHO},
        {"so_brancos", CHAVE, "1", "110110", momento, QString(20, u' '), TAMANHO},
        {"quebra_de_linha", CHAVE, "1", "110110", momento, "Onde se le A,\nleia-se B e C", CARACTERES},
        {"emoji", CHAVE, "1", "110110", momento, QString::fromUtf8("Onde se le A, leia-se B \U0001F600"), CARACTERES},
        {"sem_fuso", CHAVE, "1", "110110", "2019-02-07T10:15:00", texto, DATA},
        {"data_brasileira", CHAVE, "1", "110110", "07/02/2019 10:15:00-03:00", texto, DATA},
        {"dia_31_de_fevereiro", CHAVE, "1", "110110", "2019-02-31T10:15:00-03:00", texto, DATA},
        {"sequencia_0", CHAVE, "0", "110110", momento, texto, "Erro: A sequência do evento deve ser de 1 a 20."},
        {"sequencia_21", CHAVE, "21", "110110", momento, texto, "Erro: A sequência do evento deve ser de 1 a 20."},
        {"cancelamento", CHAVE, "1", "110111", momento, texto,
         QString::fromUtf8("Erro: O evento 110111 não é uma carta de correção (110110).")},
        {"chave_43", CHAVE.left(43), "1", "110110", momento, texto, QString::fromUtf8("Erro: A chave de acesso não tem 44 dígitos.")},
    };
    for (const Recusa& c : recusas) {
        SCOPED_TRACE(c.nome);
        OCXNFe o;
        EXPECT_EQ(o.RegistrarEvento(c.chave, c.sequencia, c.tipo, c.dataHora, c.correcao), c.resposta);
        EXPECT_EQ(o.UltimaResposta().cStat, 0);
    }
    // The registered event is written below this folder. Without it the call has to stop before
    // sending, or the authority would hold a letter that could not be kept here.
    grava("PathPrincipal", "");
    OCXNFe semPasta;
    EXPECT_EQ(semPasta.RegistrarEvento(CHAVE, "1", "110110", momento, texto),
              QString::fromUtf8("Erro: A pasta principal da NF-e (PathPrincipal) não foi informada."));
    EXPECT_TRUE(sefaz->registro().isEmpty());
    EXPECT_FALSE(QFile::exists(eventoCCe()));
}

// The letter of a registered event as a PDF: its fields with their accents,
// the key as a barcode, the logo when the registry's file exists; the
// current window's letter is drawn on the same layout.
TEST_F(OcxSefaz, DocumentoDoEventoEhACartaEmPdf)
{
    comSefaz();
    const QString correcao = QString::fromUtf8("Onde se lê Ação, leia-se Razão & Cia");
    OCXNFe ocx;
    const QString r = ocx.RegistrarEvento(CHAVE, "3", "110110", "2019-02-07T10:15:00-03:00", correcao);
    ASSERT_TRUE(r.startsWith("EVENTO REGISTRADO")) << r.toStdString();
    const QString protocolo = ocx.UltimaResposta().protocolo;

    // Starts as false so that the true checked below must come from the call; the refusals start
    // from true for the same reason.
    bool ok = false;
    const QString pdf = "C:\\XML\\CCe\\CCE-" + CHAVE + ".pdf";
    // 2 is the mode that writes a PDF; 3 is refused below.
    EXPECT_EQ(ocx.ImprimirDocumentoEvento(eventoCCe(), pdf, 2, ok), "OK");
    EXPECT_TRUE(ok);
    const QStringList paginas = testsupport::paginasPdf(platform::caminho(pdf));
    ASSERT_EQ(paginas.size(), 1);
    // The text in the order pdftotext gives it, labels before their values. Model 55, series 001
    // and number 000000026 are the key's digits 21 to 34, and "3 135" is the sequence followed by
    // the status.
    const QString pagina = QString::fromUtf8("Carta de Correção Eletrônica ") + CHAVE
        + QString::fromUtf8(" Modelo: Série: Número da NF-e: 55 001 000000026 Condição de Uso: ") + CONDICAO_USO
        + QString::fromUtf8(" Dados da Correção: Sequencial: Status Resposta: Data/Hora Evento: Protocolo: 3 135 "
                            "2019-02-07T10:15:00-03:00 ")
        + protocolo
        + QString::fromUtf8(" Status da Solicitação: Evento registrado e vinculado a NF-e Correção Solicitada: ")
        + correcao + QString::fromUtf8(" Observação: A carta de correção mais recente substitui as anteriores.");
    // pdftotext gives the "fi" of the font as its ligature.
    EXPECT_EQ(paginas[0].simplified().replace(QChar(0xFB01), "fi").toStdString(), pagina.toStdString());
    // -singlefile leaves the page number out of the name, so the picture is carta.png. The
    // resolution of 300 gives the barcode reader enough dots for the bars.
    const QString png = amb.raiz() + "/carta";
    testsupport::rodaPrograma("pdftoppm", {"-png", "-r", "300", "-singlefile", platform::caminho(pdf), png});
    EXPECT_EQ(QString::fromUtf8(testsupport::rodaPrograma("zbarimg", {"--quiet", png + ".png"}, true)).trimmed(),
              "CODE-128:" + CHAVE);
    // pdfimages -list prints two heading lines before the pictures, so a PDF without any gives 2 -
    // 2 = 0.
    const auto imagens = [](const QString& arquivo) {
        return QString::fromUtf8(testsupport::rodaPrograma("pdfimages", {"-list", arquivo}))
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size()
            - 2;
    };
    EXPECT_EQ(imagens(platform::caminho(pdf)), 0) << "no CCeLogo: no picture";

    // The registry's logo, when its file exists; a name of no file prints none.
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(platform::caminho("C:\\NFEAPP\\logo.png")));
    grava("CCeLogo", "C:\\NFEAPP\\logo.png");
    EXPECT_EQ(ocx.ImprimirDocumentoEvento(eventoCCe(), pdf, 2, ok), "OK");
    EXPECT_EQ(imagens(platform::caminho(pdf)), 1);
    grava("CCeLogo", "C:\\NFEAPP\\nao-existe.png");
    EXPECT_EQ(ocx.ImprimirDocumentoEvento(eventoCCe(), pdf, 2, ok), "OK");
    // A missing logo does not stop the letter: the call answers "OK" and the page has no picture.
    EXPECT_EQ(imagens(platform::caminho(pdf)), 0);

    // The current window's letter (its reading of an event) is this layout.
    const QString outro = "C:\\XML\\outra.pdf";
    nfe::transmission::LeEventoCCe(eventoCCe(), outro, true);
    const QStringList daOutra = testsupport::paginasPdf(platform::caminho(outro));
    ASSERT_EQ(daOutra.size(), 1);
    // Compared without tidying the spaces, so the two letters must give the same text down to the
    // line breaks.
    EXPECT_EQ(daOutra[0], paginas[0]);
    // Installing an empty function returns the one that was in place, the way to see whether there
    // was one. It has to be put back, since it serves the whole process.
    auto instalada = nfe::transmission::defineExibeCartaCorrecao({});
    EXPECT_TRUE(instalada) << "the older path installs its letter";
    nfe::transmission::defineExibeCartaCorrecao(instalada);

    // Refusals, no PDF.
    QFile::remove(platform::caminho(pdf));
    amb.escreve("C:\\XML\\quebrado.xml", "<procEventoNFe><evento>");
    struct Recusa {
        QString xml, pdf;
        int modo;
        QString resposta;
    };
    // A path of one blank counts as not given. The broken file exists but its elements are never
    // closed, so it gets a different message from the missing one.
    for (const Recusa& c :
         {Recusa{eventoCCe(), pdf, 3, QString::fromUtf8("Erro: modo de impressão inválido: 3")},
          Recusa{eventoCCe(), " ", 2, QString::fromUtf8("Erro: caminho do PDF não informado")},
          Recusa{"C:\\XML\\nao-existe.xml", pdf, 2, QString::fromUtf8("Erro: arquivo XML não encontrado: C:\\XML\\nao-existe.xml")},
          Recusa{"C:\\XML\\quebrado.xml", pdf, 2,
                 QString::fromUtf8("Erro: o arquivo não é um evento de NF-e legível: C:\\XML\\quebrado.xml")}}) {
        SCOPED_TRACE(c.resposta.toStdString());
        bool okRecusa = true;
        EXPECT_EQ(ocx.ImprimirDocumentoEvento(c.xml, c.pdf, c.modo, okRecusa), c.resposta);
        EXPECT_FALSE(okRecusa);
        EXPECT_FALSE(QFile::exists(platform::caminho(pdf)));
    }
}

} // namespace
