// The correction letter driven from the NF-e window's transmission tab, against
// the test server and the monitor stand-in under a temporary drives root, with
// the clock fixed: the event file, the sequence, what is recorded and what is
// not, the PDF and copies, showing a letter again and reading an event XML.
#include "nfe/transmission/abatransmissao.h"
#include "nfe/transmission/cartacorrecao.h"

#include "janelanfe.h"
#include "monitornfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registro.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/caminhos.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::transmission::AbaTransmissao;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using janelanfe::cenario;
using janelanfe::nomeDePedido;
// The expected paths and names below follow from this moment: the month folders end in 202612, the
// identifiers begin with 171226, and the recorded letter carries the date 2026-12-17. Moving the
// clock to another month or minute means changing INI, CCE_MES and MINUTO with it.
const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));
// Stored with punctuation in EMPRESAS, while the event file and the folder names are expected with
// the bare digits of DIGITOS.
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString DIGITOS = QStringLiteral("11222333000181");
// The 44 digits split as 35 (state), 2612 (year and month), 11222333000181 (CNPJ), 55 (model), 001
// (series), 000000123 (number), and ten more. The reading test expects model, series and number
// cut from these positions, so the key must agree with the note that nota(123) inserts.
const QString CHAVE = QStringLiteral("35261211222333000181550010000001231000001236");
const QString INI = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\ini\\202612");
const QString CCE_MES = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados\\202612\\Eventos\\CCe");
const QString XML_CCE = QStringLiteral("C:\\XML\\11222333000181\\CCe");
// Compared whole in three places: the message shown after sending, the NFECCE_RETORNO of the
// recorded letter, and the status read from an event XML.
const QString ACEITO = QStringLiteral("Evento registrado e vinculado a NF-e");
const QString MINUTO = QStringLiteral("1712261000");   // the identifiers' ddmmyyhhmm
const QString CERTIFICADO = QStringLiteral("ACBR_SET_NFE_CERTIFICADO.TXT");
// The 5F3A is the EMP_NSERIECERTIFICADO of the company that the constructor inserts; the two must
// change together.
const QByteArray PEDIDO_CERTIFICADO = "NFe.SetCertificado(\"5F3A\", \"\")\r\n";
// Where the monitor stand-in files the events it makes.
const QString EVENTOS = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\Eventos\\");

// One row of NOTA_FISCAL_CCE as text. The fields stand in the order of the SELECT in cartas(),
// which fills them by position, so a new column has to go to the same place in both.
struct Carta {
    QString cod, emi, sequencia, motivo, retorno, data;
};

// Member order matters at teardown: the launcher and the monitor go before amb, whose temporary
// drives the monitor works on. The window belongs to the JanelaNfe base, which would outlive all
// three, so the destructor closes it by hand.
struct CartaCorrecaoTest : testing::Test, janelanfe::JanelaNfe {
    testsupport::AmbienteTemporario amb;
    std::optional<MonitorNfe> monitor;
    testsupport::LancadorGravado lancador;

    // The registry is pointed at a file under the temporary root before the program is wired up.
    // The tables are then emptied and filled, with the CONFIGURA row in place before the general
    // configuration is reset. The window is not opened here, so a test can still add notes and
    // start its monitor first.
    CartaCorrecaoTest()
    {
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is reached through a shared instance, so rows of an earlier test could
        // still be there. A leftover note would shift the grid rows that the tests address by
        // number, and a leftover letter would take a sequence.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "NOTA_FISCAL_CCE", "CLIENTES", "CUPOM_NFE",
                              "CONFIGURA", "ESTADOS", "MENSAGEM_TOVIN"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_DIRETORIO_NFE_APP) VALUES ('N', '')");
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        nfe::entry::reiniciaEstadoNFe();
        platform::fixaAgora(AGORA);
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        // Lets the monitor act while the program waits for an answer. The step is installed before
        // liga() has made a monitor, hence the check. It captures this fixture, so the destructor
        // has to take it out.
        platform::setPassoDeEspera([this] {
            if (monitor)
                monitor->passo();
        });
        // The company's state is given as SP, and the event file is expected with cOrgao=35, the
        // ID_ESTADO of that row.
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO'), "
                     "('31', 'MG', 'MINAS GERAIS')");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_PADRAO_NFE, EMP_NSERIECERTIFICADO) VALUES (1, 'PADARIA ESTRELA', ?, '123', 'RUA A', "
                     "'CENTRO', 'SP', 'SAO PAULO', 'S', '5F3A')",
                     {CNPJ});
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (7, 'JOAO CLIENTE')");
    }
    ~CartaCorrecaoTest() override
    {
        // The window closes first, while the wait step, the fixed clock, the registry file and the
        // temporary drives are still in place.
        dialogo.reset();
        // The reading tests install callbacks that hold references to their local variables.
        // Clearing the callback here covers a test that ended early on a failed ASSERT.
        nfe::transmission::defineExibeCartaCorrecao({});
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        platform::fixaAgora(std::nullopt);
        core::setArquivoRegistro({});
        core::reiniciaConfiguracaoGeral();
    }

    // Inserts a note of company 1, series 1, for client 7. The grid shows it by series and number
    // padded to three and nine digits, so 123 appears as 001000000123. An empty cce means that no
    // letter has been sent yet; otherwise it is the sequence of the latest one.
    static void nota(qint64 numero, const QString& situacao = "AUTORIZADO", const QString& cce = "",
                     const QString& chave = CHAVE)
    {
        // The key is stored behind the prefix "NFe", while the event file, the event's name and
        // the requests are expected to carry the bare 44 digits.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO, NFE_DTEMISS, NFE_NATUOPER, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_TOTALNOTA, "
                     "NFE_NOTA_IMPRESSA, NFE_ORDEM_CCE, NFE_CHAVEACESSO, NFE_ENVIO_EMAIL) VALUES ('1', 1, ?, 'S', "
                     "?, '2026-12-16 10:00:00', 'venda', 'C', '7', 12.5, 'S', ?, ?, 'N')",
                     {numero, situacao, cce, "NFe" + chave});
    }
    // The sequence of the note's latest letter, as text; the tests compare it with an empty string
    // when no letter has been recorded. The number alone picks the row, so a test must not insert
    // it twice.
    static QString ordem(qint64 numero)
    {
        return cx().consulta("SELECT NFE_ORDEM_CCE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = ?", {numero}).texto(0);
    }
    static QList<Carta> cartas()
    {
        QList<Carta> l;
        // Ordered by sequence so that tests can index the letters: cartas()[1] is the second one.
        // The date is reduced to its ISO day, which leaves out the time of recording.
        for (core::Registros r = cx().consulta("SELECT NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA, NFECCE_MOTIVO, "
                                               "NFECCE_RETORNO, NFECCE_DATA FROM NOTA_FISCAL_CCE "
                                               "ORDER BY NFECCE_SEQUENCIA");
             !r.eof(); r.proximo())
            l.append({r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4),
                      r.campo(5).toDate().toString(Qt::ISODate)});
        return l;
    }

    // Must run before abre(), because the window already queries the monitor's version as it
    // opens. Calling it again replaces the monitor, so the list of requests starts empty and the
    // new scenario applies; references returned earlier are then no longer valid.
    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        return *monitor;
    }
    core::Grade* grade() const { return frm->findChild<core::Grade*>("gridtransmitidas"); }
    // The column decides what the double click does: on column 1 it marks the note for the next
    // action, on column 7, the CCe column, it offers to show the note's letters.
    void duploClique(int linha, int col) const { janelanfe::duploClique(grade(), linha, col); }
    // Qt ignores click() on a disabled button, which is why some tests enable CMDCCE before
    // calling this. The name must belong to a button of the window, since the result of the search
    // is used directly.
    void clica(const char* botao) const { frm->findChild<QPushButton*>(botao)->click(); }

    // The text prompt, answered with the text (F1 - CONFIRMAR); the label it showed.
    static void responde(ScriptedInteraction& roteiro, const QString& texto, QString* rotulo = nullptr,
                         QString* titulo = nullptr)
    {
        // This only registers the answer; the lambda runs later, when the click opens the prompt.
        // It holds copies of the two pointers, so the strings they point to must live until then.
        roteiro.expectModal("frmSolicitaTexto", [=](QDialog* d) {
            if (rotulo)
                *rotulo = d->findChild<QLabel*>("LBLDESCRICAO")->text();
            if (titulo)
                *titulo = d->windowTitle();
            d->findChild<QLineEdit*>("TXTCONTEUDO")->setText(texto);
            d->findChild<QPushButton*>("CMDOK")->click();
            return int(QDialog::Accepted);
        });
    }

    // The prefix is matched at the start of the name: "CCE_NFE_" gives the sent events without the
    // "IMPR_CCE_NFE_" printing requests, although their names contain it too.
    QList<MonitorNfe::Recebido> pedidos(const QString& prefixo) const { return janelanfe::pedidos(*monitor, prefixo); }
    // The requests written after the version query the window makes when it opens.
    QList<MonitorNfe::Recebido> pedidosDaAcao() const
    {
        // Works on a copy and drops the version query only when it comes first, so index 0 is the
        // first request the tested action made.
        QList<MonitorNfe::Recebido> l = monitor->recebidos();
        if (!l.isEmpty() && l.first().nome == "NFE_VERSAO.TXT")
            l.removeFirst();
        return l;
    }
    QStringList eventosEscritos() const
    {
        // The names end in the time down to the second, so within one minute the name order is the
        // order of writing. A folder that does not exist gives an empty list, so the tests that
        // expect no event file also hold when the folder was not created.
        return QDir(platform::caminho(INI)).entryList({"CCE_*.ini"}, QDir::Files, QDir::Name);
    }
    QByteArray le(const QString& windows) const { return amb.le(windows); }
    static bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }
};

} // namespace

// ---------------------------------------------------------------- the letter

TEST_F(CartaCorrecaoTest, PrimeiraCartaLevaSequenciaUmEASeguinteDois)
{
    nota(123);
    liga();
    abre();
    ASSERT_EQ(core::CelulaPorTitulo(grade(), 1, "CÓDIGO"), "001000000123");
    // Marks the note. CMDCCE works on the marked rows, not on the row that has the focus.
    duploClique(1, 1);
    {
        ScriptedInteraction roteiro;
        QString rotulo, titulo;
        responde(roteiro, "Onde se lê Rua A, leia-se Rua B", &rotulo, &titulo);
        roteiro.expect(Icon::Information, qualquer, ACEITO, Button::Ok);
        clica("CMDCCE");
        roteiro.verifyDone();
        EXPECT_EQ(titulo, "CC-e");
        EXPECT_EQ(rotulo, "Digite a correção da NFe 001000000123");
    }
    ASSERT_EQ(eventosEscritos().size(), 1);
    const QString primeiro = eventosEscritos()[0];
    // The computer name caixa-01 appears in upper case and without its hyphen. The last two
    // digits, the seconds, are left open because waiting for the monitor can move the fixed clock.
    EXPECT_TRUE(QRegularExpression("^CCE_CAIXA01_1712261000[0-9]{2}\\.ini$").match(primeiro).hasMatch())
        << primeiro.toStdString();
    const QByteArray ini = le(INI + "\\" + primeiro);
    // The line breaks on both sides pin the whole line; without the closing one, a sequence of 10
    // would match as well.
    EXPECT_TRUE(ini.contains("\r\nnSeqEvento=1\r\n"));
    EXPECT_TRUE(ini.contains("\r\nchNFe=" + CHAVE.toLatin1() + "\r\n"));
    EXPECT_TRUE(ini.contains("\r\ncOrgao=35\r\nCNPJ=11222333000181\r\n"));

    // The requests as written, in order: the certificate first, then the event
    // and the printing of the event file the monitor named.
    const QString evento = "110110" + CHAVE + "01-procEventoNFe.xml";
    // The certificate request comes first, so the event is sent with the certificate of the note's
    // company selected. An extra request anywhere in the action would change the count of three.
    const QList<MonitorNfe::Recebido> r = pedidosDaAcao();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].nome, CERTIFICADO);
    EXPECT_EQ(r[0].bytes, PEDIDO_CERTIFICADO);
    EXPECT_TRUE(nomeDePedido(r[1].nome, "CCE_NFE_", MINUTO, ".txt")) << r[1].nome.toStdString();
    EXPECT_EQ(r[1].bytes, "NFE.EnviarEvento(" + (INI + "\\" + primeiro).toLatin1() + ")\r\n");
    EXPECT_TRUE(nomeDePedido(r[2].nome, "IMPR_CCE_NFE_", MINUTO, ".txt")) << r[2].nome.toStdString();
    EXPECT_EQ(r[2].bytes, "NFE.ImprimirEventoPDF(" + (EVENTOS + evento).toLatin1() + ")\r\n");

    EXPECT_EQ(ordem(123), "1");
    const QList<Carta> c = cartas();
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].cod, "001000000123");
    EXPECT_EQ(c[0].emi, "1");
    EXPECT_EQ(c[0].sequencia, "1");
    EXPECT_EQ(c[0].motivo, "Onde se lê Rua A, leia-se Rua B");
    EXPECT_EQ(c[0].retorno, ACEITO);
    EXPECT_EQ(c[0].data, "2026-12-17");

    // The event's PDF, opened, and the copies of the event and the PDF.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, platform::programaAbrirArquivo());
    const QString pdf = "110110" + CHAVE + "01-procEventoNFe.pdf";
    // The launcher may receive native separators, so they are normalised before the comparison
    // with the translated path.
    EXPECT_EQ(QDir::fromNativeSeparators(lancador.pedidos[0].argumentos.value(0)),
              platform::caminho("C:\\ACBrMonitorPLUS\\PDF\\" + pdf));
    // The event is filed in the month's folder and copied again under C:\XML. The second check
    // compares bytes, and the first keeps two missing or empty files from passing as equal.
    EXPECT_FALSE(le(CCE_MES + "\\" + evento).isEmpty());
    EXPECT_EQ(le(XML_CCE + "\\" + evento), le(CCE_MES + "\\" + evento));
    EXPECT_TRUE(le(XML_CCE + "\\" + pdf).startsWith("%PDF"));

    // The list shows the letter once refilled; the next one asks first and gets 2.
    aba().ListaNotasTransmitidas(CNPJ, true, false);
    EXPECT_EQ(core::CelulaPorTitulo(grade(), 1, "CCe"), "1");
    // The refilled row has to be marked again before the button can act on it.
    duploClique(1, 1);
    // Five seconds later the second event file gets a name of its own, which sorts after the
    // first, so eventosEscritos()[1] is the new one. The minute stays the same and MINUTO still
    // fits.
    platform::fixaAgora(AGORA.addSecs(5));
    {
        ScriptedInteraction roteiro;
        // The first button is the answer given; the test of the refused question passes No there.
        // The question appears because the note already has a letter, and it comes before the text
        // prompt.
        roteiro.expect(Icon::Question, "Atenção", "A CCe mais recente substitui as anteriores, deseja continuar ?",
                       Button::Yes, Button::No);
        responde(roteiro, "Segunda correção");
        roteiro.expect(Icon::Information, qualquer, ACEITO, Button::Ok);
        clica("CMDCCE");
        roteiro.verifyDone();
    }
    ASSERT_EQ(eventosEscritos().size(), 2);
    EXPECT_TRUE(le(INI + "\\" + eventosEscritos()[1]).contains("\r\nnSeqEvento=2\r\n"));
    const QList<MonitorNfe::Recebido> eventos = pedidos("CCE_NFE_");
    ASSERT_EQ(eventos.size(), 2);
    EXPECT_EQ(eventos[1].bytes, "NFE.EnviarEvento(" + (INI + "\\" + eventosEscritos()[1]).toLatin1() + ")\r\n");
    const QList<MonitorNfe::Recebido> impressoes = pedidos("IMPR_CCE_NFE_");
    ASSERT_EQ(impressoes.size(), 2);
    // The sequence is part of the event's file name with two digits, so the second letter ends in
    // 02 where the first ended in 01.
    EXPECT_EQ(impressoes[1].bytes,
              "NFE.ImprimirEventoPDF(" + (EVENTOS + "110110" + CHAVE + "02-procEventoNFe.xml").toLatin1() + ")\r\n");
    EXPECT_EQ(ordem(123), "2");
    ASSERT_EQ(cartas().size(), 2);
    EXPECT_EQ(cartas()[1].sequencia, "2");
}

TEST_F(CartaCorrecaoTest, PerguntaRecusadaNaoEnviaNada)
{
    // The note and the letter table agree on sequence 1, the state that a first accepted letter
    // leaves behind.
    nota(123, "AUTORIZADO", "1");
    cx().executa("INSERT INTO NOTA_FISCAL_CCE (NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA) VALUES "
                 "('001000000123', '1', '1')");
    liga();
    abre();
    duploClique(1, 1);
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Atenção", "A CCe mais recente substitui as anteriores, deseja continuar ?",
                   Button::No, Button::No);
    clica("CMDCCE");
    roteiro.verifyDone();
    EXPECT_TRUE(eventosEscritos().isEmpty());
    // The certificate is requested before the question is asked, so answering No still leaves that
    // one request. What must not follow is an event file, an event request or a new sequence.
    ASSERT_EQ(pedidosDaAcao().size(), 1) << "the certificate only";
    EXPECT_EQ(pedidosDaAcao()[0].nome, CERTIFICADO);
    EXPECT_EQ(ordem(123), "1");
}

TEST_F(CartaCorrecaoTest, MarcasDecidemQuaisNotasRecebemCarta)
{
    nota(124);
    nota(123);
    nota(122, "CANCELADO");
    liga();
    abre();
    // Row 0 is the heading and rows 1 to 3 hold notes 124, 123 and 122; one more row follows them.
    // The row numbers used below depend on this order.
    ASSERT_EQ(grade()->Rows(), 5);
    // Two marked: one at a time, nothing sent.
    duploClique(1, 1);
    duploClique(2, 1);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, qualquer, "Selecione uma NFe por vez para fazer a carta de correção!",
                       Button::Ok);
        clica("CMDCCE");
        roteiro.verifyDone();
    }
    // The count of marked notes is checked before anything else, so not even the certificate is
    // requested here.
    EXPECT_TRUE(pedidosDaAcao().isEmpty());

    // None marked: only the certificate request. The button is disabled then;
    // enabled here, it reaches the letter all the same.
    clica("CMDSELECAO");
    auto* cce = frm->findChild<QPushButton*>("CMDCCE");
    EXPECT_FALSE(cce->isEnabled());
    // A click on a disabled button would do nothing in Qt, and the test would pass without
    // reaching the letter's own checks.
    cce->setEnabled(true);
    clica("CMDCCE");
    ASSERT_EQ(pedidosDaAcao().size(), 1);
    EXPECT_EQ(pedidosDaAcao()[0].nome, CERTIFICADO);
    EXPECT_EQ(pedidosDaAcao()[0].bytes, PEDIDO_CERTIFICADO);

    // A cancelled note marked is passed over.
    ASSERT_EQ(core::CelulaPorTitulo(grade(), 3, "SITUAÇÃO"), "CANCELADO");
    duploClique(3, 1);
    // The cancelled note does take the mark, yet the mark does not enable the button. The
    // situation is therefore judged twice: once for the button and once by the letter itself.
    ASSERT_EQ(grade()->TextMatrix(3, 0), "X");
    EXPECT_FALSE(cce->isEnabled());
    cce->setEnabled(true);
    clica("CMDCCE");
    // The monitor is still the one from the start of the test, so the count includes the
    // certificate request of the step without marks.
    ASSERT_EQ(pedidosDaAcao().size(), 2);
    EXPECT_EQ(pedidosDaAcao()[1].nome, CERTIFICADO);
    EXPECT_TRUE(eventosEscritos().isEmpty());
    EXPECT_TRUE(cartas().isEmpty());
}

TEST_F(CartaCorrecaoTest, RespostaRecusadaMostraMotivoENadaGrava)
{
    // Two ways to be refused. In the first the answer carries a status and a reason other than the
    // accepted one, and the reason is shown. In the second there is no reason to pick out, so the
    // answer's own text is shown.
    const struct {
        const char* nome;
        QJsonObject regra;
        const char* mostrado;
    } casos[] = {
        {"ok_com_outro_motivo",
         QJsonObject {{"comando", "NFE.EnviarEvento"}, {"cStat", "573"}, {"xMotivo", "Rejeicao: Duplicidade de Evento"}},
         "Rejeicao: Duplicidade de Evento"},
        {"erro_sem_motivo", QJsonObject {{"comando", "NFE.EnviarEvento"}, {"erro", "ERRO: Certificado vencido"}},
         "ERRO: Certificado vencido"},
    };
    nota(123);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh monitor and window for each case. The note is shared, which works because a
        // refusal leaves it unchanged: the second case starts again with no sequence and no
        // question.
        liga(cenario({c.regra}));
        abre();
        duploClique(1, 1);
        ScriptedInteraction roteiro;
        responde(roteiro, "Correção qualquer do texto");
        roteiro.expect(Icon::Critical, qualquer, c.mostrado, Button::Ok);
        clica("CMDCCE");
        roteiro.verifyDone();
        EXPECT_EQ(ordem(123), "");
        EXPECT_TRUE(cartas().isEmpty());
        // Nothing that follows acceptance may happen after a refusal: no sequence, no row, no
        // printing request and no PDF opened.
        EXPECT_TRUE(pedidos("IMPR_CCE_NFE_").isEmpty());
        EXPECT_TRUE(lancador.pedidos.isEmpty());
    }
}

TEST_F(CartaCorrecaoTest, FalhaAoGravarACartaDeixaASequenciaComoEstava)
{
    // The note itself has no sequence, so the new letter is numbered 1 although the table already
    // holds a 1. The number comes from the note and not from the letters recorded, which is what
    // makes the insert collide.
    nota(123);
    // A row of sequence 1 already there: the insert of the accepted letter fails.
    cx().executa("INSERT INTO NOTA_FISCAL_CCE (NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA, NFECCE_MOTIVO) VALUES "
                 "('001000000123', '1', '1', 'de outra estação')");
    liga();
    abre();
    duploClique(1, 1);
    ScriptedInteraction roteiro;
    responde(roteiro, "Correção do endereço do destinatário");
    roteiro.expect(Icon::Information, qualquer, ACEITO, Button::Ok);
    // Acceptance is reported first, then the failure to record. 1062 is the MySQL code for a
    // duplicate key, so the collision is seen by the database and not by a check made beforehand.
    roteiro.expect(Icon::Critical, "Atenção",
                   "A carta de correção 1 da nota 001000000123 foi aceita pelo monitor, mas não pôde ser gravada: "
                   "O banco de dados recusou a operação, que não foi concluída (erro 1062).",
                   Button::Ok);
    clica("CMDCCE");
    roteiro.verifyDone();
    // The note's sequence moves only together with the letter's row. If it had become 1 here, the
    // note would point to a letter whose recorded text came from elsewhere.
    EXPECT_EQ(ordem(123), "");
    ASSERT_EQ(cartas().size(), 1);
    EXPECT_EQ(cartas()[0].motivo, "de outra estação");
}

TEST_F(CartaCorrecaoTest, ArquivoDeEventoForaDasPastasDoMonitorGravaSemImprimir)
{
    nota(123);
    // The path begins with the monitor's folder but climbs out of it: with the ".." resolved it is
    // C:\Windows\segredo.xml. A comparison of the beginning alone would accept it. The shown
    // reason comes from the [Evento001] section, not from the batch status 128 above it.
    const QString resposta = "OK: Evento processado\r\n[EVENTO]\r\nCStat=128\r\n[Evento001]\r\nCStat=135\r\n"
                             "XMotivo=Evento registrado e vinculado a NF-e\r\narquivo=C:\\ACBrMonitorPLUS\\..\\"
                             "Windows\\segredo.xml\r\ncOrgao=35\r\n";
    liga(cenario({QJsonObject {{"comando", "NFE.EnviarEvento"}, {"resposta", resposta}}}));
    // The file really exists, so a missing copy at the end shows that the path was refused and not
    // that there was nothing to copy.
    amb.escreve("C:\\Windows\\segredo.xml", "<x/>");
    abre();
    duploClique(1, 1);
    ScriptedInteraction roteiro;
    responde(roteiro, "Correção do endereço do destinatário");
    roteiro.expect(Icon::Information, qualquer, ACEITO, Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção",
                   "O monitor ACBr informou um arquivo de evento fora das suas pastas; a carta foi gravada, mas não "
                   "foi impressa nem copiada:\nC:\\ACBrMonitorPLUS\\..\\Windows\\segredo.xml",
                   Button::Ok);
    clica("CMDCCE");
    roteiro.verifyDone();
    // The event was accepted, so the sequence is kept; only the printing, the copies and the
    // opening of the PDF are left out.
    EXPECT_EQ(ordem(123), "1");
    EXPECT_TRUE(pedidos("IMPR_CCE_NFE_").isEmpty());
    EXPECT_FALSE(existe(XML_CCE + "\\segredo.xml"));
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

// ---------------------------------------------------------------- the event file

TEST_F(CartaCorrecaoTest, ArquivoDoEventoIgualAoGuardado)
{
    // Calls the composer directly with quotes, a section name and the three kinds of line break
    // (CR LF, LF alone, CR alone). The comparison is made on Windows-1252 bytes, where an accented
    // letter takes one byte.
    const QByteArray escrito = core::paraCp1252(nfe::transmission::EventoCCe(
        "1", CHAVE, "35", DIGITOS, "Onde se lê \"Rua A\",\r\nleia-se Rua B;\nconforme [EVENTO] anterior\rfim", "3"));
    QFile guardado(QStringLiteral(KORVANTO_GOLDEN_NFE "/evento_cce.ini"));
    // Opened without text mode, so the line endings are compared as stored.
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(escrito, guardado.readAll());
}

TEST_F(CartaCorrecaoTest, TextoDeMilCaracteresComAspasColchetesEQuebras)
{
    nota(123);
    liga();
    abre();
    // The text imitates the event file's own syntax: if its line breaks reached the file, it would
    // open new sections and add a second nSeqEvento with the value 9.
    QString texto = "Onde se lê \"ÁGUA\" [EVENTO]\r\n[EVENTO001]\r\nnSeqEvento=9 leia-se";
    texto += QString(1000 - texto.size(), u'x');
    ASSERT_EQ(texto.size(), 1000);
    duploClique(1, 1);
    ScriptedInteraction roteiro;
    // Fourteen characters beyond the 1000. They must appear neither in the event file nor in the
    // recorded letter.
    responde(roteiro, texto + "além do limite");
    roteiro.expect(Icon::Information, qualquer, ACEITO, Button::Ok);
    clica("CMDCCE");
    roteiro.verifyDone();

    ASSERT_EQ(eventosEscritos().size(), 1);
    const QString ini = core::deCp1252(le(INI + "\\" + eventosEscritos()[0]));
    const QStringList linhas = ini.split("\r\n");
    ASSERT_EQ(linhas.size(), 14) << "twelve lines, the extra CR LF, nothing after it";
    EXPECT_EQ(linhas[8], "nSeqEvento=1");
    QString umaLinha = texto;
    // A CR LF pair becomes a single space, so the two breaks shorten the 1000 characters to 998 in
    // the file. The record in the table keeps the breaks.
    umaLinha.replace("\r\n", " ");
    EXPECT_EQ(linhas[11], "xCorrecao=" + umaLinha);
    EXPECT_EQ(linhas[12], "");
    EXPECT_EQ(linhas[13], "");
    // One is the section heading and the other lies within the text; [EVENTO001] does not count,
    // because the closing bracket comes later.
    EXPECT_EQ(ini.count("[EVENTO]"), 2) << "the text's own stays inside its line";
    // The request is one clean line; the text as typed (cut at 1000) is recorded.
    for (const auto& r : monitor->recebidos())
        EXPECT_EQ(r.bytes.count("\r\n"), 1) << r.nome.toStdString();
    ASSERT_EQ(cartas().size(), 1);
    EXPECT_EQ(cartas()[0].motivo, texto);
}

TEST_F(CartaCorrecaoTest, CaractereForaDoWindows1252NaoEhEnviado)
{
    nota(123);
    liga();
    abre();
    duploClique(1, 1);
    ScriptedInteraction roteiro;
    // The accented letters exist in Windows-1252 and the check mark does not. Encoding it anyway
    // would replace it and send a different correction from the one typed, so the whole letter is
    // refused and the message names the character.
    responde(roteiro, QString::fromUtf8("Correção ✓ do endereço"));
    roteiro.expect(Icon::Critical, "Atenção",
                   "A correção contém o caractere \"✓\", que a NF-e não aceita; nada foi enviado, verifique.", Button::Ok);
    clica("CMDCCE");
    roteiro.verifyDone();
    EXPECT_TRUE(eventosEscritos().isEmpty());
    EXPECT_TRUE(pedidos("CCE_NFE_").isEmpty());
}

// ---------------------------------------------------------------- showing a letter again

TEST_F(CartaCorrecaoTest, TerceiraCartaProcuradaPeloNomeDoEventoDoMes)
{
    // The recorded date is in November while the clock stands in December. The event must be
    // looked for under 202611, the month of the letter, with the sequence 3 written as 03 in its
    // name.
    nota(123, "AUTORIZADO", "3");
    cx().executa("INSERT INTO NOTA_FISCAL_CCE (NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA, NFECCE_DATA) VALUES "
                 "('001000000123', '1', '3', '2026-11-05')");
    const QString evento = "C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados\\202611\\Eventos\\CCe\\110110" + CHAVE
        + "03-procEventoNFe.xml";
    // The content does not matter here, since the request carries the path; the file only has to
    // exist.
    amb.escreve(evento, "<procEventoNFe/>");
    liga();
    abre();
    ASSERT_EQ(core::CelulaPorTitulo(grade(), 1, "CCe"), "3");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja visualizar as CCe da nota 001000000123 ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Information, qualquer,
                       "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\110110" + CHAVE + "03-procEventoNFe.pdf",
                       Button::Ok);
        duploClique(1, 7);
        roteiro.verifyDone();
    }
    const QList<MonitorNfe::Recebido> impressoes = pedidos("IMPR_CCE_NFE_");
    ASSERT_EQ(impressoes.size(), 1);
    EXPECT_TRUE(nomeDePedido(impressoes[0].nome, "IMPR_CCE_NFE_", MINUTO, ".txt")) << impressoes[0].nome.toStdString();
    // The archived event is printed from where it lies, by its full path, and not from the
    // monitor's own events folder as after sending.
    EXPECT_EQ(impressoes[0].bytes, "NFE.ImprimirEventoPDF(" + evento.toLatin1() + ")\r\n");
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_TRUE(lancador.pedidos[0].argumentos.value(0).endsWith("110110" + CHAVE + "03-procEventoNFe.pdf"));
    EXPECT_EQ(grade()->TextMatrix(1, 0), "") << "the click shows, it does not mark";

    // Answered No, or the file gone: nothing is asked of the monitor.
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja visualizar as CCe da nota 001000000123 ?", Button::No,
                       Button::No);
        duploClique(1, 7);
        roteiro.verifyDone();
    }
    // With the file gone, Yes leads to no message and no request. The total of one printing
    // request at the end therefore covers both this case and the answer No.
    QFile::remove(platform::caminho(evento));
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja visualizar as CCe da nota 001000000123 ?", Button::Yes,
                       Button::No);
        duploClique(1, 7);
        roteiro.verifyDone();
    }
    EXPECT_EQ(pedidos("IMPR_CCE_NFE_").size(), 1);
}

TEST_F(CartaCorrecaoTest, CartaSemRegistroOuSemCartaNaColuna)
{
    nota(124);
    // The note says that it has two letters, but no row in NOTA_FISCAL_CCE backs it. Without the
    // row there is no date to find the month's folder by, so the user is told after answering Yes.
    nota(123, "AUTORIZADO", "2");
    liga();
    abre();
    ASSERT_EQ(core::CelulaPorTitulo(grade(), 2, "CCe"), "2");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja visualizar as CCe da nota 001000000123 ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Information, qualquer, "CCE não encontrada!, verifique", Button::Ok);
        duploClique(2, 7);
        roteiro.verifyDone();
    }
    // A note without letters: nothing asked.
    ScriptedInteraction roteiro;
    // Nothing is scripted, so a question appearing here would have no answer waiting for it.
    duploClique(1, 7);
    roteiro.verifyDone();
    EXPECT_TRUE(pedidos("IMPR_CCE_NFE_").isEmpty());
}

// ---------------------------------------------------------------- reading an event XML

TEST_F(CartaCorrecaoTest, LeituraDoEventoEntregaOsValoresAoLayout)
{
    const QString xml = "C:\\XML\\evento.xml";
    // infEvento and chNFe occur twice, in the event and in its return. The sequence, date and
    // correction belong to the first; the status 135, the reason and the protocol belong to
    // retEvento. The &amp; and the accents check that the text arrives decoded.
    amb.escreve(xml, QString(
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                         "<evento versao=\"1.00\"><infEvento Id=\"ID110110" + CHAVE + "02\"><cOrgao>35</cOrgao>"
                         "<chNFe>" + CHAVE + "</chNFe><dhEvento>2026-12-17T10:00:00-03:00</dhEvento>"
                         "<nSeqEvento>2</nSeqEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao"
                         "</descEvento><xCorrecao>Onde se lê Ação, leia-se Razão &amp; Cia</xCorrecao>"
                         "<xCondUso>A Carta de Correcao e disciplinada</xCondUso></detEvento></infEvento></evento>"
                         "\r\n<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat>"
                         "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + CHAVE + "</chNFe>"
                         "<nProt>135260000012345</nProt></infEvento></retEvento></procEventoNFe>\r\n")
                         .toUtf8());
    std::optional<nfe::transmission::DadosCCe> recebido;
    // The callback writes to a local variable by reference, so it must be taken out before that
    // variable goes; the step with the preview does so.
    nfe::transmission::defineExibeCartaCorrecao([&](const nfe::transmission::DadosCCe& d) { recebido = d; });
    nfe::transmission::LeEventoCCe(xml, "C:\\XML\\cce.pdf", true);
    // An ASSERT, because the lines below read through the optional, which stays empty if the
    // callback was not called.
    ASSERT_TRUE(recebido);
    EXPECT_EQ(recebido->CCE_CHAVE_NFE, CHAVE);
    // The XML has no element for model, series or number. They are cut from the key: two digits
    // after the first 20, then three, then nine.
    EXPECT_EQ(recebido->CCE_MODELO, "55");
    EXPECT_EQ(recebido->CCE_SERIE_NFE, "001");
    EXPECT_EQ(recebido->CCE_NUMERO_NFE, "000000123");
    EXPECT_EQ(recebido->CCE_SEQUENCIA, "2");
    EXPECT_EQ(recebido->CCE_DATA, "2026-12-17T10:00:00-03:00");
    EXPECT_EQ(recebido->CCE_CORRECAO, QString::fromUtf8("Onde se lê Ação, leia-se Razão & Cia"));
    EXPECT_EQ(recebido->CCE_CONDICAO_USO, "A Carta de Correcao e disciplinada");
    EXPECT_EQ(recebido->CCE_RESPOSTA, "135");
    EXPECT_EQ(recebido->CCE_PROTOCOLO, "135260000012345");
    EXPECT_EQ(recebido->CCE_STATUS, ACEITO);
    // This sentence is not in the XML either; the reader supplies it.
    EXPECT_EQ(recebido->CCE_OBSERVACAO, QString::fromUtf8("A carta de correção mais recente substitui as anteriores."));
    // The last two values are the arguments of the call, passed on unchanged.
    EXPECT_EQ(recebido->DIRETORIO_PDF, "C:\\XML\\cce.pdf");
    EXPECT_TRUE(recebido->SOMENTE_PDF);

    // Without a caller of its own, the layout in its preview.
    nfe::transmission::defineExibeCartaCorrecao({});
    ScriptedInteraction roteiro;
    roteiro.expectModal("ActvCCe");
    nfe::transmission::LeEventoCCe(xml, "", false);
    roteiro.verifyDone();
}

TEST_F(CartaCorrecaoTest, EventoSemArquivoOuComEntidadesNaoChegaAoLayout)
{
    // One counter serves the three inputs: a missing file, a file that declares entities and one
    // cut off in the middle. None may reach the layout, so it must still be zero at the end.
    int chamadas = 0;
    nfe::transmission::defineExibeCartaCorrecao([&](const nfe::transmission::DadosCCe&) { ++chamadas; });
    nfe::transmission::LeEventoCCe("C:\\XML\\nao_existe.xml", "", false);
    amb.escreve("C:\\XML\\segredo.txt", "senha");
    // The declaration holds an external entity naming a local file and a nested one that would
    // grow to 10 times 10, or 100, characters. The layout must not be called at all, neither with
    // the expanded values nor with empty ones.
    amb.escreve("C:\\XML\\entidade.xml",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE procEventoNFe [<!ENTITY e SYSTEM \"file:///"
                    + platform::caminho("C:\\XML\\segredo.txt").toUtf8()
                    + "\"><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                      "<procEventoNFe><evento><infEvento Id=\"ID1\"><chNFe>&e;</chNFe><xCorrecao>&b;</xCorrecao>"
                      "</infEvento></evento></procEventoNFe>\n");
    nfe::transmission::LeEventoCCe("C:\\XML\\entidade.xml", "", false);
    amb.escreve("C:\\XML\\quebrado.xml", "<procEventoNFe><evento>");
    nfe::transmission::LeEventoCCe("C:\\XML\\quebrado.xml", "", false);
    EXPECT_EQ(chamadas, 0);
}
