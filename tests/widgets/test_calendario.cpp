/*
 * Drives the calendar window and its month picker against a clock frozen by the fixture. Month and
 * year live in the shared core::CALENDARIO(); drawing puts them on the labels, so a test clicks
 * buttons or writes that state and redraws, then reads the labels back. Warnings and the modal
 * picker are answered by a script, whose expectations must be queued before the action that opens
 * them.
 */
#include "widgets/calendario.h"
#include "widgets/twips.h"
#include "platform/relogio.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

const char16_t* kAviso = u"Ano inválido. O ano deve estar no \r\nintervalo de 1753 a 2078, inclusive.";

// The clock override outlives any one window, so it is set before a test body builds its form and
// lifted afterwards; otherwise the frozen date would leak into later tests.
struct CalendarioTest : testing::Test {
    testsupport::ScriptedInteraction roteiro;
    CalendarioTest() { platform::fixaAgora(QDateTime(QDate(2019, 3, 18), QTime(9, 30, 5))); }
    ~CalendarioTest() override { platform::fixaAgora(std::nullopt); }
    // Writes the shared month and year with no range check, then redraws, so a test can start
    // right at a limit instead of clicking its way there.
    static void vaiPara(int mes, int ano)
    {
        core::CALENDARIO().mes = mes;
        core::CALENDARIO().ano = ano;
        core::DesenhaMesCalendario();
    }
    static QString titulo(core::frmCalendario& f) { return f.findChild<QLabel*>("TitMesAno")->text(); }
    static int fundo(const QLabel* l) { return core::NumeroDaCor(l->palette().color(QPalette::Window)); }
    static void mostraEAtiva(QDialog* d)
    {
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    }
    // Queues one warning, so it is called once before each step that is expected to be refused.
    void esperaAviso()
    {
        roteiro.expect(Icon::Warning, "Dia-A-Dia", QString::fromUtf16(kAviso), Button::Ok);
    }
};

} // namespace

TEST_F(CalendarioTest, AbreNoMesAtualComDataEHora)
{
    core::frmCalendario f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Calendário"));
    EXPECT_EQ(titulo(f), QStringLiteral("Março  2019"));
    EXPECT_EQ(f.findChild<QLabel*>("JanData")->text(), QStringLiteral("segunda-feira, 18/03/2019"));
    EXPECT_EQ(f.findChild<QLabel*>("JanHora")->text().toStdString(), "09:30");
    // March 2019 begins on a Friday: cells 0 to 4 are blank.
    EXPECT_EQ(f.Casa(4)->text().toStdString(), " ");
    EXPECT_EQ(f.Casa(5)->text().toStdString(), " 1");
    // The cell index is the column of the first day plus the day minus one: 5 + 18 - 1 = 22.
    EXPECT_EQ(f.Casa(22)->text().toStdString(), " 18");
    EXPECT_EQ(fundo(f.Casa(22)), core::CorRGB(255, 255, 0));
    EXPECT_EQ(fundo(f.Casa(21)), core::CorRGB(255, 255, 255));
    QTest::mouseClick(f.findChild<QPushButton*>("BotaoProx"), Qt::LeftButton);
    EXPECT_EQ(titulo(f), QStringLiteral("Abril  2019"));
    // The grid has 42 cells, six weeks of seven. April 2019 begins on a Monday, so its 18th sits
    // in cell 18 and must stay unmarked although the day number equals today's.
    for (int i = 0; i < 42; ++i)
        EXPECT_NE(fundo(f.Casa(i)), core::CorRGB(255, 255, 0)) << "today is yellow only in its own month";
    QTest::mouseClick(f.findChild<QPushButton*>("BotaoAtu"), Qt::LeftButton);
    EXPECT_EQ(titulo(f), QStringLiteral("Março  2019"));
}

TEST_F(CalendarioTest, MesesViramOAnoEParamNosLimites)
{
    core::frmCalendario f;
    vaiPara(12, 2018);
    core::MesSeguinteCalendario();
    EXPECT_EQ(titulo(f), QStringLiteral("Janeiro  2019"));
    core::MesAnteriorCalendario();
    EXPECT_EQ(titulo(f), QStringLiteral("Dezembro  2018"));
    vaiPara(12, 2078);
    esperaAviso();
    core::MesSeguinteCalendario();
    EXPECT_EQ(titulo(f), QStringLiteral("Dezembro  2078"));
    vaiPara(1, 1753);
    esperaAviso();
    QTest::mouseClick(f.findChild<QPushButton*>("BotaoAnt"), Qt::LeftButton);
    EXPECT_EQ(titulo(f), QStringLiteral("Janeiro  1753"));
    EXPECT_EQ(roteiro.messages().last().title.toStdString(), "Dia-A-Dia");
}

TEST_F(CalendarioTest, FevereiroDosAnosSeculares)
{
    core::frmCalendario f;
    // Finds the largest day number drawn. A blank cell trims to an empty string, which converts to
    // 0 and so cannot win.
    auto ultimo = [&] {
        int n = 0;
        for (int i = 0; i < 42; ++i)
            if (f.Casa(i)->text().trimmed().toInt() > n)
                n = f.Casa(i)->text().trimmed().toInt();
        return n;
    };
    // 1900 divides by 100 but not by 400, so its February has 28 days; 2000 divides by 400 and
    // keeps the 29th.
    vaiPara(2, 1900);
    EXPECT_EQ(ultimo(), 28);
    vaiPara(2, 2000);
    EXPECT_EQ(ultimo(), 29);
    EXPECT_EQ(core::CALENDARIO().dias, 29);
}

TEST_F(CalendarioTest, ODiaQueMudaRedesenhaSemEsperarMeiaNoite)
{
    platform::fixaAgora(QDateTime(QDate(2019, 3, 31), QTime(23, 59, 58)));
    core::frmCalendario f;
    platform::fixaAgora(QDateTime(QDate(2019, 4, 1), QTime(7, 15, 0)));   // the machine slept over midnight
    // The tick is called by hand, with no real timer to wait for. The clock jumped from 23:59:58
    // to 07:15, so the redraw has to come from the changed date, not from seeing 00:00.
    f.Timer1_Timer();
    EXPECT_EQ(titulo(f), QStringLiteral("Abril  2019"));
    EXPECT_EQ(f.findChild<QLabel*>("JanData")->text(), QStringLiteral("segunda-feira, 01/04/2019"));
    EXPECT_EQ(f.findChild<QLabel*>("JanHora")->text().toStdString(), "07:15");
    vaiPara(6, 2019);
    f.Timer1_Timer();
    EXPECT_EQ(titulo(f), QStringLiteral("Junho  2019")) << "a tick on the same day leaves the month shown";
}

TEST_F(CalendarioTest, SeletorEscolheMesEAnoOuAvisa)
{
    core::frmCalendario f;
    roteiro.expectModal("frmSelMes", [this](QDialog* d) {
        auto* s = static_cast<core::frmSelMes*>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Mês e Ano"));
        // LabMes counts months from 0 while CALENDARIO().mes counts from 1: May is label 4 below,
        // but mes 5 after the drawing.
        EXPECT_EQ(fundo(s->LabMes(2)), core::CorRGB(255, 255, 0)) << "the shown month, March, is marked";
        EXPECT_EQ(s->JanAno()->text(), QString());
        mostraEAtiva(d);
        esperaAviso();
        QTest::mouseClick(d->findChild<QPushButton*>("BotaoOk"), Qt::LeftButton);
        EXPECT_EQ(core::CALENDARIO().ano, 2019) << "an empty year warns and keeps the year";
        EXPECT_EQ(QApplication::focusWidget(), s->JanAno());
        // Three steps up from March go 2, 1, 0 and then wrap to 11.
        QTest::keyClick(s->JanAno(), Qt::Key_Up);
        QTest::keyClick(s->JanAno(), Qt::Key_Up);
        QTest::keyClick(s->JanAno(), Qt::Key_Up);
        EXPECT_EQ(fundo(s->LabMes(11)), core::CorRGB(255, 255, 0)) << "January goes up to December";
        EXPECT_EQ(fundo(s->LabMes(2)), core::CorRGB(255, 255, 255));
        QTest::keyClick(s->JanAno(), Qt::Key_Down);
        QTest::mouseClick(s->LabMes(4), Qt::LeftButton);
        QTest::keyClicks(s->JanAno(), "2020");
        QTest::mouseClick(d->findChild<QPushButton*>("BotaoOk"), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible()) << "drawing closes the picker";
        return d->result();
    });
    QTest::mouseClick(f.findChild<QPushButton*>("BotaoQq"), Qt::LeftButton);
    EXPECT_EQ(titulo(f), QStringLiteral("Maio  2020"));

    roteiro.expectModal("frmSelMes", [](QDialog* d) {
        auto* s = static_cast<core::frmSelMes*>(d);
        s->clicaMes(0);
        s->JanAno()->setText("1999");
        s->cancela();
        return d->result();
    });
    f.selecionaMes();
    EXPECT_EQ(core::CALENDARIO().mes, 5);
    EXPECT_EQ(core::CALENDARIO().ano, 2020);
    // Stepping on from the shared state shows that it was restored, not just the title: a leftover
    // January would give February here.
    core::MesSeguinteCalendario();
    EXPECT_EQ(titulo(f), QStringLiteral("Junho  2020")) << "Cancel put back the month last drawn";
}

TEST_F(CalendarioTest, EscESairFecham)
{
    core::frmCalendario f;
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    // The form lives on the stack and is shown a second time, so closing must hide it without
    // deleting it.
    f.show();
    QTest::mouseClick(f.findChild<QPushButton*>("cmdsair"), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}
