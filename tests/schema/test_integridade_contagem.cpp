// The full check of an up-to-date database as the program runs it (the window
// the program registers, its final steps included), counted with the server's
// Questions counter; this test runs alone (RUN_SERIAL), so the counter is its own.
#include "schema/declaracoes.h"
#include "schema/ferramenta.h"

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

#include <iostream>
#include <memory>

using namespace schema;
using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {
// Reads QUESTIONS from GLOBAL_STATUS, so the figure covers the whole server, not just the session
// passed in. The query is itself a statement and is part of what the counter measures.
long long perguntas(core::Conexao& cx)
{
    return cx.consulta("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'QUESTIONS'")
        .texto(0)
        .toLongLong();
}
} // namespace

TEST(VerificacaoCompleta, BaseEmDiaComTodasAsTabelasUsaPoucosComandos)
{
    testsupport::AmbienteTemporario ambiente;
    testsupport::LancadorGravado lancador;
    programa::LigaPrograma();
    core::UNIDADE_CONEXAO() = "C:";
    BancoDeTeste::instancia().comEsquema();
    BancoDeTeste::instancia().conectaGeral();
    platform::Instalacao::setValor(chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
    core::Conexao& admin = BancoDeTeste::instancia().admin();
    // Keeps the limit below meaningful: with 190 tables or more, a check that sent even one
    // statement per table would go far past 10.
    EXPECT_GE(tabelasDeclaradas().size(), 190);
    std::unique_ptr<QDialog> janela(core::criaFormulario("FrmIntegridade", "Verificação de Integridade dos Dados"));

    long long comandos = 0;
    {
        // The expected dialogs must be queued before the click, in the order the check opens them,
        // because the click is what sets the check running. The inner block ends the script's life
        // before the results are examined.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO",
                       u"Atenção Sistema irá verificar a Integridade da Base de Dados: "_qs + core::ini().INI_BANCO + "@"
                           + core::ini().INI_IP + u"\r\nEsse processo pode demorar algum tempo, confirma essa operação ?"_qs,
                       Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", "DESEJA VERIFICAR OS CAMPOS SEM USO ?, ESSE PROCESSO PODE DEMORAR",
                       Button::Yes, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", "Nenhum erro encontrado nessa Base de Dados !", Button::Ok);
        const long long antes = perguntas(admin);
        QTest::mouseClick(janela->findChild<QPushButton*>("CmdIncia"), Qt::LeftButton);
        const long long depois = perguntas(admin);
        // For example, with 1000 before and 1009 after, the check sent 8 statements: the first
        // reading is already inside the 1000, and the ninth is the second reading.
        comandos = depois - antes - 1;   // the second reading counts itself
    }
    std::cout << "statements of the full check: " << comandos << std::endl;
    // An upper limit rather than an exact count, so a check that needs fewer statements still
    // passes.
    EXPECT_LE(comandos, 10);
    EXPECT_EQ(ambiente.le("C:\\ERRO_TAB.TXT"), QByteArray());
    EXPECT_EQ(janela->findChild<QLabel*>("lblErros")->text(), "0");
    // Both final steps ran inside the count.
    auto* lista = janela->findChild<QListWidget*>("lstRelatorio");
    // Must stop the test on failure: with fewer than four rows, item(3) returns null and the next
    // line would dereference it.
    ASSERT_EQ(lista->count(), 4);
    EXPECT_EQ(lista->item(3)->text(), "Campos sem Uso CONCLUIDO");
}
