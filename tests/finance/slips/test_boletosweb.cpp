// The web slip-portal export of the counter slip window, opened from the main
// window through the rights gate: a second database of the test server stands
// for the portal (tab_boleto and tab_sacados keyed by id), reached with a
// user whose password holds ";" and "}".
#include "finance/slips/boletosweb.h"
#include "finance/slips/frmemissaoboletos.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"
#include "support/procurasegredo.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "widgets/formularios.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

using finance::slips::Boletos_php;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// The program's own connection, on the test database: slips, receivables and settings are written
// and checked through it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }
// The administrative connection of the test server. It creates and drops the portal database and
// its user, and reads the portal without going through the limited account the export uses.
core::Conexao& adm() { return testsupport::BancoDeTeste::instancia().admin(); }

const QString PERGUNTA =
    QStringLiteral("ATENÇÃO ESSE PROCESSO VAI DEMORAR, POIS VOCÊ VAI EXPORTAR DADOS, DESEJA CONTINUAR?");
const QString SUCESSO = QStringLiteral("Arquivos Exportados com sucesso.");
const QString NADA = QStringLiteral("Não tem mais boletos para ser Exportados");
const QString OUTRA_ESTACAO = QStringLiteral(
    "A exportação de boletos para o portal já está sendo feita em outra estação. Tente novamente quando ela terminar.");
// In an ODBC connection text ";" ends a value and "}" closes a braced one. Put in raw, this
// password would be cut at "p", so the runs that succeed also prove that it is escaped on the way.
const QString SENHA_PORTAL = QStringLiteral("p;w}d=1{x");
const QString SENHA_SACADO = QStringLiteral("Ini;c}al#7");
const QDateTime AGORA(QDate(2026, 3, 15), QTime(10, 20, 30));

QString titulo() { return platform::programTitle(); }

// Turns a result into one text that a single comparison can check: "|" between columns, a line
// break between rows. A NULL reads "null" and an empty text reads as nothing, so "126|" is a row
// whose second column is empty. The result is taken by value because reading it moves its cursor.
QString junta(core::Registros r)
{
    QStringList linhas;
    for (; !r.eof(); r.proximo()) {
        QStringList l;
        for (int c = 0; c < r.colunas(); ++c)
            l << (r.campo(c).isNull() ? QStringLiteral("null") : r.texto(c));
        linhas << l.join(u'|');
    }
    return linhas.join(u'\n');
}

QString local(const QString& sql) { return junta(cx().consulta(sql)); }

// Forwards every prompt to the script and lets the test look at the window
// at the moment each message is shown.
struct Espiao final : platform::Interaction {
    // Not owned: the script has to outlive the spy, whose destructor installs it again.
    platform::Interaction* script;
    std::function<void(const platform::Message&)> aoMostrar;
    explicit Espiao(platform::Interaction* s) : script(s) { platform::install(this); }
    ~Espiao() override { platform::install(script); }
    Button show(QWidget* p, const platform::Message& m) override
    {
        // The callback runs before the script answers, so the test sees the window as it stands
        // while the message is up.
        if (aoMostrar)
            aoMostrar(m);
        return script->show(p, m);
    }
    std::optional<QString> input(QWidget* p, const platform::InputRequest& r) override { return script->input(p, r); }
    int runModal(QDialog* f) override { return script->runModal(f); }
    std::optional<QString> chooseFile(QWidget* p, const platform::FileRequest& r) override
    {
        return script->chooseFile(p, r);
    }
    std::optional<QString> choosePrinter(QWidget* p, const QStringList& l, const QString& c) override
    {
        return script->choosePrinter(p, l, c);
    }
};

// Drops a portal table when the label first shows (after the first slip).
struct DerrubaAoMostrar : QObject {
    QString sql;
    // Keeps a later showing of the same label from running the statement again, and lets the test
    // assert that the drop really took place.
    bool feito = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !feito) {
            feito = true;
            adm().executa(sql);
        }
        // False passes the event on, so the label still shows as usual.
        return false;
    }
};

// Each test starts with emptied local tables, a newly created portal database and its own portal
// user, a configuration that reaches them, and rights to the export buttons. Tests then change one
// thing, run exporta() and compare both sides with local() and remoto().
struct BoletosWeb : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Held by pointer because its constructor starts the process at once and needs the test
    // database, which is connected only in the fixture's constructor body.
    std::unique_ptr<testsupport::ServidorBoletos> servidor;
    const QString portal = testsupport::BancoDeTeste::instancia().nome() + "_portal";
    // Accounts belong to the whole server and not to one database, so the process number keeps two
    // test programs running at once from dropping each other's user. Process 4321 uses
    // "portal4321".
    const QString usuario = QString("portal%1").arg(QCoreApplication::applicationPid());
    std::optional<testsupport::RegistroDoLog> log;

    BoletosWeb()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "CONTAS_RECEBER", "CONFIGURA", "FRM_AUTORIZADOS",
                                   "IT_AUTORIZADOS"});
        slipstest::sessaoDoOperador1();
        slipstest::estacaoA(AGORA);
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        criaPortal();
        const auto s = testsupport::servidorDeTeste();
        // Both passwords are stored enciphered, as the program expects to read them. The client
        // '77' and the domain 'portal.test' come back in the rows of new payers, where the first
        // test checks them.
        cx().executa("INSERT INTO CONFIGURA (CONF_IP_SERVIDOR_BOLETO, CONF_BOLETO_WEB_SERVIDOR, CONF_BOLETO_WEB_BANCO, "
                     "CONF_BOLETO_WEB_USUARIO, CONF_BOLETO_WEB_SENHA, CONF_BOLETO_WEB_CLIENTE, "
                     "CONF_BOLETO_WEB_SENHA_SACADO, CONF_BOLETO_WEB_DOMINIO_EMAIL) VALUES (?, ?, ?, ?, ?, '77', ?, "
                     "'portal.test')",
                     {servidor->base(), s.host, portal, usuario, core::Cifra(SENHA_PORTAL), core::Cifra(SENHA_SACADO)});
        // The port and the TLS choice are installation settings, not columns of CONFIGURA, so a
        // test that spoils the connection has to reset them apart from the table.
        platform::Instalacao::setValor(finance::slips::chavesBoletoWeb::Porta, s.porta);
        platform::Instalacao::setValor(finance::slips::chavesBoletoWeb::Tls, "N");
        platform::Instalacao::setValor(finance::slips::chavesBoletoWeb::Espera, "3");
        testsupport::concedeFormulario("BOLETOS_PHP", "EMISSÃO BOLETOS",
                                       {{"COMMAND10", "S", "Gera Remessa"}, {"COMMAND5", "S", "Imprime Boletos"},
                                        {"EXPORTREM", "S", "Exportar Boletos Web"},
                                        {"BTNBOLPG", "S", "Exportar Bol. Pago Web"}});
        log.emplace();
    }
    ~BoletosWeb() override
    {
        log.reset();
        // The portal database and its user live outside the tables that the next test empties, so
        // they have to be dropped by name.
        adm().executa("DROP DATABASE IF EXISTS `" + portal + "`");
        adm().executa("DROP USER IF EXISTS '" + usuario + "'@'127.0.0.1'");
        slipstest::liberaEstacao();
    }
    // Checked here and not in the constructor, because a fatal assertion cannot be used in a
    // constructor. When it fails, the test body does not run.
    void SetUp() override { ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString(); }

    void criaPortal()
    {
        // A run that was cut short can leave the database and the user behind; dropping each
        // before creating it keeps the set-up repeatable.
        adm().executa("DROP DATABASE IF EXISTS `" + portal + "`");
        adm().executa("CREATE DATABASE `" + portal + "` CHARACTER SET utf8mb4");
        criaTabBoleto();
        criaTabSacados();
        adm().executa("DROP USER IF EXISTS '" + usuario + "'@'127.0.0.1'");
        adm().executa("CREATE USER '" + usuario + "'@'127.0.0.1' IDENTIFIED BY '" + SENHA_PORTAL + "'");
        // No DELETE is granted. The export therefore has to take back a half-sent slip by rolling
        // back its transaction, since it could not remove the row afterwards. The account is also
        // tied to 127.0.0.1.
        adm().executa("GRANT SELECT, INSERT, UPDATE ON `" + portal + "`.* TO '" + usuario + "'@'127.0.0.1'");
    }
    void criaTabBoleto()
    {
        // Amounts and dates are text columns, so the tests see the exact form that was sent, such
        // as "1234,5". The primary key makes a slip sent twice fail at its insert, and InnoDB
        // gives the transactions that undoing a slip depends on.
        adm().executa("CREATE TABLE `" + portal
                      + "`.tab_boleto (id INT NOT NULL PRIMARY KEY, sacado VARCHAR(255), endereco VARCHAR(255), "
                        "cidade VARCHAR(255), cpf_cnpj VARCHAR(100), data_procesamento VARCHAR(20), "
                        "data_vencimento VARCHAR(20), receber_ate VARCHAR(20), valor VARCHAR(30), taxa VARCHAR(30), "
                        "juros VARCHAR(30), id_pedido INT, id_sacado INT, bank VARCHAR(100), confirmado VARCHAR(1), "
                        "referencia VARCHAR(255), instrucoes2 VARCHAR(255), pago VARCHAR(1), data_pagto VARCHAR(20)) "
                        "ENGINE=InnoDB");
    }
    void criaTabSacados()
    {
        adm().executa("CREATE TABLE `" + portal
                      + "`.tab_sacados (id INT NOT NULL PRIMARY KEY, dtcad VARCHAR(20), nome VARCHAR(255), "
                        "endereco VARCHAR(255), cidade VARCHAR(255), cpf VARCHAR(100), tipo VARCHAR(5), "
                        "senha VARCHAR(100), cliente VARCHAR(100), email VARCHAR(255)) ENGINE=InnoDB");
    }
    // Every "@" in the statement becomes the quoted portal name, so "@.tab_boleto" reads the
    // portal's table. A query given here therefore cannot hold a literal "@", such as one from an
    // e-mail address.
    QString remoto(const QString& sql) { return junta(adm().consulta(QString(sql).replace("@", "`" + portal + "`"))); }

    // A slip of BOLETO for the portal.
    static void boleto(int idPedido, int idSacado, const QVariant& visivel, const QVariant& pago = "N",
                       const char* valor = "1234.50", const char* taxa = "2.00")
    {
        // The payer's text is built from both numbers: boleto(123, 12, "S") stores "12  -   SACADO
        // 123". An empty QVariant for visivel or pago is stored as NULL.
        cx().executa("INSERT INTO BOLETO (id_pedido, id_sacado, sacado, endereco, cidade, cpf_cnpj, valor, taxa, "
                     "juros, data_vencimento, data_procesamento, receber_ate, bank, confirmado, instrucoes2, visivel, "
                     "pago) VALUES (?, ?, ?, 'RUA B, 5   CENTRO', 'CURITIBA  Estado-: PR', '123.456.789-01', ?, ?, "
                     "'0.03', '2026-04-10', '2026-03-14', '2026-03-15', '2', 'S', 'Pagar em qualquer banco', ?, ?)",
                     {idPedido, idSacado, QString("%1  -   SACADO %2").arg(idSacado).arg(idPedido), valor, taxa,
                      visivel, pago});
    }
    // A receivable; without a payment date its column keeps its default.
    static void receber(int corId, const char* status, const char* pagamento = nullptr)
    {
        // COR_ID carries the same number as the slip's id_pedido; the paid-slip run pairs the two
        // by it. Status "S" is a received account.
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_CLI, COR_EMI, COR_LOJA, COR_STATUS, COR_VARPAC, "
                     "COR_VENC) VALUES (?, 1, '2', '1', ?, 10, '2026-04-10')",
                     {corId, status});
        if (pagamento)
            cx().executa("UPDATE CONTAS_RECEBER SET COR_PAG = ? WHERE COR_ID = ?", {pagamento, corId});
    }

    // Opens the window from the main window, presses the button and answers
    // the question Yes; the script then takes the run's messages. antes runs
    // on the window before the press; aoMostrar sees each message as it shows.
    void exporta(const char* botao, const std::function<void(ScriptedInteraction&)>& mensagens,
                 const std::function<void(Boletos_php&)>& antes = {},
                 const std::function<void(Boletos_php&, const platform::Message&)>& aoMostrar = {})
    {
        // A fatal failure in here leaves only this helper; the calling test carries on with its
        // own checks.
        ASSERT_TRUE(testsupport::abrePeloMenu<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
            if (antes)
                antes(f);
            ScriptedInteraction r;
            r.expect(Icon::Question, "Atenção...!", PERGUNTA, Button::Yes, Button::No);
            // The expected messages are queued before the click, because the click returns only
            // when the whole run has ended and its messages have been answered.
            mensagens(r);
            {
                // The inner block ends the spy before the script is verified and destroyed, so the
                // script is the installed interaction again by then.
                std::optional<Espiao> espiao;
                if (aoMostrar) {
                    espiao.emplace(&r);
                    espiao->aoMostrar = [&](const platform::Message& m) { aoMostrar(f, m); };
                }
                testsupport::clica(f, botao);
            }
            r.verifyDone();
            // Whatever the end: both buttons back, Label5 hidden.
            EXPECT_TRUE(f.findChild<QPushButton*>("exportrem")->isVisible());
            EXPECT_TRUE(f.findChild<QPushButton*>("btnbolpg")->isVisible());
            EXPECT_FALSE(f.findChild<QLabel*>("Label5")->isVisible());
        }));
    }
};

// Lists the portal table's columns in full, so that a value landing in the wrong column, or one
// filled that should stay NULL, shows in the comparison.
const char* const COLUNAS_BOLETO = "SELECT id, sacado, endereco, cidade, cpf_cnpj, data_procesamento, data_vencimento, "
                                   "receber_ate, valor, taxa, juros, id_pedido, id_sacado, bank, confirmado, "
                                   "referencia, instrucoes2, pago, data_pagto FROM @.tab_boleto ORDER BY id";

// A payer already on the portal gets only its slip's row; a new payer gets
// its account with the configured initial password. Every column as the
// portal receives it. Two rows of one receivable go once. Only visivel 'S'
// is sent, then becomes 'N'. During the run both buttons are hidden and
// Label5 counts the slips; the next run finds nothing.
TEST_F(BoletosWeb, ExportaBoletosESoOsSacadosNovos)
{
    // Payer 12 has a name and a password unlike those the export would write, so a run that
    // overwrote the account would be seen.
    adm().executa("INSERT INTO `" + portal + "`.tab_sacados (id, dtcad, nome, senha) VALUES "
                                              "(12, '2020-01-01', 'JA NO PORTAL', 'dele')");
    // The rows cover the choices: 123 has a known payer, 124 a new payer and two identical rows,
    // 125 was already sent, and 126 has an empty visivel, which does not count as waiting.
    boleto(123, 12, "S");
    boleto(124, 13, "S", "N", "80.00", "1.60");
    boleto(124, 13, "S", "N", "80.00", "1.60");
    boleto(125, 14, "N");
    boleto(126, 15, "");
    QStringList vistos;
    exporta(
        "exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); }, {},
        [&](Boletos_php& f, const platform::Message& m) {
            // The opening question passes through the spy too, while the buttons still show; only
            // the closing message finds the window in its running state.
            if (m.text != SUCESSO)
                return;
            auto* rotulo = f.findChild<QLabel*>("Label5");
            vistos << (rotulo->isVisible() ? rotulo->text() : "oculto")
                   << (f.findChild<QPushButton*>("exportrem")->isVisible() ? "visivel" : "oculto")
                   << (f.findChild<QPushButton*>("btnbolpg")->isVisible() ? "visivel" : "oculto");
        });
    // Three rows were waiting, but the label says 2: it counts slips, and the two rows of 124 are
    // one.
    EXPECT_EQ(vistos, (QStringList {"AGUARDE... ....   2", "oculto", "oculto"}));
    // Worked values: 1234.50 goes as "1234,5", 2.00 as "2" and 1.60 as "1,6", while juros keeps
    // its point. receber_ate turns into 15/03/2026 but the other two dates stay as stored.
    // confirmado is "S" here and "N" on the portal, and the instructions fill referencia as well.
    EXPECT_EQ(remoto(COLUNAS_BOLETO),
              "123|12  -   SACADO 123|RUA B, 5   CENTRO|CURITIBA  Estado-: PR|123.456.789-01|2026-03-14|2026-04-10|"
              "15/03/2026|1234,5|2|0.03|123|12|2|N|Pagar em qualquer banco|Pagar em qualquer banco|null|null\n"
              "124|13  -   SACADO 124|RUA B, 5   CENTRO|CURITIBA  Estado-: PR|123.456.789-01|2026-03-14|2026-04-10|"
              "15/03/2026|80|1,6|0.03|124|13|2|N|Pagar em qualquer banco|Pagar em qualquer banco|null|null");
    EXPECT_EQ(remoto("SELECT id, dtcad, nome, endereco, cidade, cpf, tipo, senha, cliente, email FROM @.tab_sacados "
                     "ORDER BY id"),
              "12|2020-01-01|JA NO PORTAL|null|null|null|null|dele|null|null\n"
              "13|2026-03-15|13  -   SACADO 124|RUA B, 5   CENTRO|CURITIBA  Estado-: PR|123.456.789-01|39|" + SENHA_SACADO
                  + "|77|13@portal.test");
    // Both rows of 124 are marked although one was sent; a row left at "S" would be sent again by
    // the next run and fail on the portal's key.
    EXPECT_EQ(local("SELECT id_pedido, IFNULL(visivel, 'null') FROM BOLETO ORDER BY id"),
              "123|N\n124|N\n124|N\n125|N\n126|");

    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), NADA, Button::Ok); });
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_boleto"), "2");
}

// No: nothing happens. Yes with nothing waiting: the Part's message and no
// portal row.
TEST_F(BoletosWeb, NaoNaoFazNadaESemBoletosAvisa)
{
    boleto(123, 12, "S");
    ASSERT_TRUE(testsupport::abrePeloMenu<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        ScriptedInteraction r;
        // Answered No with a slip waiting, so the unchanged mark and the empty portal below come
        // from the answer and not from a lack of work.
        r.expect(Icon::Question, "Atenção...!", PERGUNTA, Button::No, Button::No);
        testsupport::clica(f, "exportrem");
        r.verifyDone();
        EXPECT_TRUE(f.findChild<QPushButton*>("exportrem")->isVisible());
    }));
    EXPECT_EQ(local("SELECT visivel FROM BOLETO"), "S");
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_boleto"), "0");

    cx().executa("UPDATE BOLETO SET visivel = 'N'");
    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), NADA, Button::Ok); });
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_boleto"), "0");
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_sacados"), "0");
}

// Only pago "N" is looked at; a received receivable marks the slip paid on
// the portal and here, with its date, or an empty date when it has none; an
// open receivable leaves its slip as it was.
TEST_F(BoletosWeb, PagosSoDosBoletosNaoPagosComContaRecebida)
{
    // As an older database has the column: NULL allowed.
    cx().executa("ALTER TABLE BOLETO MODIFY pago VARCHAR(100) NULL DEFAULT ''");
    // The portal rows must exist beforehand: the paid-slip run updates rows and does not create
    // them.
    for (int id : {201, 202, 203, 204, 205})
        adm().executa("INSERT INTO `" + portal + "`.tab_boleto (id, pago) VALUES (?, 'N')", {id});
    // 201 is received with a date, 202 received without one, 203 still open. 204 and 205 are
    // received too, but their pago is empty and NULL instead of "N", so they must be passed over.
    boleto(201, 1, "N", "N");
    boleto(202, 1, "N", "N");
    boleto(203, 1, "N", "N");
    boleto(204, 1, "N", "");
    boleto(205, 1, "N", QVariant());
    receber(201, "S", "2026-03-10");
    receber(202, "S");
    receber(203, "N");
    receber(204, "S", "2026-03-11");
    receber(205, "S", "2026-03-12");
    exporta("btnbolpg", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    // For 202 the portal's text column holds an empty string, which differs from the NULL of the
    // slips that were not touched.
    EXPECT_EQ(remoto("SELECT id, pago, IFNULL(data_pagto, 'null') FROM @.tab_boleto ORDER BY id"),
              "201|S|2026-03-10\n202|S|\n203|N|null\n204|N|null\n205|N|null");
    // The date is read as text because 0000-00-00 is not a real date that a date type could hold.
    // It stands both for a slip never paid and for 202, paid without a date; pago tells them
    // apart.
    EXPECT_EQ(local("SELECT id_pedido, IFNULL(pago, 'null'), IFNULL(CAST(data_pagto AS CHAR), 'null') FROM BOLETO "
                    "ORDER BY id"),
              "201|S|2026-03-10\n202|S|0000-00-00\n203|N|0000-00-00\n204||0000-00-00\n205|null|0000-00-00");

    // With nothing left to mark the run still ends with the Part's message.
    exporta("btnbolpg", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    // Rows go first: slip 205 holds a NULL, which the column cannot keep once it is NOT NULL
    // again. The column is put back because the table outlives this test.
    cx().executa("DELETE FROM BOLETO");
    cx().executa("ALTER TABLE BOLETO MODIFY pago VARCHAR(100) NOT NULL DEFAULT ''");
}

// A portal table dropped while the run goes: the step named, the buttons back,
// the slips done before marked and the failing slip left whole (its portal
// row undone with its payer's); the next run, with the table back, goes on
// from there.
TEST_F(BoletosWeb, TabelaDoPortalSomeNoMeioDaExportacao)
{
    boleto(1, 11, "S");
    boleto(2, 12, "S");
    boleto(3, 13, "S");
    // Hung on Label5, which first shows once slip 1 is done, so slip 2 is the one that meets the
    // missing table. The drop waits for transactions using that table, so it also relies on slip
    // 1's being closed by then.
    DerrubaAoMostrar derruba;
    derruba.sql = "DROP TABLE `" + portal + "`.tab_sacados";
    exporta("exportrem",
            [&](ScriptedInteraction& r) {
                r.expect(Icon::Critical, "Atenção",
                         testsupport::contendo("A exportação para o portal de boletos parou: a consulta do sacado no "
                                               "portal (tab_sacados) da conta 2 falhou.\n"),
                         Button::Ok);
            },
            [&](Boletos_php& f) { f.findChild<QLabel*>("Label5")->installEventFilter(&derruba); });
    // Without this check, a label that never showed would leave the table in place and the later
    // comparisons would mislead.
    ASSERT_TRUE(derruba.feito);
    EXPECT_EQ(local("SELECT id_pedido, visivel FROM BOLETO ORDER BY id"), "1|N\n2|S\n3|S");
    // The portal row of slip 2 is gone although the failure came at its payer: both belong to one
    // transaction. Slip 3 was not tried.
    EXPECT_EQ(remoto("SELECT id FROM @.tab_boleto ORDER BY id"), "1");

    criaTabSacados();
    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    EXPECT_EQ(local("SELECT id_pedido, visivel FROM BOLETO ORDER BY id"), "1|N\n2|N\n3|N");
    EXPECT_EQ(remoto("SELECT id FROM @.tab_boleto ORDER BY id"), "1\n2\n3");
    // Payer 11 was lost with the dropped table. Slip 1 is already marked "N", so the second run
    // does not send it and its payer does not come back.
    EXPECT_EQ(remoto("SELECT id FROM @.tab_sacados ORDER BY id"), "12\n13");
}

// The paid-slip run marks the portal first: with its table gone nothing is
// marked here, so the next run sends the slip again. A slip already on the
// portal stops the other run at its insert, naming it.
TEST_F(BoletosWeb, FalhasDoPortalNaoPerdemMarcas)
{
    boleto(301, 1, "N", "N");
    receber(301, "S", "2026-03-10");
    adm().executa("DROP TABLE `" + portal + "`.tab_boleto");
    exporta("btnbolpg", [&](ScriptedInteraction& r) {
        r.expect(Icon::Critical, "Atenção",
                 testsupport::contendo("A exportação para o portal de boletos parou: a baixa do boleto no portal "
                                       "(tab_boleto) da conta 301 falhou.\n"),
                 Button::Ok);
    });
    // The order matters: had the slip been marked "S" here before the portal failed, later runs,
    // which look only at "N", would skip it and the portal would go on showing it unpaid.
    EXPECT_EQ(local("SELECT pago, CAST(data_pagto AS CHAR) FROM BOLETO"), "N|0000-00-00");
    criaTabBoleto();
    // Row 301 is the one to be marked paid now; row 302 is put there in advance to collide with
    // the slip exported further down.
    adm().executa("INSERT INTO `" + portal + "`.tab_boleto (id, pago) VALUES (301, 'N'), (302, 'N')");
    exporta("btnbolpg", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    EXPECT_EQ(local("SELECT pago, CAST(data_pagto AS CHAR) FROM BOLETO"), "S|2026-03-10");
    EXPECT_EQ(remoto("SELECT pago, data_pagto FROM @.tab_boleto WHERE id = 301"), "S|2026-03-10");

    boleto(302, 1, "S");
    boleto(303, 1, "S");
    const auto& mensagens = [&](ScriptedInteraction& r) {
        r.expect(Icon::Critical, "Atenção",
                 testsupport::contendo("A exportação para o portal de boletos parou: a gravação do boleto no portal "
                                       "(tab_boleto) da conta 302 falhou.\n"),
                 Button::Ok);
    };
    exporta("exportrem", mensagens);
    // The run stops at the first failure instead of passing over it, so 303 stays waiting as well.
    EXPECT_EQ(local("SELECT id_pedido, visivel FROM BOLETO WHERE id_pedido > 301 ORDER BY id"), "302|S\n303|S");
    // The NULL payer name shows that the row already there was not overwritten, and 303 never
    // arrived.
    EXPECT_EQ(remoto("SELECT id, IFNULL(sacado, 'null') FROM @.tab_boleto ORDER BY id"), "301|null\n302|null");
}

// The initial password of a new payer is the setting as it stands at the run;
// with no setting no slip goes.
TEST_F(BoletosWeb, SenhaInicialDoSacadoEADaConfiguracao)
{
    boleto(401, 41, "S");
    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    // Changed between two runs: payer 41 must keep the password it was created with, and payer 42
    // must get this one.
    cx().executa("UPDATE CONFIGURA SET CONF_BOLETO_WEB_SENHA_SACADO = ?", {core::Cifra("Outra;Senha}2")});
    boleto(402, 42, "S");
    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    EXPECT_EQ(remoto("SELECT id, senha FROM @.tab_sacados ORDER BY id"), "41|" + SENHA_SACADO + "\n42|Outra;Senha}2");

    cx().executa("UPDATE CONFIGURA SET CONF_BOLETO_WEB_SENHA_SACADO = ''");
    boleto(403, 43, "S");
    exporta("exportrem", [&](ScriptedInteraction& r) {
        r.expect(Icon::Critical, "Atenção",
                 "A senha inicial dos sacados no portal de boletos (CONF_BOLETO_WEB_SENHA_SACADO) não está "
                 "configurada. Nenhum boleto foi exportado.",
                 Button::Ok);
    });
    EXPECT_EQ(local("SELECT visivel FROM BOLETO WHERE id_pedido = 403"), "S");
    // The two rows are slips 401 and 402; the refused run added nothing.
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_boleto"), "2");
}

// While another workstation runs an export (it holds the run's lock), both
// buttons refuse with a message and send nothing; once it ends the run goes.
TEST_F(BoletosWeb, SegundaEstacaoERecusada)
{
    boleto(501, 51, "S");
    boleto(502, 51, "N", "N");
    receber(502, "S", "2026-03-10");
    const auto s = testsupport::servidorDeTeste();
    // A named lock belongs to a server session, so a second connection plays the other
    // workstation. It is opened on the same test database because the database's name goes into
    // the lock's.
    core::Conexao outra("outra_estacao");
    QString erro;
    ASSERT_TRUE(outra.abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                               testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                               s.porta}),
                           &erro))
        << erro.toStdString();
    // The name must match the export's own. Such locks are shared by the whole server, so the hash
    // of the database name keeps companies on different databases from blocking each other. The
    // wait of 0 returns at once, and "1" means the lock was obtained.
    ASSERT_EQ(outra.consulta("SELECT GET_LOCK(CONCAT('kv_boleto_web_', SHA1(DATABASE())), 0)").texto(0), "1");
    for (const char* botao : {"exportrem", "btnbolpg"})
        exporta(botao, [&](ScriptedInteraction& r) { r.expect(Icon::Critical, "Atenção", OUTRA_ESTACAO, Button::Ok); });
    // Slip 502 has a received account and would have turned to "S" had the second button gone
    // ahead.
    EXPECT_EQ(local("SELECT id_pedido, visivel, pago FROM BOLETO ORDER BY id"), "501|S|N\n502|N|N");
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_boleto"), "0");
    // Released on the connection that took it, since another session cannot release it.
    outra.consulta("SELECT RELEASE_LOCK(CONCAT('kv_boleto_web_', SHA1(DATABASE())))");
    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    EXPECT_EQ(local("SELECT visivel FROM BOLETO WHERE id_pedido = 501"), "N");
}

// Settings that cannot reach the portal: a clear message before anything is
// sent, and no slip marked.
TEST_F(BoletosWeb, ConfiguracaoQueNaoAlcancaOPortal)
{
    boleto(601, 61, "S");
    const auto s = testsupport::servidorDeTeste();
    // One way of spoiling the settings: coluna receives valor after the good values are restored,
    // while porta, tls and senha are set in each round.
    struct Caso {
        const char* nome;
        QString coluna, valor, porta, tls, senha;
        testsupport::Esperado texto;
    };
    // The first three cases are refused on the settings themselves, with the whole text compared.
    // The last three get as far as connecting, so only the start of the message is fixed. The TLS
    // case shows that a demanded TLS connection fails rather than falling back to a plain one.
    const Caso casos[] = {
        {"servidor com ;", "CONF_BOLETO_WEB_SERVIDOR", s.host + ";OPTION=0", s.porta, "N", SENHA_PORTAL,
         "O servidor (BOLETO WEB: SERVIDOR DO BANCO REMOTO) do portal de boletos \"" + s.host
             + ";OPTION=0\" não pode conter ; { } ou =, verifique."},
        {"banco com }", "CONF_BOLETO_WEB_BANCO", portal + "}", s.porta, "N", SENHA_PORTAL,
         "O banco de dados (BOLETO WEB: BANCO DE DADOS REMOTO) do portal de boletos \"" + portal
             + "}\" não pode conter ; { } ou =, verifique."},
        {"sem servidor", "CONF_BOLETO_WEB_SERVIDOR", "", s.porta, "N", SENHA_PORTAL,
         "O portal de boletos não está configurado: informe o servidor, o banco de dados e o usuário do banco remoto "
         "(BOLETO WEB) nas configurações gerais."},
        {"porta fechada", "CONF_BOLETO_WEB_SERVIDOR", s.host, "1", "N", SENHA_PORTAL,
         testsupport::contendo("Não foi possível conectar ao portal de boletos (banco " + portal + " em " + s.host
                               + ":1).\n")},
        {"senha errada", "CONF_BOLETO_WEB_SERVIDOR", s.host, s.porta, "N", "errada",
         testsupport::contendo("Não foi possível conectar ao portal de boletos (banco " + portal + " em " + s.host
                               + ":" + s.porta + ").\n")},
        {"TLS exigido", "CONF_BOLETO_WEB_SERVIDOR", s.host, s.porta, "S", SENHA_PORTAL,
         testsupport::contendo("Não foi possível conectar ao portal de boletos (banco " + portal + " em " + s.host
                               + ":" + s.porta + ").\n")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every round starts from good values; otherwise the server spoiled in the first case
        // would still be there in the second and give the wrong message. The password is set here
        // because it varies by case too.
        cx().executa("UPDATE CONFIGURA SET CONF_BOLETO_WEB_SERVIDOR = ?, CONF_BOLETO_WEB_BANCO = ?, "
                     "CONF_BOLETO_WEB_SENHA = ?",
                     {s.host, portal, core::Cifra(c.senha)});
        // A column name cannot be a bound parameter, so it is joined into the statement from the
        // fixed table above; the value is bound.
        cx().executa("UPDATE CONFIGURA SET " + c.coluna + " = ?", {c.valor});
        platform::Instalacao::setValor(finance::slips::chavesBoletoWeb::Porta, c.porta);
        platform::Instalacao::setValor(finance::slips::chavesBoletoWeb::Tls, c.tls);
        exporta("exportrem",
                [&](ScriptedInteraction& r) { r.expect(Icon::Critical, "Atenção", c.texto, Button::Ok); });
        EXPECT_EQ(local("SELECT visivel FROM BOLETO"), "S");
    }
    EXPECT_EQ(remoto("SELECT COUNT(*) FROM @.tab_boleto"), "0");
}

// Neither the portal password nor the payers' initial password is in the log,
// in a message or in a dump of the shared database, after runs that worked
// and runs that failed.
TEST_F(BoletosWeb, SenhasForaDeRegistrosMensagensEDump)
{
    boleto(701, 71, "S");
    // Filled from the script before it is destroyed with the window's callback, so the texts can
    // be searched afterwards.
    QList<platform::Message> mostradas;
    exporta("exportrem", [&](ScriptedInteraction& r) { r.expect(Icon::Information, titulo(), SUCESSO, Button::Ok); });
    // Port 1 makes the second run fail at the connection, the point where the connection text with
    // the password has just been in use.
    platform::Instalacao::setValor(finance::slips::chavesBoletoWeb::Porta, "1");
    boleto(702, 72, "S");
    ASSERT_TRUE(testsupport::abrePeloMenu<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção...!", PERGUNTA, Button::Yes, Button::No);
        r.expect(Icon::Critical, "Atenção", testsupport::contendo("Não foi possível conectar"), Button::Ok);
        testsupport::clica(f, "exportrem");
        r.verifyDone();
        mostradas = r.messages();
    }));
    // The question and the failure message; fewer would mean that the search below looks at less
    // than was shown.
    ASSERT_EQ(mostradas.size(), 2);
    EXPECT_FALSE(log->linhas().isEmpty());   // the failed connection was logged
    for (const QString& segredo : {SENHA_PORTAL, SENHA_SACADO}) {
        for (const QString& linha : log->linhas())
            EXPECT_FALSE(linha.contains(segredo)) << linha.toStdString();
        for (const auto& m : mostradas)
            EXPECT_FALSE(m.text.contains(segredo)) << m.text.toStdString();
    }
    // The settings row is still in place with both passwords, so the dump holds them in whatever
    // form they are stored.
    const testsupport::DespejoDoBanco dump = testsupport::despejaBancoDeTeste();
    ASSERT_TRUE(dump.terminou);
    const QByteArray& despejo = dump.texto;
    // Proves that the dump really contains the settings row; without it, finding no password in it
    // would say nothing. Upper case makes the search independent of how the names are written.
    ASSERT_TRUE(despejo.toUpper().contains("INSERT INTO `CONFIGURA`")) << dump.erros.toStdString();
    EXPECT_FALSE(despejo.contains(SENHA_PORTAL.toUtf8()));
    EXPECT_FALSE(despejo.contains(SENHA_SACADO.toUtf8()));
}

// The numbers as the workstation writes them.
TEST(NumeroComoEstacao, VirgulaSemZerosAMais)
{
    // The point becomes a comma and zeros at the end of the decimals go: 1234.50 gives "1234,5"
    // and 0.00 gives "0" with no comma left. The zero of 120 belongs to the whole part and stays,
    // and an empty text stays empty.
    const std::pair<const char*, const char*> casos[] = {
        {"50.00", "50"}, {"1234.50", "1234,5"}, {"0.07", "0,07"}, {"-3.10", "-3,1"}, {"0.00", "0"}, {"", ""},
        {"120", "120"},
    };
    for (const auto& [de, para] : casos)
        EXPECT_EQ(finance::slips::NumeroComoEstacao(de), para) << de;
}

} // namespace
