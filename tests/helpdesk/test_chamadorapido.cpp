// The quick call by F7 of the helpdesk form: the operator preset, the customer
// load and its refusals, the type and sub-type lists, the checks of
// "Finalizar" in their order, the row written as closed with the stamp, and
// the next quick call.
#include "cenariochamados.h"

#include "helpdesk/frmchamadorapido.h"

#include "widgets/mascara.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using cenario::cx;
using cenario::empresa;
using helpdesk::FrmChamadoRapido;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Drives the quick-call form with key presses and clicks, then compares what the form shows and
// what the CHAMADOS table holds. The fixture's constructor seeds firms, an operator, a customer
// and the occurrence types; a test passes its actions to rapido(), which presses F7 in the
// helpdesk form and runs them while the dialog is open. The field helpers go through m_rapido,
// which is set just for that span, so they must not be called outside the actions. Expected
// message boxes are queued in roteiro before the action that raises them, and stored rows are read
// after the dialog is done.
const QString PROSSEGUIR = "DESEJA PROSSEGUIR COM FINALIZAÇÃO?";
const QString GRAVADO = "CHAMADO GRAVADO COM SUCESSO!";
const QString HOJE = "20/05/2024";   // the fixture's clock

struct ChamadoRapido : cenario::Chamados {
    ScriptedInteraction roteiro;
    // Borrowed from the open dialog and null outside the actions. The helpers dereference it
    // without a check, so a call made too early or too late crashes the test.
    FrmChamadoRapido* m_rapido = nullptr;

    // Firm 2 and operator JOSE are there as the wrong choices: a query that forgets the firm, or a
    // list that holds just the logged-in operator, shows up in the expected values.
    ChamadoRapido()
    {
        empresa({1});
        empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cenario::operador(8, "JOSE");
        cenario::cliente(3, "CLIENTE TRES");
        // City and telephone are filled because the quick call copies them into its own row, where
        // the test looks for "SANTOS|1144445555".
        cx().executa("UPDATE CLIENTES SET CLITEL = '1144445555', CLICID = 'SANTOS' WHERE CLICOD = 3");
        cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'SUPORTE', 'N'), (2, 'INSTALACAO', 'N')");
        // The three rows belong to type 2 (INSTALACAO) and differ in status: 'A', 'E' and blank.
        // REDE and BANCO must be offered and IMPRESSORA not, so a blank status counts as usable.
        // Type 1 (SUPORTE) gets none, which gives the tests a type without a sub-type list.
        cx().executa("INSERT INTO CAD_OCORRENCIA_TIPO (TIPO_OC, TIPO_OCCOD, TIPO_OCDSC, TIPO_OCSTATUS) VALUES "
                     "(2, 1, 'REDE', 'A'), (2, 2, 'IMPRESSORA', 'E'), (2, 3, 'BANCO', '')");
    }

    // F7 in the helpdesk form, and the quick call worked while it is open.
    void rapido(const std::function<void(FrmChamadoRapido&)>& acoes)
    {
        // A helpdesk form that is already open is reused. A failed ASSERT leaves this function
        // alone, and the test body goes on after the call.
        if (!m_form)
            ASSERT_NE(abre(), nullptr);
        // Gives operator 7, the logged-in one, the entry for this form's module. IGNORE lets the
        // insert be repeated without an error on a duplicate key.
        cx().executa("INSERT IGNORE INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('Chamado Rapido', '7', 2, 'FRMCHAMADORAPIDO', 'S')");
        bool aberta = false;
        // The handler must be registered before the key press, since F7 is what opens the dialog
        // and the actions run inside that call. Capturing locals by reference works for the same
        // reason: they outlive the dialog.
        roteiro.expectModal("FrmChamadoRapido", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmChamadoRapido>(d, [&](FrmChamadoRapido& f) {
                m_rapido = &f;
                acoes(f);
                // Cleared as soon as the actions end, so that no pointer to a closed form is left
                // behind.
                m_rapido = nullptr;
            });
        });
        tecla(Qt::Key_F7);
        roteiro.verifyDone();
        // Without this flag, a dialog that did not open would leave the expectations inside the
        // actions unchecked.
        EXPECT_TRUE(aberta);
    }
    template <class W = QWidget>
    W* r(const char* nome)
    {
        // Looks the widget up by object name and by type, so a name that exists on another kind of
        // widget is not found either. The failure is recorded but null is still returned, and
        // callers use it at once.
        W* achado = m_rapido->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    QComboBox* lista(const char* nome) { return r<QComboBox>(nome); }
    QPlainTextEdit* caixa(const char* nome) { return r<QPlainTextEdit>(nome); }
    void escreve(const char* nome, const QString& t)
    {
        // Replaces the whole content through key events instead of setText, so the field's own key
        // handling takes part. The focus stays in the field afterwards; whatever the form does on
        // leaving it has not happened yet.
        auto* c = r<QLineEdit>(nome);
        c->setFocus();
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, t);
    }
    // Enter, and the Tab a field that moves on with Enter posts.
    void enter(const char* nome)
    {
        QTest::keyClick(r(nome), Qt::Key_Return);
        // A posted Tab is delivered when events are processed. Without this line the focus checks
        // after enter() would still see the old field.
        QApplication::processEvents();
    }
    void sai(const char* nome) { r(nome)->setFocus(); }   // the focus goes to another field
    // The operator picks a list entry with the arrow keys.
    void escolheNa(const char* nome, const QString& item)
    {
        auto* c = lista(nome);
        c->setFocus();
        // findText gives -1 for a missing entry. The assertion stops here then, before the loops
        // below could step towards an index that does not exist.
        const int alvo = c->findText(item, Qt::MatchExactly);
        ASSERT_GE(alvo, 0) << nome << " " << item.toStdString();
        // At most one of the two loops does any work. With MARIA at 0 and JOSE at 1, going from
        // MARIA to JOSE takes a single Down. The limit of 100 ends the loop when a key press does
        // not move the selection.
        for (int i = 0; i < 100 && c->currentIndex() < alvo; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        for (int i = 0; i < 100 && c->currentIndex() > alvo; ++i)
            QTest::keyClick(c, Qt::Key_Up);
        EXPECT_EQ(c->currentText(), item);
    }
    QWidget* foco() { return QApplication::focusWidget(); }
    void finaliza() { testsupport::clica(*m_rapido, "CMDFINALIZAR"); }
    void finalizaSim()
    {
        // Question and success notice both come out of the one click in finaliza(), so both are
        // queued beforehand and in the order they appear. The fourth argument is the answer given.
        roteiro.expect(Icon::Question, "ATENÇÃO", PROSSEGUIR, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", GRAVADO, Button::Ok);
        finaliza();
    }
    // A call typed whole: customer 3 by Enter, type SUPORTE, report and laudo.
    void preenche(const QString& relato = "SEM IMPRESSAO", const QString& laudo = "TROCADO O CABO")
    {
        // The customer is loaded by the Enter, not by the typing, so the two lines belong
        // together.
        escreve("TXTCODIGOCLIENTE", "3");
        enter("TXTCODIGOCLIENTE");
        escolheNa("CMBTIPOCHAMADA", "SUPORTE");
        caixa("TXTOBSERVACAO")->setFocus();
        // Text is typed into the box without clearing it first. This gives the exact report only
        // when the box is empty, as it is in a new form and after a finished call.
        QTest::keyClicks(caixa("TXTOBSERVACAO"), relato);
        caixa("TXTLAUDOTECNICO")->setFocus();
        // An empty laudo types nothing and leaves what the box already holds;
        // EntradasInvalidasNaoChegamAoBanco makes use of that.
        QTest::keyClicks(caixa("TXTLAUDOTECNICO"), laudo);
    }
    static QStringList chamados()
    {
        // Quick calls are recognised by the fixed CH_OBSERVACAO text, which keeps calls seeded by
        // the tests out of the result. Dates are cast to text so they compare exactly as stored.
        return cenario::linhas(
            "SELECT CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_NOMECLIENTE, CH_CIDADECLIENTE, CH_TELEFONECLIENTE, "
            "CH_ATENDENTE, CH_LOCALIZACAO, CH_TECNICO, CH_TIPOCHAMADA, CH_TIPOSUBCHAMADA, CAST(CH_DATAABERTURA AS CHAR), "
            "CAST(CH_DATAPREVISAO AS CHAR), CAST(CH_DATAFECHAMENTO AS CHAR), CAST(CH_DATFIMTRAB AS CHAR), "
            "CH_RELATOCLIENTE, CH_LAUDOTECNICO, CH_OBSERVACAO, CH_STATUS FROM CHAMADOS "
            "WHERE CH_OBSERVACAO = 'CHAMADO RAPIDO' ORDER BY CH_EMP, CH_CODIGO");
    }
};

TEST_F(ChamadoRapido, PrimeiroChamadoDaEmpresaGanhaUmEOProximoMantemAtendenteETecnico)
{
    // Another firm's calls do not count for this firm's code.
    cenario::chamado({.empresa = 2, .codigo = 5});
    // Both calls are made in one opening of the form, which lets the test check the cleared state
    // between them and the two rows afterwards.
    rapido([&](FrmChamadoRapido& f) {
        EXPECT_EQ(f.windowTitle(), "Chamado Rapido");
        EXPECT_EQ(lista("CMBATENDENTE")->currentText(), "MARIA");
        EXPECT_EQ(lista("CMBTECNICOFECHAMENTO")->currentText(), "MARIA");
        for (const char* l : {"CMBATENDENTE", "CMBTECNICOFECHAMENTO"}) {
            QStringList itens;
            for (int i = 0; i < lista(l)->count(); ++i)
                itens << lista(l)->itemText(i);
            // The order matters too: MARIA (operator 7) comes before JOSE (operator 8), which is
            // not alphabetical.
            EXPECT_EQ(itens, (QStringList {"MARIA", "JOSE"})) << l;
        }
        EXPECT_EQ(r<QLineEdit>("TXTDATA")->text(), HOJE);
        EXPECT_EQ(r<QLineEdit>("TXTDATAFECHAMENTO")->text(), HOJE);
        // Attendant and technician are made different so the row tells them apart. MARIA must land
        // in CH_ATENDENTE, and JOSE in both CH_LOCALIZACAO and CH_TECNICO.
        escolheNa("CMBTECNICOFECHAMENTO", "JOSE");

        escreve("TXTCODIGOCLIENTE", "3");
        enter("TXTCODIGOCLIENTE");
        EXPECT_EQ(r<QLineEdit>("TXTNOMECLIENTE")->text(), "CLIENTE TRES");
        EXPECT_EQ(foco(), r("TXTNOMECLIENTE")) << "the focus moves on once the customer is in";

        // A type with sub-occurrences shows them (the excluded one left out) and takes the focus there.
        escolheNa("CMBTIPOCHAMADA", "INSTALACAO");
        EXPECT_TRUE(lista("CMBSUBCHAMADA")->isVisible());
        EXPECT_TRUE(r("lblSubChamada")->isVisible());
        EXPECT_EQ(lista("CMBSUBCHAMADA")->count(), 2);
        EXPECT_EQ(lista("CMBSUBCHAMADA")->itemText(0), "REDE");
        EXPECT_EQ(lista("CMBSUBCHAMADA")->itemText(1), "BANCO");
        // The type list shrinks from 6000 to 3700 twips while the sub-type list is shown. The
        // expected width is converted with the form itself, so the check does not depend on a
        // fixed number of pixels.
        EXPECT_EQ(lista("CMBTIPOCHAMADA")->width(), core::TwipsParaPixels(3700, &f));
        EXPECT_EQ(foco(), lista("CMBSUBCHAMADA"));
        escolheNa("CMBSUBCHAMADA", "BANCO");
        enter("CMBSUBCHAMADA");
        // The focus may be null when the check fails, so the message tests it before asking for
        // the name.
        EXPECT_EQ(foco(), r("TXTDATA")) << (foco() ? foco()->objectName().toStdString() : "none");

        caixa("TXTOBSERVACAO")->setFocus();
        // Two cleanings happen at different moments: the asterisk is refused as it is typed, while
        // the apostrophe stays until the box is left and then becomes a space. "CABO D'AGUA*"
        // reads "CABO D'AGUA" first and "CABO D AGUA" after Enter.
        QTest::keyClicks(caixa("TXTOBSERVACAO"), "CABO D'AGUA*");
        EXPECT_EQ(caixa("TXTOBSERVACAO")->toPlainText(), "CABO D'AGUA") << "the \"*\" key types nothing";
        enter("TXTOBSERVACAO");
        EXPECT_EQ(caixa("TXTOBSERVACAO")->toPlainText(), "CABO D AGUA") << "leaving the box cleans it";
        EXPECT_EQ(foco(), caixa("TXTLAUDOTECNICO"));
        QTest::keyClicks(caixa("TXTLAUDOTECNICO"), "TROCADO O CABO");
        enter("TXTLAUDOTECNICO");
        EXPECT_EQ(foco(), r("CMDFINALIZAR"));
        finalizaSim();

        // The next quick call: customer, type, texts and sub-type cleared; the people stay.
        EXPECT_EQ(r<QLineEdit>("TXTCODIGOCLIENTE")->text(), "");
        EXPECT_EQ(r<QLineEdit>("TXTNOMECLIENTE")->text(), "");
        EXPECT_EQ(lista("CMBTIPOCHAMADA")->currentText(), "");
        EXPECT_EQ(lista("CMBTIPOCHAMADA")->count(), 2) << "the type list keeps its entries";
        EXPECT_FALSE(lista("CMBSUBCHAMADA")->isVisible());
        EXPECT_FALSE(r("lblSubChamada")->isVisible());
        // The full width must come back with the sub-type list hidden, or the next call would
        // start with the narrow list.
        EXPECT_EQ(lista("CMBTIPOCHAMADA")->width(), core::TwipsParaPixels(6000, &f));
        EXPECT_EQ(caixa("TXTOBSERVACAO")->toPlainText(), "");
        EXPECT_EQ(caixa("TXTLAUDOTECNICO")->toPlainText(), "");
        EXPECT_EQ(lista("CMBATENDENTE")->currentText(), "MARIA");
        EXPECT_EQ(lista("CMBTECNICOFECHAMENTO")->currentText(), "JOSE");

        // Moves the clock on between the two calls, from 09:30:00 to 09:45:03. The second row
        // carries the new time, which shows that the stamp is taken when the call is finished and
        // not when the form opens.
        platform::fixaAgora(QDateTime(QDate(2024, 5, 20), QTime(9, 45, 3)));
        preenche();
        finalizaSim();
    });
    // The finishing moment is stored twice: in CH_DATFIMTRAB, and as a line added to the laudo
    // with the day first. The empty field after SUPORTE in the second row shows that BANCO was not
    // carried over from the first call. Codes run 1 and 2 although firm 2 already has a call 5.
    EXPECT_EQ(chamados(),
              (QStringList {
                  "1|1|3|CLIENTE TRES|SANTOS|1144445555|MARIA|JOSE|JOSE|INSTALACAO|BANCO|2024-05-20|2024-05-20|2024-05-20|"
                  "2024-05-20 09:30:00|CABO D AGUA|TROCADO O CABO\r\n...FINAL DO TRABALHO  =>20-05-2024 09:30:00|"
                  "CHAMADO RAPIDO|F",
                  "1|2|3|CLIENTE TRES|SANTOS|1144445555|MARIA|JOSE|JOSE|SUPORTE||2024-05-20|2024-05-20|2024-05-20|"
                  "2024-05-20 09:45:03|SEM IMPRESSAO|TROCADO O CABO\r\n...FINAL DO TRABALHO  =>20-05-2024 09:45:03|"
                  "CHAMADO RAPIDO|F"}));
    // Firm 2 still has just its seeded call, so neither quick call was written under the wrong
    // firm.
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS WHERE CH_EMP = '2'"), "1");
}

TEST_F(ChamadoRapido, ClienteBloqueadoEntraDepoisDoAvisoInativoOuInexistenteNao)
{
    cenario::cliente(4, "CLIENTE BLOQ");
    cx().executa("UPDATE CLIENTES SET CLIBLQD = 'S' WHERE CLICOD = 4");
    // Customers 5 and 6 are unusable through different arguments, "S" in one and "I" in the other,
    // and must both be refused with the same message.
    cenario::cliente(5, "CLIENTE INAT", "S");
    cenario::cliente(6, "CLIENTE DESAT", "N", "I");
    rapido([&](FrmChamadoRapido&) {
        struct Caso {
            const char* digitado;
            const char* mensagem;    // "" for none
            const char* codigo;      // the code box after the load
            const char* nome;
        };
        // The blocked customer comes last on purpose: it stays loaded after the loop and the call
        // finished below belongs to it. Its input "4,'" also shows that the stray characters are
        // dropped, as the box ends with "4".
        const Caso casos[] = {
            {"5", "CLIENTE INATIVO.", "", ""},
            {"6", "CLIENTE INATIVO.", "", ""},
            {"99", "NENHUM CLIENTE ENCONTRADO.", "", ""},
            {"4,'", "CLIENTE BLOQUEADO.", "4", "CLIENTE BLOQ"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            if (*c.mensagem)
                roteiro.expect(Icon::Critical, "ATENÇÃO", c.mensagem, Button::Ok);
            escreve("TXTCODIGOCLIENTE", c.digitado);
            enter("TXTCODIGOCLIENTE");
            roteiro.verifyDone();
            EXPECT_EQ(r<QLineEdit>("TXTCODIGOCLIENTE")->text(), c.codigo);
            EXPECT_EQ(r<QLineEdit>("TXTNOMECLIENTE")->text(), c.nome);
            // A refused code empties both boxes and keeps the focus on the code for another try;
            // an accepted one moves on to the name.
            EXPECT_EQ(foco(), QByteArray(c.codigo).isEmpty() ? r("TXTCODIGOCLIENTE") : r("TXTNOMECLIENTE"));
        }
        escolheNa("CMBTIPOCHAMADA", "SUPORTE");
        caixa("TXTOBSERVACAO")->setFocus();
        QTest::keyClicks(caixa("TXTOBSERVACAO"), "LENTO");
        caixa("TXTLAUDOTECNICO")->setFocus();
        QTest::keyClicks(caixa("TXTLAUDOTECNICO"), "LIMPO");
        finalizaSim();
    });
    // The query has no filter, so it would also show a row left by one of the refused customers.
    // The block is a warning and does not stop the call from being saved.
    EXPECT_EQ(cenario::linhas("SELECT CH_CODIGOCLIENTE, CH_NOMECLIENTE, CH_CIDADECLIENTE FROM CHAMADOS"),
              (QStringList {"4|CLIENTE BLOQ|SAO PAULO"}));
}

TEST_F(ChamadoRapido, FinalizarConfereNaOrdemENaoGrava)
{
    // The logged-in operator has no name: nothing is preset.
    cx().executa("UPDATE SENHA_ABERTURA SET SHNOM = '' WHERE SHNROPER = 7");
    rapido([&](FrmChamadoRapido&) {
        EXPECT_EQ(lista("CMBATENDENTE")->currentText(), "");
        QStringList itens;
        for (int i = 0; i < lista("CMBATENDENTE")->count(); ++i)
            itens << lista("CMBATENDENTE")->itemText(i);
        EXPECT_EQ(itens, QStringList {"JOSE"}) << "a nameless operator is no entry of the lists";

        // One press of "Finalizar" and the correction made after its message. A message that comes
        // twice in a row means the first correction was not enough, so the order of the steps is
        // part of the test.
        struct Passo {
            const char* mensagem;
            const char* campo;          // where the focus goes
            std::function<void()> corrige;
        };
        const Passo passos[] = {
            {"Cliente não selecionado, verifique", "TXTCODIGOCLIENTE",
             [&] {
                 escreve("TXTCODIGOCLIENTE", "3");
                 enter("TXTCODIGOCLIENTE");
             }},
            {"Atendente não selecionado, verifique", "CMBATENDENTE",
             [&] {
                 // A name typed that is not in the list is emptied on leaving.
                 lista("CMBATENDENTE")->setFocus();
                 // "JOS" is just the beginning of an entry. It must not be taken for JOSE, so the
                 // next press reports the missing attendant again.
                 QTest::keyClicks(lista("CMBATENDENTE"), "JOS");
                 sai("TXTNOMECLIENTE");
                 EXPECT_EQ(lista("CMBATENDENTE")->currentText(), "");
             }},
            {"Atendente não selecionado, verifique", "CMBATENDENTE",
             [&] {
                 lista("CMBATENDENTE")->setFocus();
                 // The whole name typed by hand is accepted without picking it from the list; the
                 // next message is about the technician.
                 QTest::keyClicks(lista("CMBATENDENTE"), "JOSE");
                 sai("TXTNOMECLIENTE");
             }},
            {"Tecnico não selecionado, verifique", "CMBTECNICOFECHAMENTO",
             [&] { escolheNa("CMBTECNICOFECHAMENTO", "JOSE"); }},
            {"Tipo não selecionado, verifique", "CMBTIPOCHAMADA",
             [&] {
                 // A typed type that is no occurrence is emptied on leaving.
                 lista("CMBTIPOCHAMADA")->setFocus();
                 QTest::keyClicks(lista("CMBTIPOCHAMADA"), "SUPORT");
                 sai("TXTNOMECLIENTE");
                 EXPECT_EQ(lista("CMBTIPOCHAMADA")->currentText(), "");
             }},
            {"Tipo não selecionado, verifique", "CMBTIPOCHAMADA", [&] { escolheNa("CMBTIPOCHAMADA", "SUPORTE"); }},
            {"Relato tecnico não digitado, verifique", "TXTOBSERVACAO",
             [&] { QTest::keyClicks(caixa("TXTOBSERVACAO"), "OK"); }},
            {"Laudo tecnico não digitado, verifique", "TXTLAUDOTECNICO",
             [&] { QTest::keyClicks(caixa("TXTLAUDOTECNICO"), "   "); }},
            {"Laudo tecnico não digitado, verifique", "TXTLAUDOTECNICO", {}},
        };
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.mensagem);
            // Queued anew for each step. The focus check after the press matters as much as the
            // message, since some corrections type straight into the field the form has just
            // chosen.
            roteiro.expect(Icon::Critical, "Atenção", p.mensagem, Button::Ok);
            finaliza();
            roteiro.verifyDone();
            EXPECT_EQ(foco(), r(p.campo));
            // The last step has no correction, and calling an empty std::function would throw.
            if (p.corrige)
                p.corrige();
        }
        // No to the question writes nothing.
        QTest::keyClicks(caixa("TXTLAUDOTECNICO"), "FEITO");
        roteiro.expect(Icon::Question, "ATENÇÃO", PROSSEGUIR, Button::No, Button::No);
        finaliza();
        roteiro.verifyDone();
    });
    // Nine refused presses and one answer of No must leave the table empty.
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS"), "0");
}

TEST_F(ChamadoRapido, EntradasInvalidasNaoChegamAoBanco)
{
    rapido([&](FrmChamadoRapido& f) {
        // Enter in an empty type list or report box keeps the focus there.
        roteiro.expect(Icon::Critical, "ATENÇÃO", "O TIPO DE CHAMADO NÃO SELECIONADO, VERIFIQUE", Button::Ok);
        lista("CMBTIPOCHAMADA")->setFocus();
        enter("CMBTIPOCHAMADA");
        EXPECT_EQ(foco(), lista("CMBTIPOCHAMADA"));
        // These messages come from Enter in the box itself and are worded differently from those
        // of "Finalizar", so both sets have to be kept in step with the form.
        for (const auto& [nome, mensagem] :
             {std::pair {"TXTOBSERVACAO", "RELATO DO CHAMADO NÃO DIGITADO, VERIFIQUE"},
              std::pair {"TXTLAUDOTECNICO", "LAUDO DO CHAMADO NÃO DIGITADO, VERIFIQUE"}}) {
            roteiro.expect(Icon::Critical, "ATENÇÃO", mensagem, Button::Ok);
            caixa(nome)->setFocus();
            enter(nome);
            EXPECT_EQ(foco(), caixa(nome));
        }
        roteiro.verifyDone();

        // A date that is no date goes back to today, the focus on it.
        for (const char* data : {"TXTDATA", "TXTDATAFECHAMENTO"}) {
            SCOPED_TRACE(data);
            auto* m = r<core::MascaraEdit>(data);
            m->setFocus();
            // setText puts the impossible date in directly, with no key presses. The check runs
            // when the focus leaves, which is what sai() brings about.
            m->setText("31/02/2019");
            roteiro.expect(Icon::Critical, "Atenção", "Data invalida", Button::Ok);
            sai("TXTNOMECLIENTE");
            roteiro.verifyDone();
            EXPECT_EQ(m->text(), HOJE);
            // The form takes the focus back, although sai() had just sent it to the customer's
            // name.
            EXPECT_EQ(foco(), m);
        }

        // A laudo longer than its column keeps what fits with the stamp, and says so.
        const int cabe = 2500 - int(QString("\r\n...FINAL DO TRABALHO  =>20-05-2024 09:30:00").size());
        roteiro.expect(Icon::Critical, "ATENÇÃO",
                       "O LAUDO DO CHAMADO ACEITA ATÉ " + QString::number(cabe)
                           + " CARACTERES, O RESTANTE FOI DESCARTADO, VERIFIQUE",
                       Button::Ok);
        caixa("TXTLAUDOTECNICO")->setFocus();
        // Arrives in one piece, as a paste would, so the limit has to work on the text and not on
        // single keys. One message is expected for the whole insertion.
        caixa("TXTLAUDOTECNICO")->insertPlainText(QString(3000, 'L'));
        roteiro.verifyDone();
        EXPECT_EQ(caixa("TXTLAUDOTECNICO")->toPlainText(), QString(cabe, 'L'));

        // The firm the helpdesk shows changed elsewhere: no firm matches its labels.
        cx().executa("UPDATE EMPRESAS SET EMP_NOM = 'RENOMEADA' WHERE EMP_COD = 1");
        // The empty laudo leaves the 2455 letters in the box, so the checks pass and the question
        // is asked. The refusal comes after the Yes, when the firm cannot be found.
        preenche("LENTO", "");
        roteiro.expect(Icon::Question, "ATENÇÃO", PROSSEGUIR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "Impossivel Finalizar", Button::Ok);
        finaliza();
        roteiro.verifyDone();
        (void)f;
    });
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS"), "0");
}

TEST_F(ChamadoRapido, F2PesquisaOClienteEEscApagaOFormulario)
{
    rapido([&](FrmChamadoRapido& f) {
        // A second dialog opened from inside the quick call. The handler picks nothing in it: it
        // puts the customer's code in the shared search result and closes it as accepted, which is
        // what the form reads back.
        roteiro.expectModal("FrmPesquisaAvancada2", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "PESQUISA DE CLIENTES");
            core::RESULTADO_PESQUISA_AVANCADA() = "3";
            return int(QDialog::Accepted);
        });
        r("TXTCODIGOCLIENTE")->setFocus();
        QTest::keyClick(r("TXTCODIGOCLIENTE"), Qt::Key_F2);
        roteiro.verifyDone();
        EXPECT_EQ(r<QLineEdit>("TXTCODIGOCLIENTE")->text(), "3");
        // The name is there without an Enter, so returning from the search loads the customer too.
        EXPECT_EQ(r<QLineEdit>("TXTNOMECLIENTE")->text(), "CLIENTE TRES");
        QTest::keyClick(r("TXTNOMECLIENTE"), Qt::Key_Escape);
        // The dialog object still exists while the actions run, so it can be asked whether it has
        // been hidden.
        EXPECT_FALSE(f.isVisible());
    });
}

} // namespace
