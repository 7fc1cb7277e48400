// The two slip issue windows opened from the main window through the rights
// gate, against the slip server stand-in: the slip written from a receivable,
// the page, printing, the print queues (one page per queued slip, two windows
// never printing one slip twice), the collection-date slips, the monthly run
// and its queue operations.
#include "finance/slips/frmemissaoboletos.h"
#include "finance/slips/paginaboleto.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "widgets/formularios.h"
#include "widgets/impressoras.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/impressao.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "support/textoimpresso.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using finance::slips::Boletos_php;
using finance::slips::Boletos_php2;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }
const QDateTime AGORA(QDate(2026, 3, 15), QTime(10, 20, 30));
const QString NAO_ENCONTRADO =
    QStringLiteral("Boleto Da NORVALEX Não Encontrado! Empresa Errada Ou Numero Digitado Errado!");
const QString FILA_VAZIA = QStringLiteral("Não Tem Mais Boletos Para ser Impresso.");
const QString IMPRESSORA = QStringLiteral("Laser Boletos");

struct CatalogoBoletos final : core::CatalogoImpressoras {
    CatalogoBoletos() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoBoletos() override { core::instalaCatalogoImpressoras(nullptr); }
    QStringList nomes() const override { return {IMPRESSORA}; }
    QString padrao() const override { return IMPRESSORA; }
};

void cliente(int cod, const char* nome, const char* status = "A", const char* limite = "0.00",
             const char* boleto = "N", const char* online = "S", const char* email = "")
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLIEND, CLIBAI, CLICID, CLIUF, CLICEP, CLICNPJ, "
                 "CLISTATUS, CLILIMITE, CLIBOLETO, CLIBOLONLINE, CLIEMAIL) VALUES (?, ?, ?, 'RUA A, 10', 'CENTRO', "
                 "'CURITIBA', 'PR', '80000-000', '123.456.789-01', ?, ?, ?, ?, ?)",
                 {cod, QString::fromUtf8(nome), QString::fromUtf8(nome) + " LTDA", status, limite, boleto, online,
                  email});
}

void receber(int corId, int cli, const char* emi, const char* valor = "100.00", const char* venc = "2026-04-10")
{
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_CLI, COR_EMI, COR_LOJA, COR_STATUS, COR_VARPAC, COR_VENC) "
                 "VALUES (?, ?, ?, '1', 'N', ?, ?)",
                 {corId, cli, emi, valor, venc});
}

// A slip of the table, numbered (with its line) unless linha is empty.
void boleto(const char* tabela, int idPedido, const char* sacado, const char* confirmado, const char* linha = "23790",
            const char* processamento = "2026-03-15", int idSacado = 0)
{
    cx().executa(QString("INSERT INTO %1 (id_pedido, id_sacado, sacado, endereco, cidade, cpf_cnpj, valor, taxa, juros, "
                         "data_vencimento, data_procesamento, receber_ate, nossonum, linha, codbarra, remessa, "
                         "confirmado, selecao, pago, bank) VALUES (?, ?, ?, 'RUA B', 'CURITIBA', '1', 50.00, 1.00, "
                         "'0.03', '2026-04-10', ?, '2026-03-15', ?, ?, '', 'N', ?, '', '', '2')")
                     .arg(tabela),
                 {idPedido, idSacado, QString::fromUtf8(sacado), processamento,
                  QString(linha).isEmpty() ? QString() : QString::number(idPedido).rightJustified(11, '0') + "-1",
                  linha, confirmado});
}

QString estados(const char* tabela)
{
    return campo(QString("SELECT GROUP_CONCAT(CONCAT(id_pedido, ':', IFNULL(confirmado, 'null')) ORDER BY id_pedido "
                         "SEPARATOR ' ') FROM %1")
                     .arg(tabela));
}

struct Emissao : testing::Test {
    testsupport::AmbienteTemporario amb;
    CatalogoBoletos catalogo;
    testsupport::TextoImpresso impresso;
    std::unique_ptr<testsupport::ServidorBoletos> servidor;

    Emissao()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONTAS_RECEBER", "CONFIGURA_BOLETO",
                                   "CONFIGURA", "GERADOR", "REMESSA", "REMESSA2", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"});
        slipstest::sessaoDoOperador1();
        core::reiniciaImpressoraAtual();
        slipstest::estacaoA(AGORA);
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        cx().executa("INSERT INTO CONFIGURA (CONF_IP_SERVIDOR_BOLETO, CONF_BOLETO_GERADOR, CONF_BOLETO_DOMINIO_PROPRIO) "
                     "VALUES (?, 'S', 'korvanto')",
                     {servidor->base() + "boletos//"});
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC) VALUES (1, 'MATRIZ', 'MATRIZ LTDA'), "
                     "(2, 'FILIAL', 'FILIAL COMERCIO LTDA')");
        cx().executa("INSERT INTO CONFIGURA_BOLETO (boleto_banco, boleto_empresa, boleto_agencia, boleto_conta, "
                     "boleto_dig, boleto_carteira, boleto_codempresa, boleto_conf_status) VALUES "
                     "('BRADESCO', '1', '1234', '12345', '6', '09', '00000000000000000001', ''), "
                     "('BRADESCO', '2', '2222', '22222', '2', '09', '00000000000000000002', '')");
        testsupport::concedeFormulario("BOLETOS_PHP", "EMISSÃO BOLETOS",
                                       {{"COMMAND10", "S", "Gera Remessa"}, {"COMMAND5", "S", "Imprime Boletos"},
                                        {"EXPORTREM", "S", "Exportar Boletos Web"},
                                        {"BTNBOLPG", "S", "Exportar Bol. Pago Web"}});
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                     "('EMISSÃO BOLETOS MENSAL', '1', 2, 'BOLETOS_PHP2', 'S')");
        for (const char* c : {"COMMAND10", "COMMAND5", "COMMAND4", "COMMAND2", "COMMAND6", "COMMAND1"})
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 2, ?, 'S', '', 'CAPTION')",
                         {c});
    }
    ~Emissao() override
    {
        slipstest::liberaEstacao();
    }
    void SetUp() override { ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString(); }

    template <class F>
    bool naTela(const char* entrada, const char* nome, const std::function<void(F&)>& acoes)
    {
        return testsupport::abrePeloMenu<F>(entrada, QString::fromLatin1(nome), acoes);
    }
    static QLineEdit* caixa(QWidget& f, const char* nome) { return f.findChild<QLineEdit*>(nome); }
    static void digita(QWidget& f, const char* nome, const QString& texto)
    {
        QLineEdit* e = caixa(f, nome);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    static void enter(QWidget& f, const char* nome) { QTest::keyClick(caixa(f, nome), Qt::Key_Return); }
    static QString legenda(QWidget& f, const char* nome) { return f.findChild<QPushButton*>(nome)->text(); }
    QStringList paginasImpressas() const
    {
        QStringList l;
        for (const auto& p : impresso.paginas()) {
            EXPECT_EQ(p.impressora, IMPRESSORA);
            l << p.texto;
        }
        return l;
    }
    // The payer of each printed page (its first line).
    QStringList pagadoresImpressos() const
    {
        QStringList l;
        for (const QString& p : paginasImpressas())
            l << p.section('\n', 0, 0);
        return l;
    }
};

// ---- Boletos Comercial ---------------------------------------------------------

// Opening: the page of firm 2 (the URL join keeps "http://"), the timer off,
// Label5 hidden. Enter on a receivable writes its slip as the Part lists the
// columns; Enter again on the same receivable keeps payer, address and
// receber_ate, rewrites amounts and due date and queues it.
TEST_F(Emissao, ComercialEscreveERefazOBoleto)
{
    cliente(12, "JOAO DA SILVA");
    receber(123, 12, "2", "100.00", "2026-04-10");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        EXPECT_EQ(f.windowTitle(), "Emissão Boletos");
        EXPECT_FALSE(f.imprimindo());
        EXPECT_FALSE(f.findChild<QLabel*>("Label5")->isVisible());
        EXPECT_EQ(f.findChild<QLabel*>("Label4")->text(), "F3 Contas Receber");
        EXPECT_EQ(f.pagina().endereco(), servidor->base() + "boletos/boleto_bradesco.php");
        EXPECT_TRUE(f.pagina().carregada());

        digita(f, "TxtObs", "Pagar em qualquer banco");
        digita(f, "Text3", "123");
        ScriptedInteraction nada;
        enter(f, "Text3");
        EXPECT_TRUE(nada.shown().isEmpty());
        EXPECT_EQ(caixa(f, "Text3")->text(), "");
        EXPECT_EQ(caixa(f, "TxtObs")->text(), "");
        // The page shows the slip just written ("U"), numbered by the server.
        EXPECT_TRUE(f.pagina().toPlainText().contains("12  -   JOAO DA SILVA LTDA")) << f.pagina().toPlainText().toStdString();
        EXPECT_TRUE(f.pagina().contemTexto("CEP"));
    }));
    EXPECT_EQ(campo("SELECT CONCAT_WS('|', sacado, endereco, cidade, cpf_cnpj, data_procesamento, data_vencimento, "
                    "receber_ate, valor, taxa, juros, id_pedido, id_sacado, bank, confirmado, remessa, instrucoes2) "
                    "FROM BOLETO"),
              "12  -   JOAO DA SILVA LTDA|RUA A, 10   CENTRO|CURITIBA  Estado-: PR CEP-  80000-000|123.456.789-01|"
              "2026-03-15|2026-04-10|2026-03-15|100.00|2.00|0.07|123|12|2|U|N|Pagar em qualquer banco");
    // COR_ID 123: ten zeros and 123.
    EXPECT_EQ(campo("SELECT COR_DOCUMENTO FROM CONTAS_RECEBER WHERE COR_ID = 123"), "0000000000123");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO2"), "0");

    // Written again a day later: new amount and due date, another name.
    platform::fixaAgora(AGORA.addDays(1));
    cx().executa("UPDATE CONTAS_RECEBER SET COR_VARPAC = 200.00, COR_VENC = '2026-05-10' WHERE COR_ID = 123");
    cx().executa("UPDATE CLIENTES SET CLIRAZ = 'OUTRO NOME', CLIEND = 'OUTRA RUA' WHERE CLICOD = 12");
    servidor->limpaRegistro();
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        digita(f, "Text3", "123");
        enter(f, "Text3");
    }));
    EXPECT_EQ(campo("SELECT CONCAT_WS('|', sacado, endereco, data_procesamento, receber_ate, data_vencimento, valor, "
                    "taxa, juros, confirmado, instrucoes2) FROM BOLETO"),
              "12  -   JOAO DA SILVA LTDA|RUA A, 10   CENTRO|2026-03-15|2026-03-15|2026-05-10|200.00|4.00|0.13|N|"
              "Pagar em qualquer banco");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO"), "1");
    EXPECT_TRUE(impresso.paginas().isEmpty());
}

// "Imprime Boletos" right after the Enter (the box is empty) prints the page
// and confirms nothing; with the number still typed it confirms that slip.
// "Digite Nosso Numero" points a slip out to the page ("U").
TEST_F(Emissao, ComercialImprimeBoletosConfirmaONumeroDaCaixa)
{
    cliente(12, "JOAO DA SILVA");
    receber(123, 12, "2");
    boleto("BOLETO", 77, "77  -   ANA", "S");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        digita(f, "Text3", "123");
        enter(f, "Text3");
        testsupport::clica(f, "Command5");
        EXPECT_EQ(estados("BOLETO"), "77:S 123:U");
        ASSERT_EQ(pagadoresImpressos(), QStringList({"12  -   JOAO DA SILVA LTDA"}));
        EXPECT_TRUE(paginasImpressas()[0].contains("CEP"));

        digita(f, "Text3", "123");
        testsupport::clica(f, "Command5");
        EXPECT_EQ(estados("BOLETO"), "77:S 123:S");
        EXPECT_EQ(impresso.paginas().size(), 2);

        // Number 77 pointed out: "U" again and shown.
        digita(f, "Text2", "77");
        digita(f, "Text3", "");
        enter(f, "Text3");
        EXPECT_EQ(estados("BOLETO"), "77:U 123:S");
        EXPECT_TRUE(f.pagina().toPlainText().startsWith("77  -   ANA"));
        EXPECT_EQ(caixa(f, "Text2")->text(), "");
    }));
}

// The receivables that give no slip, each with the Part's message and the
// three boxes emptied; numbers with letters do nothing at all.
TEST_F(Emissao, ComercialContaNaoEncontrada)
{
    cliente(12, "JOAO DA SILVA");
    cliente(13, "INATIVO", "I");
    receber(201, 12, "1");   // firm 1
    receber(202, 13, "2");   // customer not active
    struct Caso {
        const char* numero;
        bool mensagem;
    };
    const Caso casos[] = {{"201", true}, {"202", true}, {"999", true}, {"12a", false}, {"1e3", false}};
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.numero);
            digita(f, "Text2", "5");
            digita(f, "Text1", "01/01/2026");
            digita(f, "Text3", c.numero);
            ScriptedInteraction r;
            if (c.mensagem)
                r.expect(Icon::Information, titulo(), NAO_ENCONTRADO, Button::Ok);
            enter(f, "Text3");
            r.verifyDone();
            EXPECT_EQ(r.shown().size(), c.mensagem ? 1 : 0);
            const QString esperado = c.mensagem ? "" : c.numero;
            EXPECT_EQ(caixa(f, "Text3")->text(), esperado);
            EXPECT_EQ(caixa(f, "Text2")->text(), c.mensagem ? "" : "5");
        }
    }));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO"), "0");
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(COR_DOCUMENTO) FROM CONTAS_RECEBER"), ",");
}

// The print queue: "Imprimir Boletos" starts it ("Pausar Impressão"), each
// tick prints one queued slip (one page holding its payer), the empty queue
// stops it with the message and the caption "Imprimir Boletos Mês". Two
// windows working one queue print each slip once.
TEST_F(Emissao, ComercialFilaDeImpressao)
{
    boleto("BOLETO", 301, "301  -   ANA", "N");
    boleto("BOLETO", 302, "302  -   BRUNO", "N");
    boleto("BOLETO", 303, "303  -   CARLA", "N", "");   // numbered by the page
    boleto("BOLETO", 304, "304  -   DIEGO", "N");
    boleto("BOLETO", 305, "305  -   EVA", "S");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        testsupport::clica(f, "Command3");
        EXPECT_TRUE(f.imprimindo());
        EXPECT_EQ(legenda(f, "Command3"), "Pausar Impressão");
        testsupport::clica(f, "Command3");
        EXPECT_FALSE(f.imprimindo());
        EXPECT_EQ(legenda(f, "Command3"), "Imprimir Boletos");

        // A second window on the same queue; the two tick in turn.
        std::unique_ptr<QDialog> outra(core::criaFormulario("Boletos_php", "Emissão Boletos"));
        auto* b = qobject_cast<Boletos_php*>(outra.get());
        ASSERT_NE(b, nullptr);
        b->abreSemPortao();
        testsupport::clica(f, "Command3");
        {
            ScriptedInteraction nada;
            f.Timer1_Timer();
            b->Timer1_Timer();
            f.Timer1_Timer();
            b->Timer1_Timer();
            EXPECT_TRUE(nada.shown().isEmpty());
        }
        EXPECT_EQ(pagadoresImpressos(),
                  QStringList({"301  -   ANA", "302  -   BRUNO", "303  -   CARLA", "304  -   DIEGO"}));
        for (const QString& p : paginasImpressas())
            EXPECT_TRUE(p.contains("CEP"));
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), FILA_VAZIA, Button::Ok);
        f.Timer1_Timer();
        r.verifyDone();
        EXPECT_FALSE(f.imprimindo());
        EXPECT_EQ(legenda(f, "Command3"), "Imprimir Boletos Mês");
    }));
    EXPECT_EQ(impresso.paginas().size(), 4);
    EXPECT_EQ(estados("BOLETO"), "301:S 302:S 303:S 304:S 305:S");
}

// Failures of the page: the server down (at a tick: the timer stops, a clear
// message, nothing printed), a page of 10 MB refused, the printer refusing
// the job (the slip is not confirmed). The window stays usable.
TEST_F(Emissao, ComercialFalhasDaPagina)
{
    boleto("BOLETO", 301, "301  -   ANA", "N");
    boleto("BOLETO", 302, "302  -   BRUNO", "U");
    boleto("BOLETO", 303, "303  -   CARLA", "S");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        const QString endereco = servidor->base() + "boletos/boleto_bradesco.php";
        servidor->opcoes(QJsonObject {{"preenchePagina", 10 * 1024 * 1024}});
        testsupport::clica(f, "Command3");
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, "Atenção",
                     testsupport::contendo(
                         "Não foi possível abrir a página do boleto (" + endereco + "): a página do boleto tem 1048"),
                     Button::Ok);
            f.Timer1_Timer();
            r.verifyDone();
            ASSERT_EQ(r.messages().size(), 1);
            EXPECT_TRUE(r.messages()[0].text.endsWith("bytes, mais do que os 2097152 aceitos."));
        }
        EXPECT_FALSE(f.imprimindo());
        EXPECT_EQ(legenda(f, "Command3"), "Imprimir Boletos");
        EXPECT_FALSE(f.pagina().carregada());

        EXPECT_EQ(estados("BOLETO"), "301:S 302:U 303:S");   // the server handed 301 out
        cx().executa("UPDATE BOLETO SET confirmado = 'N' WHERE id_pedido = 303");
        servidor->opcoes(QJsonObject {{"status", 500}});
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, "Atenção",
                     "Não foi possível abrir a página do boleto (" + endereco
                         + "): o servidor de boletos respondeu com o código 500.",
                     Button::Ok);
            testsupport::clica(f, "Command3");
            f.Timer1_Timer();
            r.verifyDone();
        }
        EXPECT_FALSE(f.imprimindo());

        // Back: the page loads, the printer refuses the job: not confirmed.
        servidor->opcoes(QJsonObject {});
        impresso.recusadas.insert(IMPRESSORA);
        digita(f, "Text2", "302");
        digita(f, "Text3", "");
        enter(f, "Text3");
        digita(f, "Text3", "302");
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, "Atenção", "O boleto não foi impresso: recusada.", Button::Ok);
            testsupport::clica(f, "Command5");
            r.verifyDone();
        }
        EXPECT_EQ(estados("BOLETO"), "301:S 302:U 303:N");
        impresso.recusadas.clear();
        testsupport::clica(f, "Command5");
        EXPECT_EQ(estados("BOLETO"), "301:S 302:S 303:N");
    }));
    EXPECT_EQ(pagadoresImpressos(), QStringList({"302  -   BRUNO"}));
}

// The server unreachable: the slip is written (one transaction, whole), the
// page tells why it did not load, and the message names the address.
TEST_F(Emissao, ComercialServidorInalcancavel)
{
    cx().executa("UPDATE CONFIGURA SET CONF_IP_SERVIDOR_BOLETO = 'http://127.0.0.1:1/'");
    cliente(12, "JOAO DA SILVA");
    receber(123, 12, "2");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        EXPECT_FALSE(f.pagina().carregada());
        EXPECT_TRUE(f.pagina().toPlainText().startsWith("Não foi possível abrir a página do boleto: o servidor de "
                                                        "boletos não respondeu ("));
        digita(f, "Text3", "123");
        ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção",
                 testsupport::contendo("Não foi possível abrir a página do boleto "
                                       "(http://127.0.0.1:1/boleto_bradesco.php): o servidor de boletos não respondeu"),
                 Button::Ok);
        enter(f, "Text3");
        r.verifyDone();
        EXPECT_EQ(caixa(f, "Text3")->text(), "");
    }));
    EXPECT_EQ(estados("BOLETO"), "123:U");
    EXPECT_EQ(campo("SELECT COR_DOCUMENTO FROM CONTAS_RECEBER"), "0000000000123");
}

// The collection-date slips on Enter in "Dia da Conclusão de Coleta": the
// three instruction texts, the amount less the tax withheld plus freight, an
// existing slip refreshed, receivables of other dates or with COR_OBS left
// alone; a date without receivables still ends with the message; an invalid
// date writes nothing.
TEST_F(Emissao, ComercialBoletosDoGerador)
{
    cx().executa("INSERT INTO GERADOR (GER_COD, GER_FANTASIA, GER_ENDERECO, GER_BAIRRO, GER_CIDADE, GER_ESTADO, "
                 "GER_CEP, GER_CNPJ, GER_ISS, GER_FRETE, GER_LIMITE, GER_PESO) VALUES "
                 "(40, 'POSTO SOL', 'RUA 1', 'VILA', 'CURITIBA', 'PR', '80000-001', '11.111.111/0001-11', 5, 10, 100, 2), "
                 "(41, 'PADARIA LUA', 'RUA 2', 'BAIRRO', 'LONDRINA', 'PR', '86000-000', '22', 0, 0, 100, 2), "
                 "(42, 'MERCADO', 'RUA 3', 'B', 'C', 'SP', '1', '33', 0, 0, 100, 0)");
    const QString log = QStringLiteral("COLETA REGISTRADA:  10/03/26 OPERADOR 1");   // chars 21..28: 10/03/26
    ASSERT_EQ(log.mid(20, 8), "10/03/26");
    const auto conta = [&](int id, int cli, const char* valor, const char* qtd, const QString& l, const char* obs) {
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_CLI, COR_EMI, COR_LOJA, COR_STATUS, COR_VALOR, "
                     "COR_QTD_RES, COR_VENC, COR_LOG, COR_OBS) VALUES (?, ?, '2', '1', 'N', ?, ?, '2026-04-05', ?, ?)",
                     {id, cli, valor, qtd, l, obs});
    };
    conta(501, 40, "1000.00", "150.5", log, "");
    conta(502, 41, "300.00", "80", log, "");
    conta(503, 42, "300.00", "80", log, "");
    conta(504, 40, "999.00", "1", QStringLiteral("COLETA REGISTRADA:  11/03/26 OPERADOR 1"), "");
    conta(505, 40, "999.00", "1", log, "MENSALIDADE");
    boleto("BOLETO", 502, "41  PADARIA ANTIGA", "S");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        digita(f, "Text3", "55");
        digita(f, "Text1", "10/03/2026");
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), "Boletos Gerados com Sucesso!", Button::Ok);
        enter(f, "Text1");
        r.verifyDone();
        EXPECT_EQ(caixa(f, "Text1")->text(), "");
        EXPECT_EQ(caixa(f, "Text3")->text(), "");
    }));
    EXPECT_EQ(campo("SELECT CONCAT_WS('|', sacado, endereco, cidade, cpf_cnpj, data_procesamento, receber_ate, "
                    "data_vencimento, valor, taxa, juros, id_sacado, bank, IFNULL(confirmado, 'null'), remessa, "
                    "instrucoes2) FROM BOLETO WHERE id_pedido = 501"),
              "40  POSTO SOL|RUA 1   VILA|CURITIBA  Estado-: PR CEP-  80000-001|11.111.111/0001-11|2026-03-15|"
              "2026-03-15|2026-04-05|960.00|19.20|0.64|40|2||N|"
              "Qtd. Coleta    150,500    Qtd. Exedida:50,500    Valor R$:1.000,00");
    // Under the limit: "0,00" for both quantities, the second case (weight not 0) refreshing the slip.
    EXPECT_EQ(campo("SELECT CONCAT_WS('|', sacado, valor, taxa, juros, data_vencimento, confirmado, instrucoes2) "
                    "FROM BOLETO WHERE id_pedido = 502"),
              "41  PADARIA ANTIGA|300.00|6.00|0.20|2026-04-05|S|Qtd. Coleta    0,00    Valor R$:300,00");
    // The third case (weight 0).
    EXPECT_EQ(campo("SELECT instrucoes2 FROM BOLETO WHERE id_pedido = 503"),
              "Mensalista     Qtd. Exedida:0,000    Valor R$:300,00");
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, ':', IFNULL(COR_DOCUMENTO, 'null')) ORDER BY COR_ID) "
                    "FROM CONTAS_RECEBER"),
              "501:0000000000501,502:0000000000502,503:0000000000503,504:,505:");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO"), "3");

    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        for (const char* data : {"31/02/2025", "10/3/26x", "aa/bb/cccc"}) {
            SCOPED_TRACE(data);
            digita(f, "Text1", data);
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), "Data Incorreta!", Button::Ok);
            enter(f, "Text1");
            r.verifyDone();
        }
        digita(f, "Text1", "01/01/2020");
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), "Boletos Gerados com Sucesso!", Button::Ok);
        enter(f, "Text1");
        r.verifyDone();
    }));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO"), "3");

    // Without the setting the Enter in the date box does nothing.
    cx().executa("UPDATE CONFIGURA SET CONF_BOLETO_GERADOR = 'N'");
    cx().executa("DELETE FROM BOLETO");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        digita(f, "Text1", "10/03/2026");
        ScriptedInteraction nada;
        enter(f, "Text1");
        EXPECT_TRUE(nada.shown().isEmpty());
    }));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO"), "0");
}

// "Gera Remessa" writes firm 2's file of BOLETO (C:\REM_AUT\) without having
// the slips numbered first; F3 opens the receivables window; Esc does not
// close the window.
TEST_F(Emissao, ComercialRemessaF3Esc)
{
    QDir().mkpath(platform::caminho("C:\\REM_AUT\\"));
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_EMI, COR_STATUS) VALUES (601, '2', 'N'), (602, '1', 'N')");
    boleto("BOLETO", 601, "601  -   ANA", "S");
    boleto("BOLETO", 602, "602  -   BRUNO", "S");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        servidor->limpaRegistro();
        ScriptedInteraction r;
        r.expect(Icon::Information, "Sistema informa.", "Arquivo Gerado com sucesso no Dir C:\\REM_AUT\\",
                 Button::Ok);
        testsupport::clica(f, "Command10");
        r.verifyDone();
        EXPECT_TRUE(servidor->registro().isEmpty());

        ScriptedInteraction f3;
        f3.expectModal("frmContasReceber");
        QTest::keyClick(&f, Qt::Key_F3);
        f3.verifyDone();
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
    }));
    EXPECT_EQ(QDir(platform::caminho("C:\\REM_AUT\\")).entryList(QDir::Files), QStringList({"CB150301.REM"}));
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id_pedido, ':', remessa) ORDER BY id_pedido) FROM BOLETO"),
              "601:S,602:N");
}

// An operator without the right to "Gera Remessa" finds it disabled.
TEST_F(Emissao, ComercialDireitoDosBotoes)
{
    cx().executa("UPDATE IT_AUTORIZADOS SET MOD_FLAG = 'N' WHERE AUTORIZA = 'COMMAND10'");
    ASSERT_TRUE(naTela<Boletos_php>("btnbradesco", "Boletos_php", [&](Boletos_php& f) {
        EXPECT_FALSE(f.findChild<QPushButton*>("Command10")->isEnabled());
        EXPECT_TRUE(f.findChild<QPushButton*>("Command5")->isEnabled());
        EXPECT_TRUE(f.findChild<QPushButton*>("exportrem")->isEnabled());
    }));
}

// ---- Boletos Mensal ------------------------------------------------------------

// The monthly run of 05/19: the question (No preselected), then one
// receivable and one slip per customer billed by slip with an amount, in name
// order, due 2019-05-20, COR_MES 05/19; the timer on in line mode. A second
// run bills nobody.
TEST_F(Emissao, MensalGeraBoletosDoMes)
{
    cliente(21, "BRUNO", "A", "150.00", "S");
    cliente(22, "ANA", "A", "80.00", "S");
    cliente(23, "ZERO", "A", "0.00", "S");
    cliente(24, "SEM BOLETO", "A", "90.00", "N");
    cliente(25, "INATIVO", "I", "90.00", "S");
    const QString pergunta =
        QStringLiteral("ATENÇÃO SERÁ GERADO BOLETOS DO MÊS *05/19* PARA TODOS CLIENTES, DESEJA CONTINUAR?");
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        EXPECT_EQ(f.windowTitle(), "Emissão Boletos Mensal");
        EXPECT_EQ(f.findChild<QLabel*>("Label1")->text(), "TOVIN MENSAL");
        EXPECT_EQ(f.pagina().endereco(), servidor->base() + "boletos/boleto_bradesco2.php");
        EXPECT_FALSE(f.imprimindo());
        digita(f, "Text1", "05/19");
        {
            ScriptedInteraction r;
            r.expect(Icon::Question, "Atenção...!", pergunta, Button::No, Button::No);
            testsupport::clica(f, "Command2");
            r.verifyDone();
        }
        EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "0");
        {
            ScriptedInteraction r;
            r.expect(Icon::Question, "Atenção...!", pergunta, Button::Yes, Button::No);
            digita(f, "Text3", "9");
            testsupport::clica(f, "Command2");
            r.verifyDone();
        }
        EXPECT_EQ(caixa(f, "Text1")->text(), "");
        EXPECT_EQ(caixa(f, "Text3")->text(), "");
        EXPECT_TRUE(f.imprimindo());
        EXPECT_TRUE(f.modoLinha());
        // The slips have no state: the first tick finds the queue empty, in line mode too.
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), FILA_VAZIA, Button::Ok);
        f.Timer1_Timer();
        r.verifyDone();
        EXPECT_FALSE(f.imprimindo());
        EXPECT_TRUE(f.fimDaFila());
        EXPECT_EQ(legenda(f, "Command3"), "Imprimir Boletos Mês");
    }));
    const core::Registros contas = cx().consulta(
        "SELECT COR_ID, COR_CLI, CAST(COR_VARPAC AS CHAR), COR_VENC, COR_MES, COR_OBS, COR_DOCUMENTO, COR_EMI, COR_LOJA "
        "FROM CONTAS_RECEBER ORDER BY COR_ID");
    ASSERT_EQ(contas.quantidade(), 2);
    const qlonglong primeiro = contas.campo(0).toLongLong();
    EXPECT_EQ(contas.texto(1), "22");
    QStringList l;
    for (core::Registros c = contas; !c.eof(); c.proximo())
        l << QStringList {c.texto(1), c.texto(2), c.campo(3).toDate().toString("yyyy-MM-dd"), c.texto(4), c.texto(5),
                          QString::number(c.texto(6).toLongLong() - c.campo(0).toLongLong()), c.texto(7), c.texto(8)}
                 .join('|');
    EXPECT_EQ(l, QStringList({"22|80.000|2019-05-20|05/19|MENSALIDADE REF. 2019-05-20|0|1|1",
                              "21|150.000|2019-05-20|05/19|MENSALIDADE REF. 2019-05-20|0|1|1"}));
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT_WS('|', id_pedido - ?, sacado, valor, taxa, juros, data_vencimento, "
                    "receber_ate, IFNULL(confirmado, 'null')) ORDER BY id_pedido SEPARATOR ' / ') FROM BOLETO2",
                    {primeiro}),
              "0|22  -  ANA LTDA|80.00|1.60|0.05|2019-05-20|2019-05-20| / "
              "1|21  -  BRUNO LTDA|150.00|3.00|0.10|2019-05-20|2019-05-20|");

    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        digita(f, "Text1", "05/19");
        ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção...!", pergunta, Button::Yes, Button::No);
        r.expect(Icon::Information, titulo(),
                 "2 cliente(s) já tinha(m) a mensalidade com vencimento em 20/05/2019 e não foi(ram) faturado(s) de "
                 "novo.",
                 Button::Ok);
        testsupport::clica(f, "Command2");
        r.verifyDone();
    }));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "2");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO2"), "2");
}

// The run's checks in order: a month that is no date ("Data Incorreta!",
// the box's text selected), then a queue waiting; nothing written.
TEST_F(Emissao, MensalChecagensDoMes)
{
    cliente(21, "BRUNO", "A", "150.00", "S");
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        for (const char* mes : {"", "13/19", "02/1x"}) {
            SCOPED_TRACE(mes);
            digita(f, "Text1", mes);
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), "Data Incorreta!", Button::Ok);
            testsupport::clica(f, "Command2");
            r.verifyDone();
            EXPECT_EQ(QApplication::focusWidget(), caixa(f, "Text1"));
            EXPECT_EQ(caixa(f, "Text1")->selectedText(), mes);
        }
        boleto("BOLETO2", 900, "900  -  FILA", "N");
        digita(f, "Text1", "13/19");
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), "Data Incorreta!", Button::Ok);
        testsupport::clica(f, "Command2");
        digita(f, "Text1", "05/19");
        r.expect(Icon::Information, titulo(),
                 "Existem Boletos Na Fila, Obrigatório a Impressão Antes de Gerar o Mensal !", Button::Ok);
        testsupport::clica(f, "Command2");
        r.verifyDone();
    }));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_RECEBER"), "0");
}

// "Gera Boleto Off line": an invalid date asks again (Yes), then the slips
// of that day whose payer gets no online slip go back to the queue; No
// cancels. The queue then prints one page per slip after the 400 ms pause,
// the run ends when the count is reached, and "Limpar Boleto Mês" confirms
// every slip only then.
TEST_F(Emissao, MensalOffLineFilaELimpar)
{
    cliente(31, "OFF UM", "A", "10.00", "S", "N");
    cliente(32, "ONLINE", "A", "10.00", "S", "S");
    cliente(33, "OFF DOIS", "A", "10.00", "S", "N");
    boleto("BOLETO2", 701, "31  -  OFF UM", "", "", "2026-03-10", 31);
    boleto("BOLETO2", 702, "32  -  ONLINE", "", "", "2026-03-10", 32);
    boleto("BOLETO2", 703, "33  -  OFF DOIS", "", "", "2026-03-10", 33);
    boleto("BOLETO2", 704, "31  -  OFF UM", "", "", "2026-03-11", 31);
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        // "Limpar Boleto Mês" before a run has ended changes nothing.
        testsupport::clica(f, "Command1");
        EXPECT_EQ(estados("BOLETO2"), "701: 702: 703: 704:");
        {
            ScriptedInteraction r;
            r.expectInput("Digite a data de Emissão", QString("32/03/2026"), QString(""));
            r.expect(Icon::Question, "Atenção", "Data digitada invalida, Deseja verificar ?", Button::No, Button::Yes);
            r.expect(Icon::Critical, "Atenção", "Operação cancelada", Button::Ok);
            testsupport::clica(f, "Command6");
            r.verifyDone();
        }
        EXPECT_EQ(estados("BOLETO2"), "701: 702: 703: 704:");
        {
            ScriptedInteraction r;
            r.expectInput("Digite a data de Emissão", QString("10/03"), QString(""));
            r.expect(Icon::Question, "Atenção", "Data digitada invalida, Deseja verificar ?", Button::Yes, Button::Yes);
            r.expectInput("Digite a data de Emissão", QString("10/03/2026"), QString("10/03"));
            testsupport::clica(f, "Command6");
            r.verifyDone();
        }
        EXPECT_EQ(estados("BOLETO2"), "701:N 702: 703:N 704:");
        EXPECT_FALSE(f.modoLinha());
        // The page load after it numbered the queued slips and took none.
        EXPECT_EQ(campo("SELECT GROUP_CONCAT(id_pedido ORDER BY id_pedido) FROM BOLETO2 WHERE linha <> ''"), "701,703");

        testsupport::clica(f, "Command3");
        const QDateTime antes = platform::agora();
        f.Timer1_Timer();
        EXPECT_GE(antes.msecsTo(platform::agora()), 400);
        EXPECT_FALSE(f.fimDaFila());
        f.Timer1_Timer();
        // The size is read again at every tick: 2 printed against 1 left.
        EXPECT_EQ(f.contagemImpressos(), 2);
        EXPECT_FALSE(f.fimDaFila());
        EXPECT_EQ(pagadoresImpressos(), QStringList({"31  -  OFF UM", "33  -  OFF DOIS"}));
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), FILA_VAZIA, Button::Ok);
        f.Timer1_Timer();
        r.verifyDone();
        EXPECT_EQ(f.contagemImpressos(), 0);
        EXPECT_TRUE(f.fimDaFila());
        testsupport::clica(f, "Command1");
        EXPECT_EQ(estados("BOLETO2"), "701:S 702:S 703:S 704:S");
    }));
}

// The wait for "CEP": a queued slip the server never numbers gives pages
// without "CEP"; the tick waits at most the setting's seconds and ends
// without printing. "Limpar Boleto Mês" with such a slip starts the line mode
// (the timer only refreshes); "Imprime Boletos Mês" queues a typed number.
TEST_F(Emissao, MensalEsperaPeloCepELinha)
{
    platform::Instalacao::setValor(finance::slips::ChaveEsperaPaginaBoleto, "3");
    boleto("BOLETO2", 801, "801  -  SEM NUMERO", "N", "");
    boleto("BOLETO2", 802, "802  -  FORA", "S");
    servidor->opcoes(QJsonObject {{"naoNumera", QJsonArray {801}}});
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), "Boletos Na Fila,Precisam De Linha Digitável Aguarde...",
                     Button::Ok);
            testsupport::clica(f, "Command1");
            r.verifyDone();
        }
        EXPECT_TRUE(f.imprimindo());
        EXPECT_TRUE(f.modoLinha());
        servidor->limpaRegistro();
        f.Timer1_Timer();   // line mode: one refresh, no print
        EXPECT_EQ(servidor->registro(),
                  QStringList({"GET /boletos/boleto_bradesco2.php mostrou=801 numerados="}));
        EXPECT_TRUE(impresso.paginas().isEmpty());

        // Out of line mode (Off line of a day without slips), printing.
        ScriptedInteraction r;
        r.expectInput("Digite a data de Emissão", QString("01/01/2026"), QString(""));
        testsupport::clica(f, "Command6");
        r.verifyDone();
        EXPECT_FALSE(f.modoLinha());
        const QDateTime antes = platform::agora();
        f.Timer1_Timer();
        const qint64 esperou = antes.msecsTo(platform::agora());
        EXPECT_GE(esperou, 3400);
        EXPECT_LE(esperou, 4400);
        EXPECT_TRUE(impresso.paginas().isEmpty());
        EXPECT_EQ(f.contagemImpressos(), 0);
        EXPECT_EQ(estados("BOLETO2"), "801:N 802:S");

        // "Imprime Boletos Mês": 802 back to the queue, the timer paused and restarted.
        servidor->opcoes(QJsonObject {});
        EXPECT_TRUE(f.imprimindo());
        digita(f, "Text2", "802");
        testsupport::clica(f, "Command4");
        EXPECT_FALSE(f.imprimindo());
        EXPECT_EQ(legenda(f, "Command4"), "Imprimir Boletos");
        EXPECT_EQ(estados("BOLETO2"), "801:N 802:N");
        testsupport::clica(f, "Command4");
        EXPECT_TRUE(f.imprimindo());
        EXPECT_EQ(legenda(f, "Command4"), "Pausar Impressão");
        f.Timer1_Timer();
        f.Timer1_Timer();
        EXPECT_EQ(pagadoresImpressos(), QStringList({"801  -  SEM NUMERO", "802  -  FORA"}));
    }));
}

// Enter and "Imprime Boletos" in the monthly window: firm 1's receivable in
// BOLETO2 with "  -  ", the boxes emptied and the focus on "Imprime
// Boletos", which prints, then proposes the next receivable number.
TEST_F(Emissao, MensalEntradaEProximoNumero)
{
    cliente(12, "JOAO DA SILVA");
    receber(450, 12, "1", "150.00", "2026-03-20");
    receber(451, 12, "2");
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        digita(f, "Text3", "451");
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), NAO_ENCONTRADO, Button::Ok);
            enter(f, "Text3");
            r.verifyDone();
        }
        EXPECT_EQ(QApplication::focusWidget(), f.findChild<QPushButton*>("Command5"));
        digita(f, "Text3", "450");
        enter(f, "Text3");
        EXPECT_EQ(caixa(f, "Text3")->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), f.findChild<QPushButton*>("Command5"));
        testsupport::clica(f, "Command5");
        EXPECT_EQ(caixa(f, "Text3")->text(), "451");
        EXPECT_EQ(QApplication::focusWidget(), caixa(f, "Text3"));
    }));
    EXPECT_EQ(campo("SELECT CONCAT_WS('|', sacado, valor, confirmado) FROM BOLETO2"), "12  -  JOAO DA SILVA LTDA|150.00|U");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM BOLETO"), "0");
    EXPECT_EQ(pagadoresImpressos(), QStringList({"12  -  JOAO DA SILVA LTDA"}));
}

// "Gerar Enviar Email": the month's slips of customers with an address not
// of the own domain are written again and the page loaded; after it every
// completed page load shows an empty box.
TEST_F(Emissao, MensalGerarEnviarEmail)
{
    cliente(21, "BRUNO", "A", "150.00", "S", "S", "bruno@cliente.test");
    cliente(22, "PROPRIO", "A", "80.00", "S", "S", "caixa@korvanto.com.br");
    cliente(23, "SEM EMAIL", "A", "80.00", "S", "S", "");
    const auto mensal = [](int id, int cli, const char* mes, const char* obs) {
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_CLI, COR_EMI, COR_LOJA, COR_STATUS, COR_VARPAC, "
                     "COR_VENC, COR_MES, COR_OBS, COR_DOCUMENTO) VALUES (?, ?, '1', '1', 'N', 150.00, '2026-04-20', "
                     "?, ?, ?)",
                     {id, cli, mes, obs, QString::number(id).rightJustified(13, '0')});
    };
    mensal(1001, 21, "04/26", "MENSALIDADE REF. 2026-04-20");
    mensal(1002, 22, "04/26", "MENSALIDADE REF. 2026-04-20");
    mensal(1003, 23, "04/26", "MENSALIDADE REF. 2026-04-20");
    mensal(1004, 21, "03/26", "MENSALIDADE REF. 2026-03-20");
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        {
            ScriptedInteraction r;
            r.expectInput("digite o mes: mm/aaaa", QString("13/2026"), QString("03/2026"));
            testsupport::clica(f, "cmdGerarEmail");
            r.verifyDone();
            EXPECT_EQ(r.shown().size(), 1);
        }
        // The empty box: no icon, no title of its own, no text, OK.
        const auto vazia = [&](const platform::Message& m) {
            EXPECT_EQ(m.icon, Icon::None);
            EXPECT_EQ(m.title, "");   // shown with the program's title
            EXPECT_EQ(m.text, "");
            EXPECT_EQ(m.buttons, QList<Button>({Button::Ok}));
        };
        ScriptedInteraction r;
        r.expectInput("digite o mes: mm/aaaa", QString("04/2026"), QString("03/2026"));
        r.expect(Icon::None, testsupport::qualquer, testsupport::qualquer, Button::Ok);   // the slip's refresh
        r.expect(Icon::None, testsupport::qualquer, testsupport::qualquer, Button::Ok);   // the navigation
        testsupport::clica(f, "cmdGerarEmail");
        r.verifyDone();
        ASSERT_EQ(r.messages().size(), 2);
        for (const platform::Message& m : r.messages())
            vazia(m);
        ScriptedInteraction depois;
        depois.expect(Icon::None, testsupport::qualquer, testsupport::qualquer, Button::Ok);
        testsupport::clica(f, "Command1");
        depois.verifyDone();
        ASSERT_EQ(depois.messages().size(), 1);
        vazia(depois.messages()[0]);
    }));
    EXPECT_EQ(estados("BOLETO2"), "1001:U");
}

// "Gera Remessa" of the monthly window: BOLETO2's file in C:\REM_MES\ of
// the slips confirmed "S" (not "C"); a slip still without a number stops it
// with the message and starts the timer.
TEST_F(Emissao, MensalRemessa)
{
    QDir().mkpath(platform::caminho("C:\\REM_MES\\"));
    boleto("BOLETO2", 901, "901  -  ANA", "S");
    boleto("BOLETO2", 902, "902  -  BRUNO", "C");
    boleto("BOLETO2", 903, "903  -  SEM NUMERO", "S", "");
    servidor->opcoes(QJsonObject {{"naoNumera", QJsonArray {903}}});
    ASSERT_TRUE(naTela<Boletos_php2>("btnmesal", "Boletos_php2", [&](Boletos_php2& f) {
        {
            ScriptedInteraction r;
            r.expect(Icon::None, titulo(), "Boleto não Gerou o Nosso Numero, Aguarde...", Button::Ok);
            testsupport::clica(f, "Command10");
            r.verifyDone();
        }
        EXPECT_TRUE(f.imprimindo());
        EXPECT_FALSE(f.modoLinha());
        EXPECT_TRUE(QDir(platform::caminho("C:\\REM_MES\\")).entryList(QDir::Files).isEmpty());
        cx().executa("UPDATE BOLETO2 SET nossonum = '00000000903-1' WHERE id_pedido = 903");
        ScriptedInteraction r;
        r.expect(Icon::Information, "Sistema informa.", "Arquivo Gerado com sucesso no Dir C:\\REM_MES\\", Button::Ok);
        testsupport::clica(f, "Command10");
        r.verifyDone();
    }));
    EXPECT_EQ(QDir(platform::caminho("C:\\REM_MES\\")).entryList(QDir::Files), QStringList({"CB150301.REM"}));
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id_pedido, ':', remessa) ORDER BY id_pedido) FROM BOLETO2"),
              "901:S,902:N,903:S");
}

} // namespace
