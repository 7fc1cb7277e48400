/*
 * Drives the operator form against a test database and judges it by the rows it leaves and the
 * messages it shows. The fixture empties the operator and permission tables, resets the session
 * and builds the form on first use; tests then fill boxes found by object name, click, and read
 * the table back. Message boxes are scripted, so a test queues the icon, title, text and answer
 * before the click or key that raises them. Rows meant to be seen when the form opens have to be
 * inserted before its first use. The form and the helpers share the general connection, and a
 * second connection plays another workstation.
 */
#include "shell/frmcadoperador.h"

#include "core/conexao.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "reports/engine/relatorio.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString NaoEncontrado = QStringLiteral(u"Operador não encontrado. Deseja criar um operador com esse código?");
// The break inside the text is \r\n and belongs to the expected wording.
const QString Excluir = QStringLiteral(u"Deseja Realmente excluir este Operador?\r\n(Obs.: As permissões serão excluídas)");

// GoogleTest builds a new fixture object for each test, so the tables are emptied and m_form is
// null again every time.
struct CadOperador : testing::Test {
    // Declared first, so it is built before the constructor touches the database and is destroyed
    // after m_form.
    testsupport::AmbienteTemporario amb;
    CadOperador()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM SENHA_ABERTURA");
        cx().executa("DELETE FROM FRM_AUTORIZADOS");
        cx().executa("DELETE FROM IT_AUTORIZADOS");
        // The reset comes before the number is set, or it would wipe it. This "1" is also who
        // concedeBotoes grants rights to and what QUEMALT is expected to hold after a save.
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "1";
    }
    // Inserts a row without going through the form. The code and the login number are separate:
    // operador(3, 30, ...) gives SHCOD 3 and SHNROPER 30. STATUS is fixed at 'USU', so a test that
    // needs an ADM updates the row afterwards.
    static void operador(int cod, int numero, const QString& nome, const QString& senha, const QString& situacao = "A")
    {
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, SENHA, STATUS, SHSTATUS, SHEDITA) "
                     "VALUES (?, ?, ?, ?, 'USU', ?, 'S')",
                     {cod, numero, nome, core::RegistroSenha(senha), situacao});
    }
    // Adds one form right and one button right joined by the same id. The operator given is the
    // login number, not the code.
    static void direito(const QString& operador, int id)
    {
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('X', ?, ?, 'FRMX', 'S')", {operador, id});
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                     "VALUES (?, ?, 'BTNX', 'S', 'x', 'CAPTION')", {operador, id});
    }
    // The column is joined into the SQL because a placeholder cannot stand for one; this also lets
    // a caller pass an expression such as a CAST. With no row it returns a marker text, so a
    // comparison fails with a readable value.
    static QString campo(const QString& coluna, int cod)
    {
        const core::Registros r = cx().consulta("SELECT " + coluna + " FROM SENHA_ABERTURA WHERE SHCOD = ?", {cod});
        return r.eof() ? "<sem linha>" : r.texto(0);
    }
    // Meant for queries that give one row whatever the data, such as COUNT(*); there is no eof
    // check.
    static int contagem(const QString& sql) { return cx().consulta(sql).campo(0).toInt(); }

    // The operator of the session may use the form's three protected buttons.
    static void concedeBotoes()
    {
        // Reads the session's number at the time of the call, so a test that changes it must do so
        // before the first form(). The id 90 stays clear of the ids 1 and 2 that tests pass to
        // direito.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('CADASTRO DE OPERADOR', ?, 90, 'FRMCADOPERADOR', 'S')", {core::sessao().NRO_OPERADOR});
        for (const char* b : {"BTNNOVO", "BTNSALVAR", "BTNEXCLUIR"})
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES (?, 90, ?, 'S', 'x', 'CAPTION')", {core::sessao().NRO_OPERADOR, QString(b)});
    }
    // The first call grants the buttons, builds the form and opens it; later calls return the same
    // one. Since caixa, digita, texto and clica all come through here, the first of them in a test
    // decides which rows exist at opening.
    shell::frmCadOperador& form()
    {
        if (!m_form) {
            concedeBotoes();
            m_form = std::make_unique<shell::frmCadOperador>();
            m_form->abreSemPortao();
        }
        return *m_form;
    }
    // The name must match the object name in letter case too: TXTCODIGO but txtNome. The callers
    // use the pointer without testing it.
    QLineEdit* caixa(const char* nome) { return form().findChild<QLineEdit*>(nome); }
    // setText sends no key events, so the handling of typed keys is not exercised here; tests of
    // that use QTest::keyClick.
    void digita(const char* nome, const QString& texto) { caixa(nome)->setText(texto); }
    QString texto(const char* nome) { return caixa(nome)->text(); }
    // click() does nothing on a disabled button, so the enabled check tells a refused click from
    // one without effect. The ASSERT leaves this helper only, not the test.
    void clica(const char* botao)
    {
        QPushButton* b = form().findChild<QPushButton*>(botao);
        ASSERT_NE(b, nullptr) << botao;
        EXPECT_TRUE(b->isEnabled()) << botao;
        b->click();
    }
    // Setting the code does not load anything by itself; the Return key in the box does.
    void enterNoCodigo() { QTest::keyClick(caixa("TXTCODIGO"), Qt::Key_Return); }
    std::unique_ptr<shell::frmCadOperador> m_form;
};

// Codes 1 and 4 are taken, so New proposes 4 + 1 = 5: it follows the highest code, neither filling
// the gap at 2 nor counting rows.
TEST_F(CadOperador, NovoPropoeProximoCodigoEAdicionaComSenhaEmHash)
{
    platform::setNomeComputador("CAIXA-02");
    // The clock is held still so that DTULTALT can be compared to the second.
    platform::fixaAgora(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)));
    operador(1, 1, "ADMIN", "1");
    operador(4, 4, "OUTRO", "4", "I");
    testsupport::ScriptedInteraction roteiro;
    EXPECT_EQ(form().findChild<QLabel*>("lblqtd")->text(), "2");   // inactive ones count too
    clica("btnNovo");
    EXPECT_EQ(texto("TXTCODIGO"), "5");
    EXPECT_EQ(texto("txtOperador"), "5");
    digita("txtNome", "MARIA");
    digita("txtSenha", "1234");
    digita("txtCPF", "12345678901");
    form().findChild<QCheckBox*>("chkEdita")->setChecked(true);
    // Queued before the click because the box opens, and needs its answer, while the click is
    // still running.
    roteiro.expect(Icon::Warning, "Atenção", "Registro Adicionado com Sucesso", Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(roteiro.messages().last().title, u"Atenção");
    EXPECT_EQ(campo("SHNOM", 5), "MARIA");
    EXPECT_EQ(campo("SHNROPER", 5), "5");
    // A new operator saved by the form is 'ADM', unlike the 'USU' rows that operador() inserts.
    EXPECT_EQ(campo("STATUS", 5), "ADM");
    EXPECT_EQ(campo("SHCPF", 5), "12345678901");
    EXPECT_EQ(campo("SHEDITA", 5), "S");
    // A flag the test never touches is stored as 'N', not left null.
    EXPECT_EQ(campo("SHCONFERENOTA", 5), "N");
    EXPECT_EQ(campo("QUEMALT", 5), "1");
    // The computer name was given as CAIXA-02 and is stored in lower case.
    EXPECT_EQ(campo("NOMECOMP", 5), "caixa-02");
    // Cast to text in the query so the comparison does not depend on how a date value would be
    // formatted.
    EXPECT_EQ(campo("CAST(DTULTALT AS CHAR)", 5), "2026-03-09 14:05:07");
    // The fixed clock and the computer name are set outside the fixture's own members, so the test
    // undoes both itself.
    platform::fixaAgora(std::nullopt);
    platform::setNomeComputador({});
    // The stored password is not compared with a fixed text: it must be recognised as a hash, and
    // the typed password must verify against it.
    EXPECT_TRUE(core::RegistroEhHash(campo("SENHA", 5)));
    EXPECT_TRUE(core::ConfereSenha("1234", campo("SENHA", 5)));
    EXPECT_EQ(texto("TXTCODIGO"), "6");     // "Novo" again
    EXPECT_EQ(texto("txtOperador"), "6");
    EXPECT_EQ(form().findChild<QLabel*>("lblqtd")->text(), "3");
}

// Three saves of one operator: a blank password keeps the old one, a typed one replaces it, and a
// No to the question writes nothing.
TEST_F(CadOperador, EdicaoSemSenhaMantemATrocadaSubstituiENaoNaoGrava)
{
    operador(2, 2, "JOANA", "11");
    testsupport::ScriptedInteraction roteiro;
    digita("TXTCODIGO", "2");
    enterNoCodigo();
    EXPECT_EQ(texto("txtNome"), "JOANA");
    EXPECT_EQ(texto("txtOperador"), "2");
    // The password is not brought back on load, which is why a blank box on an edit has to mean
    // unchanged.
    EXPECT_TRUE(texto("txtSenha").isEmpty());
    EXPECT_TRUE(form().findChild<QCheckBox*>("chkEdita")->isChecked());
    digita("txtNome", "JOANA DARC");
    // The login number goes from 2 to 22 while the code stays 2, so the row is found by its code.
    digita("txtOperador", "22");
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja alterar os dados desse operador?", Button::Yes, Button::No);
    roteiro.expect(Icon::Warning, "KORVANTO", "Registro Alterado com Sucesso!", Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM SENHA_ABERTURA"), 1);   // same code: the row changed
    EXPECT_EQ(campo("SHNOM", 2), "JOANA DARC");
    EXPECT_EQ(campo("SHNROPER", 2), "22");
    EXPECT_TRUE(core::ConfereSenha("11", campo("SENHA", 2)));

    digita("TXTCODIGO", "2");
    enterNoCodigo();
    digita("txtSenha", "99");
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja alterar os dados desse operador?", Button::Yes, Button::No);
    roteiro.expect(Icon::Warning, "KORVANTO", "Registro Alterado com Sucesso!", Button::Ok);
    clica("btnSalvar");
    EXPECT_TRUE(core::ConfereSenha("99", campo("SENHA", 2)));

    digita("TXTCODIGO", "2");
    enterNoCodigo();
    digita("txtNome", "OUTRA");
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja alterar os dados desse operador?", Button::No, Button::No);
    clica("btnSalvar");
    EXPECT_EQ(campo("SHNOM", 2), "JOANA DARC");
    // After the No the form is back at a new operator, 2 + 1 = 3, and the typed name is dropped.
    EXPECT_EQ(texto("TXTCODIGO"), "3");
}

TEST_F(CadOperador, CodigoNaoCadastradoPodeSerCriado)
{
    testsupport::ScriptedInteraction roteiro;
    digita("TXTCODIGO", "8");
    // A name left in the box before the code is looked up, to show that a No empties it.
    digita("txtNome", "SOBRA");
    roteiro.expect(Icon::Question, "Atenção", NaoEncontrado, Button::No, Button::No);
    enterNoCodigo();
    EXPECT_TRUE(texto("txtNome").isEmpty());
    EXPECT_TRUE(texto("txtOperador").isEmpty());
    roteiro.expect(Icon::Question, "Atenção", NaoEncontrado, Button::Yes, Button::No);
    // The code is not typed again: the No emptied the other boxes but left 8 in this one.
    enterNoCodigo();
    EXPECT_EQ(texto("txtOperador"), "8");
    digita("txtNome", "OITAVO");
    roteiro.expect(Icon::Information, "Aviso...", "Campos importantes vazios", Button::Ok);   // a new one needs a password
    clica("btnSalvar");
    EXPECT_EQ(roteiro.messages().last().title, "Aviso...");
    // The refused save left the code and name in place, so adding the password is enough for the
    // next attempt.
    digita("txtSenha", "8");
    roteiro.expect(Icon::Warning, "Atenção", "Registro Adicionado com Sucesso", Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(campo("SHNOM", 8), "OITAVO");
}

// Deleting keeps the row and sets SHSTATUS to 'I'; the rights removed are those of the login
// number stored in the row.
TEST_F(CadOperador, ExcluirInativaERemoveDireitosPeloNumeroGuardado)
{
    // Codes and login numbers differ on purpose: removing rights by code 3 instead of number 30
    // would leave the rights below in place and fail the test.
    operador(3, 30, "TERCEIRO", "3");
    operador(4, 40, "QUARTO", "4");
    direito("30", 1);
    direito("40", 2);
    testsupport::ScriptedInteraction roteiro;
    digita("TXTCODIGO", "3");
    enterNoCodigo();
    digita("txtOperador", "40");   // what the box says does not choose whose rights go
    roteiro.expect(Icon::Critical, "Atenção", Excluir, Button::Yes, Button::No);
    clica("btnExcluir");
    EXPECT_EQ(campo("SHSTATUS", 3), "I");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM FRM_AUTORIZADOS WHERE MOD_OPER = '30'"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE MOD_OPER = '30'"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM FRM_AUTORIZADOS WHERE MOD_OPER = '40'"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE MOD_OPER = '40'"), 1);
    // The inactive row still counts, so the label stays at 2.
    EXPECT_EQ(form().findChild<QLabel*>("lblqtd")->text(), "2");

    // "No" changes nothing; a code with no row removes nobody's rights.
    digita("TXTCODIGO", "4");
    roteiro.expect(Icon::Critical, "Atenção", Excluir, Button::No, Button::No);
    clica("btnExcluir");
    EXPECT_EQ(campo("SHSTATUS", 4), "A");
    // Code 9 has no row, so there is no stored number to remove rights by, and the 40 in the box
    // must not be used instead.
    digita("TXTCODIGO", "9");
    digita("txtOperador", "40");
    roteiro.expect(Icon::Critical, "Atenção", Excluir, Button::Yes, Button::No);
    clica("btnExcluir");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE MOD_OPER = '40'"), 1);
}

TEST_F(CadOperador, NumeroDeLoginDeOutroOperadorEhRecusado)
{
    operador(1, 1, "ADMIN", "1");
    // Login number 7 belongs to code 2, so the message further down shows which is which: number
    // 7, operator 2 - SETE.
    operador(2, 7, "SETE", "7", "I");
    testsupport::ScriptedInteraction roteiro;
    clica("btnNovo");
    // Replaces the proposed login number with the one ADMIN already has.
    digita("txtOperador", "1");
    digita("txtNome", "COPIA");
    digita("txtSenha", "5");
    roteiro.expect(Icon::Warning, "Atenção", QStringLiteral(u"O NÚMERO DE OPERADOR 1 JÁ É USADO PELO OPERADOR 1 - ADMIN, VERIFIQUE"),
                   Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM SENHA_ABERTURA"), 2);
    // Also an inactive operator's number, and also on an edit.
    digita("TXTCODIGO", "1");
    enterNoCodigo();
    digita("txtOperador", "7");
    // No confirmation question is queued, so on an edit this check is expected to speak before the
    // form asks whether to alter the data.
    roteiro.expect(Icon::Warning, "Atenção", QStringLiteral(u"O NÚMERO DE OPERADOR 7 JÁ É USADO PELO OPERADOR 2 - SETE, VERIFIQUE"), Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(campo("SHNROPER", 1), "1");
}

TEST_F(CadOperador, EntradasRuinsDaoMensagemClaraOuOResultadoDoConstrutor)
{
    operador(1, 1, "ADMIN", "1");
    direito("1", 1);
    testsupport::ScriptedInteraction roteiro;
    // Joined into a WHERE clause this text would match every row; here it must be refused as not
    // being a number.
    digita("TXTCODIGO", "1 OR 1=1");
    roteiro.expect(Icon::Warning, "Atenção", QStringLiteral(u"CÓDIGO DO OPERADOR INVÁLIDO, VERIFIQUE"), Button::Ok);
    enterNoCodigo();
    // The bad code is still in its box. The other fields are filled so that the code alone can be
    // what stops the save.
    digita("txtOperador", "2");
    digita("txtNome", "X");
    digita("txtSenha", "2");
    roteiro.expect(Icon::Warning, "Atenção", QStringLiteral(u"CÓDIGO DO OPERADOR INVÁLIDO, VERIFIQUE"), Button::Ok);
    clica("btnSalvar");

    // New puts a valid code back, so the next refusal can only concern the login number.
    clica("btnNovo");
    digita("txtOperador", "dois");
    digita("txtNome", "X");
    digita("txtSenha", "2");
    roteiro.expect(Icon::Warning, "Atenção", QStringLiteral(u"NÚMERO DO OPERADOR INVÁLIDO, VERIFIQUE"), Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM SENHA_ABERTURA"), 1);

    // Quotes: the builder drops them; two operators may share a name.
    for (int i = 0; i < 2; ++i) {
        // Each round takes the next code, 2 and then 3, with the login number following it.
        clica("btnNovo");
        digita("txtNome", "JOAO D'AVILA");
        digita("txtSenha", "3");
        roteiro.expect(Icon::Warning, "Atenção", "Registro Adicionado com Sucesso", Button::Ok);
        clica("btnSalvar");
    }
    // The apostrophe is removed, not escaped: D'AVILA is stored as DAVILA.
    EXPECT_EQ(campo("SHNOM", 2), "JOAO DAVILA");
    EXPECT_EQ(campo("SHNOM", 3), "JOAO DAVILA");
    EXPECT_EQ(campo("SHNROPER", 3), "3");
    // Filtered by BTNX because operator 1 also holds the three button rights that form() inserted.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE MOD_OPER = '1' AND AUTORIZA = 'BTNX' AND MOD_FLAG = 'S'"), 1);
}

TEST_F(CadOperador, SenhaSoAceitaDigitos)
{
    testsupport::ScriptedInteraction roteiro;
    QLineEdit* senha = caixa("txtSenha");
    // Real key events, since these filters act on typed keys. Of 5, period, comma and A only the 5
    // stays.
    QTest::keyClick(senha, Qt::Key_5);
    QTest::keyClick(senha, Qt::Key_Period);
    QTest::keyClick(senha, Qt::Key_Comma);
    // The period and the comma are dropped without a message; the letter that follows does raise
    // one.
    EXPECT_TRUE(roteiro.messages().isEmpty());
    roteiro.expect(Icon::Information, "Atenção", QStringLiteral(u"Apenas números são permitidos"), Button::Ok);
    QTest::keyClick(senha, Qt::Key_A);
    EXPECT_EQ(senha->text(), "5");
    QTest::keyClick(caixa("txtCPF"), Qt::Key_A);   // refused silently
    EXPECT_TRUE(texto("txtCPF").isEmpty());
    QTest::keyClicks(caixa("txtNome"), "ana");
    EXPECT_EQ(texto("txtNome"), "ANA");
}

// Needs the pdftotext program on the path. The -layout option keeps the columns of a report row on
// one text line, which the patterns rely on. If the program cannot start, the result is empty and
// the searches fail.
QString textoDoPdf(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(CadOperador, ListagemMarcaInativosEAvisaTabelaVazia)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", "Nenhum operador cadastrado, Verifique", Button::Ok);
    clica("cmdrel");
    // Inserted after the form has opened: the listing reads the table when the button is clicked.
    operador(1, 10, "BRUNO", "1");
    operador(2, 20, "ANA", "2", "I");
    // The rows come in name order, so ANA (code 2) precedes BRUNO (code 1). The inactive mark is
    // part of the name text, trailing space included.
    core::Registros linhas = shell::ConsultaListaOperadores();
    ASSERT_EQ(linhas.quantidade(), 2);
    EXPECT_EQ(linhas.linha(0)[0].toString(), "ANA  -  INATIVO ");
    EXPECT_EQ(linhas.linha(1)[0].toString(), "BRUNO");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("operadores.pdf");
    ASSERT_TRUE(shell::RelatorioListaOperadores(linhas).geraPdf(pdf));
    const QString t = textoDoPdf(pdf);
    EXPECT_TRUE(t.contains("Listagem de Operador")) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(u"Data de Emissão : ")) || t.contains(QStringLiteral(u"Data  de Emissão : ")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QDate::currentDate().toString("dd/MM/yyyy")));
    // The \s+ absorbs the padding between columns. The number printed is the login number 20, not
    // the code 2.
    EXPECT_TRUE(t.contains(QRegularExpression("ANA\\s+-\\s+INATIVO\\s+20\\s+USU"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("BRUNO\\s+10\\s+USU")));
    EXPECT_LT(t.indexOf("ANA"), t.indexOf("BRUNO"));
    QString titulo;
    // The title is kept in a variable and compared after the click, so a preview that never opened
    // fails too, with an empty title.
    roteiro.expectModal("ActvListaOper", [&](QDialog* previa) {
        titulo = previa->windowTitle();
        return int(QDialog::Accepted);
    });
    clica("cmdrel");
    EXPECT_EQ(titulo, "Listagem de Operador") << "the report's caption, not its layout file";
}

TEST_F(CadOperador, BotoesNegadosPeloPortaoMostramMarcas)
{
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('CADASTRO DE OPERADOR', '1', 1, 'FRMCADOPERADOR', 'S')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                 "VALUES ('1', 1, 'BTNNOVO', 'S', 'Novo', 'CAPTION'), ('1', 1, 'BTNEXCLUIR', 'N', 'Excluir', 'CAPTION')");
    testsupport::ScriptedInteraction roteiro;
    // A form of its own, because form() would first grant the three buttons and hide what is
    // tested here: New allowed, Delete denied, Save with no row at all.
    shell::frmCadOperador f;
    ASSERT_TRUE(f.abrePeloPortao(false));
    auto* excluir = f.findChild<QPushButton*>("btnExcluir");
    EXPECT_FALSE(excluir->isEnabled());
    // A denied button also carries its caption between # signs.
    EXPECT_EQ(excluir->text(), "#Excluir#");
    EXPECT_TRUE(f.findChild<QPushButton*>("btnNovo")->isEnabled());
    // Salvar met for the first time: registered, denied.
    EXPECT_FALSE(f.findChild<QPushButton*>("btnSalvar")->isEnabled());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE AUTORIZA = 'BTNSALVAR' AND CAPTION = 'Salvar'"), 1);
}

} // namespace

// Two workstations edit one operator: the one whose row changed since it was
// loaded writes nothing and says so, and the other's change is kept.
TEST_F(CadOperador, DuasEstacoesEditandoOMesmoOperadorRecusaASegunda)
{
    operador(2, 2, "JOANA", "11");
    // A separate connection plays the other workstation, so its change does not pass through the
    // form.
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    testsupport::ScriptedInteraction roteiro;
    digita("TXTCODIGO", "2");
    enterNoCodigo();
    // Changes a column the operator does not edit below: a difference anywhere in the row is
    // enough to refuse the save, not just a clash in the same field.
    outra.executa("UPDATE SENHA_ABERTURA SET SHEND = 'RUA DA OUTRA' WHERE SHCOD = 2");
    digita("txtNome", "JOANA SILVA");
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja alterar os dados desse operador?", Button::Yes, Button::No);
    roteiro.expect(Icon::Warning, "Atenção", u"Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente."_qs,
                   Button::Ok);
    clica("btnSalvar");
    roteiro.verifyDone();
    EXPECT_EQ(campo("SHNOM", 2), "JOANA");
    EXPECT_EQ(campo("SHEND", 2), "RUA DA OUTRA");

    // Loaded again, the change goes in.
    enterNoCodigo();
    // Return was pressed without typing the code again, so the refused save left it there. The
    // reload also brings in the other station's address, which this save then keeps.
    digita("txtNome", "JOANA SILVA");
    roteiro.expect(Icon::Question, "KORVANTO", "Deseja alterar os dados desse operador?", Button::Yes, Button::No);
    roteiro.expect(Icon::Warning, "KORVANTO", "Registro Alterado com Sucesso!", Button::Ok);
    clica("btnSalvar");
    EXPECT_EQ(campo("SHNOM", 2), "JOANA SILVA");
    EXPECT_EQ(campo("SHEND", 2), "RUA DA OUTRA");
}

// Texts the tables cannot hold are refused naming the field; nothing is written.
TEST_F(CadOperador, TextoQueATabelaNaoGuardaERecusado)
{
    EXPECT_EQ(caixa("txtNome")->maxLength(), 100);
    // Each message names the field by its label, not by the box. The null character cannot be
    // shown, so it has its own wording; it is built with QChar(0) because inside a plain literal
    // it would end the text.
    const struct { const char* caixa; QString texto; QString mensagem; } casos[] = {
        {"txtNome", u"ŁUKASZ"_qs, u"O campo NOME DO AUTORIZADO contém o caractere \"Ł\", que não pode ser gravado, verifique."_qs},
        {"txtEndereco", u"RUA 😀"_qs, u"O campo ENDEREÇO contém o caractere \"😀\", que não pode ser gravado, verifique."_qs},
        {"txtRG", "12" + QString(QChar(0)) + "3", u"O campo RG contém um caractere nulo, que não pode ser gravado, verifique."_qs},
    };
    for (const auto& c : casos) {
        testsupport::ScriptedInteraction roteiro;
        clica("btnNovo");
        // The required fields are filled first, so the case's own text is the only reason left for
        // a refusal.
        digita("txtNome", "MARIA");
        digita("txtSenha", "1234");
        digita(c.caixa, c.texto);
        roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
        clica("btnSalvar");
        roteiro.verifyDone();
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM SENHA_ABERTURA"), 0) << c.caixa;
    }
}

// Deactivating oneself or the last active ADM would lock every administrator out.
TEST_F(CadOperador, NaoDesativaASiMesmoNemOUltimoAdmAtivo)
{
    // Operator 1 is the session's own, 2 is the one active 'ADM', 3 is written 'adm' and 4 is an
    // 'ADM' already inactive. Neither 3 nor 4 counts, so 2 is the last.
    operador(1, 1, "PRIMEIRO", "1");
    operador(2, 2, "SEGUNDO", "2");
    operador(3, 3, "TERCEIRO", "3");
    operador(4, 4, "ANTIGO", "4", "I");
    cx().executa("UPDATE SENHA_ABERTURA SET STATUS = 'ADM' WHERE SHCOD IN (2, 4)");
    cx().executa("UPDATE SENHA_ABERTURA SET STATUS = 'adm' WHERE SHCOD = 3");   // not an administrator
    // The fixture sets only NRO_OPERADOR; the session's code is added here for the case of one's
    // own operator.
    core::sessao().COD_OPERADOR = "1";
    testsupport::ScriptedInteraction roteiro;

    struct Caso { const char* codigo; const char* mensagem; };
    for (const Caso& c : {Caso{"1", "Você não pode desativar o seu próprio operador, verifique."},
                          Caso{"2", "Este é o último operador ADM ativo e não pode ser desativado, verifique."}}) {
        SCOPED_TRACE(c.codigo);
        digita("TXTCODIGO", c.codigo);
        // The refusal comes in place of the confirmation question, which is not queued for these
        // cases.
        roteiro.expect(Icon::Critical, "Atenção", QString::fromUtf8(c.mensagem), Button::Ok);
        clica("btnExcluir");
        EXPECT_EQ(roteiro.messages().last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(campo("SHSTATUS", QString(c.codigo).toInt()), "A");
    }

    // With a second active ADM the first may go; then the other is the last one.
    cx().executa("UPDATE SENHA_ABERTURA SET STATUS = 'ADM' WHERE SHCOD = 3");
    // Operators 2 and 3 are now both active ADMs, so 2 may go and 3 becomes the last one. Return
    // is not pressed: the deletion takes the code straight from the box.
    digita("TXTCODIGO", "2");
    roteiro.expect(Icon::Critical, "Atenção", Excluir, Button::Yes, Button::No);
    clica("btnExcluir");
    EXPECT_EQ(campo("SHSTATUS", 2), "I");
    digita("TXTCODIGO", "3");
    roteiro.expect(Icon::Critical, "Atenção", "Este é o último operador ADM ativo e não pode ser desativado, verifique.", Button::Ok);
    clica("btnExcluir");
    EXPECT_EQ(campo("SHSTATUS", 3), "A");
}
