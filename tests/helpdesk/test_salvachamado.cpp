// Saving a call from the first tab: the checks in their order, the firm's
// numbering, the edit of a loaded call and its forecast change, the product
// lines and files in one transaction, the SMS queue on a second database, the
// e-mails through a loopback SMTP peer, the follow-up chain, the exclusion
// and bringing closed and excluded calls back.
#include "cenariochamados.h"

#include "helpdesk/avisoschamado.h"

#include "core/filtros.h"
#include "core/gravacao.h"
#include "core/segredos.h"
#include "platform/instalacao.h"
#include "support/outroterminal.h"
#include "support/peersmtp.h"
#include "widgets/mascara.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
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

// A new call and a changed one end in different notices, so expecting one of these texts also
// checks which way the save went. salva() takes REALIZADO unless told otherwise; a save after
// carrega() has to pass ALTERADO.
const QString REALIZADO = "CHAMADO REALIZADO COM SUCESSO!";
const QString ALTERADO = "CHAMADO ALTERADO COM SUCESSO!";
const QString PERGUNTA_PREVISAO = "Chamado com data de previsao alterada! Deseja salvar a alteracao de previsão ?";
const QString MOTIVO_PREVISAO = "DESCREVA O MOTIVO DA ALTERAÇÃO DE PREVISÃO";

// The columns a save writes, one call a line.
const QString COLUNAS = "SELECT CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_NOMECLIENTE, CH_RELATOCLIENTE, "
                        "CH_TIPOCHAMADA, CH_TIPOSUBCHAMADA, CH_LOCALIZACAO, CH_ATENDENTE, "
                        "CAST(CH_DATAABERTURA AS CHAR), CAST(CH_DATAPREVISAO AS CHAR), CH_CANAL_ATENDIMENTO, "
                        "CH_URGENTE, CH_PLANTAO, CH_STATUS FROM CHAMADOS ";

// Turns a JSON array into a list that can be sorted and compared in one EXPECT_EQ. A value that is
// no array gives an empty list and an element that is no string gives an empty text, so malformed
// input shows up as a failed comparison instead of a crash.
QStringList textos(const QJsonValue& v)
{
    QStringList l;
    for (const auto x : v.toArray())
        l << x.toString();
    return l;
}

// The ground the tests below stand on: firm 1 is the one the form works in, firm 2 exists so that
// a query that forgets the firm gives a wrong result, JOSE is a second operator and customer 3
// starts without history. The SMS and e-mail fixtures derive from it and add their own settings.
struct SalvaChamado : cenario::Chamados {
    SalvaChamado()
    {
        // Both tables are read as a whole later on: one test expects CHAMADOS_PREVISOES to hold no
        // rows, and a CONFIGURA row left behind would bring the print question or the SMTP
        // settings into tests that do not script them.
        for (const char* t : {"CHAMADOS_PREVISOES", "CONFIGURA"})
            cx().executa(QString("DELETE FROM ") + t);
        empresa({1});
        empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cenario::operador(8, "JOSE");
        cenario::cliente(3, "CLIENTE TRES");
        // VISITA is the one type with OCSMS 'S', and the SMS tests rely on it: a VISITA call must
        // reach the queue and a SUPORTE call must not. The descriptions are picked by their text
        // in the tests, so changing one here breaks the escolhe() calls and the follow-up chain's
        // expectations.
        cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'SUPORTE', 'N'), "
                     "(2, 'DUVIDAS - EXPLICACOES', 'N'), (3, 'VISITA', 'S'), (4, 'INSTALACAO INICIAL DO SISTEMA', 'N'), "
                     "(5, 'CONFIGURACAO SISTEMA/HARDWARE', 'N'), (6, 'MIGRACAO DE SISTEMA', 'N'), "
                     "(7, 'SAT/CONFIGURACAO', 'N')");
        // The first number ties a subtype to its type: 2 puts USO DO SISTEMA under DUVIDAS -
        // EXPLICACOES and 5 puts BACKUP / VPN under CONFIGURACAO SISTEMA/HARDWARE. Both must be
        // active, since one is chosen by hand and the other is preselected by the chain.
        cx().executa("INSERT INTO CAD_OCORRENCIA_TIPO (TIPO_OC, TIPO_OCCOD, TIPO_OCDSC, TIPO_OCSTATUS) VALUES "
                     "(2, 1, 'USO DO SISTEMA', 'A'), (5, 1, 'BACKUP / VPN', 'A')");
        cx().executa("INSERT INTO CANAL_ATENDIMENTO (CANAL_ATEND_COD, CANAL_ATEND_DESCRICAO, CANAL_ATEND_STATUS) "
                     "VALUES ('1', 'INTERNO', 'A'), ('2', 'TELEFONE', 'A')");
    }

    // The customer typed into the call with Enter; abertos: the history's
    // notice (-1: no history at all).
    void cliente(ScriptedInteraction& r, int codigo, int abertos = -1)
    {
        // The notice is queued before the key is sent because it opens while Enter is being
        // handled. Three cases: -1 for a customer without calls, 0 for one whose calls are all
        // closed, which brings no notice, and above 0 for the count of open ones. With call 1 open
        // and call 41 closed the right value is 1.
        if (abertos < 0)
            r.expect(Icon::Critical, u"ATENÇÃO", u"NENHUM HISTÓRICO ENCONTRADO PARA ESTE CLIENTE", Button::Ok);
        else if (abertos > 0)
            r.expect(Icon::None, titulo(),
                     QString("Cliente com %1 O.S Aberta(s), verifique à listagem abaixo antes de abrir outra !!!")
                         .arg(abertos),
                     Button::Ok);
        digita("TXTCODIGOCLIENTE", QString::number(codigo));
        QTest::keyClick(w("TXTCODIGOCLIENTE"), Qt::Key_Return);
    }
    // A new call filled as the operator fills it.
    void preenche(ScriptedInteraction& r, int codigoCliente, const QString& tipo, const QString& local,
                  const QString& relato, int abertos = -1)
    {
        // Subtype, channel and forecast are left as the form sets them, so a call filled this way
        // is stored with the forecast of the opening day. A type that demands a subtype, such as
        // DUVIDAS - EXPLICACOES, needs a further escolhe() before the save.
        cliente(r, codigoCliente, abertos);
        escolhe("CMBFUNCIONARIO", "MARIA");
        escolhe("CMBTIPOCHAMADA", tipo);
        escolhe("cmbTecnico", local);
        w<QPlainTextEdit>("TXTOBSERVACAO")->setPlainText(relato);
    }
    void salva(ScriptedInteraction& r, const QString& sucesso = REALIZADO)
    {
        // Queues just the success notice, which is the last thing a plain save shows. Questions
        // asked before it, such as the forecast one, have to be queued before calling salva(); for
        // questions that follow it the tests queue the notice themselves and click. verifyDone()
        // is left to the caller.
        r.expect(Icon::Information, u"ATENÇÃO", sucesso, Button::Ok);
        clica("CMDSALVAR");
    }
    // An open call loaded by its code and Enter.
    void carrega(int codigo)
    {
        // Typing alone loads nothing; Enter does. An excluded call answers Enter with the
        // reactivation question, so that answer must be queued before this is called.
        digita("TXTCODIGO", QString::number(codigo));
        QTest::keyClick(w("TXTCODIGO"), Qt::Key_Return);
    }
    // The field works with dd/mm/yyyy text, while the database is compared as yyyy-mm-dd. Being
    // masked, it may keep its separators when empty, which is why emptiness is checked through
    // core::Digitos and not on the raw text.
    core::MascaraEdit* previsao() { return w<core::MascaraEdit>("TXTDTFECHAMENTO"); }
};

TEST_F(SalvaChamado, VerificacoesNaOrdemEDepoisGrava)
{
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    auto* relato = w<QPlainTextEdit>("TXTOBSERVACAO");
    // One refused save. The steps build on each other: each one supplies what the previous refusal
    // asked for and leaves the next thing missing, so their order in the table is the order of the
    // checks in the form. Moving a step or inserting one changes what all later steps start from.
    struct Passo {
        const char* nome;
        std::function<void()> antes;
        QString mensagem;          // error icon
        QString titulo;
        const char* foco;          // nullptr: not checked
    };
    const Passo passos[] = {
        {"sem_cliente", [] {}, "VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM CLIENTE SELECIONADO", "ATENÇÃO",
         "TXTCODIGOCLIENTE"},
        {"cliente_desconhecido",
         [&] {
             // The code stays valid and only the name is replaced, yet the refusal is the same as
             // with no customer at all: a valid code is not enough. The next step enters customer
             // 3 again to bring the right name back.
             cliente(roteiro, 3);
             digita("TXTNOMECLIENTE", "CLIENTE DESCONHECIDO");
         },
         "VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM CLIENTE SELECIONADO", "ATENÇÃO", "TXTCODIGOCLIENTE"},
        {"sem_atendente", [&] { cliente(roteiro, 3); },
         "VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM ANTENDENTE SELECIONADO", "ATENÇÃO", nullptr},
        {"sem_relato", [&] { escolhe("CMBFUNCIONARIO", "MARIA"); },
         "VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM RELATO DE CLIENTE", "ATENÇÃO", nullptr},
        {"sem_tipo", [&] { relato->setPlainText("NAO LIGA"); }, "POR FAVOR, ESCOLHA UM TIPO PARA ESTE CHAMADO!",
         "ATENÇÃO", nullptr},
        {"duvida_sem_subtipo", [&] { escolhe("CMBTIPOCHAMADA", "DUVIDAS - EXPLICACOES"); },
         "VOCÊ NÃO PODE REALIZAR UM CHAMADO DE DUVIDAS SEM ESCOLHER O SUBTIPO!", "ATENÇÃO", nullptr},
        // a forecast that is no date is cleared without a word; then the location
        {"sem_localizacao",
         [&] {
             // The subtype settles the previous refusal, and 31 February passes as typed text but
             // is no date. The message expected is the one about the location, which shows that
             // the bad forecast neither stops the save nor brings a message of its own.
             escolhe("CMBSUBCHAMADA", "USO DO SISTEMA");
             previsao()->setText("31/02/2019");
         },
         "SELECIONE A LOCALIZAÇÃO DO CHAMADO!", "ATENÇÃO", "cmbTecnico"},
        {"pasta_anexada",
         [&] {
             // With the location chosen, every field is in order and the attachments are the only
             // thing left to refuse. The folder has to exist on disk to be recognised as one, so
             // it is created before it is dropped on the form.
             escolhe("cmbTecnico", "JOSE");
             QDir(amb.raiz()).mkpath("fotos");
             solta({amb.raiz() + "/fotos"});
         },
         "Foi anexada uma pasta ao chamado, remova e anexe apenas arquivos.", "Atenção", nullptr},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        // The preparation can use the script itself, as cliente() does for its notice. Verifying
        // right after it keeps a dialog missing there from being mixed up with the refusal queued
        // for the click.
        p.antes();
        roteiro.verifyDone();
        roteiro.expect(Icon::Critical, p.titulo, p.mensagem, Button::Ok);
        clica("CMDSALVAR");
        roteiro.verifyDone();
        if (p.foco)
            EXPECT_EQ(QApplication::focusWidget(), w(p.foco));
        // Counted after every refusal and not just at the end, so that a check placed after the
        // insert is caught at the step where it happens.
        EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS"), "0");
    }
    // The impossible date was cleared during the location step and nothing filled the field again.
    // That is why the row below carries 0000-00-00 as its forecast and not the opening day.
    EXPECT_EQ(core::Digitos(previsao()->text()), "");

    // Removing the folder is the last correction; nothing else is typed, so this save also proves
    // that the eight refusals left the entered data in place.
    anexos()->clear();
    salva(roteiro);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhas(COLUNAS),
              QStringList {"1|1|3|CLIENTE TRES|NAO LIGA|DUVIDAS - EXPLICACOES|USO DO SISTEMA|JOSE|MARIA|2024-05-20|"
                           "0000-00-00||N|N|A"});
    EXPECT_EQ(QApplication::focusWidget(), w("cmdnovo"));
    EXPECT_EQ(texto("TXTCODIGO"), "") << "the tab is cleared for the next call";
}

TEST_F(SalvaChamado, CodigoPorEmpresaERelatoSemAsteriscoNemApostrofo)
{
    // Firm 2 already holds code 90. If the numbering looked at all firms, the first call of firm 1
    // would get 91 instead of 1.
    cenario::chamado({.empresa = 2, .codigo = 90, .cliente = 3});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    ASSERT_EQ(rotulo("lblEmitenteNome"), "PADARIA ESTRELA");

    preenche(roteiro, 3, "SUPORTE", "MARIA", "IMPRESSORA *NAO* IMPRIME D'AGUA");
    // Both boxes are ticked for the first call only. The second row ends in N|N, which shows that
    // the clearing after a save also resets them.
    w<QCheckBox>("chkUrgente")->click();
    w<QCheckBox>("chkPlantao")->click();
    salva(roteiro);
    roteiro.verifyDone();
    // Planted between the two saves to make a gap: firm 1 then has codes 1 and 41, and the next
    // call must be 42. The new code follows the highest one, closed calls included, and is neither
    // the count plus one nor the first free number. Only call 1 is open, hence the 1 passed to
    // preenche().
    cenario::chamado({.codigo = 41, .cliente = 3, .situacao = "F"});
    preenche(roteiro, 3, "SUPORTE", "MARIA", "SEGUNDO", 1);
    salva(roteiro);
    roteiro.verifyDone();
    // Asterisks and apostrophes are dropped from the report and not replaced by a space: D'AGUA is
    // stored as DAGUA. Code 41 is left out because it was planted by the test and not saved by the
    // form.
    EXPECT_EQ(cenario::linhas(COLUNAS + "WHERE CH_EMP = '1' AND CH_CODIGO <> 41 ORDER BY CH_CODIGO"),
              (QStringList {"1|1|3|CLIENTE TRES|IMPRESSORA NAO IMPRIME DAGUA|SUPORTE||MARIA|MARIA|2024-05-20|"
                            "2024-05-20||S|S|A",
                            "1|42|3|CLIENTE TRES|SEGUNDO|SUPORTE||MARIA|MARIA|2024-05-20|2024-05-20||N|N|A"}));
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS WHERE CH_EMP = '2'"), "1");
}

TEST_F(SalvaChamado, DoisTerminaisNaMesmaEmpresaRecebemDoisCodigos)
{
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 3, "SUPORTE", "MARIA", "AO MESMO TEMPO");
    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    // The other terminal's row takes code 1, the very code this save would pick in an empty firm.
    // The save has to end with 2 and with a single success notice: the operator sees no error, and
    // neither report is lost or overwritten.
    testsupport::AoMesmoTempoQueOutroTerminal(
        "INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_STATUS, CH_RELATOCLIENTE) "
        "VALUES ('1', 1, 3, 'A', 'DO OUTRO')",
        {}, [&] { clica("CMDSALVAR"); });
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhas("SELECT CH_CODIGO, CH_RELATOCLIENTE FROM CHAMADOS WHERE CH_EMP = '1' ORDER BY CH_CODIGO"),
              (QStringList {"1|DO OUTRO", "2|AO MESMO TEMPO"}));
}

TEST_F(SalvaChamado, ChamadoCarregadoPrevisaoELinhas)
{
    cenario::produto("P1", "CABO DE REDE", "10");
    // Call 5 exists in both firms with different forecasts and one product line each. Every step
    // below touches the one of firm 1, so a statement that filters by code alone shows up in the
    // row of firm 2.
    cenario::chamado({.codigo = 5, .cliente = 3, .previsao = "2024-05-25", .localizacao = "JOSE", .relato = "COM PREVISAO"});
    cenario::chamado({.codigo = 6, .cliente = 3, .relato = "SEM PREVISAO"});
    cenario::chamado({.empresa = 2, .codigo = 5, .cliente = 3, .previsao = "2024-06-01", .relato = "DA OUTRA"});
    cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, prodch_dsc, "
                 "prodch_qtd, prodch_unit, prodch_total) VALUES ('5', '1', '01', 'P1', 'CABO', 3, 1234.5, 3703.5), "
                 "('5', '2', '01', 'P1', 'CABO', 1, 1, 1)");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    const QString previsaoDo5 = "SELECT CAST(CH_DATAPREVISAO AS CHAR) FROM CHAMADOS WHERE CH_EMP = '1' AND CH_CODIGO = 5";

    // Unchanged forecast: nothing asked; the lines written again as they were.
    carrega(5);
    ASSERT_EQ(previsao()->text(), "25/05/2024");
    // The save writes the product lines back even when the operator did not touch them. The
    // amounts are chosen for that: 3 x 1234.5 = 3703.5 has thousands and decimals, so a separator
    // misread between the form and the database would alter the row.
    salva(roteiro, ALTERADO);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhas("SELECT prodch_emp, prodch_item, prodch_prod, prodch_qtd, prodch_unit, prodch_total "
                              "FROM PRODUTOS_CHAMADO ORDER BY prodch_emp"),
              (QStringList {"1|01|P1|3|1234,5|3703,5", "2|01|P1|1|1|1"}));

    // Changed and No: the stored forecast stays.
    carrega(5);
    previsao()->setText("30/05/2024");
    // The first button is the answer given. No gives up only the new date; the save itself goes on
    // and ends in the usual notice, so the question must not be treated as a way to cancel the
    // save.
    roteiro.expect(Icon::Question, u"Atenção", PERGUNTA_PREVISAO, Button::No, Button::No);
    salva(roteiro, ALTERADO);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::valor(previsaoDo5), "2024-05-25");

    // Changed and Yes, the reason left empty and the change cancelled: the
    // call saved, the forecast kept.
    carrega(5);
    previsao()->setText("30/05/2024");
    w<QPlainTextEdit>("TXTOBSERVACAO")->setPlainText("COM PREVISAO E MAIS");
    // Two rounds through the reason prompt. Blanks count as no reason, and answering No to the
    // cancel question asks for the reason again; then the prompt is dismissed, which leads to the
    // same question, and Yes drops the change. The loop ends only with a reason or with that Yes.
    roteiro.expect(Icon::Question, u"Atenção", PERGUNTA_PREVISAO, Button::Yes, Button::No);
    roteiro.expectInput(MOTIVO_PREVISAO, QString("  "));
    roteiro.expect(Icon::Question, titulo(), "ALTERAÇÃO NÃO JUSTIFICADA, DESEJA CANCELAR ALTERAÇAO DE PREVISÃO?",
                   Button::No, Button::No);
    roteiro.expectInput(MOTIVO_PREVISAO, std::nullopt);
    roteiro.expect(Icon::Question, titulo(), "ALTERAÇÃO NÃO JUSTIFICADA, DESEJA CANCELAR ALTERAÇAO DE PREVISÃO?",
                   Button::Yes, Button::No);
    salva(roteiro, ALTERADO);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::valor(previsaoDo5), "2024-05-25");
    // The new report is stored although the forecast change was dropped, so giving up the date
    // does not undo the other edits of the same save.
    EXPECT_EQ(cenario::valor("SELECT CH_RELATOCLIENTE FROM CHAMADOS WHERE CH_EMP = '1' AND CH_CODIGO = 5"),
              "COM PREVISAO E MAIS");
    // Neither the No nor the cancelled change may leave a line in the history of forecasts; only a
    // justified change does. The row checked further down is therefore the first one.
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS_PREVISOES"), "0");

    // A call stored without a forecast loads today's date: Yes records the
    // change from the zero date, with a reason in quotes stored as typed.
    carrega(6);
    // The date shown is the test's fixed day and not a stored value. Saving without touching the
    // field therefore already counts as a change, from 0000-00-00 to 2024-05-20, and brings the
    // question. Unlike the report, the reason keeps its apostrophe and quotes.
    ASSERT_EQ(previsao()->text(), "20/05/2024");
    roteiro.expect(Icon::Question, u"Atenção", PERGUNTA_PREVISAO, Button::Yes, Button::No);
    roteiro.expectInput(MOTIVO_PREVISAO, QString("CLIENTE \"PEDIU\" D'AGUA"));
    salva(roteiro, ALTERADO);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhas("SELECT CH_EMP, CH_COD, CAST(CH_DATAALT AS CHAR), CH_MOTIVO, "
                              "CAST(CH_PREVISAOANTERIOR AS CHAR), CAST(CH_NOVAPREVISAO AS CHAR), CH_OPERADOR "
                              "FROM CHAMADOS_PREVISOES"),
              QStringList {"1|6|2024-05-20 09:30:00|CLIENTE \"PEDIU\" D'AGUA|0000-00-00|2024-05-20|MARIA"});
    EXPECT_EQ(cenario::valor("SELECT CAST(CH_DATAPREVISAO AS CHAR) FROM CHAMADOS WHERE CH_EMP = '1' AND CH_CODIGO = 6"),
              "2024-05-20");
    EXPECT_EQ(cenario::valor("SELECT CAST(CH_DATAPREVISAO AS CHAR) FROM CHAMADOS WHERE CH_EMP = '2' AND CH_CODIGO = 5"),
              "2024-06-01");
}

TEST_F(SalvaChamado, ChamadoAlteradoEmOutroTerminalNaoESobrescrito)
{
    cenario::chamado({.codigo = 5, .cliente = 3, .previsao = "2024-05-25", .relato = "ORIGINAL"});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    carrega(5);
    w<QPlainTextEdit>("TXTOBSERVACAO")->setPlainText("DESTA TELA");
    // The other terminal changes the location, a column that was not edited here. The save is
    // still refused as a whole: merging would be a different rule, and the row must keep ORIGINAL
    // together with the other terminal's JOSE.
    cx().executa("UPDATE CHAMADOS SET CH_LOCALIZACAO = 'JOSE' WHERE CH_EMP = '1' AND CH_CODIGO = 5");
    roteiro.expect(Icon::Warning, u"Atenção", core::MensagemRegistroAlterado(), Button::Ok);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhas("SELECT CH_RELATOCLIENTE, CH_LOCALIZACAO FROM CHAMADOS WHERE CH_EMP = '1'"),
              QStringList {"ORIGINAL|JOSE"});

    // A code typed over the loaded one is not saved over that other call.
    cenario::chamado({.codigo = 6, .cliente = 3, .relato = "O SEIS"});
    // Call 5 is loaded afresh, since the copy on the screen was out of date after the refusal.
    // Then only the code is changed, without Enter: the fields still belong to 5 while the code
    // says 6, and saving them would replace the contents of call 6.
    carrega(5);
    digita("TXTCODIGO", "6");
    roteiro.expect(Icon::Critical, u"ATENÇÃO",
                   "O CHAMADO 6 NÃO FOI CARREGADO, TECLE ENTER NO CÓDIGO DO CHAMADO ANTES DE SALVAR", Button::Ok);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    EXPECT_EQ(cenario::valor("SELECT CH_RELATOCLIENTE FROM CHAMADOS WHERE CH_EMP = '1' AND CH_CODIGO = 6"), "O SEIS");
}

TEST_F(SalvaChamado, AnexoIlegivelNaHoraDeSalvarNaoDeixaNenhumaLinha)
{
    cenario::produto("P1", "CABO DE REDE", "10");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 3, "SUPORTE", "MARIA", "COM ANEXO");
    const QString bom = arquivo("bom.txt", "conteudo");
    const QString some = arquivo("some.pdf", "%PDF");
    solta({bom, some});
    // The file is deleted after it was attached, so the drop succeeds and the failure comes only
    // when the save reads the contents. Deleting it before solta() would exercise a different
    // check.
    QFile::remove(some);
    roteiro.expect(Icon::Critical, u"Atenção", "O arquivo " + some + " não pode ser lido.\nO chamado não foi gravado.",
                   Button::Ok);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    // The first file is readable and could have been written before the second one fails. Finding
    // no row in any table shows that the whole save is given up and not just the bad attachment.
    for (const char* t : {"CHAMADOS", "PRODUTOS_CHAMADO", "ARQUIVOS_CHAMADO"})
        EXPECT_EQ(cenario::valor(QString("SELECT COUNT(*) FROM ") + t), "0") << t;
}

// The chain of an initial installation: VPN and backup, migration, SAT; it
// ends once the SAT question is answered.
TEST_F(SalvaChamado, CadeiaDeInstalacaoTerminaNaPerguntaDoSat)
{
    cenario::produto("P1", "CABO DE REDE", "10");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 3, "INSTALACAO INICIAL DO SISTEMA", "JOSE", "INSTALAR");
    // Two units at 10,00 give the 20,00 of the confirmation. The line and the attached file are
    // there to be followed through the chain, where each related call must get its own copy.
    adiciona(roteiro, "P1", "2", "CABO DE REDE", "20,00", "Você confirma a seleção de 2 CABO DE REDE no valor de 20,00 ?");
    QTest::keyClick(w("TXTCODIGO"), Qt::Key_F3);
    solta({arquivo("contrato.txt", "assinado")});
    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    // The chain's question comes after the success notice: the call is already stored by then, and
    // the answer only decides what the form is filled with next.
    roteiro.expect(Icon::Question, u"Atenção", "Deseja abrir os chamados de VPN e Backup ?", Button::Yes, Button::No);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    // The code is emptied while the customer stays. That makes the next click on save a new call
    // with the next number; with the old code still there it would be a change to the installation
    // call.
    EXPECT_EQ(texto("TXTCODIGO"), "");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "3");
    EXPECT_EQ(w<QComboBox>("CMBTIPOCHAMADA")->currentText(), "CONFIGURACAO SISTEMA/HARDWARE");
    EXPECT_EQ(w<QComboBox>("CMBSUBCHAMADA")->currentText(), "BACKUP / VPN");
    EXPECT_TRUE(w("CMBSUBCHAMADA")->isVisibleTo(&form()));
    EXPECT_EQ(w<QComboBox>("cmbCanalAtendimento")->currentText(), "INTERNO");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "VPN E BACKUP");
    EXPECT_EQ(QApplication::focusWidget(), w("cmbTecnico"));
    // This state lets the form tell a call prefilled by the chain from one the operator began, and
    // the prefilled one needs no more than the save button: the location JOSE is carried over from
    // the first call.
    EXPECT_TRUE(form().chamadoRelacionado());

    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    // Answering No to the migration does not end the chain but moves on to the SAT question within
    // the same save. A Yes fills the form and stops the questions until that call is saved.
    roteiro.expect(Icon::Question, titulo(), "Deseja abrir o chamado de MIGRAÇÃO?", Button::No, Button::No);
    roteiro.expect(Icon::Question, titulo(), "Deseja abrir o chamado de SAT?", Button::Yes, Button::No);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    EXPECT_EQ(w<QComboBox>("CMBTIPOCHAMADA")->currentText(), "SAT/CONFIGURACAO");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "SAT/CONFIGURACAO");

    salva(roteiro);   // no question after the SAT answer
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGO"), "") << "cleared";
    // The channel tells the calls apart: it is empty in the first, where the operator chose none,
    // and INTERNO in the two that the chain filled in. Location and customer are the same in all
    // three.
    EXPECT_EQ(cenario::linhas("SELECT CH_CODIGO, CH_CODIGOCLIENTE, CH_TIPOCHAMADA, CH_TIPOSUBCHAMADA, "
                              "CH_CANAL_ATENDIMENTO, CH_LOCALIZACAO FROM CHAMADOS ORDER BY CH_CODIGO"),
              (QStringList {"1|3|INSTALACAO INICIAL DO SISTEMA|||JOSE",
                            "2|3|CONFIGURACAO SISTEMA/HARDWARE|BACKUP / VPN|INTERNO|JOSE",
                            "3|3|SAT/CONFIGURACAO||INTERNO|JOSE"}));
    // The related calls carry copies of the lines and the files.
    EXPECT_EQ(cenario::linhas("SELECT prodch_chamado, prodch_prod, prodch_qtd, prodch_total FROM PRODUTOS_CHAMADO "
                              "ORDER BY prodch_chamado"),
              (QStringList {"1|P1|2|20", "2|P1|2|20", "3|P1|2|20"}));
    EXPECT_EQ(cenario::linhas("SELECT ACH_CODIGO, ACH_ITEM, ACH_DADOS FROM ARQUIVOS_CHAMADO ORDER BY ACH_CODIGO"),
              (QStringList {"1|1|assinado", "2|1|assinado", "3|1|assinado"}));

    // A new initial installation starts the chain again; No to every question clears the call.
    preenche(roteiro, 3, "INSTALACAO INICIAL DO SISTEMA", "JOSE", "OUTRA INSTALACAO", 3);
    anexos()->clear();
    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    roteiro.expect(Icon::Question, u"Atenção", "Deseja abrir os chamados de VPN e Backup ?", Button::No, Button::No);
    roteiro.expect(Icon::Question, titulo(), "Deseja abrir o chamado de MIGRAÇÃO?", Button::No, Button::No);
    roteiro.expect(Icon::Question, titulo(), "Deseja abrir o chamado de SAT?", Button::No, Button::No);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "");
}

TEST_F(SalvaChamado, ImprimeAoSalvarQuandoAConfiguracaoPede)
{
    // The setting has to be in place before the form is opened here. The fixture leaves CONFIGURA
    // empty, and without this row the print question does not appear, which is why the other tests
    // do not script it.
    cx().executa("INSERT INTO CONFIGURA (CONF_IMPRIME_CHAMADO_AO_SALVAR) VALUES ('S')");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 3, "SUPORTE", "MARIA", "IMPRIMIR");
    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    roteiro.expect(Icon::Question, u"Atenção", "Deseja imprimir o chamado ?", Button::No, Button::No);
    clica("CMDSALVAR");
    roteiro.verifyDone();
}

// ---- The SMS queue on a second database of the test server ----------------------

struct SmsChamado : SalvaChamado {
    // Derived from the test database's own name so that runs using different test databases do not
    // share a queue. Database and user are created by the constructor and dropped by the
    // destructor.
    QString banco = testsupport::BancoDeTeste::instancia().nome() + "_sms";
    // Users belong to the whole server and not to one database, so the process number keeps two
    // runs at the same time from dropping each other's user.
    QString usuario = QString("sms%1").arg(QCoreApplication::applicationPid());
    // Made of characters that separate or quote values in a connection text. If they were not
    // escaped, the login would fail and the queue would stay empty, so the rows found by the first
    // SMS test also prove that the password arrived whole.
    const QString senha = "s;m}s=1{";
    QStringList avisosDoLog;
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture the
    // fixture and reaches it through this static pointer instead. It allows one live SmsChamado at
    // a time, which holds because tests of one process run one after another.
    static inline SmsChamado* atual = nullptr;
    QtMessageHandler anterior = nullptr;

    SmsChamado()
    {
        core::Conexao& adm = testsupport::BancoDeTeste::instancia().admin();
        // A run that was interrupted never reached the destructor and may have left the database
        // behind; without the IF EXISTS drops here and for the user, the CREATE statements would
        // fail.
        adm.executa("DROP DATABASE IF EXISTS `" + banco + "`");
        adm.executa("CREATE DATABASE `" + banco + "` CHARACTER SET latin1");
        adm.executa("CREATE TABLE `" + banco + "`.SMS (sms_cod INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                    "sms_tel VARCHAR(20), sms_msg VARCHAR(500), sms_status VARCHAR(2), sms_user VARCHAR(100), "
                    "sms_data DATETIME)");
        adm.executa("DROP USER IF EXISTS '" + usuario + "'@'127.0.0.1'");
        adm.executa("CREATE USER '" + usuario + "'@'127.0.0.1' IDENTIFIED BY '" + senha + "'");
        // The form's user may insert and nothing else. A queue code that needs to read the table,
        // for instance to work out the next number, would fail here; fila() reads through the
        // administrator's connection for the same reason.
        adm.executa("GRANT INSERT ON `" + banco + "`.* TO '" + usuario + "'@'127.0.0.1'");
        const auto s = testsupport::servidorDeTeste();
        platform::Instalacao::setValor(helpdesk::chavesSms::Servidor, s.host);
        platform::Instalacao::setValor(helpdesk::chavesSms::Porta, s.porta);
        platform::Instalacao::setValor(helpdesk::chavesSms::Banco, banco);
        platform::Instalacao::setValor(helpdesk::chavesSms::Usuario, usuario);
        platform::Instalacao::setValor(helpdesk::chavesSms::Senha, senha);   // an older setting, in the clear
        platform::Instalacao::setValor(helpdesk::chavesSms::Assinatura, "www.tovin.test Campinas 1933334444");
        platform::Instalacao::setValor(helpdesk::chavesSms::Remetente, "sms@tovin.test");
        platform::Instalacao::setValor(helpdesk::chavesSms::CelularEquipe, "(19) 99999-0000");
        platform::Instalacao::setValor(helpdesk::chavesSms::TempoConexao, "2");
        cenario::cliente(4, "JOAQUIM DA SILVA XAVIER TIRADENTES");
        // The two numbers decide who gets the message. Customer 4 has eleven digits with a 9 after
        // the area code, a mobile; customer 3 has ten, a landline, and so the message goes to the
        // team's mobile instead.
        cx().executa("UPDATE CLIENTES SET CLITELTRAB = '(11) 9 8765-4321' WHERE CLICOD = 4");
        cx().executa("UPDATE CLIENTES SET CLITELTRAB = '(11) 3333-4444' WHERE CLICOD = 3");
        // Set before the handler is installed, because any message logged from then on
        // dereferences it. The destructor goes the other way round: it restores the old handler
        // first and clears the pointer after.
        atual = this;
        anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            atual->avisosDoLog << m;
        });
    }
    ~SmsChamado() override
    {
        qInstallMessageHandler(anterior);
        atual = nullptr;
        core::Conexao& adm = testsupport::BancoDeTeste::instancia().admin();
        adm.executa("DROP DATABASE IF EXISTS `" + banco + "`");
        adm.executa("DROP USER IF EXISTS '" + usuario + "'@'127.0.0.1'");
    }
    // The queue in the order it was written, one row a text with its columns joined by a bar.
    // Ordering by the automatic key makes the comparison depend on the order of the saves.
    QStringList fila()
    {
        QStringList l;
        for (core::Registros r = testsupport::BancoDeTeste::instancia().admin().consulta(
                 "SELECT sms_tel, sms_msg, sms_status, sms_user, CAST(sms_data AS CHAR) FROM `" + banco
                 + "`.SMS ORDER BY sms_cod");
             !r.eof(); r.proximo())
            l << QStringList {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)}.join('|');
        return l;
    }
};

TEST_F(SmsChamado, FilaNoOutroBancoPorTipoETelefone)
{
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 4, "VISITA", "MARIA", "VISITA TECNICA");
    salva(roteiro);
    roteiro.verifyDone();
    preenche(roteiro, 3, "VISITA", "MARIA", "OUTRA VISITA");
    salva(roteiro);
    roteiro.verifyDone();
    preenche(roteiro, 4, "SUPORTE", "MARIA", "SEM SMS", 1);
    salva(roteiro);
    roteiro.verifyDone();
    // Two rows for three calls, as SUPORTE sends nothing. The name is cut to 20 characters, which
    // leaves JOAQUIM DA SILVA XAV, and the telephone is reduced to its digits. For the customer
    // without a mobile the text changes too: it tells the team that the notice of call 2 was not
    // sent.
    EXPECT_EQ(fila(), (QStringList {"11987654321|JOAQUIM DA SILVA XAV Seu chamado foi aberto! Anote Numero da sua O.S N° 1 "
                                    "www.tovin.test Campinas 1933334444|TP|sms@tovin.test|2024-05-20 09:30:00",
                                    "19999990000|CLIENTE TRES Prob. Cad. do Cel. O.S N° 2 Não foi enviada "
                                    "www.tovin.test Campinas 1933334444|TP|sms@tovin.test|2024-05-20 09:30:00"}));

    // The password went sealed into the settings file and never to the log.
    QFile ini(amb.instalacao());
    // Read from disk after the saves, since it is the use of the setting that turns the clear
    // password into a sealed one. The shorter piece is searched as well, so that a password
    // written only in part or with its tail escaped is also found.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray conteudo = ini.readAll();
    EXPECT_FALSE(conteudo.contains(senha.toUtf8()));
    EXPECT_FALSE(conteudo.contains("s;m}s"));
    EXPECT_TRUE(core::EhCifrado(platform::Instalacao::valor(helpdesk::chavesSms::Senha)));
    for (const QString& l : avisosDoLog)
        EXPECT_FALSE(l.contains("s;m}s")) << l.toStdString();
}

TEST_F(SmsChamado, BancoDoSmsForaDoArGravaOChamadoEAvisa)
{
    cenario::produto("P1", "CABO DE REDE", "10");
    // This address belongs to a block reserved for documentation, so no server is expected to
    // answer there and the connection has to run into its time-out.
    platform::Instalacao::setValor(helpdesk::chavesSms::Servidor, "192.0.2.1");
    platform::Instalacao::setValor(helpdesk::chavesSms::Porta, "3306");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 4, "VISITA", "MARIA", "SEM SMS NO AR");
    adiciona(roteiro, "P1", "1", "CABO DE REDE", "10,00", "Você confirma a seleção de 1 CABO DE REDE no valor de 10,00 ?");
    QTest::keyClick(w("TXTCODIGO"), Qt::Key_F3);
    solta({arquivo("foto.jpg", "JPEG")});
    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    // The SMS error follows the success notice: the call is stored first and a failing queue
    // cannot take it back. The message names database, server and port, but neither the user nor
    // the password.
    roteiro.expect(Icon::Critical, u"Atenção",
                   "Não foi possível conectar ao banco de dados do SMS (" + banco
                       + " em 192.0.2.1:3306).\nFalha ao gerar SMS.",
                   Button::Ok);
    QElapsedTimer relogio;
    relogio.start();
    clica("CMDSALVAR");
    // The time-out is set to 2 seconds by the fixture. The wide limit leaves room for a slow
    // machine and still fails if the form falls back to a much longer default wait.
    EXPECT_LT(relogio.elapsed(), 15000) << "within the connection time-out";
    roteiro.verifyDone();
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS"), "1");
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM PRODUTOS_CHAMADO"), "1");
    EXPECT_EQ(cenario::valor("SELECT ACH_DADOS FROM ARQUIVOS_CHAMADO"), "JPEG");
    EXPECT_EQ(fila(), QStringList {});

    // A server name that would add attributes to the connection text is refused as it is.
    platform::Instalacao::setValor(helpdesk::chavesSms::Servidor, "127.0.0.1;DATABASE=outra");
    // The call is again stored before the SMS fails, so the count rises to 2. Only the last line
    // of the message is compared, as the part before it depends on how the name was refused.
    preenche(roteiro, 4, "VISITA", "MARIA", "OUTRO", 1);
    roteiro.expect(Icon::Information, u"ATENÇÃO", REALIZADO, Button::Ok);
    roteiro.expect(Icon::Critical, u"Atenção", testsupport::contendo("\nFalha ao gerar SMS."), Button::Ok);
    clica("CMDSALVAR");
    roteiro.verifyDone();
    EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM CHAMADOS"), "2");
}

// ---- E-mails through the loopback SMTP peer --------------------------------------------

struct EmailChamado : SalvaChamado {
    testsupport::PeerSmtp peer;
    EmailChamado()
    {
        // The SMTP password is stored enciphered, the way the form expects to find it; the values
        // are bound as parameters, so no character in them can break the statement.
        cx().executa("INSERT INTO CONFIGURA (CONF_EMAIL_SERVIDOR_SMTP, CONF_EMAIL_USUARIO_SMTP, CONF_EMAIL_SENHA_SMTP) "
                     "VALUES (?, ?, ?)",
                     {peer.servidor(), peer.usuario(), core::Cifra(peer.senha())});
        peer.confiaNoCertificado();
        platform::Instalacao::setValor("TEMPO_TOTAL_SMTP", "20");
        // Two addresses in one field, separated by a semicolon, must become two recipients. MARIA
        // has a different address in each of her two fields, which shows which one a forecast mail
        // uses: SHEMAIL and not SHEND.
        cx().executa("UPDATE SENHA_ABERTURA SET SHEND = 'jose@tovin.test;chefe@tovin.test', "
                     "SH_RECEBE_EMAIL_CHAMADO = 'S' WHERE SHNOM = 'JOSE'");
        cx().executa("UPDATE SENHA_ABERTURA SET SHEND = 'maria@tovin.test', SH_RECEBE_EMAIL_CHAMADO = 'S', "
                     "SHEMAIL = 'maria.previsao@tovin.test' WHERE SHNOM = 'MARIA'");
    }
    // The check sits in SetUp because a fatal assertion cannot be used in a constructor. When it
    // fails, GoogleTest skips the test body, so no test waits for a peer that never started.
    void SetUp() override { ASSERT_TRUE(peer.pronto()) << peer.erro().toStdString(); }
    // The body received, its line breaks as "\n" and without the break the transport ends it with.
    static QString corpo(const QJsonObject& m)
    {
        // "A\r\nB\r\n" becomes "A\nB". All line breaks at the end are removed, not just one, so an
        // extra empty line at the end of a body would not be noticed by these comparisons.
        QString c = m.value("corpo").toString().replace("\r\n", "\n");
        while (c.endsWith('\n'))
            c.chop(1);
        return c;
    }
};

TEST_F(EmailChamado, NovoResponsavelRecebeNosDoisEnderecosEOsOutrosCasosNao)
{
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    preenche(roteiro, 3, "SUPORTE", "JOSE", "SEM REDE");
    salva(roteiro);
    roteiro.verifyDone();
    auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 1);
    QStringList rcpt = textos(ms[0].value("rcpt_tos"));
    // Sorted because only the set of recipients matters; the order in which the addresses are
    // handed to the server is not part of the rule.
    rcpt.sort();
    EXPECT_EQ(rcpt, (QStringList {"chefe@tovin.test", "jose@tovin.test"}));
    EXPECT_EQ(ms[0].value("assunto").toString(), "NOVO CHAMADO Nº1");
    EXPECT_EQ(corpo(ms[0]).toStdString(), "Ola, voce recebeu um novo chamado! \nCLIENTE: 3 - CLIENTE TRES\nRELATIVO AO CHAMADO 1\n\n"
                            "SEM REDE");

    // The location unchanged since loading: no mail.
    carrega(1);
    // JOSE is still the location and still wants mail, so it is the change of location that sends
    // it and not the save itself.
    salva(roteiro, ALTERADO);
    roteiro.verifyDone();
    // The operator of the search tab's location filter: no mail either.
    roteiro.expect(Icon::Critical, u"ATENÇÃO", u"NÃO FOI ENCONTRADO NENHUM REGISTRO PARA ESTA PESQUISA", Button::Ok);
    aba(2);
    roteiro.verifyDone();
    aba(0);
    // A precondition of the case: opening the search tab left its filter on MARIA. If it held
    // another name, the save below would test an ordinary change of location, and the missing mail
    // would mean something else.
    ASSERT_EQ(w<QComboBox>("cmblocalizacaoconsulta")->currentText(), "MARIA");
    carrega(1);
    escolhe("cmbTecnico", "MARIA");
    salva(roteiro, ALTERADO);
    roteiro.verifyDone();
    // Counts the mails since the start: just the first one. The change from JOSE to MARIA sent
    // nothing although MARIA is set to receive mails.
    EXPECT_EQ(peer.mensagens().size(), 1);
}

TEST_F(EmailChamado, TerceiraMudancaDePrevisaoLevaAsDuasAnteriores)
{
    cenario::chamado({.codigo = 5, .cliente = 3, .previsao = "2024-05-25", .relato = "LENTO"});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    const std::pair<const char*, const char*> mudancas[] = {
        {"27/05/2024", "PECA EM FALTA"}, {"29/05/2024", "TECNICO DOENTE"}, {"31/05/2024", "CLIENTE VIAJOU"}};
    // The call is loaded again each time because a successful save clears the form, and so each
    // change starts from the date stored by the one before: 25 to 27, 27 to 29, 29 to 31. Three
    // rounds are the fewest that give a history of more than one entry.
    for (const auto& [data, motivo] : mudancas) {
        carrega(5);
        previsao()->setText(data);
        roteiro.expect(Icon::Question, u"Atenção", PERGUNTA_PREVISAO, Button::Yes, Button::No);
        roteiro.expectInput(MOTIVO_PREVISAO, QString(motivo));
        salva(roteiro, ALTERADO);
        roteiro.verifyDone();
    }
    const auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 3);
    EXPECT_EQ(textos(ms[2].value("rcpt_tos")), QStringList {"maria.previsao@tovin.test"});
    EXPECT_EQ(ms[2].value("assunto").toString(), "ALTERACAO NA PREVISAO DO CHAMADO Nº5");
    // The first change has nothing before it, so the history heading is left out altogether and
    // the body ends with the report.
    EXPECT_EQ(corpo(ms[0]).toStdString(), "A PREVISAO DO CHAMADO 5 FOI ALTERADA! \nCLIENTE: 3 - CLIENTE UM\n\n"
                            "PREVISAO ALTERADA DE: 25/05/2024   PARA: 27/05/2024\nPOR: MARIA em 20/05/2024 as 09:30:00\n"
                            "MOTIVO: PECA EM FALTA\n\n\nRELATO:\nLENTO");
    // The history lists the two earlier changes, oldest first, and leaves out the current one,
    // which already stands at the top. In its entries the reason comes before the operator, the
    // reverse of the top part, so the two blocks cannot share one template.
    EXPECT_EQ(corpo(ms[2]).toStdString(), "A PREVISAO DO CHAMADO 5 FOI ALTERADA! \nCLIENTE: 3 - CLIENTE UM\n\n"
                            "PREVISAO ALTERADA DE: 29/05/2024   PARA: 31/05/2024\nPOR: MARIA em 20/05/2024 as 09:30:00\n"
                            "MOTIVO: CLIENTE VIAJOU\n\n\nRELATO:\nLENTO\n\n\nHISTORICO DE ALTERAÇÃO: \n"
                            "PREVISAO ALTERADA DE: 25/05/2024   PARA: 27/05/2024\nMOTIVO: PECA EM FALTA\n"
                            "POR: MARIA em 20/05/2024 as 09:30:00\n\n"
                            "PREVISAO ALTERADA DE: 27/05/2024   PARA: 29/05/2024\nMOTIVO: TECNICO DOENTE\n"
                            "POR: MARIA em 20/05/2024 as 09:30:00");
}

// ---- Excluding, reactivating and reopening ------------------------------------------------

TEST_F(SalvaChamado, ExcluiSoOChamadoCarregadoComMotivo)
{
    cenario::chamado({.codigo = 7, .cliente = 3, .relato = "O SETE"});
    // An old note in the same column that receives the exclusion's reason. It shows that the
    // refused and cancelled attempts leave it alone and that a completed exclusion replaces it
    // instead of adding to it.
    cx().executa("UPDATE CHAMADOS SET CH_OBSERVACAO = 'NOTA ANTIGA' WHERE CH_CODIGO = 7");
    cenario::chamado({.empresa = 2, .codigo = 7, .cliente = 3, .relato = "O SETE DA OUTRA"});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    const QString semRegistro = "ANTES DE REALIZAR A EXCLUSÃO VOCÊ DEVE SELECIONAR UM REGISTRO";
    const QString motivo = "EM POUCAS PALAVRAS DESCREVA O MOTIVO PARA A EXCLUSÃO DO REGISTRO";
    const QString situacoes = "SELECT CH_EMP, CH_STATUS, CH_OBSERVACAO FROM CHAMADOS ORDER BY CH_EMP";
    const QStringList intactas {"1|A|NOTA ANTIGA", "2|A|"};
    // The call 7 exists, so the last case fails only because it was not loaded with Enter. "7A"
    // must not be read as the number 7 either.
    for (const char* codigo : {"", "7A", "7"}) {   // empty, lettered, typed but not loaded
        SCOPED_TRACE(codigo);
        digita("TXTCODIGO", codigo);
        roteiro.expect(Icon::None, titulo(), semRegistro, Button::Ok);
        clica("cmdexclui");
        roteiro.verifyDone();
        EXPECT_EQ(cenario::linhas(situacoes), intactas);
    }

    // Loaded: No to the question, then a cancelled reason: nothing excluded.
    carrega(7);
    // Both clicks work on one carrega(): giving up, at the question or at the reason, keeps the
    // call loaded. Dismissing the prompt ends the exclusion at once, whereas an empty reason,
    // tried further down, brings a notice and the prompt again.
    roteiro.expect(Icon::Question, titulo(), "DESEJA INUTILIZAR ESTE REGISTO?", Button::No, Button::No);
    clica("cmdexclui");
    roteiro.expect(Icon::Question, titulo(), "DESEJA INUTILIZAR ESTE REGISTO?", Button::Yes, Button::No);
    roteiro.expectInput(motivo, std::nullopt);
    clica("cmdexclui");
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhas(situacoes), intactas);

    // An empty reason asked again; a reason with quotes stored as typed.
    roteiro.expect(Icon::Question, titulo(), "DESEJA INUTILIZAR ESTE REGISTO?", Button::Yes, Button::No);
    roteiro.expectInput(motivo, QString(""));
    roteiro.expect(Icon::None, titulo(), "É OBRIGATÓRIO O PREENCHIMENTO  DO CAMPO MOTIVO, POR FAVOR PREENCHA", Button::Ok);
    roteiro.expectInput(motivo, QString("CLIENTE 'DESISTIU' \"HOJE\""));
    roteiro.expect(Icon::None, titulo(),
                   "O REGISTO FOI INUTILIZADO COM SUCESSO, SENDO POSSÍVEL SUA REATIVAÇÃO POSTERIORMENTE!", Button::Ok);
    clica("cmdexclui");
    roteiro.verifyDone();
    // Excluding keeps the row and only sets its status to I, with the reason in place of the old
    // note. The call 7 of firm 2 stays open, so the update goes by firm and code.
    EXPECT_EQ(cenario::linhas(situacoes), (QStringList {"1|I|CLIENTE 'DESISTIU' \"HOJE\"", "2|A|"}));
    EXPECT_EQ(texto("TXTCODIGO"), "");

    // Enter on the excluded call's code offers the reactivation: No leaves it, Yes opens and loads it.
    roteiro.expect(Icon::Question, titulo(), "O REGISTRO SELECIONADO ENCONTRA-SE INUTILIZADO, DESEJA REATIVAR O REGISTRO",
                   Button::No, Button::No);
    carrega(7);
    roteiro.verifyDone();
    // After No the code is emptied as well, so the excluded call is not left on the screen as if
    // it were loaded.
    EXPECT_EQ(texto("TXTCODIGO"), "");
    EXPECT_EQ(cenario::valor("SELECT CH_STATUS FROM CHAMADOS WHERE CH_EMP = '1'"), "I");
    roteiro.expect(Icon::Question, titulo(), "O REGISTRO SELECIONADO ENCONTRA-SE INUTILIZADO, DESEJA REATIVAR O REGISTRO",
                   Button::Yes, Button::No);
    roteiro.expect(Icon::None, titulo(), "O REGISTRO FOI REATIVADO COM SUCESSO!", Button::Ok);
    carrega(7);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGO"), "7");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "O SETE");
    // Reactivating sets the status back to A but does not restore the old note: the reason of the
    // exclusion stays in the column.
    EXPECT_EQ(cenario::linhas(situacoes), (QStringList {"1|A|CLIENTE 'DESISTIU' \"HOJE\"", "2|A|"}));
}

TEST_F(SalvaChamado, FechadoDoHistoricoReabertoNoSim)
{
    cenario::chamado({.codigo = 11, .cliente = 3, .situacao = "F", .tecnico = "JOSE", .relato = "TROCA DE PECA",
                      .laudo = "TROCADA", .fechamento = "2024-05-12"});
    cenario::chamado({.empresa = 2, .codigo = 11, .cliente = 3, .situacao = "F"});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    // The 0 says that there is a history but no open call in it: the closed call 11 fills the
    // grid, and neither of the two notices appears.
    cliente(roteiro, 3, 0);
    auto* historico = w<core::Grade>("GRIDHISTORICO");
    ASSERT_EQ(cenario::linhasDaGrade(historico).size(), 1);
    const QString situacoes = "SELECT CH_EMP, CH_STATUS, CH_TECNICO, CH_LAUDOTECNICO, CAST(CH_DATAFECHAMENTO AS CHAR) "
                              "FROM CHAMADOS ORDER BY CH_EMP";
    // No comes first on purpose. The second double click can only bring the reopening question
    // again if the first answer left the call closed and still in the grid.
    for (const Button resposta : {Button::No, Button::Yes}) {
        // The order of the three is part of the check: the modal window opens first, then the
        // print question, and the reopening is offered even though printing was declined.
        roteiro.expectModal("frmmsgbox");
        roteiro.expect(Icon::Question, u"Atenção", u"Deseja imprimir o chamado selecionado?", Button::No, Button::No);
        roteiro.expect(Icon::Question, u"Atenção", u"Deseja reabrir o chamado 11 ?", resposta, Button::No);
        // The fixed rows are the headings, so their count is the index of the first data row, the
        // only one here.
        testsupport::duploClique(*historico, historico->FixedRows());
        roteiro.verifyDone();
    }
    // Reopening touches the status alone. Technician, report and closing date stay as they were at
    // the closing, so an open call can carry a closing date, and code that looks for closed calls
    // has to go by the status.
    EXPECT_EQ(cenario::linhas(situacoes),
              (QStringList {"1|A|JOSE|TROCADA|2024-05-12", "2|F|||0000-00-00"}));
    EXPECT_EQ(texto("TXTCODIGO"), "11");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "TROCA DE PECA");
}

} // namespace
