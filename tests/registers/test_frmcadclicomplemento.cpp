/*
 * Drives the customer complement form with simulated clicks against a live test database, then
 * compares the grids, the fields and the stored rows with literal values. The Complemento fixture
 * empties the tables and opens the form on the first call of form(), which the widget helpers also
 * go through, so a test must insert its rows before touching a widget. Message boxes are answered
 * by a script that has to be queued before the click that raises them. Sat extends the fixture
 * with a second database playing the remote SAT server, which the form finds through installation
 * settings. Qt log output is collected during each test, so that two Sat tests can search it for
 * secrets.
 */
#include "abertura.h"

#include "registers/frmcadclicomplemento.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::contendo;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Table and condition are pasted into the SQL as they stand, and only the values are bound to its
// question marks. Without a condition, 1=1 counts the whole table.
int conta(const QString& tabela, const QString& condicao = "1=1", const QVariantList& valores = {})
{
    return cx().consulta("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicao, valores).campo(0).toInt();
}

// Turns a result into one string per row with the columns joined by a bar, so system 2 with module
// 10 reads "2|10". Rows keep the order of the query, hence the ORDER BY wherever several are
// compared.
QStringList linhas(const QString& sql)
{
    QStringList r;
    for (core::Registros rs = cx().consulta(sql); !rs.eof(); rs.proximo()) {
        QStringList c;
        for (int i = 0; i < rs.colunas(); ++i)
            c << rs.texto(i);
        r << c.join("|");
    }
    return r;
}

// A Qt message handler is a plain function with no user data, so the running fixture's list is
// reached through this pointer. It is null outside a fixture's lifetime.
QStringList* g_log = nullptr;
// Messages are stored and not passed on to the previous handler, so they do not show on the
// console while a test runs.
void guardaLog(QtMsgType, const QMessageLogContext&, const QString& m)
{
    if (g_log)
        *g_log << m;
}

// Common ground for the tests: customer 5 as the sole row of CLIENTES, empty link and device
// tables, and helpers that find widgets by object name.
struct Complemento : testing::Test {
    // Declared first, so it is set up before the form and the log and destroyed after them.
    testsupport::AmbienteTemporario amb;
    // Null until form() is first called. Resetting it makes the next helper call open a fresh
    // form.
    std::unique_ptr<registers::FrmCadCliComplemento> m_form;
    QStringList log;
    QtMessageHandler anterior;

    Complemento()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is a shared instance, so rows left by an earlier test would spoil the
        // counts and the grid positions expected here.
        for (const char* t : {"CLIENTES", "SISTEMAS", "MODULOS", "MODULOS_SISTEMAS", "SISTEMAS_CLIENTES",
                              "SISTEMAS_CLIENTES_MODULOS", "CAD_CLI_COMPLEMENTO"})
            cx().executa(QString("DELETE FROM ") + t);
        // A test that stopped before dropping its own trigger would otherwise make the module
        // inserts of later tests fail.
        cx().executa("DROP TRIGGER IF EXISTS falha_modulos");
        cx().executa("INSERT INTO CLIENTES SET CLICOD = 5, CLINOM = 'LOJA', CLIRAZ = 'LOJA LTDA', CLISTATUS = 'A'");
        // The tests also click cmdSair, cmdEnviaDados and the two "+" buttons, which are not in
        // this list.
        registerstest::concedeDireitos("FrmCadCliComplemento", {"cmdExcluir", "cmdnovo", "CMDSALVAR", "cmdSalvarDados"});
        // The list is set before the handler goes in. The capture starts after the statements
        // above, so their messages are not in the log.
        g_log = &log;
        anterior = qInstallMessageHandler(guardaLog);
    }
    ~Complemento() override
    {
        // Members die in reverse order, so log goes before m_form. The handler must be removed
        // here, or a message sent while the form is destroyed would be written to a dead list.
        qInstallMessageHandler(anterior);
        g_log = nullptr;
    }

    // The form as the customer register opens it for the customer shown there:
    // from the registry, through the rights gate.
    registers::FrmCadCliComplemento& form(const QString& codigo = "5")
    {
        // The code counts only on the call that opens the form. After form("77"), a plain form()
        // still returns the form of customer 77, and a closed form is returned without being shown
        // again.
        if (!m_form) {
            m_form = registerstest::abrePeloPortao<registers::FrmCadCliComplemento>(
                "FrmCadCliComplemento", "Cadastro de Dados Adicionais Do Cliente",
                [&](registers::FrmCadCliComplemento& f) {
                    // The names are the same for any code. The tests find them again in the
                    // heading, "LOJA | LOJA LTDA", and the trade name in the remote sat_cli
                    // column.
                    f.defineCliente({codigo, "LOJA", "LOJA LTDA", "11.222.333/0001-81"});
                });
            // show() returns at once, unlike a modal exec(), which leaves the test free to send
            // clicks.
            m_form->show();
        }
        return *m_form;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // A click and a double click on a row, on its first visible column.
    void clique(const char* nomeGrade, int linha) { registerstest::clique(grade(nomeGrade), linha, 1); }
    void duploClique(const char* nomeGrade, int linha) { registerstest::duploClique(grade(nomeGrade), linha, 1); }
    // A real mouse click runs the button's own click handling, which setChecked would bypass.
    void escolhe(const char* opcao) { QTest::mouseClick(w<QRadioButton>(opcao), Qt::LeftButton); }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // An ASSERT macro cannot be used in a function that returns a value, so a wrong name is
        // recorded as a failure and null is returned.
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }
    core::Grade* grade(const char* nome) { return w<core::Grade>(nome); }
    int linhaDe(const char* nomeGrade, const QString& nome)
    {
        core::Grade* g = grade(nomeGrade);
        // Row 0 is the caption, so the search starts at 1. It returns the first exact match in the
        // name column, or -1 with a recorded failure.
        for (int l = 1; l < g->Rows(); ++l)
            if (g->TextMatrix(l, 1) == nome)
                return l;
        ADD_FAILURE() << nome.toStdString();
        return -1;
    }
    // Queues the confirmation and the expected outcome, then clicks. The last two buttons of the
    // question are the answer given and the one proposed by default.
    void salvaDados(bool sucesso = true)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja salvar dos dados?", Button::Yes, Button::Yes);
        if (sucesso)
            roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso.", Button::Ok);
        else
            roteiro.expect(Icon::Critical, "Atenção",
                           u"O banco de dados recusou a operação, que não foi concluída (erro 1644).", Button::Ok);
        clica("cmdSalvarDados");
    }
    // Codes and names sort differently on purpose, and system 3 and module 12 carry status E,
    // which keeps them out of the grids. Customer 5 starts with systems 2 and 3, and with modules
    // 11 and 12 of system 2 and 10 of system 3. Call it before the form opens, since the grids are
    // filled then.
    void sistemas()
    {
        cx().executa("INSERT INTO SISTEMAS (CODIGO, NOME, STATUS) VALUES (1, 'ZETA', 'A'), (2, 'ALFA', 'A'), "
                     "(3, 'OCULTO', 'E'), (4, 'BETA', 'A')");
        cx().executa("INSERT INTO MODULOS (CODIGO, NOME, STATUS) VALUES (10, 'VENDAS', 'A'), (11, 'ESTOQUE', 'A'), "
                     "(12, 'VELHO', 'E')");
        cx().executa("INSERT INTO MODULOS_SISTEMAS (CODIGO_SISTEMA, CODIGO_MODULO) VALUES (2, 10), (2, 11), (2, 12), "
                     "(4, 10)");
        cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (5, 2), (5, 3)");
        cx().executa("INSERT INTO SISTEMAS_CLIENTES_MODULOS (CODIGO_CLIENTE, CODIGO_SISTEMA, CODIGO_MODULO) VALUES "
                     "(5, 2, 11), (5, 2, 12), (5, 3, 10)");
    }
};

// Follows one customer from the stored rows to the grids, through edits, and back to the database.
TEST_F(Complemento, CabecalhoContadorSistemasEModulosGravados)
{
    cx().executa("UPDATE CLIENTES SET CLI_COMP_CONTADOR = 'JOAO', CLI_COMP_CONTADOR_TEL = '2198765432' "
                 "WHERE CLICOD = 5");
    sistemas();
    EXPECT_EQ(w<QLabel>("LBLNOME")->text(), "LOJA | LOJA LTDA");
    EXPECT_EQ(w<QLabel>("LBLCNPJ")->text(), "CNPJ: 11.222.333/0001-81");
    EXPECT_EQ(w("txtcontador")->text(), "JOAO");
    EXPECT_EQ(w("txttelcont")->text(), "(02)19876-5432");   // ten digits padded to eleven

    core::Grade* s = grade("GRIDSISTEMAS");
    ASSERT_EQ(s->Rows(), 5);   // caption, ALFA, BETA, ZETA, the empty row
    EXPECT_EQ(s->TextMatrix(1, 1), "ALFA");
    EXPECT_EQ(s->TextMatrix(2, 1), "BETA");
    EXPECT_EQ(s->TextMatrix(3, 1), "ZETA");
    EXPECT_EQ(s->TextMatrix(4, 1), "");
    EXPECT_EQ(s->TextMatrix(1, 2), "X");
    // Column 3 keeps a system's modules as (code|mark) in code order: 10 is offered but not
    // linked, 11 is linked, and inactive 12 is left out. BETA also offers module 10, but its cell
    // is still empty because the system is not marked.
    EXPECT_EQ(s->TextMatrix(1, 3), "(10|)(11|X)");
    EXPECT_EQ(s->TextMatrix(2, 3), "");
    EXPECT_FALSE(grade("GRIDMODULOS")->isEnabled());

    clique("GRIDSISTEMAS", 1);
    core::Grade* m = grade("GRIDMODULOS");
    // The rows are the caption, ESTOQUE, VENDAS and the empty row. This grid goes by name, so
    // module 11 comes before module 10, the reverse of the order in column 3.
    ASSERT_EQ(m->Rows(), 4);
    EXPECT_EQ(m->TextMatrix(1, 1), "ESTOQUE");
    EXPECT_EQ(m->TextMatrix(1, 2), "X");
    EXPECT_EQ(m->TextMatrix(2, 1), "VENDAS");
    EXPECT_EQ(m->TextMatrix(2, 2), "");
    EXPECT_TRUE(m->isEnabled());
    duploClique("GRIDMODULOS", 2);   // VENDAS chosen
    duploClique("GRIDMODULOS", 3);   // the empty row: nothing
    EXPECT_EQ(s->TextMatrix(1, 3), "(10|X)(11|X)");
    // ZETA has no module and is marked alone; the empty system row marks nothing.
    duploClique("GRIDSISTEMAS", 3);
    duploClique("GRIDSISTEMAS", 4);
    EXPECT_EQ(s->TextMatrix(4, 2), "");

    // Both kinds of quote character are lost on saving, which turns D'AVILA into DAVILA below.
    w("txtcontador")->setText("MARIA D'AVILA \"CONTABIL\"");
    w<core::MascaraEdit>("txttelcont")->setText("21912345678");
    salvaDados();
    // The phone is stored with its mask, though the form also accepts bare digits, as the value
    // read at the start shows.
    EXPECT_EQ(linhas("SELECT CLI_COMP_CONTADOR, CLI_COMP_CONTADOR_TEL FROM CLIENTES WHERE CLICOD = 5"),
              QStringList {"MARIA DAVILA CONTABIL|(21)91234-5678"});
    // The hidden system 3 and the inactive module 12 are dropped.
    EXPECT_EQ(linhas("SELECT CODIGO_SISTEMA FROM SISTEMAS_CLIENTES WHERE CODIGO_CLIENTE = 5 ORDER BY 1"),
              (QStringList {"1", "2"}));
    EXPECT_EQ(linhas("SELECT CODIGO_SISTEMA, CODIGO_MODULO FROM SISTEMAS_CLIENTES_MODULOS WHERE CODIGO_CLIENTE = 5 "
                     "ORDER BY 1, 2"),
              (QStringList {"2|10", "2|11"}));
}

// Checks two ways in which marks on the screen are thrown away: unmarking the system, and
// reloading after a visit to another register.
TEST_F(Complemento, SistemaDesmarcadoEMaisDescartamMarcas)
{
    sistemas();
    form();
    // BETA marked, a module chosen, then BETA unmarked: neither is saved.
    duploClique("GRIDSISTEMAS", 2);
    EXPECT_TRUE(grade("GRIDMODULOS")->isEnabled());
    duploClique("GRIDMODULOS", 1);
    EXPECT_EQ(grade("GRIDSISTEMAS")->TextMatrix(2, 3), "(10|X)");
    duploClique("GRIDSISTEMAS", 2);
    EXPECT_FALSE(grade("GRIDMODULOS")->isEnabled());
    duploClique("GRIDMODULOS", 1);   // disabled: no change
    // Unmarking a system leaves its module marks in column 3. The save goes by the system's own
    // mark, which is why neither table gets a row for system 4.
    EXPECT_EQ(grade("GRIDSISTEMAS")->TextMatrix(2, 3), "(10|X)");
    salvaDados();
    EXPECT_EQ(conta("SISTEMAS_CLIENTES", "CODIGO_SISTEMA = 4"), 0);
    EXPECT_EQ(conta("SISTEMAS_CLIENTES_MODULOS", "CODIGO_SISTEMA = 4"), 0);

    // "+" opens the register through the rights gate and reloads from the database.
    for (const auto& [modulo, id] : {std::pair {"FRMCADSISTEMAS", 41}, std::pair {"FRMCADMODULOS", 42}})
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES (?, ?, ?, ?, 'S')",
                     {modulo, core::sessao().NRO_OPERADOR, id, modulo});
    duploClique("GRIDSISTEMAS", linhaDe("GRIDSISTEMAS", "ZETA"));
    clique("GRIDSISTEMAS", linhaDe("GRIDSISTEMAS", "ALFA"));
    for (const char* botao : {"cmdcadsist", "cmdCadModulo"}) {
        duploClique("GRIDSISTEMAS", linhaDe("GRIDSISTEMAS", "ZETA"));
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal(QString(botao) == "cmdcadsist" ? "frmCadSistemas" : "frmCadModulos");
        clica(botao);
        // The grid is read again from the database, where customer 5 has no link to system 1, so a
        // mark that was not saved is gone.
        EXPECT_EQ(grade("GRIDSISTEMAS")->TextMatrix(linhaDe("GRIDSISTEMAS", "ZETA"), 2), "") << botao;
        // Two rows are the caption and the empty one: no system is chosen after the reload, so no
        // modules are listed.
        EXPECT_EQ(grade("GRIDMODULOS")->Rows(), 2) << botao;
    }
}

// Code 77 has links but no row in CLIENTES. Saving must still replace the links, and must not
// create the customer.
TEST_F(Complemento, ClienteSemLinhaRegravaSistemas)
{
    sistemas();
    cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (77, 1)");
    form("77");
    EXPECT_EQ(w("txtcontador")->text(), "");
    EXPECT_EQ(w("txttelcont")->text(), "(__)_____-____");
    // ZETA is already linked to 77, so this double click unmarks it, while the next one marks
    // BETA. That leaves system 4 alone after the save.
    duploClique("GRIDSISTEMAS", linhaDe("GRIDSISTEMAS", "ZETA"));
    duploClique("GRIDSISTEMAS", linhaDe("GRIDSISTEMAS", "BETA"));
    w("txtcontador")->setText("NINGUEM");
    salvaDados();
    // The accountant's name had no row to go to: customer 5 is still the only one, and the save
    // reports success all the same.
    EXPECT_EQ(conta("CLIENTES"), 1);
    EXPECT_EQ(linhas("SELECT CODIGO_SISTEMA FROM SISTEMAS_CLIENTES WHERE CODIGO_CLIENTE = 77 ORDER BY 1"),
              (QStringList {"4"}));
    // The other customer's links are untouched.
    EXPECT_EQ(conta("SISTEMAS_CLIENTES", "CODIGO_CLIENTE = 5"), 2);
}

// A save that breaks at the module links must leave the customer's data, the system links and the
// module links as they were.
TEST_F(Complemento, FalhaNoMeioMantemTudoSemSucesso)
{
    cx().executa("UPDATE CLIENTES SET CLI_COMP_CONTADOR = 'ANTIGO' WHERE CLICOD = 5");
    sistemas();
    // ALFA has module 11 marked, so the save does try an insert into this table and is refused by
    // the trigger.
    cx().executa("CREATE TRIGGER falha_modulos BEFORE INSERT ON SISTEMAS_CLIENTES_MODULOS FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    form();
    w("txtcontador")->setText("NOVO");
    duploClique("GRIDSISTEMAS", linhaDe("GRIDSISTEMAS", "ZETA"));
    salvaDados(false);
    // The trigger has to go before the second save below, which would fail in the same way.
    cx().executa("DROP TRIGGER IF EXISTS falha_modulos");
    EXPECT_EQ(linhas("SELECT CLI_COMP_CONTADOR FROM CLIENTES WHERE CLICOD = 5"), QStringList {"ANTIGO"});
    EXPECT_EQ(linhas("SELECT CODIGO_SISTEMA FROM SISTEMAS_CLIENTES WHERE CODIGO_CLIENTE = 5 ORDER BY 1"),
              (QStringList {"2", "3"}));
    // All three starting links are still there, including those to system 3 and module 12, which a
    // successful save drops.
    EXPECT_EQ(conta("SISTEMAS_CLIENTES_MODULOS", "CODIGO_CLIENTE = 5"), 3);
    // The form goes on: the next save works.
    salvaDados();
    // NOVO was typed before the failed save and not again, so the fields kept their content
    // through the failure.
    EXPECT_EQ(linhas("SELECT CLI_COMP_CONTADOR FROM CLIENTES WHERE CLICOD = 5"), QStringList {"NOVO"});
}

TEST_F(Complemento, SairOuEscPerguntamComSimProposto)
{
    const auto sair = [](testsupport::ScriptedInteraction& r, Button resposta) {
        r.expect(Icon::Question, "Atenção", "Deseja realmente sair desse formulario?", resposta, Button::Yes);
    };
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        sair(roteiro, Button::No);
        clica("cmdSair");
        sair(roteiro, Button::No);
        QTest::keyClick(&form(), Qt::Key_Escape);
    }
    EXPECT_TRUE(form().isVisible());
    {
        testsupport::ScriptedInteraction roteiro;
        sair(roteiro, Button::Yes);
        QTest::keyClick(&form(), Qt::Key_Escape);
    }
    EXPECT_FALSE(form().isVisible());
    // A plain QDialog rejects on Escape. This form closes as accepted once the question is
    // answered with Yes.
    EXPECT_EQ(form().result(), QDialog::Accepted);

    // Without the reset, form() would return the closed form. The next click now opens a new one,
    // to check the exit button with Yes.
    m_form.reset();
    {
        testsupport::ScriptedInteraction roteiro;
        sair(roteiro, Button::Yes);
        clica("cmdSair");
    }
    EXPECT_FALSE(form().isVisible());
}

// ---- SAT devices ----

struct Sat : Complemento {
    // Name of the remote database, derived from the test database's own name so that the two stand
    // side by side on the same server.
    QString base;
    // The quotes show where the text passes through the SQL builder, which drops them, and the
    // word SEGREDO is what the dump and log searches look for.
    const QString codigo = "ATIV-'SEGREDO'-4471";

    Sat()
    {
        const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
        base = testsupport::BancoDeTeste::instancia().nome() + "_sat";
        auto& adm = testsupport::BancoDeTeste::instancia().admin();
        // A run that was cut short may have left this database behind, and CREATE DATABASE would
        // then fail.
        adm.executa("DROP DATABASE IF EXISTS `" + base + "`");
        adm.executa("CREATE DATABASE `" + base + "`");
        adm.executa("CREATE TABLE `" + base + "`.sat (sat_id INT AUTO_INCREMENT PRIMARY KEY, sat_cli VARCHAR(100), "
                    "sat_serie VARCHAR(100), sat_cod_ativ VARCHAR(100), sat_cod VARCHAR(100))");
        // These rows belong to others and must never change. Their sat_cod is empty, as in a
        // device sent without a signature, so a match on an empty signature would hit them.
        adm.executa("INSERT INTO `" + base + "`.sat (sat_cli, sat_serie, sat_cod_ativ, sat_cod) VALUES "
                    "('OUTRA', 'S9', 'C9', ''), ('TERCEIRA', 'S8', 'C8', '')");
        using platform::Instalacao;
        // The form takes these values when it sends, not when it opens, so a test can point an
        // open form at another server.
        Instalacao::setValor("SAT_REMOTO_SERVIDOR", s.host);
        Instalacao::setValor("SAT_REMOTO_PORTA", s.porta);
        Instalacao::setValor("SAT_REMOTO_BASE", base);
        Instalacao::setValor("SAT_REMOTO_USUARIO", s.usuario);
        Instalacao::setValor("SAT_REMOTO_SENHA", s.senha);
        Instalacao::setValor("SAT_REMOTO_TLS", "N");
        Instalacao::setValor("SAT_REMOTO_ESPERA", "3");
    }
    ~Sat() override { testsupport::BancoDeTeste::instancia().admin().executa("DROP DATABASE IF EXISTS `" + base + "`"); }

    // Reads through the admin connection in order of insertion, so a row updated in place keeps
    // its position and a new one comes last.
    QStringList remotos()
    {
        QStringList r;
        auto rs = testsupport::BancoDeTeste::instancia().admin().consulta(
            "SELECT sat_cli, sat_serie, sat_cod_ativ, sat_cod FROM `" + base + "`.sat ORDER BY sat_id");
        for (; !rs.eof(); rs.proximo())
            r << rs.texto(0) + "|" + rs.texto(1) + "|" + rs.texto(2) + "|" + rs.texto(3);
        return r;
    }
    // Leaves the date, the option buttons and the signature alone, so tests set those separately.
    void preencheDispositivo(const QString& serie = "S1")
    {
        w("txtSerie")->setText(serie);
        w("txtMarca")->setText("MARCA \"X\"");
        w("txtModelo")->setText("MOD'1");
        w("txtversao")->setText("01.00");
        w("txtcodativ")->setText(codigo);
        w("txtpfe")->setText("PFE");
        w("TxtObs")->setText("obs");
    }
    // Saves a device, answering the local question and then the one about sending. The script
    // follows that order.
    void salva(bool envia, const std::function<void(testsupport::ScriptedInteraction&)>& depois = {})
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja salvar esse registro?", Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja enviar os dados para a ferramente on-line ?",
                       envia ? Button::Yes : Button::No, Button::Yes);
        // Despite its name, this runs before the click: it queues the messages expected after the
        // two questions.
        if (depois)
            depois(roteiro);
        clica("CMDSALVAR");
    }
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted for a moment. This reaches the state with no option chosen.
    void desmarca(const char* nome)
    {
        auto* o = w<QRadioButton>(nome);
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
};

// With no option chosen, the save falls back to TOVIN and ATIVO. The impossible date is stored as
// empty text, and the activation code is stored encrypted.
TEST_F(Sat, GravaSemOpcaoCifradoDataInvalidaECarrega)
{
    form();
    desmarca("opttovin");
    desmarca("optativ");
    preencheDispositivo();
    w<core::MascaraEdit>("mskdtativ")->setText("31/02/2024");
    salva(false);
    ASSERT_EQ(conta("CAD_CLI_COMPLEMENTO"), 1);
    const auto r = cx().consulta("SELECT COMP_COD, COMP_ADQUIR, COMP_STATUS, COMP_NSERIE, COMP_MARCA, COMP_MODELO, "
                                 "COMP_DTATIV, COMP_CODATIV, COMP_OBS FROM CAD_CLI_COMPLEMENTO");
    EXPECT_EQ(r.texto(0), "5");
    EXPECT_EQ(r.texto(1), "TOVIN");
    EXPECT_EQ(r.texto(2), "ATIVO");
    // The builder drops quote characters; the sealed code keeps them.
    EXPECT_EQ(r.texto(4), "MARCA X");
    EXPECT_EQ(r.texto(5), "MOD1");
    EXPECT_EQ(r.texto(6), "");
    EXPECT_TRUE(core::EhCifrado(r.texto(7)));
    EXPECT_EQ(core::Decifra(r.texto(7)).value_or(""), codigo);
    EXPECT_TRUE(w<QRadioButton>("opttovin")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("optativ")->isChecked());
    EXPECT_EQ(w("txtSerie")->text(), "");

    core::Grade* g = grade("grdTipo");
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 1), "S1");
    duploClique("grdTipo", 1);
    EXPECT_EQ(w("txtcodativ")->text(), codigo);
    // The empty stored date comes back as a blank mask, not as 31/02/2024.
    EXPECT_EQ(w("mskdtativ")->text(), "__/__/____");
    EXPECT_FALSE(form().dispositivoCarregado().isEmpty());

    // The clear code is nowhere in a dump of the database nor in the log.
    const testsupport::ServidorDeTeste srv = testsupport::servidorDeTeste();
    QProcess dump;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The dump client reads the password from the environment, which keeps it off the command
    // line.
    ambiente.insert("MYSQL_PWD", srv.senha);
    dump.setProcessEnvironment(ambiente);
    // Forcing TCP matters when the host is localhost, which the client would otherwise reach
    // through a Unix socket.
    dump.start("mariadb-dump", {"--protocol=TCP", "-h", srv.host, "-P", srv.porta, "-u", srv.usuario,
                                "--skip-extended-insert", testsupport::BancoDeTeste::instancia().nome()});
    ASSERT_TRUE(dump.waitForFinished(120000));
    const QByteArray despejo = dump.readAllStandardOutput();
    // Proves that the dump holds the device row; on an empty dump the search for the clear code
    // would pass without testing anything. Upper case covers servers that store table names in
    // lower case.
    EXPECT_TRUE(despejo.toUpper().contains("INSERT INTO `CAD_CLI_COMPLEMENTO`"))
        << despejo.size() << " " << despejo.left(400).toStdString() << dump.readAllStandardError().toStdString();
    EXPECT_FALSE(despejo.contains("SEGREDO"));
    for (const QString& l : log)
        EXPECT_FALSE(l.contains("SEGREDO")) << l.toStdString();
}

TEST_F(Sat, TerceiroCarregaAlteraEExclui)
{
    // Device 40 is the one to be listed: 41 is deleted and 42 belongs to customer 6. COMP_ADQUIR
    // holds the origin and the third party's name in one text, split at the colon on loading.
    cx().executa("INSERT INTO CAD_CLI_COMPLEMENTO (COMP_ID, COMP_COD, COMP_ADQUIR, COMP_STATUS, COMP_NSERIE, "
                 "COMP_DTATIV, COMP_CODATIV) VALUES (40, '5', 'TERCEIRO:FULANO', 'INATIVO', 'S40', '2024-03-05', ''), "
                 "(41, '5', 'TOVIN', 'DELETADO', 'S41', '', ''), (42, '6', 'TOVIN', 'ATIVO', 'S42', '', '')");
    form();
    ASSERT_EQ(grade("grdTipo")->Rows(), 3);   // only the customer's device that is not deleted
    // Deleting with nothing loaded only clears the fields.
    w("txtSerie")->setText("X");
    clica("cmdExcluir");
    EXPECT_EQ(w("txtSerie")->text(), "");

    duploClique("grdTipo", 1);
    EXPECT_TRUE(w<QRadioButton>("optterc")->isChecked());
    EXPECT_EQ(w("txtTerceiro")->text(), "FULANO");
    EXPECT_TRUE(w("txtTerceiro")->isEnabled());
    EXPECT_TRUE(w<QRadioButton>("optinativ")->isChecked());
    EXPECT_EQ(w("mskdtativ")->text(), "05/03/2024");
    // "Novo" forgets the device: a new one, from TOVIN, active, dated today.
    platform::fixaAgora(QDateTime(QDate(2026, 7, 9), QTime(8, 0)));
    clica("cmdnovo");
    platform::fixaAgora(std::nullopt);
    EXPECT_TRUE(w<QRadioButton>("opttovin")->isChecked());
    EXPECT_EQ(w("txtTerceiro")->text(), "");
    EXPECT_FALSE(w("txtTerceiro")->isEnabled());
    EXPECT_TRUE(w<QRadioButton>("optativ")->isChecked());
    EXPECT_EQ(w("txtSerie")->text(), "");
    EXPECT_EQ(w("mskdtativ")->text(), "09/07/2026");
    EXPECT_TRUE(form().dispositivoCarregado().isEmpty());

    // Loading the device first makes the save an update: the count stays at 3 and row 40 changes.
    duploClique("grdTipo", 1);
    w("txtTerceiro")->setText("BELTRANO");
    escolhe("opttransf");
    salva(false);
    EXPECT_EQ(conta("CAD_CLI_COMPLEMENTO"), 3);
    EXPECT_EQ(linhas("SELECT COMP_ADQUIR, COMP_STATUS, COMP_DTATIV FROM CAD_CLI_COMPLEMENTO WHERE COMP_ID = 40"),
              QStringList {"TERCEIRO:BELTRANO|TRANSFERIDO|2024-03-05"});

    // Saving clears the fields and forgets the device, so it must be loaded again before it can be
    // deleted.
    duploClique("grdTipo", 1);
    {
        testsupport::ScriptedInteraction roteiro;
        // Here the proposed button is No, while the save questions propose Yes.
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir esse registro?", Button::Yes, Button::No);
        clica("cmdExcluir");
    }
    // Deleting only changes the status. The row stays in the table and leaves the grid, which is
    // down to the caption and the empty row.
    EXPECT_EQ(linhas("SELECT COMP_STATUS FROM CAD_CLI_COMPLEMENTO WHERE COMP_ID = 40"), QStringList {"DELETADO"});
    EXPECT_EQ(grade("grdTipo")->Rows(), 2);
    EXPECT_TRUE(form().dispositivoCarregado().isEmpty());
}

// Checks the length limits of the fields and the removal of quotes from the serial, where S'"1
// becomes S1.
TEST_F(Sat, CamposLongosEAspas)
{
    form();
    preencheDispositivo("S'\"1");
    w("TxtObs")->setText(QString(6000, 'o'));
    EXPECT_EQ(w("TxtObs")->text().size(), 5000);
    w("txtcodativ")->setText(QString(600, 'c'));
    // Encrypted text is longer than the clear text, so the field must cut the input early enough
    // for the encrypted form to fit in 500.
    EXPECT_LE(core::TamanhoCifrado(w("txtcodativ")->text().size()), 500);
    salva(false);
    EXPECT_EQ(linhas("SELECT COMP_NSERIE, LENGTH(COMP_OBS) FROM CAD_CLI_COMPLEMENTO"), QStringList {"S1|5000"});
    duploClique("grdTipo", 1);
    // A code at the full permitted length comes back whole, so nothing was cut off after
    // encryption.
    EXPECT_EQ(w("txtcodativ")->text(), QString(w("txtcodativ")->maxLength(), 'c'));
}

TEST_F(Sat, EnviaInsereDepoisAtualizaSemTocarOutros)
{
    form();
    // An empty serial sends nothing and says nothing.
    clica("cmdEnviaDados");
    preencheDispositivo();
    salva(true, [](auto& r) { r.expect(Icon::Information, platform::programTitle(), "Dados incluídos com sucesso !", Button::Ok); });
    // The new row comes last, under the trade name. The code loses its quotes on this path, though
    // the local encrypted copy keeps them.
    EXPECT_EQ(remotos(), (QStringList {"OUTRA|S9|C9|", "TERCEIRA|S8|C8|", "LOJA|S1|" + QString(codigo).remove('\'') + "|"}));

    // The same device again, with another code and still no signature: the same row.
    duploClique("grdTipo", 1);
    w("txtcodativ")->setText("NOVO");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, platform::programTitle(), "Dados incluídos com sucesso !", Button::Ok);
        // This button sends what is in the fields without a local save and leaves them filled, as
        // the sends further down rely on.
        clica("cmdEnviaDados");
    }
    EXPECT_EQ(remotos(), (QStringList {"OUTRA|S9|C9|", "TERCEIRA|S8|C8|", "LOJA|S1|NOVO|"}));
    // A signature: matched by trade name and serial, then by the signature alone.
    w("txtass")->setText("ASS1");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, platform::programTitle(), "Dados incluídos com sucesso !", Button::Ok);
        clica("cmdEnviaDados");
        // Trade name and serial no longer match a remote row, but the previous send stored ASS1,
        // so the same row is found and its serial becomes S1B.
        w("txtSerie")->setText("S1B");
        roteiro.expect(Icon::Information, platform::programTitle(), "Dados incluídos com sucesso !", Button::Ok);
        clica("cmdEnviaDados");
    }
    EXPECT_EQ(remotos(), (QStringList {"OUTRA|S9|C9|", "TERCEIRA|S8|C8|", "LOJA|S1B|NOVO|ASS1"}));
    const QString senha = testsupport::servidorDeTeste().senha;
    for (const QString& l : log) {
        EXPECT_FALSE(l.contains("SEGREDO")) << l.toStdString();
        EXPECT_FALSE(l.contains(senha)) << l.toStdString();
    }
}

// Three kinds of connection failure must each give a message, keep the device saved locally and
// leave the form usable.
TEST_F(Sat, FalhasRemotasAvisamEMantemALinha)
{
    // A closed loopback port.
    QProcess livre;
    // Binding to port 0 makes the system pick a free port. The script prints it and exits, so
    // nothing listens there afterwards.
    livre.start("python3", {"-c", "import socket\n"
                                  "s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])\n"});
    ASSERT_TRUE(livre.waitForFinished(10000));
    const QString fechada = QString::fromLatin1(livre.readAll()).trimmed();
    // A listener that takes the connection and never answers.
    QProcess mudo;
    // Accepted sockets are kept in a list because Python would close them once unreferenced,
    // ending the silence. The flush is needed since output to a pipe is buffered and this process
    // never ends by itself.
    mudo.start("python3", {"-c", "import socket,sys,time\n"
                                 "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(5)\n"
                                 "print(s.getsockname()[1]); sys.stdout.flush()\n"
                                 "c=[]\n"
                                 "while True: c.append(s.accept())\n"});
    ASSERT_TRUE(mudo.waitForReadyRead(10000));
    const QString portaMuda = QString::fromLatin1(mudo.readLine()).trimmed();

    // Kept for the TLS case, which uses the real test server, and for the return to it after the
    // loop.
    const QString servidor = platform::Instalacao::valor("SAT_REMOTO_SERVIDOR");
    const QString porta = platform::Instalacao::valor("SAT_REMOTO_PORTA");
    const struct {
        const char* caso;
        QString servidor, porta, tls;
    } casos[] = {
        {"porta fechada", "127.0.0.1", fechada, "N"},
        {"servidor mudo", "127.0.0.1", portaMuda, "N"},
        {"TLS exigido", servidor, porta, "S"},
    };
    form();
    int linhasLocais = 0;
    for (const auto& c : casos) {
        platform::Instalacao::setValor("SAT_REMOTO_SERVIDOR", c.servidor);
        platform::Instalacao::setValor("SAT_REMOTO_PORTA", c.porta);
        platform::Instalacao::setValor("SAT_REMOTO_TLS", c.tls);
        // The serials F0, F1 and F2 differ, so every pass saves a new device.
        preencheDispositivo(QString("F") + QString::number(linhasLocais));
        QElapsedTimer t;
        t.start();
        salva(true, [](auto& r) {
            // The rest is the client library's or the server's own words.
            r.expect(Icon::Critical, "Atenção",
                     contendo("Não foi possível enviar os dados para a ferramenta on-line: "), Button::Ok);
        });
        // The limit catches a send that waits forever on the silent server.
        EXPECT_LT(t.elapsed(), 60000) << c.caso;
        ++linhasLocais;
        EXPECT_EQ(conta("CAD_CLI_COMPLEMENTO"), linhasLocais) << c.caso;
        // The caption and the empty row come on top of the devices, so the first pass gives 3 rows
        // and the last gives 5.
        EXPECT_EQ(grade("grdTipo")->Rows(), linhasLocais + 2) << c.caso;
    }
    // The listener loops forever and has to be killed.
    mudo.kill();
    mudo.waitForFinished();
    // Just the two starting rows: the TLS case, which was pointed at the right server, wrote
    // nothing either.
    EXPECT_EQ(remotos().size(), 2);
    // The form goes on: back on the reachable server the send works.
    platform::Instalacao::setValor("SAT_REMOTO_SERVIDOR", servidor);
    platform::Instalacao::setValor("SAT_REMOTO_PORTA", porta);
    platform::Instalacao::setValor("SAT_REMOTO_TLS", "N");
    preencheDispositivo("OK1");
    salva(true, [](auto& r) { r.expect(Icon::Information, platform::programTitle(), "Dados incluídos com sucesso !", Button::Ok); });
    EXPECT_EQ(remotos().size(), 3);
}

} // namespace
