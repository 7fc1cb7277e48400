/*
 * Tests the warning letter given to employees, from the functions that store and print it to the
 * form that drives them. A stored warning gets a number, the number is used to query it back, and
 * the query feeds the report, whose text is read from a PDF. The Adv fixture empties the tables,
 * creates one company, fixes the date and opens the form when a test first needs it. In the form
 * tests, the expected dialogs are queued before the click or key that opens them, and verifyDone
 * confirms that they appeared.
 */
#include "abertura.h"

#include "registers/advertencias.h"
#include "registers/frmadvetencia.h"
#include "registers/frmcadfunc.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/formularios.h"
#include "support/scriptedinteraction.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

QString consulta(const QString& sql, const QVariantList& v = {})
{
    // Returns the first column of the first row, or a marker when there is no row, so that an
    // empty value and a missing row differ.
    const core::Registros r = cx().consulta(sql, v);
    return r.eof() ? QStringLiteral("<sem linha>") : r.texto(0);
}

int advertencias(const QString& condicao = "1=1")
{
    // The condition is placed in the SQL as written; the default, 1=1, counts the whole table.
    return cx().consulta("SELECT COUNT(*) FROM ADVERTENCIA WHERE " + condicao).campo(0).toInt();
}

void insereFunc(int codigo, const QString& nome, const QString& status = "A")
{
    // The card number, section and function are fixed here because the letter test looks for 0042,
    // PADARIA and FORNEIRO. Company 1 is the one the fixture inserts.
    cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM, FUEMP, FUSTATUS, FUNCART, FUSETOR, FUFUNC, FUCID, FUEND, "
                 "FUTEL) VALUES (?, ?, 1, ?, '0042', 'PADARIA', 'FORNEIRO', 'SANTOS', 'RUA A', '(13)3222-1111')",
                 {codigo, nome, status});
}

// Blanks as pdftotext may lay them out: any run is one blank.
QString umEspaco(QString t) { return t.replace(QRegularExpression("\\s+"), " "); }

// The double blanks and the blanks before commas belong to the text: it is compared character by
// character with the label, so tidying them would fail the test.
const QString TEXTO_LONGO = QStringLiteral(
    u"Não só esperamos que tome  as necessárias providências a fim de que  não se repitam as irregularidades acima "
    u"discriminadas, como também aproveitamos  para   esclarecer-lhe  que  a  repetição  ou prática de  outra  "
    u"prevista em nossos Regulamentos, Ordens  de  Serviços ,  Comunicações, etc.., irá contribuir "
    u"desfavoravelmente em seu  progresso  nesta  firma ,  além de poder acarretar-lhe penalidades mais severas, "
    u"conforme preceitua as disposições do Artigo 482 e suas alíneas da Consolidação das Leis do Trabalho.");

struct Adv : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<registers::FrmAdvetencia> m_form;
    QTemporaryDir dir;

    Adv()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"ADVERTENCIA", "FUNCIONARIOS", "EMPRESAS"})
            cx().executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'PADARIA ESTRELA')");
        // This date is what the letters print as 17/12/2026.
        platform::fixaAgora(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)));
    }
    // Gives the real clock back, since the fixed one would outlast the fixture.
    ~Adv() override { platform::fixaAgora(std::nullopt); }

    registers::FrmAdvetencia& form()
    {
        // Opening is put off until first use, so a test can insert its employees beforehand, and
        // tests of the plain functions never open the form.
        if (!m_form)
            m_form = testsupport::abreComTodosOsControles<registers::FrmAdvetencia>();
        return *m_form;
    }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // The name is the widget's object name. A wrong one fails the test with that name in the
        // message and yields null; widgets other than line edits need their type given.
        W* x = form().findChild<W*>(nome);
        EXPECT_TRUE(x) << nome;
        return x;
    }
    QString texto(const char* nome) { return w(nome)->text(); }
    void poe(const char* nome, const QString& t) { w(nome)->setText(t); }
    void carrega(int codigo)
    {
        poe("txtCod", QString::number(codigo));
        // Return is what makes the form look the employee up. Calling poe on txtCod changes the
        // text without that key, which some tests use to leave a code unconfirmed.
        QTest::keyClick(w("txtCod"), Qt::Key_Return);
    }
    QString pdf(const char* nome) { return dir.filePath(QString::fromLatin1(nome)); }
};

TEST_F(Adv, CartaComOsTextosFixos)
{
    insereFunc(3, "JOAO PEREIRA");
    // The returned number leads to the stored row, and it must also appear on the printed letter.
    const qint64 n = registers::GravaAdvertencia(3, "ATRASOS REPETIDOS", "SANTOS");
    reports::Relatorio r = registers::RelatorioAdvertencia(registers::ConsultaAdvertencia(n));
    // The fixed texts exactly, double blanks kept.
    EXPECT_EQ(r.elemento("lblTitulo").texto, u"AVISO DE ADVERTÊNCIA AO EMPREGADO"_qs);
    EXPECT_EQ(r.elemento("lblTexto").texto, TEXTO_LONGO);
    EXPECT_EQ(r.elemento("lblConformidade").texto,
              u"Na conformidade da Consolidação das Leis do Trabalho, fica advertido pelas faltas abaixo "
              u"discriminadas :"_qs);
    EXPECT_EQ(r.elemento("lblNota").texto, u"INCIDE EM FALTA GRAVE O EMPREGADO QUE, ADVERTIDO PELO EMPREGADOR . O "
                                           u"RETRUCA DE MANEIRA INSOLITA E DESRESPEITOSA."_qs);
    EXPECT_EQ(r.elemento("lblReferencia").texto, "D.J.U. 23-4-54 - Pag. 1.359");
    for (const auto& [nome, esperado] : std::initializer_list<std::pair<const char*, QString>> {
             {"lblNome", "Nome :"}, {"lblCartao", u"N° CARTÃO"_qs}, {"lblSecao", u"SEÇÃO:"_qs},
             {"lblFuncao", u"FUNÇÃO :"_qs}, {"lblNumero", u"N° :"_qs}, {"lblAtenciosamente", "Atenciosamente :"},
             {"lblCiente", "CIENTE DO EMPREGADO"}})
        EXPECT_EQ(r.elemento(nome).texto, esperado) << nome;

    // The labels were checked on the report's elements; the PDF now shows that they are printed
    // next to the employee's data.
    ASSERT_TRUE(r.geraPdf(pdf("carta.pdf")));
    const QStringList paginas = testsupport::paginasPdf(pdf("carta.pdf"));
    // The letter has to fit on one page, long paragraph included.
    ASSERT_EQ(paginas.size(), 1);
    const QString t = umEspaco(paginas.first());
    // Most parts join a label to its value, such as "N° CARTÃO" and 0042, or the city and the
    // fixed date. "Artigo 482" stands near the end of the long paragraph, so it would be missing
    // if the text were cut earlier.
    for (const QString& parte :
         {u"AVISO DE ADVERTÊNCIA AO EMPREGADO"_qs, u"Nome : JOAO PEREIRA"_qs, u"N° CARTÃO 0042"_qs,
          u"SEÇÃO: PADARIA"_qs, u"FUNÇÃO : FORNEIRO"_qs, u"ATRASOS REPETIDOS"_qs,
          QStringLiteral(u"N° : %1").arg(n), u"Atenciosamente :"_qs, u"SANTOS , 17/12/2026"_qs,
          u"CIENTE DO EMPREGADO"_qs, u"D.J.U. 23-4-54 - Pag. 1.359"_qs, u"Artigo 482 e suas alíneas"_qs})
        EXPECT_TRUE(t.contains(parte)) << parte.toStdString() << "\n" << t.toStdString();
}

// Two workstations recording at once: each letter is its own warning.
TEST_F(Adv, DuasEstacoesAoMesmoTempoCadaUmaComSeuNumero)
{
    insereFunc(1, "ANA");
    insereFunc(2, "BETO");
    // A second connection plays the other workstation.
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    const qint64 daqui = registers::GravaAdvertencia(cx(), 1, "FALTA DA ANA", "SANTOS");
    const qint64 dali = registers::GravaAdvertencia(outra, 2, "FALTA DO BETO", "SANTOS");
    EXPECT_NE(daqui, dali);
    EXPECT_LT(daqui, dali);   // the highest number is the other workstation's
    // Both rows exist by now, so a number taken from the highest in the table would bring the
    // second letter's text here.
    EXPECT_EQ(registers::ConsultaAdvertencia(daqui).texto("ADV_DSC"), "FALTA DA ANA");
    EXPECT_EQ(registers::ConsultaAdvertencia(outra, dali).texto("ADV_DSC"), "FALTA DO BETO");
}

TEST_F(Adv, NovaAdvertenciaPeloFormularioESegundoCliqueGravaOutra)
{
    insereFunc(1, "ANA");
    // The employee must already be in the table, because this opens the form and looks the code up
    // at once.
    carrega(1);
    EXPECT_EQ(texto("TXTNOMFU"), "ANA");
    // Nothing is queued yet, so the three incomplete attempts below must pass without a dialog.
    testsupport::ScriptedInteraction roteiro;
    // Without remarks or city nothing is recorded, without a message.
    poe("txtCid", "SANTOS");
    w<QPushButton>("btnImpr")->click();
    poe("txtCid", "");
    poe("TxtObs", "CHEGOU ATRASADO");
    w<QPushButton>("btnImpr")->click();
    // With remarks and city both present, the invalid code is the one thing left to stop the
    // recording.
    poe("txtCod", "1A");
    poe("txtCid", "SANTOS");
    w<QPushButton>("btnImpr")->click();
    EXPECT_EQ(advertencias(), 0);
    EXPECT_TRUE(roteiro.messages().isEmpty());

    poe("txtCod", "1");
    QString carta;
    // The callback runs while the preview is open, the moment at which its text can be extracted;
    // its return value closes the dialog.
    roteiro.expectModal("ActivAdvertencia", [&](QDialog* d) {
        carta = umEspaco(testsupport::textoDaPrevia(d, pdf("nova.pdf")));
        return int(QDialog::Accepted);
    });
    w<QPushButton>("btnImpr")->click();
    roteiro.verifyDone();
    ASSERT_EQ(advertencias(), 1);
    // There is exactly one row, so no condition is needed to find the number the letter should
    // carry.
    const QString primeiro = consulta("SELECT ADV_ID FROM ADVERTENCIA");
    EXPECT_TRUE(carta.contains(u"N° : "_qs + primeiro)) << carta.toStdString();
    EXPECT_TRUE(carta.contains("CHEGOU ATRASADO"));
    // The fields stay filled: a second click records a second warning.
    EXPECT_EQ(texto("TxtObs"), "CHEGOU ATRASADO");
    // Without a callback the preview is just expected and closed.
    roteiro.expectModal("ActivAdvertencia");
    w<QPushButton>("btnImpr")->click();
    roteiro.verifyDone();
    // The condition names employee, remarks and city, so both rows must hold the same data and not
    // merely exist.
    EXPECT_EQ(advertencias("ADV_FU = 1 AND ADV_DSC = 'CHEGOU ATRASADO' AND ADV_CID = 'SANTOS'"), 2);

    // Nobody of that code: nothing recorded.
    poe("txtCod", "77");
    // The remarks and city are still filled, so the unknown code alone leads to this message.
    roteiro.expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
    w<QPushButton>("btnImpr")->click();
    roteiro.verifyDone();
    EXPECT_EQ(advertencias(), 2);
}

TEST_F(Adv, ReimpressaoSoDoProprioFuncionarioEListagem)
{
    insereFunc(1, "ANA");
    insereFunc(2, "BETO");
    // The second employee's warning lies between the two of the first, so a listing that went by a
    // range of numbers would wrongly include it.
    const qint64 daAna = registers::GravaAdvertencia(1, "FALTA UM", "SANTOS");
    const qint64 doBeto = registers::GravaAdvertencia(2, "FALTA DOIS", "SANTOS");
    registers::GravaAdvertencia(1, "FALTA TRES", "SANTOS");
    carrega(1);
    testsupport::ScriptedInteraction roteiro;
    // This number exists but belongs to someone else; with the first employee loaded it is
    // answered as if it did not.
    poe("txtNadv", QString::number(doBeto));
    roteiro.expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
    w<QPushButton>("btnImpAdv")->click();
    roteiro.verifyDone();
    // The same button with the loaded employee's own number reprints the letter, with the stored
    // remarks.
    poe("txtNadv", QString::number(daAna));
    QString carta;
    roteiro.expectModal("ActivAdvertencia", [&](QDialog* d) {
        carta = umEspaco(testsupport::textoDaPrevia(d, pdf("re.pdf")));
        return int(QDialog::Accepted);
    });
    w<QPushButton>("btnImpAdv")->click();
    roteiro.verifyDone();
    EXPECT_TRUE(carta.contains("FALTA UM")) << carta.toStdString();
    EXPECT_TRUE(carta.contains("17/12/2026"));
    poe("txtNadv", "X");
    w<QPushButton>("btnImpAdv")->click();   // not a number: nothing

    QString lista;
    // The listing needs no number: it gathers the warnings of the loaded employee, so both of that
    // employee's remarks must appear and the other one must not.
    roteiro.expectModal("ActivAdvListagem", [&](QDialog* d) {
        lista = umEspaco(testsupport::textoDaPrevia(d, pdf("lista.pdf")));
        return int(QDialog::Accepted);
    });
    w<QPushButton>("btnlistagem")->click();
    roteiro.verifyDone();
    EXPECT_TRUE(lista.contains(u"LISTAGEM DE ADVERTÊNCIA AO EMPREGADO"_qs)) << lista.toStdString();
    EXPECT_TRUE(lista.contains(u"Nome : ANA"_qs));
    // The labels and their values; how the text extractor orders neighbouring
    // fields depends on the fonts the machine has.
    for (const QString& parte : {u"N° DA ADVERTÊNCIA"_qs, u"DISCRIMINADA :"_qs, u"FALTA UM"_qs})
        EXPECT_TRUE(lista.contains(parte)) << parte.toStdString() << " in " << lista.toStdString();
    EXPECT_TRUE(lista.contains("FALTA TRES"));
    EXPECT_FALSE(lista.contains("FALTA DOIS"));
    EXPECT_TRUE(lista.contains(u"Página : 1"_qs));
}

TEST_F(Adv, ExcluidoReativadoAoResponderSimEAdvertido)
{
    insereFunc(5, "CARLOS", "I");
    testsupport::ScriptedInteraction roteiro;
    // The reply is No, which is also the default: the name stays empty and the status remains I.
    roteiro.expect(Icon::Question, u"Atenção aviso de funcionário inativo"_qs,
                   u"Este funcionário foi excluido.\r\nDeseja ativar novamente?"_qs, Button::No, Button::No);
    carrega(5);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTNOMFU"), "");
    EXPECT_EQ(consulta("SELECT FUSTATUS FROM FUNCIONARIOS"), "I");
    // The same code is entered again, now answered Yes: the status becomes A in the table and the
    // name is loaded.
    roteiro.expect(Icon::Question, u"Atenção aviso de funcionário inativo"_qs,
                   u"Este funcionário foi excluido.\r\nDeseja ativar novamente?"_qs, Button::Yes, Button::No);
    carrega(5);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTNOMFU"), "CARLOS");
    EXPECT_EQ(consulta("SELECT FUSTATUS FROM FUNCIONARIOS"), "A");
    poe("txtCid", "SANTOS");
    poe("TxtObs", "BRIGA");
    // After the reactivation a warning is recorded as for any active employee, with no further
    // question.
    roteiro.expectModal("ActivAdvertencia");
    w<QPushButton>("btnImpr")->click();
    roteiro.verifyDone();
    EXPECT_EQ(advertencias("ADV_FU = 5"), 1);
}

TEST_F(Adv, CodigoDesconhecidoPesquisaESairPergunta)
{
    form();
    // The company name in the title comes from the row inserted by the fixture.
    EXPECT_EQ(form().windowTitle(), u"Formulário Advertência - PADARIA ESTRELA"_qs);
    testsupport::ScriptedInteraction roteiro;
    // A code nobody has opens the search dialog instead of giving an error.
    roteiro.expectModal("FrmPesqDet");
    carrega(9);
    roteiro.verifyDone();
    // The form must be visible first, or the checks on isVisible below would prove nothing.
    form().show();
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, u"Deseja realmente sair do formulário?"_qs, Button::No,
                   Button::No);
    // Escape asks the same question as the exit button, and No leaves the form open.
    QTest::keyClick(&form(), Qt::Key_Escape);
    roteiro.verifyDone();
    EXPECT_TRUE(form().isVisible());
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, u"Deseja realmente sair do formulário?"_qs, Button::Yes,
                   Button::No);
    w<QPushButton>("BtnExit")->click();
    roteiro.verifyDone();
    EXPECT_FALSE(form().isVisible());
    // The three buttons are protected by their tool-tip texts.
    for (const char* b : {"btnImpr", "btnImpAdv", "btnlistagem"})
        EXPECT_EQ(consulta("SELECT COUNT(*) FROM IT_AUTORIZADOS WHERE AUTORIZA = ? AND UPPER(TIPO_PROP) = 'TOOLTIPTEXT'",
                           {QString::fromLatin1(b).toUpper()}),
                  "1")
            << b;
}

// The employee register's button opens this form.
TEST_F(Adv, RegistroDeFuncionariosAbreOFormulario)
{
    testsupport::ScriptedInteraction roteiro;
    bool real = false;
    roteiro.expectModal("FrmAdvetencia", [&](QDialog* d) {
        // The script matches a dialog by name; the cast proves that it is the actual form class
        // and not another dialog carrying that name.
        real = qobject_cast<registers::FrmAdvetencia*>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    // The rights are granted before the register is opened, and btnAdvert, the button clicked
    // below, is among them.
    registerstest::concedeDireitos("FrmCadFunc", {"btnContrato", "btnTermoResp", "btnFundoG", "btnFichaFam",
                                                  "btnAdvert", "btnCartao", "btnListagem", "btnNovo", "btnSalvar",
                                                  "btnExcluir"});
    const auto cadastro =
        registerstest::abrePeloPortao<registers::FrmCadFunc>("FrmCadFunc", u"Cadastro de Funcionários"_qs);
    registerstest::clica(cadastro.get(), "btnAdvert");
    roteiro.verifyDone();
    EXPECT_TRUE(real);
}

} // namespace
