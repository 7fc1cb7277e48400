// Customer geocoding: customers saved in the customer register opened after
// programa::LigaPrograma() (the save calls the lookup the slips area
// installs), the geocoding service played by the local services stand-in,
// which records every URL it is asked.
#include "finance/slips/modlocalizacaows.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"
#include "support/procurasegredo.h"

#include "core/conexao.h"
#include "core/insertupdate.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "registers/abertura.h"
#include "registers/frmcadcli.h"
#include "widgets/formularios.h"
#include "widgets/mascara.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString CHAVE = QStringLiteral("k3y+/=&? x");
const QString CHAVE_NA_URL = QStringLiteral("k3y%2B%2F%3D%26%3F%20x");
const QString ERRO = QStringLiteral("Erro na busca de latitude-longitude do cliente. ");
const QString FIM_URL = "&key=" + CHAVE_NA_URL + "&language=pt&pretty=0";

QString coluna(const QString& codigo, const char* nome)
{
    const core::Registros r = cx().consulta(QString("SELECT %1 FROM CLIENTES WHERE CLICOD = ?").arg(nome), {codigo});
    return r.eof() ? "<sem linha>" : r.campo(0).isNull() ? "null" : r.texto(0);
}

QJsonObject posicao(const char* lat, const char* lng) { return QJsonObject {{"lat", lat}, {"lng", lng}}; }

struct Localizacao : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<testsupport::ServidorBoletos> servidor;
    std::optional<testsupport::RegistroDoLog> log;

    Localizacao()
    {
        slipstest::abreBancoVazio({"CLIENTES", "TEL_AGENDA", "CIDADES", "ESTADOS", "CONFIGURA", "EMPRESAS"});
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SÃO PAULO'), "
                     "('4106902', 'PR', 'CURITIBA')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'Sao Paulo'), "
                     "('41', 'PR', 'Parana')");
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        cx().executa("INSERT INTO CONFIGURA (CONF_LOCALIZACAO_SERVIDOR, CONF_LOCALIZACAO_CHAVE) VALUES (?, ?)",
                     {servidor->base() + "/", core::Cifra(CHAVE)});
        platform::Instalacao::setValor(finance::slips::ChaveTempoLocalizacao, "1");
        log.emplace();
    }
    ~Localizacao() override
    {
        log.reset();
        core::esqueceFormularios();
    }
    void SetUp() override
    {
        ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString();
        servidor->opcoes({{"geocodeChave", CHAVE}});
    }
    void opcoes(QJsonObject o)
    {
        o.insert("geocodeChave", CHAVE);
        servidor->opcoes(o);
        servidor->limpaRegistro();
    }
    // The URLs the service was asked, as they came.
    QStringList pedidos() const { return servidor->registro(); }

    // A customer saved as new through the register; after the save question,
    // the script takes what the save shows. Its code.
    QString salva(const QString& endereco, const QString& cidade, const QString& uf, const QString& cep,
                  const std::function<void(ScriptedInteraction&)>& depois = {})
    {
        registerstest::concedeDireitos("FrmCadCli", {"BtnNovo", "btnSalvar", "btnExcluir", "btnclicid",
                                                     "btnListagem", "SkinButton1"});
        std::unique_ptr<registers::FrmCadCli> f =
            registerstest::abrePeloPortao<registers::FrmCadCli>("FrmCadCli", "Cadastro de Clientes");
        f->show();
        const auto caixa = [&](const char* nome) { return f->findChild<QLineEdit*>(nome); };
        const QString codigo = caixa("txtCod")->text();
        caixa("txtFant")->setText("LOJA " + codigo);
        caixa("TxtNCli")->setText("LOJA " + codigo + " LTDA");
        caixa("TxtEnCli")->setText(endereco);
        caixa("TxtBaCli")->setText("CENTRO");
        f->findChild<QComboBox*>("TxtEstCli")->setEditText(uf);
        f->findChild<QComboBox*>("TxtCdCli")->setEditText(cidade);
        QTest::mouseClick(f->findChild<QRadioButton*>("optfisica"), Qt::LeftButton);
        for (const char* nome : {"TxtCPFCli", "TxtCPCli"}) {
            QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(f->findChild<core::MascaraEdit*>(nome), &entra);
        }
        f->findChild<core::MascaraEdit*>("TxtCPFCli")->setText("52998224725");
        f->findChild<core::MascaraEdit*>("TxtCPCli")->setText(cep);
        f->findChild<core::MascaraEdit*>("TxtTFCli")->setText("1133334444");
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", "Deseja salvar esse cadastro ?", Button::Yes,
                       Button::No);
        if (depois)
            depois(roteiro);
        registerstest::clica(f.get(), "btnSalvar");
        roteiro.verifyDone();
        mostradas += roteiro.messages();
        return codigo;
    }
    // A customer without a position (the column's empty default) unless one is given.
    static void insere(int codigo, const QString& endereco, const QString& latitude = "")
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLIEND, CLICID, CLIUF, CLICEP, CLISTATUS, "
                     "CLI_LATITUDE, CLI_LONGITUDE) VALUES (?, 'X', 'X', ?, 'CURITIBA', 'PR', '80.010.000', 'A', ?, ?)",
                     {codigo, endereco, latitude, latitude});
    }
    QList<platform::Message> mostradas;
};

// The address with accents, blanks, commas, "&", "#", "?" and "%" goes in q
// without accents, every character that is not plain percent-encoded (blanks
// %20, commas %2C), the key encoded too; the answer's geometry (not its
// bounds) is stored. Nothing is shown beyond the save's question and the
// builder's lists are empty afterwards.
TEST_F(Localizacao, ClienteSalvoGanhaAPosicaoDoEnderecoCodificado)
{
    const QString q = QStringLiteral("RUA JOSE & FILHOS #3? 100%, APTO 2,SAO PAULO,01310100");
    opcoes({{"geocode", QJsonObject {{q, posicao("-23.5613", "-46.6565")}}}});
    const QString codigo = salva(QStringLiteral("RUA JOSÉ & FILHOS #3? 100%, APTO 2"), QStringLiteral("SÃO PAULO"),
                                 "SP", "01310100");
    EXPECT_EQ(coluna(codigo, "CLICEP"), "01.310.100");
    EXPECT_EQ(coluna(codigo, "CLI_LATITUDE"), "-23.5613");
    EXPECT_EQ(coluna(codigo, "CLI_LONGITUDE"), "-46.6565");
    EXPECT_EQ(pedidos(), QStringList {"GET /geocode/v1/xml?q=RUA%20JOSE%20%26%20FILHOS%20%233%3F%20100%25%2C%20APTO%202"
                                      "%2CSAO%20PAULO%2C01310100"
                                      + FIM_URL});
    EXPECT_EQ(mostradas.size(), 1);
    EXPECT_EQ(core::QTD_CAMPOS(), 0);
    EXPECT_EQ(core::QTD_TABELAS(), 0);
    EXPECT_EQ(core::QTD_CONDICOES(), 0);
    EXPECT_EQ(core::QTD_GRAVA(), 0);
}

// No geometry in the answer: the customer keeps NULL, and the run without a
// code asks again for it and for every other customer without a latitude
// (only those), in code order; once every customer is placed a run sends
// nothing. A 5,000-character address (a wider column of an older database)
// goes whole.
TEST_F(Localizacao, SemGeometriaFicaNuloEARodadaSemCodigoTentaDeNovo)
{
    opcoes({});
    const QString codigo = salva("RUA SEM LUGAR 1", "CURITIBA", "PR", "80010000");
    EXPECT_EQ(coluna(codigo, "CLI_LATITUDE"), "");
    EXPECT_EQ(pedidos(), QStringList {"GET /geocode/v1/xml?q=RUA%20SEM%20LUGAR%201%2CCURITIBA%2C80010000" + FIM_URL});

    // As an older database has them: a wider address column, and a position
    // column added later that holds NULL.
    cx().executa("ALTER TABLE CLIENTES MODIFY CLIEND VARCHAR(6000) NOT NULL DEFAULT '', "
                 "MODIFY CLI_LATITUDE VARCHAR(100) NULL DEFAULT ''");
    const QString longo = QString(5000, u'A');
    insere(7, longo);
    insere(8, "RUA PRONTA 8", "-25.1");
    insere(9, "RUA NULA 9");
    cx().executa("UPDATE CLIENTES SET CLI_LATITUDE = NULL WHERE CLICOD = 9");
    opcoes({{"geocode", QJsonObject {{"RUA SEM LUGAR 1,CURITIBA,80010000", posicao("-25.4284", "-49.2733")},
                                     {longo + ",CURITIBA,80010000", posicao("-25.5", "-49.3")},
                                     {"RUA NULA 9,CURITIBA,80010000", posicao("-25.7", "-49.5")}}}});
    finance::slips::AtualizaLatitudeLongitudeCliente({});
    const QStringList feitos = pedidos();
    const QString nove = coluna("9", "CLI_LATITUDE");
    cx().executa("DELETE FROM CLIENTES WHERE CLICOD IN (7, 9)");
    cx().executa("ALTER TABLE CLIENTES MODIFY CLIEND VARCHAR(100) NOT NULL DEFAULT '', "
                 "MODIFY CLI_LATITUDE VARCHAR(100) NOT NULL DEFAULT ''");
    ASSERT_EQ(feitos.size(), 3);
    EXPECT_EQ(feitos[0], "GET /geocode/v1/xml?q=RUA%20SEM%20LUGAR%201%2CCURITIBA%2C80010000" + FIM_URL);
    EXPECT_EQ(feitos[1], "GET /geocode/v1/xml?q=" + longo + "%2CCURITIBA%2C80010000" + FIM_URL);
    EXPECT_EQ(feitos[2], "GET /geocode/v1/xml?q=RUA%20NULA%209%2CCURITIBA%2C80010000" + FIM_URL);
    EXPECT_EQ(nove, "-25.7");
    EXPECT_EQ(coluna(codigo, "CLI_LATITUDE") + " " + coluna(codigo, "CLI_LONGITUDE"), "-25.4284 -49.2733");
    EXPECT_EQ(coluna("8", "CLI_LATITUDE"), "-25.1");

    servidor->limpaRegistro();
    finance::slips::AtualizaLatitudeLongitudeCliente({});
    EXPECT_TRUE(pedidos().isEmpty());
    EXPECT_EQ(mostradas.size(), 1);   // the save's question only
}

// Answers without a usable position are no error: the customer stays as it
// was and the run goes on to the next one.
TEST_F(Localizacao, RespostaSemPosicaoUtilDeixaOClienteComoEstava)
{
    const char* fim = "</response>";
    const struct {
        const char* nome;
        QString resposta;
    } casos[] = {
        {"lat não numérica", QString("<response><geometry><lat>abc</lat><lng>-49.2</lng></geometry>") + fim},
        {"só a latitude", QString("<response><geometry><lat>-25.4</lat></geometry>") + fim},
        {"latitude fora da faixa", QString("<response><geometry><lat>95.0</lat><lng>-49.2</lng></geometry>") + fim},
        {"vírgula decimal", QString("<response><geometry><lat>-25,4</lat><lng>-49,2</lng></geometry>") + fim},
        {"geometria sem fim", QString("<response><geometry><lat>-25.4</lat><lng>-49.2</lng>") + fim},
        {"marcas fora da geometria", QString("<response><bounds><lat>-25.4</lat><lng>-49.2</lng></bounds>") + fim},
        {"texto qualquer", "Service Unavailable"},
    };
    insere(1, "RUA A 1");
    insere(2, "RUA B 2");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        opcoes({{"geocode", QJsonObject {{"RUA A 1,CURITIBA,80010000", c.resposta},
                                         {"RUA B 2,CURITIBA,80010000", posicao("-25.4", "-49.2")}}}});
        cx().executa("UPDATE CLIENTES SET CLI_LATITUDE = '', CLI_LONGITUDE = ''");
        ScriptedInteraction nada;
        finance::slips::AtualizaLatitudeLongitudeCliente({});
        EXPECT_TRUE(nada.shown().isEmpty());
        EXPECT_EQ(pedidos().size(), 2);
        EXPECT_EQ(coluna("1", "CLI_LATITUDE") + "|" + coluna("1", "CLI_LONGITUDE"), "|");
        EXPECT_EQ(coluna("2", "CLI_LATITUDE") + " " + coluna("2", "CLI_LONGITUDE"), "-25.4 -49.2");
    }
}

// The service down, refusing, failing, too slow or answering 10 MB: after the
// customer is saved the Part's message with a description that holds neither
// the address nor the key, within the short time-out; the customer stays
// saved and without a position.
TEST_F(Localizacao, FalhaDoServicoAvisaDepoisDoClienteSalvo)
{
    const struct {
        const char* nome;
        QJsonObject opcoes;
        const char* descricao;
        bool portaFechada = false;
    } casos[] = {
        {"serviço fora do ar", {}, "Couldn't connect to server", true},
        {"erro do serviço", {{"status", 500}}, "O serviço respondeu com o código HTTP 500."},
        {"chave recusada", {{"geocodeChave", "outra"}}, "O serviço respondeu com o código HTTP 401."},
        {"resposta lenta", {{"esperaMs", 2500}}, "Timeout was reached"},
        {"resposta de 10 MB", {{"geocodePreenche", 10 * 1024 * 1024}},
         "A resposta passou de 1048576 bytes e foi descartada."},
    };
    int salvos = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QJsonObject o = c.opcoes;
        if (!o.contains("geocodeChave"))
            o.insert("geocodeChave", CHAVE);
        servidor->opcoes(o);
        cx().executa("UPDATE CONFIGURA SET CONF_LOCALIZACAO_SERVIDOR = ?",
                     {c.portaFechada ? QString("http://127.0.0.1:1/") : servidor->base()});
        QElapsedTimer t;
        t.start();
        const QString codigo = salva("RUA C 3", "CURITIBA", "PR", "80010000", [&](ScriptedInteraction& r) {
            r.expect(Icon::Critical, platform::programTitle(), ERRO + c.descricao, Button::Ok);
        });
        EXPECT_LT(t.elapsed(), 2400);
        ++salvos;
        EXPECT_EQ(coluna(codigo, "CLIEND"), "RUA C 3");
        EXPECT_EQ(coluna(codigo, "CLI_LATITUDE"), "");
        servidor->opcoes({});
    }
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CLIENTES").texto(0), QString::number(salvos));
    for (const auto& m : mostradas) {
        EXPECT_FALSE(m.text.contains(CHAVE)) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(CHAVE_NA_URL)) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains("geocode")) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains("127.0.0.1")) << m.text.toStdString();
    }
}

// A failure ends the run at that customer, the ones before keep their
// position, and the builder's lists are empty after it; neither the log nor
// a dump of the database holds the key.
TEST_F(Localizacao, FalhaParaARodadaEAChaveNaoApareceEmLugarNenhum)
{
    insere(1, "RUA A 1");
    insere(2, "RUA B 2");
    insere(3, "RUA C 3");
    opcoes({{"geocode", QJsonObject {{"RUA A 1,CURITIBA,80010000", posicao("-25.4", "-49.2")},
                                     {"RUA B 2,CURITIBA,80010000", QString(2 * 1024 * 1024, u'x')},
                                     {"RUA C 3,CURITIBA,80010000", posicao("-25.6", "-49.4")}}}});
    {
        ScriptedInteraction r;
        r.expect(Icon::Critical, platform::programTitle(),
                 ERRO + "A resposta passou de 1048576 bytes e foi descartada.", Button::Ok);
        finance::slips::AtualizaLatitudeLongitudeCliente({});
        r.verifyDone();
    }
    EXPECT_EQ(pedidos().size(), 2);   // stopped at the second customer
    EXPECT_EQ(coluna("1", "CLI_LATITUDE") + " " + coluna("1", "CLI_LONGITUDE"), "-25.4 -49.2");
    EXPECT_EQ(coluna("2", "CLI_LATITUDE"), "");
    EXPECT_EQ(coluna("3", "CLI_LATITUDE"), "");
    EXPECT_EQ(core::QTD_CAMPOS(), 0);
    EXPECT_EQ(core::QTD_TABELAS(), 0);
    EXPECT_EQ(core::QTD_CONDICOES(), 0);
    EXPECT_EQ(core::QTD_ORDENS(), 0);
    EXPECT_EQ(core::QTD_GRAVA(), 0);

    for (const QString& linha : log->linhas()) {
        EXPECT_FALSE(linha.contains(CHAVE)) << linha.toStdString();
        EXPECT_FALSE(linha.contains(CHAVE_NA_URL)) << linha.toStdString();
    }
    const testsupport::DespejoDoBanco dump = testsupport::despejaBancoDeTeste();
    ASSERT_TRUE(dump.terminou);
    const QByteArray& despejo = dump.texto;
    ASSERT_TRUE(despejo.toUpper().contains("INSERT INTO `CONFIGURA`")) << dump.erros.toStdString();
    EXPECT_FALSE(despejo.contains(CHAVE.toUtf8()));
    EXPECT_FALSE(despejo.contains(CHAVE_NA_URL.toUtf8()));
}

// With no service address configured nothing is asked and nothing is shown.
TEST_F(Localizacao, SemServicoConfiguradoNadaEPedido)
{
    cx().executa("UPDATE CONFIGURA SET CONF_LOCALIZACAO_SERVIDOR = ''");
    servidor->limpaRegistro();
    const QString codigo = salva("RUA D 4", "CURITIBA", "PR", "80010000");
    EXPECT_EQ(coluna(codigo, "CLI_LATITUDE"), "");
    EXPECT_TRUE(pedidos().isEmpty());
}

// The address text and the answer's reading, as the Part gives them.
TEST(LocalizacaoTextos, EnderecoEPosicao)
{
    EXPECT_EQ(finance::slips::TextoEnderecoCliente(u"AV. SÃO JOÃO, 12"_qs, u"GUARAÇAÍ"_qs, "16.430.000"),
              "AV. SAO JOAO, 12,GUARACAI,16430000");
    EXPECT_EQ(finance::slips::UrlLocalizacao("https://geo.test//", "A B,C", "k"),
              "https://geo.test/geocode/v1/xml?q=A%20B%2CC&key=k&language=pt&pretty=0");
    const auto p = finance::slips::PosicaoDaResposta(
        "<r><bounds><lat>1</lat><lng>2</lng></bounds><geometry><lat> -7.25 </lat><lng>+120.5</lng></geometry>"
        "<geometry><lat>9</lat><lng>9</lng></geometry></r>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->latitude, "-7.25");
    EXPECT_EQ(p->longitude, "+120.5");
}

} // namespace
