// The NFS-e issuing window opened from the main window's "Gerar NFSE"
// through the rights gate: its month box and grid, the issue run against the
// municipal service stand-in (tools/servicos_locais) and a loopback SMTP peer
// (STARTTLS and AUTH), and the e-mail of one marked slip with its PDFs.
#include "finance/slips/emissaonfse.h"
#include "finance/slips/frmemissaonfse.h"
#include "finance/slips/pdfboletos.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/outroterminal.h"
#include "support/peersmtp.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using finance::slips::FrmEmissaoNFSE;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;
using slipstest::textos;

// Shortcut to the shared general connection. The fixture's inserts and the tests' own updates go
// through it, while a second workstation gets a separate connection in DuasEstacoesAoMesmoTempo.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }
const QString SUCESSO = QStringLiteral("Notas Emitidas Com Sucesso !!!");
const QString NENHUMA = QStringLiteral(u"Nenhuma NFSE para Emissão desse mês escolhido!");
const QString MINIMO = QStringLiteral("Informe a Receita Bruta valor minimo 200000,00!");
// Opening of the closing warning. The tests append one line per failed receivable straight to it,
// so the trailing line break belongs to the expected text.
const QString FALHAS = QStringLiteral("Nem todas as notas foram emitidas. Recebimentos com falha:\r\n");
const QString ASSUNTO = QStringLiteral(u"NOTA FISCAL DE SERVIÇO EMITIDA PELA TOVINEX DO CLIENTE ");

// Takes a captured message's body and removes the line ends at its tail, so that it can be
// compared whole. Blanks stay: "Veja Anexo " followed by CR LF comes back as "Veja Anexo " with
// its last space, which the tests expect.
QString corpoDe(const QJsonObject& m)
{
    QString c = m.value("corpo").toString();
    while (c.endsWith('\n') || c.endsWith('\r'))
        c.chop(1);
    return c;
}

// Shared ground of all the tests: an empty database, operator 1 logged in as Maria, a fixed clock,
// the local NFS-e service and the SMTP peer. The destructor body runs before the members are
// destroyed, so the station is released while servidor, peer and amb still exist.
struct EmissaoNfse : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::PeerSmtp peer;
    std::unique_ptr<testsupport::ServidorBoletos> servidor;
    // Set only while the callback given to naTela runs. grade(), mes(), receita() and linhas()
    // dereference it without a check, so they may be called only inside that callback.
    FrmEmissaoNFSE* m_form = nullptr;

    // Builds the data in dependency order: the tables exist before the inserts, and both servers
    // exist before CONFIGURA, whose row stores their addresses. gtest's ASSERT macros can't be
    // used in a constructor, so whether the servers came up is checked in SetUp.
    EmissaoNfse()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONTAS_RECEBER", "CONFIGURA",
                                   "FRM_AUTORIZADOS", "IT_AUTORIZADOS"});
        slipstest::sessaoDoOperador1();
        core::sessao().USUARIO_LOG = "Maria";
        // The fixed time decides several expected values: the month box opens on "03/26", the
        // issue date is 15/03/2026 and the first history line carries 10:20:30.
        slipstest::estacaoA(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        peer.confiaNoCertificado();
        platform::Instalacao::setValor("TEMPO_TOTAL_SMTP", "20");
        // Both passwords are stored through core::Cifra. The service password holds "&", "<" and
        // ">" on purpose, since it has to reach the service unchanged inside the request. The copy
        // list ends in ";" and must still give two recipients, not an empty third.
        // CONF_COD_EMPRESA is 2 although the window opens on firm 1, so a test can tell which of
        // the two a text came from.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFSE_SERVIDOR, CONF_NFSE_USUARIO, CONF_NFSE_SENHA, "
                     "CONF_NFSE_CNPJ_PREFEITURA, CONF_NFSE_CNPJ_PRESTADOR, CONF_NFSE_EMAIL_COPIA, "
                     "CONF_EMAIL_SERVIDOR_SMTP, CONF_EMAIL_USUARIO_SMTP, CONF_EMAIL_SENHA_SMTP, CONF_EMAIL_COBRANCA, "
                     "CONF_COD_EMPRESA) VALUES (?, 'tovinex', ?, '76417005000186', '07123456000199', "
                     "'fiscal@korvanto.test;contador@korvanto.test;', ?, ?, ?, 'cobranca-interna@korvanto.test', '2')",
                     {servidor->enderecoNfse(), core::Cifra("S3nha&<x>"), peer.servidor(), peer.usuario(),
                      core::Cifra(peer.senha())});
        // Short and corporate names differ for both firms, so an assertion shows which column was
        // used: the window's label expects "MATRIZ", the slip e-mail's subject "FILIAL COMERCIO
        // LTDA".
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC) VALUES (1, 'MATRIZ', 'MATRIZ SERVICOS LTDA'), "
                     "(2, 'FILIAL', 'FILIAL COMERCIO LTDA')");
        // Grants the window and its "Gerar PDF" button. Tests that need a refusal turn one of
        // these flags to 'N' afterwards.
        testsupport::concedeFormulario("FRMEMISSAONFSE", QStringLiteral(u"EMISSÃO DE NFSE"),
                                       {{"COMMAND1", "S", "Gerar PDF"}});
    }
    ~EmissaoNfse() override
    {
        slipstest::liberaEstacao();
    }
    // A fatal failure here keeps the test body from running, so a server that did not start is
    // reported with its own error and not as a chain of missing requests or mails.
    void SetUp() override
    {
        ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString();
        ASSERT_TRUE(peer.pronto()) << peer.erro().toStdString();
        // Must name the same user and password as the CONFIGURA row; a change to one has to be
        // made in the other.
        servidor->opcoes({{"nfseUsuario", "tovinex"}, {"nfseSenha", "S3nha&<x>"}});
    }

    // Inserts a customer whose corporate name is the name plus " LTDA", which lets a test see
    // whether CLINOM or CLIRAZ was used. The bound values follow the column order, not the
    // parameter order: ie and endereco are swapped, and cep comes before email.
    static void cliente(int cod, const QString& nome, const QString& endereco, const QString& email,
                        const QString& ie = {}, const QString& cep = "80020-310", const char* nfse = "S")
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICNPJ, CLIIE, CLIIM, CLIEND, CLIBAI, CLICID, "
                     "CLIUF, CLICEP, CLITEL, CLIEMAIL, CLINFSE) VALUES (?, ?, ?, '12345678000195', ?, '', ?, "
                     "'CENTRO', 'CURITIBA', 'PR', ?, '(41) 3333-4444', ?, ?)",
                     {cod, nome, nome + " LTDA", ie, endereco, cep, email, nfse});
    }
    // Inserts a receivable of 150 due on 20/03/2026. loja fills both COR_LOJA and COR_EMI, so one
    // argument moves the row to another firm. The document number is the id padded to 16 digits,
    // of which the grid shows a shorter form.
    static void conta(int id, int cli, const char* mes, const char* rps = "", const char* loja = "1",
                      const char* obs = "PARCELA 1/1")
    {
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_EMI, COR_MES, COR_CLI, COR_VENC, "
                     "COR_DTENTRADA, COR_VARPAC, COR_RPS, COR_OBS, COR_DOCUMENTO) VALUES (?, ?, ?, ?, ?, "
                     "'2026-03-20', '2026-03-01', 150, ?, ?, ?)",
                     {id, loja, loja, mes, cli, rps, obs, QString::number(id).rightJustified(16, '0')});
    }
    // Three pending receivables of March 2026 after RPS 40, and some that are not pending.
    static void tresPendentes()
    {
        cliente(12, "JOAO DA SILVA", "Rua das Flores, 123", "joao@cliente.test", "ISENTO");
        cliente(13, "MERCADO BOA VISTA", "Rua 10 de Maio", "mercado@cliente.test", "123.456.789.110");
        cliente(14, "ANA PAULA", "Rua 15 de Novembro, 15", "ana@cliente.test");
        cliente(15, "SEM NFSE", "Rua A, 1", "sem@cliente.test", {}, "80020-310", "N");
        // The highest number so far sits in February, outside the month being issued. The expected
        // 41 therefore shows that numbering goes on across months.
        conta(90, 14, "02/26", "40");
        conta(101, 12, "03/26", "");
        // A COR_RPS of "0" counts as pending, just like an empty one.
        conta(102, 13, "03/26", "0");
        conta(103, 14, "03/26", "");
        // The next three must stay out of the list, each for one reason: a customer with CLINFSE
        // 'N', a receivable of firm 2, and one that already has a number.
        conta(104, 15, "03/26", "");
        conta(105, 12, "03/26", "", "2");
        // The 7 is also a trap for the numbering: compared as text "7" is greater than "40" and
        // would lead to 8, whereas the tests expect 41.
        conta(106, 12, "03/26", "7");
    }

    // The window from the main window's "Gerar NFSE", through the gate.
    bool naTela(const std::function<void()>& acoes)
    {
        // Opens the window by the menu path, publishes it in m_form while acoes runs and clears
        // the pointer afterwards. Callers wrap the call in ASSERT_TRUE, because a false result
        // means the checks in the callback can't be relied on to have run.
        return testsupport::abrePeloMenu<FrmEmissaoNFSE>("btnNFSE", "FrmEmissaoNFSE", [&](FrmEmissaoNFSE& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    core::Grade& grade() { return *m_form->findChild<core::Grade*>("gridBoletos"); }
    core::MascaraEdit& mes() { return *m_form->findChild<core::MascaraEdit*>("MskMes"); }
    QLineEdit& receita() { return *m_form->findChild<QLineEdit*>("TxtTReceitaBruta"); }
    // Returns each data row as its cells joined by "|". Row 0 holds the titles and the last row is
    // left out too, so a grid of five rows gives three lines, and one with nothing listed gives an
    // empty list.
    QStringList linhas()
    {
        QStringList l;
        core::Grade& g = grade();
        for (int i = 1; i < g.Rows() - 1; ++i) {
            QStringList c;
            for (int j = 0; j < g.Cols(); ++j)
                c << g.TextMatrix(i, j);
            l << c.join('|');
        }
        return l;
    }
    // Types the gross revenue and leaves the box with Tab.
    void digitaReceita(const QString& texto)
    {
        // The old text is selected and erased with a key of its own, because typing an empty
        // string sends no key and would leave the former value in the box.
        receita().setFocus();
        receita().selectAll();
        QTest::keyClick(&receita(), Qt::Key_Backspace);
        QTest::keyClicks(&receita(), texto);
        // Tab moves the focus away, which is what makes the box check and reformat its text. The
        // pending events are then handled so that the caller reads the final text and focus.
        QTest::keyClick(&receita(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Address the customer should receive. ctr is the RPS number padded to eight digits, so RPS 41
    // gives a key of "NF00000041".
    QString link(const char* ctr) const
    {
        return servidor->enderecoNfse() + "/issqn/nfea/index.php?lv=prn&k=NF" + ctr;
    }
    // Expected COR_OBS after an issue: the text already there, then the appended note. The time
    // follows the year with no blank between them, as in "15/03/202610:20:30".
    static QString historico(const char* hora)
    {
        return QStringLiteral("PARCELA 1/1 NOTA EMITIDA PELO KORVANTO NO DIA 15/03/2026%1 OPERADOR Maria").arg(hora);
    }
    // "EnvNfe 00000041", "ConsultaNfe 00000041", ... of the service's requests.
    QStringList pedidos() const
    {
        // Keeps the order of arrival, so comparing the whole list also checks that each query
        // follows its own issue.
        QStringList l;
        for (const auto p : servidor->pedidosNfse())
            l << p.toObject()["operacao"].toString() + ' ' + p.toObject()["ctr"].toString();
        return l;
    }
};

TEST_F(EmissaoNfse, SemDireitoNaoAbre)
{
    // Withdraws the right the constructor granted. The main window is then built directly and not
    // through naTela, since here the issuing window must not appear.
    cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'N' WHERE MODULO = 'FRMEMISSAONFSE'");
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    ScriptedInteraction r;
    // Expectations are set before the action that raises the message; trigger() runs the gate at
    // once.
    r.expect(Icon::Critical, "Atenção", "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    principal->findChild<QAction*>("btnNFSE")->trigger();
    r.verifyDone();
    // verifyDone covers the expected message; this loop also makes sure that no dialog was opened
    // after the refusal.
    for (const auto& s : r.shown())
        EXPECT_NE(s.kind, ScriptedInteraction::Shown::Kind::Modal);
}

// Opening: firm 1 and its name, the current month, the pending receivables of
// firm 1 whose customers take an NFS-e, each column as the grid defines it.
TEST_F(EmissaoNfse, AberturaListaOsPendentesDoMes)
{
    tresPendentes();
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), QStringLiteral(u"Emissão de NFSE"));
        EXPECT_EQ(m_form->findChild<QLineEdit*>("txtCodCliente")->text(), "1");
        EXPECT_EQ(m_form->findChild<QLabel*>("lblClienteNome")->text(), "MATRIZ");
        EXPECT_EQ(mes().text(), "03/26");
        // The initial text has a decimal comma, while an accepted entry is rewritten with a point.
        // ReceitaBruta uses that difference to tell a reset box from a formatted zero.
        EXPECT_EQ(receita().text(), "0,00");
        QStringList titulos;
        for (int j = 0; j < grade().Cols(); ++j)
            titulos << grade().TextMatrix(0, j);
        EXPECT_EQ(titulos.join('|'), QStringLiteral(u"Sel.|Cliente|Num Doc.|Dt. Venc.|Dt. Emissão.|Nº RPS|Valor.|"
                                                    u"Remessa|Instruções|Impresso|Email"));
        // Only 101, 102 and 103 appear. The RPS column shows the stored value as it is, so the "0"
        // of 102 is visible while the other two are blank.
        EXPECT_EQ(linhas(), QStringList({
                                "|   12 - JOAO DA SILVA|00000000000101|20/03/2026|01/03/2026||R$ 150.00||||",
                                "|   13 - MERCADO BOA VISTA|00000000000102|20/03/2026|01/03/2026|0|R$ 150.00||||",
                                "|   14 - ANA PAULA|00000000000103|20/03/2026|01/03/2026||R$ 150.00||||",
                            }));
        EXPECT_EQ(m_form->pendentes(), 3);
    }));
    // The operator's right to "Gerar PDF" applied to it.
    cx().executa("UPDATE IT_AUTORIZADOS SET MOD_FLAG = 'N' WHERE AUTORIZA = 'COMMAND1'");
    // The window is opened a second time because the changed right is expected to show on a new
    // opening. Only "Gerar PDF" is disabled; issuing stays available.
    ASSERT_TRUE(naTela([&] {
        auto* b = m_form->findChild<QPushButton*>("Command1");
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(m_form->findChild<QPushButton*>("btnNFSE")->isEnabled());
    }));
}

// Three receivables after RPS 40 get 41, 42 and 43 in the order of the
// query, each updated before the service is called, with the history line
// naming the operator; the service receives each issue and query whole
// (house numbers, streets, a word in CLIIE); each customer gets the link.
TEST_F(EmissaoNfse, TresNotasDepoisDaQuarenta)
{
    tresPendentes();
    ASSERT_TRUE(naTela([&] {
        // Typed with thousands points and a decimal comma; leaving the box turns it into plain
        // digits with a decimal point, the form later expected in the request.
        digitaReceita("1.500.000,00");
        EXPECT_EQ(receita().text(), "1500000.00");
        ScriptedInteraction r;
        r.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
        testsupport::clica(*m_form, "btnNFSE");
        r.verifyDone();
        // Once numbered, the receivables are no longer pending, so the list is empty after the
        // run, and the progress bar stands at the number of notes issued.
        EXPECT_TRUE(linhas().isEmpty());
        EXPECT_EQ(m_form->findChild<QProgressBar*>("ProgressBar1")->value(), 3);
    }));
    // One string for the whole table checks the new numbers and also that 90 and 104 to 106 were
    // left as they were.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, ':', COR_RPS) ORDER BY COR_ID) FROM CONTAS_RECEBER"),
              "90:40,101:41,102:42,103:43,104:,105:,106:7");
    // The expected times advance by three seconds per receivable: 10:20:30, 10:20:33 and 10:20:36.
    // A change in how often or how far the clock moves during an issue breaks these lines.
    EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 101"), historico("10:20:30"));
    EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 102"), historico("10:20:33"));
    EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 103"), historico("10:20:36"));
    EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 104"), "PARCELA 1/1");

    // Each note is issued and queried before the next one starts; the requests are not sent as one
    // batch of issues followed by the queries.
    EXPECT_EQ(pedidos(), QStringList({"EnvNfe 00000041", "ConsultaNfe 00000041", "EnvNfe 00000042",
                                      "ConsultaNfe 00000042", "EnvNfe 00000043", "ConsultaNfe 00000043"}));
    const QJsonArray p = servidor->pedidosNfse();
    // Expected split of CLIEND and cleaning of CLIIE for one customer.
    struct Endereco {
        const char* num;
        const char* lgr;
        const char* ie;
    };
    // With a comma, the part after it is the house number and leaves the street: "Rua 15 de
    // Novembro, 15" gives 15 and "Rua 15 de Novembro". Without one, the number found in the text
    // is used but the street stays whole: "Rua 10 de Maio" gives 10 and "Rua 10 de Maio". The word
    // ISENTO in CLIIE becomes an empty field, while a real number is kept with its points.
    const Endereco enderecos[] = {{"123", "Rua das Flores", ""},
                                  {"10", "Rua 10 de Maio", "123.456.789.110"},
                                  {"15", "Rua 15 de Novembro", ""}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Requests come in pairs, so note i has its issue at index 2i and its query at 2i + 1; the
        // third note uses 4 and 5.
        const QJsonObject e = p[2 * i].toObject();
        EXPECT_TRUE(e["valido"].toBool()) << e["motivo"].toString().toStdString();
        EXPECT_TRUE(p[2 * i + 1].toObject()["valido"].toBool());
        const QJsonObject c = e["campos"].toObject();
        EXPECT_EQ(c["num"].toString(), enderecos[i].num);
        EXPECT_EQ(c["lgr"].toString(), enderecos[i].lgr);
        EXPECT_EQ(c["ie"].toString(), enderecos[i].ie);
        // The password arrives as typed, markup characters included, which shows that it was
        // escaped on the way out and read back whole.
        EXPECT_EQ(c["pass"].toString(), "S3nha&<x>");
        EXPECT_EQ(c["prf"].toString(), "76.417.005/0001-86");
        // usr carries the CNPJ from CONF_NFSE_CNPJ_PRESTADOR, not the login 'tovinex'. The three
        // CNPJs are stored as bare digits and sent punctuated.
        EXPECT_EQ(c["usr"].toString(), "07.123.456/0001-99");
        EXPECT_EQ(c["cnpj"].toString(), "12.345.678/0001-95");
        EXPECT_EQ(c["dat"].toString(), "15/03/2026");
        EXPECT_EQ(c["f1n"].toString(), "1");
        EXPECT_EQ(c["f1d"].toString(), "20/03/2026");
        // The receivable's value is repeated in five fields, and all of them must agree.
        for (const char* v : {"f1v", "val1", "val", "valtrib", "valser1"})
            EXPECT_EQ(c[v].toString(), "150.00") << v;
        // 3.00 is 2.00 per cent of 150.00, the rate in aliq1. The 5.00 in alqser1 would give 7.50,
        // so the two rates must not be exchanged.
        EXPECT_EQ(c["iss"].toString(), "3.00");
        EXPECT_EQ(c["item1"].toString(), "52.00");
        EXPECT_EQ(c["aliq1"].toString(), "2.00");
        EXPECT_EQ(c["iteser1"].toString(), "01.07");
        EXPECT_EQ(c["alqser1"].toString(), "5.00");
        EXPECT_EQ(c["loc"].toString(), "3991");
        EXPECT_EQ(c["ret"].toString(), "NAO");
        // CEP and telephone lose their punctuation: "80020-310" becomes 80020310 and "(41)
        // 3333-4444" becomes 4133334444.
        EXPECT_EQ(c["cep"].toString(), "80020310");
        EXPECT_EQ(c["fon"].toString(), "4133334444");
        EXPECT_EQ(c["ssrecbr"].toString(), "1500000.00");
        EXPECT_EQ(c["ssanexo"].toString(), "ANEXO III");
        EXPECT_EQ(c["ssdtini"].toString(), "10/09/2008");
        EXPECT_EQ(c["desci"].toString(), "0.00");
        EXPECT_EQ(c["issret"].toString(), "0.00");
        EXPECT_EQ(c["cpl"].toString(), "");
        EXPECT_EQ(c["f2v"].toString(), "");
    }
    // The request names the customer by the corporate name, CLIRAZ, whereas the e-mail subjects
    // below use CLINOM.
    EXPECT_EQ(p[0].toObject()["campos"].toObject()["cnpjn"].toString(), "JOAO DA SILVA LTDA");

    const auto ms = peer.mensagens();
    // Fatal, because the loop below indexes three messages.
    ASSERT_EQ(ms.size(), 3);
    const char* ctrs[] = {"00000041", "00000042", "00000043"};
    const QStringList nomes {"12-JOAO DA SILVA", "13-MERCADO BOA VISTA", "14-ANA PAULA"};
    const QStringList emails {"joao@cliente.test", "mercado@cliente.test", "ana@cliente.test"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The copy addresses come first and the customer last. The comparison is ordered, so a
        // different sequence of recipients fails here.
        EXPECT_EQ(textos(ms[i].value("rcpt_tos")),
                  QStringList({"fiscal@korvanto.test", "contador@korvanto.test", emails[i]}));
        EXPECT_EQ(ms[i].value("assunto").toString(), ASSUNTO + nomes[i]);
        // The body shows the RPS without padding, as 41, while the link holds the eight-digit
        // form. The missing blank before "CLIQUE" is part of the expected text.
        EXPECT_EQ(corpoDe(ms[i]), QString(" NUMERO DA RPS  %1CLIQUE AQUI PARA VISULIZAR SUA NFSE ").arg(41 + i)
                                      + link(ctrs[i]));
    }
}

// The gross revenue, checked on leaving its box and compared as a number at
// "Gerar NFSE": below 200000.00, empty, zero or no number is refused with the
// two messages in their order, and nothing is written or sent.
TEST_F(EmissaoNfse, ReceitaBruta)
{
    cliente(12, "JOAO DA SILVA", "Rua das Flores, 123", "joao@cliente.test");
    conta(101, 12, "03/26");
    // What is typed, what the box shows after it is left, and whether leaving it raises the
    // "inválido" message.
    struct Caso {
        const char* digitado;
        const char* caixa;
        bool invalido;
    };
    // "199.999,99" is one cent under the limit and also checks the conversion. Empty text and
    // "abc" are no numbers: the box warns and goes back to "0,00". "0" is a number, so it is only
    // formatted to "0.00" and is refused later, at the button.
    const QList<Caso> recusados {
        {"50000.00", "50000.00", false}, {"199.999,99", "199999.99", false}, {"", "0,00", true},
        {"0", "0.00", false},            {"abc", "0,00", true},
    };
    ASSERT_TRUE(naTela([&] {
        for (const Caso& c : recusados) {
            SCOPED_TRACE(c.digitado);
            {
                // This script lives in its own block so that it ends before the next one is
                // created for the click.
                ScriptedInteraction r;
                if (c.invalido)
                    r.expect(Icon::Critical, "Atenção", "Valor digitado inválido!", Button::Ok);
                digitaReceita(c.digitado);
                r.verifyDone();
                EXPECT_EQ(receita().text(), c.caixa);
                if (c.invalido) {
                    // After an invalid entry the focus returns to the box, although Tab had moved
                    // it on.
                    EXPECT_EQ(QApplication::focusWidget(), &receita());
                }
            }
            ScriptedInteraction r;
            r.expect(Icon::None, titulo(), MINIMO, Button::Ok);
            r.expect(Icon::None, titulo(), NENHUMA, Button::Ok);
            testsupport::clica(*m_form, "btnNFSE");
            r.verifyDone();
        }
        // Checked once after all five refusals, so a request sent by any of them would show.
        EXPECT_TRUE(servidor->pedidosNfse().isEmpty());
        EXPECT_EQ(campo("SELECT COR_RPS FROM CONTAS_RECEBER WHERE COR_ID = 101"), "");
        // The same window, still open, accepts a proper value: the earlier refusals leave nothing
        // behind that blocks the issue.
        digitaReceita("1500000.00");
        EXPECT_EQ(receita().text(), "1500000.00");
        ScriptedInteraction r;
        r.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
        testsupport::clica(*m_form, "btnNFSE");
        r.verifyDone();
    }));
    // No receivable had a number before, so the sequence starts at 1.
    EXPECT_EQ(campo("SELECT COR_RPS FROM CONTAS_RECEBER WHERE COR_ID = 101"), "1");
}

// A month without pending receivables; the month box's arrows over the turn
// of the year, "Atualizar" as ">", a month above 12 refused.
TEST_F(EmissaoNfse, MesVazioESetas)
{
    cliente(12, "JOAO DA SILVA", "Rua das Flores, 123", "joao@cliente.test");
    // The only receivable lies in January 2027, so the list is empty on opening and fills only
    // when the month box crosses the year.
    conta(101, 12, "01/27");
    ASSERT_TRUE(naTela([&] {
        EXPECT_TRUE(linhas().isEmpty());
        digitaReceita("1500000.00");
        {
            ScriptedInteraction r;
            // With a sufficient revenue only this message appears; the one about the minimum
            // belongs to the refused revenue.
            r.expect(Icon::None, titulo(), NENHUMA, Button::Ok);
            testsupport::clica(*m_form, "btnNFSE");
            r.verifyDone();
        }
        // Setting the text alone is not the operator's action; Return is what confirms the month
        // and reloads the list.
        mes().setText("12/26");
        QTest::keyClick(&mes(), Qt::Key_Return);
        EXPECT_TRUE(linhas().isEmpty());
        testsupport::clica(*m_form, "CMDPROXIMO");
        EXPECT_EQ(mes().text(), "01/27");
        EXPECT_EQ(linhas().size(), 1);
        testsupport::clica(*m_form, "CMDANTERIOR");
        EXPECT_EQ(mes().text(), "12/26");
        EXPECT_TRUE(linhas().isEmpty());
        testsupport::clica(*m_form, "Command2");
        EXPECT_EQ(mes().text(), "01/27");
        EXPECT_EQ(linhas().size(), 1);
        // The two-digit year wraps as well: one month before "01/00" is "12/99".
        mes().setText("01/00");
        testsupport::clica(*m_form, "CMDANTERIOR");
        EXPECT_EQ(mes().text(), "12/99");
        // From an empty box the arrow gives the current month, 03/26, and does not step back from
        // it to 02/26.
        mes().setText("");
        testsupport::clica(*m_form, "CMDANTERIOR");
        EXPECT_EQ(mes().text(), "03/26");
        mes().setText("13/26");
        ScriptedInteraction r;
        r.expect(Icon::Critical, titulo(), "Data incorreta", Button::Ok);
        QTest::keyClick(&mes(), Qt::Key_Return);
        r.verifyDone();
        // A refused month is replaced by the current one, so "13/26" does not stay in the box.
        EXPECT_EQ(mes().text(), "03/26");
    }));
}

// A failed post for the second receivable: it keeps its RPS number and its
// history line, gets no e-mail (neither another customer's link nor the
// issue's answer), and is listed at the end; the third gets its own link.
TEST_F(EmissaoNfse, FalhaDoSegundoRecebimento)
{
    // One failure scenario: the statuses the service is told to return, the "erro" messages shown
    // during the run and the line listed at the end.
    struct Caso {
        const char* nome;
        QJsonObject falhas;
        QStringList erros;
        QString linha;
    };
    const QString motivo500 = QStringLiteral(u"o serviço de NFS-e respondeu com o código 500");
    // A key with only the number makes both operations of RPS 42 fail; prefixed with
    // "ConsultaNfe:" it affects the query alone. In the first case the query is still attempted
    // after the failed issue, hence two "erro" messages and both reasons in the line.
    const QList<Caso> casos {
        {"envio e consulta", {{"00000042", 500}}, {"erro", "erro"},
         "102 - 13-MERCADO BOA VISTA, RPS 42: envio: " + motivo500 + "; consulta: " + motivo500},
        {"só a consulta", {{"ConsultaNfe:00000042", 500}}, {"erro"},
         "102 - 13-MERCADO BOA VISTA, RPS 42: consulta: " + motivo500},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each pass inserts the same ids again and expects numbering to resume after 40, so the
        // rows of the previous pass have to go first.
        for (const char* t : {"CLIENTES", "CONTAS_RECEBER"})
            cx().executa(QString("DELETE FROM ") + t);
        tresPendentes();
        servidor->opcoes({{"nfseUsuario", "tovinex"}, {"nfseSenha", "S3nha&<x>"}, {"nfseFalhas", c.falhas}});
        // The peer keeps the messages of the earlier pass; only those after this count belong to
        // the current one.
        const qsizetype antes = peer.mensagens().size();
        ASSERT_TRUE(naTela([&] {
            digitaReceita("1500000.00");
            ScriptedInteraction r;
            for (const QString& e : c.erros)
                r.expect(Icon::None, titulo(), e, Button::Ok);
            r.expect(Icon::Warning, titulo(), FALHAS + c.linha, Button::Ok);
            testsupport::clica(*m_form, "btnNFSE");
            r.verifyDone();
            EXPECT_TRUE(linhas().isEmpty());
        }));
        // The failed receivable keeps 42 and the third still gets 43: a number once taken is
        // neither given back nor reused.
        EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, ':', COR_RPS) ORDER BY COR_ID) FROM CONTAS_RECEBER "
                        "WHERE COR_ID BETWEEN 101 AND 103"),
                  "101:41,102:42,103:43");
        EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 102"), historico("10:20:33"));
        const auto ms = peer.mensagens().mid(antes);
        // Two mails for three receivables; the subjects below show that the one missing is that of
        // customer 13.
        ASSERT_EQ(ms.size(), 2);
        EXPECT_EQ(ms[0].value("assunto").toString(), ASSUNTO + "12-JOAO DA SILVA");
        EXPECT_EQ(ms[1].value("assunto").toString(), ASSUNTO + "14-ANA PAULA");
        EXPECT_EQ(corpoDe(ms[1]), " NUMERO DA RPS  43CLIQUE AQUI PARA VISULIZAR SUA NFSE " + link("00000043"));
        // The run moves the clock forward. Without setting it back, the next pass would not find
        // 10:20:33 in the history of 102.
        platform::fixaAgora(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));
    }
}

// Two workstations issuing at once: the other one takes the number of the
// first receivable while this one lists it; this one waits for it, leaves
// that receivable alone and numbers the others after it.
TEST_F(EmissaoNfse, DuasEstacoesAoMesmoTempo)
{
    tresPendentes();
    ASSERT_TRUE(naTela([&] {
        digitaReceita("1500000.00");
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outra) {
                // Takes the number over the other connection. The note begins with a blank because
                // it is appended directly to COR_OBS, giving "PARCELA 1/1 NOTA EMITIDA NA ESTACAO
                // B".
                const auto n = finance::slips::TomaNumeroRps(outra, 101, " NOTA EMITIDA NA ESTACAO B");
                ASSERT_TRUE(n.has_value());
                EXPECT_EQ(*n, 41);
            },
            [&] {
                ScriptedInteraction r;
                // A receivable numbered elsewhere is not a failure: the run still ends with the
                // success message and no warning.
                r.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
                testsupport::clica(*m_form, "btnNFSE");
                r.verifyDone();
            });
    }));
    // All three numbers are distinct and consecutive, though two stations handed them out.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, ':', COR_RPS) ORDER BY COR_ID) FROM CONTAS_RECEBER "
                    "WHERE COR_ID BETWEEN 101 AND 103"),
              "101:41,102:42,103:43");
    EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 101"), "PARCELA 1/1 NOTA EMITIDA NA ESTACAO B");
    // No request for 41 leaves this workstation, and customer 12 gets no mail from it, so only two
    // messages are expected below.
    EXPECT_EQ(pedidos(), QStringList({"EnvNfe 00000042", "ConsultaNfe 00000042", "EnvNfe 00000043",
                                      "ConsultaNfe 00000043"}));
    EXPECT_EQ(peer.mensagens().size(), 2);
}

// Bad input: a name holding "&", "<", quotes and a control character goes
// out in a well-formed request (and a customer without an address gets its
// copies mailed); a CEP with letters is refused before any
// number is taken; an answer of 10 MB is refused with its reason, the RPS
// kept and nothing mailed.
TEST_F(EmissaoNfse, EntradaRuim)
{
    // (without an address of its own: the copies alone, no empty recipient)
    cliente(17, QStringLiteral(u"A & B <C> \"D\"\u0001"), "Rua A, 1", "");
    // The CEP has letters O where zeros belong, so it looks right but is not numeric.
    cliente(18, "CEP ERRADO", "Rua B, 2", "cep@cliente.test", {}, "8OO2O-31O");
    conta(101, 17, "03/26");
    conta(102, 18, "03/26");
    ASSERT_TRUE(naTela([&] {
        digitaReceita("1500000.00");
        ScriptedInteraction r;
        // Only 102 is listed. Its line has no "RPS n" part, unlike those of failed posts, because
        // the refusal comes before a number is taken.
        r.expect(Icon::Warning, titulo(),
                 FALHAS + QStringLiteral(u"102 - 18-CEP ERRADO: o CEP \"8OO2O-31O\" do cadastro do cliente não é só "
                                         u"de números; a nota não foi emitida e nenhum RPS foi usado"),
                 Button::Ok);
        testsupport::clica(*m_form, "btnNFSE");
        r.verifyDone();
    }));
    const QJsonArray p = servidor->pedidosNfse();
    // The two requests are the issue and the query of 101; nothing was sent for 102.
    ASSERT_EQ(p.size(), 2);
    for (const auto x : p)
        EXPECT_TRUE(x.toObject()["valido"].toBool()) << x.toObject()["motivo"].toString().toStdString();
    // the name as the cleaning leaves it, the control character dropped
    EXPECT_EQ(p[0].toObject()["campos"].toObject()["cnpjn"].toString(), "A  B C D LTDA");
    // 101 received number 1 and 102 stays empty, which leaves it pending for the second run below.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, ':', COR_RPS) ORDER BY COR_ID) FROM CONTAS_RECEBER"),
              "101:1,102:");
    EXPECT_EQ(campo("SELECT COR_OBS FROM CONTAS_RECEBER WHERE COR_ID = 102"), "PARCELA 1/1");
    auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 1);
    // The subject keeps "&", "<", ">" and the quotes that the request's name field loses. Only the
    // beginning is compared, up to the place where the control character stood in the name.
    EXPECT_TRUE(ms[0].value("assunto").toString().startsWith(ASSUNTO + QStringLiteral(u"17-A & B <C> \"D\"")));
    EXPECT_EQ(textos(ms[0].value("rcpt_tos")), QStringList({"fiscal@korvanto.test", "contador@korvanto.test"}));

    // An answer of 10 MB to the query.
    cx().executa("UPDATE CLIENTES SET CLICEP = '80020-310' WHERE CLICOD = 18");
    // 10 * 1024 * 1024 is 10485760 filler bytes, ten times the 1048576 accepted, before the rest
    // of the answer is counted.
    servidor->opcoes({{"nfsePreenche", 10 * 1024 * 1024}});
    QFile modelo(QStringLiteral(KORVANTO_RESPOSTAS_NFSE "/consultanfe.xml"));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    // The warning quotes the exact size of the answer, so the test rebuilds it from the same
    // template with the same replacements. The port and the key "NF00000002" add to the length,
    // and RPS 2 is the number that 102 gets in this run.
    QByteArray resposta = modelo.readAll();
    resposta.replace("{HOST}", QByteArray("127.0.0.1:") + QByteArray::number(servidor->porta()))
        .replace("{CHAVE}", "NF00000002")
        .replace("{PREENCHE}", QByteArray(10 * 1024 * 1024, 'x'));
    ASSERT_TRUE(naTela([&] {
        digitaReceita("1500000.00");
        ScriptedInteraction r;
        // The "erro" message comes during the run, the list of failures at its end. Only the query
        // is named in the reason, since the issue itself went through.
        r.expect(Icon::None, titulo(), "erro", Button::Ok);
        r.expect(Icon::Warning, titulo(),
                 FALHAS + QStringLiteral(u"102 - 18-CEP ERRADO, RPS 2: consulta: a resposta do serviço de NFS-e tem "
                                         u"%1 bytes, mais do que os 1048576 aceitos")
                              .arg(resposta.size()),
                 Button::Ok);
        testsupport::clica(*m_form, "btnNFSE");
        r.verifyDone();
    }));
    EXPECT_EQ(campo("SELECT COR_RPS FROM CONTAS_RECEBER WHERE COR_ID = 102"), "2");
    // Still the single message of the first run.
    EXPECT_EQ(peer.mensagens().size(), 1);
}

// "Enviar Por Email": the first slip this workstation marked "B" goes with
// its own PDFs only (not those of slips 112 and 120, nor another slip's of
// the same payer), the files move to the sent folder, the slip is recorded;
// an address beginning with a digit sends the correction notice first, to
// the billing office, which then gets the slip; no PDF: the message.
TEST_F(EmissaoNfse, EnviarPorEmail)
{
    cliente(12, "JOAO DA SILVA", "Rua das Flores, 123", "joao@cliente.test");
    cliente(16, "COMECA COM DIGITO", "Rua C, 3", "9ana@cliente.test");
    // Inserts an unsent slip. selecao is the mark and selecao_terminal the workstation that set
    // it; the default is this station.
    const auto boleto = [](int id, int idPedido, int sacado, const char* nome, const char* selecao,
                           const char* terminal = "estacao-a") {
        cx().executa("INSERT INTO BOLETO2 (id, id_pedido, id_sacado, sacado, valor, data_vencimento, nossonum, "
                     "linha, codbarra, remessa, confirmado, selecao, selecao_terminal, boleto_enviado) VALUES (?, ?, ?, "
                     "?, 150, '2026-03-20', '', '', '', 'N', 'C', ?, ?, 'N')",
                     {id, idPedido, sacado, QString::fromUtf8(nome), selecao, terminal});
    };
    // Slip 12 is the one to be sent. Slip 9 has the same payer but no mark, and slip 13 is marked
    // by another station, so neither may go out in the first round.
    boleto(12, 500, 12, "12 - JOAO DA SILVA", "B");
    boleto(9, 501, 12, "12 - JOAO DA SILVA", "");
    boleto(13, 502, 16, "16 - COMECA COM DIGITO", "B", "estacao-b");
    const QString pasta = platform::caminho(finance::slips::PastaPdfBoletos);
    const QString enviados = platform::caminho("C:\\BOLETO_TOVIN_ENVIADOS\\");
    QDir().mkpath(pasta);
    // The file names test the match on the slip number: "112" ends in 12, "120" begins with it,
    // and the PDF of slip 9 has a 12 at the end of its name. Only a leading number equal to 12 is
    // right.
    for (const char* nome : {"12 - JOAO DA SILVA  CPFCNPJ - 1.pdf", "112 - OUTRO  CPFCNPJ - 1.pdf",
                             "120 - OUTRO  CPFCNPJ - 1.pdf", "9 - JOAO DA SILVA 12.pdf"}) {
        QFile f(QDir(pasta).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("%PDF-1.4 ") + nome);
    }
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        testsupport::clica(*m_form, "cmdEnviarEmail");
        r.verifyDone();
        // Sending a slip successfully shows no message at all.
        EXPECT_TRUE(r.shown().isEmpty());
    }));
    auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 1);
    EXPECT_EQ(textos(ms[0].value("rcpt_tos")), QStringList({"joao@cliente.test"}));
    // The firm in the subject is number 2, from CONF_COD_EMPRESA, not firm 1 shown in the window.
    // The NFS-e copy addresses receive nothing here.
    EXPECT_EQ(ms[0].value("assunto").toString(), "Boletos Enviados - Empresa: FILIAL COMERCIO LTDA");
    EXPECT_EQ(corpoDe(ms[0]), "Veja Anexo ");
    const QJsonArray anexos = ms[0].value("anexos").toArray();
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_EQ(anexos[0].toArray()[0].toString(), "12 - JOAO DA SILVA  CPFCNPJ - 1.pdf");
    // The attached file is now in the sent folder, and the check after it shows that the other
    // three did not move.
    EXPECT_EQ(QDir(enviados).entryList(QDir::Files), QStringList({"12 - JOAO DA SILVA  CPFCNPJ - 1.pdf"}));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files, QDir::Name),
              QStringList({"112 - OUTRO  CPFCNPJ - 1.pdf", "120 - OUTRO  CPFCNPJ - 1.pdf", "9 - JOAO DA SILVA 12.pdf"}));
    // Sending sets boleto_enviado to 'S' and clears the mark of slip 12. Slip 13 keeps its "B",
    // which belongs to the other station.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, ':', boleto_enviado, ':', BINARY selecao) ORDER BY id) FROM BOLETO2"),
              "9:N:,12:S:,13:N:B");

    // An address beginning with a digit; this workstation's mark now.
    cx().executa("UPDATE BOLETO2 SET selecao_terminal = 'estacao-a' WHERE id = 13");
    {
        // The slip needs a PDF of its own, otherwise the round would end in the "no more slips"
        // message tested further down.
        QFile f(QDir(pasta).filePath("13 - COMECA COM DIGITO.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 13");
    }
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        testsupport::clica(*m_form, "cmdEnviarEmail");
        EXPECT_TRUE(r.shown().isEmpty());
    }));
    ms = peer.mensagens();
    // The count includes the first round's mail, so the notice is at index 1 and the slip at index
    // 2.
    ASSERT_EQ(ms.size(), 3);
    EXPECT_EQ(textos(ms[1].value("rcpt_tos")), QStringList({"cobranca-interna@korvanto.test"}));
    EXPECT_EQ(ms[1].value("assunto").toString(), "CORRIGIR E-MAIL DO CLIENTE 16 - COMECA COM DIGITO");
    EXPECT_EQ(corpoDe(ms[1]), QStringLiteral(u"BOLETO NÃO FOI ENVIADO PARA E-MAIL CORRIGIR O CADASTRO"));
    EXPECT_EQ(textos(ms[2].value("rcpt_tos")), QStringList({"cobranca-interna@korvanto.test"}));
    ASSERT_EQ(ms[2].value("anexos").toArray().size(), 1);
    EXPECT_EQ(ms[2].value("anexos").toArray()[0].toArray()[0].toString(), "13 - COMECA COM DIGITO.pdf");

    // No PDF of the marked slip.
    cx().executa("UPDATE BOLETO2 SET selecao = 'B', selecao_terminal = 'estacao-a' WHERE id = 9");
    // Slip 9 stays marked but loses its file. The PDF of 120 is still in the folder, so the
    // message comes from finding no file for this slip, not from an empty folder.
    QFile::remove(QDir(pasta).filePath("9 - JOAO DA SILVA 12.pdf"));
    QFile::remove(QDir(pasta).filePath("112 - OUTRO  CPFCNPJ - 1.pdf"));
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), QStringLiteral(u"Não há mais boletos a serem enviados !"), Button::Ok);
        testsupport::clica(*m_form, "cmdEnviarEmail");
        r.verifyDone();
    }));
    // Unchanged from the previous round: without a PDF, no mail goes out.
    EXPECT_EQ(peer.mensagens().size(), 3);
}

// The grid's mark, the firm code box, "Cadastro Cliente", "Gerar PDF" and Esc.
TEST_F(EmissaoNfse, MarcaEmpresaEBotoes)
{
    tresPendentes();
    // Two slips carry the "X" of this station and one that of another; the progress bar's maximum
    // of 2 further down depends on this split.
    cx().executa("INSERT INTO BOLETO2 (id, id_pedido, id_sacado, sacado, selecao, selecao_terminal) VALUES "
                 "(1, 1, 12, 'x', 'X', 'estacao-a'), (2, 2, 12, 'x', 'X', 'estacao-a'), (3, 3, 12, 'x', 'X', 'outra')");
    ASSERT_TRUE(naTela([&] {
        auto* codigo = m_form->findChild<QLineEdit*>("txtCodCliente");
        // The double click falls on the "Cliente" column, but the mark appears in column 0. A
        // second one on the same row removes it.
        testsupport::duploClique(grade(), 2, 1);
        EXPECT_EQ(grade().TextMatrix(2, 0), "X");
        // The firm box already had a code, so marking a row leaves it alone.
        EXPECT_EQ(codigo->text(), "1");
        testsupport::duploClique(grade(), 2, 1);
        EXPECT_EQ(grade().TextMatrix(2, 0), "");
        // with the firm box empty, the mark fills it from the "Cliente" cell
        codigo->clear();
        testsupport::duploClique(grade(), 3, 1);
        EXPECT_EQ(grade().TextMatrix(3, 0), "X");
        // Row 3 is "14 - ANA PAULA": the number in front goes to the code box, and the label takes
        // the name of customer 14.
        EXPECT_EQ(codigo->text(), "14");
        EXPECT_EQ(m_form->findChild<QLabel*>("lblClienteNome")->text(), "ANA PAULA");
        {
            // A code that is not purely digits is refused on Return, and the box goes back to firm
            // 1, not to the 14 it held before.
            codigo->setText("1a");
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), QStringLiteral(u"Código Inválido !"), Button::Ok);
            QTest::keyClick(codigo, Qt::Key_Return);
            r.verifyDone();
            EXPECT_EQ(codigo->text(), "1");
        }
        {
            ScriptedInteraction r;
            r.expectModal("FrmCadCli");
            testsupport::clica(*m_form, "btncadcli");
            r.verifyDone();
        }
        testsupport::clica(*m_form, "Command1");
        // The maximum counts only the slips marked by this station, 1 and 2.
        EXPECT_EQ(m_form->findChild<QProgressBar*>("ProgressBar1")->maximum(), 2);
        // The work started by "Gerar PDF" is driven by this timer and is still under way here, so
        // the Esc that follows closes the window with the timer running.
        EXPECT_TRUE(m_form->findChild<QTimer*>("Timer1")->isActive());
        QTest::keyClick(m_form, Qt::Key_Escape);
        EXPECT_FALSE(m_form->isVisible());
    }));
}

} // namespace
