/*
 * Checks the payroll sheet from the operator's keys and clicks to the rows in FOLHA_PAGTO, and
 * from those rows back to the totals, the grid, the receipt and the PDF reports. The plain tests
 * call the calculation functions directly; the others go through the form held by the Folha
 * fixture. The clock is fixed, because the sheet number and the moment of an entry are both taken
 * from it. Much of the form's work hangs on focus: leaving the code box loads the employee and
 * entering the date box takes the current moment, so the window must be active and the steps must
 * keep their order.
 */
#include "abertura.h"

#include "registers/folhapagamento.h"
#include "registers/frmfolhapag.h"

#include "core/conexao.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using core::Decimal;
using platform::Button;
using platform::Icon;
using registers::LancamentoFolha;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

QString consulta(const QString& sql, const QVariantList& v = {})
{
    const core::Registros r = cx().consulta(sql, v);
    return r.eof() ? QStringLiteral("<sem linha>") : r.texto(0);
}

int lancamentos(const QString& condicao = "1=1")
{
    return cx().consulta("SELECT COUNT(*) FROM FOLHA_PAGTO WHERE " + condicao).campo(0).toInt();
}

// Salary and INSS rate are given as the database takes them, with a decimal point ("1333.33"),
// while lanc() below reads the comma form. The company is fixed at 1, the row the fixture puts in
// EMPRESAS.
void insereFunc(int codigo, const QString& nome, const QString& salario, const QString& inss,
                const QString& status = "A")
{
    cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM, FUEMP, FUSTATUS, FUSALAR, FUNINSS, FUCID, FUEND, FUTEL) "
                 "VALUES (?, ?, 1, ?, ?, ?, 'SANTOS', 'RUA A', '(13)3222-1111')",
                 {codigo, nome, status, salario, inss});
}

// Amounts without a parameter are stored as 0, so the totals a test expects follow from the
// salary, the rate, vale and boni alone. Flag 'A' is an open entry and 'P' a paid one.
void insereLanc(int folha, int func, const QString& data, const QString& hextra = "00:00", const QString& flag = "A",
                const QString& vale = "0", const QString& boni = "0")
{
    cx().executa("INSERT INTO FOLHA_PAGTO (ID_FO, FO_FUN, FO_DTLAN, FO_FALT, FO_VALE, FO_INSS, FO_DPDC, FO_BONI, "
                 "FO_HEXTV, FO_HEXTRA, FO_FERIAS, FO_TSALAR, FO_OUTROS, FO_OBS, FO_FLAG) "
                 "VALUES (?, ?, ?, 'TRABALHANDO', ?, 0, 0, ?, 0, ?, 0, 0, 0, '', ?)",
                 {folha, func, data, vale, boni, hextra, flag});
}

const QString TITULO = u"Lançamento e Consulta de Folha de Pagamento - Funcionários"_qs;
// The buttons the rights gate protects: every one but "Sair".
const QStringList BOTOES {"btnNovo", "btnsalvar", "btnexcluir", "btnPagtoFolha", "btnIndv",
                          "btnlistagem", "Command3", "btnReImpr"};
const QString INATIVO = u"Este funcionário foi excluido.\r\nDeseja reativar novamente?"_qs;
const QString EXCLUIR = u"Desja realmente excluir esta movimentação da folha de pagamento?"_qs;
const QString PAGAR = u"Deseja realmente fazer o pagamento deste funcionario?"_qs;
const QString SEM_INFORMACOES = u"Não há informações para este solicitado."_qs;

// Members are destroyed in reverse order, so the form goes before the temporary environment it was
// opened in. Keep m_form declared after amb.
struct Folha : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<registers::FrmFolhaPag> m_form;
    QTemporaryDir dir;

    Folha()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"FOLHA_PAGTO", "FUNCIONARIOS", "EMPRESAS"})
            cx().executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'PADARIA ESTRELA')");
        // Must come before the form opens, since the sheet number is filled from the clock at that
        // point: December 2026 gives "122026".
        platform::fixaAgora(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)));
        registerstest::concedeDireitos("FrmFolhaPag", BOTOES);
    }
    // Gives the real clock back; a fixed moment left behind would reach the tests that run later
    // in the same process.
    ~Folha() override { platform::fixaAgora(std::nullopt); }

    // The form as the main window's entry opens it: from the registry, through
    // the rights gate, on the screen and active.
    registers::FrmFolhaPag& form()
    {
        // A test can reset m_form to have the next call open a new form, or put a form of its own
        // there beforehand, which is then used as it is.
        if (!m_form) {
            m_form = registerstest::abrePeloPortao<registers::FrmFolhaPag>("FrmFolhaPag", TITULO);
            mostra();
        }
        return *m_form;
    }
    void mostra()
    {
        m_form->show();
        m_form->activateWindow();
        // Keys go to the widget with the focus, and there is none to rely on until the window is
        // active. ASSERT needs a function that returns void, so this step cannot simply be moved
        // into form().
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        W* x = form().findChild<W*>(nome);
        EXPECT_TRUE(x) << nome;
        return x;
    }
    QString texto(const char* nome) { return w(nome)->text(); }
    // Sets the text without moving the focus or sending keys, so whatever the form does on
    // entering or leaving a box does not run. Tests that need it use the click and key helpers
    // below.
    void poe(const char* nome, const QString& t) { w(nome)->setText(t); }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // A mouse click into the box: the focus comes to it (and leaves the box that had it).
    void clicaNaCaixa(const char* nome) { QTest::mouseClick(w<QWidget>(nome), Qt::LeftButton); }
    // A mouse click on the round of an attendance option.
    void clicaOpcao(const char* nome)
    {
        auto* o = w<QRadioButton>(nome);
        QStyleOptionButton opcao;
        opcao.initFrom(o);
        // QRadioButton takes clicks on its round and label only. In a wide widget the middle can
        // lie outside both, so the click goes where the style draws the round.
        const QRect bolinha = o->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opcao, o);
        QTest::mouseClick(o, Qt::LeftButton, {}, bolinha.center());
    }
    // A key pressed where the focus is, and what it sets going (Enter moves on by a posted Tab).
    void tecla(Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_TRUE(foco);
        QTest::keyClick(foco, k);
        // Without this the posted Tab would still be waiting, and a comFoco() right after the key
        // would see the old box.
        QApplication::processEvents();
    }
    bool comFoco(const char* nome) { return QApplication::focusWidget() == w<QWidget>(nome); }
    // The operator clicks into the code box and types the code over what it shows.
    void digitaCodigo(const QString& codigo)
    {
        clicaNaCaixa("txtCod");
        QTest::keyClick(w("txtCod"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w("txtCod"), codigo);
    }
    // The code typed and Enter: the employee loads as the focus leaves for the date box.
    void carrega(int codigo)
    {
        digitaCodigo(QString::number(codigo));
        ASSERT_TRUE(comFoco("txtCod"));
        tecla(Qt::Key_Return);
    }
    // The operator enters the date box, which then shows the current moment.
    void entraNaData()
    {
        // Only a real entry refreshes the moment. With the focus already there the click would
        // change nothing, and the test would go on with an old time.
        ASSERT_FALSE(comFoco("MskLan")) << "already in the date box";
        clicaNaCaixa("MskLan");
        ASSERT_TRUE(comFoco("MskLan"));
    }
    // Enter in the remarks box, the operator's way to save.
    void enterNasObservacoes()
    {
        if (!comFoco("TxtObs"))
            clicaNaCaixa("TxtObs");
        ASSERT_TRUE(comFoco("TxtObs"));
        tecla(Qt::Key_Return);
    }
    core::Grade* grade() { return w<core::Grade>("GrdMov"); }
    QString pdf(const char* nome) { return dir.filePath(QString::fromLatin1(nome)); }
};

// --- Totals ---

LancamentoFolha lanc(const char* vale, const char* desp, const char* boni, const char* hextv, const char* ferias,
                     const char* decimo, const char* outros)
{
    // Reads the Brazilian form, so "0,005" is five thousandths. The result is dereferenced at
    // once, so the text has to be a valid number.
    const auto d = [](const char* t) { return *Decimal::le(QString::fromLatin1(t)); };
    LancamentoFolha l;
    l.vale = d(vale);
    l.despesa = d(desp);
    l.bonificacao = d(boni);
    l.valorHoraExtra = d(hextv);
    l.ferias = d(ferias);
    l.decimoTerceiro = d(decimo);
    l.outros = d(outros);
    return l;
}

TEST(TotaisFolha, CadaTotalArredondadoACadaPasso)
{
    // Two entries of 0,005 show where the rounding happens. The discount goes 103,69 + 0,005 =
    // 103,695, rounded to 103,70, then 103,705, rounded to 103,71; the advances go 0,01 and then
    // 0,02. Rounding once at the end would give 103,70 and 0,01.
    const LancamentoFolha milesimos = lanc("0,005", "0,005", "0,005", "0,005", "0,005", "0,005", "0,005");
    struct Caso {
        const char* nome;
        const char* salario;
        const char* inss;
        QList<LancamentoFolha> lancamentos;
        const char *esperadoInss, *desconto, *vales, *receber;
    };
    // The first case is 1500 x 8 % = 120 of INSS, and 1500 - 120 - 200 + 100 = 1280 to receive. In
    // the last one the discount is 220 + 20,25 = 240,25, and the amount to receive is 2000 -
    // 240,25 - 150,50 + 10 + 55,75 + 300 + 250 + 1 = 2226.
    const Caso casos[] = {
        {"um vale e uma bonificação", "1500", "8", {lanc("200", "0", "100", "0", "0", "0", "0")}, "120,00", "120,00",
         "200,00", "1.280,00"},
        {"sem lançamentos", "1500", "8", {}, "120,00", "120,00", "0,00", "1.380,00"},
        // 1333,33 x 7,777 % = 103,6930...; each thousandth rounds up at its own step.
        {"milésimos a cada passo", "1333,33", "7,777", {milesimos, milesimos}, "103,69", "103,71", "0,02", "1.229,68"},
        {"de todo tipo", "2000", "11", {lanc("150,5", "20,25", "10", "55,75", "0", "0", "1"),
                                        lanc("0", "0", "0", "0", "300", "250", "0")},
         "220,00", "240,25", "150,50", "2.226,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const registers::TotaisFolha t =
            registers::CalculaTotaisFolha(*Decimal::le(QString::fromLatin1(c.salario)),
                                          *Decimal::le(QString::fromLatin1(c.inss)), c.lancamentos);
        EXPECT_EQ(t.inss.formata(2), QString::fromUtf8(c.esperadoInss));
        EXPECT_EQ(t.desconto.formata(2), QString::fromUtf8(c.desconto));
        EXPECT_EQ(t.vales.formata(2), QString::fromUtf8(c.vales));
        EXPECT_EQ(t.receber.formata(2), QString::fromUtf8(c.receber));
    }
}

TEST(TotaisFolha, HorasExtrasSomadasComoDuracao)
{
    // Durations are added in minutes: 90 + 165 = 255, which is 4 hours and 15 minutes. Adding the
    // figures as decimals, 1,30 + 2,45, would give 3,75.
    EXPECT_EQ(registers::MinutosDeHoras("01:30"), 90);
    EXPECT_EQ(registers::MinutosDeHoras("02:45"), 165);
    EXPECT_EQ(registers::HorasDeMinutos(90 + 165), "04:15");
    // An empty mask, a half typed one, minutes above 59 and letters are all refused. The result
    // then tests false, so the caller can tell bad hours from a count.
    for (const char* ruim : {"", "__:__", "1_:__", "01:75", "ab:cd"})
        EXPECT_FALSE(registers::MinutosDeHoras(QString::fromLatin1(ruim))) << ruim;
}

// The form's boxes after a save typed by the operator.
TEST_F(Folha, LancamentoDigitadoMostraOsTotais)
{
    insereFunc(1, "ANA", "1500", "8");
    EXPECT_EQ(texto("txtIdFolha"), "122026");
    // The code typed, then a click on "Integral": the employee loads as the code box
    // is left, the date of today in the date box; the option sends the focus to the advances.
    digitaCodigo("1");
    clicaOpcao("OptInte");
    EXPECT_EQ(texto("TXTNOMFU"), "ANA");
    EXPECT_EQ(texto("MskLan"), "17/12/2026");
    EXPECT_TRUE(w<QRadioButton>("OptInte")->isChecked());
    EXPECT_TRUE(comFoco("MskVales"));
    entraNaData();
    EXPECT_EQ(texto("MskLan"), "17/12/2026 10:00:00");
    poe("MskVales", "200,00");
    poe("mskBoni", "100,00");
    {
        testsupport::ScriptedInteraction roteiro;
        clica("btnsalvar");
        EXPECT_TRUE(roteiro.messages().isEmpty());
    }
    EXPECT_EQ(lancamentos(), 1);
    EXPECT_EQ(consulta("SELECT FO_FALT FROM FOLHA_PAGTO"), "FALTA INTEGRAL");
    EXPECT_EQ(consulta("SELECT ID_FO FROM FOLHA_PAGTO"), "122026");
    // The row keeps 0 for INSS although the box below shows 120,00: that figure is worked out from
    // the employee's salary and rate, not read from the entry.
    EXPECT_EQ(consulta("SELECT FO_INSS FROM FOLHA_PAGTO"), "0");
    EXPECT_EQ(consulta("SELECT FO_FLAG FROM FOLHA_PAGTO"), "A");
    // Overtime was never typed, and an untouched hours box is stored as 00:00.
    EXPECT_EQ(consulta("SELECT FO_HEXTRA FROM FOLHA_PAGTO"), "00:00");
    EXPECT_EQ(consulta("SELECT DATE_FORMAT(FO_DTLAN, '%d/%m/%Y %H:%i:%s') FROM FOLHA_PAGTO"), "17/12/2026 10:00:00");
    EXPECT_EQ(texto("MskSalar"), "1.500,00");
    EXPECT_EQ(texto("MskInss"), "120,00");
    EXPECT_EQ(texto("MskTotDesp"), "120,00");
    EXPECT_EQ(texto("MskTotVales"), "200,00");
    EXPECT_EQ(texto("MskTotRec"), "1.280,00");
    // The typed boxes are reset for the next entry; the grid shows the one saved.
    EXPECT_EQ(texto("MskVales"), "0,00");
    // Caption, the one entry and the empty row at the end.
    EXPECT_EQ(grade()->Rows(), 3);
    EXPECT_EQ(grade()->TextMatrix(1, 0), "17/12/2026 10:00:00");
    EXPECT_EQ(grade()->TextMatrix(1, 1), "FALTA INTEGRAL");
    EXPECT_EQ(grade()->TextMatrix(1, 2), "200,00");
    EXPECT_EQ(grade()->TextMatrix(1, 4), "100,00");
    EXPECT_EQ(grade()->TextMatrix(0, 10), u"Observações"_qs);
}

// Stored amounts with thousandths: the form rounds every total at each step.
TEST_F(Folha, TotaisDaTelaComMilesimosGravados)
{
    insereFunc(1, "ANA", "1333.33", "7.777");
    // The same figures as the "milésimos a cada passo" case above, here read from the database, so
    // the form and CalculaTotaisFolha have to agree to the cent. The two moments differ because
    // one employee cannot have two entries on a sheet at the same moment.
    for (const char* data : {"2026-12-01 08:00:00", "2026-12-02 08:00:00"})
        cx().executa("INSERT INTO FOLHA_PAGTO (ID_FO, FO_FUN, FO_DTLAN, FO_VALE, FO_DPDC, FO_BONI, FO_HEXTV, "
                     "FO_FERIAS, FO_TSALAR, FO_OUTROS, FO_HEXTRA, FO_FLAG) VALUES "
                     "(122026, 1, ?, 0.005, 0.005, 0.005, 0.005, 0.005, 0.005, 0.005, '00:00', 'A')",
                     {QString::fromLatin1(data)});
    carrega(1);
    EXPECT_EQ(texto("MskInss"), "103,69");
    EXPECT_EQ(texto("MskTotDesp"), "103,71");
    EXPECT_EQ(texto("MskTotVales"), "0,02");
    EXPECT_EQ(texto("MskTotRec"), "1.229,68");
}

// --- Sheet numbers ---

TEST_F(Folha, NumeroDaFolhaDoMesEDoAno)
{
    insereFunc(1, "ANA", "1000", "8");
    EXPECT_EQ(texto("txtIdFolha"), "122026");
    // The number is taken when the form opens, so the old form has to go and the clock has to
    // change before texto() opens a new one.
    m_form.reset();
    platform::fixaAgora(QDateTime(QDate(2019, 5, 3), QTime(9, 15, 0)));
    EXPECT_EQ(texto("txtIdFolha"), "052019");
    carrega(1);
    clica("btnsalvar");
    // The leading zero is lost in storage: 052019 comes back as 52019.
    EXPECT_EQ(consulta("SELECT ID_FO FROM FOLHA_PAGTO"), "52019");
    // A sheet with entries is shown as stored; "Novo" leaves the operator in the sheet number.
    clica("btnNovo");
    EXPECT_EQ(texto("txtIdFolha"), "52019");
    EXPECT_EQ(texto("txtCod"), "");
    EXPECT_TRUE(comFoco("txtIdFolha"));
}

// --- Saving ---

TEST_F(Folha, SegundoLancamentoNoMesmoMomentoRecusadoComMensagem)
{
    insereFunc(1, "ANA", "1000", "8");
    carrega(1);   // Enter: the date box, entered, takes the moment
    ASSERT_TRUE(comFoco("MskLan"));
    poe("MskVales", "50,00");
    clica("btnsalvar");
    ASSERT_EQ(lancamentos(), 1);
    // The clock stands still, so this save carries the same sheet, employee and second as the
    // first and has to be refused.
    poe("MskVales", "70,00");
    poe("TxtObs", "SEGUNDO");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Warning, u"Atenção......!"_qs,
                   u"Já existe um lançamento deste funcionário nesta folha em 17/12/2026 10:00:00; "
                   u"este lançamento não foi gravado."_qs,
                   Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 1);
    // The refused save must not write over the first entry: its 50 stays, not 70.
    EXPECT_EQ(consulta("SELECT FO_VALE FROM FOLHA_PAGTO"), "50");
    // What was typed stays for the operator to save again.
    EXPECT_EQ(texto("MskVales"), "70,00");
    EXPECT_EQ(texto("TxtObs"), "SEGUNDO");
    // A later moment records it.
    platform::fixaAgora(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 1)));
    // Entering the date box again picks up 10:00:01. Otherwise it would still hold the moment
    // already taken, and the save would be refused once more.
    entraNaData();
    clica("btnsalvar");
    EXPECT_EQ(lancamentos(), 2);
}

TEST_F(Folha, EnterNasObservacoesGravaOuDizOQueFalta)
{
    insereFunc(1, "ANA", "1000", "8");
    testsupport::ScriptedInteraction roteiro;
    poe("txtIdFolha", "");
    // Sheet number and employee code are both missing here, yet one message is expected: the sheet
    // is checked first, and the code is reported only once the sheet is filled in.
    roteiro.expect(Icon::Critical, "Erro...!", u"Falta número da folha"_qs, Button::Ok);
    enterNasObservacoes();
    roteiro.verifyDone();
    EXPECT_TRUE(w<QRadioButton>("OptTrab")->isChecked());   // any key chooses "Trabalhando"
    poe("txtIdFolha", "122026");
    roteiro.expect(Icon::Critical, "Erro...!", u"Falta código do funcionário."_qs, Button::Ok);
    enterNasObservacoes();
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 0);

    carrega(1);
    // The script already holds the two messages from above, so a save without complaint shows as a
    // count that does not grow.
    const auto antes = roteiro.messages().size();
    clicaNaCaixa("TxtObs");
    QTest::keyClicks(w("TxtObs"), "ADIANTAMENTO");
    enterNasObservacoes();
    EXPECT_EQ(roteiro.messages().size(), antes);
    EXPECT_EQ(lancamentos("FO_FALT = 'TRABALHANDO' AND FO_OBS = 'ADIANTAMENTO'"), 1);
    // The focus went to the date box, which took the current moment again.
    EXPECT_TRUE(comFoco("MskLan"));
    // The mask with the time belongs to a date box that has been entered; before that the box
    // shows the date alone.
    EXPECT_EQ(w<core::MascaraEdit>("MskLan")->Mask(), "##/##/#### ##:##:##");
    EXPECT_EQ(texto("MskLan"), "17/12/2026 10:00:00");
}

TEST_F(Folha, EntradasRuinsNaoGravamNada)
{
    insereFunc(1, "ANA", "1000", "8");
    testsupport::ScriptedInteraction roteiro;
    const auto salva = [&] { clica("btnsalvar"); };
    carrega(1);
    ASSERT_TRUE(comFoco("MskLan"));
    // One bad value at a time, each put right before the next, so that a refusal can come from
    // that value alone: a letter in the sheet number, a letter in the code, then a date that fits
    // the mask but is not in the calendar. These three are refused without a message.
    poe("txtIdFolha", "12A026");
    salva();
    poe("txtIdFolha", "122026");
    poe("txtCod", "1X");
    salva();
    poe("txtCod", "1");
    w<core::MascaraEdit>("MskLan")->setText("31/02/2026 10:00:00");
    salva();
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_TRUE(roteiro.messages().isEmpty());

    // Letters do not get into the money and hours boxes.
    entraNaData();
    clicaNaCaixa("MskVales");
    ASSERT_TRUE(comFoco("MskVales"));
    w("MskVales")->clear();
    QTest::keyClicks(w("MskVales"), "abc");
    // Looks for letters only, because what the emptied money box shows is its own affair.
    EXPECT_FALSE(texto("MskVales").contains(QRegularExpression("[a-z]")));
    // Into the hours box with Tab from the overtime value: the mask, all of it chosen.
    clicaNaCaixa("MskValHExt");
    tecla(Qt::Key_Tab);
    ASSERT_TRUE(comFoco("MsKHExt"));
    QTest::keyClicks(w("MsKHExt"), "xy");
    EXPECT_EQ(texto("MsKHExt"), "__:__");
    // Hours typed halfway are refused with a message.
    QTest::keyClicks(w("MsKHExt"), "1");
    roteiro.expect(Icon::Critical, "Erro...!",
                   u"Horas Extras inválidas (1_:__), use hh:mm; o lançamento não foi gravado."_qs, Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 0);
    // Leaves the box and comes back by Tab so that the half typed "1_:__" is selected again and
    // 1230 replaces it.
    clicaNaCaixa("MskValHExt");
    tecla(Qt::Key_Tab);
    ASSERT_TRUE(comFoco("MsKHExt"));
    QTest::keyClicks(w("MsKHExt"), "1230");
    EXPECT_EQ(texto("MsKHExt"), "12:30");

    // The remarks box holds what the column holds.
    poe("TxtObs", QString(300, u'R'));
    EXPECT_EQ(texto("TxtObs").size(), 255);
    salva();
    EXPECT_EQ(lancamentos(), 1);
    // LENGTH counts bytes in MySQL. The letter R takes one byte, so 255 bytes here are 255
    // characters.
    EXPECT_EQ(consulta("SELECT LENGTH(FO_OBS) FROM FOLHA_PAGTO"), "255");
    EXPECT_EQ(consulta("SELECT FO_HEXTRA FROM FOLHA_PAGTO"), "12:30");
    // The advances box was cleared and then given letters, which did not get in; a box without an
    // amount is stored as 0.
    EXPECT_EQ(consulta("SELECT FO_VALE FROM FOLHA_PAGTO"), "0");
}

TEST_F(Folha, SemPermissaoNaoSalva)
{
    insereFunc(1, "ANA", "1000", "8");
    // An operator granted the form and every button but "Salvar".
    QStringList semSalvar = BOTOES;
    semSalvar.removeAll("btnsalvar");
    // Takes the place of the full rights granted by the fixture, and must come before the form
    // passes the gate below.
    registerstest::concedeDireitos("FrmFolhaPag", semSalvar);
    {
        // criado owns the dialog until the cast has succeeded, so a failed ASSERT still destroys
        // it. Ownership then moves to m_form, and the release() before the reset() keeps two
        // owners from deleting the same form.
        std::unique_ptr<QDialog> criado(core::criaFormulario("FrmFolhaPag", TITULO));
        auto* f = qobject_cast<registers::FrmFolhaPag*>(criado.get());
        ASSERT_TRUE(f);
        criado.release();
        m_form.reset(f);
    }
    ASSERT_TRUE(m_form->abrePeloPortao(false));
    mostra();
    auto* salvar = w<QPushButton>("btnsalvar");
    EXPECT_EQ(salvar->text(), "#Salvar#");
    EXPECT_FALSE(salvar->isEnabled());
    carrega(1);
    testsupport::ScriptedInteraction roteiro;
    QTest::mouseClick(salvar, Qt::LeftButton);   // a disabled button does nothing
    EXPECT_TRUE(roteiro.messages().isEmpty());
    EXPECT_EQ(lancamentos(), 0);
    // Enter in the remarks saves through the same rule, which refuses.
    roteiro.expect(Icon::Critical, platform::programTitle(), u"Você não tem permissão para salvar."_qs, Button::Ok);
    // Enter does not pass through the disabled button, so the right to save has to be checked in
    // the save itself and not just on the button.
    enterNasObservacoes();
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 0);
    // The buttons that do nothing are there.
    for (const char* b : {"btnexcluir", "Command3", "btnReImpr"})
        EXPECT_TRUE(w<QPushButton>(b)) << b;
}

// --- The employee ---

TEST_F(Folha, FuncionarioExcluidoReativadoAoResponderSim)
{
    insereFunc(1, "ANA", "1000", "8", "I");
    testsupport::ScriptedInteraction roteiro;
    // The question opens inside carrega(), when the focus leaves the code box, so the answer is
    // lined up before it. No must leave both the form and FUSTATUS untouched; Yes sets the status
    // to 'A' and loads the employee.
    roteiro.expect(Icon::Question, u"Atenção aviso de funcionário inativo"_qs, INATIVO, Button::No, Button::No);
    carrega(1);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTNOMFU"), "");
    EXPECT_EQ(consulta("SELECT FUSTATUS FROM FUNCIONARIOS"), "I");
    EXPECT_TRUE(comFoco("txtCod"));   // No: back to the code
    roteiro.expect(Icon::Question, u"Atenção aviso de funcionário inativo"_qs, INATIVO, Button::Yes, Button::No);
    carrega(1);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTNOMFU"), "ANA");
    EXPECT_EQ(consulta("SELECT FUSTATUS FROM FUNCIONARIOS"), "A");
}

TEST_F(Folha, CodigoDesconhecidoAbreAPesquisa)
{
    insereFunc(1, "ANA", "1000", "8");
    testsupport::ScriptedInteraction roteiro;
    // The value returned is the one the search dialog closes with. Rejected means nobody was
    // chosen, so the name stays empty and the focus goes back to the code.
    roteiro.expectModal("FrmPesqDet", [](QDialog* d) {
        // Compares the first 24 characters, exactly the length of this text, so anything the title
        // carries after it does not matter.
        EXPECT_EQ(d->windowTitle().left(24), "Pesquisa de funcionarios");
        return int(QDialog::Rejected);
    });
    carrega(9);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTNOMFU"), "");
    EXPECT_TRUE(comFoco("txtCod"));
    // F5 opens the same search straight from the code box, without a code being typed first.
    roteiro.expectModal("FrmPesqDet");
    tecla(Qt::Key_F5);
    roteiro.verifyDone();
    EXPECT_TRUE(comFoco("txtCod"));
}

TEST_F(Folha, TituloComAEmpresaUmaVez)
{
    form();
    const QString titulo = u"Lançamento e Consulta de Folha de Pagamento - Funcionários - PADARIA ESTRELA"_qs;
    EXPECT_EQ(form().windowTitle(), titulo);
    // Showing the form a second time would add the company name again if it were appended at each
    // show without a check.
    form().show();
    form().hide();
    form().show();
    EXPECT_EQ(form().windowTitle(), titulo);
    form().hide();
}

// --- Deleting and paying ---

TEST_F(Folha, DuploCliqueExcluiLancamentoMesmoPago)
{
    insereFunc(1, "ANA", "1000", "10");
    insereLanc(122026, 1, "2026-12-01 08:00:00", "00:00", "P", "100");
    insereLanc(122026, 1, "2026-12-02 08:00:00", "00:00", "A", "50");
    carrega(1);
    ASSERT_EQ(grade()->Rows(), 4);
    // One paid entry is enough for the sheet to count as paid, even with another still open.
    EXPECT_TRUE(form().pago());
    testsupport::ScriptedInteraction roteiro;
    registerstest::duploClique(grade(), 3);   // the empty row
    EXPECT_TRUE(roteiro.messages().isEmpty());
    roteiro.expect(Icon::Question, u"Atenção......!"_qs, EXCLUIR, Button::No, Button::No);
    registerstest::duploClique(grade(), 1);
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 2);
    roteiro.expect(Icon::Question, u"Atenção......!"_qs, EXCLUIR, Button::Yes, Button::No);
    registerstest::duploClique(grade(), 1);
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 1);
    // The entry left is the open one, so row 1 was the paid entry of the earlier date: being paid
    // does not protect it from deletion.
    EXPECT_EQ(lancamentos("FO_FLAG = 'A'"), 1);
    EXPECT_EQ(grade()->Rows(), 3);
    EXPECT_EQ(texto("MskTotVales"), "50,00");
    // Deleting the last entry empties the grid and leaves the salary alone.
    roteiro.expect(Icon::Question, u"Atenção......!"_qs, EXCLUIR, Button::Yes, Button::No);
    registerstest::duploClique(grade(), 1);
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(texto("MskTotVales"), "0,00");
    // With no entries left the amount is the salary less INSS: 1000 - 10 % = 900.
    EXPECT_EQ(texto("MskTotRec"), "900,00");
}

TEST_F(Folha, PagamentoMarcaSoOsAbertosEImprimeORecibo)
{
    insereFunc(1, "ANA", "1500", "8");
    insereFunc(2, "BETO", "1000", "8");
    insereLanc(122026, 1, "2026-12-01 08:00:00", "01:30", "A", "200", "100");
    // The second employee is on the same sheet, so a payment that marked the whole sheet instead
    // of one employee would show up in the counts below.
    insereLanc(122026, 2, "2026-12-01 08:00:00");
    carrega(1);
    EXPECT_FALSE(form().pago());
    // The paid label's timer runs every 300 ms; nothing paid, the label stays empty.
    auto* pisca = form().findChild<QTimer*>("tmLab");
    ASSERT_TRUE(pisca);
    EXPECT_TRUE(pisca->isActive());
    EXPECT_EQ(pisca->interval(), 300);
    auto* rotulo = w<QLabel>("lblpago");
    QTest::qWait(700);
    EXPECT_EQ(rotulo->text(), "");

    testsupport::ScriptedInteraction roteiro;
    QString recibo;
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, PAGAR, Button::No, Button::No);
    clica("btnPagtoFolha");
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos("FO_FLAG = 'P'"), 0);
    // Two windows in a row from one click: the question, then the receipt preview. Its text is
    // taken inside the callback, while the dialog is still there.
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, PAGAR, Button::Yes, Button::No)
        .expectModal("ActvReciboFolha", [&](QDialog* d) {
            recibo = testsupport::textoDaPrevia(d, pdf("recibo.pdf"));
            return int(QDialog::Accepted);
        });
    clica("btnPagtoFolha");
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos("FO_FLAG = 'P'"), 1);
    EXPECT_EQ(lancamentos("FO_FUN = 2 AND FO_FLAG = 'A'"), 1);   // another employee's entry stays open
    // The gaps are matched by \s+ because the spacing in text taken out of a PDF depends on the
    // layout.
    EXPECT_TRUE(recibo.contains(QRegularExpression(u"Data de Emissão :\\s+17/12/2026"_qs))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QRegularExpression(u"Funcionário :\\s+ANA"_qs)));
    EXPECT_TRUE(recibo.contains(QRegularExpression("01/12/2026 08:00:00\\s+TRABALHANDO\\s+200,00\\s+0,00\\s+100,00"
                                                   "\\s+0,00\\s+01:30")))
        << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QRegularExpression("Valor Piso Salarial R\\$\\s+1.500,00")));
    EXPECT_TRUE(recibo.contains(QRegularExpression("Valor INSS R\\$\\s+120,00")));
    EXPECT_TRUE(recibo.contains(QRegularExpression("Valor Geral de Desconto R\\$\\s+120,00")));
    EXPECT_TRUE(recibo.contains(QRegularExpression("Valor Total de Vales R\\$\\s+200,00")));
    // 1500 of salary - 120 of INSS - 200 of advances + 100 of bonus = 1280.
    EXPECT_TRUE(recibo.contains(QRegularExpression("Total a Receber R\\$\\s+1.280,00")));

    // The paid label blinks on its timer.
    EXPECT_TRUE(form().pago());
    // Seeing the text, then nothing, then the text again shows that it alternates and was not just
    // set once. Each wait of 1000 ms leaves room for three ticks of 300 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rotulo->text() == "Pagamento Efetuado"; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rotulo->text().isEmpty(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rotulo->text() == "Pagamento Efetuado"; }, 1000));

    // A later entry stays open until the next payment.
    platform::fixaAgora(QDateTime(QDate(2026, 12, 20), QTime(11, 0, 0)));
    entraNaData();
    poe("MskVales", "10,00");
    clica("btnsalvar");
    // The new entry starts as 'A' although the employee's earlier one on this sheet is already
    // 'P'; the second payment then picks up just this one.
    EXPECT_EQ(lancamentos("FO_FUN = 1 AND FO_FLAG = 'A'"), 1);
    EXPECT_EQ(lancamentos("FO_FUN = 1 AND FO_FLAG = 'P'"), 1);
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, PAGAR, Button::Yes, Button::No)
        .expectModal("ActvReciboFolha");
    clica("btnPagtoFolha");
    roteiro.verifyDone();
    EXPECT_EQ(lancamentos("FO_FUN = 1 AND FO_FLAG = 'P'"), 2);
    EXPECT_EQ(lancamentos("FO_FUN = 2 AND FO_FLAG = 'A'"), 1);
}

// --- Reports ---

TEST_F(Folha, RelatorioIndividualEListagemDaFolha)
{
    insereFunc(1, "JOSE SILVA", "1500", "8");
    // Same name, other code and salary: a listing grouped by name would melt the two into one
    // line.
    insereFunc(2, "JOSE SILVA", "2000", "10");
    insereFunc(3, "MARIA", "1000", "0");
    insereLanc(122026, 1, "2026-12-01 08:00:00", "01:30", "A", "100");
    insereLanc(122026, 1, "2026-12-02 08:00:00", "02:45", "A", "0", "50");
    insereLanc(122026, 2, "2026-12-01 09:00:00", "00:00", "A", "300");
    // Belongs to the November sheet, so MARIA must not turn up in the listing of 122026.
    insereLanc(112026, 3, "2026-11-01 09:00:00", "05:00");

    const QString lista = [&] {
        EXPECT_TRUE(registers::RelatorioListagemFolha(registers::ConsultaListagemFolha(122026)).geraPdf(pdf("l.pdf")));
        return testsupport::paginasPdf(pdf("l.pdf")).join(u'\n');
    }();
    EXPECT_TRUE(lista.contains(u"Listagem da Folha de Pagamento"_qs));
    // Two employees of one name: two lines, each with his salary; overtime summed as durations.
    EXPECT_TRUE(lista.contains(QRegularExpression(
        "JOSE SILVA\\s+1.500,00\\s+100,00\\s+120,00\\s+0,00\\s+50,00\\s+0,00\\s+04:15\\s+0,00\\s+0,00\\s+0,00\\s+1.330,00")))
        << lista.toStdString();
    EXPECT_TRUE(lista.contains(QRegularExpression(
        "JOSE SILVA\\s+2.000,00\\s+300,00\\s+200,00\\s+0,00\\s+0,00\\s+0,00\\s+00:00\\s+0,00\\s+0,00\\s+0,00\\s+1.500,00")))
        << lista.toStdString();
    EXPECT_FALSE(lista.contains("MARIA"));

    EXPECT_TRUE(registers::RelatorioFolhaIndividual(registers::ConsultaFolhaIndividual(122026, 1)).geraPdf(pdf("i.pdf")));
    const QString indv = testsupport::paginasPdf(pdf("i.pdf")).join(u'\n');
    // The individual report has a line for each entry with its own hours, 01:30 here and not the
    // sum, and repeats the INSS of 120,00 on both lines.
    EXPECT_TRUE(indv.contains(QRegularExpression(
        "JOSE SILVA\\s+01/12/2026 08:00:00\\s+TRABALHANDO\\s+100,00\\s+120,00\\s+0,00\\s+0,00\\s+0,00\\s+01:30")))
        << indv.toStdString();
    EXPECT_TRUE(indv.contains(QRegularExpression("02/12/2026 08:00:00\\s+TRABALHANDO\\s+0,00\\s+120,00\\s+0,00\\s+50,00")));
    EXPECT_FALSE(indv.contains("300,00"));

    // From the form: the previews, or the message when the sheet has nothing.
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("ActvFolhaListagem");
    clica("btnlistagem");
    roteiro.expectModal("ActvFolhaIndv", [&](QDialog* d) {
        const QString t = testsupport::textoDaPrevia(d, pdf("todos.pdf"));
        EXPECT_TRUE(t.contains("300,00")) << t.toStdString();   // no code: every employee of the sheet
        return int(QDialog::Accepted);
    });
    clica("btnIndv");
    roteiro.verifyDone();
    // The employee's code typed: his entries only.
    roteiro.expectModal("ActvFolhaIndv", [&](QDialog* d) {
        const QString t = testsupport::textoDaPrevia(d, pdf("um.pdf"));
        EXPECT_TRUE(t.contains("JOSE SILVA")) << t.toStdString();
        EXPECT_FALSE(t.contains("300,00")) << t.toStdString();
        return int(QDialog::Accepted);
    });
    carrega(1);
    clica("btnIndv");
    roteiro.verifyDone();
    // January has no entries, so both buttons must answer with the message and open no preview,
    // although an employee is still loaded.
    poe("txtIdFolha", "012026");
    roteiro.expect(Icon::Information, "Aviso..", SEM_INFORMACOES, Button::Ok);
    clica("btnIndv");
    roteiro.expect(Icon::Information, "Aviso..", SEM_INFORMACOES, Button::Ok);
    clica("btnlistagem");
    roteiro.verifyDone();
}

// "Sair" and Esc close the form.
TEST_F(Folha, SairEEscFecham)
{
    // Unlike the contacts dialog, this form closes without asking, so no answer is scripted. It is
    // hidden but still held by m_form, which lets mostra() bring it back for the Esc round.
    clica("btnExit");
    EXPECT_FALSE(form().isVisible());
    mostra();
    ASSERT_TRUE(form().isVisible());
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
}

} // namespace
