// The voiding window "INUTILIZAÇÃO DE NFE" opened through the form registry,
// driven offscreen against the test server and the monitor stand-in under a
// temporary drives root: its load, its fields and steppers, the checks, one
// command or groups of 1000, what is recorded and listed.
#include "nfe/transmission/frminutilizacao.h"

#include "janelanfe.h"
#include "monitornfe.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using nfe::transmission::FrmInutilizacao;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The pinned clock decides the "26" of the year field and of the commands, and the 1712261000
// (day, month, year, hour, minute) with which the request names start.
const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));
// The combo shows the name in capitals although the table holds "Mercado Central"; the CNPJ keeps
// its punctuation here and loses it in the command.
const QString MERCADO = QStringLiteral("3 - MERCADO CENTRAL - CNPJ: 12.345.678/0002-71");
// 27 characters, above the minimum of 15, and free of commas and parentheses, so it reaches the
// command unchanged.
const QString MOTIVO = QStringLiteral("NUMERACAO PULADA NO SISTEMA");
const QString SUCESSO = QStringLiteral("Processo efetuado com sucesso.");
const QString PERGUNTA = QStringLiteral("Sequencia de mais de 1000 números detectada, deseja que varios comandos de "
                                        "inutilização sejam executados inutilizando grupos de 1000 números ?");

// The stand-in's answer to a voiding request, given its n-th protocol.
QString resposta(int protocolo, const QString& cStat = QStringLiteral("102"),
                 const QString& xMotivo = QStringLiteral("Inutilização de número homologado"))
{
    return "OK: Inutilização processada\r\n[Inutilizacao]\r\nVersao=4.00\r\nTpAmb=2\r\nCStat=" + cStat
        + "\r\nXMotivo=" + xMotivo + "\r\nCUF=35\r\nNProt=" + QStringLiteral("1352600000000%1").arg(protocolo, 2, 10, QLatin1Char('0'));
}

// With no rules each voiding request is answered as accepted. A rule picks a command, may narrow
// it by a piece of its text ("contem"), and gives either the code and reason or the whole answer.
QJsonObject cenario(const QJsonArray& regras = {})
{
    return QJsonObject {{"codificacao", "utf-8"}, {"versao", "OK: 1.4.0.0"}, {"regras", regras}};
}

// One row of the voided ranges, kept as text so that the zero padding is compared too. The
// defaulted equality lets a test compare whole lists, order included.
struct Faixa {
    QString empresa, serie, inicio, fim, retorno;
    bool operator==(const Faixa&) const = default;
};
// GoogleTest finds this by its name and argument type when a comparison fails. The answer is cut
// to 40 characters to keep the failure on a readable line.
[[maybe_unused]] void PrintTo(const Faixa& f, std::ostream* os)
{
    *os << (f.empresa + "|" + f.serie + "|" + f.inicio + "|" + f.fim + "|" + f.retorno.left(40)).toStdString();
}

// Each test gets emptied tables, a fixed clock and computer name, and a wait hook. The usual order
// is liga(), abre(), then choosing a company; tests that send no command leave out liga().
struct FrmInutilizacaoTest : testing::Test {
    // Declared first so that it is destroyed last: the monitor works on folders under its drives
    // root.
    testsupport::AmbienteTemporario amb;
    // Empty until liga() is called, which the wait hook checks at each step.
    std::optional<MonitorNfe> monitor;
    std::unique_ptr<QDialog> dialogo;
    // Borrowed from dialogo, which owns the window. It is set by abre(), and the helpers that look
    // up widgets go through it, so abre() has to come first.
    FrmInutilizacao* frm = nullptr;

    FrmInutilizacaoTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is one shared instance, so rows left by an earlier test would change
        // the combo, the default series and the lists.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "NOTA_FISCAL_ELETRONICA_INUTILIZACAO"})
            cx().executa(QString("DELETE FROM ") + t);
        // Has to be set before the window opens, because the load fills the year from it.
        platform::fixaAgora(AGORA);
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        platform::setPassoDeEspera([this] {
            if (monitor)
                monitor->passo();
        });
        // Inserted as 3, 4, 1 while the combo is expected to show 4, 3, 1, so a list in plain
        // insertion order would fail.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (3, 'Mercado Central', "
                     "'12.345.678/0002-71'), (4, 'Loja: Centro - Filial', '98.765.432/0001-10'), "
                     "(1, 'Padaria Estrela', '11.222.333/0001-81')");
    }
    ~FrmInutilizacaoTest() override
    {
        // The window goes first, while the hook, name and clock it was opened with are still in
        // place. The global settings are then released so that nothing leaks into the next test,
        // above all the hook that points at this fixture.
        dialogo.reset();
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        platform::fixaAgora(std::nullopt);
    }

    // A second call replaces the monitor, so an earlier returned reference is no longer valid.
    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        return *monitor;
    }
    FrmInutilizacao& abre()
    {
        // Goes through the registry by name, as the program does, so the registration is tested
        // too. A window from an earlier call is destroyed here, which the load test relies on when
        // it opens one per case.
        dialogo.reset(core::criaFormulario("frmInutilizacao", "INUTILIZAÇÃO DE NFE"));
        frm = qobject_cast<FrmInutilizacao*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->show();
        frm->activateWindow();
        // Fields get focus events only in an active window, and the tests on selecting at entry
        // and restoring defaults at exit depend on those events.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        return *frm;
    }
    // Looks a widget up by object name and type together, so a renamed widget or one of another
    // class is reported with the name that was asked for.
    template <class W = QLineEdit> W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QString texto(const char* campo) const { return w(campo)->text(); }
    core::Grade* grid() const { return w<core::Grade>("grid"); }
    QComboBox* empresas() const { return w<QComboBox>("cmbEmpresas"); }
    void escolhe(const QString& entrada) const
    {
        // The match is on the whole entry. When it is missing, the assertion leaves this helper
        // only, and the calling test goes on with the failure recorded.
        const int i = empresas()->findText(entrada);
        ASSERT_GE(i, 0) << entrada.toStdString();
        empresas()->setCurrentIndex(i);
    }
    // Types key by key so that the window's own key handling applies: "12a3-4" ends as 1234, which
    // setText() would not show.
    void digita(const char* campo, const QString& t) const
    {
        w(campo)->clear();
        QTest::keyClicks(w(campo), t);
    }
    void preenche(const QString& inicio, const QString& fim, const QString& motivo = MOTIVO) const
    {
        digita("txtInicio", inicio);
        digita("txtFim", fim);
        digita("txtMotivo", motivo);
    }
    // The click returns only after the command and its messages are over, so the scripted answers
    // must be set up before this call and verified after it.
    void inutiliza() const { w<QPushButton>("cmdInutilizar")->click(); }

    // The bytes of the voiding requests, in the order the monitor took them;
    // each file is named INUTILIZAR_NFE_<identifier>.txt.
    QList<QByteArray> pedidos() const
    {
        // Checks each file name on the way, so a test that only compares bytes also covers the
        // naming.
        QList<QByteArray> l;
        for (const MonitorNfe::Recebido& r : janelanfe::pedidos(*monitor, QStringLiteral("INUTILIZAR_NFE_"))) {
            EXPECT_TRUE(janelanfe::nomeDePedido(r.nome, QStringLiteral("INUTILIZAR_NFE_"), QStringLiteral("1712261000"),
                                                QStringLiteral(".txt")))
                << r.nome.toStdString();
            l << r.bytes;
        }
        return l;
    }
    // The request line of a range of the Mercado Central with the reason.
    static QByteArray pedido(const char* inicio, const char* fim, const QString& motivo = MOTIVO)
    {
        // The numbers go out as typed, without the nine-digit padding used in the table, and the
        // reason goes as Latin-1. The space after the parenthesis comes from the company's CNPJ
        // value.
        return "NFE.InutilizarNFe( 12345678000271, " + motivo.toLatin1() + ", 26, 55, 001, " + inicio + ", " + fim
            + ")\r\n";
    }
    static QList<Faixa> faixas()
    {
        QList<Faixa> l;
        // The numbers are stored zero-padded to nine digits, so ordering them as text gives
        // numeric order: 1, 1001, 2001.
        for (core::Registros r = cx().consulta("SELECT NFEI_EMPRESA, NFEI_SERIE, NFEI_NUMERO_INI, NFEI_NUMERO_FIM, "
                                               "NFEI_RETORNO FROM NOTA_FISCAL_ELETRONICA_INUTILIZACAO "
                                               "ORDER BY NFEI_EMPRESA, NFEI_NUMERO_INI");
             !r.eof(); r.proximo())
            l.append({r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)});
        return l;
    }
    // Covers series, first and last number; the answer in the fourth column is checked apart where
    // it matters.
    QStringList linhaDaGrade(int l) const
    {
        QStringList c;
        for (int i = 0; i < 3; ++i)
            c << grid()->TextMatrix(l, i);
        return c;
    }
};

} // namespace

// ---------------------------------------------------------------- load and fields

TEST_F(FrmInutilizacaoTest, CargaTrazASerieMaisAltaOAnoDeHojeENenhumaEmpresa)
{
    const struct {
        const char* nome;
        const char* notas;
        const char* serie;
    } casos[] = {
        {"sem_notas", nullptr, "001"},
        {"maior_de_todas_as_empresas",
         "INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO) VALUES ('1', 2, 10), ('3', 7, 1), "
         "('3', 5, 99)",
         "007"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database and nothing is deleted between them, so the case without
        // notes has to stay first.
        if (c.notas)
            cx().executa(c.notas);
        abre();
        EXPECT_EQ(frm->windowTitle(), "INUTILIZAÇÃO DE NFE");
        EXPECT_EQ(texto("txtSerie"), c.serie);
        EXPECT_EQ(texto("txtAno"), "26");
        EXPECT_EQ(empresas()->currentIndex(), -1);
        ASSERT_EQ(empresas()->count(), 3);
        EXPECT_EQ(empresas()->itemText(0), "4 - LOJA: CENTRO - FILIAL - CNPJ: 98.765.432/0001-10");
        EXPECT_EQ(empresas()->itemText(1), MERCADO);
        EXPECT_EQ(empresas()->itemText(2), "1 - PADARIA ESTRELA - CNPJ: 11.222.333/0001-81");
        // An empty list still has two rows, the heading and a blank one. In these tests the row
        // count is therefore the number of ranges plus 2.
        EXPECT_EQ(grid()->Rows(), 2);
        EXPECT_EQ(grid()->Cols(), 4);
        EXPECT_EQ(grid()->TextMatrix(0, 0), "SÉRIE");
        EXPECT_EQ(grid()->TextMatrix(0, 3), "RETORNO");
        EXPECT_EQ(grid()->ColWidth(3), 2655);
        EXPECT_EQ(w<QPushButton>("cmdInutilizar")->text(), "INUTILIZAR");
        EXPECT_EQ(w<QPushButton>("cmdSair")->text(), "SAIR");
    }
}

TEST_F(FrmInutilizacaoTest, PassosDoAnoEDaSerieDaoAVolta)
{
    using nfe::transmission::AvancaValorCiclico;
    using nfe::transmission::VoltaValorCiclico;
    // The second argument is the number of digits, which sets both the wrap and the padding: with
    // 2, "00" goes back to "99"; with 3, "010" goes back to "009".
    EXPECT_EQ(VoltaValorCiclico("00", 2), "99");
    EXPECT_EQ(VoltaValorCiclico("26", 2), "25");
    EXPECT_EQ(AvancaValorCiclico("99", 2), "00");
    EXPECT_EQ(AvancaValorCiclico("09", 2), "10");
    EXPECT_EQ(AvancaValorCiclico("999", 3), "000");
    EXPECT_EQ(VoltaValorCiclico("000", 3), "999");
    EXPECT_EQ(VoltaValorCiclico("010", 3), "009");

    abre();
    w("txtAno")->setText("00");
    w<QPushButton>("cmdVoltaAno")->click();
    EXPECT_EQ(texto("txtAno"), "99");
    w<QPushButton>("cmdAvancaAno")->click();
    EXPECT_EQ(texto("txtAno"), "00");
    w("txtSerie")->setText("999");
    w<QPushButton>("cmdAvancaSerie")->click();
    EXPECT_EQ(texto("txtSerie"), "000");
    w<QPushButton>("cmdVoltaSerie")->click();
    EXPECT_EQ(texto("txtSerie"), "999");

    // The arrows step the focused stepper field; keys type nothing there.
    w("txtSerie")->setFocus();
    // From 999 one step right wraps to 000; the two steps left that follow pass 999 and stop at
    // 998.
    QTest::keyClick(w("txtSerie"), Qt::Key_Right);
    EXPECT_EQ(texto("txtSerie"), "000");
    QTest::keyClick(w("txtSerie"), Qt::Key_Left);
    QTest::keyClick(w("txtSerie"), Qt::Key_Left);
    EXPECT_EQ(texto("txtSerie"), "998");
    QTest::keyClicks(w("txtSerie"), "5a");
    QTest::keyClick(w("txtSerie"), Qt::Key_Backspace);
    EXPECT_EQ(texto("txtSerie"), "998");
    // Enter moves on; with the focus elsewhere the arrows do nothing to them.
    QTest::keyClick(w("txtSerie"), Qt::Key_Return);
    EXPECT_EQ(frm->focusWidget(), w("txtInicio"));
    QTest::keyClick(w("txtInicio"), Qt::Key_Left);
    EXPECT_EQ(texto("txtSerie"), "998");
    EXPECT_EQ(texto("txtAno"), "00");

    // Leaving with a value that is no number puts the default back.
    w("txtAno")->setFocus();
    w("txtAno")->setText("x");
    w("txtSerie")->setFocus();
    EXPECT_EQ(texto("txtAno"), "26");
    w("txtSerie")->setText("");
    w("txtInicio")->setFocus();
    EXPECT_EQ(texto("txtSerie"), "001");
}

TEST_F(FrmInutilizacaoTest, CamposDeNumeroSoRecebemDigitosEMotivoEmMaiusculas)
{
    abre();
    digita("txtInicio", "12a3-4");
    EXPECT_EQ(texto("txtInicio"), "1234");
    // insert() hands over the text in one piece, so a single letter gets all of it refused,
    // whereas typed keys are judged one at a time and the digits around a letter stay.
    w("txtFim")->insert("9x9");   // pasted
    EXPECT_EQ(texto("txtFim"), "");
    digita("txtMotivo", "numeracao pulada");
    EXPECT_EQ(texto("txtMotivo"), "NUMERACAO PULADA");
    // Entering a number field selects it.
    w("txtFim")->setText("555");
    // The text is set before the field gets the focus, since the selection is made on entry.
    w("txtFim")->setFocus();
    EXPECT_EQ(w("txtFim")->selectedText(), "555");
}

// ---------------------------------------------------------------- checks

TEST_F(FrmInutilizacaoTest, ChecagensAntesDeQualquerComando)
{
    liga();
    abre();
    {
        // The company is checked before the numbers and the reason, which are valid here, and the
        // focus goes to the combo.
        ScriptedInteraction roteiro;
        // The message has no title of its own.
        roteiro.expect(Icon::Information, qualquer, "Empresa Inválida!", Button::Ok);
        preenche("1", "5");
        inutiliza();
        roteiro.verifyDone();
        EXPECT_EQ(frm->focusWidget(), empresas());
    }
    escolhe(MERCADO);
    const struct {
        const char* nome;
        const char* inicio;
        const char* fim;
        QString motivo;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"fim_vazio", "1", "", MOTIVO, "Número inicial ou final invalido, verifique.", "txtInicio"},
        {"letras_caem_nas_teclas", "abc", "5", MOTIVO, "Número inicial ou final invalido, verifique.", "txtInicio"},
        {"inicio_acima_do_fim", "20", "3", MOTIVO, "Número inicial maior que número final, verifique.", "txtInicio"},
        {"motivo_de_14", "1", "5", "NUMERO PULADO!", "Motivo tem menos de 15 caracteres, verifique.", "txtMotivo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
        preenche(c.inicio, c.fim, c.motivo);
        inutiliza();
        roteiro.verifyDone();
        EXPECT_EQ(frm->focusWidget(), w(c.foco));
    }
    // Looked at once after the loop: none of the refused attempts may have left a request or a
    // row.
    EXPECT_TRUE(pedidos().isEmpty());
    EXPECT_TRUE(faixas().isEmpty());

    // Fifteen characters go out.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção", resposta(1), Button::Ok);
    preenche("1", "5", "NUMERO PULADO!!");
    inutiliza();
    roteiro.verifyDone();
    EXPECT_EQ(pedidos(), QList<QByteArray> {pedido("1", "5", "NUMERO PULADO!!")});
}

// ---------------------------------------------------------------- one command

TEST_F(FrmInutilizacaoTest, UmAteMilEUmEmUmSoComando)
{
    liga();
    abre();
    escolhe(MERCADO);
    // 1 to 1001 is 1001 numbers with a difference of 1000, the edge at which the window still
    // sends one command and asks nothing. The reason carries a comma and parentheses, which would
    // otherwise be read as part of the command's syntax.
    preenche("1", "1001", "NUMERACAO (PULADA), SEM USO");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção", resposta(1), Button::Ok);
    inutiliza();
    roteiro.verifyDone();

    // The reason's comma and parentheses are dropped from the one line.
    EXPECT_EQ(pedidos(), QList<QByteArray> {pedido("1", "1001", "NUMERACAO PULADA SEM USO")});
    // A single command stores its answer whole here, unlike the groups, which keep only the start
    // of it.
    EXPECT_EQ(faixas(), (QList<Faixa> {{"3", "001", "000000001", "000001001", resposta(1)}}));
    // Listed, the fields cleared and the focus on the first number.
    ASSERT_EQ(grid()->Rows(), 3);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"001", "000000001", "000001001"}));
    EXPECT_EQ(texto("txtInicio"), "");
    EXPECT_EQ(texto("txtFim"), "");
    EXPECT_EQ(texto("txtMotivo"), "");
    EXPECT_EQ(frm->focusWidget(), w("txtInicio"));
}

TEST_F(FrmInutilizacaoTest, NomeComDoisPontosLevaCodigoECnpjDaEmpresa)
{
    // The name holds both ": " and " - ", the separators of the shown entry, so cutting the code
    // or CNPJ out of the text by them would go wrong. The entry therefore carries both values
    // beside its text.
    const auto e = nfe::transmission::EntradaEmpresaInutilizacao("4", "Loja: Centro - Filial", "98.765.432/0001-10");
    EXPECT_EQ(e.texto, "4 - LOJA: CENTRO - FILIAL - CNPJ: 98.765.432/0001-10");
    EXPECT_EQ(e.codigo, "4");
    EXPECT_EQ(e.cnpj, " 98765432000110");

    liga();
    abre();
    escolhe(e.texto);
    // A range of one number is valid, as the first number may equal the last.
    preenche("7", "7");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção", resposta(1), Button::Ok);
    inutiliza();
    roteiro.verifyDone();
    EXPECT_EQ(pedidos(),
              QList<QByteArray> {"NFE.InutilizarNFe( 98765432000110, " + MOTIVO.toLatin1() + ", 26, 55, 001, 7, 7)\r\n"});
    EXPECT_EQ(faixas(), (QList<Faixa> {{"4", "001", "000000007", "000000007", resposta(1)}}));
}

TEST_F(FrmInutilizacaoTest, RespostaDecideOSucesso)
{
    using nfe::transmission::InutilizacaoHomologada;
    const struct {
        const char* nome;
        QString resposta;
        bool sucesso;
    } casos[] = {
        {"resposta_inteira", "102-Inutilização de número homologado", true},
        {"secao_com_102_e_primeira_linha_de_erro", "ERRO: Falha na comunicação\r\n[Inutilizacao]\r\nVersao=4.00\r\n"
                                                   "CStat=102\r\nXMotivo=Inutilização de número homologado\r\nCUF=35",
         true},
        {"secao_com_outro_codigo", "OK: Inutilização processada\r\n[Inutilizacao]\r\nCStat=241\r\nCUF=35", false},
        {"secao_em_maiusculas", "OK: x\r\n[INUTILIZACAO]\r\nCStat=102\r\nCUF=35", false},
        {"sem_secao", "OK: Inutilização processada", false},
        {"tempo_esgotado", "TIMEOUT: C:\\ACBrMonitorPLUS\\SAI\\INUTILIZAR_NFE_X-resp.txt", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(InutilizacaoHomologada(c.resposta), c.sucesso) << c.nome;

    // Through the window: the section's 102 records the range whatever line 1 says.
    liga(cenario({QJsonObject {{"comando", "NFE.InutilizarNFe"}, {"resposta", casos[1].resposta}}}));
    abre();
    escolhe(MERCADO);
    preenche("10", "20");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção", casos[1].resposta, Button::Ok);
    inutiliza();
    roteiro.verifyDone();
    ASSERT_EQ(faixas().size(), 1);
    EXPECT_EQ(faixas()[0].retorno, casos[1].resposta);
}

TEST_F(FrmInutilizacaoTest, RecusaMostraARespostaEMantemOsCampos)
{
    liga(cenario({QJsonObject {{"comando", "NFE.InutilizarNFe"}, {"cStat", "241"},
                               {"xMotivo", "Rejeicao: Um numero da faixa ja foi utilizado"}}}));
    abre();
    escolhe(MERCADO);
    preenche("10", "20");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", resposta(1, "241", "Rejeicao: Um numero da faixa ja foi utilizado"),
                   Button::Ok);
    inutiliza();
    roteiro.verifyDone();
    EXPECT_TRUE(faixas().isEmpty());
    // The fields stay filled, unlike after a success, so the range can be corrected without typing
    // it again.
    EXPECT_EQ(texto("txtInicio"), "10");
    EXPECT_EQ(texto("txtFim"), "20");
    EXPECT_EQ(texto("txtMotivo"), MOTIVO);
}

TEST_F(FrmInutilizacaoTest, RespostaLongaCortadaEFaixaJaGravadaMantida)
{
    // The 1200 letters put the cut at 1000 characters well inside the reason, so the stored text
    // is clearly shorter than the one shown.
    const QString longa = "OK: Inutilização processada\r\n[Inutilizacao]\r\nCStat=102\r\nXMotivo=" + QString(1200, u'z')
        + "\r\nCUF=35";
    liga(cenario({QJsonObject {{"comando", "NFE.InutilizarNFe"}, {"resposta", longa}}}));
    // Same company, series and numbers as the second range sent below. With no column list, the
    // values must follow the table's column order.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_INUTILIZACAO VALUES ('3', '001', '000000050', '000000060', "
                 "'antiga')");
    abre();
    escolhe(MERCADO);
    ASSERT_EQ(grid()->Rows(), 3);
    // Both ranges are sent and reported as successful; only the first adds a row, because 50 to 60
    // is already recorded.
    for (const auto& [inicio, fim] : {std::pair {"1", "2"}, std::pair {"50", "60"}}) {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", longa, Button::Ok);
        preenche(inicio, fim);
        inutiliza();
        roteiro.verifyDone();
    }
    const QList<Faixa> f = faixas();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].retorno, longa.left(1000));
    // The row that was there first keeps its old answer; the new one is not written over it.
    EXPECT_EQ(f[1].retorno, "antiga");
    // Listed in the reverse of series, first and last number.
    ASSERT_EQ(grid()->Rows(), 4);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"001", "000000050", "000000060"}));
    EXPECT_EQ(linhaDaGrade(2), (QStringList {"001", "000000001", "000000002"}));
}

// ---------------------------------------------------------------- groups of 1000

TEST_F(FrmInutilizacaoTest, DoisMilEQuinhentosEmTresGruposEUmaMensagem)
{
    liga();
    abre();
    escolhe(MERCADO);
    preenche("1", "2500");
    {
        ScriptedInteraction roteiro;
        // Answering no sends nothing and leaves the fields as they are, so the second click below
        // needs no retyping.
        roteiro.expect(Icon::Question, "Atenção", PERGUNTA, Button::No, Button::No);
        inutiliza();
        roteiro.verifyDone();
        EXPECT_TRUE(pedidos().isEmpty());
    }
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Atenção", PERGUNTA, Button::Yes, Button::No);
    // One closing message stands for the three groups; their separate answers are not shown.
    roteiro.expect(Icon::Information, "Atenção", SUCESSO, Button::Ok);
    inutiliza();
    roteiro.verifyDone();

    // The last group is cut at the end of the range, 500 numbers instead of 1000.
    EXPECT_EQ(pedidos(), (QList<QByteArray> {pedido("1", "1000"), pedido("1001", "2000"), pedido("2001", "2500")}));
    // Each group keeps the first 100 characters of its answer.
    EXPECT_EQ(faixas(), (QList<Faixa> {{"3", "001", "000000001", "000001000", resposta(1).left(100)},
                                       {"3", "001", "000001001", "000002000", resposta(2).left(100)},
                                       {"3", "001", "000002001", "000002500", resposta(3).left(100)}}));
    EXPECT_EQ(grid()->Rows(), 5);
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"001", "000002001", "000002500"}));
    EXPECT_EQ(texto("txtInicio"), "");
}

TEST_F(FrmInutilizacaoTest, SegundoGrupoRecusadoParaEDeixaSeusNumeros)
{
    // The rule matches on the numbers in the command text, so it hits the second group only; the
    // first ends in "1, 1000".
    liga(cenario({QJsonObject {{"comando", "NFE.InutilizarNFe"}, {"contem", "1001, 2000"}, {"cStat", "241"},
                               {"xMotivo", "Rejeicao: faixa ja utilizada"}}}));
    abre();
    escolhe(MERCADO);
    preenche("1", "2500");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Atenção", PERGUNTA, Button::Yes, Button::No);
    // The refused group's own answer takes the place of the closing message.
    roteiro.expect(Icon::Critical, "Atenção", resposta(2, "241", "Rejeicao: faixa ja utilizada"), Button::Ok);
    inutiliza();
    roteiro.verifyDone();
    EXPECT_EQ(pedidos(), (QList<QByteArray> {pedido("1", "1000"), pedido("1001", "2000")}))
        << "the third group is not sent";
    // The number fields now hold the refused group, not the 1 to 2500 that was typed.
    EXPECT_EQ(texto("txtInicio"), "1001");
    EXPECT_EQ(texto("txtFim"), "2000");
    // Groups accepted before the refusal stay recorded; nothing is rolled back.
    EXPECT_EQ(faixas(), (QList<Faixa> {{"3", "001", "000000001", "000001000", resposta(1).left(100)}}));
}

TEST_F(FrmInutilizacaoTest, DezMilNumerosEmDezGrupos)
{
    liga();
    abre();
    escolhe(MERCADO);
    preenche("1", "10000");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Atenção", PERGUNTA, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", SUCESSO, Button::Ok);
    inutiliza();
    roteiro.verifyDone();
    const QList<QByteArray> p = pedidos();
    ASSERT_EQ(p.size(), 10);
    EXPECT_EQ(p[1], pedido("1001", "2000"));
    // Group n, counted from 0, starts at 1 + 1000 * n, so the last one, n = 9, runs from 9001 to
    // 10000.
    EXPECT_EQ(p[9], pedido("9001", "10000"));
    const QList<Faixa> f = faixas();
    ASSERT_EQ(f.size(), 10);
    EXPECT_EQ(f.last().inicio + "-" + f.last().fim, "000009001-000010000");
    using nfe::transmission::GruposInutilizacao;
    // The split itself always gives at least one group and never one above 1000 numbers: 1 to 1001
    // becomes 1 to 1000 and then 1001 alone. The window does not split that range, since it sends
    // it as one command.
    EXPECT_EQ(GruposInutilizacao(5, 5).size(), 1);
    EXPECT_EQ(GruposInutilizacao(1, 1001).size(), 2);
    EXPECT_EQ(GruposInutilizacao(1, 1001).last().inicio, 1001);
}

TEST_F(FrmInutilizacaoTest, EscolhaDaEmpresaListaSoAsSuasFaixas)
{
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_INUTILIZACAO VALUES ('3', '001', '000000001', '000000002', "
                 "'a'), ('3', '002', '000000001', '000000009', 'b'), ('1', '001', '000000005', '000000005', 'c')");
    abre();
    escolhe(MERCADO);
    // Two ranges of this company plus the heading and the blank row; the one of company 1 is left
    // out.
    ASSERT_EQ(grid()->Rows(), 4);
    // The series ranks above the numbers in the reversed order: both ranges start at 1, and series
    // 002 comes first.
    EXPECT_EQ(linhaDaGrade(1), (QStringList {"002", "000000001", "000000009"}));
    EXPECT_EQ(grid()->TextMatrix(2, 3), "a");
    escolhe("1 - PADARIA ESTRELA - CNPJ: 11.222.333/0001-81");
    // Choosing another company replaces the list instead of adding to it: one range is left, plus
    // the two fixed rows.
    ASSERT_EQ(grid()->Rows(), 3);
    EXPECT_EQ(grid()->TextMatrix(1, 3), "c");
    // Esc closes the window.
    QTest::keyClick(w("txtMotivo"), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
}
