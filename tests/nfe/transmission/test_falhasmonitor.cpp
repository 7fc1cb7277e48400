// The transmission run against a monitor that fails: it answers late, writes
// its answer in two goes, answers for another note, is sent the same note
// twice, takes a request and never answers, never takes it, or leaves an empty
// answer. The stand-in monitor runs at each wait step under a temporary drives
// root, with the clock fixed; each case pins what the note ends as, what the
// operator is told and what went to the monitor.
#include "janelanfe.h"
#include "monitornfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registro.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/transmission/abatransmissao.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using janelanfe::cenario;
using janelanfe::regra;
// The clock starts here in every test and moves on as the program waits. The month matters: the
// folder in ASSINADOS ends in 202612, and the key in CHAVE_NOTA_1 carries 2612 after the 35 of the
// UF, so a date in another month would need both changed with it.
const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString ENT = QStringLiteral("C:\\ACBrMonitorPLUS\\ENT\\");
const QString SAI = QStringLiteral("C:\\ACBrMonitorPLUS\\SAI\\");
const QString ASSINADOS = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados\\202612\\");
const QString CERTIFICADO = QStringLiteral("C:\\ACBrMonitorPLUS\\ENT\\ACBR_SET_NFE_CERTIFICADO.TXT");
// The key of note 1/1 of the issuer (UF, month, CNPJ, model, series, number),
// before its emission type, numeric code and check digit.
const QString CHAVE_NOTA_1 = QStringLiteral("NFe3526121122233300018155001000000001");
const char* SELECIONADAS = "DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?";
const char* AUTORIZADO = "100-Autorizado o uso da NF-e";
// The 30 seconds in this text come from the limit the fixture writes under ChaveLimiteMonitor, so
// the two must change together.
const char* SEM_RESPOSTA = "O monitor ACBr não respondeu dentro do limite de 30 segundos; a nota não foi alterada.";
QString semTitulo() { return platform::programTitle(); }

// The fields stand in the order of the columns selected in le, which fills them by position.
struct Nota {
    QString situacao, status, recibo, chave, envio;
};

struct FalhasMonitorTest : testing::Test, janelanfe::JanelaNfe {
    testsupport::AmbienteTemporario amb;
    // Empty until liga is called, so the wait step has to test it. The helpers that read requests
    // dereference it without a test and may be called only after liga.
    std::optional<MonitorNfe> monitor;
    std::function<void()> aCadaPasso;   // a test's look at each wait step, after the monitor's

    FalhasMonitorTest()
    {
        // Set before the program is started on the next line, so that the start already works on
        // the temporary registry file.
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database is shared through one instance, so rows left by an earlier test are cleared
        // before the fixed ones are written.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CLIENTES", "CUPOM_NFE", "CONFIGURA",
                              "ESTADOS", "CIDADES", "PRODUTOS", "DUPLICATA_NFE", "NOTA_FISCAL_ELETRONICA_RETIRADA",
                              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS",
                              "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_DIRETORIO_NFE_APP) VALUES ('N', '')");
        // Has to follow the INSERT into CONFIGURA, so that the settings are taken from the row
        // just written and not from an earlier test.
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
        nfe::entry::reiniciaEstadoNFe();
        platform::Instalacao::setValor(nfe::monitor::ChaveLimiteMonitor, "30");
        platform::fixaAgora(AGORA);
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        // The monitor acts first and the test looks second, so a look sees the folders as the
        // monitor left them at that step. The lambda holds this, which is why the destructor has
        // to take it out again.
        platform::setPassoDeEspera([this] {
            if (monitor)
                monitor->passo();
            if (aCadaPasso)
                aCadaPasso();
        });
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3509502', 'SP', 'CAMPINAS')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, "
                     "EMP_CID, EMP_IM, EMP_UF, EMP_CEP, EMP_TEL1, EMP_CNAE, EMP_PADRAO_NFE) VALUES (1, "
                     "'Comércio Ação Ltda', '110.042.490.114', ?, '1', 'Rua das Flores 1234', 'Centro', "
                     "'São Paulo', '', 'SP', '01310-100', '(11) 3333-4444', '4711302', 'S')",
                     {CNPJ});
        // Client 7 is the recipient that nota writes in NFE_DESTINATARIO, and its city code
        // 3509502 is one of the two CIDADES rows above. Product 77 below is likewise the one on
        // the note's item.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLITIPO, CLICNPJ, CLINOM, CLIRAZ, CLIEND, CLIIE, CLIBAI, "
                     "CLICID_COD, CLIUF, CLICEP, CLITEL, CLIEMAIL) VALUES (7, 'J', '60.746.948/0001-12', "
                     "'Mercado Bom', 'Mercado Bom Preço Ltda', 'Av. Brasil 500', 'ISENTO', 'Jardim América', "
                     "'3509502', 'SP', '13010-000', '(19) 3222-1111', 'compras@bom.com.br')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE) VALUES ('77', 'GRAO', 'KG')");
    }
    ~FalhasMonitorTest() override
    {
        // Closed first, while the temporary folders, the wait step and the fixed clock are still
        // in place. Left to the base class, the window would go only after amb and monitor were
        // destroyed.
        dialogo.reset();
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        platform::fixaAgora(std::nullopt);
        core::setArquivoRegistro({});
        core::reiniciaConfiguracaoGeral();
    }

    // A bare note 1/numero of the issuer with one item, not yet transmitted.
    static void nota(int numero, const QString& selecao = "X")
    {
        // SALVO with status N is the starting state that the tests later read as "not altered".
        // The total of 10 agrees with the single item of quantity 1 at 10.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, "
                     "NFE_NATUOPER, NFE_TIPODOC, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, NFE_DESTINATARIO, "
                     "NFE_STATUS, NFE_SITUACAO, NFE_SELECAO, NFE_TOTALNOTA) VALUES (1, ?, '1', "
                     "'2026-12-16 09:00:00', 'Venda', '1-Saida', '1-Normal', 'SP', 'C', '7', 'N', 'SALVO', ?, 10)",
                     {numero, selecao});
        // The item is tied to its note by series and number in one code: three digits of series,
        // then the number padded to nine, so note 1 gives 001000000001.
        core::InsereVarios(cx(), "ITEM_NFE",
                           {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_DESCRICAO",
                            "ITEMNFE_CST", "ITEMNFE_QTD", "ITEMNFE_PRODVALUNI", "ITEMNFE_PRODVALTOT"},
                           {{QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0')), "1", "1", "77", "GRAO",
                             "41", "1", "10", "10"}});
    }

    static Nota le(int numero)
    {
        const core::Registros r = cx().consulta("SELECT NFE_SITUACAO, NFE_STATUS, NFE_RECIBO, NFE_CHAVEACESSO, "
                                                "NFE_ENVIO_ACBR FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = 1 AND "
                                                "NFE_NUMERO = ?",
                                                {numero});
        // A missing row gives a situation that no test expects, so a lost note fails the
        // comparison instead of passing as an empty one.
        if (r.eof())
            return {"<none>", "", "", "", ""};
        return {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)};
    }

    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        return *monitor;
    }

    // The question of TRANSMITIR NOTA SELECIONADA, answered Yes.
    static ScriptedInteraction& sim(ScriptedInteraction& roteiro)
    {
        // Returns the script itself, so that a test can chain the box it expects after the
        // question.
        return roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    }
    // TRANSMITIR NOTA SELECIONADA pressed with note 1 marked.
    void transmite()
    {
        // The mark is written again at each call, and before the list is loaded, so a second
        // transmission in the same test starts from the same selection. Other notes lose their
        // mark, which keeps note 2 out of the run. The script of answers must exist before this is
        // called, because the click goes through the whole transmission before it returns.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = IF(NFE_NUMERO = 1, 'X', '')");
        aba().ListaNotasNaoTransmitidas(CNPJ);
        frm->findChild<QPushButton*>("CMDEXPORTASELEC")->click();
    }
    // Moves the clock on while the stand-in keeps working, the program idle.
    static void espera(int ms)
    {
        // The comparison includes the end, so one step more than asked is made: espera(20000)
        // waits 201 times 100 ms, 20.1 seconds. An answer due exactly at the end is thus already
        // written on return.
        for (int passado = 0; passado <= ms; passado += 100)
            platform::aguarda(100);
    }

    QList<MonitorNfe::Recebido> pedidos(const QString& prefixo) const { return janelanfe::pedidos(*monitor, prefixo); }
    // The send requests the stand-in took (the issuer's UF sends in one step).
    QList<MonitorNfe::Recebido> envios() const
    {
        QList<MonitorNfe::Recebido> l;
        // Files with this prefix carry other commands too, such as NFE.Ativo, so the content
        // decides what counts as a send.
        for (const MonitorNfe::Recebido& r : pedidos("ACBR_CRIAR_NFE_"))
            if (r.bytes.startsWith("NFE.CriarEnviarNFe("))
                l << r;
        return l;
    }
    static bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }
    // Drops the four characters of ".TXT" before adding the ending: ACBR_X.TXT is answered in
    // ACBR_X-resp.TXT. The name passed in must therefore carry its extension.
    static QString resposta(const QString& pedido) { return SAI + pedido.chopped(4) + "-resp.TXT"; }
    static bool chaveDaNota1(const QString& chave)
    {
        // The prefix holds 34 digits and the pattern asks for exactly ten more: one of emission
        // type, eight of numeric code and the check digit, 44 in all. Those ten are left open
        // because the test does not fix the numeric code.
        return QRegularExpression("^" + CHAVE_NOTA_1 + "\\d{10}$").match(chave).hasMatch();
    }
    // The protocol an answer file carries.
    QString protocoloDaResposta(const QString& pedido) const
    {
        // The line breaks on both sides make the field a whole line, so a name that merely ends in
        // NProt does not match. At least one digit is required; otherwise the result is a text
        // that no receipt equals.
        const QRegularExpressionMatch m =
            QRegularExpression("\r\nNProt=(\\d+)\r\n").match(QString::fromUtf8(amb.le(resposta(pedido))));
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
    }
    // The protocol the stand-in's authority keeps for the one note it holds.
    QString protocoloDaAutoridade() const
    {
        const QJsonObject notas = QJsonDocument::fromJson(amb.le("C:\\ACBrMonitorPLUS\\Arqs\\estado-substituto.json"))
                                      .object()
                                      .value("notas")
                                      .toObject();
        return notas.size() == 1 ? notas.begin()->toObject().value("nProt").toString() : QStringLiteral("<none>");
    }
};

} // namespace

// ---------------------------------------------------------------- late, half-written

TEST_F(FalhasMonitorTest, RespostaTardiaELidaAntesDeEnviarDeNovo)
{
    nota(1);
    // At 45 seconds the answer falls after the limit of 30, so the first run ends without it.
    liga(cenario({regra("NFE.CriarEnviarNFe", {{"atrasoMs", 45000}})}));
    abre();
    {
        ScriptedInteraction roteiro;
        sim(roteiro).expect(Icon::Information, semTitulo(), SEM_RESPOSTA, Button::Ok);
        transmite();
        roteiro.verifyDone();
    }
    // A fatal check, since the next line takes the first element.
    ASSERT_EQ(envios().size(), 1);
    const QString pedido = envios()[0].nome;
    const Nota depois = le(1);
    EXPECT_EQ(depois.situacao, "SALVO");
    EXPECT_EQ(depois.status, "N");
    EXPECT_EQ(depois.envio, pedido) << "the send stays on the note until its answer is read";

    // The run has used about 30 seconds and this adds 20.1, which passes the 45 of the delay.
    espera(20000);
    ASSERT_TRUE(existe(resposta(pedido))) << "the authorisation came after the wait ended";
    {
        ScriptedInteraction roteiro;
        sim(roteiro).expect(Icon::Information, "RETORNO", AUTORIZADO, Button::Ok);
        transmite();
        roteiro.verifyDone();
    }
    EXPECT_EQ(envios().size(), 1) << "the waiting answer is read; nothing is sent again";
    EXPECT_TRUE(pedidos("CONSULTAR_NFE_").isEmpty());
    const Nota n = le(1);
    EXPECT_EQ(n.situacao, "AUTORIZADO");
    EXPECT_EQ(n.status, "S");
    EXPECT_TRUE(chaveDaNota1(n.chave)) << n.chave.toStdString();
    // The receipt is compared with the answer file itself, which shows that the note was filled
    // from that file and not from a second exchange.
    EXPECT_EQ(n.recibo, protocoloDaResposta(pedido));
    EXPECT_EQ(n.envio, "");
    // The file is named by the 44 digits alone, so mid(3) takes off the leading "NFe" of the
    // stored key.
    EXPECT_TRUE(existe(ASSINADOS + n.chave.mid(3) + "-nfe.xml"));
}

TEST_F(FalhasMonitorTest, RespostaEscritaEmDuasVezesSoELidaInteira)
{
    struct Caso {
        const char* nome;
        int restoMs;   // the rest of the answer comes this long after its first part
        bool dentroDoLimite;
    };
    for (const Caso& c : {Caso {"finished 3 s later", 3000, true}, Caso {"finished after the limit", 60000, false}}) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM ITEM_NFE");
        // The cases share one temporary root. Signed files and rows of the case before are removed
        // so that they cannot satisfy the checks of this one.
        QDir(platform::caminho(ASSINADOS)).removeRecursively();
        nota(1);
        // The first part stops inside the status code: of "CStat=100" only "CStat=10" is on disk.
        // A reader that took the file as soon as it appeared would see code 10 and treat the note
        // as refused. The rest comes after 3 seconds, within the limit, or after 60, past it.
        liga(cenario({regra("NFE.CriarEnviarNFe", {{"parcialAte", "CStat=10"}, {"restoMs", c.restoMs}})}));
        abre();
        {
            ScriptedInteraction roteiro;
            if (c.dentroDoLimite)
                sim(roteiro).expect(Icon::Information, "RETORNO", AUTORIZADO, Button::Ok);
            else
                sim(roteiro).expect(Icon::Information, semTitulo(), testsupport::qualquer, Button::Ok);
            transmite();
            roteiro.verifyDone();
            ASSERT_EQ(envios().size(), 1);
            if (!c.dentroDoLimite) {
                // The box was accepted with any text because it names the request, which is known
                // only after the run. Message 0 is the question, so message 1 is the one compared
                // here.
                EXPECT_EQ(roteiro.messages().value(1).text,
                          "A resposta " + resposta(envios()[0].nome)
                              + " do monitor ACBr ficou incompleta até o limite de 30 segundos; a nota não foi "
                                "alterada.");
            }
        }
        if (!c.dentroDoLimite) {
            EXPECT_EQ(le(1).situacao, "SALVO") << "never REJEITADO from \"10\"";
            EXPECT_EQ(le(1).status, "N");
            // About 30 seconds of the run plus 40.1 here pass the 60 after which the rest is
            // written, so the next run finds a whole file.
            espera(40000);
            ScriptedInteraction roteiro;
            sim(roteiro).expect(Icon::Information, "RETORNO", AUTORIZADO, Button::Ok);
            transmite();
            roteiro.verifyDone();
        }
        // One send in both cases: in the second, the later run finished with the answer already
        // waiting.
        EXPECT_EQ(envios().size(), 1);
        const Nota n = le(1);
        EXPECT_EQ(n.situacao, "AUTORIZADO");
        EXPECT_EQ(n.status, "S");
        EXPECT_TRUE(chaveDaNota1(n.chave)) << n.chave.toStdString();
        EXPECT_EQ(n.recibo, protocoloDaResposta(envios()[0].nome));
        EXPECT_EQ(n.envio, "");
        dialogo.reset();
    }
}

// ---------------------------------------------------------------- another note's answer

TEST_F(FalhasMonitorTest, RespostaDeOutraNotaNaoGravaNadaNestaNemNaOutra)
{
    nota(1);
    nota(2, "");
    liga(cenario({regra("NFE.CriarEnviarNFe", {{"paraNumero", "2"}})}));
    abre();
    {
        ScriptedInteraction roteiro;
        sim(roteiro).expect(Icon::Warning, "RETORNO",
                            "A resposta do monitor ACBr é da nota de série 001, número 000000002, do CNPJ "
                            "11222333000181, e não desta nota de série 001, número 000000001; nada foi gravado nesta "
                            "nota.",
                            Button::Ok);
        transmite();
        roteiro.verifyDone();
    }
    ASSERT_EQ(envios().size(), 1);
    for (int numero : {1, 2}) {
        SCOPED_TRACE(numero);
        const Nota n = le(numero);
        EXPECT_EQ(n.situacao, "SALVO");
        EXPECT_EQ(n.status, "N");
        EXPECT_EQ(n.chave, "");
        EXPECT_EQ(n.recibo, "");
        // Unlike a late answer, this one was read, so the mark of the send is cleared and the next
        // run is free to send the note again.
        EXPECT_EQ(n.envio, "");
    }
    EXPECT_TRUE(existe(resposta(envios()[0].nome))) << "the answer file stays for its own note";
    EXPECT_TRUE(QDir(platform::caminho(ASSINADOS)).entryList(QDir::Files).isEmpty());

    // The note is not stuck: a monitor answering for it authorises it with its own key.
    liga();
    ScriptedInteraction roteiro;
    sim(roteiro).expect(Icon::Information, "RETORNO", AUTORIZADO, Button::Ok);
    transmite();
    roteiro.verifyDone();
    EXPECT_EQ(le(1).situacao, "AUTORIZADO");
    EXPECT_TRUE(chaveDaNota1(le(1).chave)) << le(1).chave.toStdString();
    // Note 2 was never marked for transmission, so it keeps its state even after note 1 is
    // authorised.
    EXPECT_EQ(le(2).situacao, "SALVO");
}

// ---------------------------------------------------------------- sent twice

TEST_F(FalhasMonitorTest, DuplicidadeDeNotaAutorizadaTerminaAutorizadaComOProtocoloDaPrimeira)
{
    nota(1);
    QJsonObject atrasado = cenario({regra("NFE.CriarEnviarNFe", {{"atrasoMs", 45000}})});
    // With this set, a second send of an authorised note is refused with code 204 instead of being
    // authorised again.
    atrasado.insert("duplicidade", true);
    liga(atrasado);
    abre();
    {
        ScriptedInteraction roteiro;
        sim(roteiro).expect(Icon::Information, semTitulo(), SEM_RESPOSTA, Button::Ok);
        transmite();
        roteiro.verifyDone();
    }
    // The authorisation lost, and the note without the send's mark (sent by a
    // program that did not keep it): the next run sends it again.
    espera(20000);
    ASSERT_EQ(envios().size(), 1);
    // Kept now, because the next step deletes the file it is read from.
    const QString primeiro = protocoloDaResposta(envios()[0].nome);
    ASSERT_NE(primeiro, "<none>");
    ASSERT_TRUE(QFile::remove(platform::caminho(resposta(envios()[0].nome))));
    // Both traces have to go, the answer file and the mark. With the mark still on the note, the
    // run would follow up the first send instead of making a second one, and the duplicate would
    // not arise.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ENVIO_ACBR = NULL");
    QJsonObject semAtraso = cenario();
    semAtraso.insert("duplicidade", true);
    monitor.emplace(amb.drives(), semAtraso);   // a restart: it remembers what it authorised
    {
        ScriptedInteraction roteiro;
        sim(roteiro).expect(Icon::Information, "RETORNO", AUTORIZADO, Button::Ok);
        transmite();
        roteiro.verifyDone();
    }
    ASSERT_EQ(envios().size(), 1) << "the restarted stand-in took one more send";
    EXPECT_TRUE(amb.le(resposta(envios()[0].nome)).contains("CStat=204")) << "refused as a duplicate";
    EXPECT_EQ(pedidos("CONSULTAR_NFE_").size(), 1) << "the duplicate answer made the run ask for the note";
    const Nota n = le(1);
    EXPECT_EQ(n.situacao, "AUTORIZADO");
    EXPECT_EQ(n.status, "S");
    EXPECT_TRUE(chaveDaNota1(n.chave)) << n.chave.toStdString();
    // The refusal with 204 does not end the note: the run asks for it and takes the protocol of
    // the authorisation given before.
    EXPECT_EQ(n.recibo, primeiro) << "the first send's protocol";
    EXPECT_EQ(n.envio, "");
    EXPECT_TRUE(existe(ASSINADOS + n.chave.mid(3) + "-nfe.xml"));
}

// ---------------------------------------------------------------- taken, never answered

TEST_F(FalhasMonitorTest, EnvioSemRespostaEConsultadoAntesDeIrDeNovo)
{
    struct Caso {
        const char* nome;
        QJsonObject consulta;   // the stand-in's rule for the consultation (none: the note's own state)
        const char* mensagem;   // what the second run shows
        Icon icone;
        bool titulada;          // titled "RETORNO" (else the program's title)
        int reenvios;           // send requests of the second run
        const char* situacao;
        bool marcaFica;
    };
    // In the first case the authority already holds the note, so its protocol is taken and nothing
    // is sent. In the second, code 217 says that it does not know the note, so one new send is
    // made. In the third, the question itself fails; whether the note was authorised stays open,
    // so it is neither sent nor altered and the mark remains for another try.
    const Caso casos[] = {
        {"the authority holds it", {}, AUTORIZADO, Icon::Information, true, 0, "AUTORIZADO", false},
        {"the authority never got it",
         regra("NFE.ConsultarNFe", {{"cStat", "217"}, {"xMotivo", "Rejeição: NF-e não consta na base de dados"}}),
         AUTORIZADO, Icon::Information, true, 1, "AUTORIZADO", false},
        {"the consultation fails", regra("NFE.ConsultarNFe", {{"erro", "ERRO: Falha na comunicação com a SEFAZ"}}),
         "ERRO: Falha na comunicação com a SEFAZ", Icon::Critical, false, 0, "SALVO", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM ITEM_NFE");
        QDir(platform::caminho(ASSINADOS)).removeRecursively();
        QFile::remove(platform::caminho("C:\\ACBrMonitorPLUS\\Arqs\\estado-substituto.json"));
        nota(1);
        liga(cenario({regra("NFE.CriarEnviarNFe", {{"naoResponde", true}})}));
        abre();
        {
            ScriptedInteraction roteiro;
            sim(roteiro).expect(Icon::Information, semTitulo(), SEM_RESPOSTA, Button::Ok);
            transmite();
            roteiro.verifyDone();
        }
        ASSERT_EQ(envios().size(), 1);
        const QString pedido = envios()[0].nome;
        // Read before the restart, since in the second case the note is sent again and gets its
        // protocol from that answer.
        const QString daAutoridade = protocoloDaAutoridade();
        EXPECT_EQ(le(1).envio, pedido);

        // Restarted, the monitor answers again.
        QJsonArray regras;
        // An empty object means that no rule is wanted, so it is left out of the list rather than
        // added as a rule without content.
        if (!c.consulta.isEmpty())
            regras << c.consulta;
        liga(cenario(regras));
        {
            ScriptedInteraction roteiro;
            sim(roteiro).expect(c.icone, c.titulada ? QStringLiteral("RETORNO") : semTitulo(), c.mensagem,
                                Button::Ok);
            transmite();
            roteiro.verifyDone();
        }
        ASSERT_EQ(pedidos("CONSULTAR_NFE_").size(), 1) << "the authority is asked first";
        EXPECT_TRUE(pedidos("CONSULTAR_NFE_")[0].bytes.contains(CHAVE_NOTA_1.mid(3).toLatin1()))
            << "with the XML the monitor made of this note";
        ASSERT_EQ(envios().size(), c.reenvios);
        const Nota n = le(1);
        EXPECT_EQ(n.situacao, c.situacao);
        if (QString(c.situacao) == "AUTORIZADO") {
            EXPECT_TRUE(chaveDaNota1(n.chave)) << n.chave.toStdString();
            // After a new send the receipt must be the protocol in that send's answer; without
            // one, it must be the protocol the authority gave at the first.
            EXPECT_EQ(n.recibo, c.reenvios ? protocoloDaResposta(envios()[0].nome) : daAutoridade);
        } else {
            EXPECT_EQ(n.recibo, "");
        }
        EXPECT_EQ(n.envio, c.marcaFica ? pedido : QString()) << "a failed consultation keeps the mark";
        dialogo.reset();
    }
}

// ---------------------------------------------------------------- what each end says

TEST_F(FalhasMonitorTest, CadaFimSemRespostaDizOQueHouve)
{
    struct Caso {
        const char* nome;
        QJsonObject regra;
        std::function<QString(const QString& pedido)> mensagem;
        int segundos;     // how long the run waited, at least
        bool marcaFica;   // the send stays on the note (its answer may still come)
    };
    // A request that was not taken is given up after 10 seconds and deleted, so no answer can come
    // and the mark is cleared. Once the request is taken, the run waits the full 30 seconds, even
    // with an empty file there from second 2, and keeps the mark because an answer may still
    // arrive.
    const Caso casos[] = {
        {"never taken", regra("NFE.CriarEnviarNFe", {{"naoRetira", true}}),
         [](const QString& pedido) {
             return "O monitor ACBr não retirou o pedido " + ENT + pedido
                 + " em 10 segundos e o pedido foi apagado; verifique se o monitor está em execução. A nota não foi "
                   "alterada.";
         },
         10, false},
        {"empty answer", regra("NFE.CriarEnviarNFe", {{"resposta", ""}, {"atrasoMs", 2000}}),
         [](const QString& pedido) {
             return "O monitor ACBr deixou a resposta " + resposta(pedido)
                 + " vazia até o limite de 30 segundos; a nota não foi alterada.";
         },
         30, true},
        {"taken, no answer", regra("NFE.CriarEnviarNFe", {{"naoResponde", true}}),
         [](const QString&) { return QString::fromUtf8(SEM_RESPOSTA); }, 30, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM ITEM_NFE");
        QDir(platform::caminho(ASSINADOS)).removeRecursively();
        nota(1);
        liga(cenario({c.regra}));
        abre();
        QString deixado;   // a request the stand-in does not take
        // A request that is not taken does not show up in envios() and is deleted before the run
        // ends, so its name has to be caught during the wait. The lambda refers to a local of this
        // round and is cleared right after the run.
        aCadaPasso = [&] {
            const QStringList l = QDir(platform::caminho(ENT)).entryList({"ACBR_CRIAR_NFE_*.TXT"}, QDir::Files);
            if (deixado.isEmpty() && !l.isEmpty())
                deixado = l.first();
        };
        // Taken after the window is open, so that its own exchanges with the monitor do not count
        // in the time measured.
        const QDateTime inicio = platform::agora();
        ScriptedInteraction roteiro;
        sim(roteiro).expect(Icon::Information, semTitulo(), testsupport::qualquer, Button::Ok);
        transmite();
        roteiro.verifyDone();
        aCadaPasso = {};
        const QString pedido = envios().isEmpty() ? deixado : envios()[0].nome;
        ASSERT_FALSE(pedido.isEmpty());
        EXPECT_EQ(roteiro.messages().value(1).text, c.mensagem(pedido));
        EXPECT_GE(inicio.secsTo(platform::agora()), c.segundos);
        // The bounds are 10 to under 15 seconds for the untaken request and 30 to under 35 for the
        // others. They are measured on the program's clock, so the speed of the machine does not
        // enter.
        EXPECT_LT(inicio.secsTo(platform::agora()), c.segundos + 5);
        const Nota n = le(1);
        EXPECT_EQ(n.situacao, "SALVO");
        EXPECT_EQ(n.status, "N");
        EXPECT_EQ(n.envio, c.marcaFica ? pedido : QString());
        EXPECT_FALSE(existe(ENT + pedido));
        dialogo.reset();
    }
}

// A request left in the input folder by a program that ended before the
// monitor took it is withdrawn, and the note sent anew.
TEST_F(FalhasMonitorTest, PedidoDeixadoSemRetiradaESubstituido)
{
    nota(1);
    const QString deixado = "ACBR_CRIAR_NFE_CAIXA01_161226173000.TXT";
    amb.escreve(ENT + deixado, "NFE.CriarEnviarNFe(C:\\RAZ633\\ANTIGO.ini,1,1,1)\r\n");
    // The mark ties the note to the old request, as if the earlier program had ended while waiting
    // for it.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ENVIO_ACBR = ?", {deixado});
    // While the run checks the monitor, the old request is not taken (as by a monitor stopped then).
    liga(cenario({regra("NFE.CriarEnviarNFe", {{"contem", "ANTIGO"}, {"naoRetira", true}})}));
    abre();
    ScriptedInteraction roteiro;
    sim(roteiro).expect(Icon::Information, "RETORNO", AUTORIZADO, Button::Ok);
    transmite();
    roteiro.verifyDone();
    EXPECT_FALSE(existe(ENT + deixado));
    // The one send taken has another name, so the old request was withdrawn without ever reaching
    // the monitor.
    ASSERT_EQ(envios().size(), 1);
    EXPECT_NE(envios()[0].nome, deixado);
    EXPECT_EQ(le(1).situacao, "AUTORIZADO");
    EXPECT_EQ(le(1).envio, "");
}

// ---------------------------------------------------------------- the certificate request

TEST_F(FalhasMonitorTest, PedidoDeCertificadoDeixadoSaiAoLigarEAoAbrirAJanela)
{
    const QByteArray senha = "NFe.SetCertificado(\"5F3A00C1D2\", \"Senh@DoCertificado-7731\")\r\n";
    const QString outro = ENT + "ACBR_CRIAR_NFE_CAIXA02_171226095959.TXT";   // another workstation's

    amb.escreve(CERTIFICADO, senha);
    amb.escreve(outro, "NFE.Ativo\r\n");
    programa::LigaPrograma();
    EXPECT_FALSE(existe(CERTIFICADO)) << "removed at start";
    EXPECT_TRUE(existe(outro)) << "nothing else";
    QFile::remove(platform::caminho(outro));

    // Left again while the program runs, then the NF-e window opens: gone
    // before the monitor's first look at the window's first request.
    amb.escreve(CERTIFICADO, senha);
    liga();
    // Stays empty if no wait step happens, which keeps "the window asked nothing" apart from "the
    // file was gone".
    std::optional<bool> naPrimeiraVolta;
    // Replaces the fixture's wait step, because here the look must come before the monitor acts:
    // the monitor's own step could take the file and hide that the window had left it there.
    platform::setPassoDeEspera([&] {
        if (!naPrimeiraVolta)
            naPrimeiraVolta = existe(CERTIFICADO);
        monitor->passo();
    });
    abre();
    ASSERT_TRUE(naPrimeiraVolta.has_value()) << "the window asked the monitor something";
    EXPECT_FALSE(*naPrimeiraVolta);
    EXPECT_FALSE(existe(CERTIFICADO));
    ASSERT_FALSE(monitor->recebidos().isEmpty());
    EXPECT_TRUE(monitor->recebidos()[0].bytes.startsWith("NFE.Versao")) << monitor->recebidos()[0].bytes.data();
    // The whole list is searched as well, so the certificate request cannot have reached the
    // monitor at a later step either.
    for (const MonitorNfe::Recebido& r : monitor->recebidos())
        EXPECT_NE(r.nome, "ACBR_SET_NFE_CERTIFICADO.TXT");
}
