/*
 * Covers date entry from calendar arithmetic and masked boxes up to the typed-date dialog and the
 * month calendar. For a dialog, the test queues a callback under the dialog's name before calling
 * the function; the callback inspects and drives the dialog, then returns the result with which
 * the call continues. DATA_CALENDARIO holds the date the calendar starts from and DATA_ESCOLHIDA
 * the date chosen, so both are set or read around the form. A fixed clock makes "today"
 * predictable.
 */
#include "widgets/datas.h"
#include "core/globais.h"
#include "widgets/mascara.h"
#include "widgets/twips.h"
#include "platform/relogio.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

// Sets the clock to ten o'clock on the given day and releases it when the test ends.
struct RelogioFixo {
    RelogioFixo(const QDate& d) { platform::fixaAgora(QDateTime(d, QTime(10, 0))); }
    ~RelogioFixo() { platform::fixaAgora(std::nullopt); }
};

// Turns the background into the program's colour number, so it can be compared directly with
// CorRGB.
int fundo(const QLabel* l) { return core::NumeroDaCor(l->palette().color(QPalette::Window)); }

// Index of the label that shows day n.
int labelDoDia(core::frmCalendar& f, int dia)
{
    // The grid has 42 cells, six weeks of seven days. Cells outside the month are hidden and
    // skipped, and trimming removes the blanks that follow one-digit days. A day the month lacks
    // gives -1.
    for (int i = 0; i < 42; ++i)
        if (!f.dateLabel(i)->isHidden() && f.dateLabel(i)->text().trimmed() == QString::number(dia))
            return i;
    return -1;
}

} // namespace

TEST(Calendario, AnosBissextosEDiasDoMes)
{
    // 1900 divides by 100 but not by 400, so it is a common year; 2000 divides by 400 and is a
    // leap year.
    EXPECT_FALSE(core::AnoBissexto(1900));
    EXPECT_TRUE(core::AnoBissexto(2000));
    EXPECT_TRUE(core::AnoBissexto(2024));
    EXPECT_FALSE(core::AnoBissexto(2019));
    EXPECT_EQ(core::DiasNoMes(2, 1900), 28);
    EXPECT_EQ(core::DiasNoMes(2, 2000), 29);
    EXPECT_EQ(core::DiasNoMes(4, 2019), 30);
    EXPECT_EQ(core::DiasNoMes(12, 2019), 31);
    // Weekdays count from 1 for Sunday, which makes Friday 6. The month comes before the year in
    // the arguments.
    EXPECT_EQ(core::PrimeiroDiaDaSemana(9, 2019), 1) << "1 September 2019 was a Sunday";
    EXPECT_EQ(core::PrimeiroDiaDaSemana(2, 2019), 6) << "1 February 2019 was a Friday";
}

TEST(MascaraData, LimpaEReinicia)
{
    // A half-filled part is completed with a leading zero, "1_" becoming "01", while a wholly
    // blank mask is left alone.
    EXPECT_EQ(core::LimpaMascaraData("1_/1_/2019").toStdString(), "01/01/2019");
    EXPECT_EQ(core::LimpaMascaraData("__/__/____").toStdString(), "__/__/____");
    EXPECT_EQ(core::LimpaMascaraData("15/03/2019").toStdString(), "15/03/2019");
    core::MascaraEdit caixa("##/##/####");
    caixa.setText("15/03/2019");
    core::ReiniciaMascaraData(&caixa);
    EXPECT_EQ(caixa.Text().toStdString(), "__/__/____");
    // This variant also replaces the mask itself, so the box now shows three blanks instead of a
    // date.
    core::ReiniciaMascara(&caixa, "###");
    EXPECT_EQ(caixa.Text().toStdString(), "___");
}

// With flag "N" the box must end with a date, so today fills the gap; with "S" it may stay blank.
// Here fica is the text left in the box and aviso tells whether a message is expected.
struct CasoValida {
    const char* nome;
    const char* flag;
    const char* digitado;
    const char* fica;
    bool aviso;
};

class ValidaCampoData : public testing::TestWithParam<CasoValida> {};

TEST_P(ValidaCampoData, EscreveOValorLimpo)
{
    const CasoValida& c = GetParam();
    RelogioFixo relogio(QDate(2019, 3, 18));
    testsupport::ScriptedInteraction roteiro;
    if (c.aviso)
        roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Data digitada inválida"), Button::Ok);
    core::MascaraEdit caixa("##/##/####");
    caixa.setText(c.digitado);
    core::ValidaCampoData(&caixa, c.flag);
    EXPECT_EQ(caixa.Text().toStdString(), c.fica);
    EXPECT_EQ(caixa.Mask().toStdString(), "##/##/####");
}

// The same impossible date takes both routes: "31/02/2019" under "N" warns and becomes today,
// 18/03/2019, while under "S" it is cleared silently. An empty box gives no warning under either
// flag.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValidaCampoData,
    testing::Values(CasoValida {"vazia_obrigatoria_hoje", "N", "", "18/03/2019", false},
                    CasoValida {"minuscula_igual", "n", "", "18/03/2019", false},
                    CasoValida {"valida_fica", "N", "01/02/2019", "01/02/2019", false},
                    CasoValida {"invalida_obrigatoria_avisa", "N", "31/02/2019", "18/03/2019", true},
                    CasoValida {"invalida_opcional_esvazia", "S", "31/02/2019", "__/__/____", false},
                    CasoValida {"vazia_opcional_fica_vazia", "S", "", "__/__/____", false},
                    CasoValida {"valida_opcional_fica", "S", "29/02/2020", "29/02/2020", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(PedeData, EnterDevolveADataDigitada)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmData", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Data");
        EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text().toStdString(), "Entre com a Data");
        auto* msk = d->findChild<core::MascaraEdit*>("mskdata");
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClicks(msk, "1532019");
        // Digits fill the places from left to right and are not checked while typing, so seven
        // digits leave an impossible month and one blank.
        EXPECT_EQ(msk->Text().toStdString(), "15/32/019_");
        msk->setText("");
        QTest::keyClicks(msk, "15032019");
        QTest::keyClick(msk, Qt::Key_Return);
        // Returning the dialog's own result shows that Enter really accepted it.
        return d->result();
    });
    EXPECT_EQ(core::PedeData().toStdString(), "15/03/2019");
}

TEST(PedeData, FechadaSemEnterOuInvalidaAvisaEDevolveVazio)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmData", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text().toStdString(), "Vencimento");
        auto* msk = d->findChild<core::MascaraEdit*>("mskdata");
        EXPECT_EQ(msk->Text().toStdString(), "05/04/2019");
        // The starting date is fully selected, so the first key typed replaces it.
        EXPECT_EQ(msk->selectedText().toStdString(), "05/04/2019");
        // Closing without Enter discards even the valid date in the box: the caller gets the
        // message and an empty text.
        return int(QDialog::Rejected);
    });
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Data Digitada inválida !"), Button::Ok);
    EXPECT_EQ(core::PedeDataMensagem("05/04/2019", "Vencimento"), QString());
    roteiro.expectModal("FrmData", [](QDialog* d) {
        EXPECT_EQ(d->findChild<core::MascaraEdit*>("mskdata")->Text().toStdString(), "__/__/____");
        auto* msk = d->findChild<core::MascaraEdit*>("mskdata");
        // The digits are set without slashes; the mask places them as 31/02/2019, which Enter then
        // hands over for validation.
        msk->setText("31022019");
        QTest::keyClick(msk, Qt::Key_Return);
        return d->result();
    });
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Data Digitada inválida !"), Button::Ok);
    EXPECT_EQ(core::PedeDataMensagem("nada", ""), QString());
}

TEST(EscolheData, TextoQueNaoEDataAbreEmHojeEDevolveHoje)
{
    RelogioFixo relogio(QDate(2019, 3, 18));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("frmCalendar", [](QDialog* d) {
        auto* f = static_cast<core::frmCalendar*>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Calendário"));
        EXPECT_EQ(f->dataMostrada(), QDate(2019, 3, 18));
        EXPECT_EQ(d->pos(), QPoint(core::TwipsParaPixels(4205, d), core::TwipsParaPixels(2450, d)));
        // An earlier choice must be gone once the form is open, or cancelling could leave the old
        // date standing.
        EXPECT_EQ(core::DATA_ESCOLHIDA(), QString());
        // Cell and day numbers differ: 1 March 2019 was a Friday, so day 1 sits in cell 5 and day
        // 18 in cell 22. Moving by cells moves by days, which makes hoje - 10 day 8.
        const int hoje = labelDoDia(*f, 18);
        EXPECT_EQ(f->diaLembrado().toStdString(), "18");
        // Today is also the selected day here, and the selection colour wins over the colour for
        // today.
        EXPECT_EQ(fundo(f->dateLabel(hoje)), core::NumeroDaCor(QApplication::palette().color(QPalette::ToolTipBase)));
        EXPECT_EQ(fundo(f->dateLabel(hoje + 1)), core::CorRGB(238, 238, 238));
        EXPECT_EQ(f->dateLabel(hoje - 10)->text().toStdString(), "8  ") << "one-digit days get two blanks";
        auto* anos = d->findChild<QComboBox*>("YearList");
        EXPECT_EQ(anos->itemText(0).toStdString(), "1753");
        EXPECT_EQ(anos->itemText(anos->count() - 1).toStdString(), "2078");
        return int(QDialog::Rejected);
    });
    // Dismissing the form still yields a date, because the unreadable "xx" was replaced by today.
    EXPECT_EQ(core::EscolheData("xx").toStdString(), "18/03/2019");
}

TEST(EscolheData, DuploCliqueEscolheODia)
{
    RelogioFixo relogio(QDate(2019, 3, 18));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("frmCalendar", [](QDialog* d) {
        auto* f = static_cast<core::frmCalendar*>(d);
        d->show();
        QLabel* dia = f->dateLabel(labelDoDia(*f, 7));
        // A single click only moves the selection; the double click below accepts the day and
        // closes the form.
        QTest::mouseClick(dia, Qt::LeftButton);
        EXPECT_EQ(f->diaLembrado().toStdString(), "7");
        QTest::mouseDClick(dia, Qt::LeftButton);
        return d->result();
    });
    // The day comes from the clicked cell, the month and year from the month on display, not from
    // the clock in March.
    EXPECT_EQ(core::EscolheData2("10/01/2019").toStdString(), "07/01/2019");
    EXPECT_EQ(core::DATA_ESCOLHIDA().toStdString(), "07/01/2019");
}

TEST(FrmCalendar, MesMaisCurtoBaixaODiaEHojeTemSuaCor)
{
    RelogioFixo relogio(QDate(2019, 2, 10));
    // The start date has to be set before the form is built, since the constructor already draws
    // the month from it.
    core::DATA_CALENDARIO() = "31/01/2019";
    core::frmCalendar f;
    // The form is not shown in this test, so its first activation is run by hand.
    f.primeiraAtivacao();
    EXPECT_TRUE(f.dateLabel(0)->isHidden()) << "January 2019 begins on a Tuesday";
    EXPECT_TRUE(f.dateLabel(1)->isHidden());
    EXPECT_EQ(f.dateLabel(2)->text().toStdString(), "1  ");
    f.findChild<QComboBox*>("MonthList")->setCurrentIndex(1);
    // February has no day 31, so the selected day drops to 28. It stays 28 when the year changes
    // to 2020 below, although that February has a 29th.
    EXPECT_EQ(f.dataMostrada(), QDate(2019, 2, 28));
    EXPECT_EQ(f.diaLembrado().toStdString(), "28");
    EXPECT_TRUE(f.dateLabel(labelDoDia(f, 28) + 1)->isHidden());
    EXPECT_EQ(fundo(f.dateLabel(labelDoDia(f, 28))),
              core::NumeroDaCor(QApplication::palette().color(QPalette::ToolTipBase)));
    f.findChild<QComboBox*>("YearList")->setCurrentText("2020");
    EXPECT_EQ(f.dataMostrada(), QDate(2020, 2, 28));
    EXPECT_EQ(labelDoDia(f, 29) >= 0, true) << "February 2020 has 29 days";
}

TEST(FrmCalendar, HojeComCorPropriaSoNoMesCorrente)
{
    RelogioFixo relogio(QDate(2019, 3, 18));
    // Starting on day 1 keeps the selection colour off day 18, so only the colour for today can
    // appear there.
    core::DATA_CALENDARIO() = QDate(2019, 3, 1);
    core::frmCalendar f;
    EXPECT_EQ(fundo(f.dateLabel(labelDoDia(f, 18))), core::CorRGB(255, 224, 192));
    // Index 3 is April, whose 18th is not today and must lose the special colour.
    f.findChild<QComboBox*>("MonthList")->setCurrentIndex(3);
    EXPECT_NE(fundo(f.dateLabel(labelDoDia(f, 18))), core::CorRGB(255, 224, 192));
}

TEST(FrmCalendar, SemMesOuAnoValidoODuploCliqueAvisa)
{
    testsupport::ScriptedInteraction roteiro;
    core::DATA_CALENDARIO() = "10/05/2100";
    core::frmCalendar f;
    EXPECT_EQ(f.dataMostrada(), QDate(2100, 5, 10)) << "the month is drawn even beyond the year list";
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Ano Inválido!"), Button::Ok);
    // The year list has no entry for 2100, so the choice is refused with a message and
    // DATA_ESCOLHIDA stays empty.
    f.duploCliqueDia(labelDoDia(f, 3));
    EXPECT_EQ(core::DATA_ESCOLHIDA(), QString());
    core::DATA_CALENDARIO() = QVariant();
    core::frmCalendar vazio;
    EXPECT_TRUE(vazio.dateLabel(10)->isHidden()) << "no start day: no month drawn";
    roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Mês Inválido!"), Button::Ok);
    // The handler is called directly because a hidden cell cannot be clicked. The script expects
    // the message about the month and none about the year.
    vazio.duploCliqueDia(0);
}
