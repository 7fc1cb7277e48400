// The slip numbering through the slip server (its stand-in on loopback), the
// line check, the slips made from receivables and the monthly run, driven on
// the slip control form opened from the main window.
#include "finance/slips/frmcontroleboletos.h"
#include "finance/slips/geraboletos.h"
#include "finance/slips/modboletos.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "febraban.h"
#include "platform/http.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/mascara.h"

#include <QAction>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using finance::slips::FrmControleBoletos;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;

// Fixture rows are written and most results read through this global connection; only the trigger
// of the last test goes in through the separate admin() one.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }

// The trailing space here and in ERRO_NOSSO belongs to the expected text, so trimming it changes
// what the script waits for.
const QString SEM_BOLETOS = QStringLiteral("Não há boletos emitidos para esse filtro, verifique! ");
const QString ERRO_NOSSO = QStringLiteral("Erro ao gerar nosso número, entre em contato com o desenvolvedor! ");
// After the numbering, "Gerar Remessa" writes the remittance of the slips
// confirmed "C": none in these fixtures.
const QString SEM_REMESSA = QStringLiteral("Não Tem Mais Boletos Para Remessa!");
const QString SERVIDOR_INVALIDO = QStringLiteral("Servidor Inválido, verifique as configurações do boleto !");
// The station's fixed "now". Its day is the processing date boleto() writes and the one the tests
// expect on new slips and receivables, so all three change together.
const QDateTime AGORA(QDate(2026, 3, 15), QTime(10, 20, 30));

// A slip of BOLETO2 (firm 1) made today.
void boleto(int idPedido, const char* nossonum = "", const char* valor = "100.00", const char* vencimento = "2026-03-10",
            const char* selecao = "", const char* terminal = "")
{
    // An empty nossonum means a slip not numbered yet. selecao and selecao_terminal together are
    // the mark: 'X' plus the name of the station that set it. confirmado is left to the column's
    // default.
    cx().executa("INSERT INTO BOLETO2 (id_pedido, data_vencimento, data_procesamento, valor, sacado, nossonum, "
                 "remessa, selecao, selecao_terminal) VALUES (?, ?, '2026-03-15', ?, 'CLIENTE', ?, 'N', ?, ?)",
                 {idPedido, vencimento, valor, nossonum, selecao, terminal});
}

void configuracao(const QString& endereco, const char* status = "", const char* banco = "BRADESCO")
{
    // Agency, account and carteira end up inside the bar code worked out by hand in
    // BoletoNumeradoPeloServidorSegueAFebraban, so changing them here changes that expected value.
    // A status of "E" makes the row a deleted one.
    cx().executa("INSERT INTO CONFIGURA_BOLETO (boleto_banco, boleto_empresa, boleto_endereco, boleto_agencia, "
                 "boleto_conta, boleto_carteira, boleto_conf_status) VALUES (?, '1', ?, '1234', '12345', '09', ?)",
                 {banco, endereco, status});
}

QStringList numerados()
{
    QStringList l;
    // IFNULL makes a null number and an empty one count alike as not numbered.
    for (core::Registros r = cx().consulta("SELECT id_pedido FROM BOLETO2 WHERE IFNULL(nossonum, '') <> '' "
                                           "ORDER BY id_pedido");
         !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

// Each test gets emptied tables, a fixed clock and station, firm 1 and its own slip server. m_form
// points at the open form only while the actions given to naTela run, so clica and digitaNumero
// may be called only from inside them.
struct NumeracaoBoletos : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmControleBoletos* m_form = nullptr;
    std::unique_ptr<testsupport::ServidorBoletos> servidor;

    NumeracaoBoletos()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONTAS_RECEBER", "CONFIGURA_BOLETO"});
        core::reiniciaGlobais();
        slipstest::estacaoA(AGORA);
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'MATRIZ')");
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        // Total time allowed to a request. It is roomy because most tests get an answer at once;
        // ServidorQueFalhaOuEnderecoRuim lowers it, since it has to wait the time out.
        platform::Instalacao::setValor(platform::chaves::TempoTotalHttp, "5");
    }
    ~NumeracaoBoletos() override
    {
        slipstest::liberaEstacao();
    }
    // A fatal assertion cannot be used in a constructor, so the server started there is checked
    // here. When SetUp fails fatally, GoogleTest skips the test body instead of letting every
    // request fail.
    void SetUp() override { ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString(); }

    // The form from the main window's menu; the opening search's message when given.
    bool naTela(const std::function<void()>& acoes, const QString& mensagemAbertura = {})
    {
        // The form is reached as a user reaches it, by the menu action of the main window. The
        // action blocks in the modal form, so the handler registered below does all the work
        // before trigger() returns.
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        QAction* acao = principal->findChild<QAction*>("mnuBoletos");
        // ASSERT_ macros return without a value and do not compile in a bool function, hence the
        // EXPECT followed by an explicit return.
        EXPECT_NE(acao, nullptr);
        if (!acao)
            return false;
        // Stays false when the menu action opens nothing, so the callers' ASSERT_TRUE catches a
        // form that never appeared. It says nothing about whether the actions themselves passed.
        bool aberta = false;
        ScriptedInteraction roteiro;
        roteiro.expectModal("FrmControleBoletos", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmControleBoletos>(d, [&](FrmControleBoletos& f) {
                // The opening search's message must have been used up by now. Checking before the
                // actions keeps a missing opening message from being mixed up with the messages
                // they script for themselves.
                roteiro.verifyDone();
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        });
        // Queued after the modal because the search that raises the message runs once the form is
        // opening. It is left out when the fixture has a slip the opening filters list.
        if (!mensagemAbertura.isEmpty())
            roteiro.expect(Icon::Information, titulo(), mensagemAbertura, Button::Ok);
        acao->trigger();
        roteiro.verifyDone();
        return aberta;
    }
    void clica(const char* botao) { testsupport::clica(*m_form, botao); }
    void digitaNumero(const QString& texto)
    {
        auto* e = m_form->findChild<QLineEdit*>("txtNumero");
        // This leaves only digitaNumero; the lambda that called it carries on.
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // One text line for each request received, in order: method and path, the slips marked at that
    // moment, and those the server numbered.
    QStringList registro() { return servidor->registro(); }
};

// ---- FEBRABAN ---------------------------------------------------------------------

// FEBRABAN's own worked example (bank 001): bar code and typeable line.
TEST(Febraban, ExemploDaFebraban)
{
    // The 25 digits each bank fills in its own way; they take positions 20 to 44 of the bar code.
    const QString livre = "0500940144816060680935031";
    // Base date plus 3737 days gives factor 3737, and 100 is the amount in cents. The result reads
    // 001, 9, check digit 3, 3737, 0000000100 and then the free field.
    const QString cb = febraban::CodigoDeBarras("001", QDate(1997, 10, 7).addDays(3737), 100, livre);
    EXPECT_EQ(cb.toStdString(), "00193373700000001000500940144816060680935031");
    EXPECT_EQ(febraban::LinhaDigitavel(cb).toStdString(), "00190.50095 40144.816069 06809.350314 3 37370000000100");
    // The factor starts again at 1000 on 22/02/2025.
    EXPECT_EQ(febraban::FatorVencimento(QDate(2025, 2, 21)).toStdString(), "9999");
    // The day before is 9999 days after 07/10/1997, the most that four digits can hold, which is
    // why the count restarts here.
    EXPECT_EQ(febraban::FatorVencimento(QDate(2025, 2, 22)).toStdString(), "1000");
    // Bank 237's manual: carteira 19, nosso número 00000000002 gives 8; remainders 1 and 0 give P and 0.
    EXPECT_EQ(febraban::DigitoNossoNumeroBradesco("19", "00000000002").toStdString(), "8");
    // Modulo 11 with weights 2 to 7 from the right, over carteira and number together: 2x2 + 9x7 =
    // 67, remainder 1, written P. With 7 as the last digit the sum is 14 + 63 = 77, remainder 0.
    // For carteira 19 it is 69, remainder 3, and 11 - 3 = 8.
    EXPECT_EQ(febraban::DigitoNossoNumeroBradesco("09", "00000000002").toStdString(), "P");
    EXPECT_EQ(febraban::DigitoNossoNumeroBradesco("09", "00000000007").toStdString(), "0");
}

// A slip numbered by the stand-in: its number, bar code and line worked out by
// hand for bank 237 (agency 1234, carteira 09, account 0012345, 150.00 due
// 20/03/2019: factor 7834).
TEST_F(NumeracaoBoletos, BoletoNumeradoPeloServidorSegueAFebraban)
{
    configuracao(servidor->paginaNumeracao());
    boleto(452, "", "150.00", "2019-03-20");
    ASSERT_TRUE(naTela([&] {
        // Each pass searches with the filters on screen, which list no slip of 2019.
        ScriptedInteraction r;
        // The first pass numbers the slip although the screen lists nothing, so the numbering does
        // not depend on the filters. The second finds nothing left to number and ends the run,
        // which goes on to the remittance.
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        r.expect(Icon::None, titulo(), SEM_REMESSA, Button::Ok);
        clica("cmdRemessa");
    }, SEM_BOLETOS));
    // Check digit over 09 and 00000000452: 2x2 + 5x3 + 4x4 + 9x7 = 98, remainder 10, and 11 - 10 =
    // 1.
    EXPECT_EQ(campo("SELECT nossonum FROM BOLETO2").toStdString(), "00000000452-1");
    // In pieces: 237, 9, check digit 1, factor 7834, 0000015000 cents, then the free field of
    // agency 1234, carteira 09, number 00000000452, account 0012345 and a closing 0. The
    // configured account 12345 is padded to seven digits.
    EXPECT_EQ(campo("SELECT codbarra FROM BOLETO2").toStdString(), "23791783400000150001234090000000045200123450");
    // The free field is cut into 12340, 9000000004 and 5200123450, each block closed by its own
    // check digit (5, 3 and 0). The bar code's check digit, the factor and the amount come last.
    EXPECT_EQ(campo("SELECT linha FROM BOLETO2").toStdString(), "23791.23405 90000.000043 52001.234500 1 78340000015000");
}

// ---- The numbering run ("Gerar Remessa") -------------------------------------------

TEST_F(NumeracaoBoletos, NadaANumerarNaoFazPedido)
{
    configuracao(servidor->paginaNumeracao());
    boleto(1, "00000000001-1");
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // One pass is enough here, so there is a single search message, against two when a slip
        // had to be numbered first.
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        r.expect(Icon::None, titulo(), SEM_REMESSA, Button::Ok);
        clica("cmdRemessa");
    }, SEM_BOLETOS));
    EXPECT_TRUE(registro().isEmpty());
}

TEST_F(NumeracaoBoletos, VinteETresBoletosEmLotesDeDezDezETres)
{
    // Two live configuration rows with the same page (one request each step),
    // and a deleted one with another page, which is not read.
    configuracao(servidor->paginaNumeracao());
    // The second row differs only in its bank. Were requests made for each row instead of each
    // distinct page, the log below would hold every slip twice.
    configuracao(servidor->paginaNumeracao(), "", "ITAÚ");
    configuracao(servidor->base() + "apagada/geralinha.php", "E", "SICREDI");
    // Inserted from 123 down to 101 while the expected log climbs from 101, so the order of the
    // requests is that of the order numbers and not that of insertion.
    for (int i = 23; i >= 1; --i)
        boleto(100 + i);
    ASSERT_TRUE(naTela([&] {
        // The fourth pass's search lists nothing: every slip has its number now.
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        r.expect(Icon::None, titulo(), SEM_REMESSA, Button::Ok);
        clica("cmdRemessa");
    }));
    QStringList esperado;
    // Each slip has a request of its own, and once numbered it no longer shows among the marked
    // ones of the next. arg() fills both %1 with the same number.
    for (int i = 1; i <= 23; ++i)
        esperado << QString("POST /boletos/geralinha.php marcados=%1 numerados=%1").arg(100 + i);
    EXPECT_EQ(registro(), esperado);
    EXPECT_EQ(numerados().size(), 23);
}

TEST_F(NumeracaoBoletos, LoteNumeradoEmParteSegueComOsQueFaltam)
{
    configuracao(servidor->paginaNumeracao());
    for (int i = 1; i <= 12; ++i)
        boleto(i);
    // The server accepts the request for slip 5 but leaves it without a number.
    servidor->opcoes({{"naoNumera", QJsonArray{5}}});
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // This is the only message: slip 5 keeps the list from being empty, and a run that stops
        // on the error does not go on to the remittance.
        r.expect(Icon::Information, titulo(), ERRO_NOSSO, Button::Ok);
        clica("cmdRemessa");
    }));
    QStringList esperado;
    // First pass: 1 to 10; slip 5 stays marked and rides along.
    for (int i = 1; i <= 10; ++i)
        esperado << (i < 5 ? QString("POST /boletos/geralinha.php marcados=%1 numerados=%1").arg(i)
                     : i == 5 ? QString("POST /boletos/geralinha.php marcados=5 numerados=")
                              : QString("POST /boletos/geralinha.php marcados=5,%1 numerados=%1").arg(i));
    // Second pass: the search cleared the marks; 5 first, then 11 and 12.
    esperado << "POST /boletos/geralinha.php marcados=5 numerados="
             << "POST /boletos/geralinha.php marcados=5,11 numerados=11"
             << "POST /boletos/geralinha.php marcados=5,12 numerados=12";
    // Third pass: 5 alone, numbered by nobody: the run stops.
    esperado << "POST /boletos/geralinha.php marcados=5 numerados=";
    // Fourteen requests: ten, three and one. A pass that numbers at least one slip is followed by
    // another; a pass that numbers none ends the run, which is what keeps slip 5 from being asked
    // for forever.
    EXPECT_EQ(registro(), esperado);
    EXPECT_EQ(numerados(), QStringList({"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST_F(NumeracaoBoletos, EnderecoVazioAvisaEDeixaAsMarcas)
{
    configuracao("");
    boleto(1);
    boleto(2);
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // A configuration row with an empty address has its own message. No row at all ends in
        // ERRO_NOSSO instead, as the next test shows.
        r.expect(Icon::Information, titulo(), SERVIDOR_INVALIDO, Button::Ok);
        clica("cmdRemessa");
    }));
    EXPECT_TRUE(registro().isEmpty());
    // The slip is marked before the address is looked at, so the mark of this station is still
    // there after the refusal.
    EXPECT_EQ(campo("SELECT CONCAT(selecao, '@', selecao_terminal) FROM BOLETO2 WHERE id_pedido = 1"), "X@estacao-a");
}

TEST_F(NumeracaoBoletos, SemConfiguracaoNaoHaPedido)
{
    boleto(1);
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // With no address to call, the pass numbers nothing and ends like one whose server failed.
        r.expect(Icon::Information, titulo(), ERRO_NOSSO, Button::Ok);
        clica("cmdRemessa");
    }));
    EXPECT_TRUE(registro().isEmpty());
}

// A server that never answers, answers 500, hangs up, or an address that
// cannot be a request: the run stops with the Part's message, within the
// time-out, and nothing is numbered.
TEST_F(NumeracaoBoletos, ServidorQueFalhaOuEnderecoRuim)
{
    // Shortened because the case that never answers has to wait the whole time out.
    platform::Instalacao::setValor(platform::chaves::TempoTotalHttp, "1");
    boleto(1);
    struct Caso {
        const char* nome;
        QJsonObject opcoes;
        QString endereco;
    };
    // The first three reach the server and fail there; the other four must fail without a request
    // arriving, even the two built on the server's own address.
    const QList<Caso> casos = {
        {"nao_responde", {{"cala", true}}, servidor->paginaNumeracao()},
        {"responde_500", {{"status", 500}}, servidor->paginaNumeracao()},
        {"desliga", {{"desliga", true}}, servidor->paginaNumeracao()},
        {"nao_e_url", {}, "not a url"},
        {"porta_fechada", {}, "http://127.0.0.1:1/"},
        {"com_espacos", {}, servidor->base() + "bol etos/geralinha.php"},
        {"com_cr_lf", {}, servidor->paginaNumeracao() + "\r\nX-A: b"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only one address may be in force at a time, or the earlier cases would be asked again.
        // Slip 1 is shared by all the cases, since none of them numbers it.
        cx().executa("DELETE FROM CONFIGURA_BOLETO");
        configuracao(c.endereco);
        servidor->opcoes(c.opcoes);
        QElapsedTimer t;
        ASSERT_TRUE(naTela([&] {
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), ERRO_NOSSO, Button::Ok);
            // Started just before the click, so the time taken to open the form does not count.
            // The limit of 3000 ms leaves slack over the one-second time-out.
            t.start();
            clica("cmdRemessa");
            EXPECT_LT(t.elapsed(), 3000);
        }));
        EXPECT_TRUE(numerados().isEmpty());
    }
    servidor->opcoes({});
    // One request for each of the three cases that reach the server, which also shows that a
    // failed request is not repeated within the run. The log is printed when the count is off.
    EXPECT_EQ(registro().size(), 3) << registro().join('\n').toStdString();
}

// ---- The line check ("Visualizar/Imprimir") ------------------------------------------

TEST_F(NumeracaoBoletos, ConferenciaDaLinhaSoOlhaOPrimeiroMarcado)
{
    configuracao(servidor->paginaNumeracao());
    // Nothing marked: no request, no message.
    boleto(1);
    boleto(2);
    ASSERT_TRUE(naTela([&] { clica("cmdImprimir"); }));
    EXPECT_TRUE(registro().isEmpty());

    // Both marked; the later one stays incomplete and is not reported.
    servidor->opcoes({{"naoNumera", QJsonArray{2}}});
    ASSERT_TRUE(naTela([&] {
        // A double click on a grid row marks its slip. The log then shows 1,2 in a single request:
        // unlike the numbering run, the check sends all the marked slips together.
        testsupport::duploClique(*m_form->findChild<core::Grade*>("gridBoletos"), 1);
        testsupport::duploClique(*m_form->findChild<core::Grade*>("gridBoletos"), 2);
        clica("cmdImprimir");
    }));
    EXPECT_EQ(registro(), QStringList({"POST /boletos/geralinha.php marcados=1,2 numerados=1"}));

    // The first marked slip incomplete: its missing line is told.
    servidor->opcoes({{"naoNumera", QJsonArray{1, 2}}});
    // Undoes the numbering of slip 1 and leaves both slips marked. The opening search clears those
    // marks, so only the one double-clicked below is sent; otherwise the log would not read
    // marcados=1 alone.
    cx().executa("UPDATE BOLETO2 SET nossonum = '', linha = '', codbarra = '', selecao = 'X', "
                 "selecao_terminal = 'estacao-a'");
    // Drops the request of the previous step, as the comparison below is with the whole log.
    servidor->limpaRegistro();
    ASSERT_TRUE(naTela([&] {
        testsupport::duploClique(*m_form->findChild<core::Grade*>("gridBoletos"), 1);
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(),
                 "Erro ao gerar linha digitável, entre em contato com o desenvolvedor! ", Button::Ok);
        clica("cmdImprimir");
    }));
    EXPECT_EQ(registro(), QStringList({"POST /boletos/geralinha.php marcados=1 numerados="}));
}

// ---- Slips from receivables ------------------------------------------------------------

struct GeracaoBoletos : NumeracaoBoletos {
    // Runs after the base constructor has emptied the tables. Each customer stands for one case of
    // the monthly run: CLILIMITE is the amount billed, CLISTATUS 'I' is inactive and CLIBOLETO 'N'
    // is not billed by slip. ABEL has the highest code but the first name, so order by name and
    // order by code differ. The doubled quote is SQL for a single apostrophe.
    GeracaoBoletos()
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ, CLINOM, CLIEND, CLIBAI, CLICID, CLIUF, CLICEP, CLICNPJ, "
                     "CLISTATUS, CLIBOLETO, CLILIMITE) VALUES "
                     "(7, 'ANA D''AVILA LTDA', 'ANA', 'RUA A, 1', 'CENTRO', 'LONDRINA', 'PR', '86000-000', "
                     "'11.222.333/0001-81', 'A', 'S', 150), "
                     "(8, 'BRUNO SA', 'BRUNO', 'RUA B', 'VILA', 'MARINGA', 'PR', '87000-000', '1', 'A', 'S', NULL), "
                     "(9, 'CARLA ME', 'CARLA', 'RUA C', 'SUL', 'CURITIBA', 'PR', '80000-000', '2', 'A', 'S', 0), "
                     "(10, 'DIEGO', 'DIEGO', 'RUA D', 'N', 'X', 'PR', '1', '3', 'I', 'S', 99), "
                     "(11, 'ELISA', 'ELISA', 'RUA E', 'N', 'X', 'PR', '1', '4', 'A', 'N', 99), "
                     "(12, 'ABEL', 'ABEL', 'RUA F', 'N', 'X', 'PR', '1', '5', 'A', 'S', 20.5)");
    }
    void receber(int id, int cliente, const char* empresa, const char* valor, const char* venc)
    {
        // The firm goes into COR_EMI while COR_LOJA is fixed at '1', so a receivable of another
        // firm differs in COR_EMI alone. The values are bound in column order, not in the order of
        // the parameters.
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_EMI, COR_CLI, COR_VARPAC, COR_VENC) "
                     "VALUES (?, '1', ?, ?, ?, ?)",
                     {id, empresa, cliente, valor, venc});
    }
    QString boletoDe(int idPedido, const char* colunas)
    {
        // CONCAT_WS drops a null value together with its separator, which would shift the fields
        // after it; callers wrap columns that may be null in IFNULL. The column list is pasted
        // into the statement, and only the id is bound.
        return campo(QString("SELECT CONCAT_WS('|', %1) FROM BOLETO2 WHERE id_pedido = ?").arg(colunas), {idPedido});
    }
};

TEST_F(GeracaoBoletos, NumeroDaContaFazOBoleto)
{
    receber(452, 7, "1", "150.000", "2026-03-10");
    ASSERT_TRUE(naTela([&] { digitaNumero("452"); }, SEM_BOLETOS));
    // The apostrophe is gone from the name. The fee is 2% of 150.00 = 3.00, and the interest a
    // thirtieth of that, 0.10. The due date has passed, so receber_ate is today. The last field is
    // empty, not '-': nossonum is stored as an empty text, not as null.
    EXPECT_EQ(boletoDe(452, "sacado, endereco, cidade, cpf_cnpj, data_procesamento, data_vencimento, receber_ate, "
                            "valor, id_sacado, bank, confirmado, taxa, juros, remessa, IFNULL(nossonum, '-')"),
              "7  -  ANA DAVILA LTDA|RUA A, 1   CENTRO|LONDRINA  Estado-: PR CEP-  86000-000|11.222.333/0001-81|"
              "2026-03-15|2026-03-10|2026-03-15|150.00|7|2|U|3.00|0.10|N|");
    EXPECT_EQ(campo("SELECT COR_DOCUMENTO FROM CONTAS_RECEBER WHERE COR_ID = 452"), "0000000000452");
}

TEST_F(GeracaoBoletos, BoletoExistenteAtualizaValoresEMantemNumeros)
{
    receber(452, 7, "1", "200.000", "2026-05-20");
    // Every field differs from what the receivable would give, so the check can tell what was
    // rewritten from what was kept.
    cx().executa("INSERT INTO BOLETO2 (id_pedido, sacado, valor, taxa, juros, data_vencimento, data_procesamento, "
                 "nossonum, remessa, pago, confirmado, linha) VALUES (452, 'ANTIGO', 150, 3, '0.10', '2026-04-20', "
                 "'2026-03-15', '00000000452-1', 'S', 'S', 'C', 'L')");
    ASSERT_TRUE(naTela([&] {
        // Numbered, the slip is not listed with "Impresso" unticked.
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        digitaNumero("452");
    }, SEM_BOLETOS));
    // Amount, fee, interest and due date follow the receivable: 2% of 200.00 = 4.00, and 4.00 / 30
    // = 0.13. confirmado goes from C back to U, while the payer, the number, the line and the sent
    // and paid flags stay.
    EXPECT_EQ(boletoDe(452, "sacado, valor, taxa, juros, data_vencimento, nossonum, remessa, pago, confirmado, linha"),
              "ANTIGO|200.00|4.00|0.13|2026-05-20|00000000452-1|S|S|U|L");
}

TEST_F(GeracaoBoletos, ContaDeOutraEmpresaOuClienteInativoNaoFazBoleto)
{
    receber(1, 7, "2", "10", "2026-04-20");    // another firm
    receber(2, 10, "1", "10", "2026-04-20");   // inactive customer
    ASSERT_TRUE(naTela([&] {
        // Besides the two receivables above, 3 does not exist and 12a is not a number. All four
        // end in the same message of an empty search.
        for (const char* n : {"1", "2", "3", "12a"}) {
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
            digitaNumero(n);
        }
    }, SEM_BOLETOS));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO2"), "0");
    // A refused receivable must not be stamped with a document number either.
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER WHERE IFNULL(COR_DOCUMENTO, '') <> ''").toStdString(), "0");
}

// ---- The monthly run ("Gerar Boletos Mês") -----------------------------------------------

struct Mensal : GeracaoBoletos {
    // "Gerar Boletos Mês" with the date typed in the prompt.
    void geraMes(const QString& digitada, const std::function<void(ScriptedInteraction&)>& depois)
    {
        // The script is answered in order: the date prompt first, then whatever depois adds.
        // depois has to run before the click, because the click does not return until the whole
        // run is over.
        ScriptedInteraction r;
        r.expectModal("FrmData", [&](QDialog* d) {
            auto* m = d->findChild<core::MascaraEdit*>("mskdata");
            m->setFocus();
            // Typing starts at the first position of the mask, so only digits are sent: 15032019
            // becomes 15/03/2019.
            m->setCursorPosition(0);
            QTest::keyClicks(m, digitada);
            QTest::keyClick(m, Qt::Key_Return);
            return int(QDialog::Accepted);
        });
        depois(r);
        clica("cmdGerarMes");
        r.verifyDone();
    }
    static QString pergunta(const QString& data)
    {
        // Shows the date as typed, not the 20th on which the receivables will fall due.
        return "ATENÇÃO SERÁ GERADO BOLETOS DO MÊS *" + data + "* PARA TODOS CLIENTES, DESEJA CONTINUAR?";
    }
};

TEST_F(Mensal, MesDeMarcoDeDoisMilEDezenove)
{
    ASSERT_TRUE(naTela([&] {
        geraMes("15032019", [](ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção...!", pergunta("15/03/2019"), Button::Yes, Button::No);
        });
    }, SEM_BOLETOS));
    // ABEL then ANA, by name; null and zero amounts, inactive and not-by-slip customers are not billed.
    core::Registros r = cx().consulta("SELECT COR_ID, COR_CLI, COR_VARPAC, COR_TARIFA, COR_STATUS, COR_DATLANC, "
                                      "COR_DATLANC_BOL, COR_DOCUMENTO, COR_LOJA, COR_EMI, COR_VENC, COR_OBS, COR_MES "
                                      "FROM CONTAS_RECEBER ORDER BY COR_ID");
    // Fatal, because the loop below compares each row with one of exactly two customers.
    ASSERT_EQ(r.quantidade(), 2);
    QStringList linhas;
    for (; !r.eof(); r.proximo()) {
        const QString id = r.texto(0);
        EXPECT_EQ(r.texto("COR_DOCUMENTO"), id);
        QStringList c;
        // Column 7 is COR_DOCUMENTO. It repeats the generated id, already compared above, so it is
        // left out of the fixed text.
        for (int i = 1; i < r.colunas(); ++i)
            if (i != 7)
                c << r.texto(i);
        linhas << c.join('|');
        // The slip takes the receivable's id as its id_pedido. ABEL's fee is 2% of 20.50 = 0.41
        // and the interest 0.41 / 30 = 0.01. Unlike a slip made from a typed number, receber_ate
        // stays at the due date although it is past.
        EXPECT_EQ(boletoDe(id.toInt(), "sacado, data_procesamento, data_vencimento, receber_ate, valor, id_sacado, "
                                       "bank, taxa, juros, remessa, IFNULL(confirmado, 'nulo')").toStdString(),  // the column's default
                  r.texto(1) == "12" ? "12  -  ABEL|2026-03-15|2019-03-20|2019-03-20|20.50|12|2|0.41|0.01|N|"
                                     : "7  -  ANA DAVILA LTDA|2026-03-15|2019-03-20|2019-03-20|150.00|7|2|3.00|0.10|N|");
    }
    // texto() gives a decimal comma and day-first dates, whereas boletoDe has the database join
    // the columns and gets a point and ISO dates. Whatever day is typed, the due date is the 20th
    // of that month.
    EXPECT_EQ(linhas, QStringList({"12|20,5|0|N|15/03/2026|15/03/2026|1|1|20/03/2019|MENSALIDADE REF. 2019-03-20|03/19",
                                   "7|150|0|N|15/03/2026|15/03/2026|1|1|20/03/2019|MENSALIDADE REF. 2019-03-20|03/19"}));

    // The same month again bills nobody, and says so.
    ASSERT_TRUE(naTela([&] {
        // Another day of the same month on purpose: the customers are recognised by the due date
        // of 20/03/2019, not by the date typed.
        geraMes("01032019", [](ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção...!", pergunta("01/03/2019"), Button::Yes, Button::No);
            r.expect(Icon::Information, titulo(),
                     "2 cliente(s) já tinha(m) a mensalidade com vencimento em 20/03/2019 e não foi(ram) "
                     "faturado(s) de novo.",
                     Button::Ok);
        });
    }, SEM_BOLETOS));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "2");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO2"), "2");
}

TEST_F(Mensal, RecusasAntesDeGerar)
{
    ASSERT_TRUE(naTela([&] {
        // Not a date: the prompt's message, then the run's.
        geraMes("31022019", [](ScriptedInteraction& r) {
            r.expect(Icon::Critical, titulo(), "Data Digitada inválida !", Button::Ok);
            r.expect(Icon::Information, titulo(), "Data Incorreta!", Button::Ok);
        });
        // No answers No.
        geraMes("15032019", [](ScriptedInteraction& r) {
            // The fourth argument is the answer given; it alone differs from the scripts that go
            // ahead.
            r.expect(Icon::Question, "Atenção...!", pergunta("15/03/2019"), Button::No, Button::No);
        });
    }, SEM_BOLETOS));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "0");
    // Slips waiting in the queue.
    boleto(900);
    // 'N' is what puts a slip in the queue. It has to be set by hand because the column's default
    // is empty, which is also why the slips of one monthly run do not block the next.
    cx().executa("UPDATE BOLETO2 SET confirmado = 'N'");
    ASSERT_TRUE(naTela([&] {
        geraMes("15032019", [](ScriptedInteraction& r) {
            // The refusal comes after the date prompt but before the question, so no confirmation
            // is scripted.
            r.expect(Icon::Information, titulo(),
                     "Existem Boletos Na Fila, Obrigatório a Impressão Antes de Gerar o Mensal !", Button::Ok);
        });
    }));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "0");
}

TEST_F(Mensal, FalhaNoMeioNaoDeixaNada)
{
    // The server refuses the slips after the receivables went in: nothing of the run stays.
    testsupport::BancoDeTeste::instancia().admin().executa(
        "CREATE TRIGGER recusa_boleto BEFORE INSERT ON BOLETO2 FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
    ASSERT_TRUE(naTela([&] {
        geraMes("15032019", [](ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção...!", pergunta("15/03/2019"), Button::Yes, Button::No);
            // 1644 is the error MySQL reports for a SIGNAL nobody handles, here the one raised by
            // the trigger. The user sees the number but not the trigger's own text.
            r.expect(Icon::Critical, "Atenção",
                     "O banco de dados recusou a operação, que não foi concluída (erro 1644).", Button::Ok);
        });
    }, SEM_BOLETOS));
    // Dropped before the checks: the trigger belongs to the test database, and left there it would
    // refuse every slip inserted by later tests.
    testsupport::BancoDeTeste::instancia().admin().executa("DROP TRIGGER recusa_boleto");
    // Zero receivables shows that their inserts and those of the slips stand or fall together.
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "0");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO2"), "0");
}

} // namespace
