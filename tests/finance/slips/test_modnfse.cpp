// The NFS-e web-service messages: the three request texts byte for byte, the
// formatting rules of their elements, the view link taken from a query's
// answer, and the posts to the municipal service stand-in
// (tools/servicos_locais) with their failures.
#include "finance/slips/emissaonfse.h"
#include "finance/slips/modnfse.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace finance::slips;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Builds the send, query and cancel requests from the shared RPS() fields and compares them with
// stored files, then posts them to a local service and checks what it received and what was kept.
// RPS() supplies the fields, the MontaXml functions turn them into text, and the Post functions
// send that text to the address in CONFIGURA. A successful send or query leaves its result in
// RespostaNfse(), while a failure leaves its reason in MotivoFalhaNfse(). RPS() and RespostaNfse()
// outlive a test, so the fixture clears them before and after, and fields must be set before a
// request is built.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// An unreadable file gives a marker instead of empty bytes, so a missing reference fails the
// comparison and can never match an empty request.
QByteArray dados(const char* nome)
{
    QFile f(QStringLiteral(KORVANTO_DADOS_NFSE "/") + QString::fromLatin1(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// The text of one element of a request ("<nome xsi:type=...>text</nome>"), or
// "<ausente>" when the request has no such line.
QString elemento(const QString& xml, const QString& nome)
{
    // The text is what lies between the opening tag and "</nome>", which is the name plus 3
    // characters. For ctr with 00000057 the line has 41 characters: 41 - 27 - 3 - 3 = 8. Entities
    // stay as written in the request, and an empty element gives "", distinct from "<ausente>".
    const QString abre = u'<' + nome + QStringLiteral(" xsi:type=\"xsd:string\">");
    for (const QString& linha : xml.split(QStringLiteral("\r\n")))
        if (linha.startsWith(abre) && linha.endsWith(QStringLiteral("</") + nome + u'>'))
            return linha.mid(abre.size(), linha.size() - abre.size() - nome.size() - 3);
    return QStringLiteral("<ausente>");
}

// Holds a fresh database, a fixed clock and a running service for each test. The RPS fields start
// empty, so a test fills them itself or calls preencheDaConta.
struct MensagensNfse : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<testsupport::ServidorBoletos> servidor;

    MensagensNfse()
    {
        slipstest::abreBancoVazio({"CONFIGURA", "CLIENTES", "CONTAS_RECEBER"});
        core::reiniciaGlobais();
        core::reiniciaSessao();
        // Fixes the time for the whole test; the destructor must release it, or later tests in the
        // same process would keep running in March 2026.
        platform::fixaAgora(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));
        // Has to exist before the INSERT below, which stores its address as the NFS-e server.
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        // The password contains "&", "<" and ">", so a request is right only if the seal is opened
        // first and the result escaped afterwards.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFSE_SERVIDOR, CONF_NFSE_USUARIO, CONF_NFSE_SENHA, "
                     "CONF_NFSE_CNPJ_PREFEITURA, CONF_NFSE_CNPJ_PRESTADOR) VALUES (?, 'tovinex', ?, "
                     "'76417005000186', '07.123.456/0001-99')",
                     {servidor->enderecoNfse(), core::Cifra("S3nha&<x>")});
        RPS().limpa();
        RespostaNfse().clear();
    }
    ~MensagensNfse() override
    {
        RPS().limpa();
        RespostaNfse().clear();
        platform::fixaAgora(std::nullopt);
    }
    // Stops the test before its body when the service did not start, which the constructor cannot
    // do with an ASSERT.
    void SetUp() override { ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString(); }

    // The fields of the fixture receivable, as the issuing form fills them.
    static void preencheDaConta()
    {
        // The "&" and the accented letters in the name and district put escaping and UTF-8 to work
        // in the byte comparison.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICNPJ, CLIIE, CLIIM, CLIEND, CLIBAI, CLICID, "
                     "CLIUF, CLICEP, CLITEL, CLIEMAIL, CLINFSE) VALUES (12, 'JOAO', ?, '12.345.678/0001-95', "
                     "'ISENTO', '123456', 'Rua 15 de Novembro, 15', 'Centro & Norte', 'Curitiba', 'PR', "
                     "'80.020-310', '(41) 3333-4444', 'joao@cliente.test', 'S')",
                     {QStringLiteral(u"JOÃO & FILHOS COMÉRCIO LTDA.")});
        // The month matches the "03/26" asked for below and COR_RPS is empty; NfsePendentes must
        // return exactly this one row.
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_EMI, COR_MES, COR_CLI, COR_VENC, COR_VARPAC, "
                     "COR_RPS) VALUES (101, '1', '1', '03/26', 12, '2026-03-20', 1234.5, '')");
        const core::Registros r = NfsePendentes("03/26");
        ASSERT_EQ(r.quantidade(), 1);
        // The 41 is the RPS number: padded to eight digits, it comes back as 00000041 in the
        // service's answers. A failed assertion above leaves only this helper, and the test
        // continues with empty fields.
        PreencheRpsNfse(r, 41, "1500000.00", "ANEXO III", "10/09/2008");
    }
};

// The three requests of the fixture receivable, byte for byte: the frame's
// lines in CR LF (none after the last), every element in its order, "&",
// "<" and ">" as entities, the password opened from its seal.
TEST_F(MensagensNfse, TresRequisicoesDaContaByteAByte)
{
    preencheDaConta();
    EXPECT_EQ(MontaXmlEnvNfe().toUtf8(), dados("nfse_envnfe.xml"));
    EXPECT_EQ(MontaXmlConsultaNfe().toUtf8(), dados("nfse_consultanfe.xml"));
    EXPECT_EQ(MontaXmlCancelaNfe().toUtf8(), dados("nfse_cancelanfe.xml"));
    // Fixes the number of elements in the send request; adding or removing one also changes the
    // reference file.
    EXPECT_EQ(ElementosEnvNfe().size(), 113);
}

// The formatting rules, one element at a time.
TEST_F(MensagensNfse, RegrasDosElementos)
{
    const QString longo = QString(2000, u'R');
    // 49 letters, one emoji and a "b": the expected result keeps the emoji and drops the "b". The
    // limit of 50 thus counts characters and not UTF-16 units, of which the kept text has 51.
    const QString emoji = QString(49, u'a') + QStringLiteral(u"😀b");
    struct Caso {
        const char* elemento;
        QString valor;
        QString esperado;
    };
    // Numbers are fitted from different ends: ctr is padded to eight digits or keeps the last
    // eight, num keeps the first six, and item8 turns 123456 into 34.56. With a comma present,
    // points are thousands marks, so 1.234,56 gives 1234.56, while 10.5 stays. Blank val, iss and
    // aliq1 become 0.00, but desci stays empty. A cnpj needs 11 or 14 digits, or it comes out
    // empty. Control characters that XML 1.0 forbids are dropped and the tab stays; quotes are not
    // escaped.
    const QList<Caso> casos {
        {"cnpj", "123.456.789-01", "123.456.789-01"},
        {"cnpj", "12345678000195", "12.345.678/0001-95"},
        {"cnpj", "123456789012", ""},
        {"cnpj", "12345678901", "123.456.789-01"},
        {"cnpj", "1234567890A", ""},
        {"prf", "", ""},
        {"ctr", "57", "00000057"},
        {"ctr", "  57", "00000057"},
        {"ctr", "1234567890", "34567890"},
        {"val", "1.234,56", "1234.56"},
        {"val", "10.5", "10.5"},
        {"val", "", "0.00"},
        {"val", "  ", "0.00"},
        {"iss", "", "0.00"},
        {"aliq1", "", "0.00"},
        {"desci", "", ""},
        {"f1v", "1.234.567,8", "1234567.8"},
        {"item1", "1.07", "01.07"},
        {"item1", "52.00", "52.00"},
        {"iteser3", "", ""},
        {"item8", "123456", "34.56"},
        {"cep", "80.020-310", "80020310"},
        {"fon", "(41) 3333-4444", "4133334444"},
        {"dat", "15032026", "15/03/2026"},
        {"f1d", "20-03-2026", "20/03/2026"},
        {"ssdtini", "", ""},
        {"cnpjn", longo, longo.left(60)},
        {"num", "1234567890", "123456"},
        {"mail", emoji, QString(49, u'a') + QStringLiteral(u"😀")},
        {"bai", "A & B <C> \"D\" 'E'", "A &amp; B &lt;C&gt; \"D\" 'E'"},
        {"cid", QStringLiteral(u"X\u0001Y\u001FZ\tW\uFFFE"), "XYZ\tW"},
        {"est", "PR", "PR"},
    };
    for (const Caso& c : casos) {
        // Cleared for each case so that no value from the previous one reaches this request.
        RPS().limpa();
        RPS().define(QString::fromLatin1(c.elemento), c.valor);
        const QString xml = MontaXmlEnvNfe();
        EXPECT_EQ(elemento(xml, c.elemento), c.esperado) << c.elemento << " <- " << c.valor.left(80).toStdString();
    }
    // The query and the cancellation: the first five, then tipo (and obs) with usuario's text.
    RPS().limpa();
    RPS().define("usuario", "A&B");
    RPS().define("ctr", "57");
    RPS().define("cnpj", "12345678000195");
    const QStringList consulta = MontaXmlConsultaNfe().split("\r\n");
    // Four frame lines come first, so the five shared elements are at indexes 4 to 8 and ctr is
    // the last of them. The cancellation has one line more, for obs, which moves its closing tag
    // from index 10 to 11.
    ASSERT_EQ(consulta.size(), 13);
    EXPECT_EQ(consulta[8], "<ctr xsi:type=\"xsd:string\">00000057</ctr>");
    EXPECT_EQ(consulta[9], "<tipo xsi:type=\"xsd:string\">A&amp;B</tipo>");
    EXPECT_EQ(consulta[10], "</ns1:ConsultaNfe>");
    const QStringList cancela = MontaXmlCancelaNfe().split("\r\n");
    ASSERT_EQ(cancela.size(), 14);
    EXPECT_EQ(cancela[9], "<tipo xsi:type=\"xsd:string\">A&amp;B</tipo>");
    EXPECT_EQ(cancela[10], "<obs xsi:type=\"xsd:string\">A&amp;B</obs>");
    EXPECT_EQ(cancela[11], "</ns1:CancelaNfe>");
}

// The view link: the text after the host and the view page's marker, up to
// "</okk>"; nothing after "k=" without the marker.
TEST_F(MensagensNfse, LinkDaConsulta)
{
    struct Caso {
        const char* servidor;
        const char* resposta;
        const char* link;
    };
    // The host is compared without its scheme but with its port, and a final "/" in the setting is
    // not doubled in the link. The marker must carry "&amp;" as in escaped XML, so the answer with
    // a bare "&" yields no key; the link itself is written with "&". Another host also yields
    // none, and without "</okk>" the key runs to the end of the answer.
    const QList<Caso> casos {
        {"http://nfse.test", "<r><okk>http://nfse.test/issqn/nfea/index.php?lv=prn&amp;k=AB12</okk></r>",
         "http://nfse.test/issqn/nfea/index.php?lv=prn&k=AB12"},
        {"http://nfse.test:8080/", "x nfse.test:8080/issqn/nfea/index.php?lv=prn&amp;k=Z9</okk>",
         "http://nfse.test:8080/issqn/nfea/index.php?lv=prn&k=Z9"},
        {"http://nfse.test", "<r><erro>RPS nao encontrado</erro></r>", "http://nfse.test/issqn/nfea/index.php?lv=prn&k="},
        {"http://nfse.test", "outro.test/issqn/nfea/index.php?lv=prn&amp;k=AB12</okk>",
         "http://nfse.test/issqn/nfea/index.php?lv=prn&k="},
        {"http://nfse.test", "nfse.test/issqn/nfea/index.php?lv=prn&amp;k=SEMFIM",
         "http://nfse.test/issqn/nfea/index.php?lv=prn&k=SEMFIM"},
        {"https://nfse.test", "nfse.test/issqn/nfea/index.php?lv=prn&k=AB12</okk>",
         "https://nfse.test/issqn/nfea/index.php?lv=prn&k="},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LinkVisualizacaoNfse(c.servidor, c.resposta), c.link) << c.resposta;
}

// The three posts as the service receives them: its paths, the two headers,
// the request texts whole; the answer text after each.
TEST_F(MensagensNfse, PostagensAoServico)
{
    // Gives the service the account to check, so a request with a wrongly opened or escaped
    // password would come back as not valid.
    servidor->opcoes({{"nfseUsuario", "tovinex"}, {"nfseSenha", "S3nha&<x>"}});
    preencheDaConta();
    ScriptedInteraction roteiro;
    ASSERT_TRUE(PostEnvNfe(MontaXmlEnvNfe()));
    EXPECT_TRUE(RespostaNfse().contains("<ok>RPS 00000041 RECEBIDO, NFS-E NF00000041 GERADA</ok>"))
        << RespostaNfse().toStdString();
    // The query puts the view link in place of the send's answer, so anything needed from that
    // answer must be read before this call.
    ASSERT_TRUE(PostConsultaNfe(MontaXmlConsultaNfe()));
    EXPECT_EQ(RespostaNfse(), servidor->enderecoNfse() + "/issqn/nfea/index.php?lv=prn&k=NF00000041");
    ASSERT_TRUE(PostCancelaNfe(MontaXmlCancelaNfe()));
    // the cancellation's answer is not kept
    EXPECT_EQ(RespostaNfse(), servidor->enderecoNfse() + "/issqn/nfea/index.php?lv=prn&k=NF00000041");
    // A query of an RPS the service never received: the link ends in "k=".
    RPS().define("ctr", "42");
    // An RPS that is not found still counts as a successful post: it returns true and opens no
    // box. A caller can tell only by the missing key after "k=".
    ASSERT_TRUE(PostConsultaNfe(MontaXmlConsultaNfe()));
    EXPECT_EQ(RespostaNfse(), servidor->enderecoNfse() + "/issqn/nfea/index.php?lv=prn&k=");
    roteiro.verifyDone();
    EXPECT_TRUE(roteiro.shown().isEmpty());

    const QJsonArray p = servidor->pedidosNfse();
    // Four posts were made and the list keeps their order; the assertion protects the indexing
    // below.
    ASSERT_EQ(p.size(), 4);
    const char* caminhos[] = {"/issqn/wservice/wsnfeenvia.php", "/issqn/wservice/wsnfeconsulta.php",
                              "/issqn/wservice/wsnfecancela.php", "/issqn/wservice/wsnfeconsulta.php"};
    const char* arquivos[] = {"nfse_envnfe.xml", "nfse_consultanfe.xml", "nfse_cancelanfe.xml"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject o = p[i].toObject();
        EXPECT_EQ(o["caminho"].toString(), caminhos[i]);
        EXPECT_TRUE(o["valido"].toBool()) << i << " " << o["motivo"].toString().toStdString();
        EXPECT_EQ(o["contentType"].toString(), "text/xml; charset=UTF-8");
        // toString() gives "" for a missing value too, so isString() is what proves that the
        // SOAPAction header was sent, though empty.
        EXPECT_TRUE(o["soapAction"].isString());
        EXPECT_EQ(o["soapAction"].toString(), "");
        // The fourth request was built for ctr 42 and has no reference file.
        if (i < 3) {
            EXPECT_EQ(o["corpo"].toString().toUtf8(), dados(arquivos[i]));
        }
    }
    // These are the fields as the service parsed them, so the entities must have turned back into
    // the original characters.
    EXPECT_EQ(p[0].toObject()["campos"].toObject()["pass"].toString(), "S3nha&<x>");
    EXPECT_EQ(p[0].toObject()["campos"].toObject()["bai"].toString(), "Centro & Norte");
}

// Every failure of a post shows "erro" in a plain box, returns false and
// leaves the answer text as it was; nothing is retried.
TEST_F(MensagensNfse, FalhasDaPostagem)
{
    // Shorter than the 3000 ms wait of the "demora" case, so that post has to end by timeout
    // before the answer comes.
    platform::Instalacao::setValor("TEMPO_TOTAL_HTTP", "2");
    struct Caso {
        const char* nome;
        QJsonObject opcoes;
        bool consulta;
        const char* motivo;
        // A null pointer means the local service. An empty string is a setting in its own right,
        // the address left blank, so the loop tests the pointer and not the text.
        const char* servidor = nullptr;
    };
    // motivo is only the start of the expected reason, because what follows varies. For the large
    // answer, 10 * 1024 * 1024 is 10485760 bytes of filling; the rest of the answer adds a little,
    // so the check stops at "1048". nfseFalhas fails one RPS by its padded number.
    const QList<Caso> casos {
        {"500", {{"status", 500}}, false, "o serviço de NFS-e respondeu com o código 500"},
        {"500 do RPS", {{"nfseFalhas", QJsonObject {{"00000041", 503}}}}, true,
         "o serviço de NFS-e respondeu com o código 503"},
        {"conexão fechada", {{"desliga", true}}, false, "o serviço de NFS-e não respondeu ("},
        {"demora", {{"esperaMs", 3000}}, true, "o serviço de NFS-e não respondeu ("},
        {"10 MB", {{"nfsePreenche", 10 * 1024 * 1024}}, true,
         "a resposta do serviço de NFS-e tem 1048"},
        {"sem endereço", {}, false, "o endereço do serviço de NFS-e não está configurado", ""},
        {"porta fechada", {}, true, "o serviço de NFS-e não respondeu (", "http://127.0.0.1:1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("UPDATE CONFIGURA SET CONF_NFSE_SERVIDOR = ?",
                     {c.servidor ? QString::fromLatin1(c.servidor) : servidor->enderecoNfse()});
        // Removes the previous case's failure first; otherwise the preparing post below would fail
        // too.
        servidor->opcoes({});
        RPS().limpa();
        RPS().define("usuario", "tovinex");
        RPS().define("ctr", "41");
        // the service knows RPS 41, so a query that went through would give its link
        ASSERT_TRUE(c.servidor || PostEnvNfe(MontaXmlEnvNfe()));
        // Set only after the preparing post has succeeded, so the failure strikes the post under
        // test.
        servidor->opcoes(c.opcoes);
        // Replaces the answer left by the preparing post with a known text, so any write by the
        // failing post is noticed.
        RespostaNfse() = "anterior";
        ScriptedInteraction roteiro;
        // The operator sees only "erro"; the cause has to be read from MotivoFalhaNfse().
        roteiro.expect(Icon::None, platform::programTitle(), "erro", Button::Ok);
        QElapsedTimer t;
        t.start();
        const bool ok = c.consulta ? PostConsultaNfe(MontaXmlConsultaNfe()) : PostEnvNfe(MontaXmlEnvNfe());
        EXPECT_FALSE(ok);
        EXPECT_LT(t.elapsed(), 15000);
        roteiro.verifyDone();
        EXPECT_EQ(RespostaNfse(), "anterior");
        EXPECT_TRUE(MotivoFalhaNfse().startsWith(QString::fromUtf8(c.motivo))) << MotivoFalhaNfse().toStdString();
    }
    servidor->opcoes({});
}

} // namespace
