// The call card of the search list: its text, the click preparing the other
// tabs, and the card's actions (open in a tab, start of work, forecast
// history, the customer's register and phones, playing the recording).
#include "cenariochamados.h"

#include "helpdesk/cartao.h"
#include "helpdesk/frmmsgbox.h"

#include "platform/caminhos.h"
#include "shell/mdicadastros.h"
#include "support/lancadorgravado.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using cenario::Chamado;
using cenario::cx;
using cenario::empresa;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Padding of the card's fixed-width fields, written as a count so that the expected widths can be
// read in the code.
QString brancos(int n) { return QString(n, u' '); }

// The card of call 1 as the Part writes it, with the line of the recording.
QString cartaoDoChamado1(const QString& gravacao)
{
    // The attendant fills 33 characters (MARIA and 28 blanks) and the location 31 (MARIA and 26).
    // The telephone loses its inner blank and the mobile keeps only digits. The third number of
    // the customer, "---", has no digits and so gets no FAX line.
    return "CHAMADO NÚMERO: 1\n"
           "ATENDENTE: MARIA" + brancos(28) + " ABERTURA: 18/05/2024\n"
           "\n"
           "CLIENTE: 1 - CLIENTE UM      CIDADE: SAO PAULO\n"
           "TELEFONE: (11)3333-4444 CELULAR: 11987654321 \n"
           "VERSÃO DO SISTEMA: PDV/ERP\n"
           "\n"
           "LOCALIZAÇÃO: MARIA" + brancos(26) + " PREVISÃO: 25/05/2024\n"
           "TIPO: SUPORTE/REDE\n"
           "CANAL DE ATENDIMENTO: WHATSAPP\n"
           "Data Ligação: 18/05/2024 08:15:30\n"
           "Nro Telefone: 1133334444\n"
           "Tempo da ligação: 00:02:35\n"
           "Gravação Disponível: " + gravacao + "\n"
           "Avaliação atendimento: Resp.1:'SIM' Resp.2:'3' Resp.3:'NAO'\n"
           "\n"
           "RELATO: SEM REDE NO CAIXA\n"
           "\n";
}

// Call number 1 exists in both firms, so a query or update that went by the code alone and forgot
// the firm would show "DA OUTRA" or change the wrong row.
struct Cartao : cenario::Chamados {
    Cartao()
    {
        for (const char* t : {"LIGACOES", "AUDIO_REP", "AUDIO_HABILITA", "CHAMADOS_PREVISOES", "CONFIGURA", "TELEFONES"})
            cx().executa(QString("DELETE FROM ") + t);
        empresa({1});
        empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cenario::operador(8, "JOSE");
        cenario::cliente(1, "CLIENTE UM");
        cx().executa("UPDATE CLIENTES SET CLITEL = '(11) 3333-4444', CLITELTRAB = '11 98765-4321', CLITELREF = '---' "
                     "WHERE CLICOD = 1");
        // The card is expected to show these as PDV/ERP, which is not the order of their codes.
        cx().executa("INSERT INTO SISTEMAS (CODIGO, NOME, STATUS) VALUES (1, 'ERP', 'A'), (2, 'PDV', 'A')");
        cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (1, 1), (1, 2)");
        // Fields not named here keep the defaults of Chamado. Designated initializers must follow
        // the order in which the members are declared.
        cenario::chamado({.codigo = 1, .abertura = "2024-05-18", .previsao = "2024-05-25", .subtipo = "REDE",
                          .canal = "WHATSAPP", .relato = "SEM REDE NO CAIXA"});
        // No sub-type, no channel and no phone call, which gives the short form of the card. Its
        // type is also the one that the closing tab refuses.
        cenario::chamado({.codigo = 2, .abertura = "2024-05-19", .previsao = "2024-05-28",
                          .tipo = "DESLOCAMENTO TECNICO", .relato = "VISITA"});
        cenario::chamado({.empresa = 2, .codigo = 1, .relato = "DA OUTRA"});
        ligacao("c1.wav");
    }
    ~Cartao() override
    {
        // These paths are globals that outlive the fixture. Cleared, they cannot reach a later
        // test that does not call audios().
        shell::DIRETORIO_AUDIOS().clear();
        shell::REPRODUTOR_AUDIO().clear();
    }
    static void ligacao(const QString& gravacao)
    {
        // The earlier call is deleted first, so a test can change the recording at will and still
        // have a single row for call 1. The date matters beyond the card: it names the day folder
        // 2024\05\18 where the recording is looked for. The duration is in seconds: 155 is shown
        // as 00:02:35.
        cx().executa("DELETE FROM LIGACOES");
        cx().executa("INSERT INTO LIGACOES (LIG_UNIQUEID, LIG_CHAMADO, lig_calldate, lig_numero, lig_duration, lig_rec, "
                     "lig_resposta1, lig_resposta2, lig_resposta3) "
                     "VALUES ('u1', 1, '2024-05-18 08:15:30', '1133334444', 155, ?, 'SIM', '3', 'NAO')",
                     {gravacao});
    }
    // Recordings in use, under C:\GRAVACOES\, the player C:\PLAYER\TOCA.EXE, operator 7 allowed.
    void audios()
    {
        // The constructor empties both tables, so without this method recordings are not in use
        // and the play button stays hidden.
        cx().executa("INSERT INTO CONFIGURA (CONF_HABILITA_AUDIOS) VALUES ('S')");
        cx().executa("INSERT INTO AUDIO_HABILITA (AUD_OPER, AUD_HAB) VALUES ('7', 'S')");
        shell::DIRETORIO_AUDIOS() = "C:\\GRAVACOES\\";
        shell::REPRODUTOR_AUDIO() = "C:\\PLAYER\\TOCA.EXE";
        // The player must exist as a file, since a missing one is refused before anything is
        // launched.
        amb.escreve("C:\\PLAYER\\TOCA.EXE", "player");
    }
    // Opens the form and enters the search tab: the operator's open calls 2 and 1.
    void abreNaConsulta()
    {
        ASSERT_NE(abre(), nullptr);
        // Tab 2 is the search list; 0 holds the call itself and 1 its closing.
        aba(2);
        // Two rows and not three: the call of firm 2 must not be listed.
        ASSERT_EQ(cenario::linhasDaGrade(grade()).size(), 2);
    }
    core::Grade* grade() { return w<core::Grade>("GRIDCONSULTA"); }
    // A click on the row of the call (its code in the first column).
    void clicaChamado(const QString& codigo)
    {
        for (int r = grade()->FixedRows(); r < grade()->Rows() - 1; ++r)
            if (grade()->TextMatrix(r, 0) == codigo) {
                clicaLinha(r);
                // Nothing more is read from the grid after the click, during which the card has
                // already opened and closed.
                return;
            }
        ADD_FAILURE() << "no row of call " << codigo.toStdString();
    }
    void clicaLinha(int linha)
    {
        // Grid rows count the fixed ones and model rows do not, hence the subtraction. With one
        // fixed row, grid row 1 is model row 0.
        const QModelIndex i = grade()->model()->index(linha - grade()->FixedRows(), 1);
        ASSERT_TRUE(i.isValid());
        // The click goes to the viewport, which is the widget that receives a table's mouse events
        // and whose coordinates visualRect uses.
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, grade()->visualRect(i).center());
    }
    // The card opened by the click: shown, then acao on it.
    static void noCartao(ScriptedInteraction& r, std::function<void(helpdesk::frmmsgbox&)> acao)
    {
        // Must be called before the click that opens the card. acao is captured by value because
        // the handler runs only at that click, after this method has returned; locals of the test
        // that acao refers to must still be alive then.
        r.expectModal("frmmsgbox", [acao](QDialog* d) {
            auto* c = qobject_cast<helpdesk::frmmsgbox*>(d);
            EXPECT_NE(c, nullptr);
            if (!c)
                return int(QDialog::Rejected);
            c->show();
            acao(*c);
            // The result left by the button that acao pressed is passed on as the result of the
            // modal, so the caller goes on as it would after a user's click. Without a button that
            // closes the card it stands for a plain dismissal.
            const int resultado = c->result();
            c->hide();
            return resultado;
        });
    }
    static bool visivel(helpdesk::frmmsgbox& c, const char* botao)
    {
        auto* b = c.findChild<QPushButton*>(QString::fromLatin1(botao));
        EXPECT_NE(b, nullptr) << botao;
        // Asks whether the button would show within the card, whatever the state of the card
        // itself. A missing button counts as not visible, besides failing the test.
        return b && b->isVisibleTo(&c);
    }
    static QString chamado1(const char* coluna)
    {
        // A column name cannot be a bound parameter, so it is put into the text. The cast returns
        // dates as the database writes them, including the zero date, which QDateTime could not
        // represent.
        return cenario::valor(QString("SELECT CAST(%1 AS CHAR) FROM CHAMADOS WHERE CH_EMP = '1' AND CH_CODIGO = 1")
                                  .arg(QString::fromLatin1(coluna)));
    }
};

// No fixture: the text depends only on the fields of the structure, so neither the database nor
// the form is needed.
TEST(TextoCartaoChamado, FechadoComLaudoTelefonesSemDigitosEDuracaoDeUmDia)
{
    helpdesk::CartaoConsulta c;
    c.codigo = "40";
    c.abertura = "01/02/2024";
    c.previsao = "";
    c.fechamento = "03/02/2024";
    // Longer than the field of 33 characters, so the card cuts it right after "MAIS".
    c.atendente = "UMA ATENDENTE COM NOME MUITO MAIS LONGO QUE O CAMPO";
    c.clienteCodigo = "9";
    c.clienteNome = "LOJA";
    c.cidade = "RECIFE";
    // A telephone without digits and an empty mobile produce nothing. The fax has eight digits and
    // no area code, which the card fills in as (00).
    c.telefone = "sem";
    c.celular = "";
    c.fax = "3322-1100";
    c.localizacao = "JOSE";
    c.tipo = "SUPORTE";
    // Gives the card a phone call, so its lines are written. The three answers are left unset and
    // appear as empty quotes.
    c.ligacao = helpdesk::LigacaoDoChamado {};
    c.ligacao->quando = QDateTime(QDate(2024, 2, 1), QTime(23, 59, 58));
    c.ligacao->numero = "81999990000";
    // Hours do not wrap at the end of a day: 90061 / 3600 is 25, and the remaining 61 seconds give
    // 01:01.
    c.ligacao->duracao = QVariant(90061);   // one day, one hour, one minute and one second
    c.gravacaoDisponivel = false;
    c.relato = "PARADO";
    c.tecnico = "JOSE";
    c.laudo = "REINSTALADO";
    // An empty forecast or system list leaves its label in place, while the unset channel drops
    // its whole line. Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(helpdesk::TextoCartaoChamado(c).toStdString(),
              QString("CHAMADO NÚMERO: 40\n"
                      "ATENDENTE: UMA ATENDENTE COM NOME MUITO MAIS ABERTURA: 01/02/2024\n"
                      "\n"
                      "CLIENTE: 9 - LOJA      CIDADE: RECIFE\n"
                      "FAX: (00)3322-1100 \n"
                      "VERSÃO DO SISTEMA: \n"
                      "\n"
                      "LOCALIZAÇÃO: JOSE" + brancos(27) + " PREVISÃO: \n"
                      "TIPO: SUPORTE\n"
                      "Data Ligação: 01/02/2024 23:59:58\n"
                      "Nro Telefone: 81999990000\n"
                      "Tempo da ligação: 25:01:01\n"
                      "Gravação Disponível: Não\n"
                      "Avaliação atendimento: Resp.1:'' Resp.2:'' Resp.3:''\n"
                      "\n"
                      "RELATO: PARADO\n"
                      "\n"
                      "TÉCNICO: JOSE" + brancos(29) + " FECHAMENTO: 03/02/2024\n"
                      "LAUDO: REINSTALADO\n")
                  .toStdString());
    // Without the technician's report, or open, no technician lines; a duration not a number is 0.
    c.laudo.clear();
    c.ligacao->duracao = QVariant(QString("x"));
    const QString t = helpdesk::TextoCartaoChamado(c);
    EXPECT_TRUE(t.endsWith("RELATO: PARADO\n\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("Tempo da ligação: 00:00:00\n"));
}

TEST_F(Cartao, CliqueMostraOCartaoEPreparaAsOutrasAbas)
{
    ScriptedInteraction roteiro;
    abreNaConsulta();
    QString cartao;
    // The text is copied out because the card is at hand only while the handler runs.
    noCartao(roteiro, [&](helpdesk::frmmsgbox& c) {
        cartao = c.texto();
        EXPECT_EQ(c.codchamado, "1");
        EXPECT_EQ(c.codcliente, "1");
        EXPECT_EQ(c.windowTitle(), "");
        EXPECT_EQ(c.largura(), 10000);
        EXPECT_EQ(c.altura(), 8000);
        EXPECT_TRUE(visivel(c, "cmdFechar"));
        EXPECT_TRUE(visivel(c, "cmdVisualizar"));
        EXPECT_TRUE(visivel(c, "cmdimp"));
        EXPECT_FALSE(visivel(c, "cmdPlay")) << "recordings are not in use";
    });
    clicaChamado("1");
    roteiro.verifyDone();
    // Recordings not in use: the line of the recording bare.
    EXPECT_EQ(cartao.toStdString(), cartaoDoChamado1("").toStdString());
    // No button was pressed on the card, so these fields of the other tabs were filled by the
    // click on the row itself.
    EXPECT_EQ(texto("TXTCODIGO2"), "1");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "1");
    EXPECT_EQ(texto("TXTNOMECLIENTE"), "CLIENTE UM");
    EXPECT_EQ(w<QLabel>("lblsistema")->text(), "PDV\\ ERP");
    EXPECT_TRUE(w<QTimer>("Timer2")->isActive()) << "the blink goes on on the search tab";

    // Without sub-type, channel or phone call.
    noCartao(roteiro, [&](helpdesk::frmmsgbox& c) { cartao = c.texto(); });
    clicaChamado("2");
    roteiro.verifyDone();
    // The type stands without a slash when there is no sub-type, and one line replaces all the
    // lines of the phone call.
    EXPECT_TRUE(cartao.contains("PREVISÃO: 28/05/2024\n"
                               "TIPO: DESLOCAMENTO TECNICO\n"
                               "Dados da ligação indisponível\n"
                               "\n"
                               "RELATO: VISITA\n\n"))
        << cartao.toStdString();
    EXPECT_EQ(texto("TXTCODIGO2"), "2");

    // The empty last row shows nothing and changes nothing.
    clicaLinha(grade()->Rows() - 1);
    // No card is queued, so one opening here would fail the script. The code stays 2 from the
    // click before.
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGO2"), "2");
}

TEST_F(Cartao, TrabalharDuasVezesELimpaTrab)
{
    ScriptedInteraction roteiro;
    abreNaConsulta();
    // The card closes before the greeting appears, so the card is queued first and the box second.
    const auto trabalha = [&] {
        noCartao(roteiro, [](helpdesk::frmmsgbox& c) {
            testsupport::clica(c, "TXTTRAB");
            EXPECT_FALSE(c.isVisible()) << "the card closes";
        });
        roteiro.expect(Icon::None, titulo(), "BOM TRABALHO !!", Button::Ok);
        clicaChamado("1");
        roteiro.verifyDone();
    };
    trabalha();
    // The clock is fixed, so it has to be moved for the second stamp to differ from the first,
    // made at 09:30:00.
    platform::fixaAgora(QDateTime(QDate(2024, 5, 20), QTime(10, 45, 10)));
    trabalha();
    // Each start adds a line to the end of the report and loses nothing written before, while
    // CH_DATINITRAB keeps just the latest start.
    const QString relato = "SEM REDE NO CAIXA\n...INICIO DO TRABALHO  =>20-05-2024 09:30:00"
                           "\n...INICIO DO TRABALHO  =>20-05-2024 10:45:10";
    EXPECT_EQ(chamado1("CH_RELATOCLIENTE").toStdString(), relato.toStdString());
    EXPECT_EQ(chamado1("CH_DATINITRAB"), "2024-05-20 10:45:10");
    // The call with the same number in the other firm is untouched.
    EXPECT_EQ(cenario::valor("SELECT CH_RELATOCLIENTE FROM CHAMADOS WHERE CH_EMP = '2' AND CH_CODIGO = 1"), "DA OUTRA");

    // "Limpa Trab.": No changes nothing; Yes clears the start and keeps the stamps.
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) {
        testsupport::clica(c, "txtlimptrab");
        EXPECT_TRUE(c.isVisible());
    });
    // Queued after the card because the question appears while the card is open. With No the card
    // stays open; with Yes it closes and a second box confirms.
    roteiro.expect(Icon::Question, "Atenção", "Deseja deletar o registro de Trabalho?", Button::No, Button::No);
    clicaChamado("1");
    roteiro.verifyDone();
    EXPECT_EQ(chamado1("CH_DATINITRAB"), "2024-05-20 10:45:10");
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) {
        testsupport::clica(c, "txtlimptrab");
        EXPECT_FALSE(c.isVisible());
    });
    roteiro.expect(Icon::Question, "Atenção", "Deseja deletar o registro de Trabalho?", Button::Yes, Button::No);
    roteiro.expect(Icon::None, titulo(), "O.S sem horário de Trabalho registrado.", Button::Ok);
    clicaChamado("1");
    roteiro.verifyDone();
    // The start is cleared to the zero date, not to NULL.
    EXPECT_EQ(chamado1("CH_DATINITRAB"), "0000-00-00 00:00:00");
    EXPECT_EQ(chamado1("CH_RELATOCLIENTE").toStdString(), relato.toStdString());
}

TEST_F(Cartao, VisualizarEFecharAbremOChamadoNasAbas)
{
    ScriptedInteraction roteiro;
    abreNaConsulta();
    // A displacement call is not sent to the closing tab.
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) {
        testsupport::clica(c, "cmdFechar");
        EXPECT_TRUE(c.isVisible());
    });
    roteiro.expect(Icon::Information, titulo(), "Não é possível fechar chamados de deslocamento, verifique!", Button::Ok);
    clicaChamado("2");
    roteiro.verifyDone();
    // The refusal leaves the search tab in front and the closing tab without a customer.
    EXPECT_EQ(w<QTabWidget>("TABCHAMADOS")->currentIndex(), 2);
    EXPECT_EQ(texto("TXTNOMECLIENTE2"), "");

    noCartao(roteiro, [](helpdesk::frmmsgbox& c) { testsupport::clica(c, "cmdFechar"); });
    clicaChamado("1");
    roteiro.verifyDone();
    EXPECT_EQ(w<QTabWidget>("TABCHAMADOS")->currentIndex(), 1);
    EXPECT_EQ(texto("TXTCODIGO2"), "1");
    EXPECT_EQ(texto("TXTNOMECLIENTE2"), "CLIENTE UM");
    // Leaving the search tab stops the blink.
    EXPECT_FALSE(w<QTimer>("Timer2")->isActive());

    // The button moved to the closing tab, so the list has to be brought back before its row can
    // be clicked again.
    aba(2);
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) { testsupport::clica(c, "cmdVisualizar"); });
    clicaChamado("1");
    roteiro.verifyDone();
    // Viewing goes to the first tab, where the report of the customer is loaded too.
    EXPECT_EQ(w<QTabWidget>("TABCHAMADOS")->currentIndex(), 0);
    EXPECT_EQ(texto("TXTCODIGO"), "1");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "SEM REDE NO CAIXA");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "1");
}

TEST_F(Cartao, HistoricoDePrevisao)
{
    // The last two rows belong to firm 2, one under call 1 and one under call 2. A history found
    // by the call number alone would count four changes for call 1 and one for call 2.
    cx().executa("INSERT INTO CHAMADOS_PREVISOES (CH_COD, CH_EMP, CH_PREVISAOANTERIOR, CH_NOVAPREVISAO, CH_MOTIVO, "
                 "CH_OPERADOR, CH_DATAALT) VALUES "
                 "(1, 1, '2024-05-20', '2024-05-22', 'PECA', 'MARIA', '2024-05-19 10:00:00'), "
                 "(1, 1, '2024-05-22', '2024-05-24', 'CLIENTE AUSENTE', 'JOSE', '2024-05-21 16:05:09'), "
                 "(1, 1, '2024-05-24', '2024-05-25', 'FERIADO', 'MARIA', '2024-05-23 08:00:00'), "
                 "(1, 2, '2024-05-01', '2024-05-02', 'DA OUTRA', 'MARIA', '2024-05-01 08:00:00'), "
                 "(2, 2, '2024-05-01', '2024-05-02', 'DA OUTRA', 'MARIA', '2024-05-01 08:00:00')");
    ScriptedInteraction roteiro;
    abreNaConsulta();
    // The trailing underscore keeps the fixture's titulo(), used further down, from being hidden
    // by the local.
    QString contador, historico, titulo_;
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) {
        testsupport::clica(c, "cmdPrevisao");
        EXPECT_TRUE(c.isVisible());
    });
    // The history opens over the card, which stays open below it. The handler copies what it
    // needs, since the dialog is there only while the handler runs.
    roteiro.expectModal("FrmPrevisaoChamado", [&](QDialog* d) {
        titulo_ = d->windowTitle();
        contador = d->findChild<QLabel*>("lblContador")->text();
        historico = d->findChild<QPlainTextEdit*>("TEXT")->toPlainText();
        return int(QDialog::Rejected);
    });
    clicaChamado("1");
    roteiro.verifyDone();
    EXPECT_EQ(titulo_, "Historico de Previsão");
    EXPECT_EQ(contador, "3");
    // Changes are listed from the oldest to the newest with dates as dd/MM/yyyy. Every change is
    // followed by two blank lines, the last one included.
    EXPECT_EQ(historico.toStdString(), std::string("HISTORICO DE PREVISAO DO CHAMADO: 1\n\n"
                                                   "PREVISAO ALTERADA DE: 20/05/2024   PARA: 22/05/2024\n"
                                                   "MOTIVO: PECA\n"
                                                   "Por: MARIA em 19/05/2024 as 10:00:00\n\n\n"
                                                   "PREVISAO ALTERADA DE: 22/05/2024   PARA: 24/05/2024\n"
                                                   "MOTIVO: CLIENTE AUSENTE\n"
                                                   "Por: JOSE em 21/05/2024 as 16:05:09\n\n\n"
                                                   "PREVISAO ALTERADA DE: 24/05/2024   PARA: 25/05/2024\n"
                                                   "MOTIVO: FERIADO\n"
                                                   "Por: MARIA em 23/05/2024 as 08:00:00\n\n\n"));

    // Call 2 has changes only in the other firm.
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) { testsupport::clica(c, "cmdPrevisao"); });
    roteiro.expect(Icon::Information, titulo(), "Não foram encontradas alterações de previsão para esse chamado!",
                   Button::Ok);
    clicaChamado("2");
    roteiro.verifyDone();
}

TEST_F(Cartao, CadastroDoClienteETelefonesAdicionais)
{
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('FrmCadCli', '7', 2, 'FrmCadCli', 'S')");
    // The number of customer 5 must not appear among those of customer 1.
    cx().executa("INSERT INTO TELEFONES (tel_cli, tel_nro) VALUES (1, '1140041234'), (5, '1100000000')");
    ScriptedInteraction roteiro;
    abreNaConsulta();
    QStringList fones;
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) {
        testsupport::clica(c, "cmdAdicionais");
        EXPECT_TRUE(c.isVisible());
    });
    roteiro.expectModal("FrmTelAdicional", [&](QDialog* d) {
        const core::Grade* g = d->findChild<core::Grade*>("GRIDTELEFONES");
        // Read up to the very last row: the expected list has a single entry, so this grid has no
        // empty row at the end as the search list does.
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            fones << g->TextMatrix(r, 1);
        return int(QDialog::Rejected);
    });
    clicaChamado("1");
    roteiro.verifyDone();
    EXPECT_EQ(fones, QStringList {"1140041234"});

    QString codigo, nome;
    bool cartaoFechado = false;
    noCartao(roteiro, [&](helpdesk::frmmsgbox& c) {
        testsupport::clica(c, "cmdCadastro");
        // Noted inside the handler and checked after it. The register closes the card, unlike the
        // additional phones, which leave it open.
        cartaoFechado = !c.isVisible();
    });
    roteiro.expectModal("FrmCadCli", [&](QDialog* d) {
        codigo = d->findChild<QLineEdit*>("txtCod")->text();
        nome = d->findChild<QLineEdit*>("txtFant")->text();
        return int(QDialog::Rejected);
    });
    clicaChamado("1");
    roteiro.verifyDone();
    EXPECT_TRUE(cartaoFechado);
    EXPECT_EQ(codigo, "1");
    EXPECT_EQ(nome, "CLIENTE UM");

    // Without the right to the register: the gate's message and no register.
    cx().executa("DELETE FROM FRM_AUTORIZADOS WHERE MODULO = 'FrmCadCli'");
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) { testsupport::clica(c, "cmdCadastro"); });
    roteiro.expect(Icon::Critical, u"Atenção", u"Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    clicaChamado("1");
    roteiro.verifyDone();
}

TEST_F(Cartao, ReproducaoDaGravacao)
{
    audios();
    // The folder follows from the date of the phone call, 18/05/2024, below the folder set by
    // audios().
    amb.escreve("C:\\GRAVACOES\\2024\\05\\18\\c1.wav", "RIFF");
    // Records the launch requests in pedidos, which lets the test read the program and its
    // arguments. It must exist before the click.
    testsupport::LancadorGravado lancador;
    ScriptedInteraction roteiro;
    abreNaConsulta();
    QString cartao;
    noCartao(roteiro, [&](helpdesk::frmmsgbox& c) {
        cartao = c.texto();
        ASSERT_TRUE(visivel(c, "cmdPlay"));
        testsupport::clica(c, "cmdPlay");
        EXPECT_TRUE(c.isVisible());
    });
    clicaChamado("1");
    roteiro.verifyDone();
    EXPECT_EQ(cartao.toStdString(), cartaoDoChamado1("Sim").toStdString());
    // Playing also leaves a record with the phone call's id, the call, the operator and the fixed
    // time of the test.
    EXPECT_EQ(cenario::linhas("SELECT AUDREP_UNIQUEID, AUDREP_CHAM, AUDREP_OPER, CAST(AUDREP_DATA AS CHAR) FROM AUDIO_REP"),
              (QStringList {"u1|1|7|2024-05-20 09:30:00"}));
    ASSERT_EQ(lancador.pedidos.size(), 1);
    // caminho turns the Windows path into the one used on the platform where the test runs, so
    // both sides are compared in the same form.
    EXPECT_EQ(lancador.pedidos[0].programa, platform::caminho("C:\\PLAYER\\TOCA.EXE"));
    EXPECT_EQ(lancador.pedidos[0].argumentos, (QStringList {platform::caminho("C:\\GRAVACOES\\2024\\05\\18\\c1.wav")}));
    // The form does not wait for the player to end.
    EXPECT_FALSE(lancador.pedidos[0].aguardou);
}

TEST_F(Cartao, BotaoDeAudioSoComConfiguracaoEOperadorHabilitado)
{
    audios();
    ScriptedInteraction roteiro;
    abreNaConsulta();
    struct Caso {
        const char* configuracao;
        const char* habilitado;   // nullptr: no row for the operator
        bool visivel;
    };
    // Both the general setting and the operator's own row must be 'S'. An empty setting or a
    // missing row counts as no.
    for (const Caso& k : {Caso {"S", "S", true}, Caso {"S", nullptr, false}, Caso {"S", "N", false},
                          Caso {"N", "S", false}, Caso {"", "S", false}}) {
        cx().executa("UPDATE CONFIGURA SET CONF_HABILITA_AUDIOS = ?", {QString(k.configuracao)});
        cx().executa("DELETE FROM AUDIO_HABILITA");
        // Operator 8 is allowed in every case, so a lookup that ignored the operator would show
        // the button in the second case.
        cx().executa("INSERT INTO AUDIO_HABILITA (AUD_OPER, AUD_HAB) VALUES ('8', 'S')");
        if (k.habilitado)
            cx().executa("INSERT INTO AUDIO_HABILITA (AUD_OPER, AUD_HAB) VALUES ('7', ?)", {QString(k.habilitado)});
        // Starts as the opposite of what is expected, so a handler that never ran could not pass
        // the check below.
        bool visto = !k.visivel;
        QString cartao;
        noCartao(roteiro, [&](helpdesk::frmmsgbox& c) {
            visto = visivel(c, "cmdPlay");
            cartao = c.texto();
        });
        clicaChamado("1");
        roteiro.verifyDone();
        EXPECT_EQ(visto, k.visivel) << k.configuracao << " " << (k.habilitado ? k.habilitado : "-");
        // The card reports the recording (missing here) only when recordings are in use.
        EXPECT_TRUE(cartao.contains(QString("Gravação Disponível: ") + (k.configuracao == QString("S") ? "Não\n" : "\n")))
            << cartao.toStdString();
    }
}

TEST_F(Cartao, GravacaoForaDaPastaOuAusenteNuncaIniciaOReprodutor)
{
    audios();
    // The same file wherever a reduced or followed name could reach it.
    for (const char* caminho : {"C:\\GRAVACOES\\2024\\05\\18\\x.wav", "C:\\GRAVACOES\\2024\\x.wav",
                                "C:\\GRAVACOES\\x.wav", "C:\\x.wav", "D:\\x.wav"})
        amb.escreve(caminho, "RIFF");
    testsupport::LancadorGravado lancador;
    ScriptedInteraction roteiro;
    abreNaConsulta();
    const QString ARQUIVO = "Arquivo de audio indisponível !";
    const QString REPRODUTOR = "Reprodutor de audio indisponível !";
    struct Caso {
        QString gravacao;
        QString reprodutor;
        QString mensagem;
    };
    // The third case is the full path of the very file that the plain name reaches at the end. The
    // last two have a good recording and a missing or empty player, which gets its own message.
    for (const Caso& k : {Caso {"../../x.wav", "C:\\PLAYER\\TOCA.EXE", ARQUIVO},
                          Caso {"..\\..\\x.wav", "C:\\PLAYER\\TOCA.EXE", ARQUIVO},
                          Caso {amb.drives() + "/c/GRAVACOES/2024/05/18/x.wav", "C:\\PLAYER\\TOCA.EXE", ARQUIVO},
                          Caso {"D:\\x.wav", "C:\\PLAYER\\TOCA.EXE", ARQUIVO},
                          Caso {"D:x.wav", "C:\\PLAYER\\TOCA.EXE", ARQUIVO},
                          Caso {"nenhum.wav", "C:\\PLAYER\\TOCA.EXE", ARQUIVO},
                          Caso {"x.wav", "C:\\PLAYER\\NENHUM.EXE", REPRODUTOR},
                          Caso {"x.wav", "", REPRODUTOR}}) {
        ligacao(k.gravacao);
        // Set in each round because the last two cases change it.
        shell::REPRODUTOR_AUDIO() = k.reprodutor;
        noCartao(roteiro, [](helpdesk::frmmsgbox& c) { testsupport::clica(c, "cmdPlay"); });
        roteiro.expect(Icon::Critical, titulo(), k.mensagem, Button::Ok);
        clicaChamado("1");
        roteiro.verifyDone();
        // A refusal neither launches the player nor records a playback.
        EXPECT_TRUE(lancador.pedidos.isEmpty()) << k.gravacao.toStdString();
        EXPECT_EQ(cenario::valor("SELECT COUNT(*) FROM AUDIO_REP"), "0") << k.gravacao.toStdString();
    }
    // The plain name in the call's day folder plays.
    ligacao("x.wav");
    // The last case left the player empty, so it is set again before the accepted playback.
    shell::REPRODUTOR_AUDIO() = "C:\\PLAYER\\TOCA.EXE";
    noCartao(roteiro, [](helpdesk::frmmsgbox& c) { testsupport::clica(c, "cmdPlay"); });
    clicaChamado("1");
    roteiro.verifyDone();
    // One request in total, counted over the whole test: the refused cases added none.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].argumentos, (QStringList {platform::caminho("C:\\GRAVACOES\\2024\\05\\18\\x.wav")}));
}

} // namespace
