// The one e-mail sender, against a loopback SMTP peer that requires STARTTLS
// and checks the account: recipients (To, CC, ";" entries), attachments byte
// for byte, non-ASCII text, the lists emptied by every attempt, the failures
// the operator is told, and what a caller's text cannot add to a message.
#include "finance/slips/modemail.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/segredos.h"
#include "platform/curl.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "shell/frmconfgerais.h"
#include "widgets/grade.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/peersmtp.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace finance::slips;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::textos;

// Sends messages through EnviaEmailPadrao and EnviaEmailCdo and compares what the SMTP peer
// recorded, or the box the operator saw, with the expected result. Recipients and attachments wait
// in shared lists, filled by AdicionaDestinatarioEmail and AdicionaAnexoEmail, until a send uses
// and empties them. EnviaEmailPadrao takes its account from the CONFIGURA row that the fixture
// writes and adds one more recipient, while EnviaEmailCdo gets the account as arguments and relies
// on the queue alone. A box is scripted before the call that opens it, and the peer keeps its
// messages and login log for the whole test, so counts add up across sends.
QString titulo() { return platform::programTitle(); }

// The headers of a saved message named so (all of them, in order).
QStringList cabecalho(const QJsonObject& m, const QString& nome)
{
    // The peer saves headers as an array of [name, value] pairs, so a repeated header gives
    // several entries here. A missing header gives an empty list, which is how the tests prove
    // that Bcc or Reply-To was not sent.
    QStringList l;
    for (const auto par : m.value("cabecalhos").toArray())
        if (par.toArray().at(0).toString().compare(nome, Qt::CaseInsensitive) == 0)
            l << par.toArray().at(1).toString();
    return l;
}

// Gives each test its own peer and a settings row pointing at it. A test that queues anything must
// end with a send, since TearDown checks the lists.
struct ModEmail : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::PeerSmtp peer;

    ModEmail()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The row is deleted and inserted again so that CONFIGURA holds exactly one account. The
        // later UPDATE statements have no WHERE and depend on that.
        core::CONEXAO_GERAL().executa("DELETE FROM CONFIGURA");
        // The password goes in sealed by Cifra, the form the settings screen also stores, so the
        // sender has to open it before logging in.
        core::CONEXAO_GERAL().executa("INSERT INTO CONFIGURA (CONF_EMAIL_SERVIDOR_SMTP, CONF_EMAIL_USUARIO_SMTP, "
                                      "CONF_EMAIL_SENHA_SMTP) VALUES (?, ?, ?)",
                                      {peer.servidor(), peer.usuario(), core::Cifra(peer.senha())});
        peer.confiaNoCertificado();
        // PortaSemServidorDizVerifiqueAConexao measures a failed send against this limit, with a
        // bound of 21000 ms; change the two together.
        platform::Instalacao::setValor("TEMPO_TOTAL_SMTP", "20");
    }
    // The check sits here because a gtest ASSERT cannot be used in a constructor. A fatal failure
    // in SetUp also keeps the test body from running against a peer that did not start.
    void SetUp() override { ASSERT_TRUE(peer.pronto()) << peer.erro().toStdString(); }
    // Runs after successful and failed sends alike. The lists outlive the fixture, so an entry
    // left behind would travel in the next test's message.
    void TearDown() override
    {
        EXPECT_TRUE(DestinatariosEmail().isEmpty());
        EXPECT_TRUE(AnexosEmail().isEmpty());
    }
    // EnviaEmailPadrao with the account of the settings row.
    bool envia(const QString& destinatario, const QString& assunto = "Boleto", const QString& corpo = "Segue.")
    {
        // Starts as true so that a refused send must write false itself; a sender that forgot the
        // output would fail the tests that expect a refusal.
        bool enviado = true;
        EnviaEmailPadrao("NOME", destinatario, assunto, corpo, enviado, "");
        return enviado;
    }
    // Writes the bytes under the temporary root and returns the full path. The QFile closes as the
    // function returns, so the content is on disk before the sender opens it.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString c = amb.raiz() + "/" + nome;
        QFile f(c);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return c;
    }
};

struct CasoDestinatarios {
    const char* nome;
    QStringList fila;        // queued before the send
    QString destinatario;    // EnviaEmailPadrao's own
    // para and copia hold one string per header line, so two addresses in Cc are a single string
    // joined by a comma, and an empty list means no such header. envelope holds the bare RCPT TO
    // addresses in order.
    QStringList para, copia, envelope;
};

// The destinatario argument joins the end of the queue; the first entry becomes To and the later
// ones Cc. With a and b queued and c as argument, To is a and Cc is b, c. An entry with ";" stays
// one entry, so its three addresses all land in To.
TEST_F(ModEmail, DestinatariosViramParaECopia)
{
    const QList<CasoDestinatarios> casos = {
        {"dois_para_e_copia", {"a@x.test"}, "b@x.test", {"<a@x.test>"}, {"<b@x.test>"}, {"a@x.test", "b@x.test"}},
        {"tres_dois_em_copia", {"a@x.test", "b@x.test"}, "c@x.test", {"<a@x.test>"}, {"<b@x.test>, <c@x.test>"},
         {"a@x.test", "b@x.test", "c@x.test"}},
        {"so_o_destinatario", {}, "a@x.test", {"<a@x.test>"}, {}, {"a@x.test"}},
        {"entrada_com_tres_enderecos", {}, "a@x.test; b@x.test;c@x.test", {"<a@x.test>, <b@x.test>, <c@x.test>"}, {},
         {"a@x.test", "b@x.test", "c@x.test"}},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& d : c.fila)
            ASSERT_TRUE(AdicionaDestinatarioEmail(d));
        ScriptedInteraction script;
        EXPECT_TRUE(envia(c.destinatario));
        const auto ms = peer.mensagens();
        // The peer still holds the earlier cases' messages, so the total must grow by exactly one
        // per send. The assertion also guards last(), which needs a list that is not empty.
        ASSERT_EQ(ms.size(), ++n);
        const QJsonObject m = ms.last();
        EXPECT_EQ(textos(m.value("rcpt_tos")), c.envelope);
        EXPECT_EQ(m.value("mail_from").toString(), peer.usuario());
        EXPECT_EQ(cabecalho(m, "To"), c.para);
        EXPECT_EQ(cabecalho(m, "Cc"), c.copia);
        EXPECT_EQ(cabecalho(m, "From"), QStringList{"<" + peer.usuario() + ">"});
        EXPECT_TRUE(cabecalho(m, "Reply-To").isEmpty());
        EXPECT_TRUE(DestinatariosEmail().isEmpty());
    }
    // The log gains one accepted login per message, so the four cases must leave four "ok tls=sim"
    // records: no message goes out without its own login under TLS.
    EXPECT_EQ(peer.autenticacoes().count("ok tls=sim"), n) << peer.autenticacoes().toStdString();
}

TEST_F(ModEmail, AnexosChegamIguaisETextoNaoAscii)
{
    // The fixed seed makes the bytes the same on each run. bounded(256) yields 0 to 255, so NUL,
    // CR, LF and bytes above 0x7F all occur in the 3 MiB, and any text conversion of the
    // attachment would show.
    QByteArray pdf = "%PDF-1.4\n";
    QRandomGenerator g(7);
    while (pdf.size() < 3 * 1024 * 1024)
        pdf.append(char(g.bounded(256)));
    const QByteArray xml = "<?xml version=\"1.0\"?><nfse>Ação</nfse>\r\n";
    const QString a1 = arquivo("boleto 123.pdf", pdf);
    const QString a2 = arquivo("nota.xml", xml);
    // An empty file is a valid attachment and must arrive as a third part with no bytes.
    const QString a3 = arquivo("vazio.txt", {});
    AdicionaAnexoEmail(a1);
    AdicionaAnexoEmail(a2);
    AdicionaAnexoEmail(a3);
    ScriptedInteraction script;
    // The 80 "é" take 160 bytes in UTF-8, more than one encoded word of at most 75 characters can
    // carry, so the subject has to be split without cutting a character. The emoji is a surrogate
    // pair in QString and must survive as one character.
    const QString assunto = QString::fromUtf8("Cobrança nº 12 — vencimento às 18h, São João 😀 ") + QString(80, u'é');
    // Mixes LF and CR LF and includes a line with a lone ".", which ends the message in SMTP
    // unless the sender doubles the dot.
    const QString corpo = QString::fromUtf8("Olá, João!\nSegue o boleto de março.\r\nAtenciosamente, Ação & Cia.\n.\n");
    EXPECT_TRUE(envia("a@x.test", assunto, corpo));
    const auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 1);
    EXPECT_EQ(ms[0].value("assunto").toString(), assunto);
    QString recebido = ms[0].value("corpo").toString();
    QString esperado = corpo;
    // Line ends are brought to LF on both sides, because SMTP carries CR LF; everything else in
    // the body must match exactly.
    esperado.replace("\r\n", "\n");
    recebido.replace("\r\n", "\n");
    EXPECT_EQ(recebido, esperado);
    const QJsonArray anexos = ms[0].value("anexos").toArray();
    ASSERT_EQ(anexos.size(), 3);
    const QList<std::pair<QString, QByteArray>> esperados = {{"boleto 123.pdf", pdf}, {"nota.xml", xml},
                                                            {"vazio.txt", {}}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(anexos[i].toArray()[0].toString(), esperados[i].first);
        // Each attachment is saved as [name, path], so the bytes are read from the peer's file. A
        // mismatch prints the name rather than megabytes of content.
        QFile f(anexos[i].toArray()[1].toString());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == esperados[i].second) << esperados[i].first.toStdString();
    }
    // No header line carries a raw non-ASCII byte: the subject went encoded.
    const QByteArray bruta = peer.bruta(1);
    // Cuts at the first blank line, so only the message's own headers are examined and not those
    // of the MIME parts.
    const QByteArray cab = bruta.left(bruta.indexOf("\r\n\r\n"));
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // the comparison.
    for (char c : cab)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80);
}

// One bad address or attachment refuses the whole message, even when the others are good.
TEST_F(ModEmail, RecusasAntesDeConectarEsvaziamAsListas)
{
    const QString pasta = amb.raiz();
    const QString existe = arquivo("ok.txt", "x");
    struct Caso {
        const char* nome;
        QStringList fila, anexos;
        QString destinatario;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"lista_vazia", {}, {}, "", "Endereço de e-mail vazio."},
        {"anexo_inexistente", {}, {existe, pasta + "/nao-existe.pdf"}, "a@x.test",
         "Arquivo anexo não encontrado: " + pasta + "/nao-existe.pdf"},
        {"pasta_como_anexo", {}, {pasta}, "a@x.test", "O anexo não é um arquivo que se possa ler: " + pasta},
        {"pontos_e_virgulas_vazios", {}, {}, "a@b.test;;", "Endereço de e-mail vazio."},
        {"so_arroba", {}, {}, "@", "Endereço de e-mail inválido: \"@\""},
        {"trezentos_caracteres", {}, {}, QString(290, u'a') + "@x.test",
         "Endereço de e-mail com mais de 254 caracteres: \"" + QString(60, u'a') + "\""},
        {"cr_lf_no_endereco", {"a@x.test\r\nBcc: y@x.test"}, {}, "b@x.test",
         "Endereço de e-mail inválido: \"a@x.testBcc: y@x.test\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& d : c.fila)
            AdicionaDestinatarioEmail(d);
        for (const QString& a : c.anexos)
            AdicionaAnexoEmail(a);
        // Created after the lists are filled, so the expected box belongs to the send and not to
        // the calls that queue entries.
        ScriptedInteraction script;
        script.expect(Icon::None, titulo(), c.mensagem, Button::Ok);
        EXPECT_FALSE(envia(c.destinatario));
        EXPECT_TRUE(DestinatariosEmail().isEmpty());
        EXPECT_TRUE(AnexosEmail().isEmpty());
    }
    EXPECT_TRUE(peer.mensagens().isEmpty());
    EXPECT_EQ(peer.autenticacoes(), "") << "nothing reached the peer";

    // The next message after a failed one starts with empty lists.
    ScriptedInteraction script;
    EXPECT_TRUE(envia("z@x.test"));
    ASSERT_EQ(peer.mensagens().size(), 1);
    EXPECT_EQ(textos(peer.mensagens()[0].value("rcpt_tos")), QStringList{"z@x.test"});
    EXPECT_TRUE(peer.mensagens()[0].value("anexos").toArray().isEmpty());
}

TEST_F(ModEmail, ServidorVazioDizQueNaoEstaConfigurado)
{
    core::CONEXAO_GERAL().executa("UPDATE CONFIGURA SET CONF_EMAIL_SERVIDOR_SMTP = ''");
    // Queued so that TearDown has something to check: this refusal must empty the attachments as
    // well.
    AdicionaAnexoEmail(arquivo("a.txt", "x"));
    ScriptedInteraction script;
    script.expect(Icon::None, titulo(), "O servidor de envio de e-mail (SMTP) não está configurado.", Button::Ok);
    EXPECT_FALSE(envia("a@x.test"));
}

TEST_F(ModEmail, AssuntoComQuebraNaoAcrescentaCabecalhoNemDestinatario)
{
    ScriptedInteraction script;
    // The line breaks are removed, not turned into spaces: "Boleto", CR LF, "Bcc:" becomes
    // "BoletoBcc:". The would-be headers end up as plain subject text.
    EXPECT_TRUE(envia("a@x.test", "Boleto\r\nBcc: espiao@x.test\r\nX-Outro: 1", "corpo"));
    const auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 1);
    EXPECT_EQ(textos(ms[0].value("rcpt_tos")), QStringList{"a@x.test"});
    EXPECT_TRUE(cabecalho(ms[0], "Bcc").isEmpty());
    EXPECT_TRUE(cabecalho(ms[0], "X-Outro").isEmpty());
    EXPECT_EQ(ms[0].value("assunto").toString(), "BoletoBcc: espiao@x.testX-Outro: 1");
}

// The reply address is the last argument of EnviaEmailCdo. That function takes no recipient, so
// one has to be queued first.
TEST_F(ModEmail, ReplyToSoPeloEnvioDaConta)
{
    AdicionaDestinatarioEmail("a@x.test");
    bool enviado = false;
    ScriptedInteraction script;
    EnviaEmailCdo(peer.servidor(), peer.usuario(), peer.senha(), "Assunto", "Corpo", enviado, "resposta@x.test");
    EXPECT_TRUE(enviado);
    ASSERT_EQ(peer.mensagens().size(), 1);
    EXPECT_EQ(cabecalho(peer.mensagens()[0], "Reply-To"), QStringList{"<resposta@x.test>"});
}

TEST_F(ModEmail, SenhaErradaMostraADescricaoDaBiblioteca)
{
    core::CONEXAO_GERAL().executa("UPDATE CONFIGURA SET CONF_EMAIL_SENHA_SMTP = ?", {core::Cifra("errada")});
    ScriptedInteraction script;
    // "Login denied" is libcurl's own wording, matched as a part of the message, so text around it
    // may change without breaking the test.
    script.expect(Icon::None, titulo(), testsupport::contendo("Login denied"), Button::Ok);
    EXPECT_FALSE(envia("a@x.test"));
    EXPECT_TRUE(peer.mensagens().isEmpty());
    // The whole log is compared, so a refused password means one attempt and no second try.
    EXPECT_EQ(peer.autenticacoes().trimmed(), "PLAIN recusado tls=sim");
    for (const auto& s : script.shown())
        EXPECT_FALSE(s.message.text.contains("errada"));
}

TEST_F(ModEmail, PortaSemServidorDizVerifiqueAConexao)
{
    core::CONEXAO_GERAL().executa("UPDATE CONFIGURA SET CONF_EMAIL_SERVIDOR_SMTP = ?",
                                  {QString("127.0.0.1:%1").arg(testsupport::portaLivre())});
    AdicionaAnexoEmail(arquivo("a.txt", "x"));
    ScriptedInteraction script;
    // A failed connection has its own text and the Critical icon, unlike the refusals above, which
    // use Icon::None.
    script.expect(Icon::Critical, titulo(), "Verifique a conexão com a Internet e tente novamente!", Button::Ok);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(envia("a@x.test"));
    EXPECT_LT(t.elapsed(), 21000);
}

// The limit counts queue entries: numbers 0 to 99 are accepted, and the next is refused with false
// and leaves the list at 100.
TEST_F(ModEmail, CentesimaPrimeiraEntradaRecusada)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(AdicionaDestinatarioEmail(QString("d%1@x.test").arg(i)));
    ScriptedInteraction script;
    script.expect(Icon::Warning, titulo(), "A lista de destinatários do e-mail já tem 100 itens; este não foi incluído.",
                  Button::Ok);
    EXPECT_FALSE(AdicionaDestinatarioEmail("d100@x.test"));
    script.verifyDone();
    EXPECT_EQ(DestinatariosEmail().size(), 100);
    bool enviado = false;
    // EnviaEmailPadrao would add its own recipient to the full list, so the 100 queued entries go
    // out through EnviaEmailCdo.
    EnviaEmailCdo(peer.servidor(), peer.usuario(), peer.senha(), "Muitos", "Corpo", enviado);
    EXPECT_TRUE(enviado);
    ASSERT_EQ(peer.mensagens().size(), 1);
    EXPECT_EQ(peer.mensagens()[0].value("rcpt_tos").toArray().size(), 100);
}

// The account typed in the general settings' grid: the password stored
// sealed, shown masked, and read back by the sender.
TEST_F(ModEmail, SenhaDigitadaNaConfiguracaoFicaSeladaEServeAoEnvio)
{
    // Server and password are blanked so that the final send can work only with what is typed in
    // the grid. The user name stays as the fixture wrote it.
    core::CONEXAO_GERAL().executa("UPDATE CONFIGURA SET CONF_EMAIL_SENHA_SMTP = '', CONF_EMAIL_SERVIDOR_SMTP = ''");
    ScriptedInteraction script;
    shell::FrmConfGerais f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* g = f.findChild<core::Grade*>("GridConfig");
    ASSERT_NE(g, nullptr);
    // Row 0 is the heading, so the search starts at 1 and returns -1 for a column that is not
    // listed.
    auto linhaDe = [&](const char* coluna) {
        for (int i = 1; i < g->Rows(); ++i)
            if (g->TextMatrix(i, 0) == coluna)
                return i;
        return -1;
    };
    // An ASSERT inside this lambda leaves only the lambda: the failure is recorded, but the test
    // goes on.
    auto digita = [&](const char* coluna, const QString& texto) {
        const int linha = linhaDe(coluna);
        ASSERT_GT(linha, 0) << coluna;
        // The model has no heading row, so grid row 5 is model row 4. The cell is scrolled into
        // view and events processed before visualRect, otherwise the click could fall outside the
        // viewport.
        const QModelIndex indice = g->model()->index(linha - 1, 2);
        g->scrollTo(indice);
        QApplication::processEvents();
        const QPoint ponto = g->visualRect(indice).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
        auto* t = f.findChild<QLineEdit*>("TXTVALOR");
        ASSERT_TRUE(t->isVisible()) << coluna;
        QTest::keyClicks(t, texto);
        QTest::keyClick(t, Qt::Key_Return);
    };
    // The mail password was blanked just above and still shows the mask, so the grid does not
    // reveal whether a password is set.
    for (const char* c : {"CONF_EMAIL_SENHA_SMTP", "CONF_NFSE_SENHA", "CONF_BOLETO_WEB_SENHA", "CONF_LOCALIZACAO_CHAVE"})
        EXPECT_EQ(g->TextMatrix(linhaDe(c), 2), shell::MascaraSenhaFtp) << c;
    digita("CONF_EMAIL_SERVIDOR_SMTP", peer.servidor());
    digita("CONF_EMAIL_SENHA_SMTP", peer.senha());
    // Read from the table, because the grid shows the mask whatever was stored.
    const QString guardada = core::CONEXAO_GERAL().consulta("SELECT CONF_EMAIL_SENHA_SMTP FROM CONFIGURA").texto(0);
    EXPECT_TRUE(core::EhCifrado(guardada));
    EXPECT_FALSE(guardada.contains(peer.senha()));
    EXPECT_EQ(g->TextMatrix(linhaDe("CONF_EMAIL_SENHA_SMTP"), 2), shell::MascaraSenhaFtp);
    EXPECT_EQ(g->TextMatrix(linhaDe("CONF_EMAIL_SERVIDOR_SMTP"), 2), peer.servidor());
    for (int i = 1; i < g->Rows(); ++i)
        for (int c = 0; c < g->Cols(); ++c)
            EXPECT_FALSE(g->TextMatrix(i, c).contains(peer.senha()));
    f.close();
    EXPECT_TRUE(envia("a@x.test"));
    EXPECT_EQ(peer.autenticacoes().trimmed(), "PLAIN ok tls=sim");
    for (const auto& m : script.shown())
        EXPECT_FALSE(m.message.text.contains(peer.senha()));
}

// Stands apart from ModEmail because the peer is built with a different flag and no settings row
// is needed: EnviaEmailCdo receives the account as arguments.
struct ModEmailSemStartTls : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::PeerSmtp peer{true};
};

TEST_F(ModEmailSemStartTls, SenhaNuncaVaiParaServidorSemStartTls)
{
    ASSERT_TRUE(peer.pronto()) << peer.erro().toStdString();
    programa::LigaPrograma();
    AdicionaDestinatarioEmail("a@x.test");
    bool enviado = true;
    ScriptedInteraction script;
    script.expect(Icon::None, titulo(), testsupport::contendo("SSL"), Button::Ok);
    EnviaEmailCdo(peer.servidor(), peer.usuario(), peer.senha(), "Assunto", "Corpo", enviado);
    EXPECT_FALSE(enviado);
    // An empty log shows that the session ended before any login was tried, so the password never
    // left the program.
    EXPECT_EQ(peer.autenticacoes(), "");
    EXPECT_TRUE(peer.mensagens().isEmpty());
}

} // namespace
