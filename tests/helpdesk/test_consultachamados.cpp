// The search tab of the helpdesk form: the filters, the order, the colours
// and the blink, entering the tab and "Limpar".
#include "cenariochamados.h"

#include "core/filtros.h"
#include "widgets/mascara.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using cenario::Chamado;
using cenario::cx;
using cenario::empresa;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Checks which calls the search tab lists, in what order and in what colours, against a fixed set
// of rows. A test first calls fixture() to write the rows, then abreNaConsulta() to open the form,
// enter the tab and take the notice about overdue calls, which depends on those rows. From there
// it sets filters, presses the search button and compares the grid through codigos() and cor().
// The form keeps its filters between searches, so steps within a test build on the ones before
// them.
constexpr int VERMELHO = 0x0000FF;
constexpr int VERDE = 0x00FF00;
// The colours are written blue, green, red, with red in the lowest byte: 0xFF0000 is blue here,
// and yellow is 0x00FFFF, green plus red.
constexpr int AZUL = 0xFF0000;
constexpr int AMARELO = 0x00FFFF;
constexpr int BRANCO = 0xFFFFFF;

const QString NADA = "NÃO FOI ENCONTRADO NENHUM REGISTRO PARA ESTA PESQUISA";

struct Consulta : cenario::Chamados {
    // Calls of firm 1 in every state (the clock is at 20/05/2024), and two of firm 2.
    void fixture()
    {
        empresa({1});
        empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cenario::nota(1, 1);
        cenario::operador(8, "JOSE");
        cenario::cliente(1, "CLIENTE UM");
        cenario::cliente(2, "BLOQUEADO");
        // Makes call 7 the one with a blocked customer, which has a colour of its own in the grid.
        cx().executa("UPDATE CLIENTES SET CLIBLQD = 'S' WHERE CLICOD = 2");
        // Overdue on 20/05/2024, as the forecast is 10/05. The report has IMPRESSORA before REDE,
        // for the search by two words.
        cenario::chamado({.codigo = 1, .abertura = "2024-05-01", .previsao = "2024-05-10", .subtipo = "REDE",
                          .relato = "IMPRESSORA NAO LIGA NA REDE"});
        // Due one day after the clock's date, so it is neither overdue nor far off; the colour
        // test counts on that.
        cenario::chamado({.codigo = 2, .abertura = "2024-05-15", .previsao = "2024-05-21", .subtipo = "BANCO",
                          .relato = "SISTEMA LENTO", .urgente = "S", .plantao = "S"});
        // Located at JOSE, so it is missing while the operator's own calls are shown. The "100%"
        // is there to catch a percent sign taken as a wildcard.
        cenario::chamado({.codigo = 3, .abertura = "2024-05-18", .previsao = "2024-05-30", .localizacao = "JOSE",
                          .tipo = "INSTALACAO", .relato = "INSTALAR 100% DO PACOTE"});
        // Its forecast is long past, but it is closed and must not be counted as overdue. Opened
        // in April and closed on 16/05, it tells a filter by opening from one by closing.
        cenario::chamado({.codigo = 4, .situacao = "F", .abertura = "2024-04-01", .previsao = "2024-04-10",
                          .tecnico = "JOSE", .relato = "REDE CAIU", .fechamento = "2024-05-16"});
        cenario::chamado({.codigo = 5, .situacao = "F", .abertura = "2024-05-17", .relato = "URGENTE FECHADO",
                          .fechamento = "2024-05-18", .urgente = "S"});
        cenario::chamado({.codigo = 6, .situacao = "I", .abertura = "2024-05-12", .relato = "DUPLICADO"});
        cenario::chamado({.codigo = 7, .cliente = 2, .abertura = "2024-05-05", .previsao = "2024-05-01",
                          .relato = "CLIENTE BLOQUEADO"});
        cenario::chamado({.codigo = 8, .abertura = "2024-05-19", .previsao = "2024-05-30", .relato = "URGENTE ABERTO",
                          .urgente = "S"});
        // Same code and report as call 1 of firm 1. A search that forgot the firm would list the
        // code 1 twice.
        cenario::chamado({.empresa = 2, .codigo = 1, .relato = "IMPRESSORA NAO LIGA NA REDE"});
        cenario::chamado({.empresa = 2, .codigo = 9});
        // Call 3 is being worked on: started, with a zero end date. Call 1 below has both dates
        // and so counts as finished work.
        cx().executa("UPDATE CHAMADOS SET CH_DATINITRAB = '2024-05-19 10:00:00', CH_DATFIMTRAB = '0000-00-00 00:00:00' "
                     "WHERE CH_EMP = '1' AND CH_CODIGO = 3");
        cx().executa("UPDATE CHAMADOS SET CH_DATINITRAB = '2024-05-19 10:00:00', CH_DATFIMTRAB = '2024-05-19 11:00:00' "
                     "WHERE CH_EMP = '1' AND CH_CODIGO = 1");
        // Leaves the two phone calls inserted below as the whole log, so the filter's result
        // depends on them alone.
        cx().executa("DELETE FROM LIGACOES");
        // The telephone exchange's log: a phone call linked to call 3, one to call 9 (of firm 2 only).
        cx().executa("INSERT INTO LIGACOES (LIG_UNIQUEID, LIG_CHAMADO, lig_calldate, lig_numero, lig_duration, lig_rec) "
                     "VALUES ('u1', 3, '2024-05-18 09:00:00', '1133334444', 60, 'a.wav'), "
                     "('u2', 9, '2024-05-18 09:00:00', '1133334444', 60, 'b.wav')");
    }
    // Opens the form and enters the search tab: the operator's own calls, two overdue.
    void abreNaConsulta(ScriptedInteraction& roteiro)
    {
        ASSERT_NE(abre(), nullptr);
        // The two are call 7, due 01/05, and call 1, due 10/05. Changing the forecasts or
        // locations in fixture() changes this number. It is queued before aba(2) because entering
        // the tab raises it.
        roteiro.expect(Icon::Critical, "Atenção", "Atenção, foram encontrados 2 chamados com previsão em atraso, Verifique!",
                       Button::Ok);
        aba(2);
        roteiro.verifyDone();
    }
    core::Grade* grade() { return w<core::Grade>("GRIDCONSULTA"); }
    QStringList codigos()
    {
        QStringList l;
        // Row 0 and the grid's last row are not calls and are skipped: four results mean six rows.
        // With nothing but those two the list is empty.
        for (int r = 1; r < grade()->Rows() - 1; ++r)
            l << grade()->TextMatrix(r, 0);
        return l;
    }
    // A click on the option's round mark.
    void opcao(const char* nome)
    {
        auto* b = w<QRadioButton>(nome);
        // A radio button reacts just on its mark and text, so a click in the middle of a wide one
        // could miss. Six pixels from the left edge hits the mark.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void periodo(const QString& inicio, const QString& fim)
    {
        // Written straight into the boxes without moving the focus, so the checks made on leaving
        // a box are not set off here.
        w<core::MascaraEdit>("TXTPERIODO1")->setText(inicio);
        w<core::MascaraEdit>("TXTPERIODOFINAL")->setText(fim);
    }
    void lista(const char* nome, const QString& texto)
    {
        auto* c = w<QComboBox>(nome);
        // A text not in the list gives -1, which removes the selection; the text then goes into
        // the edit line. That is also how "" clears a filter whose list has no blank entry.
        c->setCurrentIndex(c->findText(texto));
        if (c->currentIndex() < 0)
            c->setEditText(texto);
    }
    // Text and background of a row's first cell, "texto/fundo" (-1: the grid's own).
    QString cor(int linha)
    {
        // The grid reports colours for its current cell, so reading them moves that cell to the
        // row asked for.
        grade()->setRow(linha);
        grade()->setCol(0);
        return QString::number(grade()->CellForeColor()) + "/" + QString::number(grade()->CellBackColor());
    }
    // Painted rows have coloured text on a background of 0. A cell that was not painted reads
    // "-1/-1".
    static QString pintada(int texto) { return QString::number(texto) + "/0"; }
};

TEST_F(Consulta, PrimeiraEntradaPoeOOperadorNaLocalizacaoEAvisaOsAtrasados)
{
    fixture();
    ScriptedInteraction roteiro;
    abreNaConsulta(roteiro);
    EXPECT_EQ(w<QComboBox>("cmblocalizacaoconsulta")->currentText(), "MARIA");
    EXPECT_EQ(w<QComboBox>("CMBFUNCIONARIO")->currentText(), "MARIA");
    EXPECT_EQ(form().operadorDaConsulta(), "MARIA");
    // Urgent calls on top, then the latest opening first.
    EXPECT_EQ(codigos(), (QStringList {"8", "2", "7", "1"}));
    EXPECT_EQ(rotulo("LBLCHAMADOABERTO"), "4 Chamados Encontrados");
    // A later entry repeats the search without the notice.
    aba(0);
    // Changed behind the form's back: if call 3 shows up on the next entry, the tab has read the
    // database again. Opened on 18/05 and not urgent, it belongs between 2 and 7.
    cx().executa("UPDATE CHAMADOS SET CH_LOCALIZACAO = 'MARIA' WHERE CH_EMP = '1' AND CH_CODIGO = 3");
    aba(2);
    roteiro.verifyDone();
    EXPECT_EQ(codigos(), (QStringList {"8", "2", "3", "7", "1"}));
}

TEST_F(Consulta, FiltrosDaAbaPorCaso)
{
    fixture();
    ScriptedInteraction roteiro;
    abreNaConsulta(roteiro);
    // Without this the location would stay on MARIA and hide call 3, which many of the cases
    // expect.
    lista("cmblocalizacaoconsulta", "");

    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QStringList esperado;   // empty: the "nothing found" message
    };
    // The cases share one form and one set of filters, and each changes just what it needs. They
    // cannot be reordered or run alone without changing the results.
    const Caso casos[] = {
        {"abertos", [&] { opcao("OPTABERTA"); }, {"8", "2", "3", "7", "1"}},
        {"em_atraso_ignora_o_periodo",
         [&] {
             // The period is filled in first so that the option has something to clear. Digitos()
             // drops the mask's separators, so an empty box compares as "".
             periodo("01/05/2024", "31/05/2024");
             opcao("optAtraso");
             EXPECT_EQ(core::Digitos(w<core::MascaraEdit>("TXTPERIODO1")->text()), "");
             EXPECT_FALSE(w("TXTPERIODO1")->isEnabled());
             EXPECT_FALSE(w("TXTPERIODOFINAL")->isEnabled());
         },
         {"7", "1"}},
        {"fechados_e_abertos_no_periodo",
         [&] {
             // Call 4, opened on 01/04, enters through its closing on 16/05, so either date may
             // fall in the period. Call 8, opened on 19/05, stays out.
             periodo("15/05/2024", "18/05/2024");
             opcao("OPTTODAS");
         },
         {"5", "2", "3", "4"}},
        {"abertos_pela_previsao",
         [&] {
             opcao("OPTABERTA");
             EXPECT_FALSE(w("OPTFECHAMENTO")->isEnabled());
             EXPECT_TRUE(w<QRadioButton>("OPTABERTURA")->isChecked());
             // Compared with the forecast: 21/05 for call 2 and 30/05 for 3 and 8 are inside,
             // while 10/05 and 01/05 are not.
             periodo("20/05/2024", "31/05/2024");
             opcao("optDataPrev");
         },
         {"8", "2", "3"}},
        {"fechados_inicio_depois_do_fim",
         [&] {
             // Start after end sets both boxes to today as soon as the closed calls are chosen,
             // before the search. Nothing was closed on 20/05, so the search then finds nothing.
             periodo("25/05/2024", "01/05/2024");
             opcao("OPTFECHADAS");
             EXPECT_EQ(w<core::MascaraEdit>("TXTPERIODO1")->text(), "20/05/2024");
             EXPECT_EQ(w<core::MascaraEdit>("TXTPERIODOFINAL")->text(), "20/05/2024");
             // The forecast option left by the previous case gives way to the closing date when
             // closed calls are chosen.
             EXPECT_TRUE(w<QRadioButton>("OPTFECHAMENTO")->isChecked());
         },
         {}},
        {"fechados_pelo_fechamento",
         [&] { periodo("01/05/2024", "31/05/2024"); },
         {"5", "4"}},
        {"excluidos_pela_abertura",
         [&] {
             // The period of May is still in force from the case before, and call 6 was opened on
             // 12/05.
             opcao("OPTCANCELADAS");
             opcao("OPTABERTURA");
         },
         {"6"}},
        {"duas_palavras_em_ordem",
         [&] {
             w("cmdLimparDt")->setFocus();
             clica("cmdLimparDt");
             opcao("OPTABERTA");
             // The words must appear in the order typed, with other text allowed between them:
             // this finds "IMPRESSORA NAO LIGA NA REDE", while the reverse order in the next case
             // finds nothing.
             digita("txtpesquisatexto", "IMPRESSORA REDE");
         },
         {"1"}},
        {"duas_palavras_fora_de_ordem", [&] { digita("txtpesquisatexto", "REDE IMPRESSORA"); }, {}},
        {"porcento_literal", [&] { digita("txtpesquisatexto", "100%"); }, {"3"}},
        {"sublinhado_literal", [&] { digita("txtpesquisatexto", "NAO_LIGA"); }, {}},
        {"aspas", [&] { digita("txtpesquisatexto", "O'BRIEN \"X\""); }, {}},
        {"mil_caracteres", [&] { w<QLineEdit>("txtpesquisatexto")->setText(QString(1000, 'A')); }, {}},
        {"subtipo_sem_tipo_nao_filtra",
         [&] {
             // Removes the thousand letters of the case before. REDE belongs to call 1 alone, yet
             // five calls come back, so a sub-type without a type is ignored.
             w<QLineEdit>("txtpesquisatexto")->clear();
             lista("cmbSubDesc", "REDE");
         },
         {"8", "2", "3", "7", "1"}},
        {"tipo_e_subtipo",
         [&] {
             // With a type chosen the sub-type counts, and BANCO leaves call 2.
             lista("cmbdescr", "SUPORTE");
             lista("cmbSubDesc", "BANCO");
         },
         {"2"}},
        {"trabalhando",
         [&] {
             lista("cmbdescr", "");
             lista("cmbSubDesc", "");
             // The box clears itself after one search. The next case checks that and gets the full
             // list back without touching it.
             w<QCheckBox>("chktrab")->setChecked(true);
         },
         {"3"}},
        {"trabalhando_dura_uma_pesquisa",
         [&] { EXPECT_FALSE(w<QCheckBox>("chktrab")->isChecked()); },
         {"8", "2", "3", "7", "1"}},
        {"pabx",
         [&] { w<QCheckBox>("chkPabx")->setChecked(true); },
         {"3"}},
        {"urgente",
         [&] {
             // Unlike the box for calls being worked on, this one stays ticked and has to be
             // cleared by hand. Call 5 is urgent too, but closed.
             w<QCheckBox>("chkPabx")->setChecked(false);
             w<QCheckBox>("chkUrgentePesquisa")->setChecked(true);
         },
         {"8", "2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Taken before the case runs, since a search without results empties the grid but leaves
        // the earlier count on the label.
        const QString contagem = rotulo("LBLCHAMADOABERTO");
        c.prepara();
        if (c.esperado.isEmpty())
            roteiro.expect(Icon::Critical, "ATENÇÃO", NADA, Button::Ok);
        clica("Command3");
        roteiro.verifyDone();
        EXPECT_EQ(codigos(), c.esperado);
        if (c.esperado.isEmpty())
            EXPECT_EQ(rotulo("LBLCHAMADOABERTO"), contagem) << "the count label keeps its text";
        else
            EXPECT_EQ(rotulo("LBLCHAMADOABERTO"), QString::number(c.esperado.size()) + " Chamados Encontrados");
    }
}

TEST_F(Consulta, CoresPiscaECodigoDeClienteComLetras)
{
    fixture();
    ScriptedInteraction roteiro;
    abreNaConsulta(roteiro);
    lista("cmblocalizacaoconsulta", "");
    clica("Command3");
    ASSERT_EQ(codigos(), (QStringList {"8", "2", "3", "7", "1"}));
    EXPECT_EQ(cor(1), pintada(VERDE)) << "open urgent, due in ten days";
    // Call 2 is urgent as well, yet before the first blink it has no colour.
    EXPECT_EQ(cor(2), "-1/-1") << "due tomorrow";
    EXPECT_EQ(cor(3), pintada(VERDE));
    // Call 7 is overdue like call 1; yellow for the blocked customer wins over red.
    EXPECT_EQ(cor(4), pintada(AMARELO)) << "blocked customer, overdue";
    EXPECT_EQ(cor(5), pintada(VERMELHO));
    // Columns 9 to 11 keep the grid's colours.
    grade()->setRow(5);
    grade()->setCol(9);
    EXPECT_EQ(grade()->CellBackColor(), -1);

    // The open urgent calls alternate blue and white; the others stay.
    form().Timer2_Timer();
    EXPECT_EQ(cor(1), pintada(AZUL));
    EXPECT_EQ(cor(2), pintada(AZUL));
    EXPECT_EQ(cor(3), pintada(VERDE));
    form().Timer2_Timer();
    EXPECT_EQ(cor(1), pintada(BRANCO));
    EXPECT_EQ(cor(2), pintada(BRANCO));
    w<QCheckBox>("chkdesativacolorir")->setChecked(true);
    form().Timer2_Timer();
    EXPECT_EQ(cor(1), pintada(BRANCO)) << "DESATIVAR CORES stops the blink";

    // Closed: green, urgent blue, never blinking.
    w<QCheckBox>("chkdesativacolorir")->setChecked(false);
    periodo("01/05/2024", "31/05/2024");
    opcao("OPTFECHADAS");
    // An opening-date choice survives the change to closed calls, in contrast to the forecast
    // choice in FiltrosDaAbaPorCaso.
    EXPECT_TRUE(w<QRadioButton>("OPTABERTURA")->isChecked()) << "the period option kept";
    opcao("OPTFECHAMENTO");
    clica("Command3");
    ASSERT_EQ(codigos(), (QStringList {"5", "4"}));
    EXPECT_EQ(cor(1), pintada(AZUL));
    EXPECT_EQ(cor(2), pintada(VERDE));
    // Two calls cover both phases of the blink. After a single one, blue could just as well be the
    // first phase.
    form().Timer2_Timer();
    form().Timer2_Timer();
    EXPECT_EQ(cor(1), pintada(AZUL));

    // A customer code with letters is refused before any search.
    w<QLineEdit>("TXTCODIGOCLIENTE3")->setText("12A");
    roteiro.expect(Icon::Critical, "ATENÇÃO", "CÓDIGO DO CLIENTE INVÁLIDO, VERIFIQUE", Button::Ok);
    clica("Command3");
    roteiro.verifyDone();
    // A refused search leaves the earlier rows in the grid, unlike a search that runs and finds
    // nothing.
    EXPECT_EQ(codigos(), (QStringList {"5", "4"}));
    // A period box left with an impossible date gets today.
    auto* inicio = w<core::MascaraEdit>("TXTPERIODO1");
    inicio->setFocus();
    // The date is checked when the focus leaves the box, so the message is queued before the focus
    // moves to the end of the period.
    inicio->setText("31/02/2019");
    roteiro.expect(Icon::None, titulo(), u"DATA DO PERIODO 1 ESTÁ INVÁLIDO", Button::Ok);
    w("TXTPERIODOFINAL")->setFocus();
    roteiro.verifyDone();
    EXPECT_EQ(inicio->text(), "20/05/2024");
}

TEST_F(Consulta, LimparVoltaAosAbertosDoOperadorEOpcoesSeguemASituacao)
{
    fixture();
    ScriptedInteraction roteiro;
    abreNaConsulta(roteiro);
    digita("txtpesquisatexto", "REDE");
    w<QCheckBox>("chkUrgentePesquisa")->setChecked(true);
    opcao("OPTFECHADAS");
    EXPECT_FALSE(w("chkdeslocamento")->isEnabled()) << "no CNPJ configured for the trip filter";
    EXPECT_FALSE(w("chktrab")->isEnabled());
    // Ordering by closing date is offered while closed calls are chosen and is disabled again for
    // open ones, as checked after "Limpar".
    EXPECT_TRUE(w("OPTFECHAMENTOORDEM")->isEnabled());
    // The button also runs the search: the rows compared below appear without a press of Command3.
    // The notice about overdue calls does not come again.
    clica("cmdLimpa");
    roteiro.verifyDone();
    EXPECT_TRUE(w<QRadioButton>("OPTABERTA")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("OPTABERTURA")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("OPTABERTURAORDEM")->isChecked());
    EXPECT_FALSE(w("OPTFECHAMENTOORDEM")->isEnabled());
    EXPECT_FALSE(w("chkdeslocamento")->isEnabled());
    EXPECT_EQ(texto("txtpesquisatexto"), "");
    EXPECT_FALSE(w<QCheckBox>("chkUrgentePesquisa")->isChecked());
    EXPECT_EQ(w<QComboBox>("cmblocalizacaoconsulta")->currentText(), "MARIA");
    EXPECT_EQ(codigos(), (QStringList {"8", "2", "7", "1"}));
    // The customer filter: F4's box by Enter, with the customer's name.
    roteiro.expect(Icon::None, titulo(), "NENHUM CLIENTE ENCONTRADO", Button::Ok);
    digita("TXTCODIGOCLIENTE3", "77");
    QTest::keyClick(w("TXTCODIGOCLIENTE3"), Qt::Key_Return);
    roteiro.verifyDone();
    roteiro.expect(Icon::Critical, "ATENÇÃO", NADA, Button::Ok);
    clica("Command3");
    roteiro.verifyDone();
    digita("TXTCODIGOCLIENTE3", "2");
    QTest::keyClick(w("TXTCODIGOCLIENTE3"), Qt::Key_Return);
    EXPECT_EQ(texto("TXTNOMECLIENTE3"), "BLOQUEADO");
    clica("Command3");
    // Call 7 is the one call of customer 2, and it is located at MARIA, so the location restored
    // by "Limpar" does not hide it.
    EXPECT_EQ(codigos(), QStringList {"7"});
}

} // namespace
