/*
 * Exercises the editor of the program's INI file, from a file on disk through a grid and a value
 * box and back to disk. The fixture writes an untidy CONFIG_korvanto.INI and loads it, and each
 * test builds the form on top of what was loaded. Choosing a row fills the box, and the box's text
 * goes back into the grid on Enter, on choosing another row or on the save. The save rewrites the
 * file and ends the program, which the tests see as a ProgramaEncerrado exception.
 */
#include "shell/frmconfigini.h"

#include "core/configini.h"
#include "core/cp1252.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "platform/fim.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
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

struct ConfigIniEditorTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;

    ConfigIniEditorTest()
    {
        core::reiniciaIni();
        core::reiniciaListasGrade();
        core::UNIDADE_CONEXAO() = "C:";
        // Drive and program name together make the path C:\CONFIG_korvanto.INI, so both are set
        // before the file is read.
        platform::setNomeExecutavel("korvanto");
        // An old file: keys out of order, one missing, a stray line, a value holding ":".
        amb.escreve("C:\\CONFIG_korvanto.INI",
                    core::paraCp1252(QStringLiteral(u"BANCO:loja\r\nIP:10.0.0.1\r\nlixo sem chave\r\n"
                                                    u"ENDEREÇO:Rua: A, 1\r\nUSUARIO:caixa\r\n")));
        core::LeConfiguracaoIni(true);
    }
    ~ConfigIniEditorTest() override { platform::setNomeExecutavel({}); }
};

} // namespace

TEST_F(ConfigIniEditorTest, GradeTemUmaLinhaPorChaveNaOrdemEMaisAVazia)
{
    shell::FrmConfigIni form;
    auto* grid = form.findChild<core::Grade*>("GRID");
    ASSERT_NE(grid, nullptr);
    // One caption, fifteen keys and the empty row. The keys come in a fixed order, so IP is first
    // although the file starts with BANCO, and the stray line gets no row.
    EXPECT_EQ(grid->Rows(), 17);
    EXPECT_EQ(grid->TextMatrix(0, 0), u"Variável");
    EXPECT_EQ(grid->TextMatrix(1, 0), "IP");
    EXPECT_EQ(grid->TextMatrix(1, 1), "10.0.0.1");
    EXPECT_EQ(grid->TextMatrix(5, 0), u"ENDEREÇO");
    // Just the first colon parts key from value: ENDEREÇO:Rua: A, 1 keeps the second one.
    EXPECT_EQ(grid->TextMatrix(5, 1), "Rua: A, 1");
    EXPECT_EQ(grid->TextMatrix(6, 1), "");     // TELEFONE: missing
    EXPECT_EQ(grid->TextMatrix(15, 0), "ACBR_DIRETORIO_SAIDA");
    EXPECT_EQ(grid->TextMatrix(16, 0), "");
}

TEST_F(ConfigIniEditorTest, EscolherLinhaMostraAjudaChaveEValor)
{
    shell::FrmConfigIni form;
    form.EscolheLinha(1);
    EXPECT_EQ(form.findChild<QLabel*>("lblMensagem")->text(),
              "Ip do computador servidor do MySql exemplo: localhost/192.168.0.1");
    EXPECT_EQ(form.findChild<QLabel*>("lblVariavel")->text(), "IP");
    EXPECT_EQ(form.findChild<QLineEdit*>("txtValor")->text(), "10.0.0.1");
    // Chosen after a row that has a help line, so the label must be cleared and not left as it
    // was.
    form.EscolheLinha(13);   // GERA_EXCEL has no help line
    EXPECT_EQ(form.findChild<QLabel*>("lblMensagem")->text(), "");
}

TEST_F(ConfigIniEditorTest, EnterNaCaixaCopiaValorEDesceAteOBotao)
{
    shell::FrmConfigIni form;
    form.show();
    // The last check asks which widget has the focus, and Qt gives focus only in the active
    // window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* grid = form.findChild<core::Grade*>("GRID");
    auto* valor = form.findChild<QLineEdit*>("txtValor");
    form.EscolheLinha(14);
    valor->setFocus();
    valor->setText("C:\\ENTRADA");
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(14, 1), "C:\\ENTRADA");
    EXPECT_EQ(grid->Row(), 15);
    QTest::keyClick(valor, Qt::Key_Return);   // last key row: on to the empty row
    EXPECT_EQ(grid->Row(), 16);
    QTest::keyClick(valor, Qt::Key_Return);   // empty row: on to the save button
    EXPECT_TRUE(form.findChild<QPushButton*>("cmdSalvarArquivo")->hasFocus());
}

TEST_F(ConfigIniEditorTest, DigitarNaGradeAcrescentaEApaga)
{
    shell::FrmConfigIni form;
    form.show();
    auto* grid = form.findChild<core::Grade*>("GRID");
    form.EscolheLinha(2);
    grid->setFocus();
    // Row 2 is BANCO with loja in it: XY makes lojaXY and Backspace leaves lojaX.
    QTest::keyClicks(grid, "XY");
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(grid->TextMatrix(2, 1), "lojaX");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(ConfigIniEditorTest, SalvarReescreveQuinzeLinhasNaOrdemETermina)
{
    shell::FrmConfigIni form;
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral(u"Sistema será reiniciado para que as Alterações entrem em vigor !"),
                   Button::Ok);
    EXPECT_THROW(form.findChild<QPushButton*>("cmdSalvarArquivo")->click(), platform::ProgramaEncerrado);
    // Keys the file lacked are written with nothing after the colon, and the stray line is gone.
    // The text is compared as Windows-1252 bytes, where Ç takes one.
    const QByteArray esperado = core::paraCp1252(QStringLiteral(
        u"IP:10.0.0.1\r\nBANCO:loja\r\nUSUARIO:caixa\r\nEMPRESA:\r\nENDEREÇO:Rua: A, 1\r\nTELEFONE:\r\nCNPJ:\r\n"
        u"NFE_CASAS_APOS_VIRGULA:\r\nNFE_ARREDONDA_TOTAL:\r\nENTRADARAPIDA:\r\nPERGUNTA_CHAMADO_TESTE:\r\n"
        u"PERGUNTA_CHAMADO_ATUALIZACAO:\r\nGERA_EXCEL:\r\nACBR_DIRETORIO_ENTRADA:\r\nACBR_DIRETORIO_SAIDA:\r\n"));
    EXPECT_EQ(amb.le("C:\\CONFIG_korvanto.INI"), esperado);
}

// A value typed in the box is kept without Enter: on the save, and when another row is chosen.
TEST_F(ConfigIniEditorTest, ValorDigitadoSemEnterEntraNoArquivo)
{
    shell::FrmConfigIni form;
    form.show();
    auto* valor = form.findChild<QLineEdit*>("txtValor");
    auto* grid = form.findChild<core::Grade*>("GRID");
    form.EscolheLinha(4);                    // EMPRESA
    valor->setFocus();
    QTest::keyClicks(valor, "LOJA NOVA");
    form.EscolheLinha(6);                    // TELEFONE, chosen without Enter
    EXPECT_EQ(grid->TextMatrix(4, 1), "LOJA NOVA");
    // The box was refilled with TELEFONE's empty value on the change of row, so LOJA NOVA does not
    // run into the number.
    QTest::keyClicks(valor, "(11)3333-4444");
    roteiro.expect(Icon::Information, "KORVANTO", QStringLiteral(u"Sistema será reiniciado para que as Alterações entrem em vigor !"),
                   Button::Ok);
    EXPECT_THROW(form.findChild<QPushButton*>("cmdSalvarArquivo")->click(), platform::ProgramaEncerrado);
    const QByteArray arquivo = amb.le("C:\\CONFIG_korvanto.INI");
    // The line breaks on both sides pin the whole line, so a value with something extra before or
    // after it would not match.
    EXPECT_TRUE(arquivo.contains("\r\nEMPRESA:LOJA NOVA\r\n")) << arquivo.constData();
    EXPECT_TRUE(arquivo.contains("\r\nTELEFONE:(11)3333-4444\r\n")) << arquivo.constData();
    EXPECT_TRUE(arquivo.contains("\r\nBANCO:loja\r\n"));   // untouched rows as they were
}
