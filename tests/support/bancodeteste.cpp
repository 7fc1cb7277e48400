#include "bancodeteste.h"

#include "core/configini.h"
#include "core/erros.h"
#include "platform/instalacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace testsupport {

ServidorDeTeste servidorDeTeste()
{
    return {qEnvironmentVariable("KORVANTO_TEST_DB_HOST"), qEnvironmentVariable("KORVANTO_TEST_DB_PORT"),
            qEnvironmentVariable("KORVANTO_TEST_DB_USER"), qEnvironmentVariable("KORVANTO_TEST_DB_PASSWORD")};
}

namespace {
bool g_existe = false;

core::ParametrosConexao parametros(const QString& banco)
{
    const ServidorDeTeste s = servidorDeTeste();
    return {platform::chaves::DriverOdbcPadrao, s.host, banco, s.usuario, s.senha, s.porta};
}
}

void liberaBancoDeTeste()
{
    if (g_existe)
        BancoDeTeste::instancia().remove();
}

BancoDeTeste& BancoDeTeste::instancia()
{
    static BancoDeTeste banco;
    return banco;
}

BancoDeTeste::BancoDeTeste()
{
    g_existe = true;
    QString base = qEnvironmentVariable("KORVANTO_TEST_NAME", QCoreApplication::applicationName());
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    m_nome = QStringLiteral("kt_%1_%2").arg(base.left(40)).arg(QCoreApplication::applicationPid());
}


core::Conexao& BancoDeTeste::admin()
{
    static core::Conexao cx(QStringLiteral("TESTE_ADMIN"));
    if (!cx.aberta()) {
        if (!servidorDeTeste().disponivel())
            throw core::Erro(QStringLiteral("KORVANTO_TEST_DB_HOST is not set: run the tests with scripts/test"));
        QString erro;
        if (!cx.abre(core::TextoConexao(parametros(QString())), &erro))
            throw core::Erro(QStringLiteral("test server: ") + erro);
    }
    if (!m_criado) {
        cx.executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_nome));
        cx.executa(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(m_nome));
        m_criado = true;
    }
    cx.executa(QStringLiteral("USE `%1`").arg(m_nome));
    return cx;
}

void BancoDeTeste::configura()
{
    admin();   // creates the database
    const ServidorDeTeste s = servidorDeTeste();
    core::ini().INI_IP = s.host.toUpper();
    core::ini().INI_BANCO = m_nome.toUpper();
    core::ini().INI_USUARIO = s.usuario.toLower();
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, s.senha);
    platform::Instalacao::setValor(platform::chaves::PortaBanco, s.porta);
}

core::Conexao& BancoDeTeste::conectaGeral()
{
    configura();
    core::AbreConexao();
    return core::CONEXAO_GERAL();
}

void BancoDeTeste::remove()
{
    if (!m_criado)
        return;
    m_criado = false;
    core::CONEXAO_GERAL().fecha();
    try {
        admin().executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_nome));
    } catch (...) {
    }
    m_criado = false;
}

} // namespace testsupport
