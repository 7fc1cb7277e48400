// The first tab of the helpdesk form: Enter in the call code and loading a
// call, the customer and the history, the type lists, the report box and
// "Follow".
#include "cenariochamados.h"

#include "widgets/mascara.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using cenario::Chamado;
using cenario::cx;
using cenario::empresa;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

constexpr int VERMELHO = 0x0000FF;   // colour numbers: red + 256 green + 65536 blue
constexpr int VERDE = 0x00FF00;

// Fixture for the tests of this tab. Its helpers reach widgets by object name and send keys
// straight to them, so a test names the box and need not focus it first.
struct AbreChamado : cenario::Chamados {
    void enter(const char* onde) { QTest::keyClick(w(onde), Qt::Key_Return); }
    core::Grade* historico() { return w<core::Grade>("GRIDHISTORICO"); }
    QString lista(const char* nome) { return w<QComboBox>(nome)->currentText(); }
    // The text and background colours of a grid row's first and last cells
    // ("texto/fundo"), -1 for a cell left in the grid's own colours.
    static QString cores(core::Grade* g, int linha)
    {
        // The colours are read from the grid's current cell, so each pass moves it first and the
        // grid is left on the last column of the row asked for. A green row on black reads
        // "65280/0 65280/0".
        QStringList l;
        for (int c : {0, g->Cols() - 1}) {
            g->setRow(linha);
            g->setCol(c);
            l << QString::number(g->CellForeColor()) + "/" + QString::number(g->CellBackColor());
        }
        return l.join(' ');
    }
    // The customer search of F2 and of an empty customer code, left without a choice.
    static void pesquisaDeClientesSemEscolha(ScriptedInteraction& r)
    {
        // The shared search result is emptied before the dialog is rejected, so nothing picked in
        // an earlier search can pass for a choice made here.
        r.expectModal("FrmPesquisaAvancada2", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "PESQUISA DE CLIENTES");
            core::RESULTADO_PESQUISA_AVANCADA().clear();
            return int(QDialog::Rejected);
        });
    }
};

// Runs one form through seven codes typed in a row without reopening it. Each case starts from
// what the one before left on screen, so the table also checks that old data is cleared.
TEST_F(AbreChamado, EnterNoCodigoPorSituacaoDoChamadoDaEmpresa)
{
    empresa({1});
    empresa({2, "Outra", "22.222.222/0001-22", "222"});
    cenario::operador(8, "JOSE");
    cenario::cliente(3, "CLIENTE TRES");
    // Three situations for the same customer and firm: 10 is excluded ("I"), 11 is closed ("F")
    // and 12 keeps the scenario's default, which the history shows as "A", open.
    cenario::chamado({.codigo = 10, .cliente = 3, .situacao = "I"});
    cenario::chamado({.codigo = 11, .cliente = 3, .situacao = "F", .abertura = "2024-05-02", .atendente = "ANA",
                      .tecnico = "JOSE", .relato = "TROCA DE PEÇA", .fechamento = "2024-05-03"});
    cenario::chamado({.codigo = 12, .cliente = 3, .abertura = "2024-05-15", .previsao = "2024-05-25",
                      .localizacao = "JOSE", .subtipo = "REDE", .canal = "TELEFONE", .relato = "SEM ACESSO A REDE",
                      .plantao = "S", .osInterna = "OS-77", .nomeCliente = "CLIENTE TRES (NA EPOCA)",
                      .cidade = "CAMPINAS", .telefone = "1930304040"});
    // The other firm's calls: the same code and one the first firm lacks.
    cenario::chamado({.empresa = 2, .codigo = 12, .cliente = 3, .nomeCliente = "DE OUTRA EMPRESA"});
    cenario::chamado({.empresa = 2, .codigo = 13, .cliente = 3});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    ASSERT_EQ(rotulo("lblEmitenteNome"), "PADARIA ESTRELA");

    // The history expected for call 12: its customer's calls of firm 1, the open one before the
    // closed one. Excluded call 10 is missing, and so is firm 2's call 12.
    const QStringList historicoDoDoze {"12>A|15/05/2024|MARIA|SUPORTE|ABERTO|SEM TECNICO",
                                       "11>F|02/05/2024|ANA|SUPORTE|FECHADO|JOSE"};
    struct Caso {
        const char* digitado;
        QString mensagem;        // the refusal, error icon and "ATENÇÃO"
        bool pesquisa;           // the customer search opens
        QString codigoFica;
        QString nomeFica;
        QStringList historico;
        const char* foco;
        bool reativacao = false;   // an excluded call: the reactivation offered, answered No
    };
    // The order matters. Call 12 is loaded a second time so that 11 also starts from a filled form
    // and has to empty the code and the name. For 11 the history holds that call alone, with its
    // report where the type stands in the rows above. Code 13 exists for firm 2 but not for the
    // firm in use, so it leads to the customer search.
    const Caso casos[] = {
        {"12", "", false, "12", "CLIENTE TRES (NA EPOCA)", historicoDoDoze, "TXTDATA"},
        {"10", "", false, "", "", {}, "cmdnovo", true},
        {"12", "", false, "12", "CLIENTE TRES (NA EPOCA)", historicoDoDoze, "TXTDATA"},
        {"11", "", false, "", "", {"11>F|02/05/2024|ANA|TROCA DE PEÇA|FECHADO|JOSE"}, "cmdnovo"},
        {"13", "", true, "", "", {}, "TXTCODIGOCLIENTE"},
        {"1A", "CÓDIGO DE REGISTRO INVÁLIDO, VERIFIQUE", false, "", "", {}, "TXTCODIGO"},
        {"", "", false, "", "", {}, "TXTDATA"},
    };
    // The answers are queued before Enter is sent, because the dialogs open while the key press is
    // still being handled; an answer added afterwards would come too late.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        if (!c.mensagem.isEmpty())
            roteiro.expect(Icon::Critical, u"ATENÇÃO", c.mensagem, Button::Ok);
        if (c.pesquisa)
            pesquisaDeClientesSemEscolha(roteiro);
        if (c.reativacao)
            roteiro.expect(Icon::Question, titulo(),
                           u"O REGISTRO SELECIONADO ENCONTRA-SE INUTILIZADO, DESEJA REATIVAR O REGISTRO", Button::No,
                           Button::No);
        digita("TXTCODIGO", c.digitado);
        enter("TXTCODIGO");
        roteiro.verifyDone();
        EXPECT_EQ(texto("TXTCODIGO"), c.codigoFica);
        EXPECT_EQ(texto("TXTNOMECLIENTE"), c.nomeFica);
        EXPECT_EQ(cenario::linhasDaGrade(historico()), c.historico);
        // Focus is part of the result: a loaded call moves on to the date, a closed or excluded
        // one to the new-call button, and an invalid code stays in its box.
        EXPECT_EQ(QApplication::focusWidget(), w(c.foco));
    }
}

// Loads one call with nearly all its fields filled, then one with few, to check where each column
// lands and that the lists of the first do not stay on screen for the second.
TEST_F(AbreChamado, ChamadoAbertoPreencheATabComALinhaDoServidor)
{
    empresa({1});
    cenario::operador(8, "JOSE");
    cenario::cliente(3, "CLIENTE TRES");
    // The name stored in the call differs on purpose from the registered "CLIENTE TRES", so the
    // test can tell which of the two the form shows. The report has a line break that must survive
    // loading.
    cenario::chamado({.codigo = 12, .cliente = 3, .abertura = "2024-05-15", .previsao = "2024-05-25",
                      .localizacao = "JOSE", .subtipo = "REDE", .canal = "TELEFONE", .relato = "SEM ACESSO\nA REDE",
                      .plantao = "S", .osInterna = "OS-77", .nomeCliente = "CLIENTE TRES (NA EPOCA)",
                      .cidade = "CAMPINAS", .telefone = "1930304040"});
    cenario::chamado({.codigo = 14, .cliente = 3, .abertura = "2024-05-16", .relato = "SEM PREVISAO"});
    // The item numbers are stored as text, where "10" would sort before "2". The paths come after
    // a fixed prefix, one of them with extra blanks around it, and the third row belongs to firm 2
    // and must not be listed.
    cx().executa("INSERT INTO ARQUIVOS_CHAMADO (ACH_EMP, ACH_CODIGO, ACH_ITEM, ACH_INFO, ACH_TIPO, ACH_DADOS) VALUES "
                 "('1', '12', '2', ?, 'ARQUIVO: PDF', 'b'), ('1', '12', '10', ?, 'ARQUIVO: TXT', 'a'), "
                 "('2', '12', '3', ?, 'ARQUIVO: TXT', 'c')",
                 {"TERMINAL: CAIXA1 ANEXOU O ARQUIVO: C:\\DOCS\\B.PDF", "TERMINAL: CAIXA1 ANEXOU O ARQUIVO:  C:\\DOCS\\A.TXT ",
                  "TERMINAL: CAIXA1 ANEXOU O ARQUIVO: C:\\OUTRA.TXT"});
    cenario::produto("P1", "CABO DE REDE", "10");
    // Three product lines: one whose product is registered under another name, one whose product
    // no longer exists, and one of firm 2. Just the first may reach the grid.
    cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, prodch_dsc, "
                 "prodch_qtd, prodch_unit, prodch_total) VALUES ('12', '1', '01', 'P1', 'CABO', 3, 2.5, 7.5), "
                 "('12', '1', '02', 'SUMIU', 'APAGADO', 1, 9, 9), ('12', '2', '01', 'P1', 'CABO', 1, 1, 1)");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    digita("TXTCODIGO", "12");
    enter("TXTCODIGO");
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTDATA"), "15/05/2024");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "3");
    EXPECT_EQ(texto("TXTNOMECLIENTE"), "CLIENTE TRES (NA EPOCA)");
    EXPECT_EQ(texto("TXTTELEFONE"), "1930304040");
    EXPECT_EQ(texto("TXTCIDADE"), "CAMPINAS");
    // The attendant comes from the scenario's default, while the technician list is filled from
    // the call's location, "JOSE", as this call names no technician.
    EXPECT_EQ(lista("CMBFUNCIONARIO"), "MARIA");
    EXPECT_EQ(lista("cmbTecnico"), "JOSE");
    EXPECT_EQ(lista("CMBTIPOCHAMADA"), "SUPORTE");
    EXPECT_EQ(lista("CMBSUBCHAMADA"), "REDE");
    EXPECT_EQ(lista("cmbCanalAtendimento"), "TELEFONE");
    EXPECT_TRUE(w<QCheckBox>("chkPlantao")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chkUrgente")->isChecked());
    EXPECT_EQ(texto("txtosinterna"), "OS-77");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "SEM ACESSO\nA REDE");
    // For an open call the closing-date box carries the forecast, here 2024-05-25.
    EXPECT_EQ(texto("TXTDTFECHAMENTO"), "25/05/2024");
    // The lines of products still registered, with the product's current name.
    EXPECT_EQ(cenario::linhasDaGrade(w<core::Grade>("GRIDPRODUTOS")),
              QStringList {"01|P1|CABO DE REDE|2,50|3|7,50|"});
    // The total covers the line shown, 3 x 2,50 = 7,50. The 9 of the line without a registered
    // product is not added.
    EXPECT_EQ(rotulo("lbltotal"), "7,50");
    auto* anexos = w<QListWidget>("lstFiles");
    QStringList entradas;
    for (int i = 0; i < anexos->count(); ++i)
        entradas << anexos->item(i)->text();
    // By item as a number (2 before 10), the path trimmed.
    EXPECT_EQ(entradas, (QStringList {"Arquivo(02): C:\\DOCS\\B.PDF", "Arquivo(10): C:\\DOCS\\A.TXT"}));

    // A call without a forecast shows today's date in the box.
    digita("TXTCODIGO", "14");
    enter("TXTCODIGO");
    EXPECT_EQ(texto("TXTDTFECHAMENTO"), "20/05/2024");
    // Call 14 has neither attachments nor products, so both lists must be emptied when it replaces
    // call 12.
    EXPECT_EQ(anexos->count(), 0);
    EXPECT_EQ(cenario::linhasDaGrade(w<core::Grade>("GRIDPRODUTOS")), QStringList {});
}

// Enter in the customer code: refusals lead to the customer search, while a blocked customer gets
// a warning and is accepted all the same.
TEST_F(AbreChamado, ClienteDoChamadoRecusasBloqueadoEVirgula)
{
    empresa({1});
    cenario::cliente(1, "SEM CHAMADOS");
    cenario::cliente(2, "INATIVO", "S");
    cenario::cliente(3, "EXCLUIDO", "N", "I");
    cenario::cliente(4, "BLOQUEADO");
    // The blocked customer gets a phone, a segment and a city of his own, so that the next
    // customer loaded shows whether these are replaced.
    cx().executa("UPDATE CLIENTES SET CLIBLQD = 'S', CLITEL = '1144445555', CLISEG = 'VAREJO', CLICID = 'SANTOS' "
                 "WHERE CLICOD = 4");
    cenario::cliente(12, "DOZE");
    cenario::chamado({.codigo = 1, .cliente = 12, .relato = "ABERTO"});
    // System 3 has status "I". It is linked to customer 12 like the other two, yet must be missing
    // from the system labels.
    cx().executa("INSERT INTO SISTEMAS (CODIGO, NOME, STATUS) VALUES (1, 'ERP', 'A'), (2, 'PDV', 'A'), (3, 'VELHO', 'I')");
    cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (12, 1), (12, 2), (12, 3)");
    cx().executa("INSERT INTO MODULOS (CODIGO, NOME, STATUS) VALUES (1, 'FISCAL', 'A')");
    cx().executa("INSERT INTO SISTEMAS_CLIENTES_MODULOS (CODIGO_CLIENTE, CODIGO_SISTEMA, CODIGO_MODULO) VALUES (12, 1, 1)");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);

    struct Caso {
        const char* digitado;
        QStringList mensagens;   // error icon, "ATENÇÃO", in order
        bool pesquisa;
        QString codigo, nome, telefone, cidade;
    };
    const QString semHistorico = QString("NENHUM HISTÓRICO ENCONTRADO PARA ESTE CLIENTE");
    // After each refusal the search is closed without a choice and all four boxes must be empty.
    // Customer 4 fills them, and customer 1 follows him so that a phone left over from 4 would
    // show.
    const Caso casos[] = {
        {"2", {"CLIENTE INATIVO."}, true, "", "", "", ""},
        {"3", {"CLIENTE INATIVO."}, true, "", "", "", ""},
        {"99", {"NENHUM CLIENTE ENCONTRADO."}, true, "", "", "", ""},
        {"", {"CLIENTE DO CHAMADO NÃO SELECIONADO, VERIFIQUE"}, true, "", "", "", ""},
        {"4", {"CLIENTE BLOQUEADO.", semHistorico}, false, "4", "BLOQUEADO", "1144445555", "SANTOS"},
        {"1", {semHistorico}, false, "1", "SEM CHAMADOS", "", "SAO PAULO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Messages are queued in the order they must appear: for customer 4 first the block, then
        // the missing history.
        for (const QString& m : c.mensagens)
            roteiro.expect(Icon::Critical, u"ATENÇÃO", m, Button::Ok);
        if (c.pesquisa)
            pesquisaDeClientesSemEscolha(roteiro);
        digita("TXTCODIGOCLIENTE", c.digitado);
        enter("TXTCODIGOCLIENTE");
        roteiro.verifyDone();
        EXPECT_EQ(texto("TXTCODIGOCLIENTE"), c.codigo);
        EXPECT_EQ(texto("TXTNOMECLIENTE"), c.nome);
        EXPECT_EQ(texto("TXTTELEFONE"), c.telefone);
        EXPECT_EQ(texto("TXTCIDADE"), c.cidade);
        // A refused code leaves the focus in the code box for another try; an accepted one moves
        // it to the name.
        EXPECT_EQ(QApplication::focusWidget(), w(c.pesquisa ? "TXTCODIGOCLIENTE" : "TXTNOMECLIENTE"));
    }
    // Customer 4 had the segment "VAREJO" and customer 1, loaded after him, has an empty one, so
    // the label must have been cleared.
    EXPECT_EQ(rotulo("lblSegmento"), "");

    // "1,2" is customer 12, with his systems, one open call and an empty report.
    roteiro.expect(Icon::None, titulo(), QString("Cliente com 1 O.S Aberta(s), verifique à listagem abaixo antes de abrir outra !!!"),
                   Button::Ok);
    digita("TXTCODIGOCLIENTE", "1,2");
    enter("TXTCODIGOCLIENTE");
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "12");
    EXPECT_EQ(texto("TXTNOMECLIENTE"), "DOZE");
    // Systems are parted by a backslash, which C++ writes doubled, and a system's module follows
    // it after an asterisk. PDV has no module, ERP has FISCAL, and inactive VELHO is left out.
    EXPECT_EQ(rotulo("lblsistema"), "PDV\\ ERP * FISCAL");
    EXPECT_EQ(rotulo("lblsistema2"), "Sistema: \\ PDV\\ ERP * FISCAL");
    EXPECT_EQ(cenario::linhasDaGrade(historico()).size(), 1);

    // A code with letters is emptied on leaving the box.
    digita("TXTCODIGOCLIENTE", "12x");
    // Moving the focus away is what triggers the check; no Enter is sent, so no message is
    // scripted.
    w("TXTNOMECLIENTE")->setFocus();
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "");
}

// Checks the history's order, its limit of 100 rows and its row colours, with 4 open calls, 146
// closed ones and one excluded.
TEST_F(AbreChamado, HistoricoCemLinhasAbertosPrimeiroECoresPelaPrevisao)
{
    empresa({1});
    cenario::cliente(5, "CINCO");
    // Call 4 stores "3" as its technician, and this employee row is what lets the history show
    // "PEDRO" instead of the code.
    cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM) VALUES (3, 'PEDRO')");
    // Open calls (the clock is at 20/05/2024): forecast yesterday, in two days,
    // in three days, none; the attendant "0" and an employee code as technician.
    cenario::chamado({.codigo = 1, .cliente = 5, .abertura = "2024-05-01", .previsao = "2024-05-19"});
    cenario::chamado({.codigo = 2, .cliente = 5, .abertura = "2024-05-02", .previsao = "2024-05-22"});
    cenario::chamado({.codigo = 3, .cliente = 5, .abertura = "2024-05-03", .previsao = "2024-05-23"});
    cenario::chamado({.codigo = 4, .cliente = 5, .abertura = "2024-05-04", .atendente = "0", .tecnico = "3"});
    // An excluded call with a later date than the open ones. If it were counted, the message would
    // say 5 open calls instead of 4, and it could show up among the first rows.
    cenario::chamado({.codigo = 300, .cliente = 5, .situacao = "I", .abertura = "2024-05-19"});
    QList<QVariantList> fechados;
    // Closed calls 100 to 245, one a day from 01/01/2023. The last, i = 145, is call 245 on
    // 26/05/2023, so a higher code also means a later opening date.
    for (int i = 0; i < 146; ++i)
        fechados.append({100 + i, QDate(2023, 1, 1).addDays(i).toString("yyyy-MM-dd")});
    cx().executaLote("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_STATUS, CH_DATAABERTURA, "
                     "CH_ATENDENTE, CH_TIPOCHAMADA) VALUES ('1', ?, 5, 'F', ?, 'ANA', 'SUPORTE')",
                     fechados);
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    roteiro.expect(Icon::None, titulo(), QString("Cliente com 4 O.S Aberta(s), verifique à listagem abaixo antes de abrir outra !!!"),
                   Button::Ok);
    digita("TXTCODIGOCLIENTE", "5");
    enter("TXTCODIGOCLIENTE");
    roteiro.verifyDone();
    const QStringList linhas = cenario::linhasDaGrade(historico());
    // 151 calls exist for this customer but the grid stops at 100 rows: the 4 open ones and the 96
    // newest closed ones, 245 down to 150.
    ASSERT_EQ(linhas.size(), 100);
    EXPECT_EQ(linhas.mid(0, 5), (QStringList {"4>A|04/05/2024|SEM ATENDENTE|SUPORTE|ABERTO|PEDRO",
                                             "3>A|03/05/2024|MARIA|SUPORTE|ABERTO|SEM TECNICO",
                                             "2>A|02/05/2024|MARIA|SUPORTE|ABERTO|SEM TECNICO",
                                             "1>A|01/05/2024|MARIA|SUPORTE|ABERTO|SEM TECNICO",
                                             "245>F|26/05/2023|ANA|SUPORTE|FECHADO|SEM TECNICO"}));
    EXPECT_EQ(linhas.last(), "150>F|20/02/2023|ANA|SUPORTE|FECHADO|SEM TECNICO");
    // Colours as the helper writes them: -1 is a cell left alone, and the coloured rows have a
    // black background, 0. Both %1 marks take the same number, so red gives "255/0 255/0".
    const QString plano = "-1/-1 -1/-1";
    const QString verde = QString("%1/0 %1/0").arg(VERDE);
    const QString vermelho = QString("%1/0 %1/0").arg(VERMELHO);
    core::Grade* g = historico();
    // Grid rows start at 1 below the heading, so row 1 is linhas[0], call 4, and row 5 is the
    // first closed call, 245. Rows 2 and 3 pin the limit between two days ahead, left plain, and
    // three days, green.
    EXPECT_EQ(cores(g, 1), plano) << "no forecast";
    EXPECT_EQ(cores(g, 2), verde) << "in three days";
    EXPECT_EQ(cores(g, 3), plano) << "in two days";
    EXPECT_EQ(cores(g, 4), vermelho) << "yesterday";
    EXPECT_EQ(cores(g, 5), verde) << "closed";
}

// The urgent box is hidden just when the call is urgent and the operator lacks the right to edit
// it; a call that is not urgent shows the box even without that right.
TEST_F(AbreChamado, UrgenteEscondidoSemODireitoDeEditarAUrgencia)
{
    empresa({1});
    cenario::cliente(1, "UM");
    cenario::chamado({.codigo = 20, .urgente = "S"});
    cenario::chamado({.codigo = 21});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    auto* urgente = w<QCheckBox>("chkUrgente");
    struct Caso {
        const char* edita;
        const char* codigo;
        bool visivel, marcado;
    };
    for (const Caso& c : {Caso {"N", "20", false, true}, Caso {"S", "20", true, true}, Caso {"N", "21", true, false}}) {
        SCOPED_TRACE(std::string(c.edita) + " " + c.codigo);
        // The right is changed while the form is open, so the test passes only if loading a call
        // reads it again instead of keeping the value from the opening.
        cx().executa("UPDATE SENHA_ABERTURA SET SHEDITA = ? WHERE SHNROPER = 7", {c.edita});
        digita("TXTCODIGO", c.codigo);
        enter("TXTCODIGO");
        // isVisibleTo asks whether the box itself is hidden within the form, whether or not the
        // form is on screen. The tick is checked apart, because a hidden box must still hold the
        // call's urgency.
        EXPECT_EQ(urgente->isVisibleTo(&form()), c.visivel);
        EXPECT_EQ(urgente->isChecked(), c.marcado);
    }
}

// "Follow" adds a blank line and a stamp with name, date and time to the report, leaving the
// cursor ready for the next note.
TEST_F(AbreChamado, FollowCarimbaOperadorDataEHora)
{
    empresa({1});
    cenario::operador(8, "JOSE");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    // The clock is fixed after the form opens, at a moment whose day and month have one digit: the
    // stamp must pad them, use a two-digit year and drop the 31 seconds.
    platform::fixaAgora(QDateTime(QDate(2019, 2, 7), QTime(14, 5, 31)));
    auto* relato = w<QPlainTextEdit>("TXTOBSERVACAO");
    clica("btnfollow");
    EXPECT_EQ(relato->toPlainText(), "") << "an empty report gets no stamp";

    // Blanks and line breaks at the end are removed before the stamp, so exactly one empty line
    // parts it from the text.
    relato->setPlainText("PROBLEMA NA IMPRESSORA  \n\n");
    clica("btnfollow");
    EXPECT_EQ(relato->toPlainText(), "PROBLEMA NA IMPRESSORA\n\nMARIA 07.02.19 14:05 -");
    EXPECT_EQ(QApplication::focusWidget(), relato);
    EXPECT_TRUE(relato->textCursor().atEnd());

    // An operator without a row: the location list's name.
    core::sessao().NRO_OPERADOR = "99";
    auto* local = w<QComboBox>("cmbTecnico");
    local->setCurrentIndex(local->findText("JOSE"));
    relato->setPlainText("OUTRO");
    clica("btnfollow");
    EXPECT_EQ(relato->toPlainText(), "OUTRO\n\nJOSE 07.02.19 14:05 -");
}

// Covers the keys of the report box, the tidying done when it loses the focus, and its length
// limit.
TEST_F(AbreChamado, CaixaDoRelatoEnterAsteriscoEQuebrasDeLinha)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    auto* relato = w<QPlainTextEdit>("TXTOBSERVACAO");
    relato->setFocus();
    roteiro.expect(Icon::Critical, u"ATENÇÃO", u"RELATO DO CHAMADO NÃO DIGITADO, VERIFIQUE", Button::Ok);
    QTest::keyClick(relato, Qt::Key_Return);
    roteiro.verifyDone();

    // Ctrl+Enter types the line breaks, "*" is refused; four breaks keep two on leaving.
    QTest::keyClicks(relato, "A*");
    // With Ctrl, Enter types a break; without it, Enter means "go on" and leads to the message
    // above or the question below.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(relato, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(relato, "B'C");
    EXPECT_EQ(relato->toPlainText(), "A\n\n\n\nB'C");
    w("txtosinterna")->setFocus();
    // Leaving the box changes the text twice: four breaks in a row become two, and the apostrophe
    // in "B'C" becomes a blank. The check before leaving shows that neither happens while typing.
    EXPECT_EQ(relato->toPlainText(), "A\n\nB C");

    relato->setFocus();
    roteiro.expect(Icon::Question, u"Atenção", u"Deseja adicionar um item ?", Button::No, Button::No);
    // With a report present, plain Enter asks about adding an item, and "No" goes on to the save
    // button.
    QTest::keyClick(relato, Qt::Key_Return);
    roteiro.verifyDone();
    EXPECT_EQ(QApplication::focusWidget(), w("CMDSALVAR"));

    // A report longer than its column keeps what fits and says so.
    roteiro.expect(Icon::Critical, u"ATENÇÃO",
                   u"O RELATO DO CHAMADO ACEITA ATÉ 10000 CARACTERES, O RESTANTE FOI DESCARTADO, VERIFIQUE", Button::Ok);
    // The text is set by the program, not typed, so the limit has to act on any change of the
    // text. 20000 characters go in and the first 10000 stay.
    relato->setPlainText(QString(20000, 'X'));
    roteiro.verifyDone();
    EXPECT_EQ(relato->toPlainText(), QString(10000, 'X'));
}

// A type with sub-occurrences shows the second list and becomes narrower to make room; a type
// without them hides that list and takes the full width.
TEST_F(AbreChamado, TipoComOuSemSubOcorrenciasEOTextoQueNaoEOcorrencia)
{
    empresa({1});
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'SUPORTE', 'N'), (2, 'INSTALACAO', 'N')");
    // Type 1 gets three sub-occurrences. The one with status "E" is left out, while "A" and an
    // empty status are both offered, and they come in code order, REDE before BANCO.
    cx().executa("INSERT INTO CAD_OCORRENCIA_TIPO (TIPO_OC, TIPO_OCCOD, TIPO_OCDSC, TIPO_OCSTATUS) VALUES "
                 "(1, 1, 'REDE', 'A'), (1, 2, 'IMPRESSORA', 'E'), (1, 3, 'BANCO', '')");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    auto* tipo = w<QComboBox>("CMBTIPOCHAMADA");
    auto* sub = w<QComboBox>("CMBSUBCHAMADA");
    // Types are listed by name, not by code: INSTALACAO has code 2 but comes first. The key steps
    // below depend on this order.
    ASSERT_EQ(tipo->itemText(0), "INSTALACAO");
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Down);   // INSTALACAO
    QTest::keyClick(tipo, Qt::Key_Down);   // SUPORTE
    EXPECT_EQ(tipo->currentText(), "SUPORTE");
    EXPECT_TRUE(sub->isVisibleTo(&form()));
    QStringList itens;
    for (int i = 0; i < sub->count(); ++i)
        itens << sub->itemText(i);
    EXPECT_EQ(itens, (QStringList {"REDE", "BANCO"}));
    EXPECT_EQ(tipo->width(), core::TwipsParaPixels(2820, tipo));
    roteiro.verifyDone();
    QTest::keyClick(tipo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), sub->lineEdit() ? static_cast<QWidget*>(sub) : sub);

    tipo->setFocus();
    // One step up reaches a type without sub-occurrences, so Enter must skip the hidden list and
    // go to the technician.
    QTest::keyClick(tipo, Qt::Key_Up);     // INSTALACAO: no sub-occurrence
    EXPECT_FALSE(sub->isVisibleTo(&form()));
    EXPECT_EQ(tipo->width(), core::TwipsParaPixels(5430, tipo));
    QTest::keyClick(tipo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w("cmbTecnico"));

    // Back to a type with sub-occurrences, then a typed text that is none.
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Down);
    ASSERT_TRUE(sub->isVisibleTo(&form()));
    // The old text is selected so that typing replaces it. "SUPORT" is one letter short of a
    // listed type, so leaving the box empties it and hides the second list.
    tipo->lineEdit()->selectAll();
    QTest::keyClicks(tipo, "SUPORT");
    w("txtosinterna")->setFocus();
    EXPECT_EQ(tipo->currentText(), "");
    EXPECT_FALSE(sub->isVisibleTo(&form()));
    tipo->setFocus();
    roteiro.expect(Icon::Critical, u"ATENÇÃO", u"O TIPO DE CHAMADO NÃO SELECIONADO, VERIFIQUE", Button::Ok);
    QTest::keyClick(tipo, Qt::Key_Return);
    roteiro.verifyDone();
}

} // namespace
