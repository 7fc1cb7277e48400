/*
 * Helpers shared by the maintenance steps: the administrator's connection settings, the check and
 * quoting of SQL names, and text files in Windows-1252. Names pass through nomeSimples before
 * nomeSql quotes them. Writing goes through gravaArquivoFerramenta, while leArquivoTexto opens the
 * path exactly as given.
 */
#include "manutencao.h"

#include "ferramenta.h"

#include "core/arquivos.h"
#include "core/configini.h"
#include "core/erros.h"
#include "platform/instalacao.h"
#include "platform/lancador.h"

#include "core/cp1252.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace schema {

core::ParametrosConexao parametrosAdministrador(const QString& banco)
{
    using namespace platform;
    core::ParametrosConexao p;
    p.driver = Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    p.servidor = core::ini().INI_IP;
    p.banco = banco;
    const CredencialAdmin admin = credencialAdministrador();
    p.usuario = admin.usuario;
    p.senha = admin.senha;
    p.porta = Instalacao::valor(platform::chaves::PortaBanco);
    return p;
}

bool nomeSimples(const QString& nome)
{
    // An empty name, a space, an accent or a backtick fails the match.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    return valido.match(nome).hasMatch();
}

QString nomeSql(const QString& nome)
{
    // A table or column name cannot be bound as a parameter, so it is checked before it becomes
    // part of the statement: clientes gives `clientes`, while "a b" raises an error.
    if (!nomeSimples(nome))
        throw core::Erro(QStringLiteral("nome de tabela ou coluna inválido: ") + nome);
    return u'`' + nome + u'`';
}

QString arquivoDaBase(const QString& nome)
{
    return platform::caminho(core::UNIDADE_CONEXAO() + u'\\' + nome);
}

void gravaArquivoTexto(const QString& arquivo, const QStringList& linhas)
{
    QString texto;
    // The last line also gets its CR LF; an empty list gives an empty text.
    for (const QString& l : linhas)
        texto += l + QStringLiteral("\r\n");
    gravaArquivoFerramenta(arquivo, core::paraCp1252(texto));
}

QStringList leArquivoTexto(const QString& arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened reads as no lines, without an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return core::linhasDoTexto(core::deCp1252(f.readAll()));
}

void MostraArquivoTexto(const QString& arquivo) { abreNoVisualizador(core::caminhoLocal(arquivo)); }

QString bancoNoServidor() { return core::ini().INI_BANCO + u'@' + core::ini().INI_IP; }

} // namespace schema
