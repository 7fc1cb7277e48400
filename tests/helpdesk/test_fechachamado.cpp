// The closing tab: loading an open call with its refusals and the products
// total, "Finalizar" with its checks in order and the stamp, the invoice hook,
// the displacement question and follow-up offers of the TOVIN installation,
// the related close and "Salvar" of the extra information.
#include "cenariochamados.h"

#include "helpdesk/fechamento.h"

#include "core/configini.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using cenario::Chamado;
using cenario::cx;
using cenario::empresa;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// The one moment used as "now" in these tests. Day and month have a single digit, so the expected
// stamps also show the leading zeros.
const QDateTime FECHAMENTO(QDate(2019, 3, 5), QTime(14, 7, 9));
const QString FINALIZA = "ESTE REGISTRO SERÁ FINALIZADO, DESEJA PROSSEGUIR COM ESTA AÇÃO?";
const QString SUCESSO = "CHAMADO FINALIZADO COM SUCESSO!";

// Base of the closing tests: two firms, one operator and one customer, a fixed clock, and a
// recorder in place of the invoice offer. Each test adds its own calls, opens the form and turns
// to the second tab.
struct FechaChamado : cenario::Chamados {
    QStringList ofertas;   // the invoice hook's calls
    FechaChamado()
    {
        // Emptied so that the products total is made up only of rows a test puts in itself.
        cx().executa("DELETE FROM PRODUTOS_CHAMADO");
        empresa({1});
        empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cenario::operador(8, "JOSE");
        cenario::cliente(3, "CLIENTE TRES");
        platform::fixaAgora(FECHAMENTO);
        // A name other than TOVIN, so that the extra questions of that installation stay away; the
        // one test that wants them sets it anew.
        core::ini().INI_EMPRESA = "OUTRA";
        // Each call of the hook is noted as firm and call, as in "1/7", so the list shows both how
        // often and for which call it ran.
        helpdesk::OfereceNotaDoChamado() = [this](QWidget*, const QString& e, const QString& c) { ofertas << e + "/" + c; };
    }
    // The function holds a pointer to this fixture, so it must be removed before the fixture is
    // gone.
    ~FechaChamado() override { helpdesk::OfereceNotaDoChamado() = {}; }
    // Typing the code loads nothing by itself; the Return key does. A test that wants a code typed
    // but not loaded must use digita alone.
    void carrega(const QString& codigo)
    {
        digita("TXTCODIGO2", codigo);
        QTest::keyClick(w("TXTCODIGO2"), Qt::Key_Return);
    }
    QPlainTextEdit* laudo() { return w<QPlainTextEdit>("TXTLAUDOTECNICO"); }
    // Gives the columns that closing touches as one line parted by "|". The dates are cast to text
    // so that a zero date can be compared as 0000-00-00, and a null displacement reads as empty.
    // If there is no such call, the result is an empty string.
    QString linha(int empresaDoChamado, int codigo)
    {
        return cenario::linhas(QString("SELECT CH_STATUS, CH_URGENTE, CH_LAUDOTECNICO, CAST(CH_DATFIMTRAB AS CHAR), "
                                       "CAST(CH_DATAFECHAMENTO AS CHAR), CH_TECNICO, COALESCE(CH_DESLOCAMENTO, '') "
                                       "FROM CHAMADOS WHERE CH_EMP = '%1' AND CH_CODIGO = %2")
                                   .arg(empresaDoChamado)
                                   .arg(codigo))
            .value(0);
    }
};

TEST_F(FechaChamado, FinalizarCarimbaTiraUrgenciaEChamaOGanchoUmaVez)
{
    // Both firms have a call 7 for the same customer, so loading, total and closing have to look
    // at the firm as well as the code.
    cenario::chamado({.codigo = 7, .cliente = 3, .localizacao = "JOSE", .urgente = "S", .telefone = "1133334444"});
    cenario::chamado({.empresa = 2, .codigo = 7, .cliente = 3, .urgente = "S"});
    // Firm 1 has 20 + 15 = 35 in products. The 81 of the other firm's call 7 must stay out, or the
    // label would show 116.
    cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, prodch_dsc, "
                 "prodch_qtd, prodch_unit, prodch_total) VALUES ('7', '1', '01', 'P1', 'A', 2, 10, 20), "
                 "('7', '1', '02', 'P2', 'B', 3, 5, 15), ('7', '2', '01', 'P1', 'A', 9, 9, 81)");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    aba(1);
    carrega("7");
    EXPECT_EQ(rotulo("LBLTOTAL1"), "35,000");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE2"), "3");
    // Not the CLIENTE TRES that the fixture gives customer 3; the related close in a later test
    // does show that name.
    EXPECT_EQ(texto("TXTNOMECLIENTE2"), "CLIENTE UM");
    EXPECT_EQ(texto("TXTTEL1"), "1133334444");
    EXPECT_EQ(w<QComboBox>("CMBTECNICOFECHAMENTO")->currentText(), "JOSE");
    EXPECT_EQ(QApplication::focusWidget(), w("CMBTECNICOFECHAMENTO")) << "the location is not the operator's";
    QTest::keyClick(w("CMBTECNICOFECHAMENTO"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), laudo());
    // Both kinds of quote are typed on purpose: the text has to arrive in the table unchanged, and
    // either could end a string early in a statement put together from text.
    QTest::keyClicks(laudo(), "TROCADO O \"CABO\" D'AGUA");
    // Return leaves the report for the button and adds no line, so the stored text has only the
    // line break that comes before the stamp.
    QTest::keyClick(laudo(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w("CMDFINALIZAR"));
    // The typed closing date differs from the clock by a day, which tells the two stored dates
    // apart: CH_DATAFECHAMENTO takes the 4th as typed, CH_DATFIMTRAB the 5th with its time.
    digita("TXTDATAFECHAMENTO", "04/03/2019");

    roteiro.expect(Icon::Question, u"ATENÇÃO", FINALIZA, Button::Yes, Button::No);
    roteiro.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
    clica("CMDFINALIZAR");
    roteiro.verifyDone();
    // Status A becomes F, the urgency S becomes N, and the report gets the end-of-work stamp on a
    // line of its own.
    EXPECT_EQ(linha(1, 7), "F|N|TROCADO O \"CABO\" D'AGUA\r\n...FINAL DO TRABALHO  =>05-03-2019 14:07:09|"
                           "2019-03-05 14:07:09|2019-03-04|JOSE|");
    EXPECT_EQ(linha(2, 7), "A|S||0000-00-00 00:00:00|0000-00-00||") << "the other firm's call 7";
    EXPECT_EQ(ofertas, QStringList {"1/7"});
    EXPECT_EQ(texto("TXTCODIGO2"), "");
    EXPECT_EQ(laudo()->toPlainText(), "");
    // The one call still open is the second firm's, and the label counts it.
    EXPECT_EQ(rotulo("LBLCHAMADOABERTO"), "TEM UM TOTAL DE 1 ABERTOS!");

    // Closed now: its code loads nothing and says nothing; Finalizar refuses it.
    carrega("7");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE2"), "");
    roteiro.expect(Icon::Critical, u"Atenção",
                   u"Chamado não carregado ou não está aberto, tecle ENTER no código do chamado, verifique", Button::Ok);
    clica("CMDFINALIZAR");
    roteiro.verifyDone();
    // The refused attempt did not call the hook again.
    EXPECT_EQ(ofertas.size(), 1);
}

TEST_F(FechaChamado, VerificacoesDeFinalizarNaOrdem)
{
    // One call for each kind of refusal: 7 can be closed, 8 is a displacement, 9 has no type and
    // 10 is excluded.
    cenario::chamado({.codigo = 7, .cliente = 3, .localizacao = "JOSE"});
    cenario::chamado({.codigo = 8, .cliente = 3, .localizacao = "JOSE", .tipo = "DESLOCAMENTO TECNICO"});
    cenario::chamado({.codigo = 9, .cliente = 3, .localizacao = "JOSE", .tipo = ""});
    cenario::chamado({.codigo = 10, .cliente = 3, .situacao = "I"});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    aba(1);
    // One refusal: antes brings the form into the state, then a click on botao has to show exactly
    // this message.
    struct Passo {
        const char* nome;
        std::function<void()> antes;
        const char* botao;
        Icon icone;
        QString titulo;
        QString mensagem;
    };
    const QString atencao = "Atenção";
    // All steps work on the same form and each starts from what the one before left. That is why
    // sem_tipo_relacionado prepares nothing: call 9 is still loaded. Moving a step can change what
    // a later one finds.
    const Passo passos[] = {
        {"sem_codigo", [] {}, "CMDFINALIZAR", Icon::Critical, atencao, "Código do chamado não digitado, verifique"},
        {"salvar_sem_codigo", [] {}, "CMDSALVAR2", Icon::Critical, atencao, "Código do chamado não digitado, verifique"},
        {"inexistente", [&] { digita("TXTCODIGO2", "99"); }, "CMDFINALIZAR", Icon::Critical, atencao,
         "Chamado não encontrado, verifique o codigo digitado"},
        {"digitado_sem_carregar", [&] { digita("TXTCODIGO2", "7"); }, "CMDFINALIZAR", Icon::Critical, atencao,
         "Chamado não carregado ou não está aberto, tecle ENTER no código do chamado, verifique"},
        {"sem_tecnico",
         [&] {
             carrega("7");
             auto* t = w<QComboBox>("CMBTECNICOFECHAMENTO");
             // The box can be typed in, so both the chosen row and its text are emptied; neither
             // may supply a technician.
             t->setCurrentIndex(-1);
             t->setEditText("");
         },
         "CMDFINALIZAR", Icon::Critical, atencao, "Tecnico não selecionado, verifique"},
        {"deslocamento", [&] { carrega("8"); }, "CMDFINALIZAR", Icon::Information, titulo(),
         "Não é possível fechar chamados de deslocamento, verifique!"},
        {"sem_tipo", [&] { carrega("9"); }, "CMDFINALIZAR", Icon::Information, titulo(),
         "Não é possível fechar chamados sem tipo! Verifique o tipo do chamado!"},
        {"sem_tipo_relacionado", [] {}, "CmdFinComAbert", Icon::Information, titulo(),
         "Não é possível fechar chamados sem um tipo selecionado, verifique!"},
        {"sem_laudo", [&] { carrega("7"); laudo()->setPlainText("   "); }, "CMDFINALIZAR", Icon::Critical, atencao,
         "Laudo tecnico não digitado, verifique"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.antes();
        // Checked before the message is scripted, so that nothing is left over when the step
        // begins.
        roteiro.verifyDone();
        roteiro.expect(p.icone, p.titulo, p.mensagem, Button::Ok);
        clica(p.botao);
        roteiro.verifyDone();
    }
    // No answers the question: nothing changes.
    laudo()->setPlainText("OK");
    roteiro.expect(Icon::Question, u"ATENÇÃO", FINALIZA, Button::No, Button::No);
    clica("CMDFINALIZAR");
    roteiro.verifyDone();
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS WHERE CH_STATUS = 'F'"), "0");

    // Loading refusals: letters, an excluded call (cleared), an unknown code.
    roteiro.expect(Icon::Critical, u"ATENÇÃO", u"CÓDIGO DIGITADO É INVÁLIDO, DIGITE APENAS NÚMEROS!", Button::Ok);
    // The letter makes the whole code invalid although it begins with the number of an existing
    // call, and the box is emptied.
    carrega("7A");
    EXPECT_EQ(texto("TXTCODIGO2"), "");
    roteiro.expect(Icon::None, titulo(),
                   u"VOCÊ NÃO PODE EFETUAR A FINALIZAÇÃO DESTE CHAMADOS, POIS O MESMO ECONTRA-SE EXCLUÍDO", Button::Ok);
    carrega("10");
    roteiro.expect(Icon::Critical, u"ATENÇÃO",
                   u"NENHUM CHAMADO LOCALIZADO COM ESTE CÓDIGO DE REGISTRO, TENTE COM OUTRO CÓDIGO", Button::Ok);
    carrega("55");
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGOCLIENTE2"), "");
    // Neither the refusals nor the No may have reached the invoice hook.
    EXPECT_TRUE(ofertas.isEmpty());
}

TEST_F(FechaChamado, RelacionadoMantemUrgenciaEPreparaONovoChamado)
{
    // Urgent, because this way of closing leaves the mark at S where "Finalizar" turns it into N.
    cenario::chamado({.codigo = 8, .cliente = 3, .localizacao = "JOSE", .urgente = "S"});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    aba(1);
    carrega("8");
    laudo()->setPlainText("FEITO");
    roteiro.expect(Icon::Question, u"Atenção", u"Deseja finalizar o chamado e abrir um novo relativo a esse?", Button::Yes,
                   Button::No);
    roteiro.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
    clica("CmdFinComAbert");
    roteiro.verifyDone();
    // No closing date was typed, so CH_DATAFECHAMENTO holds the day of the fixed clock.
    EXPECT_EQ(linha(1, 8), "F|S|FEITO\r\n...FINAL DO TRABALHO  =>05-03-2019 14:07:09|2019-03-05 14:07:09|2019-03-05|JOSE|");
    EXPECT_EQ(ofertas, QStringList {"1/8"});
    EXPECT_EQ(w<QTabWidget>("TABCHAMADOS")->currentIndex(), 0);
    // The code is still empty: the new call is only prepared on the first tab, with customer,
    // employee and a note naming the closed call.
    EXPECT_EQ(texto("TXTCODIGO"), "");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "3");
    EXPECT_EQ(texto("TXTNOMECLIENTE"), "CLIENTE TRES");
    EXPECT_EQ(w<QComboBox>("CMBFUNCIONARIO")->currentText(), "JOSE");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "RELATIVO AO CHAMADO 8");
    EXPECT_EQ(QApplication::focusWidget(), w("CMBFUNCIONARIO"));
    // The form also remembers that the call being prepared is a related one.
    EXPECT_TRUE(form().chamadoRelacionado());
    EXPECT_EQ(texto("TXTCODIGO2"), "");
}

// The TOVIN installation: the displacement question and the follow-up offers
// by type and switches, tried in their order.
TEST_F(FechaChamado, TovinPerguntaDeslocamentoEOfereceSeguimentos)
{
    // Set before the form is opened; the name turns on the displacement question and the offers.
    core::ini().INI_EMPRESA = "TOVIN";
    struct Caso {
        const char* tipo;
        const char* teste;
        const char* atualizacao;
        QString pergunta;   // "" : no offer
    };
    // The first switch governs the test offer, the second the update offer, so each type is tried
    // with only the other one on, and then nothing is asked. Feedback and customer follow-up are
    // offered with both off, and SUPORTE gets no offer even with both on.
    const Caso casos[] = {
        {"CORRECAO DE ERROS", "S", "N", "Deseja abrir um chamado de teste relativo a esse chamado ?"},
        {"ALTERACAO - INCLUSAO SISTEMA", "N", "S", ""},
        {"TESTE DO SISTEMA", "N", "S", "Deseja abrir um chamado de atualização relativo a esse chamado ?"},
        {"TESTE DO SISTEMA", "S", "N", ""},
        {"ACOMPANHAMENTO AO CLIENTE", "N", "N", "Deseja abrir um chamado de feedback relativo a esse chamado ?"},
        {"INSTALACAO INICIAL DO SISTEMA", "N", "N",
         "Deseja abrir um chamado de acompanhamento ao cliente relativo esse chamado ?"},
        {"SUPORTE", "S", "S", ""},
    };
    // The calls get the codes 21 to 27 in the order of the cases. The second loop starts from 20
    // again so that each case meets its own call.
    int codigo = 20;
    for (const Caso& c : casos)
        cenario::chamado({.codigo = ++codigo, .cliente = 3, .localizacao = "JOSE", .tipo = c.tipo});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    codigo = 20;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.teste + c.atualizacao);
        core::ini().INI_PERGUNTA_CHAMADO_TESTE = c.teste;
        core::ini().INI_PERGUNTA_CHAMADO_ATUALIZACAO = c.atualizacao;
        aba(1);
        carrega(QString::number(++codigo));
        laudo()->setPlainText("OK");
        roteiro.expect(Icon::Question, u"ATENÇÃO", FINALIZA, Button::Yes, Button::No);
        // The answer follows the code: odd ones such as 21 say Yes and must store S, even ones
        // such as 22 say No and must leave the column empty.
        roteiro.expect(Icon::Question, u"Atenção", u"Este chamado teve deslocamento ?", codigo % 2 ? Button::Yes : Button::No,
                       Button::No);
        roteiro.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
        // The script follows the order of the questions: the offer that belongs to the type comes
        // before the one about the customer's follow-up.
        if (!c.pergunta.isEmpty())
            roteiro.expect(Icon::Question, u"Atenção", c.pergunta, Button::No, Button::No);
        // The customer's open follow-up call (code 25) is offered until it is closed itself.
        if (codigo < 25)
            roteiro.expect(Icon::Question, u"Atenção",
                           u"Cliente está em acompanhamento, deseja inserir o follow no chamado de acompanhamento?",
                           Button::No, Button::No);
        clica("CMDFINALIZAR");
        roteiro.verifyDone();
        // Looks by code alone, which is enough because no code from 21 to 27 is used twice here.
        EXPECT_EQ(cenario::valor("SELECT CONCAT(CH_STATUS, '|', COALESCE(CH_DESLOCAMENTO, '')) FROM CHAMADOS "
                                 "WHERE CH_CODIGO = ?", {codigo}),
                  codigo % 2 ? "F|S" : "F|");
    }

    // Yes to the update offer prepares it on the first tab, with the dates of the closed call.
    cenario::chamado({.codigo = 40, .cliente = 3, .abertura = "2019-03-01", .localizacao = "JOSE", .tipo = "TESTE DO SISTEMA"});
    core::ini().INI_PERGUNTA_CHAMADO_ATUALIZACAO = "S";
    aba(1);
    carrega("40");
    laudo()->setPlainText("OK");
    roteiro.expect(Icon::Question, u"ATENÇÃO", FINALIZA, Button::Yes, Button::No);
    roteiro.expect(Icon::Question, u"Atenção", u"Este chamado teve deslocamento ?", Button::No, Button::No);
    roteiro.expect(Icon::None, titulo(), SUCESSO, Button::Ok);
    roteiro.expect(Icon::Question, u"Atenção", u"Deseja abrir um chamado de atualização relativo a esse chamado ?",
                   Button::Yes, Button::No);
    clica("CMDFINALIZAR");
    roteiro.verifyDone();
    // The box gives its non-breaking spaces back as blanks (and so the save stores them).
    const QString nb(" "), quatro(4, ' ');
    // The opening date comes from the call and the closing date from the fixed clock, both written
    // with points: 2019-03-01 becomes 01.03.2019.
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText().toStdString(),
              QString("ATUALIZAÇÃO RELATIVA AO CHAMADO " + nb + "40" + quatro + "ABERTURA : 01.03.2019" + quatro
                  + "FECHAMENTO : 05.03.2019\n\nDEVOLVER O CHAMADO ASSIM QUE O EXECUTAVEL ESTIVER NO UPDATE")
                  .toStdString());
    EXPECT_EQ(w<QComboBox>("CMBTIPOCHAMADA")->currentText(), "ATUALIZAÇÃO DO SISTEMA");
    // An update goes on at the technician, while the related close puts the focus on
    // CMBFUNCIONARIO.
    EXPECT_EQ(QApplication::focusWidget(), w("cmbTecnico"));
}

TEST_F(FechaChamado, SalvarGuardaAInformacaoExtraComoDigitada)
{
    cenario::chamado({.codigo = 7, .cliente = 3, .localizacao = "JOSE"});
    // The same code in the other firm, to show that the save touches only the loaded firm's call.
    cenario::chamado({.empresa = 2, .codigo = 7, .cliente = 3});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    aba(1);
    carrega("7");
    laudo()->setPlainText("LIGAR \"DEPOIS\" D'ELE");
    const QString pergunta = "VOCÊ ESTÁ PRESTES A INCLUIR INFORMAÇÕES EXTRAS AO CHAMADO, DESEJA PROSSEGUIR COM ESTA AÇÃO?";
    // The No comes first and leaves the form as it was, so the second click can save the same text
    // without loading or typing again.
    roteiro.expect(Icon::None, titulo(), pergunta, Button::No, Button::No);
    clica("CMDSALVAR2");
    roteiro.expect(Icon::None, titulo(), pergunta, Button::Yes, Button::No);
    roteiro.expect(Icon::None, titulo(), u"INFORMAÇÃO INCLUSA COM SUCESSO AO CHAMADO!", Button::Ok);
    clica("CMDSALVAR2");
    roteiro.verifyDone();
    // The text goes to CH_OBSERVACAO as typed, quotes included and without the stamp that closing
    // adds; the second firm's call keeps its empty one.
    EXPECT_EQ(cenario::linhas("SELECT CH_EMP, COALESCE(CH_OBSERVACAO, '') FROM CHAMADOS ORDER BY CH_EMP"),
              (QStringList {"1|LIGAR \"DEPOIS\" D'ELE", "2|"}));
    // After the save the tab is emptied, as after a close.
    EXPECT_EQ(texto("TXTCODIGO2"), "");
}

} // namespace
