// CNAB 400 remittance files: the records of the layout, and the runs of
// "Gerar Remessa" on the slip control form opened from the main window.
#include "finance/slips/frmcontroleboletos.h"
#include "finance/slips/remessa.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using finance::slips::BoletoRemessa;
using finance::slips::CabecalhoRemessa;
using finance::slips::FrmControleBoletos;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;
using slipstest::leArquivo;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }

const QString SEM_BOLETOS = QStringLiteral("Não há boletos emitidos para esse filtro, verifique! ");
const QString FIM_MES = QStringLiteral("Arquivo Gerado com sucesso no Dir C:\\REM_MES\\");
const QString FIM_AUT = QStringLiteral("Arquivo Gerado com sucesso no Dir C:\\REM_AUT\\");
const QString SISTEMA_INFORMA = QStringLiteral("Sistema informa.");
const QDateTime DIA_14_02(QDate(2026, 2, 14), QTime(10, 0, 0));

// id: remessa of every slip of the table, in id order.
QString remessas(const QString& tabela)
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT id, remessa FROM " + tabela + " ORDER BY id"); !r.eof(); r.proximo())
        l << r.texto(0) + ":" + r.texto(1);
    return l.join(' ');
}

QString contador(const QString& tabela)
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT ID_REMESS FROM " + tabela + " ORDER BY ID_REMESS"); !r.eof();
         r.proximo())
        l << QString::number(r.campo(0).toLongLong());
    return l.join(' ');
}

struct Slip {
    int id;
    int idPedido;
    const char* nossonum;
    const char* vencimento;
    const char* valor;
    const char* processamento;
    const char* juros;
    const char* cpfCnpj;
    const char* sacado;
    const char* endereco;
    const char* cidade;
    const char* confirmado = "C";
    const char* remessa = "N";
};

void insereBoleto(const QString& tabela, const Slip& s)
{
    cx().executa("INSERT INTO " + tabela
                     + " (id, id_pedido, nossonum, data_vencimento, valor, data_procesamento, juros, cpf_cnpj, "
                       "sacado, endereco, cidade, confirmado, remessa, selecao, selecao_terminal, linha, codbarra) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '')",
                 {s.id, s.idPedido, s.nossonum, s.vencimento, s.valor, s.processamento,
                  s.juros ? QVariant(QString::fromUtf8(s.juros)) : QVariant(), s.cpfCnpj, QString::fromUtf8(s.sacado),
                  QString::fromUtf8(s.endereco), QString::fromUtf8(s.cidade), s.confirmado, s.remessa});
}

// The three slips of the expected file (firm 1, BOLETO2), beside one not
// confirmed and one already sent.
void tresBoletosDaMatriz()
{
    insereBoleto("BOLETO2", {11, 452, "00000000452-1", "2026-03-20", "150.00", "2026-02-14", "0.05", "123.456.789-01",
                             "JOAO DA SILVA", "RUA DAS FLORES, 100 ", "CURITIBA-PR 80010-000"});
    insereBoleto("BOLETO2", {12, 453, "00000000453-P", "2026-03-25", "1234.56", "2026-02-13", "", "12.345.678/0001-90",
                             "MERCADO BOA VISTA LTDA.", "AV. BRASIL 2000", "LONDRINA PR 86010-100"});
    insereBoleto("BOLETO2", {13, 454, "00000000454-8", "2026-04-01", "0.50", "2026-02-14", "0.10", "98765432100",
                             "MARIA JOSÉ 3ª D'ÁVILA 45", "RUA SÃO JOÃO 7", "SÃO PAULO SP 01010-010"});
    insereBoleto("BOLETO2", {14, 455, "00000000455-2", "2026-04-01", "9.00", "2026-02-14", "", "98765432100", "NAO",
                             "RUA", "CIDADE", "S"});
    insereBoleto("BOLETO2", {15, 456, "00000000456-0", "2026-04-01", "9.00", "2026-02-14", "", "98765432100", "JA",
                             "RUA", "CIDADE", "C", "S"});
}

void configuracao(const char* empresa, const char* banco, const char* status, const char* codEmpresa,
                  const char* carteira, const char* agencia, const char* conta, const char* dig)
{
    cx().executa("INSERT INTO CONFIGURA_BOLETO (boleto_banco, boleto_empresa, boleto_conf_status, boleto_codempresa, "
                 "boleto_carteira, boleto_agencia, boleto_conta, boleto_dig, boleto_endereco) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'http://127.0.0.1:1/')",
                 {QString::fromUtf8(banco), empresa, status, codEmpresa, carteira, agencia, conta, dig});
}

struct Remessa : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmControleBoletos* m_form = nullptr;

    Remessa()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONTAS_RECEBER", "CONFIGURA_BOLETO",
                                   "REMESSA", "REMESSA2"});
        cx().executa("DROP TRIGGER IF EXISTS recusa_remessa");
        core::reiniciaGlobais();
        slipstest::estacaoA(DIA_14_02);
        QDir().mkpath(pasta("C:\\REM_MES\\"));
        QDir().mkpath(pasta("C:\\REM_AUT\\"));
    }
    ~Remessa() override
    {
        cx().executa("DROP TRIGGER IF EXISTS recusa_remessa");
        slipstest::liberaEstacao();
    }
    static QString pasta(const QString& windows) { return platform::caminho(windows); }
    static QStringList arquivos(const char* windows)
    {
        return QDir(pasta(QString::fromLatin1(windows))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The matriz (firm 1) with its configurations: an ITAÚ row listed first, a
    // deleted BRADESCO row, and the live BRADESCO row the header takes.
    static void matriz()
    {
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC) VALUES "
                     "(1, 'MATRIZ', 'KORVANTO COMERCIO E SERVICOS DE INFORMATICA LTDA')");
        configuracao("1", "ITAÚ", "", "11111111111111111111", "1", "9999", "99999", "9");
        configuracao("1", "BRADESCO", "E", "22222222222222222222", "2", "8888", "88888", "8");
        configuracao("1", "BRADESCO", "", "00000000000004567890", "9", "1234", "12345", "6");
    }
    // Remittance numbers 1 to 6 already given in the table.
    static void seisRemessas(const char* tabela)
    {
        for (int i = 1; i <= 6; ++i)
            cx().executa(QString("INSERT INTO %1 (ID_REMESS) VALUES (?)").arg(tabela), {i});
    }

    // The form from the main window's menu, its opening search listing no
    // unnumbered slip.
    bool naTela(const std::function<void()>& acoes)
    {
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        QAction* acao = principal->findChild<QAction*>("mnuBoletos");
        EXPECT_NE(acao, nullptr);
        if (!acao)
            return false;
        bool aberta = false;
        ScriptedInteraction roteiro;
        roteiro.expectModal("FrmControleBoletos", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmControleBoletos>(d, [&](FrmControleBoletos& f) {
                roteiro.verifyDone();
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        });
        roteiro.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        acao->trigger();
        roteiro.verifyDone();
        return aberta;
    }
    // "Gerar Remessa": the numbering run's search (nothing left to number)
    // and then the remittance's one message.
    void geraRemessa(Icon icone, const QString& tituloFim, const QString& mensagem)
    {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        r.expect(icone, tituloFim, mensagem, Button::Ok);
        testsupport::clica(*m_form, "cmdRemessa");
        r.verifyDone();
    }
};

// ---- The layout -----------------------------------------------------------------------

// The three slips of firm 1 written on 14 February as remittance 7: the file
// equals, byte for byte, the one written by hand from the layout; the slip
// not confirmed and the one already sent are left out and keep their marks.
TEST_F(Remessa, TresBoletosDaoOArquivoEsperado)
{
    matriz();
    seisRemessas("REMESSA2");
    tresBoletosDaMatriz();
    ASSERT_TRUE(naTela([&] { geraRemessa(Icon::Information, SISTEMA_INFORMA, FIM_MES); }));
    EXPECT_EQ(arquivos("C:\\REM_MES\\"), QStringList({"CB140207.REM"}));
    const QByteArray esperado = leArquivo(QStringLiteral(KORVANTO_DADOS_REMESSA "/remessa_tres_boletos.REM"));
    const QByteArray gerado = leArquivo(pasta("C:\\REM_MES\\CB140207.REM"));
    EXPECT_EQ(gerado.toStdString(), esperado.toStdString());
    EXPECT_EQ(remessas("BOLETO2"), "11:S 12:S 13:S 14:N 15:S");
    EXPECT_EQ(contador("REMESSA2"), "1 2 3 4 5 6 7");
}

BoletoRemessa boletoDeTabela(const QString& nossonum, const char* valor, const QString& juros, const QString& doc,
                             const QString& sacado)
{
    BoletoRemessa b;
    b.id = 1;
    b.nossonum = nossonum;
    b.vencimento = QDate(2026, 3, 20);
    b.valor = *core::Decimal::leSql(QString::fromLatin1(valor));
    b.processamento = QDate(2026, 2, 14);
    b.juros = juros;
    b.cpfCnpj = doc;
    b.sacado = sacado;
    b.endereco = "RUA A";
    b.cidade = "CIDADE 80010-000";
    return b;
}

// Positions counted from 1, as the layout gives them.
QString pos(const QString& registro, int de, int ate) { return registro.mid(de - 1, ate - de + 1); }

// The layout's cases on the records of one slip each.
TEST(LayoutRemessa, CasosDoLeiaute)
{
    const CabecalhoRemessa cab {"00000000000004567890", "MATRIZ", "09", "1234", "12345", "6"};
    const QDate hoje(2026, 2, 14);

    // One slip: three lines numbered 1, 2 and 3 in six digits.
    const QStringList um = finance::slips::RegistrosRemessa(
        cab, 1, hoje, {boletoDeTabela("00000000452-1", "150.00", "", "123.456.789-01", "JOAO")});
    ASSERT_EQ(um.size(), 3);
    EXPECT_EQ(pos(um[0], 395, 400), "000001");
    EXPECT_EQ(pos(um[1], 395, 400), "000002");
    EXPECT_EQ(pos(um[2], 395, 400), "000003");
    EXPECT_EQ(pos(um[2], 1, 1), "9");
    EXPECT_EQ(pos(um[2], 2, 394), QString(393, ' '));

    struct Caso {
        const char* nome;
        QString nossonum;
        const char* valor;
        QString juros;
        QString doc;
        QString sacado;
        int de, ate;
        QString esperado;
    };
    const QList<Caso> casos {
        {"CPF: 01", "1-2", "1", "", "123.456.789-01", "A", 219, 220, "01"},
        {"CPF: three leading zeros", "1-2", "1", "", "123.456.789-01", "A", 221, 234, "00012345678901"},
        {"CNPJ: 02", "1-2", "1", "", "12.345.678/0001-90", "A", 219, 220, "02"},
        {"CNPJ: its 14 digits", "1-2", "1", "", "12.345.678/0001-90", "A", 221, 234, "12345678000190"},
        {"nossonum without -, 12 at 71", "00000000452-1", "1", "", "1", "A", 71, 82, "000000004521"},
        {"nossonum, last 10 at 111", "00000000452-1", "1", "", "1", "A", 111, 120, "0000004521"},
        {"0.50 in cents", "1", "0.50", "", "1", "A", 127, 139, "0000000000050"},
        {"1234567.89 in cents", "1", "1234567.89", "", "1", "A", 127, 139, "0000123456789"},
        {"juros 0.10", "1", "1", "0.10", "1", "A", 161, 173, "0000000000010"},
        {"juros empty", "1", "1", "", "1", "A", 161, 173, "0000000000000"},
        {"name: letters and blanks", "1", "1", "", "1", "ANA 2ª-MARIA (SP) 99.", 235, 274,
         QString("ANA MARIA SP").leftJustified(40, ' ')},
        {"name cut at 40", "1", "1", "", "1", QString(300, 'N'), 235, 274, QString(40, 'N')},
    };
    for (const Caso& c : casos) {
        const QStringList r = finance::slips::RegistrosRemessa(
            cab, 1, hoje, {boletoDeTabela(c.nossonum, c.valor, c.juros, c.doc, c.sacado)});
        EXPECT_EQ(pos(r[1], c.de, c.ate).toStdString(), c.esperado.toStdString()) << c.nome;
    }
}

// Bad input: every record keeps 400 characters and one line; characters the
// code page lacks (and control characters) become one blank each.
TEST(LayoutRemessa, EntradaRuimMantemOsRegistros)
{
    const CabecalhoRemessa cab {"00000000000004567890", QString::fromUtf8("MATRIZ ☃ LTDA"), "09", "1234", "12345", "6"};
    QList<BoletoRemessa> boletos;
    boletos << boletoDeTabela("1", "1", "", "123", QString(300, 'Z'));
    boletos << boletoDeTabela("1", "1", "", "", QString::fromUtf8("JOSÉ 😀 钱 SILVA"));
    BoletoRemessa longo = boletoDeTabela("1", "1", "", "", "A");
    longo.endereco = QString(35, 'E');
    longo.cidade = "CIDADE GRANDE 80010-000";
    boletos << longo;
    BoletoRemessa semCep = boletoDeTabela("1", "1", "", "", "A");
    semCep.cidade = "CURITIBA";
    boletos << semCep;
    BoletoRemessa quebra = boletoDeTabela("1", "1", "", "", "ANA\r\nMARIA");
    quebra.endereco = "RUA\r\nB";
    boletos << quebra;
    const QByteArray bytes = finance::slips::ArquivoRemessa(cab, 1, QDate(2026, 2, 14), boletos);
    const QList<QByteArray> linhas = bytes.split('\n');
    ASSERT_EQ(linhas.size(), 8);   // 7 records, and nothing after the last CR LF
    EXPECT_TRUE(linhas.last().isEmpty());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(linhas[i].size(), 401) << i;
        EXPECT_TRUE(linhas[i].endsWith('\r')) << i;
    }
    EXPECT_EQ(linhas[0].mid(46, 30).toStdString(), std::string("MATRIZ   LTDA").append(17, ' '));
    // The name: the emoji and the ideogram one blank each, É in the code page.
    EXPECT_EQ(linhas[2].mid(234, 40), QByteArray("JOS\xC9     SILVA").leftJustified(40, ' '));
    // An empty document: "01" and 14 zeros.
    EXPECT_EQ(linhas[2].mid(218, 16), QByteArray("0100000000000000"));
    // endereco and cidade together cut at 40; the postal code from cidade's end.
    EXPECT_EQ(linhas[3].mid(274, 40), QByteArray(35, 'E') + "CIDAD");
    EXPECT_EQ(linhas[3].mid(326, 8), QByteArray("80010000"));
    // A cidade without a postal code: what its last characters give.
    EXPECT_EQ(linhas[4].mid(326, 8), QByteArray("CURITIBA"));
    // CR LF inside a name or an address never splits a record.
    EXPECT_EQ(linhas[5].mid(234, 40), QByteArray("ANA  MARIA").leftJustified(40, ' '));
    EXPECT_EQ(linhas[5].mid(274, 40), QByteArray("RUA  BCIDADE 80010-000").leftJustified(40, ' '));
}

TEST(LayoutRemessa, NomeDoArquivo)
{
    const QDate d(2026, 2, 14);
    EXPECT_EQ(finance::slips::NomeArquivoRemessa(7, d), "CB140207.REM");
    EXPECT_EQ(finance::slips::NomeArquivoRemessa(101, d), "CB140201.REM");
    EXPECT_EQ(finance::slips::NomeArquivoRemessa(100, QDate(2026, 12, 1)), "CB011200.REM");
}

// ---- The runs ---------------------------------------------------------------------------

// A file of the remittance's name already in the folder: the run stops
// naming it, the file keeps its bytes, nothing is marked or counted.
TEST_F(Remessa, ArquivoExistenteNaoESubstituido)
{
    matriz();
    seisRemessas("REMESSA2");
    tresBoletosDaMatriz();
    amb.escreve("C:\\REM_MES\\CB140207.REM", "remessa de outro dia\r\n");
    ASSERT_TRUE(naTela([&] {
        geraRemessa(Icon::Information, titulo(),
                    "Já existe o arquivo C:\\REM_MES\\CB140207.REM, a remessa não foi gerada ! Nenhum boleto foi "
                    "marcado.");
    }));
    EXPECT_EQ(amb.le("C:\\REM_MES\\CB140207.REM"), "remessa de outro dia\r\n");
    EXPECT_EQ(arquivos("C:\\REM_MES\\"), QStringList({"CB140207.REM"}));   // no temporary file left
    EXPECT_EQ(remessas("BOLETO2"), "11:N 12:N 13:N 14:N 15:S");
    EXPECT_EQ(contador("REMESSA2"), "1 2 3 4 5 6");
}

// The counter row refused after the file was written: no file, no mark, no row.
TEST_F(Remessa, ContadorRecusadoNaoDeixaArquivoNemMarca)
{
    matriz();
    tresBoletosDaMatriz();
    cx().executa("CREATE TRIGGER recusa_remessa BEFORE INSERT ON REMESSA2 FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'contador recusado'");
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        r.expect(Icon::Critical, "Atenção", "O banco de dados recusou a operação, que não foi concluída (erro 1644).", Button::Ok);
        testsupport::clica(*m_form, "cmdRemessa");
        r.verifyDone();
    }));
    EXPECT_TRUE(arquivos("C:\\REM_MES\\").isEmpty());
    EXPECT_EQ(remessas("BOLETO2"), "11:N 12:N 13:N 14:N 15:S");
    EXPECT_EQ(contador("REMESSA2"), "");
}

// Firm 1: any slip of BOLETO2 still "N" without a number stops the run with
// the check's message (the control form's numbering run numbers them first;
// the issue windows call the writer without it).
TEST_F(Remessa, MatrizComBoletoSemNumeroNaoGera)
{
    matriz();
    tresBoletosDaMatriz();
    insereBoleto("BOLETO2", {16, 457, "", "2026-04-01", "9.00", "2026-02-14", "", "1", "X", "R", "C", "S"});
    ScriptedInteraction r;
    r.expect(Icon::None, titulo(), "Boleto não Gerou o Nosso Numero, Aguarde...", Button::Ok);
    EXPECT_FALSE(finance::slips::GeraRemessaBoleto2(nullptr));
    r.verifyDone();
    EXPECT_TRUE(arquivos("C:\\REM_MES\\").isEmpty());
    EXPECT_EQ(remessas("BOLETO2"), "11:N 12:N 13:N 14:N 15:S 16:N");
    EXPECT_EQ(contador("REMESSA2"), "");
}

// The firm-1 check's message, and the no-slip messages of each writer.
TEST_F(Remessa, MensagensSemBoletoEChecagem)
{
    matriz();
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC) VALUES (2, 'ZULU', 'ZULU LTDA')");
    configuracao("2", "BRADESCO", "", "00000000000000000002", "9", "1", "2", "3");
    // Firm 1: nothing confirmed to write.
    insereBoleto("BOLETO2", {1, 1, "00000000001-1", "2026-04-01", "9.00", "2026-02-14", "", "1", "A", "R", "C", "S", "S"});
    // Firm 2 (listed last): nothing of its own.
    ASSERT_TRUE(naTela([&] {
        geraRemessa(Icon::None, titulo(), "Não Tem Mais Boletos Para Remessa.");
        auto* c = m_form->findChild<QComboBox*>("cmbEmpresa");
        c->setFocus();
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        QTest::keyClick(c, Qt::Key_Up);
        r.verifyDone();
        ASSERT_EQ(c->currentText(), "1 - MATRIZ");
        geraRemessa(Icon::None, titulo(), "Não Tem Mais Boletos Para Remessa!");
    }));
    EXPECT_TRUE(arquivos("C:\\REM_MES\\").isEmpty());
    EXPECT_TRUE(arquivos("C:\\REM_AUT\\").isEmpty());
    EXPECT_EQ(contador("REMESSA") + "|" + contador("REMESSA2"), "|");
}

void receber(int corId, const char* emi)
{
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_EMI, COR_STATUS) VALUES (?, ?, 'N')", {corId, emi});
}

// BOLETO holds firms 2 and 3: the file of firm 2 takes only the slips of its
// own receivables, under its own header; firm 3's stay "N".
TEST_F(Remessa, BoletoDeDuasEmpresasSoAEscolhida)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC) VALUES "
                 "(3, 'BETA', 'BETA SA'), (2, 'ZULU', 'ZULU DISTRIBUIDORA LTDA')");
    configuracao("2", "BRADESCO", "", "00000000000000000002", "9", "2222", "22222", "2");
    configuracao("3", "BRADESCO", "", "00000000000000000003", "9", "3333", "33333", "3");
    receber(501, "2");
    receber(502, "3");
    receber(503, "2");
    insereBoleto("BOLETO", {1, 501, "00000000501-1", "2026-03-20", "10.00", "2026-02-14", "", "1", "A", "R", "C", "", "N"});
    insereBoleto("BOLETO", {2, 502, "00000000502-1", "2026-03-20", "20.00", "2026-02-14", "", "1", "B", "R", "C", "", "N"});
    insereBoleto("BOLETO", {3, 503, "00000000503-1", "2026-03-20", "30.00", "2026-02-14", "", "1", "C", "R", "C", "", "N"});
    ASSERT_TRUE(naTela([&] {
        ASSERT_EQ(m_form->findChild<QComboBox*>("cmbEmpresa")->currentText(), "2 - ZULU");
        geraRemessa(Icon::Information, SISTEMA_INFORMA, FIM_AUT);
    }));
    EXPECT_EQ(arquivos("C:\\REM_AUT\\"), QStringList({"CB140201.REM"}));
    const QList<QByteArray> linhas = leArquivo(pasta("C:\\REM_AUT\\CB140201.REM")).split('\n');
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0].mid(26, 50), QByteArray("00000000000000000002ZULU DISTRIBUIDORA LTDA       "));
    EXPECT_EQ(linhas[1].mid(24, 12), QByteArray("022220022222"));
    EXPECT_EQ(linhas[1].mid(70, 12), QByteArray("000000005011"));
    EXPECT_EQ(linhas[2].mid(70, 12), QByteArray("000000005031"));
    EXPECT_EQ(remessas("BOLETO"), "1:S 2:N 3:S");
    EXPECT_EQ(contador("REMESSA"), "1");
}

// A folder that is not there, or a firm without a live configuration: the
// message, nothing written, marked or counted, no folder made.
TEST_F(Remessa, SemPastaOuSemConfiguracao)
{
    matriz();
    tresBoletosDaMatriz();
    QDir(pasta("C:\\REM_MES\\")).removeRecursively();
    ASSERT_TRUE(naTela([&] {
        geraRemessa(Icon::Information, titulo(),
                    "A pasta C:\\REM_MES\\ não existe, crie a pasta e gere a remessa novamente ! Nenhum arquivo foi "
                    "gerado.");
        cx().executa("UPDATE CONFIGURA_BOLETO SET boleto_conf_status = 'E'");
        geraRemessa(Icon::Information, titulo(),
                    "Não há configuração de boleto para a empresa 1, verifique as configurações do boleto ! Nenhum "
                    "arquivo foi gerado.");
    }));
    EXPECT_FALSE(QDir(pasta("C:\\REM_MES\\")).exists());
    EXPECT_EQ(remessas("BOLETO2"), "11:N 12:N 13:N 14:N 15:S");
    EXPECT_EQ(contador("REMESSA2"), "");
}

// Two workstations at once: the other's run holds its number and slips
// until its commit; this one waits, then takes the next number and only the
// slip the other left (inserted in the other's transaction).
TEST_F(Remessa, DuasEstacoesAoMesmoTempo)
{
    matriz();
    tresBoletosDaMatriz();
    finance::slips::ResultadoRemessa outro;
    finance::slips::ResultadoRemessa meu;
    testsupport::AoMesmoTempoQueOutroTerminal(
        [&](core::Conexao& c) {
            outro = finance::slips::GeraRemessa(c, finance::slips::RemessaBoleto2());
            c.executa("INSERT INTO BOLETO2 (id, id_pedido, nossonum, data_vencimento, valor, data_procesamento, "
                      "cpf_cnpj, sacado, endereco, cidade, confirmado, remessa) VALUES (20, 470, '00000000470-1', "
                      "'2026-04-01', 5.00, '2026-02-14', '1', 'NOVO', 'R', 'C', 'C', 'N')");
        },
        [&] { meu = finance::slips::GeraRemessa(cx(), finance::slips::RemessaBoleto2()); });
    EXPECT_EQ(outro.desfecho, finance::slips::DesfechoRemessa::Gerada);
    EXPECT_EQ(meu.desfecho, finance::slips::DesfechoRemessa::Gerada);
    EXPECT_EQ(outro.numero, 1);
    EXPECT_EQ(meu.numero, 2);
    EXPECT_EQ(outro.ids, QList<qlonglong>({11, 12, 13}));
    EXPECT_EQ(meu.ids, QList<qlonglong>({20}));
    EXPECT_EQ(arquivos("C:\\REM_MES\\"), QStringList({"CB140201.REM", "CB140202.REM"}));
    EXPECT_EQ(contador("REMESSA2"), "1 2");
}

} // namespace
