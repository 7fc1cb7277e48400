/*
 * Makes and restores database dumps by running the external client programs. Credentials reach
 * those programs through a short-lived option file in a private folder, and the process id in
 * temporary names lets a later run recognise what a dead process left behind. GeraBackup dumps to
 * a partial file, checks it with VerificaDump and then renames it. RestauraBackup runs the same
 * check, loads the dump into a scratch database and swaps the tables into the live one with a
 * single rename. Both functions validate server and database names before starting a program and
 * report the outcome through the panel and a message.
 */
#include "backup.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/conversoes.h"
#include "widgets/espera.h"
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
#include <QCoreApplication>
#include <QDateTime>

#include <cerrno>
#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

namespace schema {
namespace {

} // namespace

// Returns the path to run, or empty when there is none. An absolute path has to be an executable
// file itself; a bare name is searched for in the system's PATH.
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
    // Going character by character keeps the added backslashes from being escaped again: a"b\c
    // comes out as "a\"b\\c". The client programs read a backslash in these files as an escape,
    // which is why it must be doubled.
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
    // The client programs accept --defaults-extra-file only as the first argument, so nothing may
    // be put ahead of it.
    QStringList a{QStringLiteral("--defaults-extra-file=") + arquivoOpcoes,
                  QStringLiteral("--host=") + servidorParaCliente()};
    // Without a configured port the option is left out and the client program uses its default.
    const QString porta = platform::Instalacao::valor(platform::chaves::PortaBanco).trimmed();
    if (!porta.isEmpty())
        a << QStringLiteral("--port=") + porta;
    return a;
}

QString textoSaidaErro(const QByteArray& saida)
{
    QString t = QString::fromLocal8Bit(saida).trimmed();
    // The text ends up in a message box, so long program output is cut at 2000 characters.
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
    // Closed before the result is examined, so none of the returns below leaves the wait window
    // open.
    core::FechaEspera();
    // A program that did not start has no meaningful exit code, so this case is told apart first.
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

// RestauraBackup reads just this name, while GeraBackup writes names from arquivoBackup(); a
// backup has to be given this name before it can be restored. The path is in Windows form and goes
// through platform::caminho before use.
QString arquivoRestauracao() { return QStringLiteral("c:\\Bkp.sql"); }

// Computer name and time stamp keep backups of different machines and moments apart. A later call
// may give another name, so GeraBackup stores the result once.
QString arquivoBackup()
{
    return QStringLiteral("c:\\Bkp_") + platform::nomeBaseSeguro(core::NomeComputador()) + u'_'
        + core::CarimboDataHora() + QStringLiteral(".sql");
}

QString programaCliente() { return platform::Instalacao::valor(chaves::ProgramaCliente, chaves::ProgramaClientePadrao); }
QString programaDump() { return platform::Instalacao::valor(chaves::ProgramaDump, chaves::ProgramaDumpPadrao); }

// Creates the folder if needed and returns empty when it cannot be made or restricted, which
// callers have to check. The user's name is part of it because the fallback, the temporary folder,
// may be shared by several users.
QString pastaPrivada()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString pasta = QDir(base).filePath(QStringLiteral("korvanto-cliente-")
                                              + QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? qgetenv("USERNAME")
                                                                                                 : qgetenv("USER")));
    if (!QDir().mkpath(pasta))
        return {};
    // Only the owner may list or open what is inside, whatever the umask was.
    if (!QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return pasta;
}

namespace {

// Gives, for example, "4711-". The dash ends the number when the cleanup reads it back from a file
// name.
QString prefixoDoProcesso() { return QString::number(QCoreApplication::applicationPid()) + u'-'; }

// Whether the process that made a leftover file may still be running.
bool processoVivo(qint64 pid)
{
    // Zero and negative numbers must not reach kill(), where they stand for groups of processes.
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
#if defined(Q_OS_UNIX)
    // Signal 0 delivers nothing and just tests for the process. EPERM means that it exists but
    // belongs to another user, so it counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return false;   // no cheap check here: age decides (see removeRestos)
#endif
}

// Removes the files of the folder named prefixo + pid + "-..." whose process is gone.
int removeRestos(const QString& pasta, const QString& prefixo)
{
    int removidos = 0;
    const QFileInfoList arquivos = QDir(pasta).entryInfoList({prefixo + u'*'}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : arquivos) {
        bool ok = false;
        // With the prefix "cliente-", the name "cliente-4711-aB3xYz.cnf" loses 8 characters and
        // the part before the next dash is 4711. If that part is not a number, ok is false and the
        // age of the file, over 24 hours, decides instead.
        const qint64 pid = f.fileName().mid(prefixo.size()).section(u'-', 0, 0).toLongLong(&ok);
        const bool velho = f.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600;
        if ((ok && !processoVivo(pid)) || (!ok && velho)
#if !defined(Q_OS_UNIX)
            || velho
#endif
        ) {
            if (QFile::remove(f.absoluteFilePath()))
                ++removidos;
        }
    }
    return removidos;
}

// Files are created and later recognised by these two texts, so creation and cleanup must go on
// sharing them.
const QString PREFIXO_OPCOES = QStringLiteral("cliente-");
const QString SUFIXO_PARCIAL = QStringLiteral(".parcial-");

} // namespace

int RemoveArquivosTemporarios()
{
    // Counts the files actually deleted in both places; one that cannot be removed is left out of
    // the count and does not stop the rest.
    int n = 0;
    const QString pasta = pastaPrivada();
    if (!pasta.isEmpty())
        n += removeRestos(pasta, PREFIXO_OPCOES);
    // Dumps cut short by a killed run: the backup folder of arquivoBackup().
    const QFileInfo backup(platform::caminho(arquivoBackup()));
    const QDir pastaBackup = backup.absoluteDir();
    if (pastaBackup.exists()) {
        for (const QFileInfo& f : pastaBackup.entryInfoList({QStringLiteral("Bkp_*") + SUFIXO_PARCIAL + u'*'},
                                                            QDir::Files | QDir::Hidden)) {
            // Takes what follows the suffix: "Bkp_X.sql.parcial-4711-aB3xYz" leaves "4711-aB3xYz",
            // hence process 4711. Unlike in removeRestos, a name without a readable number is kept
            // whatever its age.
            const QString resto = f.fileName().section(SUFIXO_PARCIAL, 1);
            bool ok = false;
            const qint64 pid = resto.section(u'-', 0, 0).toLongLong(&ok);
            if (ok && !processoVivo(pid) && QFile::remove(f.absoluteFilePath()))
                ++n;
        }
    }
    return n;
}

std::unique_ptr<QTemporaryFile> arquivoOpcoesCliente()
{
    // The file is deleted when the returned object is destroyed, so the caller must hold it until
    // the client program has finished. An empty pointer means that some step failed.
    const QString pasta = pastaPrivada();
    if (pasta.isEmpty())
        return {};
    removeRestos(pasta, PREFIXO_OPCOES);
    auto f = std::make_unique<QTemporaryFile>(
        QDir(pasta).filePath(PREFIXO_OPCOES + prefixoDoProcesso() + QStringLiteral("XXXXXX.cnf")));
    // Owner-only before the password goes in.
    if (!f->open() || !platform::restringeAoDono(f->fileName()))
        return {};
    const platform::CredencialAdmin admin = platform::credencialAdministrador();
    const QString texto = QStringLiteral("[client]\nuser=") + valorOpcao(admin.usuario)
        + QStringLiteral("\npassword=") + valorOpcao(admin.senha) + u'\n';
    // Flushing here brings out a write error, such as a full disk, while it can still be reported;
    // otherwise the client would read a truncated file.
    if (f->write(texto.toUtf8()) < 0 || !f->flush())
        return {};
    // Closing releases the handle but keeps file and name, so the client program can open it by
    // path.
    f->close();
    return f;
}

// The configured address becomes a program argument, so one that does not pass the check is
// returned as empty. RestauraBackup and GeraBackup test for that before anything is run.
QString servidorParaCliente()
{
    const QString servidor = core::ini().INI_IP.trimmed();
    return platform::enderecoServidorValido(servidor) ? servidor : QString();
}

// The name is placed on command lines and into statements that take no bound values, so one
// refused by nomeSimples comes back empty and callers must stop there.
QString bancoParaCliente()
{
    const QString banco = core::ini().INI_BANCO.trimmed();
    return nomeSimples(banco) ? banco : QString();
}

QStringList argumentosCliente(const QString& arquivoOpcoes, const QStringList& extras)
{
    // The plus binds before the shift, so the order is server options, extras and then the
    // database name, which the client programs take as a positional argument.
    return argumentosServidor(arquivoOpcoes) + extras << bancoParaCliente();
}

QString bancoDeRestauracao()
{
    const QString banco = bancoParaCliente();
    // The server limits names to 64 characters. Cutting at 40 leaves room for the suffix: 40 plus
    // 12 makes 52 here, and bancoAnterior stays at 49.
    return banco.isEmpty() ? QString() : banco.left(40) + QStringLiteral("_restauracao");
}

QString bancoAnterior()
{
    const QString banco = bancoParaCliente();
    return banco.isEmpty() ? QString() : banco.left(40) + QStringLiteral("_anterior");
}

QString VerificaDump(const QString& arquivo)
{
    // Returns empty when the dump is accepted, otherwise the reason. Reading line by line avoids
    // holding the whole file in memory.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o arquivo: ") + f.errorString();
    if (f.size() == 0)
        return QStringLiteral("O arquivo de backup está vazio.");
    QByteArray ultima;
    bool mudaDeBase = false;
    while (!f.atEnd()) {
        const QByteArray linha = f.readLine().trimmed();
        // Blank lines at the end must not hide the closing line that is tested after the loop.
        if (linha.isEmpty())
            continue;
        ultima = linha;
        // A dump of several databases ("--databases", "--all-databases") would load into them, not the scratch base.
        const QByteArray maiuscula = linha.left(20).toUpper();
        // The longest of the three texts has 15 characters, so 20 are enough and long INSERT lines
        // are not converted whole. The blank in "USE " keeps longer words that begin the same way
        // from matching.
        if (maiuscula.startsWith("USE ") || maiuscula.startsWith("CREATE DATABASE")
            || maiuscula.startsWith("DROP DATABASE"))
            mudaDeBase = true;
    }
    if (mudaDeBase)
        return QStringLiteral("O arquivo de backup traz outras bases (USE/CREATE DATABASE): "
                              "gere-o com mariadb-dump e só o nome da base.");
    // The dump program's last line: a file without it was cut short.
    if (!ultima.startsWith("-- Dump completed"))
        return QStringLiteral("O arquivo de backup está incompleto (falta o final \"-- Dump completed\").");
    return {};
}

// Given a plain database name, the dump program writes no USE or CREATE DATABASE lines, which
// VerificaDump would refuse.
QStringList argumentosDump(const QString& arquivoOpcoes, const QString& destino)
{
    // The dump writes its file itself: on Windows standard output would turn
    // its line ends into CR LF.
    return argumentosServidor(arquivoOpcoes) << QStringLiteral("--result-file=") + QDir::toNativeSeparators(destino) << bancoParaCliente();
}

namespace {

// The administrator's own connection for the restore's statements.
class ConexaoAdministrador {
public:
    ConexaoAdministrador() : m_cx(QStringLiteral("KORVANTO_RESTAURACAO"))
    {
        QString erro;
        // Connects to information_schema rather than to the live database, as the statements of
        // the restore name their databases in full. A failure is thrown as ErroBanco, so the catch
        // in RestauraBackup reports it like any other database error.
        if (!m_cx.abre(core::TextoConexao(parametrosAdministrador(QStringLiteral("information_schema"))), &erro))
            throw core::ErroBanco(QStringLiteral("Não foi possível conectar ao servidor como administrador: ") + erro);
    }
    // Also runs on the early returns of RestauraBackup, so no path there has to close the
    // connection itself.
    ~ConexaoAdministrador() { m_cx.fecha(); }
    core::Conexao& operator*() { return m_cx; }
    core::Conexao* operator->() { return &m_cx; }
private:
    core::Conexao m_cx;
};

QStringList tabelasDe(core::Conexao& cx, const QString& banco)
{
    QStringList t;
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
        {banco});
    for (int i = 0; i < r.quantidade(); ++i)
        t << r.linha(i).value(0).toString();
    return t;
}

QString ConjuntoDeCaracteres(core::Conexao& cx, const QString& banco)
{
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
        {banco});
    const QString c = r.eof() ? QString() : r.texto(0);
    // The result is joined into CREATE DATABASE, where a value cannot be bound, so it must be a
    // plain name. A database that is not found falls back to latin1 too.
    return nomeSimples(c) ? c : QStringLiteral("latin1");
}

} // namespace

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
    // Returns false so that each failing step can report and leave in one statement.
    const auto falha = [&](const QString& motivo) {
        painel.acrescentaRelatorio(QStringLiteral("Backup NÃO restaurado"));
        platform::aviso(parent, QStringLiteral("O Backup não foi restaurado !\r\n") + motivo
                                    + QStringLiteral("\r\nA base de dados ficou como estava."),
                        Icon::Critical);
        return false;
    };
    const QString dump = platform::caminho(arquivoRestauracao());
    if (!QFileInfo(dump).isFile())
        return falha(QStringLiteral("Arquivo não encontrado: ") + arquivoRestauracao());
    if (bancoParaCliente().isEmpty())
        return falha(QStringLiteral("Nome de base inválido: ") + banco);
    if (servidorParaCliente().isEmpty())
        return falha(QStringLiteral("Endereço do servidor inválido: ") + core::ini().INI_IP);
    // Checked before connecting, so a truncated or unsuitable file ends the restore with nothing
    // changed on the server.
    if (const QString defeito = VerificaDump(dump); !defeito.isEmpty())
        return falha(defeito);
    // Must stay in scope until executaCliente returns, because the client program reads this file.
    const auto opcoes = arquivoOpcoesCliente();
    if (!opcoes)
        return falha(QStringLiteral("Não foi possível preparar o acesso ao servidor."));
    const QString vivo = bancoParaCliente();
    const QString rascunho = bancoDeRestauracao();
    const QString anterior = bancoAnterior();
    try {
        ConexaoAdministrador adm;
        // Leftovers of an interrupted restore go first; the live base is never touched until the swap.
        adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(rascunho));
        adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(anterior));
        // Taken from the live database so that tables whose definition names no character set get
        // the same one after the restore.
        const QString conjunto = ConjuntoDeCaracteres(*adm, vivo);
        adm->executa(QStringLiteral("CREATE DATABASE ") + nomeSql(rascunho) + QStringLiteral(" CHARACTER SET ")
                     + conjunto);
        painel.mostraStatus(QStringLiteral("Restaurando Backup"));
        // argumentosCliente would append the live database; here the scratch one has to be the
        // target, so the list is put together by hand.
        QStringList argumentos = argumentosServidor(opcoes->fileName());
        argumentos << rascunho;
        // The dump is fed to the client as its standard input; nothing in the live database is
        // changed by this step.
        const QString erro = executaCliente(programa, argumentos, dump, {},
                                            QStringLiteral("Restaurando o Backup da Base: ") + banco);
        if (!erro.isEmpty()) {
            adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(rascunho));
            return falha(erro);
        }
        const QStringList restauradas = tabelasDe(*adm, rascunho);
        // A file can end correctly and still create no tables, in which case there is nothing to
        // swap in.
        if (restauradas.isEmpty()) {
            adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(rascunho));
            return falha(QStringLiteral("O arquivo de backup não tem tabelas."));
        }
        // One RENAME TABLE: every table of the dump takes its place at once, or none does.
        const QStringList atuais = tabelasDe(*adm, vivo);
        // Has to exist before the rename, which moves the replaced tables into it.
        adm->executa(QStringLiteral("CREATE DATABASE ") + nomeSql(anterior) + QStringLiteral(" CHARACTER SET ")
                     + conjunto);
        QStringList pares;
        // The server works through the pairs from left to right, so the live name must be freed
        // before the new table takes it: loja.clientes TO loja_anterior.clientes, then
        // loja_restauracao.clientes TO loja.clientes. A live table that the dump does not contain
        // gets no pair and stays where it is.
        for (const QString& t : restauradas) {
            // Case is ignored because some servers store table names in lower case, so a dump from
            // another server may spell them differently.
            if (atuais.contains(t, Qt::CaseInsensitive))
                pares << nomeSql(vivo) + u'.' + nomeSql(t) + QStringLiteral(" TO ") + nomeSql(anterior) + u'.'
                             + nomeSql(t);
            pares << nomeSql(rascunho) + u'.' + nomeSql(t) + QStringLiteral(" TO ") + nomeSql(vivo) + u'.'
                         + nomeSql(t);
        }
        try {
            adm->executa(QStringLiteral("RENAME TABLE ") + pares.join(QStringLiteral(", ")));
        } catch (const core::ErroBanco& e) {
            // A failed RENAME TABLE undoes the pairs already moved, so the previous-tables
            // database is empty here and both extra databases can be dropped.
            adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(rascunho));
            adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(anterior));
            return falha(e.texto());
        }
        adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(anterior));
        adm->executa(QStringLiteral("DROP DATABASE IF EXISTS ") + nomeSql(rascunho));
    } catch (const core::ErroBanco& e) {
        return falha(e.texto());
    }
    painel.acrescentaRelatorio(QStringLiteral("Backup Restaurado"));
    platform::aviso(parent, QStringLiteral("Backup Restaurado !"), Icon::Information);
    return true;
}

bool GeraBackup(const PainelManutencao& painel, QWidget* parent)
{
    using platform::Icon;
    // Looked up before anything else, so a computer without the dump program is told so and no
    // files are created.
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
    // Written under a temporary name, owner-only, and renamed only once complete:
    // a failed or killed dump never leaves a file under the backup's name.
    QTemporaryFile parcial(destino + SUFIXO_PARCIAL + prefixoDoProcesso() + QStringLiteral("XXXXXX"));
    if (!parcial.open() || !platform::restringeAoDono(parcial.fileName()))
        return falha(QStringLiteral("Não foi possível criar o arquivo ") + nome);
    // Gives up the handle so that the dump program can write to the file by name. The object still
    // deletes the file on every return before setAutoRemove(false).
    parcial.close();
    painel.mostraStatus(QStringLiteral("Gerando Backup"));
    const QString erro = executaCliente(programa, argumentosDump(opcoes->fileName(), parcial.fileName()), {}, {},
                                        QStringLiteral("Gerando o Backup da Base: ") + core::ini().INI_BANCO);
    if (!erro.isEmpty())
        return falha(erro);
    // An exit code of zero is not taken as proof: the file must pass the same test the restore
    // applies.
    if (const QString defeito = VerificaDump(parcial.fileName()); !defeito.isEmpty())
        return falha(defeito);
    // Qt's rename does not overwrite an existing file, so one already under that name has to go
    // first.
    QFile::remove(destino);
    if (!parcial.rename(destino))
        return falha(QStringLiteral("Não foi possível gravar o arquivo ") + nome + QStringLiteral(": ")
                     + parcial.errorString());
    // After the rename the object refers to the finished backup, and its destructor would delete
    // it without this call.
    parcial.setAutoRemove(false);
    painel.acrescentaRelatorio(QStringLiteral("Backup Realizado: ") + nome);
    platform::aviso(parent, QStringLiteral("Backup Realizado !"), Icon::Information);
    return true;
}

} // namespace schema
