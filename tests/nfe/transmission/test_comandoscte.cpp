#include "nfe/transmission/comandoscte.h"
#include "nfe/transmission/modulocte.h"

#include "monitornfe.h"

#include "core/cp1252.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nfe::transmission;

namespace {

// The one text that the commands return when the ENT folder is missing, whatever they would have
// returned otherwise.
const QString kNaoConfigurado = QStringLiteral("ERRO: SISTEMA NÃO CONFIGURADO PARA O ACBR.");
// The file name is kChave followed by "-cte.xml". The expected PDF name and the keys in the
// answers repeat those digits, so both constants must change together.
const QString kXml = QStringLiteral("C:\\CTe\\11222333000181\\35260311222333000181570010000001231000042429-cte.xml");
const QString kEventoXml = QStringLiteral("C:\\CTe\\11222333000181\\Eventos\\cce-01.xml");
const QString kChave = QStringLiteral("35260311222333000181570010000001231000042429");
// Day, month, hour, minute and second are single digits on purpose: the identifier 020326070509
// comes out right only if each is padded with a zero.
const QDateTime kInicio(QDate(2026, 3, 2), QTime(7, 5, 9));
const QString kEnt = QStringLiteral("C:\\ACBrMonitorPLUS\\ENT\\");
const QString kSai = QStringLiteral("C:\\ACBrMonitorPLUS\\SAI\\");

QJsonObject cenario(const QJsonArray& regras = {}, const QString& codificacao = QStringLiteral("utf-8"))
{
    return QJsonObject {{"codificacao", codificacao}, {"regras", regras}};
}

// Builds one rule: the command it applies to plus the fields that change the answer. The test of
// the limits passes an empty command so that one rule holds for the three commands it sends.
QJsonObject regra(const QString& comando, std::initializer_list<std::pair<QString, QJsonValue>> campos)
{
    QJsonObject r {{"comando", comando}};
    for (const auto& [k, v] : campos)
        r.insert(k, v);
    return r;
}

// A missing file gives a marker text instead of nothing, so the failed comparison says what is
// wrong.
QByteArray golden(const QString& nome)
{
    QFile f(QStringLiteral(KORVANTO_GOLDEN_CTE "/pedidos/") + nome + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden file>");
}

bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }
QStringList arquivosEm(const QString& pasta) { return QDir(platform::caminho(pasta)).entryList(QDir::Files); }

QString EventoDeUmCampo()
{
    // Joins the event's heading to a single altered field. The text starts with a line break and
    // has no [EVENTO] line, because AcbrCTeCartaCorrecao puts that in front when it writes the
    // request.
    return EventoCTe(QStringLiteral("1"), QStringLiteral("001"), kChave, QStringLiteral("35"),
                     QStringLiteral("11222333000181"), QStringLiteral("02/03/2026 07:05:09"), QStringLiteral("110110"),
                     QStringLiteral("1"))
        + DetEventoCTe(QStringLiteral("001"), QStringLiteral("ide"), QStringLiteral("natOp"),
                       QStringLiteral("PRESTACAO DE SERVICO"), QStringLiteral("1"));
}

struct ComandosTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::optional<MonitorNfe> monitor;
    QElapsedTimer relogioReal;

    void SetUp() override
    {
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        platform::fixaAgora(kInicio);
        relogioReal.start();
        // The commands look for their files before writing a request, so both must exist, or the
        // tests would get the "not found" text instead of an answer.
        amb.escreve(kXml, "<CTe><infCte Id=\"CTe" + kChave.toLatin1() + "\"/></CTe>\r\n");
        amb.escreve(kEventoXml, "<procEventoCTe/>\r\n");
    }
    void TearDown() override
    {
        // The step captures the fixture and uses its monitor, so it is removed before the fixture
        // goes.
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        // With the clock fixed no wait sleeps: minutes on the clock take far less.
        const qint64 simulado = kInicio.msecsTo(platform::agora());
        // Below 20 simulated seconds, ordinary running time could outweigh the waiting, so nothing
        // is compared. Above that, the real time must stay under half: a test that moves the clock
        // 130 seconds has to finish within 65.
        if (simulado >= 20000) {
            EXPECT_LT(relogioReal.elapsed(), simulado / 2);
        }
        // Released last, since the simulated time above is read from the fixed clock.
        platform::fixaAgora(std::nullopt);
    }
    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        // Installed after the monitor exists, because the step uses it without checking.
        platform::setPassoDeEspera([this] { monitor->passo(); });
        return *monitor;
    }
    // Seconds on the fixed clock, so the result does not depend on the speed of the machine.
    qint64 segundosPassados() const { return kInicio.secsTo(platform::agora()); }
};

TEST_F(ComandosTest, IdentificadorDoComputadorEDaHora)
{
    // The computer name loses its hyphen and is upper-cased; the time follows as day, month,
    // two-digit year, hour, minute and second.
    EXPECT_EQ(GeraIdArquivoCTe(), QStringLiteral("CAIXA01_020326070509"));
}

TEST_F(ComandosTest, StatusDoServicoNomesDoPedidoEDaResposta)
{
    liga();
    const QString r = AcbrCTeStatusServico();
    EXPECT_EQ(r, QStringLiteral("OK: Serviço em Operação\r\n[Status]\r\nCStat=107\r\nXMotivo=Serviço em Operação"));
    ASSERT_EQ(monitor->recebidos().size(), 1);
    EXPECT_EQ(monitor->recebidos().last().nome, QStringLiteral("STATUS_SERVICO_CAIXA01_020326070509.txt"));
    EXPECT_TRUE(existe(kSai + "STATUS_SERVICO_CAIXA01_020326070509-resp.txt"));
}

// The request's file name at that moment on the computer caixa-01.
std::string nomeDoPedido(const char* prefixo, const QDateTime& quando)
{
    return (QString::fromLatin1(prefixo) + "CAIXA01_" + quando.toString(QStringLiteral("ddMMyyHHmmss")) + ".txt")
        .toStdString();
}

// The stand-in's n-th protocol number.
QString protocolo(int n) { return QStringLiteral("1352600000") + QString::number(n).rightJustified(5, u'0'); }

// The call is wrapped in a function so that the loop can note the clock and the number of requests
// just before making it. The operation's name is also the name of the stored request file.
struct CasoComando {
    const char* operacao;
    std::function<QString()> chama;
    const char* prefixo;  // the request's name before the identifier
    QString resultado;    // the whole result
};

TEST_F(ComandosTest, CadaComandoIgualAoPedidoGuardado)
{
    liga();
    const QString xml = QStringLiteral("C:\\CTe\\11222333000181\\35260311222333000181570010000001231000042429-cte.xml");
    ASSERT_EQ(xml, kXml);
    const QString criado = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\11222333000181\\CTe\\")
        + MonitorNfe::chaveAcesso("35", "2603", "11222333000181", "57", "1", "123", "1", "0") + "-cte.xml";
    const std::vector<CasoComando> casos {
        {"AcbrCTeStatusServico", [] { return AcbrCTeStatusServico(); }, "STATUS_SERVICO_",
         QStringLiteral("OK: Serviço em Operação\r\n[Status]\r\nCStat=107\r\nXMotivo=Serviço em Operação")},
        {"AcbrCTeValidar", [] { return AcbrCTeValidar(kXml); }, "VALIDAR_", QStringLiteral("OK: CT-e validado")},
        {"AcbrCTeAssinar", [] { return AcbrCTeAssinar(kXml); }, "ASSINAR_", "OK: " + xml},
        {"AcbrCTeEnviar", [] { return AcbrCTeEnviar(kXml); }, "ENVIAR_",
         "OK: Lote processado\r\n[RETORNO]\r\nCStat=100\r\nXMotivo=Autorizado o uso do CT-e\r\nChCTe=" + kChave
             + "\r\nNProt=" + protocolo(4)},
        {"AcbrCTeConsultar", [] { return AcbrCTeConsultar(kXml); }, "CONSULTAR_",
         "OK: Consulta realizada\r\n[RETORNO]\r\nCStat=100\r\nXMotivo=Autorizado o uso do CT-e\r\nChCTe=" + kChave
             + "\r\nNProt=" + protocolo(5)},
        {"AcbrCTeImprimirDacte", [] { return AcbrCTeImprimirDacte(kXml); }, "IMPRIMIR_",
         QStringLiteral("OK: DACTE impresso")},
        // The path after "OK: Arquivo criado em:".
        {"AcbrCTeImprimirDactePdf", [] { return AcbrCTeImprimirDactePdf(kXml); }, "IMPRIMIR_PDF_",
         QStringLiteral("C:\\ACBrMonitorPLUS\\PDF\\35260311222333000181570010000001231000042429-cte.pdf")},
        // Upper-cased.
        {"AcbrCTeCancelar", [] { return AcbrCTeCancelar(kChave, QStringLiteral("Erro na emissão do CT-e")); },
         "CANCELAR_",
         "OK: EVENTO PROCESSADO\r\n[CANCELAMENTO]\r\nCSTAT=135\r\nXMOTIVO=EVENTO REGISTRADO E VINCULADO AO CT-E\r\n"
         "CHCTE=" + kChave + "\r\nNPROT=" + protocolo(8)},
        {"AcbrCTeInutilizar",
         [] {
             return AcbrCTeInutilizar(QStringLiteral("11222333000181"), QStringLiteral("Falha na numeração"),
                                      QStringLiteral("26"), QStringLiteral("1"), QStringLiteral("10"),
                                      QStringLiteral("12"), QStringLiteral("57"));
         },
         "INUTILIZAR_",
         "OK: Inutilização processada\r\n[Inutilizacao]\r\nCStat=102\r\nXMotivo=Inutilização de número homologado"
         "\r\nNProt=" + protocolo(9)},
        // The stand-in read the key from the lines of the one request.
        {"AcbrCTeCartaCorrecao", [] { return AcbrCTeCartaCorrecao(EventoDeUmCampo()); }, "CCE_",
         "OK: Evento processado\r\n[EVENTO001]\r\nCStat=135\r\nXMotivo=Evento registrado e vinculado ao CT-e\r\n"
         "chCTe=" + kChave},
        {"AcbrCTeEnviarEmail", [] { return AcbrCTeEnviarEmail(QStringLiteral("cliente@exemplo.com.br"), kXml); },
         "ENVIAR_EMAIL_", QStringLiteral("RETORNO: OK: ENVIADO")},
        {"AcbrCTeEnviarEmailEvento",
         [] { return AcbrCTeEnviarEmailEvento(QStringLiteral("cliente@exemplo.com.br"), kEventoXml, kXml); },
         "ENVIAR_EMAIL_EVENTO_", QStringLiteral("RETORNO: OK: ENVIADO")},
        {"AcbrCTeCriar",
         [] { return AcbrCTeCriar(QStringLiteral("[ide]\r\ncUF=35\r\nnCT=123\r\n[emit]\r\nCNPJ=11222333000181\r\n")); },
         "CRIAR_", "OK: " + criado},
    };
    for (const CasoComando& c : casos) {
        SCOPED_TRACE(c.operacao);
        // Counted before the call, so that the check below proves exactly one new request per
        // command, with no retry and no extra query.
        const qsizetype antes = monitor->recebidos().size();
        // The identifier is the second the request is written: the one the
        // call starts in, or the next when the channel has just used that name.
        const QDateTime inicio = platform::agora();
        EXPECT_EQ(c.chama(), c.resultado);
        ASSERT_EQ(monitor->recebidos().size(), antes + 1);
        const MonitorNfe::Recebido& r = monitor->recebidos().last();
        // Cuts the four characters of ".txt"; the answer has the same name with "-resp.txt" in its
        // place.
        const QString nome = r.nome.left(r.nome.size() - 4);
        EXPECT_THAT(r.nome.toStdString(), testing::AnyOf(nomeDoPedido(c.prefixo, inicio), nomeDoPedido(c.prefixo, inicio.addSecs(1))));
        EXPECT_TRUE(existe(kSai + nome + "-resp.txt"));
        EXPECT_EQ(r.bytes.toStdString(), golden(QLatin1String(c.operacao)).toStdString());
    }
    // The PDF the printing answer names is there.
    const QString pdf = AcbrCTeImprimirDactePdf(kXml);
    EXPECT_TRUE(core::deCp1252(amb.le(pdf)).startsWith(QStringLiteral("%PDF-"))) << pdf.toStdString();
}

TEST_F(ComandosTest, SemPastaDeEntradaNadaEEscrito)
{
    liga();
    // Removed after liga has created it, which leaves SAI in place: the missing ENT alone must
    // stop the commands.
    QDir(platform::caminho(kEnt)).removeRecursively();
    const std::vector<std::pair<const char*, std::function<QString()>>> casos {
        {"status", [] { return AcbrCTeStatusServico(true); }},
        {"validar", [] { return AcbrCTeValidar(kXml); }},
        {"assinar", [] { return AcbrCTeAssinar(kXml); }},
        {"enviar", [] { return AcbrCTeEnviar(kXml); }},
        {"consultar", [] { return AcbrCTeConsultar(kXml); }},
        {"imprimir", [] { return AcbrCTeImprimirDacte(kXml); }},
        {"imprimir_pdf", [] { return AcbrCTeImprimirDactePdf(kXml); }},
        {"cancelar", [] { return AcbrCTeCancelar(kChave, QStringLiteral("motivo qualquer")); }},
        {"inutilizar", [] { return AcbrCTeInutilizar("11222333000181", "motivo", "26", "1", "1", "2", "57"); }},
        {"carta", [] { return AcbrCTeCartaCorrecao(EventoDeUmCampo()); }},
        {"email", [] { return AcbrCTeEnviarEmail(QStringLiteral("a@b.com"), kXml); }},
        {"email_evento", [] { return AcbrCTeEnviarEmailEvento(QStringLiteral("a@b.com"), kEventoXml, kXml); }},
        {"criar", [] { return AcbrCTeCriar(QStringLiteral("[ide]\r\n")); }},
    };
    for (const auto& [nome, chama] : casos)
        EXPECT_EQ(chama(), kNaoConfigurado) << nome;
    EXPECT_FALSE(existe(kEnt));
    EXPECT_TRUE(arquivosEm(kSai).isEmpty());
    EXPECT_TRUE(monitor->recebidos().isEmpty());
    // The clock has not moved, so the commands gave up at once instead of waiting for an answer
    // that could not come.
    EXPECT_EQ(segundosPassados(), 0);

    // The file's check comes before the folders'.
    EXPECT_EQ(AcbrCTeValidar(QStringLiteral("C:\\CTe\\nao-existe.xml")),
              QStringLiteral("ERRO: ARQUIVO 'C:\\CTe\\nao-existe.xml' NÃO ENCONTRADO."));
    // The event's file is checked before the CT-e's: with both missing, the event is the one
    // named, and the next call, where the event exists, names the other.
    EXPECT_EQ(AcbrCTeEnviarEmailEvento(QStringLiteral("a@b.com"), QStringLiteral("C:\\e.xml"), QStringLiteral("C:\\c.xml")),
              QStringLiteral("ERRO: ARQUIVO 'C:\\e.xml' NÃO ENCONTRADO."));
    EXPECT_EQ(AcbrCTeEnviarEmailEvento(QStringLiteral("a@b.com"), kEventoXml, QStringLiteral("C:\\c.xml")),
              QStringLiteral("ERRO: ARQUIVO 'C:\\c.xml' NÃO ENCONTRADO."));
    // The address is judged before the file, which does not exist either.
    EXPECT_EQ(AcbrCTeEnviarEmail(QStringLiteral("sem-arroba"), QStringLiteral("C:\\c.xml")),
              QStringLiteral("ERRO: EMAIL 'sem-arroba' É INVALIDO."));
    EXPECT_EQ(AcbrCTeValidar(QString()), QStringLiteral("ERRO: ARQUIVO '' NÃO ENCONTRADO."));
}

TEST_F(ComandosTest, VerificacaoDeAtivo)
{
    // The answer is accepted in lower case. The second half shows that the text is not merely
    // searched for "ativo", since "Inativo" contains it and must give false.
    liga(cenario({regra("CTE.ATIVO", {{"resposta", "ok: ativo\r\n"}})}));
    EXPECT_TRUE(AcbrCTeAtivo());
    // This command uses the extension in capitals for both the request and the answer, which
    // matters where file names are case-sensitive.
    EXPECT_EQ(monitor->recebidos().last().nome, QStringLiteral("ACBR_ATIVO_CAIXA01_020326070509.TXT"));
    EXPECT_EQ(monitor->recebidos().last().bytes, QByteArray("CTE.ATIVO\r\n"));
    EXPECT_TRUE(existe(kSai + "ACBR_ATIVO_CAIXA01_020326070509-resp.TXT"));

    liga(cenario({regra("CTE.ATIVO", {{"resposta", "OK: Inativo\r\n"}})}));
    EXPECT_FALSE(AcbrCTeAtivo());
}

TEST_F(ComandosTest, AtivoSemRespostaApagaOPedidoEmDezSegundos)
{
    liga(cenario({regra("CTE.ATIVO", {{"naoRetira", true}})}));
    // A left-over answer of the same name would be read as the new one.
    amb.escreve(kSai + "ACBR_ATIVO_CAIXA01_020326070509-resp.TXT", "OK: Ativo\r\n");
    // The old answer must be deleted before the wait begins; read as it stands, it would make this
    // call return true.
    EXPECT_FALSE(AcbrCTeAtivo());
    // When the time runs out this command takes its request back, so the monitor cannot answer it
    // later. The other commands leave theirs in the folder, as the test of the limits shows.
    EXPECT_TRUE(arquivosEm(kEnt).isEmpty());
    EXPECT_FALSE(existe(kSai + "ACBR_ATIVO_CAIXA01_020326070509-resp.TXT"));
    EXPECT_GE(segundosPassados(), 11);
    EXPECT_LE(segundosPassados(), 13);
}

TEST_F(ComandosTest, RegraDoPdf)
{
    // The path is what follows the fixed beginning of the answer, with the blanks on both sides
    // removed. An answer without that beginning comes back whole, and the last case shows that the
    // comparison is case-sensitive: "ok:" does not count.
    liga(cenario({regra("CTe.ImprimirDACTePDF", {{"resposta", "OK: Arquivo criado em:   C:\\PDF\\x.pdf  \r\n"}})}));
    EXPECT_EQ(AcbrCTeImprimirDactePdf(kXml), QStringLiteral("C:\\PDF\\x.pdf"));
    liga(cenario({regra("CTe.ImprimirDACTePDF", {{"resposta", "ERRO: Falha\r\n"}})}));
    EXPECT_EQ(AcbrCTeImprimirDactePdf(kXml), QStringLiteral("ERRO: Falha"));
    liga(cenario({regra("CTe.ImprimirDACTePDF", {{"resposta", "ok: Arquivo criado em: C:\\PDF\\x.pdf\r\n"}})}));
    EXPECT_EQ(AcbrCTeImprimirDactePdf(kXml), QStringLiteral("ok: Arquivo criado em: C:\\PDF\\x.pdf"));
}

TEST_F(ComandosTest, RegraDoEmail)
{
    liga();
    EXPECT_EQ(AcbrCTeEnviarEmail(QStringLiteral("cliente@exemplo.com.br"), kXml), QStringLiteral("RETORNO: OK: ENVIADO"));
    // The answer is set to Windows-1252 because this command does not decode UTF-8: the two bytes
    // of an accented letter would come out as two characters. Upper-casing must also reach that
    // letter, as in "conexão" giving "CONEXÃO". An error has no "RETORNO: " in front, unlike a
    // success.
    liga(cenario({regra("CTE.ENVIAREMAIL", {{"resposta", "Erro: sem conexão\r\n"}})},
                 QStringLiteral("windows-1252")));
    EXPECT_EQ(AcbrCTeEnviarEmail(QStringLiteral("cliente@exemplo.com.br"), kXml), QStringLiteral("ERRO: SEM CONEXÃO"));
    liga(cenario({regra("CTE.ENVIAREMAILEVENTO", {{"resposta", "ERRO: Sem anexo\r\n"}})},
                 QStringLiteral("windows-1252")));
    EXPECT_EQ(AcbrCTeEnviarEmailEvento(QStringLiteral("cliente@exemplo.com.br"), kEventoXml, kXml),
              QStringLiteral("ERRO: SEM ANEXO"));
    // The cancellation is upper-cased and not decoded either.
    liga(cenario({regra("CTE.CANCELARCTE", {{"resposta", "Erro: rejeição\r\n"}})}, QStringLiteral("windows-1252")));
    EXPECT_EQ(AcbrCTeCancelar(kChave, QStringLiteral("motivo")), QStringLiteral("ERRO: REJEIÇÃO"));
}

TEST_F(ComandosTest, RespostaEmUtf8Decodificada)
{
    liga(cenario({regra("CTE.CONSULTARCTE", {{"resposta", "OK: Situação: autorizado\r\nlinha 2\r\n"}})}));
    // The final line break is dropped and the one between the lines is kept.
    EXPECT_EQ(AcbrCTeConsultar(kXml), QStringLiteral("OK: Situação: autorizado\r\nlinha 2"));
}

TEST_F(ComandosTest, InutilizacaoComOModeloEmQuarto)
{
    liga();
    AcbrCTeInutilizar(QStringLiteral("11222333000181"), QStringLiteral("Falha na numeracao"), QStringLiteral("26"),
                      QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("57"));
    // The caller gives the model last, and the request puts 57 fourth, right after the year. The
    // CNPJ and the reason are quoted, the numbers are not.
    EXPECT_EQ(monitor->recebidos().last().bytes,
              QByteArray("CTE.INUTILIZARCTE(\"11222333000181\",\"Falha na numeracao\",26,57,1,10,12)\r\n"));
}

TEST_F(ComandosTest, CartaDeCorrecaoOcupaAsLinhasDoEvento)
{
    liga();
    const QString evento = EventoDeUmCampo();
    // The whole text is pinned, including the blank after the equals sign in the first three lines
    // of the detail section and its absence in nroItemAlterado.
    EXPECT_EQ(evento, QStringLiteral("\r\nidLote=1\r\n[EVENTO001]\r\nchCTe=") + kChave
                          + QStringLiteral("\r\ncOrgao=35\r\nCNPJ=11222333000181\r\ndhEvento=02/03/2026 07:05:09\r\n"
                                           "tpEvento=110110\r\nnSeqEvento=1\r\n[DETEVENTO001]\r\n"
                                           "grupoAlterado= ide\r\ncampoAlterado= natOp\r\n"
                                           "valorAlterado= PRESTACAO DE SERVICO\r\nnroItemAlterado=1\r\n"));
    AcbrCTeCartaCorrecao(evento);
    ASSERT_EQ(monitor->recebidos().size(), 1);
    // The event's opening line break ends the [EVENTO] line put before it. The sections then
    // travel as one quoted argument spread over several lines, with a single closing quote.
    EXPECT_EQ(monitor->recebidos().last().bytes, "CTE.CARTADECORRECAO(\"[EVENTO]" + evento.toLatin1() + "\")\r\n");
}

TEST_F(ComandosTest, LimitesComORelogioFixo)
{
    // The configured limit is 90 seconds, yet the cancellation gives up after 30 and the e-mail
    // after 10. Of the three commands tried, only the service status follows the setting.
    platform::Instalacao::setValor(nfe::monitor::ChaveLimiteMonitor, "90");
    liga(cenario({regra("", {{"naoRetira", true}})}));
    EXPECT_EQ(AcbrCTeCancelar(kChave, QStringLiteral("motivo"), true),
              QStringLiteral("TIMEOUT: C:\\ACBrMonitorPLUS\\SAI\\CANCELAR_CAIXA01_020326070509-resp.txt"));
    EXPECT_TRUE(existe(kEnt + "CANCELAR_CAIXA01_020326070509.txt"));
    EXPECT_GE(segundosPassados(), 30);
    EXPECT_LE(segundosPassados(), 32);

    qint64 antes = segundosPassados();
    // The previous wait has moved the clock by about half a minute, so the identifier is taken
    // again just before the call.
    QString id = platform::agora().toString(QStringLiteral("ddMMyyHHmmss"));
    EXPECT_EQ(AcbrCTeEnviarEmail(QStringLiteral("a@b.com"), kXml, true),
              "TIMEOUT: C:\\ACBrMonitorPLUS\\SAI\\ENVIAR_EMAIL_CAIXA01_" + id + "-resp.txt");
    EXPECT_GE(segundosPassados() - antes, 10);
    EXPECT_LE(segundosPassados() - antes, 12);

    antes = segundosPassados();
    id = platform::agora().toString(QStringLiteral("ddMMyyHHmmss"));
    EXPECT_EQ(AcbrCTeStatusServico(), "TIMEOUT: C:\\ACBrMonitorPLUS\\SAI\\STATUS_SERVICO_CAIXA01_" + id + "-resp.txt");
    EXPECT_GE(segundosPassados() - antes, 90);
    EXPECT_LE(segundosPassados() - antes, 92);
    // The three unanswered requests, cancellation, e-mail and status, are still in the folder.
    EXPECT_EQ(arquivosEm(kEnt).size(), 3);
}

// nome becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The address is UTF-16 so that an accented letter does not depend on the encoding of
// narrow strings.
struct CasoEmail {
    const char* nome;
    const char16_t* endereco;
    bool valido;
};

// GoogleTest picks this up to show a case by its name; without it, a failure would print the
// structure as bytes.
void PrintTo(const CasoEmail& c, std::ostream* os) { *os << c.nome; }

class EnderecoDeEmail : public testing::TestWithParam<CasoEmail> {};

TEST_P(EnderecoDeEmail, OitoCondicoes)
{
    EXPECT_EQ(ValidaEmailCTe(QString::fromUtf16(GetParam().endereco)), GetParam().valido);
}

INSTANTIATE_TEST_SUITE_P(Enderecos, EnderecoDeEmail, testing::Values(
    CasoEmail{"valido", u"Fiscal.Setor-2_x@Exemplo-Loja.com.BR", true},
    CasoEmail{"curto_valido", u"a@b.c", true},
    CasoEmail{"quatro_caracteres", u"a@.b", false},
    CasoEmail{"tres_caracteres", u"a@b", false},
    CasoEmail{"sem_arroba", u"fiscal.exemplo.com", false},
    CasoEmail{"arroba_no_fim", u"fiscal.exemplo@", false},
    CasoEmail{"segunda_arroba", u"fiscal@exemplo@com.br", false},
    CasoEmail{"segunda_arroba_no_fim", u"fiscal@exemplo.com@", false},
    CasoEmail{"ponto_apos_arroba", u"fiscal@.exemplo.com", false},
    CasoEmail{"sem_ponto_apos_arroba", u"fiscal.setor@exemplo", false},
    CasoEmail{"sem_ponto", u"fiscal@exemplo", false},
    CasoEmail{"comeca_com_ponto", u".fiscal@exemplo.com", false},
    CasoEmail{"primeiro_ponto_no_fim", u"fiscal@exemplo.", false},
    CasoEmail{"ponto_so_antes_da_arroba", u"f.iscal@exemplo", false},
    CasoEmail{"ultimo_ponto_no_fim_com_outro_antes", u"fiscal@exemplo.com.", true},
    CasoEmail{"com_branco", u"fiscal @exemplo.com", false},
    CasoEmail{"com_acento", u"joão@exemplo.com", false},
    CasoEmail{"com_aspas", u"a\"b@exemplo.com", false},
    CasoEmail{"com_quebra", u"a@exemplo.com\r\n", false},
    CasoEmail{"vazio", u"", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ComandosTest, ArgumentosRuinsNuncaFazemOutroComando)
{
    liga();
    // Holds what could end an argument or a request: a quote, a closing parenthesis with a comma,
    // and line breaks around a second command.
    const QString veneno = QStringLiteral("Erro \"grave\"),CTE.ATIVO(\r\nCTE.STATUSSERVICO\r\n)");
    AcbrCTeCancelar(kChave + QStringLiteral("\")"), veneno);
    QByteArray pedido = monitor->recebidos().last().bytes;
    // Quotes and line breaks are gone while the parentheses and commas stay, now inside the quoted
    // argument. The request remains one command on one line.
    EXPECT_EQ(pedido, QByteArray("CTE.CANCELARCTE(\"") + kChave.toLatin1() + QByteArray(")\",\"Erro grave),CTE.ATIVO("
                                                                                   "CTE.STATUSSERVICO)\")\r\n"));
    // The arguments written without quotes are reduced to their digits, so "26),(1" becomes 261: a
    // wrong number, but still a single argument. The CNPJ merely loses its quote, 112"22 giving
    // 11222.
    AcbrCTeInutilizar(QStringLiteral("112\"22"), veneno, QStringLiteral("26),(1"), QStringLiteral("1\r\n"),
                      QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("\"57\""));
    EXPECT_EQ(monitor->recebidos().last().bytes,
              "CTE.INUTILIZARCTE(\"11222\",\"Erro grave),CTE.ATIVO(CTE.STATUSSERVICO)\",261,57,1,10,12)\r\n");

    // A path with a quote is no file: refused before anything is written.
    const qsizetype antes = monitor->recebidos().size();
    EXPECT_EQ(AcbrCTeValidar(kXml + QStringLiteral("\",\"x")), "ERRO: ARQUIVO '" + kXml + "\",\"x' NÃO ENCONTRADO.");
    EXPECT_EQ(monitor->recebidos().size(), antes);

    // A long address that passes the checks goes whole, as one argument.
    const QString longo = QString(280, QLatin1Char('a')) + QStringLiteral("@exemplo.com.br");
    ASSERT_EQ(longo.size(), 295);
    EXPECT_EQ(AcbrCTeEnviarEmail(longo, kXml), QStringLiteral("RETORNO: OK: ENVIADO"));
    EXPECT_EQ(monitor->recebidos().last().bytes,
              "CTE.ENVIAREMAIL(\"" + longo.toLatin1() + "\",\"" + kXml.toLatin1() + "\",\"1\")\r\n");
    const QString trezentos = QString(300, QLatin1Char('a'));
    EXPECT_EQ(AcbrCTeEnviarEmail(trezentos, kXml), QStringLiteral("ERRO: EMAIL '") + trezentos + QStringLiteral("' É INVALIDO."));

    // A correction-letter value with line breaks adds no key to the event.
    const QString det = DetEventoCTe(QStringLiteral("001"), QStringLiteral("ide"), QStringLiteral("natOp"),
                                     QStringLiteral("VENDA\r\n[DETEVENTO002]\r\ncampoAlterado= x"), QStringLiteral("1"));
    // CR and LF are replaced one by one, so a CR LF leaves two blanks and the imitation section
    // stays within valorAlterado.
    EXPECT_EQ(det, QStringLiteral("[DETEVENTO001]\r\ngrupoAlterado= ide\r\ncampoAlterado= natOp\r\n"
                                  "valorAlterado= VENDA  [DETEVENTO002]  campoAlterado= x\r\nnroItemAlterado=1\r\n"));
}

TEST_F(ComandosTest, TextoDeDadosDeUmMegaVaiInteiroComoUmArgumento)
{
    liga();
    QString dados = QStringLiteral("[ide]\r\ncUF=35\r\nnCT=7\r\n[emit]\r\nCNPJ=11222333000181\r\n[compl]\r\nxObs=");
    // Stops at the first length of at least 1024 * 1024 characters. Each repetition adds quotes,
    // so their removal is checked along the whole text and not just at its start.
    while (dados.size() < 1024 * 1024)
        dados += QStringLiteral("obs \"citada\" (x), ");
    dados += QStringLiteral("\r\n");
    const QString r = AcbrCTeCriar(dados, true);
    EXPECT_TRUE(r.startsWith(QStringLiteral("OK: C:\\ACBrMonitorPLUS\\Arqs\\11222333000181\\CTe\\35"))) << r.left(200).toStdString();
    const QByteArray pedido = monitor->recebidos().last().bytes;
    // Only the quotes are removed. The line breaks must stay, unlike in a cancellation's reason,
    // because the data are sections and keys that the monitor reads line by line.
    EXPECT_EQ(pedido, "CTE.CRIARCTE(\"" + core::paraCp1252(QString(dados).remove(u'"')) + "\")\r\n");
    EXPECT_EQ(monitor->recebidos().size(), 1);
}

TEST_F(ComandosTest, CTeRodoviarioCriadoPeloMonitor)
{
    // The other tests here run without a database; this one connects it before ComporCTeRodoviario
    // is called. The state is given as SP, and the key is expected to begin with its code, 35.
    testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
    liga();
    CTeRodoviario c;
    c.ide.ufEmitente = QStringLiteral("SP");
    c.ide.serie = QStringLiteral("1");
    c.ide.nCT = QStringLiteral("77");
    c.emitente.documento = QStringLiteral("11.222.333/0001-81");
    c.emitente.nome = QStringLiteral("TRANSPORTES \"ESTRELA\"");
    const SecaoCTe dados = ComporCTeRodoviario(c);
    const QString r = AcbrCTeCriar(dados.texto);
    ASSERT_TRUE(r.startsWith(QStringLiteral("OK: "))) << r.toStdString();
    // Drops "OK: ", turns the backslashes so that QFileInfo can split the path on other systems
    // too, and keeps the 44 digits before "-cte.xml".
    const QString chave = QFileInfo(r.mid(4).replace(u'\\', u'/')).fileName().left(44);
    EXPECT_TRUE(chave.startsWith(QStringLiteral("35")));
    // The model follows the first 20 digits: two for the state, four for the year and month, and
    // 14 for the CNPJ.
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("57"));
    // The quotes around the name are removed on the way to the request, since the whole document
    // is one quoted argument.
    EXPECT_TRUE(monitor->recebidos().last().bytes.contains("xNome=TRANSPORTES ESTRELA\r\n"));
}

} // namespace
