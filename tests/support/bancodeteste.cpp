/*
 * Builds and drops one database per test process, on the server named by the environment. The
 * single object works lazily: the first call of admin() opens the shared administrator connection,
 * creates the database and selects it. comEsquema() then fills it from a model database shared
 * between test programs, built under a server lock. configura() hands the same server and database
 * name to the program's own settings, which conectaGeral() needs before it connects. The class has
 * no destructor that drops the database, so liberaBancoDeTeste() must be called before the program
 * ends.
 */
#include "bancodeteste.h"

#include "core/configini.h"
#include "core/erros.h"
#include "platform/instalacao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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
// Set by the constructor, so liberaBancoDeTeste() doesn't create the object merely to remove it.
bool g_existe = false;

// The model's name carries a digest of the statements that create it, so a
// changed declaration or creation rule gets a model of its own.
QString nomeModelo()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        h.addData(schema::ComandoCriaTabela(t).toUtf8());
    return QStringLiteral("kt_modelo_") + QString::fromLatin1(h.result().toHex().left(16));
}

// Creates the model database unless a complete one exists; test programs running
// at the same time wait for each other on a server lock.
QString garanteModelo(core::Conexao& cx)
{
    const QString modelo = nomeModelo();
    // GET_LOCK gives 1 when obtained, 0 after waiting 900 seconds and NULL on an error; only 1
    // goes on. The lock belongs to the connection, so the release has to use the same one.
    if (cx.consulta(QStringLiteral("SELECT GET_LOCK('korvanto_modelo_esquema', 900)")).texto(0) != u"1")
        throw core::Erro(QStringLiteral("test server: lock on the schema model not obtained"));
    // Frees the lock on each way out, also when a statement below throws.
    struct Solta {
        core::Conexao& cx;
        ~Solta()
        {
            try {
                cx.consulta(QStringLiteral("SELECT RELEASE_LOCK('korvanto_modelo_esquema')"));
            } catch (...) {
            }
        }
    } solta{cx};
    // The name is a fixed prefix and hexadecimal digits.
    const bool pronto = cx.consulta(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                                   "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'kt_pronto'")
                                        .arg(modelo))
                            .texto(0)
        != u"0";
    if (!pronto) {
        // A model without kt_pronto was left half built by a run that stopped midway, so it is
        // dropped and made from the start.
        cx.executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(modelo));
        cx.executa(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(modelo));
        cx.executa(QStringLiteral("USE `%1`").arg(modelo));
        schema::CriaTabelasDeclaradas(cx);
        // Must stay the last statement: its presence tells other programs that all the tables
        // before it were created.
        cx.executa(QStringLiteral("CREATE TABLE kt_pronto (feito int) ENGINE=InnoDB"));
    }
    return modelo;
}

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
    // Program "vendas-teste" in process 4321 gets kt_vendas_teste_4321. The cut at 40 keeps the
    // part before the process number within 44 characters, under the server's limit of 64 for a
    // name.
    m_nome = QStringLiteral("kt_%1_%2").arg(base.left(40)).arg(QCoreApplication::applicationPid());
}


core::Conexao& BancoDeTeste::admin()
{
    static core::Conexao cx(QStringLiteral("TESTE_ADMIN"));
    if (!cx.aberta()) {
        if (!servidorDeTeste().disponivel())
            throw core::Erro(QStringLiteral("KORVANTO_TEST_DB_HOST is not set: run the tests with scripts/test"));
        QString erro;
        // Opened with no database name, since this program's database may not exist yet.
        if (!cx.abre(core::TextoConexao(parametros(QString())), &erro))
            throw core::Erro(QStringLiteral("test server: ") + erro);
    }
    if (!m_criado) {
        cx.executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_nome));
        cx.executa(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(m_nome));
        m_criado = true;
    }
    // Selected again on each call, because the connection is shared and other code may have
    // switched it.
    cx.executa(QStringLiteral("USE `%1`").arg(m_nome));
    return cx;
}

BancoDeTeste& BancoDeTeste::comEsquema()
{
    if (m_comEsquema && m_criado)
        return *this;
    core::Conexao& cx = admin();
    const QString modelo = garanteModelo(cx);
    // garanteModelo() leaves the connection on the model when it has just built it; without this
    // line the unqualified table names below would refer to the model.
    cx.executa(QStringLiteral("USE `%1`").arg(m_nome));
    // LIKE copies columns and indexes, but neither rows nor foreign keys.
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        cx.executa(QStringLiteral("CREATE TABLE `%1` LIKE `%2`.`%1`").arg(t.nome, modelo));
    m_comEsquema = true;
    return *this;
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
    m_comEsquema = false;
    // The program's connection is closed before the database it uses is dropped.
    core::CONEXAO_GERAL().fecha();
    try {
        admin().executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_nome));
    } catch (...) {
    }
    // admin() sets the flag to true again on its way, so it is cleared once more here.
    m_criado = false;
}

} // namespace testsupport
