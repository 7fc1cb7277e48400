#include "backup.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/espera.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace schema {
namespace {

} // namespace

QString localizaPrograma(const QString& programa)
{
    if (programa.trimmed().isEmpty())
        return {};
    if (QDir::isAbsolutePath(programa)) {
        const QFileInfo f(programa);
        return f.isFile() && f.isExecutable() ? programa : QString();
    }
    return QStandardPaths::findExecutable(programa);
}

namespace {

// A value of an option file, quoted so that no character of it can end or change the line.
QString valorOpcao(const QString& valor)
{
    QString v;
    for (QChar c : valor) {
        switch (c.unicode()) {
        case '\\': v += QStringLiteral("\\\\"); break;
        case '"': v += QStringLiteral("\\\""); break;
        case '\n': v += QStringLiteral("\\n"); break;
        case '\r': v += QStringLiteral("\\r"); break;
        case '\t': v += QStringLiteral("\\t"); break;
        default: v += c;
        }
    }
    return u'"' + v + u'"';
}

QStringList argumentosServidor(const QString& arquivoOpcoes)
{
    QStringList a{QStringLiteral("--defaults-extra-file=") + arquivoOpcoes,
                  QStringLiteral("--host=") + servidorParaCliente()};
    const QString porta = platform::Instalacao::valor(platform::chaves::PortaBanco).trimmed();
    if (!porta.isEmpty())
        a << QStringLiteral("--port=") + porta;
    return a;
}

QString textoSaidaErro(const QByteArray& saida)
{
    QString t = QString::fromLocal8Bit(saida).trimmed();
    if (t.size() > 2000)
        t = t.left(2000) + QStringLiteral(" ...");
    return t;
}

// Runs one client program with the wait window shown; the failure's text, or empty.
QString executaCliente(const QString& programa, const QStringList& argumentos, const QString& entrada,
                       const QString& saida, QString mensagemEspera)
{
    core::MostraEspera(mensagemEspera);
    const platform::Execucao e = platform::lancador().executa(programa, argumentos, entrada, saida);
    core::FechaEspera();
    if (!e.iniciou)
        return QStringLiteral("Não foi possível executar ") + programa;
    if (e.codigoSaida != 0) {
        const QString erro = textoSaidaErro(e.saidaErro);
        return QStringLiteral("O programa terminou com o código ") + QString::number(e.codigoSaida)
            + (erro.isEmpty() ? QString() : QStringLiteral(":\r\n") + erro);
    }
    return {};
}

} // namespace

QString arquivoRestauracao() { return QStringLiteral("c:\\Bkp.sql"); }

QString arquivoBackup()
{
    return QStringLiteral("c:\\Bkp_") + platform::nomeBaseSeguro(core::NomeComputador()) + u'_'
        + core::CarimboDataHora() + QStringLiteral(".sql");
}

QString programaCliente() { return platform::Instalacao::valor(chaves::ProgramaCliente, chaves::ProgramaClientePadrao); }
QString programaDump() { return platform::Instalacao::valor(chaves::ProgramaDump, chaves::ProgramaDumpPadrao); }

std::unique_ptr<QTemporaryFile> arquivoOpcoesCliente()
{
    auto f = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("korvanto-cliente-XXXXXX.cnf")));
    // Owner-only before the password goes in.
    if (!f->open() || !platform::restringeAoDono(f->fileName()))
        return {};
    const QString usuario =
        platform::Instalacao::valor(chaves::UsuarioAdminBanco, chaves::UsuarioAdminBancoPadrao);
    const QString senha =
        platform::Instalacao::valor(platform::chaves::SenhaBanco, platform::chaves::SenhaBancoPadrao);
    const QString texto = QStringLiteral("[client]\nuser=") + valorOpcao(usuario) + QStringLiteral("\npassword=")
        + valorOpcao(senha) + u'\n';
    if (f->write(texto.toUtf8()) < 0 || !f->flush())
        return {};
    f->close();
    return f;
}

QString servidorParaCliente()
{
    const QString servidor = core::ini().INI_IP.trimmed();
    return platform::enderecoServidorValido(servidor) ? servidor : QString();
}

QString bancoParaCliente()
{
    const QString banco = core::ini().INI_BANCO.trimmed();
    return nomeSimples(banco) ? banco : QString();
}

QStringList argumentosCliente(const QString& arquivoOpcoes, const QStringList& extras)
{
    return argumentosServidor(arquivoOpcoes) + extras << bancoParaCliente();
}

QStringList argumentosDump(const QString& arquivoOpcoes, const QString& destino)
{
    // The dump writes its file itself: on Windows standard output would turn
    // its line ends into CR LF.
    return argumentosServidor(arquivoOpcoes) << QStringLiteral("--result-file=") + QDir::toNativeSeparators(destino) << bancoParaCliente();
}

bool RestauraBackup(const PainelManutencao& painel, QWidget* parent)
{
    using platform::Icon;
    const QString banco = core::ini().INI_BANCO;
    if (!platform::perguntaSimNao(parent, QStringLiteral("Deseja Realmente Restaurar o Backup da Base: ") + banco
                                              + QStringLiteral(" ?")))
        return false;
    const QString programa = localizaPrograma(programaCliente());
    if (programa.isEmpty()) {
        platform::aviso(parent, QStringLiteral("Impossível Restaurar o Backup à partir desse Terminal !"),
                        Icon::Critical);
        return false;
    }
    const auto falha = [&](const QString& motivo) {
        painel.acrescentaRelatorio(QStringLiteral("Backup NÃO restaurado"));
        platform::aviso(parent, QStringLiteral("O Backup não foi restaurado !\r\n") + motivo, Icon::Critical);
        return false;
    };
    const QString dump = platform::caminho(arquivoRestauracao());
    if (!QFileInfo(dump).isFile())
        return falha(QStringLiteral("Arquivo não encontrado: ") + arquivoRestauracao());
    if (bancoParaCliente().isEmpty())
        return falha(QStringLiteral("Nome de base inválido: ") + banco);
    if (servidorParaCliente().isEmpty())
        return falha(QStringLiteral("Endereço do servidor inválido: ") + core::ini().INI_IP);
    const auto opcoes = arquivoOpcoesCliente();
    if (!opcoes)
        return falha(QStringLiteral("Não foi possível preparar o acesso ao servidor."));
    painel.mostraStatus(QStringLiteral("Restaurando Backup"));
    const QString erro = executaCliente(programa, argumentosCliente(opcoes->fileName()), dump, {},
                                        QStringLiteral("Restaurando o Backup da Base: ") + banco);
    if (!erro.isEmpty())
        return falha(erro);
    painel.acrescentaRelatorio(QStringLiteral("Backup Restaurado"));
    platform::aviso(parent, QStringLiteral("Backup Restaurado !"), Icon::Information);
    return true;
}

bool GeraBackup(const PainelManutencao& painel, QWidget* parent)
{
    using platform::Icon;
    const QString programa = localizaPrograma(programaDump());
    if (programa.isEmpty()) {
        platform::aviso(parent, QStringLiteral("Impossível efetuar o Backup à partir desse Terminal !"),
                        Icon::Critical);
        return false;
    }
    const auto falha = [&](const QString& motivo) {
        painel.acrescentaRelatorio(QStringLiteral("Backup NÃO realizado"));
        platform::aviso(parent, QStringLiteral("O Backup não foi realizado !\r\n") + motivo, Icon::Critical);
        return false;
    };
    if (bancoParaCliente().isEmpty())
        return falha(QStringLiteral("Nome de base inválido: ") + core::ini().INI_BANCO);
    if (servidorParaCliente().isEmpty())
        return falha(QStringLiteral("Endereço do servidor inválido: ") + core::ini().INI_IP);
    const auto opcoes = arquivoOpcoesCliente();
    if (!opcoes)
        return falha(QStringLiteral("Não foi possível preparar o acesso ao servidor."));
    const QString nome = arquivoBackup();
    const QString destino = platform::caminho(nome);
    QDir().mkpath(QFileInfo(destino).absolutePath());
    painel.mostraStatus(QStringLiteral("Gerando Backup"));
    const QString erro = executaCliente(programa, argumentosDump(opcoes->fileName(), destino), {}, {},
                                        QStringLiteral("Gerando o Backup da Base: ") + core::ini().INI_BANCO);
    if (!erro.isEmpty()) {
        QFile::remove(destino);
        return falha(erro);
    }
    painel.acrescentaRelatorio(QStringLiteral("Backup Realizado: ") + nome);
    platform::aviso(parent, QStringLiteral("Backup Realizado !"), Icon::Information);
    return true;
}

} // namespace schema
