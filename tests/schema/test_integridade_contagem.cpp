// The full check of an up-to-date database, counted with the server's Questions
// counter; this test runs alone (RUN_SERIAL), so the counter is its own.
#include "schema/declaracoes.h"
#include "schema/integridade.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <gtest/gtest.h>

using namespace schema;
using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {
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
    core::UNIDADE_CONEXAO() = "C:";
    BancoDeTeste::instancia().comEsquema();
    BancoDeTeste::instancia().conectaGeral();
    platform::Instalacao::setValor(chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
    core::Conexao& admin = BancoDeTeste::instancia().admin();
    EXPECT_GE(tabelasDeclaradas().size(), 190);

    Painel painel;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Integridade da Base de Dados", Button::Yes);
    roteiro.expect(Icon::Question, "CAMPOS SEM USO", Button::No);
    roteiro.expect(Icon::Information, "Nenhum erro encontrado nessa Base de Dados !", Button::Ok);
    const long long antes = perguntas(admin);
    VerificaIntegridade(painel);
    const long long depois = perguntas(admin);
    const long long comandos = depois - antes - 1;   // the second reading counts itself
    std::cout << "statements of the full check: " << comandos << std::endl;
    EXPECT_LE(comandos, 10);
    EXPECT_EQ(ambiente.le("C:\\ERRO_TAB.TXT"), QByteArray());
    EXPECT_EQ(painel.erros(), "0");
}
