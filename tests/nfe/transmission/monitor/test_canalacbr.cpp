/*
 * Drives the file-based channel to the ACBr monitor and checks what it writes, how long it waits
 * and how its answers are read. A command puts a request file in the monitor's ENT folder, and the
 * answer comes back as a "-resp" file in SAI. In the CanalTest cases MonitorNfe plays the monitor
 * in-process: liga() hooks it to the channel's wait steps, while a fixed clock advances by the
 * waited time instead of sleeping. Computer name, clock, wait hook and VERSAO_ACBR() are
 * process-wide, so tests that change them must put them back. Plain TEST cases cover the text
 * helpers, the wait itself, the file launcher and the monitor as a separate process.
 */
#include "nfe/transmission/monitor/canalacbr.h"

#include "monitornfe.h"

#include "core/cp1252.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
#include "support/documentosgerados.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace nfe::monitor;
using platform::Icon;
using testsupport::qualquer;

namespace {

// Compared exactly, both as the text of the critical dialogs and as the value some commands
// return.
const QString kNaoConfigurado = QStringLiteral("ERRO: SISTEMA NÃO CONFIGURADO PARA O ACBR.");
const QString kIni = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\ini\\202603\\CRIAR_NFE_CAIXA01_020326070509.ini");
const QString kXml = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\11222333000181\\NFe\\202603\\NFe\\"
                                    "35260311222333000181550010000001231000012345-nfe.xml");
// The same 44 digits stand in kXml's file name and in the Id that arquivosDeEntrada() writes into
// that file, so the three must change together.
const QString kChave = QStringLiteral("35260311222333000181550010000001231000012345");
const QString kEventoIni = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\ini\\202603\\CCE_1.ini");
const QString kEventoXml = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\Eventos\\evento-cce.xml");
const QString kSenha = QStringLiteral("segredo-do-teste");
// Start of simulated time. With the computer name "caixa-01" it yields the identifier
// CAIXA01_020326070509, which several tests spell out in file names, so moving it breaks them.
const QDateTime kInicio(QDate(2026, 3, 2), QTime(7, 5, 9));

QJsonObject cenario(const QJsonArray& regras = {}, const QString& versao = QStringLiteral("OK: 1.4.0.0"),
                    const QString& codificacao = QStringLiteral("utf-8"))
{
    return QJsonObject {{"versao", versao}, {"codificacao", codificacao}, {"regras", regras}};
}

// Ties extra fields to one command; tests pass an empty command when the rule has to hold for
// several different commands. A field named "comando" would replace the command, because insert()
// overwrites an existing key.
QJsonObject regra(const QString& comando, std::initializer_list<std::pair<QString, QJsonValue>> campos)
{
    QJsonObject r {{"comando", comando}};
    for (const auto& [k, v] : campos)
        r.insert(k, v);
    return r;
}

// Expected bytes of a request, stored under the name of the operation. A file that cannot be
// opened yields a marker text rather than nothing, so the comparison fails visibly and cannot
// match an empty request.
QByteArray golden(const QString& nome)
{
    QFile f(QStringLiteral(KORVANTO_PEDIDOS_DIR "/") + nome + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden file>");
}

// Takes the path in its Windows form, as the channel uses it, and maps it into the test's folders
// first. True for folders as well as files.
bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }

// Every file under a folder holding these bytes.
QStringList arquivosCom(const QString& pasta, const QByteArray& trecho)
{
    QStringList achados;
    // Hidden files are listed too, so text left in a temporary file under a dotted name is also
    // found.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile arq(f);
        if (arq.open(QIODevice::ReadOnly) && arq.readAll().contains(trecho))
            achados << f;
    }
    return achados;
}

// Fixture for tests that talk to the simulated monitor. A test usually writes its input files,
// calls liga() with a scenario, may set antesDoPasso, then calls a channel command, which drives
// the monitor through its own waits.
struct CanalTest : testing::Test {
    // Declared before monitor, so it is destroyed after it: the folders outlive the object working
    // in them.
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction interacao;
    // Empty until liga() runs, which lets a test look at the channel with no monitor folders, and
    // filled anew by each further liga().
    std::optional<MonitorNfe> monitor;
    // Runs before the monitor's turn in each wait step, so it sees a request file before the
    // monitor can take it. It may be set after liga(), since the hook looks it up at each step.
    std::function<void()> antesDoPasso;
    // Real time since SetUp, held against the simulated time in TearDown.
    QElapsedTimer relogioReal;

    void SetUp() override
    {
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        platform::fixaAgora(kInicio);
        // The remembered version decides which spellings LeValor searches for, so a value left by
        // another test would change the results here.
        VERSAO_ACBR().clear();
        relogioReal.start();
    }
    void TearDown() override
    {
        // The hook installed by liga() captures this fixture, so it has to go before the fixture
        // does.
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        VERSAO_ACBR().clear();
        // With the clock fixed, no wait of the channel sleeps: a test that let
        // minutes pass on the clock took far less than that.
        const qint64 simulado = kInicio.msecsTo(platform::agora());
        // Below 20 simulated seconds the allowance would be too small to judge. Above it, a wait
        // of 60 simulated seconds, for example, has to finish in under 30 real ones.
        if (simulado >= 20000) {
            EXPECT_LT(relogioReal.elapsed(), simulado / 2);
        }
        // Released last, because the comparison above still needs the simulated time from agora().
        platform::fixaAgora(std::nullopt);
    }
    // The stand-in, run in-process at every wait step.
    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        // Replaces any earlier monitor, so a loop can call liga() once per scenario. The folders
        // on disk stay as they were, including files left by the previous one.
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        platform::setPassoDeEspera([this] {
            if (antesDoPasso)
                antesDoPasso();
            monitor->passo();
        });
        return *monitor;
    }
    // Input files the commands look for before they write a request. Tests that need a missing
    // file use another path instead.
    void arquivosDeEntrada() const
    {
        // The key of the created note is built from these fields: state 35, March 2026, the CNPJ,
        // model 55, series 1 and number 123 give 35 2603 11222333000181 55 001 000000123.
        amb.escreve(kIni, "[infNFe]\r\nversao=4.00\r\n[Identificacao]\r\ncNF=\r\nmod=55\r\nserie=1\r\nnNF=123\r\n"
                          "dhEmi=02/03/2026\r\ntpEmis=1\r\n[Emitente]\r\nCNPJCPF=11222333000181\r\ncUF=35\r\n");
        amb.escreve(kXml, "<NFe><infNFe Id=\"NFe35260311222333000181550010000001231000012345\"/></NFe>\r\n");
        amb.escreve(kEventoIni, "[EVENTO]\r\nidLote=1\r\n[EVENTO001]\r\nchNFe=" + kChave.toLatin1()
                                    + "\r\nnSeqEvento=1\r\n");
        amb.escreve(kEventoXml, "<procEventoNFe/>\r\n");
    }
    // Simulated seconds, not real ones: they grow by what the channel waits, which makes the time
    // limits in the tests exact to a few seconds.
    qint64 segundosPassados() const { return kInicio.secsTo(platform::agora()); }
};

} // namespace

TEST(IdentificadorAcbr, NomeDoComputadorEDataHoraSoComLetrasDigitosESublinhado)
{
    struct Caso {
        const char* computador;
        QDateTime quando;
        const char* id;
    };
    // The identifier is the name in capitals, an underscore, then day, month, two-digit year,
    // hour, minute and second, each padded to two digits. "Balcão 2.loja" loses the accented
    // letter, the blank and the dot and becomes BALCO2LOJA; 31/01/2026 23:00:01 becomes
    // 310126230001.
    const Caso casos[] = {
        {"caixa-01", QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)), "CAIXA01_020326070509"},
        {"caixa-01", QDateTime(QDate(2026, 12, 15), QTime(0, 59, 28)), "CAIXA01_151226005928"},
        {"Balcão 2.loja", QDateTime(QDate(2026, 1, 31), QTime(23, 0, 1)), "BALCO2LOJA_310126230001"},
    };
    for (const Caso& c : casos) {
        platform::setNomeComputador(QString::fromUtf8(c.computador));
        platform::fixaAgora(c.quando);
        EXPECT_EQ(GeraIdArquivoAcbr(), QLatin1String(c.id)) << c.computador;
    }
    // No fixture cleans up after a plain TEST, so the fixed clock and the name are released here.
    // The checks above are EXPECTs, so a failed one still reaches this point.
    platform::fixaAgora(std::nullopt);
    platform::setNomeComputador({});
}

TEST(IdentificadorAcbr, RespostaNaFamiliaDoPedido)
{
    // "-resp" goes in front of the extension, whose case is kept: .TXT stays .TXT and .txt stays
    // .txt. The monitor and the channel must agree on this name to find each other's files.
    EXPECT_EQ(NomeArquivoResposta("ACBR_ATIVO_NFE_CAIXA01_020326070509.TXT"),
              "ACBR_ATIVO_NFE_CAIXA01_020326070509-resp.TXT");
    EXPECT_EQ(NomeArquivoResposta("CCE_NFE_CAIXA01_020326070509.txt"), "CCE_NFE_CAIXA01_020326070509-resp.txt");
    EXPECT_EQ(NomeArquivoResposta("NFE_VERSAO.TXT"), "NFE_VERSAO-resp.TXT");
}

// Every command through the stand-in: the request file's name and its bytes.
TEST_F(CanalTest, CadaComandoGravaALinhaExataNoArquivoDaSuaFamilia)
{
    arquivosDeEntrada();
    liga();
    struct Caso {
        const char* operacao;
        std::function<QString()> chama;
        const char* nome;   // pattern of the request file's name
    };
    // The digits are left open because the clock moves on while the commands run, so later
    // requests carry later times.
    const QString id = QStringLiteral("CAIXA01_\\d{12}");
    // AcbrCriarNFe and AcbrCriarEnviarNFeIni share one family of file names, so only the bytes
    // tell them apart. Some arguments carry blanks, a comma or quotes on purpose, to show in the
    // golden files how the channel writes them.
    const Caso casos[] = {
        {"AcbrAtivo", [] { return AcbrAtivo() ? QStringLiteral("OK") : QString(); }, "ACBR_ATIVO_NFE_%1\\.TXT"},
        {"AcbrVersao", [] { return AcbrVersao(); }, "NFE_VERSAO\\.TXT"},
        {"AcbrStatusServico", [] { return AcbrStatusServico(); }, "ACBR_STATUSSERVICO_NFE\\.TXT"},
        {"AcbrCriarNFe", [] { return AcbrCriarNFe(kIni); }, "ACBR_CRIAR_NFE_%1\\.TXT"},
        {"AcbrCriarEnviarNFeIni", [] { return AcbrCriarEnviarNFeIni(kIni); }, "ACBR_CRIAR_NFE_%1\\.TXT"},
        {"AcbrCriarEnviarNFeXml", [] { return AcbrCriarEnviarNFeXml(kXml); }, "ACBR_ENVIAR_NFE_%1\\.TXT"},
        {"AcbrAssinarNFe", [] { return AcbrAssinarNFe(kXml); }, "ACBR_ASSINAR_NFE_%1\\.TXT"},
        {"AcbrValidarNFeRegraNegocios", [] { return AcbrValidarNFeRegraNegocios(kXml); },
         "ACBR_VALIDAR_NFE_%1\\.TXT"},
        {"AcbrSetCertificado", [] { return AcbrSetCertificado(" 4A5B6C ", " " + kSenha + " "); },
         "ACBR_SET_NFE_CERTIFICADO\\.TXT"},
        {"AcbrConsultarNFe", [] { return AcbrConsultarNFe(kXml); }, "CONSULTAR_NFE_%1\\.txt"},
        {"AcbrCancelarNFe", [] { return AcbrCancelarNFe(kChave, "ERRO, DADOS NA NOTA", "11222333000181"); },
         "CANCELAR_NFE_%1\\.txt"},
        {"AcbrEnviarEvento", [] { return AcbrEnviarEvento(kEventoIni); }, "CCE_NFE_%1\\.txt"},
        {"AcbrImprimirEventoPdf", [] { return AcbrImprimirEventoPdf(kEventoXml); }, "IMPR_CCE_NFE_%1\\.txt"},
        {"AcbrInutilizarNFe",
         [] { return AcbrInutilizarNFe("11222333000181", "Falha no sistema de numeracao", "26", "55", "1", "120", "125"); },
         "INUTILIZAR_NFE_%1\\.txt"},
        {"AcbrImprimirDanfePdf", [] { return AcbrImprimirDanfePdf(kXml); }, "IMPRIMIR_NFE_%1\\.txt"},
        {"AcbrEnviarEmailNFe",
         [] {
             return AcbrEnviarEmailNFe("cliente@exemplo.com.br", kXml, "Nota Fiscal Eletrônica",
                                       "\"C:\\XML\\boleto.pdf;C:\\XML\\danfe.pdf\"", "copia@exemplo.com.br");
         },
         "ENVIAR_EMAIL_NFE_%1\\.txt"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        const qsizetype antes = monitor->recebidos().size();
        const QString resposta = c.chama();
        EXPECT_TRUE(resposta.startsWith("OK")) << resposta.toStdString();
        // One call must produce one request. This has to hold before last() is read, or the checks
        // would look at the previous command's request.
        ASSERT_EQ(monitor->recebidos().size(), antes + 1);
        const MonitorNfe::Recebido& r = monitor->recebidos().last();
        // Anchored at both ends, so a name with anything extra before or after the pattern fails.
        const QRegularExpression nome(QStringLiteral("^") + QString::fromLatin1(c.nome).replace(QStringLiteral("%1"), id) + QStringLiteral("$"));
        EXPECT_TRUE(nome.match(r.nome).hasMatch()) << r.nome.toStdString();
        EXPECT_EQ(r.bytes.toStdString(), golden(QLatin1String(c.operacao)).toStdString());
    }
    // The answers stay in the output folder, except the certificate choice's.
    EXPECT_FALSE(existe("C:\\ACBrMonitorPLUS\\SAI\\ACBR_SET_NFE_CERTIFICADO-resp.TXT"));
    EXPECT_TRUE(existe("C:\\ACBrMonitorPLUS\\SAI\\NFE_VERSAO-resp.TXT"));
}

TEST_F(CanalTest, CriarNFeDeixaUmXmlComChaveValidaEOEnvioRespondeNaOrdemDasBuscas)
{
    arquivosDeEntrada();
    liga();
    const QString criada = AcbrCriarNFe(kIni);
    ASSERT_TRUE(criada.startsWith("OK: ")) << criada.toStdString();
    // Skips the four characters of "OK: " and drops the line end, leaving the Windows path of the
    // new XML.
    const QString xml = criada.mid(4).trimmed();
    EXPECT_TRUE(xml.startsWith("C:\\ACBrMonitorPLUS\\Arqs\\11222333000181\\NFe\\202603\\NFe\\"));
    // QFileInfo splits on backslashes only on Windows, hence the replacement. The file name begins
    // with the 44-digit key.
    const QString chave = QFileInfo(QString(xml).replace('\\', '/')).fileName().left(44);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(chave.startsWith("352603112223330001815500100000012"));
    // The last digit is the check digit computed over the 43 before it.
    EXPECT_EQ(MonitorNfe::digitoVerificador(chave.left(43)), chave.right(1));
    QFile f(platform::caminho(xml));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(("Id=\"NFe" + chave + "\"").toLatin1()));

    // Sends the very file created above, so the key in the answer must be the one in its name.
    const QString enviada = AcbrCriarEnviarNFeXml(xml);
    EXPECT_EQ(LeValor(enviada, Valor::RetornoStatus), "100");
    EXPECT_EQ(LeValor(enviada, Valor::RetornoMotivo), "Autorizado o uso da NF-e");
    EXPECT_EQ(LeValor(enviada, Valor::RetornoChave), chave);
    EXPECT_EQ(LeValor(enviada, Valor::RetornoProtocolo).size(), 15);
}

TEST_F(CanalTest, BuscasNasDuasGrafiasDaVersao)
{
    arquivosDeEntrada();
    struct Caso {
        const char* versao;
        bool mista;
    };
    for (const Caso& c : {Caso {"OK: 1.4.0.0", false}, Caso {"OK: 1.2.0.16", true}}) {
        SCOPED_TRACE(c.versao);
        // Each version meets the note afresh: the stand-in forgets the first one's cancellation.
        QFile::remove(platform::caminho("C:\\ACBrMonitorPLUS\\Arqs\\estado-substituto.json"));
        // The rule touches the sending command alone: it is refused with 204, while the
        // consultation further down still answers 100.
        liga(cenario({regra("NFE.CriarEnviarNFe", {{"cStat", "204"}, {"xMotivo", "Rejeição: Duplicidade de NF-e"}})},
                     QString::fromLatin1(c.versao)));
        VERSAO_ACBR() = ReduzVersaoAcbr(AcbrVersao());
        EXPECT_EQ(VERSAO_ACBR(), c.mista ? "OK:1.2.0.16" : "OK:1.4.0.0");
        const QString r = AcbrCriarEnviarNFeXml(kXml);
        EXPECT_EQ(r.contains("[Retorno]"), c.mista);
        EXPECT_EQ(LeValor(r, Valor::RetornoStatus), "204");
        EXPECT_EQ(LeValor(r, Valor::RetornoMotivo), "Rejeição: Duplicidade de NF-e");
        EXPECT_EQ(LeValor(r, Valor::RetornoChave), kChave);
        EXPECT_FALSE(LeValor(r, Valor::RetornoProtocolo).isEmpty());
        // Read with the other version's spellings, nothing is found.
        const QString outra = c.mista ? QStringLiteral("OK:1.4.0.0") : QStringLiteral("OK:1.2.0.16");
        EXPECT_EQ(LeValor(r, Valor::RetornoMotivo, outra), "");

        const QString consulta = AcbrConsultarNFe(kXml);
        EXPECT_EQ(LeValor(consulta, Valor::ConsultaStatus), "100");
        EXPECT_EQ(LeValor(consulta, Valor::ConsultaMotivo), "Autorizado o uso da NF-e");
        EXPECT_FALSE(LeValor(consulta, Valor::ConsultaProtocolo).isEmpty());
        const QString cancela = AcbrCancelarNFe(kChave, "Erro", "11222333000181");
        EXPECT_EQ(LeValor(cancela, Valor::CancelamentoMotivo), "Evento registrado e vinculado a NF-e");
        EXPECT_TRUE(existe(LeValor(cancela, Valor::CancelamentoArquivo))) << "the event file in either spelling";
        const QString carta = AcbrEnviarEvento(kEventoIni);
        EXPECT_EQ(LeValor(carta, Valor::CartaMotivo), "Evento registrado e vinculado a NF-e");
        // The answer names the event file, and the path must lead to a file that is really there.
        EXPECT_TRUE(existe(LeValor(carta, Valor::CartaArquivo)));
        EXPECT_EQ(LeValor(AcbrInutilizarNFe("11222333000181", "x", "26", "55", "1", "1", "2"),
                          Valor::InutilizacaoStatus),
                  "102");
    }
    // The consultation's "[CONSULTA]" under version 1.2.0.16 gives no reason.
    const QString consulta = "OK: Consulta\r\n[CONSULTA]\r\nCStat=100\r\nXMotivo=Autorizado\r\nCUF=35";
    EXPECT_EQ(LeValor(consulta, Valor::ConsultaMotivo, "OK:1.2.0.16"), "");
    EXPECT_EQ(LeValor(consulta, Valor::ConsultaMotivo, "OK:1.4.0.0"), "Autorizado");
    // A delimiter that is missing or stands at the very start gives nothing.
    EXPECT_EQ(LeValorResposta("[X]\r\nA=1\r\n", "[X]", "A=", "B"), "");
    // Here the end delimiter follows "A=" at once, so there is no value between the two.
    EXPECT_EQ(LeValorResposta("[X]\r\nA=B\r\n", "[X]", "A=", "B"), "");
    // The value is what lies between the two delimiters, without its line end: "100\r\n" is
    // returned as "100".
    EXPECT_EQ(LeValorResposta("[X]\r\nCStat=100\r\nB=1", "[X]", "CStat=", "B"), "100");
    EXPECT_EQ(LeValorResposta("[x]\r\nA=1\r\nB", "[X]", "A=", "B"), "");   // markers compare with their case
    // The blank after 102 is dropped as well, and an empty version still finds this header.
    EXPECT_EQ(LeValor("[Inutilizacao]\r\nCStat=102 \r\nCUF=35", Valor::InutilizacaoStatus, {}), "102");
}

TEST(RespostaPdf, CaminhoDepoisDos23Caracteres)
{
    // "OK: Arquivo criado em: " is exactly 23 characters long, so the path starts at offset 23. An
    // answer that ends there or earlier, such as "ERRO", gives an empty path.
    EXPECT_EQ(CaminhoPdfDaResposta("OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\a.pdf"),
              "C:\\ACBrMonitorPLUS\\PDF\\a.pdf");
    EXPECT_EQ(CaminhoPdfDaResposta("OK: Arquivo criado em: "), "");
    EXPECT_EQ(CaminhoPdfDaResposta("ERRO"), "");
    // The text is cut at "Alertas", then line ends, blanks and letters outside ASCII are dropped:
    // "ACBr Monitor" becomes "ACBrMonitor" and "Ção" becomes "o".
    EXPECT_EQ(ReduzCaminhoDanfe("C:\\ACBr Monitor\\Ção\\x-nfe.xml\r\nAlertas: nenhum"), "C:\\ACBrMonitor\\o\\x-nfe.xml");
    // With "Alertas" at the very start nothing is cut, otherwise the whole path would vanish.
    EXPECT_EQ(ReduzCaminhoDanfe("Alertas.xml"), "Alertas.xml");
}

TEST_F(CanalTest, ImprimirDanfeFazUmPdfDeVerdade)
{
    arquivosDeEntrada();
    liga();
    // The path is passed with an alert listing behind it, as text following a line end. The
    // request must carry the path alone, which the last check of this test confirms.
    const QString r = AcbrImprimirDanfePdf(kXml + "\r\nAlertas: CFOP");
    const QString pdf = CaminhoPdfDaResposta(r);
    ASSERT_FALSE(pdf.isEmpty()) << r.toStdString();
    QFile f(platform::caminho(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4"));
    // Reads the text back page by page, so the test proves a readable one-page document with the
    // key on it and not just a PDF header.
    const QStringList paginas = testsupport::paginasPdf(platform::caminho(pdf));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains("DANFE"));
    EXPECT_TRUE(paginas[0].contains(kChave));
    EXPECT_TRUE(monitor->recebidos().last().bytes.contains("-nfe.xml,,1)\r\n"));   // the listing cut away
}

TEST_F(CanalTest, AtivoComparaALinhaUmEmMaiusculas)
{
    struct Caso {
        const char* resposta;
        bool ativo;
    };
    // The first line in capitals must equal "OK: ATIVO" exactly: "ok: ativo" passes, a trailing
    // blank fails, and further lines do not matter.
    for (const Caso& c : {Caso {"ok: ativo\r\n", true}, Caso {"OK: Ativo \r\n", false}, Caso {"OK: Ativo\r\nmais\r\n", true},
                          Caso {"ERRO: parado\r\n", false}, Caso {"", false}}) {
        SCOPED_TRACE(c.resposta);
        liga(cenario({regra("NFE.ATIVO", {{"resposta", c.resposta}})}));
        EXPECT_EQ(AcbrAtivo(), c.ativo);
    }
}

TEST_F(CanalTest, RespostaVelhaDaVersaoEApagadaAntes)
{
    // The version request has a fixed name without an identifier, so files of an earlier exchange
    // carry the same names as the new one. Left in place, the old "OK: 0.9" could be taken for the
    // new answer.
    amb.escreve("C:\\ACBrMonitorPLUS\\SAI\\NFE_VERSAO-resp.TXT", "OK: 0.9\r\n");
    amb.escreve("C:\\ACBrMonitorPLUS\\ENT\\NFE_VERSAO.TXT", "NFE.Versao\r\n");
    liga(cenario({}, "OK: 1.5.2.1"));
    // The stand-in must not answer the left-over request before it is deleted.
    bool apagadoAntes = false;
    // Sees the folder before the monitor's turn: after at least one simulated second the old
    // answer must already be gone.
    antesDoPasso = [&] {
        if (!existe("C:\\ACBrMonitorPLUS\\SAI\\NFE_VERSAO-resp.TXT") && segundosPassados() >= 1)
            apagadoAntes = true;
    };
    EXPECT_EQ(AcbrVersao(), "OK: 1.5.2.1\r\n");
    EXPECT_TRUE(apagadoAntes);
    EXPECT_GE(segundosPassados(), 2);   // one second after each deletion
    // The left-over request never reached the monitor; the single one received is the channel's
    // own.
    EXPECT_EQ(monitor->recebidos().size(), 1);
}

TEST_F(CanalTest, PedidoANaoRetiradoSomeDepoisDe10Segundos)
{
    // The monitor leaves the request in ENT, which for the channel looks like a monitor that is
    // not running.
    liga(cenario({regra("NFE.ATIVO", {{"naoRetira", true}})}));
    QString pedido;
    // The channel deletes the request in the end, so its name has to be noted while the file is
    // still there.
    antesDoPasso = [&] {
        const QStringList l = QDir(platform::caminho("C:\\ACBrMonitorPLUS\\ENT\\")).entryList(QDir::Files);
        if (!l.isEmpty())
            pedido = l.first();
    };
    EXPECT_FALSE(AcbrAtivo());
    EXPECT_EQ(pedido, "ACBR_ATIVO_NFE_CAIXA01_020326070509.TXT");
    EXPECT_FALSE(existe("C:\\ACBrMonitorPLUS\\ENT\\" + pedido));
    // The channel gives up 10 seconds after writing; the upper bound allows for its short waits
    // around that.
    EXPECT_GE(segundosPassados(), 10);
    EXPECT_LE(segundosPassados(), 12);
}

TEST_F(CanalTest, PedidoARetiradoSemRespostaTerminaNoLimite)
{
    // Limit in seconds for a request that was taken but not answered. The 10-second rule no longer
    // applies once the file has left ENT, so the wait runs to 60 and the result is empty.
    platform::Instalacao::setValor(ChaveLimiteMonitor, "60");
    liga(cenario({regra("NFE.StatusServico", {{"naoResponde", true}})}));
    EXPECT_EQ(AcbrStatusServico(), "");
    EXPECT_GE(segundosPassados(), 60);
    EXPECT_LE(segundosPassados(), 63);
}

TEST_F(CanalTest, PedidoARespondidoDepoisDeUmAtrasoLongo)
{
    // 45 seconds is well past the 10 allowed for taking the request, which shows that a slow
    // answer is still awaited once the monitor has the file.
    liga(cenario({regra("NFE.StatusServico", {{"atrasoMs", 45000}})}));
    EXPECT_TRUE(AcbrStatusServico().startsWith("OK: Serviço em Operação\r\n"));
    EXPECT_GE(segundosPassados(), 45);
}

TEST_F(CanalTest, PedidoBSemMonitorTerminaEmTimeoutEFicaNaEntrada)
{
    arquivosDeEntrada();
    platform::Instalacao::setValor(ChaveLimiteMonitor, "90");
    liga(cenario({regra("NFE.EnviarEvento", {{"naoRetira", true}})}));
    // With true the wait ends after 30 seconds whatever the configured limit, here 90. The result
    // names the answer file that was awaited, and unlike in the 10-second case the request stays
    // in ENT.
    const QString comLimite = AcbrEnviarEvento(kEventoIni, true);
    EXPECT_EQ(comLimite, "TIMEOUT: C:\\ACBrMonitorPLUS\\SAI\\CCE_NFE_CAIXA01_020326070509-resp.txt");
    EXPECT_TRUE(existe("C:\\ACBrMonitorPLUS\\ENT\\CCE_NFE_CAIXA01_020326070509.txt"));
    EXPECT_GE(segundosPassados(), 30);
    EXPECT_LE(segundosPassados(), 32);

    const qint64 antes = segundosPassados();
    // Without the flag the configured 90 seconds apply. The clock has moved on, so this request
    // gets its own name and the first one is not overwritten, leaving two files in ENT.
    const QString semLimite = AcbrEnviarEvento(kEventoIni);
    ASSERT_TRUE(semLimite.startsWith("TIMEOUT: C:\\ACBrMonitorPLUS\\SAI\\CCE_NFE_CAIXA01_")) << semLimite.toStdString();
    EXPECT_NE(semLimite, comLimite);
    EXPECT_GE(segundosPassados() - antes, 90);
    EXPECT_EQ(QDir(platform::caminho("C:\\ACBrMonitorPLUS\\ENT\\")).entryList(QDir::Files).size(), 2);
}

TEST_F(CanalTest, DoisPedidosDoMesmoComandoNoMesmoSegundoTemNomesDiferentes)
{
    arquivosDeEntrada();
    liga();
    AcbrConsultarNFe(kXml);
    AcbrConsultarNFe(kXml);
    AcbrConsultarNFe(kXml);
    ASSERT_EQ(monitor->recebidos().size(), 3);
    EXPECT_NE(monitor->recebidos()[0].nome, monitor->recebidos()[1].nome);
    EXPECT_NE(monitor->recebidos()[1].nome, monitor->recebidos()[2].nome);
    // Had two requests shared a name, their answers would share one too and fewer than three files
    // would remain.
    EXPECT_EQ(QDir(platform::caminho("C:\\ACBrMonitorPLUS\\SAI\\")).entryList({"CONSULTAR_NFE_*"}).size(), 3);
}

TEST_F(CanalTest, AsDuasCodificacoesDaResposta)
{
    arquivosDeEntrada();
    const QString motivo = QStringLiteral("Rejeição: Não há itens");
    for (const char* codificacao : {"utf-8", "windows-1252"}) {
        SCOPED_TRACE(codificacao);
        // The empty command makes the rule answer the sending, the consultation and the
        // cancellation alike.
        liga(cenario({regra("", {{"cStat", "999"}, {"xMotivo", motivo}})}, "OK: 1.4.0.0",
                     QString::fromLatin1(codificacao)));
        EXPECT_EQ(LeValor(AcbrCriarEnviarNFeIni(kIni), Valor::RetornoMotivo), motivo);
        EXPECT_EQ(LeValor(AcbrConsultarNFe(kXml), Valor::ConsultaMotivo), motivo);
        // The cancellation's answer is returned as read.
        const QString cancela = LeValor(AcbrCancelarNFe(kChave, "x", "1"), Valor::CancelamentoMotivo);
        // Returned without decoding UTF-8, each byte shows as one character: "ç" is C3 A7 and
        // appears as "Ã§". In windows-1252 the letter is a single byte, so the same reading gives
        // the right text.
        if (QLatin1String(codificacao) == QLatin1String("utf-8"))
            EXPECT_EQ(cancela, QStringLiteral("RejeiÃ§Ã£o: NÃ£o hÃ¡ itens"));
        else
            EXPECT_EQ(cancela, motivo);
    }
}

TEST_F(CanalTest, PastasEArquivosQueFaltam)
{
    // No monitor folders at all.
    interacao.expect(Icon::Critical, "KORVANTO", kNaoConfigurado, platform::Button::Ok)
        .expect(Icon::Critical, "KORVANTO", kNaoConfigurado, platform::Button::Ok);
    // One check raises the dialog twice, which is why two are expected; verifyDone() fails if
    // either did not appear.
    EXPECT_FALSE(VerificaPastasAcbr());
    interacao.verifyDone();
    // The input files exist from here on, so the failures that follow come from the missing
    // monitor folders and not from the arguments.
    arquivosDeEntrada();
    EXPECT_EQ(AcbrCancelarNFe(kChave, "x", "1"), kNaoConfigurado);
    EXPECT_EQ(AcbrImprimirDanfePdf(kXml), kNaoConfigurado);
    EXPECT_FALSE(AcbrAtivo());   // kind A cannot write its request
    interacao.expect(Icon::Critical, "KORVANTO", kNaoConfigurado, platform::Button::Ok)
        .expect(Icon::Critical, "KORVANTO", kNaoConfigurado, platform::Button::Ok);
    // This command reports through the two dialogs and returns nothing, whereas cancelling and
    // printing return the text without a dialog.
    EXPECT_EQ(AcbrEnviarEvento(kEventoIni), "");
    interacao.verifyDone();

    // Folders present, argument files missing: nothing is written.
    liga();
    const QString falta = QStringLiteral("C:\\NAO\\EXISTE.xml");
    EXPECT_EQ(AcbrConsultarNFe(falta).toStdString(), "ERRO: ARQUIVO 'C:\\NAO\\EXISTE.xml' NÃO ENCONTRADO.");
    // For a missing file, printing returns the general configuration text, while the consultation
    // above names the file.
    EXPECT_EQ(AcbrImprimirDanfePdf(falta), kNaoConfigurado);
    // These six commands share one behaviour: a single information dialog, then an empty result.
    for (auto chama : std::initializer_list<std::function<QString()>> {
             [&] { return AcbrCriarNFe(falta); }, [&] { return AcbrCriarEnviarNFeIni(falta); },
             [&] { return AcbrCriarEnviarNFeXml(falta); }, [&] { return AcbrAssinarNFe(falta); },
             [&] { return AcbrValidarNFeRegraNegocios(falta); },
             [&] { return AcbrEnviarEmailNFe("a@b.c", falta, "s", "", ""); }}) {
        interacao.expect(Icon::Information, "KORVANTO", "Arquivo Inválido!", platform::Button::Ok);
        EXPECT_EQ(chama(), "");
        interacao.verifyDone();
    }
    // Neither the monitor nor the ENT folder saw a request, so the argument check comes before the
    // writing.
    EXPECT_TRUE(monitor->recebidos().isEmpty());
    EXPECT_TRUE(QDir(platform::caminho("C:\\ACBrMonitorPLUS\\ENT\\")).entryList(QDir::Files).isEmpty());
}

// The certificate's password is never left in a file, whatever the exchange's end.
TEST_F(CanalTest, SenhaDoCertificadoEmNenhumArquivoEmCadaCaminho)
{
    struct Caso {
        const char* caminho;
        QJsonObject cenario;
        bool quebraGravacao;
    };
    // The names carry meaning: cases starting with "answer" expect a non-empty result, the others
    // an empty one, and the check after the call relies on that prefix.
    const Caso casos[] = {
        {"answer", cenario(), false},
        {"answer, request left", cenario({regra("NFe.SetCertificado", {{"deixaPedido", true}})}), false},
        {"answer echoing the line",
         cenario({regra("NFe.SetCertificado", {{"resposta", "OK: NFe.SetCertificado(\"4A5B6C\", \"" + kSenha + "\")\r\n"}})}),
         false},
        {"unclaimed", cenario({regra("NFe.SetCertificado", {{"naoRetira", true}})}), false},
        {"limit", cenario({regra("NFe.SetCertificado", {{"naoResponde", true}})}), false},
        {"failed write", cenario(), true},
    };
    platform::Instalacao::setValor(ChaveLimiteMonitor, "20");
    // This request has a fixed name, so its path is known before the call and can be blocked or
    // watched.
    const QString req = platform::caminho("C:\\ACBrMonitorPLUS\\ENT\\ACBR_SET_NFE_CERTIFICADO.TXT");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho);
        liga(c.cenario);
        if (c.quebraGravacao)
            QDir().mkpath(req);   // a folder where the request should go
        // protegido starts true and can only fall. viuPedido shows that the request file was
        // really observed, without which protegido would prove nothing.
        bool protegido = true, viuPedido = false;
        antesDoPasso = [&] {
            if (QFileInfo(req).isFile()) {
                viuPedido = true;
#ifndef Q_OS_WIN
                // While the password is in the request, nobody but the file's owner may have any
                // access to it.
                const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeGroup;
                protegido = protegido && !(QFileInfo(req).permissions() & outros);
#endif
                // The write must be marked as in progress for as long as the request file exists,
                // and the mark must be gone after the call, on failure too.
                protegido = protegido && platform::EscritaEmAndamento::ativa();
            }
        };
        const QString r = AcbrSetCertificado("4A5B6C", kSenha);
        EXPECT_EQ(r.isEmpty(), !QLatin1String(c.caminho).startsWith(QLatin1String("answer")));
        EXPECT_EQ(viuPedido, !c.quebraGravacao);
        EXPECT_TRUE(protegido);
        EXPECT_FALSE(platform::EscritaEmAndamento::ativa());
        // Searches the whole temporary tree, so requests, answers that echo the line and whatever
        // the monitor itself stored are covered.
        EXPECT_EQ(arquivosCom(amb.raiz(), kSenha.toLatin1()), QStringList());
        for (const QString& linha : monitor->registro())
            EXPECT_FALSE(linha.contains(kSenha));
        QDir(req).removeRecursively();
        // The lambda holds references to this pass's locals, so it must not outlive them.
        antesDoPasso = {};
    }
}

// Answers no monitor should give: nothing crashes, and the result is empty or cleaned.
TEST_F(CanalTest, RespostasVaziasBinariasOuUtf8Invalido)
{
    arquivosDeEntrada();
    // The monitor takes the requests but gives no answers; the hook below writes them instead,
    // with bytes the monitor would not produce.
    liga(cenario({regra("", {{"naoResponde", true}})}));
    QByteArray conteudo;
    antesDoPasso = [&] {
        const QDir sai(platform::caminho("C:\\ACBrMonitorPLUS\\SAI\\"));
        for (const MonitorNfe::Recebido& r : monitor->recebidos()) {
            const QString resp = sai.filePath(NomeArquivoResposta(r.nome));
            // An answer already present is left alone, so those of earlier cases keep their
            // content.
            if (!QFileInfo::exists(resp)) {
                QFile f(resp);
                f.open(QIODevice::WriteOnly);
                f.write(conteudo);
            }
        }
    };
    struct Caso {
        const char* nome;
        QByteArray bytes;
        const char* esperado;
    };
    // Control characters are dropped. Bytes that are not valid UTF-8 make the whole answer read as
    // windows-1252, so even the correct pair C3 A7 shows as "Ã§". The binary case gives its length
    // of 18 because it contains zero bytes, at which the text would otherwise end.
    const Caso casos[] = {
        {"empty", QByteArray(), ""},
        {"binary", QByteArray("OK:\0\x01\x02\xff\xfe bin\r\n\x00\x00\r\n", 18), "OK:ÿþ bin"},
        {"invalid utf-8", QByteArray("OK: Rejei\xc3\xa7\xc3 \xff\r\n"), "OK: RejeiÃ§Ã ÿ"},
        // A last line never ended is an answer never finished: none.
        {"lone CR", QByteArray("OK: um\rdois"), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conteudo = c.bytes;
        const QString b = AcbrConsultarNFe(kXml);
        const QString a = AcbrAssinarNFe(kXml);
        EXPECT_EQ(a, QString::fromUtf8(c.esperado));
        // The two commands may differ in what follows, such as the line end, but they must begin
        // alike.
        EXPECT_EQ(b.left(a.size()), a);
        for (QChar ch : a + b)
            EXPECT_FALSE(ch.unicode() < 0x20 && ch != u'\r' && ch != u'\n') << int(ch.unicode());
        EXPECT_FALSE(AcbrAtivo());
    }
}

TEST(LinhasDeComando, ArgumentosNuncaAbremOutraLinhaNemOutroArgumento)
{
    struct Caso {
        QString linha;
        const char* esperada;
    };
    // Bare arguments lose line breaks, quotes, commas and parentheses, the characters that could
    // end the argument or the command: "1,0" becomes 10 and "2)" becomes 2. Quoted ones lose
    // quotes and line breaks, and the certificate's also its outer blanks. An e-mail without
    // attachments has no last argument at all.
    const Caso casos[] = {
        {linha::CancelarNFe("3526\r\n0311", "ERRO, DADOS (da \"nota)\r\nNFE.ATIVO", "11.222,333"),
         "NFE.CANCELARNFE(35260311, ERRO DADOS da notaNFE.ATIVO, 11.222333)"},
        {linha::InutilizarNFe("1122", "motivo, (x)", "26", "55", "1", "1,0", "2)"),
         "NFE.InutilizarNFe(1122, motivo x, 26, 55, 1, 10, 2)"},
        {linha::ConsultarNFe("C:\\a\"b\r\n\"c.xml"), "NFE.CONSULTARNFE(\"C:\\abc.xml\")"},
        {linha::SetCertificado(" ab\"c ", "se\"nha\n"), "NFe.SetCertificado(\"abc\", \"senha\")"},
        {linha::EnviarEmail("a\"@b\r\n", "x.xml", "assunto \"x\"", "", "c\"c"),
         "NFE.EnviarEmail(\"a@b\", \"x.xml\", \"1\", \"assunto x\", \"cc\")"},
        {linha::EnviarEmail("a@b", "x.xml", "s", "\"C:\\a.pdf\"\r\n", ""),
         "NFE.EnviarEmail(\"a@b\", \"x.xml\", \"1\", \"s\", \"\",\"C:\\a.pdf\")"},
        {linha::CriarNFe("C:\\x\r\n.ini"), "NFE.CriarNFe(C:\\x.ini)"},
        {linha::EnviarEvento(QString("C:\\e") + QChar(0) + ".ini"), "NFE.EnviarEvento(C:\\e.ini)"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.linha, QString::fromLatin1(c.esperada));
        EXPECT_FALSE(c.linha.contains('\r') || c.linha.contains('\n'));
    }
}

TEST_F(CanalTest, ArgumentosComQuebrasVaoNumaSoLinha)
{
    arquivosDeEntrada();
    liga();
    // The reason tries to start a second command on a new line. It must arrive as plain text
    // inside the first, with the closing line end as the only one in the file.
    AcbrCancelarNFe(kChave, "ERRO, DADOS\r\nNFE.ATIVO", "11222333000181");
    ASSERT_EQ(monitor->recebidos().size(), 1);
    EXPECT_EQ(monitor->recebidos()[0].bytes,
              "NFE.CANCELARNFE(" + kChave.toLatin1() + ", ERRO DADOSNFE.ATIVO, 11222333000181)\r\n");
    EXPECT_EQ(monitor->recebidos()[0].bytes.count("\r\n"), 1);
}

TEST(Aguarda, ComORelogioFixoAvancaSemDormirETrataEventos)
{
    platform::fixaAgora(kInicio);
    int passos = 0;
    platform::setPassoDeEspera([&] { ++passos; });
    bool tratado = false;
    // Queued, so it runs only if the wait itself processes events.
    QMetaObject::invokeMethod(qApp, [&] { tratado = true; }, Qt::QueuedConnection);
    QElapsedTimer real;
    real.start();
    platform::aguarda(60000);
    EXPECT_TRUE(tratado);
    // The whole minute is a single step: with a fixed clock the time jumps at once and the hook
    // runs once.
    EXPECT_EQ(passos, 1);
    EXPECT_EQ(platform::agora(), kInicio.addSecs(60));
    EXPECT_LT(real.elapsed(), 30000);   // it did not sleep the minute
    // The hook refers to a local counter, so it is removed before the test ends.
    platform::setPassoDeEspera({});
    platform::fixaAgora(std::nullopt);

    // With the real clock it waits and still handles events.
    tratado = false;
    QMetaObject::invokeMethod(qApp, [&] { tratado = true; }, Qt::QueuedConnection);
    real.restart();
    platform::aguarda(50);
    EXPECT_TRUE(tratado);
    // Leaves 5 ms of play below the requested 50 for the precision of the timers.
    EXPECT_GE(real.elapsed(), 45);
}

TEST_F(CanalTest, EventoPostadoDuranteAEsperaDoCanalETratado)
{
    // The delay keeps the channel waiting for 3 simulated seconds, long enough to post an event in
    // the middle.
    liga(cenario({regra("NFE.ATIVO", {{"atrasoMs", 3000}})}));
    int tratados = 0;
    QMetaObject::invokeMethod(qApp, [&] { ++tratados; }, Qt::QueuedConnection);
    antesDoPasso = [&] {
        // Posts the second event at second 2, once the first has been handled. A count of 2
        // therefore means that events are processed during the wait and not just at its start.
        if (segundosPassados() == 2 && tratados == 1)
            QMetaObject::invokeMethod(qApp, [&] { ++tratados; }, Qt::QueuedConnection);
    };
    EXPECT_TRUE(AcbrAtivo());
    EXPECT_EQ(tratados, 2);
}

TEST(ProgramaPadrao, AbreOCaminhoComOProgramaDaInstalacao)
{
    testsupport::AmbienteTemporario amb;
    // Records the launch requests, so the test can read program and arguments afterwards.
    testsupport::LancadorGravado lancador;
    EXPECT_TRUE(platform::abreComProgramaPadrao("/tmp/danfe nota.pdf"));
    ASSERT_EQ(lancador.pedidos.size(), 1);
#ifdef Q_OS_WIN
    EXPECT_EQ(lancador.pedidos[0].programa, "explorer.exe");
#else
    EXPECT_EQ(lancador.pedidos[0].programa, "xdg-open");
    EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {"/tmp/danfe nota.pdf"});
#endif
    // A program set for the installation takes the place of the system's default one.
    platform::Instalacao::setValor(platform::ChaveProgramaAbrirArquivo, "evince");
    EXPECT_TRUE(platform::abreComProgramaPadrao("-nota.pdf"));
    EXPECT_EQ(lancador.pedidos[1].programa, "evince");
    ASSERT_EQ(lancador.pedidos[1].argumentos.size(), 1);
    // A name starting with a dash would be read as an option by the program, so the argument must
    // begin with something else and still end in the file's name.
    EXPECT_FALSE(lancador.pedidos[1].argumentos[0].startsWith('-'));
    EXPECT_TRUE(lancador.pedidos[1].argumentos[0].endsWith("-nota.pdf"));
    // An empty path is refused without a launch, so the count stays at two.
    EXPECT_FALSE(platform::abreComProgramaPadrao({}));
    EXPECT_EQ(lancador.pedidos.size(), 2);
}

// The stand-in as its own program, with the real clock, as scripts/run starts it.
TEST(MonitorComoPrograma, RespondeAoCanal)
{
    testsupport::AmbienteTemporario amb;
    QFile cen(amb.raiz() + "/cenario.json");
    ASSERT_TRUE(cen.open(QIODevice::WriteOnly));
    cen.write(QJsonDocument(cenario({}, "OK: 1.2.0.16", "windows-1252")).toJson());
    // Closed before the process starts, so that the scenario is completely on disk when it is
    // read.
    cen.close();
    QProcess p;
    p.start(QStringLiteral(KORVANTO_PROGRAMA_MONITOR), {amb.drives(), cen.fileName()});
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer espera;
    espera.start();
    // The channel needs the monitor's folders, which the new process creates in its own time. The
    // clock is not fixed here, so these are real waits, given up after 10 seconds.
    while (!QFileInfo(platform::caminho("C:\\ACBrMonitorPLUS\\SAI")).isDir() && espera.elapsed() < 10000)
        platform::aguarda(20);
    EXPECT_TRUE(AcbrAtivo());
    EXPECT_EQ(ReduzVersaoAcbr(AcbrVersao()), "OK:1.2.0.16");
    p.kill();
    // Waits for the process to end before the temporary folders it works in are removed with amb.
    p.waitForFinished(5000);
}
