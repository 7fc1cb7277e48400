// The older NF-e window's e-mail of issued notes: the form "Envio de Email"
// (F1 the emitter, F2 the customer and its notes, "Anexar", "Enviar", Esc)
// sending through the program's one SMTP client to a loopback peer that
// requires STARTTLS and checks the account; the messages read back whole and
// their attachments byte for byte.
#include "nfe_legacy/entry/cenarionotafisc.h"

#include "core/arquivos.h"
#include "core/segredos.h"
#include "support/peersmtp.h"
#include "support/procurasegredo.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

using namespace cenarionotafisc;

namespace {

const QString ATENCAO = QStringLiteral("Atenção");
// Written to the key "nfe" as PathPrincipal by the fixture, so the form looks here first for a
// note's PDF and XML.
const QString RAIZ = QStringLiteral("C:\\NFEAPP");
const QString CONFIG = QStringLiteral("C:\\CONFIG_korvanto.INI");
const QString PORTAL = QStringLiteral("https://www.nfe.fazenda.gov.br");
// Two 44-digit keys of the firm 11.222.333/0001-81, series 1, notes 5 and 6.
const QString K5 = QStringLiteral("35260311222333000181550010000000051000000050");
const QString K6 = QStringLiteral("35260311222333000181550010000000061000000061");

QString titulo() { return platform::programTitle(); }

// Collects the values of a header from the "cabecalhos" pairs (name, value), whatever the case of
// the name. It gives a list and not the first value, so a header sent twice makes a comparison
// with a one-entry list fail, and an absent one gives an empty list.
QStringList cabecalho(const QJsonObject& m, const QString& nome)
{
    QStringList l;
    for (const auto par : m.value("cabecalhos").toArray())
        if (par.toArray().at(0).toString().compare(nome, Qt::CaseInsensitive) == 0)
            l << par.toArray().at(1).toString();
    return l;
}

// The envelope's recipients of a received message.
QStringList textosDe(const QJsonObject& m)
{
    QStringList l;
    // The order of the envelope is kept: the tests compare with the recipient first and the
    // emitter's copy second.
    for (const auto v : m.value("rcpt_tos").toArray())
        l << v.toString();
    return l;
}

// A file that cannot be opened reads as "<ausente>" and not as no bytes, so a lost attachment
// differs from an empty one in a failed comparison.
QByteArray bytesDe(const QString& local)
{
    QFile f(local);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Makes the answer to an advanced search window: it leaves the code in the global search result
// and accepts, as if the operator had picked that row. The code is captured by copy because the
// function given back runs later, when the window opens.
std::function<int(QDialog*)> pesquisa(const QString& codigo)
{
    return [codigo](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = codigo;
        return int(QDialog::Accepted);
    };
}

// Gives each test a database with two firms, three customers and four notes, the notes' files on
// the test drive and a settings file that points to the peer. The peer is a member, so it exists
// before the constructor's body asks it for its address, account and password.
struct EmailNotaFisc : NotaFisc {
    testsupport::PeerSmtp peer;
    QByteArray pdf5, xml5, xml6;

    EmailNotaFisc()
    {
        // Suppliers are emptied before the one of code 7 goes in below, so that code is free and
        // no other supplier is there.
        cx().executa("DELETE FROM FORNECEDORES");
        // The NF-e root setting empty: the fall-back folder under C:\RAZ633\.
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("INSERT INTO CONFIGURA (CONF_DIRETORIO_NFE_APP) VALUES ('')");
        // The name is in lower case on purpose of the checks: the manual form is expected to show
        // it as stored after F1, while the batch, and the form opened from the notes window, are
        // expected to show "PADARIA ESTRELA".
        firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
        // This address fills the field "cc" of the manual form and is the second recipient of the
        // messages delivered in these tests.
        cx().executa("UPDATE EMPRESAS SET EMP_MAIL = 'fiscal@padaria.test' WHERE EMP_COD = 1");
        firma({2, "doceria sem notas", "22.333.444/0001-90"});
        // Two customers of one name: each gets only its own notes.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLIEMAIL) VALUES "
                     "(7, 'MERCADO BOM', 'MERCADO BOM LTDA', 'compras@mercado.test'), "
                     "(8, 'MERCADO BOM', 'MERCADO BOM FILIAL', 'filial@mercado.test'), "
                     "(9, 'SEM NOTA', 'SEM NOTA ME', 'x@semnota.test')");
        // The supplier has the same code 7 as a customer, so only NFE_DESTTIPO, "C" or "F", tells
        // whose note is whose.
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (7, 'MOINHO SUL')");
        notaAutorizada(5, "C", 7, K5);
        notaAutorizada(6, "C", 8, K6);
        notaAutorizada(10, "F", 7, "");   // the supplier 7's note
        // A cancelled note of customer 7, with no key. It has the same emitter, status and
        // recipient as note 5, so the situation is what must keep it out of the manual form's list
        // and keep the batch button disabled.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_DESTTIPO, NFE_DESTINATARIO, NFE_DTEMISS, NFE_SITUACAO) "
                     "VALUES (1, 1, 11, 'S', 'C', 7, '2026-03-01 10:00:00', 'CANCELADO')");
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "PathPrincipal", RAIZ);

        // A PDF of exactly 204800 bytes: the 9 bytes of the heading, then pseudo-random ones up to
        // 200 * 1024. The fixed seed 5 gives the same content at each run, and values from 0 to
        // 255 bring in NUL, CR, LF and bytes above 127, which a wrong transfer encoding would
        // damage.
        pdf5 = "%PDF-1.4\n";
        QRandomGenerator g(5);
        while (pdf5.size() < 200 * 1024)
            pdf5.append(char(g.bounded(256)));
        // The XML of note 5 ends in CR LF and that of note 6 has no line end, so an added, removed
        // or converted line end shows in the byte comparison.
        xml5 = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc>") + K5.toLatin1() + "</nfeProc>\r\n";
        xml6 = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc>") + K6.toLatin1() + "</nfeProc>";
        // The file name is the series in three digits and the number in nine: series 1, note 5
        // gives 001000000005. The same text is the item in the list of notes and the code in the
        // batch grid.
        amb.escreve(RAIZ + "\\nfe\\arquivos\\PDF\\001000000005.pdf", pdf5);
        // The folder 202603 is the year and month of the emission date, 2026-03-01, that
        // notaAutorizada stores.
        amb.escreve(RAIZ + "\\nfe\\arquivos\\procNFe\\202603\\" + K5 + "-procNFe.xml", xml5);
        // An older flat copy: the month folder's wins.
        amb.escreve(RAIZ + "\\nfe\\arquivos\\procNFe\\" + K5 + "-procNFe.XML", "velho");
        // Note 6: only the flat document, no PDF.
        amb.escreve(RAIZ + "\\nfe\\arquivos\\procNFe\\" + K6 + "-procNFe.XML", xml6);

        // Set before configura, which writes its text to this same path.
        core::ini().ARQUIVO_CONFIG = CONFIG;
        configura(peer.servidor(), core::Cifra(peer.senha()));
        peer.confiaNoCertificado();
        // The dead-port test allows 21000 ms, one second above this limit. Raise both together.
        platform::Instalacao::setValor("TEMPO_TOTAL_SMTP", "20");
    }
    // The check is here and not in the constructor because a fatal gtest assertion returns from
    // its function, which a constructor does not allow. When it fails, gtest skips the test's
    // body.
    void SetUp() override { ASSERT_TRUE(peer.pronto()) << peer.erro().toStdString(); }

    // Rewrites the whole settings file, so a test can change the server or the password by calling
    // it again, even with the form already open. The password must come already sealed by
    // core::Cifra; the account and the portal stay the same, as textoMensagem expects both.
    void configura(const QString& servidor, const QString& senhaSelada)
    {
        amb.escreve(CONFIG, ("IP:127.0.0.1\r\nNFE_EMAIL_SERVIDOR:" + servidor + "\r\nNFE_EMAIL_USUARIO:" + peer.usuario()
                             + "\r\nNFE_EMAIL_SENHA:" + senhaSelada + "\r\nNFE_PORTAL_CONSULTA:" + PORTAL + "\r\n")
                                .toLatin1());
    }
    // Inserts an authorised note of firm 1, series 1, not yet e-mailed (NFE_ENVIO_EMAIL "N"). The
    // key is stored with "NFe" in front, while file names and the message text have the bare
    // digits; an empty key is stored as "NFe" alone.
    static void notaAutorizada(int numero, const QString& tipo, int destinatario, const QString& chave)
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_DESTTIPO, NFE_DESTINATARIO, NFE_DTEMISS, NFE_SITUACAO, NFE_CHAVEACESSO, NFE_NOTA_IMPRESSA, "
                     "NFE_ENVIO_EMAIL) VALUES (1, 1, ?, 'S', ?, ?, '2026-03-01 10:00:00', 'AUTORIZADO', ?, 'S', 'N')",
                     {numero, tipo, destinatario, "NFe" + chave});
    }

    // The manual form, null until abreEmail. The helpers below read it, so abreEmail must come
    // first; the batch tests leave it null. Declared after the peer, it is destroyed before it.
    std::unique_ptr<QDialog> email;
    // Finds a control of the form by type and object name. A missing name, or a control of another
    // type, is reported under the name asked for.
    template <class W = QWidget>
    W* c(const char* nome)
    {
        W* achado = email->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    // The form by its registered name, shown as the manual way shows it.
    void abreEmail()
    {
        email.reset(core::criaFormulario("email", "Envio de Email"));
        ASSERT_EQ(email->objectName(), "email");
        ASSERT_EQ(email->windowTitle(), "Envio de Email");
        // The cast is not checked at run time: the form registered as "email" must derive from
        // shell::FormularioProtegido.
        static_cast<shell::FormularioProtegido*>(email.get())->abreSemPortao();
        email->show();
        // QApplication::focusWidget gives a control only for the active window. Without this the
        // focus checks and teclaEmail would not find the form's field.
        QApplication::setActiveWindow(email.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(email.get()));
    }
    // Sends the key to the focused control when it belongs to the form, and otherwise to the form
    // itself. F1, F2, Enter and Esc are thus tried from wherever the focus happens to be, as with
    // an operator.
    void teclaEmail(Qt::Key k)
    {
        QWidget* alvo = QApplication::focusWidget();
        QTest::keyClick(alvo && email->isAncestorOf(alvo) ? alvo : email.get(), k);
    }
    QString txt(const char* nome) { return c<QLineEdit>(nome)->text(); }
    QString rot(const char* nome) { return c<QLabel>(nome)->text(); }
    // F1 with firm 1, F2 with the customer given.
    void emitenteECliente(ScriptedInteraction& roteiro, const QString& cliente)
    {
        // Each answer is queued before its key, since the search window opens and closes inside
        // the key press. Two answers queued with one key would leave the second pending.
        roteiro.expectModal("FrmPesquisaAvancada", pesquisa("1"));
        teclaEmail(Qt::Key_F1);
        roteiro.expectModal("FrmPesquisaAvancada", pesquisa(cliente));
        teclaEmail(Qt::Key_F2);
    }
    QString textoMensagem(const QString& codigo, const QString& chave)
    {
        // The expected text, with "\n" as QPlainTextEdit gives it. A received body has its CR LF
        // turned to "\n" before it is compared. It is joined with +, so the "%3d" in the address
        // is left as it stands.
        return "Segue em anexo a NFE " + codigo + " - " + chave + "\n\nAcesse e consulte: " + PORTAL
            + "/PORTAL/consulta.aspx?tipoConsulta=completa&tipoConteudo=XbSeqxE8pl8%3d\n\nNão responder para <"
            + peer.usuario() + ">";
    }
    // Name and decoded bytes of each attachment of a received message.
    static QList<std::pair<QString, QByteArray>> anexos(const QJsonObject& m)
    {
        QList<std::pair<QString, QByteArray>> l;
        // The peer gives each attachment as a pair: its name and the path of a local file with the
        // decoded content. The bytes are read from there, in the order of the message.
        for (const auto a : m.value("anexos").toArray())
            l.append({a.toArray()[0].toString(), bytesDe(a.toArray()[1].toString())});
        return l;
    }
};

// The whole manual path in one message: each step checks what the form filled in, then the
// received message is compared with it, and at the end what is emptied and what stays.
TEST_F(EmailNotaFisc, ManualF1F2AnexarEnviarMandaPdfEXmlDoClienteEEsvazia)
{
    abreEmail();
    EXPECT_EQ(rot("Label2"), "");
    // Both boxes start ticked, so "Enviar" takes the PDF and the XML without a further choice.
    // RecusasDoFormularioNaOrdemEComTextoInteiro clears both to reach the refusal.
    EXPECT_TRUE(c<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("Check2")->isChecked());
    ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPesquisaAvancada", pesquisa("1"));
    teclaEmail(Qt::Key_F1);
    EXPECT_EQ(rot("lblEmitenteNome"), "padaria estrela");
    EXPECT_EQ(txt("cc"), "fiscal@padaria.test");
    EXPECT_EQ(QApplication::focusWidget(), c("cc"));
    EXPECT_EQ(txt("Assunto"), "Nota Fiscal Eletronica enviada por padaria estrela");
    roteiro.expectModal("FrmPesquisaAvancada", pesquisa("7"));
    teclaEmail(Qt::Key_F2);
    // The label shows CLIRAZ and not CLINOM, which customers 7 and 8 share, so the two can be told
    // apart on the screen.
    EXPECT_EQ(rot("lblclientenome"), "MERCADO BOM LTDA");
    EXPECT_EQ(txt("Para"), "compras@mercado.test");
    EXPECT_EQ(QApplication::focusWidget(), c("Para"));
    // Only the customer 7's authorised note: not the cancelled one, not the
    // supplier 7's, not the other MERCADO BOM's.
    auto* notas = c<QComboBox>("CMDNOTAS");
    ASSERT_EQ(notas->count(), 1);
    EXPECT_EQ(notas->itemText(0), "001000000005");
    // Enter moves along the fields and is swallowed.
    teclaEmail(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), c("Assunto"));

    // "Anexar" only fills in the two paths and the message text; nothing reaches the peer until
    // the next button.
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    const QString pdf = RAIZ + "\\nfe\\arquivos\\PDF\\001000000005.pdf";
    const QString xml = RAIZ + "\\nfe\\arquivos\\procNFe\\202603\\" + K5 + "-procNFe.xml";
    EXPECT_EQ(txt("ANEXO"), pdf);
    EXPECT_EQ(txt("anexo1"), xml);
    EXPECT_EQ(c<QPlainTextEdit>("Mensagem")->toPlainText(), textoMensagem("001000000005", K5));

    // cmdTeste is the "Enviar" button. No message box is queued for it: a successful send is told
    // in Label2, and an unexpected box would break the script.
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    roteiro.verifyDone();
    ASSERT_EQ(peer.mensagens().size(), 1);
    const QJsonObject m = peer.mensagens()[0];
    // Comparing with a one-entry list also shows that the header came once.
    EXPECT_EQ(cabecalho(m, "To"), QStringList{"<compras@mercado.test>"});
    EXPECT_EQ(cabecalho(m, "Cc"), QStringList{"<fiscal@padaria.test>"});
    EXPECT_EQ(cabecalho(m, "From"), QStringList{"<" + peer.usuario() + ">"});
    EXPECT_EQ(m.value("assunto").toString(), "Nota Fiscal Eletronica enviada por padaria estrela");
    // The lines of a mail travel with CR LF; they are brought to the form's own line end before
    // the comparison.
    QString corpo = m.value("corpo").toString();
    corpo.replace("\r\n", "\n");
    EXPECT_EQ(corpo, textoMensagem("001000000005", K5));
    const auto a = anexos(m);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].first, "001000000005.pdf");
    // Compared inside EXPECT_TRUE, so that a difference does not print 200 KiB of binary data
    // twice.
    EXPECT_TRUE(a[0].second == pdf5);
    EXPECT_EQ(a[1].first, K5 + "-procNFe.xml");
    EXPECT_TRUE(a[1].second == xml5);
    // One line in the peer's record means a single attempt at authentication, accepted, with TLS
    // already on.
    EXPECT_EQ(peer.autenticacoes().trimmed(), "PLAIN ok tls=sim");

    // The manual form stays, emptied for the next message.
    EXPECT_TRUE(email->isVisible());
    EXPECT_EQ(rot("Label2"), "email enviado com sucesso ...");
    for (const char* n : {"Para", "Assunto", "ANEXO", "anexo1"})
        EXPECT_EQ(txt(n), "") << n;
    EXPECT_EQ(rot("lblclientenome"), "");
    EXPECT_EQ(notas->count(), 0);
    EXPECT_EQ(notas->currentText(), "");
    EXPECT_EQ(c<QPlainTextEdit>("Mensagem")->toPlainText(), "");
    // The emitter and its copy address stay, unlike the customer's fields.
    EXPECT_EQ(rot("lblEmitenteNome"), "padaria estrela");
    EXPECT_EQ(txt("cc"), "fiscal@padaria.test");

    // Esc closes it.
    teclaEmail(Qt::Key_Escape);
    EXPECT_FALSE(email->isVisible());
}

// Customer 8 has note 6, which has no PDF and only the flat XML. The first send goes without the
// PDF; then a PDF is put in the fall-back folder and the same note is sent again.
TEST_F(EmailNotaFisc, PdfAusenteMostraOTextoEOXmlPlanoVaiSozinho)
{
    abreEmail();
    ScriptedInteraction roteiro;
    emitenteECliente(roteiro, "8");
    EXPECT_EQ(rot("lblclientenome"), "MERCADO BOM FILIAL");
    EXPECT_EQ(c<QComboBox>("CMDNOTAS")->itemText(0), "001000000006");
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    // The notice takes the place of a path in the field, with its box still ticked. The send must
    // treat it as no file: one attachment arrives below, not two and not an error.
    EXPECT_EQ(txt("ANEXO"), QStringLiteral(u"PDF NÃO LOCALIZADO, VERIFIQUE"));
    // The name keeps its capital ".XML" here and as the attachment's name, since the flat file is
    // the one found.
    EXPECT_EQ(txt("anexo1"), RAIZ + "\\nfe\\arquivos\\procNFe\\" + K6 + "-procNFe.XML");
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    roteiro.verifyDone();
    ASSERT_EQ(peer.mensagens().size(), 1);
    EXPECT_EQ(cabecalho(peer.mensagens()[0], "To"), QStringList{"<filial@mercado.test>"});
    const auto a = anexos(peer.mensagens()[0]);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].first, K6 + "-procNFe.XML");
    EXPECT_TRUE(a[0].second == xml6);

    // The PDF of the NF-e root's folder when PathPrincipal has none.
    const QString reserva = "C:\\RAZ633\\nfe-app\\nfe\\arquivos\\PDF\\001000000006.pdf";
    // Written after the first send, so it is found only because "Anexar" searches the disk again
    // each time. The path comes from the empty CONF_DIRETORIO_NFE_APP of the fixture.
    amb.escreve(reserva, "%PDF-reserva");
    // The send emptied the customer and the list of notes, so they must be chosen again before
    // "Anexar".
    emitenteECliente(roteiro, "8");
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    EXPECT_EQ(txt("ANEXO"), reserva);
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    roteiro.verifyDone();
    // The peer keeps the messages of the whole test: the second send is index 1.
    ASSERT_EQ(peer.mensagens().size(), 2);
    const auto b = anexos(peer.mensagens()[1]);
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0].first, "001000000006.pdf");
    EXPECT_TRUE(b[0].second == "%PDF-reserva");
}

// The refusals in the order an operator meets them. Each step relies on the state the last one
// left, such as firm 1 staying chosen after the customer without notes, so the steps cannot be
// moved freely.
TEST_F(EmailNotaFisc, RecusasDoFormularioNaOrdemEComTextoInteiro)
{
    abreEmail();
    ScriptedInteraction roteiro;
    // F2 before any emitter.
    roteiro.expect(Icon::Information, titulo(), "Pesquise a empresa primeiro", Button::Ok);
    // Only the message is queued, no search window: the refusal must come before the search.
    teclaEmail(Qt::Key_F2);
    roteiro.verifyDone();
    // A firm without notes: the label emptied, so F2 refuses again.
    roteiro.expectModal("FrmPesquisaAvancada", pesquisa("2"));
    // The search closes first and the notes are looked for after it, hence the modal and then the
    // message.
    roteiro.expect(Icon::Critical, titulo(), "Nenhuma nota encontrada para a empresa selecionada, verifique", Button::Ok);
    teclaEmail(Qt::Key_F1);
    EXPECT_EQ(rot("lblEmitenteNome"), "");
    roteiro.expect(Icon::Information, titulo(), "Pesquise a empresa primeiro", Button::Ok);
    teclaEmail(Qt::Key_F2);
    roteiro.verifyDone();
    // A customer with no note.
    roteiro.expectModal("FrmPesquisaAvancada", pesquisa("1"));
    teclaEmail(Qt::Key_F1);
    roteiro.expectModal("FrmPesquisaAvancada", pesquisa("9"));
    roteiro.expect(Icon::Critical, titulo(), "Nenhuma nota encontrada para o destinatario selecionado, verifique",
                   Button::Ok);
    teclaEmail(Qt::Key_F2);
    EXPECT_EQ(rot("lblclientenome"), "");
    EXPECT_EQ(txt("Para"), "");
    roteiro.verifyDone();
    // "Anexar" without a note.
    roteiro.expect(Icon::Critical, ATENCAO, "Nenhuma nota selecionada, verifique", Button::Ok);
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    // The focus goes to the list, where the missing choice has to be made.
    EXPECT_EQ(QApplication::focusWidget(), c("CMDNOTAS"));
    roteiro.verifyDone();
    // "Enviar" with both boxes cleared sends nothing.
    roteiro.expectModal("FrmPesquisaAvancada", pesquisa("7"));
    teclaEmail(Qt::Key_F2);
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    // One click on each ticked box clears it.
    QTest::mouseClick(c<QCheckBox>("Check1"), Qt::LeftButton);
    QTest::mouseClick(c<QCheckBox>("Check2"), Qt::LeftButton);
    roteiro.expect(Icon::Critical, ATENCAO, "Nenhum anexo selecionado, verifique", Button::Ok);
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_TRUE(peer.mensagens().isEmpty());
    EXPECT_EQ(txt("Para"), "compras@mercado.test") << "nothing emptied";
    // "...": a file dialog for XML in the month folders' root.
    roteiro.expectFile(std::nullopt);
    QTest::mouseClick(c<QPushButton>("cmdpesq1"), Qt::LeftButton);
    roteiro.verifyDone();
}

// One address and subject to try. With recusa set, the send must end in that message and nothing
// may be delivered; with nullopt, the message must arrive with both texts unchanged.
struct CasoEnvio {
    const char* nome;
    QString para;        // typed over the customer's address
    QString assunto;     // typed over the subject
    std::optional<QString> recusa;   // the message shown instead of a send
};

TEST_F(EmailNotaFisc, EnderecosEAssuntosRecusadosOuEnviadosIntactos)
{
    // 300 letters of two bytes each in UTF-8, 600 bytes in all. An encoded word of a mail header
    // holds at most 75 characters, so the subject has to be split into many and joined again whole
    // by the reader.
    const QString longo = QString(300, u'ç');
    const QList<CasoEnvio> casos = {
        {"cr_lf_no_para", "a@x.test\r\nBcc: y@x.test", "Nota", QString("Endereço de e-mail inválido: \"a@x.testBcc: y@x.test\"")},
        {"sem_arroba", "compras.mercado.test", "Nota", QString("Endereço de e-mail inválido: \"compras.mercado.test\"")},
        {"duas_arrobas", "a@b@x.test", "Nota", QString("Endereço de e-mail inválido: \"a@b@x.test\"")},
        {"assunto_de_300", "a@x.test", longo, std::nullopt},
        {"aspas_e_acentos", "a@x.test", QString::fromUtf8("Nota \"São João\" d'Ávila — ação"), std::nullopt},
    };
    abreEmail();
    // Deliveries so far. One peer serves all the cases and keeps its messages, so the count stays
    // 0 through the three refusals and then goes to 1 and 2.
    int enviadas = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        ScriptedInteraction roteiro;
        // Chosen again in each case, because a sent message empties the customer, the notes and
        // the attachments.
        emitenteECliente(roteiro, "7");
        QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
        // The customer's address is set by the program: a paste may carry CR LF.
        c<QLineEdit>("Para")->setText(k.para);
        // After F1 and "Anexar", so the program's own subject does not overwrite it.
        c<QLineEdit>("Assunto")->setText(k.assunto);
        if (k.recusa)
            roteiro.expect(Icon::None, titulo(), *k.recusa, Button::Ok);
        QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
        roteiro.verifyDone();
        if (!k.recusa) {
            // gtest evaluates the argument once, so the increment inside the assertion counts each
            // delivery once.
            ASSERT_EQ(peer.mensagens().size(), ++enviadas);
            EXPECT_EQ(peer.mensagens().last().value("assunto").toString(), k.assunto);
            // The address must reach the envelope as well as the header, followed by the emitter's
            // copy.
            EXPECT_EQ(textosDe(peer.mensagens().last()), (QStringList{k.para, "fiscal@padaria.test"}));
        } else {
            EXPECT_EQ(peer.mensagens().size(), enviadas);
            // The label is set before the address is refused and is not changed to the success
            // text.
            EXPECT_EQ(rot("Label2"), "enviando email ....");
        }
    }
}

// Two failed sends, one refused by the server and one without a connection, and then a search for
// the password in everything they could have left behind.
TEST_F(EmailNotaFisc, FalhasDoServidorSemSenhaNaTelaNemEmArquivos)
{
    // Made before the form opens, so that the lines of both attempts are collected.
    testsupport::RegistroDoLog log;
    abreEmail();
    // A wrong password: the server's reply.
    configura(peer.servidor(), core::Cifra("errada-123"));
    ScriptedInteraction roteiro;
    emitenteECliente(roteiro, "7");
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    // Only a part of the reply is matched, as the rest of the wording is not the form's.
    roteiro.expect(Icon::None, titulo(), testsupport::contendo("Login denied"), Button::Ok);
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_TRUE(peer.mensagens().isEmpty());
    // The refused attempt too was made with TLS on, and it was not repeated.
    EXPECT_EQ(peer.autenticacoes().trimmed(), "PLAIN recusado tls=sim");
    EXPECT_EQ(txt("Para"), "") << "emptied after the attempt too";

    // A port where nothing answers: the connection message within the time-out.
    configura(QString("127.0.0.1:%1").arg(testsupport::portaLivre()), core::Cifra(peer.senha()));
    emitenteECliente(roteiro, "7");
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    roteiro.expect(Icon::Critical, titulo(), "Verifique a conexão com a Internet e tente novamente!", Button::Ok);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    EXPECT_LT(t.elapsed(), 21000);
    roteiro.verifyDone();

    // The password is in no message, log line, settings file or table.
    for (const auto& s : roteiro.shown())
        EXPECT_FALSE(s.message.text.contains(peer.senha()) || s.message.text.contains("errada-123"));
    for (const QString& l : log.linhas())
        EXPECT_FALSE(l.contains(peer.senha())) << l.toStdString();
    // The search covers the whole test drive, hidden files included. The settings file is among
    // them: it holds the password sealed, so the plain text must not be found there either.
    QDirIterator it(amb.raiz(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arq = it.next();
        EXPECT_FALSE(bytesDe(arq).contains(peer.senha().toUtf8())) << arq.toStdString();
    }
    const auto despejo = testsupport::despejaBancoDeTeste();
    // An unfinished dump would pass the search below without proving anything.
    ASSERT_TRUE(despejo.terminou);
    EXPECT_FALSE(despejo.texto.contains(peer.senha().toUtf8()));
}

// This peer has the same account and password as the fixture's, so a refusal can only come from
// the missing STARTTLS.
TEST_F(EmailNotaFisc, ServidorSemStartTlsNaoRecebeAuth)
{
    testsupport::PeerSmtp aberto(true, peer.usuario(), peer.senha());
    ASSERT_TRUE(aberto.pronto()) << aberto.erro().toStdString();
    configura(aberto.servidor(), core::Cifra(peer.senha()));
    abreEmail();
    ScriptedInteraction roteiro;
    emitenteECliente(roteiro, "7");
    QTest::mouseClick(c<QPushButton>("CMDANEXAR"), Qt::LeftButton);
    roteiro.expect(Icon::None, titulo(), testsupport::contendo("SSL"), Button::Ok);
    QTest::mouseClick(c<QPushButton>("cmdTeste"), Qt::LeftButton);
    roteiro.verifyDone();
    // No authentication at all, not even a refused one: the client stops before the password would
    // go out in clear.
    EXPECT_EQ(aberto.autenticacoes(), "");
    EXPECT_TRUE(aberto.mensagens().isEmpty());
}

// The batch of the transmitted list: marks by double clicks, the button pressed.
struct LoteEmailNotaFisc : EmailNotaFisc {
    // The row counts from the top of the grid, fixed rows included, while the model has only the
    // rows after them: with one fixed row, grid row 1 is model row 0. The scroll comes first
    // because a row out of sight has no point inside the viewport to click.
    static void duploClique(core::Grade* g, int linha)
    {
        const QModelIndex indice = g->model()->index(linha - g->FixedRows(), 2);
        g->scrollTo(indice);
        const QPoint ponto = g->visualRect(indice).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
    }
    // Looks for the note's code in column 1, from row 1 up to but not including the last row. When
    // it is missing a failure is recorded and row 1 given back, so the caller goes on with a row
    // of the grid.
    static int linhaDe(const core::Grade* g, const QString& codigo)
    {
        for (int l = 1; l < g->Rows() - 1; ++l)
            if (g->TextMatrix(l, 1) == codigo)
                return l;
        ADD_FAILURE() << "no row " << codigo.toStdString();
        return 1;
    }
    void marca(FrmNotaFisc& form, std::initializer_list<const char*> codigos)
    {
        aba(2);
        for (const char* c : codigos)
            duploClique(form.gridtransmitidas, linhaDe(form.gridtransmitidas, c));
    }
    // Joins what the grid shows with what the table holds, so "S/S" or "N/N" also proves that the
    // two agree. The number is the last nine digits of the code: "001000000005" gives "000000005",
    // then 5.
    QString enviada(FrmNotaFisc& form, const char* codigo)
    {
        return core::CelulaPorTitulo(form.gridtransmitidas, linhaDe(form.gridtransmitidas, codigo), "ENVIADA") + "/"
            + valor("SELECT NFE_ENVIO_EMAIL FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = ?",
                    {QString(codigo).right(9).toInt()});
    }
    // Queues the questions that open a run. The second comes only after a Yes to the first, so
    // escritorio has no effect when lote is No. Yes to the second sends everything to one office
    // address, No asks for each recipient's.
    static void perguntas(ScriptedInteraction& r, Button lote, Button escritorio)
    {
        r.expect(Icon::Question, ATENCAO, "Deseja enviar o email das notas selecionadas ?", lote, Button::No);
        if (lote == Button::Yes)
            r.expect(Icon::Question, titulo(), "Deseja enviar os email somente para o escritorio ?", escritorio,
                     Button::No);
    }
};

// Three notes to one address: note 10 with no files, note 6 with a correction letter and note 5
// with PDF and XML. Each must arrive as its own message with its own attachments.
TEST_F(LoteEmailNotaFisc, EscritorioRecebeUmaMensagemPorNotaComSeusAnexosECartaComQuatro)
{
    // Note 6 has a correction letter: its event XML in the month folder, its PDF made before.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ORDEM_CCE = '1' WHERE NFE_NUMERO = 6");
    const QByteArray evento = "<procEventoNFe>" + K6.toLatin1() + "</procEventoNFe>";
    amb.escreve(RAIZ + "\\nfe\\arquivos\\procNFe\\202603\\110110-" + K6 + "-procEventoNfe.xml", evento);
    amb.escreve("C:\\XML\\CCe\\CCE-" + K6 + ".pdf", "%PDF-carta");
    // The same event under another folder with other content. The expected attachment is the month
    // folder's, so taking this copy would fail the comparison.
    amb.escreve("C:\\XML\\CCe\\110110-" + K6 + "-procEventoNfe.xml", "copia antiga");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        marca(form, {"001000000005", "001000000006", "001000000010"});
        auto* botao = w<QPushButton>("cmdemail");
        // A fatal assertion here leaves only the lambda; the checks after the window closes still
        // run.
        ASSERT_TRUE(botao->isEnabled());
        // The whole run happens inside the click below, so every question, typed answer and
        // message is queued before it.
        perguntas(roteiro, Button::Yes, Button::Yes);
        // An empty office address asked again, then typed.
        roteiro.expectInput("Digite o e-mail do escritório abaixo:", QString());
        roteiro.expect(Icon::Question, titulo(), "Email do escritório não digitado, Deseja verificar ?", Button::Yes,
                       Button::No);
        roteiro.expectInput("Digite o e-mail do escritório abaixo:", QString("contador@escritorio.test"));
        roteiro.expect(Icon::Information, ATENCAO, "Processo efetuado com sucesso", Button::Ok);
        QTest::mouseClick(botao, Qt::LeftButton);
        roteiro.verifyDone();
        // Note 10 is marked as sent although it has no file to attach.
        for (const char* c : {"001000000005", "001000000006", "001000000010"})
            EXPECT_EQ(enviada(form, c), "S/S") << c;
        // The window and its waiting frame must be back to their resting state after the run.
        EXPECT_TRUE(form.isEnabled());
        EXPECT_FALSE(w<QGroupBox>("FRAMEAGUARDE")->isVisible());
    }));
    const auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 3);
    // The list shows the last read first: 10, 6, 5.
    QList<QList<std::pair<QString, QByteArray>>> esperados = {
        {},
        {{K6 + "-procNFe.XML", xml6}, {"110110-" + K6 + "-procEventoNfe.xml", evento}, {"CCE-" + K6 + ".pdf", "%PDF-carta"}},
        {{"001000000005.pdf", pdf5}, {K5 + "-procNFe.xml", xml5}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(textosDe(ms[i]), (QStringList{"contador@escritorio.test", "fiscal@padaria.test"}));
        // The batch writes the firm's name in capitals, unlike the subject of the manual form.
        EXPECT_EQ(ms[i].value("assunto").toString(), "Nota Fiscal Eletronica enviada por PADARIA ESTRELA");
        // Names, bytes and order are compared together. Note 6 has no PDF of its own, so its XML
        // is followed by the letter's event and the letter's PDF, three in all.
        EXPECT_EQ(anexos(ms[i]), esperados[i]);
    }
}

// With No to the office, each recipient's address is asked, with the customer's stored one
// proposed. One of the two notes is refused, and the other must not suffer from it.
TEST_F(LoteEmailNotaFisc, DestinatarioDaPropriaNotaERecusaNaoMarcaEOLoteSegue)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        marca(form, {"001000000005", "001000000006"});
        perguntas(roteiro, Button::Yes, Button::No);
        // Note 6 first (row 1): customer 8, not customer 7 of the same name.
        roteiro.expectInput("Confirme o email do destinatario 'MERCADO BOM FILIAL'", QString("filial@mercado.test"),
                            QString("filial@mercado.test"));
        // Note 5: an empty answer asked again, then an address that would add a header.
        roteiro.expectInput("Confirme o email do destinatario 'MERCADO BOM LTDA'", QString(),
                            QString("compras@mercado.test"));
        roteiro.expect(Icon::Question, titulo(), "Email invalido, Deseja verificar ?", Button::Yes, Button::No);
        roteiro.expectInput("Confirme o email do destinatario 'MERCADO BOM LTDA'",
                            QString("compras@mercado.test\r\nBcc: y@x.test"), QString("compras@mercado.test"));
        // The CR LF is gone from the quoted address, as in the manual form. The refusal concerns
        // this note alone and the closing message still comes.
        roteiro.expect(Icon::None, titulo(), "Endereço de e-mail inválido: \"compras@mercado.testBcc: y@x.test\"",
                       Button::Ok);
        roteiro.expect(Icon::Information, ATENCAO, "Processo efetuado com sucesso", Button::Ok);
        QTest::mouseClick(w<QPushButton>("cmdemail"), Qt::LeftButton);
        roteiro.verifyDone();
        EXPECT_EQ(enviada(form, "001000000006"), "S/S");
        // The refused note stays unsent in the grid and in the table.
        EXPECT_EQ(enviada(form, "001000000005"), "N/N");
    }));
    ASSERT_EQ(peer.mensagens().size(), 1);
    EXPECT_EQ(textosDe(peer.mensagens()[0]), (QStringList{"filial@mercado.test", "fiscal@padaria.test"}));
}

// Four ways to end with nothing sent, in one window: a cancelled note alone, no office address, no
// recipient address, and the manual form closed without sending.
TEST_F(LoteEmailNotaFisc, CancelamentosENaoParaOManual)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        marca(form, {"001000000011"});
        EXPECT_FALSE(w<QPushButton>("cmdemail")->isEnabled()) << "a cancelled note is not e-mailed";
        marca(form, {"001000000011", "001000000005"});
        auto* botao = w<QPushButton>("cmdemail");
        ASSERT_TRUE(botao->isEnabled());
        // No office address: the run cancelled, nothing sent.
        perguntas(roteiro, Button::Yes, Button::Yes);
        roteiro.expectInput("Digite o e-mail do escritório abaixo:", QString());
        roteiro.expect(Icon::Question, titulo(), "Email do escritório não digitado, Deseja verificar ?", Button::No,
                       Button::No);
        // The two cancel messages differ by one capital: "Processo cancelado" for the office and
        // "Processo Cancelado" for the recipient. They are compared as written.
        roteiro.expect(Icon::Critical, titulo(), "Processo cancelado", Button::Ok);
        QTest::mouseClick(botao, Qt::LeftButton);
        roteiro.verifyDone();
        // The recipient's address refused: "Processo Cancelado", no closing message.
        perguntas(roteiro, Button::Yes, Button::No);
        roteiro.expectInput("Confirme o email do destinatario 'MERCADO BOM LTDA'", QString(),
                            QString("compras@mercado.test"));
        roteiro.expect(Icon::Question, titulo(), "Email invalido, Deseja verificar ?", Button::No, Button::No);
        roteiro.expect(Icon::Critical, titulo(), "Processo Cancelado", Button::Ok);
        QTest::mouseClick(botao, Qt::LeftButton);
        roteiro.verifyDone();
        // The cancelled run must also leave the window usable, since the next step presses the
        // button again.
        EXPECT_TRUE(form.isEnabled());
        // No to the batch: the manual form offered; Yes shows it with the emitter.
        perguntas(roteiro, Button::No, Button::No);
        roteiro.expect(Icon::Question, titulo(), "Deseja enviar um email configurado manualmente ?", Button::Yes,
                       Button::No);
        // Read inside the handler while the dialog is open, and compared after it has closed.
        QString emitente, copia;
        roteiro.expectModal("email", [&](QDialog* d) {
            emitente = d->findChild<QLabel*>("lblEmitenteNome")->text();
            copia = d->findChild<QLineEdit*>("cc")->text();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(botao, Qt::LeftButton);
        roteiro.verifyDone();
        EXPECT_EQ(emitente, "PADARIA ESTRELA");
        EXPECT_EQ(copia, "fiscal@padaria.test");
        EXPECT_EQ(enviada(form, "001000000005"), "N/N");
    }));
    EXPECT_TRUE(peer.mensagens().isEmpty());
}

} // namespace
