/*
 * Drives the general settings form against the test database and checks both what the screen shows
 * and what the CONFIGURA table ends up holding. The fixture empties the table; a test usually puts
 * in one row, builds the form, acts on its widgets and reads the columns back. Two ways of writing
 * are told apart: grid values go to the table as soon as a cell is changed, while tick boxes and
 * text boxes wait for the save. Message boxes, file dialogs and modal windows are answered by a
 * script that must be filled before the click that raises them.
 */
#include "cargasgravadas.h"

#include "shell/frmconfgerais.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/segredos.h"
#include "schema/larguras.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Index i here and index i in ColunasMarcas are the same setting: the tick box and the column it
// is saved in. Reordering one array without the other makes the save test compare the wrong pairs.
const char* const Marcas[] = {"CHKFORNRELAVANCADO", "CHKHABBOTCADDETCLI", "CHKBOTAOCLILOCALENTREGA",
                              "CHKBOTCLICONTATO",   "chkentnotpend",      "chkimprimechamadoaosalvar",
                              "chkPesqCli"};
const char* const ColunasMarcas[] = {"CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO",
                                     "CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO",
                                     "CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA",
                                     "CONF_CLIENTE_HABILITA_BOTAO_CONTATOS",
                                     "CONF_ENTRADA_NOTA_PENDENTE",
                                     "CONF_IMPRIME_CHAMADO_AO_SALVAR",
                                     "CONF_PESQ_CLI_COM_BOLETO_LIMITE"};

// Grid rows (counting the caption row) and their columns.
enum Linha { UtilizaFtp = 1, ServidorFtp, UsuarioFtp, SenhaFtp, DiretorioNfeApp, IpiForaBc, CincoCasas,
             // Counting from 1 puts CreditoIcms at 8 and Nfe40 at 12. The rows after it have no
             // name here, so the tests reach them by bare number, from 13 on.
             CreditoIcms, Cst90, FixaNatureza, NaoAlteraProd, Nfe40 };
enum Coluna { Campo, Descricao, Valor, SN, Numerico };

struct ConfGeraisTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    CargasGravadas cargas;
    ConfGeraisTest()
    {
        // The database is shared through instancia(), so a row left by the test before would still
        // be there. The delete gives each test an empty CONFIGURA; those that want a row of their
        // own add it with linha().
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM CONFIGURA");
    }
    ~ConfGeraisTest() override { core::esqueceFormularios(); }
    static void linha() { cx().executa("INSERT INTO CONFIGURA (CONF_COD_EMPRESA) VALUES ('1')"); }
    // There is no WHERE: the one row is changed whatever its key, and with no row nothing is, so
    // linha() has to come first. The column name is joined into the SQL because a parameter can
    // stand only for a value.
    static void configura(const QString& coluna, const QString& valor)
    {
        cx().executa("UPDATE CONFIGURA SET " + coluna + " = ?", {valor});
    }
    static QString configurado(const QString& coluna)
    {
        return cx().consulta("SELECT " + coluna + " FROM CONFIGURA").texto(0);
    }
    // Shown and laid out, so that cells are where a click finds them.
    static void mostra(QWidget& f)
    {
        f.show();
        // A failed ASSERT inside a helper leaves just the helper: the failure is recorded, but the
        // test that called mostra() runs on with a window that may not be laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QApplication::processEvents();
    }
    static core::Grade* grade(QWidget& f) { return f.findChild<core::Grade*>("GridConfig"); }
    static QLineEdit* caixa(QWidget& f, const char* nome) { return f.findChild<QLineEdit*>(nome); }
    static QCheckBox* marca(QWidget& f, const char* nome) { return f.findChild<QCheckBox*>(nome); }
    static QPushButton* botao(QWidget& f, const char* nome) { return f.findChild<QPushButton*>(nome); }
    static QRect celula(QWidget& f, int linha, int coluna)
    {
        // TextMatrix counts the caption as row 0 while the model starts at the first setting,
        // hence the minus one: CreditoIcms, row 8, is model row 7.
        return grade(f)->visualRect(grade(f)->model()->index(linha - 1, coluna));
    }
    // As a real double click comes: press and release, then the double click
    // (QTest's mouseDClick alone sends only the last).
    static void duploClique(QWidget& f, int linha)
    {
        // visualRect answers in viewport coordinates, so the events go to the viewport and not to
        // the grid itself. The point is taken once, before the first click, and the row must be in
        // view for it to hit.
        const QPoint ponto = celula(f, linha, Valor).center();
        QTest::mouseClick(grade(f)->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade(f)->viewport(), Qt::LeftButton, {}, ponto);
    }
    static void digitaValor(QWidget& f, const QString& texto)
    {
        QLineEdit* t = caixa(f, "TXTVALOR");
        QTest::keyClicks(t, texto);
        QTest::keyClick(t, Qt::Key_Return);
    }
};

} // namespace

TEST_F(ConfGeraisTest, TabelaVaziaGanhaALinhaETudoApareceDesligado)
{
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    EXPECT_EQ(f.windowTitle(), u"CONFIGURAÇÕES GERAIS");
    const core::Registros r = cx().consulta("SELECT * FROM CONFIGURA");
    ASSERT_EQ(r.quantidade(), 1);
    EXPECT_EQ(r.texto("CONF_NFE_NAO_ALTERA_CAD_PROD"), "");
    EXPECT_FALSE(r.nulo("CONF_IP_SERVIDOR_BOLETO"));
    for (const char* m : Marcas)
        EXPECT_FALSE(marca(f, m)->isChecked()) << m;
    EXPECT_EQ(caixa(f, "txtFraseEtiqueta")->text(), "");
    EXPECT_EQ(caixa(f, "txtIpservidorboleto")->text(), "");
    core::Grade* g = grade(f);
    ASSERT_EQ(g->Rows(), 42);   // caption, twelve settings, the 28 of slips, e-mail, NFS-e and geocoding, the empty row
    EXPECT_EQ(g->TextMatrix(0, Descricao), u"DESCRIÇÃO");
    EXPECT_EQ(g->TextMatrix(UtilizaFtp, Valor), u"NÃO");
    EXPECT_EQ(g->TextMatrix(ServidorFtp, Valor), "");
    // The mask stands there although the row was just made and no password was given, so it does
    // not tell whether there is one.
    EXPECT_EQ(g->TextMatrix(SenhaFtp, Valor), shell::MascaraSenhaFtp);
    EXPECT_EQ(g->TextMatrix(NaoAlteraProd, Descricao), u" NF-E NÃO ALTERA CADASTRO DE PRODUTOS");
    EXPECT_EQ(g->TextMatrix(Nfe40, Campo), "CONF_NOVA_VERSAO_NFE");
    EXPECT_EQ(g->TextMatrix(13, Campo), "CONF_BOLETO_GERADOR");
    EXPECT_EQ(g->TextMatrix(25, Campo), "CONF_BOLETO_WEB_SENHA_SACADO");
    EXPECT_EQ(g->TextMatrix(25, Valor), shell::MascaraSenhaFtp);
    EXPECT_EQ(g->TextMatrix(40, Campo), "CONF_LOCALIZACAO_CHAVE");
    EXPECT_EQ(g->TextMatrix(40, Valor), shell::MascaraSenhaFtp);
    EXPECT_EQ(g->TextMatrix(41, Campo), "");
    for (int c : {Campo, SN, Numerico})
        EXPECT_EQ(g->ColWidth(c), 0);
    EXPECT_NEAR(g->ColWidth(Descricao), 5000, 15);   // kept in pixels
    EXPECT_NEAR(g->ColWidth(Valor), 4000, 15);
    shell::FrmConfGerais outra;   // the row is made once
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONFIGURA").campo(0).toInt(), 1);
}

TEST_F(ConfGeraisTest, CarregaMarcasTextosEGrade)
{
    linha();
    configura("CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO", "S");
    configura("CONF_CLIENTE_HABILITA_BOTAO_CONTATOS", "s");
    configura("CONF_PESQ_CLI_COM_BOLETO_LIMITE", "S");
    configura("CONF_FRASE_ETIQUETA_NFE", "OBRIGADO PELA PREFERENCIA");
    configura("CONF_IP_SERVIDOR_BOLETO", "10.0.0.5");
    configura("CONF_PED_ONLINE_SERVIDOR_FTP", "ftp.exemplo.com.br");
    configura("CONF_PED_ONLINE_SENHA_FTP", core::Cifra("segredo"));
    configura("CONF_NOVA_VERSAO_NFE", "S");
    configura("CONF_CALCULA_CREDITO_ICMS", "s");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    EXPECT_TRUE(marca(f, "CHKFORNRELAVANCADO")->isChecked());
    EXPECT_FALSE(marca(f, "CHKBOTCLICONTATO")->isChecked());   // only "S" ticks
    EXPECT_TRUE(marca(f, "chkPesqCli")->isChecked());
    EXPECT_EQ(caixa(f, "txtFraseEtiqueta")->text(), "OBRIGADO PELA PREFERENCIA");
    EXPECT_EQ(caixa(f, "txtIpservidorboleto")->text(), "10.0.0.5");
    core::Grade* g = grade(f);
    EXPECT_EQ(g->TextMatrix(ServidorFtp, Valor), "ftp.exemplo.com.br");
    EXPECT_EQ(g->TextMatrix(SenhaFtp, Valor), shell::MascaraSenhaFtp);
    EXPECT_EQ(g->TextMatrix(Nfe40, Valor), "SIM");
    EXPECT_EQ(g->TextMatrix(CreditoIcms, Valor), u"NÃO");
    for (int l = UtilizaFtp; l <= Nfe40; ++l)
        EXPECT_FALSE(g->TextMatrix(l, Valor).contains("segredo"));
}

TEST_F(ConfGeraisTest, DuploCliqueNaChaveAlternaEGravaNaHora)
{
    linha();
    configura("CONF_CALCULA_CREDITO_ICMS", "s");
    configura("CONF_NOVA_VERSAO_NFE", "S");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    // The stored s reads as off, so the first double click turns the switch on and writes a
    // capital S. Taken as on, it would have gone to N.
    duploClique(f, CreditoIcms);
    EXPECT_EQ(grade(f)->TextMatrix(CreditoIcms, Valor), "SIM");
    EXPECT_EQ(configurado("CONF_CALCULA_CREDITO_ICMS"), "S");
    duploClique(f, Nfe40);
    EXPECT_EQ(grade(f)->TextMatrix(Nfe40, Valor), u"NÃO");
    EXPECT_EQ(configurado("CONF_NOVA_VERSAO_NFE"), "N");
    duploClique(f, Nfe40);
    EXPECT_EQ(configurado("CONF_NOVA_VERSAO_NFE"), "S");
    EXPECT_FALSE(caixa(f, "TXTVALOR")->isVisible());
    const int vazia = grade(f)->Rows() - 1;
    // The empty row is the last of a long grid. Scrolling to it and letting the view settle puts
    // the cell under the click; a click that missed it would let the check that nothing opened
    // pass for the wrong reason.
    grade(f)->scrollTo(grade(f)->model()->index(vazia - 1, Valor));
    QApplication::processEvents();
    ASSERT_TRUE(celula(f, vazia, Valor).isValid());
    duploClique(f, vazia);   // the empty last row does nothing
    EXPECT_FALSE(caixa(f, "TXTVALOR")->isVisible());
}

TEST_F(ConfGeraisTest, ValorEditadoSobreACelulaEGravadoExatamenteComoDigitado)
{
    linha();
    configura("CONF_DIRETORIO_NFE_APP", "D:\\ANTIGO");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    duploClique(f, DiretorioNfeApp);
    QLineEdit* t = caixa(f, "TXTVALOR");
    ASSERT_TRUE(t->isVisible());
    EXPECT_TRUE(t->isEnabled());
    EXPECT_FALSE(grade(f)->isEnabled());
    EXPECT_EQ(t->text(), "D:\\ANTIGO");
    const QRect c = celula(f, DiretorioNfeApp, Valor);
    // The cell's rectangle is relative to the viewport and the box's geometry to the form, so the
    // corner is mapped before the two are compared. The size needs no mapping.
    EXPECT_EQ(t->geometry(), QRect(grade(f)->viewport()->mapTo(&f, c.topLeft()), c.size()));
    EXPECT_EQ(t->echoMode(), QLineEdit::Normal);
    // keyClicks adds to what the box already has, so without this the old path would be stored
    // with the new one after it.
    t->clear();
    digitaValor(f, "C:\\NFE\\");
    // The text ends in a backslash, which in MySQL would swallow the closing quote if the value
    // were pasted between quotes. Comparing the bytes shows that it arrives whole.
    EXPECT_EQ(configurado("CONF_DIRETORIO_NFE_APP").toUtf8(), QByteArray("C:\\NFE\\"));
    EXPECT_EQ(grade(f)->TextMatrix(DiretorioNfeApp, Valor), "C:\\NFE\\");
    EXPECT_FALSE(t->isVisible());
    EXPECT_FALSE(t->isEnabled());
    EXPECT_TRUE(grade(f)->isEnabled());
    EXPECT_EQ(t->text(), "");
    // Typed letters are not changed, double backslashes neither.
    duploClique(f, ServidorFtp);
    // The text typed holds a doubled backslash and a backslash before an n, both of which a MySQL
    // string literal would rewrite.
    digitaValor(f, "\\\\Servidor\\nfe app");
    EXPECT_EQ(configurado("CONF_PED_ONLINE_SERVIDOR_FTP"), "\\\\Servidor\\nfe app");
}

TEST_F(ConfGeraisTest, SenhaFtpGuardadaSeladaENuncaMostrada)
{
    linha();
    configura("CONF_PED_ONLINE_SENHA_FTP", core::Cifra("antiga"));
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    duploClique(f, SenhaFtp);
    QLineEdit* t = caixa(f, "TXTVALOR");
    // The cell shows the mask, but the box opens empty: were the mask copied in, Enter would take
    // it for a new password.
    EXPECT_EQ(t->text(), "");
    EXPECT_EQ(t->echoMode(), QLineEdit::Password);
    digitaValor(f, "");   // empty: the stored password stays
    EXPECT_EQ(shell::SenhaFtpPedidoOnline(), "antiga");
    EXPECT_FALSE(t->isVisible());
    duploClique(f, SenhaFtp);
    digitaValor(f, "Nova'Senha\\1");
    // SenhaFtpPedidoOnline() gives back the clear text and so cannot prove the sealing; the column
    // itself has to be looked at.
    const QString guardada = configurado("CONF_PED_ONLINE_SENHA_FTP");
    EXPECT_TRUE(core::EhCifrado(guardada));
    EXPECT_FALSE(guardada.contains("Nova"));
    EXPECT_EQ(shell::SenhaFtpPedidoOnline(), "Nova'Senha\\1");   // quotes are part of a password
    EXPECT_EQ(grade(f)->TextMatrix(SenhaFtp, Valor), shell::MascaraSenhaFtp);
}

TEST_F(ConfGeraisTest, SenhaFtpLongaDemaisEhRecusadaEAMaiorCabeNaColuna)
{
    linha();
    // The sealed value fits varchar(100): "KV1:" and the base64 of the 24-byte nonce,
    // the 16-byte tag and the password take 4 + 4 * ceil((40 + n) / 3) characters.
    const int maximo = 32;
    // For 32 bytes that is 4 + 4 * 24 = 100, the full column. One byte more needs 25 groups and
    // 104 characters, so 33 is the first length to refuse.
    EXPECT_EQ(shell::TamanhoMaximoSenhaFtp(), maximo);
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    duploClique(f, SenhaFtp);
    roteiro.expect(Icon::Warning, "Atenção",
                   QStringLiteral(u"A senha do FTP pode ter no máximo %1 bytes (cada letra acentuada ocupa 2), verifique.")
                       .arg(maximo),
                   Button::Ok);
    digitaValor(f, QString(maximo + 1, 'x'));
    EXPECT_EQ(configurado("CONF_PED_ONLINE_SENHA_FTP"), "");
    EXPECT_TRUE(caixa(f, "TXTVALOR")->isVisible());   // still open for a shorter one
    // Whatever the box still holds would count with the next keys, and 32 more on top of the
    // refused 33 would be refused again.
    caixa(f, "TXTVALOR")->clear();
    digitaValor(f, QString(maximo, 'y'));
    EXPECT_LE(configurado("CONF_PED_ONLINE_SENHA_FTP").size(), 100);
    EXPECT_EQ(shell::SenhaFtpPedidoOnline(), QString(maximo, 'y'));
}

// The limit counts the bytes the sealed value holds: accented letters take two.
TEST_F(ConfGeraisTest, LimiteDaSenhaFtpDizQueContaBytes)
{
    linha();
    const int maximo = 32;   // bytes, as above
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    duploClique(f, SenhaFtp);
    // Fewer characters than the limit, more bytes.
    roteiro.expect(Icon::Warning, QStringLiteral(u"Atenção"),
                   QStringLiteral(u"A senha do FTP pode ter no máximo %1 bytes (cada letra acentuada ocupa 2), verifique.")
                       .arg(maximo),
                   Button::Ok);
    // Accented letters are set, not typed: the key helpers know no such keys.
    const auto confirma = [&](const QString& texto) {
        caixa(f, "TXTVALOR")->setText(texto);
        QTest::keyClick(caixa(f, "TXTVALOR"), Qt::Key_Return);
    };
    // 17 letters of two bytes make 34, over the limit of 32 although 17 characters are well under
    // it; 16 letters make exactly 32 and pass.
    confirma(QString(maximo / 2 + 1, QChar(0x00E7)));
    EXPECT_EQ(configurado("CONF_PED_ONLINE_SENHA_FTP"), "");
    confirma(QString(maximo / 2, QChar(0x00E7)));
    EXPECT_EQ(shell::SenhaFtpPedidoOnline(), QString(maximo / 2, QChar(0x00E7)));
}

TEST_F(ConfGeraisTest, SenhaDeixadaEmClaroPorInstalacaoAnteriorAindaEhLida)
{
    linha();
    // The value goes in without core::Cifra, so the reader has to tell an unsealed text apart and
    // hand it back as it is.
    configura("CONF_PED_ONLINE_SENHA_FTP", "velha");
    EXPECT_EQ(shell::SenhaFtpPedidoOnline(), "velha");
}

TEST_F(ConfGeraisTest, SalvarGravaMarcasETextosJuntosEFecha)
{
    linha();
    configura("CONF_ENTRADA_NOTA_PENDENTE", "S");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    marca(f, "CHKHABBOTCADDETCLI")->setChecked(true);
    marca(f, "chkimprimechamadoaosalvar")->setChecked(true);
    marca(f, "chkentnotpend")->setChecked(false);
    QTest::keyClicks(caixa(f, "txtFraseEtiqueta"), "  volte sempre ");
    // The two boxes part ways on the save: both texts are raised to capitals, but the phrase loses
    // its outer blanks while the server keeps them.
    QTest::keyClicks(caixa(f, "txtIpservidorboleto"), " srv.boletos ");
    EXPECT_EQ(caixa(f, "txtFraseEtiqueta")->text(), "  VOLTE SEMPRE ");
    // The fourth argument is the answer the script gives; the test that declines the save passes
    // No there.
    roteiro.expect(Icon::Question, "Atenção", "Deseja salvar ?", Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Configurações foram salvas com sucesso", Button::Ok);
    QTest::mouseClick(botao(f, "BtnSalvarEmp"), Qt::LeftButton);
    EXPECT_EQ(roteiro.messages().value(0).title, u"Atenção");
    EXPECT_EQ(roteiro.messages().value(1).title, u"Atenção");
    // In the order of ColunasMarcas. A box left unticked is written as N, so a save fills all
    // seven columns and not just those of the two ticked boxes.
    const char* esperado[] = {"N", "S", "N", "N", "N", "S", "N"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(configurado(ColunasMarcas[i]), esperado[i]) << ColunasMarcas[i];
    EXPECT_EQ(configurado("CONF_FRASE_ETIQUETA_NFE"), "VOLTE SEMPRE");
    EXPECT_EQ(configurado("CONF_IP_SERVIDOR_BOLETO"), " SRV.BOLETOS ");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(ConfGeraisTest, SalvarRespondidoNaoGuardaSoOQueAGradeJaGravou)
{
    linha();
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    marca(f, "chkPesqCli")->setChecked(true);
    // The grid change is stored before the question is asked, so No cannot take it back: the FTP
    // switch stays S while the tick is dropped.
    duploClique(f, UtilizaFtp);
    roteiro.expect(Icon::Question, "Atenção", "Deseja salvar ?", Button::No, Button::No);
    QTest::keyClick(marca(f, "chkPesqCli"), Qt::Key_F1);   // F1 anywhere is "Salvar"
    EXPECT_EQ(configurado("CONF_PESQ_CLI_COM_BOLETO_LIMITE"), "");
    EXPECT_EQ(configurado("CONF_PED_ONLINE_UTILIZA_FTP"), "S");
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(caixa(f, "txtFraseEtiqueta"), Qt::Key_Escape);   // Esc closes, nothing asked
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(configurado("CONF_PESQ_CLI_COM_BOLETO_LIMITE"), "");
}

TEST_F(ConfGeraisTest, ImportacoesPedemArquivoERepassamParaATributacao)
{
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    // The script is played in the order of the clicks below: NCM refused, NCM given, IBPT refused,
    // IBPT given. A cancelled dialog (nullopt) and an empty path must end in the same message and
    // start no load.
    roteiro.expectFile(std::nullopt);
    roteiro.expect(Icon::Critical, "KORVANTO", "Nenhum arquivo selecionado, verifique !", Button::Ok);
    roteiro.expectFile(QString("/dados/ncm.txt"));
    roteiro.expectFile(QString(""));
    roteiro.expect(Icon::Critical, "KORVANTO", "Nenhum arquivo selecionado, verifique !", Button::Ok);
    roteiro.expectFile(QString("/dados/ibpt.csv"));
    QTest::mouseClick(botao(f, "cmdImpNCM"), Qt::LeftButton);
    QTest::mouseClick(botao(f, "cmdImpNCM"), Qt::LeftButton);
    QTest::mouseClick(botao(f, "cmdImportaTributos"), Qt::LeftButton);
    QTest::mouseClick(botao(f, "cmdImportaTributos"), Qt::LeftButton);
    QTest::mouseClick(botao(f, "cmdTribSimples2"), Qt::LeftButton);
    EXPECT_EQ(cargas.chamadas, (QStringList {"ImportaNcm(/dados/ncm.txt,cmdImpNCM)",
                                             "ImportaIbpt(/dados/ibpt.csv,form,cmdImportaTributos)",
                                             "MigraTributacaoProdutos"}));
    // The filters as the dialogs offer them: the IBPT one keeps its blank.
    QStringList filtros;
    for (const auto& s : roteiro.shown())
        if (s.kind == testsupport::ScriptedInteraction::Shown::Kind::File)
            filtros << s.message.text;
    EXPECT_EQ(filtros, (QStringList {"(*.txt);;(*.csv)", "(*.txt);;(*.csv)", "(*.txt);; (*.csv)",
                                     "(*.txt);; (*.csv)"}));
}

TEST_F(ConfGeraisTest, ConfiguraBoletoAbreATelaDosBoletosEOsOutrosNadaFazem)
{
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    roteiro.expectModal("FrmConfiguraBoleto");
    // The Simples Nacional set-up is the taxation area's routine: without it, the placeholder.
    roteiro.expectModal("CadastraTributacoesPadraoSimples");
    QTest::mouseClick(botao(f, "cmbConfiguraBoleto"), Qt::LeftButton);
    QTest::mouseClick(botao(f, "cmdCadSimplesNacional"), Qt::LeftButton);
    QTest::mouseClick(botao(f, "Command1"), Qt::LeftButton);
    EXPECT_TRUE(cargas.chamadas.isEmpty());
}

TEST_F(ConfGeraisTest, SemTributacaoOsBotoesMostramAVisaoProvisoria)
{
    // With no set of routines installed, the button falls back to a window named after the routine
    // it would have run.
    shell::instalaCargasReferencia(nullptr);
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    roteiro.expectModal("MigraTributacaoProdutos");
    QTest::mouseClick(botao(f, "cmdTribSimples2"), Qt::LeftButton);
}

// Another workstation saved the settings after this form loaded them: this
// save writes nothing and says so; the form stays open.
TEST_F(ConfGeraisTest, SalvarDepoisDeOutraEstacaoAlterarNaoSobrescreve)
{
    linha();
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    mostra(f);
    // Goes through admin() and not through the form, after f has loaded the row, which is how a
    // save from another workstation looks to f.
    BancoDeTeste::instancia().admin().executa("UPDATE CONFIGURA SET CONF_FRASE_ETIQUETA_NFE = 'DA OUTRA'");
    QTest::keyClicks(caixa(f, "txtFraseEtiqueta"), "minha");
    roteiro.expect(Icon::Question, "Atenção", "Deseja salvar ?", Button::Yes, Button::No);
    roteiro.expect(Icon::Warning, "Atenção",
                   u"Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente."_qs,
                   Button::Ok);
    QTest::mouseClick(botao(f, "BtnSalvarEmp"), Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_EQ(configurado("CONF_FRASE_ETIQUETA_NFE"), "DA OUTRA");
    EXPECT_TRUE(f.isVisible());

    // A text the table cannot hold is refused with the box's name.
    shell::FrmConfGerais g;
    // A fresh form reads the row as the other station left it; f still holds the stale copy and
    // would be refused for that instead.
    mostra(g);
    // Ł and Ź are not in Windows-1252 while Ó is; the message names the first of them in the text.
    caixa(g, "txtIpservidorboleto")->setText(u"srv.ŁÓDŹ"_qs);
    roteiro.expect(Icon::Question, "Atenção", "Deseja salvar ?", Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, "Atenção",
                   u"O campo IP do Servidor de Boletos contém o caractere \"Ł\", que não pode ser gravado, verifique."_qs,
                   Button::Ok);
    QTest::mouseClick(botao(g, "BtnSalvarEmp"), Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_EQ(configurado("CONF_IP_SERVIDOR_BOLETO"), "");
    EXPECT_EQ(caixa(g, "txtFraseEtiqueta")->maxLength(), 100);   // CONF_FRASE_ETIQUETA_NFE varchar(100)
}
