// "Verificar Integridade dos Dados" as the program ships it: the window the
// program registers, with the final steps the program installs, clicked on the
// suite's database with every declared table.
#include "schema/ferramenta.h"
#include "schema/semuso.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "platform/instalacao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

// The 49-character rule expected above each table's block in CAMPOS_SEM_USO.TXT.
const QString Sep = QString(49, u'=');
const QString Titulo = QStringLiteral("KORVANTO");

// Fixture that gives each test a new window and an open general connection, while the database is
// shared by the whole suite. A test may therefore damage the schema only in ways that TearDown
// undoes.
struct VerificacaoDoPrograma : testing::Test {
    // Runs once, before the first test, so the cost of building the schema is paid a single time.
    static void SetUpTestSuite()
    {
        programa::LigaPrograma();
        BancoDeTeste::instancia().comEsquema();
    }

    testsupport::AmbienteTemporario ambiente;
    testsupport::LancadorGravado lancador;
    core::Conexao& admin = BancoDeTeste::instancia().admin();
    // Declared last, so it is destroyed first, while the members above it still exist.
    std::unique_ptr<QDialog> janela;

    void SetUp() override
    {
        // The drive is set before the connection and the window are made; the report files are
        // later read back under this same "C:" root.
        core::UNIDADE_CONEXAO() = "C:";
        BancoDeTeste::instancia().conectaGeral();
        platform::Instalacao::setValor(schema::chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
        janela.reset(core::criaFormulario(QStringLiteral("FrmIntegridade"),
                                          QStringLiteral("Verificação de Integridade dos Dados")));
    }
    // Runs after failed assertions too. The IF EXISTS clauses let the same clean-up serve tests
    // that added nothing. The varchar(2000) must agree with the declared type of CLIOBS, or the
    // next test would find a divergence it did not cause.
    void TearDown() override
    {
        admin.executa("DROP TABLE IF EXISTS SOBRA_ANTIGA");
        admin.executa("ALTER TABLE CLIENTES DROP COLUMN IF EXISTS CAMPO_ESTRANHO, MODIFY CLIOBS varchar(2000)");
        core::CONEXAO_GERAL().fecha();
    }

    // Clicks "Verificar Integridade dos Dados", answering the unused-fields question.
    void verifica(bool camposSemUso, const QString& final)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, Titulo,
                       u"Atenção Sistema irá verificar a Integridade da Base de Dados: "_qs + core::ini().INI_BANCO + "@"
                           + core::ini().INI_IP + u"\r\nEsse processo pode demorar algum tempo, confirma essa operação ?"_qs,
                       Button::Yes, Button::Yes);
        // Only the answer given depends on the parameter; the last argument stays Yes in both
        // cases.
        roteiro.expect(Icon::Question, Titulo, "DESEJA VERIFICAR OS CAMPOS SEM USO ?, ESSE PROCESSO PODE DEMORAR",
                       camposSemUso ? Button::Yes : Button::No, Button::Yes);
        // The closing message differs between a matching and a broken database, so the caller
        // supplies it.
        roteiro.expect(Icon::Information, Titulo, final, Button::Ok);
        QTest::mouseClick(janela->findChild<QPushButton*>("CmdIncia"), Qt::LeftButton);
    }
    // Latin-1 maps each byte to one character, so no byte is lost or merged before the comparison.
    QString arquivo(const char* nome) const { return QString::fromLatin1(ambiente.le(QString("C:\\") + nome)); }
    QStringList relatorio() const
    {
        QStringList l;
        auto* lista = janela->findChild<QListWidget*>("lstRelatorio");
        for (int i = 0; i < lista->count(); ++i)
            l << lista->item(i)->text();
        return l;
    }
};

} // namespace

TEST_F(VerificacaoDoPrograma, BaseEmDiaChegaAoFimComAsListasVazias)
{
    // Checked first because verifica looks up the button through this pointer.
    ASSERT_NE(janela, nullptr);
    verifica(true, "Nenhum erro encontrado nessa Base de Dados !");
    EXPECT_EQ(arquivo("ERRO_TAB.TXT"), "");
    EXPECT_EQ(arquivo("TABELAS_SEM_USO.TXT"), "");
    EXPECT_EQ(arquivo("CAMPOS_SEM_USO.TXT"), "");
    // Compares the whole list, so a missing, extra or reordered step fails. The last entry appears
    // because the unused-fields question was answered Yes.
    EXPECT_EQ(relatorio(), QStringList({"Registro de Tabelas CONCLUIDO", QString::fromUtf16(u"Verificação de Tabelas Concluído"),
                                        "Tabelas sem uso CONCLUIDO", "Campos sem Uso CONCLUIDO"}));
    // With no divergence, the check ends without asking for a file to be opened.
    EXPECT_TRUE(lancador.pedidos.isEmpty());
    EXPECT_FALSE(schema::CONEXAO_SCHEMA().aberta());   // the check closes its session at the end
}

// Breaks the database in two ways: a declared column with the wrong type, which belongs in
// ERRO_TAB.TXT, and an undeclared column and table, which belong in the lists of leftovers.
TEST_F(VerificacaoDoPrograma, BaseQuebradaListaDivergenciasESobrasEAbreOArquivo)
{
    admin.executa("ALTER TABLE CLIENTES MODIFY CLIOBS varchar(3)");
    admin.executa("ALTER TABLE CLIENTES ADD COLUMN CAMPO_ESTRANHO int");
    admin.executa("CREATE TABLE SOBRA_ANTIGA (SOBRA_X int)");
    verifica(true, "Verifique o Arquivo texto gerado !");
    // Matches only up to the asterisk, leaving the rest of the reported line free.
    EXPECT_TRUE(arquivo("ERRO_TAB.TXT").contains("CLIENTES:CLIOBS*"));
    EXPECT_EQ(arquivo("TABELAS_SEM_USO.TXT").toUpper(), "SOBRA_ANTIGA,\r\n");
    // One block per table, each under its own rule. The leftover table is listed here through its
    // column as well, which makes two fields and explains the counter of 2 below.
    EXPECT_EQ(arquivo("CAMPOS_SEM_USO.TXT"),
              Sep + "\r\nCLIENTES:CAMPO_ESTRANHO\r\n" + Sep + "\r\nSOBRA_ANTIGA:SOBRA_X\r\n");
    // The unused-fields step sets the counter last.
    EXPECT_EQ(janela->findChild<QLabel*>("lblErros")->text(), "2");
    // The sizes are asserted before indexing, since reading past the end of either list would
    // abort the run.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    ASSERT_EQ(lancador.pedidos[0].argumentos.size(), 1);
    EXPECT_TRUE(lancador.pedidos[0].argumentos[0].endsWith("ERRO_TAB.TXT"));
}

// A leftover table alone does not count as an error: the closing message is still the clean one,
// although the table is listed. Answering No skips the fields step but not the tables step.
TEST_F(VerificacaoDoPrograma, SemOsCamposSemUsoAindaListaAsTabelas)
{
    admin.executa("CREATE TABLE SOBRA_ANTIGA (SOBRA_X int)");
    verifica(false, "Nenhum erro encontrado nessa Base de Dados !");
    EXPECT_EQ(arquivo("TABELAS_SEM_USO.TXT").toUpper(), "SOBRA_ANTIGA,\r\n");
    EXPECT_FALSE(relatorio().contains("Campos sem Uso CONCLUIDO"));
}
